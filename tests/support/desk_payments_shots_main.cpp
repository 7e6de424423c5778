// Screenshots of the desk's renewal and income sheets as the demo owner sees
// them, signed in against the demo backend, in both looks, in a window of
// the given size:
//   movara-desk-payments-shots <out-dir> <width>x<height>
// Milano: the plan step, the summary, the offer prompt, the terminal wait,
// the checkout QR and the outcome; Torino: the summary with "Paga al banco"
// and the hand confirmation; the record-payment sheet and the renewals due;
// Milano's payments list (cash with a credit note dialog, and online);
// "Esito non confermato" on a renewal, a due row and a credit note of the
// list; the checkout link's wait (closing asks, opened again it starts on the
// link, another method refused while the link may be paid).
// Run under a virtual X display by scripts/screenshot-desk-payments.

#include "app_binding.h"
#include "config/api_config.h"
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "support/fake_backend.h"
#include "support/fake_desk_payments.h"
#include "support/fake_gym.h"
#include "support/session_harness.h"
#include "support/shots_args.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/overlay_route.h"
#include "widgets/desk/payments_detail_rows.h"
#include "widgets/desk/payments_detail_sheet.h"
#include "widgets/desk/record_payment_sheet.h"
#include "widgets/desk/renewal_sheet.h"
#include "widgets/desk/renewals_due_sheet.h"
#include "widgets/tinted_box.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

using testsupport::shotsSave;

// Looks through the window's children with that object name and gives back the first visible one.
// Hidden widgets are passed over because a sheet that is closing, or a step not on show, can still
// be in the widget tree. Null means nothing of that type and name is visible, which the callers
// use both as "skip" and as a condition to wait on.
template <typename T>
T* deskShotsFind(QWidget& window, const QString& name) {
    for (T* w : window.findChildren<T*>(name))
        if (w->isVisible()) return w;
    return nullptr;
}

// Sends a mouse click to the middle of the box, for tiles that react to the mouse. When no such
// box is visible nothing is clicked and the run goes on after the same pause, so a wrong name
// shows up as a wrong picture and not as an error.
void deskShotsTap(QWidget& window, const QString& name) {
    if (auto* box = deskShotsFind<TintedBox>(window, name)) QTest::mouseClick(box, Qt::LeftButton);
    testsupport::shotsWait(300);
}

// Calls activate() directly instead of sending a mouse event, so it does not matter where the
// button lies or what covers it. A button that is not visible is skipped, which lets a caller
// press an optional prompt without checking for it first.
void deskShotsPress(QWidget& window, const QString& name) {
    if (auto* b = deskShotsFind<KitPressable>(window, name)) b->activate();
    testsupport::shotsWait(400);
}

// Pops the overlay that holds the named widget. The sheet may answer with a question instead of
// closing, as the renewal sheet does while a checkout link is pending, so a caller that needs it
// gone has to wait for that.
void deskShotsClose(QWidget& window, const QString& name) {
    if (QWidget* w = deskShotsFind<QWidget>(window, name)) OverlayRoute::pop(w);
    testsupport::shotsWait(400);
}

// Opens the renewal sheet for one gym and waits until its plans are in. The active gym stays set
// on the shared API client afterwards, so sheets opened later without naming a gym work on the
// last one given here. The pointer returned belongs to the sheet now on show and must be taken
// again after each reopening; it is null when no sheet is visible.
RenewalSheet* deskShotsOpen(QWidget& window, testsupport::SessionHarness& session, const QString& gymId, const QString& clientId) {
    session.container().read(apiClientProvider)->setActiveGymId(gymId);
    showRenewalSheet(&window, session.container(), clientId, QStringLiteral("Giulia Bianchi"), std::nullopt, {});
    // Waiting for the plans matters because the callers tap a plan's tile next, and a tap on a
    // tile that does not exist yet does nothing.
    testsupport::waitUntil([&] {
        auto* s = deskShotsFind<RenewalSheet>(window, QStringLiteral("renewalSheet"));
        return s && !s->loadingPlans();
    });
    testsupport::shotsWait(300);
    return deskShotsFind<RenewalSheet>(window, QStringLiteral("renewalSheet"));
}

}  // namespace

int main(int argc, char** argv) {
    movara::Application app(argc, argv);
    const std::optional<testsupport::ShotsArgs> args = testsupport::shotsArgs(argc, argv);
    // Exit codes: 2 for arguments that cannot be read, 1 when the backend, the sign-in or the very
    // first sheet fails, 0 at the end of the run.
    if (!args) return 2;
    const QString out = args->out;
    const QString tag = args->tag;

    // Declared before the session built on it, so it is destroyed after the session.
    fake::FakeBackend backend;
    if (!backend.listen()) return 1;
    // The address is taken once the backend listens and set before the session exists, so the
    // session's requests go to this backend.
    ApiConfig::setBaseUrl(backend.baseUrl());
    backend.loadDemoData();
    testsupport::SessionHarness session(backend);
    session.settled();
    if (!session.signIn(QStringLiteral("demo.owner"))) return 1;
    const QString client = backend.gym().account(QStringLiteral("demo.client"))->userId;

    // Dark first, then light. The backend and the session live outside the loop, so the light pass
    // starts from what the dark pass recorded: its renewals, its credit note and its expired link.
    // Steps added here must work on data that has already been through one pass.
    for (const bool light : {false, true}) {
        // The look is switched before the window is made, so the widgets of this pass are built
        // under it.
        ClientColors::setLight(light);
        AppTheme::apply(app);
        // With out "shots" and tag "a", the dark pass gives "shots/desk-owner-dark-a", and the
        // first picture becomes "shots/desk-owner-dark-a-renewal-plan.png".
        const QString base = out + QStringLiteral("/desk-owner") + (light ? QStringLiteral("-light-") : QStringLiteral("-dark-")) + tag;
        QWidget window;
        window.resize(args->size);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* page = new QWidget(&window);
        // A plain child widget paints no background of its own; with this it is filled with the
        // palette's window colour behind the sheets.
        page->setAutoFillBackground(true);
        column->addWidget(page);
        window.show();
        testsupport::shotsWait(200);

        // Milano: plan, summary, offer, terminal, QR.
        RenewalSheet* s = deskShotsOpen(window, session, QStringLiteral("g1"), client);
        if (!s) return 1;
        deskShotsTap(window, QStringLiteral("renewalPlan_g1-plan-open-3m"));
        shotsSave(window, base + QStringLiteral("-renewal-plan.png"));
        deskShotsPress(window, QStringLiteral("renewalNext"));
        shotsSave(window, base + QStringLiteral("-renewal-summary.png"));
        deskShotsPress(window, QStringLiteral("renewalConfirm"));
        // Confirming does not pay at once: the offer has to be answered first, and the receipt
        // question follows before the success step is shown.
        testsupport::waitUntil([&] { return deskShotsFind<QWidget>(window, QStringLiteral("deskOfferPrompt")) != nullptr; });
        shotsSave(window, base + QStringLiteral("-renewal-offer.png"));
        deskShotsPress(window, QStringLiteral("deskOfferApply"));
        testsupport::waitUntil([&] { return deskShotsFind<KitPressable>(window, QStringLiteral("receiptPrintNo")) != nullptr; });
        shotsSave(window, base + QStringLiteral("-renewal-receipt-question.png"));
        deskShotsPress(window, QStringLiteral("receiptPrintNo"));
        shotsSave(window, base + QStringLiteral("-renewal-success.png"));
        deskShotsClose(window, QStringLiteral("renewalSheet"));

        // The previous sheet was closed above, so its pointer is replaced before anything is read
        // through s again.
        s = deskShotsOpen(window, session, QStringLiteral("g1"), client);
        deskShotsTap(window, QStringLiteral("renewalPlan_g1-plan-open-1m"));
        deskShotsPress(window, QStringLiteral("renewalNext"));
        deskShotsTap(window, QStringLiteral("renewalMethod_card"));
        deskShotsPress(window, QStringLiteral("renewalConfirm"));
        // The intent's id appears once the card payment has been started, so the picture shows the
        // wait on the terminal and not the request before it.
        testsupport::waitUntil([&] { return s->paymentIntentId().has_value(); });
        testsupport::shotsWait(300);
        shotsSave(window, base + QStringLiteral("-renewal-terminal.png"));
        s->_cancelPosPayment();
        // The method tiles are tapped on the summary, so the cancelled card payment must have led
        // back there before the QR method is chosen in the same sheet.
        testsupport::waitUntil([&] { return s->step() == RenewalSheet::Step::summary; });
        testsupport::shotsWait(500);
        deskShotsTap(window, QStringLiteral("renewalMethod_qr"));
        deskShotsPress(window, QStringLiteral("renewalConfirm"));
        testsupport::waitUntil([&] { return s->checkoutUrl().has_value(); });
        testsupport::shotsWait(300);
        shotsSave(window, base + QStringLiteral("-renewal-qr.png"));
        // The link's wait: closing asks what becomes of the link, then the sheet
        // opened again starts on it, and another method is refused while it may be paid.
        const QString link = s->checkoutUrl()->section(QLatin1Char('/'), -1);
        deskShotsClose(window, QStringLiteral("renewalSheet"));
        testsupport::waitUntil([&] { return deskShotsFind<KitPressable>(window, QStringLiteral("renewalLeaveConfirm")) != nullptr; });
        shotsSave(window, base + QStringLiteral("-renewal-link-leave.png"));
        deskShotsPress(window, QStringLiteral("renewalLeaveConfirm"));
        // Opening again before the old sheet is gone would let the helper find the old one by name
        // and return it.
        testsupport::waitUntil([&] { return deskShotsFind<RenewalSheet>(window, QStringLiteral("renewalSheet")) == nullptr; });
        s = deskShotsOpen(window, session, QStringLiteral("g1"), client);
        testsupport::shotsWait(300);
        shotsSave(window, base + QStringLiteral("-renewal-link-resumed.png"));
        // This leaves the wait and returns to the summary, but the link itself is still open at
        // the backend. That is what makes the cash attempt below end in a refusal.
        deskShotsPress(window, QStringLiteral("renewalCancelPayment"));
        testsupport::waitUntil([&] { return s->step() == RenewalSheet::Step::summary; });
        deskShotsTap(window, QStringLiteral("renewalMethod_cash"));
        deskShotsPress(window, QStringLiteral("renewalConfirm"));
        testsupport::shotsWait(500);
        shotsSave(window, base + QStringLiteral("-renewal-link-open.png"));
        // The link runs out: read at the next "Conferma", it ends.
        fake::settleRenewalCheckout(backend.gym(), link, QStringLiteral("expired"));
        testsupport::shotsWait(2500);  // the toast goes
        s->_cancelQrCheckout();
        deskShotsClose(window, QStringLiteral("renewalSheet"));

        // A cash renewal whose reply was lost after the backend recorded it.
        s = deskShotsOpen(window, session, QStringLiteral("g1"), client);
        deskShotsTap(window, QStringLiteral("renewalPlan_g1-plan-open-1m"));
        deskShotsPress(window, QStringLiteral("renewalNext"));
        deskShotsTap(window, QStringLiteral("renewalMethod_cash"));
        // Set before "Conferma" and tied to this method and path, so the fault is waiting when the
        // renewal is sent, after the offer prompt has been answered.
        backend.faultAfterApplying(QStringLiteral("POST"), QStringLiteral("/api/owner/subscription/renew"), fake::AfterApply::drop);
        deskShotsPress(window, QStringLiteral("renewalConfirm"));
        testsupport::waitUntil([&] { return deskShotsFind<KitPressable>(window, QStringLiteral("deskOfferFullPrice")) != nullptr; });
        deskShotsPress(window, QStringLiteral("deskOfferFullPrice"));
        // The error step here stands for an unknown outcome, not a failed payment: the backend has
        // the renewal, the sheet does not know it.
        testsupport::waitUntil([&] { return s->step() == RenewalSheet::Step::error; });
        testsupport::shotsWait(400);
        shotsSave(window, base + QStringLiteral("-renewal-unconfirmed.png"));
        // "Verifica" finds it recorded: the next look starts afresh.
        deskShotsPress(window, QStringLiteral("renewalRetry"));
        // Once the check has found the renewal, the sheet carries on as after a normal reply, so
        // the receipt question has to be answered before closing.
        testsupport::waitUntil([&] { return deskShotsFind<KitPressable>(window, QStringLiteral("receiptPrintNo")) != nullptr; });
        deskShotsPress(window, QStringLiteral("receiptPrintNo"));
        deskShotsClose(window, QStringLiteral("renewalSheet"));

        // Torino: by hand.
        s = deskShotsOpen(window, session, QStringLiteral("g2"), client);
        // The helper waits for the plans only; the gym's payment mode is waited for separately,
        // since the hand confirmation further down depends on it.
        testsupport::waitUntil([&] { return s->paymentMode() == QLatin1String("manual"); });
        deskShotsTap(window, QStringLiteral("renewalPlan_g2-plan-open-1m"));
        deskShotsPress(window, QStringLiteral("renewalNext"));
        shotsSave(window, base + QStringLiteral("-renewal-manual-summary.png"));
        deskShotsPress(window, QStringLiteral("renewalConfirm"));
        testsupport::waitUntil([&] { return deskShotsFind<KitPressable>(window, QStringLiteral("deskOfferFullPrice")) != nullptr; });
        deskShotsPress(window, QStringLiteral("deskOfferFullPrice"));
        testsupport::waitUntil([&] { return deskShotsFind<KitPressable>(window, QStringLiteral("manualPaymentNo")) != nullptr; });
        shotsSave(window, base + QStringLiteral("-renewal-manual-confirmation.png"));
        deskShotsPress(window, QStringLiteral("manualPaymentNo"));
        deskShotsClose(window, QStringLiteral("renewalSheet"));

        // Income and renewals due (Torino takes payments by hand).
        showRecordPaymentSheet(&window, session.container());
        testsupport::waitUntil([&] {
            auto* r = deskShotsFind<RecordPaymentSheet>(window, QStringLiteral("recordPaymentSheet"));
            return r && !r->loadingMembers();
        });
        shotsSave(window, base + QStringLiteral("-record-subscription.png"));
        deskShotsTap(window, QStringLiteral("recordKind_other"));
        shotsSave(window, base + QStringLiteral("-record-other.png"));
        deskShotsClose(window, QStringLiteral("recordPaymentSheet"));
        // No gym is passed, so the list is that of Torino, left active by the last renewal sheet.
        showRenewalsDueSheet(&window, session.container());
        testsupport::waitUntil([&] {
            auto* b = deskShotsFind<RenewalsDueBody>(window, QStringLiteral("renewalsDueBody"));
            return b && !b->loading();
        });
        shotsSave(window, base + QStringLiteral("-renewals-due.png"));
        if (auto* row = deskShotsFind<QWidget>(window, QString())) Q_UNUSED(row);
        // Opens the first visible row and stops, so a single row is expanded in the picture.
        for (RenewalsDueRow* row : window.findChildren<RenewalsDueRow*>()) {
            if (!row->isVisible()) continue;
            row->toggle();
            break;
        }
        testsupport::shotsWait(300);
        shotsSave(window, base + QStringLiteral("-renewals-due-row.png"));
        // A renewal of the list whose reply was lost after the backend recorded it.
        for (RenewalsDueRow* row : window.findChildren<RenewalsDueRow*>()) {
            // Takes the first visible row whose outcome is not already in doubt.
            if (!row->isVisible() || row->unconfirmed()) continue;
            // The loop above has probably left this very row expanded, and a second toggle would
            // fold it again.
            if (!row->expanded()) row->toggle();
            // The list may rebuild its rows while the code waits, which would delete this one.
            // QPointer turns null when that happens, so each later use tests it first.
            QPointer<RenewalsDueRow> due(row);
            row->_prepare(QStringLiteral("cash"));
            // Preparing ends in one of two ways: an offer prompt appears, or the row takes the
            // method straight away. In the second case the press below finds no button and does
            // nothing.
            testsupport::waitUntil([&] {
                return deskShotsFind<KitPressable>(window, QStringLiteral("deskOfferFullPrice")) != nullptr || (due && due->method());
            });
            deskShotsPress(window, QStringLiteral("deskOfferFullPrice"));
            testsupport::waitUntil([&] { return due && due->method() && !due->busy(); });
            // Set only once the row is prepared and idle, just before the commit that sends the
            // renewal.
            backend.faultAfterApplying(QStringLiteral("POST"), QStringLiteral("/api/owner/subscription/renew"), fake::AfterApply::drop);
            if (due) due->_commit();
            testsupport::waitUntil([&] { return due && due->unconfirmed() && !due->busy(); });
            testsupport::shotsWait(2500);  // the toast goes
            shotsSave(window, base + QStringLiteral("-renewals-due-unconfirmed.png"));
            if (due) due->_verify();
            testsupport::waitUntil([&] { return deskShotsFind<KitPressable>(window, QStringLiteral("receiptPrintNo")) != nullptr; });
            deskShotsPress(window, QStringLiteral("receiptPrintNo"));
            // The loop runs over a list of raw pointers collected before the waits, and the check
            // may have replaced those rows, so it must not go on to the next one.
            break;
        }
        deskShotsClose(window, QStringLiteral("renewalsDueBody"));
        // Torino is still active at this point; the payments list is to show Milano.
        session.container().read(apiClientProvider)->setActiveGymId(QStringLiteral("g1"));

        // The payments list, cash then online.
        for (const PaymentsSource source : {PaymentsSource::cash, PaymentsSource::online}) {
            const QString name = source == PaymentsSource::cash ? QStringLiteral("cash") : QStringLiteral("online");
            showPaymentsDetailSheet(&window, session.container(), source);
            testsupport::waitUntil([&] {
                auto* p = deskShotsFind<PaymentsDetailSheet>(window, QStringLiteral("paymentsDetailSheet"));
                return p && !p->loading();
            });
            testsupport::shotsWait(300);
            shotsSave(window, base + QStringLiteral("-payments-") + name + QStringLiteral(".png"));
            auto* sheet = deskShotsFind<PaymentsDetailSheet>(window, QStringLiteral("paymentsDetailSheet"));
            // Credit notes and the selection are shown for cash alone; the online pass takes just
            // the picture of its list.
            if (sheet && source == PaymentsSource::cash) {
                // Picks the first entry that allows a partial credit at the present time, because
                // the flags are worked out against the clock.
                for (const payments_detail::Entry& e : sheet->entries())
                    if (payments_detail::flagsOf(e.data, QDateTime::currentDateTimeUtc()).partialCredit) {
                        sheet->_stornoRow(e.id);
                        break;
                    }
                testsupport::shotsWait(400);
                shotsSave(window, base + QStringLiteral("-payments-storno.png"));
                // Cancelling sends nothing, so the same entry can be found again for the credit
                // note below.
                deskShotsPress(window, QStringLiteral("paymentsStornoCancel"));
                // A credit note whose reply was lost: the row says so and offers "Verifica".
                QString unconfirmed;
                for (const payments_detail::Entry& e : sheet->entries())
                    if (payments_detail::flagsOf(e.data, QDateTime::currentDateTimeUtc()).partialCredit) {
                        unconfirmed = e.id;
                        break;
                    }
                if (!unconfirmed.isEmpty()) {
                    // The path holds the entry's id, so the fault hits this credit note alone: id
                    // "p7" gives "/api/owner/payments/p7/storno".
                    backend.faultAfterApplying(QStringLiteral("POST"), QStringLiteral("/api/owner/payments/") + unconfirmed + QStringLiteral("/storno"),
                                               fake::AfterApply::drop);
                    sheet->_stornoRow(unconfirmed);
                    testsupport::shotsWait(400);
                    if (auto* reason = deskShotsFind<QLineEdit>(window, QStringLiteral("paymentsReason"))) reason->setText(QStringLiteral("Sconto concordato"));
                    testsupport::shotsWait(200);
                    deskShotsPress(window, QStringLiteral("paymentsStornoConfirm"));
                    testsupport::waitUntil([&] { return sheet->rowUnconfirmed(unconfirmed); });
                    if (PaymentsListView* view = sheet->listView()) {
                        // The row may lie outside the visible part of the list, so it is scrolled
                        // to the middle before the picture; a negative index means the model does
                        // not hold it.
                        const int row = view->paymentsModel()->rowOf(unconfirmed);
                        if (row >= 0) view->scrollTo(view->paymentsModel()->index(row), QAbstractItemView::PositionAtCenter);
                    }
                    testsupport::shotsWait(2500);  // the toast goes
                    shotsSave(window, base + QStringLiteral("-payments-unconfirmed.png"));
                }
                sheet->setSelectionMode(true);
                int picked = 0;
                // Selects the first two entries that can be voided. If the first, third and fourth
                // qualify, the first and third are picked, the count reaches 2 and the fourth is
                // left alone.
                for (const payments_detail::Entry& e : sheet->entries())
                    if (picked < 2 && payments_detail::flagsOf(e.data, QDateTime::currentDateTimeUtc()).voidable) {
                        sheet->toggleSelect(e.id);
                        ++picked;
                    }
                testsupport::shotsWait(300);
                shotsSave(window, base + QStringLiteral("-payments-selection.png"));
                sheet->setSelectionMode(false);
            }
            deskShotsClose(window, QStringLiteral("paymentsDetailSheet"));
        }
    }
    // The look is a global setting, and the last pass left it light.
    ClientColors::setLight(false);
    return 0;
}
