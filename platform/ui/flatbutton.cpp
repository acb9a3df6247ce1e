#include "flatbutton.h"

namespace kovar::ui {

FlatButton::FlatButton(QWidget *parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(16, 16));
    setCursor(Qt::PointingHandCursor);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    // The caption colour of a button that acts; a disabled one keeps the style's disabled text,
    // so that it looks as inert as it is.
    QPalette palette = this->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::ButtonText, captionColor());
        palette.setColor(group, QPalette::WindowText, captionColor());
    }
    setPalette(palette);
}

FlatButton::FlatButton(const QString &caption, const QIcon &glyph, const QString &hint, QWidget *parent)
    : FlatButton(parent)
{
    setText(caption);
    setIcon(glyph);
    setHint(hint);
}

void FlatButton::performClick()
{
    emit clicked(isChecked());
}

QSize FlatButton::sizeHint() const
{
    QSize size = QToolButton::sizeHint();
    size.setWidth(qMax(size.width(), 65));
    return size;
}

} // namespace kovar::ui
