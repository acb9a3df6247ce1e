/*
 * Runs pdftotext -bbox on one page and pulls each word's text and box out of its HTML output with
 * a regular expression, keeping the document's order. named and leftNeighbour then search that
 * list.
 */
#include "pdfwords.h"

#include <QProcess>
#include <QRegularExpression>

#include <cmath>

namespace kovar::test {

namespace {

QString unescaped(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    // &amp; goes last, so "&amp;lt;" becomes "&lt;" rather than "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

PdfWords::PdfWords(const QString &pdfFile, int page)
{
    QProcess pdftotext;
    const QString number = QString::number(page);
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-bbox"), QStringLiteral("-f"), number, QStringLiteral("-l"), number, pdfFile,
                     QStringLiteral("-")});
    // Anything but a clean exit within 30000 ms ends the whole program through qFatal.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        qFatal("pdftotext -bbox failed on %s", qPrintable(pdfFile));
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Matches only the attributes in this exact order.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto match = word.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        m_words.append({unescaped(m.captured(5)), QRectF(topLeft, bottomRight)});
    }
}

QList<PdfWords::Word> PdfWords::named(const QString &text) const
{
    QList<Word> found;
    for (const Word &w : m_words) {
        if (w.text == text)
            found.append(w);
    }
    return found;
}

PdfWords::Word PdfWords::leftNeighbour(const Word &word) const
{
    Word nearest;
    for (const Word &w : m_words) {
        // Same line when the centres differ by less than half the word's height; for a height of
        // 10, that is under 5 points.
        const bool sameLine = std::fabs(w.box.center().y() - word.box.center().y()) < word.box.height() / 2;
        const bool toTheLeft = w.box.left() < word.box.left();
        // An empty text means nothing has been found yet; among the candidates, the largest left
        // edge is the closest.
        if (sameLine && toTheLeft && (nearest.text.isEmpty() || w.box.left() > nearest.box.left()))
            nearest = w;
    }
    return nearest;
}

} // namespace kovar::test
