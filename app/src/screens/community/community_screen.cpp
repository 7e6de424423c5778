/*
 * Listens for requests as soon as it is constructed, but creates its tabs only when first shown:
 * showEvent leads to buildWhenAllowed, which checks a staff member's rights and then calls build.
 * setCurrentTab keeps the painted bar, the stacked pager and m_tab in step, and buildTab swaps a
 * placeholder page for the real tab when it is needed. Profiles open as an overlay above the
 * pager, while communityProfileOpenProvider tells the rest of the app whether one is open. The
 * refresh and the two composers are coroutines, so each checks that the screen still lives before
 * it touches a member after a wait.
 */
#include "screens/community/community_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "models/client_profile.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/community_providers.h"
#include "providers/intent_providers.h"
#include "providers/overlay_intents.h"
#include "providers/staff_permissions_provider.h"
#include "screens/community/feed_tab.h"
#include "screens/shell/page_registry.h"
#include "utils/image_urls.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/busy_veil.h"
#include "widgets/community/community_controls.h"
#include "widgets/community/community_openers.h"
#include "widgets/community/source_preview_card.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/shell/home_pager.h"
#include "widgets/layout.h"
#include "widgets/painted_tab_bar.h"
#include "widgets/locked_area_view.h"
#include "widgets/shell/surface_views.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

using L1 = QLatin1StringView;

// The constant exists for its initialiser, which runs during static initialisation and so
// registers the page before any route asks for it by name.
const bool kCommunityScreenRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("CommunityScreen"), [](const PageArgs& args) -> QWidget* {
        CommunityScreenParams params;
        params.padStatusBar = args.values.value(QStringLiteral("topInset")).toBool();
        auto* screen = new CommunityScreen(args.container, params);
        // The trainer's route names the branches a swipe past the first and the last tab leads to.
        QPointer<CommunityScreen> guard(screen);
        // A route without the branch value gives an empty function, and onPagerOverscroll tests
        // for that, so the swipe on that side does nothing.
        const auto leaveFor = [guard](const QVariant& branch) -> std::function<void()> {
            if (!branch.isValid()) return {};
            return [guard, b = branch.toInt()] {
                if (guard) trainerSwipeOut(guard, b);
            };
        };
        screen->setSwipeActions(leaveFor(args.values.value(QStringLiteral("swipeOutStart"))),
                                leaveFor(args.values.value(QStringLiteral("swipeOutEnd"))));
        return screen;
    });
    return true;
}();

// The Italian texts double as keys for AppLang::t. Their order must match the pager's pages: 0 is
// the local feed, 1 is DiscoverTab, 2 is the global feed.
const QStringList& communityTabLabels() {
    static const QStringList labels{QStringLiteral("Palestra"), QStringLiteral("Scopri"), QStringLiteral("Globale")};
    return labels;
}

}  // namespace

// The bar of the three tabs: bold label and a 2.5 px accent line under the
// chosen one; one Tab stop whose arrows choose (the kit's painted tab row).
class CommunityTabBar final : public PaintedTabBar {
public:
    // Choosing a tab here only calls onTab. The highlight moves when the screen answers through
    // setCurrent, so the bar cannot show a tab the pager did not take.
    CommunityTabBar(std::function<void(int)> onTab, QWidget* parent) : PaintedTabBar(parent), m_onTab(std::move(onTab)) {
        setObjectName(QStringLiteral("communityTabBar"));
        setFixedHeight(px(48));
        setAccessibleName(AppLang::t(QStringLiteral("Sezioni della community")));
    }
    void setCurrent(int index) {
        m_current = index;
        tabsChanged();
    }
    // The width the tabs take, right of which the refresh control may go.
    void setTrailing(int width) {
        m_trailing = width;
        tabsChanged();
    }
    // Splits the width left of the trailing space into equal fractional boxes. At width 320 with
    // no trailing space each is 106.67 wide, so tab 1 runs from 106.67 to 213.33. tabBox rounds
    // outward to whole pixels, 106 to 214, so neighbouring boxes can overlap by a pixel.
    QRectF tabBoxF(int index) const {
        const double w = (width() - m_trailing) / double(CommunityScreen::kTabCount);
        return QRectF(index * w, 0, w, height());
    }
    // Translated at each call, not stored. An index outside the list gives an empty text, because
    // value() falls back to a default string.
    QString label(int index) const { return AppLang::t(communityTabLabels().value(index)); }

    int tabCount() const override { return CommunityScreen::kTabCount; }
    QString tabName(int tab) const override { return label(tab); }
    QRect tabBox(int tab) const override { return tabBoxF(tab).toAlignedRect(); }
    int chosenTab() const override { return m_current; }
    void chooseTab(int tab) override {
        if (m_onTab) m_onTab(tab);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < CommunityScreen::kTabCount; ++i) {
            const QRectF box = tabBoxF(i);
            const bool chosen = i == m_current;
            // The font has to be set before the accent line is measured below, since the line
            // takes its width from the painter's current font and the chosen label is bolder.
            p.setFont(ui::TextStyle::of(14.5, chosen ? 800 : 600).font());
            p.setPen(chosen ? ClientColors::textPrimary() : ClientColors::textTertiary());
            p.drawText(box, Qt::AlignCenter, label(i));
            if (chosen) {
                // The line follows the text but never exceeds 60% of the box. With a box of 120
                // and px(16) equal to 16, a 40-wide label gets 56, while a 70-wide label would
                // need 86 and is held to 72.
                const double lineWidth = std::min(box.width() * 0.6, double(QFontMetrics(p.font()).horizontalAdvance(label(i)) + px(16)));
                p.setPen(Qt::NoPen);
                p.setBrush(AppColors::primary());
                p.drawRoundedRect(QRectF(box.center().x() - lineWidth / 2, height() - pxF(2.5), lineWidth, pxF(2.5)), 1.2, 1.2);
            }
        }
        // Drawn after the tabs, so the border runs unbroken across the foot of the accent line.
        // The half-pixel offset centres the 1 px pen on the last pixel row.
        p.setPen(QPen(ClientColors::border(), 1));
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }

private:
    std::function<void(int)> m_onTab;
    int m_current = 0;
    int m_trailing = 0;
};

CommunityScreen::CommunityScreen(core::ProviderContainer& container, CommunityScreenParams params, QWidget* parent)
    : QWidget(parent), m_container(container), m_params(std::move(params)) {
    setObjectName(QStringLiteral("CommunityScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Requests that arrive while the screen lives; acted on after the current frame.
    QPointer<CommunityScreen> self(this);
    // A request that finds the screen not yet built is not run here. For a tab or a profile,
    // buildWhenAllowed looks again right after building.
    const auto later = [self](std::function<void(CommunityScreen&)> fn) {
        QTimer::singleShot(0, self, [self, fn] {
            if (self && self->m_built) fn(*self);
        });
    };
    // The provider holds a counter, where a change to a non-zero value means one request: 0 to 1
    // runs fn, while 1 to 0 or 1 to 1 does not.
    const auto onTick = [later](std::function<void(CommunityScreen&)> fn) {
        return [later, fn](int previous, int next) {
            if (next != 0 && next != previous) later(fn);
        };
    };
    container.listen(pendingCreatePostProvider, this, onTick([](CommunityScreen& s) { s.showCreatePostSheet(); }));
    // Both banner requests share this check, which is made when the action runs, so the rights
    // that count are those of that moment and not of the request.
    const auto banner = [](CommunityScreen& s) {
        if (s.mayCreateBanner()) s.onCreateBanner();
    };
    container.listen(pendingCreateBannerProvider, this, onTick(banner));
    container.listen(pendingBannerTourProvider, this, onTick(banner));
    // The value only signals that something is waiting. consumePendingTab reads the provider again
    // on the later turn and acts on what it finds then.
    container.listen(pendingCommunityTabProvider, this, [later](const std::optional<int>& tab) {
        if (tab) later([](CommunityScreen& s) { s.consumePendingTab(); });
    });
    container.listen(pendingCommunityProfileProvider, this, [later](const PendingCommunityProfile& profile) {
        if (profile) later([](CommunityScreen& s) { s.consumePendingProfile(); });
    });
}

CommunityScreen::~CommunityScreen() {
    // The client's top bar learns that no profile is open any more.
    QPointer<core::ProviderContainer> container(&m_container);
    // Put off to the next turn so that listeners do not run in the middle of this destructor. By
    // then the container may itself be gone or disposed, hence the guarded pointer, and an
    // exception must not escape into Qt's event loop.
    QTimer::singleShot(0, container, [container] {
        try {
            if (container && !container->isDisposed()) container->notifier(communityProfileOpenProvider).set(false);
        } catch (...) {
        }
    });
}

void CommunityScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_built) return;
    const std::optional<User> user = m_container.read(currentUserProvider);
    // The screen can be shown several times before it is built, for instance while rights load, so
    // the flag keeps it to one subscription.
    if (user && user->role == L1("staff") && !m_rightsWatched) {
        m_rightsWatched = true;
        m_container.watch(myStaffPermissionsProvider, this, [this](const core::AsyncValue<StaffPermissions>&) { buildWhenAllowed(); });
    }
    buildWhenAllowed();
}

// Can be called any number of times, from each show and from each change of a staff member's
// rights. It ends in one of four ways: nothing to do, still waiting for rights, the locked page,
// or the built content.
void CommunityScreen::buildWhenAllowed() {
    // Rights may arrive while the screen is hidden. Nothing is built then, and the next showEvent
    // tries again.
    if (m_built || !isVisible()) return;
    const std::optional<User> user = m_container.read(currentUserProvider);
    if (user && user->role == L1("staff")) {
        const core::AsyncValue<StaffPermissions> rights = m_container.read(myStaffPermissionsProvider);
        // Neither the locked page nor the tabs appear while the rights are unknown. The watch set
        // in showEvent calls back here when they change.
        if (staffPermissionsLoading(rights)) return;
        if (!staffPermissionsOf(rights).opensArea(QStringLiteral("community"))) {
            // Several rights updates can all refuse the area, so the locked page is added once and
            // then kept.
            if (!m_locked) {
                m_locked = new LockedAreaView(QStringLiteral("Accesso alla Community non consentito"),
                                              QStringLiteral("Il tuo ruolo non include l'area Community. Chiedi al titolare della "
                                                             "palestra di abilitarla."),
                                              QStringLiteral("communityLocked"), this);
                layout()->addWidget(m_locked);
            }
            return;
        }
    }
    // Reached when rights that first refused the area now open it. deleteLater acts only on a
    // later turn, so the page is hidden first to leave no room taken in the layout beside the new
    // content.
    if (m_locked) {
        m_locked->hide();
        m_locked->deleteLater();
        m_locked = nullptr;
    }
    build();
    QPointer<CommunityScreen> self(this);
    // Picks up requests made before the content existed, which the constructor's listeners passed
    // over because m_built was still false.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->consumePendingProfile();
        self->consumePendingTab();
    });
}

void CommunityScreen::build() {
    // Set before any widget is made, so that a rights callback arriving during the build returns
    // early in buildWhenAllowed and cannot build a second time.
    m_built = true;
    auto* base = new QWidget();
    base->setObjectName(QStringLiteral("communityBase"));
    auto* column = new QVBoxLayout(base);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* barHost = new QWidget(base);
    barHost->setObjectName(QStringLiteral("communityBarHost"));
    auto* barOuter = ui::centredColumn(barHost, kWideFrom);
    auto* barOuterBox = new QVBoxLayout(barOuter);
    barOuterBox->setContentsMargins(0, 0, 0, 0);
    auto* barColumn = new CommunityColumn();
    barOuterBox->addWidget(barColumn);
    auto* barRow = new QHBoxLayout(barColumn);
    barRow->setContentsMargins(px(1), 0, px(8), 0);
    barRow->setSpacing(0);
    QPointer<CommunityScreen> self(this);
    m_bar = new CommunityTabBar([self](int i) {
        if (self) self->setCurrentTab(i);
    }, barColumn);
    barRow->addWidget(m_bar, 1);
    auto* refresh = new CommunityIconButton(QStringLiteral("arrow-clockwise"), 32, 8, [self](QPoint) {
        if (self) self->refreshCommunity();
    }, barColumn);
    refresh->setObjectName(QStringLiteral("communityRefresh"));
    refresh->setToolTip(AppLang::t(QStringLiteral("Aggiorna")));
    barRow->addWidget(refresh, 0, Qt::AlignVCenter);
    // Wide windows have no bottom bar: the composer opens from here.
    auto* compose = new CommunityIconButton(QStringLiteral("pencil-square"), 32, 8, [self](QPoint) {
        // Goes through the same counter other screens use. The constructor's listener sees the
        // change and opens the sheet, so there is a single way in to the composer.
        if (self) bumpTick(self->m_container, pendingCreatePostProvider);
    }, barColumn);
    compose->setObjectName(QStringLiteral("communityCompose"));
    compose->setToolTip(AppLang::t(QStringLiteral("Nuovo post")));
    barRow->addWidget(compose, 0, Qt::AlignVCenter);
    // The gym's people write its banners (promotions, events, news) from here.
    // A staff member's rights may come later (or change): the button follows them.
    const std::optional<User> me = m_container.read(currentUserProvider);
    if (me && (me->role == L1("owner") || me->role == L1("staff") || me->role == L1("trainer"))) {
        auto* banner = new CommunityIconButton(QStringLiteral("megaphone"), 32, 8, [self](QPoint) {
            // Checked again at the click, since a staff member's rights can change between the
            // last visibility update and the tap.
            if (self && self->mayCreateBanner()) bumpTick(self->m_container, pendingCreateBannerProvider);
        }, barColumn);
        banner->setObjectName(QStringLiteral("communityBanner"));
        banner->setToolTip(AppLang::t(QStringLiteral("Nuovo banner")));
        barRow->addWidget(banner, 0, Qt::AlignVCenter);
        m_bannerButton = banner;
        // Owners and trainers pass canCreateBanner whatever the rights say, so only staff need the
        // button shown or hidden as rights change.
        if (me->role == L1("staff")) {
            refreshBannerButton();
            m_container.watch(myStaffPermissionsProvider, this, [self](const auto&) {
                if (self) self->refreshBannerButton();
            });
        }
    }
    column->addWidget(barHost);

    m_pager = new QStackedWidget(base);
    m_pager->setObjectName(QStringLiteral("communityPager"));
    // Wheel events that a tab's own widgets leave unaccepted travel up to the pager, where
    // eventFilter looks at them for sideways swipes.
    m_pager->installEventFilter(this);
    const FeedTab::OpenProfile open = [self](const QString& kind, const QString& id) {
        if (self) self->openProfile(kind, id);
    };
    // Kept as a member because buildTab passes it to the other two tabs later. It must be set
    // before setCurrentTab below, which may build one of them at once.
    m_openProfile = open;
    m_local = new FeedTab(m_container, QStringLiteral("local"), open, m_pager);
    m_pager->addWidget(m_local);
    // "Scopri" and "Globale" are built on the next turns (or at once when
    // chosen first): the gym's feed shows without waiting for them.
    for (int i = 1; i < kTabCount; ++i) {
        // Placeholders make pager index and tab number agree from the start. Their object name is
        // the mark by which buildTab knows that a tab is not built yet.
        auto* waiting = new QWidget();
        waiting->setObjectName(QStringLiteral("communityTabWaiting"));
        m_pager->addWidget(waiting);
    }
    column->addWidget(m_pager, 1);

    m_overlay = new KeepAliveOverlay(base, this);
    layout()->addWidget(m_overlay);
    // setCurrentTab may have been called before the build, when it could only record m_tab. This
    // applies that choice and builds the chosen tab immediately if it is not the first.
    setCurrentTab(m_tab);
    placeBar();
    // The timers are nested so that each tab gets its own turn of the event loop, with room for
    // painting and input between the two. If the user opened a tab meanwhile, buildTab finds no
    // placeholder and returns.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->buildTab(1);
        QTimer::singleShot(0, self, [self] {
            if (self) self->buildTab(2);
        });
    });
}

void CommunityScreen::buildTab(int index) {
    // Index 0 is refused because build creates the local feed itself. The pager is null when a tab
    // is set before the build.
    if (!m_pager || index < 1 || index >= kTabCount) return;
    QWidget* waiting = m_pager->widget(index);
    if (!waiting || waiting->objectName() != QLatin1StringView("communityTabWaiting")) return;  // built
    QWidget* tab = nullptr;
    if (index == 1) {
        // QVariant records the static type of what it is given, so the callback is first put into
        // a variable of exactly the type meant to be read back.
        const community_open::OpenProfileFn openFromDiscover = m_openProfile;
        const QVariantMap discoverValues{{QStringLiteral("onOpenProfile"), QVariant::fromValue(openFromDiscover)}};
        m_discover = SurfaceViews::buildOrNeutral(QStringLiteral("DiscoverTab"), AppLang::t(QStringLiteral("Scopri")), discoverValues,
                                                  m_container);
        m_discover->setObjectName(QStringLiteral("discoverTab"));
        tab = m_discover;
    } else {
        m_global = new FeedTab(m_container, QStringLiteral("global"), m_openProfile, m_pager);
        tab = m_global;
    }
    // Inserting first moves the placeholder one place on: local, waiting, waiting becomes local,
    // discover, waiting, waiting for index 1, and removing the old page restores three.
    m_pager->insertWidget(index, tab);
    // If the placeholder was the current page, the insertion shifted the current index along with
    // it. The new tab is made current before the removal, so the stack does not have to pick a
    // page by itself.
    if (m_tab == index) m_pager->setCurrentIndex(index);
    m_pager->removeWidget(waiting);
    // removeWidget only takes the page out of the stack and does not delete it.
    waiting->deleteLater();
}

// Judged by the width of the whole window, not of this screen: at 599 both buttons are hidden, at
// 600 both show. The banner button is left alone, as it depends on rights and not on width.
void CommunityScreen::placeBar() {
    if (!m_bar) return;
    const bool wide = WindowMetrics::logicalWidth(window()) >= kWideFrom;
    if (auto* refresh = findChild<QWidget*>(QStringLiteral("communityRefresh"))) refresh->setVisible(wide);
    if (auto* compose = findChild<QWidget*>(QStringLiteral("communityCompose"))) compose->setVisible(wide);
}

bool CommunityScreen::refreshControlShown() const {
    auto* refresh = findChild<QWidget*>(QStringLiteral("communityRefresh"));
    // Asks about visibility relative to this screen, so the answer holds even while the screen
    // itself is hidden.
    return refresh && refresh->isVisibleTo(const_cast<CommunityScreen*>(this));
}

void CommunityScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeBar();
}

// The one place where the tab changes. An index out of range is ignored, and before the build only
// m_tab is stored, since bar and pager are still null.
void CommunityScreen::setCurrentTab(int index) {
    if (index < 0 || index >= kTabCount) return;
    m_tab = index;
    // Must come after m_tab is set, because buildTab compares the two to decide whether its new
    // page becomes current, and before the pager switches, so that the real tab is shown and not
    // its placeholder.
    buildTab(index);
    if (m_bar) m_bar->setCurrent(index);
    if (m_pager) m_pager->setCurrentIndex(index);
}

// The discover tab counts as local, so a post begun there is added to the gym's feed.
QString CommunityScreen::activeScope() const { return m_tab == 2 ? QStringLiteral("global") : QStringLiteral("local"); }

// The global feed is null until buildTab(2) has run, so callers must check the result. An unknown
// scope gets the local feed.
FeedTab* CommunityScreen::feedTab(const QString& scope) const {
    return scope == L1("global") ? m_global.data() : m_local.data();
}

bool CommunityScreen::canCreateBanner(const QString& role, const StaffPermissions& rights) {
    if (role == L1("owner") || role == L1("trainer")) return true;
    return role == L1("staff") && rights.canEdit(QStringLiteral("community"));
}

// False when nobody is signed in. The staff permissions provider is read for staff alone.
bool CommunityScreen::mayCreateBanner() const {
    const std::optional<User> user = m_container.read(currentUserProvider);
    if (!user) return false;
    // Only a staff member's rights are read: every other role holds them all.
    if (user->role != L1("staff")) return canCreateBanner(user->role, StaffPermissions::all());
    return canCreateBanner(user->role, staffPermissionsOf(m_container.read(myStaffPermissionsProvider)));
}

void CommunityScreen::refreshBannerButton() {
    if (m_bannerButton) m_bannerButton->setVisible(mayCreateBanner());
}

void CommunityScreen::consumePendingTab() {
    const std::optional<int> tab = takePendingCommunityTab(m_container, kTabCount);
    if (tab) setCurrentTab(*tab);
}

void CommunityScreen::consumePendingProfile() {
    const std::optional<User> user = m_container.read(currentUserProvider);
    const std::optional<CommunityProfileIntent> intent = takePendingCommunityProfile(m_container, user ? user->id : QString());
    if (!intent) return;
    openProfile(QStringLiteral("user"), intent->userId);
}

// The user's own id leads to their own profile page instead of the overlay; a gym id is not
// compared. Before the build there is no overlay and the call does nothing.
void CommunityScreen::openProfile(const QString& kind, const QString& id) {
    if (id.isEmpty() || !m_overlay) return;
    const std::optional<User> user = m_container.read(currentUserProvider);
    if (kind == L1("user") && user && id == user->id) {
        community_open::goToOwnProfile(this, m_container);
        return;
    }
    m_profile = std::make_pair(kind, id);
    const bool gym = kind == L1("gym");
    const QString name = gym ? QStringLiteral("GymProfileScreen") : QStringLiteral("UserProfileScreen");
    const QString title = AppLang::t(gym ? QStringLiteral("Palestra") : QStringLiteral("Profilo"));
    QVariantMap values{{QStringLiteral("id"), id}};
    if (gym) values.insert(QStringLiteral("showBack"), true);
    QPointer<CommunityScreen> self(this);
    if (gym) {
        // The gym page has its own top bar; its back button closes the pane.
        const std::function<void()> close = [self] {
            if (self) self->closeProfile();
        };
        values.insert(QStringLiteral("onClose"), QVariant::fromValue(close));
        // When no view can be built for the gym page, control falls through to the wrapper below.
        // There a neutral view is placed under a bar with a back action, so the pane can still be
        // closed.
        if (QWidget* view = SurfaceViews::build(name, values, m_container)) {
            view->setObjectName(QStringLiteral("gym-") + id);
            m_overlay->setOverlay(view);
            m_container.notifier(communityProfileOpenProvider).set(true);
            return;
        }
    }
    auto* page = new QWidget();
    page->setObjectName((gym ? QStringLiteral("gym-") : QStringLiteral("user-")) + id);
    // A plain child widget paints no background of its own, so the palette colour together with
    // this flag makes the pane opaque.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    page->setPalette(pal);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (gym) {
        column->addWidget(new AppModuleBar(title, QString(), {}, [self] {
            if (self) self->closeProfile();
        }, page));
        column->addWidget(SurfaceViews::buildOrNeutral(name, title, values, m_container), 1);
    } else {
        // The person's page brings its own top bar; its back button closes the pane.
        const std::function<void()> close = [self] {
            if (self) self->closeProfile();
        };
        values.insert(QStringLiteral("onClose"), QVariant::fromValue(close));
        column->addWidget(SurfaceViews::buildOrNeutral(name, title, values, m_container), 1);
    }
    m_overlay->setOverlay(page);
    m_container.notifier(communityProfileOpenProvider).set(true);
}

// Clears the record, the pane and the shared flag together. They must change as one, since
// openProfileRecord and listeners outside this screen each look at a different one.
void CommunityScreen::closeProfile() {
    m_profile.reset();
    if (m_overlay) m_overlay->setOverlay(nullptr);
    m_container.notifier(communityProfileOpenProvider).set(false);
}

QCoro::Task<void> CommunityScreen::refreshCommunity() {
    // A second tap during a running refresh is dropped, not queued.
    if (m_refreshing) co_return;
    QPointer<CommunityScreen> self(this);
    m_refreshing = true;
    m_container.invalidate(pinnedShowcaseProvider(QString()));
    m_container.invalidate(upcomingEventsProvider);
    CommunityFeedNotifier& local = m_container.notifier(communityFeedProvider(QStringLiteral("local")));
    CommunityFeedNotifier& global = m_container.notifier(communityFeedProvider(QStringLiteral("global")));
    // QCoro tasks start as soon as they are called, so both loads are already running before the
    // first wait. Loads of 2 and 3 seconds take about 3 in total, not 5.
    QCoro::Task<void> localLoad = local.loadFeed(true);
    QCoro::Task<void> globalLoad = global.loadFeed(true);
    co_await std::move(localLoad);
    co_await std::move(globalLoad);
    // The screen may have been destroyed during the waits, so no member is used before this check.
    if (!self) co_return;
    m_refreshing = false;
    // One failed feed is enough for the error toast, and two failures still give only one.
    std::optional<QString> error = m_container.read(communityFeedProvider(QStringLiteral("local"))).error;
    if (!error) error = m_container.read(communityFeedProvider(QStringLiteral("global"))).error;
    if (error) {
        showAppToast(this, AppLang::t(QStringLiteral("Aggiornamento non riuscito — controlla la connessione")),
                     ToastOptions::errorIf(true));
    } else {
        showAppToast(this, AppLang::t(QStringLiteral("Community aggiornata")));
    }
}

QCoro::Task<void> CommunityScreen::showCreatePostSheet() {
    QPointer<CommunityScreen> self(this);
    // Taken before the dialog opens, so the post joins the feed that was active then, even if the
    // tab changes while the user writes.
    const QString scope = activeScope();
    QString picture;
    const core::AsyncValue<ClientProfile> bundle = m_container.read(clientDataProvider);
    if (bundle.hasValue() && bundle.value().profilePicture && !bundle.value().profilePicture->isEmpty())
        picture = resolveImageUrl(bundle.value().profilePicture).value_or(QString());
    // Lives in the coroutine's frame, so the mark lasts through the wait for the dialog and ends
    // when the coroutine does.
    const ComposerActiveMark composing(m_container);
    const QVariantMap values{{QStringLiteral("scope"), scope}, {QStringLiteral("authorPicture"), picture}};
    QWidget* content = SurfaceViews::buildOrNeutral(QStringLiteral("CreatePostSheet"), AppLang::t(QStringLiteral("Nuovo post")),
                                                    values, m_container);
    content->setMinimumHeight(px(220));
    ComposerOptions options;
    options.hugContent = true;
    const QString title = AppLang::t(QStringLiteral("Nuovo post"));
    const std::optional<QVariantMap> created = co_await showComposerDialog<QVariantMap>(this, content, title, 600, options);
    if (!self) co_return;
    // A dialog that closes without a result, or with an empty one, adds nothing to the feed.
    if (created && !created->isEmpty())
        m_container.notifier(communityFeedProvider(scope)).prependPost(QJsonObject::fromVariantMap(*created));
}

QCoro::Task<void> CommunityScreen::onCreateBanner() {
    QPointer<CommunityScreen> self(this);
    const ComposerActiveMark composing(m_container);
    const std::optional<QJsonObject> none;
    const bool published = co_await community_open::showBannerComposerSheet(this, m_container, none);
    if (!self) co_return;
    if (published) {
        m_container.invalidate(pinnedShowcaseProvider(QString()));
        // The task is not awaited: the reload runs on by itself and this coroutine ends.
        m_container.notifier(communityFeedProvider(QStringLiteral("local"))).loadFeed(false);
    }
}

// Negative means past the first tab, positive past the last. An overscroll of exactly 4 does
// nothing, while -6 on tab 0 calls the start action; the middle tab has none. The flag is set
// before the action and stays set until onPagerScrollEnd, so further events of the same drag are
// ignored.
void CommunityScreen::onPagerOverscroll(double overscroll) {
    if (m_swipeFired || std::abs(overscroll) <= kSwipeOverscrollPx) return;
    if (m_tab == 0 && overscroll < 0 && m_params.onSwipePastStart) {
        m_swipeFired = true;
        m_params.onSwipePastStart();
    } else if (m_tab == kTabCount - 1 && overscroll > 0 && m_params.onSwipePastEnd) {
        m_swipeFired = true;
        m_params.onSwipePastEnd();
    }
}

bool CommunityScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pager && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Qt's deltas have the opposite sign to the overscroll, hence the minus. Pixel deltas are
        // preferred; otherwise angle deltas, given in eighths of a degree, are divided by 8, so an
        // x of -120 becomes 15 and counts as moving past the end.
        const double dx = !wheel->pixelDelta().isNull() ? -wheel->pixelDelta().x() : -wheel->angleDelta().x() / 8.0;
        if (wheel->phase() == Qt::ScrollEnd) onPagerScrollEnd();
        // Mostly vertical movement is left out, so scrolling a feed with a slight sideways drift,
        // say x 40 against y 90, does not leave the page.
        if (dx != 0 && std::abs(wheel->angleDelta().x()) > std::abs(wheel->angleDelta().y())) onPagerOverscroll(dx);
    }
    // Returns false for the wheel event, so the pager still handles it as usual.
    return QWidget::eventFilter(watched, event);
}
