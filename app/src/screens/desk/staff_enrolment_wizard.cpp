// The desk's enrolment wizard, its frame and flow: the bar, the step bars
// and the footer, the step shown ("Avanti", "Indietro"), the close held
// while something is typed, the card of an unsettled sending with its
// "Verifica", the pieces every step uses (the account picker, the search
// line and its runner, the failed-read line, the payment method tiles, the
// birth date picker, the phone hand-off's toasts), the former members'
// search and the opening as a sheet. The steps are in the other parts of
// the class: staff_enrolment_wizard_identity.cpp (photo, identity, card
// data), staff_enrolment_wizard_document.cpp (waiver or certificate),
// staff_enrolment_wizard_plan.cpp (plan, summary, submission) and
// staff_day_pass_steps.cpp (day mode).

#include "screens/desk/staff_enrolment_wizard.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/close_hold.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/session_providers.h"
#include "providers/staff_data_providers.h"
#include "screens/desk/desk_money_checks.h"
#include "screens/desk/staff_enrolment_dialogs.h"
#include "screens/desk/staff_enrolment_pieces.h"
#include "services/api_client.h"
#include "services/money_intents.h"
#include "services/staff_day_pass.h"
#include "services/staff_enrolment.h"
#include "services/staff_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/kit_accessible.h"
#include "widgets/client_record/anagrafica_form_widgets.h"
#include "widgets/date_picker.h"
#include "widgets/client_record/phone_handoff.h"
#include "widgets/desk/unconfirmed_notice.h"
#include "widgets/desk_prompts.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/desk/money_outcome_prompt.h"
#include "widgets/overlay_route.h"
#include "widgets/tinted_box.h"

#include <QDate>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QHash>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

using enrol_ui::enrolChoiceTile;
using enrol_ui::enrolDate;
using enrol_ui::enrolField;
using enrol_ui::enrolNote;

namespace {

// The step bars: up to the current one in the accent colour.
class EnrolStepBars : public QWidget {
public:
    EnrolStepBars() {
        setObjectName(QStringLiteral("enrolStepBars"));
        setFixedHeight(px(3));
    }
    // Takes the zero-based current step and repaints. refreshFrame() calls this on each redraw, so
    // a change of mode, which changes the number of bars, needs no new widget.
    void set(int count, int current) {
        m_count = count;
        m_current = current;
        update();
    }
    int current() const { return m_current; }

protected:
    void paintEvent(QPaintEvent*) override {
        // The count is 0 until the first refreshFrame(); leaving here also keeps the division
        // below from dividing by zero.
        if (m_count <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Each step gets an equal slot and its bar is inset by px(2) on both sides. With px()
        // unscaled, a width of 520 and five steps give slots of 104 and bars of 100 starting at 2,
        // 106, 210 and so on.
        const double w = double(width()) / m_count;
        for (int i = 0; i < m_count; ++i) {
            const QRectF r(i * w + px(2), 0, w - px(4), height());
            p.setPen(Qt::NoPen);
            // The comparison includes the current step: at index 2 of five, bars 0, 1 and 2 are
            // accented and the last two stay faint.
            p.setBrush(i <= m_current ? AppColors::primary() : ClientColors::inkA(0.14));
            p.drawRoundedRect(r, 1.5, 1.5);
        }
    }

private:
    int m_count = 0;
    int m_current = 0;
};


}  // namespace

// Builds the fixed frame once (bar, notice slot, shortcuts, step bars, scroll area, footer); only
// the page inside the scroll area is replaced afterwards. The order matters at the end: the held
// sending is picked up before the notice is drawn, and rebuild() needs every frame widget to
// exist.
ClientRegistrationWizard::ClientRegistrationWizard(QWidget* host, core::ProviderContainer& container,
                                                   const std::optional<QJsonObject>& prefill, QWidget* parent)
    : QWidget(parent), m_host(host), m_container(container) {
    setObjectName(QStringLiteral("enrolmentWizard"));
    // Applied before anything is drawn, so the first rebuild() already shows the prefilled values.
    if (prefill) enrolment::applyPrefill(m_state, *prefill);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, px(16));
    column->setSpacing(px(10));
    // The callbacks below are kept by child widgets and may start work that outlasts the wizard.
    // They hold a QPointer, which turns null on destruction, instead of a bare this.
    QPointer<ClientRegistrationWizard> self(this);
    // The close control goes straight to closeWizard() without the question askBeforeClosing()
    // puts for a refused close; it does nothing while a request or a check is running.
    auto* bar = new AppModuleBar(QStringLiteral("Registra cliente"), QString(), {}, [self] {
        // Not while a day pass or an enrolment is on the wire.
        if (self && !self->m_state.busy && !self->m_verifying) self->closeWizard();
    });
    bar->setObjectName(QStringLiteral("enrolBar"));
    m_title = bar->titleLabel();
    column->addWidget(bar);
    m_unsettledSlot = new QVBoxLayout();
    m_unsettledSlot->setContentsMargins(px(22), 0, px(22), 0);
    column->addLayout(m_unsettledSlot);
    // Built once and kept outside the scrolled page, so rebuild() never replaces it;
    // refreshFrame() hides it in day mode.
    m_shortcuts = buildShortcuts();
    column->addWidget(m_shortcuts);
    auto* indicator = new QVBoxLayout();
    indicator->setContentsMargins(px(22), 0, px(22), 0);
    indicator->setSpacing(px(6));
    m_indicator = new EnrolStepBars();
    indicator->addWidget(m_indicator);
    m_stepTitle = ui::text(QString(), ui::TextStyle::of(12, 600, ClientColors::textSecondary()));
    m_stepTitle->setObjectName(QStringLiteral("enrolStepTitle"));
    indicator->addWidget(m_stepTitle);
    column->addLayout(indicator);
    m_scroll = new QScrollArea();
    m_scroll->setObjectName(QStringLiteral("enrolScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The steps scroll: on a short window the footer stays in view.
    m_scroll->setMinimumHeight(px(160));
    ui::clearScrollBackground(m_scroll);
    column->addWidget(m_scroll, 1);
    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(px(24), 0, px(24), 0);
    m_back = new AppActionButton(QStringLiteral("Indietro"), [self] {
        if (self) self->back();
    });
    m_back->setObjectName(QStringLiteral("enrolBack"));
    footer->addWidget(m_back);
    footer->addStretch();
    // The action is chosen from the state at the time of the tap, not when the button is built.
    // The conditions match those that pick the label in refreshFrame(), so a change to one needs
    // the same change in the other.
    m_forward = new AppActionButton(QStringLiteral("Avanti"), [self] {
        if (!self) return;
        if (self->m_state.dayMode && self->m_state.step == enrolment::kDayPayment)
            platform::runDetached(self->submitDayPass());
        else if (!self->m_state.dayMode && self->m_state.step == enrolment::kSummary)
            platform::runDetached(self->submit());
        else
            self->next();
    }, AppActionVariant::primary);
    m_forward->setObjectName(QStringLiteral("enrolForward"));
    m_forward->setMinimumWidth(px(96));
    footer->addWidget(m_forward);
    column->addLayout(footer);
    {
        // A held day pass is looked for first and an enrolment only when there is none, so the
        // wizard deals with one unsettled sending at a time.
        const std::shared_ptr<MoneyIntentStore> intents = container.read(moneyIntentsProvider);
        std::optional<MoneyIntentStore::Intent> held = intents->unsettled(QStringLiteral("daypass/"));
        if (!held) held = intents->unsettled(QStringLiteral("enrolment/"));
        // The name's prefix later tells a day pass from an enrolment, the key identifies the
        // sending and the body supplies the person's name and contacts. The whole intent is kept
        // as well, for the fields not copied out here.
        if (held) {
            m_unsettled = held->name;
            m_unsettledKey = held->key;
            m_unsettledBody = held->body;
            m_unsettledHeld = held;
        }
    }
    // Draws the notice and, through changed(), sets the first close hold.
    refreshUnsettled();
    rebuild();
    // QCoro tasks run at once up to their first suspension, so these reads start only after the
    // frame and the first page exist.
    platform::runDetached(loadPlans());
    platform::runDetached(loadOffers());
    platform::runDetached(loadWaiverTemplate());
}

// Marks the wizard closed so that a changed() reached during teardown computes no hold.
ClientRegistrationWizard::~ClientRegistrationWizard() { m_closed = true; }

// The function is stored, not its result: it is called again at each size query. updateGeometry()
// tells the parent layout that the earlier hints no longer count.
void ClientRegistrationWizard::setWantedHeight(std::function<int()> height) {
    m_wantedHeight = std::move(height);
    updateGeometry();
}

// Answering true once a wanted height is set makes layouts ask heightForWidth(), where the
// function is evaluated, even if nothing in the wizard's own layout depends on the width.
bool ClientRegistrationWizard::hasHeightForWidth() const { return m_wantedHeight || QWidget::hasHeightForWidth(); }

int ClientRegistrationWizard::heightForWidth(int width) const {
    const int own = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height();
    // The wanted height is a floor, not a cap: with 480 wanted, a layout needing 430 gives 480,
    // while one needing 600 stays at 600.
    return m_wantedHeight ? std::max(own, m_wantedHeight()) : own;
}

QSize ClientRegistrationWizard::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    // Applies the same floor as heightForWidth(), so both size queries agree.
    if (m_wantedHeight) hint.setHeight(std::max(hint.height(), m_wantedHeight()));
    return hint;
}

void ClientRegistrationWizard::toast(const QString& text, bool error) {
    // Toasts go on the host so that they can outlast the sheet; the wizard itself is used only
    // when the host is gone.
    QWidget* at = m_host ? m_host.data() : this;
    // A failure is about this wizard: it goes with it, so the wizard opened
    // again never shows it behind its own state.
    ToastOptions options = ToastOptions::errorIf(error);
    if (error) options.about = this;
    showAppToast(at, text, options);
}

// Recomputes the close hold from the current state, releasing it as well as setting it. It has to
// run after each change to the typed input, m_state.busy, m_verifying or m_closed, otherwise the
// hold reflects the earlier state.
void ClientRegistrationWizard::changed() {
    // A tap outside or a drag would lose what was typed: ask first. While a
    // money request is on the wire nothing closes the wizard.
    const bool held = (enrolment::hasInput(m_state) || m_state.busy || m_verifying) && !m_closed;
    core::holdClose(this, held);
    if (held) {
        QPointer<ClientRegistrationWizard> self(this);
        core::onCloseRefused(this, [self] {
            if (self) platform::runDetached(self->askBeforeClosing());
        });
    }
}

QCoro::Task<void> ClientRegistrationWizard::askBeforeClosing() {
    // m_asking keeps repeated taps outside from stacking dialogs. While a request or a check runs
    // no question is put at all, so the refused close simply has no effect.
    if (m_asking || m_state.busy || m_verifying) co_return;
    m_asking = true;
    QPointer<ClientRegistrationWizard> self(this);
    ConfirmDialogOptions options;
    options.confirmLabel = QStringLiteral("Chiudi");
    options.cancelLabel = QStringLiteral("Continua");
    options.danger = true;
    QCoro::Task<std::optional<bool>> ask = showConfirmDialog(this, QStringLiteral("Chiudere la registrazione?"),
                                                             QStringLiteral("I dati inseriti andranno persi."), options);
    const std::optional<bool> yes = co_await std::move(ask);
    // The wizard can be destroyed while the dialog is open; the members below may be touched only
    // after this check.
    if (!self) co_return;
    // Cleared before the answer is looked at, so after "Continua" the next refused close can ask
    // again.
    m_asking = false;
    // A dialog dismissed without a choice gives no value and counts as staying.
    if (yes && *yes) closeWizard();
}

// Draws the notice anew from m_unsettled, m_unsettledBody and m_verifying. It starts with
// changed() because m_verifying is part of the close hold, so callers set their flags first and
// then call this.
void ClientRegistrationWizard::refreshUnsettled() {
    changed();
    // Emptied before the early return, so a sending that has been settled loses its card.
    ui::clear(m_unsettledSlot);
    if (!m_unsettled) return;
    const QJsonObject& sent = m_unsettledBody;
    // Trimming covers a missing name: with only a last name the leading space goes, and with
    // neither the result is empty and the " per " part is left out.
    const QString who = QString(json::textOf(sent.value(QLatin1StringView("first_name"))) + QLatin1Char(' ') +
                                json::textOf(sent.value(QLatin1StringView("last_name"))))
                            .trimmed();
    const bool day = m_unsettled->startsWith(QLatin1String("daypass/"));
    const QString what = day ? QStringLiteral("Un ingresso giornaliero") : QStringLiteral("Un'iscrizione");
    // The endings follow the Italian gender of the subject: "Un ingresso giornaliero ... è stato
    // inviato ... registrato ... pagato" against "Un'iscrizione ... è stata inviata ... registrata
    // ... pagata".
    const QString text = what + (who.isEmpty() ? QString() : QStringLiteral(" per ") + who) +
                         QStringLiteral(" è stat") + (day ? QStringLiteral("o") : QStringLiteral("a")) +
                         QStringLiteral(" inviat") + (day ? QStringLiteral("o") : QStringLiteral("a")) +
                         QStringLiteral(" senza risposta. Premi «Verifica» per sapere se è registrat") +
                         (day ? QStringLiteral("o") : QStringLiteral("a")) + QStringLiteral(" (non verrà pagat") +
                         (day ? QStringLiteral("o") : QStringLiteral("a")) + QStringLiteral(" due volte).");
    QPointer<ClientRegistrationWizard> self(this);
    m_unsettledSlot->addWidget(buildUnconfirmedNotice(QStringLiteral("enrolUnconfirmed"), text, m_verifying, [self] {
        if (self) platform::runDetached(self->verifyUnsettled());
    }));
}

bool ClientRegistrationWizard::refusedWhileUnsettled() {
    if (!m_unsettled) return false;
    toast(money_intents::unknownTitle() + QStringLiteral(": premi prima «Verifica» per l'invio precedente."), true);
    return true;
}

// Asks what became of the held sending, updates the notice and then either explains the outcome in
// a toast or finishes as the original reply would have. Everything needed after the wait is copied
// into locals first, because the wizard may be gone by then.
QCoro::Task<void> ClientRegistrationWizard::verifyUnsettled() {
    // A second press while a check is running does nothing.
    if (!m_unsettled || m_verifying) co_return;
    QPointer<ClientRegistrationWizard> self(this);
    QPointer<QWidget> host = m_host;
    // A reference taken out of the wizard, so that finishing on the host needs no member access;
    // the container itself has to outlive this coroutine.
    core::ProviderContainer& container = m_container;
    const QString intent = *m_unsettled;
    const bool day = intent.startsWith(QLatin1String("daypass/"));
    const std::shared_ptr<MoneyIntentStore> intents = container.read(moneyIntentsProvider);
    const QJsonObject sent = m_unsettledBody;
    // Set before the redraw, so the notice is built in its checking state and the close hold is
    // already on when the read starts.
    m_verifying = true;
    refreshUnsettled();
    // Starts from the whole intent as it was held, so its other fields survive, and then sets
    // name, key and body from the wizard's own copies.
    MoneyIntentStore::Intent kept = m_unsettledHeld.value_or(MoneyIntentStore::Intent());
    kept.name = intent;
    kept.key = m_unsettledKey;
    kept.body = sent;
    const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
    QCoro::Task<money_intents::Answer> reading =
        verifyOrAsk(this, intents, kept, day ? desk_money::dayPassReads(api, sent) : desk_money::enrolmentReads(api, sent),
                    day ? desk_money::dayPassQuestion(sent) : desk_money::enrolmentQuestion(sent));
    money_intents::Answer answer = co_await std::move(reading);
    // An answer confirmed by reading the backend is reshaped, with the help of the body that was
    // sent, into the form of a sending's reply, so the finishing code below handles both origins
    // alike.
    if (answer.confirmed() && answer.fromReads) answer.reply = day ? desk_money::dayPassReply(answer.reply, sent)
                                                                  : desk_money::enrolmentReply(answer.reply, sent);
    // Only an unknown outcome keeps m_unsettled, and with it the notice and its "Verifica".
    // Confirmed or not applied, the matter is settled and new sendings are no longer refused on
    // its account.
    if (self) {
        m_verifying = false;
        if (!answer.unknown()) m_unsettled.reset();
        refreshUnsettled();
    }
    // Two outcomes arrive here: not applied, shown as a plain toast, and still unknown, shown as
    // an error. Neither closes the wizard.
    if (!answer.confirmed()) {
        const QString message = money_intents::unconfirmedMessage(
            answer, true,
            day ? money_intents::ActionWords{QStringLiteral("ingresso"), QStringLiteral("Registra ingresso"), false}
                : money_intents::ActionWords{QStringLiteral("iscrizione"), QStringLiteral("Completa registrazione"), true});
        ToastOptions options = ToastOptions::errorIf(!answer.notApplied());
        options.about = self.data();  // goes with the wizard
        if (host) showAppToast(host.data(), message, options);
        co_return;
    }
    // Recorded: what the first sending would have shown, on the host.
    if (self && !m_closed) closeWizard();
    // From here on only locals are used, since popping the sheet may destroy the wizard while the
    // dialogs on the host are still to come.
    if (day) {
        const QString fullName = QString(json::textOf(sent.value(QLatin1StringView("first_name"))) + QLatin1Char(' ') +
                                         json::textOf(sent.value(QLatin1StringView("last_name"))))
                                     .trimmed();
        QCoro::Task<void> finish = finishDayPassOnHost(host, container, answer.reply, fullName);
        co_await std::move(finish);
        co_return;
    }
    // The contacts come from the body that was sent, not from m_state, which may by now describe
    // another person.
    const EnrolmentContacts contacts{json::textOf(sent.value(QLatin1StringView("phone"))), json::textOf(sent.value(QLatin1StringView("email")))};
    QCoro::Task<void> finish = finishEnrolmentOnHost(host, container, answer.reply, contacts);
    co_await std::move(finish);
}

// Closes without asking. m_closed is set first so that a later changed() cannot put the hold back,
// and the hold is lifted before the pop so that it does not stand in the way of this close.
void ClientRegistrationWizard::closeWizard() {
    m_closed = true;
    core::holdClose(this, false);
    OverlayRoute::pop(this);
}

// Brings everything around the page in line with m_state: bars, titles, shortcuts and footer. It
// does not touch the page itself, so it can run without losing focus or scroll position, and it
// ends by refreshing the close hold.
void ClientRegistrationWizard::refreshFrame() {
    const bool day = m_state.dayMode;
    // The cast relies on the constructor, the one place that assigns m_indicator. The header
    // declares it as a plain QWidget because the bars' class is local to this file.
    static_cast<EnrolStepBars*>(m_indicator)->set(day ? enrolment::kDayStepCount : enrolment::kStepCount, m_state.step);
    m_stepTitle->setText(day ? enrolment::dayStepTitle(m_state.step) : enrolment::stepTitle(m_state.step));
    if (m_title) m_title->setText(day ? QStringLiteral("Accesso giornaliero") : QStringLiteral("Registra cliente"));
    m_shortcuts->setVisible(!day);
    m_back->setVisible(m_state.step > 0);
    // When the last sending got no clear answer the button shows the verify label, but a press
    // still goes through submit() or submitDayPass().
    QString forward = QStringLiteral("Avanti");
    if (day && m_state.step == enrolment::kDayPayment)
        forward = m_state.outcomeUnknown ? money_intents::verifyLabel() : QStringLiteral("Registra ingresso");
    if (!day && m_state.step == enrolment::kSummary)
        forward = m_state.outcomeUnknown ? money_intents::verifyLabel() : QStringLiteral("Completa registrazione");
    m_forward->setLabel(forward);
    m_forward->setBusy(m_state.busy);
    changed();
}

// Throws the current page away and builds the one for the present mode and step. Whatever must
// survive has to be in m_state, and pointers to widgets of the old page must not be used after
// this call.
void ClientRegistrationWizard::rebuild() {
    QWidget* content = nullptr;
    if (m_state.dayMode) {
        switch (m_state.step) {
        case enrolment::kDayData: content = buildDayStepData(); break;
        case enrolment::kDayWaiver: content = buildDayStepWaiver(); break;
        default: content = buildDayStepPayment(); break;
        }
    } else switch (m_state.step) {
    case enrolment::kInfo: content = buildStepInfo(); break;
    case enrolment::kCard: content = buildStepCard(); break;
    case enrolment::kDocument: content = buildStepDocument(); break;
    case enrolment::kPlan: content = buildStepPlan(); break;
    default: content = buildStepSummary(); break;
    }
    // Read before the page is taken out, so that redrawing the same step, for example after
    // choosing a tile, leaves the person where they were. Callers that change step set the bar to
    // 0 themselves.
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // QScrollArea::setWidget() deletes the page it replaces at once, yet rebuild() is often called
    // from a tap on a tile inside that very page. Taking the page out first leaves its disposal to
    // ui::discard().
    if (QWidget* old = m_scroll->takeWidget()) ui::discard(old);
    // The name carries only the step number, so a day mode page and an enrolment page at the same
    // index share it.
    content->setObjectName(QStringLiteral("enrolStep%1").arg(m_state.step));
    m_scroll->setWidget(content);
    if (m_scroll->verticalScrollBar()) m_scroll->verticalScrollBar()->setValue(scrolled);
    refreshFrame();
}

// dayNext() and goForward() both check the step and move it on; next() itself never changes
// m_state.step. A returned text is the reason for staying.
void ClientRegistrationWizard::next() {
    const std::optional<QString> refusal = m_state.dayMode ? enrolment::dayNext(m_state, isOwner(), core::currentDate())
                                                           : enrolment::goForward(m_state);
    if (refusal) {
        // The information step marks the required fields left empty and
        // takes the person to the first of them.
        const QStringList missing = m_state.step == 0 && !m_state.dayMode ? enrolment::missingIdentityFields(m_state) : QStringList();
        // missingShown stays set once raised, so only the first refusal needs the redraw that adds
        // the marks.
        if (!missing.isEmpty() && !m_state.missingShown) {
            m_state.missingShown = true;
            rebuild();
        }
        toast(*refusal, true);
        if (!missing.isEmpty()) {
            // Maps the names used by missingIdentityFields() to the object names of the fields. A
            // new required field needs an entry: an absent key yields a null name, for which
            // findChild() returns whichever text field it meets first.
            static const QHash<QString, QString> fieldNames{{QStringLiteral("lastName"), QStringLiteral("enrolLastName")},
                                                            {QStringLiteral("firstName"), QStringLiteral("enrolFirstName")},
                                                            {QStringLiteral("phone"), QStringLiteral("enrolPhone")},
                                                            {QStringLiteral("username"), QStringLiteral("enrolUsername")}};
            // Looked up after the possible rebuild() above, which replaces the fields; one found
            // earlier would belong to the discarded page.
            if (auto* first = findChild<IdentityTextField*>(fieldNames.value(missing.first()))) {
                m_scroll->ensureWidgetVisible(first);
                first->lineEdit()->setFocus(Qt::OtherFocusReason);
            }
        }
        return;
    }
    // rebuild() carries the scroll position over, so it is zeroed beforehand; it is zeroed again
    // afterwards in case installing the new page moved it.
    m_scroll->verticalScrollBar()->setValue(0);
    rebuild();
    m_scroll->verticalScrollBar()->setValue(0);
}

void ClientRegistrationWizard::back() {
    if (m_state.step == 0) return;
    // Going back checks nothing and clears nothing, so data typed in the later step is still there
    // on return.
    --m_state.step;
    rebuild();
    m_scroll->verticalScrollBar()->setValue(0);
}

// Switching off forgets the chosen account, the results and the message but keeps the query text;
// switching on only changes the mode.
void ClientRegistrationWizard::setExistingAccountMode(bool on) {
    m_state.existingAccountMode = on;
    if (!on) {
        m_state.selectedAccount.reset();
        m_state.accountResults.clear();
        m_state.accountSearchMessage.reset();
    }
    rebuild();
}

QWidget* ClientRegistrationWizard::buildShortcuts() {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("enrolShortcuts"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(px(22), 0, px(22), 0);
    line->setSpacing(px(8));
    QPointer<ClientRegistrationWizard> self(this);
    const struct {
        AppGlyph icon;
        const char* label;
        const char* tip;
        const char* name;
        std::function<void()> tap;
    } tiles[] = {
        {AppIcons::update, "Ex-membro", "Ex-membro? Cerca e riattiva", "enrolShortcutFormer",
         [self] { if (self) platform::runDetached(self->showReactivateSearch()); }},
        {AppIcons::profile, "Utente Movara Fit", "Ha già un account? Cercalo e registralo qui, dati compresi", "enrolShortcutAccount",
         [self] { if (self) self->setExistingAccountMode(true); }},
        {AppIcons::accessGate, "Giornaliero", "Accesso giornaliero: entra oggi senza iscriversi né creare un account",
         "enrolShortcutDay", [self] {
             if (self) self->enterDayMode();
         }},
    };
    for (const auto& t : tiles) {
        // Labels and tips hold accented letters, hence fromUtf8(); the object names are plain
        // ASCII.
        TintedBox* tile = enrolChoiceTile(t.icon, QString::fromUtf8(t.label), false, QString::fromLatin1(t.name), t.tap);
        tile->setToolTip(QString::fromUtf8(t.tip));
        line->addWidget(tile, 1);
    }
    return row;
}

// ---- what the steps share ------------------------------------------------------------------------------------

void ClientRegistrationWizard::addAccountPicker(QVBoxLayout* column, const QString& prefix,
                                                const std::function<void(enrol_ui::EnrolAccountRow&, const QJsonObject&)>& describe) {
    QPointer<ClientRegistrationWizard> self(this);
    // Captures by reference because it is used only before this method returns. The two callbacks
    // set inside it live on in the row's buttons and therefore capture by value.
    const auto accountRow = [&](const QJsonObject& account, bool chosen) {
        enrol_ui::EnrolAccountRow spec;
        spec.prefix = prefix;
        // Called before the two handlers are assigned, so describe can set the status fields, but
        // an onSelect or onChange it set would be overwritten.
        describe(spec, account);
        spec.onChange = [self] {
            if (!self) return;
            self->m_state.selectedAccount.reset();
            self->m_state.accountResults.clear();
            self->rebuild();
        };
        // The account is captured by value: the handler empties the results list and discards the
        // row it was built from.
        spec.onSelect = [self, account] {
            if (!self) return;
            self->m_state.selectedAccount = account;
            self->m_state.accountResults.clear();
            self->m_state.accountSearchMessage.reset();
            self->rebuild();
        };
        return enrol_ui::enrolAccountRow(account, chosen, spec);
    };
    if (m_state.selectedAccount) {
        column->addWidget(accountRow(*m_state.selectedAccount, true));
        return;
    }
    // The field writes straight to m_state.accountQuery, so the text survives a redraw. With no
    // changed callback, typing here neither redraws nor updates the close hold.
    IdentityTextField* query = enrolField({.label = QString(), .hint = QStringLiteral("Username o email (completi)")}, &m_state.accountQuery,
                                          {}, prefix + QStringLiteral("Query"));
    column->addLayout(searchLine(query, prefix + QStringLiteral("Search"), m_state.accountSearching,
                                 &ClientRegistrationWizard::searchExistingUser));
    if (m_state.accountSearchMessage) {
        QLabel* message = enrolNote(*m_state.accountSearchMessage, ClientColors::danger());
        message->setObjectName(prefix + QStringLiteral("Message"));
        column->addWidget(message);
    }
    for (const QJsonObject& account : m_state.accountResults) column->addWidget(accountRow(account, false));
}

// The search is passed as a member function pointer, which lets one builder serve each search of
// the wizard.
QHBoxLayout* ClientRegistrationWizard::searchLine(IdentityTextField* query, const QString& findName, bool searching, WizardRequest search) {
    QPointer<ClientRegistrationWizard> self(this);
    const auto run = [self, search] {
        if (self) platform::runDetached(((*self).*search)());
    };
    auto* line = new QHBoxLayout();
    line->setSpacing(px(8));
    // Enter starts a search whatever the button's busy state, so searches can overlap; runSearch()
    // sorts out which answer counts.
    connect(query->lineEdit(), &QLineEdit::returnPressed, this, run);
    line->addWidget(query, 1);
    auto* find = new AppActionButton(QStringLiteral("Cerca"), run, AppActionVariant::primary);
    find->setObjectName(findName);
    find->setBusy(searching);
    line->addWidget(find, 0, Qt::AlignBottom);
    return line;
}

void ClientRegistrationWizard::addRetryLine(QHBoxLayout* line, std::exception_ptr failure, const QString& fallback,
                                            const QString& prefix, WizardRequest load) {
    QPointer<ClientRegistrationWizard> self(this);
    LoadErrorView::Options options;
    options.dangerMessage = true;
    options.inRow = true;
    options.messageName = prefix + QStringLiteral("Failed");
    options.retryName = prefix + QStringLiteral("Retry");
    auto* view = new LoadErrorView(std::move(failure), fallback, options);
    view->setObjectName(prefix + QStringLiteral("Error"));
    connect(view, &LoadErrorView::retryRequested, this, [self, load] {
        if (self) platform::runDetached(((*self).*load)());
    });
    line->addWidget(view, 1);
}

// The chosen method is stored in m_state.paymentMethod as the tile's code. Since cardCode is the
// caller's, a stored code that matches neither "cash" nor this cardCode leaves both tiles
// unselected.
QHBoxLayout* ClientRegistrationWizard::paymentMethodTiles(const QString& prefix, const QString& cardCode) {
    QPointer<ClientRegistrationWizard> self(this);
    auto* methods = new QHBoxLayout();
    methods->setSpacing(px(8));
    const std::pair<QString, AppGlyph> cash{QStringLiteral("cash"), AppIcons::wallet};
    const std::pair<QString, AppGlyph> card{cardCode, AppIcons::terminal};
    for (const auto& [code, icon] : {cash, card}) {
        const QString label = code == QLatin1String("cash") ? QStringLiteral("Contanti") : QStringLiteral("POS");
        // The code is copied into the handler because the list being looped over is a temporary
        // that ends with the loop.
        TintedBox* tile = enrolChoiceTile(icon, label, m_state.paymentMethod == code, prefix + code, [self, c = code] {
            if (!self) return;
            self->m_state.paymentMethod = c;
            self->rebuild();
        });
        // One of two ways to pay: a screen reader is told which one is chosen.
        kit_accessible::setPressableChecked(tile, m_state.paymentMethod == code);
        methods->addWidget(tile, 1);
    }
    return methods;
}

// Returns the tap handler rather than opening anything. The upper limit is worked out at each tap,
// while the opening date is fixed when the page is built; choosing a date rebuilds the page.
std::function<void()> ClientRegistrationWizard::birthDatePicker(QDate initial) {
    QPointer<ClientRegistrationWizard> self(this);
    return [self, initial] {
        if (!self) return;
        AppDatePickerOptions o;
        o.first = QDate(1920, 1, 1);
        o.last = core::currentDate();
        o.initial = initial;
        o.helpText = QStringLiteral("Data di nascita");
        // The coroutine lambda captures nothing and takes its data as parameters: those are copied
        // into the coroutine's frame, whereas captures would vanish with the temporary lambda at
        // its first suspension.
        platform::runDetached([](QPointer<ClientRegistrationWizard> w, AppDatePickerOptions o) -> QCoro::Task<void> {
            QCoro::Task<std::optional<QDate>> picking = showAppDatePicker(w.data(), o);
            const std::optional<QDate> d = co_await std::move(picking);
            // A picker dismissed without a choice leaves the earlier date in place.
            if (!w || !d) co_return;
            w->m_state.birthDate = enrolDate(*d);
            w->rebuild();
        }(self, o));
    };
}

// Both pointers lead into the wizard, so after the wait they may be followed only once self is
// known to be alive. The text is a reference and is therefore read only before the suspension.
QCoro::Task<std::optional<ClientRegistrationWizard::SearchAnswer>> ClientRegistrationWizard::runSearch(quint64* generation, bool* searching,
                                                                                                      SearchCall call, const QString& text) {
    QPointer<ClientRegistrationWizard> self(this);
    // Each call takes its own number. If a search with number 1 is still running when number 2
    // starts, the answer to 1 finds 2 stored and is dropped, and the busy flag stays on until 2
    // answers.
    const quint64 mine = ++*generation;
    *searching = true;
    rebuild();
    // Held in the coroutine's frame, so the service lasts as long as the request even when the
    // wizard does not.
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    SearchAnswer answer;
    // A failure leaves rows without a value and fills the text instead; an empty list is a
    // successful search that found nobody. Callers have to tell the two apart.
    try {
        QCoro::Task<QList<QJsonObject>> request = ((*service).*call)(text);
        answer.rows = co_await std::move(request);
    } catch (...) {
        answer.failure = deskApiErrorMessage(std::current_exception());
    }
    // Only the newest search is applied: a keyboard submit can start one while another runs.
    if (!self || m_closed || mine != *generation) co_return std::nullopt;
    *searching = false;
    // The flag is already cleared but the page still shows the busy button; redrawing, once the
    // rows are stored, is left to the caller.
    co_return answer;
}

// For a failed hand-off result.data holds the error text. Received data and a cancelled hand-off
// show nothing here. The switch has no default, so compilers can warn when a new kind is added.
void ClientRegistrationWizard::toastHandoff(const PhoneHandoffResult& result, const QString& unreadable, const QString& empty) {
    switch (result.kind) {
    case PhoneHandoffResult::Kind::failed: toast(QStringLiteral("Errore: ") + result.data, true); break;
    case PhoneHandoffResult::Kind::unreadable: toast(unreadable, true); break;
    case PhoneHandoffResult::Kind::empty: toast(empty, true); break;
    case PhoneHandoffResult::Kind::data:
    case PhoneHandoffResult::Kind::cancelled: break;
    }
}

// ---- former members -------------------------------------------------------------------------------------------

QCoro::Task<void> ClientRegistrationWizard::showReactivateSearch() {
    QPointer<ClientRegistrationWizard> self(this);
    // Taken before the wait, so the members list is refreshed after a reactivation even if the
    // wizard has gone in the meantime.
    core::ProviderContainer& container = m_container;
    QCoro::Task<bool> sheet = showReactivateSearchSheet(this, container);
    const bool reactivated = co_await std::move(sheet);
    // Leaving the search without reactivating anyone returns to the wizard as it was.
    if (!reactivated) co_return;
    container.invalidate(staffMembersProvider);
    if (self) self->closeWizard();
}

// ---- opening -------------------------------------------------------------------------------------------------

QCoro::Task<void> showClientRegistrationWizard(QWidget* context, core::ProviderContainer& container, EnrolmentWizardOptions options) {
    if (!context) co_return;
    // The build function runs later than this line, so it holds the host through a QPointer and
    // checks it.
    QPointer<QWidget> host(context);
    AppSheetOptions sheet;
    sheet.isScrollControlled = true;
    // This only permits the centred card; whether it is used also depends on the window, as
    // sheetShowsCentred() decides below.
    sheet.centerOnDesktop = !options.bottomSheetOnly;
    sheet.desktopMaxWidth = 560;
    sheet.shapeRadius = 24;
    sheet.extent = SheetExtent{0.8, 0.5, 0.95};
    // A pointer, because the build function captures by value and a captured reference would mean
    // copying the container.
    core::ProviderContainer* c = &container;
    const std::optional<QJsonObject> prefill = options.prefill;
    // Decided once before opening and captured by the build function, so a later change of window
    // width does not switch the wizard's sizing between the two forms.
    const bool centred = sheetShowsCentred(context, sheet);
    // Centred, it takes most of the room above a compact shell's bottom bar,
    // as the bottom sheet does (80 %), so a step's cards stand in view with
    // the footer below them ("Firma ora" lay out of sight at its foot in a
    // card of 480 px on a 900 px window); its form scrolls beyond that. The
    // room is the window's now: opened on a tall window and the window made
    // shorter, the wizard shrinks with it and keeps its footer in view.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [host, c, prefill, centred](const DialogRoute<bool>&) -> QWidget* {
        auto* wizard = new ClientRegistrationWizard(host.data(), *c, prefill);
        wizard->setMinimumWidth(px(centred ? 520 : 320));
        // A bottom sheet gets a fixed minimum height, and no wanted height is set on it.
        if (!centred || !host) {
            wizard->setMinimumHeight(px(560));
            return wizard;
        }
        // The room of the layer the wizard stands on (the window that opened
        // it may have rebuilt the button it was opened from meanwhile).
        wizard->setWantedHeight([wizard] {
            const int room = wizard->parentWidget() ? centredSheetAreaHeight(wizard) : 0;
            const int most = centredSheetMaxHeight(room);
            // Aims at 80 % of the room, at least px(480), but never above most. Unscaled, a room
            // of 900 with most at 850 gives 720; a room of 500 with most at 450 gives 400, raised
            // to 480 and then cut to 450. The outer min is what lets the upper limit win over the
            // floor.
            return std::min(most, std::max(px(480), std::min(most, int(room * 0.8))));
        });
        return wizard;
    };
    QCoro::Task<std::optional<bool>> shown = showAppBottomSheet<bool>(context, build, ClientColors::surface(), sheet);
    // The task ends when the sheet has closed; its result is not used, since the wizard deals with
    // its own outcomes.
    co_await std::move(shown);
}
