#pragma once
// The owner service on the client service test's REST client against the
// fake backend, signed in as the demo owner in the gym "g1".

#include "services/owner_service.h"
#include "services/role_service_fixture.h"

namespace ownersvc {

class OwnerServiceTest : public clientsvc::RoleServiceTest<OwnerService> {
protected:
    OwnerServiceTest() : RoleServiceTest(QStringLiteral("demo.owner")) {}

    // Answers every request with reply as it is (any body, headers and content type).
    void answerAllWith(const fake::Reply& reply) {
        backend.setHandler([reply](const fake::RecordedRequest&) -> std::optional<fake::Reply> { return reply; });
    }
};

}  // namespace ownersvc
