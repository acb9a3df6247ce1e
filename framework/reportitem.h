#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

namespace kovar::framework {

// One printable item of a report band: a fixed label, a system value (print date and time, page
// number), an image, a horizontal line, or a text bound to a field of the report's dataset.
// Positions and sizes are report units (1/96 inch); the band's top-left corner is (0, 0).
class ReportItem : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Label, SysDateTime, SysPageNumber, Image, Line, DbText };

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
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize) { m_autoSize = autoSize; }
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

private:
    Kind m_kind;
    QRect m_geometry;
    QString m_caption;
    QString m_fieldName;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_bold = false;
    int m_fontPixelSize = 11;
    bool m_autoSize = true;
    bool m_transparent = false;
    bool m_alignedToBandRight = false;
    bool m_enabled = true;
    int m_tag = 0;
    QImage m_image;
};

} // namespace kovar::framework
