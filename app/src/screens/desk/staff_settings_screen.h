#pragma once
// The staff member's own page of the desk ("/staff/settings", the
// "Impostazioni" tab): who is signed in and for which gym, the member's
// roles and rights, shortcuts by right (gym profile, receipts, client
// import), four notification switches kept for the page's life, the current
// session, feedback and sign-out; on windows up to 1024 px one column that
// refreshes the gym information when pulled, with account deletion at the
// end; above 1024 px two columns.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class WheelPullRefresh;

class StaffSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit StaffSettingsScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~StaffSettingsScreen() override;

    bool wideLayout() const { return m_wide; }
    bool notifyCheckins() const { return m_notify[0]; }
    bool notifyExpiringCertificates() const { return m_notify[1]; }
    bool notifyExpiredSubscriptions() const { return m_notify[2]; }
    bool notifyAppointments() const { return m_notify[3]; }
    QDateTime sessionStart() const { return m_sessionStart; }
    WheelPullRefresh* pull() const { return m_pull; }

    // Invalidates the gym information and waits for its new value.
    QCoro::Task<void> refresh();
    QCoro::Task<void> _confirmDisconnectAll();

    // "2 settembre 2024": an ISO date or date-time (a zone counts in UTC), the text itself when it does not parse.
    static QString friendlyDate(const QString& text);
    // "19/12/2026 — 09:05" in local time.
    static QString formatDateTime(const QDateTime& time);
    // "0m" … "59m", then "2h 5m".
    static QString sessionAge(qint64 minutes);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeLayout();
    // The wide page: its title and first cards now, the others one a paint (buildLaterCardAfterPaint).
    void fillWide(QVBoxLayout* column);
    void buildLaterCardAfterPaint(int ticket);
    void fillNarrow(QVBoxLayout* column);
    QWidget* profileCard();
    QWidget* accountCard();
    QWidget* rolesCard();
    QWidget* managementCard();
    QWidget* notificationsCard();
    QWidget* sessionCard();
    QWidget* feedbackRow();
    QWidget* logoutRow();
    void openGymProfile();

    core::ProviderContainer& m_container;
    QDateTime m_sessionStart;
    bool m_notify[4] = {true, true, false, true};
    bool m_wide = false;
    bool m_placed = false;
    bool m_refreshing = false;
    QStackedLayout* m_stack = nullptr;
    QScrollArea* m_wideScroll = nullptr;
    QScrollArea* m_narrowScroll = nullptr;
    QVBoxLayout* m_wideColumn = nullptr;
    QVBoxLayout* m_narrowColumn = nullptr;
    WheelPullRefresh* m_pull = nullptr;
    // The wide page's cards still to come, with the column each goes into,
    // for the build numbered m_cardTicket (a newer build drops them).
    QList<std::pair<QWidget* (StaffSettingsScreen::*)(), QVBoxLayout*>> m_laterCards;
    int m_cardTicket = 0;
    // All the wide page's cards have come once: a rebuild makes them at once.
    bool m_wideComplete = false;
};
