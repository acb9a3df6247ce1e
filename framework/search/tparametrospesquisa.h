#pragma once

#include "pgstyle.h"

#include <QString>
#include <QVariant>

namespace kovar::framework {

// The settings of one use of the search dialog with report. The dialog puts them back to these
// values after every use, so a caller fills them immediately before each Open().
struct TParametrosPesquisa
{
    // The caller's SELECT statement.
    QString Sql;
    // With multiple selection: the column returned for each marked row, counted from 0 with the
    // mark column "SEL" first (1 is the first data column).
    QVariant ResultField = 1;
    // 1-based position, in the column list, of the column preselected for the word search.
    QVariant DefaultField = 2;
    // 1-based position of the preselected operator (3 is "Contendo").
    QVariant DefaultOperator = 3;
    // Upper-case name of the column holding 1 for an active record and 0 for an inactive one.
    QString nomeCampoAtivo;
    // Carried for symmetry with the other search dialogs; the word search is always offered.
    pgStyle Style = pgStyle::pgWordSearch;
    // Rows can be marked; the statement then has a column "SEL" holding 0 or 1.
    bool utilizaMultiplasSelecao = false;
    // Filters and colours by the active column without offering the two check boxes.
    bool EscondeCheckAtivoInativo = false;
};

} // namespace kovar::framework
