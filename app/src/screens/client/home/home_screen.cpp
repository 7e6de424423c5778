/*
 * Lays out the client's home and keeps the shell's branch, the pager's page and the form of the
 * window in step. A page change moves the branch and a branch change moves the page; both sides
 * compare first, so the exchange comes to rest. Both then run applyLayout, as do resizes and
 * shows, which picks a centred box for a wide window or the full stage with a top and a bottom bar
 * for a narrow one. Those bars are built at the first narrow layout and later just hidden or shown
 * again.
 */
#include "screens/client/home/home_screen.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "platform/hosted_db.h"
#include "providers/unread_counters.h"
#include "screens/client/home/client_desktop_shell.h"
#include "screens/client/home/leaderboard_screen.h"
#include "screens/shell/page_registry.h"
#include "screens/shell/shell_back.h"
#include "screens/shell/shell_parts.h"
#include "widgets/app_anim.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/app_dialogs.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/shell/home_pager.h"
#include "widgets/shell/notification_intent_listener.h"
#include "widgets/shell/side_panel.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/view_keys.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

// The round icons over the narrow home: the leaderboard, gym access, friends, notifications
// and messages (the last two with their unread badges). Empty on the
// community and profile pages.
class HomeTopBar : public QWidget {
public:
    HomeTopBar(HomeScreen* home, core::ProviderContainer& container) : QWidget(home), m_home(home) {
        setObjectName(QStringLiteral("homeTopBar"));
        setAttribute(Qt::WA_TranslucentBackground);
        auto* outer = new QHBoxLayout(this);
        // The icons stand where they stood before their tray (its margin is 5).
        outer->setContentsMargins(px(20), px(5), px(15), px(1));
        outer->addStretch(1);
        m_tray = new ShellIconTray(this);
        outer->addWidget(m_tray, 0, Qt::AlignTop);
        QHBoxLayout* row = m_tray->row();
        auto* ranking = new ShellFloatingIcon(QString(), AppLang::t(QStringLiteral("Classifica")),
                                              [home] { openLeaderboard(home); });
        ranking->setGlyph(AppIcons::award);
        ranking->setObjectName(QStringLiteral("homeTopLeaderboard"));
        ranking->setDiameter(36);
        auto* qr = new ShellFloatingIcon(QStringLiteral("ai-key"), AppLang::t(QStringLiteral("Accesso")),
                                         [home, &container] { showQrAccessDialog(home, container); });
        qr->setObjectName(QStringLiteral("homeTopQr"));
        qr->setDiameter(36);
        auto* friends = new ShellFloatingIcon(QString(), AppLang::t(QStringLiteral("Amici")),
                                              [home, &container] { showFriendsSheet(home, container); });
        friends->setGlyph(AppIcons::users);
        friends->setObjectName(QStringLiteral("homeTopFriends"));
        friends->setDiameter(36);
        m_notifications = new ShellFloatingIcon(QStringLiteral("notification"), AppLang::t(QStringLiteral("Notifiche")),
                                                [home, &container] { showNotificationsSheet(home, container); });
        m_notifications->setObjectName(QStringLiteral("homeTopNotifications"));
        m_messages = new ShellFloatingIcon(QStringLiteral("send"), AppLang::t(QStringLiteral("Messaggi")),
                                           [home, &container] { showConversationsSheet(home, container); });
        m_messages->setObjectName(QStringLiteral("homeTopMessages"));
        m_icons = {ranking, qr, friends, m_notifications, m_messages};
        for (QWidget* w : m_icons) row->addWidget(w, 0, Qt::AlignTop);
        watchUnreadCounts(container, this, [this](int n, int m) {
            m_notifications->setCount(n);
            m_messages->setCount(m);
        });
    }
    // Empty while the community or the profile is shown.
    void setPage(int page) {
        const bool shown = page != 2 && page != 3;
        for (QWidget* w : m_icons) w->setVisible(shown);
        m_tray->updateVisibility();
    }
    // One icon can answer for the row because setPage shows or hides the icons together.
    // isVisibleTo looks at visibility within this bar, so the answer does not change when the bar
    // itself is hidden on a wide window.
    bool showsIcons() const { return !m_icons.isEmpty() && m_icons.front()->isVisibleTo(const_cast<HomeTopBar*>(this)); }
    ShellFloatingIcon* notifications() const { return m_notifications; }
    ShellFloatingIcon* messages() const { return m_messages; }

private:
    HomeScreen* m_home;
    ShellIconTray* m_tray;
    QList<QWidget*> m_icons;
    ShellFloatingIcon* m_notifications;
    ShellFloatingIcon* m_messages;
};

void HomeScreen::setQuitAction(std::function<void()> quit) { setAppQuitAction(std::move(quit)); }

HomeScreen::HomeScreen(core::StatefulNavigationShell& shell, core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_shell(&shell), m_container(container), m_alive(std::make_shared<bool>(true)) {
    setObjectName(QStringLiteral("homeScreen"));
    m_stage = new QWidget();
    m_stage->setObjectName(QStringLiteral("homeStage"));
    NotificationIntentListener::Options intents;
    intents.clientIntents = true;
    intents.logTag = QStringLiteral("[HomeScreen]");
    m_intents = new NotificationIntentListener(container, m_stage, intents, this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_intents);

    m_pager = qobject_cast<HomePager*>(shell.branchContainer());
    // A branch container that is not a HomePager leaves the cast null, and a pager is then built
    // from the branch navigators. A current index of -1 starts it on page 0.
    if (!m_pager) {
        QList<QWidget*> pages;
        for (int b = 0; b < shell.branchCount(); ++b) pages << shell.branchNavigator(b);
        m_pager = new HomePager(pages, std::max(0, shell.currentIndex()));
    }
    m_inset = new TopBarInset(0, m_pager, m_stage);
    m_stage->installEventFilter(this);
    // Done before pageChanged is connected, so this correction does not run _onPageChanged on a
    // half-built home.
    if (shell.currentIndex() >= 0 && m_pager->currentPage() != shell.currentIndex()) m_pager->jumpToPage(shell.currentIndex());

    connect(m_pager, &HomePager::pageChanged, this, [this](int page) { _onPageChanged(page); });
    connect(&shell, &core::StatefulNavigationShell::currentIndexChanged, this, [this](int) {
        // A navigation to another branch's route moves the page at once.
        if (m_shell && m_pager->currentPage() != m_shell->currentIndex() && m_shell->currentIndex() >= 0)
            m_pager->jumpToPage(m_shell->currentIndex());
        applyLayout(true);
    });
    QPointer<HomeScreen> self(this);
    // Should the handler run after the home is gone, the QPointer is null and it answers false
    // instead of touching a dead object.
    ClientBackHandler::setHomeBackHandler(this, [self] { return self && self->_onBackRequest(); });
    startLiveLinks();
}

HomeScreen::~HomeScreen() {
    *m_alive = false;
    // The intents' listeners go with their listener; then the live links.
    delete m_intents;
    m_intents = nullptr;
    // Released here, while the other members still exist. The channel callbacks test a QPointer,
    // and that turns null only later, in the base QWidget destructor.
    m_channels.clear();
}

// Widths are logical pixels. For page 0 an available 1800 gives 1536, 1200 stays 1200 and 500
// gives 640; the last is wider than the room there is, so applyLayout cuts the result to the
// stage.
double HomeScreen::desktopBoxWidth(int page, double available) {
    if (page == 0) return std::clamp(available, 640.0, 1536.0);
    if (page == 1) return available;
    return 640;
}

QWidget* HomeScreen::topBar() const { return m_topBar; }

bool HomeScreen::isDesktop() const { return WindowMetrics::logicalWidth(window()) >= kDesktopMin; }

int HomeScreen::_currentPage() const { return m_pager ? m_pager->currentPage() : 0; }

// The stage is measured in scaled pixels, so it is divided by the scale before the logical limits
// apply. Unlike applyLayout, this does not cut the result to the stage's width.
double HomeScreen::targetBoxWidth() const {
    return desktopBoxWidth(_currentPage(), m_stage->width() / WindowMetrics::scale());
}

void HomeScreen::_onPageChanged(int page) {
    if (m_shell && m_shell->currentIndex() != page) m_shell->goBranch(page);
    applyLayout(true);
}

void HomeScreen::syncPageToBranch() {
    // A scroll under way is left to finish, since a jump now would cut it off. The next page
    // change or show brings page and branch together again.
    if (!m_shell || m_pager->isScrolling()) return;
    const int branch = m_shell->currentIndex();
    if (branch >= 0 && m_pager->currentPage() != branch) m_pager->jumpToPage(branch);
}

void HomeScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyLayout(false);
}

void HomeScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    syncPageToBranch();
    applyLayout(false);
}

bool HomeScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_stage && event->type() == QEvent::Resize) applyLayout(false);
    // The filter runs before the stage handles its own paint event, so the background lies under
    // what follows. The painter ends with this block, because a widget takes one active painter at
    // a time, and the event is then passed on.
    if (watched == m_stage && event->type() == QEvent::Paint) {
        QPainter p(m_stage);
        p.fillRect(m_stage->rect(), ClientColors::background());
    }
    return QWidget::eventFilter(watched, event);
}

void HomeScreen::applyLayout(bool animate) {
    const bool desktop = isDesktop();
    const QRect area = m_stage->rect();
    const int page = _currentPage();
    if (desktop) {
        if (m_topBar) m_topBar->hide();
        if (m_bottomNav) m_bottomNav->hide();
        m_inset->setInsetHeight(0);
        // Logical width is turned into scaled pixels and capped at the stage. At scale 1 a 1300
        // wide stage gives 1300 on page 0 and 640 on page 2.
        const double target = std::min<double>(px(desktopBoxWidth(page, area.width() / WindowMetrics::scale())), area.width());
        // The box takes its page's width at once, so the page lays itself out
        // once, at its own width (a box that grew step by step laid the home
        // out again at each step, in up to three layouts). A box that grows
        // is uncovered from its middle outwards.
        const double from = m_boxWidth;
        const int iw = int(std::lround(target));
        const QRect box(area.x() + (area.width() - iw) / 2, area.y(), iw, area.height());
        m_boxWidth = target;
        m_inset->setGeometry(box);
        // Going from 640 to 1536 is uncovered step by step, while going from 1536 to 640 happens
        // at once. The half pixel keeps rounding differences from starting an animation.
        const bool growing = from > 0 && target - from > 0.5;
        // m_desktopShown is false on the first wide layout after a narrow one, so a width
        // remembered from earlier is not animated from.
        if (animate && m_desktopShown && AppAnim::enabled() && growing) {
            if (m_boxAnim) m_boxAnim->stop();
            delete m_boxAnim;
            m_boxAnim = new QVariantAnimation(this);
            m_boxAnim->setStartValue(from);
            m_boxAnim->setEndValue(target);
            m_boxAnim->setDuration(180);
            m_boxAnim->setEasingCurve(QEasingCurve::OutCubic);
            auto uncover = [this](double width) {
                const int shown = int(std::lround(width));
                // The box's width is read at each step, not captured, since a resize may change it
                // during the animation. With a box of 1536 and 640 shown, the mask starts at 448;
                // once the shown width reaches the box's, the mask goes.
                const int w = m_inset->width();
                if (shown >= w) m_inset->clearMask();
                else m_inset->setMask(QRegion((w - shown) / 2, 0, shown, m_inset->height()));
            };
            connect(m_boxAnim, &QVariantAnimation::valueChanged, this, [uncover](const QVariant& v) { uncover(v.toDouble()); });
            connect(m_boxAnim, &QVariantAnimation::finished, this, [this] { m_inset->clearMask(); });
            // Masks the box before the animation starts, or the full width could flash up for a
            // frame.
            uncover(from);
            m_boxAnim->start();
        } else if (!(m_boxAnim && m_boxAnim->state() == QAbstractAnimation::Running) && !m_inset->mask().isEmpty()) {
            // A page change can lay out twice, once through the branch signal and once after
            // goBranch. The second pass finds the width unchanged, and without the test for a
            // running animation it would remove the mask the first one had just set.
            m_inset->clearMask();
        }
        m_desktopShown = true;
        return;
    }
    m_desktopShown = false;
    if (m_boxAnim) m_boxAnim->stop();
    // An animation stopped before its end does not emit finished, so the mask has to be removed
    // here or the narrow page would stay cut.
    if (!m_inset->mask().isEmpty()) m_inset->clearMask();
    if (!m_topBar) m_topBar = new HomeTopBar(this, m_container);
    if (!m_bottomNav) {
        QPointer<HomeScreen> self(this);
        m_bottomNav = new AppBottomNav(
            std::clamp(page, 0, 3),
            [self](int index) {
                // The bar's callbacks hold the home through a QPointer, so a tap delivered during
                // teardown does nothing.
                if (!self) return;
                closeSidePanelHost();
                self->m_pager->jumpToPage(index);
            },
            [self](const QString& key) {
                if (self) self->onFabAction(key);
            },
            false, m_stage);
        m_bottomNav->setObjectName(QStringLiteral("appBottomNav"));
        ViewKeys::tag(m_bottomNav, view_keys::clientNavTourMobile);
    }
    // The bar is built as a child of the home and moves onto the stage here. Changing the parent
    // hides a widget, which is why show() must come after; with the parent already set the call
    // has no effect.
    m_topBar->setParent(m_stage);
    m_inset->setInsetHeight(kTopBarHeight);
    m_inset->setGeometry(area);
    m_topBar->setPage(page);
    m_topBar->setGeometry(0, 0, area.width(), px(kTopBarHeight));
    m_topBar->show();
    m_topBar->raise();
    m_bottomNav->setSelectedIndex(std::clamp(page, 0, 3));
    // Placed by hand over the pages, not in a layout. On a stage 800 high a bar of 70 starts at
    // 730, and raise() then keeps it above the pages.
    m_bottomNav->setGeometry(0, area.height() - m_bottomNav->height(), area.width(), m_bottomNav->height());
    m_bottomNav->show();
    m_bottomNav->raise();
}

// Both paths answer true, so a back request counts as handled even when it merely opens the exit
// question.
bool HomeScreen::_onBackRequest() {
    if (_currentPage() != 0) {
        m_pager->jumpToPage(0);
        return true;
    }
    askToCloseApp(this);
    return true;
}

namespace {

// The constant exists to run the lambda during static initialisation, which makes the page known
// to the registry under its name before anything asks for it by that name.
const bool homeScreenRegistered = [] {
    PageRegistry::registerShell(QStringLiteral("HomeScreen"),
                                [](core::StatefulNavigationShell& shell, core::ProviderContainer& c) -> QWidget* {
                                    return new HomeScreen(shell, c);
                                });
    return true;
}();

}  // namespace
