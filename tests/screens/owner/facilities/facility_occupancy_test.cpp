// The occupancy of the facilities per day and hour, and the page's rules:
// time reading, merging, the day computation on one small payload, colours,
// summaries, the week cells, the key-figure notes, the card grid and
// statuses, the readers' online rule and the badges.

#include "core/clock.h"
#include "screens/owner/facilities/facility_occupancy.h"
#include "screens/owner/facilities/owner_facilities_screen.h"
#include "screens/courses/courses_calendar_model.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

namespace fo = facility_occupancy;
namespace of = owner_facilities;

// This must stay a Monday: opening hours are matched by weekday, where 0 is Monday, while the
// fixture's records carry this same date as text.
const QDate kOccupancyMonday(2025, 3, 3);

// The extra keys go in last, so they can replace the default id or name as well as add to them.
QJsonObject facility(const QString& id, const QJsonObject& extra = {}) {
    QJsonObject f{{"id", id}, {"name", QString(QStringLiteral("Sala ") + id)}};
    for (auto it = extra.begin(); it != extra.end(); ++it) f.insert(it.key(), it.value());
    return f;
}

// Computes one day from a freshly installed payload. The scope holds positions in the payload's
// facility list, not ids; without a filter it covers all of them, and an unknown id leaves it
// empty. The payload ends with this call, but the entries are shared pointers, so the returned day
// can still be read.
fo::DayAgg dayOf(const QJsonObject& payload, const QDate& day = kOccupancyMonday, std::optional<QString> only = std::nullopt) {
    fo::OccupancyPayload p;
    p.install(payload);
    QList<int> scope;
    for (int i = 0; i < p.facilities().size(); ++i)
        if (!only || p.facilities().at(i).id == *only) scope.append(i);
    return p.computeDay(day, scope);
}

TEST(FacilityOccupancyReaders, TimesAndNumbersReadLeniently) {
    // The same text is read once as a start and once as an end; no value means it can't be read as
    // a time.
    struct Case {
        QJsonValue in;
        std::optional<int> min;
        std::optional<int> end;
    };
    // Only "24:00" differs between the two readings: as a start its hour is held at 23, giving
    // 1380, and as an end it is the full 1440. Minutes need no padding ("7:5" is 7 × 60 + 5 =
    // 425), seconds are dropped, and a text without a colon or a plain number is refused.
    const QList<Case> cases{
        {"09:30", 570, 570},      {"7:5", 425, 425},       {"24:00", 1380, 1440}, {"23:59", 1439, 1439},
        {"10:00:30", 600, 600},   {"9", std::nullopt, std::nullopt}, {"a:b", std::nullopt, std::nullopt},
        {930, std::nullopt, std::nullopt}, {QJsonValue(), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fo::_parseMin(c.in), c.min) << c.in.toString().toStdString();
        EXPECT_EQ(fo::parseEndMin(c.in), c.end) << c.in.toString().toStdString();
    }
    // A number sent as text is accepted, a boolean is not taken for 1.
    EXPECT_EQ(fo::numberOf(QJsonValue("60")), 60.0);
    EXPECT_EQ(fo::numberOf(QJsonValue(true)), std::nullopt);
    // The fraction is cut off, not rounded.
    EXPECT_EQ(fo::integerOf(QJsonValue(12.9)), 12);
    // A numeric id is written without decimals, so it can be compared with ids sent as text.
    EXPECT_EQ(fo::idText(QJsonValue(42.0)), "42");
    // Days run from 0 to 6 and may come as a number, as digits in a text or as an English name in
    // any case; an Italian name or a 7 gives no value.
    for (const auto& [v, want] : QList<std::pair<QJsonValue, std::optional<int>>>{
             {0, 0}, {"monday", 0}, {"MONDAY", 0}, {"Sunday", 6}, {"lunedi", std::nullopt}, {7, std::nullopt}, {"3", 3}})
        EXPECT_EQ(fo::weekdayOf(v), want) << v.toVariant().toString().toStdString();
}

TEST(FacilityOccupancyReaders, MergeJoinsTouchingAndOverlappingIntervals) {
    using I = fo::Interval;
    EXPECT_EQ(fo::_merge({}), QList<I>{});
    EXPECT_EQ(fo::_merge({{5, 10}}), (QList<I>{{5, 10}}));
    // The input need not be sorted. 480–600 ends where 600–720 starts, so they become 480–720; 900
    // lies past that end and opens a new interval.
    EXPECT_EQ(fo::_merge({{600, 720}, {480, 600}, {900, 960}}), (QList<I>{{480, 720}, {900, 960}}));
    // An interval inside another must not shorten it: the end stays 100, not 20.
    EXPECT_EQ(fo::_merge({{0, 100}, {10, 20}}), (QList<I>{{0, 100}}));
}

// One small payload for the day rules (Monday 3 March 2025).
QJsonObject fixture() {
    // The weekday is stored once as a number and once as a name, to pass through both readings.
    const QJsonArray open{QJsonObject{{"day_of_week", 0}, {"start_time", "08:00"}, {"end_time", "24:00"}},
                          QJsonObject{{"day_of_week", "tuesday"}, {"start_time", "08:00"}, {"end_time", "12:00"}}};
    // Each room covers a different case: the first has opening hours but no capacity, the second
    // is the course room, and the third has a capacity but no opening hours.
    QJsonArray facilities{
        facility("pesi", {{"availability", open}, {"slot_duration", "60"}}),  // a number sent as text
        facility("corsi", {{"linked_calendar", "corsi"}, {"max_participants", 20}}),
        facility("padel", {{"max_participants", 4}}),
    };
    // The bookings try the ways an end is found: a duration running past midnight, an end before
    // the start, and neither of the two.
    QJsonArray bookings{
        QJsonObject{{"id", 1}, {"date", "2025-03-03"}, {"facility_id", "padel"}, {"start_time", "23:30"}, {"duration", 90},
                    {"client_id", "c1"}, {"client_name", "  Anna  "}},
        QJsonObject{{"id", 2}, {"date", "2025-03-03"}, {"facility_id", "padel"}, {"start_time", "18:00"}, {"status", "canceled"}},
        QJsonObject{{"id", 3}, {"date", "2025-03-03"}, {"facility_id", "padel"}, {"start_time", "18:00"}, {"status", "cancelled"},
                    {"end_time", "17:00"}},
        QJsonObject{{"id", 4}, {"date", "2025-03-03"}, {"facility_id", "pesi"}, {"start_time", "10:00"}, {"client_id", "m1"}},
    };
    // Entries 11 to 13 are one person passing the reader repeatedly, and only the first carries a
    // name. Entry 14 names a booking, so it marks that booking as checked in instead of adding a
    // walk-in.
    QJsonArray entries{
        // m1 also walks in at 10:10 without the booking: one person in the hour.
        QJsonObject{{"id", 10}, {"date", "2025-03-03"}, {"facility_id", "pesi"}, {"time", "10:10"}, {"member_id", "m1"}},
        QJsonObject{{"id", 11}, {"date", "2025-03-03"}, {"facility_id", "pesi"}, {"time", "14:00"}, {"member_id", "m2"}, {"client_name", "Bea"}},
        QJsonObject{{"id", 12}, {"date", "2025-03-03"}, {"facility_id", "pesi"}, {"time", "14:50"}, {"member_id", "m2"}},
        QJsonObject{{"id", 13}, {"date", "2025-03-03"}, {"facility_id", "pesi"}, {"time", "16:20"}, {"member_id", "m2"}},
        QJsonObject{{"id", 14}, {"date", "2025-03-03"}, {"facility_id", "pesi"}, {"time", "10:02"}, {"booking_id", 4}},
        QJsonObject{{"id", 15}, {"date", "2025-03-03"}, {"facility_id", "pesi"}, {"time", "15:00"}, {"via", "lesson"}, {"member_id", "m9"}},
    };
    // Lesson 70 names no room, so it has to find the course room; lesson 71 has neither an end nor
    // a capacity and sends its participants as text.
    QJsonArray lessons{
        QJsonObject{{"id", 70}, {"date", "2025-03-03"}, {"start_time", "19:00"}, {"end_time", "19:50"}, {"course_name", "Yoga"},
                    {"max_capacity", 12}, {"participant_count", 0}},
        QJsonObject{{"id", 71}, {"date", "2025-03-03"}, {"facility_id", "padel"}, {"start_time", "09:00"}, {"participant_count", "3"}},
    };
    // One closure falls within opening hours, the other on a room that has none.
    QJsonArray closures{QJsonObject{{"id", "cl1"}, {"date", "2025-03-03"}, {"facility_id", "pesi"}, {"start_time", "12:00"},
                                    {"end_time", "12:30"}, {"reason", "Pulizie"}},
                        QJsonObject{{"id", "cl2"}, {"date", "2025-03-03"}, {"facility_id", "corsi"}, {"start_time", "07:00"},
                                    {"end_time", "08:00"}}};
    return QJsonObject{{"facilities", facilities}, {"bookings", bookings}, {"entries", entries}, {"lessons", lessons},
                       {"closures", closures}};
}

TEST(FacilityOccupancyDay, ComputesEachHourFromTheDaysRecords) {
    const fo::DayAgg all = dayOf(fixture());
    // The weights room opens 08:00 to 24:00, the end of the day: hour 23 is open too.
    ASSERT_TRUE(all.contains(23));
    // The closing time is read as 1440, so the hour from 1380 to 1440 has all its 60 minutes; read
    // as a start it would be 1380 and leave none.
    EXPECT_EQ(all.value(23).openMin, 60);
    // 23:30 + 90 ends at the end of the day: the padel booking is in hour 23 only.
    EXPECT_EQ(all.value(23).occupied, 1);
    // The 4 comes from the padel room alone: the weights room is open but has no capacity and
    // nobody in it, so it adds nothing.
    EXPECT_EQ(all.value(23).capacity, 4);
    // Hour 10: m1 booked and seen by the reader counts once; the booking carries the check-in.
    const fo::HourAgg ten = all.value(10);
    // Occupied counts different people while the entries keep each record, hence 1 person with 2
    // entries, the booking first.
    EXPECT_EQ(ten.occupied, 1);
    ASSERT_EQ(ten.entries.size(), 2);
    // The booking has no client name, so it gets the general title.
    EXPECT_EQ(ten.entries.at(0)->title, "Prenotazione");
    EXPECT_EQ(ten.entries.at(0)->checkedInAt, "10:02");
    EXPECT_TRUE(ten.entries.at(1)->isWalkIn);
    // Walk-ins of m2 at 14:00, 14:50, 16:20 with a slot of 60: 14:00–15:50 and 16:20–17:20.
    const fo::DayAgg pesi = dayOf(fixture(), kOccupancyMonday, QStringLiteral("pesi"));
    // An entry is listed in each hour it touches, so the same session turns up several times; the
    // check on start and end keeps one of each.
    QList<std::pair<int, int>> sessions;
    for (int h : pesi.keys())
        for (const fo::EntryRef& e : pesi.value(h).entries)
            if (e->isWalkIn && e->personKey == QLatin1String("m2") && !sessions.contains({e->startMin, e->endMin}))
                sessions.append({e->startMin, e->endMin});
    // In minutes: 14:50 falls inside the session begun at 14:00 (840) and stretches it to 14:50 +
    // 60 = 15:50 (950). 16:20 (980) is after that end, so it opens a second session, up to 1040.
    EXPECT_EQ(sessions, (QList<std::pair<int, int>>{{840, 950}, {980, 1040}}));
    // A joined session keeps the name and the check-in time of its first passage.
    EXPECT_EQ(pesi.value(14).entries.first()->title, "Bea");
    EXPECT_EQ(pesi.value(14).entries.first()->checkedInAt, "14:00");
    // Three people without a capacity: the share is the people, so the hour is full.
    EXPECT_EQ(pesi.value(14).capacity, pesi.value(14).occupied);
    // A closure over half of an open hour: 30 open minutes, not a closed hour.
    EXPECT_EQ(pesi.value(12).openMin, 30);
    // Open and closed minutes share the hour: 12:00–12:30 is closed and the other 30 minutes stay
    // open.
    EXPECT_EQ(pesi.value(12).closedMin, 30);
    EXPECT_FALSE(pesi.value(12).isClosed());
    ASSERT_EQ(pesi.value(12).closures.size(), 1);
    // The course room: the lesson without a room is its own, with the lesson's capacity.
    const fo::DayAgg corsi = dayOf(fixture(), kOccupancyMonday, QStringLiteral("corsi"));
    // A lesson nobody has joined still brings its capacity into the hour, 12 from the lesson
    // rather than the room's 20, and the percentage is a real 0.
    EXPECT_EQ(corsi.value(19).occupied, 0);
    EXPECT_EQ(corsi.value(19).capacity, 12);
    EXPECT_EQ(corsi.value(19).pct(), 0.0);
    EXPECT_EQ(corsi.value(19).entries.first()->title, QStringLiteral("Yoga  \u00B7  0/12"));
    // A closure over an hour without opening windows: a closed hour, not active.
    EXPECT_TRUE(corsi.value(7).isClosed());
    // The closure covers the whole hour, but a room without opening hours does not count as
    // active.
    EXPECT_EQ(corsi.value(7).activeFacilities, 0);
    // Padel: "canceled" is ignored, "cancelled" counts (an end before the start lasts 60 min);
    // a lesson without capacity takes the room's 4; participants sent as text read.
    const fo::DayAgg padel = dayOf(fixture(), kOccupancyMonday, QStringLiteral("padel"));
    // Two bookings start at 18:00 and only the one spelled "cancelled" counts. Its end of 17:00 is
    // replaced by 19:00, which is exclusive, so hour 19 has no key at all.
    EXPECT_EQ(padel.value(18).occupied, 1);
    EXPECT_FALSE(padel.contains(19));
    EXPECT_EQ(padel.value(9).occupied, 3);
    EXPECT_EQ(padel.value(9).capacity, 4);
    // Tuesday: the weekday given by name opens the room 08:00–12:00 and nothing else happens.
    const fo::DayAgg tuesday = dayOf(fixture(), kOccupancyMonday.addDays(1), QStringLiteral("pesi"));
    // Only hours with something in them get a key, and the noon closing does not touch hour 12.
    EXPECT_EQ(tuesday.keys(), (QList<int>{8, 9, 10, 11}));
    // A payload without any of its lists gives an empty day, not an error.
    EXPECT_TRUE(dayOf(QJsonObject()).isEmpty());
}

TEST(FacilityOccupancyDay, ThePayloadKeepsItsCheckInsOnlyAsTheDaysReadThem) {
    fo::OccupancyPayload p;
    p.install(fixture());
    // Installing has to take what the days need from the check-ins before it drops them; the
    // computation below runs after that and still finds them.
    EXPECT_FALSE(p.raw().contains("entries")) << "the check-ins as they came are not kept";
    for (const char* kept : {"facilities", "bookings", "lessons", "closures"}) EXPECT_TRUE(p.raw().contains(kept)) << kept;
    // The days still have them: the weights room's walk-in at 10 and the booking's check-in.
    QList<int> scope;
    for (int i = 0; i < p.facilities().size(); ++i) scope.append(i);
    const fo::DayAgg all = p.computeDay(kOccupancyMonday, scope);
    ASSERT_EQ(all.value(10).entries.size(), 2);
    EXPECT_EQ(all.value(10).entries.at(0)->checkedInAt, "10:02");
    EXPECT_TRUE(all.value(10).entries.at(1)->isWalkIn);
}

TEST(FacilityOccupancyViews, ColoursSummariesAndWeekCells) {
    // The lower bounds belong to the higher colour: amber from 0.5, red from 0.85. The flag
    // matters at zero, where an hour with entries is green and one without is dim.
    for (const auto& [r, entries, want] : QList<std::tuple<double, bool, QRgb>>{
             {0, true, fo::kGreen}, {0, false, fo::kDim}, {0.49, false, fo::kGreen}, {0.5, false, fo::kAmber},
             {0.84, false, fo::kAmber}, {0.85, false, fo::kRed}, {1, true, fo::kRed}})
        EXPECT_EQ(fo::occupancyColor(r, entries).rgba(), want) << r;
    EXPECT_EQ(fo::liveColor(0, 10).rgba(), fo::kDim);
    // People without a capacity give green, so a zero capacity is never used as a divisor.
    EXPECT_EQ(fo::liveColor(3, 0).rgba(), fo::kGreen);
    EXPECT_EQ(fo::liveColor(5, 10).rgba(), fo::kAmber);
    EXPECT_EQ(fo::liveColor(9, 10).rgba(), fo::kRed);
    // One colour per id, the same everywhere.
    EXPECT_EQ(fo::facilityAccentColor(QStringLiteral("g1-fac-pesi")), fo::facilityAccentColor(QJsonValue("g1-fac-pesi")));
    EXPECT_NEAR(fo::facilityAccentColor(QString()).hslHueF() * 360, 0, 0.5);
    EXPECT_NEAR(fo::facilityAccentColor(QStringLiteral("a")).hslHueF() * 360, 97, 0.5);  // 'a' = 97
    // The hue is built character by character as hue × 31 + code, then taken modulo 360: 97 × 31 +
    // 98 = 3105, which leaves 225. The tolerance covers the rounding of the stored colour.
    EXPECT_NEAR(fo::facilityAccentColor(QStringLiteral("ab")).hslHueF() * 360, (97 * 31 + 98) % 360, 0.5);
    EXPECT_NEAR(fo::facilityAccentColor(QStringLiteral("a")).hslSaturationF(), 0.55, 0.01);

    // Builds an entry by hand, so the summary can be tested without a payload; the title, the
    // person and the walk-in flag are what the cases vary.
    const auto entry = [](QString title, std::optional<QString> person, bool walkIn) {
        fo::OccEntry e;
        e.title = std::move(title);
        e.personKey = std::move(person);
        e.facilityId = QStringLiteral("f");
        e.isWalkIn = walkIn;
        return std::make_shared<const fo::OccEntry>(e);
    };
    fo::HourAgg h;
    h.entries = {entry("Anna", "c1", false), entry("Anna", "c1", false)};
    // Two entries of the same person are one person, so the name is shown instead of a count.
    EXPECT_EQ(fo::_entriesSummary(h), "Anna");
    h.entries.append(entry("Bea", "c2", false));
    // Three entries but two people: the summary counts people.
    EXPECT_EQ(fo::_entriesSummary(h), "2 prenotazioni");
    h.entries.append(entry("Ingresso", "m3", true));
    // One walk-in among the entries is enough to change the word from bookings to presences.
    EXPECT_EQ(fo::_entriesSummary(h), "3 presenze");

    const fo::DayAgg all = dayOf(fixture());
    const fo::WeekCells cells = fo::weekCells(kOccupancyMonday, {all}, false);
    ASSERT_FALSE(cells.events.isEmpty());
    // A cell's id is the date and the hour without padding, so hour 7 ends in "-7".
    const auto ten = std::find_if(cells.events.begin(), cells.events.end(), [](const CalendarPlacedEvent& e) { return e.id == "2025-03-03-10"; });
    // An ASSERT, because the next line dereferences the iterator.
    ASSERT_NE(ten, cells.events.end());
    // The weights room has no capacity, so its one person is also its capacity: 1 of 1.
    EXPECT_EQ(ten->subtitle, "1/1 occupate");
    // Hour 7: only the course room's closure, nothing open: a closed hour without a subtitle.
    const auto closed = std::find_if(cells.events.begin(), cells.events.end(), [](const CalendarPlacedEvent& e) { return e.title == "Chiuso"; });
    ASSERT_NE(closed, cells.events.end());
    EXPECT_EQ(closed->id, "2025-03-03-7");
    EXPECT_FALSE(closed->subtitle.has_value());
    EXPECT_EQ(closed->color.rgba(), fo::kRed);
    const fo::WeekCells corsi = fo::weekCells(kOccupancyMonday, {dayOf(fixture(), kOccupancyMonday, QStringLiteral("corsi"))}, true);
    // The cells go by hour, so the closure at 7 comes before the lesson at 19; a closed hour has
    // no fill ratio, rather than a zero one.
    EXPECT_EQ(corsi.events.first().title, "Chiuso");
    EXPECT_FALSE(corsi.events.first().fillRatio.has_value());
    // Month dots: a day with a lesson and no participants is green; nothing at all gives no dot.
    EXPECT_EQ(fo::monthDotColor(dayOf(fixture(), kOccupancyMonday, QStringLiteral("corsi")))->rgba(), fo::kGreen);
    EXPECT_FALSE(fo::monthDotColor(fo::DayAgg()).has_value());
}

TEST(FacilityOccupancyViews, RangeLabelsAndTheMonthsSixWeeks) {
    // The year is written once, at the end, and is that of the last day; the first day names its
    // month only when the two differ.
    EXPECT_EQ(courses_calendar::rangeLabel(CalendarView::week, QDate(2025, 12, 29)), QStringLiteral("29 Dic – 4 Gen 2026"));
    EXPECT_EQ(courses_calendar::rangeLabel(CalendarView::week, kOccupancyMonday), QStringLiteral("3 – 9 Mar 2025"));
    // 1 March 2025 is a Saturday, so the grid starts on Monday 24 February; 42 days from there end
    // on 6 April.
    const auto [from, to] = courses_calendar::visibleRange(CalendarView::month, QDate(2025, 3, 15));
    EXPECT_EQ(from, QDate(2025, 2, 24));
    EXPECT_EQ(to, QDate(2025, 4, 6));
}

TEST(FacilitiesPageRules, KpiNotesCardsReadersAndBadges) {
    EXPECT_EQ(of::kpiDeltaText(0), "invariato rispetto a ieri");
    EXPECT_EQ(of::kpiDeltaText(3), "+3 rispetto a ieri");
    EXPECT_EQ(of::kpiDeltaText(-2), "-2 rispetto a ieri");
    // Only 1 takes the singular; 0 is plural.
    EXPECT_EQ(of::activeSpacesNote(1, 6), "1 spazio attivo / 6");
    EXPECT_EQ(of::activeSpacesNote(0, 0), "0 spazi attivi / 0");
    // These limits are whole percentages and red starts at 80, not at the 85 of the hour colours.
    for (const auto& [pct, want] : QList<std::pair<int, QRgb>>{{49, fo::kGreen}, {50, fo::kAmber}, {79, fo::kAmber}, {80, fo::kRed}})
        EXPECT_EQ(of::occupancyNoteRgb(pct), want) << pct;
    // Each limit belongs to the wider layout. A width of 0 gives 3 columns, not the single one of
    // a narrow page.
    for (const auto& [w, columns] : QList<std::pair<double, int>>{
             {1100, 4}, {1099, 3}, {720, 3}, {719, 2}, {480, 2}, {479, 1}, {300, 1}, {0, 3}})
        EXPECT_EQ(of::cardColumns(w), columns) << w;
    // The gaps of 14 come off before the split: (1100 − 3 × 14) / 4 = 264.5, and (480 − 14) / 2 =
    // 233 below.
    EXPECT_DOUBLE_EQ(of::cardWidth(1100), 264.5);
    EXPECT_DOUBLE_EQ(of::cardWidth(480), 233);
    EXPECT_DOUBLE_EQ(of::cardWidth(300), 300);

    const QJsonObject room{{"name", "Sala"}, {"availability_days", 5}, {"max_participants", 20}};
    // 16 of 20 is 80%, already nearly full.
    EXPECT_EQ(of::cardStatus(room, {{"current", 16}}).text, "Quasi piena");
    EXPECT_EQ(of::cardCount(room, {{"current", 16}}), "16/20");
    EXPECT_EQ(of::cardStatus(room, {{"current", 20}}).text, "Piena");
    // Without live data the room counts as empty.
    EXPECT_EQ(of::cardStatus(room, {}).text, "Disponibile");
    QJsonObject free{{"availability_days", 5}};
    // A room with neither a capacity nor required booking holds one person, so one is enough to
    // fill it.
    EXPECT_EQ(of::cardStatus(free, {{"current", 1}}).text, "Piena");
    EXPECT_EQ(of::cardCount(free, {}), "0/1");
    free.insert("requires_booking", true);
    // Once booking is required that assumed place is gone: the count stands alone, and zero
    // becomes a dash.
    EXPECT_EQ(of::cardCount(free, {{"current", 1}}), "1");
    EXPECT_EQ(of::cardCount(free, {}), "—");
    // The order of the checks shows here: a deleted category wins over missing hours, and below,
    // missing hours win over a room that is over its capacity.
    EXPECT_EQ(of::cardStatus(QJsonObject{{"availability_days", 0}, {"activity_type_active", false}}, {}).text,
              "Categoria eliminata — riassegnala con la matita");
    EXPECT_EQ(of::cardStatus(QJsonObject{{"availability_days", 0}, {"max_participants", 2}}, {{"current", 5}}).text,
              "Senza orari — tocca per configurarli");
    // The activity's name matches the room's apart from case and is left out of the line; the 60
    // minutes are the default, as no slot duration is given.
    EXPECT_EQ(of::cardMeta(QJsonObject{{"name", "sala pesi"}, {"activity_type_name", "Sala Pesi"}, {"price_per_slot", 12.5},
                                       {"max_participants", 8}, {"requires_booking", true}, {"linked_calendar", "corsi"}}),
              "60 min · 12,50 € · max 8 · su prenotazione · sala corsi");
    EXPECT_EQ(of::priceText(12), "12,00 €");

    EXPECT_EQ(of::readerLabel({{"name", "  Ingresso  "}}), "Ingresso");
    // A reader without a name shows the last six characters of its serial, or all of a shorter
    // one.
    EXPECT_EQ(of::readerLabel({{"hw_serial", "AB12CD34EF"}}), "Tornello · CD34EF");
    EXPECT_EQ(of::readerLabel({{"hw_serial", "XY12"}}), "Tornello · XY12");
    const std::optional<QDateTime> server = of::readerTime(QJsonValue("2024-05-01T10:02:30"));
    ASSERT_TRUE(server);
    // A time without a zone is taken as UTC; read as local time it would shift by the machine's
    // offset.
    EXPECT_EQ(server->timeSpec(), Qt::UTC);
    // The limit is two and a half times the interval and is itself still online: 60 gives 150 s.
    // For 61 it is 152.5 s, and 153 still passes.
    EXPECT_TRUE(of::readerOnline({{"last_seen", "2024-05-01T10:00:00"}}, 60, server));   // 150 s
    EXPECT_FALSE(of::readerOnline({{"last_seen", "2024-05-01T09:59:59"}}, 60, server));  // 151 s
    EXPECT_TRUE(of::readerOnline({{"last_seen", "2024-05-01T09:59:57"}}, 61, server));   // 153 s
    EXPECT_FALSE(of::readerOnline({{"last_seen", "ieri"}}, 60, server));
    {  // Without a server time the reference is the program's clock.
        core::VirtualClock clock;
        // The clock is shared by the whole program, so this one replaces it until it is reset
        // below.
        core::Clock::setInstance(&clock);
        // The last contact is taken from the same clock, so only the jumps decide the age: exactly
        // 150 s first, then 151.
        const QJsonObject seen{{"last_seen", clock.now().toUTC().toString(Qt::ISODate)}};
        clock.jumpWallClock(150 * 1000);
        EXPECT_TRUE(of::readerOnline(seen, 60, std::nullopt));
        clock.jumpWallClock(1000);
        EXPECT_FALSE(of::readerOnline(seen, 60, std::nullopt));
        // Must come before the block ends, or the program would keep a pointer to a destroyed
        // clock. The checks above are EXPECTs, which do not return early, so this line is reached
        // even when one fails.
        core::Clock::setInstance(nullptr);
    }

    // The time is trimmed before it is added; without one the word stands alone.
    EXPECT_EQ(of::enteredBadgeText(QStringLiteral("  09:12 "), true), "Walk-in 09:12");
    EXPECT_EQ(of::enteredBadgeText(std::nullopt, false), "Entrato");
    EXPECT_EQ(of::insideSourceText("walkin"), "Tornello");
    EXPECT_EQ(of::insideSourceText("booking"), "Prenotazione");
    EXPECT_EQ(of::insideTimes({{"until", "18:00"}}), "fino alle 18:00");
}

}  // namespace
