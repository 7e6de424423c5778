#pragma once
// The shift planner's presentation pieces: the shift pill that draws one
// shift in its box of the week grid and shows as much as the box has room
// for; the member filter pill, which opens the team menu and is dragged onto
// the grid to add a shift for that person; and the empty-team card.

#include "widgets/app_button.h"
#include "widgets/calendar/calendar_event.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace owner_shifts {

// What a pill shows in a box of w × h logical px. Every text it draws fits
// whole (nothing is cut to "…"): where a form does not fit, a shorter one is
// shown or none; the pill's tooltip and the name a screen reader reads carry
// the whole text.
struct PillLayout {
    bool wide = false;   // w ≥ 96
    bool isShort = false;  // h < 28
    bool tiny = false;   // w < 44
    // The person as the room allows: the name, else the first name, else the
    // initials ("LR"); empty when not even those fit.
    QString name;
    QString nameSuffix;  // " · 09:00" after the name when no time line is shown and it fits
    bool pendingDot = false;
    bool dotBelow = false;  // the dot on a row of its own under the person
    // None, one ("09:00–17:00"), two ("09:00 –", "17:00"; "09:00", "17:00") or
    // the start; in a smaller size (timeSize) in a narrow pill when needed.
    QStringList timeLines;
    QString label;          // the whole label when shown; empty: no label
    QStringList labelLines; // how it is drawn: on one line, or its words over two
    QString duration;       // "Durata 7.5h", empty: none
    double nameSize = 13;
    double timeSize = 12;
    double labelSize = 11.5;
    double hInset = 10;
    double vInset = 4;
};
PillLayout shiftPillLayout(const CalendarPlacedEvent& event, double w, double h);
void paintShiftPill(QPainter& p, const QRectF& box, const CalendarPlacedEvent& event);

// The MIME type of a dragged member: JSON {"id": member id}.
inline constexpr char kMemberDragMime[] = "application/x-movara-team-member";

// The filter pill: a dot in the member's colour (a people icon for
// everybody), the label and a chevron. A tap, Return or Space (or a screen
// reader's press: it is a push button named by its label) opens the team
// menu. Dragging it (when allowed) carries the member id.
class MemberFilterPill : public KitPressable {
    Q_OBJECT
public:
    MemberFilterPill(const QString& label, std::optional<QColor> color, std::function<void()> onTap,
                     std::optional<QString> dragMemberId, QWidget* parent = nullptr);
    QString label() const { return m_label; }
    bool draggable() const { return m_dragId.has_value(); }
    QSize sizeHint() const override;
    QString accessibleLabel() const override { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void startDrag();

    QString m_label;
    std::optional<QColor> m_color;
    std::optional<QString> m_dragId;
    bool m_dragging = false;
    std::optional<QPoint> m_pressAt;
};

// "Nessun membro nel team" with its hint, in a rounded card.
QWidget* emptyTeamCard(QWidget* parent = nullptr);

}  // namespace owner_shifts
