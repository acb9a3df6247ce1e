/*
 * Turns a code typed in the lot header into a LookupVerdict. Each look-up reads one column by the
 * code through session::BuscaCampo. The shared helpers map an emptied code, a zero, a found row
 * and a missing row to Clear, Keep, Write and Refuse. Warehouses and service orders are searched
 * within the lot's company, bound as :codigo_empresa; employees are searched across all companies.
 */
#include "lotheaderlookup.h"

#include <session/helperroutines.h>

#include <functional>

namespace kovar::purchasing {

namespace {

const QString CompanyCondition = QStringLiteral("CODIGO_EMPRESA = CAST(:codigo_empresa AS integer)");

QVariantMap company(const QVariant &empresa)
{
    return {{QStringLiteral("codigo_empresa"), empresa}};
}

// A null look-up result means no row matched. The verdict is then Refuse with a null value, so the
// description of the code typed before is overwritten.
LookupVerdict found(const QVariant &value, const QString &message)
{
    LookupVerdict verdict;
    if (value.isNull()) {
        verdict.action = LookupVerdict::Action::Refuse;
        verdict.message = message;
    } else {
        verdict.action = LookupVerdict::Action::Write;
        verdict.value = value;
    }
    return verdict;
}

bool isZero(const QVariant &codigo)
{
    // Any value that converts to 0 counts as zero and is kept unchanged, including "0.0" and text
    // that is not a number.
    return codigo.toDouble() == 0;
}

// A code described by a name: null clears the name, 0 leaves it, anything else must exist.
LookupVerdict describe(const QVariant &codigo, const std::function<QVariant()> &lookup, const QString &message)
{
    // Null is tested before zero because a null QVariant also converts to 0; in the other order an
    // emptied code would keep its old name.
    if (codigo.isNull())
        return {LookupVerdict::Action::Clear, QVariant(), QString()};
    if (isZero(codigo))
        return {};
    return found(lookup(), message);
}

} // namespace

LookupVerdict LotHeaderLookup::almoxarifado(const QVariant &codigo, const QVariant &empresa)
{
    return describe(codigo, [&] {
        return session::BuscaCampo(QStringLiteral("KOVAR_MAT.ALMOXARIFADO"), QStringLiteral("NOME"),
                                   QStringLiteral("CODIGO_ALMOXARIFADO"), CompanyCondition, codigo, company(empresa));
    }, almoxarifadoMessage());
}

LookupVerdict LotHeaderLookup::funcionario(const QVariant &codigo)
{
    return describe(codigo, [&] {
        return session::BuscaCampo(QStringLiteral("KOVAR_RH.FUNCIONARIO"), QStringLiteral("NOME"),
                                   QStringLiteral("CODIGO_FUNCIONARIO"), QString(), codigo);
    }, funcionarioMessage());
}

LookupVerdict LotHeaderLookup::ordemServico(const QVariant &codigo, const QVariant &empresa)
{
    // Unlike describe, a null code is kept here rather than cleared, because the order's
    // description is its own code, which the edit already holds.
    if (codigo.isNull() || isZero(codigo))
        return {};
    // An order of another company, or none, reads as no order at all.
    return found(session::BuscaCampo(QStringLiteral("KOVAR_MAN.ORDEM_SERVICO"),
                                     QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"),
                                     QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), CompanyCondition, codigo,
                                     company(empresa)),
                 ordemServicoMessage());
}

} // namespace kovar::purchasing
