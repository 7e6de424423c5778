#include "models/client_record.h"
#include "utils/number_text.h"

#include "core/json.h"
#include "l10n/app_lang.h"
#include "l10n/status_words.h"
#include "models/client_record_sections.h"
#include "utils/money.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace client_record {

namespace {

QString recordT(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

bool recordBlank(const QJsonValue& v) { return v.isNull() || v.isUndefined() || plainText(v).trimmed().isEmpty(); }

int recordCount(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    return v.isDouble() ? json::clampToInt(v.toDouble()) : 0;
}

double recordNumber(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    return v.isDouble() ? v.toDouble() : 0.0;
}

}  // namespace

std::optional<QJsonObject> objectBlock(const QJsonObject& reply, QLatin1StringView key) {
    const QJsonValue v = reply.value(key);
    if (!v.isObject()) return std::nullopt;
    return v.toObject();
}

QJsonObject objectOrEmpty(const QJsonObject& reply, QLatin1StringView key) {
    return objectBlock(reply, key).value_or(QJsonObject());
}

QList<QJsonObject> objectList(const QJsonObject& reply, QLatin1StringView key) {
    const QJsonValue v = reply.value(key);
    QList<QJsonObject> out;
    if (!v.isArray()) return out;
    const QJsonArray list = v.toArray();
    out.reserve(list.size());
    for (const QJsonValue& item : list)
        if (item.isObject()) out.append(item.toObject());
    return out;
}

QString plainText(const QJsonValue& value) {
    if (value.isArray()) {
        QStringList items;
        for (const QJsonValue& item : value.toArray()) items << plainText(item);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return json::textOf(value);
}

QString textAt(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (v.isArray() || v.isObject()) return {};
    return json::textOf(v).trimmed();
}

QList<Row> rows(const QList<Pair>& pairs) {
    QList<Row> out;
    for (const Pair& p : pairs) {
        if (p.second.isNull() || p.second.isUndefined()) continue;
        const QString text = plainText(p.second).trimmed();
        if (text.isEmpty()) continue;
        out.append({p.first, text});
    }
    return out;
}

// A day the backend writes "yyyy-MM-dd" (or a date-time from it) as the
// person reads it ("10/01/1985"); any other value unchanged.
static QJsonValue shownDay(const QJsonValue& value) {
    return value.isString() ? QJsonValue(shownDate(value.toString().trimmed())) : value;
}

QJsonValue joinNonNull(const QList<QJsonValue>& values, const QString& separator) {
    QStringList parts;
    for (const QJsonValue& v : values) {
        if (recordBlank(v)) continue;
        parts << plainText(v).trimmed();
    }
    if (parts.isEmpty()) return QJsonValue(QJsonValue::Null);
    return parts.join(separator);
}

bool hasAny(const QJsonValue& block) {
    if (!block.isObject()) return false;
    const QJsonObject o = block.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QJsonValue v = it.value();
        if (recordBlank(v)) continue;
        if (v.isBool() && !v.toBool()) continue;
        return true;
    }
    return false;
}

std::optional<qint64> centsOf(const QJsonValue& value) {
    if (value.isDouble()) return money::centsFromEuros(value.toDouble());
    if (value.isNull() || value.isUndefined() || value.isArray() || value.isObject() || value.isBool()) return std::nullopt;
    bool ok = false;
    const double euros = QLocale::c().toDouble(value.toString().trimmed(), &ok);
    if (!ok) return std::nullopt;
    return money::centsFromEuros(euros);
}

std::optional<QString> money(const QJsonValue& value) {
    const std::optional<qint64> cents = centsOf(value);
    if (!cents) return std::nullopt;
    return number_text::price(*cents);
}

bool isGymManager(const QString& role) {
    return role == QLatin1String("owner") || role == QLatin1String("staff");
}

bool canSeePtPacks(const QString& role) { return isGymManager(role) || role == QLatin1String("trainer"); }

bool canSeeInternalNotes(const QString& role) { return canSeePtPacks(role) || role == QLatin1String("nutritionist"); }

QList<Section> sectionsFor(const QJsonObject& reply, const QString& role) {
    const bool manager = isGymManager(role);
    QList<Section> out{Section::identity};
    if (manager) out << Section::credentials;
    const QJsonValue payments = reply.value(QLatin1String("payments"));
    if (hasAny(payments) || (payments.isObject() && recordNumber(payments.toObject(), QLatin1String("lifetime_revenue")) > 0))
        out << Section::payments;
    out << Section::activity;
    if (const auto appts = objectBlock(reply, QLatin1String("appointments"))) {
        const qint64 total = qint64(recordCount(*appts, QLatin1String("upcoming_count"))) +
                             recordCount(*appts, QLatin1String("completed_count")) +
                             recordCount(*appts, QLatin1String("no_show_count"));
        if (total > 0) out << Section::appointments;
    }
    if (objectBlock(reply, QLatin1String("waiver"))) out << Section::waiver;
    out << Section::anagrafica;
    if (const auto fiscal = objectBlock(reply, QLatin1String("fiscal"))) {
        const QJsonValue code = fiscal->value(QLatin1String("fiscal_code"));
        if (fiscal->value(QLatin1String("has_business_block")) == QJsonValue(true) || !(code.isNull() || code.isUndefined()))
            out << Section::fiscal;
    }
    if (hasAny(reply.value(QLatin1String("document"))) || manager) out << Section::document;
    if (objectBlock(reply, QLatin1String("guardian"))) out << Section::guardian;
    if (hasAny(reply.value(QLatin1String("wallet")))) out << Section::wallet;
    out << (objectBlock(reply, QLatin1String("medical")) ? Section::medical : Section::medicalPlaceholder);
    // Body progress is health data: shown only where the reply says the role may see it.
    if (objectBlock(reply, QLatin1String("body_progress")) && medicalHealthVisible(reply)) out << Section::bodyProgress;
    if (objectBlock(reply, QLatin1String("program"))) out << Section::program;
    if (!objectList(reply, QLatin1String("tessere")).isEmpty() || manager) out << Section::tessere;
    if (!objectList(reply, QLatin1String("subscriptions")).isEmpty() || manager) out << Section::subscriptions;
    if (canSeePtPacks(role)) out << Section::ptPacks;
    if (const auto courses = objectBlock(reply, QLatin1String("course_enrollments")))
        if (recordCount(*courses, QLatin1String("total_count")) > 0) out << Section::courseEnrollments;
    out << Section::consents;
    const QJsonObject crm = objectOrEmpty(reply, QLatin1String("crm_meta"));
    if (!crmRows(crm).isEmpty() || !crmExtraRows(crm).isEmpty()) out << Section::crm;
    if (canSeeInternalNotes(role)) out << Section::notes;
    if (manager) out << Section::dangerZone;
    return out;
}

QString sectionName(Section section) {
    switch (section) {
    case Section::identity: return QStringLiteral("identity");
    case Section::credentials: return QStringLiteral("credentials");
    case Section::payments: return QStringLiteral("payments");
    case Section::activity: return QStringLiteral("activity");
    case Section::appointments: return QStringLiteral("appointments");
    case Section::waiver: return QStringLiteral("waiver");
    case Section::anagrafica: return QStringLiteral("anagrafica");
    case Section::fiscal: return QStringLiteral("fiscal");
    case Section::document: return QStringLiteral("document");
    case Section::guardian: return QStringLiteral("guardian");
    case Section::wallet: return QStringLiteral("wallet");
    case Section::medical: return QStringLiteral("medical");
    case Section::medicalPlaceholder: return QStringLiteral("medicalPlaceholder");
    case Section::bodyProgress: return QStringLiteral("bodyProgress");
    case Section::program: return QStringLiteral("program");
    case Section::tessere: return QStringLiteral("tessere");
    case Section::subscriptions: return QStringLiteral("subscriptions");
    case Section::ptPacks: return QStringLiteral("ptPacks");
    case Section::courseEnrollments: return QStringLiteral("courseEnrollments");
    case Section::consents: return QStringLiteral("consents");
    case Section::crm: return QStringLiteral("crm");
    case Section::notes: return QStringLiteral("notes");
    case Section::dangerZone: return QStringLiteral("dangerZone");
    }
    return {};
}

QString clientName(const QJsonObject& reply, const QString& fallback) {
    const QJsonObject identity = objectOrEmpty(reply, QLatin1String("identity"));
    for (const char* key : {"display_name", "username"}) {
        const QJsonValue v = identity.value(QLatin1String(key));
        if (v.isString() && !v.toString().isEmpty()) return v.toString();
    }
    return fallback;
}

namespace {

bool recordFlag(const QJsonObject& reply, const char* first, const char* second) {
    for (const char* key : {first, second}) {
        const QJsonValue v = reply.value(QLatin1String(key));
        if (v.isNull() || v.isUndefined()) continue;
        return v == QJsonValue(true);
    }
    return false;
}

}  // namespace

bool medicalCertificateVisible(const QJsonObject& reply) {
    return recordFlag(reply, "medical_certificate_visible", "medical_visible");
}

bool medicalHealthVisible(const QJsonObject& reply) { return recordFlag(reply, "medical_health_visible", "medical_visible"); }

QList<Row> anagraficaRows(const QJsonObject& a) {
    const auto v = [&a](const char* key) { return a.value(QLatin1String(key)); };
    return rows({
        {recordT("Data di nascita"), shownDay(v("date_of_birth"))},
        {recordT("Sesso"), v("gender")},
        {recordT("Luogo di nascita"), joinNonNull({v("place_of_birth"), v("province_of_birth")}, QStringLiteral(", "))},
        {recordT("Nazione di nascita"), v("country_of_birth")},
        {recordT("Cittadinanza"), v("nationality")},
        {recordT("Indirizzo"), joinNonNull({v("address"), v("street_number")}, QStringLiteral(" "))},
        {recordT("Comune"), v("city")},
        {recordT("CAP"), v("postal_code")},
        {recordT("Provincia"), v("province")},
        {recordT("Nazione"), v("country")},
    });
}

QList<Row> fiscalRows(const QJsonObject& f) {
    const auto v = [&f](const char* key) { return f.value(QLatin1String(key)); };
    return rows({
        {recordT("Codice fiscale"), v("fiscal_code")},
        {recordT("Partita IVA"), v("vat_number")},
        {recordT("Ragione sociale"), v("business_name")},
        {recordT("Codice destinatario SDI"), v("sdi_code")},
        {recordT("PEC"), v("pec_email")},
        {recordT("Regime fiscale"), v("tax_regime_personal")},
    });
}

QString documentTypeLabel(const QString& type) {
    if (type == QLatin1String("carta_identita")) return QString::fromUtf8("Carta d'Identità");
    if (type == QLatin1String("passaporto")) return QStringLiteral("Passaporto");
    if (type == QLatin1String("patente")) return QStringLiteral("Patente");
    return type;
}

QList<Row> documentRows(const QJsonObject& d) {
    const QJsonValue type = d.value(QLatin1String("id_document_type"));
    const QJsonValue shownType = type.isString() ? QJsonValue(documentTypeLabel(type.toString())) : type;
    return rows({
        {QStringLiteral("Tipo documento"), shownType},
        {QStringLiteral("Numero documento"), d.value(QLatin1String("id_document_number"))},
        {QStringLiteral("Scadenza documento"), shownDay(d.value(QLatin1String("id_document_expiry")))},
    });
}

QList<Row> guardianRows(const QJsonObject& g) {
    return rows({
        {recordT("Nome"), g.value(QLatin1String("name"))},
        {recordT("Codice fiscale"), g.value(QLatin1String("fiscal_code"))},
        {recordT("Telefono"), g.value(QLatin1String("phone"))},
    });
}

QList<Row> walletRows(const QJsonObject& w) {
    const auto moneyValue = [&w](const char* key) -> QJsonValue {
        const std::optional<QString> m = money(w.value(QLatin1String(key)));
        return m ? QJsonValue(*m) : QJsonValue(QJsonValue::Null);
    };
    return rows({
        {recordT("Borsellino"), moneyValue("wallet_balance")},
        {recordT("Saldo dovuto"), moneyValue("outstanding_balance")},
        {recordT("IBAN"), w.value(QLatin1String("iban"))},
    });
}

QList<Row> crmRows(const QJsonObject& c) {
    const auto v = [&c](const char* key) { return c.value(QLatin1String(key)); };
    return rows({
        {recordT("Piano"), v("plan")},
        {recordT("Tag"), v("tags")},
        {recordT("Note"), v("notes")},
        {recordT("Data iscrizione"), shownDay(v("join_date"))},
        {recordT("Sorgente di acquisizione"), v("acquisition_source")},
        {recordT("Trainer assegnato"), v("trainer_name")},
        {recordT("Nutrizionista assegnato"), v("nutritionist_name")},
    });
}

QList<Row> crmExtraRows(const QJsonObject& c) {
    return rows({
        {recordT("ID esterno (gestionale precedente)"), c.value(QLatin1String("external_id"))},
        {recordT("Trainer (ID)"), c.value(QLatin1String("trainer_id"))},
        {recordT("Nutrizionista (ID)"), c.value(QLatin1String("nutritionist_id"))},
    });
}

QString initials(const QString& name) {
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    const QStringList parts = name.trimmed().split(kSpaces, Qt::SkipEmptyParts);
    if (parts.isEmpty()) return QStringLiteral("?");
    const auto firstGrapheme = [](const QString& word) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
        const qsizetype end = finder.toNextBoundary();
        return word.left(end > 0 ? end : 1).toUpper();
    };
    QString out = firstGrapheme(parts.first());
    if (parts.size() >= 2) out += firstGrapheme(parts.last());
    return out;
}

std::optional<Badge> churnBadge(const QJsonValue& churn) {
    if (!churn.isObject()) return std::nullopt;
    const QJsonObject c = churn.toObject();
    const QJsonValue status = c.value(QLatin1String("status"));
    if (status.isNull() || status.isUndefined()) return std::nullopt;
    const QString s = json::textOf(status);
    const QJsonValue daysValue = c.value(QLatin1String("days_inactive"));
    const std::optional<qint64> days =
        daysValue.isDouble() ? std::optional<qint64>(json::clampToInt64(daysValue.toDouble())) : std::nullopt;
    const QVariantMap dArg{{QStringLiteral("d"), days.value_or(0)}};
    Badge b;
    if (s == QLatin1String("new")) {
        b = {recordT("Nuovo cliente"), Tone::accent};
    } else if (s == QLatin1String("active")) {
        b = {days ? AppLang::tArgs(QStringLiteral("Attivo (visto {d} giorni fa)"), dArg) : recordT("Attivo"),
             Tone::success};
    } else if (s == QLatin1String("at_risk")) {
        b = {days ? AppLang::tArgs(QString::fromUtf8("A rischio · inattivo da {d} giorni"), dArg) : recordT("A rischio"),
             Tone::amber};
    } else if (s == QLatin1String("churning")) {
        b = {days && *days < 999 ? AppLang::tArgs(QString::fromUtf8("In abbandono · inattivo da {d} giorni"), dArg)
                                 : recordT("In abbandono"),
             Tone::danger};
    } else {
        b = {status_words::label(s), Tone::muted};
    }
    if (c.value(QLatin1String("is_new")) == QJsonValue(true) && s != QLatin1String("new"))
        b.label += QString::fromUtf8(" · Nuovo");
    return b;
}

CredentialsLayout credentialsLayoutFor(int width) {
    if (width >= 560) return CredentialsLayout::row;
    return width >= 410 ? CredentialsLayout::stackedLong : CredentialsLayout::stackedShort;
}

QString credentialsClipboardText(const QString& username, const QString& password) {
    return QStringLiteral("Username: ") + username + QLatin1Char('\n') + QStringLiteral("Password: ") + password;
}

}  // namespace client_record
