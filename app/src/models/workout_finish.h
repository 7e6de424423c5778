#pragma once
// A finished session on its way to the backend. Before the completion is
// sent, the player stores it beside the session's disk copy: the road, the
// payload with its one idempotency key and the measured length. Until the
// backend confirms the save (or refuses it for good) every new attempt, by
// hand or after a restart, sends exactly this payload again, so a lost reply
// can never make the backend record the session twice.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace workout {

enum class FinishRoad { trainer, solo, coop };

struct PendingFinish {
    FinishRoad road = FinishRoad::solo;
    QJsonObject body;  // the completion payload, "idempotency_key" included
    qint64 durationSeconds = 0;

    QString key() const { return body.value(QLatin1String("idempotency_key")).toString(); }
    QJsonObject toJson() const;
    // None when the value is not a record of this form (unknown road, no
    // payload, no key, no exercises, no date): such a copy is not sent.
    static std::optional<PendingFinish> fromJson(const QJsonValue& value);
};

// The key of the disk copy's entry that holds the record.
inline constexpr const char* kFinishingKey = "finishing";

}  // namespace workout
