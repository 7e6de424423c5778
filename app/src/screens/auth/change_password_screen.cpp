/*
 * Shows the form in which a signed-in user sets a new password, and sends it to the server. Enter
 * in the confirmation field and the button both run changePassword, which checks the two texts
 * locally, raises the loading flag and starts send. send awaits the request, then either keeps an
 * error text or updates the user in the auth state, shows a toast and navigates on. render maps
 * m_loading and m_error onto the overlay, the button and the error label, so it follows a change
 * of either. send holds a QPointer because the page may be destroyed while the request runs.
 */
#include "screens/auth/change_password_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "screens/shell/page_registry.h"
#include "screens/auth/signin_page_nav.h"
#include "services/api_client.h"
#include "widgets/app_toast.h"
#include "widgets/busy_veil.h"
#include "widgets/layout.h"
#include "widgets/password_field.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Compared with QString::size, which counts UTF-16 units, so an emoji outside the basic plane
// counts as two. The hint and the error text spell out the 8 themselves and have to change along
// with this.
constexpr int kChangePasswordMinLength = 8;

// The accent-tinted square of the header.
class ChangePasswordBadge : public QWidget {
public:
    explicit ChangePasswordBadge(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(72, 72);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(new AppGlyphIcon(LoginIcons::passwordCheck, 32, AppColors::primary(), this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = AppColors::primary();
        // A light tint lets the page's background through; the glyph is a child widget and is
        // drawn on top.
        tint.setAlphaF(0.15);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(rect(), 18, 18);
    }
};

// "Show" while the field is masked, "hide" while it shows the text.
QIcon changePasswordEye(bool masked) {
    const QString name = masked ? QStringLiteral("eye") : QStringLiteral("eye-slash");
    return QIcon(QPixmap::fromImage(
        IconLibrary::renderTinted(IconLibrary::setIconPath(name), 18, ClientColors::textSecondary(), 2.0)));
}

// A password field with a prefix icon and a show/hide button flipping only this field.
QWidget* changePasswordRow(PasswordField* field, QToolButton* toggle, QWidget* parent) {
    // The caller creates the field and the toggle and keeps pointers to them; the row becomes
    // their parent here and deletes them with itself.
    auto* row = new QWidget(parent);
    auto* icon = new AppGlyphIcon(AppIcons::shieldLock, 18, ClientColors::textSecondary(), row);
    toggle->setParent(row);
    toggle->setCheckable(true);
    toggle->setIconSize(QSize(18, 18));
    // Takes for granted that a new field starts masked, since the field is not asked until the
    // first click.
    toggle->setIcon(changePasswordEye(true));
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setAutoRaise(true);
    // The icon follows isMasked after the flip, not the button's checked state, so it matches what
    // the field really shows.
    QObject::connect(toggle, &QToolButton::clicked, field, [field, toggle] {
        field->toggleObscure();
        toggle->setIcon(changePasswordEye(field->isMasked()));
    });
    field->setParent(row);
    auto* layout = ui::hbox({icon, ui::gap(8), field, ui::gap(4), toggle});
    layout->setContentsMargins(0, 0, 0, 0);
    row->setLayout(layout);
    return row;
}

// Carries the new password alone; the confirmation serves only the local check and is not sent.
QJsonObject changePasswordBody(const QString& password) {
    QJsonObject body;
    body.insert(QLatin1String("new_password"), password);
    return body;
}

// Rethrows the stored exception to sort it by type. The server's own words are used only when an
// HTTP error has a response whose body is an object with a "detail": {"detail":"Troppo corta"}
// gives the text of that value, while {} or a lost connection gives the general text.
QString changePasswordFailureText(std::exception_ptr error) {
    const QString general = AppLang::t(QStringLiteral("Errore durante il cambio password"));
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (!e.response() || !e.response()->data.isObject()) return general;
        const QJsonValue detail = e.response()->data.toObject().value(QLatin1String("detail"));
        // A missing key reads as undefined and an explicit null as null; both mean there is no
        // detail to show.
        if (detail.isUndefined() || detail.isNull()) return general;
        return json::textOf(detail);
    } catch (...) {
        return general;
    }
}

const bool kChangePasswordRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("ChangePasswordScreen"),
                               [](const PageArgs& args) { return new ChangePasswordScreen(args.container); });
    return true;
}();

}  // namespace

// Most widgets start without a parent and are adopted by the layouts and containers further down.
// render comes last because it uses the overlay, the button and the error label.
ChangePasswordScreen::ChangePasswordScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("ChangePasswordScreen"));
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    content->setPalette(pal);

    auto* column = new QWidget;
    column->setMaximumWidth(420);
    auto* title = ui::text(AppLang::t(QStringLiteral("Cambia Password")), ui::TextStyle::of(24, 700, ClientColors::textPrimary()));
    title->setAlignment(Qt::AlignCenter);
    auto* intro = ui::text(AppLang::t(QStringLiteral("Per sicurezza, devi impostare una nuova password prima di continuare.")),
                           ui::TextStyle::of(14, 400, ClientColors::textSecondary()));
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);
    m_newField = new PasswordField(PasswordField::Look::plain);
    m_newField->setObjectName(QStringLiteral("newPassword"));
    m_newField->setPlaceholderText(AppLang::t(QStringLiteral("Nuova password")));
    m_confirmField = new PasswordField(PasswordField::Look::plain);
    m_confirmField->setObjectName(QStringLiteral("confirmPassword"));
    m_confirmField->setPlaceholderText(AppLang::t(QStringLiteral("Conferma password")));
    m_newToggle = new QToolButton;
    m_confirmToggle = new QToolButton;
    QWidget* newRow = changePasswordRow(m_newField, m_newToggle, column);
    QWidget* confirmRow = changePasswordRow(m_confirmField, m_confirmToggle, column);
    // Keyboard action "next" on the first field, "done" on the second.
    QObject::connect(m_newField, &QLineEdit::returnPressed, this, [this] { m_confirmField->setFocus(Qt::TabFocusReason); });
    QObject::connect(m_confirmField, &QLineEdit::returnPressed, this, [this] { changePassword(); });
    auto* hint = ui::text(AppLang::t(QStringLiteral("Minimo 8 caratteri")), ui::TextStyle::of(12, 400, ClientColors::textTertiary()));
    hint->setAlignment(Qt::AlignLeft);
    m_errorLabel = ui::text(QString(), ui::TextStyle::of(13, 500, ClientColors::danger()));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    m_submit = new QPushButton(AppLang::t(QStringLiteral("Cambia Password")));
    m_submit->setObjectName(QStringLiteral("changePasswordSubmit"));
    m_submit->setMinimumHeight(48);
    QObject::connect(m_submit, &QPushButton::clicked, this, [this] { changePassword(); });

    auto* badgeRow = ui::hbox({ui::stretch(), new ChangePasswordBadge, ui::stretch()});
    auto* columnLayout = ui::vbox({ui::gap(24), badgeRow, ui::gap(20), title, ui::gap(8), intro, ui::gap(28), newRow,
                                   ui::gap(12), confirmRow, ui::gap(8), hint, ui::gap(10), m_errorLabel, ui::gap(16),
                                   m_submit, ui::gap(24)});
    column->setLayout(columnLayout);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the inner widget follow the viewport's width, so the stretches can centre the column; a
    // form taller than the viewport scrolls.
    scroll->setWidgetResizable(true);
    auto* centred = new QWidget;
    auto* centredLayout = new QHBoxLayout(centred);
    centredLayout->addStretch(1);
    // The stretches share the width 1:4:1 until the column reaches its maximum of 420. Margins and
    // spacing aside, a width of 600 gives 100, 400 and 100, while 900 gives 240, 420 and 240.
    centredLayout->addWidget(column, 4);
    centredLayout->addStretch(1);
    scroll->setWidget(centred);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(scroll);

    // The overlay wraps the whole form and is the one widget in the page's own layout, so the
    // loading state covers all the fields.
    m_overlay = new LoadingOverlay(content, false, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_overlay);
    render();
}

// Reports the first broken rule only. "abc" with "abd" fails on length although the texts also
// differ; "abcdefgh" with "abcdefgi" fails on the mismatch. Measuring the first text is enough, as
// the last rule demands that both are equal. Nothing is trimmed, so spaces count.
std::optional<QString> ChangePasswordScreen::checkNewPassword(const QString& password, const QString& confirmation) {
    if (password.isEmpty() || confirmation.isEmpty()) return AppLang::t(QStringLiteral("Compila tutti i campi"));
    if (password.size() < kChangePasswordMinLength)
        return AppLang::t(QStringLiteral("La password deve avere almeno 8 caratteri"));
    if (password != confirmation) return AppLang::t(QStringLiteral("Le password non corrispondono"));
    return std::nullopt;
}

void ChangePasswordScreen::render() {
    m_overlay->setLoading(m_loading);
    m_submit->setEnabled(!m_loading);
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
}

void ChangePasswordScreen::changePassword() {
    // Enter in the confirmation field does not pass through the button, so disabling the button
    // alone would not stop a second request.
    if (m_loading) return;
    const QString password = m_newField->password();
    const QString confirmation = m_confirmField->password();
    // A check that passes also clears the error left by an earlier attempt.
    m_error = checkNewPassword(password, confirmation);
    if (m_error) {
        render();
        return;
    }
    m_loading = true;
    render();
    send(QPointer<ChangePasswordScreen>(this), password);
}

// The password is taken by value: the coroutine outlives the call in changePassword, where the
// original is a local variable.
QCoro::Task<void> ChangePasswordScreen::send(QPointer<ChangePasswordScreen> self, QString password) {
    const std::shared_ptr<ApiClient> api = self->m_container.read(apiClientProvider);
    const QJsonObject body = changePasswordBody(password);
    // The exception is parked so that the test for a destroyed page comes before either outcome is
    // handled.
    std::exception_ptr failure;
    try {
        co_await api->put(QStringLiteral("/api/auth/change-password"), body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        core::logLine(QStringLiteral("[AUTH] Password change failed"));
        self->m_error = changePasswordFailureText(failure);
    } else {
        AuthNotifier& auth = self->m_container.notifier(authProvider);
        // The flag is cleared in the local user before the navigation, so code that reads the user
        // after the change of route no longer finds the password change due.
        if (const std::optional<User> user = self->m_container.read(authProvider).user) {
            User::Changes cleared;
            cleared.mustChangePassword = false;
            auth.updateUser(user->copyWith(cleared));
        }
        showAppToast(self, AppLang::t(QStringLiteral("Password cambiata con successo")));
        goFromSigninPage(self, QStringLiteral("/loading"));
    }
    self->m_loading = false;
    self->render();
}
