#pragma once

#include <functional>

class QWidget;

namespace kovar::db {
class Query;
}

namespace kovar::framework {

// The record operations the two detail templates share: saving and deleting the caller's record
// inside one transaction (joining the caller's when one is open), writing what controls still
// hold, and running the focused edit's exit check before a save.
class DetailOperations
{
public:
    // Post, apply the cached updates, run `onCommit`, commit when a transaction is active. On any
    // failure: roll back when a transaction is active, run `onFailure` and re-raise. On success
    // the change log is cleared.
    static void save(kovar::db::Query &table, const std::function<void(bool)> &onCommit,
                     const std::function<void()> &onFailure);
    // The same for deleting the current record.
    static void remove(kovar::db::Query &table, const std::function<void(bool)> &onCommit,
                       const std::function<void()> &onFailure);

    // Discards every cached change of `table`, the record being edited included.
    static void cancelAll(kovar::db::Query &table);

    // Writes the text that the data-aware controls of `form` still hold into their fields, as
    // posting a record expects.
    static void commitPendingEdits(QWidget *form);

    // Runs the exit check of the focused data-aware edit once: detaches it, takes the focus away
    // (the edit writes its text), runs it, and always attaches it again and gives the focus back.
    // A check that refuses raises (Abort). With `anyControl`, another focused control also loses
    // and gets back the focus, so it writes its text.
    static void runExitCheck(QWidget *form, bool anyControl);

    static bool isEditing(const kovar::db::Query &table);
};

} // namespace kovar::framework
