#pragma once
// The rules of the owner settings cards for courses, showers, turnstiles,
// kiosk pairing, e-mail sending and the client import, as pure functions:
// what a typed number means, the two QR payloads, the pairing code's
// expiry and remaining-time label, the masked device key and the manual
// set-up command, the SMTP presets and save body, and the import result's
// lines.

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace owner_cards {

// A whole decimal number after trimming, an optional sign allowed; none for
// anything else (empty, "7.5", letters).
std::optional<int> wholeNumber(const QString& text);

// The shower field: empty → the default; a whole number from 0 → it; anything
// else → none (the save says "Inserisci un numero intero").
std::optional<int> showerNumber(const QString& text, int fallback);

// The gate open time: a whole number clamped to 2..15; none when the text is not one.
std::optional<int> gateSeconds(const QString& text);

// Lower-case base32 (RFC 4648) of the UTF-8 bytes, without padding.
QString b32Lower(const QByteArray& bytes);
// The network code: "kalw-" and the base32 of name, a line feed and the password (as typed).
QString wifiPayload(const QString& name, const QString& password);
// The activation code: the reply's "qr_payload" text, else "kalp-" and the "code".
QString activationPayload(const QJsonObject& mint);
// The code's expiry (ms since the epoch): "expires_at", else nowMs + 900 s.
qint64 pairCodeExpiryMs(const QJsonObject& mint, qint64 nowMs);
// "Valido ancora ~N min" for a whole minute or more left, else "Codice scaduto — rigeneralo".
QString pairCodeLabel(qint64 expiryMs, qint64 nowMs);

// The device key with only its last 4 characters readable ("••••••••3f2a").
QString maskedKey(const QString& key);
// One word for a POSIX shell whatever it holds: single quotes, with each
// single quote written as '\''.
QString shellQuote(const QString& text);
// The one-line set-up command of a turnstile device for a technician's
// laptop: ssh to login@host (host-key checking as the laptop has it) runs
// a fixed script with the script's address as its only argument; the script
// fetches the set-up script over HTTPS only (certificates verified, HTTP
// errors fail), fetches its SHA-256 from the same address with ".sha256",
// and runs it with sudo only when they match. The key enters the address
// percent-encoded and the address is shell-quoted for both shells. With
// `shown`, the key in the address is the masked one (for the screen).
QString setupCommand(const QString& key, const QString& baseUrl, const QString& login, const QString& host, bool shown = false);

struct SmtpPreset {
    QString name;
    QString host;
    int port;
    QString hint;
};
const QList<SmtpPreset>& smtpPresets();
// The preset whose host equals the stored host exactly (a non-empty one), else "Personalizzato".
int smtpPresetFor(const QString& host);
// "Google", "Microsoft", or none for another provider.
std::optional<QString> smtpProviderLabel(const std::optional<QString>& provider);
// The save body: the fields trimmed, the port a whole number or 587, the password only when typed (as typed).
QJsonObject smtpSaveBody(const QString& host, const QString& port, const QString& user, const QString& password,
                         const QString& fromEmail, const QString& fromName);

// One line of the import result dialog: counts in the plain text colour,
// errors in danger, warnings in amber.
enum class ImportTone { plain, muted, danger, faint, amber };
struct ImportLine {
    QString text;
    ImportTone tone;
    bool strong = false;
    bool small = false;
};
QList<ImportLine> importResultLines(const QJsonObject& result);

}  // namespace owner_cards
