/*
 * Runs one module session as a child process that a conductor steers line by line. run adopts an
 * opened connection into a TDataModule_Library, sets it as the global DataModule_Library, prints
 * "ready", and passes each tab-split stdin line to Steps until "quit" or end of input. Steps keeps
 * the lot list (the lot screen's main query) and the request list, whose cached changes reach the
 * database only through the update object. Commands build on each other: "lot" must come before
 * "header", "request", "close" and "reopen", and "request" before "save-request". Every command is
 * answered with exactly one line.
 */
#include "steppedsession.h"

#include "concurrencyworker.h"

#include <framework/detailoperations.h>
#include <framework/tf_detailgrid5.h>
#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/updatesql.h>
#include <platform/ui/messagerecorder.h>
#include <purchasing/closing/lotclosingaction.h>
#include <purchasing/closing/lotdetailclosingseam.h>
#include <purchasing/lots/lotdetailstatements.h>
#include <purchasing/lots/tf_solicitacaocompralote.h>
#include <session/helperroutines.h>
#include <session/tdatamodule_library.h>

#include <QDate>

#include <libpq-fe.h>

#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

using kovar::db::DbError;
using kovar::db::Query;
using kovar::framework::DetailOperations;
using kovar::purchasing::LotClosingAction;
using kovar::purchasing::LotDetailStatements;

namespace kovar::reliability::test {

namespace {

const QString Alias = QStringLiteral("Data_Base");

class Steps
{
public:
    // utiliza_baixa 0 matches the UTILIZA_BAIXA parameter readLot sets. With cached updates, edits
    // to the request list wait until a save sends them through m_writes with the lot screen's
    // insert, modify and delete statements.
    Steps()
        : m_requests(Alias)
    {
        m_screen.utiliza_baixa = 0;
        m_writes.setSql(kovar::db::UpdateKind::Insert, LotDetailStatements::solicitacaoCompraInsert());
        m_writes.setSql(kovar::db::UpdateKind::Modify, LotDetailStatements::solicitacaoCompraModify());
        m_writes.setSql(kovar::db::UpdateKind::Delete, LotDetailStatements::solicitacaoCompraDelete());
        m_requests.setSql(LotDetailStatements::solicitacaoCompra());
        m_requests.setCachedUpdates(true);
        m_requests.setUpdateObject(&m_writes);
    }

    // Runs one command; returns the answer line.
    QString run(const QStringList &command);

private:
    void readLot(int id);
    void saveHeader(int warehouse, const QString &remark);
    void readRequest(int year, int number);
    void saveRequest(const QString &remark, double quantity);
    QString closeOrReopen(bool reopening);
    void approve(int year, int number, bool nowait);
    Query &lot() { return *m_screen.MainTable(); }

    kovar::ui::MessageRecorder m_messages; // a box never waits for a click
    kovar::purchasing::TF_SolicitacaoCompraLote m_screen;
    kovar::db::UpdateSql m_writes;
    // Declared after m_writes, so it is destroyed first and never outlives the update object it
    // points to.
    Query m_requests;
};

// Missing arguments read as empty, so numbers become 0. Only closeOrReopen sets detail, and only
// for a refusal; a DbError with the record-changed state becomes "conflict", any other "refused".
QString Steps::run(const QStringList &command)
{
    const QString verb = command.value(0);
    try {
        QString detail;
        if (verb == QLatin1String("lot"))
            readLot(command.value(1).toInt());
        else if (verb == QLatin1String("header"))
            saveHeader(command.value(1).toInt(), command.value(2));
        else if (verb == QLatin1String("request"))
            readRequest(command.value(1).toInt(), command.value(2).toInt());
        else if (verb == QLatin1String("save-request"))
            saveRequest(command.value(1), command.value(2).toDouble());
        else if (verb == QLatin1String("close") || verb == QLatin1String("reopen"))
            detail = closeOrReopen(verb == QLatin1String("reopen"));
        else if (verb == QLatin1String("approve") || verb == QLatin1String("approve-nowait"))
            approve(command.value(1).toInt(), command.value(2).toInt(), verb == QLatin1String("approve-nowait"));
        else
            return QStringLiteral("error\tunknown command %1").arg(verb);
        if (!detail.isEmpty())
            return QStringLiteral("refused\t") + detail;
        return QStringLiteral("ok\t");
    } catch (const DbError &error) {
        const QString outcome = error.sqlState() == DbError::RecordChangedState ? QStringLiteral("conflict")
                                                                                : QStringLiteral("refused");
        // The error's answer notes a transaction still open on the session's connection, so the
        // conductor sees a failure that was not rolled back.
        const QString open = kovar::session::DataModule_Library->Database1().inTransaction()
                                 ? QStringLiteral(" [transaction left open]")
                                 : QString();
        return outcome + QLatin1Char('\t') + error.sqlState() + QLatin1Char(' ') + error.message().simplified() + open;
    } catch (const std::exception &error) {
        return QStringLiteral("error\t") + QString::fromUtf8(error.what()).simplified();
    }
}

// Any pending lot edit is cancelled first, so the list can be reopened. The window of yesterday to
// tomorrow, by the server's date, with every status flag "S", brings in each lot of today in any
// status. The lot's request list is reloaded after its cached changes are dropped.
void Steps::readLot(int id)
{
    const QDate today = kovar::session::DataHoraServidor().date();
    Query &main = lot();
    if (DetailOperations::isEditing(main))
        main.cancel();
    main.close();
    main.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(1);
    main.paramByName(QStringLiteral("UTILIZA_BAIXA")).setAsInteger(0);
    main.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(today.addDays(-1));
    main.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(today.addDays(1));
    for (const char *flag : {"aguardando", "aprovada", "nao_aprovada", "em_compra", "comprada", "incompleta"})
        main.paramByName(QString::fromLatin1(flag)).setAsString(QStringLiteral("S"));
    main.open();
    // On failure the lot list is open but the request list still holds the previous lot.
    if (!main.locate(QStringLiteral("ID_SOLICITACAO_LOTE"), id))
        throw std::runtime_error("the lot is not in the list");
    DetailOperations::cancelAll(m_requests);
    m_requests.close();
    m_requests.paramByName(QStringLiteral("ID_SOLICITACAO_LOTE")).setAsInteger(id);
    m_requests.open();
}

void Steps::saveHeader(int warehouse, const QString &remark)
{
    Query &main = lot();
    main.edit();
    main.setFieldValue(QStringLiteral("CODIGO_ALMOXARIFADO"), warehouse);
    main.setFieldValue(QStringLiteral("USO_INTERNO"), remark);
    // On a failed save the callback cancels every pending change of the lot query, so the next
    // command starts from unedited data.
    DetailOperations::save(main, {}, [&main] { DetailOperations::cancelAll(main); });
}

void Steps::readRequest(int year, int number)
{
    // Only moves the cursor; the row is edited by save-request, which relies on this position.
    if (!m_requests.locate(QStringLiteral("ANO_SOLICITACAO;NUMERO_SOLICITACAO"), QVariantList{year, number}))
        throw std::runtime_error("the request is not in the lot's list");
}

void Steps::saveRequest(const QString &remark, double quantity)
{
    m_requests.edit();
    m_requests.setFieldValue(QStringLiteral("OBSERVACAO"), remark);
    m_requests.setFieldValue(QStringLiteral("QUANTIDADE"), quantity);
    DetailOperations::save(m_requests, {}, [this] { DetailOperations::cancelAll(m_requests); });
}

// The lot read must be in the opposite state, or the command fails before any dialog. The answer
// Yes is queued before the action runs, so each question it asks is answered "Sim".
QString Steps::closeOrReopen(bool reopening)
{
    Query &main = lot();
    if (LotClosingAction::isClosed(main) != reopening)
        throw std::runtime_error(reopening ? "the lot read is open" : "the lot read is closed");
    kovar::framework::TF_DetailGrid5 detail;
    detail.MainTable = &main;
    kovar::purchasing::LotDetailClosingSeam seam(detail, m_requests, nullptr, {});
    m_messages.clear();
    m_messages.answer(kovar::ui::MessageResult::Yes);
    const auto cancelEdit = [&main] {
        if (DetailOperations::isEditing(main))
            main.cancel();
    };
    LotClosingAction::Outcome outcome;
    // The lot edit is cancelled on every path, including an exception, so no half-edited lot is
    // carried into the next command.
    try {
        outcome = LotClosingAction(seam).run();
    } catch (...) {
        cancelEdit();
        throw;
    }
    cancelEdit();
    const LotClosingAction::Outcome expected = reopening ? LotClosingAction::Outcome::Reopened
                                                         : LotClosingAction::Outcome::Closed;
    if (outcome == expected)
        return QString();
    // The last box shown is the refusal; the question comes before it.
    const QString shown = m_messages.shown().isEmpty() ? QString() : m_messages.shown().last().text;
    if (outcome == LotClosingAction::Outcome::Refused)
        return shown;
    // Any outcome other than the expected one or Refused becomes an "error" answer through run.
    throw std::runtime_error(QStringLiteral("the closing action ended with outcome %1").arg(int(outcome)).toStdString());
}

// The approvers of the suite approve outside the module's role, whose sessions the server keeps
// from moving an approval on: the step runs as the test cluster's superuser on the session's
// database, with the session's login as the approver.
void Steps::approve(int year, int number, bool nowait)
{
    // A second connection is opened for the approver. With expand_dbname set, the first "dbname"
    // value is read as the full connection string from KOVAR_TEST_CONNINFO, and the second
    // overrides only the database name with the session's.
    PGconn *own = kovar::session::DataModule_Library->Database1().handle();
    const QByteArray server = qgetenv("KOVAR_TEST_CONNINFO");
    const QByteArray database(PQdb(own));
    const char *keywords[] = {"dbname", "dbname", nullptr};
    const char *values[] = {server.constData(), database.constData(), nullptr};
    // The unique_ptr closes the connection on every exit, including the throws below.
    std::unique_ptr<PGconn, decltype(&PQfinish)> approver(PQconnectdbParams(keywords, values, 1), &PQfinish);
    if (PQstatus(approver.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("the approver cannot connect: ") + PQerrorMessage(approver.get()));
    // Only a request still pending ('P') is updated. The nowait form locks the row in the subquery
    // and fails at once if another transaction holds it; without it the UPDATE waits for the lock.
    const QString sql = QStringList{
        QStringLiteral("UPDATE kovar_mat.solicitacao_compra"),
        QStringLiteral("   SET aprovado = 'S', autorizante = $3,"),
        QStringLiteral("       data_aprovacao = date_trunc('second', clock_timestamp())::timestamp(0)"),
        QStringLiteral(" WHERE (ano_solicitacao, numero_solicitacao) IN"),
        QStringLiteral("       (SELECT ano_solicitacao, numero_solicitacao FROM kovar_mat.solicitacao_compra"),
        QStringLiteral("         WHERE ano_solicitacao = $1 AND numero_solicitacao = $2 AND aprovado = 'P'"),
        nowait ? QStringLiteral("           FOR NO KEY UPDATE NOWAIT)") : QStringLiteral("       )")}.join(QLatin1Char('\n'));
    const QByteArray yearText = QByteArray::number(year);
    const QByteArray numberText = QByteArray::number(number);
    // $3, the session's own login, is stored as the approver.
    const QByteArray login(PQuser(own));
    const char *params[] = {yearText.constData(), numberText.constData(), login.constData()};
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(approver.get(), sql.toUtf8().constData(), 3, nullptr, params, nullptr, nullptr, 0), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        throw DbError::fromResult(result.get(), approver.get(), sql);
    // A count other than 1 means no pending request matched, e.g. one already approved.
    if (QByteArray(PQcmdTuples(result.get())) != "1")
        throw std::runtime_error("no request awaiting approval was found");
}

} // namespace

// Returns 0 after quit or end of input, and 2 after printing an error line when setup or a step
// throws past Steps::run.
int SteppedSession::run(const QString &conninfo)
{
    PGconn *conn = nullptr;
    try {
        conn = openHostSession(conninfo);
        kovar::session::TDataModule_Library module;
        // Steps reaches the connection through this global, as in run's transaction check and
        // approve's handle.
        kovar::session::DataModule_Library = &module;
        module.Database1().adoptHandle(conn);
        {
            // The inner block destroys Steps and its queries before the handle is detached and the
            // global cleared.
            Steps steps;
            std::string line;
            std::cout << "ready" << std::endl;
            while (std::getline(std::cin, line)) {
                const QString command = QString::fromStdString(line);
                if (command == QLatin1String("quit"))
                    break;
                std::cout << steps.run(command.split(QLatin1Char('\t'))).toStdString() << std::endl;
            }
        }
        // The handle is given back before the module is destroyed and closed by the PQfinish
        // below.
        module.Database1().detachHandle();
        kovar::session::DataModule_Library = nullptr;
    } catch (const std::exception &error) {
        std::cout << "error\t" << error.what() << std::endl;
        PQfinish(conn);
        return 2;
    }
    PQfinish(conn);
    return 0;
}

} // namespace kovar::reliability::test
