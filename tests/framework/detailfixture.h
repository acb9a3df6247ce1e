#pragma once

#include <platform/db/datasource.h>
#include <platform/db/query.h>
#include <platform/db/updatesql.h>
#include <platform/ui/dbedit.h>
#include <platform/ui/dbmemo.h>
#include <platform/ui/grid.h>

#include <QLayout>
#include <QObject>
#include <QString>

#include <memory>

class QLineEdit;

namespace kovar::framework {
class DetailForm;
}
namespace kovar::ui {
class MessageRecorder;
}

namespace kovar::framework::test {

class FrameworkSession;

// What the detail screens' test programs share around every test: the item table refilled with
// three rows, a recorder that answers the message boxes, and the unhandled exceptions collected
// in m_errors. A test opens m_session with the login it needs.
class DetailScreenTest : public QObject
{
    Q_OBJECT

public:
    DetailScreenTest();
    ~DetailScreenTest() override;

protected slots:
    void init();
    void cleanup();

protected:
    std::unique_ptr<FrameworkSession> m_session;
    std::unique_ptr<kovar::ui::MessageRecorder> m_messages;
    QStringList m_errors;
};

// Replaces what an edit shows by `text`, typed as a user types it.
void retype(QLineEdit *edit, const QString &text);
// Whether the screen's menu entry `name`, or its control of that name when no entry has it, is enabled.
bool enabled(const kovar::framework::DetailForm &screen, const QString &name);

// The caller's side of a detail screen: a query over kovar.fw_item with cached updates and its
// update object, as a list screen hands it to its detail screen. A new row gets the next id
// from the server when it is written.
class ItemTable
{
public:
    ItemTable();

    kovar::db::Query &query() { return m_query; }
    // Opens the rows ordered by id and makes the row with `id` current.
    void openAt(int id);

private:
    kovar::db::UpdateSql m_update;
    kovar::db::Query m_query;
};

// A detail screen as a descendant of either detail template writes one: edits for the name and
// the value, a memo for the notes and a classic grid, all on one data source that the test points
// at the caller's query. It counts the runs of its show handler.
template <typename Template>
class ItemEditor : public Template
{
public:
    ItemEditor()
    {
        this->setWindowTitle(QStringLiteral("Item"));
        ds = new kovar::db::DataSource(this);
        ds->setObjectName(QStringLiteral("DS_Item"));
        QWidget *area = this->clientArea();
        dbedtNome = new kovar::ui::DbEdit(area);
        dbedtNome->setObjectName(QStringLiteral("dbedtNome"));
        dbedtNome->setDataSource(ds);
        dbedtNome->setDataField(QStringLiteral("nome"));
        dbedtValor = new kovar::ui::DbEdit(area);
        dbedtValor->setObjectName(QStringLiteral("dbedtValor"));
        dbedtValor->setDataSource(ds);
        dbedtValor->setDataField(QStringLiteral("valor"));
        dbmemObs = new kovar::ui::DbMemo(area);
        dbmemObs->setObjectName(QStringLiteral("dbmemObs"));
        dbmemObs->setDataSource(ds);
        dbmemObs->setDataField(QStringLiteral("obs"));
        grid = new kovar::ui::Grid(area);
        grid->setObjectName(QStringLiteral("cxGridItem"));
        grid->setDataSource(ds);
        grid->addColumn(QStringLiteral("colId"), QStringLiteral("Código"), QStringLiteral("id"), 60);
        grid->addColumn(QStringLiteral("colNome"), QStringLiteral("Nome"), QStringLiteral("nome"), 200);
        grid->addColumn(QStringLiteral("colValor"), QStringLiteral("Valor"), QStringLiteral("valor"), 90);
        for (QWidget *control : QList<QWidget *>{dbedtNome, dbedtValor, dbmemObs, grid})
            area->layout()->addWidget(control);
        this->FirstTabField = dbedtNome;
    }

    void bind(kovar::db::Query &table) { ds->setDataSet(&table); }

    kovar::db::DataSource *ds;
    kovar::ui::DbEdit *dbedtNome;
    kovar::ui::DbEdit *dbedtValor;
    kovar::ui::DbMemo *dbmemObs;
    kovar::ui::Grid *grid;
    int shows = 0;

protected:
    void FormShow(QObject *sender) override
    {
        Template::FormShow(sender);
        ++shows;
    }
};

// The value the committed row `id` holds in `column`, as another session sees it; empty when the
// row does not exist.
QString committed(int id, const QString &column);

} // namespace kovar::framework::test
