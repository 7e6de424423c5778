#pragma once
// The microphone recorder behind the chat's voice notes: whether the
// program may use the microphone, which encoders are available, a
// recording into a file with fixed settings, stopping it (the file's path)
// or discarding it. The program uses Qt Multimedia (in the media module);
// tests put a recorder of their own in its place.

#include "utils/chat_media_rules.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace platform {

struct VoiceRecordingSettings {
    int bitRate = 128'000;
    int sampleRate = 44'100;
    int channels = 2;
    // The platform's voice processing stays off: the note is sent as heard.
    bool autoGain = false;
    bool echoCancellation = false;
    bool noiseSuppression = false;
};

class VoiceRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~VoiceRecorder() override = default;

    // Asks for the microphone when the platform wants it; false: refused.
    virtual QCoro::Task<bool> hasPermission() = 0;
    // Whether the encoder can record here (may throw: counted as no).
    virtual bool isEncoderSupported(chat_media::VoiceEncoder encoder) = 0;
    // Starts recording into path; throws when it cannot start.
    virtual QCoro::Task<void> start(QString path, chat_media::VoiceEncoder encoder, VoiceRecordingSettings settings) = 0;
    // Stops and answers the finished file's path (none: nothing was written).
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    // Stops and throws the recording away.
    virtual QCoro::Task<void> cancel() = 0;
    virtual bool isRecording() const = 0;
};

using VoiceRecorderFactory = std::function<std::unique_ptr<VoiceRecorder>()>;

// A new recorder: the test's when one is set, else Qt Multimedia's, else
// one that cannot start (no media module).
std::unique_ptr<VoiceRecorder> createVoiceRecorder();
// Replaces the recorder (tests); an empty function restores Qt Multimedia's.
void setVoiceRecorderFactoryForTesting(VoiceRecorderFactory factory);

}  // namespace platform
