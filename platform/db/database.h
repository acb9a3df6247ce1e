#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace kovar::db {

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

    QString m_alias;
    QStringList m_params;
    PGconn *m_conn = nullptr;
    bool m_owned = false;
    std::function<void(Database &)> m_afterConnect;
    QList<Query *> m_dataSets;
};

} // namespace kovar::db
