#pragma once
// What follows an enrolment on the screen that opened the wizard (the
// wizard has closed by then; the opener outlives it):
//
// - finishEnrolmentOnHost: the desk's and the owner's lists invalidated,
//   the result dialog (a short confirmation for an existing account, else
//   the credentials dialog), then the receipt print when the reply names a
//   payment or a receipt. Every step stops quietly once the host is gone.
// - CredentialsDialogView: name, username and the temporary password (copied
//   as a secret: taken off the clipboard a minute later, never logged) with
//   one send tile per channel; each tile sends one request at a time.
//   WhatsApp links open only as https and SMS links only as "sms:"; any
//   other link is copied instead.
// - ReactivateSearchSheet: the former members' search (400 ms after the
//   last key, at least 2 characters, only the newest reply applied) and one
//   reactivation at a time.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class AppActionButton;
namespace core {
class ClockTimer;
class ProviderContainer;
}

struct EnrolmentContacts {
    QString phone;
    QString email;
};

QCoro::Task<void> finishEnrolmentOnHost(QPointer<QWidget> host, core::ProviderContainer& container, QJsonObject reply,
                                        EnrolmentContacts contacts);
QCoro::Task<void> showEnrolmentSuccessDialog(QWidget* host, core::ProviderContainer& container, QJsonObject reply,
                                             EnrolmentContacts contacts);
// The day pass's reply on the host: the lists invalidated, the result dialog
// with the turnstiles, then the receipt print.
QCoro::Task<void> finishDayPassOnHost(QPointer<QWidget> host, core::ProviderContainer& container, QJsonObject reply, QString fullName);
// Offers the receipt print when the reply carries "payment_id" or "ricevuta_pdf_url".
QCoro::Task<void> autoPrintRicevuta(QPointer<QWidget> host, core::ProviderContainer& container, QJsonObject reply);

class CredentialsDialogView : public QWidget {
    Q_OBJECT
public:
    enum class Channel { whatsapp, sms, email };
    CredentialsDialogView(core::ProviderContainer& container, QJsonObject reply, EnrolmentContacts contacts,
                          QWidget* parent = nullptr);
    QCoro::Task<void> sendVia(Channel channel);
    bool sending(Channel channel) const;
    bool emailSent() const { return m_emailSent; }
    std::optional<QString> emailError() const { return m_emailError; }

private:
    void refresh();
    void handleLink(Channel channel, const QString& link);

    core::ProviderContainer& m_container;
    QString m_name, m_username, m_password, m_clientId;
    EnrolmentContacts m_contacts;
    bool m_busy[3] = {false, false, false};
    bool m_emailSent = false;
    std::optional<QString> m_emailError;
    AppActionButton* m_tiles[3] = {nullptr, nullptr, nullptr};
    QLabel* m_error = nullptr;
};

class ReactivateSearchSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kDebounceMs = 400;
    ReactivateSearchSheet(core::ProviderContainer& container, std::function<void()> onReactivated, QWidget* parent = nullptr);
    ~ReactivateSearchSheet() override;
    QLineEdit* field() const { return m_field; }
    const QList<QJsonObject>& results() const { return m_results; }
    bool searching() const { return m_searching > 0; }
    QCoro::Task<void> reactivate(QJsonObject row);

private:
    void onSearchChanged(const QString& text);
    QCoro::Task<void> search(QString text);
    void rebuildList();

    core::ProviderContainer& m_container;
    std::function<void()> m_onReactivated;
    QLineEdit* m_field = nullptr;
    QVBoxLayout* m_list = nullptr;
    QWidget* m_spinner = nullptr;
    core::ClockTimer* m_debounce = nullptr;
    QList<QJsonObject> m_results;
    int m_searching = 0;
    quint64 m_generation = 0;
    bool m_reactivating = false;
};

// The sheet over the wizard; true when a member was reactivated.
QCoro::Task<bool> showReactivateSearchSheet(QWidget* context, core::ProviderContainer& container);
