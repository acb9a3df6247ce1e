/*
 * Tests KeyNavigation's Enter and Escape handling on a dialog set up like the application's
 * tool-bar screens, along with PopupMenu items that click buttons, FlatButton's look and
 * DisplayFormat's number and date texts. Screen builds the widgets and counts exits and
 * default-button clicks, so the tests can tell which path a key took. Each key test installs a
 * KeyNavigation on the window and waits for it to become active before sending keys. The format
 * tests are data-driven and need no window.
 */
#include <platform/ui/displayformat.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/glyphs.h>
#include <platform/ui/keynavigation.h>
#include <platform/ui/popupmenu.h>

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace kovar::ui;

// A screen with the tool-bar habits: two edits, a memo, a button and a menu with Esc.
class Screen : public QDialog
{
public:
    Screen()
    {
        auto *layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        memo = new QPlainTextEdit(this);
        last = new QLineEdit(this);
        sair = new FlatButton(QStringLiteral("&Sair"), Glyphs::icon(Glyphs::Exit), QStringLiteral("Fechar a tela"), this);
        sair->setObjectName(QStringLiteral("B_Sair"));
        // The OK button is made the default so that a default-button click on Enter would show up
        // in defaultClicks.
        auto *ok = new QPushButton(QStringLiteral("OK"), this);  // a default button must not take Enter
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { ++defaultClicks; });
        // sair comes first in the layout, so a focus chain that did not skip it would land on it.
        for (QWidget *w : {static_cast<QWidget *>(sair), static_cast<QWidget *>(first), static_cast<QWidget *>(second),
                           static_cast<QWidget *>(memo), static_cast<QWidget *>(last), static_cast<QWidget *>(ok)})
            layout->addWidget(w);
        // Both the button and the Escape menu item end here, so exits counts closes from either
        // path.
        connect(sair, &QAbstractButton::clicked, this, [this] {
            ++exits;
            close();
        });
        menu = new PopupMenu(this);
        // The item binds Escape to sair, and escapeClosesThroughTheMenuItem relies on that binding
        // to close the screen.
        menu->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape), sair);
        menu->attachTo(this);
    }
    QLineEdit *first;
    QLineEdit *second;
    QPlainTextEdit *memo;
    QLineEdit *last;
    FlatButton *sair;
    PopupMenu *menu;
    int exits = 0;
    int defaultClicks = 0;
};

class tst_KeyNavigation : public QObject
{
    Q_OBJECT

private slots:
    void enterMovesToNextControl();
    void enterInMemoIsALineBreak();
    void escapeClosesThroughTheMenuItem();
    void escapeClosesWithoutMenu();
    void menuItemClicksDisabledButton();
    void flatButtonLook();
    void numberFormats_data();
    void numberFormats();
    void dateFormats_data();
    void dateFormats();
};

void tst_KeyNavigation::enterMovesToNextControl()
{
    Screen screen;
    KeyNavigation navigation(&screen);
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.first->setFocus();
    QTest::keyClicks(screen.first, QStringLiteral("abc"));
    QTest::keyClick(screen.first, Qt::Key_Return);
    QVERIFY(screen.second->hasFocus());
    // Enter moved the focus without being typed into the edit; keypad Enter does the same, and
    // neither one clicks the default button.
    QCOMPARE(screen.first->text(), QStringLiteral("abc"));  // the key never reached the edit
    QTest::keyClick(screen.second, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(screen.memo->hasFocus());
    QCOMPARE(screen.defaultClicks, 0);
    QVERIFY(!screen.sair->hasFocus());  // tool-bar buttons are skipped: they never take the focus
}

void tst_KeyNavigation::enterInMemoIsALineBreak()
{
    Screen screen;
    KeyNavigation navigation(&screen);
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.memo->setFocus();
    QTest::keyClicks(screen.memo, QStringLiteral("a"));
    QTest::keyClick(screen.memo, Qt::Key_Return);
    QTest::keyClicks(screen.memo, QStringLiteral("b"));
    // In a plain text memo, Return stays a line break and the focus does not move.
    QCOMPARE(screen.memo->toPlainText(), QStringLiteral("a\nb"));
    QVERIFY(screen.memo->hasFocus());
}

void tst_KeyNavigation::escapeClosesThroughTheMenuItem()
{
    Screen screen;
    KeyNavigation navigation(&screen);
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.second->setFocus();
    QTest::keyClick(screen.second, Qt::Key_Escape);
    QCOMPARE(screen.exits, 1);  // the same path as the button
    QVERIFY(!screen.isVisible());
}

void tst_KeyNavigation::escapeClosesWithoutMenu()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(edit);
    KeyNavigation navigation(&window);
    // With no menu item bound to Escape, setEscapeCloses makes Escape close the window directly.
    navigation.setEscapeCloses(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void tst_KeyNavigation::menuItemClicksDisabledButton()
{
    Screen screen;
    // Triggering the item still clicks the button while the button is disabled and hidden; only
    // disabling the item itself stops it.
    screen.sair->setEnabled(false);
    screen.sair->hide();
    screen.menu->item(QStringLiteral("Sair1"))->trigger();
    QCOMPARE(screen.exits, 1);
    screen.menu->item(QStringLiteral("Sair1"))->setEnabled(false);  // the item's own state stops it
    screen.menu->item(QStringLiteral("Sair1"))->trigger();
    QCOMPARE(screen.exits, 1);
}

void tst_KeyNavigation::flatButtonLook()
{
    FlatButton button(QStringLiteral("&Novo"), Glyphs::icon(Glyphs::New), QStringLiteral("Cria um novo registro"));
    QCOMPARE(button.toolTip(), QStringLiteral("Cria um novo registro"));
    // NoFocus is what lets Enter navigation pass over tool-bar buttons.
    QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    QCOMPARE(button.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QVERIFY(button.font().bold());
    QCOMPARE(button.palette().color(QPalette::ButtonText), QColor(0, 0, 0x80));
    // A disabled button does not look like one that acts.
    QVERIFY(button.palette().color(QPalette::Disabled, QPalette::ButtonText) != QColor(0, 0, 0x80));
    QVERIFY(button.palette().color(QPalette::Disabled, QPalette::WindowText) != QColor(0, 0, 0x80));
    QVERIFY(button.autoRaise());
    QVERIFY(!button.icon().isNull());
    QVERIFY(button.sizeHint().width() >= 65);
}

void tst_KeyNavigation::numberFormats_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    // Format sections are separated by ";": the first is for positives, the second for negatives
    // and the third for zero, and a quoted third section is printed literally. ",0" groups
    // thousands with dots and decimals use a comma, so 1234.5 becomes " 1.234,50".
    QTest::newRow("sum format positive") << 1234.5 << " ,0.00;- ,0.00" << " 1.234,50";
    QTest::newRow("sum format negative section") << -1234.5 << " ,0.00;- ,0.00" << "- 1.234,50";
    QTest::newRow("count format") << 1500.0 << "Total:,0" << "Total:1.500";
    // 0.005 rounds up to 0,01 at two decimals.
    QTest::newRow("stock format rounds") << 0.005 << "###,##0.00" << "0,01";
    QTest::newRow("stock format zero") << 0.0 << "###,##0.00" << "0,00";
    QTest::newRow("report format negative") << -3.0 << "#,0.00;-#,0.00" << "-3,00";
    // A one-section format puts a minus in front of a negative: -7.25 rounded to one decimal gives
    // -7,3.
    QTest::newRow("one section negative gets a minus") << -7.25 << "0.0" << "-7,3";
    QTest::newRow("optional decimals") << 2.5 << "0.##" << "2,5";
    QTest::newRow("zero section") << 0.0 << "0.00;-0.00;'nada'" << "nada";
    // An empty format prints the number with a comma decimal and no grouping.
    QTest::newRow("no format") << 10.5 << "" << "10,5";
    // -0.001 rounds to zero and loses its sign.
    QTest::newRow("tiny negative rounds to zero without minus") << -0.001 << "0.00" << "0,00";
}

void tst_KeyNavigation::numberFormats()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(DisplayFormat::formatNumber(value, format), text);
}

void tst_KeyNavigation::dateFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    // "mm" means month, except right after "hh" where it means minutes; "nn" always means minutes
    // and Qt's "MM" means month too. The seconds, 9, are not in any format, so they never appear.
    QTest::newRow("suite date") << "dd/mm/yyyy" << "05/03/2024";
    QTest::newRow("minutes after hours") << "dd/mm/yyyy hh:mm" << "05/03/2024 14:07";
    QTest::newRow("minutes as n") << "dd/mm/yyyy hh:nn" << "05/03/2024 14:07";
    QTest::newRow("Qt spelling") << "dd/MM/yyyy" << "05/03/2024";
}

void tst_KeyNavigation::dateFormats()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(DisplayFormat::formatDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), format), text);
}

QTEST_MAIN(tst_KeyNavigation)
#include "tst_keynavigation.moc"
