/*
 * Reads what a ledger account asks of a request's cost object and applies that to a request
 * record. read fetches the account's flags and its single allowed cost object; access turns the
 * flags and the request's stored approval into one of four access modes; complete runs access and
 * then fills or clears the request's cost object and its optional description. The caller reads
 * first and passes the result on.
 */
#include "accountrules.h"

#include "requesteditorstatements.h"

#include <purchasing/records/statementread.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/valueconvert.h>

namespace kovar::purchasing {

namespace {

// A code as an integer value; an empty or unreadable one is a null integer.
QVariant code(const QVariant &value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    // For example, "12" becomes the integer 12, while an empty string or "ab" fails to convert and
    // becomes a null integer.
    return value.isNull() || !ok ? kovar::db::nullOf(kovar::db::DataType::Integer) : QVariant(number);
}

} // namespace

AccountRules::Result AccountRules::read(const QVariant &codigoEmpenho, const QVariant &codigoEmpresa)
{
    // Both codes are bound as integers or typed nulls, never as strings.
    StatementRead read(RequestEditorStatements::contaContabil(), {{QStringLiteral("codigo_empenho"), code(codigoEmpenho)},
                                                                  {QStringLiteral("codigo_empresa"), code(codigoEmpresa)}});
    const kovar::db::Query *q = read.firstRow();
    Result result;
    // With no row the result is returned as it was constructed.
    if (!q)
        return result;
    AccountClassification &c = result.classification;
    c.found = true;
    c.possuiCentroCusto = int(q->fieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO"))->asInteger());
    c.possuiObjetoCusto = int(q->fieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO"))->asInteger());
    c.codigoObjetoCusto = q->fieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    c.codigoContaContabil = q->fieldValue(QStringLiteral("CODIGO_CONTA_CONTABIL"));
    result.descricaoObjetoCusto = q->fieldValue(QStringLiteral("DESCRICAO"));
    return result;
}

AccountRules::CostObjectAccess AccountRules::access(const AccountClassification &c, bool approved)
{
    // For example, flags 1 and 1 give FillAndLock; a non-zero cost-center flag with a cost-object
    // flag other than 1 gives Open, or Locked when approved; a cost-center flag of 0 always gives
    // ClearAndLock.
    if (c.possuiCentroCusto == 1 && c.possuiObjetoCusto == 1)
        return CostObjectAccess::FillAndLock;
    if (c.possuiCentroCusto != 0)
        return approved ? CostObjectAccess::Locked : CostObjectAccess::Open;
    return CostObjectAccess::ClearAndLock;
}

AccountRules::CostObjectAccess AccountRules::complete(kovar::db::Query &request, const Result &result)
{
    // A browsing record is put into edit so that the writes below are accepted.
    if (request.state() != kovar::db::DataSetState::Edit && request.state() != kovar::db::DataSetState::Insert)
        request.edit();
    // The approval as stored, not a flag a save under way has just set: the automatic approval
    // of a save comes before these rules, and a refusal of that same save must leave the cost
    // object open to correction.
    const bool approved =
        request.fieldByName(QStringLiteral("APROVADO"))->oldValue().toString().trimmed() == QStringLiteral("S");
    const CostObjectAccess how = access(result.classification, approved);
    const QString descricao = QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO");
    if (how == CostObjectAccess::FillAndLock) {
        request.setFieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), result.classification.codigoObjetoCusto);
        // The description column is optional on the request and is touched only when present.
        if (request.findField(descricao))
            request.setFieldValue(descricao, result.descricaoObjetoCusto);
    } else if (how == CostObjectAccess::ClearAndLock) {
        request.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"))->clear();
        if (request.findField(descricao))
            request.fieldByName(descricao)->clear();
    }
    // Open and Locked change no field; making the cost object editable or not is left to the
    // caller.
    return how;
}

} // namespace kovar::purchasing
