/*
 * Checks HabilitaControles on a form that holds one widget of each kind, some nested in a group
 * box, a plain widget and a scroll area. Disabling must keep unmasked single-line edits enabled
 * but read-only, and must disable masked edits, memos, buttons, check and spin boxes and grids. It
 * must leave labels, plain combo boxes and plain containers as they were. Enabling must undo all
 * of it, and a null container must be accepted.
 */
#include <session/helperroutines.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// A form with one control of each kind, some of them nested in containers.
class Form : public QWidget
{
public:
    // Every control has the form or one of its containers as parent, so the form deletes them all.
    // The scroll content is created without a parent and handed to setWidget, which takes
    // ownership of it.
    Form()
    {
        edit = new QLineEdit(this);
        masked = new QLineEdit(this);
        // The input mask is what makes this edit disabled rather than read-only.
        masked->setInputMask(QStringLiteral("99/99/9999"));
        memo = new QPlainTextEdit(this);
        button = new QPushButton(QStringLiteral("OK"), this);
        flat = new QToolButton(this);
        label = new QLabel(QStringLiteral("Texto"), this);
        combo = new QComboBox(this);
        grid = new QTableView(this);

        panel = new QGroupBox(this);
        nestedEdit = new QLineEdit(panel);
        nestedCheck = new QCheckBox(panel);
        // The plain widget under the group box puts deepSpin two levels below the panel.
        inner = new QWidget(panel);
        deepSpin = new QSpinBox(inner);

        scroll = new QScrollArea(this);
        auto *content = new QWidget;
        scrolledEdit = new QLineEdit(content);
        scroll->setWidget(content);
    }

    QLineEdit *edit, *masked, *nestedEdit, *scrolledEdit;
    QPlainTextEdit *memo;
    QPushButton *button;
    QToolButton *flat;
    QLabel *label;
    QComboBox *combo;
    QTableView *grid;
    QGroupBox *panel;
    QCheckBox *nestedCheck;
    QWidget *inner;
    QSpinBox *deepSpin;
    QScrollArea *scroll;
};

class tst_HabilitaControles : public QObject
{
    Q_OBJECT

private slots:
    void switchesEachKindOfControl_data();
    void switchesEachKindOfControl();
    void enablingAgainRestoresEverything();
    void nullContainerIsIgnored();
};

void tst_HabilitaControles::switchesEachKindOfControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("enabledAfter");
    QTest::addColumn<bool>("readOnlyAfter");
    // The columns are the control's name in the table below, whether it is still enabled after
    // disabling, and whether it became read-only.
    QTest::newRow("single-line edit stays enabled, read-only") << "edit" << true << true;
    QTest::newRow("masked edit is disabled") << "masked" << false << false;
    QTest::newRow("memo is disabled") << "memo" << false << false;
    QTest::newRow("push button is disabled") << "button" << false << false;
    QTest::newRow("flat button is disabled") << "flat" << false << false;
    QTest::newRow("label is unchanged") << "label" << true << false;
    QTest::newRow("plain combo box is unchanged") << "combo" << true << false;
    QTest::newRow("grid is disabled") << "grid" << false << false;
    QTest::newRow("edit inside a panel, read-only") << "nestedEdit" << true << true;
    QTest::newRow("check box inside a panel") << "nestedCheck" << false << false;
    QTest::newRow("spin box two levels down") << "deepSpin" << false << false;
    QTest::newRow("edit inside a scroll area") << "scrolledEdit" << true << true;
    QTest::newRow("plain group box is unchanged") << "panel" << true << false;
    QTest::newRow("plain container is unchanged") << "inner" << true << false;
}

void tst_HabilitaControles::switchesEachKindOfControl()
{
    QFETCH(QString, control);
    QFETCH(bool, enabledAfter);
    QFETCH(bool, readOnlyAfter);
    Form form;
    const QHash<QString, QWidget *> controls{
        {"edit", form.edit}, {"masked", form.masked}, {"memo", form.memo}, {"button", form.button},
        {"flat", form.flat}, {"label", form.label}, {"combo", form.combo}, {"grid", form.grid},
        {"nestedEdit", form.nestedEdit}, {"nestedCheck", form.nestedCheck}, {"deepSpin", form.deepSpin},
        {"scrolledEdit", form.scrolledEdit}, {"panel", form.panel}, {"inner", form.inner}};
    // value() gives nullptr for a name missing from the table, and the QVERIFY catches a misspelt
    // row.
    QWidget *w = controls.value(control);
    QVERIFY(w);

    kovar::session::HabilitaControles(&form, false);
    // isEnabledTo: the control's own flag, not the one it inherits from a disabled container.
    QCOMPARE(w->testAttribute(Qt::WA_Disabled), !enabledAfter);
    // Read-only is checked only on unmasked line edits; masked edits are expected disabled
    // instead.
    if (auto *edit = qobject_cast<QLineEdit *>(w); edit && edit->inputMask().isEmpty())
        QCOMPARE(edit->isReadOnly(), readOnlyAfter);
}

void tst_HabilitaControles::enablingAgainRestoresEverything()
{
    Form form;
    kovar::session::HabilitaControles(&form, false);
    kovar::session::HabilitaControles(&form, true);
    // findChildren searches recursively, so it also reaches deepSpin and the edit inside the
    // scroll content.
    for (QWidget *w : form.findChildren<QWidget *>()) {
        // On failure, the class name of the widget still disabled is printed.
        QVERIFY2(!w->testAttribute(Qt::WA_Disabled), qPrintable(w->metaObject()->className()));
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            QVERIFY(!edit->isReadOnly());
    }
}

void tst_HabilitaControles::nullContainerIsIgnored()
{
    // No assertion here: returning without a crash is the whole check.
    kovar::session::HabilitaControles(nullptr, false);
}

QTEST_MAIN(tst_HabilitaControles)
#include "tst_habilitacontroles.moc"
