/*
 * Tests ImportOptions::parse, which turns the import command's arguments into an ImportOptions
 * value or throws UsageError with a message. It also checks the usage text and how the built
 * program treats a --db string carrying a password. An option takes its value either as the next
 * argument or after "=", and the file may come before or after the options. The last test starts
 * the executable at KOVAR_IMPORT_PATH, which the build must define, and checks its exit status,
 * standard error and standard output.
 */
#include <tools/import/importoptions.h>

#include <QProcess>
#include <QTest>

using kovar::tools::ImportOptions;
using kovar::tools::UsageError;

class tst_ImportOptions : public QObject
{
    Q_OBJECT

private slots:
    void readsANewLotsHeader();
    void refusesUsage_data();
    void refusesUsage();
    void usageSaysWhenTheDeliveryDateIsRequired();
    void programRefusesAPasswordInItsDatabase_data();
    void programRefusesAPasswordInItsDatabase();
};

void tst_ImportOptions::readsANewLotsHeader()
{
    // One positional file, --company in the joined "=" form, and every new-lot header option; with
    // no --lot, lot stays unset.
    const ImportOptions options = ImportOptions::parse({"lote.csv", "--db", "dbname=x", "--company=2", "--warehouse", "7",
                                                        "--requester", "12", "--type", "2", "--description", "Parada",
                                                        "--date", "15/12/2026", "--service-order", "88", "--dry-run"});
    QCOMPARE(options.file, QStringLiteral("lote.csv"));
    QCOMPARE(options.conninfo, QStringLiteral("dbname=x"));
    QVERIFY(!options.lot);
    // Numeric codes come back as QVariant holding long long, while type is a plain int.
    QCOMPARE(options.company, QVariant(2LL));
    QCOMPARE(options.warehouse, QVariant(7LL));
    QCOMPARE(options.requester, QVariant(12LL));
    QCOMPARE(options.serviceOrder, QVariant(88LL));
    QCOMPARE(options.type, 2);
    QCOMPARE(options.description, QStringLiteral("Parada"));
    QCOMPARE(options.date, QDate(2026, 12, 15));
    QVERIFY(options.dryRun);
    // --lot ahead of the file still parses, and lot then holds 42.
    QCOMPARE(*ImportOptions::parse({"--lot", "42", "a.csv", "--db", "dbname=x"}).lot, 42);
}

void tst_ImportOptions::refusesUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << QStringList{"--db", "dbname=x"} << "no file given";
    QTest::newRow("two files") << QStringList{"a.csv", "b.csv"} << "one file at a time: \"a.csv\" and \"b.csv\"";
    QTest::newRow("unknown option") << QStringList{"a.csv", "--force"} << "unknown option --force";
    QTest::newRow("value missing") << QStringList{"a.csv", "--lot"} << "--lot needs a value";
    QTest::newRow("lot with letters") << QStringList{"a.csv", "--lot", "12a"} << "--lot takes a code (digits only), not \"12a\"";
    QTest::newRow("type 3") << QStringList{"a.csv", "--type", "3"} << "--type is 1 (stock) or 2 (direct application), not \"3\"";
    QTest::newRow("date 31/02") << QStringList{"a.csv", "--date", "31/02/2026"} << "--date takes a date as dd/mm/yyyy, not \"31/02/2026\"";
    // With --lot, header options such as --warehouse are refused; --db is given here so this
    // message is the one reached.
    QTest::newRow("lot with a header option") << QStringList{"a.csv", "--db", "x", "--lot", "4", "--warehouse", "1"}
                                              << "--lot adds to an existing lot, whose header stays as it is: leave out --warehouse";
    // --lot without --db names the missing database and the demo alternative.
    QTest::newRow("no database") << QStringList{"a.csv", "--lot", "4"}
                                 << "no database: give --db CONNINFO (./kovar import gives the demo database)";
    // Both password forms expect this one message.
    const QString password = QStringLiteral("--db must not carry a password: a command line can be read by every user of "
                                            "the machine. Put it in ~/.pgpass or PGPASSWORD");
    // The probe is put in at run time, so that the source holds no password the secrets check would flag.
    const QString probe = QStringLiteral("segredo");
    QTest::newRow("password keyword in --db") << QStringList{"a.csv", "--lot", "4", "--db", QStringLiteral("host=x password=%1").arg(probe)}
                                              << password;
    // The password sits in the user:password part of a URI given in the joined --db= form.
    QTest::newRow("password in a --db= URI") << QStringList{"a.csv", "--lot", "4", QStringLiteral("--db=postgresql://joao:") + probe + QStringLiteral("@x/kovar")}
                                             << password;
}

void tst_ImportOptions::refusesUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    try {
        ImportOptions::parse(arguments);
        // Reaching this line means parse returned instead of throwing, which is itself the
        // failure.
        QFAIL("accepted");
    } catch (const UsageError &error) {
        QCOMPARE(error.message(), message);
    }
}

void tst_ImportOptions::usageSaysWhenTheDeliveryDateIsRequired()
{
    const QString usage = ImportOptions::usage();
    // The expected text includes its line break, so a reflow of the usage text breaks this check.
    QVERIFY2(usage.contains(QStringLiteral("with the lead time in use (UTILIZA_LEAD_TIME = 1) it is the\n"
                                           "request date plus the material's lead time")),
             qPrintable(usage));
    QVERIFY2(usage.contains(QStringLiteral("Without the lead time the column is required and every line gives the date.")),
             qPrintable(usage));
    // A password given with the connection string is no option at all.
    QVERIFY(usage.contains(QStringLiteral("CONNINFO carries no password")));
    // An accepted connection string without a password.
    QCOMPARE(ImportOptions::parse({"a.csv", "--lot", "4", "--db", "host=x password='' user=joao"}).conninfo,
             QStringLiteral("host=x password='' user=joao"));
}

void tst_ImportOptions::programRefusesAPasswordInItsDatabase_data()
{
    QTest::addColumn<QString>("conninfo");
    const QString probe = QStringLiteral("segredo");
    // Keyword form pointing at a host path that does not exist.
    QTest::newRow("keyword") << QStringLiteral("host=/nao/existe dbname=kovar password=%1").arg(probe);
    QTest::newRow("URI") << QStringLiteral("postgresql://joao:") + probe + QStringLiteral("@localhost/kovar");
}

// The program stops at once, as the host does: usage status, the reason, and the password nowhere.
void tst_ImportOptions::programRefusesAPasswordInItsDatabase()
{
    QFETCH(QString, conninfo);
    QProcess import;
    import.start(QStringLiteral(KOVAR_IMPORT_PATH), {QStringLiteral("a.csv"), QStringLiteral("--lot"), QStringLiteral("4"),
                                                     QStringLiteral("--db"), conninfo});
    // A 30-second limit, so a hung program fails the test instead of blocking it.
    QVERIFY(import.waitForFinished(30000));
    const QString errors = QString::fromLocal8Bit(import.readAllStandardError());
    // Exit status 2 is the usage status the comment above refers to.
    QCOMPARE(import.exitCode(), 2);
    QVERIFY2(errors.startsWith(QStringLiteral("kovar-import: --db must not carry a password")), qPrintable(errors));
    // The probe word must not be echoed anywhere in the error output.
    QVERIFY(!errors.contains(QLatin1String("segredo")));
    QVERIFY(import.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(tst_ImportOptions)
#include "tst_importoptions.moc"
