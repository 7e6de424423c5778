#pragma once
// The small views of the professional agendas: the event pill they give
// the week grid, the frame of their bottom sheets, their colour key and one
// entry row of a day sheet. They hold no state and send nothing: taps go to
// the callbacks given.

#include "widgets/calendar/calendar_event.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
struct WeekEventView;

// An agenda entry in the week grid: the title in the event colour (a lock
// before it for a private entry), the time range from 32 px of height, the
// subtitle from 50 px; tinted with a 3 px bar of the colour on the left.
class AgendaPill {
public:
    struct Layout {
        bool compact = false;  // below 28 px: smaller title and insets
        bool showTime = false;
        bool showSubtitle = false;
        bool isPrivate = false;
    };
    static Layout layout(const CalendarPlacedEvent& event, double height);
    static void paint(QPainter& p, const QRectF& box, const CalendarPlacedEvent& event);
    // The grid's event view that paints agenda pills and runs onTap.
    static WeekEventView view(std::function<void(const CalendarPlacedEvent&)> onTap);
};

// What the colour key of an agenda looks like.
struct LegendLook {
    double dot = 9;
    double gap = 6;       // dot to label
    double spacing = 14;  // between items
    double lineGap = 6;   // between lines
    double textSize = 12;
    int textWeight = 600;
};

// A wrapping row of coloured dots with their labels.
class AgendaLegend : public QWidget {
    Q_OBJECT
public:
    explicit AgendaLegend(QList<AgendaLegendItem> items, LegendLook look = {}, QWidget* parent = nullptr);
    void setItems(QList<AgendaLegendItem> items);
    const QList<AgendaLegendItem>& items() const { return m_items; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The width of one line holding every item.
    double naturalWidth() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Item boxes laid out for a logical width.
    QList<QRectF> boxes(double width) const;

    QList<AgendaLegendItem> m_items;
    LegendLook m_look;
};

// The frame of an agenda's bottom sheet: a drag handle, the title and the
// body, scrolling; at most 92 % of the window's height.
class AgendaSheetFrame : public QWidget {
    Q_OBJECT
public:
    AgendaSheetFrame(const QString& title, QWidget* body, QWidget* parent = nullptr);
    QWidget* body() const { return m_body; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_body;
    QScrollArea* m_scroll;
    QWidget* m_content;
};

// One entry of an agenda's day sheet: a bar in the accent colour, the start
// over the end time, the title (a lock before a private one) and, below,
// the label and the entry's subtitle joined by " · ".
class AgendaEventRow : public QWidget {
    Q_OBJECT
public:
    AgendaEventRow(const QJsonObject& entry, const QColor& accent, const std::optional<QString>& label = std::nullopt,
                   std::function<void()> onTap = {}, QWidget* parent = nullptr);
    QString titleText() const { return m_title; }
    QString secondaryText() const { return m_secondary; }
    bool isPrivate() const { return m_private; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    QString m_start;
    QString m_end;
    QString m_title;
    QString m_secondary;
    bool m_private = false;
    QColor m_accent;
    std::function<void()> m_onTap;
};
