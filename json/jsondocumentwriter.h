#pragma once

#include "mappinglist.h"
#include "rowsource.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

#include <stdexcept>

namespace kovar::json {

// A value that cannot be written as the JSON type its mapping asks for.
class JsonConversionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Writes a row as the bank-slip service's JSON document through mapping lists. Each entry's
// field is its JSON field name (or, in the lists keyed by field name, the key); its value comes
// from the entry's dataset column (or, in those lists, the column named like the key). Entries
// without a column, columns the row does not have and SQL NULLs are left out.
//
// Rendering: tpString as a JSON string (dates "dd/MM/yyyy", date-times "dd/MM/yyyy HH:mm:ss",
// the module's formats); tpNumeric as a JSON number; tpInteger as a JSON integer (a fraction is
// refused); tpBoolean as true/false (from a Boolean, 0/1, or the texts S/N, T/F, true/false);
// tpDate as an ISO 8601 date string "yyyy-MM-dd"; tpDateTime as "yyyy-MM-ddTHH:mm:ss" (local
// time, no zone, as the database holds it); tpMoney as a JSON number rounded half away from
// zero to cents.
class JsonDocumentWriter
{
public:
    // Throws JsonConversionError naming the column, the field and the type.
    static QJsonObject render(const RowSource &row, const QList<const MappingList *> &lists);
    static QByteArray document(const RowSource &row, const QList<const MappingList *> &lists);

    static QJsonValue convert(const QVariant &value, TJSONTipoCampo type, const QString &decimalText = QString());

private:
    static QString fieldName(const MappingList &list, int index);
    static QString columnName(const MappingList &list, int index);
    static QString text(const QVariant &value);
    static QString decimalString(const QVariant &value);
    static QJsonValue money(const QString &decimal);
};

} // namespace kovar::json
