/*
 * Gives out the shared widths as objects built on first use and later changed in place.
 */
#include "config/desktop_layout.h"

#include "core/prefs.h"

#include <algorithm>

void ObservableWidth::setValue(double value) {
    if (value == m_value) return;
    // Stored before the signal, so a slot that calls value() reads the new width.
    m_value = value;
    Q_EMIT changed(value);
}

ObservableWidth& desktopSidePanelWidth() {
    static ObservableWidth width(420.0);
    return width;
}

ObservableWidth& desktopSidebarWidth() {
    static ObservableWidth width(240.0);
    return width;
}

ObservableWidth& desktopShownSidebarWidth() {
    static ObservableWidth width(240.0);
    return width;
}

void restoreSidePanelWidth(core::Prefs& prefs) {
    const std::optional<double> stored = prefs.getDouble(QStringLiteral("desktop_side_panel_width"));
    if (!stored) return;
    // A stored 200 becomes 340, and 900 becomes 720.
    desktopSidePanelWidth().setValue(std::clamp(*stored, kSidePanelMinWidth, kSidePanelMaxWidth));
}
