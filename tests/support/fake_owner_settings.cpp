/*
 * Answers the owner's settings requests of the fake backend: saved gym settings, the Stripe
 * account, card terminals, trainer commissions, the fiscal provider and export, logos, and adding
 * or deleting gyms. addOwnerSettingsRoutes creates one shared state store per FakeGym, and the
 * handlers keep it alive through their captures. Most requests pass through ownerRoute, which
 * checks the role, picks the gym and hands over that gym's state, seeded on first use. Some GET
 * routes first run the handler registered earlier for the same path and lay the saved state over
 * its answer, so this must run after those routes exist. A registry keyed by the gym's address
 * lets the free functions reach the same store.
 */
#include "support/fake_owner_settings.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"
#include "support/fake_owner_model.h"
#include "support/fake_gym_world.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>

#include <xlsxwriter.h>

namespace fake {

namespace owner_settings_fake {

// Everything the routes remember about one gym. It starts from initialState and is then changed in
// place by the handlers, so a later GET shows what an earlier POST or PUT did.
struct GymSettingsState {
    QJsonObject settings;  // saved gym settings, over the bundle's
    QString stripe;        // "connected", "pending", "none"
    // Counts onboarding starts. It goes up only when onboarding begins from "none", and it
    // survives a disconnect, so each new start gives a link with a new number.
    int attempts = 0;
    // Stripe requirement keys still to be supplied. They are reported only while the account is
    // pending; stripePart sends an empty list for a connected one.
    QStringList due;
    QString disabledReason;
    // Must be true before a reader can be registered or imported.
    bool hasLocation = true;
    // Simulated readers are accepted only when this is true.
    bool testMode = false;
    QJsonArray readers;
    // Trainer id to commission rate, from 0 to 100. It holds only the rates saved through the PUT
    // route; other trainers keep the rate the bundle gives them.
    QHash<QString, double> commissions;
    // Empty until something is saved, which differs from a saved provider of "none": only the
    // empty case lets the earlier route's answer or the g2 default show through.
    std::optional<QJsonObject> fiscal;  // saved fiscal provider: {"fiscal_provider", "fiscal_rt_matricola", "config"}
    // Fiscal document counts. A push moves all of queued into submitted and leaves failed as it
    // is.
    int queued = 0, submitted = 0, failed = 0;
    // ISO date and time in UTC; empty means nothing was submitted yet and is reported as null.
    QString lastSubmittedAt;
    // Number of accepted refund backfills. Zero makes the next one report new rows, later ones
    // report none.
    int refundRuns = 0;
};

// The store of one FakeGym, shared by its route handlers and, through the registry, by the free
// functions below.
struct SettingsStates {
    QHash<QString, GymSettingsState> byGym;
    // Shared by all gyms of the store, so reader ids built from it do not repeat from one gym to
    // another.
    int readerNumber = 0;
};
using SettingsStatesPtr = std::shared_ptr<SettingsStates>;

// Maps a FakeGym's address to its store. Registering the routes again for the same address
// replaces the entry, so a new gym that happens to reuse an address starts with fresh state.
QHash<const FakeGym*, SettingsStatesPtr>& settingsRegistry() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* registry = new QHash<const FakeGym*, SettingsStatesPtr>;
    return *registry;
}

// False without an account, so code that runs after a true answer may dereference call.account.
bool settingsIsOwner(const GymCall& call) { return call.account && call.account->role == QLatin1String("owner"); }

// Needs a non-null call.account. The header counts only if it names one of the account's own gyms;
// otherwise the first gym is taken. An account without gyms gives an empty string, which callers
// turn into a 404.
QString settingsGymOf(const GymCall& call) {
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!asked.isEmpty() && call.account->gymIds.contains(asked)) return asked;
    return call.account->gymIds.value(0);
}

// Two starting situations: g2 has a half-finished Stripe account with open requirements and no
// terminal location, while every other id, including gyms created during the run, starts connected
// with one reader and fiscal rows waiting.
GymSettingsState initialState(const QString& gymId) {
    GymSettingsState s;
    if (gymId == QLatin1String("g2")) {
        s.settings = QJsonObject{{"tax_regime", "asd"},
                                 {"tax_regime_meta", QJsonObject{{"regime", "asd"},
                                                                 {"label", "ASD"},
                                                                 {"default_iva_rate", 0},
                                                                 {"disclosure", "Operazione esclusa da IVA ai sensi dell'art. 4 DPR 633/72 "
                                                                                "(associazione sportiva dilettantistica)."}}},
                                 {"legal_business_name", "Movara Torino ASD"},
                                 {"vat_number", "11873040015"},
                                 {"payment_mode", "manual"}};
        s.stripe = QStringLiteral("pending");
        s.attempts = 1;
        // Mixes plain, nested, person-specific and company keys, so a client has to cope with
        // several shapes of requirement name.
        s.due = QStringList{"business_profile.url", "external_account", "individual.dob.day", "individual.id_number",
                            "individual.verification.document", "tos_acceptance.date", "company.tax_id",
                            "person_xyz.relationship.title", "company.owners_provided"};
        s.disabledReason = QStringLiteral("requirements.past_due");
        s.hasLocation = false;
        s.testMode = false;
        s.queued = 0;
        s.submitted = 0;
        s.failed = 0;
    } else {
        s.settings = QJsonObject{
            // One of the six regimes the owner's settings offer: the gym is "Movara Fitness Milano SSD a r.l.".
            {"tax_regime", "ssd"},
            {"tax_regime_meta", QJsonObject{{"regime", "ssd"},
                                            {"label", "SSD"},
                                            {"default_iva_rate", 22},
                                            {"disclosure", "Documento commerciale con IVA al 22% ai sensi dell'art. 2 DLgs 127/2015."}}},
            {"payment_mode", "stripe"}};
        s.stripe = QStringLiteral("connected");
        s.attempts = 1;
        s.hasLocation = true;
        s.testMode = true;
        s.readers = QJsonArray{QJsonObject{{"id", "tmr_demo_g1"}, {"label", "Reception"}, {"status", "online"},
                                           {"device_type", "bbpos_wisepos_e"}}};
        // With these numbers the first push reports 3 rows and leaves queued 0, submitted 44 and
        // failed 1.
        s.queued = 3;
        s.submitted = 41;
        s.failed = 1;
        s.lastSubmittedAt = QStringLiteral("2026-01-14T21:30:00Z");
    }
    return s;
}

// Seeds the state on first access and returns a reference into the hash. Inserting another gym can
// move the entries, so don't keep the reference across a call that may create a state.
GymSettingsState& stateOf(SettingsStates& all, const QString& gymId) {
    auto it = all.byGym.find(gymId);
    if (it == all.byGym.end()) it = all.byGym.insert(gymId, initialState(gymId));
    return *it;
}

// Receipt wording for a regime key. "other" has no wording and gives an empty string; the keys not
// named here, "srl", "sas" and "ordinario", fall through to the 22% text.
QString disclosureOf(const QString& regime) {
    if (regime == QLatin1String("asd") || regime == QLatin1String("ssd"))
        return QStringLiteral("Operazione esclusa da IVA ai sensi dell'art. 4 DPR 633/72 (attività sportiva dilettantistica).");
    if (regime == QLatin1String("forfettario"))
        return QStringLiteral("Operazione senza applicazione dell'IVA ai sensi dell'art. 1, commi 54-89, L. 190/2014.");
    if (regime == QLatin1String("other")) return QString();
    return QStringLiteral("Documento commerciale con IVA al 22%.");
}

// Builds the bundle's "stripe" object from the state alone. With "none" the account id is null and
// the disabled reason and business name are left out altogether, not sent as null.
QJsonObject stripePart(const GymSettingsState& s, const QString& gymId, const QString& gymName) {
    if (s.stripe == QLatin1String("none"))
        return QJsonObject{{"account_id", QJsonValue::Null}, {"charges_enabled", false}, {"details_submitted", false},
                           {"currently_due", QJsonArray()}, {"onboarding_attempts", s.attempts}};
    // Connected switches several fields at once: charges and details become true, while stored
    // requirements and the disabled reason are hidden even if they still hold values. For g2,
    // which is pending, the answer lists its nine due keys and "requirements.past_due".
    const bool connected = s.stripe == QLatin1String("connected");
    return QJsonObject{{"account_id", QStringLiteral("acct_demo_%1").arg(gymId)},
                       {"charges_enabled", connected},
                       {"details_submitted", connected},
                       {"currently_due", QJsonArray::fromStringList(connected ? QStringList() : s.due)},
                       {"disabled_reason", connected || s.disabledReason.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s.disabledReason)},
                       {"business_name", connected ? QJsonValue(gymName) : QJsonValue(QJsonValue::Null)},
                       {"onboarding_attempts", s.attempts}};
}

// The pattern limits each group to one to three digits, and the loop then limits its value: 256
// passes the pattern but fails here. Capture 0 is the whole match, so the groups are read from 1
// to 4.
bool isIpv4(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return false;
    for (int i = 1; i <= 4; ++i)
        if (m.captured(i).toInt() > 255) return false;
    return true;
}

// The values POST gym-settings accepts for "tax_regime"; an unlisted one is answered with 400.
const QStringList& regimeKeys() {
    static const QStringList keys{"srl", "sas", "asd", "ssd", "forfettario", "other", "ordinario"};
    return keys;
}

// Writes the payments of the period, both end dates included, to a temporary xlsx and returns its
// bytes. Any failure gives an empty array, which the export route turns into a 500.
QByteArray exportWorkbook(FakeGym& gym, const QString& gymId, const QDate& from, const QDate& to) {
    const GymInfo* info = gym.gymById(gymId);
    Q_UNUSED(info);
    const auto demo = gym.world().share(gymId);
    // The library writes to a path, so the file needs a real directory; it is removed when this
    // object goes out of scope, after the bytes have been read.
    QTemporaryDir dir;
    if (!dir.isValid()) return {};
    const QString path = dir.filePath(QStringLiteral("export.xlsx"));
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = nullptr;
    lxw_workbook* book = workbook_new_opt(path.toUtf8().constData(), &options);
    if (!book) return {};
    // A fixed creation time: the same period gives the same bytes.
    lxw_doc_properties props{};
    char title[] = "Esportazione fiscale";  // this library's properties take writable strings
    props.title = title;
    // Midnight UTC of the first day, so the machine's time zone has no influence on the stored
    // value.
    props.created = time_t(QDateTime(from, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch());
    workbook_set_properties(book, &props);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Transazioni");
    const char* heads[] = {"Data", "Descrizione", "Metodo", "Imponibile", "IVA", "Totale", "Ricevuta"};
    for (int c = 0; c < 7; ++c) worksheet_write_string(sheet, 0, lxw_col_t(c), heads[c], nullptr);
    // g2 is exported without VAT: its net equals the gross and its VAT column is zero.
    const bool vat = gymId != QLatin1String("g2");
    // Row 0 holds the headings. The row moves on only for a payment that is written, so skipped
    // dates leave no gaps.
    lxw_row_t row = 1;
    qint64 total = 0;
    for (const OwnerDemoPayment& p : demo->payments) {
        const QDate d = p.paidAt.date();
        if (d < from || d > to) continue;
        // The stored amount includes VAT. For 5000 cents the net is 5000 / 1.22 = 4098.36, rounded
        // to 4098, and the VAT cell takes the remaining 902. Deriving VAT by subtraction keeps the
        // two parts adding up to the gross exactly.
        const qint64 net = vat ? qint64(std::llround(double(p.amountCents) / 1.22)) : p.amountCents;
        worksheet_write_string(sheet, row, 0, d.toString(Qt::ISODate).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, row, 1, p.description.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, row, 2, p.method.toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, row, 3, double(net) / 100.0, nullptr);
        worksheet_write_number(sheet, row, 4, double(p.amountCents - net) / 100.0, nullptr);
        worksheet_write_number(sheet, row, 5, double(p.amountCents) / 100.0, nullptr);
        worksheet_write_string(sheet, row, 6, p.receiptNumber.toUtf8().constData(), nullptr);
        // Summed in whole cents and divided once at the end, so no floating-point error builds up
        // over the rows.
        total += p.amountCents;
        ++row;
    }
    // Goes right below the last payment; a period without payments still gives a valid sheet with
    // the headings and a total of 0.
    worksheet_write_string(sheet, row, 1, "Totale periodo", nullptr);
    worksheet_write_number(sheet, row, 5, double(total) / 100.0, nullptr);
    // Closing is what writes the file to disk and frees the workbook, so it must come before the
    // read below, and the book must not be used after it.
    if (workbook_close(book) != LXW_NO_ERROR) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace owner_settings_fake

using namespace owner_settings_fake;

// Gives callers outside the routes the same bytes the export route sends, without its check that
// the period is valid.
QByteArray ownerFiscalExportBytes(FakeGym& gym, const QString& gymId, const QDate& from, const QDate& to) {
    return exportWorkbook(gym, gymId, from, to);
}

// Reads without creating anything: a gym whose state was never touched gives an empty object here,
// even though its first request would seed settings for it.
QJsonObject ownerSavedGymSettings(const FakeGym& gym, const QString& gymId) {
    const SettingsStatesPtr states = settingsRegistry().value(&gym);
    if (!states) return {};
    const auto it = states->byGym.constFind(gymId);
    return it == states->byGym.constEnd() ? QJsonObject() : it->settings;
}

// Saves a printer as the PUT route would for "local_app", but takes the values as they are,
// without the IPv4 check. Returns false when the settings routes were not registered for this gym;
// otherwise it replaces any provider saved before.
bool setGymFiscalPrinter(FakeGym& gym, const QString& gymId, const QString& ip, const QString& model, const QString& serial) {
    const SettingsStatesPtr states = settingsRegistry().value(&gym);
    if (!states) return false;
    // Uses the same keys as the PUT route, because the GET handler reads "printer_ip" and
    // "printer_model" back from "config".
    stateOf(*states, gymId).fiscal = QJsonObject{{"fiscal_provider", "local_app"},
                                                 {"fiscal_rt_matricola", serial},
                                                 {"config", QJsonObject{{"printer_ip", ip}, {"printer_model", model}}}};
    return true;
}

// Call once per gym, after the routes it wraps: an earlier handler that is absent at this moment
// stays unused, since the lookups happen here and not at request time.
void addOwnerSettingsRoutes(FakeGym& gym) {
    auto states = std::make_shared<SettingsStates>();
    settingsRegistry().insert(&gym, states);
    // Handlers run long after this function returns, so they copy this pointer; the gym has to
    // outlive them.
    FakeGym* g0 = &gym;
    // An owner route on the gym the request names; other roles are refused.
    const auto ownerRoute = [&gym, states](const QString& method, const QString& pattern,
                                           std::function<Reply(const GymCall&, GymSettingsState&, const QString&)> body) {
        // The inner handler copies both the store and the body, because the helper and its
        // arguments are gone by the time a request arrives. The role is checked before the gym is
        // chosen, since settingsGymOf needs an account.
        gym.route(method, pattern, [states, body](const GymCall& call) {
            if (!settingsIsOwner(call)) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
            const QString gymId = settingsGymOf(call);
            if (gymId.isEmpty()) return Reply::detail(404, QStringLiteral("Nessuna palestra"));
            return body(call, stateOf(*states, gymId), gymId);
        });
    };

    // The bundle keeps what the owner saved.
    FakeGym::RouteHandler bundle = gym.routeHandler("GET", "/api/owner/settings-bundle");
    // Overlays the saved state on the earlier bundle. Without an earlier handler the body starts
    // empty and holds only what is added here; an earlier answer other than 200 is passed on
    // untouched.
    ownerRoute("GET", "/api/owner/settings-bundle", [bundle, g0](const GymCall& call, GymSettingsState& s, const QString& gymId) {
        QJsonObject body;
        if (bundle) {
            const Reply inner = bundle(call);
            if (inner.status != 200) return inner;
            body = QJsonDocument::fromJson(inner.body).object();
        }
        QJsonObject settings = body.value("settings").toObject();
        // Merges key by key, so settings the owner never saved keep the bundle's value.
        for (auto it = s.settings.constBegin(); it != s.settings.constEnd(); ++it) settings.insert(it.key(), it.value());
        body.insert("settings", settings);
        const GymInfo* info = g0->gymById(gymId);
        // Comes after the merge so that a newly saved gym name reaches the Stripe part; without
        // one it falls back to the gym's registered name and then to its id.
        body.insert("stripe", stripePart(s, gymId, settings.value("gym_name").toString(info ? info->name : gymId)));
        body.insert("terminal_has_location", s.hasLocation);
        body.insert("terminal_readers", s.readers);
        body.insert("terminal_test_mode", QJsonObject{{"is_test_mode", s.testMode}});
        QJsonArray trainers;
        for (const QJsonValue& v : body.value("trainers").toArray()) {
            QJsonObject t = v.toObject();
            const QString id = t.value("id").toString();
            // Only trainers already in the bundle are changed. A rate saved for an unknown id is
            // accepted by the PUT route but shows up nowhere.
            if (s.commissions.contains(id)) t.insert("commission_rate", s.commissions.value(id));
            trainers.append(t);
        }
        body.insert("trainers", trainers);
        return Reply::json(body);
    });

    // The lookup comes before the registration below, because both use the same method and path
    // and the new handler has to call the old one.
    FakeGym::RouteHandler gymSettings = gym.routeHandler("GET", "/api/owner/gym-settings");
    gym.route("GET", "/api/owner/gym-settings", [gymSettings, states](const GymCall& call) {
        if (!gymSettings) return Reply::detail(404, QStringLiteral("Non trovato"));
        const Reply inner = gymSettings(call);
        // Errors pass through unchanged. The role is not checked in this handler, so who may read
        // is decided by the earlier one; without an account there is no gym to choose a state for.
        if (inner.status != 200 || !call.account) return inner;
        QJsonObject body = QJsonDocument::fromJson(inner.body).object();
        const GymSettingsState& s = stateOf(*states, settingsGymOf(call));
        for (auto it = s.settings.constBegin(); it != s.settings.constEnd(); ++it) body.insert(it.key(), it.value());
        return Reply::json(body);
    });

    // The owner writes every setting; the gym's front desk only the site's
    // address and opening hours (the profile's "can_edit_site"), through the
    // same call.
    gym.route("POST", "/api/owner/gym-settings", [g0, states](const GymCall& call) {
        // This route bypasses ownerRoute because staff may use it too. Passing the next check
        // implies that an account exists, which settingsGymOf relies on.
        const bool staff = call.account && call.account->role == QLatin1String("staff");
        if (!settingsIsOwner(call) && !staff) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
        const QString gymId = settingsGymOf(call);
        if (gymId.isEmpty()) return Reply::detail(404, QStringLiteral("Nessuna palestra"));
        GymSettingsState& s = stateOf(*states, gymId);
        QJsonObject body = call.request.jsonObject();
        if (body.isEmpty()) return Reply::detail(400, QStringLiteral("Nessuna impostazione da salvare"));
        // One key outside the two permitted ones refuses the whole request, before anything is
        // stored.
        if (staff)
            for (auto it = body.constBegin(); it != body.constEnd(); ++it)
                if (it.key() != QLatin1String("gym_address") && it.key() != QLatin1String("opening_hours"))
                    return Reply::detail(403, QStringLiteral("Lo staff modifica solo indirizzo e orari della sede"));
        // A new name needs the password of the brand account (never stored).
        if (body.contains("gym_name")) {
            // An account that carries an accountId acts for a brand account, and it is that
            // account's password that counts; otherwise, or if the brand account is not found, the
            // caller's own is compared.
            const GymAccount* owner = call.account->accountId ? g0->accountById(*call.account->accountId) : call.account;
            if (!owner) owner = call.account;
            if (body.value("password").toString() != owner->password) return Reply::detail(400, QStringLiteral("Incorrect password"));
            const QString name = body.value("gym_name").toString();
            if (name.trimmed().isEmpty()) return Reply::detail(400, QStringLiteral("Il nome non può essere vuoto"));
            if (GymInfo* info = g0->gymById(gymId)) info->name = name;
        }
        // Must happen before the loop that copies every remaining key into the settings. It also
        // covers a body that carries a password without a new name.
        body.remove("password");
        if (body.contains("opening_hours")) {
            const QJsonValue hours = body.value("opening_hours");
            // Only the shape is checked, an array of exactly seven entries; the content of each
            // day is stored as sent.
            if (!hours.isArray() || hours.toArray().size() != 7) return Reply::detail(400, QStringLiteral("Servono i sette giorni"));
        }
        if (body.contains("payment_mode")) {
            const QString mode = body.value("payment_mode").toString();
            if (mode != QLatin1String("stripe") && mode != QLatin1String("manual"))
                return Reply::detail(400, QStringLiteral("Modalità di pagamento non valida"));
        }
        if (body.contains("tax_regime") && !regimeKeys().contains(body.value("tax_regime").toString()))
            return Reply::detail(400, QStringLiteral("Regime fiscale non valido"));
        if (body.contains("vat_number")) {
            // Eleven digits with an optional "IT" in front. An empty value passes the check, which
            // is how the owner clears the number.
            static const QRegularExpression vat(QStringLiteral("^(IT)?\\d{11}$"));
            const QString v = body.value("vat_number").toString();
            if (!v.isEmpty() && !vat.match(v).hasMatch()) return Reply::detail(400, QStringLiteral("Partita IVA non valida (11 cifre)"));
        }
        if (body.contains("service_fee_payer")) {
            const QString who = body.value("service_fee_payer").toString();
            if (who != QLatin1String("client") && who != QLatin1String("gym"))
                return Reply::detail(400, QStringLiteral("Valore non valido per service_fee_payer"));
        }
        // Keys missing from the body keep their earlier value, so a request may carry a single
        // setting. Keys without a check above are stored too.
        for (auto it = body.constBegin(); it != body.constEnd(); ++it) s.settings.insert(it.key(), it.value());
        // Runs after the copy loop so that the derived details win over any "tax_regime_meta" in
        // the body. Saving "asd" gives the label "ASD", rate 0 and the exemption text from
        // disclosureOf.
        if (body.contains("tax_regime")) {
            const QString regime = body.value("tax_regime").toString();
            s.settings.insert("tax_regime_meta", QJsonObject{{"regime", regime},
                                                             {"label", regime.toUpper()},
                                                             {"default_iva_rate", regime == QLatin1String("asd") || regime == QLatin1String("ssd") ? 0 : 22},
                                                             {"disclosure", disclosureOf(regime)}});
        }
        return Reply::json(QJsonObject{{"ok", true}});
    });

    // The card-payments account.
    ownerRoute("POST", "/api/owner/stripe-connect/onboard", [](const GymCall& call, GymSettingsState& s, const QString& gymId) {
        const QJsonObject body = call.request.jsonObject();
        // The business type is optional; only a value that was sent is checked, and it is not
        // stored.
        if (body.contains("business_type")) {
            const QString type = body.value("business_type").toString();
            if (type != QLatin1String("individual") && type != QLatin1String("company"))
                return Reply::detail(400, QStringLiteral("Tipo di attività non valido"));
        }
        // Only an unlinked gym starts a new attempt. A pending or connected one gets a link with
        // its current number and no state change. After g2 is disconnected, for instance, attempts
        // goes from 1 to 2 and the link ends in 2.
        if (s.stripe == QLatin1String("none")) {
            s.stripe = QStringLiteral("pending");
            ++s.attempts;
            s.due = QStringList{"external_account", "tos_acceptance.date", "individual.id_number"};
        }
        return Reply::json(QJsonObject{
            {"onboarding_url", QStringLiteral("https://connect.stripe.com/setup/e/acct_demo_%1/%2").arg(gymId).arg(s.attempts)}});
    });
    ownerRoute("GET", "/api/owner/stripe-connect/dashboard", [](const GymCall&, GymSettingsState& s, const QString& gymId) {
        if (s.stripe == QLatin1String("none")) return Reply::detail(400, QStringLiteral("Nessun conto Stripe collegato"));
        return Reply::json(QJsonObject{{"url", QStringLiteral("https://dashboard.stripe.com/acct_demo_%1").arg(gymId)}});
    });
    ownerRoute("DELETE", "/api/owner/stripe-connect", [](const GymCall&, GymSettingsState& s, const QString&) {
        if (s.stripe == QLatin1String("none")) return Reply::detail(400, QStringLiteral("Nessun conto Stripe collegato"));
        // Has to be read before the state is set to "none", since the reply depends on what the
        // account was.
        const bool closed = s.stripe == QLatin1String("pending");
        s.stripe = QStringLiteral("none");
        // The attempt counter is deliberately not reset with the list, because the next onboarding
        // link is numbered from it.
        s.due.clear();
        QJsonObject reply{{"ok", true}};
        // A connected account stays in the gym's own Stripe dashboard.
        if (closed) reply.insert("stripe_account_deleted", true);
        return Reply::json(reply);
    });

    // The four maintenance runs.
    ownerRoute("POST", "/api/owner/sync-stripe-branding", [](const GymCall&, GymSettingsState& s, const QString&) {
        // Pending is refused just like "none": all four maintenance runs need a connected account.
        if (s.stripe != QLatin1String("connected")) return Reply::detail(400, QStringLiteral("Nessun conto Stripe collegato"));
        return Reply::json(QJsonObject{{"status", "ok"}, {"message", "Logo, nome e contatti sincronizzati sul conto Stripe."}});
    });
    ownerRoute("POST", "/api/owner/backfill-stripe-tax-rates", [](const GymCall&, GymSettingsState& s, const QString&) {
        if (s.stripe != QLatin1String("connected")) return Reply::detail(400, QStringLiteral("Nessun conto Stripe collegato"));
        // Fixed figures that add up: 12 updated and 2 skipped make the 14 considered.
        return Reply::json(QJsonObject{{"updated", 12}, {"considered", 14}, {"skipped_already_tagged", 2}, {"errors", QJsonArray()}});
    });
    ownerRoute("POST", "/api/owner/backfill-stripe-customer-emails", [](const GymCall&, GymSettingsState& s, const QString&) {
        if (s.stripe != QLatin1String("connected")) return Reply::detail(400, QStringLiteral("Nessun conto Stripe collegato"));
        // Likewise 37 updated and 4 without an email make 41.
        return Reply::json(QJsonObject{{"updated", 37}, {"considered", 41}, {"skipped_no_email", 4}, {"errors", QJsonArray()}});
    });
    ownerRoute("POST", "/api/owner/backfill-stripe-refunds", [](const GymCall& call, GymSettingsState& s, const QString&) {
        if (s.stripe != QLatin1String("connected")) return Reply::detail(400, QStringLiteral("Nessun conto Stripe collegato"));
        bool ok = false;
        // A missing or non-numeric value leaves ok false, so it gets the same 422 as a number
        // outside 1 to 365.
        const int days = call.request.queryValue("days").value_or(QString()).toInt(&ok);
        if (!ok || days < 1 || days > 365) return Reply::detail(422, QStringLiteral("days: da 1 a 365"));
        // The counter is read before it is raised. The first run reports 2 inserted, 6 existing
        // and 1 without original, 9 in all; every later run reports 0, 8 and 1, as the two rows
        // now exist. Refused requests return earlier and do not count as a run.
        const bool first = s.refundRuns++ == 0;
        return Reply::json(QJsonObject{{"inserted", first ? 2 : 0},
                                       {"refunds_seen", 9},
                                       {"skipped_existing", first ? 6 : 8},
                                       {"skipped_no_original", 1},
                                       {"errors", QJsonArray()}});
    });

    // Card terminals.
    ownerRoute("GET", "/api/terminal/test-mode", [](const GymCall&, GymSettingsState& s, const QString&) {
        return Reply::json(QJsonObject{{"is_test_mode", s.testMode}});
    });
    ownerRoute("GET", "/api/terminal/readers", [](const GymCall&, GymSettingsState& s, const QString&) {
        if (s.stripe == QLatin1String("none")) return Reply::detail(400, QStringLiteral("Nessun conto Stripe collegato"));
        return Reply::json(QJsonObject{{"readers", s.readers}, {"has_location", s.hasLocation}});
    });
    ownerRoute("POST", "/api/terminal/create-location", [](const GymCall& call, GymSettingsState& s, const QString&) {
        const QJsonObject a = call.request.jsonObject().value("address").toObject();
        // Missing, non-text and blank values all end up as an empty string here, so one test
        // covers them.
        for (const char* key : {"line1", "city", "postal_code"})
            if (a.value(QLatin1String(key)).toString().trimmed().isEmpty())
                return Reply::detail(400, QStringLiteral("Indirizzo incompleto: servono via, città e CAP"));
        if (a.value("country").toString() != QLatin1String("IT")) return Reply::detail(400, QStringLiteral("Paese non supportato"));
        // Opens the register and import routes for this gym; calling it again changes nothing
        // further.
        s.hasLocation = true;
        return Reply::json(QJsonObject{{"location_id", "tml_demo"}});
    });
    ownerRoute("POST", "/api/terminal/register-reader", [states](const GymCall& call, GymSettingsState& s, const QString&) {
        if (!s.hasLocation) return Reply::detail(400, QStringLiteral("Crea prima la posizione del terminale"));
        const QJsonObject body = call.request.jsonObject();
        // Taken from the shared store rather than from the reader count, so the id stays unique
        // across gyms.
        const int n = ++states->readerNumber;
        // A simulated reader needs test mode but no registration code, so this branch returns
        // before the code is checked.
        if (body.value("simulated").toBool()) {
            if (!s.testMode) return Reply::detail(400, QStringLiteral("Lettore simulato disponibile solo in modalità test"));
            s.readers.append(QJsonObject{{"id", QStringLiteral("tmr_sim_%1").arg(n)}, {"label", "Lettore simulato"}, {"status", "online"}});
            return Reply::json(QJsonObject{{"ok", true}});
        }
        // Three lowercase words joined by hyphens, such as "one-two-three"; capitals, digits or
        // spaces are refused.
        static const QRegularExpression code(QStringLiteral("^[a-z]+-[a-z]+-[a-z]+$"));
        if (!code.match(body.value("registration_code").toString()).hasMatch())
            return Reply::detail(400, QStringLiteral("Codice di registrazione non valido"));
        const QString label = body.value("label").toString();
        // A reader registered without a label carries null, so a client has to show something of
        // its own for it.
        s.readers.append(QJsonObject{{"id", QStringLiteral("tmr_reg_%1").arg(n)}, {"label", label.isEmpty() ? QJsonValue() : QJsonValue(label)},
                                     {"status", "online"}});
        return Reply::json(QJsonObject{{"ok", true}});
    });
    ownerRoute("POST", "/api/terminal/import-reader", [](const GymCall& call, GymSettingsState& s, const QString&) {
        if (!s.hasLocation) return Reply::detail(400, QStringLiteral("Crea prima la posizione del terminale"));
        const QString id = call.request.jsonObject().value("reader_id").toString();
        // Needs the prefix and at least four more characters: "tmr_abc" has 7 and is refused,
        // "tmr_abcd" has 8 and is accepted.
        if (!id.startsWith(QLatin1String("tmr_")) || id.size() < 8) return Reply::detail(404, QStringLiteral("Lettore non trovato"));
        // An imported reader is offline, unlike registered ones, so lists can show both statuses.
        s.readers.append(QJsonObject{{"id", id}, {"label", "Cassa 2"}, {"status", "offline"}});
        return Reply::json(QJsonObject{{"ok", true}});
    });

    // Trainer commissions.
    ownerRoute("PUT", "/api/owner/trainers/:trainerId/commission", [](const GymCall& call, GymSettingsState& s, const QString&) {
        const QJsonValue rate = call.request.jsonObject().value("commission_rate");
        // The rate must be a JSON number: the text "10" is refused. Both limits, 0 and 100, are
        // allowed.
        if (!rate.isDouble()) return Reply::detail(400, QStringLiteral("commission_rate deve essere un numero"));
        if (rate.toDouble() < 0 || rate.toDouble() > 100) return Reply::detail(400, QStringLiteral("La commissione deve essere tra 0 e 100"));
        s.commissions.insert(call.param("trainerId"), rate.toDouble());
        return Reply::json(QJsonObject{{"ok", true}});
    });

    // The fiscal provider: the earlier route's answer, with what the owner saved.
    FakeGym::RouteHandler provider = gym.routeHandler("GET", "/api/owner/fiscal-provider");
    // One list for both fiscal-provider routes: GET offers it and PUT accepts only its keys plus
    // "none".
    const QJsonArray providers{QJsonObject{{"key", "local_app"}, {"label", "Stampante RT locale (app desktop)"}},
                               QJsonObject{{"key", "mock"}, {"label", "Mock (sviluppo)"}},
                               QJsonObject{{"key", "fatture_in_cloud"}, {"label", "Fatture in Cloud"}}};
    // Builds the answer in layers, each replacing the one before: the earlier route's body, the g2
    // default, what was saved, then the list of providers. Changing that order would let a default
    // hide a saved choice.
    gym.route("GET", "/api/owner/fiscal-provider", [provider, providers, states](const GymCall& call) {
        QJsonObject body;
        if (provider) {
            const Reply inner = provider(call);
            if (inner.status != 200) return inner;
            body = QJsonDocument::fromJson(inner.body).object();
        } else if (!call.account) {
            return Reply::detail(403, QStringLiteral("Solo per la palestra"));
        }
        const QString gymId = settingsGymOf(call);
        const GymSettingsState& s = stateOf(*states, gymId);
        // Offers the earlier answer's serial number under the key this route uses as well, unless
        // that key is already there.
        if (!body.contains("fiscal_rt_matricola") && body.contains("rt_serial_number"))
            body.insert("fiscal_rt_matricola", body.value("rt_serial_number"));
        // Replaces the whole body, not single keys, so g2 appears without a provider until one is
        // saved.
        if (gymId == QLatin1String("g2") && !s.fiscal) {
            body = QJsonObject{{"fiscal_provider", "none"}, {"fiscal_rt_matricola", QJsonValue::Null},
                               {"fiscal_provider_config_masked", QJsonValue::Null}};
        }
        if (s.fiscal) {
            const QJsonObject saved = *s.fiscal;
            body.insert("fiscal_provider", saved.value("fiscal_provider"));
            body.insert("fiscal_rt_matricola", saved.value("fiscal_rt_matricola"));
            const QJsonObject config = saved.value("config").toObject();
            // Only the printer's address and model are copied out; other keys saved in the config
            // stay out of the answer. An empty config is reported as null.
            body.insert("fiscal_provider_config_masked",
                        config.isEmpty() ? QJsonValue(QJsonValue::Null)
                                         : QJsonValue(QJsonObject{{"printer_ip", config.value("printer_ip")},
                                                                  {"printer_model", config.value("printer_model")}}));
        }
        body.insert("available_providers", providers);
        return Reply::json(body);
    });
    ownerRoute("PUT", "/api/owner/fiscal-provider", [providers](const GymCall& call, GymSettingsState& s, const QString&) {
        const QJsonObject body = call.request.jsonObject();
        // The keys must be present but may be null, so a client can clear the serial number
        // explicitly. The reply names the first missing key.
        for (const char* key : {"fiscal_provider", "fiscal_rt_matricola", "fiscal_provider_config"})
            if (!body.contains(QLatin1String(key))) return Reply::detail(422, QString(QStringLiteral("Campo mancante: ") + QLatin1String(key)));
        const QString key = body.value("fiscal_provider").toString();
        // "none" is valid although it is not in the offered list; it is how a provider is switched
        // off.
        bool known = key == QLatin1String("none");
        for (const QJsonValue& p : providers) known = known || p.toObject().value("key").toString() == key;
        if (!known) return Reply::detail(400, QStringLiteral("Provider non supportato"));
        const QJsonObject config = body.value("fiscal_provider_config").toObject();
        // Only the local printer needs an address. For other providers the config is stored
        // unchecked, and a null one becomes an empty object.
        if (key == QLatin1String("local_app") && !isIpv4(config.value("printer_ip").toString()))
            return Reply::detail(400, QStringLiteral("IP della stampante non valido"));
        s.fiscal = QJsonObject{{"fiscal_provider", key}, {"fiscal_rt_matricola", body.value("fiscal_rt_matricola")}, {"config", config}};
        return Reply::json(QJsonObject{{"ok", true}, {"fiscal_provider", key}});
    });
    ownerRoute("GET", "/api/owner/fiscal-ade-summary", [](const GymCall&, GymSettingsState& s, const QString&) {
        return Reply::json(QJsonObject{{"counts", QJsonObject{{"queued", s.queued}, {"submitted", s.submitted}, {"failed", s.failed}}},
                                       {"last_submitted_at", s.lastSubmittedAt.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s.lastSubmittedAt)}});
    });
    ownerRoute("POST", "/api/owner/fiscal-ade-push", [](const GymCall&, GymSettingsState& s, const QString&) {
        // With nothing queued, the last submission time stays as it was, so a repeated push does
        // not look like a new one.
        if (s.queued == 0) return Reply::json(QJsonObject{{"status", "nothing_to_send"}, {"rows_updated", 0}});
        // Copied before queued is reset, because the reply reports the number of rows moved.
        const int rows = s.queued;
        s.submitted += rows;
        s.queued = 0;
        s.lastSubmittedAt = core::currentDateTimeUtc().toString(Qt::ISODate);
        return Reply::json(QJsonObject{{"status", "submitted"}, {"rows_updated", rows}});
    });

    // The spreadsheet for the accountant.
    ownerRoute("GET", "/api/owner/fiscal-export", [g0](const GymCall& call, GymSettingsState&, const QString& gymId) {
        const QDate from = QDate::fromString(call.request.queryValue("from").value_or(QString()), Qt::ISODate);
        const QDate to = QDate::fromString(call.request.queryValue("to").value_or(QString()), Qt::ISODate);
        // A missing date parses as invalid and is refused with the same 422. Equal dates are
        // allowed and export a single day.
        if (!from.isValid() || !to.isValid() || to < from) return Reply::detail(422, QStringLiteral("Periodo non valido"));
        const QByteArray bytes = exportWorkbook(*g0, gymId, from, to);
        if (bytes.isEmpty()) return Reply::detail(500, QStringLiteral("Esportazione non riuscita"));
        return Reply::text(bytes, 200, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")
            .withHeader("Content-Disposition", "attachment; filename=\"fiscale.xlsx\"");
    });

    // The gym's logo: stored for the run, served back as the picture it is.
    auto logos = std::make_shared<QHash<QString, QByteArray>>();
    // The picture store is shared with the route that serves the files and lasts as long as these
    // handlers do.
    ownerRoute("POST", "/api/owner/gym-logo", [g0, logos](const GymCall& call, GymSettingsState& s, const QString& gymId) {
        std::optional<FormPart> file;
        // If several parts are named "file", the last one wins.
        for (const FormPart& part : call.request.multipartParts())
            if (part.name == QLatin1String("file")) file = part;
        if (!file || file->bytes.isEmpty()) return Reply::detail(400, QStringLiteral("Nessun file ricevuto"));
        // The format is read from the leading bytes, not from the uploaded name or declared type.
        // RIFF is a container for other formats too, so WEBP also needs its mark at offset 8.
        const bool png = file->bytes.startsWith("\x89PNG");
        const bool jpeg = file->bytes.startsWith("\xFF\xD8");
        const bool webp = file->bytes.startsWith("RIFF") && file->bytes.mid(8, 4) == "WEBP";
        if (!png && !jpeg && !webp) return Reply::detail(415, QStringLiteral("Formato non supportato: carica JPG, PNG o WEBP"));
        // Pictures are never removed from the store, so its size plus one is always a new number:
        // the first upload for g1 ends in "g1-1", a following one for g2 in "g2-2". A changed path
        // also keeps clients from showing a cached older logo.
        const QString path = QStringLiteral("/uploads/gym-logos/%1-%2.%3").arg(gymId).arg(logos->size() + 1).arg(png ? "png" : jpeg ? "jpg" : "webp");
        logos->insert(path, file->bytes);
        // The path goes into the saved settings for the bundle and settings routes and into the
        // gym's own record for whatever reads that.
        s.settings.insert("gym_logo", path);
        if (GymInfo* info = g0->gymById(gymId)) info->logo = path;
        return Reply::json(QJsonObject{{"gym_logo", path}});
    });
    gym.route("GET", "/uploads/gym-logos/:file", [logos](const GymCall& call) {
        // The path is rebuilt exactly as the upload stored it, and only a key of the store is
        // served, so no file on disk is read.
        const QString path = QStringLiteral("/uploads/gym-logos/") + call.param("file");
        if (!logos->contains(path)) return Reply::detail(404, QStringLiteral("Non trovato"));
        const QByteArray bytes = logos->value(path);
        // Uploads are limited to three formats, so whatever is neither PNG nor RIFF must be JPEG.
        return Reply::text(bytes, 200, bytes.startsWith("\x89PNG") ? "image/png" : bytes.startsWith("RIFF") ? "image/webp" : "image/jpeg");
    }, GymAccess::open);

    // A new gym of the brand account; its identity is made on the first switch.
    auto created = std::make_shared<int>(0);
    gym.route("POST", "/api/owner/gyms", [g0, created](const GymCall& call) {
        if (!settingsIsOwner(call)) return Reply::detail(403, QStringLiteral("Owners only"));
        // A caller with an accountId acts for a brand account, and the new gym has to be added to
        // that account's list, not to the caller's own.
        GymAccount* owner = call.account->accountId ? g0->accountById(*call.account->accountId) : g0->accountById(call.account->userId);
        if (!owner) return Reply::detail(403, QStringLiteral("Owners only"));
        const QString name = call.request.jsonObject().value("name").toString().trimmed();
        if (name.isEmpty()) return Reply::detail(400, QStringLiteral("Il nome della palestra è obbligatorio"));
        GymInfo info;
        // The counter is shared by all owners of this fake gym, giving "g-new-1", "g-new-2" and so
        // on. A refused request returns earlier and uses no number.
        info.id = QStringLiteral("g-new-%1").arg(++*created);
        info.name = name;
        g0->addGym(info);
        owner->gymIds.append(info.id);
        return Reply::json(info.toJson());
    });
    // What deleting a gym would do, and the deletion with what it did.
    const auto gymOfOwner = [g0](const GymCall& call, const QString& gymId) -> GymAccount* {
        // Returns the brand account if the caller may delete this gym, otherwise null, which both
        // routes below answer with 403. A gym whose id equals the account's own user id is refused
        // as well.
        if (!settingsIsOwner(call)) return nullptr;
        GymAccount* owner = call.account->accountId ? g0->accountById(*call.account->accountId) : g0->accountById(call.account->userId);
        if (!owner || !owner->gymIds.contains(gymId) || gymId == owner->userId) return nullptr;
        return owner;
    };
    // Fixed figures by gym id, used by the preview and the deletion alike, so the deletion reports
    // exactly what the preview announced. Gyms created during the run have zeros.
    const auto previewOf = [](const QString& gymId) {
        if (gymId == QLatin1String("g1"))
            return QJsonObject{{"clients", 148}, {"active_subscriptions", 121}, {"stripe_subscriptions", 64}, {"staff", 3}, {"trainers", 5}};
        if (gymId == QLatin1String("g2"))
            return QJsonObject{{"clients", 52}, {"active_subscriptions", 40}, {"stripe_subscriptions", 0}, {"staff", 1}, {"trainers", 2}};
        return QJsonObject{{"clients", 0}, {"active_subscriptions", 0}, {"stripe_subscriptions", 0}, {"staff", 0}, {"trainers", 0}};
    };
    gym.route("GET", "/api/owner/gyms/:gymId/delete-preview", [gymOfOwner, previewOf](const GymCall& call) {
        const QString gymId = call.param("gymId");
        if (!gymOfOwner(call, gymId)) return Reply::detail(403, QStringLiteral("Non è una tua palestra"));
        return Reply::json(previewOf(gymId));
    });
    gym.route("DELETE", "/api/owner/gyms/:gymId", [gymOfOwner, previewOf](const GymCall& call) {
        const QString gymId = call.param("gymId");
        GymAccount* owner = gymOfOwner(call, gymId);
        if (!owner) return Reply::detail(403, QStringLiteral("Non è una tua palestra"));
        const QJsonObject p = previewOf(gymId);
        // Deleting means taking the gym off the owner's list; its record and settings state are
        // left in place. A second deletion then fails the ownership check with 403. For g2 the
        // reply reports 52 clients released and 40 subscriptions cancelled.
        owner->gymIds.removeAll(gymId);
        return Reply::json(QJsonObject{{"clients_released", p.value("clients")},
                                       {"subscriptions_cancelled", p.value("active_subscriptions")},
                                       {"staff_removed", p.value("staff")},
                                       {"trainers_detached", p.value("trainers")},
                                       {"trainers_moved", 0}});
    });

    // The legal pages at the base address.
    for (const char* page : {"privacy", "terms", "cookies"}) {
        // A separate copy per pass, captured by value, so each of the three handlers keeps its own
        // page name after the loop ends.
        const QString key = QLatin1String(page);
        gym.route("GET", QStringLiteral("/") + key, [key](const GymCall&) {
            return Reply::text(QStringLiteral("<html><body><h1>Movara — %1</h1></body></html>").arg(key).toUtf8(), 200, "text/html; charset=utf-8");
        }, GymAccess::open);
    }
}

}  // namespace fake
