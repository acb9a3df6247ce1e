/*
 * Checks that guard runs a callable and returns true when it finishes or false when it throws, and
 * how each kind of throw is routed. An Abort is dropped silently. Other exceptions go as text to
 * the handler set with setUnhandledExceptionHandler. With no handler, or when the handler itself
 * throws, an error box is recorded by MessageRecorder. guardedConnect is checked to wrap slots the
 * same way during signal emission, with and without the signal's arguments.
 */
#include <platform/ui/abort.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/messagerecorder.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace kovar::ui;

class tst_ExceptionGuard : public QObject
{
    Q_OBJECT

private slots:
    // Handlers here capture test locals by reference, so clearing the handler after each test
    // stops a later test from calling into a finished one; withoutHandlerShowsErrorBox also
    // depends on no handler being left installed.
    void cleanup() { setUnhandledExceptionHandler({}); }

    void abortIsSilent();
    void exceptionReachesHandler_data();
    void exceptionReachesHandler();
    void withoutHandlerShowsErrorBox();
    void failingHandlerFallsBackToErrorBox();
    void guardedConnectDropsSignalArguments();
    void guardedConnectPassesSignalArguments();
};

void tst_ExceptionGuard::abortIsSilent()
{
    MessageRecorder messages;
    int reported = 0;
    setUnhandledExceptionHandler([&](const QString &) { ++reported; });
    // Abort ends the callable early but produces neither a handler report nor a message; an empty
    // callable completes and yields true.
    QVERIFY(!guard([] { throw Abort(); }));
    QCOMPARE(reported, 0);
    QVERIFY(messages.shown().isEmpty());
    QVERIFY(guard([] {}));
}

void tst_ExceptionGuard::exceptionReachesHandler_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    // A standard exception reaches the handler with its own message text unchanged; anything else,
    // here an int, arrives as the fixed text Unknown exception.
    QTest::newRow("runtime error keeps its raw message") << 0 << QStringLiteral("ORA-00001: unique constraint");
    QTest::newRow("logic error") << 1 << QStringLiteral("bad state");
    QTest::newRow("non-standard exception") << 2 << QStringLiteral("Unknown exception");
}

void tst_ExceptionGuard::exceptionReachesHandler()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    QStringList reported;
    setUnhandledExceptionHandler([&](const QString &message) { reported << message; });
    const bool completed = guard([&] {
        if (kind == 0)
            throw std::runtime_error("ORA-00001: unique constraint");
        if (kind == 1)
            throw std::logic_error("bad state");
        throw 42;
    });
    QVERIFY(!completed);
    QCOMPARE(reported, QStringList{expected});
}

void tst_ExceptionGuard::withoutHandlerShowsErrorBox()
{
    MessageRecorder messages;
    guard([] { throw std::runtime_error("connection lost"); });
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown().first().kind, MessageKind::Error);
    QCOMPARE(messages.shown().first().text, QStringLiteral("connection lost"));
    QCOMPARE(messages.shown().first().buttons, MessageButtons::Ok);
}

void tst_ExceptionGuard::failingHandlerFallsBackToErrorBox()
{
    MessageRecorder messages;
    // The handler throws while reporting, so the fallback box must carry both the original message
    // and the handler's failure.
    setUnhandledExceptionHandler([](const QString &) { throw std::runtime_error("translation failed"); });
    guard([] { throw std::runtime_error("original"); });
    QCOMPARE(messages.shown().size(), 1);
    QVERIFY(messages.shown().first().text.contains(QStringLiteral("original")));
    QVERIFY(messages.shown().first().text.contains(QStringLiteral("translation failed")));
}

void tst_ExceptionGuard::guardedConnectDropsSignalArguments()
{
    QStringList reported;
    setUnhandledExceptionHandler([&](const QString &message) { reported << message; });
    QPushButton button;
    int clicks = 0;
    // The slot takes no arguments although clicked carries a bool, so guardedConnect has to drop
    // what the slot cannot accept.
    guardedConnect(&button, &QPushButton::clicked, &button, [&] {
        ++clicks;
        throw std::runtime_error("from slot");
    });
    button.click();  // must not propagate out of the signal emission
    QCOMPARE(clicks, 1);
    QCOMPARE(reported, QStringList{QStringLiteral("from slot")});
}

void tst_ExceptionGuard::guardedConnectPassesSignalArguments()
{
    QPushButton button;
    button.setCheckable(true);
    QList<bool> seen;
    guardedConnect(&button, &QPushButton::toggled, &button, [&](bool on) { seen << on; });
    button.click();
    button.click();
    QCOMPARE(seen, (QList<bool>{true, false}));
}

QTEST_MAIN(tst_ExceptionGuard)
#include "tst_exceptionguard.moc"
