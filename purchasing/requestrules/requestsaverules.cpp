/*
 * Checks one request row of a purchase-request lot before it is posted, writes the row's
 * completions, and fills the defaults of a new one. check takes a key from the row, builds a
 * RequestSaveReads on it and sends the reads the rules will ask for ahead in one batch. It then
 * runs the rule functions in a fixed order on a Save that bundles the row, the lot values, the
 * editor state and the reads. Each rule either returns a refusal, which ends the run, or writes
 * into the row values that later rules read, such as the unit, the approval flag, the cost object
 * and the account.
 */
#include "requestsaverules.h"

#include "quantitycheck.h"
#include "requesteditorstate.h"
#include "requestsavereads.h"

#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/messageservice.h>
#include <session/dateformat.h>
#include <session/helperroutines.h>
#include <session/tdatamodule_library.h>

#include <QDate>

namespace kovar::purchasing {

namespace {

using kovar::ui::MessageKind;
using Field = RequestEditorField;
using Read = RequestSaveReads::Read;
using Refusal = std::optional<SaveRefusal>;

// ---------------------------------------------------------------- the messages of the rules

const QString MixedTypes = QStringLiteral(
    "Não é permitido misturar itens de \"Aplicação Direta\" e \"Estoque\"  no mesma solicitação de compras");
const QString CannotInclude = QStringLiteral("Este item não pode ser incluído na solicitação de compras porque ");
const QString NoCostObjectRules = QStringLiteral(
    "não possui Regras de Alçada de compras tipo \"Aplicação Direta\" para o \rObjeto de Custo: ");
const QString NoGroupRules = QStringLiteral(
    "não possui Regras de Alçada de compras tipo \"Estoque\" para a Família: ");
const QString LevelRuleOfCostObject = QStringLiteral("a Regra de Alçada para o Objeto de Custo ");
const QString ValueRuleOfCostObject = QStringLiteral("a Regra de Alçada (POR VALOR) para o Objeto de Custo ");
const QString LevelRuleOfGroup = QStringLiteral("a Regra de Alçada para a Família ");
const QString ValueRuleOfGroup = QStringLiteral("a Regra de Alçada (POR VALOR) para a Família ");
const QString Diverges = QStringLiteral(" diverge da regra dos ítens já incluídos!");
const QString NotInWarehouse = QStringLiteral("Material não pertence ao almoxarifado informado, verifique!");
const QString Blocked = QStringLiteral("Não é possível realizar esta operação com um material bloqueado !");
const QString NotPermitted = QStringLiteral("Material inexistente ou não permitido!");
const QString GroupInactive = QStringLiteral(
    "Não será possível comprar este material, pois o grupo do mesmo está desativado! \r(FAMILIA = ");
const QString Product = QStringLiteral("ATENÇÃO: Informe um material válido, pois este, é um produto !");
const QString TypeMismatch = QStringLiteral(
    "Material imcompatível com o tipo de solicitação\rPara o tipo de soliticação:\r1) ESTOQUE: somente serão "
    "aceitos materiais de estoque\r2) APLICAÇÃO DIRETA: Aceita materiais de estoque e materiais de aplicação direta");
const QString NoDefaultUnit = QStringLiteral("ATENÇÃO: Este material não possui uma unidade conversão default !");
const QString NotReleased = QStringLiteral(
    "ATENÇÃO: Este material não está liberado para compra.\rPor favor entre em contato com o Departamento de Compras.");
const QString NotBuyable = QStringLiteral(
    "ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! ");
const QString NoUserCostObject = QStringLiteral(
    "ATENÇÃO: Objeto de custo não informado para o usuário corrente. Verifique!");
const QString CostObjectNotPermitted = QStringLiteral(
    "ATENÇÃO: O usuário corrente não tem permissão para utilizar o objeto custo informado !");
const QString QuantityNotPositive = QStringLiteral("A quantidade deve ser maior ZERO !");
const QString CostObjectNotAllowedForAccount = QStringLiteral(
    "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ");
const QString InvalidAccount = QStringLiteral(
    "Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano "
    "de Contas! ");
const QString DeliveryBeforeLot = QStringLiteral(
    "A data de solicitação (%1)\rnão pode ser maior do que a\rdata prevista para entrega (%2).");
const QString CommitmentRequired = QStringLiteral("É necessário informar o Empenho !");
const QString AccountRequired = QStringLiteral("É necessário informar a Conta contábil!");
const QString RequesterRequired = QStringLiteral("Precisa digitar Solicitante !");
const QString NoStockRecord = QStringLiteral(
    "ATENÇÃO: Almoxarifado não Cadastrado para este Material, Verifique o cadastro de Materiais!");

// Packs the four parts of a refusal into the optional every rule returns; onlyWhenFocusable is
// passed through as given and is set only by the delivery-date and stock-record refusals.
Refusal refuse(MessageKind kind, const QString &message, Field focus = Field::None, bool onlyWhenFocusable = false)
{
    return SaveRefusal{message, kind, focus, onlyWhenFocusable};
}

// ---------------------------------------------------------------- reading and writing R

QVariant valueOf(const db::Query &request, const QString &column)
{
    // A column the query does not have reads as a null QVariant instead of stopping the rule.
    const db::Field *field = request.findField(column);
    return field ? field->value() : QVariant();
}

QString textOf(const db::Query &request, const QString &column)
{
    // A missing column gives an empty string, which approveAutomatically treats like an approval
    // flag not yet set.
    const db::Field *field = request.findField(column);
    return field ? field->asString() : QString();
}

bool isNull(const db::Query &request, const QString &column)
{
    // A missing column counts as null, so the cost object rules treat it as not given.
    const db::Field *field = request.findField(column);
    return !field || field->isNull();
}

int tipoOf(const db::Query &request)
{
    // Unlike the readers above, this goes through fieldByName without a null check, so the row is
    // expected to have a TIPO column.
    return int(request.fieldByName(QStringLiteral("TIPO"))->asInteger());
}

void setValue(db::Query &request, const QString &column, const QVariant &value)
{
    // A null value clears the field rather than storing a null variant; accountRules relies on
    // this to empty the cost object.
    db::Field *field = request.fieldByName(column);
    if (value.isNull())
        field->clear();
    else
        field->setValue(value);
}

// A lot value copied as text: an empty one leaves the column null.
void copyAsText(db::Query &request, const QString &column, const QVariant &value)
{
    db::Field *field = request.fieldByName(column);
    // A null variant becomes an empty string first, so null and empty text both end in clear: a
    // lot priority of "" leaves PRIORIDADE null.
    const QString text = value.isNull() ? QString() : value.toString();
    if (text.isEmpty())
        field->clear();
    else
        field->setAsString(text);
}

// The header values a request shares with its lot, the service order included whatever the type.
void copySharedHeader(db::Query &request, const RequestLotValues &lot)
{
    copyAsText(request, QStringLiteral("CODIGO_ALMOXARIFADO"), lot.codigoAlmoxarifado);
    copyAsText(request, QStringLiteral("CODIGO_FUNCIONARIO"), lot.codigoFuncionario);
    copyAsText(request, QStringLiteral("PRIORIDADE"), lot.prioridade);
    copyAsText(request, QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), lot.sequencialOrdemServico);
    // The request's type is taken from the lot here, and the type tests in Save read it back from
    // the row.
    copyAsText(request, QStringLiteral("TIPO"), lot.tipo);
    copyAsText(request, QStringLiteral("USO_INTERNO"), lot.usoInterno);
}

QString codeAndName(const QVariant &code, const QVariant &name)
{
    // Builds message text only: code 12 and name PARAFUSOS give "12 - PARAFUSOS"; a null part
    // becomes an empty string, leaving " - PARAFUSOS".
    return code.toString() + QStringLiteral(" - ") + name.toString();
}

// ---------------------------------------------------------------- one save

// What one run of the rules works on.
struct Save
{
    // Only references: a Save lives within one call of check and must not outlive the row, lot,
    // editor and reads it points at.
    db::Query &request;
    const RequestLotValues &lot;
    RequestEditorState &editor;
    RequestSaveReads &reads;

    // Both type tests read TIPO from the row on each call rather than from the key taken when the
    // save started.
    bool stock() const { return tipoOf(request) == 1; }
    bool directApplication() const { return tipoOf(request) == 2; }
    bool classificationVisible() const { return editor.classificacaoConsumoVisible(); }
    // The account decides the cost object (unified chart of accounts, classification shown).
    bool accountRules() const { return editor.planoContasUnificado() == 1 && classificationVisible(); }

    QString costObject() const
    {
        // Used only in the approval messages; a missing column leaves its code or name empty.
        return codeAndName(valueOf(request, QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")),
                           valueOf(request, QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO")));
    }
    QString family() const
    {
        return codeAndName(valueOf(request, QStringLiteral("CODIGO_FAMILIA")), valueOf(request, QStringLiteral("FAMILIA")));
    }
    QString group() const
    {
        return codeAndName(valueOf(request, QStringLiteral("CODIGO_GRUPO")), valueOf(request, QStringLiteral("GRUPO")));
    }
};

// The reads the rules will ask for on this save, sent ahead together.
std::set<Read> readsAhead(const Save &save)
{
    // Reads every save asks for; the others join only under the same conditions the rules test
    // before asking for them, so the batch carries no read a rule is sure to skip. A read the
    // rules ask for that is not in the set still runs, on its own.
    std::set<Read> reads{Read::ApprovalSwitch, Read::FirstStoredItem, Read::ApprovalRuleExists, Read::Blocked,
                         Read::Permission,     Read::Material,        Read::DefaultUnit,        Read::Release,
                         Read::StockRecord};
    if (save.editor.utilizaBaixaSolicitCompra() == 1)
        reads.insert(Read::MaterialInWarehouse);
    if (save.accountRules()) {
        reads.insert(Read::LedgerAccount);
        reads.insert(Read::Employee);
    }
    if (save.classificationVisible())
        reads.insert(Read::UserCostObjects);
    if (save.stock()) {
        reads.insert(Read::StockAccount);
        reads.insert(Read::WarehouseCostObject);
    }
    return reads;
}

// Approval-authority rules: one type per lot, and the rules of the request's cost object (direct
// application) or of its family and group (stock) must exist and agree with those of the lot's
// first stored request.
Refusal approvalRules(Save &save)
{
    // With approval rules switched off the whole block passes, the one-type-per-lot check
    // included.
    if (!save.reads.approvalRulesActive())
        return std::nullopt;
    const std::optional<ReferenceItem> reference = save.reads.firstStoredItem();
    // The first stored request fixes the lot's type: a reference of type 1 and a request of type 2
    // are refused as mixed. A lot with no stored request has no reference and passes this test.
    if (reference && reference->tipo.toInt() != tipoOf(save.request))
        return refuse(MessageKind::Warning, MixedTypes);

    const bool direct = save.directApplication();
    // subject is built before the existence check but only the divergence messages use it.
    const QString subject = direct ? save.costObject()
                                   : save.family() + QStringLiteral(" e Grupo ") + save.group();
    // Existence is required even for the lot's first request, before any reference is needed.
    if (!save.reads.approvalRuleExists()) {
        const QString missing = direct ? NoCostObjectRules + save.costObject()
                                       : NoGroupRules + save.family() + QStringLiteral(" e o ") + QStringLiteral("Grupo: ")
                + save.group();
        return refuse(MessageKind::Warning, CannotInclude + missing);
    }
    // With no stored request there is nothing to diverge from, so the lot's first request only
    // needs its rules to exist.
    if (!reference)
        return std::nullopt;
    // Levels are judged before value, so a request whose rules differ in both gets the level
    // message.
    if (save.reads.levelRulesDiverge(*reference))
        return refuse(MessageKind::Warning,
                      CannotInclude + (direct ? LevelRuleOfCostObject : LevelRuleOfGroup) + subject + Diverges);
    if (save.reads.valueRulesDiverge(*reference))
        return refuse(MessageKind::Warning,
                      CannotInclude + (direct ? ValueRuleOfCostObject : ValueRuleOfGroup) + subject + Diverges);
    return std::nullopt;
}

QString groupInactiveMessage(const PermittedMaterial &material)
{
    return GroupInactive + codeAndName(material.codigoFamilia, material.familia) + QStringLiteral("; GRUPO = ")
        + codeAndName(material.codigoGrupo, material.grupo) + QStringLiteral(")");
}

// The material: in the warehouse, not blocked, permitted, of an active group, not a product, of
// the request's type, with a default unit (which the request takes) and released for purchase.
Refusal materialRules(Save &save)
{
    // The warehouse membership test applies only when utilizaBaixaSolicitCompra is 1, the same
    // condition under which readsAhead sends it.
    if (save.editor.utilizaBaixaSolicitCompra() == 1 && !save.reads.materialInWarehouse())
        return refuse(MessageKind::Information, NotInWarehouse, Field::Warehouse);
    if (save.reads.materialBlocked())
        return refuse(MessageKind::Error, Blocked, Field::Warehouse);

    const std::optional<PermittedMaterial> permitted = save.reads.permittedMaterial();
    if (!permitted)
        return refuse(MessageKind::Error, NotPermitted, Field::Warehouse);
    // A null active flag counts as inactive, like zero.
    if (permitted->grupoAtivo.isNull() || permitted->grupoAtivo.toInt() == 0)
        return refuse(MessageKind::Error, groupInactiveMessage(*permitted), Field::Warehouse);

    const std::optional<MaterialClass> material = save.reads.materialClass();
    // When materialClass finds nothing, the product and type tests are skipped, but the second
    // group test below then refuses.
    if (material && material->tipoMaterial == QLatin1String("P"))
        return refuse(MessageKind::Error, Product, Field::Warehouse);
    // A direct-application material cannot go into a stock request; a direct-application request
    // takes either kind.
    if (material && material->aplicacaoDireta == 1 && save.stock())
        return refuse(MessageKind::Error, TypeMismatch, Field::Warehouse);

    const std::optional<QVariant> unit = save.reads.defaultUnit();
    if (!unit)
        return refuse(MessageKind::Error, NoDefaultUnit, Field::Warehouse);
    // The unit is written before the release tests, so it stays in the row even when a later rule
    // refuses.
    setValue(save.request, QStringLiteral("CODIGO_UNIDADE_MEDIDA"), *unit);

    const MaterialRelease release = save.reads.release();
    if (!release.released)
        return refuse(MessageKind::Error, NotReleased, Field::Warehouse);
    if (release.compra == 0)
        return refuse(MessageKind::Error, NotBuyable, Field::Warehouse);
    // Second group test, on the material's own classification; it also refuses when no
    // classification was found, with the message built from the permission read.
    if (!material || !material->grupoAtivo)
        return refuse(MessageKind::Error, groupInactiveMessage(*permitted), Field::Warehouse);
    return std::nullopt;
}

// A request without an approval flag is approved at once when its material's identification asks
// for no confirmation, and waits for approval when it does; a flag once set stays.
void approveAutomatically(Save &save)
{
    if (!textOf(save.request, QStringLiteral("APROVADO")).isEmpty())
        return;
    const MaterialRelease release = save.reads.release();
    // confirma 0 stamps approval with the server moment and session user from the release read;
    // any confirma other than 0 or 1 leaves the flag empty, so the next save tries again.
    if (release.confirma == 0) {
        setValue(save.request, QStringLiteral("APROVADO"), QStringLiteral("S"));
        setValue(save.request, QStringLiteral("DATA_APROVACAO"), release.moment);
        setValue(save.request, QStringLiteral("AUTORIZANTE"), release.usuario);
    } else if (release.confirma == 1) {
        setValue(save.request, QStringLiteral("APROVADO"), QStringLiteral("P"));
    }
}

bool containsCode(const QList<QVariant> &codes, const QVariant &code)
{
    for (const QVariant &candidate : codes) {
        // Compares as 64-bit integers, so a double 15.0 and an integer 15 match; null entries are
        // skipped.
        if (!candidate.isNull() && candidate.toLongLong() == code.toLongLong())
            return true;
    }
    return false;
}

// The cost object: the user's own when the account needs one and none is given, and always one
// the user may charge.
Refusal costObjectRules(Save &save)
{
    const QString costObject = QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO");
    // The user's own cost object fills in only with account rules on, an empty cost object, and a
    // ledger account for the row's current commitment that needs one; that commitment may differ
    // from the key's if an earlier completion changed it.
    if (save.accountRules() && isNull(save.request, costObject)
        && save.reads.ledgerAccount(valueOf(save.request, QStringLiteral("CODIGO_EMPENHO"))).possuiCentroCusto) {
        const std::optional<QVariant> employee = save.reads.employeeCostObject();
        // An employee row with a null cost object refuses; no employee row at all leaves the cost
        // object empty without refusing.
        if (employee && employee->isNull())
            return refuse(MessageKind::Error, NoUserCostObject, Field::CostObject);
        if (employee)
            setValue(save.request, costObject, *employee);
    }
    // Judges the cost object as it now stands, the employee's included, so a filled-in value must
    // also be one the user may charge.
    if (!isNull(save.request, costObject) && save.classificationVisible()
        && !containsCode(save.reads.userCostObjects(), valueOf(save.request, costObject)))
        return refuse(MessageKind::Error, CostObjectNotPermitted, Field::CostObject);
    return std::nullopt;
}

// Judged as the column holds it: a quantity that rounds to zero there is no quantity.
Refusal quantityRule(Save &save)
{
    const db::Field *quantity = save.request.fieldByName(QStringLiteral("QUANTIDADE"));
    // A null quantity is refused before isPositive is asked about it.
    if (quantity->isNull() || !QuantityCheck::isPositive(quantity->value()))
        return refuse(MessageKind::Error, QuantityNotPositive, Field::Quantity);
    return std::nullopt;
}

// With the unified chart of accounts the account decides which cost objects it takes, and it
// must be an account of the company that takes postings.
Refusal accountRules(Save &save)
{
    if (!save.accountRules())
        return std::nullopt;
    const QString costObject = QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO");
    // The classification comes from the editor for the row's current commitment, not from the
    // reads sent ahead.
    const AccountClassification account =
        save.editor.verificaContaContabil(valueOf(save.request, QStringLiteral("CODIGO_EMPENHO")));
    // possuiObjetoCusto of 1 or more requires the cost object, null included, to be allowed for
    // the account's ledger code.
    if (account.possuiObjetoCusto >= 1
        && !save.reads.costObjectAllowedForAccount(account.codigoContaContabil, valueOf(save.request, costObject)))
        return refuse(MessageKind::Error, CostObjectNotAllowedForAccount, Field::CostObject);
    // An account without a cost center empties the cost object, undoing what costObjectRules may
    // have filled in a step earlier.
    if (account.possuiCentroCusto == 0)
        setValue(save.request, costObject, QVariant());
    const QVariant commitment = valueOf(save.request, QStringLiteral("CODIGO_EMPENHO"));
    // A null commitment skips this validity test.
    if (!commitment.isNull() && !save.reads.ledgerAccount(commitment).valid)
        return refuse(MessageKind::Error, InvalidAccount, Field::Account);
    return std::nullopt;
}

// A stock request is charged to its group's stock account and its warehouse's cost object,
// whatever was typed.
void stockCompletions(Save &save)
{
    if (!save.stock())
        return;
    // A stock account read as null is written as 0 rather than cleared, so a group whose stock
    // account is null gets CODIGO_EMPENHO 0; with no row the typed account stays.
    if (const std::optional<QVariant> account = save.reads.stockAccount())
        setValue(save.request, QStringLiteral("CODIGO_EMPENHO"), account->isNull() ? 0 : account->toLongLong());
    // The warehouse's cost object is written even when null, which clears the column. Both
    // completions come after the cost object and account rules, so those rules judged the values
    // these replace.
    if (const std::optional<QVariant> costObject = save.reads.warehouseCostObject())
        setValue(save.request, QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), *costObject);
}

QDate dayOf(const QVariant &value)
{
    // A date is taken as is and anything else goes through QDateTime; a value that converts to
    // neither gives an invalid date.
    return value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
}

// What the editor shows: its account passes the account field's own check, the delivery is not
// before the lot's date, and the account and the requester are given.
Refusal editorFieldRules(Save &save)
{
    // The account field's own check runs only when the field shows text; an empty field is refused
    // after the date test.
    const bool accountShown = !save.editor.accountText().trimmed().isEmpty();
    if (accountShown) {
        if (Refusal refusal = save.editor.checkAccountField())
            return refusal;
    }
    const QDate lotDay = dayOf(save.lot.dataSolicitacao);
    const QDate delivery = save.editor.deliveryDate();
    // An invalid delivery date is refused too; an unreadable lot date skips only the comparison. A
    // delivery one day before the lot's date is refused, the same day passes.
    if (!delivery.isValid() || (lotDay.isValid() && delivery < lotDay)) {
        const QString message = DeliveryBeforeLot.arg(session::DateFormat::toText(lotDay), save.editor.deliveryDateText());
        return refuse(MessageKind::Warning, message, Field::DeliveryDate, true);
    }
    if (!accountShown && save.classificationVisible()) {
        // The setting is read from the session here, not through the editor's
        // planoContasUnificado; only an explicit 0 asks for the commitment, null or any other
        // value for the account.
        const QVariant unified = session::ValorConfig(QStringLiteral("plano_contas_unificado"));
        const bool commitments = !unified.isNull() && unified.toInt() == 0;
        return refuse(MessageKind::Error, commitments ? CommitmentRequired : AccountRequired, Field::Account);
    }
    if (save.editor.requesterText().trimmed().isEmpty())
        return refuse(MessageKind::Error, RequesterRequired, Field::Requester);
    return std::nullopt;
}

Refusal stockRecordRule(Save &save)
{
    // Checked last, so this refusal comes only after every completion above has been written.
    if (!save.reads.stockRecord())
        return refuse(MessageKind::Error, NoStockRecord, Field::Warehouse, true);
    return std::nullopt;
}

// Taken before any rule writes to the row, so the reads sent ahead see the request as it arrived;
// columns the query lacks become null, while TIPO must exist.
RequestSaveKey keyOf(const db::Query &request)
{
    RequestSaveKey key;
    key.codigoEmpresa = valueOf(request, QStringLiteral("CODIGO_EMPRESA"));
    key.idSolicitacaoLote = valueOf(request, QStringLiteral("ID_SOLICITACAO_LOTE"));
    key.tipo = tipoOf(request);
    key.codigoMaterial = valueOf(request, QStringLiteral("CODIGO_MATERIAL"));
    key.codigoAlmoxarifado = valueOf(request, QStringLiteral("CODIGO_ALMOXARIFADO"));
    key.codigoObjetoCusto = valueOf(request, QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"));
    key.codigoFamilia = valueOf(request, QStringLiteral("CODIGO_FAMILIA"));
    key.codigoGrupo = valueOf(request, QStringLiteral("CODIGO_GRUPO"));
    key.codigoEmpenho = valueOf(request, QStringLiteral("CODIGO_EMPENHO"));
    return key;
}

} // namespace

void RequestSaveRules::applyDefaults(db::Query &request, const RequestLotValues &lot) const
{
    // An empty key is enough because only the employee's cost object is asked for; nothing is sent
    // ahead, so that read runs on its own. Without an employee row the cost object is left as it
    // was.
    RequestSaveReads reads(session::TDataModule_Library::databaseAlias(), RequestSaveKey());
    if (const std::optional<QVariant> costObject = reads.employeeCostObject())
        setValue(request, QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), *costObject);
    setValue(request, QStringLiteral("CODIGO_EMPRESA"), lot.codigoEmpresa);
    setValue(request, QStringLiteral("ID_SOLICITACAO_LOTE"), lot.idSolicitacaoLote);
    // The request number comes from the session's sequence helper and the year from the
    // workstation's clock.
    request.fieldByName(QStringLiteral("NUMERO_SOLICITACAO"))
        ->setAsFloat(session::ProximoSequencial(QStringLiteral("KOVAR_MAT.SQ_SOLICITACAO_COMPRA")));
    request.fieldByName(QStringLiteral("ANO_SOLICITACAO"))->setAsInteger(QDate::currentDate().year());
    request.fieldByName(QStringLiteral("FORMA"))->setAsInteger(1);
    setValue(request, QStringLiteral("DATA"), lot.dataSolicitacao);
    // Origin is copied only here; takeLotHeader does not copy it again.
    copyAsText(request, QStringLiteral("ORIGEM"), lot.origem);
    copySharedHeader(request, lot);
}

void RequestSaveRules::takeLotHeader(db::Query &request, const RequestLotValues &lot) const
{
    // Leaves the number, year, form, origin, lot id and cost object as they are.
    setValue(request, QStringLiteral("CODIGO_EMPRESA"), lot.codigoEmpresa);
    setValue(request, QStringLiteral("DATA"), lot.dataSolicitacao);
    copySharedHeader(request, lot);
}

std::optional<SaveRefusal> RequestSaveRules::check(db::Query &request, const RequestLotValues &lot,
                                                   RequestEditorState &editor) const
{
    // The key is taken before sendAhead and before any rule writes, so the whole batch reflects
    // the row at entry.
    RequestSaveReads reads(session::TDataModule_Library::databaseAlias(), keyOf(request));
    Save save{request, lot, editor, reads};
    reads.sendAhead(readsAhead(save));

    // The order matters: the material rules set the unit before approval is stamped, the cost
    // object rules fill in before the account rules may clear it, and the stock completions
    // replace account and cost object before the editor and stock-record tests.
    if (Refusal refusal = approvalRules(save))
        return refusal;
    if (Refusal refusal = materialRules(save))
        return refusal;
    approveAutomatically(save);
    if (Refusal refusal = costObjectRules(save))
        return refusal;
    if (Refusal refusal = quantityRule(save))
        return refusal;
    if (Refusal refusal = accountRules(save))
        return refusal;
    stockCompletions(save);
    if (Refusal refusal = editorFieldRules(save))
        return refusal;
    return stockRecordRule(save);
}

bool RequestSaveRules::materialBloqueado(double codigoMaterial) const
{
    // Goes straight to the session helper, not through RequestSaveReads, so it runs outside any
    // batch.
    return session::MaterialBloqueado(codigoMaterial);
}

} // namespace kovar::purchasing
