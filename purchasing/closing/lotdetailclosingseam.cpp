/*
 * Adapts the lot detail screen template to what closing and reopening need. Saving goes through
 * the template's Grava, and the caller's writes join that save by wrapping the template's OnCommit
 * hook for that one call; the hook is put back whether Grava returns or throws. The request query
 * and its grid are paused and resumed together while requests are walked, and the closing state is
 * drawn by the callback given at construction, if any.
 */
#include "lotdetailclosingseam.h"

#include <framework/tf_detailgrid5.h>
#include <platform/db/query.h>

#include <stdexcept>

namespace kovar::purchasing {

LotDetailClosingSeam::LotDetailClosingSeam(kovar::framework::TF_DetailGrid5 &screen, kovar::db::Query &requests,
                                           QWidget *requestGrid, std::function<void()> applyClosingState)
    : m_screen(screen)
    , m_requests(requests)
    , m_requestGrid(requestGrid)
    , m_applyClosingState(std::move(applyClosingState))
{
}

kovar::db::Query &LotDetailClosingSeam::lot()
{
    if (!m_screen.MainTable)
        throw std::logic_error("the lot screen has no lot row");
    return *m_screen.MainTable;
}

void LotDetailClosingSeam::saveLot(const std::function<void()> &insideTransaction)
{
    // Grava runs OnCommit after the updates are applied and before its commit; the closing's
    // writes join it there for this one save and the screen's own hook is put back afterwards.
    const std::function<void(bool)> own = m_screen.OnCommit;
    // The wrapper captures own and insideTransaction by reference, which holds only because the
    // hook is replaced again before saveLot returns or rethrows.
    m_screen.OnCommit = [&](bool deleting) {
        if (own)
            own(deleting);
        if (insideTransaction)
            insideTransaction();
    };
    try {
        m_screen.Grava();
    } catch (...) {
        m_screen.OnCommit = own;
        throw;
    }
    m_screen.OnCommit = own;
    // Altera runs only after a save that did not throw, so a failed save leaves the lot however
    // Grava left it.
    m_screen.Altera();
}

void LotDetailClosingSeam::setRequestGridRepaint(bool enabled)
{
    if (enabled) {
        m_requests.enableControls();
        if (m_requestGrid)
            m_requestGrid->setUpdatesEnabled(true);
        return;
    }
    if (m_requestGrid)
        m_requestGrid->setUpdatesEnabled(false);
    m_requests.disableControls();
}

void LotDetailClosingSeam::applyClosingState()
{
    if (m_applyClosingState)
        m_applyClosingState();
}

QWidget *LotDetailClosingSeam::window()
{
    return &m_screen;
}

} // namespace kovar::purchasing
