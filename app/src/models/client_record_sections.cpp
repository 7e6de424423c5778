/*
 * Turns values from a client's JSON record into the texts, badges, tones and fractions a record
 * sheet shows, and turns typed input back into cents or JSON bodies. Values mostly pass through
 * small readers that fold null, missing or wrongly typed entries into an empty text or a fallback,
 * and a code that no table knows is shown by a general label or as it came. The functions keep no
 * state between calls beyond constant tables built on first use. Two pairs work in sequence: the
 * cents from saleAmountCents go to saleAmountToSend, and the texts from anagraficaInitial are the
 * baseline for anagraficaChanges.
 */
#include "models/client_record_sections.h"
#include "utils/number_text.h"

#include "core/json.h"
#include "l10n/app_lang.h"
#include "l10n/status_words.h"
#include "utils/date_format_pref.h"
#include "utils/money.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <cmath>

namespace client_record {

namespace {

// Takes the Italian wording itself as the lookup key, so changing a literal passed here also
// changes the key handed to AppLang.
QString sectionsT(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// Lists and objects read as empty, so callers can test a single isEmpty() for "nothing to show".
QString sectionsText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isArray() || v.isObject()) return {};
    return json::textOf(v);
}

// An ISO date or date-time; invalid when the text is neither.
QDateTime sectionsMoment(const QString& text) {
    const QString t = text.trimmed();
    // The formats are tried from the most to the least detailed; a bare "2024-05-01" ends up at
    // midnight of that day.
    QDateTime moment = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!moment.isValid()) moment = QDateTime::fromString(t, Qt::ISODate);
    if (!moment.isValid()) {
        const QDate day = QDate::fromString(t, Qt::ISODate);
        if (day.isValid()) moment = QDateTime(day, QTime(0, 0));
    }
    return moment;
}

}  // namespace

// Cuts a date-time down to its day: "2024-05-01T10:00" becomes "2024-05-01". Only the two dashes
// are checked, not the digits.
QString cleanDate(const QString& text) {
    // Keeps at(7) and left(10) within the text; anything shorter than ten characters cannot hold a
    // full day.
    if (text.size() <= 9) return text;
    if (text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) return text.left(10);
    return text;
}

// Only a text shaped like a day reaches formatIsoDate. Other texts, and days for which it returns
// nothing, are shown as they came, so a value never vanishes from the sheet.
QString shownDate(const QString& text) {
    const QString day = cleanDate(text);
    if (day.size() != 10 || day.at(4) != QLatin1Char('-') || day.at(7) != QLatin1Char('-')) return day;
    const QString shown = formatIsoDate(day);
    return shown.isEmpty() ? day : shown;
}

// "2024-02-26T23:30:00+02:00" gives "2024-03-04": the offset does not shift the day, and the leap
// day is counted. A text that is not a date comes back unchanged, not empty.
QString addSevenDays(const QString& text) {
    const QDateTime moment = sectionsMoment(text);
    if (!moment.isValid()) return text;
    // The calendar day as written (its own zone), seven days on.
    const QDate day = moment.date().addDays(7);
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// The comparison is case-sensitive; any status not listed here gets its wording from status_words,
// which other labels in this namespace share.
QString subscriptionStatusLabel(const QString& status) {
    if (status == QLatin1String("active")) return sectionsT("Attivo");
    if (status == QLatin1String("past_due")) return sectionsT("Pagamento scaduto");
    if (status == QLatin1String("canceled")) return sectionsT("Annullato");
    if (status == QLatin1String("trialing")) return sectionsT("In prova");
    if (status == QLatin1String("unpaid")) return sectionsT("Non pagato");
    if (status == QLatin1String("incomplete")) return sectionsT("Incompleto");
    return status_words::label(status);
}

// "trialing", "unpaid", "incomplete" and unknown statuses all end up muted; only the three
// statuses named here carry a colour of their own.
Tone subscriptionStatusTone(const QString& status) {
    if (status == QLatin1String("active")) return Tone::success;
    if (status == QLatin1String("canceled") || status == QLatin1String("past_due")) return Tone::danger;
    return Tone::muted;
}

// Picks the first active subscription in list order, or the first one of all when none is active.
// With statuses canceled, active, active the second is chosen. Once chosen, its plan_id decides
// the result; no other subscription is tried.
std::optional<QString> currentPlanId(const QList<QJsonObject>& subscriptions) {
    if (subscriptions.isEmpty()) return std::nullopt;
    QJsonObject chosen = subscriptions.first();
    for (const QJsonObject& s : subscriptions) {
        if (sectionsText(s, "status") == QLatin1String("active")) {
            chosen = s;
            break;
        }
    }
    return json::optId(chosen, QLatin1String("plan_id"));
}

// The amount always has a place in the line, with a dash when it cannot be read, while the date
// and the description are added only when they are neither null nor missing. The wording stays
// Italian in every language.
QString lastPaymentLine(const QJsonObject& last) {
    QString line = QStringLiteral("Ultimo pagamento: ") + money(last.value(QLatin1String("amount"))).value_or(QString::fromUtf8("—"));
    const QJsonValue paidAt = last.value(QLatin1String("paid_at"));
    if (!(paidAt.isNull() || paidAt.isUndefined())) line += QString::fromUtf8(" · ") + shownDate(json::textOf(paidAt));
    const QJsonValue description = last.value(QLatin1String("description"));
    if (!(description.isNull() || description.isUndefined())) line += QString::fromUtf8(" · ") + json::textOf(description);
    return line;
}

// The status is lowercased first, so "Completed" and "completed" give the same badge. Both
// spellings of cancelled are accepted, and any other status counts as still open and takes the
// accent tone.
Badge appointmentBadge(const QString& status) {
    const QString s = status.toLower();
    if (s == QLatin1String("completed")) return {status_words::label(s), Tone::success};
    if (s == QLatin1String("no_show")) return {status_words::label(s), Tone::danger};
    if (s == QLatin1String("cancelled") || s == QLatin1String("canceled")) return {status_words::label(s), Tone::muted};
    return {status_words::label(s), Tone::accent};
}

// Rounds halves away from zero, so 49.5 is shown as 50. NaN and infinities become 0 before
// rounding, which keeps them out of the integer conversion below.
QString wholeEuros(double price) {
    const double rounded = std::isfinite(price) ? std::round(price) : 0.0;
    // Beyond 2^53 no integer conversion: the figure in short scientific form.
    if (std::fabs(rounded) >= 9.0e15) return QString::number(rounded, 'g', 6) + QStringLiteral(" €");
    return number_text::wholePrice(json::clampToInt64(rounded));
}

// The lookup ignores case, but an unknown type is returned with its own capitals: "HIIT" finds
// "hiit", while "Aqua Gym" stays "Aqua Gym". These labels are fixed and do not go through the
// translation.
QString courseTypeLabel(const QString& type) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("hiit"), QStringLiteral("HIIT")},       {QStringLiteral("yoga"), QStringLiteral("Yoga")},
        {QStringLiteral("dance"), QStringLiteral("Dance")},     {QStringLiteral("pilates"), QStringLiteral("Pilates")},
        {QStringLiteral("stretch"), QStringLiteral("Stretch")}, {QStringLiteral("stretching"), QStringLiteral("Stretch")},
        {QStringLiteral("crossfit"), QStringLiteral("CrossFit")}, {QStringLiteral("spin"), QStringLiteral("Spin")},
        {QStringLiteral("strength"), QStringLiteral("Forza")},  {QStringLiteral("cardio"), QStringLiteral("Cardio")},
        {QStringLiteral("custom"), QStringLiteral("Personalizzato")},
    };
    return labels.value(type.toLower(), type);
}

// Unlike appointmentBadge, this compares the status as sent: capitals or the spelling "canceled"
// fall through to the accent tone.
Tone lessonStatusTone(const QString& status) {
    if (status == QLatin1String("attended")) return Tone::success;
    if (status == QLatin1String("no_show")) return Tone::danger;
    if (status == QLatin1String("cancelled")) return Tone::muted;
    return Tone::accent;
}

QString lessonStatusLabel(const QString& status) {
    return status_words::label(status);
}

// "expired" and "canceled" are both danger, whereas a used-up pack is only muted. An unknown
// status keeps a readable label but gets no signal colour.
Badge packStatusBadge(const QString& status) {
    if (status == QLatin1String("active")) return {sectionsT("Attivo"), Tone::success};
    if (status == QLatin1String("exhausted")) return {sectionsT("Esaurito"), Tone::muted};
    if (status == QLatin1String("expired")) return {sectionsT("Scaduto"), Tone::danger};
    if (status == QLatin1String("canceled")) return {sectionsT("Annullato"), Tone::danger};
    return {status_words::label(status), Tone::muted};
}

// Gives the day as dd/MM/yyyy on this machine's calendar, or an empty text when the value is not a
// string or not a date. On a machine two hours ahead of UTC, "2024-05-31T23:30:00" is shown as
// 01/06/2024.
QString packDate(const QJsonValue& value) {
    if (!value.isString()) return {};
    const QString t = value.toString().trimmed();
    QDateTime moment = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!moment.isValid()) moment = QDateTime::fromString(t, Qt::ISODate);
    if (!moment.isValid()) {
        const QDate day = QDate::fromString(t, Qt::ISODate);
        if (!day.isValid()) return {};
        moment = QDateTime(day, QTime(0, 0), QTimeZone::utc());
    }
    // A time written without a zone is the server's, in UTC.
    if (moment.timeSpec() == Qt::LocalTime && !t.endsWith(QLatin1Char('Z'))) moment.setTimeZone(QTimeZone::utc());
    // The conversion has to come after the zone is settled: setTimeZone keeps the clock reading
    // and changes only its meaning, while toLocalTime moves the reading and perhaps the day.
    const QDate local = moment.toLocalTime().date();
    return QStringLiteral("%1/%2/%3")
        .arg(local.day(), 2, 10, QLatin1Char('0'))
        .arg(local.month(), 2, 10, QLatin1Char('0'))
        .arg(local.year());
}

namespace {

// The ids are kept as text so that they can be compared with what idOr returns for a trainer. An
// empty set means the pack is not tied to particular trainers; a missing block, a non-list, an
// empty list and a list of nulls all give it.
QSet<QString> packTrainerIds(const QJsonObject& pack) {
    QSet<QString> ids;
    const QJsonValue v = pack.value(QLatin1String("trainer_ids"));
    if (!v.isArray()) return ids;
    for (const QJsonValue& id : v.toArray())
        if (!(id.isNull() || id.isUndefined())) ids.insert(json::textOf(id));
    return ids;
}

}  // namespace

// A pack without ids allows every trainer passed in. Otherwise the result keeps the order of
// `trainers`, not of the pack's ids, and ids that match no trainer are dropped.
QList<QJsonObject> allowedTrainers(const QJsonObject& pack, const QList<QJsonObject>& trainers) {
    const QSet<QString> ids = packTrainerIds(pack);
    if (ids.isEmpty()) return trainers;
    QList<QJsonObject> out;
    for (const QJsonObject& t : trainers)
        if (ids.contains(json::idOr(t, QLatin1String("id")))) out.append(t);
    return out;
}

// The text can be empty for a restricted pack, when none of its ids matches a trainer who has a
// username. packTileLine relies on this to leave the part out.
QString packTrainerText(const QJsonObject& pack, const QList<QJsonObject>& trainers) {
    if (packTrainerIds(pack).isEmpty()) return sectionsT("Tutti i trainer");
    QStringList names;
    for (const QJsonObject& t : allowedTrainers(pack, trainers)) {
        const QString name = sectionsText(t, "username");
        if (!name.isEmpty()) names << name;
    }
    return names.join(QStringLiteral(", "));
}

// A price that centsOf cannot read is shown as zero, so the catalogue always has a figure.
QString catalogueEuros(const QJsonValue& price) {
    return number_text::price(centsOf(price).value_or(0));
}

// Prefills an amount field with a decimal point instead of a comma. saleAmountCents leaves such a
// text as it is, because its grouping rule requires a comma.
QString amountFieldText(const QJsonValue& price) {
    return money::formatCents(centsOf(price).value_or(0)).replace(QLatin1Char(','), QLatin1Char('.'));
}

// Reads the amount typed at a sale; none for a text that is not an amount or for a negative one.
// Zero is accepted.
std::optional<qint64> saleAmountCents(const QString& typed) {
    // "1.234,50": points that group thousands before a decimal comma go first.
    static const QRegularExpression kGrouped(QStringLiteral("^\\s*\\d{1,3}(\\.\\d{3})+,\\d{1,2}\\s*$"));
    QString text = typed;
    // Points are removed only when a comma with one or two decimals follows the groups: "1.234,50"
    // becomes "1234,50". A lone "1.234" does not match and reaches the parser with its point,
    // since that point could be a decimal one.
    if (kGrouped.match(text).hasMatch()) text.remove(QLatin1Char('.'));
    const std::optional<qint64> cents = money::centsFromText(text);
    if (!cents || *cents < 0) return std::nullopt;
    return cents;
}

// None means "sell at list price", so an amount goes out only when it differs. With a list price
// of 50 euros, 5000 gives none and 4500 gives 4500. An unreadable list price counts as 0, so a
// typed 0 then gives none too.
std::optional<qint64> saleAmountToSend(qint64 typedCents, const QJsonValue& listPrice) {
    if (typedCents == centsOf(listPrice).value_or(0)) return std::nullopt;
    return typedCents;
}

// Only a literal false takes a pack off sale; a pack whose is_active is missing or null stays
// listed.
QList<QJsonObject> packsOnSale(const QList<QJsonObject>& catalogue) {
    QList<QJsonObject> out;
    for (const QJsonObject& p : catalogue)
        if (p.value(QLatin1String("is_active")) != QJsonValue(false)) out.append(p);
    return out;
}

// Ten sessions valid for 90 days and open to all read "10 sessioni · valido 90 giorni · Tutti i
// trainer" in Italian.
QString packTileLine(const QJsonObject& pack, const QList<QJsonObject>& trainers) {
    const int sessions = json::clampToInt(json::numberOr(pack, QLatin1String("sessions"), 0));
    const QJsonValue validity = pack.value(QLatin1String("validity_days"));
    // A validity that is not a JSON number becomes 0, which the line below words as no expiry,
    // just like a zero or negative figure.
    const int days = validity.isDouble() ? json::clampToInt(validity.toDouble()) : 0;
    QString line = AppLang::tArgs(QStringLiteral("{n} sessioni"), {{QStringLiteral("n"), sessions}}) + QString::fromUtf8(" · ") +
                   (days < 1 ? sectionsT("senza scadenza")
                             : AppLang::tArgs(QStringLiteral("valido {d} giorni"), {{QStringLiteral("d"), days}}));
    const QString who = packTrainerText(pack, trainers);
    if (!who.isEmpty()) line += QString::fromUtf8(" · ") + who;
    return line;
}

// Each part appears only when its own value is there, so the order is fixed but the count varies;
// a waiver with none of them gives an empty text.
QString waiverSummary(const QJsonObject& waiver) {
    QStringList parts;
    const QString signedAt = sectionsText(waiver, "signed_at");
    // The waiver's texts stay Italian in every language.
    if (!signedAt.isEmpty()) parts << QStringLiteral("Firmata il ") + shownDate(signedAt);
    if (!sectionsText(waiver, "file_path").isEmpty()) parts << QStringLiteral("PDF allegato");
    // Only the JSON value true counts, not a text "true" or the number 1.
    if (waiver.value(QLatin1String("has_signature")) == QJsonValue(true)) parts << QStringLiteral("firma digitale presente");
    return parts.join(QString::fromUtf8(" · "));
}

// Accepts bare Base64 as well as a data URL: "data:image/png;base64,QUJD" is cut at its last comma
// to "QUJD", which decodes to three bytes. The result is none when empty, malformed or above
// kMaxSignatureBytes.
std::optional<QByteArray> signatureBytes(const QString& signature) {
    const QString payload = signature.section(QLatin1Char(','), -1).trimmed();
    if (payload.isEmpty()) return std::nullopt;
    // Base64 grows by a third: a longer text cannot decode within the limit.
    if (payload.size() > (kMaxSignatureBytes / 3 + 1) * 4) return std::nullopt;
    // Without the abort option Qt skips characters outside the alphabet, and a damaged text would
    // decode to other bytes instead of failing.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // The size is checked again because the length test above is only a coarse bound: with a limit
    // of 10 it lets 16 characters through, and these can decode to 12 bytes.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > kMaxSignatureBytes) return std::nullopt;
    return decoded.decoded;
}

// Weight and percentage keep one decimal through number_text, while centimetres are rounded to
// whole numbers by Qt itself.
QString kilograms(double value) { return number_text::fixed(value, 1) + QStringLiteral(" kg"); }
QString centimetres(double value) { return QString::number(value, 'f', 0) + QStringLiteral(" cm"); }
QString percent(double value) { return number_text::fixed(value, 1) + QStringLiteral(" %"); }

// An address with its own http or https prefix is used as it is, after trimming; everything else
// is placed under the base. An empty address stays empty and does not turn into the bare base.
QString certificateAddress(const QString& fileUrl, const QString& baseUrl) {
    const QString address = fileUrl.trimmed();
    if (address.isEmpty()) return {};
    if (address.startsWith(QLatin1String("http://")) || address.startsWith(QLatin1String("https://"))) return address;
    // All closing slashes are removed first, so that both joins below put exactly one slash
    // between the base and a plain relative path.
    QString base = baseUrl;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    if (address.startsWith(QLatin1Char('/'))) return base + address;
    // A path of its own ("files/c.pdf") lies under the base, never glued to its host.
    return base + QLatin1Char('/') + address;
}

// Requires a host as well as a web scheme: a path joined to an empty base has no host and is
// refused, and so are schemes such as "file".
bool certificateLinkOpens(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

// Anything below 1, negative values included, reads "oggi", and only exactly 1 reads "ieri"; 3
// gives "3g fa". A missing or non-finite value gives a dash.
QString relativeDays(const std::optional<double>& days) {
    if (!days || !std::isfinite(*days)) return QString::fromUtf8("—");
    if (*days < 1) return QStringLiteral("oggi");
    if (*days == 1) return QStringLiteral("ieri");
    return QString::number(json::clampToInt64(*days)) + QStringLiteral("g fa");
}

// Height of a week's bar as a share of the full height. An empty week keeps a stub of 0.06 and any
// visit gives at least 0.12, so one visit on a scale of 20 (0.05) still stands out from none.
// Three on a scale of 4 give 0.75.
double weekBarFraction(int count, int scale) {
    if (count <= 0) return 0.06;
    // The scale is raised to at least 1 to avoid dividing by zero, and a count above the scale is
    // cut to a full bar.
    return std::clamp(double(count) / double(std::max(scale, 1)), 0.12, 1.0);
}

// Index 0 is the oldest of four weeks and 3 the current one; any other index gives an empty label.
QString weekBarLabel(int index) {
    switch (index) {
    case 0: return QString::fromUtf8("−3");
    case 1: return QString::fromUtf8("−2");
    case 2: return QString::fromUtf8("−1");
    case 3: return QStringLiteral("questa");
    default: return {};
    }
}

// Accepts scopes as a JSON list, as a text holding a JSON list, or as loose comma-separated text.
// Order and duplicates are kept and empty entries dropped; null or blank input gives an empty
// list.
QStringList parseScopes(const QJsonValue& scope) {
    QStringList out;
    const auto fromList = [&out](const QJsonArray& list) {
        for (const QJsonValue& item : list) {
            const QString text = plainText(item);
            if (!text.isEmpty()) out << text;
        }
    };
    if (scope.isNull() || scope.isUndefined()) return out;
    if (scope.isArray()) {
        fromList(scope.toArray());
        return out;
    }
    const QString text = plainText(scope).trimmed();
    if (text.isEmpty()) return out;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A text that parses as JSON but is not a list also moves on to the loose reading below.
    if (error.error == QJsonParseError::NoError && doc.isArray()) {
        fromList(doc.array());
        return out;
    }
    // Handles lists without proper quoting: "[weight, diet]" is not valid JSON, but without its
    // brackets it splits into "weight" and "diet".
    QString cleaned = text;
    cleaned.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"'));
    for (const QString& piece : cleaned.split(QLatin1Char(','))) {
        const QString p = piece.trimmed();
        if (!p.isEmpty()) out << p;
    }
    return out;
}

// The table holds the Italian wording and each call translates it, so the static table does not
// freeze the language of its first use. An unknown key is shown as it is.
QString consentKeyLabel(const QString& key) {
    static const QHash<QString, const char*> labels{
        {QStringLiteral("privacy"), "Privacy"},
        {QStringLiteral("marketing_email"), "Marketing email"},
        {QStringLiteral("marketing_sms"), "Marketing SMS"},
        {QStringLiteral("marketing_paper"), "Marketing cartaceo"},
        {QStringLiteral("marketing"), "Marketing"},
        {QStringLiteral("profiling"), "Profilazione"},
        {QStringLiteral("images"), "Uso immagini"},
    };
    const auto it = labels.constFind(key);
    return it == labels.constEnd() ? key : sectionsT(*it);
}

// Works like consentKeyLabel, for the single scopes parseScopes yields; the match is
// case-sensitive.
QString scopeLabel(const QString& scope) {
    static const QHash<QString, const char*> labels{
        {QStringLiteral("weight"), "Peso corporeo"},
        {QStringLiteral("body_composition"), "Composizione corporea"},
        {QStringLiteral("diet"), "Dieta e alimentazione"},
        {QStringLiteral("health_data"), "Dati sulla salute"},
        {QStringLiteral("medical_cert"), "Certificato medico"},
        {QStringLiteral("physique_photos"), "Foto fisico"},
        {QStringLiteral("training_data"), "Dati allenamento"},
    };
    const auto it = labels.constFind(scope);
    return it == labels.constEnd() ? scope : sectionsT(*it);
}

// Null or missing gives the general word, whereas a role that is present but unknown is shown as
// sent.
QString professionalRoleLabel(const QJsonValue& role) {
    if (role.isNull() || role.isUndefined()) return sectionsT("Professionista");
    const QString r = plainText(role);
    if (r == QLatin1String("trainer")) return sectionsT("Trainer");
    if (r == QLatin1String("nutritionist")) return sectionsT("Nutrizionista");
    return r;
}

QString tesseraSourceLabel(const QString& source) {
    if (source == QLatin1String("wellness_in_cloud")) return QStringLiteral("Wellness in Cloud");
    if (source == QLatin1String("golee")) return QStringLiteral("Golee");
    if (source == QLatin1String("assofacile")) return QStringLiteral("AssoFacile");
    if (source == QLatin1String("manual")) return sectionsT("Inserimento manuale");
    return source;
}

// The name wins over the code. A name that is empty, or sent as a list or object, lets the code
// through, and the dash stands for neither.
QString tesseraEpsName(const QJsonObject& card) {
    for (const char* key : {"eps_name", "eps_code"}) {
        const QString v = sectionsText(card, key);
        if (!v.isEmpty()) return v;
    }
    return QString::fromUtf8("—");
}

// Matches the beginning in any letter case, so a status with words after "da emettere" is pending
// too.
bool tesseraIsPending(const QString& status) { return status.toLower().startsWith(QLatin1String("da emettere")); }

// The dropdown can hold only the known statuses, matched exactly; any other one selects "Attiva".
QString tesseraStatusForDropdown(const QString& status) {
    return kTesseraStatuses.contains(status) ? status : QStringLiteral("Attiva");
}

// eps_code is always sent, as null when not chosen, and user_id only when a client id is passed
// for a new card. The optional fields are trimmed and left out when blank, not sent as empty
// texts.
QJsonObject tesseraBody(const TesseraForm& form, const std::optional<QString>& newCardClientId) {
    QJsonObject body;
    body.insert(QStringLiteral("eps_code"), form.epsCode ? QJsonValue(*form.epsCode) : QJsonValue(QJsonValue::Null));
    if (newCardClientId) body.insert(QStringLiteral("user_id"), *newCardClientId);
    const auto optional = [&body](const char* key, const QString& value) {
        const QString t = value.trimmed();
        if (!t.isEmpty()) body.insert(QLatin1String(key), t);
    };
    // A pending card has no number yet, so whatever the form still holds is not sent.
    if (!form.pending) optional("tessera_number", form.number);
    optional("discipline", form.discipline);
    optional("season", form.season);
    optional("expiry_date", form.expiry);
    optional("insurance_policy", form.insurancePolicy);
    optional("insurance_expiry", form.insuranceExpiry);
    // The pending flag overrides the status in the form, and the text written here is one
    // tesseraIsPending recognises.
    body.insert(QStringLiteral("status"), form.pending ? QStringLiteral("Da emettere") : form.status);
    return body;
}

// The order matters: anagraficaInitial reads the first twelve keys from the personal block and the
// last three from the document block. A key added or moved here needs the index there adjusted as
// well.
const QStringList& anagraficaKeys() {
    static const QStringList keys{
        QStringLiteral("date_of_birth"),  QStringLiteral("gender"),           QStringLiteral("place_of_birth"),
        QStringLiteral("province_of_birth"), QStringLiteral("country_of_birth"), QStringLiteral("nationality"),
        QStringLiteral("address"),        QStringLiteral("street_number"),    QStringLiteral("city"),
        QStringLiteral("province"),       QStringLiteral("postal_code"),      QStringLiteral("country"),
        QStringLiteral("id_document_type"), QStringLiteral("id_document_number"), QStringLiteral("id_document_expiry"),
    };
    return keys;
}

// Every key gets an entry, with null and missing as empty text, so that a blank field compares
// equal to a value never sent.
QHash<QString, QString> anagraficaInitial(const QJsonObject& anagrafica, const QJsonObject& document) {
    QHash<QString, QString> out;
    const QStringList& keys = anagraficaKeys();
    for (int i = 0; i < keys.size(); ++i) {
        const QJsonObject& from = i < 12 ? anagrafica : document;
        const QJsonValue v = from.value(keys[i]);
        out.insert(keys[i], v.isNull() || v.isUndefined() ? QString() : json::textOf(v));
    }
    return out;
}

// Returns only the fields that differ: "Roma" changed to "Milano" gives {"city": "Milano"}, and no
// edits give an empty object. A cleared field is included as an empty text. A key absent from
// `current` reads as blank, so `current` should carry all the keys.
QJsonObject anagraficaChanges(const QHash<QString, QString>& initial, const QHash<QString, QString>& current) {
    QJsonObject out;
    for (const QString& key : anagraficaKeys()) {
        const QString now = current.value(key);
        if (now != initial.value(key)) out.insert(key, now);
    }
    return out;
}

// The literals are joined before the split, so each line but the last needs its closing space;
// without it two codes would merge into one.
const QStringList& provinceCodes() {
    static const QStringList codes = QStringLiteral(
        "AG AL AN AO AP AQ AR AT AV BA BG BI BL BN BO BR BS BT BZ CA CB CE CH CI CL CN CO CR CS CT CZ EN FC FE FG FI FM FR "
        "GE GO GR IM IS KR LC LE LI LO LT LU MB MC ME MI MN MO MS MT NA NO NU OG OR OT PA PC PD PE PG PI PN PO PR PT PU PV "
        "PZ RA RC RE RG RI RM RN RO SA SI SO SP SR SS SU SV TA TE TN TO TP TR TS TV UD VA VB VC VE VI VR VS VT VV")
                                         .split(QLatin1Char(' '));
    return codes;
}

// Split at bars because names contain spaces; each line but the last must end with one. The
// returned reference stays valid for the rest of the program.
const QStringList& countryNames() {
    static const QStringList names = QString::fromUtf8(
        "Afghanistan|Albania|Algeria|Andorra|Angola|Arabia Saudita|Argentina|Armenia|Australia|Austria|Azerbaigian|"
        "Bahrein|Bangladesh|Belgio|Bielorussia|Bolivia|Bosnia ed Erzegovina|Brasile|Bulgaria|Burkina Faso|Cambogia|"
        "Camerun|Canada|Cile|Cina|Colombia|Corea del Nord|Corea del Sud|Costa d'Avorio|Costa Rica|Croazia|Cuba|"
        "Danimarca|Ecuador|Egitto|El Salvador|Emirati Arabi Uniti|Eritrea|Estonia|Etiopia|Filippine|Finlandia|Francia|"
        "Georgia|Germania|Ghana|Giappone|Giordania|Grecia|Guatemala|Honduras|India|Indonesia|Iran|Iraq|Irlanda|Islanda|"
        "Israele|Italia|Kazakistan|Kenya|Kuwait|Lettonia|Libano|Liberia|Libia|Liechtenstein|Lituania|Lussemburgo|"
        "Macedonia del Nord|Madagascar|Malesia|Mali|Malta|Marocco|Mauritania|Messico|Moldavia|Mongolia|Montenegro|"
        "Mozambico|Nepal|Nicaragua|Niger|Nigeria|Norvegia|Nuova Zelanda|Oman|Paesi Bassi|Pakistan|Palestina|Panama|"
        "Paraguay|Perù|Polonia|Portogallo|Principato di Monaco|Qatar|Regno Unito|Repubblica Ceca|"
        "Repubblica Centrafricana|Repubblica del Congo|Repubblica Democratica del Congo|Repubblica Dominicana|Romania|"
        "Ruanda|Russia|San Marino|Senegal|Serbia|Siria|Slovacchia|Slovenia|Somalia|Spagna|Sri Lanka|"
        "Stati Uniti d'America|Sudafrica|Sudan|Svezia|Svizzera|Tagikistan|Tailandia|Tanzania|Togo|Tunisia|Turchia|"
        "Turkmenistan|Ucraina|Uganda|Ungheria|Uruguay|Uzbekistan|Vaticano|Venezuela|Vietnam|Yemen|Zambia|Zimbabwe")
                                         .split(QLatin1Char('|'));
    return names;
}

// The names are in the feminine form ("Italiana"), and the bars follow the same rule as in
// countryNames.
const QStringList& nationalityNames() {
    static const QStringList names = QString::fromUtf8(
        "Afghana|Albanese|Algerina|Andorrana|Angolana|Argentina|Armena|Australiana|Austriaca|Azera|Bahreinita|"
        "Bangladese|Belga|Bielorussa|Boliviana|Bosniaca|Brasiliana|Britannica|Bulgara|Burkinabé|Cambogiana|Camerunese|"
        "Canadese|Ceca|Centrafricana|Cilena|Cinese|Cipriota|Colombiana|Congolese|Costaricana|Croata|Cubana|Danese|"
        "Domenicana|Ecuadoriana|Egiziana|Emiratina|Eritrea|Estone|Etiope|Filippina|Finlandese|Francese|Georgiana|"
        "Ghanese|Giapponese|Giordana|Greca|Guatemalteca|Honduregna|Indiana|Indonesiana|Iraniana|Irachena|Irlandese|"
        "Islandese|Israeliana|Italiana|Ivoriana|Kazaka|Keniota|Kuwaitiana|Lettone|Libanese|Liberiana|Libica|"
        "Liechtensteinese|Lituana|Lussemburghese|Macedone|Malese|Maliana|Maltese|Marocchina|Messicana|Moldava|Mongola|"
        "Montenegrina|Mozambicana|Nepalese|Neozelandese|Nicaraguense|Nigeriana|Norvegese|Olandese|Pachistana|"
        "Palestinese|Panamense|Paraguaiana|Peruviana|Polacca|Portoghese|Qatariota|Rumena|Russa|Salvadoregna|"
        "Sammarinese|Saudita|Senegalese|Serba|Singaporiana|Siriana|Slovacca|Slovena|Somala|Spagnola|Sri Lankese|"
        "Statunitense|Sudafricana|Sudanese|Sudcoreana|Svedese|Svizzera|Tagika|Tailandese|Tanzaniana|Tedesca|Togolese|"
        "Tunisina|Turca|Turkmena|Ucraina|Ugandese|Ungherese|Uruguaiana|Uzbeka|Vaticana|Venezuelana|Vietnamita|"
        "Yemenita|Zambiana|Zimbabwese")
                                         .split(QLatin1Char('|'));
    return names;
}

// Matches the query anywhere in a name, ignoring case but not accents: "ita" with a limit of 2 on
// countryNames gives "Arabia Saudita" and "Italia", while "peru" does not find "Perù". Results
// keep the order of the list, and a blank query suggests nothing.
QStringList countrySuggestions(const QStringList& names, const QString& query, int limit) {
    const QString q = query.trimmed().toLower();
    QStringList out;
    if (q.isEmpty()) return out;
    for (const QString& name : names) {
        if (!name.toLower().contains(q)) continue;
        out << name;
        // The limit is tested after a name is added, so it is meant to be at least 1.
        if (out.size() >= limit) break;
    }
    return out;
}

}  // namespace client_record
