#pragma once
// The one way the trainer's workout tools change an exercise's video: a
// two-item menu (take the video of a catalogue exercise, or upload a file),
// then the catalogue video picker or the file choice, one backend request,
// a refresh of the trainer's exercise list and a toast. Answers the
// backend's updated exercise fields, or none (cancelled or failed).

#include <QJsonObject>
#include <QPoint>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QWidget;

enum class ExerciseVideoSource { catalog, upload };

// The menu alone (hasVideo only changes the wording); at `position` (global)
// or under the calling view.
QCoro::Task<std::optional<ExerciseVideoSource>> showExerciseVideoSourceMenu(QWidget* view, bool hasVideo,
                                                                            std::optional<QPoint> position = std::nullopt);

// The container may end while the flow waits (the run is over): a request
// already sent still answers, but nothing further is sent or refreshed.
QCoro::Task<std::optional<QJsonObject>> showExerciseVideoSourceFlow(QWidget* view, core::ProviderContainer& container,
                                                                    QJsonObject exercise,
                                                                    std::optional<QPoint> position = std::nullopt);

// The backend id of an exercise: its own, that of the trainer's exercise of
// the same name, or a new exercise's; none without id and name. The
// container may end while a request is out.
QCoro::Task<std::optional<QString>> resolveExerciseId(core::ProviderContainer& container, QJsonObject exercise);

// The upload's size limit (300 MB).
inline constexpr qint64 kExerciseVideoMaxBytes = 314'572'800;
