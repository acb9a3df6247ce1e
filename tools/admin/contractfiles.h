#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kovar::admin {

// One numbered change of the database: db/changes/NNNN-name.sql brings a database of the
// previous version to version NNNN.
struct ChangeFile
{
    int number = 0;
    QString path; // below the folder, e.g. changes/0002-dblink.sql
};

// The files of the suite database in a folder (db/ of the source tree unless told otherwise):
// the manifest's base files, which always describe the newest database, its demo files, and the
// numbered change files. The version of the files is the highest change number, or 1 while there
// is none; a database records the version it was installed or upgraded to.
class ContractFiles
{
public:
    static constexpr int FirstVersion = 1;

    // Reads the manifest and the change folder. Throws AdminError when they are not usable.
    static ContractFiles read(const QString &folder);
    // db/ of the checkout for a program run from its build tree; the installed files' folder
    // for an installed program.
    static QString defaultFolder();

    QString folder() const { return m_folder; }
    QStringList baseFiles() const { return m_baseFiles; }
    QStringList demoFiles() const { return m_demoFiles; }
    QList<ChangeFile> changes() const { return m_changes; }
    int newestVersion() const;
    // Versions a database may record: the first and every change's number.
    bool knowsVersion(int version) const;
    // The changes a database of `version` still needs, in order.
    QList<ChangeFile> changesAfter(int version) const;
    // The one line that refuses files of another version than the program's own (those it was
    // built with); empty when they agree.
    QString mismatchWith(int builtFor) const;
    // The extensions the files create (the contrib packages a server must offer).
    QStringList extensions() const;

    // The text of a file below the folder. Throws AdminError.
    QString text(const QString &path) const;

private:
    QString m_folder;
    QStringList m_baseFiles;
    QStringList m_demoFiles;
    QList<ChangeFile> m_changes;
};

} // namespace kovar::admin
