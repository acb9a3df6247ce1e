#pragma once

#include "deliverydaterule.h"
#include "importline.h"
#include "importoptions.h"

#include <purchasing/requestrules/requestlotvalues.h>
#include <purchasing/requestrules/requestsaverules.h>

#include <QList>

#include <functional>
#include <memory>

namespace kovar::db {
class Query;
class UpdateSql;
}

namespace kovar::tools {

class ImportFile;

// Enters the lines of an import file as the requests of one lot, each through the defaults and
// save rules of a request edited in the request editor, on the session's connection
// ("Data_Base"). All or nothing: the lot and its requests are written in one transaction, which
// commits only when every line passed (and not on a dry run).
class BulkImport
{
public:
    struct Summary
    {
        int lines = 0;
        int stored = 0;       // requests committed (0 on a dry run or when a line was refused)
        int approved = 0;     // of the lines that passed, approved automatically
        qint64 lot = 0;       // the lot's number (a new lot's only when it was stored)
        bool newLot = false;
    };
    using Progress = std::function<void(int done, int total)>;

    explicit BulkImport(ImportOptions options);
    ~BulkImport();

    // Runs the import. Refusals of the lot or of lines are collected (see refusals()); a fault of
    // the database (DbError) rolls everything back and reaches the caller.
    Summary run(const QList<ImportLine> &lines, const Progress &progress = {});
    // The same for a file read whole: its header is checked against the configuration first (a
    // file without the delivery date is refused when the lead time is not in use).
    Summary run(const ImportFile &file, const Progress &progress = {});

    const QList<LineRefusal> &refusals() const { return m_refusals; }

private:
    void openExistingLot(qint64 lot);
    void createLot();
    void refuseHeader(const QString &message) { m_refusals.append({0, message}); }
    void checkHeaderLookups();
    void enterLine(const ImportLine &line);
    bool completeDelivery(const ImportLine &line);
    void nameCostObject();

    ImportOptions m_options;
    std::unique_ptr<kovar::db::UpdateSql> m_updLote;
    std::unique_ptr<kovar::db::Query> m_lote;
    std::unique_ptr<kovar::db::UpdateSql> m_updSolicitacao;
    std::unique_ptr<kovar::db::Query> m_solicitacao;
    kovar::purchasing::RequestLotValues m_lotValues;
    kovar::purchasing::RequestSaveRules m_rules;
    DeliveryDateRule m_delivery{false};
    QList<LineRefusal> m_refusals;
    Summary m_summary;
};

} // namespace kovar::tools
