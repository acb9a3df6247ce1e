#pragma once

#include <QString>
#include <QStringList>

namespace kovar::host {

// What the host was asked to do, from its command line.
struct HostOptions
{
    QString conninfo;        // libpq connection string of the suite database
    int company = 1;         // the session's current company
    QString language = QStringLiteral("1"); // handed over as given: the module decides what it means
    bool modal = true;
    QString screenshotFile;  // save a picture of the first screen, then close it
    QString exportFile;      // write the first screen's main grid as CSV, then close it
    int waitSeconds = 300;   // how long an unattended run waits for the first screen's data
    QString modulePath;      // empty: defaultModulePath(), once the application exists

    bool unattended() const { return !screenshotFile.isEmpty() || !exportFile.isEmpty(); }

    enum class Parsed { Run, Help, Refused };
    // Parses the arguments (argv[0] first): Run with `options` set, Help with the help text in
    // `text`, or Refused with the reason in `text`. Needs no application object (and so no display):
    // help and usage errors are answered before the host opens a window system connection.
    static Parsed parse(const QStringList &arguments, HostOptions &options, QString &text);
    // For a host started without --db: from the build tree the private demo cluster that ./kovar
    // starts; installed, libpq's defaults (an empty string).
    static QString defaultConninfo();
    // The installed module of an installed host; in the build tree libkovar_compras.so built
    // beside the host, else the library search path.
    static QString defaultModulePath();
};

} // namespace kovar::host
