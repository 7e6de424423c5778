// The owner settings' "Comunicazioni › Email automatiche": the status of the
// gym's e-mail sending, the Google or Microsoft sign-in in the browser, the
// SMTP dialog with its presets, the test e-mail and the disconnection.

#include "screens/owner/settings/owner_settings_content.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/owner_service_provider.h"
#include "screens/owner/settings/owner_settings_card_rules.h"
#include "screens/owner/settings/owner_settings_rules.h"
#include "services/owner_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/external_links.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

namespace {

// fromRgba reads the value as alpha, red, green, blue, so the leading FF makes the badge colours
// fully opaque.
const QColor kMailBlue = QColor::fromRgba(0xFF60A5FA);
const QColor kMailGreen = QColor::fromRgba(0xFF4ADE80);
const QColor kMailRed = QColor::fromRgba(0xFFF87171);

// Takes the exception as a pointer, so callers must obtain it with std::current_exception() inside
// their catch block; outside of it the pointer is null.
QString mailError(std::exception_ptr e) { return QStringLiteral("Errore: ") + owner_settings::backendError(e); }

// Keeps a value row from looking blank: an empty string becomes a dash, other text passes
// unchanged.
QString orDash(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }

// A read-only row: onTap and actionLabel keep their defaults.
SettingsRow mailValueRow(const QString& label, const QString& value, const QString& name) {
    SettingsRow row;
    row.label = label;
    row.value = value;
    row.name = name;
    return row;
}

// A row with an action. The callback is kept in the row and may run much later, which is why the
// callers below capture a QPointer to the page instead of this.
SettingsRow mailActionRow(const QString& label, const QString& subtitle, const QString& action, std::function<void()> onTap,
                          const QString& name, bool danger = false) {
    SettingsRow row;
    row.label = label;
    row.subtitle = subtitle;
    row.actionLabel = action;
    row.onTap = std::move(onTap);
    row.name = name;
    row.danger = danger;
    return row;
}

}  // namespace

// Shows the state as badges and one sentence. The two flags are independent: with a Google sign-in
// connected and configured, the row carries a blue provider badge and a green "Attivo" one; with
// neither, only the red "Non configurato".
QWidget* OwnerSettingsContent::_smtpStatusRow(const std::optional<QString>& providerLabel) {
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("smtpStatus"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    auto* line = new QHBoxLayout();
    line->setSpacing(px(6));
    line->addWidget(_sectionTitle(QStringLiteral("Stato")), 1);
    if (_smtpOAuthConnected) line->addWidget(_badge(providerLabel.value_or(QStringLiteral("OAuth")), kMailBlue));
    line->addWidget(_smtpConfigured ? _badge(QStringLiteral("Attivo"), kMailGreen) : _badge(QStringLiteral("Non configurato"), kMailRed));
    column->addLayout(line);
    QString explanation;
    // The OAuth case is tested first because _smtpConfigured can be true at the same time, and the
    // SMTP sentence would then be wrong for a connected account.
    if (_smtpOAuthConnected)
        explanation = QStringLiteral("Email collegate tramite ") + providerLabel.value_or(QStringLiteral("OAuth")) +
                      QStringLiteral(". Nessuna password necessaria.");
    else if (_smtpConfigured)
        explanation = QStringLiteral("Le email ai clienti partono dal tuo server SMTP.");
    else
        explanation = QStringLiteral("Le email ai clienti partono dal tuo indirizzo. Consigliato: accedi con Google o Microsoft, senza password.");
    QLabel* text = ui::text(explanation, ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    text->setObjectName(QStringLiteral("smtpExplanation"));
    text->setWordWrap(true);
    column->addWidget(text);
    return body;
}

// Builds the rows from the cached _smtp fields without asking the backend; _loadSmtpSettings fills
// those fields. An unconfigured gym gets the status and three ways to set up sending, a configured
// one gets the status, the account details, the test and either a disconnect or an edit row.
QList<SettingsRow> OwnerSettingsContent::_smtpRows() {
    QPointer<OwnerSettingsContent> self(this);
    const std::optional<QString> label = owner_cards::smtpProviderLabel(_smtpOAuthProvider);
    QList<SettingsRow> rows;
    SettingsRow status;
    // The widget is made when the row is drawn, so the flags are read then, while the label is the
    // one captured here. If the page is gone, an empty widget is returned rather than null.
    status.custom = [self, label]() -> QWidget* { return self ? self->_smtpStatusRow(label) : new QWidget(); };
    status.name = QStringLiteral("smtpStatusRow");
    rows << status;
    // Only is_configured decides here: while it is false the setup rows are shown, even if
    // _smtpOAuthConnected is true.
    if (!_smtpConfigured) {
        rows << mailActionRow(QStringLiteral("Google"), QStringLiteral("Consigliato · Gmail o Google Workspace"), QStringLiteral("Accedi"),
                              [self] { if (self) self->_startOAuth(QStringLiteral("google")); }, QStringLiteral("smtpGoogle"));
        rows << mailActionRow(QStringLiteral("Microsoft"), QStringLiteral("Outlook o Microsoft 365"), QStringLiteral("Accedi"),
                              [self] { if (self) self->_startOAuth(QStringLiteral("microsoft")); }, QStringLiteral("smtpMicrosoft"));
        rows << mailActionRow(QStringLiteral("Server SMTP"), QStringLiteral("In alternativa: Aruba, Libero, Yahoo o un tuo server"),
                              QStringLiteral("Configura"), [self] { if (self) self->_showSmtpModal(); }, QStringLiteral("smtpConfigure"));
        return rows;
    }
    // The method falls back in steps: the display label, then the raw provider string, then
    // nothing. For SMTP, host "smtp.example.com" with port 587 reads "smtp.example.com:587", and
    // an empty host reads as a dash without the port.
    if (_smtpOAuthConnected)
        rows << mailValueRow(QStringLiteral("Metodo"), QStringLiteral("OAuth2 (") + label.value_or(_smtpOAuthProvider.value_or(QString())) + QLatin1Char(')'),
                             QStringLiteral("smtpMethod"));
    else
        rows << mailValueRow(QStringLiteral("Server"),
                             _smtpHost.isEmpty() ? QStringLiteral("—") : _smtpHost + QLatin1Char(':') + QString::number(_smtpPort),
                             QStringLiteral("smtpServer"));
    rows << mailValueRow(QStringLiteral("Account"), orDash(_smtpUser), QStringLiteral("smtpAccount"));
    // With no separate sender address the account name is shown as the sender; the dash appears
    // only when both are empty.
    rows << mailValueRow(QStringLiteral("Mittente"), orDash(_smtpFromEmail.isEmpty() ? _smtpUser : _smtpFromEmail), QStringLiteral("smtpSender"));
    rows << mailValueRow(QStringLiteral("Nome"), orDash(_smtpFromName), QStringLiteral("smtpName"));
    // The texts reflect _smtpTesting at build time, but the tap reads the flag again, so a row
    // drawn before the test began can't start a second one.
    rows << mailActionRow(QStringLiteral("Email di prova"),
                          _smtpTesting ? QStringLiteral("Invio in corso...") : QStringLiteral("Invia un messaggio di prova"),
                          _smtpTesting ? QStringLiteral("Invio...") : QStringLiteral("Invia"),
                          [self] { if (self && !self->_smtpTesting) self->_testSmtp(); }, QStringLiteral("smtpTest"));
    // The last row follows the method: an OAuth account can be disconnected, marked as dangerous,
    // while an SMTP server can be edited in the dialog.
    if (_smtpOAuthConnected)
        rows << mailActionRow(QStringLiteral("Disconnetti ") + label.value_or(QStringLiteral("account")),
                              QStringLiteral("Revoca l'invio delle email dal tuo account"), QStringLiteral("Disconnetti"),
                              [self] { if (self) self->_disconnectOAuth(); }, QStringLiteral("smtpDisconnect"), true);
    else
        rows << mailActionRow(QStringLiteral("Configurazione"), QStringLiteral("Server, porta e credenziali"), QStringLiteral("Modifica"),
                              [self] { if (self) self->_showSmtpModal(); }, QStringLiteral("smtpEdit"));
    return rows;
}

// Fetches the settings and copies them into the cached fields, then redraws the page and the open
// sheet. It is started without being awaited by the other methods here, so it handles its own
// failure and they go on before the new values arrive.
QCoro::Task<void> OwnerSettingsContent::_loadSmtpSettings() {
    QPointer<OwnerSettingsContent> self(this);
    // The shared pointer stays in the coroutine's frame, so the service outlives the request even
    // if the page is destroyed meanwhile.
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QJsonObject s;
    try {
        QCoro::Task<QJsonObject> asked = service->getSmtpSettings();
        s = co_await std::move(asked);
    } catch (...) {
        // A failed reload keeps what is shown.
        co_return;
    }
    if (!self) co_return;
    // A missing key, a null or a value of another type gives an empty string, which the rows show
    // as a dash.
    const auto text = [&s](const char* key) {
        const QJsonValue v = s.value(QLatin1String(key));
        return v.isString() ? v.toString() : QString();
    };
    // Only a JSON true counts: a missing key, 1 or "true" all give false.
    const auto flag = [&s](const char* key) {
        const QJsonValue v = s.value(QLatin1String(key));
        return v.isBool() && v.toBool();
    };
    self->_smtpHost = text("smtp_host");
    const QJsonValue port = s.value(QStringLiteral("smtp_port"));
    // A port that is missing, not a number or not finite becomes 587; the string "465" does too,
    // while the number 465 stays 465. The bounds keep a huge value such as 5e12 within what an int
    // can hold.
    self->_smtpPort = port.isDouble() && std::isfinite(port.toDouble()) ? json::clampToInt(port.toDouble(), -1000000000, 1000000000) : 587;
    self->_smtpUser = text("smtp_user");
    self->_smtpFromEmail = text("smtp_from_email");
    self->_smtpFromName = text("smtp_from_name");
    self->_smtpPasswordSet = flag("smtp_password_set");
    self->_smtpConfigured = flag("is_configured");
    const QJsonValue provider = s.value(QStringLiteral("oauth_provider"));
    // Null is kept apart from an empty string here, because the label fallbacks in _smtpRows and
    // _smtpStatusRow depend on whether there is a value.
    self->_smtpOAuthProvider = provider.isString() ? std::optional<QString>(provider.toString()) : std::nullopt;
    self->_smtpOAuthConnected = flag("oauth_connected");
    // Both calls come after the last field is written, with no suspension in between, so neither
    // draws a mix of old and new settings.
    self->rebuild();
    self->_refreshActiveSheet();
}

// Sends the test e-mail and reports the outcome in a toast. Success and failure both only fill
// toast and failed, then meet below the catch, so the flag is cleared on either path.
QCoro::Task<void> OwnerSettingsContent::_testSmtp() {
    if (_smtpTesting) co_return;
    QPointer<OwnerSettingsContent> self(this);
    // Set before the first suspension, so a second call made while the request is out returns at
    // the check above; the rebuild shows the waiting texts.
    _smtpTesting = true;
    rebuild();
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QString toast;
    bool failed = false;
    try {
        QCoro::Task<QJsonObject> sent = service->testSmtpSettings();
        const QJsonObject reply = co_await std::move(sent);
        const QJsonValue message = reply.value(QStringLiteral("message"));
        // The backend's message is preferred when it is a non-empty string; otherwise the fixed
        // text is shown.
        toast = message.isString() && !message.toString().isEmpty() ? message.toString() : QStringLiteral("Email di test inviata!");
    } catch (...) {
        toast = mailError(std::current_exception());
        failed = true;
    }
    if (!self) co_return;
    self->_smtpTesting = false;
    self->rebuild();
    showAppToast(self, toast, ToastOptions::errorIf(failed));
}

// Asks the backend for the sign-in address of "google" or "microsoft" and opens it in the browser.
// This method never learns how the sign-in ends: the toast's action reloads the settings when the
// user comes back. The provider is taken by value so that it survives the suspension.
QCoro::Task<void> OwnerSettingsContent::_startOAuth(QString provider) {
    QPointer<OwnerSettingsContent> self(this);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QString url;
    try {
        QCoro::Task<QJsonObject> asked = service->getSmtpOAuthAuthorizeUrl(provider);
        const QJsonObject reply = co_await std::move(asked);
        const QJsonValue v = reply.value(QStringLiteral("url"));
        if (v.isString()) url = v.toString();
    } catch (...) {
        if (self)
            showAppToast(self, QStringLiteral("OAuth non disponibile: ") + owner_settings::backendError(std::current_exception()),
                         ToastOptions::errorIf(true));
        co_return;
    }
    if (!self || url.isEmpty()) co_return;
    // Only a web address goes to the browser (https, or http on this machine).
    if (!openWebLink(url)) {
        showAppToast(self, QStringLiteral("Indirizzo di accesso non valido: riprova più tardi."), ToastOptions::errorIf(true));
        co_return;
    }
    ToastOptions options;
    options.actionLabel = QStringLiteral("Ricarica");
    // The toast can outlive the page, so the action checks self when tapped.
    options.onAction = [self] {
        if (self) self->_loadSmtpSettings();
    };
    showAppToast(self, QStringLiteral("Completa l'accesso nel browser, poi torna qui."), options);
}

// Asks the backend to drop the OAuth connection. The cached flags are not changed here; after a
// success the reload brings the new state, and after a failure the page goes on showing the
// account as connected.
QCoro::Task<void> OwnerSettingsContent::_disconnectOAuth() {
    QPointer<OwnerSettingsContent> self(this);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    try {
        QCoro::Task<void> sent = service->disconnectSmtpOAuth();
        co_await std::move(sent);
    } catch (...) {
        if (self) showAppToast(self, mailError(std::current_exception()), ToastOptions::errorIf(true));
        co_return;
    }
    if (!self) co_return;
    // Not awaited: the toast below appears without waiting for the reloaded settings.
    self->_loadSmtpSettings();
    self->_bundleChanged();
    showAppToast(self, QStringLiteral("OAuth disconnesso"));
}

// --- the SMTP dialog --------------------------------------------------------------------------

void OwnerSettingsContent::_showSmtpModal() {
    // The dialog has three parts that work together: fields prefilled from the cached settings,
    // preset chips with a hint and an optional sign-in button, and the save action. The fields are
    // created first because the chip redraw and the save action both capture them; their place on
    // screen comes from the addWidget calls further down.
    QPointer<OwnerSettingsContent> self(this);
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("smtpDialog"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    const FormFieldLook look{.radius = 10, .fontPx = 14};
    // Each field gets body as its parent at once, so the body owns it even before it joins the
    // layout.
    const auto field = [body, look](const QString& name, const QString& hint, const QString& text) {
        QLineEdit* e = formField(hint, text, look);
        e->setObjectName(name);
        e->setAccessibleName(hint);  // the dialog's fields have no caption but their hint
        e->setParent(body);
        return e;
    };
    QLineEdit* host = field(QStringLiteral("smtpHostField"), QStringLiteral("Server SMTP"), _smtpHost);
    QLineEdit* port = field(QStringLiteral("smtpPortField"), QStringLiteral("Porta"), QString::number(_smtpPort));
    // This only guides on-screen keyboards and checks nothing: the text reaches smtpSaveBody as it
    // stands.
    port->setInputMethodHints(Qt::ImhDigitsOnly);
    QLineEdit* user = field(QStringLiteral("smtpUserField"), QStringLiteral("Email / Username"), _smtpUser);
    // The stored password is never put into the field. _smtpPasswordSet only selects the hint,
    // which tells the user that an empty field leaves the password as it is.
    QLineEdit* password = field(QStringLiteral("smtpPasswordField"),
                                _smtpPasswordSet ? QStringLiteral("Password (lascia vuoto per non cambiare)") : QStringLiteral("Password / App Password"),
                                QString());
    password->setEchoMode(QLineEdit::Password);
    password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    QLineEdit* fromEmail = field(QStringLiteral("smtpFromEmailField"), QStringLiteral("Email Mittente (opzionale)"), _smtpFromEmail);
    QLineEdit* fromName = field(QStringLiteral("smtpFromNameField"), QStringLiteral("Nome Mittente (es. La Mia Palestra)"), _smtpFromName);

    column->addWidget(ui::text(QStringLiteral("Seleziona il tuo provider email:"), ui::TextStyle::of(12.5, 500, ClientColors::textSecondary())));
    auto* chips = new QWidget(body);
    chips->setObjectName(QStringLiteral("smtpPresets"));
    auto* chipLine = new WrapLayout(px(6), px(6), chips);
    chipLine->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chips);
    auto* hintBox = new TintedBox({.fill = ClientColors::fg(0.05), .border = Qt::transparent, .radius = 10}, body);
    auto* hintLine = new QHBoxLayout(hintBox);
    hintLine->setContentsMargins(px(10), px(8), px(10), px(8));
    hintLine->setSpacing(px(8));
    hintLine->addWidget(new AppGlyphIcon(AppIcons::attention, 14, ClientColors::textSecondary()));
    QLabel* hint = ui::text(QString(), ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    hint->setObjectName(QStringLiteral("smtpPresetHint"));
    hint->setWordWrap(true);
    hintLine->addWidget(hint, 1);
    column->addWidget(hintBox);
    // The sign-in button and the "oppure manuale" divider share one container, so a single
    // setVisible shows or hides both.
    auto* oauth = new QWidget(body);
    auto* oauthColumn = new QVBoxLayout(oauth);
    oauthColumn->setContentsMargins(0, 0, 0, 0);
    oauthColumn->setSpacing(px(8));
    // Created without label or callback; the redraw below sets both to match the selected preset.
    auto* oauthButton = new AppActionButton(QString(), {}, AppActionVariant::neutral, oauth);
    oauthButton->setObjectName(QStringLiteral("smtpPresetOAuth"));
    oauthColumn->addWidget(oauthButton, 0, Qt::AlignRight);
    auto* divider = new QHBoxLayout();
    divider->addWidget(ui::hairline(), 1);
    divider->addWidget(ui::text(QStringLiteral("oppure manuale"), ui::TextStyle::of(11, 500, ClientColors::textTertiary())));
    divider->addWidget(ui::hairline(), 1);
    oauthColumn->addLayout(divider);
    column->addWidget(oauth);
    column->addWidget(host);
    column->addWidget(port);
    column->addWidget(user);
    column->addWidget(password);
    column->addWidget(fromEmail);
    column->addWidget(fromName);

    // The selection is shared because the redraw and every chip use it after this method has
    // returned. It starts at the preset that matches the saved host.
    auto selected = std::make_shared<int>(owner_cards::smtpPresetFor(_smtpHost));
    auto refresh = std::make_shared<std::function<void()>>();
    QPointer<QWidget> chipsHeld(chips);
    // The redraw function must reach itself through the chips it creates. Holding a strong pointer
    // to itself would form a cycle that is never freed, so it captures this weak one and the
    // connection below holds the strong one.
    std::weak_ptr<std::function<void()>> weakRefresh = refresh;
    // The dialog's body keeps its redraw while it lives.
    connect(body, &QObject::destroyed, body, [refresh] { Q_UNUSED(refresh); });
    *refresh = [selected, weakRefresh, chipsHeld, hint, oauth, oauthButton, host, port, self, body] {
        if (!chipsHeld) return;
        const QList<owner_cards::SmtpPreset>& presets = owner_cards::smtpPresets();
        QLayout* line = chipsHeld->layout();
        // Chips are rebuilt on each redraw rather than restyled. A redraw usually starts from a
        // chip's own tap, so the old chips are hidden at once but deleted only later; deleting
        // them here would destroy the chip whose handler is still running. The layout item is not
        // a widget and takeAt hands over its ownership, so it is deleted directly.
        while (QLayoutItem* item = line->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        std::weak_ptr<std::function<void()>> again = weakRefresh;
        for (int i = 0; i < presets.size(); ++i) {
            const owner_cards::SmtpPreset& p = presets.at(i);
            const bool on = i == *selected;
            auto* chip = new KitTapRow([selected, again, i, host, port] {
                *selected = i;
                const owner_cards::SmtpPreset& chosen = owner_cards::smtpPresets().at(i);
                // Only a tap writes a preset's host and port. Opening the dialog leaves the saved
                // values in the fields, and a preset without a host keeps whatever they contain.
                if (!chosen.host.isEmpty()) {
                    host->setText(chosen.host);
                    port->setText(QString::number(chosen.port));
                }
                // The lock fails once the body has released the redraw; the tap then changes the
                // selection without drawing.
                if (auto r = again.lock()) (*r)();
            });
            chip->setObjectName(QStringLiteral("smtpPreset_") + p.name);
            chip->setProperty("selected", on);
            QColor fill = AppColors::primary();
            fill.setAlphaF(0.16f);
            chip->setLook(on ? fill : ClientColors::fg(0.05), on ? AppColors::primary() : Qt::transparent, 999);
            auto* chipLayout = new QHBoxLayout(chip);
            chipLayout->setContentsMargins(px(10), px(5), px(10), px(5));
            QLabel* t = ui::text(p.name, ui::TextStyle::of(12, on ? 600 : 400, on ? AppColors::primary() : ClientColors::textSecondary()));
            // The label lets mouse events through, so a click on the text reaches the chip beneath
            // it.
            t->setAttribute(Qt::WA_TransparentForMouseEvents);
            chipLayout->addWidget(t);
            chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            line->addWidget(chip);
        }
        // The index must lie within the list: at() does not accept one outside it. smtpPresetFor
        // therefore has to return a valid position for any host, the empty one included.
        const owner_cards::SmtpPreset& p = presets.at(*selected);
        hint->setText(p.hint);
        const bool gmail = p.name == QLatin1String("Gmail");
        const bool outlook = p.name == QLatin1String("Outlook");
        // Presets are recognised by name: "Gmail" leads to google and "Outlook" to microsoft. For
        // other presets the provider below also becomes microsoft, but the hidden button makes
        // that irrelevant. Renaming either preset would remove its sign-in button.
        oauth->setVisible(gmail || outlook);
        const QString provider = gmail ? QStringLiteral("google") : QStringLiteral("microsoft");
        oauthButton->setLabel(QStringLiteral("Accedi con ") + (gmail ? QStringLiteral("Google") : QStringLiteral("Microsoft")));
        oauthButton->setOnPressed([self, body, provider] {
            // The dialog is closed with false before the sign-in starts, so the fields are not
            // saved and the toasts of _startOAuth are not shown over an open dialog.
            OverlayRoute::pop(body, QVariant(false));
            if (self) self->_startOAuth(provider);
        });
        // A preset with its own host hides the server and port fields. Hidden fields still hold
        // their text, and the save action reads them, so the preset's values are sent all the
        // same.
        const bool custom = p.host.isEmpty();
        host->setVisible(custom);
        port->setVisible(custom);
    };
    (*refresh)();

    AppDialogOptions<bool> options;
    options.actionsBuilder = [self, host, port, user, password, fromEmail, fromName](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.pop(false); }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("smtpCancel"));
        auto* save = new AppActionButton(QStringLiteral("Salva"), {}, AppActionVariant::primary);
        save->setObjectName(QStringLiteral("smtpSave"));
        QPointer<AppActionButton> saveHeld(save);
        // The callback is set after construction because it needs a guarded pointer to the button
        // itself.
        save->setOnPressed([self, route, saveHeld, host, port, user, password, fromEmail, fromName] {
            // One save at a time: the button rests until the answer.
            if (!self || self->m_smtpSaving) return;
            const QJsonObject body =
                owner_cards::smtpSaveBody(host->text(), port->text(), user->text(), password->text(), fromEmail->text(), fromName->text());
            // The lambda captures nothing and takes all it needs as parameters. Those are copied
            // into the coroutine's frame, whereas captures would belong to a temporary that is
            // gone after the first suspension.
            [](QPointer<OwnerSettingsContent> self, DialogRoute<bool> route, QPointer<AppActionButton> button, QJsonObject body) -> QCoro::Task<void> {
                // Runs before the first suspension, while self is still known to exist from the
                // check in the caller.
                self->m_smtpSaving = true;
                if (button) button->setBusy(true);
                std::shared_ptr<OwnerService> service = self->m_container.read(ownerServiceProvider);
                std::optional<QString> failure;
                try {
                    QCoro::Task<QJsonObject> sent = service->updateSmtpSettings(body);
                    co_await std::move(sent);
                } catch (...) {
                    failure = mailError(std::current_exception());
                }
                // Past the await both the page and the button may be gone, so each is checked
                // separately.
                if (!self) co_return;
                self->m_smtpSaving = false;
                if (button) button->setBusy(false);
                // On failure the dialog stays open with the typed values, and the button is
                // already free for another try.
                if (failure) {
                    showAppToast(self, *failure, ToastOptions::errorIf(true));
                    co_return;
                }
                // The button belongs to the dialog, so its being alive stands for the dialog still
                // being there. If the user closed it during the request, there is no route to pop,
                // but the reload and the toast still follow.
                if (button) route.pop(true);
                self->_loadSmtpSettings();
                self->_bundleChanged();
                showAppToast(self, QStringLiteral("SMTP salvato!"));
            }(self, route, saveHeld, body);
        });
        return QList<QWidget*>{cancel, save};
    };
    QWidget* context = view() ? view() : static_cast<QWidget*>(this);
    // Lets this plain void method start a coroutine that waits for the dialog. The arguments are
    // parameters, not captures, so they live as long as the wait; the result is not used, since
    // saving happens inside the button's own callback.
    [](QWidget* context, QWidget* body, AppDialogOptions<bool> options) -> QCoro::Task<void> {
        QCoro::Task<std::optional<bool>> shown = showAppDialog<bool>(context, QStringLiteral("Configurazione SMTP"), body, options);
        co_await std::move(shown);
    }(context, body, options);
}
