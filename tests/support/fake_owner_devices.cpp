/*
 * Registers the fake backend's routes for turnstile devices, pairing, the device key, shower and
 * gate limits and e-mail sending. The handlers share one DevicesState, held by a shared pointer,
 * with an entry per gym that is seeded the first time the gym is asked for. A change is written
 * into that entry, and the settings bundle is answered by running the earlier handler and laying
 * the saved values over its reply. Pairing takes two calls, one that stores a code in a gym and
 * one in which a device spends it; the mailbox sign-in does the same with a state token. The
 * routes it builds on must therefore be registered before these.
 */
#include "support/fake_owner_devices.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <memory>

namespace fake {

namespace owner_devices_fake {

// Empty name or facility strings mean "none" and are answered as null. An unset lastSeen means the
// device never made contact, which differs from one that was seen long ago.
struct FakeKioskDevice {
    int id = 0;
    QString name;
    QString serial;
    QString facilityId;
    QString facilityName;
    std::optional<QDateTime> lastSeen;
    bool live = false;  // a paired device keeps contacting the backend
};

// Spent codes are removed from the gym's list, while expired ones stay there so that using one can
// be told apart from an unknown code.
struct PairCode {
    QString code;
    QDateTime expiresAt;
};

// What one gym has changed. An unset optional means nothing was saved here, so the value of the
// settings bundle still shows through; a saved 0 is a real value and overrides it.
struct DevicesOfGym {
    QList<FakeKioskDevice> devices;
    QList<PairCode> codes;
    // Once set, this is the gym's one valid key: it hides the bundle's first key in the settings
    // and in the set-up script route.
    std::optional<QString> deviceKey;
    std::optional<int> gate;
    std::optional<int> timer;
    std::optional<int> limit;
    std::optional<QJsonObject> smtp;  // saved: the keys of the settings, "smtp_password" kept apart
    QString smtpPassword;
};

// Shared by all gyms. The counters are incremented before use, so the first activated device gets
// id 101, clear of the seeded 1 to 3, and device ids are not reused after a deletion.
struct DevicesState {
    QHash<QString, DevicesOfGym> byGym;
    int nextId = 100;
    int keyNumber = 0;
    QHash<QString, QPair<QString, QString>> oauthStates;  // state → (gym, provider)
};

// A call without an account is simply not an owner; the account is tested before its role is read.
bool devicesIsOwner(const GymCall& call) { return call.account && call.account->role == QLatin1String("owner"); }

// Reads the account unchecked, so call it only after devicesIsOwner. A gym the account does not
// have is not an error: the first gym is used instead, or an empty string when the account has
// none.
QString devicesGymOf(const GymCall& call) {
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!asked.isEmpty() && call.account->gymIds.contains(asked)) return asked;
    return call.account->gymIds.value(0);
}

// The times count back from the gym's first use, not from the start of the backend.
DevicesOfGym initialDevices(const QString& gymId) {
    DevicesOfGym g;
    if (gymId != QLatin1String("g1")) return g;
    const QDateTime now = core::currentDateTimeUtc();
    // Marked live, so every reading of the device list renews its last contact.
    g.devices.append({1, QStringLiteral("Ingresso principale"), QStringLiteral("10000000a3f9c2e1"), QStringLiteral("g1-fac-pesi"),
                      QStringLiteral("Sala pesi"), now.addSecs(-20), true});
    // 3 * 3600 + 600 is 11400 seconds, or 3 hours 10 minutes ago. As it is not live the time stays
    // put, and the device looks older as the clock moves on.
    g.devices.append({2, QString(), QStringLiteral("10000000b71d04aa"), QString(), QString(), now.addSecs(-3 * 3600 - 600), false});
    g.devices.append({3, QStringLiteral("Spogliatoio sauna"), QStringLiteral("c0ffee"), QStringLiteral("g1-fac-sauna"),
                      QStringLiteral("Sauna finlandese"), std::nullopt, false});
    return g;
}

// Adds the gym when it is new, so even a read may insert. The reference points into the hash: do
// not keep it across a call that could insert another gym, since that may move the entries.
DevicesOfGym& devicesOf(DevicesState& all, const QString& gymId) {
    auto it = all.byGym.find(gymId);
    if (it == all.byGym.end()) it = all.byGym.insert(gymId, initialDevices(gymId));
    return *it;
}

// Whole seconds with a trailing "Z"; milliseconds are dropped, so an answered time can be up to a
// second earlier than the stored one.
QString isoUtc(const QDateTime& t) { return t.toUTC().toString(Qt::ISODate); }

QJsonObject deviceJson(const FakeKioskDevice& d) {
    return QJsonObject{{"id", d.id},
                       {"name", d.name.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(d.name)},
                       {"hw_serial", d.serial},
                       {"facility_id", d.facilityId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(d.facilityId)},
                       {"facility_name", d.facilityName.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(d.facilityName)},
                       {"last_seen", d.lastSeen ? QJsonValue(isoUtc(*d.lastSeen)) : QJsonValue(QJsonValue::Null)}};
}

// Takes JSON numbers only: 5 and 5.0 give 5, while 2.5 and the string "5" give nothing. The limit
// of a million is tested before the cast, which keeps the conversion within int. Negative numbers
// pass, so callers check their own range.
std::optional<int> wholeOf(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (d != std::trunc(d) || std::abs(d) > 1e6) return std::nullopt;
    return int(d);
}

// Saved settings replace the bundle's object whole; the two are not merged key by key. Whoever
// saves must therefore store a complete set.
QJsonObject smtpOf(const DevicesOfGym& g, const QJsonObject& fromBundle) {
    if (!g.smtp) return fromBundle;
    return *g.smtp;
}

}  // namespace owner_devices_fake

using namespace owner_devices_fake;

// The text depends on the key alone, so the script and its checksum, built in separate requests,
// agree byte for byte. The "%s" meant for the shell's printf survives because arg replaces only a
// percent sign followed by a digit.
QByteArray kioskSetupScript(const QString& key) {
    return QStringLiteral("#!/bin/sh\n# Movara turnstile set-up\nset -eu\nmkdir -p /etc/movara\nprintf '%s\\n' '%1' > /etc/movara/device.key\n"
                          "systemctl enable --now movara-kiosk\n")
        .arg(key)
        .toUtf8();
}

// Call it after the facility list and the settings bundle are registered: their handlers are
// looked up here, once, and not again at each request. The state lives as long as the handlers
// that hold it.
void addOwnerDeviceRoutes(FakeGym& gym) {
    auto state = std::make_shared<DevicesState>();
    // Wraps a body with the checks its routes share: 403 for anyone but an owner, then 404 for an
    // owner without gyms. The body can thus rely on an account, a gym id that is not empty and
    // that gym's entry.
    const auto ownerRoute = [&gym, state](const QString& method, const QString& pattern,
                                          std::function<Reply(const GymCall&, DevicesOfGym&, const QString&)> body) {
        gym.route(method, pattern, [state, body](const GymCall& call) {
            if (!devicesIsOwner(call)) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
            const QString gymId = devicesGymOf(call);
            if (gymId.isEmpty()) return Reply::detail(404, QStringLiteral("Nessuna palestra"));
            return body(call, devicesOf(*state, gymId), gymId);
        });
    };
    // The gym's facilities as the owner's facility list has them.
    FakeGym::RouteHandler facilitiesRoute = gym.routeHandler("GET", "/api/owner/facilities");
    // Runs the owner's facility handler with the caller's own request, so the account and chosen
    // gym carry over. Both a bare array and an object with "facilities" are understood; a missing
    // handler or a failed reply gives an empty list.
    const auto facilitiesOf = [facilitiesRoute](const GymCall& call) {
        QJsonArray out;
        if (!facilitiesRoute) return out;
        const Reply r = facilitiesRoute(call);
        if (r.status != 200) return out;
        const QJsonDocument doc = QJsonDocument::fromJson(r.body);
        const QJsonArray list = doc.isArray() ? doc.array() : doc.object().value("facilities").toArray();
        for (const QJsonValue& v : list) {
            const QJsonObject f = v.toObject();
            // Only an explicit false hides a facility; one without the flag is kept.
            if (f.value("is_active").isBool() && !f.value("is_active").toBool()) continue;
            out.append(QJsonObject{{"id", f.value("id")}, {"name", f.value("name")}});
        }
        return out;
    };

    // The settings bundle shows what was saved here.
    FakeGym::RouteHandler bundle = gym.routeHandler("GET", "/api/owner/settings-bundle");
    // The earlier handler was fetched before the same path is registered again, so the overlay
    // calls that one and not itself.
    gym.route("GET", "/api/owner/settings-bundle", [bundle, state](const GymCall& call) {
        if (!bundle) return Reply::detail(404, QStringLiteral("Non trovato"));
        const Reply inner = bundle(call);
        // Errors and the replies for other roles pass through untouched. This check also has to
        // come before devicesGymOf, which needs an account.
        if (inner.status != 200 || !devicesIsOwner(call)) return inner;
        QJsonObject body = QJsonDocument::fromJson(inner.body).object();
        const DevicesOfGym& g = devicesOf(*state, devicesGymOf(call));
        QJsonObject settings = body.value("settings").toObject();
        // Each value is laid over only if it was saved, so a gym that changed just its gate
        // duration keeps the bundle's key, timer and limit.
        if (g.deviceKey) settings.insert("device_api_key", *g.deviceKey);
        if (g.gate) settings.insert("gate_duration", *g.gate);
        body.insert("settings", settings);
        QJsonObject shower = body.value("shower").toObject();
        if (g.timer) shower.insert("timer_minutes", *g.timer);
        if (g.limit) shower.insert("daily_limit", *g.limit);
        body.insert("shower", shower);
        body.insert("smtp", smtpOf(g, body.value("smtp").toObject()));
        return Reply::json(body);
    });

    // Each key is optional and an absent one keeps its saved value, but an empty body is refused.
    ownerRoute("PUT", "/api/owner/shower-settings", [](const GymCall& call, DevicesOfGym& g, const QString&) {
        const QJsonObject body = call.request.jsonObject();
        if (body.isEmpty()) return Reply::detail(400, QStringLiteral("Nessuna impostazione da salvare"));
        std::optional<int> timer, limit, gate;
        // The parsed number is assigned inside the condition: a key that is present must give a
        // whole number, and 0 is accepted.
        if (body.contains("timer_minutes") && (!(timer = wholeOf(body.value("timer_minutes"))) || *timer < 0))
            return Reply::detail(400, QStringLiteral("timer_minutes deve essere un intero da 0"));
        if (body.contains("daily_limit") && (!(limit = wholeOf(body.value("daily_limit"))) || *limit < 0))
            return Reply::detail(400, QStringLiteral("daily_limit deve essere un intero da 0"));
        if (body.contains("turnstile_gate_seconds")) {
            gate = wholeOf(body.value("turnstile_gate_seconds"));
            if (!gate || *gate < 2 || *gate > 15) return Reply::detail(400, QStringLiteral("Durata cancello tra 2 e 15 secondi"));
        }
        // Saving starts only after all the checks, so a refused request changes nothing: a timer
        // of 10 sent with a gate of 20 answers 400 and the timer is not stored either.
        if (timer) g.timer = timer;
        if (limit) g.limit = limit;
        if (gate) g.gate = gate;
        return Reply::json(QJsonObject{{"ok", true}});
    });

    // Replaces the gym's key at once, and the set-up script is no longer served for the old one.
    ownerRoute("POST", "/api/owner/generate-device-key", [state](const GymCall&, DevicesOfGym& g, const QString& gymId) {
        const quint64 r = QRandomGenerator::global()->generate64();
        // The running number is common to all gyms. The 12 is a minimum width, so the random part
        // has 12 to 16 hex digits, padded with zeros on the left.
        g.deviceKey = QStringLiteral("dk_%1_%2%3").arg(gymId).arg(++state->keyNumber).arg(r, 12, 16, QLatin1Char('0'));
        return Reply::json(QJsonObject{{"device_api_key", *g.deviceKey}});
    });

    // The device list, its changes and the pairing codes.
    gym.route("GET", "/api/kiosk/devices", [state, facilitiesOf](const GymCall& call) {
        if (!devicesIsOwner(call)) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
        DevicesOfGym& g = devicesOf(*state, devicesGymOf(call));
        const QDateTime now = core::currentDateTimeUtc();
        QJsonArray devices;
        for (FakeKioskDevice& d : g.devices) {
            // A live device appears to have called five seconds before each reading. The loop
            // variable is a reference, so the new time is stored as well as answered.
            if (d.live) d.lastSeen = now.addSecs(-5);
            devices.append(deviceJson(d));
        }
        return Reply::json(QJsonObject{{"devices", devices}, {"facilities", facilitiesOf(call)}, {"ping_seconds", 60},
                                       {"server_time", isoUtc(now)}});
    });
    // Changes only the keys that are sent. The facility is checked before anything is written, so
    // a 400 leaves the name as it was too.
    gym.route("PATCH", "/api/kiosk/devices/:id", [state, facilitiesOf](const GymCall& call) {
        if (!devicesIsOwner(call)) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
        DevicesOfGym& g = devicesOf(*state, devicesGymOf(call));
        const QJsonObject body = call.request.jsonObject();
        for (FakeKioskDevice& d : g.devices) {
            // Ids are compared as text, so "01" or a word matches no device and ends in the 404
            // below.
            if (QString::number(d.id) != call.param("id")) continue;
            const QString facility = body.value("facility_id").toString();
            QString facilityName;
            if (!facility.isEmpty()) {
                for (const QJsonValue& f : facilitiesOf(call))
                    if (f.toObject().value("id").toString() == facility) facilityName = f.toObject().value("name").toString();
                // A facility missing from the active list is still accepted if the device already
                // has it. Seeded device 3 can thus be renamed while its own facility id is sent
                // back, even when that facility is no longer offered; it then keeps the stored
                // facility name.
                if (facilityName.isEmpty() && facility != d.facilityId) return Reply::detail(400, QStringLiteral("Struttura non trovata"));
                if (facilityName.isEmpty()) facilityName = d.facilityName;
            }
            if (body.contains("name")) d.name = body.value("name").toString().trimmed();
            // A null or empty id unties the device: both read as an empty string, the lookup above
            // is skipped and the facility name is cleared with it.
            if (body.contains("facility_id")) {
                d.facilityId = facility;
                d.facilityName = facilityName;
            }
            return Reply::json(deviceJson(d));
        }
        return Reply::detail(404, QStringLiteral("Dispositivo non trovato"));
    });
    // Removes only the device; the gym's key and its open pairing codes stay as they are.
    gym.route("DELETE", "/api/kiosk/devices/:id", [state](const GymCall& call) {
        if (!devicesIsOwner(call)) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
        DevicesOfGym& g = devicesOf(*state, devicesGymOf(call));
        for (int i = 0; i < g.devices.size(); ++i)
            if (QString::number(g.devices.at(i).id) == call.param("id")) {
                g.devices.removeAt(i);
                return Reply::json(QJsonObject{{"ok", true}});
            }
        return Reply::detail(404, QStringLiteral("Dispositivo non trovato"));
    });
    ownerRoute("POST", "/api/kiosk/pair-code", [](const GymCall&, DevicesOfGym& g, const QString&) {
        // bounded gives 0 to 899999, so the code runs from 100000 to 999999 and has six digits
        // without any padding.
        const QString code = QString::number(100000 + QRandomGenerator::global()->bounded(900000));
        const QDateTime expires = core::currentDateTimeUtc().addSecs(15 * 60);
        // Added beside earlier codes, which remain usable until they are spent or expire.
        g.codes.append({code, expires});
        return Reply::json(QJsonObject{{"code", code}, {"qr_payload", QString(QStringLiteral("kalp-") + code)}, {"expires_at", isoUtc(expires)}});
    });
    // What a device does with the activation code it read.
    gym.route("POST", "/demo/kiosk/activate", [state](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString pairing = body.value("pairing").toString();
        // Takes the scanned payload or the typed code: "kalp-482913" and "482913" both give
        // 482913.
        const QString code = pairing.startsWith(QLatin1String("kalp-")) ? pairing.mid(5) : pairing;
        const QDateTime now = core::currentDateTimeUtc();
        // The device sends no gym, so the code itself decides which one it joins. Looking through
        // the existing entries is enough, because asking for a code creates the gym's entry.
        for (auto it = state->byGym.begin(); it != state->byGym.end(); ++it) {
            DevicesOfGym& g = *it;
            for (int i = 0; i < g.codes.size(); ++i) {
                if (g.codes.at(i).code != code) continue;
                // The expired code is left in the list, so trying it again still answers 410 and
                // not 404. A code is good up to and including its expiry instant.
                if (g.codes.at(i).expiresAt < now) return Reply::detail(410, QStringLiteral("Codice scaduto"));
                // A code works once; a second activation with it finds nothing and gets 404.
                g.codes.removeAt(i);
                FakeKioskDevice d;
                d.id = ++state->nextId;
                // Without a serial in the body one is made from the id, in eight hex digits:
                // device 101 is 65 in hex and becomes "1000000000000065".
                d.serial = body.value("hw_serial").toString(QStringLiteral("10000000%1").arg(d.id, 8, 16, QLatin1Char('0')));
                d.lastSeen = now;
                d.live = true;
                g.devices.append(d);
                // A key generated earlier is shared by all of the gym's devices. The first
                // activation without one creates it, and from then on the bundle shows this key in
                // place of its own.
                if (!g.deviceKey) {
                    const quint64 r = QRandomGenerator::global()->generate64();
                    g.deviceKey = QStringLiteral("dk_%1_%2%3").arg(it.key()).arg(++state->keyNumber).arg(r, 12, 16, QLatin1Char('0'));
                }
                return Reply::json(QJsonObject{{"device_id", d.id}, {"device_api_key", *g.deviceKey}});
            }
        }
        return Reply::detail(404, QStringLiteral("Codice non valido"));
    }, GymAccess::open);
    // The set-up script of a device key, and its checksum beside it.
    gym.route("GET", "/api/pi-setup/:key", [state](const GymCall& call) {
        QString key = call.param("key");
        const bool checksum = key.endsWith(QLatin1String(".sha256"));
        // Seven characters is the length of ".sha256"; what remains is the key itself.
        if (checksum) key.chop(7);
        bool known = false;
        // An unset optional equals no string, so gyms without a generated key cannot match here.
        for (auto it = state->byGym.cbegin(); it != state->byGym.cend(); ++it) known = known || it->deviceKey == key;
        // A key still as the bundle first had it.
        for (const QString& gymId : {QStringLiteral("g1"), QStringLiteral("g2")})
            if (!state->byGym.value(gymId).deviceKey && key == QStringLiteral("dk_demo_%1_5c0f27e9a14b").arg(gymId)) known = true;
        if (!known) return Reply::detail(404, QStringLiteral("Chiave non valida"));
        const QByteArray script = kioskSetupScript(key);
        if (!checksum) return Reply::text(script, 200, "text/x-shellscript");
        // Two spaces part the digest from the file name, so sha256sum can check a script saved as
        // setup.sh.
        return Reply::text(QCryptographicHash::hash(script, QCryptographicHash::Sha256).toHex() + "  setup.sh\n");
    }, GymAccess::open);

    // E-mail sending.
    FakeGym::RouteHandler bundleForSmtp = gym.routeHandler("GET", "/api/owner/settings-bundle");
    // The settings in force: the saved set if there is one, else the "smtp" of the bundle, else an
    // empty object. It returns a copy, so a handler must store its changes in g.smtp for them to
    // last.
    const auto smtpNow = [bundleForSmtp](const GymCall& call, const DevicesOfGym& g) {
        if (g.smtp) return *g.smtp;
        if (!bundleForSmtp) return QJsonObject();
        const Reply r = bundleForSmtp(call);
        return QJsonDocument::fromJson(r.body).object().value("smtp").toObject();
    };
    ownerRoute("GET", "/api/owner/smtp-settings", [smtpNow](const GymCall& call, DevicesOfGym& g, const QString&) {
        return Reply::json(smtpNow(call, g));
    });
    // Starts from the settings in force so that keys not sent by the form, such as those of a
    // connected mailbox, survive the save.
    ownerRoute("PUT", "/api/owner/smtp-settings", [smtpNow](const GymCall& call, DevicesOfGym& g, const QString&) {
        const QJsonObject body = call.request.jsonObject();
        // The port must be a JSON number, so the string "587" is refused; a fraction is cut off by
        // the cast below.
        if (!body.value("smtp_port").isDouble()) return Reply::detail(400, QStringLiteral("Porta non valida"));
        const int port = int(body.value("smtp_port").toDouble());
        if (port < 1 || port > 65535) return Reply::detail(400, QStringLiteral("Porta non valida"));
        QJsonObject s = smtpNow(call, g);
        // All four texts are rewritten on each save, and one that is absent becomes empty. A
        // client has to send them all, unlike with the shower settings.
        for (const char* key : {"smtp_host", "smtp_user", "smtp_from_email", "smtp_from_name"}) s.insert(QLatin1String(key), body.value(QLatin1String(key)).toString());
        s.insert("smtp_port", port);
        // Kept out of the settings object because the GET route answers that object as it stands;
        // only the flag below goes into it.
        if (body.contains("smtp_password")) g.smtpPassword = body.value("smtp_password").toString();
        // The bundle may already say that a password is set although none is held here, so the
        // earlier flag counts as well.
        s.insert("smtp_password_set", !g.smtpPassword.isEmpty() || s.value("smtp_password_set").toBool());
        // Host and user must hold more than spaces; a connected mailbox counts as configured
        // without them.
        const bool configured = !s.value("smtp_host").toString().trimmed().isEmpty() && !s.value("smtp_user").toString().trimmed().isEmpty();
        s.insert("is_configured", configured || s.value("oauth_connected").toBool());
        g.smtp = s;
        return Reply::json(QJsonObject{{"ok", true}});
    });
    // Sends nothing: it checks the flag and names the address, the sender's if there is one and
    // otherwise the user's.
    ownerRoute("POST", "/api/owner/smtp-settings/test", [smtpNow](const GymCall& call, DevicesOfGym& g, const QString&) {
        const QJsonObject s = smtpNow(call, g);
        if (!s.value("is_configured").toBool()) return Reply::detail(400, QStringLiteral("Invio email non configurato"));
        const QString to = s.value("smtp_from_email").toString().isEmpty() ? s.value("smtp_user").toString() : s.value("smtp_from_email").toString();
        return Reply::json(QJsonObject{{"message", QStringLiteral("Email di prova inviata a %1").arg(to)}});
    });
    // Changes no settings yet. It stores which gym and provider the token stands for, and the
    // mailbox is connected when the address is visited.
    ownerRoute("GET", "/api/owner/smtp-oauth/:provider/authorize", [state](const GymCall& call, DevicesOfGym&, const QString& gymId) {
        const QString provider = call.param("provider");
        if (provider != QLatin1String("google") && provider != QLatin1String("microsoft"))
            return Reply::detail(400, QStringLiteral("Provider non supportato"));
        // Uses the host the client called, with its port, so that the address leads back to this
        // backend.
        const QString host = QString::fromUtf8(call.request.header("host").value_or(QByteArray("127.0.0.1")));
        const QString token = QString::number(QRandomGenerator::global()->generate64(), 16);
        state->oauthStates.insert(token, qMakePair(gymId, provider));
        return Reply::json(QJsonObject{{"url", QStringLiteral("http://%1/fake-oauth/%2?state=%3").arg(host, provider, token)}});
    });
    // Opened in a browser, which does not send the gym header, so the gym and the provider come
    // from the stored token.
    gym.route("GET", "/fake-oauth/:provider", [state](const GymCall& call) {
        const QString token = call.request.queryValue("state").value_or(QString());
        if (!state->oauthStates.contains(token)) return Reply::detail(400, QStringLiteral("Richiesta di accesso scaduta"));
        // take removes the token, so a second visit to the same address answers 400.
        const auto [gymId, provider] = state->oauthStates.take(token);
        DevicesOfGym& g = devicesOf(*state, gymId);
        // Saved settings are kept and added to; a gym that has none starts from these blank fields
        // and not from the bundle's.
        QJsonObject s = g.smtp.value_or(QJsonObject{{"smtp_host", ""}, {"smtp_port", 587}, {"smtp_user", ""}, {"smtp_from_email", ""},
                                                    {"smtp_from_name", ""}, {"smtp_password_set", false}});
        const QString mailbox = provider == QLatin1String("google") ? QStringLiteral("palestra.%1@gmail.com").arg(gymId)
                                                                    : QStringLiteral("palestra.%1@outlook.it").arg(gymId);
        // The mailbox takes over as user and sender, while host, port and sender name stay as they
        // were. The set counts as configured even with an empty host.
        s.insert("smtp_user", mailbox);
        s.insert("smtp_from_email", mailbox);
        s.insert("oauth_provider", provider);
        s.insert("oauth_connected", true);
        s.insert("is_configured", true);
        g.smtp = s;
        return Reply::text("<html><body><h1>Accesso completato</h1><p>Torna nell'app.</p></body></html>", 200, "text/html; charset=utf-8");
    }, GymAccess::open);
    // Refused with 400 when no mailbox is connected, so a second disconnect fails instead of
    // repeating the change.
    ownerRoute("DELETE", "/api/owner/smtp-oauth", [smtpNow](const GymCall& call, DevicesOfGym& g, const QString&) {
        QJsonObject s = smtpNow(call, g);
        if (!s.value("oauth_connected").toBool()) return Reply::detail(400, QStringLiteral("Nessun account collegato"));
        s.insert("oauth_connected", false);
        s.insert("oauth_provider", QJsonValue::Null);
        // Without the mailbox, sending still counts as configured if a host and a password are
        // set, and the user and sender address are then kept. With an empty host, as after
        // connecting a gym that had nothing saved, both are cleared.
        const bool configured = !s.value("smtp_host").toString().trimmed().isEmpty() && s.value("smtp_password_set").toBool();
        s.insert("is_configured", configured);
        if (!configured) {
            s.insert("smtp_user", "");
            s.insert("smtp_from_email", "");
        }
        g.smtp = s;
        return Reply::empty(204);
    });
}

}  // namespace fake
