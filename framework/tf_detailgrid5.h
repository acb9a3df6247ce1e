#pragma once

#include "detailform.h"

namespace kovar::db {
class Query;
}
namespace kovar::ui {
class Grid;
class GridColumn;
class TranslationTable;
} // namespace kovar::ui

namespace kovar::framework {

// The layout-5 detail screen: a modal editor for one record of a query that belongs to the
// caller. The caller hands its query over through NovoRegistro, AlteraRegistro, ExcluiRegistro
// or ConsultaRegistro; B_Grava posts the record, applies the query's cached updates and commits,
// all in one transaction (the caller's, when one is open). When the session may not update, the
// screen shows the record with its buttons, menu entries and classic grids locked.
class TF_DetailGrid5 : public DetailForm
{
    Q_OBJECT

public:
    explicit TF_DetailGrid5(QWidget *parent = nullptr);

    kovar::ui::TranslationTable *siLang_F_DetailGrid5() const { return m_siLang; }

    // Entry methods.
    void NovoRegistro(kovar::db::Query &MTable);
    void AlteraRegistro(kovar::db::Query &MTable);
    // With `Pergunta` the user is asked; otherwise `Retorno` is the answer assumed (6 = yes).
    void ExcluiRegistro(kovar::db::Query &MTable, bool Pergunta, int Retorno = 0);
    void ConsultaRegistro(kovar::db::Query &MTable);

    // Building blocks.
    void Novo();
    void Grava();
    void ExecutaOnExit();
    void CliqueTitulo(kovar::ui::Grid *grid, kovar::ui::GridColumn *Column);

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
