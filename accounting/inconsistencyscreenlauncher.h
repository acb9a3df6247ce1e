#pragma once

class QWidget;

namespace kovar::accounting {

// The error window's way to the accounting inconsistency screen: creates the screen, reads the
// inconsistencies the server recorded, shows them modally when there are any, and releases the
// screen whatever happens. install() hands it to the error window at the module's start-up.
class InconsistencyScreenLauncher
{
public:
    static void install(QWidget *owner);
    static void uninstall();

    // Returns true when the screen was shown (there were inconsistencies).
    static bool run(QWidget *owner);
};

} // namespace kovar::accounting
