/*
 * Puts a given widget in a rounded frame and shows it as a modal overlay entry on the host found
 * from the context widget. The frame and its route are made first, then the entry is inserted, and
 * the coroutine waits on the route's result. A dismissal from the overlay goes through that same
 * route.
 */
#include "widgets/shell/settings_window.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

class SettingsWindowFrame : public QWidget {
public:
    explicit SettingsWindowFrame(QWidget* content) {
        setObjectName(QStringLiteral("settingsWindow"));
        setAccessibleName(AppLang::t(QStringLiteral("Impostazioni")));
        auto* column = new QVBoxLayout(this);
        // Keeps the content off the outermost pixels, where the border is painted beneath it.
        column->setContentsMargins(px(1), px(1), px(1), px(1));
        column->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1-wide pen on the edge pixels, so the line is not cut
        // off.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, px(18), px(18));
        p.fillPath(path, ClientColors::background());
        p.setPen(QPen(ClientColors::fg(0.1), 1));
        p.drawPath(path);
    }
};

}  // namespace

QSize settingsWindowSize(const QSize& area) {
    // With px at scale 1, an area of 1000 x 700 gives 904 x 628, while 700 x 500 gives 720 x 520,
    // larger than the area itself.
    return {std::clamp(area.width() - px(96), px(720), px(1180)), std::clamp(area.height() - px(72), px(520), px(860))};
}

QCoro::Task<void> showSettingsWindow(QWidget* context, QWidget* content) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host || !host->isMounted()) {
        // The content is owned from the call on: with no mounted host it is deleted, so callers
        // must not use it afterwards.
        delete content;
        co_return;
    }
    auto* frame = new SettingsWindowFrame(content);
    auto* route = new OverlayRoute(host, frame);
    OverlayEntryOptions entry;
    entry.modal = true;
    entry.dimColor = QColor(0, 0, 0, 158);
    entry.dismissOnBarrierTap = true;
    // The large window opens over the page without painting the page again under the veil.
    entry.stillBackdrop = true;
    // The guarded pointer makes a dismissal after the route is gone do nothing.
    entry.onDismiss = [route = QPointer<OverlayRoute>(route)] {
        if (route) route->close();
    };
    // The size is taken once: resizing the application window later moves
    // the window to stay centred (and inside it) but does not resize it.
    const QSize opened = settingsWindowSize(host->size());
    entry.placement = [opened](const QRect& area, QWidget*) {
        // Bounds the minimum size too, which may exceed a small area.
        const QSize size = opened.boundedTo(area.size());
        QRect r(QPoint(0, 0), size);
        r.moveCenter(area.center());
        return r;
    };
    host->insert(frame, entry);
    co_await route->result();
}

bool closeSettingsWindow(const QWidget* inside) { return OverlayRoute::pop(inside); }
