/*
 * Draws three bottom sheets for a gym member (membership, payment history, medical certificate)
 * and holds the text, date and picture rules they use. The show functions at the end build a sheet
 * and wait on its route. A sheet first draws a spinner, starts its request from a zero timer,
 * stores the reply in its fields and redraws from those fields. A renewal goes through
 * membership_renewal, where the plan id ties together the kept checkout, the test that it was paid
 * and the clearing of a kept purchase once the membership runs. Widgets stay on the GUI thread;
 * certificateJpeg is handed to a background pool.
 */
#include "screens/client/settings/profile_membership_sheets.h"
#include "core/background_pool.h"
#include "utils/number_text.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "l10n/status_words.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "screens/client/settings/client_subscriptions_settings.h"
#include "services/client_service.h"
#include "services/money_intents.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/date_picker.h"
#include "widgets/external_links.h"
#include "widgets/file_pickers.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/card_payments/purchase_flow.h"
#include "widgets/card_payments/service_fee_summary.h"
#include "widgets/sheet_drag_handle.h"
#include "widgets/tinted_box.h"
#include "utils/date_format_pref.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace membership_renewal {

namespace {

// Reads the id from the embedded "plan" object when there is one, else from "plan_id". Numeric ids
// become text with up to 15 significant digits: 1234567 gives "1234567", where the default
// precision of 6 would give "1.23457e+06" and match nothing. A value that is neither number nor
// text gives an empty id.
QString planIdOf(const QJsonObject& membership) {
    const QJsonValue plan = membership.value(QLatin1String("plan"));
    const QJsonValue id = plan.isObject() ? plan.toObject().value(QLatin1String("id")) : membership.value(QLatin1String("plan_id"));
    return id.isDouble() ? QString::number(id.toDouble(), 'g', 15) : id.toString();
}

// Asks the server again and says whether the membership now runs on this plan. The arguments are
// taken by value because the coroutine can still be waiting when its caller's variables are gone.
// No membership counts as not renewed; an exception from the request passes on to whoever awaits
// this.
QCoro::Task<bool> renewed(std::shared_ptr<ClientService> service, QString gymId, QString planId) {
    QCoro::Task<std::optional<QJsonObject>> reading = service->getMyGymSubscription(gymId);
    const std::optional<QJsonObject> membership = co_await std::move(reading);
    co_return membership && runsOn(*membership, planId);
}

}  // namespace

// The key under which a plan's purchase is kept: plan "12" gives "purchase/gym-renewal/12".
// checkout and settleRunning must both build it here, or a kept purchase would not be found again.
QString intentOf(const QString& planId) { return QStringLiteral("purchase/gym-renewal/") + planId; }

// Collects what the purchase flow needs to pay for one plan. The key depends on the plan alone, so
// a second try for the same plan meets the purchase kept from the first, while another plan has
// its own.
KeptCheckout checkout(core::ProviderContainer& container, const QString& planId) {
    KeptCheckout c;
    c.api = container.read(apiClientProvider);
    c.store = container.read(moneyIntentsProvider);
    c.intent = intentOf(planId);
    c.path = ApiConfig::baseUrl() + QStringLiteral("/api/client/subscription/renew-via-stripe");
    c.body = QJsonObject{{QStringLiteral("plan_id"), planId}};
    return c;
}

// True only for an "active" or "trialing" membership on exactly this plan. The test for an empty
// planId matters because planIdOf also returns empty text for a membership without an id, and two
// empty ids would otherwise count as the same plan.
bool runsOn(const QJsonObject& membership, const QString& planId) {
    const QString status = membership.value(QLatin1String("status")).toString();
    if (status != QLatin1String("active") && status != QLatin1String("trialing")) return false;
    return !planId.isEmpty() && planIdOf(membership) == planId;
}

// Ends a kept renewal once the membership itself shows that its plan is running. It compares the
// membership with its own plan id, so in effect it tests the status and that there is an id at
// all.
void settleRunning(MoneyIntentStore& store, const QJsonObject& membership) {
    const QString planId = planIdOf(membership);
    if (planId.isEmpty() || !runsOn(membership, planId)) return;
    const QString intent = intentOf(planId);
    // A purchase still in flight is left alone; the flow that is running it has yet to deal with
    // its outcome.
    if (store.contains(intent) && !store.inFlight(intent)) store.resolve(intent);
}

// Packs the check into a callable that the purchase flow can run later. The lambda is not a
// coroutine itself: it hands copies of its captures to renewed, whose frame then owns them, so the
// returned task does not depend on the lambda staying alive.
CheckPaid paidCheck(std::shared_ptr<ClientService> service, QString gymId, QString planId) {
    return [service, gymId, planId]() -> QCoro::Task<bool> { return renewed(service, gymId, planId); };
}

}  // namespace membership_renewal

namespace {

// The limits for certificate pictures, in pixels, and the JPEG quality. The picker and
// certificateJpeg both use them, so they should change together.
constexpr int kCertMaxWidth = 2000;
constexpr int kCertMaxHeight = 2800;
constexpr int kCertQuality = 85;

// Accepts JSON numbers only. A price sent as the text "49" gives nothing, just like a missing or
// null one, and callers then leave the price out or show a dash.
std::optional<double> sheetNumber(const QJsonValue& v) {
    if (v.isDouble()) return v.toDouble();
    return std::nullopt;
}

// The colour is a copy, so the caller's colour keeps its own alpha.
QColor membershipTint(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

QColor membershipSheetFill() { return ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface(); }

// Measures the whole window and not the widget. Without a context the answer is false, so the wide
// layout is used.
bool narrowWindow(QWidget* context) {
    QWidget* w = context ? context->window() : nullptr;
    return w && w->width() < px(600);
}

QWidget* centredLine(const QString& text, const QString& name) {
    QLabel* label = ui::text(text, ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setObjectName(name);
    return label;
}

QWidget* centredSpinner(const QString& name) {
    auto* box = new QWidget();
    box->setObjectName(name);
    auto* line = new QHBoxLayout(box);
    ui::padding(line, 0, 18);
    line->addStretch(1);
    line->addWidget(new KitSpinner(22));
    line->addStretch(1);
    return box;
}

QLabel* sheetTitle(const QString& text) {
    QLabel* title = ui::text(text, ui::TextStyle::of(18, 700, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("membershipSheetTitle"));
    return title;
}

// ---- Payment history -------------------------------------------------------

class PaymentHistorySheet : public QWidget {
public:
    // Shows the spinner at once and starts the request from a zero timer, that is, when control is
    // back in the event loop and the constructor has finished. The timer has this widget as its
    // context, so it does not fire once the sheet is destroyed.
    PaymentHistorySheet(core::ProviderContainer& container, QString gymId) : m_container(container), m_gymId(std::move(gymId)) {
        setObjectName(QStringLiteral("paymentHistorySheet"));
        auto* column = new QVBoxLayout(this);
        ui::padding(column, 20, 8, 20, 20);
        column->setSpacing(px(10));
        column->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
        column->addWidget(sheetTitle(AppLang::t(QStringLiteral("Storico pagamenti"))));
        m_body = new QVBoxLayout();
        m_body->setSpacing(px(8));
        column->addLayout(m_body);
        rebuild();
        QPointer<PaymentHistorySheet> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) platform::runDetached(self->_load());
        });
    }

    QCoro::Task<void> _load() {
        QPointer<PaymentHistorySheet> self(this);
        std::optional<QList<QJsonObject>> list;
        try {
            list = co_await m_container.read(clientServiceProvider)->getMyGymPaymentHistory(m_gymId);
        } catch (...) {
            m_error = apiErrorText(std::current_exception());
        }
        if (!self) co_return;
        // After a failure list is still an empty optional, which rebuild shows as an error. A
        // reply without payments is a list with no entries and gets its own text, so the two must
        // not be merged.
        m_payments = list;
        m_loading = false;
        rebuild();
    }

private:
    // Empties the body and draws exactly one state, tested in this order: loading, error, no
    // payments, list. It must run again after a change to m_loading, m_error or m_payments.
    void rebuild() {
        ui::clear(m_body);
        if (m_loading) {
            m_body->addWidget(centredSpinner(QStringLiteral("paymentHistoryLoading")));
            return;
        }
        if (m_error || !m_payments) {
            m_body->addWidget(centredLine(AppLang::t(QStringLiteral("Errore nel caricamento.")), QStringLiteral("paymentHistoryError")));
            return;
        }
        if (m_payments->isEmpty()) {
            m_body->addWidget(centredLine(AppLang::t(QStringLiteral("Nessun pagamento trovato.")), QStringLiteral("paymentHistoryEmpty")));
            return;
        }
        auto* list = new QWidget();
        auto* cards = new QVBoxLayout(list);
        cards->setContentsMargins(0, 0, 0, 0);
        cards->setSpacing(px(8));
        for (const QJsonObject& payment : std::as_const(*m_payments)) cards->addWidget(paymentCard(payment));
        // The stretch takes up spare height so the cards keep their own size at the top.
        cards->addStretch(1);
        auto* scroll = new QScrollArea();
        scroll->setObjectName(QStringLiteral("paymentHistoryList"));
        scroll->setWidget(list);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ui::clearScrollArea(scroll);
        // The list grows with its cards up to 55 % of the window's height, then scrolls.
        const int limit = window() ? int(window()->height() * 0.55) : px(400);
        // A fixed height is needed because a scroll area does not grow with its content by itself.
        // In a window 800 high the limit is 440: cards needing 300 get 300, cards needing 900 get
        // 440 and a scroll bar.
        scroll->setFixedHeight(std::min(limit, list->sizeHint().height()));
        m_body->addWidget(scroll);
    }

    // Builds one payment's card from the shared rules in membership_text. The paid test decides
    // three things together: the icon, its colour, and whether the status word is shown on the
    // right.
    QWidget* paymentCard(const QJsonObject& payment) {
        TintedBox::Look look;
        look.fill = ClientColors::fg(0.04);
        look.radius = 12;
        auto* card = new TintedBox(look);
        card->setObjectName(QStringLiteral("paymentCard"));
        auto* line = new QHBoxLayout(card);
        ui::padding(line, 14, 10);
        line->setSpacing(px(12));
        const bool paid = membership_text::paymentIsPaid(payment);
        auto* icon = new AppGlyphIcon(paid ? AppIcons::tickCircle : AppIcons::calendarPending, 22,
                                      paid ? ClientColors::success() : subscriptionAmber());
        icon->setObjectName(paid ? QStringLiteral("paymentPaidIcon") : QStringLiteral("paymentWaitingIcon"));
        line->addWidget(icon);
        const QJsonValue paidAt = payment.value(QLatin1String("paid_at"));
        // The day of payment is preferred, and the day the entry was made stands in for a payment
        // without one. When neither is text, paymentDate receives nothing and gives a dash.
        const QJsonValue when = paidAt.isString() ? paidAt : payment.value(QLatin1String("created_at"));
        QLabel* amount = ui::text(membership_text::paymentAmount(payment), ui::TextStyle::of(15, 700, ClientColors::textPrimary()));
        amount->setObjectName(QStringLiteral("paymentAmount"));
        QLabel* date = ui::text(membership_text::paymentDate(when.isString() ? std::optional<QString>(when.toString()) : std::nullopt),
                                ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
        date->setObjectName(QStringLiteral("paymentDate"));
        line->addLayout(ui::vbox({amount, ui::gap(2), date}), 1);
        if (!paid) {
            QLabel* status = ui::text(status_words::label(payment.value(QLatin1String("status")).toString()), ui::TextStyle::of(12.5, 600, subscriptionAmber()));
            status->setObjectName(QStringLiteral("paymentStatus"));
            line->addWidget(status);
        }
        return card;
    }

    core::ProviderContainer& m_container;
    QString m_gymId;
    QVBoxLayout* m_body;
    std::optional<QList<QJsonObject>> m_payments;
    bool m_loading = true;
    std::optional<QString> m_error;
};

// ---- Gym subscription ------------------------------------------------------

class GymSubscriptionSheet : public QWidget {
public:
    // The title and rules are built once, while the body and the footer are separate layouts that
    // can be redrawn on their own. narrow decides the drag handle and the top padding, and is
    // fixed for the life of the sheet. onChanged may be empty; it is called after a paid renewal
    // or a completed cancellation.
    GymSubscriptionSheet(core::ProviderContainer& container, QString gymId, std::function<void()> onChanged, bool narrow)
        : m_container(container), m_gymId(std::move(gymId)), m_onChanged(std::move(onChanged)) {
        setObjectName(QStringLiteral("gymSubscriptionSheet"));
        auto* column = new QVBoxLayout(this);
        ui::padding(column, 20, narrow ? 8 : 20, 20, 14);
        column->setSpacing(px(12));
        if (narrow) column->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
        column->addWidget(sheetTitle(AppLang::t(QStringLiteral("Abbonamento palestra"))));
        column->addWidget(ui::hairline());
        m_body = new QVBoxLayout();
        m_body->setSpacing(px(10));
        column->addLayout(m_body);
        column->addWidget(ui::hairline());
        m_footer = new QHBoxLayout();
        m_footer->setSpacing(px(8));
        column->addLayout(m_footer);
        rebuild();
        QPointer<GymSubscriptionSheet> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) platform::runDetached(self->_load());
        });
    }

    // Reads the membership, then redraws body and footer. It also runs again after a renewal or a
    // cancellation, so it raises m_loading itself rather than relying on the starting value.
    QCoro::Task<void> _load() {
        QPointer<GymSubscriptionSheet> self(this);
        m_loading = true;
        // Only the body turns into a spinner here; the footer keeps its buttons until the reply is
        // in.
        rebuildBody();
        std::optional<QJsonObject> subscription;
        bool ok = true;
        try {
            subscription = co_await m_container.read(clientServiceProvider)->getMyGymSubscription(m_gymId);
        } catch (...) {
            ok = false;
        }
        if (!self) co_return;
        // A failed request keeps the membership shown before, while a successful reply without one
        // clears it. The flag is needed because subscription is empty in both cases.
        if (ok) m_subscription = subscription;
        // A membership that runs on a plan was paid: a renewal of it left not confirmed ends with its key.
        if (subscription) membership_renewal::settleRunning(*m_container.read(moneyIntentsProvider), *subscription);
        m_loading = false;
        rebuild();
        // Plans are fetched when there is no membership to show or the request failed. If an older
        // membership is still held, the plans are stored but rebuildBody goes on showing the
        // membership.
        if (!ok || !subscription) platform::runDetached(_loadPlans());
    }

    // Fills the choice of plans under the empty state. A failure is silent and keeps the plans
    // already held, so the sheet stays on what it showed. The footer does not depend on plans,
    // hence only the body is redrawn.
    QCoro::Task<void> _loadPlans() {
        QPointer<GymSubscriptionSheet> self(this);
        std::optional<QList<QJsonObject>> plans;
        try {
            plans = co_await m_container.read(clientServiceProvider)->getGymSubscriptionPlans(m_gymId);
        } catch (...) {
        }
        if (!self || !plans) co_return;
        m_plans = *plans;
        rebuildBody();
    }

    // Paid once: the checkout under the plan's kept key; a renewal whose
    // outcome is not known opens on "Esito non confermato" with "Verifica".
    QCoro::Task<void> _renew(QString planId) {
        // One renewal at a time: a second call returns here while m_renewing holds a plan id.
        if (m_renewing) co_return;
        QPointer<GymSubscriptionSheet> self(this);
        // Set before the redraw so that planCard can draw this plan's button as loading and
        // disable the buttons of all the plans.
        m_renewing = planId;
        rebuildBody();
        const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        QCoro::Task<bool> purchase = runKeptPurchase(
            this, membership_renewal::checkout(m_container, planId), AppLang::t(QStringLiteral("Chiudi")),
            AppLang::t(QStringLiteral("Il tuo abbonamento è attivo. Buon allenamento!")), AppLang::t(QStringLiteral("Abbonamento attivo!")),
            membership_renewal::paidCheck(service, m_gymId, planId));
        const bool paid = co_await std::move(purchase);
        if (!self) co_return;
        // Cleared whether or not the payment went through, so after an abandoned purchase the
        // plans can be chosen again.
        m_renewing.reset();
        rebuildBody();
        if (!paid) co_return;
        // Only a paid renewal reaches this point. The opener is told first, then the sheet reads
        // the membership again and replaces the plans with it.
        if (m_onChanged) m_onChanged();
        platform::runDetached(_load());
    }

    // Asks for confirmation and then runs the cancellation through runCancelFlow. It does nothing
    // without a membership or when the end is already scheduled, the same condition under which
    // rebuildFooter leaves out the button.
    QCoro::Task<void> _cancel() {
        if (!m_subscription || m_subscription->value(QLatin1String("cancel_at_period_end")).toBool()) co_return;
        QPointer<GymSubscriptionSheet> self(this);
        // A missing or unreadable end date gives no day, and both texts below then speak of the
        // end of the paid period instead of naming a date.
        const std::optional<QString> day =
            subscription_text::date(m_subscription->value(QLatin1String("current_period_end")).toString());
        ConfirmDialogOptions options;
        options.cancelLabel = AppLang::t(QStringLiteral("Indietro"));
        options.confirmLabel = AppLang::t(QStringLiteral("Conferma annullamento"));
        options.danger = true;
        const QString body =
            day ? QStringLiteral("Manterrai accesso fino al ") + *day +
                      QStringLiteral(": dopo quella data non verrai più addebitato e uscirai dalla palestra, perdendo trainer, "
                                     "nutrizionista e scheda assegnata.")
                : QStringLiteral("Manterrai accesso fino alla fine del periodo già pagato: dopo non verrai più addebitato e "
                                 "uscirai dalla palestra, perdendo trainer, nutrizionista e scheda assegnata.");
        const QString title = AppLang::t(QStringLiteral("Annulla abbonamento"));
        const std::optional<bool> answer = co_await showConfirmDialog(this, title, body, options);
        // The answer is optional: closing the dialog without choosing gives no value, which
        // differs from true just as a refusal does. The membership is tested again because it may
        // have changed while the dialog was open, and its id is read next.
        if (!self || answer != true || !m_subscription) co_return;
        core::ProviderContainer* container = &m_container;
        const QJsonValue idValue = m_subscription->value(QLatin1String("id"));
        const QString id = idValue.isDouble() ? QString::number(idValue.toDouble(), 'g', 15) : idValue.toString();
        const QString message = day ? QStringLiteral("Avrai accesso al piano fino al ") + *day +
                                          QStringLiteral(". Dopo quella data non verrai più addebitato.")
                                    : QStringLiteral("Avrai accesso fino alla fine del periodo pagato.");
        // Runs after the cancel flow, when the sheet may already be closed; it then touches
        // nothing. Otherwise it tells the opener and reloads, which turns the cancel button into
        // the scheduled label.
        std::function<void()> onDone = [self] {
            if (!self) return;
            if (self->m_onChanged) self->m_onChanged();
            platform::runDetached(self->_load());
        };
        // Holds the container and the id but not the sheet, so the request itself does not need
        // the sheet to stay open. This lambda is a coroutine that reads its captures from the
        // function object, so that object must live until the task has ended.
        std::function<QCoro::Task<void>()> action = [container, id]() -> QCoro::Task<void> {
            co_await container->read(clientServiceProvider)->cancelMyGymSubscription(id);
        };
        co_await runCancelFlow(this, onDone, action, AppLang::t(QStringLiteral("Annullamento in corso")), message,
                               AppLang::t(QStringLiteral("Cancellazione programmata")));
    }

private:
    void rebuild() {
        rebuildBody();
        rebuildFooter();
    }

    // Without a membership the footer offers only a close button. With one it offers the payment
    // history and either the cancel button or, once the end is scheduled, a label in its place, so
    // a second cancellation cannot be started from here.
    void rebuildFooter() {
        ui::clear(m_footer);
        m_footer->addStretch(1);
        QPointer<GymSubscriptionSheet> self(this);
        if (!m_subscription) {
            auto* close = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [self] {
                if (self) OverlayRoute::pop(self);
            });
            close->setObjectName(QStringLiteral("gymSheetClose"));
            close->setTone(ClientColors::textPrimary(), AppToneStyle::text);
            m_footer->addWidget(close);
            return;
        }
        // The callback keeps a pointer to the container and a copy of the gym id, and needs the
        // sheet only as the context for opening the history on top of it.
        core::ProviderContainer* container = &m_container;
        const QString gymId = m_gymId;
        auto* history = new AppActionButton(AppLang::t(QStringLiteral("Storico pagamenti")), [self, container, gymId] {
            if (self) platform::runDetached(showPaymentHistorySheet(self, *container, gymId));
        });
        history->setIcon(AppIcons::receiptText);
        history->setObjectName(QStringLiteral("gymSheetHistory"));
        history->setTone(AppColors::primary(), AppToneStyle::text);
        m_footer->addWidget(history);
        if (m_subscription->value(QLatin1String("cancel_at_period_end")).toBool()) {
            QLabel* scheduled = ui::text(AppLang::t(QStringLiteral("Cancellazione già programmata")),
                                         ui::TextStyle::of(13, 600, subscriptionAmber()));
            scheduled->setObjectName(QStringLiteral("gymSheetCancelScheduled"));
            m_footer->addWidget(scheduled);
        } else {
            auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla abbonamento")), [self] {
                if (self) platform::runDetached(self->_cancel());
            });
            cancel->setObjectName(QStringLiteral("gymSheetCancel"));
            cancel->setTone(ClientColors::danger(), AppToneStyle::text);
            m_footer->addWidget(cancel);
        }
    }

    // Draws the spinner, the empty state with plans, or the membership card, in that order of
    // precedence. It is called alone when only the body changes, as when plans arrive or a renewal
    // starts or ends.
    void rebuildBody() {
        ui::clear(m_body);
        if (m_loading) {
            m_body->addWidget(centredSpinner(QStringLiteral("gymSheetLoading")));
            return;
        }
        if (!m_subscription) {
            buildEmptyState();
            return;
        }
        const QJsonObject& sub = *m_subscription;
        // Cancellation at the end of the period changes the border, the status text and its
        // colour, and whether the end date is called the end of access or the next renewal.
        const bool scheduled = sub.value(QLatin1String("cancel_at_period_end")).toBool();
        TintedBox::Look look;
        look.fill = ClientColors::fg(0.03);
        look.border = scheduled ? membershipTint(subscriptionAmber(), 0.35) : ClientColors::fg(0.08);
        look.borderWidth = 1;
        look.radius = 20;
        auto* card = new TintedBox(look);
        card->setObjectName(QStringLiteral("gymSubscriptionCard"));
        auto* column = new QVBoxLayout(card);
        ui::padding(column, 18, 16);
        column->setSpacing(px(6));
        const QJsonObject plan = sub.value(QLatin1String("plan")).toObject();
        const QString name = plan.value(QLatin1String("name")).toString();
        QLabel* planName = ui::text(name.isEmpty() ? QStringLiteral("Abbonamento") : name,
                                    ui::TextStyle::of(17, 700, ClientColors::textPrimary()));
        planName->setObjectName(QStringLiteral("gymSheetPlanName"));
        column->addWidget(planName);
        if (const std::optional<QString> price = membership_text::planPrice(plan, false)) {
            QLabel* priceLabel = ui::text(*price, ui::TextStyle::of(15, 700, AppColors::primary()));
            priceLabel->setObjectName(QStringLiteral("gymSheetPrice"));
            column->addWidget(priceLabel);
        }
        const QString status = sub.value(QLatin1String("status")).toString();
        // A membership without a status is shown as active, whereas settleRunning reads the raw
        // field and does not treat a missing status as running.
        column->addWidget(labelRow(QStringLiteral("Stato"),
                                   membership_text::statusLabel(status.isEmpty() ? QStringLiteral("active") : status, scheduled),
                                   scheduled ? std::optional<QColor>(subscriptionAmber()) : std::nullopt, QStringLiteral("gymSheetStatus")));
        // An end date that is missing or cannot be read drops the row altogether, so no label
        // stands without a value.
        if (const std::optional<QString> end = subscription_text::date(sub.value(QLatin1String("current_period_end")).toString())) {
            if (scheduled)
                column->addWidget(labelRow(AppLang::t(QStringLiteral("Accesso fino al")), *end, subscriptionAmber(),
                                           QStringLiteral("gymSheetAccessUntil")));
            else
                column->addWidget(
                    labelRow(AppLang::t(QStringLiteral("Prossimo rinnovo")), *end, std::nullopt, QStringLiteral("gymSheetNextRenewal")));
        }
        if (const std::optional<QString> trial = subscription_text::date(sub.value(QLatin1String("trial_end")).toString()))
            column->addWidget(
                labelRow(AppLang::t(QStringLiteral("Periodo di prova fino al")), *trial, std::nullopt, QStringLiteral("gymSheetTrialEnd")));
        m_body->addWidget(card);
    }

    // Without a colour the value takes the normal text colour; callers pass the amber one to
    // stress a scheduled end.
    QWidget* labelRow(const QString& label, const QString& value, std::optional<QColor> color, const QString& name) {
        auto* row = new QWidget();
        row->setObjectName(name);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        line->addWidget(ui::text(label + QStringLiteral(": "), ui::TextStyle::of(12, 400, ClientColors::textSecondary())));
        QLabel* v = ui::text(value, ui::TextStyle::of(13, 600, color.value_or(ClientColors::textPrimary())));
        v->setObjectName(QStringLiteral("membershipRowValue"));
        line->addWidget(v);
        line->addStretch(1);
        return row;
    }

    // Drawn up to twice: _load shows it first with whatever plans are held, usually as the plain
    // line, and _loadPlans draws it again with the cards once plans arrive.
    void buildEmptyState() {
        if (m_plans.isEmpty()) {
            m_body->addWidget(centredLine(AppLang::t(QStringLiteral("Nessun abbonamento attivo.")), QStringLiteral("gymSheetEmpty")));
            return;
        }
        QLabel* lead = ui::text(AppLang::t(QStringLiteral("Nessun abbonamento attivo. Riprendi qui sotto:")),
                                ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()));
        lead->setObjectName(QStringLiteral("gymSheetResume"));
        lead->setWordWrap(true);
        m_body->addWidget(lead);
        auto* list = new QWidget();
        auto* cards = new QVBoxLayout(list);
        cards->setContentsMargins(0, 0, 0, 0);
        cards->setSpacing(px(10));
        for (const QJsonObject& plan : std::as_const(m_plans)) cards->addWidget(planCard(plan));
        cards->addStretch(1);
        auto* scroll = new QScrollArea();
        scroll->setObjectName(QStringLiteral("gymPlanList"));
        scroll->setWidget(list);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ui::clearScrollArea(scroll);
        // The plans grow with their cards up to what the window leaves beside
        // the sheet's title, lead and footer, then scroll.
        const int limit = window() ? std::max(px(160), window()->height() - px(340)) : px(420);
        // Where px leaves numbers unscaled, a window 900 high allows 900 - 340 = 560 for the
        // cards. A window 400 high would leave only 60, so the lower bound of 160 applies and a
        // plan can still be reached by scrolling.
        scroll->setFixedHeight(std::min(limit, list->sizeHint().height()));
        m_body->addWidget(scroll);
    }

    QWidget* planCard(const QJsonObject& plan) {
        TintedBox::Look look;
        look.fill = ClientColors::fg(0.03);
        look.border = ClientColors::fg(0.08);
        look.borderWidth = 1;
        look.radius = 16;
        auto* card = new TintedBox(look);
        card->setObjectName(QStringLiteral("gymPlanCard"));
        auto* column = new QVBoxLayout(card);
        ui::padding(column, 16, 14);
        column->setSpacing(px(8));
        const QString name = plan.value(QLatin1String("name")).toString();
        column->addWidget(ui::text(name.isEmpty() ? QStringLiteral("Piano") : name, ui::TextStyle::of(15, 700, ClientColors::textPrimary())));
        if (const std::optional<QString> price = membership_text::planPrice(plan, true)) {
            QLabel* priceLabel = ui::text(*price, ui::TextStyle::of(14, 700, AppColors::primary()));
            priceLabel->setObjectName(QStringLiteral("gymPlanPrice"));
            column->addWidget(priceLabel);
        }
        const std::optional<double> price = sheetNumber(plan.value(QLatin1String("price")));
        // A free plan, or one whose price is not a number, gets no fee summary.
        if (price && *price > 0) {
            ServiceFeeConfig fee;
            // Rounded, not cut off, because a decimal price is rarely exact in binary: 19.99 * 100
            // comes out just below 1999, and a plain cast would make it 1998 cents.
            fee.amountCents = qint64(std::llround(*price * 100));
            fee.gymId = m_gymId;
            fee.priceLabel = QStringLiteral("Prezzo");
            // The price already stands in its own label above, so the summary leaves its price row
            // out.
            fee.showPriceRow = false;
            auto* summary = new ServiceFeeSummary(m_container, fee);
            summary->setObjectName(QStringLiteral("gymPlanFee"));
            column->addWidget(summary);
        }
        // Turned into text in the same way as in planIdOf. The two have to agree, because the id
        // passed to _renew is later compared with the id read from the membership.
        const QJsonValue idValue = plan.value(QLatin1String("id"));
        const QString id = idValue.isDouble() ? QString::number(idValue.toDouble(), 'g', 15) : idValue.toString();
        QPointer<GymSubscriptionSheet> self(this);
        auto* renew = new PrimaryButton(AppLang::t(QStringLiteral("Rinnova con Stripe")), [self, id] {
            if (self) platform::runDetached(self->_renew(id));
        });
        renew->setObjectName(QStringLiteral("gymPlanRenew"));
        renew->setIcon(AppIcons::wallet);
        renew->setFullWidth(true);
        // The spinner belongs to the plan being renewed alone, while the line below blocks every
        // plan's button during a renewal. A plan without an id cannot be renewed at all.
        renew->setLoading(m_renewing && *m_renewing == id);
        renew->setEnabled(!id.isEmpty() && !m_renewing);
        column->addWidget(renew);
        return card;
    }

    core::ProviderContainer& m_container;
    QString m_gymId;
    std::function<void()> m_onChanged;
    QVBoxLayout* m_body;
    QHBoxLayout* m_footer;
    std::optional<QJsonObject> m_subscription;
    // True from the start, so the rebuild in the constructor draws the spinner before any request
    // has been made.
    bool m_loading = true;
    QList<QJsonObject> m_plans;
    // The id of the plan whose renewal is running; empty when none is. It serves both as the lock
    // in _renew and as the mark for the loading button.
    std::optional<QString> m_renewing;
};

// ---- Medical certificate ---------------------------------------------------

class CertificateSheet : public QWidget {
public:
    // The title and the lead text are fixed; everything that depends on the certificate or an
    // upload lives in m_body, which rebuild empties and fills again.
    explicit CertificateSheet(core::ProviderContainer& container) : m_container(container) {
        setObjectName(QStringLiteral("certificateSheet"));
        auto* column = new QVBoxLayout(this);
        ui::padding(column, 20, 8, 20, 20);
        column->setSpacing(px(12));
        column->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
        QLabel* title = sheetTitle(AppLang::t(QStringLiteral("Certificato Medico")));
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        column->addWidget(centredLine(AppLang::t(QStringLiteral("Il certificato medico sportivo è obbligatorio per allenarsi")),
                                      QStringLiteral("certificateLead")));
        m_body = new QVBoxLayout();
        m_body->setSpacing(px(12));
        column->addLayout(m_body);
        rebuild();
        QPointer<CertificateSheet> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) platform::runDetached(self->_loadCertificate());
        });
    }

    // A reply whose "certificate" is not an object, null for example, means there is none and
    // clears the field. A failed request leaves the field as it was, so a reload after an upload
    // cannot remove a card already shown.
    QCoro::Task<void> _loadCertificate() {
        QPointer<CertificateSheet> self(this);
        std::optional<QJsonObject> reply;
        try {
            reply = co_await m_container.read(clientServiceProvider)->getMyCertificate();
        } catch (...) {
        }
        if (!self) co_return;
        if (reply) {
            const QJsonValue cert = reply->value(QLatin1String("certificate"));
            m_certificate = cert.isObject() ? std::optional<QJsonObject>(cert.toObject()) : std::nullopt;
        }
        m_loading = false;
        rebuild();
    }

    // Takes the user from picture to date to upload; leaving the picker or the date dialog ends it
    // quietly. The sheet is tested after each step that waits, because it can be closed during any
    // of them.
    QCoro::Task<void> _uploadCertificate() {
        if (m_uploading) co_return;
        QPointer<CertificateSheet> self(this);
        const std::optional<PickedMedia> picked = pickImageCompat(kCertQuality, kCertMaxWidth, kCertMaxHeight);
        if (!self || !picked) co_return;
        // Decoded and fitted here: a file that is no picture never leaves the machine.
        QFuture<std::optional<QByteArray>> preparing = QtConcurrent::run(&core::backgroundPool(), membership_text::certificateJpeg, picked->bytes);
        // Decoding and encoding a large photo takes time, so it is waited for here without
        // blocking the window. An empty result means the bytes could not be turned into a JPEG.
        const std::optional<QByteArray> jpeg = co_await preparing;  // on a worker thread
        if (!self) co_return;
        if (!jpeg) {
            showAppToast(this, AppLang::t(QStringLiteral("Immagine non leggibile")), ToastOptions{.isError = true});
            co_return;
        }
        const membership_text::ExpiryRange range = membership_text::certificateExpiryRange(core::currentDate());
        AppDatePickerOptions options;
        options.first = range.first;
        options.last = range.last;
        options.initial = range.initial;
        options.helpText = AppLang::t(QStringLiteral("Scadenza certificato"));
        const std::optional<QDate> expiry = co_await showAppDatePicker(this, options);
        if (!self || !expiry) co_return;
        // A fixed year-month-day form for the server, independent of how the app shows dates to
        // the user.
        const QString dateText = expiry->toString(QStringLiteral("yyyy-MM-dd"));
        // Only the part after the last slash is kept. The ending is then replaced because the
        // bytes are now JPEG whatever was picked: "scan.png" gives "scan.jpg", "a.b.png" gives
        // "a.b.jpg" and an empty name "certificato.jpg". A dot in first place does not count as
        // the start of an ending.
        QString fileName = picked->name.section(QLatin1Char('/'), -1);
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        fileName = (dot > 0 ? fileName.left(dot) : (fileName.isEmpty() ? QStringLiteral("certificato") : fileName)) + QStringLiteral(".jpg");
        // Raised only now, just before the request, so the early returns above have no flag to
        // reset. The redraw puts a spinner where the upload buttons were.
        m_uploading = true;
        rebuild();
        // The error text goes into a local variable first; the sheet's own fields are touched only
        // after the test that it still exists.
        std::optional<QString> failure;
        try {
            co_await m_container.read(clientServiceProvider)->uploadCertificate(*jpeg, fileName, dateText);
        } catch (...) {
            failure = apiErrorText(std::current_exception());
        }
        if (!self) co_return;
        m_uploading = false;
        if (failure) {
            showAppToast(this, QStringLiteral("Errore: ") + *failure, ToastOptions::errorIf(true));
            rebuild();
            co_return;
        }
        showAppToast(this, AppLang::t(QStringLiteral("Certificato caricato! In attesa di approvazione.")));
        rebuild();
        // The certificate is read again from the server, so the new card shows the state stored
        // there and not one guessed from the upload.
        platform::runDetached(_loadCertificate());
    }

    // Without a certificate, or when its file address is missing, empty or not text, the user gets
    // a notice and nothing opens. Relative addresses are completed by backendFileLink before they
    // go to the browser.
    void _viewFile() {
        const QJsonValue value = m_certificate ? m_certificate->value(QLatin1String("file_url")) : QJsonValue();
        const QString url = value.isString() ? value.toString() : QString();
        if (url.isEmpty()) {
            showAppToast(this, AppLang::t(QStringLiteral("Nessun file disponibile")), ToastOptions::notice());
            return;
        }
        if (!openWebLink(membership_text::backendFileLink(url)))
            showAppToast(this, AppLang::t(QStringLiteral("Impossibile aprire il file")), ToastOptions{.isError = true});
    }

private:
    // Draws the spinner, the invitation to upload, or the certificate card with its buttons. While
    // m_uploading is set, both of the latter stop after a spinner and add no buttons, so no second
    // upload can be started from here.
    void rebuild() {
        ui::clear(m_body);
        if (m_loading) {
            m_body->addWidget(centredSpinner(QStringLiteral("certificateLoading")));
            return;
        }
        QPointer<CertificateSheet> self(this);
        // One callback for both the first upload and the replacement, since the steps are the
        // same.
        const auto upload = [self] {
            if (self) platform::runDetached(self->_uploadCertificate());
        };
        if (!m_certificate) {
            auto* icon = new AppGlyphIcon(AppIcons::documentText, 56, ClientColors::fg(0.25));
            m_body->addWidget(icon, 0, Qt::AlignHCenter);
            QLabel* none = ui::text(AppLang::t(QStringLiteral("Nessun certificato caricato")),
                                    ui::TextStyle::of(16, 700, ClientColors::textPrimary()));
            none->setAlignment(Qt::AlignCenter);
            none->setObjectName(QStringLiteral("certificateNone"));
            m_body->addWidget(none);
            m_body->addWidget(centredLine(AppLang::t(QStringLiteral("Carica il tuo certificato medico sportivo.\nSarà verificato "
                                                                    "dallo staff della palestra.")),
                                          QStringLiteral("certificateNoneHint")));
            if (m_uploading) {
                m_body->addWidget(centredSpinner(QStringLiteral("certificateUploading")));
                return;
            }
            auto* button = new PrimaryButton(AppLang::t(QStringLiteral("Carica Certificato")), upload);
            button->setObjectName(QStringLiteral("certificateUpload"));
            button->setIcon(AppIcons::document);
            button->setFullWidth(true);
            m_body->addWidget(button);
            return;
        }
        m_body->addWidget(certCard(*m_certificate));
        if (m_uploading) {
            m_body->addWidget(centredSpinner(QStringLiteral("certificateUploading")));
            return;
        }
        // A missing or null address hides the button. Empty text still shows it, and _viewFile
        // then answers with the notice.
        if (m_certificate->contains(QLatin1String("file_url")) && !m_certificate->value(QLatin1String("file_url")).isNull()) {
            auto* view = new PrimaryButton(AppLang::t(QStringLiteral("Visualizza")), [self] {
                if (self) self->_viewFile();
            });
            view->setObjectName(QStringLiteral("certificateView"));
            view->setIcon(AppIcons::eye);
            view->setFullWidth(true);
            m_body->addWidget(view);
        }
        // A refused certificate changes only the wording of this button; the action stays the
        // same.
        const bool rejected = m_certificate->value(QLatin1String("approval_status")).toString() == QLatin1String("rejected");
        auto* replace = new AppActionButton(rejected ? AppLang::t(QStringLiteral("Carica Nuovo Certificato"))
                                                     : AppLang::t(QStringLiteral("Sostituisci Certificato")),
                                            upload);
        replace->setObjectName(QStringLiteral("certificateReplace"));
        replace->setIcon(AppIcons::document);
        replace->setTone(AppColors::primary(), AppToneStyle::outlined);
        replace->setMinimumHeight(px(48));
        m_body->addWidget(replace);
    }

    QWidget* certCard(const QJsonObject& cert) {
        const QString approval = cert.value(QLatin1String("approval_status")).toString();
        const bool pending = approval == QLatin1String("pending");
        const bool rejected = approval == QLatin1String("rejected");
        // A certificate without an approval status counts as approved. Only approved ones show the
        // validity badge and the expiry date below.
        const bool approved = approval.isEmpty() || approval == QLatin1String("approved");
        const QColor color = pending ? AppColors::primary() : rejected ? ClientColors::danger() : ClientColors::success();
        TintedBox::Look look;
        look.fill = membershipTint(color, 0.08);
        look.border = membershipTint(color, 0.30);
        look.borderWidth = 1;
        look.radius = 16;
        auto* card = new TintedBox(look);
        card->setObjectName(QStringLiteral("certificateCard"));
        auto* column = new QVBoxLayout(card);
        ui::padding(column, 16, 14);
        column->setSpacing(px(8));
        auto* first = new QHBoxLayout();
        first->setSpacing(px(12));
        first->addWidget(new AppGlyphIcon(pending ? AppIcons::calendarPending : rejected ? AppIcons::close : AppIcons::tickCircle, 26, color));
        QLabel* state = ui::text(pending    ? AppLang::t(QStringLiteral("In attesa di verifica"))
                                 : rejected ? AppLang::t(QStringLiteral("Rifiutato"))
                                            : AppLang::t(QStringLiteral("Approvato")),
                                 ui::TextStyle::of(15, 700, color));
        state->setObjectName(QStringLiteral("certificateState"));
        const QString file = cert.value(QLatin1String("filename")).toString();
        QLabel* fileLabel = ui::text(file.isEmpty() ? QStringLiteral("Certificato") : file, ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
        fileLabel->setObjectName(QStringLiteral("certificateFileName"));
        fileLabel->setTextFormat(Qt::PlainText);
        // Lets the label become narrower than its text; otherwise a long file name would force the
        // whole sheet wider.
        fileLabel->setMinimumWidth(1);
        first->addLayout(ui::vbox({state, ui::gap(2), fileLabel}), 1);
        // "status" tells whether the certificate is still valid in time and is separate from
        // "approval_status", which holds the decision on it. That is why the card can show both a
        // state and a badge.
        const QString validity = cert.value(QLatin1String("status")).toString();
        if (approved && !validity.isEmpty()) first->addWidget(expiryBadge(validity), 0, Qt::AlignVCenter);
        column->addLayout(first);
        const QJsonValue expiry = cert.value(QLatin1String("expiration_date"));
        if (approved && expiry.isString() && !expiry.toString().isEmpty()) {
            auto* line = new QHBoxLayout();
            line->setSpacing(px(6));
            line->addWidget(new AppGlyphIcon(AppIcons::calendar, 16, ClientColors::textSecondary()));
            QLabel* when = ui::text(AppLang::tArgs(QStringLiteral("Scadenza: {d}"), {{QStringLiteral("d"), expiry.toString()}}),
                                    ui::TextStyle::of(13, 500, ClientColors::textPrimary()));
            when->setObjectName(QStringLiteral("certificateExpiry"));
            line->addWidget(when, 1);
            column->addLayout(line);
        }
        const QJsonValue reason = cert.value(QLatin1String("rejection_reason"));
        // The reason appears only on a refused certificate and only if it holds more than spaces,
        // so an empty red box is never drawn.
        if (rejected && reason.isString() && !reason.toString().trimmed().isEmpty()) {
            TintedBox::Look boxLook;
            boxLook.fill = membershipTint(ClientColors::danger(), 0.10);
            boxLook.radius = 10;
            auto* box = new TintedBox(boxLook);
            box->setObjectName(QStringLiteral("certificateRejection"));
            auto* line = new QHBoxLayout(box);
            ui::padding(line, 10, 8);
            line->setSpacing(px(8));
            line->addWidget(new AppGlyphIcon(AppIcons::attention, 16, ClientColors::danger()), 0, Qt::AlignTop);
            QLabel* text = ui::text(reason.toString(), ui::TextStyle::of(12.5, 500, ClientColors::danger()));
            text->setWordWrap(true);
            // The reason is free text from the server, so it is shown literally and tags in it are
            // not interpreted.
            text->setTextFormat(Qt::PlainText);
            line->addWidget(text, 1);
            column->addWidget(box);
        }
        if (pending) {
            QLabel* staff = ui::text(AppLang::t(QStringLiteral("Lo staff verificherà il tuo certificato a breve.")),
                                     ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
            staff->setObjectName(QStringLiteral("certificatePendingLine"));
            staff->setWordWrap(true);
            column->addWidget(staff);
        }
        return card;
    }

    // "expired" and "expiring" have their own colour and word, and any other value is shown as
    // valid. The caller leaves the badge out for an empty status.
    static QWidget* expiryBadge(const QString& status) {
        const bool expired = status == QLatin1String("expired");
        const bool expiring = status == QLatin1String("expiring");
        const QColor color = expired ? ClientColors::danger() : expiring ? AppColors::primary() : ClientColors::success();
        TintedBox::Look look;
        look.fill = membershipTint(color, 0.15);
        look.radius = 999;
        auto* pill = new TintedBox(look);
        pill->setObjectName(QStringLiteral("certificateBadge"));
        auto* line = new QHBoxLayout(pill);
        ui::padding(line, 8, 3);
        QLabel* label = ui::text(expired    ? AppLang::t(QStringLiteral("Scaduto"))
                                 : expiring ? AppLang::t(QStringLiteral("In scadenza"))
                                            : AppLang::t(QStringLiteral("Valido")),
                                 ui::TextStyle::of(11, 600, color));
        label->setObjectName(QStringLiteral("certificateBadgeText"));
        line->addWidget(label);
        return pill;
    }

    core::ProviderContainer& m_container;
    QVBoxLayout* m_body;
    bool m_loading = true;
    bool m_uploading = false;
    std::optional<QJsonObject> m_certificate;
};

}  // namespace

namespace membership_text {

// A scheduled cancellation wins over the status, since such a membership can still be "active"
// until its period ends. A status not listed here is returned as received, so the row is never
// blank for it.
QString statusLabel(const QString& status, bool cancellationScheduled) {
    if (cancellationScheduled) return AppLang::t(QStringLiteral("Cancellazione programmata"));
    if (status == QLatin1String("active")) return QStringLiteral("Attivo");
    if (status == QLatin1String("trialing")) return AppLang::t(QStringLiteral("In prova"));
    if (status == QLatin1String("past_due")) return AppLang::t(QStringLiteral("Pagamento in ritardo"));
    if (status == QLatin1String("canceled")) return QStringLiteral("Annullato");
    return status;
}

// Without a numeric price there is no text at all. With dollarForUsd set, 49 in "usd" with the
// interval "month" gives "$49.00 / month"; the currency is compared without regard to case. The
// interval is added as received, without translation, and left out when empty.
std::optional<QString> planPrice(const QJsonObject& plan, bool dollarForUsd) {
    const std::optional<double> price = sheetNumber(plan.value(QLatin1String("price")));
    if (!price) return std::nullopt;
    const bool usd = dollarForUsd && plan.value(QLatin1String("currency")).toString().toLower() == QLatin1String("usd");
    QString text = usd ? QString(QStringLiteral("$") + QString::number(*price, 'f', 2)) : number_text::priceOfEuros(*price);
    const QString interval = plan.value(QLatin1String("billing_interval")).toString();
    if (!interval.isEmpty()) text += QStringLiteral(" / ") + interval;
    return text;
}

// No text gives a dash. Text that does not start with a readable date is returned unchanged, so
// the user still sees what the server sent; a readable one follows the user's display format.
QString paymentDate(const std::optional<QString>& text) {
    if (!text) return QStringLiteral("—");
    const std::optional<QDate> day = subscription_text::writtenDate(text);
    if (!day) return *text;
    return formatDisplayDate(*day);
}

// The amount is taken in whole currency units, not cents. A missing currency counts as euros, and
// "eur" is recognised in any case. Other currencies put their code in front, so "chf" starts with
// "CHF " followed by the number with two decimals.
QString paymentAmount(const QJsonObject& payment) {
    const std::optional<double> amount = sheetNumber(payment.value(QLatin1String("amount")));
    if (!amount) return QStringLiteral("—");
    QString code = payment.value(QLatin1String("currency")).toString().toUpper();
    if (code.isEmpty()) code = QStringLiteral("EUR");
    if (code == QLatin1String("EUR")) return number_text::priceOfEuros(*amount);
    return code + QLatin1Char(' ') + number_text::fixed(*amount, 2);
}

// Two status words count as paid; everything else, an empty status included, is drawn as waiting.
bool paymentIsPaid(const QJsonObject& payment) {
    const QString status = payment.value(QLatin1String("status")).toString();
    return status == QLatin1String("paid") || status == QLatin1String("succeeded");
}

// Counts days, not calendar years: 1825 is 5 * 365, so from 1 January 2026 the last day offered is
// 30 December 2030 plus one, 31 December, because 2028 is a leap year. The preselected day would
// be 1 January 2027, and days before today are not offered.
ExpiryRange certificateExpiryRange(const QDate& today) { return {today, today.addDays(1825), today.addDays(365)}; }

// Turns picked bytes into an upright JPEG within the size limits, or gives nothing if they cannot
// be decoded or encoded. It works on its own buffers and images and touches no widget, which is
// what allows it to run on a worker thread.
std::optional<QByteArray> certificateJpeg(const QByteArray& bytes) {
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    // With this set, read() returns the picture already turned, while size() still reports it as
    // stored. The code below has to allow for that difference.
    reader.setAutoTransform(true);
    // Decoded at the size it is sent at (a 12-megapixel photo is never decoded whole), turned as the camera says.
    if (const QSize stored = reader.size(); stored.isValid()) {
        // A bit test rather than a comparison, because the 270 degree turn and the mirrored
        // quarter turns contain the same bit. All of them swap width and height.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize upright = turned ? stored.transposed() : stored;
        if (upright.width() > kCertMaxWidth || upright.height() > kCertMaxHeight) {
            // A photo stored as 4000 x 3000 with a quarter turn is 3000 x 4000 upright and fits as
            // 2000 x 2666. The reader scales before it turns, so the size is swapped back and
            // passed as 2666 x 2000; unswapped, the picture would be distorted.
            const QSize fitted = upright.scaled(kCertMaxWidth, kCertMaxHeight, Qt::KeepAspectRatio);
            reader.setScaledSize(turned ? fitted.transposed() : fitted);
        }
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    // Catches pictures whose size could not be read before decoding, so the limits hold for them
    // too.
    if (image.width() > kCertMaxWidth || image.height() > kCertMaxHeight)
        image = image.scaled(kCertMaxWidth, kCertMaxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no transparency, so the picture is first painted onto white; otherwise the
    // see-through parts would get whatever colour lies beneath their alpha.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        // Painting has to be finished before the image is passed on, as the painter still works on
        // flat until then.
        p.end();
        image = flat;
    }
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    if (!image.save(&sink, "JPEG", kCertQuality)) return std::nullopt;
    return out;
}

// Completes a relative file address with the server's base address. With a base path of "/v1" and
// the file "/files/a.pdf" the result has the path "/v1/files/a.pdf". That needs both adjustments:
// without the slash at the end of the base, "v1" would be replaced, and with the one at the start
// of the file, the path would begin again at the root.
QString backendFileLink(const QString& fileUrl) {
    if (fileUrl.startsWith(QLatin1String("http"))) return fileUrl;
    QString base = ApiConfig::baseUrl();
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return QUrl(base).resolved(QUrl(fileUrl.startsWith(QLatin1Char('/')) ? fileUrl.mid(1) : fileUrl)).toString();
}

}  // namespace membership_text

QCoro::Task<void> showGymSubscriptionSheet(QWidget* context, core::ProviderContainer& container, QString gymId,
                                           std::function<void()> onChanged) {
    // Decided once, when the sheet opens, and used for both its inner layout and its greatest
    // width; resizing the window later does not change it.
    const bool narrow = narrowWindow(context);
    core::ProviderContainer* c = &container;
    // The builder captures by value and holds the container as a pointer, so it does not refer to
    // this function's parameters. The container itself has to outlive the sheet, which keeps a
    // reference to it.
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [c, gymId, onChanged, narrow](const DialogRoute<bool>&) {
        return static_cast<QWidget*>(new GymSubscriptionSheet(*c, gymId, onChanged, narrow));
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = narrow ? 560 : 460;
    const QColor background = membershipSheetFill();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}

QCoro::Task<void> showPaymentHistorySheet(QWidget* context, core::ProviderContainer& container, QString gymId) {
    core::ProviderContainer* c = &container;
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [c, gymId](const DialogRoute<bool>&) {
        return static_cast<QWidget*>(new PaymentHistorySheet(*c, gymId));
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    // Limits the width only; QWIDGETSIZE_MAX is Qt's value for no limit, so the height is left to
    // the content.
    options.constraints = QSize(px(560), QWIDGETSIZE_MAX);
    const QColor background = membershipSheetFill();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}

// Takes no gym id and no change callback: the certificate belongs to the signed-in client, and the
// sheet reloads it by itself after an upload.
QCoro::Task<void> showMedicalCertificateSheet(QWidget* context, core::ProviderContainer& container) {
    core::ProviderContainer* c = &container;
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [c](const DialogRoute<bool>&) {
        return static_cast<QWidget*>(new CertificateSheet(*c));
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    const QColor background = membershipSheetFill();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}
