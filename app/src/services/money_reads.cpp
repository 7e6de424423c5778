// The reads that settle the desk's money intents: the payment book, today's
// entries, the gym's members and a member's card, each snapshotted before
// the first sending and read again by "Verifica" (see money_reads.h).

#include "services/money_reads.h"

#include "config/api_config.h"
#include "core/http_types.h"
#include "core/json.h"
#include "services/api_client.h"
#include "utils/money.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QSet>
#include <QTimeZone>

#include <functional>
#include <limits>

namespace money_reads {

namespace {

// Decides from backend replies whether a desk action took effect, through pairs of functions run
// before and after a sending. For the list kinds, listReads fetches a path, a filter picks the
// candidate rows, snapshotOf keeps their ids, and findNew later compares the fresh rows with those
// ids. memberPlan has no list to compare, so it judges a single card. The first function has to
// run ahead of the first sending, and its result has to come back as the intent's "before" with
// "read" set to true, or it does not count as a snapshot.
QString rowText(const QJsonObject& row, const char* key) { return json::textOf(row.value(QLatin1StringView(key))).trimmed(); }

// Case and outer spaces are ignored, so " Contanti" equals "contanti". Inner spaces still count,
// and two empty texts are equal.
bool sameText(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// Spacing and punctuation must not separate two writings of a number: "333 12-34" gives "3331234".
// A text without digits gives an empty string, which newMember takes as no phone to compare.
QString digitsOf(const QString& phone) {
    QString out;
    for (const QChar c : phone)
        if (c.isDigit()) out.append(c);
    return out;
}

qint64 rowCents(const QJsonObject& row) {
    const QJsonValue v = row.value(QLatin1String("amount"));
    double euros = 0;
    if (v.isDouble()) euros = v.toDouble();
    else if (v.isString()) euros = v.toString().toDouble();
    else return -1;
    return money::centsFromEuros(euros).value_or(-1);
}

// An empty result means the row cannot be dated: no time key, no text, or a text that neither ISO
// form reads. findNew then ranks the row below the dated ones, or drops it when there is no
// snapshot.
std::optional<qint64> rowTimeMs(const QJsonObject& row, const QString& key) {
    if (key.isEmpty()) return std::nullopt;
    const QString text = json::textOf(row.value(key)).trimmed();
    if (text.isEmpty()) return std::nullopt;
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid()) return std::nullopt;
    // Qt reads a text without a zone as local time. setTimeZone keeps the clock reading and
    // replaces the zone, so "10:00:00" becomes 10:00 UTC even on a computer two hours ahead.
    // Otherwise the row would move by the local offset, which can be far more than kClockSkewMs
    // allows.
    if (at.timeSpec() == Qt::LocalTime && !text.endsWith(QLatin1Char('Z')) && !text.contains(QLatin1Char('+')))
        at.setTimeZone(QTimeZone::utc());  // a server time without a zone is UTC
    return at.toMSecsSinceEpoch();
}

// A value that is not an array gives an empty list, and elements that are not objects are dropped.
QList<QJsonObject> objectsOf(const QJsonValue& value) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : value.toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

// The ids of the rows, kept as the snapshot.
QJsonObject snapshotOf(const QList<QJsonObject>& matching, const QString& idKey) {
    // Ids go through json::textOf here and again in findNew, so both sides compare in the same
    // form. The object has no "read" flag; it must be added before findNew will use these ids.
    QJsonArray ids;
    for (const QJsonObject& row : matching) ids.append(json::textOf(row.value(idKey)));
    return QJsonObject{{QStringLiteral("ids"), ids}};
}

// An exception from the request leaves this task and the reads built on it. Finding::unread is not
// produced here, so the caller has to turn such a failure into it.
QCoro::Task<QJsonValue> readJson(std::shared_ptr<ApiClient> api, QString path) {
    QCoro::Task<http::HttpResponse> reading = api->get(path);
    const http::HttpResponse response = co_await std::move(reading);
    co_return response.data;
}

using RowsOf = std::function<QList<QJsonObject>(const QJsonValue&)>;

// The reads of a list answered at path: the snapshot keeps the ids (idKey) of
// the rows snapshotRows picks, and "Verifica" looks among the rows findRows
// picks for a new one (dated by timeKey, none: only the snapshot tells).
money_intents::Reads listReads(std::shared_ptr<ApiClient> api, QString path, RowsOf snapshotRows, RowsOf findRows, QString idKey,
                               QString timeKey) {
    money_intents::Reads reads;
    // The captures live in the function object, not in the coroutine's frame, and snapshotRows and
    // idKey are used after the wait. The Reads must therefore stay alive until the task has
    // finished; the same holds for find.
    reads.before = [api, path, snapshotRows, idKey]() -> QCoro::Task<QJsonObject> {
        QCoro::Task<QJsonValue> reading = readJson(api, path);
        co_return snapshotOf(snapshotRows(co_await std::move(reading)), idKey);
    };
    // The intent comes by value, so its snapshot and first sending time stay as they were while
    // the request is on its way.
    reads.find = [api, path, findRows, idKey, timeKey](MoneyIntentStore::Intent intent) -> QCoro::Task<money_intents::Finding> {
        QCoro::Task<QJsonValue> reading = readJson(api, path);
        const QList<QJsonObject> rows = findRows(co_await std::move(reading));
        co_return findNew(rows, intent.before, intent.firstSentMs, idKey, timeKey);
    };
    return reads;
}

}  // namespace

// A row needs a readable, positive amount and the right member. Method and description can reject
// it only where both sides state them and they differ. Refunds and reversals are dropped first, as
// they point back to another payment.
bool paymentMatches(const QJsonObject& row, const PaymentMatch& match) {
    if (!rowText(row, "refund_of_payment_id").isEmpty() || !rowText(row, "reverts_payment_id").isEmpty()) return false;
    const qint64 cents = rowCents(row);
    if (cents <= 0) return false;
    // A negative match.cents switches the amount test off; paymentBook relies on this for its
    // snapshot.
    if (match.cents >= 0 && cents != match.cents) return false;
    const QString rowClient = rowText(row, "client_id");
    const QString rowName = rowText(row, "client_name");
    // Ids decide when both sides have one: with match id "c1", a row of "c2" is rejected even if
    // the names agree. If either id is missing, the names decide. A match with neither id nor name
    // accepts rows that carry no client id.
    if (match.clientId.isEmpty() && match.clientName.isEmpty()) {
        if (!rowClient.isEmpty()) return false;  // a payment without a member
    } else if (!rowClient.isEmpty() && !match.clientId.isEmpty()) {
        if (rowClient != match.clientId) return false;
    } else if (!sameText(rowName, match.clientName)) {
        return false;
    }
    if (!match.methods.isEmpty()) {
        const QString method = rowText(row, "payment_method");
        bool any = method.isEmpty();  // a book that does not say how is no evidence against
        for (const QString& m : match.methods) any = any || sameText(m, method);
        if (!any) return false;
    }
    if (!match.description.isEmpty() && !rowText(row, "description").isEmpty() && !sameText(rowText(row, "description"), match.description))
        return false;
    return true;
}

money_intents::Finding findNew(const QList<QJsonObject>& matching, const QJsonObject& before, qint64 firstSentMs, const QString& idKey,
                               const QString& timeKey) {
    // A missing flag counts like false: the ids are then not trusted as complete, and the dates
    // have to decide.
    const bool snapshot = before.value(QLatin1String("read")) == QJsonValue(true);
    QSet<QString> seen;
    for (const QJsonValue& v : before.value(QLatin1String("ids")).toArray()) seen.insert(json::textOf(v));
    std::optional<QJsonObject> newest;
    qint64 newestAt = std::numeric_limits<qint64>::min();
    for (const QJsonObject& row : matching) {
        const QString id = json::textOf(row.value(idKey));
        const std::optional<qint64> at = rowTimeMs(row, timeKey);
        // With a snapshot of p1 and p2, rows p2 and p3 leave p3, whatever its date. Without one,
        // and with a first sending at 1,000,000 ms, a row dated 700,000 still counts and one dated
        // 699,999 does not. An undated row, or an intent with no sending time, cannot count there.
        if (snapshot) {
            if (!id.isEmpty() && seen.contains(id)) continue;
        } else if (!at || firstSentMs <= 0 || *at < firstSentMs - kClockSkewMs) {
            continue;
        }
        // An undated row ranks just above the starting value and so below rows with a real date.
        // On equal ranks the later row in the list wins.
        const qint64 rank = at.value_or(std::numeric_limits<qint64>::min() + 1);
        if (!newest || rank >= newestAt) {
            newest = row;
            newestAt = rank;
        }
    }
    if (newest) return money_intents::Finding::applied(*newest);
    // Finding no row proves something only against a snapshot. Without one, the row may exist and
    // merely lack a usable date.
    if (snapshot) return money_intents::Finding::notApplied();
    return money_intents::Finding::undecided(
        QStringLiteral("la situazione prima dell'invio non è stata letta, quindi non si può escludere che sia registrato"));
}

money_intents::Reads paymentBook(std::shared_ptr<ApiClient> api, PaymentMatch match) {
    const auto matchingWith = [](const QJsonValue& book, const PaymentMatch& m) {
        QList<QJsonObject> out;
        for (const QJsonObject& row : objectsOf(book.toObject().value(QLatin1String("transfers"))))
            if (paymentMatches(row, m)) out.append(row);
        return out;
    };
    const auto matching = [match, matchingWith](const QJsonValue& book) { return matchingWith(book, match); };
    // The snapshot holds every payment of the member, whatever its amount or
    // method: an amount changed before the next sending (another offer)
    // still tells the new payment from the old ones.
    PaymentMatch member = match;
    // Clearing these three turns off their tests in paymentMatches, leaving the member. If the
    // snapshot held just the 50.00 payments and the next sending asked 40.00, an old 40.00 payment
    // would look new.
    member.cents = -1;
    member.methods.clear();
    member.description.clear();
    const auto memberRows = [member, matchingWith](const QJsonValue& book) { return matchingWith(book, member); };
    return listReads(api, QStringLiteral("/api/owner/payouts"), memberRows, matching, QStringLiteral("id"), QStringLiteral("created_at"));
}

money_intents::Reads dayPassOfToday(std::shared_ptr<ApiClient> api, QString fullName, QString optionId) {
    const auto matching = [fullName, optionId](const QJsonValue& reply) {
        QList<QJsonObject> out;
        // Each row is a copy because an id may be added to it. Snapshot and later read use this
        // same filter, so the ids are formed alike on both sides.
        for (QJsonObject row : objectsOf(reply.toObject().value(QLatin1String("entries")))) {
            if (!sameText(rowText(row, "member_name"), fullName)) continue;
            const QString option = rowText(row, "option_id");
            // An entry that names no option stays a candidate; just a different option rules it
            // out.
            if (!optionId.isEmpty() && !option.isEmpty() && option != optionId) continue;
            if (rowText(row, "day_pass_id").isEmpty()) row.insert(QStringLiteral("day_pass_id"), row.value(QLatin1String("id")));
            out.append(row);
        }
        return out;
    };
    // Today's entries carry no date of their own: the snapshot tells the new one.
    return listReads(api, QStringLiteral("/api/staff/day-pass/today"), matching, matching, QStringLiteral("day_pass_id"), QString());
}

money_intents::Reads newMember(std::shared_ptr<ApiClient> api, QString fullName, QString email, QString phone) {
    const auto matching = [fullName, email, phone](const QJsonValue& reply) {
        QList<QJsonObject> out;
        const QList<QJsonObject> members =
            reply.isArray() ? objectsOf(reply) : objectsOf(reply.toObject().value(QLatin1String("members")));
        for (const QJsonObject& row : members) {
            // A given e-mail decides alone, and name and phone are not looked at. Otherwise the
            // full name must agree, and the phone rejects a row only when both sides have digits.
            if (!email.trimmed().isEmpty()) {
                if (!sameText(rowText(row, "email"), email)) continue;
            } else {
                const QString name = rowText(row, "name").isEmpty()
                                         ? QString(rowText(row, "first_name") + QLatin1Char(' ') + rowText(row, "last_name"))
                                         : rowText(row, "name");
                if (!sameText(name, fullName)) continue;
                const QString rowPhone = digitsOf(rowText(row, "phone"));
                if (!rowPhone.isEmpty() && !digitsOf(phone).isEmpty() && rowPhone != digitsOf(phone)) continue;
            }
            out.append(row);
        }
        return out;
    };
    // No time key is passed, so without a snapshot no row can count and findNew answers undecided.
    return listReads(api, QStringLiteral("/api/staff/members"), matching, matching, QStringLiteral("id"), QString());
}

money_intents::Reads memberPlan(std::shared_ptr<ApiClient> api, QString memberId, QString planId, QString planName) {
    // The plan on the card: {"plan_id", "plan_name"} as far as the card says.
    const auto planOf = [](const QJsonValue& reply) {
        const QJsonObject card = reply.toObject();
        const QJsonObject sub = card.value(QLatin1String("subscription")).toObject();
        QString id = rowText(sub, "plan_id");
        QString name = rowText(sub, "plan_name");
        if (name.isEmpty()) name = rowText(sub, "plan");
        return QJsonObject{{QStringLiteral("plan_id"), id}, {QStringLiteral("plan_name"), name}};
    };
    const auto shows = [planId, planName](const QJsonObject& plan) {
        const QString id = rowText(plan, "plan_id");
        // Two known ids settle it, even if the plan names agree. The name is a fallback for when
        // one id is missing, and an empty planName then matches nothing.
        if (!id.isEmpty() && !planId.isEmpty()) return id == planId;
        return !planName.isEmpty() && sameText(rowText(plan, "plan_name"), planName);
    };
    money_intents::Reads reads;
    reads.before = [api, memberId, planOf]() -> QCoro::Task<QJsonObject> {
        QCoro::Task<QJsonValue> reading = readJson(api, ApiConfig::staffMember(memberId));
        co_return planOf(co_await std::move(reading));
    };
    reads.find = [api, memberId, planOf, shows](MoneyIntentStore::Intent intent) -> QCoro::Task<money_intents::Finding> {
        QCoro::Task<QJsonValue> reading = readJson(api, ApiConfig::staffMember(memberId));
        const QJsonObject now = planOf(co_await std::move(reading));
        const bool snapshot = intent.before.value(QLatin1String("read")) == QJsonValue(true);
        // If the card showed the plan beforehand, it looks the same whether or not the change went
        // through, so this test must come before the look at the present card.
        if (snapshot && shows(intent.before))
            co_return money_intents::Finding::undecided(QStringLiteral("il cliente aveva già questo piano prima del cambio"));
        // The change puts the plan on the card: without it there, nothing was changed.
        if (shows(now)) co_return money_intents::Finding::applied(now);
        // Unlike findNew, this answers not applied even without a snapshot, because the card
        // itself shows the result.
        co_return money_intents::Finding::notApplied();
    };
    return reads;
}

}  // namespace money_reads
