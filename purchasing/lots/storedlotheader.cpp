#include "storedlotheader.h"

#include "lotdetailstatements.h"
#include <purchasing/records/statementread.h>

#include <platform/db/field.h>
#include <platform/db/query.h>
#include <session/tdatamodule_library.h>

namespace kovar::purchasing {

namespace {

// The columns the store of a new request compares with the lot (an empty remark counts as
// none), and the closing stamps.
const QStringList SharedHeader = {QStringLiteral("codigo_empresa"), QStringLiteral("codigo_funcionario"),
                                  QStringLiteral("codigo_almoxarifado"), QStringLiteral("prioridade"),
                                  QStringLiteral("sequencial_ordem_servico"), QStringLiteral("tipo"),
                                  QStringLiteral("uso_interno"), QStringLiteral("usuario_fechamento"),
                                  QStringLiteral("data_fechamento")};

bool emptyValue(const QVariant &value)
{
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// Values read by two statements: numbers compare as numbers whatever type each was read as.
bool sameValue(const QVariant &left, const QVariant &right)
{
    if (emptyValue(left) || emptyValue(right))
        return emptyValue(left) == emptyValue(right);
    bool leftNumber = false, rightNumber = false;
    const double l = left.toDouble(&leftNumber);
    const double r = right.toDouble(&rightNumber);
    if (leftNumber && rightNumber)
        return l == r;
    return left.toString() == right.toString();
}

} // namespace

std::optional<StoredLotHeader> StoredLotHeader::read(const QVariant &idSolicitacaoLote)
{
    StatementRead read(LotDetailStatements::loteArmazenado(),
                       {{QStringLiteral("id_solicitacao_lote"), StatementRead::integer(idSolicitacaoLote)}},
                       kovar::session::TDataModule_Library::databaseAlias());
    const kovar::db::Query *row = read.firstRow();
    if (!row)
        return std::nullopt;
    StoredLotHeader stored;
    for (const kovar::db::Field *field : row->fields())
        stored.m_values.insert(field->fieldName().toLower(), field->value());
    return stored;
}

bool StoredLotHeader::heldBy(const kovar::db::Query &lot) const
{
    // A closed lot takes no request, whatever the screen read.
    if (!emptyValue(m_values.value(QStringLiteral("usuario_fechamento")))
        || !emptyValue(m_values.value(QStringLiteral("data_fechamento"))))
        return false;
    for (const QString &column : SharedHeader) {
        if (!sameValue(lot.fieldValue(column), m_values.value(column)))
            return false;
    }
    return true;
}

} // namespace kovar::purchasing
