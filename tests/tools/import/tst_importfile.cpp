#include <tools/import/importfile.h>

#include <QTest>

using kovar::tools::ImportFile;
using kovar::tools::ImportLine;

class tst_ImportFile : public QObject
{
    Q_OBJECT

private slots:
    void readsColumnsByNameInAnyOrder();
    void readsSpreadsheetForms_data();
    void readsSpreadsheetForms();
    void refusesWithLineNumbers_data();
    void refusesWithLineNumbers();
    void reportsEveryRefusedLineAtOnce();
    void refusesAMissingFile();
};

void tst_ImportFile::readsColumnsByNameInAnyOrder()
{
    // The header order differs from the order of ImportLine's fields. In the remark, doubled
    // quotes unescape to one and a comma inside quotes stays in the field. The third row stops
    // after material.
    const ImportFile file = ImportFile::read(
        "quantidade,observacao,material,previsao_entrega,marca,conta,objeto_custo\n"
        "2.5,\"Rolamento \"\"6205\"\", caixa\",1001,20/12/2026,SKF,3101,17\n"
        "1,,1002\n");
    // On failure the message is the first refusal's text; value(0) gives a default refusal instead
    // of failing when the list is empty.
    QVERIFY2(file.ok(), qPrintable(file.refusals().value(0).text()));
    QCOMPARE(file.lines().size(), 2);
    const ImportLine &first = file.lines().at(0);
    QCOMPARE(first.line, 2);
    QCOMPARE(first.material, 1001);
    QCOMPARE(first.quantidade, 2.5);
    QCOMPARE(first.observacao, QStringLiteral("Rolamento \"6205\", caixa"));
    QCOMPARE(first.previsaoEntrega, QDate(2026, 12, 20));
    QCOMPARE(first.marca, QStringLiteral("SKF"));
    // conta and objeto_custo are expected as QVariant holding long long, matching how the reader
    // stores the codes.
    QCOMPARE(first.conta, QVariant(3101LL));
    QCOMPARE(first.objetoCusto, QVariant(17LL));
    // Trailing fields a spreadsheet left out read as empty.
    const ImportLine &second = file.lines().at(1);
    QCOMPARE(second.line, 3);
    // A field left out reads as null, not as zero or an empty date.
    QVERIFY(second.previsaoEntrega.isNull());
    QVERIFY(second.conta.isNull());
    QVERIFY(second.objetoCusto.isNull());
}

void tst_ImportFile::readsSpreadsheetForms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<double>("quantidade");
    QTest::addColumn<QString>("observacao");
    QTest::addColumn<int>("line");

    // A semicolon separator goes with a decimal comma: "1,25" reads as 1.25.
    QTest::newRow("semicolons and decimal comma") << QByteArray("material;quantidade\n1001;1,25\n") << 1.25 << QString() << 2;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFmaterial,quantidade\n1001,3\n") << 3.0 << QString() << 2;
    QTest::newRow("CR LF line ends") << QByteArray("material,quantidade\r\n1001,0.001\r\n") << 0.001 << QString() << 2;
    QTest::newRow("blank lines skipped") << QByteArray("material,quantidade\n\n\n1001,4\n\n") << 4.0 << QString() << 4;
    // A quoted CR LF inside the remark comes back as a single LF, and the record keeps the line
    // number where it starts.
    QTest::newRow("remark over two lines")
        << QByteArray("material,quantidade,observacao\n1001,1,\"first\r\nsecond\"\n") << 1.0
        << QStringLiteral("first\nsecond") << 2;
    // Header names match without regard to case, and spaces around names and values are trimmed.
    QTest::newRow("header in capitals, spaces around values")
        << QByteArray("MATERIAL , Quantidade\n 1001 , 7 \n") << 7.0 << QString() << 2;
    // Multi-byte UTF-8 in a remark must come back unchanged as the same QString.
    QTest::newRow("non-Latin remark")
        << QByteArray("material,quantidade,observacao\n1001,1,\xE6\xB8\xAC\xE8\xA9\xA6 \xF0\x9F\x94\xA7\n") << 1.0
        << QString::fromUtf8("\xE6\xB8\xAC\xE8\xA9\xA6 \xF0\x9F\x94\xA7") << 2;
}

void tst_ImportFile::readsSpreadsheetForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(double, quantidade);
    QFETCH(QString, observacao);
    QFETCH(int, line);
    const ImportFile file = ImportFile::read(bytes);
    QVERIFY2(file.ok(), qPrintable(file.refusals().value(0).text()));
    QCOMPARE(file.lines().size(), 1);
    QCOMPARE(file.lines().first().quantidade, quantidade);
    QCOMPARE(file.lines().first().observacao, observacao);
    QCOMPARE(file.lines().first().line, line);
}

void tst_ImportFile::refusesWithLineNumbers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal");

    // A five-column header shared by most rows, so the field-count and per-column refusals have a
    // known shape; data rows with fewer fields are still accepted.
    const QByteArray header("material,quantidade,observacao,marca,previsao_entrega\n");
    QTest::newRow("empty file") << QByteArray() << "line 1: the file is empty: it needs a header row and at least one line";
    QTest::newRow("only blank lines") << QByteArray("\n\r\n") << "line 1: the file is empty: it needs a header row and at least one line";
    QTest::newRow("header only") << header << "line 1: the file has a header and no lines";
    QTest::newRow("missing required column") << QByteArray("material,marca\n1001,SKF\n")
                                             << "line 1: the required column \"quantidade\" is missing";
    QTest::newRow("unknown column") << QByteArray("material,quantidade,preco\n1001,1,9\n")
                                    << "line 1: unknown column \"preco\" (the columns are: material, quantidade, previsao_entrega, observacao, marca, conta, objeto_custo)";
    QTest::newRow("column twice") << QByteArray("material,quantidade,material\n1001,1,1002\n")
                                  << "line 1: column \"material\" appears twice";
    QTest::newRow("too many fields") << header + "1001,1,ok,SKF,20/12/2026,extra\n"
                                     << "line 2: the line has 6 fields; the header has 5";
    QTest::newRow("material with letters") << header + "10A1,1\n" << "line 2: material \"10A1\" is not a code (digits only)";
    QTest::newRow("material empty") << header + ",1\n" << "line 2: material is empty";
    QTest::newRow("quantity abc") << header + "1001,abc\n" << "line 2: quantidade \"abc\" is not a number";
    // 1e309 overflows a double, so it is refused as not a number rather than read as infinity.
    QTest::newRow("quantity 1e309") << header + "1001,1e309\n" << "line 2: quantidade \"1e309\" is not a number";
    // Quoted because the separator is a comma; a thousands separator with a decimal comma is
    // refused.
    QTest::newRow("quantity with thousands") << header + "1001,\"1.234,5\"\n" << "line 2: quantidade \"1.234,5\" is not a number";
    // 0.00001 has five decimals against the limit of four.
    QTest::newRow("quantity too precise") << header + "1001,0.00001\n" << "line 2: quantidade \"0.00001\" has more than 4 decimals";
    QTest::newRow("quantity too large") << header + "1001,999999999999\n" << "line 2: quantidade \"999999999999\" is too large";
    QTest::newRow("date 31/02") << header + "1001,1,,,31/02/2026\n"
                                << "line 2: previsao_entrega \"31/02/2026\" is not a date (dd/mm/yyyy)";
    QTest::newRow("date 00/00/0000") << header + "1001,1,,,00/00/0000\n"
                                     << "line 2: previsao_entrega \"00/00/0000\" is not a date (dd/mm/yyyy)";
    QTest::newRow("date in another form") << header + "1001,1,,,2026-12-20\n"
                                          << "line 2: previsao_entrega \"2026-12-20\" is not a date (dd/mm/yyyy)";
    // 2000 characters against the limit of 1024 reported in the text.
    QTest::newRow("remark of 2000 characters") << header + "1001,1," + QByteArray(2000, 'x') + "\n"
                                               << "line 2: observacao has 2000 characters; at most 1024";
    // A quoted line break is allowed in observacao but refused in marca.
    QTest::newRow("line break in the brand") << header + "1001,1,,\"S\nKF\"\n" << "line 2: marca holds a line break";
    QTest::newRow("control character") << header + QByteArray("1001,1,a\x01z\n") << "line 2: the line holds control characters";
    // The explicit length of 11 keeps the embedded NUL and the bytes after it; without it the
    // array would end at the NUL.
    QTest::newRow("NUL byte") << header + QByteArray("1001,1,a\0z\n", 11) << "line 2: the line holds control characters";
    QTest::newRow("quotation mark never closed") << header + "1001,1,ok\n1002,1,\"open\n1003,1\n"
                                                 << "line 3: a quotation mark opened on this line is never closed";
    QTest::newRow("not UTF-8") << header + "1001,1,ok\n1002,1,a\xE7\xE3o\n"
                               << "line 3: the file is not UTF-8 text (save it as \"CSV UTF-8\")";
    QTest::newRow("line number after a two-line remark") << header + "1001,1,\"a\nb\"\n10x,1\n"
                                                         << "line 4: material \"10x\" is not a code (digits only)";
}

void tst_ImportFile::refusesWithLineNumbers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    const ImportFile file = ImportFile::read(bytes);
    QVERIFY(!file.ok());
    // Only the first refusal is compared, even where a row could produce more.
    QCOMPARE(file.refusals().first().text(), refusal);
}

void tst_ImportFile::reportsEveryRefusedLineAtOnce()
{
    // Two bad lines sit between good ones: both are refused and the two good lines are still
    // parsed, so reading goes on past a refusal.
    const ImportFile file = ImportFile::read("material,quantidade\n1001,1\nx,1\n1002,y\n1003,2\n");
    QCOMPARE(file.refusals().size(), 2);
    QCOMPARE(file.refusals().at(0).line, 3);
    QCOMPARE(file.refusals().at(1).line, 4);
    QCOMPARE(file.lines().size(), 2);
}

void tst_ImportFile::refusesAMissingFile()
{
    // A path that cannot exist; the refusal starts with the path instead of a line number.
    const ImportFile file = ImportFile::readFile(QStringLiteral("/nonexistent/lote.csv"));
    QVERIFY(!file.ok());
    QCOMPARE(file.refusals().first().text(), QStringLiteral("/nonexistent/lote.csv: no such file"));
}

QTEST_GUILESS_MAIN(tst_ImportFile)
#include "tst_importfile.moc"
