#pragma once

#include <QFrame>

#include <platform/ui/glyphs.h>

class QAbstractButton;
class QHBoxLayout;

namespace kovar::ui {
class FlatButton;
}

namespace kovar::framework {

// The white strip at the top of every screen: the panel `Panel_ToolBar` with a thin white strip
// `Panel_TopToolBar` along its top, the tool bar `ToolBar1` under it and the line `Bevel_Panel`
// along its bottom. Screens put their command buttons and dividers on the tool bar.
class ToolBarStrip : public QFrame
{
    Q_OBJECT

public:
    static constexpr int PanelHeight = 37;
    static constexpr int TopStripHeight = 5;
    static constexpr int ToolBarHeight = 30;
    static constexpr int BevelHeight = 3;
    static constexpr int GlyphSize = 12;

    explicit ToolBarStrip(QWidget *parent = nullptr);

    QWidget *toolBar() const { return m_toolBar; }
    QFrame *bevel() const { return m_bevel; }

    // Buttons and dividers follow one another from the left, in the order added.
    void addButton(QAbstractButton *button);
    // Adds a flat button of the templates: fixed size, glyph above its caption, hint shown.
    kovar::ui::FlatButton *addFlatButton(const QString &name, const QString &caption,
                                         kovar::ui::Glyphs::Glyph glyph, const QString &hint,
                                         const QSize &size);
    QFrame *addDivider(const QString &name, int width);
    // A blank white panel of the given width (the tool bar's own spacer panels).
    QFrame *addPanel(const QString &name, int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static void paintWhite(QWidget *widget);

    QFrame *m_topStrip = nullptr;
    QWidget *m_toolBar = nullptr;
    QHBoxLayout *m_toolBarLayout = nullptr;
    QFrame *m_bevel = nullptr;
};

} // namespace kovar::framework
