#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace kovar::tools {

// One record of a CSV file: its fields and the file line it starts on (1 is the first line).
struct CsvRecord
{
    int line = 0;
    QStringList fields;
};

// A CSV file read whole: the header row and the records after it. Empty lines are skipped.
struct CsvTable
{
    char separator = ',';
    CsvRecord header;
    QList<CsvRecord> records;
};

// A file that cannot be read as CSV at all (bad encoding, an unterminated quotation mark).
class CsvError : public std::runtime_error
{
public:
    CsvError(int line, const QString &message);
    int line() const { return m_line; }
    QString message() const { return m_message; }

private:
    int m_line;
    QString m_message;
};

// Reads CSV in UTF-8 as spreadsheets write it: an optional byte-order mark, records separated by
// line breaks (LF or CR LF), fields by the separator of the header row (a semicolon when the
// header has one, as spreadsheets with a decimal comma write it, else a comma), fields in double
// quotation marks may hold separators, line breaks and doubled quotation marks.
class CsvReader
{
public:
    static CsvTable read(const QByteArray &bytes);

private:
    static char separatorOf(const QString &text);
};

} // namespace kovar::tools
