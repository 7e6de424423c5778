/*
 * Holds the behaviour of the login form apart from its layout: it creates the fields, error label
 * and forgotten credentials link as children of a page, and the page places them. Signing in is
 * started without waiting for it, and the outcome comes back as a change of auth state passed to
 * onLoginAuthChange. That state also serves as the lock against a second sign-in. A notice left on
 * the API client, the kick reason, is shown once as a toast when the page is visible.
 */
#include "screens/login_form.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "screens/auth_frame.h"
#include "services/api_client.h"
#include "services/storage_service.h"
#include "widgets/app_toast.h"
#include "widgets/password_field.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPainter>
#include <QTimer>

namespace {


// A small painted icon for the field decorations.
QIcon dotIcon(const QColor& color, bool ring) {
    // Drawn on a 32 by 32 canvas with a circle 16 across in the middle. A ring has only the
    // outline, otherwise the circle is filled too.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 3));
    p.setBrush(ring ? Qt::NoBrush : QBrush(color));
    p.drawEllipse(QRectF(8, 8, 16, 16));
    return QIcon(pm);
}

QIcon eyeIcon(bool masked) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AuthShell::fieldIconColor(), 2.5));
    // Two curves between (4, 16) and (28, 16), one bending up and one down, close into the eye
    // shape. The slash is added when the password is masked, so the icon shows the current state
    // and not what a tap would do.
    QPainterPath eye;
    eye.moveTo(4, 16);
    eye.quadTo(16, 4, 28, 16);
    eye.quadTo(16, 28, 4, 16);
    p.drawPath(eye);
    p.drawEllipse(QPointF(16, 16), 4, 4);
    if (masked) p.drawLine(QPointF(6, 26), QPointF(26, 6));
    return QIcon(pm);
}

// A label that acts as a link. It hands itself to the callback, so whatever opens can be anchored
// to it.
class ForgotLink : public QLabel {
public:
    ForgotLink(QWidget* parent, std::function<void(QWidget*)> onTap) : QLabel(parent), m_onTap(std::move(onTap)) {
        setAlignment(Qt::AlignCenter);
        setCursor(Qt::PointingHandCursor);
        setContentsMargins(0, px(4), 0, px(4));
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, authkit::secondaryColor());
        setPalette(pal);
        setText(QStringLiteral("\u24D8  ") + AppLang::t(QStringLiteral("Credenziali dimenticate?")));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && m_onTap) m_onTap(this);
    }

private:
    std::function<void(QWidget*)> m_onTap;
};

}  // namespace

// One handler shared by the whole process, returned by reference so that other code can assign it.
// Until that happens it is an empty function, and a tap on the link does nothing.
std::function<void(QWidget*, core::ProviderContainer&)>& LoginFormLogic::forgotCredentialsHandler() {
    static std::function<void(QWidget*, core::ProviderContainer&)> handler;
    return handler;
}

LoginFormLogic::LoginFormLogic(QWidget* page, core::ProviderContainer& container)
    : QObject(page), m_page(page), m_container(container) {
    m_username = new QLineEdit(page);
    m_username->setObjectName(QStringLiteral("loginUsername"));
    m_username->setPlaceholderText(QStringLiteral("Username"));
    m_username->addAction(dotIcon(AuthShell::fieldIconColor(), true), QLineEdit::LeadingPosition);
    // The password field does not exist yet at this point. The lambda reads m_password only when
    // Enter is pressed, after the constructor has set it.
    connect(m_username, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(); });

    m_password = new PasswordField(PasswordField::Look::revealLast, page);
    m_password->setObjectName(QStringLiteral("loginPassword"));
    m_password->setPlaceholderText(QStringLiteral("Password"));
    m_password->addAction(dotIcon(AuthShell::fieldIconColor(), false), QLineEdit::LeadingPosition);
    m_eye = m_password->addAction(eyeIcon(true), QLineEdit::TrailingPosition);
    m_eye->setObjectName(QStringLiteral("loginPasswordToggle"));
    connect(m_eye, &QAction::triggered, m_password, &PasswordField::toggleObscure);
    // The icon follows the field's own signal and not the tap, so it stays right if the masking
    // changes for another reason.
    connect(m_password, &PasswordField::maskedChanged, this, [this](bool masked) { m_eye->setIcon(eyeIcon(masked)); });
    connect(m_password, &QLineEdit::returnPressed, this, &LoginFormLogic::submitLogin);

    m_error = new QLabel(page);
    m_error->setObjectName(QStringLiteral("loginError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    QPalette pal = m_error->palette();
    pal.setColor(QPalette::WindowText, ClientColors::danger());
    m_error->setPalette(pal);

    m_forgot = new ForgotLink(page, [this](QWidget* anchor) {
        if (auto& handler = forgotCredentialsHandler()) handler(anchor, m_container);
    });
    m_forgot->setObjectName(QStringLiteral("forgotCredentials"));

    prefillLastUsername();
}

LoginFormLogic::~LoginFormLogic() = default;

QWidget* LoginFormLogic::loginPasswordRow() const {
    return m_password;
}

bool LoginFormLogic::sessionLoading() const {
    return m_container.read(authProvider).status == AuthStatus::loading;
}

void LoginFormLogic::prefillLastUsername() {
    // The password is never stored; only the last username is offered again.
    const auto last = m_container.read(storageServiceProvider)->getLastUsername();
    // Text already in the field wins over the stored name.
    if (last && !last->isEmpty() && m_username->text().isEmpty()) m_username->setText(*last);
}

void LoginFormLogic::submitLogin() {
    // No second sign-in while one is running (Enter on the field included).
    if (sessionLoading()) return;
    // Only the username is trimmed, as spaces can be part of a password: " anna " is sent as
    // "anna". A username made of spaces alone becomes empty and is refused below.
    const QString username = m_username->text().trimmed();
    const QString password = m_password->password();
    if (username.isEmpty() || password.isEmpty()) {
        showAppToast(m_page, AppLang::t(QStringLiteral("Inserisci username e password")));
        return;
    }
    platform::runDetached(m_container.notifier(authProvider).login(username, password));
}

// Reacts only to the step from loading to unauthenticated with an error, which is a sign-in that
// has just failed. Other changes, including an error already there at the start, leave the typed
// password in place.
void LoginFormLogic::onLoginAuthChange(const std::optional<AuthState>& previous, const AuthState& next) {
    if (!next.error || next.status != AuthStatus::unauthenticated) return;
    if (!previous || previous->status != AuthStatus::loading) return;
    m_password->clearPassword();
    showAppToast(m_page, *next.error, ToastOptions::errorIf(true));
}

void LoginFormLogic::setErrorText(const std::optional<QString>& error) {
    if (error) m_error->setText(*error);
}

void LoginFormLogic::showKickReasonIfAny() {
    auto api = m_container.read(apiClientProvider);
    // Repeated calls before the timer fires schedule a single toast.
    if (!api->kickReason || m_kickScheduled) return;
    m_kickScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_kickScheduled = false;
        auto client = m_container.read(apiClientProvider);
        // Checked again because a turn has passed. If the page is hidden by now the reason is
        // kept, so a later call can still show it.
        if (!m_page || !m_page->isVisible() || !client->kickReason) return;
        // Copied before the reset, which destroys the stored string.
        const QString notice = *client->kickReason;
        client->kickReason.reset();
        showAppToast(m_page, notice);
    });
}
