/*
 * Publishes "wifi" as soon as it is built, then "wifi" or "none" as a test flips it.
 */
#include "support/fake_connectivity.h"

namespace testsupport {

FakeConnectivity::FakeConnectivity(QObject* parent) : platform::Connectivity(parent) {
    publish({QStringLiteral("wifi")});
}

void FakeConnectivity::setOnline(bool online) {
    publish({online ? QStringLiteral("wifi") : QStringLiteral("none")});
}

}  // namespace testsupport
