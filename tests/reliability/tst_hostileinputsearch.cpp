// Hostile inputs through the word searches of the search dialogs, the filter dialog on the lot
// browser's query and the browser's typed period.

#include "hostileinputs.h"
#include "hostilewatch.h"

#include <framework/search/searchwordcheck.h>
#include <framework/search/tf_filtroglobal2.h>
#include <framework/search/tf_pesquisaglobal2.h>
#include <framework/search/tf_pesquisaglobal5.h>
#include <framework/search/tf_pesquisaglobal5report.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/dateedit.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/messagerecorder.h>
#include <purchasing/lots/tf_solicitacaocompralote.h>
#include <tests/framework/modalscript.h>
#include <tests/purchasing/appsession.h>
#include <tests/support/testdatabase.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <libpq-fe.h>

#include <algorithm>
#include <memory>

using namespace kovar::reliability::test;
using kovar::framework::pgStyle;
using kovar::framework::test::ModalScript;
using kovar::purchasing::test::AppSession;

namespace {

constexpr int DemoCompany = 1;
constexpr int FirstHostileCode = 100; // the item of input i has the code 100 + i

const QString Items = QStringLiteral(
    "select codigo as \"Código\", nome as \"Descrição\", valor as \"Valor\", data as \"Data\""
    " from public.tst_hostile_item");

enum class Variant { Search5, Search2, Report };

struct ConnCloser
{
    void operator()(PGconn *c) const { PQfinish(c); }
};

} // namespace

Q_DECLARE_METATYPE(Variant)

class tst_HostileInputSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void wordSearchFindsTheTextLiterally_data();
    void wordSearchFindsTheTextLiterally();
    void comparisonOnTypedColumns_data();
    void comparisonOnTypedColumns();
    void typedComparisonsStillFind_data();
    void typedComparisonsStillFind();
    void filterOnTheBrowserQuery_data();
    void filterOnTheBrowserQuery();
    void typedPeriodOfTheBrowser_data();
    void typedPeriodOfTheBrowser();

private:
    struct Outcome
    {
        bool ran = false;
        bool timedOut = false;
        QVariant confirmed;   // the code of the row the dialog confirmed by itself
        int rows = -1;        // rows shown after the search, when the dialog stayed open
    };
    // Opens the dialog of `variant` on the item statement, searches `word` in `column` with
    // `op` in the identical case mode and returns what it shows.
    Outcome search(Variant variant, const QString &column, const QString &op, const QString &word);
    // Codes of the items whose name contains `word` (as the dialog trims it).
    QList<int> itemsContaining(const QString &word) const;

    std::unique_ptr<PGconn, ConnCloser> m_admin;
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<HostileWatch> m_watch;
    QMap<int, QString> m_items;
};

void tst_HostileInputSearch::initTestCase()
{
    auto &db = kovar::test::TestDatabase::instance();
    m_admin.reset(PQconnectdb(db.adminConninfo().toUtf8().constData()));
    QCOMPARE(PQstatus(m_admin.get()), CONNECTION_OK);
    HostileWatch::createCanary(m_admin.get());
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "create table public.tst_hostile_item (codigo integer primary key, nome text, valor numeric(15,4),"
        " data timestamp(0));"
        "insert into public.tst_hostile_item values (1, 'PARAFUSO', 1.5, '2026-02-28'), (2, 'PORCA', 0, null);"
        "grant select on public.tst_hostile_item to public"));
    m_items = {{1, QStringLiteral("PARAFUSO")}, {2, QStringLiteral("PORCA")}};
    // Every input the database can hold is the name of one item, written as a bound value.
    const QList<HostileInput> &inputs = HostileInputs::all();
    for (int i = 0; i < inputs.size(); ++i) {
        if (!inputs[i].storable())
            continue;
        const QByteArray code = QByteArray::number(FirstHostileCode + i);
        const QByteArray name = inputs[i].text.toUtf8();
        const char *values[] = {code.constData(), name.constData()};
        PGresult *res = PQexecParams(m_admin.get(), "insert into public.tst_hostile_item (codigo, nome) values ($1, $2)",
                                     2, nullptr, values, nullptr, nullptr, 0);
        QCOMPARE(PQresultStatus(res), PGRES_COMMAND_OK);
        PQclear(res);
        m_items.insert(FirstHostileCode + i, inputs[i].text);
    }
    // One session for the program: no row writes to the database.
    m_session = std::make_unique<AppSession>(DemoCompany);
}

void tst_HostileInputSearch::cleanupTestCase()
{
    m_session.reset();
    kovar::test::exec(m_admin.get(), QStringLiteral("drop table public.tst_hostile_item"));
    m_admin.reset();
}

void tst_HostileInputSearch::init()
{
    m_watch = std::make_unique<HostileWatch>(m_admin.get());
}

void tst_HostileInputSearch::cleanup()
{
    m_watch.reset();
}

QList<int> tst_HostileInputSearch::itemsContaining(const QString &word) const
{
    QList<int> codes;
    const QString trimmed = word.trimmed();
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it.value().contains(trimmed))
            codes << it.key();
    }
    return codes;
}

tst_HostileInputSearch::Outcome tst_HostileInputSearch::search(Variant variant, const QString &column,
                                                               const QString &op, const QString &word)
{
    Outcome outcome;
    auto steps = [&](kovar::framework::WordSearchDialog &d) {
        d.RadioIdentico()->setChecked(true);
        d.ComboBox1()->setCurrentText(column);
        d.ComboBox2()->setCurrentText(op);
        d.Word_Search()->setText(word);
        kovar::ui::guard([&] { d.search(); });
        if (d.isVisible()) {
            outcome.rows = d.Query().active() ? d.Query().recordCount() : -1;
            d.reject();
        }
    };
    ModalScript script([&](QDialog *window) { steps(*static_cast<kovar::framework::WordSearchDialog *>(window)); });
    switch (variant) {
    case Variant::Search5: {
        kovar::framework::TF_PesquisaGlobal5 dialog;
        outcome.confirmed = dialog.Open(Items, 1, 2, 3, pgStyle::pgWordSearch, QString());
        break;
    }
    case Variant::Search2: {
        kovar::framework::TF_PesquisaGlobal2 dialog;
        outcome.confirmed = dialog.Open(Items, 1, 2, 1, pgStyle::pgWordSearch);
        break;
    }
    case Variant::Report: {
        kovar::framework::TF_PesquisaGlobal5Report dialog;
        dialog.parametrosPesquisa.Sql = Items;
        const std::optional<QStringList> texts = dialog.Open();
        if (texts && !texts->isEmpty())
            outcome.confirmed = texts->first().toInt();
        break;
    }
    }
    outcome.ran = script.ran();
    outcome.timedOut = script.timedOut();
    return outcome;
}

void tst_HostileInputSearch::wordSearchFindsTheTextLiterally_data()
{
    QTest::addColumn<Variant>("variant");
    QTest::addColumn<QString>("text");
    const QList<std::pair<Variant, QString>> variants{
        {Variant::Search5, QStringLiteral("search dialog")},
        {Variant::Search2, QStringLiteral("search dialog 2")},
        {Variant::Report, QStringLiteral("search dialog with report")}};
    for (const auto &[variant, place] : variants) {
        for (const HostileInput &input : HostileInputs::of(HostileInput::Text))
            QTest::addRow("%s: %s", qPrintable(place), qPrintable(input.name)) << variant << input.text;
    }
}

// "Contendo" finds exactly the items whose name holds the typed text, every character taken as
// itself (quotation marks, LIKE wildcards, escapes, comment marks); the dialogs that confirm a
// single match hand back that item.
void tst_HostileInputSearch::wordSearchFindsTheTextLiterally()
{
    QFETCH(Variant, variant);
    QFETCH(QString, text);
    const Outcome outcome = search(variant, QStringLiteral("Descrição"), QStringLiteral("Contendo"), text);
    QVERIFY(outcome.ran);
    QVERIFY(!outcome.timedOut);
    QVERIFY2(m_watch->problem().isEmpty(), qPrintable(m_watch->problem()));
    const QList<int> expected = itemsContaining(text);
    if (!QString(text).contains(QChar(u'\0'))) {
        QVERIFY2(m_watch->shownTexts().isEmpty(), qPrintable(m_watch->shownTexts().join(QLatin1Char('\n'))));
    } else {
        // Text after a NUL would be cut off on its way to the server: the search is refused and
        // the list stays as it was.
        QCOMPARE(m_watch->shownTexts(), QStringList{kovar::framework::SearchWordCheck::nulCharacterMessage()});
        QCOMPARE(outcome.rows, int(m_items.size()));
        return;
    }
    const bool confirmsAlone = variant != Variant::Search2 && expected.size() == 1;
    if (confirmsAlone)
        QCOMPARE(outcome.confirmed.toInt(), expected.first());
    else
        QCOMPARE(outcome.rows, int(expected.size()));
}

void tst_HostileInputSearch::comparisonOnTypedColumns_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    const QList<std::pair<QString, HostileInput::Kinds>> columns{
        {QStringLiteral("Código"), HostileInput::Number | HostileInput::Text},
        {QStringLiteral("Valor"), HostileInput::Number},
        {QStringLiteral("Data"), HostileInput::Date | HostileInput::Number}};
    for (const auto &[column, kinds] : columns) {
        for (const HostileInput &input : HostileInputs::of(kinds))
            QTest::addRow("%s = %s", qPrintable(column), qPrintable(input.name)) << column << input.text;
    }
}

// "=" against a number or date column in the identical mode: a value the column cannot hold is
// refused with a message of the dialog, never sent to the server to fail there.
void tst_HostileInputSearch::comparisonOnTypedColumns()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    const Outcome outcome = search(Variant::Search2, column, QStringLiteral("="), text);
    QVERIFY(outcome.ran);
    QVERIFY(!outcome.timedOut);
    QVERIFY2(m_watch->problem().isEmpty(), qPrintable(m_watch->problem()));
    const QStringList shown = m_watch->shownTexts();
    if (shown.isEmpty()) {
        // Accepted: a number or date the column holds, compared as such (no item has it).
        QVERIFY(outcome.rows >= 0);
        QVERIFY(outcome.rows <= 1);
        return;
    }
    const QStringList refusals{kovar::framework::SearchWordCheck::invalidNumberMessage(),
                               kovar::framework::SearchWordCheck::invalidDateMessage(),
                               kovar::framework::SearchWordCheck::nulCharacterMessage()};
    QCOMPARE(shown.size(), 1);
    QVERIFY2(refusals.contains(shown.first()), qPrintable(shown.first()));
    QCOMPARE(outcome.rows, int(m_items.size())); // the list as it was
}

void tst_HostileInputSearch::typedComparisonsStillFind_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("rows");
    QTest::newRow("code") << "Código" << "=" << " 2 " << 1;
    const int above100 = int(std::count_if(m_items.keyBegin(), m_items.keyEnd(), [](int code) { return code > 100; }));
    QTest::newRow("code with a sign") << "Código" << ">" << "+100" << above100;
    QTest::newRow("decimal comma") << "Valor" << "=" << "1,5" << 1;
    QTest::newRow("decimal point") << "Valor" << "<=" << "1.5" << 2;
    QTest::newRow("date as shown") << "Data" << "=" << "28/02/2026" << 1;
    QTest::newRow("date and time") << "Data" << ">=" << "28/02/2026 00:00" << 1;
}

// Numbers and dates written as the grid shows them are still compared with their columns.
void tst_HostileInputSearch::typedComparisonsStillFind()
{
    QFETCH(QString, column);
    QFETCH(QString, op);
    QFETCH(QString, word);
    QFETCH(int, rows);
    const Outcome outcome = search(Variant::Search2, column, op, word);
    QVERIFY(!outcome.timedOut);
    QVERIFY2(m_watch->shownTexts().isEmpty(), qPrintable(m_watch->shownTexts().join(QLatin1Char('\n'))));
    QVERIFY2(m_watch->problem().isEmpty(), qPrintable(m_watch->problem()));
    QCOMPARE(outcome.rows, rows);
}

void tst_HostileInputSearch::filterOnTheBrowserQuery_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    const QList<std::tuple<QString, QString, HostileInput::Kinds>> fields{
        {QStringLiteral("descricao"), QStringLiteral("CONTENDO"), HostileInput::Text},
        {QStringLiteral("descricao"), QStringLiteral("DENTRO"), HostileInput::Text},
        {QStringLiteral("numero_solicitacao"), QStringLiteral("IGUAL"), HostileInput::Number},
        {QStringLiteral("data_solicitacao"), QStringLiteral("MAIOR"), HostileInput::Date | HostileInput::Number}};
    for (const auto &[field, op, kinds] : fields) {
        for (const HostileInput &input : HostileInputs::of(kinds))
            QTest::addRow("%s %s %s", qPrintable(field), qPrintable(op), qPrintable(input.name)) << field << op << input.text;
    }
}

// The filter dialog composes its criterion on the browser's own query: a value is compared as
// itself or the criterion is refused with the dialog's message, and the browser's statement and
// data stay as they were after a refusal.
void tst_HostileInputSearch::filterOnTheBrowserQuery()
{
    QFETCH(QString, field);
    QFETCH(QString, op);
    QFETCH(QString, text);
    kovar::purchasing::TF_SolicitacaoCompraLote browser;
    browser.show();
    kovar::db::Query &table = *browser.MainTable();
    QVERIFY(table.active());
    const kovar::db::Field *target = table.findField(field);
    QVERIFY(target);
    const QStringList before = table.sql();
    const int rowsBefore = table.recordCount();
    kovar::framework::TF_FiltroGlobal2 dialog;
    ModalScript script([&](QDialog *) {
        dialog.insertRow();
        dialog.setRowValue(0, kovar::framework::TF_FiltroGlobal2::Campo, target->fieldName());
        dialog.setRowValue(0, kovar::framework::TF_FiltroGlobal2::Operador, op);
        dialog.setRowValue(0, kovar::framework::TF_FiltroGlobal2::Valor1, text);
        dialog.findChild<QToolButton *>(QStringLiteral("B_OK"))->click();
    });
    kovar::ui::guard([&] { dialog.Filtro(table); });
    QVERIFY(script.ran());
    QVERIFY(!script.timedOut());
    QVERIFY2(m_watch->problem().isEmpty(), qPrintable(m_watch->problem()));
    QVERIFY(table.active());
    QVERIFY(!table.sqlText().contains(text.trimmed()) || text.trimmed().isEmpty());
    // A value holding NUL would reach the server cut short: the criterion is refused.
    QVERIFY(!dialog.OK() || !text.contains(QChar(u'\0')));
    if (dialog.OK()) {
        QVERIFY(m_watch->shownTexts().isEmpty());
        // Demo lots describe themselves in plain words: no hostile text matches one.
        QVERIFY2(table.recordCount() == 0 || text.trimmed().isEmpty() || op == QLatin1String("MAIOR")
                     || field != QLatin1String("descricao"),
                 qPrintable(QString::number(table.recordCount())));
    } else {
        QCOMPARE(m_watch->shownTexts().size(), 1);
        QCOMPARE(table.sql(), before);
        QCOMPARE(table.recordCount(), rowsBefore);
    }
}

void tst_HostileInputSearch::typedPeriodOfTheBrowser_data()
{
    HostileInputs::addRows(HostileInput::Date | HostileInput::Number);
}

// The period is typed through the date mask: what is not a real date is emptied before the
// browser asks the server, so the re-query never sees it.
void tst_HostileInputSearch::typedPeriodOfTheBrowser()
{
    QFETCH(QString, text);
    kovar::purchasing::TF_SolicitacaoCompraLote browser;
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    kovar::ui::DateEdit *start = browser.edtDataInicial();
    start->setFocus();
    start->selectAll();
    // The server's day as the module's session counts it, read on both sides of the search, so
    // that a midnight in between leaves the check its two possible days.
    const QString serverDay = QStringLiteral("select to_char(clock_timestamp() at time zone '%1', 'YYYY-MM-DD')")
                                  .arg(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    const QDate dayBefore = QDate::fromString(m_watch->scalar(serverDay), Qt::ISODate);
    QTest::keyClicks(start, text);
    QTest::keyClick(start, Qt::Key_Tab);
    kovar::ui::guard([&] { browser.B_Localiza()->click(); });
    const QDate dayAfter = QDate::fromString(m_watch->scalar(serverDay), Qt::ISODate);
    QVERIFY(dayBefore.isValid() && dayAfter.isValid());
    QVERIFY2(m_watch->problem().isEmpty(), qPrintable(m_watch->problem()));
    QVERIFY(browser.MainTable()->active());
    // An impossible date is emptied on leaving the edit, and an empty period start becomes the
    // server's day.
    const QDate typed = kovar::ui::DateEdit::parse(text);
    if (typed.isValid())
        QCOMPARE(start->date(), typed);
    else
        QVERIFY2(start->date() == dayBefore || start->date() == dayAfter, qPrintable(start->date().toString(Qt::ISODate)));
    QVERIFY(m_watch->shownTexts().isEmpty());
}

QTEST_MAIN(tst_HostileInputSearch)
#include "tst_hostileinputsearch.moc"
