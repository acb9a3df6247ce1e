/*
 * Plays the request editor's part for a program without a screen, reading every field from the
 * request record it is given and the switches from a configuration copied once at construction.
 * The account-field check runs AccountCheck, then applies its verdict to the record in a fixed
 * order, calling AccountRules for classification and CostObjectCheck for a group cost object.
 * Refusals are stored in a list and optionally passed to an observer instead of being shown.
 */
#include "headlessrequesteditorstate.h"

#include "accountcheck.h"
#include "accountrules.h"
#include "costobjectcheck.h"

#include <platform/db/query.h>

namespace kovar::purchasing {

// Only a reference to the request is held, so the record must outlive this state.
HeadlessRequestEditorState::HeadlessRequestEditorState(kovar::db::Query &request,
                                                       const EditorConfiguration &configuration)
    : m_request(request)
    , m_configuration(configuration)
{
}

std::unique_ptr<HeadlessRequestEditorState> HeadlessRequestEditorState::fromConfiguration(kovar::db::Query &request)
{
    // The configuration is read once here; later changes to the configuration row are not seen by
    // this state.
    return std::make_unique<HeadlessRequestEditorState>(request, EditorConfiguration::read());
}

QString HeadlessRequestEditorState::text(const QString &field) const
{
    const kovar::db::Field *f = m_request.findField(field);
    // A missing field and a null value both read as an empty string, so the checks treat them as
    // blank.
    return f && !f->isNull() ? f->asString() : QString();
}

bool HeadlessRequestEditorState::classificacaoConsumoVisible() const
{
    // Hidden only when the plan is exactly 1 and TIPO reads "1"; any other combination shows it.
    return !(m_configuration.planoContasUnificado == 1 && text(QStringLiteral("TIPO")) == QStringLiteral("1"));
}

QString HeadlessRequestEditorState::accountText() const
{
    return text(QStringLiteral("CODIGO_EMPENHO"));
}

QString HeadlessRequestEditorState::requesterText() const
{
    return text(QStringLiteral("CODIGO_FUNCIONARIO"));
}

QDate HeadlessRequestEditorState::deliveryDate() const
{
    const kovar::db::Field *f = m_request.findField(QStringLiteral("PREVISAO_ENTREGA"));
    return f && !f->isNull() ? f->asDate() : QDate();
}

QString HeadlessRequestEditorState::deliveryDateText() const
{
    const QDate date = deliveryDate();
    // A null or missing date gives an empty string, never a formatted invalid date.
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

AccountClassification HeadlessRequestEditorState::verificaContaContabil(const QVariant &codigoEmpenho)
{
    const AccountRules::Result result =
        AccountRules::read(codigoEmpenho, m_request.fieldValue(QStringLiteral("CODIGO_EMPRESA")));
    // complete may put the request into edit and fill or clear its cost object; the access mode it
    // returns is not used here.
    AccountRules::complete(m_request, result);
    return result.classification;
}

std::optional<SaveRefusal> HeadlessRequestEditorState::checkAccountField()
{
    AccountCheck::Input input;
    input.codigoEmpenho = accountText();
    input.codigoMaterial = text(QStringLiteral("CODIGO_MATERIAL"));
    // An unreadable TIPO reads as 0.
    input.tipo = text(QStringLiteral("TIPO")).toInt();
    input.planoContasUnificado = m_configuration.planoContasUnificado;
    input.classificacaoConsumoVisible = classificacaoConsumoVisible();
    input.codigoEmpresa = m_request.fieldValue(QStringLiteral("CODIGO_EMPRESA"));
    input.material = text(QStringLiteral("MATERIAL"));
    input.grupo = text(QStringLiteral("GRUPO"));
    const AccountCheck::Verdict verdict = AccountCheck::check(input);
    // When the check does not apply, the request is left untouched and is not put into edit.
    if (!verdict.applies)
        return std::nullopt;
    // The save rules call this while the request is being posted; alone, it starts an edit.
    if (m_request.state() != kovar::db::DataSetState::Edit && m_request.state() != kovar::db::DataSetState::Insert)
        m_request.edit();
    const bool described = m_request.findField(QStringLiteral("DESCRICAO_EMPENHO")) != nullptr;
    if (described && verdict.descricao.isValid())
        m_request.setFieldValue(QStringLiteral("DESCRICAO_EMPENHO"), verdict.descricao);
    if (verdict.classify)
        verificaContaContabil(m_request.fieldValue(QStringLiteral("CODIGO_EMPENHO")));
    // The group's cost object is written first and checked only when the classification is shown;
    // a refusal of it returns at once, leaving the written code in place.
    if (!verdict.groupCostObject.isNull()) {
        m_request.setFieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), verdict.groupCostObject);
        if (classificacaoConsumoVisible()) {
            const CostObjectCheck::Verdict cost = CostObjectCheck::check(verdict.groupCostObject.toString());
            if (cost.refusal)
                return cost.refusal;
            if (m_request.findField(QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO")))
                m_request.setFieldValue(QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO"), cost.descricao);
        }
    }
    // Emptying comes after the description and cost object are written, and the account's own
    // refusal is returned last.
    if (verdict.emptyAccount)
        m_request.fieldByName(QStringLiteral("CODIGO_EMPENHO"))->clear();
    if (described && verdict.emptyDescription)
        m_request.fieldByName(QStringLiteral("DESCRICAO_EMPENHO"))->clear();
    return verdict.refusal;
}

void HeadlessRequestEditorState::presentRefusal(const SaveRefusal &refusal)
{
    // The refusal is kept even when an observer is also told.
    m_refusals.append(refusal);
    if (m_observer)
        m_observer(refusal);
}

} // namespace kovar::purchasing
