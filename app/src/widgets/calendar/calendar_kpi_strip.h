#pragma once
// A few key figures under an agenda's toolbar, each a dot, a value and a
// label. On windows at least `inlineMinWidth` wide the figures stand in one
// compact bar, with full labels when they fit, else with the short ones;
// otherwise (or when neither fits) as a row of equal tiles.

#include "widgets/calendar/calendar_event.h"

#include <QList>
#include <QWidget>

class CalendarKpiStrip : public QWidget {
    Q_OBJECT
public:
    explicit CalendarKpiStrip(QList<CalendarKpiCell> cells, double inlineMinWidth = 900, QWidget* parent = nullptr);

    void setCells(QList<CalendarKpiCell> cells);
    const QList<CalendarKpiCell>& cells() const { return m_cells; }

    enum class Form { inlineFull, inlineShort, tiles };
    // The form chosen for the current window and width.
    Form form() const;
    // The width the inline bar needs (logical px, rounded up).
    static int naturalWidth(const QList<CalendarKpiCell>& cells, bool compact);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent*) override;

private:
    Form formFor(double windowWidth, double width) const;
    void paintInline(QPainter& p, bool compact);
    void paintTiles(QPainter& p, double width);

    QList<CalendarKpiCell> m_cells;
    double m_inlineMinWidth;
};
