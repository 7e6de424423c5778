#pragma once
// The signed-in user's community activity under a profile header: four icon
// tabs — own posts, the photos among them, the posts and comments that
// mention the user (each mention can be shown on the profile), the saved
// posts. It keeps its own copies of the three lists (the first 50 of each;
// mentions and saved posts are fetched when their tab is chosen), changes
// them at once on a like, save or showcase and puts the old value back when
// the backend refuses (likes and saves through utils/optimistic_toggle: one
// request per post at a time, the newest tap wins, a refusal said), and merges every patch of postStatsPatchProvider into
// the cards in place. Only the newest load of a list is applied: a reply
// that arrives after a later one is dropped. Cards are built as the page
// scrolls towards them: in a shown page, the first after the section's
// first paint, each next one of the first screen after the paint of the one
// before, those under it one a turn; while the section is not on screen
// (its page built ahead behind another), one card a turn.
//
//   auto* posts = new ProfilePostsSection(container);
//   posts->setScrollArea(scroll);   // builds further cards near the viewport's end

#include "utils/optimistic_toggle.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class PostCard;
class ProfileTabStrip;
class QScrollArea;
class QVBoxLayout;
namespace core {
class ProviderContainer;
}

class ProfilePostsSection : public QWidget {
    Q_OBJECT
public:
    // loadOnStart false: nothing is fetched until showLoaded or a reload (previews, benchmarks).
    explicit ProfilePostsSection(core::ProviderContainer& container, bool loadOnStart = true, QWidget* parent = nullptr);
    // Shows these lists as if they had been loaded.
    void showLoaded(QList<QJsonObject> posts, QList<QJsonObject> mentions, QList<QJsonObject> saved);

    void setScrollArea(QScrollArea* scroll);

    int tab() const { return _tab; }
    void selectTab(int index);
    // Selects the tab and, for mentions (2) and saved posts (3), fetches that list again.
    void _openRequestedTab(int index);
    const QList<QJsonObject>& posts() const { return _posts; }
    const QList<QJsonObject>& mentions() const { return _mentions; }
    const QList<QJsonObject>& savedPosts() const { return _savedPosts; }
    // The items of the tab: photos are the own posts with an "image_url".
    QList<QJsonObject> _filteredPosts() const;

    QCoro::Task<void> _loadPosts();
    QCoro::Task<void> _loadMentions();
    QCoro::Task<void> _loadSavedPosts();
    void _reloadLoadedTabs();
    // Writes the patch's keys over every stored item with its "id"; the shown cards follow in place.
    void _applyPostPatch(const QJsonObject& patch);
    QCoro::Task<void> _toggleLike(QString postId);
    QCoro::Task<void> _toggleSave(QString postId);
    QCoro::Task<void> _deletePost(QString postId);
    QCoro::Task<void> _toggleMentionShowcase(QString postId);

    // The cards shown now (built so far), for tests and the benchmark.
    QList<PostCard*> shownCards() const;

protected:
    bool event(QEvent* event) override;

private:
    void rebuild();
    void fillCards();
    QWidget* buildItem(const QJsonObject& post);
    std::optional<QJsonObject> storedPost(const QString& id) const;
    void publishPatch(const QJsonObject& patch);


    core::ProviderContainer& m_container;
    int _tab = 0;
    QList<QJsonObject> _posts;
    QList<QJsonObject> _mentions;
    QList<QJsonObject> _savedPosts;
    bool _loadingPosts = true;
    bool _loadingMentions = false;
    bool _mentionsLoaded = false;
    bool _loadingSaved = false;
    bool _savedLoaded = false;
    bool _mentionsError = false;
    // The load of each list whose reply may still be applied.
    quint64 m_postsLoad = 0;
    quint64 m_mentionsLoad = 0;
    quint64 m_savedLoad = 0;

    ProfileTabStrip* m_tabs = nullptr;
    QVBoxLayout* m_list = nullptr;
    QPointer<QScrollArea> m_scroll;
    QList<QJsonObject> m_pending;  // items of the tab whose cards are not built yet
    QList<QPair<QString, QPointer<PostCard>>> m_cards;
    bool m_handlingPatch = false;
    bool m_fillQueued = false;  // a later turn or a paint makes the next card
    bool m_painted = false;     // the section has painted (a first card waits for it)
};
