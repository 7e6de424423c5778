#pragma once
// Bottom sheets and the composer card, as overlay entries with awaited
// values (none when dismissed):
//
//   std::function<QWidget*(const DialogRoute<QString>&)> build = [](const DialogRoute<QString>& route) {
//       return buildChoices(route);
//   };
//   AppSheetOptions options;
//   options.centerOnDesktop = true;
//   const auto pick = co_await showAppBottomSheet<QString>(this, std::move(build), ClientColors::surface(), options);
//
// (Locals, not temporaries, in a co_await expression: GCC 12 destroys those
// twice. The builder and options are taken by reference for that reason: a
// by-value parameter is a temporary of the awaiting expression.)
//
// A sheet becomes a centred card with forceCenter, or with centerOnDesktop on
// a window at least 600 logical px wide.

#include "widgets/overlay_route.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class OverlayHost;

// A bottom sheet whose height the user drags between two fractions of the
// window's height; it opens at the initial one and closes when dragged down
// past a third of its smallest height.
struct SheetExtent {
    double initial = 0.85;
    double min = 0.5;
    double max = 0.95;
};

struct AppSheetOptions {
    std::optional<QColor> barrierColor;  // none: black 54 %
    bool centerOnDesktop = false;
    std::optional<QSize> constraints;    // the bottom sheet's maximum size
    double desktopMaxWidth = 560;
    bool enableDrag = true;
    std::optional<SheetExtent> extent;  // a draggable height, filled by the content (which scrolls itself)
    bool forceCenter = false;
    bool isDismissible = true;
    bool isScrollControlled = false;     // false: at most 9/16 of the window height
    std::optional<double> shapeRadius;   // the bottom sheet's top corners (none: 28)
    bool useRootNavigator = false;
    bool useSafeArea = false;
    // The window under the veil is kept as it looked when the sheet opened
    // (OverlayEntryOptions::stillBackdrop): a sheet that opens by itself over
    // a full page then paints itself alone, and the page is disabled in the
    // turn after the sheet's first paint instead of in the opening turn.
    bool stillBackdrop = false;
};

struct ComposerOptions {
    bool hugContent = false;  // transparent card without elevation or clipping
};

namespace sheet_detail {
using Builder = std::function<QWidget*(OverlayRoute*)>;
OverlayRoute* openSheet(QWidget* context, const Builder& build, const QColor& background, const AppSheetOptions& options);
OverlayRoute* openComposer(QWidget* context, QWidget* content, const QString& label, double width,
                           const ComposerOptions& options);
}  // namespace sheet_detail

// The tallest a centred (desktop) sheet is drawn in an area this tall: what
// a sheet's content may ask for as its height without being cut.
int centredSheetMaxHeight(int areaHeight, bool forceCenter = false);
// The height of the area a centred sheet opened from `context` is placed in:
// its window's, less a compact shell's bottom bar that shows there.
int centredSheetAreaHeight(QWidget* context);

// Grows (or shrinks) the draggable sheet holding `inside` to a fraction of
// the window's height over durationMs; false outside a sheet with a draggable height.
bool growSheet(QWidget* inside, double fraction, int durationMs);
// True when the sheet is shown as a centred card in the window holding context.
bool sheetShowsCentred(QWidget* context, const AppSheetOptions& options);
// The composer card's maximum height on a window of this logical height: 92 %, clamped to 500..800.
double composerMaxHeight(double windowHeight);

template <typename T>
QCoro::Task<std::optional<T>> showAppBottomSheet(QWidget* context, const std::function<QWidget*(const DialogRoute<T>&)>& builder,
                                                 const QColor& background, const AppSheetOptions& options = {}) {
    OverlayRoute* route = sheet_detail::openSheet(
        context, [builder](OverlayRoute* r) { return builder ? builder(DialogRoute<T>(r)) : nullptr; }, background,
        options);
    if (!route) return overlay_detail::typedResult<T>(overlay_detail::noResult());
    return overlay_detail::typedResult<T>(route->result());
}

// The large card of composers and wizards, right of the desktop sidebar.
// Widgets inside close it with OverlayRoute::pop(widget, value).
template <typename T>
QCoro::Task<std::optional<T>> showComposerDialog(QWidget* context, QWidget* content, const QString& label, double width,
                                                 ComposerOptions options = {}) {
    OverlayRoute* route = sheet_detail::openComposer(context, content, label, width, options);
    if (!route) return overlay_detail::typedResult<T>(overlay_detail::noResult());
    return overlay_detail::typedResult<T>(route->result());
}
