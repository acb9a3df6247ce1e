#include "database.h"

#include "dberror.h"
#include "params.h"
#include "query.h"
#include "rowreceiver.h"
#include "sqlstatement.h"
#include "valueconvert.h"

#include <libpq-fe.h>

#include <cctype>
#include <exception>
#include <vector>

namespace kovar::db {

namespace {

QList<Database *> &registry()
{
    static QList<Database *> databases;
    return databases;
}

// Where the server cannot infer the type of an untyped parameter ("$1 is null"), the statement
// is sent again with every parameter typed after its value.
unsigned int explicitTypeOf(DataType type)
{
    switch (type) {
    case DataType::Integer: return TypeOid::Int8;
    case DataType::Float: return TypeOid::Float8;
    case DataType::Numeric: return TypeOid::Numeric;
    case DataType::Unknown: case DataType::String: return TypeOid::Text;
    default: return serverTypeOf(type);
    }
}

struct BoundValues
{
    std::vector<QByteArray> storage;
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<unsigned int> types;

    explicit BoundValues(const Params *params, bool explicitTypes = false)
    {
        const int count = params ? params->count() : 0;
        storage.reserve(count);
        values.reserve(count);
        lengths.reserve(count);
        formats.reserve(count);
        types.reserve(count);
        for (int i = 0; i < count; ++i)
            add((*params)[i], explicitTypes);
    }

    void add(const Param &param, bool explicitTypes)
    {
        types.push_back(explicitTypes ? explicitTypeOf(param.dataType()) : serverTypeOf(param.dataType()));
        formats.push_back(param.dataType() == DataType::Bytes ? 1 : 0);
        if (param.isNull()) {
            storage.emplace_back();
            values.push_back(nullptr);
            lengths.push_back(0);
            return;
        }
        storage.push_back(serverTextOf(param.value(), param.dataType()));
        // A value sent as text ends at its first NUL byte: the server would store or compare
        // the head of the value without a word. No database text holds NUL, so such a value is
        // refused here, with the server's own SQLSTATE for a character it cannot hold.
        if (formats.back() == 0 && storage.back().contains('\0'))
            throw DbError(QStringLiteral("the value of parameter :%1 holds the NUL character, which a database text"
                                         " cannot hold").arg(param.name()),
                          QStringLiteral("22021"));
        values.push_back(storage.back().constData());
        lengths.push_back(int(storage.back().size()));
    }
};

bool cannotInferType(const PGresult *result)
{
    const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return state && qstrcmp(state, "42P18") == 0;
}

// Transaction control run through a query must not sit inside the statement savepoint, whose
// release would take the caller's own savepoints with it.
bool isTransactionControl(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && std::isalpha(static_cast<unsigned char>(trimmed.at(end))))
        ++end;
    const QByteArray word = trimmed.left(end).toUpper();
    for (const char *keyword : {"BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE", "END", "START", "ABORT"}) {
        if (word == keyword)
            return true;
    }
    return false;
}

bool succeeded(const PGresult *result)
{
    const ExecStatusType status = PQresultStatus(result);
    return result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY);
}

} // namespace

// The rows of one statement on their way to a receiver: the first result that carries the
// columns describes them, every row is handed over, and a receiver's exception is kept until
// the connection has been read to its end.
struct RowStream
{
    RowReceiver &receiver;
    bool described = false;
    std::exception_ptr failure;

    void take(const PGresult *result)
    {
        if (failure)
            return;
        try {
            if (!described) {
                receiver.describe(result);
                described = true;
            }
            const int rows = PQntuples(result);
            for (int r = 0; r < rows; ++r)
                receiver.receive(result, r);
        } catch (...) {
            failure = std::current_exception();
        }
    }

    // Takes what a result of the statement carries; true when it was a single row, which the
    // caller then clears.
    bool offer(const PGresult *result)
    {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK)
            take(result);
        return status == PGRES_SINGLE_TUPLE;
    }
};

namespace {

// Reads the results of the statement just sent, up to its end, and returns its outcome: the
// first failure, or else the final result (whose rows the stream has already taken).
PGresult *collect(PGconn *conn, RowStream &stream)
{
    PGresult *outcome = nullptr;
    while (PGresult *next = PQgetResult(conn)) {
        if (stream.offer(next)) {
            PQclear(next);
            continue;
        }
        if (outcome && !succeeded(outcome)) {
            PQclear(next);
            continue;
        }
        PQclear(outcome);
        outcome = next;
    }
    return outcome;
}

} // namespace

void ResultDeleter::operator()(PGresult *result) const
{
    PQclear(result);
}

Database::Database(const QString &aliasName, QObject *parent)
    : QObject(parent)
    , m_alias(aliasName)
{
    registry().append(this);
}

Database::~Database()
{
    registry().removeAll(this);
    try {
        close();
    } catch (...) {
        // Closing datasets on the way out must not throw out of a destructor.
    }
}

Database *Database::findByAlias(const QString &alias)
{
    for (Database *database : registry()) {
        if (database->m_alias.compare(alias, Qt::CaseInsensitive) == 0)
            return database;
    }
    return nullptr;
}

Database &Database::byAlias(const QString &alias)
{
    if (Database *database = findByAlias(alias))
        return *database;
    throw DbError(QStringLiteral("Database '%1' not found").arg(alias));
}

QString Database::paramValue(const QString &name, const QString &fallback) const
{
    for (const QString &line : m_params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        if (key.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return fallback;
}

bool Database::hasParam(const QString &name) const
{
    for (const QString &line : m_params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if ((eq < 0 ? line : line.left(eq)).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Database::setParamValue(const QString &name, const QString &value)
{
    for (QString &line : m_params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if ((eq < 0 ? line : line.left(eq)).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            line = name + QLatin1Char('=') + value;
            return;
        }
    }
    m_params.append(name + QLatin1Char('=') + value);
}

void Database::adoptHandle(PGconn *handle)
{
    close();
    m_conn = handle;
    m_owned = false;
}

PGconn *Database::detachHandle()
{
    closeDataSets();
    PGconn *handle = m_conn;
    m_conn = nullptr;
    m_owned = false;
    return handle;
}

namespace {

struct ConnectionKeywords
{
    std::vector<QByteArray> keys;
    std::vector<QByteArray> values;

    void add(const char *key, const QString &value)
    {
        if (value.trimmed().isEmpty())
            return;
        keys.emplace_back(key);
        values.push_back(value.trimmed().toUtf8());
    }

    // Every setting of a libpq connection string but the password; an unreadable string is
    // passed on whole so that libpq reports what is wrong with it.
    void addConnectionString(const QString &conninfo)
    {
        PQconninfoOption *options = PQconninfoParse(conninfo.toUtf8().constData(), nullptr);
        if (!options) {
            add("dbname", conninfo);
            return;
        }
        for (PQconninfoOption *option = options; option->keyword; ++option) {
            if (option->val && qstrcmp(option->keyword, "password") != 0)
                add(option->keyword, QString::fromUtf8(option->val));
        }
        PQconninfoFree(options);
    }
};

ConnectionKeywords keywordsOf(const Database &database)
{
    ConnectionKeywords words;
    const QString server = database.paramValue(QStringLiteral("SERVER NAME"));
    // A whole connection string (or URI) is taken apart here rather than by libpq, so that a
    // password written into it is dropped: it would otherwise travel in the parameter list and in
    // connectionString(). A plain name is the host.
    if (server.contains(QLatin1Char('=')) || server.startsWith(QLatin1String("postgres")))
        words.addConnectionString(server);
    else
        words.add("host", server);
    words.add("dbname", database.paramValue(QStringLiteral("DATABASE NAME")));
    words.add("port", database.paramValue(QStringLiteral("PORT")));
    words.add("user", database.paramValue(QStringLiteral("USER NAME")));
    words.add("application_name", QStringLiteral("kovar"));
    return words;
}

} // namespace

QString Database::connectionString() const
{
    const ConnectionKeywords words = keywordsOf(*this);
    QStringList parts;
    for (size_t i = 0; i < words.keys.size(); ++i)
        parts.append(QString::fromUtf8(words.keys[i]) + QLatin1Char('=') + QString::fromUtf8(words.values[i]));
    return parts.join(QLatin1Char(' '));
}

void Database::open()
{
    if (connected())
        return;
    const ConnectionKeywords words = keywordsOf(*this);
    std::vector<const char *> keys;
    std::vector<const char *> values;
    for (size_t i = 0; i < words.keys.size(); ++i) {
        keys.push_back(words.keys[i].constData());
        values.push_back(words.values[i].constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn *conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        throw DbError(message, QStringLiteral("08001"));
    }
    PQsetClientEncoding(conn, "UTF8");
    m_conn = conn;
    m_owned = true;
    if (!m_afterConnect)
        return;
    try {
        m_afterConnect(*this);
    } catch (...) {
        close();
        throw;
    }
}

void Database::close()
{
    closeDataSets();
    if (m_conn && m_owned)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_owned = false;
}

bool Database::connected() const
{
    return m_conn != nullptr;
}

bool Database::connectionLost() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_BAD;
}

void Database::reconnect()
{
    requireConnection();
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw DbError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed(), QStringLiteral("08006"));
    PQsetClientEncoding(m_conn, "UTF8");
    if (m_afterConnect)
        m_afterConnect(*this);
}

void Database::requireConnection() const
{
    if (!m_conn)
        throw DbError(QStringLiteral("Database '%1' is not connected").arg(m_alias));
}

bool Database::inTransaction() const
{
    if (!m_conn)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void Database::simpleCommand(const char *command)
{
    requireConnection();
    ++m_traffic.roundTrips;
    ResultPtr result(PQexec(m_conn, command));
    if (!succeeded(result.get()))
        throw DbError::fromResult(result.get(), m_conn, QString::fromLatin1(command));
}

void Database::startTransaction()
{
    requireConnection();
    if (inTransaction())
        throw DbError(QStringLiteral("A transaction is already active"));
    simpleCommand("BEGIN");
}

void Database::commit()
{
    requireConnection();
    if (!inTransaction())
        throw DbError(QStringLiteral("No transaction is active"));
    // The server answers COMMIT of a failed transaction with a silent rollback: say so.
    const bool failed = PQtransactionStatus(m_conn) == PQTRANS_INERROR;
    simpleCommand("COMMIT");
    if (failed)
        throw DbError(QStringLiteral("The transaction was rolled back because one of its statements failed"),
                      QStringLiteral("25P02"), QStringLiteral("COMMIT"));
}

void Database::setSavepoint(const char *name)
{
    simpleCommand(QByteArray("SAVEPOINT ").append(name).constData());
}

void Database::releaseSavepoint(const char *name)
{
    simpleCommand(QByteArray("RELEASE SAVEPOINT ").append(name).constData());
}

void Database::rollbackToSavepoint(const char *name)
{
    simpleCommand(QByteArray("ROLLBACK TO SAVEPOINT ").append(name).constData());
    releaseSavepoint(name);
}

void Database::rollback()
{
    requireConnection();
    if (!inTransaction())
        return;
    simpleCommand("ROLLBACK");
}

PGresult *Database::run(const QByteArray &text, const Params *params, bool explicitTypes, RowStream *stream)
{
    ++m_traffic.roundTrips;
    const BoundValues bound(params, explicitTypes);
    PGresult *result = nullptr;
    if (!stream) {
        result = PQexecParams(m_conn, text.constData(), int(bound.values.size()), bound.types.data(),
                              bound.values.data(), bound.lengths.data(), bound.formats.data(), 0);
    } else if (!PQsendQueryParams(m_conn, text.constData(), int(bound.values.size()), bound.types.data(),
                                  bound.values.data(), bound.lengths.data(), bound.formats.data(), 0)) {
        result = PQmakeEmptyPGresult(m_conn, PGRES_FATAL_ERROR);
    } else {
        // Refused only when the connection cannot do it; the rows then come in one result.
        PQsetSingleRowMode(m_conn);
        result = collect(m_conn, *stream);
    }
    // The statement failed while being parsed, so nothing ran: sending it again is safe.
    if (explicitTypes || bound.values.empty() || !cannotInferType(result)
        || PQtransactionStatus(m_conn) == PQTRANS_INERROR)
        return result;
    PQclear(result);
    return run(text, params, true, stream);
}

// Inside a transaction the server would abort everything on a failing statement; a savepoint
// around each statement limits the damage to that statement, as the suite's sessions expect.
// SAVEPOINT, the statement and RELEASE travel in one pipeline, so the guard costs no extra
// round trip while the statement succeeds.
PGresult *Database::runGuarded(const QByteArray &text, const Params *params, RowStream *stream)
{
    if (PQtransactionStatus(m_conn) != PQTRANS_INTRANS || isTransactionControl(text))
        return run(text, params, false, stream);
    bool pipelined = false;
    bool typed = false;
    PGresult *result = runPipelined(text, params, pipelined, stream);
    if (pipelined) {
        if (succeeded(result) || PQstatus(m_conn) != CONNECTION_OK)
            return result;
        ++m_traffic.roundTrips;
        ResultPtr(PQexec(m_conn, "ROLLBACK TO SAVEPOINT kovar_statement; RELEASE SAVEPOINT kovar_statement"));
        if (!cannotInferType(result))
            return result;
        PQclear(result);
        typed = true;
    }
    // Without a pipeline, or typed again as run() does: the same guard in three steps.
    ++m_traffic.roundTrips;
    ResultPtr mark(PQexec(m_conn, "SAVEPOINT kovar_statement"));
    if (!succeeded(mark.get()))
        return mark.release();
    result = run(text, params, typed, stream);
    const char *finish = succeeded(result) ? "RELEASE SAVEPOINT kovar_statement"
                                           : "ROLLBACK TO SAVEPOINT kovar_statement; RELEASE SAVEPOINT kovar_statement";
    if (PQstatus(m_conn) == CONNECTION_OK) {
        ++m_traffic.roundTrips;
        ResultPtr(PQexec(m_conn, finish));
    }
    return result;
}

// Returns the statement's result (or the failure that stopped the pipeline first). With a
// stream, the statement's rows go to it one by one as they arrive.
PGresult *Database::runPipelined(const QByteArray &text, const Params *params, bool &pipelined, RowStream *stream)
{
    const BoundValues bound(params);
    pipelined = PQenterPipelineMode(m_conn) == 1;
    if (!pipelined)
        return nullptr;
    ++m_traffic.roundTrips;
    const bool sent = PQsendQueryParams(m_conn, "SAVEPOINT kovar_statement", 0, nullptr, nullptr, nullptr, nullptr, 0)
        && PQsendQueryParams(m_conn, text.constData(), int(bound.values.size()), bound.types.data(),
                             bound.values.data(), bound.lengths.data(), bound.formats.data(), 0)
        && PQsendQueryParams(m_conn, "RELEASE SAVEPOINT kovar_statement", 0, nullptr, nullptr, nullptr, nullptr, 0)
        && PQpipelineSync(m_conn);
    PGresult *results[3] = {nullptr, nullptr, nullptr};
    int index = 0;
    int emptyReads = 0;
    // Each statement's results end with a null; the sync result closes the pipeline. Inside the
    // pipeline the statement's rows come as one result, which the stream takes whole: single-row
    // mode asked for between the pipeline's statements could stay in force for a later pipeline.
    while (sent && PQstatus(m_conn) == CONNECTION_OK && emptyReads < 4) {
        PGresult *next = PQgetResult(m_conn);
        if (!next) {
            ++index;
            ++emptyReads;
            continue;
        }
        emptyReads = 0;
        if (PQresultStatus(next) == PGRES_PIPELINE_SYNC) {
            PQclear(next);
            break;
        }
        if (stream && index == 1 && stream->offer(next)) {
            PQclear(next);
            continue;
        }
        if (index < 3 && !results[index])
            results[index] = next;
        else
            PQclear(next);
    }
    PQexitPipelineMode(m_conn);
    PGresult *outcome = results[0] && !succeeded(results[0]) ? results[0] : results[1];
    for (PGresult *r : results) {
        if (r != outcome)
            PQclear(r);
    }
    return outcome;
}

bool Database::executeRows(const QString &serverText, const Params *params, const QString &originalText,
                           RowReceiver &receiver)
{
    requireConnection();
    const QByteArray text = serverText.toUtf8();
    observe(text, params);
    RowStream stream{receiver};
    ResultPtr result(runGuarded(text, params, &stream));
    if (!succeeded(result.get()))
        throw DbError::fromResult(result.get(), m_conn, originalText);
    if (stream.failure)
        std::rethrow_exception(stream.failure);
    return PQresultStatus(result.get()) == PGRES_TUPLES_OK;
}

ResultPtr Database::executeServerText(const QString &serverText, const Params *params,
                                      const QString &originalText)
{
    requireConnection();
    const QByteArray text = serverText.toUtf8();
    observe(text, params);
    ResultPtr result(runGuarded(text, params));
    if (!succeeded(result.get()))
        throw DbError::fromResult(result.get(), m_conn, originalText);
    return result;
}

ResultPtr Database::execute(const QString &statement, const Params *params)
{
    const SqlStatement parsed = SqlStatement::parse(statement);
    Params bound(parsed.paramNames());
    if (params)
        bound.assignValues(*params);
    return executeServerText(parsed.serverText(), &bound, statement);
}

int Database::execSql(const QString &statement)
{
    const ResultPtr result = execute(statement);
    return QByteArray(PQcmdTuples(result.get())).toInt();
}

void Database::observe(const QByteArray &serverText, const Params *params)
{
    ++m_traffic.statements;
    if (m_observer)
        m_observer(serverText, params);
}

namespace {

// Appends the row of a single-row result to a result being gathered.
bool appendRow(PGresult *gathered, const PGresult *single)
{
    const int row = PQntuples(gathered);
    for (int c = 0; c < PQnfields(single); ++c) {
        const bool null = PQgetisnull(single, 0, c);
        if (!PQsetvalue(gathered, row, c, null ? nullptr : PQgetvalue(single, 0, c), null ? -1 : PQgetlength(single, 0, c)))
            return false;
    }
    return true;
}

// Reads the results of the next statement of a pipeline up to its end marker; keeps the first.
// libpq keeps single-row mode asked for by an earlier statement outside a pipeline in force for
// the first statement of the next pipeline: such rows are gathered into one result again.
ResultPtr nextPipelineResult(PGconn *conn)
{
    ResultPtr first;
    bool gathering = false;
    while (PGresult *next = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(next);
        if (!first) {
            if (status == PGRES_SINGLE_TUPLE) {
                first.reset(PQcopyResult(next, PG_COPYRES_ATTRS | PG_COPYRES_TUPLES));
                PQclear(next);
                gathering = first != nullptr;
            } else {
                first.reset(next);
            }
            continue;
        }
        if (gathering && status == PGRES_SINGLE_TUPLE) {
            gathering = appendRow(first.get(), next);
            PQclear(next);
            continue;
        }
        if (gathering && status == PGRES_TUPLES_OK) {
            // The end of the rows: the gathered result stands for it, as a complete one.
            PQclear(next);
            gathering = false;
            continue;
        }
        if (gathering && status != PGRES_TUPLES_OK) {
            // The statement failed after some rows: its failure is the outcome.
            first.reset(next);
            gathering = false;
            continue;
        }
        PQclear(next);
    }
    return first;
}

// Reads up to the pipeline's synchronisation point, so that the pipeline can be left.
void drainToSync(PGconn *conn)
{
    for (int emptyReads = 0; PQstatus(conn) == CONNECTION_OK && emptyReads < 4;) {
        PGresult *next = PQgetResult(conn);
        if (!next) {
            ++emptyReads;
            continue;
        }
        emptyReads = 0;
        const bool sync = PQresultStatus(next) == PGRES_PIPELINE_SYNC;
        PQclear(next);
        if (sync)
            return;
    }
}

bool sendInPipeline(PGconn *conn, const QByteArray &text, const BoundValues &bound)
{
    return PQsendQueryParams(conn, text.constData(), int(bound.values.size()), bound.types.data(),
                             bound.values.data(), bound.lengths.data(), bound.formats.data(), 0)
        == 1;
}

} // namespace

// The one-by-one path: each statement on its own (guarded, typed again where needed), stopping at
// the first failure as a pipeline does.
void Database::runOneByOne(const std::vector<PipelineStatement> &statements,
                           std::vector<PipelineOutcome> &outcomes, size_t from)
{
    for (size_t i = from; i < statements.size(); ++i) {
        ResultPtr result(runGuarded(statements[i].serverText, statements[i].params));
        if (succeeded(result.get())) {
            outcomes[i].result = std::move(result);
            continue;
        }
        outcomes[i].error = std::make_shared<DbError>(DbError::fromResult(result.get(), m_conn, statements[i].originalText));
        return;
    }
}

std::vector<PipelineOutcome> Database::executePipeline(const std::vector<PipelineStatement> &statements)
{
    requireConnection();
    std::vector<PipelineOutcome> outcomes(statements.size());
    for (const PipelineStatement &statement : statements)
        observe(statement.serverText, statement.params);
    if (statements.empty())
        return outcomes;
    const bool guarded = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
    if (PQenterPipelineMode(m_conn) != 1) {
        runOneByOne(statements, outcomes, 0);
        return outcomes;
    }
    ++m_traffic.roundTrips;
    std::vector<BoundValues> bound;
    bound.reserve(statements.size());
    const BoundValues none(nullptr);
    bool sent = !guarded || sendInPipeline(m_conn, "SAVEPOINT kovar_statement", none);
    for (const PipelineStatement &statement : statements) {
        bound.emplace_back(statement.params);
        sent = sent && sendInPipeline(m_conn, statement.serverText, bound.back());
    }
    if (guarded)
        sent = sent && sendInPipeline(m_conn, "RELEASE SAVEPOINT kovar_statement", none);
    sent = sent && PQpipelineSync(m_conn) == 1;

    // Results come in the order sent: the savepoint, the statements, the release.
    ResultPtr mark = guarded ? nextPipelineResult(m_conn) : ResultPtr();
    size_t failedAt = statements.size();
    bool retypeFailed = false;
    for (size_t i = 0; i < statements.size(); ++i) {
        ResultPtr result = nextPipelineResult(m_conn);
        if (!result || PQresultStatus(result.get()) == PGRES_PIPELINE_ABORTED || failedAt < i)
            continue;
        if (succeeded(result.get())) {
            outcomes[i].result = std::move(result);
            continue;
        }
        failedAt = i;
        retypeFailed = cannotInferType(result.get());
        if (!retypeFailed)
            outcomes[i].error = std::make_shared<DbError>(DbError::fromResult(result.get(), m_conn, statements[i].originalText));
    }
    if (guarded)
        nextPipelineResult(m_conn);
    drainToSync(m_conn);
    PQexitPipelineMode(m_conn);

    if (!sent && failedAt == statements.size() && PQstatus(m_conn) == CONNECTION_OK) {
        // The pipeline could not be sent whole: what did not come back runs one by one.
        size_t firstMissing = 0;
        while (firstMissing < statements.size() && outcomes[firstMissing].ran())
            ++firstMissing;
        runOneByOne(statements, outcomes, firstMissing);
        return outcomes;
    }
    if (failedAt == statements.size())
        return outcomes;
    if (guarded && PQstatus(m_conn) == CONNECTION_OK) {
        ++m_traffic.roundTrips;
        ResultPtr(PQexec(m_conn, "ROLLBACK TO SAVEPOINT kovar_statement; RELEASE SAVEPOINT kovar_statement"));
    }
    // A parameter whose type the server could not infer: the failure undid the whole pipeline
    // (its savepoint, or outside a transaction its implicit one), so everything runs again one by
    // one, typed where needed.
    if (retypeFailed && PQstatus(m_conn) == CONNECTION_OK) {
        for (PipelineOutcome &outcome : outcomes)
            outcome = PipelineOutcome();
        runOneByOne(statements, outcomes, 0);
    }
    return outcomes;
}

void Database::registerDataSet(Query *query)
{
    if (!m_dataSets.contains(query))
        m_dataSets.append(query);
}

void Database::unregisterDataSet(Query *query)
{
    m_dataSets.removeAll(query);
}

void Database::closeDataSets()
{
    const QList<Query *> open = m_dataSets;
    for (Query *query : open)
        query->close();
    m_dataSets.clear();
}

} // namespace kovar::db
