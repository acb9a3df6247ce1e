#pragma once

#include <QString>

namespace kovar::reliability::test {

// One session of the module in a process of its own that does one step at a time, as its
// conductor (the test) tells it on standard input, one command a line, and answers each on
// standard output with one line "OUTCOME<TAB>DETAILS" once the step has ended: "ok", "conflict"
// (the other-user error), "refused" (another database error; details begin with its SQLSTATE) or
// "error". The conductor orders the steps of several sessions, so collisions happen in a fixed
// order without any waiting on the clock.
//
// Commands (tab-separated):
//   lot ID                  the browser's list read again and the lot found, with the lot screen's
//                           request list of the lot (as the lot screen reads them when it shows)
//   header WAREHOUSE REMARK the lot's warehouse and internal-use remark changed and the lot saved
//                           (the browser's save rules: its requests take the header)
//   request YEAR NUMBER     that request of the lot read for a change (as the editor reads it)
//   save-request REMARK QTY the request read changed and saved
//   close, reopen           "Fechar" / "Reabrir" on the lot read, every question answered "Sim";
//                           a refused reopening answers "refused" with the message shown
//   approve YEAR NUMBER     the request approved, as the approvers of the suite do it
//   approve-nowait YEAR NUMBER  the same, refused at once (55P03) while another session holds it
class SteppedSession
{
public:
    static int run(const QString &conninfo);
};

} // namespace kovar::reliability::test
