/*
 * Decides from the two closing columns whether a lot is closed and, from that and the record mode,
 * what the lot screen enables. A column counts as set when it is not null and is not an empty
 * string. decide() starts from a verdict whose flags are all false and turns on only those the
 * lot's state allows.
 */
#include "lotclosingstate.h"

namespace kovar::purchasing {

namespace {

bool isSet(const QVariant &value)
{
    return !value.isNull() && !(value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

} // namespace

bool LotClosingState::isClosed(const QVariant &usuarioFechamento, const QVariant &dataFechamento)
{
    return isSet(usuarioFechamento) || isSet(dataFechamento);
}

LotClosingVerdict LotClosingState::decide(const QVariant &usuarioFechamento, const QVariant &dataFechamento,
                                          LotRecordMode mode)
{
    LotClosingVerdict verdict;
    verdict.closed = isClosed(usuarioFechamento, dataFechamento);
    verdict.caption = verdict.closed ? reopenCaption() : closeCaption();
    const bool inserting = mode == LotRecordMode::Insert;
    // The type is chosen once, when the lot is created.
    verdict.typeEnabled = inserting;
    verdict.requestsViewOnly = verdict.closed;
    // A closed lot returns here with header, date and request buttons still false, so it differs
    // from the defaults only in its caption, the type flag while inserting and view-only requests.
    if (verdict.closed)
        return verdict;
    verdict.headerEnabled = true;
    verdict.requestButtonsEnabled = true;
    verdict.dateEnabled = inserting;
    return verdict;
}

} // namespace kovar::purchasing
