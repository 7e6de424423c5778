#include "platform/voice_recorder.h"

#include "core/modules.h"

#include <stdexcept>

namespace platform {

namespace {

VoiceRecorderFactory& voiceTestFactory() {
    static VoiceRecorderFactory factory;
    return factory;
}

// Without the media module there is no microphone to record from.
class NoVoiceRecorder final : public VoiceRecorder {
public:
    // Permission is not what is lacking here; the failure shows in the encoder check and in start.
    QCoro::Task<bool> hasPermission() override { co_return true; }
    bool isEncoderSupported(chat_media::VoiceEncoder) override { return false; }
    QCoro::Task<void> start(QString, chat_media::VoiceEncoder, VoiceRecordingSettings) override {
        throw std::runtime_error("no media module: the microphone cannot be used");
        co_return;
    }
    QCoro::Task<std::optional<QString>> stop() override { co_return std::nullopt; }
    QCoro::Task<void> cancel() override { co_return; }
    bool isRecording() const override { return false; }
};

}  // namespace

std::unique_ptr<VoiceRecorder> createVoiceRecorder() {
    if (voiceTestFactory()) return voiceTestFactory()();
    // The module hands over a raw pointer, which the unique_ptr takes into ownership.
    if (auto* make = core::moduleFunction<VoiceRecorder*()>("AppMedia", "movaraCreateVoiceRecorder"))
        return std::unique_ptr<VoiceRecorder>(make());
    return std::make_unique<NoVoiceRecorder>();
}

void setVoiceRecorderFactoryForTesting(VoiceRecorderFactory factory) { voiceTestFactory() = std::move(factory); }

}  // namespace platform
