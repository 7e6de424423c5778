// The desk's money actions whose reply was lost, their sheet then closed:
// the desk income, the day pass, the enrolment and the plan change. The
// sheet opened again, in the same run or after the program stopped and
// started again (the key read back from the disk), starts from "Esito non
// confermato" with "Verifica", which reads what the action changes (the
// payment book, today's entries, the members, the member's plan): recorded,
// the success it was and nothing sent again; not recorded, the action done
// again goes with that same key. Applied once either way. No request asks
// the backend about a key. A card payment left on the reader (the member
// renewal, the desk plan change) is taken up the same way: "Verifica" asks
// the reader about the payment it knows, and when the creation's answer was
// lost (no read names the payment) the desk looks at the reader and the
// payment is asked for again with its key, never a second payment.

#include "screens/shell/shell_back.h"
#include "screens/desk/staff_plan_selector.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/money_intents.h"
#include "services/staff_day_pass.h"
#include "support/desk_money_fixture.h"
#include "support/fake_backend.h"
#include "support/fake_desk_devices.h"
#include "support/fake_desk_payments.h"
#include "support/fake_gym.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/desk/record_payment_sheet.h"
#include "widgets/desk/renewal_sheet.h"
#include "widgets/glass.h"
#include "widgets/overlay_route.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>

namespace staff_money_resume_test {

using fake::Reply;
using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kIncome = QStringLiteral("/api/owner/payments/manual");
const QString kDayPass = QStringLiteral("/api/staff/day-pass");
const QString kOnboard = QStringLiteral("/api/staff/onboard-client");
const QString kChange = QStringLiteral("/api/staff/change-subscription");
const QString kSara = QStringLiteral("m-102");  // Open trimestrale
const QString kCreate = QStringLiteral("/api/terminal/process-custom-payment");
const QString kRenew = QStringLiteral("/api/owner/subscription/renew");
const QString kYearPlan = QStringLiteral("g1-plan-open-12m");

class MoneyResumeTest : public testsupport::DeskMoneyFixture {
protected:
    // ---- the desk income ----
    void openIncome() {
        EXPECT_TRUE(session->signIn(QStringLiteral("demo.owner")));
        income.reset();
        start(showRecordPaymentSheet(window.get(), c()), income);
        ASSERT_TRUE(waitUntil([&] { return shown<RecordPaymentSheet>(QStringLiteral("recordPaymentSheet")) != nullptr; }));
        settle();
    }
    void sendIncome(int run) {
        openIncome();
        tap(QStringLiteral("recordKind_other"));
        typeInto(QStringLiteral("recordAmount"), QString::number(20 + run) + QStringLiteral(",50"));
        typeInto(QStringLiteral("recordDescription"), QStringLiteral("Sessione fuori calendario %1").arg(run));
        press(QStringLiteral("recordSubmit"));
    }

    // ---- the day pass (one visitor per run) ----
    ClientRegistrationWizard* openDay() {
        ClientRegistrationWizard* w = openWizardFor(QStringLiteral("demo.owner"));
        if (!w) return nullptr;
        if (w->unsettledIntent()) return w;  // resumed: nothing to fill
        toDayMode(w);
        return w;
    }
    void sendDay(int run) {
        ClientRegistrationWizard* w = openDay();
        ASSERT_TRUE(w);
        ASSERT_FALSE(w->unsettledIntent());
        ASSERT_NO_FATAL_FAILURE(fillDay(w, run));
    }

    // ---- the enrolment (one person per run) ----
    ClientRegistrationWizard* openEnrolment() {
        ClientRegistrationWizard* w = openWizardFor(QStringLiteral("demo.staff"));
        if (!w) return nullptr;
        EXPECT_TRUE(waitUntil([&] { return !w->state().plans.isEmpty() && w->state().waiverTemplate && !w->state().offers.isEmpty(); }));
        settle();
        return w;
    }
    void sendEnrolment(int run) {
        ClientRegistrationWizard* w = openEnrolment();
        ASSERT_TRUE(w);
        ASSERT_FALSE(w->unsettledIntent());
        ASSERT_NO_FATAL_FAILURE(fillEnrolment(w, run));
    }

    // ---- the plan change of Sara's card (by turns to the year and back to three months) ----
    void changeSaraTo(const QString& planId) {
        ASSERT_NO_FATAL_FAILURE(choosePlan(planId));
        press(QStringLiteral("planConfirm"));
    }
    QString nextPlan() const { return annual ? QStringLiteral("g1-plan-open-3m") : QStringLiteral("g1-plan-open-12m"); }
    // The open plan change to the year's plan, paid on the reader: up to the card payment's creation.
    void changeToTheYearOnTheReader() {
        ASSERT_NO_FATAL_FAILURE(choosePlan(kYearPlan));
        ASSERT_NO_FATAL_FAILURE(choosePos());
        press(QStringLiteral("planConfirm"));
    }

    // ---- the member renewal (the owner's desk) ----
    RenewalSheet* renewal() const { return shown<RenewalSheet>(QStringLiteral("renewalSheet")); }
    QString renewalMember() { return backend.gym().account(QStringLiteral("demo.client"))->userId; }
    void openRenewal() {
        EXPECT_TRUE(session->signIn(QStringLiteral("demo.owner")));
        c().read(apiClientProvider)->setActiveGymId(QStringLiteral("g1"));
        renewed.reset();
        int* counter = &renewalsDone;
        start(showRenewalSheet(window.get(), c(), renewalMember(), QStringLiteral("Giulia Bianchi"), std::nullopt,
                               [counter] { ++*counter; }),
              renewed);
        ASSERT_TRUE(waitUntil([&] { return renewal() && !renewal()->loadingPlans(); }));
        settle();
    }
    // The open renewal of one month, paid by card: up to the card payment's creation.
    void renewAMonthByCard() {
        tap(QStringLiteral("renewalPlan_g1-plan-open-1m"));
        press(QStringLiteral("renewalNext"));
        ASSERT_EQ(renewal()->step(), RenewalSheet::Step::summary);
        tap(QStringLiteral("renewalMethod_card"));
        press(QStringLiteral("renewalConfirm"));
    }
    // The reader's payment of the open sheet, or none.
    std::optional<QString> readerPaymentShown() const {
        if (RenewalSheet* r = renewal()) return r->step() == RenewalSheet::Step::posWaiting ? r->paymentIntentId() : std::nullopt;
        if (PlanSelectorSheet* p = plans()) return p->pos() == PlanSelectorSheet::Pos::processing ? p->paymentIntentId() : std::nullopt;
        return std::nullopt;
    }
    int cardsCharged() {
        int n = 0;
        for (const fake::TerminalPayment& p : fake::terminalPayments(backend.gym())) n += p.status == QLatin1String("succeeded");
        return n;
    }

    Pending<std::monostate> renewed;
    int renewalsDone = 0;

    Pending<bool> income;
    bool annual = false;  // Sara's plan is the year's
};

// Each flow: how it is sent (the reply to be lost), how its sheet shows the
// outcome not known, its notice and button once opened again, how it is done
// again when not recorded, and how it shows done.
struct Flow {
    const char* name;
    QString path;
    std::function<void(int run)> send;
    std::function<bool()> unknownShown;
    std::function<void()> reopen;
    QString notice;  // the notice's object name
    QString verify;  // the button that reads the key
    std::function<void(int run)> again;
    std::function<bool()> doneShown;
    std::function<void()> closeDone;
};

TEST_F(MoneyResumeTest, AReopenedSheetOrARestartResumesEachUnknownMoneyActionWithItsKey) {
    const QList<Flow> flows = {
        {"desk income", kIncome, [this](int run) { this->sendIncome(run); },
         [this]() {
             return waitUntil([&] {
                 auto* submit = this->shown<AppActionButton>(QStringLiteral("recordSubmit"));
                 return submit && submit->label() == QLatin1String("Verifica") && !submit->isBusy();
             });
         },
         [this]() { this->openIncome(); }, QStringLiteral("recordUnconfirmed"), QStringLiteral("recordSubmit"),
         [this](int) {
             // The form is the one sent: "Registra" sends it again.
             ASSERT_TRUE(this->waitShown(QStringLiteral("recordSubmit")));
             EXPECT_EQ(this->shown<AppActionButton>(QStringLiteral("recordSubmit"))->label(), QStringLiteral("Registra"));
             this->press(QStringLiteral("recordSubmit"));
         },
         [this]() { return this->income.done && this->income.value.value_or(false); }, []() {}},
        {"day pass", kDayPass, [this](int run) { this->sendDay(run); },
         [this]() { return this->forwardReads(QStringLiteral("Verifica")); },
         [this]() { this->openDay(); }, QStringLiteral("enrolUnconfirmed"), QStringLiteral("enrolUnconfirmedVerify"),
         [this](int run) {
             // The same visitor typed again in the wizard opened again.
             ClientRegistrationWizard* w = this->wizard();
             ASSERT_TRUE(w);
             ASSERT_FALSE(w->unsettledIntent());
             ASSERT_NO_FATAL_FAILURE(this->toDayMode(w));
             ASSERT_NO_FATAL_FAILURE(this->fillDay(w, run));
         },
         [this]() { return this->shown(QStringLiteral("dayResultOk")) != nullptr; },
         [this]() {
             this->press(QStringLiteral("dayResultOk"));
             this->settle();
             if (this->shown(QStringLiteral("receiptPrintNo"))) this->press(QStringLiteral("receiptPrintNo"));
         }},
        {"enrolment", kOnboard, [this](int run) { this->sendEnrolment(run); },
         [this]() { return this->forwardReads(QStringLiteral("Verifica")); },
         [this]() { this->openEnrolment(); }, QStringLiteral("enrolUnconfirmed"), QStringLiteral("enrolUnconfirmedVerify"),
         [this](int run) {
             // The same person typed again in the wizard opened again.
             ClientRegistrationWizard* w = this->wizard();
             ASSERT_TRUE(w);
             ASSERT_FALSE(w->unsettledIntent());
             ASSERT_NO_FATAL_FAILURE(this->fillEnrolment(w, run));
         },
         // Sent again: the credentials; found among the members after the lost reply: the note to reset the password.
         [this]() { return this->shown(QStringLiteral("credentialsOk")) != nullptr || this->shown(QStringLiteral("enrolFoundOk")) != nullptr; },
         [this]() {
             this->press(this->shown(QStringLiteral("credentialsOk")) ? QStringLiteral("credentialsOk") : QStringLiteral("enrolFoundOk"));
             this->settle();
             if (this->shown(QStringLiteral("receiptPrintNo"))) this->press(QStringLiteral("receiptPrintNo"));
         }},
        {"plan change", kChange,
         [this](int) {
             ASSERT_NO_FATAL_FAILURE(this->openPlans(kSara));
             ASSERT_FALSE(this->plans()->unsettled());
             ASSERT_NO_FATAL_FAILURE(this->changeSaraTo(this->nextPlan()));
         },
         [this]() {
             return waitUntil([&] { return this->plans() && !this->plans()->loading() && this->toastText().startsWith(QStringLiteral("Errore")); });
         },
         [this]() { this->openPlans(kSara); }, QStringLiteral("planUnconfirmed"), QStringLiteral("planUnconfirmedVerify"),
         [this](int) {
             ASSERT_TRUE(this->plans());
             EXPECT_FALSE(this->plans()->unsettled());
             ASSERT_NO_FATAL_FAILURE(this->changeSaraTo(this->nextPlan()));
         },
         [this]() { return this->toastText().endsWith(QStringLiteral(" assegnato")) || this->toastText().contains(QStringLiteral(" assegnato ")); },
         [this]() { this->annual = !this->annual; }},
    };
    const struct {
        const char* what;
        bool restart;
        bool applied;  // the answer lost after the backend recorded it, or dropped before
    } cases[] = {{"reopened, recorded", false, true},
                 {"reopened, not recorded", false, false},
                 {"after a restart, recorded", true, true},
                 {"after a restart, not recorded", true, false}};
    int run = 0;
    for (const Flow& flow : flows) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(flow.name) + ", " + c.what);
            ++run;
            // One case: a fatal failure ends it, and the next starts on a new window.
            [&] {
                const int sentBefore = backend.count(kPost, flow.path);
                const int appliedBefore = backend.appliedKeys(kPost, flow.path);
                const qsizetype incomeBefore = fake::deskPaymentsRecorded(backend.gym()).size();
                if (c.applied) backend.faultAfterApplying(kPost, flow.path, fake::AfterApply::drop);
                else backend.script(kPost, flow.path, Reply::dropped(), 1);
                ASSERT_NO_FATAL_FAILURE(flow.send(run));
                ASSERT_TRUE(flow.unknownShown()) << "the lost reply shows the outcome not known";
                ASSERT_EQ(backend.count(kPost, flow.path) - sentBefore, 1);
                ASSERT_EQ(backend.appliedKeys(kPost, flow.path) - appliedBefore, c.applied ? 1 : 0);
                const QString key = backend.requests(kPost, flow.path).last().jsonObject().value("idempotency_key").toString();
                ASSERT_FALSE(key.isEmpty());

                // The sheet goes (its window with it); the program may stop and start again.
                closeWindow();
                if (c.restart) {
                    session->restart();
                    session->settled();
                }
                ASSERT_NO_FATAL_FAILURE(newWindow());
                ASSERT_NO_FATAL_FAILURE(flow.reopen());
                ASSERT_TRUE(waitShown<QWidget>(flow.notice)) << "opened again: the outcome is still not known";
                EXPECT_EQ(shownText(flow.notice + QStringLiteral("Title")), QStringLiteral("Esito non confermato"));
                ASSERT_TRUE(shown<AppActionButton>(flow.verify));
                EXPECT_EQ(shown<AppActionButton>(flow.verify)->label(), QStringLiteral("Verifica"));
                press(flow.verify);
                if (!c.applied) {
                    EXPECT_TRUE(waitUntil([&] { return !shown<QWidget>(flow.notice); })) << "settled: not recorded";
                    EXPECT_EQ(backend.count(kPost, flow.path) - sentBefore, 1) << "a read, not a sending";
                    ASSERT_NO_FATAL_FAILURE(flow.again(run));
                }
                ASSERT_TRUE(waitUntil([&] { return flow.doneShown(); })) << "done, as the backend recorded it";
                const QList<fake::RecordedRequest> sent = backend.requests(kPost, flow.path).mid(sentBefore);
                EXPECT_EQ(sent.size(), c.applied ? 1 : 2) << "read back, never sent again when recorded";
                for (const fake::RecordedRequest& r : sent)
                    EXPECT_EQ(r.jsonObject().value("idempotency_key").toString(), key) << "one key for the one action";
                EXPECT_EQ(backend.appliedKeys(kPost, flow.path) - appliedBefore, 1) << "applied once";
                if (flow.path == kIncome) { EXPECT_EQ(fake::deskPaymentsRecorded(backend.gym()).size() - incomeBefore, 1) << "one payment"; }
                ASSERT_NO_FATAL_FAILURE(flow.closeDone());
                settle();

                // Settled: the next sheet starts afresh.
                closeWindow();
                ASSERT_NO_FATAL_FAILURE(newWindow());
                ASSERT_NO_FATAL_FAILURE(flow.reopen());
                settle();
                EXPECT_FALSE(shown<QWidget>(flow.notice)) << "nothing left to verify";
            }();
            backend.clearScripts();
            backend.clearRandomFaults();
            closeWindow();
            ASSERT_NO_FATAL_FAILURE(newWindow());
        }
    }
}

// While the day pass, the enrolment, the plan change or its card payment's
// creation is on the wire, nothing without an answer closes its sheet: the
// close control, the barrier (the route popped) and Escape leave it open and
// busy, with no question to leave; the answer then shows the action done
// (the card payment waiting on the reader), applied once.
TEST_F(MoneyResumeTest, WhileADeskMoneyRequestIsOnTheWireNothingClosesItsSheet) {
    struct Case {
        const char* name;
        QString path;
        std::function<void(int run)> send;
        std::function<QWidget*()> sheet;
        std::function<bool()> doneShown;
    };
    const QList<Case> cases = {
        {"day pass", kDayPass, [this](int run) { this->sendDay(run); }, [this]() -> QWidget* { return this->wizard(); },
         [this]() { return this->shown(QStringLiteral("dayResultOk")) != nullptr; }},
        {"enrolment", kOnboard, [this](int run) { this->sendEnrolment(run); }, [this]() -> QWidget* { return this->wizard(); },
         [this]() { return this->shown(QStringLiteral("credentialsOk")) != nullptr; }},
        {"plan change", kChange,
         [this](int) {
             ASSERT_NO_FATAL_FAILURE(this->openPlans(kSara));
             ASSERT_NO_FATAL_FAILURE(this->changeSaraTo(this->nextPlan()));
         },
         [this]() -> QWidget* { return this->plans(); },
         [this]() { return !this->plans() && this->toastText().contains(QStringLiteral(" assegnato")); }},
        {"plan change, the card payment's creation", kCreate,
         [this](int) {
             ASSERT_NO_FATAL_FAILURE(this->openPlans(QStringLiteral("m-101")));
             ASSERT_NO_FATAL_FAILURE(this->changeToTheYearOnTheReader());
         },
         [this]() -> QWidget* { return this->plans(); },
         [this]() { return this->readerPaymentShown().has_value(); }},
    };
    int run = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++run;
        [&] {
            const int appliedBefore = backend.appliedKeys(kPost, c.path);
            backend.setAnswersHeld(true, c.path);
            ASSERT_NO_FATAL_FAILURE(c.send(run));
            ASSERT_TRUE(waitUntil([&] { return backend.heldCount(c.path) == 1; }));
            QPointer<QWidget> sheet = c.sheet();
            ASSERT_TRUE(sheet);
            for (AppCloseButton* close : sheet->findChildren<AppCloseButton*>(QStringLiteral("appModuleBarClose")))
                if (close->isVisible()) close->activate();
            settle();
            EXPECT_TRUE(OverlayRoute::pop(sheet)) << "the sheet is an overlay route";
            settle();
            EXPECT_FALSE(shown<QWidget>(QStringLiteral("appDialogConfirm"))) << "nothing to ask: it cannot be closed now";
            EXPECT_FALSE(shown<QWidget>(QStringLiteral("planLeaveConfirm"))) << "nothing to ask: it cannot be closed now";
            // A question asked anyway is answered "leave", as a hurried desk would.
            if (auto* leave = shown<QWidget>(QStringLiteral("planLeaveConfirm"))) testsupport::clickThrough(window.get(), leave);
            settle();
            if (sheet) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet.data(), Qt::Key_Escape);
            settle();
            EXPECT_FALSE(shown<QWidget>(QStringLiteral("appDialogConfirm"))) << "nothing to ask: it cannot be closed now";
            EXPECT_TRUE(sheet && sheet->isVisible()) << "closed while its request was on the wire";
            EXPECT_EQ(backend.heldCount(c.path), 1);
            backend.setAnswersHeld(false, c.path);
            backend.releaseHeld(c.path);
            ASSERT_TRUE(waitUntil([&] { return c.doneShown(); })) << "the answer shows it done";
            EXPECT_EQ(backend.appliedKeys(kPost, c.path) - appliedBefore, 1);
            if (c.path == kChange) annual = !annual;
        }();
        backend.setAnswersHeld(false);
        backend.releaseHeld();
        closeWindow();
        ASSERT_NO_FATAL_FAILURE(newWindow());
    }
}

// A card payment put on the reader, its sheet then gone (the window closed,
// the program perhaps stopped and started again) while the client is at
// the reader: the card approved or declined meanwhile, or the creation's
// answer lost so the program never heard of the payment. The sheet opened
// again starts from "Esito non confermato" with "Verifica", which asks the
// reader under the payment's key: approved, the action is recorded for that
// payment; declined, the wait for a card resumes on that same payment (and
// "Annulla" takes it off the reader); lost, the payment is found under its
// key and followed. One payment on the reader per case, one key, one charge
// at most, the action applied once exactly when the card was charged.
TEST_F(MoneyResumeTest, AReopenedSheetOrARestartTakesUpTheCardPaymentLeftOnTheReader) {
    enum class Reader { approved, declined, lost };
    struct CardFlow {
        const char* name;
        QString action;  // the route that records the action once paid
        std::function<void(int run)> open;
        std::function<void(int run)> send;  // up to the payment put on the reader
        QString notice;                     // shown when opened again
        std::function<bool()> noticeShown;
        std::function<void()> verify;
        std::function<bool()> doneShown;
        std::function<void()> cancel;  // "Annulla" on the reader's wait
        std::function<bool()> cancelledShown;
        std::function<void()> again;  // the payment asked for again, once the desk said no card was charged
    };
    // Members with a plan below the year's: each case changes one to the year's plan, paid on the reader.
    const QStringList members = {QStringLiteral("m-101"), QStringLiteral("m-103"), QStringLiteral("m-106"),
                                 QStringLiteral("m-112"), QStringLiteral("m-113"), QStringLiteral("m-118")};
    const QList<CardFlow> flows = {
        {"member renewal", kRenew, [this](int) { ASSERT_NO_FATAL_FAILURE(this->openRenewal()); },
         [this](int) {
             ASSERT_FALSE(this->renewal()->cardPaymentUnknown());
             ASSERT_NO_FATAL_FAILURE(this->renewAMonthByCard());
         },
         QStringLiteral("renewalErrorStep"),
         [this]() {
             RenewalSheet* r = this->renewal();
             auto* verify = this->shown<AppActionButton>(QStringLiteral("renewalRetry"));
             return r && r->cardPaymentUnknown() && r->step() == RenewalSheet::Step::error && verify &&
                    verify->label() == QLatin1String("Verifica") &&
                    this->shownText(QStringLiteral("appModuleBarTitle")) == QLatin1String("Esito non confermato");
         },
         [this]() { this->press(QStringLiteral("renewalRetry")); },
         [this]() { return this->renewal() && this->renewal()->step() == RenewalSheet::Step::success && this->renewalsDone == 1; },
         [this]() { this->press(QStringLiteral("renewalCancelPayment")); },
         [this]() { return this->renewal() && this->renewal()->step() == RenewalSheet::Step::summary; },
         [this]() {
             ASSERT_TRUE(waitUntil([&] { return this->renewal() && this->renewal()->step() == RenewalSheet::Step::summary; }));
             this->press(QStringLiteral("renewalConfirm"));
         }},
        {"plan change", kChange, [this, members](int run) { ASSERT_NO_FATAL_FAILURE(this->openPlans(members.at(run))); },
         [this](int) {
             ASSERT_FALSE(this->plans()->unsettledCardPayment());
             ASSERT_NO_FATAL_FAILURE(this->changeToTheYearOnTheReader());
         },
         QStringLiteral("planUnconfirmed"),
         [this]() {
             return this->plans() && this->plans()->unsettledCardPayment() &&
                    this->shownText(QStringLiteral("planUnconfirmedTitle")) == QLatin1String("Esito non confermato") &&
                    this->shown<AppActionButton>(QStringLiteral("planUnconfirmedVerify")) &&
                    this->shown<AppActionButton>(QStringLiteral("planUnconfirmedVerify"))->label() == QLatin1String("Verifica");
         },
         [this]() { this->press(QStringLiteral("planUnconfirmedVerify")); },
         [this]() { return !this->plans() && this->toastText().contains(QStringLiteral(" assegnato")); },
         [this]() { this->press(QStringLiteral("planPosCancel")); },
         [this]() { return this->plans() && this->plans()->pos() == PlanSelectorSheet::Pos::none; },
         [this]() {
             ASSERT_TRUE(waitUntil([&] { return this->plans() && !this->plans()->unsettledCardPayment() && !this->plans()->loading(); }));
             ASSERT_NO_FATAL_FAILURE(this->changeToTheYearOnTheReader());
         }},
    };
    const struct {
        const char* what;
        bool restart;
        Reader reader;
    } cases[] = {{"reopened, card approved", false, Reader::approved},  {"after a restart, card approved", true, Reader::approved},
                 {"reopened, card declined", false, Reader::declined},  {"after a restart, card declined", true, Reader::declined},
                 {"reopened, creation answer lost", false, Reader::lost}, {"after a restart, creation answer lost", true, Reader::lost}};
    for (const CardFlow& flow : flows) {
        int run = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(flow.name) + ", " + c.what);
            [&] {
                const int createdBefore = backend.count(kPost, kCreate);
                const int appliedBefore = backend.appliedKeys(kPost, kCreate);
                const int actionBefore = backend.appliedKeys(kPost, flow.action);
                const qsizetype onReaderBefore = fake::terminalPayments(backend.gym()).size();
                const int chargedBefore = cardsCharged();
                renewalsDone = 0;
                if (c.reader == Reader::lost) backend.faultAfterApplying(kPost, kCreate, fake::AfterApply::drop);
                ASSERT_NO_FATAL_FAILURE(flow.open(run));
                ASSERT_NO_FATAL_FAILURE(flow.send(run));
                ASSERT_TRUE(backend.waitForRequests(kPost, kCreate, createdBefore + 1));
                ASSERT_EQ(fake::terminalPayments(backend.gym()).size() - onReaderBefore, 1) << "the payment is on the reader";
                const QString payment = fake::terminalPayments(backend.gym()).last().id;
                if (c.reader == Reader::lost) {
                    ASSERT_TRUE(waitUntil([&] {
                        return (renewal() && renewal()->step() == RenewalSheet::Step::error) ||
                               (plans() && plans()->pos() == PlanSelectorSheet::Pos::error);
                    })) << "the creation's answer lost";
                    EXPECT_FALSE(readerPaymentShown()) << "the program never heard of the payment";
                } else {
                    ASSERT_TRUE(waitUntil([&] { return readerPaymentShown() == payment; })) << "waiting for the card";
                }
                const QString key = backend.requests(kPost, kCreate).last().jsonObject().value("idempotency_key").toString();
                ASSERT_FALSE(key.isEmpty());

                // The sheet goes with its window; the program may stop and start again; the client is at the reader.
                closeWindow();
                if (c.restart) {
                    session->restart();
                    session->settled();
                }
                if (c.reader != Reader::lost) { EXPECT_TRUE(fake::presentCard(backend.gym(), payment, c.reader == Reader::approved)); }
                ASSERT_NO_FATAL_FAILURE(newWindow());
                ASSERT_NO_FATAL_FAILURE(flow.open(run));
                ASSERT_TRUE(waitUntil([&] { return flow.noticeShown(); })) << "opened again: the payment's outcome is not known";
                EXPECT_EQ(backend.count(kPost, kCreate) - createdBefore, 1) << "nothing put on the reader by opening";
                flow.verify();
                if (c.reader == Reader::lost) {
                    // No read names the payment: the desk looks at the reader, sees it waiting for the card, and asks again.
                    ASSERT_TRUE(waitShown(QStringLiteral("moneyOutcomeNotApplied"))) << "the desk is asked to look at the reader";
                    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("moneyOutcomeNotApplied"))->label(), QStringLiteral("Riprova sul terminale"));
                    EXPECT_FALSE(shown(QStringLiteral("moneyOutcomeApplied"))) << "only the reads could say it was charged";
                    EXPECT_EQ(backend.count(kPost, kCreate) - createdBefore, 1) << "nothing sent by the check";
                    press(QStringLiteral("moneyOutcomeNotApplied"));
                    ASSERT_NO_FATAL_FAILURE(flow.again());
                    ASSERT_TRUE(backend.waitForRequests(kPost, kCreate, createdBefore + 2));
                    ASSERT_TRUE(waitUntil([&] { return readerPaymentShown() == payment; }))
                        << "asked again with its key: answered with the payment it made, and followed";
                    EXPECT_TRUE(fake::presentCard(backend.gym(), payment, true));
                }
                if (c.reader == Reader::declined) {
                    ASSERT_TRUE(waitUntil([&] { return readerPaymentShown() == payment; })) << "declined: waiting for a card again";
                    flow.cancel();
                    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return flow.cancelledShown(); }));
                    EXPECT_EQ(fake::terminalPayments(backend.gym()).last().status, QStringLiteral("canceled"));
                } else {
                    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return flow.doneShown(); }))
                        << "recorded for the payment the reader took";
                }
                settle();
                const bool paid = c.reader != Reader::declined;
                EXPECT_EQ(fake::terminalPayments(backend.gym()).size() - onReaderBefore, 1) << "one payment on the reader";
                EXPECT_EQ(backend.appliedKeys(kPost, kCreate) - appliedBefore, 1) << "created once";
                for (const fake::RecordedRequest& r : backend.requests(kPost, kCreate).mid(createdBefore))
                    EXPECT_EQ(r.jsonObject().value("idempotency_key").toString(), key) << "one key for the one payment";
                EXPECT_EQ(cardsCharged() - chargedBefore, paid ? 1 : 0) << "the card taken at most once";
                EXPECT_EQ(backend.appliedKeys(kPost, flow.action) - actionBefore, paid ? 1 : 0) << "recorded once, only when paid";

                // Settled: the next sheet starts afresh.
                closeWindow();
                ASSERT_NO_FATAL_FAILURE(newWindow());
                ASSERT_NO_FATAL_FAILURE(flow.open(run));
                settle();
                EXPECT_FALSE(flow.noticeShown()) << "nothing left to verify";
            }();
            backend.clearScripts();
            closeWindow();
            ASSERT_NO_FATAL_FAILURE(newWindow());
            ++run;
        }
    }
}


// The creation of a card payment whose answer is lost while its sheet stays
// open (the answer dropped or a 502 after the backend made the payment, or
// the request dropped before): the sheet shows "Esito non confermato" with
// "Verifica", never a plain "Riprova". "Verifica" sends nothing: no read
// names the payment, so the desk is asked to look at the reader; with no
// card passed, the action is offered again and goes with that same key
// (answered with the payment made, if one was). One payment on the reader
// at most, one key, the action applied once.
TEST_F(MoneyResumeTest, ACardPaymentWhoseCreationAnswerIsLostInTheOpenSheetIsAskedForAgainWithItsKey) {
    struct CardFlow {
        const char* name;
        QString action;
        std::function<void(int run)> open;
        std::function<void()> confirm;  // the summary's confirmation, up to the payment's creation
        std::function<void(int run)> send;
        std::function<bool()> unknownShown;
        QString verify;
        std::function<bool()> offeredAgain;
        std::function<bool()> doneShown;
    };
    const QStringList members = {QStringLiteral("m-101"), QStringLiteral("m-103"), QStringLiteral("m-106")};
    const QList<CardFlow> flows = {
        {"member renewal", kRenew, [this](int) { ASSERT_NO_FATAL_FAILURE(this->openRenewal()); },
         [this]() { this->press(QStringLiteral("renewalConfirm")); },
         [this](int) { ASSERT_NO_FATAL_FAILURE(this->renewAMonthByCard()); },
         [this]() {
             RenewalSheet* r = this->renewal();
             auto* verify = this->shown<AppActionButton>(QStringLiteral("renewalRetry"));
             return r && r->step() == RenewalSheet::Step::error && r->cardPaymentUnknown() && verify &&
                    verify->label() == QLatin1String("Verifica") &&
                    this->shownText(QStringLiteral("appModuleBarTitle")) == QLatin1String("Esito non confermato");
         },
         QStringLiteral("renewalRetry"),
         [this]() { return this->renewal() && this->renewal()->step() == RenewalSheet::Step::summary && this->shown(QStringLiteral("renewalConfirm")); },
         [this]() { return this->renewal() && this->renewal()->step() == RenewalSheet::Step::success && this->renewalsDone == 1; }},
        {"plan change", kChange, [this, members](int run) { ASSERT_NO_FATAL_FAILURE(this->openPlans(members.at(run))); },
         [this]() { this->press(QStringLiteral("planConfirm")); },
         [this](int) { ASSERT_NO_FATAL_FAILURE(this->changeToTheYearOnTheReader()); },
         [this]() {
             auto* verify = this->shown<AppActionButton>(QStringLiteral("planPosRetry"));
             return this->plans() && this->plans()->pos() == PlanSelectorSheet::Pos::error && verify &&
                    verify->label() == QLatin1String("Verifica") &&
                    this->shownText(QStringLiteral("planPosTitle")) == QLatin1String("Esito non confermato");
         },
         QStringLiteral("planPosRetry"),
         [this]() {
             return this->plans() && this->plans()->pos() == PlanSelectorSheet::Pos::none && this->plans()->preview() &&
                    !this->plans()->loading() && this->plans()->findChild<QWidget*>(QStringLiteral("planConfirm"));
         },
         [this]() { return !this->plans() && this->toastText().contains(QStringLiteral(" assegnato")); }},
    };
    enum class Lost { droppedAfterMaking, badGatewayAfterMaking, droppedBeforeMaking };
    const struct {
        const char* what;
        Lost lost;
    } cases[] = {{"made, answer dropped", Lost::droppedAfterMaking},
                 {"made, 502", Lost::badGatewayAfterMaking},
                 {"not made, request dropped", Lost::droppedBeforeMaking}};
    for (const CardFlow& flow : flows) {
        int run = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(flow.name) + ", " + c.what);
            [&] {
                const bool made = c.lost != Lost::droppedBeforeMaking;
                const int createdBefore = backend.count(kPost, kCreate);
                const int appliedBefore = backend.appliedKeys(kPost, kCreate);
                const int actionBefore = backend.appliedKeys(kPost, flow.action);
                const qsizetype onReaderBefore = fake::terminalPayments(backend.gym()).size();
                const int chargedBefore = cardsCharged();
                renewalsDone = 0;
                if (c.lost == Lost::droppedAfterMaking) backend.faultAfterApplying(kPost, kCreate, fake::AfterApply::drop);
                if (c.lost == Lost::badGatewayAfterMaking) backend.faultAfterApplying(kPost, kCreate, fake::AfterApply::badGateway);
                if (c.lost == Lost::droppedBeforeMaking) backend.script(kPost, kCreate, Reply::dropped(), 1);
                ASSERT_NO_FATAL_FAILURE(flow.open(run));
                ASSERT_NO_FATAL_FAILURE(flow.send(run));
                ASSERT_TRUE(backend.waitForRequests(kPost, kCreate, createdBefore + 1));
                ASSERT_EQ(fake::terminalPayments(backend.gym()).size() - onReaderBefore, made ? 1 : 0);
                const QString key = backend.requests(kPost, kCreate).last().jsonObject().value("idempotency_key").toString();
                ASSERT_FALSE(key.isEmpty());
                ASSERT_TRUE(waitUntil([&] { return flow.unknownShown(); })) << "the lost answer shows the outcome not known";
                EXPECT_FALSE(readerPaymentShown()) << "the program never heard of the payment";

                press(flow.verify);
                // No read names the payment: the desk looks at the reader (no card passed) and asks for it again.
                ASSERT_TRUE(waitShown(QStringLiteral("moneyOutcomeNotApplied"))) << "the desk is asked to look at the reader";
                EXPECT_EQ(backend.count(kPost, kCreate) - createdBefore, 1) << "nothing sent by the check";
                press(QStringLiteral("moneyOutcomeNotApplied"));
                ASSERT_TRUE(waitUntil([&] { return flow.offeredAgain(); })) << "the action offered again";
                EXPECT_EQ(backend.count(kPost, kCreate) - createdBefore, 1) << "nothing sent by the answer";
                EXPECT_EQ(fake::terminalPayments(backend.gym()).size() - onReaderBefore, made ? 1 : 0);
                flow.confirm();
                ASSERT_TRUE(backend.waitForRequests(kPost, kCreate, createdBefore + 2));
                ASSERT_TRUE(waitUntil([&] { return readerPaymentShown().has_value(); })) << "the payment on the reader, followed";
                if (made) { EXPECT_EQ(*readerPaymentShown(), fake::terminalPayments(backend.gym()).at(onReaderBefore).id) << "the one it made"; }
                EXPECT_TRUE(fake::presentCard(backend.gym(), *readerPaymentShown(), true));
                ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return flow.doneShown(); }))
                    << "recorded for the payment the reader took";
                settle();
                EXPECT_EQ(fake::terminalPayments(backend.gym()).size() - onReaderBefore, 1) << "one payment on the reader";
                EXPECT_EQ(backend.appliedKeys(kPost, kCreate) - appliedBefore, 1) << "created once";
                for (const fake::RecordedRequest& r : backend.requests(kPost, kCreate).mid(createdBefore))
                    EXPECT_EQ(r.jsonObject().value("idempotency_key").toString(), key) << "one key for the one payment";
                EXPECT_EQ(cardsCharged() - chargedBefore, 1) << "the card taken once";
                EXPECT_EQ(backend.appliedKeys(kPost, flow.action) - actionBefore, 1) << "recorded once";
            }();
            backend.clearScripts();
            closeWindow();
            ASSERT_NO_FATAL_FAILURE(newWindow());
            ++run;
        }
    }
}

// "Annulla" on the plan change after its card payment's creation lost its
// answer (made and the answer dropped, made and a 502, or the request
// dropped before anything was made): no read names the payment, so nothing
// is sent and the desk is asked to take it off the reader there; then the
// key is given up. Nothing charged, nothing recorded, and nothing left to
// verify once the program starts again.
TEST_F(MoneyResumeTest, AnnullaAfterALostCreationAnswerAsksTheDeskToCancelOnTheReaderAndSendsNothing) {
    const QStringList members = {QStringLiteral("m-101"), QStringLiteral("m-103"), QStringLiteral("m-106")};
    enum class Lost { droppedAfterMaking, badGatewayAfterMaking, droppedBeforeMaking };
    const struct {
        const char* what;
        Lost lost;
    } cases[] = {{"made, answer dropped", Lost::droppedAfterMaking},
                 {"made, 502", Lost::badGatewayAfterMaking},
                 {"not made, request dropped", Lost::droppedBeforeMaking}};
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            const QString member = members.at(run);
            const bool made = c.lost != Lost::droppedBeforeMaking;
            const int createdBefore = backend.count(kPost, kCreate);
            const int changedBefore = backend.appliedKeys(kPost, kChange);
            const qsizetype onReaderBefore = fake::terminalPayments(backend.gym()).size();
            const int chargedBefore = cardsCharged();
            if (c.lost == Lost::droppedAfterMaking) backend.faultAfterApplying(kPost, kCreate, fake::AfterApply::drop);
            if (c.lost == Lost::badGatewayAfterMaking) backend.faultAfterApplying(kPost, kCreate, fake::AfterApply::badGateway);
            if (c.lost == Lost::droppedBeforeMaking) backend.script(kPost, kCreate, Reply::dropped(), 1);
            ASSERT_NO_FATAL_FAILURE(openPlans(member));
            ASSERT_NO_FATAL_FAILURE(changeToTheYearOnTheReader());
            ASSERT_TRUE(backend.waitForRequests(kPost, kCreate, createdBefore + 1));
            ASSERT_EQ(fake::terminalPayments(backend.gym()).size() - onReaderBefore, made ? 1 : 0);
            const QString key = backend.requests(kPost, kCreate).last().jsonObject().value("idempotency_key").toString();
            ASSERT_FALSE(key.isEmpty());
            ASSERT_TRUE(waitUntil([&] {
                auto* cancel = shown<AppActionButton>(QStringLiteral("planPosCancel"));
                return plans() && plans()->pos() == PlanSelectorSheet::Pos::error && cancel &&
                       shownText(QStringLiteral("planPosTitle")) == QLatin1String("Esito non confermato");
            })) << "the lost answer shows the outcome not known";
            EXPECT_EQ(shown<QWidget>(QStringLiteral("planPosError")), nullptr)
                << "no transport words above the explanation: " << shownText(QStringLiteral("planPosError")).toStdString();
            EXPECT_TRUE(shownText(QStringLiteral("planPosHint")).startsWith(QStringLiteral("Il pagamento potrebbe essere già sul terminale")));

            press(QStringLiteral("planPosCancel"));
            ASSERT_TRUE(waitShown(QStringLiteral("moneyOutcomeNotApplied"))) << "the desk is asked to cancel it on the reader";
            EXPECT_EQ(shown<AppActionButton>(QStringLiteral("moneyOutcomeNotApplied"))->label(), QStringLiteral("Il terminale è libero"));
            EXPECT_EQ(backend.count(kPost, kCreate) - createdBefore, 1) << "no second creation";
            if (made) { EXPECT_TRUE(fake::cancelOnReader(backend.gym(), fake::terminalPayments(backend.gym()).last().id)); }
            press(QStringLiteral("moneyOutcomeNotApplied"));

            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
                return plans() && plans()->pos() == PlanSelectorSheet::Pos::none && !plans()->loading() &&
                       plans()->findChild<QWidget*>(QStringLiteral("planConfirm"));
            })) << "cancelled: the plan's confirmation comes back; now "
                << (plans() ? int(plans()->pos()) : -1) << ", " << shownText(QStringLiteral("planPosError")).toStdString() << ", "
                << toastText().toStdString();
            settle();
            EXPECT_EQ(backend.count(kPost, kCreate) - createdBefore, 1) << "the reader's log shows one creation";
            EXPECT_EQ(fake::terminalPayments(backend.gym()).size() - onReaderBefore, made ? 1 : 0) << "nothing put on the reader by Annulla";
            if (made) { EXPECT_EQ(fake::terminalPayments(backend.gym()).last().status, QStringLiteral("canceled")) << "taken off the reader"; }
            EXPECT_EQ(cardsCharged() - chargedBefore, 0);
            EXPECT_EQ(backend.appliedKeys(kPost, kChange) - changedBefore, 0);

            // Read back from the disk: the payment's key is given up.
            closeWindow();
            session->restart();
            session->settled();
            EXPECT_FALSE(this->c().read(moneyIntentsProvider)->contains(QStringLiteral("plan-change-card/") + member));
            ASSERT_NO_FATAL_FAILURE(newWindow());
            ASSERT_NO_FATAL_FAILURE(openPlans(member));
            settle();
            EXPECT_FALSE(plans()->unsettledCardPayment()) << "nothing left to verify";
        }();
        backend.clearScripts();
        backend.setAnswersHeld(false);
        backend.releaseHeld();
        closeWindow();
        ASSERT_NO_FATAL_FAILURE(newWindow());
        ++run;
    }
}

// The day pass or the enrolment sent from the wizard and its reply lost (the
// backend applied it and the answer was dropped, or the request was dropped
// before): the desk goes back and edits the visitor's or the person's phone,
// then comes back to "Verifica". Verifica looks for what was sent (the
// visitor's entry of today, the new member), never for the edited form:
// applied, the result it was; not applied, the action is offered again.
// Applied once, one sending of it at most after the check.
TEST_F(MoneyResumeTest, VerificaAfterAnEditOnTheWayBackAsksAboutWhatWasSent) {
    struct WizardFlow {
        const char* name;
        QString path;
        QString sendLabel;
        std::function<void(int run)> send;
        std::function<void(int run)> editAndReturn;  // "Indietro" to the phone, edited, and back to the last step
        std::function<void()> sendAgain;
        QString done;       // what shows once sent again
        QString doneFound;  // what shows when "Verifica" found it applied
    };
    const QList<WizardFlow> flows = {
        {"day pass", kDayPass, QStringLiteral("Registra ingresso"), [this](int run) { this->sendDay(run); },
         [this](int run) {
             ClientRegistrationWizard* w = this->wizard();
             ASSERT_TRUE(w);
             this->press(QStringLiteral("enrolBack"));
             this->press(QStringLiteral("enrolBack"));
             ASSERT_EQ(w->state().step, enrolment::kDayData);
             this->type(QStringLiteral("dayPhone"), QStringLiteral("+39 348 221 ") + QString::number(2000 + run));
             this->press(QStringLiteral("enrolForward"));
             ASSERT_EQ(w->state().step, enrolment::kDayWaiver);
             if (!enrolment::signatureCounts(w->state()))  // signed again when the text changed with the data
                 enrolment::recordSignature(w->state(), QStringLiteral("data:image/png;base64,iVBORw0KGgo="),
                                            enrolment::waiverForSigning(w->state()));
             this->press(QStringLiteral("enrolForward"));
             ASSERT_EQ(w->state().step, enrolment::kDayPayment);
         },
         [this]() { this->press(QStringLiteral("enrolForward")); }, QStringLiteral("dayResultOk"), QStringLiteral("dayResultOk")},
        {"enrolment", kOnboard, QStringLiteral("Completa registrazione"), [this](int run) { this->sendEnrolment(run); },
         [this](int run) {
             ClientRegistrationWizard* w = this->wizard();
             ASSERT_TRUE(w);
             while (w->state().step > enrolment::kInfo) this->press(QStringLiteral("enrolBack"));
             this->type(QStringLiteral("enrolPhone"), QStringLiteral("+39 347 113 ") + QString::number(2000 + run));
             w->state().step = enrolment::kSummary;
             w->rebuild();
             this->settle();
         },
         [this]() {
             this->press(QStringLiteral("enrolForward"));
             ASSERT_NO_FATAL_FAILURE(this->confirmPos());
         },
         // Found among the members: the password went with the lost reply, so the desk is told to reset it.
         QStringLiteral("credentialsOk"), QStringLiteral("enrolFoundOk")},
    };
    const struct {
        const char* what;
        bool applied;
    } cases[] = {{"applied, answer dropped", true}, {"not applied, request dropped", false}};
    int run = 60;
    for (const WizardFlow& flow : flows) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(flow.name) + ", " + c.what);
            ++run;
            [&] {
                const int sentBefore = backend.count(kPost, flow.path);
                const int appliedBefore = backend.appliedKeys(kPost, flow.path);
                if (c.applied) backend.faultAfterApplying(kPost, flow.path, fake::AfterApply::drop);
                else backend.script(kPost, flow.path, Reply::dropped(), 1);
                ASSERT_NO_FATAL_FAILURE(flow.send(run));
                ASSERT_TRUE(backend.waitForRequests(kPost, flow.path, sentBefore + 1));
                const QString key = backend.requests(kPost, flow.path).last().jsonObject().value("idempotency_key").toString();
                ASSERT_FALSE(key.isEmpty());
                ASSERT_TRUE(forwardReads(QStringLiteral("Verifica"))) << "the lost reply shows the outcome not known";
                EXPECT_EQ(backend.appliedKeys(kPost, flow.path) - appliedBefore, c.applied ? 1 : 0);

                ASSERT_NO_FATAL_FAILURE(flow.editAndReturn(run));
                ASSERT_TRUE(forwardReads(QStringLiteral("Verifica"))) << "edited: still to be verified";
                press(QStringLiteral("enrolForward"));
                ASSERT_TRUE(waitUntil([&] {
                    return shown(flow.doneFound) || (forward() && forward()->label() == flow.sendLabel && !forward()->isBusy());
                }));
                EXPECT_EQ(backend.count(kPost, flow.path) - sentBefore, 1) << "nothing sent by the check";
                if (c.applied) {
                    EXPECT_TRUE(shown(flow.doneFound)) << "applied: found as it was sent, not as edited";
                } else {
                    ASSERT_FALSE(shown(flow.done));
                    ASSERT_NO_FATAL_FAILURE(flow.sendAgain());
                    ASSERT_TRUE(waitUntil([&] { return shown(flow.done) != nullptr; })) << "not applied: done now";
                }
                settle();
                EXPECT_EQ(backend.appliedKeys(kPost, flow.path) - appliedBefore, 1) << "applied once";
            }();
            backend.clearScripts();
            closeWindow();
            ASSERT_NO_FATAL_FAILURE(newWindow());
        }
    }
}

// A failure toast of the enrolment wizard or of the plan change goes with its
// sheet: the sheet closed and opened again in the same window shows its own
// state, never the last one's toast behind it.
TEST_F(MoneyResumeTest, AFailureToastOfTheWizardOrThePlanChangeGoesWithItsSheet) {
    struct SheetCase {
        const char* name;
        std::function<void()> fail;    // up to the failure's toast
        std::function<QWidget*()> sheet;
        std::function<void()> reopen;
    };
    const QList<SheetCase> cases = {
        {"enrolment, answer lost",
         [this] {
             backend.faultAfterApplying(kPost, kOnboard, fake::AfterApply::drop);
             ASSERT_NO_FATAL_FAILURE(this->sendEnrolment(1));
             ASSERT_TRUE(waitUntil([&] { return this->wizard() && this->wizard()->state().outcomeUnknown && currentAppToast(); }));
         },
         [this]() -> QWidget* { return this->wizard(); },
         [this] {
             ClientRegistrationWizard* w = this->openEnrolment();
             ASSERT_TRUE(w);
             EXPECT_TRUE(w->unsettledIntent()) << "the new wizard shows its own state";
         }},
        {"plan change, preview refused",
         [this] {
             ASSERT_NO_FATAL_FAILURE(this->openPlans(QStringLiteral("m-101")));
             backend.script(kPost, kChange + QStringLiteral("/preview"), Reply::detail(422, QStringLiteral("Piano non disponibile")), 1);
             GlassCard* card = nullptr;
             for (GlassCard* g : window->findChildren<GlassCard*>(QStringLiteral("planCard")))
                 if (g->isVisible() && g->property("planId").toString() == QLatin1String("g1-plan-open-12m")) card = g;
             ASSERT_TRUE(card);
             testsupport::clickThrough(window.get(), card);
             ASSERT_TRUE(waitUntil([&] { return this->toastText().contains(QStringLiteral("Piano non disponibile")); }));
         },
         [this]() -> QWidget* { return this->plans(); },
         [this] {
             this->press(QStringLiteral("memberManagePlan"));
             ASSERT_TRUE(waitUntil([&] { return this->plans() != nullptr; }));
         }},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.fail());
        settle();
        ASSERT_TRUE(currentAppToast());
        QPointer<QWidget> first = c.sheet();
        ASSERT_TRUE(first);
        ASSERT_TRUE(closeTopModalEntry(window.get()));
        // What was typed would be lost: "Chiudi" when asked.
        if (waitUntil([&] { return !first || shown(QStringLiteral("appDialogConfirm")); }) && first) press(QStringLiteral("appDialogConfirm"));
        ASSERT_TRUE(waitUntil([&] { return !first; })) << "closed";
        ASSERT_NO_FATAL_FAILURE(c.reopen());
        settle();
        EXPECT_FALSE(currentAppToast()) << "the last sheet's toast left behind the new one: " << toastText().toStdString();
        backend.clearScripts();
        closeWindow();
        ASSERT_NO_FATAL_FAILURE(newWindow());
    }
}

}  // namespace staff_money_resume_test
