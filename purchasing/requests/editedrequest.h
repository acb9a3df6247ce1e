#pragma once

#include <QString>
#include <QVariant>

namespace kovar::purchasing {

// The request that the parts of the request editor (stock panel, attachments page, search
// buttons) work on, as the editor holds it: they read and set its fields through the editor, so
// that a part never needs the editor's record or widgets.
class EditedRequest
{
public:
    virtual ~EditedRequest() = default;

    // A field of the request; null when the editor has no open record or the record no such field.
    virtual QVariant fieldValue(const QString &name) const = 0;
    // Sets a field (a null value clears it), putting the record in edit first; does nothing
    // without an open record or such a field.
    virtual void setField(const QString &name, const QVariant &value) = 0;
    // The request type chosen on the screen: 1 stock, 2 direct application, 0 none yet.
    virtual int tipoValue() const = 0;
    // Saves the request when it is being edited and edits it again: rows that refer to the
    // request (its attachments) need it stored.
    virtual void saveIfEditing() = 0;
};

} // namespace kovar::purchasing
