/*
 * Tests how Field reads server values and how Param writes them, against a live database supplied
 * by DbFixture. Read rows pair an SQL expression with the DataType and the QVariant a field must
 * give, including the variant's type when the value is null. The same rows are reused to check
 * that every Field reader agrees between browsing a record and editing it. Write rows bind a value
 * through one Param setter, store it in a fresh one-column table, and compare the server's own
 * text of what was stored. Other tests cover null parameters, session time-zone and date-style
 * settings, and text and display formatting.
 */
#include "dbfixture.h"

#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>

#include <QtTest>

using namespace kovar::db;

// Registers DataType with Qt's meta-type system so it can be a column of the QTest data tables.
Q_DECLARE_METATYPE(kovar::db::DataType)

class TestValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void read_data();
    void read();
    void readersAgreeWhileBrowsingAndEditing_data();
    void readersAgreeWhileBrowsingAndEditing();
    void readersAcrossRowsWithNulls();
    void write_data();
    void write();
    void looseNumbersMatchIntegerColumns_data();
    void looseNumbersMatchIntegerColumns();
    void bytesSurviveEveryByte();
    void timestampsKeepTheirWallClock();
    void nullParamsOfEveryType();
    void datesOfAnotherStyleAreRefusedNotNulled();
    void fieldTextForms_data();
    void fieldTextForms();
    void displayFormats_data();
    void displayFormats();

private:
    // Recreates t_write with one column of the given type, then inserts one row through the
    // parameter that bind fills. It reads the row back as the field's value and as the server's
    // text form, and returns the pair as a QVariantList inside a QVariant; callers use toList().
    QVariant readBack(const QString &column, const QString &sqlType, const std::function<void(Param &)> &bind);

    kovar::test::DbFixture *m_db = nullptr;
};

void TestValues::initTestCase()
{
    m_db = new kovar::test::DbFixture;
    m_db->exec("create table t_codes (codigo integer primary key, nome text)");
    // Codes 1 and 2; looseNumbersMatchIntegerColumns looks up code 1.
    m_db->exec("insert into t_codes values (1, 'um'), (2, 'dois')");
}

void TestValues::read_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<DataType>("type");
    QTest::addColumn<QVariant>("expected");

    // The expected variant is null but typed, so a null field must still carry its column's type;
    // read() compares metaType as well as nullness.
    QTest::newRow("null integer") << "null::int" << DataType::Integer << QVariant(QMetaType::fromType<qint64>());
    QTest::newRow("null text") << "null::text" << DataType::String << QVariant(QMetaType::fromType<QString>());
    QTest::newRow("text with accents") << "'São Paulo'::varchar(20)" << DataType::String << QVariant("São Paulo");
    // Empty text is a value, distinct from null.
    QTest::newRow("empty text is not null") << "''::text" << DataType::String << QVariant(QString(""));
    // char(4) keeps its trailing blanks.
    QTest::newRow("char padded") << "'ab'::char(4)" << DataType::String << QVariant("ab  ");
    // Every integer width reads as qint64.
    QTest::newRow("int2") << "(-7)::int2" << DataType::Integer << QVariant(qint64(-7));
    QTest::newRow("int4") << "2147483647::int4" << DataType::Integer << QVariant(qint64(2147483647));
    QTest::newRow("int8") << "(-9000000000123)::int8" << DataType::Integer << QVariant(qint64(-9000000000123));
    QTest::newRow("float8") << "0.1::float8" << DataType::Float << QVariant(0.1);
    QTest::newRow("float4") << "1.5::float4" << DataType::Float << QVariant(1.5);
    // Numeric columns report DataType::Numeric while their value arrives as a double.
    QTest::newRow("numeric money") << "1234567.89::numeric(14,2)" << DataType::Numeric << QVariant(1234567.89);
    QTest::newRow("numeric negative") << "(-0.05)::numeric" << DataType::Numeric << QVariant(-0.05);
    QTest::newRow("boolean") << "true" << DataType::Boolean << QVariant(true);
    QTest::newRow("date") << "date '2024-02-29'" << DataType::Date << QVariant(QDate(2024, 2, 29));
    QTest::newRow("timestamp with fraction")
        << "timestamp '2024-02-29 23:59:58.125'" << DataType::DateTime
        << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 125)));
    QTest::newRow("timestamp(0) at midnight")
        << "timestamp(0) '2023-12-31 00:00:00'" << DataType::DateTime
        << QVariant(QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
    QTest::newRow("time") << "time '10:20:30'" << DataType::Time << QVariant(QTime(10, 20, 30));
    QTest::newRow("bytea") << "'\\x00ff41'::bytea" << DataType::Bytes << QVariant(QByteArray("\x00\xff" "A", 3));
    // A type with no mapping of its own, such as interval, reads as its server text.
    QTest::newRow("interval read as text") << "interval '1 day'" << DataType::String << QVariant("1 day");
    QTest::newRow("text ascii") << "'Material 123'::text" << DataType::String << QVariant("Material 123");
    QTest::newRow("text two-byte letters") << "'Ação, pé, número'::text" << DataType::String
                                           << QVariant("Ação, pé, número");
    QTest::newRow("text three-byte signs") << "'preço € 5 – 日本'::text" << DataType::String
                                           << QVariant("preço € 5 – 日本");
    QTest::newRow("text four-byte emoji") << "'caixa 📦 ok'::text" << DataType::String << QVariant("caixa 📦 ok");
    // The expected value is built with QString::fromUtf8, so it matches whatever Qt does with a
    // leading byte order mark.
    QTest::newRow("text with a byte order mark, read as Qt reads it") << "E'\\uFEFFinício'::text" << DataType::String
                                               << QVariant(QString::fromUtf8("\xEF\xBB\xBF" "in\xC3\xAD" "cio"));
    // 600 characters, all of them sharing two-byte letters, to cover a long multi-byte value.
    QTest::newRow("text long accented") << "repeat('ção', 200)" << DataType::String
                                        << QVariant(QString("ção").repeated(200));
}

void TestValues::read()
{
    QFETCH(QString, expression);
    QFETCH(DataType, type);
    QFETCH(QVariant, expected);

    Query q("Data_Base");
    q.sql() << "select " + expression + " as v";
    q.open();
    // Looked up as V while the column is v, so field lookup must ignore case.
    Field *v = q.fieldByName("V");
    QCOMPARE(v->dataType(), type);
    QCOMPARE(v->isNull(), expected.isNull());
    // Comparing metaType catches a null that has lost its column's type.
    QCOMPARE(v->value().metaType(), expected.metaType());
    QCOMPARE(v->value(), expected);
    // Right after open, the old value equals the current one.
    QCOMPARE(v->oldValue(), expected);
}

namespace {

// What every reader of a field gives, or "throws" when it refuses the value.
QVariantList readings(const Field *field)
{
    // Turns a DbError from a reader into the string "throws", so refusals can be compared like
    // values; other exceptions pass through.
    auto attempt = [](const std::function<QVariant()> &read) {
        try {
            return read();
        } catch (const DbError &) {
            return QVariant(QStringLiteral("throws"));
        }
    };
    // Index 0 is value() and the last entry is displayText(); browsing and editing are compared
    // entry by entry in this order.
    return {
        attempt([&] { return field->value(); }),
        attempt([&] { return QVariant(field->isNull()); }),
        attempt([&] { return QVariant(field->asString()); }),
        attempt([&] { return QVariant(field->asInteger()); }),
        attempt([&] { return QVariant(field->asFloat()); }),
        attempt([&] { return QVariant(field->asBoolean()); }),
        attempt([&] { return QVariant(field->asDate()); }),
        attempt([&] { return QVariant(field->asDateTime()); }),
        attempt([&] { return QVariant(field->asBytes()); }),
        attempt([&] { return QVariant(field->displayText()); }),
    };
}

} // namespace

// Browsing reads the stored record directly; editing reads the edit buffer through the general
// conversions. Both must give the same answers for every type.
void TestValues::readersAgreeWhileBrowsingAndEditing_data()
{
    // Reuses read's rows; only expression and expected are fetched here, and the type column goes
    // unread.
    read_data();
}

void TestValues::readersAgreeWhileBrowsingAndEditing()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);

    Query q("Data_Base");
    q.setCachedUpdates(true);
    q.sql() << "select " + expression + " as v";
    q.open();
    const QVariantList browsing = readings(q.field(0));
    QCOMPARE(browsing.at(0), expected);
    // After edit(), reads go through the edit buffer, so every reader is asked again there.
    q.edit();
    QCOMPARE(q.state(), DataSetState::Edit);
    const QVariantList editing = readings(q.field(0));
    for (qsizetype i = 0; i < browsing.size(); ++i) {
        // Type and value must both match, including the "throws" marker where a reader refuses.
        QCOMPARE(browsing.at(i).metaType(), editing.at(i).metaType());
        QCOMPARE(browsing.at(i), editing.at(i));
    }
}

// A walk over rows where nulls come and go: each reader sees its own row, nulls included, and a
// changed record reads its new values.
void TestValues::readersAcrossRowsWithNulls()
{
    Query q("Data_Base");
    q.setCachedUpdates(true);
    // In row g, s is null on even g, x on multiples of 3, d on odd g and t on multiples of 4. For
    // example, g = 6 has s and x null, d six days on and t at 14:00.
    q.sql() << "select g as n, case when g % 2 = 0 then null else 'item ' || g end as s,"
            << "  case when g % 3 = 0 then null else g * 1.25 end::numeric(10,2) as x,"
            << "  case when g % 2 = 1 then null else date '2024-01-01' + g end as d,"
            << "  case when g % 4 = 0 then null else timestamp '2024-01-01 08:00' + g * interval '1 hour' end as t"
            << "from generate_series(1, 12) g order by g";
    q.open();
    int rows = 0;
    for (; !q.eof(); q.next()) {
        const int g = int(q.field(0)->asInteger());
        // Rows arrive in order 1 to 12, one per next().
        QCOMPARE(g, ++rows);
        QCOMPARE(q.field(1)->isNull(), g % 2 == 0);
        // A null reads as an empty string, 0.0, or an invalid QDate or QDateTime from the typed
        // readers.
        QCOMPARE(q.field(1)->asString(), g % 2 == 0 ? QString() : QString("item %1").arg(g));
        QCOMPARE(q.field(2)->isNull(), g % 3 == 0);
        QCOMPARE(q.field(2)->asFloat(), g % 3 == 0 ? 0.0 : g * 1.25);
        QCOMPARE(q.field(3)->asDate(), g % 2 == 1 ? QDate() : QDate(2024, 1, 1).addDays(g));
        QCOMPARE(q.field(4)->asDateTime(),
                 g % 4 == 0 ? QDateTime() : QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(3600 * g));
        // The hour is 8 + g, wrapped at 24; g = 11 gives 19:00, and multiples of 4 are null and
        // compare with an invalid QTime.
        QCOMPARE(q.field(4)->asDateTime().time(), g % 4 == 0 ? QTime() : QTime((8 + g) % 24, 0));
    }
    QCOMPARE(rows, 12);
    // Record numbers start at 1: record 5 holds g = 5, as the last check shows.
    q.setRecNo(3);
    q.edit();
    q.field(1)->setAsString("changed");
    // clear() makes x null; after post, the field reads as null and its float as 0.0.
    q.field(2)->clear();
    q.post();
    // Moving away and back shows the posted values are kept in the dataset's record, not only in
    // the edit buffer.
    q.first();
    q.setRecNo(3);
    QCOMPARE(q.field(1)->asString(), QString("changed"));
    QVERIFY(q.field(2)->isNull());
    QCOMPARE(q.field(2)->asFloat(), 0.0);
    q.setRecNo(5);
    // Untouched rows keep their original values.
    QCOMPARE(q.field(1)->asString(), QString("item 5"));
}

QVariant TestValues::readBack(const QString &column, const QString &sqlType, const std::function<void(Param &)> &bind)
{
    // Dropped and recreated on each call so the table holds only the row written here.
    m_db->exec("drop table if exists t_write");
    m_db->exec(QString("create table t_write (%1 %2)").arg(column, sqlType));
    Query insert("Data_Base");
    insert.sql() << QString("insert into t_write (%1) values (:%1)").arg(column);
    bind(insert.paramByName(column));
    insert.execSql();
    Query select("Data_Base");
    // The ::text cast returns the server's own text for the stored value, which write() compares.
    select.sql() << "select " + column + ", " + column + "::text as as_text from t_write";
    select.open();
    return QVariantList{select.field(0)->value(), select.field(1)->value()};
}

void TestValues::write_data()
{
    QTest::addColumn<QString>("sqlType");
    QTest::addColumn<QString>("setter");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("serverText");

    // Quotes, semicolons and dashes arrive as data, because the value is bound as a parameter
    // rather than spliced into the SQL.
    QTest::newRow("text into text") << "text" << "string" << QVariant("O'Brien; drop table x --") << "O'Brien; drop table x --";
    QTest::newRow("integer into integer") << "integer" << "integer" << QVariant(qint64(42)) << "42";
    // numeric(10,2) prints two decimals, so 42 reads back as 42.00.
    QTest::newRow("integer into numeric") << "numeric(10,2)" << "integer" << QVariant(qint64(42)) << "42.00";
    QTest::newRow("float into numeric keeps cents") << "numeric(14,2)" << "float" << QVariant(1234567.89) << "1234567.89";
    QTest::newRow("float into float8") << "float8" << "float" << QVariant(0.1) << "0.1";
    // The whole float 7.0 is stored in the integer column as 7.
    QTest::newRow("whole float into integer") << "integer" << "float" << QVariant(7.0) << "7";
    // Passed as text, the value keeps all 21 digits, more than a double can hold.
    QTest::newRow("numeric text exact")
        << "numeric(30,4)" << "numeric" << QVariant("12345678901234567.8901") << "12345678901234567.8901";
    // A decimal comma is accepted: 10,5 is stored and printed as 10.50.
    QTest::newRow("numeric with decimal comma") << "numeric(10,2)" << "numeric" << QVariant("10,5") << "10.50";
    QTest::newRow("text into integer") << "integer" << "string" << QVariant("15") << "15";
    QTest::newRow("date into date") << "date" << "date" << QVariant(QDate(2024, 2, 29)) << "2024-02-29";
    QTest::newRow("date into timestamp") << "timestamp(0)" << "date" << QVariant(QDate(2024, 2, 29)) << "2024-02-29 00:00:00";
    QTest::newRow("datetime into timestamp")
        << "timestamp" << "datetime" << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 600))) << "2024-01-02 03:04:05.6";
    QTest::newRow("boolean") << "boolean" << "boolean" << QVariant(true) << "true";
    QTest::newRow("bytes") << "bytea" << "bytes" << QVariant(QByteArray("\x01\x00\x02", 3)) << "\\x010002";
}

void TestValues::write()
{
    QFETCH(QString, sqlType);
    QFETCH(QString, setter);
    QFETCH(QVariant, input);
    QFETCH(QString, serverText);

    const QVariantList back = readBack("c", sqlType, [&](Param &p) {
        // Picks the Param setter named by the row and converts the input variant to that setter's
        // argument type.
        if (setter == "string") p.setAsString(input.toString());
        else if (setter == "integer") p.setAsInteger(input.toLongLong());
        else if (setter == "float") p.setAsFloat(input.toDouble());
        else if (setter == "numeric") p.setAsNumeric(input.toString());
        else if (setter == "date") p.setAsDate(input.toDate());
        else if (setter == "datetime") p.setAsDateTime(input.toDateTime());
        else if (setter == "boolean") p.setAsBoolean(input.toBool());
        else if (setter == "bytes") p.setAsBytes(input.toByteArray());
    }).toList();
    // Only the server's text form is compared, since it shows exactly what was stored.
    QCOMPARE(back.at(1).toString(), serverText);
}

void TestValues::looseNumbersMatchIntegerColumns_data()
{
    QTest::addColumn<QVariant>("key");
    // The float 1.0, the text "1" and the integer 1 must each match code 1.
    QTest::newRow("float 1.0") << QVariant(1.0);
    QTest::newRow("text 1") << QVariant(QString("1"));
    QTest::newRow("integer 1") << QVariant(qint64(1));
}

void TestValues::looseNumbersMatchIntegerColumns()
{
    QFETCH(QVariant, key);
    Query q("Data_Base");
    q.sql() << "select nome from t_codes where codigo = :p";
    q.paramByName("p").setValue(key);
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.fieldByName("nome")->asString(), QStringLiteral("um"));
}

void TestValues::bytesSurviveEveryByte()
{
    // All 256 byte values in order, zero included.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    const QVariantList back = readBack("b", "bytea", [&](Param &p) { p.setAsBytes(all); }).toList();
    QCOMPARE(back.at(0).toByteArray(), all);
}

void TestValues::timestampsKeepTheirWallClock()
{
    // A wall-clock time that does not exist in some zones' DST changes, under another session zone.
    const QDateTime moment(QDate(2024, 3, 10), QTime(2, 30, 0));
    m_db->exec("set timezone = 'UTC'");
    const QVariantList back = readBack("ts", "timestamp", [&](Param &p) { p.setAsDateTime(moment); }).toList();
    // Reset before the checks, so a failing QCOMPARE cannot leave the UTC zone set for later
    // tests.
    m_db->exec("reset timezone");
    QCOMPARE(back.at(0).toDateTime().date(), moment.date());
    QCOMPARE(back.at(0).toDateTime().time(), moment.time());
    // The stored text must show the same wall-clock time that was bound, with no zone shift.
    QCOMPARE(back.at(1).toString(), QStringLiteral("2024-03-10 02:30:00"));
}

void TestValues::datesOfAnotherStyleAreRefusedNotNulled()
{
    // Read as null, such a date would be written back as null by the next save.
    m_db->exec("set datestyle = 'SQL, MDY'");
    Query query(QStringLiteral("Data_Base"));
    query.setSql(QStringLiteral("select date '2024-03-10' d, 'infinity'::timestamp i"));
    bool refused = false;
    try {
        query.open();
    } catch (const DbError &error) {
        // 22007 is the SQLSTATE for an invalid datetime format; any other error leaves refused
        // false.
        refused = error.sqlState() == QLatin1String("22007");
    }
    // Restored before QVERIFY2 so a failure cannot leave the unparsed style in place; the second
    // open then runs under ISO style.
    m_db->exec("set datestyle = 'ISO, DMY'");
    QVERIFY2(refused, "a date the reader cannot parse must raise, not read as null");
    query.open();
    QCOMPARE(query.fieldByName(QStringLiteral("d"))->asDate(), QDate(2024, 3, 10));
    // Under ISO style the 'infinity' timestamp is accepted and reads as null.
    QVERIFY(query.fieldByName(QStringLiteral("i"))->isNull());
}

void TestValues::nullParamsOfEveryType()
{
    Query q("Data_Base");
    // :e has no cast and is never bound.
    q.sql() << "select :a::int is null, :b::date is null, :c::text is null, :d::bytea is null, :e is null";
    q.paramByName("a").setAsInteger(5);
    // clear() nulls the value but keeps the Integer type, as the final check shows.
    q.paramByName("a").clear();
    // An invalid QDate binds as null.
    q.paramByName("b").setAsDate(QDate());
    q.paramByName("c").setValue(QVariant());
    q.paramByName("d").setNull(DataType::Bytes);
    q.open();
    // Every column must be true; the failing index becomes the message.
    for (int i = 0; i < 5; ++i)
        QVERIFY2(q.field(i)->asBoolean(), qPrintable(QString::number(i)));
    QCOMPARE(q.paramByName("a").dataType(), DataType::Integer);
}

void TestValues::fieldTextForms_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");

    // asString shows dates day first, and a timestamp at midnight as the date alone.
    QTest::newRow("date") << "date '2024-01-05'" << "05/01/2024" << 0.0;
    QTest::newRow("datetime at midnight shows the date") << "timestamp '2024-01-05 00:00'" << "05/01/2024" << 0.0;
    QTest::newRow("datetime") << "timestamp '2024-01-05 13:14:15'" << "05/01/2024 13:14:15" << 0.0;
    // numeric drops trailing zeros in asString, so 1.50 shows as 1.5.
    QTest::newRow("numeric trailing zeros") << "1.50::numeric(10,2)" << "1.5" << 1.5;
    QTest::newRow("whole numeric") << "3::numeric" << "3" << 3.0;
    QTest::newRow("integer") << "12" << "12" << 12.0;
    QTest::newRow("null") << "null::numeric" << "" << 0.0;
}

void TestValues::fieldTextForms()
{
    QFETCH(QString, expression);
    QFETCH(QString, text);
    QFETCH(double, number);

    Query q("Data_Base");
    q.sql() << "select " + expression + " as v";
    q.open();
    QCOMPARE(q.field(0)->asString(), text);
    // A number of 0.0 marks rows whose asFloat is not checked.
    if (number != 0.0)
        QCOMPARE(q.field(0)->asFloat(), number);
}

void TestValues::displayFormats_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");

    // Output uses a dot for thousands and a comma for decimals, so 1234567.891 rounds to
    // 1.234.567,89.
    QTest::newRow("money with thousands") << "1234567.891::numeric" << "#,##0.00" << "1.234.567,89";
    QTest::newRow("no thousands") << "1234.5::float8" << "0.000" << "1234,500";
    QTest::newRow("integer as whole") << "42" << "#,##0" << "42";
    QTest::newRow("date") << "date '2024-03-01'" << "dd/MM/yyyy" << "01/03/2024";
    QTest::newRow("null shows nothing") << "null::numeric" << "#,##0.00" << "";
    // With no format, numeric and float values still use the session's decimal comma, while an
    // integer shows as plain digits.
    QTest::newRow("no format: the session's decimal separator") << "2.5::numeric" << "" << "2,5";
    QTest::newRow("float without a format") << "13.5::float8" << "" << "13,5";
    QTest::newRow("integer without a format") << "1250" << "" << "1250";
}

void TestValues::displayFormats()
{
    QFETCH(QString, expression);
    QFETCH(QString, format);
    QFETCH(QString, shown);

    Query q("Data_Base");
    q.sql() << "select " + expression + " as v";
    q.open();
    q.field(0)->setDisplayFormat(format);
    QCOMPARE(q.field(0)->displayText(), shown);
}

QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
