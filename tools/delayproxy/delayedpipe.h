#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QQueue>
#include <QTimer>

#include <chrono>
#include <functional>

class QIODevice;

namespace kovar::delayproxy {

// One direction of a proxied connection: every chunk read from `from` is written to `to` once it
// has waited `delay`, in the order it came; when `from` ends, `to` is ended after the last chunk.
class DelayedPipe : public QObject
{
    Q_OBJECT

public:
    // `received` runs for each chunk as it arrives, before its delay (for counting).
    DelayedPipe(QIODevice *from, QIODevice *to, std::chrono::milliseconds delay,
                std::function<void(qint64 bytes)> received, QObject *parent = nullptr);

    // The source has ended: end the destination once every held chunk is written.
    void finish();

signals:
    void drained();

private:
    struct Chunk
    {
        QDeadlineTimer due;
        QByteArray bytes;
    };

    void take();
    void deliver();
    void schedule();

    QIODevice *m_from;
    QIODevice *m_to;
    std::chrono::milliseconds m_delay;
    std::function<void(qint64)> m_received;
    QQueue<Chunk> m_held;
    QTimer m_timer;
    bool m_finishing = false;
};

} // namespace kovar::delayproxy
