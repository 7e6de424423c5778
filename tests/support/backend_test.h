#pragma once
// The base of every test that talks to the fake backend: the backend
// listening on 127.0.0.1, the program's base URL pointed at it, and a
// virtual clock installed for the process (restored afterwards).

#include "config/api_config.h"
#include "core/clock.h"
#include "support/fake_backend.h"

#include <gtest/gtest.h>

namespace testsupport {

class BackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(backend.listen());
        ApiConfig::setBaseUrl(backend.baseUrl());
        core::Clock::setInstance(&clock);
    }
    void TearDown() override {
        core::Clock::setInstance(nullptr);
        ApiConfig::setBaseUrl({});
    }

public:  // case tables outside the fixture reach them too
    fake::FakeBackend backend;
    core::VirtualClock clock;
};

}  // namespace testsupport
