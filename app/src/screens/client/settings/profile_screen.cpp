/*
 * Shows the signed-in member's own profile as one scrolling page whose header is thrown away and
 * built again whenever its data changes. The constructor lays out the fixed frame and subscribes
 * to the session user, the client bundle and the public profile; a change in one of them queues a
 * rebuild, which reads all three afresh. The pull to refresh invalidates the providers instead of
 * touching widgets, so new data comes back along the same path. Tap handlers and coroutines hold
 * the screen through a QPointer, because pages, sheets and requests can outlast it. The page
 * registers itself under its name during static initialisation.
 */
#include "screens/profiles/profile_posts_section.h"
#include "utils/number_text.h"
#include "widgets/wheel_pull_refresh.h"
#include "providers/intent_providers.h"
#include "providers/refresh_providers.h"
#include "screens/client/settings/profile_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/client_profile.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/follow_providers.h"
#include "providers/self_profile_provider.h"
#include "screens/client/home/client_desktop_shell.h"
#include "screens/client/settings/client_settings_sheets.h"
#include "screens/profiles/followers_screen.h"
#include "screens/profiles/gym_profile_screen.h"
#include "screens/shell/page_registry.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/account/email_verification.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/library/plan_share.h"
#include "widgets/profile_kit.h"
#include "widgets/community/share_to_community_sheet.h"
#include "widgets/tinted_box.h"
#include "widgets/shell/app_bottom_nav.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

// The number of decimals is chosen on the quotient: 1500 gives 1.5, below 10, so one decimal and
// "1.5k"; 12300 gives 12.3, so none and "12k". Values below 1000, negative ones included, are
// printed unchanged.
QString formatCountSelf(qint64 n) {
    const auto scaled = [](double q, const char* suffix) -> QString {
        return number_text::fixed(q, q < 10 ? 1 : 0) + QLatin1String(suffix);
    };
    if (n < 1000) return QString::number(n);
    if (n < 1000000) return scaled(double(n) / 1000.0, "k");
    return scaled(double(n) / 1000000.0, "M");
}

// The match is exact and case-sensitive. An unknown role gives the same empty string as a client,
// which rebuild() takes as "no chip".
QString profileRoleChipLabel(const QString& role) {
    if (role == QLatin1String("owner")) return QStringLiteral("Owner");
    if (role == QLatin1String("trainer")) return QStringLiteral("Trainer");
    if (role == QLatin1String("nutritionist")) return QStringLiteral("Nutritionist");
    if (role == QLatin1String("staff")) return QStringLiteral("Staff");
    return QString();
}

namespace {

// Gives 0 alike for a profile that has not loaded, a missing key and a value that is not a number,
// so the counters can be drawn before the data arrives.
int profileCount(const std::optional<QJsonObject>& profile, const char* key) {
    return profile ? profile->value(QLatin1String(key)).toInt(0) : 0;
}

// One column of the diet card: the value (with its unit) over the label.
QWidget* dietMacro(const QString& value, const QString& unit, const QString& label) {
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(2));
    auto* line = new QHBoxLayout();
    line->setSpacing(px(2));
    line->addWidget(ui::text(value, ui::TextStyle::of(17, 800, ClientColors::textPrimary())), 0, Qt::AlignBaseline);
    if (!unit.isEmpty()) line->addWidget(ui::text(unit, ui::TextStyle::of(12, 500, ClientColors::textSecondary())), 0, Qt::AlignBaseline);
    line->addStretch(1);
    column->addLayout(line);
    column->addWidget(ui::text(label, ui::TextStyle::of(12, 400, ClientColors::textSecondary())));
    // Mouse events pass through the labels so that a tap on a figure reaches the card around it.
    // This has to come after addLayout: the labels of the value line become children of the box
    // only when that line joins its layout, and findChildren would miss them earlier.
    for (QLabel* l : box->findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

}  // namespace

// Builds the parts that live as long as the screen. The container is kept by reference, so it must
// outlive the screen. The header layout starts empty and is filled only by rebuild(); the posts
// section is placed beside it, not in it, so rebuilding the header leaves the posts alone.
ProfileScreen::ProfileScreen(core::ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("profileScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    QWidget* column = ui::centredColumn(body, 600);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new EmailVerificationBanner(container, QMargins(16, 12, 16, 0), column));
    m_header = new QVBoxLayout();
    m_header->setContentsMargins(px(16), px(12), px(16), 0);
    m_header->setSpacing(px(12));
    layout->addLayout(m_header);
    layout->addSpacing(px(16));
    m_posts = new ProfilePostsSection(container, column);
    m_posts->setScrollArea(scroll);
    layout->addWidget(m_posts);
    layout->addSpacing(px(AppBottomNav::kPageEndRoom));
    layout->addStretch(1);
    scroll->setWidget(body);
    ui::clearScrollArea(scroll);
    outer->addWidget(scroll);

    // Merges bursts of changes: if the user, the bundle and the public profile all change before
    // the event loop turns, the first call starts the timer, the other two return at the flag, and
    // the header is built once.
    const auto queue = [this] {
        if (m_rebuildQueued) return;
        m_rebuildQueued = true;
        // With this as the timer's context the call is dropped if the screen is destroyed first.
        // The flag is lowered before rebuild() so that a change arriving during the build can
        // queue another one.
        QTimer::singleShot(0, this, [this] {
            m_rebuildQueued = false;
            rebuild();
        });
    };
    // The callbacks ignore the value they are handed; rebuild() reads the providers itself, so it
    // works from the state at the time it runs, not at the time of the change.
    m_container.watch(currentUserProvider, this, [queue](const std::optional<User>&) { queue(); });
    m_container.watch(clientDataProvider, this, [queue](const core::AsyncValue<ClientProfile>&) { queue(); });
    m_container.watch(selfPublicProfileProvider, this, [queue](const core::AsyncValue<std::optional<QJsonObject>>&) { queue(); });
    QPointer<ProfileScreen> self(this);
    // The task ends at once when the screen is already gone; otherwise it lasts as long as
    // refresh() does.
    WheelPullRefresh::whileRunning(scroll, this, [self]() -> QCoro::Task<void> {
        if (self) co_await self->refresh();
    });
    // A follow or unfollow anywhere: the counters again.
    m_container.listen(followGraphRevisionProvider, this, [this](int) { m_container.invalidate(selfPublicProfileProvider); });
}

// Deletes the header's content and creates it anew from the current provider values. Do not keep
// pointers to header widgets across calls. Missing data is no error here: each part falls back to
// a default or is left out.
void ProfileScreen::rebuild() {
    ui::clear(m_header);
    const std::optional<User> user = m_container.read(currentUserProvider);
    const core::AsyncValue<ClientProfile> bundleValue = m_container.read(clientDataProvider);
    const std::optional<ClientProfile> bundle = bundleValue.hasValue() ? std::optional(bundleValue.value()) : std::nullopt;
    const core::AsyncValue<std::optional<QJsonObject>> publicValue = m_container.read(selfPublicProfileProvider);
    // Two levels of absence become one: a profile still loading and a load that found none both
    // end as nullopt, and the counters then read 0.
    const std::optional<QJsonObject> publicProfile = publicValue.hasValue() ? publicValue.value() : std::nullopt;
    core::ProviderContainer* container = &m_container;
    QPointer<ProfileScreen> self(this);

    // The top bar: the username and the gear.
    auto* top = new QHBoxLayout();
    QLabel* username = ui::text(user ? user->username : QString(), ui::TextStyle::of(20, 800, ClientColors::textPrimary()));
    username->setObjectName(QStringLiteral("profileUsername"));
    top->addWidget(username, 1);
    AppIconButtonLook look;
    look.ghost = true;
    auto* gear = new AppActionIconButton(AppIcons::setting, [self, container] {
        if (self) openClientSettings(self, *container);
    }, look);
    gear->setObjectName(QStringLiteral("profileSettings"));
    gear->setTip(AppLang::t(QStringLiteral("Impostazioni")));
    top->addWidget(gear);
    m_header->addLayout(top);

    // The avatar and the counters.
    auto* row = new QHBoxLayout();
    row->setSpacing(px(8));
    // A bundle can hold a value and an error together; the picture then comes from the session
    // user, while the name and bio below still use the held bundle. A bundle without error wins
    // even when it has no picture, so the session's picture is not tried in that case.
    const std::optional<QString> picture = bundle && !bundleValue.hasError() ? bundle->profilePicture
                                                                              : (user ? user->profilePicture : std::nullopt);
    QColor ring = AppColors::primary();
    ring.setAlphaF(0.2);
    auto* avatar = new TintedBox(plainTapLook(40));
    avatar->setObjectName(QStringLiteral("profileAvatar"));
    avatar->setFixedSize(px(80), px(80));
    auto* avatarBox = new QVBoxLayout(avatar);
    avatarBox->setContentsMargins(0, 0, 0, 0);
    QLabel* initial = ui::text(user && !user->username.isEmpty() ? user->username.left(1).toUpper() : QStringLiteral("?"),
                               ui::TextStyle::of(26, 700, AppColors::primary()));
    initial->setAlignment(Qt::AlignCenter);
    auto* net = new NetAvatar(picture, 40, NetImageSize::avatarMd, ring, initial, {}, avatar);
    // Lets the tap through to the box underneath, which carries the handler that opens the editor.
    net->setAttribute(Qt::WA_TransparentForMouseEvents);
    avatarBox->addWidget(net);
    avatar->setOnTap([self, container] {
        if (self) showClientProfileEditor(self, *container);
    });
    row->addWidget(avatar);
    // A bundle name made only of spaces counts as missing and gives way to the username. The name
    // is tested trimmed but shown as stored.
    const QString shownName = bundle && bundle->name && !bundle->name->trimmed().isEmpty() ? *bundle->name
                              : user                                                       ? user->username
                                                                                           : QString();
    const QString userId = user ? user->id : QString();
    // The id and name are copied as they stand at this build; a later change reaches the handlers
    // through the next rebuild. Tab 0 is the followers, 1 the followed. Without a session user the
    // tap does nothing.
    const auto openFollows = [self, container, userId, shownName](int tab) {
        if (!self || userId.isEmpty()) return;
        platform::runDetached(pushInPlaceRaw(self, new FollowersScreen(*container, userId, shownName, tab)));
    };
    // The post count is printed in full, unlike the two beside it: 1500 posts read "1500", 1500
    // followers "1.5k". It is given an empty tap handler.
    row->addWidget(profileCounter(QString::number(profileCount(publicProfile, "post_count")), AppLang::t(QStringLiteral("Post")), {},
                                  QStringLiteral("profilePosts")),
                   1);
    row->addWidget(profileCounter(formatCountSelf(profileCount(publicProfile, "follower_count")), AppLang::t(QStringLiteral("Seguaci")),
                                  [openFollows] { openFollows(0); }, QStringLiteral("profileFollowers")),
                   1);
    row->addWidget(profileCounter(formatCountSelf(profileCount(publicProfile, "following_count")), AppLang::t(QStringLiteral("Seguiti")),
                                  [openFollows] { openFollows(1); }, QStringLiteral("profileFollowing")),
                   1);
    m_header->addLayout(row);

    // The name with the role chip, the bio, the gym chip.
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(px(6));
    QLabel* name = ui::text(shownName, ui::TextStyle::of(16, 700, ClientColors::textPrimary()));
    name->setObjectName(QStringLiteral("profileName"));
    nameRow->addWidget(name);
    // An empty role is treated as "client", which has no label, so no pill is added.
    const QString chip = profileRoleChipLabel(user && !user->role.isEmpty() ? user->role : QStringLiteral("client"));
    if (!chip.isEmpty()) {
        ProfilePillStyle style;
        style.alpha = 0.15;
        style.radius = 6;
        nameRow->addWidget(tintedPill(chip, AppColors::primary(), style, QStringLiteral("profileRoleChip")));
    }
    nameRow->addStretch(1);
    m_header->addLayout(nameRow);
    if (bundle && bundle->bio && !bundle->bio->isEmpty()) {
        QLabel* bio = ui::text(*bundle->bio, ui::TextStyle::of(14, 400, ClientColors::textPrimary()));
        bio->setObjectName(QStringLiteral("profileBio"));
        bio->setWordWrap(true);
        m_header->addWidget(bio);
    }
    // A gym name alone is not enough: the chip also needs an active subscription.
    if (bundle && bundle->gymName && !bundle->gymName->isEmpty() && bundle->hasActiveGymSubscription) {
        // The entity id is preferred and the plain gym id is used when it is missing or empty.
        // With neither, the chip still shows, but its tap returns early.
        const QString gymId = bundle->gymEntityId && !bundle->gymEntityId->isEmpty() ? *bundle->gymEntityId : bundle->gymId.value_or(QString());
        ProfilePillStyle style;
        style.size = 13;
        style.radius = 10;
        style.vertical = 5;
        style.horizontal = 10;
        auto* gym = new TintedBox(plainTapLook(10));
        gym->setObjectName(QStringLiteral("profileGymChip"));
        auto* gymLine = new QHBoxLayout(gym);
        gymLine->setContentsMargins(0, 0, 0, 0);
        gymLine->addWidget(tintedPill(*bundle->gymName, AppColors::primary(), style));
        gym->setOnTap([self, container, gymId] {
            if (!self || gymId.isEmpty()) return;
            GymProfileScreen::Params params;
            params.gymId = gymId;
            platform::runDetached(pushInPlaceRaw(self, new GymProfileScreen(*container, params)));
        });
        // The left alignment keeps the chip at its own width; without it the column would stretch
        // it across the page.
        m_header->addWidget(gym, 0, Qt::AlignLeft);
    }

    // The diet targets, when there is a diet.
    if (bundle && bundle->caloriesTarget && *bundle->caloriesTarget > 0) {
        // Rounded once, and the same whole number is both shown and shared: 2150.6 becomes 2151. A
        // target such as 0.3 passes the test above yet rounds to 0, and _shareDietMacros() then
        // refuses it.
        const int kcal = int(std::lround(*bundle->caloriesTarget));
        auto* card = new TintedBox(faintCardLook(14));
        card->setObjectName(QStringLiteral("profileDietCard"));
        auto* line = new QHBoxLayout(card);
        ui::padding(line, 14, 12);
        line->setSpacing(px(12));
        line->addWidget(dietMacro(QString::number(kcal), QString(), QStringLiteral("kcal")), 1);
        // A macro without a target is shown as 0 g, since only the calories decide whether the
        // card appears.
        line->addWidget(dietMacro(QString::number(std::lround(bundle->proteinTarget.value_or(0))), QStringLiteral("g"), QStringLiteral("proteine")), 1);
        line->addWidget(dietMacro(QString::number(std::lround(bundle->carbsTarget.value_or(0))), QStringLiteral("g"), QStringLiteral("carbo")), 1);
        line->addWidget(dietMacro(QString::number(std::lround(bundle->fatTarget.value_or(0))), QStringLiteral("g"), QStringLiteral("grassi")), 1);
        // One handler serves both the send button and the card itself, so a tap on either opens
        // the same sheet with the calories of this build.
        const auto share = [self, kcal] {
            if (self) platform::runDetached(self->_shareDietMacros(kcal));
        };
        AppIconButtonLook shareLook;
        shareLook.ghost = true;
        auto* shareButton = new AppActionIconButton(std::nullopt, share, shareLook);
        shareButton->setAssetName(QStringLiteral("send"));
        shareButton->setObjectName(QStringLiteral("profileDietShare"));
        shareButton->setTip(QStringLiteral("Condividi"));
        line->addWidget(shareButton);
        card->setOnTap(share);
        m_header->addWidget(card);
    }

    auto* edit = new SecondaryButton(AppLang::t(QStringLiteral("Modifica profilo")), [self, container] {
        if (self) showClientProfileEditor(self, *container);
    });
    edit->setObjectName(QStringLiteral("profileEdit"));
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->addWidget(edit);
}

// Invalidates three sources but waits only for the bundle, so the posts and counters may still be
// loading when it ends.
QCoro::Task<void> ProfileScreen::refresh() {
    core::ProviderContainer* container = &m_container;
    // Must come before the future is requested below, so that the wait is for the new load and not
    // for the bundle already held.
    container->invalidate(clientDataProvider);
    bumpTick(*container, communityPostsRevisionProvider);
    container->invalidate(selfPublicProfileProvider);
    try {
        co_await container->future(clientDataProvider);
    } catch (...) {
        // The bundle keeps what it had; the indicator stops all the same.
    }
}

// Runs from the tap until the share sheet closes. The screen may be destroyed during that wait, so
// after it only the QPointer may be used, not this.
QCoro::Task<void> ProfileScreen::_shareDietMacros(int kcal) {
    QPointer<ProfileScreen> self(this);
    if (kcal <= 0) {
        showAppToast(this, AppLang::t(QStringLiteral("Imposta la tua dieta prima di condividerla")));
        co_return;
    }
    core::ProviderContainer* container = &m_container;
    const std::optional<User> user = container->read(currentUserProvider);
    CommunityShareOptions options;
    options.title = AppLang::t(QStringLiteral("Condividi la tua dieta"));
    options.caption = AppLang::tArgs(QStringLiteral("Ecco la mia dieta: {kcal} kcal al giorno"), {{QStringLiteral("kcal"), kcal}});
    // Depends on the session user's list of gyms, not on the active subscription that decides the
    // gym chip.
    options.hasGym = user && !user->gyms.isEmpty();
    // Captures the container and not the screen, so sending does not depend on the page still
    // being there. Caption and scope are taken by value because the coroutine keeps its own copies
    // while it is suspended.
    options.onShare = [container](QString caption, QString scope) -> QCoro::Task<void> {
        // An empty caption is sent as no caption at all, not as an empty text.
        const std::optional<QString> sent = caption.isEmpty() ? std::nullopt : std::optional<QString>(caption);
        co_await container->read(clientServiceProvider)->shareDietToCommunity(sent, scope);
    };
    options.onShareLink = [self, container] {
        if (self) platform::runDetached(sharePlanLink(self, *container, QStringLiteral("diet")));
    };
    // The confirmation needs both a true result and a living screen; a sheet that returns false
    // ends without a message.
    const bool shared = co_await showShareToCommunitySheet(this, std::move(options));
    if (shared && self) showAppToast(self, AppLang::t(QStringLiteral("Dieta condivisa nella community")));
}

namespace {

// The constant exists only to run the registration before main starts; its value is not read. The
// factory creates the screen without a parent, so whoever asks for the page has to take ownership
// of it.
const bool profileScreenRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("ProfileScreen"),
                               [](const PageArgs& args) -> QWidget* { return new ProfileScreen(args.container); });
    return true;
}();

}  // namespace
