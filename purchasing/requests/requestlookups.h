#pragma once

#include <purchasing/records/saverefusal.h>

#include <QString>
#include <QVariant>

#include <optional>

namespace kovar::purchasing {

// The look-ups of a request's header codes: company (one the session user may work with),
// warehouse (of the request's company, holding stock), requester, open service order, and whether
// the session user may change a request's account. Each answers with the description to show or
// a refusal, as data.
class RequestLookups
{
public:
    struct Verdict
    {
        std::optional<SaveRefusal> refusal;
        QVariant descricao; // the description to show; null with a refusal
    };

    static Verdict empresa(const QString &codigoEmpresa);
    static Verdict almoxarifado(const QVariant &codigoEmpresa, const QString &codigoAlmoxarifado);
    static Verdict funcionario(const QString &codigoFuncionario);
    // An order that does not exist or is closed is reported, never refused: it is kept as typed.
    static Verdict ordemServico(const QString &sequencialOrdemServico);

    // The session user's employee may change the account of a request.
    static bool permissaoEmpenho(const QString &usuario);
};

} // namespace kovar::purchasing
