#pragma once

#include <purchasing/records/requestsituation.h>

#include <QString>
#include <QStringList>

namespace kovar::purchasing {

// The statements of the request lot browser, one line per list entry. Parameters are named
// (":codigo_empresa"); every value is bound, none is ever part of the text.
class LotBrowserStatements
{
public:
    // The list: loose requests and lots of one company (0: every company) and period, filtered
    // by situation, highest number first. Parameters: codigo_empresa, data_inicial, data_final,
    // utiliza_baixa, aguardando, aprovada, nao_aprovada, em_compra, comprada, incompleta.
    // A lot's situation is that of its first request by number; the lots the boxes let through
    // have their requests counted and their materials listed, each from its requests' own index.
    // The union is an inline view followed by the marker lines, so the filter dialog's criterion
    // and a title sort apply to the list's rows.
    static QStringList mainTable();
    // The same list with every lot of the period counted first and filtered by those counters
    // afterwards (the list as it was). The checks and the measurements hold the list against it.
    static QStringList mainTableCountedPerLot();

    // The companies the session user may work with: codigo_empresa and the display text
    // "( 07) NAME" as razao_social.
    static QStringList empresa();

    // The counters of one lot (id_solicitacao_lote, utiliza_baixa); always one row.
    static QStringList solicitacaoRelacionada();

    // Requests of `view` (as s) that meet `condition`, each with the names of its company, budget
    // cost object, commitment, employee and warehouse: the request queries of both lot screens.
    static QStringList requestsWithDescriptions(const QString &view, const QString &condition);

    // One loose request with its descriptions (id_solicitacao_compra), for the request editor.
    static QStringList solicitacaoCompraPadrao();
    static QStringList solicitacaoCompraPadraoInsert();
    // The insert of a request of a lot, which also writes its origin. Both inserts write nothing
    // when the request's lot is closed, or holds another header than the request carries (the
    // other-user error).
    static QStringList solicitacaoCompraLoteInsert();
    // Modify and delete find the request only while it holds the values it was read with, and
    // while its lot (if any) is open; otherwise they touch no row (the other-user error).
    static QStringList solicitacaoCompraPadraoModify();
    static QStringList solicitacaoCompraPadraoDelete();

    // What lotStillOpen compares besides the closing: nothing, or the lot's header with the
    // request's own values (:codigo_empresa, :codigo_funcionario, :codigo_almoxarifado,
    // :prioridade, :sequencial_ordem_servico, :tipo, :uso_interno).
    enum class LotHeaderCheck { None, Request };

    // Condition lines ("  AND ...") that hold while the lot `lotValue` (a parameter such as
    // ":id_solicitacao_lote", null for a loose request) is open, and with LotHeaderCheck::Request
    // while the lot still holds the header that the request carries; they lock the lot's row
    // against a closing and a lot save until the transaction ends. The requests of a closed lot
    // are the approvers': the request writes of the module add, change or remove none.
    static QStringList lotStillOpen(const QString &lotValue, LotHeaderCheck header = LotHeaderCheck::None);

    // The writes of a lot; the lot date is stored without its time of day.
    static QStringList loteInsert();
    static QStringList loteModify();
    static QStringList loteDelete();

    // The employee whose database login is :username, compared without regard to case.
    static QStringList funcionarioDoUsuario();

    // Locks the row of lot :id_solicitacao_lote for its save, against the writers of its
    // requests (see lotStillOpen); no row when the lot is gone.
    static QStringList bloqueioDoLote();

    // Copies the six shared header values of a lot onto every request of the lot.
    static QStringList cabecalhoDoLoteNasSolicitacoes();

    // The condition of a lot counter over the request columns of `alias`, with the write-off
    // switch read from :utiliza_baixa. The same conditions as RequestSituation::lotSituations().
    static QString lotCondition(Situation situation, const QString &alias);
    // The condition of a loose request's flag, as RequestSituation::looseSituations().
    static QString looseCondition(Situation situation, const QString &alias);
};

} // namespace kovar::purchasing
