#pragma once
// The professional's card-payments account (Quorin, a Stripe Connect
// account): its state with a pill, the onboarding and the dashboard in the
// browser, the name printed on receipts, the professional's payouts ledger,
// and the disconnection after a confirmation. While the account is
// connected but cannot take payments yet the status is read every 5 s; it
// is read again whenever the program comes back to the foreground. Only
// the newest status request's answer is applied, and the poll stops as soon
// as an answer says the account is not connected.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;
namespace core {
class ClockTimer;
class ProviderContainer;
}

class ProfessionalStripeConnectCard : public QWidget {
    Q_OBJECT
public:
    explicit ProfessionalStripeConnectCard(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~ProfessionalStripeConnectCard() override;

    bool loading() const { return m_loading; }
    bool connected() const { return m_connected; }
    bool canReceivePayments() const { return m_canReceivePayments; }
    const std::optional<QString>& businessName() const { return m_businessName; }
    bool polling() const;
    // "Attivo", "In corso", "Non configurato".
    QString pillText() const;

    QCoro::Task<void> _checkStatus();
    void _ensurePolling();
    void didChangeAppLifecycleState(bool resumed);
    QCoro::Task<void> _startOnboarding();
    QCoro::Task<void> _openDashboard();
    QCoro::Task<void> _disconnect();

    // The return addresses of the onboarding.
    static QString onboardingReturnUrl();
    static QString onboardingRefreshUrl();

private:
    void rebuild();
    void stopPolling();

    core::ProviderContainer& m_container;
    bool m_loading = true;
    bool m_connected = false;
    bool m_canReceivePayments = false;
    std::optional<QString> m_businessName;
    core::ClockTimer* m_poll = nullptr;
    quint64 m_statusGeneration = 0;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
};
