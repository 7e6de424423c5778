// The cards of the coach's proposed actions: what each kind shows and
// offers, that an offer and an automation show the payload that confirming
// sends, that a bulk message shows the recipients it reaches, the verdicts,
// and the banner draft's picture, generated once and kept in the action.

#include "widgets/coach/coach_action_card.h"

#include "providers/coach_chat_notifier.h"
#include "services/veyla_banner_images.h"
#include "support/fake_coach.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/coach/coach_action_previews.h"
#include "widgets/coach/coach_text_view.h"

#include <QJsonArray>
#include <QLabel>
#include <QTest>

using testsupport::waitUntil;

namespace {

class CoachActionCardTest : public testsupport::SessionTest {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no card is built on a
    // session that did not sign in.
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    }
    // The cards go first, because their callbacks point at this fixture and they hold the
    // session's container. The banner pictures, which are shared between cards, are cleared next,
    // and the session ends last.
    void TearDown() override {
        cards.clear();
        clearVeylaBannerImages();
        SessionTest::TearDown();
    }
    // Builds a card the way a chat would, with its own copy of the action, so two cards made from
    // one draft do not write into the same object. The fixture owns the card. The returned pointer
    // stays valid until TearDown even when the vector grows, since only the unique_ptr moves.
    CoachActionCard* card(const QJsonObject& action, const QString& state = coach_state::pending) {
        CoachActionCardArgs args;
        args.action = std::make_shared<QJsonObject>(action);
        args.state = state;
        args.onConfirm = [this] { ++confirms; };
        args.onDismiss = [this] { ++dismissals; };
        // An edit callback is given to this kind alone; the title test expects the edit button
        // exactly there.
        if (action.value("type").toString() == QLatin1String("create_automation")) args.onEdit = [] {};
        args.author = QStringLiteral("marco.bianchi");
        args.container = &session->container();
        args.persist = [this] { ++persists; };
        cards.push_back(std::make_unique<CoachActionCard>(std::move(args)));
        // No layout sizes these cards, so the height is taken from the width by hand.
        cards.back()->resize(560, cards.back()->heightForWidth(560));
        return cards.back().get();
    }
    static QJsonObject of(const char* type) { return fake::FakeCoach::actionOf(QString::fromLatin1(type)); }
    // Looks for a part of any one text of the card. Tests that need a whole text to match call
    // contains on the list of texts instead.
    static bool shows(CoachActionCard* c, const QString& text) {
        for (const QString& t : c->texts())
            if (t.contains(text)) return true;
        return false;
    }
    std::vector<std::unique_ptr<CoachActionCard>> cards;
    // The counters add up over every card of one test. They start at zero each time, because
    // GoogleTest creates a new fixture object for each test.
    int confirms = 0, dismissals = 0, persists = 0;
};

}  // namespace

TEST_F(CoachActionCardTest, EachKindHasItsTitleAndConfirmLabel) {
    struct Case {
        const char* type;
        QString title;
        QString confirm;
    };
    const QList<Case> cases{
        {"send_message", "Messaggio per Giulia Rossi", "Invia"},
        {"send_bulk_message", "Messaggio a 20 iscritti", "Invia a 20"},
        {"create_workout", "Full body principiante  ·  📁 Veyla", "Salva"},
        {"assign_workout", "Assegna \"Forza base A\"", "Assegna a 3"},
        {"create_post", "Anteprima post", "Pubblica"},
        {"create_offer", "Nuova offerta", "Crea offerta"},
        {"open_banner_composer", "Bozza banner", "Apri composer"},
        {"schedule_lesson", "Nuova lezione", "Programma"},
        {"move_lesson", "Sposta lezione", "Sposta"},
        {"cancel_lesson", "Annulla lezione", "Annulla lezione"},
        {"toggle_automation", "Attiva automazione", "Attiva"},
        {"create_automation", "Nuova automazione", "Crea automazione"},
        {"navigate", "Vai alla scheda", "Apri"},
    };
    // Ties the table to the kinds the fake coach knows: a kind added there without a row here
    // fails at once. Only the numbers are compared, not the names.
    ASSERT_EQ(cases.size(), fake::FakeCoach::actionTypes().size());
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.type);
        QJsonObject action = of(tc.type);
        if (QLatin1String(tc.type) == QLatin1String("open_banner_composer")) action.insert("prefill", QJsonObject{});  // no generation here
        CoachActionCard* c = card(action);
        EXPECT_EQ(c->title(), tc.title);
        ASSERT_TRUE(c->confirmButton());
        EXPECT_EQ(c->confirmButton()->label(), tc.confirm);
        EXPECT_EQ(c->editButton() != nullptr, QLatin1String(tc.type) == QLatin1String("create_automation"));
        EXPECT_FALSE(c->verdict());
    }
    // A whole series, and a lesson change's notice phrase.
    QJsonObject series = of("cancel_lesson");
    // The scope alone turns the single cancellation into one of the series, changing title,
    // confirm label and warning together.
    series.insert("scope", "series");
    CoachActionCard* s = card(series);
    EXPECT_EQ(s->title(), "Annulla lezione e successive");
    EXPECT_EQ(s->confirmButton()->label(), "Annulla serie");
    EXPECT_TRUE(shows(s, "interrompe anche tutte le lezioni successive"));
    QJsonObject moved = of("move_lesson");
    // One participant checks the singular form of the notice.
    moved.insert("participants", 1);
    EXPECT_TRUE(shows(card(moved), "1 iscritto verrà avvisato"));
    moved.insert("notify", "true");  // only the boolean counts
    // The participant is still set from the step before, so the changed phrase is due to the
    // notify value alone.
    EXPECT_TRUE(shows(card(moved), "nessun avviso agli iscritti"));
}

TEST_F(CoachActionCardTest, OfferAndAutomationShowWhatConfirmingSends) {
    // The coach's description says one thing, the payload another: the card shows the payload.
    QJsonObject offer = of("create_offer");
    // Qt's JSON objects are values: the nested object read here is a copy, so it is changed and
    // then inserted again. Without that last step the offer would keep its old description.
    QJsonObject preview = offer.value("preview").toObject();
    preview.insert("title", "Titolo della descrizione");
    preview.insert("coupon", "DESCRITTO");
    offer.insert("preview", preview);
    CoachActionCard* o = card(offer);
    EXPECT_TRUE(shows(o, "Porta un amico a settembre"));
    EXPECT_TRUE(shows(o, "AMICO50"));
    EXPECT_FALSE(shows(o, "Titolo della descrizione"));
    EXPECT_FALSE(shows(o, "DESCRITTO"));

    QJsonObject automation = of("create_automation");
    QJsonObject data = automation.value("template_data").toObject();
    // Only the payload's subject is changed. The description keeps its own, so the two differ and
    // the card's choice can be seen.
    data.insert("subject", "Oggetto vero");
    automation.insert("template_data", data);
    CoachActionCard* a = card(automation);
    EXPECT_TRUE(shows(a, "Oggetto vero"));
    EXPECT_TRUE(shows(a, "Bentornato dopo 3 settimane"));
    EXPECT_FALSE(shows(a, "Ci manchi!"));  // the description's subject
}

// A discount reads as the program writes prices and numbers, in the banner
// draft's chips and on the offer's card alike.
TEST_F(CoachActionCardTest, ADiscountReadsAsTheProgramWritesPricesAndNumbers) {
    // A fixed discount has two decimals and a comma, so 5 gives 5,00 € and the string 7.5 gives
    // 7,50 €: the value may arrive as a number or as a string. A percentage is not padded: 20
    // stays 20%, and 12.5 becomes 12,5%.
    const struct {
        const char* type;
        QJsonValue value;
        QString chip;
        QString big;
    } cases[] = {
        {"fixed", 5, QString::fromUtf8("Sconto 5,00 €"), QString::fromUtf8("-5,00 €")},
        {"fixed", QStringLiteral("7.5"), QString::fromUtf8("Sconto 7,50 €"), QString::fromUtf8("-7,50 €")},
        {"percent", 20, QStringLiteral("Sconto 20%"), QStringLiteral("-20%")},
        {"percent", 12.5, QStringLiteral("Sconto 12,5%"), QStringLiteral("-12,5%")},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.chip.toStdString());
        QJsonObject banner = of("open_banner_composer");
        banner.insert("prefill", QJsonObject{});  // no generation here
        QJsonObject preview = banner.value("preview").toObject();
        // The same discount goes into two places, because the banner card reads it from the
        // preview and the offer card from the offer data.
        preview.insert("discount_type", tc.type);
        preview.insert("discount_value", tc.value);
        banner.insert("preview", preview);
        const QStringList bannerTexts = card(banner)->texts();
        // The whole chip has to match, not a part of it, so extra digits or a stray sign would
        // fail.
        EXPECT_TRUE(bannerTexts.contains(tc.chip)) << bannerTexts.join(" | ").toStdString();

        QJsonObject offer = of("create_offer");
        QJsonObject data = offer.value("offer_data").toObject();
        data.insert("discount_type", tc.type);
        data.insert("discount_value", tc.value);
        offer.insert("offer_data", data);
        const QStringList offerTexts = card(offer)->texts();
        EXPECT_TRUE(offerTexts.contains(tc.big)) << offerTexts.join(" | ").toStdString();
    }
}

TEST_F(CoachActionCardTest, ABulkMessageShowsTheTwentyItReaches) {
    // The card names exactly the recipients that confirming reaches: of 24, the first 20 in the
    // list's order. The checks sit on both sides of that limit.
    CoachActionCard* c = card(of("send_bulk_message"));  // 24 recipients
    const QStringList texts = c->texts();
    EXPECT_TRUE(texts.contains("Sara Conti"));
    EXPECT_TRUE(texts.contains("Gabriele Martinelli"));  // the 20th
    EXPECT_FALSE(texts.contains("Camilla Vitale"));     // the 21st
    EXPECT_TRUE(shows(c, "⚠️ Verrà inviato a 20 destinatari in chat. (i primi 20 di 24)"));

    QJsonObject one = of("send_bulk_message");
    // A single recipient must switch both the title and the warning to the singular.
    one.insert("recipients", QJsonArray{QJsonObject{{"id", "a"}, {"name", "Sara Conti"}}});
    CoachActionCard* single = card(one);
    EXPECT_EQ(single->title(), "Messaggio a 1 iscritto");
    EXPECT_TRUE(shows(single, "⚠️ Verrà inviato a 1 destinatario in chat."));
}

TEST_F(CoachActionCardTest, FinishedActionsShowTheirVerdictAndPendingOnesTheirButtons) {
    const QList<QPair<QString, QString>> verdicts{{coach_state::sent, "Fatto"},
                                                  {coach_state::queued, "In coda"},
                                                  {coach_state::refused, "Non inviato: il server l'ha rifiutato."},
                                                  {coach_state::dismissed, "Annullato"},
                                                  {coach_state::expired, "Bozza di prima — chiedi di nuovo a Veyla per rifarla."}};
    for (const auto& [state, text] : verdicts) {
        CoachActionCard* c = card(of("send_message"), state);
        // Stops the test before the label is read, as a card without a verdict returns null here.
        ASSERT_TRUE(c->verdict()) << state.toStdString();
        EXPECT_TRUE(c->verdict()->text().contains(text));
        EXPECT_FALSE(c->confirmButton());
        EXPECT_FALSE(c->dismissButton());
    }
    CoachActionCard* pending = card(of("send_message"));
    QTest::mouseClick(pending->confirmButton(), Qt::LeftButton);
    // The dismiss button is still there after the confirm click: the card leaves the change of
    // state to whoever owns it. Both counters at 1 show that each button runs only its own
    // callback.
    QTest::mouseClick(pending->dismissButton(), Qt::LeftButton);
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(dismissals, 1);

    // A kind outside the role's rights shows no button.
    CoachActionCardArgs args;
    // The arguments are filled by hand because the helper has no way to set the right. This card
    // is a local, so it is gone before TearDown.
    args.action = std::make_shared<QJsonObject>(of("create_offer"));
    args.state = coach_state::pending;
    args.allowed = false;
    CoachActionCard refused(std::move(args));
    EXPECT_FALSE(refused.confirmButton());
    ASSERT_TRUE(refused.verdict());
}

TEST_F(CoachActionCardTest, TheBannerPictureIsGeneratedOnceAndKeptInTheDraft) {
    const QString path = QStringLiteral("/api/coach/generate-banner-image");
    // Already pictured, or failed before: never asked.
    for (const char* key : {"image_url", "image_gen_failed"}) {
        QJsonObject action = of("open_banner_composer");
        QJsonObject prefill = action.value("prefill").toObject();
        // Each key gets the type it has in a real draft: a string for the URL and a boolean for
        // the failure mark.
        prefill.insert(key, QLatin1String(key) == QLatin1String("image_url") ? QJsonValue("http://127.0.0.1:9/b.jpg") : QJsonValue(true));
        action.insert("prefill", prefill);
        CoachActionCard* c = card(action);
        // Lets queued work run first, so that a count of zero means no request was made rather
        // than not yet made.
        QCoreApplication::processEvents();
        EXPECT_EQ(backend.count("POST", path), 0) << key;
        auto* body = c->findChild<CoachBannerCardBody*>();
        ASSERT_TRUE(body);
        EXPECT_FALSE(body->generating());
        if (QLatin1String(key) == QLatin1String("image_gen_failed")) {
            EXPECT_EQ(body->statusText(), QStringLiteral("⚠️ Immagine non generata — la scegli nel composer."));
        }
    }

    // A prompt: one request shared by two cards; the URL lands in the prefill and is saved.
    const QJsonObject draft = of("open_banner_composer");
    CoachActionCard* first = card(draft);
    // Both cards are built before the event loop turns again, so the second arrives while the
    // first one's picture is not ready and has to share its request.
    CoachActionCard* second = card(draft);
    auto* body = first->findChild<CoachBannerCardBody*>();
    ASSERT_TRUE(waitUntil([&] { return !body->generating(); }));
    // Each card keeps its own generating flag, so both are awaited before the requests are
    // counted. The two drafts above made none, which is why the total must be exactly 1.
    ASSERT_TRUE(waitUntil([&] { return !second->findChild<CoachBannerCardBody*>()->generating(); }));
    EXPECT_EQ(backend.count("POST", path), 1);
    const QJsonObject prefill = first->action()->value("prefill").toObject();
    EXPECT_FALSE(prefill.value("image_url").toString().isEmpty());
    // The prompt is removed once the URL is stored, so a card built later from this draft finds a
    // picture and nothing left to generate.
    EXPECT_FALSE(prefill.contains("image_prompt"));
    EXPECT_EQ(body->resolvedImageUrl(), prefill.value("image_url").toString());
    // A lower bound, because both cards report to the same counter and either may save.
    EXPECT_GE(persists, 1);

    // A failed generation is marked in the draft and not tried again by a later card.
    QJsonObject failing = of("open_banner_composer");
    QJsonObject p = failing.value("prefill").toObject();
    // The fake backend answers this prompt with a failure, which the mark checked below confirms.
    p.insert("image_prompt", "#fallisci una palestra");
    failing.insert("prefill", p);
    CoachActionCard* broken = card(failing);
    ASSERT_TRUE(waitUntil([&] { return !broken->findChild<CoachBannerCardBody*>()->generating(); }));
    EXPECT_EQ(broken->action()->value("prefill").toObject().value("image_gen_failed"), QJsonValue(true));
    // The requests so far are taken as the baseline, so the last check concerns only what the
    // later card adds.
    const int asked = backend.count("POST", path);
    CoachActionCardArgs again;
    // This card shares the action object of the broken one instead of a copy, so it sees the
    // failure mark written there.
    again.action = broken->action();
    again.state = coach_state::pending;
    // With the container at hand the card would be able to ask again, so the unchanged count is
    // owed to the mark and not to a missing service.
    again.container = &session->container();
    CoachActionCard later(std::move(again));
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.count("POST", path), asked);
}
