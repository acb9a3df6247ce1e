#pragma once

#include <QString>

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
// Log lines, tab-separated: operation, row key, token read, token written, outcome, details.
// Tokens are the lot description or the request remark, unique per write. Outcomes: "ok",
// "conflict" (the other-user error, rolled back), "refused" (another database refusal, rolled
// back), "gone" (the row had disappeared before the operation began), "error" (anything else).
// "seq" lines list the numbers the session took from the sequences. Closings and reopenings are
// logged under the key "C" + lot number with the state read and the state written ("ABERTA",
// "FECHADA").
int runWorker(const WorkerOrders &orders);

} // namespace kovar::reliability::test
