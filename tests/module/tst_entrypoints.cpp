// The module as the host sees it: a shared object loaded with dlopen, three C entry points.

#include <tests/session/hostconnection.h>

#include <QApplication>
#include <QDialog>
#include <QtTest>

#include <dlfcn.h>

#include <algorithm>

class tst_EntryPoints : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadSyncOpenExitAndUnload();
    void reloadAfterUnload();

private:
    void runModule(kovar::test::HostConnection &host);
    static bool visibleWindow();
};

void tst_EntryPoints::initTestCase()
{
    qputenv("TZ", "UTC");
    tzset();
}

bool tst_EntryPoints::visibleWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *w) { return w->isVisible(); });
}

void tst_EntryPoints::runModule(kovar::test::HostConnection &host)
{
    void *library = dlopen(KOVAR_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(library, dlerror());
    auto dbSync = reinterpret_cast<void (*)(void *, void *, void *)>(dlsym(library, "DBSync"));
    auto open = reinterpret_cast<void (*)(void *, unsigned char)>(dlsym(library, "ex_solicitacao_compra_usuario"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(library, "LibExit"));
    QVERIFY(dbSync && open && libExit);
    QVERIFY(!dlsym(library, "_ZN5kovar6module17ModuleApplication8instanceEv")); // nothing else is visible

    QCoreApplication::processEvents(); // the start-up scheduled at load
    host.addHandOver(QStringLiteral("LANGUAGE"), QStringLiteral("2"), 1);
    host.addHandOver(QStringLiteral("USER NAME"), QStringLiteral("joao"), 2);
    dbSync(nullptr, host.get(), nullptr);
    QCOMPARE(host.scalar(QStringLiteral("select count(*) from kovar.kovar_session")), QStringLiteral("0"));

    // Modal: the browser runs its own loop until it is closed.
    QString modalScreen;
    QTimer closer; // the screen loads its data before its loop starts: look until it is up
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *screen = qobject_cast<QDialog *>(w); screen && screen->isVisible() && screen->isModal()) {
                modalScreen = screen->objectName();
                // Queued: the screen can be up while its data still loads, before exec() has
                // entered its loop; a close that comes then would leave the loop running.
                QMetaObject::invokeMethod(screen, &QDialog::reject, Qt::QueuedConnection);
                closer.stop();
            }
        }
    });
    closer.start();
    open(nullptr, 1); // the clocks agree
    closer.stop();
    QCOMPARE(modalScreen, QStringLiteral("F_SolicitacaoCompraLote"));
    QVERIFY(!visibleWindow());

    open(nullptr, 0); // modeless: returns at once with the screen shown
    QVERIFY(visibleWindow());
    libExit();
    QVERIFY(!visibleWindow()); // nothing of the module outlives LibExit
    QVERIFY(host.isOpen());
    QCOMPARE(dlclose(library), 0);
    QVERIFY(host.isOpen());
}

void tst_EntryPoints::loadSyncOpenExitAndUnload()
{
    kovar::test::HostConnection host;
    runModule(host);
}

void tst_EntryPoints::reloadAfterUnload()
{
    kovar::test::HostConnection host;
    runModule(host);
}

QTEST_MAIN(tst_EntryPoints)
#include "tst_entrypoints.moc"
