// The payment method picker (PaymentMethodPickerSheet,
// showPaymentMethodPickerSheet) that the "paperwork done" notification
// opens: the gym, the plan and its price, the card fees, and the ways to pay
// the gym offers.
#include "widgets/gym/gym_invite_sheets.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/card_payments/service_fee_summary.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/gym/gym_invite_parts.h"
#include "widgets/gym/gym_invite_purchase.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"

#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace gym_invite_parts;
namespace gi = gym_invites;

// Lets a client choose how to pay for a gym invitation. The constructor draws the frame and starts
// load(), which stores either the options or an error text and then calls rebuild(). rebuild()
// empties m_body and draws one of three views: spinner, error with a close button, or the summary
// with fees and a tile per method. A tile leads to payOnline() or payAtCounter(), and both close
// the sheet first and carry on with the host window, so they copy what they need out of the
// members before the pop.
PaymentMethodPickerSheet::PaymentMethodPickerSheet(core::ProviderContainer& container, QWidget* hostContext, QString inviteId,
                                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_host(hostContext), m_id(std::move(inviteId)) {
    setObjectName(QStringLiteral("paymentPickerSheet"));
    giHoldAsDialog(this);
    // Closing chooses nothing: the notification opens the picker again.
    QPointer<PaymentMethodPickerSheet> self(this);
    QLabel* title = giLabel(AppLang::t(QStringLiteral("Scegli come pagare")), 18, 800, ClientColors::textPrimary(), "paymentPickerTitle");
    QWidget* titleBar = giTitleBar(title, [self] {
        if (self) OverlayRoute::pop(self);
    }, "paymentPickerDismiss");
    m_body = giClientSheetFrame(this, hostContext, titleBar);
    // m_body has to exist before this call, and load() comes last because it ends in another
    // rebuild().
    rebuild();
    platform::runDetached(load());
}

void PaymentMethodPickerSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Key events go to the widget with the focus, so the sheet needs it for Escape to reach
    // keyPressEvent().
    giFocusWhenShown(this, this);
}

void PaymentMethodPickerSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event keeps this Escape from travelling on to a parent widget, which could
        // act on it as well.
        event->accept();
        OverlayRoute::pop(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<void> PaymentMethodPickerSheet::load() {
    QPointer<PaymentMethodPickerSheet> self(this);
    // The local shared pointer keeps the service alive until the request ends, even if the sheet
    // or the provider lets go of it first.
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        QJsonObject options = co_await service->getGymInvitePaymentOptions(m_id);
        if (!self) co_return;
        self->m_options = options;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // The request can fail after the sheet was closed, so this path needs the same check as
        // the success path before it touches a member.
        if (!self) co_return;
        self->m_error = gi::detailOr(failure, AppLang::tIn("gymInvite", QStringLiteral("Errore nel caricamento")));
    }
    // Cleared for success and failure alike, and before rebuild(), which would otherwise draw the
    // spinner again.
    self->m_loading = false;
    self->rebuild();
}

// Sends no request: it closes the picker and tells the client to go to the desk. The host is
// copied first because the pop may destroy this object.
void PaymentMethodPickerSheet::payAtCounter() {
    QPointer<QWidget> host = m_host;
    OverlayRoute::pop(this);
    if (host) chat_sheet::showSnack(host, AppLang::t(QString::fromUtf8("Recati al banco — lo staff completerà il pagamento con il POS.")));
}

QCoro::Task<void> PaymentMethodPickerSheet::payOnline() {
    if (m_busy) co_return;
    // Stops a second tap from starting another purchase. It is not reset, as the sheet closes
    // right below.
    m_busy = true;
    // The purchase runs in the window under the picker, paid once under its kept key.
    QPointer<QWidget> host = m_host;
    // From the pop onwards the coroutine uses only these locals and no member. The container is
    // held by plain pointer, so it has to outlive the purchase.
    core::ProviderContainer* container = &m_container;
    const QString id = m_id;
    OverlayRoute::pop(this);
    co_await gym_invite_purchase::run(host, container, id);
}

void PaymentMethodPickerSheet::rebuild() {
    ui::clear(m_body);
    QPointer<PaymentMethodPickerSheet> self(this);
    if (m_loading) {
        m_body->addSpacing(px(80));
        m_body->addWidget(giSpinner(28), 0, Qt::AlignHCenter);
        m_body->addSpacing(px(80));
        return;
    }
    // The test is whether an error was stored, not whether it has text: an empty message still
    // draws this view, with "Errore" in its place.
    if (m_error) {
        m_body->addSpacing(px(16));
        m_body->addWidget(new AppGlyphIcon(AppIcons::warning, 40, ClientColors::danger()), 0, Qt::AlignHCenter);
        QLabel* text = giLabel(m_error->isEmpty() ? AppLang::t(QStringLiteral("Errore")) : *m_error, 14, 500,
                               ClientColors::textPrimary(), "paymentPickerError");
        text->setAlignment(Qt::AlignCenter);
        m_body->addWidget(text);
        m_body->addSpacing(px(12));
        auto* close = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [self] { if (self) OverlayRoute::pop(self); },
                                          AppActionVariant::primary);
        close->setObjectName(QStringLiteral("paymentPickerClose"));
        m_body->addWidget(close);
        return;
    }
    // Missing options or missing keys become empty objects here, so an incomplete answer still
    // draws a summary and, without methods, the closing note.
    const QJsonObject options = m_options.value_or(QJsonObject());
    const QJsonObject gym = options.value(QLatin1String("gym")).toObject();
    const QJsonObject plan = options.value(QLatin1String("plan")).toObject();
    m_body->setSpacing(px(10));
    // With gym "Uno", plan "Mensile" and a price text of "40 €" this reads "Uno — Mensile · 40 €".
    // Without a price text the dot is left out too.
    QString summary = (giText(gym, "name").isEmpty() ? QStringLiteral("la palestra") : giText(gym, "name")) +
                      QString::fromUtf8(" — ") + giText(plan, "name");
    const QString price = gi::pickerPriceText(plan);
    if (!price.isEmpty()) summary += QString::fromUtf8(" · ") + price;
    m_body->addWidget(giLabel(summary, 13.5, 500, ClientColors::textSecondary(), "paymentPickerSummary"));
    const QJsonValue amount = plan.value(QLatin1String("price"));
    // The fees need a numeric price above zero, so a free plan, a null or a price sent as text
    // skips the block.
    if (amount.isDouble() && amount.toDouble() > 0) {
        m_body->addWidget(giLabel(AppLang::t(QStringLiteral("Pagando online con carta")), 12.5, 700, ClientColors::textSecondary()));
        ServiceFeeConfig config;
        // Rounding matters because decimal prices are not exact in binary: 19.99 * 100 comes out
        // just under 1999, and cutting it off would give 1998 cents.
        config.amountCents = qRound64(amount.toDouble() * 100);
        config.gymId = giText(gym, "id");
        config.priceLabel = QStringLiteral("Prezzo");
        config.showPriceRow = false;
        auto* fees = new ServiceFeeSummary(m_container, config);
        fees->setObjectName(QStringLiteral("paymentPickerFees"));
        m_body->addWidget(fees);
    }
    const QJsonArray methods = options.value(QLatin1String("methods")).toArray();
    for (const QJsonValue& v : methods) {
        const QJsonObject m = v.toObject();
        const QString method = giText(m, "method");
        // Only a real JSON true counts. A missing field, the number 1 or the text "true" leaves
        // the method unavailable.
        const bool available = m.value(QLatin1String("available")) == QJsonValue(true);
        const bool online = method == QLatin1String("online_card");
        // Stays empty for a method this sheet does not know. The bool(action) test below then
        // keeps its tile disabled, even if it is marked available.
        std::function<void()> action;
        if (online) action = [self] { if (self) platform::runDetached(self->payOnline()); };
        else if (method == QLatin1String("pos")) action = [self] { if (self) self->payAtCounter(); };
        QString description;
        QColor tone;
        if (available) {
            description = online ? AppLang::t(QStringLiteral("Apri Stripe Checkout dal browser. Riceverai una ricevuta via email."))
                                 : AppLang::t(QStringLiteral("Vai in palestra e chiedi allo staff di addebitare la tua carta sul lettore POS."));
        } else {
            // The reason that comes with the method is shown as it is; the general sentence stands
            // in only when there is none.
            const QString reason = giText(m, "reason_unavailable");
            description = reason.isEmpty() ? AppLang::t(QStringLiteral("Non disponibile per questa palestra")) : reason;
            tone = ClientColors::textTertiary();
        }
        QWidget* tile = giPaymentTile("paymentPickerMethod", online ? AppIcons::wallet : AppIcons::cardEdit,
                                      online ? AppLang::t(QStringLiteral("Paga con carta online"))
                                             : AppLang::t(QStringLiteral("Paga al banco (POS)")),
                                      description, action, available && !m_busy && bool(action), tone);
        tile->setProperty("method", method);
        m_body->addWidget(tile);
    }
    // A missing "methods" key also reads as an empty array, so the client gets this note and not a
    // blank space under the price.
    if (methods.isEmpty()) {
        QLabel* none = giLabel(AppLang::t(QStringLiteral("Nessun metodo di pagamento disponibile per questa palestra. Contatta lo staff.")),
                               13.5, 500, ClientColors::textSecondary(), "paymentPickerNone");
        none->setAlignment(Qt::AlignCenter);
        m_body->addWidget(none);
    }
}

QCoro::Task<void> showPaymentMethodPickerSheet(QWidget* context, core::ProviderContainer& container, QString inviteId) {
    // The id is captured by value because this function returns the task without waiting for it,
    // so its own parameter may be gone while the task still runs.
    return giOpen(
        context, container, [inviteId](core::ProviderContainer& c, QWidget* host) { return new PaymentMethodPickerSheet(c, host, inviteId); },
        false);
}
