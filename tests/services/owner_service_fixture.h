#pragma once
// The owner service on a real REST client against the fake backend, signed
// in as the demo owner in the gym "g1".

#include "services/client_service_fixture.h"
#include "services/owner_service.h"

#include <memory>

namespace ownersvc {

using OwnerWire = clientsvc::WireCaseFor<OwnerService>;

class OwnerServiceTest : public clientsvc::ClientServiceTest {
protected:
    void SetUp() override {
        ClientServiceTest::SetUp();
        if (HasFatalFailure()) return;
        testsupport::run(storage->saveToken(backend.gym().issueToken(QStringLiteral("demo.owner"))));
        owner = std::make_unique<OwnerService>(*api);
    }
    void TearDown() override {
        owner.reset();
        ClientServiceTest::TearDown();
    }

    // Answers every request with reply as it is (any body, headers and content type).
    void answerAllWith(const fake::Reply& reply) {
        backend.setHandler([reply](const fake::RecordedRequest&) -> std::optional<fake::Reply> { return reply; });
    }
    void expectOwnerWire(const QList<OwnerWire>& cases) { expectWireOn(*owner, cases); }

    std::unique_ptr<OwnerService> owner;
};

}  // namespace ownersvc
