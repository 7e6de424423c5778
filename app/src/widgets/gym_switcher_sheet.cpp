/*
 * Builds the gym list as a bottom sheet and waits in a coroutine for the id that the tapped row
 * pops off the sheet's route. The gyms and the active id are read once, before the sheet opens,
 * and that snapshot serves both the rows and the lookup afterwards. A changed choice leaves
 * through pendingGymSwitchProvider, followed by a move to /loading; nothing here signs in or
 * alters the active id itself.
 */
#include "widgets/gym_switcher_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "providers/gym_providers.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/layout.h"
#include "widgets/sheet_drag_handle.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QWidget* gymSwitcherRow(const GymInfo& gym, bool active, std::function<void()> onTap) {
    TintedBox::Look look;
    // The lambda is called on the spot, since the 10% alpha has to be set on a copy of the primary
    // colour.
    look.fill = active ? [] {
        QColor c = AppColors::primary();
        c.setAlphaF(0.10f);
        return c;
    }()
                       : ClientColors::fg(0.04);
    look.border = active ? AppColors::primary() : ClientColors::fg(0.08);
    look.borderWidth = 1;
    look.radius = 12;
    auto* row = new TintedBox(look);
    row->setObjectName(QStringLiteral("gymSwitcherRow"));
    row->setProperty("gymId", gym.id);
    row->setOnTap(std::move(onTap));
    auto* layout = new QHBoxLayout(row);
    ui::padding(layout, 14, 12, 14, 12);
    ui::spacing(layout, 12);
    layout->addWidget(new AppGlyphIcon(NavIcons::building, 20, active ? AppColors::primary() : ClientColors::textSecondary()));
    QLabel* name = ui::text(gym.name.isEmpty() ? QStringLiteral("Palestra") : gym.name,
                            ui::TextStyle::of(15, active ? 700 : 500, ClientColors::textPrimary()));
    name->setWordWrap(true);
    // Stretch 1 gives the name the spare width, which keeps the tick at the row's right end.
    layout->addWidget(name, 1);
    if (active) layout->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 20, AppColors::primary()));
    return row;
}

}  // namespace

// The container is held by reference across the wait, so it must outlive the open sheet.
QCoro::Task<void> showGymSwitcherSheet(QWidget* context, core::ProviderContainer& container) {
    QPointer<QWidget> guard(context);
    const QList<GymInfo> gyms = container.read(ownerGymsProvider);
    const std::optional<QString> active = container.read(activeGymIdProvider);
    QString shown = active.value_or(QString());
    // An active id that matches no listed gym falls back to the first: with gyms a and b and
    // active c, a is ticked, and tapping a counts as no change.
    if (!gyms.isEmpty() && std::none_of(gyms.begin(), gyms.end(), [&](const GymInfo& g) { return g.id == shown; }))
        shown = gyms.first().id;
    // Captures copies, so the builder does not depend on this function's locals.
    std::function<QWidget*(const DialogRoute<QString>&)> builder = [gyms, shown](const DialogRoute<QString>& route) -> QWidget* {
        auto* card = new QWidget();
        card->setObjectName(QStringLiteral("gymSwitcherSheet"));
        auto* column = new QVBoxLayout(card);
        ui::padding(column, 18, 8, 18, 20);
        ui::spacing(column, 10);
        column->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
        column->addWidget(ui::text(gyms.size() < 2 ? QStringLiteral("Le tue palestre") : QStringLiteral("Cambia palestra"),
                                   ui::TextStyle::of(18, 800, ClientColors::textPrimary())));
        for (const GymInfo& gym : gyms) {
            const QString id = gym.id;
            column->addWidget(gymSwitcherRow(gym, gym.id == shown, [route, id] { route.pop(id); }));
        }
        if (gyms.isEmpty())
            column->addWidget(ui::text(QStringLiteral("Nessuna palestra collegata al tuo account."),
                                       ui::TextStyle::of(13, 400, ClientColors::textSecondary())));
        return card;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 460;
    options.useSafeArea = true;
    const QColor background = ClientColors::surface();
    QCoro::Task<std::optional<QString>> sheet = showAppBottomSheet<QString>(context, builder, background, options);
    const std::optional<QString> chosen = co_await std::move(sheet);
    // The context may be destroyed while the sheet is open, and a sheet closed without a choice
    // yields no id.
    if (!guard || !chosen || *chosen == shown) co_return;
    for (const GymInfo& gym : gyms) {
        if (gym.id != *chosen) continue;
        // Set before the route changes, so that the gym is already there when /loading is built.
        container.notifier(pendingGymSwitchProvider).set(gym);
        if (core::Navigator* root = rootNavigator())
            if (core::Router* router = root->router()) router->go(QStringLiteral("/loading"));
        break;
    }
}
