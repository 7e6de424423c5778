// What the demo backend refuses, as a real backend does: a right the
// caller's role does not have, a person of another gym, and an
// idempotency key sent again with another body. Each case is sent over
// HTTP with its account's token and its refusal checked; the accepted
// request beside it shows the refusal is the caller's, not the route's.

#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/test_util.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <gtest/gtest.h>

namespace fake_refusals_test {

using testsupport::waitUntil;

class FakeRefusalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.loadDemoData();
        ASSERT_TRUE(backend.listen());
    }

    struct Answer {
        int status = 0;
        QJsonObject body;
    };
    // The answer to a request sent as that account (a body: sent as JSON).
    Answer send(const QString& username, const QByteArray& method, const QString& path, const QJsonObject& body = {}) {
        return sendBytes(username, method, path, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    Answer sendBytes(const QString& username, const QByteArray& method, const QString& path, const QByteArray& bytes) {
        QNetworkRequest request(QUrl(backend.baseUrl() + path));
        request.setRawHeader("Authorization", "Bearer " + backend.gym().issueToken(username).toUtf8());
        if (!bytes.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply* reply = nam.sendCustomRequest(request, method, bytes);
        reply->setParent(&nam);
        EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); })) << path.toStdString();
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = QJsonDocument::fromJson(reply->readAll()).object();
        return a;
    }

    fake::FakeBackend backend;
    QNetworkAccessManager nam;
};

// A role without the right: the desk clerk and the trainer are refused the
// owner's routes (an offer, a gym points checkout); the owner is not.
TEST_F(FakeRefusalsTest, ARoleWithoutTheRightIsRefused) {
    const QJsonObject offer{{"title", "Prova"}, {"discount_type", "percent"}, {"discount_value", 10}, {"offer_target", "plan"}};
    const QJsonObject checkout{{"pack", "points_1000"}};
    const struct {
        const char* who;
        QByteArray method;
        QString path;
        QJsonObject body;
    } cases[] = {{"demo.staff", "POST", QStringLiteral("/api/owner/offers"), offer},
                 {"demo.trainer", "POST", QStringLiteral("/api/owner/offers"), offer},
                 {"demo.staff", "POST", QStringLiteral("/api/gym-points/checkout"), checkout},
                 {"demo.client", "POST", QStringLiteral("/api/gym-points/checkout"), checkout}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.who) + " " + c.path.toStdString());
        const int before = backend.count(QString::fromLatin1(c.method), c.path);
        EXPECT_EQ(send(QString::fromLatin1(c.who), c.method, c.path, c.body).status, 403);
        EXPECT_EQ(backend.count(QString::fromLatin1(c.method), c.path), before + 1) << "the request reached the backend";
    }
    EXPECT_EQ(send(QStringLiteral("demo.owner"), "POST", QStringLiteral("/api/gym-points/checkout"), checkout).status, 200);
}

// A person of another gym: the Milan desk and trainer do not read the
// record of a Turin member; they read one of their own gym.
TEST_F(FakeRefusalsTest, AMemberOfAnotherGymIsNotFound) {
    for (const char* who : {"demo.staff", "demo.trainer"}) {
        SCOPED_TRACE(who);
        EXPECT_EQ(send(QString::fromLatin1(who), "GET", QStringLiteral("/api/clients/m-201/full-details")).status, 404) << "a Turin member";
        EXPECT_EQ(send(QString::fromLatin1(who), "GET", QStringLiteral("/api/clients/m-102/full-details")).status, 200) << "a Milan member";
    }
}

// A key names one request: sent again with the same body it is answered
// as the first time, once applied; with another body it is refused and
// nothing is made.
TEST_F(FakeRefusalsTest, AKeyReplayedWithAnotherBodyIsRefused) {
    const QString path = QStringLiteral("/api/gym-points/checkout");
    const QString key = QStringLiteral("6f1c2b8e-0d4a-4a53-9b0e-3c7d5e2f9a11");
    const Answer first = send(QStringLiteral("demo.owner"), "POST", path, QJsonObject{{"pack", "points_1000"}, {"idempotency_key", key}});
    ASSERT_EQ(first.status, 200);
    ASSERT_FALSE(first.body.value("checkout_url").toString().isEmpty());
    // The same body, its fields in another order and spaced: the same request.
    const Answer again = sendBytes(QStringLiteral("demo.owner"), "POST", path,
                                   "{ \"pack\": \"points_1000\", \"idempotency_key\": \"" + key.toLatin1() + "\" }");
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body) << "answered as the first time";
    const Answer other = send(QStringLiteral("demo.owner"), "POST", path, QJsonObject{{"pack", "points_5000"}, {"idempotency_key", key}});
    EXPECT_EQ(other.status, 422);
    EXPECT_EQ(backend.appliedKeys("POST", path), 1) << "one checkout made";
}

}  // namespace fake_refusals_test
