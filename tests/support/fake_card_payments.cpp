/*
 * Serves canned card-payment, receipt and professional-account endpoints on a FakeGym, and lets
 * tests inspect or force their state. addCardPaymentRoutes creates one CardPaymentsState per gym
 * object, files it in a registry under the gym's address and shares it with the route handlers.
 * The free functions declared in the header find the same state through that registry, so they
 * answer empty or do nothing until the routes are added. Card rows are rebuilt from constants on
 * each request; what changes, such as refunds, fiscal keys and account progress, lives in the
 * state and is laid over the fresh rows.
 */
#include "support/fake_card_payments.h"

#include "core/wall_clock.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/fake_desk_data.h"
#include "support/fake_gym_world.h"

#include <QSet>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <memory>
#include <optional>

namespace fake {

namespace card_payments {

// One accepted refund. It counts against the refundable balance as soon as it is stored, but shows
// as a ledger row only once visibleAt has passed.
struct CardRefund {
    QString paymentId;   // the transaction's "id"
    qint64 cents = 0;
    QDateTime visibleAt;  // the storno row shows from then on
    // Goes into both the refund_id of the reply ("re_demo_1") and the id of the ledger row
    // ("g1-refund-1").
    int number = 0;
};

// A professional's payment account. A default-built one means not connected, which is also what a
// lookup of an unknown username yields.
struct ConnectAccount {
    QString state = QStringLiteral("none");  // none, pending, active
    // Status reads that still answer "pending" before the account turns active; it has no effect
    // in the other states.
    int pollsLeft = 0;
    // When empty, the status route sends a JSON null instead of an empty string.
    QString businessName;
};

// What the routes remember between requests. It is shared by all the gyms of the fake, so anything
// kept per gym must be told apart by transaction id or by a "gym_id" key.
struct CardPaymentsState {
    // An id matching no listed row still makes a row of its own in the payment book, so a test can
    // set a payment's status without creating the payment.
    QHash<QString, QJsonObject> fiscal;  // transaction id → overrides of its fiscal keys
    QList<CardRefund> refunds;
    // Filled after a route's role check, so a call refused for its role leaves no trace, while one
    // refused later for its content does.
    QList<QJsonObject> seen;
    QHash<QString, ConnectAccount> connect;      // username
    // Holds a complete object from the first PUT on; until then cardDefaultFiscal stands in.
    QHash<QString, QJsonObject> fiscalConfig;  // username
    // Grows only when a confirmation is newly accepted; a repeat with the same number, or a
    // refusal, leaves it alone.
    QHash<QString, int> confirmations;         // payment id → confirmations taken
    // Incremented before use, so the first re-issued receipt is number 12, written "0012-0012".
    int receipts = 11;
};

// The key is the gym's address, and inserting under an address already present replaces its state.
// The shared_ptr lets route handlers and the registry own the state together.
QHash<const FakeGym*, std::shared_ptr<CardPaymentsState>>& cardPaymentsRegistry() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* states = new QHash<const FakeGym*, std::shared_ptr<CardPaymentsState>>;
    return *states;
}

// Converts to UTC and writes whole seconds with a trailing Z. The payouts route parses the stamps
// back with the same Qt::ISODate format, so the two must change together.
QString cardStamp(const QDateTime& t) { return t.toUTC().toString(Qt::ISODate); }

// False without an account, so a handler that returns on a false result may dereference
// call.account afterwards. cardIsPro gives the same guarantee.
bool cardIsOwner(const GymCall& call) { return call.account && call.account->role == QLatin1String("owner"); }
bool cardIsPro(const GymCall& call) {
    return call.account && (call.account->role == QLatin1String("trainer") || call.account->role == QLatin1String("nutritionist"));
}

// The gym's card transactions (Milano and every other demo gym alike), newest first.
QList<QJsonObject> cardRows(const QString& gymId) {
    // Read once so that the stamps of one listing agree with each other. As the rows are made anew
    // on each call, writing to a returned row is lost unless the change is also kept in
    // CardPaymentsState.
    const QDateTime now = core::currentDateTimeUtc();
    // A row carries two ids: for gym "g1", row "t2" has "id" g1-card-t2 and "local_payment_id"
    // lp-g1-t2. The refund route looks up the second, the refiscalize route the first.
    const QString p = gymId + QStringLiteral("-card-");
    const auto row = [&](const QString& id, double amount, const QString& description, const QString& client, int hoursAgo,
                         const QJsonObject& extra) {
        QJsonObject t{{"id", QString(p + id)},
                      {"amount", amount},
                      {"description", description},
                      {"client_name", client},
                      {"status", "succeeded"},
                      {"source", "stripe"},
                      {"payment_method", "card"},
                      {"created_at", cardStamp(now.addSecs(-hoursAgo * 3600))},
                      {"local_payment_id", QString(QStringLiteral("lp-") + gymId + QLatin1Char('-') + id)},
                      {"iva_category", "Servizi sportivi"},
                      {"iva_rate_percent", 22},
                      {"receipt_url", QString(QStringLiteral("https://pay.stripe.com/receipts/demo_") + gymId + QLatin1Char('_') + id)}};
        // Runs after the defaults, and insert replaces an existing key, so extra wins: t4 turns
        // "pending", t8 gets its own payment_method and t7 an empty local_payment_id.
        for (auto it = extra.begin(); it != extra.end(); ++it) t.insert(it.key(), it.value());
        return t;
    };
    const QString year = QString::number(now.date().year());
    // The rows cover different receipt states. Only t2 is "failed", so it is the one that can be
    // re-issued; t8 has no fiscal_status at all; t7 is a ready-made refund pointing at t6. The
    // receipt date of t1 falls 60 seconds after its payment.
    return {
        row("t1", 49, "Abbonamento mensile Open", "Giulia Bianchi", 3,
            {{"fiscal_status", "ok"}, {"fiscal_receipt_number", "0012-0007"}, {"fiscal_receipt_date", cardStamp(now.addSecs(-3 * 3600 + 60))},
             {"ade_status", "submitted"}, {"receipt_code", QString("RS-" + year + "/07")}}),
        row("t2", 90, "Pacchetto 10 ingressi", "Marco Rossi", 20, {{"fiscal_status", "failed"}, {"receipt_code", QString("RS-" + year + "/08")}}),
        row("t3", 129, "Trimestrale Open", "Sara Conti", 30, {{"fiscal_status", "pending_local"}}),
        row("t4", 35, "Lezione privata con Luca", "Davide Greco", 44, {{"status", "pending"}, {"fiscal_status", "pending"}}),
        row("t5", 25, "Corso Pilates (4 lezioni)", "Elena Ferri", 70,
            {{"fiscal_status", "voided"}, {"fiscal_receipt_number", "0012-0004"}, {"ade_status", "queued"}}),
        row("t6", 59, "Abbonamento mensile Premium", "Paolo Marini", 96,
            {{"fiscal_status", "ok"}, {"fiscal_receipt_number", "0012-0003"}, {"ade_status", "submitted"}, {"payment_method", "Stripe"},
             {"ricevuta_pdf_url", QString(QStringLiteral("https://movara.fit/ricevute/") + gymId + "-t6.pdf")}}),
        row("t7", -59, "Storno abbonamento Premium", "Paolo Marini", 90,
            {{"refund_of_payment_id", QString(p + "t6")}, {"status", "succeeded"}, {"fiscal_status", "voided"}, {"local_payment_id", ""}}),
        row("t8", 15, "Ingresso giornaliero", "Chiara Villa", 120, {{"payment_method", "Stripe"}}),
    };
}

// Lays the remembered fiscal keys over a row, matching on its "id". Keys the override does not
// name keep their value, and a row without an override is left as it is.
void cardOverrides(QJsonObject& t, const CardPaymentsState& s) {
    const auto it = s.fiscal.constFind(t.value("id").toString());
    if (it == s.fiscal.constEnd()) return;
    for (auto k = it->begin(); k != it->end(); ++k) t.insert(k.key(), k.value());
}

// Sums in whole cents to avoid floating-point drift. Refunds that are not visible yet are
// included, so a second request sent straight after the first cannot take the same money twice.
qint64 cardRefundedCents(const CardPaymentsState& s, const QString& id) {
    qint64 sum = 0;
    for (const CardRefund& r : s.refunds)
        if (r.paymentId == id) sum += r.cents;
    return sum;
}

// Returns the first match as a pointer into the caller's list. It stays valid only while that list
// lives unchanged, which is why callers hold the rows in a local variable and not in a temporary.
QJsonObject* cardFind(QList<QJsonObject>& rows, const QString& key, const QString& value) {
    for (QJsonObject& t : rows)
        if (t.value(key).toString() == value) return &t;
    return nullptr;
}

// Builds six payments, three days apart, going back from an hour ago. The two earned totals are
// constants, not sums of the listed transfers, so changing an amount here does not move them.
QJsonObject cardProPayouts(const GymAccount& a) {
    const QDateTime now = core::currentDateTimeUtc();
    // Any role other than nutritionist gets the trainer's data; the route has already turned away
    // accounts that are neither.
    const bool nutri = a.role == QLatin1String("nutritionist");
    const QString p = a.username + QStringLiteral("-pay-");
    QJsonArray transfers;
    const QStringList clients{"Giulia Bianchi", "Marco Rossi", "Sara Conti", "Davide Greco", "Elena Ferri", "Paolo Marini"};
    const QString service = nutri ? QStringLiteral("Visita nutrizionale") : QStringLiteral("Sessione personal training");
    for (int i = 0; i < 6; ++i) {
        // For i = 0 the payment is an hour old and the appointment is tomorrow; for i = 2 the
        // payment is six days and an hour old and the appointment was five days ago. Receipt codes
        // count down from 14 to 9 as the payments get older.
        QJsonObject t{{"id", QString(p + QString::number(i + 1))},
                      {"amount", nutri ? 60.0 : 45.0},
                      {"description", service},
                      {"client_name", clients.at(i)},
                      {"status", i == 1 ? "pending" : "succeeded"},
                      {"source", "stripe"},
                      {"payment_method", "card"},
                      {"created_at", cardStamp(now.addDays(-i * 3).addSecs(-3600))},
                      {"appointment_date", cardStamp(now.addDays(-i * 3 + 1))},
                      {"iva_rate_percent", 0},
                      {"receipt_code", QStringLiteral("P-%1/%2").arg(now.date().year()).arg(14 - i)}};
        // The second transfer is the pending one, so it alone has no receipt link.
        if (i != 1) t.insert("receipt_url", QString(QStringLiteral("https://pay.stripe.com/receipts/demo_") + p + QString::number(i + 1)));
        transfers.append(t);
    }
    return QJsonObject{{"this_month_earned", nutri ? 240.0 : 180.0},
                       {"total_earned", nutri ? 1860.0 : 2415.5},
                       {"transfers", transfers},
                       {"tax_regime_meta", QJsonObject{{"regime", "forfettario"},
                                                       {"default_iva_rate", 0},
                                                       {"disclosure", "Operazione in franchigia da IVA ai sensi dell'art. 1, commi "
                                                                      "54-89, L. 190/2014 (regime forfettario)."}}},
                       {"prices_include_iva", true},
                       {"issuer", QJsonObject{{"display_name", nutri ? "Dott.ssa Anna Moretti" : "Luca Ferrari Personal Training"},
                                              {"vat_number", nutri ? "09876543210" : "12345678901"},
                                              {"address", "Via Roma 10, 20121 Milano (MI)"}}}};
}

// The key "ordinario" is also compared in the fiscal-config PUT, where it switches sdi_required
// on; rename it in both places.
QJsonArray cardRegimes() {
    return {QJsonObject{{"key", "forfettario"}, {"label", "Regime forfettario"}},
            QJsonObject{{"key", "ordinario"}, {"label", "Regime ordinario"}},
            QJsonObject{{"key", "prestazione_occasionale"}, {"label", "Prestazione occasionale"}}};
}

// The starting point for both reading and updating the fiscal data, so a professional who never
// saved anything still gets a full object.
QJsonObject cardDefaultFiscal(const GymAccount& a) {
    const bool nutri = a.role == QLatin1String("nutritionist");
    QJsonObject c{{"tax_regime", "forfettario"},
                  {"legal_business_name", nutri ? "Dott.ssa Anna Moretti" : "Luca Ferrari Personal Training"},
                  {"vat_number", nutri ? "09876543210" : "12345678901"},
                  {"legal_address", "Via Roma 10, 20121 Milano (MI)"},
                  {"prices_include_iva", true},
                  {"sdi_required", false},
                  {"receipt_counter", nutri ? 9 : 14},
                  {"receipt_counter_year", core::currentDate().year()}};
    return c;
}

// Only the "none" state gets the button. The form names no action, so the browser posts to the
// page's own address, which is the POST route on /demo/connect/:userId.
QString cardConnectPage(const QString& user, const QString& state) {
    QString html = QStringLiteral("<!doctype html><html lang=\"it\"><meta charset=\"utf-8\"><title>Quorin · configurazione</title>"
                                  "<body style=\"font-family:sans-serif;max-width:420px;margin:40px auto\">"
                                  "<h2>Configura i pagamenti</h2><p>Account di prova per ");
    // The username goes into markup, so characters such as < and & have to be escaped.
    html += user.toHtmlEscaped();
    html += QStringLiteral(".</p>");
    if (state == QLatin1String("none"))
        html += QStringLiteral("<form method=\"post\"><button>Completa</button></form>");
    else
        html += QStringLiteral("<p>Configurazione inviata: puoi tornare nell'app.</p>");
    html += QStringLiteral("</body></html>");
    return html;
}

}  // namespace card_payments

using namespace card_payments;

// Hands back the list by value, so requests arriving later do not show up in a result already
// taken.
QList<QJsonObject> cardPaymentRequests(const FakeGym& gym) {
    auto it = cardPaymentsRegistry().constFind(&gym);
    return it == cardPaymentsRegistry().constEnd() ? QList<QJsonObject>() : (*it)->seen;
}

// Counts refunds, not cents, and includes those whose ledger row is not visible yet. Two partial
// refunds of one transaction give 2.
int cardRefundsOf(const FakeGym& gym, const QString& transactionId) {
    auto it = cardPaymentsRegistry().constFind(&gym);
    if (it == cardPaymentsRegistry().constEnd()) return 0;
    int n = 0;
    for (const CardRefund& r : (*it)->refunds) n += r.paymentId == transactionId;
    return n;
}

// The balance is worked out from the stored refunds, so dropping them makes the full amount
// refundable again.
void forgetCardRefunds(FakeGym& gym, const QString& transactionId) {
    auto it = cardPaymentsRegistry().find(&gym);
    if (it == cardPaymentsRegistry().end()) return;
    (*it)->refunds.removeIf([&](const CardRefund& r) { return r.paymentId == transactionId; });
}

// Sets the state without any transition rules and creates the account entry if there is none. A
// business name already stored is kept.
void setConnectState(FakeGym& gym, const QString& username, const QString& state) {
    auto it = cardPaymentsRegistry().find(&gym);
    if (it == cardPaymentsRegistry().end()) return;
    ConnectAccount& c = (*it)->connect[username];
    c.state = state;
    // Matches completeConnectOnboarding: a forced "pending" also lasts for two status reads.
    c.pollsLeft = state == QLatin1String("pending") ? 2 : 0;
}

void completeConnectOnboarding(FakeGym& gym, const QString& username) {
    auto it = cardPaymentsRegistry().find(&gym);
    if (it == cardPaymentsRegistry().end()) return;
    ConnectAccount& c = (*it)->connect[username];
    // An active account must not fall back to pending when the onboarding page is submitted again.
    if (c.state == QLatin1String("active")) return;
    c.state = QStringLiteral("pending");
    c.pollsLeft = 2;
}

// Replaces the payment's whole override instead of merging into it, so a receipt number from an
// earlier confirmation disappears and the payment can be confirmed again.
void setPaymentFiscalStatus(FakeGym& gym, const QString& paymentId, const QString& status, const QString& gymId) {
    auto it = cardPaymentsRegistry().find(&gym);
    if (it == cardPaymentsRegistry().end()) return;
    QJsonObject keys{{"fiscal_status", status}};
    // With a gym_id the payment is listed only in that gym's book; without one the gym filter of
    // the payouts route does not apply.
    if (!gymId.isEmpty()) keys.insert("gym_id", gymId);
    (*it)->fiscal.insert(paymentId, keys);
}

int fiscalConfirmationsTaken(const FakeGym& gym, const QString& paymentId) {
    auto it = cardPaymentsRegistry().constFind(&gym);
    return it == cardPaymentsRegistry().constEnd() ? 0 : (*it)->confirmations.value(paymentId);
}

// Looks only at the remembered overrides, so the number a built-in row carries, such as 0012-0007
// on t1, is not returned. A number given by refiscalize is. Any status other than "ok" yields an
// empty string.
QString confirmedReceiptNumber(const FakeGym& gym, const QString& paymentId) {
    auto it = cardPaymentsRegistry().constFind(&gym);
    if (it == cardPaymentsRegistry().constEnd()) return {};
    const QJsonObject keys = (*it)->fiscal.value(paymentId);
    return keys.value("fiscal_status") == QLatin1String("ok") ? keys.value("fiscal_receipt_number").toString() : QString();
}

// Call it after the desk's payouts route has been registered, because the handler found at that
// moment is the one wrapped below. The handlers keep raw pointers to the gym, so it must outlive
// them, while the state is held through a shared_ptr.
void addCardPaymentRoutes(FakeGym& gym) {
    auto state = std::make_shared<CardPaymentsState>();
    cardPaymentsRegistry().insert(&gym, state);
    FakeGym* g0 = &gym;
    // The method is passed in by hand, so each handler has to name the verb it is registered
    // under.
    const auto seen = [state](const GymCall& call, const QString& method) {
        state->seen.append(QJsonObject{{"method", method}, {"path", call.request.path}, {"body", call.request.jsonObject()}});
    };
    // The demo nutritionist's account is ready; the trainer starts without one.
    state->connect[QStringLiteral("demo.nutri")] = ConnectAccount{QStringLiteral("active"), 0, QStringLiteral("Dott.ssa Anna Moretti")};

    // The gym's receipt book, with the card transactions and the figures.
    FakeGym::RouteHandler book = gym.routeHandler("GET", "/api/owner/payouts");
    FakeGym* self = &gym;
    // Extends the earlier payouts answer with card rows, refunds, fiscal keys and new totals.
    // Without an earlier handler it starts from an empty body and checks the owner role itself.
    gym.route("GET", "/api/owner/payouts", [book, state, self](const GymCall& call) {
        QJsonObject body;
        if (book) {
            const Reply inner = book(call);
            // Refusals and errors of the wrapped handler go out untouched. With a wrapped handler
            // there is no other role check here, and the code below dereferences call.account, so
            // a 200 must imply an account.
            if (inner.status != 200) return inner;
            body = QJsonDocument::fromJson(inner.body).object();
        } else if (!cardIsOwner(call)) {
            return Reply::detail(403, QStringLiteral("Solo per il titolare"));
        }
        const QString gymId = call.account->gymIds.value(0);
        QJsonArray transfers;
        const QDateTime now = core::currentDateTimeUtc();
        QList<QJsonObject> cards = cardRows(gymId);
        for (QJsonObject& t : cards) cardOverrides(t, *state);
        for (const CardRefund& r : state->refunds) {
            // The refund was accepted but its row is held back, so a client sees the delay between
            // asking for a refund and finding it in the ledger.
            if (now < r.visibleAt) continue;
            const QJsonObject* of = cardFind(cards, QStringLiteral("id"), r.paymentId);
            // Refunds of all gyms share one list; one whose transaction is not among this gym's
            // cards belongs to another gym's ledger.
            if (!of) continue;
            // The amount turns negative and goes from cents to euros: 1250 cents become -12.5.
            // That sign is what makes the refund lower the totals computed below.
            transfers.append(QJsonObject{{"id", QStringLiteral("%1-refund-%2").arg(gymId).arg(r.number)},
                                         {"amount", -double(r.cents) / 100.0},
                                         {"description", QString(QStringLiteral("Rimborso: ") + of->value("description").toString())},
                                         {"client_name", of->value("client_name")},
                                         {"status", "succeeded"},
                                         {"source", "stripe"},
                                         {"payment_method", "card"},
                                         {"created_at", cardStamp(r.visibleAt)},
                                         {"refund_of_payment_id", r.paymentId}});
        }
        for (const QJsonObject& t : cards) transfers.append(t);
        // The desk's payments with their fiscal keys as they are now (waiting for a receipt, confirmed).
        for (const QJsonValue& v : body.value("transfers").toArray()) {
            // toObject returns a copy, so the changed row must be appended to the new array; the
            // one in body stays as it was.
            QJsonObject t = v.toObject();
            cardOverrides(t, *state);
            transfers.append(t);
        }
        // A payment a test knows only by its fiscal keys (setPaymentFiscalStatus)
        // is in the book too, with those keys.
        QSet<QString> listed;
        // Gathered after the cards, refunds and desk rows are in, so that a payment already listed
        // is not added a second time from its fiscal keys.
        for (const QJsonValue& v : std::as_const(transfers)) listed.insert(v.toObject().value("id").toString());
        for (auto f = state->fiscal.constBegin(); f != state->fiscal.constEnd(); ++f) {
            if (listed.contains(f.key()) || !f->contains("fiscal_status")) continue;
            if (f->contains("gym_id") && f->value("gym_id").toString() != gymId) continue;
            // The amount is zero so that the placeholder row does not move the totals. The
            // override keys are inserted afterwards and win over these defaults.
            QJsonObject row{{"id", f.key()}, {"amount", 0.0}, {"status", "succeeded"}, {"source", "cash"},
                            {"payment_method", "cash"}, {"description", "Pagamento"}, {"created_at", cardStamp(now)}};
            for (auto k = f->constBegin(); k != f->constEnd(); ++k) row.insert(k.key(), k.value());
            transfers.append(row);
        }
        // Totals are recomputed over the merged rows, and replace any figures the wrapped handler
        // put in the body.
        double monthCard = 0, monthCash = 0, allCard = 0, allCash = 0;
        const QDate today = core::currentDate();
        for (const QJsonValue& v : transfers) {
            const QJsonObject t = v.toObject();
            const double amount = t.value("amount").toDouble();
            // The source decides between card and cash, not payment_method, which varies between
            // "card" and "Stripe" on the built-in card rows.
            const bool card = t.value("source").toString().toLower() == QLatin1String("stripe");
            (card ? allCard : allCash) += amount;
            const QDateTime at = QDateTime::fromString(t.value("created_at").toString(), Qt::ISODate);
            // Stamps are in UTC but the month is judged in local time: at UTC+1, a payment at
            // 23:30Z on the last day of a month counts for the next month. A row with an
            // unreadable date still counts in the overall totals.
            if (at.isValid() && at.toLocalTime().date().year() == today.year() && at.toLocalTime().date().month() == today.month())
                (card ? monthCard : monthCash) += amount;
        }
        // Adding doubles leaves tiny remainders, for example 0.1 + 0.2 gives 0.30000000000000004;
        // rounding to cents sends 0.3.
        const auto round2 = [](double v) { return std::round(v * 100.0) / 100.0; };
        body.insert("transfers", transfers);
        body.insert("this_month_gym_revenue", round2(monthCard + monthCash));
        body.insert("this_month_gym_revenue_stripe", round2(monthCard));
        body.insert("this_month_gym_revenue_cash", round2(monthCash));
        body.insert("gym_revenue", round2(allCard + allCash));
        body.insert("gym_revenue_stripe", round2(allCard));
        body.insert("gym_revenue_cash", round2(allCash));
        body.insert("tax_regime_meta",
                    QJsonObject{{"regime", "ssd"},
                                {"default_iva_rate", 22},
                                {"disclosure", "Ricevuta emessa da società sportiva dilettantistica. Corrispettivi specifici "
                                               "ai sensi dell'art. 148 TUIR e art. 4 DPR 633/72."}});
        body.insert("prices_include_iva", true);
        // The gym as every other page names and places it.
        const WorldGym& world = self->world().gym(call.account->gymIds.value(0, QStringLiteral("g1")));
        body.insert("gym_name", world.gymName);
        body.insert("issuer", QJsonObject{{"display_name", "Movara Fit SSD a r.l."},
                                          {"vat_number", "10293847561"},
                                          {"address", world.address}});
        return Reply::json(body);
    });

    // The path carries the local_payment_id, but refunds are stored under the transaction's "id":
    // a request for lp-g1-t6 is kept as g1-card-t6.
    gym.route("POST", "/api/owner/payments/:paymentId/refund", [state, seen](const GymCall& call) {
        if (!cardIsOwner(call)) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
        seen(call, QStringLiteral("POST"));
        const QString gymId = call.account->gymIds.value(0);
        QList<QJsonObject> cards = cardRows(gymId);
        const QJsonObject* t = cardFind(cards, QStringLiteral("local_payment_id"), call.param("paymentId"));
        if (!t) return Reply::detail(404, QStringLiteral("Pagamento non trovato"));
        const QString id = t->value("id").toString();
        // Rounds instead of truncating, because a product such as 0.29 * 100 comes out just under
        // 29 and a plain cast would lose a cent.
        const qint64 total = qint64(std::llround(t->value("amount").toDouble() * 100.0));
        const qint64 left = total - cardRefundedCents(*state, id);
        const QJsonObject body = call.request.jsonObject();
        // Without amount_cents the whole remainder is refunded. For t6 (5900 cents), a refund of
        // 2000 leaves 3900, a second one without an amount takes those 3900, and a third finds 0
        // left.
        const qint64 cents = body.contains("amount_cents") ? qint64(body.value("amount_cents").toDouble()) : left;
        // Must come before the amount check: on a fully refunded payment the default amount is 0,
        // which would otherwise be answered with the message about the amount.
        if (left <= 0) return Reply::detail(400, QStringLiteral("Pagamento già rimborsato"));
        if (cents <= 0 || cents > left) return Reply::detail(400, QStringLiteral("Importo superiore al residuo rimborsabile"));
        CardRefund r;
        r.paymentId = id;
        r.cents = cents;
        r.visibleAt = core::currentDateTimeUtc().addSecs(2);
        r.number = int(state->refunds.size()) + 1;
        state->refunds.append(r);
        return Reply::json(QJsonObject{{"status", "pending"}, {"refund_id", QStringLiteral("re_demo_%1").arg(r.number)}});
    });

    gym.route("POST", "/api/owner/payments/:paymentId/refiscalize", [state, seen](const GymCall& call) {
        if (!cardIsOwner(call)) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
        seen(call, QStringLiteral("POST"));
        const QString id = call.param("paymentId");
        QList<QJsonObject> cards = cardRows(call.account->gymIds.value(0));
        QJsonObject* t = cardFind(cards, QStringLiteral("id"), id);
        if (!t) return Reply::detail(404, QStringLiteral("Pagamento non trovato"));
        // The fresh row of t2 always says "failed". Without the remembered keys, each repeated
        // call would issue another receipt number.
        cardOverrides(*t, *state);
        // Only a failed receipt is issued again. Anything else is answered with status 200 and
        // "skipped", so a client has to read the status field and not just the HTTP code.
        if (t->value("fiscal_status").toString() != QLatin1String("failed"))
            return Reply::json(QJsonObject{{"status", "skipped"}, {"message", "Lo scontrino di questo pagamento è già stato emesso"}});
        // The counter is padded to four digits.
        const QString number = QStringLiteral("0012-%1").arg(++state->receipts, 4, 10, QLatin1Char('0'));
        // Storing "ok" is what makes the next call for this payment end in "skipped", and what the
        // payment book shows from now on.
        state->fiscal.insert(id, QJsonObject{{"fiscal_status", "ok"}, {"fiscal_receipt_number", number},
                                             {"fiscal_receipt_date", cardStamp(core::currentDateTimeUtc())}, {"ade_status", "queued"}});
        return Reply::json(QJsonObject{{"status", "ok"}, {"fiscal_receipt_number", number}});
    });

    gym.route("GET", "/api/owner/fiscal-provider", [](const GymCall& call) {
        if (!call.account || (call.account->role != QLatin1String("owner") && call.account->role != QLatin1String("staff")))
            return Reply::detail(403, QStringLiteral("Solo per la palestra"));
        return Reply::json(QJsonObject{{"fiscal_provider", "local_app"},
                                       {"rt_serial_number", "99MEX012345"},
                                       {"fiscal_provider_config_masked", QJsonObject{{"printer_ip", "127.0.0.40"}, {"printer_model", "epson_fp90"}}}});
    });

    // A payment's fiscal keys as they are now: a payment set by setPaymentFiscalStatus or confirmed, else a card row.
    const auto fiscalNow = [state](const GymCall& call, const QString& id) -> std::optional<QJsonObject> {
        // A remembered status takes precedence over the card rows. The result is empty for an id
        // known to neither, such as a desk payment nobody has set a status for. The caller must
        // have checked call.account.
        if (const auto it = state->fiscal.constFind(id); it != state->fiscal.constEnd() && it->contains("fiscal_status")) return *it;
        QList<QJsonObject> cards = cardRows(call.account->gymIds.value(0));
        QJsonObject* t = cardFind(cards, QStringLiteral("id"), id);
        if (!t) return std::nullopt;
        cardOverrides(*t, *state);
        return *t;
    };

    gym.route("POST", "/api/owner/payments/:paymentId/fiscal-confirm", [g0, state, seen, fiscalNow](const GymCall& call) {
        if (!call.account || (call.account->role != QLatin1String("owner") && call.account->role != QLatin1String("staff")))
            return Reply::detail(403, QStringLiteral("Solo per la palestra"));
        // A receipt is the sale's or the book's: a role that may change neither cannot register one.
        if (!staffMayEdit(*g0, call, QStringLiteral("sales")) && !staffMayEdit(*g0, call, QStringLiteral("payments")))
            return Reply::detail(403, QStringLiteral("Il tuo ruolo non consente di registrare scontrini"));
        // Recorded before the body is checked, so a missing number (400) and a conflicting one
        // (409) also appear in cardPaymentRequests.
        seen(call, QStringLiteral("POST"));
        const QJsonObject body = call.request.jsonObject();
        const QString number = body.value("receipt_number").toString();
        if (number.isEmpty()) return Reply::detail(400, QStringLiteral("Numero scontrino mancante"));
        const QString id = call.param("paymentId");
        // A payment confirmed once keeps its number: the same number again is the same confirmation, another is refused.
        if (const std::optional<QJsonObject> now = fiscalNow(call, id); now && now->value("fiscal_status") == QLatin1String("ok")) {
            const QString had = now->value("fiscal_receipt_number").toString();
            if (had == number) return Reply::json(QJsonObject{{"status", "ok"}});
            return Reply::json(QJsonObject{{"detail", QString(QStringLiteral("Scontrino già confermato per questo pagamento (N. ") + had + QLatin1Char(')'))},
                                           {"fiscal_receipt_number", had}},
                               409);
        }
        // Starts from the existing keys so that a gym_id set by setPaymentFiscalStatus survives
        // and the payment stays in its own gym's book.
        QJsonObject keys = state->fiscal.value(id);
        keys.insert("fiscal_status", "ok");
        keys.insert("fiscal_receipt_number", number);
        keys.insert("fiscal_receipt_date", cardStamp(core::currentDateTimeUtc()));
        state->fiscal.insert(id, keys);
        ++state->confirmations[id];
        // The row's change goes out on the realtime channels, as the database's would.
        QJsonObject row = keys;
        // The announced row holds just the id and the fiscal keys, not the amount or client. It
        // goes out after the state is stored, so a client that reloads on the event finds the new
        // status.
        row.insert("id", id);
        g0->announceRowChange(QStringLiteral("payments"), QStringLiteral("UPDATE"), row);
        return Reply::json(QJsonObject{{"status", "ok"}});
    });

    gym.route("GET", "/api/professional/payouts", [](const GymCall& call) {
        if (!cardIsPro(call)) return Reply::detail(403, QStringLiteral("Solo per i professionisti"));
        return Reply::json(cardProPayouts(*call.account));
    });

    // The professional's card-payments account.
    gym.route("GET", "/api/professional/stripe-connect/status", [state, seen](const GymCall& call) {
        if (!cardIsPro(call)) return Reply::detail(403, QStringLiteral("Solo per i professionisti"));
        seen(call, QStringLiteral("GET"));
        ConnectAccount& c = state->connect[call.account->username];
        // The reads drive the progress: with pollsLeft at 2, the first read lowers it to 1 and the
        // second to 0, both still answering "pending" values, and the third turns the account
        // active.
        if (c.state == QLatin1String("pending")) {
            if (c.pollsLeft > 0) --c.pollsLeft;
            else c.state = QStringLiteral("active");
        }
        // An unconnected account gets only these two keys, so the details and branding fields are
        // absent, not false.
        if (c.state == QLatin1String("none")) return Reply::json(QJsonObject{{"connected", false}, {"can_receive_payments", false}});
        QJsonObject reply{{"connected", true}, {"can_receive_payments", c.state == QLatin1String("active")}};
        // Submitted once active; the business branding on the receipts is still to be completed.
        reply.insert("details_submitted", c.state == QLatin1String("active"));
        reply.insert("branding_complete", false);
        reply.insert("business_name", c.businessName.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(c.businessName));
        return Reply::json(reply);
    });
    gym.route("POST", "/api/professional/stripe-connect/onboard", [seen](const GymCall& call) {
        if (!cardIsPro(call)) return Reply::detail(403, QStringLiteral("Solo per i professionisti"));
        seen(call, QStringLiteral("POST"));
        // Builds the link from the host the client used, which keeps the port of the running
        // server; without a Host header it falls back to the bare loopback address.
        const QString host = QString::fromUtf8(call.request.header("host").value_or(QByteArrayLiteral("127.0.0.1")));
        // Only hands out the page's address. The account's state changes when that page is
        // submitted, not here.
        return Reply::json(QJsonObject{{"onboarding_url", QString(QStringLiteral("http://") + host + QStringLiteral("/demo/connect/") + call.account->userId)}});
    });
    gym.route("GET", "/api/professional/stripe-connect/dashboard", [seen](const GymCall& call) {
        if (!cardIsPro(call)) return Reply::detail(403, QStringLiteral("Solo per i professionisti"));
        seen(call, QStringLiteral("GET"));
        return Reply::json(QJsonObject{{"dashboard_url", QString(QStringLiteral("https://connect.stripe.com/express/demo_") + call.account->username)}});
    });
    gym.route("DELETE", "/api/professional/stripe-connect", [state, seen](const GymCall& call) {
        if (!cardIsPro(call)) return Reply::detail(403, QStringLiteral("Solo per i professionisti"));
        seen(call, QStringLiteral("DELETE"));
        ConnectAccount& c = state->connect[call.account->username];
        if (c.state == QLatin1String("none")) return Reply::detail(400, QStringLiteral("Nessun account collegato"));
        // Resets the business name too, so an account connected again reports null for it. The
        // saved fiscal data is kept separately and is not touched.
        c = ConnectAccount();
        return Reply::json(QJsonObject{{"note", "Account scollegato. I pagamenti in sospeso restano nella tua Dashboard Stripe."}});
    });
    // Open access, since a browser follows this link without the app's login; the user id in the
    // path says whose account it is. Looking the state up with value() adds no entry for someone
    // who merely opens the page.
    gym.route("GET", "/demo/connect/:userId", [g0, state](const GymCall& call) {
        const GymAccount* a = g0->accountById(call.param("userId"));
        if (!a) return Reply::text("<!doctype html><p>Link non valido.</p>", 404, "text/html; charset=utf-8");
        return Reply::text(cardConnectPage(a->username, state->connect.value(a->username).state).toUtf8(), 200, "text/html; charset=utf-8");
    }, GymAccess::open);
    gym.route("POST", "/demo/connect/:userId", [g0, state](const GymCall& call) {
        const GymAccount* a = g0->accountById(call.param("userId"));
        if (!a) return Reply::text("<!doctype html><p>Link non valido.</p>", 404, "text/html; charset=utf-8");
        // Runs before the page is built, and the state is read again afterwards, so the answer
        // shows the text for a submitted setup instead of the button.
        completeConnectOnboarding(*g0, a->username);
        return Reply::text(cardConnectPage(a->username, state->connect.value(a->username).state).toUtf8(), 200, "text/html; charset=utf-8");
    }, GymAccess::open);

    // The professional's fiscal data.
    gym.route("GET", "/api/professional/fiscal-config", [state](const GymCall& call) {
        if (!cardIsPro(call)) return Reply::detail(403, QStringLiteral("Solo per i professionisti"));
        QJsonObject c = state->fiscalConfig.contains(call.account->username) ? state->fiscalConfig.value(call.account->username)
                                                                               : cardDefaultFiscal(*call.account);
        // Added to the reply's copy only; the list of regimes is not stored with the
        // professional's data.
        c.insert("available_regimes", cardRegimes());
        return Reply::json(c);
    });
    gym.route("PUT", "/api/professional/fiscal-config", [state, seen](const GymCall& call) {
        if (!cardIsPro(call)) return Reply::detail(403, QStringLiteral("Solo per i professionisti"));
        seen(call, QStringLiteral("PUT"));
        const QJsonObject body = call.request.jsonObject();
        const QString vat = body.value("vat_number").toString();
        // An empty or missing value passes, so an update can leave the number out or clear it.
        // Otherwise the length must be 11 or 16 characters.
        if (!vat.isEmpty() && vat.size() != 11 && vat.size() != 16)
            return Reply::detail(400, QStringLiteral("P. IVA o codice fiscale non valido"));
        // Starts from the saved or default data, so a body with a single field changes that field
        // and keeps the rest.
        QJsonObject c = state->fiscalConfig.contains(call.account->username) ? state->fiscalConfig.value(call.account->username)
                                                                               : cardDefaultFiscal(*call.account);
        // Only these fields are taken from the client. Others in the body, such as
        // receipt_counter, are ignored.
        for (const char* key : {"tax_regime", "legal_business_name", "vat_number", "legal_address", "prices_include_iva"})
            if (body.contains(QLatin1String(key))) c.insert(QLatin1String(key), body.value(QLatin1String(key)));
        // Derived from the regime after the merge, so it is right even when the body does not
        // mention tax_regime, and a value sent by the client has no effect.
        c.insert("sdi_required", c.value("tax_regime").toString() == QLatin1String("ordinario"));
        state->fiscalConfig.insert(call.account->username, c);
        return Reply::json(c);
    });
}

}  // namespace fake
