/*
 * Turns a streak count and a list of calendar events into a goal, a progress ratio, seven day
 * states and a message, and shows them on one card. The functions in streak_card hold the rules
 * and touch no widget; setData() calls them and rebuilds the card's content, both for the
 * constructor and for later changes. Day states are worked out once per rebuild and the pills
 * merely paint them, while the flame repaints itself from the ambient animation between rebuilds.
 */
#include "widgets/home/home_streak_card.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/home_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

using streak_card::DayState;

// The comparison is strict, so reaching a milestone moves the goal on at once: 0 gives 7, 7 gives
// 14 and 364 gives 365. Past the list, integer division finds the next hundred: 365 gives (3 + 1)
// * 100 = 400, and 400 gives 500.
qint64 streak_card::goalDays(qint64 streak) {
    for (qint64 m : {7, 14, 30, 60, 100, 200, 365})
        if (m > streak) return m;
    return (streak / 100 + 1) * 100;
}

// Measured from zero, not from the previous milestone, so the bar drops back when a goal is
// reached: 6 of 7 is about 0.86, then 7 of 14 is 0.5. The goal is at least 7, so there is no
// division by zero, and the clamp turns a negative streak into an empty bar.
double streak_card::progress(qint64 streak) { return std::clamp(double(streak) / double(goalDays(streak)), 0.0, 1.0); }

// Qt numbers the days from Monday = 1 to Sunday = 7: a Wednesday goes back two days, a Sunday six
// and a Monday none.
QDate streak_card::weekStart(const QDate& today) { return today.addDays(-(today.dayOfWeek() - 1)); }

// A day after today is answered before the events are looked at, so a workout planned for later in
// the week does not show yet.
DayState streak_card::dayState(const QList<CalendarEvent>& events, const QDate& date, const QDate& today) {
    if (date > today) return DayState::future;
    const QString key = isoDate(date);
    bool any = false, all = true;
    for (const CalendarEvent& e : events) {
        // Dates are compared as text, so an event counts only when its date is written exactly as
        // isoDate() writes it. Other kinds of event are ignored.
        if (e.type != QLatin1String("workout") || e.date != key) continue;
        any = true;
        // One open workout is enough to keep the day from being done, even when others on the same
        // date are completed.
        all = all && e.completed;
    }
    // Has to come before the test of "all", which is still true when no workout was found;
    // otherwise every rest day would count as done.
    if (!any) return DayState::rest;
    if (all) return DayState::done;
    return date == today ? DayState::todayPending : DayState::missed;
}

QString streak_card::message(qint64 streak) {
    if (streak == 0) return AppLang::t(QStringLiteral("Completa un allenamento per iniziare la serie"));
    const qint64 goal = goalDays(streak);
    const QString head = QString::number(streak) + QStringLiteral(" di ") + QString::number(goal);
    // With a goal of 7 the "almost there" text starts at 6 days (0.86), since 5 days give only
    // 0.71; with a goal of 14 it starts at 11 (0.79).
    return progress(streak) >= 0.75 ? head + QStringLiteral(" giorni — ci sei quasi!")
                                    : head + QStringLiteral(" giorni — non saltare più di 3 giorni!");
}

namespace {

QColor streakInk() { return ClientColors::isLight() ? QColor(0xFF141414u) : QColor(0xFFF5F5F5u); }

// A flame outline in a 24-unit box, drawn as a stroke.
QPainterPath flameOutline() {
    // The path starts and ends at the bottom centre of the flame, close to the point around which
    // paintEvent() sways it.
    QPainterPath p(QPointF(12, 22));
    p.cubicTo(QPointF(7.6, 22), QPointF(4.5, 18.9), QPointF(4.5, 14.8));
    p.cubicTo(QPointF(4.5, 11.2), QPointF(6.6, 8.9), QPointF(8.4, 6.9));
    p.cubicTo(QPointF(8.6, 9.2), QPointF(9.6, 10.6), QPointF(10.9, 11.3));
    p.cubicTo(QPointF(10.6, 7.4), QPointF(12.3, 4.1), QPointF(15.1, 2));
    p.cubicTo(QPointF(15.3, 5.6), QPointF(19.5, 8.9), QPointF(19.5, 14.6));
    p.cubicTo(QPointF(19.5, 18.8), QPointF(16.3, 22), QPointF(12, 22));
    p.closeSubpath();
    return p;
}

}  // namespace

// The 44 px box with the flickering flame.
class StreakFlame : public QWidget {
public:
    // The class stays outside the unnamed namespaces because the header declares m_flame with the
    // type "class StreakFlame" at global scope; moved inside one, it would be a different type and
    // the assignment in setData() would not compile.
    explicit StreakFlame(bool lit) : m_lit(lit) {
        setObjectName(QStringLiteral("homeStreakFlame"));
        setFixedSize(px(44), px(44));
        // Clicks on the flame go through to the widget below, so that it leaves no dead spot in a
        // card wrapped for tapping.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        followAmbient(this, [this] { update(); });
    }
    int paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent*) override {
        ++m_paints;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        p.setPen(Qt::NoPen);
        if (m_lit) {
            QRadialGradient g(r.center(), r.width() / 2);
            g.setColorAt(0, QColor(0xFF, 0x8C, 0x00, int(0.26 * 255)));
            g.setColorAt(1, QColor(0xFF, 0x8C, 0x00, int(0.08 * 255)));
            p.setBrush(g);
        } else {
            p.setBrush(ClientColors::fg(0.06));
        }
        p.drawRoundedRect(r, pxF(12), pxF(12));
        // The phase is read at paint time; the ambient callback only asks for a repaint.
        const double v = HomeMotion::ambientOf(this);
        const auto s = [v](double k) { return std::sin(6.283185307179586 * k * v); };
        // Width varies by 3%, height by 8% and the tilt by 0.035 radians, about 2 degrees. The
        // factors 15, 10 and 13 are whole numbers, so all three sines are back at zero whenever v
        // is whole and the movement closes without a jump there.
        const double sx = 1 - 0.03 * s(15), sy = 1 + 0.08 * s(10), rot = 0.035 * s(13);
        const double size = pxF(22);
        const QPointF bottom(r.center().x(), r.center().y() + size / 2);
        // Points pass through these steps from last to first: the 24-unit outline is scaled to its
        // size, shifted so that its bottom centre is the origin, stretched, tilted and moved into
        // the box. Stretching and tilting around that point keeps the base in place while the tip
        // moves.
        QTransform t;
        t.translate(bottom.x(), bottom.y());
        t.rotateRadians(rot);
        t.scale(sx, sy);
        t.translate(-size / 2, -size);
        t.scale(size / 24, size / 24);
        p.setTransform(t);
        // The pen is scaled along with the path, so its width is divided by size / 24 beforehand;
        // on screen the stroke comes out about 2 * pxF(1) wide.
        QPen pen(QColor(0xFFFF8C00u), 2 * 24 / size * pxF(1));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(flameOutline());
    }

private:
    bool m_lit;
    int m_paints = 0;
};

namespace {

class DayPill : public QWidget {
public:
    DayPill(const QString& letter, DayState state, bool today) : m_letter(letter), m_state(state), m_today(today) {
        setFixedHeight(px(34));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Indexed by the enum's value, so the names must keep the order of DayState and grow with
        // it.
        static const char* names[] = {"done", "missed", "rest", "todayPending", "future"};
        setProperty("dayState", QString::fromLatin1(names[int(state)]));
        setObjectName(QStringLiteral("homeStreakDay"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::primary();
        const double bw = std::max(0.5, pxF(AppBorder::width()));
        // A stroke is centred on its edge; the inset of half its width keeps the border inside the
        // widget.
        QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        QColor fill, border, ink;
        int weight = 700;
        switch (m_state) {
        // Leaves the border invalid, which means no outline below, and needs no ink because a tick
        // replaces the letter.
        case DayState::done: fill = accent; break;
        case DayState::missed:
            fill = ClientColors::fg(0.04);
            border = ClientColors::fg(AppBorder::opacity());
            ink = colors::withAlpha(ClientColors::danger(), 0.7);
            break;
        case DayState::todayPending:
            fill = colors::withAlpha(accent, 0.12);
            border = accent;
            ink = accent;
            weight = 800;
            break;
        case DayState::rest:
        case DayState::future:
            fill = ClientColors::fg(0.04);
            // Only a rest day can get the accent here, since a future day is never today.
            border = m_today ? colors::withAlpha(accent, 0.5) : ClientColors::fg(0.08);
            ink = m_state == DayState::rest ? ClientColors::textSecondary()
                                            : (ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor(0x55FFFFFFu));
            break;
        }
        p.setBrush(fill);
        p.setPen(border.isValid() ? QPen(border, bw) : QPen(Qt::NoPen));
        p.drawRoundedRect(r, pxF(10), pxF(10));
        if (m_state == DayState::done) {
            const QColor tick = ClientColors::isLight() ? QColor(0xFF141414u) : QColor(Qt::white);
            const QRectF box(r.center() - QPointF(pxF(8), pxF(8)), QSizeF(pxF(16), pxF(16)));
            HomeSetIcon::paintNamed(p, box, QStringLiteral("check-lg"), tick);
            return;
        }
        p.setPen(ink);
        p.setFont(ui::TextStyle::of(12, weight).font());
        p.drawText(r, Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
    DayState m_state;
    bool m_today;
};

}  // namespace

StreakGemsCard::StreakGemsCard(qint64 streak, QList<CalendarEvent> events, QDate today, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("home-streak"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    setData(streak, std::move(events), today);
}

void StreakGemsCard::setData(qint64 streak, QList<CalendarEvent> events, QDate today) {
    // Until a card exists the content is built whatever the figures. After that a change of date
    // alone is enough to rebuild, because the pills depend on today.
    if (m_card && streak == m_streak && events == m_events && today == m_today) return;
    m_streak = streak;
    m_events = std::move(events);
    m_today = today;
    // The loop below appends, so without this the list would grow by seven on every rebuild.
    m_week.clear();
    HomeCard* card = HomeCard::replaceIn(this, m_card);
    // The parameter was moved from above, so the events have to be read from the member.
    const QList<CalendarEvent>& events_ = m_events;
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(px(18), px(18), px(18), px(18));
    col->setSpacing(0);
    col->setAlignment(Qt::AlignTop);

    const qint64 goal = streak_card::goalDays(streak);
    auto* top = new QHBoxLayout();
    top->setSpacing(0);
    // Replaced on every rebuild, so the count behind flamePaints() starts again from zero.
    m_flame = new StreakFlame(streak >= 1);
    top->addWidget(m_flame, 0, Qt::AlignVCenter);
    top->addSpacing(px(12));
    CountUp::Options o;
    o.style = ui::TextStyle::of(34, 900, streakInk());
    o.style.letterSpacing = -0.5;
    o.durationMs = 900;
    auto* count = new CountUp(double(streak), o);
    count->setObjectName(QStringLiteral("homeStreakCount"));
    top->addWidget(count, 0, Qt::AlignVCenter);
    top->addSpacing(px(8));
    ui::TextStyle caption = ui::TextStyle::of(11, 700, ClientColors::textSecondary());
    caption.letterSpacing = 0.8;
    auto* days = new HomeText(AppLang::t(QStringLiteral("GIORNI DI SERIE")), caption);
    days->setObjectName(QStringLiteral("homeStreakCaption"));
    top->addWidget(days, 1, Qt::AlignVCenter);
    auto* goalCol = new QVBoxLayout();
    goalCol->setSpacing(px(2));
    ui::TextStyle small = ui::TextStyle::of(9, 700, ClientColors::textSecondary());
    small.letterSpacing = 0.8;
    HomeTextOptions right;
    right.alignment = Qt::AlignRight;
    goalCol->addWidget(new HomeText(AppLang::t(QStringLiteral("OBIETTIVO")), small, right));
    auto* goalText = new HomeText(AppLang::tArgs(QStringLiteral("{goal} giorni"), {{QStringLiteral("goal"), goal}}),
                                  ui::TextStyle::of(16, 800, AppColors::primary()), right);
    goalText->setObjectName(QStringLiteral("homeStreakGoal"));
    goalCol->addWidget(goalText);
    top->addLayout(goalCol);
    col->addLayout(top);

    col->addSpacing(px(16));
    auto* pills = new QHBoxLayout();
    pills->setSpacing(px(6));
    // Initials of the Italian weekdays from Monday, in step with weekStart(), which supplies the
    // date for index 0.
    static const char* letters[] = {"L", "M", "M", "G", "V", "S", "D"};
    const QDate monday = streak_card::weekStart(today);
    for (int i = 0; i < 7; ++i) {
        const QDate d = monday.addDays(i);
        const DayState s = streak_card::dayState(events_, d, today);
        m_week.append(s);
        pills->addWidget(new DayPill(QString::fromLatin1(letters[i]), s, d == today));
    }
    col->addLayout(pills);
    col->addSpacing(px(14));
    auto* bar = new HomeProgressBar(streak_card::progress(streak), 6);
    bar->setObjectName(QStringLiteral("homeStreakBar"));
    col->addWidget(bar);
    col->addSpacing(px(8));
    auto* line = new QHBoxLayout();
    line->setSpacing(0);
    // The flame icon accompanies only the invitation to start a streak.
    if (streak == 0) {
        line->addWidget(new HomeSetIcon(QStringLiteral("fire"), 13, QColor(0xFFFF8C00u)), 0, Qt::AlignVCenter);
        line->addSpacing(px(6));
    }
    auto* message = new HomeText(streak_card::message(streak), ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
    message->setObjectName(QStringLiteral("homeStreakMessage"));
    line->addWidget(message, 1, Qt::AlignVCenter);
    col->addLayout(line);
}

int StreakGemsCard::flamePaints() const { return m_flame->paints(); }
