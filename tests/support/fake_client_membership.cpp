/*
 * Keeps one in-memory store of memberships, payments, receipts, certificates and card checkouts
 * for each fake gym, and registers the routes that read and change it. Handlers that work on the
 * signed-in member's record reach it through memberOf, which writes the demo client's history on
 * the first visit. A card renewal takes two steps: the renew route only notes a checkout under a
 * new session id, and the POST from that checkout's page starts the membership and adds its
 * payment and receipt. The route lambdas and memberStores share the same store, so
 * memberRenewalCheckouts sees what the routes have done.
 */
#include "support/fake_client_membership.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"
#include "support/fake_plan_catalogue.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QUuid>
#include <memory>
#include <optional>

namespace fake {

namespace {

const QString kMemberDemoClient = QStringLiteral("demo.client");
// Where the demo certificate is stored: a path on the backend, not a full address.
const QString kDemoCertificatePath = QStringLiteral("/demo/medical/certificato-giulia-rossi.jpg");

// A plan by id in any demo gym's catalogue (the ids name their gym), with
// the gym it belongs to; nullptr when no gym sells it.
const CataloguePlan* memberPlanById(const QString& id, QString* gymId = nullptr) {
    // The gym is the part of the id before "-plan-": "g1-plan-open-1m" gives "g1". An id without
    // that separator comes back whole from section(), which is why gym == id means that no gym is
    // named. The caller's gymId is written only when the plan is found.
    const QString gym = id.section(QStringLiteral("-plan-"), 0, 0);
    const CataloguePlan* plan = gym.isEmpty() || gym == id ? nullptr : gymPlanById(gym, id);
    if (plan && gymId) *gymId = gym;
    return plan;
}

// A plain value: buying a plan replaces it as a whole, cancelling changes it in place, and leaving
// its gym drops it. The plan is held by id and looked up again when the JSON is built.
struct Membership {
    QString id;
    QString gymId;
    QString planId;
    QString status = QStringLiteral("active");
    bool cancelAtPeriodEnd = false;
    QDateTime periodEnd;
};

// A member has at most one membership and one certificate at a time, while payments and receipts
// pile up at the front of their lists. "seeded" tells a record that was already visited from one
// the hash has just created.
struct MemberRecord {
    std::optional<Membership> membership;
    QList<QJsonObject> payments;  // newest first; "gym_id" says whose
    QList<QJsonObject> receipts;  // newest first
    std::optional<QJsonObject> certificate;
    bool seeded = false;
};

// Made by the renew route and marked paid by the payment page. It stays in the store afterwards,
// so the page can still say that the payment was completed.
struct MemberCheckout {
    QString userId;
    QString planId;
    bool paid = false;
};

// "next" is one counter for bought memberships and uploaded certificates alike, so the numbers of
// one kind may have gaps: a purchase, a certificate and a second purchase give sub_1, cert-2 and
// sub_3.
struct MemberStore {
    QHash<QString, MemberRecord> members;  // by user id
    QHash<QString, MemberCheckout> checkouts;
    int next = 1;
};

QString memberStamp(const QDateTime& t) { return t.toUTC().toString(Qt::ISODate); }

// Takes the host from the request, so the links lead back to the address and port the client
// really used. Without a Host header the result has no port.
QString memberOrigin(const GymCall& call) {
    return QStringLiteral("http://") + QString::fromLatin1(call.request.header("host").value_or("127.0.0.1"));
}

// The amount is in euros and the times are ISO text in UTC, unlike memberReceipt, which counts in
// cents and epoch seconds. A pending payment has no "paid_at" key at all; a paid one gets it 42
// seconds after its creation.
QJsonObject memberPayment(const QString& id, const QString& gymId, double euro, const QDateTime& at, bool paid) {
    QJsonObject p{{"id", id}, {"gym_id", gymId}, {"amount", euro}, {"currency", "eur"},
                  {"status", paid ? "paid" : "pending"}, {"created_at", memberStamp(at)}};
    if (paid) p.insert("paid_at", memberStamp(at.addSecs(42)));
    return p;
}

// Holds no "receipt_url": that depends on the host of each request, so the receipts route adds it
// when it answers.
QJsonObject memberReceipt(const QString& id, const QDateTime& at, qint64 cents, const QString& code, const QString& description) {
    return {{"id", id}, {"created", at.toSecsSinceEpoch()}, {"amount_cents", cents}, {"currency", "eur"},
            {"receipt_code", code}, {"description", description}};
}

// The demo client's months at the gym: the membership renews on the same
// day every month; the latest charge is still waiting for the bank.
void seedDemoMember(MemberRecord& r) {
    const QDateTime now = core::currentDateTimeUtc();
    const QDate today = now.date();
    const QDate renewal = today.addDays(18);
    // Dereferenced without a check, so the catalogue must keep a plan with this id for gym g1.
    const CataloguePlan& open = *memberPlanById(QStringLiteral("g1-plan-open-1m"));
    r.membership = Membership{QStringLiteral("sub_g1_giulia"), QStringLiteral("g1"), open.id,
                              QStringLiteral("active"), false, QDateTime(renewal, QTime(0, 0), Qt::UTC)};
    static const char* const kMonths[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                          "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
    for (int i = 0; i < 7; ++i) {
        // Each date is counted from the renewal day and not from the previous charge, so a short
        // month does not shift the others: a renewal on 31 March gives 28 or 29 February, then 31
        // January. The first one (i = 0) lies 10 to 13 days before today and is the pending
        // charge; the ids run from pay-g1-7 down to pay-g1-1.
        const QDateTime at(renewal.addMonths(-1 - i), QTime(9, 15), Qt::UTC);
        r.payments.append(memberPayment(QStringLiteral("pay-g1-%1").arg(7 - i), QStringLiteral("g1"), open.priceEuros(), at, i != 0));
    }
    for (int i = 0; i < 6; ++i) {
        // Starts two months before the renewal because the charge of one month before is still
        // pending and has no receipt yet. Receipt i therefore belongs to payment i + 1 and is
        // stamped a minute after it. The ids run from rc-20 to rc-15 and the codes end in 0120 to
        // 0115.
        const QDateTime at(renewal.addMonths(-2 - i), QTime(9, 16), Qt::UTC);
        r.receipts.append(memberReceipt(QStringLiteral("rc-%1").arg(20 - i), at, open.priceCents,
                                        QStringLiteral("RC-%1-%2").arg(at.date().year()).arg(120 - i, 4, 10, QLatin1Char('0')),
                                        QStringLiteral("Abbonamento ") + open.name + QStringLiteral(" · ") +
                                            QString::fromLatin1(kMonths[at.date().month() - 1])));
    }
    // The pilates plan with Sara, bought in the app.
    const QDateTime pilates(today.addDays(-18), QTime(18, 40), Qt::UTC);
    // Goes to the front because 18 days ago is later than the newest monthly receipt, which is at
    // least 41 days old; the list stays newest first.
    r.receipts.insert(0, memberReceipt(QStringLiteral("rc-31"), pilates, 3900, QStringLiteral("RC-%1-0131").arg(pilates.date().year()),
                                       QStringLiteral("Pilates posturale · Sara Colombo")));
    r.certificate = QJsonObject{{"id", "cert-giulia-1"},
                                {"approval_status", "approved"},
                                {"status", "expiring"},
                                {"expiration_date", today.addDays(21).toString(Qt::ISODate)},
                                {"filename", "certificato-giulia-rossi.jpg"},
                                {"file_url", kDemoCertificatePath}};
}

// Creates the record if the user has none. The reference points into the hash, so it must not be
// kept across an insertion of another member. The flag is set for every account, but only the demo
// client's record gets any content.
MemberRecord& memberOf(MemberStore& s, const GymCall& call) {
    MemberRecord& r = s.members[call.account->userId];
    if (!r.seeded) {
        r.seeded = true;
        if (call.account->username == kMemberDemoClient) seedDemoMember(r);
    }
    return r;
}

QJsonValue membershipJson(const Membership& m) {
    QJsonObject out{{"id", m.id},
                    {"gym_id", m.gymId},
                    {"status", m.status},
                    {"cancel_at_period_end", m.cancelAtPeriodEnd},
                    {"current_period_end", memberStamp(m.periodEnd)},
                    {"trial_end", QJsonValue::Null}};
    // A membership whose plan is not in the catalogue is still answered, only without the "plan"
    // key.
    if (const CataloguePlan* p = memberPlanById(m.planId)) out.insert("plan", memberPlanJson(*p));
    return out;
}

// Title and body go into the page as they are, so they must already be valid HTML text.
QByteArray legalPage(const char* title, const char* body) {
    return QByteArray("<!doctype html><html lang=\"it\"><meta charset=\"utf-8\"><title>") + title + " · Movara</title><h1>" + title +
           "</h1><p>" + body + "</p></html>";
}

// Draws text with QPainter, which needs a running QGuiApplication for its fonts. The painter holds
// its own copy of the font, so setFont is called again after each change of size.
QByteArray demoCertificateJpeg() {
    QImage page(1240, 1754, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    QFont font = p.font();
    font.setPixelSize(56);
    p.setFont(font);
    p.setPen(QColor(20, 40, 80));
    p.drawText(QRect(80, 120, 1080, 120), Qt::AlignLeft, QStringLiteral("Certificato di idoneità sportiva"));
    font.setPixelSize(34);
    p.setFont(font);
    p.drawText(QRect(80, 300, 1080, 600), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Si certifica che Giulia Rossi non presenta controindicazioni alla pratica di attività "
                              "sportiva non agonistica.\n\nDott. Luca Moretti — Medicina dello sport"));
    // Painting has to be finished before the image is read for saving.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "JPEG", 80);
    return bytes;
}

}  // namespace

namespace {

// Keyed by the gym's address. If a later gym is built at the same address, registering its routes
// replaces the old entry, so it starts with an empty store.
QHash<const FakeGym*, std::shared_ptr<MemberStore>>& memberStores() {
    // Kept to the very end of the process, as the gym's other demo states.
    static auto* stores = new QHash<const FakeGym*, std::shared_ptr<MemberStore>>;
    return *stores;
}

}  // namespace

// The result is a copy in the hash's order, which is not the order of creation; callers should
// look for a session id or a user and not rely on positions. A gym whose membership routes were
// never added gives an empty list.
QList<MemberRenewalCheckout> memberRenewalCheckouts(const FakeGym& gym) {
    QList<MemberRenewalCheckout> out;
    const std::shared_ptr<MemberStore> store = memberStores().value(&gym);
    if (!store) return out;
    for (auto it = store->checkouts.constBegin(); it != store->checkouts.constEnd(); ++it)
        out.append(MemberRenewalCheckout{it.key(), it->userId, it->planId, it->paid});
    return out;
}

void addClientMembershipRoutes(FakeGym& gym) {
    auto s = std::make_shared<MemberStore>();
    memberStores().insert(&gym, s);

    gym.route("GET", "/api/client/subscription/:gymId", [s](const GymCall& call) {
        MemberRecord& r = memberOf(*s, call);
        // A membership at another gym counts as none here. One that was cancelled at once is still
        // returned, with the status "canceled".
        if (!r.membership || r.membership->gymId != call.param("gymId")) return Reply::json(QJsonValue::Null);
        return Reply::json(membershipJson(*r.membership));
    });
    gym.route("GET", "/api/client/subscription-plans/:gymId", [](const GymCall& call) {
        QJsonArray plans;
        for (const CataloguePlan& p : gymPlansOnSale(call.param("gymId"))) plans.append(memberPlanJson(p));
        return Reply::json(plans);
    });
    gym.route("POST", "/api/client/subscription/renew-via-stripe", [s](const GymCall& call) {
        const QString planId = call.request.jsonObject().value(QLatin1String("plan_id")).toString();
        QString gymId;
        const CataloguePlan* plan = memberPlanById(planId, &gymId);
        // An unknown plan, one no longer active and one of a gym the account does not belong to
        // get the same 404.
        if (!plan || !plan->active || !call.account->gymIds.contains(gymId))
            return Reply::detail(404, QStringLiteral("Piano non trovato"));
        const QString sid = QStringLiteral("cs_member_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        // Nothing changes for the member yet: the membership they have goes on until the page is
        // paid.
        s->checkouts.insert(sid, MemberCheckout{call.account->userId, planId});
        return Reply::json(QJsonObject{{"checkout_url", QString(memberOrigin(call) + QStringLiteral("/demo/member-checkout/") + sid)},
                                       {"session_id", sid}});
    });
    // The checkout page on loopback: "Paga" starts the membership as the payment provider's webhook would.
    gym.route(
        "GET", "/demo/member-checkout/:sid",
        [s](const GymCall& call) {
            const auto it = s->checkouts.constFind(call.param("sid"));
            if (it == s->checkouts.constEnd())
                return Reply::text("<!doctype html><p>Link non valido.</p>", 404, "text/html; charset=utf-8");
            const CataloguePlan* plan = memberPlanById(it->planId);
            // The price is shown the Italian way, with two decimals and a comma: 49 becomes
            // "49,00". If the plan cannot be found, the page falls back to a general title and
            // "0,00".
            QByteArray html = "<!doctype html><html lang=\"it\"><meta charset=\"utf-8\"><title>Pagamento</title><h1>" +
                              (plan ? plan->name.toUtf8() : QByteArray("Abbonamento")) + "</h1><p>" +
                              QString::number(plan ? plan->priceEuros() : 0.0, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')).toUtf8() +
                              " &euro;</p>";
            if (it->paid) html += "<p>Pagamento completato.</p>";
            else html += "<form method=\"post\" action=\"/demo/member-checkout/" + call.param("sid").toUtf8() +
                         "/pay\"><button type=\"submit\">Paga</button></form>";
            return Reply::text(html + "</html>", 200, "text/html; charset=utf-8");
        },
        GymAccess::open);
    gym.route(
        "POST", "/demo/member-checkout/:sid/pay",
        [s](const GymCall& call) {
            auto it = s->checkouts.find(call.param("sid"));
            // A checkout can be paid once. A second POST is answered like an unknown link, so it
            // adds neither a payment nor a new period.
            if (it == s->checkouts.end() || it->paid) return Reply::text("<!doctype html><p>Link non valido.</p>", 404, "text/html");
            it->paid = true;
            QString gymId;
            const CataloguePlan* plan = memberPlanById(it->planId, &gymId);
            MemberRecord& r = s->members[it->userId];
            // The record is taken straight from the hash, by the checkout's user, because this
            // page does not use call.account. Marking it as seeded keeps a later memberOf from
            // writing the demo history over the membership just bought.
            r.seeded = true;
            const QDateTime now = core::currentDateTimeUtc();
            const int n = s->next++;
            // Replaces whatever membership was there, and the new period runs from now: days left
            // on the old one are not added. With n = 1 the purchase gives sub_1, pay-1, rc-new-1
            // and a receipt code ending in 901.
            r.membership = Membership{QStringLiteral("sub_%1").arg(n), gymId, it->planId,
                                      QStringLiteral("active"), false, now.addMonths(plan->months)};
            r.payments.prepend(memberPayment(QStringLiteral("pay-%1").arg(n), r.membership->gymId, plan->priceEuros(), now, true));
            r.receipts.prepend(memberReceipt(QStringLiteral("rc-new-%1").arg(n), now, plan->priceCents,
                                             QStringLiteral("RC-%1-%2").arg(now.date().year()).arg(900 + n),
                                             QStringLiteral("Abbonamento ") + plan->name));
            return Reply::text("<!doctype html><p>Pagamento completato.</p>", 200, "text/html; charset=utf-8");
        },
        GymAccess::open);
    gym.route("POST", "/api/client/cancel-subscription", [s](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        MemberRecord& r = memberOf(*s, call);
        if (!r.membership || r.membership->id != body.value(QLatin1String("subscription_id")).toString())
            return Reply::detail(404, QStringLiteral("Abbonamento non trovato"));
        // Both ways end with cancel_at_period_end set. Without this flag the status stays "active"
        // and the period end is untouched, so the member keeps the time already paid for.
        if (body.value(QLatin1String("cancel_immediately")).toBool()) {
            r.membership->status = QStringLiteral("canceled");
            r.membership->periodEnd = core::currentDateTimeUtc();
        }
        r.membership->cancelAtPeriodEnd = true;
        return Reply::json(QJsonObject{{"status", "ok"}, {"cancel_at_period_end", true}});
    });
    gym.route("POST", "/api/client/leave-gym", [s, &gym](const GymCall& call) {
        GymAccount* a = gym.accountById(call.account->userId);
        if (!a || a->gymIds.isEmpty()) return Reply::detail(400, QStringLiteral("Non sei iscritto a nessuna palestra"));
        MemberRecord& r = memberOf(*s, call);
        // Must come before removeFirst, which takes away the id it compares with. Only a
        // membership at the gym being left is dropped; payments, receipts and the certificate stay
        // in the record.
        if (r.membership && r.membership->gymId == a->gymIds.first()) r.membership.reset();
        a->gymIds.removeFirst();
        return Reply::json(QJsonObject{{"status", "ok"}});
    });
    gym.route("GET", "/api/client/payment-history/:gymId", [s](const GymCall& call) {
        QJsonArray out;
        for (const QJsonObject& p : memberOf(*s, call).payments)
            if (p.value(QLatin1String("gym_id")).toString() == call.param("gymId")) out.append(p);
        return Reply::json(out);
    });
    gym.route("GET", "/api/client/receipts", [s](const GymCall& call) {
        QJsonArray out;
        // Each receipt is copied on purpose: the address added below belongs to this request and
        // must not end up in the store.
        for (QJsonObject receipt : memberOf(*s, call).receipts) {
            receipt.insert("receipt_url", QString(memberOrigin(call) + QStringLiteral("/demo/receipts/") +
                                                  receipt.value(QLatin1String("id")).toString()));
            out.append(receipt);
        }
        return Reply::json(out);
    });
    gym.route(
        "GET", "/demo/receipts/:id",
        [s](const GymCall& call) {
            // The address carries only the receipt's id, so the search goes through the members'
            // records and the first match wins. Ids must therefore differ between members: bought
            // receipts take theirs from the shared counter, with a prefix the demo ones do not
            // have.
            for (const MemberRecord& r : std::as_const(s->members))
                for (const QJsonObject& receipt : r.receipts)
                    if (receipt.value(QLatin1String("id")).toString() == call.param("id")) {
                        const QByteArray html =
                            "<!doctype html><html lang=\"it\"><meta charset=\"utf-8\"><title>Ricevuta</title><h1>Ricevuta " +
                            receipt.value(QLatin1String("receipt_code")).toString().toUtf8() + "</h1><p>" +
                            receipt.value(QLatin1String("description")).toString().toHtmlEscaped().toUtf8() + "</p></html>";
                        return Reply::text(html, 200, "text/html; charset=utf-8");
                    }
            return Reply::text("<!doctype html><p>Ricevuta non trovata.</p>", 404, "text/html; charset=utf-8");
        },
        GymAccess::open);

    // The medical certificate: the one on file, and a new one stored through a signed URL.
    gym.route("GET", "/api/medical/certificate", [s](const GymCall& call) {
        const MemberRecord& r = memberOf(*s, call);
        return Reply::json(QJsonObject{{"certificate", r.certificate ? QJsonValue(*r.certificate) : QJsonValue(QJsonValue::Null)}});
    });
    gym.route("POST", "/api/medical/certificate/complete", [s](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString objectPath = body.value(QLatin1String("object_path")).toString();
        const QString expiry = body.value(QLatin1String("expiration_date")).toString();
        const QDate expiryDay = QDate::fromString(expiry, Qt::ISODate);
        if (objectPath.isEmpty()) return Reply::detail(422, QStringLiteral("object_path obbligatorio"));
        // The expiry day itself is still accepted: a certificate that expires today passes, one
        // that expired yesterday gets the 400. Text that is not an ISO date gives an invalid QDate
        // and ends here too.
        if (!expiryDay.isValid() || expiryDay < core::currentDate())
            return Reply::detail(400, QStringLiteral("Data di scadenza non valida"));
        MemberRecord& r = memberOf(*s, call);
        const QString name = body.value(QLatin1String("original_filename")).toString();
        // Replaces the certificate on file; no earlier one is kept. The new one waits for
        // approval, and its address is a path on the backend, as the demo one's is.
        r.certificate = QJsonObject{{"id", QStringLiteral("cert-%1").arg(s->next++)},
                                    {"approval_status", "pending"},
                                    {"status", "valid"},
                                    {"expiration_date", expiry},
                                    {"filename", name.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(name)},
                                    {"file_url", QString(QStringLiteral("/storage/v1/object/public/medical-certificates/") + objectPath)}};
        return Reply::json(QJsonObject{{"status", "ok"}, {"certificate", *r.certificate}});
    });
    gym.route(
        "GET", "/demo/medical/:file",
        [](const GymCall& call) {
            // Compares the whole path, so only the demo certificate's file name is served. The
            // image is drawn at the first such request and kept for the later ones.
            if (QLatin1String("/demo/medical/") + call.param("file") != kDemoCertificatePath)
                return Reply::json(QJsonObject{{"error", "not found"}}, 404);
            static const QByteArray jpeg = demoCertificateJpeg();
            return Reply::text(jpeg, 200, "image/jpeg");
        },
        GymAccess::open);

    // The legal pages the privacy sheet links to.
    const struct {
        const char* path;
        const char* title;
        const char* body;
    } legal[] = {
        {"/privacy", "Privacy Policy", "Trattiamo i tuoi dati solo per offrirti il servizio della tua palestra."},
        {"/terms", "Termini di Servizio", "Le regole di utilizzo della piattaforma Movara."},
        {"/cookies", "Cookie Policy", "Usiamo solo i cookie tecnici necessari all'accesso."},
    };
    for (const auto& page : legal) {
        const QByteArray html = legalPage(page.title, page.body);
        // The page is captured by value because "html" ends with each turn of the loop, while the
        // route goes on using it.
        gym.route("GET", QString::fromLatin1(page.path), [html](const GymCall&) { return Reply::text(html, 200, "text/html; charset=utf-8"); },
                  GymAccess::open);
    }
}

}  // namespace fake
