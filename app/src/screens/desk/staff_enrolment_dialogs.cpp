/*
 * Carries a member's enrolment from the server's reply to its last step and lets staff bring a
 * former member back. After an enrolment the cached member and dashboard data is invalidated, one
 * of three dialogs is chosen from the reply, and a receipt print is tried once that dialog closes.
 * The credentials dialog sends the temporary password by WhatsApp, SMS or email, with a busy flag
 * for each channel. The search sheet debounces typing, drops outdated replies and reactivates the
 * row that was tapped. These are coroutines that can outlive their widgets, so each checks a
 * QPointer after a wait before it touches the widget again.
 */
#include "screens/desk/staff_enrolment_dialogs.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/owner_data_providers.h"
#include "providers/session_providers.h"
#include "providers/staff_data_providers.h"
#include "services/api_client.h"
#include "services/staff_service.h"
#include "utils/api_error_text.h"
#include "utils/person_labels.h"
#include "utils/web_links.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/desk/desk_avatar.h"
#include "widgets/desk_prompts.h"
#include "widgets/external_links.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/receipts/receipt_print_service.h"
#include "widgets/search_field.h"
#include "widgets/secret_clipboard.h"
#include "widgets/tinted_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// Reads one field of a server reply as text. The callers below take an empty result to mean that
// the field has nothing to use, so a missing key needs no check of its own.
QString enrolReplyText(const QJsonObject& o, const char* key) { return json::textOf(o.value(QLatin1StringView(key))); }

// Builds one "label: value" line. The value can be selected with the mouse, so staff can copy a
// name or username by hand, and it takes the spare width.
QWidget* enrolCredRow(const QString& label, const QString& value, const QString& name) {
    auto* row = new QWidget();
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(ui::text(label + QStringLiteral(": "), ui::TextStyle::of(13, 500, ClientColors::textSecondary())));
    QLabel* v = ui::text(value, ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
    v->setObjectName(name);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(v, 1);
    return row;
}

}  // namespace

// --- after the enrolment ------------------------------------------------------------------------------------

QCoro::Task<void> finishEnrolmentOnHost(QPointer<QWidget> host, core::ProviderContainer& container, QJsonObject reply,
                                        EnrolmentContacts contacts) {
    // The invalidations come before the host check because the enrolment has already happened: the
    // cached lists are stale even when the page that started it is gone.
    container.invalidate(staffMembersProvider);
    container.invalidate(ownerCrmBundleProvider);
    container.invalidate(ownerDashboardBundleProvider);
    if (!host) co_return;
    // Waits until the dialog is closed, so the receipt print never competes with the password on
    // screen. The host may be destroyed during that wait, hence the second check before printing.
    QCoro::Task<void> dialog = showEnrolmentSuccessDialog(host.data(), container, reply, contacts);
    co_await std::move(dialog);
    if (!host) co_return;
    QCoro::Task<void> print = autoPrintRicevuta(host, container, reply);
    co_await std::move(print);
}

// Picks the dialog in a fixed order: an existing account first, then an enrolment found by reading
// the list, then the credentials. The raw host pointer is used only before the first suspension,
// so it needs no guard here; reply and contacts are taken by value and live in the coroutine
// frame.
QCoro::Task<void> showEnrolmentSuccessDialog(QWidget* host, core::ProviderContainer& container, QJsonObject reply,
                                             EnrolmentContacts contacts) {
    if (!host) co_return;
    // Only a JSON true matches: a missing field, the number 1 or the string "true" all go on to
    // the checks below.
    if (reply.value(QLatin1StringView("existing_account")) == QJsonValue(true)) {
        QLabel* text = ui::text(enrolReplyText(reply, "name") + QStringLiteral(" è ora iscritto con il suo account @") +
                                    enrolReplyText(reply, "username") +
                                    QStringLiteral(". Le credenziali restano le sue: nessuna password temporanea da consegnare."),
                                ui::TextStyle::of(14, 400, ClientColors::textPrimary()));
        text->setObjectName(QStringLiteral("enrolExistingText"));
        text->setWordWrap(true);
        AppDialogOptions<bool> options;
        options.actionsBuilder = [](const DialogRoute<bool>& route) {
            auto* ok = new AppActionButton(QStringLiteral("OK"), [route] { route.pop(true); }, AppActionVariant::primary);
            ok->setObjectName(QStringLiteral("enrolExistingOk"));
            return QList<QWidget*>{ok};
        };
        QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(host, QStringLiteral("Registrazione completata"), text, options);
        co_await std::move(dialog);
        co_return;
    }
    // Both conditions are needed. If the reply is marked as settled by reads but still has a
    // temporary password, it falls through to the credentials dialog, which is where the password
    // can be shown.
    if (reply.value(QLatin1StringView("settled_by_reads")) == QJsonValue(true) && enrolReplyText(reply, "temporary_password").isEmpty()) {
        // Found in the members' list after a lost reply: the password went with the reply that never came.
        QLabel* text = ui::text(enrolReplyText(reply, "name") +
                                    QStringLiteral(" risulta iscritto. La password temporanea era nella risposta che non è arrivata: "
                                                   "dalla scheda del cliente premi «Reimposta password» e consegna quella nuova."),
                                ui::TextStyle::of(14, 400, ClientColors::textPrimary()));
        text->setObjectName(QStringLiteral("enrolFoundText"));
        text->setWordWrap(true);
        AppDialogOptions<bool> options;
        options.actionsBuilder = [](const DialogRoute<bool>& route) {
            auto* ok = new AppActionButton(QStringLiteral("OK"), [route] { route.pop(true); }, AppActionVariant::primary);
            ok->setObjectName(QStringLiteral("enrolFoundOk"));
            return QList<QWidget*>{ok};
        };
        QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(host, QStringLiteral("Registrazione completata"), text, options);
        co_await std::move(dialog);
        co_return;
    }
    auto* view = new CredentialsDialogView(container, reply, contacts);
    AppDialogOptions<bool> options;
    // A tap outside does not close it (the password would be lost); "OK" and the header's close do.
    options.barrierDismissible = false;
    options.closeButton = true;
    options.maxWidth = 500;
    options.leading = new AppGlyphIcon(AppIcons::tickCircle, 22, ClientColors::success());
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* ok = new AppActionButton(QStringLiteral("OK"), [route] { route.pop(true); }, AppActionVariant::primary);
        ok->setObjectName(QStringLiteral("credentialsOk"));
        return QList<QWidget*>{ok};
    };
    // The dialog's result is ignored: "OK" and the header's close both just end the wait, and
    // finishEnrolmentOnHost then goes on to the receipt.
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(host, QStringLiteral("Cliente Registrato!"), view, options);
    co_await std::move(dialog);
}

// Tries to print the receipt of the enrolment's payment. Either a payment id or a PDF address is
// enough; with neither there is nothing to print and it ends silently, as it does when the host is
// gone.
QCoro::Task<void> autoPrintRicevuta(QPointer<QWidget> host, core::ProviderContainer& container, QJsonObject reply) {
    const QString paymentId = enrolReplyText(reply, "payment_id").trimmed();
    const QString url = enrolReplyText(reply, "ricevuta_pdf_url").trimmed();
    if ((paymentId.isEmpty() && url.isEmpty()) || !host) co_return;
    // The shared pointer stays in the coroutine frame until the end, so the client passed below by
    // reference stays alive while the print is awaited.
    std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
    if (!api) co_return;
    QCoro::Task<std::optional<ReceiptPrintResult>> printing = ReceiptPrintService::tryPrintForPayment(
        *api, host.data(), url.isEmpty() ? std::nullopt : std::optional<QString>(url),
        paymentId.isEmpty() ? std::nullopt : std::optional<QString>(paymentId));
    const std::optional<ReceiptPrintResult> result = co_await std::move(printing);
    // Only a failure that comes with an error text is reported. No result at all, or a success,
    // stays quiet, and the host is checked again because the print may outlast it.
    if (result && !result->success && result->error && host)
        showAppToast(host.data(), QStringLiteral("Stampa ricevuta: ") + *result->error, ToastOptions::errorIf(true));
}

// --- credentials -------------------------------------------------------------------------------------------

CredentialsDialogView::CredentialsDialogView(core::ProviderContainer& container, QJsonObject reply, EnrolmentContacts contacts,
                                             QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_name(enrolReplyText(reply, "name")),
      m_username(enrolReplyText(reply, "username")),
      m_password(enrolReplyText(reply, "temporary_password")),
      m_clientId(enrolReplyText(reply, "client_id")),
      m_contacts{contacts.phone.trimmed(), contacts.email.trimmed()} {
    // The reply's fields were copied into members above, since later sends still need them. The
    // contacts were trimmed there too, so a phone made of spaces counts as no phone in the checks
    // below.
    setObjectName(QStringLiteral("credentialsDialog"));
    setMinimumWidth(px(430));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    column->addWidget(ui::text(QStringLiteral("Credenziali del cliente:"), ui::TextStyle::of(13, 700, ClientColors::textPrimary())));
    column->addWidget(enrolCredRow(QStringLiteral("Nome"), m_name, QStringLiteral("credentialsName")));
    column->addWidget(enrolCredRow(QStringLiteral("Username"), m_username, QStringLiteral("credentialsUsername")));
    column->addWidget(ui::text(QStringLiteral("Password Temporanea:"), ui::TextStyle::of(13, 600, ClientColors::textSecondary())));
    auto* box = new TintedBox({.fill = ClientColors::inkA(0.05), .border = ClientColors::border(), .borderWidth = 1, .radius = 12});
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(px(14), px(10), px(8), px(10));
    QLabel* pwd = ui::text(m_password, ui::TextStyle::of(20, 700, ClientColors::success()));
    QFont mono = pwd->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    pwd->setFont(mono);
    pwd->setObjectName(QStringLiteral("credentialsPassword"));
    pwd->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxRow->addWidget(pwd, 1);
    // The button callbacks hold this guarded pointer instead of a bare this, so a callback that
    // runs after the view is destroyed does nothing.
    QPointer<CredentialsDialogView> self(this);
    auto* copy = new AppActionIconButton(AppIcons::copy, [self] {
        if (!self) return;
        copySecretToClipboard(self->m_password);
        showAppToast(self, QStringLiteral("Copiato!"));
    });
    copy->setToolTip(QStringLiteral("Copia"));
    copy->setObjectName(QStringLiteral("credentialsCopy"));
    boxRow->addWidget(copy);
    column->addWidget(box);
    QLabel* warn = ui::text(QStringLiteral("Il cliente deve cambiare questa password al primo accesso."),
                            ui::TextStyle::of(12, 600, ClientColors::warningText()));
    warn->setWordWrap(true);
    column->addWidget(warn);
    column->addWidget(ui::text(QStringLiteral("Invia credenziali al cliente:"), ui::TextStyle::of(13, 700, ClientColors::textPrimary())));
    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(px(8));
    const struct {
        Channel channel;
        const char* label;
        const char* name;
        AppGlyph icon;
    } defs[] = {{Channel::whatsapp, "WhatsApp", "credentialsWhatsApp", AppIcons::message},
                {Channel::sms, "SMS", "credentialsSms", AppIcons::message},
                {Channel::email, "Email", "credentialsEmail", LoginIcons::email}};
    // The buttons are stored under the channel's integer value. The tones in refresh() and the
    // method names in sendVia() are read with the same index, so the order WhatsApp 0, SMS 1,
    // email 2 must stay the same in all three places.
    for (const auto& d : defs) {
        const Channel ch = d.channel;
        auto* tile = new AppActionButton(QString::fromUtf8(d.label), [self, ch] {
            if (self) platform::runDetached(self->sendVia(ch));
        });
        tile->setObjectName(QString::fromLatin1(d.name));
        tile->setIcon(d.icon);
        m_tiles[int(ch)] = tile;
        tiles->addWidget(tile, 1);
    }
    column->addLayout(tiles);
    // Shown only when both contacts are empty, which is also when refresh() disables all three
    // tiles. With just one contact the tiles that can use it stay enabled and no notice appears.
    if (m_contacts.phone.isEmpty() && m_contacts.email.isEmpty()) {
        QLabel* none = ui::text(QStringLiteral("Nessun contatto disponibile. Aggiungi telefono o email."),
                                ui::TextStyle::of(12, 600, ClientColors::danger()));
        none->setObjectName(QStringLiteral("credentialsNoContact"));
        none->setWordWrap(true);
        column->addWidget(none);
    }
    m_error = ui::text(QString(), ui::TextStyle::of(12, 600, ClientColors::danger()));
    m_error->setObjectName(QStringLiteral("credentialsEmailError"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    // Has to come last: refresh() dereferences the three tiles and the error label, which exist
    // only from here on.
    refresh();
}

bool CredentialsDialogView::sending(Channel channel) const { return m_busy[int(channel)]; }

// Redraws the tiles and the email error from the contacts, the busy flags and the email state.
// Whoever changes one of these calls it afterwards; it changes no state itself.
void CredentialsDialogView::refresh() {
    const QColor tones[3] = {QColor(0xFF25D366), QColor(0xFF60A5FA), AppColors::primary()};
    for (int i = 0; i < 3; ++i) {
        AppActionButton* tile = m_tiles[i];
        // WhatsApp and SMS both depend on the phone, email on the address. With phone "333" and no
        // email, tiles 0 and 1 are enabled and toned, while tile 2 is disabled and has no tone.
        const bool hasContact = i == int(Channel::email) ? !m_contacts.email.isEmpty() : !m_contacts.phone.isEmpty();
        tile->setEnabledOverride(hasContact && !m_busy[i]);
        tile->setBusy(m_busy[i]);
        tile->setTone(hasContact ? std::optional<QColor>(tones[i]) : std::nullopt, AppToneStyle::outlined);
    }
    AppActionButton* email = m_tiles[int(Channel::email)];
    email->setLabel(m_emailSent ? QStringLiteral("Inviata!") : QStringLiteral("Email"));
    email->setIcon(m_emailSent ? AppIcons::tickCircle : LoginIcons::email);
    // Must follow the loop, which has just given the email tile its normal tone; set earlier, the
    // success colour would be overwritten.
    if (m_emailSent) email->setTone(ClientColors::success(), AppToneStyle::outlined);
    m_error->setText(m_emailError.value_or(QString()));
    m_error->setVisible(m_emailError.has_value());
}

// Asks the server to send the credentials through one channel. Email ends with the server's
// answer, while WhatsApp and SMS can come back with a link that handleLink() opens or copies.
// Channels are independent, so an SMS can be requested while the email is still on its way.
QCoro::Task<void> CredentialsDialogView::sendVia(Channel channel) {
    const int i = int(channel);
    if (m_busy[i]) co_return;
    QPointer<CredentialsDialogView> self(this);
    // Set before the first wait, so a second tap on the same tile meets the check above and sends
    // nothing twice.
    m_busy[i] = true;
    if (channel == Channel::email) m_emailError.reset();
    refresh();
    static const char* methods[] = {"whatsapp", "sms", "email"};
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    QJsonObject reply;
    std::optional<QString> failure;
    try {
        QCoro::Task<QJsonObject> request =
            service->sendCredentials(m_clientId, QString::fromLatin1(methods[i]), m_name, m_password, m_username);
        reply = co_await std::move(request);
        // A missing or null message is accepted, but any other type than a string makes the reply
        // a failure. So {} succeeds, while {"message": 5} ends as "risposta non valida".
        const QJsonValue message = reply.value(QLatin1StringView("message"));
        if (!message.isUndefined() && !message.isNull() && !message.isString())
            failure = QStringLiteral("risposta non valida");
    } catch (...) {
        // The text is only stored here, because a coroutine cannot await inside a handler and the
        // view may be gone. The shared failure path below runs after the self check.
        failure = deskApiErrorMessage(std::current_exception());
    }
    if (!self) co_return;
    m_busy[i] = false;
    if (failure) {
        // An email failure also stays under the tiles until the next email attempt clears it; the
        // other channels report theirs only in the toast.
        if (channel == Channel::email) m_emailError = *failure;
        refresh();
        showAppToast(this, QStringLiteral("Errore: ") + *failure, ToastOptions::errorIf(true));
        co_return;
    }
    if (channel == Channel::email) {
        m_emailSent = true;
        refresh();
        const QString message = reply.value(QLatin1StringView("message")).toString();
        showAppToast(this, message.isEmpty() ? QStringLiteral("Email inviata!") : message);
        co_return;
    }
    refresh();
    const QString link = json::textOf(reply.value(QLatin1StringView("link"))).trimmed();
    if (!link.isEmpty()) handleLink(channel, link);
}

// Decides what to do with a link from the server: on a wide window an SMS is copied as text,
// otherwise the link is opened, and copying it is the fallback.
void CredentialsDialogView::handleLink(Channel channel, const QString& link) {
    const QUrl url(link);
    // Only the schemes the channel calls for are opened; the link carries
    // the password, so a copied one leaves the clipboard after a minute.
    const bool openable = channel == Channel::whatsapp ? url.scheme() == QLatin1String("https") && !url.host().isEmpty()
                                                       : url.scheme() == QLatin1String("sms");
    const bool wide = WindowMetrics::logicalWidth(window()) > 900;
    if (wide && channel == Channel::sms) {
        // Takes the message out of the link so that it can be pasted as it is:
        // "sms:123?body=Ciao%20Anna" gives "Ciao Anna". Without a body the whole link is copied.
        const QString body = QUrlQuery(url).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
        copySecretToClipboard(body.isEmpty() ? link : body);
        showAppToast(this, QStringLiteral("Messaggio copiato: incollalo in un SMS. Ti è arrivata anche la notifica sul telefono."));
        return;
    }
    // A link with the wrong scheme is not passed to openExternally at all. It lands in the same
    // fallback as a link that could not be opened, so an "http" WhatsApp link is copied.
    if (openable && openExternally(url)) return;
    copySecretToClipboard(link);
    // On a wide window only WhatsApp gets this far, because SMS returned above and sendVia()
    // passes no email link; that is why the wide text can name WhatsApp.
    showAppToast(this, wide ? QStringLiteral("Link WhatsApp copiato negli appunti") : QStringLiteral("Link copiato negli appunti"));
}

// --- former members -----------------------------------------------------------------------------------------

ReactivateSearchSheet::ReactivateSearchSheet(core::ProviderContainer& container, std::function<void()> onReactivated,
                                             QWidget* parent)
    : QWidget(parent), m_container(container), m_onReactivated(std::move(onReactivated)) {
    setObjectName(QStringLiteral("reactivateSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(24), px(12), px(24), px(24));
    column->setSpacing(px(10));
    auto* handle = new TintedBox({.fill = ClientColors::inkA(0.18), .border = Qt::transparent, .borderWidth = 0, .radius = 999});
    handle->setFixedSize(px(40), px(4));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addWidget(ui::text(QStringLiteral("Cerca Ex-Membro"), ui::TextStyle::of(18, 800, ClientColors::textPrimary())));
    column->addWidget(ui::text(QStringLiteral("Cerca per nome, email o telefono"), ui::TextStyle::of(13, 500, ClientColors::textSecondary())));
    m_spinner = new KitSpinner(14, AppColors::primary(), 2);
    m_spinner->hide();
    QPointer<ReactivateSearchSheet> self(this);
    auto* search = new AppSearchField(QStringLiteral("Cerca..."), {}, m_spinner, true);
    m_field = search->input();
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& t) { onSearchChanged(t); });
    m_field->setObjectName(QStringLiteral("reactivateQuery"));
    column->addWidget(search);
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    ui::clearScrollBackground(scroll);
    auto* listHost = new QWidget();
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(px(8));
    scroll->setWidget(listHost);
    column->addWidget(scroll, 1);
    // The timer is a child of the sheet and is destroyed with it, so its callback can use this
    // without a guard. It reads the field when it fires, which gives the latest text.
    m_debounce = core::Clock::instance().createTimer(this);
    m_debounce->setSingleShot(true);
    connect(m_debounce, &core::ClockTimer::timeout, this, [this] { platform::runDetached(this->search(m_field->text())); });
    // Needs the field and the list layout to exist already. The field starts empty, so this first
    // call shows the hint to type at least two characters.
    rebuildList();
}

ReactivateSearchSheet::~ReactivateSearchSheet() = default;

// Every keystroke cancels the pending search. From two characters on a new one is scheduled and
// the old rows stay until its reply; below that the list is emptied at once. Typing "a" clears,
// typing "an" starts the pause.
void ReactivateSearchSheet::onSearchChanged(const QString& text) {
    m_debounce->stop();
    if (text.size() > 1) {
        m_debounce->start(kDebounceMs);
        return;
    }
    ++m_generation;  // a reply still on its way no longer applies
    m_results.clear();
    rebuildList();
}

// Runs one search. Several can overlap when a reply is slower than the typing, so m_generation
// tells which is the newest and m_searching counts how many are still open.
QCoro::Task<void> ReactivateSearchSheet::search(QString text) {
    QPointer<ReactivateSearchSheet> self(this);
    const quint64 generation = ++m_generation;
    ++m_searching;
    m_spinner->show();
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    // Tells a failure apart from an empty answer. After an exception this stays unset and the
    // current list is kept; an empty list is applied and shows that nobody was found.
    std::optional<QList<QJsonObject>> rows;
    try {
        QCoro::Task<QList<QJsonObject>> request = service->searchFormerMembers(text);
        rows = co_await std::move(request);
    } catch (...) {
    }
    if (!self) co_return;
    // Counted down before the generation check, so that dropped replies count too. With "an" and
    // "ann" both open the count is 2; the first reply brings it to 1 and the spinner stays until
    // the second.
    --m_searching;
    m_spinner->setVisible(m_searching > 0);
    // Only the newest search's reply is applied; an older, slower one is dropped.
    if (generation != m_generation || !rows) co_return;
    m_results = *rows;
    rebuildList();
}

// Rebuilds the whole list from m_results. With no rows, the length of the text picks the message,
// using the same two-character limit as onSearchChanged().
void ReactivateSearchSheet::rebuildList() {
    ui::clear(m_list);
    if (m_results.isEmpty()) {
        QLabel* empty = ui::text(m_field->text().size() >= 2 ? QStringLiteral("Nessun ex-membro trovato")
                                                             : QStringLiteral("Digita almeno 2 caratteri"),
                                 ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
        empty->setObjectName(QStringLiteral("reactivateEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        m_list->addSpacing(px(24));
        m_list->addWidget(empty);
        m_list->addStretch();
        return;
    }
    QPointer<ReactivateSearchSheet> self(this);
    for (const QJsonObject& row : m_results) {
        const QString username = json::textOf(row.value(QLatin1StringView("username"))).trimmed();
        const QString name = staffLabel(row, username);
        auto* card = new TintedBox({.fill = ClientColors::surface(), .border = ClientColors::border(), .borderWidth = 1, .radius = 14});
        card->setObjectName(QStringLiteral("reactivateRow"));
        card->setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(px(12), px(10), px(12), px(10));
        line->setSpacing(px(12));
        const QString picture = json::textOf(row.value(QLatin1StringView("profile_picture")));
        line->addWidget(new DeskAvatar(name.isEmpty() ? QStringLiteral("?") : name, 44,
                                       picture.isEmpty() ? std::nullopt : std::optional<QString>(picture)));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        QLabel* title = ui::text(name, ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("reactivateName"));
        texts->addWidget(title);
        // The username gets its own line only when it adds something: if the name shown is already
        // the username, it would appear twice.
        if (!username.isEmpty() && username != name) {
            QLabel* at = ui::text(QStringLiteral("@") + username, ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
            at->setObjectName(QStringLiteral("reactivateUsername"));
            texts->addWidget(at);
        }
        const QString email = json::textOf(row.value(QLatin1StringView("email")));
        if (!email.isEmpty()) texts->addWidget(ui::text(email, ui::TextStyle::of(12, 500, ClientColors::textSecondary())));
        line->addLayout(texts, 1);
        QColor chipFill = AppColors::primary();
        chipFill.setAlphaF(0.14f);
        auto* chip = new TintedBox({.fill = chipFill, .border = Qt::transparent, .borderWidth = 0, .radius = 999});
        auto* chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(px(10), px(4), px(10), px(4));
        chipRow->addWidget(ui::text(QStringLiteral("Riattiva"), ui::TextStyle::of(12, 700, AppColors::primary())));
        line->addWidget(chip);
        // The whole card is the tap target and the chip is only a label. The row is captured by
        // value, since m_results may be replaced by a later search.
        card->setOnTap([self, row] {
            if (self) platform::runDetached(self->reactivate(row));
        });
        m_list->addWidget(card);
    }
    m_list->addStretch();
}

// Asks for confirmation, then reactivates the member. The row is a copy held in the coroutine
// frame, so it stays valid if the list is rebuilt while the dialog or the request is pending.
QCoro::Task<void> ReactivateSearchSheet::reactivate(QJsonObject row) {
    if (m_reactivating) co_return;
    QPointer<ReactivateSearchSheet> self(this);
    // One flag serves the whole sheet: from the question until the reply, a tap on any card is
    // ignored. Each path on which the sheet survives has to reset it, or no further member could
    // be reactivated.
    m_reactivating = true;
    ConfirmDialogOptions ask;
    ask.confirmLabel = QStringLiteral("Riattiva");
    ask.cancelLabel = QStringLiteral("Annulla");
    QCoro::Task<std::optional<bool>> question =
        showConfirmDialog(this, QStringLiteral("Riattiva ") + staffLabel(row, QStringLiteral("Cliente")) + QStringLiteral("?"),
                          QStringLiteral("L'account verrà riattivato con tutti i dati precedenti."), ask);
    const std::optional<bool> yes = co_await std::move(question);
    if (!self) co_return;
    // Closing the dialog without an answer gives no value and is treated like "Annulla".
    if (!yes || !*yes) {
        m_reactivating = false;
        co_return;
    }
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    std::optional<QString> failure;
    QJsonObject reply;
    try {
        const QJsonValue id = row.value(QLatin1StringView("id"));
        // A missing, empty or non-string id stops here, before any request is sent. The throw
        // lands in the handler below, so the user gets the same error toast as for a failed
        // request.
        if (!id.isString() || id.toString().isEmpty()) throw std::runtime_error("id mancante");
        QCoro::Task<QJsonObject> request = service->reactivateMember(id.toString());
        reply = co_await std::move(request);
        const QJsonValue message = reply.value(QLatin1StringView("message"));
        if (!message.isUndefined() && !message.isNull() && !message.isString()) failure = QStringLiteral("risposta non valida");
    } catch (...) {
        failure = deskApiErrorMessage(std::current_exception());
    }
    if (!self) co_return;
    m_reactivating = false;
    if (failure) {
        showAppToast(this, QStringLiteral("Errore: ") + *failure, ToastOptions::errorIf(true));
        co_return;
    }
    const QString message = reply.value(QLatin1StringView("message")).toString();
    showAppToast(this, message.isEmpty() ? QStringLiteral("Membro riattivato") : message);
    // Comes last because the callback given by showReactivateSearchSheet() closes the sheet; the
    // toast has to be raised while the sheet is still there.
    if (m_onReactivated) m_onReactivated();
}

// Opens the search sheet and waits until it closes. The result is true only after a successful
// reactivation; a sheet dismissed in any other way has no value and gives false.
QCoro::Task<bool> showReactivateSearchSheet(QWidget* context, core::ProviderContainer& container) {
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 24;
    options.extent = SheetExtent{0.7, 0.4, 0.9};
    // The builder keeps this pointer and the sheet a reference made from it, so the container must
    // outlive the sheet.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c](const DialogRoute<bool>& route) -> QWidget* {
        return new ReactivateSearchSheet(*c, [route] { route.pop(true); });
    };
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, build, background, options);
    const std::optional<bool> done = co_await std::move(sheet);
    co_return done.value_or(false);
}
