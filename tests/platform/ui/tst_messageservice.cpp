/*
 * Checks the message service: captions and button texts per language, read from its tables and
 * through a language dispatcher, plus a MessageRecorder that logs each request and answers from a
 * queue. It also drives a real modal box from a zero-delay timer and tests the desktop hooks for
 * file dialogs, clipboard and URLs. The dispatcher is static state of MessageService, and tests
 * point it at a dispatcher on their own stack. With a recorder alive, show() and confirm() are
 * logged and answered by it; without one, as in realBoxShowsTranslatedButtons, a real QMessageBox
 * opens.
 */
#include <platform/ui/desktopservices.h>
#include <platform/ui/languagedispatcher.h>
#include <platform/ui/messagerecorder.h>
#include <platform/ui/messageservice.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace kovar::ui;

Q_DECLARE_METATYPE(kovar::ui::MessageKind)
Q_DECLARE_METATYPE(kovar::ui::MessageButtons)
Q_DECLARE_METATYPE(kovar::ui::MessageResult)

class tst_MessageService : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function. Without it the static pointer would still name a dispatcher
    // that lived on the previous test's stack and has already been destroyed.
    void cleanup() { MessageService::setLanguageDispatcher(nullptr); }

    void captionsPerLanguage_data();
    void captionsPerLanguage();
    void buttonTextsPerLanguage_data();
    void buttonTextsPerLanguage();
    void answererSeesRequestAndAnswers();
    void recorderAnswersEscapeWhenQueueIsEmpty_data();
    void recorderAnswersEscapeWhenQueueIsEmpty();
    void realBoxShowsTranslatedButtons_data();
    void realBoxShowsTranslatedButtons();
    void desktopHooks();
};

// The expected captions show that language 1 is Portuguese, 2 is Spanish and 3 is English. A
// language with no caption gets the Portuguese one, for example Warning in language 2,
// Confirmation in language 2 and any kind in language 9.
void tst_MessageService::captionsPerLanguage_data()
{
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("caption");
    QTest::newRow("warning pt") << MessageKind::Warning << 1 << QStringLiteral("Advertência");
    QTest::newRow("warning es has none, keeps pt") << MessageKind::Warning << 2 << QStringLiteral("Advertência");
    QTest::newRow("warning en") << MessageKind::Warning << 3 << QStringLiteral("Warning");
    QTest::newRow("error pt") << MessageKind::Error << 1 << QStringLiteral("Erro");
    QTest::newRow("error es") << MessageKind::Error << 2 << QStringLiteral("Error");
    QTest::newRow("information es") << MessageKind::Information << 2 << QStringLiteral("Informacíon");
    QTest::newRow("information en") << MessageKind::Information << 3 << QStringLiteral("Information");
    QTest::newRow("confirmation es has none") << MessageKind::Confirmation << 2 << QStringLiteral("Confirmação");
    QTest::newRow("confirmation en") << MessageKind::Confirmation << 3 << QStringLiteral("Confirm");
    QTest::newRow("unknown language keeps pt") << MessageKind::Error << 9 << QStringLiteral("Erro");
}

void tst_MessageService::captionsPerLanguage()
{
    QFETCH(MessageKind, kind);
    QFETCH(int, language);
    QFETCH(QString, caption);
    // Checked twice: first the static lookup with an explicit language, then a recorded show()
    // with the dispatcher set to the same language. For Error with language 9, both must give
    // "Erro".
    QCOMPARE(MessageService::caption(kind, language), caption);

    // And through the dispatcher, as the boxes read it.
    LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(language);
    MessageService::setLanguageDispatcher(&dispatcher);
    // The recorder must exist before show() so the call is logged instead of opening a modal box.
    // It is fresh, so first() is this call.
    MessageRecorder messages;
    MessageService::show(kind, QStringLiteral("x"));
    QCOMPARE(messages.shown().first().caption, caption);
}

// Each list holds the texts for languages 1, 2 and 3 in that order, and the loop reads it with
// language - 1. Mnemonic ampersands are part of the expected text, and OK has none in any
// language.
void tst_MessageService::buttonTextsPerLanguage_data()
{
    QTest::addColumn<MessageResult>("button");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("yes") << MessageResult::Yes << QStringList{"&Sim", "&Si", "&Yes"};
    QTest::newRow("no") << MessageResult::No << QStringList{"&Não", "&No", "&No"};
    QTest::newRow("ok") << MessageResult::Ok << QStringList{"OK", "OK", "OK"};
    QTest::newRow("cancel") << MessageResult::Cancel << QStringList{"Cancela", "Cancela", "Cancel"};
}

void tst_MessageService::buttonTextsPerLanguage()
{
    QFETCH(MessageResult, button);
    QFETCH(QStringList, texts);
    for (int language = 1; language <= 3; ++language)
        QCOMPARE(MessageService::buttonText(button, language), texts.at(language - 1));
}

// Queued answers are used up in order, so the first confirm gets Yes and the second gets Cancel.
// Only the second call's button set is asserted.
void tst_MessageService::answererSeesRequestAndAnswers()
{
    MessageRecorder messages;
    messages.answer(MessageResult::Yes);
    messages.answer(MessageResult::Cancel);
    QCOMPARE(MessageService::confirm(QStringLiteral("Deseja excluir registro?")), MessageResult::Yes);
    QCOMPARE(MessageService::confirm(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                     MessageButtons::YesNoCancel),
             MessageResult::Cancel);
    QCOMPARE(messages.shown().size(), 2);
    QCOMPARE(messages.shown().at(0).kind, MessageKind::Confirmation);
    // No dispatcher is set here, because cleanup cleared it, so the caption comes out in
    // Portuguese.
    QCOMPARE(messages.shown().at(0).caption, QStringLiteral("Confirmação"));
    QCOMPARE(messages.shown().at(0).text, QStringLiteral("Deseja excluir registro?"));
    QCOMPARE(messages.shown().at(1).buttons, MessageButtons::YesNoCancel);
    QCOMPARE(int(MessageResult::Yes), 6);  // screens compare assumed answers with the number 6
}

// With nothing queued, the recorder gives the answer Escape would give for the button set: Ok for
// an Ok box, No for YesNo and Cancel for YesNoCancel.
void tst_MessageService::recorderAnswersEscapeWhenQueueIsEmpty_data()
{
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageResult>("expected");
    QTest::newRow("ok box") << MessageButtons::Ok << MessageResult::Ok;
    QTest::newRow("yes/no box answers no") << MessageButtons::YesNo << MessageResult::No;
    QTest::newRow("yes/no/cancel box answers cancel") << MessageButtons::YesNoCancel << MessageResult::Cancel;
}

void tst_MessageService::recorderAnswersEscapeWhenQueueIsEmpty()
{
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageResult, expected);
    MessageRecorder messages;
    QCOMPARE(MessageService::show(MessageKind::Warning, QStringLiteral("x"), buttons), expected);
}

void tst_MessageService::realBoxShowsTranslatedButtons_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("buttonTexts");
    QTest::addColumn<QString>("caption");
    QTest::newRow("portuguese") << 1 << QStringList{"&Sim", "&Não", "Cancela"} << QStringLiteral("Confirmação");
    QTest::newRow("english") << 3 << QStringList{"&Yes", "&No", "Cancel"} << QStringLiteral("Confirm");
}

// The zero-delay timer fires only once confirm() has entered the box's modal event loop, so the
// lambda finds the box as the active modal widget. The locals it captures by reference are still
// alive, because confirm() does not return until the box closes. Button order on screen is not
// fixed, so both lists are sorted before they are compared.
void tst_MessageService::realBoxShowsTranslatedButtons()
{
    QFETCH(int, language);
    QFETCH(QStringList, buttonTexts);
    QFETCH(QString, caption);
    LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(language);
    MessageService::setLanguageDispatcher(&dispatcher);

    QStringList seenTexts;
    QString seenCaption;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenCaption = box->windowTitle();
        seenIcon = box->icon();
        for (QAbstractButton *button : box->buttons())
            seenTexts << button->text();
        // The second button is No.
        for (QAbstractButton *button : box->buttons()) {
            // buttonTexts has not been sorted yet here, so index 1 is still the localized No, and
            // clicking it closes the box with No.
            if (button->text() == buttonTexts.at(1))
                button->click();
        }
    });
    const MessageResult result = MessageService::confirm(QStringLiteral("Deseja gravar?"), MessageButtons::YesNoCancel);
    QCOMPARE(result, MessageResult::No);
    QCOMPARE(seenCaption, caption);
    // A Confirmation is expected to show the Question icon.
    QCOMPARE(seenIcon, QMessageBox::Question);
    seenTexts.sort();
    buttonTexts.sort();
    QCOMPARE(seenTexts, buttonTexts);
}

// Each hook replaces the platform call it stands for. The file dialog hook records the request and
// returns a fixed path, and the clipboard and URL hooks record their argument. The hooks capture
// locals by reference, so they are reset to empty functions at the end, before those locals go
// away.
void tst_MessageService::desktopHooks()
{
    QList<FileDialogRequest> dialogs;
    QStringList copied;
    QList<QUrl> opened;
    DesktopServices::setFileDialogHook([&](const FileDialogRequest &request) {
        dialogs << request;
        return QStringLiteral("/tmp/chosen.csv");
    });
    DesktopServices::setClipboardHook([&](const QString &text) { copied << text; });
    DesktopServices::setOpenUrlHook([&](const QUrl &url) {
        opened << url;
        return true;
    });

    QCOMPARE(DesktopServices::getSaveFileName(nullptr, QStringLiteral("Exportar"), QString(), QStringLiteral("*.csv")),
             QStringLiteral("/tmp/chosen.csv"));
    DesktopServices::setClipboardText(QStringLiteral("texto"));
    QVERIFY(DesktopServices::openUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/Relatorio.pdf"))));

    QCOMPARE(dialogs.size(), 1);
    // getSaveFileName is expected to pass Save as the request mode.
    QCOMPARE(dialogs.first().mode, FileDialogRequest::Save);
    QCOMPARE(dialogs.first().caption, QStringLiteral("Exportar"));
    QCOMPARE(copied, QStringList{QStringLiteral("texto")});
    QCOMPARE(opened.first().toLocalFile(), QStringLiteral("/tmp/Relatorio.pdf"));

    DesktopServices::setFileDialogHook({});
    DesktopServices::setClipboardHook({});
    DesktopServices::setOpenUrlHook({});
}

// QTEST_MAIN in a widgets test creates a QApplication, which the real message box needs.
QTEST_MAIN(tst_MessageService)
#include "tst_messageservice.moc"
