/*
 * Qt Test checks of the framework's global and single base forms: the frame of panels and tool
 * bar, the exit button and its menu entry, every path that closes a screen, and how Enter moves
 * focus or grid columns. ItemScreen is a descendant screen over the item rows, with counters the
 * tests read after driving clicks, keys and menu triggers. Each test runs between init and
 * cleanup, which reset the item table to three rows, collect unhandled exception messages in
 * m_errors and own a FrameworkSession. shownScreen shows a screen and waits for it to become
 * active so that simulated keys reach it.
 */
#include "frameworksession.h"
#include "modalscript.h"

#include <framework/gridkind.h>
#include <framework/tf_global_form5.h>
#include <framework/tf_single_form5.h>
#include <framework/toolbarstrip.h>
#include <platform/db/datasource.h>
#include <platform/db/query.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <QMenu> // grid.h holds a QPointer<QMenu> on a forward declaration
#include <platform/ui/grid.h>
#include <platform/ui/lineedit.h>
#include <platform/ui/popupmenu.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using kovar::framework::GridKind;
using kovar::framework::TF_Global_Form5;
using kovar::framework::TF_Single_Form5;
using kovar::framework::ToolBarStrip;
using kovar::framework::test::FrameworkSession;
using kovar::framework::test::ModalScript;

namespace {

// A screen as a descendant of the single form writes one: two edits with a disabled one between
// them, a memo, a classic grid and a table-view grid over the item rows. It counts the runs of its
// exit handler and of its close handler, which may refuse to close.
class ItemScreen : public TF_Single_Form5
{
public:
    ItemScreen()
    {
        setWindowTitle(QStringLiteral("Itens"));
        // The query is given its SQL and bound to m_ds before itemGrid hands m_ds to both grids;
        // it is opened only after every control is on the layout.
        m_items.setSql(QStringLiteral("select id, nome, valor from kovar.fw_item order by id"));
        m_ds.setDataSet(&m_items);
        QWidget *area = clientArea();
        // Qt's default tab order follows creation order, so the Enter rows rely on this sequence:
        // edtPrimeiro, the disabled edtDesligado, edtSegundo, then memo.
        edtPrimeiro = new kovar::ui::LineEdit(area);
        edtPrimeiro->setObjectName(QStringLiteral("edtPrimeiro"));
        edtDesligado = new QLineEdit(area);
        edtDesligado->setObjectName(QStringLiteral("edtDesligado"));
        // Disabled so that Enter from edtPrimeiro must skip it and land on edtSegundo.
        edtDesligado->setEnabled(false);
        edtSegundo = new QLineEdit(area);
        edtSegundo->setObjectName(QStringLiteral("edtSegundo"));
        memo = new QPlainTextEdit(area);
        memo->setObjectName(QStringLiteral("memo"));
        grid = itemGrid(QStringLiteral("DBGrid1"));
        view = itemGrid(QStringLiteral("cxGrid1"));
        // Only cxGrid1 is marked as a table view, which the Enter rows show keeps the key and the
        // focus, while the unmarked DBGrid1 moves its column.
        GridKind::mark(view, GridKind::TableView);
        for (QWidget *w : QList<QWidget *>{edtPrimeiro, edtDesligado, edtSegundo, memo, grid, view})
            clientLayout()->addWidget(w);
        m_items.open();
    }

    void B_SairClick() override
    {
        // Counted before forwarding, so closePaths can require exactly one pass through this
        // override for each way out.
        ++sairClicks;
        TF_Single_Form5::B_SairClick();
    }

    kovar::ui::LineEdit *edtPrimeiro;
    QLineEdit *edtDesligado;
    QLineEdit *edtSegundo;
    QPlainTextEdit *memo;
    kovar::ui::Grid *grid;
    kovar::ui::Grid *view;
    int sairClicks = 0;
    int closeEvents = 0;
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Counts refused closes too; refusedCloseKeepsScreenOpen expects 1 after a refusal and 2
        // after the accepted close.
        ++closeEvents;
        // Ignoring the event leaves the window shown, and the base handler is skipped.
        if (refuseClose)
            event->ignore();
        else
            TF_Single_Form5::closeEvent(event);
    }

private:
    kovar::ui::Grid *itemGrid(const QString &name)
    {
        // Both grids share m_ds, so they show the same rows; the three columns sit at indices 0, 1
        // and 2, which is why Enter on column 2 wraps to 0.
        auto *g = new kovar::ui::Grid(clientArea());
        g->setObjectName(name);
        g->setDataSource(&m_ds);
        g->addColumn(QStringLiteral("colId"), QStringLiteral("Código"), QStringLiteral("id"), 60);
        g->addColumn(QStringLiteral("colNome"), QStringLiteral("Nome"), QStringLiteral("nome"), 200);
        g->addColumn(QStringLiteral("colValor"), QStringLiteral("Valor"), QStringLiteral("valor"), 90);
        return g;
    }

    kovar::db::Query m_items{QStringLiteral("Data_Base")};
    kovar::db::DataSource m_ds;
};

// The left-to-right order of the named controls on a tool bar's layout.
QStringList toolBarOrder(QWidget *toolBar)
{
    // Expects the tool bar to have a layout; items without a widget, such as spacers, are skipped.
    QStringList names;
    QLayout *layout = toolBar->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget *w = layout->itemAt(i)->widget())
            names << w->objectName();
    }
    return names;
}

} // namespace

class tst_TF_Single_Form5 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void globalFrame_data();
    void globalFrame();
    void globalFormDefaults();
    void exitButtonAndMenu();
    void closePaths_data();
    void closePaths();
    void refusedCloseKeepsScreenOpen();
    void enterKey_data();
    void enterKey();
    void enterInGridReachesGridAfterColumnMove();
    void enterInNestedScreenMovesOnce();

private:
    std::unique_ptr<ItemScreen> shownScreen();

    std::unique_ptr<FrameworkSession> m_session;
    QStringList m_errors;
};

void tst_TF_Single_Form5::init()
{
    // Three rows make sure row 1 exists for the grid rows in enterKey and
    // enterInGridReachesGridAfterColumnMove.
    FrameworkSession::resetItems(3);
    m_errors.clear();
    // The handler appends to m_errors, so any exception reaching it shows up as a failed
    // comparison in closePaths.
    kovar::ui::setUnhandledExceptionHandler([this](const QString &message) { m_errors << message; });
    m_session = std::make_unique<FrameworkSession>();
}

void tst_TF_Single_Form5::cleanup()
{
    // The handler captures this, so it is cleared before the session is released and before the
    // next test installs its own.
    kovar::ui::setUnhandledExceptionHandler({});
    m_session.reset();
}

std::unique_ptr<ItemScreen> tst_TF_Single_Form5::shownScreen()
{
    auto screen = std::make_unique<ItemScreen>();
    screen->show();
    // Only warns: the test goes on, and its own checks fail if key events did not arrive.
    if (!QTest::qWaitForWindowActive(screen.get()))
        qWarning("the screen did not become active");
    return screen;
}

void tst_TF_Single_Form5::globalFrame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<int>("width");  // -1: follows the form
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("white");

    // Worked height: the top strip is 5 high and the tool bar 30 below it, ending at 35; the
    // 3-high bevel starts at 34, so the panel is 37.
    QTest::newRow("tool-bar panel") << "Panel_ToolBar" << "F_Global_Form5" << -1 << 37 << true;
    QTest::newRow("top strip") << "Panel_TopToolBar" << "Panel_ToolBar" << -1 << 5 << true;
    QTest::newRow("tool bar") << "ToolBar1" << "Panel_ToolBar" << -1 << 30 << true;
    QTest::newRow("bottom line") << "Bevel_Panel" << "Panel_ToolBar" << -1 << 3 << false;
    QTest::newRow("separator panel") << "Panel_Separator_1" << "ToolBar1" << 1 << 30 << true;
}

void tst_TF_Single_Form5::globalFrame()
{
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, white);

    TF_Global_Form5 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *widget = form.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    QCOMPARE(widget->height(), height);
    // -1 means the widget must be exactly as wide as its parent.
    QCOMPARE(widget->width(), width < 0 ? widget->parentWidget()->width() : width);
    // The bottom line row has white false, so its colour is never checked.
    if (white)
        QCOMPARE(widget->palette().color(widget->backgroundRole()), QColor(Qt::white));
}

void tst_TF_Single_Form5::globalFormDefaults()
{
    TF_Global_Form5 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("<Inserir um Título>"));
    QCOMPARE(form.size(), QSize(398, 210));
    QCOMPARE(form.font().pixelSize(), 11);

    // The strip sits at the top; its bottom line lies along the panel's lower edge, over the strip.
    ToolBarStrip *strip = form.Panel_ToolBar();
    QCOMPARE(strip->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(strip->width(), form.width());
    // The bevel's top is the panel's height less its own: 37 - 3 = 34.
    QCOMPARE(strip->bevel()->geometry(), QRect(0, 34, strip->width(), 3));
    QCOMPARE(form.ToolBar1()->y(), 5);
    // The client area must begin at or below the panel's lower edge.
    QVERIFY(form.clientArea()->y() >= 37);
}

void tst_TF_Single_Form5::exitButtonAndMenu()
{
    ItemScreen screen;
    // The descendant keeps the object name the single form sets.
    QCOMPARE(screen.objectName(), QStringLiteral("F_Single_Form5"));

    kovar::ui::FlatButton *sair = screen.B_Sair();
    QCOMPARE(sair->objectName(), QStringLiteral("B_Sair"));
    QCOMPARE(sair->parentWidget(), screen.ToolBar1());
    QCOMPARE(sair->size(), QSize(65, 26));
    QCOMPARE(sair->text(), QStringLiteral("&Sair"));
    QCOMPARE(sair->hint(), QStringLiteral("Fechar a tela"));
    QVERIFY(sair->font().bold());
    QCOMPARE(sair->palette().color(QPalette::ButtonText), QColor(0x00, 0x00, 0x80));
    // Only the separator panel and B_Sair are widgets on the tool bar, in that order.
    QCOMPARE(toolBarOrder(screen.ToolBar1()), (QStringList{QStringLiteral("Panel_Separator_1"), QStringLiteral("B_Sair")}));

    QCOMPARE(screen.PopupMenu3()->objectName(), QStringLiteral("PopupMenu3"));
    QCOMPARE(screen.PopupMenu3()->actions(), QList<QAction *>{screen.Sair1()});
    QCOMPARE(screen.Sair1()->objectName(), QStringLiteral("Sair1"));
    QCOMPARE(screen.Sair1()->text(), QStringLiteral("&Sair"));
    QCOMPARE(screen.Sair1()->shortcut(), QKeySequence(Qt::Key_Escape));

    // Sizeable, with the minimize box but no maximize box; black text.
    const Qt::WindowFlags flags = screen.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // Unequal minimum and maximum sizes mean the window can be resized.
    QVERIFY(screen.minimumSize() != screen.maximumSize());
    QCOMPARE(screen.palette().color(QPalette::WindowText), QColor(Qt::black));
}

void tst_TF_Single_Form5::closePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("focus");

    QTest::newRow("exit button") << "button" << "edtPrimeiro";
    // No focus, so nothing is focused before Sair1 is triggered directly.
    QTest::newRow("menu entry") << "menu" << QString();
    QTest::newRow("Esc in an edit") << "esc" << "edtPrimeiro";
    QTest::newRow("Esc in a memo") << "esc" << "memo";
    QTest::newRow("Esc in the classic grid") << "esc" << "DBGrid1";
    QTest::newRow("Esc in the table view") << "esc" << "cxGrid1";
    // With no focus row the key goes to the screen itself.
    QTest::newRow("Esc with no control focused") << "esc" << QString();
}

// Every way out goes through B_SairClick and the form's close handler, so a descendant's close
// handlers and close queries run.
void tst_TF_Single_Form5::closePaths()
{
    QFETCH(QString, path);
    QFETCH(QString, focus);

    auto screen = shownScreen();
    QWidget *target = screen.get();
    if (!focus.isEmpty()) {
        target = screen->findChild<QWidget *>(focus);
        target->setFocus();
        QVERIFY(target->hasFocus());
    }

    if (path == QLatin1String("button"))
        QTest::mouseClick(screen->B_Sair(), Qt::LeftButton);
    else if (path == QLatin1String("menu"))
        screen->Sair1()->trigger();
    else
        QTest::keyClick(target, Qt::Key_Escape);

    // Polls, so a close that completes later in the event loop still passes.
    QTRY_VERIFY(!screen->isVisible());
    QCOMPARE(screen->sairClicks, 1);
    QCOMPARE(screen->closeEvents, 1);
    // An empty list means no path raised an exception that reached the handler.
    QCOMPARE(m_errors, QStringList());
}

void tst_TF_Single_Form5::refusedCloseKeepsScreenOpen()
{
    auto screen = shownScreen();
    screen->refuseClose = true;
    screen->edtSegundo->setFocus();

    // The first Esc reaches closeEvent, which ignores it, so the screen stays visible.
    QTest::keyClick(screen->edtSegundo, Qt::Key_Escape);
    QCOMPARE(screen->closeEvents, 1);
    QVERIFY(screen->isVisible());

    screen->refuseClose = false;
    // Same key again with refusal off; this time the base handler closes the window.
    QTest::keyClick(screen->edtSegundo, Qt::Key_Escape);
    QCOMPARE(screen->closeEvents, 2);
    QVERIFY(!screen->isVisible());
}

void tst_TF_Single_Form5::enterKey_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expectedFocus");
    QTest::addColumn<int>("expectedColumn");
    QTest::addColumn<QString>("expectedMemo");

    // Key_Return is the main Enter key; the keypad row uses Key_Enter.
    const int enter = Qt::Key_Return;
    QTest::newRow("edit moves to the next control, past a disabled one")
        << "edtPrimeiro" << -1 << enter << "edtSegundo" << -1 << "";
    QTest::newRow("keypad Enter acts as Enter") << "edtSegundo" << -1 << int(Qt::Key_Enter) << "memo" << -1 << "";
    QTest::newRow("memo gets a line break") << "memo" << -1 << enter << "memo" << -1 << "\n";
    // Worked case: column 0 plus one gives 1, and the focus stays on the grid.
    QTest::newRow("classic grid moves its column") << "DBGrid1" << 0 << enter << "DBGrid1" << 1 << "";
    // With three columns, column 2 has no next column, so it wraps to 0.
    QTest::newRow("classic grid wraps from the last column") << "DBGrid1" << 2 << enter << "DBGrid1" << 0 << "";
    // Column 1 stays 1, showing the form leaves table views alone.
    QTest::newRow("table view keeps the key and the focus") << "cxGrid1" << 1 << enter << "cxGrid1" << 1 << "";
}

void tst_TF_Single_Form5::enterKey()
{
    QFETCH(QString, start);
    QFETCH(int, startColumn);
    QFETCH(int, key);
    QFETCH(QString, expectedFocus);
    QFETCH(int, expectedColumn);
    QFETCH(QString, expectedMemo);

    auto screen = shownScreen();
    auto *focused = screen->findChild<QWidget *>(start);
    focused->setFocus();
    auto *grid = qobject_cast<kovar::ui::Grid *>(focused);
    if (grid)
        grid->setCurrentIndex(grid->model()->index(1, startColumn));
    // Watches the first edit in every row, including grid and memo starts; it must never emit.
    QSignalSpy returnPressed(screen->edtPrimeiro, &QLineEdit::returnPressed);

    QTest::keyClick(focused, Qt::Key(key));

    // Read from the application, since focus may have moved to another control of the screen.
    QCOMPARE(QApplication::focusWidget()->objectName(), expectedFocus);
    if (grid) {
        QCOMPARE(grid->currentIndex().column(), expectedColumn);
        QCOMPARE(grid->currentIndex().row(), 1);
    }
    QCOMPARE(screen->memo->toPlainText(), expectedMemo);
    // The swallowed key never reaches the edit.
    QCOMPARE(returnPressed.count(), 0);
    QVERIFY(screen->isVisible());
}

void tst_TF_Single_Form5::enterInGridReachesGridAfterColumnMove()
{
    auto screen = shownScreen();
    screen->grid->setFocus();
    // Starts at column 0 so two Enters end at column 2.
    screen->grid->setCurrentIndex(screen->grid->model()->index(0, 0));
    QSignalSpy activated(screen->grid, &QAbstractItemView::activated);

    // Each press moves one column before the grid sees the key, so activated reports column 1 and
    // then column 2, not 0 and 1.
    QTest::keyClick(screen->grid, Qt::Key_Return);
    QTest::keyClick(screen->grid, Qt::Key_Return);

    // One column per key, and the grid saw each key on the column it had moved to.
    QCOMPARE(screen->grid->currentIndex().column(), 2);
    QCOMPARE(activated.count(), 2);
    QCOMPARE(activated.at(0).at(0).toModelIndex().column(), 1);
    QCOMPARE(activated.at(1).at(0).toModelIndex().column(), 2);
}

// Two screens preview the keys of the application, a modal one over the other as the screens
// open one another; each acts on its own window only.
void tst_TF_Single_Form5::enterInNestedScreenMovesOnce()
{
    auto outer = shownScreen();
    outer->edtPrimeiro->setFocus();
    // Parented to outer while keeping its own window flags, so it opens as a separate modal window
    // over outer.
    ItemScreen inner;
    inner.setParent(outer.get(), inner.windowFlags());
    QWidget *focusAfter = nullptr;
    // The script runs once the modal window opens, because exec blocks this test until the window
    // ends.
    ModalScript script([&](QDialog *window) {
        inner.edtPrimeiro->setFocus();
        QTest::keyClick(inner.edtPrimeiro, Qt::Key_Return);
        focusAfter = QApplication::focusWidget();
        // Esc closes inner through B_SairClick; reject only runs if the window is still shown
        // afterwards.
        QTest::keyClick(focusAfter, Qt::Key_Escape);
        if (window->isVisible())
            window->reject();
    });
    inner.exec();

    QVERIFY(script.ran());
    QVERIFY(!script.timedOut());
    // One step, edtPrimeiro to edtSegundo; had outer also acted on the key, focus would have gone
    // further, to memo.
    QCOMPARE(focusAfter, inner.edtSegundo);
    QCOMPARE(inner.sairClicks, 1);
    // Outer kept its own focus, so the key inside inner did not move it.
    QCOMPARE(outer->focusWidget(), outer->edtPrimeiro);
    QVERIFY(outer->isVisible());
}

// QTEST_MAIN creates the application and runs every private slot; the moc include supplies the
// Q_OBJECT code.
QTEST_MAIN(tst_TF_Single_Form5)
#include "tst_tf_single_form5.moc"
