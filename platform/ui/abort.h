#pragma once

#include <exception>

namespace kovar::ui {

// The silent abort: a rule that refuses user input shows its own message box and throws this to
// cancel the post or action. The exception guard swallows it, so no second window appears.
struct Abort : std::exception
{
    const char *what() const noexcept override { return "Operation aborted"; }
};

} // namespace kovar::ui
