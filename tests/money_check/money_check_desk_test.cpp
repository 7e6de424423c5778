// The money check's runs through the staff desk: the day pass and the
// enrolment of the desk's wizard and the plan change of a member's card,
// each sent through the program's own sheets on the fake backend while the
// backend applies a request and then drops its answer, answers 502 after
// applying it, answers late, drops it before applying, the window goes
// while it runs (and the sheet is opened again), or the program is stopped
// and started again before the outcome is known. The desk does what the
// screen offers ("Verifica" in the sheet or on the card of a sheet opened
// again, the action again once the backend shows it was not recorded) until
// the screen shows it done; the backend's own record of its keys then holds
// exactly one applied request for it, under one key.
//
// MOVARA_MONEY_SEED picks another seed; the figures are printed at the end.

#include "../screens/staff/enrolment_wizard_fixture.h"
#include "money_check/money_check_kit.h"
#include "screens/staff/staff_member_profile.h"
#include "screens/staff/staff_plan_selector.h"
#include "services/staff_day_pass.h"
#include "services/staff_enrolment.h"
#include "support/fake_backend.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/glass.h"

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
const QString kSara = QStringLiteral("m-102");  // Open trimestrale

class MoneyCheckDeskTest : public testsupport::EnrolmentWizardFixture {
protected:
    void TearDown() override {
        backend.clearScripts();
        backend.setAnswersHeld(false);
        EnrolmentWizardFixture::TearDown();
    }
    void newWindow() {
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
    AppActionButton* forward() const { return shown<AppActionButton>(QStringLiteral("enrolForward")); }
    bool quietForward() {
        return waitUntil([&] {
            return (forward() && !forward()->isBusy()) || shown(QStringLiteral("dayResultOk")) || shown(QStringLiteral("credentialsOk"));
        });
    }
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

    // ---- the wizard ----
    ClientRegistrationWizard* openWizardFor(const QString& user) {
        ClientRegistrationWizard* w = openWizard(user);
        if (!w) return nullptr;
        settle();
        return w;
    }
    void toDayMode(ClientRegistrationWizard* w) {
        tap(QStringLiteral("enrolShortcutDay"));
        ASSERT_TRUE(waitUntil([&] { return w->state().dayConfig.has_value(); }));
        settle();
    }
    // The visitor of the run typed, signed, and "Registra ingresso".
    void fillDay(ClientRegistrationWizard* w, int run) {
        type(QStringLiteral("dayLastName"), QStringLiteral("Ferrante"));
        type(QStringLiteral("dayFirstName"), QStringLiteral("Giada"));
        type(QStringLiteral("dayPhone"), QStringLiteral("+39 348 221 ") + QString::number(1000 + run));
        w->state().birthDate = QStringLiteral("1991-06-12");
        w->state().dayOptionId = QStringLiteral("8");
        w->rebuild();
        press(QStringLiteral("enrolForward"));
        ASSERT_EQ(w->state().step, enrolment::kDayWaiver);
        enrolment::recordSignature(w->state(), QStringLiteral("data:image/png;base64,iVBORw0KGgo="), enrolment::waiverForSigning(w->state()));
        press(QStringLiteral("enrolForward"));
        ASSERT_EQ(w->state().step, enrolment::kDayPayment);
        press(QStringLiteral("enrolForward"));
    }
    // The person of the run on the summary, paid on the gym's POS, and "Completa registrazione".
    void confirmPos() {
        ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("manualPaymentYes")));
        testsupport::clickThrough(window.get(), shown<QWidget>(QStringLiteral("manualPaymentYes")));
    }
    void fillEnrolment(ClientRegistrationWizard* w, int run) {
        ASSERT_TRUE(waitUntil([&] { return !w->state().plans.isEmpty() && w->state().waiverTemplate && !w->state().offers.isEmpty(); }));
        type(QStringLiteral("enrolLastName"), QStringLiteral("Casuale%1").arg(run));
        type(QStringLiteral("enrolFirstName"), QStringLiteral("Velbo"));
        type(QStringLiteral("enrolPhone"), QStringLiteral("+39 347 113 ") + QString::number(1000 + run));
        type(QStringLiteral("enrolEmail"), QStringLiteral("casuale%1@example.it").arg(run));
        type(QStringLiteral("enrolUsername"), QStringLiteral("vcasuale%1").arg(run));
        w->state().documentType = enrolment::DocumentType::medicalCertificate;
        w->state().certificateData = QStringLiteral("data:application/octet-stream;base64,JVBERi0=");
        w->state().selectedPlanId = QStringLiteral("g1-plan-open-3m");
        w->state().paymentMethod = QStringLiteral("terminal");
        w->state().step = enrolment::kSummary;
        w->rebuild();
        settle();
        press(QStringLiteral("enrolForward"));
        ASSERT_NO_FATAL_FAILURE(confirmPos());
    }

    // ---- the plan change ----
    PlanSelectorSheet* plans() const { return shown<PlanSelectorSheet>(QStringLiteral("planSelectorSheet")); }
    void openPlans() {
        EXPECT_TRUE(session->signIn(QStringLiteral("demo.staff")));
        profile.reset();
        start(showStaffMemberProfileSheet(window.get(), c(), kSara), profile);
        ASSERT_TRUE(waitUntil([&] {
            auto* card = shown<StaffMemberProfileSheet>(QStringLiteral("staffMemberProfileSheet"));
            return card && !card->loading();
        }));
        settle();
        press(QStringLiteral("memberManagePlan"));
        ASSERT_TRUE(waitUntil([&] { return plans() != nullptr; }));
        settle();
    }
    void choosePlan(const QString& planId) {
        GlassCard* card = nullptr;
        for (GlassCard* g : window->findChildren<GlassCard*>(QStringLiteral("planCard")))
            if (g->isVisible() && g->property("planId").toString() == planId) card = g;
        ASSERT_TRUE(card) << planId.toStdString();
        testsupport::clickThrough(window.get(), card);
        ASSERT_TRUE(waitUntil([&] { return plans() && plans()->preview() && !plans()->loading(); }));
        settle();
    }

    std::mt19937 draws;
    Pending<std::monostate> profile;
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
        // What shows the action done, on the host.
        const QString done = part.day ? QStringLiteral("dayResultOk") : QStringLiteral("credentialsOk");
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
            if (part.day) ASSERT_NO_FATAL_FAILURE(toDayMode(w));
            armFault(backend, fault, part.path, draws);
            if (part.day) ASSERT_NO_FATAL_FAILURE(fillDay(w, run));
            else ASSERT_NO_FATAL_FAILURE(fillEnrolment(w, run));
            ASSERT_TRUE(backend.waitForRequests(kPost, part.path, sentBefore + 1)) << "run " << run;
            if (fault == MoneyFault::windowClosed) ASSERT_NO_FATAL_FAILURE(closeInFlight(part.path, reopen));
            else ASSERT_TRUE(quietForward()) << "run " << run << " (" << faultName(fault) << ")";
            if (fault == MoneyFault::restart && !shown(done)) ASSERT_NO_FATAL_FAILURE(restartProgram(reopen));
            // What the screen offers, until it shows the action done.
            bool shownDone = false;
            for (int k = 0; k < 8 && !shownDone; ++k) {
                settle();
                if (shown(done)) {
                    shownDone = true;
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
                    if (!verifying && !part.day) ASSERT_NO_FATAL_FAILURE(confirmPos());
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
            if (shown(done)) press(done);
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
        const auto reopen = [&] { ASSERT_NO_FATAL_FAILURE(openPlans()); };
        ASSERT_NO_FATAL_FAILURE(openPlans());
        ASSERT_FALSE(plans()->unsettled()) << "run " << run;
        ASSERT_NO_FATAL_FAILURE(choosePlan(target));
        armFault(backend, fault, kChange, draws);
        press(QStringLiteral("planConfirm"));
        ASSERT_TRUE(backend.waitForRequests(kPost, kChange, sentBefore + 1)) << "run " << run;
        const auto changed = [&] { return !plans() && toastText().contains(QStringLiteral(" assegnato")); };
        if (fault == MoneyFault::windowClosed) ASSERT_NO_FATAL_FAILURE(closeInFlight(kChange, reopen));
        else ASSERT_TRUE(waitUntil([&] { return changed() || (plans() && !plans()->loading()); })) << "run " << run;
        if (fault == MoneyFault::restart && !changed()) ASSERT_NO_FATAL_FAILURE(restartProgram(reopen));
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
                ASSERT_NO_FATAL_FAILURE(openPlans());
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

}  // namespace money_check_desk_test
