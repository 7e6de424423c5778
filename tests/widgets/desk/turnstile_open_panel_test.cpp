// The desk's turnstile panel: what each answer of the controller shows, how
// the device list is read (and that only the newest read is applied), the
// 6 s outcome on the program clock, the compact layout, that opening
// fails closed until the user's "checkin" right is known.

#include "widgets/desk/turnstile_open_panel.h"

#include "core/http_types.h"
#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "providers/staff_data_providers.h"
#include "providers/staff_permissions_provider.h"
#include "services/staff_service.h"
#include "support/fake_backend.h"
#include "support/fake_desk_devices.h"
#include "widgets/account_sheets_fixture.h"

#include <QAction>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

namespace turnstile_open_panel_test {

using testsupport::waitUntil;

using Tone = TurnstileOpenPanel::Tone;
using fake::FakeTurnstile;

// Checks how a reply or a thrown error becomes a tone and a text, then drives the whole panel
// against a fake backend. The first test needs no window; the others sign in, put a panel into the
// fixture's window and read its rows back by object name. Openings and reads run detached, so the
// tests wait for a state or settle before they look at the labels. The fixture's clock decides
// when an outcome line goes. The panels share one window, so a test that makes several deletes the
// panel and its layout before the next one.
std::exception_ptr httpFailure(std::optional<QJsonValue> body, int status = 409) {
    std::optional<http::HttpResponse> reply;
    // No body means no response at all, which is reported as a connection error. With a body the
    // error is a badResponse that carries the status, 409 unless the caller gives another.
    if (body) {
        reply.emplace();
        reply->statusCode = status;
        reply->data = *body;
    }
    return std::make_exception_ptr(http::HttpError(body ? http::ErrorKind::badResponse : http::ErrorKind::connectionError, {}, reply,
                                                   QStringLiteral("failed")));
}

TEST(TurnstileOutcomes, OnlyABooleanOkOpens) {
    // The rows separate the two ways to fail. A boolean false is a verdict and gives a warning,
    // with the message if there is one; a missing "ok", the string "true" or the number 1 is no
    // verdict and gives an error, even beside a status of "opened".
    const struct {
        QJsonObject reply;
        Tone tone;
        const char* text;
    } replies[] = {
        {{{"ok", true}}, Tone::ok, "Tornello aperto"},
        {{{"ok", true}, {"message", "Benvenuta"}}, Tone::ok, "Benvenuta"},
        {{{"ok", false}, {"status", "sent"}}, Tone::warn, "Apertura non riuscita, riprova"},
        {{{"ok", false}, {"status", "sent"}, {"message", "Comando inviato"}}, Tone::warn, "Comando inviato"},
        {{{"status", "opened"}}, Tone::error, "Apertura non riuscita, riprova"},
        {{{"ok", "true"}}, Tone::error, "Apertura non riuscita, riprova"},
        {{{"ok", 1}}, Tone::error, "Apertura non riuscita, riprova"},
        {{}, Tone::error, "Apertura non riuscita, riprova"},
    };
    for (const auto& r : replies) {
        const auto o = TurnstileOpenPanel::outcomeOfReply(r.reply);
        // The reply is printed on a mismatch, since the loop gives no other hint of which row
        // failed.
        EXPECT_EQ(o.tone, r.tone) << QJsonDocument(r.reply).toJson().toStdString();
        EXPECT_EQ(o.text, QString::fromUtf8(r.text));
    }
    // A failure takes its text from the "detail" of the response body; without a response it names
    // the connection instead.
    EXPECT_EQ(TurnstileOpenPanel::outcomeOfFailure(httpFailure(QJsonObject{{"detail", "Varco offline"}})).text, QStringLiteral("Varco offline"));
    EXPECT_EQ(TurnstileOpenPanel::outcomeOfFailure(httpFailure(std::nullopt)).text, QStringLiteral("Nessuna connessione con il server"));
    // A body that is a bare string has no "detail" to read, so the general text stands and "boom"
    // is not shown to the user.
    EXPECT_EQ(TurnstileOpenPanel::outcomeOfFailure(httpFailure(QJsonValue(QStringLiteral("boom")), 500)).text,
              QStringLiteral("Apertura non riuscita, riprova"));
    // An exception that is not an HttpError must still end as an error outcome and not escape.
    EXPECT_EQ(TurnstileOpenPanel::outcomeOfFailure(std::make_exception_ptr(std::runtime_error("x"))).tone, Tone::error);
}

// Holds the helpers that build a panel in the window and look up its rows. The lookups search the
// window and not one panel, so two visible panels with the same device id would be mixed up.
class TurnstilePanelTest : public testsupport::AccountSheetsTest {
protected:
    void TearDown() override {
        // Answers still held are let go first, before the window closes and the base class takes
        // the rest down.
        backend.releaseHeld();
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }
    // Shows the panel at a fixed width and starts it. The window must have no layout when this is
    // called: Qt refuses a second one, and the panel would then not be placed by the new row.
    TurnstileOpenPanel* put(TurnstileOpenPanel* panel, int width = 420) {
        auto* row = new QHBoxLayout(window.get());
        row->setContentsMargins(0, 0, 0, 0);
        // Aligned to the top, so the panel keeps its own height and is not stretched to that of
        // the window.
        row->addWidget(panel, 0, Qt::AlignTop);
        panel->setFixedWidth(width);
        window->show();
        panel->start();
        return panel;
    }
    TurnstileOpenPanel* backendPanel(int width = 420) {
        // Both callbacks copy this shared pointer, so the service lives as long as the panel can
        // call it.
        std::shared_ptr<StaffService> service = c().read(staffServiceProvider);
        auto* panel = new TurnstileOpenPanel([service]() { return service->getTurnstiles(); },
                                             [service](QString id) { return service->openTurnstile(id); }, 6000);
        // The right is bound before start() runs, so the panel does not begin without its link to
        // the user's permissions.
        bindTurnstileOpenRight(panel, c());
        return put(panel, width);
    }
    QWidget* row(const QString& id) const {
        // Hidden rows are passed over, so a device that is in the list but not on screen counts as
        // missing.
        for (QWidget* r : window->findChildren<QWidget*>(QStringLiteral("turnstileRow")))
            if (r->isVisible() && r->property("deviceId").toString() == id) return r;
        return nullptr;
    }
    // Gives an empty string for a missing row, a missing label and a hidden label alike. A
    // comparison with real text therefore fails cleanly in all three cases instead of following a
    // null pointer.
    QString rowText(const QString& id, const char* name) const {
        QWidget* r = row(id);
        QLabel* l = r ? r->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return l && l->isVisible() ? l->text() : QString();
    }
    // Null when the row is not shown, so callers assert it before they use it.
    AppActionButton* button(const QString& id) const {
        QWidget* r = row(id);
        return r ? r->findChild<AppActionButton*>(QStringLiteral("turnstileOpen")) : nullptr;
    }
    // A failed ASSERT here returns from this helper only; the test that called it goes on, though
    // it is marked as failed.
    void advance(qint64 ms) { ASSERT_TRUE(testsupport::advanceQuietly(clock, ms, 100)); }
};

TEST_F(TurnstilePanelTest, TheDeviceListSkipsWhatItCannotUseAndTheNewestReadDecides) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    QList<QJsonObject> answers;
    QList<std::shared_ptr<QAction>> gates;
    int calls = 0;
    auto* panel = new TurnstileOpenPanel(
        [&]() -> QCoro::Task<QJsonObject> {
            // The number is taken before the first suspension, so a read keeps its own gate and
            // answer when another read starts while it waits.
            const int n = calls++;
            std::shared_ptr<QAction> gate = gates.value(n);
            // A read with no gate answers at once; one with a gate stays open until the test
            // triggers that action. This lets the test choose the order in which overlapping reads
            // finish.
            if (gate) co_await qCoro(gate.get(), &QAction::triggered);
            co_return answers.value(n);
        },
        [](QString) -> QCoro::Task<QJsonObject> { co_return QJsonObject{{"ok", true}}; }, 6000);
    // A missing key, a null and an empty array must all count as no devices. Each gets a fresh
    // panel that is read once.
    for (const QJsonObject& empty : {QJsonObject{}, QJsonObject{{"devices", QJsonValue()}}, QJsonObject{{"devices", QJsonArray()}}}) {
        answers = {empty};
        gates = {nullptr};
        calls = 0;
        auto* fresh = new TurnstileOpenPanel([&]() -> QCoro::Task<QJsonObject> { co_return answers.value(calls++); },
                                             [](QString) -> QCoro::Task<QJsonObject> { co_return QJsonObject(); }, 6000);
        put(fresh);
        settle();
        EXPECT_EQ(fresh->loadsDone(), 1);
        EXPECT_FALSE(fresh->isVisible()) << "no devices: the panel takes no space";
        delete fresh;
        // The layout goes too, otherwise the next put() could not install its own on the same
        // window.
        delete window->layout();
    }
    // The fresh panels counted on the same variable, so it starts again at 0 to match the three
    // answers below.
    calls = 0;
    // Of the six entries in the first answer two survive: the string, the number, the object
    // without an id and the one with a null id are dropped. The id 7 is kept although it is a
    // number.
    answers = {QJsonObject{{"devices", QJsonArray{"x", 3, QJsonObject{{"name", "Senza id"}}, QJsonObject{{"id", QJsonValue()}},
                                                  QJsonObject{{"id", 7}, {"online", true}}, QJsonObject{{"id", "b"}}}}},
               QJsonObject{{"devices", QJsonArray{QJsonObject{{"id", "old"}}}}}, QJsonObject{{"devices", QJsonArray{QJsonObject{{"id", "new"}}}}}};
    // Read 0 is not gated and fills the panel; reads 1 and 2 wait for their actions.
    gates = {nullptr, std::make_shared<QAction>(), std::make_shared<QAction>()};
    put(panel);
    ASSERT_TRUE(waitUntil([&] { return panel->loadsDone() == 1; }));
    settle();
    QStringList ids;
    // Through QVariant the number 7 becomes "7"; QJsonValue::toString() would give an empty string
    // for it.
    for (const QJsonObject& d : panel->devices()) ids << d.value("id").toVariant().toString();
    EXPECT_EQ(ids, (QStringList{"7", "b"}));
    EXPECT_EQ(rowText("7", "turnstileName"), QStringLiteral("Tornello")) << "no name";
    EXPECT_EQ(rowText("7", "turnstileState"), QStringLiteral("Online"));
    EXPECT_EQ(rowText("b", "turnstileState"), QStringLiteral("Offline")) << "online missing";

    // Two overlapping reads: the older one finishing last changes nothing.
    platform::runDetached(panel->load());
    platform::runDetached(panel->load());
    // Read 2 finishes first and brings "new". Read 1 began earlier and brings "old" afterwards,
    // which must be dropped, so the order of these two triggers is the point of the test.
    gates[2]->trigger();
    settle();
    gates[1]->trigger();
    settle();
    // Asserted, because first() on an empty list is not allowed.
    ASSERT_EQ(panel->devices().size(), 1);
    EXPECT_EQ(panel->devices().first().value("id").toString(), QStringLiteral("new"));
}

TEST_F(TurnstilePanelTest, EachControllerAnswerShowsItsOutcomeForSixSeconds) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    using B = FakeTurnstile::Behaviour;
    // One gate for each behaviour of the fake controller. The last has an empty name, which must
    // fall back to "Tornello" just as a missing one does.
    fake::setTurnstiles(backend.gym(), QStringLiteral("g1"),
                        {{"t-open", "Ingresso", B::opens}, {"t-ack", "Sala corsi", B::acknowledges}, {"t-off", "Spogliatoi", B::offline},
                         {"t-none", "Piscina", B::noAnswer}, {"t-2xx", "", B::noVerdict}});
    TurnstileOpenPanel* panel = backendPanel();
    // The list and the right arrive independently, and open() sends nothing without the right, so
    // both are awaited.
    ASSERT_TRUE(waitUntil([&] { return panel->devices().size() == 5 && panel->mayOpen(); }));
    settle();
    EXPECT_EQ(rowText("t-2xx", "turnstileName"), QStringLiteral("Tornello"));
    EXPECT_EQ(rowText("t-off", "turnstileState"), QStringLiteral("Offline"));
    ASSERT_TRUE(button("t-off") && button("t-off")->isShownEnabled()) << "an offline gate can still be tried";
    const struct {
        const char* id;
        Tone tone;
        const char* text;
    } cases[] = {
        {"t-open", Tone::ok, "Tornello aperto"},
        {"t-ack", Tone::warn, "Comando inviato, il varco non ha confermato"},
        {"t-off", Tone::error, "Spogliatoi è offline: controlla la centralina"},
        {"t-none", Tone::error, "Nessuna connessione con il server"},
        {"t-2xx", Tone::error, "Apertura non riuscita, riprova"},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.id);
        const QString id = QString::fromLatin1(cs.id);
        platform::runDetached(panel->open(id));
        // Checked before any wait: the gate must count as opening from the moment of the press,
        // not from the answer.
        EXPECT_TRUE(panel->isOpening(id));
        ASSERT_TRUE(waitUntil([&] { return panel->outcomeOf(id).has_value(); }));
        settle();
        EXPECT_EQ(panel->outcomeOf(id)->tone, cs.tone);
        EXPECT_EQ(rowText(id, "turnstileOutcome"), QString::fromUtf8(cs.text));
    }
    // The first request belongs to t-open, the first case, and its body carries the device id and
    // nothing else.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/kiosk/turnstiles/open")).first().jsonObject(),
              (QJsonObject{{"device_id", "t-open"}}));

    // A second press 3 s into an outcome: the line goes at once and the new one stays a full 6 s.
    advance(6100);
    // 6100 ms is past the 6000 ms the panel was made with, so the outcome of the loop above has
    // gone.
    EXPECT_FALSE(panel->outcomeOf("t-open"));
    platform::runDetached(panel->open("t-open"));
    ASSERT_TRUE(waitUntil([&] { return panel->outcomeOf("t-open").has_value(); }));
    advance(3000);
    // The answer is held so that the state between press and reply can be seen: no outcome,
    // "Apertura…" and a disabled button.
    backend.setAnswersHeld(true, QStringLiteral("/api/kiosk/turnstiles/open"));
    platform::runDetached(panel->open("t-open"));
    settle();
    EXPECT_FALSE(panel->outcomeOf("t-open")) << "the old outcome goes at once";
    EXPECT_EQ(rowText("t-open", "turnstileState"), QString::fromUtf8("Apertura…"));
    EXPECT_FALSE(button("t-open")->isShownEnabled());
    // Holding is switched off and the waiting answer is then released, which lets the second
    // opening finish.
    backend.setAnswersHeld(false, QStringLiteral("/api/kiosk/turnstiles/open"));
    backend.releaseHeld(QStringLiteral("/api/kiosk/turnstiles/open"));
    ASSERT_TRUE(waitUntil([&] { return panel->outcomeOf("t-open").has_value(); }));
    // Now 3000 + 3500 = 6500 ms have passed since the first outcome, so its timer would have
    // fired, while the second outcome is only 3500 ms old.
    advance(3500);
    EXPECT_TRUE(panel->outcomeOf("t-open")) << "the first timer no longer removes it";
    // 3500 + 2600 = 6100 ms after the second outcome, its own time is up.
    advance(2600);
    EXPECT_FALSE(panel->outcomeOf("t-open"));
}

TEST_F(TurnstilePanelTest, BelowThreeHundredPixelsTheButtonGoesUnderTheName) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    const QString longName = QStringLiteral("Tornello dell'ingresso principale lato parcheggio coperto, piano terra");
    fake::setTurnstiles(backend.gym(), QStringLiteral("g1"), {{"t-long", longName, FakeTurnstile::Behaviour::opens}});
    // 299 is the last compact width and 300, the first in the loop, is already wide, so the pair
    // pins the limit.
    TurnstileOpenPanel* panel = backendPanel(299);
    ASSERT_TRUE(waitUntil([&] { return !panel->devices().isEmpty(); }));
    settle();
    EXPECT_TRUE(panel->compact());
    for (int width : {300, 420}) {
        SCOPED_TRACE(width);
        // The same panel is widened, so it must also leave the compact layout, not just choose one
        // when it is made.
        panel->setFixedWidth(width);
        settle();
        EXPECT_FALSE(panel->compact());
        // A long name is cut at the room the row leaves it; the button keeps its place in the row.
        QWidget* r = row("t-long");
        ASSERT_TRUE(r && button("t-long"));
        // Mapped into the row's coordinates, because a widget's own position is relative to its
        // direct parent and could not be compared with the name's.
        const QRect buttonBox(button("t-long")->mapTo(r, QPoint(0, 0)), button("t-long")->size());
        EXPECT_LE(buttonBox.right(), r->width()) << "the button stays inside the row";
        auto* name = r->findChild<QLabel*>(QStringLiteral("turnstileName"));
        ASSERT_TRUE(name);
        // The character is the ellipsis, which shows that the label's text itself was shortened.
        EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
        EXPECT_LE(QRect(name->mapTo(r, QPoint(0, 0)), name->size()).right(), buttonBox.left()) << "the name ends before the button";
    }
}

TEST_F(TurnstilePanelTest, OpeningFailsClosedUntilTheCheckinRightIsKnown) {
    const QString mine = QStringLiteral("/api/staff/my-permissions");
    // Without a reply the backend gives its usual answer, which allows opening for this user. A
    // held case stops that answer on its way, so the right stays unknown.
    const struct {
        const char* name;
        std::optional<fake::Reply> reply;
        bool held;
        bool allowed;
        const char* reason;
    } cases[] = {
        {"checkin at edit", std::nullopt, false, true, ""},
        {"checkin only seen", fake::Reply::json(QJsonObject{{"permissions", QJsonObject{{"checkin", "view"}}}}), false, false,
         "Per aprire i tornelli serve il permesso Modifica su Ingressi."},
        {"the rights could not be read", fake::Reply::detail(500, QStringLiteral("x")), false, false,
         "Permessi non disponibili: i tornelli restano chiusi finché non li rileggo."},
        {"the rights are loading", std::nullopt, true, false, "Verifico i permessi…"},
    };
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        // Scripted for one request, so the next case is not answered with it.
        if (cs.reply) backend.script(QStringLiteral("GET"), mine, *cs.reply, 1);
        if (cs.held) backend.setAnswersHeld(true, mine);
        c().invalidate(myStaffPermissionsProvider);  // read again, as after a new sign-in
        TurnstileOpenPanel* panel = backendPanel();
        // Only the list is awaited here. It arrives even while the permissions are held, since the
        // hold covers their path alone.
        ASSERT_TRUE(waitUntil([&] { return !panel->devices().isEmpty(); }));
        settle();
        EXPECT_EQ(panel->mayOpen(), cs.allowed);
        const QString gate = panel->devices().first().value("id").toString();
        ASSERT_TRUE(button(gate));
        EXPECT_EQ(button(gate)->isShownEnabled(), cs.allowed);
        EXPECT_EQ(panel->refusalReason(), QString::fromUtf8(cs.reason));
        // Counted before the attempt, so the check compares with this number and not with zero.
        const int posts = backend.count(QStringLiteral("POST"), QStringLiteral("/api/kiosk/turnstiles/open"));
        if (!cs.allowed) {
            // Calls open() directly and so goes past the disabled button: the panel itself must
            // refuse.
            platform::runDetached(panel->open(gate));
            settle();
            EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/kiosk/turnstiles/open")), posts) << "nothing is sent";
        }
        if (cs.held) {
            backend.setAnswersHeld(false, mine);
            backend.releaseHeld(mine);
            // The same panel must follow the right when it arrives, without being made or started
            // again.
            ASSERT_TRUE(waitUntil([&] { return panel->mayOpen(); })) << "the rights arrive and the buttons open";
        }
        // The old panel must go before the next case, or row() could find its rows, which carry
        // the same ids.
        delete panel;
        delete window->layout();
    }
    // An owner always may.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    TurnstileOpenPanel* owner = backendPanel();
    ASSERT_TRUE(waitUntil([&] { return owner->mayOpen(); }));
}

}  // namespace turnstile_open_panel_test
