#pragma once
// The frame of the client's pages. ClientBackHandler routes a back request
// (the mouse's back button, Alt+Left): a dialog, sheet or page over the
// shell closes first, else the client's page stack pops. Inside it,
// ClientDesktopShell puts the client's desktop sidebar left of the pages on
// windows wider than 1024 logical px and lets the user drag its width
// (230..350, saved as "client_sidebar_width" at the end of a drag); at 1024
// and below the pages are shown alone (the home then shows the bottom
// navigation).
//
// The sidebar itself belongs to the client home: it registers its factory
// (setSidebarFactory) and draws from the shell's ClientSidebarModel; until
// then the shell shows a sidebar built from the kit.

#include "screens/shell/shell_back.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace core {
class Navigator;
class ProviderContainer;
class Router;
}
class AppColorTween;

// What the shell hands the sidebar: the selected tab, its width and the two actions.
class ClientSidebarModel : public QObject {
    Q_OBJECT
public:
    int selectedIndex() const { return m_selected; }
    double width() const { return m_width; }
    // Tab 0..3: home, diet, community, profile.
    void select(int index) const {
        if (onSelect) onSelect(index);
    }
    void action(const QString& key) const {
        if (onAction) onAction(key);
    }
    std::function<void(int)> onSelect;
    std::function<void(const QString&)> onAction;

    void setSelectedIndex(int index);
    void setWidth(double width);

Q_SIGNALS:
    void selectedIndexChanged(int index);
    void widthChanged(double width);

private:
    int m_selected = 0;
    double m_width = 240;
};

using ClientSidebarFactory = std::function<QWidget*(ClientSidebarModel& model, core::ProviderContainer& container)>;

// The client's quick actions. The desktop shell knows "qr", "log_weight",
// "book_appointment", "meal_scan" and "report_bug"; the home also "coach",
// "create_post" (and carries out "physique_photo" itself). Other keys do nothing.
enum class ClientActionSource { desktopShell, home };
void handleClientQuickAction(QWidget* context, core::ProviderContainer& container, const QString& key,
                             ClientActionSource source);

// The client's settings (the settings page of the profile subsystem).
void openClientSettings(QWidget* context, core::ProviderContainer& container);

class ClientDesktopShell : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinWidth = 230;
    static constexpr double kMaxWidth = 350;
    static constexpr double kDefaultWidth = 240;
    static constexpr int kWideMin = 1025;

    ClientDesktopShell(QWidget* navigator, core::ProviderContainer& container, QWidget* parent = nullptr);
    ~ClientDesktopShell() override;

    static void setSidebarFactory(ClientSidebarFactory factory);
    // "/home…" 0, "/diet…" 1, "/community…" 2, "/profile…" 3, anything else 0.
    static int _tabIndexForRoute(const QString& path);

    double sidebarWidth() const { return m_width; }
    bool showsSidebar() const;
    int selectedIndex() const;
    QWidget* sidebar() const { return m_sidebar; }
    QWidget* resizeStrip() const { return m_strip; }
    ClientSidebarModel& model() { return m_model; }

    // The width, clamped to 230..350; persisted unless told not to.
    void _setWidth(double x, bool persist = true);
    // The strip's gestures.
    void dragStart();
    void dragUpdate(double dx);
    void dragEnd();
    void dragCancel();
    void doubleTap();
    bool isDragging() const { return m_dragging; }

    // The select action: closes the side panel, pops the client's page stack, goes to the tab.
    void select(int index);
    void _onFab(const QString& key);

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent*) override;

private:
    void applyLayout();
    core::Router* router() const;

    core::ProviderContainer& m_container;
    QPointer<QWidget> m_navigator;
    ClientSidebarModel m_model;
    QWidget* m_sidebar = nullptr;
    QWidget* m_strip = nullptr;
    double m_width = kDefaultWidth;
    bool m_dragging = false;
};

class ClientBackHandler : public BackRequestHandler {
    Q_OBJECT
public:
    ClientBackHandler(QWidget* child, QWidget* parent = nullptr);
    // Answers whether a pop was accepted (or the home took the request).
    bool _onBack() override;
    // What a back request does when nothing is left to pop: the client home
    // answers it (another page → the dashboard, the dashboard → the exit
    // question) while `owner` lives.
    static void setHomeBackHandler(QObject* owner, std::function<bool()> handler);
};
