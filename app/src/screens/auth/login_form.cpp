/*
 * Builds the controls of the sign-in form as children of the page and carries out what they ask.
 * Enter moves from the username to the password and then submits; the sign-in runs detached in the
 * auth notifier, and its outcome comes back through onLoginAuthChange(), which has to be called
 * for each session change. The notifier's loading status is the shared guard that keeps password
 * and biometric sign-ins from overlapping. Account recovery is reached through a handler installed
 * from outside, so the form does not depend on the dialogs.
 */
#include "screens/auth/login_form.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "screens/auth/auth_frame.h"
#include "services/api_client.h"
#include "services/storage_service.h"
#include "widgets/app_toast.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/password_field.h"

#include <QAction>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPainter>
#include <QTimer>

namespace {


// A control of the form drawn by hand: focusable, run by a click, Enter or
// Space, with the keyboard focus ring shown when the keyboard brought the focus.
class TapTarget : public QWidget {
public:
    TapTarget(QWidget* parent, std::function<void(QWidget*)> onTap) : QWidget(parent), m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // A push button for a screen reader, pressed as a click presses it.
        kit_accessible::setPressable(this, true);
    }

protected:
    // The release counts only inside the control, so a press can be called off by dragging away
    // before letting go.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap(this);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && m_onTap) {
            e->accept();
            m_onTap(this);
            return;
        }
        // Other keys go to the base class, which lets them travel on to the parent.
        QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        // The event carries the reason for the focus change, and the subclasses ask
        // focus_ring::visible() when they paint. The base call must stay: it schedules the repaint
        // that makes the ring appear, and in focusOutEvent() the one that removes it.
        focus_ring::noteFocus(this, e);
        QWidget::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        focus_ring::noteFocus(this, e);
        QWidget::focusOutEvent(e);
    }

private:
    std::function<void(QWidget*)> m_onTap;
};

// "Credenziali dimenticate?" after a small question mark, both in the
// secondary colour; a tap opens the recovery choices.
class ForgotLink : public TapTarget {
public:
    ForgotLink(QWidget* parent, std::function<void(QWidget*)> onTap) : TapTarget(parent, std::move(onTap)) {
        m_text = AppLang::t(QStringLiteral("Credenziali dimenticate?"));
        setAccessibleName(m_text);
        QFont f = font();
        f.setPixelSize(px(13));
        setFont(f);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(px(30));
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override { return {contentWidth() + px(16), px(30)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = authkit::secondaryColor();
        const double icon = pxF(14);
        const double gap = pxF(6);
        // Icon and text are centred as one block. At scale 1 with a text 150 wide, contentWidth()
        // is 14 + 6 + 150 = 170; in a widget 300 wide the icon starts at 65 and the text at 85.
        const double x = (width() - contentWidth()) / 2.0;
        const QRectF iconBox(x, (height() - icon) / 2.0, icon, icon);
        IconLibrary::paintTinted(p, iconBox, IconLibrary::setIconPath(QStringLiteral("question-circle")), ink);
        p.setPen(ink);
        p.drawText(QRectF(iconBox.right() + gap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
        if (focus_ring::visible(this)) {
            // The ring follows the content and not the widget, which a layout may stretch much
            // wider.
            QRectF ring(0, 0, contentWidth() + pxF(16), height());
            ring.moveCenter(QRectF(rect()).center());
            focus_ring::paint(p, ring, pxF(10));
        }
    }

private:
    int contentWidth() const {
        // Rounded up, so that the size hint is never narrower than the text. The icon size and the
        // gap are repeated in paintEvent() and have to change together.
        return int(std::ceil(pxF(14) + pxF(6) + QFontMetricsF(font()).horizontalAdvance(m_text)));
    }

    QString m_text;
};

// The biometric shortcut: the biometric glyph in the accent colour on an
// accent-tinted circle.
class BiometricShortcut : public TapTarget {
public:
    BiometricShortcut(QWidget* parent, std::function<void(QWidget*)> onTap) : TapTarget(parent, std::move(onTap)) {
        setAccessibleName(AppLang::t(QStringLiteral("Sblocco biometrico")));
        setToolTip(accessibleName());
        const int size = px(48);
        setFixedSize(size, size);
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(new AppGlyphIcon(AppIcons::shieldLock, pxF(22), AppColors::primary(), this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        authkit::fillAccentCircle(p, QRectF(rect()));
        if (focus_ring::visible(this)) focus_ring::paint(p, QRectF(rect()), height() / 2.0);
    }
};

}  // namespace

std::function<void(QWidget*, core::ProviderContainer&)>& LoginFormLogic::forgotCredentialsHandler() {
    // A function-local static is built on first use, so another source file can install its
    // handler during static initialisation, whatever order the files are initialised in. All forms
    // share it, and it is empty until set.
    static std::function<void(QWidget*, core::ProviderContainer&)> handler;
    return handler;
}

// Everything is parented to the page, whose destruction frees the fields and this object. The
// container is kept by reference and must outlive them.
LoginFormLogic::LoginFormLogic(QWidget* page, core::ProviderContainer& container)
    : QObject(page), m_page(page), m_container(container) {
    m_username = new QLineEdit(page);
    m_username->setObjectName(QStringLiteral("loginUsername"));
    m_username->setPlaceholderText(QStringLiteral("Username"));
    m_username->setAccessibleName(QStringLiteral("Username"));
    authkit::addLeadingIcon(m_username, QStringLiteral("person"));
    connect(m_username, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(); });

    m_password = new PasswordField(PasswordField::Look::revealLast, page);
    m_password->setObjectName(QStringLiteral("loginPassword"));
    m_password->setPlaceholderText(QStringLiteral("Password"));
    m_password->setAccessibleName(QStringLiteral("Password"));
    authkit::addLeadingIcon(m_password, QStringLiteral("lock"));
    m_eye = m_password->addAction(authkit::revealIcon(true), QLineEdit::TrailingPosition);
    m_eye->setObjectName(QStringLiteral("loginPasswordToggle"));
    m_eye->setText(AppLang::t(QStringLiteral("Mostra la password")));
    connect(m_eye, &QAction::triggered, m_password, &PasswordField::toggleObscure);
    // The button follows the field's signal and not its own click, so it stays right when the
    // masking changes for another reason.
    connect(m_password, &PasswordField::maskedChanged, this, [this](bool masked) {
        m_eye->setIcon(authkit::revealIcon(masked));
        m_eye->setText(AppLang::t(masked ? QStringLiteral("Mostra la password") : QStringLiteral("Nascondi la password")));
    });
    connect(m_password, &QLineEdit::returnPressed, this, &LoginFormLogic::submitLogin);

    m_error = new QLabel(page);
    m_error->setObjectName(QStringLiteral("loginError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    QPalette pal = m_error->palette();
    pal.setColor(QPalette::WindowText, ClientColors::danger());
    m_error->setPalette(pal);

    m_forgot = new ForgotLink(page, [this](QWidget* anchor) {
        // The handler is looked up at the tap, so it may also be installed after the form was
        // built.
        if (auto& handler = forgotCredentialsHandler()) handler(anchor, m_container);
    });
    m_forgot->setObjectName(QStringLiteral("forgotCredentials"));

    m_biometric = new BiometricShortcut(page, [this](QWidget*) { triggerBiometricShortcut(); });
    m_biometric->setObjectName(QStringLiteral("biometricShortcut"));

    // Comes after the controls because the probe may answer before this call returns. The signal
    // then fires before anyone could connect, so a listener should also read
    // biometricShortcutAvailable() after connecting.
    probeBiometricShortcut();
    prefillLastUsername();
}

void LoginFormLogic::probeBiometricShortcut() {
    // Form and task are parameters, not captures: a coroutine keeps its parameters in its own
    // frame, while captures would die with this temporary lambda at the end of the statement.
    [](QPointer<LoginFormLogic> self, QCoro::Task<bool> probe) -> QCoro::Task<void> {
        bool available = false;
        try {
            available = co_await std::move(probe);
        } catch (...) {
            // A probe that fails counts as "not available"; the exception goes no further.
            available = false;
        }
        // The form or its page may have been destroyed during the wait.
        if (!self || !self->m_page) co_return;
        self->m_biometricAvailable = available;
        Q_EMIT self->biometricShortcutChanged();
    }(QPointer<LoginFormLogic>(this), m_container.notifier(authProvider).hasBiometricUnlockAvailable());
}

void LoginFormLogic::triggerBiometricShortcut() {
    // Without a positive probe this does nothing, even when called directly and not through the
    // button.
    if (sessionLoading() || !m_biometricAvailable) return;
    platform::runDetached(m_container.notifier(authProvider).triggerBiometricUnlockFromLogin());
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
    // A name already in the field wins over the stored one.
    if (last && !last->isEmpty() && m_username->text().isEmpty()) m_username->setText(*last);
}

void LoginFormLogic::submitLogin() {
    // No second sign-in while one is running (Enter on the field included).
    if (sessionLoading()) return;
    // Spaces around the username are dropped, but the password is sent as typed: " anna " becomes
    // "anna", while a password made of spaces counts as entered.
    const QString username = m_username->text().trimmed();
    const QString password = m_password->password();
    if (username.isEmpty() || password.isEmpty()) {
        showAppToast(m_page, AppLang::t(QStringLiteral("Inserisci username e password")), ToastOptions::notice());
        return;
    }
    platform::runDetached(m_container.notifier(authProvider).login(username, password));
}

void LoginFormLogic::onLoginAuthChange(const std::optional<AuthState>& previous, const AuthState& next) {
    // Only a step from loading to unauthenticated with an error is a refused sign-in. Other
    // errors, or a first call without a previous state, show nothing and leave the typed password
    // alone.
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
    // While a callback is queued, further calls add nothing, so one notice is not scheduled twice.
    if (!api->kickReason || m_kickScheduled) return;
    m_kickScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_kickScheduled = false;
        auto client = m_container.read(apiClientProvider);
        // Checked again because the page may have been hidden, or the reason used up, since the
        // call. For a hidden page the reason is kept, so a later call can still show it.
        if (!m_page || !m_page->isVisible() || !client->kickReason) return;
        // Copied before the reset destroys the stored string; the reset is what limits the notice
        // to one showing.
        const QString notice = *client->kickReason;
        client->kickReason.reset();
        showAppToast(m_page, notice);
    });
}
