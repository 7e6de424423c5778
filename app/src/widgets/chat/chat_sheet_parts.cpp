/*
 * Builds small widgets without a parent for sheets and panels, forwards toasts, and works out
 * whether something covers a view. The layout a caller adds a widget to becomes its owner. Sizes
 * go through px or pxF, and colours follow the light or dark look: the handle reads its colour at
 * each paint, while the title and the empty state fix theirs when built. The functions keep no
 * state between calls.
 */
#include "widgets/chat/chat_sheet_parts.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/router.h"
#include "widgets/app_toast.h"
#include "widgets/chat/chat_parts.h"
#include "widgets/home/client_home_tour.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/side_panel.h"

#include <QBoxLayout>
#include <QPainter>

namespace chat_sheet {

namespace {

QColor faintInk() { return ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor(255, 255, 255, 84); }

class HandleBar : public QWidget {
public:
    HandleBar() {
        setFixedSize(px(40), px(4));
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(faintInk());
        p.drawRoundedRect(QRectF(rect()), pxF(2), pxF(2));
    }
};

}  // namespace

QWidget* sheetHandle() {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("sheetHandle"));
    w->setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, px(16));
    col->addWidget(new HandleBar(), 0, Qt::AlignHCenter);
    return w;
}

QWidget* sheetTitle(const QString& title) {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("sheetTitle"));
    w->setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, px(16));
    auto* text = new ChatPlainText(title, chat_look::font(18, 700), ClientColors::textPrimary(), px(640));
    col->addWidget(text);
    return w;
}

QWidget* emptyState(const QString& text, const QString& icon) {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("chatEmptyState"));
    w->setAttribute(Qt::WA_TranslucentBackground);
    w->setProperty("text", text);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(px(24), px(40), px(24), px(40));
    col->setSpacing(px(12));
    col->addWidget(new ChatIcon(icon, 48, faintInk()), 0, Qt::AlignHCenter);
    auto* label = new ChatPlainText(text, chat_look::font(14),
                                    ClientColors::isLight() ? QColor(0, 0, 0, 153) : QColor(255, 255, 255, 140), px(320));
    label->setAlignment(Qt::AlignHCenter);
    col->addWidget(label, 0, Qt::AlignHCenter);
    // The stretch takes the spare height, so the icon and text stay at the top instead of
    // spreading apart.
    col->addStretch(1);
    return w;
}

void showSnack(QWidget* context, const QString& message, bool isError) {
    ToastOptions options;
    options.isError = isError;
    showAppToast(context, message, options);
}

// The checks run from the innermost surface outwards: side panel, then dialog or sheet, then page.
// The first that holds the context decides, and a view outside all three counts as topmost.
bool isTopmostSurface(const QWidget* context) {
    if (!context) return false;
    if (SidePanelHostScope::maybeOf(context)) return true;
    if (OverlayRoute* overlay = OverlayRoute::of(context)) {
        QWidget* entry = overlay->entry();
        OverlayHost* host = entry ? OverlayHost::of(entry) : nullptr;
        if (!host) return true;
        const QList<QWidget*> entries = host->entries();
        const qsizetype at = entries.indexOf(entry);
        // Only entries stacked after this one can cover it, and only if they have a barrier. With
        // the view's entry at index 1 of 3, index 2 alone is tested; an entry not in the list
        // gives -1, so all are tested.
        for (qsizetype i = at + 1; i < entries.size(); ++i)
            if (host->barrierOf(entries.at(i))) return false;
        return true;
    }
    if (core::PageRoute* route = core::PageRoute::of(context)) return isTopMostPage(route->page());
    return true;
}

}  // namespace chat_sheet
