#pragma once
// The one upload of a gym's pictures (logo, cover, facility photo): the
// picked bytes are checked before any request — more than 10 MB, or bytes
// that no image reader decodes, are refused with a text for the owner — then
// sent unchanged as the multipart field "file" under the picked name,
// through the REST client (session, "X-Gym-Id", interceptors).
//
//   if (auto why = gymImageRefusal(picked.bytes)) { toast(*why); return; }
//   const QJsonObject reply = co_await uploadGymImage(*api, "/api/owner/gym-logo", picked.bytes, picked.name);

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class ApiClient;

namespace gym_image_upload {
inline constexpr qint64 kMaxBytes = 10 * 1024 * 1024;
}

// Why the bytes cannot go up; none when they can.
std::optional<QString> gymImageRefusal(const QByteArray& bytes);
// POSTs the picture; the reply's JSON map (empty when the reply is not a map).
QCoro::Task<QJsonObject> uploadGymImage(ApiClient& api, QString path, QByteArray bytes, QString fileName);
