#include "support/fake_client_data.h"

#include "core/wall_clock.h"
#include "support/fake_demo_client.h"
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

const QString kDemoClient = QStringLiteral("demo.client");

bool isDemoClient(const GymCall& call) { return call.account && call.account->username == kDemoClient; }

// Today's quests of the demo client and what each account ticked
// ("/api/client/quest/toggle"); ticked quests add their gems.
struct DemoQuest {
    const char* text;
    int xp;
    bool completed;
};
const DemoQuest kDemoQuests[] = {
    {"Completa l'allenamento di oggi", 30, false},
    {"Bevi almeno 2 litri d'acqua", 10, true},
    {"Registra tutti i pasti della giornata", 15, false},
    {"Fai 8.000 passi", 20, false},
    {"Stretching serale di 10 minuti", 10, false},
};
constexpr int kDemoBaseGems = 340;
struct QuestLog {
    QHash<QString, QList<bool>> ticked;  // by user id
    QList<bool> of(const QString& userId) const {
        if (ticked.contains(userId)) return ticked.value(userId);
        QList<bool> out;
        for (const DemoQuest& q : kDemoQuests) out.append(q.completed);
        return out;
    }
    // The demo client's gems with the quests ticked since the morning.
    int gems(const QString& userId) const {
        int g = kDemoBaseGems;
        const QList<bool> now = of(userId);
        for (int i = 0; i < now.size(); ++i) g += (int(now.at(i)) - int(kDemoQuests[i].completed)) * kDemoQuests[i].xp;
        return g;
    }
};
using QuestLogPtr = std::shared_ptr<QuestLog>;

QJsonArray dailyQuests(const QuestLog& log, const QString& userId) {
    QJsonArray out;
    const QList<bool> now = log.of(userId);
    for (int i = 0; i < now.size(); ++i)
        out.append(QJsonObject{{"text", QString::fromUtf8(kDemoQuests[i].text)}, {"xp", kDemoQuests[i].xp}, {"completed", now.at(i)}});
    return out;
}

QString isoDay(int offsetDays) { return core::currentDate().addDays(offsetDays).toString(Qt::ISODate); }

QString stamp(int offsetDays, const char* time) {
    return isoDay(offsetDays) + QLatin1Char('T') + QLatin1String(time) + QLatin1Char('Z');
}

QJsonObject macro(double current, double target) { return {{"current", current}, {"target", target}}; }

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

QJsonObject calendarEvent(int id, int dayOffset, const char* title, const char* type, bool completed) {
    return {{"id", id}, {"date", isoDay(dayOffset)}, {"title", QString::fromUtf8(title)},
            {"type", QString::fromLatin1(type)}, {"completed", completed}};
}

// A course event whose reminders can be switched, for every lesson of its course.
QJsonObject withReminders(QJsonObject event, const char* courseId, bool muted) {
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

QJsonValue orNullNumber(std::optional<double> v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

QJsonObject clientBundle(const GymCall& call, DietStore& diets, const QuestLog& quests, ClientWorkoutStore& plans,
                         const BookingStore& bookings, const ProgressStore& progressStore,
                         const QSet<QString>& cancelledAppointments) {
    const GymAccount& a = *call.account;
    const bool demo = isDemoClient(call);
    const QString gymId = a.gymIds.value(0);
    QJsonObject profile{{"name", a.fullName()},
                              {"email", a.email},
                              {"streak", demo ? demo_client::kStreakDays : 0},
                              {"gems", demo ? quests.gems(a.userId) : 0},
                              {"health_score", demo ? 78.5 : 0},
                              {"weight", orNullNumber(profileWeightOf(progressStore, a))},
                              {"weight_goal", orNullNumber(profileGoalOf(progressStore, a))},
                              {"height_cm", demo_client::kHeightCm},
                              {"gender", "female"},
                              {"fitness_goal", "tonificare"},
                              {"activity_level", "moderato"},
                              {"date_of_birth", demo_client::kBirthDate},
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
    profile.insert("calories_target", diet.plan.calories);
    profile.insert("protein_target", diet.plan.protein);
    profile.insert("carbs_target", diet.plan.carbs);
    profile.insert("fat_target", diet.plan.fat);
    if (a.username == QLatin1String("demo.nuovo"))
        profile.insert("onboarding_completed_at", diet.onboardedAt ? QJsonValue(*diet.onboardedAt) : QJsonValue());
    for (auto it = diet.answers.begin(); it != diet.answers.end(); ++it) {
        if (it.key() == QLatin1String("weight") && profileWeightOf(progressStore, a)) continue;  // the weigh-ins lead
        profile.insert(it.key(), it.value());
    }
    const QJsonObject trainer{{"id", "7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02"},
                              {"name", "Marco Bianchi"},
                              {"profile_picture", demoAvatarOf(QStringLiteral("demo.trainer"))}};
    const QJsonObject nutritionist{{"id", "b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03"},
                                   {"name", "Francesca Ferrari"},
                                   {"profile_picture", demoAvatarOf(QStringLiteral("demo.nutri"))}};
    const QString gymName = gymId == QLatin1String("g3") ? QStringLiteral("Movara Fitness Bologna") : QStringLiteral("Movara Fitness Milano");
    const QJsonObject gym{{"id", gymId}, {"name", gymName}, {"opening_hours", openingHours()}};
    QJsonObject bundle{{"profile", profile},
                       {"gym", gym},
                       {"gym_entity_id", gymId},
                       {"has_active_gym_subscription", true},
                       {"can_book_courses", true},
                       {"exercise_video_source", a.exerciseVideoSource},
                       {"progress", diets.progress(a, demo)}};
    const std::optional<QJsonObject> today = todaysClientWorkout(plans, *call.account);
    if (demo) {
        // Today's entry of the calendar names the workout set for today.
        const QByteArray todayTitle = today && !today->value("title").toString().isEmpty()
                                          ? today->value("title").toString().toUtf8()
                                          : QByteArrayLiteral("Spinta - Petto e spalle");
        bundle.insert("daily_quests", dailyQuests(quests, a.userId));
        bundle.insert("trainer", trainer);
        bundle.insert("nutritionist", nutritionist);
        bundle.insert("calendar",
                      QJsonObject{{"events", QJsonArray{calendarEvent(501, -2, "Gambe complete", "workout", true),
                                                        calendarEvent(502, 0, todayTitle.constData(), "workout", false),
                                                        withReminders(calendarEvent(506, 1, "Yoga flow @ 07:30", "course", false), "c-yoga", false),
                                                        withAppointment(withUser(calendarEvent(503, 2, "Sessione con Marco", "appointment", false),
                                                                                 "7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02", "marco.bianchi", "Marco Bianchi"),
                                                                        "a-71"),
                                                        calendarEvent(507, 2, "Campo padel 1 · 19:00", "facility_booking", false),
                                                        withReminders(calendarEvent(504, 3, "Pilates @ 18:30", "course", false), "c-pilates", false),
                                                        withUser(calendarEvent(508, 4, "Controllo piano alimentare", "nutrition_appointment", false),
                                                                 "b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03", "francesca.ferrari", "Francesca Ferrari"),
                                                        calendarEvent(509, 6, "Corsa di gruppo al Parco Sempione", "community_event", false)}}});
    } else {
        bundle.insert("calendar", QJsonObject{{"events", QJsonArray()}});
    }
    // The appointments booked in this run.
    QJsonObject calendar = bundle.value("calendar").toObject();
    QJsonArray events = calendar.value("events").toArray();
    for (const QJsonValue& v : bookedCalendarEvents(bookings, call)) events.append(v);
    // An appointment the client cancelled leaves the calendar.
    for (qsizetype i = events.size() - 1; i >= 0; --i)
        if (cancelledAppointments.contains(events.at(i).toObject().value("appointment_id").toString())) events.removeAt(i);
    calendar.insert("events", events);
    bundle.insert("calendar", calendar);
    if (today) bundle.insert("todays_workout", *today);
    return bundle;
}

// The flat exercise list of a workout (superset and circuit items included).
QJsonArray flatExercises(const QJsonObject& workout) {
    QJsonArray out;
    auto add = [&out](const QJsonObject& e) {
        out.append(QJsonObject{{"name", e.value("name")}, {"sets", e.value("sets")}, {"reps", e.value("reps")}});
    };
    for (const QJsonValue& v : workout.value("exercises").toArray()) {
        const QJsonObject block = v.toObject();
        if (block.contains("items")) {
            for (const QJsonValue& item : block.value("items").toArray()) add(item.toObject());
        } else if (!block.value("name").toString().isEmpty()) {
            add(block);
        }
    }
    return out;
}

std::optional<QJsonObject> demoWorkoutById(const QString& id) {
    for (const QJsonValue& w : demoLibraryBundle().value("workouts").toArray())
        if (w.toObject().value("id").toString() == id) return w.toObject();
    return std::nullopt;
}

// Days the clients changed through "/api/client/schedule/day": user id → date → workout id or "rest".
using ScheduleChanges = std::shared_ptr<QHash<QString, QHash<QString, QString>>>;

QString italianWeekday(const QDate& date) {
    static const char* names[] = {"Lunedì", "Martedì", "Mercoledì", "Giovedì", "Venerdì", "Sabato", "Domenica"};
    return QString::fromUtf8(names[date.dayOfWeek() - 1]);
}

QJsonObject upcomingDays(const GymCall& call, const ScheduleChanges& changes, ClientWorkoutStore& plans) {
    const bool demo = isDemoClient(call);
    // The demo client's day of today is the workout set for today (the library's "Attiva per oggi").
    const std::optional<QJsonObject> setForToday = demo ? todaysClientWorkout(plans, *call.account) : std::nullopt;
    const QHash<QString, QString> own = call.account ? changes->value(call.account->userId) : QHash<QString, QString>();
    // The demo client's week: push today, pull in two days, legs in four, push again in six.
    const char* plan[7] = {"w-push", nullptr, "w-pull", nullptr, "w-legs", nullptr, "w-push"};
    QJsonArray days;
    for (int i = 0; i < 7; ++i) {
        const QDate date = core::currentDate().addDays(i);
        const QString key = date.toString(Qt::ISODate);
        QString id = demo && plan[i] ? QString::fromLatin1(plan[i]) : QStringLiteral("rest");
        if (own.contains(key)) id = own.value(key);
        std::optional<QJsonObject> workout = id == QLatin1String("rest") ? std::nullopt : demoWorkoutById(id);
        if (i == 0 && !own.contains(key) && setForToday) {
            id = setForToday->value("id").toString();
            workout = setForToday;
        }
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
            day.insert("exercises", QJsonArray());
        }
        days.append(day);
    }
    return {{"days", days}};
}


QJsonArray appointments(bool demo) {
    if (!demo) return {};
    // The session with Marco is paid with the pack; the one with Sara
    // tomorrow morning can no longer be cancelled; Matteo's is paid by card.
    return {QJsonObject{{"id", "a-71"}, {"trainer_id", "7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02"},
                        {"trainer_name", "Marco Bianchi"}, {"date", isoDay(2)}, {"start_time", "18:30"},
                        {"duration", 60}, {"status", "confirmed"}, {"notes", "Tecnica dello stacco"},
                        {"session_type", "Personal Training"}, {"payment_method", "pt_pack"}, {"can_cancel", true},
                        {"cancel_days_remaining", 1}},
            QJsonObject{{"id", "a-74"}, {"trainer_id", "g1-team-1"}, {"trainer_name", "Sara Colombo"}, {"date", isoDay(1)},
                        {"start_time", "07:00"}, {"duration", 60}, {"status", "pending_trainer"},
                        {"session_type", "Pilates individuale"}, {"payment_method", "cash"}, {"payment_status", "unpaid"},
                        {"price", 35}, {"can_cancel", false}, {"cancel_days_remaining", 0},
                        {"cancel_blocked_reason", "Mancano meno di 24 ore all'appuntamento."}},
            QJsonObject{{"id", "a-73"}, {"trainer_id", "g1-team-4"}, {"trainer_name", "Matteo Conti"}, {"date", isoDay(10)},
                        {"start_time", "17:00"}, {"duration", 60}, {"status", "confirmed"},
                        {"session_type", "Valutazione forza"}, {"payment_method", "card"}, {"payment_status", "paid"},
                        {"price", 45}, {"can_cancel", true}, {"cancel_days_remaining", 9}}};
}

// The gym's weekly ranking, already in display order.
struct DemoMember {
    const char* id;
    const char* name;
    int streak;
    int gems;
    const char* bio;
};
const DemoMember kDemoMembers[] = {
    {"g1-m1", "Sara Conti", 41, 1280, "Maratoneta della domenica, CrossFit il resto della settimana."},
    {"g1-m2", "Luca Moretti", 33, 1115, "Powerlifting e caffè. Stacco 200 kg entro l'estate."},
    {"g1-m3", "Chiara Esposito", 27, 860, "Yoga al mattino, pesi la sera."},
    {nullptr, nullptr, 0, 0, nullptr},  // the signed-in client
    {"g1-m4", "Matteo Colombo", 12, 310, "Ho ricominciato a gennaio: -6 kg finora."},
    {"g1-m5", "Francesca Ricci", 9, 295, ""},
    {"g1-m6", "Davide Marino", 15, 270, "Spinning il martedì e il giovedì."},
    {"g1-m7", "Elena Greco", 6, 240, ""},
    {"g1-m8", "Alessio Bruno", 4, 205, "Nuovo in palestra, consigli benvenuti!"},
    {"g1-m9", "Martina Gallo", 8, 180, ""},
    {"g1-m10", "Simone Costa", 3, 150, ""},
    {"g1-m11", "Giorgia Fontana", 2, 95, "Pilates e camminate."},
};

QJsonObject leaderboard(const GymCall& call, const QuestLog& quests) {
    const bool demo = isDemoClient(call);
    QJsonArray users;
    int rank = 0;
    for (const DemoMember& m : kDemoMembers) {
        ++rank;
        if (!m.id) {
            const GymAccount& a = *call.account;
            users.append(QJsonObject{{"rank", rank}, {"name", a.fullName()}, {"streak", demo ? demo_client::kStreakDays : 0},
                                     {"gems", demo ? quests.gems(a.userId) : 0}, {"isCurrentUser", true},
                                     {"profile_picture", a.profilePicture ? QJsonValue(*a.profilePicture) : QJsonValue()},
                                     {"user_id", a.userId}});
            continue;
        }
        users.append(QJsonObject{{"rank", rank}, {"name", QString::fromUtf8(m.name)}, {"streak", m.streak},
                                 {"gems", m.gems}, {"isCurrentUser", false}, {"profile_picture", QJsonValue::Null},
                                 {"user_id", QString::fromLatin1(m.id)}});
    }
    const QJsonArray tiers{QJsonObject{{"level", 1}, {"name", "Bronze"}, {"color", "#D97706"}},
                           QJsonObject{{"level", 2}, {"name", "Silver"}, {"color", "#9CA3AF"}},
                           QJsonObject{{"level", 3}, {"name", "Gold"}, {"color", "#EAB308"}},
                           QJsonObject{{"level", 4}, {"name", "Platinum"}, {"color", "#22D3EE"}},
                           QJsonObject{{"level", 5}, {"name", "Diamond"}, {"color", "#A78BFA"}}};
    const QJsonObject league{{"current_tier", QJsonObject{{"name", "Gold"}, {"level", 3}}},
                             {"all_tiers", tiers},
                             {"advance_count", 5}};
    const QJsonObject challenge{{"title", QStringLiteral("4 allenamenti in 7 giorni")},
                                {"progress", demo ? 3 : 0},
                                {"target", 4},
                                {"reward_gems", 250}};
    return {{"users", users}, {"league", league}, {"weekly_challenge", challenge}};
}

// Another member's public profile ("/api/client/member/:id").
std::optional<QJsonObject> memberProfile(const QString& id) {
    for (const DemoMember& m : kDemoMembers) {
        if (!m.id || id != QLatin1String(m.id)) continue;
        const QString name = QString::fromUtf8(m.name);
        return QJsonObject{{"id", id}, {"name", name}, {"username", name.toLower().replace(QLatin1Char(' '), QLatin1Char('.'))},
                           {"streak", m.streak}, {"gems", m.gems}, {"bio", QString::fromUtf8(m.bio)},
                           {"health_score", 55 + (m.streak * 7) % 40},
                           {"profile_picture", QJsonValue::Null}};
    }
    return std::nullopt;
}

// The members of a gym: the gym's client accounts, two regulars, then people
// made from tables of Italian first and last names, up to the count the
// gym's page reports (demoGymMemberCount), the same every run, none with
// the name of an account or regular. Every seventeenth made member has no
// "name", only a username.
QJsonArray gymMembers(FakeGym& gym, const QString& gymId) {
    QJsonArray members;
    for (const GymAccount& a : gym.accounts()) {
        if (!a.gymIds.contains(gymId) || a.role != QLatin1String("client")) continue;
        members.append(QJsonObject{{"id", a.userId}, {"username", a.username}, {"name", a.fullName()}});
    }
    const QString city = gymId == QLatin1String("g2") ? QStringLiteral("torino") : QStringLiteral("milano");
    members.append(QJsonObject{{"id", QString(gymId + QStringLiteral("-m1"))}, {"username", QString("sara." + city)}, {"name", "Sara Conti"}});
    members.append(QJsonObject{{"id", QString(gymId + QStringLiteral("-m2"))}, {"username", QString("luca." + city)}, {"name", "Luca Moretti"}});
    static const char* const first[] = {
        "Giulia", "Matteo", "Chiara", "Alessandro", "Francesca", "Lorenzo", "Martina", "Andrea", "Sofia", "Davide",
        "Aurora", "Gabriele", "Ginevra", "Tommaso", "Beatrice", "Riccardo", "Alice", "Edoardo", "Greta", "Federico",
        "Elisa", "Simone", "Camilla", "Pietro", "Noemi", "Nicolò", "Ilaria", "Filippo", "Marta", "Stefano",
        "Valentina", "Giacomo", "Irene", "Emanuele", "Arianna", "Michele", "Silvia", "Luca", "Anna", "Marco"};
    static const char* const last[] = {
        "Rossi", "Russo", "Ferrari", "Esposito", "Bianchi", "Romano", "Colombo", "Ricci", "Marino", "Greco",
        "Bruno", "Gallo", "Conti", "De Luca", "Mancini", "Costa", "Giordano", "Rizzo", "Lombardi", "Moretti",
        "Barbieri", "Fontana", "Santoro", "Mariani", "Rinaldi", "Caruso", "Ferrara", "Galli", "Martini", "Leone",
        "Longo", "Gentile", "Martinelli", "Vitale", "Lombardo", "Serra", "Coppola", "De Santis", "D'Angelo", "Marchetti"};
    constexpr int firsts = int(std::size(first));
    constexpr int lasts = int(std::size(last));
    // A username from a name: lower case, no accents, spaces or apostrophes.
    const auto handle = [](const QString& name) {
        QString out;
        for (const QChar ch : name.normalized(QString::NormalizationForm_D))
            if (ch.isLetter() && ch.unicode() < 128) out += ch.toLower();
        return out;
    };
    // A made person never takes the name of a real account or regular.
    QSet<QString> taken;
    for (const QJsonValue& v : std::as_const(members)) taken.insert(v.toObject().value("name").toString());
    const int total = demoGymMemberCount(gymId);
    for (int n = 0; members.size() < total; ++n) {
        const QString firstName = QString::fromUtf8(first[n % firsts]);
        const QString lastName = QString::fromUtf8(last[(n / firsts + n * 7) % lasts]);
        if (taken.contains(QString(firstName + QLatin1Char(' ') + lastName))) continue;
        QString username = handle(firstName) + QLatin1Char('.') + handle(lastName);
        if (n >= firsts * lasts) username += QString::number(n / (firsts * lasts) + 1);
        if (n % 5 == 3) username += QString::number(70 + n % 30);
        QJsonObject member{{"id", QStringLiteral("%1-p%2").arg(gymId).arg(n + 1, 4, 10, QLatin1Char('0'))}, {"username", username}};
        if (n % 17 != 16) member.insert(QStringLiteral("name"), QString(firstName + QLatin1Char(' ') + lastName));
        members.append(member);
    }
    return members;
}

// The demo client's progress photos: fourteen over six months, front, side
// and back most months, the first ones tagged INIZIO, one close-up with a tag
// of the client's own and one without a date; the best of each pose starred.
struct DemoProgressPhoto {
    int daysAgo;  // -1: no date
    const char* pose;
    const char* category;  // nullptr: untagged
    bool favourite;
};
const DemoProgressPhoto kDemoProgressPhotos[] = {
    {2, "front", "FRONT", true},    {2, "side", "SIDE", false},      {3, "back", "BACK", false},
    {31, "front", "FRONT", false},  {31, "side", "SIDE", false},     {33, "back", "back", false},
    {62, "front", "FRONT", false},  {64, "arm", "Bicipiti", false},  {93, "front", "FRONT", false},
    {95, "side", "SIDE", true},     {124, "front", nullptr, false},  {176, "front", "INIZIO", true},
    {176, "side", "INIZIO", false}, {-1, "back", nullptr, false},
};

QJsonObject physiquePhotos(bool demo) {
    QJsonArray photos;
    if (demo) {
        int n = 0;
        for (const DemoProgressPhoto& d : kDemoProgressPhotos) {
            const qint64 id = 700 + n++;
            // The file name carries the pose and how far along the client is (the picture shows it).
            const QString file = QStringLiteral("physique-%1-%2.jpg").arg(QString::fromLatin1(d.pose)).arg(d.daysAgo < 0 ? 200 : d.daysAgo);
            QJsonObject photo{{"id", id}, {"photo_id", id}, {"photo_url", demoMediaPath(file)}, {"is_favorite", d.favourite},
                              {"title", "Foto Progressi"}};
            if (d.daysAgo >= 0) photo.insert("photo_date", isoDay(-d.daysAgo));
            if (d.category) photo.insert("category", QString::fromUtf8(d.category));
            photos.append(photo);
        }
    }
    return {{"photos", photos}};
}

int demoProgressPhotoCount() { return int(std::size(kDemoProgressPhotos)); }

}  // namespace client_demo

QJsonObject clientWorkoutsSeed(bool demoClient) {
    if (!demoClient) return {{"workouts", QJsonArray()}, {"splits", QJsonArray()}};
    return demoLibraryBundle();
}

QJsonArray pageOfList(const QJsonArray& all, const RecordedRequest& request) {
    const std::optional<QString> limitText = request.queryValue(QStringLiteral("limit"));
    if (!limitText) return all;
    const qsizetype limit = std::max<qsizetype>(0, limitText->toLongLong());
    const qsizetype offset = std::max<qsizetype>(0, request.queryValue(QStringLiteral("offset")).value_or(QString()).toLongLong());
    QJsonArray page;
    for (qsizetype i = offset; i < all.size() && i < offset + limit; ++i) page.append(all.at(i));
    return page;
}

void addClientDemoRoutes(FakeGym& gym) {
    using namespace client_demo;
    FakeGym* diets = &gym;
    addDietRoutes(gym);
    const QuestLogPtr quests = std::make_shared<QuestLog>();
    const std::shared_ptr<ClientWorkoutStore> plans = addClientWorkoutRoutes(gym);
    gym.setClientWorkouts(plans);
    const BookingStorePtr bookings = std::make_shared<BookingStore>();
    addBookingDemoRoutes(gym, bookings);
    // Appointments the client cancelled in this run.
    auto cancelled = std::make_shared<QHash<QString, QSet<QString>>>();
    const std::shared_ptr<ProgressStore> weights = addProgressDemoRoutes(gym);
    gym.route("GET", "/api/client/data", [diets, quests, plans, bookings, weights, cancelled](const GymCall& call) {
        return Reply::json(clientBundle(call, diets->dietStore(), *quests, *plans, *bookings, *weights,
                                        cancelled->value(call.account->userId)));
    });
    gym.route("POST", "/api/client/quest/toggle", [quests](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QJsonValue index = body.value("quest_index");
        const QJsonValue completed = body.value("completed");
        if (!isDemoClient(call)) return Reply::detail(404, QStringLiteral("No quests today"));
        QList<bool> now = quests->of(call.account->userId);
        if (!index.isDouble() || !completed.isBool() || index.toInt() < 0 || index.toInt() >= now.size())
            return Reply::detail(422, QStringLiteral("quest_index and completed required"));
        now[index.toInt()] = completed.toBool();
        quests->ticked.insert(call.account->userId, now);
        return Reply::json(QJsonObject{{"status", "ok"}, {"gems", quests->gems(call.account->userId)}});
    });
    gym.route("GET", "/api/client/member/:id", [&gym](const GymCall& call) {
        if (std::optional<QJsonObject> p = memberProfile(call.param("id"))) {
            const QJsonObject friendship = gym.chat().friendshipFields(call.account->userId, call.param("id"));
            for (auto it = friendship.begin(); it != friendship.end(); ++it) p->insert(it.key(), it.value());
            const QString picture = gym.chat().person(call.param("id")).picture;
            if (!picture.isEmpty()) p->insert("profile_picture", picture);
            return Reply::json(*p);
        }
        return Reply::detail(404, QStringLiteral("Member not found"));
    });
    const ScheduleChanges changes = std::make_shared<QHash<QString, QHash<QString, QString>>>();
    gym.route("GET", "/api/client/schedule/upcoming",
              [changes, plans](const GymCall& call) { return Reply::json(upcomingDays(call, changes, *plans)); });
    gym.route("PUT", "/api/client/schedule/day", [changes](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QDate date = QDate::fromString(body.value("date").toString(), Qt::ISODate);
        const QString id = body.value("workout_id").toString();
        if (!date.isValid()) return Reply::detail(422, QStringLiteral("Data non valida"));
        if (id != QLatin1String("rest") && !demoWorkoutById(id)) return Reply::detail(404, QStringLiteral("Allenamento non trovato"));
        (*changes)[call.account->userId].insert(date.toString(Qt::ISODate), id);
        return Reply::json(QJsonObject{{"status", "updated"}, {"date", date.toString(Qt::ISODate)}, {"workout_id", id}});
    });
    gym.route("GET", "/api/client/appointments", [cancelled, bookings](const GymCall& call) {
        QJsonArray rows;
        for (const QJsonValue& v : appointments(isDemoClient(call)))
            if (!cancelled->value(call.account->userId).contains(v.toObject().value("id").toString())) rows.append(v);
        for (const QJsonValue& v : bookedTrainerAppointments(*bookings, call)) rows.append(v);
        return Reply::json(rows);
    });
    gym.route("POST", "/api/appointments/:id/cancel", [cancelled, bookings](const GymCall& call) {
        const QString id = call.param("id");
        if (cancelBookedAppointment(*bookings, call, id)) return Reply::json(QJsonObject{{"status", "cancelled"}, {"id", id}});
        bool mine = false;
        for (const QJsonValue& v : appointments(isDemoClient(call))) mine = mine || v.toObject().value("id").toString() == id;
        if (!mine || cancelled->value(call.account->userId).contains(id))
            return Reply::detail(404, QStringLiteral("Appuntamento non trovato"));
        (*cancelled)[call.account->userId].insert(id);
        return Reply::json(QJsonObject{{"status", "cancelled"}, {"id", id}});
    });
    gym.route("POST", "/api/client/calendar/events/:id/reminders", [](const GymCall& call) {
        const QJsonValue enabled = call.request.jsonObject().value("enabled");
        if (!enabled.isBool()) return Reply::detail(422, QStringLiteral("enabled required"));
        return Reply::json(QJsonObject{{"id", call.param("id").toLongLong()}, {"reminders_muted", !enabled.toBool()}});
    });
    gym.route("GET", "/api/leaderboard/data",
              [quests](const GymCall& call) { return Reply::json(leaderboard(call, *quests)); });
    // Photos registered in this run, by user, on top of the demo's own.
    struct ProgressLog {
        QHash<QString, QJsonArray> photos;               // user -> registered photos
        QHash<QString, QSet<qint64>> deleted;            // user -> photo ids taken away
        qint64 nextPhotoId = 900;
    };
    auto progress = std::make_shared<ProgressLog>();
    gym.route("GET", "/api/physique/photos", [progress](const GymCall& call) {
        const QString user = call.account->userId;
        QJsonArray photos;
        QJsonArray all = physiquePhotos(isDemoClient(call)).value("photos").toArray();
        for (const QJsonValue& v : progress->photos.value(user)) all.append(v);
        for (const QJsonValue& v : all)
            if (!progress->deleted.value(user).contains(v.toObject().value("id").toInteger())) photos.append(v);
        return Reply::json(QJsonObject{{"photos", photos}});
    });
    gym.route("POST", "/api/physique/photo/complete", [progress](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString path = body.value("object_path").toString();
        const QString date = body.value("photo_date").toString();
        if (path.isEmpty() || !QDate::fromString(date, Qt::ISODate).isValid())
            return Reply::detail(422, QStringLiteral("object_path e photo_date sono obbligatori"));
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
        progress->photos[call.account->userId].append(photo);
        return Reply::json(photo);
    });
    gym.route("DELETE", "/api/physique/photo/:id", [progress](const GymCall& call) {
        const QString user = call.account->userId;
        const qint64 id = call.param("id").toLongLong();
        bool known = isDemoClient(call) && id >= 700 && id < 700 + demoProgressPhotoCount();
        for (const QJsonValue& v : progress->photos.value(user)) known = known || v.toObject().value("id").toInteger() == id;
        if (!known || progress->deleted.value(user).contains(id)) return Reply::detail(404, QStringLiteral("Foto non trovata"));
        progress->deleted[user].insert(id);
        return Reply::json(QJsonObject{{"status", "deleted"}});
    });
    gym.route("GET", "/api/client/gym-members", [&gym](const GymCall& call) {
        const QString gymId = call.request.queryValue("gym_id").value_or(call.account->gymIds.value(0));
        return Reply::json(pageOfList(gymMembers(gym, gymId), call.request));
    });
}

}  // namespace fake
