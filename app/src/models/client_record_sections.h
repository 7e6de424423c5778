#pragma once
// The text rules of the record sheet's sections: subscriptions, payments and
// appointments, course lessons, personal-training packs and the desk sale,
// the waiver and its signatures, medical data and body progress, visits,
// consents, sports-body cards and the personal-data editor's request body.
// Pure functions of the blocks of the full-details reply (client_record.h).

#include "models/client_record.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace client_record {

// ---- Dates ----
// A text longer than nine characters whose 5th and 8th characters are "-"
// cut to its first ten; any other text unchanged.
QString cleanDate(const QString& text);
// The calendar date seven days after an ISO date or date-time, yyyy-MM-dd;
// a text that does not read as one is returned unchanged.
QString addSevenDays(const QString& text);
// cleanDate as the person reads it, in the date format in use ("28/12/2025"
// from "2025-12-28T23:00:00Z": the day as written); other text unchanged.
QString shownDate(const QString& text);

// ---- Subscriptions ----
QString subscriptionStatusLabel(const QString& status);
Tone subscriptionStatusTone(const QString& status);
// The "plan_id" of the first "active" record, else of the first record;
// none for an empty list or a record without one.
std::optional<QString> currentPlanId(const QList<QJsonObject>& subscriptions);

// ---- Payments and appointments ----
// "Ultimo pagamento: € 12,50 · 2025-03-01 · Mensile"; the amount "—" when it is not a number.
QString lastPaymentLine(const QJsonObject& lastPayment);
// The appointment's outcome badge (the status lower-cased first), labelled by status_words.
Badge appointmentBadge(const QString& status);
// "€ " and the price to the nearest whole euro ("€ 36" for 35.5).
QString wholeEuros(double price);

// ---- Course lessons ----
QString courseTypeLabel(const QString& type);
Tone lessonStatusTone(const QString& status);
// The status's label (status_words: "Assente" for "no_show").
QString lessonStatusLabel(const QString& status);

// ---- Personal-training packs ----
Badge packStatusBadge(const QString& status);
// An ISO date-time as the local day dd/MM/yyyy; "" when missing or unreadable.
QString packDate(const QJsonValue& value);
// "Tutti i trainer" for a pack open to everyone, else the names of its trainers.
QString packTrainerText(const QJsonObject& pack, const QList<QJsonObject>& trainers);
// The gym trainers a pack may be sold with (every one when it names none).
QList<QJsonObject> allowedTrainers(const QJsonObject& pack, const QList<QJsonObject>& trainers);
// "€45,00" (no space), the price as the catalogue shows it.
QString catalogueEuros(const QJsonValue& price);
// The list price written for the amount field: "45.00".
QString amountFieldText(const QJsonValue& price);
// The amount typed at the desk in cents: a money text (money::centsFromText),
// also with points grouping the thousands before a decimal comma
// ("1.234,50"); none for anything else, more than two decimals or a
// negative amount. Zero is accepted.
std::optional<qint64> saleAmountCents(const QString& typed);
// The amount the sale sends: none when it equals the list price to the cent.
std::optional<qint64> saleAmountToSend(qint64 typedCents, const QJsonValue& listPrice);
// The packs of the catalogue that are on sale ("is_active" not false), in order.
QList<QJsonObject> packsOnSale(const QList<QJsonObject>& catalogue);
// "{n} sessioni · valido {d} giorni · <trainers>" of a catalogue tile.
QString packTileLine(const QJsonObject& pack, const QList<QJsonObject>& trainers);

// ---- Waiver ----
// "Firmata il 2025-03-01 · PDF allegato · firma digitale presente" (parts
// only when they hold); "" when none holds.
QString waiverSummary(const QJsonObject& waiver);
// The largest signature image the sheet decodes.
inline constexpr qsizetype kMaxSignatureBytes = 2 * 1024 * 1024;
// The image bytes of a signature text (bare base64 or a data URL): the part
// after the last ","; none when it is not strict base64 or decodes to more
// than kMaxSignatureBytes.
std::optional<QByteArray> signatureBytes(const QString& signature);

// ---- Medical data and body progress ----
QString kilograms(double value);   // "72.5 kg"
QString centimetres(double value); // "180 cm"
QString percent(double value);     // "18.0 %"
// The certificate file's address: as sent when it begins with "http://" or
// "https://"; a path beginning with "/" joined to the backend base URL; any
// other relative path resolved under the base URL; "" for an empty address.
QString certificateAddress(const QString& fileUrl, const QString& baseUrl);
// Whether the sheet hands this address to the system: http(s) with a host.
bool certificateLinkOpens(const QUrl& url);

// ---- Visits ----
// "—", "oggi", "ieri" or "<n>g fa" for the days since the last check-in.
QString relativeDays(const std::optional<double>& days);
// The share of the chart's height a week's bar takes (0.06 for an empty
// week, else count / scale within 0.12 … 1.0).
double weekBarFraction(int count, int scale);
// "−3", "−2", "−1", "questa", then "" for the bars of a chart.
QString weekBarLabel(int index);

// ---- Consents ----
// The data areas of a grant: a list, a text holding a JSON list, or a
// comma-separated text (brackets and quotes dropped).
QStringList parseScopes(const QJsonValue& scope);
QString consentKeyLabel(const QString& key);
QString scopeLabel(const QString& scope);
QString professionalRoleLabel(const QJsonValue& role);

// ---- Sports-body cards ----
QString tesseraSourceLabel(const QString& source);
// "eps_name", else "eps_code", else "—".
QString tesseraEpsName(const QJsonObject& card);
// A card whose status begins with "Da emettere" (any case) waits for its number.
bool tesseraIsPending(const QString& status);
// The status the drop-down shows: one of the four, else "Attiva".
QString tesseraStatusForDropdown(const QString& status);
inline const QStringList kTesseraStatuses{QStringLiteral("Attiva"), QStringLiteral("Sospesa"),
                                          QStringLiteral("Scaduta"), QStringLiteral("Annullata")};

struct TesseraForm {
    std::optional<QString> epsCode;
    bool pending = false;
    QString status = QStringLiteral("Attiva");
    QString number;
    QString discipline;
    QString season;
    QString expiry;
    QString insurancePolicy;
    QString insuranceExpiry;
};
// The body of a save: "user_id" only for a new card, the number only for a
// card already issued, the optional texts only when not blank (trimmed).
QJsonObject tesseraBody(const TesseraForm& form, const std::optional<QString>& newCardClientId);

// ---- Personal-data editor ----
// The fifteen keys of the editor, in their order.
const QStringList& anagraficaKeys();
// Each key's loaded value as text ("" when missing or null): the first
// twelve from the personal data, the last three from the document.
QHash<QString, QString> anagraficaInitial(const QJsonObject& anagrafica, const QJsonObject& document);
// The keys whose current value (trimmed texts, selections) differs from the
// loaded one, each with its current value.
QJsonObject anagraficaChanges(const QHash<QString, QString>& initial, const QHash<QString, QString>& current);

// ---- Province, country and nationality lists of the identity forms ----
const QStringList& provinceCodes();    // 111 codes
const QStringList& countryNames();     // 139 names
const QStringList& nationalityNames(); // 133 adjectives
// The first `limit` names containing the trimmed, lower-cased query.
QStringList countrySuggestions(const QStringList& names, const QString& query, int limit = 8);

}  // namespace client_record
