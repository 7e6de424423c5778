/*
 * start only notes the path and the clock time; the audio file is written in stop, from the time
 * that passed in between. Behaviour is read from the shared script at the moment of each call, so
 * a test can change it between start and stop.
 */
#include "support/fake_voice_recorder.h"

#include "core/clock.h"
#include "support/tone_wav.h"

#include <QFile>
#include <stdexcept>

namespace testsupport {

FakeVoiceRecorder::FakeVoiceRecorder(std::shared_ptr<Script> script, std::shared_ptr<Log> log)
    : m_script(std::move(script)), m_log(std::move(log)) {}

QCoro::Task<bool> FakeVoiceRecorder::hasPermission() { co_return m_script->permission; }

bool FakeVoiceRecorder::isEncoderSupported(chat_media::VoiceEncoder encoder) { return m_script->supported.contains(encoder); }

QCoro::Task<void> FakeVoiceRecorder::start(QString path, chat_media::VoiceEncoder encoder,
                                           platform::VoiceRecordingSettings settings) {
    // Thrown before anything is noted: a failed start leaves the log and m_recording as they were.
    if (m_script->startFails) throw std::runtime_error("the test's microphone is off");
    m_path = path;
    m_startedAt = core::Clock::instance().nowMs();
    m_recording = true;
    ++m_log->starts;
    m_log->paths.append(path);
    m_log->encoders.append(encoder);
    m_log->settings = settings;
    co_return;
}

QCoro::Task<std::optional<QString>> FakeVoiceRecorder::stop() {
    ++m_log->stops;
    m_recording = false;
    if (m_script->writesNothing) co_return std::nullopt;
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) co_return std::nullopt;
    // 2500 ms on the clock become a 2.5 second tone; with writesEmpty, opening for writing has
    // already left a zero-byte file.
    if (!m_script->writesEmpty) file.write(fake::toneWav(double(core::Clock::instance().nowMs() - m_startedAt) / 1000.0));
    file.close();
    co_return QString(m_path);
}

QCoro::Task<void> FakeVoiceRecorder::cancel() {
    ++m_log->cancels;
    m_recording = false;
    co_return;
}

}  // namespace testsupport
