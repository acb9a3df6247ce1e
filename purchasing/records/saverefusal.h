#pragma once

#include <platform/ui/messageservice.h>

#include <QString>

namespace kovar::purchasing {

// The fields of the request editor that a refused request sends the focus to.
enum class RequestEditorField {
    None,         // the focus stays where it is
    Warehouse,    // DBEdit13
    CostObject,   // DBEdit12
    Quantity,     // DBEdit3
    Account,      // DBEdit14
    Requester,    // DBEdit11
    DeliveryDate, // ZuzoveDBDateTimeEdit2
    // Fields that only the editor's own checks send the focus to.
    Material,     // DBEdit2
    RequestType,  // ZuzoveDBRadioGroup1
    Company,      // DBEdit1
    ServiceOrder, // edtOrdemServico
};

// A rule's refusal of a request, as data: the message box to show (OK button only), the field to
// correct, and whether the focus moves there only when that field can take it. Whoever shows it
// (the editor, or a program without a screen) then cancels the post.
struct SaveRefusal
{
    QString message;
    kovar::ui::MessageKind kind = kovar::ui::MessageKind::Error;
    RequestEditorField focus = RequestEditorField::None;
    bool focusOnlyWhenFocusable = false;
};

} // namespace kovar::purchasing
