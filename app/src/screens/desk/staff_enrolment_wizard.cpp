#include "screens/desk/staff_enrolment_wizard.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/close_hold.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "models/client_record_sections.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "providers/staff_data_providers.h"
#include "screens/desk/staff_enrolment_dialogs.h"
#include "screens/desk/staff_enrolment_pieces.h"
#include "screens/desk/staff_member_profile.h"
#include "services/api_client.h"
#include "services/money_intents.h"
#include "utils/money.h"
#include "services/owner_service.h"
#include "services/staff_day_pass.h"
#include "services/staff_enrolment.h"
#include "services/staff_service.h"
#include "utils/api_error_text.h"
#include "utils/number_text.h"
#include "utils/person_labels.h"
#include "widgets/client_record/anagrafica_form_widgets.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/chat/chat_camera_native.h"
#include "widgets/date_picker.h"
#include "widgets/desk/desk_avatar.h"
#include "widgets/card_payments/desk_offer_prompt.h"
#include "widgets/desk_prompts.h"
#include "widgets/desk/unconfirmed_notice.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/file_pickers.h"
#include "widgets/gym/gym_invite_sheets.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/client_record/phone_handoff.h"
#include "widgets/media/photo_source_menu.h"
#include "widgets/tinted_box.h"
#include "widgets/client_record/waiver_signing_screen.h"

#include <QDate>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using enrol_ui::enrolChoiceTile;
using enrol_ui::enrolDate;
using enrol_ui::enrolField;
using enrol_ui::enrolHeading;
using enrol_ui::enrolNote;
using enrol_ui::enrolTile;
using enrolment::DocumentType;
using enrolment::WizardState;

namespace {

// The step bars: up to the current one in the accent colour.
class EnrolStepBars : public QWidget {
public:
    EnrolStepBars() {
        setObjectName(QStringLiteral("enrolStepBars"));
        setFixedHeight(px(3));
    }
    void set(int count, int current) {
        m_count = count;
        m_current = current;
        update();
    }
    int current() const { return m_current; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_count <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = double(width()) / m_count;
        for (int i = 0; i < m_count; ++i) {
            const QRectF r(i * w + px(2), 0, w - px(4), height());
            p.setPen(Qt::NoPen);
            p.setBrush(i <= m_current ? AppColors::primary() : ClientColors::inkA(0.14));
            p.drawRoundedRect(r, 1.5, 1.5);
        }
    }

private:
    int m_count = 0;
    int m_current = 0;
};


}  // namespace

ClientRegistrationWizard::ClientRegistrationWizard(QWidget* host, core::ProviderContainer& container,
                                                   const std::optional<QJsonObject>& prefill, QWidget* parent)
    : QWidget(parent), m_host(host), m_container(container) {
    setObjectName(QStringLiteral("enrolmentWizard"));
    if (prefill) enrolment::applyPrefill(m_state, *prefill);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, px(16));
    column->setSpacing(px(10));
    QPointer<ClientRegistrationWizard> self(this);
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
    m_scroll->setMinimumHeight(px(320));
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
        const std::shared_ptr<MoneyIntentStore> intents = container.read(moneyIntentsProvider);
        std::optional<MoneyIntentStore::Intent> held = intents->unsettled(QStringLiteral("daypass/"));
        if (!held) held = intents->unsettled(QStringLiteral("enrolment/"));
        if (held) {
            m_unsettled = held->name;
            m_unsettledKey = held->key;
            m_unsettledBody = held->body;
        }
    }
    refreshUnsettled();
    rebuild();
    platform::runDetached(loadPlans());
    platform::runDetached(loadOffers());
    platform::runDetached(loadWaiverTemplate());
}

ClientRegistrationWizard::~ClientRegistrationWizard() { m_closed = true; }

void ClientRegistrationWizard::toast(const QString& text, bool error) {
    QWidget* at = m_host ? m_host.data() : this;
    // A failure is about this wizard: it goes with it, so the wizard opened
    // again never shows it behind its own state.
    ToastOptions options = ToastOptions::errorIf(error);
    if (error) options.about = this;
    showAppToast(at, text, options);
}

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
    if (!self) co_return;
    m_asking = false;
    if (yes && *yes) closeWizard();
}

void ClientRegistrationWizard::refreshUnsettled() {
    changed();
    ui::clear(m_unsettledSlot);
    if (!m_unsettled) return;
    const QJsonObject& sent = m_unsettledBody;
    const QString who = QString(json::textOf(sent.value(QLatin1StringView("first_name"))) + QLatin1Char(' ') +
                                json::textOf(sent.value(QLatin1StringView("last_name"))))
                            .trimmed();
    const bool day = m_unsettled->startsWith(QLatin1String("daypass/"));
    const QString what = day ? QStringLiteral("Un ingresso giornaliero") : QStringLiteral("Un'iscrizione");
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

QCoro::Task<void> ClientRegistrationWizard::verifyUnsettled() {
    if (!m_unsettled || m_verifying) co_return;
    QPointer<ClientRegistrationWizard> self(this);
    QPointer<QWidget> host = m_host;
    core::ProviderContainer& container = m_container;
    const QString intent = *m_unsettled;
    const bool day = intent.startsWith(QLatin1String("daypass/"));
    const std::shared_ptr<MoneyIntentStore> intents = container.read(moneyIntentsProvider);
    const QJsonObject sent = m_unsettledBody;
    m_verifying = true;
    refreshUnsettled();
    QCoro::Task<money_intents::Answer> reading =
        money_intents::verifyKey(container.read(apiClientProvider), intents.get(), intent, m_unsettledKey);
    const money_intents::Answer answer = co_await std::move(reading);
    if (self) {
        m_verifying = false;
        if (!answer.unknown()) m_unsettled.reset();
        refreshUnsettled();
    }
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
    if (day) {
        const QString fullName = QString(json::textOf(sent.value(QLatin1StringView("first_name"))) + QLatin1Char(' ') +
                                         json::textOf(sent.value(QLatin1StringView("last_name"))))
                                     .trimmed();
        QCoro::Task<void> finish = finishDayPassOnHost(host, container, answer.reply, fullName);
        co_await std::move(finish);
        co_return;
    }
    const EnrolmentContacts contacts{json::textOf(sent.value(QLatin1StringView("phone"))), json::textOf(sent.value(QLatin1StringView("email")))};
    QCoro::Task<void> finish = finishEnrolmentOnHost(host, container, answer.reply, contacts);
    co_await std::move(finish);
}

void ClientRegistrationWizard::closeWizard() {
    m_closed = true;
    core::holdClose(this, false);
    OverlayRoute::pop(this);
}

void ClientRegistrationWizard::refreshFrame() {
    const bool day = m_state.dayMode;
    static_cast<EnrolStepBars*>(m_indicator)->set(day ? enrolment::kDayStepCount : enrolment::kStepCount, m_state.step);
    m_stepTitle->setText(day ? enrolment::dayStepTitle(m_state.step) : enrolment::stepTitle(m_state.step));
    if (m_title) m_title->setText(day ? QStringLiteral("Accesso giornaliero") : QStringLiteral("Registra cliente"));
    m_shortcuts->setVisible(!day);
    m_back->setVisible(m_state.step > 0);
    QString forward = QStringLiteral("Avanti");
    if (day && m_state.step == enrolment::kDayPayment)
        forward = m_state.outcomeUnknown ? money_intents::verifyLabel() : QStringLiteral("Registra ingresso");
    if (!day && m_state.step == enrolment::kSummary)
        forward = m_state.outcomeUnknown ? money_intents::verifyLabel() : QStringLiteral("Completa registrazione");
    m_forward->setLabel(forward);
    m_forward->setBusy(m_state.busy);
    changed();
}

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
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    if (QWidget* old = m_scroll->takeWidget()) ui::discard(old);
    content->setObjectName(QStringLiteral("enrolStep%1").arg(m_state.step));
    m_scroll->setWidget(content);
    if (m_scroll->verticalScrollBar()) m_scroll->verticalScrollBar()->setValue(scrolled);
    refreshFrame();
}

void ClientRegistrationWizard::next() {
    const std::optional<QString> refusal = m_state.dayMode ? enrolment::dayNext(m_state, isOwner(), core::currentDate())
                                                           : enrolment::goForward(m_state);
    if (refusal) {
        toast(*refusal, true);
        return;
    }
    m_scroll->verticalScrollBar()->setValue(0);
    rebuild();
    m_scroll->verticalScrollBar()->setValue(0);
}

void ClientRegistrationWizard::back() {
    if (m_state.step == 0) return;
    --m_state.step;
    rebuild();
    m_scroll->verticalScrollBar()->setValue(0);
}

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
        TintedBox* tile = enrolChoiceTile(t.icon, QString::fromUtf8(t.label), false, QString::fromLatin1(t.name), t.tap);
        tile->setToolTip(QString::fromUtf8(t.tip));
        line->addWidget(tile, 1);
    }
    return row;
}

// ---- step 0: photo and identity ------------------------------------------------------------------------------

QWidget* ClientRegistrationWizard::buildStepInfo() {
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(px(24), px(8), px(24), px(16));
    column->setSpacing(px(12));
    QPointer<ClientRegistrationWizard> self(this);
    const auto touched = [self] {
        if (self) self->changed();
    };

    // The photo circle, the anchor of the source menu.
    auto* photo = new TintedBox({.fill = ClientColors::inkA(0.05), .border = ClientColors::border(), .borderWidth = 1.5, .radius = 44});
    photo->setObjectName(QStringLiteral("enrolPhoto"));
    photo->setAccessibleName(m_state.profilePhoto ? QStringLiteral("Cambia la foto del cliente") : QStringLiteral("Scatta la foto del cliente"));
    photo->setFixedSize(px(88), px(88));
    photo->setCursor(Qt::PointingHandCursor);
    auto* inner = new QVBoxLayout(photo);
    inner->setContentsMargins(px(4), px(4), px(4), px(4));
    if (m_state.profilePhoto) {
        const QString data = *m_state.profilePhoto;
        QImage image;
        image.loadFromData(QByteArray::fromBase64(data.mid(data.lastIndexOf(QLatin1Char(',')) + 1).toLatin1()));
        auto* picture = new QLabel();
        picture->setObjectName(QStringLiteral("enrolPhotoImage"));
        const int side = px(80);
        QPixmap round(side, side);
        round.fill(Qt::transparent);
        QPainter p(&round);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addEllipse(QRectF(0, 0, side, side));
        p.setClipPath(clip);
        p.drawImage(QRectF(0, 0, side, side), image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        p.end();
        picture->setPixmap(round);
        inner->addWidget(picture, 0, Qt::AlignCenter);
    } else {
        inner->addWidget(new AppGlyphIcon(AppIcons::profile, 34, ClientColors::textSecondary()), 0, Qt::AlignCenter);
    }
    photo->setOnTap([self] {
        if (self) platform::runDetached(self->pickProfilePhoto());
    });
    m_photoAnchor = photo;
    column->addWidget(photo, 0, Qt::AlignHCenter);
    QLabel* caption = enrolNote(m_state.profilePhoto ? QStringLiteral("Tocca per cambiare") : QStringLiteral("Tocca per scattare foto"));
    caption->setObjectName(QStringLiteral("enrolPhotoCaption"));
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);

    if (m_state.existingAccountMode) column->addWidget(buildAccountBox());

    using Cap = IdentityTextField::Capitalise;
    column->addWidget(enrolField({.label = QStringLiteral("Cognome *"), .capitalise = Cap::words}, &m_state.lastName, touched,
                                 QStringLiteral("enrolLastName")));
    column->addWidget(enrolField({.label = QStringLiteral("Nome *"), .capitalise = Cap::words}, &m_state.firstName, touched,
                                 QStringLiteral("enrolFirstName")));
    column->addWidget(enrolField({.label = QStringLiteral("Numero di telefono *")}, &m_state.phone, touched, QStringLiteral("enrolPhone")));
    if (!m_state.existingAccountMode)
        column->addWidget(enrolField({.label = QStringLiteral("Email (opzionale)")}, &m_state.email, touched, QStringLiteral("enrolEmail")));
    IdentityTextField* birth = enrolField({.label = QStringLiteral("Data di Nascita"), .hint = QStringLiteral("AAAA-MM-GG"),
                                           .helper = QStringLiteral("Necessario per tessera EPS"), .onTap = birthDatePicker(QDate(2000, 1, 1))},
                                          &m_state.birthDate, touched, QStringLiteral("enrolBirthDate"));
    column->addWidget(birth);
    if (!m_state.existingAccountMode) {
        column->addWidget(enrolField({.label = QStringLiteral("Username *")}, &m_state.username, touched, QStringLiteral("enrolUsername")));
        column->addWidget(enrolNote(QStringLiteral("Una password temporanea verrà generata automaticamente.")));
    }
    column->addStretch();
    return page;
}

QWidget* ClientRegistrationWizard::buildAccountBox() {
    const QColor violet(0xFFA78BFA);
    QColor fill = violet;
    fill.setAlphaF(0.10f);
    QColor edge = violet;
    edge.setAlphaF(0.45f);
    auto* box = new TintedBox({.fill = fill, .border = edge, .borderWidth = 1, .radius = 14});
    box->setObjectName(QStringLiteral("enrolAccountBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(px(14), px(12), px(14), px(12));
    column->setSpacing(px(8));
    QPointer<ClientRegistrationWizard> self(this);
    auto* head = new QHBoxLayout();
    head->addWidget(enrolHeading(QStringLiteral("Account Movara Fit esistente"), 14), 1);
    auto* leave = new AppActionButton(QStringLiteral("Annulla"), [self] {
        if (self) self->setExistingAccountMode(false);
    });
    leave->setObjectName(QStringLiteral("enrolAccountLeave"));
    head->addWidget(leave);
    column->addLayout(head);
    column->addWidget(enrolNote(QString::fromUtf8("Compila la registrazione come sempre: anagrafica, documento e piano finiscono sul suo "
                                                  "account, che resta il suo — nessuna nuova password.")));
    addAccountPicker(column, QStringLiteral("enrolAccount"), [](enrol_ui::EnrolAccountRow& spec, const QJsonObject& account) {
        const bool member = account.value(QLatin1StringView("is_member_of_this_gym")) == QJsonValue(true);
        const bool elsewhere = !member && account.value(QLatin1StringView("has_gym")) == QJsonValue(true);
        spec.statusName = QStringLiteral("enrolAccountWarning");
        if (member || elsewhere)
            spec.status = member ? QString::fromUtf8("Già membro di questa palestra — usa il rinnovo dal CRM")
                                 : QStringLiteral("Iscritto a un'altra palestra");
        spec.statusColor = ClientColors::danger();
        spec.selectable = !(member || elsewhere);
    });
    auto* invite = new AppActionButton(QString::fromUtf8("Non è allo sportello? Invia un invito a distanza"), [self] {
        if (!self) return;
        QPointer<QWidget> host = self->m_host;
        core::ProviderContainer* container = &self->m_container;
        self->closeWizard();
        if (host) platform::runDetached(showInviteExistingUserSheet(host.data(), *container));
    });
    invite->setObjectName(QStringLiteral("enrolAccountInvite"));
    column->addWidget(invite, 0, Qt::AlignRight);
    return box;
}

void ClientRegistrationWizard::addAccountPicker(QVBoxLayout* column, const QString& prefix,
                                                const std::function<void(enrol_ui::EnrolAccountRow&, const QJsonObject&)>& describe) {
    QPointer<ClientRegistrationWizard> self(this);
    const auto accountRow = [&](const QJsonObject& account, bool chosen) {
        enrol_ui::EnrolAccountRow spec;
        spec.prefix = prefix;
        describe(spec, account);
        spec.onChange = [self] {
            if (!self) return;
            self->m_state.selectedAccount.reset();
            self->m_state.accountResults.clear();
            self->rebuild();
        };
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

QHBoxLayout* ClientRegistrationWizard::searchLine(IdentityTextField* query, const QString& findName, bool searching, WizardRequest search) {
    QPointer<ClientRegistrationWizard> self(this);
    const auto run = [self, search] {
        if (self) platform::runDetached(((*self).*search)());
    };
    auto* line = new QHBoxLayout();
    line->setSpacing(px(8));
    connect(query->lineEdit(), &QLineEdit::returnPressed, this, run);
    line->addWidget(query, 1);
    auto* find = new AppActionButton(QStringLiteral("Cerca"), run, AppActionVariant::primary);
    find->setObjectName(findName);
    find->setBusy(searching);
    line->addWidget(find, 0, Qt::AlignBottom);
    return line;
}

void ClientRegistrationWizard::addRetryLine(QHBoxLayout* line, const QString& text, const QString& prefix, WizardRequest load) {
    QPointer<ClientRegistrationWizard> self(this);
    QLabel* label = enrolNote(text, ClientColors::danger());
    label->setObjectName(prefix + QStringLiteral("Failed"));
    line->addWidget(label, 1);
    auto* retry = new AppActionButton(QStringLiteral("Riprova"), [self, load] {
        if (self) platform::runDetached(((*self).*load)());
    });
    retry->setObjectName(prefix + QStringLiteral("Retry"));
    line->addWidget(retry);
}

QHBoxLayout* ClientRegistrationWizard::paymentMethodTiles(const QString& prefix, const QString& cardCode) {
    QPointer<ClientRegistrationWizard> self(this);
    auto* methods = new QHBoxLayout();
    methods->setSpacing(px(8));
    const std::pair<QString, AppGlyph> cash{QStringLiteral("cash"), AppIcons::wallet};
    const std::pair<QString, AppGlyph> card{cardCode, AppIcons::terminal};
    for (const auto& [code, icon] : {cash, card}) {
        const QString label = code == QLatin1String("cash") ? QStringLiteral("Contanti") : QStringLiteral("POS");
        methods->addWidget(enrolChoiceTile(icon, label, m_state.paymentMethod == code, prefix + code,
                                           [self, c = code] {
                                               if (!self) return;
                                               self->m_state.paymentMethod = c;
                                               self->rebuild();
                                           }),
                           1);
    }
    return methods;
}

QCoro::Task<std::optional<QJsonObject>> ClientRegistrationWizard::replyOrNone(QCoro::Task<QJsonObject>& request) {
    std::optional<QJsonObject> reply;
    try {
        reply = co_await std::move(request);
    } catch (...) {
    }
    co_return reply;
}

std::function<void()> ClientRegistrationWizard::birthDatePicker(QDate initial) {
    QPointer<ClientRegistrationWizard> self(this);
    return [self, initial] {
        if (!self) return;
        AppDatePickerOptions o;
        o.first = QDate(1920, 1, 1);
        o.last = core::currentDate();
        o.initial = initial;
        o.helpText = QStringLiteral("Data di nascita");
        platform::runDetached([](QPointer<ClientRegistrationWizard> w, AppDatePickerOptions o) -> QCoro::Task<void> {
            QCoro::Task<std::optional<QDate>> picking = showAppDatePicker(w.data(), o);
            const std::optional<QDate> d = co_await std::move(picking);
            if (!w || !d) co_return;
            w->m_state.birthDate = enrolDate(*d);
            w->rebuild();
        }(self, o));
    };
}

QCoro::Task<std::optional<ClientRegistrationWizard::SearchAnswer>> ClientRegistrationWizard::runSearch(quint64* generation, bool* searching,
                                                                                                      SearchCall call, const QString& text) {
    QPointer<ClientRegistrationWizard> self(this);
    const quint64 mine = ++*generation;
    *searching = true;
    rebuild();
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    SearchAnswer answer;
    try {
        QCoro::Task<QList<QJsonObject>> request = ((*service).*call)(text);
        answer.rows = co_await std::move(request);
    } catch (...) {
        answer.failure = deskApiErrorMessage(std::current_exception());
    }
    // Only the newest search is applied: a keyboard submit can start one while another runs.
    if (!self || m_closed || mine != *generation) co_return std::nullopt;
    *searching = false;
    co_return answer;
}

QCoro::Task<void> ClientRegistrationWizard::searchExistingUser() {
    const QString text = m_state.accountQuery.trimmed();
    if (text.size() < 3) {
        m_state.accountSearchMessage = QStringLiteral("Digita username o email completi");
        m_state.accountResults.clear();
        rebuild();
        co_return;
    }
    m_state.accountSearchMessage.reset();
    const std::optional<SearchAnswer> answer =
        co_await runSearch(&m_accountSearch, &m_state.accountSearching, &StaffService::searchUsersToInvite, text);
    if (!answer) co_return;
    if (answer->rows) {
        m_state.accountResults = *answer->rows;
        if (answer->rows->isEmpty())
            m_state.accountSearchMessage = QStringLiteral("Nessun account per \"") + text +
                                           QStringLiteral("\". Username o email devono essere esatti.");
    } else {
        m_state.accountSearchMessage = QStringLiteral("Ricerca non riuscita: ") + answer->failure;
    }
    rebuild();
}

QCoro::Task<void> ClientRegistrationWizard::pickProfilePhoto() {
    QPointer<ClientRegistrationWizard> self(this);
    PhotoSourceMenuOptions options;
    options.cameraSubtitle = QStringLiteral("Usa la webcam del PC");
    QCoro::Task<std::optional<PhotoSource>> menu = showPhotoSourceMenu(this, m_photoAnchor, options);
    const std::optional<PhotoSource> source = co_await std::move(menu);
    if (!self || !source) co_return;
    if (*source == PhotoSource::qr) {
        co_await startRemotePhotoSnap();
        co_return;
    }
    std::optional<QByteArray> bytes;
    QString name;
    if (*source == PhotoSource::camera) {
        try {
            QCoro::Task<std::optional<QByteArray>> shot = capturePhotoForChat(this);
            bytes = co_await std::move(shot);
            name = QStringLiteral("webcam.jpg");
        } catch (...) {
            co_return;  // a camera that cannot be opened leaves the photo as it is
        }
    } else if (const std::optional<PickedMedia> picked = pickImageCompat(80, 600.0, 600.0)) {
        bytes = picked->bytes;
        name = picked->name;
    }
    if (!self || !bytes) co_return;
    const std::optional<QString> data = enrolment::registrationPhotoFromFile(*bytes, name);
    if (!data) {
        toast(QStringLiteral("Foto non leggibile"), true);
        co_return;
    }
    m_state.profilePhoto = *data;
    rebuild();
}

QCoro::Task<void> ClientRegistrationWizard::startRemotePhotoSnap() {
    QPointer<ClientRegistrationWizard> self(this);
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    PhoneHandoffSetup setup = photoHandoffSetup(service);
    setup.accepts = [](const QString& data) { return enrolment::isDecodableImageDataUrl(data); };
    QCoro::Task<PhoneHandoffResult> handoff = runPhoneHandoff(this, service->createPhotoSnapSession(), std::move(setup));
    const PhoneHandoffResult result = co_await std::move(handoff);
    if (!self || m_closed) co_return;
    if (result.kind == PhoneHandoffResult::Kind::data) {
        m_state.profilePhoto = result.data;
        rebuild();
        co_return;
    }
    toastHandoff(result, QStringLiteral("Foto non leggibile"), QStringLiteral("Il telefono non ha inviato nessuna foto"));
}

void ClientRegistrationWizard::toastHandoff(const PhoneHandoffResult& result, const QString& unreadable, const QString& empty) {
    switch (result.kind) {
    case PhoneHandoffResult::Kind::failed: toast(QStringLiteral("Errore: ") + result.data, true); break;
    case PhoneHandoffResult::Kind::unreadable: toast(unreadable, true); break;
    case PhoneHandoffResult::Kind::empty: toast(empty, true); break;
    case PhoneHandoffResult::Kind::data:
    case PhoneHandoffResult::Kind::cancelled: break;
    }
}

// ---- step 1: sports-body card data ---------------------------------------------------------------------------

QWidget* ClientRegistrationWizard::buildStepCard() {
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(px(24), px(8), px(24), px(16));
    column->setSpacing(px(12));
    QPointer<ClientRegistrationWizard> self(this);
    const auto touched = [self] {
        if (self) self->changed();
    };
    using Cap = IdentityTextField::Capitalise;
    const QString eps = kEpsHelperText;

    TintedBox* info = enrolTile();
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(px(14), px(12), px(14), px(12));
    auto* infoHead = new QHBoxLayout();
    infoHead->addWidget(enrolHeading(QStringLiteral("Dati per la tessera EPS"), 14), 1);
    auto* skip = new AppActionButton(QStringLiteral("Salta"), [self] {
        if (!self) return;
        self->m_state.step = enrolment::kDocument;
        self->rebuild();
    });
    skip->setObjectName(QStringLiteral("enrolCardSkip"));
    infoHead->addWidget(skip);
    infoColumn->addLayout(infoHead);
    infoColumn->addWidget(enrolNote(QString::fromUtf8("Tutti i campi sono opzionali oggi. I campi marcati \"Necessario per tessera EPS\" "
                                                      "servono per emettere la tessera — senza, dovrai completarli dal dossier "
                                                      "prima dell'emissione.")));
    column->addWidget(info);

    auto* foreign = new QHBoxLayout();
    auto* foreignTexts = new QVBoxLayout();
    foreignTexts->addWidget(ui::text(QStringLiteral("Socio straniero senza CF italiano"), ui::TextStyle::of(14, 600, ClientColors::textPrimary())));
    foreignTexts->addWidget(enrolNote(QString::fromUtf8("Attiva per acquisire documento identità invece del CF")));
    foreign->addLayout(foreignTexts, 1);
    auto* toggle = new AppSwitch(m_state.foreignNoFiscalCode);
    toggle->setObjectName(QStringLiteral("enrolForeign"));
    toggle->setOnToggled([self](bool on) {
        if (!self) return;
        self->m_state.foreignNoFiscalCode = on;
        self->rebuild();
    });
    foreign->addWidget(toggle);
    column->addLayout(foreign);

    if (m_state.foreignNoFiscalCode) {
        auto* block = new ForeignIdentityBlock(
            m_state.idDocType,
            [self](std::optional<QString> type) {
                if (!self) return;
                self->m_state.idDocType = type;
                self->changed();
            },
            [self] {
                if (!self) return;
                AppDatePickerOptions o;
                o.first = QDate::currentDate();
                o.last = QDate::currentDate().addDays(5475);
                o.initial = QDate::currentDate().addDays(365);
                platform::runDetached([](QPointer<ClientRegistrationWizard> w, AppDatePickerOptions o) -> QCoro::Task<void> {
                    QCoro::Task<std::optional<QDate>> picking = showAppDatePicker(w.data(), o);
                    const std::optional<QDate> d = co_await std::move(picking);
                    if (!w || !d) co_return;
                    w->m_state.idDocExpiry = enrolDate(*d);
                    w->rebuild();
                }(self, o));
            },
            client_record::countryNames());
        block->setObjectName(QStringLiteral("enrolForeignBlock"));
        const auto bind = [&](QLineEdit* edit, QString* target) {
            edit->setText(*target);
            connect(edit, &QLineEdit::textChanged, block, [self, edit, target] {
                *target = edit->text();
                if (self) self->changed();
            });
        };
        bind(block->numberField()->lineEdit(), &m_state.idDocNumber);
        bind(block->expiryField()->lineEdit(), &m_state.idDocExpiry);
        bind(block->residenceField()->lineEdit(), &m_state.residenceCountry);
        column->addWidget(block);
    } else {
        column->addWidget(enrolField({.label = QStringLiteral("Codice Fiscale"), .hint = QStringLiteral("es. RSSMRA85M01H501Z"),
                                      .helper = eps, .capitalise = Cap::characters, .maxLength = 16},
                                     &m_state.fiscalCode, touched, QStringLiteral("enrolFiscalCode")));
    }

    column->addWidget(ui::text(QStringLiteral("Sesso"), ui::TextStyle::of(13, 600, ClientColors::textSecondary())));
    auto* genders = new QHBoxLayout();
    genders->setSpacing(px(8));
    for (const auto& [value, label] : {std::pair{"male", "Maschio"}, std::pair{"female", "Femmina"}}) {
        const QString v = QString::fromLatin1(value);
        auto* seg = new GenderSegment(QString::fromUtf8(label), m_state.gender == v, [self, v] {
            if (!self) return;
            if (self->m_state.gender == v)
                self->m_state.gender.reset();
            else
                self->m_state.gender = v;
            self->rebuild();
        });
        seg->setObjectName(QStringLiteral("enrolGender_") + v);
        genders->addWidget(seg, 1);
    }
    column->addLayout(genders);
    column->addWidget(enrolNote(eps));
    column->addWidget(enrolField({.label = QStringLiteral("Luogo di nascita"), .hint = QStringLiteral("Comune / città"), .helper = eps,
                                  .capitalise = Cap::words},
                                 &m_state.birthPlace, touched, QStringLiteral("enrolBirthPlace")));
    auto* country = new CountryAutocompleteField(client_record::countryNames(), QStringLiteral("Nazione di nascita"),
                                                 QString::fromUtf8("es. Italia, Romania, Germania…"), eps, m_state.birthCountry);
    country->setObjectName(QStringLiteral("enrolBirthCountry"));
    connect(country->lineEdit(), &QLineEdit::textChanged, country, [self, country] {
        if (!self) return;
        const bool before = enrolment::bornInItaly(self->m_state.birthCountry);
        self->m_state.birthCountry = country->text();
        enrolment::onCountryOfBirthChanged(self->m_state);
        if (before != enrolment::bornInItaly(self->m_state.birthCountry)) self->fillBirthProvince();
        self->changed();
    });
    column->addWidget(country);
    auto* provinceHost = new QWidget();
    m_birthProvinceBox = new QVBoxLayout(provinceHost);
    m_birthProvinceBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(provinceHost);
    fillBirthProvince();

    column->addWidget(enrolHeading(QStringLiteral("Residenza"), 14));
    auto* street = new QHBoxLayout();
    street->setSpacing(px(8));
    street->addWidget(enrolField({.label = QStringLiteral("Indirizzo"), .helper = eps, .capitalise = Cap::words}, &m_state.address, touched,
                                 QStringLiteral("enrolAddress")),
                      3);
    street->addWidget(enrolField({.label = QStringLiteral("N.")}, &m_state.streetNumber, touched, QStringLiteral("enrolStreetNumber")), 1);
    column->addLayout(street);
    column->addWidget(enrolField({.label = QStringLiteral("Comune"), .helper = eps, .capitalise = Cap::words}, &m_state.city, touched,
                                 QStringLiteral("enrolCity")));
    auto* place = new QHBoxLayout();
    place->setSpacing(px(8));
    auto* province = new ProvinceDropdown(QStringLiteral("Provincia"), eps, m_state.province, [self](std::optional<QString> code) {
        if (!self) return;
        self->m_state.province = code;
        self->changed();
    });
    province->setObjectName(QStringLiteral("enrolProvince"));
    place->addWidget(province, 2);
    place->addWidget(enrolField({.label = QStringLiteral("CAP"), .hint = QStringLiteral("00100"), .helper = eps, .maxLength = 5, .numeric = true},
                                &m_state.postalCode, touched, QStringLiteral("enrolPostalCode")),
                     1);
    column->addLayout(place);
    auto* citizenship = new CountryAutocompleteField(client_record::nationalityNames(), QStringLiteral("Cittadinanza"),
                                                     QString::fromUtf8("es. Italiana, Rumena, Tedesca…"), QString(), m_state.nationality);
    citizenship->setObjectName(QStringLiteral("enrolNationality"));
    connect(citizenship->lineEdit(), &QLineEdit::textChanged, citizenship, [self, citizenship] {
        if (!self) return;
        self->m_state.nationality = citizenship->text();
        self->changed();
    });
    column->addWidget(citizenship);
    column->addWidget(enrolNote(QStringLiteral("Default: Italiana. Modifica solo per soci di altre nazionalità.")));
    column->addStretch();
    return page;
}

void ClientRegistrationWizard::fillBirthProvince() {
    if (!m_birthProvinceBox) return;
    ui::clear(m_birthProvinceBox);
    QPointer<ClientRegistrationWizard> self(this);
    if (enrolment::bornInItaly(m_state.birthCountry)) {
        auto* dropdown = new ProvinceDropdown(QStringLiteral("Provincia di nascita"), kEpsHelperText, m_state.birthProvince,
                                              [self](std::optional<QString> code) {
                                                  if (!self) return;
                                                  self->m_state.birthProvince = code;
                                                  self->changed();
                                              });
        dropdown->setObjectName(QStringLiteral("enrolBirthProvince"));
        m_birthProvinceBox->addWidget(dropdown);
    } else {
        QLabel* note = enrolNote(QString::fromUtf8("Provincia di nascita non applicabile per soci nati all'estero — l'EPS userà la "
                                                   "Nazione di nascita."));
        note->setObjectName(QStringLiteral("enrolBirthAbroad"));
        QFont f = note->font();
        f.setItalic(true);
        note->setFont(f);
        m_birthProvinceBox->addWidget(note);
    }
}

// ---- step 2: waiver or certificate ---------------------------------------------------------------------------

QWidget* ClientRegistrationWizard::buildStepDocument() {
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(px(24), px(8), px(24), px(16));
    column->setSpacing(px(12));
    QPointer<ClientRegistrationWizard> self(this);
    column->addWidget(enrolHeading(QStringLiteral("Documento obbligatorio")));
    column->addWidget(enrolNote(QStringLiteral("Il cliente deve firmare la liberatoria oppure fornire un certificato medico.")));
    auto* choice = new QHBoxLayout();
    choice->setSpacing(px(8));
    const auto option = [&](DocumentType type, AppGlyph icon, const QString& label, const QString& name) {
        return enrolChoiceTile(icon, label, m_state.documentType == type, name, [self, type] {
            if (!self) return;
            self->m_state.documentType = type;
            self->rebuild();
        });
    };
    choice->addWidget(option(DocumentType::waiver, AppIcons::pen, QStringLiteral("Liberatoria"), QStringLiteral("enrolDocWaiver")), 1);
    choice->addWidget(option(DocumentType::medicalCertificate, AppIcons::health, QStringLiteral("Certificato Medico"),
                             QStringLiteral("enrolDocCertificate")),
                      1);
    column->addLayout(choice);

    if (m_state.documentType == DocumentType::waiver) {
        TintedBox* textCard = enrolTile();
        auto* textColumn = new QVBoxLayout(textCard);
        textColumn->setContentsMargins(px(14), px(12), px(14), px(12));
        textColumn->addWidget(enrolHeading(QStringLiteral("Testo della Liberatoria"), 14));
        const QString filled = enrolment::waiverForSigning(m_state);
        if (m_state.waiverTemplate) {
            auto* scroll = new QScrollArea();
            scroll->setFixedHeight(px(120));
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            ui::clearScrollBackground(scroll);
            QLabel* text = enrolNote(filled.isEmpty() ? QStringLiteral("La palestra non ha ancora scritto il testo della liberatoria.")
                                                      : filled,
                                     ClientColors::textPrimary());
            text->setObjectName(QStringLiteral("enrolWaiverText"));
            text->setTextFormat(Qt::PlainText);
            text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
            scroll->setWidget(text);
            textColumn->addWidget(scroll);
        } else if (m_state.waiverTemplateFailed) {
            auto* failed = new QHBoxLayout();
            addRetryLine(failed, QStringLiteral("Liberatoria non caricata"), QStringLiteral("enrolWaiver"),
                         &ClientRegistrationWizard::loadWaiverTemplate);
            textColumn->addLayout(failed);
        } else {
            QLabel* loading = enrolNote(QStringLiteral("Caricamento..."));
            loading->setObjectName(QStringLiteral("enrolWaiverLoading"));
            textColumn->addWidget(loading);
        }
        column->addWidget(textCard);

        column->addWidget(buildSignatureCard(m_state.waiverTemplate.has_value() && !filled.trimmed().isEmpty(),
                                             QStringLiteral("Il cliente deve firmare la liberatoria. Passa il dispositivo al cliente per firmare.")));
    } else {
        TintedBox* card = enrolTile();
        card->setObjectName(QStringLiteral("enrolCertCard"));
        auto* certColumn = new QVBoxLayout(card);
        certColumn->setContentsMargins(px(14), px(12), px(14), px(12));
        certColumn->setSpacing(px(8));
        certColumn->addWidget(enrolHeading(QStringLiteral("Carica certificato medico"), 14));
        certColumn->addWidget(enrolNote(QStringLiteral("Accetta JPG, PNG o PDF")));
        if (m_state.certificateData) {
            QColor tint = ClientColors::success();
            tint.setAlphaF(0.10f);
            auto* row = new TintedBox({.fill = tint, .border = ClientColors::success(), .borderWidth = 1, .radius = 10});
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(px(10), px(8), px(6), px(8));
            line->addWidget(new AppGlyphIcon(AppIcons::documentText, 18, ClientColors::success()));
            QLabel* name = ui::text(m_state.certificateName.value_or(QString()), ui::TextStyle::of(13, 600, ClientColors::textPrimary()));
            name->setObjectName(QStringLiteral("enrolCertName"));
            line->addWidget(name, 1);
            auto* remove = new AppActionIconButton(AppIcons::close, [self] {
                if (!self) return;
                self->m_state.certificateData.reset();
                self->m_state.certificateName.reset();
                self->rebuild();
            });
            remove->setToolTip(QStringLiteral("Rimuovi"));
            remove->setObjectName(QStringLiteral("enrolCertRemove"));
            line->addWidget(remove);
            certColumn->addWidget(row);
        } else {
            auto* pick = new AppActionButton(QStringLiteral("Scegli file"), [self] {
                if (self) platform::runDetached(self->pickMedicalCert());
            }, AppActionVariant::primary);
            pick->setObjectName(QStringLiteral("enrolCertPick"));
            certColumn->addWidget(pick, 0, Qt::AlignLeft);
        }
        column->addWidget(card);
    }
    column->addStretch();
    return page;
}

QWidget* ClientRegistrationWizard::buildSignatureCard(bool textReady, const QString& unsignedNote) {
    QPointer<ClientRegistrationWizard> self(this);
    TintedBox* signCard = enrolTile();
    signCard->setObjectName(QStringLiteral("enrolSignCard"));
    auto* signColumn = new QVBoxLayout(signCard);
    signColumn->setContentsMargins(px(14), px(12), px(14), px(12));
    signColumn->setSpacing(px(8));
    const bool hasImage = m_state.signatureData && m_state.signatureData->contains(QLatin1Char(','));
    if (m_state.waiverSigned && hasImage) {
        auto* head = new QHBoxLayout();
        head->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 18, ClientColors::success()));
        const QString who = enrolment::fullName(m_state);
        QLabel* by = ui::text(QStringLiteral("Firmata da ") + (who.isEmpty() ? QStringLiteral("cliente") : who),
                              ui::TextStyle::of(13.5, 700, ClientColors::success()));
        by->setObjectName(QStringLiteral("enrolSignedBy"));
        head->addWidget(by, 1);
        auto* again = new AppActionButton(QStringLiteral("Rifirma"), [self] {
            if (!self) return;
            enrolment::clearSignature(self->m_state);
            self->rebuild();
        });
        again->setObjectName(QStringLiteral("enrolResign"));
        head->addWidget(again);
        signColumn->addLayout(head);
        if (enrolment::signatureOutdated(m_state)) {
            QLabel* outdated = enrolNote(QString::fromUtf8("Il testo è cambiato: fai firmare di nuovo"), ClientColors::danger());
            outdated->setObjectName(QStringLiteral("enrolSignOutdated"));
            signColumn->addWidget(outdated);
        }
        auto* imageBox = new TintedBox({.fill = Qt::white, .border = ClientColors::border(), .borderWidth = 1, .radius = 10});
        auto* imageRow = new QVBoxLayout(imageBox);
        imageRow->setContentsMargins(px(6), px(6), px(6), px(6));
        QImage image;
        const QString& data = *m_state.signatureData;
        image.loadFromData(QByteArray::fromBase64(data.mid(data.lastIndexOf(QLatin1Char(',')) + 1).toLatin1()));
        auto* picture = new QLabel();
        picture->setObjectName(QStringLiteral("enrolSignatureImage"));
        picture->setAlignment(Qt::AlignCenter);
        if (!image.isNull()) picture->setPixmap(QPixmap::fromImage(image.scaled(px(360), px(68), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        picture->setFixedHeight(px(68));
        imageRow->addWidget(picture);
        signColumn->addWidget(imageBox);
    } else {
        signColumn->addWidget(enrolHeading(QStringLiteral("Firma del cliente"), 14));
        signColumn->addWidget(enrolNote(unsignedNote));
        auto* sign = new AppActionButton(QStringLiteral("Firma ora"), [self] {
            if (self) platform::runDetached(self->openSigningScreen());
        }, AppActionVariant::primary);
        sign->setObjectName(QStringLiteral("enrolSignNow"));
        sign->setIcon(AppIcons::pen);
        // A waiver is signed only once its text is there.
        sign->setEnabledOverride(textReady);
        signColumn->addWidget(sign, 0, Qt::AlignLeft);
    }
    return signCard;
}

QCoro::Task<void> ClientRegistrationWizard::pickMedicalCert() {
    const std::optional<PickedFile> file = pickAnyFile(QStringLiteral("Certificato medico"), enrolment::kMaxCertificateBytes,
                                                       QStringLiteral("Certificato (*.jpg *.jpeg *.png *.pdf)"),
                                                       file_pickers::certExtensions);
    if (!file || m_closed) co_return;
    if (file->tooLarge) {
        toast(QStringLiteral("Il certificato supera i 10 MB: scegli un file più piccolo"), true);
        co_return;
    }
    if (file->error) {
        toast(QStringLiteral("Errore selezione file: ") + *file->error, true);
        co_return;
    }
    const enrolment::CertificatePick pick = enrolment::certificateData(file->bytes);
    if (!pick.dataUrl) {
        toast(pick.refusal.value_or(QString()), true);
        co_return;
    }
    m_state.certificateData = pick.dataUrl;
    m_state.certificateName = file->name;
    rebuild();
}

QCoro::Task<void> ClientRegistrationWizard::openSigningScreen() {
    QPointer<ClientRegistrationWizard> self(this);
    const QString text = enrolment::waiverForSigning(m_state);
    if (text.trimmed().isEmpty()) {
        toast(QStringLiteral("Il testo della liberatoria non è ancora disponibile"), true);
        co_return;
    }
    if (enrolment::signsOnPhone(WindowMetrics::logicalSize(window()))) {
        co_await openRemoteSigningSession();
        co_return;
    }
    QCoro::Task<std::optional<QString>> signing = showWaiverSigningScreen(this, enrolment::fullName(m_state), text);
    const std::optional<QString> image = co_await std::move(signing);
    if (!self || m_closed || !image) co_return;
    enrolment::recordSignature(m_state, image, text);
    rebuild();
}

QCoro::Task<void> ClientRegistrationWizard::openRemoteSigningSession() {
    QPointer<ClientRegistrationWizard> self(this);
    const QString text = enrolment::waiverForSigning(m_state);
    const QString name = enrolment::fullName(m_state);
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    QCoro::Task<PhoneHandoffResult> handoff =
        runPhoneHandoff(this, service->createSigningSession(name, text), signingHandoffSetup(service, name, text));
    const PhoneHandoffResult result = co_await std::move(handoff);
    if (!self || m_closed) co_return;
    if (result.kind == PhoneHandoffResult::Kind::data) {
        enrolment::recordSignature(m_state, result.data, text);
        rebuild();
        co_return;
    }
    toastHandoff(result, QStringLiteral("Firma non leggibile"), QStringLiteral("Il telefono non ha inviato la firma"));
}

// ---- step 3: plan ----------------------------------------------------------------------------------------------

QWidget* ClientRegistrationWizard::buildStepPlan() {
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(px(24), px(8), px(24), px(16));
    column->setSpacing(px(10));
    QPointer<ClientRegistrationWizard> self(this);
    column->addWidget(enrolHeading(QStringLiteral("Seleziona piano di abbonamento")));
    if (m_state.plans.isEmpty()) {
        QLabel* empty = enrolNote(m_state.plansFailed ? QStringLiteral("Piani non caricati") : QStringLiteral("Nessun piano disponibile"),
                                  m_state.plansFailed ? ClientColors::danger() : QColor());
        empty->setObjectName(QStringLiteral("enrolPlansEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addSpacing(px(12));
        column->addWidget(empty);
        if (m_state.plansFailed) {
            auto* retry = new AppActionButton(QStringLiteral("Riprova"), [self] {
                if (self) platform::runDetached(self->loadPlans());
            });
            retry->setObjectName(QStringLiteral("enrolPlansRetry"));
            column->addWidget(retry, 0, Qt::AlignHCenter);
        }
    }
    const QColor yellow(0xFFFBBF24);
    for (const QJsonObject& plan : m_state.plans) {
        const QString id = json::textOf(plan.value(QLatin1StringView("id")));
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
        const std::optional<QJsonObject> offer = enrolment::offerForPlan(m_state.offers, id);
        if (offer) {
            QColor fill = yellow;
            fill.setAlphaF(0.18f);
            auto* badge = new TintedBox({.fill = fill, .border = Qt::transparent, .borderWidth = 0, .radius = 6});
            auto* badgeRow = new QHBoxLayout(badge);
            badgeRow->setContentsMargins(px(6), px(2), px(6), px(2));
            QLabel* label = ui::text(enrolment::offerBadgeLabel(*offer), ui::TextStyle::of(10.5, 800, yellow.darker(ClientColors::isLight() ? 150 : 100)));
            label->setObjectName(QStringLiteral("enrolPlanOffer"));
            badgeRow->addWidget(label);
            texts->addWidget(badge, 0, Qt::AlignLeft);
        }
        line->addLayout(texts, 1);
        const double price = plan.value(QLatin1StringView("price")).toDouble(0);
        auto* prices = new QVBoxLayout();
        prices->setSpacing(0);
        const QString period = plan.value(QLatin1StringView("billing_interval")).toString() == QLatin1String("year") ? QStringLiteral("anno")
                                                                                                                       : QStringLiteral("mese");
        if (offer && price > 0) {
            QLabel* full = ui::text(number_text::priceOfEuros(price),
                                    ui::TextStyle::of(11, 500, ClientColors::textSecondary()));
            QFont f = full->font();
            f.setStrikeOut(true);
            full->setFont(f);
            full->setAlignment(Qt::AlignRight);
            prices->addWidget(full);
            QLabel* now = ui::text(number_text::priceOfEuros(enrolment::offerDiscountedPrice(*offer, price)) +
                                       QLatin1Char('/') + period,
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
        tile->setOnTap([self, id] {
            if (!self) return;
            self->m_state.selectedPlanId = id;
            self->rebuild();
        });
        column->addWidget(tile);
    }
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
    const QString username = m_state.existingAccountMode && m_state.selectedAccount
                                 ? QStringLiteral("@") + json::textOf(m_state.selectedAccount->value(QLatin1StringView("username")))
                                 : m_state.username.trimmed();
    row(QStringLiteral("Username"), username, QStringLiteral("enrolSumUsername"));
    row(QStringLiteral("Telefono"), m_state.phone.trimmed(), QStringLiteral("enrolSumPhone"));
    if (!m_state.email.trimmed().isEmpty()) row(QStringLiteral("Email"), m_state.email.trimmed(), QStringLiteral("enrolSumEmail"));
    row(QStringLiteral("Documento"), enrolment::summaryDocument(m_state), QStringLiteral("enrolSumDocument"));
    row(QStringLiteral("Piano"), enrolment::summaryPlanName(m_state), QStringLiteral("enrolSumPlan"));
    if (const std::optional<qint64> due = amountDueCents())
        row(QStringLiteral("Da incassare"), enrolment::euro(double(*due) / 100.0), QStringLiteral("enrolSumAmount"));
    column->addWidget(tile);
    if (m_state.selectedPlanId) {
        column->addWidget(enrolHeading(QStringLiteral("Metodo di pagamento"), 14));
        column->addLayout(paymentMethodTiles(QStringLiteral("enrolPay_"), QStringLiteral("terminal")));
    }
    column->addStretch();
    return page;
}

std::optional<qint64> ClientRegistrationWizard::amountDueCents() const {
    if (!m_state.selectedPlanId) return std::nullopt;
    const std::optional<QJsonObject> plan = enrolment::planById(m_state.plans, *m_state.selectedPlanId);
    if (!plan) return std::nullopt;
    double price = plan->value(QLatin1StringView("price")).toDouble(0);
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
    QPointer<ClientRegistrationWizard> self(this);
    m_state.plansFailed = false;
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    std::optional<QList<QJsonObject>> plans;
    try {
        QCoro::Task<QList<QJsonObject>> request = service->getSubscriptionPlans();
        plans = co_await std::move(request);
    } catch (...) {
    }
    if (!self || m_closed) co_return;
    if (plans)
        m_state.plans = *plans;
    else
        m_state.plansFailed = true;
    if (m_state.step == enrolment::kPlan || m_state.step == enrolment::kSummary) rebuild();
}

QCoro::Task<void> ClientRegistrationWizard::loadOffers() {
    QPointer<ClientRegistrationWizard> self(this);
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    std::optional<QList<QJsonObject>> offers;
    try {
        QCoro::Task<http::HttpResponse> request = api->get(QStringLiteral("/api/owner/offers/applicable"));
        const http::HttpResponse reply = co_await std::move(request);
        QList<QJsonObject> list;
        for (const QJsonValue& v : reply.map().value(QLatin1StringView("offers")).toArray())
            if (v.isObject()) list.append(v.toObject());
        offers = list;
    } catch (...) {
    }
    if (!self || m_closed || !offers) co_return;
    m_state.offers = *offers;
    if (m_state.step == enrolment::kPlan) rebuild();
}

QCoro::Task<void> ClientRegistrationWizard::loadWaiverTemplate() {
    QPointer<ClientRegistrationWizard> self(this);
    m_state.waiverTemplateFailed = false;
    if (m_state.step == enrolment::kDocument) rebuild();
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    QCoro::Task<QJsonObject> request = service->getWaiverTemplate();
    const std::optional<QJsonObject> reply = co_await replyOrNone(request);
    if (!self || m_closed) co_return;
    const QJsonValue text = reply ? (reply->contains(QLatin1StringView("waiver_text")) ? reply->value(QLatin1StringView("waiver_text"))
                                                                                       : reply->value(QLatin1StringView("text")))
                                  : QJsonValue();
    if (text.isUndefined() || text.isNull())
        m_state.waiverTemplateFailed = true;  // says so, with "Riprova"; nothing can be signed meanwhile
    else
        m_state.waiverTemplate = json::textOf(text);
    if (m_state.step == enrolment::kDocument) rebuild();
}

// ---- former members -------------------------------------------------------------------------------------------

QCoro::Task<void> ClientRegistrationWizard::showReactivateSearch() {
    QPointer<ClientRegistrationWizard> self(this);
    core::ProviderContainer& container = m_container;
    QCoro::Task<bool> sheet = showReactivateSearchSheet(this, container);
    const bool reactivated = co_await std::move(sheet);
    if (!reactivated) co_return;
    container.invalidate(staffMembersProvider);
    if (self) self->closeWizard();
}

// ---- submission ------------------------------------------------------------------------------------------------

QCoro::Task<void> ClientRegistrationWizard::submit() {
    if (m_state.busy || refusedWhileUnsettled()) co_return;
    QPointer<ClientRegistrationWizard> self(this);
    QPointer<QWidget> host = m_host;
    core::ProviderContainer& container = m_container;
    m_state.busy = true;
    refreshFrame();
    const std::optional<QJsonObject> plan =
        m_state.selectedPlanId ? enrolment::planById(m_state.plans, *m_state.selectedPlanId) : std::nullopt;
    const QJsonObject chosen = plan.value_or(QJsonObject());
    double amount = chosen.value(QLatin1StringView("price")).toDouble(0);
    const QString planName = json::textOf(chosen.value(QLatin1StringView("name")));
    std::optional<QString> offerId;
    // "Verifica" after a lost reply asks nothing again: it reads what became of the enrolment sent.
    const bool verifying = m_state.outcomeUnknown;
    if (m_state.selectedPlanId && amount > 0 && !verifying) {
        const auto info = container.read(staffGymInfoProvider);
        const QString mode = enrolment::paymentMode(info.hasValue() ? std::optional<QJsonObject>(info.value()) : std::nullopt);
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
            const std::optional<qint64> shownDue = amountDueCents();
            try {
                std::shared_ptr<OwnerService> owner = container.read(ownerServiceProvider);
                QCoro::Task<QJsonObject> asking = owner->getApplicableOffers(*m_state.selectedPlanId, std::nullopt);
                const QJsonObject reply = co_await std::move(asking);
                QList<QJsonObject> offers;
                for (const QJsonValue& v : reply.value(QLatin1StringView("offers")).toArray())
                    if (v.isObject()) offers.append(v.toObject());
                if (self && !m_closed && host && !offers.isEmpty()) {
                    QCoro::Task<std::optional<QJsonObject>> prompt =
                        showDeskOfferPrompt(host.data(), offers, planName.isEmpty() ? QStringLiteral("Piano") : planName);
                    const std::optional<QJsonObject> applied = co_await std::move(prompt);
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
            m_state.deskOffer = enrolment::WizardState::DeskOfferAnswer{*m_state.selectedPlanId, m_state.paymentMethod, offerId, amount};
            // The answer charges another amount than the summary showed ("Prezzo
            // pieno" over the tile's offer, another offer): nothing is taken
            // until the desk saw the new amount and pressed again.
            if (money::centsFromEuros(amount) != shownDue) {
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
        if ((mode == QLatin1String("manual") || pos) && !m_state.outcomeUnknown) {
            const QString client = QString(m_state.firstName.trimmed() + QLatin1Char(' ') + m_state.lastName.trimmed()).trimmed();
            QCoro::Task<bool> confirm = showManualPaymentConfirmation(
                host ? host.data() : this, client, QString::fromUtf8("Iscrizione · ") + (planName.isEmpty() ? QStringLiteral("Piano") : planName),
                enrolment::methodLabel(m_state.paymentMethod), money::centsFromEuros(amount).value_or(0),
                pos ? QStringLiteral("Pagamento POS riuscito?") : QString());
            const bool received = co_await std::move(confirm);
            if (!self || m_closed) co_return;
            if (!received) {
                m_state.busy = false;
                refreshFrame();
                co_return;
            }
        }
    }
    const QJsonObject body = enrolment::enrolmentForm(m_state, offerId).toJson();
    const EnrolmentContacts formContacts{m_state.phone.trimmed(), m_state.email.trimmed()};
    // One key for this person's enrolment, kept in the session until the
    // backend answered for good: after a lost reply the same enrolment (and
    // its payment) is sent again with it and answered from memory.
    const QString formIntent = QStringLiteral("enrolment/") + m_state.firstName.trimmed().toLower() + QLatin1Char(' ') +
                               m_state.lastName.trimmed().toLower() + QLatin1Char('/') + m_state.phone.trimmed() + QLatin1Char('/') +
                               m_state.email.trimmed().toLower();
    // "Verifica" asks about the enrolment that was sent, even if a name, the
    // phone or the e-mail was edited since: an edit never makes a new key
    // before the first sending is known.
    const QString intent = verifying && m_sentIntent ? *m_sentIntent : formIntent;
    m_sentIntent = intent;
    std::shared_ptr<MoneyIntentStore> intents = container.read(moneyIntentsProvider);
    const std::optional<MoneyIntentStore::Intent> sent = verifying ? intents->find(intent) : std::nullopt;
    QCoro::Task<money_intents::Answer> request = money_intents::sendOrVerify(container.read(apiClientProvider), intents.get(), verifying,
                                                                             QStringLiteral("/api/staff/onboard-client"), intent, body);
    const money_intents::Answer answer = co_await std::move(request);
    if (!answer.confirmed()) {
        if (self) {
            self->m_state.busy = false;
            self->m_state.outcomeUnknown = answer.unknown();
            if (!answer.unknown()) self->m_sentIntent.reset();
            self->refreshFrame();
        }
        const QString message = money_intents::unconfirmedMessage(
            answer, verifying, {QStringLiteral("iscrizione"), QStringLiteral("Completa registrazione"), true});
        ToastOptions options = ToastOptions::errorIf(!answer.notApplied());
        options.about = self.data();  // goes with the wizard
        if (host) showAppToast(host.data(), message, options);
        co_return;
    }
    const QJsonObject reply = answer.reply;
    const EnrolmentContacts contacts =
        sent ? EnrolmentContacts{json::textOf(sent->body.value(QLatin1StringView("phone"))), json::textOf(sent->body.value(QLatin1StringView("email")))}
             : formContacts;
    // The member exists now: whatever happened to the wizard, the host shows
    // the credentials, refreshes its lists and offers the receipt.
    if (self) self->m_sentIntent.reset();
    if (self) self->closeWizard();
    QCoro::Task<void> finish = finishEnrolmentOnHost(host, container, reply, contacts);
    co_await std::move(finish);
}

// ---- opening -------------------------------------------------------------------------------------------------

QCoro::Task<void> showClientRegistrationWizard(QWidget* context, core::ProviderContainer& container, EnrolmentWizardOptions options) {
    if (!context) co_return;
    QPointer<QWidget> host(context);
    AppSheetOptions sheet;
    sheet.isScrollControlled = true;
    sheet.centerOnDesktop = !options.bottomSheetOnly;
    sheet.desktopMaxWidth = 560;
    sheet.shapeRadius = 24;
    sheet.extent = SheetExtent{0.8, 0.5, 0.95};
    core::ProviderContainer* c = &container;
    const std::optional<QJsonObject> prefill = options.prefill;
    const bool centred = sheetShowsCentred(context, sheet);
    std::function<QWidget*(const DialogRoute<bool>&)> build = [host, c, prefill, centred](const DialogRoute<bool>&) -> QWidget* {
        auto* wizard = new ClientRegistrationWizard(host.data(), *c, prefill);
        wizard->setMinimumWidth(px(centred ? 520 : 320));
        // Centred, it fits the room above a compact shell's bottom bar (its form scrolls).
        wizard->setMinimumHeight(px(centred ? 480 : 560));
        return wizard;
    };
    QCoro::Task<std::optional<bool>> shown = showAppBottomSheet<bool>(context, build, ClientColors::surface(), sheet);
    co_await std::move(shown);
}
