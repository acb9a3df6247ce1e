#pragma once

#include <functional>

class QWidget;

namespace kovar::db {
class Query;
}

namespace kovar::purchasing {

// What closing and reopening a lot need of the lot detail screen.
class LotClosingScreen
{
public:
    virtual ~LotClosingScreen() = default;

    // The lot row being edited (the screen's MainTable) and the lot's requests.
    virtual kovar::db::Query &lot() = 0;
    virtual kovar::db::Query &requests() = 0;

    // Saves the lot with the screen's Grava and puts it back in edit mode. `insideTransaction`,
    // when given, runs inside Grava's transaction after the lot's changes are applied and before
    // the commit, so that what it writes is committed with the lot or rolled back with it.
    virtual void saveLot(const std::function<void()> &insideTransaction) = 0;

    // Stops and restarts the repainting of the request grid while the requests are walked.
    virtual void setRequestGridRepaint(bool enabled) = 0;

    // Shows the lot's closing state: the command's caption and which controls may be used.
    virtual void applyClosingState() = 0;

    // The window the messages belong to.
    virtual QWidget *window() = 0;
};

} // namespace kovar::purchasing
