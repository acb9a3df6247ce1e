#pragma once

#include "wordsearch.h"

#include <QString>

namespace kovar::framework {

// Whether a typed search word can be compared with the searched column, before the search goes
// to the server. The LIKE operators and the upper- and lower-case modes compare the column's
// text, so any word fits them. A comparison in the identical mode ("=", "<", ...) compares with
// the column's own type: the word must then be a number that type holds or a date as the grid
// shows it, and it is handed on in the one form the server reads the same way whatever the
// session's settings. No word may hold the NUL character, which a database text cannot hold.
class SearchWordCheck
{
public:
    struct Verdict
    {
        QString refusal; // the message that refuses the word; empty when it can be searched
        QString word;    // the word to search, normalised for a typed comparison
    };

    static QString invalidNumberMessage();
    static QString invalidDateMessage();
    static QString nulCharacterMessage();

    // `typeOid` is the PostgreSQL type of the searched column (0 when unknown: read as text).
    static Verdict check(const QString &operador, const QString &word, WordSearch::CaseMode mode,
                         unsigned int typeOid);

private:
    static Verdict checkInteger(const QString &word, unsigned int typeOid);
    static Verdict checkDecimal(const QString &word);
    static Verdict checkDate(const QString &word, bool withTime);
};

} // namespace kovar::framework
