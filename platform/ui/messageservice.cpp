/*
 * Builds translated message boxes and sends them either to an installed answerer or to a modal
 * QMessageBox. show fills a request with the caption in the current language and passes it to the
 * answerer when one is set. Otherwise exec builds the box, adds the request's buttons in order
 * with translated labels and roles, and maps the clicked button back to a result. The language
 * comes from a registered dispatcher, or is Portuguese when none is registered or it has been
 * destroyed.
 */
#include "messageservice.h"

#include "languagedispatcher.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <vector>

namespace kovar::ui {

namespace {

// Portuguese / Spanish / English; a null text means "keep the Portuguese one".
struct Texts
{
    const char *pt;
    const char *es;
    const char *en;
};

QString pick(const Texts &texts, int language)
{
    const char *text = nullptr;
    switch (language) {
    case LanguageDispatcher::Spanish: text = texts.es; break;
    case LanguageDispatcher::English: text = texts.en; break;
    default: break;
    }
    // Any language other than Spanish or English, and any null translation, falls back to the
    // Portuguese text: a Warning caption in Spanish uses the pt entry.
    return QString::fromUtf8(text ? text : texts.pt);
}

Texts captionTexts(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return {"Advertência", nullptr, "Warning"};
    case MessageKind::Error: return {"Erro", "Error", "Error"};
    case MessageKind::Information: return {"Informação", "Informacíon", "Information"};
    case MessageKind::Confirmation: return {"Confirmação", nullptr, "Confirm"};
    }
    // Reached only for a kind outside the enumerators; its empty text gives an empty caption.
    return {"", nullptr, nullptr};
}

Texts buttonTexts(MessageResult button)
{
    switch (button) {
    case MessageResult::Yes: return {"&Sim", "&Si", "&Yes"};
    case MessageResult::No: return {"&Não", "&No", "&No"};
    case MessageResult::Ok: return {"OK", "OK", "OK"};
    case MessageResult::Cancel: return {"Cancela", "Cancela", "Cancel"};
    case MessageResult::None: break;
    }
    return {"", nullptr, nullptr};
}

std::vector<MessageResult> buttonsOf(MessageButtons buttons)
{
    // The order here is the order on the box, and exec makes the first button the default.
    switch (buttons) {
    case MessageButtons::Ok: return {MessageResult::Ok};
    case MessageButtons::YesNo: return {MessageResult::Yes, MessageResult::No};
    case MessageButtons::YesNoCancel: return {MessageResult::Yes, MessageResult::No, MessageResult::Cancel};
    }
    return {MessageResult::Ok};
}

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole roleOf(MessageResult button)
{
    switch (button) {
    case MessageResult::Yes: return QMessageBox::YesRole;
    case MessageResult::No: return QMessageBox::NoRole;
    case MessageResult::Cancel: return QMessageBox::RejectRole;
    default: return QMessageBox::AcceptRole;
    }
}

MessageService::Answerer &answererSlot()
{
    // A function-local static is initialised when first reached, so it exists even when show runs
    // during other static initialisation.
    static MessageService::Answerer answerer;
    return answerer;
}

QPointer<const LanguageDispatcher> &dispatcherSlot()
{
    static QPointer<const LanguageDispatcher> dispatcher;
    return dispatcher;
}

} // namespace

MessageResult MessageService::show(MessageKind kind, const QString &text, MessageButtons buttons, QWidget *parent)
{
    MessageRequest request;
    request.kind = kind;
    request.caption = caption(kind, language());
    request.text = text;
    request.buttons = buttons;
    // The answerer is copied before the call, so it may replace itself, as a recorder ending does,
    // while it runs.
    if (const Answerer answerer = answererSlot())
        return answerer(request);
    return exec(request, parent);
}

MessageResult MessageService::warning(const QString &text, QWidget *parent)
{
    return show(MessageKind::Warning, text, MessageButtons::Ok, parent);
}

MessageResult MessageService::error(const QString &text, QWidget *parent)
{
    return show(MessageKind::Error, text, MessageButtons::Ok, parent);
}

MessageResult MessageService::information(const QString &text, QWidget *parent)
{
    return show(MessageKind::Information, text, MessageButtons::Ok, parent);
}

MessageResult MessageService::confirm(const QString &text, MessageButtons buttons, QWidget *parent)
{
    return show(MessageKind::Confirmation, text, buttons, parent);
}

MessageService::Answerer MessageService::setAnswerer(Answerer answerer)
{
    // Returning the previous answerer lets a caller restore it, so nested replacements unwind in
    // order.
    Answerer previous = std::move(answererSlot());
    answererSlot() = std::move(answerer);
    return previous;
}

void MessageService::setLanguageDispatcher(const LanguageDispatcher *dispatcher)
{
    dispatcherSlot() = dispatcher;
}

int MessageService::language()
{
    const LanguageDispatcher *dispatcher = dispatcherSlot();
    return dispatcher ? dispatcher->activeLanguage() : LanguageDispatcher::Portuguese;
}

QString MessageService::caption(MessageKind kind, int language)
{
    return pick(captionTexts(kind), language);
}

QString MessageService::buttonText(MessageResult button, int language)
{
    return pick(buttonTexts(button), language);
}

// The result Esc gives: with YesNo the box has no Cancel, so Esc means No.
MessageResult MessageService::escapeResult(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return MessageResult::Ok;
    case MessageButtons::YesNo: return MessageResult::No;
    case MessageButtons::YesNoCancel: return MessageResult::Cancel;
    }
    return MessageResult::Cancel;
}

MessageResult MessageService::exec(const MessageRequest &request, QWidget *parent)
{
    // A null parent falls back to the active window, which may itself be null.
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(iconOf(request.kind), request.caption, request.text, QMessageBox::NoButton, parent);
    const int lang = language();
    std::vector<std::pair<QAbstractButton *, MessageResult>> buttons;
    for (const MessageResult result : buttonsOf(request.buttons)) {
        QPushButton *button = box.addButton(buttonText(result, lang), roleOf(result));
        buttons.emplace_back(button, result);
        // Only the button whose result equals escapeResult becomes the escape button; for
        // YesNoCancel that is Cancel.
        if (result == escapeResult(request.buttons))
            box.setEscapeButton(button);
    }
    box.setDefaultButton(static_cast<QPushButton *>(buttons.front().first));
    box.exec();
    for (const auto &[button, result] : buttons) {
        if (box.clickedButton() == button)
            return result;
    }
    // Reached when no listed button was clicked, so the box answers as Esc would.
    return escapeResult(request.buttons);
}

} // namespace kovar::ui
