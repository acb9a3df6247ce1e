#pragma once

#include "lineedit.h"

#include <QDate>

class QCalendarWidget;

namespace kovar::ui {

// A date typed as "dd/mm/yyyy" through the mask "99/99/9999", which may be empty. On leaving
// the edit an incomplete or impossible date (31/02/2024, 12/0_/____) is cleared, so date() is
// always either a real date or empty. A button at the right opens a calendar.
class DateEdit : public LineEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget *parent = nullptr);

    // The date shown, or an invalid (null) QDate when the edit is empty or not a complete date.
    QDate date() const;
    void setDate(const QDate &date);
    bool isEmpty() const;
    void clear();

    // Clears an incomplete or impossible text; emits dateChanged when the date changed.
    void commitEdit() override;

    static QDate parse(const QString &text);

signals:
    // The date changed by typing, the calendar or setDate (an invalid date: emptied).
    void dateChanged(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void showCalendar();
    void setShownDate(const QDate &date);

    QCalendarWidget *m_calendar = nullptr;
    QDate m_lastDate;
};

} // namespace kovar::ui
