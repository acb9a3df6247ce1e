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
#include <purchasing/accountcheck.h>
#include <purchasing/attachmentstore.h>
#include <purchasing/costobjectcheck.h>
#include <purchasing/lotbrowsercompanions.h>
#include <purchasing/lotheaderlookup.h>
#include <purchasing/materialcheck.h>
#include <purchasing/requestlookups.h>
#include <purchasing/tf_detalhe_solicitacao_compra_usuario.h>
#include <purchasing/tf_solicitacaocompralote.h>
#include <purchasing/tf_solicitacaocompralotedetalhe.h>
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

// The look-ups a typed code goes through, by the name the rows give them.
using Lookup = std::function<QString(const QString &code)>; // the refusal shown, empty when none

QString refusalOf(const std::optional<SaveRefusal> &refusal)
{
    return refusal ? refusal->message : QString();
}

QString refusalOf(const LookupVerdict &verdict)
{
    return verdict.action == LookupVerdict::Action::Refuse ? verdict.message : QString();
}

const QMap<QString, Lookup> &lookups()
{
    static const QMap<QString, Lookup> all{
        {QStringLiteral("lot warehouse"), [](const QString &c) { return refusalOf(LotHeaderLookup::almoxarifado(c, 1)); }},
        {QStringLiteral("lot requester"), [](const QString &c) { return refusalOf(LotHeaderLookup::funcionario(c)); }},
        {QStringLiteral("lot service order"), [](const QString &c) { return refusalOf(LotHeaderLookup::ordemServico(c, 1)); }},
        {QStringLiteral("request company"), [](const QString &c) { return refusalOf(RequestLookups::empresa(c).refusal); }},
        {QStringLiteral("request warehouse"), [](const QString &c) { return refusalOf(RequestLookups::almoxarifado(1, c).refusal); }},
        {QStringLiteral("request requester"), [](const QString &c) { return refusalOf(RequestLookups::funcionario(c).refusal); }},
        {QStringLiteral("request service order"), [](const QString &c) { return refusalOf(RequestLookups::ordemServico(c).refusal); }},
        {QStringLiteral("material"), [](const QString &c) {
             MaterialCheck::Input input;
             input.codigoMaterial = c;
             input.tipo = 1;
             input.codigoAlmoxarifado = c;
             return refusalOf(MaterialCheck::check(input).refusal);
         }},
        {QStringLiteral("account"), [](const QString &c) {
             AccountCheck::Input input;
             input.codigoEmpenho = c;
             input.codigoMaterial = c;
             input.tipo = 2;
             input.codigoEmpresa = 1;
             return refusalOf(AccountCheck::check(input).refusal);
         }},
        {QStringLiteral("cost object"), [](const QString &c) { return refusalOf(CostObjectCheck::check(c).refusal); }},
        {QStringLiteral("BuscaCampo numeric key"), [](const QString &c) {
             return kovar::session::BuscaCampo(QStringLiteral("kovar_mat.almoxarifado"), QStringLiteral("nome"),
                                               QStringLiteral("codigo_almoxarifado"), QString(), c).isNull()
                 ? QString() : QStringLiteral("found a warehouse");
         }},
        {QStringLiteral("BuscaCampo text key"), [](const QString &c) {
             return kovar::session::BuscaCampo(QStringLiteral("kovar_fis.empresa"), QStringLiteral("codigo_empresa"),
                                               QStringLiteral("razao_social"), QString(), c).isNull()
                 ? QString() : QStringLiteral("found a company");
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
        m_watch->rebase();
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
    for (const QString &lookup : lookups().keys()) {
        for (const HostileInput &input : HostileInputs::all())
            QTest::addRow("%s: %s", qPrintable(lookup), qPrintable(input.name)) << lookup << input.text;
    }
}

// A code is typed into a digits-only edit on the screens, but the import and the search results
// hand the same look-ups any text: a text that is no code of the register finds nothing and is
// refused in the system's words, never with the server's error.
void tst_HostileInputRecords::typedCodesLookedUp()
{
    QFETCH(QString, lookup);
    QFETCH(QString, text);
    QString refusal;
    const bool completed = kovar::ui::guard([&] { refusal = lookups().value(lookup)(text); });
    QVERIFY2(m_watch->problem().isEmpty(), qPrintable(m_watch->problem()));
    QVERIFY2(completed, "the look-up failed");
    QVERIFY2(HostileInputs::databaseErrorIn(refusal).isEmpty(), qPrintable(refusal));
    QVERIFY2(!refusal.startsWith(QLatin1String("found")), qPrintable(refusal));
}

void tst_HostileInputRecords::codeEditsOfTheScreens_data()
{
    QTest::addColumn<bool>("lotScreen");
    QTest::addColumn<QString>("text");
    for (const bool lotScreen : {true, false}) {
        for (const HostileInput &input : HostileInputs::of(HostileInput::Number | HostileInput::Date))
            QTest::addRow("%s: %s", lotScreen ? "lot detail" : "request editor", qPrintable(input.name))
                << lotScreen << input.text;
    }
}

// Every code edit of the lot detail screen and of the request editor takes the input as a paste
// and is left: an edit takes digits only, and a number that is no code of the register is
// refused in the system's words; nothing is written.
void tst_HostileInputRecords::codeEditsOfTheScreens()
{
    QFETCH(bool, lotScreen);
    QFETCH(QString, text);
    const auto tryEach = [&](QWidget *screen, const QStringList &edits, QWidget *elsewhere) {
        for (const QString &name : edits) {
            auto *edit = screen->findChild<kovar::ui::DbEdit *>(name);
            QVERIFY2(edit, qPrintable(name));
            if (!edit->isEnabled() || edit->isReadOnly())
                continue;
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
    // A code of fourteen digits is no code of any register: each edit refuses it.
    if (text == QLatin1String("99999999999999"))
        QVERIFY2(m_watch->shownTexts().size() >= 2, qPrintable(m_watch->shownTexts().join(QLatin1Char('|'))));
}

void tst_HostileInputRecords::lotDescriptionStoredAsAccepted_data()
{
    HostileInputs::addRows(HostileInput::Text);
}

// The lot's description is pasted and the new lot saved: what the edit accepted is what the
// database holds, character for character; what it cannot hold is refused with a message.
void tst_HostileInputRecords::lotDescriptionStoredAsAccepted()
{
    QFETCH(QString, text);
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
    if (closed) {
        QVERIFY2(m_watch->shownTexts().isEmpty(), qPrintable(m_watch->shownTexts().join(QLatin1Char('\n'))));
        QCOMPARE(inDatabase, accepted);
        // The edit keeps the text as pasted, in capitals, up to the column's 100 characters.
        QCOMPARE(accepted, text.toUpper().left(100));
    } else {
        QVERIFY(m_watch->shownTexts().size() + m_watch->unhandled().size() >= 1);
        QCOMPARE(inDatabase, QStringLiteral("<no row>"));
    }
}

void tst_HostileInputRecords::requestTextsStoredAsAccepted_data()
{
    HostileInputs::addRows(HostileInput::Text);
}

// The brand, the remark and the internal note of a request take the pasted text; after saving,
// the database holds exactly what the controls accepted (each within its column's length).
void tst_HostileInputRecords::requestTextsStoredAsAccepted()
{
    QFETCH(QString, text);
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
    if (saved) {
        QVERIFY2(m_watch->shownTexts().isEmpty(), qPrintable(m_watch->shownTexts().join(QLatin1Char('\n'))));
        QCOMPARE(stored(QStringLiteral("marca")), marca);
        QCOMPARE(stored(QStringLiteral("observacao")), observacao);
        QCOMPARE(stored(QStringLiteral("uso_interno")), usoInterno);
        QVERIFY(text.startsWith(observacao) || text.contains(QLatin1Char('\r')));
    } else {
        // Refused (the error window or a message box) as each control is left and on saving,
        // and nothing stored.
        QVERIFY(m_watch->shownTexts().size() + m_watch->unhandled().size() >= 1);
        QCOMPARE(stored(QStringLiteral("coalesce(observacao, '-')")), QStringLiteral("-"));
    }
}

void tst_HostileInputRecords::requestQuantity_data()
{
    HostileInputs::addRows(HostileInput::Number | HostileInput::Text);
}

// The quantity takes a positive number the column holds, or is refused with a message and the
// stored quantity stays.
void tst_HostileInputRecords::requestQuantity()
{
    QFETCH(QString, text);
    bool saved = false;
    editRequest([&](Editor &e) {
        paste(e.findChild<kovar::ui::DbEdit *>(QStringLiteral("DBEdit3")), text);
        e.findChild<kovar::ui::DbEdit *>(QStringLiteral("DBEdit5"))->setFocus();
        e.B_Grava()->click();
        saved = !e.isVisible();
    });
    QVERIFY2(m_watch->problem().isEmpty(), qPrintable(m_watch->problem()));
    const QString quantity = stored(QStringLiteral("trim_scale(quantidade)"));
    if (saved) {
        QVERIFY2(m_watch->shownTexts().isEmpty() && m_watch->unhandled().isEmpty(),
                 qPrintable(m_watch->shownTexts().join(QLatin1Char('\n'))));
        bool ok = false;
        const double typed = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        QVERIFY(ok && typed > 0);
        QCOMPARE(quantity.toDouble(), typed);
    } else {
        // Refused when the edit is left (and again by the save itself), never stored.
        QVERIFY(m_watch->shownTexts().size() + m_watch->unhandled().size() >= 1);
        QCOMPARE(quantity, QStringLiteral("5"));
    }
}

void tst_HostileInputRecords::requestDeliveryDate_data()
{
    HostileInputs::addRows(HostileInput::Date | HostileInput::Number);
}

// The delivery date is typed through the date mask: an impossible date never reaches the
// database; the stored date is the one typed or stays empty.
void tst_HostileInputRecords::requestDeliveryDate()
{
    QFETCH(QString, text);
    editRequest([&](Editor &e) {
        auto *date = e.findChild<kovar::ui::DbDateEdit *>(QStringLiteral("ZuzoveDBDateTimeEdit2"));
        date->setFocus();
        date->selectAll();
        QTest::keyClicks(date, text);
        QTest::keyClick(date, Qt::Key_Tab);
        e.B_Grava()->click();
    });
    QVERIFY2(m_watch->problem().isEmpty(), qPrintable(m_watch->problem()));
    const QDate typed = kovar::ui::DateEdit::parse(text);
    const QString inDatabase = stored(QStringLiteral("to_char(previsao_entrega, 'DD/MM/YYYY')"));
    if (typed.isValid())
        QCOMPARE(inDatabase, typed.toString(QStringLiteral("dd/MM/yyyy")));
    else
        QVERIFY2(inDatabase == QLatin1String("<null>") || m_watch->shownTexts().size() == 1, qPrintable(inDatabase));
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
