#pragma once

#include <purchasing/records/saverefusal.h>

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace kovar::purchasing {

// The consumption account of a request ("Empenho", or "Conta Contábil" with the unified chart of
// accounts): the accounts a company may use for a material's group, the account proposed from the
// group, and the account field's exit check of the request editor. It reads the database through
// the data layer and returns its verdict as data.
class AccountCheck
{
public:
    struct AllowedAccount
    {
        QVariant codigo;
        QVariant descricao;
        QString mensagem; // "1": an account configured for the group; "0": any valid account
    };

    // The allowed-accounts list of company, family and group, or its rows for one account.
    static QList<AllowedAccount> allowedAccounts(const QVariant &codigoEmpresa, int codigoFamilia, int codigoGrupo,
                                                 std::optional<qint64> codigoEmpenho = std::nullopt);

    // The account a material of the family and group gets when it is typed: for a stock request the
    // first allowed account; for a direct-application request the only allowed one, and only when
    // the group configures no account per cost object. Nothing when no account is proposed.
    static std::optional<QVariant> proposedAccount(int codigoFamilia, int codigoGrupo, const QVariant &codigoEmpresa,
                                                   bool stockRequest);

    struct Input
    {
        QString codigoEmpenho;   // the account field's text
        QString codigoMaterial;  // the material field's text
        int tipo = 0;            // request type chosen (1 stock, 2 direct application)
        int planoContasUnificado = 0;
        bool classificacaoConsumoVisible = true;
        QVariant codigoEmpresa;
        QVariant material;       // the request's material name and group name, for the message
        QVariant grupo;
    };

    // What the exit of the account field decides. The caller applies it in this order: a known
    // account's description, the account's cost-object rules (classify), the cost object the
    // group sets for this account (then checked as if typed), the emptied account or description,
    // and last the refusal.
    struct Verdict
    {
        bool applies = false;          // the check ran (an account is typed on a non-stock request)
        std::optional<SaveRefusal> refusal;
        bool emptyAccount = false;
        bool emptyDescription = false;
        QVariant descricao;            // valid when the account exists and is active
        bool classify = false;
        QVariant groupCostObject;
    };

    static Verdict check(const Input &input);

    // The default account of the material's group, kept when the group sets a cost object for the
    // current account, else the group's own account (null: none).
    struct GroupDefault
    {
        QVariant codigoEmpenho;
        QVariant descricao;
    };
    static GroupDefault groupDefault(qint64 codigoMaterial, const QVariant &codigoEmpenhoAtual);
};

} // namespace kovar::purchasing
