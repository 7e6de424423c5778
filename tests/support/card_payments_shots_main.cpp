// Screenshots of the card-payments views with the demo data, in both looks,
// in a window of the given size, until their hosts show them:
//   movara-card-payments-shots <out-dir> <width>x<height>
// The owner's payouts ledger, a receipt, the refund dialog, the trainer's
// and the nutritionist's payouts; the card-payments account not set up,
// waiting and active; the fiscal data form; the member's purchase of a
// trainer's plan on the demo checkout (its overlay and modals); a promotion
// of the demo feed as the owner opens it, with its redemptions. Links go to a stand-in opener (no browser is started).
// Run under a virtual X display by scripts/screenshot-card-payments.

#include "app_binding.h"
#include "config/api_config.h"
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/money_intents.h"
#include "services/api_client.h"
#include "services/local_printer_service.h"
#include "support/fake_backend.h"
#include "support/fake_card_payments.h"
#include "support/fake_gym.h"
#include "support/fake_plan_checkout.h"
#include "support/session_harness.h"
#include "support/shots_args.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/client_record_kit.h"
#include "widgets/community/community_openers.h"
#include "widgets/external_links.h"
#include "widgets/card_payments/offer_form_widgets.h"
#include "widgets/card_payments/offer_redemptions_sheet.h"
#include "widgets/overlay_route.h"
#include "widgets/receipts/professional_fiscal_section.h"
#include "widgets/card_payments/professional_stripe_connect_card.h"
#include "widgets/card_payments/purchase_flow.h"
#include "widgets/card_payments/trainer_plan_purchase.h"
#include "widgets/card_payments/quorin_data_summary.h"

#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace {

using testsupport::shotsSave;
using testsupport::shotsWait;

// Leads the demo owner, trainer, nutritionist and member through the money views against one fake
// backend, saving a picture after each step. Each user gets a SessionHarness in a block of its
// own, and pages are dropped or overlays closed before that block ends, because their widgets work
// on the session's container. Between steps, account states, scripted replies and payments are
// changed directly on the backend, so many steps rely on the ones before them. The demo data is
// loaded once for both looks, so what the dark pass changes on the backend is still there in the
// light one.
template <typename T>
T* cardShotsFind(QWidget& window, const QString& name) {
    // Hidden matches are passed over, so a page that cardShotsDrop has hidden but that is not
    // deleted yet cannot be picked up. Null means nothing visible has that name and type.
    for (T* w : window.findChildren<T*>(name))
        if (w->isVisible()) return w;
    return nullptr;
}

void cardShotsPress(QWidget& window, const QString& name) {
    // Without a visible button of that name nothing is pressed, and only the wait takes place.
    if (auto* b = cardShotsFind<KitPressable>(window, name)) b->activate();
    shotsWait(400);
}

// Pops one overlay per round, for at most six rounds, and stops at the first round that pops
// nothing. With two overlays open, rounds one and two close them and round three finds none and
// ends the loop.
void cardShotsCloseAll(QWidget& window) {
    for (int i = 0; i < 6; ++i) {
        bool closed = false;
        for (QWidget* w : window.findChildren<QWidget*>())
            if (w->isVisible() && OverlayRoute::of(w)) {
                closed = OverlayRoute::pop(w) || closed;
                // Popping may delete widgets that are still in this list, so the search stops here
                // and the next round starts with a new list.
                break;
            }
        shotsWait(250);
        if (!closed) break;
    }
}

// A settings-like page: a title and a column at most 620 wide.
QVBoxLayout* cardShotsPage(QWidget& window, const QString& title, QWidget** pageOut) {
    auto* page = new QScrollArea(&window);
    page->setFrameShape(QFrame::NoFrame);
    // Callers fill the column after this function returns; a resizable widget lets the scroll area
    // adapt to what they add.
    page->setWidgetResizable(true);
    auto* inner = new QWidget(page);
    inner->setAutoFillBackground(true);
    auto* outer = new QHBoxLayout(inner);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* column = new QVBoxLayout();
    column->setSpacing(14);
    auto* holder = new QWidget(inner);
    holder->setMaximumWidth(620);
    holder->setLayout(column);
    // The stretches of 1, 8 and 1 centre the column. In a window 1000 wide, 952 remain inside the
    // margins; eight tenths of that, about 761, is more than 620, so the holder stops at 620 and
    // the two sides share the rest.
    outer->addStretch(1);
    outer->addWidget(holder, 8);
    outer->addStretch(1);
    column->addWidget(record_kit::label(title, 20, 800, ClientColors::textPrimary(), false, holder));
    page->setWidget(inner);
    // Pages are stacked in the window's layout, so the previous one has to be dropped first or
    // both would share the height.
    window.layout()->addWidget(page);
    *pageOut = page;
    return column;
}

// Hiding takes the page out of the layout at once, while the deletion is left to the event loop.
// Null is accepted. The caller's pointer is not cleared, so it must not be used until
// cardShotsPage has set it again.
void cardShotsDrop(QWidget* page) {
    if (!page) return;
    page->hide();
    page->deleteLater();
    shotsWait(100);
}

}  // namespace

// Exits with 2 for unusable arguments, 1 when the backend cannot listen or a sign-in fails, and 0
// otherwise.
int main(int argc, char** argv) {
    movara::Application app(argc, argv);
    const std::optional<testsupport::ShotsArgs> args = testsupport::shotsArgs(argc, argv);
    if (!args) return 2;
    const QString out = args->out;
    const QString tag = args->tag;
    // The answer true tells the views that the link was opened, so they carry on as after a real
    // one.
    setExternalUrlOpenerForTesting([](const QUrl&) { return true; });

    fake::FakeBackend backend;
    if (!backend.listen()) return 1;
    ApiConfig::setBaseUrl(backend.baseUrl());
    backend.loadDemoData();

    for (const bool light : {false, true}) {
        ClientColors::setLight(light);
        AppTheme::apply(app);
        const QString base = out + QStringLiteral("/card-payments") + (light ? QStringLiteral("-light-") : QStringLiteral("-dark-")) + tag;
        QWidget window;
        window.resize(args->size);
        // cardShotsPage adds its page through window.layout(), which would be null without this
        // layout.
        auto* root = new QVBoxLayout(&window);
        root->setContentsMargins(0, 0, 0, 0);
        window.show();
        shotsWait(200);
        QWidget* page = nullptr;

        {
            // The harness lives only in this block, so the owner's session is gone before the next
            // user signs in.
            testsupport::SessionHarness owner(backend);
            owner.settled();
            if (!owner.signIn(QStringLiteral("demo.owner"))) return 1;
            QVBoxLayout* column = cardShotsPage(window, QStringLiteral("Pagamenti con carta"), &page);
            auto* ledger = QuorinDataSummary::owner(owner.container());
            column->addWidget(ledger);
            column->addStretch(1);
            // The payload is read just below and would be empty while the ledger is still loading.
            testsupport::waitUntil([&] { return !ledger->loading(); });
            shotsSave(window, base + QStringLiteral("-ledger-owner.png"));
            // Picked by the end of the id, whatever comes before it. A transfer that is not in the
            // payload leaves its object empty.
            QJsonObject first, refundable;
            for (const QJsonObject& t : quorin::transfersOf(ledger->payload().value_or(QJsonObject()))) {
                const QString id = t.value("id").toString();
                if (id.endsWith(QLatin1String("card-t1"))) first = t;
                if (id.endsWith(QLatin1String("card-t2"))) refundable = t;
            }
            ledger->_showReceiptSheet(first);
            shotsWait(300);
            shotsSave(window, base + QStringLiteral("-receipt-sheet.png"));
            cardShotsCloseAll(window);
            ledger->_showRefundDialog(refundable);
            shotsWait(300);
            // Looked up as a plain QWidget and clicked with mouse events, so no class is assumed
            // for the chip. If it is not there, the picture shows the dialog as it opened.
            if (auto* chip = cardShotsFind<QWidget>(window, QStringLiteral("refundPartial"))) QTest::mouseClick(chip, Qt::LeftButton);
            shotsSave(window, base + QStringLiteral("-refund-dialog.png"));
            cardShotsCloseAll(window);
            // Copied out now, because the ledger goes away with the page while this transfer is
            // still needed for the stored receipt, the action and the cleanup.
            QJsonObject waiting;
            for (const QJsonObject& t : quorin::transfersOf(ledger->payload().value_or(QJsonObject())))
                if (t.value("id").toString().endsWith(QLatin1String("card-t3"))) waiting = t;
            cardShotsDrop(page);

            // A print whose answer the printer lost ("esito sconosciuto"), as this computer keeps it, and its settling sheet.
            UnconfirmedFiscalReceipts::Entry unclear;
            unclear.state = LocalReceiptState::unknown;
            unclear.amount = waiting.value("amount").toDouble();
            unclear.printerModel = QStringLiteral("epson_fp90");
            unclear.printerIp = QStringLiteral("127.0.0.40");
            // Stored under the transfer's id before the second ledger is built, so that it is
            // there when that ledger loads. Adding and removing go through separate temporary
            // objects, so the entries outlive the object used here.
            UnconfirmedFiscalReceipts().put(waiting.value("id").toString(), unclear);
            {
                QVBoxLayout* again = cardShotsPage(window, QStringLiteral("Pagamenti con carta"), &page);
                auto* kept = QuorinDataSummary::owner(owner.container());
                again->addWidget(kept);
                again->addStretch(1);
                testsupport::waitUntil([&] { return !kept->loading(); });
                shotsSave(window, base + QStringLiteral("-ledger-esito-sconosciuto.png"));
                // Starts the row's action by its id, without looking for a button, on the transfer
                // copied from the first ledger.
                kept->runAction(QStringLiteral("reconfirm_local"), waiting);
                shotsWait(400);
                shotsSave(window, base + QStringLiteral("-riconferma-scontrino.png"));
                cardShotsCloseAll(window);
                cardShotsDrop(page);
            }
            // Without this the entry would still be there when the light pass takes its first
            // ledger picture.
            UnconfirmedFiscalReceipts().remove(waiting.value("id").toString());

            // A promotion of the demo feed, as the owner opens it, and who redeemed it.
            const std::shared_ptr<ApiClient> api = owner.container().read(apiClientProvider);
            QJsonObject promo;
            bool fetched = false;
            // The lambda captures nothing and gets all it needs as parameters: these are copied
            // into the coroutine's frame, while captures would go with the temporary lambda at the
            // end of the statement. The two pointers refer to locals of this block, which must
            // outlive the request.
            [](std::shared_ptr<ApiClient> api, QJsonObject* promo, bool* fetched) -> QCoro::Task<void> {
                try {
                    QCoro::Task<http::HttpResponse> reading = api->get(QStringLiteral("/api/community/pinned"), {{"gym_id", "g1"}});
                    const http::HttpResponse r = co_await std::move(reading);
                    // Only the post p-131 is kept. If the request fails or the post is not among
                    // the answers, promo stays empty and the sheet opens on an empty object.
                    for (const QJsonValue& v : r.data.toObject().value("posts").toArray())
                        if (v.toObject().value("id").toString() == QLatin1String("p-131")) *promo = v.toObject();
                } catch (...) {
                }
                *fetched = true;
            }(api, &promo, &fetched);
            // The flag is set after the try block, so a failed request ends this wait as well.
            testsupport::waitUntil([&] { return fetched; });
            community_open::showPromoDetailSheet(&window, owner.container(), promo);
            shotsWait(500);
            shotsSave(window, base + QStringLiteral("-promo-sheet.png"));
            cardShotsPress(window, QStringLiteral("promoRedemptions"));
            // The body appears only after the press and then loads its list, so both its presence
            // and the end of its loading are checked.
            testsupport::waitUntil([&] {
                auto* b = cardShotsFind<OfferRedemptionsBody>(window, QStringLiteral("offerRedemptionsBody"));
                return b && !b->loading();
            });
            shotsSave(window, base + QStringLiteral("-promo-redemptions.png"));
            cardShotsCloseAll(window);
        }

        // demo.trainer goes through the whole body; demo.nutri leaves it after the account card.
        for (const QString& user : {QStringLiteral("demo.trainer"), QStringLiteral("demo.nutri")}) {
            testsupport::SessionHarness pro(backend);
            pro.settled();
            if (!pro.signIn(user)) return 1;
            const bool trainer = user == QLatin1String("demo.trainer");
            // Set before the card is built, so that its first load already meets this state.
            // demo.nutri keeps the state of the demo data, which is the one pictured as active.
            if (trainer) fake::setConnectState(backend.gym(), user, QStringLiteral("none"));
            QVBoxLayout* column = cardShotsPage(window, QStringLiteral("Pagamenti"), &page);
            auto* card = new ProfessionalStripeConnectCard(pro.container());
            column->addWidget(card);
            column->addStretch(1);
            testsupport::waitUntil([&] { return !card->loading(); });
            shotsWait(500);
            shotsSave(window, base + (trainer ? QStringLiteral("-account-none.png") : QStringLiteral("-account-active.png")));
            if (trainer) {
                fake::setConnectState(backend.gym(), user, QStringLiteral("pending"));
                // A change on the backend does not reach the card by itself, so the card is told
                // to ask again, and the wait ends once it counts as connected.
                card->_checkStatus();
                testsupport::waitUntil([&] { return card->connected(); });
                shotsWait(300);
                shotsSave(window, base + QStringLiteral("-account-pending.png"));
                // The state belongs to the backend's gym and not to this session, so it would
                // otherwise stay pending for whatever follows.
                fake::setConnectState(backend.gym(), user, QStringLiteral("none"));
            }
            cardShotsDrop(page);
            if (!trainer) continue;
            column = cardShotsPage(window, QStringLiteral("Dati fiscali"), &page);
            auto* fiscal = new ProfessionalFiscalSection(pro.container());
            column->addWidget(fiscal);
            column->addStretch(1);
            testsupport::waitUntil([&] { return !fiscal->loading(); });
            fiscal->chooseRegime(QStringLiteral("ordinario"));
            shotsWait(300);
            shotsSave(window, base + QStringLiteral("-fiscal-form.png"));
            cardShotsDrop(page);

            // The purchase overlay and its modals (a client screen runs the same flow).
            column = cardShotsPage(window, QStringLiteral("Piani del trainer"), &page);
            // Serves as the page behind the purchase overlay. Its callback is empty because
            // nothing is picked here.
            auto* picker = new OfferTargetPicker(QStringLiteral("plan"), [](const QString&) {});
            column->addWidget(picker);
            column->addStretch(1);
            shotsWait(200);
            {
                // The member buys one of the trainer's plans on the demo checkout
                // (one plan per look: a plan bought is not on sale to her again).
                testsupport::SessionHarness member(backend);
                member.settled();
                if (!member.signIn(QStringLiteral("demo.client"))) return 1;
                // The dark pass comes first and buys off-marco-2, which leaves off-marco-1 for the
                // light pass.
                const QString offering = light ? QStringLiteral("off-marco-1") : QStringLiteral("off-marco-2");
                const QString path = QStringLiteral("/api/client/trainer-subscriptions/checkout");
                core::ProviderContainer& mc = member.container();
                QString pageUrl;
                // Records the address of the checkout page instead of opening it. The lambda holds
                // a reference to pageUrl, so it has to be replaced before that variable goes out
                // of scope.
                setExternalUrlOpenerForTesting([&pageUrl](const QUrl& url) {
                    pageUrl = url.toString();
                    return true;
                });
                // Starts the same purchase each time, with only the deadline differing. The task
                // is not awaited, because the overlay must stay on screen while the pictures are
                // taken and the buttons pressed.
                const auto buy = [&](qint64 timeoutMs) {
                    platform::runDetached(runKeptPurchase(
                        &window, trainer_plan_purchase::checkout(mc, offering), QStringLiteral("Vai al mio piano"),
                        QString::fromUtf8("Sei iscritto al piano di Marco. Buon allenamento!"), QStringLiteral("Iscrizione attiva!"),
                        trainer_plan_purchase::paidCheck(mc.read(clientServiceProvider), offering), {}, timeoutMs));
                };
                // The page open in the browser, the overlay waiting for its payment.
                buy(30000);
                // An address recorded by the opener shows that the checkout has answered and that
                // its page was handed over.
                testsupport::waitUntil([&] { return !pageUrl.isEmpty(); });
                shotsWait(300);
                shotsSave(window, base + QStringLiteral("-purchase-overlay.png"));
                cardShotsPress(window, QStringLiteral("purchaseOverlayCancel"));
                // An answer with no page: the purchase fails with "Riprova".
                mc.read(moneyIntentsProvider)->resolve(trainer_plan_purchase::intentOf(offering));
                // Scripted for a single answer and placed before the purchase starts, so the
                // purchase after this one gets a real checkout page again. The reply has a session
                // id but no address to open.
                backend.script(QStringLiteral("POST"), path, fake::Reply::json(QJsonObject{{"session_id", "cs_none"}}), 1);
                buy(30000);
                // Far shorter than the 30000 ms deadline, so the failure in the picture comes from
                // the reply and not from time running out.
                shotsWait(600);
                shotsSave(window, base + QStringLiteral("-purchase-failed.png"));
                cardShotsPress(window, QStringLiteral("purchaseResultClose"));
                // The deadline passed with the page unpaid: not known, "Verifica".
                pageUrl.clear();
                buy(1500);
                // This works only because pageUrl was cleared before the purchase; the address
                // left from the first one would end the wait at once.
                testsupport::waitUntil([&] { return !pageUrl.isEmpty(); });
                // With a deadline of 1500 ms, 2400 ms leave about 900 ms to spare even if the time
                // counts only from the opening of the page.
                shotsWait(2400);
                shotsSave(window, base + QStringLiteral("-purchase-not-confirmed.png"));
                // Paid on the page meanwhile: "Verifica" finds it paid.
                fake::payPlanCheckoutPage(pageUrl);
                // The payment is recorded on the backend before the press, so the check started
                // here can already find it.
                cardShotsPress(window, QStringLiteral("purchaseResultRetry"));
                shotsWait(1900);
                shotsSave(window, base + QStringLiteral("-purchase-success.png"));
                // The recording opener refers to pageUrl, which ends with this block, so one
                // without captures takes its place.
                setExternalUrlOpenerForTesting([](const QUrl&) { return true; });
                cardShotsPress(window, QStringLiteral("purchaseSuccessButton"));
            }
            cardShotsDrop(page);
        }
        {
            // Signed in anew after the member's purchase, so this ledger is loaded when the plan
            // has already been paid for.
            testsupport::SessionHarness pro(backend);
            pro.settled();
            if (!pro.signIn(QStringLiteral("demo.trainer"))) return 1;
            QVBoxLayout* column = cardShotsPage(window, QStringLiteral("Incassi"), &page);
            auto* ledger = QuorinDataSummary::professional(pro.container());
            column->addWidget(ledger);
            column->addStretch(1);
            testsupport::waitUntil([&] { return !ledger->loading(); });
            shotsSave(window, base + QStringLiteral("-ledger-professional.png"));
            cardShotsDrop(page);
        }
    }
    // The look is set through a static call and not tied to a window, so it is put back to dark,
    // as in the first pass.
    ClientColors::setLight(false);
    return 0;
}
