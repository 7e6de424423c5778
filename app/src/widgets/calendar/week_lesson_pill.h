#pragma once
// One group-course lesson drawn in the week grid: its title always, then,
// as far as the box allows, the approval badge ("Da approvare",
// "Rifiutato"), the trainer, the time window and an occupancy bar with the
// places label. A lesson waiting for approval or refused is drawn dimmed.

#include "widgets/calendar/calendar_event.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

class QPainter;
struct WeekEventView;

class WeekLessonPill {
public:
    // What the calendar adds to the event: the trainer to show (none: not
    // shown) and the course's approval status ("pending", "rejected"; none
    // or anything else: no badge).
    struct Labels {
        std::optional<QString> trainer;
        std::optional<QString> status;
    };

    // What fits in a box of that size (logical pixels).
    struct Layout {
        bool compact = false;
        bool dim = false;
        std::optional<QString> badge;
        double verticalInset = 4;
        double horizontalInset = 8;
        bool showBadge = false;
        bool showTrainer = false;
        bool showTime = false;
        bool showBar = false;
        bool subtitleBesideBar = false;
        bool subtitleOnTimeLine = false;
    };

    static Layout layout(const CalendarPlacedEvent& event, const QSizeF& box, const Labels& labels);
    // Paints the pill in `box`. Its lines are cut with "…" at the box's width;
    // at the box's edges it relies on the painter's clip (the week grid clips
    // each pill's painter to its box).
    static void paint(QPainter& p, const QRectF& box, const CalendarPlacedEvent& event, const Labels& labels);
    // "09:30 – 10:20".
    static QString timeWindow(const CalendarPlacedEvent& event);
};
