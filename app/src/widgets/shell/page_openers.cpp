/*
 * Turns taps from any feature into a pushed page or a sheet. Most openers gather their values in a
 * map, name a view and hand both to pushSurfacePage, which builds the page and waits until it
 * closes; the two surface sheets build theirs through sheetView, inside a builder given to
 * showAppBottomSheet. The post page and the member sheet go through two process-wide slots
 * instead, filled by the setters and read at the moment of the tap. The openers are coroutines
 * that take their texts and data by value, so these stay alive across a wait, while the container
 * is a reference that the caller must keep alive.
 */
#include "widgets/shell/page_openers.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "providers/auth_provider.h"
#include "widgets/app_anim.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/shell/surface_views.h"

#include <QVBoxLayout>

namespace community_open {

namespace {

// A function-local static is made on first use, so an opener can be registered even during static
// initialisation. The reference lets the setter assign to the same object that openMemberSheet
// reads.
MemberSheetOpener& memberSheetOpener() {
    static MemberSheetOpener opener;
    return opener;
}


// Empty until setPostDetailFactory runs; openPostDetail tests it before calling, since calling an
// empty std::function throws.
PostDetailFactory& postDetailFactory() {
    static PostDetailFactory factory;
    return factory;
}

// Callers add their own keys to the map this returns. toVariantMap also converts nested objects
// and arrays, so the view receives plain variants.
QVariantMap postValue(const QJsonObject& post) { return {{QStringLiteral("post"), post.toVariantMap()}}; }

// The registered view of a sheet, or its neutral view under a header.
QWidget* sheetView(const QString& name, const QString& title, const QVariantMap& values,
                   core::ProviderContainer& container) {
    // A null result means no view was built for this name, and the frame below takes its place.
    if (QWidget* view = SurfaceViews::build(name, values, container)) return view;
    auto* frame = new QWidget();
    frame->setObjectName(QStringLiteral("communitySurfaceSheet"));
    // The object name is the same for every placeholder, so this property tells which view it
    // stands for.
    frame->setProperty("surfaceName", name);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppModuleBar(title, QString(), {}, {}, frame));
    QWidget* neutral = SurfaceViews::neutralView(title, false);
    neutral->setMinimumHeight(px(200));
    column->addWidget(neutral, 1);
    return frame;
}

}  // namespace

// Tries the widget's own navigator, then the client shell's, then the root one. The first two
// count only when they have a router, so a navigator without one falls through to the next. The
// result can still be null, and callers have to check it.
core::Router* routerOf(const QWidget* widget) {
    if (widget)
        if (core::Navigator* n = core::Navigator::of(widget))
            if (n->router()) return n->router();
    if (auto* n = qobject_cast<core::Navigator*>(clientShellNavigatorKey().currentWidget()))
        if (n->router()) return n->router();
    if (auto* n = qobject_cast<core::Navigator*>(globalNavigatorKey().currentWidget())) return n->router();
    return nullptr;
}

// The comparison is exact and case-sensitive. Any other role, the empty one included, ends at
// "/profile".
QString ownProfileLocation(const QString& role) {
    if (role == QLatin1StringView("owner")) return QStringLiteral("/owner/profile");
    if (role == QLatin1StringView("trainer")) return QStringLiteral("/trainer/profile");
    if (role == QLatin1StringView("nutritionist")) return QStringLiteral("/nutritionist/profile");
    if (role == QLatin1StringView("staff")) return QStringLiteral("/staff/settings");
    return QStringLiteral("/profile");
}

void goToOwnProfile(QWidget* context, core::ProviderContainer& container) {
    // With nobody signed in the role is empty, which leads to "/profile". Without a router nothing
    // happens.
    const std::optional<User> user = container.read(currentUserProvider);
    if (core::Router* router = routerOf(context)) router->go(ownProfileLocation(user ? user->role : QString()));
}

QCoro::Task<std::optional<QVariant>> pushSurfacePage(QWidget* context, core::ProviderContainer& container, QString viewName,
                                                     QString title, QVariantMap values) {
    // Leaves before the page is built, so no parentless widget is left over when there is nowhere
    // to push it.
    if (!context) co_return std::nullopt;
    QWidget* page = surfacePage(viewName, title, values, container);
    // Suspended here while the page is open. Neither context nor container is read in this
    // function after the wait.
    const std::optional<QVariant> value = co_await pushInPlaceRaw(context, page);
    co_return value;
}

QCoro::Task<bool> showSurfaceSheetForResult(QWidget* context, core::ProviderContainer& container, QString viewName,
                                            QString title, QVariantMap values) {
    if (!context) co_return false;
    // The builder holds a pointer because capturing the reference by value would copy the
    // container. Names and values are captured as copies, so the builder does not depend on this
    // function's parameters.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, viewName, title, values](const DialogRoute<bool>&) {
        return sheetView(viewName, title, values, *c);
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    const QColor background = ClientColors::surface();
    const std::optional<bool> answer = co_await showAppBottomSheet<bool>(context, build, background, options);
    // A sheet closed without an answer gives nullopt, which the caller sees as false, the same as
    // a refusal.
    co_return answer.value_or(false);
}

QCoro::Task<void> openUserProfile(QWidget* context, core::ProviderContainer& container, QString userId) {
    // An empty id opens nothing, not even a neutral page.
    if (userId.isEmpty()) co_return;
    const QVariantMap values{{QStringLiteral("id"), userId}};
    const QString viewName = QStringLiteral("UserProfileScreen");
    const QString title = AppLang::t(QStringLiteral("Profilo"));
    const QVariantMap pageValues = values;
    co_await pushSurfacePage(context, container, viewName, title, pageValues);
}

QCoro::Task<void> openGymPage(QWidget* context, core::ProviderContainer& container, QString gymId) {
    if (gymId.isEmpty()) co_return;
    const QVariantMap values{{QStringLiteral("id"), gymId}, {QStringLiteral("showBack"), true}};
    const QString viewName = QStringLiteral("GymProfileScreen");
    const QString title = AppLang::t(QStringLiteral("Palestra"));
    const QVariantMap pageValues = values;
    co_await pushSurfacePage(context, container, viewName, title, pageValues);
}

// The tag comes without its "#": "fit" gives the title "#fit", while the view receives "fit".
QCoro::Task<void> openHashtagFeed(QWidget* context, core::ProviderContainer& container, QString tag) {
    const QVariantMap values{{QStringLiteral("tag"), tag}};
    const QString viewName = QStringLiteral("HashtagFeedScreen");
    const QString title = QLatin1Char('#') + tag;
    const QVariantMap pageValues = values;
    co_await pushSurfacePage(context, container, viewName, title, pageValues);
}

QCoro::Task<void> openPostInsights(QWidget* context, core::ProviderContainer& container, QJsonObject post) {
    QVariantMap values = postValue(post);
    // Going through a variant accepts ids stored as text or as a number: 42 becomes "42", where
    // QJsonValue::toString would give an empty text. A missing id gives an empty text.
    values.insert(QStringLiteral("postId"), post.value(QLatin1StringView("id")).toVariant().toString());
    const QString viewName = QStringLiteral("PostInsightsScreen");
    const QString title = AppLang::t(QStringLiteral("Statistiche"));
    const QVariantMap pageValues = values;
    co_await pushSurfacePage(context, container, viewName, title, pageValues);
}

QCoro::Task<void> openSavedPosts(QWidget* context, core::ProviderContainer& container) {
    const QVariantMap values{{QStringLiteral("picking"), false}};
    const QString viewName = QStringLiteral("SavedPostsScreen");
    const QString title = AppLang::t(QStringLiteral("Salvati"));
    const QVariantMap pageValues = values;
    co_await pushSurfacePage(context, container, viewName, title, pageValues);
}

QCoro::Task<std::optional<QVariant>> openCommunityReels(QWidget* context, core::ProviderContainer& container,
                                                        QJsonObject post, std::optional<qint64> startPositionMs) {
    const QString viewName = QStringLiteral("CommunityReelsScreen");
    const QString title = AppLang::t(QStringLiteral("Video"));
    QVariantMap pageValues = postValue(post);
    // Tests whether a position was given, not its value: 0 is passed on, and without a position
    // the key is left out.
    if (startPositionMs) pageValues.insert(QStringLiteral("startPositionMs"), *startPositionMs);
    // QCoro tasks start at once, so the page is already being pushed when this returns; the await
    // below waits for its closing value.
    QCoro::Task<std::optional<QVariant>> pushing = pushSurfacePage(context, container, viewName, title, pageValues);
    const std::optional<QVariant> value = co_await std::move(pushing);
    co_return value;
}

QCoro::Task<void> openGymDiscovery(QWidget* context, core::ProviderContainer& container) {
    const QString viewName = QStringLiteral("GymDiscoveryScreen");
    const QString title = AppLang::t(QStringLiteral("Trova la tua palestra"));
    const QVariantMap pageValues = QVariantMap();
    co_await pushSurfacePage(context, container, viewName, title, pageValues);
}

// The last factory set wins; setting an empty one brings back the surface page in openPostDetail.
void setPostDetailFactory(PostDetailFactory factory) { postDetailFactory() = std::move(factory); }

QCoro::Task<void> openPostDetail(QWidget* context, core::ProviderContainer& container, PostDetailArgs args) {
    if (!context) co_return;
    QWidget* page = nullptr;
    // A factory may answer null, which is handled like having no factory. It receives args by
    // reference to this coroutine's frame, so a page copies what it wants to keep after the route
    // has closed.
    if (postDetailFactory()) page = postDetailFactory()(args, container);
    if (!page) {
        // The view found by name gets the post and the scope; the callbacks, the highlighted
        // comment and the resume position reach a page through the factory alone.
        QVariantMap values = postValue(args.post);
        values.insert(QStringLiteral("scope"), args.scope);
        page = surfacePage(QStringLiteral("PostDetailPage"), AppLang::t(QStringLiteral("Post")), values, container);
    }
    // Wide windows: in place without a transition; narrower: the standard page route.
    const AppRoute route = opensInPlace(context) ? AppAnim::noTransitionRoute(page) : AppAnim::pageRoute(page);
    // Route and navigator must come from the same answer of opensInPlace. There is no wait between
    // the two calls, so the window cannot change width in between.
    core::Navigator* navigator = opensInPlace(context) ? inPlaceNavigator(context) : rootNavigator();
    co_await presentRoute(navigator, route);
}

QCoro::Task<void> openCommentsSheet(QWidget* context, core::ProviderContainer& container, QJsonObject post, QString scope,
                                    std::optional<QString> highlightCommentId, OpenProfileFn onOpenProfile) {
    if (!context) co_return;
    QVariantMap values = postValue(post);
    values.insert(QStringLiteral("scope"), scope);
    // Left out when absent, so the view can tell "no comment to highlight" from an empty id.
    if (highlightCommentId) values.insert(QStringLiteral("highlightCommentId"), *highlightCommentId);
    // The view has to take the callback out of the variant as OpenProfileFn, the exact type stored
    // here.
    if (onOpenProfile) values.insert(QStringLiteral("onOpenProfile"), QVariant::fromValue(onOpenProfile));
    core::ProviderContainer* c = &container;
    const QString title = AppLang::t(QStringLiteral("Commenti"));
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, values, title](const DialogRoute<bool>&) {
        return sheetView(QStringLiteral("CommentsSheet"), title, values, *c);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    // Opening, smallest and largest share of the height: at 800 px the sheet opens at 600 and can
    // be dragged between 320 and 760.
    options.extent = SheetExtent{0.75, 0.40, 0.95};
    const QColor background = ClientColors::surface();
    // The bool only fills in the route's type; the answer is dropped.
    co_await showAppBottomSheet<bool>(context, build, background, options);
}

void setMemberSheetOpener(MemberSheetOpener opener) { memberSheetOpener() = std::move(opener); }

QCoro::Task<void> openMemberSheet(QWidget* context, core::ProviderContainer& container, QString userId) {
    // Unlike the post page there is no neutral view to fall back on: without a registered opener
    // the tap does nothing.
    if (!context || userId.isEmpty() || !memberSheetOpener()) co_return;
    QCoro::Task<void> showing = memberSheetOpener()(context, container, userId);
    co_await std::move(showing);
}

}  // namespace community_open
