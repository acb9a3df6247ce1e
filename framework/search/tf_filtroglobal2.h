#pragma once

#include "filtercriterion.h"

#include <framework/criterionfilterdialog.h>
#include <platform/db/params.h>

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace kovar::db {
class Query;
class UpdateSql;
} // namespace kovar::db

namespace kovar::framework {

// The filter dialog of the list screens: the user composes a criterion of several rows
// (connector, column, operator, one or two values); on confirmation the rows become a WHERE
// clause between the marker lines of the caller's statement, every value bound, tested against
// the server before the caller's query is touched.
class TF_FiltroGlobal2 : public QDialog, public CriterionFilterDialog
{
    Q_OBJECT

public:
    explicit TF_FiltroGlobal2(QWidget *owner = nullptr);
    ~TF_FiltroGlobal2() override;

    // Makes the list screens create this dialog for their filter command.
    static void registerFactory();
    // The statement of an empty, in-memory criterion table; the list screen keeps its copy of
    // the rows in a query with the same statement.
    static QStringList criterionStatement();

    kovar::db::Query &Q_Criterio() override { return *m_criterio; }
    void Filtro(kovar::db::Query &MTable) override;
    bool OK() const override { return m_ok; }

    // The navigator's insert and delete buttons.
    void insertRow();
    void deleteRow();
    // Writes one column of a criterion row, with the row rules of the operator.
    void setRowValue(int row, int column, const QString &value);

    QStringList campos() const { return m_campos; }

    enum Column { Conector = 0, Campo = 1, Operador = 2, Valor1 = 3, Valor2 = 4 };

private:
    void buildWidgets();
    QGridLayout *buildHeader();
    void rebuildRows();
    void updateRowEditability(int row);
    QList<FilterCriterion::Row> readRows();
    void apply(kovar::db::Query &MTable, const QStringList &S, const QStringList &T);
    bool testStatement(const QStringList &lines, const QList<FilterCriterion::Parameter> &criterion);
    void bindParameters(kovar::db::Params &target, const QList<FilterCriterion::Parameter> &criterion) const;
    static FilterCriterion::FieldKind kindOf(const kovar::db::Query &table, const QString &campo);

    struct RowWidgets
    {
        QComboBox *conector;
        QComboBox *campo;
        QComboBox *operador;
        QLineEdit *valor1;
        QLineEdit *valor2;
    };

    kovar::db::Query *m_criterio = nullptr;
    kovar::db::UpdateSql *m_updCriterio = nullptr;
    kovar::db::Query *m_qryTeste = nullptr;
    QWidget *m_rowsWidget = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<RowWidgets> m_rows;
    bool m_ok = false;
    bool m_rebuilding = false;
    QString m_campoDefault;
    QStringList m_campos;
    kovar::db::Params m_parametersValues;
};

} // namespace kovar::framework
