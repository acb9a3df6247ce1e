#include "installlayout.h"

#include <QDir>
#include <QFileInfo>

namespace kovar::tools {

QString InstallLayout::executableFolder()
{
    // The kernel's link, not argv[0]: a program started through a symbolic link or a relative
    // path still finds the folder it really lies in.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

bool InstallLayout::runsFromBuildTree()
{
    const QString buildTree = QFileInfo(QStringLiteral(KOVAR_BUILD_TREE)).canonicalFilePath();
    if (buildTree.isEmpty())
        return false;
    const QString folder = executableFolder();
    return folder == buildTree || folder.startsWith(buildTree + QLatin1Char('/'));
}

QString InstallLayout::databaseFolder()
{
    if (runsFromBuildTree())
        return QStringLiteral(KOVAR_SOURCE_TREE "/db");
    return QDir::cleanPath(executableFolder() + QStringLiteral("/" KOVAR_INSTALLED_DB_FOLDER));
}

QString InstallLayout::installedModulePath()
{
    if (runsFromBuildTree())
        return QString();
    return QDir::cleanPath(executableFolder() + QStringLiteral("/" KOVAR_INSTALLED_MODULE));
}

} // namespace kovar::tools
