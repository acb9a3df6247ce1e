#pragma once

#include "itemeditor.h"
#include "itemtable.h"

#include <platform/db/query.h>
#include <platform/ui/messageservice.h>

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLineEdit;

namespace kovar::framework {
class DetailForm;
}
namespace kovar::ui {
class MessageRecorder;
}

Q_DECLARE_METATYPE(kovar::ui::MessageResult)

namespace kovar::framework::test {

class FrameworkSession;

// The names the detail screens' tests speak in.
using kovar::db::DataSetState;
using kovar::ui::MessageButtons;
using kovar::ui::MessageResult;

// What the detail screens' test programs share around every test: the item table refilled with
// three rows, a recorder that answers the message boxes, and the unhandled exceptions collected
// in m_errors. A test opens m_session with the login it needs, or the session and the caller's
// item table at once with openItems().
class DetailScreenTest : public QObject
{
    Q_OBJECT

public:
    DetailScreenTest();
    ~DetailScreenTest() override;

protected slots:
    void init();
    void cleanup();

protected:
    // Opens m_session for `login` (empty: the demo user, who may do everything) and the caller's
    // item table on it with row `id` current; both stay open until the test ends.
    ItemTable &openItems(int id, const QString &login = QString());
    // A caller with work of its own: starts its transaction and renames item 1 "DO CHAMADOR" in it.
    void startCallerTransaction();

    std::unique_ptr<FrameworkSession> m_session;
    std::unique_ptr<ItemTable> m_items;
    std::unique_ptr<kovar::ui::MessageRecorder> m_messages;
    QStringList m_errors;
};

// Replaces what an edit shows by `text`, typed as a user types it.
void retype(QLineEdit *edit, const QString &text);
// Whether the screen's menu entry `name`, or its control of that name when no entry has it, is enabled.
bool enabled(const kovar::framework::DetailForm &screen, const QString &name);
// The screen shown and painted, also saved as `fileName` in the temporary folder for a look; a
// null image when it was not shown on the screen or could not be saved.
QImage shownPicture(QWidget &screen, const QString &fileName);

// The value the committed row `id` holds in `column`, as another session sees it; empty when the
// row does not exist.
QString committed(int id, const QString &column);

} // namespace kovar::framework::test
