#pragma once
// The month view of every agenda: a Monday-first grid of five or six weeks
// around one month; each day shows its number, how many entries it has and
// a coloured dot per entry (up to 12, 6 when narrow, then "+N"). A tap on a
// day (also of the neighbouring months shown) hands the day to the agenda.
// Below 720 logical px of width the days are separate rounded boxes.
// A screen reader finds each day as a pressable cell ("lunedì 5 gennaio
// 2026, 2 impegni"; today and the days of the neighbouring months said).

#include "widgets/calendar/calendar_event.h"
#include "widgets/kit_accessible.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <functional>

class MonthCalendarGrid : public QWidget, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    MonthCalendarGrid(QDate month = {}, QList<CalendarCellEvent> entries = {},
                      std::function<void(const QDate&)> onDayTap = {}, QWidget* parent = nullptr);

    void setMonth(const QDate& anyDay);
    void setEntries(QList<CalendarCellEvent> entries);
    void setOnDayTap(std::function<void(const QDate&)> onDayTap) { m_onDayTap = std::move(onDayTap); }
    QDate month() const { return m_month; }

    // The days shown for a month: 42 from the Monday on or before its 1st,
    // cut to 35 when the 36th already lies outside the month.
    static QList<QDate> gridDays(const QDate& anyDay);

    // What one day cell shows.
    struct DayContent {
        int count = 0;     // the entries of the day
        int dots = 0;      // dots drawn
        int overflow = 0;  // the "+N"
        bool inMonth = true;
        bool today = false;
    };
    DayContent dayContent(const QDate& day) const;
    bool isCompact() const;
    // The cell of a day in widget coordinates; none when not shown.
    std::optional<QRectF> cellRect(const QDate& day) const;
    // What a screen reader says of a day.
    QString dayName(const QDate& day) const;

    QAccessible::Role accessibleContainerRole() const override { return QAccessible::Table; }
    int accessibleItemCount() const override { return int(m_days.size()); }
    Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent*) override;

private:
    struct Metrics {
        double width = 700;
        bool compact = true;
        double headerHeight = 0;
        double cellWidth = 0;
        QList<double> rowTops;     // logical, below the header
        QList<double> rowHeights;
    };
    Metrics metricsFor(double logicalWidth) const;
    double cellContentHeight(const QDate& day, double cellWidth, bool compact) const;
    int cellIndexAt(const QPointF& logical) const;

    QDate m_month;
    QDate m_today;
    QList<QDate> m_days;
    QHash<QDate, QList<CalendarCellEvent>> m_byDay;
    std::function<void(const QDate&)> m_onDayTap;
    int m_hover = -1;
};
