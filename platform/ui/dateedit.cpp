/*
 * A masked line edit for dates as dd/MM/yyyy: date() parses the text each time it is asked, and
 * m_lastDate holds the last date announced, so dateChanged fires only on a real change from
 * setDate, commitEdit or the calendar. The calendar popup is created on first use, reused after
 * that, and hands a picked date to setDate and then to the virtual commitEdit.
 */
#include "dateedit.h"

#include "exceptionguard.h"
#include "packtexts.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace kovar::ui {

namespace {

// "05/03/2024" parses to 5 March 2024; "31/02/2024" parses to an invalid date.
const QString DateFormat = QStringLiteral("dd/MM/yyyy");

// Paints a 16×16 calendar picture on a transparent pixmap at run time.
QIcon calendarIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 2, 13, 12);
    painter.fillRect(2, 3, 12, 3, QColor(0x0A, 0x24, 0x6A));
    painter.setPen(QColor(0x80, 0x80, 0x80));
    for (int y = 8; y <= 12; y += 2) {
        for (int x = 3; x <= 12; x += 3)
            painter.drawPoint(x, y);
    }
    return QIcon(pixmap);
}

} // namespace

DateEdit::DateEdit(QWidget *parent)
    : LineEdit(parent)
{
    // Each 0 takes a digit, the slashes are fixed, and unfilled places show '_'.
    setInputMask(QStringLiteral("00/00/0000;_"));
    QAction *calendar = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("calendarButton"));
    calendar->setToolTip(PackTexts::text(PackTexts::DateEditCalendar, QStringLiteral("Calendário (Alt+Seta abaixo)")));
    guardedConnect(calendar, &QAction::triggered, this, [this] { showCalendar(); });
    // The width of a sample text in the current font, plus 36 pixels of room for the trailing
    // button.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 36);
}

QDate DateEdit::parse(const QString &text)
{
    // Invalid results become a null QDate, so empty text and an impossible date look the same to
    // callers.
    const QDate date = QDate::fromString(text.trimmed(), DateFormat);
    return date.isValid() ? date : QDate();
}

QDate DateEdit::date() const
{
    return parse(text());
}

bool DateEdit::isEmpty() const
{
    QString digits = text();
    digits.remove(QLatin1Char('/'));
    // With the separators removed, text holding nothing but whitespace counts as empty.
    return digits.trimmed().isEmpty();
}

void DateEdit::setShownDate(const QDate &date)
{
    if (date.isValid())
        setText(date.toString(DateFormat));
    else
        QLineEdit::clear();
}

void DateEdit::setDate(const QDate &date)
{
    setShownDate(date);
    // The date is read back from the text, so m_lastDate always matches what parse sees.
    const QDate shown = this->date();
    if (shown != m_lastDate) {
        m_lastDate = shown;
        emit dateChanged(shown);
    }
}

void DateEdit::clear()
{
    setDate(QDate());
}

void DateEdit::commitEdit()
{
    // A partial or impossible date is wiped before the comparison, so it is announced as emptied.
    if (!isEmpty() && !date().isValid())
        QLineEdit::clear();
    const QDate shown = date();
    if (shown != m_lastDate) {
        m_lastDate = shown;
        emit dateChanged(shown);
    }
}

void DateEdit::focusInEvent(QFocusEvent *event)
{
    LineEdit::focusInEvent(event);
    // Typing starts at the first position rather than where the mouse happened to land.
    if (isEmpty())
        QTimer::singleShot(0, this, [this] { setCursorPosition(0); });
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    // Alt+Down opens the calendar, as in the suite's date edits.
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        guard([this] { showCalendar(); });
        return;
    }
    LineEdit::keyPressEvent(event);
}

void DateEdit::showCalendar()
{
    // A read-only or disabled edit opens no calendar.
    if (isReadOnly() || !isEnabled())
        return;
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        // As a popup, the calendar closes when the user clicks outside it.
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setObjectName(QStringLiteral("calendarPopup"));
        m_calendar->setGridVisible(true);
        // The navigation buttons' hints are the toolkit's English ones unless translated.
        if (auto *previous = m_calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_prevmonth")))
            previous->setToolTip(PackTexts::text(PackTexts::CalendarPreviousMonth, QStringLiteral("Mês anterior")));
        if (auto *next = m_calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_nextmonth")))
            next->setToolTip(PackTexts::text(PackTexts::CalendarNextMonth, QStringLiteral("Próximo mês")));
        guardedConnect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate picked) {
            m_calendar->hide();
            setDate(picked);
            // commitEdit is virtual, so a subclass's override (such as one that writes a field)
            // also acts on the picked date.
            commitEdit();
        });
    }
    // Preselects the shown date, or today when the edit holds none.
    m_calendar->setSelectedDate(date().isValid() ? date() : QDate::currentDate());
    m_calendar->adjustSize();
    // Placed just below the edit, in screen coordinates.
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

} // namespace kovar::ui
