/*
 * Opens the diet's wizards, sheets and dialogs and waits for their yes or no. Each function is a
 * coroutine that builds its content, or hands over a builder for it, then suspends until the
 * surface closes and reduces the optional answer to a bool. Content named by a string comes from
 * the registered views, with a neutral frame in its place when there is none. The container is
 * held by reference or pointer across the wait, so it must outlive the open surface.
 */
#include "widgets/diet/diet_surfaces.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/app_dialogs.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/shell/surface_views.h"

#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A surface closed without an answer counts as false, so callers cannot tell a dismissal from a
// "no".
bool answeredTrue(const std::optional<bool>& answer) { return answer.value_or(false); }

// The registered view, or a titled frame around the neutral view.
QWidget* viewOrNeutral(const QString& name, const QString& title, const QVariantMap& values,
                       core::ProviderContainer& container, bool withBar) {
    // A registered view is returned as it is: title and withBar affect only the neutral frame. The
    // result is never null, and the widget has no parent yet, so the surface that shows it must
    // take it over.
    if (QWidget* view = SurfaceViews::build(name, values, container)) return view;
    auto* frame = new QWidget();
    frame->setObjectName(QStringLiteral("dietNeutralSurface"));
    frame->setProperty("surfaceName", name);
    frame->setProperty("surfaceValues", values);  // what the view will be given
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    if (withBar) column->addWidget(new AppModuleBar(title, QString(), {}, {}, frame));
    QWidget* neutral = SurfaceViews::neutralView(title, !withBar);
    neutral->setMinimumHeight(px(220));
    column->addWidget(neutral, 1);
    return frame;
}

// A wizard in the composer card takes most of the window's height (at most
// `tallest`), so its steps do not scroll inside a short card.
void dietFillComposer(QWidget* context, QWidget* content, double tallest) {
    if (!context || !content || !context->window()) return;
    // The window's height is divided by the scale because px() applies the scale again. With a
    // tallest of 780, a logical height of 900 gives 720, and 1200 gives 780 instead of 960.
    const double height = context->window()->height() / WindowMetrics::scale();
    content->setMinimumHeight(px(std::min(tallest, height * 0.8)));
}

// A page on the root navigator paints the look's background (the builder's
// view is transparent so that it also sits in the composer card).
void dietOpaquePage(QWidget* page) {
    if (!page) return;
    // A child widget does not fill its own background by default, so the palette colour below
    // would have no effect without this.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    page->setPalette(pal);
}

}  // namespace

QCoro::Task<bool> showDietPlanWizard(QWidget* context, core::ProviderContainer& container, bool edit) {
    if (!context) co_return false;
    const QVariantMap values{{QStringLiteral("edit"), edit}};
    // The edit flag reaches the view only through this map, under the same key as in the composer
    // below.
    QWidget* page = surfacePage(QString::fromLatin1(diet_surface::planBuilder), AppLang::t(QStringLiteral("Piano dieta")),
                                values, container);
    dietOpaquePage(page);
    // The context is not used after the wait, here or in the functions below, as it may be gone by
    // the time the surface closes.
    const std::optional<bool> answer = co_await pushRoute<bool>(rootNavigator(), AppAnim::pageRoute(page));
    co_return answeredTrue(answer);
}

QCoro::Task<bool> showDietPlanComposer(QWidget* context, core::ProviderContainer& container, bool edit,
                                       QString label) {
    if (!context) co_return false;
    const QVariantMap values{{QStringLiteral("edit"), edit}};
    // The label is taken by value, so the coroutine keeps its own copy while it is suspended. The
    // neutral frame gets no bar here, as the label also goes to the dialog.
    QWidget* content = viewOrNeutral(QString::fromLatin1(diet_surface::planBuilder), label, values, container, false);
    dietFillComposer(context, content, 780);
    const std::optional<bool> answer = co_await showComposerDialog<bool>(context, content, label, 680);
    co_return answeredTrue(answer);
}

QCoro::Task<bool> presentDietWizard(QWidget* context, core::ProviderContainer& container, QString wizard) {
    if (!context) co_return false;
    const QString label = AppLang::t(QStringLiteral("Dieta"));
    // The width is compared in logical pixels and must be above 1024: a window 1280 wide at scale
    // 1.25 is exactly 1024 and gets the bottom sheet.
    if (context->window() && context->window()->width() / WindowMetrics::scale() > 1024) {
        QWidget* content = viewOrNeutral(wizard, label, {}, container, false);
        const std::optional<bool> answer = co_await showComposerDialog<bool>(context, content, label, 640);
        co_return answeredTrue(answer);
    }
    core::ProviderContainer* c = &container;
    // The sheet calls this builder itself, so the name and label are captured by copy and the
    // container by pointer.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, wizard, label](const DialogRoute<bool>&) {
        return viewOrNeutral(wizard, label, {}, *c, true);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.extent = SheetExtent{1.0, 1.0, 1.0};
    options.shapeRadius = 20;
    const QColor background = ClientColors::surface();
    const std::optional<bool> answer = co_await showAppBottomSheet<bool>(context, build, background, options);
    co_return answeredTrue(answer);
}

// For wizards that need more than a name and a container to build. It takes a builder, not a
// finished widget, so nothing is created when the context is null. The builder must return a new
// widget without an owner, as the surface takes it over.
QCoro::Task<bool> presentDietWizardView(QWidget* context, std::function<QWidget*()> build) {
    if (!context || !build) co_return false;
    if (context->window() && context->window()->width() / WindowMetrics::scale() > 1024) {
        QWidget* content = build();
        // Only the composer card needs a minimum height; the sheet below gets its height from its
        // extent.
        dietFillComposer(context, content, 720);
        const QString label = AppLang::t(QStringLiteral("Dieta"));
        const std::optional<bool> answer = co_await showComposerDialog<bool>(context, content, label, 640);
        co_return answeredTrue(answer);
    }
    std::function<QWidget*(const DialogRoute<bool>&)> sheet = [build](const DialogRoute<bool>&) { return build(); };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.extent = SheetExtent{0.92, 0.6, 0.95};
    options.shapeRadius = 20;
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : QColor(0xFF121212);
    const std::optional<bool> answer = co_await showAppBottomSheet<bool>(context, sheet, background, options);
    co_return answeredTrue(answer);
}

// Uses the same sheet call at every window width, with centerOnDesktop set in place of a composer
// branch. Without a background the sheet takes the look's surface colour.
QCoro::Task<bool> showDietSheet(QWidget* context, core::ProviderContainer& container, QString view, QString title,
                                QVariantMap values, std::optional<QColor> background) {
    if (!context) co_return false;
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, view, title, values](const DialogRoute<bool>&) {
        return viewOrNeutral(view, title, values, *c, true);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    const QColor fill = background.value_or(ClientColors::surface());
    const std::optional<bool> answer = co_await showAppBottomSheet<bool>(context, build, fill, options);
    co_return answeredTrue(answer);
}

QCoro::Task<bool> showDietDialog(QWidget* context, core::ProviderContainer& container, QString view, QString title,
                                 QVariantMap values) {
    if (!context) co_return false;
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, view, title, values](const DialogRoute<bool>&) {
        QWidget* content = viewOrNeutral(view, title, values, *c, true);
        // Needs no null check, since viewOrNeutral falls back to a frame. The minimum keeps short
        // content from making a narrow dialog.
        content->setMinimumWidth(px(420));
        return content;
    };
    AppSheetOptions options;
    options.forceCenter = true;
    options.useRootNavigator = true;
    const QColor fill = ClientColors::surface();
    const std::optional<bool> answer = co_await showAppBottomSheet<bool>(context, build, fill, options);
    co_return answeredTrue(answer);
}
