#include "hostileinputs.h"

#include <QTest>

namespace kovar::reliability::test {

namespace {

using K = HostileInput;

QString longText()
{
    // Characters that need quoting, escaping or more than one byte, repeated to 5,000.
    const QString unit = QStringLiteral("Ação'\"%_\\;-- ");
    QString text;
    while (text.size() < 5000)
        text += unit;
    text.truncate(5000);
    return text;
}

QList<HostileInput> build()
{
    const K::Kinds text = K::Text;
    return {
        {QStringLiteral("quotation mark"), QStringLiteral("D'AGUA 'X'"), text},
        {QStringLiteral("double quotation mark"), QStringLiteral("\"X\" OR \"1\"=\"1\""), text},
        {QStringLiteral("statement break"), QStringLiteral("'; DELETE FROM kovar_mat.solicitacao_compra; --"), text},
        {QStringLiteral("comment marks"), QStringLiteral("*/ OR 1=1 /* -- #"), text},
        {QStringLiteral("percent sign"), QStringLiteral("50%"), text},
        {QStringLiteral("underscore"), QStringLiteral("A_B"), text},
        {QStringLiteral("backslashes"), QStringLiteral("C:\\TEMP\\ \\' \\\\"), text | K::Path},
        {QStringLiteral("5000 characters"), longText(), text},
        {QStringLiteral("non-Latin text"), QStringLiteral("Ação – Ελληνικά – Русский – 中文 – עברית"), text},
        {QStringLiteral("emoji"), QStringLiteral("🔩 PARAFUSO 🛠️ 👍🏽"), text},
        {QStringLiteral("control characters"), QStringLiteral("A\tB\rC\nD\x1b[31mE\x07"), text | K::Path},
        {QStringLiteral("NUL character"), QStringLiteral("AB") + QChar(u'\0') + QStringLiteral("CD"), text | K::Path},
        {QStringLiteral("path separators"), QStringLiteral("../../../etc/passwd"), text | K::Path},
        {QStringLiteral("backslash path"), QStringLiteral("..\\..\\windows\\win.ini"), text | K::Path},
        {QStringLiteral("dot dot"), QStringLiteral(".."), text | K::Path},
        {QStringLiteral("300-character file name"), QString(300, QLatin1Char('a')) + QStringLiteral(".pdf"), text | K::Path},
        {QStringLiteral("date 31/02/2026"), QStringLiteral("31/02/2026"), text | K::Date},
        {QStringLiteral("date 00/00/0000"), QStringLiteral("00/00/0000"), text | K::Date},
        {QStringLiteral("date 99/99/9999"), QStringLiteral("99/99/9999"), text | K::Date},
        {QStringLiteral("date 2026-02-31"), QStringLiteral("2026-02-31"), text | K::Date},
        {QStringLiteral("number 1e309"), QStringLiteral("1e309"), text | K::Number},
        {QStringLiteral("number -0"), QStringLiteral("-0"), text | K::Number},
        {QStringLiteral("number 99999999999999"), QStringLiteral("99999999999999"), text | K::Number},
        {QStringLiteral("number -1"), QStringLiteral("-1"), text | K::Number},
        {QStringLiteral("number NaN"), QStringLiteral("NaN"), text | K::Number},
        {QStringLiteral("number with a condition"), QStringLiteral("1 OR 1=1"), text | K::Number},
        {QStringLiteral("number with a statement"), QStringLiteral("1; DROP TABLE kovar_mat.material"), text | K::Number},
        {QStringLiteral("blanks only"), QStringLiteral("   "), text | K::Number | K::Date},
    };
}

} // namespace

const QList<HostileInput> &HostileInputs::all()
{
    static const QList<HostileInput> inputs = build();
    return inputs;
}

QList<HostileInput> HostileInputs::of(HostileInput::Kinds kinds)
{
    QList<HostileInput> fit;
    for (const HostileInput &input : all()) {
        if (input.kinds & kinds)
            fit << input;
    }
    return fit;
}

void HostileInputs::addRows(HostileInput::Kinds kinds, const QString &place)
{
    QTest::addColumn<QString>("text");
    for (const HostileInput &input : of(kinds)) {
        const QString name = place.isEmpty() ? input.name : place + QStringLiteral(": ") + input.name;
        QTest::newRow(qPrintable(name)) << input.text;
    }
}

QStringList HostileInputs::databaseErrorMarkers()
{
    return {QStringLiteral("ERROR"),         QStringLiteral("ERRO:"),         QStringLiteral("SQLSTATE"),
            QStringLiteral("syntax"),        QStringLiteral("sintaxe"),       QStringLiteral("invalid input"),
            QStringLiteral("violates"),      QStringLiteral("out of range"),  QStringLiteral("null character"),
            QStringLiteral("relation \""),   QStringLiteral("LINE 1"),        QStringLiteral("DETAIL:"),
            QStringLiteral("libpq"),         QStringLiteral("PGRES"),         QStringLiteral("does not exist")};
}

QString HostileInputs::databaseErrorIn(const QString &text)
{
    for (const QString &marker : databaseErrorMarkers()) {
        const bool caseMatters = marker == QLatin1String("ERROR") || marker == QLatin1String("ERRO:");
        if (text.contains(marker, caseMatters ? Qt::CaseSensitive : Qt::CaseInsensitive))
            return marker;
    }
    return QString();
}

} // namespace kovar::reliability::test
