#pragma once
// Where the community's taps lead. The pages and sheets of later parts of the
// community (profiles, the gym page, the post page, comments, the composers,
// the event and promotion sheets, reels, saved posts, insights, hashtag
// feeds, gym discovery)
// come by name through SurfaceViews; until one is registered its neutral view
// shows under a header with its title. Names and values:
//   "UserProfileScreen"    {"id"}               "GymProfileScreen"   {"id", "showBack"}
//   "PostDetailPage"       {"post", "scope"}    "CommentsSheet"      {"post", "scope", "highlightCommentId", "onOpenProfile"}
//   "CreatePostSheet"      {"scope", "authorPicture"}
//   "BannerComposerSheet"  {"editPost"}          "EventDetailSheet"   {"post"}
//   "PromoDetailSheet"     {"post"}             "CommunityReelsScreen" {"post", "startPositionMs"}
//   "SavedPostsScreen"     {"picking"}          "PostInsightsScreen" {"postId", "post"}
//   "HashtagFeedScreen"    {"tag"}              "GymDiscoveryScreen" {}
// A sheet answers true by closing its route with true (a published banner,
// a saved plan); the neutral view never does.

#include <QJsonObject>
#include <QString>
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
QCoro::Task<void> showEventDetailSheet(QWidget* context, core::ProviderContainer& container, QJsonObject post);
QCoro::Task<void> showPromoDetailSheet(QWidget* context, core::ProviderContainer& container, QJsonObject post);
// True after a banner was published or saved.
QCoro::Task<bool> showBannerComposerSheet(QWidget* context, core::ProviderContainer& container,
                                          std::optional<QJsonObject> editPost);
QCoro::Task<void> openPostInsights(QWidget* context, core::ProviderContainer& container, QJsonObject post);
QCoro::Task<void> openSavedPosts(QWidget* context, core::ProviderContainer& container);
// The reels on this post, from a position (ms) when given; the value the reels page closed with.
QCoro::Task<std::optional<QVariant>> openCommunityReels(QWidget* context, core::ProviderContainer& container,
                                                        QJsonObject post, std::optional<qint64> startPositionMs);
QCoro::Task<void> openGymDiscovery(QWidget* context, core::ProviderContainer& container);
// A post's send button: the chats to send it to, with a note, or "Copia
// link" and "Condividi" (runs onShareLink while the context is shown).
QCoro::Task<void> sendPostToChat(QWidget* context, core::ProviderContainer& container, QJsonObject post,
                                 std::function<void()> onShareLink);
// True when the sheet saved the plan.
QCoro::Task<bool> showPlanImportSheet(QWidget* context, core::ProviderContainer& container, bool canSave, QString type,
                                      QString postId, std::optional<QJsonObject> seedDetail, std::optional<QString> seedName,
                                      std::function<void(const QJsonObject&)> onSavedGoEdit = {});
QCoro::Task<bool> showDietImportSheet(QWidget* context, core::ProviderContainer& container, bool canSave,
                                      QString postId);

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

}  // namespace community_open
