/*
 * Shows a card that asks the user to complete the business profile on Stripe, with a button that
 * opens the Stripe dashboard. The first showEvent starts a single status check, and wantsReminder
 * turns its reply into m_show. The button runs openDashboard, which fetches a link and passes it
 * to the browser. Both coroutines end in rebuild, which draws the card from m_show and m_opening
 * or folds the widget to zero height.
 */
#include "widgets/card_payments/stripe_branding_nudge.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "utils/api_error_text.h"
#include "utils/web_links.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/external_links.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

StripeBrandingNudge::StripeBrandingNudge(core::ProviderContainer& container, QString statusPath, QString dashboardPath, QWidget* parent)
    : QWidget(parent), m_container(container), m_statusPath(std::move(statusPath)), m_dashboardPath(std::move(dashboardPath)) {
    setObjectName(QStringLiteral("stripeBrandingNudge"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // Needs m_column, so it comes after the layout is made.
    rebuild();
}

StripeBrandingNudge* StripeBrandingNudge::professional(core::ProviderContainer& container, QWidget* parent) {
    return new StripeBrandingNudge(container, QStringLiteral("/api/professional/stripe-connect/status"),
                                   QStringLiteral("/api/professional/stripe-connect/dashboard"), parent);
}

// True only for an account that is connected, has submitted its details and has not completed its
// branding. A key that is missing or not a boolean counts as not true: {"connected": true,
// "details_submitted": true} gives true, while "connected" sent as text gives false.
bool StripeBrandingNudge::wantsReminder(const QJsonValue& status) {
    if (!status.isObject()) return false;
    const QJsonObject o = status.toObject();
    const auto isTrue = [&](const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isBool() && v.toBool();
    };
    return isTrue("connected") && isTrue("details_submitted") && !isTrue("branding_complete");
}

void StripeBrandingNudge::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the widget appears. The flag is set before the request
    // starts, so hiding and showing again does not repeat it, even after a failure.
    if (m_checked) return;
    m_checked = true;
    platform::runDetached(checkStatus());
}

QCoro::Task<void> StripeBrandingNudge::checkStatus() {
    // The widget can be deleted while the request waits; the pointer is tested before any member
    // is touched again.
    QPointer<StripeBrandingNudge> self(this);
    const std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    bool show = false;
    try {
        QCoro::Task<http::HttpResponse> call = api->get(m_statusPath);
        const http::HttpResponse reply = co_await std::move(call);
        show = wantsReminder(reply.data);
    } catch (...) {
        show = false;  // a failure keeps the reminder hidden
    }
    if (!self) co_return;
    self->m_show = show;
    self->rebuild();
}

// Fetches the dashboard link and opens it. Errors are gathered in failure rather than shown at
// once, so the busy state is cleared first on every path that still has a widget.
QCoro::Task<void> StripeBrandingNudge::openDashboard() {
    if (m_opening) co_return;
    QPointer<StripeBrandingNudge> self(this);
    // Set before the wait, so a second click returns at the top, and the redraw shows the button
    // as busy.
    m_opening = true;
    rebuild();
    const std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    std::optional<QString> failure;
    try {
        QCoro::Task<http::HttpResponse> call = api->get(m_dashboardPath);
        const http::HttpResponse reply = co_await std::move(call);
        // A reply that is no object or has no such text gives an empty address, which is not
        // opened.
        const QString url = reply.data.isObject() ? reply.data.toObject().value(QLatin1String("dashboard_url")).toString() : QString();
        // Only a web address the browser may open (https) goes out; anything
        // else stops here without a message.
        const QUrl parsed(url, QUrl::StrictMode);
        // The order counts: openWebLink stands last in the chain and runs only when every check
        // before it has passed. A failure is recorded only when the opening itself did not work.
        if (!url.isEmpty() && parsed.isValid() && web_links::isSafeWebLink(parsed) && !openWebLink(url))
            failure = QStringLiteral("Errore Stripe: ") + QStringLiteral("impossibile aprire il link");
    } catch (const http::HttpError& e) {
        // The server's own "detail" text is preferred; the general error text is used when there
        // is none.
        const QJsonValue detail = e.response() && e.response()->data.isObject() ? e.response()->data.toObject().value(QLatin1String("detail"))
                                                                                 : QJsonValue();
        failure = detail.isString() ? detail.toString() : QStringLiteral("Errore Stripe: ") + apiErrorText(std::current_exception());
    } catch (...) {
        failure = QStringLiteral("Errore Stripe: ") + apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    self->m_opening = false;
    self->rebuild();
    // The message is skipped if the widget was hidden in the meantime.
    if (failure && self->isVisible()) showAppToast(self, *failure, ToastOptions::errorIf(true));
}

void StripeBrandingNudge::rebuild() {
    ui::clear(m_column);
    // The old button goes with the cleared column, so the pointer must not keep its address while
    // the card is hidden.
    m_button = nullptr;
    if (!m_show) {
        // Fixes both minimum and maximum height at 0, so the hidden reminder leaves no gap. Both
        // limits have to be lifted again below before the card can show.
        setFixedHeight(0);
        return;
    }
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    const QColor warning = ClientColors::warning();
    QColor fill = warning;
    fill.setAlphaF(0.10);
    QColor border = warning;
    border.setAlphaF(0.35);
    auto* card = new TintedBox({.fill = fill, .border = border, .borderWidth = 1, .radius = 14}, this);
    card->setObjectName(QStringLiteral("stripeBrandingCard"));
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(px(14), px(12), px(14), px(12));
    line->setSpacing(px(12));
    line->addWidget(record_kit::icon(QStringLiteral("exclamation-triangle-fill"), 20, warning, card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(6));
    QLabel* title = record_kit::label(QStringLiteral("Le tue ricevute mostrano \"Kalvo\""), 14, 800, ClientColors::textPrimary(), false, card);
    title->setObjectName(QStringLiteral("stripeBrandingTitle"));
    title->setWordWrap(true);
    texts->addWidget(title);
    QLabel* body = record_kit::label(QStringLiteral("Completa il profilo business su Stripe per mostrare il tuo nome sulle ricevute dei clienti."), 12.5,
                                     500, ClientColors::textSecondary(), false, card);
    body->setWordWrap(true);
    texts->addWidget(body);
    QPointer<StripeBrandingNudge> self(this);
    // The callback checks the guarded pointer and runs the request detached, as a click handler
    // cannot wait for it.
    m_button = new AppActionButton(QStringLiteral("Apri dashboard Stripe"), [self] {
        if (self) platform::runDetached(self->openDashboard());
    }, AppActionVariant::neutral, card);
    m_button->setObjectName(QStringLiteral("stripeBrandingOpen"));
    m_button->setTone(warning);
    m_button->setFixedHeight(px(32));
    // Every rebuild makes a new button, so the busy state has to be carried over from m_opening.
    m_button->setBusy(m_opening);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    texts->addWidget(m_button, 0, Qt::AlignLeft);
    line->addLayout(texts, 1);
    m_column->addWidget(card);
}
