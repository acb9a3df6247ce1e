/*
 * Tests the data-aware controls, each bound to a field of the fixture's query through a
 * DataSource. Most tests follow one pattern: show a window holding the control and a second
 * widget, type into the control, then move focus to the other widget. Typing puts the dataset in
 * Edit, leaving the control writes the field, and a refused value or exit handler keeps the focus.
 * The dataset drives the controls as well: moving, closing or setting a field updates what they
 * show. Messages the controls raise are collected by a MessageRecorder, so the tests can count
 * them.
 */
#include "uifixture.h"

#include <platform/db/field.h>
#include <platform/ui/abort.h>
#include <platform/ui/dateedit.h>
#include <platform/ui/dbcheckbox.h>
#include <platform/ui/dbdateedit.h>
#include <platform/ui/dbedit.h>
#include <platform/ui/dblookupcombo.h>
#include <platform/ui/dbmemo.h>
#include <platform/ui/dbradiogroup.h>
#include <platform/ui/dbtext.h>
#include <platform/ui/messagerecorder.h>
#include <platform/ui/messageservice.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using namespace kovar::ui;
using kovar::db::DataSetState;

// A small screen: an edit, a second edit to move to, bound to the fixture's lines.
class Screen : public QWidget
{
public:
    // The child widgets are parented to the screen and deleted with it. The field is named in
    // capitals while the tests read "descricao", so binding ignores case.
    explicit Screen(kovar::db::DataSource *source)
    {
        auto *layout = new QVBoxLayout(this);
        edit = new DbEdit(this);
        edit->setDataSource(source);
        edit->setDataField(QStringLiteral("DESCRICAO"));
        other = new QLineEdit(this);
        layout->addWidget(edit);
        layout->addWidget(other);
    }
    DbEdit *edit;
    QLineEdit *other;
};

class tst_DbControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_db = std::make_unique<kovar::test::UiFixture>(); }
    void init() { m_db->reopen(); }
    void cleanupTestCase() { m_db.reset(); }

    void editShowsFieldAndFollowsRecord();
    void typingEditsAndLeavingWrites();
    void upperCaseAndDigitsOnly_data();
    void upperCaseAndDigitsOnly();
    void invalidNumberIsRefusedAndKeepsFocus();
    void exitHandlerRefusalKeepsFocus_data();
    void exitHandlerRefusalKeepsFocus();
    void detachedExitHandlerDoesNotRun();
    void memoKeepsMaximumLength();
    void checkBoxStoresGivenTexts();
    void dateEditRules_data();
    void dateEditRules();
    void dbDateEditWritesMidnightAndNull();
    void dbDateEditFollowsRecordsAfterRefusedEdit();
    void radioGroupByValues();
    void lookupComboOverSecondDataSet();
    void staticText();

private:
    std::unique_ptr<kovar::test::UiFixture> m_db;
};

void tst_DbControls::editShowsFieldAndFollowsRecord()
{
    Screen screen(&m_db->source());
    // The edit shows the first record, takes its maximum length of 20 from the column's size,
    // follows next(), and goes empty when the query closes.
    QCOMPARE(screen.edit->text(), QStringLiteral("parafuso"));
    QCOMPARE(screen.edit->maxLength(), 20);  // the column's size
    m_db->query().next();
    QCOMPARE(screen.edit->text(), QStringLiteral("porca, sextavada"));
    m_db->query().close();
    QCOMPARE(screen.edit->text(), QString());
}

void tst_DbControls::typingEditsAndLeavingWrites()
{
    Screen screen(&m_db->source());
    // The window must be shown and active, or the focus changes below send no focus events and
    // nothing gets written.
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.edit->setFocus();
    // Selecting all first makes the typed word replace "parafuso" rather than add to it.
    screen.edit->selectAll();
    QTest::keyClicks(screen.edit, QStringLiteral("prego"));
    // The first keystroke puts the dataset in Edit, but the field keeps its old value while the
    // edit is pending. Moving focus to the other widget writes "prego" and ends the pending state.
    QCOMPARE(m_db->query().state(), DataSetState::Edit);  // the first keystroke edits
    QCOMPARE(m_db->query().fieldValue("descricao").toString(), QStringLiteral("parafuso"));
    QVERIFY(screen.edit->isPending());
    screen.other->setFocus();
    QCOMPARE(m_db->query().fieldValue("descricao").toString(), QStringLiteral("prego"));
    QVERIFY(!screen.edit->isPending());

    // And back: a value set in the field shows at once.
    m_db->query().fieldByName("descricao")->setAsString("rebite");
    QCOMPARE(screen.edit->text(), QStringLiteral("rebite"));
}

void tst_DbControls::upperCaseAndDigitsOnly_data()
{
    QTest::addColumn<bool>("upper");
    QTest::addColumn<bool>("digits");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Upper case converts the letters. Digits-only drops letters as they are typed, so "12a3"
    // stores "123".
    QTest::newRow("upper case") << true << false << "Porca m8" << "PORCA M8";
    QTest::newRow("digits only drops letters") << false << true << "12a3" << "123";
    QTest::newRow("plain") << false << false << "Porca" << "Porca";
}

void tst_DbControls::upperCaseAndDigitsOnly()
{
    QFETCH(bool, upper);
    QFETCH(bool, digits);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Screen screen(&m_db->source());
    screen.edit->setUpperCase(upper);
    screen.edit->setDigitsOnly(digits);
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.edit->setFocus();
    // The edit is cleared first, so the stored text comes from the typed keys alone.
    screen.edit->clear();
    QTest::keyClicks(screen.edit, typed);
    screen.other->setFocus();
    QCOMPARE(m_db->query().fieldValue("descricao").toString(), stored);
}

void tst_DbControls::invalidNumberIsRefusedAndKeepsFocus()
{
    // The recorder captures the refusal's message instead of showing a box.
    MessageRecorder messages;
    Screen screen(&m_db->source());
    screen.edit->setDataField(QStringLiteral("quantidade"));
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.edit->setFocus();
    screen.edit->clear();
    // "12,5" is accepted as 12.5 with no message.
    QTest::keyClicks(screen.edit, QStringLiteral("12,5"));
    screen.other->setFocus();
    QCOMPARE(m_db->query().fieldByName("quantidade")->asFloat(), 12.5);
    QVERIFY(messages.shown().isEmpty());

    screen.edit->setFocus();
    // end(false) puts the cursor after "12,5" without selecting, so the "x" makes "12,5x". That
    // gives one message, focus stays in the edit, and the field keeps 12.5.
    screen.edit->end(false);
    QTest::keyClicks(screen.edit, QStringLiteral("x"));
    screen.other->setFocus();
    QCOMPARE(messages.shown().size(), 1);
    QVERIFY(screen.edit->hasFocus());
    QCOMPARE(m_db->query().fieldByName("quantidade")->asFloat(), 12.5);
}

void tst_DbControls::exitHandlerRefusalKeepsFocus_data()
{
    // The refusal codes: 0 returns false and adds no message; 1 shows its own warning and then
    // throws Abort, which adds nothing more; 2 throws another exception, which the control reports
    // as one message.
    QTest::addColumn<int>("refusal");
    QTest::addColumn<int>("messages");
    QTest::newRow("returns false") << 0 << 0;
    QTest::newRow("silent abort after its own message") << 1 << 1;
    QTest::newRow("other exception is reported") << 2 << 1;
}

void tst_DbControls::exitHandlerRefusalKeepsFocus()
{
    QFETCH(int, refusal);
    QFETCH(int, messages);
    MessageRecorder recorder;
    Screen screen(&m_db->source());
    int runs = 0;
    QString seen;
    screen.edit->setExitHandler([&] {
        ++runs;
        seen = m_db->query().fieldValue("descricao").toString();  // the typed text is already written
        if (seen != QLatin1String("bad"))
            return true;
        if (refusal == 1) {
            MessageService::warning(QStringLiteral("Almoxarifado não cadastrado!"));
            throw Abort();
        }
        if (refusal == 2)
            throw std::runtime_error("server gone");
        return false;
    });
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.edit->setFocus();
    screen.edit->clear();
    QTest::keyClicks(screen.edit, QStringLiteral("bad"));
    screen.other->setFocus();
    QCOMPARE(seen, QStringLiteral("bad"));
    QVERIFY(screen.edit->hasFocus());
    QCOMPARE(recorder.shown().size(), messages);

    // After the refusal a valid value is accepted and the focus leaves. The handler ran once for
    // each attempt.
    screen.edit->clear();
    QTest::keyClicks(screen.edit, QStringLiteral("good"));
    screen.other->setFocus();
    QVERIFY(screen.other->hasFocus());
    QCOMPARE(runs, 2);
}

void tst_DbControls::detachedExitHandlerDoesNotRun()
{
    Screen screen(&m_db->source());
    int runs = 0;
    screen.edit->setExitHandler([&] {
        ++runs;
        return true;
    });
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.edit->setFocus();
    // No clear is done, so "x" is appended to "parafuso".
    QTest::keyClicks(screen.edit, QStringLiteral("x"));
    // What a template does before saving: detach, drop the focus, run the handler itself.
    LineEdit::ExitHandler handler = screen.edit->takeExitHandler();
    screen.edit->clearFocus();
    QCOMPARE(runs, 0);
    QCOMPARE(m_db->query().fieldValue("descricao").toString(), QStringLiteral("parafusox"));
    QVERIFY(handler());
    screen.edit->setExitHandler(handler);
    QCOMPARE(runs, 1);
    QVERIFY(screen.edit->hasExitHandler());
}

void tst_DbControls::memoKeepsMaximumLength()
{
    QWidget window;
    auto *memo = new DbMemo(&window);
    memo->setDataSource(&m_db->source());
    memo->setDataField(QStringLiteral("observacao"));
    // With a limit of 10, "linha um" (8) plus the newline (9) plus "d" (10) fills the memo, and
    // "ois tres" is dropped.
    memo->setMaxLength(10);
    auto *other = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(memo);
    layout->addWidget(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("linha um"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("dois tres"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("linha um\nd"));
    other->setFocus();
    QCOMPARE(m_db->query().fieldValue("observacao").toString(), QStringLiteral("linha um\nd"));
}

void tst_DbControls::checkBoxStoresGivenTexts()
{
    DbCheckBox box(QStringLiteral("Prioridade Compra"));
    box.setDataSource(&m_db->source());
    box.setDataField(QStringLiteral("PRIORIDADE"));
    // Record 1 holds "1", so the box is checked; record 2 does not, so it is unchecked. A click
    // puts the dataset in Edit and writes the checked text, and a second click writes the
    // unchecked one.
    QVERIFY(box.isChecked());
    m_db->query().next();
    QVERIFY(!box.isChecked());
    box.click();
    QCOMPARE(m_db->query().state(), DataSetState::Edit);
    QCOMPARE(m_db->query().fieldValue("prioridade").toString(), QStringLiteral("1"));
    box.click();
    QCOMPARE(m_db->query().fieldValue("prioridade").toString(), QStringLiteral("0"));

    // Changing the two texts takes effect on the next click, which writes "S".
    box.setValueChecked(QStringLiteral("S"));
    box.setValueUnchecked(QStringLiteral("N"));
    box.click();
    QCOMPARE(m_db->query().fieldValue("prioridade").toString(), QStringLiteral("S"));
}

void tst_DbControls::dateEditRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    // Digits are typed without separators and fill the mask from day to year. An impossible day or
    // a short entry leaves the date empty, and an empty edit shows only the mask's "//".
    QTest::newRow("complete date") << "05032024" << QDate(2024, 3, 5);
    QTest::newRow("nothing typed is empty") << "" << QDate();
    QTest::newRow("impossible date is cleared") << "31022024" << QDate();
    QTest::newRow("incomplete date is cleared") << "1203" << QDate();
}

void tst_DbControls::dateEditRules()
{
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QWidget window;
    auto *edit = new DateEdit(&window);
    auto *other = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    // Starting at position 0 puts the first digit in the day.
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, typed);
    other->setFocus();
    QCOMPARE(edit->date(), date);
    QCOMPARE(edit->isEmpty(), !date.isValid());
    QCOMPARE(edit->text(), date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("//"));
}

void tst_DbControls::dbDateEditWritesMidnightAndNull()
{
    QWidget window;
    auto *edit = new DbDateEdit(&window);
    edit->setDataSource(&m_db->source());
    edit->setDataField(QStringLiteral("data"));
    auto *other = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    m_db->query().next();
    // Record 2 holds 2 March 2024 at 10:30, and the edit shows only the date.
    QCOMPARE(edit->date(), QDate(2024, 3, 2));  // a date-time shows its date
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    edit->selectAll();
    // Deleting the selected text and leaving writes null. Typing a date and leaving writes it at
    // midnight.
    QTest::keyClick(edit, Qt::Key_Delete);
    other->setFocus();
    QVERIFY(m_db->query().fieldByName("data")->isNull());
    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, QStringLiteral("10042024"));
    other->setFocus();
    QCOMPARE(m_db->query().fieldByName("data")->asDateTime(), QDateTime(QDate(2024, 4, 10), QTime(0, 0)));
}

void tst_DbControls::dbDateEditFollowsRecordsAfterRefusedEdit()
{
    DbDateEdit edit;
    edit.setDataSource(&m_db->source());
    edit.setDataField(QStringLiteral("data"));
    m_db->query().next();
    // A date set in code waits, pending, until commitEdit or leaving the control writes it.
    edit.setDate(QDate(2024, 5, 1)); // picked in the calendar: waits to be written
    QVERIFY(edit.isPending());
    // beforeEdit throwing makes commitEdit fail, and the exception reaches the caller. The hook is
    // removed before navigating again.
    m_db->query().events().beforeEdit = [](kovar::db::Query &) { throw std::runtime_error("record locked"); };

    QVERIFY_THROWS_EXCEPTION(std::runtime_error, edit.commitEdit());
    m_db->query().events().beforeEdit = {};

    // The refused edit must not leave the control deaf to the dataset.
    m_db->query().first();
    QCOMPARE(edit.date(), QDate(2024, 3, 1));
    m_db->query().next();
    QCOMPARE(edit.date(), QDate(2024, 3, 2));
}

void tst_DbControls::radioGroupByValues()
{
    DbRadioGroup group(QStringLiteral("Tipo Solicitação"));
    group.setItems({QStringLiteral("Estoque"), QStringLiteral("Aplicação Direta")});
    group.setValues({QStringLiteral("1"), QStringLiteral("2")});
    group.setColumns(2);
    group.setDataSource(&m_db->source());
    group.setDataField(QStringLiteral("TIPO"));
    // Items map to values by position. Record 1 holds tipo 1, so item 0; record 2 holds tipo 2, so
    // item 1.
    QCOMPARE(group.itemIndex(), 0);
    m_db->query().next();
    QCOMPARE(group.itemIndex(), 1);

    QList<int> seenTypes;
    // The handler reads the field inside itemClicked, which shows the value is written before the
    // signal. Clicking item 0 on record 2 writes tipo 1.
    connect(&group, &RadioGroup::itemClicked, this,
            [&] { seenTypes << m_db->query().fieldValue("tipo").toInt(); });  // handlers see the new value
    group.button(0)->click();
    QCOMPARE(m_db->query().fieldValue("tipo").toInt(), 1);
    QCOMPARE(seenTypes, QList<int>{1});

    m_db->query().fieldByName("tipo")->setAsInteger(7);  // no item stands for 7
    QCOMPARE(group.itemIndex(), -1);
}

void tst_DbControls::lookupComboOverSecondDataSet()
{
    // The list: the fixture's lines as (key codigo, shown descricao); the bound record: a second
    // dataset whose "tipo" holds a key of the list.
    kovar::db::Query list(QStringLiteral("Data_Base"));
    // Ordered by descricao, so "arruela" is item 0 even though its codigo is not 1.
    list.sql() << QStringLiteral("select codigo, descricao from ui_lines order by descricao");
    list.open();
    kovar::db::DataSource listSource(&list);

    DbLookupCombo combo;
    combo.setListSource(&listSource);
    combo.setKeyField(QStringLiteral("CODIGO"));
    combo.setListField(QStringLiteral("DESCRICAO"));
    QCOMPARE(combo.count(), 4);
    QCOMPARE(combo.itemText(0), QStringLiteral("arruela"));

    // Setting a key selects its text and moves the list dataset to that key's record.
    combo.setKeyValue(4);
    QCOMPARE(combo.currentText(), QStringLiteral("rebite"));
    QCOMPARE(list.fieldValue("codigo").toInt(), 4);  // the list follows the key
    QCOMPARE(combo.keyValue().toInt(), 4);

    combo.setDataSource(&m_db->source());
    combo.setDataField(QStringLiteral("tipo"));
    // Once bound, the combo shows the key held in the record's tipo field.
    QCOMPARE(combo.keyValue().toInt(), 1);  // tipo 1 of the first line is key 1, "parafuso"
    QCOMPARE(combo.currentText(), QStringLiteral("parafuso"));

    int closeUps = 0;
    connect(&combo, &DbLookupCombo::closeUp, this, [&] { ++closeUps; });
    // Emitting activated stands in for a pick from the drop-down. It raises closeUp once, writes
    // key 2 into tipo, and moves the list to codigo 2.
    emit combo.activated(combo.findText(QStringLiteral("porca, sextavada")));
    QCOMPARE(closeUps, 1);
    QCOMPARE(m_db->query().fieldValue("tipo").toInt(), 2);
    QCOMPARE(list.fieldValue("codigo").toInt(), 2);

    list.close();
    // Reopening the list keeps the current key and its text.
    list.open();  // re-read list keeps the key
    QCOMPARE(combo.currentText(), QStringLiteral("porca, sextavada"));
}

void tst_DbControls::staticText()
{
    DbText text;
    text.setDataSource(&m_db->source());
    text.setDataField(QStringLiteral("quantidade"));
    // Without a format the text uses a decimal comma. A format set later shows once the record
    // changes: the last record reads "100,00".
    QCOMPARE(text.text(), QStringLiteral("10,5"));
    m_db->query().fieldByName("quantidade")->setDisplayFormat(QStringLiteral("###,##0.00"));
    m_db->query().last();
    QCOMPARE(text.text(), QStringLiteral("100,00"));
}

QTEST_MAIN(tst_DbControls)
#include "tst_dbcontrols.moc"
