#pragma once

#include <QObject>
#include <QString>

namespace kovar::ui {

// A band of a banded grid: a caption over a group of columns. Named like the screen's component,
// so translation tables reach its "caption".
class GridBand : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY changed)

public:
    explicit GridBand(const QString &name = QString(), const QString &caption = QString(), QObject *parent = nullptr)
        : QObject(parent)
        , m_caption(caption)
    {
        setObjectName(name);
    }

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption)
    {
        if (caption == m_caption)
            return;
        m_caption = caption;
        emit changed();
    }

signals:
    void changed();

private:
    QString m_caption;
};

} // namespace kovar::ui
