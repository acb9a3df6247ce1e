#pragma once

#include <functional>

namespace kovar::db {

class Query;

using DataSetEvent = std::function<void(Query &)>;

// The handlers a screen hangs on a dataset. Any handler may throw: an exception in a before-
// event (or in onNewRecord) cancels the operation and leaves the dataset as it was, and the
// exception reaches the caller. A screen that replaces a handler set by its template keeps the
// old one and calls it first.
struct DataSetEvents
{
    DataSetEvent beforeOpen, afterOpen;
    DataSetEvent beforeClose, afterClose;
    DataSetEvent beforeInsert, afterInsert;
    DataSetEvent onNewRecord;
    DataSetEvent beforeEdit, afterEdit;
    DataSetEvent beforePost, afterPost;
    DataSetEvent beforeCancel, afterCancel;
    DataSetEvent beforeDelete, afterDelete;
    DataSetEvent beforeScroll, afterScroll;
};

} // namespace kovar::db
