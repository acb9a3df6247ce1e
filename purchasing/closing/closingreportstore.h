#pragma once

#include <QString>

namespace kovar::purchasing {

// Produces a lot's closing report and keeps it with the lot: runs the report statement for the
// lot, writes the report as "Relatorio.pdf" in the user's private folder (UserFileFolder;
// overwritten each time and left there), and stores the file's content in the lot's RELATORIO_APROVACAO. Nothing
// here commits: the caller runs it inside the transaction that stamps the lot, so that the stamp
// and the report are stored together or not at all. Every failure raises with a message for the
// error window.
class ClosingReportStore
{
public:
    explicit ClosingReportStore(const QString &databaseName = QStringLiteral("Data_Base"));

    // The report file: "Relatorio.pdf" in the user's private folder (created when missing).
    static QString reportFile();

    // Writes the report of `lot` into `fileName`; returns the number of requests it lists.
    int writeReport(int lot, const QString &fileName) const;
    // Writes the report file and stores it in the lot: the content stored is the one this call
    // wrote, whatever another session writes into the report file meanwhile.
    void store(int lot) const;
    // Clears the stored report of the lot.
    void clear(int lot) const;

private:
    static QString privateFolder();
    void update(int lot, const QByteArray *content) const;

    QString m_databaseName;
};

} // namespace kovar::purchasing
