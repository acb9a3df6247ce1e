#pragma once

#include "detailform.h"

namespace kovar::db {
class Query;
}
namespace kovar::ui {
class TranslationTable;
}

namespace kovar::framework {

// The layout-2 detail screen: a resizable modal editor for one record of the caller's query,
// saved through the query's cached updates inside one transaction (the caller's, when one is
// open). It differs from the layout-5 screen in that every save runs the exit check of the
// focused edit itself, a read-only view stays locked until the next new record, the delete
// question is not translated and a consultation enables the save and new commands afterwards.
class TF_DetailGrid2 : public DetailForm
{
    Q_OBJECT

public:
    explicit TF_DetailGrid2(QWidget *parent = nullptr);

    kovar::ui::TranslationTable *siLang_F_DetailGrid2() const { return m_siLang; }

    // Entry methods.
    void NovoRegistro(kovar::db::Query &MTable);
    void AlteraRegistro(kovar::db::Query &MTable);
    void ExcluiRegistro(kovar::db::Query &MTable);
    void ConsultaRegistro(kovar::db::Query &MTable);

    // Building blocks.
    virtual void Novo();
    virtual void Grava();
    void ExecutaOnExit();

    void B_NovoClick(QObject *sender) override;
    void B_GravaClick() override;

protected:
    virtual void FormCreate();
    bool FormClose() override;

private:
    void buildToolBar();
    void buildTranslations();

    kovar::ui::TranslationTable *m_siLang = nullptr;
};

} // namespace kovar::framework
