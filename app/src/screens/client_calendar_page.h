#pragma once
// The client's calendar page: a month grid (Monday first) whose days carry a
// dot for each kind of entry of the client's calendar (workouts, lessons,
// appointments, bookings, events of the community), the month moved with the
// arrows, the keyboard or "Oggi", and below it the entries of the chosen
// day. The entries are those of the home bundle, so the page opens at once
// from what the home already holds and follows its reloads.

#include "models/calendar_event.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class ClientSurfacePage;

// The client's bookings sheet ("I miei appuntamenti"): the appointments with
// trainers and nutritionists (each can be cancelled after a question), the
// coming lessons, court bookings and events of the calendar, and the way to
// book another appointment.
class AppointmentsSheetView : public QWidget {
    Q_OBJECT
public:
    explicit AppointmentsSheetView(core::ProviderContainer& container, QWidget* parent = nullptr);
    // "loading", "error", "empty" or "data".
    QString shownState() const { return m_state; }
    int appointmentRows() const { return m_appointmentRows; }
    int bookingRows() const { return m_bookingRows; }
    QCoro::Task<void> cancel(QJsonObject appointment);

private:
    void rebuild();

    core::ProviderContainer& m_container;
    class QScrollArea* m_scroll;
    QWidget* m_body = nullptr;
    QString m_state;
    int m_appointmentRows = 0;
    int m_bookingRows = 0;
    bool m_cancelling = false;
};

// What a calendar entry's type looks like: its label and colour.
struct CalendarKind {
    QString label;  // translated
    QColor color;
};
CalendarKind calendarKindOf(const QString& type);
// "dicembre 2026" / "December 2026" (fixed name lists).
QString calendarMonthTitle(const QDate& anyDay);
// The entries by "YYYY-MM-DD" day, each day's in the bundle's order.
QHash<QString, QList<CalendarEvent>> calendarEventsByDay(const QList<CalendarEvent>& events);

// The painted month: six weeks of seven days around the shown month.
class CalendarMonthGrid : public QWidget {
    Q_OBJECT
public:
    explicit CalendarMonthGrid(QWidget* parent = nullptr);
    void setMonth(const QDate& anyDay);
    QDate month() const { return m_month; }
    void setSelected(const QDate& day);
    QDate selected() const { return m_selected; }
    void setToday(const QDate& today);
    void setEvents(QHash<QString, QList<CalendarEvent>> byDay);
    // The first day drawn (the Monday on or before the 1st).
    QDate firstShown() const;
    QRectF dayRect(const QDate& day) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void daySelected(const QDate& day);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    QRectF gridArea() const;
    double headerHeight() const;
    QDate dayAt(const QPointF& pos) const;

    QDate m_month;
    QDate m_selected;
    QDate m_today;
    QDate m_hover;
    QHash<QString, QList<CalendarEvent>> m_byDay;
};

class CalendarPage : public QWidget {
    Q_OBJECT
public:
    CalendarPage(core::ProviderContainer& container, QDate initialDay, QWidget* parent = nullptr);
    CalendarMonthGrid* grid() const { return m_grid; }
    QDate selectedDay() const { return m_grid->selected(); }
    void selectDay(const QDate& day);
    void showMonth(const QDate& anyDay);
    // The entries listed for the selected day.
    QList<CalendarEvent> dayEntries() const;
    // "loading", "error" or "data".
    QString shownState() const { return m_state; }

private:
    void reload();
    void showDay();

    core::ProviderContainer& m_container;
    ClientSurfacePage* m_frame;
    CalendarMonthGrid* m_grid;
    class QLabel* m_monthTitle;
    class QVBoxLayout* m_dayBox;
    QWidget* m_day = nullptr;
    QHash<QString, QList<CalendarEvent>> m_byDay;
    QString m_state;
};
