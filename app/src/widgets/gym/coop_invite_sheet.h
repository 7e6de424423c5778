#pragma once
// The co-op workout invitation, the inviting side: a bottom sheet that lists
// the client's friends (GET "/api/friends"), sends the chosen one
// {"type": "coop_invite", "partner_id"} over the websocket, waits for the
// answer and, when the friend accepts ("coop_accepted"), closes and opens
// the workout player in co-op mode:
//   "/workouts?partner_id=<id>&partner_name=<name, URI-encoded>[&partner_picture=<URI-encoded>]"
// A decline ("coop_declined") or a failure ("coop_invite_failed") says so
// and shows the list again; "Annulla" while waiting puts the co-op state
// back to idle (the friend keeps the invitation). With the connection
// closed nothing can be sent: the sheet says the invitation did not go out,
// stays on the list and the co-op state stays idle.
//
// Opened by the "Co-op" action of the home's card of today's workout.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;
class WebSocketService;

namespace core {
class ProviderContainer;
}

class CoopModalContent : public QWidget {
    Q_OBJECT
public:
    // `caller`: where the route goes after the sheet has closed.
    CoopModalContent(core::ProviderContainer& container, QWidget* caller, QWidget* parent = nullptr);
    ~CoopModalContent() override;

    // The workout player's location for an acceptance frame.
    static QString coopRouteFor(const QJsonObject& accepted);
    // A friend entry's name: "name", else "username", else empty.
    static QString friendName(const QJsonObject& entry);

    QCoro::Task<void> _loadFriends();
    void _inviteFriend(const QJsonObject& entry);
    void _cancelInvite();

    const QList<QJsonObject>& friends() const { return m_friends; }
    bool isLoading() const { return m_loading; }
    bool isWaiting() const { return m_waiting; }
    std::optional<QString> invitedId() const { return m_invitedId; }

Q_SIGNALS:
    // After every change of what the sheet shows (tests wait on it).
    void shownChanged();

private:
    void _listenWebSocket();
    void onAccepted(const QJsonObject& frame);
    void onDeclined(const QJsonObject& frame);
    void onFailed(const QJsonObject& frame);
    void rebuild();
    QWidget* friendCard(const QJsonObject& entry);
    QWidget* waitingView();

    core::ProviderContainer& m_container;
    QPointer<QWidget> m_caller;
    std::shared_ptr<WebSocketService> m_socket;
    QList<QJsonObject> m_friends;
    bool m_loading = true;
    std::optional<QString> m_invitedId;
    bool m_waiting = false;
    QVBoxLayout* m_slot = nullptr;
    QPointer<QWidget> m_body;
};

// Opens the sheet (scroll-controlled, top corners of radius 20); ends when it has closed.
QCoro::Task<void> showCoopModal(QWidget* context, core::ProviderContainer& container);
