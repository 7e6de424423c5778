#pragma once
// The two shared widths of the desktop layout, one each per process, and
// the window width from which the consoles show their wide layout.

#include <QObject>

namespace core {
class Prefs;
}

// An observable number: `changed` fires only when the value changes.
class ObservableWidth : public QObject {
    Q_OBJECT
public:
    explicit ObservableWidth(double initial, QObject* parent = nullptr) : QObject(parent), m_value(initial) {}
    double value() const { return m_value; }
    void setValue(double value);

Q_SIGNALS:
    void changed(double value);

private:
    double m_value;
};

// The width of the desktop side panel (initially 420).
ObservableWidth& desktopSidePanelWidth();
// The width of the client's desktop sidebar (initially 240).
ObservableWidth& desktopSidebarWidth();
// The width of the sidebar the window shows now: the role's sidebar on a
// wide window, 0 on a compact one, which shows a bottom bar instead; the
// consoles set it as they lay out (initially 240).
ObservableWidth& desktopShownSidebarWidth();

// From this logical window width on, a console shows its wide layout (the
// sidebar beside the pages); narrower, the compact one with the bottom bar.
inline constexpr int kDesktopShellMinWidth = 1025;

// The side panel's width bounds.
inline constexpr double kSidePanelMinWidth = 340;
inline constexpr double kSidePanelMaxWidth = 720;

// Start-up: the stored "desktop_side_panel_width", clamped to 340..720, or
// 420 when none is stored. A failure of the store reaches the caller.
void restoreSidePanelWidth(core::Prefs& prefs);
