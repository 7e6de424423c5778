// What the desk sells on the fake backend: a new client's enrolment, the
// plans on sale and the subscriptions by bucket, a plan given to a client,
// a plan change with its preview (paid in cash, or on the reader with a
// payment it confirmed), and the personal-training packs to be paid at the
// desk.
#include "support/fake_desk_demo.h"

#include "support/fake_desk_devices.h"
#include "support/fake_desk_payments.h"
#include "support/fake_plan_catalogue.h"

#include <QJsonArray>
#include <QJsonObject>

namespace fake::desk_demo {

// The plans the desk sells: the gym's catalogue, the owner's own prices.
QJsonArray subscriptionPlans(const QString& gymId) {
    QJsonArray out;
    // The list is rebuilt on every call, and planById and previewCents read it too, so a price
    // shown to the desk and a price charged come from the same catalogue.
    for (const CataloguePlan& p : gymPlansOnSale(gymId)) out.append(deskPlanJson(p));
    return out;
}

// Puts every listed member who has a subscription into exactly one bucket: plan length decides
// first, then the days left may override it. The rows and their counts are built in the same pass,
// so they agree.
QJsonObject subscriptionBuckets(const Desk& desk) {
    QJsonObject lists;
    QJsonObject counts;
    for (const WorldMember* member : desk.listed()) {
        const WorldMember& m = *member;
        const QString id = m.id;
        if (m.subscription.isEmpty()) continue;
        const QString plan = m.planName(desk.world->plans);
        // Negative once the period has ended; 0 means it ends today, which still counts as
        // expiring and not expired.
        const int days = int(desk.world->today.daysTo(m.periodEnd));
        // Null when the member's plan isn't found: the row then carries a null "plan_id" and
        // counts as one month long, so it can still be placed.
        const CataloguePlan* sold = desk.world->planOf(m);
        const int months = sold ? sold->months : 1;
        // A length other than 12, 6 or 3 months falls through to "monthly".
        QString bucket = months == 12 ? QStringLiteral("annual") : months == 6 ? QStringLiteral("semester")
                         : months == 3 ? QStringLiteral("trimester") : QStringLiteral("monthly");
        // The end date wins over the length: a 12-month plan with 10 days left is listed under
        // "expiring", not "annual", and with 15 days left it is back in "annual". Three days past
        // its end it is "expired".
        if (days < 0) bucket = QStringLiteral("expired");
        else if (days <= 14) bucket = QStringLiteral("expiring");
        QJsonObject row{{"id", id},
                        {"name", fullName(m)},
                        {"username", usernameOf(m)},
                        {"email", m.email},
                        {"phone", m.phone.isEmpty() ? QJsonValue() : QJsonValue(m.phone)},
                        {"profile_picture", pictureOf(m)},
                        {"plan_id", sold ? QJsonValue(sold->id) : QJsonValue()},
                        {"plan_name", plan},
                        {"plan_duration_months", months},
                        {"subscription_status", days < 0 ? QStringLiteral("canceled") : m.subscription},
                        {"start_date", m.periodStart.toString(Qt::ISODate)},
                        {"current_period_end", QString(m.periodEnd.toString(Qt::ISODate) + QStringLiteral("T23:30:00Z"))},
                        {"end_date", m.periodEnd.toString(Qt::ISODate)}};
        // The row carries one pair of keys or the other: at days = -3 it gets
        // "days_since_cancellation" 3 and no "days_remaining".
        if (days < 0) {
            row.insert("canceled_at", day(days));
            row.insert("days_since_cancellation", -days);
        } else {
            row.insert("days_remaining", days);
        }
        // QJsonObject hands out the array by value, so the longer list has to be inserted back or
        // the new row would be lost.
        QJsonArray list = lists.value(bucket).toArray();
        list.append(row);
        lists.insert(bucket, list);
        counts.insert(bucket, counts.value(bucket).toInt() + 1);
    }
    // These buckets get an explicit 0 when nobody is in them; "buckets" itself has a key only
    // where at least one row was added.
    for (const char* key : {"annual", "semester", "trimester", "expiring", "expired"})
        if (!counts.contains(QLatin1String(key))) counts.insert(QLatin1String(key), 0);
    return {{"buckets", lists}, {"counts", counts}};
}

// Returns an empty object for an id this gym doesn't sell; callers test isEmpty() and answer 404.
QJsonObject planById(const QString& gymId, const QString& id) {
    for (const QJsonValue& p : subscriptionPlans(gymId))
        if (p.toObject().value("id").toString() == id) return p.toObject();
    return {};
}

// A plan change in cents: the new price, what is left of the current plan, what is due.
struct PreviewCents {
    qint64 price = 0;
    qint64 credit = 0;
    // Price less credit, never below zero.
    qint64 due = 0;
};

PreviewCents previewCents(const Desk& desk, const WorldMember& m, const QJsonObject& plan) {
    PreviewCents p;
    // Rounded, not truncated: 19.99 * 100 comes out just under 1999 as a double, and a plain cast
    // would lose a cent.
    p.price = qRound64(plan.value("price").toDouble() * 100);
    const QString current = m.planName(desk.world->plans);
    qint64 currentPrice = 0;
    int currentDays = 30;
    // The current plan is matched by name among those on sale. Without a match the price stays 0,
    // so there is no credit and the full new price is due.
    for (const QJsonValue& v : subscriptionPlans(desk.gymId))
        if (v.toObject().value("name").toString() == current) {
            currentPrice = qRound64(v.toObject().value("price").toDouble() * 100);
            currentDays = v.toObject().value("duration_days").toInt(30);
        }
    // Clamped at both ends: an expired period gives no negative credit, and a period longer than
    // the plan's duration can't credit more than the plan's price.
    const int left = qBound(0, int(desk.world->today.daysTo(m.periodEnd)), currentDays);
    // Multiplies before dividing, since left / currentDays in integers would be 0 for a partly
    // used plan. The remainder is dropped: 4990 * 10 / 30 gives 1663.
    p.credit = currentDays > 0 ? currentPrice * left / currentDays : 0;
    p.due = qMax<qint64>(0, p.price - p.credit);
    return p;
}

void addSalesRoutes(FakeGym& gym, const DesksPtr& desks) {
    gym.route("POST", "/api/staff/onboard-client", [desks](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        // The first.last form in lower case is used only when the request carries no "username"
        // string.
        const QString username = body.value("username").toString(
            (body.value("first_name").toString() + QLatin1Char('.') + body.value("last_name").toString()).toLower());
        return ok({{"client_id", QStringLiteral("m-%1").arg(desks->of(call).nextId++)},
                   {"username", username},
                   {"temporary_password", "Movara-7315"},
                   {"name", QString(body.value("first_name").toString() + QLatin1Char(' ') + body.value("last_name").toString())}});
    });
    gym.route("GET", "/api/staff/subscription-plans",
              [desks](const GymCall& call) { return Reply::json(subscriptionPlans(desks->of(call).gymId)); });
    gym.route("GET", "/api/staff/subscription-buckets",
              [desks](const GymCall& call) { return Reply::json(subscriptionBuckets(desks->of(call))); });
    gym.route("POST", "/api/staff/subscribe-client", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QJsonObject body = call.request.jsonObject();
        const QJsonObject plan = planById(desk.gymId, body.value("plan_id").toString());
        if (plan.isEmpty()) return Reply::detail(404, QStringLiteral("Piano non trovato"));
        const QString id = body.value("client_id").toString();
        // Looked up after the plan, so an unknown plan is refused before a member is fetched for
        // changing.
        WorldMember* m = desk.memberToChange(id);
        if (!m) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
        desk.world->startPlan(*m, desk.world->planIndexOf(plan.value("id").toString()), desk.world->today);
        return ok({{"plan_id", body.value("plan_id")}, {"status", "active"}});
    });
    gym.route("POST", "/api/staff/change-subscription/preview", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QJsonObject body = call.request.jsonObject();
        const QJsonObject plan = planById(desk.gymId, body.value("plan_id").toString());
        if (plan.isEmpty()) return Reply::detail(404, QStringLiteral("Piano non trovato"));
        // Reads the member through seed, not memberToChange, because a preview must leave the
        // member as it was.
        const WorldMember* m = desk.seed(body.value("client_id").toString());
        if (!m) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
        const PreviewCents p = previewCents(desk, *m, plan);
        return Reply::json(QJsonObject{{"old_plan_name", m->planName(desk.world->plans)},
                                       {"new_plan_id", plan.value("id")},
                                       {"new_plan_name", plan.value("name")},
                                       {"new_plan_price", p.price / 100.0},
                                       {"credit", p.credit / 100.0},
                                       {"amount_due", p.due / 100.0}});
    });
    gym.route("GET", "/api/staff/pt-packs/requests", [desks](const GymCall& call) {
        QJsonArray out;
        for (const QJsonObject& r : desks->of(call).packRequests) out.append(r);
        return Reply::json(out);
    });
    // The cash goes into the gym's receipt book: the answer names the payment and its receipt.
    FakeGym* book = &gym;
    gym.route("POST", "/api/staff/pt-packs/requests/:id/accept", [desks, book](const GymCall& call) {
        Desk& desk = desks->of(call);
        // Checked before the request leaves the list, so a refused method leaves it pending.
        if (call.request.jsonObject().value("method").toString() != QLatin1String("cash"))
            return Reply::detail(422, QStringLiteral("Metodo di incasso non valido"));
        for (int i = 0; i < desk.packRequests.size(); ++i) {
            if (desk.packRequests[i].value("id").toString() != call.param("id")) continue;
            // Taking the item shifts the later indexes, which is harmless because this branch
            // always returns. A second accept of the same id finds nothing and gets 404.
            QJsonObject sold = desk.packRequests.takeAt(i);
            sold.insert("paid_at", day(0));
            sold.insert("method", "cash");
            desk.packsSold.append(sold);
            QJsonObject answer{{"pack_id", QString(QStringLiteral("pk-") + call.param("id"))}, {"sessions_left", sold.value("sessions_total")}};
            const QJsonObject paid = recordDeskCashPayment(*book, desk.gymId, sold.value("client_id").toString(), sold.value("client_name").toString(),
                                                           sold.value("name").toString(), qRound64(sold.value("price_paid").toDouble() * 100.0));
            // Without the receipt book the pack is still sold, but the answer names no payment or
            // receipt.
            if (!paid.isEmpty()) {
                answer.insert("payment_id", paid.value("id"));
                answer.insert("receipt_url", paid.value("ricevuta_pdf_url"));
            }
            return ok(answer);
        }
        return Reply::detail(404, QStringLiteral("Richiesta non trovata"));
    });
    gym.route("POST", "/api/staff/pt-packs/requests/:id/decline", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const qsizetype before = desk.packRequests.size();
        desk.packRequests.removeIf([&](const QJsonObject& r) { return r.value("id").toString() == call.param("id"); });
        // An unchanged size means no request had this id.
        if (desk.packRequests.size() == before) return Reply::detail(404, QStringLiteral("Richiesta non trovata"));
        return Reply::empty(204);
    });
    // A change paid on the reader needs a payment the reader confirmed for
    // this client and plan, not used by an earlier change.
    gym.route("POST", "/api/staff/change-subscription", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QJsonObject body = call.request.jsonObject();
        const QString id = body.value("client_id").toString();
        const QJsonObject plan = planById(desk.gymId, body.value("plan_id").toString());
        WorldMember* m = desk.memberToChange(id);
        if (!m || plan.isEmpty()) return Reply::detail(404, QStringLiteral("Cliente o piano non trovato"));
        const QString method = body.value("payment_method").toString();
        if (method != QLatin1String("cash") && method != QLatin1String("pos"))
            return Reply::detail(422, QStringLiteral("Metodo di pagamento non valido"));
        // The amount is worked out again here, not taken from the request, and before startPlan,
        // which replaces the plan and period the credit is based on.
        const PreviewCents p = previewCents(desk, *m, plan);
        // When the credit covers the new price nothing is due, and a "pos" change goes through
        // without a terminal payment.
        if (method == QLatin1String("pos") && p.due > 0) {
            QString paid;
            // Client, plan and amount must all match, to the cent: with 1990 due, a payment of
            // 1989 is passed over. If several qualify, the last one is taken.
            for (const TerminalPayment& t : terminalPayments(*desks->gym))
                if (t.status == QLatin1String("succeeded") && !desk.paymentsUsed.contains(t.id) &&
                    t.metadata.value("client_id").toString() == id && t.metadata.value("plan_id").toString() == plan.value("id").toString() &&
                    t.amountCents == p.due)
                    paid = t.id;
            if (paid.isEmpty()) return Reply::detail(402, QStringLiteral("Nessun pagamento POS confermato per questo cambio"));
            // Marked as used before the plan starts, so the same payment can't cover a later
            // change.
            desk.paymentsUsed.insert(paid);
        }
        desk.world->startPlan(*m, desk.world->planIndexOf(plan.value("id").toString()), desk.world->today);
        return ok({{"plan_id", body.value("plan_id")}, {"payment_method", method}, {"amount_due", p.due / 100.0}});
    });
}

}  // namespace fake::desk_demo
