// The money check's runs through the staff desk: the day pass and the
// enrolment of the desk's wizard and the plan change of a member's card,
// each sent through the program's own sheets on the fake backend while the
// backend applies a request and then drops its answer, answers 502 after
// applying it, answers late, drops it before applying, the window goes
// while it runs (and the sheet is opened again), or the program is stopped
// and started again before the outcome is known. The desk does what the
// screen offers ("Verifica" in the sheet or on the card of a sheet opened
// again, the action again once the reads show it was not recorded, and the
// reader looked at when its answer was lost) until the screen shows it
// done; the backend's own record of its keys then holds exactly one applied
// request for it, under one key. The plan change paid
// on the card reader meets the same faults on the reader's payment or on
// the change that follows it: one payment on the reader, the card taken
// once, the change recorded once.
//
// MOVARA_MONEY_SEED picks another seed; the figures are printed at the end.

#include "money_check/money_check_kit.h"
#include "services/staff_day_pass.h"
#include "support/desk_money_fixture.h"
#include "support/fake_backend.h"
#include "support/fake_desk_devices.h"
#include "support/fake_gym.h"
#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/glass.h"

#include <QSet>
#include <QTest>

namespace money_check_desk_test {

using namespace money_check;
using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

const QString kPost = QStringLiteral("POST");
const QString kDayPass = QStringLiteral("/api/staff/day-pass");
const QString kOnboard = QStringLiteral("/api/staff/onboard-client");
const QString kChange = QStringLiteral("/api/staff/change-subscription");
const QString kCreate = QStringLiteral("/api/terminal/process-custom-payment");
const QString kSara = QStringLiteral("m-102");  // Open trimestrale

class MoneyCheckDeskTest : public testsupport::DeskMoneyFixture {
protected:
    // The sheet goes while the request runs: the window closed, a new one,
    // the sheet opened again (it shows the action as still on its way), then
    // the answer let go.
    void closeInFlight(const QString& path, const std::function<void()>& reopen) {
        ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
        closeWindow();
        ASSERT_NO_FATAL_FAILURE(newWindow());
        backend.setAnswersHeld(false, path);
        reopen();
        backend.releaseHeld(path);
        ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 0; }));
        settle();
    }
    void restartProgram(const std::function<void()>& reopen) {
        closeWindow();
        session->restart();
        session->settled();
        ASSERT_NO_FATAL_FAILURE(newWindow());
        reopen();
    }
    // The keys of the requests to path from the first of them on, all one key.
    void expectOneKey(const QString& path, int from, int run) {
        const QList<fake::RecordedRequest> sent = backend.requests(kPost, path).mid(from);
        for (const fake::RecordedRequest& r : sent)
            EXPECT_EQ(r.jsonObject().value("idempotency_key"), sent.first().jsonObject().value("idempotency_key"))
                << "run " << run << ": one key for the one action";
    }

    std::mt19937 draws;
};

// The day pass and the enrolment of the desk's wizard.
TEST_F(MoneyCheckDeskTest, DayPassesAndEnrolmentsUnderRandomFaultsAreRecordedOnceOrNotAtAll) {
    draws.seed(seed() ^ 0xDA7Eu);
    struct Part {
        const char* name;
        QString path;
        QString user;
        bool day;
    };
    const Part parts[] = {{"day passes", kDayPass, QStringLiteral("demo.owner"), true},
                          {"enrolments", kOnboard, QStringLiteral("demo.staff"), false}};
    constexpr int kRuns = 14;
    int run = 0;
    for (const Part& part : parts) {
        MoneyFigures figures;
        // What shows the action done, on the host (an enrolment found among the members after a lost reply: its note).
        const auto doneName = [&]() -> QString {
            if (part.day) return QStringLiteral("dayResultOk");
            return shown(QStringLiteral("enrolFoundOk")) ? QStringLiteral("enrolFoundOk") : QStringLiteral("credentialsOk");
        };
        for (int i = 0; i < kRuns; ++i) {
            ++run;
            const auto fault = MoneyFault(draws() % quint32(MoneyFault::count));
            figures.begin(fault);
            const int sentBefore = backend.count(kPost, part.path);
            const int appliedBefore = backend.appliedKeys(kPost, part.path);
            // Opened: a fresh wizard (nothing is left unsettled from the run before).
            const auto reopen = [&] {
                ClientRegistrationWizard* w = openWizardFor(part.user);
                ASSERT_TRUE(w);
            };
            ClientRegistrationWizard* w = openWizardFor(part.user);
            ASSERT_TRUE(w);
            ASSERT_FALSE(w->unsettledIntent()) << "run " << run;
            if (part.day) { ASSERT_NO_FATAL_FAILURE(toDayMode(w)); }
            armFault(backend, fault, part.path, draws);
            if (part.day) ASSERT_NO_FATAL_FAILURE(fillDay(w, run));
            else ASSERT_NO_FATAL_FAILURE(fillEnrolment(w, run));
            ASSERT_TRUE(backend.waitForRequests(kPost, part.path, sentBefore + 1)) << "run " << run;
            if (fault == MoneyFault::windowClosed) ASSERT_NO_FATAL_FAILURE(closeInFlight(part.path, reopen));
            else ASSERT_TRUE(quietForward()) << "run " << run << " (" << faultName(fault) << ")";
            if (fault == MoneyFault::restart && !shown(doneName())) { ASSERT_NO_FATAL_FAILURE(restartProgram(reopen)); }
            // What the screen offers, until it shows the action done.
            bool shownDone = false;
            for (int k = 0; k < 8 && !shownDone; ++k) {
                settle();
                if (shown(doneName())) {
                    shownDone = true;
                } else if (shown(QStringLiteral("moneyOutcomeApplied"))) {
                    // The reads could not tell: the desk answers from the list it looks at.
                    press(backend.appliedKeys(kPost, part.path) > appliedBefore ? QStringLiteral("moneyOutcomeApplied")
                                                                                : QStringLiteral("moneyOutcomeNotApplied"));
                } else if (shown(QStringLiteral("enrolUnconfirmedVerify"))) {
                    press(QStringLiteral("enrolUnconfirmedVerify"));
                    ASSERT_TRUE(waitUntil([&] { return !shown<AppActionButton>(QStringLiteral("enrolUnconfirmedVerify")) ||
                                                       !shown<AppActionButton>(QStringLiteral("enrolUnconfirmedVerify"))->isBusy(); }));
                } else if (!wizard()) {
                    ASSERT_NO_FATAL_FAILURE(reopen());
                } else if (part.day && !wizard()->state().dayMode) {
                    // A wizard opened again and told the entry was not recorded: the visitor again.
                    ASSERT_NO_FATAL_FAILURE(toDayMode(wizard()));
                    ASSERT_NO_FATAL_FAILURE(fillDay(wizard(), run));
                    ASSERT_TRUE(quietForward());
                } else if (!part.day && wizard()->state().step != enrolment::kSummary) {
                    ASSERT_NO_FATAL_FAILURE(fillEnrolment(wizard(), run));
                    ASSERT_TRUE(quietForward());
                } else {
                    // "Verifica", or the action again once shown not recorded (the same key).
                    const bool verifying = forward() && forward()->label() == QLatin1String("Verifica");
                    press(QStringLiteral("enrolForward"));
                    if (!verifying && !part.day) { ASSERT_NO_FATAL_FAILURE(confirmPos()); }
                    ASSERT_TRUE(quietForward());
                }
            }
            if (!shownDone) ++figures.busyLeft;
            const int added = backend.appliedKeys(kPost, part.path) - appliedBefore;
            figures.count(added, shownDone);
            EXPECT_TRUE(shownDone) << "run " << run << " (" << faultName(fault) << ")";
            EXPECT_EQ(added, shownDone ? 1 : added) << "run " << run << " (" << faultName(fault) << ")";
            EXPECT_LE(added, 1) << "run " << run << " (" << faultName(fault) << ")";
            expectOneKey(part.path, sentBefore, run);
            if (shown(doneName())) press(doneName());
            settle();
            if (shown(QStringLiteral("receiptPrintNo"))) press(QStringLiteral("receiptPrintNo"));
            closeWindow();
            ASSERT_NO_FATAL_FAILURE(newWindow());
        }
        figures.report(part.name, seed());
    }
}

// The plan change of a member's card, paid in cash: by turns to the year's
// plan and back to three months.
TEST_F(MoneyCheckDeskTest, PlanChangesUnderRandomFaultsAreRecordedOnceOrNotAtAll) {
    draws.seed(seed() ^ 0x9A1Cu);
    MoneyFigures figures;
    bool annual = false;
    constexpr int kRuns = 14;
    for (int run = 1; run <= kRuns; ++run) {
        const auto fault = MoneyFault(draws() % quint32(MoneyFault::count));
        figures.begin(fault);
        const QString target = annual ? QStringLiteral("g1-plan-open-3m") : QStringLiteral("g1-plan-open-12m");
        const int sentBefore = backend.count(kPost, kChange);
        const int appliedBefore = backend.appliedKeys(kPost, kChange);
        const auto reopen = [&] { ASSERT_NO_FATAL_FAILURE(openPlans(kSara)); };
        ASSERT_NO_FATAL_FAILURE(openPlans(kSara));
        ASSERT_FALSE(plans()->unsettled()) << "run " << run;
        ASSERT_NO_FATAL_FAILURE(choosePlan(target));
        armFault(backend, fault, kChange, draws);
        press(QStringLiteral("planConfirm"));
        ASSERT_TRUE(backend.waitForRequests(kPost, kChange, sentBefore + 1)) << "run " << run;
        const auto changed = [&] { return !plans() && toastText().contains(QStringLiteral(" assegnato")); };
        if (fault == MoneyFault::windowClosed) ASSERT_NO_FATAL_FAILURE(closeInFlight(kChange, reopen));
        else ASSERT_TRUE(waitUntil([&] { return changed() || (plans() && !plans()->loading()); })) << "run " << run;
        if (fault == MoneyFault::restart && !changed()) { ASSERT_NO_FATAL_FAILURE(restartProgram(reopen)); }
        bool shownDone = false;
        for (int k = 0; k < 8 && !shownDone; ++k) {
            settle();
            if (changed()) {
                shownDone = true;
            } else if (shown(QStringLiteral("planUnconfirmedVerify"))) {
                press(QStringLiteral("planUnconfirmedVerify"));
                ASSERT_TRUE(waitUntil([&] { return changed() || (plans() && !plans()->loading() && !shown<AppActionButton>(QStringLiteral("planUnconfirmedVerify"))) ||
                                                   (shown<AppActionButton>(QStringLiteral("planUnconfirmedVerify")) &&
                                                    !shown<AppActionButton>(QStringLiteral("planUnconfirmedVerify"))->isBusy()); }));
            } else if (!plans()) {
                closeWindow();
                ASSERT_NO_FATAL_FAILURE(newWindow());
                ASSERT_NO_FATAL_FAILURE(openPlans(kSara));
            } else if (!plans()->selectedPlan()) {
                ASSERT_NO_FATAL_FAILURE(choosePlan(target));
            } else {
                // Sent again after a lost reply: the same key, answered from memory when it was applied.
                press(QStringLiteral("planConfirm"));
                ASSERT_TRUE(waitUntil([&] { return changed() || (plans() && !plans()->loading()); }));
            }
        }
        if (!shownDone) ++figures.busyLeft;
        const int added = backend.appliedKeys(kPost, kChange) - appliedBefore;
        figures.count(added, shownDone);
        EXPECT_TRUE(shownDone) << "run " << run << " (" << faultName(fault) << ")";
        EXPECT_EQ(added, shownDone ? 1 : added) << "run " << run << " (" << faultName(fault) << ")";
        EXPECT_LE(added, 1) << "run " << run << " (" << faultName(fault) << ")";
        expectOneKey(kChange, sentBefore, run);
        if (added == 1) annual = !annual;
        closeWindow();
        ASSERT_NO_FATAL_FAILURE(newWindow());
    }
    figures.report("plan changes", seed());
}

// The plan change paid on the card reader: each run moves one member a rung
// up the ladder of plans (so an amount is always due), with one fault drawn
// for the reader's payment or for the change sent once the card was read.
TEST_F(MoneyCheckDeskTest, PlanChangesOnTheCardReaderUnderRandomFaultsChargeOnceAndChangeOnce) {
    draws.seed(seed() ^ 0xCA9Du);
    MoneyFigures figures;
    const QStringList ladder = {QStringLiteral("g1-plan-open-1m"), QStringLiteral("g1-plan-open-3m"), QStringLiteral("g1-plan-open-6m"),
                                QStringLiteral("g1-plan-open-12m")};
    // The members and the rung each is on (Open mensile, Open trimestrale).
    QList<QPair<QString, int>> members = {{QStringLiteral("m-101"), 0}, {QStringLiteral("m-106"), 0}, {QStringLiteral("m-113"), 0},
                                          {QStringLiteral("m-116"), 0}, {QStringLiteral("m-102"), 1}, {QStringLiteral("m-112"), 1}};
    const auto charged = [&] {
        int n = 0;
        for (const fake::TerminalPayment& p : fake::terminalPayments(backend.gym())) n += p.status == QLatin1String("succeeded");
        return n;
    };
    const auto onReader = [&] { return int(fake::terminalPayments(backend.gym()).size()); };
    constexpr int kRuns = 14;
    for (int run = 1; run <= kRuns; ++run) {
        auto& member = members[(run - 1) % members.size()];
        ASSERT_LT(member.second + 1, ladder.size()) << "run " << run << ": a rung left to climb";
        const QString memberId = member.first;
        const QString target = ladder.at(member.second + 1);
        const auto fault = MoneyFault(draws() % quint32(MoneyFault::count));
        // The reader's payment, or the change once the card was read.
        const QString route = draws() % 2 ? kCreate : kChange;
        figures.begin(QString::fromLatin1(faultName(fault)) + (route == kCreate ? QStringLiteral(" (reader's payment)")
                                                                                : QStringLiteral(" (change after the card)")));
        const int createBefore = backend.count(kPost, kCreate);
        const int changeBefore = backend.count(kPost, kChange);
        const int routeBefore = backend.count(kPost, route);
        const int createdBefore = backend.appliedKeys(kPost, kCreate);
        const int changedBefore = backend.appliedKeys(kPost, kChange);
        const int chargedBefore = charged();
        const int onReaderBefore = onReader();
        const auto reopen = [&] { ASSERT_NO_FATAL_FAILURE(openPlans(memberId)); };
        const auto choose = [&] {
            ASSERT_NO_FATAL_FAILURE(choosePlan(target));
            ASSERT_NO_FATAL_FAILURE(choosePos());
        };
        ASSERT_NO_FATAL_FAILURE(openPlans(memberId));
        ASSERT_FALSE(plans()->unsettled() || plans()->unsettledCardPayment()) << "run " << run;
        ASSERT_NO_FATAL_FAILURE(choose());
        armFault(backend, fault, route, draws);
        press(QStringLiteral("planConfirm"));
        const auto changed = [&] { return !plans() && toastText().contains(QStringLiteral(" assegnato")); };
        const auto busy = [&](const QString& name) {
            auto* b = shown<AppActionButton>(name);
            return b && b->isBusy();
        };
        // Nothing on its way that the desk waits for: the screen offers something to press.
        const auto quiet = [&] {
            if (changed() || !plans() || backend.heldCount(route) > 0 || shown(QStringLiteral("moneyOutcomeNotApplied"))) return true;
            PlanSelectorSheet* p = plans();
            if (p->loading() || busy(QStringLiteral("planUnconfirmedVerify"))) return false;
            return p->pos() != PlanSelectorSheet::Pos::processing || (p->paymentIntentId() && shown(QStringLiteral("planPosSimulate")));
        };
        bool closed = false;
        bool restarted = false;
        QSet<QString> tapped;
        bool shownDone = false;
        for (int k = 0; k < 14 && !shownDone; ++k) {
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, quiet, 500)) << "run " << run << " (" << faultName(fault) << ")";
            settle();
            PlanSelectorSheet* p = plans();
            if (changed()) {
                shownDone = true;
            } else if (shown(QStringLiteral("moneyOutcomeNotApplied"))) {
                // The reader's answer lost: the desk looks at the reader, where no card was passed yet.
                press(QStringLiteral("moneyOutcomeNotApplied"));
            } else if (fault == MoneyFault::windowClosed && !closed && backend.heldCount(route) == 1) {
                closed = true;
                ASSERT_NO_FATAL_FAILURE(closeInFlight(route, reopen));
            } else if (fault == MoneyFault::restart && !restarted && backend.count(kPost, route) > routeBefore) {
                restarted = true;
                ASSERT_NO_FATAL_FAILURE(restartProgram(reopen));
            } else if (shown(QStringLiteral("planUnconfirmedVerify"))) {
                press(QStringLiteral("planUnconfirmedVerify"));
            } else if (!p) {
                closeWindow();
                ASSERT_NO_FATAL_FAILURE(newWindow());
                ASSERT_NO_FATAL_FAILURE(reopen());
            } else if (p->pos() == PlanSelectorSheet::Pos::processing) {
                // The client's card on the reader, once for each payment; then the reader's answer is followed.
                const QString id = p->paymentIntentId().value_or(QString());
                if (!tapped.contains(id)) {
                    tapped.insert(id);
                    press(QStringLiteral("planPosSimulate"));
                }
                ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
                    return changed() || !plans() || plans()->pos() != PlanSelectorSheet::Pos::processing || backend.heldCount(route) > 0;
                }, 500)) << "run " << run;
            } else if (p->pos() == PlanSelectorSheet::Pos::error) {
                press(QStringLiteral("planPosRetry"));
            } else if (p->pos() == PlanSelectorSheet::Pos::changeFailed) {
                press(QStringLiteral("planPosRetryChange"));
            } else if (p->pos() == PlanSelectorSheet::Pos::unverified) {
                press(QStringLiteral("planPosCheckAgain"));
            } else if (!p->selectedPlan()) {
                ASSERT_NO_FATAL_FAILURE(choose());
                press(QStringLiteral("planConfirm"));
            } else {
                if (p->paymentMethod() != QLatin1String("pos")) { ASSERT_NO_FATAL_FAILURE(choosePos()); }
                press(QStringLiteral("planConfirm"));
            }
        }
        if (!shownDone) ++figures.busyLeft;
        const int changes = backend.appliedKeys(kPost, kChange) - changedBefore;
        const int created = backend.appliedKeys(kPost, kCreate) - createdBefore;
        const int cards = charged() - chargedBefore;
        const int putOnReader = onReader() - onReaderBefore;
        figures.count(std::max({changes, created, cards, putOnReader}), shownDone);
        const std::string what = "run " + std::to_string(run) + " (" + faultName(fault) + (route == kCreate ? ", reader" : ", change") + ")";
        EXPECT_TRUE(shownDone) << what;
        EXPECT_EQ(changes, shownDone ? 1 : changes) << what;
        EXPECT_LE(changes, 1) << what;
        EXPECT_EQ(putOnReader, 1) << what << ": one payment on the reader";
        EXPECT_EQ(created, 1) << what;
        EXPECT_EQ(cards, changes) << what << ": the card taken once, for the change recorded";
        expectOneKey(kCreate, createBefore, run);
        expectOneKey(kChange, changeBefore, run);
        if (changes == 1) ++member.second;
        backend.clearScripts();
        backend.setAnswersHeld(false);
        closeWindow();
        ASSERT_NO_FATAL_FAILURE(newWindow());
    }
    figures.report("plan changes on the card reader", seed());
}

}  // namespace money_check_desk_test
