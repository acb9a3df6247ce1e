#pragma once

#include <platform/db/datasource.h>
#include <platform/db/query.h>
#include <platform/ui/abort.h>
#include <platform/ui/dbedit.h>
#include <platform/ui/dbmemo.h>
#include <platform/ui/grid.h>
#include <platform/ui/messageservice.h>

#include <QLayout>
#include <QString>

namespace kovar::framework::test {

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
    // The screen on the caller's query `table`.
    explicit ItemEditor(kovar::db::Query &table) : ItemEditor() { bind(table); }

    void bind(kovar::db::Query &table) { ds->setDataSet(&table); }

    // Gives the value edit an exit check that refuses more than 100 with its own warning, as a
    // screen's field check does; valueChecks counts its runs.
    void refuseValuesAbove100()
    {
        dbedtValor->setExitHandler([this] {
            ++valueChecks;
            if (dbedtValor->text().toDouble() > 100) {
                kovar::ui::MessageService::warning(QStringLiteral("Valor alto demais."));
                throw kovar::ui::Abort();
            }
            return true;
        });
    }

    kovar::db::DataSource *ds;
    kovar::ui::DbEdit *dbedtNome;
    kovar::ui::DbEdit *dbedtValor;
    kovar::ui::DbMemo *dbmemObs;
    kovar::ui::Grid *grid;
    int shows = 0;
    int valueChecks = 0;

protected:
    void FormShow(QObject *sender) override
    {
        Template::FormShow(sender);
        ++shows;
    }
};

} // namespace kovar::framework::test
