/*
 * Holds the actions and small widgets that the role shells have in common. The asynchronous
 * actions (sign-out, account menu, composer) keep their widget in a QPointer, since it can be
 * destroyed while they wait, and they refer to the container directly, so the container must
 * outlive them. The account menu ends in runSignOut or in a developer page entry kept in one
 * static slot. The floating icon and its tray paint themselves from the current colours at each
 * repaint.
 */
#include "screens/shell/shell_parts.h"


#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/named_icon.h"
#include "l10n/app_lang.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/intent_providers.h"
#include "providers/session_providers.h"
#include "providers/unread_counters.h"
#include "services/api_client.h"
#include "widgets/app_menu.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/shell/sidebar_kit.h"
#include "config/window_metrics.h"

#include <QFontMetrics>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

QCoro::Task<void> runSignOut(QWidget* context, core::ProviderContainer& container) {
    QPointer<QWidget> guard(context);
    try {
        co_await container.notifier(authProvider).logout();
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[AUTH] sign-out failed: ") + QString::fromUtf8(e.what()));
        // The failure is logged in any case; the toast needs a widget that still exists after the
        // wait.
        if (guard) showAppToast(guard, AppLang::t(QStringLiteral("Uscita non riuscita. Riprova.")), ToastOptions::errorIf(true));
    }
}

// The two providers report separately, yet onChange always gets both counts. With 3 messages
// known, a change to 5 notifications calls onChange(5, 3); if the messages then fail to load, it
// calls onChange(5, 0). onChange is called without a check, so it must not be empty.
void watchUnreadCounts(core::ProviderContainer& container, QObject* context,
                       std::function<void(int notifications, int messages)> onChange) {
    struct Counts {
        int notifications = 0;
        int messages = 0;
    };
    // Both callbacks outlive this function and need each other's last value, so they share the
    // counts and the function through shared pointers.
    auto counts = std::make_shared<Counts>();
    auto fn = std::make_shared<std::function<void(int, int)>>(std::move(onChange));
    container.watch(unreadNotificationsProvider, context, [counts, fn](const core::AsyncValue<int>& v) {
        counts->notifications = v.hasValue() ? v.value() : 0;
        (*fn)(counts->notifications, counts->messages);
    });
    container.watch(unreadMessagesProvider, context, [counts, fn](const core::AsyncValue<int>& v) {
        counts->messages = v.hasValue() ? v.value() : 0;
        (*fn)(counts->notifications, counts->messages);
    });
}

// Reads the state once and watches nothing, so a caller that shows the name must ask again after a
// change. An active id that is unknown or matches none of the user's gyms falls back to the first
// gym.
QString activeGymName(core::ProviderContainer& container) {
    const AuthState auth = container.read(authProvider);
    if (!auth.user || auth.user->gyms.isEmpty()) return QString();
    std::optional<QString> active;
    if (auto api = container.read(apiClientProvider)) active = api->activeGymId();
    for (const GymInfo& g : auth.user->gyms) {
        if (active && g.id == *active) return g.name;
    }
    return auth.user->gyms.front().name;
}

// --- ShellFloatingIcon ---------------------------------------------------------

ShellFloatingIcon::ShellFloatingIcon(const QString& iconName, const QString& tooltip, std::function<void()> onTap,
                                     bool highlighted, QWidget* parent)
    : FocusPressable(parent), m_icon(iconName), m_highlighted(highlighted) {
    setObjectName(QStringLiteral("shellFloatingIcon"));
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFixedSize(px(38), px(38));
    setOnPressed(std::move(onTap));
}

void ShellFloatingIcon::setDiameter(double diameter) {
    m_diameter = diameter;
    // Only the circle grows with the diameter; the icon inside is painted at 18 whatever the size.
    setFixedSize(px(diameter), px(diameter));
    update();
}

void ShellFloatingIcon::setGlyph(AppGlyph glyph) {
    m_glyph = glyph;
    update();
}

void ShellFloatingIcon::setCount(int count) {
    if (count == m_count) return;
    m_count = count;
    // The name is built from the tooltip, which never holds a count. Building it from the previous
    // accessible name would pile up old counts.
    setAccessibleName(sidebarCountedName(toolTip(), count));
    update();
}

void ShellFloatingIcon::setFullCount(bool full) {
    m_fullCount = full;
    update();
}

QString ShellFloatingIcon::badgeText() const {
    if (m_count <= 0) return QString();
    return m_fullCount ? QString::number(m_count) : sidebarBadgeText(m_count);
}

void ShellFloatingIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel is taken off each side so that the outline's stroke is not cut at the widget's
    // edge.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(ClientColors::fg(isHovered() ? 0.22 : 0.12), pxF(0.75)));
    p.setBrush(m_highlighted ? AppColors::primary() : ClientColors::elevated());
    p.drawEllipse(circle);
    const double s = pxF(18);
    const QRectF iconBox(circle.center().x() - s / 2, circle.center().y() - s / 2, s, s);
    const QColor ink = m_highlighted ? QColor(Qt::white) : ClientColors::textPrimary();
    // A glyph, once set, takes precedence over the icon name given to the constructor.
    if (m_glyph) paintGlyph(p, iconBox, *m_glyph, ink);
    else paintNamedIcon(p, iconBox, m_icon, ink);
    if (m_count > 0) {
        QFont f = ui::TextStyle::of(9.5, 700).font();
        const QString text = badgeText();
        // The badge is at least 16 wide, as wide as it is high, so a single digit sits in a round
        // badge. Longer text widens it by the text's own width plus 8 of padding.
        const double w = std::max(pxF(16), QFontMetricsF(f).horizontalAdvance(text) + pxF(8));
        paintCountBadge(p, QRectF(width() - w + pxF(2), 0, w, pxF(16)), text, 9.5);
    }
    paintFocusMark(p, circle, m_diameter / 2);
}


// --- ShellIconTray ---------------------------------------------------------------

ShellIconTray::ShellIconTray(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shellIconTray"));
    setAttribute(Qt::WA_TranslucentBackground);
    // What the keyboard brings into view is kept clear of the icons.
    OverlayHost::markTopFloat(this);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(px(5), px(5), px(5), px(5));
    m_row->setSpacing(px(8));
}

QColor ShellIconTray::fillColor() {
    QColor c = ClientColors::background();
    c.setAlphaF(0.94);
    return c;
}

void ShellIconTray::updateVisibility() {
    bool any = false;
    // isHidden tells whether an icon itself was hidden. isVisible would also be false while the
    // tray is hidden, and the tray could then never come back.
    for (int i = 0; i < m_row->count(); ++i)
        if (QWidget* w = m_row->itemAt(i)->widget(); w && !w->isHidden()) any = true;
    setVisible(any);
}

void ShellIconTray::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF band = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height as radius makes both ends of the band full half circles.
    const double radius = band.height() / 2;
    p.setPen(QPen(ClientColors::fg(0.10), pxF(0.75)));
    p.setBrush(fillColor());
    p.drawRoundedRect(band, radius, radius);
}

namespace {

DeveloperPageEntry& developerPageEntry() {
    static DeveloperPageEntry entry;
    return entry;
}

}  // namespace

void setDeveloperPageEntry(DeveloperPageEntry entry) { developerPageEntry() = std::move(entry); }

QCoro::Task<void> showAccountMenu(QWidget* anchor, core::ProviderContainer& container, std::function<void()> onSettings) {
    QPointer<QWidget> guard(anchor);
    QList<QPair<QVariant, QString>> choices{{QStringLiteral("settings"), AppLang::t(QStringLiteral("Impostazioni"))}};
    // The developer page, when its entry says so (a fixed developer text).
    const DeveloperPageEntry& developer = developerPageEntry();
    // Both functions must be set, and available is asked anew each time the menu opens.
    if (developer.open && developer.available && developer.available())
        choices.append({QStringLiteral("developer"), QStringLiteral("Sviluppatore")});
    choices.append({QStringLiteral("logout"), AppLang::t(QStringLiteral("Esci"))});
    const std::optional<QVariant> chosen = co_await showAnchoredMenu(anchor, choices);
    // Stops when the anchor was destroyed while the menu was open, or when the menu closed without
    // a choice.
    if (!guard || !chosen) co_return;
    if (chosen->toString() == QLatin1String("developer")) {
        // Takes a copy, read anew after the wait: the entry may have been replaced meanwhile, and
        // the copy keeps the function's captures alive until the page's task has ended.
        const auto open = developerPageEntry().open;
        if (open) co_await open(guard, container);
    } else if (chosen->toString() == QLatin1String("settings")) {
        if (onSettings) onSettings();
    } else if (chosen->toString() == QLatin1String("logout")) {
        co_await runSignOut(guard, container);
    }
}

void composeOnCommunity(QWidget* context, core::ProviderContainer& container, const std::function<void()>& goToCommunity,
                        bool banner) {
    // The check comes before the branch change, so a request made while a composer is open does
    // not move the user either.
    if (!context || container.read(composerActiveProvider)) return;
    if (goToCommunity) goToCommunity();
    // After the next frame: the community branch is current by then.
    QPointer<QWidget> shown(context);
    core::ProviderContainer* c = &container;
    // With context as the timer's receiver, the call is dropped if the widget is destroyed first.
    // A context that is no longer visible on that turn raises no tick.
    QTimer::singleShot(0, context, [shown, c, banner] {
        if (shown && shown->isVisible()) bumpTick(*c, banner ? pendingCreateBannerProvider : pendingCreatePostProvider);
    });
}
