#pragma once
// Where a tap on a person, a gym, a post or a hashtag leads, from any
// feature: the public pages every role reaches (a profile, the gym page,
// the post page, comments, reels, saved posts, insights, hashtag feeds, gym
// discovery) and another member's profile sheet. The pages come by name
// through SurfaceViews, registered by the features that own them; until one
// is registered its neutral view shows under a header with its title.
// Names and values:
//   "UserProfileScreen"    {"id"}               "GymProfileScreen"   {"id", "showBack"}
//   "PostDetailPage"       {"post", "scope"}    "CommentsSheet"      {"post", "scope", "highlightCommentId", "onOpenProfile"}
//   "CommunityReelsScreen" {"post", "startPositionMs"}
//   "SavedPostsScreen"     {"picking"}          "PostInsightsScreen" {"postId", "post"}
//   "HashtagFeedScreen"    {"tag"}              "GymDiscoveryScreen" {}
// The community's own sheets (composers, events, promotions, sharing to a
// chat) are in widgets/community/community_openers.

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;
namespace core {
class ProviderContainer;
class Router;
}

namespace community_open {


// The router of the navigator holding the widget (else the client shell's or the root one).
core::Router* routerOf(const QWidget* widget);
// The signed-in user's own profile: "/profile" for a client, "/owner/profile",
// "/trainer/profile", "/nutritionist/profile", and the settings for staff.
QString ownProfileLocation(const QString& role);
// Goes to the signed-in user's own profile.
void goToOwnProfile(QWidget* context, core::ProviderContainer& container);

// Pushes a surface page on the nearest navigator (in place above 1024 px) and waits for it.
QCoro::Task<std::optional<QVariant>> pushSurfacePage(QWidget* context, core::ProviderContainer& container, QString viewName,
                                                     QString title, QVariantMap values);
// A surface sheet (centred on the desktop) that answers true only when its view closed it with true.
QCoro::Task<bool> showSurfaceSheetForResult(QWidget* context, core::ProviderContainer& container, QString viewName,
                                            QString title, QVariantMap values);

QCoro::Task<void> openUserProfile(QWidget* context, core::ProviderContainer& container, QString userId);
QCoro::Task<void> openGymPage(QWidget* context, core::ProviderContainer& container, QString gymId);
QCoro::Task<void> openHashtagFeed(QWidget* context, core::ProviderContainer& container, QString tag);
QCoro::Task<void> openPostInsights(QWidget* context, core::ProviderContainer& container, QJsonObject post);
QCoro::Task<void> openSavedPosts(QWidget* context, core::ProviderContainer& container);
// The reels on this post, from a position (ms) when given; the value the reels page closed with.
QCoro::Task<std::optional<QVariant>> openCommunityReels(QWidget* context, core::ProviderContainer& container,
                                                        QJsonObject post, std::optional<qint64> startPositionMs);
QCoro::Task<void> openGymDiscovery(QWidget* context, core::ProviderContainer& container);

// The post page, opened from a feed (installed by the post page itself).
// onDelete is given only to those who may manage the post; onAuthorTap
// opens a member's profile once the page is closed.
struct PostDetailArgs {
    QJsonObject post;
    QString scope;
    std::optional<QString> highlightCommentId;
    std::function<void()> onDelete;
    std::function<void(const QString& userId)> onAuthorTap;
    std::optional<qint64> resumeVideoAtMs;
};
using PostDetailFactory = std::function<QWidget*(const PostDetailArgs&, core::ProviderContainer&)>;
void setPostDetailFactory(PostDetailFactory factory);
// Pushes the post page: without a transition on windows wider than 1024 px
// (in place), else with the standard page route.
QCoro::Task<void> openPostDetail(QWidget* context, core::ProviderContainer& container, PostDetailArgs args);

// The comments sheet of a post (75 % of the height, 40 to 95 %). A tap on
// an author closes it and runs onOpenProfile ("user" or "gym", id).
using OpenProfileFn = std::function<void(const QString& kind, const QString& id)>;
QCoro::Task<void> openCommentsSheet(QWidget* context, core::ProviderContainer& container, QJsonObject post, QString scope,
                                    std::optional<QString> highlightCommentId, OpenProfileFn onOpenProfile = {});

// Another member's compact profile in a sheet (the community registers it,
// widgets/community/member_profile_sheet); nothing before it is registered.
using MemberSheetOpener = std::function<QCoro::Task<void>(QWidget* context, core::ProviderContainer& container, QString userId)>;
void setMemberSheetOpener(MemberSheetOpener opener);
QCoro::Task<void> openMemberSheet(QWidget* context, core::ProviderContainer& container, QString userId);

}  // namespace community_open
