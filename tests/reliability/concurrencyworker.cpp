/*
 * Drives one worker process of a concurrency test. runWorker opens a libpq session with the
 * product's role, company and time zone, lends it to the session data module, and runs a Worker
 * against a lot request screen whose message boxes are answered by a recorder. Worker draws random
 * operations on lots and requests until a count or a time limit is reached. Each operation reads
 * what it will touch, tags the session, pauses, writes through the screen's queries, and logs one
 * tab-separated line with its outcome. Rows are created and found by the CONC prefix of
 * descriptions and observations, so workers touch only rows the workers made.
 */
#include "concurrencyworker.h"

#include "rowsignatures.h"

#include <framework/detailoperations.h>
#include <framework/tf_detailgrid5.h>
#include <platform/db/database.h>
#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/messagerecorder.h>
#include <purchasing/closing/lotclosingaction.h>
#include <platform/db/updatesql.h>
#include <purchasing/closing/lotdetailclosingseam.h>
#include <purchasing/lots/lotdetailstatements.h>
#include <purchasing/records/requestcodes.h>
#include <purchasing/requestrules/requestlotvalues.h>
#include <purchasing/requestrules/requestsaverules.h>
#include <purchasing/lots/tf_solicitacaocompralote.h>
#include <session/helperroutines.h>
#include <session/tdatamodule_library.h>

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <QTimeZone>

#include <libpq-fe.h>

#include <memory>
#include <random>
#include <stdexcept>

using kovar::db::DbError;
using kovar::db::Query;
using kovar::framework::DetailOperations;
using kovar::purchasing::LotClosingAction;
using kovar::purchasing::LotDetailStatements;
using kovar::purchasing::TF_SolicitacaoCompraLote;

namespace kovar::reliability::test {

namespace {

const QString Alias = QStringLiteral("Data_Base");

} // namespace

// Connects with conninfo and prepares the session: it enables the role with the password from
// KOVAR_ROLE_PASSWORD, then sets NLS parameters, company 1 and the time zone, in that order. Any
// failure throws std::runtime_error with the server's message. The caller owns the returned
// connection.
PGconn *openHostSession(const QString &conninfo)
{
    PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot connect: ") + PQerrorMessage(conn));
    const auto run = [conn](const char *sql, const QByteArray &value) {
        const char *values[] = {value.constData()};
        // A null QByteArray sends no parameter, for the statements that take none. Otherwise value
        // is bound as the single text parameter $1.
        PGresult *res = PQexecParams(conn, sql, value.isNull() ? 0 : 1, nullptr, value.isNull() ? nullptr : values,
                                     nullptr, nullptr, 0);
        const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK || PQresultStatus(res) == PGRES_COMMAND_OK;
        // The message is copied into a std::string before PQclear frees the result it points into.
        const std::string message = PQresultErrorMessage(res);
        PQclear(res);
        if (!ok)
            throw std::runtime_error(message);
    };
    run("select kovar.enable_role('KOVAR_USER', $1)", qgetenv("KOVAR_ROLE_PASSWORD"));
    run("select kovar.set_nls_parameters()", QByteArray());
    run("select kovar.pkg_kovar_set_empresa(1)", QByteArray());
    // The session's TimeZone follows this machine's system zone, so times the server returns agree
    // with local dates.
    run("select set_config('TimeZone', $1, false)", QTimeZone::systemTimeZoneId());
    return conn;
}

namespace {

// Runs one worker's random operations against the lot screen. It holds references to the orders,
// screen, recorder and log, all owned by runWorker and outliving the Worker. m_random is seeded
// from orders.seed, so equal seeds give equal draws.
class Worker
{
public:
    Worker(const WorkerOrders &orders, TF_SolicitacaoCompraLote &screen, kovar::ui::MessageRecorder &messages,
           QTextStream &log)
        : m_orders(orders), m_screen(screen), m_messages(messages), m_log(log), m_random(orders.seed)
    {
    }

    void run();

private:
    enum class Kind { EditLot, EditRequest, DeleteRequest, AddRequest, CreateLot, DeleteLot, CloseLot, ReopenLot };

    Kind pick();
    // Every write of one operation carries its tag as the session's application name, which the
    // test database's audit trigger records with each row the write changes.
    QString beginOperation();
    // The columns that a save of the row writes, as the session read them, in the test database's
    // canonical form (see RowSignatures): what the write must find stored.
    QString signature(const Query &row, bool lot);
    static QSet<QString> expectedRefusals(const QString &operation);
    // Returns a uniform draw from 0 to n - 1. Each caller passes a constant or the size of a list
    // it has already checked is not empty.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    // Sleeps 0 to 24 ms between reading a row and writing it, widening the window in which another
    // worker can change the row.
    void think() { QThread::msleep(below(25)); }
    // Gives each write a unique text: for example, worker 2's third token with prefix LOTE is
    // "CONC LOTE w2 n3". The leading CONC is what lotIds and requestKeys look for.
    QString token(const QString &prefix) { return QStringLiteral("CONC %1 w%2 n%3").arg(prefix).arg(m_orders.index).arg(++m_writes); }
    kovar::db::Database &database() { return kovar::session::DataModule_Library->Database1(); }
    // Writes one log line per call, fields joined by tabs, and flushes at once so the line is on
    // disk even if the process dies afterwards.
    void write(const QStringList &fields) { m_log << fields.join(QLatin1Char('\t')) << '\n'; m_log.flush(); }

    void requeryLots();
    // The sessions' lots of the list: with `emptyOnly` those without requests, with `openOnly`
    // those not closed (the lot screen edits the header and the requests of an open lot only).
    QList<int> lotIds(bool emptyOnly, bool openOnly = false) const;
    QList<QPair<int, int>> requestKeys();
    bool openRequest(const QPair<int, int> &key);

    void editLot();
    void createLot();
    void deleteLot();
    void editRequest(bool deleting);
    void addRequest();
    // "Fechar" or "Reabrir" of the lot screen on a lot of the browser's list, through the closing
    // action and the lot screen's closing seam (stamp and report in the lot's save).
    void closeOrReopenLot(bool reopening);

    // Runs a save or delete; logs its outcome and checks that a refused one left nothing behind.
    void attempt(const QString &operation, const QString &key, const QString &seen, Query &query,
                 const std::function<void()> &save);

    const WorkerOrders &m_orders;
    TF_SolicitacaoCompraLote &m_screen;
    kovar::ui::MessageRecorder &m_messages;
    QTextStream &m_log;
    std::mt19937 m_random;
    // m_writes counts tokens and m_operations counts tags. m_tag is the tag of the operation in
    // progress, and the two lists hold the reference data run reads once.
    int m_writes = 0;
    int m_operations = 0;
    QString m_tag;
    QList<int> m_warehouses;
    QList<int> m_materials;
};

// Loads up to three warehouses of company 1 and up to four materials stocked in the first of them.
// It then picks operations until orders.operations are done or orders.milliseconds have passed,
// whichever comes first.
void Worker::run()
{
    Query reference(Alias);
    reference.setSql(QStringLiteral("select codigo_almoxarifado from kovar_mat.almoxarifado where codigo_empresa = 1"
                                    " order by 1 limit 3"));
    reference.open();
    for (reference.first(); !reference.eof(); reference.next())
        m_warehouses << reference.field(0)->asInteger();
    // Materials stocked in the pool's warehouse, so that the closing reports list requests.
    reference.setSql(QStringLiteral("select m.codigo_material from kovar_mat.material m"
                                    " where coalesce(m.situacao, ' ') <> 'B' and exists (select 1 from kovar_mat.estoque e"
                                    "   where e.codigo_material = m.codigo_material and e.ativo = 1"
                                    "     and e.codigo_almoxarifado = :almoxarifado)"
                                    " order by 1 limit 4"));
    // With no warehouse, value(0) gives 0, no material matches, and the check below throws.
    reference.paramByName(QStringLiteral("almoxarifado")).setAsInteger(m_warehouses.value(0));
    reference.open();
    for (reference.first(); !reference.eof(); reference.next())
        m_materials << reference.field(0)->asInteger();
    reference.close();
    if (m_warehouses.isEmpty() || m_materials.isEmpty())
        throw std::runtime_error("no warehouse or material for the sessions");

    QElapsedTimer clock;
    clock.start();
    for (int done = 0; done < m_orders.operations && clock.elapsed() < m_orders.milliseconds; ++done) {
        switch (pick()) {
        case Kind::EditLot: editLot(); break;
        case Kind::EditRequest: editRequest(false); break;
        case Kind::DeleteRequest: editRequest(true); break;
        case Kind::AddRequest: addRequest(); break;
        case Kind::CreateLot: createLot(); break;
        case Kind::DeleteLot: deleteLot(); break;
        case Kind::CloseLot: closeOrReopenLot(false); break;
        case Kind::ReopenLot: closeOrReopenLot(true); break;
        }
    }
}

// A roll in 0..99 gives these weights: edit lot 28%, edit request 22%, delete request 8%, add
// request 14%, create lot 6%, delete lot 4%, close lot 10%, reopen lot 8%.
Worker::Kind Worker::pick()
{
    const int roll = below(100);
    if (roll < 28) return Kind::EditLot;
    if (roll < 50) return Kind::EditRequest;
    if (roll < 58) return Kind::DeleteRequest;
    if (roll < 72) return Kind::AddRequest;
    if (roll < 78) return Kind::CreateLot;
    if (roll < 82) return Kind::DeleteLot;
    if (roll < 92) return Kind::CloseLot;
    return Kind::ReopenLot;
}

// The tag joins the worker index and the operation count, for example "w3#12". set_config with
// false keeps it for the whole session until the next operation replaces it.
QString Worker::beginOperation()
{
    m_tag = QStringLiteral("w%1#%2").arg(m_orders.index).arg(++m_operations);
    Query name(Alias);
    name.setSql(QStringLiteral("select set_config('application_name', :etiqueta, false)"));
    name.paramByName(QStringLiteral("etiqueta")).setAsString(m_tag);
    name.open();
    return m_tag;
}

// Turns the row's values into a compact JSON object keyed by column: null as JSON null, date-times
// as ISO text, everything else as text. The RowSignatures statement then returns the canonical
// text in its first column.
QString Worker::signature(const Query &row, bool lot)
{
    QJsonObject values;
    for (const QString &column : lot ? RowSignatures::lotColumns() : RowSignatures::requestColumns()) {
        const QVariant value = row.fieldValue(column);
        if (value.isNull())
            values.insert(column, QJsonValue());
        else if (value.metaType().id() == QMetaType::QDateTime)
            values.insert(column, value.toDateTime().toString(Qt::ISODate));
        else
            values.insert(column, value.toString());
    }
    Query q(Alias);
    q.setSql(RowSignatures::ofValues(lot));
    q.paramByName(QStringLiteral("valores")).setAsString(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
    q.open();
    return q.field(0)->asString();
}

// The database refusals each operation may meet besides the other-user error (a row changed or
// deleted since it was read, or a lot closed or given another header meanwhile); anything else
// is an error of the product or of the test.
QSet<QString> Worker::expectedRefusals(const QString &operation)
{
    // A lot that gained a request after it was read as empty keeps it: the foreign key refuses.
    if (operation == QLatin1String("delete-lot"))
        return {QStringLiteral("23503")};
    return {};
}

// The browser's list over the test's period (around the server's day), every situation selected.
void Worker::requeryLots()
{
    // The period runs from the day before to the day after the server's date, so lots created
    // today fall inside it whatever the hour.
    const QDate today = kovar::session::DataHoraServidor().date();
    Query &main = *m_screen.MainTable();
    // The table is closed before its parameters change and reopened with them at the end.
    main.close();
    main.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(1);
    main.paramByName(QStringLiteral("UTILIZA_BAIXA")).setAsInteger(0);
    main.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(today.addDays(-1));
    main.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(today.addDays(1));
    for (const char *flag : {"aguardando", "aprovada", "nao_aprovada", "em_compra", "comprada", "incompleta"})
        main.paramByName(QString::fromLatin1(flag)).setAsString(QStringLiteral("S"));
    main.open();
}

QList<int> Worker::lotIds(bool emptyOnly, bool openOnly) const
{
    // Walks the browser's main table, which moves its current row, so callers locate the lot they
    // want again afterwards.
    Query &main = *m_screen.MainTable();
    QList<int> ids;
    for (main.first(); !main.eof(); main.next()) {
        // Only lot rows (ORIGEM L) whose description starts with CONC, as createLot and editLot
        // write it, are considered.
        if (main.fieldValue(QStringLiteral("ORIGEM")).toString() != QLatin1String("L")
            || !main.fieldByName(QStringLiteral("DESCRICAO"))->asString().startsWith(QLatin1String("CONC")))
            continue;
        if (openOnly && LotClosingAction::isClosed(main))
            continue;
        // A lot counts as empty when QUANTIDADE_SOLICITACAO is 0.
        if (!emptyOnly || main.fieldByName(QStringLiteral("QUANTIDADE_SOLICITACAO"))->asInteger() == 0)
            ids << int(main.fieldByName(QStringLiteral("ID_SOLICITACAO_LOTE"))->asInteger());
    }
    return ids;
}

QList<QPair<int, int>> Worker::requestKeys()
{
    Query q(Alias);
    // Requests of open lots, as the lot screen lets them be changed.
    q.setSql(QStringLiteral("select s.ano_solicitacao, s.numero_solicitacao from kovar_mat.solicitacao_compra s"
                            "  join kovar_mat.solicitacao_lote l on l.id_solicitacao_lote = s.id_solicitacao_lote"
                            " where s.observacao like 'CONC%'"
                            "   and l.usuario_fechamento is null and l.data_fechamento is null order by 1, 2"));
    q.open();
    QList<QPair<int, int>> keys;
    for (q.first(); !q.eof(); q.next())
        keys.append({int(q.field(0)->asInteger()), int(q.field(1)->asInteger())});
    return keys;
}

// save performs the write; on success the line ends in ok with no detail. A DbError is classed as
// conflict for the record-changed state, refused for a state expectedRefusals lists, and error
// otherwise; any other exception is an error. In every failure, pending changes on query are
// cancelled first. The logged fields are operation, key, tag, seen signature, outcome and detail.
void Worker::attempt(const QString &operation, const QString &key, const QString &seen, Query &query,
                     const std::function<void()> &save)
{
    try {
        save();
        write({operation, key, m_tag, seen, QStringLiteral("ok"), QString()});
        return;
    } catch (const DbError &error) {
        DetailOperations::cancelAll(query);
        QString outcome = error.sqlState() == DbError::RecordChangedState ? QStringLiteral("conflict")
                          : expectedRefusals(operation).contains(error.sqlState()) ? QStringLiteral("refused")
                                                                                  : QStringLiteral("error");
        // A refused write must leave no transaction open; the test finds what it stored, if anything.
        QString detail = error.sqlState() + QLatin1Char(' ') + error.message().simplified();
        if (database().inTransaction())
            detail += QStringLiteral(" [transaction left open]"), outcome = QStringLiteral("error");
        write({operation, key, m_tag, seen, outcome, detail});
    } catch (const std::exception &error) {
        DetailOperations::cancelAll(query);
        write({operation, key, m_tag, seen, QStringLiteral("error"), QString::fromUtf8(error.what()).simplified()});
    }
}

// Picks an open lot from a fresh list and reads its signature. It changes the description and,
// half the time, the header values, then saves through DetailOperations.
void Worker::editLot()
{
    requeryLots();
    const QList<int> ids = lotIds(false, true);
    if (ids.isEmpty())
        return;
    const int id = ids.at(below(int(ids.size())));
    Query &main = *m_screen.MainTable();
    // If the lot cannot be located, the operation is skipped and nothing is logged.
    if (!main.locate(QStringLiteral("ID_SOLICITACAO_LOTE"), id))
        return;
    beginOperation();
    // The signature is taken before think and the edit, so it records what this session saw before
    // another worker could write.
    const QString seen = signature(main, true);
    think();
    main.edit();
    main.setFieldValue(QStringLiteral("DESCRICAO"), token(QStringLiteral("LOTE")));
    // Half of the edits change header values, which the save copies onto every request of the lot.
    if (below(2) == 0) {
        main.setFieldValue(QStringLiteral("CODIGO_ALMOXARIFADO"), m_warehouses.at(below(int(m_warehouses.size()))));
        main.setFieldValue(QStringLiteral("PRIORIDADE"), below(2));
        main.setFieldValue(QStringLiteral("USO_INTERNO"), QStringLiteral("USO w%1 n%2").arg(m_orders.index).arg(m_writes));
    }
    think();
    attempt(QStringLiteral("edit-lot"), QStringLiteral("L%1").arg(id), seen, main,
            [&main] { DetailOperations::save(main, {}, {}); });
}

void Worker::createLot()
{
    requeryLots();
    Query &main = *m_screen.MainTable();
    beginOperation();
    main.insert(); // the browser's defaults, the lot number from its sequence
    const int id = int(main.fieldByName(QStringLiteral("ID_SOLICITACAO_LOTE"))->asInteger());
    // The id is logged as a seq line right after insert, before the save, so a number drawn from
    // the sequence is recorded even if the save fails.
    write({QStringLiteral("seq"), QStringLiteral("lote"), QString::number(id)});
    main.setFieldValue(QStringLiteral("DESCRICAO"), token(QStringLiteral("LOTE")));
    main.setFieldValue(QStringLiteral("CODIGO_ALMOXARIFADO"), m_warehouses.first());
    // A new lot has nothing read before it, so seen is empty.
    attempt(QStringLiteral("create-lot"), QStringLiteral("L%1").arg(id), QString(), main,
            [&main] { DetailOperations::save(main, {}, {}); });
}

void Worker::deleteLot()
{
    requeryLots();
    // Only lots listed as empty are candidates, whether open or closed.
    const QList<int> ids = lotIds(true);
    if (ids.isEmpty())
        return;
    const int id = ids.at(below(int(ids.size())));
    Query &main = *m_screen.MainTable();
    if (!main.locate(QStringLiteral("ID_SOLICITACAO_LOTE"), id))
        return;
    beginOperation();
    const QString seen = signature(main, true);
    think();
    attempt(QStringLiteral("delete-lot"), QStringLiteral("L%1").arg(id), seen, main,
            [&main] { DetailOperations::remove(main, {}, {}); });
}

void Worker::closeOrReopenLot(bool reopening)
{
    requeryLots();
    Query &main = *m_screen.MainTable();
    QList<int> ids;
    // Candidates are lots in the opposite state to the one wanted (closed ones when reopening,
    // open ones when closing) that still have requests. Each is located to read its state.
    for (int id : lotIds(false)) {
        if (main.locate(QStringLiteral("ID_SOLICITACAO_LOTE"), id) && LotClosingAction::isClosed(main) == reopening
            && main.fieldByName(QStringLiteral("QUANTIDADE_SOLICITACAO"))->asInteger() > 0)
            ids << id;
    }
    if (ids.isEmpty())
        return;
    const int id = ids.at(below(int(ids.size())));
    if (!main.locate(QStringLiteral("ID_SOLICITACAO_LOTE"), id))
        return;
    const QString operation = reopening ? QStringLiteral("reopen-lot") : QStringLiteral("close-lot");
    beginOperation();
    const QString seen = signature(main, true);
    // The lot screen's request query and its template, on the browser's lot row.
    Query requests(Alias);
    requests.setSql(LotDetailStatements::solicitacaoCompra());
    requests.paramByName(QStringLiteral("ID_SOLICITACAO_LOTE")).setAsInteger(id);
    requests.open();
    if (requests.isEmpty()) {
        // Another session removed the lot's requests since the list was read: the command would
        // only say that the lot has none.
        write({operation, QStringLiteral("L%1").arg(id), m_tag, seen, QStringLiteral("gone"), QString()});
        return;
    }
    // A throwaway detail form whose MainTable is the browser's table, so the seam works on the
    // browser's lot row and the request query just opened.
    kovar::framework::TF_DetailGrid5 detail;
    detail.MainTable = &main;
    kovar::purchasing::LotDetailClosingSeam seam(detail, requests, nullptr, {});
    think();
    m_messages.clear();
    // The recorder is cleared and primed to answer Yes, so the action's confirmation goes through
    // without a click.
    m_messages.answer(kovar::ui::MessageResult::Yes);
    attempt(operation, QStringLiteral("L%1").arg(id), seen, main, [&] {
        const LotClosingAction::Outcome expected = reopening ? LotClosingAction::Outcome::Reopened
                                                             : LotClosingAction::Outcome::Closed;
        // No session approves a request: a refused reopening is an error too.
        const LotClosingAction::Outcome outcome = LotClosingAction(seam).run();
        // Any outcome other than the wanted one becomes a runtime_error. attempt logs it as error,
        // together with the first message the action showed.
        if (outcome != expected)
            throw std::runtime_error(QStringLiteral("the closing action ended with outcome %1 (%2)")
                                         .arg(int(outcome))
                                         .arg(m_messages.shown().value(0).text)
                                         .toStdString());
    });
    // The action can leave the browser's row in edit mode; it is cancelled so the next requery
    // starts from a browsing table.
    if (DetailOperations::isEditing(main))
        main.cancel();
    m_messages.clear();
}

// Opens the screen's request query on the request with this year and number. When none exists, the
// id parameter is set to null, the query opens empty, and false is returned.
bool Worker::openRequest(const QPair<int, int> &key)
{
    Query find(Alias);
    find.setSql(QStringLiteral("select id_solicitacao_compra from kovar_mat.solicitacao_compra"
                               " where ano_solicitacao = :ano and numero_solicitacao = :numero"));
    find.paramByName(QStringLiteral("ano")).setAsInteger(key.first);
    find.paramByName(QStringLiteral("numero")).setAsInteger(key.second);
    find.open();
    Query &request = *m_screen.Q_SolicitacaoCompraPadrao();
    request.close();
    if (find.isEmpty())
        request.paramByName(QStringLiteral("id_solicitacao_compra")).setNull(kovar::db::DataType::Integer);
    else
        request.paramByName(QStringLiteral("id_solicitacao_compra")).setValue(find.field(0)->value());
    request.open();
    return !request.isEmpty();
}

// Picks a request of an open lot and reopens it through the screen's request query, logging gone
// if it has vanished. It then deletes the request, or sets a new observation and a quantity from 1
// to 9 and saves.
void Worker::editRequest(bool deleting)
{
    const QList<QPair<int, int>> keys = requestKeys();
    if (keys.isEmpty())
        return;
    const QPair<int, int> key = keys.at(below(int(keys.size())));
    const QString name = QStringLiteral("R%1/%2").arg(key.first).arg(key.second);
    const QString operation = deleting ? QStringLiteral("delete-request") : QStringLiteral("edit-request");
    beginOperation();
    if (!openRequest(key)) {
        write({operation, name, m_tag, QString(), QStringLiteral("gone"), QString()});
        return;
    }
    Query &request = *m_screen.Q_SolicitacaoCompraPadrao();
    const QString seen = signature(request, false);
    think();
    if (deleting) {
        attempt(operation, name, seen, request, [&request] { DetailOperations::remove(request, {}, {}); });
        return;
    }
    request.edit();
    request.setFieldValue(QStringLiteral("OBSERVACAO"), token(QStringLiteral("SOL")));
    request.setFieldValue(QStringLiteral("QUANTIDADE"), 1 + below(9));
    think();
    attempt(operation, name, seen, request, [&request] { DetailOperations::save(request, {}, {}); });
}

// A new request of a lot as the lot screen writes it: its request query and update object, and
// the save rules' defaults taken from the lot as the browser's list read it (the lot screen's
// lot row). A header saved by another session in between is the product's to notice.
void Worker::addRequest()
{
    requeryLots();
    const QList<int> ids = lotIds(false, true);
    if (ids.isEmpty())
        return;
    const int lot = ids.at(below(int(ids.size())));
    Query &main = *m_screen.MainTable();
    if (!main.locate(QStringLiteral("ID_SOLICITACAO_LOTE"), lot))
        return;
    beginOperation();
    think(); // the user opens the lot and starts a request on the header the list showed
    // The query gets the lot screen's insert, modify and delete statements as its update object,
    // with cached updates on, as the lot screen sets it up.
    kovar::db::UpdateSql writes;
    writes.setSql(kovar::db::UpdateKind::Insert, LotDetailStatements::solicitacaoCompraInsert());
    writes.setSql(kovar::db::UpdateKind::Modify, LotDetailStatements::solicitacaoCompraModify());
    writes.setSql(kovar::db::UpdateKind::Delete, LotDetailStatements::solicitacaoCompraDelete());
    Query request(Alias);
    request.setSql(LotDetailStatements::solicitacaoCompra());
    request.setCachedUpdates(true);
    request.setUpdateObject(&writes);
    request.paramByName(QStringLiteral("ID_SOLICITACAO_LOTE")).setAsInteger(lot);
    request.open();
    request.append();
    // applyDefaults fills the new row from the lot row the browser located. The number read
    // afterwards is logged as a seq line before the save, as in createLot.
    kovar::purchasing::RequestSaveRules().applyDefaults(request, kovar::purchasing::RequestLotValues::fromRow(main));
    const QString number = request.fieldByName(QStringLiteral("NUMERO_SOLICITACAO"))->asString();
    write({QStringLiteral("seq"), QStringLiteral("solicitacao"), number});
    const QString name = QStringLiteral("R%1/%2").arg(request.fieldByName(QStringLiteral("ANO_SOLICITACAO"))->asString(), number);
    request.setFieldValue(QStringLiteral("CODIGO_MATERIAL"), m_materials.at(below(int(m_materials.size()))));
    request.setFieldValue(QStringLiteral("QUANTIDADE"), 1 + below(9));
    request.setFieldValue(QStringLiteral("APROVADO"), kovar::purchasing::codes::AprovadoAguardando);
    request.setFieldValue(QStringLiteral("OBSERVACAO"), token(QStringLiteral("SOL")));
    think();
    // The seen field holds the lot id, since a new request has no values read before.
    attempt(QStringLiteral("add-request"), name, QString::number(lot), request,
            [&request] { DetailOperations::save(request, {}, {}); });
}

} // namespace

// Returns 3 if the log file cannot be opened, 2 after a fatal exception (logged as a fatal line),
// and 0 otherwise. The global DataModule_Library points at a module on this stack frame, which
// adopts the libpq connection. The handle is detached before the module is destroyed, then closed
// here with PQfinish.
int runWorker(const WorkerOrders &orders)
{
    QFile file(orders.logFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return 3;
    QTextStream log(&file);
    PGconn *conn = nullptr;
    try {
        conn = openHostSession(orders.conninfo);
        kovar::session::TDataModule_Library module;
        kovar::session::DataModule_Library = &module;
        module.Database1().adoptHandle(conn);
        {
            kovar::ui::MessageRecorder messages; // a refusal's box must never wait for a click
            TF_SolicitacaoCompraLote screen;
            // Matches the UTILIZA_BAIXA value of 0 that requeryLots binds.
            screen.utiliza_baixa = 0;
            Worker(orders, screen, messages, log).run();
        }
        module.Database1().detachHandle();
        kovar::session::DataModule_Library = nullptr;
    } catch (const std::exception &error) {
        log << "fatal\t-\t-\t-\terror\t" << QString::fromUtf8(error.what()).simplified() << '\n';
        PQfinish(conn);
        return 2;
    }
    PQfinish(conn);
    return 0;
}

} // namespace kovar::reliability::test
