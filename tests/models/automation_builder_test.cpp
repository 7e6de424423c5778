// The automated message's rules: opening a record, the moves between steps,
// the payload in its key order, the summary, token insertion, channels, the
// send hour, offer badges and the zone's texts.

#include "models/automation_builder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace automation_builder_test {

using automations::BuilderState;

// Text that does not parse gives an empty object and no error, so a slip in a row's JSON acts like
// a record without keys.
QJsonObject rec(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// openFrom() puts a record with a known trigger on step 1 and one with an unknown trigger on step
// 0. Absent fields take fixed defaults: threshold 5, enabled, in-app, no send hour. The trigger's
// own threshold is not used here: medical_cert_expiring opens at 5, though picking that trigger by
// hand gives 30.
TEST(AutomationRecord, OpeningARecordReadsItsValuesAndFallsBack) {
    struct Case {
        const char* name;
        const char* json;
        int step;
        // A whole number: a stored 45.7 is cut to 45.
        int threshold;
        bool enabled;
        QStringList channels;
        // Empty means the record has no hour, which is not the same as a stored text; {} in a row
        // is the empty one.
        std::optional<QString> sendHour;
    } cases[] = {
        {"'enabled' stands in for 'is_enabled'", R"({"trigger_type":"days_inactive","enabled":false})", 1, 5, false, {"in_app"}, {}},
        {"'is_enabled' wins", R"({"trigger_type":"days_inactive","is_enabled":true,"enabled":false})", 1, 5, true, {"in_app"}, {}},
        {"neither: enabled", R"({"trigger_type":"days_inactive"})", 1, 5, true, {"in_app"}, {}},
        {"no threshold in the config: 5 even for a 30-day trigger",
         R"({"trigger_type":"medical_cert_expiring","trigger_config":{}})", 1, 5, true, {"in_app"}, {}},
        {"45 days are kept", R"({"trigger_type":"days_inactive","trigger_config":{"days_threshold":45.7}})", 1, 45, true,
         {"in_app"}, {}},
        {"hours before win", R"({"trigger_type":"upcoming_appointment","trigger_config":{"hours_before":12,"days_threshold":3}})",
         1, 12, true, {"in_app"}, {}},
        {"channels in their order", R"({"trigger_type":"payment_failed","delivery_methods":["whatsapp","email"]})", 1, 5, true,
         {"whatsapp", "email"}, {}},
        {"in-app only trigger drops the others",
         R"({"trigger_type":"offer_redeemed","delivery_methods":["email","whatsapp"],"send_hour":"07:15"})", 1, 5, true,
         {"in_app"}, QStringLiteral("07:15")},
        {"unknown trigger: step 0", R"({"trigger_type":"new_client","name":"Benvenuto"})", 0, 5, true, {"in_app"}, {}},
        {"an empty channel list keeps in-app", R"({"trigger_type":"days_inactive","delivery_methods":[]})", 1, 5, true,
         {"in_app"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BuilderState s = BuilderState::openFrom(rec(c.json));
        EXPECT_EQ(s.step, c.step);
        EXPECT_EQ(s.threshold, c.threshold);
        EXPECT_EQ(s.enabled, c.enabled);
        EXPECT_EQ(s.channels, c.channels);
        EXPECT_EQ(s.sendHour, c.sendHour);
    }
    // Without a record the trigger is a null pointer, so code that reads it must allow for null
    // until one is picked.
    const BuilderState fresh = BuilderState::openFrom(std::nullopt);
    EXPECT_EQ(fresh.step, 0);
    EXPECT_EQ(fresh.trigger, nullptr);
    EXPECT_EQ(fresh.channels, QStringList{"in_app"});
}

// selectRecipe() jumps to step 2 and stepBack() walks back from there. Step 1 is visited only when
// the trigger has a threshold, so the path is 2, 1, 0 with one and 2, 0 without. Reaching step 0
// clears the trigger.
TEST(AutomationRecord, TheBackArrowStepsBackByTrigger) {
    for (const automations::Recipe& r : automations::recipes()) {
        SCOPED_TRACE(r.triggerKey.toStdString());
        BuilderState s;
        s.selectRecipe(r);
        ASSERT_EQ(s.step, 2);
        ASSERT_TRUE(s.stepBack(false));
        // The pointer is read unchecked, so each recipe's triggerKey has to name an entry of the
        // trigger table.
        const bool threshold = automations::triggerByKey(r.triggerKey)->hasThreshold;
        EXPECT_EQ(s.step, threshold ? 1 : 0);
        EXPECT_EQ(s.trigger != nullptr, threshold);
        if (threshold) {
            EXPECT_TRUE(s.stepBack(false));
            EXPECT_EQ(s.step, 0);
            EXPECT_EQ(s.trigger, nullptr);
        }
        EXPECT_FALSE(s.stepBack(false)) << "from step 0 the page closes";
    }
    BuilderState proposed = BuilderState::openFrom(rec(R"({"trigger_type":"days_inactive"})"));
    EXPECT_FALSE(proposed.stepBack(true)) << "opened with a record: the arrow closes";
}

// Picking a trigger replaces the message and the threshold, even over typed text, but fills the
// name only when it is empty. Channels stay as chosen unless the trigger is in-app only, which
// cuts them down to in_app.
TEST(AutomationRecord, TriggersAndRecipesSetNameMessageAndChannels) {
    BuilderState s;
    s.name = QStringLiteral("Mio nome");
    s.message = QStringLiteral("testo scritto");
    s.channels = {"email", "whatsapp"};
    s.selectTrigger(*automations::triggerByKey("subscription_expiring"));
    EXPECT_EQ(s.name, QStringLiteral("Mio nome")) << "a typed name survives";
    EXPECT_EQ(s.message, automations::triggerByKey("subscription_expiring")->defaultMessage);
    EXPECT_EQ(s.threshold, 7);
    EXPECT_EQ(s.channels, (QStringList{"email", "whatsapp"}));
    s.selectTrigger(*automations::triggerByKey("event_joined"));
    EXPECT_EQ(s.channels, QStringList{"in_app"});
    BuilderState blank;
    blank.selectTrigger(*automations::triggerByKey("medical_cert_expiring"));
    EXPECT_EQ(blank.name, QStringLiteral("Certificato Medico in Scadenza"));
    EXPECT_EQ(blank.threshold, 30);
    BuilderState recipe;
    recipe.channels = {"email"};
    // Relies on the recipe at index 1 having no threshold of its own; reordering recipes() changes
    // what is checked here.
    recipe.selectRecipe(automations::recipes().at(1));
    EXPECT_EQ(recipe.threshold, 5) << "no recipe threshold: the trigger's default";
    EXPECT_EQ(recipe.name, QStringLiteral("Promemoria Allenamento"));
    EXPECT_EQ(recipe.channels, QStringList{"email"}) << "a recipe keeps the channels";
}

// Key order is checked on payloadText() and values on payload(), because QJsonObject keeps its
// keys sorted by name and cannot show the order they are written in.
TEST(AutomationPayload, NineKeysInOrderWithTheConfigOfEachTrigger) {
    struct Case {
        const char* trigger;
        // The threshold goes out as hours_before for an appointment and as days_threshold for
        // days_inactive and payment_failed. A trigger without one sends an empty object, although
        // the state's threshold is 9.
        QJsonObject config;
    } cases[] = {
        {"upcoming_appointment", QJsonObject{{"hours_before", 9}}},
        {"days_inactive", QJsonObject{{"days_threshold", 9}}},
        {"payment_failed", QJsonObject{{"days_threshold", 9}}},
        {"missed_workout", QJsonObject()},
        {"event_joined", QJsonObject()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        BuilderState s;
        // Has to come before the fields below: selectTrigger() sets the threshold and the message
        // itself and would overwrite the 9 and the typed text.
        s.selectTrigger(*automations::triggerByKey(c.trigger));
        s.threshold = 9;
        s.name = QStringLiteral("   ");
        s.message = QStringLiteral("  Ciao {client_name}  ");
        s.linkedOfferId = QStringLiteral("offer-7");
        s.sendHour = QStringLiteral("10:30");
        const QByteArray text = s.payloadText();
        // The offset of each key in the text, listed in the order the keys are expected. Searching
        // with the quotes and the colon keeps a longer key or a part of a value from matching.
        QStringList order;
        for (const char* key : {"name", "trigger_type", "message_template", "is_enabled", "subject", "delivery_methods",
                                "linked_offer_id", "send_hour", "trigger_config"})
            order << QString::number(text.indexOf(QByteArray(QByteArray("\"") + key + "\":")));
        QStringList sorted = order;
        // Compared as numbers, since as text "100" sorts before "20" and a right order would look
        // wrong.
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        EXPECT_EQ(order, sorted) << text.constData();
        // A missing key has offset -1. If that were the first key, the list would still be sorted
        // and the check above would pass.
        EXPECT_FALSE(order.contains(QStringLiteral("-1")));
        const QJsonObject p = s.payload();
        EXPECT_EQ(p.size(), 9);
        EXPECT_EQ(p.value("trigger_config").toObject(), c.config);
        EXPECT_EQ(p.value("name").toString(), automations::triggerByKey(c.trigger)->label) << "a blank name: the label";
        EXPECT_EQ(p.value("message_template").toString(), QStringLiteral("Ciao {client_name}"));
        // isNull() is false for an absent key, which reads as undefined, so this also shows that
        // subject is sent as an explicit null.
        EXPECT_TRUE(p.value("subject").isNull());
        EXPECT_EQ(p.value("linked_offer_id").toString(), QStringLiteral("offer-7"));
        EXPECT_EQ(p.value("send_hour").toString(), QStringLiteral("10:30"));
    }
    // Saving needs both a trigger and a message with more than spaces; each of these two states
    // lacks one of them.
    BuilderState spaces;
    spaces.selectTrigger(automations::triggers().first());
    spaces.message = QStringLiteral("   ");
    EXPECT_FALSE(spaces.canSave());
    BuilderState none;
    none.message = QStringLiteral("x");
    EXPECT_FALSE(none.canSave());
    // A subject in the opened record is carried through to the payload, while the linked offer it
    // does not have goes out as null.
    const BuilderState kept = BuilderState::openFrom(rec(R"({"trigger_type":"days_inactive","subject":"Oggetto"})"));
    EXPECT_EQ(kept.payload().value("subject").toString(), QStringLiteral("Oggetto"));
    EXPECT_TRUE(kept.payload().value("linked_offer_id").isNull());
}

// summarySentence() names the channels in a fixed order, in-app, e-mail, WhatsApp, whatever order
// they were picked in. The last is joined with "e" and earlier ones with commas. A trigger without
// a threshold, like offer_redeemed, leaves the number out.
TEST(AutomationSummary, ThePhraseNamesTheThresholdAndTheChosenChannels) {
    struct Case {
        const char* trigger;
        int n;
        QStringList channels;
        const char* sentence;
    } cases[] = {
        {"upcoming_appointment", 24, {"email"},
         "Quando un cliente ha un appuntamento nelle prossime 24 ore, invia automaticamente un'email."},
        {"days_inactive", 5, {"in_app"}, "Quando un cliente non si allena da 5 giorni, invia automaticamente una notifica in-app."},
        {"payment_failed", 3, {"whatsapp", "in_app"},
         "Quando un cliente ha un pagamento Stripe fallito (entro 3 giorni), invia automaticamente una notifica in-app e un "
         "messaggio WhatsApp."},
        {"subscription_canceled", 7, {"email", "whatsapp", "in_app"},
         "Quando un cliente cancella l'abbonamento (entro 7 giorni), invia automaticamente una notifica in-app, un'email e un "
         "messaggio WhatsApp."},
        {"offer_redeemed", 5, {"in_app"}, "Quando un cliente riscatta una promozione, invia automaticamente una notifica in-app."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        BuilderState s;
        // Set directly, as selectTrigger() would put in its own threshold and could cut the
        // channels.
        s.trigger = automations::triggerByKey(c.trigger);
        s.threshold = c.n;
        s.channels = c.channels;
        EXPECT_EQ(automations::summarySentence(s), QString::fromUtf8(c.sentence));
    }
    // A trigger added to the table without a phrase fails here.
    for (const automations::TriggerDef& t : automations::triggers())
        EXPECT_FALSE(automations::triggerPhrase(t.key, 3).isEmpty()) << t.key.toStdString();
}

// insertToken() returns the new text and a caret just after the token. "Ciao !" has 6 characters
// and the token 13, so the caret ends at 19 when the token is appended, at 18 when it goes in at 5
// and at 13 when it goes in at 0.
TEST(AutomationMessage, TokensGoAtTheCaretAndChannelsKeepOne) {
    struct Case {
        const char* name;
        // No value is not the same as 0: the first appends the token, the second puts it in front.
        std::optional<int> caret;
        const char* text;
        int atCaret;
    } cases[] = {
        {"never had a caret: the end", std::nullopt, "Ciao !{client_name}", 19},
        {"caret in the middle", 5, "Ciao {client_name}!", 18},
        {"selection base at 0: in front, the text stays", 0, "{client_name}Ciao !", 13},
        {"a caret past the end counts as none", 99, "Ciao !{client_name}", 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const automations::Insertion ins = automations::insertToken(QStringLiteral("Ciao !"), c.caret, "{client_name}");
        EXPECT_EQ(ins.text, QString::fromUtf8(c.text));
        EXPECT_EQ(ins.caret, c.atCaret);
    }
    // Toggling removes a channel that is there and appends one that is not, so the list keeps the
    // order of the clicks. Refusing to remove the last one keeps it from becoming empty.
    BuilderState s;
    s.selectTrigger(*automations::triggerByKey("days_inactive"));
    s.toggleChannel("in_app");
    EXPECT_EQ(s.channels, QStringList{"in_app"}) << "the last channel stays";
    s.toggleChannel("whatsapp");
    s.toggleChannel("email");
    EXPECT_EQ(s.channels, (QStringList{"in_app", "whatsapp", "email"}));
    s.toggleChannel("in_app");
    EXPECT_EQ(s.channels, (QStringList{"whatsapp", "email"}));
    s.selectTrigger(*automations::triggerByKey("event_joined"));
    s.toggleChannel("email");
    EXPECT_EQ(s.channels, QStringList{"in_app"}) << "in-app only: e-mail does not react";
}

// sendHourStart() reads the hour and the minutes apart, each with its own fallback: an hour that
// is unreadable or out of range becomes 10, and minutes that are missing or unreadable become 0.
// So "25:10" gives 10:10 and "19:xx" gives 19:00.
TEST(AutomationMessage, SendHourStartsAndOfferBadges) {
    struct Case {
        std::optional<QString> stored;
        QTime start;
    } cases[] = {{std::nullopt, QTime(10, 0)},     {QStringLiteral("07:45"), QTime(7, 45)},
                 {QStringLiteral("sera"), QTime(10, 0)}, {QStringLiteral("18"), QTime(18, 0)},
                 {QStringLiteral("19:xx"), QTime(19, 0)}, {QStringLiteral("25:10"), QTime(10, 10)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("none").toStdString());
        EXPECT_EQ(automations::sendHourStart(c.stored), c.start);
    }
    EXPECT_EQ(automations::sendHourText(QTime(7, 5)), QStringLiteral("07:05"));
    // A percentage is cut to a whole number, 20.9 to 20, while a fixed amount is rounded, 29.5 to
    // 30 in the table below.
    EXPECT_EQ(automations::offerBadge(rec(R"({"discount_type":"percent","discount_value":20.9})")), QStringLiteral("20%"));
    EXPECT_EQ(automations::offerBadge(rec(R"({"discount_type":"fixed","discount_value":30})")), QString::fromUtf8("30 €"));
    // Amounts no whole number holds, or outside what a discount can be: said, never wrapped.
    const struct {
        const char* json;
        const char* badge;
    } odd[] = {
        {R"({"discount_type":"fixed","discount_value":1e300})", "Sconto non valido"},
        {R"({"discount_type":"fixed","discount_value":-1e300})", "Sconto non valido"},
        {R"({"discount_type":"fixed","discount_value":-5})", "Sconto non valido"},
        {R"({"discount_type":"fixed","discount_value":29.5})", "30 €"},
        {R"({"discount_type":"percent","discount_value":1e300})", "Sconto non valido"},
        {R"({"discount_type":"percent","discount_value":-1e300})", "Sconto non valido"},
        {R"({"discount_type":"percent","discount_value":100})", "100%"},
        {R"({"discount_type":"fixed"})", "0 €"},
    };
    // A missing value counts as 0 and is shown, while a negative one is refused.
    for (const auto& o : odd) EXPECT_EQ(automations::offerBadge(rec(o.json)), QString::fromUtf8(o.badge)) << o.json;
    EXPECT_EQ(automations::variableLabel("{gym_name}"), QStringLiteral("Nome Palestra"));
    // A token without a label comes back unchanged.
    EXPECT_EQ(automations::variableLabel("{event_title}"), QStringLiteral("{event_title}"));
}

// formatLogTime() counts whole units and does not round up: 23h59 is 1439 minutes and still reads
// 23h. A time ahead of now counts as 0 minutes, and one that is missing or unreadable gives an
// empty text.
TEST(AutomationZoneTexts, RelativeTimesAndTriggerWords) {
    const QDateTime now(QDate(2026, 12, 19), QTime(12, 0), QTimeZone::utc());
    // Gives the stored form, ISO text in UTC, of a moment that many minutes before now; a negative
    // count lies after it.
    auto ago = [&](qint64 minutes) { return QJsonValue(now.addSecs(-60 * minutes).toString(Qt::ISODate)); };
    struct Case {
        const char* name;
        QJsonValue time;
        QString expected;
    } cases[] = {
        {"59 minutes", ago(59), "59m fa"},
        {"60 minutes", ago(60), "1h fa"},
        {"23h59", ago(23 * 60 + 59), "23h fa"},
        {"24 hours", ago(24 * 60), "1g fa"},
        {"a time after now", ago(-3), "0m fa"},
        {"no zone counts as UTC", QJsonValue(QStringLiteral("2026-12-19T11:30:00")), "30m fa"},
        {"unreadable", QJsonValue(QStringLiteral("ieri")), ""},
        {"missing", QJsonValue(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(automations::formatLogTime(c.time, now), c.expected);
    }
    // Seven days on, the label is a day and month instead of a count. It has to be the local date:
    // in a zone 13 hours ahead of UTC, noon on 3 November is written in the UTC text as 23:00 on 2
    // November.
    const QDateTime november(QDate(2026, 11, 3), QTime(12, 0));
    EXPECT_EQ(automations::formatLogTime(QJsonValue(november.toUTC().toString(Qt::ISODate)), november.addDays(7)),
              QStringLiteral("3/11"));
    EXPECT_EQ(automations::triggerRowWords("days_inactive"), QStringLiteral("Giorni Inattivo"));
    // Every trigger the builder offers reads in Italian on its row; a key it does not know stays as written.
    EXPECT_EQ(automations::triggerRowWords("payment_failed"), QStringLiteral("Pagamento Fallito"));
    EXPECT_EQ(automations::triggerRowWords("upcoming_appointment"), QStringLiteral("Promemoria Appuntamento"));
    EXPECT_EQ(automations::triggerRowWords("new_trigger"), QStringLiteral("new_trigger"));
    // The log has its own wording for the same key, with a small letter where the row has a
    // capital.
    EXPECT_EQ(automations::triggerLogLabel("upcoming_appointment"), QStringLiteral("Promemoria appuntamento"));
    EXPECT_EQ(automations::triggerLogLabel(""), QString());
    EXPECT_EQ(automations::triggerRowWords("subscription_expiring"), QStringLiteral("Abbonamento in Scadenza"));
    EXPECT_EQ(automations::triggerRowWords("medical_cert_expiring"), QStringLiteral("Certificato Medico in Scadenza"));
    EXPECT_EQ(automations::triggerLogLabel("subscription_expiring"), QStringLiteral("Abbonamento in scadenza"));
    // triggerRowWords() hands back a key it does not know, so a result equal to the key means the
    // trigger has no words yet.
    for (const automations::TriggerDef& def : automations::triggers()) {
        EXPECT_NE(automations::triggerRowWords(def.key), def.key) << def.key.toStdString() << " shows its code on its row";
        EXPECT_NE(automations::triggerLogLabel(def.key), def.key) << def.key.toStdString() << " shows its code in the log";
    }
    // The colours are written as alpha, red, green, blue. A kind without a colour of its own gets
    // the grey.
    EXPECT_EQ(automations::feedColor("check_in"), QColor::fromRgba(0xFF34D399));
    EXPECT_EQ(automations::feedColor("boh"), QColor::fromRgba(0xFF9CA3AF));
}

}  // namespace automation_builder_test
