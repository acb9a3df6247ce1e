#pragma once

#include "importline.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kovar::tools {

struct CsvRecord;

// An import file read into lines: every line that has the right form, and a refusal for every
// line (or header, or the file itself) that has not. The columns are found by name in the header.
class ImportFile
{
public:
    static ImportFile read(const QByteArray &bytes);
    static ImportFile readFile(const QString &path);

    // The column names a file may have, and those it must have.
    static QStringList knownColumns();
    static QStringList requiredColumns();

    // Whether the header names `column` (a known column's name), and the line the header is on.
    bool hasColumn(const QString &column) const { return m_columns.contains(column); }
    int headerLine() const { return m_headerLine; }

    const QList<ImportLine> &lines() const { return m_lines; }
    const QList<LineRefusal> &refusals() const { return m_refusals; }
    bool ok() const { return m_refusals.isEmpty(); }

private:
    void readHeader(const CsvRecord &header);
    void readRecord(const CsvRecord &record);
    void refuse(int line, const QString &message) { m_refusals.append({line, message}); }

    QStringList m_columns; // by position in the file; known names only once the header passed
    int m_headerLine = 1;
    QList<ImportLine> m_lines;
    QList<LineRefusal> m_refusals;
};

} // namespace kovar::tools
