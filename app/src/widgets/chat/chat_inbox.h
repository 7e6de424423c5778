#pragma once
// The inbox: every conversation of the signed-in user, one-to-one and group,
// with the picture, the last message, its relative time and the unread
// count; message requests in a tab of their own; a search over names and
// previews; "Nuova chat" to write to a friend. A page with its own bar on
// narrow windows, the messages tab of the desktop side panel
// ("ConversationsPanelBody", embedded).
//
// The list paints at once from the run's last server list (with the local
// changes laid over it) or from the local store, then asks the server; it
// reloads every 15 s, after a "new_message" frame or a message row inserted
// into the hosted database (once for a burst of them: one message arrives as
// both), and when a conversation opened from it closes. Overlapping reloads
// settle on the newest one started.
//
// The list is a model and a painted delegate: only the rows in view are drawn.

#include "widgets/json_row_list.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>
#include <memory>

#include <qcoro/qcorotask.h>

namespace core {
class ClockTimer;
class ProviderContainer;
}  // namespace core
namespace platform {
class RealtimeChannel;
}
class AppSearchField;
class QListView;
class QHBoxLayout;
class QVBoxLayout;

class ConversationListModel : public JsonRowListModel {
    Q_OBJECT
public:
    enum Role { ConversationRole = RowRole };
    using JsonRowListModel::JsonRowListModel;
    // A picture arrived: the rows showing it are drawn again.
    void pictureArrived(const QString& url);

protected:
    QString displayText(const QJsonObject& row) const override;
};

class ConversationRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 72;
    explicit ConversationRowDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where a row's picture is drawn (a tap there opens its preview).
    static QRect avatarRect(const QRect& row);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The relative time, as the row shows it (through the clock's now).
    void setNowMs(std::function<qint64()> now) { m_now = std::move(now); }

private:
    std::function<qint64()> m_now;
};

class ConversationsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReloadMs = 15000;
    // The live events of this long are answered by one reload.
    static constexpr int kLiveReloadMs = 300;

    ConversationsPage(core::ProviderContainer& container, bool embedded, QWidget* parent = nullptr);
    ~ConversationsPage() override;

    QCoro::Task<void> load();
    const QJsonArray& conversations() const { return m_conversations; }
    bool isLoading() const { return m_loading; }
    bool showsRequests() const { return m_showRequests; }
    void setShowRequests(bool requests);
    void setQuery(const QString& text);
    // The entries of the tab shown, after the search.
    QList<QJsonObject> shownConversations() const;
    QListView* listView() const { return m_listView; }
    AppSearchField* searchField() const { return m_search; }
    // Opens a conversation as a row tap does; the inbox reloads when it closes.
    QCoro::Task<void> openConversation(QJsonObject conversation);
    QCoro::Task<void> showNewChatPicker();
    // The picture's preview of a conversation (open, profile or group, mute, block).
    QCoro::Task<void> openAvatarPreview(QJsonObject conversation);

Q_SIGNALS:
    // After every change of the list shown (tests wait on it).
    void shownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void subscribeToAllMessages();
    // A reload kLiveReloadMs from the first live event not yet answered.
    void scheduleLiveReload();
    void refreshShown();
    // The relative times the rows show now ("5 min").
    QStringList shownTimes(const QList<QJsonObject>& rows) const;
    void rebuildTabs();
    void prefetchAround(int row);

    core::ProviderContainer& m_container;
    const bool m_embedded;
    QJsonArray m_conversations;
    bool m_loading = true;
    bool m_showRequests = false;
    QString m_query;
    std::unique_ptr<platform::RealtimeChannel> m_channel;
    QMetaObject::Connection m_newMessages;
    core::ClockTimer* m_timer = nullptr;
    core::ClockTimer* m_liveReload = nullptr;

    QWidget* m_tabs = nullptr;
    QHBoxLayout* m_tabsLayout = nullptr;
    AppSearchField* m_search = nullptr;
    QWidget* m_searchTrailing = nullptr;
    RowListBody* m_body = nullptr;
    QListView* m_listView = nullptr;
    ConversationListModel* m_model = nullptr;
    ConversationRowDelegate* m_delegate = nullptr;
    QPoint m_lastPress;
    // What the list was last built from (a reload with the same answer builds nothing).
    bool m_shownOnce = false;
    QString m_tabsShown;
    QStringList m_timesShown;
};
