#pragma once
// Driving the desk's money sheets as the desk does, over the enrolment
// wizard's window (EnrolmentWizardFixture): the day pass and the enrolment
// of the wizard, the plan change of a member's card (in cash or on the card
// reader), each typed and pressed by name. One driver for every test that
// sends these actions through their sheets under faults (the money check,
// the resumed sheets):
//
//   ClientRegistrationWizard* w = openWizardFor(QStringLiteral("demo.owner"));
//   toDayMode(w);
//   fillDay(w, run);                    // "Registra ingresso" for the run's visitor
//   openPlans(QStringLiteral("m-102")); // the member's card, then "Gestisci piano"
//   choosePlan(QStringLiteral("g1-plan-open-12m"));
//
// `run` makes each visitor and each person new (name, phone, e-mail).

#include "screens/desk/enrolment_wizard_fixture.h"
#include "screens/desk/staff_enrolment_wizard.h"
#include "screens/desk/staff_member_profile.h"
#include "screens/desk/staff_plan_selector.h"
#include "services/staff_day_pass.h"
#include "services/staff_enrolment.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/glass.h"

#include <QTest>
#include <memory>
#include <variant>

namespace testsupport {

class DeskMoneyFixture : public EnrolmentWizardFixture {
protected:
    void TearDown() override {
        backend.clearScripts();
        backend.setAnswersHeld(false);
        EnrolmentWizardFixture::TearDown();
    }
    // A new window for the next sheet (the last one went with its window).
    void newWindow() {
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kWaitMs));
    }

    // ---- the wizard ----
    AppActionButton* forward() const { return shown<AppActionButton>(QStringLiteral("enrolForward")); }
    // The wizard's forward button reads label and is not busy.
    bool forwardReads(const QString& label) {
        return waitUntil([&] { return forward() && forward()->label() == label && !forward()->isBusy(); });
    }
    // Nothing on its way: the forward button free, or the action shown done.
    bool quietForward() {
        return waitUntil([&] {
            return (forward() && !forward()->isBusy()) || shown(QStringLiteral("dayResultOk")) || shown(QStringLiteral("credentialsOk")) ||
                   shown(QStringLiteral("enrolFoundOk")) || shown(QStringLiteral("moneyOutcomeApplied"));
        });
    }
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
    // "Pagamento POS riuscito?" answered yes.
    void confirmPos() {
        ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("manualPaymentYes")));
        clickThrough(window.get(), shown<QWidget>(QStringLiteral("manualPaymentYes")));
    }
    // The person of the run on the summary, paid on the gym's POS, "Completa registrazione" and the POS confirmed.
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
    // The member's card signed in as the desk, then its plan change.
    void openPlans(const QString& member) {
        EXPECT_TRUE(session->signIn(QStringLiteral("demo.staff")));
        profile.reset();
        start(showStaffMemberProfileSheet(window.get(), c(), member), profile);
        ASSERT_TRUE(waitUntil([&] {
            auto* card = shown<StaffMemberProfileSheet>(QStringLiteral("staffMemberProfileSheet"));
            return card && !card->loading();
        }));
        settle();
        press(QStringLiteral("memberManagePlan"));
        ASSERT_TRUE(waitUntil([&] { return plans() != nullptr; }));
        settle();
    }
    // The plan's tile pressed, and its priced preview shown.
    void choosePlan(const QString& planId) {
        GlassCard* card = nullptr;
        for (GlassCard* g : window->findChildren<GlassCard*>(QStringLiteral("planCard")))
            if (g->isVisible() && g->property("planId").toString() == planId) card = g;
        ASSERT_TRUE(card) << planId.toStdString();
        clickThrough(window.get(), card);
        ASSERT_TRUE(waitUntil([&] { return plans() && plans()->preview() && !plans()->loading(); }));
        settle();
    }
    // Paid on the card reader ("POS"), for a change with an amount due.
    void choosePos() {
        ASSERT_GT(plans()->amountDueCents(), 0);
        auto* option = shown<GlassCard>(QStringLiteral("planMethod_pos"));
        ASSERT_TRUE(option);
        clickThrough(window.get(), option);
        settle();
        ASSERT_EQ(plans()->paymentMethod(), QStringLiteral("pos"));
    }

    Pending<std::monostate> profile;
};

}  // namespace testsupport
