/*
 * Finds the database role password, taking the environment variable first and the per-user config
 * file second. The file is refused when it is missing, empty after its line endings are stripped,
 * or open to group or others. Each failure raises SessionError with a message that tells how to
 * configure the password.
 */
#include "rolepassword.h"

#include "sessionerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kovar::session {

namespace {

const char *const kEnvironmentName = "KOVAR_ROLE_PASSWORD";

QString configHome()
{
    // An empty XDG_CONFIG_HOME counts as unset, and the default ~/.config is used.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty())
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

} // namespace

QString RolePassword::filePath()
{
    return configHome() + QStringLiteral("/kovar/role_password");
}

QString RolePassword::read()
{
    // A non-empty environment value wins, and the file is then never opened or checked.
    const QString fromEnvironment = qEnvironmentVariable(kEnvironmentName);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;

    const QString path = filePath();
    const QFileInfo info(path);
    if (!info.exists())
        throw SessionError(QStringLiteral("The database role password is not configured: set %1 or create %2")
                               .arg(QLatin1String(kEnvironmentName), path));
    // A password that others can read is no secret any more; refuse it rather than use it.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // Only the read and write bits of group and others are checked; execute bits are ignored.
    if (info.permissions() & others)
        throw SessionError(QStringLiteral("%1 can be read by other users; allow its owner only (chmod 600)").arg(path));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SessionError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QString password = QString::fromUtf8(file.readAll());
    // Trailing CR and LF are removed so a file saved with a final newline works; other whitespace
    // stays part of the password.
    while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    if (password.isEmpty())
        throw SessionError(QStringLiteral("%1 is empty").arg(path));
    return password;
}

} // namespace kovar::session
