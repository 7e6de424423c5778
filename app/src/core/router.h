#pragma once
// The URL router: a route table of patterns ("/post/:id"), a redirect
// function evaluated on every navigation and refresh, shells that frame
// their pages (a frame with one nested navigator, or a navigation shell with
// one navigator per branch whose pages all stay alive), and navigators that
// can rebuild their pages from the factories (so that a language, accent or
// date-format change recreates every page while the router keeps its
// location and its stacks). UI thread only.
//
//   core::Router router({
//       core::route("/login", loginPage, {.pageKey = "auth"}),
//       core::redirectRoute("/staff", "/staff/members"),
//       core::statefulShellRoute(ownerShell, {core::branch({core::route("/owner", dashboard)})}),
//   }, {.initialLocation = "/login", .redirect = redirectRules});

#include "core/navigator_key.h"
#include "core/result_slot.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedLayout;

namespace core {

class Router;
class Navigator;
class StatefulNavigationShell;
namespace detail {
struct ShellState;
}

// What a page is built from: the location and the values taken from it.
struct RouteState {
    QString location;      // as navigated to, with its query ("/t/ab12?auto=1")
    QString path;          // without the query ("/t/ab12")
    QString matchedPattern;  // the full pattern of the route ("/t/:code")
    QHash<QString, QString> pathParameters;  // decoded
    QList<QPair<QString, QString>> queryParameters;  // decoded, in order
    QVariant extra;        // the navigation's extra object (none: invalid)
    QString pageKey;       // pages with the same key are one page

    QString pathParameter(const QString& name) const { return pathParameters.value(name); }
    std::optional<QString> queryParameter(const QString& name) const;
};

// A page that can take a new state in place (pages sharing a page key).
class RoutePage {
public:
    virtual ~RoutePage() = default;
    virtual void updateRouteState(const RouteState& state) = 0;
};

using PageBuilder = std::function<QWidget*(const RouteState&)>;
// Answers a new location, or none to stay.
using RedirectFn = std::function<std::optional<QString>(const RouteState&)>;
// A frame with one nested navigator: builds the frame around `navigator`
// (the frame must take the navigator into its layout).
using ShellBuilder = std::function<QWidget*(QWidget* navigator, const RouteState&)>;
// A navigation shell: builds the shell view; it places shell.branchContainer().
using StatefulShellBuilder = std::function<QWidget*(StatefulNavigationShell& shell)>;
// Builds the container that shows the branch navigators (default: an indexed stack).
using BranchContainerBuilder = std::function<QWidget*(StatefulNavigationShell& shell)>;

struct RouteOptions {
    QString pageKey;         // empty: the matched location is the page's identity
    RedirectFn redirect;     // evaluated when this route is matched

    static RouteOptions keyed(QString key) {
        RouteOptions o;
        o.pageKey = std::move(key);
        return o;
    }
};

struct RouteNode;

struct Branch {
    std::vector<RouteNode> routes;
    bool preload = false;            // built before first shown
    QString initialLocation;         // empty: the first route's path
};

struct RouteNode {
    enum class Kind { page, shell, statefulShell };
    Kind kind = Kind::page;
    QString path;                    // pages: absolute at the top, relative below a page
    PageBuilder builder;             // pages; none: a redirect-only route
    RouteOptions options;
    std::vector<RouteNode> children;  // pages below a page, or the routes of a shell
    ShellBuilder shellBuilder;
    NavigatorKey* navigatorKey = nullptr;
    std::vector<Branch> branches;
    StatefulShellBuilder statefulBuilder;
    BranchContainerBuilder containerBuilder;
};

RouteNode route(QString path, PageBuilder builder, RouteOptions options = {}, std::vector<RouteNode> children = {});
RouteNode redirectRoute(QString path, QString target);
RouteNode redirectRoute(QString path, RedirectFn redirect);
RouteNode shellRoute(ShellBuilder builder, NavigatorKey* navigatorKey, std::vector<RouteNode> routes);
Branch branch(std::vector<RouteNode> routes, bool preload = false);
RouteNode statefulShellRoute(StatefulShellBuilder builder, std::vector<Branch> branches,
                             BranchContainerBuilder containerBuilder = {});

struct RouterOptions {
    QString initialLocation = QStringLiteral("/");
    RedirectFn redirect;                     // the top-level rules, on every navigation and refresh
    QString errorLocation;                   // where an unmatched location goes (empty: stay)
    NavigatorKey* navigatorKey = nullptr;    // the root navigator's key
    int redirectLimit = 5;
    // Wraps every page the router builds (display preferences, offline banner…).
    std::function<QWidget*(QWidget* page, const RouteState& state)> pageWrapper;
    // The transition of a page pushed by location (empty or none: no transition).
    std::function<QString(const Navigator& navigator, const RouteState& state)> pushTransition;
    // When the branches built ahead (Branch::preload) are built. Empty: in
    // the turn that builds their shell. Set: the router hands `start` to it
    // and builds them when it is called, one branch a turn (the app calls it
    // after the window's next paint, so the shell's first page is drawn
    // before the pages behind it are made). A branch opened before its turn
    // is built as it opens; `start` called once the router or the shell is
    // gone does nothing.
    std::function<void(QWidget* router, std::function<void()> start)> deferPreload;
};

// The outcome of resolving a location: the matched chain of routes.
struct RouteMatch {
    struct Step {
        const RouteNode* node = nullptr;
        int branchIndex = -1;     // stateful shells: the branch the location lies in
        QString matchedLocation;  // pages: the location of this page ("/community/user/5")
        QString pattern;          // pages: the full pattern
    };
    std::vector<Step> steps;
    RouteState state;  // of the deepest page
    bool isValid() const { return !steps.empty(); }
};

// A page put on a navigator by code (a detail page, a full-window list)
// rather than by a location. It stays until popped or until a navigation
// replaces the navigator's pages; the router's location stays the one of
// the routed page below it. Its result is none when it goes without one.
class PageRoute : public QObject {
    Q_OBJECT
public:
    explicit PageRoute(QWidget* page);
    ~PageRoute() override;
    QWidget* page() const { return m_page.data(); }
    bool isClosed() const { return m_slot.isDone(); }
    QCoro::Task<std::optional<QVariant>> result() const { return m_slot.wait(); }
    // The route holding the widget (or one of its ancestors); nullptr outside any.
    static PageRoute* of(const QWidget* inside);

private:
    friend class Navigator;
    QPointer<QWidget> m_page;
    ResultSlot m_slot;
};

// Runs a page transition inside `navigator`: `from` is the page leaving (or
// covered), `to` the page shown; both are alive during the call, and `from`
// may go right after it. `reverse` for pops. `kind` names the transition
// ("page", "zoom"; empty: none, the runner is not called).
using PageTransitionRunner =
    std::function<void(QWidget* navigator, QWidget* from, QWidget* to, const QString& kind, bool reverse)>;

// Told of each page a navigator puts on top (pushed, with or without a
// transition, or placed by a go), once it is there.
using PageShownRunner = std::function<void(QWidget* page)>;

// Handed each page a navigator takes off (popped) once the page under it is
// shown: the page is hidden, out of the stack and still the navigator's
// child; the runner deletes it, at once or later (it goes with the navigator
// in any case). None: the navigator deletes it at once.
using PageDisposer = std::function<void(QWidget* page)>;

// One stack of pages.
class Navigator : public QWidget {
    Q_OBJECT
public:
    // A navigator of the router (router may be none: a stack of pages pushed by code).
    explicit Navigator(Router* router, QWidget* parent = nullptr);
    ~Navigator() override;

    int depth() const { return int(m_entries.size()); }
    // The page widgets from the bottom (unwrapped pages; shells: their frames).
    QList<QWidget*> pages() const;
    QWidget* topPage() const;
    QList<RouteState> states() const;
    Router* router() const { return m_router; }

    // Puts a page on top (the navigator owns it) with a transition.
    PageRoute* pushPage(QWidget* page, const QString& transition = {});
    bool canPop() const { return depth() > 1; }
    // Removes the top page (its route completes with value); false when there is one page or none.
    bool pop(std::optional<QVariant> value = std::nullopt);
    // Pops until one page is left.
    void popToFirst();
    // The navigator a widget lies in (the nearest one above it), or nullptr.
    static Navigator* of(const QWidget* inside);

    // The runner every navigator uses for its transitions (none: no motion).
    static void setTransitionRunner(PageTransitionRunner runner);
    // The one every navigator tells of the pages it puts on top (none: nobody).
    static void setPageShownRunner(PageShownRunner runner);
    // The one every navigator hands the pages it takes off (none: deleted at once).
    static void setPageDisposer(PageDisposer disposer);

Q_SIGNALS:
    // A new page was put on top of this navigator: pushed (by location or by
    // code) or placed by a go that replaced its pages.
    void pagePushed(QWidget* page);

private:
    friend class Router;
    friend class StatefulNavigationShell;
    struct Entry;
    void runTransition(QWidget* from, QWidget* to, const QString& kind, bool reverse);
    void showTop();
    void dispose(QWidget* page);
    std::vector<std::unique_ptr<Entry>> m_entries;
    Router* m_router;
    QStackedLayout* m_stack;
};

// A navigation shell with one navigator per branch; all branch pages stay alive.
class StatefulNavigationShell : public QObject {
    Q_OBJECT
public:
    int currentIndex() const { return m_current; }
    int branchCount() const { return int(m_navigators.size()); }
    // Shows branch `index` where it was left (its first location when it was
    // never shown, or always with initialLocation).
    void goBranch(int index, bool initialLocation = false);
    // The widget that shows the current branch; the shell view places it.
    QWidget* branchContainer() const { return m_container; }
    Navigator* branchNavigator(int index) const;
    bool isBranchBuilt(int index) const;
    Router* router() const { return m_router; }

Q_SIGNALS:
    void currentIndexChanged(int index);

private:
    friend class Router;
    StatefulNavigationShell(Router* router, const RouteNode* node);
    void setCurrent(int index);

    Router* m_router;
    const RouteNode* m_node;
    std::vector<Navigator*> m_navigators;
    QPointer<QWidget> m_container;
    int m_current = -1;
};

class Router : public QWidget {
    Q_OBJECT
public:
    Router(std::vector<RouteNode> routes, RouterOptions options, QWidget* parent = nullptr);
    ~Router() override;

    // Resolves a location through the redirects and the table (no navigation).
    RouteMatch resolve(const QString& location, const QVariant& extra = {}) const;

    // Replaces the pages of the matched shell branch (and above) with the location's.
    void go(const QString& location, const QVariant& extra = {});
    // Puts the location's page on top of the navigator that holds it.
    void push(const QString& location, const QVariant& extra = {});
    // Removes the top page of the innermost navigator that has more than one.
    bool canPop() const;
    void pop();
    // Evaluates the redirect again for the current location.
    void refresh();
    // Recreates every page and frame from its factory; locations and stacks stay.
    void rebuildPages();

    // The location shown (the innermost top page's).
    QString location() const;
    RouteState currentState() const;
    // The page shown (the innermost navigator's top page, unwrapped).
    QWidget* currentPage() const;
    Navigator* rootNavigator() const { return m_root; }
    // The shell whose navigator holds the current page, innermost first.
    StatefulNavigationShell* currentStatefulShell() const;

Q_SIGNALS:
    void locationChanged(const QString& location);
    // A page was pushed (not for go).
    void pagePushed(const QString& location);

private:
    friend class Navigator;
    friend class StatefulNavigationShell;

    std::optional<RouteMatch> match(const QString& path) const;
    void apply(const RouteMatch& match, bool push);
    void applyInto(Navigator* navigator, const RouteMatch& match, size_t stepIndex);
    void setEntryWidget(Navigator* navigator, size_t index, QWidget* widget);
    void buildEntry(Navigator* navigator, size_t index);
    void rebuildNavigator(Navigator* navigator);
    void notifyLocation();
    void preloadBranches(StatefulNavigationShell* shell);
    // Builds the first branch built ahead that is not built yet; false when there is none.
    bool preloadNextBranch(StatefulNavigationShell* shell);
    // Builds one and, when another is left, comes again in the next turn.
    void preloadOneAndGoOn(const QPointer<StatefulNavigationShell>& shell);
    QString branchInitialLocation(const Branch& branch) const;
    Navigator* innermostNavigator() const;
    // Whether the shell is in the chain of frames on screen (under no other page).
    bool isShown(const StatefulNavigationShell* shell) const;

    std::vector<RouteNode> m_routes;
    RouterOptions m_options;
    Navigator* m_root;
    QString m_lastLocation;
};

}  // namespace core
