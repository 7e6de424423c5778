/*
 * Converts typed text, server JSON and stored settings into the numbers, strings and lists that
 * the settings cards show or send. Typed numbers go through one strict parser, and each caller
 * adds its own answer for blank, negative or out-of-range input. Functions that depend on the
 * current time receive it as an argument, and nothing is kept between calls except constant
 * tables. Malformed input is answered with an empty optional, a zero or a default.
 */
#include "screens/owner/settings/owner_settings_card_rules.h"

#include "core/json.h"
#include "utils/server_time.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>

namespace owner_cards {

// Nine digits at most means the largest value, 999999999, always fits a 32-bit int. " +12 " gives
// 12, while "7.5", "" and a ten-digit number give nullopt.
std::optional<int> wholeNumber(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    const QString t = text.trimmed();
    if (!form.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// Blank and invalid are kept apart: blank means the fallback, while "abc" or "-1" gives nullopt so
// the caller can refuse it. Zero is accepted.
std::optional<int> showerNumber(const QString& text, int fallback) {
    if (text.trimmed().isEmpty()) return fallback;
    const std::optional<int> n = wholeNumber(text);
    if (!n || *n < 0) return std::nullopt;
    return n;
}

// Out-of-range numbers are pulled to the nearest limit, so 1 becomes 2 and 40 becomes 15. Blank
// text has no fallback here and gives nullopt.
std::optional<int> gateSeconds(const QString& text) {
    const std::optional<int> n = wholeNumber(text);
    if (!n) return std::nullopt;
    return std::clamp(*n, 2, 15);
}

// Base32 in lower case without "=" padding. The single byte 0x66 (01100110) yields 01100 = 12,
// "m", then the left-over 110 is filled to 11000 = 24, "y", so the result is "my".
QString b32Lower(const QByteArray& bytes) {
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz234567";
    QString out;
    out.reserve(int((bytes.size() * 8 + 4) / 5));
    quint32 buffer = 0;
    int bits = 0;
    for (const char c : bytes) {
        // The quint8 cast stops a negative char from spreading sign bits over the buffer. At most
        // 4 bits wait from earlier bytes, so 32 bits are ample; older bits shift out and the mask
        // ignores them.
        buffer = (buffer << 8) | quint8(c);
        bits += 8;
        while (bits >= 5) {
            out.append(QLatin1Char(kAlphabet[(buffer >> (bits - 5)) & 31]));
            bits -= 5;
        }
    }
    if (bits > 0) out.append(QLatin1Char(kAlphabet[(buffer << (5 - bits)) & 31]));
    return out;
}

// The newline marks where the name ends and the password begins. UTF-8 conversion comes before
// encoding, so accented names survive.
QString wifiPayload(const QString& name, const QString& password) {
    return QStringLiteral("kalw-") + b32Lower((name + QLatin1Char('\n') + password).toUtf8());
}

// A qr_payload string from the server is used unchanged; only without one is the text built from
// the code.
QString activationPayload(const QJsonObject& mint) {
    const QJsonValue payload = mint.value(QStringLiteral("qr_payload"));
    if (payload.isString()) return payload.toString();
    return QStringLiteral("kalp-") + json::textOf(mint.value(QStringLiteral("code")));
}

// A missing or unreadable expiry falls back to 15 minutes from nowMs (900 * 1000 ms).
qint64 pairCodeExpiryMs(const QJsonObject& mint, qint64 nowMs) {
    const QJsonValue at = mint.value(QStringLiteral("expires_at"));
    if (at.isString())
        if (const std::optional<QDateTime> t = parseServerTime(at.toString())) return t->toMSecsSinceEpoch();
    return nowMs + 900 * 1000;
}

// Division drops the fraction: 119999 ms left shows 1 minute, and anything under 60000 ms already
// reads as expired.
QString pairCodeLabel(qint64 expiryMs, qint64 nowMs) {
    const qint64 minutes = (expiryMs - nowMs) / 60000;
    if (minutes >= 1) return QStringLiteral("Valido ancora ~%1 min").arg(minutes);
    return QStringLiteral("Codice scaduto — rigeneralo");
}

// The bullets number eight whatever the key's length, so the mask does not reveal it. The last
// four characters appear only for keys longer than eight.
QString maskedKey(const QString& key) {
    if (key.isEmpty()) return QString();
    const int shown = key.size() > 8 ? 4 : 0;
    return QString(8, QChar(0x2022)) + key.right(shown);
}

// A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
QString shellQuote(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString setupCommand(const QString& key, const QString& baseUrl, const QString& login, const QString& host, bool shown) {
    QString base = baseUrl;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    // With shown true the command carries the masked key and is only for display; otherwise the
    // key is percent-encoded to fit in one path segment.
    const QString keyPart = shown ? maskedKey(key) : QString::fromLatin1(QUrl::toPercentEncoding(key));
    const QString address = base + QStringLiteral("/api/pi-setup/") + keyPart;
    // The remote script: no single quotes of its own, so one quoting layer reads plainly.
    const QString script = QStringLiteral(
        "set -eu; d=$(mktemp -d); trap \"rm -rf $d\" EXIT; "
        "curl --proto =https --tlsv1.2 -fsSL -o \"$d/setup.sh\" \"$1\"; "
        "curl --proto =https --tlsv1.2 -fsSL -o \"$d/setup.sha256\" \"$1.sha256\"; "
        "want=$(cut -c1-64 \"$d/setup.sha256\"); got=$(sha256sum \"$d/setup.sh\" | cut -c1-64); "
        "if [ -z \"$want\" ] || [ \"$want\" != \"$got\" ]; then echo \"Checksum non valido: nulla eseguito\" >&2; exit 1; fi; "
        "sudo sh \"$d/setup.sh\"");
    // "movara-setup" fills $0, which puts the address in the script's $1. Script and address are
    // quoted for the remote shell, then the whole line is quoted again for the local one; dropping
    // either layer would split the command. The -t gives sudo a terminal to prompt on.
    const QString remote = QStringLiteral("sh -c ") + shellQuote(script) + QStringLiteral(" movara-setup ") + shellQuote(address);
    return QStringLiteral("ssh -t ") + shellQuote(login + QLatin1Char('@') + host) + QLatin1Char(' ') + shellQuote(remote);
}

// The custom entry must stay last, because smtpPresetFor returns the last index when no host
// matches.
const QList<SmtpPreset>& smtpPresets() {
    static const QList<SmtpPreset> presets{
        {QStringLiteral("Gmail"), QStringLiteral("smtp.gmail.com"), 587, QStringLiteral("Usa una App Password di Google")},
        {QStringLiteral("Outlook"), QStringLiteral("smtp.office365.com"), 587, QStringLiteral("Usa la password del tuo account Microsoft")},
        {QStringLiteral("Aruba"), QStringLiteral("smtps.aruba.it"), 465, QStringLiteral("Usa le credenziali della tua casella Aruba")},
        {QStringLiteral("Yahoo"), QStringLiteral("smtp.mail.yahoo.com"), 587, QStringLiteral("Genera una App Password da Yahoo")},
        {QStringLiteral("Libero"), QStringLiteral("smtp.libero.it"), 465, QStringLiteral("Usa le credenziali del tuo account Libero")},
        {QStringLiteral("Personalizzato"), QString(), 587, QStringLiteral("Inserisci i dati del tuo server SMTP")},
    };
    return presets;
}

int smtpPresetFor(const QString& host) {
    const QList<SmtpPreset>& presets = smtpPresets();
    if (!host.isEmpty())
        for (int i = 0; i < presets.size(); ++i)
            if (presets.at(i).host == host) return i;
    return int(presets.size()) - 1;
}

// An empty optional equals neither string, so it falls through to nullopt like an unknown
// provider.
std::optional<QString> smtpProviderLabel(const std::optional<QString>& provider) {
    if (provider == QStringLiteral("google")) return QStringLiteral("Google");
    if (provider == QStringLiteral("microsoft")) return QStringLiteral("Microsoft");
    return std::nullopt;
}

QJsonObject smtpSaveBody(const QString& host, const QString& port, const QString& user, const QString& password,
                         const QString& fromEmail, const QString& fromName) {
    QJsonObject body;
    body.insert(QStringLiteral("smtp_host"), host.trimmed());
    // Blank or non-numeric port text is sent as 587.
    body.insert(QStringLiteral("smtp_port"), wholeNumber(port).value_or(587));
    body.insert(QStringLiteral("smtp_user"), user.trimmed());
    body.insert(QStringLiteral("smtp_from_email"), fromEmail.trimmed());
    body.insert(QStringLiteral("smtp_from_name"), fromName.trimmed());
    // The password key is left out when the field is blank, and unlike the other fields it is not
    // trimmed, since spaces may belong to it.
    if (!password.isEmpty()) body.insert(QStringLiteral("smtp_password"), password);
    return body;
}

namespace {

// A missing, non-numeric or non-finite count reads as 0, which makes its line disappear from the
// result.
int importCount(const QJsonObject& r, const char* key) {
    const QJsonValue v = r.value(QLatin1String(key));
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return 0;
    return json::clampToInt(v.toDouble());
}

int importLength(const QJsonObject& r, const char* key) {
    const QJsonValue v = r.value(QLatin1String(key));
    return v.isArray() ? int(v.toArray().size()) : 0;
}

}  // namespace

// The created line appears even at 0; other counters need a value above 0. With created 2 and
// skipped 1 the list is "Creati: 2", "Saltati: 1", then the temporary password note.
QList<ImportLine> importResultLines(const QJsonObject& r) {
    QList<ImportLine> out;
    const int created = importCount(r, "created");
    out.append({QStringLiteral("Creati: %1").arg(created), ImportTone::plain, true});
    const auto counted = [&out](const QString& label, int n, ImportTone tone) {
        if (n > 0) out.append({label + QString::number(n), tone});
    };
    counted(QStringLiteral("Già presenti completati: "), importCount(r, "updated"), ImportTone::plain);
    counted(QStringLiteral("Saltati: "), importCount(r, "skipped"), ImportTone::muted);
    counted(QStringLiteral("Tessere create: "), importCount(r, "tessere_created"), ImportTone::plain);
    counted(QStringLiteral("Abbonamenti creati: "), importCount(r, "subscriptions_created"), ImportTone::plain);
    counted(QStringLiteral("Piani nuovi (già nella lista piani): "), importLength(r, "plans_created"), ImportTone::plain);
    counted(QStringLiteral("Abbonamenti collegati a un piano: "), importCount(r, "plans_linked"), ImportTone::plain);
    counted(QStringLiteral("Errori: "), importLength(r, "errors"), ImportTone::danger);
    const QJsonValue platform = r.value(QStringLiteral("platform_detected"));
    if (!platform.isUndefined() && !platform.isNull())
        out.append({QStringLiteral("Piattaforma rilevata: ") + json::textOf(platform), ImportTone::faint, false, true});
    if (created > 0)
        out.append({QStringLiteral("Ogni nuovo cliente ha una password temporanea. Per mandargliela apri la sua scheda cliente: nella "
                                   "sezione \"Accesso e credenziali\" c'è \"Invia credenziali\" (e-mail, WhatsApp o SMS)."),
                    ImportTone::muted, false, true});
    // The heading is added only when at least one warning follows it.
    const QJsonValue warnings = r.value(QStringLiteral("warnings"));
    if (warnings.isArray() && !warnings.toArray().isEmpty()) {
        out.append({QStringLiteral("Avvisi:"), ImportTone::amber, true});
        for (const QJsonValue& w : warnings.toArray()) out.append({QStringLiteral("• ") + json::textOf(w), ImportTone::amber, false, true});
    }
    return out;
}

}  // namespace owner_cards
