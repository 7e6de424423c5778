/*
 * Builds a small card with a spinner and two centred lines of text and puts it over the window as
 * a modal. The caller receives the route, keeps it in a QPointer and hands that pointer back to
 * have the card closed.
 */
#include "widgets/diet/analysing_overlay.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/home_panel.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// The card of the analysis in progress.
QWidget* analysingCard(const QString& title) {
    auto* card = new HomeCard(20);
    card->setObjectName(QStringLiteral("dietAnalysingOverlay"));
    card->setFixedWidth(px(300));
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(px(28), px(28), px(28), px(26));
    box->addWidget(new KitSpinner(48, AppColors::primary(), 4), 0, Qt::AlignHCenter);
    box->addSpacing(px(18));
    auto* heading = ui::text(title, ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
    heading->setObjectName(QStringLiteral("dietAnalysingTitle"));
    heading->setAlignment(Qt::AlignHCenter);
    box->addWidget(heading);
    box->addSpacing(px(6));
    auto* line = ui::text(AppLang::t(QStringLiteral("L'IA sta analizzando la foto")), ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
    line->setAlignment(Qt::AlignHCenter);
    box->addWidget(line);
    return card;
}

}  // namespace

OverlayRoute* openAnalysingOverlay(QWidget* context, const QString& title) {
    OverlayHost* host = dialog_detail::hostFor(context);
    // With no host there is nothing to show the card on, so the caller gets null; the card is not
    // built before this point.
    if (!host) return nullptr;
    dialog_detail::ModalPresentation how;
    // Black at alpha 90 of 255, about 35 percent.
    how.dim = QColor(0, 0, 0, 90);
    how.barrierDismissible = false;
    return dialog_detail::presentModal(host, analysingCard(title), how);
}

// A route already destroyed reads as null through the QPointer, so a second call does nothing.
void closeAnalysingOverlay(QPointer<OverlayRoute>& route) {
    if (route) route->close();
    route = nullptr;
}

