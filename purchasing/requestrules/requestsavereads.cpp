/*
 * Builds and runs the database reads that a request's save checks need, all parameterised by one
 * RequestSaveKey. Each Read value maps through make to one statement, and newQuery binds every key
 * field that statement names. sendAhead can send a set of reads in one batch; query later returns
 * a read through that batch, from the cache, or opened on its own. Reads are cached by kind for
 * the object's life, so a second call to an accessor reuses the first result. The approval-rule
 * divergence checks also bind the reference item and go in a batch of their own, while
 * costObjectAllowedForAccount runs uncached with the caller's values.
 */
#include "requestsavereads.h"

#include <purchasing/records/statementread.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/querybatch.h>
#include <session/helperroutines.h>

namespace kovar::purchasing {

namespace {

using Lines = QStringList;

// The session's user is read in the statements themselves (SESSION_USER is what UsuarioAtual
// returns), so that no read waits for another.

const Lines approvalSwitchSql{
    QStringLiteral("SELECT COALESCE(P.ATIVAR_ALCADAS_COMPRAS, 0) ATIVAR_ALCADAS_COMPRAS"),
    QStringLiteral("  FROM KOVAR_MAT.PARAMETRO_MATERIAIS P"),
    QStringLiteral(" WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
};

// Q_DadosPrimeiroItemIncluido: the lot's stored requests with their material's family and group;
// the first one by year and number is the reference of the approval checks.
const Lines firstStoredItemSql{
    QStringLiteral("SELECT COALESCE(S.CODIGO_OBJETO_CUSTO_ORCAMENTO, 0) CODIGO_OBJETO_CUSTO_REFERENCIA,"),
    QStringLiteral("       COALESCE(M.CODIGO_FAMILIA, 0) CODIGO_FAMILIA_REFERENCIA,"),
    QStringLiteral("       COALESCE(M.CODIGO_GRUPO, 0) CODIGO_GRUPO_REFERENCIA,"),
    QStringLiteral("       S.*"),
    QStringLiteral("  FROM KOVAR_MAT.SOLICITACAO_COMPRA S"),
    QStringLiteral("  JOIN KOVAR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = S.CODIGO_MATERIAL"),
    QStringLiteral(" WHERE S.ID_SOLICITACAO_LOTE = :ID_SOLICITACAO_LOTE"),
    QStringLiteral(" ORDER BY S.ANO_SOLICITACAO, S.NUMERO_SOLICITACAO"),
    QStringLiteral(" LIMIT 1"),
};

// The approval rules of a company come in two kinds: by cost object (direct application) and by
// family and group (stock). Each kind has its rules (levels, or by value) and their value rows.
struct RuleKind
{
    // The FROM item of the rule table; ruleExists and ruleDivergence join it to ALCADA_WF W
    // through R.ID_ALCADA_WF, so it must carry the alias R.
    QString rules;      // rule table, alias R
    // A join target appended after JOIN only for value rules; it must use the alias V, since the
    // by-value columns read V.ALCADA_VALOR and V.NIVEL_1 to V.NIVEL_4.
    QString values;     // value rows, alias V, joined to R
    // Filled by QString::arg: an empty suffix gives the request's own parameters and _REFERENCIA
    // gives the reference item's; for groups both %1 take the same suffix.
    QString key;        // the rule's key condition, %1 the parameter suffix
};

// Rules keyed by cost object, chosen when the key's tipo is 2.
const RuleKind costObjectRules{
    QStringLiteral("KOVAR_GER.ALCADA_WF_CUSTO R"),
    QStringLiteral("KOVAR_GER.ALCADA_WF_CUSTO_VALOR V ON V.ID_ALCADA_WF_CUSTO = R.ID_ALCADA_WF_CUSTO"),
    QStringLiteral("R.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO%1"),
};

// Rules keyed by family and group, chosen for any other tipo.
const RuleKind groupRules{
    QStringLiteral("KOVAR_GER.ALCADA_WF_GRUPO R"),
    QStringLiteral("KOVAR_GER.ALCADA_WF_GRUPO_VALOR V ON V.ID_ALCADA_WF_GRUPO = R.ID_ALCADA_WF_GRUPO"),
    QStringLiteral("R.CODIGO_FAMILIA = :CODIGO_FAMILIA%1 AND R.CODIGO_GRUPO = :CODIGO_GRUPO%1"),
};

const RuleKind &ruleKindOf(int tipo)
{
    // For example, tipo 2 gives costObjectRules, while tipo 1 or 0 gives groupRules, so the rule
    // key condition follows the request type.
    return tipo == 2 ? costObjectRules : groupRules;
}

Lines ruleExists(const RuleKind &kind)
{
    // COUNT(*) yields exactly one row even when there is no rule, so approvalRuleExists reads
    // REGRAS without an emptiness check; the empty arg keeps the key on the request's own
    // parameters.
    return {
        QStringLiteral("SELECT COUNT(*) REGRAS"),
        QStringLiteral("  FROM KOVAR_GER.ALCADA_WF W"),
        QStringLiteral("  JOIN %1 ON R.ID_ALCADA_WF = W.ID_ALCADA_WF").arg(kind.rules),
        QStringLiteral(" WHERE W.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("   AND ") + kind.key.arg(QString()),
    };
}

// The rules of the request minus those of the reference: any row left is a divergence.
Lines ruleDivergence(const RuleKind &kind, bool byValue)
{
    // Level rules compare the four level columns of R, and value rules compare V's value with its
    // levels; both blocks of one statement select the same columns, as EXCEPT needs.
    const QString columns = byValue ? QStringLiteral("SELECT V.ALCADA_VALOR, V.NIVEL_1, V.NIVEL_2, V.NIVEL_3, V.NIVEL_4")
                                    : QStringLiteral("SELECT R.NIVEL_1, R.NIVEL_2, R.NIVEL_3, R.NIVEL_4");
    Lines lines;
    // Two passes, the request's own rules first and then the reference's; this order leaves the
    // request's rows missing from the reference. For example, a request row with levels A and B
    // against a reference row with levels A and C leaves the A, B row.
    for (const QString &suffix : {QString(), QStringLiteral("_REFERENCIA")}) {
        // EXCEPT goes only between the blocks, since the list is still empty before the first one.
        if (!lines.isEmpty())
            lines.append(QStringLiteral("EXCEPT"));
        lines.append(columns);
        lines.append(QStringLiteral("  FROM KOVAR_GER.ALCADA_WF W"));
        lines.append(QStringLiteral("  JOIN %1 ON R.ID_ALCADA_WF = W.ID_ALCADA_WF").arg(kind.rules));
        if (byValue)
            lines.append(QStringLiteral("  JOIN ") + kind.values);
        lines.append(QStringLiteral(" WHERE W.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
        // R.ALCADA_VALOR splits the rule table between the two divergence reads: 0 for level rules
        // and 1 for value rules.
        lines.append(QStringLiteral("   AND R.ALCADA_VALOR = %1").arg(byValue ? 1 : 0));
        lines.append(QStringLiteral("   AND ") + kind.key.arg(suffix));
    }
    return lines;
}

Lines materialInWarehouseSql(int tipo)
{
    // A row only when the material is stocked in the given warehouse, belongs to an active group
    // the session user may request from, and is of type M or S.
    Lines lines{
        QStringLiteral("SELECT M.CODIGO_MATERIAL"),
        QStringLiteral("  FROM KOVAR_MAT.ESTOQUE E"),
        QStringLiteral("  JOIN KOVAR_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"),
        QStringLiteral("  LEFT JOIN KOVAR_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("  JOIN KOVAR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = E.CODIGO_MATERIAL"),
        QStringLiteral("  JOIN KOVAR_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"),
        QStringLiteral("  JOIN KOVAR_MAT.GRUPO_USUARIO U ON U.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND U.CODIGO_GRUPO = G.CODIGO_GRUPO"),
        QStringLiteral(" WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
        QStringLiteral("   AND E.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO"),
        QStringLiteral("   AND G.ATIVO = 1"),
        QStringLiteral("   AND U.USUARIO = TRIM(SESSION_USER)"),
        QStringLiteral("   AND U.SOLICITA_COMPRA = 1"),
        QStringLiteral("   AND M.TIPO_MATERIAL IN ('M', 'S')"),
    };
    // A stock request takes stock materials only.
    if (tipo == 1)
        lines.append(QStringLiteral("   AND COALESCE(M.APLICACAO_DIRETA, 0) = 0"));
    // LIMIT 1 is appended last, after the optional stock-only condition, so the statement stays
    // valid for both types; only whether a row exists matters.
    lines.append(QStringLiteral(" LIMIT 1"));
    return lines;
}

// No row means the session user may not request from this material's group; the group's activity
// is returned rather than filtered.
const Lines permittedMaterialSql{
    QStringLiteral("SELECT M.NOME NOME_MATERIAL, M.CODIGO_FAMILIA, F.NOME FAMILIA, M.CODIGO_GRUPO, G.NOME GRUPO,"),
    QStringLiteral("       G.ATIVO GRUPO_ATIVO"),
    QStringLiteral("  FROM KOVAR_MAT.MATERIAL M"),
    QStringLiteral("  JOIN KOVAR_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA"),
    QStringLiteral("  JOIN KOVAR_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"),
    QStringLiteral("  JOIN KOVAR_MAT.GRUPO_USUARIO U ON U.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND U.CODIGO_GRUPO = G.CODIGO_GRUPO"),
    QStringLiteral(" WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
    QStringLiteral("   AND U.USUARIO = TRIM(SESSION_USER)"),
    QStringLiteral("   AND U.SOLICITA_COMPRA = 1"),
};

// Product, type and group: the material's own classification, its group reached through its
// family, without the user's permission.
const Lines materialClassSql{
    QStringLiteral("SELECT M.TIPO_MATERIAL, COALESCE(M.APLICACAO_DIRETA, 0) APLICACAO_DIRETA, G.ATIVO GRUPO_ATIVO"),
    QStringLiteral("  FROM KOVAR_MAT.MATERIAL M"),
    QStringLiteral("  LEFT JOIN KOVAR_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA"),
    QStringLiteral("  LEFT JOIN KOVAR_MAT.GRUPO G ON G.CODIGO_FAMILIA = F.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"),
    QStringLiteral(" WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
};

// Zero or more conversion rows flagged as the material's default unit.
const Lines defaultUnitSql{
    QStringLiteral("SELECT C.UNIDADE_MEDIDA_CONVERSAO"),
    QStringLiteral("  FROM KOVAR_MAT.CONVERSAO_UNIDADE C"),
    QStringLiteral(" WHERE C.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
    QStringLiteral("   AND C.UNIDADE_DEFAULT = 1"),
};

// The server's clock, truncated to whole seconds, and the session user come back with the
// material's flags, so the release moment and user are the database's; CONFIRMA and COMPRA default
// to 0.
const Lines releaseSql{
    QStringLiteral("SELECT DATE_TRUNC('second', CLOCK_TIMESTAMP())::TIMESTAMP(0) SYSDATE,"),
    QStringLiteral("       COALESCE(I.CONFIRMA, 0) CONFIRMA, COALESCE(I.COMPRA, 0) COMPRA, M.DATA_VISTO,"),
    QStringLiteral("       SESSION_USER::TEXT USUARIO"),
    QStringLiteral("  FROM KOVAR_MAT.MATERIAL M"),
    QStringLiteral("  JOIN KOVAR_MAT.IDENTIFICACAO I ON I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO"),
    QStringLiteral(" WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
};

// The ledger accounts of a commitment for the company or the head office it is a branch of,
// leaves only (accounts that take postings).
const Lines ledgerAccountSql{
    QStringLiteral("SELECT CC.POSSUI_CENTRO_CUSTO, E.ATIVO, E.TIPO_EMPENHO_FINANCEIRO"),
    QStringLiteral("  FROM KOVAR_GER.EMPENHO E"),
    QStringLiteral("  JOIN KOVAR_FIS.CONTA_CONTABIL CC ON CC.CONTA = E.CODIGO_EMPENHO"),
    QStringLiteral(" WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO"),
    QStringLiteral("   AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    QStringLiteral("        OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KOVAR_FIS.FILIAL F"),
    QStringLiteral("                                  WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))"),
    QStringLiteral("   AND KOVAR_FIS.PKG_CONTA_CONTABIL_POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0"),
};

// Q_Funcionario: the employee of the current database user.
const Lines employeeSql{
    QStringLiteral("SELECT F.CODIGO_OBJETO_CUSTO, F.CODIGO_FUNCIONARIO"),
    QStringLiteral("  FROM KOVAR_RH.FUNCIONARIO F"),
    QStringLiteral(" WHERE UPPER(F.USERNAME) = UPPER(SESSION_USER::TEXT)"),
};

// UNION drops duplicates, so a cost object that is both linked to the employee and set as their
// own appears once; a null own cost object is left out.
const Lines userCostObjectsSql{
    QStringLiteral("SELECT OCF.CODIGO_OBJETO_CUSTO"),
    QStringLiteral("  FROM KOVAR_GER.OBJETO_CUSTO_FUNCIONARIO OCF"),
    QStringLiteral("  JOIN KOVAR_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO"),
    QStringLiteral(" WHERE UPPER(F.USERNAME) = UPPER(SESSION_USER::TEXT)"),
    QStringLiteral("UNION"),
    QStringLiteral("SELECT F.CODIGO_OBJETO_CUSTO"),
    QStringLiteral("  FROM KOVAR_RH.FUNCIONARIO F"),
    QStringLiteral(" WHERE UPPER(F.USERNAME) = UPPER(SESSION_USER::TEXT)"),
    QStringLiteral("   AND F.CODIGO_OBJETO_CUSTO IS NOT NULL"),
};

// A row only when the cost object is active and linked to the account; costObjectAllowedForAccount
// binds both parameters.
const Lines costObjectAllowedForAccountSql{
    QStringLiteral("SELECT CCOC.CODIGO_OBJETO_CUSTO"),
    QStringLiteral("  FROM KOVAR_FIS.CONTA_CONTABIL_OBJETO_CUSTO CCOC"),
    QStringLiteral("  JOIN KOVAR_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = CCOC.CODIGO_OBJETO_CUSTO"),
    QStringLiteral(" WHERE CCOC.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL"),
    QStringLiteral("   AND O.ATIVO = 1"),
    QStringLiteral("   AND O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO"),
};

// The stock account of the material's group: the group's own account, or with the group account
// table in use the stock account the table gives for the company (its own row first) or for the
// head office of which it is a branch.
const Lines stockAccountSql{
    QStringLiteral("SELECT G.CONTA_CONTABIL CONTA, 0 ORDEM"),
    QStringLiteral("  FROM KOVAR_MAT.MATERIAL M"),
    QStringLiteral("  JOIN KOVAR_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"),
    QStringLiteral(" WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
    QStringLiteral("   AND (SELECT K.UTILIZA_GRUPO_CONTAS FROM KOVAR.CONFIG_KOVAR K) = 0"),
    QStringLiteral("UNION ALL"),
    QStringLiteral("SELECT CC.CONTA, CASE WHEN GCC.CODIGO_EMPRESA = :CODIGO_EMPRESA THEN 0 ELSE 1 END ORDEM"),
    QStringLiteral("  FROM KOVAR_MAT.MATERIAL M"),
    QStringLiteral("  JOIN KOVAR_MAT.GRUPO_CONTA_CONTABIL GCC ON GCC.CODIGO_FAMILIA = M.CODIGO_FAMILIA"),
    QStringLiteral("                                       AND GCC.CODIGO_GRUPO = M.CODIGO_GRUPO"),
    QStringLiteral("  JOIN KOVAR_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = GCC.CONTA_ESTOQUE"),
    QStringLiteral(" WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
    QStringLiteral("   AND (GCC.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    QStringLiteral("        OR :CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA_FILIAL FROM KOVAR_FIS.FILIAL F"),
    QStringLiteral("                                WHERE F.CODIGO_EMPRESA = GCC.CODIGO_EMPRESA))"),
    QStringLiteral("   AND (SELECT K.UTILIZA_GRUPO_CONTAS FROM KOVAR.CONFIG_KOVAR K) = 1"),
    QStringLiteral(" ORDER BY 2"),
};

const Lines warehouseCostObjectSql{
    QStringLiteral("SELECT A.CODIGO_OBJETO_CUSTO"),
    QStringLiteral("  FROM KOVAR_MAT.V_ALMOXARIFADO A"),
    QStringLiteral(" WHERE A.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO"),
};

const Lines stockRecordSql{
    QStringLiteral("SELECT 1 EXISTE"),
    QStringLiteral("  FROM KOVAR_MAT.ESTOQUE E"),
    QStringLiteral(" WHERE E.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO"),
    QStringLiteral("   AND E.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
};

// Binds a value to a parameter when the statement has it.
void bind(db::Query &query, const QString &name, const QVariant &value)
{
    // Statements that lack the parameter are skipped, so newQuery can offer every key field to any
    // statement; a null value of any type is bound as an untyped null QVariant.
    if (db::Param *param = query.params().findParam(name))
        param->setValue(value.isNull() ? QVariant() : value);
}

QVariant value(const db::Query &query, const QString &column)
{
    return query.fieldValue(column);
}

// The column must exist, since fieldByName's result is dereferenced; callers read it only after
// checking that a row exists, or where the statement always returns one.
int intValue(const db::Query &query, const QString &column)
{
    return int(query.fieldByName(column)->asInteger());
}

} // namespace

// The key is copied, and ledgerAccount later changes its commitment code.
RequestSaveReads::RequestSaveReads(const QString &databaseAlias, const RequestSaveKey &key)
    : m_alias(databaseAlias)
    , m_key(key)
{
}

RequestSaveReads::~RequestSaveReads() = default;

// Binds all eight key fields by name, and each statement takes only the ones it names; for
// example, stockRecordSql takes only CODIGO_ALMOXARIFADO and CODIGO_MATERIAL.
std::unique_ptr<db::Query> RequestSaveReads::newQuery(const QStringList &lines) const
{
    auto query = std::make_unique<db::Query>(m_alias);
    query->setSql(lines);
    bind(*query, QStringLiteral("CODIGO_EMPRESA"), m_key.codigoEmpresa);
    bind(*query, QStringLiteral("ID_SOLICITACAO_LOTE"), m_key.idSolicitacaoLote);
    bind(*query, QStringLiteral("CODIGO_MATERIAL"), m_key.codigoMaterial);
    bind(*query, QStringLiteral("CODIGO_ALMOXARIFADO"), m_key.codigoAlmoxarifado);
    bind(*query, QStringLiteral("CODIGO_OBJETO_CUSTO"), m_key.codigoObjetoCusto);
    bind(*query, QStringLiteral("CODIGO_FAMILIA"), m_key.codigoFamilia);
    bind(*query, QStringLiteral("CODIGO_GRUPO"), m_key.codigoGrupo);
    bind(*query, QStringLiteral("CODIGO_EMPENHO"), m_key.codigoEmpenho);
    return query;
}

// Statements that depend on tipo read it from the key when they are created, so a read already
// cached keeps the type it was built with.
std::unique_ptr<db::Query> RequestSaveReads::make(Read read) const
{
    switch (read) {
    case Read::ApprovalSwitch: return newQuery(approvalSwitchSql);
    case Read::FirstStoredItem: return newQuery(firstStoredItemSql);
    case Read::ApprovalRuleExists: return newQuery(ruleExists(ruleKindOf(m_key.tipo)));
    case Read::MaterialInWarehouse: return newQuery(materialInWarehouseSql(m_key.tipo));
    case Read::Blocked: return newQuery(session::MaterialBloqueadoStatement());
    case Read::Permission: return newQuery(permittedMaterialSql);
    case Read::Material: return newQuery(materialClassSql);
    case Read::DefaultUnit: return newQuery(defaultUnitSql);
    case Read::Release: return newQuery(releaseSql);
    case Read::LedgerAccount: return newQuery(ledgerAccountSql);
    case Read::Employee: return newQuery(employeeSql);
    case Read::UserCostObjects: return newQuery(userCostObjectsSql);
    case Read::StockAccount: return newQuery(stockAccountSql);
    case Read::WarehouseCostObject: return newQuery(warehouseCostObjectSql);
    case Read::StockRecord: return newQuery(stockRecordSql);
    }
    // Reached only for a Read value that none of the cases lists.
    return nullptr;
}

// Each call starts a new batch; reads already created, by an earlier sendAhead or by query, are
// neither built again nor added to it, and the std::set holds each read once.
void RequestSaveReads::sendAhead(const std::set<Read> &reads)
{
    m_batch = std::make_unique<db::QueryBatch>();
    for (Read read : reads) {
        if (m_queries.count(read))
            continue;
        std::unique_ptr<db::Query> query = make(read);
        m_batch->add(*query);
        m_queries[read] = std::move(query);
    }
    m_batch->open();
}

// A read not yet created is built here and kept in the map for later calls; with a batch in place
// the query is taken through it, otherwise it is opened on its own.
db::Query &RequestSaveReads::query(Read read)
{
    auto found = m_queries.find(read);
    if (found == m_queries.end())
        found = m_queries.emplace(read, make(read)).first;
    db::Query &query = *found->second;
    if (m_batch)
        m_batch->require(query);
    else
        query.open();
    return query;
}

bool RequestSaveReads::approvalRulesActive()
{
    const db::Query &q = query(Read::ApprovalSwitch);
    // An empty result, such as a company with no parameter row, counts as inactive; only the value
    // 1 activates the rules.
    return !q.isEmpty() && intValue(q, QStringLiteral("ATIVAR_ALCADAS_COMPRAS")) == 1;
}

std::optional<ReferenceItem> RequestSaveReads::firstStoredItem()
{
    // No stored request in the lot gives no reference; otherwise the codes are 0 where the request
    // or its material had none, as COALESCE returns.
    const db::Query &q = query(Read::FirstStoredItem);
    if (q.isEmpty())
        return std::nullopt;
    return ReferenceItem{value(q, QStringLiteral("TIPO")), value(q, QStringLiteral("CODIGO_OBJETO_CUSTO_REFERENCIA")),
                         value(q, QStringLiteral("CODIGO_FAMILIA_REFERENCIA")),
                         value(q, QStringLiteral("CODIGO_GRUPO_REFERENCIA"))};
}

bool RequestSaveReads::approvalRuleExists()
{
    // Uses the rule kind chosen by the key's tipo: cost-object rules for type 2 and
    // family-and-group rules otherwise.
    return intValue(query(Read::ApprovalRuleExists), QStringLiteral("REGRAS")) > 0;
}

void RequestSaveReads::sendDivergence(const ReferenceItem &reference)
{
    // Both divergence reads are built and sent only once; later calls return here, so the
    // reference passed first stays bound whatever a later call passes.
    if (m_divergenceBatch)
        return;
    const RuleKind &kind = ruleKindOf(m_key.tipo);
    m_levelDivergence = newQuery(ruleDivergence(kind, false));
    m_valueDivergence = newQuery(ruleDivergence(kind, true));
    // The reference parameters are bound after newQuery has bound the request's own key values;
    // the _REFERENCIA suffix keeps the two sets apart.
    for (db::Query *q : {m_levelDivergence.get(), m_valueDivergence.get()}) {
        bind(*q, QStringLiteral("CODIGO_OBJETO_CUSTO_REFERENCIA"), reference.codigoObjetoCusto);
        bind(*q, QStringLiteral("CODIGO_FAMILIA_REFERENCIA"), reference.codigoFamilia);
        bind(*q, QStringLiteral("CODIGO_GRUPO_REFERENCIA"), reference.codigoGrupo);
    }
    m_divergenceBatch = std::make_unique<db::QueryBatch>();
    m_divergenceBatch->add(*m_levelDivergence);
    m_divergenceBatch->add(*m_valueDivergence);
    m_divergenceBatch->open();
}

bool RequestSaveReads::levelRulesDiverge(const ReferenceItem &reference)
{
    sendDivergence(reference);
    m_divergenceBatch->require(*m_levelDivergence);
    // True when some level rule of the request has no equal among the reference's.
    return !m_levelDivergence->isEmpty();
}

bool RequestSaveReads::valueRulesDiverge(const ReferenceItem &reference)
{
    sendDivergence(reference);
    m_divergenceBatch->require(*m_valueDivergence);
    return !m_valueDivergence->isEmpty();
}

bool RequestSaveReads::materialInWarehouse()
{
    return !query(Read::MaterialInWarehouse).isEmpty();
}

bool RequestSaveReads::materialBlocked()
{
    // Both the statement and the reading of its result come from the session helpers; this only
    // runs it with the key's parameters.
    return session::MaterialBloqueadoResult(query(Read::Blocked));
}

std::optional<PermittedMaterial> RequestSaveReads::permittedMaterial()
{
    const db::Query &q = query(Read::Permission);
    // Empty when the user lacks permission for the material's group or the material is unknown.
    if (q.isEmpty())
        return std::nullopt;
    return PermittedMaterial{value(q, QStringLiteral("CODIGO_FAMILIA")), value(q, QStringLiteral("FAMILIA")),
                             value(q, QStringLiteral("CODIGO_GRUPO")), value(q, QStringLiteral("GRUPO")),
                             value(q, QStringLiteral("GRUPO_ATIVO"))};
}

std::optional<MaterialClass> RequestSaveReads::materialClass()
{
    const db::Query &q = query(Read::Material);
    if (q.isEmpty())
        return std::nullopt;
    // GRUPO_ATIVO is null when the LEFT JOINs find no family or group; that counts as inactive,
    // and so does any value other than 1.
    const db::Field *grupoAtivo = q.fieldByName(QStringLiteral("GRUPO_ATIVO"));
    return MaterialClass{q.fieldByName(QStringLiteral("TIPO_MATERIAL"))->asString(),
                         intValue(q, QStringLiteral("APLICACAO_DIRETA")),
                         !grupoAtivo->isNull() && grupoAtivo->asInteger() == 1};
}

std::optional<QVariant> RequestSaveReads::defaultUnit()
{
    return StatementRead(query(Read::DefaultUnit)).first(QStringLiteral("UNIDADE_MEDIDA_CONVERSAO"));
}

MaterialRelease RequestSaveReads::release()
{
    const db::Query &q = query(Read::Release);
    MaterialRelease result;
    // A material without a row gives a default MaterialRelease; otherwise it counts as released
    // once DATA_VISTO is set.
    if (q.isEmpty())
        return result;
    result.released = !q.fieldByName(QStringLiteral("DATA_VISTO"))->isNull();
    result.confirma = intValue(q, QStringLiteral("CONFIRMA"));
    result.compra = intValue(q, QStringLiteral("COMPRA"));
    result.moment = value(q, QStringLiteral("SYSDATE"));
    result.usuario = q.fieldByName(QStringLiteral("USUARIO"))->asString();
    return result;
}

LedgerAccount RequestSaveReads::ledgerAccount(const QVariant &codigoEmpenho)
{
    // Read ahead for the account the request had when the save started; an account changed since
    // is read again.
    if (codigoEmpenho != m_key.codigoEmpenho) {
        m_key.codigoEmpenho = codigoEmpenho;
        auto stale = m_queries.find(Read::LedgerAccount);
        if (stale != m_queries.end()) {
            // The stale query is moved to m_retired rather than destroyed, since a batch may have
            // been given it; the next query call builds a fresh read with the new code.
            m_retired.push_back(std::move(stale->second));
            m_queries.erase(stale);
        }
    }
    LedgerAccount account;
    // Rows may come from the company and from its head office. possuiCentroCusto is set if any row
    // has POSSUI_CENTRO_CUSTO 1, valid is set if any row has ATIVO 1 and TIPO_EMPENHO_FINANCEIRO
    // 1, and no row leaves both at their defaults.
    StatementRead(query(Read::LedgerAccount)).forEach([&](const db::Query &q) {
        if (intValue(q, QStringLiteral("POSSUI_CENTRO_CUSTO")) == 1)
            account.possuiCentroCusto = true;
        if (intValue(q, QStringLiteral("ATIVO")) == 1 && intValue(q, QStringLiteral("TIPO_EMPENHO_FINANCEIRO")) == 1)
            account.valid = true;
    });
    return account;
}

std::optional<QVariant> RequestSaveReads::employeeCostObject()
{
    return StatementRead(query(Read::Employee)).first(QStringLiteral("CODIGO_OBJETO_CUSTO"));
}

QList<QVariant> RequestSaveReads::userCostObjects()
{
    // One value per distinct cost object of the session user's employee record.
    return StatementRead(query(Read::UserCostObjects)).column(QStringLiteral("CODIGO_OBJETO_CUSTO"));
}

bool RequestSaveReads::costObjectAllowedForAccount(const QVariant &codigoContaContabil,
                                                   const QVariant &codigoObjetoCusto)
{
    // Not cached: each call runs its own statement with the caller's account and cost object, the
    // latter replacing the key's value that newQuery bound.
    std::unique_ptr<db::Query> q = newQuery(costObjectAllowedForAccountSql);
    bind(*q, QStringLiteral("CODIGO_CONTA_CONTABIL"), codigoContaContabil);
    bind(*q, QStringLiteral("CODIGO_OBJETO_CUSTO"), codigoObjetoCusto);
    q->open();
    return !q->isEmpty();
}

std::optional<QVariant> RequestSaveReads::stockAccount()
{
    // The config switch lets only one UNION branch return rows, and ORDER BY 2 puts ORDEM 0 (the
    // company's own group-account row) before 1 (a head-office row), so the first row is the
    // account to use.
    return StatementRead(query(Read::StockAccount)).first(QStringLiteral("CONTA"));
}

std::optional<QVariant> RequestSaveReads::warehouseCostObject()
{
    // The cost object of the key's warehouse, read through the warehouse view.
    return StatementRead(query(Read::WarehouseCostObject)).first(QStringLiteral("CODIGO_OBJETO_CUSTO"));
}

bool RequestSaveReads::stockRecord()
{
    return !query(Read::StockRecord).isEmpty();
}

} // namespace kovar::purchasing
