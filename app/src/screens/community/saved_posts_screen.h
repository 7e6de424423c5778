#pragma once
// The posts the user saved, in the server's order, 20 to a page as the list
// scrolls (the next within 400 px of the end, one request at a time; a pull
// starts again and drops a page still on its way). A card likes (one
// request per post across every card, published on the statistics
// channel), opens the post, leaves the saved posts at once with "Annulla"
// in the toast (the post goes back where it was) and goes to a chat.
//
// In pick mode (the chat's "Post salvato") cards only toggle a selection
// and "Condividi (n)" closes the page with the picked posts in picking order.
//
// mirrorSavedFlagToFeeds carries a changed saved flag into the community
// feeds already loaded ("local", then "global"); it creates none.

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "screens/community/community_side_kit.h"

namespace core {
class ProviderContainer;
}
class AppActionButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

void mirrorSavedFlagToFeeds(core::ProviderContainer& container, const QString& postId, bool saved);

namespace saved_posts {
inline constexpr int kPageSize = 20;
// The picked posts in picking order (picks no longer loaded skipped).
QList<QJsonObject> pickedPosts(const QList<QJsonObject>& loaded, const QStringList& pickedIds);
// Where an undone post goes back: its old index, clamped to 0 … the list's length.
int undoIndex(int removedAt, int length);
// "1 selezionato", "3 selezionati"; empty without picks.
QString pickedLabel(int count);
// The like count after a tap: +1 or −1, clamped to 0 … 2^30.
int likeCountAfter(int count, bool liked);
}  // namespace saved_posts

// One saved post as a card. onPostUpdated gets the whole replacement post
// (the like button works only with it); onUnsave may be absent.
class SavedPostTile : public QWidget {
    Q_OBJECT
public:
    SavedPostTile(core::ProviderContainer& container, QJsonObject post, std::function<void()> onUnsave,
                  std::function<void(const QJsonObject&)> onPostUpdated, QWidget* parent = nullptr);
    const QJsonObject& post() const { return m_post; }
    QWidget* likeButton() const { return m_like; }
    QWidget* unsaveButton() const { return m_unsave; }
    QWidget* sendButton() const { return m_send; }
    QCoro::Task<void> toggleLike();
    void openPost();
    // The posts whose like request runs, across every card.
    static QSet<QString> likesInFlight(core::ProviderContainer& container);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    core::ProviderContainer& m_container;
    QJsonObject m_post;
    std::function<void()> m_onUnsave;
    std::function<void(const QJsonObject&)> m_onPostUpdated;
    QWidget* m_like = nullptr;
    QWidget* m_unsave = nullptr;
    QWidget* m_send = nullptr;
};

class SavedPostsScreen : public QWidget {
    Q_OBJECT
public:
    SavedPostsScreen(core::ProviderContainer& container, bool pickMode, QWidget* parent = nullptr);

    bool pickMode() const { return m_pickMode; }
    const QList<QJsonObject>& posts() const { return m_pages.posts; }
    const QStringList& pickedIds() const { return m_pickedIds; }
    bool loading() const { return m_pages.loading; }
    bool hasMore() const { return m_pages.hasMore; }
    const std::optional<QString>& error() const { return m_pages.error; }
    // "loading", "error", "empty" or "list".
    QString shownBody() const;
    QList<SavedPostTile*> tiles() const;
    AppActionButton* shareButton() const { return m_share; }
    QString pickedText() const;
    QString hintText() const;

    QCoro::Task<void> loadMore();
    QCoro::Task<void> refresh();
    QCoro::Task<void> unsave(QJsonObject post);
    void applyPostUpdate(const QJsonObject& post);
    void togglePick(const QString& postId);
    void finishPick();
    void onScroll();

private:
    void render();
    void refreshPickBar();

    core::ProviderContainer& m_container;
    bool m_pickMode;
    QStringList m_pickedIds;
    community_side::PostPages m_pages;  // a refresh restarts it; older answers are dropped
    QScrollArea* m_scroll = nullptr;
    QLabel* m_picked = nullptr;
    QLabel* m_hint = nullptr;
    AppActionButton* m_share = nullptr;
    QWidget* m_pickBar = nullptr;
};
