#pragma once

#include <platform/db/datatype.h>
#include <platform/db/querydata_p.h>
#include <platform/db/rowreceiver.h>

#include <QString>

#include <vector>

namespace kovar::db {

// What a dataset's opening receives from the server: the columns' descriptions and the rows,
// read into a record store as they arrive. The dataset takes them over once the statement has
// finished, so that a statement failing half-way leaves the dataset as it was.
class OpeningRows final : public RowReceiver
{
public:
    struct Column
    {
        QString name;
        unsigned int typeOid;
        int modifier;
        unsigned int tableOid;
        int tableColumn;
    };

    void describe(const PGresult *columns) override;
    void receive(const PGresult *result, int row) override;

    bool described() const { return m_described; }
    const std::vector<Column> &columns() const { return m_columns; }
    const std::vector<DataType> &types() const { return m_types; }
    RecordStore &store() { return m_store; }

private:
    bool m_described = false;
    std::vector<Column> m_columns;
    std::vector<DataType> m_types;
    RecordStore m_store;
};

} // namespace kovar::db
