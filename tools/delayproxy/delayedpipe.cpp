/*
 * Moves bytes one way with a fixed delay. take reads each readyRead batch, stamps it with a
 * deadline and queues it. One single-shot timer, armed by schedule for the head's deadline, makes
 * deliver write every chunk that is due. finish marks the end, so schedule emits drained once the
 * queue is empty. One timer is enough because deadlines grow in queue order.
 */
#include "delayedpipe.h"

#include <QIODevice>

namespace kovar::delayproxy {

DelayedPipe::DelayedPipe(QIODevice *from, QIODevice *to, std::chrono::milliseconds delay,
                         std::function<void(qint64 bytes)> received, QObject *parent)
    : QObject(parent)
    , m_from(from)
    , m_to(to)
    , m_delay(delay)
    , m_received(std::move(received))
{
    // Single-shot: schedule re-arms it for the next head after each delivery.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DelayedPipe::deliver);
    connect(m_from, &QIODevice::readyRead, this, &DelayedPipe::take);
}

void DelayedPipe::take()
{
    // A socket closed by its peer has handed over all it read already.
    if (!m_from->isOpen())
        return;
    const QByteArray bytes = m_from->readAll();
    if (bytes.isEmpty())
        return;
    if (m_received)
        m_received(bytes.size());
    // The deadline is taken on arrival: with a 200 ms delay, a chunk read at t=0 is due at 200 and
    // one read at t=50 at 250.
    m_held.enqueue({QDeadlineTimer(m_delay, Qt::PreciseTimer), bytes});
    // A running timer already points at an earlier head.
    if (!m_timer.isActive())
        schedule();
}

void DelayedPipe::deliver()
{
    // Writes every chunk already due, in arrival order, then re-arms for the rest.
    while (!m_held.isEmpty() && m_held.head().due.hasExpired())
        m_to->write(m_held.dequeue().bytes);
    schedule();
}

void DelayedPipe::schedule()
{
    if (!m_held.isEmpty()) {
        // Rounded up: a timer that fired early would only have to wait again.
        m_timer.start(std::chrono::ceil<std::chrono::milliseconds>(m_held.head().due.remainingTimeAsDuration()));
        return;
    }
    if (m_finishing)
        emit drained();
}

void DelayedPipe::finish()
{
    // Reads what is left first, so bytes that came with the disconnect are queued before drained
    // can fire.
    take();
    m_finishing = true;
    // A running timer reaches schedule through deliver; an idle one with an empty queue emits
    // drained right away.
    if (!m_timer.isActive())
        schedule();
}

} // namespace kovar::delayproxy
