#include "widgets/account/account_deletion.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/password_field.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The progress card: a spinner the user cannot dismiss.
class DeletionProgress : public QWidget {
public:
    DeletionProgress() {
        setObjectName(QStringLiteral("accountDeletionProgress"));
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(px(24), px(24), px(24), px(24));
        box->addWidget(new KitSpinner(40, QColor(), 3), 0, Qt::AlignCenter);
    }
    QSize sizeHint() const override { return QSize(px(88), px(88)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::surface());
        p.drawRoundedRect(QRectF(rect()), pxF(18), pxF(18));
    }
};

QString deletionFailureReason(std::exception_ptr error) {
    if (const std::optional<QString> detail = replyDetailOf(error)) return *detail;
    if (const std::optional<QString> text = replyTextOf(error); text && !text->isEmpty()) return *text;
    return apiErrorText(error);
}

}  // namespace

QWidget* accountProgressCard() { return new DeletionProgress; }

QCoro::Task<bool> showAccountDeletionDialog(QWidget* context, core::ProviderContainer& container) {
    if (!context) co_return false;
    QPointer<QWidget> view(context);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("accountDeletionContent"));
    content->setMaximumWidth(px(420));
    auto* explain = ui::text(QStringLiteral("Tutti i tuoi dati personali (allenamenti, pasti, foto, messaggi, conversazioni) "
                                            "saranno eliminati. I dati di pagamento sono trattenuti per 10 anni come richiesto "
                                            "dalla legge fiscale italiana. Operazione irreversibile."),
                             ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    explain->setWordWrap(true);
    auto* password = new PasswordField(PasswordField::Look::plain);
    password->setObjectName(QStringLiteral("accountDeletionPassword"));
    password->setPlaceholderText(QStringLiteral("Password (lascia vuoto se accedi con Google/Apple)"));
    QFont f = password->font();
    f.setPixelSize(px(13));
    password->setFont(f);
    content->setLayout(ui::vbox({explain, ui::gap(16), password}));
    // The typed text is taken when "Elimina" is pressed, while the field exists.
    auto typed = std::make_shared<QString>();

    AppDialogOptions<bool> options;
    options.actionsBuilder = [password, typed](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); });
        cancel->setObjectName(QStringLiteral("accountDeletionCancel"));
        auto* erase = new AppActionButton(AppLang::t(QStringLiteral("Elimina")), [route, password, typed] {
            *typed = password->password().trimmed();
            route.pop(true);
        },
                                          AppActionVariant::danger);
        erase->setObjectName(QStringLiteral("accountDeletionConfirm"));
        return QList<QWidget*>{cancel, erase};
    };
    const QString title = QStringLiteral("Eliminare l'account?");
    const std::optional<bool> answer = co_await showAppDialog<bool>(context, title, content, std::move(options));
    if (answer != true || !view) co_return false;

    QPointer<OverlayRoute> progress = dialog_detail::presentModal(dialog_detail::hostFor(view), new DeletionProgress, false);
    const std::optional<QString> sentPassword = typed->isEmpty() ? std::nullopt : std::optional<QString>(*typed);
    const std::shared_ptr<ClientService> service = container.read(clientServiceProvider);
    std::exception_ptr failure;
    try {
        co_await service->eraseMyAccount(sentPassword);
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever happened, the progress dialog goes.
    if (progress) progress->close();
    if (!view) co_return false;
    if (failure) {
        core::logLine(QStringLiteral("[AUTH] Account deletion failed"));
        showAppToast(view, QStringLiteral("Errore eliminazione: ") + deletionFailureReason(failure), ToastOptions::errorIf(true));
        co_return false;
    }
    co_await container.notifier(authProvider).logout();
    co_return true;
}

DeleteAccountSettingsButton::DeleteAccountSettingsButton(core::ProviderContainer& container, QWidget* parent)
    : KitTapRow({}, parent) {
    setObjectName(QStringLiteral("deleteAccountButton"));
    QColor fill = ClientColors::danger();
    fill.setAlphaF(0.10);
    QColor border = ClientColors::danger();
    border.setAlphaF(0.35);
    setLook(fill, border, 14);
    auto* row = ui::hbox({ui::stretch(), new AppGlyphIcon(AppIcons::trash, 18, ClientColors::danger()), ui::gap(8),
                          ui::text(QStringLiteral("Elimina account"), ui::TextStyle::of(14, 700, ClientColors::danger())),
                          ui::stretch()});
    ui::padding(row, 16, 13);
    setLayout(row);
    core::ProviderContainer* c = &container;
    setOnPressed([this, c] { platform::runDetached([](QPointer<QWidget> self, core::ProviderContainer* c) -> QCoro::Task<void> {
                                 if (self) co_await showAccountDeletionDialog(self, *c);
                             }(QPointer<QWidget>(this), c)); });
}
