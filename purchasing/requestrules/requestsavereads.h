#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kovar::db {
class Query;
class QueryBatch;
}

namespace kovar::purchasing {

// The request values that the reads of one save are made for, taken when the save starts.
struct RequestSaveKey
{
    QVariant codigoEmpresa;
    QVariant idSolicitacaoLote;
    int tipo = 0;
    QVariant codigoMaterial;
    QVariant codigoAlmoxarifado;
    QVariant codigoObjetoCusto;
    QVariant codigoFamilia;
    QVariant codigoGrupo;
    QVariant codigoEmpenho;
};

// The first request stored in the lot (by year and number), the reference of the approval checks.
struct ReferenceItem
{
    QVariant tipo;
    QVariant codigoObjetoCusto; // 0 when null
    QVariant codigoFamilia;     // 0 when null
    QVariant codigoGrupo;       // 0 when null
};

// The material and its group as the user's permission finds them.
struct PermittedMaterial
{
    QVariant codigoFamilia;
    QVariant familia;
    QVariant codigoGrupo;
    QVariant grupo;
    QVariant grupoAtivo;
};

// The material's own classification.
struct MaterialClass
{
    QString tipoMaterial;
    int aplicacaoDireta = 0;
    bool grupoAtivo = false; // the group is active (1), read through family and group
};

// What the release statement reads: the server moment, the identification's flags and whether
// the material has a release date, with the session's user.
struct MaterialRelease
{
    bool released = false; // data_visto not null (false also without a row)
    int confirma = 0;
    int compra = 0;
    QVariant moment;
    QString usuario;
};

// The ledger accounts of the request's account for the company (its own or its head office's)
// that take postings.
struct LedgerAccount
{
    bool possuiCentroCusto = false; // one of them needs a cost object
    bool valid = false;             // one of them is an active financial commitment
};

// The reads of one save of a request. Most of them depend only on the request as it is when the
// save starts, so the ones the rules will need are sent to the server together (one round trip);
// each is then asked for in the rules' own order. A read that was not sent ahead, or whose value
// the rules have changed since (the account, say), runs on its own when asked for. Every value
// is bound, never written into a statement.
class RequestSaveReads
{
public:
    enum class Read {
        ApprovalSwitch,
        FirstStoredItem,
        ApprovalRuleExists,
        MaterialInWarehouse,
        Blocked,
        Permission,
        Material,
        DefaultUnit,
        Release,
        LedgerAccount,
        Employee,
        UserCostObjects,
        StockAccount,
        WarehouseCostObject,
        StockRecord,
    };

    RequestSaveReads(const QString &databaseAlias, const RequestSaveKey &key);
    ~RequestSaveReads();
    RequestSaveReads(const RequestSaveReads &) = delete;
    RequestSaveReads &operator=(const RequestSaveReads &) = delete;

    // Sends these reads together; the ones asked for later and not among them run on their own.
    void sendAhead(const std::set<Read> &reads);

    bool approvalRulesActive();
    std::optional<ReferenceItem> firstStoredItem();
    // The request's type decides whether the rules are those of its cost object (direct
    // application) or of its material's family and group (any other type).
    bool approvalRuleExists();
    // Whether the rules of the request and of the reference differ: by levels, then by value.
    // Both differences travel together.
    bool levelRulesDiverge(const ReferenceItem &reference);
    bool valueRulesDiverge(const ReferenceItem &reference);
    bool materialInWarehouse();
    bool materialBlocked();
    std::optional<PermittedMaterial> permittedMaterial();
    std::optional<MaterialClass> materialClass();
    std::optional<QVariant> defaultUnit();
    MaterialRelease release();
    LedgerAccount ledgerAccount(const QVariant &codigoEmpenho);
    // The current user's employee row: its cost object; nothing when there is none.
    std::optional<QVariant> employeeCostObject();
    // The cost objects the current user may charge.
    QList<QVariant> userCostObjects();
    // Whether the cost object is active and allowed for the ledger account.
    bool costObjectAllowedForAccount(const QVariant &codigoContaContabil, const QVariant &codigoObjetoCusto);
    // The stock account of the material's group for the company, when there is one.
    std::optional<QVariant> stockAccount();
    // The warehouse's cost object (null included), when the warehouse is there.
    std::optional<QVariant> warehouseCostObject();
    bool stockRecord();

private:
    kovar::db::Query &query(Read read);
    std::unique_ptr<kovar::db::Query> make(Read read) const;
    void sendDivergence(const ReferenceItem &reference);
    std::unique_ptr<kovar::db::Query> newQuery(const QStringList &lines) const;

    QString m_alias;
    RequestSaveKey m_key;
    std::map<Read, std::unique_ptr<kovar::db::Query>> m_queries;
    std::unique_ptr<kovar::db::QueryBatch> m_batch;
    // Reads replaced by a fresh one; kept while the batch that sent them lives.
    std::vector<std::unique_ptr<kovar::db::Query>> m_retired;
    std::unique_ptr<kovar::db::Query> m_levelDivergence;
    std::unique_ptr<kovar::db::Query> m_valueDivergence;
    std::unique_ptr<kovar::db::QueryBatch> m_divergenceBatch;
};

} // namespace kovar::purchasing
