#pragma once
// Short videos made at test time for the video player tests: raw YUV 4:2:0
// frames in a YUV4MPEG2 file, which the video engine reads without any codec.

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

namespace testsupport {

// The bytes of a video of `frames` frames of one colour at `framesPerSecond` (25 unless told).
QByteArray testVideoBytes(int frames = 25, QSize size = QSize(64, 48), QColor colour = QColor(220, 30, 30),
                          int framesPerSecond = 25);
// Writes such a video as <dir>/<name> and returns its absolute path.
QString writeTestVideo(const QString& dir, const QString& name = QStringLiteral("clip.y4m"), int frames = 25,
                       QSize size = QSize(64, 48), QColor colour = QColor(220, 30, 30));

}  // namespace testsupport
