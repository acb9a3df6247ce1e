// The host's way in: ex_solicitacao_compra_usuario opens the real lot browser, modally after the
// clock check or modelessly without it.

#include <purchasing/lots/tf_solicitacaocompralote.h>

#include <module/moduleapplication.h>
#include <platform/db/query.h>
#include <platform/ui/messagerecorder.h>
#include <tests/support/testdatabase.h>

#include <QApplication>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <libpq-fe.h>

using kovar::module::ModuleApplication;
using kovar::purchasing::TF_SolicitacaoCompraLote;

namespace {

const QString ClockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

// Runs `sql` with at most one text parameter: a null `param` sends none, so `sql` must then have
// no `$1`, while an empty but non-null string is still sent as one. Both row-returning and command
// statements count as success; any other status fails the test through QFAIL, which leaves only
// this helper, so the calling test keeps running.
void exec(PGconn *conn, const char *sql, const QString &param = QString())
{
    const QByteArray value = param.toUtf8();
    const char *values[] = {value.constData()};
    PGresult *res = PQexecParams(conn, sql, param.isNull() ? 0 : 1, nullptr, param.isNull() ? nullptr : values,
                                 nullptr, nullptr, 0);
    const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK || PQresultStatus(res) == PGRES_COMMAND_OK;
    // The error text belongs to `res`, so it is copied before PQclear frees it.
    const QString error = QString::fromUtf8(PQresultErrorMessage(res));
    PQclear(res);
    if (!ok)
        QFAIL(qPrintable(error));
}

// Finds every live browser widget, hidden ones too, so a window that was closed but not deleted is
// still counted.
QList<TF_SolicitacaoCompraLote *> browsers()
{
    QList<TF_SolicitacaoCompraLote *> result;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *browser = qobject_cast<TF_SolicitacaoCompraLote *>(widget))
            result << browser;
    }
    return result;
}

// A time zone whose wall clock runs `hours` ahead of the workstation's.
QString zoneAhead(int hours)
{
    // Whole hours only: with the workstation at UTC-3 and `hours` 4, offset is -3 + 4 = 1, which
    // yields "Etc/GMT-1", a zone at UTC+1.
    const int offset = QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::currentDateTime()) / 3600 + hours;
    // POSIX-style zone names count the other way round.
    return QStringLiteral("Etc/GMT%1%2").arg(offset > 0 ? QStringLiteral("-") : QStringLiteral("+")).arg(qAbs(offset));
}

} // namespace

class tst_LotBrowserEntry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void modelessTwiceGivesTwoWindows();
    void modalOpensAndClosesTheBrowser();
    void modalWithServerClockFarAheadWarns();

private:
    void setSessionZone(const QString &zone);

    // Opened fresh in init and finished in cleanup, so each test gets its own session.
    PGconn *m_conn = nullptr;
    std::unique_ptr<kovar::ui::MessageRecorder> m_messages;
};

void tst_LotBrowserEntry::init()
{
    m_conn = kovar::test::TestDatabase::instance().connect();
    // The role is enabled before the company is set, and the session zone matches the
    // workstation's, so the clock check sees no difference unless a test moves it.
    exec(m_conn, "select kovar.enable_role('KOVAR_USER', $1)", qEnvironmentVariable("KOVAR_ROLE_PASSWORD"));
    exec(m_conn, "select kovar.pkg_kovar_set_empresa(1)");
    setSessionZone(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    // Hands the connection to the module singleton before any screen opens.
    ModuleApplication::instance().dbSync(m_conn);
    m_messages = std::make_unique<kovar::ui::MessageRecorder>();
}

void tst_LotBrowserEntry::cleanup()
{
    m_messages.reset();
    // The singleton is torn down before PQfinish closes the connection it was given.
    ModuleApplication::instance().libExit();
    ModuleApplication::release();
    PQfinish(m_conn);
    m_conn = nullptr;
}

void tst_LotBrowserEntry::setSessionZone(const QString &zone)
{
    // `false` keeps the zone for the whole session rather than only the current transaction.
    exec(m_conn, "select set_config('TimeZone', $1, false)", zone);
}

void tst_LotBrowserEntry::modelessTwiceGivesTwoWindows()
{
    // Each modeless call returns at once, leaving a new window open.
    ModuleApplication::instance().openPurchaseRequests(false);
    ModuleApplication::instance().openPurchaseRequests(false);
    const QList<TF_SolicitacaoCompraLote *> open = browsers();
    QCOMPARE(open.size(), 2);
    QVERIFY(open.at(0) != open.at(1));
    for (TF_SolicitacaoCompraLote *browser : open) {
        QVERIFY(browser->isVisible());
        QVERIFY(!browser->isModal());
        QVERIFY(browser->MainTable()->active());
        QVERIFY(browser->MainTable()->recordCount() > 0);
    }
    // Closing one hides it; the other stays open.
    open.at(0)->close();
    QVERIFY(!open.at(0)->isVisible());
    QVERIFY(open.at(1)->isVisible());
    // Close only hides the window, so both widgets still exist.
    QCOMPARE(browsers().size(), 2);
}

void tst_LotBrowserEntry::modalOpensAndClosesTheBrowser()
{
    bool seen = false;
    // The screen shows inside the call: watch for it and close it once its list is read.
    QTimer watcher;
    watcher.setInterval(20);
    // The modal call runs its own event loop, so this timer fires inside it; it waits for exactly
    // one browser, an active modal widget and loaded rows, then closes the screen, which lets the
    // call return.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const QList<TF_SolicitacaoCompraLote *> open = browsers();
        if (open.size() != 1 || !QApplication::activeModalWidget() || open.first()->MainTable()->recordCount() == 0)
            return;
        seen = QApplication::activeModalWidget() == open.first() && open.first()->isVisible();
        open.first()->close();
    });
    watcher.start();
    ModuleApplication::instance().openPurchaseRequests(true);
    watcher.stop();
    QVERIFY(seen);
    QVERIFY(m_messages->shown().isEmpty());
    // Once the modal call returns, no browser widget is left.
    QCOMPARE(browsers().size(), 0);
}

void tst_LotBrowserEntry::modalWithServerClockFarAheadWarns()
{
    // Puts the server's session clock four hours ahead of the workstation's.
    setSessionZone(zoneAhead(4));
    QTimer watcher; // should the screen open anyway, close it so that the test ends
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    watcher.start();
    ModuleApplication::instance().openPurchaseRequests(true);
    watcher.stop();
    // Exactly one message, the clock warning, and no browser was left behind.
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->shown().first().text, ClockWarning);
    QCOMPARE(m_messages->shown().first().kind, kovar::ui::MessageKind::Warning);
    QCOMPARE(browsers().size(), 0);
}

QTEST_MAIN(tst_LotBrowserEntry)
#include "tst_lotbrowserentry.moc"
