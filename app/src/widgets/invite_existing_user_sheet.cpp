/*
 * Shows a dialog with a fixed explanation and a single OK button, as a coroutine that ends once
 * the dialog has been answered.
 */
#include "widgets/invite_existing_user_sheet.h"

#include "config/client_colors.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/layout.h"

#include <QLabel>

QCoro::Task<void> showInviteExistingUserSheet(QWidget* context) {
    // Without a context widget there is nothing to open the dialog on, so the task ends at once.
    if (!context) co_return;
    QLabel* text = ui::text(QStringLiteral("L'invito a distanza di un utente esistente si invia dal CRM della palestra. "
                                           "Dal desk puoi registrarlo quando è allo sportello con \"Utente Movara Fit\"."),
                            ui::TextStyle::of(14, 400, ClientColors::textPrimary()));
    text->setObjectName(QStringLiteral("inviteExistingText"));
    text->setWordWrap(true);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        // The route is captured by value because the click comes after the builder has returned.
        auto* ok = new AppActionButton(QStringLiteral("OK"), [route] { route.pop(true); }, AppActionVariant::primary);
        ok->setObjectName(QStringLiteral("inviteExistingOk"));
        return QList<QWidget*>{ok};
    };
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(context, QStringLiteral("Invita utente esistente"), text, options);
    // The answer is dropped: callers learn only that the dialog is over.
    co_await std::move(dialog);
}
