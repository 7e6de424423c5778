/*
 * Tells a signed-in user that the email address is still unconfirmed, through a sheet and a
 * banner, and lets them ask for the link again. Both read authProvider and go through its notifier
 * to refresh the user or resend the mail; a change of that state hides the banner and can close
 * the sheet. Refused actions enter through sayRefusedChange(), which chooses between the sheet and
 * a toast. The recheck and resend steps run detached and hold a QPointer, because the widget may
 * be gone when the reply arrives.
 */
#include "widgets/account/email_verification.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/swr.h"
#include "utils/optimistic_toggle.h"
#include "utils/reply_details.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Not the opposite of userVerified(): for a signed-out user, or one without an address, both are
// false. The banner therefore stays hidden when there is no address to name.
bool emailUnverified(const AuthState& state) {
    return state.status == AuthStatus::authenticated && state.user && !state.user->emailVerified &&
           !state.user->email.value_or(QString()).isEmpty();
}

bool userVerified(const AuthState& state) { return state.user && state.user->emailVerified; }

// The status of a resend as a toast text (Italian as written).
QString resendToastText(const QString& status) {
    if (status == QLatin1String("sent")) return QStringLiteral("Email di verifica inviata. Controlla la tua casella.");
    if (status == QLatin1String("already_verified")) return QString::fromUtf8("La tua email è già verificata!");
    if (status == QLatin1String("not_configured"))
        return QString::fromUtf8("Invio e-mail non attivo su questo server: nessuna mail è partita.");
    // Catches every other status, an empty one included, so a status added to the notifier reads
    // as a failure until it gets its own line above.
    return QStringLiteral("Impossibile inviare l'email. Riprova tra poco.");
}

// The warning icon in its tinted, rounded square.
class VerificationBadge : public QWidget {
public:
    VerificationBadge() {
        setFixedSize(px(40), px(40));
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(new AppGlyphIcon(AppIcons::warning, 20, ClientColors::warning()), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = ClientColors::warning();
        tint.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()), pxF(12), pxF(12));
    }
};

QWidget* verificationHairline() {
    auto* line = new QWidget;
    // Keeps the line at least 1 px high when the scaled border width rounds down to 0.
    line->setFixedHeight(std::max(1, px(AppBorder::width())));
    // A plain QWidget does not paint its palette's Window colour by itself; without this the line
    // would be invisible.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, ClientColors::fg(AppBorder::opacity()));
    line->setPalette(pal);
    return line;
}

}  // namespace

QCoro::Task<void> showEmailVerificationRequiredSheet(QWidget* context, core::ProviderContainer& container) {
    if (!context) co_return;
    // The builder keeps the container's address across the await, so the container must outlive
    // the open sheet.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c](const DialogRoute<bool>&) {
        return new EmailVerificationRequiredBody(*c);
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 440;
    options.shapeRadius = 20;
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, std::move(build), background, options);
}

// An unverified email gets the sheet, where the user can act on it; other refusals get an error
// toast. The sheet runs detached, so this returns without waiting for it to close. A null context
// shows nothing.
void sayRefusedChange(QWidget* context, core::ProviderContainer& container, std::exception_ptr error) {
    if (!context) return;
    if (isEmailNotVerifiedError(error)) {
        platform::runDetached(showEmailVerificationRequiredSheet(context, container));
        return;
    }
    showAppToast(context, optimistic::refusalText(error), ToastOptions::errorIf(true));
}

// Makes a handler for errors that arrive later, when the widget that started the action may be
// gone. It keeps a ToastPlace instead of the context pointer and asks it for a widget only when
// the error comes; if that gives null, sayRefusedChange() stays silent.
std::function<void(std::exception_ptr)> refusedChangeSayer(QWidget* context, core::ProviderContainer& container) {
    const ToastPlace place(context);
    const QPointer<core::ProviderContainer> c(&container);
    return [place, c](std::exception_ptr error) {
        // Two separate cases: the container object may be deleted, or still exist but be disposed.
        // Neither may be read from any more.
        if (!c || c->isDisposed()) return;
        sayRefusedChange(place.widget(), *c, error);
    };
}

// --- EmailVerificationRequiredBody ------------------------------------------------

EmailVerificationRequiredBody::EmailVerificationRequiredBody(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("emailVerificationBody"));
    // Read once: the address in the sentence stays as it was when the sheet opened, even if the
    // state changes later.
    const AuthState state = container.read(authProvider);
    const QString email = state.user ? state.user->email.value_or(QString()) : QString();
    const QString sentence =
        email.isEmpty() ? AppLang::t(QStringLiteral("Conferma il tuo indirizzo email per accedere a community e messaggi."))
                        : AppLang::t(QStringLiteral("Conferma ") + email +
                                     QStringLiteral(" per accedere a community e messaggi. Apri il link che ti abbiamo inviato."));
    auto* message = ui::text(sentence, ui::TextStyle::of(13.5, 400, ClientColors::textPrimary()));
    message->setObjectName(QStringLiteral("emailVerificationMessage"));
    message->setWordWrap(true);

    m_recheck = new AppActionButton(AppLang::t(QStringLiteral("Ho già verificato")), [this] { recheck(); });
    m_recheck->setObjectName(QStringLiteral("emailVerificationRecheck"));
    m_resend = new AppActionButton(AppLang::t(QStringLiteral("Reinvia email")), [this] { resend(); }, AppActionVariant::primary);
    m_resend->setObjectName(QStringLiteral("emailVerificationResend"));

    auto* bar = new AppModuleBar(AppLang::t(QStringLiteral("Verifica la tua email")), QString(), {}, [this] { closeSheet(); });
    bar->setObjectName(QStringLiteral("emailVerificationBar"));
    auto* row = ui::hbox({new VerificationBadge, ui::gap(14), message});
    row->setAlignment(Qt::AlignTop);
    ui::padding(row, 20, 18, 20, 18);
    auto* actions = ui::hbox({ui::stretch(), m_recheck, ui::gap(8), m_resend});
    ui::padding(actions, 20, 14, 20, 18);
    // Clear of the client's floating bar on narrow windows.
    QWidget* bottom = new QWidget;
    bottom->setFixedHeight(0);
    auto* column = ui::vbox({bar, row, verificationHairline(), actions, bottom});
    setLayout(column);
    // Waits one turn of the event loop, because during construction the body does not yet sit in
    // its final window and the width would be wrong. A window 599 wide gets the spacer, one of 600
    // keeps height 0. The height is rounded up so that no fraction of the bar overlaps the
    // buttons.
    QTimer::singleShot(0, this, [this, bottom] {
        if (WindowMetrics::logicalWidth(window()) < 600) bottom->setFixedHeight(int(std::ceil(AppBottomNav::heightOf(this))));
    });

    // A user who verifies meanwhile (after a refresh, on the way back to the app) closes the sheet;
    // while a re-check or a resend runs, that step closes it after telling its outcome.
    container.listen(authProvider, this, [this](const AuthState& previous, const AuthState& next) {
        // Only the step from unverified to verified counts, so later updates of a verified user do
        // not pop a route again.
        if (!m_busy && !userVerified(previous) && userVerified(next)) closeSheet();
    });
    // The link is usually opened outside the app, so coming back is the moment to ask again. The
    // answer arrives through the authProvider listener above, which closes the sheet.
    container.listen(appLifecycleProvider, this, [this](AppLifecycleState previous, AppLifecycleState next) {
        if (next == AppLifecycleState::resumed && previous != AppLifecycleState::resumed)
            platform::runDetached(m_container.notifier(authProvider).refreshCurrentUser());
    });
    QTimer::singleShot(0, this, [this] { platform::runDetached(m_container.notifier(authProvider).refreshCurrentUser()); });
}

// One flag serves both actions: while either runs, both buttons lose their handler. The
// authProvider listener reads the same flag, so it must be set before the request starts and
// cleared once the reply is in.
void EmailVerificationRequiredBody::setBusy(bool busy) {
    m_busy = busy;
    m_resend->setLabel(busy ? AppLang::t(QStringLiteral("Invio...")) : AppLang::t(QStringLiteral("Reinvia email")));
    m_resend->setOnPressed(busy ? std::function<void()>() : [this] { resend(); });
    m_recheck->setOnPressed(busy ? std::function<void()>() : [this] { recheck(); });
}

void EmailVerificationRequiredBody::closeSheet() { OverlayRoute::pop(this); }

void EmailVerificationRequiredBody::recheck() {
    if (m_busy) return;
    setBusy(true);
    // The lambda captures nothing and takes self as a parameter on purpose. The closure dies at
    // the end of this statement, while parameters are copied into the coroutine frame and survive
    // the suspension.
    platform::runDetached([](QPointer<EmailVerificationRequiredBody> self) -> QCoro::Task<void> {
        co_await self->m_container.notifier(authProvider).refreshCurrentUser();
        // The sheet can be closed during the request; past this point self is used without further
        // tests.
        if (!self) co_return;
        self->setBusy(false);
        // The result is judged by the state, not by the call. If the user turned out verified, the
        // listener saw it while m_busy was set and did nothing, so closing falls to this step.
        if (userVerified(self->m_container.read(authProvider))) {
            self->closeSheet();
            co_return;
        }
        showAppToast(self, AppLang::t(QStringLiteral("Email ancora non verificata. Clicca il link nella mail e riprova.")), ToastOptions::notice());
    }(QPointer<EmailVerificationRequiredBody>(this)));
}

void EmailVerificationRequiredBody::resend() {
    if (m_busy) return;
    setBusy(true);
    platform::runDetached([](QPointer<EmailVerificationRequiredBody> self) -> QCoro::Task<void> {
        const QString status = co_await self->m_container.notifier(authProvider).resendVerificationEmail();
        if (!self) co_return;
        self->setBusy(false);
        // The toast comes before the close, while the sheet is still there to serve as its
        // context.
        showAppToast(self, AppLang::t(resendToastText(status)));
        if (status == QLatin1String("already_verified")) self->closeSheet();
    }(QPointer<EmailVerificationRequiredBody>(this)));
}

// --- EmailVerificationBanner --------------------------------------------------------

EmailVerificationBanner::EmailVerificationBanner(core::ProviderContainer& container, QMargins margin, QWidget* parent)
    : QWidget(parent), m_container(container), m_margin(margin) {
    setObjectName(QStringLiteral("emailVerificationBanner"));
    auto* title = ui::text(QStringLiteral("Verifica la tua email"), ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
    m_line = ui::text(QString(), ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    m_line->setObjectName(QStringLiteral("emailVerificationBannerLine"));
    m_line->setWordWrap(true);
    // "Reinvia": a small text button in the warning colour.
    m_resend = new KitTapRow([this] { resend(); });
    m_resend->setObjectName(QStringLiteral("emailVerificationBannerResend"));
    m_resend->setLook(QColor(Qt::transparent), QColor(), 8);
    m_resend->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_resendText = ui::text(QStringLiteral("Reinvia"), ui::TextStyle::of(12, 700, ClientColors::warningText()));
    auto* linkRow = ui::hbox({m_resendText});
    ui::padding(linkRow, 8, 5);
    m_resend->setLayout(linkRow);
    m_line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* texts = ui::vbox({title, ui::gap(2), m_line});
    auto* row = ui::hbox({new AppGlyphIcon(AppIcons::warning, 20, ClientColors::warning()), ui::gap(12), texts, ui::gap(10),
                          m_resend});
    row->setStretchFactor(texts, 1);
    row->setAlignment(Qt::AlignVCenter);
    // The outer margin is part of the widget, so the content is padded by margin plus inner space:
    // a left margin of 16 puts it at 30. paintEvent() insets the box by the margin alone, which
    // leaves the 14 between border and icon.
    ui::padding(row, m_margin.left() + 14, m_margin.top() + 12, m_margin.right() + 12, m_margin.bottom() + 12);
    setLayout(row);
    container.watch(authProvider, this, [this](const AuthState&) { refresh(); });
    // Asks the server only while the address counts as unverified, to notice a link opened since
    // the user was last loaded. Verified users cost no request.
    QTimer::singleShot(0, this, [this] {
        if (emailUnverified(m_container.read(authProvider)))
            platform::runDetached(m_container.notifier(authProvider).refreshCurrentUser());
    });
}

void EmailVerificationBanner::refresh() {
    const AuthState state = m_container.read(authProvider);
    const bool shown = emailUnverified(state);
    ui::setShown(this, shown);
    // Beyond this line emailUnverified() has shown that state.user is set, so it can be
    // dereferenced below.
    if (!shown) return;
    m_line->setText(QStringLiteral("Abbiamo inviato un link a ") + state.user->email.value_or(QString()) + QStringLiteral("."));
}

void EmailVerificationBanner::resend() {
    // Guards against a second mail while one request runs; the handler is also removed and the
    // text dimmed so that the link looks inactive. All three are undone together after the reply,
    // whatever its status.
    if (m_sending) return;
    m_sending = true;
    m_resend->setOnPressed({});
    QColor dimmed = ClientColors::warningText();
    dimmed.setAlphaF(0.5);
    ui::TextStyle::of(12, 700, dimmed).apply(m_resendText);
    platform::runDetached([](QPointer<EmailVerificationBanner> self) -> QCoro::Task<void> {
        const QString status = co_await self->m_container.notifier(authProvider).resendVerificationEmail();
        if (!self) co_return;
        self->m_sending = false;
        // A raw pointer is enough here: the button is a child of the banner, so its handler does
        // not outlive it.
        self->m_resend->setOnPressed([raw = self.data()] { raw->resend(); });
        ui::TextStyle::of(12, 700, ClientColors::warningText()).apply(self->m_resendText);
        showAppToast(self, resendToastText(status));
    }(QPointer<EmailVerificationBanner>(this)));
}

void EmailVerificationBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(px(m_margin.left()), px(m_margin.top()), -px(m_margin.right()),
                                               -px(m_margin.bottom()));
    QColor fill = ClientColors::warning();
    fill.setAlphaF(0.10);
    QColor border = ClientColors::warning();
    border.setAlphaF(0.30);
    const double bw = AppBorder::width();
    p.setPen(QPen(border, bw));
    p.setBrush(fill);
    // Half the border width is taken off each side so that the stroke stays inside the box; with a
    // width of 1 the path moves in by 0.5.
    p.drawRoundedRect(box.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), pxF(14), pxF(14));
}
