/*
 * Table-driven test of QuantityCheck::check. Each row gives a quantity as a QVariant, whether a
 * positive value is required, and the refusal message expected. The rows probe rounding at four
 * decimals at both ends of the range, numeric text, infinity, NaN, an empty variant and signed
 * zero. check() first compares whether a refusal came back against whether a message was expected;
 * when refused, it then compares the message, the focused field and the message kind.
 */
#include <purchasing/requestrules/quantitycheck.h>

#include <QTest>

#include <limits>

using kovar::purchasing::QuantityCheck;
using kovar::purchasing::RequestEditorField;

class tst_QuantityCheck : public QObject
{
    Q_OBJECT

private slots:
    // QFETCH in check() looks the columns up by name, so the names given to addColumn here must
    // match it.
    void check_data();
    void check();
};

void tst_QuantityCheck::check_data()
{
    QTest::addColumn<QVariant>("quantidade");
    QTest::addColumn<bool>("positiveRequired");
    QTest::addColumn<QString>("message"); // empty: accepted
    // Taking the expected texts from QuantityCheck itself keeps the rows valid if the wording
    // changes.
    const QString notPositive = QuantityCheck::notPositiveMessage();
    const QString tooLarge = QuantityCheck::tooLargeMessage();
    QTest::newRow("smallest quantity") << QVariant(0.0001) << true << QString();
    // The column keeps four decimals: what rounds to zero there is no quantity.
    QTest::newRow("rounds to zero at four decimals") << QVariant(0.00004) << true << notPositive;
    QTest::newRow("rounds up to the smallest quantity") << QVariant(0.00005) << true << QString();
    QTest::newRow("rounds to zero, typed as text") << QVariant(QStringLiteral("0.00004999")) << true << notPositive;
    QTest::newRow("rounds to zero, sign left to the rules") << QVariant(0.00004) << false << QString();
    QTest::newRow("largest quantity the column holds") << QVariant(99999999999.9999) << true << QString();
    // 99999999999.99996 rounds at four decimals to 100000000000.0000, one step past the largest
    // value the column holds, so it is refused.
    QTest::newRow("rounds up to the limit") << QVariant(99999999999.99996) << true << tooLarge;
    QTest::newRow("fourteen digits") << QVariant(99999999999999.0) << true << tooLarge;
    QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << true << tooLarge;
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << true << notPositive;
    QTest::newRow("empty") << QVariant() << true << notPositive;
    QTest::newRow("zero") << QVariant(0.0) << true << notPositive;
    QTest::newRow("minus zero") << QVariant(-0.0) << true << notPositive;
    QTest::newRow("negative") << QVariant(-1.0) << true << notPositive;
    // Where the save rules check the sign, only the column's limit is checked here.
    QTest::newRow("negative, sign left to the rules") << QVariant(-1.0) << false << QString();
    // With positiveRequired false, -1e12 is still refused, so the limit applies to the size of the
    // value whatever its sign.
    QTest::newRow("too large, sign left to the rules") << QVariant(-1e12) << false << tooLarge;
}

void tst_QuantityCheck::check()
{
    QFETCH(QVariant, quantidade);
    QFETCH(bool, positiveRequired);
    QFETCH(QString, message);
    const auto refusal = QuantityCheck::check(quantidade, positiveRequired);
    // A refusal must come back exactly when a message is expected.
    QCOMPARE(refusal.has_value(), !message.isEmpty());
    // An accepted quantity has no refusal fields to compare.
    if (!refusal)
        return;
    QCOMPARE(refusal->message, message);
    QCOMPARE(refusal->focus, RequestEditorField::Quantity);
    QCOMPARE(refusal->kind, kovar::ui::MessageKind::Error);
}

QTEST_GUILESS_MAIN(tst_QuantityCheck)
#include "tst_quantitycheck.moc"
