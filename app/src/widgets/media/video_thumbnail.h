#pragma once
// A still of a video for posters: the first frame the engine draws, as PNG
// bytes, kept in a small process cache. Loads that ask for the same address
// while one is under way share it.

#include <QByteArray>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

// The frame, or none for an empty or unplayable address, a video that gives
// no frame within 15 s, or any error. Never fails.
QCoro::Task<std::optional<QByteArray>> fetchVideoStill(const QString& videoUrl);
// Forgets the cached stills (sign-out, tests).
void clearVideoStills();
