/*
 * Adds the desk's day-pass routes to the fake gym: configuration, visitor search and sale. The
 * first two build their answers afresh from the fixed tables here, while a sale also counts passes
 * by phone in a book that lives as long as its handler. The sale route checks the request, runs
 * the handler that held the same path before, and then writes its own fields over that answer.
 * That earlier handler is looked up once, at registration, so the routes it belongs to must be
 * added before these.
 */
#include "support/fake_day_pass.h"

#include "core/wall_clock.h"
#include "support/fake_backend.h"
#include "support/fake_enrolment.h"
#include "support/fake_gym.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <memory>

namespace fake {

namespace {

QString dpU8(const char* s) { return QString::fromUtf8(s); }

// The {{...}} marks are sent as they stand: the configuration route fills none of them in.
const char* const kDailyWaiver =
    "LIBERATORIA PER L'ACCESSO GIORNALIERO\n\n"
    "Io sottoscritto {{nome}} {{cognome}}, nato il {{data_nascita}}, telefono {{telefono}}, accedo oggi alla palestra "
    "con l'ingresso «{{tipo_ingresso}}» al prezzo di {{prezzo_ingresso}}.\n\n"
    "Dichiaro di essere in buono stato di salute e di non avere controindicazioni all'attività fisica; conosco i "
    "rischi dell'allenamento e mi impegno a rispettare il regolamento interno e le indicazioni dello staff.\n\n"
    "Approvo espressamente le clausole di limitazione della responsabilità della palestra (artt. 1341 e 1342 c.c.) e "
    "acconsento al trattamento dei miei dati per la sola gestione dell'ingresso di oggi.";

// The header wins over the account. Without it, an account whose own id is a gym's stands for that
// gym, then comes the first gym in its list, and "g1" is the last resort, so the result is never
// missing.
QString dpGymOf(FakeGym& gym, const GymCall& call) {
    if (const auto header = call.request.header("x-gym-id")) return QString::fromUtf8(*header);
    if (call.account) {
        if (gym.gymById(call.account->userId)) return call.account->userId;
        if (!call.account->gymIds.isEmpty()) return call.account->gymIds.first();
    }
    return QStringLiteral("g1");
}

QJsonArray dpOptions() {
    // The ids mix strings and a number on purpose of the lookup in the sale route, which compares
    // them as text. A price of 0 and a null price differ: the first is sold for free, the second
    // is refused.
    return {QJsonObject{{"id", "dp-single"}, {"name", "Ingresso singolo"}, {"price", 12}},
            QJsonObject{{"id", "dp-course"}, {"name", "Ingresso + corso"}, {"price", 18}},
            QJsonObject{{"id", 8}, {"name", "Prova gratuita"}, {"price", 0}},
            QJsonObject{{"id", "dp-week"}, {"name", "Settimana di prova"}, {"price", QJsonValue()}}};
}

QJsonObject dpConfig(const QString& gymId) {
    QJsonObject config{{"enabled", true},
                       {"configured", true},
                       {"options", dpOptions()},
                       {"iva_rate_effective", 22.0},
                       {"iva_rate_percent", 22},
                       {"iva_rate_auto", true},
                       {"tax_regime_label", gymId == QLatin1String("g2") ? dpU8("ASD") : dpU8("Regime ordinario")},
                       {"waiver", QJsonObject{{"waiver_text", dpU8(kDailyWaiver)}, {"is_custom", false}, {"version", 3}}},
                       {"requires_waiver", true}};
    // For "g2" the key is left out altogether, not sent as null.
    if (gymId != QLatin1String("g2")) config.insert("legal_ack_at", "2026-09-14T10:22:00Z");
    return config;
}

// Counts back from the current date, so the visits stay in the past whenever the tests run. The
// hour is local: dpStamp(12, 18) is 18:15 twelve days ago, written as 16:15 with a "Z" where local
// time is two hours ahead of UTC.
QString dpStamp(int daysAgo, int hour) {
    QDateTime at(core::currentDate().addDays(-daysAgo), QTime(hour, 15));
    return at.toUTC().toString(Qt::ISODate);
}

// The entries differ in which keys are null, empty or absent. The last has no "visits" at all,
// which reads as 0 when a sale adds up earlier visits.
QList<QJsonObject> dpVisitors() {
    return {QJsonObject{{"last_name", "Ricciardi"}, {"first_name", "Emma"}, {"phone", "+39 347 551 2093"},
                        {"email", "emma.ricciardi@example.it"}, {"date_of_birth", "1994-03-18"}, {"fiscal_code", "RCCMME94C58F205K"},
                        {"id_document_type", "carta_identita"}, {"id_document_number", "CA48213KL"}, {"user_id", QJsonValue()},
                        {"visits", 3}, {"last_visit", dpStamp(12, 18)}},
            QJsonObject{{"last_name", "Pace"}, {"first_name", "Leonardo"}, {"phone", "+39 333 904 1187"},
                        {"email", QJsonValue()}, {"date_of_birth", "1988-11-02"}, {"fiscal_code", QJsonValue()},
                        {"id_document_type", QJsonValue()}, {"id_document_number", QJsonValue()},
                        {"user_id", "u-leonardo-pace"}, {"username", "leo.pace"}, {"visits", 1}, {"last_visit", dpStamp(40, 10)}},
            QJsonObject{{"last_name", "Riva"}, {"first_name", "Marta"}, {"phone", ""}, {"date_of_birth", "2001-07-09"}}};
}

// The phone is the key exactly as typed, apart from outer spaces: the same number with other inner
// spacing is counted separately.
struct DayPassBook {
    // Passes sold in this run, by phone.
    QHash<QString, int> soldByPhone;
};

}  // namespace

void addDayPassRoutes(FakeGym& gym) {
    // The sale handler outlives this function, so it shares ownership of the book. The gym is
    // captured as a plain pointer and must outlive its handlers.
    auto book = std::make_shared<DayPassBook>();
    FakeGym* g = &gym;
    gym.route("GET", "/api/staff/day-pass/config", [g](const GymCall& call) { return Reply::json(dpConfig(dpGymOf(*g, call))); });
    gym.route("GET", "/api/staff/day-pass/visitors", [](const GymCall& call) {
        const QString q = call.request.queryValue("q").value_or(QString()).trimmed();
        QJsonArray out;
        // A query shorter than two characters after trimming gets an empty list, not an error.
        if (q.size() >= 2) {
            // Spaces are dropped from both sides of the phone comparison, so "347 551" finds "+39
            // 347 551 2093". Names are compared with the query's spaces kept and one field at a
            // time, so a full name matches nobody.
            const QString digits = QString(q).remove(QLatin1Char(' '));
            for (const QJsonObject& v : dpVisitors()) {
                const bool byName = v.value("last_name").toString().contains(q, Qt::CaseInsensitive) ||
                                    v.value("first_name").toString().contains(q, Qt::CaseInsensitive);
                const bool byPhone = !v.value("phone").toString().isEmpty() &&
                                     v.value("phone").toString().remove(QLatin1Char(' ')).contains(digits);
                if (byName || byPhone) out.append(v);
            }
        }
        return Reply::json(out);
    });
    // Must be read before the next statement registers a new handler for the same method and path.
    FakeGym::RouteHandler earlier = gym.routeHandler("POST", "/api/staff/day-pass");
    gym.route("POST", "/api/staff/day-pass", [g, book, earlier](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const auto text = [&](const char* key) { return body.value(QLatin1StringView(key)).toString().trimmed(); };
        // A value that is not a JSON string reads as empty here, so it is refused like a missing
        // one.
        if (text("first_name").isEmpty() || text("last_name").isEmpty() || text("phone").isEmpty())
            return Reply::detail(400, QStringLiteral("Nome, cognome e telefono sono obbligatori"));
        QJsonObject option;
        for (const QJsonValue& v : dpOptions()) {
            const QJsonValue id = v.toObject().value("id");
            // The numeric id 8 becomes "8", the form in which "option_id" is compared.
            const QString idText = id.isDouble() ? QString::number(id.toInteger()) : id.toString();
            if (idText == body.value("option_id").toString()) option = v.toObject();
        }
        if (option.isEmpty()) return Reply::detail(400, QStringLiteral("Tipo di ingresso non valido"));
        // Both entry checks come before the earlier handler runs, so a refused sale never reaches
        // it.
        if (option.value("price").isNull()) return Reply::detail(400, QStringLiteral("Prezzo dell'ingresso non impostato"));
        Reply base = earlier ? earlier(call) : Reply::json(QJsonObject{});
        QJsonObject pass = QJsonDocument::fromJson(base.body).object();
        const double price = option.value("price").toDouble();
        const QString name = text("first_name") + QLatin1Char(' ') + text("last_name");
        // Counted before this sale is added. For "+39 347 551 2093" the first sale answers 0 + 3 =
        // 3 and the second 1 + 3 = 4.
        int before = book->soldByPhone.value(text("phone"));
        for (const QJsonObject& v : dpVisitors())
            if (!v.value("phone").toString().isEmpty() && v.value("phone").toString() == text("phone")) before += v.value("visits").toInt();
        book->soldByPhone[text("phone")] += 1;
        pass.insert("name", name);
        pass.insert("option_name", option.value("name"));
        pass.insert("price", price);
        pass.insert("payment_method", body.value("payment_method"));
        pass.insert("visits_before", before);
        pass.insert("user_id", body.contains("existing_user_id") ? body.value("existing_user_id") : QJsonValue());
        // A free entry records no payment, and its answer gets neither a payment id nor a receipt
        // address from here.
        if (price > 0) {
            const QString paymentId = recordDeskPayment(
                *g, QJsonObject{{"client", name},
                                {"description", QString(QStringLiteral("Accesso giornaliero: ") + option.value("name").toString())},
                                {"method", body.value("payment_method").toString()},
                                {"amount", price}});
            pass.insert("payment_id", paymentId);
            pass.insert("ricevuta_pdf_url", QString(QStringLiteral("/api/owner/payments/") + paymentId + QStringLiteral("/ricevuta-pdf")));
        }
        return Reply::json(pass);
    });
}

}  // namespace fake
