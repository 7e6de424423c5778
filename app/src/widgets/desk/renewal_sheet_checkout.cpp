// The renewal paid through a checkout link: the link made by the backend
// and shown as a QR code for the client's phone, its status read on the
// program clock for a bounded wait, "Indietro" after one more read (a link
// paid meanwhile ends as a success; one still open stays the renewal's: the
// backend cannot cancel it), "Copia link", and its view.

#include "widgets/desk/renewal_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "icons/app_glyph.h"
#include "services/owner_service.h"
#include "utils/qr_code.h"
#include "utils/date_format_pref.h"
#include "utils/number_text.h"
#include "providers/session_providers.h"
#include "services/money_intents.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/client_record_kit.h"
#include "widgets/desk/renewal_sheet_parts.h"
#include "widgets/layout.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <stdexcept>

using renewal_parts::renewalCentred;
using renewal_parts::renewalPlanId;
using renewal_parts::renewalPlanPrice;
using renewal_parts::renewalStepView;

namespace {

// In milliseconds. _pollQrStatus sleeps before each read, so the first read comes 3 s after the
// link is followed, and a full wait of 900000 ms holds at most about 300 reads, fewer when replies
// are slow.
constexpr qint64 kRenewalQrEveryMs = 3000;
// Consecutive failed checkout reads before the sheet says so.
constexpr int kRenewalQrFailuresBeforeError = 3;
// How long a checkout link is followed before the sheet stops reading it and asks.
constexpr qint64 kRenewalQrForMs = 15 * 60 * 1000;
// A link read before anything else is recorded for the renewal: attempts, and the wait between them.
constexpr int kRenewalLinkReads = 3;
// The wait comes only between attempts: three attempts have two gaps, so at most 2 s are added to
// the time of the reads themselves.
constexpr qint64 kRenewalLinkReadGapMs = 1000;

// What one read of the checkout found.
constexpr int kRenewalQrPending = 0;
constexpr int kRenewalQrEnded = 1;
// A failed read leaves the link's state unknown. It counts toward the run of failures and never
// toward closing the link.
constexpr int kRenewalQrFailed = 2;

// The checkout link as a QR code: black modules on white, in a frame.
class RenewalQrCode : public QWidget {
public:
    // The payload is encoded once, so another link needs another widget, which buildQrStep creates
    // on each rebuild. When encodeQr gives no value, m_code stays empty and only the white frame
    // is painted.
    explicit RenewalQrCode(const QString& payload, QWidget* parent = nullptr) : QWidget(parent), m_code(encodeQr(payload)) {
        setObjectName(QStringLiteral("renewalQr"));
        setProperty("payload", payload);
        // 200 for the code plus 12 of margin on each side. paintEvent insets by the same 12, so
        // the two numbers must change together.
        setFixedSize(px(200 + 24), px(200 + 24));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ClientColors::fg(0.14), 1));
        // White whatever the theme: a phone needs dark modules on a light ground with a light
        // margin around them.
        p.setBrush(Qt::white);
        // The half-pixel inset keeps the 1 px outline inside the widget; drawn on the bare
        // rectangle, half of it would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(14), pxF(14));
        if (m_code) paintQr(p, QRectF(rect()).adjusted(pxF(12), pxF(12), -pxF(12), -pxF(12)), *m_code);
    }

private:
    std::optional<QrModules> m_code;
};

}  // namespace

// ---- Checkout link ----

QString RenewalSheet::linkIntentName() const { return QStringLiteral("renewal-link/") + m_clientId; }

// Joins the two halves of the stored intent: session, URL and expiry come from the answer saved by
// markApplied, plan and amount from the body saved by markSending. An intent still being sent or
// unknown gives none, since no link was shown for it. The result is a copy, so changing it does
// not change the store.
std::optional<QJsonObject> RenewalSheet::keptLink() const {
    const std::optional<MoneyIntentStore::Intent> held = m_intents->find(linkIntentName());
    if (!held || held->state != MoneyIntentStore::State::applied) return std::nullopt;
    if (json::textOf(held->answer.value(QLatin1String("session_id"))).isEmpty()) return std::nullopt;
    QJsonObject link = held->answer;
    link.insert(QStringLiteral("plan_id"), held->body.value(QLatin1String("plan_id")));
    link.insert(QStringLiteral("amount_cents"), held->body.value(QLatin1String("amount_cents")));
    return link;
}

// The session id is compared first, so a late reply about an earlier session cannot drop the
// record of a newer link. Once resolved, keptLink() is empty and linkStillPayable() turns false.
void RenewalSheet::endLink(const QString& sessionId) {
    const std::optional<MoneyIntentStore::Intent> held = m_intents->find(linkIntentName());
    if (held && json::textOf(held->answer.value(QLatin1String("session_id"))) == sessionId) m_intents->resolve(linkIntentName());
}

// A number is read as Unix seconds, a string as an ISO date; anything else gives an empty text,
// and the caller then leaves the expiry out. For example 1741183200 is 14:00 UTC on 5 March 2025:
// a desk one hour ahead of UTC reads "oggi alle 15:00" on that day, and the date with the time on
// other days.
QString RenewalSheet::linkExpiryLabel(const QJsonValue& expires) {
    QDateTime at;
    if (expires.isDouble()) at = QDateTime::fromSecsSinceEpoch(json::clampToInt64(expires.toDouble()));
    else if (expires.isString()) {
        at = QDateTime::fromString(expires.toString(), Qt::ISODateWithMs);
        if (!at.isValid()) at = QDateTime::fromString(expires.toString(), Qt::ISODate);
    }
    if (!at.isValid()) return QString();
    // Converted before the day is compared with today: an expiry at 23:30 UTC already falls on the
    // next day for a desk one hour ahead.
    const QDateTime local = at.toLocalTime();
    const QString time = local.time().toString(QStringLiteral("HH:mm"));
    if (local.date() == core::Clock::instance().localToday()) return QStringLiteral("oggi alle ") + time;
    return formatDisplayDate(local.date()) + QStringLiteral(" alle ") + time;
}

QString RenewalSheet::linkStillPayableText() const {
    const std::optional<QJsonObject> link = keptLink();
    const QString until = link ? linkExpiryLabel(link->value(QLatin1String("expires_at"))) : QString();
    return QStringLiteral("Il link di pagamento mostrato al cliente resta pagabile finché non scade, non viene pagato o il cliente non "
                          "lo annulla") +
           (until.isEmpty() ? QString() : QStringLiteral(" (scade ") + until + QLatin1Char(')')) +
           QStringLiteral(": da qui non si può annullare. Finché è pagabile, questo rinnovo non si incassa in altro modo.");
}

// A link of this member's renewal shown by an earlier sheet (closed, or the
// program stopped) and not known to be ended: the sheet opens on it and reads it.
void RenewalSheet::_resumeLink() {
    const std::optional<QJsonObject> link = keptLink();
    if (!link) return;
    m_method = QStringLiteral("qr");
    const QString planId = json::textOf(link->value(QLatin1String("plan_id")));
    // An empty stored plan id leaves the plan the sheet was opened with.
    if (!planId.isEmpty()) m_planId = planId;
    m_linkResumed = true;
    m_checkoutUrl = json::textOf(link->value(QLatin1String("checkout_url")));
    m_sessionId = json::textOf(link->value(QLatin1String("session_id")));
    m_step = Step::qrWaiting;
    // The task is not awaited: a QCoro task starts at once and runs on after its handle is
    // dropped. The loop ends itself through its QPointer and m_qrSeq checks.
    _pollQrStatus(*m_sessionId);
}

// Either shows the kept link again or asks the backend for one, then hands over to _pollQrStatus.
// While the request is on its way the step is already qrWaiting with no URL, which buildQrStep
// draws as the generating spinner.
QCoro::Task<void> RenewalSheet::_startQrCheckout(QJsonObject plan) {
    QPointer<RenewalSheet> self(this);
    // Any loop still following an earlier link sees another number at its next check and stops.
    ++m_qrSeq;
    m_checkoutUrl.reset();
    m_sessionId.reset();
    if (const std::optional<QJsonObject> link = keptLink()) {
        // A link of this renewal may still be paid: it is shown again, never a second one.
        m_checkoutUrl = json::textOf(link->value(QLatin1String("checkout_url")));
        m_sessionId = json::textOf(link->value(QLatin1String("session_id")));
        m_linkResumed = true;
        setStep(Step::qrWaiting);
        _pollQrStatus(*m_sessionId);
        co_return;
    }
    setStep(Step::qrWaiting);
    const QString planId = renewalPlanId(plan);
    // What is needed after the co_await is held in locals, because the sheet may be destroyed
    // during the request. The shared pointers keep the service and the store alive, so the outcome
    // is recorded even with no sheet left.
    const QString clientId = m_clientId;
    std::shared_ptr<OwnerService> service = m_service;
    // The link is this renewal's from its creation: kept on disk with its key, so
    // a sheet opened again or a restarted program finds it instead of taking the money twice.
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    const QString intent = linkIntentName();
    const QString key = intents->begin(intent).key;
    // Written before the request leaves, so a stop in between still leaves a record with its plan
    // and amount. The cents are stored as a JSON number, which buildQrStep checks with isDouble()
    // before showing them.
    intents->markSending(intent, QJsonObject{{"plan_id", planId}, {"amount_cents", double(planPriceCents(plan))}});
    QJsonObject reply;
    bool answered = false;
    try {
        QCoro::Task<QJsonObject> creating = service->createRenewalCheckout(clientId, planId, key);
        reply = co_await std::move(creating);
        // Set before the reply is checked: a reply without a URL or session throws below, but it
        // counts as answered, so the intent is resolved rather than marked unknown.
        answered = true;
        if (json::textOf(reply.value(QLatin1String("checkout_url"))).isEmpty() ||
            json::textOf(reply.value(QLatin1String("session_id"))).isEmpty())
            throw std::runtime_error("Exception: Stripe non ha restituito un link di pagamento");
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const QString text = stripeErrorMessage(error);
        // Refused, or no link in the answer: nothing to pay. A lost answer: a link may
        // exist, but nobody saw it; the key stays, so the next request gets that link.
        if (!answered && money_intents::answerOfFailure(error).unknown()) intents->markUnknown(intent);
        else intents->resolve(intent);
        if (!self) co_return;
        // If the desk has left the QR step meanwhile, the error is not shown over the step it is
        // on now.
        if (m_step == Step::qrWaiting) fail(text);
        co_return;
    }
    QJsonObject link{{"session_id", reply.value(QLatin1String("session_id"))}, {"checkout_url", reply.value(QLatin1String("checkout_url"))}};
    if (reply.contains(QLatin1String("expires_at"))) link.insert(QStringLiteral("expires_at"), reply.value(QLatin1String("expires_at")));
    // Must come before the check of the sheet: the link exists even if the sheet was closed or the
    // desk went back during the request. Kept here, it is found by _resumeLink or by the next
    // _startQrCheckout.
    intents->markApplied(intent, link);
    if (!self || m_step != Step::qrWaiting) co_return;
    m_checkoutUrl = json::textOf(reply.value(QLatin1String("checkout_url")));
    m_sessionId = json::textOf(reply.value(QLatin1String("session_id")));
    rebuild();
    _pollQrStatus(*m_sessionId);
}

// Ended tells the caller to stop and touch nothing more: the sheet is gone, another session is
// shown, or this read has already moved the sheet to success or error. With lastChance a failed
// read becomes the error step instead of being reported as failed.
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
    if (reply.contains(QLatin1String("expires_at"))) keepLinkExpiry(sessionId, reply.value(QLatin1String("expires_at")));
    // Done before the outcome is shown, so the success or error step no longer finds a payable
    // link. A failed read does not come here and leaves the link kept.
    if (status == QLatin1String("paid") || status == QLatin1String("canceled") || status == QLatin1String("expired")) endLink(sessionId);
    if (status == QLatin1String("paid")) {
        ++m_qrSeq;
        m_linkResumed = false;
        // Copied out of the sheet because the callback may destroy it; self is checked again
        // before the sheet is touched.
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
    // Any status other than paid, canceled or expired, an unfamiliar or empty one included, counts
    // as still waiting.
    co_return kRenewalQrPending;
}

// Follows one session until an outcome, the time limit or a newer run. Each run takes its own
// number from m_qrSeq, so starting another run or raising the counter elsewhere retires this one
// without a cancel call.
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
        // Everything is checked again after the sleep, since in those 3 s the sheet may have
        // closed, changed step or taken another session.
        if (!self || !waited || seq != m_qrSeq || m_sessionId != sessionId || m_step != Step::qrWaiting) co_return;
        // A failed read is read again at the next tick; only a run of failures reaches the error step.
        QCoro::Task<int> reading = _readQrOnce(sessionId, failures + 1 >= kRenewalQrFailuresBeforeError);
        const int read = co_await std::move(reading);
        if (!self || seq != m_qrSeq || read == kRenewalQrEnded) co_return;
        // One successful read clears the run, so scattered failures never add up to the error
        // step.
        failures = read == kRenewalQrFailed ? failures + 1 : 0;
    }
}

// Leaves the QR step only after the link was read, or when no session exists yet. While _readLink
// is running a second press returns at once.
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
        // The read takes time: if the step or the session changed during it, its result no longer
        // applies to what is shown.
        if (!self || m_step != Step::qrWaiting || m_sessionId != session) co_return;
        if (state == LinkState::unread) {
            toast(QStringLiteral("Stato del link non verificato: riprova prima di incassare in altro modo."), true);
            // Leaving would open the way to another payment with the link's state unknown, so the
            // sheet stays and follows the link again with a fresh 15 minutes.
            _pollQrStatus(*session);
            rebuild();
            co_return;
        }
        if (state == LinkState::ended) co_return;  // paid, expired or cancelled: the sheet shows it
        // Still open: kept (on disk too), and read again before any other payment of this renewal.
        if (state == LinkState::open) toast(linkStillPayableText());
    }
    // Reached when the link is closed, still open, or was never received. Only the sheet's own
    // copies are cleared: an open link stays in the store, so choosing the QR payment again shows
    // the same one.
    m_checkoutUrl.reset();
    m_sessionId.reset();
    setStep(Step::summary);
}

// Unlike _readQrOnce it never moves the sheet to the error step: it tries up to three times and
// leaves the decision to the caller. Only a paid link changes the step here, with the result
// ended; canceled and expired come back as closed, any other status as open.
QCoro::Task<RenewalSheet::LinkState> RenewalSheet::_readLink(QString sessionId) {
    QPointer<RenewalSheet> self(this);
    // Shown as the link being checked by buildQrStep, and used by _cancelQrCheckout to ignore
    // further presses.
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
            // Goes to the next attempt after the gap. If the third fails too, the loop ends with
            // out still unread.
            continue;
        }
        if (!self) co_return LinkState::unread;
        const QString status = json::textOf(reply.value(QLatin1String("status")));
        if (reply.contains(QLatin1String("expires_at"))) keepLinkExpiry(sessionId, reply.value(QLatin1String("expires_at")));
        if (status == QLatin1String("paid") || status == QLatin1String("canceled") || status == QLatin1String("expired")) endLink(sessionId);
        if (status == QLatin1String("paid")) {
            ++m_qrSeq;
            m_checkingLink = false;
            m_linkResumed = false;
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
    rebuild();
    co_return out;
}

// Changes the record only when it is applied and belongs to this session, so a late reply cannot
// put its expiry on another link.
void RenewalSheet::keepLinkExpiry(const QString& sessionId, const QJsonValue& expires) {
    const std::optional<MoneyIntentStore::Intent> held = m_intents->find(linkIntentName());
    if (!held || held->state != MoneyIntentStore::State::applied) return;
    if (json::textOf(held->answer.value(QLatin1String("session_id"))) != sessionId) return;
    // The status is read every few seconds; an unchanged expiry is not written to the store again.
    if (held->answer.value(QLatin1String("expires_at")) == expires) return;
    QJsonObject link = held->answer;
    link.insert(QStringLiteral("expires_at"), expires);
    // The answer is saved as a whole, so it starts from the held one: saving the expiry alone
    // would lose the session id and URL that keptLink needs.
    m_intents->markApplied(linkIntentName(), link);
}

void RenewalSheet::copyLink() {
    if (!m_checkoutUrl) return;
    if (QClipboard* c = QApplication::clipboard()) c->setText(*m_checkoutUrl);
    toast(QStringLiteral("Link copiato"));
}

// ---- View ----

QWidget* RenewalSheet::buildQrStep() {
    QVBoxLayout* column = nullptr;
    QWidget* view = renewalStepView(QStringLiteral("renewalQrStep"), 6, 10, column);
    // No URL yet means the creation is still on its way; _startQrCheckout rebuilds the view when
    // the link arrives.
    if (!m_checkoutUrl) {
        column->addWidget(new KitSpinner(24, AppColors::primary(), 3), 0, Qt::AlignCenter);
        column->addWidget(renewalCentred(QString::fromUtf8("Generazione link di pagamento…"), 13, 500, record_kit::mutedText(),
                                         QStringLiteral("renewalQrGenerating")));
        return view;
    }
    const QJsonObject plan = m_selectedPlan.value_or(QJsonObject());
    column->addWidget(renewalCentred(m_linkResumed ? QStringLiteral("Questo link è già stato mostrato al cliente ed è ancora valido.")
                                                   : QString::fromUtf8("Fai inquadrare il QR al cliente. Pagherà dal suo telefono."),
                                     13, 500, ClientColors::textPrimary(), QStringLiteral("renewalQrLine")));
    column->addWidget(new RenewalQrCode(*m_checkoutUrl), 0, Qt::AlignCenter);
    const std::optional<QJsonObject> kept = keptLink();
    const QJsonValue keptCents = kept ? kept->value(QLatin1String("amount_cents")) : QJsonValue();
    // The selected plan's price comes first. A resumed link may be shown with no plan selected,
    // and then the amount stored at its creation is used, for example 3550 for 35.50.
    column->addWidget(renewalCentred(m_selectedPlan || !keptCents.isDouble() ? renewalPlanPrice(plan)
                                                                             : number_text::price(json::clampToInt64(keptCents.toDouble())),
                                     22, 800, ClientColors::textPrimary(), QStringLiteral("renewalQrAmount")));
    if (kept) {
        QLabel* payable = renewalCentred(linkStillPayableText(), 12, 500, record_kit::mutedText(), QStringLiteral("renewalLinkPayable"));
        column->addWidget(payable);
    }
    QPointer<RenewalSheet> self(this);
    if (m_qrTimedOut) {
        column->addWidget(renewalCentred(QStringLiteral("Pagamento non ancora ricevuto"), 14, 700, ClientColors::warningText(),
                                         QStringLiteral("renewalQrTimedOut")));
        auto* again = new AppActionButton(QStringLiteral("Controlla di nuovo"), [self] {
            // _pollQrStatus clears m_qrTimedOut before its first wait, so the rebuild that follows
            // already draws the waiting line in place of this button.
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
