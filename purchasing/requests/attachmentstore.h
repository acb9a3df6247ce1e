#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace kovar::purchasing {

// The documents attached to a stored request: reading a picked file (refused when it is missing,
// unreadable or larger than MaxBytes, before anything is read), storing it at once in the
// attachments table, and writing a stored attachment to the user's private folder
// (UserFileFolder) for viewing. A stored file name never leads out of that folder: only its base
// name is used.
class AttachmentStore
{
public:
    // The largest file that can be attached: 20 MiB.
    static constexpr qint64 MaxBytes = 20 * 1024 * 1024;

    struct Outcome
    {
        bool ok = false;
        QString message; // why nothing was done, for the user
        QString path;    // the copy written, for viewing
    };

    // Inserts the file as a new attachment of the request (send-to-supplier on, the session user,
    // the server's day). The request must be stored.
    static Outcome add(const QVariant &anoSolicitacao, const QVariant &numeroSolicitacao, const QString &filePath);

    // Writes `content` to the user's private folder under the base name of `storedName`,
    // owner-only, replacing an earlier copy of that name.
    static Outcome writeTemporaryCopy(const QString &storedName, const QByteArray &content);

    // The file name part of a stored name, whichever separators it uses, without control
    // characters and shortened (before its extension) to the 255 bytes a file name may hold; a
    // name without one (empty, ".", "..") becomes "anexo".
    static QString safeBaseName(const QString &storedName);
};

} // namespace kovar::purchasing
