/*
 * Turns a gym member's profile and the fetched course lessons into one dashboard panel, and
 * registers that panel with the home slots at program start. Free functions do the reasoning
 * (opening state from the weekly hours, choice of lessons, labels) and take the current time or
 * day as an argument where they need one; the widget code lays out what they return. Every change
 * of data or profile ends in `rebuild()`, which makes a new body and hands it to the host widget.
 * The lessons provider is watched only for a client who may book courses, a choice fixed in the
 * constructor, so a profile that changes that right needs a new panel.
 */
#include "widgets/home/home_gym_panel.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "models/gym_hours.h"
#include "providers/client_service_provider.h"
#include "providers/overlay_intents.h"
#include "providers/swr.h"
#include "services/client_service.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/home_panel_bits.h"
#include "widgets/home_placeholders.h"
#include "widgets/home/home_slots.h"
#include "widgets/shell/surface_openers.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// Asks for a window of seven days, today and the six after it, so within one answer a weekday name
// stands for a single date in the row labels.
const core::FutureProvider<QList<QJsonObject>> homeGymLessonsProvider(
    [](core::Ref& ref) -> QCoro::Task<QList<QJsonObject>> {
        swr(ref, std::chrono::seconds(300));
        const auto service = ref.read(clientServiceProvider);
        const QDate today = core::currentDate();
        const QJsonArray reply = co_await ref.guard(service->getGymCourseLessons(isoDate(today), isoDate(today.addDays(6))));
        QList<QJsonObject> lessons;
        // Entries that are not JSON objects are dropped here, so the sorting and the row code can
        // look up keys without checking the type again.
        for (const QJsonValue& v : reply)
            if (v.isObject()) lessons.append(v.toObject());
        co_return lessons;
    },
    {.name = "homeGymLessonsProvider"});

std::optional<HomeGymStatus> gymStatusNow(const std::optional<GymWeek>& hours, const QDateTime& now) {
    // The code below indexes days 0 to 6 directly, so a shorter week gives no status at all rather
    // than a partial one.
    if (!hours || hours->size() < 7) return std::nullopt;
    const QDateTime local = now.toLocalTime();
    // Qt counts Monday as 1 and Sunday as 7, while the week list starts with Monday at 0.
    const int todayIndex = local.date().dayOfWeek() - 1;
    const GymDayHours& today = hours->at(todayIndex);
    const std::optional<int> open = gymTimeToMinutes(today.open);
    std::optional<int> close = gymTimeToMinutes(today.close);
    // A closing time of midnight parses to minute 0, which would lie before any opening. Counted
    // as minute 1440 it ends the day instead: with hours 18:00 to 00:00, 23:30 is minute 1410,
    // below 1440, so the gym is open and the text says "24:00".
    if (close && *close == 0) close = 1440;
    if (!today.closed && open && close) {
        const int minute = local.time().hour() * 60 + local.time().minute();
        // The opening minute counts as open and the closing minute as closed: with 09:00 to 21:00,
        // minute 540 is open, 1259 is open and 1260 is not.
        if (*open <= minute && minute < *close) {
            const QString t = *close == 1440 ? QStringLiteral("24:00") : today.close.value_or(QString());
            return HomeGymStatus{AppLang::tArgs(QStringLiteral("Aperta · chiude alle {t}"), {{"t", t}}), true};
        }
        if (minute < *open)
            return HomeGymStatus{AppLang::tArgs(QStringLiteral("Chiusa · apre alle {t}"), {{"t", *today.open}}), false};
    }
    // Reached when today is closed, is already over or has hours that can't be read. The search
    // runs to i = 7, the same weekday next week: a gym open on Mondays only, looked at on Monday
    // night, finds (0 + 7) % 7 = 0 and announces Monday again. An opening time is enough for a day
    // to count; its closing time isn't looked at.
    for (int i = 1; i <= 7; ++i) {
        const GymDayHours& day = hours->at((todayIndex + i) % 7);
        if (day.closed || !day.open) continue;
        // `weekdayLong` is given Qt's numbering from 1 to 7, hence the + 1 after the modulo.
        const QString d = i == 1 ? AppLang::t(QStringLiteral("domani")) : home_names::weekdayLong((todayIndex + i) % 7 + 1);
        return HomeGymStatus{AppLang::tArgs(QStringLiteral("Chiusa · apre {d} alle {t}"), {{"d", d}, {"t", *day.open}}), false};
    }
    // No day of the coming week has an opening time, so the text names none.
    return HomeGymStatus{AppLang::t(QStringLiteral("Chiusa")), false};
}

namespace {

// Gives any JSON value a text form for sorting. A missing or null value becomes the word "null",
// which sorts after digits, so a lesson without a date ends up behind the dated ones instead of in
// front as an empty text would.
QString jsonText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isUndefined() || v.isNull()) return QStringLiteral("null");
    return v.toVariant().toString();
}

}  // namespace

// Only an explicit `false` under "bookable" drops a lesson. A missing key reads as undefined,
// which differs from `false`, so that lesson stays.
QList<QJsonObject> upcomingLessons(const QList<QJsonObject>& lessons) {
    QList<QJsonObject> kept;
    for (const QJsonObject& l : lessons)
        if (l.value(QStringLiteral("bookable")) != QJsonValue(false)) kept.append(l);
    // Comparing text gives the order in time as long as dates are "YYYY-MM-DD" and times have
    // leading zeros: "2030-01-07 09:30" comes before "2030-01-07 18:00".
    auto key = [](const QJsonObject& l) -> QString {
        return jsonText(l.value(QStringLiteral("date"))) + QLatin1Char(' ') + jsonText(l.value(QStringLiteral("start_time")));
    };
    // The stable sort keeps lessons that start at the same moment in the order of the reply, so
    // the two that are shown don't swap between rebuilds of the same data.
    std::stable_sort(kept.begin(), kept.end(), [&](const QJsonObject& a, const QJsonObject& b) { return key(a) < key(b); });
    return kept.mid(0, 2);
}

// Works on the distance in days, not on the weekday: seen from a Thursday, distance 0 gives
// "oggi", 1 gives "domani" and 2 gives Saturday's name. A date before today also falls through to
// its weekday name.
QString homeGymDayLabel(const QString& date, const QDate& today) {
    const QDate d = QDate::fromString(date, Qt::ISODate);
    if (!d.isValid()) return {};
    const qint64 days = today.daysTo(d);
    if (days == 0) return AppLang::t(QStringLiteral("oggi"));
    if (days == 1) return AppLang::t(QStringLiteral("domani"));
    return home_names::weekdayLong(d.dayOfWeek());
}

// The client's own booking comes before the number of places, so an enrolled client reads
// "Prenotato" even when the lesson has no place left. Without a booking and without a numeric
// count the text is empty, and the row then leaves the state label out.
QString homeLessonStateText(const QJsonObject& lesson) {
    const QString status = lesson.value(QStringLiteral("user_status")).toString();
    if (status == QLatin1String("enrolled")) return AppLang::t(QStringLiteral("Prenotato"));
    if (status == QLatin1String("waitlisted")) return AppLang::t(QStringLiteral("In attesa"));
    const QJsonValue spots = lesson.value(QStringLiteral("spots_available"));
    if (!spots.isDouble()) return {};
    const qint64 n = json::clampToInt64(spots.toDouble());
    if (n == 1) return AppLang::t(QStringLiteral("1 posto"));
    if (n == 0) return AppLang::t(QStringLiteral("Al completo"));
    return AppLang::tArgs(QStringLiteral("{n} posti"), {{"n", n}});
}

namespace {

// The open / closed dot, glowing green while open.
class StatusDot : public QWidget {
public:
    // The 14 unit square just holds the glow, whose radius is 7; the solid dot has radius 4 and is
    // painted after the glow so that it stays on top.
    explicit StatusDot(bool open) : m_open(open) { setFixedSize(px(14), px(14)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = m_open ? ClientColors::success() : home_ink::tertiary();
        const QPointF centre = QRectF(rect()).center();
        if (m_open) {
            QRadialGradient glow(centre, pxF(7));
            glow.setColorAt(0, colors::withAlpha(c, 0.5));
            glow.setColorAt(1, colors::withAlpha(c, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(centre, pxF(7), pxF(7));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(centre, pxF(4), pxF(4));
    }

private:
    bool m_open;
};

QWidget* statusLine(const HomeGymStatus& status) {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("home-gym-status"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(6));
    row->addWidget(new StatusDot(status.open), 0, Qt::AlignVCenter);
    QLabel* text = homeElided(status.text, ui::TextStyle::of(13.5, 600, status.open ? home_ink::primary() : home_ink::secondary()));
    text->setObjectName(QStringLiteral("homeGymStatusText"));
    row->addWidget(text, 1);
    return w;
}

// Builds one tappable card: a tile with time and day on the left, course and trainer in the
// middle, the state on the right. An enrolled lesson takes the accent colour in border, tile, time
// and state together, all from the one `booked` flag. The callback is moved into the returned
// `Pressable`.
QWidget* lessonRow(const QJsonObject& lesson, std::function<void()> onTap) {
    const bool light = ClientColors::isLight();
    const QColor accent = AppColors::primary();
    const bool booked = lesson.value(QStringLiteral("user_status")).toString() == QLatin1String("enrolled");
    auto* card = new HomeInnerBlock(14, ClientColors::fg(light ? 0.015 : 0.03),
                                    booked ? colors::withAlpha(accent, 0.40) : homeInnerBorderColor());
    card->setObjectName(QStringLiteral("homeGymLesson"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(px(8), px(8), px(12), px(8));
    row->setSpacing(px(12));
    auto* tile = new HomeInnerBlock(10, booked ? colors::withAlpha(accent, light ? 0.10 : 0.14) : ClientColors::fg(0.05));
    tile->setFixedSize(px(50), px(44));
    auto* tc = new QVBoxLayout(tile);
    tc->setContentsMargins(px(2), px(4), px(2), px(4));
    tc->setSpacing(0);
    auto* time = ui::text(lesson.value(QStringLiteral("start_time")).toString(),
                          ui::TextStyle::of(13.5, 800, booked ? accent : home_ink::primary()));
    time->setAlignment(Qt::AlignCenter);
    tc->addWidget(time);
    QLabel* day = homeElided(homeGymDayLabel(lesson.value(QStringLiteral("date")).toString()),
                             ui::TextStyle::of(10, 600, home_ink::secondary()));
    day->setAlignment(Qt::AlignCenter);
    day->setObjectName(QStringLiteral("homeGymLessonDay"));
    tc->addWidget(day);
    row->addWidget(tile);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    const QJsonValue name = lesson.value(QStringLiteral("course_name"));
    QLabel* title = homeElided(name.isString() ? name.toString() : AppLang::t(QStringLiteral("Corso")),
                               ui::TextStyle::of(13.5, 700, home_ink::primary()));
    title->setObjectName(QStringLiteral("homeGymLessonName"));
    texts->addWidget(title);
    const QString trainer = lesson.value(QStringLiteral("trainer_name")).toString();
    if (!trainer.isEmpty())
        texts->addWidget(homeElided(AppLang::tArgs(QStringLiteral("con {n}"), {{"n", trainer}}),
                                    ui::TextStyle::of(11.5, 500, home_ink::secondary())));
    row->addLayout(texts, 1);
    const QString state = homeLessonStateText(lesson);
    if (!state.isEmpty()) {
        const bool full = !booked && lesson.value(QStringLiteral("user_status")).toString() != QLatin1String("waitlisted") &&
                          lesson.value(QStringLiteral("spots_available")).isDouble() &&
                          std::trunc(lesson.value(QStringLiteral("spots_available")).toDouble()) == 0;
        auto* s = ui::text(state, ui::TextStyle::of(12, 700, booked ? accent : full ? ClientColors::danger() : home_ink::secondary()));
        s->setObjectName(QStringLiteral("homeGymLessonState"));
        row->addWidget(s);
    }
    return new Pressable(card, std::move(onTap), 0.98);
}

}  // namespace

HomeGymPanel::HomeGymPanel(core::ProviderContainer& container, ClientProfile profile, QWidget* parent)
    : QWidget(parent), m_container(container), m_profile(std::move(profile)) {
    setObjectName(QStringLiteral("homeGymPanel"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_host = new HomePanelHost(QStringLiteral("home-panel-gym"));
    box->addWidget(m_host);
    // With bookable courses the constructor leaves the first build to the watch callback, which
    // also runs the later ones. Otherwise the lessons play no part, so nothing is subscribed and
    // the panel is built once right here.
    if (m_profile.canBookCourses)
        container.watch(homeGymLessonsProvider, this, [this](const core::AsyncValue<QList<QJsonObject>>&) { rebuild(); });
    else
        rebuild();
}

// The booking right is compared before anything else, since the subscription made in the
// constructor can't be changed here; on `false` the old profile is left untouched. An equal
// profile returns `true` without a rebuild, which spares the widgets.
bool HomeGymPanel::setProfile(const ClientProfile& profile) {
    if (profile.canBookCourses != m_profile.canBookCourses) return false;
    if (profile == m_profile) return true;
    m_profile = profile;
    rebuild();
    return true;
}

void HomeGymPanel::openCourses() {
    showCourseBookingSheet(this, m_container);
}

// The tab is set before the navigation, so the value is already there when the community page is
// asked for.
void HomeGymPanel::openGym() {
    m_container.notifier(pendingCommunityTabProvider).set(0);
    homeGo(QStringLiteral("/community"));
}

void HomeGymPanel::rebuild() {
    const std::optional<HomeGymStatus> status = gymStatusNow(m_profile.gymOpeningHours);
    // The link and the lesson rows keep their callbacks in child widgets and options. The guarded
    // pointer turns null when the panel is destroyed, so a late call does nothing.
    QPointer<HomeGymPanel> self(this);
    HomePanelOptions o;
    o.title = AppLang::t(QStringLiteral("La tua palestra"));
    o.subtitle = m_profile.gymName;
    o.padding = QMargins(18, 16, 18, 18);
    if (m_profile.canBookCourses) {
        o.linkLabel = AppLang::t(QStringLiteral("Corsi"));
        o.onLink = [self] {
            if (self) self->openCourses();
        };
    } else {
        o.linkLabel = AppLang::t(QStringLiteral("Apri"));
        o.onLink = [self] {
            if (self) self->openGym();
        };
    }
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("homeGymBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (status) column->addWidget(statusLine(*status));
    if (m_profile.canBookCourses) {
        if (status) column->addSpacing(px(14));
        ui::TextStyle caption = ui::TextStyle::of(10.5, 800, home_ink::secondary());
        caption.letterSpacing = 0.8;
        column->addWidget(ui::text(AppLang::t(QStringLiteral("PROSSIME LEZIONI")), caption));
        column->addSpacing(px(8));
        const core::AsyncValue<QList<QJsonObject>> lessons = m_container.read(homeGymLessonsProvider);
        // The skeleton appears only while there is nothing to show yet. During a reload that still
        // holds earlier lessons, those stay visible instead of flickering to placeholders.
        if (lessons.isLoading() && !lessons.hasValue()) {
            column->addWidget(new HomeSkeletonList(2, 46));
        } else {
            const QList<QJsonObject> next = upcomingLessons(lessons.valueOr({}));
            if (next.isEmpty()) {
                QLabel* none = homeWrapped(AppLang::t(QStringLiteral("Nessuna lezione in calendario nei prossimi giorni.")),
                                           ui::TextStyle::of(12.5, 400, home_ink::secondary()));
                none->setObjectName(QStringLiteral("home-gym-no-lessons"));
                column->addWidget(none);
            } else {
                auto* list = new QWidget();
                list->setObjectName(QStringLiteral("home-gym-lessons"));
                auto* lc = new QVBoxLayout(list);
                lc->setContentsMargins(0, 0, 0, 0);
                lc->setSpacing(px(8));
                for (const QJsonObject& l : next)
                    lc->addWidget(lessonRow(l, [self] {
                        if (self) self->openCourses();
                    }));
                column->addWidget(list);
            }
        }
    } else if (!status) {
        // With neither courses nor hours the body would be empty, so a sentence pointing to the
        // gym's page fills it.
        column->addWidget(homeWrapped(AppLang::t(QStringLiteral("Orari, corsi e novità della tua palestra sono nella sua pagina.")),
                                      ui::TextStyle::of(12.5, 400, home_ink::secondary())));
    }
    m_host->setContent(new HomePanel(o, body));
}

namespace {

// The constant exists for its initializer, which runs at static initialization and registers a
// builder, an updater and a refresher.
const bool homeGymRegistered = [] {
    HomeSlots::registerSlot(QString::fromLatin1(home_slot::gymPanel),
                            [](const HomeSlotArgs& a) -> QWidget* { return new HomeGymPanel(a.container, a.profile); },
                            [](QWidget* view, const HomeSlotArgs& a) {
                                // The updater reports failure for a view of another type and for a
                                // profile that `setProfile` refuses; in both cases the existing
                                // widget can't serve the new arguments.
                                auto* panel = qobject_cast<HomeGymPanel*>(view);
                                return panel && panel->setProfile(a.profile);
                            });
    HomeSlots::addRefresher([](core::ProviderContainer& c) { c.invalidate(homeGymLessonsProvider); });
    return true;
}();

}  // namespace
