#pragma once

#include <QString>
#include <QVariant>

namespace kovar::json {

// The row a JSON document is written from: its columns by name (matched without regard to
// case), each value typed (QString, qint64, double, bool, QDate, QDateTime; null when SQL NULL).
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual bool hasColumn(const QString &name) const = 0;
    virtual QVariant value(const QString &name) const = 0;
    // Exact decimal text of a numeric column where the source has it; empty otherwise.
    virtual QString decimalText(const QString &name) const { Q_UNUSED(name); return QString(); }
};

} // namespace kovar::json
