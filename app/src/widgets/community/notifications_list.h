#pragma once
// The signed-in user's notifications, for every role: the list body of the
// side panel's notifications tab ("NotificationsPanelBody", docked) and of
// the full-window page on narrow windows (with its back button and title).
//
// It loads "/api/notifications", then keeps current through the hosted
// database's inserts into "notifications" (channel "sheet-notifications")
// and, for a user with several gyms, a reload every 30 s on the program
// clock. Overlapping loads settle on the newest one started; rows that
// arrived live after that load started and that its reply lacks stay on
// top. Challenge rows ("gym_challenge", "gym_challenge_result") are never
// shown, neither loaded nor live.
//
// A tap marks the entry read (one request, only when unread) and routes it
// (notificationTapFor): an entry of another gym is parked in
// `pendingNotificationTapProvider` (read), the gym switch is asked for and
// the app goes to "/loading"; the list's next load after the switch replays
// the parked tap once, and only when the gym now matches.
//
// The list is a model with a painted delegate: only rows in view are drawn.

#include "widgets/json_row_list.h"

#include <QJsonObject>
#include <QList>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace core {
class ClockTimer;
class ProviderContainer;
}  // namespace core
namespace platform {
class RealtimeChannel;
}
class QListView;
class QLabel;
class KitPressable;

class NotificationListModel : public JsonRowListModel {
    Q_OBJECT
public:
    enum Role { NotificationRole = RowRole };
    using JsonRowListModel::JsonRowListModel;
    void setRead(int row);

protected:
    QString displayText(const QJsonObject& row) const override;
};

class NotificationRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 96;
    explicit NotificationRowDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The relative time's "now" and the signed-in user's id (for the gym chip).
    std::function<qint64()> nowMs;
    std::function<QString()> userId;
};

// Whether an entry counts as read: "read" exactly true.
bool notificationIsRead(const QJsonObject& notification);
// The rows a load shows: the live rows the reply lacks (by "id") on top,
// then the reply; challenge rows dropped.
QList<QJsonObject> mergeLiveRows(const QList<QJsonObject>& live, const QList<QJsonObject>& reply);
// A challenge row, never shown in the list.
bool isChallengeNotification(const QJsonObject& notification);

class NotificationsContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReloadMs = 30000;

    NotificationsContent(core::ProviderContainer& container, bool docked, QWidget* parent = nullptr);
    ~NotificationsContent() override;

    QCoro::Task<void> load();
    // The UI-thread half of a load: the reply shown, with the live rows that
    // came after live sequence `liveMark` and that it lacks on top.
    void applyReply(const QList<QJsonObject>& rows, quint64 liveMark);
    QCoro::Task<void> markAllRead();
    // What a tap on an entry does (also the replay of a parked tap).
    void handleTap(const QJsonObject& notification);
    // Opens the notification preferences; reloads when they close.
    QCoro::Task<void> openPreferences();

    const QList<QJsonObject>& notifications() const;
    bool isLoading() const { return m_loading; }
    bool isDocked() const { return m_docked; }
    bool reloadsPeriodically() const { return m_timer != nullptr; }
    bool isLive() const { return m_channel != nullptr; }
    QListView* listView() const { return m_listView; }
    KitPressable* markAllButton() const { return m_markAll; }

Q_SIGNALS:
    // After every change of what the list shows (tests wait on it).
    void shownChanged();

private:
    void subscribeToInserts();
    void refreshShown();
    void openPendingTap();
    QCoro::Task<void> markRead(QString id);
    QCoro::Task<void> openChatWithUser(QString userId, QString name);
    QCoro::Task<void> answerWaitlist(QString entryId, QString message);

    core::ProviderContainer& m_container;
    const bool m_docked;
    bool m_loading = true;
    bool m_openingChat = false;
    quint64 m_loadSeq = 0;
    quint64 m_liveSeq = 0;
    // Rows that arrived live, with the live sequence number they arrived at.
    QList<std::pair<quint64, QJsonObject>> m_live;
    std::unique_ptr<platform::RealtimeChannel> m_channel;
    core::ClockTimer* m_timer = nullptr;

    RowListBody* m_body = nullptr;
    QListView* m_listView = nullptr;
    NotificationListModel* m_model = nullptr;
    NotificationRowDelegate* m_delegate = nullptr;
    KitPressable* m_markAll = nullptr;
};

// The staff password reset an owner runs from a notification: the
// confirmation, the request, then the temporary password with a copy
// button (put on the clipboard for a minute only, never logged).
QCoro::Task<void> runStaffPasswordReset(QWidget* context, core::ProviderContainer& container, QString staffId,
                                        QString username);
