// The renewal sheet's first steps: the gym's plans and payment mode as
// loaded, the plan list, the summary with the ways to pay, and "Conferma":
// a checkout link still open read first, the applicable offer in cash or by
// hand, the hand confirmation, then the money in the chosen way.

#include "widgets/desk/renewal_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/app_glyph.h"
#include "services/owner_service.h"
#include "widgets/app_switch.h"
#include "widgets/client_record_kit.h"
#include "widgets/card_payments/desk_offer_prompt.h"
#include "widgets/desk/renewal_sheet_parts.h"
#include "widgets/desk_prompts.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <tuple>

using renewal_parts::renewalChoiceBox;
using renewal_parts::renewalPlanId;
using renewal_parts::renewalPlanName;
using renewal_parts::renewalPlanPrice;
using renewal_parts::renewalRowsCard;
using renewal_parts::renewalSectionLabel;
using renewal_parts::renewalStepView;
using renewal_parts::renewalSummaryRow;

// ---- Plans and the way to pay ----

QCoro::Task<void> RenewalSheet::_loadPlans() {
    // The sheet may be destroyed while the request is pending, so this guard is tested after each
    // resume, before a member is touched. The local shared_ptr keeps the service alive for the
    // call even then.
    QPointer<RenewalSheet> self(this);
    std::shared_ptr<OwnerService> service = m_service;
    QList<QJsonObject> plans;
    try {
        QCoro::Task<QList<QJsonObject>> loading = service->getSubscriptionPlans(false);
        plans = co_await std::move(loading);
    } catch (...) {
        const QString text = stripeErrorMessage(std::current_exception());
        if (!self) co_return;
        // m_plans is left as it was; buildPlanStep looks at m_plansError before the list, so the
        // text replaces the tiles.
        m_loadingPlans = false;
        m_plansError = QStringLiteral("Errore nel caricamento dei piani: ") + text;
        rebuild();
        co_return;
    }
    if (!self) co_return;
    m_plans = plans;
    m_loadingPlans = false;
    // An id known before the list, such as the one _resumeCardPayment takes from a kept payment,
    // becomes a selection only now. Without a match the selection stays as it was; if it is empty,
    // _verifyCardPayment treats the plan as no longer on sale.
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
    // Lower case makes "Manual" equal to the "manual" tested elsewhere. A value that is absent,
    // empty or not a string counts as "stripe".
    m_paymentMode = mode.isString() && !mode.toString().isEmpty() ? mode.toString().toLower() : QStringLiteral("stripe");
    // Cash is the one way that buildSummaryStep draws and setMethod accepts in manual mode, so any
    // earlier method is replaced; otherwise no tile would be marked as chosen.
    if (m_paymentMode == QLatin1String("manual")) m_method = QStringLiteral("cash");
    rebuild();
}

void RenewalSheet::selectPlan(const QJsonObject& plan) {
    if (m_step != Step::plan) return;
    // A new plan is a new renewal, unless the last one may have been recorded:
    // then its key stays, and the backend answers with what it recorded.
    if ((!m_selectedPlan || renewalPlanId(*m_selectedPlan) != renewalPlanId(plan)) && !m_renewUnknown) dropRenewalKey();
    // A copy of the plan is kept, so id, name and price at submission come from what was tapped
    // and not from a later lookup in m_plans.
    m_selectedPlan = plan;
    rebuild();
}

void RenewalSheet::setMethod(const QString& method) {
    if (m_step != Step::summary) return;
    if (m_paymentMode == QLatin1String("manual") && method != QLatin1String("cash")) return;
    // As with the plan, another way to pay makes a new renewal: going from cash to card drops the
    // key, tapping cash again keeps it. While the last renewal may have been recorded the key has
    // to stay.
    if (method != m_method && !m_renewUnknown) dropRenewalKey();
    m_method = method;
    rebuild();
}

void RenewalSheet::toSummary() {
    // The summary and "Conferma" both work on the selected plan, so without one the sheet stays
    // where it is.
    if (!m_selectedPlan) return;
    setStep(Step::summary);
}

void RenewalSheet::toPlan() { setStep(Step::plan); }

// ---- Submitting ----

QCoro::Task<void> RenewalSheet::_submitRenewal() {
    // The flag is set before the first suspension, so a second "Conferma" during the prompts or
    // the payment request ends here. _doSubmitRenewal can leave at many points; wrapping it means
    // that each of them comes back here to clear the flag.
    if (m_submitting) co_return;
    QPointer<RenewalSheet> self(this);
    m_submitting = true;
    rebuild();
    try {
        QCoro::Task<void> submitting = _doSubmitRenewal();
        co_await std::move(submitting);
    } catch (...) {
        // The flag is cleared before the rethrow, or the sheet would refuse any further attempt.
        // The exception still goes on to whoever awaits this task.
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
    if (const std::optional<QJsonObject> kept = keptLink()) {
        // A checkout link of this renewal may still be paid: read before any other payment.
        const QString link = json::textOf(kept->value(QLatin1String("session_id")));
        QCoro::Task<LinkState> reading = _readLink(link);
        const LinkState state = co_await std::move(reading);
        // An ended link leaves without starting a payment, whatever method is selected.
        if (!self || state == LinkState::ended) co_return;
        // Without an answer the link has to count as payable, so nothing is collected until a
        // later attempt can read it.
        if (state == LinkState::unread) {
            toast(QStringLiteral("Impossibile verificare il link di pagamento già mostrato: riprova tra poco."), true);
            co_return;
        }
        // With an open link, cash and card stop here, while "qr" falls through to _startQrCheckout
        // below.
        if (state == LinkState::open && m_method != QLatin1String("qr")) {
            // Still payable: another payment could renew the member twice.
            toast(linkStillPayableText(), true);
            co_return;
        }
        // Closed: nothing can be paid through it any more. Open, by QR: the same link is shown again.
    }
    // The copy keeps id, name and price the same across the prompts below, whatever happens to
    // m_selectedPlan while they are open.
    const QJsonObject plan = *m_selectedPlan;
    qint64 cents = planPriceCents(plan);
    std::optional<QString> offerId;
    const bool manual = m_paymentMode == QLatin1String("manual");
    // Offers are asked for only when the desk takes the money itself, and only for a price above
    // zero. If the plan costs 3500 cents and the prompt returns 3000, m_renewCents becomes 3000
    // and the offer's id goes to _finalizeRenewal. Card and QR get the plan alone, without an
    // offer.
    if ((manual || m_method == QLatin1String("cash")) && cents > 0) {
        QCoro::Task<DeskOfferChoice> asking =
            askDeskOffer(this, m_service, renewalPlanId(plan), m_clientId, renewalPlanName(plan, QStringLiteral("Piano")), cents);
        const DeskOfferChoice choice = co_await std::move(asking);
        cents = choice.cents;
        offerId = choice.offerId;
    }
    if (!self) co_return;
    // Written only after the guard above, since the offer prompt may have outlasted the sheet.
    m_renewCents = cents;
    // Manual mode does not look at m_method: the prompt says "Contanti" and the renewal is
    // finalized only on a yes. A no returns to the summary with plan and method unchanged.
    if (manual) {
        const QString description = renewalPlanName(plan, QStringLiteral("Rinnovo abbonamento"));
        QCoro::Task<bool> asking = showManualPaymentConfirmation(this, m_clientName, description, QStringLiteral("Contanti"), cents);
        const bool confirmed = co_await std::move(asking);
        if (!self || !confirmed) co_return;
        // No payment id is passed because no card was charged; _renewForCharge is the caller that
        // supplies one.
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
        // Reached for "cash" and for any code other than "card" and "qr"; the renewal is recorded
        // without a payment on the terminal or through a link.
        QCoro::Task<void> finalizing = _finalizeRenewal(plan, std::nullopt, offerId);
        co_await std::move(finalizing);
    }
}

// ---- Views ----

QWidget* RenewalSheet::buildPlanStep() {
    // renewalStepView sets this pointer through its reference parameter; the widgets below go into
    // that column.
    QVBoxLayout* column = nullptr;
    QWidget* view = renewalStepView(QStringLiteral("renewalPlanStep"), 0, 8, column);
    column->addWidget(renewalSectionLabel(QStringLiteral("Piano")));
    // The states are tested in order, loading, error, empty, list, and each of the first three
    // returns a finished view, so an error is not shown while m_loadingPlans is still set.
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
        // Compared by id and not as whole objects, so the mark survives a reload that changes
        // another field of the plan.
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
        // A plan without a numeric duration shows its name alone.
        if (months.isDouble()) texts->addWidget(ui::text(durationLabel(months), ui::TextStyle::of(12, 500, record_kit::mutedText())));
        row->addLayout(texts, 1);
        QLabel* price = ui::text(renewalPlanPrice(plan),
                                 ui::TextStyle::of(15, 800, ClientColors::textPrimary()));
        price->setObjectName(QStringLiteral("renewalPlanPrice"));
        row->addWidget(price);
        // The plan is captured by value: the loop's reference points into m_plans, which
        // _loadPlans may replace before the tap.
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
    // The view can be drawn without a selection: the empty object then gives "-" as the plan's
    // name and a price of 0.
    const QJsonObject plan = m_selectedPlan.value_or(QJsonObject());
    QVBoxLayout* rows = nullptr;
    TintedBox* card = renewalRowsCard(rows);
    rows->addWidget(renewalSummaryRow(QStringLiteral("Cliente"), m_clientName, false, false, QStringLiteral("renewalSummaryClient")));
    rows->addWidget(renewalSummaryRow(QStringLiteral("Piano"), renewalPlanName(plan, QStringLiteral("-")), false, false,
                                      QStringLiteral("renewalSummaryPlan")));
    rows->addWidget(renewalSummaryRow(QStringLiteral("Durata"), durationLabel(plan.value(QLatin1String("duration_months"))), false,
                                      false, QStringLiteral("renewalSummaryDuration")));
    // This is the plan's own price. An offer is chosen only after "Conferma", so a reduced amount
    // does not appear here.
    rows->addWidget(renewalSummaryRow(QStringLiteral("Totale"),
                                      renewalPlanPrice(plan), true,
                                      false, QStringLiteral("renewalSummaryTotal")));
    column->addWidget(card);
    // Shown as long as a link is kept, without asking for its current state; that is read in
    // _doSubmitRenewal.
    if (keptLink()) {
        QLabel* open = ui::text(linkStillPayableText(), ui::TextStyle::of(12.5, 600, ClientColors::warningText()));
        open->setObjectName(QStringLiteral("renewalLinkOpen"));
        open->setWordWrap(true);
        column->addWidget(open);
    }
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
        // The tap needs its own copy, since `choices`, to which `code` refers, is gone once this
        // method returns.
        const QString c = code;
        option->setOnTap([self, c] {
            if (self) self->setMethod(c);
        });
        options->addWidget(option, 1);
    }
    column->addLayout(options);
    return view;
}
