#pragma once
// The client service on a real REST client against the fake backend, signed
// in as the demo client, plus a table runner for "this call sends that".

#include "core/json.h"
#include "core/prefs.h"
#include "services/api_client.h"
#include "services/client_service.h"
#include "services/storage_service.h"
#include "support/backend_test.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/memory_secure_store.h"
#include "support/test_util.h"

#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace clientsvc {

template <typename T>
QCoro::Task<void> drop(QCoro::Task<T> task) {
    co_await std::move(task);
}

// The error of type E that f() fails with; none when it succeeds or fails otherwise.
template <typename E, typename F>
std::optional<E> failureOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// One call of a service and what the server must receive for it.
template <class Service>
struct WireCaseFor {
    const char* name;
    std::function<QCoro::Task<void>(Service&)> call;
    const char* method;
    QString path;                            // decoded, without the query
    QList<QPair<QString, QString>> query;    // in order
    std::optional<QJsonValue> body;          // none: the request has no body at all
    QJsonValue reply = QJsonObject();        // what the server answers
    QByteArray target = {};                  // when set: the raw request target
};
using WireCase = WireCaseFor<ClientService>;

// Shorthands of the wire tables and of the list tests.
inline const QJsonValue kNull(QJsonValue::Null);
inline const std::optional<QJsonValue> kNoBody = std::nullopt;
inline QJsonObject obj(std::initializer_list<QPair<QString, QJsonValue>> pairs) { return QJsonObject(pairs); }
inline QStringList idsOf(const QList<QJsonObject>& list) {
    QStringList ids;
    for (const QJsonObject& o : list) ids << json::textOf(o.value(QLatin1String("id")));
    return ids;
}

inline QString compact(const QJsonValue& v) {
    if (v.isObject()) return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray()) return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return QStringLiteral("<not a container>");
}

class ClientServiceTest : public testsupport::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (HasFatalFailure()) return;
        backend.loadDemoData();
        prefs = std::make_unique<core::Prefs>(testsupport::freshDir(QStringLiteral("clientsvc")) + QStringLiteral("/p.ini"));
        storage = std::make_unique<StorageService>(secure, *prefs);
        api = std::make_unique<ApiClient>(*storage, &clock);
        api->setActiveGymId(QStringLiteral("g1"));
        testsupport::run(storage->saveToken(backend.gym().issueToken(QStringLiteral("demo.client"))));
        service = std::make_unique<ClientService>(*api);
    }
    void TearDown() override {
        service.reset();
        api.reset();
        BackendTest::TearDown();
    }

    // Answers every request with reply (the demo gym is bypassed).
    void answerAll(const QJsonValue& reply, int status = 200) {
        backend.setHandler([reply, status](const fake::RecordedRequest&) -> std::optional<fake::Reply> {
            return fake::Reply::json(reply, status);
        });
    }

    // Runs each case on service and checks the one request it made.
    template <class Service>
    void expectWireOn(Service& target, const QList<WireCaseFor<Service>>& cases) {
        for (const WireCaseFor<Service>& c : cases) {
            SCOPED_TRACE(c.name);
            backend.clearRequests();
            answerAll(c.reply);
            ASSERT_NO_THROW(testsupport::run(c.call(target)));
            const QList<fake::RecordedRequest> seen = backend.requests();
            ASSERT_EQ(seen.size(), 1);
            const fake::RecordedRequest& r = seen.first();
            EXPECT_EQ(r.method, QString::fromLatin1(c.method));
            EXPECT_EQ(r.path, c.path);
            EXPECT_EQ(r.query, c.query);
            if (!c.target.isEmpty()) {
                EXPECT_EQ(r.target, c.target);
            }
            if (c.body) {
                const QJsonValue got = r.json();
                EXPECT_EQ(got, *c.body) << compact(got).toStdString() << " != " << compact(*c.body).toStdString();
            } else {
                EXPECT_TRUE(r.body.isEmpty()) << r.body.toStdString();
            }
        }
    }
    void expectWire(const QList<WireCase>& cases) { expectWireOn(*service, cases); }

    testsupport::MemorySecureStore secure;
    std::unique_ptr<core::Prefs> prefs;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<ClientService> service;
};

}  // namespace clientsvc
