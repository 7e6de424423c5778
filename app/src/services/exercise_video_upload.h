#pragma once
// Giving an exercise a video from a file: the bytes go to the hosted storage
// (multipart fallback on), then the exercise is told where they are. Used by
// the client's and the trainer's exercise screens alike.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

class ApiClient;

// The content type comes from the file name's extension (".MOV" is
// "video/quicktime", a name without one is stored as "mp4"). A failed storage
// upload fails before the exercise is told, so it keeps its previous video.
QCoro::Task<QJsonObject> uploadExerciseVideoFile(ApiClient& api, QString exerciseId, QByteArray video,
                                                 QString fileName);
