#pragma once

#include "dataawarecontrol.h"

#include <QLabel>

namespace kovar::ui {

// A static text showing a field's value with its display format.
class DbText : public DataAwareControl<QLabel>
{
    Q_OBJECT

public:
    explicit DbText(QWidget *parent = nullptr);

public slots:
    void reload();
};

} // namespace kovar::ui
