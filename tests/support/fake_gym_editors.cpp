/*
 * Lets a test edit a gym as its owner: activity types, facilities, day passes, waiver texts, cover
 * picture and public profile. It fetches the handlers already registered on the FakeGym and
 * registers routes that call them, then lay the owner's edits over the JSON they answer. Those
 * edits live in one EditorStates, held by shared pointer in the handlers, so what a POST or PUT
 * stores shows in the next GET. The routes being wrapped must therefore be registered before
 * addGymEditorRoutes runs. Edits are kept per gym, and the gym is worked out from each call.
 */
#include "support/fake_gym_editors.h"

#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/fake_owner_settings.h"
#include "support/fake_waiver_templates.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <memory>
#include <optional>

namespace fake {

namespace gym_editors_fake {

// One gym's edits, kept apart from the stored records and merged in on each read by typesWith and
// facilitiesWith. The stored lists themselves are not changed, so a deletion has to be remembered
// here or the type would come back on the next GET.
struct EditorGymState {
    QList<QJsonObject> addedTypes;
    QSet<QString> deletedTypes;
    QList<QJsonObject> addedFacilities;
    QHash<QString, QJsonObject> changedFacilities;  // id → keys written over the stored record
};

// What the owner saved of a gym's day passes (nothing saved: the desk's configuration).
struct DayPassSaved {
    // Replaces the whole list of options when set; there is no merge by id, so an option left out
    // of a PUT is gone.
    std::optional<QJsonArray> options;
    // Two kinds of empty matter: no value leaves the configured rate alone, while a value holding
    // JSON null overwrites it with null.
    std::optional<QJsonValue> rate;  // a number, or null for automatic
    std::optional<QJsonValue> ackAt;
};

// State shared by all the editor routes of one FakeGym. Each handler captures the shared pointer
// by value, so the state lives as long as the last handler that uses it.
struct EditorStates {
    QHash<QString, EditorGymState> byGym;
    bool dayWaiverEdited = false;  // the day text was saved or reset in this run (the desk then signs it)
    QHash<QString, DayPassSaved> dayPass;
    // Pictures of both kinds share this hash; the full path is the key, so a cover and a facility
    // picture cannot be mixed up. Replacing or removing a picture leaves the old bytes here, and
    // the old path still answers.
    QHash<QString, QByteArray> images;  // "/uploads/facilities/...", "/uploads/gym-covers/..." → bytes
    // Three cases: no entry keeps the stored profile's cover, an empty path shows none, any other
    // path is the uploaded cover.
    QHash<QString, QString> covers;     // gym → its cover's path ("" once removed)
    // One counter for new types, new facilities and picture paths. It only goes up, so a type
    // added first is "at-new-1" and a facility added right after it is "f-new-2".
    int next = 0;
};

// "png", "jpg" or "webp" for the bytes of such a picture; none for anything else.
std::optional<QString> pictureExtension(const QByteArray& bytes) {
    // The kind is read from the leading bytes; the file name and the declared content type play no
    // part.
    if (bytes.startsWith("\x89PNG")) return QStringLiteral("png");
    if (bytes.startsWith("\xFF\xD8")) return QStringLiteral("jpg");
    // RIFF is a container also used for other media, so its name alone is not enough. Bytes 4 to 7
    // hold a size, and the format name follows at offset 8.
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return QStringLiteral("webp");
    return std::nullopt;
}

// The multipart part "file" of a request, when it holds bytes.
std::optional<FormPart> uploadedFile(const GymCall& call) {
    // An empty part is passed over, so a form with a "file" field but no bytes gets the same 400
    // as a form without the field.
    for (const FormPart& part : call.request.multipartParts())
        if (part.name == QLatin1String("file") && !part.bytes.isEmpty()) return part;
    return std::nullopt;
}

// Shared by the cover and the facility uploads, sent with status 415 when bytes did arrive but
// pictureExtension does not know them.
const QString kPictureRefused = QStringLiteral("Formato non supportato: carica JPG, PNG o WEBP");

// Works the type out again from the bytes, as only the bytes are stored. The jpg fallback is just
// a default: both upload routes refuse unknown bytes before storing them.
QByteArray pictureContentType(const QByteArray& bytes) {
    const QString ext = pictureExtension(bytes).value_or(QStringLiteral("jpg"));
    return ext == QLatin1String("png") ? "image/png" : ext == QLatin1String("webp") ? "image/webp" : "image/jpeg";
}

// Also the null check for the account: editorGymOf reads call.account without testing it, so the
// routes here that change something run this first.
bool editorIsOwner(const GymCall& call) { return call.account && call.account->role == QLatin1String("owner"); }

// Needs a call with an account. A gym named in the header counts only if the account has it;
// otherwise the account's first gym is used. With no gyms at all, value(0) gives an empty string,
// which ownerOnly turns into a 404.
QString editorGymOf(const GymCall& call) {
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!asked.isEmpty() && call.account->gymIds.contains(asked)) return asked;
    return call.account->gymIds.value(0);
}

// A body that is not a JSON array, such as an error object, comes out as an empty list.
QJsonArray editorListOf(const Reply& reply) { return QJsonDocument::fromJson(reply.body).array(); }

// Names without braces; the texts below write them as {{nome}}. Each kind of waiver gets this same
// full list, though no single text uses every name. A placeholder added to a text has to be added
// here too for the editor to be told of it.
const QStringList& waiverPlaceholders() {
    static const QStringList names{"nome", "cognome", "data_nascita", "codice_fiscale", "telefono", "nome_palestra",
                                   "indirizzo_palestra", "data", "tipo_ingresso", "prezzo_ingresso"};
    return names;
}

// Any kind other than "minor" and "day" gets the general text. The waiver PUT compares the trimmed
// text it receives with this one, so these texts must not begin or end with white space. The day
// text must also keep the words "in buono stato di salute", because Milano's own version is made
// by replacing them.
QString platformWaiver(const QString& kind) {
    if (kind == QLatin1String("minor"))
        return QStringLiteral(
            "LIBERATORIA PER MINORENNI\n\nIl sottoscritto genitore di {{nome}} {{cognome}}, nato il {{data_nascita}}, autorizza "
            "il minore a frequentare {{nome_palestra}} ({{indirizzo_palestra}}) e dichiara che e' in buono stato di salute.\n\n"
            "SECONDA FIRMA\nApprovo espressamente le clausole di limitazione della responsabilita' (artt. 1341 e 1342 c.c.).");
    if (kind == QLatin1String("day"))
        return QStringLiteral(
            "LIBERATORIA PER L'ACCESSO GIORNALIERO\n\nIo sottoscritto {{nome}} {{cognome}}, telefono {{telefono}}, accedo il "
            "{{data}} a {{nome_palestra}} con l'ingresso {{tipo_ingresso}} al prezzo di {{prezzo_ingresso}}.\n\nDichiaro di essere "
            "in buono stato di salute e di conoscere i rischi dell'allenamento.\n\nSECONDA FIRMA\nApprovo espressamente le "
            "clausole di limitazione della responsabilita' (artt. 1341 e 1342 c.c.).");
    return QStringLiteral(
        "LIBERATORIA\n\nIo sottoscritto {{nome}} {{cognome}}, nato il {{data_nascita}}, codice fiscale {{codice_fiscale}}, "
        "dichiaro di essere in buono stato di salute e di non avere controindicazioni all'attivita' fisica in {{nome_palestra}}."
        "\n\nMi impegno a rispettare il regolamento interno.\n\nSECONDA FIRMA\nApprovo espressamente le clausole di "
        "limitazione della responsabilita' (artt. 1341 e 1342 c.c.).");
}

// A stored waiver as the editor reads it: the platform's text where the gym has none, and the placeholders.
QJsonObject dressedWaiver(QJsonObject record, const QString& kind) {
    // A record without "is_custom", or a custom one whose text is not a string, also falls back to
    // the platform's text. An empty custom string is still a string and stays as it is.
    if (record.value("is_custom") != QJsonValue(true) || !record.value("text").isString()) record.insert("text", platformWaiver(kind));
    record.insert("placeholders", QJsonArray::fromStringList(waiverPlaceholders()));
    return record;
}

// Every gym gets the three general notes. "g2" is run as a sports association, so it gets a
// fourth, placed first.
QJsonArray dayPassLegalNotes(const QString& gymId) {
    QJsonArray notes{
        QJsonObject{{"level", "high"}, {"title", "Assicurazione"},
                    {"text", "Verifica che la polizza della palestra copra anche chi entra senza essere iscritto: molte coprono "
                             "solo i soci tesserati."}},
        QJsonObject{{"level", "medium"}, {"title", "Ricevuta e IVA"},
                    {"text", "Ogni ingresso si incassa con una ricevuta: l'aliquota scelta qui vale per tutti i tipi di ingresso."}},
        QJsonObject{{"level", "low"}, {"title", "Dati del visitatore"},
                    {"text", "Nome, telefono e data di nascita bastano per l'ingresso; si conservano solo per la gestione della "
                             "giornata."}}};
    if (gymId == QLatin1String("g2"))
        notes.prepend(QJsonObject{{"level", "high"}, {"title", "Associazione sportiva"},
                                  {"text", "Un'ASD incassa dai non soci in regime commerciale: parlane con il commercialista."}});
    return notes;
}

// Stored types keep their order, less the deleted ones, and new ones follow. Ids are compared as
// text because a record may hold a number: id 7 in the JSON then matches "7" from a path. Added
// types are not checked against the deleted ids, since the DELETE route takes them out of
// addedTypes itself.
QJsonArray typesWith(const QJsonArray& stored, const EditorGymState& s) {
    QJsonArray out;
    for (const QJsonValue& v : stored)
        if (!s.deletedTypes.contains(v.toObject().value("id").toVariant().toString())) out.append(v);
    for (const QJsonObject& t : s.addedTypes) out.append(t);
    return out;
}

// The written-over keys go on both stored and added facilities, so a facility created in this run
// can be edited without touching its entry in addedFacilities. A key saved as null is shown as
// null; it does not bring the stored value back.
QJsonArray facilitiesWith(const QJsonArray& stored, const EditorGymState& s) {
    QJsonArray out;
    const auto changed = [&s](QJsonObject f) {
        const QJsonObject over = s.changedFacilities.value(f.value("id").toVariant().toString());
        for (auto it = over.begin(); it != over.end(); ++it) f.insert(it.key(), it.value());
        return f;
    };
    for (const QJsonValue& v : stored) out.append(changed(v.toObject()));
    for (const QJsonObject& f : s.addedFacilities) out.append(changed(f));
    return out;
}

// Search the merged list from typesWith, not the stored one, so that a deleted type is not found
// and a new one is.
std::optional<QJsonObject> typeWithId(const QJsonArray& types, const QString& id) {
    for (const QJsonValue& v : types)
        if (v.toObject().value("id").toVariant().toString() == id) return v.toObject();
    return std::nullopt;
}

}  // namespace gym_editors_fake

using namespace gym_editors_fake;

// The public page's editor: the cover picture (POST as a multipart "file",
// DELETE), served back from its "cover_image", and the public profile
// answering what the owner saved (name, bio, address, hours, logo, cover).
void addGymProfileEditorRoutes(FakeGym& gym, const std::shared_ptr<EditorStates>& states) {
    // The checks run from caller to file to format (403, 400, 415), and nothing is stored until
    // all three pass. The counter in the path gives each upload its own address: if the first
    // upload of the run is a PNG for "g1" it becomes "/uploads/gym-covers/g1-1.png", and a JPEG
    // after it ends in "g1-2.jpg".
    gym.route("POST", "/api/owner/gym-cover-image", [states](const GymCall& call) {
        if (!editorIsOwner(call)) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
        const std::optional<FormPart> file = uploadedFile(call);
        if (!file) return Reply::detail(400, QStringLiteral("Nessun file ricevuto"));
        const std::optional<QString> ext = pictureExtension(file->bytes);
        if (!ext) return Reply::detail(415, kPictureRefused);
        const QString gymId = editorGymOf(call);
        const QString path = QStringLiteral("/uploads/gym-covers/%1-%2.%3").arg(gymId).arg(++states->next).arg(*ext);
        states->images.insert(path, file->bytes);
        states->covers.insert(gymId, path);
        return Reply::json(QJsonObject{{"cover_image", path}});
    });
    gym.route("DELETE", "/api/owner/gym-cover-image", [states](const GymCall& call) {
        if (!editorIsOwner(call)) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
        // Stores an empty path instead of dropping the entry. Without an entry the profile would
        // show its stored cover again.
        states->covers.insert(editorGymOf(call), QString());
        return Reply::json(QJsonObject{{"ok", true}});
    });
    gym.route("GET", "/uploads/gym-covers/:file", [states](const GymCall& call) {
        const QString path = QStringLiteral("/uploads/gym-covers/") + call.param("file");
        if (!states->images.contains(path)) return Reply::detail(404, QStringLiteral("Non trovato"));
        const QByteArray bytes = states->images.value(path);
        return Reply::text(bytes, 200, pictureContentType(bytes));
    }, GymAccess::open);

    // Must be fetched before the route is registered again just below, so that the wrapper calls
    // the earlier handler and not itself. Without a stored profile there is nothing to dress and
    // the route is left out.
    const FakeGym::RouteHandler storedProfile = gym.routeHandler("GET", "/api/gyms/:id/profile");
    if (!storedProfile) return;
    // A plain pointer kept inside the handler, so the FakeGym must outlive it.
    const FakeGym* g0 = &gym;
    gym.route("GET", "/api/gyms/:id/profile", [storedProfile, states, g0](const GymCall& call) {
        const Reply stored = storedProfile(call);
        if (stored.status != 200) return stored;
        QJsonObject profile = QJsonDocument::fromJson(stored.body).object();
        // The id comes from the answered profile, not from the path, and it is the key for both
        // the saved settings and the cover.
        const QString gymId = profile.value("id").toString();
        const QJsonObject saved = ownerSavedGymSettings(*g0, gymId);
        // The settings and the public profile name the same values differently: a saved "gym_name"
        // appears as "name". Only keys the owner has saved are copied, and the others keep their
        // stored value.
        const struct {
            const char* saved;
            const char* shown;
        } keys[] = {{"gym_name", "name"}, {"bio", "bio"}, {"gym_address", "address"}, {"opening_hours", "opening_hours"}, {"gym_logo", "logo"}};
        for (const auto& k : keys)
            if (saved.contains(QLatin1String(k.saved))) profile.insert(QLatin1String(k.shown), saved.value(QLatin1String(k.saved)));
        if (states->covers.contains(gymId)) {
            // The empty path of a removed cover goes out as JSON null, not as an empty string.
            const QString cover = states->covers.value(gymId);
            profile.insert("cover_image", cover.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(cover));
        }
        return Reply::json(profile);
    });
}

void addGymEditorRoutes(FakeGym& gym) {
    auto states = std::make_shared<EditorStates>();
    // These three handlers are fetched before the same paths are registered again below. Fetched
    // later, they could be the wrappers themselves and would call each other without end. Any of
    // them may be empty, so each use is guarded.
    const FakeGym::RouteHandler storedTypes = gym.routeHandler("GET", "/api/owner/activity-types");
    const FakeGym::RouteHandler storedFacilities = gym.routeHandler("GET", "/api/owner/facilities");
    const FakeGym::RouteHandler storedBundle = gym.routeHandler("GET", "/api/owner/facilities-bundle");
    // The gym's types as they stand now (the stored ones through their own route).
    const auto typesNow = [storedTypes, states](const GymCall& call) {
        const QJsonArray stored = storedTypes ? editorListOf(storedTypes(call)) : QJsonArray();
        return typesWith(stored, states->byGym[editorGymOf(call)]);
    };
    const auto facilitiesNow = [storedFacilities, states](const GymCall& call) {
        const QJsonArray stored = storedFacilities ? editorListOf(storedFacilities(call)) : QJsonArray();
        return facilitiesWith(stored, states->byGym[editorGymOf(call)]);
    };
    // Returns the refusal to send, or nothing when the call may go on. The role is tested first
    // because editorGymOf needs the account. Past this check the handlers can count on an account
    // and a gym id that is not empty.
    const auto ownerOnly = [](const GymCall& call) -> std::optional<Reply> {
        if (!editorIsOwner(call)) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
        if (editorGymOf(call).isEmpty()) return Reply::detail(404, QStringLiteral("Nessuna palestra"));
        return std::nullopt;
    };

    gym.route("GET", "/api/owner/activity-types", [typesNow, ownerOnly](const GymCall& call) {
        if (const auto refused = ownerOnly(call)) return *refused;
        return Reply::json(typesNow(call));
    });
    gym.route("POST", "/api/owner/activity-types", [typesNow, ownerOnly, states](const GymCall& call) {
        if (const auto refused = ownerOnly(call)) return *refused;
        const QString name = call.request.jsonObject().value("name").toString().trimmed();
        if (name.isEmpty()) return Reply::detail(400, QStringLiteral("Il nome della categoria è obbligatorio"));
        // Names are compared trimmed and without regard to case, so " Yoga " clashes with "yoga".
        // The check runs on the current list, so the name of a deleted type can be used again.
        for (const QJsonValue& v : typesNow(call))
            if (v.toObject().value("name").toString().trimmed().toLower() == name.toLower())
                return Reply::detail(409, QStringLiteral("Esiste già una categoria con questo nome"));
        const QJsonObject type{{"id", QStringLiteral("at-new-%1").arg(++states->next)}, {"name", name}, {"emoji", "🏷️"}, {"image_url", ""}};
        states->byGym[editorGymOf(call)].addedTypes.append(type);
        return Reply::json(type, 201);
    });
    gym.route("DELETE", "/api/owner/activity-types/:typeId", [typesNow, ownerOnly, states](const GymCall& call) {
        if (const auto refused = ownerOnly(call)) return *refused;
        const QString id = call.param("typeId");
        // The lookup uses the current list, so deleting the same type twice gives 404 the second
        // time.
        if (!typeWithId(typesNow(call), id)) return Reply::detail(404, QStringLiteral("Categoria non trovata"));
        // Taken after typesNow, which indexes the same hash: an insertion in a QHash may move its
        // entries and leave an earlier reference dangling.
        EditorGymState& s = states->byGym[editorGymOf(call)];
        // The id is noted as deleted to hide a stored type, and the next line drops the record
        // itself if the type was added in this run. Facilities of that type are left alone and
        // keep the type name they carry.
        s.deletedTypes.insert(id);
        s.addedTypes.removeIf([&id](const QJsonObject& t) { return t.value("id").toString() == id; });
        return Reply::json(QJsonObject{{"ok", true}});
    });
    if (storedFacilities)
        gym.route("GET", "/api/owner/facilities", [storedFacilities, facilitiesNow](const GymCall& call) {
            // The stored handler decides who may read, and its refusals pass through unchanged. A
            // 200 has to mean that the call has an account, because facilitiesNow goes on to read
            // it. It also calls the stored handler a second time for the list.
            const Reply stored = storedFacilities(call);
            if (stored.status != 200) return stored;
            return Reply::json(facilitiesNow(call));
        });
    if (storedBundle)
        gym.route("GET", "/api/owner/facilities-bundle", [storedBundle, states](const GymCall& call) {
            const Reply stored = storedBundle(call);
            if (stored.status != 200) return stored;
            QJsonObject bundle = QJsonDocument::fromJson(stored.body).object();
            // The bundle carries its own copies of both lists, so the same edits are merged into
            // them here; otherwise the bundle and the separate lists would disagree after an edit.
            const EditorGymState& s = states->byGym[editorGymOf(call)];
            bundle.insert("activity_types", typesWith(bundle.value("activity_types").toArray(), s));
            bundle.insert("facilities", facilitiesWith(bundle.value("facilities").toArray(), s));
            return Reply::json(bundle);
        });
    gym.route("POST", "/api/owner/facilities", [typesNow, ownerOnly, states](const GymCall& call) {
        if (const auto refused = ownerOnly(call)) return *refused;
        QJsonObject body = call.request.jsonObject();
        const QString name = body.value("name").toString().trimmed();
        if (name.isEmpty()) return Reply::detail(400, QStringLiteral("Il nome della struttura è obbligatorio"));
        const QString typeId = body.value("activity_type_id").toVariant().toString();
        // The type must be one the gym has now. Its name and emoji are copied into the facility
        // below, so the record can be shown without a lookup.
        const std::optional<QJsonObject> type = typeWithId(typesNow(call), typeId);
        if (!type) return Reply::detail(400, QStringLiteral("Categoria non valida"));
        // Written over whatever the body sent, so a client cannot choose the id. Other keys of the
        // body are kept as they came.
        body.insert("id", QStringLiteral("f-new-%1").arg(++states->next));
        body.insert("name", name);
        body.insert("activity_type_name", type->value("name"));
        body.insert("activity_type_emoji", type->value("emoji"));
        body.insert("activity_type_active", true);
        body.insert("image_url", "");
        // Only a missing key gets the 0; a null that was sent stays null.
        if (!body.contains("max_participants")) body.insert("max_participants", 0);
        states->byGym[editorGymOf(call)].addedFacilities.append(body);
        return Reply::json(body, 201);
    });
    gym.route("PUT", "/api/owner/facilities/:facilityId", [facilitiesNow, ownerOnly, states](const GymCall& call) {
        if (const auto refused = ownerOnly(call)) return *refused;
        const QString id = call.param("facilityId");
        bool known = false;
        for (const QJsonValue& v : facilitiesNow(call)) known = known || v.toObject().value("id").toVariant().toString() == id;
        if (!known) return Reply::detail(404, QStringLiteral("Struttura non trovata"));
        QJsonObject changes = call.request.jsonObject();
        // The changes are filed under the id from the path. Letting the body change "id" would
        // make the shown record stop matching that key, and later edits would miss it.
        changes.remove("id");
        changes.remove("activity_type_id");  // a facility keeps its type
        // Saves add up key by key: a PUT with only "name" keeps an "image_url" set by an earlier
        // upload. As above, the reference is taken after the merged list has been read.
        QJsonObject& over = states->byGym[editorGymOf(call)].changedFacilities[id];
        for (auto it = changes.begin(); it != changes.end(); ++it) over.insert(it.key(), it.value());
        return Reply::json(QJsonObject{{"ok", true}});
    });
    gym.route("POST", "/api/owner/facilities/:facilityId/image", [facilitiesNow, ownerOnly, states](const GymCall& call) {
        if (const auto refused = ownerOnly(call)) return *refused;
        const QString id = call.param("facilityId");
        bool known = false;
        for (const QJsonValue& v : facilitiesNow(call)) known = known || v.toObject().value("id").toVariant().toString() == id;
        if (!known) return Reply::detail(404, QStringLiteral("Struttura non trovata"));
        const std::optional<FormPart> file = uploadedFile(call);
        if (!file) return Reply::detail(400, QStringLiteral("Nessun file ricevuto"));
        const std::optional<QString> ext = pictureExtension(file->bytes);
        if (!ext) return Reply::detail(415, kPictureRefused);
        const QString path = QStringLiteral("/uploads/facilities/%1-%2.%3").arg(id).arg(++states->next).arg(*ext);
        states->images.insert(path, file->bytes);
        // Goes through the same written-over keys as a PUT, so the picture shows in the list and
        // in the bundle, and replaces the empty "image_url" a new facility starts with.
        states->byGym[editorGymOf(call)].changedFacilities[id].insert("image_url", path);
        return Reply::json(QJsonObject{{"image_url", path}});
    });
    gym.route("GET", "/uploads/facilities/:file", [states](const GymCall& call) {
        const QString path = QStringLiteral("/uploads/facilities/") + call.param("file");
        if (!states->images.contains(path)) return Reply::detail(404, QStringLiteral("Non trovato"));
        const QByteArray bytes = states->images.value(path);
        return Reply::text(bytes, 200, pictureContentType(bytes));
    }, GymAccess::open);
    addGymProfileEditorRoutes(gym, states);

    // The waiver texts (kept by the waiver template routes) with the platform's
    // text where the gym has none and the placeholders; saving the platform's
    // text back returns the gym to it.
    const FakeGym::RouteHandler storedWaivers = gym.routeHandler("GET", "/api/owner/waiver-templates");
    // Both handlers are needed, one to read and one to save. If either is absent, the waiver
    // routes stay as they were and Milano gets no text of its own.
    const FakeGym::RouteHandler savedWaiver = gym.routeHandler("PUT", "/api/owner/waiver-templates/:kind");
    if (storedWaivers && savedWaiver) {
        // Milano wrote its own day waiver (its third version).
        setWaiverTemplateStatus(gym, QStringLiteral("day"),
                                QJsonObject{{"is_custom", true}, {"version", 3}, {"updated_at", "2026-10-02T08:30:00Z"},
                                            {"text", platformWaiver(QStringLiteral("day"))
                                                         .replace(QStringLiteral("in buono stato di salute"),
                                                                  QStringLiteral("in buono stato di salute, di aver letto il regolamento della sala"))}});
        gym.route("GET", "/api/owner/waiver-templates", [storedWaivers](const GymCall& call) {
            const Reply stored = storedWaivers(call);
            if (stored.status != 200) return stored;
            QJsonObject all = QJsonDocument::fromJson(stored.body).object();
            // Each key of the answer is a waiver kind, which picks the platform text for that
            // record.
            for (auto it = all.begin(); it != all.end(); ++it) it.value() = dressedWaiver(it.value().toObject(), it.key());
            return Reply::json(all);
        });
        gym.route("PUT", "/api/owner/waiver-templates/:kind", [savedWaiver, states](const GymCall& call) {
            const QString kind = call.param("kind");
            // A copy, since the call is const and its body may have to change before it is handed
            // on. When the text equals the platform's, the whole body becomes {"reset": true}, so
            // the gym goes back to having no text of its own instead of storing an identical
            // custom one.
            RecordedRequest asked = call.request;
            if (call.request.jsonObject().value("text").toString().trimmed() == platformWaiver(kind))
                asked.body = QJsonDocument(QJsonObject{{"reset", true}}).toJson(QJsonDocument::Compact);
            const Reply saved = savedWaiver(GymCall{asked, call.params, call.account, call.token});
            if (saved.status != 200) return saved;
            // Set only after the save has succeeded. A reset counts as well, since from then on
            // the desk should show the text the editor shows.
            if (kind == QLatin1String("day")) states->dayWaiverEdited = true;
            return Reply::json(dressedWaiver(QJsonDocument::fromJson(saved.body).object(), kind));
        });
    }

    // The day-pass configuration with what the owner saved, the gym's waiver and the legal notes.
    const FakeGym::RouteHandler storedDayPass = gym.routeHandler("GET", "/api/staff/day-pass/config");
    // Builds the configuration in layers, and later ones win: the stored answer, Torino's unpriced
    // defaults, the tax and legal texts, the waiver, then what the owner saved. Both the GET and
    // the answer to the PUT come from here, so they agree.
    const auto dayPassNow = [storedDayPass, states, g0 = &gym](const GymCall& call) {
        QJsonObject config = storedDayPass ? QJsonDocument::fromJson(storedDayPass(call).body).object() : QJsonObject();
        const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
        // The header comes first, then the account's first gym, then "g1", so a call without an
        // account still gets a configuration.
        const QString gymId = !asked.isEmpty() ? asked : call.account && !call.account->gymIds.isEmpty() ? call.account->gymIds.first()
                                                                                                          : QStringLiteral("g1");
        if (gymId == QLatin1String("g2")) {  // Torino has not priced its day passes yet
            config.insert("options", QJsonArray{QJsonObject{{"id", "dp-single"}, {"name", "Ingresso singolo"}, {"price", QJsonValue::Null}}});
            config.insert("iva_rate_percent", QJsonValue::Null);
        }
        // The rate that applies while "iva_rate_percent" is null: 0 for "g2", 22 for the others.
        config.insert("iva_rate_auto", gymId == QLatin1String("g2") ? 0 : 22);
        config.insert("iva_choices", QJsonArray{0, 4, 5, 10, 22});
        config.insert("iva_auto_note", gymId == QLatin1String("g2")
                                           ? QStringLiteral("In automatico un'ASD applica lo 0%: gli ingressi dei non soci restano esenti.")
                                           : QStringLiteral("In automatico si applica l'aliquota ordinaria del 22%."));
        config.insert("disclaimer", QStringLiteral("Indicazioni generali, non una consulenza: ogni palestra ha il suo caso."));
        config.insert("legal_notes", dayPassLegalNotes(gymId));
        // Looked up on each call, not when the routes are added, so it finds the handler in place
        // at that moment, with the platform text filled in. Only an owner's call is passed to it;
        // for other callers the waiver part stays as the stored configuration has it.
        const FakeGym::RouteHandler waivers = g0->routeHandler("GET", "/api/owner/waiver-templates");
        const QJsonObject day = waivers && call.account && call.account->role == QLatin1String("owner")
                                    ? QJsonDocument::fromJson(waivers(call).body).object().value("day").toObject()
                                    : QJsonObject();
        QJsonObject waiver = config.value("waiver").toObject();
        if (!day.isEmpty()) {
            // Until a day text is saved in this run, the stored "waiver_text" stays, even though
            // "is_custom" and "version" already come from the template.
            if (states->dayWaiverEdited) waiver.insert("waiver_text", day.value("text"));
            waiver.insert("is_custom", day.value("is_custom"));
            waiver.insert("version", day.value("version"));
        }
        config.insert("waiver", waiver);
        // Applied last so that saved values beat the defaults above: once Torino saves a price of
        // 7.5, the null price of its single entry no longer shows.
        const DayPassSaved& saved = states->dayPass[gymId];
        if (saved.options) config.insert("options", *saved.options);
        if (saved.rate) config.insert("iva_rate_percent", *saved.rate);
        if (saved.ackAt) config.insert("legal_ack_at", *saved.ackAt);
        return config;
    };
    gym.route("GET", "/api/staff/day-pass/config", [dayPassNow](const GymCall& call) { return Reply::json(dayPassNow(call)); });
    gym.route("PUT", "/api/owner/day-pass/config", [ownerOnly, states, dayPassNow](const GymCall& call) {
        if (const auto refused = ownerOnly(call)) return *refused;
        const QJsonObject body = call.request.jsonObject();
        QJsonArray options;
        int next = 0;
        // Options are gathered in a local list and stored only after all of them pass, so one bad
        // entry gives 422 and leaves the saved configuration as it was.
        for (const QJsonValue& v : body.value("options").toArray()) {
            QJsonObject o = v.toObject();
            const QString name = o.value("name").toString().trimmed();
            if (name.isEmpty()) return Reply::detail(422, QStringLiteral("Ogni tipo di ingresso ha bisogno di un nome"));
            QJsonValue price = o.value("price");
            if (price.isString()) {
                bool ok = false;
                // A typed price may use a comma: "7,50" becomes "7.50" and is stored as the number
                // 7.5. An empty string does not parse and is refused.
                const double euros = price.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
                if (!ok || euros < 0) return Reply::detail(422, QStringLiteral("Prezzo non valido: ") + price.toString());
                price = euros;
            } else if (!price.isNull() && !price.isDouble()) {
                return Reply::detail(422, QStringLiteral("Prezzo non valido"));
            }
            if (!o.contains("id")) o.insert("id", QStringLiteral("dp-new-%1").arg(++next + states->next++));
            o.insert("name", name);
            o.insert("price", price);
            options.append(o);
        }
        if (options.isEmpty()) return Reply::detail(422, QStringLiteral("Serve almeno un tipo di ingresso"));
        const QString gymId = editorGymOf(call);
        DayPassSaved& saved = states->dayPass[gymId];
        saved.options = options;
        // "iva_auto" beats a rate sent with it. When neither is usable, the rate saved before
        // stays.
        if (body.value("iva_auto") == QJsonValue(true)) saved.rate = QJsonValue(QJsonValue::Null);
        else if (body.value("iva_rate_percent").isDouble()) saved.rate = body.value("iva_rate_percent");
        // Set on every save: a PUT without "legal_ack" true clears an earlier acknowledgement. The
        // time is fixed, so tests can compare it exactly.
        saved.ackAt = body.value("legal_ack") == QJsonValue(true) ? QJsonValue(QStringLiteral("2026-12-20T09:00:00Z")) : QJsonValue(QJsonValue::Null);
        return Reply::json(dayPassNow(call));
    });
}

}  // namespace fake
