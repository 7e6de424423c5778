// The worker's own shifts: what the card and the strip make of a reply
// (today's shifts, the later ones, the request badges, the colleagues who
// may take a shift of a gym), and, on the demo backend as demo.staff, the
// card built through its dashboard slot, a swap asked with a colleague, an
// absence reported without one, a refusal that keeps the form, and a
// pending request withdrawn.

#include "widgets/account_sheets_fixture.h"

#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "providers/session_providers.h"
#include "providers/staff_data_providers.h"
#include "services/api_client.h"
#include "support/fake_shift_planner.h"
#include "support/waiting_show_watch.h"
#include "support/test_util.h"
#include "widgets/dashboard_slots.h"
#include "widgets/gym/my_shifts_card.h"

#include <QHash>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

using testsupport::waitUntil;

namespace {

using testsupport::waitUntil;

// Builds one shift as the planner's reply carries it, from 16:00 to 22:00. The request key is
// added only when a request is given, so a call without one makes a shift that has no such key at
// all. A test that needs other hours overwrites them, since QJsonObject::insert replaces the value
// of a key already there.
QJsonObject shiftOf(const QString& id, const QDate& day, const QJsonObject& request = {}) {
    QJsonObject shift{{"id", id}, {"date", day.toString(Qt::ISODate)}, {"start_time", "16:00"}, {"end_time", "22:00"}};
    if (!request.isEmpty()) shift.insert("request", request);
    return shift;
}

TEST(MyShifts, TheCardKeepsTodayApartAndAtMostFiveLaterShifts) {
    // The day is fixed and passed in, so the split between today and later does not depend on when
    // the test runs.
    const QDate today(2026, 3, 4);
    QJsonArray shifts{shiftOf("t1", today), shiftOf("t2", today)};
    // Seven later shifts, l1 to l7 on 5 to 11 March, two more than the card keeps: l6 and l7 must
    // drop out, which the check on the last id below shows.
    for (int i = 1; i <= 7; ++i) shifts.append(shiftOf(QStringLiteral("l%1").arg(i), today.addDays(i)));
    const my_shifts::CardShifts card = my_shifts::cardShifts(QJsonObject{{"shifts", shifts}, {"colleagues", QJsonArray{QJsonObject{{"id", "c1"}}, 7}}},
                                                             today);
    ASSERT_EQ(card.today.size(), 2);
    ASSERT_EQ(card.later.size(), 5);
    EXPECT_EQ(card.later.first().value("id").toString(), QStringLiteral("l1"));
    EXPECT_EQ(card.later.last().value("id").toString(), QStringLiteral("l5"));
    EXPECT_EQ(card.colleagues.size(), 1) << "a colleague that is no map is left out";
    EXPECT_TRUE(card.shown);

    // Nothing to show: no shift and neither flag; either flag alone shows the card.
    EXPECT_FALSE(my_shifts::cardShifts(QJsonObject{{"shifts", QJsonArray()}}, today).shown);
    EXPECT_TRUE(my_shifts::cardShifts(QJsonObject{{"in_team", true}}, today).shown);
    EXPECT_TRUE(my_shifts::cardShifts(QJsonObject{{"can_manage", true}}, today).canManage);
}

TEST(MyShifts, BadgesWindowsAndDayLabelsOfAShift) {
    struct Case {
        const char* status;
        const char* label;
        QRgb color;
    } cases[] = {{"pending", "In attesa", 0xFFFBBF24}, {"approved", "Approvata", 0xFF34D399}, {"rejected", "Rifiutata", 0xFFFB7185}};
    // Three known statuses, each with its own label and colour. SCOPED_TRACE puts the status in a
    // failure message, as the rounds share the same lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const auto badge = my_shifts::requestBadge(shiftOf("s", QDate(2026, 3, 4), QJsonObject{{"status", c.status}}));
        // An ASSERT and not an EXPECT, because the badge is dereferenced right after.
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->label, QString::fromUtf8(c.label));
        EXPECT_EQ(badge->color, QColor::fromRgba(c.color));
    }
    // A status outside the three gives no badge, just like a shift without a request, so the
    // caller has to test the result before using it.
    EXPECT_FALSE(my_shifts::requestBadge(shiftOf("s", QDate(2026, 3, 4), QJsonObject{{"status", "withdrawn"}})));
    EXPECT_FALSE(my_shifts::requestBadge(shiftOf("s", QDate(2026, 3, 4))));

    // A shift that runs past midnight. Its window reads in a fixed order: who, hours, label, gym.
    // The "(+1)" goes with ends_next_day, set here beside an end time that is earlier than the
    // start.
    QJsonObject late = shiftOf("s", QDate(2026, 3, 6));
    late.insert("end_time", "00:30");
    late.insert("ends_next_day", true);
    late.insert("label", "Reception sera");
    late.insert("gym_name", "Movara Fitness Milano");
    late.insert("assignee_name", "Luca Moretti");
    EXPECT_EQ(my_shifts::window(late), QStringLiteral("Luca Moretti · 16:00–00:30 (+1) · Reception sera · Movara Fitness Milano"));
    // 6 March 2026 is a Friday and 9 March a Monday. dayLabel shortens the weekday and dateLabel
    // writes it out; both put the day before the month, without leading zeros.
    EXPECT_EQ(my_shifts::dayLabel(QStringLiteral("2026-03-06")), QStringLiteral("Ven 6/3"));
    EXPECT_EQ(my_shifts::dateLabel(QStringLiteral("2026-03-09")), QStringLiteral("Lunedì 9/3"));
    EXPECT_EQ(my_shifts::dayLabel(QStringLiteral("domani")), QStringLiteral("domani")) << "a text that is no date as it came";
    // What counts is the date the shift starts on. This one ends at 00:30 on 7 March, yet on that
    // day it is no longer upcoming. A date that cannot be read is not upcoming either.
    EXPECT_TRUE(my_shifts::isUpcoming(late, QDate(2026, 3, 6)));
    EXPECT_FALSE(my_shifts::isUpcoming(late, QDate(2026, 3, 7)));
    EXPECT_FALSE(my_shifts::isUpcoming(QJsonObject{{"date", "ieri"}}, QDate(2026, 3, 1)));
}

// A colleague qualifies when the list of gyms holds the shift's gym or when there is no list. An
// empty list is not the same as a missing one: c, without a list, may take a shift of g1, while d,
// with an empty one, may not.
TEST(MyShifts, OnlyColleaguesOfTheShiftsGymMayTakeIt) {
    const QList<QJsonObject> colleagues{QJsonObject{{"id", "a"}, {"gym_ids", QJsonArray{"g1", "g2"}}},
                                        QJsonObject{{"id", "b"}, {"gym_ids", QJsonArray{"g2"}}},
                                        QJsonObject{{"id", "c"}},  // no list: works everywhere
                                        QJsonObject{{"id", "d"}, {"gym_ids", QJsonArray{}}}};
    // Keeps the order of the list, so the comparisons below check the order of the partners as
    // well as who they are.
    const auto ids = [](const QList<QJsonObject>& list) {
        QStringList out;
        for (const QJsonObject& o : list) out << o.value("id").toString();
        return out;
    };
    QJsonObject shift = shiftOf("s", QDate(2026, 3, 4));
    // Without gym_owner_id on the shift nobody is filtered out, not even d with the empty list.
    EXPECT_EQ(ids(my_shifts::partners(shift, colleagues)), QStringList({"a", "b", "c", "d"})) << "a shift without a gym";
    shift.insert("gym_owner_id", "g1");
    EXPECT_EQ(ids(my_shifts::partners(shift, colleagues)), QStringList({"a", "c"}));
    // The detail is taken out of the JSON that follows the status in the error text. A text
    // without such a detail gives the general sentence, so the wording of a connection error does
    // not reach the worker.
    EXPECT_EQ(my_shifts::friendlyError(QStringLiteral("HTTP 409 {\"detail\":\"C'è già una richiesta\"}")), QStringLiteral("C'è già una richiesta"));
    EXPECT_EQ(my_shifts::friendlyError(QStringLiteral("connection refused")), QStringLiteral("Operazione non riuscita. Riprova."));
}

TEST(MyShifts, TheShiftTextsOfATrainerWhoReadsEnglish) {
    // Role and language are set for the whole program and not for one widget, so this test has to
    // put both back itself.
    AppLang::setRoleSilently(QStringLiteral("trainer"));
    AppLang::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(my_shifts::dayLabel(QStringLiteral("2026-03-06")), QStringLiteral("Fri 6/3"));
    EXPECT_EQ(my_shifts::dateLabel(QStringLiteral("2026-03-09")), QStringLiteral("Monday 9/3"));
    const auto approved = my_shifts::requestBadge(shiftOf("s", QDate(2026, 3, 4), QJsonObject{{"status", "approved"}}));
    const auto rejected = my_shifts::requestBadge(shiftOf("s", QDate(2026, 3, 4), QJsonObject{{"status", "rejected"}}));
    const QString fallback = my_shifts::friendlyError(QStringLiteral("connection refused"));
    const QString title = AppLang::t(QStringLiteral("I miei turni"));
    // Put back before the first ASSERT: a failing one leaves the test at once, and the tests that
    // run later in the same process would then read English. That is why the texts are gathered
    // above and compared only below.
    AppLang::setLanguage(QStringLiteral("it"));
    AppLang::setRoleSilently(QString());
    ASSERT_TRUE(approved && rejected);
    EXPECT_EQ(approved->label, QStringLiteral("Approved"));
    EXPECT_EQ(rejected->label, QStringLiteral("Declined"));
    EXPECT_EQ(fallback, QStringLiteral("Something went wrong. Try again."));
    EXPECT_EQ(title, QStringLiteral("My shifts"));
}

// Signs the worker in, places two requests through the API and only then builds the card, so that
// the card's first read already finds them. Today's shift and the one two days ahead stay free of
// requests for the tests to use.
class MyShiftsTest : public testsupport::AccountSheetsTest {
protected:
    // A failed ASSERT in here makes GoogleTest skip the test body, so the tests may rely on the
    // card and the ids being there. TearDown still runs.
    void SetUp() override {
        AccountSheetsTest::SetUp();
        window->resize(1440, 900);
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
        // The worker's shifts of the next two weeks, as the gym's planner holds them.
        const QDate today = core::currentDate();
        // From today to today plus 13 is fourteen dates, counting both ends.
        const http::HttpResponse mine = testsupport::run(c().read(apiClientProvider)->get(
            QStringLiteral("/api/staff/my-shifts"), {{"from", today.toString(Qt::ISODate)}, {"to", today.addDays(13).toString(Qt::ISODate)}}));
        for (const QJsonValue& v : mine.data.toObject().value("shifts").toArray()) {
            const QJsonObject shift = v.toObject();
            const QDate day = QDate::fromString(shift.value("date").toString(), Qt::ISODate);
            const int ahead = int(today.daysTo(day));
            // Keyed by days from today: 0 is today, 1 tomorrow. When a day has several shifts, the
            // first in the reply is kept.
            if (!m_shiftOf.contains(ahead)) m_shiftOf.insert(ahead, shift.value("id").toString());
        }
        // The tests ask for days 0, 1 and 2. QHash::value gives an empty string for a missing key,
        // which would turn up much later as a wrong path or row name, so the days are checked
        // here.
        ASSERT_TRUE(m_shiftOf.contains(0) && m_shiftOf.contains(1) && m_shiftOf.contains(2)) << "a shift today and on the next two days";
        // The keys of a QHash come in no order, hence the sort. With shifts on days 0, 1, 2 and 4,
        // later is 1, 2, 4: the swap goes on day 1 and the absence on day 4. As 1 and 2 are known
        // to be there, the third entry cannot be day 2, which a test below needs without a
        // request.
        QList<int> later = m_shiftOf.keys();
        later.removeAll(0);
        std::sort(later.begin(), later.end());
        ASSERT_GE(later.size(), 3);
        // Asked at another computer before the card opens: a swap on the next
        // shift, waiting; an absence on the third, which the owner approved.
        const http::HttpResponse swap = testsupport::run(c().read(apiClientProvider)->post(
            requestPath(m_shiftOf.value(later.at(0))), QJsonObject{{"kind", "swap"}, {"target_user_id", kColleague}}));
        ASSERT_EQ(swap.statusCode, 200);
        // Kept for the withdrawal test, whose DELETE must name this request.
        m_pendingRequest = swap.data.toObject().value("id").toString();
        const http::HttpResponse absence = testsupport::run(
            c().read(apiClientProvider)->post(requestPath(m_shiftOf.value(later.at(2))), QJsonObject{{"kind", "absence"}}));
        ASSERT_EQ(absence.statusCode, 200);
        // Decided directly in the fake gym's data and not through an owner's sign-in, so the
        // worker's session stays as it is.
        ASSERT_TRUE(fake::decideShiftRequest(backend.gym(), QStringLiteral("g1"), absence.data.toObject().value("id").toString(), true));
        // Forgets the requests made above, so that the tests count only what the card and its
        // sheet send. It has to come after the last set-up call.
        backend.clearRequests();
        auto* column = new QVBoxLayout(window.get());
        const DashboardSlotArgs args{c(), {}};
        card = DashboardSlots::build(QString::fromLatin1(dashboard_slot::myShiftsCard), args);
        ASSERT_NE(card, nullptr) << "the card is registered as a dashboard slot";
        // The layout gives the card to the window as its parent, so the card member only points at
        // it and must not be deleted. The stretch below takes the spare height and keeps the card
        // at the top.
        column->addWidget(card);
        column->addStretch(1);
        // The frame comes with the reply, later than the card widget itself, so it is waited for.
        ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("myShiftsFrame")));
        settle();
    }
    void TearDown() override {
        // The reverse of SetUp: the window with the card is closed before the base class takes
        // down its own part.
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    // The worker's (first) shift that many days from today.
    QString shiftId(int daysAhead) const { return m_shiftOf.value(daysAhead); }
    // Opens a shift by its row and returns once the sheet is up. A failed ASSERT leaves only this
    // helper and the calling test goes on, so the first failure in the log is the one to read.
    void openShift(const QString& id) {
        press(QStringLiteral("myShiftRow_") + id);
        ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("myShiftSheet")));
        settle();
    }
    // Swaps and absences are posted to the same path; the kind in the body tells them apart.
    QString requestPath(const QString& id) const { return QStringLiteral("/api/staff/my-shifts/") + id + QStringLiteral("/request"); }

    // Chiara Galli, the other receptionist of Milano.
    static inline const QString kColleague = QStringLiteral("g1-team-5");
    QWidget* card = nullptr;
    QHash<int, QString> m_shiftOf;
    QString m_pendingRequest;  // the swap waiting on tomorrow's shift
};

TEST_F(MyShiftsTest, TheCardShowsTodayAndTheDemosRequestsWithTheirBadges) {
    // Pending comes before approved because the swap is on the next shift and the absence on a
    // later one. findChildren returns hidden labels too, so only the visible ones are taken.
    QStringList badges;
    for (QLabel* l : card->findChildren<QLabel*>(QStringLiteral("myShiftBadgeText")))
        if (l->isVisible()) badges << l->text();
    EXPECT_EQ(badges, QStringList({"In attesa", "Approvata"}));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("myShiftRow_") + shiftId(0))) << "today's shift";
    EXPECT_EQ(shownText(QStringLiteral("myShiftDay")), QStringLiteral("Oggi"));
    // The worker's own card does not name the worker again on every row.
    int rows = 0;
    for (QWidget* row : card->findChildren<QWidget*>())
        if (row->objectName().startsWith(QStringLiteral("myShiftRow_"))) {
            ++rows;
            EXPECT_FALSE(row->accessibleName().contains(QStringLiteral("Luca Romano"))) << row->accessibleName().toStdString();
        }
    // Without this count, a card that had no rows would pass the loop above without a single
    // check.
    EXPECT_GT(rows, 2);
    shot(QStringLiteral("my-shifts-card"));
}

// A reply read again shows the card in the turn that builds it: left to
// Qt, the card put in the shown slot waited for a queued call and was
// shown, polished and sized on a later pass, with the window's paint and
// whatever else came then (at the desk's narrow sign-in that pass went over
// a frame). Its title and rows show with it.
TEST_F(MyShiftsTest, AReplyShowsTheCardInTheTurnThatBuildsIt) {
    testsupport::WaitingShowWatch watch;
    watch.root = card;
    watch.names = {QStringLiteral("myShiftsFrame"), QStringLiteral("myShiftsTitle"), QStringLiteral("myShiftsLink")};
    // Installed on the application, the filter sees the events of every widget, including those
    // made during the rebuild, which could not be given a filter beforehand.
    qApp->installEventFilter(&watch);
    // The rebuild may delete the old frame. A QPointer then turns null, so a new frame still
    // counts as different even if it is created at the same address.
    const QPointer<QWidget> before = card->findChild<QWidget*>(QStringLiteral("myShiftsFrame"));
    ASSERT_TRUE(before);
    c().invalidate(myUpcomingShiftsProvider);
    // Done means a frame other than the old one, visible, with the provider holding a value and no
    // read still running.
    const auto rebuilt = [&] {
        QWidget* now = card->findChild<QWidget*>(QStringLiteral("myShiftsFrame"));
        return now && now != before.data() && now->isVisible() && c().read(myUpcomingShiftsProvider).hasValue() &&
               !c().read(myUpcomingShiftsProvider).isLoading();
    };
    // The result is held and asserted only after the filter is removed, so that a timeout does not
    // leave the test with the filter still installed.
    const bool done = waitUntil(rebuilt);
    settle();
    qApp->removeEventFilter(&watch);
    ASSERT_TRUE(done) << "the card was not built again from the reply";
    EXPECT_TRUE(watch.waiting.isEmpty()) << "made in one turn and shown in a later one: " << watch.waiting.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("myShiftsTitle")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("myShiftRow_") + shiftId(0))) << "today's shift";
}

TEST_F(MyShiftsTest, ASwapNamesItsColleagueAndAnAbsenceNamesNobody) {
    // Today's shift: a swap with Chiara Galli. Torino's desk is not offered.
    openShift(shiftId(0));
    press(QStringLiteral("myShiftSwap"));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("colleagueChip_") + kColleague));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("colleagueChip_g2-team-3"))) << "a colleague of another gym is not offered";
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("colleagueChip_g1-team-1"))) << "a trainer does not cover the desk";
    // Colleagues by name, as the card's rows name people, never by their login name.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("colleagueChip_") + kColleague)->accessibleName(), QStringLiteral("Chiara Galli"));
    press(QStringLiteral("colleagueChip_") + kColleague);
    auto* message = shown<QPlainTextEdit>(QStringLiteral("myShiftMessage"));
    ASSERT_TRUE(message);
    message->setPlainText(QStringLiteral("Ho una visita medica"));
    shot(QStringLiteral("my-shift-swap"));
    press(QStringLiteral("myShiftSend"));
    ASSERT_TRUE(waitToast(QStringLiteral("Richiesta inviata")));
    const auto sent = backend.requests(QStringLiteral("POST"), requestPath(shiftId(0)));
    ASSERT_EQ(sent.size(), 1);
    // The whole body is compared, so an extra key would fail the test as surely as a missing one.
    EXPECT_EQ(sent.first().jsonObject(),
              (QJsonObject{{"kind", "swap"}, {"target_user_id", kColleague}, {"message", "Ho una visita medica"}}));
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("myShiftSheet")); })) << "the sheet closes";
    // The card reloads and shows the new request on today's row.
    ASSERT_TRUE(waitUntil([&] {
        // The row is looked up again at each try, because the reload builds the card anew and a
        // pointer taken earlier could be to a row that is gone.
        QWidget* row = shown<QWidget>(QStringLiteral("myShiftRow_") + shiftId(0));
        return row && row->findChild<QLabel*>(QStringLiteral("myShiftBadgeText"));
    }));

    // The day after tomorrow: an absence, without a colleague and without a message.
    openShift(shiftId(2));
    press(QStringLiteral("myShiftAbsence"));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("colleagueChip_") + kColleague)) << "an absence names nobody";
    press(QStringLiteral("myShiftSend"));
    ASSERT_TRUE(waitToast(QStringLiteral("Richiesta inviata")));
    const auto absence = backend.requests(QStringLiteral("POST"), requestPath(shiftId(2)));
    ASSERT_EQ(absence.size(), 1);
    // With nothing typed the message key is left out; an empty string under it would fail this
    // comparison.
    EXPECT_EQ(absence.first().jsonObject(), (QJsonObject{{"kind", "absence"}}));
    // Today's swap, opened again, names the colleague as the chip did.
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("myShiftSheet")); }));
    // The earlier sheet has to be gone first, or the wait in openShift could be satisfied by the
    // old one.
    openShift(shiftId(0));
    EXPECT_EQ(shownText(QStringLiteral("myShiftRequestText")), QStringLiteral("Cambio con Chiara Galli · In attesa"));
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        window->resize(size);
        settle();
        shot(QStringLiteral("my-shift-swap-named-%1x%2").arg(size.width()).arg(size.height()));
    }
}

TEST_F(MyShiftsTest, ARefusalKeepsTheFormAndWhatWasTyped) {
    const QString path = requestPath(shiftId(0));
    // The refusal is scripted for one POST. Its detail is what the toast has to show, word for
    // word.
    backend.script(QStringLiteral("POST"), path, fake::Reply::detail(409, QStringLiteral("Il turno è già coperto")), 1);
    openShift(shiftId(0));
    press(QStringLiteral("myShiftAbsence"));
    shown<QPlainTextEdit>(QStringLiteral("myShiftMessage"))->setPlainText(QStringLiteral("Febbre"));
    press(QStringLiteral("myShiftSend"));
    ASSERT_TRUE(waitToast(QStringLiteral("Il turno è già coperto")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("myShiftSheet"))) << "the sheet stays";
    // Looked up again after the refusal: what matters is the field the sheet shows now and the
    // text in it.
    auto* message = shown<QPlainTextEdit>(QStringLiteral("myShiftMessage"));
    ASSERT_TRUE(message) << "the form stays";
    EXPECT_EQ(message->toPlainText(), QStringLiteral("Febbre"));
    // A single POST: the refused request is not sent again by itself.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), path).size(), 1);
}

TEST_F(MyShiftsTest, APendingRequestIsWithdrawnFromItsShift) {
    // The demo's pending swap is on the next shift, tomorrow.
    openShift(shiftId(1));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("myShiftRequestBox")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("myShiftSwap"))) << "no new request while one waits";
    press(QStringLiteral("myShiftWithdraw"));
    ASSERT_TRUE(waitToast(QStringLiteral("Richiesta ritirata")));
    QStringList withdrawn;
    // All recorded requests are searched by method, so a DELETE sent to an unexpected path is
    // found too and fails the comparison below.
    for (const auto& r : backend.requests())
        if (r.method == QLatin1String("DELETE")) withdrawn << r.path;
    ASSERT_EQ(withdrawn.size(), 1);
    // The path carries the id of the request, not the id of the shift as in requestPath.
    EXPECT_EQ(withdrawn.first(), QStringLiteral("/api/staff/my-shifts/requests/") + m_pendingRequest);
    ASSERT_TRUE(waitUntil([&] {
        QWidget* row = shown<QWidget>(QStringLiteral("myShiftRow_") + shiftId(1));
        // The row must be there without its badge. A row missing for a moment during the reload
        // does not count as done.
        return row && !row->findChild<QLabel*>(QStringLiteral("myShiftBadgeText"));
    })) << "the badge goes once the card reloads";
}

}  // namespace
