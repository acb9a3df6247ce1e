/*
 * Installs a recording answerer for its lifetime. Each request is stored and answered from the
 * queue front, or by escapeResult once the queue is empty. Destruction reinstalls the previous
 * answerer.
 */
#include "messagerecorder.h"

namespace kovar::ui {

MessageRecorder::MessageRecorder()
{
    m_previous = MessageService::setAnswerer([this](const MessageRequest &request) {
        m_shown.append(request);
        if (m_answers.empty())
            return MessageService::escapeResult(request.buttons);
        const MessageResult result = m_answers.front();
        m_answers.pop_front();
        return result;
    });
}

MessageRecorder::~MessageRecorder()
{
    MessageService::setAnswerer(std::move(m_previous));
}

} // namespace kovar::ui
