#pragma once
// Sound files made on the spot: a WAV (16-bit PCM, mono) of a tone, and one
// that sounds like a short spoken note (syllables of a few tones rising and
// falling). The voice-note tests record and play them; the demo backend
// serves them as the demo's voice notes.

#include <QByteArray>
#include <QString>

namespace fake {

QByteArray toneWav(double seconds, double frequency = 440, int sampleRate = 16000);
// The same name always gives the same note.
QByteArray voiceNoteWav(const QString& name, double seconds, int sampleRate = 16000);
// The length of a WAV made here (0 when it is not one).
double wavSeconds(const QByteArray& wav);

}  // namespace fake
