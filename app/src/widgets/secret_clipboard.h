#pragma once
// Putting a secret on the system clipboard for a short while: a temporary
// password, a credentials link that carries one, a device key. The text is
// taken off again a minute later (on the program clock) when the clipboard
// still holds exactly it; something copied meanwhile stays. Nothing of the
// text is ever logged.

#include <QString>

inline constexpr int kSecretClipboardMs = 60000;

// Copies text and schedules its removal after kSecretClipboardMs.
void copySecretToClipboard(const QString& text);
