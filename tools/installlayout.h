#pragma once

#include <QString>

namespace kovar::tools {

// Where a program finds the files it ships with. A program run from the build tree of a checkout
// (./kovar run, the tests) uses the checkout's files, as it always did. An installed program uses
// only those below its own install prefix, found from the folder its executable lies in, so that
// neither a checkout nor the current folder can lend it files, and a staged (DESTDIR) or moved
// install finds its own.
class InstallLayout
{
public:
    static bool runsFromBuildTree();
    // The suite database's files: the checkout's db/, or the installed data folder's.
    static QString databaseFolder();
    // The module library that the host loads, when installed; empty in the build tree, where the
    // host finds the one built beside it.
    static QString installedModulePath();

private:
    static QString executableFolder();
};

} // namespace kovar::tools
