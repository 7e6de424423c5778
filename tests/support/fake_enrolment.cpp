/*
 * Plays the front desk's side of signing up a member: it stores what the desk sends, adds the
 * person to the gym world, records the payment and later prints its receipt. The routes share one
 * EnrolmentBook per gym, captured by each handler that needs it and also kept in a registry, so
 * that the free functions can reach it from the gym alone. Members, receipts and offers are
 * layered over the handlers registered before, which are picked up while the routes are being
 * added; addEnrolmentRoutes therefore has to run after those routes exist. Payments from other
 * desk flows come in through recordDeskPayment and end up in the same receipt route.
 */
#include "support/fake_enrolment.h"

#include "core/wall_clock.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/fake_gym_world.h"
#include "support/fake_owner_model.h"
#include "support/fake_plan_catalogue.h"

#include <QBuffer>
#include <QDate>
#include <QSet>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <memory>

namespace fake {

// Sent with its {{...}} placeholders unfilled. The text holds accented letters as UTF-8 bytes, so
// it has to go through enrolU8 before it enters JSON.
const char* const kEnrolmentWaiverTemplate =
    "LIBERATORIA DI RESPONSABILITÀ E CONSENSO INFORMATO\n\n"
    "Io sottoscritto {{nome}} {{cognome}}, nato a {{luogo_nascita}} il {{data_nascita}}, codice fiscale "
    "{{codice_fiscale}}, residente in {{indirizzo_residenza}}, telefono {{telefono}}, e-mail {{email}},\n\n"
    "dichiaro di essere in buono stato di salute e di esonerare la palestra da ogni responsabilità per danni "
    "derivanti da un uso improprio delle attrezzature. Dichiaro inoltre di aver letto il regolamento interno e "
    "l'informativa sul trattamento dei dati personali, che accetto.\n\n"
    "Documento: {{tipo_documento}} n. {{numero_documento}}, scadenza {{data_scadenza_documento}}.";

namespace {

// What one gym's enrolment routes remember between calls. The route lambdas and the registry hold
// it by shared pointer, so both see the same lists and counter.
struct EnrolmentBook {
    QList<QJsonObject> received;
    QHash<QString, QList<QJsonObject>> enrolled;  // gym id → the members enrolled here (listed with the desk's)
    // Payment id → what the receipt prints. An enrolment stores "plan", a desk payment may store
    // "description" instead; the receipt route handles both.
    QHash<QString, QJsonObject> payments;
    // Signing token → how many times its status was asked.
    QHash<QString, int> polls;
    // One counter for clients, payments and signing tokens, so the numbers of one kind can have
    // gaps: a first enrolment with a plan takes m-new-1 and pay-enr-2.
    int next = 1;
};

// Keyed by the gym's address. Adding the routes again for the same address replaces the book, so a
// new gym there starts with empty lists.
QHash<FakeGym*, std::shared_ptr<EnrolmentBook>>& enrolmentBooks() {
    static QHash<FakeGym*, std::shared_ptr<EnrolmentBook>> books;
    return books;
}

QString enrolU8(const char* s) { return QString::fromUtf8(s); }

// The gym a desk call is for: the one it names, else the account's first.
QString enrolGymOf(const GymCall& call) {
    // With an account, the header counts only if it names one of the account's gyms; otherwise the
    // first gym is used. Without an account the header is taken as it is, and "g1" stands in when
    // it is empty.
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!call.account) return asked.isEmpty() ? QStringLiteral("g1") : asked;
    if (!asked.isEmpty() && call.account->gymIds.contains(asked)) return asked;
    return call.account->gymIds.value(0, QStringLiteral("g1"));
}

// A plan the gym sells (the catalogue's), nullptr for an unknown or retired one.
const CataloguePlan* deskPlan(const GymCall& call, const QString& id) {
    const CataloguePlan* plan = gymPlanById(enrolGymOf(call), id);
    return plan && plan->active ? plan : nullptr;
}

// The gym's offers for a new member (the owner's active ones; any plan, or
// the plan named), as the desk's offer tiles read them.
QJsonArray deskOffers(FakeGym& gym, const QString& gymId, const CataloguePlan* only = nullptr) {
    // Goes through the offers of each plan twice: the first pass keeps those whose "plan_id" is
    // text, the second those without one. An offer for any plan turns up under several plans, so
    // seen lets each id through once.
    QJsonArray out;
    const WorldGym& g = gym.world().gym(gymId);
    QSet<QString> seen;
    // The offers bound to a plan first, then those for any plan.
    for (const bool anyPlan : {false, true}) {
        for (const CataloguePlan& plan : g.plans) {
            if (only && plan.id != only->id) continue;
            for (const QJsonObject& o : applicableOffers(g, plan, true)) {
                const QString id = o.value("id").toString();
                if (seen.contains(id) || o.value("plan_id").isString() == anyPlan) continue;
                seen.insert(id);
                out.append(QJsonObject{{"id", id}, {"offer_id", id}, {"plan_id", o.value("plan_id")}, {"title", o.value("title")},
                                       {"discount_type", o.value("discount_type")}, {"discount_value", o.value("discount_value")}});
            }
        }
    }
    return out;
}

// Works in whole cents. The rounding matters because 19.99 * 100 is slightly below 1999 as a
// double, and a plain cast would lose a cent.
double deskDiscounted(const QJsonObject& offer, double price) {
    return double(offerDiscountedCents(offer, std::llround(price * 100))) / 100.0;
}

// The buffer writes straight into out, so the bytes are there as soon as save returns.
QByteArray enrolImageBytes(const QImage& image, const char* format) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return out;
}

// A signature as the phone's signing page sends it: a PNG of ink strokes.
QString phoneSignatureData() {
    // A new QImage holds undefined pixels, so it is filled with white before any stroke is drawn.
    QImage image(600, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path(QPointF(60, 140));
    path.cubicTo(QPointF(110, 30), QPointF(160, 170), QPointF(210, 90));
    path.cubicTo(QPointF(250, 40), QPointF(290, 160), QPointF(340, 110));
    path.cubicTo(QPointF(380, 70), QPointF(430, 150), QPointF(540, 80));
    p.drawPath(path);
    // The painter is still in scope when the image is encoded, so painting is ended by hand first.
    p.end();
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(enrolImageBytes(image, "PNG").toBase64());
}

// The receipt number of a payment recorded here: "pay-enr-7" is "7/<year>".
QString receiptNumberOf(const QString& paymentId) {
    // The serial is whatever follows the last dash, so "pay-desk-12" gives 12 as well. The year is
    // that of the clock when the receipt is printed; it is not stored with the payment.
    const QString serial = paymentId.section(QLatin1Char('-'), -1);
    return serial + QLatin1Char('/') + QString::number(core::currentDateTime().date().year());
}

// The desk's way of paying, in words.
QString paymentMethodWords(const QString& method) {
    // An unknown method is printed as it was sent, an empty one as a dash.
    if (method == QLatin1String("cash")) return QStringLiteral("contanti");
    if (method == QLatin1String("pos")) return QStringLiteral("POS bancario");
    if (method == QLatin1String("card") || method == QLatin1String("stripe")) return QStringLiteral("carta");
    if (method == QLatin1String("bank_transfer") || method == QLatin1String("transfer")) return QStringLiteral("bonifico");
    return method.isEmpty() ? QStringLiteral("—") : method;
}

}  // namespace

// Gives an empty list for a gym whose enrolment routes were not added.
QList<QJsonObject> enrolmentsReceived(FakeGym& gym) {
    const auto it = enrolmentBooks().constFind(&gym);
    return it == enrolmentBooks().constEnd() ? QList<QJsonObject>() : (*it)->received;
}

// Needs addEnrolmentRoutes to have run for this gym; without a book nothing is stored and the id
// comes back empty. The "pay-desk-" prefix keeps these ids apart from "pay-enr-", while both draw
// on the same counter.
QString recordDeskPayment(FakeGym& gym, const QJsonObject& payment) {
    const auto it = enrolmentBooks().constFind(&gym);
    if (it == enrolmentBooks().constEnd()) return {};
    const std::shared_ptr<EnrolmentBook>& book = *it;
    const QString paymentId = QStringLiteral("pay-desk-%1").arg(book->next++);
    book->payments.insert(paymentId, payment);
    return paymentId;
}

void addEnrolmentRoutes(FakeGym& gym) {
    auto book = std::make_shared<EnrolmentBook>();
    // Registered before the routes, so enrolmentsReceived and recordDeskPayment work on the very
    // book the handlers capture.
    enrolmentBooks().insert(&gym, book);

    gym.route("POST", "/api/staff/onboard-client", [&gym, book](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        // Kept before any check, so a test also sees the bodies that are answered with 400.
        book->received.append(body);
        const QString first = body.value("first_name").toString().trimmed();
        const QString last = body.value("last_name").toString().trimmed();
        if (first.isEmpty() || last.isEmpty() || body.value("phone").toString().trimmed().isEmpty())
            return Reply::detail(400, QStringLiteral("Nome, cognome e telefono sono obbligatori"));
        const QString clientId = QStringLiteral("m-new-%1").arg(book->next++);
        QJsonObject reply{{"client_id", clientId}, {"name", QString(first + QLatin1Char(' ') + last)}};
        // The new member is one of the gym's from now on.
        book->enrolled[enrolGymOf(call)].append(QJsonObject{{"id", clientId},
                                                            {"name", QString(first + QLatin1Char(' ') + last)},
                                                            {"username", body.value("username").toString()},
                                                            {"email", body.value("email").toString()},
                                                            {"phone", body.value("phone").toString()},
                                                            {"status", "active"}});
        // For someone who already has an account no password is made, and the username is the same
        // fixed one whatever user id was sent.
        if (body.contains("existing_user_id")) {
            reply.insert("existing_account", true);
            reply.insert("username", QStringLiteral("giulia.ferri"));
        } else {
            const QString username = body.value("username").toString().trimmed();
            if (username.isEmpty()) return Reply::detail(400, QStringLiteral("Username obbligatorio"));
            reply.insert("existing_account", false);
            reply.insert("username", username);
            // The counter has already moved past the client id, so the number in the password
            // differs from one enrolment to the next.
            reply.insert("temporary_password", QStringLiteral("Mv-%1-Kq7").arg(4200 + book->next));
        }
        // The new client is a member of the gym from now on, for every role.
        {
            WorldGym& g = gym.world().gym(enrolGymOf(call));
            WorldMember m;
            m.id = clientId;
            m.firstName = first;
            m.lastName = last;
            m.username = reply.value("username").toString();
            m.email = body.value("email").toString();
            m.phone = body.value("phone").toString().trimmed();
            m.birthDate = QDate::fromString(body.value("date_of_birth").toString(), Qt::ISODate);
            // Only "M" or "male", in exactly that case, makes the member male; a missing gender
            // counts as female.
            m.female = body.value("gender").toString() != QLatin1String("M") && body.value("gender").toString() != QLatin1String("male");
            m.joined = g.today;
            m.visitPercent = 0;
            // The mere presence of "signature_data" is enough; without it the "waiver_signed" flag
            // decides.
            m.waiverSigned = body.contains("signature_data") || body.value("waiver_signed").toBool();
            // The plan must be started on the member the gym stores, which addMember returns; m is
            // only the local draft.
            WorldMember& added = g.addMember(m);
            if (const CataloguePlan* plan = deskPlan(call, body.value("plan_id").toString())) g.startPlan(added, g.planIndexOf(plan->id), g.today);
        }
        // An unknown, retired or missing plan records no payment, and the reply then has neither
        // "payment_id" nor a receipt address.
        if (const CataloguePlan* plan = deskPlan(call, body.value("plan_id").toString())) {
            // The full price stands unless the sent "offer_id" matches one of the desk's offers.
            double amount = plan->priceEuros();
            for (const QJsonValue& v : deskOffers(gym, enrolGymOf(call)))
                if (v.toObject().value("offer_id").toString() == body.value("offer_id").toString())
                    amount = deskDiscounted(v.toObject(), plan->priceEuros());
            const QString paymentId = QStringLiteral("pay-enr-%1").arg(book->next++);
            book->payments.insert(paymentId, QJsonObject{{"client", QString(first + QLatin1Char(' ') + last)},
                                                         {"plan", plan->name},
                                                         {"amount", amount},
                                                         {"method", body.value("payment_method").toString()}});
            reply.insert("payment_id", paymentId);
            reply.insert("ricevuta_pdf_url", QString(QStringLiteral("/api/owner/payments/") + paymentId + QStringLiteral("/ricevuta-pdf")));
        }
        return Reply::json(reply);
    });

    // The gym's members include the ones enrolled here.
    FakeGym::RouteHandler earlierMembers = gym.routeHandler("GET", "/api/staff/members");
    // Replaces the members route but asks the earlier handler first. A reply other than 200 is
    // passed on untouched, as is the list of a gym with nobody enrolled here.
    gym.route("GET", "/api/staff/members", [book, earlierMembers](const GymCall& call) {
        Reply reply = earlierMembers ? earlierMembers(call) : Reply::json(QJsonArray());
        const QList<QJsonObject> enrolled = book->enrolled.value(enrolGymOf(call));
        if (reply.status != 200 || enrolled.isEmpty()) return reply;
        QJsonArray members = QJsonDocument::fromJson(reply.body).array();
        for (const QJsonObject& m : enrolled) members.append(m);
        return Reply::json(members);
    });

    const QString receiptPattern = QStringLiteral("/api/owner/payments/:paymentId/ricevuta-pdf");
    FakeGym::RouteHandler earlierReceipt = gym.routeHandler("GET", receiptPattern);
    gym.route("GET", receiptPattern, [book, earlierReceipt](const GymCall& call) {
        // Payments this book does not know go to the earlier receipt handler, so its receipts keep
        // working; 404 is answered only when there was none.
        const auto it = book->payments.constFind(call.param("paymentId"));
        if (it == book->payments.constEnd())
            return earlierReceipt ? earlierReceipt(call) : Reply::detail(404, QStringLiteral("Pagamento non trovato"));
        const QJsonObject p = *it;
        // The receipt's own number, as a person reads it (never the payment's id).
        const QList<QString> lines{QStringLiteral("Ricevuta sportiva n. ") + receiptNumberOf(call.param("paymentId")),
                                   QStringLiteral("Cliente: ") + p.value("client").toString(),
                                   p.contains("description") ? p.value("description").toString()
                                                             : QStringLiteral("Iscrizione · ") + p.value("plan").toString(),
                                   QStringLiteral("Pagamento: ") + paymentMethodWords(p.value("method").toString()),
                                   QStringLiteral("Totale: ") + QString::number(p.value("amount").toDouble(), 'f', 2).replace('.', ',') +
                                       QStringLiteral(" €")};
        return Reply::text(receiptPdfBytes(lines, 420, 595), 200, "application/pdf");
    });

    FakeGym::RouteHandler earlierOffers = gym.routeHandler("GET", "/api/owner/offers/applicable");
    gym.route("GET", "/api/owner/offers/applicable", [&gym, earlierOffers](const GymCall& call) {
        const std::optional<QString> planId = call.request.queryValue("plan_id");
        // A call with none of the three queries is the desk asking for its offer tiles; it gets
        // the offers without any computed price.
        const bool bare = !planId && !call.request.queryValue("appointment_id") && !call.request.queryValue("amount");
        if (bare) return Reply::json(QJsonObject{{"offers", deskOffers(gym, enrolGymOf(call))}});
        // A member's renewal (it names the client) takes the gym's offers for members, answered before.
        const bool newMember = !call.request.queryValue("client_id");
        // Stays null for a renewal, for a call without a plan and for a plan that is not on sale;
        // all three go to the earlier handler.
        const CataloguePlan* plan = planId && newMember ? deskPlan(call, *planId) : nullptr;
        if (!plan) return earlierOffers ? earlierOffers(call) : Reply::json(QJsonObject{{"offers", QJsonArray()}});
        QJsonArray out;
        for (const QJsonValue& v : deskOffers(gym, enrolGymOf(call))) {
            QJsonObject o = v.toObject();
            const QJsonValue forPlan = o.value("plan_id");
            // A null "plan_id" marks an offer for any plan, so it stays; one bound to another plan
            // is left out.
            if (!forPlan.isNull() && forPlan.toString() != *planId) continue;
            o.insert("plan_price", plan->priceEuros());
            o.insert("discounted_price", deskDiscounted(o, plan->priceEuros()));
            out.append(o);
        }
        return Reply::json(QJsonObject{{"offers", out}});
    });

    gym.route("GET", "/api/staff/waiver-template", [](const GymCall&) {
        return Reply::json(QJsonObject{{"id", 1}, {"title", "Liberatoria e consenso informato"}, {"waiver_text", enrolU8(kEnrolmentWaiverTemplate)}});
    });
    gym.route("POST", "/api/staff/signing-session", [book](const GymCall&) {
        const QString token = QStringLiteral("sig-%1").arg(book->next++);
        return Reply::json(QJsonObject{{"url", QString(QStringLiteral("https://app.movara.it/firma/") + token)}, {"token", token}});
    });
    gym.route("GET", "/api/staff/signing-session/:id/status", [book](const GymCall& call) {
        // The count starts at 0 for a token not seen yet, so polls one and two answer "pending"
        // and the third, like each later one, answers "signed".
        const int n = ++book->polls[call.param("id")];
        if (n < 3) return Reply::json(QJsonObject{{"status", "pending"}});
        return Reply::json(QJsonObject{{"status", "signed"}, {"signature_data", phoneSignatureData()}});
    });
}

}  // namespace fake
