// The demo world read through every role: the same person's facts as the
// member, her trainer, her nutritionist, the desk and the owner read them on
// the demo backend (over HTTP, each with its own account) are the same
// facts, and a change made in one role is what the others read next.

#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/test_util.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QHash>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace demo_world_test {

using testsupport::waitUntil;

// The demo member whose facts are followed through the roles. The account demo.client reads its
// own data without naming an id, while the other roles put this id in their paths and bodies, so
// it has to be the id the demo data gives that account; otherwise two different people would be
// compared.
const QString kGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");

// The value at a dotted path ("profile.weight_goal"), Undefined where missing.
QJsonValue valueAt(const QJsonValue& root, const QString& path) {
    // Walks one key at a time from the root. A missing key yields Undefined, which is not an
    // object, so the next key ends the walk; a missing last key is returned as Undefined by the
    // final line. A null at the end of the path stays null, and arrays can't be stepped into.
    QJsonValue v = root;
    for (const QString& key : path.split(QLatin1Char('.'))) {
        if (!v.isObject()) return QJsonValue(QJsonValue::Undefined);
        v = v.toObject().value(key);
    }
    return v;
}

// The row of a list with the latest "date" that carries `key`.
QJsonValue latestWith(const QJsonValue& rows, const QString& key) {
    QString latest;
    QJsonValue out(QJsonValue::Undefined);
    for (const QJsonValue& r : rows.toArray()) {
        const QJsonObject row = r.toObject();
        // Dates are compared as text, which orders them rightly only while all rows write them
        // year first in one format. Rows without the key are passed over, so a newer weighing that
        // has a weight but no body fat doesn't hide the last body fat. Of two rows with the same
        // date, the later in the list wins.
        if (!row.contains(key) || row.value("date").toString() < latest) continue;
        latest = row.value("date").toString();
        out = row.value(key);
    }
    return out;
}

// A fact as a word, so numbers of two roles compare as shown (61 and 61.0 alike).
QString factText(const QJsonValue& v) {
    // One decimal is the precision of every numeric comparison: 61 and 61.0 both become "61.0",
    // and so does 61.04. A difference smaller than that goes unnoticed here.
    if (v.isDouble()) return QString::number(v.toDouble(), 'f', 1);
    if (v.isString()) {
        const QString text = v.toString();
        // A stamp compares by its day.
        return text.size() > 10 && text.at(4) == QLatin1Char('-') && text.at(10) == QLatin1Char('T') ? text.left(10) : text;
    }
    // Undefined and null get words of their own, so a failure message shows whether a key was
    // absent or present without a value.
    if (v.isUndefined()) return QStringLiteral("<missing>");
    if (v.isNull()) return QStringLiteral("<null>");
    // Booleans, arrays and objects end up here. The value is wrapped in an array because a JSON
    // document needs an array or object at its top, so true reads as "[true]".
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
}

// Each test gets its own backend with fresh demo data, so a goal or refund posted by one test
// isn't seen by the next. Helpers ask over HTTP with a token issued directly by the gym, without
// going through the login route.
class DemoWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.loadDemoData();
        // A fatal failure in SetUp keeps the test body from running, so no test sends requests to
        // a backend that isn't listening.
        ASSERT_TRUE(backend.listen());
    }

    // The reply of a route asked as that account, or Undefined on a refusal.
    QJsonValue read(const QString& username, const QString& path) {
        QNetworkRequest request(QUrl(backend.baseUrl() + path));
        request.setRawHeader("Authorization", "Bearer " + backend.gym().issueToken(username).toUtf8());
        QNetworkReply* reply = nam.get(request);
        reply->setParent(&nam);
        // The expectations in this helper are not fatal, since a function that returns a value
        // can't use ASSERT. Callers therefore check HasFailure after a group of reads before they
        // trust the values.
        EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); })) << path.toStdString();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The text after << is evaluated only when the check fails. On a 200 the body is therefore
        // still unread for the parsing below; on a refusal it is used up by the message and the
        // function returns Undefined.
        EXPECT_EQ(status, 200) << username.toStdString() << " " << path.toStdString() << ": " << reply->readAll().toStdString();
        if (status != 200) return QJsonValue(QJsonValue::Undefined);
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
        // A body that is neither an array nor an object, or isn't JSON, becomes an empty object
        // here. Any path looked up in it is then Undefined, which expectOneFact reports as
        // missing.
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }
    // Returns only the status, and unlike read it expects nothing about it, so the caller has to
    // check it. When no HTTP answer came, the attribute is invalid and the result is 0.
    int post(const QString& username, const QString& path, const QJsonObject& body) {
        QNetworkRequest request(QUrl(backend.baseUrl() + path));
        request.setRawHeader("Authorization", "Bearer " + backend.gym().issueToken(username).toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply* reply = nam.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        reply->setParent(&nam);
        EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); })) << path.toStdString();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    // One fact as each role reads it: "role: value" lines, to compare.
    struct Reading {
        // Converted with fromLatin1 for the message, so role labels have to stay within Latin-1.
        const char* role;
        QJsonValue value;
    };
    // Compares every reading with the first one, as text from factText. Since two roles that both
    // lack a fact would agree on "<missing>", absence is checked separately and fails by itself.
    // The joined list of all readings goes into each mismatch, so one message shows which role
    // stands apart.
    static void expectOneFact(const char* fact, const QList<Reading>& readings) {
        QStringList seen;
        for (const Reading& r : readings) seen << QString::fromLatin1(r.role) + QStringLiteral(": ") + factText(r.value);
        // Guards the call to first() below, which needs a non-empty list. The assertion returns
        // from this helper only; the calling test goes on.
        ASSERT_FALSE(readings.isEmpty());
        for (const Reading& r : readings) {
            EXPECT_FALSE(r.value.isUndefined() || r.value.isNull()) << fact << " missing for " << r.role;
            EXPECT_EQ(factText(r.value), factText(readings.first().value)) << fact << " differs: " << seen.join(" | ").toStdString();
        }
    }

    // Declared before the network manager, so it is destroyed after it: the replies, which are
    // children of the manager, are gone before the server they talked to.
    fake::FakeBackend backend;
    QNetworkAccessManager nam;
};

TEST_F(DemoWorldTest, OnePersonHasTheSameFactsInEveryRole) {
    const QString id = kGiulia;
    const QJsonValue member = read(QStringLiteral("demo.client"), QStringLiteral("/api/client/data"));
    const QJsonValue memberWeights = read(QStringLiteral("demo.client"), QStringLiteral("/api/client/weight-history?period=3m"));
    const QJsonValue trainerWeights = read(QStringLiteral("demo.trainer"), QStringLiteral("/api/trainer/client/") + id + QStringLiteral("/weight-history"));
    const QJsonValue trainerStreak = read(QStringLiteral("demo.trainer"), QStringLiteral("/api/trainer/client/") + id + QStringLiteral("/week-streak"));
    const QJsonValue trainerRecord = read(QStringLiteral("demo.trainer"), QStringLiteral("/api/clients/") + id + QStringLiteral("/full-details"));
    const QJsonValue nutritionist = read(QStringLiteral("demo.nutri"), QStringLiteral("/api/nutritionist/client/") + id);
    const QJsonValue desk = read(QStringLiteral("demo.staff"), QStringLiteral("/api/staff/member/") + id);
    const QJsonValue ownerRecord = read(QStringLiteral("demo.owner"), QStringLiteral("/api/clients/") + id + QStringLiteral("/full-details"));
    // All eight reads come before any comparison. If one was refused, its value is Undefined and
    // would fail many facts at once, so the test stops here with the refusal as the only message.
    ASSERT_FALSE(HasFailure());

    expectOneFact("weight goal", {{"member", valueAt(member, "profile.weight_goal")},
                                  {"trainer", valueAt(trainerWeights, "goal_weight")},
                                  {"nutritionist", valueAt(nutritionist, "weight_goal")}});
    // The two histories are lists, so their latest row that has a weight is set against the single
    // current value in the profile, the nutritionist's view and the trainer's record.
    expectOneFact("weight", {{"member", valueAt(member, "profile.weight")},
                             {"member's history", latestWith(valueAt(memberWeights, "data"), "weight")},
                             {"trainer's history", latestWith(valueAt(trainerWeights, "data"), "weight")},
                             {"nutritionist", valueAt(nutritionist, "weight")},
                             {"trainer's record", valueAt(trainerRecord, "medical.weight")}});
    expectOneFact("body fat", {{"member's history", latestWith(valueAt(memberWeights, "data"), "body_fat_pct")},
                               {"nutritionist", valueAt(nutritionist, "body_fat_pct")},
                               {"trainer's record", valueAt(trainerRecord, "medical.body_fat_pct")}});
    // The owner's record keeps the body to the professionals.
    EXPECT_TRUE(valueAt(ownerRecord, "medical.body_fat_pct").isUndefined());
    expectOneFact("lean mass", {{"member's history", latestWith(valueAt(memberWeights, "data"), "lean_mass")},
                                {"nutritionist", valueAt(nutritionist, "lean_mass")}});
    expectOneFact("daily calories", {{"member", valueAt(member, "profile.calories_target")},
                                     {"nutritionist", valueAt(nutritionist, "diet.calories_target")}});
    expectOneFact("birth date", {{"member", valueAt(member, "profile.date_of_birth")},
                                 {"nutritionist", valueAt(nutritionist, "date_of_birth")},
                                 {"trainer's record", valueAt(trainerRecord, "anagrafica.date_of_birth")},
                                 {"owner's record", valueAt(ownerRecord, "anagrafica.date_of_birth")}});
    expectOneFact("e-mail", {{"member", valueAt(member, "profile.email")},
                             {"trainer's record", valueAt(trainerRecord, "identity.email")},
                             {"owner's record", valueAt(ownerRecord, "identity.email")}});
    expectOneFact("streak", {{"member", valueAt(member, "profile.streak")}, {"trainer", valueAt(trainerStreak, "current_streak")}});
    // The second value is a literal and not a reading, so this line pins the demo trainer's name
    // itself and not just agreement between two replies.
    expectOneFact("trainer", {{"desk", valueAt(desk, "trainer_name")}, {"member", QJsonValue(QStringLiteral("Marco Bianchi"))}});
}

TEST_F(DemoWorldTest, TheNutritionistsClientsAreTheDesksAndTheOwnersSamePeople) {
    // A sample of the gym: the nutritionist's clients, as the desk and the owner's record read them too.
    const QJsonValue list = read(QStringLiteral("demo.nutri"), QStringLiteral("/api/nutritionist/data"));
    QStringList ids;
    // (A client still to meet for the first time has no record to open yet.)
    for (const QJsonValue& c : valueAt(list, "clients").toArray())
        if (c.toObject().value("status").toString() != QLatin1String("new")) ids << c.toObject().value("id").toString();
    // Without a minimum, an empty client list would let the loop below run zero times and the test
    // pass having compared nothing.
    ASSERT_GE(ids.size(), 4) << "the practice follows a handful of members";
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        const QJsonValue nutritionist = read(QStringLiteral("demo.nutri"), QStringLiteral("/api/nutritionist/client/") + id);
        const QJsonValue desk = read(QStringLiteral("demo.staff"), QStringLiteral("/api/staff/member/") + id);
        const QJsonValue owner = read(QStringLiteral("demo.owner"), QStringLiteral("/api/clients/") + id + QStringLiteral("/full-details"));
        // A refused read for one client ends the whole test, because the comparisons below would
        // only repeat the same failure as missing facts.
        if (HasFailure()) return;
        expectOneFact("name", {{"nutritionist", valueAt(nutritionist, "name")},
                               {"desk", valueAt(desk, "name")},
                               {"owner's record", valueAt(owner, "identity.display_name")}});
        expectOneFact("birth date", {{"nutritionist", valueAt(nutritionist, "date_of_birth")},
                                     {"owner's record", valueAt(owner, "anagrafica.date_of_birth")}});
        expectOneFact("e-mail", {{"desk", valueAt(desk, "email")}, {"owner's record", valueAt(owner, "identity.email")}});
        expectOneFact("plan", {{"desk", valueAt(desk, "plan_name")}, {"owner's record", valueAt(owner, "crm_meta.plan")}});
    }
}

TEST_F(DemoWorldTest, AGoalSetByTheNutritionistIsTheGoalTheMemberAndTheTrainerRead) {
    // The post has to succeed before anything is read, as the readings below are only meaningful
    // after the change. The value 58.5 survives the rounding to one decimal in factText, so the
    // comparison is exact for it.
    ASSERT_EQ(post(QStringLiteral("demo.nutri"), QStringLiteral("/api/nutritionist/client/weight-goal"),
                   QJsonObject{{"client_id", kGiulia}, {"weight_goal", 58.5}}),
              200);
    const QJsonValue member = read(QStringLiteral("demo.client"), QStringLiteral("/api/client/data"));
    const QJsonValue trainer = read(QStringLiteral("demo.trainer"), QStringLiteral("/api/trainer/client/") + kGiulia + QStringLiteral("/weight-history"));
    const QJsonValue nutritionist = read(QStringLiteral("demo.nutri"), QStringLiteral("/api/nutritionist/client/") + kGiulia);
    // The posted number is listed first and so becomes the value the others are compared with.
    // Three roles agreeing on the old goal would still fail.
    expectOneFact("weight goal after the change", {{"set", QJsonValue(58.5)},
                                                   {"member", valueAt(member, "profile.weight_goal")},
                                                   {"trainer", valueAt(trainer, "goal_weight")},
                                                   {"nutritionist", valueAt(nutritionist, "weight_goal")}});
}

// The credit notes standing in the gym's receipt book, per member: cents and count.
struct BookRefundsSeen {
    // Whole cents, so sums and differences can be compared exactly, which isn't so for sums of
    // doubles.
    qint64 cents = 0;
    int count = 0;
};
// Works in two passes over the same rows, because a credit note names the payment it refunds and
// the member is looked up through that payment. The first pass maps payment ids to members, so a
// note may stand before or after its payment in the list.
QHash<QString, BookRefundsSeen> refundsByMember(const QJsonValue& payouts) {
    const QJsonArray rows = valueAt(payouts, "transfers").toArray();
    QHash<QString, QString> clientOfPayment;
    for (const QJsonValue& r : rows)
        if (!r.toObject().value("client_id").toString().isEmpty())
            clientOfPayment.insert(r.toObject().value("id").toString(), r.toObject().value("client_id").toString());
    QHash<QString, BookRefundsSeen> out;
    for (const QJsonValue& r : rows) {
        const QJsonObject n = r.toObject();
        const QString client = clientOfPayment.value(n.value("refund_of_payment_id").toString());
        // Leaves out rows that refund nothing, refunds of a payment with no member, and notes that
        // were themselves reverted. A missing field reads as an empty string, so absent and empty
        // count alike.
        if (client.isEmpty() || !n.value("reverted_by_payment_id").toString().isEmpty()) continue;
        // Credit notes carry negative amounts, hence the sign change: -7.5 adds 750 cents.
        // Rounding, not truncation, keeps a product such as 1998.9999 from losing a cent.
        out[client].cents += std::llround(-n.value("amount").toDouble() * 100.0);
        ++out[client].count;
    }
    return out;
}

TEST_F(DemoWorldTest, TheRecordsRefundsAreTheCreditNotesOfTheGymsBook) {
    const QString owner = QStringLiteral("demo.owner");
    const auto recordRefunds = [&](const QString& id) {
        const QJsonValue record = read(owner, QStringLiteral("/api/clients/") + id + QStringLiteral("/full-details"));
        // A missing count becomes -1, which no count from the book can equal, so an absent field
        // can't pass as zero refunds.
        return BookRefundsSeen{std::llround(valueAt(record, "payments.total_refunded").toDouble() * 100.0),
                               valueAt(record, "payments.refunded_count").toInt(-1)};
    };
    const QHash<QString, BookRefundsSeen> book = refundsByMember(read(owner, QStringLiteral("/api/owner/payouts")));
    ASSERT_FALSE(HasFailure());
    // Keeps the loop below from passing on an empty book.
    ASSERT_GE(book.size(), 1) << "the book holds credit notes against members' payments";
    for (auto it = book.begin(); it != book.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const BookRefundsSeen record = recordRefunds(it.key());
        EXPECT_GT(it->cents, 0);
        EXPECT_EQ(record.cents, it->cents);
        EXPECT_EQ(record.count, it->count);
    }

    // A storno made at the desk is in the member's record next.
    const QJsonArray rows = valueAt(read(owner, QStringLiteral("/api/owner/payouts")), "transfers").toArray();
    QJsonObject payment;
    for (const QJsonValue& r : rows) {
        const QJsonObject p = r.toObject();
        // Picks a payment the refund can be booked against: it belongs to a member, wasn't taken
        // through the online provider, has succeeded and has no refund yet. With at least 10 paid,
        // taking back 7.5 leaves something over, so this is a partial refund. Credit notes drop
        // out too, as their amounts are negative.
        if (p.value("client_id").toString().isEmpty() || p.value("source").toString() == QLatin1String("stripe") ||
            p.value("status").toString() != QLatin1String("succeeded") || p.value("amount").toDouble() < 10 ||
            p.value("refunded_amount").toDouble() > 0)
            continue;
        payment = p;
        break;
    }
    ASSERT_FALSE(payment.isEmpty()) << "a desk payment of a member to credit";
    const QString member = payment.value("client_id").toString();
    // Has to be read before the post, since the checks below compare growth against it; the member
    // may already have refunds from the demo data.
    const BookRefundsSeen before = recordRefunds(member);
    ASSERT_EQ(post(owner, QStringLiteral("/api/owner/payments/") + payment.value("id").toString() + QStringLiteral("/storno"),
                   QJsonObject{{"amount", 7.5}, {"note", QStringLiteral("sconto fedeltà")},
                               {"idempotency_key", QStringLiteral("storno/demo-world-test")}}),
              200);
    const BookRefundsSeen after = recordRefunds(member);
    // 7.5 euro are 750 cents, and one note is one more in the count. The book is then read anew,
    // so the record is also checked against the row the refund left there.
    EXPECT_EQ(after.cents, before.cents + 750);
    EXPECT_EQ(after.count, before.count + 1);
    const BookRefundsSeen inBook = refundsByMember(read(owner, QStringLiteral("/api/owner/payouts"))).value(member);
    EXPECT_EQ(after.cents, inBook.cents);
    EXPECT_EQ(after.count, inBook.count);
}

}  // namespace demo_world_test
