/*
 * Tests the accounting inconsistency screen over a live database session: its layout, its company
 * and period lines, the path from an error message carrying the accounting marker through TF_Erro
 * to the screen, the printed PDF report with its cut values, and a failed demo posting whose
 * exception reaches the error window. initTestCase builds the data module and makes Database1
 * adopt the host's connection, so every query of the module, the screen and the test shares that
 * one session. init gives each test a fresh F_Erro and installs the screen launcher; cleanup ends
 * any open transaction, tears both down and clears the recorded inconsistencies, so each test
 * starts with none. record() fills the server's table the way a failed posting does, and each
 * ModalScript reads and closes every modal window the code under test opens.
 */
#include <accounting/inconsistencyscreenlauncher.h>
#include <accounting/relatorioinconsistencia.h>
#include <accounting/tf_processarcontabilizacaoinconsistencia.h>

#include <platform/db/database.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/desktopservices.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/gridfooter.h>
#include <session/helperroutines.h>
#include <session/tdatamodule_library.h>
#include <session/tf_erro.h>

#include <tests/framework/modalscript.h>
#include <tests/session/hostconnection.h>
#include <tests/support/pdfwords.h>

#include <QDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using kovar::accounting::InconsistencyScreenLauncher;
using kovar::accounting::TF_ProcessarContabilizacaoInconsistencia;
using kovar::framework::test::ModalScript;

namespace {

// An error text longer than the grid shows: the grid cuts it at 250 characters, the report
// prints it whole.
QString longError(int i)
{
    // Each piece is 38 characters for a one-digit i, so twelve of them plus the 14-character tail
    // make 470 characters; the "FIM DO TEXTO" tail therefore lies wholly past the grid's 250 and
    // is seen only in the report.
    return QStringLiteral("Conta contábil %1 sem centro de custo. ").arg(i).repeated(12)
        + QStringLiteral("FIM DO TEXTO %1").arg(i);
}

} // namespace

// Every private slot is a QtTest case; a slot ending in _data supplies the rows its namesake is
// run once for.
class tst_ProcessarContabilizacaoInconsistencia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void layout();
    void companyAndPeriodLines();
    void accountingErrorOpensTheList_data();
    void accountingErrorOpensTheList();
    void printedReport();
    void printedValuesEndAtTheirColumn_data();
    void printedValuesEndAtTheirColumn();
    void failedPostingShowsWhatItRecorded_data();
    void failedPostingShowsWhatItRecorded();

private:
    void record(int count) const;
    int recorded() const;

    // Owns the host's connection; it must outlive the module's use of the adopted handle, which is
    // why cleanupTestCase releases it last.
    std::unique_ptr<kovar::test::HostConnection> m_host;
    std::unique_ptr<kovar::session::TDataModule_Library> m_module;
};

void tst_ProcessarContabilizacaoInconsistencia::initTestCase()
{
    m_host = std::make_unique<kovar::test::HostConnection>();
    m_module = std::make_unique<kovar::session::TDataModule_Library>();
    kovar::session::DataModule_Library = m_module.get();
    // The handle is adopted, not opened, so Database1AfterConnect does not run and no role
    // password setting is needed for these tests.
    m_module->Database1().adoptHandle(m_host->get());
}

void tst_ProcessarContabilizacaoInconsistencia::cleanupTestCase()
{
    // The handle goes back to the host unclosed, and the global is cleared before the module it
    // points to is destroyed.
    m_module->Database1().detachHandle();
    kovar::session::DataModule_Library = nullptr;
    m_module.reset();
    m_host.reset();
}

void tst_ProcessarContabilizacaoInconsistencia::init()
{
    // Translate calls in the tests go through this global, so each test gets a window with no
    // technical message left over from the previous one.
    kovar::session::F_Erro = new kovar::session::TF_Erro;
    InconsistencyScreenLauncher::install(nullptr);
}

void tst_ProcessarContabilizacaoInconsistencia::cleanup()
{
    // Cleared first, so nothing that fails later in cleanup is routed to the F_Erro deleted a few
    // lines below.
    kovar::ui::setUnhandledExceptionHandler({});
    kovar::db::Database &database = m_module->Database1();
    // A check that fails in failedPostingShowsWhatItRecorded returns before its own rollback; this
    // ends that transaction instead of leaving it to the next test.
    if (database.inTransaction())
        database.rollback();
    InconsistencyScreenLauncher::uninstall();
    delete kovar::session::F_Erro;
    kovar::session::F_Erro = nullptr;
    // Run over the host connection so that rows left by a test that stopped early never show up in
    // the next test's count or grid.
    m_host->exec(QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_zera_inconsistencia()"));
    kovar::ui::DesktopServices::setFileDialogHook({});
}

// Pending inconsistencies of a failed posting, as the server leaves them before raising.
void tst_ProcessarContabilizacaoInconsistencia::record(int count) const
{
    // Dates run backwards: for count 3, i=1 gives day 03, key 7001, NF-3 and DOC-7001, while i=3
    // gives day 01, key 7003, NF-1 and DOC-7003. The single date digit holds for counts up to 9.
    for (int i = 1; i <= count; ++i) {
        m_host->exec(QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_registra(1, "
                                    "timestamp '2026-03-0%1 10:00:00', %2, 'NF-%1', 'DOC-%2', '%3')")
                         .arg(count - i + 1).arg(7000 + i).arg(longError(i)));
    }
}

int tst_ProcessarContabilizacaoInconsistencia::recorded() const
{
    // Counted over the host's own session, the one the module and the screen use.
    return m_host->scalar(QStringLiteral("select count(*) from kovar_fis.inconsistencia_contabilizacao")).toInt();
}

void tst_ProcessarContabilizacaoInconsistencia::layout()
{
    TF_ProcessarContabilizacaoInconsistencia screen;
    QCOMPARE(screen.objectName(), QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Inconsistências Contábeis"));
    QCOMPARE(screen.size(), QSize(885, 560));
    QVERIFY(screen.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(screen.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(screen.B_Imprime()->text(), QStringLiteral("&Imprime"));
    QCOMPARE(screen.B_Imprime()->toolTip(), QStringLiteral("Imprimir o relatório"));
    QVERIFY(screen.B_Sair());

    const struct {
        const char *caption;
        const char *field;
        int width;
    } columns[] = {{"Empresa", "CODIGO_EMPRESA", 76}, {"Data", "DATA", 74},           {"Chave", "CHAVE", 69},
                   {"Espécie", "ESPECIE", 126},       {"Documento", "DOCUMENTO", 146}, {"Descrição", "DESCRICAO", -1}};
    const QList<kovar::ui::GridColumn *> grid = screen.cxGrid1()->gridColumns();
    QCOMPARE(grid.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(grid[i]->caption(), QString::fromUtf8(columns[i].caption));
        QCOMPARE(grid[i]->fieldName(), QString::fromLatin1(columns[i].field));
        // A width of -1 marks the description column, whose width is not checked.
        if (columns[i].width > 0)
            QCOMPARE(grid[i]->width(), columns[i].width);
    }
    // This format makes the grid footer read "Total:" followed by the row count, as
    // accountingErrorOpensTheList checks.
    QCOMPARE(grid[0]->summaryFormat(), QStringLiteral("Total:,0"));
}

void tst_ProcessarContabilizacaoInconsistencia::companyAndPeriodLines()
{
    TF_ProcessarContabilizacaoInconsistencia screen;
    QCOMPARE(screen.sEmpresaContabil, kovar::session::RazaoSocialEmpresa(1).toUpper());
    // Guards against both sides being empty, which the comparison above would accept.
    QVERIFY(!screen.sEmpresaContabil.isEmpty());
    // The period is a single day: both dates must equal the server's current date, the first
    // checked directly and the second against the first.
    const QRegularExpression period(QStringLiteral("^(\\d\\d/\\d\\d/\\d{4}) a (\\d\\d/\\d\\d/\\d{4})$"));
    const QRegularExpressionMatch match = period.match(screen.sPeriodoContabil);
    QVERIFY2(match.hasMatch(), qPrintable(screen.sPeriodoContabil));
    QCOMPARE(match.captured(1), kovar::session::DataHoraServidor().toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(match.captured(2), match.captured(1));
}

void tst_ProcessarContabilizacaoInconsistencia::accountingErrorOpensTheList_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("three inconsistencies") << 3;
    // With nothing recorded the screen is not expected to open at all.
    QTest::newRow("none found") << 0;
}

void tst_ProcessarContabilizacaoInconsistencia::accountingErrorOpensTheList()
{
    QFETCH(int, count);
    record(count);
    int rows = -1;
    QString footer;
    QStringList especies;
    QString firstDescription;
    bool errorWindowShown = false;
    ModalScript script([&](QDialog *window) {
        // Set for every window the script sees, so it holds true if the error window was among
        // them.
        errorWindowShown = window == kovar::session::F_Erro;
        auto *screen = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(window);
        if (screen) {
            kovar::ui::Grid *grid = screen->cxGrid1();
            rows = grid->model()->rowCount();
            footer = grid->footer()->text(0);
            for (int row = 0; row < rows; ++row)
                especies << grid->dataSetModel()->value(row, QStringLiteral("ESPECIE")).toString();
            firstDescription = grid->dataSetModel()->value(0, QStringLiteral("DESCRICAO")).toString();
        }
        // Closing the window lets its exec() return, so the call under test can go on.
        window->close();
    });
    // The marker makes Translate take the accounting path: record the inconsistencies, show the
    // screen, then clear them, without showing the error window.
    kovar::session::F_Erro->Translate(nullptr, QStringLiteral("ERRO: CTB_ONLINE documento não contabilizado"));

    QVERIFY(!script.timedOut());
    QVERIFY(!errorWindowShown);
    // The script runs only when a modal window opened; with zero rows no screen is shown.
    QCOMPARE(script.ran(), count > 0);
    if (count > 0) {
        QCOMPARE(rows, count);
        QCOMPARE(footer, QStringLiteral("Total:%1").arg(count));
        // By date: the last recorded has the earliest date.
        QCOMPARE(especies, (QStringList{QStringLiteral("NF-1"), QStringLiteral("NF-2"), QStringLiteral("NF-3")}));
        // Row 0 is NF-1, the row recorded last (i equal to count), and its description comes back
        // cut at 250 characters.
        QCOMPARE(firstDescription, longError(count).left(250));
    }
    // The clear-out ran even though the screen was closed by the script; the data table is checked
    // as well, over the admin connection.
    QCOMPARE(recorded(), 0);
    kovar::test::AdminConnection admin;
    QCOMPARE(admin.scalar(QStringLiteral("select count(*) from kovar_fis.inconsistencia_contabilizacao_dados")),
             QStringLiteral("0"));
}

void tst_ProcessarContabilizacaoInconsistencia::printedReport()
{
    record(3);
    // No Translate call here, so the server step that records the pending rows is run by hand
    // before the screen's query is opened.
    m_host->exec(QStringLiteral("select kovar_fis.pkg_inconsistencia_contabil_grava_inconsistencia()"));
    TF_ProcessarContabilizacaoInconsistencia screen;
    screen.Q_Inconsistencia()->open();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("inconsistencias.pdf"));
    // The hook answers the file dialog with the temporary path, so no dialog blocks the test.
    kovar::ui::DesktopServices::setFileDialogHook([&](const kovar::ui::FileDialogRequest &) { return file; });
    // This machine has no printer: printing writes the PDF file chosen in the dialog.
    screen.B_Imprime()->click();
    QVERIFY(QFile::exists(file));

    QProcess pdftotext;
    // With -layout each report row stays on one text line, which the row pattern below relies on;
    // the tool must be installed.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const QString &expected :
         {QStringLiteral("Relação Inconsistências Contabilização"), QStringLiteral("Empresa:"), screen.sEmpresaContabil,
          QStringLiteral("Período:"), screen.sPeriodoContabil, QStringLiteral("Espécie"), QStringLiteral("Documento"),
          QStringLiteral("Descrição"), QStringLiteral("Kovar - Sistemas Corporativos - RB"),
          QStringLiteral("Emissão:"), QStringLiteral("Pag.:")})
        QVERIFY2(text.contains(expected), qPrintable(expected));
    for (int i = 1; i <= 3; ++i) {
        // For i=1 the pattern is company 1, date 03/03/2026, key 7001, NF-3 and DOC-7001, the
        // first row record(3) wrote.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\b1 +0%1/03/2026 +%2 +NF-%1 +DOC-%2\\b")
                                                      .arg(4 - i).arg(7000 + i))),
                 qPrintable(text));
        // The whole error text, past the 250 characters of the grid.
        QVERIFY2(text.contains(QStringLiteral("FIM DO TEXTO %1").arg(i)), qPrintable(text));
    }
}

void tst_ProcessarContabilizacaoInconsistencia::printedValuesEndAtTheirColumn_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("beginning");
    QTest::addColumn<int>("columnEnd"); // report units (1/96 inch) from the band's left edge
    // Each row overrides one column with a value wider than that column; "beginning" is the start
    // of the printed word to look for.
    QTest::newRow("document ends before the description")
        << "documento" << "'DOCUMENTO-FISCAL-000000000123456'" << "DOCUMENTO" << 428;
    QTest::newRow("kind ends before the document") << "especie" << "'NOTA-FISCAL-DE-SERVICO'" << "NOTA" << 312;
    QTest::newRow("key ends before the kind") << "chave" << "123456789012345" << "1234" << 206;
}

// A value longer than its column ends at the column's edge, cut, instead of printing over the
// next column.
void tst_ProcessarContabilizacaoInconsistencia::printedValuesEndAtTheirColumn()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, beginning);
    QFETCH(int, columnEnd);
    // The map orders the columns by key; each entry becomes "value as key" in a one-row select
    // that the report prints without any table.
    QMap<QString, QString> columns{{QStringLiteral("codigo_empresa"), QStringLiteral("1")},
                                   {QStringLiteral("data"), QStringLiteral("timestamp '2026-03-01 10:00:00'")},
                                   {QStringLiteral("chave"), QStringLiteral("7001")},
                                   {QStringLiteral("especie"), QStringLiteral("'NF'")},
                                   {QStringLiteral("documento"), QStringLiteral("'DOC-7001'")},
                                   {QStringLiteral("descricao_erro"), QStringLiteral("'Conta sem centro de custo'")}};
    // Only the column under test gets the long value; the rest keep short values that fit.
    columns[column] = value;
    QStringList selected;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        selected << it.value() + QStringLiteral(" as ") + it.key();
    kovar::db::Query data(QStringLiteral("Data_Base"));
    data.setSql(QStringLiteral("select ") + selected.join(QStringLiteral(", ")));
    data.open();
    kovar::accounting::RelatorioInconsistencia report;
    report.setDataSet(&data);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("inconsistencias.pdf"));
    report.writePdf(file);

    // The column end is converted from report units to points at 72/96 and offset from the page
    // edge: the document row's 428 units become 321 pt plus that offset.
    const double columnEndPoints = kovar::test::PdfWords::points(6.35) + columnEnd * 72.0 / 96.0;
    bool found = false;
    for (const kovar::test::PdfWords::Word &word : kovar::test::PdfWords(file).words()) {
        if (!word.text.startsWith(beginning))
            continue;
        found = true;
        // The ellipsis at the end shows that the value was cut, not merely printed in a smaller
        // font.
        QVERIFY2(word.text.endsWith(QChar(0x2026)), qPrintable(word.text));
        // Half a point of tolerance absorbs rounding in the word boxes the PDF reports.
        QVERIFY2(word.box.right() <= columnEndPoints + 0.5,
                 qPrintable(QStringLiteral("%1 ends at %2 pt, its column at %3 pt")
                                .arg(word.text).arg(word.box.right()).arg(columnEndPoints)));
    }
    QVERIFY2(found, qPrintable(beginning));
}

void tst_ProcessarContabilizacaoInconsistencia::failedPostingShowsWhatItRecorded_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("statement on its own") << false;
    // As inside a detail screen's save: the failed statement is undone, the transaction goes on
    // and is rolled back afterwards.
    QTest::newRow("statement inside an open transaction") << true;
}

// The demo posting records two inconsistencies and fails with the accounting marker. Run as the
// module runs its statements (a handler's exception reaches the error window), the failure undoes
// the posting's statement, yet the screen lists both rows; afterwards nothing is left recorded.
void tst_ProcessarContabilizacaoInconsistencia::failedPostingShowsWhatItRecorded()
{
    QFETCH(bool, inTransaction);
    // As in the module, an exception that escapes a guarded handler reaches F_Erro::Translate with
    // its message.
    kovar::ui::setUnhandledExceptionHandler(
        [](const QString &message) { kovar::session::F_Erro->Translate(nullptr, message); });
    kovar::db::Database &database = m_module->Database1();
    if (inTransaction)
        database.startTransaction();

    QStringList rows;
    QString footer;
    QString company;
    QString period;
    ModalScript script([&](QDialog *window) {
        if (auto *screen = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(window)) {
            kovar::ui::Grid *grid = screen->cxGrid1();
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                QStringList cells;
                for (const char *field : {"CODIGO_EMPRESA", "CHAVE", "ESPECIE", "DOCUMENTO"})
                    cells << grid->dataSetModel()->value(row, QString::fromLatin1(field)).toString();
                cells << grid->dataSetModel()->value(row, QStringLiteral("DATA")).toDate().toString(QStringLiteral("dd/MM/yyyy"));
                rows << cells.join(QLatin1Char('|'));
            }
            footer = grid->footer()->text(0);
            company = screen->sEmpresaContabil;
            period = screen->sPeriodoContabil;
        }
        window->close();
    });
    // The period is the server's day; read around the run, so that a midnight in between is no failure.
    const QString dayBefore = kovar::session::DataHoraServidor().toString(QStringLiteral("dd/MM/yyyy"));
    // The test expects guard to return false because the posting throws; the screen has been shown
    // and closed by the time it returns.
    const bool completed = kovar::ui::guard([] {
        kovar::db::Query posting(kovar::session::TDataModule_Library::databaseAlias());
        posting.setSql(QStringLiteral("select kovar_fis.pkg_contabilizacao_demo_contabiliza(:empresa)"));
        posting.paramByName(QStringLiteral("empresa")).setAsInteger(1);
        posting.open();
    });

    QVERIFY(!completed);
    QVERIFY(!script.timedOut());
    QVERIFY2(script.ran(), "the inconsistency screen was not shown");
    // The two rows the demo posting records before raising, read with the date cut to its day.
    QCOMPARE(rows, (QStringList{QStringLiteral("1|880123|NF ENTRADA|000.123.456|01/12/2026"),
                                QStringLiteral("1|880124|NF ENTRADA|000.123.457|02/12/2026")}));
    QCOMPARE(footer, QStringLiteral("Total:2"));
    QCOMPARE(company, kovar::session::RazaoSocialEmpresa(1).toUpper());
    const QString dayAfter = kovar::session::DataHoraServidor().toString(QStringLiteral("dd/MM/yyyy"));
    // Either day is accepted, as long as both ends of the period are the same day.
    QVERIFY2(period == dayBefore + QStringLiteral(" a ") + dayBefore || period == dayAfter + QStringLiteral(" a ") + dayAfter,
             qPrintable(period));
    // The failure neither ended the open transaction nor started one.
    QCOMPARE(database.inTransaction(), inTransaction);
    if (inTransaction)
        database.rollback();

    QCOMPARE(recorded(), 0);
    kovar::test::AdminConnection admin;
    QCOMPARE(admin.scalar(QStringLiteral("select count(*) from kovar_fis.inconsistencia_contabilizacao_dados")),
             QStringLiteral("0"));
    // The pending table must be empty too, not only the recorded inconsistencies and their data.
    QCOMPARE(admin.scalar(QStringLiteral("select count(*) from kovar_fis.inconsistencia_contabil_pendente")),
             QStringLiteral("0"));
}

// The moc include is needed because the test class is declared in this source file with Q_OBJECT.
QTEST_MAIN(tst_ProcessarContabilizacaoInconsistencia)
#include "tst_processarcontabilizacaoinconsistencia.moc"
