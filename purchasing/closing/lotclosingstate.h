#pragma once

#include <QString>
#include <QVariant>

namespace kovar::purchasing {

// How the lot detail screen holds its lot record while it shows.
enum class LotRecordMode { Browse, Edit, Insert };

// What the lot detail screen enables for a lot, decided from its closing columns and how the
// record is held. A closed lot is read-only; an open lot's date and type are chosen when it is
// created, so they are editable only while inserting.
struct LotClosingVerdict
{
    bool closed = false;
    QString caption;                  // of the close/reopen button
    bool headerEnabled = false;       // description, look-ups with their search buttons, priority, internal use
    bool dateEnabled = false;
    bool typeEnabled = false;
    bool requestButtonsEnabled = false;
    // The requests of a closed lot can still be opened, to be looked at: the change command opens
    // them in view mode while adding and deleting stay off.
    bool requestsViewOnly = false;
};

class LotClosingState
{
public:
    static QString closeCaption() { return QStringLiteral("&Fechar"); }
    static QString reopenCaption() { return QStringLiteral("&Reabrir"); }

    // The lot counts as closed when either closing column is set.
    static bool isClosed(const QVariant &usuarioFechamento, const QVariant &dataFechamento);

    static LotClosingVerdict decide(const QVariant &usuarioFechamento, const QVariant &dataFechamento,
                                    LotRecordMode mode);
};

} // namespace kovar::purchasing
