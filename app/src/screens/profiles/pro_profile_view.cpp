/*
 * Builds the signed-in user's own profile page: a header with handle, avatar, counters, name, role
 * and bio, above a separate posts section, all in one scroll area. Data reaches it two ways: the
 * owner passes texts and callbacks as Fields, and providers deliver the user and the counts. Text
 * changes go through rebuild(), which replaces the header only if a shown string differs, while
 * count changes go through refreshCounts(), which writes into the existing labels. Follow, post
 * and foreground events merely invalidate selfPublicProfileProvider, and the new numbers come back
 * through its watch.
 */
#include "screens/profiles/pro_profile_view.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "providers/follow_providers.h"
#include "providers/intent_providers.h"
#include "providers/self_profile_provider.h"
#include "providers/swr.h"
#include "screens/profiles/followers_screen.h"
#include "screens/profiles/profile_posts_section.h"
#include "screens/profiles/user_profile_screen.h"
#include "widgets/app_button.h"
#include "widgets/account/email_verification.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/profile_kit.h"
#include "widgets/initial_avatar.h"
#include "widgets/network_image.h"
#include "widgets/tinted_box.h"
#include "widgets/wheel_pull_refresh.h"
#include "widgets/shell/app_bottom_nav.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Gives 0 when there is no profile, when the key is missing and when the value is not a JSON
// number, so a count sent as the string "12" also reads as 0.
int ppvCount(const std::optional<QJsonObject>& profile, const char* key) {
    if (!profile) return 0;
    const QJsonValue v = profile->value(QLatin1StringView(key));
    return v.isDouble() ? json::clampToInt(v.toDouble()) : 0;
}

}  // namespace

namespace pro_profile {

QString compactCount(qint64 n) {
    // The public page's form with a small "k".
    QString text = user_profile::formatCount(n);
    // Only a final capital K is lowered, so a text such as "1.2K" becomes "1.2k" and one with any
    // other ending passes unchanged.
    if (text.endsWith(QLatin1Char('K'))) text.back() = QLatin1Char('k');
    return text;
}

}  // namespace pro_profile

// The layout comes first because rebuild() fills m_column, which must exist before the watches and
// the closing call can reach it. The callbacks hold a QPointer to the view and do nothing once it
// is gone.
ProProfileView::ProProfileView(core::ProviderContainer& container, Fields fields, QWidget* parent)
    : QWidget(parent), m_container(container), m_fields(std::move(fields)) {
    setObjectName(QStringLiteral("proProfileView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("proProfileScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width, which the page relies on since the horizontal scroll
    // bar is off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    auto* page = new QVBoxLayout(ui::centredColumn(body, 600));
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The header is built again when what it shows changes; the posts below it stay.
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("proProfileHeader"));
    m_column = new QVBoxLayout(header);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    page->addWidget(header);
    page->addSpacing(px(24));
    m_postsSection = new ProfilePostsSection(m_container);
    m_postsSection->setScrollArea(scroll);
    page->addWidget(m_postsSection);
    page->addSpacing(px(AppBottomNav::kPageEndRoom));
    // Takes up the spare height, so a page shorter than the viewport keeps its content at the top.
    page->addStretch();
    scroll->setWidget(body);
    ui::clearScrollArea(scroll);
    outer->addWidget(scroll);
    QPointer<ProProfileView> self(this);
    WheelPullRefresh::whileRunning(scroll, this, [self]() -> QCoro::Task<void> {
        if (self) co_await self->pullToRefresh();
    });

    // Fresh counts when posts or follows change elsewhere, and back in the foreground.
    m_container.listen(communityPostsRevisionProvider, this, [self](const int&) {
        if (self) self->m_container.invalidate(selfPublicProfileProvider);
    });
    m_container.listen(followGraphRevisionProvider, this, [self](const int&) {
        if (self) self->m_container.invalidate(selfPublicProfileProvider);
    });
    // Read before listening so that only a real return counts: a view created while resumed does
    // not treat another resumed state as coming back.
    m_active = m_container.read(appLifecycleProvider) == AppLifecycleState::resumed;
    m_container.listen(appLifecycleProvider, this, [self](const AppLifecycleState& state) {
        if (!self) return;
        const bool resumed = state == AppLifecycleState::resumed;
        const bool wasActive = self->m_active;
        self->m_active = resumed;
        // Only the step from not resumed to resumed goes on. For resumed, inactive, paused,
        // resumed, the two middle states just clear m_active and the last one refreshes once.
        if (!resumed || wasActive) return;
        ++self->m_resumes;
        self->m_container.invalidate(selfPublicProfileProvider);
        if (self->m_fields.resume) self->m_fields.resume();
    });
    m_container.watch(selfPublicProfileProvider, this, [self](const core::AsyncValue<std::optional<QJsonObject>>& v) {
        if (!self) return;
        // Without a value the profile is empty and all three counts become 0. They are stored in
        // members as well as shown, so a header built later starts from the latest numbers.
        const std::optional<QJsonObject> profile = v.hasValue() ? v.value() : std::nullopt;
        self->m_posts = ppvCount(profile, "post_count");
        self->m_followers = ppvCount(profile, "follower_count");
        self->m_following = ppvCount(profile, "following_count");
        self->refreshCounts();
    });
    m_container.watch(currentUserProvider, this, [self](const std::optional<User>&) {
        if (self) self->rebuild();
    });
    // Costs little if a watch has already built the header, as rebuild() returns when the shown
    // strings are the same.
    rebuild();
}

// New callbacks take effect even when rebuild() returns early, because the buttons look them up in
// m_fields at the moment of the tap.
void ProProfileView::setFields(Fields fields) {
    m_fields = std::move(fields);
    rebuild();
}

// Each label is checked first, since a count can arrive before a header exists. Posts are written
// in full, followers and following in the compact form.
void ProProfileView::refreshCounts() {
    // The counts change in place; the rest of the view stays.
    if (m_postsValue) m_postsValue->setText(QString::number(m_posts));
    if (m_followersValue) m_followersValue->setText(pro_profile::compactCount(m_followers));
    if (m_followingValue) m_followingValue->setText(pro_profile::compactCount(m_following));
}

// Only the owner's refresh callback is awaited; without one the coroutine ends at once. The
// invalidated profile is not waited for and updates the counters through the watch. Advancing the
// posts revision also runs the constructor's listener for it.
QCoro::Task<void> ProProfileView::pullToRefresh() {
    m_container.invalidate(selfPublicProfileProvider);
    bumpTick(m_container, communityPostsRevisionProvider);
    if (m_fields.refresh) co_await m_fields.refresh();
}

// Tab 0 is opened from the followers counter and tab 1 from the following counter. With no
// signed-in user the tap does nothing, as the list needs a user id.
void ProProfileView::openFollowList(int tab) {
    const std::optional<User> user = m_container.read(currentUserProvider);
    if (!user) return;
    auto* page = new FollowersScreen(m_container, user->id, m_fields.displayName, tab);
    platform::runDetached(pushInPlaceRaw(this, page));
}

// Through valueOut the caller keeps hold of the number's label, which lets refreshCounts() change
// it without a new header.
QWidget* ProProfileView::stat(const QString& value, const QString& label, std::function<void()> onTap, const QString& name,
                              QPointer<QLabel>* valueOut) {
    return profileCounter(value, label, std::move(onTap), name, valueOut);
}

// Counts and callbacks are left out of the comparison because they need no new widgets. A missing
// bio and an empty one compare as equal, which fits the layout: neither gets a label.
void ProProfileView::rebuild() {
    QPointer<ProProfileView> self(this);
    const std::optional<User> user = m_container.read(currentUserProvider);
    const QString username = user ? user->username : QString();
    // Built again only when something shown changed (a picture keeps loading meanwhile).
    const QStringList shown{username,
                            m_fields.displayName,
                            m_fields.bio.value_or(QString()),
                            m_fields.pictureUrl.value_or(QString()),
                            m_fields.roleLabel};
    if (shown == m_shown) return;
    m_shown = shown;
    ++m_headerBuilds;
    // The old header has to leave the column first, or the new one would be added beneath it.
    ui::clear(m_column);

    auto* bannerRow = new QVBoxLayout();
    ui::padding(bannerRow, 16, 12, 16, 0);
    bannerRow->addWidget(new EmailVerificationBanner(m_container, QMargins()));
    m_column->addLayout(bannerRow);

    auto* header = new QHBoxLayout();
    ui::padding(header, 20, 8, 12, 4);
    QLabel* handle = ui::text(username, ui::TextStyle::of(20, 900, ClientColors::textPrimary()));
    handle->setObjectName(QStringLiteral("proProfileUsername"));
    // Plain text keeps QLabel from detecting markup, so a name containing "<b>" appears as typed.
    // The display name and bio below are treated likewise.
    handle->setTextFormat(Qt::PlainText);
    header->addWidget(handle, 1);
    auto* gear = new AppActionIconButton(AppIcons::setting, [self] {
        if (self && self->m_fields.openSettings) self->m_fields.openSettings();
    }, AppIconButtonLook{.ghost = true});
    gear->setObjectName(QStringLiteral("proProfileSettings"));
    gear->setTip(AppLang::t(QStringLiteral("Impostazioni")));
    header->addWidget(gear);
    m_column->addLayout(header);

    auto* block = new QVBoxLayout();
    ui::padding(block, 20, 0, 20, 0);
    block->setSpacing(0);
    auto* top = new QHBoxLayout();
    top->setSpacing(0);
    QColor fill = AppColors::primary();
    fill.setAlphaF(0.2f);
    // An empty username, as when nobody is signed in, still gives the avatar a character to draw.
    auto* initial = new InitialAvatar(username.isEmpty() ? QStringLiteral("?") : username, 80, fill, AppColors::primary());
    auto* avatar = new NetAvatar(m_fields.pictureUrl, 40, NetImageSize::avatarMd, fill, initial);
    avatar->setObjectName(QStringLiteral("proProfileAvatar"));
    top->addWidget(avatar);
    top->addSpacing(px(24));
    // The post counter gets an empty tap callback, unlike the two beside it. The equal stretch of
    // 1 shares the width left by the avatar among the three.
    top->addWidget(stat(QString::number(m_posts), QStringLiteral("Post"), {}, QStringLiteral("proProfilePosts"), &m_postsValue), 1);
    top->addWidget(stat(pro_profile::compactCount(m_followers), QStringLiteral("Seguaci"), [self] {
        if (self) self->openFollowList(0);
    }, QStringLiteral("proProfileFollowers"), &m_followersValue), 1);
    top->addWidget(stat(pro_profile::compactCount(m_following), QStringLiteral("Seguiti"), [self] {
        if (self) self->openFollowList(1);
    }, QStringLiteral("proProfileFollowing"), &m_followingValue), 1);
    block->addLayout(top);
    block->addSpacing(px(10));
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(px(6));
    QLabel* name = ui::text(m_fields.displayName, ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
    name->setObjectName(QStringLiteral("proProfileName"));
    name->setTextFormat(Qt::PlainText);
    nameRow->addWidget(name);
    // The label is translated only here; the comparison above uses the untranslated text.
    nameRow->addWidget(tintedPill(AppLang::t(m_fields.roleLabel), AppColors::primary(), ProfilePillStyle{11, 0.15, 5, 2, 6},
                                  QStringLiteral("proProfileRole")),
                       0, Qt::AlignVCenter);
    // Keeps the name and the role pill together on the left.
    nameRow->addStretch();
    block->addLayout(nameRow);
    if (m_fields.bio && !m_fields.bio->isEmpty()) {
        block->addSpacing(px(4));
        QLabel* bio = ui::text(*m_fields.bio, ui::TextStyle::of(14, 400, ClientColors::textPrimary()));
        bio->setObjectName(QStringLiteral("proProfileBio"));
        bio->setTextFormat(Qt::PlainText);
        // A long bio has to wrap, as the page cannot scroll sideways.
        bio->setWordWrap(true);
        block->addWidget(bio);
    }
    block->addSpacing(px(14));
    // Runs the same openSettings callback as the gear, and does nothing when the owner supplied
    // none.
    auto* edit = new AppActionButton(QStringLiteral("Modifica profilo"), [self] {
        if (self && self->m_fields.openSettings) self->m_fields.openSettings();
    }, AppActionVariant::neutral);
    edit->setObjectName(QStringLiteral("proProfileEdit"));
    block->addWidget(edit);
    m_column->addLayout(block);
}
