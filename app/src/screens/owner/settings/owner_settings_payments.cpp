// The "Pagamenti" page of the owner settings: the card-payments account
// (status, requirements, receipt name, payouts, channels, service fee,
// dashboard, disconnection), its onboarding, and the card terminals card
// with the fiscal till section.

#include "screens/owner/settings/owner_settings_content.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/auth_notifier.h"
#include "providers/owner_service_provider.h"
#include "screens/owner/settings/owner_settings_rules.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "utils/web_links.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/external_links.h"
#include "widgets/receipts/fiscal_config_section.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/card_payments/quorin_data_summary.h"
#include "widgets/tinted_box.h"
#include "widgets/secret_clipboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The accent marks primary actions and the selected choice, green an active account or a
// registered reader, amber an unfinished setup or a default receipt name, and red the button that
// confirms the disconnection.
const QColor kPayAccent(0x63, 0x5B, 0xFF);
const QColor kPayGreen(0x22, 0xC5, 0x5E);
const QColor kPayAmber(0xFA, 0xCC, 0x15);
const QColor kPayRed(0xEF, 0x44, 0x44);

// Takes the colour by value, so the shared constants above keep their full opacity. Alpha runs
// from 0 to 1: quorinTint(kPayAccent, 0.15) gives the same violet at roughly 38 of 255.
QColor quorinTint(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// Wrapping is switched on here for each label, so long Italian sentences grow downwards instead of
// widening the card or sheet. The object name is set only when one is given.
QLabel* payText(const QString& text, double size, int weight, const QColor& color, const QString& name = QString()) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, weight, color));
    l->setWordWrap(true);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

// Without a tone the button keeps the neutral variant's look and the style argument has no effect.
// The expanding width makes two buttons in one row share it, while the height stays fixed.
AppActionButton* payButton(const QString& name, const QString& label, std::function<void()> onPressed, std::optional<QColor> tone,
                           AppToneStyle style = AppToneStyle::filled) {
    auto* b = new AppActionButton(label, std::move(onPressed), AppActionVariant::neutral);
    b->setObjectName(name);
    if (tone) b->setTone(*tone, style);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

// A choice sheet's panel: the grab handle, the title and the explanation; the column takes the rest.
QWidget* quorinSheetPanel(const QString& name, const QString& title, const QString& text, QVBoxLayout** column) {
    // The panel is created without a parent and handed back to the sheet's builder. The layout
    // written to *column belongs to the panel, so the caller adds rows to it but must not delete
    // it, and has to pass a valid address.
    auto* panel = new QWidget();
    panel->setObjectName(name);
    *column = new QVBoxLayout(panel);
    (*column)->setContentsMargins(px(24), px(12), px(24), px(24));
    (*column)->setSpacing(px(12));
    // A radius of 2 is half the height of 4, which rounds the ends of the bar completely.
    auto* handle = new TintedBox({.fill = ClientColors::fg(0.2), .border = Qt::transparent, .radius = 2});
    handle->setFixedSize(px(40), px(4));
    (*column)->addWidget(handle, 0, Qt::AlignHCenter);
    (*column)->addWidget(payText(title, 17, 800, ClientColors::textPrimary()));
    (*column)->addWidget(payText(text, 13, 400, ClientColors::textSecondary()));
    return panel;
}

}  // namespace

// --- payments account card ----------------------------------------------------------------------

QWidget* OwnerSettingsContent::_buildOwnerQuorinCard() {
    // Draws the card from the state fields as they are now and changes none of them. That is why
    // the handlers in this class first set a field and then call rebuild(). The header is common
    // to all states; below it comes one of three bodies: not configured, pending or connected.
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    // The callbacks below hold this guarded pointer instead of a bare this: it turns null when the
    // content is destroyed, and a late press then does nothing.
    QPointer<OwnerSettingsContent> self(this);
    // Two exact strings are recognised. Any other status, an empty one included, gets the "Non
    // configurato" badge and the connect button.
    const bool connected = _stripeStatus == QLatin1String("connected");
    const bool pending = _stripeStatus == QLatin1String("pending");

    auto* head = new QHBoxLayout();
    head->setSpacing(px(12));
    auto* icon = new TintedBox({.fill = quorinTint(kPayAccent, 0.15), .border = Qt::transparent, .radius = 10});
    icon->setFixedSize(px(38), px(38));
    auto* iconLayout = new QVBoxLayout(icon);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(new AppGlyphIcon(AppIcons::wallet, 19, kPayAccent, icon), 0, Qt::AlignCenter);
    head->addWidget(icon);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(px(1));
    titles->addWidget(_sectionTitle(QStringLiteral("Quorin")));
    titles->addWidget(payText(connected ? QStringLiteral("I pagamenti arrivano sul tuo conto") : QStringLiteral("Ricevi pagamenti direttamente in palestra"),
                              12, 400, ClientColors::textSecondary(), QStringLiteral("quorinSubtitle")));
    head->addLayout(titles, 1);
    if (connected) head->addWidget(_badge(QStringLiteral("Attivo"), kPayGreen));
    else if (pending) head->addWidget(_badge(QStringLiteral("In corso"), QColor(0xB4, 0x8A, 0x04)));
    else head->addWidget(_badge(QStringLiteral("Non configurato"), ClientColors::textTertiary()));
    if (connected) {
        auto* gear = new AppActionIconButton(AppIcons::setting, [self] {
            if (self) self->_openQuorinSettingsSheet();
        });
        gear->setObjectName(QStringLiteral("quorinSettingsGear"));
        gear->setTip(QStringLiteral("Impostazioni Quorin"));
        head->addWidget(gear);
    }
    column->addLayout(head);

    // Used by both the first setup and the resume button, because _startStripeConnect looks at the
    // status itself and skips its questions when it is pending. Within this method the name hides
    // QObject::connect.
    auto connect = [self] {
        if (self) self->_startStripeConnect();
    };
    if (!connected && !pending) {
        column->addWidget(payText(QStringLiteral("Collega il tuo conto bancario per ricevere automaticamente i pagamenti delle iscrizioni."), 13,
                                  400, ClientColors::textSecondary()));
        column->addWidget(payButton(QStringLiteral("quorinConnect"), QStringLiteral("Configura Pagamenti"), connect, kPayAccent));
    } else if (pending) {
        column->addWidget(payText(QStringLiteral("La configurazione non è completa. Clicca per continuare."), 13, 400, ClientColors::textSecondary()));
        if (!_stripeRequirements.isEmpty()) {
            column->addWidget(payText(QStringLiteral("Stripe richiede ancora:"), 12, 600, ClientColors::textPrimary()));
            const QStringList lines = owner_settings::requirementLines(_stripeRequirements);
            for (int i = 0; i < lines.size(); ++i) {
                // Index 6, the seventh line, is drawn without a dot and under its own object name,
                // as the closing "more" line. Four lines all get dots; with seven, the first six
                // do. A line at index 7 would get a dot again, so this loop depends on
                // requirementLines ending at index 6 at the latest.
                const bool more = i == 6;
                auto* row = new QHBoxLayout();
                row->setSpacing(px(8));
                if (!more) row->addWidget(ui::dot(6, kPayAmber), 0, Qt::AlignVCenter);
                row->addWidget(payText(lines.at(i), 12, 400, ClientColors::textSecondary(),
                                       more ? QStringLiteral("quorinRequirementMore") : QStringLiteral("quorinRequirement")),
                               1);
                column->addLayout(row);
            }
        }
        // The reason is shown as received, after the prefix. Both a missing and an empty one leave
        // the row out.
        if (_stripeDisabledReason && !_stripeDisabledReason->isEmpty())
            column->addWidget(payText(QStringLiteral("Motivo: ") + *_stripeDisabledReason, 12, 400, ClientColors::textSecondary(),
                                      QStringLiteral("quorinDisabledReason")));
        // Goes through the same entry point as the first setup, but with the status pending
        // neither the business type nor the email is asked again.
        AppActionButton* resume = payButton(QStringLiteral("quorinResume"), QStringLiteral("Continua dove avevi lasciato"), connect, kPayAmber);
        resume->setIcon(AppIcons::arrowForward);
        column->addWidget(resume);
        // Starting over goes through the same confirmation sheet as the disconnect button of a
        // connected account, so nothing is dropped before the owner confirms there.
        column->addWidget(payButton(QStringLiteral("quorinRestart"), QStringLiteral("Ricomincia da zero"),
                                    [self] {
                                        if (self) self->_confirmDisconnectStripe();
                                    },
                                    ClientColors::textSecondary(), AppToneStyle::outlined));
        QLabel* note = payText(QStringLiteral("Disconnette l'account in corso e ne crea uno nuovo. Utile se sei bloccato sulla verifica telefono."),
                               11, 400, ClientColors::textTertiary());
        note->setAlignment(Qt::AlignCenter);
        column->addWidget(note);
    } else {
        // Whether a business name is present decides four things together: the box colours, the
        // text, the text colour and the edit button. With no name the box turns amber and shows
        // the default one.
        const bool named = _stripeBusinessName.has_value();
        auto* line = new TintedBox({.fill = named ? ClientColors::fg(0.03) : quorinTint(kPayAmber, 0.10),
                                    .border = named ? ClientColors::fg(0.08) : quorinTint(kPayAmber, 0.6), .borderWidth = 1, .radius = 10});
        line->setObjectName(QStringLiteral("quorinReceiptName"));
        auto* lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(px(12), px(8), px(8), px(8));
        auto* names = new QVBoxLayout();
        names->setSpacing(px(1));
        names->addWidget(payText(QStringLiteral("Sulle ricevute:"), 11, 500, ClientColors::textSecondary()));
        names->addWidget(payText(named ? *_stripeBusinessName : QStringLiteral("Kalvo (predefinito)"), 13, 700,
                                 named ? ClientColors::textPrimary() : QColor(0xB4, 0x8A, 0x04), QStringLiteral("quorinReceiptNameText")));
        lineRow->addLayout(names, 1);
        if (!named) {
            // The name is not edited in this card: the button opens the dashboard, so a new name
            // appears here only once the account state has been read again.
            auto* edit = new AppActionButton(QStringLiteral("Modifica"), [self] {
                if (self) self->_openStripeDashboard();
            });
            edit->setObjectName(QStringLiteral("quorinEditName"));
            edit->setTone(kPayAccent, AppToneStyle::text);
            lineRow->addWidget(edit);
        }
        column->addWidget(line);
        // The summary is made once and reused, so it keeps its state when the card is built again.
        // It moves into each new body; since a Qt parent deletes its children, it has to leave the
        // previous body before that one is destroyed.
        if (!m_summary) m_summary = QuorinDataSummary::owner(m_container, this);
        m_summary->setParent(body);
        // setParent hides a widget, and a layout gives no room to a hidden one, so the summary
        // would vanish after a rebuild without this call.
        m_summary->show();
        column->addWidget(m_summary);
        // The hint and the switch depend on the reader as well as on the setting: the text asks
        // for a reader until the status is "registered", and posSwitchEnabled decides from both
        // values whether the switch can be used.
        column->addWidget(_paymentMethodToggle(
            QStringLiteral("quorinPosToggle"), QStringLiteral("Pagamento al banco (POS)"),
            _terminalStatus == QLatin1String("registered") ? QStringLiteral("I clienti possono pagare con il tuo lettore Stripe Terminal")
                                                           : QStringLiteral("Configura un lettore POS prima di abilitare"),
            _acceptsPosPayment,
            [self](bool v) {
                // The empty second argument means "not changed", so this switch sends nothing
                // about online payments; the online switch below does the reverse.
                if (self) self->_setPaymentMethod(v, std::nullopt);
            },
            owner_settings::posSwitchEnabled(_terminalStatus, _acceptsPosPayment)));
        column->addWidget(_paymentMethodToggle(QStringLiteral("quorinOnlineToggle"), QStringLiteral("Pagamento online con carta"),
                                               QStringLiteral("I clienti pagano da Stripe Checkout dall'app"), _acceptsOnlinePayment,
                                               [self](bool v) {
                                                   if (self) self->_setPaymentMethod(std::nullopt, v);
                                               },
                                               true));
        // The percentages are text only; no fee is worked out in this method. By the figures
        // shown, 3% of 10 € is 0,30 €, so the 0,50 € minimum counts, while 3% of 40 € is 1,20 €
        // and stands.
        column->addWidget(_paymentMethodToggle(
            QStringLiteral("quorinFeeToggle"), QStringLiteral("Commissione di servizio a carico del cliente"),
            _clientPaysServiceFee ? QStringLiteral("Il 3% (minimo 0,50 €) si aggiunge al totale di chi paga in app.")
                                  : QStringLiteral("La paghi tu: viene tolta dal tuo incasso su ogni pagamento in app."),
            _clientPaysServiceFee,
            [self](bool v) {
                if (self) self->_setServiceFeePayer(v);
            },
            true));
        column->addWidget(payButton(QStringLiteral("quorinDashboard"), QStringLiteral("Dashboard Pagamenti"),
                                    [self] {
                                        if (self) self->_openStripeDashboard();
                                    },
                                    kPayAccent));
        auto* disconnect = new AppActionButton(QStringLiteral("Disconnetti Stripe"), [self] {
            if (self) self->_confirmDisconnectStripe();
        });
        disconnect->setObjectName(QStringLiteral("quorinDisconnect"));
        disconnect->setTone(ClientColors::textTertiary(), AppToneStyle::text);
        column->addWidget(disconnect, 0, Qt::AlignHCenter);
    }
    return _settingsCard(body, QStringLiteral("quorinCard"));
}

// Shows the new value at once, sends it, and corrects the switch if the backend refuses. Example
// with the stored value off: save 1 (on) is accepted, so stored becomes on; save 2 (off) is
// refused but is no longer the newest, so the switch stays; save 3 (on) is refused as the newest,
// and the switch shows stored, which is on.
QCoro::Task<void> OwnerSettingsContent::_setPaymentMethod(std::optional<bool> pos, std::optional<bool> online) {
    QPointer<OwnerSettingsContent> self(this);
    // A refusal takes back only its own change: a newer change of the same
    // channel (three quick taps) or of the other one stays; the newest change
    // refused shows what the backend holds.
    const quint64 save = ++m_channelSaves;
    // Both channels draw their numbers from one counter, but each remembers its own newest number.
    // A POS save therefore never makes an online save look outdated, or the other way round.
    if (pos) {
        _acceptsPosPayment = *pos;
        m_posNewest = save;
    }
    if (online) {
        _acceptsOnlinePayment = *online;
        m_onlineNewest = save;
    }
    // Comes before the request so that the switch moves with the tap and does not wait for the
    // network.
    rebuild();
    // Only the channel that was changed is put in the request, so a save of one cannot carry along
    // an old value of the other.
    QJsonObject body;
    if (pos) body.insert(QStringLiteral("accepts_pos_payment"), *pos);
    if (online) body.insert(QStringLiteral("accepts_online_payment"), *online);
    // The coroutine holds its own shared_ptr, which keeps the service alive through the wait even
    // if the content is closed meanwhile.
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    try {
        QCoro::Task<void> sent = service->updateGymSettings(body);
        co_await std::move(sent);
    } catch (...) {
        // The content can be destroyed during the wait, so from here on members are reached
        // through self, and only after this check. A refusal that arrives after closing is dropped
        // without a toast.
        if (!self) co_return;
        const QString why = apiErrorText(std::current_exception());
        // The switch goes back to the last value the backend accepted, not to the one shown before
        // the tap, because that one may itself have been a change that was refused.
        if (pos && self->m_posNewest == save) self->_acceptsPosPayment = self->m_posStored;
        if (online && self->m_onlineNewest == save) self->_acceptsOnlinePayment = self->m_onlineStored;
        self->rebuild();
        showAppToast(self, QStringLiteral("Errore: ") + why, ToastOptions::errorIf(true));
        co_return;
    }
    if (!self) co_return;
    // Accepted: what the backend holds now, unless a later save was accepted first.
    if (pos && save > self->m_posAccepted) {
        // Replies can come back out of order. If save 5 was accepted first and the reply to save 4
        // arrives later, 4 > 5 is false and the stored value remains that of save 5.
        self->m_posAccepted = save;
        self->m_posStored = *pos;
    }
    // Same rule with the online channel's own numbers, so the two stored values move
    // independently.
    if (online && save > self->m_onlineAccepted) {
        self->m_onlineAccepted = save;
        self->m_onlineStored = *online;
    }
}

// Also shows the choice before it is confirmed, but keeps the earlier value in a local instead of
// numbering the saves. The content may close while the request runs, hence the guarded pointer.
QCoro::Task<void> OwnerSettingsContent::_setServiceFeePayer(bool clientPays) {
    QPointer<OwnerSettingsContent> self(this);
    const bool before = _clientPaysServiceFee;
    _clientPaysServiceFee = clientPays;
    rebuild();
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    try {
        // The switch is a bool here, but the backend field is a word: on sends "client", off sends
        // "gym".
        const QJsonObject body{{QStringLiteral("service_fee_payer"), clientPays ? QStringLiteral("client") : QStringLiteral("gym")}};
        QCoro::Task<void> sent = service->updateGymSettings(body);
        co_await std::move(sent);
    } catch (...) {
        if (!self) co_return;
        const QString why = apiErrorText(std::current_exception());
        // Undoes the change only while the field still holds what this call set. If the owner
        // turned the switch on and then off again, a late refusal of the first tap finds false
        // instead of true and leaves it alone.
        if (self->_clientPaysServiceFee == clientPays) self->_clientPaysServiceFee = before;
        self->rebuild();
        showAppToast(self, QStringLiteral("Errore: ") + why, ToastOptions::errorIf(true));
    }
}

// Asks the service for the link on each press and keeps no copy of it. Both the dashboard button
// and the receipt name's edit button end up here.
QCoro::Task<void> OwnerSettingsContent::_openStripeDashboard() {
    QPointer<OwnerSettingsContent> self(this);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    try {
        QCoro::Task<QJsonObject> asked = service->getStripeDashboard();
        const QJsonObject reply = co_await std::move(asked);
        // The owner may have left the settings while the link was being fetched; in that case no
        // page is opened.
        if (!self) co_return;
        const QJsonValue url = reply.value(QStringLiteral("url"));
        // Only a web link of the provider's own is opened.
        if (url.isString()) openWebLink(url.toString());
    } catch (...) {
        if (self) showAppToast(self, QStringLiteral("Errore: ") + apiErrorText(std::current_exception()), ToastOptions::errorIf(true));
    }
}

// Runs in strict order: ask in a sheet, show the loading state, disconnect, report the outcome,
// read everything again. Nothing is sent until the sheet has returned true.
QCoro::Task<void> OwnerSettingsContent::_confirmDisconnectStripe() {
    QPointer<OwnerSettingsContent> self(this);
    // The builder returns before any button is pressed, so the buttons copy the route. The column
    // pointer is needed only while the rows are being added, and a plain local is enough for it.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [](const DialogRoute<bool>& route) -> QWidget* {
        QVBoxLayout* column = nullptr;
        QWidget* panel = quorinSheetPanel(QStringLiteral("disconnectStripeSheet"), QStringLiteral("Disconnettere Stripe?"),
                                          QStringLiteral("Scollegheremo l'account Stripe dalla piattaforma. Potrai riconnetterti o crearne uno nuovo subito "
                                                 "dopo. Eventuali pagamenti in sospeso restano gestibili dalla tua Dashboard Stripe."), &column);
        auto* buttons = new QHBoxLayout();
        buttons->addWidget(payButton(QStringLiteral("disconnectCancel"), QStringLiteral("Annulla"), [route] { route.pop(false); },
                                     ClientColors::textSecondary(), AppToneStyle::outlined));
        buttons->addWidget(payButton(QStringLiteral("disconnectConfirm"), QStringLiteral("Disconnetti"), [route] { route.pop(true); }, kPayRed));
        column->addLayout(buttons);
        return panel;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 480;
    QCoro::Task<std::optional<bool>> asked = showAppBottomSheet<bool>(this, build, ClientColors::surface(), options);
    const std::optional<bool> answer = co_await std::move(asked);
    // Closing the sheet without an answer gives an empty optional, which counts as false, exactly
    // like "Annulla".
    if (!self || !answer.value_or(false)) co_return;
    // The failure path below clears this flag itself. On success it is still set when _loadAll
    // starts, so the card does not go back to the old connected state in between.
    self->_loading = true;
    self->rebuild();
    std::shared_ptr<OwnerService> service = self->m_container.read(ownerServiceProvider);
    try {
        QCoro::Task<QJsonObject> sent = service->disconnectStripe();
        const QJsonObject reply = co_await std::move(sent);
        if (!self) co_return;
        // The reply tells whether the account was closed as well or merely unlinked. A missing or
        // non-boolean field reads as false and gives the second, more cautious message.
        showAppToast(self, reply.value(QStringLiteral("stripe_account_deleted")).toBool()
                               ? QStringLiteral("Stripe disconnesso e account chiuso.")
                               : QStringLiteral("Stripe disconnesso. Account ancora visibile nella tua Dashboard Stripe."));
    } catch (...) {
        if (!self) co_return;
        self->_loading = false;
        self->rebuild();
        showAppToast(self, QStringLiteral("Impossibile disconnettere: ") +
                               owner_settings::withoutExceptionPrefix(apiErrorText(std::current_exception())), ToastOptions::errorIf(true));
        co_return;
    }
    // This method changes none of the account fields, so the reload is what brings the card to its
    // new state. It stands outside the try block: an error while reloading must not be reported as
    // a failed disconnection.
    QCoro::Task<void> reload = self->_loadAll(true);
    co_await std::move(reload);
}

// --- onboarding --------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> OwnerSettingsContent::_pickBusinessType() {
    // Yields "individual" or "company", the value of the tapped tile, or an empty optional when
    // the sheet closes without a choice. _startStripeConnect takes the empty one as a cancel.
    std::function<QWidget*(const DialogRoute<QString>&)> build = [](const DialogRoute<QString>& route) -> QWidget* {
        QVBoxLayout* column = nullptr;
        QWidget* panel = quorinSheetPanel(QStringLiteral("businessTypeSheet"), QStringLiteral("Sei un'azienda o un libero professionista?"),
                                          QStringLiteral("Stripe ti chiederà documenti diversi in base alla risposta. Puoi sempre cambiare tipo contattando "
                                                 "Stripe più tardi."), &column);
        // The helper itself may capture by reference because it runs only inside the builder. The
        // tap handler runs much later, so it copies the route and the value.
        auto option = [&](AppGlyph glyph, const QString& title, const QString& text, const QString& value) {
            auto* tile = new KitTapRow([route, value] { route.pop(value); });
            tile->setObjectName(QStringLiteral("bizTypeOption"));
            tile->setProperty("value", value);
            tile->setLook(ClientColors::fg(0.03), ClientColors::fg(0.08), 12);
            auto* line = new QHBoxLayout(tile);
            line->setContentsMargins(px(12), px(12), px(12), px(12));
            line->setSpacing(px(12));
            auto* square = new TintedBox({.fill = quorinTint(kPayAccent, 0.15), .border = Qt::transparent, .radius = 10}, tile);
            square->setFixedSize(px(40), px(40));
            auto* sq = new QVBoxLayout(square);
            sq->setContentsMargins(0, 0, 0, 0);
            sq->addWidget(new AppGlyphIcon(glyph, 20, kPayAccent, square), 0, Qt::AlignCenter);
            line->addWidget(square);
            auto* texts = new QVBoxLayout();
            texts->addWidget(payText(title, 14, 700, ClientColors::textPrimary()));
            texts->addWidget(payText(text, 11.5, 400, ClientColors::textSecondary()));
            line->addLayout(texts, 1);
            line->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 16, ClientColors::textTertiary(), tile));
            // Makes a press anywhere on the tile reach the row and not the icon or the texts. It
            // has to come after the layouts are filled, because findChildren sees only the widgets
            // that are already children of the tile; the search is recursive, so the icon inside
            // the square is included.
            for (QWidget* w : tile->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(tile);
        };
        // The last argument is not display text: it is returned from the sheet and passed on to
        // startStripeOnboard as the account type, so it must not be translated.
        option(AppIcons::profile, QStringLiteral("Sono un libero professionista"),
               QStringLiteral("Ditta individuale, P.IVA personale. Stripe NON chiede RI/REA o nome legale. Più rapido."), QStringLiteral("individual"));
        option(NavIcons::building, QStringLiteral("Sono una società"),
               QStringLiteral("S.r.l., S.p.A., ASD, S.s.d. Stripe chiede RI/REA e nome legale."), QStringLiteral("company"));
        return panel;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 520;
    QCoro::Task<std::optional<QString>> asked = showAppBottomSheet<QString>(this, build, ClientColors::surface(), options);
    const std::optional<QString> picked = co_await std::move(asked);
    co_return picked;
}

// Has three outcomes that the caller must tell apart: an empty optional means cancelled, an empty
// string means "use my email", and any other text is the address typed by the owner.
QCoro::Task<std::optional<QString>> OwnerSettingsContent::_pickStripeEmail() {
    const AuthState auth = m_container.read(authProvider);
    // Used only to show the owner which address is meant. Choosing it returns an empty string, not
    // this text, so a profile without an email can still show the row with the placeholder.
    const QString own = auth.user && auth.user->email ? *auth.user->email : QString();
    std::function<QWidget*(const DialogRoute<QString>&)> build = [own](const DialogRoute<QString>& route) -> QWidget* {
        QVBoxLayout* column = nullptr;
        QWidget* panel = quorinSheetPanel(QStringLiteral("stripeEmailSheet"), QStringLiteral("Email per Stripe"),
                                          QStringLiteral("Stripe associa la verifica telefono all'email. Se sei rimasto bloccato sulla stessa verifica anche "
                                                 "dopo aver ricominciato, prova con un'email diversa."), &column);
        // False means "my email", true means "another one". The flag is shared because the two
        // rows, the paint step and the continue button need the same value after the builder has
        // returned; it lives as long as the last handler holding it.
        auto other = std::make_shared<bool>(false);
        auto* mine = new KitTapRow();
        mine->setObjectName(QStringLiteral("stripeEmailMine"));
        auto* mineLine = new QVBoxLayout(mine);
        mineLine->setContentsMargins(px(14), px(10), px(14), px(10));
        mineLine->addWidget(payText(QStringLiteral("Usa la mia email"), 13.5, 700, ClientColors::textPrimary()));
        mineLine->addWidget(payText(own.isEmpty() ? QStringLiteral("(nessuna email sul profilo)") : own, 12, 400, ClientColors::textSecondary()));
        column->addWidget(mine);
        auto* theirs = new KitTapRow();
        theirs->setObjectName(QStringLiteral("stripeEmailOther"));
        auto* theirsLine = new QVBoxLayout(theirs);
        theirsLine->setContentsMargins(px(14), px(10), px(14), px(10));
        theirsLine->addWidget(payText(QStringLiteral("Usa un'altra email"), 13.5, 700, ClientColors::textPrimary()));
        QLineEdit* field = formField(QStringLiteral("pagamenti@lamiapalestra.it"));
        field->setObjectName(QStringLiteral("stripeEmailField"));
        field->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        field->hide();
        theirsLine->addWidget(field);
        column->addWidget(theirs);
        // Only the labels let the mouse through, so a press on them selects the row. Doing it for
        // each child, as in the business type tiles, would also cover the email field, and it
        // could no longer be clicked.
        for (KitTapRow* r : {mine, theirs})
            for (QWidget* w : r->findChildren<QLabel*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPointer<KitTapRow> mineP(mine), theirsP(theirs);
        QPointer<QLineEdit> fieldP(field);
        // Derives the whole look from the flag: colours, the "selected" property of both rows, and
        // whether the field is visible. Handlers change the flag and then call this, so the two
        // rows cannot both appear selected.
        auto paint = [mineP, theirsP, fieldP, other] {
            if (!mineP || !theirsP || !fieldP) return;
            mineP->setLook(*other ? ClientColors::fg(0.02) : quorinTint(kPayAccent, 0.10), *other ? ClientColors::fg(0.08) : kPayAccent, 12);
            theirsP->setLook(*other ? quorinTint(kPayAccent, 0.10) : ClientColors::fg(0.02), *other ? kPayAccent : ClientColors::fg(0.08), 12);
            mineP->setProperty("selected", !*other);
            theirsP->setProperty("selected", *other);
            fieldP->setVisible(*other);
            if (*other) fieldP->setFocus();
        };
        paint();
        // A tap on this row while it is already selected confirms it and closes the sheet. As it
        // starts out selected, the very first tap does so; after "another email" was chosen, one
        // tap selects it again and a second one confirms.
        mine->setOnPressed([route, other, paint] {
            if (!*other) {
                route.pop(QString());
                return;
            }
            *other = false;
            paint();
        });
        // This row only selects and never closes the sheet, since an address still has to be
        // typed; the focus moves to the field straight away.
        theirs->setOnPressed([other, paint] {
            *other = true;
            paint();
        });
        auto* buttons = new QHBoxLayout();
        // Uses dismiss and not pop with an empty string, because an empty string already stands
        // for "use my email" and would let the onboarding go on.
        buttons->addWidget(payButton(QStringLiteral("stripeEmailCancel"), QStringLiteral("Annulla"), [route] { route.dismiss(); },
                                     ClientColors::textSecondary(), AppToneStyle::outlined));
        buttons->addWidget(payButton(QStringLiteral("stripeEmailContinue"), QStringLiteral("Continua"),
                                     [route, other, fieldP, panel] {
                                         if (!*other) {
                                             route.pop(QString());
                                             return;
                                         }
                                         // Spaces around a pasted address are removed before the
                                         // check, and the trimmed text is what gets returned. An
                                         // address that is refused leaves the sheet open with the
                                         // typed text in place, so it can be corrected.
                                         const QString typed = fieldP ? fieldP->text().trimmed() : QString();
                                         if (!owner_settings::isAcceptableStripeEmail(typed)) {
                                             showAppToast(panel, QStringLiteral("Email non valida"), ToastOptions::notice());
                                             return;
                                         }
                                         route.pop(typed);
                                     },
                                     kPayAccent));
        column->addLayout(buttons);
        return panel;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 520;
    options.isScrollControlled = true;
    QCoro::Task<std::optional<QString>> asked = showAppBottomSheet<QString>(this, build, ClientColors::surface(), options);
    const std::optional<QString> picked = co_await std::move(asked);
    co_return picked;
}

// Collects the answers the service needs, asks it for an onboarding link and opens that in the
// browser. A fresh start asks for the business type and, after an earlier attempt, the email; a
// pending one goes straight to the request with both left empty.
QCoro::Task<void> OwnerSettingsContent::_startStripeConnect() {
    // One onboarding at a time: a second tap while one runs does nothing.
    if (m_onboardingRunning) co_return;
    // Each way out that finds the content still alive has to clear this flag, or the button would
    // stay dead until the settings are opened again. Exits after the content is destroyed need
    // not, as the flag went with it.
    m_onboardingRunning = true;
    QPointer<OwnerSettingsContent> self(this);
    std::optional<QString> type;
    std::optional<QString> email;
    // A pending account has already been through these questions, so both optionals stay empty and
    // the service is asked just to continue.
    if (_stripeStatus != QLatin1String("pending")) {
        QCoro::Task<std::optional<QString>> typed = _pickBusinessType();
        type = co_await std::move(typed);
        if (!self) co_return;
        if (!type) {
            self->m_onboardingRunning = false;
            co_return;
        }
        // The email question appears only from the second start on: with 0 earlier attempts it is
        // skipped, with 1 it is asked. The sheet's text explains why another address can help
        // then.
        if (self->_stripeOnboardingAttempts >= 1) {
            QCoro::Task<std::optional<QString>> mailed = self->_pickStripeEmail();
            const std::optional<QString> picked = co_await std::move(mailed);
            if (!self) co_return;
            if (!picked) {
                self->m_onboardingRunning = false;
                co_return;
            }
            // An empty string means the owner kept the profile address, so the optional stays
            // empty and no address is passed explicitly.
            if (!picked->isEmpty()) email = picked;
        }
    }
    std::shared_ptr<OwnerService> service = self->m_container.read(ownerServiceProvider);
    try {
        QCoro::Task<QJsonObject> sent = service->startStripeOnboard(type, email);
        const QJsonObject reply = co_await std::move(sent);
        if (!self) co_return;
        // Cleared before the link is looked at, so that the owner can try again after either of
        // the messages below.
        self->m_onboardingRunning = false;
        const std::optional<QString> link = owner_settings::onboardingLinkOf(reply);
        if (!link) {
            showAppToast(self, QStringLiteral("Stripe non ha restituito un URL — riprova"), ToastOptions::errorIf(true));
            co_return;
        }
        // Only an https page is opened; anything else goes to the clipboard on request.
        const QString address = *link;
        const bool opened = QUrl(address).scheme() == QLatin1String("https") && openWebLink(address);
        if (!opened) {
            ToastOptions copy;
            copy.actionLabel = QStringLiteral("Copia");
            // The link sets up the gym's payouts: copied as a secret, taken off again a minute later.
            copy.onAction = [address] { copySecretToClipboard(address); };
            showAppToast(self, QStringLiteral("Impossibile aprire il browser. URL copiato."), copy);
        }
    } catch (...) {
        if (!self) co_return;
        self->m_onboardingRunning = false;
        showAppToast(self, QStringLiteral("Errore: ") + apiErrorText(std::current_exception()), ToastOptions::errorIf(true));
    }
}

// --- card terminals ----------------------------------------------------------------------------

QWidget* OwnerSettingsContent::_tabBtn(const QString& label, bool selected, std::function<void()> onTap) {
    // The tab keeps no state of its own: "selected" is fixed when it is built, so switching means
    // changing _terminalReaderTab and building the card again. The label lets the mouse through,
    // so the press lands on the row that holds the handler.
    auto* tab = new KitTapRow(std::move(onTap));
    tab->setObjectName(QStringLiteral("terminalTab"));
    tab->setProperty("tabLabel", label);
    tab->setProperty("selected", selected);
    tab->setLook(selected ? ClientColors::fg(0.10) : Qt::transparent, Qt::transparent, 6);
    auto* line = new QVBoxLayout(tab);
    line->setContentsMargins(px(6), px(7), px(6), px(7));
    QLabel* text = ui::text(label, ui::TextStyle::of(11, 600, selected ? ClientColors::textPrimary() : ClientColors::fg(0.4)));
    text->setAlignment(Qt::AlignCenter);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(text);
    return tab;
}

QWidget* OwnerSettingsContent::_buildPosCard() {
    // The terminal status chooses the badge and the body: an explanation, an address form, a
    // reader form or the registered reader. A status that matches none of them shows the
    // "Verifica..." badge and no body. The fiscal section follows in all cases.
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    QPointer<OwnerSettingsContent> self(this);
    // The fields are made anew on each rebuild, which would lose what was typed. Each edit is
    // therefore stored in m_drafts under the field's name, and a new field takes its text from
    // draft(). The name has to stay the same between rebuilds and differ between fields.
    auto input = [this](const QString& name, const QString& hint, const QString& initial = QString()) {
        QLineEdit* e = _buildInput(name, hint);
        e->setText(draft(name, initial));
        QPointer<OwnerSettingsContent> me(this);
        // textEdited fires for the user's typing but not for setText, so filling in the restored
        // text above never counts as a new draft.
        connect(e, &QLineEdit::textEdited, this, [me, name](const QString& t) {
            if (me) me->m_drafts.insert(name, t);
        });
        return e;
    };
    // The body comes as a function, not as a finished object, because it has to read the fields at
    // the moment of the press. The key serves twice: as the button's object name and as its entry
    // in m_terminalBusy.
    auto action = [this, self](const QString& key, const QString& label, const QString& path, std::function<QJsonObject()> body,
                               bool reloadOnFailure, std::optional<QColor> tone, AppToneStyle style) {
        // While its request runs, the button is built with an empty handler as well as the busy
        // look. Other buttons have other keys and are not held up by it.
        const bool busy = m_terminalBusy.contains(key);
        AppActionButton* b = payButton(key, label,
                                       busy ? std::function<void()>() : std::function<void()>([self, key, path, body, reloadOnFailure] {
                                           if (self) self->runTerminalAction(key, path, body(), reloadOnFailure);
                                       }),
                                       tone, style);
        b->setBusy(busy);
        return b;
    };

    auto* head = new QHBoxLayout();
    head->addWidget(_sectionTitle(QStringLiteral("Terminale POS")), 1);
    if (_terminalTestMode) head->addWidget(_badge(QStringLiteral("Sandbox"), QColor(0xB4, 0x8A, 0x04)));
    // The initial text and grey stay for a status that is not listed, such as one that has not
    // been loaded yet. Only "registered" changes the colour too; the comma in that branch runs
    // both assignments under the one if.
    QString badge = QStringLiteral("Verifica...");
    QColor badgeColor = ClientColors::textTertiary();
    if (_terminalStatus == QLatin1String("registered")) badge = QStringLiteral("Online"), badgeColor = kPayGreen;
    else if (_terminalStatus == QLatin1String("no_reader")) badge = QStringLiteral("Non Configurato");
    else if (_terminalStatus == QLatin1String("no_location")) badge = QStringLiteral("Richiede Posizione");
    else if (_terminalStatus == QLatin1String("needs_connect")) badge = QStringLiteral("Richiede Pagamenti");
    QWidget* status = _badge(badge, badgeColor);
    status->setObjectName(QStringLiteral("terminalStatusBadge"));
    head->addWidget(status);
    column->addLayout(head);

    if (_terminalStatus == QLatin1String("needs_connect")) {
        column->addWidget(payText(QStringLiteral("Configura prima i pagamenti Stripe per abilitare il terminale POS."), 12.5, 400,
                                  ClientColors::textSecondary()));
    } else if (_terminalStatus == QLatin1String("no_location")) {
        column->addWidget(payText(QStringLiteral("Inserisci l'indirizzo della palestra per registrare un lettore POS."), 12.5, 400,
                                  ClientColors::textSecondary()));
        QLineEdit* line1 = input(QStringLiteral("terminalLine1"), QStringLiteral("Indirizzo"));
        column->addWidget(line1);
        auto* pair = new QHBoxLayout();
        QLineEdit* city = input(QStringLiteral("terminalCity"), QStringLiteral("Città"));
        QLineEdit* cap = input(QStringLiteral("terminalPostalCode"), QStringLiteral("CAP"));
        pair->addWidget(city, 1);
        pair->addWidget(cap, 1);
        column->addLayout(pair);
        QLineEdit* state = input(QStringLiteral("terminalState"), QStringLiteral("Provincia (es. MI)"));
        column->addWidget(state);
        // A rebuild can replace the fields while the button's handler still exists, so it holds
        // guarded pointers; a field that is gone reads as an empty string. The country is always
        // sent as "IT" and has no field.
        QPointer<QLineEdit> l1(line1), ci(city), pc(cap), st(state);
        column->addWidget(action(QStringLiteral("terminalCreateLocation"), QStringLiteral("Crea Posizione Terminale"),
                                 QStringLiteral("/api/terminal/create-location"),
                                 [l1, ci, pc, st] {
                                     const auto t = [](const QPointer<QLineEdit>& e) { return e ? e->text() : QString(); };
                                     return QJsonObject{{QStringLiteral("address"), QJsonObject{{QStringLiteral("line1"), t(l1)},
                                                                                                {QStringLiteral("city"), t(ci)},
                                                                                                {QStringLiteral("postal_code"), t(pc)},
                                                                                                {QStringLiteral("country"), QStringLiteral("IT")},
                                                                                                {QStringLiteral("state"), t(st)}}}};
                                 },
                                 false, kPayAccent, AppToneStyle::filled));
    } else if (_terminalStatus == QLatin1String("no_reader")) {
        auto* box = new TintedBox({.fill = ClientColors::fg(0.03), .border = Qt::transparent, .radius = 12});
        box->setObjectName(QStringLiteral("terminalReaderBox"));
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(px(12), px(10), px(12), px(12));
        inner->setSpacing(px(10));
        auto* tabs = new QHBoxLayout();
        tabs->setSpacing(px(4));
        // Anything other than "id" counts as the code tab, so an empty or unknown value opens
        // there.
        const bool codeTab = _terminalReaderTab != QLatin1String("id");
        tabs->addWidget(_tabBtn(QStringLiteral("Codice Lettore"), codeTab,
                                [self] {
                                    if (!self) return;
                                    // The drafts are stored by field name, so a code typed here is
                                    // still there after a look at the other tab and back.
                                    self->_terminalReaderTab = QStringLiteral("code");
                                    self->rebuild();
                                }),
                        1);
        tabs->addWidget(_tabBtn(QStringLiteral("ID Esistente"), !codeTab,
                                [self] {
                                    if (!self) return;
                                    self->_terminalReaderTab = QStringLiteral("id");
                                    self->rebuild();
                                }),
                        1);
        inner->addLayout(tabs);
        if (codeTab) {
            inner->addWidget(payText(QStringLiteral("Codice mostrato sullo schermo del lettore alla prima accensione."), 12, 400,
                                     ClientColors::textSecondary()));
            QLineEdit* code = input(QStringLiteral("terminalRegistrationCode"), QStringLiteral("es. blue-fox-red"));
            // The label starts as "Reception" and not just with that as a hint, so the owner can
            // register a reader by typing the code alone.
            QLineEdit* label = input(QStringLiteral("terminalReaderLabel"), QStringLiteral("Etichetta (es. Reception)"), QStringLiteral("Reception"));
            inner->addWidget(code);
            inner->addWidget(label);
            QPointer<QLineEdit> c(code), l(label);
            // The true asks for the terminal status to be read again even after an error, so the
            // card then shows what the backend holds. The other actions pass false and reload only
            // on success.
            inner->addWidget(action(QStringLiteral("terminalRegister"), QStringLiteral("Registra Lettore"), QStringLiteral("/api/terminal/register-reader"),
                                    [c, l] {
                                        return QJsonObject{{QStringLiteral("registration_code"), c ? c->text() : QString()},
                                                           {QStringLiteral("label"), l ? l->text() : QString()}};
                                    },
                                    true, kPayAccent, AppToneStyle::filled));
            // Offered only in test mode. It calls the same endpoint with a body that has nothing
            // but the simulated flag, and has its own key, so it does not share the busy state of
            // the normal registration.
            if (_terminalTestMode)
                inner->addWidget(action(QStringLiteral("terminalSimulated"), QStringLiteral("Usa Lettore Simulato (Sandbox)"),
                                        QStringLiteral("/api/terminal/register-reader"),
                                        [] { return QJsonObject{{QStringLiteral("simulated"), true}}; }, false, kPayAccent,
                                        AppToneStyle::outlined));
        } else {
            inner->addWidget(payText(QStringLiteral("Incolla l'ID dalla dashboard Stripe → Terminal → Readers."), 12, 400, ClientColors::textSecondary()));
            QLineEdit* id = input(QStringLiteral("terminalReaderId"), QStringLiteral("tmr_Fxxxxxxxxxxxxxxxxx"));
            inner->addWidget(id);
            QPointer<QLineEdit> i(id);
            inner->addWidget(action(QStringLiteral("terminalImport"), QStringLiteral("Collega Lettore Esistente"), QStringLiteral("/api/terminal/import-reader"),
                                    [i] { return QJsonObject{{QStringLiteral("reader_id"), i ? i->text() : QString()}}; }, false, kPayAccent,
                                    AppToneStyle::filled));
        }
        column->addWidget(box);
    } else if (_terminalStatus == QLatin1String("registered")) {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(12));
        auto* disc = new TintedBox({.fill = quorinTint(kPayGreen, 0.15), .border = Qt::transparent, .radius = 999});
        disc->setFixedSize(px(40), px(40));
        auto* dl = new QVBoxLayout(disc);
        dl->setContentsMargins(0, 0, 0, 0);
        dl->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 20, kPayGreen, disc), 0, Qt::AlignCenter);
        row->addWidget(disc);
        auto* names = new QVBoxLayout();
        names->setSpacing(px(1));
        // Either value may be empty after a load in which the reader came without a text label or
        // status; the card then falls back to "Lettore" and "Online".
        names->addWidget(payText(_terminalReaderLabel.value_or(QStringLiteral("Lettore")), 13.5, 700, kPayGreen, QStringLiteral("terminalReaderName")));
        names->addWidget(payText(_terminalReaderStatus.value_or(QStringLiteral("Online")), 11.5, 400, ClientColors::textSecondary(),
                                 QStringLiteral("terminalReaderState")));
        row->addLayout(names, 1);
        column->addLayout(row);
        column->addWidget(payText(QStringLiteral("Il terminale POS è pronto per accettare pagamenti."), 12.5, 400, ClientColors::textSecondary()));
    }

    // From here on the card no longer depends on the terminal status, so the fiscal till can be
    // set up with or without a reader.
    column->addWidget(ui::hairline());
    column->addWidget(_sectionTitle(QStringLiteral("Cassa fiscale (RT)")));
    column->addWidget(payText(QStringLiteral("Collega un Registratore Telematico per emettere automaticamente lo scontrino fiscale dopo ogni pagamento POS. "
                                             "Le palestre in regime ASD/SSD sono esenti e possono lasciare \"Nessuno\". Durante lo sviluppo, scegli "
                                             "\"Mock\" per generare numeri di scontrino fittizi e verificare il flusso end-to-end senza hardware."),
                              12, 400, ClientColors::textSecondary()));
    // Kept across rebuilds like the summary of the account card, so that a rebuild during a
    // terminal request does not reset it. It too has to be shown again after setParent.
    if (!m_fiscalSection) m_fiscalSection = new FiscalConfigSection(m_container, this);
    m_fiscalSection->setParent(body);
    m_fiscalSection->show();
    column->addWidget(m_fiscalSection);
    return _settingsCard(body, QStringLiteral("posCard"));
}

// The strings and the body are taken by value because the coroutine goes on after the press
// handler has returned; references to that handler's temporaries would be invalid by then.
QCoro::Task<void> OwnerSettingsContent::runTerminalAction(QString key, QString path, QJsonObject body, bool reloadOnFailure) {
    // One request per button at a time: the button is busy until it ends.
    if (m_terminalBusy.contains(key)) co_return;
    // Marked before the rebuild, which then draws the button as busy. The key is removed again
    // below after success and failure alike.
    m_terminalBusy.insert(key);
    rebuild();
    QPointer<OwnerSettingsContent> self(this);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    bool ok = false;
    try {
        // The path is not sent from here: its ending only picks the service method.
        // "/api/terminal/import-reader" leads to importTerminalReader, and whatever matches
        // neither ending is a registration, the simulated reader included.
        QCoro::Task<QJsonObject> sent = path.endsWith(QLatin1String("create-location")) ? service->createTerminalLocation(body)
                                        : path.endsWith(QLatin1String("import-reader"))  ? service->importTerminalReader(body)
                                                                                         : service->registerTerminalReader(body);
        co_await std::move(sent);
        ok = true;
    } catch (...) {
        // Only a destroyed content ends the task here. Otherwise the failure runs on into the
        // clean-up below, which frees the button.
        if (!self) co_return;
        showAppToast(self, QStringLiteral("Errore: ") + owner_settings::backendError(std::current_exception()), ToastOptions::errorIf(true));
    }
    if (!self) co_return;
    // Has to come before the rebuild, or the button would be drawn busy once more and stay so.
    self->m_terminalBusy.remove(key);
    self->rebuild();
    // The reload is started but not awaited, so this task can end before the new status is on
    // screen.
    if (ok || reloadOnFailure) self->_loadTerminalStatus();
}

QCoro::Task<void> OwnerSettingsContent::_loadTerminalStatus() {
    // Reads the test mode and then the readers, and turns them into the status, label and state
    // that _buildPosCard shows. The fields are written only after both replies are in, so a
    // half-finished load never shows.
    QPointer<OwnerSettingsContent> self(this);
    // The number is taken before the first wait. If reload 2 starts while reload 1 is still
    // waiting, reload 1 later compares 1 with 2 and stops, whichever reply came first.
    const quint64 reload = ++m_terminalReloads;
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    std::optional<QJsonObject> testMode;
    std::optional<QJsonObject> readers;
    // A failed read leaves its optional empty and the second one is still tried. The outcome is
    // judged once, further down, so two failures give one message, and a reload that has been
    // overtaken gives none.
    try {
        QCoro::Task<QJsonObject> asked = service->getTerminalTestMode();
        testMode = co_await std::move(asked);
    } catch (...) {
    }
    if (!self) co_return;
    try {
        QCoro::Task<QJsonObject> asked = service->getTerminalStatus();
        readers = co_await std::move(asked);
    } catch (...) {
    }
    if (!self) co_return;
    // Only the newest reload is shown.
    if (reload != self->m_terminalReloads) co_return;
    if (!testMode || !readers) {
        // A failed read keeps what is shown and says so: a gym with a reader never reads "Non Configurato" for a network hiccup.
        showAppToast(self, QStringLiteral("Errore: stato del terminale non aggiornato"), ToastOptions::errorIf(true));
        co_return;
    }
    // Either of the two keys switches test mode on. If both are missing or not booleans, toBool
    // gives false and the sandbox badge and the simulated reader are hidden.
    self->_terminalTestMode = testMode->value(QStringLiteral("is_test_mode")).toBool() || testMode->value(QStringLiteral("test_mode")).toBool();
    const QJsonValue list = readers->value(QStringLiteral("readers"));
    // A missing or null list passes and counts as no readers, since toArray then gives an empty
    // array. A value of another kind, such as a string or an object, is taken to mean that
    // payments have to be connected first.
    if (!list.isUndefined() && !list.isNull() && !list.isArray()) {
        self->_terminalStatus = QStringLiteral("needs_connect");
        self->rebuild();
        co_return;
    }
    // Without a boolean has_location the location is assumed to exist, so a reply lacking that
    // field does not by itself send the owner to the address form.
    const QJsonValue flag = readers->value(QStringLiteral("has_location"));
    const QJsonArray shown = list.toArray();
    self->_terminalStatus = owner_settings::terminalStatusOf(self->_stripeStatus, flag.isBool() ? flag.toBool() : true, shown);
    // The card has room for one reader, so only the first of the list is shown. An empty list
    // gives an empty object, from which both values below come out empty.
    const QJsonObject first = shown.isEmpty() ? QJsonObject() : shown.first().toObject();
    // A label that is missing or not a string is stored as empty and does not keep the old one, so
    // the name of a reader that was replaced cannot linger. The status below follows the same
    // rule.
    self->_terminalReaderLabel = first.value(QStringLiteral("label")).isString() ? std::optional<QString>(first.value(QStringLiteral("label")).toString())
                                                                                : std::nullopt;
    self->_terminalReaderStatus = first.value(QStringLiteral("status")).isString()
                                      ? std::optional<QString>(first.value(QStringLiteral("status")).toString())
                                      : std::nullopt;
    self->rebuild();
    self->_refreshActiveSheet();
}
