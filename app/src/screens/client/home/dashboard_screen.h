#pragma once
// The client's home page ("/home", the first page of the client home): the
// dated hero, the banners, the streak and workout cards, the start-here
// checklist for new clients, the weight-and-photo tiles, the trainer card
// and, from 860 px, a masonry of panels in two (from 860) or three (from
// 1200) columns. The page decides which cards are present and where, passes
// each its data (the cards themselves are slots, see widgets/home/home_slots),
// owns the motion scope (entrance once per run of the program; the ambient
// cycle plays once each time the pointer comes over the page, and only while
// more than 5 % of the page is on screen and the entrance is over: a page
// left alone stands still, and a pointer come during the entrance plays its
// cycle once the cards are in) and
// refreshes every home
// data source on a pull (scrolling up past the top, or Shift+R).

#include "models/client_profile.h"
#include "widgets/home/home_masonry.h"
#include "widgets/home/home_slots.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ClockTimer;
class ProviderContainer;
}
class HomeAmbient;
class ClientHomeTourDriver;
class HomeMotion;
class PullRefreshIndicator;
class QScrollArea;
class QTimer;
class QVariantAnimation;
class VisibilityDetector;
class WheelPullRefresh;

class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    enum class Mode { single, twoColumns, threeColumns };
    static constexpr qint64 kAmbientMs = 8000;
    static constexpr qint64 kEntranceMs = 1000;
    // Wheel turns (eighths of a degree) pulled past the top that refresh.
    static constexpr double kPullDistance = 360;  // as WheelPullRefresh
    static inline const QString kStartHereHiddenKey = QStringLiteral("client_start_here_hidden");

    explicit DashboardScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~DashboardScreen() override;

    // The layout for a width available to the page (logical px).
    static Mode modeFor(double width);
    // The content box of the wide layouts (W).
    static double contentWidthFor(double width);
    static QList<double> columnWidthsFor(double width);

    Mode mode() const { return m_mode; }
    double availableWidth() const;
    HomeMasonry* masonry() const { return m_masonry; }
    QWidget* content() const { return m_content; }
    HomeMotion* motion() const { return m_motion; }
    // What the page shows: "loading", "error" or "data".
    QString shownState() const { return m_shown; }

    bool ambientRunning() const;
    double entranceValue() const;
    bool isPageVisible() const { return m_visible; }
    bool reducedMotion() const { return m_reduce; }
    // The entrance has played in this run of the program.
    static bool entrancePlayed();
    static void _resetEntranceForTests();

    // The client home tour's triggers (widgets/home/client_home_tour.h).
    ClientHomeTourDriver* tourDriver() const { return m_tour; }

    bool showsStartHere() const { return m_showStartHere; }
    bool showsTiles() const { return m_showTiles; }
    // How often the content was built whole (once per sign-in: at the first
    // data, again only when the layout changes between one, two and three
    // columns or after the loading or error view) and how often later data
    // went to the cards in place.
    int contentBuilds() const { return m_contentBuilds; }
    int inPlaceUpdates() const { return m_inPlaceUpdates; }
    // A build of the content makes the hero and the cards at the top of the
    // page in its own turn of the event loop (the slots of the first
    // kFirstTurnEntrance entrance steps; in two columns only those of the
    // first column, the second column's top cards coming next, on their
    // own) and the cards below them after those, all together: the masonry
    // chooses the free panels' columns once, over every card at its first
    // height, as a build in one go did (panels placed a few at a time
    // settled in other columns). Each later batch is made a few views a
    // turn (kSlotsPerLaterTurn) and put on the page whole in the turn after
    // its last views: no turn of a sign-in holds the whole page. (The first frame of the entrance shows no card yet, and the
    // second column's cards are in place long before their step begins.)
    // A build made while the entrance is still to play (the sign-in's) makes
    // the hero alone: the top cards are made in the turn after the window's
    // next paint, placed in the one after, and the later batches follow.
    // With the entrance played, or without motion, the top comes with the
    // hero as above.
    static constexpr int kFirstTurnEntrance = 3;
    static constexpr int kSlotsPerLaterTurn = 3;
    // Slots of the plan whose card is not on the page yet (its view still to
    // be built, or built and waiting for the next turn).
    int pendingSlots() const;
    // What each later turn of the builds so far did: the slot views it
    // built, the cards it put on the page, and the views it laid out: a view
    // made by a later turn is laid out, still hidden, at the width it takes,
    // one view a turn, so that the turn that puts its batch on the page
    // shows what is laid out already.
    struct LaterTurn {
        int built = 0;
        int placed = 0;
        int laidOut = 0;
        bool operator==(const LaterTurn&) const = default;
    };
    const QList<LaterTurn>& laterTurns() const { return m_laterTurns; }

    // The pull: reloads every home source; ends when the bundle and the two
    // unread counts have settled.
    QCoro::Task<void> refresh();
    bool isRefreshing() const { return m_refreshing; }
    PullRefreshIndicator* pullIndicator() const;
    void _hideStartHere();
    void _onVisibility(double fraction);
    void _syncAmbient();
    // The pointer came over the page: one ambient cycle plays.
    void _wakeAmbient();

protected:
    void enterEvent(QEnterEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Decisions;
    struct PlanItem;
    // A slot on the page: its name, the view its factory built, the widget
    // placed (the view with what the page adds, in its entrance) and its
    // masonry rule; a slot whose turn has not come yet has neither view nor
    // widget placed (its entrance step says when it is built).
    struct PlacedSlot {
        QString name;
        QWidget* view;
        QWidget* placed;
        HomeMasonryItem item;
        int entrance = 0;
        // When a build of the content makes it: 0 in the build's own turn,
        // 1 and 2 in the later batches, in that order.
        int batch = 0;
        // Built by a later turn and held by the content, hidden, until the
        // turn that puts its whole batch on the page.
        bool waiting = false;
        // Waiting, and laid out at the width it takes (see LaterTurn).
        bool laidOut = false;
    };
    void rebuild();
    void showLoading();
    void showError(const QString& text);
    void showData(const ClientProfile& profile);
    Decisions decide(const ClientProfile& profile, double width);
    static int batchOf(Mode mode, int entrance, const HomeMasonryItem& item);
    static QList<PlanItem> planOf(Mode mode, bool startHere, bool tiles, const char* trainer, bool gym);
    HomeSlotArgs slotArgs(const ClientProfile& profile, const Decisions& d);
    PlacedSlot buildSlot(const PlanItem& item, const HomeSlotArgs& args);
    static PlacedSlot pendingSlot(const PlanItem& item);
    void markStartHere(const Decisions& d);
    void buildContent(const ClientProfile& profile, double width);
    void updateContent(const ClientProfile& profile, double width);
    // The slots on the page (those waiting for their batch's turn stay off it).
    void placeSlots();
    // Some slot of these, of this batch or of one before it, is not on the page yet.
    static bool batchAhead(const QList<PlacedSlot>& slots, int batch);
    // Builds the next pending slots of the earliest batch still pending (at
    // most kSlotsPerLaterTurn); the next turn builds more of that batch, or,
    // once it is whole, places it and queues the next.
    void buildPendingSlots();
    int placedCards() const;
    // The next batch in the next turn, or (afterPaint) in the turn after the
    // window's next paint.
    void queuePendingSlots(bool afterPaint = false);
    // The waiting views on the page together in the next turn.
    void queuePlacing();
    // A waiting view laid out, hidden, at the width it takes on the page.
    void layOutWaiting(PlacedSlot& slot);
    void applyWidths();
    // The layout for the page's width now: built again in another mode, else the widths.
    void fitWidth();
    void openSurface(const QString& key);
    // The cards in view below each column's top card, in the masonry's order
    // (a page shown again draws them on the turns after its first paint).
    QList<QWidget*> cardsDrawnLater() const;
    void setScrollContent(QWidget* content);

    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    QWidget* m_box = nullptr;
    HomeMasonry* m_masonry = nullptr;
    QWidget* m_header = nullptr;
    QList<PlacedSlot> m_slots;
    std::optional<ClientProfile> m_profile;  // what the cards were last built or updated from
    bool m_pendingQueued = false;
    bool m_placeQueued = false;  // a batch's views are made: the next turn puts them on the page
    QList<LaterTurn> m_laterTurns;
    int m_contentBuilds = 0;
    int m_inPlaceUpdates = 0;
    HomeMotion* m_motion;
    HomeAmbient* m_ambient;
    QVariantAnimation* m_entrance = nullptr;
    VisibilityDetector* m_visibility;
    ClientHomeTourDriver* m_tour;
    Mode m_mode = Mode::single;
    double m_builtWidth = -1;
    QString m_shown;
    QString m_lastError;
    bool m_visible = false;
    bool m_reduce = false;
    bool m_sized = false;  // resized once: the content exists from then on
    bool m_startHereHidden = false;
    bool m_startHereShownIncomplete = false;
    bool m_showStartHere = false;
    bool m_showTiles = false;
    bool m_refreshing = false;
    bool m_rebuildQueued = false;
    bool m_fitQueued = false;  // a hidden page's new width waits for the next turn
    WheelPullRefresh* m_pullRefresh;
};
