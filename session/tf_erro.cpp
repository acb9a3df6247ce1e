#include "tf_erro.h"

#include "tdatamodule_library.h"

#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/desktopservices.h>

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include <exception>

namespace kovar::session {

TF_Erro *F_Erro = nullptr;

namespace {

TF_Erro::AccountingInconsistencyScreen &accountingScreen()
{
    static TF_Erro::AccountingInconsistencyScreen screen;
    return screen;
}

const QColor kNavy(0x00, 0x00, 0x80);

void runBlock(const QString &statement)
{
    db::Query q(TDataModule_Library::databaseAlias());
    q.setSql(statement);
    q.execSql();
}

} // namespace

void TF_Erro::setAccountingInconsistencyScreen(AccountingInconsistencyScreen screen)
{
    accountingScreen() = std::move(screen);
}

TF_Erro::TF_Erro(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);

    // The background picture and the icon are the deployment's artwork; the window draws a thin
    // frame and the platform's error icon in their place.
    m_image1 = new QLabel(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setGeometry(0, 0, 479, 208);
    m_image1->setFrameShape(QFrame::Box);
    m_image1->setStyleSheet(QStringLiteral("QLabel#Image1 { border: 1px solid #000080; background: transparent; }"));

    m_image2 = new QLabel(this);
    m_image2->setObjectName(QStringLiteral("Image2"));
    m_image2->setGeometry(16, 10, 53, 57);
    m_image2->setAlignment(Qt::AlignCenter);
    m_image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));

    m_memo1 = new QPlainTextEdit(this);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    m_memo1->setGeometry(16, 72, 447, 96);
    m_memo1->setReadOnly(true);
    m_memo1->setFrameShape(QFrame::NoFrame);
    QPalette navyText = m_memo1->palette();
    navyText.setColor(QPalette::Text, kNavy);
    navyText.setColor(QPalette::Base, Qt::white);
    m_memo1->setPalette(navyText);
    m_memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    m_speedButton1 = new QToolButton(this);
    m_speedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    m_speedButton1->setText(QStringLiteral("&OK"));
    m_speedButton1->setAutoRaise(true);
    m_speedButton1->setCursor(Qt::PointingHandCursor);
    m_speedButton1->setGeometry(388, 174, 75, 25);
    m_speedButton1->setStyleSheet(QStringLiteral("QToolButton { color: #000080; font-weight: bold; }"));
    connect(m_speedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_copiar = m_popupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    m_copiar->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    connect(m_copiar, &QAction::triggered, this, [this] { Copiarinformaestcnicas1Click(); });
    m_fechar = m_popupMenu1->addAction(QStringLiteral("Fechar"));
    m_fechar->setObjectName(QStringLiteral("Fechar1"));
    m_fechar->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // The menu's shortcut works whatever control of the window has the focus.
    m_fechar->setShortcutContext(Qt::WindowShortcut);
    addAction(m_fechar);
    connect(m_fechar, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    connect(m_memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popupMenu1->popup(m_memo1->mapToGlobal(pos)); });

    m_memo1->setFocus();
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::Translate(QObject *Sender, const std::exception &error)
{
    Translate(Sender, db::DbError::reportText(error));
}

void TF_Erro::Translate(QObject *Sender, const QString &message)
{
    Q_UNUSED(Sender);
    if (message.contains(QLatin1String("CTB_ONLINE"), Qt::CaseSensitive)) {
        translateAccounting();
        return;
    }
    m_sMensagemTecnica = message;
    db::Database *database = db::Database::findByAlias(TDataModule_Library::databaseAlias());
    if (database && database->connectionLost()) {
        showConnectionLost(*database);
        return;
    }
    showTranslation(message);
}

QString TF_Erro::connectionRestoredMessage()
{
    return QStringLiteral("A conexão com o banco de dados foi perdida e já foi restabelecida. "
                          "A última operação foi interrompida: confira os dados e repita-a se for preciso.");
}

QString TF_Erro::connectionLostMessage()
{
    return QStringLiteral("A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.");
}

// The server that translates messages is out of reach, and the session's transaction ended with
// it. This is the moment between two user actions, so the session is opened again here, never
// in the middle of a unit of work; the user is told whether to repeat the action or to reopen.
void TF_Erro::showConnectionLost(db::Database &database)
{
    bool restored = false;
    try {
        database.reconnect();
        restored = true;
    } catch (const std::exception &) {
        // Still out of reach: the next action tries again and lands here once more.
    }
    m_memo1->setPlainText(restored ? connectionRestoredMessage() : connectionLostMessage());
    showWindow();
}

void TF_Erro::showTranslation(const QString &message)
{
    {
        db::Query q(TDataModule_Library::databaseAlias(), this);
        q.setSql(QStringLiteral("select kovar.pkg_erro_mensagem_erro(:1) mensagem"));
        q.paramByName(QStringLiteral("1")).setAsString(message);
        q.open();
        m_memo1->setPlainText(q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("mensagem"))->asString());
    }
    showWindow();
}

void TF_Erro::showWindow()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_memo1->setFocus();
    exec();
}

void TF_Erro::translateAccounting()
{
    // The server records the inconsistencies of the failed posting, the screen lists them, and
    // whatever happens on the screen the recorded rows are cleared again.
    runBlock(QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_grava_inconsistencia()"));
    std::exception_ptr failure;
    try {
        if (accountingScreen())
            accountingScreen()();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        runBlock(QStringLiteral("do $$\n"
                                "BEGIN\n"
                                "  perform kovar_fis.pkg_inconsistencia_contabil_zera_inconsistencia();\n"
                                "  DELETE FROM KOVAR_FIS.INCONSISTENCIA_CONTABILIZACAO;\n"
                                "END $$"));
    } catch (...) {
        // A clear-out that fails after the screen failed most often fails for the same cause (a
        // lost session): the screen's error is the one that tells the user what happened.
        if (!failure)
            throw;
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TF_Erro::keyPressEvent(QKeyEvent *event)
{
    // The read-only memo passes Enter on to the window, where "Fechar" answers it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_fechar->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Erro::SpeedButton1Click()
{
    done(QDialog::Accepted);
}

QString TF_Erro::technicalInformation() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString shown = m_memo1->toPlainText();
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\n'), crlf);
    return QStringLiteral("****** Mensagem Exibida ******") + crlf + shown + crlf + crlf
        + QStringLiteral("****** Mensagem Técnica ******") + crlf + m_sMensagemTecnica + crlf;
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    ui::DesktopServices::setClipboardText(technicalInformation());
}

} // namespace kovar::session
