#pragma once
// The reads that settle the desk's money intents ("Verifica"), one kind each,
// on the backend's ordinary reads of what the action changes:
//
//  - paymentBook: a payment in the gym's payment book (GET "/api/owner/payouts",
//    its "transfers"): a renewal, a desk income;
//  - dayPassOfToday: a visitor's entry among today's (GET "/api/staff/day-pass/today");
//  - newMember: an enrolled person among the gym's members (GET "/api/staff/members");
//  - memberPlan: the plan on a member's card (GET "/api/staff/member/<id>").
//
// Each takes its snapshot before the first sending (the rows that already
// matched) and afterwards looks for a matching row that was not there: found,
// applied; none, with a snapshot, not applied; none without one (its read
// failed), undecided, and the person chooses. Without a snapshot a row counts
// only from a few minutes before the first sending (the backend's clock may
// differ a little from this computer's).
//
//   const money_intents::Reads reads = money_reads::paymentBook(api, {clientId, name, cents});
//   co_await money_intents::prepare(store, intent, reads, facts);
//   … send …
//   const money_intents::Answer a = co_await money_intents::verify(store, intent, reads);

#include "services/money_intents.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class ApiClient;

namespace money_reads {

// How long before the first sending a row may be dated and still be this intent's.
inline constexpr qint64 kClockSkewMs = 5 * 60 * 1000;

// A payment of the book that is this intent's: the member (by id where the
// row carries one, else by name; none: a payment without a member), the
// amount in cents, and, when given, the method (any of) and the description.
struct PaymentMatch {
    QString clientId;
    QString clientName;
    qint64 cents = -1;
    QStringList methods;
    QString description;
};
bool paymentMatches(const QJsonObject& row, const PaymentMatch& match);
money_intents::Reads paymentBook(std::shared_ptr<ApiClient> api, PaymentMatch match);

// Today's entry of that visitor (full name, any case), for that option when given.
money_intents::Reads dayPassOfToday(std::shared_ptr<ApiClient> api, QString fullName, QString optionId);

// A member of the gym with that e-mail (when given), else that phone and name.
money_intents::Reads newMember(std::shared_ptr<ApiClient> api, QString fullName, QString email, QString phone);

// The member's card showing that plan (by id where the card names it, else by name).
money_intents::Reads memberPlan(std::shared_ptr<ApiClient> api, QString memberId, QString planId, QString planName);

// What a row list found against the snapshot (exposed for the tests): the
// newest matching row not among beforeIds (or, without a snapshot, dated
// from firstSentMs − kClockSkewMs on).
money_intents::Finding findNew(const QList<QJsonObject>& matching, const QJsonObject& before, qint64 firstSentMs,
                               const QString& idKey, const QString& timeKey);

}  // namespace money_reads
