// The client's home shell as the shells build it until the client home
// registers its own "HomeScreen": the four branch pages and, on windows at
// most 1024 logical px wide, the floating bottom navigation with its quick
// actions and the round icons for notifications, messages and the account.

#include "screens/client_desktop_shell.h"

#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "screens/page_registry.h"
#include "screens/shell_parts.h"
#include "widgets/app_bottom_nav.h"
#include "widgets/side_panel.h"
#include "widgets/surface_openers.h"
#include "config/window_metrics.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Keeps the shell's branch container at full size and lays the bar and the icon row over it,
// outside the layout, so place() must position them by hand. The shell decides the current branch:
// a tap on the bar calls goBranch(), and the bar's selection follows currentIndexChanged.
class ClientHomeFrame : public QWidget {
public:
    ClientHomeFrame(core::StatefulNavigationShell& shell, core::ProviderContainer& container)
        : m_shell(&shell), m_container(container) {
        setObjectName(QStringLiteral("clientHomeFrame"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(shell.branchContainer());
        // m_bar is null until the window has first been narrow. A branch change before that is not
        // lost, since the bar starts from the shell's currentIndex() when it is built.
        connect(&shell, &core::StatefulNavigationShell::currentIndexChanged, this, [this](int index) {
            if (m_bar) m_bar->setSelectedIndex(index);
        });
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        place();
    }
    // A widget without a parent is its own window(), so a width measured before the frame was put
    // in its window can be wrong; placing again on show corrects that.
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        place();
    }

private:
    bool compact() const { return WindowMetrics::logicalWidth(window()) < ClientDesktopShell::kWideMin; }

    // The compact parts are built the first time the window is narrow.
    void ensureCompactParts() {
        if (m_bar) return;
        m_bar = new AppBottomNav(
            m_shell ? m_shell->currentIndex() : 0,
            [this](int index) {
                closeSidePanelHost();
                if (m_shell) m_shell->goBranch(index);
            },
            [this](const QString& key) { handleClientQuickAction(this, m_container, key, ClientActionSource::home); },
            false, this);
        m_icons = new QWidget(this);
        auto* row = new QHBoxLayout(m_icons);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(px(8));
        m_notifications = new ShellFloatingIcon(QStringLiteral("notification"), AppLang::t(QStringLiteral("Notifiche")),
                                                [this] { showNotificationsSheet(this, m_container); });
        m_messages = new ShellFloatingIcon(QStringLiteral("conversation-box"), AppLang::t(QStringLiteral("Messaggi")),
                                           [this] { showConversationsSheet(this, m_container); });
        auto* account = new ShellFloatingIcon(QStringLiteral("profile"), AppLang::t(QStringLiteral("Account")), {});
        // Set after construction because the menu needs the icon itself as its context, and the
        // pointer has no value yet inside its own initializer.
        account->setOnPressed([this, account] {
            showAccountMenu(account, m_container, [this] {
                if (m_shell) m_shell->goBranch(3);
            });
        });
        row->addWidget(m_notifications);
        row->addWidget(m_messages);
        row->addWidget(account);
        // Installed last: the callback uses both icons without a null test.
        watchUnreadCounts(m_container, this, [this](int n, int m) {
            m_notifications->setCount(n);
            m_messages->setCount(m);
        });
    }

    void place() {
        const bool narrow = compact();
        if (narrow) ensureCompactParts();
        if (!m_bar) return;
        // Qt keeps a child added to an already visible parent hidden until it is shown, so these
        // calls also make freshly built parts appear.
        m_bar->setVisible(narrow);
        m_icons->setVisible(narrow);
        if (!narrow) return;
        m_bar->setGeometry(0, height() - m_bar->height(), width(), m_bar->height());
        m_bar->raise();
        const QSize s = m_icons->sizeHint();
        // Right-aligned with a 16 px margin: at a scale of 1, a 400 px wide frame and a 136 px
        // wide row give x = 400 - 16 - 136 = 248.
        m_icons->setGeometry(width() - px(16) - s.width(), px(12), s.width(), s.height());
        m_icons->raise();
    }

    // Clears itself when the shell is destroyed; the callbacks test it because they can outlive
    // the shell.
    QPointer<core::StatefulNavigationShell> m_shell;
    core::ProviderContainer& m_container;
    AppBottomNav* m_bar = nullptr;
    QWidget* m_icons = nullptr;
    ShellFloatingIcon* m_notifications = nullptr;
    ShellFloatingIcon* m_messages = nullptr;
};

const bool clientHomeFrameRegistered = [] {
    PageRegistry::registerDefaultShell(QStringLiteral("HomeScreen"),
                                       [](core::StatefulNavigationShell& shell, core::ProviderContainer& c) -> QWidget* {
                                           return new ClientHomeFrame(shell, c);
                                       });
    return true;
}();

}  // namespace
