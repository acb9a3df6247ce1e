#pragma once

#include <QByteArray>
#include <QString>

namespace kovar::session {

// The folder where the module leaves files for its user (the closing report, copies of
// attachments opened for viewing). It is the user's alone: "kovar" in the user's runtime folder
// ($XDG_RUNTIME_DIR) when the session has a private one, else "kovar-<uid>" in the system's
// temporary folder; created with owner-only rights, and used only while it is a real folder of
// the user with those rights. Files keep the names the screens give them, so what another user
// leaves under the same name in the shared temporary folder is never read, replaced or removed.
class UserFileFolder
{
public:
    // The folder, created when missing. Throws SessionError (with the reason) when it cannot be
    // created or is not the user's private folder.
    static QString path();

    // Writes `content` as `fileName` (a plain name) in the folder, owner-only, replacing an earlier
    // file of that name in one step: a reader never finds it half written, and nothing is written
    // through a link left in its place. Returns the file's path; throws SessionError.
    static QString writeFile(const QString &fileName, const QByteArray &content);
};

} // namespace kovar::session
