/*
 * Turns backend replies and raw Stripe account fields into the status codes, Italian texts and
 * file names of an owner's settings. The functions work on their arguments alone; the one piece of
 * shared state is a constant label table, so they need no call order. Run summaries go through two
 * strict readers that throw ReplyShapeError on a badly typed field, whereas the status, mode and
 * link functions fall back to a default or an empty result. The status code from stripeStatusOf is
 * meant as input for terminalStatusOf, whose result in turn feeds posSwitchEnabled.
 */
#include "screens/owner/settings/owner_settings_rules.h"

#include "core/json.h"
#include "utils/api_error_text.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace owner_settings {

namespace {

// A count of a run's reply: absent is 0, a number is truncated, anything else
// (also a number beyond the whole numbers a double holds exactly) fails the run.
qint64 runCount(const QJsonObject& reply, const char* key) {
    constexpr double kLargestExact = 9007199254740992.0;  // 2^53
    const QJsonValue v = reply.value(QLatin1String(key));
    if (v.isUndefined()) return 0;
    // A JSON null is not undefined, so it gets past the check above and throws here. The isfinite
    // test is needed for NaN, which would compare false against the limit and slip through. The
    // limit itself is still accepted.
    if (!v.isDouble() || !std::isfinite(v.toDouble()) || std::fabs(v.toDouble()) > kLargestExact)
        throw ReplyShapeError(QLatin1String(key));
    return json::clampToInt64(v.toDouble());
}

// The result is the length of the array, not a number sent by the server: a reply with "errors": 3
// throws, while "errors": ["a", "b"] gives 2.
qint64 runErrors(const QJsonObject& reply) {
    const QJsonValue v = reply.value(QStringLiteral("errors"));
    if (v.isUndefined()) return 0;
    if (!v.isArray()) throw ReplyShapeError(QStringLiteral("errors"));
    return v.toArray().size();
}

// The table is built once, on the first call, and lives until the program ends, so the returned
// reference and iterators into it stay valid. Several codes share a label, such as the three parts
// of the birth date.
const QHash<QString, QString>& requirementLabels() {
    static const QHash<QString, QString> labels{
        {"business_profile.url", "URL del sito (business profile)"},
        {"business_profile.mcc", "Categoria di attività (MCC)"},
        {"business_profile.support_email", "Email di supporto"},
        {"business_profile.support_phone", "Telefono di supporto"},
        {"business_profile.name", "Nome dell'attività"},
        {"business_profile.product_description", "Descrizione dell'attività"},
        {"business_type", "Tipo di attività"},
        {"external_account", "IBAN / conto bancario"},
        {"tos_acceptance.date", "Accettazione termini Stripe"},
        {"tos_acceptance.ip", "Accettazione termini Stripe"},
        {"individual.first_name", "Nome del legale rappresentante"},
        {"individual.last_name", "Cognome del legale rappresentante"},
        {"individual.dob.day", "Data di nascita"},
        {"individual.dob.month", "Data di nascita"},
        {"individual.dob.year", "Data di nascita"},
        {"individual.address.line1", "Indirizzo di residenza"},
        {"individual.address.city", "Città di residenza"},
        {"individual.address.postal_code", "CAP di residenza"},
        {"individual.email", "Email del legale rappresentante"},
        {"individual.phone", "Telefono del legale rappresentante"},
        {"individual.id_number", "Codice fiscale"},
        {"individual.verification.document", "Documento d'identità"},
        {"individual.verification.additional_document", "Documento aggiuntivo"},
        {"company.name", "Ragione sociale"},
        {"company.tax_id", "Partita IVA / codice fiscale"},
        {"company.address.line1", "Sede legale"},
        {"company.address.city", "Città sede legale"},
        {"company.address.postal_code", "CAP sede legale"},
        {"company.phone", "Telefono aziendale"},
        {"company.directors_provided", "Lista amministratori"},
        {"company.executives_provided", "Lista dirigenti"},
        {"company.owners_provided", "Lista soci"},
        {"company.verification.document", "Visura camerale / documento azienda"},
    };
    return labels;
}

}  // namespace

// The key ends up in the message, so a bad "updated" field reads "risposta non valida (updated)".
ReplyShapeError::ReplyShapeError(const QString& key)
    : std::runtime_error(QString(QStringLiteral("risposta non valida (") + key + QLatin1Char(')')).toStdString()) {}

// Both flags must be JSON true; absent or differently typed ones count as false. Failing that, any
// account_id other than null means "pending": charges enabled but details not submitted, with an
// account present, is still "pending".
QString stripeStatusOf(const QJsonObject& stripe) {
    if (stripe.value(QStringLiteral("charges_enabled")).toBool() && stripe.value(QStringLiteral("details_submitted")).toBool())
        return QStringLiteral("connected");
    const QJsonValue account = stripe.value(QStringLiteral("account_id"));
    if (!account.isUndefined() && !account.isNull()) return QStringLiteral("pending");
    return QStringLiteral("not_connected");
}

// The checks follow the order of setup, and the first missing step decides the result. Readers are
// therefore ignored while there is no location, and a "pending" account is enough to get past the
// first step.
QString terminalStatusOf(const QString& stripeStatus, bool hasLocation, const QJsonArray& readers) {
    if (stripeStatus != QLatin1String("connected") && stripeStatus != QLatin1String("pending")) return QStringLiteral("needs_connect");
    if (!hasLocation) return QStringLiteral("no_location");
    return readers.isEmpty() ? QStringLiteral("no_reader") : QStringLiteral("registered");
}

// Anything but the word "manual" becomes "stripe", including null, numbers and unknown words. Case
// and outer spaces don't matter: " Manual " gives "manual".
QString paymentModeOf(const QJsonValue& value) {
    const QString mode = value.isString() ? value.toString().trimmed().toLower() : QString();
    return mode == QLatin1String("manual") ? mode : QStringLiteral("stripe");
}

// Codes missing from the table are made readable instead of dropped: "company.some_field" becomes
// "Company › some field".
QString humanizeStripeRequirement(const QString& code) {
    const auto it = requirementLabels().constFind(code);
    if (it != requirementLabels().constEnd()) return *it;
    QString out = code;
    out.replace(QLatin1Char('_'), QLatin1Char(' '));
    out.replace(QLatin1Char('.'), QStringLiteral(" › "));
    // An empty code has no first character, so it must leave before the at(0) below.
    if (out.isEmpty()) return code;
    out[0] = out.at(0).toUpper();
    return out;
}

// At most six codes are spelled out and the rest are counted: eight codes give six lines plus "… e
// altri 2". Codes with the same label are not merged, so each takes up a line of its own.
QStringList requirementLines(const QStringList& codes) {
    QStringList out;
    for (int i = 0; i < codes.size() && i < 6; ++i) out << humanizeStripeRequirement(codes.at(i));
    if (codes.size() > 6) out << QStringLiteral("… e altri %1").arg(codes.size() - 6);
    return out;
}

// With acceptsPos already true the switch stays enabled whatever the terminal status, so it can
// still be operated after a reader or location is gone.
bool posSwitchEnabled(const QString& terminalStatus, bool acceptsPos) {
    return terminalStatus == QLatin1String("registered") || acceptsPos;
}

// A missing or null status becomes "unknown" and so ends in the failure branch, like any value
// other than "ok" and "skipped". The server's message replaces the built-in text when it isn't
// empty; only on failure does it get the "Errore: " prefix.
RunOutcome brandingSyncOutcome(const QJsonObject& reply) {
    const QJsonValue s = reply.value(QStringLiteral("status"));
    const QJsonValue m = reply.value(QStringLiteral("message"));
    const QString status = s.isUndefined() || s.isNull() ? QStringLiteral("unknown") : json::textOf(s);
    const QString message = m.isUndefined() || m.isNull() ? QString() : json::textOf(m);
    if (status == QLatin1String("ok"))
        return {message.isEmpty() ? QStringLiteral("Ricevute Stripe sincronizzate — i prossimi addebiti useranno il tuo branding.") : message,
                false};
    if (status == QLatin1String("skipped"))
        return {message.isEmpty() ? QStringLiteral("Nessun dato da sincronizzare.") : message, false};
    return {message.isEmpty() ? QStringLiteral("Sincronizzazione fallita.") : QStringLiteral("Errore: ") + message, true};
}

// All fields are read before any text is built, so a malformed one throws and no partial summary
// appears. The bracket opened in the format is closed in the return, after the optional error
// count: 3 updated, 10 considered and 7 tagged give "Aggiornati 3 / 10 abbonamenti (7 già a
// posto)".
RunOutcome taxRateBackfillOutcome(const QJsonObject& reply) {
    const qint64 updated = runCount(reply, "updated");
    const qint64 considered = runCount(reply, "considered");
    const qint64 tagged = runCount(reply, "skipped_already_tagged");
    const qint64 errors = runErrors(reply);
    QString text = QStringLiteral("Aggiornati %1 / %2 abbonamenti (%3 già a posto").arg(updated).arg(considered).arg(tagged);
    if (errors > 0) text += QStringLiteral(", %1 errori").arg(errors);
    return {text + QLatin1Char(')'), false};
}

RunOutcome customerEmailBackfillOutcome(const QJsonObject& reply) {
    const qint64 updated = runCount(reply, "updated");
    const qint64 considered = runCount(reply, "considered");
    const qint64 noEmail = runCount(reply, "skipped_no_email");
    const qint64 errors = runErrors(reply);
    // Parts with a zero count are left out, and the join puts separators only between those
    // present.
    QStringList parts{QStringLiteral("Aggiornati %1 / %2 clienti").arg(updated).arg(considered)};
    if (noEmail > 0) parts << QStringLiteral("%1 senza email a registro").arg(noEmail);
    if (errors > 0) parts << QStringLiteral("%1 errori").arg(errors);
    return {parts.join(QStringLiteral(" · ")), false};
}

// Errors here set the outcome's flag as well as adding a part to the text.
RunOutcome refundBackfillOutcome(const QJsonObject& reply) {
    const qint64 inserted = runCount(reply, "inserted");
    const qint64 seen = runCount(reply, "refunds_seen");
    const qint64 existing = runCount(reply, "skipped_existing");
    const qint64 noOriginal = runCount(reply, "skipped_no_original");
    const qint64 errors = runErrors(reply);
    QStringList parts{QStringLiteral("%1 storni inseriti su %2 rimborsi trovati").arg(inserted).arg(seen)};
    if (existing > 0) parts << QStringLiteral("%1 già presenti").arg(existing);
    if (noOriginal > 0) parts << QStringLiteral("%1 senza riga originale").arg(noOriginal);
    if (errors > 0) parts << QStringLiteral("%1 errori").arg(errors);
    return {parts.join(QStringLiteral(" · ")), errors > 0};
}

// Stepping back one day from the first of this month lands on the last day of the previous one, so
// month lengths, leap years and the turn of the year need no special case: 2024-03-15 gives
// 2024-02-01 to 2024-02-29.
QPair<QDate, QDate> previousMonth(const QDate& today) {
    const QDate firstOfThis(today.year(), today.month(), 1);
    const QDate last = firstOfThis.addDays(-1);
    return {QDate(last.year(), last.month(), 1), last};
}

QString fiscalExportFileName(const QString& gymName, const QDate& from, const QDate& to) {
    QString safe;
    // Tracks whether the last character was already replaced, so a run of other characters yields
    // a single underscore: "Gym & Co" becomes "Gym_Co". Accented letters count as others too.
    bool inRun = false;
    for (const QChar c : gymName) {
        const ushort u = c.unicode();
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (plain) {
            safe.append(c);
            inRun = false;
        } else if (!inRun) {
            safe.append(QLatin1Char('_'));
            inRun = true;
        }
    }
    // Reached only for an empty name; one made up entirely of symbols has already become "_".
    if (safe.isEmpty()) safe = QStringLiteral("palestra");
    return safe + QStringLiteral("_fiscale_") + from.toString(Qt::ISODate) + QLatin1Char('_') + to.toString(Qt::ISODate) +
           QStringLiteral(".xlsx");
}

// An .xlsx file is a ZIP archive, and these four bytes open a ZIP entry. The test tells a workbook
// from, say, a JSON or HTML body, but any other non-empty ZIP passes too. At least one byte must
// follow the signature.
bool looksLikeWorkbook(const QByteArray& bytes) { return bytes.size() > 4 && bytes.startsWith(QByteArrayLiteral("PK\x03\x04")); }

bool isAcceptableStripeEmail(const QString& text) {
    const QString t = text.trimmed();
    const qsizetype at = t.lastIndexOf(QLatin1Char('@'));
    if (t.isEmpty() || at < 0) return false;
    return t.mid(at + 1).contains(QLatin1Char('.'));
}

// "onboarding_url" wins over "url"; an empty or non-string value counts as absent and lets the
// next key be tried.
std::optional<QString> onboardingLinkOf(const QJsonObject& reply) {
    for (const char* key : {"onboarding_url", "url"}) {
        const QJsonValue v = reply.value(QLatin1String(key));
        if (v.isString() && !v.toString().isEmpty()) return v.toString();
    }
    return std::nullopt;
}

// A detail that is present but empty is passed over, so the general text is used instead of a
// blank message.
QString backendError(std::exception_ptr error) {
    if (const std::optional<QString> detail = apiErrorDetail(error); detail && !detail->isEmpty()) return *detail;
    return apiErrorText(error);
}

QString withoutExceptionPrefix(const QString& text) {
    QString out = text;
    const qsizetype at = out.indexOf(QStringLiteral("Exception: "));
    // 11 is the length of "Exception: " and must change along with it. Only the first occurrence
    // goes, wherever it stands: "Errore: Exception: timeout" becomes "Errore: timeout".
    if (at >= 0) out.remove(at, 11);
    return out;
}


}  // namespace owner_settings
