// A run through the money actions with faults drawn at random from a seed:
// credit notes of the receipt book, desk income, renewals at the desk in cash
// and on the card reader, and refunds of card payments in the payouts
// ledger, each sent through the program's own sheets on the fake backend
// while the backend applies a request and then drops its answer, answers 502
// after applying it, answers late, drops it before applying, the window goes
// while it runs (and the sheet is opened again), or the program is stopped
// and started again before the outcome is known (its keys read back from the
// disk); the reader loses its answer, answers late or refuses the card; the
// card's bank refuses a refund. After every run the backend's own ledger is
// read: each intent applied exactly once or not at all, what the sheet shows
// matches it once "Verifica" settled it (from the ordinary reads: no route
// tells what became of a key), and no row stays busy. The owner's renewals
// due and the renewal's checkout link run here too. The desk's
// day pass, enrolment and plan change run in money_check_desk_test.cpp, the
// member's card-checkout purchase in money_check_purchase_test.cpp, the
// desk's pack sales in money_check_pack_sales_test.cpp, the trainer's
// answers and the nutritionist's payments in money_check_pros_test.cpp.
//
// MOVARA_MONEY_SEED picks another seed (the default run is deterministic);
// the figures are printed at the end.

#include "../widgets/desk/desk_sheets_fixture.h"
#include "money_check/money_check_kit.h"
#include "core/wall_clock.h"
#include "services/money_intents.h"
#include "support/fake_backend.h"
#include "support/fake_card_payments.h"
#include "support/fake_desk_devices.h"
#include "support/fake_desk_payments.h"
#include "support/fake_gym.h"
#include "utils/money.h"
#include "widgets/card_payments/quorin_data_summary.h"
#include "widgets/desk/payments_detail_rows.h"
#include "widgets/desk/payments_detail_sheet.h"
#include "widgets/desk/record_payment_sheet.h"
#include "widgets/desk/renewal_sheet.h"
#include "widgets/desk/renewals_due_sheet.h"
#include "widgets/app_button.h"
#include "widgets/overlay_route.h"
#include "providers/session_providers.h"
#include "services/api_client.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QTest>

#include <iostream>
#include <memory>
#include <random>
#include <vector>

namespace money_check_test {

using namespace money_check;
using fake::AfterApply;
using fake::Reply;
using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;
using namespace payments_detail;

class MoneyCheckTest : public testsupport::DeskSheetsTest {
protected:
    PaymentsDetailSheet* sheet() const { return shown<PaymentsDetailSheet>(QStringLiteral("paymentsDetailSheet")); }
    void openBook() {
        presented.reset();
        start(showPaymentsDetailSheet(window.get(), c(), PaymentsSource::cash), presented);
        ASSERT_TRUE(waitUntil([&] { return sheet() && !sheet()->loading(); }));
        settle();
    }
    void newWindow() {
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
    void clickPrint(const QString& id) {
        PaymentsListView* view = sheet()->listView();
        ASSERT_TRUE(view && view->isVisible());
        const int row = view->paymentsModel()->rowOf(id);
        ASSERT_GE(row, 0);
        view->scrollTo(view->paymentsModel()->index(row));
        settle();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->zoneRect(row, PaymentsListView::Zone::print).center());
        settle();
    }
    // The credit notes the book took with this key.
    int notesWithKey(const QString& path, const QString& key) {
        int n = 0;
        for (const QJsonObject& a : fake::paymentActionsSeen(backend.gym()))
            n += a.value("path").toString() == path && a.value("body").toObject().value("idempotency_key").toString() == key;
        return n;
    }
    qint64 creditedOf(const QString& id) const {
        for (const Entry& e : sheet()->entries())
            if (e.id == id) return centsOf(e.data.value(QLatin1String("refunded_amount")));
        return -1;
    }
    // Arms the fault for the next request to path; windowClosed holds the answer.
    void arm(MoneyFault f, const QString& path) { armFault(backend, f, path, draws); }
    // The program stopped and started again: the session restored from its
    // stores on disk, a new window.
    void restartProgram() {
        window.reset();
        presented.reset();
        settle();
        session->restart();
        session->settled();
        newWindow();
    }
    // One renewal at the desk: the sheet of the demo member open, the monthly
    // plan picked and its summary showing with the method ("cash", "card").
    struct RenewalRun {
        Pending<std::monostate> opened;
        int done = 0;  // how many times the sheet reported the renewal done
        RenewalSheet* sheet = nullptr;
    };
    // A sheet's run, kept to the end of the test: a sheet whose window went
    // still reports a renewal its request completes later (its onDone).
    RenewalRun& newRun() { return *runs.emplace_back(std::make_unique<RenewalRun>()); }
    std::vector<std::unique_ptr<RenewalRun>> runs;
    QString memberId() { return backend.gym().account(QStringLiteral("demo.client"))->userId; }
    void openRenewal(RenewalRun& r, const QString& clientId, const QString& method) {
        int* counter = &r.done;
        start(showRenewalSheet(window.get(), c(), clientId, QStringLiteral("Giulia Bianchi"), std::nullopt, [counter] { ++*counter; }),
              r.opened);
        ASSERT_TRUE(waitUntil([&] { return (r.sheet = shown<RenewalSheet>(QStringLiteral("renewalSheet"))) && !r.sheet->loadingPlans(); }));
        settle();
        tap(QStringLiteral("renewalPlan_g1-plan-open-1m"));
        press(QStringLiteral("renewalNext"));
        ASSERT_EQ(r.sheet->step(), RenewalSheet::Step::summary);
        tap(QStringLiteral("renewalMethod_") + method);
    }
    // The sheet of the member opened again (it starts from what it finds kept).
    void reopenRenewal(RenewalRun& r, const QString& clientId) {
        int* counter = &r.done;
        start(showRenewalSheet(window.get(), c(), clientId, QStringLiteral("Giulia Bianchi"), std::nullopt, [counter] { ++*counter; }),
              r.opened);
        ASSERT_TRUE(waitUntil([&] { return (r.sheet = shown<RenewalSheet>(QStringLiteral("renewalSheet"))) && !r.sheet->loadingPlans(); }));
        settle();
    }
    // The desk's answer when the reads cannot tell: what the payment book shows (as it would look it up).
    void answerAsTheBookSays(int recordedBefore) {
        const bool there = int(fake::deskPaymentsRecorded(backend.gym()).size()) > recordedBefore;
        press(there ? QStringLiteral("moneyOutcomeApplied") : QStringLiteral("moneyOutcomeNotApplied"));
    }
    // Every request to path from the first of them on carries one key.
    void expectOneKey(const QString& path, int from, int run) {
        const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), path).mid(from);
        for (const fake::RecordedRequest& r : sent)
            EXPECT_EQ(r.jsonObject().value("idempotency_key"), sent.first().jsonObject().value("idempotency_key"))
                << "run " << run << ": one key for the one action";
    }
    // Reported once, only when renewed; then the sheet closed.
    void closeRenewal(RenewalRun& r, bool renewed) {
        EXPECT_EQ(r.done, renewed ? 1 : 0) << "reported once, only when renewed";
        press(QStringLiteral("renewalClose"));
        ASSERT_TRUE(waitUntil([&] { return r.opened.done; }));
        settle();
    }
    quint32 seed() const { return money_check::seed(); }
    Pending<std::monostate> presented;
    std::mt19937 draws;
};

TEST_F(MoneyCheckTest, CreditNotesAndDeskIncomeUnderRandomFaultsAreAppliedOnceOrNotAtAll) {
    draws.seed(seed());
    MoneyFigures figures;
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    window->resize(1000, 760);
    openBook();
    ASSERT_FALSE(sheet()->entries().isEmpty());
    QStringList candidates;
    for (const Entry& e : sheet()->entries()) {
        const RowFlags f = flagsOf(e.data, core::currentDateTime());
        if (f.partialCredit && stornoMaxCents(f) >= 2000) candidates << e.id;
    }
    ASSERT_GE(candidates.size(), 3) << "the demo book holds desk payments with a remainder";

    // Credit notes of 1,00 on the book.
    constexpr int kStornoRuns = 100;
    for (int run = 0; run < kStornoRuns; ++run) {
        QString id;
        while (id.isEmpty() && !candidates.isEmpty()) {
            id = candidates.at(int(draws() % quint32(candidates.size())));
            for (const Entry& e : sheet()->entries())
                if (e.id == id && stornoMaxCents(flagsOf(e.data, core::currentDateTime())) < 200) {
                    candidates.removeAll(id);  // nearly all credited: another payment
                    id.clear();
                }
        }
        ASSERT_FALSE(id.isEmpty()) << "run " << run << ": every payment credited";
        const auto fault = MoneyFault(draws() % quint32(MoneyFault::count));
        const QString path = QStringLiteral("/api/owner/payments/") + id + QStringLiteral("/storno");
        figures.begin(fault);
        const qint64 before = creditedOf(id);
        ASSERT_GE(before, 0) << id.toStdString();
        const int sentBefore = backend.count(QStringLiteral("POST"), path);
        arm(fault, path);
        sheet()->_stornoRow(id);
        ASSERT_TRUE(waitShown(QStringLiteral("paymentsStornoConfirm"))) << "run " << run;
        typeInto(QStringLiteral("paymentsReason"), QStringLiteral("Controllo casuale"));
        typeInto(QStringLiteral("paymentsStornoAmount"), QStringLiteral("1,00"));
        shown(QStringLiteral("paymentsStornoConfirm"))->activate();
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), path, sentBefore + 1)) << "run " << run;
        const QString key = backend.requests(QStringLiteral("POST"), path).last().jsonObject().value("idempotency_key").toString();
        if (fault == MoneyFault::windowClosed) {
            ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
            window.reset();
            newWindow();
            backend.setAnswersHeld(false, path);
            openBook();
            backend.releaseHeld(path);
        }
        ASSERT_TRUE(waitUntil([&] { return sheet() && !sheet()->rowBusy(id) && !shown<QWidget>(QStringLiteral("paymentsStornoDialog")); }))
            << "run " << run << " (" << faultName(fault) << ")";
        settle();
        if (fault == MoneyFault::restart) {
            // Stopped before "Verifica": the book opened after the start settles it from what it shows.
            ASSERT_TRUE(sheet()->rowUnconfirmed(id)) << "run " << run;
            restartProgram();
            openBook();
        }
        // Settled by "Verifica" until the book answers.
        for (int k = 0; k < 3 && sheet()->rowUnconfirmed(id); ++k) {
            clickPrint(id);
            ASSERT_TRUE(waitUntil([&] { return !sheet()->loading() && !sheet()->rowBusy(id); }));
            settle();
        }
        ASSERT_TRUE(waitUntil([&] { return !sheet()->loading(); }));
        settle();
        if (sheet()->rowBusy(id)) ++figures.busyLeft;
        const int applied = notesWithKey(path, key);
        figures.count(applied, false);
        // What the sheet shows matches the book: its row credited by exactly what was applied.
        if (!sheet()->rowUnconfirmed(id)) {
            const qint64 now = creditedOf(id);
            if (now - before != qint64(applied) * 100) ++figures.lost;
        } else {
            ++figures.lost;  // never settled
        }
        EXPECT_LE(applied, 1) << "run " << run << " (" << faultName(fault) << ")";
    }

    // Desk income: lost replies and edits after them never record twice.
    closeWindow();
    newWindow();
    constexpr int kIncomeRuns = 24;
    const QString manual = QStringLiteral("/api/owner/payments/manual");
    for (int run = 0; run < kIncomeRuns; ++run) {
        const auto fault = MoneyFault(draws() % quint32(MoneyFault::windowClosed));  // the sheet's own hold covers the window
        figures.begin(fault);
        const int recordedBefore = int(fake::deskPaymentsRecorded(backend.gym()).size());
        Pending<bool> recorded;
        start(showRecordPaymentSheet(window.get(), c()), recorded);
        ASSERT_TRUE(waitUntil([&] { return shown<RecordPaymentSheet>(QStringLiteral("recordPaymentSheet")) != nullptr; }));
        settle();
        tap(QStringLiteral("recordKind_other"));
        typeInto(QStringLiteral("recordAmount"), QString::number(10 + run));
        typeInto(QStringLiteral("recordDescription"), QStringLiteral("Ingresso %1").arg(run));
        arm(fault, manual);
        press(QStringLiteral("recordSubmit"));
        // Not confirmed: the desk edits a field and presses again: "Verifica" reads
        // the key's outcome, and only a payment shown as not recorded is sent again.
        for (int k = 0; k < 4 && !recorded.done; ++k) {
            ASSERT_TRUE(waitUntil([&] {
                auto* sheet = shown<RecordPaymentSheet>(QStringLiteral("recordPaymentSheet"));
                return recorded.done || (sheet && sheet->canSubmit());
            }));
            settle();
            if (recorded.done) break;
            typeInto(QStringLiteral("recordDescription"), QStringLiteral("Ingresso %1 (corretto)").arg(run));
            press(QStringLiteral("recordSubmit"));
        }
        ASSERT_TRUE(waitUntil([&] { return recorded.done; })) << "run " << run << " (" << faultName(fault) << ")";
        const int added = int(fake::deskPaymentsRecorded(backend.gym()).size()) - recordedBefore;
        figures.count(added, true);
        EXPECT_EQ(added, 1) << "run " << run << " (" << faultName(fault) << ")";
        settle();
    }

    figures.report("credit notes and desk income", seed());
}

// Renewals in cash at the desk: the reply lost after the backend renewed,
// a 502 after renewing, a late answer, the request dropped before it was
// handled, the window closed while it runs (the sheet opened again for the
// member), or the program stopped and started again before the outcome was
// known. The desk presses what the sheet offers ("Verifica", "Conferma")
// until it shows the renewal done; the backend's ledger then holds exactly
// one payment for it, under one key.
TEST_F(MoneyCheckTest, RenewalsUnderRandomFaultsAreRenewedOnceOrNotAtAll) {
    draws.seed(seed() ^ 0x5EEDu);
    MoneyFigures figures;
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    c().read(apiClientProvider)->setActiveGymId(QStringLiteral("g1"));
    const QString clientId = memberId();
    const QString renew = QStringLiteral("/api/owner/subscription/renew");
    constexpr int kRenewalRuns = 28;
    for (int run = 0; run < kRenewalRuns; ++run) {
        const auto fault = MoneyFault(draws() % quint32(MoneyFault::count));
        figures.begin(fault);
        const int recordedBefore = int(fake::deskPaymentsRecorded(backend.gym()).size());
        const int sentBefore = backend.count(QStringLiteral("POST"), renew);
        RenewalRun* renewal = &newRun();
        ASSERT_NO_FATAL_FAILURE(openRenewal(*renewal, clientId, QStringLiteral("cash")));
        arm(fault, renew);
        press(QStringLiteral("renewalConfirm"));
        if (waitShown(QStringLiteral("deskOfferFullPrice"))) press(QStringLiteral("deskOfferFullPrice"));
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), renew, sentBefore + 1)) << "run " << run;
        if (fault == MoneyFault::windowClosed) {
            // The window goes with the renewal on the wire; the sheet opened again shows it not known.
            ASSERT_TRUE(waitUntil([&] { return backend.heldCount(renew) == 1; }));
            window.reset();
            presented.reset();
            ASSERT_NO_FATAL_FAILURE(newWindow());
            backend.setAnswersHeld(false, renew);
            renewal = &newRun();
            ASSERT_NO_FATAL_FAILURE(reopenRenewal(*renewal, clientId));
            backend.releaseHeld(renew);
            ASSERT_TRUE(waitUntil([&] { return backend.heldCount(renew) == 0; }));
        }
        RenewalSheet* s = renewal->sheet;
        if (fault == MoneyFault::restart) {
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
                return s->step() == RenewalSheet::Step::success || s->step() == RenewalSheet::Step::error;
            }, 500)) << "run " << run;
            if (s->step() == RenewalSheet::Step::error) {
                restartProgram();
                renewal = &newRun();
                ASSERT_NO_FATAL_FAILURE(reopenRenewal(*renewal, clientId));
                s = renewal->sheet;
                EXPECT_EQ(s->step(), RenewalSheet::Step::error) << "run " << run << ": read back, still not known";
            }
        }
        // What the sheet offers, pressed until the renewal shows done (a few rounds at most).
        bool renewed = false;
        for (int k = 0; k < 6 && !renewed; ++k) {
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
                if (shown(QStringLiteral("deskOfferFullPrice")) || shown(QStringLiteral("moneyOutcomeApplied"))) return true;
                const RenewalSheet::Step step = s->step();
                return step == RenewalSheet::Step::success || step == RenewalSheet::Step::error || step == RenewalSheet::Step::summary ||
                       step == RenewalSheet::Step::plan;
            }, 500)) << "run " << run;
            settle();
            if (shown(QStringLiteral("deskOfferFullPrice"))) press(QStringLiteral("deskOfferFullPrice"));
            else if (shown(QStringLiteral("moneyOutcomeApplied"))) ASSERT_NO_FATAL_FAILURE(answerAsTheBookSays(recordedBefore));
            else if (s->step() == RenewalSheet::Step::summary) press(QStringLiteral("renewalConfirm"));
            else if (s->step() == RenewalSheet::Step::plan) {
                tap(QStringLiteral("renewalPlan_g1-plan-open-1m"));
                press(QStringLiteral("renewalNext"));
            } else if (s->step() == RenewalSheet::Step::error) press(QStringLiteral("renewalRetry"));
            settle();
            renewed = s->step() == RenewalSheet::Step::success;
        }
        if (!renewed) ++figures.busyLeft;
        EXPECT_TRUE(renewed) << "run " << run << " (" << faultName(fault) << ")";
        const int added = int(fake::deskPaymentsRecorded(backend.gym()).size()) - recordedBefore;
        figures.count(added, renewed);
        EXPECT_EQ(added, renewed ? 1 : added) << "run " << run << " (" << faultName(fault) << ")";
        EXPECT_LE(added, 1) << "run " << run << " (" << faultName(fault) << ")";
        expectOneKey(renew, sentBefore, run);
        ASSERT_NO_FATAL_FAILURE(closeRenewal(*renewal, renewed));
    }
    figures.report("renewals in cash", seed());
}

// The owner's renewals due: each run records one due member's renewal in
// cash from the panel while the backend applies it and drops its answer,
// answers 502 after applying it, answers late, drops it before applying,
// the window goes while it runs (the panel opened again), or the program is
// stopped and started again before the outcome is known. Between the
// sending and "Verifica" the desk may go "Indietro", pick another method or
// reload the list. It presses what the row offers until the member's
// renewal shows done; the ledger then holds one payment for the member.
TEST_F(MoneyCheckTest, RenewalsDueUnderRandomFaultsAreRenewedOnceOrNotAtAll) {
    draws.seed(seed() ^ 0xD0E5u);
    MoneyFigures figures;
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    c().read(apiClientProvider)->setActiveGymId(QStringLiteral("g1"));
    window->resize(1200, 800);
    const QString renew = QStringLiteral("/api/owner/subscription/renew");
    const auto body = [&] { return shown<RenewalsDueBody>(QStringLiteral("renewalsDueBody")); };
    const auto row = [&](const QString& id) { return shown<RenewalsDueRow>(QStringLiteral("renewalsDueRow_") + id); };
    const auto inRow = [&](const QString& id, const QString& name) -> AppActionButton* {
        RenewalsDueRow* r = row(id);
        if (!r) return nullptr;
        for (AppActionButton* b : r->findChildren<AppActionButton*>(name))
            if (b->isVisible()) return b;
        return nullptr;
    };
    const auto pressIn = [&](const QString& id, const QString& name) {
        settle();
        if (AppActionButton* b = inRow(id, name)) b->activate();
        settle();
    };
    const auto openDue = [&] {
        presented.reset();
        start(showRenewalsDueSheet(window.get(), c()), presented);
        return waitUntil([&] { return body() && !body()->loading(); });
    };
    const auto renewedFor = [&](const QString& id) {
        int n = 0;
        for (const QJsonObject& p : fake::deskPaymentsRecorded(backend.gym())) n += p.value("client_id").toString() == id;
        return n;
    };
    const auto choose = [&](const QString& id, const QString& method) {
        RenewalsDueRow* r = row(id);
        if (!r) return false;
        if (!r->expanded()) pressIn(id, QStringLiteral("renewalsDueToggle"));
        if (!waitUntil([&] { return inRow(id, QStringLiteral("renewalsDueMethod_") + method) != nullptr; })) return false;
        pressIn(id, QStringLiteral("renewalsDueMethod_") + method);
        if (waitShown(QStringLiteral("deskOfferFullPrice"))) press(QStringLiteral("deskOfferFullPrice"));
        return waitUntil([&] { return row(id) && row(id)->method() == method && !row(id)->busy(); });
    };
    ASSERT_TRUE(openDue());
    QStringList due;
    for (const QJsonValue& v : body()->data()->value("renewals").toArray()) due << v.toObject().value("client_id").toString();
    const int runs = std::min<int>(int(due.size()), 16);
    ASSERT_GE(runs, 8) << "the demo gym has members to renew";
    for (int run = 0; run < runs; ++run) {
        const QString id = due.at(run);
        const auto fault = MoneyFault(draws() % quint32(MoneyFault::count));
        figures.begin(fault);
        const int renewedBefore = renewedFor(id);
        const int sentBefore = backend.count(QStringLiteral("POST"), renew);
        if (!body()) { ASSERT_TRUE(openDue()); }
        ASSERT_TRUE(waitUntil([&] { return row(id) != nullptr; })) << "run " << run;
        ASSERT_TRUE(choose(id, QStringLiteral("cash"))) << "run " << run;
        arm(fault, renew);
        pressIn(id, QStringLiteral("renewalsDueReceived"));
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), renew, sentBefore + 1)) << "run " << run;
        if (fault == MoneyFault::windowClosed) {
            ASSERT_TRUE(waitUntil([&] { return backend.heldCount(renew) == 1; }));
            window.reset();
            presented.reset();
            ASSERT_NO_FATAL_FAILURE(newWindow());
            window->resize(1200, 800);
            backend.setAnswersHeld(false, renew);
            ASSERT_TRUE(openDue());
            backend.releaseHeld(renew);
            ASSERT_TRUE(waitUntil([&] { return backend.heldCount(renew) == 0; }));
        }
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !row(id) || !row(id)->busy(); }, 500)) << "run " << run;
        settle();
        if (fault == MoneyFault::restart && row(id) && row(id)->unconfirmed()) {
            restartProgram();
            window->resize(1200, 800);
            ASSERT_TRUE(openDue());
        }
        // Between the sending and "Verifica": "Indietro", another method, a reload.
        if (row(id) && !row(id)->unconfirmed() && row(id)->method()) {
            if (draws() % 2) pressIn(id, QStringLiteral("renewalsDueBack"));
            if (draws() % 2) {
                press(QStringLiteral("renewalsDueReload"));
                ASSERT_TRUE(waitUntil([&] { return body() && !body()->loading(); }));
            }
        }
        bool renewed = renewedFor(id) > renewedBefore && (!row(id) || !row(id)->unconfirmed());
        for (int k = 0; k < 8 && !renewed; ++k) {
            settle();
            RenewalsDueRow* r = row(id);
            if (shown(QStringLiteral("receiptPrintNo"))) press(QStringLiteral("receiptPrintNo"));
            else if (shown(QStringLiteral("moneyOutcomeApplied")))
                press(renewedFor(id) > renewedBefore ? QStringLiteral("moneyOutcomeApplied") : QStringLiteral("moneyOutcomeNotApplied"));
            else if (!r) break;  // off the list: renewed, or gone for another reason (counted below)
            else if (r->unconfirmed()) pressIn(id, QStringLiteral("renewalsDueVerify"));
            else if (!r->method()) {
                if (draws() % 2) { ASSERT_TRUE(choose(id, QStringLiteral("pos"))); }
                ASSERT_TRUE(choose(id, QStringLiteral("cash")));
            } else pressIn(id, QStringLiteral("renewalsDueReceived"));
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
                return !row(id) || (!row(id)->busy() && body() && !body()->loading()) || shown(QStringLiteral("moneyOutcomeApplied"));
            }, 500)) << "run " << run;
            settle();
            renewed = renewedFor(id) > renewedBefore && (!row(id) || !row(id)->unconfirmed()) &&
                      !c().read(moneyIntentsProvider)->contains(QStringLiteral("renewal/") + id);
        }
        if (shown(QStringLiteral("receiptPrintNo"))) press(QStringLiteral("receiptPrintNo"));
        const bool settledRow = !c().read(moneyIntentsProvider)->contains(QStringLiteral("renewal/") + id);
        if (!settledRow) ++figures.busyLeft;
        const int added = renewedFor(id) - renewedBefore;
        figures.count(added, renewed);
        EXPECT_TRUE(renewed) << "run " << run << " (" << faultName(fault) << ")";
        EXPECT_EQ(added, 1) << "run " << run << " (" << faultName(fault) << ")";
        expectOneKey(renew, sentBefore, run);
        backend.clearScripts();
    }
    figures.report("renewals due", seed());
}

// The checkout link of a renewal: shown as a QR, then the sheet closed (the
// desk leaves the link payable), the program restarted, or the link's own
// answer lost; the sheet opened again finds the link, and the desk tries
// another way to take the money (cash or the card reader) before the client
// pays the link. Every run: one link asked for (under one key), no other
// payment taken, the member renewed once, by the link.
TEST_F(MoneyCheckTest, CheckoutLinksAreNeverPaidTwiceWhateverTheDeskDoesMeanwhile) {
    draws.seed(seed() ^ 0x11C4u);
    enum class LinkFault { closed, restart, lostAnswer, count };
    const auto linkFaultName = [](LinkFault f) {
        switch (f) {
        case LinkFault::closed: return "QR shown, sheet closed";
        case LinkFault::restart: return "QR shown, program restarted";
        case LinkFault::lostAnswer: return "the link's answer lost";
        case LinkFault::count: break;
        }
        return "?";
    };
    MoneyFigures figures;
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    c().read(apiClientProvider)->setActiveGymId(QStringLiteral("g1"));
    const QString clientId = memberId();
    const QString link = QStringLiteral("/api/owner/subscription/renewal-checkout");
    const QString renew = QStringLiteral("/api/owner/subscription/renew");
    constexpr int kRuns = 12;
    for (int run = 0; run < kRuns; ++run) {
        const auto fault = LinkFault(draws() % quint32(LinkFault::count));
        const QString other = draws() % 2 ? QStringLiteral("cash") : QStringLiteral("card");
        figures.begin(QString::fromLatin1(linkFaultName(fault)) + QStringLiteral(", then ") + other);
        const int recordedBefore = int(fake::deskPaymentsRecorded(backend.gym()).size());
        const int linksBefore = backend.count(QStringLiteral("POST"), link);
        const int renewsBefore = backend.count(QStringLiteral("POST"), renew);
        const int readerBefore = int(fake::terminalPayments(backend.gym()).size());
        RenewalRun* renewal = &newRun();
        ASSERT_NO_FATAL_FAILURE(openRenewal(*renewal, clientId, QStringLiteral("qr")));
        if (fault == LinkFault::lostAnswer) backend.faultAfterApplying(QStringLiteral("POST"), link, AfterApply::drop);
        press(QStringLiteral("renewalConfirm"));
        RenewalSheet* s = renewal->sheet;
        if (fault == LinkFault::lostAnswer) {
            // Nobody saw the link: "Riprova" asks for it again, with its key, and gets the one made.
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return s->step() == RenewalSheet::Step::error; }, 500));
            press(QStringLiteral("renewalRetry"));
            ASSERT_TRUE(s->step() == RenewalSheet::Step::summary);
            press(QStringLiteral("renewalConfirm"));
        }
        ASSERT_TRUE(waitUntil([&] { return s->checkoutUrl().has_value(); })) << "run " << run;
        const QString sid = s->checkoutUrl()->section(QLatin1Char('/'), -1);
        if (fault != LinkFault::lostAnswer) {
            // The desk leaves the link payable and closes the sheet.
            EXPECT_TRUE(OverlayRoute::pop(s));
            ASSERT_TRUE(waitShown(QStringLiteral("renewalLeaveConfirm"))) << "run " << run;
            press(QStringLiteral("renewalLeaveConfirm"));
            ASSERT_TRUE(waitUntil([&] { return renewal->opened.done; }));
            if (fault == LinkFault::restart) restartProgram();
            renewal = &newRun();
            ASSERT_NO_FATAL_FAILURE(reopenRenewal(*renewal, clientId));
            s = renewal->sheet;
            EXPECT_EQ(s->checkoutUrl().value_or(QString()).section(QLatin1Char('/'), -1), sid) << "run " << run << ": the link found again";
        }
        // Another way to take the money: refused while the link may be paid.
        press(QStringLiteral("renewalCancelPayment"));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return s->step() == RenewalSheet::Step::summary; }, 500)) << "run " << run;
        const int readsBefore = backend.count(QStringLiteral("GET"), QStringLiteral("/api/owner/subscription/renewal-checkout-status"));
        tap(QStringLiteral("renewalMethod_") + other);
        press(QStringLiteral("renewalConfirm"));
        // What the sheet shows next: the link read and still payable (said so), an offer, or another step.
        ASSERT_TRUE(waitUntil([&] {
            return shown(QStringLiteral("deskOfferFullPrice")) || s->step() != RenewalSheet::Step::summary ||
                   (backend.count(QStringLiteral("GET"), QStringLiteral("/api/owner/subscription/renewal-checkout-status")) > readsBefore &&
                    toastText().startsWith(QStringLiteral("Il link di pagamento mostrato al cliente resta pagabile")));
        })) << "run " << run;
        if (shown(QStringLiteral("deskOfferFullPrice"))) press(QStringLiteral("deskOfferFullPrice"));
        settle();
        // The client pays the link; the desk presses "Conferma" once more, which reads it first.
        fake::settleRenewalCheckout(backend.gym(), sid, QStringLiteral("paid"));
        if (s->step() == RenewalSheet::Step::summary) press(QStringLiteral("renewalConfirm"));
        const bool renewed = testsupport::waitUntilAdvancing(clock, [&] { return s->step() == RenewalSheet::Step::success; }, 500);
        if (shown(QStringLiteral("receiptPrintNo"))) press(QStringLiteral("receiptPrintNo"));
        const int added = int(fake::deskPaymentsRecorded(backend.gym()).size()) - recordedBefore;
        const int otherWays = backend.count(QStringLiteral("POST"), renew) - renewsBefore +
                              (int(fake::terminalPayments(backend.gym()).size()) - readerBefore);
        if (!renewed || c().read(moneyIntentsProvider)->contains(QStringLiteral("renewal-link/") + clientId)) ++figures.busyLeft;
        figures.count(std::max(added, added + otherWays), renewed);
        EXPECT_TRUE(renewed) << "run " << run << " (" << linkFaultName(fault) << ")";
        EXPECT_EQ(added, 1) << "run " << run << " (" << linkFaultName(fault) << "): renewed once, by the link";
        EXPECT_EQ(otherWays, 0) << "run " << run << ": no other payment while the link could be paid";
        EXPECT_EQ(backend.appliedKeys(QStringLiteral("POST"), link), run + 1) << "run " << run << ": one link for the renewal";
        expectOneKey(link, linksBefore, run);
        ASSERT_NO_FATAL_FAILURE(closeRenewal(*renewal, renewed));
    }
    figures.report("checkout links", seed());
}

// Renewals on the card reader: the reader loses its answer after taking the
// payment, answers late, or refuses the card; or the renewal after the card
// was read gets a 502 after renewing. The desk presses what the sheet offers
// ("Simula pagamento" on the reader, "Riprova", "Verifica", "Conferma") until
// it shows the renewal done: one card payment taken and one renewal
// recorded for it, whatever the retries.
TEST_F(MoneyCheckTest, RenewalsOnTheCardReaderUnderReaderFaultsChargeOnce) {
    draws.seed(seed() ^ 0xCA4Du);
    enum class ReaderFault { none, lostAnswer, lateAnswer, refused, renewalLost, count };
    const auto readerFaultName = [](ReaderFault f) {
        switch (f) {
        case ReaderFault::none: return "none";
        case ReaderFault::lostAnswer: return "reader answer lost";
        case ReaderFault::lateAnswer: return "reader answer late";
        case ReaderFault::refused: return "card refused";
        case ReaderFault::renewalLost: return "502 after renewing a card payment";
        case ReaderFault::count: break;
        }
        return "?";
    };
    MoneyFigures figures;
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    c().read(apiClientProvider)->setActiveGymId(QStringLiteral("g1"));
    const QString clientId = memberId();
    const QString create = QStringLiteral("/api/terminal/process-custom-payment");
    const QString renew = QStringLiteral("/api/owner/subscription/renew");
    const auto charged = [&] {
        int n = 0;
        for (const fake::TerminalPayment& p : fake::terminalPayments(backend.gym())) n += p.status == QLatin1String("succeeded");
        return n;
    };
    // Payments put on the reader: a second one for the same renewal could be paid by the next card.
    const auto onReader = [&] { return int(fake::terminalPayments(backend.gym()).size()); };
    constexpr int kCardRuns = 16;
    for (int run = 0; run < kCardRuns; ++run) {
        const auto fault = ReaderFault(draws() % quint32(ReaderFault::count));
        figures.begin(readerFaultName(fault));
        const int recordedBefore = int(fake::deskPaymentsRecorded(backend.gym()).size());
        const int chargedBefore = charged();
        const int onReaderBefore = onReader();
        RenewalRun renewal;
        ASSERT_NO_FATAL_FAILURE(openRenewal(renewal, clientId, QStringLiteral("card")));
        RenewalSheet* s = renewal.sheet;
        switch (fault) {
        case ReaderFault::lostAnswer: backend.faultAfterApplying(QStringLiteral("POST"), create, AfterApply::drop); break;
        case ReaderFault::lateAnswer: backend.faultAfterApplying(QStringLiteral("POST"), create, AfterApply::delay, 1, 150); break;
        case ReaderFault::refused:
            backend.script(QStringLiteral("POST"), create, Reply::detail(402, QStringLiteral("Carta rifiutata")), 1);
            break;
        case ReaderFault::renewalLost: backend.faultAfterApplying(QStringLiteral("POST"), renew, AfterApply::badGateway); break;
        case ReaderFault::none:
        case ReaderFault::count: break;
        }
        bool renewed = false;
        for (int k = 0; k < 10 && !renewed; ++k) {
            // The card on the reader: then what the reader and the backend make of it.
            const bool tapped = s->step() == RenewalSheet::Step::posWaiting && s->paymentIntentId() && shown(QStringLiteral("renewalSimulateTap"));
            // The reader's answer lost: the desk looks at the reader, where no card was passed yet.
            if (shown(QStringLiteral("moneyOutcomeNotApplied"))) press(QStringLiteral("moneyOutcomeNotApplied"));
            else if (tapped) press(QStringLiteral("renewalSimulateTap"));
            else if (s->step() == RenewalSheet::Step::summary) press(QStringLiteral("renewalConfirm"));
            else if (s->step() == RenewalSheet::Step::error) press(QStringLiteral("renewalRetry"));
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
                if (shown(QStringLiteral("moneyOutcomeNotApplied"))) return true;
                const RenewalSheet::Step step = s->step();
                return step == RenewalSheet::Step::success || step == RenewalSheet::Step::error || step == RenewalSheet::Step::summary ||
                       (!tapped && step == RenewalSheet::Step::posWaiting && s->paymentIntentId() &&
                        shown(QStringLiteral("renewalSimulateTap")));
            }, 500)) << "run " << run << " (" << readerFaultName(fault) << ")";
            settle();
            renewed = s->step() == RenewalSheet::Step::success;
        }
        if (!renewed) ++figures.busyLeft;
        EXPECT_TRUE(renewed) << "run " << run << " (" << readerFaultName(fault) << ")";
        const int added = int(fake::deskPaymentsRecorded(backend.gym()).size()) - recordedBefore;
        const int cards = charged() - chargedBefore;
        const int putOnReader = onReader() - onReaderBefore;
        figures.count(std::max({added, cards, putOnReader}), renewed);
        EXPECT_LE(putOnReader, 1) << "run " << run << " (" << readerFaultName(fault) << "): one payment on the reader";
        EXPECT_EQ(added, renewed ? 1 : added) << "run " << run << " (" << readerFaultName(fault) << ")";
        EXPECT_LE(cards, 1) << "run " << run << " (" << readerFaultName(fault) << "): the card taken once";
        ASSERT_NO_FATAL_FAILURE(closeRenewal(renewal, renewed));
    }
    figures.report("renewals on the card reader", seed());
}

// Card refunds of the payouts ledger: the backend loses the answer after
// refunding, answers 502 after refunding, answers late, drops the request
// before handling it, the card's bank refuses it, the window goes while it
// runs, or the program is stopped and started again before anyone pressed
// "Verifica". The owner does what the row offers ("Verifica"; "Rimborsa"
// again once the ledger shows no refund; the reload that shows a refund
// sent) until it says where the refund stands; the backend then holds at
// most one refund for it, and the row shows "RIMBORSATO" exactly when it
// holds one.
TEST_F(MoneyCheckTest, CardRefundsUnderRandomFaultsRefundOnceOrNotAtAll) {
    draws.seed(seed() ^ 0x4EF0u);
    enum class RefundFault { none, lostAnswer, badGateway, lateAnswer, droppedBefore, refused, windowClosed, restart, count };
    const auto refundFaultName = [](RefundFault f) {
        switch (f) {
        case RefundFault::none: return "none";
        case RefundFault::lostAnswer: return "refund answer lost after refunding";
        case RefundFault::badGateway: return "502 after refunding";
        case RefundFault::lateAnswer: return "refund answer late";
        case RefundFault::droppedBefore: return "refund dropped before it was handled";
        case RefundFault::refused: return "refund refused";
        case RefundFault::windowClosed: return "window closed during the refund";
        case RefundFault::restart: return "program restarted before the refund was verified";
        case RefundFault::count: break;
        }
        return "?";
    };
    MoneyFigures figures;
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    window->resize(1000, 760);
    QPointer<QuorinDataSummary> ledger;
    const auto openLedger = [&] {
        auto* column = new QVBoxLayout(window.get());
        ledger = QuorinDataSummary::owner(c(), window.get());
        column->addWidget(ledger);
        return waitUntil([&] { return ledger && !ledger->loading() && ledger->payload(); });
    };
    const auto transaction = [&](const QString& id) {
        for (const QJsonObject& t : quorin::transfersOf(*ledger->payload()))
            if (t.value("id").toString() == id) return t;
        return QJsonObject();
    };
    const auto refundedShown = [&](const QString& id) {
        return quorin::refundedIds(quorin::transfersOf(*ledger->payload())).contains(id) && ledger->refundMark(id).isEmpty();
    };
    const auto reload = [&] {
        ledger->_load();
        return waitUntil([&] { return ledger && !ledger->loading(); });
    };
    ASSERT_TRUE(openLedger());
    QStringList candidates;
    for (const QJsonObject& t : quorin::transfersOf(*ledger->payload()))
        if (quorin::rowState(t, quorin::refundedIds(quorin::transfersOf(*ledger->payload())), true).canRefund)
            candidates << t.value("id").toString();
    ASSERT_GE(candidates.size(), 4) << "the demo ledger holds card payments to refund";

    // The refund dialog filled in and confirmed: the whole payment or 1,00 of it.
    const auto confirmRefund = [&](const QString& id, bool partial) {
        ledger->runAction(QStringLiteral("refund"), transaction(id));
        if (!waitShown(QStringLiteral("refundConfirm"))) return false;
        settle();
        if (partial) {
            tap(QStringLiteral("refundPartial"));
            typeInto(QStringLiteral("refundAmount"), QStringLiteral("1,00"));
        }
        shown(QStringLiteral("refundConfirm"))->activate();
        return true;
    };
    const auto dialogEnded = [&] {
        return !shown<QWidget>(QStringLiteral("refundDialog")) || shownText(QStringLiteral("refundError")) != QLatin1String("<none>");
    };

    constexpr int kRefundRuns = 40;
    for (int run = 0; run < kRefundRuns; ++run) {
        const QString id = candidates.at(int(draws() % quint32(candidates.size())));
        const auto fault = RefundFault(draws() % quint32(RefundFault::count));
        const bool partial = draws() % 2;
        figures.begin(refundFaultName(fault));
        const QString path = QStringLiteral("/api/owner/payments/") + transaction(id).value("local_payment_id").toString() +
                             QStringLiteral("/refund");
        ASSERT_FALSE(transaction(id).isEmpty()) << id.toStdString();
        switch (fault) {
        case RefundFault::lostAnswer: backend.faultAfterApplying(QStringLiteral("POST"), path, AfterApply::drop); break;
        case RefundFault::badGateway: backend.faultAfterApplying(QStringLiteral("POST"), path, AfterApply::badGateway); break;
        case RefundFault::lateAnswer: backend.faultAfterApplying(QStringLiteral("POST"), path, AfterApply::delay, 1, 150); break;
        case RefundFault::droppedBefore: backend.script(QStringLiteral("POST"), path, Reply::dropped(), 1); break;
        case RefundFault::refused:
            backend.script(QStringLiteral("POST"), path, Reply::detail(402, QStringLiteral("Rimborso rifiutato dalla banca")), 1);
            break;
        case RefundFault::windowClosed: backend.setAnswersHeld(true, path); break;
        case RefundFault::restart: arm(MoneyFault::restart, path); break;
        case RefundFault::none:
        case RefundFault::count: break;
        }
        const int sentBefore = backend.count(QStringLiteral("POST"), path);
        ASSERT_TRUE(confirmRefund(id, partial)) << "run " << run;
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), path, sentBefore + 1)) << "run " << run;
        if (fault == RefundFault::windowClosed) {
            ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
            window.reset();
            newWindow();
            ASSERT_TRUE(openLedger());
            backend.setAnswersHeld(false, path);
            backend.releaseHeld(path);
            ASSERT_TRUE(waitUntil([&] { return !c().read(moneyIntentsProvider)->inFlight(quorin::refundIntentName(id)); }));
        } else {
            ASSERT_TRUE(waitUntil(dialogEnded)) << "run " << run << " (" << refundFaultName(fault) << ")";
        }
        settle();
        bool wanted = true;  // the owner still wants the refund (not refused)
        if (shown<QWidget>(QStringLiteral("refundDialog"))) {
            EXPECT_EQ(shownText(QStringLiteral("refundError")), QStringLiteral("Rimborso rifiutato dalla banca")) << "run " << run;
            press(QStringLiteral("refundCancel"));
            ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("refundDialog")); }));
            wanted = false;
        }
        if (fault == RefundFault::restart && ledger->refundMark(id) == QLatin1String("unknown")) {
            restartProgram();
            ASSERT_TRUE(openLedger()) << "run " << run;
            EXPECT_EQ(ledger->refundMark(id), QStringLiteral("unknown")) << "run " << run << ": read back after the start";
        }
        // What the row offers, until it says where the refund stands.
        bool settledRow = false;
        for (int k = 0; k < 8 && !settledRow; ++k) {
            settle();
            const QString mark = ledger->refundMark(id);
            if (mark == QLatin1String("unknown")) {
                if (draws() % 2) clock.advance(2100);  // the refund row may show by now
                ledger->runAction(QStringLiteral("verify"), transaction(id));
                ASSERT_TRUE(waitUntil([&] { return !ledger->loading(); }));
            } else if (mark == QLatin1String("applied")) {
                clock.advance(2100);  // sent: its row follows
                ASSERT_TRUE(reload());
            } else if (!refundedShown(id) && wanted) {
                // Shown not refunded: offered again, with the same key.
                ASSERT_TRUE(confirmRefund(id, partial)) << "run " << run;
                ASSERT_TRUE(waitUntil(dialogEnded)) << "run " << run;
                settle();
                if (shown<QWidget>(QStringLiteral("refundDialog"))) {
                    press(QStringLiteral("refundCancel"));
                    wanted = false;
                }
            } else {
                settledRow = true;
            }
        }
        if (!settledRow) ++figures.busyLeft;
        const int applied = fake::cardRefundsOf(backend.gym(), id);
        const bool shownDone = refundedShown(id);
        figures.count(applied, shownDone);
        if (applied == 1 && !shownDone) ++figures.busyLeft;  // refunded, and the row does not say so
        EXPECT_LE(applied, 1) << "run " << run << " (" << refundFaultName(fault) << ")";
        EXPECT_EQ(applied, wanted ? 1 : 0) << "run " << run << " (" << refundFaultName(fault) << ")";
        const QList<fake::RecordedRequest> sends = backend.requests(QStringLiteral("POST"), path).mid(sentBefore);
        for (const fake::RecordedRequest& r : sends)
            EXPECT_EQ(r.jsonObject().value("idempotency_key"), sends.first().jsonObject().value("idempotency_key"))
                << "run " << run << ": one key for the refund";
        // The payment refundable again for a later run.
        fake::forgetCardRefunds(backend.gym(), id);
        ASSERT_TRUE(reload());
        settle();
    }
    figures.report("card refunds", seed());
}

}  // namespace money_check_test
