#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class QWidget;

namespace kovar::db {
class Query;
}

namespace kovar::session {

// Short questions to the database that every screen asks. Each query routine runs one temporary
// query on the shared connection ("Data_Base") and releases it on every way out. Database errors
// reach the caller unchanged unless a routine says otherwise.

// The server's clock at the moment of the call, in the session's time zone.
QDateTime DataHoraServidor();

// The login of the connection's session (also after a role has been set).
QString UsuarioAtual();

// The session's current company (set by SetEmpresa or the host) as an integer variant; 0 when
// the session has none.
QVariant EmpresaAtual();

// The next value of a sequence; the name may be schema-qualified and is trimmed. Any failure,
// including a name that is not a plain identifier, raises "Sequence <name> não existe!".
double ProximoSequencial(const QString &sequenceName);

// The value of one column of the configuration row, typed by the column; Null without a row.
// The column must be a plain identifier.
QVariant ValorConfig(const QString &column);

// The field of the first row of `table` whose `keyField` equals `keyValue` (compared as text),
// further restricted by `condition` when it is not empty; Null when no row matches.
// Table, field and key field must be plain (optionally schema-qualified) identifiers; the
// condition is SQL written by the module's own screens around values they read from records.
QVariant BuscaCampo(const QString &table, const QString &field, const QString &keyField,
                    const QString &condition, const QVariant &keyValue);
// The same, with values for the named parameters of `condition` ("CODIGO_EMPRESA = :codigo_empresa"),
// bound like the key and never written into the statement text.
QVariant BuscaCampo(const QString &table, const QString &field, const QString &keyField,
                    const QString &condition, const QVariant &keyValue, const QVariantMap &conditionParams);

// The company's legal name in upper case; "<Todas>" for a code of 0 or less (no query); empty
// text for an unknown company.
QString RazaoSocialEmpresa(double companyCode);

// The current company's logo; a null image when there is none or on any failure (never raises).
QImage LogotipoEmpresa();

// True when the material's latest block-history entry (or, without history, its own situation)
// is "B". An unknown material is not blocked.
bool MaterialBloqueado(double materialCode);
// The statement MaterialBloqueado runs (parameter :CODIGO_MATERIAL), for callers that send it
// together with other reads, and the reading of its opened result.
QStringList MaterialBloqueadoStatement();
bool MaterialBloqueadoResult(const kovar::db::Query &opened);

// Enables or disables every control inside `container`, at any depth: single-line edits become
// read-only instead of disabled so their text stays readable; other controls are disabled.
void HabilitaControles(QWidget *container, bool enabled);

// True when the query's current record holds changes that are not saved yet.
bool DataSetAlterado(const kovar::db::Query *query);

// `ifTrue` when `condition` read as a Boolean is true, else `ifFalse`.
QVariant IIf(const QVariant &condition, const QVariant &ifTrue, const QVariant &ifFalse);

// The host's hand-over parameters as "NAME=value" lines, each ended by CR LF, in the order the host
// wrote them; the hand-over rows are deleted. Called by the session synchronisation only.
QString ParametrosSessaoBDE();

// Whether `name` is an SQL identifier the helper routines accept in place of a name: letters,
// digits, "_" and "$", not starting with a digit, optionally qualified by one schema.
bool isPlainIdentifier(const QString &name);

} // namespace kovar::session
