#pragma once

#include <QToolButton>

namespace kovar::ui {

// A flat tool-bar button: glyph above a bold navy caption, a hint shown as tool tip, and never
// the focus, so an edit keeps it (and its pending exit check) while a button is clicked.
class FlatButton : public QToolButton
{
    Q_OBJECT

public:
    explicit FlatButton(QWidget *parent = nullptr);
    FlatButton(const QString &caption, const QIcon &glyph, const QString &hint = QString(),
               QWidget *parent = nullptr);

    void setHint(const QString &hint) { setToolTip(hint); }
    QString hint() const { return toolTip(); }

    // Runs the click handlers even when the button is disabled or hidden, as a menu item that
    // stands for the button does; the item's own enabled state is what stops it.
    void performClick();

    QSize sizeHint() const override;

    static QColor captionColor() { return QColor(0x00, 0x00, 0x80); }
};

} // namespace kovar::ui
