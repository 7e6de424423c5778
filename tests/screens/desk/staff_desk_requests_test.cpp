// The desk's requests over the demo backend: pack requests paid in cash
// (every button waits while one is decided; a failure keeps the request),
// transfers approved or rejected (the reject body carries an empty note),
// the pending invitations' count, and the join QR code, read back with the
// barcode reader.

#include "screens/desk/staff_desk_requests.h"

#include "../../widgets/account_sheets_fixture.h"
#include "config/api_config.h"
#include "core/json.h"
#include "providers/pt_pack_service_provider.h"
#include "providers/session_providers.h"
#include "services/pt_pack_service.h"
#include "support/fake_backend.h"
#include "utils/barcode_reader.h"

#include <QVBoxLayout>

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
    buttons(QStringLiteral("packRequestAccept")).first()->activate();
    ASSERT_TRUE(backend.waitForRequests(kPost, accept, 1));
    settle();
    for (AppActionButton* b : buttons(QStringLiteral("packRequestAccept")) + buttons(QStringLiteral("packRequestDecline")))
        EXPECT_FALSE(b->isShownEnabled()) << b->label().toStdString();
    EXPECT_EQ(buttons(QStringLiteral("packRequestAccept")).first()->label(), QString::fromUtf8("Attendi…"));
    EXPECT_EQ(buttons(QStringLiteral("packRequestAccept")).last()->label(), QStringLiteral("Incassato"));
    backend.setAnswersHeld(false, accept);
    backend.releaseHeld();
    ASSERT_TRUE(waitToast(QStringLiteral("Pacchetto di Alice Caruso attivato, incasso registrato")));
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

// The cash is taken and the backend records it, but its answer is lost (or
// comes back as a 502): not known, never "failed"; the request stays, and
// "Incassato" again sends the same key, so the payment is recorded once.
TEST_F(DeskRequestsTest, ALostAnswerToAPaidPackRequestIsNotKnownAndTheRetryRecordsItOnce) {
    const struct {
        const char* what;
        fake::AfterApply fault;
    } cases[] = {{"lost answer", fake::AfterApply::drop}, {"502 after applying", fake::AfterApply::badGateway}};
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
        backend.faultAfterApplying(kPost, accept, kase.fault);
        buttons(QStringLiteral("packRequestAccept")).first()->activate();
        ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Esito non confermato")); })) << toastText().toStdString();
        EXPECT_EQ(int(banner->requests().size()), before) << "not shown paid before the backend said so";
        settle();
        buttons(QStringLiteral("packRequestAccept")).first()->activate();
        ASSERT_TRUE(waitUntil([&] { return int(banner->requests().size()) == before - 1; }));
        EXPECT_TRUE(toastText().endsWith(QStringLiteral("attivato, incasso registrato"))) << toastText().toStdString();
        const QList<fake::RecordedRequest> sent = backend.requests(kPost, accept);
        ASSERT_EQ(sent.size(), 2);
        const QString key = sent.first().jsonObject().value("idempotency_key").toString();
        EXPECT_FALSE(key.isEmpty());
        EXPECT_EQ(sent.last().jsonObject().value("idempotency_key").toString(), key) << "the retry sends the same key";
        EXPECT_EQ(backend.appliedKeys(kPost, accept), 1) << "recorded once";
        EXPECT_FALSE(c().read(moneyIntentsProvider)->contains(pt_pack_requests::acceptIntent(id))) << "the intent ends once confirmed";
    }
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
