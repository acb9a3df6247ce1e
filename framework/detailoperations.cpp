/*
 * Holds the record-level steps the detail screens share. Saving and deleting run through
 * `inTransaction`, which opens a transaction when none is open, commits or rolls back, then calls
 * the failure callback and rethrows. Cached updates are cleared only after a commit. Other helpers
 * cancel edits, flush typed text into fields, and run an edit's exit check while keeping focus on
 * it when the check fails.
 */
#include "detailoperations.h"

#include <platform/db/database.h>
#include <platform/db/query.h>
#include <platform/ui/abort.h>
#include <platform/ui/dbedit.h>
#include <platform/ui/dbmemo.h>
#include <platform/ui/lineedit.h>

#include <QApplication>

namespace kovar::framework {

namespace {

void inTransaction(kovar::db::Query &table, const std::function<void()> &work,
                   const std::function<void()> &onFailure)
{
    kovar::db::Database &database = table.database();
    // A transaction already open is reused, and is committed here as well.
    if (!database.inTransaction())
        database.startTransaction();
    try {
        work();
        if (database.inTransaction())
            database.commit();
    } catch (...) {
        if (database.inTransaction())
            database.rollback();
        if (onFailure)
            onFailure();
        throw;
    }
    // Reached only after success, so after a failure the cached updates stay for another try.
    table.commitUpdates();
}

} // namespace

bool DetailOperations::isEditing(const kovar::db::Query &table)
{
    return table.state() == kovar::db::DataSetState::Edit || table.state() == kovar::db::DataSetState::Insert;
}

void DetailOperations::save(kovar::db::Query &table, const std::function<void(bool)> &onCommit,
                            const std::function<void()> &onFailure)
{
    inTransaction(table, [&] {
        // Posting first puts a record still being edited into the cache before `applyUpdates`
        // sends it.
        if (isEditing(table))
            table.post();
        table.applyUpdates();
        // Called inside the transaction with false for saving (true in `remove`), so an exception
        // from it rolls back.
        if (onCommit)
            onCommit(false);
    }, onFailure);
}

void DetailOperations::remove(kovar::db::Query &table, const std::function<void(bool)> &onCommit,
                              const std::function<void()> &onFailure)
{
    inTransaction(table, [&] {
        table.deleteRecord();
        table.applyUpdates();
        if (onCommit)
            onCommit(true);
    }, onFailure);
}

void DetailOperations::cancelAll(kovar::db::Query &table)
{
    if (isEditing(table))
        table.cancel();
    // The open edit is dropped first, then every cached update.
    table.cancelUpdates();
}

void DetailOperations::commitPendingEdits(QWidget *form)
{
    // Text still being typed reaches the fields before a save or a change check.
    for (kovar::ui::LineEdit *edit : form->findChildren<kovar::ui::LineEdit *>())
        edit->commitEdit();
    for (kovar::ui::DbMemo *memo : form->findChildren<kovar::ui::DbMemo *>())
        memo->commitEdit();
}

void DetailOperations::runExitCheck(QWidget *form, bool anyControl)
{
    QWidget *focused = form->focusWidget();
    auto *edit = qobject_cast<kovar::ui::DbEdit *>(focused);
    if (!edit) {
        // For other widgets, `anyControl` moves the focus off and back so the widget's own exit
        // handling runs.
        if (anyControl && focused) {
            focused->clearFocus();
            focused->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    // The handler is taken off during the check and put back in every outcome by `reattach`.
    kovar::ui::LineEdit::ExitHandler handler = edit->takeExitHandler();
    const auto reattach = [&] {
        edit->setExitHandler(handler);
        if (edit->isVisible() && edit->isEnabled())
            edit->setFocus(Qt::OtherFocusReason);
    };
    try {
        edit->clearFocus();
        edit->commitEdit();
        // A false result aborts the caller's step, and focus returns to the edit.
        if (handler && !handler())
            throw kovar::ui::Abort();
    } catch (...) {
        reattach();
        throw;
    }
    reattach();
}

} // namespace kovar::framework
