// The renewal sheet itself: the texts it shows, its state and keys, the
// frame with the title bar and the footer of each step, the question on
// closing while the reader waits or a charge is unrecorded, and the opening
// of the sheet. Each step lives in its own part: renewal_sheet_plan.cpp
// (plans, summary, submitting), renewal_sheet_reader.cpp (the card
// terminal), renewal_sheet_checkout.cpp (the checkout link and its QR) and
// renewal_sheet_outcome.cpp (recording the renewal and the outcome views).

#include "widgets/desk/renewal_sheet.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/close_hold.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "services/desk_terminal_wait.h"
#include "services/money_intents.h"
#include "services/owner_service.h"
#include "services/reader_payment_intent.h"
#include "utils/api_error_text.h"
#include "utils/date_format_pref.h"
#include "utils/money.h"
#include "utils/number_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/desk/desk_sheet_frame.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"

#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// ---- Texts ----

QString RenewalSheet::priceLabel(double amount, const QString& currency) {
    // Amounts are compared as whole cents, so the test for a round price is exact: 49.0 becomes
    // 4900, 4900 % 100 is 0 and no decimals are shown, while 49.5 becomes 4950 and keeps two. An
    // amount that centsFromEuros does not read is shown as 0. Other currencies put their
    // upper-cased code in front, as in "USD 49".
    const QString code = currency.toUpper();
    const qint64 cents = money::centsFromEuros(amount).value_or(0);
    if (code == QLatin1String("EUR")) return cents % 100 == 0 ? number_text::wholePrice(cents / 100) : number_text::price(cents);
    if (cents % 100 == 0) return code + QLatin1Char(' ') + QString::number(cents / 100);
    return code + QLatin1Char(' ') + number_text::fixed(double(cents) / 100.0, 2);
}

// A value that is not a number gives an empty text, so a plan without a duration shows none. 1
// gives "Mensile" and 3 gives "3 mesi"; the double goes through clampToInt because JSON numbers
// arrive as doubles and may lie outside the int range.
QString RenewalSheet::durationLabel(const QJsonValue& months) {
    if (!months.isDouble()) return QString();
    const int n = json::clampToInt(months.toDouble());
    if (n == 1) return QStringLiteral("Mensile");
    return QString::number(n) + QStringLiteral(" mesi");
}

// Reads the value in steps, each tried only when the one before failed: date and time with
// milliseconds, date and time without, a plain date, and last the text as it came. An empty or
// non-string value shows "-".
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
    // The day is taken after the change to local time, since it can differ from the one in the
    // text: "2025-06-30T22:30:00Z" read at UTC+2 is 1 July.
    return formatDisplayDate(at.toLocalTime().date());
}

// A method with no label here is shown under its own key, so a new one stays visible instead of
// blank.
QString RenewalSheet::paymentMethodLabel(const QString& method) {
    if (method == QLatin1String("cash")) return QStringLiteral("Contanti");
    if (method == QLatin1String("card")) return QStringLiteral("Carta");
    if (method == QLatin1String("qr")) return QStringLiteral("QR");
    if (method == QLatin1String("terminal")) return QStringLiteral("POS");
    return method;
}

// The reader is tested before Stripe Connect, so an error that mentions both gets the hint about
// the reader. An empty result means there is no hint to show.
QString RenewalSheet::errorHint(const QString& error) {
    const QString lower = error.toLower();
    if (lower.contains(QLatin1String("terminal")) || lower.contains(QLatin1String("pos")))
        return QString::fromUtf8("Configura un lettore POS da Impostazioni → Pagamenti, oppure usa Contanti o QR.");
    if (lower.contains(QLatin1String("connect")) || lower.contains(QLatin1String("palestra non ha")))
        return QStringLiteral("Completa la configurazione Stripe Connect dalle Impostazioni per accettare pagamenti.");
    return QString();
}

// Rethrows the stored exception to get its type back, then takes the first usable text of the
// reply: "detail" as a string, "detail.message", or a body that is itself a string. Failing these,
// a reply still gives its status, such as "Errore del server (HTTP 502)". An HttpError without a
// reply and every other exception fall through to apiErrorText.
QString RenewalSheet::stripeErrorMessage(std::exception_ptr error) {
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, hence the test; a null error
        // goes on to apiErrorText.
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
    // The switch has no default, so a compiler can warn when a new Step is left out; this line
    // only serves values outside the enum.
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
    // The two calls given to the wait hold the service through their own shared_ptr and do not
    // capture the sheet, so they need nothing from it while a request is under way.
    std::shared_ptr<OwnerService> service = m_service;
    m_wait = new DeskTerminalWait([service](QString id) { return service->getTerminalPaymentStatus(id); },
                                  [service](QString id) { return service->cancelTerminalPayment(id); }, this);
    // The callbacks below can run once the sheet is gone. QPointer turns null when the widget is
    // destroyed, so each tests it before touching a member.
    QPointer<RenewalSheet> self(this);
    m_bar = new AppModuleBar(stepTitle(Step::plan), m_clientName, {}, [self] {
        if (!self) return;
        // While a hold is set the press ends here and m_close is not called; the question to the
        // desk comes from the onCloseRefused handler set below.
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
    // At most one unfinished matter is taken up again, in this order: a renewal of unknown
    // outcome, then a card payment, then a link, each tried only if the ones before left their
    // flag unset. All of it comes before the first rebuild, so the sheet opens on the step that
    // was found, and after m_body and m_footer are set, which rebuild needs.
    _resumeUnknownRenewal();
    if (!m_renewUnknown) _resumeCardPayment();
    if (!m_renewUnknown && !m_cardUnknown) _resumeLink();
    rebuild();
    // Both loads are started without being awaited, as a constructor cannot suspend; the first
    // view is therefore built before they have finished.
    _loadPlans();
    _loadPaymentMode();
}

// The client id is part of the name, so pending renewals of two members never share a key: client
// "42" uses "renewal/42" here and "renewal-card/42" for the card payment.
QString RenewalSheet::renewalIntentName() const { return QStringLiteral("renewal/") + m_clientId; }

QString RenewalSheet::cardIntentName() const { return QStringLiteral("renewal-card/") + m_clientId; }

// Clears the sheet's copy and the stored intent together. With only the members reset, the next
// renewalKey() would ask the store again while the old intent was still unresolved there.
void RenewalSheet::dropRenewalKey() {
    m_renewKey.reset();
    m_renewSent.reset();
    m_intents->resolve(renewalIntentName());
}

// The hold is released here as well, because the sheet can be destroyed by a route that does not
// pass through its own close, and a hold should not outlast the sheet that set it.
RenewalSheet::~RenewalSheet() {
    core::holdClose(this, false);
    ++m_qrSeq;
}

QSize RenewalSheet::sizeHint() const { return QSize(px(480), px(640)); }

std::optional<QString> RenewalSheet::paymentIntentId() const { return m_wait->paymentIntentId(); }

// A missing or non-numeric price counts as 0 cents, the same result as a plan priced 0.
qint64 RenewalSheet::planPriceCents(const QJsonObject& plan) const {
    const QJsonValue price = plan.value(QLatin1String("price"));
    return price.isDouble() ? money::centsFromEuros(price.toDouble()).value_or(0) : 0;
}

// The key is fetched on the first call and returned unchanged afterwards, so a renewal that is
// sent again carries the same key until dropRenewalKey clears it.
QString RenewalSheet::renewalKey() {
    // Kept by the session's store, so a reopened sheet or a restarted program finds it.
    if (!m_renewKey) m_renewKey = m_intents->begin(renewalIntentName()).key;
    return *m_renewKey;
}

void RenewalSheet::toast(const QString& text, bool error) {
    QWidget* at = window() ? window() : this;
    showAppToast(at, text, ToastOptions::errorIf(error));
}

// Steps are changed through here because the title, the close hold, the body and the footer are
// all derived in rebuild. Code that sets m_step by itself must call rebuild too, or the old step's
// buttons and hold remain.
void RenewalSheet::setStep(Step step) {
    m_step = step;
    rebuild();
}

// The text is stored before the step changes, since setStep builds the error view at once.
void RenewalSheet::fail(const QString& text) {
    m_error = text;
    setStep(Step::error);
}

// Runs when a close was refused, and asks only if there is something to decide: a card awaited by
// the reader, a charge without its renewal, or a link on show. Staying leaves the sheet as it is;
// leaving first settles the reader, if one is waiting, and then closes.
QCoro::Task<void> RenewalSheet::askToLeave() {
    const bool waiting = m_step == Step::posWaiting && m_wait->paymentIntentId();
    const bool charged = m_chargedIntent.has_value();
    const bool linkShown = m_step == Step::qrWaiting && m_sessionId.has_value();
    // The sheet can be held with nothing to ask, for instance in the processing step or while a
    // payment is being created or cancelled; the close is then refused without a dialog. m_asking
    // keeps repeated close attempts from stacking dialogs.
    if (m_asking || m_cancelling || m_creatingPayment || !(waiting || charged || linkShown)) co_return;
    QPointer<RenewalSheet> self(this);
    m_asking = true;
    // A charge comes before the link: if both are present, the question is about the unrecorded
    // renewal.
    if (linkShown && !waiting && !charged) {
        QCoro::Task<void> asking = askToLeaveLink();
        co_await std::move(asking);
        // The sheet may be destroyed while the dialog is open, so self is tested after each
        // co_await before any member is used.
        if (self) m_asking = false;
        co_return;
    }
    const QString text = waiting ? QStringLiteral("Il terminale sta aspettando la carta. Annullare il pagamento e chiudere?")
                                 : QStringLiteral("Il pagamento è riuscito ma il rinnovo non è registrato. Chiudere comunque?");
    auto* body = ui::text(text, ui::TextStyle::of(13.5, 400, ClientColors::textPrimary()));
    body->setWordWrap(true);
    AppDialogOptions<bool> options;
    // The lambda keeps its own copy of waiting, so the button's words match the question asked
    // even if the step changes meanwhile.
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
    // A dialog dismissed without pressing a button gives no value and counts as staying.
    if (!answer.value_or(false)) co_return;
    if (waiting) {
        // The wait is stopped before the cancel is sent, so it does not go on following the
        // payment at the same time. That is why the refusedPending branch below has to start
        // _followPos again.
        m_wait->stop();
        QCoro::Task<DeskTerminalWait::Cancelled> cancelling = m_wait->cancel();
        const DeskTerminalWait::Cancelled outcome = co_await std::move(cancelling);
        if (!self) co_return;
        // In these three outcomes the money has moved or may still move, so the sheet must not
        // close and the stored card intent is left in place. Any other outcome goes on to end the
        // intent and close.
        if (outcome == DeskTerminalWait::Cancelled::succeeded || outcome == DeskTerminalWait::Cancelled::unsure ||
            outcome == DeskTerminalWait::Cancelled::refusedPending) {
            // The card went through, is going through or the reader did not answer: the sheet stays with what happened.
            if (outcome == DeskTerminalWait::Cancelled::succeeded) {
                // The card was charged before the cancel arrived, so the renewal is recorded for
                // that charge instead of being abandoned, even though the desk had asked to leave.
                QCoro::Task<void> renewing = _renewForCharge();
                co_await std::move(renewing);
            } else if (outcome == DeskTerminalWait::Cancelled::refusedPending) {
                // Set before setStep, which rebuilds the view straight away.
                m_cardBeingCharged = true;
                setStep(Step::posWaiting);
                _followPos();
            } else {
                _cancelUnsure();
                rebuild();
            }
            co_return;
        }
        reader_payment::end(*m_intents, cardIntentName());  // off the reader
    }
    // Also reached when the desk leaves with a charge unrecorded; that path skips the block above,
    // so it ends no stored intent. The hold has to go before m_close, since m_chargedIntent or the
    // reader step had set it.
    core::holdClose(this, false);
    if (m_close) m_close();
}

// Closing while the link is shown: it cannot be cancelled from here, so the
// desk chooses between staying and closing with the link left payable (the
// sheet opened again for the member finds it).
QCoro::Task<void> RenewalSheet::askToLeaveLink() {
    QPointer<RenewalSheet> self(this);
    // Without a client name the sentence still reads well: "riaprendo il rinnovo di questo
    // cliente".
    auto* body = ui::text(linkStillPayableText() + QStringLiteral(" Se chiudi, riaprendo il rinnovo di ") +
                              (m_clientName.isEmpty() ? QStringLiteral("questo cliente") : m_clientName) +
                              QStringLiteral(" ritrovi il link e il suo stato."),
                          ui::TextStyle::of(13.5, 400, ClientColors::textPrimary()));
    body->setObjectName(QStringLiteral("renewalLeaveLinkText"));
    body->setWordWrap(true);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* stay = new AppActionButton(QStringLiteral("Resta sul QR"), [route] { route.pop(false); }, AppActionVariant::primary);
        stay->setObjectName(QStringLiteral("renewalLeaveStay"));
        auto* leave = new AppActionButton(QStringLiteral("Chiudi, il link resta valido"), [route] { route.pop(true); });
        leave->setObjectName(QStringLiteral("renewalLeaveConfirm"));
        return QList<QWidget*>{leave, stay};
    };
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(this, QStringLiteral("Il link resta pagabile"), body, options);
    const std::optional<bool> answer = co_await std::move(dialog);
    // As in askToLeave, a dialog closed without an answer means staying.
    if (!self || !answer.value_or(false)) co_return;
    if (m_step != Step::qrWaiting) co_return;  // paid or ended meanwhile: the sheet shows it
    // Closing here leaves m_intents untouched, in keeping with the promise in the dialog that the
    // link is found again.
    ++m_qrSeq;
    core::holdClose(this, false);
    if (m_close) m_close();
}

// ---- Views ----

void RenewalSheet::rebuild() {
    // Derives everything on show from the current state, so it can be called at any time and as
    // often as needed. The hold comes first and is worked out afresh on each call, which also
    // releases it once its reasons are gone.
    const bool waitingOnReader = m_step == Step::posWaiting && m_wait->paymentIntentId().has_value();
    // A link shown as a QR is closed only once the desk chose what happens to it.
    const bool linkShown = m_step == Step::qrWaiting && m_sessionId.has_value();
    // Each of these is a moment when closing could lose track of money. Whoever changes one of
    // these fields has to call rebuild, or the hold no longer matches the state.
    const bool hold = waitingOnReader || linkShown || m_chargedIntent.has_value() || m_step == Step::processing || m_cancelling ||
                      m_creatingPayment;
    core::holdClose(this, hold);
    if (hold) {
        QPointer<RenewalSheet> self(this);
        core::onCloseRefused(this, [self] {
            if (self) self->askToLeave();
        });
    }
    // On the error step an unknown outcome gets its own title: "Rinnovo non riuscito" would claim
    // a failure while the renewal or the charge may have gone through.
    if (auto* bar = dynamic_cast<AppModuleBar*>(m_bar)) {
        if (QLabel* title = bar->titleLabel())
            title->setText(m_step == Step::error && (m_renewUnknown || m_cardUnknown) ? money_intents::unknownTitle() : stepTitle(m_step));
    }
    // A dynamic property, so the current step can be read from outside through
    // QObject::property("step").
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
    // Returns an empty widget and not null, as rebuild adds the result to the layout without
    // testing it.
    return new QWidget();
}

void RenewalSheet::buildFooter() {
    ui::clear(m_footer);
    QPointer<RenewalSheet> self(this);
    // The two helpers capture by reference because they are used only during this call. The press
    // handlers run later, so they hold self by value.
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
        // toSummary needs a chosen plan, so "Avanti" stays disabled until there is one; choosing a
        // plan must therefore refresh the footer.
        next->setEnabledOverride(m_selectedPlan.has_value());
        m_footer->addWidget(next);
        break;
    }
    case Step::summary: {
        m_footer->addWidget(button(QStringLiteral("Indietro"), QStringLiteral("renewalBack"), AppActionVariant::neutral, [self] {
                                // Going back is ignored while the renewal is being submitted, so
                                // the plan cannot change under a request already on its way.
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
        // Shown only while the state of the payment is unverified. With an error text set the
        // button reads as verifying an unknown outcome, otherwise as simply looking again; both
        // call _checkAgain.
        if (m_unverified)
            m_footer->addWidget(button(m_error ? money_intents::verifyLabel() : QStringLiteral("Controlla di nuovo"),
                                       QStringLiteral("renewalCheckAgain"), AppActionVariant::primary, [self] {
                                           if (self) self->_checkAgain();
                                       }));
        break;
    }
    case Step::qrWaiting: {
        // The link cannot be cancelled from here: this only leaves the QR (the link is read first).
        m_footer->addStretch();
        // Shares the object name of the reader's cancel button, though it reads "Indietro" and
        // calls _cancelQrCheckout; a lookup by name finds whichever belongs to the current step.
        m_footer->addWidget(button(QStringLiteral("Indietro"), QStringLiteral("renewalCancelPayment"), AppActionVariant::neutral, [self] {
            if (self) self->_cancelQrCheckout();
        }));
        break;
    }
    // No buttons while the renewal is being processed; rebuild holds the sheet during this step
    // too.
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
                                // The error step can be reached with a card already charged.
                                // m_chargedIntent then keeps the hold, and this press leads to the
                                // question instead of closing.
                                if (core::refuseCloseIfHeld(self)) return;
                                if (self->m_close) self->m_close();
                            }),
                            1);
        // With an unknown outcome the button verifies instead of trying again, since a second
        // attempt could charge or renew twice. The renewal is checked before the card, the same
        // order as in the constructor; _retry runs only when neither is open.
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
    // The builder copies the texts and onDone but keeps only a pointer to the container, which
    // must outlive the sheet.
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
    // Finishes when the sheet is closed. Its result is dropped, so a caller that needs to know
    // about a renewal has to pass onDone.
    co_await std::move(sheet);
}
