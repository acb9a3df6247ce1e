#pragma once

#include <QList>
#include <QRectF>
#include <QString>

namespace kovar::test {

// The words of one page of a PDF file with where they print (poppler's pdftotext -bbox), for
// tests that check where a report puts its values, not only that it prints them.
class PdfWords
{
public:
    struct Word
    {
        QString text;
        QRectF box; // points from the page's top-left corner
    };

    // Fails the test program (qFatal) when pdftotext cannot read the file.
    explicit PdfWords(const QString &pdfFile, int page = 1);

    const QList<Word> &words() const { return m_words; }
    // The words whose text is `text`, in reading order.
    QList<Word> named(const QString &text) const;
    // The nearest word printed on the same line to the left of `word`; an empty text when none.
    Word leftNeighbour(const Word &word) const;

    // A length on the page in points, from millimetres.
    static double points(double millimetres) { return millimetres * 72.0 / 25.4; }

private:
    QList<Word> m_words;
};

} // namespace kovar::test
