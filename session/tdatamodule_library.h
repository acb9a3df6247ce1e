#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace kovar::db {
class Database;
}
namespace kovar::ui {
class LanguageDispatcher;
}

namespace kovar::session {

class Localizer;

// The module's one shared data module: the connection that every query names ("Data_Base"), the
// language dispatcher that re-translates every screen, and the localizer of the grid and editor
// texts. Created at start-up, destroyed by LibExit; destroying it never closes an adopted
// (host's) connection.
class TDataModule_Library : public QObject
{
    Q_OBJECT

public:
    // The alias every query gives as its database.
    static QString databaseAlias();
    // The file of grid and editor texts looked for beside the host's executable.
    static QString translationFileName();

    explicit TDataModule_Library(QObject *owner = nullptr);
    ~TDataModule_Library() override;

    kovar::db::Database &Database1() const;
    kovar::ui::LanguageDispatcher &siLangDispatcher_Main() const;
    Localizer &cxLocalizer() const;

    // Makes `codigo_empresa` the server-side current company of the connection.
    void SetEmpresa(double codigo_empresa);

    // Runs after Database1 opens a connection of its own (never when it adopts a handle): enables
    // the role with the deployment's password, sets the session's NLS parameters and its company.
    void Database1AfterConnect(kovar::db::Database &sender);

    // Creation handler: locates, loads and activates the translation file in `folder` (by default
    // the folder of the host's executable); a missing file leaves the localizer inactive.
    void DataModuleCreate(const QString &folder = QString());

    // The default parameter list that Database1 has until the host's hand-over replaces it.
    static QStringList defaultParams();

private:
    std::unique_ptr<kovar::db::Database> m_database1;
    std::unique_ptr<kovar::ui::LanguageDispatcher> m_dispatcher;
    std::unique_ptr<Localizer> m_localizer;
    // Whether this data module made its localizer the source of the widgets' own texts.
    bool m_packTextsInstalled = false;
};

// The single instance, owned by the module's application object; null before start-up and after
// LibExit.
extern TDataModule_Library *DataModule_Library;

} // namespace kovar::session
