#include "concurrencyworker.h"

#include <framework/detailoperations.h>
#include <framework/tf_detailgrid5.h>
#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/messagerecorder.h>
#include <purchasing/lotclosingaction.h>
#include <purchasing/lotdetailclosingseam.h>
#include <purchasing/lotdetailstatements.h>
#include <purchasing/requestcodes.h>
#include <purchasing/tf_solicitacaocompralote.h>
#include <session/helperroutines.h>
#include <session/tdatamodule_library.h>

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QThread>
#include <QTimeZone>

#include <libpq-fe.h>

#include <memory>
#include <random>
#include <stdexcept>

using kovar::db::DbError;
using kovar::db::Query;
using kovar::framework::DetailOperations;
using kovar::purchasing::LotClosingAction;
using kovar::purchasing::TF_SolicitacaoCompraLote;

namespace kovar::reliability::test {

namespace {

const QString Alias = QStringLiteral("Data_Base");

// The host's preparation of its session, with every value bound.
PGconn *hostSession(const QString &conninfo)
{
    PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot connect: ") + PQerrorMessage(conn));
    const auto run = [conn](const char *sql, const QByteArray &value) {
        const char *values[] = {value.constData()};
        PGresult *res = PQexecParams(conn, sql, value.isNull() ? 0 : 1, nullptr, value.isNull() ? nullptr : values,
                                     nullptr, nullptr, 0);
        const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK || PQresultStatus(res) == PGRES_COMMAND_OK;
        const std::string message = PQresultErrorMessage(res);
        PQclear(res);
        if (!ok)
            throw std::runtime_error(message);
    };
    run("select kovar.enable_role('KOVAR_USER', $1)", qgetenv("KOVAR_ROLE_PASSWORD"));
    run("select kovar.set_nls_parameters()", QByteArray());
    run("select kovar.pkg_kovar_set_empresa(1)", QByteArray());
    run("select set_config('TimeZone', $1, false)", QTimeZone::systemTimeZoneId());
    return conn;
}

class Worker
{
public:
    Worker(const WorkerOrders &orders, TF_SolicitacaoCompraLote &screen, kovar::ui::MessageRecorder &messages,
           QTextStream &log)
        : m_orders(orders), m_screen(screen), m_messages(messages), m_log(log), m_random(orders.seed)
    {
    }

    void run();

private:
    enum class Kind { EditLot, EditRequest, DeleteRequest, AddRequest, CreateLot, DeleteLot, CloseLot, ReopenLot };

    Kind pick();
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    void think() { QThread::msleep(below(25)); }
    QString token(const QString &prefix) { return QStringLiteral("CONC %1 w%2 n%3").arg(prefix).arg(m_orders.index).arg(++m_writes); }
    kovar::db::Database &database() { return kovar::session::DataModule_Library->Database1(); }
    void write(const QStringList &fields) { m_log << fields.join(QLatin1Char('\t')) << '\n'; m_log.flush(); }

    void requeryLots();
    // The sessions' lots of the list: with `emptyOnly` those without requests, with `openOnly`
    // those not closed (the lot screen edits the header and the requests of an open lot only).
    QList<int> lotIds(bool emptyOnly, bool openOnly = false) const;
    QList<QPair<int, int>> requestKeys();
    bool openRequest(const QPair<int, int> &key);
    int count(const QString &sql, const QString &value);

    void editLot();
    void createLot();
    void deleteLot();
    void editRequest(bool deleting);
    void addRequest();
    // "Fechar" or "Reabrir" of the lot screen on a lot of the browser's list, through the closing
    // action and the lot screen's closing seam (stamp and report in the lot's save).
    void closeOrReopenLot(bool reopening);
    void saveNewRequest(Query &request, int lot, int year, int number, const QString &written);

    // Runs a save or delete; logs its outcome and checks that a refused one left nothing behind.
    void attempt(const QString &operation, const QString &key, const QString &seen, const QString &written,
                 Query &query, const std::function<void()> &save, const QString &tokenCheck);

    const WorkerOrders &m_orders;
    TF_SolicitacaoCompraLote &m_screen;
    kovar::ui::MessageRecorder &m_messages;
    QTextStream &m_log;
    std::mt19937 m_random;
    int m_writes = 0;
    QList<int> m_warehouses;
    QList<int> m_materials;
};

void Worker::run()
{
    Query reference(Alias);
    reference.setSql(QStringLiteral("select codigo_almoxarifado from kovar_mat.almoxarifado where codigo_empresa = 1"
                                    " order by 1 limit 3"));
    reference.open();
    for (reference.first(); !reference.eof(); reference.next())
        m_warehouses << reference.field(0)->asInteger();
    reference.setSql(QStringLiteral("select codigo_material from kovar_mat.material where coalesce(situacao, ' ') <> 'B'"
                                    " order by 1 limit 4"));
    reference.open();
    for (reference.first(); !reference.eof(); reference.next())
        m_materials << reference.field(0)->asInteger();
    reference.close();

    QElapsedTimer clock;
    clock.start();
    for (int done = 0; done < m_orders.operations && clock.elapsed() < m_orders.milliseconds; ++done) {
        switch (pick()) {
        case Kind::EditLot: editLot(); break;
        case Kind::EditRequest: editRequest(false); break;
        case Kind::DeleteRequest: editRequest(true); break;
        case Kind::AddRequest: addRequest(); break;
        case Kind::CreateLot: createLot(); break;
        case Kind::DeleteLot: deleteLot(); break;
        case Kind::CloseLot: closeOrReopenLot(false); break;
        case Kind::ReopenLot: closeOrReopenLot(true); break;
        }
    }
}

Worker::Kind Worker::pick()
{
    const int roll = below(100);
    if (roll < 28) return Kind::EditLot;
    if (roll < 50) return Kind::EditRequest;
    if (roll < 58) return Kind::DeleteRequest;
    if (roll < 72) return Kind::AddRequest;
    if (roll < 78) return Kind::CreateLot;
    if (roll < 82) return Kind::DeleteLot;
    if (roll < 92) return Kind::CloseLot;
    return Kind::ReopenLot;
}

// The browser's list over the test's period, every situation selected.
void Worker::requeryLots()
{
    Query &main = *m_screen.MainTable();
    main.close();
    main.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(1);
    main.paramByName(QStringLiteral("UTILIZA_BAIXA")).setAsInteger(0);
    main.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(QDate::currentDate().addDays(-1));
    main.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(QDate::currentDate().addDays(1));
    for (const char *flag : {"aguardando", "aprovada", "nao_aprovada", "em_compra", "comprada", "incompleta"})
        main.paramByName(QString::fromLatin1(flag)).setAsString(QStringLiteral("S"));
    main.open();
}

QList<int> Worker::lotIds(bool emptyOnly, bool openOnly) const
{
    Query &main = *m_screen.MainTable();
    QList<int> ids;
    for (main.first(); !main.eof(); main.next()) {
        if (main.fieldValue(QStringLiteral("ORIGEM")).toString() != QLatin1String("L")
            || !main.fieldByName(QStringLiteral("DESCRICAO"))->asString().startsWith(QLatin1String("CONC")))
            continue;
        if (openOnly && LotClosingAction::isClosed(main))
            continue;
        if (!emptyOnly || main.fieldByName(QStringLiteral("QUANTIDADE_SOLICITACAO"))->asInteger() == 0)
            ids << int(main.fieldByName(QStringLiteral("ID_SOLICITACAO_LOTE"))->asInteger());
    }
    return ids;
}

QList<QPair<int, int>> Worker::requestKeys()
{
    Query q(Alias);
    // Requests of open lots, as the lot screen lets them be changed.
    q.setSql(QStringLiteral("select s.ano_solicitacao, s.numero_solicitacao from kovar_mat.solicitacao_compra s"
                            "  join kovar_mat.solicitacao_lote l on l.id_solicitacao_lote = s.id_solicitacao_lote"
                            " where s.observacao like 'CONC%'"
                            "   and l.usuario_fechamento is null and l.data_fechamento is null order by 1, 2"));
    q.open();
    QList<QPair<int, int>> keys;
    for (q.first(); !q.eof(); q.next())
        keys.append({int(q.field(0)->asInteger()), int(q.field(1)->asInteger())});
    return keys;
}

int Worker::count(const QString &sql, const QString &value)
{
    Query q(Alias);
    q.setSql(sql);
    q.paramByName(QStringLiteral("valor")).setAsString(value);
    q.open();
    return int(q.field(0)->asInteger());
}

void Worker::attempt(const QString &operation, const QString &key, const QString &seen, const QString &written,
                     Query &query, const std::function<void()> &save, const QString &tokenCheck)
{
    try {
        save();
        write({operation, key, seen, written, QStringLiteral("ok"), QString()});
        return;
    } catch (const DbError &error) {
        DetailOperations::cancelAll(query);
        QString outcome = error.sqlState() == DbError::RecordChangedState ? QStringLiteral("conflict")
                                                                          : QStringLiteral("refused");
        // A refused write must have left nothing: no transaction open, its token nowhere.
        QString detail = error.sqlState() + QLatin1Char(' ') + error.message().simplified();
        if (database().inTransaction())
            detail += QStringLiteral(" [transaction left open]"), outcome = QStringLiteral("error");
        else if (!tokenCheck.isEmpty() && count(tokenCheck, written) != 0)
            detail += QStringLiteral(" [written anyway]"), outcome = QStringLiteral("error");
        write({operation, key, seen, written, outcome, detail});
    } catch (const std::exception &error) {
        DetailOperations::cancelAll(query);
        write({operation, key, seen, written, QStringLiteral("error"), QString::fromUtf8(error.what()).simplified()});
    }
}

void Worker::editLot()
{
    requeryLots();
    const QList<int> ids = lotIds(false, true);
    if (ids.isEmpty())
        return;
    const int id = ids.at(below(int(ids.size())));
    Query &main = *m_screen.MainTable();
    if (!main.locate(QStringLiteral("ID_SOLICITACAO_LOTE"), id))
        return;
    const QString seen = main.fieldByName(QStringLiteral("DESCRICAO"))->asString();
    const QString written = token(QStringLiteral("LOTE"));
    think();
    main.edit();
    main.setFieldValue(QStringLiteral("DESCRICAO"), written);
    // Half of the edits change header values, which the save copies onto every request of the lot.
    if (below(2) == 0) {
        main.setFieldValue(QStringLiteral("CODIGO_ALMOXARIFADO"), m_warehouses.at(below(int(m_warehouses.size()))));
        main.setFieldValue(QStringLiteral("PRIORIDADE"), below(2));
        main.setFieldValue(QStringLiteral("USO_INTERNO"), QStringLiteral("USO w%1 n%2").arg(m_orders.index).arg(m_writes));
    }
    think();
    attempt(QStringLiteral("edit-lot"), QStringLiteral("L%1").arg(id), seen, written, main,
            [&main] { DetailOperations::save(main, {}, {}); },
            QStringLiteral("select count(*) from kovar_mat.solicitacao_lote where descricao = :valor"));
}

void Worker::createLot()
{
    requeryLots();
    Query &main = *m_screen.MainTable();
    const QString written = token(QStringLiteral("LOTE"));
    main.insert(); // the browser's defaults, the lot number from its sequence
    const int id = int(main.fieldByName(QStringLiteral("ID_SOLICITACAO_LOTE"))->asInteger());
    write({QStringLiteral("seq"), QStringLiteral("lote"), QString::number(id)});
    main.setFieldValue(QStringLiteral("DESCRICAO"), written);
    main.setFieldValue(QStringLiteral("CODIGO_ALMOXARIFADO"), m_warehouses.first());
    attempt(QStringLiteral("create-lot"), QStringLiteral("L%1").arg(id), QString(), written, main,
            [&main] { DetailOperations::save(main, {}, {}); },
            QStringLiteral("select count(*) from kovar_mat.solicitacao_lote where descricao = :valor"));
}

void Worker::deleteLot()
{
    requeryLots();
    const QList<int> ids = lotIds(true);
    if (ids.isEmpty())
        return;
    const int id = ids.at(below(int(ids.size())));
    Query &main = *m_screen.MainTable();
    if (!main.locate(QStringLiteral("ID_SOLICITACAO_LOTE"), id))
        return;
    const QString seen = main.fieldByName(QStringLiteral("DESCRICAO"))->asString();
    think();
    attempt(QStringLiteral("delete-lot"), QStringLiteral("L%1").arg(id), seen, QStringLiteral("-"), main,
            [&main] { DetailOperations::remove(main, {}, {}); }, QString());
}

void Worker::closeOrReopenLot(bool reopening)
{
    requeryLots();
    Query &main = *m_screen.MainTable();
    QList<int> ids;
    for (int id : lotIds(false)) {
        if (main.locate(QStringLiteral("ID_SOLICITACAO_LOTE"), id) && LotClosingAction::isClosed(main) == reopening
            && main.fieldByName(QStringLiteral("QUANTIDADE_SOLICITACAO"))->asInteger() > 0)
            ids << id;
    }
    if (ids.isEmpty())
        return;
    const int id = ids.at(below(int(ids.size())));
    if (!main.locate(QStringLiteral("ID_SOLICITACAO_LOTE"), id))
        return;
    const QString operation = reopening ? QStringLiteral("reopen-lot") : QStringLiteral("close-lot");
    const QString seen = reopening ? QStringLiteral("FECHADA") : QStringLiteral("ABERTA");
    const QString written = reopening ? QStringLiteral("ABERTA") : QStringLiteral("FECHADA");
    // The lot screen's request query and its template, on the browser's lot row.
    Query requests(Alias);
    requests.setSql(kovar::purchasing::LotDetailStatements::solicitacaoCompra());
    requests.paramByName(QStringLiteral("ID_SOLICITACAO_LOTE")).setAsInteger(id);
    requests.open();
    if (requests.isEmpty()) {
        // Another session removed the lot's requests since the list was read: the command would
        // only say that the lot has none.
        write({operation, QStringLiteral("C%1").arg(id), seen, written, QStringLiteral("gone"), QString()});
        return;
    }
    kovar::framework::TF_DetailGrid5 detail;
    detail.MainTable = &main;
    kovar::purchasing::LotDetailClosingSeam seam(detail, requests, nullptr, {});
    think();
    m_messages.clear();
    m_messages.answer(kovar::ui::MessageResult::Yes);
    attempt(operation, QStringLiteral("C%1").arg(id), seen, written, main, [&] {
        const LotClosingAction::Outcome expected = reopening ? LotClosingAction::Outcome::Reopened
                                                             : LotClosingAction::Outcome::Closed;
        const LotClosingAction::Outcome outcome = LotClosingAction(seam).run();
        if (outcome == LotClosingAction::Outcome::Refused)
            throw DbError(QStringLiteral("reopening refused: %1").arg(m_messages.shown().value(0).text),
                          QStringLiteral("KV002"));
        if (outcome != expected)
            throw std::runtime_error("the closing action ended with outcome " + std::to_string(int(outcome)));
    }, QString());
    if (DetailOperations::isEditing(main))
        main.cancel();
    m_messages.clear();
}

bool Worker::openRequest(const QPair<int, int> &key)
{
    Query find(Alias);
    find.setSql(QStringLiteral("select id_solicitacao_compra from kovar_mat.solicitacao_compra"
                               " where ano_solicitacao = :ano and numero_solicitacao = :numero"));
    find.paramByName(QStringLiteral("ano")).setAsInteger(key.first);
    find.paramByName(QStringLiteral("numero")).setAsInteger(key.second);
    find.open();
    Query &request = *m_screen.Q_SolicitacaoCompraPadrao();
    request.close();
    if (find.isEmpty())
        request.paramByName(QStringLiteral("id_solicitacao_compra")).setNull(kovar::db::DataType::Integer);
    else
        request.paramByName(QStringLiteral("id_solicitacao_compra")).setValue(find.field(0)->value());
    request.open();
    return !request.isEmpty();
}

void Worker::editRequest(bool deleting)
{
    const QList<QPair<int, int>> keys = requestKeys();
    if (keys.isEmpty())
        return;
    const QPair<int, int> key = keys.at(below(int(keys.size())));
    const QString name = QStringLiteral("R%1/%2").arg(key.first).arg(key.second);
    if (!openRequest(key)) {
        write({deleting ? QStringLiteral("delete-request") : QStringLiteral("edit-request"), name, QString(), QString(),
               QStringLiteral("gone"), QString()});
        return;
    }
    Query &request = *m_screen.Q_SolicitacaoCompraPadrao();
    const QString seen = request.fieldByName(QStringLiteral("OBSERVACAO"))->asString();
    think();
    if (deleting) {
        attempt(QStringLiteral("delete-request"), name, seen, QStringLiteral("-"), request,
                [&request] { DetailOperations::remove(request, {}, {}); }, QString());
        return;
    }
    const QString written = token(QStringLiteral("SOL"));
    request.edit();
    request.setFieldValue(QStringLiteral("OBSERVACAO"), written);
    request.setFieldValue(QStringLiteral("QUANTIDADE"), 1 + below(9));
    think();
    attempt(QStringLiteral("edit-request"), name, seen, written, request,
            [&request] { DetailOperations::save(request, {}, {}); },
            QStringLiteral("select count(*) from kovar_mat.solicitacao_compra where observacao = :valor"));
}

// A new request of a lot takes the lot's header values, read inside the transaction that saves it
// with a share lock on the lot row, so that a header rewrite of the lot waits for it or it for the
// rewrite.
void Worker::addRequest()
{
    requeryLots();
    const QList<int> ids = lotIds(false, true);
    if (ids.isEmpty())
        return;
    const int lot = ids.at(below(int(ids.size())));
    Query &request = *m_screen.Q_SolicitacaoCompraPadrao();
    request.close();
    request.paramByName(QStringLiteral("id_solicitacao_compra")).setNull(kovar::db::DataType::Integer);
    request.open();
    const QString written = token(QStringLiteral("SOL"));
    const int year = QDate::currentDate().year();
    const int number = int(kovar::session::ProximoSequencial(QStringLiteral("KOVAR_MAT.SQ_SOLICITACAO_COMPRA")));
    write({QStringLiteral("seq"), QStringLiteral("solicitacao"), QString::number(number)});
    const QString name = QStringLiteral("R%1/%2").arg(year).arg(number);

    attempt(QStringLiteral("add-request"), name, QString::number(lot), written, request, [&] {
        database().startTransaction();
        try {
            saveNewRequest(request, lot, year, number, written);
        } catch (...) {
            if (database().inTransaction())
                database().rollback();
            throw;
        }
    }, QStringLiteral("select count(*) from kovar_mat.solicitacao_compra where observacao = :valor"));
}

void Worker::saveNewRequest(Query &request, int lot, int year, int number, const QString &written)
{
    Query header(Alias);
    header.setSql(QStringLiteral("select * from kovar_mat.solicitacao_lote where id_solicitacao_lote = :lote for share"));
    header.paramByName(QStringLiteral("lote")).setAsInteger(lot);
    header.open();
    if (header.isEmpty())
        throw DbError(QStringLiteral("lot %1 is gone").arg(lot), QStringLiteral("02000"));
    request.append();
    request.setFieldValue(QStringLiteral("ANO_SOLICITACAO"), year);
    request.setFieldValue(QStringLiteral("NUMERO_SOLICITACAO"), number);
    request.setFieldValue(QStringLiteral("ID_SOLICITACAO_LOTE"), lot);
    request.setFieldValue(QStringLiteral("DATA"), header.fieldValue(QStringLiteral("DATA_SOLICITACAO")));
    request.setFieldValue(QStringLiteral("CODIGO_MATERIAL"), m_materials.at(below(int(m_materials.size()))));
    request.setFieldValue(QStringLiteral("QUANTIDADE"), 1 + below(9));
    request.setFieldValue(QStringLiteral("APROVADO"), kovar::purchasing::codes::AprovadoAguardando);
    request.setFieldValue(QStringLiteral("FORMA"), kovar::purchasing::codes::FormaModulo);
    request.setFieldValue(QStringLiteral("OBSERVACAO"), written);
    for (const char *column : {"CODIGO_EMPRESA", "TIPO", "PRIORIDADE", "USO_INTERNO", "CODIGO_ALMOXARIFADO",
                               "CODIGO_FUNCIONARIO", "SEQUENCIAL_ORDEM_SERVICO"})
        request.setFieldValue(QString::fromLatin1(column), header.fieldValue(QString::fromLatin1(column)));
    header.close();
    DetailOperations::save(request, {}, {});
}

} // namespace

int runWorker(const WorkerOrders &orders)
{
    QFile file(orders.logFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return 3;
    QTextStream log(&file);
    PGconn *conn = nullptr;
    try {
        conn = hostSession(orders.conninfo);
        kovar::session::TDataModule_Library module;
        kovar::session::DataModule_Library = &module;
        module.Database1().adoptHandle(conn);
        {
            kovar::ui::MessageRecorder messages; // a refusal's box must never wait for a click
            TF_SolicitacaoCompraLote screen;
            screen.utiliza_baixa = 0;
            Worker(orders, screen, messages, log).run();
        }
        module.Database1().detachHandle();
        kovar::session::DataModule_Library = nullptr;
    } catch (const std::exception &error) {
        log << "fatal\t-\t-\t-\terror\t" << QString::fromUtf8(error.what()).simplified() << '\n';
        PQfinish(conn);
        return 2;
    }
    PQfinish(conn);
    return 0;
}

} // namespace kovar::reliability::test
