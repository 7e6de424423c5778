// The enrolment wizard's last two steps and the enrolment itself: the plan
// tiles (with their offers, loaded with the plans), the summary with the
// amount due and the payment method, and the submission (the desk's offer
// prompt, the payment confirmation, the money intent and its reply handled
// on the host).

#include "screens/desk/staff_enrolment_wizard.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "providers/staff_data_providers.h"
#include "screens/desk/desk_money_checks.h"
#include "widgets/desk/money_outcome_prompt.h"
#include "screens/desk/staff_enrolment_dialogs.h"
#include "screens/desk/staff_enrolment_pieces.h"
#include "services/api_client.h"
#include "services/money_intents.h"
#include "services/owner_service.h"
#include "services/staff_enrolment.h"
#include "services/staff_service.h"
#include "utils/money.h"
#include "utils/number_text.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/card_payments/desk_offer_prompt.h"
#include "widgets/desk_prompts.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/tinted_box.h"

#include <QFont>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

using enrol_ui::enrolHeading;
using enrol_ui::enrolNote;
using enrol_ui::enrolTile;

// ---- step 3: plan ----------------------------------------------------------------------------------------------

QWidget* ClientRegistrationWizard::buildStepPlan() {
    // The page is built anew from m_state. The callbacks below write their choice there and call
    // rebuild(), so no widget on the page is changed in place.
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(px(24), px(8), px(24), px(16));
    column->setSpacing(px(10));
    // The callbacks capture this guarded pointer instead of this: if the wizard is destroyed
    // first, it turns null and the tap or retry does nothing.
    QPointer<ClientRegistrationWizard> self(this);
    column->addWidget(enrolHeading(QStringLiteral("Seleziona piano di abbonamento")));
    // The three messages need an empty list. Failure is tested before loading, and loadPlans()
    // clears plansFailed and sets m_plansLoading when it starts, so a page rebuilt during a retry
    // shows the loading note. When a reload fails with plans already read, the old tiles stay and
    // no error is shown.
    if (m_state.plans.isEmpty() && m_state.plansFailed) {
        LoadErrorView::Options options;
        options.dangerMessage = true;
        options.messageName = QStringLiteral("enrolPlansEmpty");
        options.retryName = QStringLiteral("enrolPlansRetry");
        auto* failed = new LoadErrorView(m_plansFailure, QStringLiteral("Piani non caricati"), options);
        failed->setObjectName(QStringLiteral("enrolPlansError"));
        // Runs detached because a signal handler cannot wait for it; loadPlans() itself rebuilds
        // the step once the answer is in.
        connect(failed, &LoadErrorView::retryRequested, this, [self] {
            if (self) platform::runDetached(self->loadPlans());
        });
        column->addSpacing(px(12));
        column->addWidget(failed);
    } else if (m_state.plans.isEmpty() && m_plansLoading) {
        // Still reading: "no plans" would be a claim the desk cannot yet make.
        QLabel* loading = enrolNote(QStringLiteral("Caricamento dei piani…"));
        loading->setObjectName(QStringLiteral("enrolPlansLoading"));
        loading->setAlignment(Qt::AlignCenter);
        column->addSpacing(px(12));
        column->addWidget(loading);
    } else if (m_state.plans.isEmpty()) {
        QLabel* empty = enrolNote(QStringLiteral("Nessun piano disponibile"));
        empty->setObjectName(QStringLiteral("enrolPlansEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addSpacing(px(12));
        column->addWidget(empty);
    }
    const QColor yellow(0xFFFBBF24);
    // With no plans the loop adds nothing, and the message above stands alone over the skip
    // button.
    for (const QJsonObject& plan : m_state.plans) {
        const QString id = json::textOf(plan.value(QLatin1StringView("id")));
        // selectedPlanId is optional, and an empty optional equals no id: before a choice, or
        // after a skip, every tile is drawn unselected.
        const bool selected = m_state.selectedPlanId == id;
        TintedBox* tile = enrolTile(selected);
        tile->setObjectName(QStringLiteral("enrolPlan"));
        tile->setProperty("planId", id);
        tile->setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(tile);
        line->setContentsMargins(px(12), px(10), px(14), px(10));
        line->setSpacing(px(10));
        line->addWidget(new AppGlyphIcon(selected ? AppIcons::tickCircle : AppIcons::circle, 20,
                                         selected ? AppColors::primary() : ClientColors::textSecondary()));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(3));
        texts->addWidget(ui::text(json::textOf(plan.value(QLatin1StringView("name"))), ui::TextStyle::of(14, 600, ClientColors::textPrimary())));
        const QString description = json::textOf(plan.value(QLatin1StringView("description")));
        if (!description.isEmpty()) texts->addWidget(enrolNote(description));
        // Offers come from loadOffers(), apart from the plans. Until they arrive, or when that
        // read fails on first load, a tile simply has no badge and shows the plan's own price.
        const std::optional<QJsonObject> offer = enrolment::offerForPlan(m_state.offers, id);
        if (offer) {
            QColor fill = yellow;
            fill.setAlphaF(0.18f);
            auto* badge = new TintedBox({.fill = fill, .border = Qt::transparent, .borderWidth = 0, .radius = 6});
            auto* badgeRow = new QHBoxLayout(badge);
            badgeRow->setContentsMargins(px(6), px(2), px(6), px(2));
            // darker(100) leaves the colour as it is and darker(150) divides its brightness by
            // 1.5, so the yellow is deepened just for the light theme, where it would be hard to
            // read on the pale fill.
            QLabel* label = ui::text(enrolment::offerBadgeLabel(*offer), ui::TextStyle::of(10.5, 800, yellow.darker(ClientColors::isLight() ? 150 : 100)));
            label->setObjectName(QStringLiteral("enrolPlanOffer"));
            badgeRow->addWidget(label);
            texts->addWidget(badge, 0, Qt::AlignLeft);
        }
        line->addLayout(texts, 1);
        // A price that is missing or not a JSON number counts as 0, here as in amountDueCents()
        // and submit(), so such a plan is treated as one with nothing to collect.
        const double price = plan.value(QLatin1StringView("price")).toDouble(0);
        auto* prices = new QVBoxLayout();
        prices->setSpacing(0);
        // The struck-out price needs both an offer and something to discount. A plan priced 0 with
        // an offer still gets the badge above, but keeps the single label of the else branch.
        if (offer && price > 0) {
            QLabel* full = ui::text(number_text::priceOfEuros(price),
                                    ui::TextStyle::of(11, 500, ClientColors::textSecondary()));
            // font() gives read access, so the font is copied, changed and set back; setting it on
            // the copy alone would not alter the label.
            QFont f = full->font();
            f.setStrikeOut(true);
            full->setFont(f);
            full->setAlignment(Qt::AlignRight);
            prices->addWidget(full);
            QLabel* now = ui::text(enrolment::offerPriceLabel(plan, *offer),
                                   ui::TextStyle::of(14, 800, yellow.darker(ClientColors::isLight() ? 130 : 100)));
            now->setObjectName(QStringLiteral("enrolPlanPrice"));
            now->setAlignment(Qt::AlignRight);
            prices->addWidget(now);
        } else {
            QLabel* shown = ui::text(enrolment::planPriceLabel(plan), ui::TextStyle::of(14, 800, AppColors::primary()));
            shown->setObjectName(QStringLiteral("enrolPlanPrice"));
            shown->setAlignment(Qt::AlignRight);
            prices->addWidget(shown);
        }
        line->addLayout(prices);
        // The id is captured by value, as the loop's own variable is gone when the tap comes.
        // Tapping selects and stays on this step; it does not move on to the summary.
        tile->setOnTap([self, id] {
            if (!self) return;
            self->m_state.selectedPlanId = id;
            self->rebuild();
        });
        column->addWidget(tile);
    }
    // Clears a plan tapped earlier before going on. With no plan the summary has no amount and no
    // payment methods, and submit() passes over the offers and the payment confirmation.
    auto* skip = new AppActionButton(QStringLiteral("Salta - registra senza abbonamento"), [self] {
        if (!self) return;
        self->m_state.selectedPlanId.reset();
        self->m_state.step = enrolment::kSummary;
        self->rebuild();
    });
    skip->setObjectName(QStringLiteral("enrolPlanSkip"));
    column->addWidget(skip, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

// ---- step 4: summary ---------------------------------------------------------------------------------------------

QWidget* ClientRegistrationWizard::buildStepSummary() {
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(px(24), px(8), px(24), px(16));
    column->setSpacing(px(10));
    QPointer<ClientRegistrationWizard> self(this);
    column->addWidget(enrolHeading(QStringLiteral("Riepilogo")));
    TintedBox* tile = enrolTile();
    auto* rows = new QVBoxLayout(tile);
    rows->setContentsMargins(px(14), px(12), px(14), px(12));
    rows->setSpacing(px(8));
    // Adds one label and value pair to the tile. The name goes to the value label, so each value
    // can be found by its object name. Capturing by reference is fine because the lambda is called
    // only while this function runs.
    const auto row = [&](const QString& label, const QString& value, const QString& name) {
        auto* line = new QHBoxLayout();
        line->addWidget(ui::text(label, ui::TextStyle::of(13, 500, ClientColors::textSecondary())));
        line->addStretch();
        QLabel* v = ui::text(value, ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
        v->setObjectName(name);
        v->setAlignment(Qt::AlignRight);
        line->addWidget(v);
        rows->addLayout(line);
    };
    row(QStringLiteral("Cliente"), enrolment::fullName(m_state), QStringLiteral("enrolSumClient"));
    // For an existing account the name comes from the account picked, so "anna" is shown as
    // "@anna"; otherwise it is the typed name, trimmed and without the sign.
    const QString username = m_state.existingAccountMode && m_state.selectedAccount
                                 ? QStringLiteral("@") + json::textOf(m_state.selectedAccount->value(QLatin1StringView("username")))
                                 : m_state.username.trimmed();
    row(QStringLiteral("Username"), username, QStringLiteral("enrolSumUsername"));
    row(QStringLiteral("Telefono"), m_state.phone.trimmed(), QStringLiteral("enrolSumPhone"));
    if (!m_state.email.trimmed().isEmpty()) row(QStringLiteral("Email"), m_state.email.trimmed(), QStringLiteral("enrolSumEmail"));
    row(QStringLiteral("Documento"), enrolment::summaryDocument(m_state), QStringLiteral("enrolSumDocument"));
    row(QStringLiteral("Piano"), enrolment::summaryPlanName(m_state), QStringLiteral("enrolSumPlan"));
    // The row is left out, not shown as zero, when there is nothing to collect: no plan, a plan id
    // not in the list, or a price of 0. Cents go back to euros for display, 4990 becoming 49.90.
    if (const std::optional<qint64> due = amountDueCents())
        row(QStringLiteral("Da incassare"), enrolment::euro(double(*due) / 100.0), QStringLiteral("enrolSumAmount"));
    column->addWidget(tile);
    // This depends on a plan being chosen, not on its price, so a free plan shows the payment
    // methods although the amount row is absent.
    if (m_state.selectedPlanId) {
        column->addWidget(enrolHeading(QStringLiteral("Metodo di pagamento"), 14));
        column->addLayout(paymentMethodTiles(QStringLiteral("enrolPay_"), QStringLiteral("terminal")));
    }
    column->addStretch();
    return page;
}

// The amount in cents that the summary shows and that submit() compares the desk's answer with;
// the two must follow the same rules. An answer given at the prompt wins over the tile's offer.
// With a plan at 50 and a tile offer bringing it to 40, the result is 4000; once the desk has
// answered full price, it is 5000.
std::optional<qint64> ClientRegistrationWizard::amountDueCents() const {
    if (!m_state.selectedPlanId) return std::nullopt;
    const std::optional<QJsonObject> plan = enrolment::planById(m_state.plans, *m_state.selectedPlanId);
    if (!plan) return std::nullopt;
    double price = plan->value(QLatin1StringView("price")).toDouble(0);
    // Tested before any answer or offer is looked at, in line with submit(), which asks about
    // offers just for a price above 0.
    if (price <= 0) return std::nullopt;
    // The desk already answered the offer prompt: what that answer charges.
    if (const auto answered = m_state.currentDeskOffer()) return money::centsFromEuros(answered->amount);
    // Worked out as the plan's tile shows it: the tile's offer applied.
    if (const std::optional<QJsonObject> offer = enrolment::offerForPlan(m_state.offers, m_state.selectedPlanId))
        price = enrolment::offerDiscountedPrice(*offer, price);
    return money::centsFromEuros(price);
}

// ---- loads -------------------------------------------------------------------------------------------------------

QCoro::Task<void> ClientRegistrationWizard::loadPlans() {
    // The wizard can be destroyed while the request is pending, so after the co_await self has to
    // be tested before any member is touched, m_closed included.
    QPointer<ClientRegistrationWizard> self(this);
    m_state.plansFailed = false;
    m_plansLoading = true;
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    std::optional<QList<QJsonObject>> plans;
    // The exception is kept rather than just noted, because the error view of the plan step is
    // built from it later.
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<QJsonObject>> request = service->getSubscriptionPlans();
        plans = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_closed) co_return;
    m_plansLoading = false;
    // Written on success too, where it is null, so an earlier failure does not outlive a good
    // read.
    m_plansFailure = failure;
    // A failure sets the flag and leaves m_state.plans as it was: plans read before remain
    // available to the tiles and to submit().
    if (plans)
        m_state.plans = *plans;
    else
        m_state.plansFailed = true;
    // Only these two steps draw from the plans. On an earlier step the result waits in m_state
    // until the page that needs it is built.
    if (m_state.step == enrolment::kPlan || m_state.step == enrolment::kSummary) rebuild();
}

QCoro::Task<void> ClientRegistrationWizard::loadOffers() {
    QPointer<ClientRegistrationWizard> self(this);
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    // Left empty by a failure and set, perhaps to an empty list, by a reply. A reply without
    // offers therefore replaces the old ones, while a failure keeps them and is not reported: the
    // plans can be sold without offers.
    std::optional<QList<QJsonObject>> offers;
    try {
        QCoro::Task<http::HttpResponse> request = api->get(QStringLiteral("/api/owner/offers/applicable"));
        const http::HttpResponse reply = co_await std::move(request);
        QList<QJsonObject> list;
        // A missing or non-array "offers" gives an empty array, and entries that are not objects
        // are skipped.
        for (const QJsonValue& v : reply.map().value(QLatin1StringView("offers")).toArray())
            if (v.isObject()) list.append(v.toObject());
        offers = list;
    } catch (...) {
    }
    if (!self || m_closed || !offers) co_return;
    m_state.offers = *offers;
    if (m_state.step == enrolment::kPlan) rebuild();
}

// ---- submission ------------------------------------------------------------------------------------------------

QCoro::Task<void> ClientRegistrationWizard::submit() {
    if (m_state.busy || refusedWhileUnsettled()) co_return;
    QPointer<ClientRegistrationWizard> self(this);
    // Messages and the final steps belong to the host, which can outlive the wizard. It is guarded
    // on its own, since it too may be gone when a reply arrives.
    QPointer<QWidget> host = m_host;
    core::ProviderContainer& container = m_container;
    // Set before the first co_await, so a second press returns at once instead of starting another
    // enrolment. Every exit that leaves the wizard open has to clear it: the changed amount, the
    // refused confirmation and the unconfirmed answer.
    m_state.busy = true;
    refreshFrame();
    const std::optional<QJsonObject> plan =
        m_state.selectedPlanId ? enrolment::planById(m_state.plans, *m_state.selectedPlanId) : std::nullopt;
    // Without a plan this is an empty object, the amount is 0 and the name is empty, so the whole
    // block on offers and confirmation is skipped.
    const QJsonObject chosen = plan.value_or(QJsonObject());
    double amount = chosen.value(QLatin1StringView("price")).toDouble(0);
    const QString planName = json::textOf(chosen.value(QLatin1StringView("name")));
    std::optional<QString> offerId;
    // "Verifica" after a lost reply asks nothing again: it reads what became of the enrolment sent.
    const bool verifying = m_state.outcomeUnknown;
    if (m_state.selectedPlanId && amount > 0 && !verifying) {
        const auto info = container.read(staffGymInfoProvider);
        const QString mode = enrolment::paymentMode(info.hasValue() ? std::optional<QJsonObject>(info.value()) : std::nullopt);
        // Decides who picks the offer. In "manual" mode, or for cash in any mode, the desk is
        // asked; otherwise the tile's offer is applied without a question.
        const bool prompted = mode == QLatin1String("manual") || m_state.paymentMethod == QLatin1String("cash");
        // Without the desk's offer prompt the offer the plan's tile shows is the
        // one charged: its id goes with the request, the amount is the tile's
        // (and the summary's).
        if (!prompted) {
            if (const std::optional<QJsonObject> tileOffer = enrolment::offerForPlan(m_state.offers, m_state.selectedPlanId)) {
                const QJsonValue id = tileOffer->value(QLatin1StringView("offer_id"));
                if (!id.isUndefined() && !id.isNull()) offerId = json::textOf(id);
                amount = enrolment::offerDiscountedPrice(*tileOffer, amount);
            }
        }
        const std::optional<enrolment::WizardState::DeskOfferAnswer> answered = prompted ? m_state.currentDeskOffer() : std::nullopt;
        if (answered) {
            // Asked already, and the summary shows what it charges.
            offerId = answered->offerId;
            amount = answered->amount;
        } else if (prompted) {
            // Must be read before deskOffer is stored below. From then on amountDueCents() can
            // return the new answer itself, and the comparison would find no difference.
            const std::optional<qint64> shownDue = amountDueCents();
            try {
                std::shared_ptr<OwnerService> owner = container.read(ownerServiceProvider);
                QCoro::Task<QJsonObject> asking = owner->getApplicableOffers(*m_state.selectedPlanId, std::nullopt);
                const QJsonObject reply = co_await std::move(asking);
                QList<QJsonObject> offers;
                for (const QJsonValue& v : reply.value(QLatin1StringView("offers")).toArray())
                    if (v.isObject()) offers.append(v.toObject());
                // The wizard or the host may have gone during the request. With no applicable
                // offer there is no prompt either, and the amount stays the plan's own price.
                if (self && !m_closed && host && !offers.isEmpty()) {
                    QCoro::Task<std::optional<QJsonObject>> prompt =
                        showDeskOfferPrompt(host.data(), offers, planName.isEmpty() ? QStringLiteral("Piano") : planName);
                    const std::optional<QJsonObject> applied = co_await std::move(prompt);
                    // Closing the prompt with no offer leaves offerId empty and the amount at the
                    // plan's price; that counts as an answer and is stored like any other.
                    if (applied) {
                        const QJsonValue id = applied->value(QLatin1StringView("offer_id"));
                        if (!id.isUndefined() && !id.isNull()) offerId = json::textOf(id);
                        const QJsonValue discounted = applied->value(QLatin1StringView("discounted_price"));
                        if (discounted.isDouble()) amount = discounted.toDouble();
                    }
                }
            } catch (...) {
                // No offer then: the enrolment goes on at full price.
            }
            if (!self || m_closed) co_return;
            // Stored with the plan and method it was given for, also when there was no offer or
            // the request failed. The summary then shows this amount, and the next press takes it
            // without asking again.
            m_state.deskOffer = enrolment::WizardState::DeskOfferAnswer{*m_state.selectedPlanId, m_state.paymentMethod, offerId, amount};
            // The answer charges another amount than the summary showed ("Prezzo
            // pieno" over the tile's offer, another offer): nothing is taken
            // until the desk saw the new amount and pressed again.
            if (money::centsFromEuros(amount) != shownDue) {
                // For example, the summary showed 40 (4000 cents) and the desk chose the full 50
                // (5000): the enrolment stops here with nothing sent. The rebuild puts 50 in the
                // summary, and the next press finds the stored answer and goes on. Comparing cents
                // avoids differences in the last digits of a double.
                m_state.busy = false;
                rebuild();
                if (host)
                    showAppToast(host.data(), QStringLiteral("Importo aggiornato: da incassare ") +
                                                  enrolment::euro(amount) +
                                                  QStringLiteral(". Controlla il riepilogo e premi «Completa registrazione»."),
                                 ToastOptions::notice());
                co_return;
            }
        }
        if (!self || m_closed) co_return;
        // By hand, and on the gym's own POS (which tells the program nothing),
        // the desk confirms the money was taken before anything is recorded.
        const bool pos = m_state.paymentMethod == QLatin1String("terminal") || m_state.paymentMethod == QLatin1String("pos");
        // Cash outside "manual" mode passes without this question; the POS methods are asked about
        // in every mode.
        if ((mode == QLatin1String("manual") || pos) && !m_state.outcomeUnknown) {
            const QString client = QString(m_state.firstName.trimmed() + QLatin1Char(' ') + m_state.lastName.trimmed()).trimmed();
            QCoro::Task<bool> confirm = showManualPaymentConfirmation(
                host ? host.data() : this, client, QString::fromUtf8("Iscrizione · ") + (planName.isEmpty() ? QStringLiteral("Piano") : planName),
                enrolment::methodLabel(m_state.paymentMethod), money::centsFromEuros(amount).value_or(0),
                pos ? QStringLiteral("Pagamento POS riuscito?") : QString());
            const bool received = co_await std::move(confirm);
            if (!self || m_closed) co_return;
            // Nothing has been sent and no key stored yet, so the desk is simply back at the
            // summary. A stored offer answer stays for the next press.
            if (!received) {
                m_state.busy = false;
                refreshFrame();
                co_return;
            }
        }
    }
    // The form carries the offer's id but is not handed the amount, which here serves the
    // confirmation and the facts kept with the intent.
    const QJsonObject body = enrolment::enrolmentForm(m_state, offerId).toJson();
    // Copied before the request, because m_state may be gone with the wizard when the reply comes.
    const EnrolmentContacts formContacts{m_state.phone.trimmed(), m_state.email.trimmed()};
    // One key for this person's enrolment, kept in the session until the
    // backend answered for good: after a lost reply "Verifica" looks for the
    // person among the members, and only one not found is sent again (with it).
    const QString formIntent = QStringLiteral("enrolment/") + m_state.firstName.trimmed().toLower() + QLatin1Char(' ') +
                               m_state.lastName.trimmed().toLower() + QLatin1Char('/') + m_state.phone.trimmed() + QLatin1Char('/') +
                               m_state.email.trimmed().toLower();
    // "Verifica" asks about the enrolment that was sent, even if a name, the
    // phone or the e-mail was edited since: an edit never makes a new key
    // before the first sending is known.
    const QString intent = verifying && m_sentIntent ? *m_sentIntent : formIntent;
    // Kept before anything is sent, so that a lost reply can be checked under the same key. The
    // form's key is trimmed and its names and e-mail lowercased: "ANNA " and "anna" lead to the
    // same one.
    m_sentIntent = intent;
    std::shared_ptr<MoneyIntentStore> intents = container.read(moneyIntentsProvider);
    // Looked up only when verifying. It can be empty, and then the body and contacts of the
    // present form are used instead.
    const std::optional<MoneyIntentStore::Intent> sent = verifying ? intents->find(intent) : std::nullopt;
    const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
    money_intents::Answer answer;
    if (verifying) {
        // What was sent, not the form as edited since.
        const QJsonObject sentBody = sent ? sent->body : body;
        // A verification skips the block above and so has not been suspended yet: this is still
        // valid as the parent when there is no host.
        QCoro::Task<money_intents::Answer> checking = verifyOrAsk(host ? host.data() : this, intents, intent,
                                                                  desk_money::enrolmentReads(api, sentBody), desk_money::enrolmentQuestion(sentBody));
        answer = co_await std::move(checking);
        // When the reads found the member, the reply holds what they returned, so it is turned
        // into an enrolment reply for the steps shared with a normal sending.
        if (answer.confirmed() && answer.fromReads) answer.reply = desk_money::enrolmentReply(answer.reply, sentBody);
    } else {
        money_intents::Facts facts;
        facts.what = QStringLiteral("Iscrizione") + (planName.isEmpty() ? QString() : QStringLiteral(" · ") + planName);
        facts.member = QString(m_state.firstName.trimmed() + QLatin1Char(' ') + m_state.lastName.trimmed()).trimmed();
        // -1 stands for no amount: no plan chosen, or a value that cannot be turned into cents. A
        // plan at 49.90 gives 4990.
        facts.amountCents = m_state.selectedPlanId ? money::centsFromEuros(amount).value_or(-1) : -1;
        facts.method = m_state.selectedPlanId ? enrolment::methodLabel(m_state.paymentMethod) : QString();
        QCoro::Task<money_intents::Answer> request =
            money_intents::sendOrVerify(api, intents.get(), false, QStringLiteral("/api/staff/onboard-client"), intent, body,
                                        desk_money::enrolmentReads(api, body), facts);
        answer = co_await std::move(request);
    }
    // From here the wizard may be gone, but there is no early return for that: the request went
    // out, and its outcome has to reach the desk through the host.
    if (!answer.confirmed()) {
        if (self) {
            self->m_state.busy = false;
            // An unknown outcome makes the next press a verification and keeps the key for it. A
            // definite refusal drops the key, so the next press sends the form as it then stands,
            // under its own key.
            self->m_state.outcomeUnknown = answer.unknown();
            if (!answer.unknown()) self->m_sentIntent.reset();
            self->refreshFrame();
        }
        // Uses the value read at the start, because outcomeUnknown has just been overwritten with
        // the new outcome.
        const QString message = money_intents::unconfirmedMessage(
            answer, verifying, {QStringLiteral("iscrizione"), QStringLiteral("Completa registrazione"), true});
        ToastOptions options = ToastOptions::errorIf(!answer.notApplied());
        options.about = self.data();  // goes with the wizard
        if (host) showAppToast(host.data(), message, options);
        co_return;
    }
    const QJsonObject reply = answer.reply;
    // After a verification the contacts are those of the enrolment sent, since the phone or e-mail
    // in the form may have been edited in the meantime.
    const EnrolmentContacts contacts =
        sent ? EnrolmentContacts{json::textOf(sent->body.value(QLatin1StringView("phone"))), json::textOf(sent->body.value(QLatin1StringView("email")))}
             : formContacts;
    // The member exists now: whatever happened to the wizard, the host shows
    // the credentials, refreshes its lists and offers the receipt.
    if (self) self->m_sentIntent.reset();
    // The wizard closes before the final steps, which work on the host, container, reply and
    // contacts passed to them; nothing after this line may use a member of the wizard.
    if (self) self->closeWizard();
    QCoro::Task<void> finish = finishEnrolmentOnHost(host, container, reply, contacts);
    co_await std::move(finish);
}
