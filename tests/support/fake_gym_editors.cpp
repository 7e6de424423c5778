#include "support/fake_gym_editors.h"

#include "support/fake_backend.h"
#include "support/fake_gym.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <memory>
#include <optional>

namespace fake {

namespace gym_editors_fake {

struct EditorGymState {
    QList<QJsonObject> addedTypes;
    QSet<QString> deletedTypes;
    QList<QJsonObject> addedFacilities;
    QHash<QString, QJsonObject> changedFacilities;  // id → keys written over the stored record
};

struct EditorStates {
    QHash<QString, EditorGymState> byGym;
    QHash<QString, QByteArray> images;  // "/uploads/facilities/..." → bytes
    int next = 0;
};

bool editorIsOwner(const GymCall& call) { return call.account && call.account->role == QLatin1String("owner"); }

QString editorGymOf(const GymCall& call) {
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!asked.isEmpty() && call.account->gymIds.contains(asked)) return asked;
    return call.account->gymIds.value(0);
}

QJsonArray editorListOf(const Reply& reply) { return QJsonDocument::fromJson(reply.body).array(); }

QJsonArray typesWith(const QJsonArray& stored, const EditorGymState& s) {
    QJsonArray out;
    for (const QJsonValue& v : stored)
        if (!s.deletedTypes.contains(v.toObject().value("id").toVariant().toString())) out.append(v);
    for (const QJsonObject& t : s.addedTypes) out.append(t);
    return out;
}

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

std::optional<QJsonObject> typeWithId(const QJsonArray& types, const QString& id) {
    for (const QJsonValue& v : types)
        if (v.toObject().value("id").toVariant().toString() == id) return v.toObject();
    return std::nullopt;
}

}  // namespace gym_editors_fake

using namespace gym_editors_fake;

void addGymEditorRoutes(FakeGym& gym) {
    auto states = std::make_shared<EditorStates>();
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
        if (!typeWithId(typesNow(call), id)) return Reply::detail(404, QStringLiteral("Categoria non trovata"));
        EditorGymState& s = states->byGym[editorGymOf(call)];
        s.deletedTypes.insert(id);
        s.addedTypes.removeIf([&id](const QJsonObject& t) { return t.value("id").toString() == id; });
        return Reply::json(QJsonObject{{"ok", true}});
    });
    if (storedFacilities)
        gym.route("GET", "/api/owner/facilities", [storedFacilities, facilitiesNow](const GymCall& call) {
            const Reply stored = storedFacilities(call);
            if (stored.status != 200) return stored;
            return Reply::json(facilitiesNow(call));
        });
    if (storedBundle)
        gym.route("GET", "/api/owner/facilities-bundle", [storedBundle, states](const GymCall& call) {
            const Reply stored = storedBundle(call);
            if (stored.status != 200) return stored;
            QJsonObject bundle = QJsonDocument::fromJson(stored.body).object();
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
        const std::optional<QJsonObject> type = typeWithId(typesNow(call), typeId);
        if (!type) return Reply::detail(400, QStringLiteral("Categoria non valida"));
        body.insert("id", QStringLiteral("f-new-%1").arg(++states->next));
        body.insert("name", name);
        body.insert("activity_type_name", type->value("name"));
        body.insert("activity_type_emoji", type->value("emoji"));
        body.insert("activity_type_active", true);
        body.insert("image_url", "");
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
        changes.remove("id");
        changes.remove("activity_type_id");  // a facility keeps its type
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
        std::optional<FormPart> file;
        for (const FormPart& part : call.request.multipartParts())
            if (part.name == QLatin1String("file")) file = part;
        if (!file || file->bytes.isEmpty()) return Reply::detail(400, QStringLiteral("Nessun file ricevuto"));
        const bool png = file->bytes.startsWith("\x89PNG");
        const bool jpeg = file->bytes.startsWith("\xFF\xD8");
        const bool webp = file->bytes.startsWith("RIFF") && file->bytes.mid(8, 4) == "WEBP";
        if (!png && !jpeg && !webp) return Reply::detail(415, QStringLiteral("Formato non supportato: carica JPG, PNG o WEBP"));
        const QString path = QStringLiteral("/uploads/facilities/%1-%2.%3").arg(id).arg(++states->next).arg(png ? "png" : jpeg ? "jpg" : "webp");
        states->images.insert(path, file->bytes);
        states->byGym[editorGymOf(call)].changedFacilities[id].insert("image_url", path);
        return Reply::json(QJsonObject{{"image_url", path}});
    });
    gym.route("GET", "/uploads/facilities/:file", [states](const GymCall& call) {
        const QString path = QStringLiteral("/uploads/facilities/") + call.param("file");
        if (!states->images.contains(path)) return Reply::detail(404, QStringLiteral("Non trovato"));
        const QByteArray bytes = states->images.value(path);
        return Reply::text(bytes, 200, bytes.startsWith("\x89PNG") ? "image/png" : bytes.startsWith("RIFF") ? "image/webp" : "image/jpeg");
    }, GymAccess::open);
}

}  // namespace fake
