/*
 * Runs the day-pass flow as free functions over one shared WizardState, which the caller owns.
 * applyDayConfig stores the configuration and settles the chosen option; dayOptions, dayOption and
 * dayPrice then read it afresh on each call, so the checks, the summary and the request body agree
 * on the same entry. dayNext moves through the steps, daySubmitRefusal checks the signature once
 * more before sending, and dayPassForm copies the state into the form. Visitors and replies arrive
 * as loose JSON and are read with fallbacks.
 */
#include "services/staff_day_pass.h"

#include "core/json.h"
#include "utils/date_format_pref.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <cmath>

namespace enrolment {

namespace {

QString dayText(const QJsonObject& o, const char* key) { return json::textOf(o.value(QLatin1StringView(key))).trimmed(); }

// QJsonObject::value gives undefined for a missing key, and null is treated the same way. An empty
// text, 0 or false still counts as present.
bool dayIdIsAbsent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

}  // namespace

// A step outside the three day steps gives an empty title.
QString dayStepTitle(int step) {
    switch (step) {
    case kDayData: return QStringLiteral("Dati e ingresso");
    case kDayWaiver: return QStringLiteral("Liberatoria");
    case kDayPayment: return QStringLiteral("Pagamento");
    default: return {};
    }
}

void enterDayMode(WizardState& s) {
    s.dayMode = true;
    s.existingAccountMode = false;
    // An account picked during the registration must not carry over: once linking is on,
    // dayPassForm would send its user_id.
    s.selectedAccount.reset();
    s.accountResults.clear();
    s.accountSearchMessage.reset();
    s.step = kDayData;
    clearSignature(s);
    s.paymentMethod = QStringLiteral("cash");
}

// The day configuration and the chosen option stay in the state, so entering day mode again still
// finds them. The link flag goes back to false together with the selected account, since
// dayNextRefusal refuses a link that has no account.
void leaveDayMode(WizardState& s) {
    s.dayMode = false;
    s.dayLinkAccount = false;
    s.selectedAccount.reset();
    s.accountResults.clear();
    s.accountSearchMessage.reset();
    s.step = 0;
    clearSignature(s);
    // The registration pays in cash or at the card terminal only.
    if (s.paymentMethod != QLatin1String("cash") && s.paymentMethod != QLatin1String("terminal"))
        s.paymentMethod = QStringLiteral("cash");
}

// Replaces the held configuration and then settles dayOptionId. With a chosen id "c" that is no
// longer offered, and options "a" (price null) and "b" (price 12), the loop over ids finds nothing
// and the one over prices picks "b". Had "c" still been there, it would have stayed, priced or
// not.
void applyDayConfig(WizardState& s, const QJsonObject& config) {
    s.dayConfig = config;
    s.dayConfigFailed = false;
    const QJsonValue waiver = config.value(QLatin1StringView("waiver"));
    // A waiver that is not an object gives a null value here and so ends up as no text.
    const QJsonValue text = waiver.isObject() ? waiver.toObject().value(QLatin1StringView("waiver_text")) : QJsonValue();
    if (dayIdIsAbsent(text))
        s.dayWaiverText.reset();
    else
        s.dayWaiverText = json::textOf(text);
    // Needs s.dayConfig to be set already, because dayOptions reads the options from the state and
    // not from the config argument.
    const QList<QJsonObject> options = dayOptions(s);
    if (s.dayOptionId) {
        for (const QJsonObject& o : options)
            if (!dayIdIsAbsent(o.value(QLatin1StringView("id"))) && json::textOf(o.value(QLatin1StringView("id"))) == *s.dayOptionId)
                return;
    }
    const auto idOf = [](const QJsonObject& o) -> std::optional<QString> {
        const QJsonValue id = o.value(QLatin1StringView("id"));
        if (dayIdIsAbsent(id)) return std::nullopt;
        return json::textOf(id);
    };
    // Only a null or absent price is passed over. A price of 0 counts, so a free entry can become
    // the default.
    for (const QJsonObject& o : options)
        if (!dayIdIsAbsent(o.value(QLatin1StringView("price")))) {
            s.dayOptionId = idOf(o);
            return;
        }
    // An option without an id leaves dayOptionId at none, and dayOption then finds that option
    // through its absent id.
    s.dayOptionId = options.isEmpty() ? std::nullopt : idOf(options.first());
}

QList<QJsonObject> dayOptions(const WizardState& s) {
    QList<QJsonObject> out;
    if (!s.dayConfig) return out;
    // A missing "options" key, or one that is not an array, gives an empty array and so an empty
    // list.
    for (const QJsonValue& v : s.dayConfig->value(QLatin1StringView("options")).toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

std::optional<QJsonObject> dayOption(const WizardState& s) {
    const QList<QJsonObject> options = dayOptions(s);
    if (options.isEmpty()) return std::nullopt;
    for (const QJsonObject& o : options) {
        const QJsonValue id = o.value(QLatin1StringView("id"));
        // An option without an id matches when no id is chosen; one with an id matches when the
        // texts are equal. With nothing chosen, the options "a" and one without an id give the
        // second, not the first.
        if (dayIdIsAbsent(id) ? !s.dayOptionId : (s.dayOptionId && json::textOf(id) == *s.dayOptionId)) return o;
    }
    return options.first();
}

std::optional<double> optionPrice(const QJsonObject& option) {
    const QJsonValue price = option.value(QLatin1StringView("price"));
    // isDouble is true for JSON numbers alone, so the text "12" gives no price. None means not set
    // and 0 means free; callers rely on that difference.
    if (!price.isDouble() || !std::isfinite(price.toDouble())) return std::nullopt;
    return price.toDouble();
}

// None stands both for no option at all and for an option without a usable price.
std::optional<double> dayPrice(const WizardState& s) {
    const std::optional<QJsonObject> option = dayOption(s);
    return option ? optionPrice(*option) : std::nullopt;
}

QString dayOptionPriceLabel(const QJsonObject& option) {
    const std::optional<double> price = optionPrice(option);
    if (!price) return QStringLiteral("prezzo da impostare");
    if (*price == 0) return QStringLiteral("gratuito");
    return euro(*price);
}

bool dayLegalNoticeDue(const WizardState& s) {
    return s.dayConfig && dayIdIsAbsent(s.dayConfig->value(QLatin1StringView("legal_ack_at")));
}

bool dayPriceHintDue(const WizardState& s) {
    // The comparison is strict: a missing key, 1 or the text "true" still asks for the hint.
    return s.dayConfig && s.dayConfig->value(QLatin1StringView("configured")) != QJsonValue(true);
}

// Subtracts the years, then takes one off while this year's birthday is still ahead. Born
// 2008-05-04, on 2026-05-03 the result is 2026 - 2008 = 18, less one, so 17; a day later it is 18.
// Someone born on 29 February turns a year older on 1 March in a common year. A birth date in a
// later year gives a negative number, not none.
std::optional<int> ageFromDob(const QString& birthDate, const QDate& today) {
    const QString t = birthDate.trimmed();
    QDate born = QDate::fromString(t, Qt::ISODate);
    if (!born.isValid()) {
        const QDateTime stamp = QDateTime::fromString(t, Qt::ISODateWithMs);
        // The day is taken as written in the stamp, without conversion to local time, which could
        // move the birthday by a day.
        if (stamp.isValid()) born = stamp.date();
    }
    if (!born.isValid() || !today.isValid()) return std::nullopt;
    int age = today.year() - born.year();
    if (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day())) --age;
    return age;
}

// Gives the first reason that applies, so the order of the checks decides which message the desk
// sees. It changes nothing in the state; dayNext does the stepping. The payment step has no check
// here and gives none.
std::optional<QString> dayNextRefusal(const WizardState& s, bool owner, const QDate& today) {
    if (s.step == kDayData) {
        if (s.lastName.trimmed().isEmpty() || s.firstName.trimmed().isEmpty() || s.phone.trimmed().isEmpty() ||
            s.birthDate.trimmed().isEmpty())
            return QStringLiteral("Compila cognome, nome, data di nascita e telefono");
        const std::optional<int> age = ageFromDob(s.birthDate, today);
        if (!age) return QStringLiteral("Data di nascita non valida");
        // The age must already be known to exist here. A birth date in the future gives an age
        // below 18 and is refused by this same check.
        if (*age < 18)
            return QStringLiteral("Accesso giornaliero solo per maggiorenni: per un minorenne usa la registrazione completa con la "
                                  "firma dei genitori");
        // The optional is tested, not its number, so a free entry with price 0 passes. The message
        // depends on the role because it sends the owner to the price settings and tells other
        // staff to wait for the owner.
        if (!dayOption(s) || !dayPrice(s))
            return owner ? QString::fromUtf8("Imposta il prezzo dell'ingresso da «Prezzi e avvertenze»")
                         : QStringLiteral("Il titolare deve prima impostare il prezzo dell'ingresso giornaliero");
        // Without this, dayPassForm would leave out the user id and the pass would go out unlinked
        // although linking was asked for.
        if (s.dayLinkAccount && !s.selectedAccount) return QStringLiteral("Seleziona l'account da collegare, o togli il collegamento");
        return std::nullopt;
    }
    if (s.step == kDayWaiver) {
        if (!s.waiverSigned) return QStringLiteral("Il cliente deve firmare la liberatoria giornaliera");
        // A signature holds for the text it was given for, so going back and changing the data
        // asks for a new one.
        if (signatureOutdated(s)) return QString::fromUtf8("Il testo è cambiato: fai firmare di nuovo");
    }
    return std::nullopt;
}

std::optional<QString> dayNext(WizardState& s, bool owner, const QDate& today) {
    std::optional<QString> refusal = dayNextRefusal(s, owner, today);
    // The last step, 2, is not left, so a result of none there means no refusal and not that the
    // step changed.
    if (!refusal && s.step < kDayStepCount - 1) ++s.step;
    return refusal;
}

std::optional<QString> daySubmitRefusal(const WizardState& s) {
    // The entry, its price or the visitor's data changed after signing: the
    // signature was given for another text.
    if (s.waiverSigned && signatureOutdated(s)) return QString::fromUtf8("Il testo è cambiato: fai firmare di nuovo");
    // The signature is checked here again because the state can change after dayNext let the
    // waiver step pass.
    if (!s.waiverSigned) return QStringLiteral("Il cliente deve firmare la liberatoria giornaliera");
    return std::nullopt;
}

QString dayVisitorName(const QJsonObject& visitor) {
    // Trimming the joined text removes the separating space when one of the two names is empty.
    return QString(json::textOf(visitor.value(QLatin1StringView("last_name"))) + QLatin1Char(' ') +
                   json::textOf(visitor.value(QLatin1StringView("first_name"))))
        .trimmed();
}

QString dayVisitorLine(const QJsonObject& visitor) {
    const QJsonValue v = visitor.value(QLatin1StringView("visits"));
    // A count that is missing or not a number is taken as 1, which also selects the singular
    // "ingresso".
    const qint64 visits = v.isDouble() ? json::clampToInt64(v.toDouble()) : 1;
    QString line = QString::number(visits) + (visits == 1 ? QStringLiteral(" ingresso") : QStringLiteral(" ingressi")) +
                   QStringLiteral(" · ultimo ") + dayOf(visitor.value(QLatin1StringView("last_visit")));
    const QString phone = dayText(visitor, "phone");
    if (!phone.isEmpty()) line += QStringLiteral(" · ") + phone;
    return line;
}

QString dayOf(const QJsonValue& stamp) {
    if (!stamp.isString()) return QString::fromUtf8("—");
    QDateTime at = QDateTime::fromString(stamp.toString().trimmed(), Qt::ISODateWithMs);
    if (!at.isValid()) return QString::fromUtf8("—");
    // The conversion to local time comes before the date is taken: 2026-05-04T22:30:00Z is 5 May
    // on a desk two hours ahead of UTC.
    return formatDisplayDate(at.toLocalTime().date());
}

void useDayVisitor(WizardState& s, const QJsonObject& visitor) {
    s.lastName = dayText(visitor, "last_name");
    s.firstName = dayText(visitor, "first_name");
    s.phone = dayText(visitor, "phone");
    s.email = dayText(visitor, "email");
    s.birthDate = dayText(visitor, "date_of_birth");
    s.fiscalCode = dayText(visitor, "fiscal_code");
    const QString docType = dayText(visitor, "id_document_type");
    // An empty type becomes none, so the form sees no document type chosen rather than a blank
    // one.
    s.idDocType = docType.isEmpty() ? std::nullopt : std::optional<QString>(docType);
    s.idDocNumber = dayText(visitor, "id_document_number");
    const QString userId = dayText(visitor, "user_id");
    if (!userId.isEmpty()) {
        s.dayLinkAccount = true;
        // A small account object with the keys the day pass needs: dayPassForm reads "user_id" and
        // daySummaryRows reads "username". The name is joined from the fields filled above, so
        // those must be set first.
        s.selectedAccount = QJsonObject{{QStringLiteral("user_id"), userId},
                                        {QStringLiteral("username"), dayText(visitor, "username")},
                                        {QStringLiteral("name"), QString(s.firstName + QLatin1Char(' ') + s.lastName).trimmed()}};
    }
    // The picked visitor ends the search, so its results, flag and query are emptied together.
    s.dayVisitorResults.clear();
    s.dayVisitorSearched = false;
    s.dayVisitorQuery.clear();
}

QList<DaySummaryRow> daySummaryRows(const WizardState& s) {
    const std::optional<QJsonObject> option = dayOption(s);
    // A missing price counts as 0 and reads "Gratuito" below; dayNextRefusal holds an unpriced
    // entry back at the first step.
    const double price = dayPrice(s).value_or(0);
    QList<DaySummaryRow> rows;
    rows.append({QStringLiteral("Cliente"), fullName(s), QStringLiteral("client")});
    rows.append({QStringLiteral("Nato/a il"), waiverDate(s.birthDate), QStringLiteral("born")});
    rows.append({QStringLiteral("Telefono"), s.phone.trimmed(), QStringLiteral("phone")});
    if (!s.email.trimmed().isEmpty()) rows.append({QStringLiteral("Email"), s.email.trimmed(), QStringLiteral("email")});
    rows.append({QStringLiteral("Ingresso"), option ? json::textOf(option->value(QLatin1StringView("name"))) : QString(),
                 QStringLiteral("option")});
    rows.append({QStringLiteral("Prezzo"), price == 0 ? QStringLiteral("Gratuito") : euro(price), QStringLiteral("price")});
    // No VAT row for a free entry or when the configuration has no rate. A rate of 22 shows as
    // "22% (inclusa)".
    if (price > 0 && s.dayConfig && s.dayConfig->contains(QLatin1StringView("iva_rate_effective"))) {
        const double rate = s.dayConfig->value(QLatin1StringView("iva_rate_effective")).toDouble(0);
        rows.append({QStringLiteral("IVA"), QString::number(json::clampToInt(std::round(rate), 0, 100)) + QStringLiteral("% (inclusa)"), QStringLiteral("vat")});
    }
    QString account = QStringLiteral("Nessuno");
    // The same condition as in dayPassForm, so the summary names an account exactly when its id
    // goes into the form.
    if (s.dayLinkAccount && s.selectedAccount)
        account = QStringLiteral("@") + json::textOf(s.selectedAccount->value(QLatin1StringView("username")));
    rows.append({QStringLiteral("Account"), account, QStringLiteral("account")});
    rows.append({QStringLiteral("Liberatoria"), s.waiverSigned ? QStringLiteral("Firmata") : QStringLiteral("Non firmata"),
                 QStringLiteral("waiver")});
    return rows;
}

staff_forms::DayPassForm dayPassForm(const WizardState& s) {
    staff_forms::DayPassForm f;
    f.firstName = s.firstName;
    f.lastName = s.lastName;
    f.phone = s.phone;
    f.dateOfBirth = s.birthDate;
    f.email = s.email;
    f.fiscalCode = s.fiscalCode;
    f.idDocumentType = s.idDocType;
    f.idDocumentNumber = s.idDocNumber;
    if (s.dayLinkAccount && s.selectedAccount) f.existingUserId = json::textOf(s.selectedAccount->value(QLatin1StringView("user_id")));
    // Takes the option that dayOption resolves, not the raw dayOptionId, so the fallback to the
    // first option is sent with its own id and name. Without options both stay empty.
    if (const std::optional<QJsonObject> option = dayOption(s)) {
        f.optionId = json::textOf(option->value(QLatin1StringView("id")));
        f.optionName = json::textOf(option->value(QLatin1StringView("name")));
    }
    f.paymentMethod = s.paymentMethod;
    // The text that was signed, never a later one (a changed text is refused before sending).
    f.waiverText = s.signedWaiverText.value_or(waiverForSigning(s));
    // May be none; DayPassForm::toJson then writes the marker for a signature given on the device.
    f.documentData = s.signatureData;
    return f;
}

DayPassResultText dayPassResultText(const QJsonObject& reply, const QString& fullName) {
    DayPassResultText t;
    QString name = json::textOf(reply.value(QLatin1StringView("name")));
    if (name.isEmpty()) name = fullName;
    const double price = reply.value(QLatin1StringView("price")).toDouble(0);
    QString pricePart;
    // A missing, non-numeric or zero price reads "gratuito" and leaves out the payment method even
    // when the reply names one.
    if (price > 0) {
        pricePart = QStringLiteral(" · ") + euro(price);
        const QJsonValue method = reply.value(QLatin1StringView("payment_method"));
        if (!dayIdIsAbsent(method)) pricePart += QStringLiteral(" · ") + methodLabel(json::textOf(method));
    } else {
        pricePart = QStringLiteral(" · gratuito");
    }
    t.headline = name + QString::fromUtf8(" entra oggi con «") + json::textOf(reply.value(QLatin1StringView("option_name"))) +
                 QString::fromUtf8("»") + pricePart + QLatin1Char('.');
    const qint64 before = json::clampToInt64(reply.value(QLatin1StringView("visits_before")).toDouble(0), 0);
    // Counts the visits before today's: 0 gives the first-visit line, 1 the singular "volta", 2 or
    // more the plural "volte".
    t.visits = before < 1 ? QStringLiteral("Prima volta qui.")
                          : QString::fromUtf8("Era già venuto/a ") + QString::number(before) +
                                (before == 1 ? QStringLiteral(" volta.") : QStringLiteral(" volte."));
    t.account = dayIdIsAbsent(reply.value(QLatin1StringView("user_id")))
                    ? QStringLiteral("Nessun account creato: lo trovi nel CRM tra i Giornalieri.")
                    : QStringLiteral("Collegato al suo account Movara Fit.");
    return t;
}

}  // namespace enrolment
