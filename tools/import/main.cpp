// kovar-import: enters the requests of a lot from a CSV file through the request save rules.

#include "bulkimport.h"
#include "importfile.h"
#include "importoptions.h"
#include "importsession.h"

#include <platform/db/dberror.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <exception>

#include <unistd.h>

namespace {

using namespace kovar::tools;

// Exit codes: 0 when stored or help was shown, 1 when any line was refused, 2 when the run failed
// outside the line checks.
constexpr int Stored = 0;
constexpr int Refused = 1;
constexpr int Failed = 2;

// Files longer than this show a progress line while their lines are checked.
constexpr int ProgressFrom = 200;

// The system's messages break their lines with a carriage return, which a terminal would use to
// overwrite the line: each such break becomes a new, indented line.
void print(FILE *stream, QString text)
{
    // A CR LF pair is first folded to a single CR, so each break gives one new line, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\n    "));
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

QString summaryText(const BulkImport::Summary &summary, bool dryRun)
{
    const QString lot = summary.newLot ? QStringLiteral("%1 (new)").arg(summary.lot) : QString::number(summary.lot);
    if (dryRun)
        return QStringLiteral("dry run: %1 lines checked, all would be stored in %2 (%3 approved automatically); nothing stored")
            .arg(summary.lines).arg(summary.newLot ? QStringLiteral("a new lot") : QStringLiteral("lot ") + lot).arg(summary.approved);
    return QStringLiteral("lines: %1, requests stored: %2, lot: %3, approved automatically: %4")
        .arg(summary.lines).arg(summary.stored).arg(lot).arg(summary.approved);
}

int runImport(const ImportOptions &options)
{
    const ImportFile file = ImportFile::readFile(options.file);
    for (const LineRefusal &refusal : file.refusals()) {
        if (refusal.line == 0) {
            print(stderr, QStringLiteral("kovar-import: %1").arg(refusal.message));
            return Failed;
        }
    }

    const ImportSession session(options.conninfo, options.company);

    // The progress line rewrites itself with carriage returns, so it is shown only for files of
    // more than 200 lines and only when stderr is a terminal.
    const bool showProgress = file.lines().size() > ProgressFrom && isatty(fileno(stderr));
    BulkImport import(options);
    BulkImport::Summary summary = import.run(file, [&](int done, int total) {
        // Redrawn every 25 lines and on the last: for 310 lines, at 25, 50, …, 300 and then 310.
        if (showProgress && (done % 25 == 0 || done == total))
            std::fprintf(stderr, "\rchecking line %d of %d", done, total);
    });
    if (showProgress)
        std::fputc('\n', stderr);

    // File refusals and check refusals are merged and stably sorted by line, so several refusals
    // of one line keep their order.
    QList<LineRefusal> refusals = file.refusals() + import.refusals();
    std::stable_sort(refusals.begin(), refusals.end(), [](const LineRefusal &a, const LineRefusal &b) { return a.line < b.line; });
    if (!refusals.isEmpty()) {
        for (const LineRefusal &refusal : refusals)
            print(stdout, refusal.text());
        // Each refused line is counted once, though it may carry several refusals; the total adds
        // the file's own refusals to its accepted lines.
        const int total = int(file.lines().size() + file.refusals().size());
        QList<int> refusedLines;
        for (const LineRefusal &refusal : refusals)
            if (refusal.line > 0 && !refusedLines.contains(refusal.line))
                refusedLines << refusal.line;
        print(stdout, QStringLiteral("%1 of %2 lines refused; nothing stored").arg(refusedLines.size()).arg(total));
        return Refused;
    }
    print(stdout, summaryText(summary, options.dryRun));
    return Stored;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    // Drops the program name, which parse does not expect.
    arguments.removeFirst();
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        print(stdout, ImportOptions::usage());
        return Stored;
    }
    // Every failure below is printed to stderr and ends with Failed.
    try {
        return runImport(ImportOptions::parse(arguments));
    } catch (const UsageError &error) {
        print(stderr, QStringLiteral("kovar-import: %1\n\n%2").arg(error.message(), ImportOptions::usage()));
    } catch (const kovar::db::DbError &error) {
        print(stderr, QStringLiteral("kovar-import: the database refused: %1; nothing stored").arg(error.message()));
    } catch (const std::exception &error) {
        print(stderr, QStringLiteral("kovar-import: %1; nothing stored").arg(QString::fromLocal8Bit(error.what())));
    }
    return Failed;
}
