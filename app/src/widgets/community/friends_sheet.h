#pragma once
// The signed-in user's friends and friend requests: "Amici" (chat with a
// friend, open the friend's community profile, remove a friend after a
// confirmation) and "Richieste" (received requests to accept or decline,
// sent ones to withdraw), with the number of received requests on its tab.
// The body of the side panel's friends tab ("FriendsPanelBody", docked) and
// of the bottom sheet on narrow windows.
//
// An answer leaves the list at once and comes back at the end when the
// request fails ("Errore"). Names and request notes are plain text.

#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;

// The record readers of the friends sheet.
namespace friends_rows {
// "username", else "Utente" (translated).
QString friendName(const QJsonObject& friendRecord);
// "id", else "user_id", as text; empty when both are absent.
QString friendId(const QJsonObject& friendRecord);
// "from_username", else "to_username", else "username", else "Utente".
QString requestName(const QJsonObject& request);
// "id" when it is an integer, else "request_id" when it is one, else 0.
qint64 requestId(const QJsonObject& request);
// The role's community page ("/community" for clients and when unknown).
QString communityRouteFor(const QString& role);
}  // namespace friends_rows

class FriendsContent : public QWidget {
    Q_OBJECT
public:
    FriendsContent(core::ProviderContainer& container, bool docked, QWidget* parent = nullptr);

    int tab() const { return m_tab; }
    void selectTab(int tab);
    int badge() const { return m_badge; }
    const QList<QJsonObject>& friends() const { return m_friends; }
    const QList<QJsonObject>& received() const { return m_received; }
    const QList<QJsonObject>& sent() const { return m_sent; }
    bool friendsLoading() const { return m_friendsLoading; }
    bool requestsLoading() const { return m_requestsLoading; }

    QCoro::Task<void> loadFriends();
    QCoro::Task<void> loadRequests();
    QCoro::Task<void> respond(qint64 requestId, bool accept);
    QCoro::Task<void> cancelRequest(qint64 requestId);
    QCoro::Task<void> removeFriend(QString userId, QString name);
    void chatWith(const QJsonObject& friendRecord);
    void openCommunityProfile(const QString& friendId);

Q_SIGNALS:
    void shownChanged();

private:
    QCoro::Task<void> loadPendingCount();
    void dismiss();
    void rebuild();
    // The count of received requests shown on its tab.
    void showBadge();
    // The list made again in the turn after the sheet's next paint.
    void rebuildAfterPaint();
    QWidget* friendRow(const QJsonObject& friendRecord);
    QWidget* requestCard(const QJsonObject& request, bool receivedOne);

    core::ProviderContainer& m_container;
    const bool m_docked;
    int m_tab = 0;
    int m_badge = 0;
    QList<QJsonObject> m_friends, m_received, m_sent;
    bool m_friendsLoading = true;
    bool m_requestsLoading = false;
    bool m_rebuildWaits = false;
    QHBoxLayout* m_tabs = nullptr;
    QList<QWidget*> m_tabButtons;  // "Amici", "Richieste"
    QVBoxLayout* m_list = nullptr;
    QWidget* m_listBox = nullptr;
};
