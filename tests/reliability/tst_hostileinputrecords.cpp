// Hostile inputs through the look-ups of typed codes, the edits and memos saved by the lot detail
// screen and the request editor (texts, quantities, dates) and the attachments of a request.

#include "hostileinputs.h"
#include "hostilewatch.h"

#include <platform/db/query.h>
#include <platform/ui/dbdateedit.h>
#include <platform/ui/dbedit.h>
#include <platform/ui/dbmemo.h>
#include <platform/ui/desktopservices.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <purchasing/requestrules/accountcheck.h>
#include <purchasing/requests/attachmentstore.h>
#include <purchasing/requestrules/costobjectcheck.h>
#include <purchasing/records/lotbrowsercompanions.h>
#include <purchasing/lots/lotheaderlookup.h>
#include <purchasing/requestrules/materialcheck.h>
#include <purchasing/requests/requestlookups.h>
#include <purchasing/requests/tf_detalhe_solicitacao_compra_usuario.h>
#include <purchasing/lots/tf_solicitacaocompralote.h>
#include <purchasing/lots/tf_solicitacaocompralotedetalhe.h>
#include <session/helperroutines.h>
#include <session/userfilefolder.h>
#include <tests/framework/modalscript.h>
#include <tests/purchasing/appsession.h>
#include <tests/purchasing/editorfixture.h>
#include <tests/support/testdatabase.h>

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <libpq-fe.h>

#include <functional>
#include <memory>

using namespace kovar::reliability::test;
using namespace kovar::purchasing;
using kovar::framework::test::ModalScript;
using kovar::purchasing::test::AppSession;
using kovar::purchasing::test::EditorFixture;
using Editor = TF_Detalhe_Solicitacao_Compra_Usuario;

namespace {

struct ConnCloser
{
    void operator()(PGconn *c) const { PQfinish(c); }
};

constexpr int RequestNumber = 8810901; // the editor's request, removed by cleanup()

// What a place did with an input, in one comparable text: stored, or refused with the messages
// it showed (a refusal without a message, or a save with one, reads as itself).
// A refusal repeats as the field is left and as the save runs its exit step again: each message
// counts once.
QString outcome(bool stored, QStringList messages)
{
    messages.removeDuplicates();
    if (stored && messages.isEmpty())
        return QStringLiteral("stored");
    return (stored ? QStringLiteral("stored, but said: ") : QStringLiteral("refused: ")) + messages.join(QStringLiteral(" | "));
}

QString expectedOutcome(const QString &refusal)
{
    return refusal.isEmpty() ? QStringLiteral("stored") : QStringLiteral("refused: ") + refusal;
}

// What a look-up made of a typed code: it found a row of its register, refused the code with a
// message, or neither (an empty or zero code, which the screens leave as it is).
struct LookupResult
{
    bool found = false;
    QString refusal;

    QString text() const
    {
        if (found)
            return refusal.isEmpty() ? QStringLiteral("found") : QStringLiteral("found, but refused: ") + refusal;
        return refusal.isEmpty() ? QStringLiteral("left") : QStringLiteral("refused: ") + refusal;
    }
};

// The look-ups a typed code goes through, by the name the rows give them.
using Lookup = std::function<LookupResult(const QString &code)>;

QString refusalOf(const std::optional<SaveRefusal> &refusal)
{
    return refusal ? refusal->message : QString();
}

LookupResult resultOf(const LookupVerdict &verdict)
{
    return {verdict.action == LookupVerdict::Action::Write,
            verdict.action == LookupVerdict::Action::Refuse ? verdict.message : QString()};
}

LookupResult resultOf(const RequestLookups::Verdict &verdict)
{
    return {!verdict.descricao.isNull(), refusalOf(verdict.refusal)};
}

const QMap<QString, Lookup> &lookups()
{
    static const QMap<QString, Lookup> all{
        {QStringLiteral("lot warehouse"), [](const QString &c) { return resultOf(LotHeaderLookup::almoxarifado(c, 1)); }},
        {QStringLiteral("lot requester"), [](const QString &c) { return resultOf(LotHeaderLookup::funcionario(c)); }},
        {QStringLiteral("lot service order"), [](const QString &c) { return resultOf(LotHeaderLookup::ordemServico(c, 1)); }},
        {QStringLiteral("request company"), [](const QString &c) { return resultOf(RequestLookups::empresa(c)); }},
        {QStringLiteral("request warehouse"), [](const QString &c) { return resultOf(RequestLookups::almoxarifado(1, c)); }},
        {QStringLiteral("request requester"), [](const QString &c) { return resultOf(RequestLookups::funcionario(c)); }},
        {QStringLiteral("request service order"), [](const QString &c) { return resultOf(RequestLookups::ordemServico(c)); }},
        {QStringLiteral("material"), [](const QString &c) {
             MaterialCheck::Input input;
             input.codigoMaterial = c;
             input.tipo = 1;
             input.codigoAlmoxarifado = c;
             const MaterialCheck::Verdict verdict = MaterialCheck::check(input);
             return LookupResult{verdict.codigoFamilia != 0, refusalOf(verdict.refusal)};
         }},
        {QStringLiteral("account"), [](const QString &c) {
             AccountCheck::Input input;
             input.codigoEmpenho = c;
             input.codigoMaterial = c;
             input.tipo = 2;
             input.codigoEmpresa = 1;
             const AccountCheck::Verdict verdict = AccountCheck::check(input);
             return LookupResult{!verdict.descricao.isNull(), refusalOf(verdict.refusal)};
         }},
        {QStringLiteral("cost object"), [](const QString &c) {
             const CostObjectCheck::Verdict verdict = CostObjectCheck::check(c);
             return LookupResult{!verdict.descricao.isNull(), refusalOf(verdict.refusal)};
         }},
        {QStringLiteral("BuscaCampo numeric key"), [](const QString &c) {
             return LookupResult{!kovar::session::BuscaCampo(QStringLiteral("kovar_mat.almoxarifado"), QStringLiteral("nome"),
                                                             QStringLiteral("codigo_almoxarifado"), QString(), c).isNull(),
                                 QString()};
         }},
        {QStringLiteral("BuscaCampo text key"), [](const QString &c) {
             return LookupResult{!kovar::session::BuscaCampo(QStringLiteral("kovar_fis.empresa"), QStringLiteral("codigo_empresa"),
                                                             QStringLiteral("razao_social"), QString(), c).isNull(),
                                 QString()};
         }},
    };
    return all;
}

} // namespace

class tst_HostileInputRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void typedCodesLookedUp_data();
    void typedCodesLookedUp();
    void codeEditsOfTheScreens_data();
    void codeEditsOfTheScreens();
    void lotDescriptionStoredAsAccepted_data();
    void lotDescriptionStoredAsAccepted();
    void requestTextsStoredAsAccepted_data();
    void requestTextsStoredAsAccepted();
    void requestQuantity_data();
    void requestQuantity();
    void requestDeliveryDate_data();
    void requestDeliveryDate();
    void attachmentCopyStaysInTheTemporaryFolder_data();
    void attachmentCopyStaysInTheTemporaryFolder();
    void attachmentNamesAndContentsRoundTrip_data();
    void attachmentNamesAndContentsRoundTrip();

private:
    // Opens the editor on the fixture request and runs `steps` while it shows.
    void editRequest(const std::function<void(Editor &)> &steps);
    // Puts `text` into `control` as a paste from the clipboard would.
    static void paste(QWidget *control, const QString &text);
    QString stored(const QString &column) const;

    std::unique_ptr<PGconn, ConnCloser> m_admin;
    std::unique_ptr<EditorFixture> m_fixture;
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<HostileWatch> m_watch;
    int m_requestId = 0;
};

void tst_HostileInputRecords::initTestCase()
{
    auto &db = kovar::test::TestDatabase::instance();
    m_admin.reset(PQconnectdb(db.adminConninfo().toUtf8().constData()));
    QCOMPARE(PQstatus(m_admin.get()), CONNECTION_OK);
    HostileWatch::createCanary(m_admin.get());
    // One session for the program: every row leaves the database as it found it.
    m_fixture = std::make_unique<EditorFixture>();
    m_fixture->clean();
    m_session = std::make_unique<AppSession>(EditorFixture::Company);
}

void tst_HostileInputRecords::cleanupTestCase()
{
    m_session.reset();
    m_fixture.reset();
    m_admin.reset();
}

void tst_HostileInputRecords::init()
{
    m_watch = std::make_unique<HostileWatch>(m_admin.get());
}

void tst_HostileInputRecords::cleanup()
{
    m_watch.reset();
    LotBrowserCompanions::lotDetailFactory() = nullptr;
    // The request a test stored (its attachments go with it).
    if (m_requestId)
        m_fixture->clean();
    m_requestId = 0;
}

void tst_HostileInputRecords::paste(QWidget *control, const QString &text)
{
    control->setFocus();
    QApplication::clipboard()->setText(text);
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->selectAll();
        edit->paste();
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        memo->selectAll();
        memo->paste();
    }
}

QString tst_HostileInputRecords::stored(const QString &column) const
{
    return m_watch->scalar(QStringLiteral("select %1::text from kovar_mat.solicitacao_compra"
                                          " where ano_solicitacao = %2 and numero_solicitacao = %3")
                               .arg(column).arg(EditorFixture::Year).arg(RequestNumber));
}

void tst_HostileInputRecords::editRequest(const std::function<void(Editor &)> &steps)
{
    if (!m_requestId) {
        EditorFixture::Request r;
        r.numero = RequestNumber;
        m_requestId = m_fixture->insert(r);
        // The request itself is the place under test: its columns are compared one by one.
        m_watch->ignoreRequest(EditorFixture::Year, RequestNumber);
    }
    kovar::db::Query &q = m_fixture->openLoose(m_requestId);
    Editor editor;
    editor.setOrigem(QStringLiteral("P"));
    editor.setModoOperacao(tModoOperacao::tmInsertUpdate);
    bool done = false;
    ModalScript script([&](QDialog *) {
        const auto closeAfter = qScopeGuard([&] {
            if (editor.MainTable && (editor.MainTable->state() == kovar::db::DataSetState::Edit
                                     || editor.MainTable->state() == kovar::db::DataSetState::Insert))
                editor.MainTable->cancel();
            if (editor.MainTable && editor.MainTable->updatesPending())
                editor.MainTable->cancelUpdates();
            editor.close();
        });
        steps(editor);
        done = true;
    });
    editor.AlteraRegistro(q);
    QVERIFY(!script.timedOut());
    QVERIFY(done);
}

void tst_HostileInputRecords::typedCodesLookedUp_data()
{
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // the look-up's outcome (LookupResult::text)
    for (const QString &lookup : lookups().keys()) {
        for (const HostileInput &input : HostileInputs::all())
            QTest::addRow("%s: %s", qPrintable(lookup), qPrintable(input.name))
                << lookup << input.text << HostileInputs::lookupOutcome(lookup, input);
    }
    // A code of each register is still found: the look-ups work at all.
    const QMap<QString, QString> known{
        {QStringLiteral("lot warehouse"), QString::number(EditorFixture::Warehouse)},
        {QStringLiteral("lot requester"), QStringLiteral("1")},
        {QStringLiteral("request company"), QString::number(EditorFixture::Company)},
        {QStringLiteral("request warehouse"), QString::number(EditorFixture::Warehouse)},
        {QStringLiteral("request requester"), QStringLiteral("1")},
        {QStringLiteral("cost object"), QStringLiteral("102")},
        {QStringLiteral("BuscaCampo numeric key"), QString::number(EditorFixture::Warehouse)},
    };
    for (auto it = known.cbegin(); it != known.cend(); ++it)
        QTest::addRow("%s: a code of the register", qPrintable(it.key())) << it.key() << it.value() << QStringLiteral("found");
}

// A code is typed into a digits-only edit on the screens, but the import and the search results
// hand the same look-ups any text: a text that is no code of the register finds nothing and is
// refused in the system's words (or left, as an empty code is), never with the server's error.
void tst_HostileInputRecords::typedCodesLookedUp()
{
    QFETCH(QString, lookup);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    LookupResult result;
    const bool completed = kovar::ui::guard([&] { result = lookups().value(lookup)(text); });
    QVERIFY2(m_watch->problem().isEmpty(), qPrintable(m_watch->problem()));
    QVERIFY2(completed, "the look-up failed");
    QVERIFY2(HostileInputs::databaseErrorIn(result.refusal).isEmpty(), qPrintable(result.refusal));
    QCOMPARE(result.text(), expected);
}

void tst_HostileInputRecords::codeEditsOfTheScreens_data()
{
    QTest::addColumn<bool>("lotScreen");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal"); // the one message the edits show; empty: none
    for (const bool lotScreen : {true, false}) {
        const QString place = lotScreen ? QStringLiteral("lot detail") : QStringLiteral("request editor");
        for (const HostileInput &input : HostileInputs::of(HostileInput::Number | HostileInput::Date))
            QTest::addRow("%s: %s", qPrintable(place), qPrintable(input.name))
                << lotScreen << input.text << input.refusalAt(place + QStringLiteral(" code edits"));
    }
}

// Every code edit of the lot detail screen and of the request editor takes the input as a paste
// and is left: an edit takes digits only, and a number that is no code of the register is
// refused in the system's words; nothing is written.
void tst_HostileInputRecords::codeEditsOfTheScreens()
{
    QFETCH(bool, lotScreen);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QStringList skipped; // the edits that take no input on this screen, named, never silent
    const auto tryEach = [&](QWidget *screen, const QStringList &edits, QWidget *elsewhere) {
        for (const QString &name : edits) {
            auto *edit = screen->findChild<kovar::ui::DbEdit *>(name);
            QVERIFY2(edit, qPrintable(name));
            if (!edit->isEnabled() || edit->isReadOnly()) {
                skipped << name;
                continue;
            }
            paste(edit, text);
            // What a digits-only edit kept of the paste is digits.
            QVERIFY2(!edit->text().contains(QRegularExpression(QStringLiteral("\\D"))), qPrintable(edit->text()));
            elsewhere->setFocus();
            QApplication::processEvents();
        }
    };
    if (lotScreen) {
        LotBrowserCompanions::lotDetailFactory() = [](QWidget *browser) -> std::unique_ptr<LotDetailScreen> {
            return std::make_unique<TF_SolicitacaoCompraLoteDetalhe>(browser);
        };
        TF_SolicitacaoCompraLote browser;
        browser.show();
        auto *detail = dynamic_cast<TF_SolicitacaoCompraLoteDetalhe *>(browser.F_SolicitacaoCompraLoteDetalhe());
        QVERIFY(detail);
        ModalScript script([&](QDialog *window) {
            tryEach(detail, {QStringLiteral("dbedtAlmoxarifado"), QStringLiteral("dbedtSolicitante"),
                             QStringLiteral("dbedtOrdemSErvico")},
                    detail->edtDescricao());
            detail->lot()->cancel();
            window->reject();
        });
        browser.B_Novo()->click();
        QVERIFY(script.ran());
        QVERIFY(!script.timedOut());
    } else {
        editRequest([&](Editor &e) {
            tryEach(&e, {QStringLiteral("DBEdit13"), QStringLiteral("DBEdit2"), QStringLiteral("DBEdit11"),
                         QStringLiteral("edtOrdemServico"), QStringLiteral("DBEdit14"), QStringLiteral("DBEdit12")},
                    e.findChild<kovar::ui::DbEdit *>(QStringLiteral("DBEdit5")));
        });
    }
    QVERIFY2(m_watch->problem().isEmpty(), qPrintable(m_watch->problem()));
    // A new lot's edits all take input; the editor's service order and cost object wait for the
    // request's type and account (read-only on a stock request).
    const QStringList readOnly = lotScreen ? QStringList() : QStringList{QStringLiteral("edtOrdemServico"), QStringLiteral("DBEdit12")};
    QCOMPARE(skipped, readOnly);
    QStringList shown = m_watch->shownTexts();
    shown.removeDuplicates();
    QCOMPARE(shown, refusal.isEmpty() ? QStringList() : QStringList{refusal});
}

void tst_HostileInputRecords::lotDescriptionStoredAsAccepted_data()
{
    HostileInputs::addRowsWithOutcome(HostileInput::Text, QStringLiteral("lot description"));
}

// The lot's description is pasted and the new lot saved: the database holds the text as pasted,
// in capitals, up to the column's 100 characters, character for character; or the save is
// refused with the row's message and no lot is stored.
void tst_HostileInputRecords::lotDescriptionStoredAsAccepted()
{
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    LotBrowserCompanions::lotDetailFactory() = [](QWidget *browser) -> std::unique_ptr<LotDetailScreen> {
        return std::make_unique<TF_SolicitacaoCompraLoteDetalhe>(browser);
    };
    TF_SolicitacaoCompraLote browser;
    browser.show();
    auto *detail = dynamic_cast<TF_SolicitacaoCompraLoteDetalhe *>(browser.F_SolicitacaoCompraLoteDetalhe());
    QVERIFY(detail);
    QString accepted;
    QVariant id;
    bool closed = false;
    ModalScript script([&](QDialog *window) {
        paste(detail->edtDescricao(), text);
        accepted = detail->edtDescricao()->text();
        detail->dbedtAlmoxarifado()->setFocus();
        QTest::keyClicks(detail->dbedtAlmoxarifado(), QString::number(EditorFixture::Warehouse));
        id = detail->lot()->fieldValue(QStringLiteral("ID_SOLICITACAO_LOTE"));
        detail->B_Grava()->click();
        closed = !window->isVisible();
        if (!closed)
            window->reject();
    });
    browser.B_Novo()->click();
    QVERIFY(script.ran());
    QVERIFY(!script.timedOut());
    const QString inDatabase = m_watch->scalar(QStringLiteral("select descricao from kovar_mat.solicitacao_lote"
                                                              " where id_solicitacao_lote = %1").arg(id.toLongLong()));
    // Apart from the lot itself, nothing changed.
    kovar::test::exec(m_admin.get(), QStringLiteral("delete from kovar_mat.solicitacao_lote where id_solicitacao_lote = %1")
                                         .arg(id.toLongLong()));
    QVERIFY2(m_watch->problem().isEmpty(), qPrintable(m_watch->problem()));
    QCOMPARE(outcome(closed, m_watch->shownTexts() + m_watch->unhandled()), expectedOutcome(refusal));
    if (refusal.isEmpty()) {
        QCOMPARE(accepted, text.toUpper().left(100));
        QCOMPARE(inDatabase, accepted);
    } else {
        QCOMPARE(inDatabase, QStringLiteral("<no row>"));
    }
}

void tst_HostileInputRecords::requestTextsStoredAsAccepted_data()
{
    HostileInputs::addRowsWithOutcome(HostileInput::Text, QStringLiteral("request texts"));
}

// The brand, the remark and the internal note of a request take the pasted text; after saving,
// the database holds exactly what the controls accepted (each within its column's length), or
// the save is refused with the row's message and nothing is stored.
void tst_HostileInputRecords::requestTextsStoredAsAccepted()
{
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QString marca, observacao, usoInterno;
    bool saved = false;
    editRequest([&](Editor &e) {
        paste(e.findChild<kovar::ui::DbEdit *>(QStringLiteral("DBEdit5")), text);
        paste(e.findChild<kovar::ui::DbMemo *>(QStringLiteral("DBMemo1")), text);
        paste(e.findChild<kovar::ui::DbMemo *>(QStringLiteral("DBMemo2")), text);
        marca = e.findChild<kovar::ui::DbEdit *>(QStringLiteral("DBEdit5"))->text();
        observacao = e.findChild<kovar::ui::DbMemo *>(QStringLiteral("DBMemo1"))->toPlainText();
        usoInterno = e.findChild<kovar::ui::DbMemo *>(QStringLiteral("DBMemo2"))->toPlainText();
        e.B_Grava()->click();
        saved = !e.isVisible();
    });
    QVERIFY2(m_watch->problem().isEmpty(), qPrintable(m_watch->problem()));
    QCOMPARE(outcome(saved, m_watch->shownTexts() + m_watch->unhandled()), expectedOutcome(refusal));
    if (refusal.isEmpty()) {
        QCOMPARE(stored(QStringLiteral("marca")), marca);
        QCOMPARE(stored(QStringLiteral("observacao")), observacao);
        QCOMPARE(stored(QStringLiteral("uso_interno")), usoInterno);
        // The memos keep the text itself (a carriage return becomes the memo's line break).
        QCOMPARE(observacao, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')).left(observacao.size()));
        QVERIFY(!observacao.isEmpty() || text.trimmed().isEmpty());
    } else {
        QCOMPARE(stored(QStringLiteral("coalesce(observacao, '-')")), QStringLiteral("-"));
    }
}

void tst_HostileInputRecords::requestQuantity_data()
{
    HostileInputs::addRowsWithOutcome(HostileInput::Number | HostileInput::Text, QStringLiteral("request quantity"));
}

// The quantity takes a positive number the column holds and stores it, or is refused with the
// row's message and the stored quantity stays.
void tst_HostileInputRecords::requestQuantity()
{
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    bool saved = false;
    editRequest([&](Editor &e) {
        paste(e.findChild<kovar::ui::DbEdit *>(QStringLiteral("DBEdit3")), text);
        e.findChild<kovar::ui::DbEdit *>(QStringLiteral("DBEdit5"))->setFocus();
        e.B_Grava()->click();
        saved = !e.isVisible();
    });
    QVERIFY2(m_watch->problem().isEmpty(), qPrintable(m_watch->problem()));
    QCOMPARE(outcome(saved, m_watch->shownTexts() + m_watch->unhandled()), expectedOutcome(refusal));
    const QString quantity = stored(QStringLiteral("trim_scale(quantidade)"));
    if (refusal.isEmpty()) {
        bool ok = false;
        const double typed = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        QVERIFY(ok && typed > 0);
        QCOMPARE(quantity.toDouble(), typed);
    } else {
        QCOMPARE(quantity, QStringLiteral("5"));
    }
}

void tst_HostileInputRecords::requestDeliveryDate_data()
{
    HostileInputs::addRowsWithOutcome(HostileInput::Date | HostileInput::Number, QStringLiteral("request delivery date"));
}

// The delivery date is typed through the date mask: a real date is stored as typed; the mask
// empties anything else and the request is saved without a date (or the row's refusal).
void tst_HostileInputRecords::requestDeliveryDate()
{
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    const bool emptied = refusal == HostileInputs::emptied();
    if (emptied)
        refusal.clear();
    bool saved = false;
    editRequest([&](Editor &e) {
        auto *date = e.findChild<kovar::ui::DbDateEdit *>(QStringLiteral("ZuzoveDBDateTimeEdit2"));
        date->setFocus();
        date->selectAll();
        QTest::keyClicks(date, text);
        QTest::keyClick(date, Qt::Key_Tab);
        e.B_Grava()->click();
        saved = !e.isVisible();
    });
    QVERIFY2(m_watch->problem().isEmpty(), qPrintable(m_watch->problem()));
    QCOMPARE(outcome(saved, m_watch->shownTexts() + m_watch->unhandled()), expectedOutcome(refusal));
    const QString inDatabase = stored(QStringLiteral("to_char(previsao_entrega, 'DD/MM/YYYY')"));
    const QDate typed = kovar::ui::DateEdit::parse(text);
    QCOMPARE(typed.isValid(), !emptied && refusal.isEmpty());
    if (refusal.isEmpty()) {
        QCOMPARE(inDatabase, emptied ? QStringLiteral("<null>") : typed.toString(QStringLiteral("dd/MM/yyyy")));
    } else {
        QCOMPARE(inDatabase, QStringLiteral("<null>"));
    }
}

void tst_HostileInputRecords::attachmentCopyStaysInTheTemporaryFolder_data()
{
    HostileInputs::addRows(HostileInput::Path | HostileInput::Text);
}

// A stored attachment name, as another client may have written it, never leads the viewing copy
// out of the user's private folder, and the copy holds the content byte for byte.
void tst_HostileInputRecords::attachmentCopyStaysInTheTemporaryFolder()
{
    QFETCH(QString, text);
    const QByteArray content = QByteArray("conteúdo\0binário\r\n", 20) + text.toUtf8();
    const AttachmentStore::Outcome outcome = AttachmentStore::writeTemporaryCopy(text, content);
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    const auto removeCopy = qScopeGuard([&] { QFile::remove(outcome.path); });
    const QFileInfo copy(outcome.path);
    QCOMPARE(copy.absoluteDir().canonicalPath(), QDir(kovar::session::UserFileFolder::path()).canonicalPath());
    QVERIFY(copy.fileName() != QLatin1String("..") && !copy.fileName().isEmpty());
    QFile file(outcome.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void tst_HostileInputRecords::attachmentNamesAndContentsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    // The names a file on this system can have (no separator, no NUL, within the name limit).
    for (const HostileInput &input : HostileInputs::of(HostileInput::Path | HostileInput::Text)) {
        if (input.text.contains(QLatin1Char('/')) || !input.storable() || input.text.toUtf8().size() > 255
            || input.text.trimmed().isEmpty() || input.text == QLatin1String(".."))
            continue;
        QTest::newRow(qPrintable(input.name)) << input.text;
    }
}

// A file picked for attaching is stored under its name (control characters, which no name on
// the screen can show, left out) with its content byte for byte.
void tst_HostileInputRecords::attachmentNamesAndContentsRoundTrip()
{
    QFETCH(QString, text);
    EditorFixture::Request r;
    r.numero = RequestNumber;
    m_requestId = m_fixture->insert(r);
    m_watch->rebase();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.path() + QLatin1Char('/') + text;
    const QByteArray content = QByteArray("%PDF-1.4\n\0\xff", 12) + text.toUtf8();
    {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        file.write(content);
    }
    const AttachmentStore::Outcome outcome = AttachmentStore::add(EditorFixture::Year, RequestNumber, path);
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    const QString where = QStringLiteral(" from kovar_mat.solicitacao_compra_anexos where numero_solicitacao = %1").arg(RequestNumber);
    QCOMPARE(m_watch->scalar(QStringLiteral("select nome_arquivo") + where), AttachmentStore::safeBaseName(text));
    QCOMPARE(m_watch->scalar(QStringLiteral("select md5(anexo)") + where),
             QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()));
    // Apart from the attachment itself, nothing changed.
    kovar::test::exec(m_admin.get(), QStringLiteral("delete") + where);
    QVERIFY2(m_watch->problem().isEmpty(), qPrintable(m_watch->problem()));
}

QTEST_MAIN(tst_HostileInputRecords)
#include "tst_hostileinputrecords.moc"
