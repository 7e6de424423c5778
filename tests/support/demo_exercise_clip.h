#pragma once
// The demo backend's exercise clips: a short looping animation (a barbell
// going up and down on a dark floor, in the clip's own colour) as a
// YUV4MPEG2 stream, which the video engine plays without any codec.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace fake {

// The same name always gives the same clip.
QByteArray demoExerciseClip(const QString& name);
// The video feed's upright clips (180 x 320, two seconds, a squat in the
// name's colour) and their covers (the first frame).
QByteArray demoReelClip(const QString& name);
QImage demoReelCover(const QString& name);
// Scripts every catalogue clip of the demo on the backend (the demo program only).
class FakeBackend;
void serveDemoExerciseClips(FakeBackend& backend);

}  // namespace fake
