/*
 * Holds one grid column's settings. Each setter stores its value and emits changed. Only
 * setCaption and setVisible return early on an unchanged value; every other setter emits even when
 * the value stays the same.
 */
#include "gridcolumn.h"

namespace kovar::ui {

GridColumn::GridColumn(QObject *parent)
    : QObject(parent)
{
}

GridColumn::GridColumn(const QString &name, const QString &caption, const QString &fieldName, int width,
                       QObject *parent)
    : QObject(parent)
    , m_caption(caption)
    , m_fieldName(fieldName)
    , m_width(width)
{
    setObjectName(name);
}

void GridColumn::setCaption(const QString &caption)
{
    // Skipping an unchanged caption keeps a repeated translation to the same text from emitting
    // changed.
    if (caption == m_caption)
        return;
    m_caption = caption;
    emit changed();
}

void GridColumn::setFieldName(const QString &fieldName)
{
    m_fieldName = fieldName;
    emit changed();
}

void GridColumn::setWidth(int width)
{
    m_width = width;
    emit changed();
}

void GridColumn::setSizedFromField(bool sized)
{
    m_sizedFromField = sized;
    emit changed();
}

void GridColumn::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit changed();
}

void GridColumn::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    emit changed();
}

void GridColumn::setMultiLine(bool multiLine)
{
    m_multiLine = multiLine;
    emit changed();
}

void GridColumn::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    emit changed();
}

void GridColumn::setCheckBox(const QString &checked, const QString &unchecked)
{
    m_checkBox = true;
    m_checkedValue = checked;
    m_uncheckedValue = unchecked;
    // A check-box column is forced to centred alignment here, so a later setAlignment call
    // overrides it but an earlier one is lost.
    m_alignment = Qt::AlignCenter;
    emit changed();
}

void GridColumn::setBand(int band)
{
    m_band = band;
    emit changed();
}

void GridColumn::setSummary(Summary summary, const QString &format)
{
    m_summary = summary;
    m_summaryFormat = format;
    emit changed();
}

} // namespace kovar::ui
