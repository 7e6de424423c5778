// Which addresses the program hands to the outside: https with a host, http
// only on this computer, never an address that carries user information
// (a name or a password before the host).

#include "utils/web_links.h"

#include <gtest/gtest.h>

TEST(WebLinks, OnlyHttpsOrLoopbackHttpWithoutUserInformationIsAWebLink) {
    const struct {
        const char* address;
        bool web;
        bool messaging;
    } cases[] = {
        {"https://checkout.stripe.com/c/pay/cs_1", true, true},
        {"http://127.0.0.1:8000/checkout/a-1", true, false},
        {"http://localhost/x", true, false},
        {"http://checkout.example.com/pay", false, false},
        {"https://user:pw@evil.example/pay", false, false},
        {"https://user@evil.example/pay", false, false},
        {"https://checkout.stripe.com@evil.example/c/pay", false, false},
        {"http://user:pw@127.0.0.1:8000/x", false, false},
        {"https://:pw@evil.example/", false, false},
        {"https://wa.me/393331234567?text=Ciao", true, true},
        {"https://anna:x@wa.me/393331234567", false, false},
        {"sms:+393331234567?body=Ciao", false, true},
        {"javascript:alert(1)", false, false},
        {"file:///etc/passwd", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        const QUrl url(QString::fromLatin1(c.address), QUrl::StrictMode);
        EXPECT_EQ(web_links::isSafeWebLink(url), c.web) << c.address;
        EXPECT_EQ(web_links::isMessagingLink(url), c.messaging) << c.address;
        EXPECT_EQ(web_links::hasUserInfo(url), QString::fromLatin1(c.address).contains(QLatin1Char('@'))) << c.address;
    }
}
