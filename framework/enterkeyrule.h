#pragma once

class QKeyEvent;
class QWidget;

namespace kovar::framework {

// The templates' habit for the Enter key: it moves to the next control as Tab does, except where
// Enter means something to the control. The variants differ in which controls keep it.
class EnterKeyRule
{
public:
    enum Variant {
        // Single form: a classic grid moves its column and still gets the key; a memo and the cell
        // area of a table view keep the key.
        SingleForm,
        // List screen: a classic grid moves its column; everything else, a memo included, moves
        // the focus.
        ListScreen,
        // Detail screens: a classic grid moves its column; a memo keeps the key; everything else,
        // a table view included, moves the focus.
        DetailScreen,
    };

    static bool isEnter(const QKeyEvent *event);

    // Applies the rule to a key pressed in `focused` on `form`; returns true when the key is
    // swallowed.
    static bool apply(Variant variant, QWidget *form, QWidget *focused, QKeyEvent *event);

private:
    static bool isMemo(const QWidget *widget);
    static void focusNext(QWidget *form);
};

} // namespace kovar::framework
