#pragma once
// Account recovery from the login form: a chooser of three paths under the
// "Credenziali dimenticate?" link, and the one-field dialog every path opens
// (password-reset link by e-mail, username reminder by e-mail, a staff
// member's request to the gym owner). The dialog shows the outcome in its
// status line and then waits 30 s before it sends again.

#include <QString>
#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;
namespace core {
class ProviderContainer;
}

struct EmailRecoveryDialogSpec {
    QString title;
    QString explanation;
    QString sendLabel;
    QString successMessage;
    // Completes when the request succeeded; fails with the HTTP client's error.
    std::function<QCoro::Task<void>(QString text)> send;
    // none: an example e-mail address.
    std::optional<QString> inputHint;
    // none: the e-mail check (non-empty and containing "@").
    std::function<std::optional<QString>(const QString& trimmed)> validate;
};

// The status line of a failed send: 429 first, then the server's "detail", else a general text.
QString recoveryFailureText(std::exception_ptr error);

// Completes when the dialog closed.
QCoro::Task<void> showEmailRecoveryDialog(QWidget* context, EmailRecoveryDialogSpec spec);

// The three paths; the requests go through the container's REST client (no session needed).
QCoro::Task<void> showForgotPassword(QWidget* context, core::ProviderContainer& container);
QCoro::Task<void> showForgotUsername(QWidget* context, core::ProviderContainer& container);
QCoro::Task<void> showStaffPasswordRequest(QWidget* context, core::ProviderContainer& container);

// The chooser under the link; the chosen path's dialog opens, a dismissal does nothing.
QCoro::Task<void> showForgotCredentialsChooser(QWidget* link, core::ProviderContainer& container);
