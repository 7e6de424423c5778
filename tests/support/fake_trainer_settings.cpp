/*
 * Serves the trainer settings endpoints of a fake gym from in-memory state, checking each request
 * before it changes anything. Two shared objects carry that state: a SettingsRun with offerings,
 * gym terms and the showcase, and a TrainerSettingsStore with profile edits and weekly
 * availability. The route handlers capture them by shared pointer, so a write through one route
 * shows in the next answer of another. Sample data is built on first use. addTrainerSettingsRoutes
 * has to run after the gym has its switch-gym route, because it wraps the handler found at that
 * moment.
 */
#include "support/fake_trainer_settings.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace fake {

namespace trainer_settings_routes {

using namespace trainer_demo;

// One gym's terms for the demo trainer.
struct GymTerms {
    // Takes "online" for g1 and "manual" for g2 in the sample data; the overview passes it on as
    // "payment_mode" without reading it.
    QString paymentMode;
    QJsonValue commission;  // null: not set yet
    QJsonValue rate;        // null: not set
    // While this is true the session-rate route answers 403 and leaves the rate as it is.
    bool rateSetByGym = false;
    QJsonArray offers;
    QJsonArray packs;
    QJsonArray packClients;
};

// One instance serves all the settings routes of a gym. Each handler holds it through a RunPtr, so
// it lives as long as the handlers do and two gyms never share offerings or terms.
struct SettingsRun {
    bool built = false;
    QList<QJsonObject> offerings;
    bool stripeConnected = true;
    // Filled after a successful switch-gym call. It may name a gym the account no longer belongs
    // to, so read it through activeGymOf, which checks membership.
    QHash<QString, QString> activeGym;  // trainer id -> gym id
    QHash<QString, GymTerms> terms;     // gym id -> terms (the demo trainer's)
    QList<QJsonObject> showcase;        // {"kind", "id"} in order
    // Only counts up, so the id of a deleted offering is not given out again: after "off-new-1" is
    // deleted the next one created is "off-new-2".
    int nextId = 1;

    // Handlers call this before they touch offerings or terms, which are empty until then. The
    // showcase is not set here but when the routes are added.
    void build() {
        // A second pass would put the sample offerings and terms back and lose every offering
        // created and every rate changed since the first call.
        if (built) return;
        built = true;
        const auto offering = [](const char* id, const char* title, const char* description, double price, const char* interval,
                                 bool active, int subscribers) {
            return QJsonObject{{"id", id},         {"title", title},       {"description", description},
                               {"price", price},   {"interval", interval}, {"is_active", active},
                               {"active_subscribers", subscribers}};
        };
        offerings = {offering("off-marco-1", "Coaching online", "Scheda aggiornata ogni mese e chat diretta con Marco.", 49, "monthly",
                              true, 7),
                     offering("off-marco-2", "Percorso forza 12 settimane", "Tre blocchi da quattro settimane con test dei massimali.",
                              129.5, "trimester", true, 3),
                     offering("off-marco-3", "Coaching annuale", "Programmazione completa e due check-in al mese.", 490, "yearly",
                              false, 2)};
        // Expiry dates are counted from the current date, so the samples keep their meaning
        // whenever the tests run: 80 gives a date eighty days ahead, and -12 one twelve days past,
        // matching the "expired" status of that row.
        const QDate today = core::currentDate();
        const auto iso = [&today](int days) { return today.addDays(days).toString(Qt::ISODate); };
        GymTerms milano;
        milano.paymentMode = QStringLiteral("online");
        milano.commission = 70;
        milano.rate = 45;
        milano.offers = {QJsonObject{{"title", "Primavera in forma"}, {"discount_type", "percent"}, {"discount_value", 15},
                                     {"coupon_code", "PRIMAVERA15"}, {"expires_at", QString(iso(45) + "T23:59:59Z")},
                                     {"trainer_offering_id", QJsonValue::Null}},
                         QJsonObject{{"title", "Prima sessione con Marco"}, {"discount_type", "amount"}, {"discount_value", 10},
                                     {"coupon_code", ""}, {"trainer_offering_id", "off-marco-1"}}};
        milano.packs = {QJsonObject{{"name", "Pacchetto 10 sessioni"}, {"sessions", 10}, {"price", 400}, {"validity_days", 120},
                                    {"trainer_ids", QJsonValue::Null}},
                        QJsonObject{{"name", "Pacchetto Marco 5"}, {"sessions", 5}, {"price", 215}, {"validity_days", 60},
                                    {"trainer_ids", QJsonArray{kTrainerId}}}};
        // Status is written by hand next to the day offset and not worked out from it, so a
        // changed offset needs its status checked too.
        const struct {
            const char* name;
            const char* pack;
            int left, total, expires;
            const char* status;
        } holders[] = {{"Giulia Rossi", "Pacchetto 10 sessioni", 7, 10, 80, "active"},
                       {"Paolo Greco", "Pacchetto Marco 5", 2, 5, 21, "active"},
                       {"Sara Colombo", "Pacchetto 10 sessioni", 9, 10, 110, "active"},
                       {"Davide Marino", "Pacchetto 10 sessioni", 4, 10, 35, "active"},
                       {"Elena Costa", "Pacchetto Marco 5", 5, 5, 58, "active"},
                       {"Andrea Fontana", "Pacchetto 10 sessioni", 1, 10, 6, "active"},
                       {"Chiara Moretti", "Pacchetto Marco 5", 0, 5, -12, "expired"}};
        for (const auto& h : holders)
            milano.packClients.append(QJsonObject{{"client_name", h.name}, {"name", h.pack}, {"sessions_left", h.left},
                                                  {"sessions_total", h.total}, {"expires_at", iso(h.expires)}, {"status", h.status}});
        GymTerms torino;
        torino.paymentMode = QStringLiteral("manual");
        torino.commission = 60;
        torino.rate = 40;
        // Together with g1, where the flag stays false, this gives one gym whose rate the trainer
        // can change and one where the change is refused.
        torino.rateSetByGym = true;
        torino.packs = {QJsonObject{{"name", "Pacchetto Torino 8"}, {"sessions", 8}, {"price", 300}, {"trainer_ids", QJsonValue::Null}}};
        // The keys must equal the gym ids in the account's gymIds. A gym without an entry here is
        // treated as having no terms: the overview shows a null gym and a rate change gets 409.
        terms.insert(QStringLiteral("g1"), milano);
        terms.insert(QStringLiteral("g2"), torino);
    }
};
using RunPtr = std::shared_ptr<SettingsRun>;

// Tests the account pointer first, so a call without an account simply counts as not the demo
// trainer. Handlers also rely on this check before they dereference call.account for activeGymOf.
bool isDemoTrainerCall(const GymCall& call) { return call.account && call.account->userId == kTrainerId; }

QJsonArray asArray(const QList<QJsonObject>& items) {
    QJsonArray out;
    for (const QJsonObject& o : items) out.append(o);
    return out;
}

// The gym the trainer works for now: the one switched to, else the first of the account's.
QString activeGymOf(const SettingsRun& run, const GymAccount& account) {
    // The stored choice counts only while the account still lists that gym; otherwise the first
    // gym is used. An account with no gyms yields an empty string, which has no entry in the
    // terms.
    const QString chosen = run.activeGym.value(account.userId);
    if (!chosen.isEmpty() && account.gymIds.contains(chosen)) return chosen;
    return account.gymIds.isEmpty() ? QString() : account.gymIds.front();
}

// Names come from the gym list of the demo trainer's account, which must exist in this gym because
// the lookup is dereferenced directly. An id outside that list gives an empty name.
QString gymNameOf(FakeGym& gym, const QString& id) {
    for (const QJsonValue& g : gym.gymsJson(*gym.accountById(kTrainerId)))
        if (g.toObject().value("id").toString() == id) return g.toObject().value("name").toString();
    return QString();
}

// Answers in three shapes: empty personal data for any other account, the trainer's offerings with
// a null gym when the active gym has no terms, and the full picture otherwise. Only the last two
// need the sample data, so build comes after the account check.
QJsonObject plansOverview(FakeGym& gym, SettingsRun& run, const GymCall& call) {
    if (!isDemoTrainerCall(call))
        return {{"personal", QJsonObject{{"offerings", QJsonArray()}, {"stripe_connected", false}}},
                {"gym", QJsonValue::Null},
                {"session_rate", QJsonValue::Null},
                {"rate_set_by_gym", false}};
    run.build();
    const QString gymId = activeGymOf(run, *call.account);
    QJsonObject overview{{"personal", QJsonObject{{"offerings", asArray(run.offerings)}, {"stripe_connected", run.stripeConnected}}}};
    if (gymId.isEmpty() || !run.terms.contains(gymId)) {
        overview.insert("gym", QJsonValue::Null);
        overview.insert("session_rate", QJsonValue::Null);
        return overview;
    }
    // The contains test above guarantees the key, so operator[] finds the entry here and does not
    // insert a default one.
    const GymTerms& t = run.terms[gymId];
    overview.insert("gym", QJsonObject{{"id", gymId}, {"name", gymNameOf(gym, gymId)}, {"payment_mode", t.paymentMode},
                                       {"commission_rate", t.commission}, {"offers", t.offers}, {"packs", t.packs}});
    overview.insert("session_rate", t.rate);
    overview.insert("rate_set_by_gym", t.rateSetByGym);
    return overview;
}

// Keeps "no usable number" apart from a price of zero. A missing price, a null or a string such as
// "49" gives no value, and callers answer 422 for it.
std::optional<double> priceOf(const QJsonObject& body) {
    const QJsonValue v = body.value("price");
    if (!v.isDouble()) return std::nullopt;
    return v.toDouble();
}

// Compared exactly, case included, so "Monthly" or a missing interval is refused when an offering
// is created.
const QStringList kIntervals{QStringLiteral("monthly"), QStringLiteral("trimester"), QStringLiteral("quadrimester"),
                             QStringLiteral("yearly")};

// The three handlers work on the same offerings list, so a plan created by POST can be found by
// PATCH and DELETE and appears in the plans overview.
void addOfferingRoutes(FakeGym& gym, const RunPtr& run) {
    // Title, price and interval are checked in that order and the first failure decides the
    // message. A price of exactly 0.5 passes, 0.49 does not.
    gym.route("POST", "/api/trainer/offerings", [run](const GymCall& call) {
        run->build();
        const QJsonObject body = call.request.jsonObject();
        const QString title = body.value("title").toString().trimmed();
        const std::optional<double> price = priceOf(body);
        if (title.isEmpty()) return Reply::detail(422, QStringLiteral("Il titolo è obbligatorio"));
        if (!price || *price < 0.5) return Reply::detail(422, QStringLiteral("Il prezzo minimo è 0,50 €"));
        if (!kIntervals.contains(body.value("interval").toString())) return Reply::detail(422, QStringLiteral("Frequenza non valida"));
        QJsonObject offering{{"id", QStringLiteral("off-new-%1").arg(run->nextId++)},
                             {"title", title},
                             {"description", body.value("description").toString()},
                             {"price", *price},
                             {"interval", body.value("interval")},
                             {"is_active", true},
                             {"active_subscribers", 0}};
        // Other accounts get the same 201 answer with a fresh id, but nothing is kept for them, so
        // their own overview stays empty.
        if (isDemoTrainerCall(call)) run->offerings.append(offering);
        return Reply::json(offering, 201);
    });
    gym.route("PATCH", "/api/trainer/offerings/:id", [run](const GymCall& call) {
        run->build();
        // Iterates by reference because the match is edited in place; a copy would answer with the
        // new values and lose them.
        for (QJsonObject& o : run->offerings) {
            if (o.value("id").toString() != call.param("id")) continue;
            const QJsonObject body = call.request.jsonObject();
            // Both refusals come before the first insert, so a rejected request leaves the
            // offering untouched even if its other fields were good. A key that is absent is not
            // checked, which allows partial updates.
            if (body.contains("price") && (!priceOf(body) || *priceOf(body) < 0.5))
                return Reply::detail(422, QStringLiteral("Il prezzo minimo è 0,50 €"));
            if (body.contains("title") && body.value("title").toString().trimmed().isEmpty())
                return Reply::detail(422, QStringLiteral("Il titolo è obbligatorio"));
            // Only these keys are copied from the body. An "id" or "active_subscribers" sent along
            // is ignored, so a client cannot rename a plan's id or lower the count that blocks
            // deletion.
            for (const char* key : {"title", "description", "price", "interval", "is_active"})
                if (body.contains(QLatin1String(key))) o.insert(QLatin1String(key), body.value(QLatin1String(key)));
            return Reply::json(o);
        }
        return Reply::detail(404, QStringLiteral("Piano non trovato"));
    });
    gym.route("DELETE", "/api/trainer/offerings/:id", [run](const GymCall& call) {
        run->build();
        // Uses an index because removal needs the position. The handler returns right after
        // removeAt, so the shifted indexes are never used.
        for (qsizetype i = 0; i < run->offerings.size(); ++i) {
            if (run->offerings.at(i).value("id").toString() != call.param("id")) continue;
            // The three sample offerings start with 7, 3 and 2 subscribers and no route here
            // changes that count, so they always answer 409. An offering made by POST starts at 0
            // and can be deleted.
            if (run->offerings.at(i).value("active_subscribers").toInt() > 0)
                return Reply::detail(409, QStringLiteral("Il piano ha abbonati attivi: mettilo in pausa invece di eliminarlo"));
            run->offerings.removeAt(i);
            return Reply::json(QJsonObject{{"status", "deleted"}});
        }
        return Reply::detail(404, QStringLiteral("Piano non trovato"));
    });
}

// Demands two digits on both sides: "07:30" and "23:59" pass, "7:30" and "24:00" do not. The fixed
// width is what lets the availability route compare times as plain strings.
bool isClockTime(const QJsonValue& v) {
    static const QRegularExpression hhmm(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
    return v.isString() && hhmm.match(v.toString()).hasMatch();
}

// Rates and packs belong to the gym terms in the run, while availability goes to the store, keyed
// by user id and open to any account.
void addRateRoutes(FakeGym& gym, const RunPtr& run, const std::shared_ptr<TrainerSettingsStore>& store) {
    gym.route("POST", "/api/trainer/session-rate", [run](const GymCall& call) {
        run->build();
        const QJsonValue rate = call.request.jsonObject().value("session_rate");
        // Zero, negative and non-numeric rates stop here, before the account is looked at, so
        // every caller gets the same validation.
        if (!rate.isDouble() || rate.toDouble() <= 0) return Reply::detail(422, QStringLiteral("Tariffa non valida"));
        // Another account gets its rate echoed back with nothing stored.
        if (!isDemoTrainerCall(call)) return Reply::json(QJsonObject{{"session_rate", rate}});
        const QString gymId = activeGymOf(*run, *call.account);
        // Must come before operator[] below, which would insert empty terms for an unknown gym;
        // the overview would then show that gym as if it had terms.
        if (!run->terms.contains(gymId)) return Reply::detail(409, QStringLiteral("Nessuna palestra attiva"));
        // Held by reference so that the new rate lands in the stored terms and the next overview
        // shows it.
        GymTerms& t = run->terms[gymId];
        if (t.rateSetByGym) return Reply::detail(403, QStringLiteral("La tariffa la decide la palestra"));
        t.rate = rate;
        return Reply::json(QJsonObject{{"session_rate", rate}});
    });
    gym.route("POST", "/api/trainer/availability", [store](const GymCall& call) {
        const QJsonValue list = call.request.jsonObject().value("availability");
        if (!list.isArray()) return Reply::detail(422, QStringLiteral("availability deve essere una lista"));
        for (const QJsonValue& v : list.toArray()) {
            const QJsonObject day = v.toObject();
            const int d = day.value("day_of_week").toInt(-1);
            // A missing or fractional day reads as -1 and fails the range 0 to 6. Text order
            // equals time order for checked times, so "09:00" to "18:30" passes, while "10:00" to
            // "10:00" and an overnight "22:00" to "06:00" are refused.
            if (d < 0 || d > 6 || !isClockTime(day.value("start_time")) || !isClockTime(day.value("end_time")) ||
                day.value("start_time").toString() >= day.value("end_time").toString())
                return Reply::detail(422, QStringLiteral("Orario non valido: %1-%2")
                                              .arg(day.value("start_time").toString(), day.value("end_time").toString()));
        }
        // Reached only when every entry passed, so one bad range keeps the previous week intact.
        // The new list replaces the old one whole, and an empty list clears it.
        store->availability.insert(call.account->userId, list.toArray());
        return Reply::json(QJsonObject{{"availability", list}});
    });
    gym.route("GET", "/api/trainer/pt-packs", [run](const GymCall& call) {
        if (!isDemoTrainerCall(call)) return Reply::json(QJsonObject{{"gym", QJsonValue::Null}, {"clients", QJsonArray()}});
        run->build();
        const QString gymId = activeGymOf(*run, *call.account);
        // value() returns default terms for an unknown gym without inserting them, so the client
        // list is then empty. The g2 terms have no pack clients either and also answer with an
        // empty list.
        const GymTerms t = run->terms.value(gymId);
        return Reply::json(QJsonObject{{"gym", QJsonObject{{"id", gymId}}}, {"clients", t.packClients}});
    });
}

// A stored showcase entry as the public side reads it; none when the programme is gone.
std::optional<QJsonObject> showcaseItem(const DemoLibrary* library, const QJsonObject& entry) {
    // Accounts without a library have no programmes, so every entry counts as not found.
    if (!library) return std::nullopt;
    const QString kind = entry.value("kind").toString();
    const QString id = entry.value("id").toString();
    // Anything other than "split" is looked up among the workouts, so callers taking input from
    // outside check the kind first, as the PUT route does.
    const QList<QJsonObject>& items = kind == QLatin1String("split") ? library->splits : library->workouts;
    for (const QJsonObject& item : items) {
        if (item.value("id").toString() != id) continue;
        QJsonObject out{{"kind", kind}, {"id", id}, {"image_url", QJsonValue::Null}};
        if (kind == QLatin1String("split")) {
            out.insert("title", item.value("name"));
            out.insert("days_per_week", item.value("days_per_week"));
        } else {
            out.insert("title", item.value("title"));
            // Duration goes out as text, so a stored 45 becomes "45 min"; a split gives its days
            // per week instead of duration and difficulty.
            out.insert("duration", QStringLiteral("%1 min").arg(item.value("duration").toInt()));
            out.insert("difficulty", item.value("difficulty"));
        }
        return out;
    }
    return std::nullopt;
}

// GET resolves the stored entries against the library on each request, so a renamed programme
// shows its new title. The run keeps just kind and id.
void addShowcaseRoutes(FakeGym& gym, const RunPtr& run, const TrainerLibraryOf& libraryOf) {
    gym.route("GET", "/api/trainers/:id/showcase", [run, libraryOf](const GymCall& call) {
        QJsonArray items;
        if (call.param("id") == kTrainerId) {
            run->build();
            // The library is the demo trainer's, whoever asks.
            const DemoLibrary* library = libraryOf(call);
            for (const QJsonObject& entry : run->showcase) {
                const std::optional<QJsonObject> item = showcaseItem(library, entry);
                // A programme that is gone stays listed by its ids for its owner.
                items.append(item ? *item : entry);
            }
        }
        return Reply::json(QJsonObject{{"items", items}});
    });
    gym.route("PUT", "/api/trainer/showcase", [run, libraryOf](const GymCall& call) {
        run->build();
        const QJsonValue list = call.request.jsonObject().value("items");
        if (!list.isArray()) return Reply::detail(422, QStringLiteral("items deve essere una lista"));
        // Six entries are allowed and seven are refused. The size is tested before any lookup, so
        // a list that is too long gets 400 even if its entries are wrong as well.
        if (list.toArray().size() > 6) return Reply::detail(400, QStringLiteral("Massimo 6 programmi in evidenza"));
        const DemoLibrary* library = libraryOf(call);
        QList<QJsonObject> entries;
        QJsonArray shown;
        for (const QJsonValue& v : list.toArray()) {
            // The request names a programme by "source_id", whereas stored and returned entries
            // use "id".
            const QJsonObject item = v.toObject();
            const QString kind = item.value("kind").toString();
            const QString id = item.value("source_id").toString();
            if (kind != QLatin1String("workout") && kind != QLatin1String("split"))
                return Reply::detail(422, QStringLiteral("Tipo non valido"));
            const QJsonObject entry{{"kind", kind}, {"id", id}};
            const std::optional<QJsonObject> found = showcaseItem(library, entry);
            if (!found) return Reply::detail(422, QStringLiteral("Programma non trovato tra i tuoi"));
            entries.append(entry);
            shown.append(*found);
        }
        // Replaces the showcase as a whole once every entry was found, keeping the order sent. A
        // single unknown programme leaves the old showcase in place, and an empty list clears it.
        if (isDemoTrainerCall(call)) run->showcase = entries;
        return Reply::json(QJsonObject{{"items", shown}});
    });
}

// Each edit goes into the caller's record in the store, which operator[] creates on first use with
// its other fields unset. applyTo later lays just the set fields over a bundle.
void addProfileRoutes(FakeGym& gym, const std::shared_ptr<TrainerSettingsStore>& store) {
    gym.route("POST", "/api/profile/bio", [store](const GymCall& call) {
        const QJsonValue bio = call.request.jsonObject().value("bio");
        if (!bio.isString()) return Reply::detail(422, QStringLiteral("bio deve essere un testo"));
        // Length counts UTF-16 units, so a character outside the basic plane, such as most emoji,
        // uses two of the 300. An empty bio is accepted and kept as an edit that blanks the old
        // text.
        if (bio.toString().size() > 300) return Reply::detail(422, QStringLiteral("La bio può avere al massimo 300 caratteri"));
        store->profiles[call.account->userId].bio = bio.toString();
        return Reply::json(QJsonObject{{"bio", bio}});
    });
    gym.route("POST", "/api/profile/specialties", [store](const GymCall& call) {
        const QJsonValue list = call.request.jsonObject().value("specialties");
        // Trainers send a list, nutritionists one text as they store it.
        if (list.isString()) {
            store->profiles[call.account->userId].specialties = list.toString();
            return Reply::json(QJsonObject{{"specialties", list}});
        }
        if (!list.isArray()) return Reply::detail(422, QStringLiteral("specialties deve essere una lista o un testo"));
        // Collected first and saved after the loop, so a list with one non-text entry changes
        // nothing. A list of "Forza" and "Yoga" is stored as "Forza, Yoga", while the reply
        // returns the list as sent.
        QStringList names;
        for (const QJsonValue& v : list.toArray()) {
            if (!v.isString()) return Reply::detail(422, QStringLiteral("Specializzazione non valida"));
            names.append(v.toString());
        }
        store->profiles[call.account->userId].specialties = names.join(QStringLiteral(", "));
        return Reply::json(QJsonObject{{"specialties", list}});
    });
    gym.route("POST", "/api/profile/picture/complete", [store, &gym](const GymCall& call) {
        const QString path = call.request.jsonObject().value("object_path").toString();
        if (path.isEmpty()) return Reply::detail(422, QStringLiteral("object_path mancante"));
        const QString stored = QStringLiteral("/storage/v1/object/public/avatars/") + path;
        store->profiles[call.account->userId].picture = QJsonValue(stored);
        // The account's own picture too: every role's bundle reads it.
        if (GymAccount* a = gym.accountById(call.account->userId)) a->profilePicture = stored;
        return Reply::json(QJsonObject{{"profile_picture", stored}});
    });
    gym.route("DELETE", "/api/profile/picture", [store, &gym](const GymCall& call) {
        // Stores a JSON null inside the optional, which means "removed" and makes applyTo write
        // null into the bundle. Resetting the optional instead would mean "never edited" and let
        // the bundle's old picture show through.
        store->profiles[call.account->userId].picture = QJsonValue(QJsonValue::Null);
        if (GymAccount* a = gym.accountById(call.account->userId)) a->profilePicture.reset();
        return Reply::json(QJsonObject{{"status", "deleted"}});
    });
}

// Works directly on the GymAccount held by the gym, so a changed username or password is what
// later reads of that account see.
void addAccountRoutes(FakeGym& gym) {
    gym.route("PUT", "/api/trainer/account", [&gym](const GymCall& call) {
        // A non-const pointer into the gym's accounts, because the handler writes through it
        // further down.
        GymAccount* a = gym.accountById(call.account->userId);
        if (!a) return Reply::detail(404, QStringLiteral("Account non trovato"));
        const QJsonObject body = call.request.jsonObject();
        if (body.value("current_password").toString() != a->password) return Reply::detail(400, QStringLiteral("Password errata"));
        const QString username = body.value("username").toString().trimmed();
        if (body.contains("username")) {
            if (username.isEmpty()) return Reply::detail(400, QStringLiteral("Lo username non può essere vuoto"));
            const GymAccount* other = gym.account(username);
            // Comparing user ids lets an account send its own current username again without being
            // told it is taken.
            if (other && other->userId != a->userId) return Reply::detail(400, QStringLiteral("Username già in uso"));
        }
        const QString password = body.value("password").toString();
        if (body.contains("password") && password.size() < 8)
            return Reply::detail(400, QStringLiteral("La nuova password deve avere almeno 8 caratteri"));
        const QString email = body.value("email").toString().trimmed();
        // An empty address passes this test and clears the stored one; any other needs at least an
        // "@".
        if (body.contains("email") && !email.isEmpty() && !email.contains(QLatin1Char('@')))
            return Reply::detail(400, QStringLiteral("Email non valida"));
        // All refusals lie above this point and all writes below it, so a request with a valid
        // username and a short password changes neither.
        bool emailChanged = false;
        if (body.contains("username")) a->username = username;
        if (body.contains("password")) a->password = password;
        // Sending the address already on file is no change: it keeps its verified state and
        // answers "email_changed" false. A different one has to be verified again.
        if (body.contains("email") && email != a->email) {
            a->email = email;
            a->emailVerified = false;
            emailChanged = true;
        }
        return Reply::json(QJsonObject{{"username", a->username}, {"email", a->email}, {"email_changed", emailChanged}});
    });
}

}  // namespace trainer_settings_routes

// Overwrites only the keys that were edited and leaves the rest of the bundle as it came. A user
// without a record changes nothing, and constFind makes sure that looking does not create one.
void TrainerSettingsStore::applyTo(QJsonObject& bundle, const QString& userId) const {
    const auto it = profiles.constFind(userId);
    if (it == profiles.constEnd()) return;
    if (it->bio) bundle.insert("bio", *it->bio);
    if (it->specialties) bundle.insert("specialties", *it->specialties);
    if (it->picture) bundle.insert("profile_picture", *it->picture);
}

namespace trainer_settings_routes {

// Maps a gym's address to its store, so code holding just the gym can find the edits. The weak
// pointers do not keep a store alive; the route handlers and the caller of
// addTrainerSettingsRoutes do.
QHash<const FakeGym*, std::weak_ptr<TrainerSettingsStore>>& storesByGym() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* all = new QHash<const FakeGym*, std::weak_ptr<TrainerSettingsStore>>;
    return *all;
}

}  // namespace trainer_settings_routes

// An unknown gym gives an empty weak pointer and a destroyed store an expired one; lock turns both
// into null, so callers must test the result.
std::shared_ptr<const TrainerSettingsStore> profileEditsOf(const FakeGym& gym) {
    return trainer_settings_routes::storesByGym().value(&gym).lock();
}

// Creates the state for one gym, registers it for profileEditsOf and adds the routes. The handlers
// keep a reference to the gym, so it must outlive them. The returned store is the same object the
// handlers write to.
std::shared_ptr<TrainerSettingsStore> addTrainerSettingsRoutes(FakeGym& gym, TrainerLibraryOf libraryOf) {
    using namespace trainer_settings_routes;
    auto store = std::make_shared<TrainerSettingsStore>();
    // insert replaces an entry left by an earlier gym that had the same address.
    storesByGym().insert(&gym, store);
    const RunPtr run = std::make_shared<SettingsRun>();
    // A three-entry showcase of the demo trainer's own programmes.
    run->showcase = {QJsonObject{{"kind", "split"}, {"id", "ts-01"}}, QJsonObject{{"kind", "workout"}, {"id", "tw-001"}},
                     QJsonObject{{"kind", "workout"}, {"id", "tw-016"}}};
    gym.route("GET", "/api/trainer/plans-overview",
              [&gym, run](const GymCall& call) { return Reply::json(plansOverview(gym, *run, call)); });
    // The switch also changes the gym whose terms the overview reads.
    const FakeGym::RouteHandler switchGym = gym.routeHandler(QStringLiteral("POST"), QStringLiteral("/api/trainer/switch-gym"));
    gym.route("POST", "/api/trainer/switch-gym", [run, switchGym](const GymCall& call) {
        Reply reply = switchGym ? switchGym(call) : Reply::detail(404, QStringLiteral("Not found"));
        // Remembers the gym only after the wrapped handler accepted it, so a refused switch leaves
        // the overview, rate and packs on the previous gym.
        if (reply.status == 200) run->activeGym.insert(call.account->userId, call.request.jsonObject().value("gym_id").toString());
        return reply;
    });
    addOfferingRoutes(gym, run);
    addRateRoutes(gym, run, store);
    addShowcaseRoutes(gym, run, libraryOf);
    addProfileRoutes(gym, store);
    addAccountRoutes(gym);
    return store;
}

}  // namespace fake
