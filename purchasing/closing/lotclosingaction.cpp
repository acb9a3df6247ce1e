#include "lotclosingaction.h"

#include "lotclosingscreen.h"
#include "lotclosingstate.h"
#include "lotreopenrule.h"

#include <framework/detailoperations.h>
#include <platform/db/query.h>
#include <platform/ui/messageservice.h>
#include <session/helperroutines.h>

namespace kovar::purchasing {

namespace {

const QString UsuarioFechamento = QStringLiteral("USUARIO_FECHAMENTO");
const QString DataFechamento = QStringLiteral("DATA_FECHAMENTO");
const QString SituacaoFechamento = QStringLiteral("SITUACAO_FECHAMENTO");

// Raised inside the reopening's transaction when the requests as stored forbid the reopening;
// the transaction rolls back before the refusal is shown.
struct ReopenRefusedAsStored
{
};

// Lets the request grid repaint again however the walk ends.
class GridRepaintPause
{
public:
    explicit GridRepaintPause(LotClosingScreen &screen)
        : m_screen(screen)
    {
        m_screen.setRequestGridRepaint(false);
    }
    ~GridRepaintPause() { m_screen.setRequestGridRepaint(true); }
    GridRepaintPause(const GridRepaintPause &) = delete;
    GridRepaintPause &operator=(const GridRepaintPause &) = delete;

private:
    LotClosingScreen &m_screen;
};

} // namespace

LotClosingAction::LotClosingAction(LotClosingScreen &screen, ClosingReportStore store)
    : m_screen(screen)
    , m_store(std::move(store))
{
}

QString LotClosingAction::semItensMessage()
{
    return QStringLiteral("Náo há itens informados na Solicitação de Compra");
}

QString LotClosingAction::reabrirRecusadoMessage()
{
    return QStringLiteral("Só é possível reabrir Solicitações de Compra que estejam na situação \"Aguardando Aprovação\".");
}

QString LotClosingAction::reabrirPergunta()
{
    return QStringLiteral("Deseja reabrir a Solicitação de Compra?");
}

QString LotClosingAction::fecharPergunta()
{
    return QStringLiteral("Deseja fechar a Solicitação de Compra?");
}

bool LotClosingAction::isClosed(const kovar::db::Query &lot)
{
    return LotClosingState::isClosed(lot.fieldValue(UsuarioFechamento), lot.fieldValue(DataFechamento));
}

LotClosingAction::Outcome LotClosingAction::run()
{
    kovar::db::Query &requests = m_screen.requests();
    if (!requests.active() || requests.isEmpty()) {
        kovar::ui::MessageService::information(semItensMessage(), m_screen.window());
        return Outcome::NoRequests;
    }
    return isClosed(m_screen.lot()) ? reopen() : close();
}

LotClosingAction::Outcome LotClosingAction::close()
{
    if (!confirmed(fecharPergunta())) {
        m_screen.applyClosingState();
        return Outcome::Declined;
    }
    saveEdits();
    Stamp closed;
    closed.usuario = kovar::session::UsuarioAtual();
    closed.data = kovar::session::DataHoraServidor();
    closed.situacao = QStringLiteral("FECHADA");
    saveStamp(closed, [this](int lot) { m_store.store(lot); });
    m_screen.applyClosingState();
    return Outcome::Closed;
}

LotClosingAction::Outcome LotClosingAction::reopen()
{
    bool allowed = false;
    {
        GridRepaintPause pause(m_screen);
        allowed = LotReopenRule::allowed(m_screen.requests());
    }
    if (!allowed) {
        kovar::ui::MessageService::warning(reabrirRecusadoMessage(), m_screen.window());
        return Outcome::Refused;
    }
    if (!confirmed(reabrirPergunta())) {
        m_screen.applyClosingState();
        return Outcome::Declined;
    }
    saveEdits();
    Stamp open;
    open.usuario = QVariant();
    open.data = QVariant();
    open.situacao = QStringLiteral("ABERTA");
    try {
        saveStamp(open, [this](int lot) {
            requireAwaitingApprovalAsStored(lot);
            m_store.clear(lot);
        });
    } catch (const ReopenRefusedAsStored &) {
        // The list shows again what the approvers did meanwhile.
        kovar::db::Query &requests = m_screen.requests();
        requests.close();
        requests.open();
        kovar::ui::MessageService::warning(reabrirRecusadoMessage(), m_screen.window());
        return Outcome::Refused;
    }
    m_screen.applyClosingState();
    return Outcome::Reopened;
}

void LotClosingAction::requireAwaitingApprovalAsStored(int lot) const
{
    // The list the screen walked was read when the lot was shown; an approver may have dealt
    // with a request since. The rule runs again on the stored rows, which stay locked until the
    // reopening commits, so that no approval slips in between the check and the commit.
    kovar::db::Query stored(m_screen.lot().databaseName());
    stored.setSql(LotReopenRule::aprovacaoDasSolicitacoes());
    stored.paramByName(QStringLiteral("id_solicitacao_lote")).setAsInteger(lot);
    stored.open();
    if (!LotReopenRule::allowed(stored))
        throw ReopenRefusedAsStored();
}

bool LotClosingAction::confirmed(const QString &question) const
{
    return kovar::ui::MessageService::confirm(question, kovar::ui::MessageButtons::YesNo, m_screen.window())
        == kovar::ui::MessageResult::Yes;
}

void LotClosingAction::saveEdits()
{
    // What the user typed in the header is saved on its own first, as any other save would.
    if (kovar::framework::DetailOperations::isEditing(m_screen.lot()))
        m_screen.saveLot({});
}

LotClosingAction::Stamp LotClosingAction::stamp() const
{
    const kovar::db::Query &lot = m_screen.lot();
    return {lot.fieldValue(UsuarioFechamento), lot.fieldValue(DataFechamento), lot.fieldValue(SituacaoFechamento)};
}

void LotClosingAction::setStamp(const Stamp &next)
{
    kovar::db::Query &lot = m_screen.lot();
    if (!kovar::framework::DetailOperations::isEditing(lot))
        lot.edit();
    lot.setFieldValue(UsuarioFechamento, next.usuario);
    lot.setFieldValue(DataFechamento, next.data);
    lot.setFieldValue(SituacaoFechamento, next.situacao);
}

void LotClosingAction::saveStamp(const Stamp &next, const std::function<void(int lot)> &store)
{
    const Stamp previous = stamp();
    const int lot = int(m_screen.lot().fieldByName(QStringLiteral("ID_SOLICITACAO_LOTE"))->asInteger());
    setStamp(next);
    try {
        m_screen.saveLot([&] { store(lot); });
    } catch (...) {
        // The transaction rolled back: the lot row shows again what is stored, still in edit.
        kovar::db::Query &row = m_screen.lot();
        if (row.updateStatus() == kovar::db::UpdateStatus::Modified) {
            row.revertRecord();
            row.edit();
        } else {
            setStamp(previous);
        }
        m_screen.applyClosingState();
        throw;
    }
}

} // namespace kovar::purchasing
