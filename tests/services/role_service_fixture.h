#pragma once
// A role's facade (StaffService, NutritionistService, …) on the client
// service test's REST client against the fake backend, signed in as one of
// the demo accounts; its wire tables run through expectWire.

#include "services/client_service_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <initializer_list>
#include <memory>
#include <optional>

namespace clientsvc {

// Shorthands of the wire tables.
namespace wire {
inline const QJsonValue kNull(QJsonValue::Null);
inline const std::optional<QJsonValue> kNoBody = std::nullopt;
inline const QJsonArray kNoItems;
inline QJsonObject obj(std::initializer_list<QPair<QString, QJsonValue>> pairs) { return QJsonObject(pairs); }
}  // namespace wire

template <class Service>
class RoleServiceTest : public ClientServiceTest {
protected:
    // account: the demo account the session token belongs to (empty: the demo client).
    explicit RoleServiceTest(QString account = {}) : m_account(std::move(account)) {}

    void SetUp() override {
        ClientServiceTest::SetUp();
        if (HasFatalFailure()) return;
        if (!m_account.isEmpty()) testsupport::run(storage->saveToken(backend.gym().issueToken(m_account)));
        role = std::make_unique<Service>(*api);
    }
    void TearDown() override {
        role.reset();
        ClientServiceTest::TearDown();
    }
    void expectWire(const QList<WireCaseFor<Service>>& cases) { expectWireOn(*role, cases); }

    std::unique_ptr<Service> role;

private:
    QString m_account;
};

}  // namespace clientsvc
