#pragma once
// A microphone for the tests (the machines that run them have none): it
// "records" a tone as long as the program clock ran between start and
// stop, written as a WAV into the file the program names. What the program
// asked of it is kept in a log the test reads.

#include "platform/voice_recorder.h"

#include <QList>
#include <QString>
#include <memory>

namespace testsupport {

class FakeVoiceRecorder final : public platform::VoiceRecorder {
public:
    struct Script {
        bool permission = true;
        QList<chat_media::VoiceEncoder> supported{chat_media::VoiceEncoder::aacLc, chat_media::VoiceEncoder::opus,
                                                  chat_media::VoiceEncoder::wav};
        bool startFails = false;
        bool writesNothing = false;  // stop answers no file
        bool writesEmpty = false;    // stop answers an empty file
    };
    struct Log {
        QStringList paths;
        QList<chat_media::VoiceEncoder> encoders;
        platform::VoiceRecordingSettings settings;
        int starts = 0, stops = 0, cancels = 0;
    };

    FakeVoiceRecorder(std::shared_ptr<Script> script, std::shared_ptr<Log> log);

    QCoro::Task<bool> hasPermission() override;
    bool isEncoderSupported(chat_media::VoiceEncoder encoder) override;
    QCoro::Task<void> start(QString path, chat_media::VoiceEncoder encoder, platform::VoiceRecordingSettings settings) override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<void> cancel() override;
    bool isRecording() const override { return m_recording; }

private:
    std::shared_ptr<Script> m_script;
    std::shared_ptr<Log> m_log;
    QString m_path;
    qint64 m_startedAt = 0;
    bool m_recording = false;
};

}  // namespace testsupport
