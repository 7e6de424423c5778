#pragma once
// The owner console's shell: the professional frame around the six owner
// branches (Dashboard, CRM, Strutture, Corsi, Community, Profilo), a 240 px
// sidebar above 1024 logical px and a floating bar at 1024 and below.
//
// - "Crea": on wide windows a menu under the sidebar entry ("Post", "Promo /
//   Evento"), on compact ones a sheet with "Promo / Evento" only, opened by
//   the highlighted first round icon. Either goes to Community and steps the
//   composer's request tick after the frame; nothing happens while a
//   composer is already open, and the round icons hide meanwhile.
// - Unread badges on "Notifiche" and "Messaggi" (the count up to 99, "99"
//   above); an owner of more than one gym has the notifications count read
//   again every 60 s.
// - A refused entrance shows its notice (6 s) and reloads the CRM bundle.
// - After the first frame the four owner bundles and the community's pinned
//   showcase start loading, and a tapped notification waiting for the
//   console opens the notifications.
// - Back requests (mouse back button, Alt+Left) go to the Dashboard and
//   there ask "Chiudi app?". On "/owner/facilities/spazi" no entry is marked.

#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ClockTimer;
class ProviderContainer;
class StatefulNavigationShell;
}
class BackRequestHandler;
class ProShellFrame;

class OwnerHomeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kUnreadRefreshMs = 60000;

    OwnerHomeScreen(core::StatefulNavigationShell& shell, core::ProviderContainer& container, QWidget* parent = nullptr);
    ~OwnerHomeScreen() override;

    ProShellFrame* frame() const { return m_frame; }
    BackRequestHandler* backHandler() const { return m_back; }
    // The 60 s re-read of the unread notifications (owners of several gyms only).
    bool refreshesUnread() const { return m_unreadTimer != nullptr; }

    void goTo(int index);
    // Community, then the post / banner composer's request (nothing while one is open).
    void composePost();
    void composeBanner();
    void openComposePicker();
    bool _onBackRequest();

private:
    void afterFirstFrame();
    void _onDenialEvent(const std::optional<QJsonObject>& frame);
    void compose(bool banner);

    QPointer<core::StatefulNavigationShell> m_shell;
    core::ProviderContainer& m_container;
    ProShellFrame* m_frame;
    BackRequestHandler* m_back;
    core::ClockTimer* m_unreadTimer = nullptr;
};

// The compact "Crea" sheet: a card with one row, "Promo / Evento"; a tap
// closes the sheet, then runs onBanner.
QCoro::Task<void> showOwnerComposeSheet(QWidget* context, std::function<void()> onBanner);
