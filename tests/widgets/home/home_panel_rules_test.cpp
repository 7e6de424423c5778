// The rules behind the dashboard's data panels and the week page, as tables:
// the week's rows from the schedule and the calendar, the diet panel's
// remaining calories and next meal, the gym's open and closed texts around
// opening and closing minutes and across midnight, the records' order and
// labels, the community's preview and times, the week page's labels.

#include "widgets/home/home_community_panel.h"
#include "widgets/home/home_diet_panel.h"
#include "widgets/home/home_gym_panel.h"
#include "widgets/home/home_records_panel.h"
#include "widgets/home/home_week_panel.h"
#include "widgets/booking/week_schedule_sheet.h"

#include "l10n/app_lang.h"
#include "models/gym_hours.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Checks the functions that turn server JSON and calendar entries into the panels' rows and texts,
// without building a widget. Most rules are tables of inputs with expected results, walked in a
// loop. The current time or day is passed in where a rule depends on it, so results do not follow
// the machine's clock. Language is global state: expectations are Italian until a RulesLanguage
// object switches to English, and its destructor switches back at the end of the scope. Italian
// checks therefore come before that object in a loop body.
QJsonObject ruleJson(const char* json) { return QJsonDocument::fromJson(json).object(); }

// Italian by default; English for a client who chose it.
struct RulesLanguage {
    // Holds English, or whichever code is given, for as long as the object lives. The language is
    // set while the client role is in force, and the destructor undoes the two in reverse order.
    explicit RulesLanguage(const char* code) {
        AppLang::setRoleSilently(QStringLiteral("client"));
        AppLang::setLanguage(QString::fromLatin1(code));
    }
    // Goes back to fixed values, not to what was set before. Two of these must not be nested,
    // since the end of the inner one would also end the outer one's language.
    ~RulesLanguage() {
        AppLang::setLanguage(QStringLiteral("it"));
        AppLang::setRoleSilently(QString());
    }
};

// Builds an event with just the fields these rules read. The other person's username and name are
// optional, so a test can pass no value or a present but empty one.
CalendarEvent calendarOf(const QString& date, const char* type, const char* title, bool completed = false,
                    std::optional<QString> with = std::nullopt, std::optional<QString> name = std::nullopt) {
    CalendarEvent e;
    e.date = date;
    e.type = QString::fromLatin1(type);
    e.title = QString::fromUtf8(title);
    e.completed = completed;
    e.withUserUsername = std::move(with);
    e.withUserName = std::move(name);
    return e;
}

// --- week panel -----------------------------------------------------------------------------

TEST(HomeWeekRules, CourseTitlesSplitAtTheLastSeparatorAfterTheFirstCharacter) {
    // The last separator wins, so "Sala A @ Spinning @ 07:15" keeps "Sala A @ Spinning" as its
    // name. A title that starts with the separator would leave no name, so it stays whole and has
    // no time. Both parts lose their outer spaces.
    struct Case {
        const char* title;
        const char* name;
        std::optional<QString> time;
    } cases[] = {
        {"Pilates @ 18:30", "Pilates", QStringLiteral("18:30")},
        {"Pilates", "Pilates", std::nullopt},
        {"Sala A @ Spinning @ 07:15", "Sala A @ Spinning", QStringLiteral("07:15")},
        {" @ 18:30", " @ 18:30", std::nullopt},
        {"Yoga  @  09:00 ", "Yoga", QStringLiteral("09:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const auto [name, time] = splitCourseTitle(QString::fromUtf8(c.title));
        EXPECT_EQ(name, QString::fromUtf8(c.name));
        EXPECT_EQ(time, c.time);
    }
}

TEST(HomeWeekRules, SevenDaysFromTodayMergeTheScheduleWithTheCalendar) {
    const QDateTime now(QDate(2026, 3, 30), QTime(21, 15));  // a Monday near a month end
    // Each row tries one rule: a rest flag that overrides the workout type, a missing title, two
    // rows for one date, a type other than workout, a date outside the week and a row with no
    // date.
    const QList<QJsonObject> schedule{
        ruleJson(R"({"date": "2026-03-30", "type": "workout", "workout_title": "Spinta", "completed": true})"),
        ruleJson(R"({"date": "2026-03-31", "is_rest": true, "type": "workout", "workout_title": "Non mostrato"})"),
        ruleJson(R"({"date": "2026-04-01", "type": "workout"})"),
        ruleJson(R"({"date": "2026-04-02", "type": "workout", "workout_title": "Prima"})"),
        ruleJson(R"({"date": "2026-04-02", "type": "workout", "workout_title": "Poi sostituito"})"),
        ruleJson(R"({"date": "2026-04-03", "type": "rest", "workout_title": "Tipo diverso"})"),
        ruleJson(R"({"date": "2026-04-20", "type": "workout", "workout_title": "Fuori settimana"})"),
        ruleJson(R"({"type": "workout", "workout_title": "Senza data"})"),
    };
    // The lessons of 31 March are given out of time order on purpose, and the appointments have
    // three different levels of detail about the other person.
    const QList<CalendarEvent> events{
        calendarOf("2026-03-30", "workout", "Ignorato col programma"),
        calendarOf("2026-03-31", "course", "Pilates @ 18:30"),
        calendarOf("2026-03-31", "course", "Senza orario"),
        calendarOf("2026-03-31", "course", "Yoga @ 07:30"),
        calendarOf("2026-04-01", "appointment", "x", false, QStringLiteral("marco.bianchi")),
        calendarOf("2026-04-01", "nutrition_appointment", "x", false, QString()),
        calendarOf("2026-04-01", "nutrition_appointment", "x", false, QStringLiteral("francesca.ferrari"), QStringLiteral("Francesca Ferrari")),
        calendarOf("2026-04-04", "facility_booking", "Campo padel"),
        calendarOf("2026-04-04", "community_event", "Corsa"),
        calendarOf("2026-04-04", "birthday", "Niente"),
    };
    const QList<HomeWeekDay> week = buildHomeWeek(now, schedule, events);
    ASSERT_EQ(week.size(), 7);
    QStringList dates;
    for (const HomeWeekDay& d : week) dates << d.date.toString(Qt::ISODate);
    // The week starts today even late in the evening, and crosses the month end without a gap.
    EXPECT_EQ(dates, (QStringList{"2026-03-30", "2026-03-31", "2026-04-01", "2026-04-02", "2026-04-03", "2026-04-04",
                                  "2026-04-05"}));
    using K = HomeWeekKind;
    // The schedule's workout is shown and the calendar's one for the same day is left out, or the
    // day would list two.
    EXPECT_EQ(week[0].items, (QList<HomeWeekItem>{{K::workout, "Spinta", std::nullopt, true}}));
    // A rest day with lessons shows the lessons only, timed first, untimed last.
    EXPECT_EQ(week[1].items, (QList<HomeWeekItem>{{K::course, "Yoga", "07:30", false},
                                                  {K::course, "Pilates", "18:30", false},
                                                  {K::course, "Senza orario", std::nullopt, false}}));
    // A workout without a title gets the general word. An appointment names the person by full
    // name, then by username, and by nobody if the username is empty. The event's own title "x"
    // does not appear.
    EXPECT_EQ(week[2].items, (QList<HomeWeekItem>{{K::workout, "Allenamento", std::nullopt, false},
                                                  {K::appointment, "Appuntamento con marco.bianchi", std::nullopt, false},
                                                  {K::appointment, "Appuntamento", std::nullopt, false},
                                                  {K::appointment, "Appuntamento con Francesca Ferrari", std::nullopt, false}}));
    // Two schedule rows share this date, and the later one replaces the earlier instead of adding
    // a second entry.
    EXPECT_EQ(week[3].items, (QList<HomeWeekItem>{{K::workout, "Poi sostituito", std::nullopt, false}}));
    EXPECT_TRUE(week[4].items.isEmpty()) << "only type \"workout\" gives an entry";
    // Bookings and community events share one kind and keep their input order. The birthday on the
    // same day is of a type the week does not show.
    EXPECT_EQ(week[5].items, (QList<HomeWeekItem>{{K::other, "Campo padel", std::nullopt, false},
                                                  {K::other, "Corsa", std::nullopt, false}}));
    // A day with nothing planned still has its place in the list, with no items.
    EXPECT_TRUE(week[6].items.isEmpty());
    EXPECT_EQ(toString(HomeWeekKind::appointment), QStringLiteral("HomeWeekKind.appointment"));
}

// No schedule value and an empty schedule mean different things. In the first case the calendar's
// workouts are used, while in the second there are simply none to show.
TEST(HomeWeekRules, WithoutTheScheduleTheCalendarsWorkoutsStandIn) {
    const QDateTime now(QDate(2026, 10, 24), QTime(9, 0));  // the day before the clocks go back in Italy
    const QList<CalendarEvent> events{calendarOf("2026-10-24", "workout", "Gambe", true), calendarOf("2026-10-25", "workout", "Dorso")};
    const QList<HomeWeekDay> failed = buildHomeWeek(now, std::nullopt, events);
    ASSERT_EQ(failed.size(), 7);
    // The completed flag comes over from the calendar event, so a workout already done still reads
    // as done without the schedule.
    EXPECT_EQ(failed[0].items, (QList<HomeWeekItem>{{HomeWeekKind::workout, "Gambe", std::nullopt, true}}));
    EXPECT_EQ(failed[1].items, (QList<HomeWeekItem>{{HomeWeekKind::workout, "Dorso", std::nullopt, false}}));
    // Days must be stepped as dates. Where the clocks go back, 25 October has 25 hours, so adding
    // 24 hours to its midnight would give the same date again.
    for (int i = 1; i < 7; ++i) EXPECT_EQ(failed[i - 1].date.daysTo(failed[i].date), 1) << i;
    // With a schedule (even an empty one) the calendar's workouts add nothing.
    for (const HomeWeekDay& d : buildHomeWeek(now, QList<QJsonObject>{}, events)) EXPECT_TRUE(d.items.isEmpty());
}

TEST(HomeWeekRules, TheSubtitleCountsWorkoutsAndCommitments) {
    // A count of zero drops its part and the dot between the two; with both at zero a general
    // sentence takes over. Each part picks singular or plural by its own count.
    struct Case {
        int workouts, others;
        const char* it;
        const char* en;
    } cases[] = {
        {0, 0, "I prossimi sette giorni", "The next seven days"},
        {2, 1, "2 allenamenti · 1 impegno", "2 workouts · 1 commitment"},
        {0, 1, "1 impegno", "1 commitment"},
        {1, 0, "1 allenamento", "1 workout"},
        {3, 4, "3 allenamenti · 4 impegni", "3 workouts · 4 commitments"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(homeWeekSubtitle(c.workouts, c.others), QString::fromUtf8(c.it));
        // Made after the Italian check and destroyed at the end of this pass, so the next case
        // starts in Italian again.
        RulesLanguage en("en");
        EXPECT_EQ(homeWeekSubtitle(c.workouts, c.others), QString::fromUtf8(c.en));
    }
}

// --- diet panel -----------------------------------------------------------------------------

TEST(HomeDietRules, TheRemainingCaloriesTexts) {
    // The difference is rounded before the wording is chosen: 1800.4 against 1800 is 0.4 over,
    // which rounds to 0 and reads as still available. A target of 0 gives nothing to compare with,
    // so a general line is shown.
    struct Case {
        double target, eaten;
        const char* it;
        const char* en;
    } cases[] = {
        {2000, 2150, "150 kcal oltre l'obiettivo", "150 kcal over the target"},
        {2500, 1200, "1.300 kcal ancora a disposizione", "1,300 kcal still available"},
        {1800, 1800.4, "0 kcal ancora a disposizione", "0 kcal still available"},
        {2200, 4600, "2.400 kcal oltre l'obiettivo", "2,400 kcal over the target"},
        {0, 900, "Calorie e macro della giornata", "Calories and macros of the day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.it);
        EXPECT_EQ(homeDietSubtitle(c.target, c.eaten), QString::fromUtf8(c.it));
        RulesLanguage en("en");
        EXPECT_EQ(homeDietSubtitle(c.target, c.eaten), QString::fromUtf8(c.en));
    }
    EXPECT_EQ(homeThousands(950), QStringLiteral("950"));
    EXPECT_EQ(homeThousands(1234567), QStringLiteral("1.234.567"));
    // The minus sign must not count as a digit when the groups of three are formed.
    EXPECT_EQ(homeThousands(-1234), QStringLiteral("-1.234"));
    // The smallest 64-bit value has no positive counterpart, so code that simply negated it before
    // grouping would overflow.
    EXPECT_EQ(homeThousands(std::numeric_limits<qint64>::min()), QStringLiteral("-9.223.372.036.854.775.808"));
    RulesLanguage en("en");
    EXPECT_EQ(homeThousands(1234), QStringLiteral("1,234"));
}

// Gives each listed type one logged item, then adds a dinner entry with no items. That entry must
// stay last, because the next meal test fills it through last().
DietProgress eatenOfTypes(const QStringList& types) {
    DietProgress p;
    for (const QString& t : types) p.dietLog.append({t, QList<DietItem>{DietItem{}}});
    p.dietLog.append({QStringLiteral("cena"), {}});  // an empty list is not eaten
    return p;
}

TEST(HomeDietRules, TheNextMealIsTheFirstUnloggedTypeInTheChosenAlternative) {
    const QDate monday(2026, 3, 2);
    // Dinner comes first and breakfast third, so the expected order cannot come from the list
    // itself. The two lunches are reversed too, with index 1 ahead of index 0, and the text at the
    // end is an element to be skipped.
    const QJsonArray day = QJsonDocument::fromJson(R"([
        {"meal_type": "cena", "meal_name": "Salmone"},
        {"meal_type": "pranzo", "alternative_index": 1, "meal_name": "Riso e pollo"},
        {"meal_type": "colazione", "meal_name": "Porridge"},
        {"meal_type": "pranzo", "alternative_index": 0, "meal_name": "Pasta al tonno"},
        "not a meal"
    ])").array();
    // Wraps the day's meals in a weekly plan. The default key "0" is Monday, the day being tested;
    // the cases with "3" put the same meals on Thursday.
    auto plan = [&](const QJsonObject& chosen, const char* key = "0", const char* structure = "per_day") {
        return QJsonObject{{"plan", QJsonObject{{QString::fromLatin1(key), day}}},
                           {"diet_structure", QString::fromLatin1(structure)},
                           {"chosen_alternatives", chosen}};
    };
    // A dash stands for no meal at all, which keeps that result apart from a meal whose name is
    // empty.
    auto name = [](const std::optional<QJsonObject>& m) { return m ? m->value("meal_name").toString() : QStringLiteral("-"); };
    // With lunch 1 chosen the answer is "Riso e pollo". Choosing 2, which does not exist, or "1"
    // as text gives "Pasta al tonno", although the other lunch is listed earlier. With
    // "single_day" the Thursday plan also serves Monday; per day, Monday has none.
    struct Case {
        const char* what;
        QJsonObject weekly;
        QStringList eaten;
        const char* next;
    } cases[] = {
        {"nothing eaten: breakfast first", plan({}), {}, "Porridge"},
        {"breakfast eaten, lunch chosen 1", plan({{"pranzo", 1}}), {"colazione"}, "Riso e pollo"},
        {"chosen 2 is not in the plan: the first lunch", plan({{"pranzo", 2}}), {"colazione"}, "Pasta al tonno"},
        {"a chosen index as a text does not count", plan({{"pranzo", "1"}}), {"colazione"}, "Pasta al tonno"},
        {"an empty dinner list is not eaten", plan({}), {"colazione", "pranzo"}, "Salmone"},
        {"everything eaten", plan({}), {"colazione", "pranzo", "cena"}, "-"},
        {"a plan only on Thursday, per day", plan({}, "3"), {}, "-"},
        {"a plan only on Thursday, one day for all", plan({}, "3", "single_day"), {}, "Porridge"},
        {"no plan map", QJsonObject{{"plan", QJsonArray{}}}, {}, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DietProgress p = eatenOfTypes(c.eaten);
        // With dinner among the eaten types, the empty entry added last gets an item too, so no
        // empty dinner is left in the log.
        if (c.eaten.contains(QStringLiteral("cena"))) p.dietLog.last().second.append(DietItem{});
        EXPECT_EQ(name(nextPlannedMeal(c.weekly, p, monday)), QString::fromUtf8(c.next));
    }
    EXPECT_EQ(name(nextPlannedMeal(std::nullopt, DietProgress{}, monday)), QStringLiteral("-"));
}

TEST(HomeDietRules, MealLabels) {
    // Known types have a fixed name in each language, and two different types share "Merenda". An
    // unknown type has its underscore turned into a space and is otherwise shown as it came.
    EXPECT_EQ(homeMealLabel(QStringLiteral("spuntino_mattina")), QStringLiteral("Spuntino Mattina")) << "as the diet page names it";
    EXPECT_EQ(homeMealLabel(QStringLiteral("spuntino_pomeriggio")), QStringLiteral("Merenda"));
    EXPECT_EQ(homeMealLabel(QStringLiteral("merenda")), QStringLiteral("Merenda"));
    EXPECT_EQ(homeMealLabel(QStringLiteral("pre_pranzo")), QStringLiteral("pre pranzo"));
    RulesLanguage en("en");
    EXPECT_EQ(homeMealLabel(QStringLiteral("spuntino_mattina")), QStringLiteral("Morning snack"));
    EXPECT_EQ(homeMealLabel(QStringLiteral("pre_pranzo")), QStringLiteral("pre pranzo")) << "not translated";
}

// --- gym panel ------------------------------------------------------------------------------

GymWeek hoursOf(std::initializer_list<std::pair<const char*, const char*>> days) {
    GymWeek w;
    int i = 0;
    for (const auto& [open, close] : days) {
        GymDayHours d;
        // Days are numbered from 0 in the order given, with Monday first. A closed day still takes
        // its number, so the days after it keep their place.
        d.day = i++;
        // A null opening time marks the day as closed, and its times are then left at their
        // defaults.
        d.closed = open == nullptr;
        if (open) d.open = QString::fromLatin1(open);
        if (close) d.close = QString::fromLatin1(close);
        w.append(d);
    }
    return w;
}

TEST(HomeGymRules, OpenAndClosedAroundTheMinutesOfTheDay) {
    const GymWeek usual = hoursOf({{"09:00", "21:00"}, {"07:00", "22:00"}, {"09:00", "21:00"}, {"09:00", "21:00"},
                                {"09:00", "21:00"}, {"10:00", "18:00"}, {nullptr, nullptr}});
    // Monday closes at 02:00, before it opens, while Tuesday closes at exactly midnight. The two
    // look alike but are treated differently in the cases below.
    const GymWeek lateNight = hoursOf({{"18:00", "02:00"}, {"10:00", "00:00"}, {nullptr, nullptr}, {nullptr, nullptr},
                                    {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}});
    // After Monday's closing the search has to go round the whole week and come back to the same
    // weekday.
    const GymWeek onlyMonday = hoursOf({{"09:00", "13:00"}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr},
                                     {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}});
    // An opening time of "9" cannot be used, so Monday counts as not open and the status points to
    // Tuesday.
    const GymWeek malformedToday = hoursOf({{"9", "21:00"}, {"07:00", "22:00"}, {nullptr, nullptr}, {nullptr, nullptr},
                                         {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}});
    const GymWeek allClosed = hoursOf({{nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr},
                                    {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}});
    const QDate monday(2026, 3, 2), tuesday(2026, 3, 3), saturday(2026, 3, 7), sunday(2026, 3, 8);
    // The opening minute counts as open and the closing minute does not: 09:00 and 20:59 are open,
    // 21:00 is closed. The next opening is given by time alone today, as "domani" for the next
    // day, and by weekday beyond that. On Saturday evening Sunday is closed, so Monday is named.
    struct Case {
        const GymWeek* hours;
        QDate day;
        QTime time;
        const char* it;
        const char* en;
        bool open;
    } cases[] = {
        {&usual, monday, {8, 59}, "Chiusa · apre alle 09:00", "Closed · opens at 09:00", false},
        {&usual, monday, {9, 0}, "Aperta · chiude alle 21:00", "Open · closes at 21:00", true},
        {&usual, monday, {20, 59}, "Aperta · chiude alle 21:00", "Open · closes at 21:00", true},
        {&usual, monday, {21, 0}, "Chiusa · apre domani alle 07:00", "Closed · opens tomorrow at 07:00", false},
        {&usual, saturday, {18, 30}, "Chiusa · apre lunedì alle 09:00", "Closed · opens Monday at 09:00", false},
        {&usual, sunday, {11, 0}, "Chiusa · apre domani alle 09:00", "Closed · opens tomorrow at 09:00", false},
        // Open to midnight: "24:00"; a close before the open (past midnight) never counts as open.
        {&lateNight, tuesday, {23, 59}, "Aperta · chiude alle 24:00", "Open · closes at 24:00", true},
        {&lateNight, monday, {1, 0}, "Chiusa · apre alle 18:00", "Closed · opens at 18:00", false},
        {&lateNight, monday, {19, 0}, "Chiusa · apre domani alle 10:00", "Closed · opens tomorrow at 10:00", false},
        {&lateNight, tuesday, {0, 30}, "Chiusa · apre alle 10:00", "Closed · opens at 10:00", false},
        {&onlyMonday, monday, {14, 0}, "Chiusa · apre lunedì alle 09:00", "Closed · opens Monday at 09:00", false},
        {&malformedToday, monday, {12, 0}, "Chiusa · apre domani alle 07:00", "Closed · opens tomorrow at 07:00", false},
        {&allClosed, monday, {12, 0}, "Chiusa", "Closed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.day.toString(Qt::ISODate), c.time.toString()).toStdString());
        const QDateTime at(c.day, c.time);
        // Compares the text and the open flag together, so a right sentence with the wrong state
        // still fails.
        EXPECT_EQ(gymStatusNow(*c.hours, at), (HomeGymStatus{QString::fromUtf8(c.it), c.open}));
        RulesLanguage en("en");
        EXPECT_EQ(gymStatusNow(*c.hours, at), (HomeGymStatus{QString::fromUtf8(c.en), c.open}));
    }
    // Without hours there is no status at all, which differs from a week of closed days, where the
    // text is "Chiusa".
    EXPECT_FALSE(gymStatusNow(std::nullopt, QDateTime(monday, QTime(12, 0))));
    // A week with six days is refused as a whole, even though Monday's hours are there.
    EXPECT_FALSE(gymStatusNow(GymWeek(usual.mid(0, 6)), QDateTime(monday, QTime(12, 0))));
}

TEST(HomeGymRules, LessonsBookableEarliestTwoAndTheirStates) {
    // The list is out of order, and just the boolean false shuts a lesson out: a missing flag and
    // the text "false" both leave it bookable. Sorted by date and start time this gives A, B, C,
    // and the limit of two cuts C.
    const QList<QJsonObject> lessons{
        ruleJson(R"({"date": "2026-03-03", "start_time": "18:00", "course_name": "C", "bookable": true})"),
        ruleJson(R"({"date": "2026-03-02", "start_time": "19:00", "course_name": "B"})"),
        ruleJson(R"({"date": "2026-03-02", "start_time": "07:00", "course_name": "Chiusa", "bookable": false})"),
        ruleJson(R"({"date": "2026-03-02", "start_time": "18:30", "course_name": "A", "bookable": "false"})"),
    };
    QStringList names;
    for (const QJsonObject& l : upcomingLessons(lessons)) names << l.value("course_name").toString();
    EXPECT_EQ(names, (QStringList{"A", "B"}));

    // The client's own state comes before the number of places, so an enrolled client reads
    // "Prenotato" even with 0 left. A fractional count is cut, not rounded: 12.7 gives 12.
    struct Case {
        const char* lesson;
        const char* it;
        const char* en;
    } cases[] = {
        {R"({"user_status": "enrolled", "spots_available": 0})", "Prenotato", "Booked"},
        {R"({"user_status": "waitlisted", "spots_available": 0})", "In attesa", "Waitlisted"},
        {R"({"user_status": "offered"})", "", ""},
        {R"({"spots_available": 1})", "1 posto", "1 spot"},
        {R"({"spots_available": 0})", "Al completo", "Full"},
        {R"({"spots_available": 12.7})", "12 posti", "12 spots"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(homeLessonStateText(ruleJson(c.lesson)), QString::fromUtf8(c.it)) << c.lesson;
        RulesLanguage en("en");
        EXPECT_EQ(homeLessonStateText(ruleJson(c.lesson)), QString::fromUtf8(c.en)) << c.lesson;
    }
    const QDate saturday(2026, 3, 28);  // the clocks go forward the next night
    // The label depends on the distance in dates, so the 23-hour day after this Saturday is still
    // "domani". Three days ahead the weekday is named, and a date in another format gives an empty
    // label.
    EXPECT_EQ(homeGymDayLabel(QStringLiteral("2026-03-28"), saturday), QStringLiteral("oggi"));
    EXPECT_EQ(homeGymDayLabel(QStringLiteral("2026-03-29"), saturday), QStringLiteral("domani"));
    EXPECT_EQ(homeGymDayLabel(QStringLiteral("2026-03-31"), saturday), QStringLiteral("martedì"));
    EXPECT_EQ(homeGymDayLabel(QStringLiteral("31/03"), saturday), QString());
}

// --- records panel --------------------------------------------------------------------------

TEST(HomeRecordsRules, RecordsAreTheHeavyBestsNewestFirst) {
    // Entries with no usable best are mixed in: a weight of zero or below, a missing best, a
    // number in its place and an element that is not an object. The last reply has no exercises at
    // all and must add nothing.
    const QList<QJsonObject> replies{
        ruleJson(R"({"exercises": [
            {"name": "Panca", "progress_pct": 8.3, "best": {"weight": 62.5, "reps": 6.9, "date": "2026-03-05"}},
            {"name": "Trazioni", "best": {"weight": 0, "reps": 8, "date": "2026-03-09"}},
            {"name": "Negativo", "best": {"weight": -5, "date": "2026-03-09"}},
            {"name": "Senza best"},
            {"name": "Best non mappa", "best": 40},
            {"name": "Lento", "best": {"weight": 18, "reps": 10, "date": "2026-03-07"}},
            "non una mappa"
        ]})"),
        ruleJson(R"({"exercises": [
            {"name": "Squat", "progress_pct": 12.4, "best": {"weight": 85, "reps": 5, "date": "2026-03-07"}},
            {"name": "Stacco", "best": {"weight": 100, "date": "2026-03-01"}}
        ]})"),
        ruleJson(R"({"category": "empty"})"),
    };
    const QList<QJsonObject> records = recordsFromExerciseDetails(replies);
    QStringList order;
    for (const QJsonObject& r : records) order << r.value("name").toString();
    // Newest first; on the same date the heavier first; the two categories interleave.
    EXPECT_EQ(order, (QStringList{"Squat", "Lento", "Panca", "Stacco"}));
    // The nested best is flattened into the record itself, and reps are cut to a whole number, so
    // 6.9 becomes 6.
    EXPECT_EQ(records.at(2), (QJsonObject{{"name", "Panca"}, {"weight", 62.5}, {"reps", 6}, {"date", "2026-03-05"},
                                          {"progress_pct", 8.3}}));
    // Missing reps and progress are read as 0, so a record that has just a weight and a date is
    // still kept.
    EXPECT_EQ(records.at(3).value("reps").toInt(), 0);
    EXPECT_EQ(records.at(3).value("progress_pct").toDouble(), 0.0);
}

TEST(HomeRecordsRules, WeightsBadgesAndDates) {
    // Whole weights have no decimals, and others are rounded to one with the Italian comma: 82.46
    // becomes 82,5.
    EXPECT_EQ(homeKg(100), QStringLiteral("100"));
    EXPECT_EQ(homeKg(82.5), QStringLiteral("82,5"));
    EXPECT_EQ(homeKg(82.46), QStringLiteral("82,5"));
    // The percentage is rounded first, and a result of 0 shows no badge: 0.4 and -0.49 vanish,
    // while 0.5 becomes +1%. The plus sign has to be added, as a number carries just its minus.
    struct Badge {
        double pct;
        const char* text;
    } badges[] = {{0.4, ""}, {0, ""}, {-0.49, ""}, {12.4, "+12%"}, {-3.6, "-4%"}, {0.5, "+1%"}};
    for (const Badge& b : badges) EXPECT_EQ(homeProgressBadge(b.pct), QString::fromLatin1(b.text)) << b.pct;

    const QDateTime now(QDate(2026, 5, 20), QTime(10, 0));
    EXPECT_EQ(homeRecordDate(QStringLiteral("2026-05-20"), now), QStringLiteral("oggi"));
    // Twelve hours before now, yet "ieri": calendar dates are compared, not elapsed hours.
    EXPECT_EQ(homeRecordDate(QStringLiteral("2026-05-19T22:00:00"), now), QStringLiteral("ieri"));
    EXPECT_EQ(homeRecordDate(QStringLiteral("2026-05-05"), now), QStringLiteral("5 mag"));
    EXPECT_EQ(homeRecordDate(QStringLiteral("2026-05-25"), now), QStringLiteral("25 mag")) << "a future date";
    // Text that is not a date gives an empty label, unlike the photo dates, where it is shown as
    // it came.
    EXPECT_EQ(homeRecordDate(QStringLiteral("ieri"), now), QString());
    RulesLanguage en("en");
    EXPECT_EQ(homeRecordDate(QStringLiteral("2026-05-05"), now), QStringLiteral("5 May"));
    EXPECT_EQ(homeRecordDate(QStringLiteral("2026-05-19"), now), QStringLiteral("yesterday"));
}

TEST(HomeRecordsRules, TheTrendLineKeepsItsMarginsAndFlatSeriesSitInTheMiddle) {
    const QList<QPointF> rising = HomeTrendChart::points({100, 105, 110}, 200, 54);
    ASSERT_EQ(rising.size(), 3);
    // With a height of 54 the line keeps 6 px free at both ends: the lowest value lies at 48 and
    // the highest at 6, as y grows downwards. Across the width it uses everything from 0 to 200.
    EXPECT_EQ(rising.first(), QPointF(0, 48));
    EXPECT_EQ(rising.last(), QPointF(200, 6));
    // Equal values leave no range to scale by, so the line lies at half the height, 27. A single
    // value must still give at least two points, or there would be no line to draw up to the right
    // edge.
    for (const QList<double>& flat : {QList<double>{80}, QList<double>{80, 80, 80}}) {
        const QList<QPointF> pts = HomeTrendChart::points(flat, 200, 54);
        ASSERT_GE(pts.size(), 2);
        for (const QPointF& p : pts) EXPECT_DOUBLE_EQ(p.y(), 27);
        EXPECT_DOUBLE_EQ(pts.last().x(), 200);
    }
    EXPECT_TRUE(HomeTrendChart::points({}, 200, 54).isEmpty());
}

// --- community panel ------------------------------------------------------------------------

TEST(HomeCommunityRules, PreviewSkipsBannersAndEmptyPostsAndNamesTheAuthor) {
    // Post 3 holds nothing but spaces in both text and image, so it counts as empty, while post 5
    // has an image and no text and is kept. Post 8 is valid but comes after three others have been
    // taken.
    const QList<QJsonObject> feed{
        ruleJson(R"({"id": 1, "post_type": "banner", "content": "Promo"})"),
        ruleJson(R"({"id": 2, "post_type": "challenge", "content": "Sfida"})"),
        ruleJson(R"({"id": 3, "content": "   ", "image_url": " "})"),
        ruleJson(R"({"id": 4, "content": "Nuovo record!", "username": "sara"})"),
        ruleJson(R"({"id": 5, "content": "", "image_url": "/media/a.jpg", "author_username": "luca", "username": "x"})"),
        ruleJson(R"({"id": 6, "post_type": "quest", "content": "Missione"})"),
        ruleJson(R"({"id": 7, "content": "Orari di Natale", "posted_as_gym": true, "gym_name": "Movara Milano"})"),
        ruleJson(R"({"id": 8, "content": "Dopo i primi tre"})"),
    };
    const QList<QJsonObject> preview = homeFeedPreview(feed);
    QList<int> ids;
    for (const QJsonObject& p : preview) ids << p.value("id").toInt();
    EXPECT_EQ(ids, (QList<int>{4, 5, 7}));
    EXPECT_EQ(homePostAuthor(preview.at(0)), QStringLiteral("sara"));
    // This post carries both names, and author_username goes before username.
    EXPECT_EQ(homePostAuthor(preview.at(1)), QStringLiteral("luca"));
    EXPECT_EQ(homePostAuthor(preview.at(2)), QStringLiteral("Movara Milano"));
    // A post made as the gym shows the gym's name. With that name empty it falls back to the
    // username, so the author is not blank.
    EXPECT_EQ(homePostAuthor(ruleJson(R"({"posted_as_gym": true, "gym_name": "", "username": "staff"})")), QStringLiteral("staff"));
}

TEST(HomeCommunityRules, TimeAgo) {
    const QDateTime now(QDate(2026, 3, 20), QTime(12, 0));
    // Writes the stamp in UTC while now is local time, so the function has to convert between
    // them. The 3 March case has no zone and is read as local time.
    auto ago = [&](qint64 seconds) { return now.addSecs(-seconds).toUTC().toString(Qt::ISODate); };
    // Units are cut, not rounded: 59 min 59 s is still 59 min, and 6 days 23 hours is still 6
    // days. The case 17 days back shows its date instead. A stamp one hour in the future reads as
    // now, and unreadable text gives nothing.
    struct Case {
        QString stamp;
        const char* it;
        const char* en;
    } cases[] = {
        {ago(30), "ora", "now"},
        {ago(59 * 60 + 59), "59 min", "59 min"},
        {ago(60 * 60), "1 h", "1 h"},
        {ago(23 * 3600 + 59 * 60), "23 h", "23 h"},
        {ago(24 * 3600), "1 g", "1 d"},
        {ago(6 * 86400 + 23 * 3600), "6 g", "6 d"},
        {QDateTime(QDate(2026, 3, 3), QTime(12, 0)).toString(Qt::ISODate), "3 mar", "3 Mar"},
        {ago(-3600), "ora", "now"},
        {QStringLiteral("ieri sera"), "", ""},
        {QString(), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp.toStdString());
        EXPECT_EQ(homeTimeAgo(c.stamp, now), QString::fromUtf8(c.it));
        RulesLanguage en("en");
        EXPECT_EQ(homeTimeAgo(c.stamp, now), QString::fromUtf8(c.en));
    }
}

// --- week page ------------------------------------------------------------------------------

TEST(WeekScheduleRules, ShortDatesRepsAndCounts) {
    // The date is read as three separate parts, not as a real calendar date. Month 13 is held at
    // December, an unreadable month becomes January and an unreadable day becomes 0. Text with
    // fewer than three parts is returned as it is.
    struct Date {
        std::optional<QString> date;
        const char* text;
    } dates[] = {{QStringLiteral("2025-03-07"), "7 mar"}, {QStringLiteral("2025-13-07"), "7 dic"},
                 {QStringLiteral("2025-xx-07"), "7 gen"}, {QStringLiteral("2025-03"), "2025-03"},
                 {QStringLiteral("2025-03-xx"), "0 mar"}, {std::nullopt, ""}};
    for (const Date& d : dates) EXPECT_EQ(weekShortDate(d.date), QString::fromUtf8(d.text)) << d.text;
    {
        // The inner block ends English before the checks further down, which expect Italian words.
        RulesLanguage en("en");
        // The month stays Italian here, unlike the dates in the records panel, which read "5 May"
        // in English.
        EXPECT_EQ(weekShortDate(QStringLiteral("2025-05-07")), QStringLiteral("7 mag")) << "the same in both languages";
    }
    // Sets and reps may come as numbers or as text. Zero or empty counts as missing on either
    // side, so 0 sets with reps "12" gives "12", and sets "3" without reps gives "3 serie". With
    // neither the label is empty.
    struct Reps {
        const char* exercise;
        const char* text;
    } reps[] = {{R"({"sets": 4, "reps": "8-10"})", "4 × 8-10"}, {R"({"sets": 4, "reps": 10})", "4 × 10"},
                {R"({"sets": 0, "reps": "12"})", "12"},       {R"({"sets": "3"})", "3 serie"},
                {R"({"sets": "", "reps": "0"})", ""},         {R"({})", ""}};
    for (const Reps& r : reps) EXPECT_EQ(weekRepsLabel(ruleJson(r.exercise)), QString::fromUtf8(r.text)) << r.exercise;
    EXPECT_EQ(weekExerciseCount(1), QStringLiteral("1 esercizio"));
    // Zero takes the plural form; the singular is for exactly one.
    EXPECT_EQ(weekExerciseCount(0), QStringLiteral("0 esercizi"));
    EXPECT_EQ(weekExerciseCount(5), QStringLiteral("5 esercizi"));
}

}  // namespace
