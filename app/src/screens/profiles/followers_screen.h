#pragma once
// A user's followers and the users that user follows, in two tabs
// ("Follower", "Seguiti"). Each tab is one model and a painted list loaded
// 50 users at a time as it scrolls (the next page within 400 px of the end,
// one page request at a time), with a search over what is loaded, a pull
// that starts the list again (it voids a page still on its way, so the old
// page never lands in the emptied list), and on every row but one's own a
// follow button that changes at once and goes back when the backend
// refuses. A row opens that user's public page. The lists keep their pages
// and scroll positions while the other tab shows.

#include <QAbstractListModel>
#include <QJsonObject>
#include <QSet>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppSearchField;
class ProfileTabStrip;
class QLabel;
class QStackedWidget;

enum class FollowListMode { followers, following };

namespace follow_lists {
// The loaded users a search shows: all for an empty (trimmed) query, else
// those whose "username" or "name" contains it, case aside, in order.
QList<QJsonObject> visibleUsers(const QList<QJsonObject>& users, const QString& query);
}  // namespace follow_lists

class FollowUsersModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FollowUsersModel(QObject* parent = nullptr);
    void setUsers(QList<QJsonObject> users, bool footer);
    const QList<QJsonObject>& users() const { return m_users; }
    bool hasFooter() const { return m_footer; }
    void setBusy(const QString& id, bool busy);
    bool isBusy(const QString& id) const { return m_busy.contains(id); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<QJsonObject> m_users;
    bool m_footer = false;
    QSet<QString> m_busy;
};

class FollowUserDelegate : public QStyledItemDelegate {
public:
    explicit FollowUserDelegate(const FollowUsersModel* model, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The follow button's box inside a row's box.
    static QRect buttonRect(const QRect& row);

private:
    const FollowUsersModel* m_model;
};

class FollowList : public QWidget {
    Q_OBJECT
public:
    FollowList(core::ProviderContainer& container, QString ownerId, FollowListMode mode, QWidget* parent = nullptr);

    const QList<QJsonObject>& items() const { return m_items; }
    QList<QJsonObject> visible() const;
    bool loading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    const std::optional<QString>& error() const { return m_error; }
    const QString& query() const { return m_query; }
    void setQuery(const QString& text);
    // "loading", "error", "empty" or "list".
    QString shownView() const;
    QString emptyTitle() const;
    QListView* listView() const { return m_view; }
    FollowUsersModel* model() const { return m_model; }
    AppSearchField* searchField() const { return m_search; }

    QCoro::Task<void> loadMore();
    QCoro::Task<void> refresh();
    QCoro::Task<void> toggle(QString userId);
    // Checks the scroll position: the next page within 400 px of the end.
    void maybeLoadMore();
    // A tap in the list's viewport: the follow button, else the row's profile.
    void activateAt(const QPoint& viewportPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();
    void replaceFollowing(const QString& userId, bool following);

    core::ProviderContainer& m_container;
    QString m_ownerId;
    FollowListMode m_mode;
    QList<QJsonObject> m_items;
    std::optional<QString> m_cursor;
    bool m_hasMore = true;
    bool m_loading = false;
    std::optional<QString> m_error;
    QString m_query;
    quint64 m_generation = 0;  // raised by a refresh: a page of an older one is dropped
    bool m_resetting = false;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_spinner = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyText = nullptr;
    AppSearchField* m_search = nullptr;
    QListView* m_view = nullptr;
    FollowUsersModel* m_model = nullptr;
};

class FollowersScreen : public QWidget {
    Q_OBJECT
public:
    FollowersScreen(core::ProviderContainer& container, QString ownerId, QString username, int initialTab,
                    QWidget* parent = nullptr);

    int tab() const;
    void setTab(int tab);
    FollowList* list(FollowListMode mode) const;
    ProfileTabStrip* tabStrip() const { return m_tabs; }
    // Whether the wide frame shows (close button at the right, side borders).
    bool wideFrame() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutFrame();

    core::ProviderContainer& m_container;
    QString m_username;
    ProfileTabStrip* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    FollowList* m_followers = nullptr;
    FollowList* m_following = nullptr;
    QWidget* m_column = nullptr;
    QWidget* m_back = nullptr;
    QWidget* m_close = nullptr;
    QWidget* m_leftGap = nullptr;
    QWidget* m_rightGap = nullptr;
    bool m_wide = false;
};
