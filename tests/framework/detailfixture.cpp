#include "detailfixture.h"

#include "frameworksession.h"

#include <framework/detailform.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/messagerecorder.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QVariant>

namespace kovar::framework::test {

DetailScreenTest::DetailScreenTest() = default;

DetailScreenTest::~DetailScreenTest() = default;

void DetailScreenTest::init()
{
    FrameworkSession::resetItems(3);
    m_errors.clear();
    kovar::ui::setUnhandledExceptionHandler([this](const QString &message) { m_errors << message; });
    m_messages = std::make_unique<kovar::ui::MessageRecorder>();
}

void DetailScreenTest::cleanup()
{
    m_messages.reset();
    kovar::ui::setUnhandledExceptionHandler({});
    m_session.reset();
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

ItemTable::ItemTable()
    : m_query(QStringLiteral("Data_Base"))
{
    m_query.setObjectName(QStringLiteral("Q_Item"));
    m_query.setSql(QStringList{QStringLiteral("select id, nome, obs, valor"), QStringLiteral("from kovar.fw_item"),
                               QStringLiteral("order by id")});
    m_update.setSql(kovar::db::UpdateKind::Insert,
                    {QStringLiteral("insert into kovar.fw_item (id, nome, obs, valor)"),
                     QStringLiteral("values (coalesce(cast(:id as integer),"
                                    " (select coalesce(max(id), 0) + 1 from kovar.fw_item)),"),
                     QStringLiteral(" :nome, :obs, :valor)")});
    m_update.setSql(kovar::db::UpdateKind::Modify,
                    {QStringLiteral("update kovar.fw_item set nome = :nome, obs = :obs, valor = :valor"),
                     QStringLiteral("where id = :old_id")});
    m_update.setSql(kovar::db::UpdateKind::Delete, {QStringLiteral("delete from kovar.fw_item where id = :old_id")});
    m_query.setCachedUpdates(true);
    m_query.setUpdateObject(&m_update);
}

void ItemTable::openAt(int id)
{
    m_query.close();
    m_query.open();
    m_query.locate(QStringLiteral("id"), id);
}

QString committed(int id, const QString &column)
{
    // `column` is one of the test's own constant names.
    return FrameworkSession::adminScalar(
        QStringLiteral("select %1::text from kovar.fw_item where id = %2").arg(column).arg(id));
}

} // namespace kovar::framework::test
