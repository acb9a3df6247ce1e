#pragma once

#include <QObject>
#include <QString>

namespace kovar::ui {

// One column of a grid: which field it shows and how. A column is a named object (the screen's
// component name), so translation tables and tests find it like any other component; its
// "caption" property is what a translation sets.
class GridColumn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY changed)

public:
    enum class Summary { None, Sum, Count };

    explicit GridColumn(QObject *parent = nullptr);
    GridColumn(const QString &name, const QString &caption, const QString &fieldName, int width,
               QObject *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &fieldName);
    int width() const { return m_width; }
    void setWidth(int width);
    // Sized by the grid from its field and the values read (the columns a grid creates from a
    // query's fields), instead of a width of its own.
    bool isSizedFromField() const { return m_sizedFromField; }
    void setSizedFromField(bool sized);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    // Shown wrapped over several lines inside the cell.
    bool isMultiLine() const { return m_multiLine; }
    void setMultiLine(bool multiLine);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // A check-box column stores `checked` and `unchecked` in its field; a click posts the change.
    bool isCheckBox() const { return m_checkBox; }
    void setCheckBox(const QString &checked, const QString &unchecked);
    QString checkedValue() const { return m_checkedValue; }
    QString uncheckedValue() const { return m_uncheckedValue; }

    // Index of the band the column sits under (banded grids); -1 for none.
    int band() const { return m_band; }
    void setBand(int band);

    // The footer cell of the column: the sum of its values or the count of rows, shown with a
    // number format (" ,0.00;- ,0.00", "Total:,0").
    Summary summary() const { return m_summary; }
    QString summaryFormat() const { return m_summaryFormat; }
    void setSummary(Summary summary, const QString &format = QString());

signals:
    void changed();

private:
    QString m_caption;
    QString m_fieldName;
    int m_width = 80;
    bool m_sizedFromField = false;
    bool m_visible = true;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_multiLine = false;
    bool m_readOnly = true;
    bool m_checkBox = false;
    QString m_checkedValue;
    QString m_uncheckedValue;
    int m_band = -1;
    Summary m_summary = Summary::None;
    QString m_summaryFormat;
};

} // namespace kovar::ui
