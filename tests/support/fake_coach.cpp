#include "support/fake_coach.h"

#include "core/clock.h"
#include "support/fake_demo_media.h"
#include "support/fake_gym.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QMap>
#include <algorithm>

namespace fake {

namespace {

// Shared by the message, assignment and navigation proposals, so that all three point at the same
// client.
const QString kCoachGiuliaId = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");

// The day format shared by the event, expiry and lesson dates of the proposals.
QString coachDay(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The next date after today falling on an ISO week day (Monday = 1).
QDate coachNextWeekday(int weekday) {
    // Starts from tomorrow, so asking for Saturday on a Saturday gives the one a week later. The
    // weekday must be 1 to 7, because the loop ends only on a match.
    QDate d = core::Clock::instance().now().date().addDays(1);
    while (d.dayOfWeek() != weekday) d = d.addDays(1);
    return d;
}

// The repetitions are text because some entries hold a duration, such as "40s" or "8 min", in
// place of a number.
QJsonObject coachExercise(const char* name, int sets, const char* reps, int rest) {
    return QJsonObject{{"name", QString::fromUtf8(name)}, {"sets", sets}, {"reps", QString::fromUtf8(reps)}, {"rest", rest}};
}

QJsonArray coachBulkRecipients() {
    // Holds 24 names. The scripted reply for the bulk message says "24 iscritti", so the list and
    // that text must change together.
    static const char* const names[] = {"Sara Conti",       "Luca Moretti",    "Chiara Galli",    "Matteo Esposito",
                                        "Federica Colombo", "Andrea Marino",   "Martina Greco",   "Davide Bruno",
                                        "Elena Gallo",      "Simone Costa",    "Valentina Fontana", "Lorenzo Caruso",
                                        "Alessia Mancini",  "Riccardo Lombardi", "Beatrice Barbieri", "Francesco Rinaldi",
                                        "Ilaria Leone",     "Tommaso Longo",   "Noemi Gentile",   "Gabriele Martinelli",
                                        "Camilla Vitale",   "Stefano Serra",   "Aurora Ferri",    "Nicola De Luca"};
    QJsonArray out;
    // Incremented before use and shifted by 40, then padded to three digits: the first id is
    // "g1-m-041" and the last "g1-m-064".
    int n = 0;
    for (const char* name : names)
        out.append(QJsonObject{{"id", QStringLiteral("g1-m-%1").arg(++n + 40, 3, 10, QLatin1Char('0'))}, {"name", QString::fromUtf8(name)}});
    return out;
}

}  // namespace

// The "#azioni" command sends one proposal per entry, in this order. A type added here also needs
// a branch in actionOf, or it goes out with nothing but its "type".
QStringList FakeCoach::actionTypes() {
    return {QStringLiteral("send_message"),      QStringLiteral("send_bulk_message"), QStringLiteral("create_workout"),
            QStringLiteral("assign_workout"),    QStringLiteral("create_post"),       QStringLiteral("create_offer"),
            QStringLiteral("open_banner_composer"), QStringLiteral("schedule_lesson"), QStringLiteral("move_lesson"),
            QStringLiteral("cancel_lesson"),     QStringLiteral("toggle_automation"), QStringLiteral("create_automation"),
            QStringLiteral("navigate")};
}

// Builds a sample proposal anew on each call, so its dates follow the program clock at that
// moment. The same type gives the same content on the same day, which lets a test call this and
// compare it with what the chat sent.
QJsonObject FakeCoach::actionOf(const QString& type) {
    if (type == QLatin1String("send_message")) {
        return {{"type", type}, {"client_id", kCoachGiuliaId}, {"client_name", "Giulia Rossi"},
                {"text", QString::fromUtf8("Ciao Giulia! Ti ricordo l'allenamento di domani alle 18:30: gambe e core. "
                                           "Se hai un imprevisto scrivimi, spostiamo senza problemi 💪")}};
    }
    if (type == QLatin1String("send_bulk_message")) {
        return {{"type", type}, {"recipients", coachBulkRecipients()},
                {"text", QString::fromUtf8("Ciao! È da un po' che non ti vediamo in sala: questa settimana il primo "
                                           "allenamento con un trainer è offerto. Ti aspettiamo!")}};
    }
    if (type == QLatin1String("create_workout")) {
        // Ten exercises as (name, sets, repetitions, rest). The last, a single set, has a rest of
        // 0, so the sample also covers that value.
        const QJsonArray exercises{coachExercise("Squat al bilanciere", 3, "10", 90),      coachExercise("Panca piana con manubri", 3, "10", 90),
                                   coachExercise("Rematore con manubrio", 3, "12", 75),    coachExercise("Affondi camminati", 3, "12", 75),
                                   coachExercise("Lento avanti con manubri", 3, "10", 75), coachExercise("Lat machine", 3, "12", 60),
                                   coachExercise("Hip thrust", 3, "12", 60),               coachExercise("Plank", 3, "40s", 45),
                                   coachExercise("Crunch inverso", 3, "15", 45),           coachExercise("Cyclette defaticante", 1, "8 min", 0)};
        // The title stands twice, on the proposal and inside "workout"; keep the two equal.
        return {{"type", type}, {"title", "Full body principiante"},
                {"workout", QJsonObject{{"title", "Full body principiante"},
                                        {"description", "Tre giorni a settimana, carichi moderati, tecnica prima di tutto."},
                                        {"exercises", exercises}}},
                {"folder_name", "Veyla"}};
    }
    if (type == QLatin1String("assign_workout")) {
        return {{"type", type}, {"workout_id", "tw-001"}, {"workout_title", "Forza base A"},
                {"clients", QJsonArray{QJsonObject{{"id", kCoachGiuliaId}, {"name", "Giulia Rossi"}},
                                       QJsonObject{{"id", "g1-m1"}, {"name", "Sara Conti"}},
                                       QJsonObject{{"id", "g1-m2"}, {"name", "Luca Moretti"}}}}};
    }
    if (type == QLatin1String("create_post")) {
        // The text speaks of Saturday morning, so the date has to stay on week day 6.
        return {{"type", type}, {"post_type", "event"},
                {"content", QString::fromUtf8("Sabato mattina allenamento di gruppo al parco Sempione: circuito a "
                                              "stazioni per tutti i livelli. Portate acqua e tappetino!")},
                {"event_title", "Circuito al parco"}, {"event_date", coachDay(coachNextWeekday(6))}, {"event_time", "09:30"},
                {"event_location", "Parco Sempione, ingresso Arco della Pace"}};
    }
    if (type == QLatin1String("create_offer")) {
        // Worked out once and used in both halves below, so the offer and its preview can't show
        // different expiry days.
        const QDate expiry = core::Clock::instance().now().date().addDays(30);
        // "offer_data" holds the raw fields and "preview" the same offer in words and prices, and
        // the two must agree: 50 percent off a plan price of 59 gives 29.5 and the label "-50%",
        // and "is_active" false goes with the initial state "bozza".
        return {{"type", type}, {"title", "Porta un amico a settembre"},
                {"offer_data", QJsonObject{{"title", "Porta un amico a settembre"},
                                           {"description", "Chi si iscrive con un amico paga il primo mese la metà."},
                                           {"discount_type", "percent"}, {"discount_value", 50}, {"coupon_code", "AMICO50"},
                                           {"offer_target", "new_clients"}, {"plan_id", "g1-plan-1"}, {"first_time_only", true},
                                           {"max_redemptions", 40}, {"expires_at", coachDay(expiry)}, {"publish_to_feed", true},
                                           {"is_active", false}}},
                {"preview", QJsonObject{{"title", "Porta un amico a settembre"},
                                        {"description", "Chi si iscrive con un amico paga il primo mese la metà."},
                                        {"sconto_label", "-50%"}, {"target_label", "Nuovi iscritti"}, {"plan_price", 59},
                                        {"discounted_price", 29.5}, {"applica", "sul primo mese"}, {"coupon", "AMICO50"},
                                        {"expires_at", coachDay(expiry)}, {"max_redemptions", 40}, {"first_time_only", true},
                                        {"stato_iniziale", "bozza"}, {"publish_to_feed", true}}}};
    }
    if (type == QLatin1String("open_banner_composer")) {
        // The preview repeats the texts, discount and coupon of "prefill", but shows the target as
        // a label and leaves out the image prompt.
        return {{"type", type},
                {"prefill", QJsonObject{{"headline", "Estate in forma"}, {"subhead", "Tre mesi di open a prezzo bloccato"},
                                        {"cta_label", "Scopri l'offerta"}, {"discount_type", "percent"},
                                        {"discount_value", 20}, {"coupon", "ESTATE20"},
                                        {"image_prompt", "Sala pesi luminosa al mattino, atleti che si allenano, luce calda"},
                                        {"offer_target", "plan"}, {"first_time_only", false}}},
                {"preview", QJsonObject{{"headline", "Estate in forma"}, {"subhead", "Tre mesi di open a prezzo bloccato"},
                                        {"cta_label", "Scopri l'offerta"}, {"discount_type", "percent"},
                                        {"discount_value", 20}, {"coupon", "ESTATE20"}, {"target_label", "Open trimestrale"}}}};
    }
    if (type == QLatin1String("schedule_lesson")) {
        // The lesson falls on the next Wednesday after today, and the trainer id is the one whose
        // threads loadDemoData seeds.
        return {{"type", type}, {"course_id", "c-functional"}, {"course_name", "Functional training"},
                {"date", coachDay(coachNextWeekday(3))}, {"time", "19:00"}, {"trainer_id", "7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02"},
                {"trainer_name", "Marco Bianchi"}};
    }
    if (type == QLatin1String("move_lesson")) {
        // The next Tuesday; the lesson moves to the day after at the same hour, as the scripted
        // reply text for this action says.
        const QDate from = coachNextWeekday(2);
        // The id comes from the day: Julian day times ten plus 1, so day 2459997, a Tuesday, gives
        // "24599971". The cancel proposal ends in 2, which keeps the two ids apart.
        return {{"type", type}, {"lesson_id", QString::number(from.toJulianDay() * 10 + 1)}, {"course_name", "Functional training"},
                {"from_date", coachDay(from)}, {"from_time", "18:30"}, {"to_date", coachDay(from.addDays(1))}, {"to_time", "18:30"},
                {"notify", true}, {"participants", 9}};
    }
    if (type == QLatin1String("cancel_lesson")) {
        // The scripted reply for this action names Friday, so the week day must stay 5. Day
        // 2460000, a Friday, gives the lesson id "24600002".
        const QDate when = coachNextWeekday(5);
        return {{"type", type}, {"lesson_id", QString::number(when.toJulianDay() * 10 + 2)}, {"course_name", "Spinning"},
                {"date", coachDay(when)}, {"time", "19:30"}, {"scope", "single"}, {"participants", 14}};
    }
    if (type == QLatin1String("toggle_automation")) {
        return {{"type", type}, {"template_id", "g1-auto-scadenza"}, {"name", "Abbonamento in scadenza"}, {"enable", true}};
    }
    if (type == QLatin1String("create_automation")) {
        // As with the offer, raw fields and their display form go side by side and must match: the
        // threshold of 21 days is the "3 settimane" of the name, hour 18 is shown as "18:00", and
        // "is_enabled" false as "disattivata". The "{nome}" placeholder is sent unfilled in both
        // texts.
        return {{"type", type}, {"title", "Bentornato dopo 3 settimane"},
                {"template_data", QJsonObject{{"name", "Bentornato dopo 3 settimane"}, {"trigger_type", "inactive_client"},
                                              {"message_template", "Ciao {nome}, ci manchi! Torna questa settimana: la prima "
                                                                   "lezione di gruppo è offerta."},
                                              {"subject", "Ci manchi!"}, {"is_enabled", false},
                                              {"delivery_methods", QJsonArray{"push", "email"}},
                                              {"linked_offer_id", "g1-offer-studenti"}, {"linked_offer_title", "Studenti universitari"},
                                              {"send_hour", 18}, {"trigger_config", QJsonObject{{"days_threshold", 21}}}}},
                {"preview", QJsonObject{{"name", "Bentornato dopo 3 settimane"}, {"trigger_label", "Cliente inattivo da 21 giorni"},
                                        {"canali", QJsonArray{"push", "email"}}, {"linked_offer", "Studenti universitari"},
                                        {"send_hour", "18:00"}, {"stato_iniziale", "disattivata"}, {"subject", "Ci manchi!"},
                                        {"message", "Ciao {nome}, ci manchi! Torna questa settimana: la prima lezione di "
                                                    "gruppo è offerta."}}}};
    }
    if (type == QLatin1String("navigate")) {
        return {{"type", type}, {"client_id", kCoachGiuliaId}, {"client_name", "Giulia Rossi"}};
    }
    // An unknown type isn't an error: it yields an object with only "type". Through "#azione:" a
    // test can so send the client an action it doesn't know.
    return {{"type", type}};
}

// State shared by FakeCoach and the route handlers. FakeCoach owns it through d and the handlers
// lock a weak pointer on each call.
struct FakeCoach::Impl {
    // The inner map sorts by thread id, not by time, so whoever lists threads has to sort them by
    // updatedAtMs.
    QHash<QString, QMap<QString, Thread>> threads;  // user id -> thread id -> thread
    QList<QJsonObject> audit;
    QList<QJsonObject> sent;
    int banners = 0;
    // Zero means the banner route answers without an added delay.
    int bannerDelayMs = 0;
};

namespace {

// What the coach proposes for a question of a role, as (reply, actions).
QPair<QString, QJsonArray> coachScripted(const QString& role, const QString& question, bool hasImage, int historySize) {
    // The rules below run from top to bottom and the first match wins, so their order is part of
    // the behaviour. Keywords are written in lower case because the question is lowered here; many
    // are stems, so "ricord" matches both "ricorda" and "ricordami".
    const QString q = question.toLower();
    // Roles that are neither pro nor owner skip all the keyword rules and can only get the photo,
    // follow-up or welcome reply, none of which carries an action.
    const bool pro = role == QLatin1String("trainer") || role == QLatin1String("nutritionist");
    const bool owner = role == QLatin1String("owner");
    const auto one = [](const QString& type) { return QJsonArray{FakeCoach::actionOf(type)}; };
    // Only a photo without words gets this reply. With text beside it, the photo is ignored and
    // the words decide.
    if (hasImage && q.trimmed().isEmpty())
        return {QString::fromUtf8(("Ho guardato la foto. Posizione della schiena buona; prova a tenere i gomiti "
                                        "**più vicini al busto** e a scendere più lento nella fase negativa.")),
                {}};
    if ((pro || owner) && (q.contains(QLatin1String("messaggio")) || q.contains(QLatin1String("ricord")))) {
        // The bulk draft is for owners alone: a trainer asking for a "messaggio" to "tutti" falls
        // through to the single-client draft below.
        if (owner && (q.contains(QLatin1String("riattiv")) || q.contains(QLatin1String("tutti"))))
            return {QString::fromUtf8(("Ho trovato **24 iscritti** che non entrano da più di tre settimane. "
                                            "Ecco una bozza da mandare a tutti; la confermi tu.")),
                    one(QStringLiteral("send_bulk_message"))};
        return {QString::fromUtf8(("Ecco una bozza per **Giulia Rossi**, che ha saltato le ultime due sessioni. "
                                        "Controllala e premi *Invia* se ti va bene.")),
                one(QStringLiteral("send_message"))};
    }
    if (pro && (q.contains(QLatin1String("scheda")) || q.contains(QLatin1String("full body"))))
        return {QString::fromUtf8(("## Full body principiante\n"
                                        "Tre sedute a settimana, a giorni alterni:\n"
                                        "1. Riscaldamento di 8 minuti\n"
                                        "2. Circuito dei fondamentali\n"
                                        "3. Core e defaticamento\n\n"
                                        "Carichi *moderati* e `RPE 7`: la tecnica prima di tutto.")),
                one(QStringLiteral("create_workout"))};
    // Matches the stem, so both "assegna" and "assegnare" reach it. Owners don't get this rule.
    if (pro && q.contains(QLatin1String("assegn"))) return {QStringLiteral("Pronta l'assegnazione per tre clienti."), one(QStringLiteral("assign_workout"))};
    if ((pro || owner) && (q.contains(QLatin1String("post")) || q.contains(QLatin1String("evento"))))
        return {QStringLiteral("Ecco il post dell'evento come apparirà nel feed."), one(QStringLiteral("create_post"))};
    if ((pro || owner) && q.contains(QLatin1String("sposta")))
        return {QStringLiteral("Sposto la lezione di martedì a mercoledì, stessa ora."), one(QStringLiteral("move_lesson"))};
    if ((pro || owner) && q.contains(QLatin1String("annulla")))
        return {QStringLiteral("Annullo la lezione di venerdì; avviso gli iscritti."), one(QStringLiteral("cancel_lesson"))};
    // Has to stay below the "annulla" rule: "Annulla la lezione" contains both words, and tested
    // here first it would propose a new lesson instead of a cancellation.
    if ((pro || owner) && q.contains(QLatin1String("lezione")))
        return {QStringLiteral("Aggiungo una lezione extra di Functional training."), one(QStringLiteral("schedule_lesson"))};
    if (owner && (q.contains(QLatin1String("offerta")) || q.contains(QLatin1String("promo"))))
        return {QStringLiteral("Ecco l'offerta pronta da creare."), one(QStringLiteral("create_offer"))};
    if (owner && q.contains(QLatin1String("banner")))
        return {QStringLiteral("Ho preparato una bozza di banner: la completi nel composer."), one(QStringLiteral("open_banner_composer"))};
    if (owner && q.contains(QLatin1String("disattiva")))
        return {QStringLiteral("Riattivo il promemoria di scadenza."), one(QStringLiteral("toggle_automation"))};
    if (owner && q.contains(QLatin1String("automazion")))
        return {QStringLiteral("Ecco un'automazione per chi non si allena da tre settimane."), one(QStringLiteral("create_automation"))};
    if ((pro || owner) && (q.contains(QLatin1String("apri")) || q.contains(QLatin1String("scheda cliente"))))
        return {QStringLiteral("Apro la scheda di Giulia Rossi."), one(QStringLiteral("navigate"))};
    // A reply without actions that mixes a Markdown heading, a list, bold, italics and a
    // horizontal rule, so one answer covers several kinds of formatting.
    if (owner && q.contains(QLatin1String("palestra")))
        return {QString::fromUtf8(("### Questo mese\n"
                                        "- **312** iscritti attivi (+4%)\n"
                                        "- **18** abbonamenti in scadenza nei prossimi 14 giorni\n"
                                        "- ingressi medi: *46 al giorno*\n\n"
                                        "---\n"
                                        "Vuoi che prepari un messaggio per chi deve rinnovare?")),
                {}};
    // Reached when no keyword rule matched. The same plain question gets this text in a running
    // chat and the welcome below when the history is empty.
    if (historySize > 0)
        return {QString::fromUtf8(("Ok! Continuando da prima: punta su **costanza** e recupero. Se vuoi, "
                                        "dimmi quanti giorni a settimana hai a disposizione.")),
                {}};
    return {QString::fromUtf8(("Ciao! Sono **Veyla**.\n"
                                    "Posso aiutarti con:\n"
                                    "- allenamenti e schede\n"
                                    "- alimentazione e abitudini\n"
                                    "- i tuoi progressi\n\n"
                                    "Scrivimi pure la tua domanda.")),
            {}};
}

// The program clock (a test's virtual clock), so threads and dates follow the time the client sees.
qint64 coachNowMs() { return core::Clock::instance().nowMs(); }

// UTC with milliseconds, so 0 becomes "1970-01-01T00:00:00.000Z".
QString coachIsoOf(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

// One message in the shape the seeded threads use; the role is "user" for the person and "model"
// for the coach.
QJsonObject coachStored(const char* role, const QString& text) { return QJsonObject{{"role", role}, {"text", text}}; }

}  // namespace

FakeCoach::FakeCoach(FakeGym& gym) : d(std::make_shared<Impl>()) {
    // Handlers capture this weak pointer and not d, so the gym's routes don't keep the state
    // alive. When the lock fails the thread list is empty, a single thread answers 404, a PUT
    // answers 422, and an action is acknowledged but not recorded.
    std::weak_ptr<Impl> weak = d;
    gym.route("POST", "/api/coach/chat", [](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        // The history must be present even on the first turn, as an empty array. An empty message
        // passes, which a photo sent alone needs.
        if (!body.value("message").isString() || !body.value("history").isArray())
            return Reply::detail(422, QStringLiteral("Richiesta non valida"));
        const QString message = body.value("message").toString();
        const bool hasImage = body.contains("image_b64");
        if (hasImage) {
            // With the abort option a single invalid character makes the decoded result empty, so
            // broken Base64 and an empty string both end in the 400 below. The bytes aren't
            // checked to be a picture.
            const QByteArray image = QByteArray::fromBase64(body.value("image_b64").toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
            if (image.isEmpty()) return Reply::detail(400, QStringLiteral("Immagine non leggibile"));
        }
        // Commands in the message let a test force a bad answer, and they are tested before the
        // scripted rules. This one sends text that isn't JSON under a JSON content type with
        // status 200, so the failure shows up only when the client parses it.
        if (message.contains(QLatin1String("#malformato"))) return Reply::text("la risposta non è JSON", 200, "application/json");
        // Valid JSON with status 200, but without the "reply" key.
        if (message.contains(QLatin1String("#vuota"))) return Reply::json(QJsonObject{{"actions", QJsonArray()}});
        const qsizetype err = message.indexOf(QLatin1String("#errore:"));
        if (err >= 0) {
            // The command is 8 characters long and the three digits after it are the status:
            // "#errore:503" answers 503 with an HTML page, as a gateway would, and "#errore:403"
            // answers 403 with a JSON detail.
            const int status = message.mid(err + 8, 3).toInt();
            if (status >= 500) return Reply::text("<html><body>Bad Gateway</body></html>", status, "text/html");
            return Reply::detail(status, QStringLiteral("Domanda non consentita per questo account"));
        }
        QJsonArray actions;
        QString text;
        const qsizetype kind = message.indexOf(QLatin1String("#azione:"));
        // Wins over "#azione:" when a message holds both. Neither text contains the other, so the
        // two searches don't mix them up.
        if (message.contains(QLatin1String("#azioni"))) {
            for (const QString& type : actionTypes()) actions.append(actionOf(type));
            text = QStringLiteral("Ecco una proposta per ogni tipo di azione.");
        } else if (kind >= 0) {
            // Takes the text after the 8 characters of the command up to the first space:
            // "#azione:create_post adesso" gives "create_post".
            const QString type = message.mid(kind + 8).section(QLatin1Char(' '), 0, 0).trimmed();
            actions.append(actionOf(type));
            text = QStringLiteral("Ecco la proposta.");
        } else {
            // Only the length of the history matters here; what its messages say doesn't change
            // the answer.
            const auto answer = coachScripted(call.account->role, message, hasImage, int(body.value("history").toArray().size()));
            text = answer.first;
            actions = answer.second;
        }
        return Reply::json(QJsonObject{{"reply", text}, {"actions", actions}});
    });
    gym.route("GET", "/api/coach/chats", [weak](const GymCall& call) {
        auto s = weak.lock();
        // An account without threads gets an empty list with status 200, not an error. The lookup
        // is by the caller's user id, so one account doesn't see another's threads.
        QList<Thread> list = s ? s->threads.value(call.account->userId).values() : QList<Thread>();
        std::sort(list.begin(), list.end(), [](const Thread& a, const Thread& b) { return a.updatedAtMs > b.updatedAtMs; });
        QJsonArray out;
        // The list gives the number of messages in place of the messages themselves; the route
        // with the id returns those.
        for (const Thread& t : list)
            out.append(QJsonObject{{"id", t.id}, {"title", t.title}, {"ts", coachIsoOf(t.updatedAtMs)}, {"count", t.messages.size()}});
        return Reply::json(QJsonObject{{"threads", out}});
    });
    gym.route("GET", "/api/coach/chats/:id", [weak](const GymCall& call) {
        auto s = weak.lock();
        // A local copy, which the iterator below points into. Reading with value() also avoids
        // adding an empty entry for a user who has no threads.
        const auto threads = s ? s->threads.value(call.account->userId) : QMap<QString, Thread>();
        const auto it = threads.constFind(call.param("id"));
        if (it == threads.constEnd()) return Reply::detail(404, QStringLiteral("Conversazione non trovata"));
        return Reply::json(QJsonObject{{"id", it->id}, {"title", it->title}, {"messages", it->messages}});
    });
    gym.route("PUT", "/api/coach/chats/:id", [weak](const GymCall& call) {
        auto s = weak.lock();
        const QJsonObject body = call.request.jsonObject();
        if (!s || !body.value("messages").isArray()) return Reply::detail(422, QStringLiteral("Richiesta non valida"));
        // Creates or replaces the whole thread. The id comes from the path, the messages overwrite
        // the old ones rather than add to them, and the new time moves the thread to the top of
        // the list. A missing title is stored as an empty one.
        Thread t{call.param("id"), body.value("title").toString(), body.value("messages").toArray(), coachNowMs()};
        s->threads[call.account->userId].insert(t.id, t);
        return Reply::json(QJsonObject{{"ok", true}});
    });
    gym.route("DELETE", "/api/coach/chats/:id", [weak](const GymCall& call) {
        auto s = weak.lock();
        // remove() returns how many entries went, so an unknown id, and a second delete of the
        // same thread, answer 404.
        if (!s || !s->threads[call.account->userId].remove(call.param("id")))
            return Reply::detail(404, QStringLiteral("Conversazione non trovata"));
        return Reply::json(QJsonObject{{"ok", true}});
    });
    gym.route("POST", "/api/coach/actions", [weak](const GymCall& call) {
        auto s = weak.lock();
        QJsonObject record = call.request.jsonObject();
        if (!record.value("action_type").isString()) return Reply::detail(422, QStringLiteral("Richiesta non valida"));
        // Set after the body is read, so the record carries the caller's own id even if the body
        // holds a "user_id".
        record.insert("user_id", call.account->userId);
        if (s) s->audit.append(record);
        return Reply::json(QJsonObject{{"ok", true}});
    });
    gym.route("POST", "/api/coach/generate-banner-image", [weak](const GymCall& call) {
        auto s = weak.lock();
        const QString prompt = call.request.jsonObject().value("prompt").toString().trimmed();
        if (prompt.isEmpty()) return Reply::detail(422, QStringLiteral("Prompt mancante"));
        // Fails before the counter is raised, so banners counts only the prompts that got an image
        // path.
        if (prompt.contains(QLatin1String("#fallisci"))) return Reply::detail(502, QStringLiteral("Generazione non disponibile"));
        if (s) ++s->banners;
        // The name depends on the prompt alone: ten hex digits of its hash, so the same prompt
        // gives the same path on each call. The prompt is trimmed first, so spaces around it don't
        // change the result.
        const QByteArray hash = QCryptographicHash::hash(prompt.toUtf8(), QCryptographicHash::Sha1).toHex().left(10);
        Reply reply = Reply::json(QJsonObject{{"image_url", demoMediaPath(QStringLiteral("veyla-banner-") + QString::fromLatin1(hash) + ".jpg")}});
        // Read on each request, so a delay set after the routes were added still applies to the
        // next call.
        if (s && s->bannerDelayMs > 0) reply.withDelay(s->bannerDelayMs);
        return reply;
    });

    // What the coach's actions reach, where no other area answers yet.
    const auto fallback = [&gym](const char* method, const char* pattern, FakeGym::RouteHandler handler) {
        // The check happens once, while FakeCoach is being built; a route added to the gym later
        // isn't taken into account here.
        if (!gym.hasRoute(QString::fromLatin1(method), QString::fromLatin1(pattern))) gym.route(method, pattern, std::move(handler));
    };
    fallback("POST", "/api/messages/send", [weak](const GymCall& call) {
        auto s = weak.lock();
        QJsonObject body = call.request.jsonObject();
        // A blank or missing content is refused and doesn't enter the sent list.
        if (body.value("content").toString().trimmed().isEmpty()) return Reply::detail(422, QStringLiteral("Messaggio vuoto"));
        // Ids count from 1 by the length of the sent list, so the third message gets 3.
        QJsonObject message{{"id", s ? s->sent.size() + 1 : 1}, {"sender_id", call.account->userId},
                            {"receiver_id", body.value("receiver_id")}, {"content", body.value("content")},
                            {"created_at", coachIsoOf(coachNowMs())}};
        if (s) s->sent.append(message);
        return Reply::json(message);
    });
    fallback("POST", "/api/schedule/lessons", [](const GymCall& call) {
        QJsonObject lesson = call.request.jsonObject();
        // These two fields are required; whatever else the body holds is echoed back unchecked.
        // The lesson isn't stored, so a later request can't find it here.
        if (lesson.value("course_id").toString().isEmpty() || lesson.value("date").toString().isEmpty())
            return Reply::detail(422, QStringLiteral("Corso e data sono obbligatori"));
        // The last five digits of the clock: 1700000012345 ms gives "ls-12345". Leading zeros are
        // lost, so the number may be shorter. Offers and automations get their ids the same way.
        lesson.insert("id", QString(QStringLiteral("ls-") + QString::number(coachNowMs() % 100000)));
        return Reply::json(lesson, 201);
    });
    fallback("PATCH", "/api/schedule/lessons/:id", [](const GymCall& call) {
        QJsonObject lesson = call.request.jsonObject();
        // Echoes just the fields that were sent plus the id. An id in the body is replaced by the
        // one from the path.
        lesson.insert("id", call.param("id"));
        return Reply::json(lesson);
    });
    fallback("POST", "/api/schedule/lessons/:id/cancel", [](const GymCall& call) {
        // The scope is handed back as received; when the body has none, the key is left out of the
        // answer.
        return Reply::json(QJsonObject{{"id", call.param("id")}, {"status", "cancelled"},
                                       {"scope", call.request.jsonObject().value("scope")}});
    });
    fallback("POST", "/api/owner/offers", [](const GymCall& call) {
        QJsonObject offer = call.request.jsonObject();
        // For an offer only the title is checked, and a title of spaces counts as missing.
        if (offer.value("title").toString().trimmed().isEmpty()) return Reply::detail(422, QStringLiteral("Il titolo è obbligatorio"));
        offer.insert("id", QString(QStringLiteral("offer-") + QString::number(coachNowMs() % 100000)));
        return Reply::json(offer, 201);
    });
    fallback("POST", "/api/owner/automated-messages", [](const GymCall& call) {
        QJsonObject automation = call.request.jsonObject();
        // For an automation the trigger type is what must be there; the name and message may be
        // absent.
        if (automation.value("trigger_type").toString().isEmpty()) return Reply::detail(422, QStringLiteral("Trigger mancante"));
        automation.insert("id", QString(QStringLiteral("auto-") + QString::number(coachNowMs() % 100000)));
        return Reply::json(automation, 201);
    });
    fallback("POST", "/api/owner/automated-messages/:id/toggle", [](const GymCall& call) {
        // The request calls the flag "enabled" and the answer "is_enabled". Nothing is remembered,
        // so the answer just reflects what was asked.
        return Reply::json(QJsonObject{{"id", call.param("id")}, {"is_enabled", call.request.jsonObject().value("enabled")}});
    });
}

// Releases d; once the last owner is gone, the handlers' lock() returns null and they take their
// stateless path.
FakeCoach::~FakeCoach() = default;

// The constructor doesn't call this, so a FakeCoach starts without threads until it runs. Thread
// ages count back from the clock at the time of the call. A second call puts the four seeded
// threads back to their first content and leaves other threads alone.
void FakeCoach::loadDemoData() {
    const qint64 now = coachNowMs();
    const qint64 dayMs = 24 * 3600 * 1000;
    const auto thread = [](const QString& id, const QString& title, QJsonArray messages, qint64 at) {
        return Thread{id, title, std::move(messages), at};
    };
    // The demo trainer.
    putThread(QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02"),
              thread(QStringLiteral("demo-t-1"), QStringLiteral("Chi dei miei clienti non si allena da 10 giorni?"),
                     QJsonArray{coachStored("user", QStringLiteral("Chi dei miei clienti non si allena da 10 giorni?")),
                                coachStored("model", QString::fromUtf8("Sono **3**:\n- Davide Bruno (14 giorni)\n- Elena Gallo "
                                                                  "(12 giorni)\n- Nicola De Luca (11 giorni)\n\nVuoi un "
                                                                  "messaggio per ciascuno?"))},
                     now - dayMs - 3 * 3600 * 1000));
    // Six days old, so it lists below "demo-t-1", which is 27 hours old.
    putThread(QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02"),
              thread(QStringLiteral("demo-t-2"), QStringLiteral("Crea una scheda full body per un principiante, 3 giorni"),
                     QJsonArray{coachStored("user", QStringLiteral("Crea una scheda full body per un principiante, 3 giorni")),
                                coachStored("model", QStringLiteral("## Full body principiante\n1. Squat 3×10\n2. Panca 3×10\n3. Rematore 3×12")),
                                coachStored("user", QStringLiteral("Aggiungi del core alla fine")),
                                coachStored("model", QStringLiteral("Fatto: plank 3×40s e crunch inverso 3×15 in chiusura."))},
                     now - 6 * dayMs));
    // The demo owner: the brand account, Milano's identity.
    for (const QString& owner : {QStringLiteral("g1")}) {
    // Two days old, which places it above "demo-o-2", nine days old.
    putThread(owner,
              thread(QStringLiteral("demo-o-1"), QStringLiteral("Chi ha l'abbonamento in scadenza?"),
                     QJsonArray{coachStored("user", QStringLiteral("Chi ha l'abbonamento in scadenza?")),
                                coachStored("model", QString::fromUtf8("Nei prossimi 14 giorni scadono **18** abbonamenti, "
                                                                  "11 dei quali annuali."))},
                     now - 2 * dayMs));
    putThread(owner,
              thread(QStringLiteral("demo-o-2"), QStringLiteral("Quanto ho incassato negli ultimi 3 mesi?"),
                     QJsonArray{coachStored("user", QStringLiteral("Quanto ho incassato negli ultimi 3 mesi?")),
                                coachStored("model", QString::fromUtf8("### Incassi\n- giugno: **18.420 €**\n- luglio: **16.980 €**\n"
                                                                  "- agosto: **11.260 €**"))},
                     now - 9 * dayMs));
    }
}

// Sorts newest first, as the list route does, so a test can compare the two position by position.
// The result is a copy, and an unknown user gives an empty list.
QList<FakeCoach::Thread> FakeCoach::threadsOf(const QString& userId) const {
    QList<Thread> list = d->threads.value(userId).values();
    std::sort(list.begin(), list.end(), [](const Thread& a, const Thread& b) { return a.updatedAtMs > b.updatedAtMs; });
    return list;
}

// Replaces a thread with the same id. Unlike the PUT route it keeps the time the thread carries,
// which is what lets the demo threads be days old.
void FakeCoach::putThread(const QString& userId, const Thread& thread) { d->threads[userId].insert(thread.id, thread); }

// Negative values become 0, so -50 means no delay.
void FakeCoach::setBannerDelayMs(int ms) { d->bannerDelayMs = std::max(0, ms); }

// Accepted action reports in order of arrival, each with the "user_id" of the account that sent
// it.
QList<QJsonObject> FakeCoach::auditLog() const { return d->audit; }

QList<QJsonObject> FakeCoach::sentMessages() const { return d->sent; }

}  // namespace fake
