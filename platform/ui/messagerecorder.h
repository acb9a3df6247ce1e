#pragma once

#include "messageservice.h"

#include <QList>

#include <deque>

namespace kovar::ui {

// For tests: while it lives, message boxes are not shown but recorded and answered from a queue.
// With the queue empty, a box is answered as Esc would answer it (OK, No or Cancel).
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    void answer(MessageResult result) { m_answers.push_back(result); }
    const QList<MessageRequest> &shown() const { return m_shown; }
    void clear() { m_shown.clear(); m_answers.clear(); }

private:
    MessageService::Answerer m_previous;
    QList<MessageRequest> m_shown;
    std::deque<MessageResult> m_answers;
};

} // namespace kovar::ui
