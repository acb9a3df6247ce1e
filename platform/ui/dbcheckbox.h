#pragma once

#include "dataawarecontrol.h"

#include <QCheckBox>

namespace kovar::ui {

// A check box bound to a field that stores one text when checked and another when unchecked
// ("1" and "0" by default). It shows checked exactly when the field holds the checked text; a
// click writes the new text at once.
class DbCheckBox : public DataAwareControl<QCheckBox>
{
    Q_OBJECT

public:
    explicit DbCheckBox(QWidget *parent = nullptr);
    DbCheckBox(const QString &text, QWidget *parent = nullptr);

    void setValueChecked(const QString &value) { m_valueChecked = value; reload(); }
    QString valueChecked() const { return m_valueChecked; }
    void setValueUnchecked(const QString &value) { m_valueUnchecked = value; reload(); }
    QString valueUnchecked() const { return m_valueUnchecked; }

public slots:
    void reload();

private:
    void write(bool checked);

    QString m_valueChecked = QStringLiteral("1");
    QString m_valueUnchecked = QStringLiteral("0");
    bool m_reloading = false;
};

} // namespace kovar::ui
