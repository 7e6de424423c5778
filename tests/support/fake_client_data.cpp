/*
 * Builds the JSON answers of the client-facing routes of a fake gym and registers those routes on
 * it. addClientDemoRoutes creates or obtains the stores (quest ticks, workouts, bookings,
 * weigh-ins, changed days, photos) and hands them to the handlers as shared pointers, so what one
 * request changes the next one reads. The helpers in client_demo hold no state of their own: they
 * merge the gym's world, those stores and fixed tables into a fresh answer per call. The demo
 * client gets the made-up quests, week and photos, while other accounts get what the world and the
 * stores hold for them. Handlers capture the gym by reference or pointer, so it must outlive its
 * routes.
 */
#include "support/fake_client_data.h"

#include "core/wall_clock.h"
#include "support/fake_gym_world.h"
#include "support/fake_demo_media.h"

#include "support/fake_booking_data.h"
#include "support/fake_chat_groups_data.h"
#include "support/fake_diet_data.h"
#include "support/fake_client_plans.h"
#include "support/fake_courses_data.h"
#include "support/fake_client_workouts.h"
#include "support/fake_chat.h"
#include "support/fake_community_data.h"
#include "support/fake_gym.h"
#include "support/fake_progress_data.h"
#include "support/fake_workout_session_data.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

#include <QHash>
#include <algorithm>
#include <QMap>
#include <QSet>
#include <memory>
#include <optional>

namespace fake {

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace client_demo {

// The username that unlocks the fixed demo content; the comparison is exact, case included.
const QString kDemoClient = QStringLiteral("demo.client");

// A call without an account counts as not being the demo client.
bool isDemoClient(const GymCall& call) { return call.account && call.account->username == kDemoClient; }

// Today's quests of the demo client and what each account ticked
// ("/api/client/quest/toggle"); ticked quests add their gems.
struct DemoQuest {
    // UTF-8, so it has to be read with QString::fromUtf8.
    const char* text;
    // Gems gained by ticking the quest and lost again by unticking it.
    int xp;
    // The state the day starts in. Its gems are already part of kDemoBaseGems, so QuestLog::gems
    // counts only departures from it.
    bool completed;
};
// The position in this table is the "quest_index" of the toggle route and the index into
// QuestLog's lists, so reordering the rows changes which quest an index ticks.
const DemoQuest kDemoQuests[] = {
    {"Completa l'allenamento di oggi", 30, false},
    {"Bevi almeno 2 litri d'acqua", 10, true},
    {"Registra tutti i pasti della giornata", 15, false},
    {"Fai 8.000 passi", 20, false},
    {"Stretching serale di 10 minuti", 10, false},
};
// The total with the quests as the table has them, the 10 gems of the one already completed
// included.
constexpr int kDemoBaseGems = 340;
// Keeps only what differs from the table: a user who never toggled a quest has no entry and gets
// the table's defaults.
struct QuestLog {
    // The toggle route stores a complete list, one entry per row of kDemoQuests, which keeps the
    // indexing in gems() and dailyQuests() in range.
    QHash<QString, QList<bool>> ticked;  // by user id
    // Returns a copy, so a caller that changes it has to insert it back into ticked for the change
    // to last.
    QList<bool> of(const QString& userId) const {
        if (ticked.contains(userId)) return ticked.value(userId);
        QList<bool> out;
        for (const DemoQuest& q : kDemoQuests) out.append(q.completed);
        return out;
    }
    // The demo client's gems with the quests ticked since the morning.
    int gems(const QString& userId) const {
        // With the defaults the sum stays 340. Ticking the first quest gives 340 + 30 = 370;
        // unticking the water quest instead gives 340 - 10 = 330.
        int g = kDemoBaseGems;
        const QList<bool> now = of(userId);
        // The difference of the two flags is 1 for a newly ticked quest, -1 for one unticked since
        // the start and 0 for one left alone.
        for (int i = 0; i < now.size(); ++i) g += (int(now.at(i)) - int(kDemoQuests[i].completed)) * kDemoQuests[i].xp;
        return g;
    }
};
using QuestLogPtr = std::shared_ptr<QuestLog>;

// Pairs each row of the table with the user's tick at the same index.
QJsonArray dailyQuests(const QuestLog& log, const QString& userId) {
    QJsonArray out;
    const QList<bool> now = log.of(userId);
    for (int i = 0; i < now.size(); ++i)
        out.append(QJsonObject{{"text", QString::fromUtf8(kDemoQuests[i].text)}, {"xp", kDemoQuests[i].xp}, {"completed", now.at(i)}});
    return out;
}

// Today moved by the offset, as "yyyy-MM-dd"; a negative offset lies in the past. Dates made this
// way keep the demo content around the current day whenever it runs.
QString isoDay(int offsetDays) { return core::currentDate().addDays(offsetDays).toString(Qt::ISODate); }

QString stamp(int offsetDays, const char* time) {
    return isoDay(offsetDays) + QLatin1Char('T') + QLatin1String(time) + QLatin1Char('Z');
}

QJsonObject macro(double current, double target) { return {{"current", current}, {"target", target}}; }

// The fallback hours for an account whose gym is not found in the world; otherwise clientBundle
// sends the gym's own. Days count from 0 to 6, with shorter hours on day 5 and none on day 6,
// which therefore has no "open" or "close".
QJsonArray openingHours() {
    QJsonArray week;
    for (int day = 0; day < 7; ++day) {
        if (day == 6) {
            week.append(QJsonObject{{"day", day}, {"closed", true}});
        } else if (day == 5) {
            week.append(QJsonObject{{"day", day}, {"closed", false}, {"open", "09:00"}, {"close", "18:00"}});
        } else {
            week.append(QJsonObject{{"day", day}, {"closed", false}, {"open", "06:30"}, {"close", "23:00"}});
        }
    }
    return week;
}

// The event has a date but no time field, so titles that need an hour carry it in their text, as
// in "Pilates @ 18:30". The title is read as UTF-8, the type as Latin-1.
QJsonObject calendarEvent(int id, int dayOffset, const char* title, const char* type, bool completed) {
    return {{"id", id}, {"date", isoDay(dayOffset)}, {"title", QString::fromUtf8(title)},
            {"type", QString::fromLatin1(type)}, {"completed", completed}};
}

// A course event whose reminders can be switched, for every lesson of its course.
QJsonObject withReminders(QJsonObject event, const char* courseId, bool muted) {
    // The event is taken by value and returned, so that the call can wrap calendarEvent inside an
    // initializer list.
    event.insert("course_id", QString::fromLatin1(courseId));
    event.insert("reminders_muted", muted);
    return event;
}

// An appointment event the calendar can cancel.
QJsonObject withAppointment(QJsonObject event, const char* appointmentId) {
    event.insert("appointment_id", QString::fromLatin1(appointmentId));
    event.insert("reminders_muted", false);
    return event;
}

QJsonObject withUser(QJsonObject event, const char* id, const char* username, const char* name) {
    event.insert("with_user", QJsonObject{{"id", QString::fromLatin1(id)}, {"username", QString::fromLatin1(username)},
                                          {"name", QString::fromUtf8(name)}});
    return event;
}

// A missing number is sent as JSON null, which keeps the key in the profile.
QJsonValue orNullNumber(std::optional<double> v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

// Puts the profile together in layers, where a later insert replaces an earlier value: world and
// account first, then the diet plan, then the wizard answers. The calendar and today's workout
// follow. The call must carry an account, since it is dereferenced at once.
QJsonObject clientBundle(FakeGym& gym, const GymCall& call, DietStore& diets, const QuestLog& quests, ClientWorkoutStore& plans,
                         const BookingStore& bookings, const ProgressStore& progressStore) {
    const GymAccount& a = *call.account;
    const bool demo = isDemoClient(call);
    // The first gym counts as the member's home; value(0) gives an empty string for an account
    // without gyms.
    const QString gymId = a.gymIds.value(0);
    // The member's facts in the gym: the same the professionals and the desk read.
    const WorldMember* me = worldMemberOf(gym, a);
    const WorldGym* home = worldGymOf(gym, a);
    // Null both when the member is unknown and when no body data is held, so the fields below need
    // a single check.
    const WorldBody* body = me && me->body ? &*me->body : nullptr;
    // The four targets written here are replaced by the diet plan's figures further down. Unknown
    // height, gender, goal, activity level and birth date become null; unknown streak and gems
    // become 0.
    QJsonObject profile{{"name", a.fullName()},
                              {"email", a.email},
                              {"streak", me ? me->streak : 0},
                              {"gems", demo ? quests.gems(a.userId) : me ? me->gems : 0},
                              {"health_score", demo ? 78.5 : 0},
                              {"weight", orNullNumber(profileWeightOf(progressStore, a))},
                              {"weight_goal", orNullNumber(profileGoalOf(progressStore, a))},
                              {"height_cm", body && body->heightCm > 0 ? QJsonValue(body->heightCm) : QJsonValue()},
                              {"gender", me ? (me->female ? "female" : "male") : QJsonValue()},
                              {"fitness_goal", body && !body->fitnessGoal.isEmpty() ? QJsonValue(body->fitnessGoal) : QJsonValue()},
                              {"activity_level", body && !body->activityLevel.isEmpty() ? QJsonValue(body->activityLevel) : QJsonValue()},
                              {"date_of_birth", me && me->birthDate.isValid() ? QJsonValue(me->birthDate.toString(Qt::ISODate)) : QJsonValue()},
                              {"calories_target", 2200},
                              {"protein_target", 150},
                              {"carbs_target", 250},
                              {"fat_target", 70},
                              {"bio", a.bio ? *a.bio : demo ? QStringLiteral("Tre allenamenti a settimana, niente scuse.") : QString()},
                              {"profile_picture", a.profilePicture ? QJsonValue(*a.profilePicture) : QJsonValue(QJsonValue::Null)},
                              {"onboarding_completed_at", "2026-01-12T18:20:00Z"},
                              {"gym_id", gymId}};
    // What the client set up in the diet wizards.
    const DietStore::Client& diet = diets.of(a);
    // insert() overwrites the existing key, so the plan's value is the one sent.
    profile.insert("calories_target", diet.plan.calories);
    profile.insert("protein_target", diet.plan.protein);
    profile.insert("carbs_target", diet.plan.carbs);
    profile.insert("fat_target", diet.plan.fat);
    // For this account alone the fixed onboarding date gives way to the real state: null until the
    // diet store has an onboardedAt, then that moment.
    if (a.username == QLatin1String("demo.nuovo"))
        profile.insert("onboarding_completed_at", diet.onboardedAt ? QJsonValue(*diet.onboardedAt) : QJsonValue());
    // Runs last so that the client's own answers win over the world's facts and the plan's
    // targets. An answered weight is used only while the progress store has none for this account.
    for (auto it = diet.answers.begin(); it != diet.answers.end(); ++it) {
        if (it.key() == QLatin1String("weight") && profileWeightOf(progressStore, a)) continue;  // the weigh-ins lead
        profile.insert(it.key(), it.value());
    }
    // Looks a professional up among the home gym's staff. An unknown id or a missing gym gives
    // null, which the isObject() checks below turn into an absent key.
    const auto pro = [&](const QString& id) -> QJsonValue {
        const WorldStaff* t = home ? home->staff(id) : nullptr;
        if (!t) return QJsonValue();
        return QJsonObject{{"id", t->id}, {"name", t->name()}, {"profile_picture", t->picture.isEmpty() ? QJsonValue() : QJsonValue(t->picture)}};
    };
    const QJsonValue trainer = me ? pro(me->trainerId) : QJsonValue();
    const QJsonValue nutritionist = me ? pro(me->nutritionistId) : QJsonValue();
    const GymInfo* info = gym.gymById(gymId);
    // A gym unknown to the fake server shows its id in place of a name.
    const QJsonObject gymRow{{"id", gymId}, {"name", info ? info->name : gymId}, {"opening_hours", home ? home->openingHours() : openingHours()}};
    QJsonObject bundle{{"profile", profile},
                       {"gym", gymRow},
                       {"gym_entity_id", gymId},
                       {"has_active_gym_subscription", true},
                       {"can_book_courses", true},
                       {"exercise_video_source", a.exerciseVideoSource},
                       {"progress", diets.progress(a, demo)}};
    // The professionals who follow the member.
    if (trainer.isObject()) bundle.insert("trainer", trainer);
    // Left out rather than sent as null when nobody is found, like "trainer" above.
    if (nutritionist.isObject()) bundle.insert("nutritionist", nutritionist);
    // Read once, because both the calendar title of the demo client and "todays_workout" at the
    // end must speak of the same workout.
    const std::optional<QJsonObject> today = todaysClientWorkout(plans, *call.account);
    if (demo) {
        // Today's entry of the calendar names the workout set for today.
        const QByteArray todayTitle = today && !today->value("title").toString().isEmpty()
                                          ? today->value("title").toString().toUtf8()
                                          : QByteArrayLiteral("Spinta - Petto e spalle");
        // Accounts other than the demo client have no "daily_quests" key at all, not an empty
        // list.
        bundle.insert("daily_quests", dailyQuests(quests, a.userId));
        // The offsets are days from today: 501 lies two days back and is completed, 502 is today's
        // workout, the others are still ahead.
        bundle.insert("calendar",
                      QJsonObject{{"events", QJsonArray{calendarEvent(501, -2, "Gambe complete", "workout", true),
                                                        calendarEvent(502, 0, todayTitle.constData(), "workout", false),
                                                        withReminders(calendarEvent(506, 1, "Yoga flow @ 07:30", "course", false), "c-yoga", false),
                                                        calendarEvent(507, 2, "Campo padel 1 · 19:00", "facility_booking", false),
                                                        withReminders(calendarEvent(504, 3, "Pilates @ 18:30", "course", false), "c-pilates", false),
                                                        calendarEvent(509, 6, "Corsa di gruppo al Parco Sempione", "community_event", false)}}});
    } else {
        // The key is present for other accounts too, since the appointments below are added to it.
        bundle.insert("calendar", QJsonObject{{"events", QJsonArray()}});
    }
    // The member's appointments of the next two weeks, as the professionals' agendas hold them.
    QJsonObject calendar = bundle.value("calendar").toObject();
    // They come first in the day, before the bookings of rooms and the gym's events.
    const QJsonArray planned = calendar.value("events").toArray();
    // A new array is needed because the appointments go in front of the events already planned.
    QJsonArray events;
    if (me && home)
        for (const WorldAppointment* ap : home->appointmentsOf(me->id)) {
            // Checks the member on each appointment itself, whatever list appointmentsOf returned.
            if (ap->memberId != me->id) continue;
            // Counted from the world's own day, which the appointment dates belong to.
            const qint64 ahead = home->today.daysTo(ap->date);
            // Both ends are included: 0 (today) and 14 days ahead are kept, -1 and 15 are dropped,
            // and so is an appointment with another status, such as a canceled one.
            if (ahead < 0 || ahead > 14 || (ap->status != QLatin1String("confirmed") && ap->status != QLatin1String("scheduled"))) continue;
            const WorldStaff* pro = home->staff(ap->proId);
            // The title and "with_user" are built from the professional, so an appointment whose
            // professional is unknown is skipped.
            if (!pro) continue;
            // Nutrition visits are titled by their session type, with the plan check as the
            // default; the other kinds are titled by the professional's first name.
            const bool nutrition = ap->kind == QLatin1String("nutrition");
            const QString title = nutrition ? (ap->sessionType == QLatin1String("prima_visita") ? QStringLiteral("Prima visita nutrizionale")
                                               : ap->sessionType == QLatin1String("online")   ? QStringLiteral("Consulenza online")
                                                                                               : QStringLiteral("Controllo piano alimentare"))
                                            : QStringLiteral("Sessione con ") + pro->firstName;
            // The id is 600 plus the number of events kept so far, so skipped appointments leave
            // no gap. It is a position and not a lasting key: once the first appointment is
            // canceled, the one that was 601 is sent as 600.
            QJsonObject e{{"id", 600 + int(events.size())}, {"date", ap->date.toString(Qt::ISODate)}, {"title", title},
                          {"type", nutrition ? "nutrition_appointment" : "appointment"}, {"completed", false},
                          {"with_user", QJsonObject{{"id", pro->id}, {"username", pro->username}, {"name", pro->name()}}}};
            // Only these events carry the id that the cancel route takes; a nutrition visit goes
            // out without it.
            if (!nutrition) {
                e.insert("appointment_id", ap->id);
                e.insert("reminders_muted", false);
            }
            events.append(e);
        }
    // Appended after the 600 ids are given out, so the planned events do not count in that
    // numbering.
    for (const QJsonValue& v : planned) events.append(v);
    // The appointments booked in this run.
    for (const QJsonValue& v : bookedCalendarEvents(bookings, call)) events.append(v);
    // calendar is a copy of the object inside the bundle, so the change has to be written back at
    // both levels.
    calendar.insert("events", events);
    bundle.insert("calendar", calendar);
    // Without a workout for today the key is absent.
    if (today) bundle.insert("todays_workout", *today);
    return bundle;
}

// The flat exercise list of a workout (superset and circuit items included).
QJsonArray flatExercises(const QJsonObject& workout) {
    // Reduces a workout to name, sets and reps, the fields the upcoming days show. A superset of
    // two items yields two entries in the same order, and the superset itself yields none.
    QJsonArray out;
    auto add = [&out](const QJsonObject& e) {
        out.append(QJsonObject{{"name", e.value("name")}, {"sets", e.value("sets")}, {"reps", e.value("reps")}});
    };
    for (const QJsonValue& v : workout.value("exercises").toArray()) {
        const QJsonObject block = v.toObject();
        // "items" is tested first, so a group contributes its items even when it has a name of its
        // own. A block with neither items nor a name is dropped.
        if (block.contains("items")) {
            for (const QJsonValue& item : block.value("items").toArray()) add(item.toObject());
        } else if (!block.value("name").toString().isEmpty()) {
            add(block);
        }
    }
    return out;
}

// Searches the demo library from the start and returns a copy of the first match, or nothing for
// an unknown id.
std::optional<QJsonObject> demoWorkoutById(const QString& id) {
    for (const QJsonValue& w : demoLibraryBundle().value("workouts").toArray())
        if (w.toObject().value("id").toString() == id) return w.toObject();
    return std::nullopt;
}

// Days the clients changed through "/api/client/schedule/day": user id → date → workout id or "rest".
using ScheduleChanges = std::shared_ptr<QHash<QString, QHash<QString, QString>>>;

// dayOfWeek() runs from 1 (Monday) to 7 (Sunday), hence the -1. The date must be valid, because an
// invalid one gives 0.
QString italianWeekday(const QDate& date) {
    static const char* names[] = {"Lunedì", "Martedì", "Mercoledì", "Giovedì", "Venerdì", "Sabato", "Domenica"};
    return QString::fromUtf8(names[date.dayOfWeek() - 1]);
}

// Builds seven days starting today. For each day the client's own change comes first, then, for
// today only, the workout set for today, then the demo plan; what remains is rest.
QJsonObject upcomingDays(const GymCall& call, const ScheduleChanges& changes, ClientWorkoutStore& plans) {
    const bool demo = isDemoClient(call);
    // The demo client's day of today is the workout set for today (the library's "Attiva per oggi").
    const std::optional<QJsonObject> setForToday = demo ? todaysClientWorkout(plans, *call.account) : std::nullopt;
    // A copy of this user's changes, empty for a user without changes.
    const QHash<QString, QString> own = call.account ? changes->value(call.account->userId) : QHash<QString, QString>();
    // The demo client's week: push today, pull in two days, legs in four, push again in six.
    const char* plan[7] = {"w-push", nullptr, "w-pull", nullptr, "w-legs", nullptr, "w-push"};
    QJsonArray days;
    for (int i = 0; i < 7; ++i) {
        const QDate date = core::currentDate().addDays(i);
        const QString key = date.toString(Qt::ISODate);
        // Accounts other than the demo client start from seven rest days, and so do the null
        // places of the plan.
        QString id = demo && plan[i] ? QString::fromLatin1(plan[i]) : QStringLiteral("rest");
        if (own.contains(key)) id = own.value(key);
        // The route that stores changes refuses ids demoWorkoutById cannot find, so the lookup
        // here uses the same rule as the write.
        std::optional<QJsonObject> workout = id == QLatin1String("rest") ? std::nullopt : demoWorkoutById(id);
        // Skipped when the client changed today's entry, so a stored "rest" for today is not
        // overruled by the workout set in the library. Both id and workout are replaced, which
        // keeps "workout_id" and the exercises in step.
        if (i == 0 && !own.contains(key) && setForToday) {
            id = setForToday->value("id").toString();
            workout = setForToday;
        }
        // "is_rest" follows from whether a workout was found, not from the id.
        QJsonObject day{{"date", key},
                        {"day_label", italianWeekday(date)},
                        {"is_today", i == 0},
                        {"is_rest", !workout.has_value()},
                        {"workout_id", id},
                        {"completed", false}};
        if (workout) {
            day.insert("type", "workout");
            day.insert("workout_title", workout->value("title"));
            day.insert("exercises", flatExercises(*workout));
        } else {
            // A rest day still has an "exercises" list, but no "type" and no "workout_title".
            day.insert("exercises", QJsonArray());
        }
        days.append(day);
    }
    return {{"days", days}};
}


// The member's sessions with the gym's trainers, as the trainers' agendas
// hold them: one less than a day away can no longer be cancelled.
QJsonArray appointments(FakeGym& gym, const GymCall& call) {
    QJsonArray out;
    const WorldMember* me = worldMemberOf(gym, *call.account);
    const WorldGym* home = worldGymOf(gym, *call.account);
    // An account without a member or a gym in the world gets an empty list, not an error.
    if (!me || !home) return out;
    for (const WorldAppointment* ap : home->appointmentsOf(me->id)) {
        // Nutrition visits and canceled sessions stay out of this list.
        if (ap->memberId != me->id || ap->kind != QLatin1String("pt") || ap->status == QLatin1String("canceled")) continue;
        const qint64 ahead = home->today.daysTo(ap->date);
        // A session of today (0) is still listed; those of earlier days are not.
        if (ahead < 0) continue;
        QJsonObject row = home->appointmentJson(*ap);
        // The shared row also describes the client and repeats the hours; those keys are taken out
        // here before the member's own fields are added.
        row.remove("client_id");
        row.remove("client_name");
        row.remove("time");
        row.remove("end_time");
        // The reckoning is in whole days. A session tomorrow may be less than 24 hours away, so
        // two days is the first distance that is surely enough. The cancel route uses the same
        // limit, and the two must change together.
        const bool canCancel = ahead >= 2;
        row.insert("can_cancel", canCancel);
        // A session 5 days ahead leaves 4 days to cancel and one 2 days ahead leaves 1; for
        // tomorrow and today the floor keeps the figure at 0.
        row.insert("cancel_days_remaining", int(std::max<qint64>(0, ahead - 1)));
        // The reason is present only when cancelling is blocked.
        if (!canCancel) row.insert("cancel_blocked_reason", QStringLiteral("Mancano meno di 24 ore all'appuntamento."));
        out.append(row);
    }
    return out;
}

// The gym's weekly ranking: the league's members of the caller's gym by
// gems, the caller among them, in display order.
QJsonObject leaderboard(FakeGym& gym, const GymCall& call, const QuestLog& quests) {
    const bool demo = isDemoClient(call);
    const GymAccount& a = *call.account;
    WorldGym* home = worldGymOf(gym, a);
    struct Row {
        QString id;
        QString name;
        int streak;
        int gems;
        QJsonValue picture;
        bool me;
    };
    QList<Row> rows;
    const WorldMember* me = worldMemberOf(gym, a);
    // The caller is added first and unconditionally, so they appear even with 0 gems or without a
    // gym in the world.
    rows.append({a.userId, a.fullName(), me ? me->streak : 0, demo ? quests.gems(a.userId) : me ? me->gems : 0,
                 a.profilePicture ? QJsonValue(*a.profilePicture) : QJsonValue(), true});
    if (home)
        for (int i = 0; i < home->regularMembers; ++i) {
            const WorldMember& m = home->members.at(i);
            // The caller is skipped here because their row is already in the list, with the quest
            // gems counted for the demo client.
            if (m.gems <= 0 || m.id == a.userId || m.left) continue;
            rows.append({m.id, m.name(), m.streak, m.gems, QJsonValue::Null, false});
        }
    // Stable, so equal gems keep their order of insertion: the caller stands ahead of a member
    // with the same gems, and tied members keep the gym's order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.gems > y.gems; });
    QJsonArray users;
    // Ranks are plain positions: two rows with 340 gems each get different ranks, not a shared
    // one.
    int rank = 0;
    for (const Row& r : rows)
        users.append(QJsonObject{{"rank", ++rank}, {"name", r.name}, {"streak", r.streak}, {"gems", r.gems}, {"isCurrentUser", r.me},
                                 {"profile_picture", r.picture}, {"user_id", r.id}});
    const QJsonArray tiers{QJsonObject{{"level", 1}, {"name", "Bronze"}, {"color", "#D97706"}},
                           QJsonObject{{"level", 2}, {"name", "Silver"}, {"color", "#9CA3AF"}},
                           QJsonObject{{"level", 3}, {"name", "Gold"}, {"color", "#EAB308"}},
                           QJsonObject{{"level", 4}, {"name", "Platinum"}, {"color", "#22D3EE"}},
                           QJsonObject{{"level", 5}, {"name", "Diamond"}, {"color", "#A78BFA"}}};
    // The league is the same for each caller; the gems in the rows do not move the tier.
    const QJsonObject league{{"current_tier", QJsonObject{{"name", "Gold"}, {"level", 3}}},
                             {"all_tiers", tiers},
                             {"advance_count", 5}};
    // Fixed as well: the demo client stands at 3 of 4, the others at 0.
    const QJsonObject challenge{{"title", QStringLiteral("4 allenamenti in 7 giorni")},
                                {"progress", demo ? 3 : 0},
                                {"target", 4},
                                {"reward_gems", 250}};
    return {{"users", users}, {"league", league}, {"weekly_challenge", challenge}};
}

// Another member's public profile ("/api/client/member/:id"): a member of
// one of the caller's gyms.
std::optional<QJsonObject> memberProfile(FakeGym& gym, const GymCall& call, const QString& id) {
    // Tries the caller's gyms in order and returns the first match, so nobody outside them can be
    // looked up.
    for (const QString& g : call.account->gymIds) {
        const WorldMember* m = gym.world().gym(g).member(id);
        // Someone who left one gym, or is only a guest or day visitor there, may still be found as
        // a member of the next.
        if (!m || m->left || m->guest || m->dayVisitor) continue;
        // The score is made up from the streak, so it stays the same between calls. A streak of 12
        // gives 84 % 40 = 4, so 59; for streaks from 0 upwards it lies between 55 and 94.
        return QJsonObject{{"id", id}, {"name", m->name()}, {"username", m->username},
                           {"streak", m->streak}, {"gems", m->gems}, {"bio", m->bio},
                           {"health_score", 55 + (m->streak * 7) % 40},
                           {"profile_picture", m->picture.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(m->picture)}};
    }
    return std::nullopt;
}

// The members of a gym: its regular members in the demo world, in the gym's
// order (every seventeenth made-up member shows only a username).
QJsonArray gymMembers(FakeGym& gym, const QString& gymId) {
    QJsonArray members;
    const WorldGym& g = gym.world().gym(gymId);
    for (int i = 0; i < g.regularMembers; ++i) {
        const WorldMember& m = g.members.at(i);
        // The index still advances past members who left, so a departure does not shift which of
        // the others are shown without a name.
        if (m.left) continue;
        QJsonObject member{{"id", m.id}, {"username", m.username}};
        // Indexes 16, 33, 50 and so on have no "name" key, unless the member has an account.
        if (m.hasAccount || i % 17 != 16) member.insert(QStringLiteral("name"), m.name());
        members.append(member);
    }
    return members;
}

// The demo client's progress photos: fourteen over six months, front, side
// and back most months, the first ones tagged INIZIO, one close-up with a tag
// of the client's own and one without a date; the best of each pose starred.
struct DemoProgressPhoto {
    // A photo with -1 gets no "photo_date", and its file name uses 200 in place of the days:
    // "physique-back-200.jpg".
    int daysAgo;  // -1: no date
    // Goes into the file name only; it is not sent as a field.
    const char* pose;
    const char* category;  // nullptr: untagged
    bool favourite;
};
// Ids follow from the order of the rows, so a new row belongs at the end if the existing ids are
// to stay the same.
const DemoProgressPhoto kDemoProgressPhotos[] = {
    {2, "front", "FRONT", true},    {2, "side", "SIDE", false},      {3, "back", "BACK", false},
    {31, "front", "FRONT", false},  {31, "side", "SIDE", false},     {33, "back", "back", false},
    {62, "front", "FRONT", false},  {64, "arm", "Bicipiti", false},  {93, "front", "FRONT", false},
    {95, "side", "SIDE", true},     {124, "front", nullptr, false},  {176, "front", "INIZIO", true},
    {176, "side", "INIZIO", false}, {-1, "back", nullptr, false},
};

// Rebuilt from the table on each call; accounts other than the demo client get an empty list.
QJsonObject physiquePhotos(bool demo) {
    QJsonArray photos;
    if (demo) {
        int n = 0;
        for (const DemoProgressPhoto& d : kDemoProgressPhotos) {
            // The fourteen rows get the ids 700 to 713. The delete route recognises them by this
            // same range.
            const qint64 id = 700 + n++;
            // The file name carries the pose and how far along the client is (the picture shows it).
            const QString file = QStringLiteral("physique-%1-%2.jpg").arg(QString::fromLatin1(d.pose)).arg(d.daysAgo < 0 ? 200 : d.daysAgo);
            QJsonObject photo{{"id", id}, {"photo_id", id}, {"photo_url", demoMediaPath(file)}, {"is_favorite", d.favourite},
                              {"title", "Foto Progressi"}};
            // The sign is turned because isoDay counts forward: 31 days ago is isoDay(-31).
            if (d.daysAgo >= 0) photo.insert("photo_date", isoDay(-d.daysAgo));
            // An untagged photo has no "category" key rather than a null one.
            if (d.category) photo.insert("category", QString::fromUtf8(d.category));
            photos.append(photo);
        }
    }
    return {{"photos", photos}};
}

// Lets the delete route work out the last demo id without knowing the table.
int demoProgressPhotoCount() { return int(std::size(kDemoProgressPhotos)); }

}  // namespace client_demo

QJsonObject clientWorkoutsSeed(bool demoClient) {
    // Other accounts start with both lists present and empty.
    if (!demoClient) return {{"workouts", QJsonArray()}, {"splits", QJsonArray()}};
    return demoLibraryBundle();
}

// Cuts a page out of a list. Without "limit" the whole list is returned, even if an "offset" was
// sent. With five rows, limit 2 and offset 4 the page holds just the last row.
QJsonArray pageOfList(const QJsonArray& all, const RecordedRequest& request) {
    const std::optional<QString> limitText = request.queryValue(QStringLiteral("limit"));
    if (!limitText) return all;
    // A negative limit is raised to 0, and text that is no number reads as 0; both give an empty
    // page.
    const qsizetype limit = std::max<qsizetype>(0, limitText->toLongLong());
    // A missing, unreadable or negative offset starts at the first row; one past the end gives an
    // empty page.
    const qsizetype offset = std::max<qsizetype>(0, request.queryValue(QStringLiteral("offset")).value_or(QString()).toLongLong());
    QJsonArray page;
    for (qsizetype i = offset; i < all.size() && i < offset + limit; ++i) page.append(all.at(i));
    return page;
}

void addClientDemoRoutes(FakeGym& gym) {
    using namespace client_demo;
    FakeGym* diets = &gym;
    addDietRoutes(gym);
    // One log serves the data, toggle and leaderboard routes, so a ticked quest changes the gems
    // in all three answers.
    const QuestLogPtr quests = std::make_shared<QuestLog>();
    // The workout routes create this store. It is also handed to the gym and read by the data and
    // upcoming-days routes, so they see the workout set for today.
    const std::shared_ptr<ClientWorkoutStore> plans = addClientWorkoutRoutes(gym);
    gym.setClientWorkouts(plans);
    // Created here and passed to the booking routes, so that an appointment booked there turns up
    // in the calendar and the appointment list below and can be cancelled.
    const BookingStorePtr bookings = std::make_shared<BookingStore>();
    addBookingDemoRoutes(gym, bookings);
    const std::shared_ptr<ProgressStore> weights = addProgressDemoRoutes(gym);
    // The diet store is asked for at each request, not when the route is added.
    gym.route("GET", "/api/client/data", [diets, quests, plans, bookings, weights](const GymCall& call) {
        return Reply::json(clientBundle(*diets, call, diets->dietStore(), *quests, *plans, *bookings, *weights));
    });
    gym.route("POST", "/api/client/quest/toggle", [quests](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QJsonValue index = body.value("quest_index");
        const QJsonValue completed = body.value("completed");
        // Nobody else has quests, so this comes before the body is checked: others get 404 even
        // for a malformed request.
        if (!isDemoClient(call)) return Reply::detail(404, QStringLiteral("No quests today"));
        QList<bool> now = quests->of(call.account->userId);
        // The type is tested first because toInt() gives 0 for a missing value, which would
        // otherwise tick the first quest.
        if (!index.isDouble() || !completed.isBool() || index.toInt() < 0 || index.toInt() >= now.size())
            return Reply::detail(422, QStringLiteral("quest_index and completed required"));
        now[index.toInt()] = completed.toBool();
        // Stores the whole list, not just the changed entry; from here on the table's defaults no
        // longer apply to this user.
        quests->ticked.insert(call.account->userId, now);
        return Reply::json(QJsonObject{{"status", "ok"}, {"gems", quests->gems(call.account->userId)}});
    });
    gym.route("GET", "/api/client/member/:id", [&gym](const GymCall& call) {
        if (std::optional<QJsonObject> p = memberProfile(gym, call, call.param("id"))) {
            // The chat knows the relation between the two users. Its fields are laid over the
            // profile, and its picture replaces the world's unless it is empty.
            const QJsonObject friendship = gym.chat().friendshipFields(call.account->userId, call.param("id"));
            for (auto it = friendship.begin(); it != friendship.end(); ++it) p->insert(it.key(), it.value());
            const QString picture = gym.chat().person(call.param("id")).picture;
            if (!picture.isEmpty()) p->insert("profile_picture", picture);
            return Reply::json(*p);
        }
        return Reply::detail(404, QStringLiteral("Member not found"));
    });
    // Filled by the PUT route below and read by the upcoming days; kept in memory only, as long as
    // the routes exist.
    const ScheduleChanges changes = std::make_shared<QHash<QString, QHash<QString, QString>>>();
    gym.route("GET", "/api/client/schedule/upcoming",
              [changes, plans](const GymCall& call) { return Reply::json(upcomingDays(call, changes, *plans)); });
    gym.route("PUT", "/api/client/schedule/day", [changes](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        // Parsed and written out again, so that the stored key has the same form as the one
        // upcomingDays looks up.
        const QDate date = QDate::fromString(body.value("date").toString(), Qt::ISODate);
        const QString id = body.value("workout_id").toString();
        if (!date.isValid()) return Reply::detail(422, QStringLiteral("Data non valida"));
        // "rest" is not an id of the library and is therefore let through before the lookup.
        if (id != QLatin1String("rest") && !demoWorkoutById(id)) return Reply::detail(404, QStringLiteral("Allenamento non trovato"));
        (*changes)[call.account->userId].insert(date.toString(Qt::ISODate), id);
        return Reply::json(QJsonObject{{"status", "updated"}, {"date", date.toString(Qt::ISODate)}, {"workout_id", id}});
    });
    gym.route("GET", "/api/client/appointments", [&gym, bookings](const GymCall& call) {
        // The world's sessions come first, then those booked through the booking routes.
        QJsonArray rows = appointments(gym, call);
        for (const QJsonValue& v : bookedTrainerAppointments(*bookings, call)) rows.append(v);
        return Reply::json(rows);
    });
    gym.route("POST", "/api/appointments/:id/cancel", [&gym, bookings](const GymCall& call) {
        const QString id = call.param("id");
        // Appointments booked in this run live in the booking store and not in the world, so that
        // store is tried first; only an id it does not cancel goes on to the world's agenda.
        if (cancelBookedAppointment(*bookings, call, id)) return Reply::json(QJsonObject{{"status", "cancelled"}, {"id", id}});
        // Only the member's own appointment, once, and not within a day of it.
        WorldGym* home = worldGymOf(gym, *call.account);
        WorldAppointment* ap = home ? home->appointment(id) : nullptr;
        // Someone else's appointment gets the same answer as an unknown id, and so does a second
        // cancellation of the same one.
        if (!ap || ap->memberId != call.account->userId || ap->status == QLatin1String("canceled"))
            return Reply::detail(404, QStringLiteral("Appuntamento non trovato"));
        // The counterpart of "can_cancel" in appointments(): tomorrow (1) is refused, two days
        // ahead is accepted.
        if (home->today.daysTo(ap->date) < 2) return Reply::detail(400, QStringLiteral("Mancano meno di 24 ore all'appuntamento."));
        // Changes the world's own record, so the calendar and the appointment list drop it at the
        // next request. The world spells the status with one l, and the filters above compare with
        // that spelling; the "cancelled" in the answer is separate.
        ap->status = QStringLiteral("canceled");
        return Reply::json(QJsonObject{{"status", "cancelled"}, {"id", id}});
    });
    gym.route("POST", "/api/client/calendar/events/:id/reminders", [](const GymCall& call) {
        const QJsonValue enabled = call.request.jsonObject().value("enabled");
        if (!enabled.isBool()) return Reply::detail(422, QStringLiteral("enabled required"));
        // The request speaks of enabling and the event of muting, so the flag is turned round:
        // enabled true answers "reminders_muted" false.
        return Reply::json(QJsonObject{{"id", call.param("id").toLongLong()}, {"reminders_muted", !enabled.toBool()}});
    });
    gym.route("GET", "/api/leaderboard/data",
              [&gym, quests](const GymCall& call) { return Reply::json(leaderboard(gym, call, *quests)); });
    // Photos registered in this run, by user, on top of the demo's own.
    struct ProgressLog {
        // In the order they were registered. A deleted photo stays here and is only hidden through
        // the set below.
        QHash<QString, QJsonArray> photos;               // user -> registered photos
        // Deletion is a mark because the demo photos are rebuilt from the table on each request
        // and could not be removed otherwise.
        QHash<QString, QSet<qint64>> deleted;            // user -> photo ids taken away
        // Shared by all users and well above the demo range of 700 to 713, so a new photo cannot
        // take the id of a demo one.
        qint64 nextPhotoId = 900;
    };
    auto progress = std::make_shared<ProgressLog>();
    gym.route("GET", "/api/physique/photos", [progress](const GymCall& call) {
        const QString user = call.account->userId;
        QJsonArray photos;
        QJsonArray all = physiquePhotos(isDemoClient(call)).value("photos").toArray();
        for (const QJsonValue& v : progress->photos.value(user)) all.append(v);
        // The marks are applied after both sources are joined, so one filter covers demo and
        // registered photos alike.
        for (const QJsonValue& v : all)
            if (!progress->deleted.value(user).contains(v.toObject().value("id").toInteger())) photos.append(v);
        return Reply::json(QJsonObject{{"photos", photos}});
    });
    gym.route("POST", "/api/physique/photo/complete", [progress](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString path = body.value("object_path").toString();
        const QString date = body.value("photo_date").toString();
        // The date is checked by parsing but stored as the text that was sent.
        if (path.isEmpty() || !QDate::fromString(date, Qt::ISODate).isValid())
            return Reply::detail(422, QStringLiteral("object_path e photo_date sono obbligatori"));
        // Built from the Host header, so the picture's address leads back to the server the client
        // has just reached, whatever port it runs on.
        const QString origin = QStringLiteral("http://") + QString::fromLatin1(call.request.header("host").value_or("127.0.0.1"));
        const qint64 id = progress->nextPhotoId++;
        QJsonObject photo{{"id", id},
                          {"photo_id", id},
                          {"photo_url", QString(origin + "/storage/v1/object/public/progress-photos/" + path)},
                          {"photo_date", date},
                          {"is_favorite", false}};
        // An untagged photo stays untagged.
        if (body.value("category").isString()) photo.insert("category", body.value("category").toString());
        if (body.value("title").isString()) photo.insert("title", body.value("title").toString());
        // operator[] creates the user's list at the first photo.
        progress->photos[call.account->userId].append(photo);
        return Reply::json(photo);
    });
    gym.route("DELETE", "/api/physique/photo/:id", [progress](const GymCall& call) {
        const QString user = call.account->userId;
        const qint64 id = call.param("id").toLongLong();
        // The demo ids count only for the demo client; for another account 700 is unknown.
        bool known = isDemoClient(call) && id >= 700 && id < 700 + demoProgressPhotoCount();
        // Looks only through the caller's own photos, so another user's id ends in the 404 below.
        for (const QJsonValue& v : progress->photos.value(user)) known = known || v.toObject().value("id").toInteger() == id;
        // An id already marked counts as gone, so deleting twice answers 404 the second time.
        if (!known || progress->deleted.value(user).contains(id)) return Reply::detail(404, QStringLiteral("Foto non trovata"));
        progress->deleted[user].insert(id);
        return Reply::json(QJsonObject{{"status", "deleted"}});
    });
    gym.route("GET", "/api/client/gym-members", [&gym](const GymCall& call) {
        // Without "gym_id" the caller's first gym is used.
        const QString gymId = call.request.queryValue("gym_id").value_or(call.account->gymIds.value(0));
        return Reply::json(pageOfList(gymMembers(gym, gymId), call.request));
    });
}

}  // namespace fake
