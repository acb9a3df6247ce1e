/*
 * Qt Test cases for closing and reopening a purchase request lot, run against a real PostgreSQL
 * test database through the purchasing module's own screens and queries. initTestCase seeds six
 * materials with stock records and moves, a lot holding one request per material, and a second lot
 * with no requests, all through a separate admin libpq connection. Each test builds a Screen that
 * finds the seeded lot in the lot browser, puts it in edit, and wraps it in the closing seam. The
 * test then queues answers for the recorded message boxes, clicks, and checks the outcome, the
 * lot's stored columns read back over the admin connection, and the PDF report by running the
 * poppler tools on it. init points TMPDIR at the test's temporary folder and opens a fresh
 * session, and cleanup undoes every row, trigger and file a test may leave, so each test and data
 * row starts from an open lot.
 */
#include "appsession.h"

#include <purchasing/closing/closingreportstore.h>
#include <purchasing/closing/lotclosingaction.h>
#include <purchasing/closing/lotdetailclosingseam.h>
#include <purchasing/closing/relatoriofechamentobeforeprint.h>
#include <purchasing/lots/tf_solicitacaocompralote.h>
#include <purchasing/lots/tf_solicitacaocompralotedetalhe.h>

#include <framework/tf_detailgrid5.h>
#include <platform/db/database.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/dateedit.h>
#include <platform/ui/dbedit.h>
#include <platform/ui/displayformat.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/messagerecorder.h>
#include <session/tf_erro.h>
#include <session/userfilefolder.h>
#include <tests/framework/modalscript.h>
#include <tests/support/testdatabase.h>

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>
#include <QTimer>

#include <libpq-fe.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kovar::purchasing;
using namespace kovar::purchasing::test;
using kovar::test::TestDatabase;
using kovar::ui::MessageKind;
using kovar::ui::MessageResult;

namespace {

// Deleter for the admin connection's unique_ptr, so PQfinish runs when the test object is
// destroyed or the pointer is reset.
struct ConnCloser
{
    void operator()(PGconn *c) const { PQfinish(c); }
};

constexpr int Company = 1;
constexpr int Warehouse = 1;
// Id of the seeded lot; Lot + 1 is the second seeded lot, which has no requests.
constexpr int Lot = 8199001;
constexpr int Year = 2001;
constexpr int FirstMaterial = 919001;
constexpr int Included = 5;             // materials 919001..919005 have an active stock record
constexpr int Excluded = FirstMaterial + Included; // 919006: its stock record is inactive
// Request numbers are FirstRequest + i for i from 0 to Included, so 8199101..8199106; the last one
// belongs to the excluded material.
constexpr int FirstRequest = 8199101;

// The requests' stock figures: receipts of 7000 + 100 * i, this month's issues of 10 + i.
int receipt(int i) { return 7000 + 100 * i; }
// For example i = 2 gives a receipt of 7200 and an issue of 12, so the report should show a
// current stock of 7188.
int issue(int i) { return 10 + i; }

// The zone the module's session speaks (the workstation's), in which the server counts months.
QString workstationZone()
{
    // The zone id is pasted into the seeding SQL as the argument of "at time zone".
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

// Runs a tool to completion and returns only its standard output, decoded as UTF-8. A start
// failure, more than 30 seconds of running, or a nonzero exit aborts the whole test run with
// qFatal, because nothing the tool printed could be trusted then.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The lot detail screen as the closing uses it, with the lot browser's real lot row and save
// rules under the detail template's Grava.
struct Screen
{
    // Members are built in declaration order and destroyed in reverse. The browser, which owns the
    // lot query, therefore outlives the detail template that points at that query, and the seam,
    // which refers to both detail and requests, is destroyed first.
    TF_SolicitacaoCompraLote browser;
    kovar::framework::TF_DetailGrid5 detail;
    // The lot's requests as the user's view lists them, filtered by a lot id parameter;
    // lotWithoutRequests reopens it with the empty lot's id.
    kovar::db::Query requests{QStringLiteral("Data_Base")};
    // Counts calls of the callback handed to the seam. Tests expect one call per close, reopen or
    // declined answer, and none when reopening is refused or the lot has no requests.
    int closingStates = 0;
    // Held by pointer so it can be made in the constructor body, after the requests query is open.
    std::unique_ptr<LotDetailClosingSeam> seam;

    Screen()
    {
        // The date range, May 2001, brackets the lot's request date of 2001-05-10, so the search
        // brings back the seeded lot.
        browser.show();
        browser.edtDataInicial()->setDate(QDate(Year, 5, 1));
        browser.edtDataFinal()->setDate(QDate(Year, 5, 31));
        browser.B_Localiza()->click();
        kovar::db::Query &lot = *browser.MainTable();
        // Aborts the run rather than testing some other lot when the seeded row is missing.
        if (!lot.locate(QStringLiteral("ID_SOLICITACAO_LOTE"), Lot))
            qFatal("the fixture lot is not in the browser");
        // Tests check the lot is still in edit after closing and that the close left no pending
        // updates.
        lot.edit();
        // The detail template reads and writes through the browser's own lot query, so field
        // changes made by the closing show in the browser's row.
        detail.MainTable = &lot;
        requests.setSql(QStringLiteral("SELECT * FROM kovar_mat.v_solicitacao_compra_usuario"
                                       " WHERE id_solicitacao_lote = :id_solicitacao_lote"));
        // The parameter must be set before open so the query returns only this lot's six requests.
        requests.paramByName(QStringLiteral("id_solicitacao_lote")).setAsInteger(Lot);
        requests.open();
        // The lambda captures this, so the Screen must outlive any call the seam makes to it.
        seam = std::make_unique<LotDetailClosingSeam>(detail, requests, nullptr, [this] { ++closingStates; });
    }

    kovar::db::Query &lot() { return *browser.MainTable(); }
    // A fresh action is built over the same seam on every click. Exceptions thrown while closing
    // pass straight to the caller; faultsLeaveTheLotOpen catches them there.
    LotClosingAction::Outcome click() { return LotClosingAction(*seam).run(); }
};

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test function and each of its
// data rows, so every test relies on cleanup restoring the seeded rows.
class tst_LotClosing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void closeAndReopenRoundTrip();
    void roundTripOnTheLotScreen();
    void storedReportLaysOutTheLot();
    void answeringNoChangesNothing_data();
    void answeringNoChangesNothing();
    void reopeningRefusedOnceOneRequestWasDealtWith_data();
    void reopeningRefusedOnceOneRequestWasDealtWith();
    void lotWithoutRequests();
    void faultsLeaveTheLotOpen_data();
    void faultsLeaveTheLotOpen();
    void faultReachesTheErrorWindow();
    void reportFileIsOverwritten();
    void foreignReportInTheSharedFolderIsLeftAlone();
    void beforePrintMarks_data();
    void beforePrintMarks();

private:
    // Runs a query on the admin connection and returns its single value as text.
    QString admin(const QString &sql) const { return kovar::test::scalar(m_admin.get(), sql); }
    void adminExec(const QString &sql) const { kovar::test::exec(m_admin.get(), sql); }
    // Closing user, whether a closing date is set, and whether a report is stored, joined by '|'.
    QString storedState() const;
    QString storedReportText(const QStringList &pdftotextOptions = {}) const;
    // The user's private folder below the test's temporary folder, and the report in it.
    QString privateFolder() const;
    QString reportPath() const { return QDir(privateFolder()).filePath(QStringLiteral("Relatorio.pdf")); }

    // A connection of its own, separate from the module's session, used for seeding, inspecting,
    // and planting fault triggers.
    std::unique_ptr<PGconn, ConnCloser> m_admin;
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<kovar::ui::MessageRecorder> m_messages;
    // Its folder stands in for TMPDIR during tests and is deleted with everything in it when the
    // test object is destroyed.
    QTemporaryDir m_temp;
    // TMPDIR and XDG_RUNTIME_DIR as they were before any test, so cleanup can put them back.
    QByteArray m_tmpdir;
    QByteArray m_runtimeDir;
};

void tst_LotClosing::initTestCase()
{
    QVERIFY(m_temp.isValid());
    m_admin.reset(PQconnectdb(TestDatabase::instance().adminConninfo().toUtf8().constData()));
    QCOMPARE(PQstatus(m_admin.get()), CONNECTION_OK);
    const QString user = TestDatabase::instance().appUser();
    QStringList materials, stock, moves, requests;
    // The loop runs Included + 1 times. The last pass, i = Included, seeds the material whose
    // stock record is inactive.
    for (int i = 0; i <= Included; ++i) {
        const int material = FirstMaterial + i;
        // Material names count from 1, so i = 0 gives "MATERIAL FECHAMENTO 1"; the report checks
        // match these names.
        materials << QStringLiteral("(%1, 'MATERIAL FECHAMENTO %2', 10, 1, %3, 'UN', 5, 50, 'X')")
                         .arg(material).arg(i + 1).arg(Warehouse);
        // Minimum 20 + i and maximum 900 + i are what the report must print. The active flag is 0
        // only for Excluded, which keeps that material out of the report.
        stock << QStringLiteral("(%1, %2, %3, %4, %5)").arg(material).arg(Warehouse).arg(20 + i).arg(900 + i)
                     .arg(material == Excluded ? 0 : 1);
        // A receipt dated in January at a unit cost of 2.5, which the report prints as the average
        // cost 2,50.
        moves << QStringLiteral("(%1, %2, %3, '2001-01-02', 'E', %4, 2.5, 'FIXTURE')")
                     .arg(material).arg(Warehouse).arg(Company).arg(receipt(i));
        // An issue at the first second of this month as the module's session counts it (the
        // server's clock in the workstation's zone), so both months' figures are known whatever
        // the day and the time of day.
        moves << QStringLiteral("(%1, %2, %3, date_trunc('month', clock_timestamp() at time zone '%5'),"
                                " 'S', %4, 0, 'FIXTURE')")
                     .arg(material).arg(Warehouse).arg(Company).arg(issue(i)).arg(workstationZone());
        // Each request asks for 3 + i units and is stored pending ('P'). cleanup resets aprovado
        // to 'P' and clears data_aprovacao so reopening stays allowed between tests.
        requests << QStringLiteral("(%1, %2, %3, %4, '2001-05-10 10:00:00', %5, %6, 'UN', 'MARCA%7', 'OBS %7', 1, 'L',"
                                   " 1, 1, %8, 'P', 'USO INTERNO DO LOTE')")
                        .arg(Year).arg(FirstRequest + i).arg(Lot).arg(Company).arg(material).arg(3 + i).arg(i + 1)
                        .arg(Warehouse);
    }
    // Each table is seeded with one multi-row insert built from the lists above.
    adminExec(QStringLiteral("insert into kovar_mat.material (codigo_material, nome, codigo_familia, codigo_grupo,"
                             " codigo_almoxarifado, codigo_unidade_medida, estoque_minimo, estoque_maximo, xyz) values ")
              + materials.join(QLatin1Char(',')));
    adminExec(QStringLiteral("insert into kovar_mat.estoque (codigo_material, codigo_almoxarifado, estoque_minimo,"
                             " estoque_maximo, ativo) values ") + stock.join(QLatin1Char(',')));
    adminExec(QStringLiteral("insert into kovar_mat.movimento_estoque (codigo_material, codigo_almoxarifado,"
                             " codigo_empresa, data_movimento, tipo_movimento, quantidade, custo_unitario, documento)"
                             " values ") + moves.join(QLatin1Char(',')));
    // The closing lot, with its description, internal use text and creation user, all of which the
    // report header prints.
    adminExec(QStringLiteral("insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa,"
                             " data_solicitacao, descricao, origem, tipo, codigo_almoxarifado, codigo_funcionario,"
                             " prioridade, uso_interno, data_criacao, usuario_criacao)"
                             " values (%1, %2, '2001-05-10', 'LOTE DE FECHAMENTO', 'L', 1, %3, 1, 1,"
                             " 'USO INTERNO DO LOTE', '2001-05-10 09:00:00', '%4')")
                  .arg(Lot).arg(Company).arg(Warehouse).arg(user));
    adminExec(QStringLiteral("insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao,"
                             " id_solicitacao_lote, codigo_empresa, data, codigo_material, quantidade,"
                             " codigo_unidade_medida, marca, observacao, tipo, origem, prioridade, codigo_funcionario,"
                             " codigo_almoxarifado, aprovado, uso_interno) values ") + requests.join(QLatin1Char(',')));
    // A second lot with no requests, used only to check the no-requests outcome.
    adminExec(QStringLiteral("insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa,"
                             " data_solicitacao, descricao, origem, tipo, codigo_almoxarifado, codigo_funcionario)"
                             " values (%1, %2, '2001-05-11', 'LOTE VAZIO', 'L', 1, %3, 1)")
                  .arg(Lot + 1).arg(Company).arg(Warehouse));
    // Read after seeding and before any init, so these are the values from outside the test.
    m_tmpdir = qgetenv("TMPDIR");
    m_runtimeDir = qgetenv("XDG_RUNTIME_DIR");
}

void tst_LotClosing::init()
{
    // The user's report folder is made below TMPDIR here, so every file a test writes stays inside
    // m_temp.
    qputenv("TMPDIR", m_temp.path().toUtf8());
    // Without a runtime folder the user's folder is made in the (test's) temporary folder.
    qunsetenv("XDG_RUNTIME_DIR");
    // A fresh session for each test, so no state from one test's closing carries into the next.
    m_session = std::make_unique<AppSession>(Company);
    // Records each message box the module shows and answers it from the answers queued with
    // answer(); tests queue answers before clicking.
    m_messages = std::make_unique<kovar::ui::MessageRecorder>();
}

void tst_LotClosing::cleanup()
{
    // The recorder and session are dropped before the environment is restored.
    m_messages.reset();
    m_session.reset();
    qputenv("TMPDIR", m_tmpdir);
    // If XDG_RUNTIME_DIR was unset to begin with, it stays unset as init left it.
    if (!m_runtimeDir.isEmpty())
        qputenv("XDG_RUNTIME_DIR", m_runtimeDir);
    // One batch undoes everything any test may leave behind. It drops the fault trigger and its
    // function, deletes the FAULT stock move, returns every request of the lot to pending with no
    // approval date, clears the closing columns of both lots, and restores the description that
    // faultsLeaveTheLotOpen changes.
    adminExec(QStringLiteral("drop trigger if exists tst_recusa_relatorio on kovar_mat.solicitacao_lote;"
                             "drop function if exists kovar_mat.tst_recusa_relatorio();"
                             "delete from kovar_mat.movimento_estoque where documento = 'FAULT';"
                             "update kovar_mat.solicitacao_compra set aprovado = 'P', data_aprovacao = null"
                             " where id_solicitacao_lote = %1;"
                             "update kovar_mat.solicitacao_lote set usuario_fechamento = null, data_fechamento = null,"
                             " relatorio_aprovacao = null where id_solicitacao_lote in (%1, %2);"
                             "update kovar_mat.solicitacao_lote set descricao = 'LOTE DE FECHAMENTO'"
                             " where id_solicitacao_lote = %1;")
                  .arg(Lot).arg(Lot + 1));
    // Removes the user's report folder, and also the plain Relatorio.pdf that
    // foreignReportInTheSharedFolderIsLeftAlone plants in the temporary folder itself.
    QDir(privateFolder()).removeRecursively();
    QFile::remove(QDir(m_temp.path()).filePath(QStringLiteral("Relatorio.pdf")));
}

QString tst_LotClosing::privateFolder() const
{
    // For example an effective uid of 1000 gives <temp>/kovar-1000, the folder the report store is
    // expected to pick.
    return QDir(m_temp.path()).filePath(QStringLiteral("kovar-%1").arg(::geteuid()));
}

QString tst_LotClosing::storedState() const
{
    // concat_ws skips nulls. An open lot, whose closing user is null, therefore reads "f|f", and a
    // closed one reads "<user>|t|t".
    return admin(QStringLiteral("select concat_ws('|', usuario_fechamento, data_fechamento is not null,"
                                " relatorio_aprovacao is not null)"
                                " from kovar_mat.solicitacao_lote where id_solicitacao_lote = %1").arg(Lot));
}

QString tst_LotClosing::storedReportText(const QStringList &pdftotextOptions) const
{
    const QString file = QDir(m_temp.path()).filePath(QStringLiteral("stored.pdf"));
    // The last argument asks for results in binary format, so the bytea comes back as the raw PDF
    // bytes rather than hex text. Row 0 is read without a count check, so the lot row must exist.
    PGresult *res = PQexecParams(m_admin.get(),
                                 QStringLiteral("select relatorio_aprovacao from kovar_mat.solicitacao_lote"
                                                " where id_solicitacao_lote = %1").arg(Lot).toUtf8().constData(),
                                 0, nullptr, nullptr, nullptr, nullptr, 1);
    const QByteArray content(PQgetvalue(res, 0, 0), PQgetlength(res, 0, 0));
    PQclear(res);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(file));
    out.close();
    // Caller options come before -layout, which keeps the report's columns on one line so regexes
    // such as "Mínimo +20" can match; "-" sends the text to standard output.
    return run(QStringLiteral("pdftotext"), QStringList(pdftotextOptions) << QStringLiteral("-layout") << file
                                                                          << QStringLiteral("-"));
}

void tst_LotClosing::closeAndReopenRoundTrip()
{
    Screen screen;
    // Answers the single confirmation the close asks for.
    m_messages->answer(MessageResult::Yes);
    QCOMPARE(screen.click(), LotClosingAction::Outcome::Closed);
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->shown().first().kind, MessageKind::Confirmation);
    QCOMPARE(m_messages->shown().first().text, QStringLiteral("Deseja fechar a Solicitação de Compra?"));

    const QString user = TestDatabase::instance().appUser();
    QCOMPARE(storedState(), user + QStringLiteral("|t|t"));
    QCOMPARE(screen.lot().fieldValue(QStringLiteral("SITUACAO_FECHAMENTO")).toString(), QStringLiteral("FECHADA"));
    QCOMPARE(screen.lot().fieldValue(QStringLiteral("USUARIO_FECHAMENTO")).toString(), user);
    QVERIFY(LotClosingAction::isClosed(screen.lot()));
    // The lot stays in edit with nothing pending, so the close saved the row without leaving the
    // editing state.
    QCOMPARE(screen.lot().state(), kovar::db::DataSetState::Edit);
    QCOMPARE(screen.closingStates, 1);
    QVERIFY(!screen.lot().updatesPending());

    // The stored report is the file left in the user's folder.
    QFile file(reportPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Equal sizes show the file left in the folder and the stored bytea are the same report.
    QCOMPARE(file.readAll().size(),
             admin(QStringLiteral("select length(relatorio_aprovacao) from kovar_mat.solicitacao_lote"
                                  " where id_solicitacao_lote = %1").arg(Lot)).toInt());

    const QString text = storedReportText();
    QVERIFY2(text.contains(QString::number(Lot)), qPrintable(text));
    for (int i = 0; i < Included; ++i) {
        QVERIFY2(text.contains(QStringLiteral("%1/%2").arg(Year).arg(FirstRequest + i)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("MATERIAL FECHAMENTO %1").arg(i + 1)), qPrintable(text));
        // Current stock, minimum and maximum of the stock record, this month's issues.
        const QString stockLine = QStringLiteral("Atual +%1 .*Mês Atual +%2\\b").arg(
            kovar::ui::DisplayFormat::formatValue(double(receipt(i) - issue(i))),
            kovar::ui::DisplayFormat::formatValue(double(issue(i))));
        // On failure this prints the pattern, not the report text.
        QVERIFY2(text.contains(QRegularExpression(stockLine)), qPrintable(stockLine));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Mínimo +%1\\b").arg(20 + i))), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Máximo +%1\\b").arg(900 + i))), qPrintable(text));
    }
    // The request without an active stock record stays in the lot but not in the report.
    QVERIFY(!text.contains(QStringLiteral("%1/%2").arg(Year).arg(FirstRequest + Included)));
    QVERIFY(!text.contains(QStringLiteral("MATERIAL FECHAMENTO %1").arg(Included + 1)));
    // The query still lists all six requests, including the one left out of the report.
    QCOMPARE(screen.requests.recordCount(), Included + 1);

    // Clears the first click's record so the reopen's message is the first one shown.
    m_messages->clear();
    m_messages->answer(MessageResult::Yes);
    QCOMPARE(screen.click(), LotClosingAction::Outcome::Reopened);
    QCOMPARE(m_messages->shown().first().text, QStringLiteral("Deseja reabrir a Solicitação de Compra?"));
    // Reopening clears all three closing columns.
    QCOMPARE(storedState(), QStringLiteral("f|f"));
    QCOMPARE(screen.lot().fieldValue(QStringLiteral("SITUACAO_FECHAMENTO")).toString(), QStringLiteral("ABERTA"));
    QVERIFY(!LotClosingAction::isClosed(screen.lot()));
    QCOMPARE(screen.closingStates, 2);
}

void tst_LotClosing::roundTripOnTheLotScreen()
{
    Screen screen;
    // The real lot detail window, parented to the browser and editing the same lot row.
    TF_SolicitacaoCompraLoteDetalhe detail(&screen.browser);
    struct Seen
    {
        QString caption;
        bool descriptionEnabled = false;
        QString situation;
    };
    QList<Seen> seen;
    // Snapshots the button caption, whether the description can be edited, and the closing
    // situation in the row.
    const auto look = [&] {
        seen.append({detail.btnFecharReabrir()->text(), detail.edtDescricao()->isEnabled(),
                     screen.lot().fieldValue(QStringLiteral("SITUACAO_FECHAMENTO")).toString()});
    };
    QString storedWhileShown;
    // Two answers, one for closing and one for reopening, both clicked inside the shown window.
    m_messages->answer(MessageResult::Yes);
    m_messages->answer(MessageResult::Yes);
    // The script runs once the detail's modal window is up. Closing the window ends the modal
    // loop, which lets AlteraRegistro return.
    kovar::framework::test::ModalScript script([&](QDialog *window) {
        look();
        detail.btnFecharReabrir()->click();
        look();
        // Read while the window is still open, which shows the close is stored at once rather than
        // when the window is left.
        storedWhileShown = storedState();
        detail.btnFecharReabrir()->click();
        look();
        window->close();
    });
    // Blocks until the script closes the window.
    detail.AlteraRegistro(screen.lot());
    QVERIFY(script.ran() && !script.timedOut());
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0].caption, QStringLiteral("&Fechar"));
    QVERIFY(seen[0].descriptionEnabled);
    QCOMPARE(seen[1].caption, QStringLiteral("&Reabrir"));
    QVERIFY(!seen[1].descriptionEnabled);
    QCOMPARE(seen[1].situation, QStringLiteral("FECHADA"));
    QCOMPARE(storedWhileShown, TestDatabase::instance().appUser() + QStringLiteral("|t|t"));
    QCOMPARE(seen[2].caption, QStringLiteral("&Fechar"));
    QVERIFY(seen[2].descriptionEnabled);
    QCOMPARE(seen[2].situation, QStringLiteral("ABERTA"));
    QCOMPARE(storedState(), QStringLiteral("f|f"));
    QCOMPARE(m_messages->shown().size(), 2);
}

void tst_LotClosing::storedReportLaysOutTheLot()
{
    Screen screen;
    m_messages->answer(MessageResult::Yes);
    QCOMPARE(screen.click(), LotClosingAction::Outcome::Closed);
    const QString file = reportPath();

    // The report must be letter size, exactly two pages long, and not encrypted.
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size: +612 x 792 pts \\(letter\\)"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages: +2\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Encrypted: +no"))), qPrintable(info));
    const QString fonts = run(QStringLiteral("pdffonts"), {file});
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSans")), qPrintable(fonts));
    // Skips the two header lines of pdffonts' table. Each font line must show embedded yes, subset
    // yes or no, and unicode yes.
    for (const QString &line : fonts.split(QLatin1Char('\n')).mid(2, -1)) {
        if (!line.trimmed().isEmpty())
            QVERIFY2(line.contains(QRegularExpression(QStringLiteral(" yes +(yes|no) +yes +"))), qPrintable(line));
    }

    // Four requests fit on a page; the second page repeats the header with the lot's values.
    for (int page : {1, 2}) {
        // First and last page set to the same number, so one page is extracted at a time.
        const QString text = storedReportText({QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                               QString::number(page)});
        // Each page must carry every header and footer caption.
        for (const char *caption : {"Solicitação de Compra", "Chave:", "Número", "Empresa:", "Data:", "Descrição:",
                                    "Tipo Solicitação", "Estoque", "Aplicação Direta", "Almoxarifado", "Solicitante",
                                    "Ordem Serviço", "Prioridade Compra?", "Uso Interno", "Custo Médio",
                                    "Ult Compra", "Observação", "TREVALUX Software", "Emissão", "Pag."})
            QVERIFY2(text.contains(QString::fromUtf8(caption)), caption);
        // The key is the lot id, and the number is shown as year/lot.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Chave: +%1 +Número +%2/%1").arg(Lot).arg(Year))));
        QVERIFY(text.contains(QStringLiteral("(1) ")));
        QVERIFY(text.contains(QStringLiteral("10/05/2001")));
        QVERIFY(text.contains(QStringLiteral("USO INTERNO DO LOTE")));
        QVERIFY(text.contains(QStringLiteral("Usuário: ") + TestDatabase::instance().appUser()));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Emissão +\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d\\b"))));
        // The page number ends a line.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Pag\\. +%1\\s*$").arg(page))));
    }
    // The average cost of 2.50 in the report's number format.
    QVERIFY(storedReportText().contains(QStringLiteral("2,50")));
}

void tst_LotClosing::answeringNoChangesNothing_data()
{
    // Whether the lot is closed before the No answer, so declining is checked both for closing and
    // for reopening.
    QTest::addColumn<bool>("closedBefore");
    QTest::newRow("no to closing") << false;
    QTest::newRow("no to reopening") << true;
}

void tst_LotClosing::answeringNoChangesNothing()
{
    QFETCH(bool, closedBefore);
    Screen screen;
    if (closedBefore) {
        m_messages->answer(MessageResult::Yes);
        QCOMPARE(screen.click(), LotClosingAction::Outcome::Closed);
    }
    const QString before = storedState();
    // Compares the stored report through its md5, which is null while the lot is open, so both the
    // closed and the open cases can be compared.
    const QString reportBefore = admin(QStringLiteral("select md5(relatorio_aprovacao) from kovar_mat.solicitacao_lote"
                                                      " where id_solicitacao_lote = %1").arg(Lot));
    const int states = screen.closingStates;
    m_messages->clear();
    m_messages->answer(MessageResult::No);
    QCOMPARE(screen.click(), LotClosingAction::Outcome::Declined);
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(storedState(), before);
    QCOMPARE(admin(QStringLiteral("select md5(relatorio_aprovacao) from kovar_mat.solicitacao_lote"
                                  " where id_solicitacao_lote = %1").arg(Lot)), reportBefore);
    QCOMPARE(LotClosingAction::isClosed(screen.lot()), closedBefore);
    // Declining still calls the callback once, unlike a refused reopen.
    QCOMPARE(screen.closingStates, states + 1);
}

void tst_LotClosing::reopeningRefusedOnceOneRequestWasDealtWith_data()
{
    QTest::addColumn<QString>("change");
    // Any one of an approval, a rejection or just an approval date counts as the request having
    // been dealt with.
    QTest::newRow("approved") << QStringLiteral("aprovado = 'S', data_aprovacao = localtimestamp(0)");
    QTest::newRow("rejected") << QStringLiteral("aprovado = 'N', data_aprovacao = localtimestamp(0)");
    QTest::newRow("approval date only") << QStringLiteral("data_aprovacao = localtimestamp(0)");
}

void tst_LotClosing::reopeningRefusedOnceOneRequestWasDealtWith()
{
    QFETCH(QString, change);
    Screen screen;
    m_messages->answer(MessageResult::Yes);
    QCOMPARE(screen.click(), LotClosingAction::Outcome::Closed);
    // The last request only: the others still await approval.
    adminExec(QStringLiteral("update kovar_mat.solicitacao_compra set %1 where ano_solicitacao = %2"
                             " and numero_solicitacao = %3").arg(change).arg(Year).arg(FirstRequest + Included));
    // Requeried so the screen sees the change, then moved to the last record. Its position is kept
    // to check the action leaves the cursor where it was.
    screen.requests.close();
    screen.requests.open();
    screen.requests.last();
    const int current = screen.requests.recNo();
    const QString before = storedState();
    const int states = screen.closingStates;

    m_messages->clear();
    m_messages->answer(MessageResult::Yes);
    QCOMPARE(screen.click(), LotClosingAction::Outcome::Refused);
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->shown().first().kind, MessageKind::Warning);
    QCOMPARE(m_messages->shown().first().text,
             QStringLiteral("Só é possível reabrir Solicitações de Compra que estejam na situação \"Aguardando Aprovação\"."));
    QCOMPARE(storedState(), before);
    QVERIFY(LotClosingAction::isClosed(screen.lot()));
    QCOMPARE(screen.closingStates, states);
    QCOMPARE(screen.requests.recNo(), current);
    // Record controls must be enabled again after the action walks the requests.
    QVERIFY(!screen.requests.controlsDisabled());
}

void tst_LotClosing::lotWithoutRequests()
{
    Screen screen;
    // Points only the requests query at the empty lot; the screen's lot row is still Lot.
    screen.requests.close();
    screen.requests.paramByName(QStringLiteral("id_solicitacao_lote")).setAsInteger(Lot + 1);
    screen.requests.open();
    QCOMPARE(screen.click(), LotClosingAction::Outcome::NoRequests);
    // No confirmation is asked, so no answer is queued and only the information message is shown.
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->shown().first().kind, MessageKind::Information);
    QCOMPARE(m_messages->shown().first().text, QStringLiteral("Náo há itens informados na Solicitação de Compra"));
    // storedState reads Lot, which must stay open.
    QCOMPARE(storedState(), QStringLiteral("f|f"));
    QCOMPARE(screen.closingStates, 0);
}

void tst_LotClosing::faultsLeaveTheLotOpen_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // Each row names a fault to plant and a piece of text the thrown exception's message must
    // contain.
    QTest::newRow("cost does not fit the report's number") << QStringLiteral("cost") << QStringLiteral("numeric field overflow");
    QTest::newRow("temporary folder cannot be written") << QStringLiteral("folder") << QStringLiteral("Relatorio.pdf");
    QTest::newRow("report file cannot be replaced") << QStringLiteral("file") << QStringLiteral("Relatorio.pdf");
    QTest::newRow("storing the report fails") << QStringLiteral("blob") << QStringLiteral("relatorio recusado");
}

void tst_LotClosing::faultsLeaveTheLotOpen()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    // A receipt of 99999999 at 1234567.89 on material 919003 makes a figure too large for the
    // report's number, and the server raises a numeric overflow.
    if (fault == QLatin1String("cost")) {
        adminExec(QStringLiteral("insert into kovar_mat.movimento_estoque (codigo_material, codigo_almoxarifado,"
                                 " codigo_empresa, data_movimento, tipo_movimento, quantidade, custo_unitario, documento)"
                                 " values (%1, %2, %3, '2001-01-03', 'E', 99999999, 1234567.89, 'FAULT')")
                      .arg(FirstMaterial + 2).arg(Warehouse).arg(Company));
    } else if (fault == QLatin1String("folder")) {
        // A path below a plain file can be no folder, whoever runs the test.
        const QString plainFile = QDir(m_temp.path()).filePath(QStringLiteral("not-a-folder"));
        QFile file(plainFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Set after init, so only this row's closing sees it; cleanup restores TMPDIR.
        qputenv("TMPDIR", plainFile.toUtf8());
    } else if (fault == QLatin1String("file")) {
        // A folder named Relatorio.pdf, with a child so it is not empty, stands where the report
        // file must be written.
        QVERIFY(QDir(privateFolder()).mkpath(QStringLiteral("Relatorio.pdf/x")));
    } else {
        // Rejects any update that stores a report, so closing fails only at the final store.
        adminExec(QStringLiteral("create function kovar_mat.tst_recusa_relatorio() returns trigger language plpgsql as"
                                 " $$ begin if new.relatorio_aprovacao is not null then"
                                 " raise exception 'relatorio recusado pelo servidor'; end if; return new; end $$;"
                                 "create trigger tst_recusa_relatorio before update on kovar_mat.solicitacao_lote"
                                 " for each row execute function kovar_mat.tst_recusa_relatorio();"));
    }
    {
        Screen screen;
        // A header change typed before closing is saved, as closing saves the lot first.
        screen.lot().setFieldValue(QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO ANTES DE FECHAR"));
        m_messages->answer(MessageResult::Yes);
        QString raised;
        try {
            // The outcome is ignored; only the exception matters. Without one, raised stays empty
            // and the check below fails.
            screen.click();
        } catch (const std::exception &error) {
            raised = QString::fromUtf8(error.what());
        }
        QVERIFY2(raised.contains(message), qPrintable(raised));

        // Nothing of the close is stored, yet the description change is saved; the lot is shown
        // open and still in edit, the callback ran once, and no transaction is left open.
        QCOMPARE(storedState(), QStringLiteral("f|f"));
        QCOMPARE(admin(QStringLiteral("select descricao from kovar_mat.solicitacao_lote where id_solicitacao_lote = %1")
                           .arg(Lot)),
                 QStringLiteral("DESCRICAO ANTES DE FECHAR"));
        QVERIFY(!LotClosingAction::isClosed(screen.lot()));
        QCOMPARE(screen.lot().fieldValue(QStringLiteral("SITUACAO_FECHAMENTO")).toString(), QStringLiteral("ABERTA"));
        QCOMPARE(screen.lot().state(), kovar::db::DataSetState::Edit);
        QCOMPARE(screen.closingStates, 1);
        QVERIFY(!screen.browser.MainTable()->database().inTransaction());
    }

    // Once the fault is gone the lot closes.
    cleanup();
    init();
    Screen again;
    m_messages->answer(MessageResult::Yes);
    QCOMPARE(again.click(), LotClosingAction::Outcome::Closed);
    QCOMPARE(storedState(), TestDatabase::instance().appUser() + QStringLiteral("|t|t"));
}

void tst_LotClosing::faultReachesTheErrorWindow()
{
    // The same trigger as the "blob" fault, so the close throws at the final store.
    adminExec(QStringLiteral("create function kovar_mat.tst_recusa_relatorio() returns trigger language plpgsql as"
                             " $$ begin if new.relatorio_aprovacao is not null then"
                             " raise exception 'relatorio recusado pelo servidor'; end if; return new; end $$;"
                             "create trigger tst_recusa_relatorio before update on kovar_mat.solicitacao_lote"
                             " for each row execute function kovar_mat.tst_recusa_relatorio();"));
    kovar::session::TF_Erro window;
    // Routes the text of an exception that guard catches into the error window.
    kovar::ui::setUnhandledExceptionHandler([&](const QString &text) { window.Translate(nullptr, text); });
    Screen screen;
    m_messages->answer(MessageResult::Yes);
    QString shown;
    QTimer poll;
    // Polls every 10 ms. Once the window is visible, it takes the text from the window's Memo1 box
    // and rejects the window, which lets the click return.
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (!window.isVisible())
            return;
        shown = window.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
        window.reject();
    });
    poll.start(10);
    // Rejects the window after 10 seconds if polling never saw it, so the test cannot hang.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &window, [&] { window.reject(); });
    watchdog.start(10000);
    // guard returns false when the click threw.
    QVERIFY(!kovar::ui::guard([&] { screen.click(); }));
    // The handler captures the local window by reference, so it is cleared before the window is
    // destroyed.
    kovar::ui::setUnhandledExceptionHandler({});
    QVERIFY2(shown.contains(QStringLiteral("relatorio recusado pelo servidor")), qPrintable(shown));
    QVERIFY(window.sMensagemTecnica().contains(QStringLiteral("relatorio recusado pelo servidor")));
    QCOMPARE(storedState(), QStringLiteral("f|f"));
}

void tst_LotClosing::reportFileIsOverwritten()
{
    const QString file = reportPath();
    QVERIFY(QDir().mkpath(privateFolder()));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // A 200000-byte file larger than any report, planted where the report goes.
        old.write(QByteArray(200000, 'x'));
    }
    // The path is already known before any closing and is the one inside the private folder.
    QCOMPARE(ClosingReportStore::reportFile(), file);
    Screen screen;
    m_messages->answer(MessageResult::Yes);
    QCOMPARE(screen.click(), LotClosingAction::Outcome::Closed);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.read(5) == "%PDF-");
    // The file starts as a PDF and is smaller than before, so the old file was truncated rather
    // than partly written over.
    QVERIFY(written.size() < 200000);
}

// Another user's report left under the same name in the shared temporary folder: closing works,
// writes its own report into the user's owner-only folder, owner-only, and never touches the other.
void tst_LotClosing::foreignReportInTheSharedFolderIsLeftAlone()
{
    const QString foreign = QDir(m_temp.path()).filePath(QStringLiteral("Relatorio.pdf"));
    const QByteArray foreignContent("relatório de outro usuário");
    {
        QFile file(foreign);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(foreignContent);
    }
    // Mode 0644: only the owner may write it.
    QVERIFY(QFile::setPermissions(foreign, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // Run as root (as in CI) the file really belongs to someone else.
    if (::geteuid() == 0)
        QCOMPARE(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    // Owner, mode and inode are taken now and compared after closing, so both a rewrite and a
    // replacement of the file would be caught.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(foreign).constData(), &before), 0);

    Screen screen;
    m_messages->answer(MessageResult::Yes);
    QCOMPARE(screen.click(), LotClosingAction::Outcome::Closed);
    QCOMPARE(storedState(), TestDatabase::instance().appUser() + QStringLiteral("|t|t"));

    QFile left(foreign);
    QVERIFY(left.open(QIODevice::ReadOnly));
    QCOMPARE(left.readAll(), foreignContent);
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(foreign).constData(), &after), 0);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);

    QCOMPARE(ClosingReportStore::reportFile(), reportPath());
    struct stat folder {};
    // lstat does not follow a symlink, so the folder must really be a folder, owned by the running
    // user, with mode 0700.
    QCOMPARE(::lstat(QFile::encodeName(privateFolder()).constData(), &folder), 0);
    QVERIFY(S_ISDIR(folder.st_mode));
    QCOMPARE(folder.st_uid, ::geteuid());
    QCOMPARE(folder.st_mode & 07777, mode_t(0700));
    struct stat report {};
    QCOMPARE(::lstat(QFile::encodeName(reportPath()).constData(), &report), 0);
    // The report itself must be mode 0600.
    QCOMPARE(report.st_mode & 07777, mode_t(0600));
    QFile written(reportPath());
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    QVERIFY(content.startsWith("%PDF-"));
    // The file in the private folder matches the stored report's length.
    QCOMPARE(content.size(), admin(QStringLiteral("select length(relatorio_aprovacao) from kovar_mat.solicitacao_lote"
                                                  " where id_solicitacao_lote = %1").arg(Lot)).toInt());
}

void tst_LotClosing::beforePrintMarks_data()
{
    // Inputs are a type and a priority, each possibly null, and the expected marks for stock,
    // direct application and purchase priority.
    QTest::addColumn<QVariant>("tipo");
    QTest::addColumn<QVariant>("prioridade");
    QTest::addColumn<bool>("estoque");
    QTest::addColumn<bool>("direta");
    QTest::addColumn<bool>("prioritaria");
    QTest::newRow("stock, no priority") << QVariant(1) << QVariant(0) << true << false << false;
    QTest::newRow("direct application, priority") << QVariant(2) << QVariant(1) << false << true << true;
    QTest::newRow("nulls") << QVariant() << QVariant() << false << false << false;
    // A priority of 5 also counts as a priority purchase.
    QTest::newRow("other priority value") << QVariant(1) << QVariant(5) << true << false << true;
}

void tst_LotClosing::beforePrintMarks()
{
    QFETCH(QVariant, tipo);
    QFETCH(QVariant, prioridade);
    // A static function of the two values and the user's name alone, so it is tested without a
    // database or a report.
    const auto marks = RelatorioFechamentoBeforePrint::marks(tipo, prioridade, QStringLiteral("ana"));
    QTEST(marks.estoque, "estoque");
    QTEST(marks.aplicacaoDireta, "direta");
    QTEST(marks.prioridadeCompra, "prioritaria");
    QCOMPARE(marks.nomeUsuario, QStringLiteral("Usuário: ana"));
}

// Creates the application object and runs every private slot in declaration order.
QTEST_MAIN(tst_LotClosing)
#include "tst_lotclosing.moc"
