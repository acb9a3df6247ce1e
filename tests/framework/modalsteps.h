#pragma once

#include "modalscript.h"

#include <QDialog>
#include <QScopeGuard>
#include <QTest>

#include <functional>

namespace kovar::framework::test {

// Runs `open`, which shows a modal window, and `steps` while the window shows; the window is
// closed afterwards (rejected), whatever the steps found. When `expected` is given, the window
// shown must be that one. A window that never comes, a watchdog that had to end it, or steps that
// did not finish fail the test; the caller checks QTest::currentTestFailed() before going on.
inline void stepsWhileShown(const std::function<void()> &open, const std::function<void()> &steps, int timeoutMs,
                            QDialog *expected = nullptr)
{
    bool done = false;
    ModalScript script([&](QDialog *window) {
        const auto closeAfter = qScopeGuard([window] {
            if (window->isVisible())
                window->reject();
        });
        if (expected)
            QCOMPARE(window, expected);
        steps();
        done = true;
    }, timeoutMs);
    open();
    QVERIFY(script.ran());
    QVERIFY(!script.timedOut());
    QVERIFY(done);
}

} // namespace kovar::framework::test
