/*
 * Builds the fixed-height white tool-bar panel: a vertical column holding the top strip, the
 * tool-bar row and a closing stretch, with a bevel line floating over the bottom edge. The add
 * methods all insert in front of the row's trailing stretch. Items therefore line up from the left
 * in call order, and the spare width stays on the right.
 */
#include "toolbarstrip.h"

#include <platform/ui/flatbutton.h>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovar::framework {

ToolBarStrip::ToolBarStrip(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel_ToolBar"));
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(PanelHeight);
    paintWhite(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_topStrip = new QFrame(this);
    m_topStrip->setObjectName(QStringLiteral("Panel_TopToolBar"));
    m_topStrip->setFixedHeight(TopStripHeight);
    paintWhite(m_topStrip);
    column->addWidget(m_topStrip);

    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setFixedHeight(ToolBarHeight);
    paintWhite(m_toolBar);
    m_toolBarLayout = new QHBoxLayout(m_toolBar);
    m_toolBarLayout->setContentsMargins(0, 0, 0, 0);
    m_toolBarLayout->setSpacing(0);
    // This stretch stays the layout's last item; the insert calls below use count() - 1 to stay in
    // front of it.
    m_toolBarLayout->addStretch(1);
    column->addWidget(m_toolBar);
    // 37 - 5 - 30 leaves 2 pixels for this stretch below the tool bar.
    column->addStretch(1);

    // The bottom line lies over the panel rather than in its layout, so the tool bar keeps its
    // full height; resizeEvent keeps it along the bottom edge.
    m_bevel = new QFrame(this);
    m_bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    m_bevel->setFrameShape(QFrame::HLine);
    m_bevel->setFrameShadow(QFrame::Sunken);
    m_bevel->setFixedHeight(BevelHeight);
}

void ToolBarStrip::paintWhite(QWidget *widget)
{
    // Without auto-fill the palette's Window colour is not painted and the parent shows through.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
}

void ToolBarStrip::addButton(QAbstractButton *button)
{
    button->setParent(m_toolBar);
    button->setFocusPolicy(Qt::NoFocus); // tool-bar buttons never take the focus from an edit
    // Example: the empty row holds only the stretch (count 1), so the first button goes to index
    // 0, the second to index 1, and so on.
    m_toolBarLayout->insertWidget(m_toolBarLayout->count() - 1, button, 0, Qt::AlignTop);
}

kovar::ui::FlatButton *ToolBarStrip::addFlatButton(const QString &name, const QString &caption,
                                                   kovar::ui::Glyphs::Glyph glyph, const QString &hint,
                                                   const QSize &size)
{
    auto *button = new kovar::ui::FlatButton(caption, kovar::ui::Glyphs::icon(glyph), hint, m_toolBar);
    button->setObjectName(name);
    button->setFixedSize(size);
    // A smaller glyph and no frame padding, so that glyph and caption fit the button's 26 pixels.
    button->setIconSize(QSize(GlyphSize, GlyphSize));
    button->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; border: none; }"
                                         "QToolButton:hover { background: #e8eef8; }"
                                         "QToolButton:pressed { background: #d0dcf0; }"));
    addButton(button);
    return button;
}

QFrame *ToolBarStrip::addDivider(const QString &name, int width)
{
    auto *divider = new QFrame(m_toolBar);
    divider->setObjectName(name);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    // 30 - 6 = 24 pixels tall and centred vertically, leaving 3 pixels above and below in the
    // 30-pixel row.
    divider->setFixedSize(width, ToolBarHeight - 6);
    m_toolBarLayout->insertWidget(m_toolBarLayout->count() - 1, divider, 0, Qt::AlignVCenter);
    return divider;
}

QFrame *ToolBarStrip::addPanel(const QString &name, int width)
{
    auto *panel = new QFrame(m_toolBar);
    panel->setObjectName(name);
    panel->setFixedSize(width, ToolBarHeight);
    paintWhite(panel);
    m_toolBarLayout->insertWidget(m_toolBarLayout->count() - 1, panel);
    return panel;
}

void ToolBarStrip::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // With the panel's 37 pixels, the line sits at y = 34 and covers rows 34 to 36. Its top row
    // therefore overlaps the tool bar's last row, since the tool bar spans rows 5 to 34.
    m_bevel->setGeometry(0, height() - BevelHeight, width(), BevelHeight);
    // Keeps the line above any child added to the strip after it.
    m_bevel->raise();
}

} // namespace kovar::framework
