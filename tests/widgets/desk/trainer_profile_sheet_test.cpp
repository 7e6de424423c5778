// A professional's week as the desk sees it, against the demo backend: the
// sessions by weekday (undated items dropped, one "sessione" against two
// "sessioni", "Libero" days), today's block marked only in the current
// week, the role from the reply when the opener gave none, the schedule's
// failure shown while the chat still opens, and a new chat for a
// professional without a conversation.

#include "widgets/desk/trainer_profile_sheet.h"

#include "desk_look_fixture.h"
#include "config/client_colors.h"
#include "core/clock.h"
#include "core/wall_clock.h"
#include "support/fake_backend.h"
#include "widgets/chat/chat_conversation.h"

#include <QJsonArray>

namespace trainer_profile_sheet_test {

using fake::Reply;
using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

// The schedule path contains the same id as kTrainer; if one changes the other must follow, or the
// scripted replies would no longer match the sheet's request.
const QString kGet = QStringLiteral("GET");
const QString kTrainer = QStringLiteral("t-202");
const QString kSchedule = QStringLiteral("/api/staff/trainer/t-202/schedule");

QString iso(const QDate& d) { return d.toString(Qt::ISODate); }
// dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday moves back 1 - 3 = -2 days, a
// Monday stays and a Sunday moves back six.
QDate mondayOf(const QDate& d) { return d.addDays(1 - d.dayOfWeek()); }
// A null date leaves the field out of the object altogether, which is how the undated session is
// made.
QJsonObject session(const QString& date, const char* time, const char* client) {
    QJsonObject s{{"time", QString::fromLatin1(time)}, {"client_name", QString::fromUtf8(client)}};
    if (!date.isNull()) s.insert(QStringLiteral("date"), date);
    return s;
}

TEST(TrainerWeek, SessionsFallOnTheirWeekdayAndTheRangeAndTodayFollowTheWeek) {
    const QJsonObject week{{"week_appointments",
                            QJsonArray{session(QStringLiteral("2026-12-14"), "07:30", "Lun"),
                                       session(QStringLiteral("2026-12-20T18:00:00"), "18:00", "Dom"),
                                       session(QStringLiteral("2026-12-14T09:00:00Z"), "09:00", "Lun 2"),
                                       session(QString(), "10:00", "senza data"),
                                       session(QStringLiteral("domani"), "11:00", "data rotta"),
                                       session(QStringLiteral("2026-12-30"), "12:00", "fuori settimana")}}};
    const auto days = trainer_week::groupedByWeekday(week);
    // Monday is index 0. The 14th is a Monday and holds two sessions, the 20th a Sunday; 30
    // December lands on Wednesday although it lies in a later week, because grouping goes by
    // weekday and not by range. The missing and the unreadable date are dropped, so four of six
    // remain.
    const int sizes[] = {2, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(days[size_t(i)].size(), sizes[i]) << i;
    EXPECT_EQ(days[0][1].value("client_name").toString(), QStringLiteral("Lun 2")) << "reply order kept";
    EXPECT_EQ(days[2][0].value("client_name").toString(), QStringLiteral("fuori settimana")) << "lands on its weekday";
    // A reply without the list still gives the days, with nothing in them, so callers can index
    // them without checking first.
    EXPECT_TRUE(trainer_week::groupedByWeekday(QJsonObject{})[0].isEmpty());

    // The time part is ignored, and both ends have to be readable: with one missing or broken the
    // whole text is empty, never half a range.
    const struct {
        const char* start;
        const char* end;
        const char* text;
    } ranges[] = {{"2026-11-03", "2026-11-09", "03/11 – 09/11"},
                  {"2026-11-03T00:00:00", "2026-11-09T23:59:00", "03/11 – 09/11"},
                  {"2026-11-03", "", ""},
                  {"", "2026-11-09", ""},
                  {"lunedì", "2026-11-09", ""}};
    for (const auto& r : ranges)
        EXPECT_EQ(trainer_week::range(QString::fromUtf8(r.start), QString::fromUtf8(r.end)), QString::fromUtf8(r.text)) << r.start;

    // The index is added to the week's start and the result compared with the current day: 14
    // December + 5 is Saturday the 19th, while 7 December + 5 is the 12th. An empty or unreadable
    // start marks no day.
    const QDateTime saturday(QDate(2026, 12, 19), QTime(10, 0));
    const struct {
        const char* start;
        int index;
        bool today;
    } todays[] = {{"2026-12-14", 5, true}, {"2026-12-14", 4, false}, {"2026-12-14", 6, false},
                  {"2026-12-07", 5, false}, {"", 5, false},          {"non una data", 5, false}};
    for (const auto& t : todays)
        EXPECT_EQ(trainer_week::isToday(QString::fromLatin1(t.start), t.index, saturday), t.today) << t.start << " " << t.index;
    // Across the clock change at the end of October the days still count as calendar days.
    EXPECT_TRUE(trainer_week::isToday(QStringLiteral("2026-10-19"), 6, QDateTime(QDate(2026, 10, 25), QTime(8, 0))));
    // Half an hour after midnight is already the Monday, index 0; the hour of the day plays no
    // part.
    EXPECT_TRUE(trainer_week::isToday(QStringLiteral("2026-10-26"), 0, QDateTime(QDate(2026, 10, 26), QTime(0, 30))));

    // The opener's role comes first, then the reply's "sub_role", then "Trainer". An unfamiliar
    // role such as "instructor" also ends as "Trainer" instead of being shown raw.
    const QJsonObject both{{"sub_role", "both"}};
    EXPECT_EQ(trainer_week::roleLabel(std::nullopt, std::nullopt), QStringLiteral("Trainer"));
    EXPECT_EQ(trainer_week::roleLabel(std::nullopt, both), QStringLiteral("Trainer / Nutrizionista"));
    EXPECT_EQ(trainer_week::roleLabel(QStringLiteral("nutritionist"), both), QStringLiteral("Nutrizionista")) << "the opener's role first";
    EXPECT_EQ(trainer_week::roleLabel(QStringLiteral("instructor"), std::nullopt), QStringLiteral("Trainer"));
    EXPECT_EQ(trainer_week::sessionsCount(1), QStringLiteral("1 sessione"));
    EXPECT_EQ(trainer_week::sessionsCount(2), QStringLiteral("2 sessioni"));
}

class TrainerProfileSheetTest : public testsupport::DeskLookTest {
protected:
    // Replies for the schedule must be scripted before this call, since the sheet asks for it on
    // opening. The function returns a value, so it can only use EXPECT; on failure it returns null
    // and callers have to check the pointer before using it.
    TrainerProfileSheet* open(std::optional<QString> subRole, const QString& name = QStringLiteral("Paolo Santoro")) {
        EXPECT_TRUE(session->signIn(QStringLiteral("demo.staff")));
        start(showTrainerProfileSheet(window.get(), c(), std::nullopt, std::move(subRole), kTrainer, name), m_presented);
        TrainerProfileSheet* s = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (s = shown<TrainerProfileSheet>(QStringLiteral("trainerProfileSheet"))) != nullptr; }));
        return s;
    }
    QList<QWidget*> days() const {
        QList<QWidget*> out;
        // Hidden blocks are skipped, so those of a closed sheet not yet destroyed are not counted.
        // The tests read the list as Monday to Sunday, relying on the order in which the blocks
        // are found.
        for (QWidget* d : window->findChildren<QWidget*>(QStringLiteral("trainerDay")))
            if (d->isVisible()) out << d;
        return out;
    }
    static QString dayCount(QWidget* day) { return day->findChild<QLabel*>(QStringLiteral("trainerDayCount"))->text(); }

    Pending<std::monostate> m_presented;
};

TEST_F(TrainerProfileSheetTest, TheWeekShowsByDayWithTodayMarkedAndTheRoleOnceTheReplyNamesIt) {
    // The week is built around the current date, so the test holds on whatever day it runs: on a
    // Thursday, dayOfWeek() - 1 = 3 is the block that must carry the mark.
    const QDate today = core::currentDate();
    const QDate monday = mondayOf(today);
    // Three sessions with different gaps: a complete one on Monday, one on Sunday with hardly more
    // than its date, and one without a date, which must count nowhere.
    const QJsonObject week{{"week_start", iso(monday)},
                           {"week_end", iso(monday.addDays(6))},
                           {"sub_role", "both"},
                           {"week_appointments",
                            QJsonArray{QJsonObject{{"date", iso(monday)}, {"time", "07:30"}, {"end_time", "08:30"},
                                                   {"client_name", "Giulia Rossi"}, {"session_type", "Personal training"},
                                                   {"status", "completed"}},
                                       QJsonObject{{"date", iso(monday.addDays(6))}, {"end_time", ""}},
                                       QJsonObject{{"time", "10:00"}, {"client_name", "Senza data"}}}}};
    // The reply is held so that the sheet can be seen while loading, when the name is already
    // known but the role is still the default.
    backend.script(kGet, kSchedule, Reply::json(week).heldBack(), 1);
    TrainerProfileSheet* s = open(std::nullopt);
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 1; }));
    settle();
    EXPECT_TRUE(s->loading());
    EXPECT_EQ(shownText(QStringLiteral("trainerBarRole")), QStringLiteral("Trainer")) << "no role given: a trainer until the reply";
    EXPECT_EQ(shownText(QStringLiteral("trainerName")), QStringLiteral("Paolo Santoro"));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("trainerInitial"))->property("initial").toString(), QStringLiteral("P"));
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !s->loading(); }));
    settle();
    EXPECT_EQ(shownText(QStringLiteral("trainerBarRole")), QStringLiteral("Trainer / Nutrizionista"));
    EXPECT_EQ(shownText(QStringLiteral("trainerRole")), QStringLiteral("Trainer / Nutrizionista"));
    EXPECT_EQ(shownText(QStringLiteral("trainerWeek")),
              QStringLiteral("Settimana ") + monday.toString(QStringLiteral("dd/MM")) + QString::fromUtf8(" – ") +
                  monday.addDays(6).toString(QStringLiteral("dd/MM")));
    // The total follows the grouped days, not the length of the reply: three items came, two had a
    // date.
    EXPECT_EQ(shownText(QStringLiteral("trainerTotal")), QStringLiteral("2 sessioni")) << "the undated item is not counted";
    const QList<QWidget*> blocks = days();
    // Stops the test on a wrong count, because the loop below indexes seven blocks.
    ASSERT_EQ(blocks.size(), 7);
    EXPECT_EQ(blocks.first()->property("day").toString(), QString::fromUtf8("Lunedì"));
    EXPECT_EQ(blocks.last()->property("day").toString(), QStringLiteral("Domenica"));
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(blocks[i]->property("today").toBool(), i == today.dayOfWeek() - 1);
        EXPECT_EQ(blocks[i]->findChild<QWidget*>(QStringLiteral("trainerTodayBadge")) != nullptr, i == today.dayOfWeek() - 1);
        EXPECT_EQ(dayCount(blocks[i]), i == 0 || i == 6 ? QStringLiteral("1 sessione") : QStringLiteral("Libero"));
    }
    QWidget* first = blocks.first()->findChild<QWidget*>(QStringLiteral("trainerSession"));
    EXPECT_EQ(first->findChild<QWidget*>(QStringLiteral("trainerSessionTime"))->property("text").toString(),
              QString::fromUtf8("07:30 → 08:30"));
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("trainerSessionType"))->text(), QStringLiteral("Personal training"));
    EXPECT_TRUE(first->findChild<QWidget*>(QStringLiteral("trainerSessionDone")));
    QWidget* last = blocks.last()->findChild<QWidget*>(QStringLiteral("trainerSession"));
    EXPECT_EQ(last->findChild<QWidget*>(QStringLiteral("trainerSessionTime"))->property("text").toString(), QStringLiteral("--:--"));
    EXPECT_EQ(last->findChild<QLabel*>(QStringLiteral("trainerSessionClient"))->text(), QStringLiteral("Cliente"));
    EXPECT_FALSE(last->findChild<QWidget*>(QStringLiteral("trainerSessionDone")));
    shot(QStringLiteral("trainer-week"));

    // Another week: no day is today; an empty week has nothing to count.
    const QJsonObject other{{"week_start", iso(monday.addDays(7))}, {"week_end", iso(monday.addDays(13))}};
    backend.script(kGet, kSchedule, Reply::json(other), 1);
    press(QStringLiteral("trainerClose"));
    // The first sheet has to finish before its result is cleared and another is opened; otherwise
    // open() could find the old sheet still showing and return it.
    ASSERT_TRUE(waitUntil([&] { return m_presented.done; }));
    m_presented.reset();
    s = open(QStringLiteral("trainer"));
    ASSERT_TRUE(s && waitUntil([&] { return !s->loading(); }));
    settle();
    EXPECT_EQ(shownText(QStringLiteral("trainerTotal")), QStringLiteral("Nessuna sessione"));
    for (QWidget* d : days()) {
        EXPECT_FALSE(d->property("today").toBool());
        EXPECT_EQ(dayCount(d), QStringLiteral("Libero"));
    }
}

TEST_F(TrainerProfileSheetTest, AFailedScheduleSaysWhyAndTheChatStartsANewConversation) {
    // The failure is scripted for one request. Its detail text must reach the sheet after "Errore:
    // ", and no day blocks may appear, since a row of "Libero" days would pass a failed load off
    // as a free week.
    backend.script(kGet, kSchedule, Reply::detail(503, QStringLiteral("Agenda non raggiungibile")), 1);
    TrainerProfileSheet* s = open(QStringLiteral("trainer"));
    ASSERT_TRUE(s && waitUntil([&] { return !s->loading(); }));
    settle();
    EXPECT_EQ(shownText(QStringLiteral("trainerError")), QStringLiteral("Errore: Agenda non raggiungibile"));
    EXPECT_TRUE(days().isEmpty());

    const QString conversations = QStringLiteral("/api/messages/conversations");
    // One failure again, so the first press shows the error and leaves the sheet open, and the
    // second is answered by the demo backend.
    backend.script(kGet, conversations, Reply::detail(500, QStringLiteral("Chat giù")), 1);
    press(QStringLiteral("trainerOpenChat"));
    ASSERT_TRUE(waitToast(QStringLiteral("Errore apertura chat: Chat giù"))) << toastText().toStdString();
    EXPECT_TRUE(shown<TrainerProfileSheet>(QStringLiteral("trainerProfileSheet"))) << "the sheet stays";

    // The count before the press is also the index of the first request after it: with one asked
    // so far, the new one is at index 1. The check that the count grew keeps that index in range.
    const int asked = backend.count(kGet, conversations);
    press(QStringLiteral("trainerOpenChat"));
    ASSERT_GT(backend.count(kGet, conversations), asked);
    EXPECT_FALSE(backend.requests(kGet, conversations)[asked].queryValue(QStringLiteral("include_groups")).has_value());
    ChatConversationView* chat = nullptr;
    // The chat is looked for under every top-level widget, as it need not be inside the test's
    // window, and is matched by the other user's id so that another conversation is not taken for
    // it.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (ChatConversationView* v : top->findChildren<ChatConversationView*>())
                if (v->otherUserId() == kTrainer) chat = v;
        return chat != nullptr;
    }));
    // The trainer has no conversation in the demo data, so the view opens with an empty id, and
    // the name has to come from the sheet.
    EXPECT_TRUE(chat->conversationId().isEmpty()) << "a new conversation";
    EXPECT_EQ(chat->otherName(), QStringLiteral("Paolo Santoro"));
}

}  // namespace trainer_profile_sheet_test
