#pragma once

#include <QLineEdit>

#include <functional>

namespace kovar::ui {

// A single-line edit with an exit handler: a check that runs when the focus leaves the edit (by
// Tab, Enter, a click elsewhere or a cleared focus, not when another window or a menu takes it).
// The handler refuses by returning false or throwing (Abort after its own message box, or any
// other exception, which is reported); the focus then returns to the edit. Templates detach the
// handler to run it themselves before saving, and attach it again afterwards.
class LineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using ExitHandler = std::function<bool()>;

    explicit LineEdit(QWidget *parent = nullptr);

    void setExitHandler(ExitHandler handler) { m_exitHandler = std::move(handler); }
    ExitHandler exitHandler() const { return m_exitHandler; }
    bool hasExitHandler() const { return static_cast<bool>(m_exitHandler); }
    // Detaches the handler and returns it.
    ExitHandler takeExitHandler();

    // Writes what was typed, then runs the handler now; exceptions reach the caller. True when
    // there is no handler or it accepted.
    bool runExitHandler();

    // Writes a pending typed value where it belongs (a data-aware edit: into its field). Throws
    // when the text is not acceptable.
    virtual void commitEdit() {}

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void refocus();

    ExitHandler m_exitHandler;
    static bool s_refocusing;
};

} // namespace kovar::ui
