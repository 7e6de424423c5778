#pragma once
// Putting a secret on the system clipboard for a short while: a temporary
// password, a credentials link that carries one, a device key. The text is
// taken off again a minute later (on the program clock) when the clipboard
// still holds exactly it; something copied meanwhile stays. The copy carries
// the desktop's "do not record" hint for clipboard managers
// ("x-kde-passwordManagerHint": "secret"). Nothing of the text is ever logged.

#include <QString>

class QMimeData;

inline constexpr int kSecretClipboardMs = 60000;

// Copies text and schedules its removal after kSecretClipboardMs.
void copySecretToClipboard(const QString& text);
// The clipboard data of such a copy (the text and the hint); the caller owns it.
QMimeData* secretClipboardData(const QString& text);
