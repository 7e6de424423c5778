// The trainer-invite banner follows the pending invite: hidden without one or
// for a deferred one, titled with the trainer's name, dismissed by its button.

#include "widgets/pro/trainer_invite_banner.h"

#include "core/prefs.h"
#include "services/trainer_invite_flow.h"
#include "support/test_util.h"
#include "widgets/app_button.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(TrainerInviteBannerTest, FollowsThePendingInvite) {
    core::Prefs prefs(testsupport::freshDir(QStringLiteral("invite_banner")) + QStringLiteral("/p.ini"));
    TrainerInviteIntentStore& store = TrainerInviteIntentStore::instance();
    store.setPrefs(&prefs);
    store.clear();
    QWidget page;  // the banner stands in a page, as on the sign-up form
    TrainerInviteBanner& banner = *new TrainerInviteBanner(&page);
    EXPECT_TRUE(banner.isHidden());

    TrainerInviteIntent intent;
    intent.inviteCode = QStringLiteral("AB12CD34");
    intent.trainerName = QStringLiteral("Giulia");
    store.set(intent);
    EXPECT_FALSE(banner.isHidden());
    EXPECT_EQ(banner.title(), QStringLiteral("Ti registri come utente di Giulia"));
    EXPECT_TRUE(prefs.getString(QString::fromLatin1(TrainerInviteIntentStore::kPrefKey)).has_value());

    intent.trainerName.reset();
    store.set(intent);
    EXPECT_EQ(banner.title(), QStringLiteral("Ti registri come utente di il tuo trainer"));

    intent.origin = QStringLiteral("deferred");
    store.set(intent);
    EXPECT_TRUE(banner.isHidden());

    intent.origin = QStringLiteral("link");
    store.set(intent);
    auto* dismiss = banner.findChild<AppCloseButton*>(QStringLiteral("trainerInviteDismiss"));
    ASSERT_TRUE(dismiss);
    dismiss->activate();
    EXPECT_FALSE(store.value());
    EXPECT_TRUE(banner.isHidden());
    EXPECT_FALSE(prefs.getString(QString::fromLatin1(TrainerInviteIntentStore::kPrefKey)).has_value());
    store.setPrefs(nullptr);
}

}  // namespace
