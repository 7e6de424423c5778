/*
 * Merges the training schedule and the calendar events into seven days starting today, and shows
 * them as tappable rows under a summary line. A change of homeWeekScheduleProvider and a new list
 * given to setEvents() both lead to rebuild(), which reads the schedule again, has buildHomeWeek()
 * merge it with m_events and puts a newly built panel into m_host. The merging, title splitting
 * and subtitle functions touch no widget and depend on their arguments and the current language.
 * Taps on a row or on the header link go through m_openCalendar.
 */
#include "widgets/home/home_week_panel.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "providers/client_service_provider.h"
#include "providers/swr.h"
#include "services/client_service.h"
#include "widgets/shell/client_surface_page.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/home_panel_bits.h"
#include "widgets/home_placeholders.h"
#include "widgets/home/home_slots.h"
#include "widgets/shell/surface_openers.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

QString toString(HomeWeekKind kind) {
    switch (kind) {
    case HomeWeekKind::workout: return QStringLiteral("HomeWeekKind.workout");
    case HomeWeekKind::course: return QStringLiteral("HomeWeekKind.course");
    case HomeWeekKind::appointment: return QStringLiteral("HomeWeekKind.appointment");
    case HomeWeekKind::other: return QStringLiteral("HomeWeekKind.other");
    }
    // Reached only by a value outside the enumerators. With no default case, the compiler can warn
    // when a new kind is missing from the switch.
    return {};
}

// Splits at the last separator, so a name may contain one itself: "Yoga @ Sala 2 @ 18:30" gives
// "Yoga @ Sala 2" and "18:30". Without a separator, or with one at the very start, the title comes
// back whole and without a time.
QPair<QString, std::optional<QString>> splitCourseTitle(const QString& title) {
    const QString sep = QStringLiteral(" @ ");
    const qsizetype at = title.lastIndexOf(sep);
    if (at > 0) return {title.left(at).trimmed(), title.mid(at + sep.size()).trimmed()};
    return {title, std::nullopt};
}

// Returns seven days in date order, today first, including days without items. An absent schedule
// and an empty one differ: without a schedule the workouts are taken from the events, while an
// empty schedule means no workouts at all, even if the events list some.
QList<HomeWeekDay> buildHomeWeek(const QDateTime& now, const std::optional<QList<QJsonObject>>& schedule,
                                 const QList<CalendarEvent>& events) {
    // The day is the local one: 23:30 UTC in a zone two hours ahead already counts as the next
    // date.
    const QDate today = now.toLocalTime().date();
    QHash<QString, QJsonObject> byDate;
    if (schedule)
        for (const QJsonObject& entry : *schedule) {
            const QJsonValue date = entry.value(QStringLiteral("date"));
            if (date.isUndefined() || date.isNull()) continue;
            // One entry is kept per date, and a later one replaces an earlier one. The text must
            // equal what isoDate() gives for the day, otherwise the entry is never found.
            byDate.insert(date.isString() ? date.toString() : date.toVariant().toString(), entry);
        }
    QList<HomeWeekDay> week;
    for (int offset = 0; offset < 7; ++offset) {
        HomeWeekDay day;
        day.date = today.addDays(offset);
        const QString key = isoDate(day.date);
        if (!schedule) {
            for (const CalendarEvent& e : events)
                if (e.date == key && e.type == QLatin1String("workout"))
                    day.items.append({HomeWeekKind::workout, e.title, std::nullopt, e.completed});
        } else if (auto it = byDate.constFind(key); it != byDate.constEnd()) {
            const QJsonObject& s = *it;
            // Only a real JSON true marks a rest day; a missing, null or numeric is_rest does not.
            // The same strict test decides whether the workout is completed.
            if (s.value(QStringLiteral("is_rest")) != QJsonValue(true) &&
                s.value(QStringLiteral("type")).toString() == QLatin1String("workout")) {
                const QJsonValue title = s.value(QStringLiteral("workout_title"));
                // Only a missing or null title gets the default word; an empty string is kept as
                // it is.
                const QString text = title.isUndefined() || title.isNull()
                                         ? QStringLiteral("Allenamento")
                                         : (title.isString() ? title.toString() : title.toVariant().toString());
                day.items.append({HomeWeekKind::workout, text, std::nullopt,
                                  s.value(QStringLiteral("completed")) == QJsonValue(true)});
            }
        }
        // Gathered apart from the workouts so that the sort below cannot move a workout from the
        // front. DayRow shows just two items, so the order decides what stays visible.
        QList<HomeWeekItem> others;
        for (const CalendarEvent& e : events) {
            // Workout events fall through the chain below, because the schedule or the branch for
            // its absence has already dealt with them. Types not named here are left out.
            if (e.date != key) continue;
            if (e.type == QLatin1String("course")) {
                const auto [title, time] = splitCourseTitle(e.title);
                others.append({HomeWeekKind::course, title, time, false});
            } else if (e.type == QLatin1String("appointment") || e.type == QLatin1String("nutrition_appointment")) {
                // By name where the backend gives one, else by the user name.
                const QString who = e.withUserName.value_or(e.withUserUsername.value_or(QString()));
                // The user name is tried only when the name is absent. If the result is empty, the
                // item reads just "Appuntamento".
                others.append({HomeWeekKind::appointment,
                               who.isEmpty() ? AppLang::t(QStringLiteral("Appuntamento"))
                                             : AppLang::tArgs(QStringLiteral("Appuntamento con {n}"), {{"n", who}}),
                               std::nullopt, false});
            } else if (e.type == QLatin1String("facility_booking") || e.type == QLatin1String("community_event")) {
                others.append({HomeWeekKind::other, e.title, std::nullopt, false});
            }
        }
        // Only courses carry a time here. Times are compared as text, which follows the clock for
        // two-digit hours: "08:30" comes before "18:30", and both before the "99" that stands in
        // for no time. The stable sort keeps untimed items in the order of the events.
        std::stable_sort(others.begin(), others.end(), [](const HomeWeekItem& a, const HomeWeekItem& b) {
            return a.time.value_or(QStringLiteral("99")) < b.time.value_or(QStringLiteral("99"));
        });
        day.items.append(others);
        week.append(day);
    }
    return week;
}

// A count of zero is left out and one gets its own singular text: 3 and 1 give "3 allenamenti · 1
// impegno", 0 and 2 give "2 impegni". With nothing planned it returns the same words that
// rebuild() shows while loading.
QString homeWeekSubtitle(int workouts, int others) {
    if (workouts == 0 && others == 0) return AppLang::t(QStringLiteral("I prossimi sette giorni"));
    QStringList parts;
    if (workouts == 1) parts << AppLang::t(QStringLiteral("1 allenamento"));
    else if (workouts > 1) parts << AppLang::tArgs(QStringLiteral("{n} allenamenti"), {{"n", workouts}});
    if (others == 1) parts << AppLang::t(QStringLiteral("1 impegno"));
    else if (others > 1) parts << AppLang::tArgs(QStringLiteral("{n} impegni"), {{"n", others}});
    return parts.join(QStringLiteral(" · "));
}

namespace {

// One entry line: icon, time, title, "+n".
QWidget* itemLine(const HomeWeekItem& item, int more) {
    auto* line = new QWidget();
    line->setObjectName(QStringLiteral("homeWeekItem"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(6));
    const bool workout = item.kind == HomeWeekKind::workout;
    const QColor iconColor = workout ? AppColors::primary() : home_ink::secondary();
    // Done is tested before the kind, so a completed workout shows the tick instead of the muscle
    // icon, but keeps the accent colour of a workout.
    if (item.done) {
        row->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 14, iconColor), 0, Qt::AlignVCenter);
    } else if (workout) {
        row->addWidget(new IconsaxIcon(QStringLiteral("muscle3"), 14, iconColor), 0, Qt::AlignVCenter);
    } else if (item.kind == HomeWeekKind::course) {
        row->addWidget(new HomeSetIcon(QStringLiteral("people"), 14, iconColor), 0, Qt::AlignVCenter);
    } else if (item.kind == HomeWeekKind::appointment) {
        row->addWidget(new AppGlyphIcon(AppIcons::calendar, 14, iconColor), 0, Qt::AlignVCenter);
    } else {
        row->addWidget(new HomeSetIcon(QStringLiteral("clock"), 14, iconColor), 0, Qt::AlignVCenter);
    }
    if (item.time) {
        ui::TextStyle ts = ui::TextStyle::of(12.5, 700, home_ink::primary());
        auto* time = ui::text(*item.time, ts);  // the app font's figures are tabular
        time->setObjectName(QStringLiteral("homeWeekItemTime"));
        row->addWidget(time);
    }
    ui::TextStyle title = ui::TextStyle::of(12.5, workout ? 700 : 400, item.done ? home_ink::secondary() : home_ink::primary());
    QLabel* label = homeElided(item.title, title);
    label->setObjectName(QStringLiteral("homeWeekItemTitle"));
    if (item.done) {
        // The label's font is copied, changed and set again, because font() gives read-only
        // access.
        QFont f = label->font();
        f.setStrikeOut(true);
        label->setFont(f);
    }
    row->addWidget(label, 1);
    // The number of items that did not fit in the day row; zero adds no label.
    if (more > 0) {
        auto* plus = ui::text(QStringLiteral("+%1").arg(more), ui::TextStyle::of(11, 600, home_ink::secondary()));
        plus->setObjectName(QStringLiteral("homeWeekMore"));
        row->addWidget(plus);
    }
    return line;
}

// A day row: weekday and day number, divider, up to two entries or "Riposo";
// today tinted with the accent, others lit while hovered.
class DayRow : public QWidget {
public:
    // The content is fixed at construction. A row is never updated with another day; rebuild()
    // makes new rows instead.
    DayRow(const HomeWeekDay& day, bool today) : m_today(today) {
        setObjectName(today ? QStringLiteral("homeWeekToday") : QStringLiteral("homeWeekDay"));
        setAttribute(Qt::WA_Hover);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(10), px(7), px(10), px(7));
        row->setSpacing(0);
        auto* left = new QWidget();
        // A fixed width keeps the dividers of all rows in one line, whatever the length of the
        // weekday or the number.
        left->setFixedWidth(px(38));
        auto* lc = new QVBoxLayout(left);
        lc->setContentsMargins(0, 0, 0, 0);
        lc->setSpacing(0);
        const QColor accent = AppColors::primary();
        auto* weekday = ui::text(today ? AppLang::t(QStringLiteral("OGGI")) : home_names::weekdayShortUpper(day.date.dayOfWeek()),
                                 ui::TextStyle::of(10, 800, today ? accent : home_ink::secondary()));
        weekday->setObjectName(QStringLiteral("homeWeekWeekday"));
        auto* number = ui::text(QString::number(day.date.day()), ui::TextStyle::of(19, 800, today ? accent : home_ink::primary()));
        number->setObjectName(QStringLiteral("homeWeekDayNumber"));
        lc->addWidget(weekday);
        lc->addWidget(number);
        row->addWidget(left, 0, Qt::AlignVCenter);
        row->addSpacing(px(10));
        auto* divider = new HomeInnerBlock(0.5, today ? colors::withAlpha(accent, 0.30) : ClientColors::fg(0.08));
        divider->setFixedSize(px(1), px(30));
        row->addWidget(divider, 0, Qt::AlignVCenter);
        row->addSpacing(px(10));
        auto* entries = new QVBoxLayout();
        entries->setContentsMargins(0, 0, 0, 0);
        entries->setSpacing(px(4));
        if (day.items.isEmpty()) {
            auto* rest = new QHBoxLayout();
            rest->setSpacing(px(6));
            rest->addWidget(new HomeSetIcon(QStringLiteral("moon"), 13, home_ink::tertiary()));
            auto* label = ui::text(AppLang::t(QStringLiteral("Riposo")), ui::TextStyle::of(12.5, 500, home_ink::tertiary()));
            label->setObjectName(QStringLiteral("homeWeekRest"));
            rest->addWidget(label, 1);
            entries->addLayout(rest);
        } else {
            // At most two items are shown, and the last of them carries the count of the rest:
            // with five items the first line gets 0 and the second 5 - 2 = 3, shown as "+3". With
            // one or two items the count is 0.
            const int shown = int(std::min<qsizetype>(2, day.items.size()));
            for (int i = 0; i < shown; ++i)
                entries->addWidget(itemLine(day.items.at(i), i == shown - 1 ? int(day.items.size()) - shown : 0));
        }
        row->addLayout(entries, 1);
        m_anim = new QVariantAnimation(this);
        m_anim->setDuration(140);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_hoverShown = v.toDouble();
            update();
        });
    }
    bool hovered() const { return m_hover; }

protected:
    void enterEvent(QEnterEvent*) override { setHover(true); }
    void leaveEvent(QEvent*) override { setHover(false); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = pxF(12);
        const QColor accent = AppColors::primary();
        // Today's tint is constant and wins over the hover fill. On other days the fill follows
        // the animation, so halfway through the fade its alpha is 0.0175.
        if (m_today) {
            p.setPen(QPen(colors::withAlpha(accent, 0.35), 1.0));
            p.setBrush(colors::withAlpha(accent, ClientColors::isLight() ? 0.07 : 0.10));
            p.drawRoundedRect(box, r, r);
        } else if (m_hoverShown > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(ClientColors::fg(0.035 * m_hoverShown));
            p.drawRoundedRect(box, r, r);
        }
    }

private:
    // Repeated calls with the same state are ignored. For today the state is still recorded, so
    // hovered() stays correct, but no fade runs because paintEvent() would not show it. The fade
    // starts at the strength now on screen, so a pointer that leaves early causes no jump.
    void setHover(bool on) {
        if (m_hover == on) return;
        m_hover = on;
        if (m_today) return;
        if (HomeMotion::reduceOf(this)) {
            m_hoverShown = on ? 1 : 0;
            update();
            return;
        }
        m_anim->stop();
        m_anim->setStartValue(m_hoverShown);
        m_anim->setEndValue(on ? 1.0 : 0.0);
        m_anim->start();
    }
    bool m_today;
    bool m_hover = false;
    double m_hoverShown = 0;
    QVariantAnimation* m_anim;
};

}  // namespace

// Sets up only the empty host and the callbacks; content comes from rebuild(). The container is
// held by reference and must outlive the panel.
HomeWeekPanel::HomeWeekPanel(core::ProviderContainer& container, QList<CalendarEvent> events, QWidget* parent)
    : QWidget(parent), m_container(container), m_events(std::move(events)) {
    setObjectName(QStringLiteral("homeWeekPanel"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_host = new HomePanelHost(QStringLiteral("home-panel-week"));
    box->addWidget(m_host);
    // The guarded pointer turns null when the panel is destroyed, so a callback that fires late
    // returns instead of using a dead panel.
    QPointer<HomeWeekPanel> self(this);
    // Shared by both ways into the calendar: a day row passes its date, the header link passes
    // none.
    m_openCalendar = [self](std::optional<QDate> day) {
        if (!self) return;
        showCalendarSheet(self, self->m_container, day);
    };
    // The value handed to the callback is ignored because rebuild() reads the provider itself;
    // setEvents() can therefore use the same path without having a schedule at hand.
    container.watch(homeWeekScheduleProvider, this, [this](const core::AsyncValue<QList<QJsonObject>>&) { rebuild(); });
}

// An equal list is dropped, since a rebuild replaces every row and would lose a hover fade in
// progress.
void HomeWeekPanel::setEvents(QList<CalendarEvent> events) {
    if (events == m_events) return;
    m_events = std::move(events);
    rebuild();
}

// Chooses between three bodies: a skeleton, a message for an empty week, or the seven rows. The
// options are filled along the way, because the subtitle depends on the counted items.
void HomeWeekPanel::rebuild() {
    const core::AsyncValue<QList<QJsonObject>> schedule = m_container.read(homeWeekScheduleProvider);
    HomePanelOptions o;
    o.title = AppLang::t(QStringLiteral("La tua settimana"));
    o.linkLabel = AppLang::t(QStringLiteral("Calendario"));
    QPointer<HomeWeekPanel> self(this);
    o.onLink = [self] {
        if (self && self->m_openCalendar) self->m_openCalendar(std::nullopt);
    };
    o.padding = QMargins(18, 16, 12, 14);
    // Cleared first so that no earlier week remains in m_days while the skeleton is shown.
    m_days.clear();
    QWidget* body;
    // The skeleton appears only before there is a first value. While a refresh runs over an
    // existing value, the rows stay on screen.
    if (schedule.isLoading() && !schedule.hasValue()) {
        o.subtitle = AppLang::t(QStringLiteral("I prossimi sette giorni"));
        body = new HomeSkeletonList(5, 38);
    } else {
        // The clock is read on each rebuild, so the first day is the date at that moment. When
        // valueOpt() is empty, buildHomeWeek() takes the workouts from the events.
        m_days = buildHomeWeek(core::currentDateTime(), schedule.valueOpt(), m_events);
        // The conditional below picks which of the two counters is raised. Every item counts, also
        // those a row hides behind "+n".
        int workouts = 0, others = 0;
        for (const HomeWeekDay& d : m_days)
            for (const HomeWeekItem& i : d.items) (i.kind == HomeWeekKind::workout ? workouts : others)++;
        o.subtitle = homeWeekSubtitle(workouts, others);
        // A week without items gets one message here, not seven rows that all read "Riposo".
        if (workouts == 0 && others == 0) {
            body = new HomePanelEmpty(AppIcons::calendar, AppLang::t(QStringLiteral("Settimana libera")),
                                      AppLang::t(QStringLiteral("Allenamenti in programma, lezioni prenotate e appuntamenti "
                                                                "dei prossimi sette giorni compaiono qui.")));
            body->setObjectName(QStringLiteral("home-week-empty"));
        } else {
            body = new QWidget();
            body->setObjectName(QStringLiteral("home-week-days"));
            auto* column = new QVBoxLayout(body);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(px(4));
            for (int i = 0; i < m_days.size(); ++i) {
                // Copied for the tap callback, since m_days is cleared and filled again by the
                // next rebuild.
                const QDate date = m_days.at(i).date;
                // The first index is today because buildHomeWeek() starts at offset 0.
                auto* row = new DayRow(m_days.at(i), i == 0);
                column->addWidget(new Pressable(row, [self, date] {
                    if (self && self->m_openCalendar) self->m_openCalendar(date);
                }, 0.985));
            }
        }
    }
    m_host->setContent(new HomePanel(o, body));
}

namespace {

// Registers a creator and an updater. The updater passes new events to an existing panel, which
// keeps its schedule watch, and returns false if the view is not a HomeWeekPanel.
const bool homeWeekRegistered = [] {
    HomeSlots::registerSlot(QString::fromLatin1(home_slot::weekPanel), [](const HomeSlotArgs& a) -> QWidget* {
        return new HomeWeekPanel(a.container, a.profile.calendarEvents);
    }, [](QWidget* view, const HomeSlotArgs& a) {
        auto* panel = qobject_cast<HomeWeekPanel*>(view);
        if (panel) panel->setEvents(a.profile.calendarEvents);
        return panel != nullptr;
    });
    // Invalidates only the schedule; the events arrive with the profile through the updater.
    HomeSlots::addRefresher([](core::ProviderContainer& c) { c.invalidate(homeWeekScheduleProvider); });
    return true;
}();

}  // namespace
