#pragma once

#include <QDialog>
#include <QString>

#include <exception>
#include <functional>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace kovar::db {
class Database;
}

namespace kovar::session {

// The module's error window. Once the session is synchronised, Translate is the handler of every
// exception that escapes a slot or event handler: it asks the server for the text a user should
// read, shows it, and keeps the raw message as technical information that can be copied.
// Errors of a posting to accounting (messages holding "CTB_ONLINE") go to the accounting
// inconsistency screen instead.
class TF_Erro : public QDialog
{
    Q_OBJECT

public:
    // Creates, shows modally and releases the accounting inconsistency screen. The screen belongs
    // to the accounting part of the module, which installs this at start-up; without it the
    // accounting path records and clears the inconsistencies but has no screen to show.
    using AccountingInconsistencyScreen = std::function<void()>;
    static void setAccountingInconsistencyScreen(AccountingInconsistencyScreen screen);

    explicit TF_Erro(QWidget *parent = nullptr);
    ~TF_Erro() override;

    // The unhandled-exception handler. `Sender` is not used. Propagates a failure of the
    // translation query (the window is then not shown).
    void Translate(QObject *Sender, const QString &message);
    void Translate(QObject *Sender, const std::exception &error);

    // The texts shown when the database session was lost: opened again, or still out of reach.
    static QString connectionRestoredMessage();
    static QString connectionLostMessage();

    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    QString sMensagemTecnica() const { return m_sMensagemTecnica; }
    // The text put on the clipboard by "Copiar informações técnicas".
    QString technicalInformation() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void translateAccounting();
    void showTranslation(const QString &message);
    void showConnectionLost(kovar::db::Database &database);
    void showWindow();

    QLabel *m_image1 = nullptr;
    QLabel *m_image2 = nullptr;
    QPlainTextEdit *m_memo1 = nullptr;
    QToolButton *m_speedButton1 = nullptr;
    QMenu *m_popupMenu1 = nullptr;
    QAction *m_copiar = nullptr;
    QAction *m_fechar = nullptr;
    QString m_sMensagemTecnica;
};

// The single instance, owned by the module's application object; null before start-up and after
// LibExit.
extern TF_Erro *F_Erro;

} // namespace kovar::session
