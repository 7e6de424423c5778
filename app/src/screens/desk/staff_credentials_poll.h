#pragma once
// The front desk's poll for credential links on compact windows: every 5 s
// it reads the five latest notifications and offers the first unread
// "send_credentials_link" one whose data carries a link: a dialog asks to
// open WhatsApp or the SMS application for the member named in it.
//
// - A tick is skipped while the previous run or its dialog is still open,
//   so one request is on the wire at a time and one dialog is on screen.
// - The notification is marked read when the staff member answers the
//   dialog ("Più tardi" or the open button); a dialog that closes by itself
//   after 15 s or is dismissed leaves it unread, to be offered again.
// - Only an https link (WhatsApp) or an "sms:" link is opened; any other
//   link is refused with a notice. When the system has no application for
//   the link, a dialog says so and offers "Copia link".
// - Failures of a run are logged as "[StaffNotifPoll] Error: …" and
//   nothing is shown; the next run comes 5 s later.

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ClockTimer;
class ProviderContainer;
}
class QWidget;

// One offer of the poll: what the first matching notification says.
struct CredentialsLinkOffer {
    std::optional<QString> notificationId;
    QString link;
    QString method;      // as sent ("whatsapp", "sms" or anything else)
    QString clientName;  // "cliente" when the data names nobody
    bool whatsApp() const { return method == QLatin1String("whatsapp"); }

    // The first unread "send_credentials_link" item with a non-empty link,
    // in the list's order; none when there is none.
    static std::optional<CredentialsLinkOffer> firstIn(const class QJsonArray& notifications);
};

// Whether the desk opens this link: https with a host, or "sms:" with a number.
bool isOpenableCredentialsLink(const QUrl& url);

class StaffCredentialsPoll : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 5000;
    static constexpr int kDialogMs = 15000;

    // Polls while `view` lives; dialogs open over it.
    StaffCredentialsPoll(QWidget* view, core::ProviderContainer& container);
    ~StaffCredentialsPoll() override;

    // Starts the periodic runs (the first 5 s from now).
    void start();
    // A run or its dialog is open now: the tick that comes is skipped.
    bool busy() const { return m_busy; }
    int runs() const { return m_runs; }
    int skippedTicks() const { return m_skipped; }

    // One run (what a tick does when the poll is idle).
    QCoro::Task<void> _checkForActionableNotifications();

private:
    void onTick();
    QCoro::Task<void> offer(CredentialsLinkOffer offer);
    QCoro::Task<void> markRead(const std::optional<QString>& id);
    QCoro::Task<void> openLink(CredentialsLinkOffer offer);

    QPointer<QWidget> m_view;
    core::ProviderContainer& m_container;
    core::ClockTimer* m_timer = nullptr;
    bool m_busy = false;
    int m_runs = 0;
    int m_skipped = 0;
};
