#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kovar::ui {

class LanguageDispatcher;

enum class MessageKind { Warning, Error, Information, Confirmation };
enum class MessageButtons { Ok, YesNo, YesNoCancel };

// The answers keep the numbers of the suite's modal results, so a screen that is handed an
// answer to assume as a number (6 = yes) can compare it directly.
enum class MessageResult { None = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct MessageRequest
{
    MessageKind kind = MessageKind::Information;
    QString caption;
    QString text;
    MessageButtons buttons = MessageButtons::Ok;
};

// Every message box of the module goes through this service. Captions and button texts follow the
// active language of the dispatcher set with setLanguageDispatcher (Portuguese without one). Tests
// install an answerer, which receives what would have been shown and returns the button clicked.
class MessageService
{
public:
    using Answerer = std::function<MessageResult(const MessageRequest &)>;

    static MessageResult show(MessageKind kind, const QString &text,
                              MessageButtons buttons = MessageButtons::Ok, QWidget *parent = nullptr);
    static MessageResult warning(const QString &text, QWidget *parent = nullptr);
    static MessageResult error(const QString &text, QWidget *parent = nullptr);
    static MessageResult information(const QString &text, QWidget *parent = nullptr);
    static MessageResult confirm(const QString &text, MessageButtons buttons = MessageButtons::YesNo,
                                 QWidget *parent = nullptr);

    // Returns the answerer that was installed before; an empty one restores real message boxes.
    static Answerer setAnswerer(Answerer answerer);

    static void setLanguageDispatcher(const LanguageDispatcher *dispatcher);
    static int language();

    // The translated texts, for a given language (1 Portuguese, 2 Spanish, 3 English). A language
    // without its own text keeps the Portuguese one.
    static QString caption(MessageKind kind, int language);
    static QString buttonText(MessageResult button, int language);

    // The answer that Esc or closing the box gives for a set of buttons.
    static MessageResult escapeResult(MessageButtons buttons);

private:
    static MessageResult exec(const MessageRequest &request, QWidget *parent);
};

} // namespace kovar::ui
