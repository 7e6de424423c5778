#include "core/log.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

TEST(Log, SecretsAreRedactedInEveryLine) {
    struct Case {
        QString in;
        QString secret;
    } cases[] = {
        {QStringLiteral("Authorization: Bearer eyJhbGciOi.abc.def"), QStringLiteral("eyJhbGciOi.abc.def")},
        {QStringLiteral("[WS] connect ws://h/ws/123?token=tok_abcdef&x=1"), QStringLiteral("tok_abcdef")},
        {QStringLiteral("open https://h/login?one_time=OTT123&verified=1"), QStringLiteral("OTT123")},
        {QStringLiteral(R"(body {"username":"u","password":"hunter2"})"), QStringLiteral("hunter2")},
        {QStringLiteral(R"(reply {"access_token": "tok_999", "user_id": 1})"), QStringLiteral("tok_999")},
        {QStringLiteral("username=mario&password=p%40ss"), QStringLiteral("p%40ss")},
        {QStringLiteral(R"(settings {"gate_duration": 5, "device_api_key": "dk_live_42"})"), QStringLiteral("dk_live_42")},
        {QStringLiteral(R"(staff {"username": "desk.anna", "temporary_password": "Tq7-x"})"), QStringLiteral("Tq7-x")},
    };
    testsupport::LogCapture capture;
    for (const auto& c : cases) {
        core::logLine(c.in);
        EXPECT_FALSE(core::redactSecrets(c.in).contains(c.secret)) << c.in.toStdString();
    }
    ASSERT_EQ(capture.lines().size(), int(std::size(cases)));
    for (const auto& c : cases) EXPECT_FALSE(capture.joined().contains(c.secret));
    // What is not secret stays readable.
    EXPECT_EQ(core::redactSecrets(QStringLiteral("[API] ERROR rid=abc GET /api/x status=500 type=badResponse")),
              QStringLiteral("[API] ERROR rid=abc GET /api/x status=500 type=badResponse"));
    EXPECT_TRUE(capture.joined().contains(QStringLiteral("x=1")));
}
