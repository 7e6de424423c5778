// The team agenda's rules without a window: short names, member and kind
// colours, the filter and its fall-back, the placed events and month dots,
// the booking preselection, role labels, kinds, slots and the booking body
// and refusal texts; the shown periods and their labels.

#include "screens/team/team_agenda_model.h"

#include "config/member_colors.h"
#include "screens/courses/courses_calendar_model.h"
#include "widgets/calendar/agenda_common.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace team_agenda_model_test {

// Checks the agenda's plain functions by passing them hand-made JSON objects and comparing what
// comes back, so neither a backend nor a running screen takes part. tobj turns key and value pairs
// into an object, and teamEvent uses it to make a complete event whose id, professional, kind and
// date the caller picks. The tests share nothing but these two builders, so they can run in any
// order. Where a rule has several edges, a table holds inputs beside expected results, and a
// failing row is mostly identified by text printed with it.
QJsonObject tobj(std::initializer_list<std::pair<const char*, QJsonValue>> pairs) {
    QJsonObject o;
    for (const auto& [k, v] : pairs) o.insert(QLatin1String(k), v);
    return o;
}

// The user id is a QJsonValue so that a test can pass text, a number or, with QJsonValue(), a JSON
// null that stays in the object under its key. Name, title and hours are the same for every event,
// so differences in colour between two of them come from the user id or the kind.
QJsonObject teamEvent(const char* id, const QJsonValue& userId, const char* kind, const char* date = "2026-03-09") {
    return tobj({{"id", id}, {"user_id", userId}, {"user_name", "Giulia Ferri"}, {"kind", kind}, {"title", "Sessione"},
                 {"date", date}, {"start_time", "10:00"}, {"end_time", "11:00"}});
}

TEST(TeamAgendaModel, ShortNamesAndLabels) {
    struct Case {
        QString name, shortName;
    };
    // Spaces around the name are dropped before the first word is taken. The ellipsis counts
    // towards the limit, so a cut name is 14 characters long again, just like the longest one that
    // stays whole.
    const QList<Case> cases = {
        {QStringLiteral("  Giulia Ferri "), QStringLiteral("Giulia")},
        {QStringLiteral("Massimilianoxx Rossi"), QStringLiteral("Massimilianoxx")},  // 14 characters: whole
        {QStringLiteral("Massimilianoxxx Rossi"), QString::fromUtf8("Massimilianox…")},  // 15: 13 and "…"
        {QStringLiteral("   "), QStringLiteral("?")},
        {QString(), QStringLiteral("?")},
    };
    for (const Case& c : cases) EXPECT_EQ(team_agenda::shortName(c.name), c.shortName) << c.name.toStdString();
    const QJsonObject e = teamEvent("e1", "tm-1", "pt");
    // The second argument says whether the agenda is narrowed to one professional. The name is
    // then left out, as it would be the same on every event.
    EXPECT_EQ(team_agenda::eventLabel(e, false), QStringLiteral("Giulia · Sessione"));
    EXPECT_EQ(team_agenda::eventLabel(e, true), QStringLiteral("Sessione"));
    // A copy loses its title while e keeps it. Without a title the separator has to go as well:
    // "Giulia", not "Giulia · ", and nothing at all once the name is left out too.
    QJsonObject untitled = e;
    untitled.remove(QStringLiteral("title"));
    EXPECT_EQ(team_agenda::eventLabel(untitled, true), QString());
    EXPECT_EQ(team_agenda::eventLabel(untitled, false), QStringLiteral("Giulia"));
}

TEST(TeamAgendaModel, MemberColoursWithoutAFilterKindColoursWithOne) {
    // The expectations below go by position, so this order matters: two professionals with the
    // same kind, then a numeric id, then a null id.
    const QList<QJsonObject> events = {teamEvent("a", "tm-1", "pt"), teamEvent("b", "tm-2", "pt"), teamEvent("c", 7, "nutrition"),
                                       teamEvent("d", QJsonValue(), "busy")};
    const QList<CalendarPlacedEvent> all = team_agenda::weekEvents(events, std::nullopt);
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all.at(0).color, memberColor(QStringLiteral("tm-1")));
    EXPECT_EQ(all.at(1).color, memberColor(QStringLiteral("tm-2")));
    EXPECT_NE(all.at(0).color, all.at(1).color) << "two professionals of the same kind still differ";
    EXPECT_EQ(all.at(2).color, memberColor(QStringLiteral("7"))) << "a numeric id as text";
    EXPECT_EQ(all.at(3).color, QColor(0xFF38BDF8u)) << "no user id: the first palette colour";
    // Event b has the same kind but another professional, so one event remains. Its colour now
    // comes from "pt" instead of "tm-1", and its title has lost the "Giulia · " prefix.
    const QList<CalendarPlacedEvent> one = team_agenda::weekEvents(events, QStringLiteral("tm-1"));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first().color, QColor(0xFF60A5FAu));
    EXPECT_EQ(one.first().title, QStringLiteral("Sessione"));
    // The privacy mark is added afterwards because teamEvent has no parameter for it. The true
    // passed to colorFor asks for kind colours, as a set filter does.
    QJsonObject privateBlock = teamEvent("p", "tm-1", "busy");
    privateBlock.insert("is_private", true);
    EXPECT_EQ(team_agenda::colorFor(privateBlock, true), QColor(0xFF9CA3AFu));
    EXPECT_EQ(team_agenda::colorFor(teamEvent("o", "tm-1", "meeting"), true), QColor(0xFFFBBF24u));

    // All four events fall on 9 March and still give four entries, so events of one day are not
    // merged here. The filter is text, and "7" finds the event whose user id is the number 7.
    const QList<CalendarCellEvent> dots = team_agenda::monthDots(events, std::nullopt);
    EXPECT_EQ(dots.size(), 4);
    EXPECT_EQ(team_agenda::monthDots(events, QStringLiteral("7")).size(), 1);
    EXPECT_EQ(team_agenda::monthDots({teamEvent("x", "tm-1", "pt", "09/03/2026")}, std::nullopt).size(), 0) << "an unreadable date";
}

TEST(TeamAgendaModel, TheFilterFallsBackToTuttiWhenItsProfessionalIsGone) {
    // One id is text and the other a number, while the filter is text in both cases. The
    // comparison has to go through text, or a professional with a numeric id would lose the filter
    // although still listed.
    const QList<QJsonObject> members = {tobj({{"id", "tm-1"}}), tobj({{"id", 4}})};
    EXPECT_EQ(team_agenda::keptFilter(QStringLiteral("tm-1"), members), QStringLiteral("tm-1"));
    EXPECT_EQ(team_agenda::keptFilter(QStringLiteral("4"), members), QStringLiteral("4"));
    EXPECT_EQ(team_agenda::keptFilter(QStringLiteral("tm-9"), members), std::nullopt);
    EXPECT_EQ(team_agenda::keptFilter(std::nullopt, members), std::nullopt);
    // The later event is given first to show that the result is sorted by start time: 07:30 comes
    // before 18:00. The event of 10 March is left out.
    const QList<QJsonObject> day = team_agenda::dayEvents(
        {tobj({{"id", "late"}, {"date", "2026-03-09"}, {"start_time", "18:00"}}), tobj({{"id", "other"}, {"date", "2026-03-10"}}),
         tobj({{"id", "early"}, {"date", "2026-03-09"}, {"start_time", "07:30"}})},
        QDate(2026, 3, 9));
    ASSERT_EQ(day.size(), 2);
    EXPECT_EQ(day.at(0).value("id").toString(), QStringLiteral("early"));
    // The subtitle follows the professional's name when there is one; without it the separator
    // disappears too.
    EXPECT_EQ(team_agenda::dayRowLine(tobj({{"user_name", "Sara Conti"}, {"subtitle", "Anna"}})), QStringLiteral("Sara Conti · Anna"));
    EXPECT_EQ(team_agenda::dayRowLine(tobj({{"user_name", "Sara Conti"}})), QStringLiteral("Sara Conti"));
}

TEST(TeamAgendaModel, PeriodsAndTheirLabels) {
    struct Case {
        CalendarView view;
        QDate anchor;
        QDate from, to;
        QString label;
    };
    // Both ends are included. 1 January 2026 is a Thursday, so its week starts on 29 December
    // 2025, and the label gives only the year of the last day. 1 March 2026 is a Sunday, so its
    // month grid starts six days earlier, on 23 February, and 41 days later ends on 5 April.
    const QList<Case> cases = {
        {CalendarView::week, QDate(2026, 3, 12), QDate(2026, 3, 9), QDate(2026, 3, 15), QStringLiteral("9 – 15 Mar 2026")},
        {CalendarView::week, QDate(2026, 1, 1), QDate(2025, 12, 29), QDate(2026, 1, 4), QStringLiteral("29 Dic – 4 Gen 2026")},
        // February 2027 fits in four weeks from Monday the 1st: still 42 days.
        {CalendarView::month, QDate(2027, 2, 14), QDate(2027, 2, 1), QDate(2027, 3, 14), QStringLiteral("Febbraio 2027")},
        {CalendarView::month, QDate(2026, 3, 31), QDate(2026, 2, 23), QDate(2026, 4, 5), QStringLiteral("Marzo 2026")},
    };
    for (const Case& c : cases) {
        const auto [from, to] = courses_calendar::visibleRange(c.view, c.anchor);
        EXPECT_EQ(from, c.from) << c.label.toStdString();
        EXPECT_EQ(to, c.to) << c.label.toStdString();
        EXPECT_EQ(courses_calendar::rangeLabel(c.view, c.anchor), c.label);
    }
    // A step by month lands on the 1st, so 31 January does not depend on how many days February
    // has. A step by week moves exactly seven days and keeps the weekday.
    EXPECT_EQ(courses_calendar::shiftAnchor(CalendarView::month, QDate(2026, 1, 31), 1), QDate(2026, 2, 1));
    EXPECT_EQ(courses_calendar::shiftAnchor(CalendarView::week, QDate(2026, 3, 12), -1), QDate(2026, 3, 5));
}

TEST(TeamAgendaModel, BookingPreselectionRolesKindsAndSlots) {
    // The argument counts minutes from midnight and is cut down to the full hour: 640 gives 10:00
    // and 425 gives 07:00, with the leading zero kept.
    EXPECT_EQ(team_agenda::startTimeOf(10 * 60 + 40), QStringLiteral("10:00"));
    EXPECT_EQ(team_agenda::startTimeOf(7 * 60 + 5), QStringLiteral("07:00"));
    // These members differ in what they offer and in how the role is given: by role, by sub_role
    // alone, or by both fields together. An empty offers list makes a member impossible to book.
    const QJsonObject pt = tobj({{"id", "tm-1"}, {"offers", QJsonArray{"pt"}}, {"role", "trainer"}});
    const QJsonObject both = tobj({{"id", "tm-4"}, {"offers", QJsonArray{"nutrition", "pt"}}, {"role", "trainer"}, {"sub_role", "both"}});
    const QJsonObject nutritionist = tobj({{"id", 3}, {"offers", QJsonArray{"nutrition"}}, {"role", "nutritionist"}});
    const QJsonObject subNutritionist = tobj({{"id", "tm-7"}, {"offers", QJsonArray{"nutrition"}}, {"sub_role", "nutritionist"}});
    const QJsonObject none = tobj({{"id", "tm-6"}, {"offers", QJsonArray()}});
    EXPECT_EQ(team_agenda::roleLabel(both), QString::fromUtf8("Trainer · Nutrizionista"));
    EXPECT_EQ(team_agenda::roleLabel(nutritionist), QStringLiteral("Nutrizionista"));
    EXPECT_EQ(team_agenda::roleLabel(subNutritionist), QStringLiteral("Nutrizionista"));
    EXPECT_EQ(team_agenda::roleLabel(pt), QStringLiteral("Trainer"));
    EXPECT_EQ(team_agenda::bookableMembers({pt, none, both}), (QList<QJsonObject>{pt, both}));
    const QList<QJsonObject> members = {pt, both, nutritionist};
    // The numeric id 3 is found by the text "3", and the answer is text as well. The list holds
    // bookable members only, so tm-6 is simply absent from it and the first entry is taken.
    EXPECT_EQ(team_agenda::startingMember(members, QStringLiteral("3")), QStringLiteral("3"));
    EXPECT_EQ(team_agenda::startingMember(members, QStringLiteral("tm-6")), QStringLiteral("tm-1")) << "not bookable: the first";
    EXPECT_EQ(team_agenda::startingMember(members, std::nullopt), QStringLiteral("tm-1"));
    EXPECT_EQ(team_agenda::kindFor(both, QStringLiteral("pt")), QStringLiteral("pt")) << "kept when offered";
    EXPECT_EQ(team_agenda::kindFor(nutritionist, QStringLiteral("pt")), QStringLiteral("nutrition"));

    struct SlotCase {
        const char* what;
        QJsonObject reply;
        QStringList times;
        bool availability;
    };
    // Only a JSON false counts as a no, for a slot and for the whole day. The two results are
    // independent: the second reply still returns 09:00 while reporting no availability, and the
    // third has no slots key and gives an empty list.
    const QList<SlotCase> slotCases = {
        {"available false dropped, missing kept",
         tobj({{"slots", QJsonArray{tobj({{"start_time", "09:00"}, {"available", false}}), tobj({{"start_time", "10:00"}}),
                                    tobj({{"start_time", "11:00"}, {"available", true}})}}}),
         {QStringLiteral("10:00"), QStringLiteral("11:00")}, true},
        {"no availability whatever the slots",
         tobj({{"slots", QJsonArray{tobj({{"start_time", "09:00"}})}}, {"has_availability", false}}), {QStringLiteral("09:00")}, false},
        {"anything but false counts as true", tobj({{"has_availability", "no"}}), {}, true},
    };
    for (const SlotCase& c : slotCases) {
        const team_agenda::Slots s = team_agenda::slotsOf(c.reply);
        EXPECT_EQ(s.startTimes, c.times) << c.what;
        EXPECT_EQ(s.hasAvailability, c.availability) << c.what;
    }
}

TEST(TeamAgendaModel, BookingBodyAndRefusals) {
    team_agenda::Booking b;
    b.memberId = QStringLiteral("tm-4");
    b.kind = QStringLiteral("nutrition");
    b.clientId = QStringLiteral("cl-3");
    b.date = QDate(2026, 3, 5);
    b.startTime = QStringLiteral("09:00");
    b.duration = 90;
    b.notes = QStringLiteral("  Obiettivo: dimagrire \n");
    // Whole objects are compared, so an extra key would fail as surely as a missing one. The notes
    // lose the spaces and the line break at their ends.
    EXPECT_EQ(team_agenda::bookingBody(b), tobj({{"member_id", "tm-4"}, {"kind", "nutrition"}, {"client_id", "cl-3"}, {"date", "2026-03-05"},
                                                 {"start_time", "09:00"}, {"duration", 90}, {"notes", "Obiettivo: dimagrire"}}));
    b.notes = QStringLiteral("   ");
    // An absent key would give an undefined value, which differs from an empty text, so this line
    // also proves that the key is present.
    EXPECT_EQ(team_agenda::bookingBody(b).value("notes"), QJsonValue(QString())) << "blanks become an empty text, still sent";
    struct Case {
        std::optional<QString> detail;
        QString toast;
    };
    // One known English refusal is replaced by an Italian text and another detail passes through
    // unchanged. A missing detail and an empty one both end in the general message.
    for (const Case& c : QList<Case>{{QStringLiteral("This time slot is not available"), QString::fromUtf8("Orario non più disponibile: scegline un altro")},
                                     {QStringLiteral("Cliente non trovato"), QStringLiteral("Cliente non trovato")},
                                     {std::nullopt, QStringLiteral("Errore, riprova")},
                                     {QString(), QStringLiteral("Errore, riprova")}})
        EXPECT_EQ(team_agenda::bookingRefusalText(c.detail), c.toast);
}

}  // namespace team_agenda_model_test
