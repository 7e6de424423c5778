/*
 * Builds the developer page from rows that open reference pages and tiles that edit design
 * preferences, and hooks the page into the account menu. The content comes from a callback that
 * DevPageFrame runs again on theme changes, so what it needs is captured: a guarded page pointer,
 * shared preferences and a pointer to the container, which must outlive the page. A tapped row
 * creates its target page at that moment and pushes it on the root navigator.
 */
#include "screens/dev/dev_settings_page.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/session_providers.h"
#include "screens/dev/dev_icons_screen.h"
#include "screens/shell/shell_parts.h"
#include "screens/dev/dev_page_frame.h"
#include "screens/dev/dev_style_guide_screen.h"
#include "screens/owner/spaces/facility_place_prototype_screen.h"
#include "screens/dev/kit_gallery.h"
#include "screens/dev/theme_tuning_tiles.h"
#include "widgets/app_anim.h"
#include "widgets/app_routes.h"
#include "widgets/app_switch.h"
#include "widgets/layout.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// A row that opens a reference page.
QWidget* pageRow(const QString& title, const QString& subtitle, AppGlyph glyph, std::function<QWidget*()> makePage,
                 QWidget* context) {
    // The row's handler does nothing once the page that owns the row is gone.
    QPointer<QWidget> guard(context);
    auto* row = new KitTapRow([guard, makePage] {
        if (!guard) return;
        // The factory is passed as a parameter, not captured. Parameters are copied into the
        // coroutine frame, while captures stay in this temporary lambda, which is gone by the time
        // the route closes and the coroutine resumes.
        platform::runDetached([](std::function<QWidget*()> make) -> QCoro::Task<void> {
            const auto closed = co_await presentRoute(rootNavigator(), AppAnim::pageRoute(make()));
            Q_UNUSED(closed);
        }(makePage));
    });
    row->setObjectName(QStringLiteral("devRow"));
    row->setProperty("title", title);
    row->setLook(ClientColors::fg(0.03), ClientColors::fg(0.08), 14);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(px(14), px(12), px(14), px(12));
    h->setSpacing(px(12));
    auto* tile = new QWidget;
    tile->setFixedSize(px(36), px(36));
    auto* tileRow = new QHBoxLayout(tile);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->addWidget(new AppGlyphIcon(glyph, 18, AppColors::primary()), 0, Qt::AlignCenter);
    h->addWidget(tile);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(px(2));
    texts->addWidget(ui::text(title, ui::TextStyle::of(14, 600, ClientColors::textPrimary())));
    texts->addWidget(ui::text(subtitle, ui::TextStyle::of(12, 400, ClientColors::textSecondary())));
    h->addLayout(texts, 1);
    h->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 18, ClientColors::textTertiary()));
    return row;
}

}  // namespace

DevSettingsPage::DevSettingsPage(core::ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("devSettingsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The callback below keeps a copy of this shared pointer, so the preferences that the tiles
    // take by reference stay alive as long as the frame holds the callback.
    std::shared_ptr<core::Prefs> prefs = container.read(prefsProvider);
    QPointer<DevSettingsPage> self(this);
    // The frame's constructor already runs this callback once, so everything it captures has to be
    // ready before this line.
    auto* frame = new DevPageFrame(QStringLiteral("Sviluppatore"), 640, [self, prefs, galleryContainer = &container](QVBoxLayout* col) {
        if (!self) return;
        col->addWidget(devSectionHeading(QStringLiteral("Riferimenti"), QStringLiteral("Le pagine di consultazione del design system.")));
        col->addWidget(pageRow(QStringLiteral("Stile"), QStringLiteral("Galleria dei componenti canonici"), AppIcons::palette,
                               [] { return new DevStyleGuideScreen(); }, self));
        col->addSpacing(px(8));
        col->addWidget(pageRow(QStringLiteral("Icone"), QStringLiteral("Inventario di tutti i set con i nomi"), AppIcons::gallery,
                               [] { return new DevIconsScreen(); }, self));
        col->addSpacing(px(8));
        col->addWidget(pageRow(QStringLiteral("Kit"), QStringLiteral("Ogni controllo del kit nei suoi stati"), AppIcons::layoutSideBySide,
                               [galleryContainer] {
                                   auto* gallery = new KitGallery(nullptr, galleryContainer);
                                   gallery->setAutoFillBackground(true);
                                   return gallery;
                               },
                               self));
        col->addSpacing(px(8));
        col->addWidget(pageRow(QStringLiteral("Spazi (prova)"), QStringLiteral("La struttura come luogo: prenota, corsi, piani"),
                               NavIcons::building, [galleryContainer] { return new FacilityPlacePrototypeScreen(*galleryContainer); }, self));
        col->addWidget(devSectionHeading(QStringLiteral("Prova il design"),
                                         QStringLiteral("Le modifiche valgono subito in tutta l'app; si annullano con Reset.")));
        const QString version = QCoreApplication::applicationVersion();
        // With no application version set, the separator and the name drop out as well and the row
        // reads just "Build di sviluppo".
        auto* build = ui::text(QStringLiteral("Build di sviluppo") + (version.isEmpty() ? QString() : QStringLiteral(" · Movara ") + version),
                               ui::TextStyle::of(12, 500, ClientColors::textTertiary()));
        build->setObjectName(QStringLiteral("devBuildRow"));
        col->addWidget(build);
        col->addSpacing(px(10));
        // Without preferences the heading and the build row still appear; only the tiles are left
        // out.
        if (prefs) {
            col->addWidget(new DevHueOverrideTile(*prefs));
            col->addWidget(new DevFontOverrideTile(*prefs));
            col->addWidget(new DevThemeOverrideTile(*prefs));
        }
    });
    column->addWidget(frame);
}

QCoro::Task<void> openDeveloperPage(QWidget* context, core::ProviderContainer& container) {
    Q_UNUSED(context);
    // Checked before the page is constructed, so with the tools off nothing is built or pushed.
    // Otherwise the task finishes only after the pushed route has closed.
    if (!devToolsEnabled()) co_return;
    const auto closed = co_await presentRoute(rootNavigator(), AppAnim::pageRoute(new DevSettingsPage(container)));
    Q_UNUSED(closed);
}

namespace {

// The account menu of every console offers the page while developer tools are on.
const bool kDeveloperPageEntryRegistered = [] {
    // Runs while the program's static objects are initialised, so no other code has to call it;
    // the constant exists to give the call a place to run. Only function pointers are handed over,
    // so the switch itself is not read this early.
    setDeveloperPageEntry({.available = devToolsEnabled, .open = openDeveloperPage});
    return true;
}();

}  // namespace
