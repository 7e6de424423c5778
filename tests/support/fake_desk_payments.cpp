/*
 * Fakes the desk's payment side of the backend: renewals, checkout links, manual payments, and the
 * receipt book with its cancellations, credits and restores. Each FakeGym has one Ledger, shared
 * by the route handlers and the test helpers at the end, which find it through a registry keyed by
 * the gym. Payments made during a run go into the ledger's payments, while a generated book per
 * gym holds the earlier ones and all credit notes and restores. The routes must be added before
 * the helpers have any effect, and after the existing routes that some of them wrap.
 */
#include "support/fake_desk_payments.h"

#include "support/fake_card_payments.h"

#include "core/clock.h"
#include "core/wall_clock.h"
#include "support/fake_backend.h"
#include "support/fake_desk_devices.h"
#include "support/fake_gym.h"
#include "support/fake_owner_model.h"
#include "support/fake_gym_world.h"
#include "support/fake_desk_data.h"
#include "support/stable_hash.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimeZone>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace fake {

namespace desk_payments {

// A renewal link given to a client. It begins as "open" and leaves that state once, through the
// ledger's settle. The status is what closes it; expiresAt is only reported. The result stays
// empty until payment, then holds the same answer a renewal at the desk gives.
struct Checkout {
    QString gymId;
    QString clientId;
    QString planId;
    QString status = QStringLiteral("open");
    QJsonObject result;
    QDateTime expiresAt;  // when the payment provider lets the link go
};

// All mutable state of one fake gym backend. It may cover several gym ids, so the maps and rows
// carry the gym id wherever it matters.
struct Ledger {
    QHash<QString, QDate> renewedUntil;  // gymId + '/' + clientId
    // Payments recorded during this run, for all gym ids together; readers have to filter by
    // "gym_id".
    QList<QJsonObject> payments;
    QHash<QString, Checkout> checkouts;
    // Terminal payments that have already renewed a subscription, so that one payment cannot renew
    // twice.
    QSet<QString> usedIntents;
    // How many of the coming renewals to refuse; each refusal lowers it by one.
    int refusals = 0;
    // Numbers both payments and checkout sessions, so the two share one sequence: pay-desk-1 may
    // be followed by cs_demo_2.
    int next = 1;
    // Closes an open checkout, given its session id and new status, and tells whether it did. Set
    // when the routes are added, and used by settleRenewalCheckout.
    std::function<bool(const QString&, const QString&)> settle;
    QDate builtOn;
    QHash<QString, std::shared_ptr<const OwnerDemoGym>> gyms;
    QHash<QString, QList<QJsonObject>> book;  // gymId → the demo gym's receipt book
    QList<QJsonObject> actionsSeen;           // {"method", "path", "body"}
    // Counts of coming payment actions to answer with an error. Failures are used up before
    // refusals.
    int actionFailures = 0;
    int actionRefusals = 0;
    // Numbers credit notes and restores alike, both those built into the books and those made by
    // actions, so no number is handed out twice within a ledger.
    int notes = 1;
};

// Maps a gym's address to its ledger. Entries are not removed here, so a gym that is later
// registered at the same address replaces the earlier entry.
QHash<const FakeGym*, std::shared_ptr<Ledger>>& registry() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* ledgers = new QHash<const FakeGym*, std::shared_ptr<Ledger>>;
    return *ledgers;
}

// The gym a call is about: the one named in the header if the account belongs to it, otherwise the
// account's first. A foreign gym id is ignored without an error. An account with no gyms gives an
// empty id. It reads call.account without a check, so callers test the account first, mostly
// through isDesk.
QString gymOfCall(const GymCall& call) {
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!asked.isEmpty() && call.account->gymIds.contains(asked)) return asked;
    return call.account->gymIds.value(0);
}

// A call without an account is answered with false, so code after a passed check may use
// call.account freely.
bool isDesk(const GymCall& call) {
    return call.account && (call.account->role == QLatin1String("owner") || call.account->role == QLatin1String("staff"));
}

// Callers keep the returned pointer in a variable while they work, because planOf and memberOf
// hand out pointers into this gym.
std::shared_ptr<const OwnerDemoGym> demoGym(FakeGym& gym, Ledger&, const QString& gymId) { return gym.world().share(gymId); }

// Gives a pointer into the gym's own list, or null for an unknown or empty id. Inactive plans are
// found too; a caller that cares has to check that itself.
const OwnerDemoPlan* planOf(const OwnerDemoGym& g, const QString& id) {
    for (const OwnerDemoPlan& p : g.plans)
        if (p.id == id) return &p;
    return nullptr;
}

const OwnerDemoMember* memberOf(const OwnerDemoGym& g, const QString& id) {
    for (const OwnerDemoMember& m : g.members)
        if (m.id == id) return &m;
    return nullptr;
}

// Amounts are kept in cents for calculation and leave as euros: 4990 becomes 49.9.
double euros(qint64 cents) { return double(cents) / 100.0; }
// Converts to UTC first, so the text ends in Z and readers in any time zone get the same moment.
QString utcStamp(const QDateTime& t) { return t.toUTC().toString(Qt::ISODate); }

// The offers that apply to a plan for a client: two with a coupon and, for
// about one client in three, one the client redeemed in the app.
// The gym's offers for a member's renewal of a plan: the owner's active ones
// for members (welcome back only for one whose plan lapsed, waiting for the
// owner's approval).
QJsonArray renewalOffers(const OwnerDemoGym& g, const OwnerDemoPlan& plan, const QString& clientId) {
    QJsonArray out;
    // A client the gym does not know gives null here and counts as not lapsed, so they still see
    // the ordinary offers.
    const OwnerDemoMember* m = g.member(clientId);
    const bool lapsed = m && (m->subscription == QLatin1String("past_due") || m->subscription == QLatin1String("canceled") ||
                              m->subscription == QLatin1String("expired") || m->subscription == QLatin1String("unpaid"));
    for (const QJsonObject& o : applicableOffers(g, plan, false)) {
        // An offer that needs approval is shown only to a member whose plan lapsed. A member with
        // an active plan, or with none recorded, does not see it.
        const bool pending = o.value("requires_approval").toBool();
        if (pending && !lapsed) continue;
        // Prices are in euros, worked out on the server from the plan's cents. The renew route
        // looks its price up here again instead of taking one from the request.
        QJsonObject e{{"offer_id", o.value("id")},
                      {"title", o.value("title")},
                      {"discount_type", o.value("discount_type")},
                      {"discount_value", o.value("discount_value")},
                      {"plan_price", euros(plan.priceCents)},
                      {"discounted_price", euros(offerDiscountedCents(o, plan.priceCents))},
                      {"is_pending", pending}};
        // The key exists only for offers that have a code.
        if (!o.value("coupon_code").toString().isEmpty()) e.insert("coupon_code", o.value("coupon_code"));
        out.append(e);
    }
    return out;
}

// Builds the receipt from the payment's own JSON, so a corrected description or amount shows up in
// the next download. Missing or null fields read as empty text: a sale without a client prints
// "Cliente: " alone. The total uses a decimal comma, as in 1234,50.
QByteArray receiptPdfOf(const QJsonObject& p) {
    const QList<QString> lines{QStringLiteral("Ricevuta sportiva ") + p.value("receipt_code").toString(),
                               QStringLiteral("Cliente: ") + p.value("client_name").toString(), p.value("description").toString(),
                               QStringLiteral("Totale: EUR ") + QString::number(p.value("amount").toDouble(), 'f', 2).replace('.', ','),
                               QStringLiteral("Pagamento: ") + p.value("payment_method").toString()};
    return receiptPdfBytes(lines, 420, 595);
}

// Records a payment; answers it.
QJsonObject recordPayment(Ledger& ledger, const QString& gymId, const QString& clientId, const QString& clientName,
                          const QString& description, const QString& method, const QString& source, qint64 cents,
                          const QString& subscriptionId) {
    // One number serves both the id and the receipt code. The code adds 900, so the first payment
    // is pay-desk-1 with a code ending in 000901, above the 000777 and 000899 that bookOf hands
    // out.
    const int n = ledger.next++;
    const QString id = QStringLiteral("pay-desk-%1").arg(n);
    const QDateTime now = core::currentDateTime();
    // An anonymous sale has null for the client, not an empty string. It can be edited for 15
    // minutes; that deadline is UTC but written without a Z, which the correction route adds back
    // before reading it.
    QJsonObject p{{"id", id},
                  {"gym_id", gymId},
                  {"client_id", clientId.isEmpty() ? QJsonValue() : QJsonValue(clientId)},
                  {"client_name", clientName.isEmpty() ? QJsonValue() : QJsonValue(clientName)},
                  {"description", description},
                  {"payment_method", method},
                  {"source", source},
                  {"amount", euros(cents)},
                  {"refunded_amount", 0},
                  {"status", "succeeded"},
                  {"created_at", utcStamp(now)},
                  {"editable_until", now.toUTC().addSecs(15 * 60).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
                  {"receipt_code", QStringLiteral("RS-%1-%2").arg(now.date().year()).arg(900 + n, 6, 10, QLatin1Char('0'))},
                  {"ricevuta_pdf_url", QString(QStringLiteral("/api/owner/payments/") + id + QStringLiteral("/ricevuta-pdf"))}};
    // Only renewals pass a subscription id; for other payments the key is absent.
    if (!subscriptionId.isEmpty()) p.insert("subscription_id", subscriptionId);
    // The ledger keeps its own copy, so later actions change the stored record and not the object
    // returned here.
    ledger.payments.append(p);
    return p;
}

// Extends the client's period by the plan and records its payment; the renewal's answer.
QJsonObject renew(Ledger& ledger, const OwnerDemoGym& g, const QString& clientId, const OwnerDemoPlan& plan, qint64 cents,
                  const QString& method, const QString& source, const std::optional<QString>& offerTitle) {
    // The renewals-due route builds the same key to look up this date, so the two must stay alike.
    const QString key = g.gymId + QLatin1Char('/') + clientId;
    const OwnerDemoMember* member = memberOf(g, clientId);
    // A renewal already made here comes first, then the end of the member's period, and today for
    // a client the gym does not list. That way two renewals in a row add up.
    QDate from = ledger.renewedUntil.value(key, member ? member->periodEnd : g.today);
    // Time left is kept, but a gap is not paid for. With today at 1 April and a three-month plan,
    // a period ending 20 April runs to 20 July, and one that ended 10 March runs to 1 July.
    if (from < g.today) from = g.today;
    // addMonths stops at the last day of a shorter month, so one month from 31 January ends in
    // February.
    const QDate until = from.addMonths(plan.months);
    ledger.renewedUntil.insert(key, until);
    const QString subscriptionId = QStringLiteral("sub-%1-%2").arg(g.gymId, clientId).left(40);
    const QString name = member ? member->name() : QString();
    // The amount charged is the one passed in, which may be discounted; the description always
    // names the plan.
    const QJsonObject paid = recordPayment(ledger, g.gymId, clientId, name, QStringLiteral("Rinnovo ") + plan.name, method, source,
                                           cents, subscriptionId);
    // The period lasts through its final day, hence the end-of-day time. This whole object is also
    // what a paid checkout keeps as its result.
    QJsonObject reply{{"ok", true},
                      {"payment_id", paid.value("id")},
                      {"ricevuta_pdf_url", paid.value("ricevuta_pdf_url")},
                      {"current_period_end", QString(until.toString(Qt::ISODate) + QStringLiteral("T23:59:59"))},
                      {"plan_name", plan.name},
                      {"amount", euros(cents)},
                      {"currency", "eur"},
                      {"subscription_id", subscriptionId}};
    // The key is present only when an offer was used, even one with an empty title.
    if (offerTitle) reply.insert("applied_offer", QJsonObject{{"title", *offerTitle}});
    return reply;
}

QByteArray checkoutPage(const QString& sessionId, const Checkout& c, const QString& planName, qint64 cents) {
    // The session id ends up inside an attribute and the plan name in the text, so both are
    // escaped before they are joined into the markup.
    const QByteArray sid = sessionId.toHtmlEscaped().toUtf8();
    QByteArray html = "<!doctype html><html lang=\"it\"><head><meta charset=\"utf-8\"><title>Pagamento Movara</title>"
                      "<meta name=\"viewport\" content=\"width=device-width\"><style>body{font-family:sans-serif;"
                      "max-width:420px;margin:40px auto;padding:0 16px}button{font-size:18px;padding:12px 28px}</style>"
                      "</head><body><h1>Movara Fitness</h1>";
    html += "<p>Rinnovo: " + planName.toHtmlEscaped().toUtf8() + "</p><p><strong>Totale: EUR " +
            QByteArray::number(double(cents) / 100.0, 'f', 2) + "</strong></p>";
    // Only an open checkout gets the pay button. Any status other than "open" and "paid" is shown
    // as a link that is no longer valid.
    if (c.status == QLatin1String("open"))
        html += "<form method=\"post\" action=\"/demo/checkout/" + sid + "/pay\"><button type=\"submit\">Paga</button></form>";
    else if (c.status == QLatin1String("paid"))
        html += "<p>Pagamento riuscito. Puoi tornare alla reception.</p>";
    else
        html += "<p>Questo link non è più valido.</p>";
    html += "</body></html>";
    return html;
}


// A numbered credit note of `amount` against a payment, dated `at`; its id
// is the prefix and the ledger's count, its code counts from codeBase.
QJsonObject creditNoteFor(Ledger& ledger, const QJsonObject& of, double amount, const QString& reason, const QDateTime& at,
                          const QString& idPrefix, int codeBase) {
    // A note carries a negative amount and points to its payment by id. It copies the method and
    // source but not the client id, so finding a member's notes means going through their
    // payments. With base 500 and a count of 7 the code ends in 0507; with base 0 it ends in 0007.
    QJsonObject n{{"id", QString(idPrefix + QString::number(ledger.notes))},
                  {"amount", -amount},
                  {"refund_of_payment_id", of.value("id")},
                  {"credit_note_code", QStringLiteral("NC-%1-%2").arg(at.date().year()).arg(codeBase + ledger.notes, 4, 10, QLatin1Char('0'))},
                  {"payment_method", of.value("payment_method")},
                  {"source", of.value("source")},
                  {"client_name", of.value("client_name")},
                  {"description", QString(QStringLiteral("Nota di credito: ") + reason)},
                  {"status", "succeeded"},
                  {"created_at", utcStamp(at)}};
    // Advanced only after both the id and the code have been made, so the two carry the same
    // number.
    ++ledger.notes;
    return n;
}

// A credit note made now by an action of the list.
QJsonObject creditNoteFor(Ledger& ledger, const QJsonObject& of, double amount, const QString& reason) {
    // The "nc-run-" prefix and the base of 500 set notes made by an action apart from those the
    // book is built with, although both draw on the same count.
    return creditNoteFor(ledger, of, amount, reason, core::currentDateTime().toUTC(), QStringLiteral("nc-run-"), 500);
}

// The receipt book of a demo gym: its payments of the last months (card
// payments online, cash and POS at the desk), a bank transfer, a payment
// partly credited, one cancelled with its credit note, one cancelled and
// restored, and one recorded minutes ago that may still be corrected.
QList<QJsonObject>& bookOf(FakeGym& gym, Ledger& ledger, const QString& gymId) {
    // A gym's book is built on first use and then kept, so that changes made by actions last. The
    // reference is meant for immediate use: building another gym's book may move the entries of
    // the hash.
    auto it = ledger.book.find(gymId);
    if (it != ledger.book.end()) return *it;
    auto g = demoGym(gym, ledger, gymId);
    QList<QJsonObject> rows;
    for (const OwnerDemoPayment& p : g->payments) {
        // An online payment has source "stripe" and method "card"; at the desk the two are the
        // same word.
        const bool card = p.method == QLatin1String("stripe");
        QJsonObject row{{"id", p.id},
                        {"amount", euros(p.amountCents)},
                        {"refunded_amount", 0},
                        {"status", "succeeded"},
                        {"source", card ? QStringLiteral("stripe") : p.method},
                        {"payment_method", card ? QStringLiteral("card") : p.method},
                        {"created_at", utcStamp(p.paidAt)},
                        {"description", p.description},
                        {"receipt_code", p.receiptNumber}};
        // A payment may belong to no listed member, and the index must be in range before at() is
        // used. Such a row simply has no client keys.
        if (p.memberIndex >= 0 && p.memberIndex < g->members.size()) {
            row.insert("client_name", g->members.at(p.memberIndex).name());
            row.insert("client_id", g->members.at(p.memberIndex).id);
        }
        // Only desk payments get a receipt link and fiscal fields; online ones have neither.
        if (!card) {
            row.insert("ricevuta_pdf_url", QString(QStringLiteral("/api/owner/payments/") + p.id + QStringLiteral("/ricevuta-pdf")));
            // The desk's fiscal receipts: printed at the sale, but for the
            // cash of the last days taken while the printer was away.
            if (p.method == QLatin1String("cash") && p.paidAt.date().daysTo(g->today) <= 3) {
                // Cash paid up to three days before the gym's today still waits for its fiscal
                // receipt; at four days it counts as printed. The status is also passed on through
                // setPaymentFiscalStatus, so that it is not known to this row alone.
                row.insert("fiscal_status", "pending_local");
                setPaymentFiscalStatus(gym, p.id, QStringLiteral("pending_local"), gymId);
            } else {
                row.insert("fiscal_status", "ok");
                // The row is not yet appended, so a desk payment that comes first gets 0001.
                // Online rows count as well, which leaves gaps. The remainder keeps the number
                // between 1 and 9000, within four digits.
                row.insert("fiscal_receipt_number", QStringLiteral("0011-%1").arg(int(rows.size() % 9000) + 1, 4, 10, QLatin1Char('0')));
                row.insert("fiscal_receipt_date", utcStamp(p.paidAt.addSecs(40)));
            }
        }
        if (p.kind == QLatin1String("subscription")) row.insert("subscription_id", QString(QStringLiteral("sub-") + p.id));
        rows.append(row);
    }
    const QDateTime now = core::currentDateTime().toUTC();
    // Collects positions rather than pointers, because the rows appended below may move the list
    // in memory.
    QList<int> desk;
    for (int k = 0; k < rows.size(); ++k)
        if (rows.at(k).value("source").toString() != QLatin1String("stripe")) desk.append(k);
    // Notes built into the book have the gym id in their own id, use base 0 for their code and
    // take a date relative to the payment.
    const auto note = [&](const QJsonObject& of, double amount, const QString& reason, const QDateTime& at) {
        return creditNoteFor(ledger, of, amount, reason, at, QStringLiteral("nc-%1-").arg(gymId), 0);
    };
    // The special cases are taken from the desk payments only, counted from the end of the list,
    // and a gym with fewer than four of them goes without.
    if (desk.size() >= 4) {
        // Partly credited.
        QJsonObject& partial = rows[desk.at(desk.size() - 2)];
        // Forty percent, rounded down to a whole cent: 50.01 gives 20.004 and so 20.00. The status
        // stays "succeeded", which leaves the rest open to be credited.
        const double part = std::floor(partial.value("amount").toDouble() * 0.4 * 100.0) / 100.0;
        partial.insert("refunded_amount", part);
        rows.append(note(partial, part, QStringLiteral("sconto concordato"), QDateTime::fromString(partial.value("created_at").toString(), Qt::ISODate).addSecs(3600)));
        // Cancelled, with its credit note.
        QJsonObject& cancelled = rows[desk.at(desk.size() - 3)];
        // The same fields the cancel route sets, with a note for the full amount.
        cancelled.insert("status", "refunded");
        cancelled.insert("refunded_amount", cancelled.value("amount"));
        cancelled.insert("void_reason", QStringLiteral("doppia registrazione"));
        rows.append(note(cancelled, cancelled.value("amount").toDouble(), QStringLiteral("doppia registrazione"),
                         QDateTime::fromString(cancelled.value("created_at").toString(), Qt::ISODate).addSecs(600)));
        // Cancelled, then restored.
        QJsonObject& restored = rows[desk.at(desk.size() / 2)];
        // A restored payment keeps the status "refunded", while its refunded amount stays at 0 and
        // its note names the restore. That is the shape a payment also has after the revert route
        // has run on it.
        restored.insert("status", "refunded");
        restored.insert("void_reason", QStringLiteral("importo sbagliato"));
        const QDateTime at = QDateTime::fromString(restored.value("created_at").toString(), Qt::ISODate);
        QJsonObject n = note(restored, restored.value("amount").toDouble(), QStringLiteral("importo sbagliato"), at.addSecs(300));
        // The restore takes a number of its own from the notes' count, so it differs from that of
        // the note it undoes.
        const QString restoreId = QStringLiteral("rp-%1-%2").arg(gymId).arg(ledger.notes++);
        n.insert("reverted_by_payment_id", restoreId);
        rows.append(n);
        rows.append(QJsonObject{{"id", restoreId}, {"amount", restored.value("amount")}, {"reverts_payment_id", n.value("id")},
                                {"receipt_code", restored.value("receipt_code")}, {"source", restored.value("source")},
                                {"payment_method", restored.value("payment_method")}, {"client_name", restored.value("client_name")},
                                {"description", QStringLiteral("Ripristino")}, {"status", "succeeded"},
                                {"created_at", utcStamp(at.addSecs(900))}});
    }
    // A bank transfer last week.
    rows.append(QJsonObject{{"id", QStringLiteral("pay-bank-%1").arg(gymId)}, {"amount", 240.0}, {"refunded_amount", 0},
                            {"status", "succeeded"}, {"source", "bank"}, {"payment_method", "bank_transfer"},
                            {"created_at", utcStamp(now.addDays(-6))}, {"client_name", QStringLiteral("Studio Ferri Fisioterapia")},
                            {"description", QStringLiteral("Affitto sala corsi (bonifico)")},
                            {"receipt_code", QStringLiteral("RS-%1-000777").arg(now.date().year())}});
    // Recorded minutes ago at the desk: still correctable.
    if (!g->members.isEmpty()) {
        // Takes the fourth member, or the last one in a gym with fewer.
        const OwnerDemoMember& m = g->members.at(std::min<qsizetype>(3, g->members.size() - 1));
        const QString id = QStringLiteral("pay-recent-%1").arg(gymId);
        // Dated 4 minutes back with 11 minutes left, which matches the 15 minutes recordPayment
        // gives. The clock starts when the book is first built, not when a test asks for this row.
        rows.append(QJsonObject{{"id", id}, {"amount", 35.0}, {"refunded_amount", 0}, {"status", "succeeded"}, {"source", "cash"},
                                {"payment_method", "cash"}, {"created_at", utcStamp(now.addSecs(-4 * 60))},
                                {"editable_until", now.addSecs(11 * 60).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
                                {"client_name", m.name()}, {"description", QStringLiteral("Ingresso giornaliero")},
                                {"receipt_code", QStringLiteral("RS-%1-000899").arg(now.date().year())}});
    }
    // insert answers an iterator to the stored list, so the caller gets the kept book and not the
    // local one.
    return *ledger.book.insert(gymId, rows);
}

// The record of a payment in the book or among those recorded here.
QJsonObject* paymentIn(FakeGym& gym, Ledger& ledger, const QString& gymId, const QString& id) {
    // Looks first through this run's payments, which are shared by all gyms and so need the gym
    // check, then through the book, which already belongs to one gym. Credit notes are found by
    // their id too, and the revert route needs that. The pointer leads into a list and holds only
    // until that list grows.
    for (QJsonObject& p : ledger.payments)
        if (p.value("id").toString() == id && p.value("gym_id").toString() == gymId) return &p;
    for (QJsonObject& p : bookOf(gym, ledger, gymId))
        if (p.value("id").toString() == id) return &p;
    return nullptr;
}

// Credit notes and restores go into the book even when their payment was recorded in this run, so
// searching the book finds them all.
void appendToBook(FakeGym& gym, Ledger& ledger, const QString& gymId, const QJsonObject& row) { bookOf(gym, ledger, gymId).append(row); }

// The name of a member the gym knows (its desk's members, the owner's
// members, or a payment recorded for them here); none for a stranger.
std::optional<QString> memberNameOf(FakeGym& gym, Ledger& ledger, const QString& gymId, const QString& clientId) {
    // The first match wins, in this order: the desk's members, the owner's, then payments of this
    // run. The last step can give an empty name, which still differs from nullopt.
    for (const DeskDemoMember& m : deskDemoMembers(gymId))
        if (m.id == clientId) return QString(m.firstName + QLatin1Char(' ') + m.lastName);
    if (const OwnerDemoMember* m = memberOf(*demoGym(gym, ledger, gymId), clientId)) return m->name();
    for (const QJsonObject& p : ledger.payments)
        if (p.value("gym_id").toString() == gymId && p.value("client_id").toString() == clientId) return p.value("client_name").toString();
    return std::nullopt;
}


// Rounds euros to whole cents after a sum or difference, so that a result like 30.0100001 becomes
// 30.01 and does not leave a trace in the balance.
double cents2(double euros) { return std::round(euros * 100.0) / 100.0; }

}  // namespace desk_payments

// Adds the routes and creates the ledger they share. Three of them look up the handler registered
// earlier for the same path before replacing it, so this has to run after those routes exist;
// otherwise there is nothing to fall back on. The gym is captured as a plain pointer and must
// outlive every call to the handlers.
void addDeskPaymentRoutes(FakeGym& gym) {
    using namespace desk_payments;
    auto ledger = std::make_shared<Ledger>();
    // Makes the ledger reachable for the helper functions. Adding the routes again to the same gym
    // would start with a fresh ledger.
    registry().insert(&gym, ledger);
    FakeGym* g0 = &gym;

    // Offers for a plan; any other question (a consultation's) goes to the route registered before.
    FakeGym::RouteHandler otherOffers = gym.routeHandler("GET", "/api/owner/offers/applicable");
    gym.route("GET", "/api/owner/offers/applicable", [g0, ledger, otherOffers](const GymCall& call) {
        // Without a plan id the question is not about a renewal and goes to the earlier handler.
        // If there is none, it continues here and ends with an empty list.
        if (!call.request.queryValue("plan_id") && otherOffers) return otherOffers(call);
        if (!isDesk(call)) return Reply::detail(403, QStringLiteral("Solo per la reception"));
        auto g = demoGym(*g0, *ledger, gymOfCall(call));
        const OwnerDemoPlan* plan = planOf(*g, call.request.queryValue("plan_id").value_or(QString()));
        // An unknown plan is answered with no offers instead of an error.
        if (!plan) return Reply::json(QJsonObject{{"offers", QJsonArray()}});
        return Reply::json(QJsonObject{{"offers", renewalOffers(*g, *plan, call.request.queryValue("client_id").value_or(QString()))}});
    });

    // Checks the request, works out the price and hands over to renew. Nothing is recorded until
    // every check has passed, and the price always comes from the plan or from an offer found
    // here, never from the request.
    gym.route("POST", "/api/owner/subscription/renew", [g0, ledger](const GymCall& call) {
        if (!isDesk(call)) return Reply::detail(403, QStringLiteral("Solo per la reception"));
        const QJsonObject body = call.request.jsonObject();
        const QString gymId = gymOfCall(call);
        auto g = demoGym(*g0, *ledger, gymId);
        const QString clientId = body.value("client_id").toString();
        if (clientId.isEmpty()) return Reply::detail(400, QStringLiteral("Cliente mancante"));
        const OwnerDemoPlan* plan = planOf(*g, body.value("plan_id").toString());
        // A plan that is no longer active is refused just like an unknown one.
        if (!plan || !plan->active) return Reply::detail(404, QStringLiteral("Piano non trovato"));
        const QString method = body.value("payment_method").toString();
        static const QStringList kRenewalMethods{"cash", "card", "qr", "pos", "bank", "bank_transfer", "terminal"};
        if (!kRenewalMethods.contains(method)) return Reply::detail(400, QStringLiteral("Metodo di pagamento non valido"));
        // Placed after the checks on client, plan and method, so a malformed request does not use
        // up one of the planned refusals.
        if (ledger->refusals > 0) {
            --ledger->refusals;
            return Reply::detail(400, QStringLiteral("Abbonamento bloccato: verifica i dati del cliente"));
        }
        QString source = method == QLatin1String("bank") ? QStringLiteral("bank_transfer") : method;
        const QString intent = body.value("stripe_payment_intent_id").toString();
        // A card on the gym's terminal names its payment; a card typed in by hand at the desk does not.
        if (method == QLatin1String("card") && body.contains("stripe_payment_intent_id")) {
            bool paid = false;
            // The payment has to match in id, in gym and in having succeeded; one made for another
            // gym does not count.
            for (const TerminalPayment& p : terminalPayments(*g0))
                if (p.id == intent && p.gymId == gymId && p.status == QLatin1String("succeeded")) paid = true;
            if (!paid) return Reply::detail(402, QStringLiteral("Il pagamento al POS non risulta completato"));
            // Checked after the payment is known to be good, so 402 means not paid and 409 means
            // paid but already used.
            if (ledger->usedIntents.contains(intent))
                return Reply::detail(409, QStringLiteral("Questo pagamento ha già rinnovato un abbonamento"));
            ledger->usedIntents.insert(intent);
            source = QStringLiteral("pos");
        }
        qint64 cents = plan->priceCents;
        std::optional<QString> offerTitle;
        // An offer counts only if renewalOffers lists it for this client and plan, so an offer
        // meant for lapsed members cannot be used by others.
        if (body.contains("offer_id")) {
            bool found = false;
            for (const QJsonValue& v : renewalOffers(*g, *plan, clientId)) {
                const QJsonObject o = v.toObject();
                if (o.value("offer_id").toString() != body.value("offer_id").toString()) continue;
                found = true;
                // The offer's price arrives in euros as a double. Rounding matters here: a product
                // like 3989.9999 must become 3990, where cutting off would lose a cent.
                cents = qRound64(o.value("discounted_price").toDouble() * 100.0);
                offerTitle = o.value("title").toString();
            }
            if (!found) return Reply::detail(400, QStringLiteral("Offerta non applicabile"));
        }
        // A card on the terminal is recorded with method "terminal" and source "pos", a card typed
        // in by hand with "card" for both.
        const bool onTerminal = method == QLatin1String("card") && !intent.isEmpty();
        return Reply::json(renew(*ledger, *g, clientId, *plan, cents, onTerminal ? QStringLiteral("terminal") : method, source, offerTitle));
    });

    gym.route("POST", "/api/owner/subscription/renewal-checkout", [g0, ledger](const GymCall& call) {
        if (!isDesk(call)) return Reply::detail(403, QStringLiteral("Solo per la reception"));
        const QJsonObject body = call.request.jsonObject();
        const QString gymId = gymOfCall(call);
        auto g = demoGym(*g0, *ledger, gymId);
        const OwnerDemoPlan* plan = planOf(*g, body.value("plan_id").toString());
        if (!plan) return Reply::detail(404, QStringLiteral("Piano non trovato"));
        if (body.value("client_id").toString().isEmpty()) return Reply::detail(400, QStringLiteral("Cliente mancante"));
        Checkout c;
        c.gymId = gymId;
        c.clientId = body.value("client_id").toString();
        // The checkout keeps the ids and not the price or pointers; plan and price are looked up
        // again when the page is drawn and when it is paid.
        c.planId = plan->id;
        c.expiresAt = core::currentDateTime().toUTC().addSecs(24 * 3600);
        // Takes its number from the same count as the payments, so it does not repeat within the
        // ledger.
        const QString sid = QStringLiteral("cs_demo_%1").arg(ledger->next++);
        ledger->checkouts.insert(sid, c);
        // The link uses the host the request came in on, so it leads back to this server including
        // its port. Without the header it falls back to the local machine with no port.
        const QString host = QString::fromUtf8(call.request.header("host").value_or(QByteArrayLiteral("127.0.0.1")));
        return Reply::json(QJsonObject{{"checkout_url", QString(QStringLiteral("http://") + host + QStringLiteral("/demo/checkout/") + sid)},
                                       {"session_id", sid},
                                       {"expires_at", utcStamp(c.expiresAt)}});
    });

    gym.route("GET", "/api/owner/subscription/renewal-checkout-status", [ledger](const GymCall& call) {
        if (!isDesk(call)) return Reply::detail(403, QStringLiteral("Solo per la reception"));
        const QString sid = call.request.queryValue("session_id").value_or(QString());
        auto it = ledger->checkouts.constFind(sid);
        // A session of another gym gets the same answer as one that does not exist.
        if (it == ledger->checkouts.constEnd() || it->gymId != gymOfCall(call)) return Reply::detail(404, QStringLiteral("Sessione non trovata"));
        // Starts from the stored result, which is empty until payment, so the renewal's fields
        // such as payment_id appear only once the checkout is paid.
        QJsonObject reply = it->result;
        reply.insert("status", it->status);
        reply.insert("session_id", sid);
        reply.insert("expires_at", utcStamp(it->expiresAt));
        return Reply::json(reply);
    });

    // The ledger keeps this as its settle: a weak hold, or the two keep each
    // other alive after the gym went (a leak at every test's end).
    const auto pay = [g0, weak = std::weak_ptr<Ledger>(ledger)](const QString& sid, const QString& status) {
        // The lock also keeps the ledger alive for the rest of this call. When it is already gone
        // there is nothing to settle.
        const std::shared_ptr<Ledger> ledger = weak.lock();
        if (!ledger) return false;
        auto it = ledger->checkouts.find(sid);
        // Only an open checkout can be settled, so paying twice or reloading the page after
        // payment does not renew twice.
        if (it == ledger->checkouts.end() || it->status != QLatin1String("open")) return false;
        // Only "paid" renews. Any other status just closes the link and leaves the subscription
        // alone.
        if (status == QLatin1String("paid")) {
            auto g = demoGym(*g0, *ledger, it->gymId);
            const OwnerDemoPlan* plan = planOf(*g, it->planId);
            // Returns before the status changes, so the checkout stays open when its plan cannot
            // be found.
            if (!plan) return false;
            // A checkout is charged at the plan's full price, without offers. renew does not touch
            // the checkouts, so the iterator is still valid when the result is stored.
            it->result = renew(*ledger, *g, it->clientId, *plan, plan->priceCents, "qr", "stripe", std::nullopt);
        }
        it->status = status;
        return true;
    };
    ledger->settle = pay;

    // The checkout's page as it stands.
    const auto page = [g0, ledger](const QString& sid) {
        auto it = ledger->checkouts.constFind(sid);
        if (it == ledger->checkouts.constEnd()) return Reply::text("<!doctype html><p>Link non valido.</p>", 404, "text/html; charset=utf-8");
        auto g = demoGym(*g0, *ledger, it->gymId);
        const OwnerDemoPlan* plan = planOf(*g, it->planId);
        // A plan that is no longer found still gives a page, with an empty name and a total of
        // zero.
        return Reply::text(checkoutPage(sid, *it, plan ? plan->name : QString(), plan ? plan->priceCents : 0), 200,
                           "text/html; charset=utf-8");
    };
    gym.route("GET", "/demo/checkout/:sid", [page](const GymCall& call) { return page(call.param("sid")); }, GymAccess::open);
    // The result of pay is ignored on purpose of the flow: whatever it did, the page is drawn from
    // the checkout's current status, so a second click shows the payment as done.
    gym.route("POST", "/demo/checkout/:sid/pay", [page, pay](const GymCall& call) {
        pay(call.param("sid"), QStringLiteral("paid"));
        return page(call.param("sid"));
    }, GymAccess::open);

    gym.route("POST", "/api/owner/payments/manual", [g0, ledger](const GymCall& call) {
        if (!isDesk(call)) return Reply::detail(403, QStringLiteral("Solo per la reception"));
        const QJsonObject body = call.request.jsonObject();
        const QJsonValue amount = body.value("amount");
        if (!amount.isDouble() || !std::isfinite(amount.toDouble()) || amount.toDouble() <= 0)
            return Reply::detail(400, QStringLiteral("Importo non valido"));
        const QString method = body.value("method").toString();
        // Fewer methods than for a renewal: no card, QR or terminal payment is taken down by hand
        // here.
        if (method != QLatin1String("cash") && method != QLatin1String("pos") && method != QLatin1String("bank_transfer"))
            return Reply::detail(400, QStringLiteral("Metodo di pagamento non valido"));
        const QString description = body.value("description").toString().trimmed();
        // Measured after trimming, so spaces alone count as empty; 200 characters are still
        // accepted.
        if (description.isEmpty() || description.size() > 200) return Reply::detail(400, QStringLiteral("Descrizione non valida"));
        const QString gymId = gymOfCall(call);
        const QString clientId = body.value("client_id").toString();
        // A client id that nobody knows is not refused: the payment keeps the id and has null as
        // the name.
        const std::optional<QString> member = clientId.isEmpty() ? std::nullopt : memberNameOf(*g0, *ledger, gymId, clientId);
        // The method serves as the source too, and the amount is rounded to whole cents. There is
        // no subscription id, as this payment renews nothing.
        const QJsonObject p = recordPayment(*ledger, gymId, clientId, member.value_or(QString()), description, method, method,
                                            qRound64(amount.toDouble() * 100.0), QString());
        // The gym prints its receipts on its own fiscal printer ("local_app"): the payment waits for one.
        setPaymentFiscalStatus(*g0, p.value("id").toString(), QStringLiteral("pending_local"), gymId);
        // The new row goes out on the realtime channels (the printing desk prints it).
        QJsonObject row = p;
        // Set on the announced copy only; the ledger's own record does not get this key.
        row.insert("fiscal_status", "pending_local");
        g0->announceRowChange(QStringLiteral("payments"), QStringLiteral("INSERT"), row);
        return Reply::json(QJsonObject{{"ok", true}, {"payment_id", p.value("id")}});
    });

    // The renewals due leave out the clients renewed here beyond the horizon and count the buckets.
    FakeGym::RouteHandler dueBefore = gym.routeHandler("GET", "/api/owner/renewals-due");
    // When no such route was registered before, none is added here, as there would be no list to
    // filter.
    if (dueBefore)
        gym.route("GET", "/api/owner/renewals-due", [ledger, dueBefore](const GymCall& call) {
            // The earlier handler does the work, and an answer other than 200 is passed on
            // untouched, as is any call without an account.
            Reply reply = dueBefore(call);
            if (reply.status != 200 || !call.account) return reply;
            QJsonObject body = QJsonDocument::fromJson(reply.body).object();
            const QString gymId = gymOfCall(call);
            const int horizon = body.value("horizon_days").toInt(14);
            QJsonArray kept;
            int overdue = 0, today = 0, soon = 0;
            for (const QJsonValue& v : body.value("renewals").toArray()) {
                const QJsonObject row = v.toObject();
                // A client who has not renewed here gives an invalid date, and their row is kept.
                const QDate until = ledger->renewedUntil.value(gymId + QLatin1Char('/') + row.value("client_id").toString());
                // With a horizon of 14 days and today at 1 June, a client renewed until 1 July
                // drops out, while one renewed until 10 June is still due and stays.
                if (until.isValid() && core::currentDate().daysTo(until) > horizon) continue;
                const QString bucket = row.value("bucket").toString();
                (bucket == QLatin1String("overdue") ? overdue : bucket == QLatin1String("today") ? today : soon) += 1;
                kept.append(row);
            }
            // Replaces both the list and the counts, since counts from the earlier answer would
            // still include the dropped rows. A bucket that is neither overdue nor today is
            // counted as due soon.
            body.insert("renewals", kept);
            body.insert("buckets", QJsonObject{{"overdue", overdue}, {"today", today}, {"due_soon", soon}});
            return Reply::json(body);
        });


    // The receipt book: read, cancel, credit, revert and correct. Every change appends records.
    gym.route("GET", "/api/owner/payouts", [g0, ledger](const GymCall& call) {
        if (!isDesk(call)) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
        const QString gymId = gymOfCall(call);
        QJsonArray transfers;
        // The book comes first, then this run's payments. The rows are not sorted by date here.
        for (const QJsonObject& p : bookOf(*g0, *ledger, gymId)) transfers.append(p);
        for (const QJsonObject& p : ledger->payments)
            if (p.value("gym_id").toString() == gymId) transfers.append(p);
        return Reply::json(QJsonObject{{"transfers", transfers}});
    });
    // Notes down the request and then decides whether to stop it. An answer means that the action
    // must not run; nullopt lets it go on.
    const auto seen = [ledger](const GymCall& call, const QString& method) -> std::optional<Reply> {
        ledger->actionsSeen.append(QJsonObject{{"method", method}, {"path", call.request.path},
                                               {"body", call.request.jsonObject()}});
        // With one failure and one refusal set, the first action gets 500, the second 409 and the
        // third runs.
        if (ledger->actionFailures > 0) {
            --ledger->actionFailures;
            return Reply::detail(500, QStringLiteral("Registro temporaneamente non disponibile"));
        }
        if (ledger->actionRefusals > 0) {
            --ledger->actionRefusals;
            return Reply::detail(409, QStringLiteral("Registro bloccato: chiusura di cassa in corso"));
        }
        return std::nullopt;
    };
    // An action on one payment of the book: the desk's, by someone whose role may change
    // payments, counted, and for a payment it knows.
    using PaymentAction = std::function<Reply(const GymCall&, const QString& gymId, QJsonObject* payment)>;
    // Wraps an action in the checks they all share. The order matters: a caller without the right
    // role is turned away before the request is noted down, while an action on an unknown payment
    // is noted and then gets 404. The action itself can rely on a payment that is not null.
    const auto action = [g0, ledger, seen](const QString& method, PaymentAction run) {
        return [g0, ledger, seen, method, run](const GymCall& call) {
            if (!isDesk(call)) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
            if (!staffMayEdit(*g0, call, QStringLiteral("payments")))
                return Reply::detail(403, QStringLiteral("Il tuo ruolo non consente di annullare, stornare o correggere i pagamenti"));
            if (std::optional<Reply> stopped = seen(call, method)) return *stopped;
            const QString gymId = gymOfCall(call);
            QJsonObject* p = paymentIn(*g0, *ledger, gymId, call.param("paymentId"));
            if (!p) return Reply::detail(404, QStringLiteral("Pagamento non trovato"));
            return run(call, gymId, p);
        };
    };
    gym.route("POST", "/api/owner/payments/:paymentId/cancel", action(QStringLiteral("POST"), [g0, ledger](const GymCall& call, const QString& gymId, QJsonObject* p) {
        const QString note = call.request.jsonObject().value("note").toString().trimmed();
        // At least three characters after trimming, so a few spaces do not pass as a reason.
        if (note.size() < 3) return Reply::detail(400, QStringLiteral("Motivo obbligatorio"));
        // The test on the amount also keeps credit notes from being cancelled, since theirs is
        // negative.
        if (p->value("status").toString() == QLatin1String("refunded") || p->value("amount").toDouble() <= 0)
            return Reply::detail(400, QStringLiteral("Pagamento già annullato"));
        // Has to be worked out before refunded_amount is overwritten below. A payment of 50 with
        // 20 already credited gets a note for the remaining 30, so that all its notes add up to
        // 50.
        const double remaining = cents2(p->value("amount").toDouble() - p->value("refunded_amount").toDouble());
        p->insert("status", "refunded");
        p->insert("void_reason", note);
        p->insert("refunded_amount", p->value("amount"));
        const QJsonObject n = creditNoteFor(*ledger, *p, remaining, note);
        appendToBook(*g0, *ledger, gymId, n);
        const bool stripe = p->value("source").toString().toLower() == QLatin1String("stripe");
        return Reply::json(QJsonObject{{"message", stripe ? QStringLiteral("Rimborso avviato.") : QStringLiteral("Pagamento annullato.")},
                                       {"credit_note_code", n.value("credit_note_code")}});
    }));
    gym.route("POST", "/api/owner/payments/:paymentId/storno", action(QStringLiteral("POST"), [g0, ledger](const GymCall& call, const QString& gymId, QJsonObject* p) {
        const QJsonObject body = call.request.jsonObject();
        const double amount = body.value("amount").toDouble();
        const QString note = body.value("note").toString().trimmed();
        const double remaining = cents2(p->value("amount").toDouble() - p->value("refunded_amount").toDouble());
        // Online payments cannot be credited in part; they have to go through the cancel route.
        if (p->value("source").toString().toLower() == QLatin1String("stripe"))
            return Reply::detail(400, QStringLiteral("Per i pagamenti online usa l'annullamento"));
        // The half cent of tolerance lets the exact remainder through when doubles differ
        // slightly. A fully credited payment has nothing left, so even one cent is refused.
        if (!body.value("amount").isDouble() || amount <= 0 || amount > remaining + 0.005)
            return Reply::detail(400, QStringLiteral("Importo oltre il residuo di %1").arg(QString::number(remaining, 'f', 2).replace('.', ',')));
        if (note.size() < 3) return Reply::detail(400, QStringLiteral("Motivo obbligatorio"));
        p->insert("refunded_amount", cents2(p->value("refunded_amount").toDouble() + amount));
        // Once less than half a cent is left, the payment counts as refunded. Crediting 20 of 50
        // leaves the status alone; crediting 30 more changes it.
        if (remaining - amount < 0.005) p->insert("status", "refunded");
        const QJsonObject n = creditNoteFor(*ledger, *p, cents2(amount), note);
        appendToBook(*g0, *ledger, gymId, n);
        return Reply::json(QJsonObject{{"message", QString(QStringLiteral("Storno registrato: ") + n.value("credit_note_code").toString())},
                                       {"credit_note_code", n.value("credit_note_code")}});
    }));
    gym.route("POST", "/api/owner/payments/:paymentId/revert", action(QStringLiteral("POST"), [g0, ledger](const GymCall& call, const QString& gymId, QJsonObject* p) {
        const QString note = call.request.jsonObject().value("note").toString().trimmed();
        if (note.size() < 3) return Reply::detail(400, QStringLiteral("Motivo obbligatorio"));
        // Undoes either one credit note or all open notes of a payment, depending on which id was
        // sent. Both ways fill the same list, so the steps after it are shared.
        QList<QJsonObject*> notes;
        QJsonObject* original = nullptr;
        if (p->contains("refund_of_payment_id")) {
            // A note that already names a restore cannot be undone again.
            if (!p->value("reverted_by_payment_id").toString().isEmpty()) return Reply::detail(400, QStringLiteral("Storno già annullato"));
            notes.append(p);
            // May be null when the payment is not found; the note can still be undone, and the
            // code below checks for it.
            original = paymentIn(*g0, *ledger, gymId, p->value("refund_of_payment_id").toString());
        } else {
            if (p->value("status").toString() != QLatin1String("refunded")) return Reply::detail(400, QStringLiteral("Pagamento non annullato"));
            original = p;
            // Gathers every note of this payment that has not been undone yet, so several partial
            // credits are restored together.
            for (QJsonObject& row : bookOf(*g0, *ledger, gymId))
                if (row.value("refund_of_payment_id").toString() == p->value("id").toString() &&
                    row.value("reverted_by_payment_id").toString().isEmpty())
                    notes.append(&row);
        }
        // The new rows are collected first and appended at the end. Appending to the book may move
        // its rows, and the pointers to the notes and the payment would no longer be valid.
        QList<QJsonObject> restores;
        double back = 0;
        for (QJsonObject* n : notes) {
            const QString rid = QStringLiteral("rp-run-%1").arg(ledger->notes++);
            // The mark keeps the note from being undone twice and makes memberRefundsInBook leave
            // it out.
            n->insert("reverted_by_payment_id", rid);
            // Notes are negative, so the sign is turned to get the amount given back.
            back += -n->value("amount").toDouble();
            restores.append(QJsonObject{{"id", rid}, {"amount", -n->value("amount").toDouble()}, {"reverts_payment_id", n->value("id")},
                                        {"receipt_code", original ? original->value("receipt_code") : QJsonValue()},
                                        {"source", n->value("source")}, {"payment_method", n->value("payment_method")},
                                        {"client_name", n->value("client_name")}, {"description", QString(QStringLiteral("Ripristino: ") + note)},
                                        {"status", "succeeded"}, {"created_at", utcStamp(core::currentDateTime())}});
        }
        // For a payment of 50 with notes of 20 and 30, undoing only the second leaves 20 refunded,
        // and undoing the payment leaves 0. The lower bound of zero covers payments whose refunded
        // amount is smaller than their notes.
        if (original) original->insert("refunded_amount", std::max(0.0, cents2(original->value("refunded_amount").toDouble() - back)));
        for (const QJsonObject& r : restores) appendToBook(*g0, *ledger, gymId, r);
        return Reply::json(QJsonObject{{"message", QStringLiteral("Ripristino registrato.")}});
    }));
    gym.route("PUT", "/api/owner/payments/:paymentId", action(QStringLiteral("PUT"), [ledger](const GymCall& call, const QString& gymId, QJsonObject* p) {
        // The deadline is stored in UTC without a Z. Without adding it, the text would be read as
        // local time, and in a zone two hours ahead of UTC the window would close two hours early.
        QString until = p->value("editable_until").toString();
        if (!until.isEmpty() && !until.endsWith('Z')) until += 'Z';
        const QDateTime deadline = QDateTime::fromString(until, Qt::ISODate);
        // A payment without a deadline gives an invalid date and is refused as well, so only
        // freshly recorded payments can be corrected.
        if (!deadline.isValid() || deadline <= core::currentDateTime())
            return Reply::detail(400, QStringLiteral("La finestra di correzione è chiusa: annulla e registra di nuovo"));
        const QJsonObject body = call.request.jsonObject();
        // Only the fields that are present in the request are changed.
        if (body.contains("amount")) {
            if (!body.value("amount").isDouble() || body.value("amount").toDouble() <= 0) return Reply::detail(400, QStringLiteral("Importo non valido"));
            p->insert("amount", body.value("amount"));
        }
        if (body.contains("method")) p->insert("payment_method", body.value("method"));
        if (body.contains("description")) p->insert("description", body.value("description"));
        if (body.contains("paid_on")) {
            const QDate day = QDate::fromString(body.value("paid_on").toString(), Qt::ISODate);
            if (!day.isValid()) return Reply::detail(400, QStringLiteral("Data non valida"));
            // Only the day is moved. The local time of day is kept, so the payment does not slip
            // to a neighbouring date through UTC, and noon is used when the old time cannot be
            // read.
            const QDateTime was = QDateTime::fromString(p->value("created_at").toString(), Qt::ISODate);
            p->insert("created_at", utcStamp(QDateTime(day, was.isValid() ? was.toLocalTime().time() : QTime(12, 0))));
        }
        p->insert("edited_at", utcStamp(core::currentDateTime()));
        return Reply::json(QJsonObject{{"ok", true}});
    }));

    // The receipts of the payments recorded here; any other goes to the demo gym's route.
    const QString receiptPattern = QStringLiteral("/api/owner/payments/:paymentId/ricevuta-pdf");
    // Fetched before the route is replaced; afterwards the lookup would find the new handler.
    FakeGym::RouteHandler earlier = gym.routeHandler("GET", receiptPattern);
    gym.route("GET", receiptPattern, [g0, ledger, earlier](const GymCall& call) {
        for (const QJsonObject& p : ledger->payments)
            if (p.value("id").toString() == call.param("paymentId")) {
                // A payment that belongs to another gym gets 404 here and is not passed on to the
                // earlier route.
                if (!isDesk(call) || p.value("gym_id").toString() != gymOfCall(call))
                    return Reply::detail(404, QStringLiteral("Pagamento non trovato"));
                return Reply::text(receiptPdfOf(p), 200, "application/pdf");
            }
        // A member's history made here.
        if (call.param("paymentId").startsWith(QLatin1String("pay-hist-")) && isDesk(call))
            for (const QJsonObject& p : bookOf(*g0, *ledger, gymOfCall(call)))
                if (p.value("id").toString() == call.param("paymentId") && p.contains("ricevuta_pdf_url"))
                    return Reply::text(receiptPdfOf(p), 200, "application/pdf");
        // Other payments of the book, such as those generated with the gym, are left to the
        // earlier handler.
        return earlier ? earlier(call) : Reply::detail(404, QStringLiteral("Pagamento non trovato"));
    });
}

// Sets the count rather than adding to it, so 0 switches the refusals off. Does nothing for a gym
// whose payment routes were not added.
void refuseNextRenewals(FakeGym& gym, int n) {
    auto it = desk_payments::registry().find(&gym);
    if (it != desk_payments::registry().end()) (*it)->refusals = n;
}

// Closes a checkout from a test, as if the provider had reported it. "paid" renews the
// subscription; any other status only closes the link, and a checkout already closed is left as it
// is.
void settleRenewalCheckout(FakeGym& gym, const QString& sessionId, const QString& status) {
    auto it = desk_payments::registry().find(&gym);
    if (it != desk_payments::registry().end() && (*it)->settle) (*it)->settle(sessionId, status);
}

// Answers a copy in the order the requests came, including those that were then failed or refused.
QList<QJsonObject> paymentActionsSeen(const FakeGym& gym) {
    const auto it = desk_payments::registry().constFind(&gym);
    return it == desk_payments::registry().constEnd() ? QList<QJsonObject>() : (*it)->actionsSeen;
}

// Sets how many of the next payment actions get a 500. These are used up before any refusals that
// are set as well.
void failNextPaymentActions(FakeGym& gym, int n) {
    auto it = desk_payments::registry().find(&gym);
    if (it != desk_payments::registry().end()) (*it)->actionFailures = n;
}

// Sets how many of the next payment actions get a 409, counted once no failures are left.
void refuseNextPaymentActions(FakeGym& gym, int n) {
    auto it = desk_payments::registry().find(&gym);
    if (it != desk_payments::registry().end()) (*it)->actionRefusals = n;
}

// Gives only the payments recorded in this run, for all gyms, in their current state after
// corrections and cancellations; the generated book is not part of it.
QList<QJsonObject> deskPaymentsRecorded(const FakeGym& gym) {
    const auto it = desk_payments::registry().constFind(&gym);
    return it == desk_payments::registry().constEnd() ? QList<QJsonObject>() : (*it)->payments;
}

// Records a cash payment without going through the manual route, so there is no fiscal status and
// no announcement. Its source is "desk", not "cash". Without a ledger the answer is an empty
// object.
QJsonObject recordDeskCashPayment(FakeGym& gym, const QString& gymId, const QString& clientId, const QString& clientName,
                                  const QString& description, qint64 cents) {
    const auto it = desk_payments::registry().find(&gym);
    if (it == desk_payments::registry().end()) return {};
    return desk_payments::recordPayment(**it, gymId, clientId, clientName, description, QStringLiteral("cash"), QStringLiteral("desk"), cents,
                                        QString());
}

// Adds up the credit notes that still stand for one member. Notes carry no client id, so the
// member's payments are gathered first and the notes matched to them. An empty client id answers
// zero, since otherwise rows without a client would match it.
BookRefunds memberRefundsInBook(FakeGym& gym, const QString& gymId, const QString& clientId) {
    BookRefunds out;
    const auto it = desk_payments::registry().find(&gym);
    if (it == desk_payments::registry().end() || clientId.isEmpty()) return out;
    desk_payments::Ledger& ledger = **it;
    const QList<QJsonObject>& book = desk_payments::bookOf(gym, ledger, gymId);
    // The member's payments: the book's and those recorded in this run.
    QSet<QString> theirs;
    for (const QJsonObject& p : book)
        if (p.value("client_id").toString() == clientId) theirs.insert(p.value("id").toString());
    for (const QJsonObject& p : ledger.payments)
        if (p.value("gym_id").toString() == gymId && p.value("client_id").toString() == clientId) theirs.insert(p.value("id").toString());
    // Going through the book alone is enough, because notes for this run's payments are stored
    // there too.
    for (const QJsonObject& n : book) {
        const QString of = n.value("refund_of_payment_id").toString();
        // Skips ordinary payments and restores, which refund nothing, notes of other members, and
        // notes that have been undone.
        if (of.isEmpty() || !theirs.contains(of) || !n.value("reverted_by_payment_id").toString().isEmpty()) continue;
        // The negative amount is turned round and rounded to cents: a note of -20.5 adds 2050.
        out.cents += std::llround(-n.value("amount").toDouble() * 100.0);
        ++out.count;
    }
    return out;
}

}  // namespace fake
