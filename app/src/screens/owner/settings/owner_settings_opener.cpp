/*
 * Closes the side panel host, then shows the same settings content in one of three ways, chosen by
 * window width and requested section, and finishes when the awaited one does.
 */
#include "screens/owner/settings/owner_settings_opener.h"

#include "config/window_metrics.h"
#include "screens/owner/settings/owner_settings_content.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/shell/settings_frame.h"
#include "widgets/shell/settings_window.h"
#include "widgets/shell/side_panel.h"

#include <QPointer>
#include <memory>

QCoro::Task<void> openOwnerSettings(QWidget* context, core::ProviderContainer& container, std::optional<QString> section) {
    if (!context) co_return;
    closeSidePanelHost();
    core::ProviderContainer* c = &container;
    // The factory keeps its own copy of the section but only points at the container, so the
    // container has to outlive the view that holds the factory.
    SettingsContentFactory factory = [c, section] { return std::make_unique<OwnerSettingsContent>(*c, section); };
    // The comparison is strict: a window exactly kWideAbove wide goes in place.
    if (WindowMetrics::logicalWidth(context->window()) > OwnerSettingsScreen::kWideAbove) {
        co_await showSettingsWindow(context, new SettingsDesktopView(container, factory));
    } else if (const std::optional<QString> key = OwnerSettingsContent::ownerSettingsPageFor(section)) {
        co_await pushInPlaceRaw(context, new SettingsMobilePageView(container, factory, *key));
    } else {
        co_await pushInPlaceRaw(context, new SettingsMobileListView(container, factory));
    }
}
