#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

namespace kovar::framework {

// One printable item of a report band: a fixed label, a system value (print date and time, page
// number), an image, a horizontal line across the band, a text bound to a field of the report's
// dataset, a memo bound to a field (wrapped over several lines, optionally growing with its text),
// a check box with its caption, or a shape (a frame and/or a filled rectangle).
// Positions and sizes are report units (1/96 inch); the band's top-left corner is (0, 0).
class ReportItem : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Label, SysDateTime, SysPageNumber, Image, Line, DbText, DbMemo, CheckBox, Shape };

    static constexpr double UnitsPerInch = 96.0;
    // Report units for a length in millimetres, for layouts drawn in millimetres.
    static int fromMillimetres(double millimetres) { return int(millimetres / 25.4 * UnitsPerInch + 0.5); }
    static QRect millimetres(double left, double top, double width, double height);

    ReportItem(Kind kind, const QString &name, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }

    QRect geometry() const { return m_geometry; }
    void setGeometry(const QRect &geometry) { m_geometry = geometry; }
    int left() const { return m_geometry.x(); }
    void setLeft(int left) { m_geometry.moveLeft(left); }
    int width() const { return m_geometry.width(); }
    void setWidth(int width) { m_geometry.setWidth(width); }
    // First unit past the item: where a following item may start.
    int rightEdge() const { return m_geometry.x() + m_geometry.width(); }

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &fieldName) { m_fieldName = fieldName; }

    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    bool bold() const { return m_bold; }
    void setBold(bool bold) { m_bold = bold; }
    int fontPixelSize() const { return m_fontPixelSize; }
    void setFontPixelSize(int size) { m_fontPixelSize = size; }
    // A size in printer's points wins over the pixel size when it is set (above 0).
    double fontPointSize() const { return m_fontPointSize; }
    void setFontPointSize(double points) { m_fontPointSize = points; }
    // Empty: the report's font.
    QString fontFamily() const { return m_fontFamily; }
    void setFontFamily(const QString &family) { m_fontFamily = family; }
    bool underline() const { return m_underline; }
    void setUnderline(bool underline) { m_underline = underline; }
    // How a bound number or date-time, or the printing moment, is shown ("#,0.00;-#,0.00",
    // "dd/mm/yyyy hh:nn"); empty: the field's own text, or the report's moment format.
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize) { m_autoSize = autoSize; }
    // A single-line text wider than the item is cut at its end with an ellipsis, whatever its
    // alignment, so its beginning always prints; otherwise it runs past the item's edges.
    bool cutsAtEnd() const { return m_cutsAtEnd; }
    void setCutsAtEnd(bool cuts) { m_cutsAtEnd = cuts; }
    bool transparent() const { return m_transparent; }
    void setTransparent(bool transparent) { m_transparent = transparent; }
    // Kept at the band's right edge whatever the band's width (the report title).
    bool alignedToBandRight() const { return m_alignedToBandRight; }
    void setAlignedToBandRight(bool aligned) { m_alignedToBandRight = aligned; }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }

    // Check boxes.
    bool checked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }
    // Shapes: the fill (none when invalid) and whether the outline is drawn.
    QColor fillColour() const { return m_fillColour; }
    void setFillColour(const QColor &colour) { m_fillColour = colour; }
    bool framed() const { return m_framed; }
    void setFramed(bool framed) { m_framed = framed; }
    // Memos: the item, and so its band, grows downwards until its whole text shows.
    bool stretches() const { return m_stretches; }
    void setStretches(bool stretches) { m_stretches = stretches; }

private:
    Kind m_kind;
    QRect m_geometry;
    QString m_caption;
    QString m_fieldName;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_bold = false;
    int m_fontPixelSize = 11;
    double m_fontPointSize = 0;
    QString m_fontFamily;
    bool m_underline = false;
    QString m_displayFormat;
    bool m_checked = false;
    QColor m_fillColour;
    bool m_framed = true;
    bool m_stretches = false;
    bool m_autoSize = true;
    bool m_cutsAtEnd = false;
    bool m_transparent = false;
    bool m_alignedToBandRight = false;
    bool m_enabled = true;
    int m_tag = 0;
    QImage m_image;
};

} // namespace kovar::framework
