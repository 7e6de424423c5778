// A trainer's plans on the public profile: the loads (each applies only its
// newest answer), the plans dialog, the card checkout of a plan with the
// consent sheet after it, cancelling at the end of the paid period and
// resuming.

#include "screens/profiles/user_profile_screen.h"
#include "core/json.h"
#include "widgets/card_payments/trainer_plan_purchase.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/client_service.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/account/consent_dialog.h"
#include "widgets/layout.h"
#include "widgets/card_payments/purchase_flow.h"
#include "widgets/card_payments/service_fee_summary.h"
#include "widgets/library/trainer_plans_list.h"
#include "services/money_intents.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace {

inline QLatin1StringView uppL1(const char* s) { return QLatin1StringView(s); }

// Takes a JSON string or number, so an id may arrive as either: 42 and "42" both give "42". Null,
// a missing key, a bool, an array or an object gives an empty string, which callers read as "not
// there".
QString uppText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble());
    return {};
}

// The lambdas handed to the flows are made here, outside the coroutines
// (GCC mis-handles captured guards of lambdas made inside a coroutine body).
std::function<QWidget*(const DialogRoute<bool>&)> plansDialogBuilder(UserProfileScreen* page, QString title,
                                                                    QList<QJsonObject> offerings, QList<QJsonObject> subs) {
    QPointer<UserProfileScreen> self(page);
    // Title, plans and subscriptions are copied into the closure, so an open dialog shows the
    // lists as they stood when it was opened; a load that lands meanwhile does not change it.
    return [self, title, offerings, subs](const DialogRoute<bool>& route) -> QWidget* {
        TrainerPlansList::Actions actions;
        // The plans dialog is dismissed before the flow starts, because subscribeToOffering()
        // opens dialogs of its own on the page. Cancel and resume below keep the same order. The
        // page may be gone when a button fires, hence the test of `self`.
        actions.subscribe = [self, route](const QJsonObject& offering) {
            route.dismiss();
            if (self) platform::runDetached(self->subscribeToOffering(offering));
        };
        actions.cancel = [self, route](const QJsonObject& subscription) {
            route.dismiss();
            if (self) platform::runDetached(self->cancelTrainerSub(subscription));
        };
        actions.resume = [self, route](const QJsonObject& subscription) {
            route.dismiss();
            if (self) platform::runDetached(self->resumeTrainerSub(subscription));
        };
        auto* list = new TrainerPlansList(offerings, subs, user_profile::formatPeriodEnd, actions);
        AppDialogBoxOptions options;
        options.maxWidth = 440;
        auto* box = new AppDialogBox(title, list, options);
        box->setObjectName(QStringLiteral("trainerPlansDialog"));
        return box;
    };
}

// The arguments are taken by value so that they live in the coroutine frame; the closure that
// starts this may be gone before the consent dialog closes. No choice, or one without scopes, ends
// it without a grant, and the purchase stands either way.
QCoro::Task<void> grantAfterPurchase(QPointer<UserProfileScreen> page, QString trainerName, QString trainerId,
                                     core::ProviderContainer* container) {
    if (!page) co_return;
    const std::optional<ConsentChoice> choice = co_await showConsentDialog(page, trainerName, QStringLiteral("trainer"));
    if (!page || !choice || choice->scopes.isEmpty()) co_return;
    const std::shared_ptr<ClientService> svc = container->read(clientServiceProvider);
    // The outcome leaves the handler as a flag, and the page is tested again below, as it may have
    // closed during the request. The toast says first that the subscription is active, so a failed
    // consent is not read as a failed purchase.
    bool failed = false;
    try {
        co_await svc->grantConsent(trainerId, choice->scopes, choice->textVersion);
    } catch (...) {
        failed = true;
    }
    if (failed && page)
        showAppToast(page, AppLang::t(QStringLiteral("Iscrizione attiva, ma non sono riuscito a registrare il consenso. "
                                                     "Riprova da Impostazioni → Gestione Consensi.")), ToastOptions::errorIf(true));
}

// The container is held as a plain pointer and must outlive the closure. The two reloads and the
// consent step are started one after the other without waiting, so consent can be asked for while
// the plans are still being read again.
std::function<void()> uppPurchaseDone(UserProfileScreen* page, QString trainerName, QString trainerId, core::ProviderContainer* container) {
    QPointer<UserProfileScreen> self(page);
    return [self, trainerName, trainerId, container] {
        if (!self) return;
        platform::runDetached(self->loadOfferings());
        platform::runDetached(self->loadActiveSub());
        platform::runDetached(grantAfterPurchase(self, trainerName, trainerId, container));
    };
}

std::function<void()> uppCancelDone(UserProfileScreen* page) {
    QPointer<UserProfileScreen> self(page);
    return [self] {
        if (!self) return;
        platform::runDetached(self->loadActiveSub());
        platform::runDetached(self->loadOfferings());
    };
}

// The lambda is no coroutine itself: it returns the service's task, and the request is made when
// the cancel flow calls it. The shared pointer keeps the service alive as long as the closure
// exists.
std::function<QCoro::Task<void>()> uppCancelStep(std::shared_ptr<ClientService> service, QString id) {
    return [service, id]() -> QCoro::Task<void> { return service->cancelTrainerSubscription(id); };
}

// The first button pops false, the second true. The callers compare the optional answer with `!=
// true`, so an answer without a value counts as a refusal just as false does. The object name goes
// to the confirming button.
std::function<QList<QWidget*>(const DialogRoute<bool>&)> uppTwoActions(QString no, QString yes, AppActionVariant yesVariant, QString yesName) {
    return [no, yes, yesVariant, yesName](const DialogRoute<bool>& route) {
        auto* back = new AppActionButton(no, [route] { route.pop(false); }, AppActionVariant::neutral);
        auto* go = new AppActionButton(yes, [route] { route.pop(true); }, yesVariant);
        go->setObjectName(yesName);
        return QList<QWidget*>{back, go};
    };
}

}  // namespace

QCoro::Task<void> UserProfileScreen::loadOfferings() {
    // Each call takes the next number. If loads 1 and 2 overlap, the member holds 2, so the answer
    // to 1 fails the test below whenever it arrives. A failed load is swallowed, and the plans
    // known so far stay.
    const quint64 generation = ++m_offeringsGeneration;
    QPointer<UserProfileScreen> self(this);
    // Held in the coroutine frame, the shared pointer keeps the service alive through the wait
    // even if the page is destroyed meanwhile.
    const std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    try {
        const QList<QJsonObject> list = co_await service->getTrainerPublicOfferings(m_userId);
        // Only the newest load lands: an older answer would show a stale list.
        if (!self || generation != self->m_offeringsGeneration) co_return;
        // The header depends on the plans only through the hasPlans flag of infoCard(), so it is
        // rebuilt when the list turns from empty to filled or back: 0 to 3 plans rebuilds it, 3 to
        // 2 does not. The dialog reads m_offerings when it opens.
        const bool hadPlans = !self->m_offerings.isEmpty();
        self->m_offerings = list;
        if (hadPlans != !list.isEmpty()) self->rebuildHeader();
    } catch (...) {
    }
}

QCoro::Task<void> UserProfileScreen::loadActiveSub() {
    const quint64 generation = ++m_subsGeneration;
    QPointer<UserProfileScreen> self(this);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        const QList<QJsonObject> list = co_await service->getActiveTrainerSubscriptions();
        if (!self) co_return;
        // Stands before the generation test, so an answer overtaken by a newer load still reaches
        // the money intents; only the page's own copy is limited to the newest. The page must be
        // alive, as the container is reached through it.
        trainer_plan_purchase::settleRunning(*self->m_container.read(moneyIntentsProvider), list);
        if (generation != self->m_subsGeneration) co_return;
        self->m_activeSubs = list;
    } catch (...) {
    }
}

QCoro::Task<void> UserProfileScreen::showOfferingsSheet() {
    if (m_offerings.isEmpty() || !m_profile) co_return;
    QPointer<UserProfileScreen> self(this);
    // "name", else (missing) the username; an empty name names nobody.
    const QJsonValue nameValue = m_profile->value(uppL1("name"));
    const QString shownName = nameValue.isNull() || nameValue.isUndefined() ? uppText(m_profile->value(uppL1("username")))
                                                                            : uppText(nameValue);
    const QString title = shownName.isEmpty() ? AppLang::t(QStringLiteral("Piani disponibili"))
                                              : AppLang::tArgs(QStringLiteral("Piani di {n}"), {{QStringLiteral("n"), shownName}});
    std::function<QWidget*(const DialogRoute<bool>&)> build = plansDialogBuilder(this, title, m_offerings, m_activeSubs);
    co_await showAppDialogBox<bool>(this, build);
}

// The offering is taken by value because the plans dialog it came from is already dismissed. The
// alongside question, the confirmation and the checkout are awaited in turn, and after each of the
// first two the page is tested before a member is touched.
QCoro::Task<void> UserProfileScreen::subscribeToOffering(QJsonObject offering) {
    QPointer<UserProfileScreen> self(this);
    const bool alongside = co_await confirmAlongsideOtherPlans(this, m_container, m_activeSubs, user_profile::formatPeriodEnd, offering);
    if (!self || !alongside) co_return;
    const QString planName = uppText(offering.value(uppL1("title"))).isEmpty() ? AppLang::t(QStringLiteral("Piano"))
                                                                                 : uppText(offering.value(uppL1("title")));
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(14));
    QLabel* question = ui::text(QStringLiteral("Vuoi iscriverti al piano \"") + planName + QStringLiteral("\"?"),
                                ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()));
    // The plan's title is free text; without this a QLabel would guess the format and could render
    // tags found in it.
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    column->addWidget(question);
    ServiceFeeConfig fee;
    // A missing or non-numeric price reads as 0. The scaling needs rounding: 19.99 * 100 is
    // 1998.9999999999998 in doubles, which becomes 1999 cents, where a cast would cut it to 1998.
    const double price = offering.value(uppL1("price")).toDouble(0);
    // Cents; a price no whole number of cents holds is none (0).
    fee.amountCents = json::roundedInt64(price * 100).value_or(0);
    fee.professionalId = m_userId;
    fee.priceLabel = QStringLiteral("Piano");
    fee.showPriceRow = true;
    fee.kind = QStringLiteral("trainer_plan");
    column->addWidget(new ServiceFeeSummary(m_container, fee));
    AppDialogOptions<bool> options;
    options.actionsBuilder = uppTwoActions(AppLang::t(QStringLiteral("Annulla")), AppLang::t(QStringLiteral("Conferma")),
                                        AppActionVariant::primary, QStringLiteral("trainerPlanConfirm"));
    const QString dialogTitle = AppLang::t(QStringLiteral("Conferma iscrizione"));
    const std::optional<bool> answer = co_await showAppDialog<bool>(this, dialogTitle, body, std::move(options));
    if (!self || answer != true) co_return;

    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString offeringId = uppText(offering.value(uppL1("id")));
    KeptCheckout checkout = trainer_plan_purchase::checkout(m_container, offeringId);
    CheckPaid check = trainer_plan_purchase::paidCheck(service, offeringId);
    // The profile is read after the dialogs, so a reload meanwhile counts. The dereference in the
    // last branch is reached only if the first read gave text, which needs a profile.
    const QString trainerName = uppText(m_profile ? m_profile->value(uppL1("username")) : QJsonValue()).isEmpty()
                                    ? QStringLiteral("Trainer")
                                    : uppText(m_profile->value(uppL1("username")));
    std::function<void()> onSuccess = uppPurchaseDone(this, trainerName, m_userId, &m_container);
    const QString buttonLabel = AppLang::t(QStringLiteral("Vai al mio piano"));
    const QString message = AppLang::tArgs(QStringLiteral("Sei iscritto a \"{p}\". Buon allenamento!"), {{QStringLiteral("p"), planName}});
    const QString successTitle = AppLang::t(QStringLiteral("Iscrizione attiva!"));
    co_await runKeptPurchase(this, checkout, buttonLabel, message, successTitle, check, onSuccess);
}

QCoro::Task<void> UserProfileScreen::cancelTrainerSub(QJsonObject subscription) {
    QPointer<UserProfileScreen> self(this);
    // Only a JSON true counts; a missing, null or string value goes on to the dialog.
    if (subscription.value(uppL1("cancel_at_period_end")) == QJsonValue(true)) {
        showAppToast(this, AppLang::t(QStringLiteral("Cancellazione già programmata.")));
        co_return;
    }
    // Empty when the stamp is missing or unreadable; the dialog text and the success text then
    // both speak of the end of the paid period without naming a day.
    const std::optional<QString> end = user_profile::formatPeriodEnd(uppText(subscription.value(uppL1("current_period_end"))));
    const QString text =
        end ? QStringLiteral("Manterrai accesso al piano fino al ") + *end +
                  QStringLiteral(". Dopo quella data l'iscrizione si chiuderà e non verrai più addebitato.")
            : QStringLiteral("Manterrai accesso fino alla fine del periodo già pagato. Dopo quella data l'iscrizione si chiuderà e "
                             "non verrai più addebitato.");
    QLabel* content = ui::text(text, ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()));
    content->setWordWrap(true);
    AppDialogOptions<bool> options;
    options.actionsBuilder = uppTwoActions(AppLang::t(QStringLiteral("Indietro")), AppLang::t(QStringLiteral("Conferma annullamento")),
                                        AppActionVariant::danger, QStringLiteral("trainerPlanCancelConfirm"));
    const QString title = AppLang::t(QStringLiteral("Annulla iscrizione"));
    const std::optional<bool> answer = co_await showAppDialog<bool>(this, title, content, std::move(options));
    if (!self || answer != true) co_return;
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString id = uppText(subscription.value(uppL1("id")));
    std::function<void()> done = uppCancelDone(this);
    std::function<QCoro::Task<void>()> cancel = uppCancelStep(service, id);
    const QString busy = AppLang::t(QStringLiteral("Annullamento in corso"));
    const QString success = end ? QStringLiteral("Avrai accesso al piano fino al ") + *end + QStringLiteral(". Dopo quella data non verrai più addebitato.")
                                : AppLang::t(QStringLiteral("Avrai accesso fino alla fine del periodo pagato."));
    const QString successTitle = AppLang::t(QStringLiteral("Cancellazione programmata"));
    co_await runCancelFlow(this, done, cancel, busy, success, successTitle);
}

QCoro::Task<void> UserProfileScreen::resumeTrainerSub(QJsonObject subscription) {
    QPointer<UserProfileScreen> self(this);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    std::exception_ptr failure;
    try {
        co_await service->resumeTrainerSubscription(uppText(subscription.value(uppL1("id"))));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        // The explanation found by apiErrorDetail() goes first; without one the general text is
        // shown.
        const std::optional<QString> detail = apiErrorDetail(failure);
        showAppToast(self, detail ? *detail : AppLang::t(QStringLiteral("Non sono riuscito a riattivarlo. Riprova.")),
                     ToastOptions::errorIf(true));
        co_return;
    }
    showAppToast(self, AppLang::t(QStringLiteral("Piano riattivato: si rinnova come prima.")));
    // The cached subscriptions may still carry the planned end. Without this reload a later
    // cancellation from the plans dialog would stop at the "already scheduled" toast.
    platform::runDetached(self->loadActiveSub());
}
