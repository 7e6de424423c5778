#pragma once
// The booking wizard opened the way the program opens it
// (showBookAppointmentSheet) over a window holding a root navigator, for the
// demo client on the fake backend: walking the steps, reading what the form
// shows, and the requests the wizard sent.

#include "widgets/account_sheets_fixture.h"

#include "core/router.h"
#include "core/navigator_key.h"
#include "core/wall_clock.h"
#include "providers/client_data_providers.h"
#include "support/lost_reply.h"
#include "widgets/app_button.h"
#include "widgets/booking/book_appointment_sheet.h"
#include "widgets/date_picker.h"
#include "widgets/external_links.h"
#include "widgets/shell/surface_openers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace testsupport {

inline const QString kMarcoId = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
inline const QString kSaraId = QStringLiteral("g1-team-1");
inline const QString kFrancescaId = QStringLiteral("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03");

class BookAppointmentTest : public AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        window->resize(1440, 900);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        root = new core::Navigator(nullptr, window.get());
        column->addWidget(root);
        root->pushPage(new QLabel(QStringLiteral("home")));
        globalNavigatorKey().attach(root);
        setExternalUrlOpenerForTesting([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        // The client's profile, as the home holds it (the type step reads it).
        c().watch(clientDataProvider, window.get(), [](const auto&) {});
        ASSERT_TRUE(waitUntil([&] { return c().read(clientDataProvider).hasValue(); }));
        settle();
    }
    void TearDown() override {
        setExternalUrlOpenerForTesting({});
        closeWindow();
        globalNavigatorKey().detach(root);
        AccountSheetsTest::TearDown();
    }

    // Opens the wizard and waits for its first look.
    BookAppointmentContent* open(std::optional<QString> offerId = std::nullopt) {
        closed = std::make_unique<Pending<bool>>();
        start([](QWidget* w, core::ProviderContainer* c, std::optional<QString> offer) -> QCoro::Task<bool> {
            co_await showBookAppointmentSheet(w, *c, offer);
            co_return true;
        }(window->findChild<QLabel*>(), &c(), offerId),
              *closed);
        EXPECT_TRUE(waitUntil([&] { return wizard() != nullptr; }));
        settle();
        return wizard();
    }
    BookAppointmentContent* wizard() const { return shown<BookAppointmentContent>(QStringLiteral("bookAppointmentSheet")); }
    bool waitClosed() { return waitUntil([&] { return closed && closed->done; }); }

    // The type step: the cards, then the professionals of the type.
    void chooseType(const QString& key) {
        press(QStringLiteral("bookingType_") + key);
        ASSERT_TRUE(waitUntil([&] { return wizard() && !wizard()->loadingProfessionals(); }));
        settle();
    }
    // Opens the list and picks one; waits for the rate, the pack lookup and the plans.
    void chooseProfessional(const QString& id, bool plansExpected = true) {
        ASSERT_TRUE(wizard());
        if (!shown<KitPressable>(QStringLiteral("bookingProfessional_") + id) || !wizard()->professionalListOpen())
            press(QStringLiteral("bookingProfessionalField"));
        press(QStringLiteral("bookingProfessional_") + id);
        ASSERT_TRUE(waitUntil([&] {
            BookAppointmentContent* w = wizard();
            return w && w->selectedProfessionalId() == id && w->sessionRate().has_value() && !w->checkingPackCoverage() &&
                   (!plansExpected || w->trainerPlans().has_value());
        }));
        settle();
    }
    // The date field and its calendar; waits for the free slots of the day.
    void chooseDay(const QDate& day) {
        press(QStringLiteral("bookingDateField"));
        AppDatePicker* picker = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (picker = shown<AppDatePicker>(QStringLiteral("appDatePicker"))) != nullptr; }));
        picker->chooseDay(day);
        picker->confirm();
        ASSERT_TRUE(waitUntil([&] { return wizard() && wizard()->selectedDate() == day && !wizard()->loadingSlots(); }));
        settle();
    }
    // The first free slot the wizard shows.
    QString firstFreeSlot() const {
        for (const QJsonObject& s : wizard()->slots())
            if (s.value(QStringLiteral("available")).toBool()) return s.value(QStringLiteral("start_time")).toString();
        return QString();
    }
    void chooseSlot(const QString& time) { press(QStringLiteral("bookingSlot_") + time); }
    void writeNotes(const QString& text) {
        auto* notes = shown<QPlainTextEdit>(QStringLiteral("bookingNotes"));
        ASSERT_NE(notes, nullptr);
        notes->setPlainText(text);
    }
    // The demo professionals all have the client's consent already (no consent sheet).
    void trustProfessionals() {
        for (const QString& id : {kMarcoId, kSaraId, kFrancescaId, QStringLiteral("g1-team-4"), QStringLiteral("g1-team-2")})
            backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/consent/check/") + id,
                           fake::Reply::json(QJsonObject{{"professional_id", id}, {"has_consent", true}}));
    }
    // Agrees to share every kind of data when the consent sheet asks.
    void agreeToShareData() {
        ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("consentSelectAll")));
        press(QStringLiteral("consentSelectAll"));
        press(QStringLiteral("consentConfirm"));
    }
    // The next day from tomorrow on that is a weekday (the demo professionals work then).
    static QDate nextWeekday(int from = 1) {
        QDate d = core::currentDate().addDays(from);
        while (d.dayOfWeek() > 5) d = d.addDays(1);
        return d;
    }
    // A weekday after every day an earlier call of this test gave: bookings of
    // one test never meet on a day, whatever slots the date leaves free.
    QDate unusedWeekday() {
        const int from = m_lastBookedDay.isValid() ? int(core::currentDate().daysTo(m_lastBookedDay)) + 1 : 1;
        m_lastBookedDay = nextWeekday(from);
        return m_lastBookedDay;
    }
    QDate m_lastBookedDay;
    QString text(const QString& name) const {
        auto* l = shown<QLabel>(name);
        return l ? l->text() : QString();
    }
    QString notes() const {
        auto* n = shown<QPlainTextEdit>(QStringLiteral("bookingNotes"));
        return n ? n->toPlainText() : QStringLiteral("<none>");
    }
    QStringList texts(const QString& name) const {
        QStringList out;
        for (QLabel* l : window->findChildren<QLabel*>(name))
            if (l->isVisible()) out << l->text();
        return out;
    }
    QList<QJsonObject> bodies(const QString& method, const QString& path) const {
        QList<QJsonObject> out;
        for (const fake::RecordedRequest& r : backend.requests(method, path)) out << r.json().toObject();
        return out;
    }

    // The title of the purchase modal shown ("Esito non confermato", "Pagamento autorizzato", …); empty: none.
    QString purchaseModalTitle() const { return testsupport::purchaseModalTitle(window.get()); }
    bool purchaseModalIs(const QString& title) {
        return waitUntilAdvancing(clock, [&] { return purchaseModalTitle() == title; }, 500);
    }
    // The label of the modal's retry button ("Verifica" when the outcome is not known); empty: none.
    QString purchaseRetryLabel() const {
        auto* b = shown<AppActionButton>(QStringLiteral("purchaseResultRetry"));
        return b ? b->label() : QString();
    }
    // A page visited as the browser visits it: its HTTP status (0: no answer).
    static int visitPage(const QString& url) {
        QNetworkAccessManager net;
        QNetworkReply* reply = net.get(QNetworkRequest(QUrl(url)));
        const bool done = waitUntil([reply] { return reply->isFinished(); });
        const int status = done ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
        reply->abort();
        delete reply;
        return status;
    }
    // The card checkout page opened last is visited (the demo authorises the
    // card there), the wizard sees it and its success modal is closed.
    void authoriseOpenedCheckout(qsizetype pages = 1) {
        ASSERT_TRUE(waitUntil([&] { return opened.size() == pages; }));
        ASSERT_EQ(visitPage(opened.last()), 200);
        ASSERT_TRUE(purchaseModalIs(QStringLiteral("Pagamento autorizzato")));
        press(QStringLiteral("purchaseSuccessButton"));
    }

    core::Navigator* root = nullptr;
    std::unique_ptr<Pending<bool>> closed;
    QStringList opened;  // links handed to the browser
};

}  // namespace testsupport
