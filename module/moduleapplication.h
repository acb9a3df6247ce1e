#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

typedef struct pg_conn PGconn;
class QWidget;

namespace kovar::module {

// The module's own application object (the host owns the QApplication). It owns the module-wide
// singletons, created in a fixed order at start-up, and a hidden application window that is the
// parent of every top-level window of the module, so that releasing the module releases them.
// The three exported entry points are thin wrappers around its public functions.
class ModuleApplication : public QObject
{
    Q_OBJECT

public:
    // The instance, created on first use; nullptr after release().
    static ModuleApplication &instance();
    static ModuleApplication *existing();

    // Creates the singletons (once). Runs when the library is loaded, or at the first entry
    // point when no widget could be created at load time.
    void startUp();
    bool started() const { return m_started; }

    // The hidden window that owns the module's top-level windows.
    QWidget *applicationWindow();

    // DBSync: adopts the host's connection, reads the hand-over, chooses the language.
    void dbSync(PGconn *handle);
    // ex_solicitacao_compra_usuario: opens the purchase-request screen.
    void openPurchaseRequests(bool modal);
    // LibExit: destroys the singletons in their order; the host's connection stays open.
    void libExit();

    // Destroys the application object itself with everything it still owns.
    static void release();

    // Names of the singletons alive now, in creation order (for tests).
    QStringList liveSingletons() const;

private:
    struct Singleton
    {
        QString name;
        std::function<void(ModuleApplication &)> create;
        // Sets the module-wide variable to none, then destroys its object.
        std::function<void()> release;
        bool releasedByLibExit;
        bool live = false;
    };

    ModuleApplication();
    ~ModuleApplication() override;
    static QList<Singleton> singletonTable();
    static void releaseEntry(Singleton &singleton);
    void installErrorWindow();
    static void requireUtf8Session(PGconn *handle);

    QList<Singleton> m_singletons;
    QPointer<QWidget> m_applicationWindow;
    bool m_started = false;
};

} // namespace kovar::module
