// The microphone through Qt Multimedia. Part of the media module
// (core/modules): Qt Multimedia is loaded the first time a voice note is
// recorded, not at every start.

#include "platform/voice_recorder.h"

#include "core/log.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QUrl>
#include <stdexcept>

#include <qcoro/qcorosignal.h>

namespace {

using chat_media::VoiceEncoder;
using platform::VoiceRecorder;
using platform::VoiceRecordingSettings;

// Container and codec are chosen as a pair; wav leaves the switch and takes the Wave format at the
// end.
QMediaFormat formatOf(VoiceEncoder encoder) {
    switch (encoder) {
    case VoiceEncoder::aacLc: {
        QMediaFormat f(QMediaFormat::Mpeg4Audio);
        f.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        return f;
    }
    case VoiceEncoder::opus: {
        QMediaFormat f(QMediaFormat::Ogg);
        f.setAudioCodec(QMediaFormat::AudioCodec::Opus);
        return f;
    }
    case VoiceEncoder::wav: break;
    }
    QMediaFormat f(QMediaFormat::Wave);
    f.setAudioCodec(QMediaFormat::AudioCodec::Wave);
    return f;
}

class QtVoiceRecorder final : public VoiceRecorder {
public:
    // The desktop asks nobody: a microphone present may be used.
    QCoro::Task<bool> hasPermission() override { co_return true; }

    bool isEncoderSupported(VoiceEncoder encoder) override {
        const QMediaFormat wanted = formatOf(encoder);
        // The probe names only the container, so the answer lists what can be encoded into it: for
        // opus, Ogg must offer the Opus codec.
        QMediaFormat probe(wanted.fileFormat());
        return probe.supportedAudioCodecs(QMediaFormat::Encode).contains(wanted.audioCodec());
    }

    QCoro::Task<void> start(QString path, VoiceEncoder encoder, VoiceRecordingSettings settings) override {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        // Thrown before any member is touched, so a missing microphone leaves the recorder as it
        // was.
        if (device.isNull()) throw std::runtime_error("no microphone");
        m_input = std::make_unique<QAudioInput>(device);
        m_recorder = std::make_unique<QMediaRecorder>();
        // The session keeps plain pointers and owns neither object; release must detach them
        // before they are destroyed.
        m_session.setAudioInput(m_input.get());
        m_session.setRecorder(m_recorder.get());
        m_recorder->setMediaFormat(formatOf(encoder));
        m_recorder->setAudioBitRate(settings.bitRate);
        m_recorder->setAudioSampleRate(settings.sampleRate);
        m_recorder->setAudioChannelCount(settings.channels);
        m_recorder->setQuality(QMediaRecorder::HighQuality);
        m_recorder->setOutputLocation(QUrl::fromLocalFile(path));
        // Kept as a fallback for stop, should the recorder report no location of its own.
        m_path = path;
        m_recorder->record();
        // Catches only failures known as soon as record returns; the text is copied first, because
        // release destroys the recorder that holds it.
        if (m_recorder->error() != QMediaRecorder::NoError) {
            const QString text = m_recorder->errorString();
            release();
            throw std::runtime_error(text.toStdString());
        }
        co_return;
    }

    QCoro::Task<std::optional<QString>> stop() override {
        // Nothing was started, or an earlier stop has already released it.
        if (!m_recorder) co_return std::nullopt;
        QMediaRecorder* recorder = m_recorder.get();
        if (recorder->recorderState() != QMediaRecorder::StoppedState) {
            recorder->stop();
            // The file is complete once the recorder reports it stopped.
            if (recorder->recorderState() != QMediaRecorder::StoppedState) {
                // Waited for only if stop did not finish at once, since a signal already sent
                // would never arrive. After 5000 ms the wait ends anyway and the code carries on
                // with whatever file exists.
                auto stopped = qCoro(recorder, &QMediaRecorder::recorderStateChanged, std::chrono::milliseconds(5000));
                co_await std::move(stopped);
            }
        }
        // m_recorder is tested again because other code may have released it during the wait. The
        // location is read before release, and can differ from the path asked for.
        QString path = m_recorder ? m_recorder->actualLocation().toLocalFile() : QString();
        if (path.isEmpty()) path = m_path;
        release();
        // A path alone proves nothing was written, so the file itself must exist for the caller to
        // get it.
        if (path.isEmpty() || !QFile::exists(path)) co_return std::nullopt;
        co_return path;
    }

    QCoro::Task<void> cancel() override {
        // Goes through stop so that the recorder has let go of the file before it is removed;
        // without a path there is nothing to delete.
        const std::optional<QString> path = co_await stop();
        if (path) QFile::remove(*path);
    }

    bool isRecording() const override {
        // A paused recorder counts as not recording.
        return m_recorder && m_recorder->recorderState() == QMediaRecorder::RecordingState;
    }

    ~QtVoiceRecorder() override { release(); }

private:
    // Stops, detaches, then destroys, in that order. Calling it again is harmless, as the pointers
    // are then null; stop, a failed start and the destructor share it.
    void release() {
        if (m_recorder && m_recorder->recorderState() != QMediaRecorder::StoppedState) m_recorder->stop();
        m_session.setRecorder(nullptr);
        m_session.setAudioInput(nullptr);
        m_recorder.reset();
        m_input.reset();
    }

    QMediaCaptureSession m_session;
    std::unique_ptr<QAudioInput> m_input;
    std::unique_ptr<QMediaRecorder> m_recorder;
    QString m_path;
};

}  // namespace

// C linkage keeps the name unmangled, because createVoiceRecorder looks it up as text; name and
// signature must match there. The caller owns the result.
extern "C" Q_DECL_EXPORT VoiceRecorder* movaraCreateVoiceRecorder() { return new QtVoiceRecorder(); }
