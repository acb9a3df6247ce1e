/*
 * Reads a folder of database files into the lists the admin tool works from: the manifest's base
 * and demo files, and the numbered change files sorted by number. read does all the checking up
 * front. It throws AdminError on a missing or empty manifest, a badly named change file, a number
 * not above FirstVersion, or a repeated number. The other methods then answer from those lists or
 * read a file through text.
 */
#include "contractfiles.h"

#include "adminerror.h"

#include <tools/installlayout.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace kovar::admin {

QString ContractFiles::defaultFolder()
{
    return kovar::tools::InstallLayout::databaseFolder();
}

ContractFiles ContractFiles::read(const QString &folder)
{
    ContractFiles files;
    // Made absolute once, so that error messages and every later text() path name the same folder.
    files.m_folder = QDir(folder).absolutePath();
    if (!QFileInfo::exists(files.m_folder + QStringLiteral("/manifest")))
        throw AdminError(QStringLiteral("the database files are missing: %1 holds no manifest").arg(files.m_folder));
    const QString manifest = files.text(QStringLiteral("manifest"));
    for (QString line : manifest.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Manifest lines are paths below the folder; those under demo/ are kept apart from the
        // base files.
        if (line.startsWith(QLatin1String("demo/")))
            files.m_demoFiles << line;
        else
            files.m_baseFiles << line;
    }
    if (files.m_baseFiles.isEmpty())
        throw AdminError(QStringLiteral("%1/manifest names no file").arg(files.m_folder));

    static const QRegularExpression numbered(QStringLiteral("^([0-9]+)-[^/]+\\.sql$"));
    const QDir changes(files.m_folder + QStringLiteral("/changes"));
    // Every *.sql file here must match the pattern; files with other endings are not looked at.
    for (const QString &name : changes.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch match = numbered.match(name);
        if (!match.hasMatch())
            throw AdminError(QStringLiteral("changes/%1 is not named NNNN-name.sql").arg(name));
        const int number = match.captured(1).toInt();
        // Version 1 is the install itself, so the first change is numbered 2 or higher; 0001-x.sql
        // is refused.
        if (number <= FirstVersion)
            throw AdminError(QStringLiteral("changes/%1: change numbers start at %2").arg(name).arg(FirstVersion + 1));
        for (const ChangeFile &other : files.m_changes) {
            // Numbers are compared as integers, so 0002-a.sql and 02-b.sql collide.
            if (other.number == number)
                throw AdminError(QStringLiteral("%1 and changes/%2 carry the same number").arg(other.path, name));
        }
        files.m_changes.append({number, QStringLiteral("changes/") + name});
    }
    // Name order is textual, so 10-x.sql comes before 9-x.sql; this sort restores numeric order,
    // which newestVersion and changesAfter depend on.
    std::sort(files.m_changes.begin(), files.m_changes.end(),
              [](const ChangeFile &a, const ChangeFile &b) { return a.number < b.number; });
    return files;
}

QString ContractFiles::mismatchWith(int builtFor) const
{
    if (newestVersion() == builtFor)
        return QString();
    return QStringLiteral("the database files in %1 are of contract version %2, this program of version %3; "
                          "install the files and the program of one version")
        .arg(m_folder).arg(newestVersion()).arg(builtFor);
}

int ContractFiles::newestVersion() const
{
    return m_changes.isEmpty() ? FirstVersion : m_changes.last().number;
}

bool ContractFiles::knowsVersion(int version) const
{
    if (version == FirstVersion)
        return true;
    // Gaps are not filled: with only changes 2 and 4, version 3 is unknown.
    return std::any_of(m_changes.begin(), m_changes.end(), [version](const ChangeFile &c) { return c.number == version; });
}

QList<ChangeFile> ContractFiles::changesAfter(int version) const
{
    QList<ChangeFile> needed;
    for (const ChangeFile &change : m_changes) {
        // With changes 2, 3 and 5, a database at version 2 gets 3 and then 5.
        if (change.number > version)
            needed << change;
    }
    return needed;
}

QStringList ContractFiles::extensions() const
{
    static const QRegularExpression created(
        QStringLiteral("create\\s+extension\\s+(?:if\\s+not\\s+exists\\s+)?\"?([A-Za-z0-9_]+)\"?"),
        QRegularExpression::CaseInsensitiveOption);
    // Base files first, then change files in number order; demo files are not scanned.
    QStringList paths = m_baseFiles;
    for (const ChangeFile &change : m_changes)
        paths << change.path;
    QStringList names;
    for (const QString &path : paths) {
        QRegularExpressionMatchIterator it = created.globalMatch(text(path));
        while (it.hasNext()) {
            // Names are lowercased and kept once, in order of first appearance, so "PGCRYPTO" and
            // "pgcrypto" count as one.
            const QString name = it.next().captured(1).toLower();
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

QString ContractFiles::text(const QString &path) const
{
    QFile file(m_folder + QLatin1Char('/') + path);
    if (!file.open(QIODevice::ReadOnly))
        throw AdminError(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    return QString::fromUtf8(file.readAll());
}

} // namespace kovar::admin
