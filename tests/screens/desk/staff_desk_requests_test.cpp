// The desk's requests over the demo backend: pack requests paid in cash
// (every button waits while one is decided; a failure keeps the request;
// "Incassato" asks with the amount and offers the receipt; an answer lost is
// "Esito non confermato" until "Verifica", or until a read after a restart
// finds its request gone),
// transfers approved or rejected (the reject body carries an empty note),
// the pending invitations' count, and the join QR code, read back with the
// barcode reader; each banner's cards come on a turn of their own.

#include "screens/desk/staff_desk_requests.h"

#include "../../widgets/account_sheets_fixture.h"
#include "config/api_config.h"
#include "core/json.h"
#include "providers/pt_pack_service_provider.h"
#include "providers/session_providers.h"
#include "services/pt_pack_service.h"
#include "core/provider_container.h"
#include "providers/staff_data_providers.h"
#include "support/waiting_show_watch.h"
#include "support/fake_backend.h"
#include "support/fake_desk_payments.h"
#include "utils/barcode_reader.h"

#include <QLabel>
#include <QVBoxLayout>
#include <functional>
#include <algorithm>
#include <QThread>

namespace staff_desk_requests_test {

using fake::Reply;
using testsupport::waitUntil;

const QString kPost = QStringLiteral("POST");

class DeskRequestsTest : public testsupport::AccountSheetsTest {
protected:
    void TearDown() override {
        backend.setAnswersHeld(false);
        backend.releaseHeld();
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    void place(QWidget* w) {
        auto* column = window->layout() ? static_cast<QVBoxLayout*>(window->layout()) : new QVBoxLayout(window.get());
        column->addWidget(w);
        settle();
    }
    QList<AppActionButton*> buttons(const QString& name) {
        QList<AppActionButton*> out;
        for (AppActionButton* b : window->findChildren<AppActionButton*>(name))
            if (b->isVisible()) out << b;
        return out;
    }
    // "Incassato" and its question answered "Conferma incasso".
    void acceptFirst() {
        buttons(QStringLiteral("packRequestAccept")).first()->activate();
        ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("appDialogConfirm")) != nullptr; }));
        press(QStringLiteral("appDialogConfirm"));
    }
    // The window at the wide and the compact size (MOVARA_SCREENSHOT_DIR), back to 1000x700.
    void shotSizes(const QString& name) {
        for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
            window->resize(size);
            settle();
            shot(name + QStringLiteral("-%1x%2").arg(size.width()).arg(size.height()));
        }
    }
    QStringList texts(const QString& name) {
        QStringList out;
        for (QLabel* l : window->findChildren<QLabel*>(name))
            if (l->isVisible()) out << l->text();
        return out;
    }
};

TEST(DeskRequestPrices, TwoDecimalsWithAComma) {
    EXPECT_EQ(PendingPackRequestsBanner::price(QJsonObject{{"price_paid", 49.5}}), QStringLiteral("49,50"));
    EXPECT_EQ(PendingPackRequestsBanner::price(QJsonObject{{"price_paid", 1200}}), QStringLiteral("1200,00"));
    EXPECT_EQ(PendingPackRequestsBanner::price(QJsonObject{}), QStringLiteral("0,00"));
}

TEST_F(DeskRequestsTest, PackRequestsAreDecidedOneAtATime) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    auto* banner = new PendingPackRequestsBanner(c());
    place(banner);
    // The desk's two and demo.client's own request waiting for the cash.
    ASSERT_TRUE(waitUntil([&] { return banner->requests().size() == 3; }));
    settle();
    EXPECT_EQ(texts(QStringLiteral("packRequestTitle")),
              (QStringList{QString::fromUtf8("Alice Caruso · Pacchetto 10 sessioni"), QString::fromUtf8("Matteo Colombo · Pacchetto Prova 3"),
                           QString::fromUtf8("Giulia Rossi · 5 sessioni PT")}));
    EXPECT_EQ(texts(QStringLiteral("packRequestDetail")).first(), QString::fromUtf8("10 sessioni · 450,00 € · paga in contanti al banco"));
    shot(QStringLiteral("desk-pack-requests"));

    const QString accept = QStringLiteral("/api/staff/pt-packs/requests/ptr-41/accept");
    backend.setAnswersHeld(true, accept);
    ASSERT_NO_FATAL_FAILURE(acceptFirst());
    ASSERT_TRUE(backend.waitForRequests(kPost, accept, 1));
    settle();
    for (AppActionButton* b : buttons(QStringLiteral("packRequestAccept")) + buttons(QStringLiteral("packRequestDecline")))
        EXPECT_FALSE(b->isShownEnabled()) << b->label().toStdString();
    EXPECT_EQ(buttons(QStringLiteral("packRequestAccept")).first()->label(), QString::fromUtf8("Attendi…"));
    EXPECT_EQ(buttons(QStringLiteral("packRequestAccept")).last()->label(), QStringLiteral("Incassato"));
    backend.setAnswersHeld(false, accept);
    backend.releaseHeld();
    ASSERT_TRUE(waitToast(QStringLiteral("Pacchetto di Alice Caruso attivato, incasso registrato")));
    // The receipt of the payment, as the desk's other payments offer it.
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("receiptPrintNo")) != nullptr; }));
    press(QStringLiteral("receiptPrintNo"));
    EXPECT_EQ(backend.requests(kPost, accept).first().jsonObject().value("method").toString(), QStringLiteral("cash"));
    EXPECT_FALSE(backend.requests(kPost, accept).first().jsonObject().value("idempotency_key").toString().isEmpty());
    ASSERT_EQ(banner->requests().size(), 2);

    backend.script(kPost, QStringLiteral("/api/staff/pt-packs/requests/ptr-42/decline"), Reply::detail(500, QStringLiteral("no")), 1);
    buttons(QStringLiteral("packRequestDecline")).first()->activate();
    ASSERT_TRUE(waitToast(QStringLiteral("Operazione non riuscita")));
    EXPECT_EQ(banner->requests().size(), 2) << "the request stays";
    settle();
    EXPECT_TRUE(buttons(QStringLiteral("packRequestDecline")).first()->isShownEnabled());
    buttons(QStringLiteral("packRequestDecline")).first()->activate();
    ASSERT_TRUE(waitToast(QStringLiteral("Richiesta rifiutata")));
    ASSERT_TRUE(waitUntil([&] { return banner->requests().size() == 1; }));
    settle();
    buttons(QStringLiteral("packRequestDecline")).first()->activate();
    ASSERT_TRUE(waitUntil([&] { return banner->requests().isEmpty(); }));
    settle();
    EXPECT_FALSE(banner->isVisible()) << "no requests: no room";
    EXPECT_TRUE(testsupport::run(c().read(ptPackServiceProvider)->pendingRequests()).isEmpty());
}

// "Incassato" shows the amount and asks first: "Annulla" sends nothing; once
// the backend confirmed, the receipt of the payment is offered.
TEST_F(DeskRequestsTest, IncassatoAsksWithTheAmountThenOffersTheReceipt) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    auto* banner = new PendingPackRequestsBanner(c());
    place(banner);
    ASSERT_TRUE(waitUntil([&] { return banner->requests().size() == 3; }));
    settle();
    const QString accept = QStringLiteral("/api/staff/pt-packs/requests/ptr-42/accept");
    buttons(QStringLiteral("packRequestAccept")).at(1)->activate();
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("appDialogCancel")) != nullptr; }));
    EXPECT_EQ(shownText(QStringLiteral("appDialogMessage")),
              QString::fromUtf8("Confermi di aver incassato 49,50 € in contanti da Matteo Colombo per «Pacchetto Prova 3»?"));
    shotSizes(QStringLiteral("desk-pack-request-confirm"));
    press(QStringLiteral("appDialogCancel"));
    EXPECT_EQ(backend.count(kPost, accept), 0) << "nothing recorded with one click";
    EXPECT_EQ(banner->requests().size(), 3);

    buttons(QStringLiteral("packRequestAccept")).at(1)->activate();
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("appDialogConfirm")) != nullptr; }));
    press(QStringLiteral("appDialogConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Pacchetto di Matteo Colombo attivato, incasso registrato")));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("receiptPrintNo")) != nullptr; }));
    const QList<QJsonObject> book = fake::deskPaymentsRecorded(backend.gym());
    ASSERT_EQ(book.size(), 1);
    EXPECT_EQ(book.first().value("amount").toDouble(), 49.5);
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/owner/payments/") + book.first().value("id").toString() +
                                                     QStringLiteral("/ricevuta-pdf")),
              1)
        << "the receipt of that payment";
    press(QStringLiteral("receiptPrintNo"));
    EXPECT_EQ(banner->requests().size(), 2);
}

// The cash is taken and the backend records it, but its answer is lost (or
// comes back as a 502): not known, never "failed"; the card shows "Esito non
// confermato" with "Verifica" and no second "Incassato"; "Verifica" reads the
// pending requests and settles it without sending again. One lost before the
// backend took it is offered again and goes with the same key.
TEST_F(DeskRequestsTest, ALostAnswerToAPaidPackRequestIsNotKnownUntilVerificaAndIsRecordedOnce) {
    const struct {
        const char* what;
        std::function<void(const QString&)> arm;
        bool applied;
    } cases[] = {{"lost answer", [&](const QString& path) { backend.faultAfterApplying(kPost, path, fake::AfterApply::drop); }, true},
                 {"502 after applying", [&](const QString& path) { backend.faultAfterApplying(kPost, path, fake::AfterApply::badGateway); }, true},
                 {"dropped before applying", [&](const QString& path) { backend.script(kPost, path, Reply::dropped(), 1); }, false}};
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    auto* banner = new PendingPackRequestsBanner(c());
    place(banner);
    ASSERT_TRUE(waitUntil([&] { return banner->requests().size() == 3; }));
    for (const auto& kase : cases) {
        SCOPED_TRACE(kase.what);
        settle();
        const int before = int(banner->requests().size());
        const QString id = json::textOf(banner->requests().first().value("id"));
        const QString accept = QStringLiteral("/api/staff/pt-packs/requests/") + id + QStringLiteral("/accept");
        kase.arm(accept);
        ASSERT_NO_FATAL_FAILURE(acceptFirst());
        ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Esito non confermato")); })) << toastText().toStdString();
        EXPECT_EQ(int(banner->requests().size()), before) << "not shown paid before the backend said so";
        settle();
        ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("packRequestUnconfirmedVerify")) != nullptr; }));
        EXPECT_EQ(buttons(QStringLiteral("packRequestAccept")).size(), before - 1) << "no second Incassato on that card";
        if (kase.applied && std::string(kase.what) == "lost answer") shotSizes(QStringLiteral("desk-pack-request-unconfirmed"));
        press(QStringLiteral("packRequestUnconfirmedVerify"));
        if (kase.applied) {
            ASSERT_TRUE(waitToast(QStringLiteral("Verificato: l'incasso risulta registrato e il pacchetto attivato.")));
            EXPECT_EQ(int(banner->requests().size()), before - 1);
            EXPECT_EQ(backend.count(kPost, accept), 1) << "read, never sent again";
        } else {
            ASSERT_TRUE(waitToast(QStringLiteral("Verificato: l'incasso non risulta registrato. Premi «Incassato» per registrarlo.")));
            settle();
            ASSERT_NO_FATAL_FAILURE(acceptFirst());
            ASSERT_TRUE(waitUntil([&] { return int(banner->requests().size()) == before - 1; }));
            EXPECT_TRUE(toastText().endsWith(QStringLiteral("attivato, incasso registrato"))) << toastText().toStdString();
            const QList<fake::RecordedRequest> sent = backend.requests(kPost, accept);
            ASSERT_EQ(sent.size(), 2);
            const QString key = sent.first().jsonObject().value("idempotency_key").toString();
            EXPECT_FALSE(key.isEmpty());
            EXPECT_EQ(sent.last().jsonObject().value("idempotency_key").toString(), key) << "the retry sends the same key";
        }
        EXPECT_EQ(backend.appliedKeys(kPost, accept), 1) << "recorded once";
        EXPECT_FALSE(c().read(moneyIntentsProvider)->contains(pt_pack_requests::acceptIntent(id))) << "the intent ends once settled";
    }
}

// The cash is taken and the backend records it, its answer is lost, and the
// program stops before anyone presses "Verifica". Started again, the desk
// reads the pending requests: that request no longer waits, so its sale was
// taken, and its intent ends there rather than staying not known for ever
// with no card left to settle it. One still waiting stays for its "Verifica".
TEST_F(DeskRequestsTest, APackSaleTakenWhileItsAnswerWasLostEndsWhenTheRequestsAreReadAfterARestart) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    auto* banner = new PendingPackRequestsBanner(c());
    place(banner);
    ASSERT_TRUE(waitUntil([&] { return banner->requests().size() == 3; }));
    const QString taken = json::textOf(banner->requests().at(0).value("id"));
    const QString waiting = json::textOf(banner->requests().at(1).value("id"));
    const QString takenPath = QStringLiteral("/api/staff/pt-packs/requests/") + taken + QStringLiteral("/accept");
    const QString waitingPath = QStringLiteral("/api/staff/pt-packs/requests/") + waiting + QStringLiteral("/accept");
    // One sale the backend took (its answer dropped), one it never saw.
    backend.faultAfterApplying(kPost, takenPath, fake::AfterApply::drop);
    ASSERT_NO_FATAL_FAILURE(acceptFirst());
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Esito non confermato")); })) << toastText().toStdString();
    settle();
    backend.script(kPost, waitingPath, Reply::dropped(), 1);
    ASSERT_NO_FATAL_FAILURE(acceptFirst());
    ASSERT_TRUE(waitUntil([&] { return c().read(moneyIntentsProvider)->unknown(pt_pack_requests::acceptIntent(waiting)); }));
    ASSERT_TRUE(c().read(moneyIntentsProvider)->unknown(pt_pack_requests::acceptIntent(taken)));
    ASSERT_EQ(backend.appliedKeys(kPost, takenPath), 1);
    ASSERT_EQ(backend.appliedKeys(kPost, waitingPath), 0);

    closeWindow();
    session->restart();
    session->settled();
    window = std::make_unique<QWidget>();
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    const std::shared_ptr<MoneyIntentStore> kept = c().read(moneyIntentsProvider);
    ASSERT_TRUE(kept->unknown(pt_pack_requests::acceptIntent(taken))) << "kept on disk through the restart";
    const int readsBefore = backend.count(QStringLiteral("GET"), QStringLiteral("/api/staff/pt-packs/requests"));
    auto* again = new PendingPackRequestsBanner(c());
    place(again);
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("GET"), QStringLiteral("/api/staff/pt-packs/requests")) > readsBefore && again->requests().size() == 2; }));
    settle();
    EXPECT_FALSE(kept->contains(pt_pack_requests::acceptIntent(taken))) << "its request is gone: the sale was taken, the intent ends";
    EXPECT_TRUE(kept->unknown(pt_pack_requests::acceptIntent(waiting))) << "still waiting: not known until its Verifica";
    EXPECT_EQ(backend.count(kPost, takenPath), 1) << "settled by the read, never sent again";
    EXPECT_EQ(backend.appliedKeys(kPost, takenPath), 1) << "recorded once";
    // The one still waiting shows its notice and settles by its "Verifica".
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("packRequestUnconfirmedVerify")) != nullptr; }));
    press(QStringLiteral("packRequestUnconfirmedVerify"));
    ASSERT_TRUE(waitToast(QStringLiteral("Verificato: l'incasso non risulta registrato. Premi «Incassato» per registrarlo.")));
    EXPECT_EQ(backend.count(kPost, waitingPath), 1);
}

TEST_F(DeskRequestsTest, TransfersAndInvitations) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    auto* transfers = new PendingTransfersBanner(c());
    place(transfers);
    auto* invites = new OutgoingInvitesChip(c());
    place(invites);
    ASSERT_TRUE(waitUntil([&] { return texts(QStringLiteral("transferName")).size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return !texts(QStringLiteral("outgoingInvitesText")).isEmpty(); }));
    EXPECT_EQ(texts(QStringLiteral("outgoingInvitesText")).first(), QStringLiteral("Inviti inviati: 1 in attesa"));
    EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("transferNote")).size(), 1) << "an empty note has no box";
    shot(QStringLiteral("desk-transfers"));

    backend.script(kPost, QStringLiteral("/api/staff/approve-transfer/tr-31"), Reply::detail(500, QStringLiteral("no")), 1);
    buttons(QStringLiteral("transferApprove")).first()->activate();
    ASSERT_TRUE(waitToast(QStringLiteral("Errore nell'approvazione")));
    settle();
    buttons(QStringLiteral("transferApprove")).first()->activate();
    ASSERT_TRUE(waitToast(QStringLiteral("Trasferimento di Irene Pellegrini approvato")));
    ASSERT_TRUE(waitUntil([&] { return texts(QStringLiteral("transferName")) == QStringList{QStringLiteral("Jacopo Sartori")}; }));
    buttons(QStringLiteral("transferReject")).first()->activate();
    ASSERT_TRUE(waitToast(QStringLiteral("Trasferimento rifiutato")));
    EXPECT_EQ(backend.requests(kPost, QStringLiteral("/api/staff/reject-transfer/tr-32")).first().jsonObject(), (QJsonObject{{"note", ""}}));
    ASSERT_TRUE(waitUntil([&] { return !transfers->isVisible(); }));

    // The invitations bar opens the list of invitations in progress.
    QWidget* bar = shown<QWidget>(QStringLiteral("outgoingInvitesBar"));
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton);
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("outgoingInviteName")));
    EXPECT_EQ(shownText(QStringLiteral("outgoingInviteName")), QStringLiteral("Stefano Longo"));
}

// At the sign-in the desk's lists come in the same few turns as the page's
// first paint: each banner makes its cards on a turn after the one its list
// arrived in, and no two banners make theirs on one turn (every banner's
// cards, their layout and a paint of the window in one turn went over a
// frame at the large gym).
TEST_F(DeskRequestsTest, EachBannerMakesItsCardsOnATurnOfItsOwn) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    auto* holder = new QWidget();
    auto* column = new QVBoxLayout(holder);
    auto* transfers = new PendingTransfersBanner(c());
    auto* packs = new PendingPackRequestsBanner(c());
    auto* invites = new OutgoingInvitesChip(c());
    column->addWidget(transfers);
    column->addWidget(packs);
    column->addWidget(invites);
    (window->layout() ? static_cast<QVBoxLayout*>(window->layout()) : new QVBoxLayout(window.get()))->addWidget(holder);
    struct Banner {
        const char* name;
        std::function<bool()> listRead;
        std::function<bool()> cardsMade;
        int listPass = -1;
        int cardsPass = -1;
    };
    const auto has = [](QWidget* banner, const char* card) {
        return !banner->findChildren<QWidget*>(QString::fromLatin1(card)).isEmpty();
    };
    const auto read = [this](const core::FutureProvider<QList<QJsonObject>>& list) {
        const core::AsyncValue<QList<QJsonObject>> v = c().read(list);
        return v.hasValue() && !v.value().isEmpty();
    };
    Banner banners[] = {
        {"transfers", [&] { return read(staffPendingTransfersProvider); }, [&] { return has(transfers, "transferRequestCard"); }},
        {"pack requests", [&] { return !packs->requests().isEmpty(); }, [&] { return has(packs, "packRequestCard"); }},
        {"invitations", [&] { return read(staffOutgoingInvitesProvider); }, [&] { return has(invites, "outgoingInvitesBar"); }},
    };
    const auto allMade = [&] {
        return std::all_of(std::begin(banners), std::end(banners), [](const Banner& b) { return b.cardsPass >= 0; });
    };
    // One pass of the event loop at a time (bounded by a generous count).
    for (int pass = 0; pass < 300000 && !allMade(); ++pass) {
        QCoreApplication::processEvents();
        for (Banner& b : banners) {
            if (b.listPass < 0 && b.listRead()) b.listPass = pass;
            if (b.cardsPass < 0 && b.cardsMade()) b.cardsPass = pass;
        }
        QThread::usleep(100);
    }
    for (const Banner& b : banners) {
        SCOPED_TRACE(b.name);
        ASSERT_GE(b.listPass, 0) << "the list never came";
        ASSERT_GE(b.cardsPass, 0) << "the cards were never made";
        EXPECT_GT(b.cardsPass, b.listPass) << "the cards were made on the turn the list arrived";
    }
    EXPECT_NE(banners[0].cardsPass, banners[1].cardsPass) << "transfers and pack requests made on one turn";
    EXPECT_NE(banners[0].cardsPass, banners[2].cardsPass) << "transfers and invitations made on one turn";
    EXPECT_NE(banners[1].cardsPass, banners[2].cardsPass) << "pack requests and invitations made on one turn";
    settle();
    EXPECT_EQ(texts(QStringLiteral("transferName")).size(), 2);
    EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("packRequestCard")).size(), 3);
    EXPECT_EQ(texts(QStringLiteral("outgoingInvitesText")), QStringList{QStringLiteral("Inviti inviati: 1 in attesa")});
}

// With the page's fills, lists read together make the banners' cards one a
// turn, each shown in the turn that makes it (left to Qt, cards put in a
// shown banner wait for a queued call and are shown, polished and sized in
// the pass that lays the page out and paints it), and each made only after
// the window has painted the card before: no pass shows or makes cards with
// the window's paint of others (at the narrow desk's sign-in such passes
// went over a frame). The cards keep their places in the Tab order.
TEST_F(DeskRequestsTest, EachCardIsShownInItsTurnAfterTheWindowPaintedTheOneBefore) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    auto* holder = new QWidget();
    auto* column = new QVBoxLayout(holder);
    auto* fills = new DeskRequestFills(holder);
    auto* transfers = new PendingTransfersBanner(c(), fills);
    auto* packs = new PendingPackRequestsBanner(c(), fills);
    auto* invites = new OutgoingInvitesChip(c(), fills);
    column->addWidget(transfers);
    column->addWidget(packs);
    column->addWidget(invites);
    static const char* const kCards[] = {"transferRequestCard", "packRequestCard", "outgoingInvitesBar"};
    testsupport::WaitingShowWatch watch;
    watch.root = holder;
    watch.window = window.get();
    for (const char* name : kCards) watch.names.append(QLatin1String(name));
    qApp->installEventFilter(&watch);
    (window->layout() ? static_cast<QVBoxLayout*>(window->layout()) : new QVBoxLayout(window.get()))->addWidget(holder);
    const auto cards = [&] {
        qsizetype n = 0;
        for (const char* name : kCards) n += holder->findChildren<QWidget*>(QLatin1String(name)).size();
        return int(n);
    };
    // Two transfers, three pack requests, the invitations' bar.
    const int all = 6;
    QList<int> paintPasses;  // the passes in which the window painted
    QList<int> cardPasses;   // the passes that made cards, once per card
    // One pass of the event loop at a time (bounded by a generous count).
    for (int pass = 0; pass < 300000 && cards() < all; ++pass) {
        const int paintsBefore = watch.paints;
        const int cardsBefore = cards();
        QCoreApplication::processEvents();
        if (watch.paints != paintsBefore) paintPasses.append(pass);
        for (int made = cardsBefore; made < cards(); ++made) cardPasses.append(pass);
        QThread::usleep(100);
    }
    ASSERT_EQ(cards(), all) << "a banner never made its cards";
    settle();
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(watch.waiting.isEmpty()) << "cards made in one turn and shown in a later one: " << watch.waiting.join(QStringLiteral(", ")).toStdString();
    ASSERT_EQ(cardPasses.size(), all);
    for (int i = 1; i < all; ++i) {
        const int before = cardPasses.at(i - 1);
        const int at = cardPasses.at(i);
        EXPECT_TRUE(std::any_of(paintPasses.begin(), paintPasses.end(), [&](int p) { return p > before && p < at; }))
            << "card " << i + 1 << " made (pass " << at << ") before the window painted card " << i << " (pass " << before
            << "; paints in passes " << testing::PrintToString(paintPasses) << ")";
    }
    EXPECT_EQ(texts(QStringLiteral("transferName")).size(), 2);
    EXPECT_EQ(texts(QStringLiteral("outgoingInvitesText")), QStringList{QStringLiteral("Inviti inviati: 1 in attesa")});
    // Every card shown, and the buttons met in the page's order by Tab: the transfers', the pack requests', the invitations' bar.
    for (const char* name : kCards)
        for (QWidget* card : holder->findChildren<QWidget*>(QLatin1String(name))) EXPECT_TRUE(card->isVisible()) << name;
    QList<QWidget*> chain;
    for (QWidget* w = holder->nextInFocusChain(); w && w != holder && chain.size() < 5000; w = w->nextInFocusChain())
        if (w->isVisible() && w->focusPolicy() & Qt::TabFocus && holder->isAncestorOf(w)) chain.append(w);
    QStringList order;
    for (QWidget* w : chain) order.append(w->objectName());
    EXPECT_EQ(order, (QStringList{QStringLiteral("transferReject"), QStringLiteral("transferApprove"), QStringLiteral("transferReject"),
                                  QStringLiteral("transferApprove"), QStringLiteral("packRequestDecline"), QStringLiteral("packRequestAccept"),
                                  QStringLiteral("packRequestDecline"), QStringLiteral("packRequestAccept"), QStringLiteral("packRequestDecline"),
                                  QStringLiteral("packRequestAccept"), QStringLiteral("outgoingInvitesBar")}))
        << order.join(QLatin1Char(' ')).toStdString();
}

// A banner its list shows makes its first card after the window's paint
// that is due then (at the sign-in the lists come with the page's other
// answers, whose paint was waiting): left on the next turn, the card was
// made, shown and laid out in the pass of that paint, one stretch over a
// frame at the narrow desk's sign-in. A pass makes cards or paints the
// window, never both.
TEST_F(DeskRequestsTest, ABannersFirstCardWaitsForThePaintDueWhenItsListArrives) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    auto* holder = new QWidget();
    auto* column = new QVBoxLayout(holder);
    auto* fills = new DeskRequestFills(holder);
    auto* transfers = new PendingTransfersBanner(c(), fills);
    column->addWidget(transfers);
    // What the page holds under its banners.
    column->addWidget(new QLabel(QStringLiteral("Clienti")));
    (window->layout() ? static_cast<QVBoxLayout*>(window->layout()) : new QVBoxLayout(window.get()))->addWidget(holder);
    int paints = 0;
    struct Paints : QObject {
        QWidget* window = nullptr;
        int* count = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == window && event->type() == QEvent::UpdateRequest) ++*count;
            return false;
        }
    } watch;
    watch.window = window.get();
    watch.count = &paints;
    window->installEventFilter(&watch);
    // Another answer of the same turn changes the page: a paint is due.
    bool listCame = false;
    c().watch(staffPendingTransfersProvider, holder, [&](const core::AsyncValue<QList<QJsonObject>>& v) {
        if (!v.hasValue() || v.value().isEmpty() || listCame) return;
        listCame = true;
        window->update();
    });
    const auto cards = [&] { return int(holder->findChildren<QWidget*>(QStringLiteral("transferRequestCard")).size()); };
    QList<int> paintPasses;
    QList<int> cardPasses;
    // One pass of the event loop at a time (bounded by a generous count).
    for (int pass = 0; pass < 300000 && cards() < 2; ++pass) {
        const int paintsBefore = paints;
        const int cardsBefore = cards();
        QCoreApplication::processEvents();
        if (paints != paintsBefore) paintPasses.append(pass);
        for (int made = cardsBefore; made < cards(); ++made) cardPasses.append(pass);
        QThread::usleep(100);
    }
    window->removeEventFilter(&watch);
    ASSERT_TRUE(listCame) << "the transfers never came";
    ASSERT_EQ(cards(), 2) << "the banner never made its cards";
    for (int i = 0; i < cardPasses.size(); ++i)
        EXPECT_FALSE(paintPasses.contains(cardPasses.at(i)))
            << "card " << i + 1 << " made in the pass of a paint (pass " << cardPasses.at(i) << "; paints in passes "
            << testing::PrintToString(paintPasses) << ")";
    ASSERT_FALSE(paintPasses.isEmpty());
    EXPECT_LT(paintPasses.first(), cardPasses.first()) << "the first card came before the paint that was due";
    settle();
    EXPECT_EQ(texts(QStringLiteral("transferName")).size(), 2);
    EXPECT_TRUE(transfers->isVisible());
}

TEST_F(DeskRequestsTest, TheJoinQrCodeHoldsTheJoinLink) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    testsupport::Pending<std::monostate> shownQr;
    testsupport::start(showJoinQrCodeDialog(window.get(), c()), shownQr);
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("joinQrImage")));
    settle();
    QLabel* image = shown<QLabel>(QStringLiteral("joinQrImage"));
    const QString expected = ApiConfig::baseUrl() + QStringLiteral("/join/G1");
    EXPECT_EQ(image->property("link").toString(), expected);
    QImage drawn(image->size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    image->render(&drawn);
    const QList<DecodedCode> codes = readBarcodes(drawn);
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes.first().text, expected);
    EXPECT_FALSE(expected.endsWith(QLatin1Char('/')));
    EXPECT_EQ(shownText(QStringLiteral("joinQrCode")), QStringLiteral("G1"));
    shot(QStringLiteral("desk-join-qr"));

    closeWindow();
    window = std::make_unique<QWidget>();
    window->resize(1000, 700);
    window->show();
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/staff/gym-info"), Reply::json(QJsonObject{{"name", "Movara"}}), 1);
    testsupport::Pending<std::monostate> noCode;
    testsupport::start(showJoinQrCodeDialog(window.get(), c()), noCode);
    ASSERT_TRUE(waitToast(QStringLiteral("Nessun codice palestra configurato")));
    EXPECT_FALSE(shown<QLabel>(QStringLiteral("joinQrImage")));
}

}  // namespace staff_desk_requests_test
