// The pending appointment card and the offer badges: the discounted price
// worked out in cents (half a cent away from zero, never below 0), the
// redeemed offer's text, the target picker's unknown id; the card's rows as a
// professional reads them, and its two answers.

#include "widgets/card_payments/pending_appointment_card.h"

#include "../account_sheets_fixture.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "widgets/card_payments/offer_form_widgets.h"
#include "widgets/tinted_box.h"

#include <QJsonArray>

namespace pending_appointment_card_test {

using namespace pending_appointment;

// Feeds discountedCents one appointment per row and compares whole cents, so no floating-point
// tolerance is needed. The checks after the loop cover the helpers that turn cents, prices and
// session data into the card's texts.
TEST(PendingAppointmentRules, DiscountedPricesInCents) {
    struct Case {
        const char* what;
        QJsonValue price;
        QJsonValue offer;
        // An empty optional means there is no discounted price to show, which differs from 0: a
        // discount that eats the whole price still gives a price, 0 cents.
        std::optional<qint64> cents;
    };
    // Takes a QJsonValue rather than a double so that a row can also pass the discount as text.
    const auto percent = [](QJsonValue v) { return QJsonObject{{"discount_type", "percent"}, {"discount_value", v}}; };
    const auto fixed = [](double v) { return QJsonObject{{"discount_type", "fixed"}, {"discount_value", v}}; };
    // Worked rows: 75 % off 1070 cents leaves 267.5, which becomes 268; 12.5 % off 4500 leaves
    // 3937.5, so 3938; 33 % off 99 leaves 66.33, so 66; 4000 less 1035 is 2965. A price of 0, a
    // price or discount held as text, and a discount of 0 or less give no result instead of an
    // unchanged price.
    const QList<Case> cases{
        {"25 % of 40", 40, percent(25), 3000},
        {"75 % of 10.70 lies on a half cent", 10.7, percent(75), 268},
        {"12.5 % of 45", 45, percent(12.5), 3938},
        {"33 % of 0.99", 0.99, percent(33), 66},
        {"fixed 50 above 40", 40, fixed(50), 0},
        {"fixed 10.35 of 40", 40, fixed(10.35), 2965},
        {"more than 100 %", 40, percent(150), 0},
        {"zero discount", 40, percent(0), std::nullopt},
        {"missing value", 40, QJsonObject{{"discount_type", "fixed"}}, std::nullopt},
        {"value as text", 40, percent("10"), std::nullopt},
        {"negative discount", 40, percent(-10), std::nullopt},
        {"no type is a percentage", 40, QJsonObject{{"discount_value", 10}}, 3600},
        {"no offer", 40, QJsonValue(), std::nullopt},
        {"offer not a map", 40, QJsonValue("of-1"), std::nullopt},
        {"price 0", 0, percent(25), std::nullopt},
        {"price as text", "40", percent(25), std::nullopt},
    };
    for (const Case& c : cases) {
        QJsonObject a{{"price", c.price}};
        // A null offer leaves the key out, so "no offer" tests an appointment without
        // "redeemed_offer". The text "of-1" does go in and has to be turned down as not being a
        // map.
        if (!c.offer.isUndefined() && !c.offer.isNull()) a.insert("redeemed_offer", c.offer);
        EXPECT_EQ(discountedCents(a), c.cents) << c.what;
    }
    EXPECT_EQ(euroText(4000), QString::fromUtf8("40,00 €"));
    EXPECT_EQ(euroText(5), QString::fromUtf8("0,05 €"));
    // 10.7 has no exact binary form, so the conversion must still land on 1070; a cent lost here
    // would shift every discount worked out from it.
    EXPECT_EQ(centsOf(10.7), 1070);
    // The underscore of the session type becomes a space. With nothing given, the type falls back
    // to "training" and the separator stays, with its trailing space and no date.
    EXPECT_EQ(subtitleOf(QJsonObject{{"session_type", "personal_training"}, {"date", "2026-03-12"}}),
              QString::fromUtf8("personal training · 2026-03-12"));
    EXPECT_EQ(subtitleOf(QJsonObject()), QString::fromUtf8("training · "));
}

// The text is built from optional parts: a title follows a colon, an amount stands in brackets,
// and either can be missing without leaving its punctuation behind.
TEST(PendingAppointmentRules, RedeemedOfferTexts) {
    using offer_badges::redeemedOfferText;
    struct Case {
        QJsonObject offer;
        const char* text;
    };
    // A fixed amount is written as euros with a decimal comma, a percentage as the bare number,
    // hence "12.5%" with a point. Without a type the value counts as a percentage. A value of 0 or
    // one held as text drops the brackets, and an empty title drops the colon.
    for (const Case& c : {Case{{{"title", ""}, {"discount_type", "fixed"}, {"discount_value", 5}}, "Offerta già applicata in app (5,00 €)"},
                          Case{{{"title", "Porta un amico"}, {"discount_type", "percent"}, {"discount_value", 15}},
                               "Offerta già applicata in app: Porta un amico (15%)"},
                          Case{{{"discount_value", 12.5}}, "Offerta già applicata in app (12.5%)"},
                          Case{{{"discount_type", "fixed"}, {"discount_value", 10}}, "Offerta già applicata in app (10,00 €)"},
                          Case{{{"title", "Estate"}, {"discount_value", 0}}, "Offerta già applicata in app: Estate"},
                          Case{{{"discount_value", "10"}}, "Offerta già applicata in app"},
                          Case{QJsonObject(), "Offerta già applicata in app"}})
        EXPECT_EQ(redeemedOfferText(c.offer), QString::fromUtf8(c.text));
}

// Holds one card at a time in the fixture's window. show() replaces the card, text() reads its
// labels by object name, and the two counters record what the card's callbacks report.
class PendingAppointmentCardTest : public testsupport::AccountSheetsTest {
protected:
    // The card is a child of the window and its callbacks capture this fixture, so the window is
    // closed before the base class takes its own state down.
    void TearDown() override {
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    // Can be called repeatedly within a test: the previous card is deleted first, and on the first
    // call that pointer is null, which delete accepts. No layout manages the card, so it gets a
    // fixed width of 420 and its own preferred height. The answer counters are not reset.
    PendingAppointmentCard* show(const QJsonObject& appointment) {
        delete m_card;
        m_card = new PendingAppointmentCard(appointment, [this] { ++accepted; }, [this] { ++rejected; }, window.get());
        m_card->resize(420, m_card->sizeHint().height());
        m_card->show();
        settle();
        return m_card;
    }
    QString text(const char* name) const {
        auto* l = m_card->findChild<QLabel*>(QLatin1String(name));
        return l && l->isVisibleTo(m_card) ? l->text() : QStringLiteral("<none>");
    }
    int accepted = 0;
    int rejected = 0;
    // A QPointer turns null when the window deletes the card, so a later delete in show() cannot
    // hit a dead object.
    QPointer<PendingAppointmentCard> m_card;
};

TEST_F(PendingAppointmentCardTest, PricesPacksAndAnswers) {
    struct Case {
        const char* what;
        QJsonObject appointment;
        const char* price;       // "<none>": no price shown
        const char* discounted;  // "<none>": no discounted price
        bool pack;
        bool badge;
    };
    const QJsonObject quarter{{"title", "Personal -25%"}, {"discount_type", "percent"}, {"discount_value", 25}};
    // The 0 discount and the fixed 50 on a price of 40 look alike but differ: the first shows the
    // plain price alone, the second strikes it out beside "0,00 €". A pack hides both prices
    // although 45 less a quarter could be worked out, yet keeps the offer's badge.
    const QList<Case> cases{
        {"a quarter off", {{"price", 40}, {"redeemed_offer", quarter}}, "40,00 €", "30,00 €", false, true},
        {"fixed above the price", {{"price", 40}, {"redeemed_offer", QJsonObject{{"discount_type", "fixed"}, {"discount_value", 50}}}},
         "40,00 €", "0,00 €", false, true},
        {"a 0 discount", {{"price", 40}, {"redeemed_offer", QJsonObject{{"discount_value", 0}}}}, "40,00 €", "<none>", false, true},
        {"a pack whatever the price", {{"price", 45}, {"payment_method", "pt_pack"}, {"redeemed_offer", quarter}}, "<none>", "<none>", true, true},
        {"price 0", {{"price", 0}}, "<none>", "<none>", false, false},
        {"no price", {{"payment_method", "card"}}, "<none>", "<none>", false, false},
    };
    for (const Case& c : cases) {
        PendingAppointmentCard* card = show(c.appointment);
        EXPECT_EQ(text("pendingPrice"), QString::fromUtf8(c.price)) << c.what;
        EXPECT_EQ(text("pendingDiscountedPrice"), QString::fromUtf8(c.discounted)) << c.what;
        // Wrapping one side in a string_view compares the characters; two plain char pointers
        // would compare addresses.
        if (c.discounted != std::string_view("<none>")) {
            EXPECT_TRUE(card->findChild<QLabel*>(QStringLiteral("pendingPrice"))->font().strikeOut()) << c.what;
        }
        // Chip and badge are tested for existence, not visibility: the card must not create them
        // at all when they do not apply.
        EXPECT_EQ(card->findChild<PtPackChip*>() != nullptr, c.pack) << c.what;
        EXPECT_EQ(card->findChild<RedeemedOfferBadge*>() != nullptr, c.badge) << c.what;
    }
    show(QJsonObject{{"price", 40}, {"redeemed_offer", quarter}});
    // The title is printed as stored and the amount is added after it, so a title that already
    // names its percentage shows it twice.
    EXPECT_EQ(m_card->findChild<RedeemedOfferBadge*>()->text(), QString::fromUtf8("Offerta già applicata in app: Personal -25% (25%)"));
}

TEST_F(PendingAppointmentCardTest, WhoWhenNotesAndTheTwoAnswers) {
    show(QJsonObject{{"client_name", "giulia Rossi"}, {"date", "2026-03-12"}, {"time", "16:00"}, {"end_time", "17:00"},
                     {"session_type", "valutazione_iniziale"}, {"notes", "Vorrei lavorare sullo squat"}});
    // Only the initial is put in upper case; the name itself stays as the client wrote it.
    EXPECT_EQ(text("pendingInitial"), QStringLiteral("G"));
    EXPECT_EQ(text("pendingClientName"), QStringLiteral("giulia Rossi"));
    EXPECT_EQ(text("pendingSubtitle"), QString::fromUtf8("valutazione iniziale · 2026-03-12"));
    EXPECT_EQ(text("pendingTime"), QStringLiteral("16:00 - 17:00"));
    EXPECT_EQ(text("pendingNotes"), QStringLiteral("Vorrei lavorare sullo squat"));
    EXPECT_TRUE(m_card->findChild<QLabel*>(QStringLiteral("pendingNotes"))->font().italic());
    // One accept and two rejects on the same card: each activation reaches its own callback, and
    // the card does not lock itself after the first answer.
    m_card->findChild<KitPressable*>(QStringLiteral("pendingAccept"))->activate();
    m_card->findChild<KitPressable*>(QStringLiteral("pendingReject"))->activate();
    m_card->findChild<KitPressable*>(QStringLiteral("pendingReject"))->activate();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(rejected, 2);
    // Notes of blanks only count as no notes and hide the row. A missing name falls back to
    // "Cliente", which also supplies the initial, while the time row stays with its bare
    // separator.
    show(QJsonObject{{"notes", "  "}});
    EXPECT_EQ(text("pendingClientName"), QStringLiteral("Cliente"));
    EXPECT_EQ(text("pendingInitial"), QStringLiteral("C"));
    EXPECT_EQ(text("pendingSubtitle"), QString::fromUtf8("training · "));
    EXPECT_EQ(text("pendingNotes"), QStringLiteral("<none>"));
    EXPECT_EQ(text("pendingTime"), QStringLiteral(" - "));
}

TEST_F(PendingAppointmentCardTest, TheDemoTrainersRequestsCarryTheirOffersAndPack) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    const std::shared_ptr<ApiClient> api = c().read(apiClientProvider);
    std::optional<QJsonArray> rows;
    // The coroutine lambda captures nothing and takes its data as parameters, because parameters
    // are copied into the coroutine's frame, while captures would die with the temporary lambda at
    // the end of this statement, before the answer arrives.
    [](std::shared_ptr<ApiClient> a, std::optional<QJsonArray>* out) -> QCoro::Task<void> {
        QCoro::Task<http::HttpResponse> reading = a->get(QStringLiteral("/api/trainer/appointments/pending"));
        const http::HttpResponse r = co_await std::move(reading);
        *out = r.data.toArray();
    }(api, &rows);
    // The optional tells "no answer yet" from "answered with an empty list", which an empty array
    // alone could not.
    ASSERT_TRUE(testsupport::waitUntil([&] { return rows.has_value(); }));
    QStringList seen;
    for (const QJsonValue& v : *rows) {
        show(v.toObject());
        if (m_card->findChild<PtPackChip*>()) seen << QStringLiteral("pack");
        else if (text("pendingDiscountedPrice") != QLatin1String("<none>")) seen << text("pendingPrice") + QLatin1String(" -> ") + text("pendingDiscountedPrice");
        else seen << text("pendingPrice");
    }
    // The lists are compared by position, so the order of the backend's rows counts too. The
    // second row is discounted down to nothing and still shows both prices.
    EXPECT_EQ(seen, (QStringList{QString::fromUtf8("45,00 € -> 38,25 €"), QString::fromUtf8("45,00 € -> 0,00 €"), QStringLiteral("pack"),
                                 QString::fromUtf8("45,00 €"), QString::fromUtf8("60,00 €")}));
}

// A target outside the picker's choices must leave them all unselected instead of falling back to
// one of them. The callback can stay empty since nothing is tapped.
TEST_F(PendingAppointmentCardTest, TheTargetPickerHighlightsNothingForAnUnknownTarget) {
    auto* picker = new OfferTargetPicker(QStringLiteral("gruppo"), {}, window.get());
    picker->show();
    settle();
    int highlighted = 0;
    for (TintedBox* s : picker->findChildren<TintedBox*>())
        if (s->property("selected").toBool()) ++highlighted;
    EXPECT_EQ(highlighted, 0);
}

}  // namespace pending_appointment_card_test
