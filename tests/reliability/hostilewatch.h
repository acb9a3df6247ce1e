#pragma once

#include <QString>
#include <QStringList>

#include <memory>

typedef struct pg_conn PGconn;

namespace kovar::ui {
class MessageRecorder;
}

namespace kovar::reliability::test {

// What one hostile input must leave behind, watched around one test row: the suite's registers,
// requests, lots and attachments and a canary table unchanged, each compared by a digest of the
// whole table (no statement was broken open or rewritten), no exception that
// escaped to the error window, and no message box that shows a raw database error text.
// Message boxes are recorded and answered as Esc would answer them while the watch lives.
class HostileWatch
{
public:
    // Makes the canary table once per database (through the superuser connection `admin`).
    static void createCanary(PGconn *admin);

    explicit HostileWatch(PGconn *admin);
    ~HostileWatch();
    HostileWatch(const HostileWatch &) = delete;
    HostileWatch &operator=(const HostileWatch &) = delete;

    kovar::ui::MessageRecorder &messages() { return *m_messages; }
    // The texts of the message boxes shown so far.
    QStringList shownTexts() const;
    // Raw messages of exceptions that escaped a handler and would have reached the error window.
    const QStringList &unhandled() const { return m_unhandled; }

    // Empty when everything is intact; otherwise what went wrong, for the failure message.
    QString problem() const;
    // Takes the registers as they are now as the state to keep (after a test's own fixture rows).
    void rebase() { m_digest = registersDigest(); }
    // Leaves the request (and its attachments) that a test edits on purpose out of the watch,
    // and takes the registers as they are now.
    void ignoreRequest(int year, int number);
    // Whether `digest` is a digest read from the server rather than a failure's text.
    static bool digestRead(const QString &digest);

    // Runs `sql` with one bound text parameter ($1) through the admin connection, first column
    // of the first row ("<null>" for a null, "<no row>" without one).
    QString scalar(const QString &sql, const QString &param) const;
    QString scalar(const QString &sql) const;

private:
    QString registersDigest() const;

    PGconn *m_admin = nullptr;
    QString m_ignoredRequest; // a condition on the request tables' rows, alias t
    QString m_digest;
    std::unique_ptr<kovar::ui::MessageRecorder> m_messages;
    QStringList m_unhandled;
};

} // namespace kovar::reliability::test
