#pragma once

#include <platform/db/datatype.h>

#include <QString>
#include <QVariant>

namespace kovar::db {
class Field;
}

namespace kovar::ui {

// How the data-aware controls and the grid move text between the user and a field.

bool isNumeric(db::DataType type);

// The plain text of a value for comparisons with stored codes ("1", "S"): integral numbers
// without decimals, texts as they are, null as an empty text.
QString textOfValue(const QVariant &value);

// The text a user edits: the display text without any display format.
QString editText(const QVariant &value);

// Writes typed text into a field: an empty text makes it null; numbers take either decimal
// separator, dates are read as "dd/mm/yyyy". Throws std::runtime_error for text that is not a
// value of the field's type (a number that is not finite included) or that holds the NUL
// character, and whatever the field itself refuses (DbError).
void writeFieldText(db::Field *field, const QString &text);
// Why a text holding the NUL character is refused.
QString nulCharacterMessage();

} // namespace kovar::ui
