/*
 * Asks for a gym's code, sends it through the client service and shows the outcome. The button and
 * the Enter key both run _join, which hands the request to joinGymByCode and gets back nothing on
 * success or the text to show on refusal. Success closes the dialog and confirms over the widget
 * that opened it; a refusal leaves it open for another try. joinGymByCode needs no dialog, so
 * other callers can use it with their own fallback text.
 */
#include "widgets/gym/join_gym_dialog.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/iconsax_icon.h"
#include "config/app_colors.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

JoinGymDialog::JoinGymDialog(core::ProviderContainer& container, QWidget* caller, QWidget* parent)
    : QWidget(parent), m_container(container), m_caller(caller) {
    setObjectName(QStringLiteral("joinGymDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(14));
    QLabel* line = ui::text(AppLang::t(QStringLiteral("Inserisci il codice fornito dalla tua palestra")),
                            ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addWidget(line);

    FormFieldLook look;
    look.fontPx = 18;
    look.padY = 12;
    m_field = formField(AppLang::t(QStringLiteral("CODICE")), QString(), look);
    m_field->setObjectName(QStringLiteral("joinGymCode"));
    m_field->setAlignment(Qt::AlignCenter);
    // A hint for input methods such as an on-screen keyboard: the text is not converted here, and
    // _join sends it trimmed but in the case it was typed.
    m_field->setInputMethodHints(Qt::ImhUppercaseOnly);
    QFont spaced = m_field->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    m_field->setFont(spaced);
    column->addWidget(m_field);

    QPointer<JoinGymDialog> self(this);
    m_button = new PrimaryButton(AppLang::t(QStringLiteral("Unisciti")), [self] {
        if (self) platform::runDetached(self->_join());
    });
    m_button->setObjectName(QStringLiteral("joinGymSubmit"));
    m_button->setFullWidth(true);
    column->addWidget(m_button);
    connect(m_field, &QLineEdit::returnPressed, this, [self] {
        if (self) platform::runDetached(self->_join());
    });
    auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [self] {
        if (self) OverlayRoute::pop(self.data());
    }, AppActionVariant::neutral);
    cancel->setObjectName(QStringLiteral("joinGymCancel"));
    column->addWidget(cancel, 0, Qt::AlignHCenter);
}

QCoro::Task<void> JoinGymDialog::_join() {
    const QString code = m_field->text().trimmed();
    // Nothing typed, or a join already on its way: one request at a time.
    if (code.isEmpty() || m_busy) co_return;
    // Set before the first wait, so a second click or Enter during the request finds it and
    // returns.
    m_busy = true;
    m_button->setLoading(true);
    QPointer<JoinGymDialog> self(this);
    const std::optional<QString> refused =
        co_await joinGymByCode(m_container, code, AppLang::t(QStringLiteral("Codice non valido")));
    // The dialog may have been destroyed during the request, so no member is touched before this
    // check.
    if (!self) co_return;
    if (!refused) {
        // Copied out before the pop, since the dialog may go with it. The confirmation belongs to
        // the caller's widget, which may be gone by now as well.
        QPointer<QWidget> caller = self->m_caller;
        OverlayRoute::pop(self.data());
        if (caller) chat_sheet::showSnack(caller, AppLang::t(QStringLiteral("Iscritto alla palestra!")));
        co_return;
    }
    // After a refusal the typed code stays in the field; clearing the flag lets it be corrected
    // and sent again.
    self->m_busy = false;
    self->m_button->setLoading(false);
    ToastOptions error;
    error.isError = true;
    showAppToast(self, *refused, error);
}

// Answers nothing when the join went through, otherwise the text to show. The strings are taken by
// value so the coroutine owns them across the wait; the container is a reference and must outlive
// it.
QCoro::Task<std::optional<QString>> joinGymByCode(core::ProviderContainer& container, QString code, QString fallback) {
    core::ProviderContainer* c = &container;
    // Kept beyond the catch block because both the status and the detail are read from it further
    // down.
    std::exception_ptr failure;
    try {
        std::shared_ptr<ClientService> service = c->read(clientServiceProvider);
        co_await service->joinGym(code);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // Done on success only: the cached client data dates from before the join and has to be
        // loaded again.
        c->invalidate(clientDataProvider);
        co_return std::nullopt;
    }
    // Logs the status and not the typed code: a 404 ends in "status=404", a failure without a
    // status in "status=none".
    core::logLine(QStringLiteral("[Palestra] join by code refused, status=") +
                  (replyStatusOf(failure) ? QString::number(*replyStatusOf(failure)) : QStringLiteral("none")));
    // The reply's own explanation comes first; the caller's fallback is used when the failure
    // carries none.
    const std::optional<QString> detail = replyDetailOf(failure);
    co_return detail ? detail : std::optional<QString>(fallback);
}

QCoro::Task<void> showJoinGymDialog(QWidget* context, core::ProviderContainer& container) {
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    QPointer<QWidget> caller(context);
    // The route is ignored because JoinGymDialog closes itself through OverlayRoute::pop, so the
    // bool of this dialog carries no answer.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, caller](const DialogRoute<bool>&) -> QWidget* {
        AppDialogBoxOptions options;
        options.maxWidth = 380;
        options.dismissible = false;
        options.leading = new IconsaxIcon(QStringLiteral("dumbbell"), 22, AppColors::primary());
        return new AppDialogBox(AppLang::t(QStringLiteral("Unisciti a una Palestra")),
                                new JoinGymDialog(*c, caller.data()), options);
    };
    co_await showAppDialogBox<bool>(context, build);
}
