/*
 * Runs the account recovery dialogs, from the menu under the login link to the request and its
 * result. The chooser opens one of three paths, each of which only fills in an
 * EmailRecoveryDialogSpec; one shared panel then checks the input, sends it and reports back. The
 * panel moves from idle to sending, and after a success through a cooldown before it is idle
 * again, while a failure makes it ready at once. Requests run as coroutines that may outlast the
 * dialog, so they own what they use and look for the panel again before touching it. The link
 * itself is wired up during static initialisation.
 */
#include "screens/auth/recovery_dialogs.h"
#include "platform/crash_reporting.h"
#include "screens/auth/login_form.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/layout.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kRecoveryCooldownSeconds = 30;

std::optional<QString> recoveryEmailCheck(const QString& trimmed) {
    // Only an "@" is asked for: "anna" is refused here, "anna@example" goes to the server. The
    // caller has to trim the text first.
    if (!trimmed.isEmpty() && trimmed.contains(QLatin1Char('@'))) return std::nullopt;
    return AppLang::t(QStringLiteral("Inserisci un'email valida"));
}

// The state of one open dialog: field, status line, send button and cooldown.
class EmailRecoveryPanel : public QWidget {
public:
    EmailRecoveryPanel(EmailRecoveryDialogSpec spec, QWidget* parent = nullptr)
        : QWidget(parent), m_spec(std::move(spec)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* explanation =
            ui::text(m_spec.explanation, ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()), this);
        explanation->setWordWrap(true);
        m_field = new QLineEdit(this);
        m_field->setObjectName(QStringLiteral("recoveryField"));
        m_field->setPlaceholderText(m_spec.inputHint.value_or(QStringLiteral("nome@esempio.it")));
        m_status = ui::text(QString(), ui::TextStyle::of(13, 500), this);
        m_status->setObjectName(QStringLiteral("recoveryStatus"));
        m_status->setWordWrap(true);
        m_status->hide();
        ui::add(column, {explanation, ui::gap(14), m_field, ui::gap(10), m_status});

        // The two buttons get no parent here; the dialog box receives them through actions() and
        // places them outside the panel.
        m_cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [this] { close(); });
        // Built without an action: the refresh() at the end of the constructor installs the first
        // one.
        m_sendButton = new AppActionButton(m_spec.sendLabel, {}, AppActionVariant::primary);
        m_sendButton->setObjectName(QStringLiteral("recoverySend"));
        m_timer = core::Clock::instance().createTimer(this);
        m_timer->setInterval(1000);
        QObject::connect(m_timer, &core::ClockTimer::timeout, this, [this] { tick(); });
        // Enter does not pass through the button, so it needs its own busy() check; send() makes
        // none.
        QObject::connect(m_field, &QLineEdit::returnPressed, this, [this] {
            if (!busy()) send();
        });
        refresh();
        // Put off to the next pass of the event loop, because the panel is not yet part of a shown
        // dialog while it is being constructed.
        QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] {
            if (field) field->setFocus(Qt::OtherFocusReason);
        });
    }

    QList<QWidget*> actions() const { return {m_cancel, m_sendButton}; }
    void setRoute(OverlayRoute* route) { m_route = route; }

    // True during a request and during the cooldown that follows a success. Both the button and
    // the Enter key obey it.
    bool busy() const { return m_sending || m_cooldown >= 1; }

private:
    void close() {
        if (m_route) m_route->close();
    }

    // Brings the button and the status line in line with the fields. Nothing else updates them
    // after construction, so each change of m_sending, m_cooldown or m_message must be followed by
    // a call.
    void refresh() {
        if (m_cooldown > 0) {
            m_sendButton->setLabel(AppLang::tArgs(QStringLiteral("Riprova tra {s}s"), {{QStringLiteral("s"), m_cooldown}}));
        } else {
            m_sendButton->setLabel(m_spec.sendLabel);
        }
        if (busy()) {
            // An empty action is what blocks a second request while busy.
            m_sendButton->setOnPressed({});
        } else {
            m_sendButton->setOnPressed([this] { send(); });
        }
        m_status->setVisible(m_message.has_value());
        if (m_message) {
            m_status->setText(*m_message);
            ui::TextStyle::of(13, 500, m_messageIsSuccess ? ClientColors::success() : ClientColors::danger())
                .apply(m_status);
        }
    }

    void tick() {
        // Runs once a second during the cooldown. From 30 the first tick gives 29; the thirtieth
        // finds 1, stops the timer and sets 0, and the refresh below brings back the send label
        // and action.
        if (m_cooldown > 1) {
            --m_cooldown;
        } else {
            m_timer->stop();
            m_cooldown = 0;
        }
        refresh();
    }

    void send() {
        const QString text = m_field->text().trimmed();
        // A path's own check replaces the e-mail check altogether; without one the text must look
        // like an address.
        const std::optional<QString> error = m_spec.validate ? m_spec.validate(text) : recoveryEmailCheck(text);
        if (error) {
            m_message = *error;
            m_messageIsSuccess = false;
            refresh();
            return;
        }
        // Set before runSend(), which starts at once and may even finish before it returns; set
        // afterwards, it would overwrite the result of finish() and leave the panel busy for good.
        m_sending = true;
        m_message.reset();
        refresh();
        // The action and the text are handed over by value, so the request does not depend on the
        // panel's members. Closing the dialog does not cancel it.
        runSend(QPointer<EmailRecoveryPanel>(this), m_spec.send, text);
    }

    // Static, with the panel as a guarded pointer, because the dialog can be closed during the
    // request. The action must stay a by-value parameter: it holds the captures that the running
    // coroutine still reads, and this frame keeps them alive until the await ends.
    static QCoro::Task<void> runSend(QPointer<EmailRecoveryPanel> self, std::function<QCoro::Task<void>(QString)> action,
                                     QString text) {
        std::exception_ptr failure;
        try {
            co_await action(std::move(text));
        } catch (...) {
            // Only stored here, so that success and failure share the check for a closed panel
            // below.
            failure = std::current_exception();
        }
        if (!self) co_return;
        self->finish(failure);
    }

    void finish(std::exception_ptr failure) {
        // Cleared on both outcomes; after a failure busy() is then false and the user can try
        // again immediately.
        m_sending = false;
        if (failure) {
            m_message = recoveryFailureText(failure);
            m_messageIsSuccess = false;
        } else {
            m_message = m_spec.successMessage;
            m_messageIsSuccess = true;
            // Only a success starts the wait. The message stays visible while the button counts
            // down from 30.
            m_cooldown = kRecoveryCooldownSeconds;
            // Stopping first makes the first second a full one, even if the timer was still
            // running.
            m_timer->stop();
            m_timer->start();
        }
        refresh();
    }

    EmailRecoveryDialogSpec m_spec;
    QLineEdit* m_field;
    QLabel* m_status;
    AppActionButton* m_cancel;
    AppActionButton* m_sendButton;
    core::ClockTimer* m_timer;
    // Guarded, since the route can go before the panel; close() then does nothing.
    QPointer<OverlayRoute> m_route;
    bool m_sending = false;
    std::optional<QString> m_message;
    bool m_messageIsSuccess = false;
    int m_cooldown = 0;
};

using RecoveryCall = QCoro::Task<void> (ClientService::*)(const QString&);

// The send action of a path: one ClientService call over the container's REST client.
std::function<QCoro::Task<void>(QString)> recoveryRequest(core::ProviderContainer& container, RecoveryCall call) {
    // The client is fetched now and shared with the action, so sending no longer needs the
    // container.
    const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
    return [api, call](QString value) -> QCoro::Task<void> {
        // The service and the value live in the coroutine's frame until the call is over, which
        // matters because the call takes the value by reference.
        ClientService service(*api);
        co_await (service.*call)(value);
    };
}

}  // namespace

// Turns a failed request into the text for the status line. The pointer must not be null, which
// finish() checks before calling.
QString recoveryFailureText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        // Tested before the body, so a 429 gets this text even when the server sends a detail of
        // its own.
        if (e.statusCode() == 429) return AppLang::t(QStringLiteral("Troppi tentativi. Riprova tra qualche minuto."));
        // A body such as {"detail": "Utente non trovato"} is shown in the server's words. A
        // missing, null or empty detail, a body that is not an object, or another kind of
        // exception falls through to the general text.
        if (e.response() && e.response()->data.isObject()) {
            const QJsonValue detail = e.response()->data.toObject().value(QLatin1String("detail"));
            if (!detail.isUndefined() && !detail.isNull()) {
                const QString text = json::textOf(detail);
                if (!text.isEmpty()) return text;
            }
        }
    } catch (...) {
    }
    return AppLang::t(QStringLiteral("Errore nell'invio"));
}

QCoro::Task<void> showEmailRecoveryDialog(QWidget* context, EmailRecoveryDialogSpec spec) {
    // The spec is captured by value, so the builder does not depend on the caller's copy, and each
    // run makes a new panel with its own state.
    const std::function<QWidget*(const DialogRoute<bool>&)> builder = [spec](const DialogRoute<bool>& route) -> QWidget* {
        auto* panel = new EmailRecoveryPanel(spec);
        // Without the route the cancel button would have nothing to close.
        panel->setRoute(route.route());
        AppDialogBoxOptions options;
        options.actions = panel->actions();
        options.maxWidth = 440;
        options.dismissible = true;
        auto* box = new AppDialogBox(spec.title, panel, options);
        box->setObjectName(QStringLiteral("recoveryDialog"));
        return box;
    };
    // The bool is only the route's result type; the value is not used, as the panel reports the
    // outcome itself.
    co_await showAppDialogBox<bool>(context, builder);
}

QCoro::Task<void> showForgotPassword(QWidget* context, core::ProviderContainer& container) {
    EmailRecoveryDialogSpec spec;
    spec.title = AppLang::t(QStringLiteral("Password dimenticata?"));
    spec.explanation = AppLang::t(QStringLiteral("Inserisci la tua email per ricevere il link di reset"));
    spec.sendLabel = AppLang::t(QStringLiteral("Invia link di reset"));
    spec.successMessage = AppLang::t(QStringLiteral("Email inviata! Controlla la tua casella."));
    // With neither validate nor inputHint set, the panel uses its e-mail check and the sample
    // address as placeholder.
    spec.send = recoveryRequest(container, &ClientService::requestPasswordReset);
    co_await showEmailRecoveryDialog(context, spec);
}

QCoro::Task<void> showForgotUsername(QWidget* context, core::ProviderContainer& container) {
    EmailRecoveryDialogSpec spec;
    spec.title = AppLang::t(QStringLiteral("Username dimenticato?"));
    spec.explanation = AppLang::t(QStringLiteral("Inserisci la tua email per ricevere lo username"));
    spec.sendLabel = AppLang::t(QStringLiteral("Invia username"));
    spec.successMessage = AppLang::t(QStringLiteral("Email inviata! Controlla la tua casella."));
    spec.send = recoveryRequest(container, &ClientService::requestUsernameReminder);
    co_await showEmailRecoveryDialog(context, spec);
}

QCoro::Task<void> showStaffPasswordRequest(QWidget* context, core::ProviderContainer& container) {
    EmailRecoveryDialogSpec spec;
    spec.title = AppLang::t(QStringLiteral("Reset password staff"));
    spec.explanation = QStringLiteral(
        "Inserisci il tuo username. Il titolare della palestra riceverà una notifica e ti fornirà la nuova password.");
    spec.sendLabel = AppLang::t(QStringLiteral("Invia richiesta"));
    spec.successMessage =
        AppLang::t(QStringLiteral("Richiesta inviata al titolare. Attendi che ti contatti con la nuova password."));
    spec.inputHint = QStringLiteral("username");
    // Replaces the e-mail check, which would refuse a plain username for lacking an "@"; here any
    // text that is not empty will do.
    spec.validate = [](const QString& trimmed) -> std::optional<QString> {
        if (trimmed.isEmpty()) return AppLang::t(QStringLiteral("Inserisci il tuo username"));
        return std::nullopt;
    };
    spec.send = recoveryRequest(container, &ClientService::requestStaffPasswordReset);
    co_await showEmailRecoveryDialog(context, spec);
}

QCoro::Task<void> showForgotCredentialsChooser(QWidget* link, core::ProviderContainer& container) {
    // The link may be destroyed while the menu is open, so it is tested again before it serves as
    // the dialog's context.
    QPointer<QWidget> anchor(link);
    QList<QPair<QVariant, QString>> choices{{0, QStringLiteral("Password")},
                                            {1, QStringLiteral("Username")},
                                            {2, AppLang::t(QStringLiteral("Sono dello staff"))}};
    AnchoredMenuOptions options;
    // Descriptions and icons are keyed by the choice's value as text, so "0" belongs to choice 0.
    // A changed number has to change here, in the glyphs and in the switch.
    options.descriptions.insert(QStringLiteral("0"), AppLang::t(QStringLiteral("Ricevi un link per reimpostarla")));
    options.descriptions.insert(QStringLiteral("1"), AppLang::t(QStringLiteral("Ricevi via email il tuo nome utente")));
    options.descriptions.insert(QStringLiteral("2"),
                                AppLang::t(QStringLiteral("Chiedi al titolare di reimpostare la password")));
    const QList<QPair<QString, AppGlyph>> glyphs{{QStringLiteral("0"), LoginIcons::passwordCheck},
                                                 {QStringLiteral("1"), LoginIcons::email},
                                                 {QStringLiteral("2"), LoginIcons::getKey}};
    for (const auto& [key, glyph] : glyphs)
        options.icons.insert(key, [glyph] { return new AppGlyphIcon(glyph, 18, AppColors::primary()); });
    const std::optional<QVariant> chosen = co_await showAnchoredMenu(link, choices, options);
    // No value means the menu was closed without a choice.
    if (!chosen || !anchor) co_return;
    switch (chosen->toInt()) {
    case 0: co_await showForgotPassword(anchor, container); break;
    case 1: co_await showForgotUsername(anchor, container); break;
    case 2: co_await showStaffPasswordRequest(anchor, container); break;
    default: break;
    }
}

namespace {

// The login form's "Credenziali dimenticate?" link opens the chooser.
const bool forgotLinkWired = [] {
    LoginFormLogic::forgotCredentialsHandler() = [](QWidget* anchor, core::ProviderContainer& container) {
        platform::runDetached(showForgotCredentialsChooser(anchor, container));
    };
    return true;
}();

}  // namespace
