/*
 * Builds the page that unlocks a stored session with the platform's biometric check, and the
 * dialog that offers to switch that unlock on. A tap or the automatic first attempt sets the
 * prompting flag, redraws and starts a coroutine: a failed check leaves an error text, a passed
 * one hands over to the auth notifier. The page is left when onSession sees the auth status
 * change, or when the manual login navigates by itself. render turns the members and the auth
 * state into what the widgets show, so code that changes m_prompting or m_error calls it next. The
 * coroutines hold a QPointer, since the page can be destroyed while they are suspended.
 */
#include "screens/auth/biometric_unlock_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/biometrics.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "screens/auth/auth_frame.h"
#include "screens/shell/page_registry.h"
#include "screens/auth/signin_page_nav.h"
#include "services/storage_service.h"
#include "widgets/app_dialogs.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The biometric glyph in an accent-tinted circle.
class BiometricBadge : public QWidget {
public:
    // The glyph takes 45 % of the diameter: a badge of 88 holds one of 39.6, a badge of 64 one of
    // 28.8.
    explicit BiometricBadge(double size, QWidget* parent = nullptr) : QWidget(parent), m_size(size) {
        setFixedSize(int(size), int(size));
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(new AppGlyphIcon(AppIcons::shieldLock, size * 0.45, AppColors::primary(), this), 0,
                       Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        authkit::fillAccentCircle(p, QRectF(rect()));
    }

private:
    double m_size;
};

QPushButton* biometricTextButton(const QString& label, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The registration is the lambda's side effect when this unit's statics are initialised; the bool
// only gives it something to initialise. The factory sets no parent, so its caller has to take the
// page over.
const bool kBiometricUnlockRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("BiometricUnlockScreen"),
                               [](const PageArgs& args) { return new BiometricUnlockScreen(args.container); });
    return true;
}();

}  // namespace

// The widgets have to exist before the session listener is installed and before the first render,
// because both paths write to the labels and buttons.
BiometricUnlockScreen::BiometricUnlockScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("BiometricUnlockScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);

    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    m_title = ui::text(QString(), ui::TextStyle::of(24, 700, ClientColors::textPrimary()), this);
    m_title->setAlignment(Qt::AlignCenter);
    auto* subtitle =
        ui::text(QStringLiteral("Sblocca l'app per continuare"), ui::TextStyle::of(14, 400, ClientColors::textSecondary()), this);
    subtitle->setAlignment(Qt::AlignCenter);
    m_errorLabel = ui::text(QString(), ui::TextStyle::of(13, 500, ClientColors::danger()), this);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->hide();
    m_unlock = new AuthButton(QStringLiteral("Sblocca"), AuthButtonVariant::primary, 52, this);
    m_manual = biometricTextButton(QStringLiteral("Accedi manualmente"), this);
    QObject::connect(m_manual, &QPushButton::clicked, this, [this] { useManualLogin(); });

    auto* badge = new BiometricBadge(88, this);
    column->addStretch(1);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    ui::add(column, {ui::gap(24), m_title, ui::gap(8), subtitle, ui::gap(12), m_errorLabel, ui::gap(24), m_unlock,
                     ui::gap(8)});
    column->addWidget(m_manual, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* outer = new QHBoxLayout(this);
    outer->addStretch(1);
    outer->addLayout(column, 0);
    outer->addStretch(1);
    // The column has no stretch of its own, so this minimum keeps it from shrinking to the width
    // of its texts.
    m_unlock->setMinimumWidth(320);

    m_container.listen(authProvider, this,
                       [this](const AuthState& previous, const AuthState& next) { onSession(previous, next); });
    render();
    // The one automatic prompt, after the first frame.
    QTimer::singleShot(0, this, [this] {
        if (m_promptedOnce) return;
        m_promptedOnce = true;
        prompt();
    });
}

QString BiometricUnlockScreen::greeting() const { return m_title->text(); }

void BiometricUnlockScreen::render() {
    const AuthState state = m_container.read(authProvider);
    m_title->setText(state.user ? QStringLiteral("Bentornato, ") + state.user->username : QStringLiteral("Bentornato"));
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    const bool loading = state.status == AuthStatus::loading;
    // The page is busy for its own check or for a loading auth state; both show the spinner and
    // take the button's action away.
    const bool busy = m_prompting || loading;
    m_unlock->setLoading(busy);
    if (busy) {
        m_unlock->setAction({});
    } else {
        m_unlock->setAction([this] { prompt(); });
    }
    // Stays usable during a biometric check, so the user can give up on one that does not return.
    m_manual->setEnabled(!loading);
}

// Redraws on each notification, as the user may change without the status, but navigates only when
// the status differs. A repeated notification therefore does not navigate a second time, and other
// statuses keep the page.
void BiometricUnlockScreen::onSession(const AuthState& previous, const AuthState& next) {
    render();
    if (previous.status == next.status) return;
    if (next.status == AuthStatus::authenticated) goFromSigninPage(this, QStringLiteral("/loading"));
    if (next.status == AuthStatus::unauthenticated) goFromSigninPage(this, QStringLiteral("/login"));
}

// The flag is raised before the coroutine starts, so a second call during a check returns at once.
// Clearing the error first takes the previous failure off the page while the new check runs.
void BiometricUnlockScreen::prompt() {
    if (m_prompting) return;
    m_prompting = true;
    m_error.reset();
    render();
    runPrompt(QPointer<BiometricUnlockScreen>(this));
}

QCoro::Task<void> BiometricUnlockScreen::runPrompt(QPointer<BiometricUnlockScreen> self) {
    const std::shared_ptr<BiometricService> biometrics = self->m_container.read(biometricServiceProvider);
    bool passed = false;
    // An exception from the platform counts as a failed check and ends in the same text.
    try {
        passed = co_await biometrics->authenticate(unlockReason());
    } catch (...) {
        passed = false;
    }
    // The QPointer is null if the page went during the check, so it is tested before the members
    // are used.
    if (!self) co_return;
    if (passed) {
        // Prompting stays on: the spinner remains until the session moves the page away.
        co_await self->m_container.notifier(authProvider).completeBiometricUnlock();
        co_return;
    }
    self->m_prompting = false;
    self->m_error = failureText();
    self->render();
}

// Repeats the rule behind the disabled button, because this method is public and can be called
// without it.
void BiometricUnlockScreen::useManualLogin() {
    if (m_container.read(authProvider).status == AuthStatus::loading) return;
    runManualLogin(QPointer<BiometricUnlockScreen>(this));
}

QCoro::Task<void> BiometricUnlockScreen::runManualLogin(QPointer<BiometricUnlockScreen> self) {
    co_await self->m_container.notifier(authProvider).abandonBiometricUnlock();
    // Abandoning the lock may change the auth status, in which case onSession can already have
    // moved the page away.
    if (!self) co_return;
    goFromSigninPage(self, QStringLiteral("/login"));
}

// ---- enrolment prompt ----

namespace {

// Returns the dialog's content without a parent. Either button pops the route with a bool, which
// the enrolment coroutine receives from route->result().
QWidget* buildEnrollDialog() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("EnrollDialog"));
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, ClientColors::surface());
    box->setPalette(pal);
    box->setMaximumWidth(400);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 24, 24, 16);
    column->addWidget(new BiometricBadge(64, box), 0, Qt::AlignHCenter);
    auto* title = ui::text(QStringLiteral("Sblocco biometrico"), ui::TextStyle::of(18, 700, ClientColors::textPrimary()), box);
    title->setAlignment(Qt::AlignCenter);
    auto* body = ui::text(
        QStringLiteral("Usa impronta o Face ID per sbloccare l'app ai prossimi accessi, senza digitare username e password."),
        ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()), box);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    auto* activate = new AuthButton(QStringLiteral("Attiva"), AuthButtonVariant::primary, 48, box);
    activate->setAction([box] { OverlayRoute::pop(box, QVariant(true)); });
    auto* later = biometricTextButton(QStringLiteral("Non ora"), box);
    QObject::connect(later, &QPushButton::clicked, box, [box] { OverlayRoute::pop(box, QVariant(false)); });
    ui::add(column, {ui::gap(14), title, ui::gap(8), body, ui::gap(20), activate, ui::gap(6)});
    column->addWidget(later, 0, Qt::AlignHCenter);
    return box;
}

}  // namespace

// The container is held by reference across the waits and has to outlive the task. The context
// widget may go earlier, hence the QPointer.
QCoro::Task<void> maybeShowBiometricEnrollPrompt(QWidget* context, core::ProviderContainer& container) {
    QPointer<QWidget> page(context);
    const std::shared_ptr<StorageService> storage = container.read(storageServiceProvider);
    if (storage->wasBiometricAsked() || storage->isBiometricEnabled()) co_return;
    const std::shared_ptr<BiometricService> biometrics = container.read(biometricServiceProvider);
    const bool usable = co_await biometrics->canUseBiometrics();
    if (!usable) {
        // A device without usable biometrics is marked as asked too, so later calls stop at the
        // test above.
        storage->markBiometricAsked();
        co_return;
    }
    // Nothing is recorded here: the dialog was not shown, so the offer can still come another
    // time.
    if (!page) co_return;
    // A tap outside does not close it.
    OverlayRoute* route = dialog_detail::presentModal(dialog_detail::hostFor(page), buildEnrollDialog(), false);
    std::optional<bool> answer;
    // No route, or a result without a value, leaves the answer empty, which counts as a refusal
    // below.
    if (route) {
        const std::optional<QVariant> raw = co_await route->result();
        if (raw) answer = raw->toBool();
    }
    // Recorded for a yes and a no alike, and before the confirmation, so a failed confirmation
    // does not bring the dialog back.
    storage->markBiometricAsked();
    if (!answer.value_or(false)) co_return;
    const bool confirmed =
        co_await biometrics->authenticate(QStringLiteral("Conferma la tua identità per attivare lo sblocco biometrico"));
    if (confirmed && page) container.notifier(authProvider).enableBiometricUnlock();
}
