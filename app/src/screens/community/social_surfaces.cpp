// The social surfaces that the openers show by name: the notifications list
// ("NotificationsPanelBody", with "docked"), docked in the desktop side
// panel or as its own page on narrow windows; and the friends and friend
// requests ("FriendsPanelBody", with "docked"), docked or in a bottom sheet.

#include "screens/shell/page_registry.h"
#include "widgets/community/friends_sheet.h"
#include "widgets/community/notifications_list.h"

namespace {

const bool kSocialSurfacesRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("NotificationsPanelBody"), [](const PageArgs& args) -> QWidget* {
        return new NotificationsContent(args.container, args.values.value(QStringLiteral("docked")).toBool());
    });
    PageRegistry::registerPage(QStringLiteral("FriendsPanelBody"), [](const PageArgs& args) -> QWidget* {
        return new FriendsContent(args.container, args.values.value(QStringLiteral("docked")).toBool());
    });
    return true;
}();

}  // namespace
