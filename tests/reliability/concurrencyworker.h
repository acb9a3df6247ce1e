#pragma once

#include <QString>

typedef struct pg_conn PGconn;

namespace kovar::reliability::test {

// What one worker session is asked to do.
struct WorkerOrders
{
    int index = 0;          // the session's number, part of every token it writes
    unsigned seed = 1;      // fixed seed of its choice of operations
    int operations = 0;     // at most this many operations...
    int milliseconds = 0;   // ...within this time
    QString logFile;        // one line per operation, read by the test afterwards
    QString conninfo;       // the test database, for the application login
};

// One session of the module in a process of its own (the data layer keeps its connections in a
// process-wide registry under one alias, so sessions cannot share a process): it connects as the
// host does, opens the lot browser's data and then creates, edits and deletes lots and requests
// that the other sessions touch too, through the browser's queries, update objects and save rule,
// and closes and reopens lots through the closing action on the lot screen's template. Like the
// lot screen, it changes the header and the requests of lots that it read as open.
//
// Log lines, tab-separated: operation, row key ("L" + lot number, "R" + year "/" number), the
// operation's tag, the signature of the row as the session read it (RowSignatures), outcome,
// details. The tag is the session's application name while the operation runs, so that the test
// database's audit finds every row change the operation committed. Outcomes: "ok", "conflict"
// (the other-user error, rolled back), "refused" (a database refusal that the operation may
// meet, rolled back), "gone" (the row had disappeared before the operation began), "error"
// (anything else: an unexpected database error, a refused reopening, a transaction left open).
// "seq" lines give the number the session took from a sequence in the tag's place.
int runWorker(const WorkerOrders &orders);

// A connection prepared as the host prepares its session (role, settings, company 1, the
// workstation's time zone), with every value bound; throws std::runtime_error.
PGconn *openHostSession(const QString &conninfo);

} // namespace kovar::reliability::test
