#pragma once

#include "tf_global_form5.h"

class QKeyEvent;

namespace kovar::ui {
class FlatButton;
class PopupMenu;
} // namespace kovar::ui

namespace kovar::framework {

class KeyPreview;

// The layout-5 single screen: the tool-bar frame with the exit button, Esc to close through the
// same path as the button, and Enter moving to the next control. Descendants that override a
// handler call this one first.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT

public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);

    kovar::ui::FlatButton *B_Sair() const { return m_bSair; }
    kovar::ui::PopupMenu *PopupMenu3() const { return m_popupMenu3; }
    QAction *Sair1() const { return m_sair1; }

    virtual void B_SairClick();
    virtual void Sair1Click();
    // The Enter rule; returns true when the key was swallowed.
    virtual bool FormKeyPress(QWidget *focused, QKeyEvent *event);

protected:
    // Lets the application finish the window messages already waiting before the descendant
    // goes on building itself.
    virtual void FormCreate();
    // Hook for descendants, run each time the screen shows; the template itself does nothing.
    virtual void FormShow() {}

    void showEvent(QShowEvent *event) override;

private:
    kovar::ui::FlatButton *m_bSair = nullptr;
    kovar::ui::PopupMenu *m_popupMenu3 = nullptr;
    QAction *m_sair1 = nullptr;
    KeyPreview *m_keyPreview = nullptr;
};

} // namespace kovar::framework
