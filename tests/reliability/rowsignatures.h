#pragma once

#include <QString>
#include <QStringList>

namespace kovar::reliability::test {

// The test database's view of the rows the sessions write: a signature of a lot or request row
// over every column that a save of it writes (one text, the same in every session), and an audit
// of every committed row change with the tag of the operation that made it (the session's
// application name) and the signatures before and after.
class RowSignatures
{
public:
    // The columns that a lot save and a request save write, keys aside.
    static QStringList lotColumns();
    static QStringList requestColumns();

    // Statements for the administrator: the signature functions, the audit table
    // kovar_mat.tst_escrita (etiqueta, tabela, operacao, chave, antes, depois) and its triggers.
    static QString installAudit();

    // One row, :valores (a JSON object of column name to text), with the signature of those
    // values as the table would store them.
    static QString ofValues(bool lot);
};

} // namespace kovar::reliability::test
