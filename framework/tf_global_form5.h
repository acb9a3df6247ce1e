#pragma once

#include <QDialog>

class QVBoxLayout;

namespace kovar::framework {

class ToolBarStrip;

// The frame of the layout-5 screens: the white tool-bar strip at the top and, under it, the area
// where a screen places its own controls.
class TF_Global_Form5 : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    ToolBarStrip *Panel_ToolBar() const { return m_panelToolBar; }
    QWidget *ToolBar1() const;
    // The screen's own area under the tool bar, with a vertical layout without margins.
    QWidget *clientArea() const { return m_clientArea; }
    QVBoxLayout *clientLayout() const { return m_clientLayout; }

private:
    ToolBarStrip *m_panelToolBar = nullptr;
    QWidget *m_clientArea = nullptr;
    QVBoxLayout *m_clientLayout = nullptr;
};

} // namespace kovar::framework
