/*
 * Data-driven checks of DateFormat in both directions. toText writes day/month/year with zero
 * padding, a midnight value without a time, and an invalid value as empty text. toDate accepts
 * only a day-first date with a four-digit year, ignores surrounding blanks, and returns an invalid
 * QDate for anything else.
 */
#include <session/dateformat.h>

#include <QtTest>

using kovar::session::DateFormat;

class tst_DateFormat : public QObject
{
    Q_OBJECT

private slots:
    void dateToText_data();
    void dateToText();
    void textToDate_data();
    void textToDate();
};

void tst_DateFormat::dateToText_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("day and month padded") << QDateTime(QDate(2024, 3, 5), QTime(0, 0)) << "05/03/2024";
    QTest::newRow("with a time of day") << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)) << "31/12/2024 23:59:59";
    QTest::newRow("invalid is empty") << QDateTime() << "";
}

void tst_DateFormat::dateToText()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, text);
    QCOMPARE(DateFormat::toText(value), text);
    // For a valid value, the date-only overload gives the first ten characters, e.g. "31/12/2024
    // 23:59:59" gives "31/12/2024".
    if (value.isValid())
        QCOMPARE(DateFormat::toText(value.date()), text.left(10));
}

void tst_DateFormat::textToDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("day first") << "05/03/2024" << QDate(2024, 3, 5);
    QTest::newRow("blanks around") << " 29/02/2024 " << QDate(2024, 2, 29);
    QTest::newRow("no such day") << "30/02/2024" << QDate();
    // Read day-first, 12/31 asks for month 31, which does not exist.
    QTest::newRow("month first is refused") << "12/31/2024" << QDate();
    QTest::newRow("two-digit year is refused") << "05/03/24" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void tst_DateFormat::textToDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(DateFormat::toDate(text), date);
}

QTEST_GUILESS_MAIN(tst_DateFormat)
#include "tst_dateformat.moc"
