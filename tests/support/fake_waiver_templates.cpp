/*
 * Keeps a status object per gym and kind in one store, which the GET and PUT routes share through
 * their captures. A registry keyed by the FakeGym's address leads setWaiverTemplateStatus to that
 * same store, so what a test sets shows in the next GET. Only changed texts are stored; a missing
 * entry is answered with the default status.
 */
#include "support/fake_waiver_templates.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"

#include <QHash>
#include <QStringList>
#include <memory>

namespace fake {

namespace waiver_templates_fake {

// Each gym's texts, by kind; a gym not listed uses the platform's texts.
struct Templates {
    // Gym id, then kind, then the status object exactly as the routes answer it.
    QHash<QString, QHash<QString, QJsonObject>> byGym;
};
using TemplatesPtr = std::shared_ptr<Templates>;

QHash<const FakeGym*, TemplatesPtr>& registry() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* all = new QHash<const FakeGym*, TemplatesPtr>;
    return *all;
}

const QStringList kWaiverKinds{"adult", "minor", "day"};

// Carries no "text" key: a client learns from "is_custom" false that the platform's text applies.
QJsonObject defaultStatus() { return {{"is_custom", false}, {"version", 0}, {"updated_at", QJsonValue()}}; }

// The gym a call works in: the one it names in "X-Gym-Id" when it is one of
// the caller's, else the gym identity signed in, else the caller's first gym.
QString waiverGymOf(const GymCall& call) {
    // A gym that isn't among the caller's is passed over, not refused, and the choice falls
    // through to the next rule.
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!asked.isEmpty() && call.account->gymIds.contains(asked)) return asked;
    if (call.account->gymIds.contains(call.account->userId)) return call.account->userId;
    // An empty gym list gives an empty id here instead of an out-of-range access.
    return call.account->gymIds.value(0);
}

// value() inserts nothing, so reading an unknown gym or kind leaves the store unchanged. With only
// "adult" stored for g1, "minor" still answers version 0.
QJsonObject statusOf(const Templates& t, const QString& gymId, const QString& kind) {
    return t.byGym.value(gymId).value(kind, defaultStatus());
}

// Milano's own adults' text, in its third version.
const char* const kMilanoAdultText =
    "LIBERATORIA E DICHIARAZIONE DI BUONA SALUTE\n\n"
    "Io sottoscritto {{nome}} {{cognome}}, nato il {{data_nascita}}, codice fiscale {{codice_fiscale}}, dichiaro di essere in "
    "buono stato di salute, di avere consegnato il certificato medico per l'attivita' sportiva non agonistica e di non avere "
    "controindicazioni all'allenamento in {{nome_palestra}} ({{indirizzo_palestra}}).\n\n"
    "Mi impegno a rispettare il regolamento della sala, a usare gli attrezzi come indicato dallo staff e a segnalare subito "
    "qualsiasi malessere.\n\n"
    "SECONDA FIRMA\n"
    "Approvo espressamente le clausole di limitazione della responsabilita' della palestra per gli oggetti lasciati "
    "negli spogliatoi e per l'uso degli attrezzi senza assistenza (artt. 1341 e 1342 c.c.).\n\n"
    "Milano, {{data}}";

}  // namespace waiver_templates_fake

void addWaiverTemplateRoutes(FakeGym& gym) {
    using namespace waiver_templates_fake;
    auto store = std::make_shared<Templates>();
    store->byGym["g1"].insert("adult", QJsonObject{{"is_custom", true}, {"version", 3}, {"updated_at", "2025-01-31T23:30:00Z"},
                                                   {"text", QString::fromUtf8(kMilanoAdultText)}});
    registry().insert(&gym, store);
    // The account is tested before its role because it may be null; waiverGymOf dereferences it
    // untested, so both handlers must make this check first.
    const auto isOwner = [](const GymCall& call) { return call.account && call.account->role == QLatin1String("owner"); };
    gym.route("GET", "/api/owner/waiver-templates", [store, isOwner](const GymCall& call) {
        if (!isOwner(call)) return Reply::detail(403, QStringLiteral("Solo il titolare"));
        QJsonObject out;
        const QString gymId = waiverGymOf(call);
        // All three kinds are present in the answer, stored or not.
        for (const QString& kind : kWaiverKinds) out.insert(kind, statusOf(*store, gymId, kind));
        return Reply::json(out);
    });
    gym.route("PUT", "/api/owner/waiver-templates/:kind", [store, isOwner](const GymCall& call) {
        if (!isOwner(call)) return Reply::detail(403, QStringLiteral("Solo il titolare"));
        const QString kind = call.param("kind");
        if (!kWaiverKinds.contains(kind)) return Reply::detail(404, QStringLiteral("Liberatoria sconosciuta"));
        const QJsonObject body = call.request.jsonObject();
        const QString gymId = waiverGymOf(call);
        QJsonObject status = statusOf(*store, gymId, kind);
        // Only a JSON true resets; the string "true" or the number 1 goes on to the text branch.
        if (body.value("reset") == QJsonValue(true)) {
            // The count starts over: Milano's adult text goes from version 3 to 0 on a reset, and
            // the next saved text is version 1.
            status = defaultStatus();
        } else {
            const QString text = body.value("text").toString().trimmed();
            // Refused before the store is touched, so a blank text keeps the earlier text and
            // version.
            if (text.isEmpty()) return Reply::detail(400, QStringLiteral("Il testo della liberatoria è vuoto"));
            status.insert("is_custom", true);
            status.insert("version", status.value("version").toInt() + 1);
            status.insert("updated_at", core::currentDateTime().toUTC().toString(Qt::ISODate));
            status.insert("text", text);
        }
        // operator[] creates the gym's entry on its first save.
        store->byGym[gymId].insert(kind, status);
        return Reply::json(status);
    });
}

void setWaiverTemplateStatus(FakeGym& gym, const QString& kind, const QJsonObject& status, const QString& gymId) {
    // Does nothing for a gym whose routes were not added. The status is stored as given, with
    // neither kind nor fields checked.
    const auto it = waiver_templates_fake::registry().constFind(&gym);
    if (it != waiver_templates_fake::registry().constEnd()) (*it)->byGym[gymId].insert(kind, status);
}

}  // namespace fake
