/*
 * Turns a stored automation record into editable builder state and back into the JSON body that is
 * saved, and words the same data for the summary, the log and the dashboard rows. Two fixed
 * catalogues, triggers and recipes, drive it: opening a record or choosing a card points the state
 * at a trigger entry and fills in what belongs to it. The editing methods then change that state
 * in place, and the payload methods read it without changing it. The wording functions work from
 * plain keys, so an unknown key comes back as itself, as an empty text or as a neutral default.
 */
#include "models/automation_builder.h"

#include "core/json.h"
#include "core/ordered_json.h"
#include "utils/number_text.h"
#include "utils/server_time.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace automations {

namespace {

// Lets a field arrive as text or as a number and still compare as text: 42 reads as "42", 1.5 as
// "1.5". Fifteen significant digits hide the binary noise of a double, so 0.1 + 0.2 prints as
// "0.3". Booleans, null, arrays, objects and a missing key all give an empty text.
QString autoText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    return {};
}

// Converts like autoText but keeps "not given" apart from "given and empty". The difference
// survives the round trip: payloadText writes the first as null and the second as "".
std::optional<QString> autoOptionalText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    return std::nullopt;
}

// Renders one value on its own, so that payloadText can place the rendered pieces in its own key
// order.
QByteArray autoCompact(const QJsonValue& v) {
    if (v.isObject()) return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: wrapped in an array and unwrapped again.
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    // A JSON document holds an array or an object at its top level, hence the detour. Compact
    // output adds no spaces, so the brackets are exactly the first and last byte: ["a"] is 5
    // bytes, and the 3 bytes from index 1 are "a" with its quotes.
    return wrapped.mid(1, wrapped.size() - 2);
}

}  // namespace

// The entries must stay in place while the program runs, because triggerByKey hands out pointers
// into this list and BuilderState keeps one as its chosen trigger. Replacing the constant static
// with a list built on each call would leave those pointers dangling.
const QList<TriggerDef>& triggers() {
    // Each row follows the member order of TriggerDef. A trigger without a threshold carries
    // false, no question and the filler 5, the same number a fresh BuilderState starts with. The
    // number's unit lies in the question: 24 is hours for "upcoming_appointment", while the other
    // thresholds count days.
    static const QList<TriggerDef> all{
        {QStringLiteral("days_inactive"), QStringLiteral("Cliente Inattivo"),
         QStringLiteral("Quando un cliente non si allena da un certo numero di giorni"), AppIcons::activity, 0xFFF97316,
         QStringLiteral("Ciao {client_name}, ci manchi! Sono passati {days_inactive} giorni dal tuo ultimo allenamento. "
                        "Ti aspettiamo alla {gym_name}! 💪"),
         {"{client_name}", "{days_inactive}", "{last_workout_date}", "{trainer_name}", "{gym_name}"}, true,
         QStringLiteral("Dopo quanti giorni di inattività?"), 5},
        {QStringLiteral("missed_workout"), QStringLiteral("Allenamento Mancato"),
         QStringLiteral("Quando un cliente salta un allenamento programmato"), AppIcons::workout, 0xFFF87171,
         QStringLiteral("Ciao {client_name}, abbiamo notato che hai saltato \"{workout_title}\". Nessun problema, ti "
                        "aspettiamo al prossimo! 🏋️"),
         {"{client_name}", "{workout_title}", "{date}", "{trainer_name}", "{gym_name}"}, false, std::nullopt, 5},
        {QStringLiteral("no_show_appointment"), QStringLiteral("Appuntamento Mancato"),
         QStringLiteral("Quando un cliente non si presenta a un appuntamento"), AppIcons::calendarPending, 0xFFFACC15,
         QStringLiteral("Ciao {client_name}, abbiamo notato che non sei riuscito a venire all'appuntamento con "
                        "{trainer_name}. Vuoi riprogrammare?"),
         {"{client_name}", "{trainer_name}", "{appointment_date}", "{appointment_time}", "{gym_name}"}, false,
         std::nullopt, 5},
        {QStringLiteral("subscription_canceled"), QStringLiteral("Abbonamento Cancellato"),
         QStringLiteral("Quando un cliente cancella il proprio abbonamento"), AppIcons::subscriptions, 0xFFA78BFA,
         QStringLiteral("Ciao {client_name}, ci dispiace vederti andare! Usa il codice {coupon_code} per "
                        "{discount_value}{discount_symbol} di sconto. Ti aspettiamo alla {gym_name}!"),
         {"{client_name}", "{plan_name}", "{days_since_cancellation}", "{trainer_name}", "{gym_name}"}, true,
         QStringLiteral("Entro quanti giorni dalla cancellazione?"), 7},
        {QStringLiteral("payment_failed"), QStringLiteral("Pagamento Fallito"),
         QStringLiteral("Quando il pagamento di un abbonamento fallisce (Stripe)"), AppIcons::wallet, 0xFFEF4444,
         QStringLiteral("Ciao {client_name}, il pagamento per il tuo abbonamento \"{plan_name}\" non è andato a buon "
                        "fine. Aggiorna il metodo di pagamento per continuare ad allenarti!"),
         {"{client_name}", "{plan_name}", "{amount}", "{currency}", "{trainer_name}", "{gym_name}"}, true,
         QStringLiteral("Entro quanti giorni dal pagamento fallito?"), 3},
        {QStringLiteral("upcoming_appointment"), QStringLiteral("Promemoria Appuntamento"),
         QStringLiteral("Ricorda al cliente un appuntamento in arrivo"), AppIcons::calendar, 0xFF38BDF8,
         QStringLiteral("Ciao {client_name}, ricordati del tuo appuntamento con {trainer_name} il {appointment_date} "
                        "alle {appointment_time}. Ti aspettiamo! 📅"),
         {"{client_name}", "{trainer_name}", "{appointment_date}", "{appointment_time}", "{gym_name}"}, true,
         QStringLiteral("Quante ore prima dell'appuntamento?"), 24},
        {QStringLiteral("subscription_expiring"), QStringLiteral("Abbonamento in Scadenza"),
         QStringLiteral("Quando un abbonamento sta per scadere o rinnovarsi"), AppIcons::receiptText, 0xFFFB923C,
         QStringLiteral("Ciao {client_name}, il tuo abbonamento \"{plan_name}\" scade il {expiration_date}. Vuoi "
                        "rinnovarlo? Ti aspettiamo alla {gym_name}! 💪"),
         {"{client_name}", "{plan_name}", "{expiration_date}", "{days_until_expiry}", "{trainer_name}", "{gym_name}"},
         true, QStringLiteral("Quanti giorni prima della scadenza?"), 7},
        {QStringLiteral("medical_cert_expiring"), QStringLiteral("Certificato Medico in Scadenza"),
         QStringLiteral("Quando il certificato medico di un cliente sta per scadere"), AppIcons::health, 0xFFF472B6,
         QStringLiteral("Ciao {client_name}, il tuo certificato medico scade il {expiration_date}. Ricordati di "
                        "rinnovarlo per continuare ad allenarti! 🩺"),
         {"{client_name}", "{expiration_date}", "{days_until_expiry}", "{gym_name}"}, true,
         QStringLiteral("Quanti giorni prima della scadenza?"), 30},
        {QStringLiteral("offer_redeemed"), QStringLiteral("Offerta Riscattata"),
         QStringLiteral("Quando un cliente riscatta una promozione (solo notifica in-app)"), AppIcons::offer, 0xFF34D399,
         QStringLiteral("Ciao {client_name}, la tua promozione \"{offer_title}\" è attiva! 🎉 Ti aspettiamo alla "
                        "{gym_name}."),
         {"{client_name}", "{offer_title}", "{gym_name}"}, false, std::nullopt, 5},
        {QStringLiteral("event_joined"), QStringLiteral("Iscrizione a Evento"),
         QStringLiteral("Quando un cliente si iscrive a un evento della community (solo notifica in-app)"),
         NavIcons::community, 0xFF60A5FA,
         QStringLiteral("Ciao {client_name}, sei dei nostri per \"{event_title}\" il {event_date}! 🎉 Ci vediamo lì."),
         {"{client_name}", "{event_title}", "{event_date}", "{gym_name}"}, false, std::nullopt, 5},
    };
    return all;
}

// A recipe names its trigger by key, so each triggerKey here has to match a key in triggers();
// otherwise selectRecipe would reach the message step with no trigger and canSave would stay
// false.
const QList<Recipe>& recipes() {
    // An absent threshold goes with a trigger that has none, as for "missed_workout"; selectRecipe
    // then takes the trigger's default. The two 7s, the 3 and the 24 equal or override that
    // default: "days_inactive" starts at 5 from its card but at 7 from its recipe.
    static const QList<Recipe> all{
        {QStringLiteral("Riattiva Inattivi"), QStringLiteral("Contatta chi non viene da 7 giorni"),
         QStringLiteral("days_inactive"), 7,
         QStringLiteral("Ciao {client_name}, ci manchi! Sono passati {days_inactive} giorni dal tuo ultimo allenamento. "
                        "Ti aspettiamo alla {gym_name}! 💪"),
         AppIcons::activity, 0xFFF97316},
        {QStringLiteral("Promemoria Allenamento"), QStringLiteral("Quando salta una sessione programmata"),
         QStringLiteral("missed_workout"), std::nullopt,
         QStringLiteral("Ciao {client_name}, hai saltato \"{workout_title}\" — ti aspettiamo alla prossima sessione! 🏋️"),
         AppIcons::workout, 0xFFF87171},
        {QStringLiteral("Recupera Ex-Clienti"), QStringLiteral("Dopo la cancellazione dell'abbonamento"),
         QStringLiteral("subscription_canceled"), 7,
         QStringLiteral("Ciao {client_name}, ci dispiace vederti andare! Usa il codice {coupon_code} per "
                        "{discount_value}{discount_symbol} di sconto. Ti aspettiamo!"),
         AppIcons::subscriptions, 0xFFA78BFA},
        {QStringLiteral("No-Show Appuntamento"), QStringLiteral("Quando manca un appuntamento col trainer"),
         QStringLiteral("no_show_appointment"), std::nullopt,
         QStringLiteral("Ciao {client_name}, non sei riuscito a venire all'appuntamento con {trainer_name}. Vuoi "
                        "riprogrammare? 📅"),
         AppIcons::calendarPending, 0xFFFACC15},
        {QStringLiteral("Pagamento Fallito"), QStringLiteral("Quando il pagamento Stripe non va a buon fine"),
         QStringLiteral("payment_failed"), 3,
         QStringLiteral("Ciao {client_name}, il pagamento per \"{plan_name}\" non è andato a buon fine. Aggiorna il tuo "
                        "metodo di pagamento per non perdere l'accesso! 💳"),
         AppIcons::wallet, 0xFFEF4444},
        {QStringLiteral("Promemoria 24h Prima"), QStringLiteral("Ricorda l'appuntamento il giorno prima"),
         QStringLiteral("upcoming_appointment"), 24,
         QStringLiteral("Ciao {client_name}, domani hai un appuntamento con {trainer_name} alle {appointment_time}. Non "
                        "dimenticare! 📅"),
         AppIcons::calendar, 0xFF38BDF8},
    };
    return all;
}

const TriggerDef* triggerByKey(const QString& key) {
    // Iterating by reference matters, since the address of the element is returned. A copy in the
    // loop would yield a pointer to a variable that is gone on return.
    for (const TriggerDef& t : triggers())
        if (t.key == key) return &t;
    // An empty or unknown key ends here, so callers have to expect null; openFrom uses it to
    // decide which step to show.
    return nullptr;
}

// Takes a key rather than the state, so selectTrigger can ask about a card directly; the member of
// the same name adds the check that a trigger is chosen.
bool isInAppOnly(const QString& triggerKey) {
    return triggerKey == QLatin1String("offer_redeemed") || triggerKey == QLatin1String("event_joined");
}

QString variableLabel(const QString& token) {
    static const QHash<QString, QString> labels{
        {"{client_name}", "Nome Cliente"},
        {"{days_inactive}", "Giorni Inattivo"},
        {"{workout_title}", "Nome Allenamento"},
        {"{trainer_name}", "Nome Trainer"},
        {"{date}", "Data"},
        {"{last_workout_date}", "Ultimo Allenamento"},
        {"{appointment_date}", "Data Appuntamento"},
        {"{appointment_time}", "Ora Appuntamento"},
        {"{plan_name}", "Nome Piano"},
        {"{days_since_cancellation}", "Giorni da Cancellazione"},
        {"{gym_name}", "Nome Palestra"},
        {"{offer_title}", "Titolo Offerta"},
        {"{discount_value}", "Valore Sconto"},
        {"{discount_symbol}", "Simbolo (% / €)"},
        {"{coupon_code}", "Codice Coupon"},
        {"{offer_expires}", "Scadenza Offerta"},
        {"{checkout_link}", "Link Pagamento"},
        {"{amount}", "Importo"},
        {"{currency}", "Valuta"},
    };
    // The braces are part of the lookup key: "{date}" gives "Data", while "date" would come back
    // unchanged.
    return labels.value(token, token);
}

const QStringList& offerVariables() {
    static const QStringList tokens{"{offer_title}", "{discount_value}", "{discount_symbol}",
                                    "{coupon_code}", "{offer_expires}", "{checkout_link}"};
    return tokens;
}

// --- the builder's state --------------------------------------------------------------

BuilderState BuilderState::openFrom(const std::optional<QJsonObject>& initial) {
    // Starts from the member defaults, so a field the record lacks or holds in an unusable form
    // keeps a workable value, such as the in-app channel and a threshold of 5.
    BuilderState s;
    if (!initial) return s;
    const QJsonObject& r = *initial;
    s.name = autoText(r.value("name"));
    s.message = autoText(r.value("message_template"));
    // A null "is_enabled" counts as missing, so {"is_enabled": null, "enabled": false} opens
    // switched off. A value that is present but not a boolean still wins over "enabled" and then
    // reads as true on the next line.
    const QJsonValue enabled = r.contains("is_enabled") && !r.value("is_enabled").isNull() ? r.value("is_enabled")
                                                                                           : r.value("enabled");
    s.enabled = enabled.isBool() ? enabled.toBool() : true;
    // The subject is kept as the raw JSON value, not as text, so payloadText can write back
    // whatever type the record held. A missing key becomes null here, because looking it up would
    // give undefined.
    s.subject = r.contains("subject") ? r.value("subject") : QJsonValue(QJsonValue::Null);
    s.linkedOfferId = autoOptionalText(r.value("linked_offer_id"));
    s.sendHour = autoOptionalText(r.value("send_hour"));
    // An unknown trigger type leaves the pointer null, which the last lines of this method turn
    // into step 0.
    s.trigger = triggerByKey(autoText(r.value("trigger_type")));
    const QJsonValue config = r.value("trigger_config");
    if (config.isObject()) {
        const QJsonObject c = config.toObject();
        // Whichever key holds a number is used, with "hours_before" first, without asking the
        // trigger which one it expects. {"hours_before": 24} gives 24 and {"days_threshold": 7}
        // gives 7; a config with neither as a number gives 5, not the trigger's own default.
        const QJsonValue n = c.value("hours_before").isDouble() ? c.value("hours_before") : c.value("days_threshold");
        s.threshold = n.isDouble() ? json::clampToInt(n.toDouble()) : 5;
    }
    const QJsonValue methods = r.value("delivery_methods");
    // An empty list is treated like a missing one, so the state keeps its default channel and
    // never opens with none selected.
    if (methods.isArray() && !methods.toArray().isEmpty()) {
        s.channels.clear();
        for (const QJsonValue& m : methods.toArray()) {
            const QString key = autoText(m);
            // Dropping repeats keeps the rule toggleChannel relies on: it compares the list's size
            // with 1 to tell whether a channel is the last one.
            if (!s.channels.contains(key)) s.channels.append(key);
        }
    }
    // This has to come after both the trigger and the channels are read, since it looks at the
    // first and overrides the second. A record of "event_joined" stored with e-mail opens with
    // in-app alone.
    if (s.isInAppOnly()) s.channels = QStringList{QStringLiteral("in_app")};
    s.step = s.trigger ? 1 : 0;
    return s;
}

void BuilderState::selectTrigger(const TriggerDef& t) {
    // Stores the address of the argument, so t has to be an entry of triggers() or something else
    // that outlives the state, not a temporary copy.
    trigger = &t;
    threshold = t.defaultThreshold;
    message = t.defaultMessage;
    // A name that is already there survives, including the label of a trigger chosen earlier:
    // going back and picking another card leaves that first label in place. The threshold and
    // message, by contrast, are replaced on each choice.
    if (name.trimmed().isEmpty()) name = t.label;
    // Channels picked before are discarded here and do not return if another trigger is chosen
    // later. For other triggers the current selection is left as it is.
    if (automations::isInAppOnly(t.key)) channels = QStringList{QStringLiteral("in_app")};
    step = 1;
}

void BuilderState::selectRecipe(const Recipe& r) {
    trigger = triggerByKey(r.triggerKey);
    // The trigger must be looked up first, because its default is the second choice. "Riattiva
    // Inattivi" brings its own 7; "Promemoria Allenamento" brings none and gets the 5 of
    // "missed_workout".
    threshold = r.threshold ? *r.threshold : (trigger ? trigger->defaultThreshold : 5);
    // Unlike a trigger card, a recipe overwrites a typed name. Channels, send hour and linked
    // offer stay as they were.
    name = r.title;
    message = r.message;
    step = 2;
}

bool BuilderState::stepBack(bool openedWithRecord) {
    // A page opened on a record closes from whichever step it shows, and step 0 has nothing before
    // it.
    if (openedWithRecord || step <= 0) return false;
    if (step == 1) {
        step = 0;
        // Returning to the card list clears the choice, so canSave turns false and the summary
        // goes empty. Name, message and threshold stay in the state until a new card replaces
        // them.
        trigger = nullptr;
    } else if (trigger && trigger->hasThreshold) {
        // The conditions step is revisited when there is a threshold to ask about. From step 2,
        // "days_inactive" goes to step 1, while "missed_workout" goes straight to step 0.
        step = 1;
    } else {
        step = 0;
        trigger = nullptr;
    }
    return true;
}

void BuilderState::toggleChannel(const QString& key) {
    if (isInAppOnly() && key != QLatin1String("in_app")) return;
    if (channels.contains(key)) {
        // The last channel cannot be switched off, so at least one remains to be written to
        // "delivery_methods". With an in-app-only trigger this also pins "in_app", as the other
        // keys were turned away above.
        if (channels.size() > 1) channels.removeAll(key);
    } else {
        channels.append(key);
    }
}

// A missing name does not block saving, since payloadText falls back to the trigger's label; a
// message of nothing but spaces does.
bool BuilderState::canSave() const { return trigger && !message.trimmed().isEmpty(); }

QJsonObject BuilderState::triggerConfig() const {
    // The threshold field holds a number even for triggers that ignore it, so the flag and not the
    // number decides whether it is written.
    if (!trigger || !trigger->hasThreshold) return {};
    // The unit is carried by the key, and openFrom reads both keys back. "upcoming_appointment"
    // with 24 gives {"hours_before": 24}; "payment_failed" with 3 gives {"days_threshold": 3}.
    const QString key = trigger->key == QLatin1String("upcoming_appointment") ? QStringLiteral("hours_before")
                                                                               : QStringLiteral("days_threshold");
    return QJsonObject{{key, threshold}};
}

QByteArray BuilderState::payloadText() const {
    const QString trimmedName = name.trimmed();
    // The fallback applies to the body alone; the name field in the state stays blank. With no
    // trigger either, an empty name is written.
    const QString shownName = trimmedName.isEmpty() && trigger ? trigger->label : trimmedName;
    QJsonArray methods;
    for (const QString& c : channels) methods.append(c);
    const auto textOrNull = [](const std::optional<QString>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); };
    // Built as text piece by piece because QJsonObject sorts its keys and could not keep this
    // order. Unset values are written as null and not left out, so the set of keys is the same for
    // every state.
    return json::objectText({
        {QStringLiteral("name"), autoCompact(shownName)},
        {QStringLiteral("trigger_type"), autoCompact(trigger ? QJsonValue(trigger->key) : QJsonValue(QJsonValue::Null))},
        {QStringLiteral("message_template"), autoCompact(message.trimmed())},
        {QStringLiteral("is_enabled"), autoCompact(enabled)},
        {QStringLiteral("subject"), autoCompact(subject.isUndefined() ? QJsonValue(QJsonValue::Null) : subject)},
        {QStringLiteral("delivery_methods"), autoCompact(methods)},
        {QStringLiteral("linked_offer_id"), autoCompact(textOrNull(linkedOfferId))},
        {QStringLiteral("send_hour"), autoCompact(textOrNull(sendHour))},
        {QStringLiteral("trigger_config"), autoCompact(triggerConfig())},
    });
}

// Parsing the text keeps one definition of the body. The fixed key order is lost in the resulting
// object, so a caller that depends on the order has to use payloadText.
QJsonObject BuilderState::payload() const { return QJsonDocument::fromJson(payloadText()).object(); }

// --- texts ------------------------------------------------------------------------------

QString triggerPhrase(const QString& key, int n) {
    // The number goes into the phrases of triggers with a threshold; the others ignore it, so
    // callers can pass the state's threshold without checking. The nouns are fixed plurals, so 1
    // reads "1 giorni".
    const QString v = QString::number(n);
    if (key == QLatin1String("days_inactive")) return QStringLiteral("non si allena da ") + v + QStringLiteral(" giorni");
    if (key == QLatin1String("missed_workout")) return QStringLiteral("salta un allenamento programmato");
    if (key == QLatin1String("no_show_appointment")) return QStringLiteral("non si presenta a un appuntamento");
    if (key == QLatin1String("subscription_canceled"))
        return QStringLiteral("cancella l'abbonamento (entro ") + v + QStringLiteral(" giorni)");
    if (key == QLatin1String("payment_failed"))
        return QStringLiteral("ha un pagamento Stripe fallito (entro ") + v + QStringLiteral(" giorni)");
    if (key == QLatin1String("upcoming_appointment"))
        return QStringLiteral("ha un appuntamento nelle prossime ") + v + QStringLiteral(" ore");
    if (key == QLatin1String("subscription_expiring"))
        return QStringLiteral("ha l'abbonamento in scadenza tra ") + v + QStringLiteral(" giorni");
    if (key == QLatin1String("medical_cert_expiring"))
        return QStringLiteral("ha il certificato medico in scadenza tra ") + v + QStringLiteral(" giorni");
    if (key == QLatin1String("offer_redeemed")) return QStringLiteral("riscatta una promozione");
    if (key == QLatin1String("event_joined")) return QStringLiteral("si iscrive a un evento della community");
    return {};
}

QString channelPhrase(const QStringList& channels) {
    QStringList words;
    // Walking the fixed row order, not the argument, makes the sentence independent of the order
    // of taps, and a key outside channelKeys adds no words. Selecting WhatsApp and then e-mail
    // still gives "un'email e un messaggio WhatsApp".
    for (const QString& key : channelKeys) {
        if (!channels.contains(key)) continue;
        // The final branch stands for "whatsapp", the one key left in channelKeys; a fourth
        // channel key would need its own branch before it.
        if (key == QLatin1String("in_app")) words << QStringLiteral("una notifica in-app");
        else if (key == QLatin1String("email")) words << QStringLiteral("un'email");
        else words << QStringLiteral("un messaggio WhatsApp");
    }
    if (words.isEmpty()) return QStringLiteral("una notifica in-app");
    if (words.size() == 1) return words.first();
    // The last word is taken out first so that the comma joins just the rest: three channels give
    // "a, b e c", and two give "a e b" with no comma.
    const QString last = words.takeLast();
    return words.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
}

QString summarySentence(const BuilderState& s) {
    // triggerPhrase needs a key, so without a trigger there is no sentence at all instead of one
    // with a gap.
    if (!s.trigger) return {};
    return QStringLiteral("Quando un cliente ") + triggerPhrase(s.trigger->key, s.threshold) +
           QStringLiteral(", invia automaticamente ") + channelPhrase(s.channels) + QStringLiteral(".");
}

Insertion insertToken(const QString& text, std::optional<int> caret, const QString& token) {
    // A negative caret or one past the end, left over from a longer text for instance, falls back
    // to the end; a caret equal to the length is valid and means the same place.
    const int at = caret && *caret >= 0 && *caret <= text.size() ? *caret : int(text.size());
    // With "Ciao !" and caret 5, the 10 characters of "{gym_name}" give "Ciao {gym_name}!" and
    // caret 15, so typing goes on right behind the token.
    return {text.left(at) + token + text.mid(at), at + int(token.size())};
}

QTime sendHourStart(const std::optional<QString>& sendHour) {
    if (!sendHour) return QTime(10, 0);
    const QString text = *sendHour;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    bool hourOk = false;
    int hour = (colon < 0 ? text : text.left(colon)).trimmed().toInt(&hourOk);
    // Hour and minute fall back separately: "25:30" becomes 10:30, and "9" without a colon becomes
    // 9:00. The range checks also keep the returned QTime valid, which it would not be with hour
    // 25.
    if (!hourOk || hour < 0 || hour > 23) hour = 10;
    int minute = 0;
    if (colon >= 0) {
        bool minuteOk = false;
        minute = text.mid(colon + 1).trimmed().toInt(&minuteOk);
        if (!minuteOk || minute < 0 || minute > 59) minute = 0;
    }
    return QTime(hour, minute);
}

QString sendHourText(const QTime& time) {
    // Two digits with a leading zero match the stored form: 9:05 gives "09:05", which
    // sendHourStart reads back as the same time.
    return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString offerBadge(const QJsonObject& offer) {
    // A missing or non-numeric value reads as 0, so it shows as a zero discount and not as
    // invalid.
    const double value = offer.value("discount_value").toDouble();
    if (offer.value("discount_type").toString() == QLatin1String("percent")) {
        // A share of the price: 0 to 100, truncated.
        if (!(value >= 0 && value <= 100)) return QStringLiteral("Sconto non valido");
        return QString::number(json::clampToInt(value, 0, 100)) + QStringLiteral("%");
    }
    // Whole euros; an amount no whole number holds is not shown as one.
    const std::optional<qint64> euros = json::roundedInt64(value);
    if (!euros || *euros < 0) return QStringLiteral("Sconto non valido");
    return number_text::wholePrice(*euros);
}

QString triggerLogLabel(const QString& key) {
    static const QHash<QString, QString> labels{{"days_inactive", "Inattività"},
                                                {"missed_workout", "Allenamento mancato"},
                                                {"no_show_appointment", "Appuntamento mancato"},
                                                {"subscription_canceled", "Abbonamento cancellato"},
                                                {"payment_failed", "Pagamento fallito"},
                                                {"upcoming_appointment", "Promemoria appuntamento"},
                                                {"subscription_expiring", "Abbonamento in scadenza"},
                                                {"medical_cert_expiring", "Certificato medico in scadenza"},
                                                {"offer_redeemed", "Offerta riscattata"},
                                                {"event_joined", "Iscrizione a evento"}};
    // Unknown keys show as they are, so a log entry of an unfamiliar trigger still has a label.
    return labels.value(key, key);
}

QString triggerRowWords(const QString& key) {
    static const QHash<QString, QString> words{{"missed_workout", "Allenamento Mancato"},
                                               {"days_inactive", "Giorni Inattivo"},
                                               {"no_show_appointment", "No-Show"},
                                               {"subscription_canceled", "Abbonamento Cancellato"},
                                               {"payment_failed", "Pagamento Fallito"},
                                               {"upcoming_appointment", "Promemoria Appuntamento"}};
    // These words differ on purpose from the card labels for some keys: "no_show_appointment" is
    // "No-Show" here and "Appuntamento Mancato" on its card. The table is therefore asked before
    // the catalogue.
    if (const auto it = words.constFind(key); it != words.constEnd()) return *it;
    // Every other trigger the builder offers reads as its card's name.
    if (const TriggerDef* def = triggerByKey(key)) return def->label;
    return key;
}

QString formatLogTime(const QJsonValue& time, const QDateTime& now) {
    if (!time.isString() || time.toString().isEmpty()) return {};
    const std::optional<QDateTime> at = parseServerTime(time.toString());
    if (!at) return {};
    // Whole minutes, rounded down: 59 seconds give 0 and 150 seconds give 2. The lower bound
    // covers a log time slightly ahead of this machine's clock, which would otherwise show a
    // negative age.
    const qint64 minutes = std::max<qint64>(0, at->secsTo(now) / 60);
    if (minutes < 60) return QString::number(minutes) + QStringLiteral("m fa");
    if (minutes < 24 * 60) return QString::number(minutes / 60) + QStringLiteral("h fa");
    // Each unit is also rounded down: 150 minutes read "2h fa" and 47 hours read "1g fa". At
    // exactly 7 days, 10080 minutes, the date takes over.
    if (minutes < 7 * 24 * 60) return QString::number(minutes / (24 * 60)) + QStringLiteral("g fa");
    // The date is taken in local time, as an event shortly before midnight UTC may already belong
    // to the next day for the reader. Day and month are written without padding or year.
    const QDate day = at->toLocalTime().date();
    return QString::number(day.day()) + QLatin1Char('/') + QString::number(day.month());
}

// Handles the same four kinds as feedGlyph, so a new kind needs an entry in both to get a matching
// colour and icon. The leading FF is the alpha byte, which fromRgba honours.
QColor feedColor(const QString& type) {
    if (type == QLatin1String("check_in")) return QColor::fromRgba(0xFF34D399);
    if (type == QLatin1String("workout")) return QColor::fromRgba(0xFFF97316);
    if (type == QLatin1String("subscription")) return QColor::fromRgba(0xFFA78BFA);
    if (type == QLatin1String("appointment")) return QColor::fromRgba(0xFF60A5FA);
    return QColor::fromRgba(0xFF9CA3AF);
}

AppGlyph feedGlyph(const QString& type) {
    if (type == QLatin1String("check_in")) return AppIcons::accessGate;
    if (type == QLatin1String("workout")) return AppIcons::workout;
    if (type == QLatin1String("subscription")) return AppIcons::subscriptions;
    if (type == QLatin1String("appointment")) return AppIcons::calendar;
    return AppIcons::activity;
}

bool recordEnabled(const QJsonObject& record) {
    const QJsonValue v = record.value("is_enabled");
    // A value that is not a boolean, such as null or a text, counts as enabled, just as a missing
    // one does.
    return v.isBool() ? v.toBool() : true;
}

// Numeric and text ids come out alike, so 42 and "42" give the same id; a record without one gives
// an empty text.
QString recordId(const QJsonObject& record) { return autoText(record.value("id")); }

}  // namespace automations
