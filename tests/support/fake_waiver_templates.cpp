#include "support/fake_waiver_templates.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"

#include <QHash>
#include <QStringList>
#include <memory>

namespace fake {

namespace waiver_templates_fake {

struct Templates {
    QHash<QString, QJsonObject> byKind;
};
using TemplatesPtr = std::shared_ptr<Templates>;

QHash<const FakeGym*, TemplatesPtr>& registry() {
    static QHash<const FakeGym*, TemplatesPtr> all;
    return all;
}

const QStringList kWaiverKinds{"adult", "minor", "day"};

QJsonObject defaultStatus() { return {{"is_custom", false}, {"version", 0}, {"updated_at", QJsonValue()}}; }

}  // namespace waiver_templates_fake

void addWaiverTemplateRoutes(FakeGym& gym) {
    using namespace waiver_templates_fake;
    auto store = std::make_shared<Templates>();
    store->byKind.insert("adult", QJsonObject{{"is_custom", true}, {"version", 3}, {"updated_at", "2025-01-31T23:30:00Z"},
                                              {"text", QStringLiteral("Il sottoscritto dichiara di essere in buono stato di salute…")}});
    store->byKind.insert("minor", defaultStatus());
    store->byKind.insert("day", defaultStatus());
    registry().insert(&gym, store);
    const auto isOwner = [](const GymCall& call) { return call.account && call.account->role == QLatin1String("owner"); };
    gym.route("GET", "/api/owner/waiver-templates", [store, isOwner](const GymCall& call) {
        if (!isOwner(call)) return Reply::detail(403, QStringLiteral("Solo il titolare"));
        QJsonObject out;
        for (const QString& kind : kWaiverKinds) out.insert(kind, store->byKind.value(kind));
        return Reply::json(out);
    });
    gym.route("PUT", "/api/owner/waiver-templates/:kind", [store, isOwner](const GymCall& call) {
        if (!isOwner(call)) return Reply::detail(403, QStringLiteral("Solo il titolare"));
        const QString kind = call.param("kind");
        if (!kWaiverKinds.contains(kind)) return Reply::detail(404, QStringLiteral("Liberatoria sconosciuta"));
        const QJsonObject body = call.request.jsonObject();
        QJsonObject status = store->byKind.value(kind);
        if (body.value("reset") == QJsonValue(true)) {
            status = defaultStatus();
        } else {
            const QString text = body.value("text").toString().trimmed();
            if (text.isEmpty()) return Reply::detail(400, QStringLiteral("Il testo della liberatoria è vuoto"));
            status.insert("is_custom", true);
            status.insert("version", status.value("version").toInt() + 1);
            status.insert("updated_at", core::currentDateTime().toUTC().toString(Qt::ISODate));
            status.insert("text", text);
        }
        store->byKind.insert(kind, status);
        return Reply::json(status);
    });
}

void setWaiverTemplateStatus(FakeGym& gym, const QString& kind, const QJsonObject& status) {
    const auto it = waiver_templates_fake::registry().constFind(&gym);
    if (it != waiver_templates_fake::registry().constEnd()) (*it)->byKind.insert(kind, status);
}

}  // namespace fake
