/*
 * Computes samples one by one as 16-bit little-endian mono PCM and puts a 44-byte WAV header in
 * front of them. Both generators share the sample writer and the header writer, so they differ
 * only in the wave they compute. The length reader takes its fields from fixed offsets, which
 * match the header written here and must move along with it.
 */
#include "support/tone_wav.h"
#include "support/stable_hash.h"

#include <QHash>
#include <QtEndian>
#include <cmath>

namespace fake {

namespace {

QByteArray wavOf(const QByteArray& pcm, int sampleRate) {
    QByteArray out;
    const auto u32 = [&out](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        out.append(reinterpret_cast<const char*>(&le), 4);
    };
    const auto u16 = [&out](quint16 v) {
        const quint16 le = qToLittleEndian(v);
        out.append(reinterpret_cast<const char*>(&le), 2);
    };
    out += "RIFF";
    // The RIFF size leaves out its own 8 bytes of tag and length, hence 36 of the 44 header bytes
    // plus the samples.
    u32(quint32(36 + pcm.size()));
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(quint32(sampleRate));
    u32(quint32(sampleRate * 2));
    u16(2);
    u16(16);
    out += "data";
    u32(quint32(pcm.size()));
    out += pcm;
    return out;
}

void appendSample(QByteArray& pcm, double value) {
    // Full scale is 12000, well below the 16-bit limit of 32767; 0.5 becomes 6000.
    const qint16 s = qToLittleEndian(qint16(std::clamp(value, -1.0, 1.0) * 12000));
    pcm.append(reinterpret_cast<const char*>(&s), 2);
}

}  // namespace

QByteArray toneWav(double seconds, double frequency, int sampleRate) {
    // A negative length counts as zero and yields a header without samples; 0.5 s at 16000 gives
    // 8000 samples, or 16000 bytes.
    const qint64 n = qint64(std::max(0.0, seconds) * sampleRate);
    QByteArray pcm;
    pcm.reserve(n * 2);
    for (qint64 i = 0; i < n; ++i) appendSample(pcm, std::sin(2 * M_PI * frequency * double(i) / sampleRate));
    return wavOf(pcm, sampleRate);
}

QByteArray voiceNoteWav(const QString& name, double seconds, int sampleRate) {
    const size_t seed = testsupport::stableHash(name);
    const qint64 n = qint64(std::max(0.0, seconds) * sampleRate);
    QByteArray pcm;
    pcm.reserve(n * 2);
    // The seed alone sets the voice: 100 gives a pitch of 160 Hz and, through seed % 7 = 2, a
    // syllable offset of 0.06 s.
    const double pitch = 150 + double(seed % 90);
    for (qint64 i = 0; i < n; ++i) {
        const double t = double(i) / sampleRate;
        // Syllables of about 0.22 s with short pauses, the pitch drifting like speech.
        const double syllable = std::fmod(t + double(seed % 7) * 0.03, 0.3);
        // Half a sine wave starts and ends each syllable at zero, so the sound does not click at
        // the edges; the remaining 0.08 s of each 0.3 s is silent.
        const double envelope = syllable < 0.22 ? std::sin(M_PI * syllable / 0.22) : 0.0;
        const double f = pitch * (1.0 + 0.12 * std::sin(2 * M_PI * 0.7 * t));
        // The weights add up to 0.95, so the sum stays within the range appendSample would
        // otherwise cut.
        const double v = 0.6 * std::sin(2 * M_PI * f * t) + 0.25 * std::sin(2 * M_PI * 2 * f * t) + 0.1 * std::sin(2 * M_PI * 3 * f * t);
        appendSample(pcm, v * envelope);
    }
    return wavOf(pcm, sampleRate);
}

double wavSeconds(const QByteArray& wav) {
    // The size check comes first because the reads below reach up to byte 43.
    if (wav.size() < 44 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") return 0;
    const quint32 rate = qFromLittleEndian<quint32>(wav.constData() + 24);
    const quint16 channels = qFromLittleEndian<quint16>(wav.constData() + 22);
    const quint16 bits = qFromLittleEndian<quint16>(wav.constData() + 34);
    const quint32 data = qFromLittleEndian<quint32>(wav.constData() + 40);
    if (rate == 0 || channels == 0 || bits == 0) return 0;
    return double(data) / (double(rate) * channels * (bits / 8));
}

}  // namespace fake
