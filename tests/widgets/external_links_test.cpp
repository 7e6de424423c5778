// The one door to the system's browser and other applications: an address
// with user information (a name or a password before the host) never goes
// through it, whatever its scheme.

#include "widgets/external_links.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

class ExternalLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        setExternalUrlOpenerForTesting([this](const QUrl& url) {
            opened.append(url.toString());
            return true;
        });
    }
    void TearDown() override { setExternalUrlOpenerForTesting({}); }
    QStringList opened;
};

}  // namespace

TEST_F(ExternalLinksTest, AnAddressWithUserInformationIsNeverOpened) {
    const struct {
        const char* address;
        bool web;       // openWebLink hands it over
        bool external;  // openExternally hands it over
    } cases[] = {
        {"https://checkout.stripe.com/c/pay/cs_1", true, true},
        {"https://user:pw@evil.example", false, false},
        {"https://checkout.stripe.com@evil.example/c/pay/cs_1", false, false},
        {"http://user:pw@127.0.0.1:8000/x", false, false},
        {"ftp://anna:pw@files.example/a.pdf", false, false},
        {"mailto:anna@example.com", false, true},
        {"tel:+393331234567", false, true},
        {"http://checkout.example.com/pay", false, true},
    };
    testsupport::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        opened.clear();
        EXPECT_EQ(openWebLink(QString::fromLatin1(c.address)), c.web);
        EXPECT_EQ(opened.size(), c.web ? 1 : 0);
        opened.clear();
        EXPECT_EQ(openExternally(QUrl(QString::fromLatin1(c.address))), c.external);
        EXPECT_EQ(opened.size(), c.external ? 1 : 0);
    }
    EXPECT_TRUE(log.joined().contains(QStringLiteral("[Links] Refused to open an address with user information")));
    EXPECT_FALSE(log.joined().contains(QStringLiteral("pw@"))) << log.joined().toStdString();
}
