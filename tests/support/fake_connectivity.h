#pragma once
// A connectivity monitor a test flips by hand. Starts online ("wifi").

#include "platform/connectivity.h"

namespace testsupport {

class FakeConnectivity final : public platform::Connectivity {
    Q_OBJECT
public:
    explicit FakeConnectivity(QObject* parent = nullptr);

    // Online as "wifi", offline as "none"; signals when that changes the kinds.
    void setOnline(bool online);
    // Any kinds ("ethernet", "mobile", "none", ...); signals when they differ.
    void setConnectionKinds(const QStringList& kinds) { publish(kinds); }
};

}  // namespace testsupport
