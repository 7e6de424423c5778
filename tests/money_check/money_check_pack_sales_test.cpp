// The money check's runs through the desk's personal-training pack sales:
// each run takes the cash of the first pack request waiting at the desk
// ("Incassato", its question answered "Conferma incasso") while the backend
// applies the request and then drops its answer, answers 502 after applying
// it, answers late, drops it before applying, the window goes while it runs
// (and the requests are shown again), or the program is stopped and started
// again before the outcome is known. The desk does what the card offers
// ("Verifica", "Incassato" again once "Verifica" says it was not recorded,
// "No" to the receipt) until the request is gone from the list as sold; the
// gym's receipt book then holds exactly one payment for it, the backend
// one applied request under one key, and the sale's intent has ended (none
// left unsettled, a restart included).
//
// MOVARA_MONEY_SEED picks another seed; the figures are printed at the end.

#include "../widgets/account_sheets_fixture.h"
#include "core/json.h"
#include "money_check/money_check_kit.h"
#include "providers/session_providers.h"
#include "screens/desk/staff_desk_requests.h"
#include "services/pt_pack_service.h"
#include "support/fake_backend.h"
#include "support/fake_desk_data.h"
#include "support/fake_desk_payments.h"
#include "widgets/app_button.h"

#include <QJsonObject>
#include <QTest>
#include <QVBoxLayout>

#include <random>

namespace money_check_pack_sales_test {

using namespace money_check;
using testsupport::waitUntil;

const QString kPost = QStringLiteral("POST");

class MoneyCheckPackSalesTest : public testsupport::AccountSheetsTest {
protected:
    void TearDown() override {
        backend.setAnswersHeld(false);
        backend.releaseHeld();
        dropWindow();
        AccountSheetsTest::TearDown();
    }
    // The desk's pack requests in a window of their own, loaded.
    void showRequests() {
        if (!window) {
            window = std::make_unique<QWidget>();
            window->resize(1000, 700);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        }
        auto* column = window->layout() ? static_cast<QVBoxLayout*>(window->layout()) : new QVBoxLayout(window.get());
        banner = new PendingPackRequestsBanner(c());
        column->addWidget(banner);
        ASSERT_TRUE(waitUntil([&] { return banner && !banner->requests().isEmpty(); }));
        settle();
    }
    QList<AppActionButton*> buttons(const QString& name) {
        QList<AppActionButton*> out;
        if (window)
            for (AppActionButton* b : window->findChildren<AppActionButton*>(name))
                if (b->isVisible()) out << b;
        return out;
    }
    bool listed(const QString& id) const {
        if (!banner) return false;
        for (const QJsonObject& r : banner->requests())
            if (json::textOf(r.value("id")) == id) return true;
        return false;
    }
    // "Incassato" on the first card and "Conferma incasso".
    void acceptFirst() {
        ASSERT_FALSE(buttons(QStringLiteral("packRequestAccept")).isEmpty());
        buttons(QStringLiteral("packRequestAccept")).first()->activate();
        ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("appDialogConfirm")) != nullptr; }));
        press(QStringLiteral("appDialogConfirm"));
    }
    void restartProgram() {
        dropWindow();
        settle();
        session->restart();
        session->settled();
        ASSERT_NO_FATAL_FAILURE(showRequests());
    }
    void dropWindow() {
        banner = nullptr;
        closeWindow();
    }
    QPointer<PendingPackRequestsBanner> banner;
    std::mt19937 draws;
};

TEST_F(MoneyCheckPackSalesTest, PackSalesUnderRandomFaultsAreCashedOnceOrNotAtAll) {
    draws.seed(seed() ^ 0x9ACCu);
    MoneyFigures figures;
    constexpr int kRuns = 14;
    // Requests of the desk's members, each its own amount, behind the demo's own.
    for (int run = 0; run < kRuns; ++run)
        fake::addDeskPackRequest(backend.gym(), QStringLiteral("g1"),
                                 QJsonObject{{"id", QStringLiteral("ptr-mc-%1").arg(run)},
                                             {"client_id", "m-101"},
                                             {"client_name", "Matteo Colombo"},
                                             {"name", QStringLiteral("Pacchetto %1 sessioni").arg(3 + run)},
                                             {"sessions_total", 3 + run},
                                             {"price_paid", 40.0 + run + 0.5},
                                             {"requested_at", "2026-12-01"}});
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    ASSERT_NO_FATAL_FAILURE(showRequests());
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        // Each kind of fault once, then drawn.
        const quint32 kinds = quint32(MoneyFault::count);
        const auto fault = MoneyFault(quint32(run) < kinds ? quint32(run) : draws() % kinds);
        figures.begin(fault);
        settle();
        ASSERT_FALSE(banner->requests().isEmpty());
        const QString id = json::textOf(banner->requests().first().value("id"));
        const QString accept = QStringLiteral("/api/staff/pt-packs/requests/") + id + QStringLiteral("/accept");
        const int recordedBefore = int(fake::deskPaymentsRecorded(backend.gym()).size());
        armFault(backend, fault, accept, draws);
        ASSERT_NO_FATAL_FAILURE(acceptFirst());
        // The sale known from the answer of "Incassato" in this window: its receipt is offered.
        bool answeredHere = true;
        ASSERT_TRUE(backend.waitForRequests(kPost, accept, 1)) << faultName(fault);
        if (fault == MoneyFault::windowClosed) {
            // The window goes with the cash on the wire; the requests shown again.
            ASSERT_TRUE(waitUntil([&] { return backend.heldCount(accept) == 1; }));
            dropWindow();
            backend.setAnswersHeld(false, accept);
            backend.releaseHeld(accept);
            ASSERT_TRUE(waitUntil([&] { return backend.heldCount(accept) == 0; }));
            ASSERT_NO_FATAL_FAILURE(showRequests());
            answeredHere = false;
        }
        if (fault == MoneyFault::restart) {
            ASSERT_TRUE(waitUntil([&] {
                return !listed(id) || shown<QWidget>(QStringLiteral("packRequestUnconfirmedVerify")) != nullptr;
            })) << "the outcome shown";
            if (listed(id)) {
                ASSERT_NO_FATAL_FAILURE(restartProgram());
                answeredHere = false;
                // Read back: still not known on its card, or no longer waiting (the backend sold it).
                EXPECT_TRUE(waitUntil([&] { return !listed(id) || shown<QWidget>(QStringLiteral("packRequestUnconfirmedVerify")); }))
                    << "read back, still not known";
            }
        }
        // What the card offers, pressed until the request is sold (a few rounds at most).
        bool sold = false;
        for (int k = 0; k < 6 && !sold; ++k) {
            ASSERT_TRUE(waitUntil([&] {
                if (!listed(id) || shown<QWidget>(QStringLiteral("packRequestUnconfirmedVerify"))) return true;
                const QList<AppActionButton*> accepts = buttons(QStringLiteral("packRequestAccept"));
                return !accepts.isEmpty() && accepts.first()->isShownEnabled() && listed(id) &&
                       json::textOf(banner->requests().first().value("id")) == id;
            })) << faultName(fault);
            settle();
            if (!listed(id)) sold = true;
            else if (shown<QWidget>(QStringLiteral("packRequestUnconfirmedVerify"))) {
                answeredHere = false;
                press(QStringLiteral("packRequestUnconfirmedVerify"));
                ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Verificato")) || !listed(id); }))
                    << toastText().toStdString();
            } else {
                ASSERT_NO_FATAL_FAILURE(acceptFirst());
                answeredHere = true;
            }
        }
        // Sold on the answer of "Incassato": the receipt is offered ("No" for now).
        if (sold && answeredHere) {
            EXPECT_TRUE(waitShown(QStringLiteral("receiptPrintNo"))) << faultName(fault) << ": the receipt offered";
            if (shown(QStringLiteral("receiptPrintNo"))) press(QStringLiteral("receiptPrintNo"));
        }
        if (!sold) ++figures.busyLeft;
        EXPECT_TRUE(sold) << faultName(fault);
        const int added = int(fake::deskPaymentsRecorded(backend.gym()).size()) - recordedBefore;
        figures.count(added, sold);
        EXPECT_EQ(added, sold ? 1 : 0) << faultName(fault);
        EXPECT_EQ(backend.appliedKeys(kPost, accept), 1) << faultName(fault) << ": recorded once";
        const QList<fake::RecordedRequest> sent = backend.requests(kPost, accept);
        for (const fake::RecordedRequest& r : sent)
            EXPECT_EQ(r.jsonObject().value("idempotency_key"), sent.first().jsonObject().value("idempotency_key"))
                << "one key for the one sale";
        // Sold, by its answer, its "Verifica" or a read of the requests: nothing of it stays unsettled.
        if (sold) {
            const bool ended = waitUntil([&] { return !c().read(moneyIntentsProvider)->contains(pt_pack_requests::acceptIntent(id)); });
            if (!ended) ++figures.busyLeft;
            EXPECT_TRUE(ended) << faultName(fault) << ": the sale's intent ends";
        }
    }
    figures.report("pack sales (Incassato)", seed());
}

}  // namespace money_check_pack_sales_test
