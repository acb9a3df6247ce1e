#pragma once

#include "lotclosingscreen.h"

#include <QPointer>

#include <functional>

namespace kovar::framework {
class TF_DetailGrid5;
}

namespace kovar::purchasing {

// The lot detail screen as closing and reopening see it: its MainTable saved through the
// template's Grava, with the closing's own writes joined to Grava's transaction through the
// template's OnCommit hook; its request query and grid; and its closing state.
class LotDetailClosingSeam : public LotClosingScreen
{
public:
    LotDetailClosingSeam(kovar::framework::TF_DetailGrid5 &screen, kovar::db::Query &requests, QWidget *requestGrid,
                         std::function<void()> applyClosingState);

    kovar::db::Query &lot() override;
    kovar::db::Query &requests() override { return m_requests; }
    void saveLot(const std::function<void()> &insideTransaction) override;
    void setRequestGridRepaint(bool enabled) override;
    void applyClosingState() override;
    QWidget *window() override;

private:
    kovar::framework::TF_DetailGrid5 &m_screen;
    kovar::db::Query &m_requests;
    QPointer<QWidget> m_requestGrid;
    std::function<void()> m_applyClosingState;
};

} // namespace kovar::purchasing
