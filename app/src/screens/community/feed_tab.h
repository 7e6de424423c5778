#pragma once
// One feed of the community screen ("local": "Palestra", "global":
// "Globale"): the scope's feed state as a list of post cards, built as they
// come into view, with the gym's pinned showcase on top of the gym feed; the
// skeleton while the first page loads, the empty and failed states
// ("Nessun post", "Impossibile caricare i post" with "Riprova"), the prompt
// to join a gym for a client without one; the new-posts pill, pull-to-refresh
// and the jump to the top on a forced reload; paging 200 px before the end;
// a view recorded for every post of someone else half on screen. Every card
// action goes through the scope's feed notifier.

#include "models/staff_permissions.h"

#include <QJsonObject>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class PinnedShowcase;
class PostCard;
class PostViewTracker;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class WheelPullRefresh;
class CommunityFeedNotifier;
struct CommunityFeedState;
namespace core {
class ProviderContainer;
}

class FeedTab : public QWidget {
    Q_OBJECT
public:
    using OpenProfile = std::function<void(const QString& kind, const QString& id)>;

    FeedTab(core::ProviderContainer& container, QString scope, OpenProfile openProfile, QWidget* parent = nullptr);
    ~FeedTab() override;

    const QString& scope() const { return m_scope; }
    // Which view shows: "join", "loading", "empty", "error" or "list".
    QString shownView() const { return m_view; }
    // How many times the feed laid out its state (a feed not shown yet waits).
    int stateBuilds() const { return m_stateBuilds; }
    // The cards built so far, in feed order (a card let go while the feed
    // was hidden is not among them until it comes near the view again).
    QList<PostCard*> cards() const { return m_cards; }
    // The posts from the top that have their place in the list: a card or,
    // for a card let go, a stand-in of its height.
    int builtSlots() const { return m_builtCount; }
    // The stand-ins of the cards let go.
    int standIns() const { return int(m_standIns.size()); }
    PostCard* cardOf(const QString& postId) const;
    PinnedShowcase* showcase() const { return m_showcase; }
    QWidget* newPostsPill() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    // Whether the showcase takes its slot (never on the global feed).
    bool showcaseVisible() const;

    // The card actions (also what the tests drive).
    QCoro::Task<void> like(QString postId);
    QCoro::Task<void> save(QString postId, QJsonObject slotPost);
    QCoro::Task<void> participate(QString postId);
    QCoro::Task<void> deletePost(QString postId);
    QCoro::Task<void> showBannerManageMenu(QJsonObject banner, QPoint globalPosition);
    QCoro::Task<void> refresh();
    void scrollToTop();
    // The post page for a post of this feed (or one fetched), with a comment to show.
    void openPost(const QJsonObject& post, std::optional<QString> highlightCommentId);
    // Opens the post a notification left in pendingOpenPostId (once, then clears it).
    QCoro::Task<void> openPendingPost();

    // The rules of the banner menu: who may act, and what it offers.
    // A staff member acts on banners only with the community area at edit
    // (no rights while they load or failed to load).
    static bool mayManageBanner(const QString& role, const QString& userId, const QJsonObject& banner,
                                const StaffPermissions& rights);
    static QStringList bannerMenuValues(const QString& role);

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    CommunityFeedNotifier& feed() const;
    void onState();
    void showView(const QString& view);
    // The cards follow the posts: those built stay, at least `firstCards` from the top are built now.
    void rebuildList(const CommunityFeedState& state, int firstCards);
    void buildMoreCards();
    // The next cards near the view, the stand-ins to restore and the views
    // to record, in the turn after the list's next paint (once queued).
    void queueNearWork();
    PostCard* makeCard(const QJsonObject& post);
    void relayoutCards();
    // The place of the feed's post at that index: its card or its stand-in.
    QWidget* slotAt(int index) const;
    // Hidden: the cards away from the view go, each leaving a stand-in of its
    // height (the list keeps its length and its scroll position).
    void releaseFarCards();
    void queueRelease();
    // Puts `to` in the list where `from` was.
    void swapSlot(QWidget* from, QWidget* to);
    // The stand-ins near the view become cards again (a few per turn).
    void restoreNearCards();
    // The band of the list (in the content's coordinates) whose cards are kept.
    std::pair<int, int> keptBand() const;
    void recordVisibleViews();
    void onScrolled();
    void placePill();
    void refreshShowcase();
    QJsonObject showcaseMap() const;
    // Builds or rebuilds the showcase for what it shows (true when it did now).
    bool syncShowcase();
    bool joinPromptApplies() const;
    QWidget* buildEmptyState(const CommunityFeedState& state);
    QWidget* buildJoinPrompt();
    QJsonObject postById(const QString& id) const;
    // An unverified e-mail opens its sheet; any other failure a toast (the
    // server's "detail" when asked for and given, else the fallback).
    QCoro::Task<void> reportFailure(std::exception_ptr failure, QString fallback, bool withDetail);

    core::ProviderContainer& m_container;
    QString m_scope;
    OpenProfile m_openProfile;
    std::shared_ptr<PostViewTracker> m_tracker;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    QScrollArea* m_emptyScroll = nullptr;
    QWidget* m_joinView = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QVBoxLayout* m_postsBox = nullptr;
    QWidget* m_showcaseSlot = nullptr;
    PinnedShowcase* m_showcase = nullptr;
    QJsonObject m_showcaseShownFor;  // the showcase's data and the reader's role it was built for
    QLabel* m_noPostsLine = nullptr;
    QWidget* m_footer = nullptr;
    QWidget* m_pill = nullptr;
    QLabel* m_pillLabel = nullptr;
    WheelPullRefresh* m_pull = nullptr;
    QString m_view;
    QList<QJsonObject> m_posts;  // the feed's posts that get a card (challenges left out)
    QList<PostCard*> m_cards;
    int m_builtCount = 0;  // posts from the top with a card or a stand-in
    QHash<QString, QWidget*> m_standIns;
    bool m_releaseQueued = false;
    bool m_shownOnce = false;
    bool m_statePending = false;
    int m_stateBuilds = 0;
    // The cards and stand-ins as the list was last laid out, and whether a line followed the last one.
    QList<QPointer<QWidget>> m_laidOut;
    bool m_laidOutMoreBelow = false;
    QHash<QString, PostCard*> m_cardById;
    int m_refreshGeneration = 0;
    bool m_firstState = true;
    bool m_nearWorkQueued = false;
};
