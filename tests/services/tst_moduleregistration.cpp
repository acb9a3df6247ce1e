// Loading the real module registers the ten SOAP bindings and builds the five bank-slip lists;
// LibExit and unloading release them. Twice, as a host that reloads the module does it. What the
// module registered is read from outside through the registries' objects on the application.

#include <QApplication>
#include <QtTest>

#include <dlfcn.h>

class tst_ModuleRegistration : public QObject
{
    Q_OBJECT

private slots:
    void loadRegistersAndUnloadReleases();
    void loadRegistersAndUnloadReleasesAgain() { loadRegistersAndUnloadReleases(); }

private:
    static QObject *published(const char *name) { return qApp->findChild<QObject *>(QString::fromLatin1(name)); }
};

void tst_ModuleRegistration::loadRegistersAndUnloadReleases()
{
    QVERIFY(!published("InvokableRegistry"));
    void *library = dlopen(KOVAR_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(library, dlerror());
    auto libExit = reinterpret_cast<void (*)()>(dlsym(library, "LibExit"));
    QVERIFY(libExit);
    QCoreApplication::processEvents(); // the start-up that loading scheduled

    QObject *interfaces = published("InvokableRegistry");
    QObject *types = published("RemotableTypeRegistry");
    QObject *vocabulary = published("BankSlipVocabulary");
    QVERIFY(interfaces && types && vocabulary);
    QCOMPARE(interfaces->property("units").toStringList(),
             QStringList({"WSCargas", "WSNFe", "WSCTe", "WSMDFe", "ApisulLogProd", "ApisulLog", "WSIntegracaoRavex",
                          "WS_PamCard", "WS_CEP", "WS_MDE"}));
    const QStringList registered = interfaces->property("interfaces").toStringList();
    QCOMPARE(registered.size(), 12);
    QVERIFY(registered.contains(QStringLiteral("ApisulLogProd.ISMP")) && registered.contains(QStringLiteral("ApisulLog.ISMP")));
    QCOMPARE(types->property("units").toStringList().size(), 10);
    QVERIFY(types->property("typeCount").toInt() > 200);
    QCOMPARE(vocabulary->property("lists").toStringList(),
             QStringList({"MapeamentoTitulo=59", "MapeamentoImpressao=1", "MapeamentoCedente=11", "MapeamentoConta=10",
                          "MapeamentoConvenio=15"}));

    libExit();
    QVERIFY(!published("InvokableRegistry"));
    QVERIFY(!published("RemotableTypeRegistry"));
    QVERIFY(!published("BankSlipVocabulary"));
    QCOMPARE(dlclose(library), 0);
    QVERIFY(qApp->children().isEmpty() || !published("InvokableRegistry"));
}

QTEST_MAIN(tst_ModuleRegistration)
#include "tst_moduleregistration.moc"
