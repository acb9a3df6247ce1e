/*
 * Decodes a file's bytes as strict UTF-8 and splits the text into a header record and data
 * records. read first refuses text that is not well-formed UTF-8, naming the line of the first bad
 * byte. It then drops a leading byte-order mark and picks the separator from the first line. Next
 * it walks the text one character at a time, tracking whether it is inside a quoted field and
 * which file line it is on. Records made of a single blank field are dropped, and the first
 * remaining record becomes the header. Every fault is thrown as CsvError with a line number.
 */
#include "csvreader.h"


namespace kovar::tools {

CsvError::CsvError(int line, const QString &message)
    : std::runtime_error(message.toStdString()), m_line(line), m_message(message)
{
}

namespace {

// The offset of the first byte that does not start a well-formed UTF-8 sequence; -1 when all do.
qsizetype firstInvalidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = p[i];
        int length = 0;
        char32_t minimum = 0;
        if (lead < 0x80) { ++i; continue; }
        if ((lead & 0xE0) == 0xC0) { length = 2; minimum = 0x80; }
        else if ((lead & 0xF0) == 0xE0) { length = 3; minimum = 0x800; }
        else if ((lead & 0xF8) == 0xF0) { length = 4; minimum = 0x10000; }
        else return i;
        if (i + length > size)
            return i;
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. For example, C0 80 decodes to 0, which is below the minimum 0x80, so it is
        // refused as overlong.
        char32_t code = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        if (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return i;
        i += length;
    }
    return -1;
}

QString decodeUtf8(const QByteArray &bytes)
{
    const qsizetype bad = firstInvalidUtf8(bytes);
    if (bad < 0)
        return QString::fromUtf8(bytes);
    const int line = int(bytes.left(bad).count('\n')) + 1;
    throw CsvError(line, QStringLiteral("the file is not UTF-8 text (save it as \"CSV UTF-8\")"));
}

bool isBlank(const CsvRecord &record)
{
    // An empty line ends as a record of one empty field, and so does a line holding only spaces. A
    // line of bare separators such as ";;" has several fields and is kept.
    return record.fields.size() == 1 && record.fields.first().trimmed().isEmpty();
}

} // namespace

char CsvReader::separatorOf(const QString &text)
{
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    const QString headerLine = end < 0 ? text : text.left(end);
    // Only the first line decides the separator. A semicolon anywhere in it, even inside quotation
    // marks, makes every record split on ';'.
    return headerLine.contains(QLatin1Char(';')) ? ';' : ',';
}

CsvTable CsvReader::read(const QByteArray &bytes)
{
    QString text = decodeUtf8(bytes);
    // The mark is dropped after decoding, so it never becomes part of the first column's name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    CsvTable table;
    table.separator = separatorOf(text);
    const QChar separator = QLatin1Char(table.separator);

    QList<CsvRecord> rows;
    // Each record carries the line it starts on; endRecord gives the next record the line after
    // the LF that ended this one.
    CsvRecord current{1, {}};
    QString field;
    bool quoted = false;     // inside a quoted field
    bool fieldStarted = false;
    int line = 1;
    // Remembered so that an unclosed quotation mark can be reported where it opened, not at the
    // end of the file.
    int quoteLine = 0;

    auto endField = [&] {
        current.fields.append(field);
        field.clear();
        fieldStarted = false;
    };
    auto endRecord = [&](int nextLine) {
        endField();
        if (!isBlank(current))
            rows.append(current);
        current = CsvRecord{nextLine, {}};
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quotation mark inside quotes yields one literal mark, and the second
                // is skipped. For example, "a""b" reads as a"b.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    // The quoted part ends here, but fieldStarted stays true. Characters before
                    // the next separator are therefore appended as plain text, so "ab"c reads as
                    // abc.
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                // A CR LF inside a quoted field is one line break.
                if (!(c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')))
                    field.append(c);
            }
            continue;
        }
        // A quotation mark opens a quoted field only as the field's first character. Elsewhere, as
        // in a"b, it is kept literally.
        if (c == QLatin1Char('"') && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
            quoteLine = line;
        } else if (c == separator) {
            endField();
        } else if (c == QLatin1Char('\n')) {
            ++line;
            // line also counts the LFs inside quoted fields, so a record after a multi-line field
            // still starts on its true file line.
            endRecord(line);
        } else if (c == QLatin1Char('\r')) {
            // dropped: the LF that follows ends the record
        } else {
            field.append(c);
            fieldStarted = true;
        }
    }
    if (quoted)
        throw CsvError(quoteLine, QStringLiteral("a quotation mark opened on this line is never closed"));
    // Flushes the last record. When the file ends with an LF, this record is one empty field,
    // which isBlank drops.
    endRecord(line + 1);

    if (rows.isEmpty())
        throw CsvError(1, QStringLiteral("the file is empty: it needs a header row and at least one line"));
    // Blank lines before the header were already dropped, so the first non-blank row is the
    // header.
    table.header = rows.takeFirst();
    table.records = rows;
    return table;
}

} // namespace kovar::tools
