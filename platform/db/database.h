#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace kovar::db {

class DbError;
class Params;
class Query;
class RowReceiver;
struct RowStream; // internal to Database: the rows of one statement on their way to a receiver

struct ResultDeleter
{
    void operator()(PGresult *result) const;
};
// A server result owned by the caller.
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// One statement of a pipeline: its text in server form ($1, $2...), its parameters in that order
// (nullptr: none) and the text as written, for errors.
struct PipelineStatement
{
    QByteArray serverText;
    const Params *params = nullptr;
    QString originalText;
};

// What became of one statement of a pipeline: its result, or the error it failed with; neither
// when it did not run because an earlier statement of the same pipeline failed.
struct PipelineOutcome
{
    ResultPtr result;
    std::shared_ptr<const DbError> error;
    bool ran() const { return result || error; }
};

// Traffic of a connection since the last reset: the statements the callers ran (transaction and
// savepoint commands of the layer not included) and the times the client waited for the server.
struct Traffic
{
    qint64 statements = 0;
    qint64 roundTrips = 0;
};

// The named connection that every query of the module names by its alias ("Data_Base").
// It either adopts a connection handle that someone else opened (and never closes it) or opens
// its own from its parameter list, running the after-connect hook only in that case.
//
// Parameter list: "NAME=value" lines; look-ups are case-insensitive and take the first match.
// Names that open() reads:
//   "SERVER NAME"  a libpq connection string (contains '=') or a host name / socket folder
//   "DATABASE NAME" database (when SERVER NAME is a plain host)
//   "USER NAME"    login
//   "PORT"         port
// Passwords are never taken from the list: libpq finds them where it always does (~/.pgpass,
// PGPASSWORD, a service file), so no secret lives in the parameter list or in a log.
class Database : public QObject
{
    Q_OBJECT

public:
    explicit Database(const QString &aliasName = QString(), QObject *parent = nullptr);
    ~Database() override;

    QString aliasName() const { return m_alias; }
    void setAliasName(const QString &alias) { m_alias = alias; }
    // The live connection with this alias, compared without regard to case; nullptr if none.
    static Database *findByAlias(const QString &alias);
    // As findByAlias, but throws DbError "Database 'ALIAS' not found" when there is none.
    static Database &byAlias(const QString &alias);

    QStringList params() const { return m_params; }
    void setParams(const QStringList &lines) { m_params = lines; }
    // Value of the first line named `name` (case-insensitive); `fallback` when there is none.
    QString paramValue(const QString &name, const QString &fallback = QString()) const;
    bool hasParam(const QString &name) const;
    // Replaces the first line named `name`, or appends one.
    void setParamValue(const QString &name, const QString &value);

    // Works on a connection opened elsewhere; it is not owned, never closed, and the after-connect
    // hook does not run. A connection of our own that was open is closed first.
    void adoptHandle(PGconn *handle);
    // Forgets the adopted (or own) handle without closing it and returns it; datasets are closed.
    PGconn *detachHandle();
    PGconn *handle() const { return m_conn; }
    bool ownsHandle() const { return m_owned; }

    // Opens a connection of our own from the parameter list, then runs the after-connect hook;
    // a failing hook closes the connection again and its error propagates. Does nothing when
    // already connected.
    void open();
    // Closes every dataset of this connection; closes the connection only if it is our own.
    void close();
    bool connected() const;
    // The libpq connection string that open() uses (never holds a password).
    QString connectionString() const;

    void setAfterConnect(std::function<void(Database &)> hook) { m_afterConnect = std::move(hook); }

    // True when the server session is gone (ended by the server or a broken network): every
    // statement fails until reconnect().
    bool connectionLost() const;
    // Opens a new server session with the same settings and prepares it with the after-connect
    // hook, as a fresh session needs (an adopted handle is reset in place, so its owner keeps a
    // valid handle). The transaction of the lost session is gone; datasets keep their rows.
    // Never called implicitly: a lost session must not let the rest of a unit of work run in
    // autocommit on a new one. Throws DbError (SQLSTATE 08006) when the server cannot be reached.
    void reconnect();

    void startTransaction();
    void commit();
    void rollback();
    // True while the session is inside a transaction block, whoever started it.
    bool inTransaction() const;
    // Savepoints inside the open transaction (names are the caller's constants, never input).
    void setSavepoint(const char *name);
    void releaseSavepoint(const char *name);
    void rollbackToSavepoint(const char *name);

    // Runs one statement with named parameters (nullptr: none) and returns its result.
    // Inside an open transaction the statement is guarded by a savepoint, so that a failure undoes
    // only this statement and the transaction stays usable. Throws DbError on failure.
    ResultPtr execute(const QString &statement, const Params *params = nullptr);
    // The same with a statement already in server form ($1, $2...) and its parameters in order.
    ResultPtr executeServerText(const QString &serverText, const Params *params,
                                const QString &originalText);
    // Runs a statement without parameters and returns the number of rows it touched.
    int execSql(const QString &statement);
    // As executeServerText, but the rows go to `receiver` one by one as the server sends them
    // (single-row mode), so that they are read into their final form while the server is still
    // producing the rest, and libpq's memory for one row is reused for the next. Returns false
    // for a statement that returns no rows (the receiver then hears nothing). When the statement
    // fails after some rows, the receiver has had them and DbError is thrown: the caller
    // discards what it received. An exception thrown by the receiver ends the reading (the
    // connection is left ready) and is thrown again.
    bool executeRows(const QString &serverText, const Params *params, const QString &originalText,
                     RowReceiver &receiver);

    // Sends the statements to the server together, in one round trip (libpq pipeline mode), and
    // reads every result, in order. The server runs them one after the other, as if they had been
    // sent one by one; the first failure stops the rest (they report that they did not run) and
    // undoes the whole pipeline: inside an open transaction one savepoint guards them all, so the
    // transaction stays usable; outside one they form one implicit transaction. Where pipeline mode is not available the statements run one by one, with the same
    // outcome. Meant for independent reads; never throws for a statement's own failure.
    std::vector<PipelineOutcome> executePipeline(const std::vector<PipelineStatement> &statements);

    // Counting of statements and round trips, for benchmarks and tests.
    Traffic traffic() const { return m_traffic; }
    void resetTraffic() { m_traffic = Traffic(); }
    // Called with every statement of a caller just before it is sent (server text and parameters);
    // an empty function stops the observing.
    using StatementObserver = std::function<void(const QByteArray &serverText, const Params *params)>;
    void setStatementObserver(StatementObserver observer) { m_observer = std::move(observer); }

    // Every open dataset of this connection.
    QList<Query *> dataSets() const { return m_dataSets; }
    void closeDataSets();

    // For Query: datasets register while they are open.
    void registerDataSet(Query *query);
    void unregisterDataSet(Query *query);

private:
    void requireConnection() const;
    PGresult *runGuarded(const QByteArray &text, const Params *params, RowStream *stream = nullptr);
    PGresult *runPipelined(const QByteArray &text, const Params *params, bool &pipelined, RowStream *stream);
    PGresult *run(const QByteArray &text, const Params *params, bool explicitTypes = false,
                  RowStream *stream = nullptr);
    void simpleCommand(const char *command);
    void observe(const QByteArray &serverText, const Params *params);
    void runOneByOne(const std::vector<PipelineStatement> &statements, std::vector<PipelineOutcome> &outcomes,
                     size_t from);

    QString m_alias;
    QStringList m_params;
    PGconn *m_conn = nullptr;
    bool m_owned = false;
    std::function<void(Database &)> m_afterConnect;
    QList<Query *> m_dataSets;
    Traffic m_traffic;
    StatementObserver m_observer;
};

} // namespace kovar::db
