#include "widgets/desk/renewal_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/close_hold.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/desk_terminal_wait.h"
#include "services/reader_payment_intent.h"
#include "services/money_intents.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "utils/money.h"
#include "utils/number_text.h"
#include "utils/qr_code.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/card_payments/desk_offer_prompt.h"
#include "widgets/desk_prompts.h"
#include "widgets/desk/desk_sheet_frame.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"
#include "widgets/receipts/receipt_print_service.h"
#include "widgets/tinted_box.h"
#include "utils/date_format_pref.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qint64 kRenewalQrEveryMs = 3000;
// Consecutive failed checkout reads before the sheet says so.
constexpr int kRenewalQrFailuresBeforeError = 3;
// How long a checkout link is followed before the sheet stops reading it and asks.
constexpr qint64 kRenewalQrForMs = 15 * 60 * 1000;
// A link read before anything else is recorded for the renewal: attempts, and the wait between them.
constexpr int kRenewalLinkReads = 3;
constexpr qint64 kRenewalLinkReadGapMs = 1000;

// What one read of the checkout found.
constexpr int kRenewalQrPending = 0;
constexpr int kRenewalQrEnded = 1;
constexpr int kRenewalQrFailed = 2;

QString renewalPlanId(const QJsonObject& plan) { return json::textOf(plan.value(QLatin1String("id"))); }

QString renewalPlanName(const QJsonObject& plan, const QString& fallback) {
    const QJsonValue v = plan.value(QLatin1String("name"));
    return v.isString() && !v.toString().isEmpty() ? v.toString() : fallback;
}

QString renewalCurrency(const QJsonObject& o) {
    const QJsonValue v = o.value(QLatin1String("currency"));
    return v.isString() && !v.toString().isEmpty() ? v.toString() : QStringLiteral("eur");
}

// Whether a failure is a refusal of the backend (4xx): a repeat of its key would get the same answer.
bool renewalRefused(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        const std::optional<int> status = e.statusCode();
        return status && *status >= 400 && *status < 500 && *status != 408 && *status != 429;
    } catch (...) {
    }
    return false;
}

// The checkout link as a QR code: black modules on white, in a frame.
class RenewalQrCode : public QWidget {
public:
    explicit RenewalQrCode(const QString& payload, QWidget* parent = nullptr) : QWidget(parent), m_code(encodeQr(payload)) {
        setObjectName(QStringLiteral("renewalQr"));
        setProperty("payload", payload);
        setFixedSize(px(200 + 24), px(200 + 24));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ClientColors::fg(0.14), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(14), pxF(14));
        if (m_code) paintQr(p, QRectF(rect()).adjusted(pxF(12), pxF(12), -pxF(12), -pxF(12)), *m_code);
    }

private:
    std::optional<QrModules> m_code;
};

QWidget* renewalIconBox(AppGlyph glyph, const QColor& color) {
    QColor fill = color;
    fill.setAlphaF(0.14);
    auto* box = new TintedBox({.fill = fill, .radius = 18});
    box->setFixedSize(px(72), px(72));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new AppGlyphIcon(glyph, 36, color, box), 0, Qt::AlignCenter);
    return box;
}

QLabel* renewalCentred(const QString& text, double size, int weight, const QColor& color, const QString& name) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, weight, color));
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

QWidget* renewalSummaryRow(const QString& label, const QString& value, bool bold, bool mono, const QString& name) {
    auto* row = new QWidget();
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(7), 0, px(7));
    line->setSpacing(px(12));
    line->addWidget(ui::text(label, ui::TextStyle::of(13, 500, record_kit::mutedText())));
    QLabel* v = ui::text(value, ui::TextStyle::of(13.5, bold ? 800 : 600, ClientColors::textPrimary()));
    v->setObjectName(QStringLiteral("renewalRowValue"));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (mono) {
        QFont f = v->font();
        f.setFamily(QStringLiteral("monospace"));
        f.setStyleHint(QFont::Monospace);
        v->setFont(f);
    }
    line->addWidget(v, 1);
    return row;
}

// "35 €" for the plan's "price" (0 when absent) in its currency.
QString renewalPlanPrice(const QJsonObject& plan) {
    return RenewalSheet::priceLabel(json::numberOr(plan, QLatin1StringView("price")), renewalCurrency(plan));
}

// A step's view: a column with its top gap and spacing (logical pixels).
QWidget* renewalStepView(const QString& name, int top, int spacing, QVBoxLayout*& column) {
    auto* view = new QWidget();
    view->setObjectName(name);
    column = new QVBoxLayout(view);
    column->setContentsMargins(0, px(top), 0, 0);
    column->setSpacing(px(spacing));
    return view;
}

// The card of summary rows.
TintedBox* renewalRowsCard(QVBoxLayout*& rows) {
    auto* card = new TintedBox({.fill = ClientColors::fg(0.04), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 12});
    rows = new QVBoxLayout(card);
    rows->setContentsMargins(px(14), px(6), px(14), px(6));
    rows->setSpacing(0);
    return card;
}

// A choice (a plan, a way to pay): tinted and bordered in the accent colour when chosen.
TintedBox* renewalChoiceBox(bool chosen, double tint) {
    QColor fill = AppColors::primary();
    fill.setAlphaF(float(tint));
    return new TintedBox({.fill = chosen ? fill : ClientColors::fg(0.03),
                          .border = chosen ? AppColors::primary() : ClientColors::fg(0.12),
                          .borderWidth = chosen ? 1.5 : 1,
                          .radius = 12});
}

QLabel* renewalSectionLabel(const QString& text) {
    QLabel* l = ui::text(text, ui::TextStyle::of(12, 700, record_kit::mutedText()));
    return l;
}

}  // namespace

// ---- Texts ----

QString RenewalSheet::priceLabel(double amount, const QString& currency) {
    const QString code = currency.toUpper();
    const qint64 cents = money::centsFromEuros(amount).value_or(0);
    if (code == QLatin1String("EUR")) return cents % 100 == 0 ? number_text::wholePrice(cents / 100) : number_text::price(cents);
    if (cents % 100 == 0) return code + QLatin1Char(' ') + QString::number(cents / 100);
    return code + QLatin1Char(' ') + number_text::fixed(double(cents) / 100.0, 2);
}

QString RenewalSheet::durationLabel(const QJsonValue& months) {
    if (!months.isDouble()) return QString();
    const int n = json::clampToInt(months.toDouble());
    if (n == 1) return QStringLiteral("Mensile");
    return QString::number(n) + QStringLiteral(" mesi");
}

QString RenewalSheet::formatDate(const QJsonValue& value) {
    const QString text = value.isString() ? value.toString() : QString();
    if (text.isEmpty()) return QStringLiteral("-");
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid()) return formatDisplayDate(day);
        return text;
    }
    return formatDisplayDate(at.toLocalTime().date());
}

QString RenewalSheet::paymentMethodLabel(const QString& method) {
    if (method == QLatin1String("cash")) return QStringLiteral("Contanti");
    if (method == QLatin1String("card")) return QStringLiteral("Carta");
    if (method == QLatin1String("qr")) return QStringLiteral("QR");
    if (method == QLatin1String("terminal")) return QStringLiteral("POS");
    return method;
}

QString RenewalSheet::errorHint(const QString& error) {
    const QString lower = error.toLower();
    if (lower.contains(QLatin1String("terminal")) || lower.contains(QLatin1String("pos")))
        return QString::fromUtf8("Configura un lettore POS da Impostazioni → Pagamenti, oppure usa Contanti o QR.");
    if (lower.contains(QLatin1String("connect")) || lower.contains(QLatin1String("palestra non ha")))
        return QStringLiteral("Completa la configurazione Stripe Connect dalle Impostazioni per accettare pagamenti.");
    return QString();
}

QString RenewalSheet::stripeErrorMessage(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (e.response()) {
            const QJsonValue body = e.response()->data;
            if (body.isObject()) {
                const QJsonValue detail = body.toObject().value(QLatin1String("detail"));
                if (detail.isString() && !detail.toString().isEmpty()) return detail.toString();
                if (detail.isObject()) {
                    const QJsonValue message = detail.toObject().value(QLatin1String("message"));
                    if (message.isString() && !message.toString().isEmpty()) return message.toString();
                }
            } else if (body.isString() && !body.toString().isEmpty()) {
                return body.toString();
            }
            return QStringLiteral("Errore del server (HTTP ") + QString::number(e.response()->statusCode) + QLatin1Char(')');
        }
    } catch (...) {
    }
    return apiErrorText(error);
}

QString RenewalSheet::stepTitle(Step step) {
    switch (step) {
    case Step::plan: return QStringLiteral("Rinnova abbonamento");
    case Step::summary: return QStringLiteral("Riepilogo rinnovo");
    case Step::posWaiting: return QStringLiteral("Pagamento al POS");
    case Step::qrWaiting: return QStringLiteral("Pagamento online");
    case Step::processing: return QString::fromUtf8("Elaborazione…");
    case Step::success: return QStringLiteral("Rinnovo completato");
    case Step::error: return QStringLiteral("Rinnovo non riuscito");
    }
    return QString();
}

// ---- State ----

RenewalSheet::RenewalSheet(core::ProviderContainer& container, QString clientId, QString clientName,
                           std::optional<QString> planId, std::function<void()> onDone, std::function<void()> close,
                           QWidget* parent)
    : QWidget(parent), m_container(container), m_service(container.read(ownerServiceProvider)),
      m_clientId(std::move(clientId)), m_clientName(std::move(clientName)), m_planId(std::move(planId)),
      m_onDone(std::move(onDone)), m_close(std::move(close)), m_intents(container.read(moneyIntentsProvider)) {
    setObjectName(QStringLiteral("renewalSheet"));
    std::shared_ptr<OwnerService> service = m_service;
    m_wait = new DeskTerminalWait([service](QString id) { return service->getTerminalPaymentStatus(id); },
                                  [service](QString id) { return service->cancelTerminalPayment(id); }, this);
    QPointer<RenewalSheet> self(this);
    m_bar = new AppModuleBar(stepTitle(Step::plan), m_clientName, {}, [self] {
        if (!self) return;
        if (core::refuseCloseIfHeld(self)) return;
        if (self->m_close) self->m_close();
    }, this);
    const DeskSheetFrame frame = buildDeskSheetFrame(this, m_bar, QMargins(20, 14, 20, 14), 12, QMargins(20, 10, 20, 18));
    m_body = frame.body;
    m_footer = frame.footer;
    frame.footerHost->setObjectName(QStringLiteral("renewalFooter"));
    core::onCloseRefused(this, [self] {
        if (self) self->askToLeave();
    });
    _resumeUnknownRenewal();
    if (!m_renewUnknown) _resumeCardPayment();
    rebuild();
    _loadPlans();
    _loadPaymentMode();
}

// A renewal of this member whose outcome is not known (a closed sheet, a
// program stopped while it was on the wire): the sheet starts from it, with
// its key, and offers "Verifica" before anything else.
void RenewalSheet::_resumeUnknownRenewal() {
    const std::optional<MoneyIntentStore::Intent> intent = m_intents->unsettled(renewalIntentName());
    if (!intent) return;
    m_renewKey = intent->key;
    m_renewUnknown = true;
    // The plan and the method it was sent with (a card already charged: only the renewal again, for that payment).
    const QString planId = json::textOf(intent->body.value(QLatin1String("plan_id")));
    if (!planId.isEmpty()) m_planId = planId;
    const QString method = json::textOf(intent->body.value(QLatin1String("payment_method")));
    if (!method.isEmpty()) m_method = method;
    const QString charged = json::textOf(intent->body.value(QLatin1String("stripe_payment_intent_id")));
    if (!charged.isEmpty()) m_chargedIntent = charged;
    fail(money_intents::unknownTitle() +
         QStringLiteral(": un rinnovo di questo cliente è stato inviato senza risposta. Premi «Verifica» per sapere se è registrato "
                        "(non verrà registrato due volte)."));
}

QString RenewalSheet::renewalIntentName() const { return QStringLiteral("renewal/") + m_clientId; }

QString RenewalSheet::cardIntentName() const { return QStringLiteral("renewal-card/") + m_clientId; }

// A card payment of this member left on the reader (the sheet closed, the
// program stopped while it waited for the card): the sheet starts from it,
// and "Verifica" asks the reader before anything else, never a second payment.
void RenewalSheet::_resumeCardPayment() {
    const std::optional<MoneyIntentStore::Intent> intent = m_intents->unsettled(cardIntentName());
    if (!intent) return;
    m_cardUnknown = true;
    m_method = QStringLiteral("card");
    const QString planId = json::textOf(intent->body.value(QLatin1String("plan_id")));
    if (!planId.isEmpty()) m_planId = planId;
    fail(money_intents::unknownTitle() +
         QStringLiteral(": un pagamento con carta di questo cliente è stato avviato sul terminale senza esito. Premi «Verifica» "
                        "per sapere se è stato pagato (non verrà addebitato due volte)."));
}

QCoro::Task<void> RenewalSheet::_verifyCardPayment() {
    if (m_loadingPlans) {
        toast(QStringLiteral("Caricamento dei piani in corso: riprova tra un attimo."));
        co_return;
    }
    QPointer<RenewalSheet> self(this);
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const std::shared_ptr<OwnerService> service = m_service;
    const QString cardIntent = cardIntentName();
    setStep(Step::processing);
    QCoro::Task<reader_payment::Found> checking =
        reader_payment::check(m_container.read(apiClientProvider), intents.get(), cardIntent,
                              [service](QString id) { return service->getTerminalPaymentStatus(id); });
    const reader_payment::Found found = co_await std::move(checking);
    if (!self) co_return;
    using State = reader_payment::Found::State;
    if (found.state == State::unknown) {
        fail(money_intents::unknownTitle() + QStringLiteral(": verifica non riuscita (") + found.detail +
             QStringLiteral("), riprova tra poco."));
        co_return;
    }
    m_cardUnknown = false;
    m_error.reset();
    if (found.state == State::notCreated || found.state == State::canceled) {
        setStep(m_selectedPlan ? Step::summary : Step::plan);
        toast(found.state == State::canceled ? QStringLiteral("Il pagamento sul terminale risulta annullato: nulla è stato addebitato.")
                                             : QStringLiteral("Nessun pagamento risulta avviato sul terminale: nulla è stato addebitato."));
        co_return;
    }
    if (!m_selectedPlan) {
        m_cardUnknown = true;
        fail(money_intents::unknownTitle() + QStringLiteral(": il piano del pagamento non è più in vendita, verifica sul terminale."));
        co_return;
    }
    const std::optional<MoneyIntentStore::Intent> held = intents->find(cardIntent);
    m_wait->begin(found.paymentIntentId);
    m_isTestMode = held && reader_payment::testModeOf(*held);
    if (found.state == State::succeeded) {
        QCoro::Task<void> renewing = _renewForCharge();
        co_await std::move(renewing);
        co_return;
    }
    // Still waiting for a card: followed as if it had just been put on the reader.
    setStep(Step::posWaiting);
    _followPos();
}

void RenewalSheet::dropRenewalKey() {
    m_renewKey.reset();
    m_intents->resolve(renewalIntentName());
}

RenewalSheet::~RenewalSheet() {
    core::holdClose(this, false);
    ++m_qrSeq;
}

QSize RenewalSheet::sizeHint() const { return QSize(px(480), px(640)); }

std::optional<QString> RenewalSheet::paymentIntentId() const { return m_wait->paymentIntentId(); }

qint64 RenewalSheet::planPriceCents(const QJsonObject& plan) const {
    const QJsonValue price = plan.value(QLatin1String("price"));
    return price.isDouble() ? money::centsFromEuros(price.toDouble()).value_or(0) : 0;
}

QString RenewalSheet::renewalKey() {
    // Kept by the session's store, so a reopened sheet or a restarted program finds it.
    if (!m_renewKey) m_renewKey = m_intents->begin(renewalIntentName()).key;
    return *m_renewKey;
}

void RenewalSheet::toast(const QString& text, bool error) {
    QWidget* at = window() ? window() : this;
    showAppToast(at, text, ToastOptions::errorIf(error));
}

QCoro::Task<void> RenewalSheet::_loadPlans() {
    QPointer<RenewalSheet> self(this);
    std::shared_ptr<OwnerService> service = m_service;
    QList<QJsonObject> plans;
    try {
        QCoro::Task<QList<QJsonObject>> loading = service->getSubscriptionPlans(false);
        plans = co_await std::move(loading);
    } catch (...) {
        const QString text = stripeErrorMessage(std::current_exception());
        if (!self) co_return;
        m_loadingPlans = false;
        m_plansError = QStringLiteral("Errore nel caricamento dei piani: ") + text;
        rebuild();
        co_return;
    }
    if (!self) co_return;
    m_plans = plans;
    m_loadingPlans = false;
    if (m_planId) {
        for (const QJsonObject& p : m_plans)
            if (renewalPlanId(p) == *m_planId) {
                m_selectedPlan = p;
                break;
            }
    }
    rebuild();
}

QCoro::Task<void> RenewalSheet::_loadPaymentMode() {
    QPointer<RenewalSheet> self(this);
    std::shared_ptr<OwnerService> service = m_service;
    QJsonObject settings;
    try {
        QCoro::Task<QJsonObject> loading = service->getGymSettings();
        settings = co_await std::move(loading);
    } catch (...) {
        co_return;  // stays "stripe"
    }
    if (!self) co_return;
    const QJsonValue mode = settings.value(QLatin1String("payment_mode"));
    m_paymentMode = mode.isString() && !mode.toString().isEmpty() ? mode.toString().toLower() : QStringLiteral("stripe");
    if (m_paymentMode == QLatin1String("manual")) m_method = QStringLiteral("cash");
    rebuild();
}

void RenewalSheet::selectPlan(const QJsonObject& plan) {
    if (m_step != Step::plan) return;
    // A new plan is a new renewal, unless the last one may have been recorded:
    // then its key stays, and the backend answers with what it recorded.
    if ((!m_selectedPlan || renewalPlanId(*m_selectedPlan) != renewalPlanId(plan)) && !m_renewUnknown) dropRenewalKey();
    m_selectedPlan = plan;
    rebuild();
}

void RenewalSheet::setMethod(const QString& method) {
    if (m_step != Step::summary) return;
    if (m_paymentMode == QLatin1String("manual") && method != QLatin1String("cash")) return;
    if (method != m_method && !m_renewUnknown) dropRenewalKey();
    m_method = method;
    rebuild();
}

void RenewalSheet::toSummary() {
    if (!m_selectedPlan) return;
    setStep(Step::summary);
}

void RenewalSheet::toPlan() { setStep(Step::plan); }

void RenewalSheet::setStep(Step step) {
    m_step = step;
    rebuild();
}

void RenewalSheet::fail(const QString& text) {
    m_error = text;
    setStep(Step::error);
}

QCoro::Task<void> RenewalSheet::_submitRenewal() {
    if (m_submitting) co_return;
    QPointer<RenewalSheet> self(this);
    m_submitting = true;
    rebuild();
    try {
        QCoro::Task<void> submitting = _doSubmitRenewal();
        co_await std::move(submitting);
    } catch (...) {
        if (self) {
            m_submitting = false;
            rebuild();
        }
        throw;
    }
    if (!self) co_return;
    m_submitting = false;
    rebuild();
}

QCoro::Task<void> RenewalSheet::_doSubmitRenewal() {
    if (!m_selectedPlan) co_return;
    QPointer<RenewalSheet> self(this);
    if (m_openLink) {
        // A checkout link of this renewal may still be paid: read before any other payment.
        const QString link = *m_openLink;
        QCoro::Task<LinkState> reading = _readLink(link);
        const LinkState state = co_await std::move(reading);
        if (!self || state == LinkState::ended) co_return;
        if (state == LinkState::unread) {
            toast(QStringLiteral("Impossibile verificare il link di pagamento già mostrato: riprova tra poco."), true);
            co_return;
        }
        // Open or closed: the link is left; an open one was shown to the client and is not paid yet.
    }
    const QJsonObject plan = *m_selectedPlan;
    qint64 cents = planPriceCents(plan);
    std::optional<QString> offerId;
    const bool manual = m_paymentMode == QLatin1String("manual");
    if ((manual || m_method == QLatin1String("cash")) && cents > 0) {
        QCoro::Task<DeskOfferChoice> asking =
            askDeskOffer(this, m_service, renewalPlanId(plan), m_clientId, renewalPlanName(plan, QStringLiteral("Piano")), cents);
        const DeskOfferChoice choice = co_await std::move(asking);
        cents = choice.cents;
        offerId = choice.offerId;
    }
    if (!self) co_return;
    if (manual) {
        const QString description = renewalPlanName(plan, QStringLiteral("Rinnovo abbonamento"));
        QCoro::Task<bool> asking = showManualPaymentConfirmation(this, m_clientName, description, QStringLiteral("Contanti"), cents);
        const bool confirmed = co_await std::move(asking);
        if (!self || !confirmed) co_return;
        QCoro::Task<void> finalizing = _finalizeRenewal(plan, std::nullopt, offerId);
        co_await std::move(finalizing);
        co_return;
    }
    if (m_method == QLatin1String("card")) {
        QCoro::Task<void> starting = _startPosPayment(plan);
        co_await std::move(starting);
    } else if (m_method == QLatin1String("qr")) {
        QCoro::Task<void> starting = _startQrCheckout(plan);
        co_await std::move(starting);
    } else {
        QCoro::Task<void> finalizing = _finalizeRenewal(plan, std::nullopt, offerId);
        co_await std::move(finalizing);
    }
}

// ---- Card terminal ----

QCoro::Task<void> RenewalSheet::_startPosPayment(QJsonObject plan) {
    const qint64 cents = planPriceCents(plan);
    if (cents <= 0) {
        fail(QStringLiteral("Il piano non ha un prezzo configurato."));
        co_return;
    }
    QPointer<RenewalSheet> self(this);
    m_wait->clear();
    m_unverified = false;
    m_chargedIntent.reset();
    m_isTestMode = false;
    // Kept by the session's store until the reader settles it, so a reopened
    // sheet or a restarted program finds the payment instead of making another.
    const QString cardIntent = cardIntentName();
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const std::optional<QString> key = reader_payment::begin(*intents, cardIntent);
    reader_payment::markCreating(*intents, cardIntent, QJsonObject{{"plan_id", renewalPlanId(plan)}, {"amount_cents", cents}});
    setStep(Step::posWaiting);
    const QString description = QStringLiteral("Rinnovo: ") + renewalPlanName(plan, QString());
    const QString currency = renewalCurrency(plan);
    QJsonObject metadata;
    metadata.insert(QStringLiteral("type"), QStringLiteral("owner_renewal"));
    metadata.insert(QStringLiteral("client_id"), m_clientId);
    metadata.insert(QStringLiteral("plan_id"), renewalPlanId(plan));
    std::shared_ptr<OwnerService> service = m_service;
    QJsonObject reply;
    m_creatingPayment = true;
    try {
        QCoro::Task<QJsonObject> creating = service->processTerminalPayment(currency, description, metadata, cents, key);
        reply = co_await std::move(creating);
        if (json::textOf(reply.value(QLatin1String("payment_intent_id"))).isEmpty())
            throw std::runtime_error("Exception: Stripe non ha restituito un payment intent");
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const QString text = stripeErrorMessage(error);
        const bool refused = renewalRefused(error);
        if (refused) reader_payment::end(*intents, cardIntent);  // nothing was put on the reader
        else reader_payment::markCreationUnknown(*intents, cardIntent);
        if (!self) co_return;
        m_creatingPayment = false;
        // A refusal put nothing on the reader. A lost reply may have: the key
        // is kept, and "Verifica" looks the payment up under it before
        // anything is sent again.
        m_cardUnknown = !refused;
        if (m_cancelling) {
            m_cancelling = false;
            if (refused) setStep(Step::summary);
            else fail(money_intents::unknownTitle() + QStringLiteral(": il pagamento potrebbe essere sul terminale. ") + text);
            co_return;
        }
        if (m_step == Step::posWaiting)
            fail(refused ? text : money_intents::unknownTitle() + QStringLiteral(": il pagamento potrebbe essere sul terminale. ") + text);
        co_return;
    }
    const QString id = json::textOf(reply.value(QLatin1String("payment_intent_id")));
    reader_payment::markOnReader(*intents, cardIntent, id, reply.value(QLatin1String("is_test_mode")) == QJsonValue(true));
    if (!self) co_return;
    m_creatingPayment = false;
    m_wait->begin(id);
    m_isTestMode = reply.value(QLatin1String("is_test_mode")) == QJsonValue(true);
    if (m_cancelling) {
        // "Annulla pagamento" came while the payment was being created: taken
        // off the reader now, and followed until the reader says what happened.
        QCoro::Task<void> settling = _settleCancel();
        co_await std::move(settling);
        co_return;
    }
    if (m_step != Step::posWaiting) co_return;
    rebuild();
    _followPos();
}

QCoro::Task<void> RenewalSheet::_followPos() {
    QPointer<RenewalSheet> self(this);
    QCoro::Task<DeskTerminalWait::End> following = m_wait->follow();
    const DeskTerminalWait::End end = co_await std::move(following);
    if (!self || m_step != Step::posWaiting) co_return;
    switch (end) {
    case DeskTerminalWait::End::succeeded: {
        QCoro::Task<void> renewing = _renewForCharge();
        co_await std::move(renewing);
        break;
    }
    case DeskTerminalWait::End::canceled: _terminalCanceled(); break;
    case DeskTerminalWait::End::timedOut:
        m_unverified = true;
        rebuild();
        break;
    case DeskTerminalWait::End::stopped: break;
    }
}

QCoro::Task<void> RenewalSheet::_checkAgain() {
    if (!m_wait->paymentIntentId()) co_return;
    QPointer<RenewalSheet> self(this);
    m_wait->stop();
    m_unverified = false;
    m_error.reset();
    setStep(Step::posWaiting);
    QCoro::Task<DeskTerminalWait::Read> reading = m_wait->readOnce();
    const DeskTerminalWait::Read read = co_await std::move(reading);
    if (!self || m_step != Step::posWaiting) co_return;
    if (read == DeskTerminalWait::Read::succeeded) {
        QCoro::Task<void> renewing = _renewForCharge();
        co_await std::move(renewing);
        co_return;
    }
    if (read == DeskTerminalWait::Read::canceled) {
        _terminalCanceled();
        co_return;
    }
    _followPos();
}

QCoro::Task<void> RenewalSheet::_cancelPosPayment() {
    if (m_cancelling) co_return;
    m_wait->stop();
    m_unverified = false;
    m_error.reset();
    // The terminal view stays, with a spinner, until the reader answered the
    // cancel: the summary and "Conferma" come back only for a payment that
    // is off the reader.
    m_cancelling = true;
    setStep(Step::posWaiting);
    if (m_creatingPayment) co_return;  // cancelled as soon as the payment exists (_startPosPayment)
    QCoro::Task<void> settling = _settleCancel();
    co_await std::move(settling);
}

QCoro::Task<void> RenewalSheet::_settleCancel() {
    QPointer<RenewalSheet> self(this);
    QCoro::Task<DeskTerminalWait::Cancelled> cancelling = m_wait->cancel();
    const DeskTerminalWait::Cancelled outcome = co_await std::move(cancelling);
    if (!self) co_return;
    m_cancelling = false;
    if (outcome == DeskTerminalWait::Cancelled::succeeded) {
        // The card was read before the cancel reached the reader: the renewal is recorded for it.
        QCoro::Task<void> renewing = _renewForCharge();
        co_await std::move(renewing);
        co_return;
    }
    if (outcome != DeskTerminalWait::Cancelled::unsure) {
        reader_payment::end(*m_intents, cardIntentName());
        setStep(Step::summary);
        co_return;
    }
    // Neither cancelled nor paid as far as anyone knows: the terminal view with "Verifica".
    _cancelUnsure();
    setStep(Step::posWaiting);
}

QCoro::Task<void> RenewalSheet::_renewForCharge() {
    if (!m_selectedPlan) co_return;
    const QJsonObject plan = *m_selectedPlan;
    const std::optional<QString> id = m_wait->paymentIntentId();
    m_chargedIntent = id;
    QCoro::Task<void> finalizing = _finalizeRenewal(plan, id, std::nullopt);
    co_await std::move(finalizing);
}

void RenewalSheet::_terminalCanceled() {
    reader_payment::end(*m_intents, cardIntentName());
    fail(QStringLiteral("Pagamento annullato."));
}

void RenewalSheet::_cancelUnsure() {
    m_unverified = true;
    m_error = QStringLiteral("Annullamento non riuscito: verifica sul terminale");
}

QCoro::Task<void> RenewalSheet::_simulatePosTap() {
    if (!m_isTestMode) co_return;
    std::shared_ptr<OwnerService> service = m_service;
    try {
        QCoro::Task<void> tapping = service->simulateTerminalPayment();
        co_await std::move(tapping);
    } catch (...) {
        // The next status read tells what happened.
    }
}

// ---- Checkout link ----

QCoro::Task<void> RenewalSheet::_startQrCheckout(QJsonObject plan) {
    QPointer<RenewalSheet> self(this);
    ++m_qrSeq;
    m_checkoutUrl.reset();
    m_sessionId.reset();
    setStep(Step::qrWaiting);
    const QString planId = renewalPlanId(plan);
    const QString clientId = m_clientId;
    std::shared_ptr<OwnerService> service = m_service;
    QJsonObject reply;
    try {
        QCoro::Task<QJsonObject> creating = service->createRenewalCheckout(clientId, planId);
        reply = co_await std::move(creating);
        if (json::textOf(reply.value(QLatin1String("checkout_url"))).isEmpty() ||
            json::textOf(reply.value(QLatin1String("session_id"))).isEmpty())
            throw std::runtime_error("Exception: Stripe non ha restituito un link di pagamento");
    } catch (...) {
        const QString text = stripeErrorMessage(std::current_exception());
        if (!self) co_return;
        if (m_step == Step::qrWaiting) fail(text);
        co_return;
    }
    if (!self || m_step != Step::qrWaiting) co_return;
    m_checkoutUrl = json::textOf(reply.value(QLatin1String("checkout_url")));
    m_sessionId = json::textOf(reply.value(QLatin1String("session_id")));
    rebuild();
    _pollQrStatus(*m_sessionId);
}

QCoro::Task<int> RenewalSheet::_readQrOnce(QString sessionId, bool lastChance) {
    QPointer<RenewalSheet> self(this);
    std::shared_ptr<OwnerService> service = m_service;
    QJsonObject reply;
    try {
        QCoro::Task<QJsonObject> reading = service->getRenewalCheckoutStatus(sessionId);
        reply = co_await std::move(reading);
    } catch (...) {
        const QString text = stripeErrorMessage(std::current_exception());
        core::logLine(QStringLiteral("[RENEWAL] Checkout status not read: ") + text);
        if (!self || m_sessionId != sessionId) co_return kRenewalQrEnded;
        if (lastChance) {
            ++m_qrSeq;
            fail(QStringLiteral("Errore controllo pagamento: ") + text);
            co_return kRenewalQrEnded;
        }
        co_return kRenewalQrFailed;
    }
    if (!self || m_sessionId != sessionId) co_return kRenewalQrEnded;
    const QString status = json::textOf(reply.value(QLatin1String("status")));
    if (status == QLatin1String("paid")) {
        ++m_qrSeq;
        const std::function<void()> onDone = m_onDone;
        if (onDone) onDone();
        if (!self) co_return kRenewalQrEnded;
        _succeeded(reply);
        co_return kRenewalQrEnded;
    }
    if (status == QLatin1String("canceled") || status == QLatin1String("expired")) {
        ++m_qrSeq;
        fail(status == QLatin1String("expired") ? QStringLiteral("Sessione di pagamento scaduta.")
                                                : QStringLiteral("Pagamento annullato dal cliente."));
        co_return kRenewalQrEnded;
    }
    co_return kRenewalQrPending;
}

QCoro::Task<void> RenewalSheet::_pollQrStatus(QString sessionId) {
    QPointer<RenewalSheet> self(this);
    const int seq = ++m_qrSeq;
    int failures = 0;
    m_qrTimedOut = false;
    const qint64 until = core::Clock::instance().nowMs() + kRenewalQrForMs;
    while (true) {
        if (core::Clock::instance().nowMs() >= until) {
            // The wait has a bound: the sheet stops reading and says so; the link stays to be checked.
            m_qrTimedOut = true;
            rebuild();
            co_return;
        }
        QCoro::Task<bool> wait = core::Clock::instance().sleepFor(kRenewalQrEveryMs, this);
        const bool waited = co_await std::move(wait);
        if (!self || !waited || seq != m_qrSeq || m_sessionId != sessionId || m_step != Step::qrWaiting) co_return;
        // A failed read is read again at the next tick; only a run of failures reaches the error step.
        QCoro::Task<int> reading = _readQrOnce(sessionId, failures + 1 >= kRenewalQrFailuresBeforeError);
        const int read = co_await std::move(reading);
        if (!self || seq != m_qrSeq || read == kRenewalQrEnded) co_return;
        failures = read == kRenewalQrFailed ? failures + 1 : 0;
    }
}

QCoro::Task<void> RenewalSheet::_cancelQrCheckout() {
    if (m_checkingLink) co_return;
    QPointer<RenewalSheet> self(this);
    ++m_qrSeq;
    const std::optional<QString> session = m_sessionId;
    if (session) {
        // The link may have been paid meanwhile: it is read first (a failed
        // read read again), so it is not paid twice.
        QCoro::Task<LinkState> reading = _readLink(*session);
        const LinkState state = co_await std::move(reading);
        if (!self || m_step != Step::qrWaiting || m_sessionId != session) co_return;
        if (state == LinkState::unread) {
            toast(QStringLiteral("Stato del link non verificato: riprova prima di incassare in altro modo."), true);
            _pollQrStatus(*session);
            rebuild();
            co_return;
        }
        if (state == LinkState::ended) co_return;  // paid, expired or cancelled: the sheet shows it
        // Still open: kept, and read again before any other payment of this renewal.
        m_openLink = session;
    }
    m_checkoutUrl.reset();
    m_sessionId.reset();
    setStep(Step::summary);
}

QCoro::Task<RenewalSheet::LinkState> RenewalSheet::_readLink(QString sessionId) {
    QPointer<RenewalSheet> self(this);
    m_checkingLink = true;
    rebuild();
    LinkState out = LinkState::unread;
    for (int attempt = 0; attempt < kRenewalLinkReads; ++attempt) {
        if (attempt > 0) {
            QCoro::Task<bool> wait = core::Clock::instance().sleepFor(kRenewalLinkReadGapMs, this);
            const bool waited = co_await std::move(wait);
            if (!self || !waited) co_return LinkState::unread;
        }
        std::shared_ptr<OwnerService> service = m_service;
        QJsonObject reply;
        try {
            QCoro::Task<QJsonObject> reading = service->getRenewalCheckoutStatus(sessionId);
            reply = co_await std::move(reading);
        } catch (...) {
            core::logLine(QStringLiteral("[RENEWAL] Checkout status not read: ") + stripeErrorMessage(std::current_exception()));
            if (!self) co_return LinkState::unread;
            continue;
        }
        if (!self) co_return LinkState::unread;
        const QString status = json::textOf(reply.value(QLatin1String("status")));
        if (status == QLatin1String("paid")) {
            ++m_qrSeq;
            m_checkingLink = false;
            m_openLink.reset();
            const std::function<void()> onDone = m_onDone;
            if (onDone) onDone();
            if (!self) co_return LinkState::ended;
            toast(QStringLiteral("Il link di pagamento è stato pagato: il rinnovo è registrato."));
            _succeeded(reply);
            co_return LinkState::ended;
        }
        out = status == QLatin1String("canceled") || status == QLatin1String("expired") ? LinkState::closed : LinkState::open;
        break;
    }
    m_checkingLink = false;
    if (out == LinkState::closed) m_openLink.reset();
    rebuild();
    co_return out;
}

void RenewalSheet::copyLink() {
    if (!m_checkoutUrl) return;
    if (QClipboard* c = QApplication::clipboard()) c->setText(*m_checkoutUrl);
    toast(QStringLiteral("Link copiato"));
}

// ---- Renewal ----

QCoro::Task<void> RenewalSheet::_finalizeRenewal(QJsonObject plan, std::optional<QString> paymentIntentId,
                                                 std::optional<QString> offerId) {
    QPointer<RenewalSheet> self(this);
    setStep(Step::processing);
    const QString clientId = m_clientId;
    const QString planId = renewalPlanId(plan);
    const QString method = m_method;
    const std::optional<QString> key = renewalKey();
    std::shared_ptr<OwnerService> service = m_service;
    const std::function<void()> onDone = m_onDone;
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const QString intentName = renewalIntentName();
    QJsonObject sent{{"plan_id", planId}, {"payment_method", method}};
    if (paymentIntentId) sent.insert(QStringLiteral("stripe_payment_intent_id"), *paymentIntentId);
    intents->markSending(intentName, sent);
    // The card's payment is handed to the renewal: this charge is done, a new renewal is a new charge.
    if (paymentIntentId) reader_payment::end(*intents, cardIntentName());
    QJsonObject reply;
    try {
        QCoro::Task<QJsonObject> renewing = service->renewSubscription(clientId, planId, method, paymentIntentId, offerId, key);
        reply = co_await std::move(renewing);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const QString text = stripeErrorMessage(error);
        if (!self) co_return;
        const bool refused = renewalRefused(error);
        if (refused) intents->resolve(intentName);  // refused: nothing recorded, a new attempt is a new request
        else intents->markUnknown(intentName);
        if (!self) co_return;
        if (refused) m_renewKey.reset();
        m_renewUnknown = !refused;
        fail(refused ? text : money_intents::unknownTitle() + QStringLiteral(": ") + text);
        co_return;
    }
    intents->resolve(intentName);
    if (onDone) onDone();
    if (!self) co_return;
    m_renewKey.reset();
    m_renewUnknown = false;
    m_chargedIntent.reset();
    m_wait->clear();
    _succeeded(reply);
}

void RenewalSheet::_succeeded(const QJsonObject& result) {
    m_result = result;
    m_error.reset();
    setStep(Step::success);
    _autoPrintRicevuta(result);
}

void RenewalSheet::_autoPrintRicevuta(const QJsonObject& result) {
    const QString paymentId = json::textOf(result.value(QLatin1String("payment_id")));
    const QString url = json::textOf(result.value(QLatin1String("ricevuta_pdf_url")));
    if (paymentId.isEmpty() && url.isEmpty()) return;
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    QPointer<RenewalSheet> self(this);
    const std::optional<QString> urlArg = url.isEmpty() ? std::nullopt : std::optional<QString>(url);
    const std::optional<QString> idArg = paymentId.isEmpty() ? std::nullopt : std::optional<QString>(paymentId);
    auto run = [](std::shared_ptr<ApiClient> api, QPointer<RenewalSheet> self, std::optional<QString> urlArg,
                  std::optional<QString> idArg) -> QCoro::Task<void> {
        if (!self) co_return;
        QCoro::Task<std::optional<ReceiptPrintResult>> printing =
            ReceiptPrintService::tryPrintForPayment(*api, self.data(), urlArg, idArg);
        const std::optional<ReceiptPrintResult> printed = co_await std::move(printing);
        if (self && printed && !printed->success && printed->error && !printed->error->isEmpty())
            self->toast(QStringLiteral("Stampa ricevuta: ") + *printed->error, true);
    };
    run(api, self, urlArg, idArg);
}

QCoro::Task<void> RenewalSheet::_retry() {
    // A card already charged: only the renewal again, for that payment.
    if (m_chargedIntent && m_selectedPlan) {
        const QJsonObject plan = *m_selectedPlan;
        const std::optional<QString> id = m_chargedIntent;
        QCoro::Task<void> finalizing = _finalizeRenewal(plan, id, std::nullopt);
        co_await std::move(finalizing);
        co_return;
    }
    // A terminal payment that may still go through: read it again, never a second one.
    if (m_method == QLatin1String("card") && m_wait->paymentIntentId() && !m_wait->wasCanceled()) {
        QCoro::Task<void> checking = _checkAgain();
        co_await std::move(checking);
        co_return;
    }
    m_error.reset();
    setStep(Step::summary);
}

QCoro::Task<void> RenewalSheet::_verifyRenewal() {
    if (!m_renewKey) {
        m_renewUnknown = false;
        QCoro::Task<void> retrying = _retry();
        co_await std::move(retrying);
        co_return;
    }
    QPointer<RenewalSheet> self(this);
    const QString key = *m_renewKey;
    const std::function<void()> onDone = m_onDone;
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const QString intentName = renewalIntentName();
    setStep(Step::processing);
    QCoro::Task<money_intents::Answer> reading = money_intents::lookUp(api, key);
    const money_intents::Answer found = co_await std::move(reading);
    if (found.confirmed() || found.refused()) intents->resolve(intentName);
    else if (found.notApplied()) intents->markNotApplied(intentName);
    if (found.confirmed() && onDone) onDone();
    if (!self) co_return;
    if (found.confirmed()) {
        m_renewKey.reset();
        m_renewUnknown = false;
        m_chargedIntent.reset();
        m_wait->clear();
        _succeeded(found.reply);
        co_return;
    }
    if (found.refused()) {
        m_renewKey.reset();
        m_renewUnknown = false;
        fail(found.detail);
        co_return;
    }
    if (found.notApplied()) {
        // Not recorded: offered again, with the same key.
        m_renewUnknown = false;
        if (m_chargedIntent) {
            fail(QStringLiteral("Il rinnovo non risulta registrato: «Riprova» lo registra per il pagamento già preso."));
            co_return;
        }
        m_error.reset();
        // Resumed in a new sheet, no plan is chosen yet: the plans come first.
        setStep(m_selectedPlan ? Step::summary : Step::plan);
        toast(m_selectedPlan ? QStringLiteral("Il rinnovo non risulta registrato: premi «Conferma» per rinnovare.")
                             : QStringLiteral("Il rinnovo non risulta registrato: scegli il piano per rinnovare."));
        co_return;
    }
    fail(money_intents::unknownTitle() + QStringLiteral(": verifica non riuscita (") + found.detail + QStringLiteral("), riprova tra poco."));
}

QCoro::Task<void> RenewalSheet::askToLeave() {
    const bool waiting = m_step == Step::posWaiting && m_wait->paymentIntentId();
    const bool charged = m_chargedIntent.has_value();
    if (m_asking || m_cancelling || m_creatingPayment || !(waiting || charged)) co_return;
    QPointer<RenewalSheet> self(this);
    m_asking = true;
    const QString text = waiting ? QStringLiteral("Il terminale sta aspettando la carta. Annullare il pagamento e chiudere?")
                                 : QStringLiteral("Il pagamento è riuscito ma il rinnovo non è registrato. Chiudere comunque?");
    auto* body = ui::text(text, ui::TextStyle::of(13.5, 400, ClientColors::textPrimary()));
    body->setWordWrap(true);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [waiting](const DialogRoute<bool>& route) {
        auto* stay = new AppActionButton(QStringLiteral("Resta"), [route] { route.pop(false); });
        stay->setObjectName(QStringLiteral("renewalLeaveStay"));
        auto* leave = new AppActionButton(waiting ? QStringLiteral("Annulla pagamento") : QStringLiteral("Chiudi comunque"),
                                          [route] { route.pop(true); }, AppActionVariant::danger);
        leave->setObjectName(QStringLiteral("renewalLeaveConfirm"));
        return QList<QWidget*>{stay, leave};
    };
    const QString title = QStringLiteral("Chiudere il rinnovo?");
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(this, title, body, options);
    const std::optional<bool> answer = co_await std::move(dialog);
    if (!self) co_return;
    m_asking = false;
    if (!answer.value_or(false)) co_return;
    if (waiting) {
        m_wait->stop();
        QCoro::Task<DeskTerminalWait::Cancelled> cancelling = m_wait->cancel();
        const DeskTerminalWait::Cancelled outcome = co_await std::move(cancelling);
        if (!self) co_return;
        if (outcome == DeskTerminalWait::Cancelled::succeeded || outcome == DeskTerminalWait::Cancelled::unsure) {
            // The card went through or the reader did not answer: the sheet stays with what happened.
            if (outcome == DeskTerminalWait::Cancelled::succeeded) {
                QCoro::Task<void> renewing = _renewForCharge();
                co_await std::move(renewing);
            } else {
                _cancelUnsure();
                rebuild();
            }
            co_return;
        }
        reader_payment::end(*m_intents, cardIntentName());  // off the reader
    }
    core::holdClose(this, false);
    if (m_close) m_close();
}

// ---- Views ----

void RenewalSheet::rebuild() {
    const bool waitingOnReader = m_step == Step::posWaiting && m_wait->paymentIntentId().has_value();
    const bool hold = waitingOnReader || m_chargedIntent.has_value() || m_step == Step::processing || m_cancelling || m_creatingPayment;
    core::holdClose(this, hold);
    if (hold) {
        QPointer<RenewalSheet> self(this);
        core::onCloseRefused(this, [self] {
            if (self) self->askToLeave();
        });
    }
    if (auto* bar = dynamic_cast<AppModuleBar*>(m_bar)) {
        if (QLabel* title = bar->titleLabel())
            title->setText(m_step == Step::error && (m_renewUnknown || m_cardUnknown) ? money_intents::unknownTitle() : stepTitle(m_step));
    }
    setProperty("step", int(m_step));
    ui::clear(m_body);
    m_body->addWidget(buildBody());
    m_body->addStretch();
    buildFooter();
}

QWidget* RenewalSheet::buildBody() {
    switch (m_step) {
    case Step::plan: return buildPlanStep();
    case Step::summary: return buildSummaryStep();
    case Step::posWaiting: return buildPosStep();
    case Step::qrWaiting: return buildQrStep();
    case Step::processing: return buildProcessingStep();
    case Step::success: return buildSuccessStep();
    case Step::error: return buildErrorStep();
    }
    return new QWidget();
}

QWidget* RenewalSheet::buildPlanStep() {
    QVBoxLayout* column = nullptr;
    QWidget* view = renewalStepView(QStringLiteral("renewalPlanStep"), 0, 8, column);
    column->addWidget(renewalSectionLabel(QStringLiteral("Piano")));
    if (m_loadingPlans) {
        column->addWidget(new KitSpinner(24, AppColors::primary(), 3), 0, Qt::AlignCenter);
        return view;
    }
    if (m_plansError) {
        QLabel* error = ui::text(*m_plansError, ui::TextStyle::of(13, 500, ClientColors::danger()));
        error->setObjectName(QStringLiteral("renewalPlansError"));
        error->setWordWrap(true);
        column->addWidget(error);
        return view;
    }
    if (m_plans.isEmpty()) {
        column->addWidget(record_kit::mutedLine(QStringLiteral("Nessun piano attivo configurato"), 13));
        return view;
    }
    QPointer<RenewalSheet> self(this);
    for (const QJsonObject& plan : m_plans) {
        const bool chosen = m_selectedPlan && renewalPlanId(*m_selectedPlan) == renewalPlanId(plan);
        TintedBox* tile = renewalChoiceBox(chosen, 0.10);
        tile->setObjectName(QStringLiteral("renewalPlan_") + renewalPlanId(plan));
        tile->setProperty("chosen", chosen);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(px(12), px(10), px(14), px(10));
        row->setSpacing(px(10));
        row->addWidget(new AppGlyphIcon(chosen ? AppIcons::tickCircle : AppIcons::circle, 20,
                                        chosen ? AppColors::primary() : record_kit::mutedText(), tile));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        texts->addWidget(ui::text(renewalPlanName(plan, QStringLiteral("Piano")), ui::TextStyle::of(14, 700, ClientColors::textPrimary())));
        const QJsonValue months = plan.value(QLatin1String("duration_months"));
        if (months.isDouble()) texts->addWidget(ui::text(durationLabel(months), ui::TextStyle::of(12, 500, record_kit::mutedText())));
        row->addLayout(texts, 1);
        QLabel* price = ui::text(renewalPlanPrice(plan),
                                 ui::TextStyle::of(15, 800, ClientColors::textPrimary()));
        price->setObjectName(QStringLiteral("renewalPlanPrice"));
        row->addWidget(price);
        tile->setOnTap([self, plan] {
            if (self) self->selectPlan(plan);
        });
        column->addWidget(tile);
    }
    return view;
}

QWidget* RenewalSheet::buildSummaryStep() {
    QVBoxLayout* column = nullptr;
    QWidget* view = renewalStepView(QStringLiteral("renewalSummaryStep"), 0, 10, column);
    const QJsonObject plan = m_selectedPlan.value_or(QJsonObject());
    QVBoxLayout* rows = nullptr;
    TintedBox* card = renewalRowsCard(rows);
    rows->addWidget(renewalSummaryRow(QStringLiteral("Cliente"), m_clientName, false, false, QStringLiteral("renewalSummaryClient")));
    rows->addWidget(renewalSummaryRow(QStringLiteral("Piano"), renewalPlanName(plan, QStringLiteral("-")), false, false,
                                      QStringLiteral("renewalSummaryPlan")));
    rows->addWidget(renewalSummaryRow(QStringLiteral("Durata"), durationLabel(plan.value(QLatin1String("duration_months"))), false,
                                      false, QStringLiteral("renewalSummaryDuration")));
    rows->addWidget(renewalSummaryRow(QStringLiteral("Totale"),
                                      renewalPlanPrice(plan), true,
                                      false, QStringLiteral("renewalSummaryTotal")));
    column->addWidget(card);
    column->addWidget(renewalSectionLabel(QStringLiteral("Metodo di pagamento")));
    auto* options = new QHBoxLayout();
    options->setSpacing(px(8));
    QList<std::tuple<QString, AppGlyph, QString>> choices;
    if (m_paymentMode == QLatin1String("manual")) choices.append({QStringLiteral("cash"), AppIcons::wallet, QStringLiteral("Paga al banco")});
    else
        choices = {{QStringLiteral("cash"), AppIcons::wallet, QStringLiteral("Contanti")},
                   {QStringLiteral("card"), AppIcons::cardEdit, QStringLiteral("Carta")},
                   {QStringLiteral("qr"), AppIcons::qrCode, QStringLiteral("QR")}};
    QPointer<RenewalSheet> self(this);
    for (const auto& [code, glyph, label] : choices) {
        const bool chosen = code == m_method;
        TintedBox* option = renewalChoiceBox(chosen, 0.12);
        option->setObjectName(QStringLiteral("renewalMethod_") + code);
        option->setProperty("chosen", chosen);
        option->setProperty("label", label);
        auto* inner = new QVBoxLayout(option);
        inner->setContentsMargins(px(8), px(10), px(8), px(10));
        inner->setSpacing(px(4));
        const QColor ink = chosen ? AppColors::primary() : ClientColors::textPrimary();
        inner->addWidget(new AppGlyphIcon(glyph, 22, ink, option), 0, Qt::AlignCenter);
        QLabel* text = ui::text(label, ui::TextStyle::of(12.5, chosen ? 700 : 600, ink));
        text->setAlignment(Qt::AlignCenter);
        inner->addWidget(text);
        const QString c = code;
        option->setOnTap([self, c] {
            if (self) self->setMethod(c);
        });
        options->addWidget(option, 1);
    }
    column->addLayout(options);
    return view;
}

QWidget* RenewalSheet::buildPosStep() {
    QVBoxLayout* column = nullptr;
    QWidget* view = renewalStepView(QStringLiteral("renewalPosStep"), 12, 10, column);
    const QJsonObject plan = m_selectedPlan.value_or(QJsonObject());
    column->addWidget(renewalIconBox(AppIcons::cardEdit, AppColors::primary()), 0, Qt::AlignCenter);
    column->addWidget(renewalCentred(renewalPlanPrice(plan), 26, 800,
                                     ClientColors::textPrimary(), QStringLiteral("renewalPosAmount")));
    QPointer<RenewalSheet> self(this);
    if (m_unverified) {
        column->addWidget(renewalCentred(QStringLiteral("Verifica sul terminale"), 16, 800, ClientColors::warningText(),
                                         QStringLiteral("renewalPosUnverified")));
        if (m_error && !m_error->isEmpty())
            column->addWidget(renewalCentred(*m_error, 12.5, 500, record_kit::mutedText(), QStringLiteral("renewalPosNote")));
        column->addWidget(renewalCentred(QStringLiteral("Il terminale non ha ancora confermato il pagamento."), 12.5, 500,
                                         record_kit::mutedText(), QStringLiteral("renewalPosLine")));
        return view;
    }
    if (m_cancelling) {
        column->addWidget(renewalCentred(QString::fromUtf8("Annullamento in corso sul terminale…"), 13.5, 600, record_kit::mutedText(),
                                         QStringLiteral("renewalPosCancelling")));
        column->addWidget(new KitSpinner(20, AppColors::primary(), 2.5), 0, Qt::AlignCenter);
        return view;
    }
    column->addWidget(renewalCentred(QStringLiteral("Avvicina la carta al lettore POS"), 13.5, 500, record_kit::mutedText(),
                                     QStringLiteral("renewalPosLine")));
    if (m_wait->paymentIntentId()) column->addWidget(new KitSpinner(20, AppColors::primary(), 2.5), 0, Qt::AlignCenter);
    if (m_isTestMode) {
        auto* simulate = new AppActionButton(QStringLiteral("Simula tap (test mode)"), [self] {
            if (self) self->_simulatePosTap();
        });
        simulate->setObjectName(QStringLiteral("renewalSimulateTap"));
        simulate->setTone(ClientColors::amber(), AppToneStyle::outlined);
        column->addWidget(simulate, 0, Qt::AlignCenter);
    }
    return view;
}

QWidget* RenewalSheet::buildQrStep() {
    QVBoxLayout* column = nullptr;
    QWidget* view = renewalStepView(QStringLiteral("renewalQrStep"), 6, 10, column);
    if (!m_checkoutUrl) {
        column->addWidget(new KitSpinner(24, AppColors::primary(), 3), 0, Qt::AlignCenter);
        column->addWidget(renewalCentred(QString::fromUtf8("Generazione link di pagamento…"), 13, 500, record_kit::mutedText(),
                                         QStringLiteral("renewalQrGenerating")));
        return view;
    }
    const QJsonObject plan = m_selectedPlan.value_or(QJsonObject());
    column->addWidget(renewalCentred(QString::fromUtf8("Fai inquadrare il QR al cliente. Pagherà dal suo telefono."), 13, 500,
                                     ClientColors::textPrimary(), QStringLiteral("renewalQrLine")));
    column->addWidget(new RenewalQrCode(*m_checkoutUrl), 0, Qt::AlignCenter);
    column->addWidget(renewalCentred(renewalPlanPrice(plan), 22, 800,
                                     ClientColors::textPrimary(), QStringLiteral("renewalQrAmount")));
    QPointer<RenewalSheet> self(this);
    if (m_qrTimedOut) {
        column->addWidget(renewalCentred(QStringLiteral("Pagamento non ancora ricevuto"), 14, 700, ClientColors::warningText(),
                                         QStringLiteral("renewalQrTimedOut")));
        auto* again = new AppActionButton(QStringLiteral("Controlla di nuovo"), [self] {
            if (self && self->m_sessionId) self->_pollQrStatus(*self->m_sessionId);
            if (self) self->rebuild();
        });
        again->setObjectName(QStringLiteral("renewalQrCheckAgain"));
        column->addWidget(again, 0, Qt::AlignCenter);
    } else {
        auto* waiting = new QHBoxLayout();
        waiting->setSpacing(px(8));
        waiting->addStretch();
        waiting->addWidget(new KitSpinner(14, AppColors::primary(), 2));
        waiting->addWidget(ui::text(m_checkingLink ? QString::fromUtf8("Verifica del link…") : QString::fromUtf8("In attesa del pagamento…"),
                                    ui::TextStyle::of(12.5, 500, record_kit::mutedText())));
        waiting->addStretch();
        column->addLayout(waiting);
    }
    auto* copy = new AppActionButton(QStringLiteral("Copia link"), [self] {
        if (self) self->copyLink();
    });
    copy->setIcon(AppIcons::copy);
    copy->setObjectName(QStringLiteral("renewalCopyLink"));
    column->addWidget(copy, 0, Qt::AlignCenter);
    return view;
}

QWidget* RenewalSheet::buildProcessingStep() {
    QVBoxLayout* column = nullptr;
    QWidget* view = renewalStepView(QStringLiteral("renewalProcessingStep"), 30, 14, column);
    column->addWidget(new KitSpinner(30, AppColors::primary(), 3), 0, Qt::AlignCenter);
    const QString line = m_method == QLatin1String("cash")
                             ? QString::fromUtf8("Registrazione pagamento in contanti…")
                             : QStringLiteral("Elaborazione pagamento ") + paymentMethodLabel(m_method) + QString::fromUtf8("…");
    column->addWidget(renewalCentred(line, 13.5, 500, record_kit::mutedText(), QStringLiteral("renewalProcessingLine")));
    return view;
}

QWidget* RenewalSheet::buildSuccessStep() {
    QVBoxLayout* column = nullptr;
    QWidget* view = renewalStepView(QStringLiteral("renewalSuccessStep"), 10, 10, column);
    const QJsonObject result = m_result.value_or(QJsonObject());
    column->addWidget(renewalIconBox(AppIcons::tickCircle, ClientColors::success()), 0, Qt::AlignCenter);
    const QJsonValue resultPlan = result.value(QLatin1String("plan_name"));
    const QString planName = resultPlan.isString() ? resultPlan.toString()
                                                   : renewalPlanName(m_selectedPlan.value_or(QJsonObject()), QString());
    column->addWidget(renewalCentred(planName, 17, 800, ClientColors::textPrimary(), QStringLiteral("renewalSuccessPlan")));
    column->addWidget(renewalCentred(QStringLiteral("Pagamento: ") + paymentMethodLabel(m_method), 13, 500, record_kit::mutedText(),
                                     QStringLiteral("renewalSuccessMethod")));
    QVBoxLayout* rows = nullptr;
    TintedBox* card = renewalRowsCard(rows);
    const QJsonValue amount = result.value(QLatin1String("amount"));
    if (!amount.isUndefined() && !amount.isNull()) {
        rows->addWidget(renewalSummaryRow(QStringLiteral("Importo"), priceLabel(amount.toDouble(), renewalCurrency(result)), false,
                                          false, QStringLiteral("renewalSuccessAmount")));
        const QJsonValue offer = result.value(QLatin1String("applied_offer"));
        if (offer.isObject()) {
            const QJsonValue title = offer.toObject().value(QLatin1String("title"));
            rows->addWidget(renewalSummaryRow(QStringLiteral("Offerta"),
                                              title.isUndefined() || title.isNull() ? QStringLiteral("applicata") : json::textOf(title),
                                              false, false, QStringLiteral("renewalSuccessOffer")));
        }
    }
    rows->addWidget(renewalSummaryRow(QStringLiteral("Scadenza"), formatDate(result.value(QLatin1String("current_period_end"))), false,
                                      false, QStringLiteral("renewalSuccessExpiry")));
    const QJsonValue subscription = result.value(QLatin1String("subscription_id"));
    if (!subscription.isUndefined() && !subscription.isNull())
        rows->addWidget(renewalSummaryRow(QStringLiteral("ID abbonamento"), json::textOf(subscription).left(8), false, true,
                                          QStringLiteral("renewalSuccessId")));
    column->addWidget(card);
    return view;
}

QWidget* RenewalSheet::buildErrorStep() {
    QVBoxLayout* column = nullptr;
    QWidget* view = renewalStepView(QStringLiteral("renewalErrorStep"), 10, 10, column);
    const bool charged = m_chargedIntent.has_value();
    column->addWidget(renewalIconBox(AppIcons::warning, charged || m_renewUnknown || m_cardUnknown ? ClientColors::warning() : ClientColors::danger()), 0,
                      Qt::AlignCenter);
    if (charged)
        column->addWidget(renewalCentred(QStringLiteral("Pagamento riuscito, rinnovo non registrato"), 16, 800, ClientColors::warningText(),
                                         QStringLiteral("renewalChargedNotRenewed")));
    const QString text = m_error && !m_error->isEmpty() ? *m_error : QStringLiteral("Errore sconosciuto");
    column->addWidget(renewalCentred(text, 13.5, 600, ClientColors::textPrimary(), QStringLiteral("renewalErrorText")));
    // Not known is not a failure: no configuration hint, but what "Riprova" does.
    const QString hint = m_renewUnknown ? QStringLiteral("Il rinnovo potrebbe essere già registrato: «Verifica» chiede al gestionale "
                                                         "se lo è; si può ripetere solo se non risulta registrato.")
                         : m_cardUnknown ? QStringLiteral("Il pagamento potrebbe essere ancora sul terminale: «Verifica» chiede al "
                                                          "terminale se è stato pagato; se aspetta ancora la carta, l'attesa riprende.")
                                         : errorHint(text);
    if (!hint.isEmpty())
        column->addWidget(renewalCentred(hint, 12, 500, record_kit::mutedText(), QStringLiteral("renewalErrorHint")));
    return view;
}

void RenewalSheet::buildFooter() {
    ui::clear(m_footer);
    QPointer<RenewalSheet> self(this);
    const auto button = [&](const QString& label, const QString& name, AppActionVariant variant, std::function<void()> onPress) {
        auto* b = new AppActionButton(label, std::move(onPress), variant);
        b->setObjectName(name);
        return b;
    };
    const auto cancelPayment = [&](std::function<void()> onPress) {
        m_footer->addStretch();
        AppActionButton* cancel =
            button(QStringLiteral("Annulla pagamento"), QStringLiteral("renewalCancelPayment"), AppActionVariant::danger, std::move(onPress));
        cancel->setIcon(AppIcons::close);
        m_footer->addWidget(cancel);
    };
    switch (m_step) {
    case Step::plan: {
        m_footer->addStretch();
        AppActionButton* next = button(QStringLiteral("Avanti"), QStringLiteral("renewalNext"), AppActionVariant::primary, [self] {
            if (self) self->toSummary();
        });
        next->setEnabledOverride(m_selectedPlan.has_value());
        m_footer->addWidget(next);
        break;
    }
    case Step::summary: {
        m_footer->addWidget(button(QStringLiteral("Indietro"), QStringLiteral("renewalBack"), AppActionVariant::neutral, [self] {
                                if (self && !self->m_submitting) self->toPlan();
                            }),
                            1);
        AppActionButton* confirm = button(QStringLiteral("Conferma"), QStringLiteral("renewalConfirm"), AppActionVariant::primary, [self] {
            if (self) self->_submitRenewal();
        });
        confirm->setBusy(m_submitting);
        m_footer->addWidget(confirm, 1);
        break;
    }
    case Step::posWaiting: {
        if (m_cancelling) break;  // nothing to press while the reader answers the cancel
        cancelPayment([self] {
            if (self) self->_cancelPosPayment();
        });
        if (m_unverified)
            m_footer->addWidget(button(m_error ? money_intents::verifyLabel() : QStringLiteral("Controlla di nuovo"),
                                       QStringLiteral("renewalCheckAgain"), AppActionVariant::primary, [self] {
                                           if (self) self->_checkAgain();
                                       }));
        break;
    }
    case Step::qrWaiting:
        cancelPayment([self] {
            if (self) self->_cancelQrCheckout();
        });
        break;
    case Step::processing: break;
    case Step::success:
        m_footer->addStretch();
        m_footer->addWidget(button(QStringLiteral("Chiudi"), QStringLiteral("renewalClose"), AppActionVariant::primary, [self] {
            if (self && self->m_close) self->m_close();
        }));
        break;
    case Step::error:
        m_footer->addWidget(button(QStringLiteral("Chiudi"), QStringLiteral("renewalClose"), AppActionVariant::neutral, [self] {
                                if (!self) return;
                                if (core::refuseCloseIfHeld(self)) return;
                                if (self->m_close) self->m_close();
                            }),
                            1);
        m_footer->addWidget(button(m_renewUnknown || m_cardUnknown ? money_intents::verifyLabel() : QStringLiteral("Riprova"),
                                   QStringLiteral("renewalRetry"), AppActionVariant::primary,
                                   [self] {
                                       if (!self) return;
                                       if (self->m_renewUnknown) self->_verifyRenewal();
                                       else if (self->m_cardUnknown) self->_verifyCardPayment();
                                       else self->_retry();
                                   }),
                            1);
        break;
    }
}

QCoro::Task<void> showRenewalSheet(QWidget* context, core::ProviderContainer& container, QString clientId,
                                   QString clientName, std::optional<QString> planId, std::function<void()> onDone) {
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, clientId, clientName, planId,
                                                               onDone](const DialogRoute<bool>& route) -> QWidget* {
        return new RenewalSheet(*c, clientId, clientName, planId, onDone, [route] { route.dismiss(); });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 480;
    options.extent = SheetExtent{0.8, 0.5, 0.8};
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    co_await std::move(sheet);
}
