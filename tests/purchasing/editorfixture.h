#pragma once

#include <QString>
#include <QVariant>

#include <memory>

typedef struct pg_conn PGconn;

namespace kovar::db {
class Query;
class UpdateSql;
} // namespace kovar::db

namespace kovar::purchasing::test {

// Loose requests of the demo company written for one test and removed by its cleanup, the
// configuration switches put back as the demo has them, and the lot browser's query of one loose
// request (with its cached updates and update object) as the browser hands it to the editor.
class EditorFixture
{
public:
    static constexpr int Company = 1;
    static constexpr int Year = 2002;
    static constexpr int Employee = 1;          // the app login's employee
    static constexpr int StockMaterial = 1044;  // maintenance group with configured accounts, movements
    static constexpr int ServiceMaterial = 1207;
    static constexpr int Warehouse = 2;

    EditorFixture();
    ~EditorFixture();

    struct Request
    {
        int numero = 0;
        int material = StockMaterial;
        int tipo = 1;
        QString aprovado = QStringLiteral("P");
        int processo = 0;
        QString data = QStringLiteral("2002-03-10");
        QString dataBaixa;        // empty: not written off
        int empenho = 0;          // 0: none
        int objetoCusto = 0;      // 0: none
        int quantidade = 5;
        int lote = 0;             // a lot number from 8810000 up (created when missing), 0: loose
        int ordemServico = 0;     // the service order of the request and of its new lot, 0: none
    };

    // Inserts the request (numbers from 8810001 up are the fixture's) and returns its id; with
    // number 0, only its lot (returning 0).
    int insert(const Request &request);
    // Removes every fixture request (attachments go with them) and puts the switches back.
    void clean();
    void setConfig(const QString &column, int value);
    QString scalar(const QString &sql) const;
    void exec(const QString &sql) const;
    // The moment the module's session calls now, as an expression for the fixture's own session:
    // the module reads the server clock in the workstation's zone, the fixture in the server's.
    static QString moduleNow();

    // The browser's query of one loose request, opened on `id`.
    kovar::db::Query &openLoose(int id);
    // The lot detail screen's query of the requests of lot `lote` (its statement and update
    // object), opened; in place of the loose-request query until the next open.
    kovar::db::Query &openLot(int lote);
    kovar::db::Query &loose() { return *m_loose; }

private:
    PGconn *m_admin = nullptr;
    std::unique_ptr<kovar::db::UpdateSql> m_update;
    std::unique_ptr<kovar::db::Query> m_loose;
};

} // namespace kovar::purchasing::test
