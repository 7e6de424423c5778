/*
 * Closes the side panel, then presents the registered settings page on the root navigator and
 * suspends until that presentation's task finishes.
 */
#include "screens/owner/owner_settings_opener.h"

#include "widgets/app_anim.h"
#include "widgets/app_routes.h"
#include "widgets/side_panel.h"
#include "widgets/surface_openers.h"

#include <QVariantMap>

QCoro::Task<void> openOwnerSettings(QWidget* context, core::ProviderContainer& container, std::optional<QString> section) {
    Q_UNUSED(context);
    closeSidePanelHost();
    QVariantMap values;
    // Without a section the key is left out, which the page's factory reads as no page chosen.
    if (section) values.insert(QStringLiteral("section"), *section);
    QWidget* page = surfacePage(QStringLiteral("OwnerSettingsScreen"), QStringLiteral("Impostazioni palestra"), values, container);
    const AppRoute route = AppAnim::pageRoute(page);
    QCoro::Task<std::optional<QVariant>> shown = presentRoute(rootNavigator(), route);
    co_await std::move(shown);
}
