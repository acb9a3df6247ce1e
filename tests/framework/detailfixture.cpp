/*
 * Shared setup and helpers for the detail-screen tests. Before each test, init() refills the item
 * table with three rows, routes unhandled exceptions into m_errors and installs a message
 * recorder. cleanup() undoes this and closes the item table before the session it runs on. The
 * free helpers type into an edit, test whether a menu entry or control is enabled, grab a shown
 * screen as an image, and read a committed value through a separate admin session.
 */
#include "detailfixture.h"

#include "frameworksession.h"

#include <framework/detailform.h>
#include <platform/db/database.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/messagerecorder.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace kovar::framework::test {

DetailScreenTest::DetailScreenTest() = default;

DetailScreenTest::~DetailScreenTest() = default;

void DetailScreenTest::init()
{
    FrameworkSession::resetItems(3);
    m_errors.clear();
    // The handler captures this, so cleanup() must remove it before the fixture goes away.
    kovar::ui::setUnhandledExceptionHandler([this](const QString &message) { m_errors << message; });
    m_messages = std::make_unique<kovar::ui::MessageRecorder>();
}

void DetailScreenTest::cleanup()
{
    m_messages.reset();
    kovar::ui::setUnhandledExceptionHandler({});
    m_items.reset(); // its query runs on the session's connection
    // The session is closed only after the item table that uses its connection.
    m_session.reset();
}

ItemTable &DetailScreenTest::openItems(int id, const QString &login)
{
    m_session = std::make_unique<FrameworkSession>(login);
    m_items = std::make_unique<ItemTable>();
    m_items->openAt(id);
    return *m_items;
}

void DetailScreenTest::startCallerTransaction()
{
    kovar::db::Database &database = m_items->query().database();
    database.startTransaction();
    // The rename stays uncommitted inside the caller's transaction, so committed() still sees the
    // old name.
    database.execSql(QStringLiteral("update kovar.fw_item set nome = 'DO CHAMADOR' where id = 1"));
}

void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

bool enabled(const kovar::framework::DetailForm &screen, const QString &name)
{
    if (QAction *item = screen.menuItem(name))
        return item->isEnabled();
    return screen.findChild<QWidget *>(name)->isEnabled();
}

QImage shownPicture(QWidget &screen, const QString &fileName)
{
    screen.show();
    if (!QTest::qWaitForWindowExposed(&screen))
        return QImage();
    const QImage image = screen.grab().toImage();
    // An image that could not be saved is also returned as null, not as the grabbed picture.
    return image.save(QDir::temp().filePath(fileName)) ? image : QImage();
}

QString committed(int id, const QString &column)
{
    // `column` is one of the test's own constant names.
    return FrameworkSession::adminScalar(
        QStringLiteral("select %1::text from kovar.fw_item where id = %2").arg(column).arg(id));
}

} // namespace kovar::framework::test
