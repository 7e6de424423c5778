/*
 * Checks that the Apple button does nothing while loading and signs in afterwards, and that the
 * divider word is centred between its two lines. Each test calls showAt() first, because that
 * creates the window used as the buttons' parent.
 */
#include "screens/auth/social_sign_in_buttons.h"

#include "icons/icon_library.h"
#include "platform/social_sign_in.h"
#include "screens/auth/auth_frame.h"
#include "signin_screen_fixture.h"
#include "support/fake_social_sign_in.h"


using testsupport::waitUntil;

namespace {

class SocialSignInButtonsTest : public testsupport::SigninScreenTest {
protected:
    // Built with the fixture object, so the fake is in place before SetUp() creates the session
    // harness.
    testsupport::InstalledFakeAppleSignIn apple;
};

TEST_F(SocialSignInButtonsTest, TheAppleButtonSignsInAndHasNoActionWhileLoading) {
    EXPECT_TRUE(IconLibrary::setIconExists(SocialSignInButtons::appleLogoName));
    showAt(QStringLiteral("/login"));
    auto* buttons = new SocialSignInButtons(harness->container(), true, window.get());
    buttons->resize(360, 120);
    buttons->show();
    settle();
    // The local name hides the fixture's fake, which is why the fake is reached through
    // this->apple below.
    AuthButton* apple = buttons->appleButton();
    EXPECT_EQ(apple->variant(), AuthButtonVariant::light);
    EXPECT_FALSE(apple->hasAction());
    QTest::mouseClick(apple, Qt::LeftButton);
    settle();
    EXPECT_TRUE(this->apple->requests.isEmpty());

    this->apple->succeedWith(QStringLiteral("sub-btn"), QStringLiteral("bottone@icloud.com"));
    buttons->setLoading(false);
    QTest::mouseClick(apple, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return harness->state().pendingSocialSignup.has_value(); }));
    EXPECT_EQ(this->apple->requests.size(), 1);
    // The proposed username is the part of the email before the @.
    EXPECT_EQ(harness->state().pendingSocialSignup->proposedUsername, QStringLiteral("bottone"));
}

}  // namespace

namespace {

TEST_F(SocialSignInButtonsTest, TheWordOppureSitsInTheMiddleBetweenTwoEqualLines) {
    showAt(QStringLiteral("/login"));
    // An odd width such as 421 may not split evenly, hence the tolerance of one pixel below.
    for (const int width : {360, 421, 300}) {
        SCOPED_TRACE(width);
        auto* buttons = new SocialSignInButtons(harness->container(), false, window.get());
        buttons->resize(width, 120);
        buttons->show();
        settle();
        auto* word = buttons->findChild<QWidget*>(QStringLiteral("socialDividerWord"));
        const QList<QWidget*> lines = buttons->findChildren<QWidget*>(QStringLiteral("socialDividerLine"));
        ASSERT_TRUE(word);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_LE(std::abs(lines[0]->width() - lines[1]->width()), 1);
        EXPECT_LE(std::abs(word->geometry().center().x() - buttons->rect().center().x()), 1);
        delete buttons;
    }
}

}  // namespace
