/*
 * Tests SearchWordCheck::check, which decides, for an operator, a case mode and a column type,
 * whether a search word can be used and in what form. Its Verdict holds a refusal message, empty
 * when the word is accepted, and the word to search with. Each data row gives either the expected
 * refusal or the expected word. The word is compared only when nothing was refused.
 */
#include <framework/search/searchwordcheck.h>

#include <QTest>

using kovar::framework::SearchWordCheck;
using kovar::framework::WordSearch;

namespace {

// PostgreSQL's numbers of the column types.
constexpr unsigned int Int2 = 21, Int4 = 23, Int8 = 20, Numeric = 1700, Float8 = 701, Date = 1082,
                       Timestamp = 1114, Text = 25;

} // namespace

class tst_SearchWordCheck : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
};

void tst_SearchWordCheck::check_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("mode");
    QTest::addColumn<unsigned int>("type");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("refusal"); // empty: searched
    QTest::addColumn<QString>("searched");
    const int identical = int(WordSearch::CaseMode::Identical), upper = int(WordSearch::CaseMode::Upper);
    const QString number = SearchWordCheck::invalidNumberMessage();
    const QString date = SearchWordCheck::invalidDateMessage();
    const QString nul = SearchWordCheck::nulCharacterMessage();
    // A text column takes any word unchanged, including quotes and comment marks.
    QTest::newRow("text column: any word") << "=" << identical << Text << "'; --" << QString() << "'; --";
    // LIKE operators and the non-identical case modes read the column as text, so even an
    // out-of-range number or an impossible date passes unchanged.
    QTest::newRow("LIKE reads the column as text") << "Contendo" << identical << Int4 << "1e309" << QString() << "1e309";
    QTest::newRow("case modes read the column as text") << "=" << upper << Date << "31/02" << QString() << "31/02";
    // Integers are trimmed and may carry a sign. The range follows the column type: 99999999999999
    // is refused for int4 but kept for int8, and 40000 is refused for int2.
    QTest::newRow("integer") << "=" << identical << Int4 << " 42 " << QString() << "42";
    QTest::newRow("integer with sign") << ">=" << identical << Int4 << "-7" << QString() << "-7";
    QTest::newRow("integer past int4") << "=" << identical << Int4 << "99999999999999" << number << QString();
    QTest::newRow("the same in int8") << "=" << identical << Int8 << "99999999999999" << QString() << "99999999999999";
    QTest::newRow("past int2") << "=" << identical << Int2 << "40000" << number << QString();
    // An exponent, or any other text in an integer, gets the number refusal.
    QTest::newRow("exponent in an integer") << "=" << identical << Int4 << "1e3" << number << QString();
    QTest::newRow("words in an integer") << "=" << identical << Int4 << "1 OR 1=1" << number << QString();
    // A decimal comma becomes a point, so 1,5 is searched as 1.5. Exponent forms and NaN get the
    // number refusal.
    QTest::newRow("decimal comma") << "=" << identical << Numeric << "1,5" << QString() << "1.5";
    QTest::newRow("decimal point") << "<" << identical << Float8 << "-0.25" << QString() << "-0.25";
    QTest::newRow("exponent in a decimal") << "=" << identical << Numeric << "1e309" << number << QString();
    QTest::newRow("NaN in a decimal") << "=" << identical << Numeric << "NaN" << number << QString();
    // Dates are read as dd/MM/yyyy and returned in ISO order, so 28/02/2026 becomes 2026-02-28.
    // Impossible days, day zero, the ISO form itself and a trailing time get the date refusal.
    QTest::newRow("date as shown") << "=" << identical << Date << "28/02/2026" << QString() << "2026-02-28";
    QTest::newRow("no such day") << "=" << identical << Date << "31/02/2026" << date << QString();
    QTest::newRow("day zero") << "=" << identical << Date << "00/00/0000" << date << QString();
    QTest::newRow("ISO date is not the shown form") << "=" << identical << Date << "2026-02-28" << date << QString();
    QTest::newRow("time on a date column") << "=" << identical << Date << "28/02/2026 10:00" << date << QString();
    // A timestamp accepts a time given as hours and minutes, takes midnight when none is given,
    // and comes back with seconds added. An hour of 25 gets the date refusal.
    QTest::newRow("moment") << ">" << identical << Timestamp << "28/02/2026 10:30" << QString() << "2026-02-28 10:30:00";
    QTest::newRow("moment without time") << ">" << identical << Timestamp << "28/02/2026" << QString() << "2026-02-28 00:00:00";
    QTest::newRow("impossible time") << ">" << identical << Timestamp << "28/02/2026 25:00" << date << QString();
    // A NUL character gets its own refusal, even where the column is read as text. In a number
    // column it is reported in place of the number refusal.
    QTest::newRow("NUL with LIKE") << "Contendo" << identical << Text << QStringLiteral("a") + QChar(u'\0') << nul << QString();
    QTest::newRow("NUL in a number") << "=" << identical << Int4 << QStringLiteral("1") + QChar(u'\0') << nul << QString();
}

void tst_SearchWordCheck::check()
{
    QFETCH(QString, op);
    QFETCH(int, mode);
    QFETCH(unsigned int, type);
    QFETCH(QString, word);
    QFETCH(QString, refusal);
    QFETCH(QString, searched);
    const SearchWordCheck::Verdict verdict = SearchWordCheck::check(op, word, WordSearch::CaseMode(mode), type);
    QCOMPARE(verdict.refusal, refusal);
    if (refusal.isEmpty())
        QCOMPARE(verdict.word, searched);
}

QTEST_GUILESS_MAIN(tst_SearchWordCheck)
#include "tst_searchwordcheck.moc"
