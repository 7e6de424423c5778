// The dashboard's workout slot: what comes next in the client's split, the
// state of the home workout card and its actions (start today's workout in
// the player, review a finished one, the week schedule, the workout list,
// the overflow menu, the co-op invitation and the exercise details).

#include "screens/client/home/dashboard_cards.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/intent_providers.h"
#include "screens/client/workout/workout_screen.h"
#include "utils/exercise_media.h"
#include "widgets/gym/coop_invite_sheet.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/library/exercise_detail_dialog.h"
#include "widgets/home/home_slots.h"
#include "widgets/home_text.h"
#include "widgets/layout.h"
#include "widgets/shell/surface_openers.h"

#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Anything but an array gives an empty list, and entries that aren't objects are dropped, so later
// ones move up: [a, null, b] yields two items. The order stays, which findNextScheduledWorkout
// needs because it reads days by position.
QList<QJsonObject> mapsOf(const QJsonValue& v) {
    QList<QJsonObject> out;
    for (const QJsonValue& e : v.toArray())
        if (e.isObject()) out.append(e.toObject());
    return out;
}

// Makes ids comparable whatever JSON type carries them: the number 12 and the string "12" both
// become "12". Numbers go through an integer, since QString::number on a double keeps six digits
// and would turn 1234567 into "1.23457e+06".
std::optional<QString> slotIdText(const QJsonValue& v) {
    QString text;
    if (v.isString()) text = v.toString();
    else if (v.isDouble()) text = QString::number(json::clampToInt64(v.toDouble()));
    else if (v.isBool()) text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // An empty string counts as no id, like null, a missing key, an array or an object.
    if (text.isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

// Picks one split, turns it into a list of days, then walks that list from the position given by
// the weekday until a day's id matches a workout with a title. Returns nothing when the bundle has
// no workouts, no splits or no such day.
std::optional<QJsonObject> findNextScheduledWorkout(const QJsonObject& bundle, int weekday) {
    const QList<QJsonObject> workouts = mapsOf(bundle.value(QStringLiteral("workouts")));
    const QList<QJsonObject> splits = mapsOf(bundle.value(QStringLiteral("splits")));
    if (workouts.isEmpty() || splits.isEmpty()) return std::nullopt;
    // The first split stands in when none is marked active; among several active ones the first in
    // the list wins. Only a real JSON true marks a split, not 1 or "true".
    QJsonObject split = splits.first();
    for (const QJsonObject& s : splits)
        if (s.value(QStringLiteral("is_active")).toBool(false) && s.value(QStringLiteral("is_active")).isBool()) {
            split = s;
            break;
        }
    QList<QJsonObject> days = mapsOf(split.value(QStringLiteral("days")));
    const QJsonObject schedule = split.value(QStringLiteral("schedule")).toObject();
    // The schedule map is read only when the split has no usable days list; a list with entries
    // takes precedence.
    if (days.isEmpty() && !schedule.isEmpty()) {
        // The schedule's keys may run from 0 to 6 or from 1 to 7. A "7" settles it for the second
        // form, a "0" for the first; with neither, a "1" selects the second. With base 1, key "1"
        // lands at index 0 and key "7" at index 6.
        int base = 0;
        if (schedule.contains(QStringLiteral("7"))) base = 1;
        else if (schedule.contains(QStringLiteral("0"))) base = 0;
        else if (schedule.contains(QStringLiteral("1"))) base = 1;
        for (int i = 0; i < 7; ++i) {
            QJsonValue value = schedule.value(QString::number(i + base));
            // A schedule entry is either the id itself or an object holding it under workout_id.
            if (value.isObject()) value = value.toObject().value(QStringLiteral("workout_id"));
            // A day without an id is still appended, as null, so the list has seven entries and
            // each index keeps its weekday.
            QJsonObject day;
            if (const auto id = slotIdText(value)) day.insert(QStringLiteral("workout_id"), *id);
            else day.insert(QStringLiteral("workout_id"), QJsonValue::Null);
            days.append(day);
        }
    }
    if (days.isEmpty()) return std::nullopt;
    const int n = int(days.size());
    const int d = std::clamp(weekday, 1, 7);
    // For seven days and weekday 3 the indexes are 3, 4, 5, 6, 0, 1, 2: index 2, the weekday's own
    // place when Monday is at 0, comes last. The modulo also fits shorter lists: with three days
    // and weekday 5 it starts at index 2, then goes 0, 1, 2 and round again. The early return
    // above keeps n from being zero.
    for (int k = 0; k < 7; ++k) {
        const QJsonObject& day = days.at((d + k) % n);
        const std::optional<QString> id = slotIdText(day.value(QStringLiteral("workout_id")));
        if (!id) continue;
        for (const QJsonObject& w : workouts) {
            // Both sides are optionals, so a workout without an id never equals the day's id and
            // is passed over.
            if (slotIdText(w.value(QStringLiteral("id"))) != id) continue;
            const QJsonValue title = w.value(QStringLiteral("title"));
            if (title.isString() && !title.toString().isEmpty()) return w;
            break;  // the first entry with the id decides
        }
    }
    return std::nullopt;
}

// The order of the tests matters: today's workout outranks the next one, and the trainer counts
// only when there is neither. A completed value other than a JSON true, such as 1 or "true",
// leaves the state at today.
HomeWorkoutState homeWorkoutStateFor(const ClientProfile& profile, const std::optional<QJsonObject>& next) {
    if (profile.todaysWorkout) {
        const QJsonValue completed = profile.todaysWorkout->value(QStringLiteral("completed"));
        return completed.isBool() && completed.toBool() ? HomeWorkoutState::done : HomeWorkoutState::today;
    }
    if (next) return HomeWorkoutState::rest;
    return profile.trainerId && !profile.trainerId->isEmpty() ? HomeWorkoutState::waitingTrainer : HomeWorkoutState::noPlan;
}

namespace {

// For display, not for ids: 45 reads "45" and 45.5 reads "45.5", while a bool, array or object
// gives an empty text.
QString slotTextOf(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble());
    return {};
}

void openWeekSchedule(QWidget* context, core::ProviderContainer& c) {
    platform::runDetached(showSurfaceSheet(context, c, QStringLiteral("WeekScheduleSheet"),
                                           AppLang::t(QStringLiteral("La tua settimana"))));
}

// A workout opens the builder for editing and is passed on under the key "workout"; without one
// that key is left out and the title asks to create.
void openBuilder(QWidget* context, core::ProviderContainer& c, const std::optional<QJsonObject>& workout) {
    QVariantMap values;
    if (workout) values.insert(QStringLiteral("workout"), workout->toVariantMap());
    platform::runDetached(showSurfaceSheet(context, c, QStringLiteral("WorkoutBuilderPage"),
                                           workout ? AppLang::t(QStringLiteral("Modifica allenamento"))
                                                   : AppLang::t(QStringLiteral("Crea allenamento")),
                                           values));
}

// The workout and title are taken by value because the coroutine is still running after its caller
// has returned. The context is a plain pointer, so a QPointer watches it across the wait.
QCoro::Task<void> confirmStart(QWidget* context, QJsonObject workout, QString title) {
    QPointer<QWidget> alive(context);
    auto* content = new QWidget();
    auto* col = ui::vbox({});
    content->setLayout(col);
    auto* line = ui::text(AppLang::t(QStringLiteral("Il player ti guida serie per serie, con i recuperi e il cronometro.")),
                          ui::TextStyle::of(14, 400, ClientColors::textSecondary()));
    line->setObjectName(QStringLiteral("homeStartConfirmText"));
    line->setWordWrap(true);
    col->addWidget(line);
    AppDialogOptions<QString> options;
    // Each handler copies the route, because the buttons are pressed long after this builder has
    // returned and its reference parameter is gone.
    options.actionsBuilder = [](const DialogRoute<QString>& route) {
        auto* change = new AppActionButton(AppLang::t(QStringLiteral("Cambia")), [route] { route.pop(QStringLiteral("change")); },
                                           AppActionVariant::neutral);
        change->setObjectName(QStringLiteral("homeStartChange"));
        auto* start = new AppActionButton(AppLang::t(QStringLiteral("Inizia")), [route] { route.pop(QStringLiteral("start")); },
                                          AppActionVariant::primary);
        start->setObjectName(QStringLiteral("homeStartGo"));
        return QList<QWidget*>{change, start};
    };
    const QString heading = AppLang::tArgs(QStringLiteral("Vuoi iniziare \"{title}\"?"), {{QStringLiteral("title"), title}});
    const std::optional<QString> choice = co_await showAppDialog<QString>(context, heading, content, std::move(options));
    // The context may have been deleted while the dialog was open, so it is tested before use. A
    // dialog that ends without a choice changes nothing.
    if (!alive || !choice) co_return;
    if (*choice == QLatin1String("change")) dashboardGo(QStringLiteral("/workouts"));
    else if (*choice == QLatin1String("start")) openWorkoutSession(alive, workout);
}

// The anchor is the overflow button itself, which can disappear while the menu is open; hence the
// QPointer and the test after the wait. Whether today holds a workout decides between the edit and
// create rows.
QCoro::Task<void> showMenu(QWidget* anchor, core::ProviderContainer* c, std::optional<QJsonObject> today) {
    QPointer<QWidget> alive(anchor);
    QList<AppMenuEntry> entries;
    if (today) entries << ctxMenuRow(AppLang::t(QStringLiteral("Modifica allenamento")), QStringLiteral("edit"));
    else entries << ctxMenuRow(AppLang::t(QStringLiteral("Crea allenamento")), QStringLiteral("create"));
    entries << ctxMenuRow(AppLang::t(QStringLiteral("I miei allenamenti")), QStringLiteral("list"))
            << ctxMenuRow(AppLang::t(QStringLiteral("Visualizza scheda")), QStringLiteral("view"));
    const QRect below = menuBelow(anchor);
    // Lines the menu up with the anchor's right edge: with right() at 331, the rectangle covers
    // 111 to 330.
    const QRect at(below.right() - 220, below.top(), 220, below.height());
    AppMenuConstraints limits;
    limits.minWidth = 200;
    const std::optional<QVariant> choice = co_await showAppMenu(anchor, entries, at, limits);
    if (!alive || !choice) co_return;
    const QString key = choice->toString();
    if (key == QLatin1String("edit")) openBuilder(alive, *c, today);
    else if (key == QLatin1String("create")) openBuilder(alive, *c, std::nullopt);
    else if (key == QLatin1String("list")) dashboardGo(QStringLiteral("/workouts"));
    else if (key == QLatin1String("view")) openWeekSchedule(alive, *c);
}

// The overflow button of the card header.
class OverflowButton : public FocusPressable {
public:
    explicit OverflowButton(const QColor& color) : m_color(color) {
        setObjectName(QStringLiteral("homeWorkoutMenu"));
        setFixedSize(px(32), px(24));
        setAccessibleName(AppLang::t(QStringLiteral("Altro")));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The centre is taken from a QRectF because QRect::center() rounds down: a 32 by 24 button
        // would give (15, 11) instead of (16, 12). At scale 1 the 20-pixel icon then starts at (6,
        // 2).
        const QRectF box(QRectF(rect()).center() - QPointF(pxF(10), pxF(10)), QSizeF(pxF(20), pxF(20)));
        HomeSetIcon::paintNamed(p, box, QStringLiteral("three-dots"), m_color);
        paintFocusMark(p, QRectF(rect()), 8);
    }

private:
    QColor m_color;
};

// The card's inputs from the bundle and the client's workouts; `holder` is
// the card, the context of every action.
HomeWorkoutCardArgs workoutArgs(const HomeSlotArgs& a, const std::shared_ptr<QPointer<QWidget>>& holder) {
    core::ProviderContainer* c = &a.container;
    const std::optional<QJsonObject> today = a.profile.todaysWorkout;
    const core::AsyncValue<QJsonObject> bundle = c->read(clientWorkoutsProvider);
    // Until the bundle has a value there is no next workout, so a client without a workout today
    // gets waitingTrainer or noPlan, not rest.
    const std::optional<QJsonObject> next = bundle.hasValue() ? findNextScheduledWorkout(bundle.value()) : std::nullopt;
    HomeWorkoutCardArgs args;
    args.state = homeWorkoutStateFor(a.profile, next);
    if (today) {
        const QJsonValue t = today->value(QStringLiteral("title"));
        // Only a missing or null title becomes "Workout"; an empty string stays empty.
        args.title = t.isUndefined() || t.isNull() ? QStringLiteral("Workout") : slotTextOf(t);
        args.exercises = mapsOf(today->value(QStringLiteral("exercises")));
        const QJsonValue duration = today->value(QStringLiteral("duration"));
        const QJsonValue difficulty = today->value(QStringLiteral("difficulty"));
        if (!duration.isUndefined() && !duration.isNull()) args.duration = slotTextOf(duration);
        // The backend's level keys ("intermediate") read as the program's words ("Intermedio"); other texts as sent.
        if (!difficulty.isUndefined() && !difficulty.isNull()) args.difficulty = exercise_media::formatDifficulty(slotTextOf(difficulty));
    }
    args.nextWorkout = next;
    args.actionKey = QStringLiteral("homeTourWorkout");
    // Copied into locals so the callback keeps the state and title the card was given, independent
    // of args, which is returned.
    const HomeWorkoutState state = args.state;
    const QString title = args.title;
    args.onPrimary = [holder, c, state, today, title] {
        QWidget* context = holder->data();
        if (!context) return;
        // Dereferencing today relies on homeWorkoutStateFor, which returns today or done only when
        // the profile has a workout for today.
        switch (state) {
        case HomeWorkoutState::today: platform::runDetached(confirmStart(context, *today, title)); break;
        case HomeWorkoutState::done: {
            QVariantMap values{{QStringLiteral("workout"), today->toVariantMap()}};
            platform::runDetached(showSurfaceSheet(context, *c, QStringLiteral("WorkoutPreviewPage"), title, values));
            break;
        }
        case HomeWorkoutState::rest: openWeekSchedule(context, *c); break;
        case HomeWorkoutState::noPlan:
            // The tick is raised before the navigation, so it is already set when the workouts
            // page is requested; waitingTrainer goes to the same page without it.
            bumpTick(*c, pendingShowSplitsTabProvider);
            dashboardGo(QStringLiteral("/workouts"));
            break;
        case HomeWorkoutState::waitingTrainer: dashboardGo(QStringLiteral("/workouts")); break;
        }
    };
    if (today) {
        args.onCoop = [holder, c] {
            if (QWidget* context = holder->data())
                platform::runDetached(showCoopModal(context, *c));
        };
        args.onExerciseTap = [holder](const QJsonObject& exercise) {
            if (QWidget* context = holder->data()) platform::runDetached(showExerciseDetailDialog(context, exercise));
        };
    }
    // Without a plan the header gets no menu. In rest and waitingTrainer the menu appears with
    // today empty, so it offers to create a workout.
    if (state != HomeWorkoutState::noPlan) {
        args.headerTrailing = [c, today](const QColor& color) -> QWidget* {
            auto* button = new OverflowButton(color);
            QPointer<QWidget> self(button);
            button->setOnPressed([self, c, today] {
                if (self) platform::runDetached(showMenu(self, c, today));
            });
            return button;
        };
    }
    return args;
}

QWidget* buildWorkoutSlot(const HomeSlotArgs& a) {
    // The holder is still empty while the card is constructed and is filled right after, before a
    // press can reach a callback.
    auto holder = std::make_shared<QPointer<QWidget>>();
    auto* card = new HomeWorkoutCard(workoutArgs(a, holder));
    *holder = card;
    return card;
}

// A new bundle or a new list of workouts: the card shows the state they give.
bool updateWorkoutSlot(QWidget* view, const HomeSlotArgs& a) {
    auto* card = qobject_cast<HomeWorkoutCard*>(view);
    if (!card) return false;
    // The card exists here, so the new holder starts out filled. All callbacks are made anew with
    // the arguments, because the old ones hold the earlier state and workout.
    card->setArgs(workoutArgs(a, std::make_shared<QPointer<QWidget>>(card)));
    return true;
}

// The constant exists for its initialiser, which registers the slot while the program's statics
// are set up. registerSlot therefore can't count on statics of other source files being ready, as
// their order is not fixed.
const bool kWorkoutSlotRegistered = [] {
    HomeSlots::registerSlot(QString::fromLatin1(home_slot::workout), buildWorkoutSlot, updateWorkoutSlot);
    return true;
}();

}  // namespace
