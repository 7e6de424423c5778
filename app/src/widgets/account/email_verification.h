#pragma once
// The prompts of an unverified e-mail address: the sheet an action opens when
// the backend refused it for that reason (isEmailNotVerifiedError in
// utils/reply_details.h), with resending the mail and checking again, and the
// banner screens put at the top of their content while the signed-in user's
// address is not verified.
//
//   catch (...) {
//       if (isEmailNotVerifiedError(std::current_exception())) co_await showEmailVerificationRequiredSheet(this, container);
//   }

#include <QMargins>
#include <QWidget>

#include <exception>
#include <functional>

#include <qcoro/qcorotask.h>

class AppActionButton;
class KitTapRow;
class QLabel;
namespace core {
class ProviderContainer;
}

// Opens the sheet (a centred card on wide windows); ends when it closes.
QCoro::Task<void> showEmailVerificationRequiredSheet(QWidget* context, core::ProviderContainer& container);

// What a refused optimistic change (a like, a save, a follow: utils/optimistic_toggle)
// says, after its rollback: the sheet above when the backend refused it for an
// unverified address, else the refusal toast ("Modifica non salvata: …").
// Nothing once `context` is gone.
void sayRefusedChange(QWidget* context, core::ProviderContainer& container, std::exception_ptr error);
// The same as a toggle's `refused` hook, made while `context` is shown: a
// refusal that arrives after it went is said in the window it was in (or
// the program's window), the toggle being the session's.
std::function<void(std::exception_ptr)> refusedChangeSayer(QWidget* context, core::ProviderContainer& container);

// The sheet's content.
class EmailVerificationRequiredBody : public QWidget {
    Q_OBJECT
public:
    explicit EmailVerificationRequiredBody(core::ProviderContainer& container, QWidget* parent = nullptr);
    bool isBusy() const { return m_busy; }
    // "Ho già verificato" and "Reinvia email".
    void recheck();
    void resend();

private:
    void setBusy(bool busy);
    void closeSheet();

    core::ProviderContainer& m_container;
    bool m_busy = false;
    AppActionButton* m_recheck;
    AppActionButton* m_resend;
};

// The banner; it takes no space unless a signed-in user's non-empty address is unverified.
class EmailVerificationBanner : public QWidget {
    Q_OBJECT
public:
    EmailVerificationBanner(core::ProviderContainer& container, QMargins margin, QWidget* parent = nullptr);
    bool isSending() const { return m_sending; }
    void resend();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    core::ProviderContainer& m_container;
    QMargins m_margin;
    bool m_sending = false;
    QLabel* m_line = nullptr;
    KitTapRow* m_resend = nullptr;
    QLabel* m_resendText = nullptr;
};
