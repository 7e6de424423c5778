/*
 * Turns a location into a chain of route nodes and keeps a tree of page stacks in line with it.
 * `resolve` follows redirects and matches the path; `apply` then either refits the stacks along
 * the chain, keeping pages that still fit (`go`), or adds one entry on top (`push`). A shell entry
 * holds further navigators, so the location and the current page are found by walking down from
 * the root through the top entries. Stacks change before `notifyLocation`, which reads the
 * location back from them. Matches and entries point into the route tree, which must therefore
 * stay put.
 */
#include "core/router.h"

#include "core/close_hold.h"

#include "core/log.h"

#include <QPointer>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace core {

namespace detail {

// A frame (with one navigator) or a navigation shell in a navigator's stack.
struct ShellState {
    Navigator* navigator = nullptr;             // frames (owned by the frame)
    StatefulNavigationShell* stateful = nullptr;  // navigation shells (its navigators live in the frame)
    // The stateful shell is a child of the router and would otherwise stay until the router goes,
    // long after its entry left the stack.
    ~ShellState() { delete stateful; }
};

}  // namespace detail

// One level of a navigator's stack, the last being on top. It does not own its widget: code that
// drops an entry also deletes the widget or hands it to `dispose`. The widget pointers empty
// themselves when the widget is deleted elsewhere, and `applyInto` then builds the page again.
struct Navigator::Entry {
    const RouteNode* node = nullptr;  // none: a page pushed by code
    RouteState state;
    QString identity;           // the page key, or the matched location
    QPointer<QWidget> widget;   // what the stack shows (a wrapped page, or a frame)
    QPointer<QWidget> inner;    // the page itself
    std::unique_ptr<detail::ShellState> shell;
    QPointer<PageRoute> route;  // pages pushed by code
    QString transition;         // the push's transition, run backwards by the pop
};

namespace {

const char* const kPageRouteProperty = "_movara_page_route";
// Never equal to a location or a page key: a page pushed by code is never kept by a go.
const QString kPushedPageIdentity = QStringLiteral("\x01pushed");

PageTransitionRunner& transitionRunner() {
    static PageTransitionRunner runner;
    return runner;
}

PageShownRunner& pageShownRunner() {
    static PageShownRunner runner;
    return runner;
}

PageDisposer& pageDisposer() {
    static PageDisposer disposer;
    return disposer;
}

QStringList segmentsOf(const QString& path) {
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString joinPath(const QString& base, const QString& relative) {
    if (relative.startsWith(QLatin1Char('/'))) return relative;
    if (base.isEmpty() || base == QLatin1String("/")) return QLatin1Char('/') + relative;
    return base + QLatin1Char('/') + relative;
}

// Matches the first pattern.size() segments of the path; captures ":name" segments.
bool matchSegments(const QStringList& pattern, const QStringList& path, QHash<QString, QString>& params) {
    // A pattern longer than the path cannot match; a shorter one can, as a prefix. The pattern "/"
    // has no segments and so fits the start of every path.
    if (pattern.size() > path.size()) return false;
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QString& p = pattern[i];
        if (p.startsWith(QLatin1Char(':'))) {
            found.insert(p.mid(1), path[i]);
        } else if (p != path[i]) {
            return false;
        }
    }
    for (auto it = found.cbegin(); it != found.cend(); ++it) params.insert(it.key(), it.value());
    return true;
}

// Searches depth first and takes the first route, in declared order, whose pattern uses up the
// whole path. `steps` is the trail to it: a level adds its step before it descends and takes it
// off again on failure. For "/orders/7" with the page "/orders" and its child ":id", the trail is
// "/orders", then "/orders/:id" with id = "7" and matched location "/orders/7".
bool matchNodes(const std::vector<RouteNode>& nodes, const QString& base, const QStringList& path,
                std::vector<RouteMatch::Step>& steps, QHash<QString, QString>& params) {
    for (const RouteNode& node : nodes) {
        switch (node.kind) {
        case RouteNode::Kind::page: {
            const QString pattern = joinPath(base, node.path);
            const QStringList patternSegments = segmentsOf(pattern);
            QHash<QString, QString> local = params;
            if (!matchSegments(patternSegments, path, local)) break;
            RouteMatch::Step step;
            step.node = &node;
            step.pattern = pattern;
            step.matchedLocation = QLatin1Char('/') + path.mid(0, patternSegments.size()).join(QLatin1Char('/'));
            if (patternSegments.size() == path.size()) {
                steps.push_back(step);
                params = local;
                return true;
            }
            steps.push_back(step);
            if (matchNodes(node.children, pattern, path, steps, local)) {
                params = local;
                return true;
            }
            steps.pop_back();
            break;
        }
        case RouteNode::Kind::shell: {
            // A shell uses up no segment: its children are matched against the same base.
            steps.push_back({&node, -1, {}, {}});
            if (matchNodes(node.children, base, path, steps, params)) return true;
            steps.pop_back();
            break;
        }
        case RouteNode::Kind::statefulShell:
            for (size_t i = 0; i < node.branches.size(); ++i) {
                steps.push_back({&node, int(i), {}, {}});
                if (matchNodes(node.branches[i].routes, base, path, steps, params)) return true;
                steps.pop_back();
            }
            break;
        }
    }
    return false;
}

// Query and fragment are cut off before decoding, so an encoded "?" stays part of the path:
// "/a%3Fb?x=1" gives the path "/a?b" and the parameter x = "1". Path parameters, pattern and page
// key are left for the callers to fill in after matching.
RouteState stateFor(const QString& location, const QVariant& extra) {
    RouteState state;
    state.location = location;
    const QUrl url(location);
    state.path = QUrl::fromPercentEncoding(location.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0).toUtf8());
    if (state.path.isEmpty()) state.path = QStringLiteral("/");
    if (url.hasQuery()) {
        const QUrlQuery query(url);
        for (const auto& [k, v] : query.queryItems(QUrl::FullyDecoded)) state.queryParameters.append({k, v});
    }
    state.extra = extra;
    return state;
}

}  // namespace

std::optional<QString> RouteState::queryParameter(const QString& name) const {
    // Repeated names stay in the list and the first one wins: "?tag=a&tag=b" gives "a" for "tag".
    for (const auto& [k, v] : queryParameters) {
        if (k == name) return v;
    }
    return std::nullopt;
}

RouteNode route(QString path, PageBuilder builder, RouteOptions options, std::vector<RouteNode> children) {
    RouteNode node;
    node.kind = RouteNode::Kind::page;
    node.path = std::move(path);
    node.builder = std::move(builder);
    node.options = std::move(options);
    node.children = std::move(children);
    return node;
}

RouteNode redirectRoute(QString path, QString target) {
    return redirectRoute(std::move(path), [target](const RouteState&) -> std::optional<QString> { return target; });
}

RouteNode redirectRoute(QString path, RedirectFn redirect) {
    RouteNode node;
    node.path = std::move(path);
    node.options.redirect = std::move(redirect);
    return node;
}

RouteNode shellRoute(ShellBuilder builder, NavigatorKey* navigatorKey, std::vector<RouteNode> routes) {
    RouteNode node;
    node.kind = RouteNode::Kind::shell;
    node.shellBuilder = std::move(builder);
    node.navigatorKey = navigatorKey;
    node.children = std::move(routes);
    return node;
}

Branch branch(std::vector<RouteNode> routes, bool preload) {
    Branch b;
    b.routes = std::move(routes);
    b.preload = preload;
    return b;
}

RouteNode statefulShellRoute(StatefulShellBuilder builder, std::vector<Branch> branches,
                             BranchContainerBuilder containerBuilder) {
    RouteNode node;
    node.kind = RouteNode::Kind::statefulShell;
    node.statefulBuilder = std::move(builder);
    node.branches = std::move(branches);
    node.containerBuilder = std::move(containerBuilder);
    return node;
}

// --- Navigator ---------------------------------------------------------------

Navigator::Navigator(Router* router, QWidget* parent) : QWidget(parent), m_router(router) {
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    connect(this, &Navigator::pagePushed, this, [](QWidget* page) {
        if (const PageShownRunner& runner = pageShownRunner(); runner && page) runner(page);
    });
}

Navigator::~Navigator() = default;

PageRoute::PageRoute(QWidget* page) : QObject(page), m_page(page) {
    page->setProperty(kPageRouteProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

// Ends the wait for a page that is deleted without a pop. After a pop this runs too, so it relies
// on the slot keeping the first value it was given.
PageRoute::~PageRoute() { m_slot.complete(std::nullopt); }

PageRoute* PageRoute::of(const QWidget* inside) {
    for (const QWidget* w = inside; w; w = w->parentWidget()) {
        if (auto* route = qobject_cast<PageRoute*>(w->property(kPageRouteProperty).value<QObject*>())) return route;
    }
    return nullptr;
}

void Navigator::setTransitionRunner(PageTransitionRunner runner) { transitionRunner() = std::move(runner); }

void Navigator::setPageShownRunner(PageShownRunner runner) { pageShownRunner() = std::move(runner); }

void Navigator::setPageDisposer(PageDisposer disposer) { pageDisposer() = std::move(disposer); }

// Ends a page that has left `m_entries`. With a disposer set, a page that is still a direct child
// of this navigator is taken out of the layout, hidden and handed over, and nothing here deletes
// it; other pages are deleted at once.
void Navigator::dispose(QWidget* page) {
    if (!page) return;
    const PageDisposer& disposer = pageDisposer();
    if (!disposer || page->parentWidget() != this) {
        delete page;
        return;
    }
    m_stack->removeWidget(page);
    page->hide();
    disposer(page);
}

void Navigator::runTransition(QWidget* from, QWidget* to, const QString& kind, bool reverse) {
    const PageTransitionRunner& runner = transitionRunner();
    if (kind.isEmpty() || !runner || !from || !to || from == to) return;
    runner(this, from, to, kind, reverse);
}

void Navigator::showTop() {
    if (!m_entries.empty() && m_entries.back()->widget) m_stack->setCurrentWidget(m_entries.back()->widget);
}

Navigator* Navigator::of(const QWidget* inside) {
    for (QWidget* w = inside ? inside->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(w)) return navigator;
    }
    return nullptr;
}

// Puts a page built by the caller on top and hands back its route, whose slot `pop` completes. The
// entry has no node, so `buildEntry` and `rebuildNavigator` leave its widget alone. The location
// does not change, hence no `notifyLocation`. A null page gives null.
PageRoute* Navigator::pushPage(QWidget* page, const QString& transition) {
    if (!page) return nullptr;
    QWidget* covered = m_entries.empty() ? nullptr : m_entries.back()->widget.data();
    auto* route = new PageRoute(page);
    auto entry = std::make_unique<Entry>();
    // The location stays: the one on screen, which for a page pushed over a
    // shell is inside the shell's current branch, not where the shell's own
    // entry was first put.
    if (m_router) entry->state = m_router->currentState();
    else if (!m_entries.empty()) entry->state = m_entries.back()->state;
    entry->identity = kPushedPageIdentity;
    entry->widget = page;
    entry->inner = page;
    entry->route = route;
    entry->transition = transition;
    m_entries.push_back(std::move(entry));
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    runTransition(covered, page, transition, false);
    Q_EMIT pagePushed(page);
    return route;
}

// Takes the top page off, but never the last one. Without a value the pop can be refused through
// `closeHeld`; a pop that brings a value does not ask.
bool Navigator::pop(std::optional<QVariant> value) {
    if (m_entries.size() <= 1) return false;
    if (!value && closeHeld(m_entries.back()->widget)) return false;
    std::unique_ptr<Entry> entry = std::move(m_entries.back());
    m_entries.pop_back();
    // Completed while the page, and with it the route, still exists. The page also has to live
    // through the transition, so it is disposed of last.
    if (entry->route) entry->route->m_slot.complete(std::move(value));
    QWidget* leaving = entry->widget;
    const QString transition = entry->transition;
    entry.reset();
    showTop();
    runTransition(leaving, m_entries.back()->widget, transition, true);
    dispose(leaving);
    if (m_router) m_router->notifyLocation();
    return true;
}

// Drops the pages above the first without asking `closeHeld` and without transitions; their routes
// end with no value. The location is reported once, at the end, not for the pages in between.
void Navigator::popToFirst() {
    if (m_entries.size() <= 1) return;
    while (m_entries.size() > 1) {
        std::unique_ptr<Entry> entry = std::move(m_entries.back());
        m_entries.pop_back();
        if (entry->route) entry->route->m_slot.complete(std::nullopt);
        QWidget* leaving = entry->widget;
        entry.reset();
        dispose(leaving);
    }
    showTop();
    if (m_router) m_router->notifyLocation();
}

QList<QWidget*> Navigator::pages() const {
    QList<QWidget*> out;
    for (const auto& e : m_entries) out << (e->inner ? e->inner.data() : e->widget.data());
    return out;
}

QWidget* Navigator::topPage() const {
    if (m_entries.empty()) return nullptr;
    const auto& e = m_entries.back();
    return e->inner ? e->inner.data() : e->widget.data();
}

QList<RouteState> Navigator::states() const {
    QList<RouteState> out;
    for (const auto& e : m_entries) out << e->state;
    return out;
}

// --- StatefulNavigationShell -------------------------------------------------

StatefulNavigationShell::StatefulNavigationShell(Router* router, const RouteNode* node)
    : QObject(router), m_router(router), m_node(node) {
    // The navigators must exist before the container builder runs, since it gets this shell and
    // may ask for them. They start empty: a branch's pages are built on the first visit or by
    // preloading.
    for (size_t i = 0; i < node->branches.size(); ++i) m_navigators.push_back(new Navigator(router));
    if (node->containerBuilder) {
        m_container = node->containerBuilder(*this);
    } else {
        auto* stack = new QStackedWidget();
        for (Navigator* n : m_navigators) stack->addWidget(n);
        connect(this, &StatefulNavigationShell::currentIndexChanged, stack, &QStackedWidget::setCurrentIndex);
        m_container = stack;
    }
}

Navigator* StatefulNavigationShell::branchNavigator(int index) const {
    if (index < 0 || index >= int(m_navigators.size())) return nullptr;
    return m_navigators[size_t(index)];
}

bool StatefulNavigationShell::isBranchBuilt(int index) const {
    const Navigator* n = branchNavigator(index);
    return n && n->depth() > 0;
}

void StatefulNavigationShell::setCurrent(int index) {
    if (index == m_current) return;
    m_current = index;
    Q_EMIT currentIndexChanged(index);
}

// Opens a branch at its initial location when asked to or when the branch is still empty, else
// where it was left. The plain switch below keeps pages pushed by code; the `go` at the end drops
// them, as their identity never matches.
void StatefulNavigationShell::goBranch(int index, bool initialLocation) {
    Navigator* navigator = branchNavigator(index);
    if (!navigator) return;
    if (initialLocation || navigator->depth() == 0) {
        m_router->go(m_router->branchInitialLocation(m_node->branches[size_t(index)]));
        return;
    }
    const RouteState top = navigator->m_entries.back()->state;
    // Back where the branch was left, with its whole stack (pages pushed on
    // it included), as long as its top location still passes the redirect
    // and this shell is the one on screen.
    const RouteMatch m = m_router->resolve(top.location, top.extra);
    if (m.isValid() && m.state.location == top.location && m_router->isShown(this)) {
        // The branch is set first because `notifyLocation` reads the location through the current
        // branch.
        setCurrent(index);
        m_router->notifyLocation();
        return;
    }
    m_router->go(top.location, top.extra);
}

// --- Router ------------------------------------------------------------------

Router::Router(std::vector<RouteNode> routes, RouterOptions options, QWidget* parent)
    : QWidget(parent), m_routes(std::move(routes)), m_options(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_root = new Navigator(this, this);
    layout->addWidget(m_root);
    // Attached before the first `go`, which already builds pages that may use the key. That `go`
    // runs inside the constructor, so no one outside has connected to `locationChanged` yet; the
    // first location has to be read with `location`.
    if (m_options.navigatorKey) m_options.navigatorKey->attach(m_root);
    go(m_options.initialLocation);
}

Router::~Router() {
    if (m_options.navigatorKey) m_options.navigatorKey->detach(m_root);
}

// Takes a path that is still percent-encoded and decodes the captures afterwards: "/file/a%2Fb"
// fits "/file/:name" and gives name = "a/b". Decoded first, it would have three segments and not
// fit.
std::optional<RouteMatch> Router::match(const QString& path) const {
    RouteMatch m;
    QHash<QString, QString> params;
    if (!matchNodes(m_routes, QString(), segmentsOf(path), m.steps, params)) return std::nullopt;
    for (auto it = params.begin(); it != params.end(); ++it) it.value() = QUrl::fromPercentEncoding(it.value().toUtf8());
    m.state.pathParameters = params;
    return m;
}

// Follows redirects until a location settles, starting over from the global redirect each time.
// With a redirect limit of 2 there are three passes, so two redirects are followed and a third one
// gives up with a log line. On an empty match the callers leave the stacks alone.
RouteMatch Router::resolve(const QString& location, const QVariant& extra) const {
    QString current = location.isEmpty() ? QStringLiteral("/") : location;
    for (int round = 0; round <= m_options.redirectLimit; ++round) {
        RouteState state = stateFor(current, extra);
        if (m_options.redirect) {
            // A redirect to the location already being resolved counts as none; otherwise a rule
            // that sends everything to one page would loop on that page.
            if (const auto to = m_options.redirect(state); to && *to != current) {
                current = *to;
                continue;
            }
        }
        // Matched on the encoded path, so that an encoded "/" stays inside its segment.
        std::optional<RouteMatch> found = match(current.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0));
        if (!found) {
            if (!m_options.errorLocation.isEmpty() && current != m_options.errorLocation) {
                current = m_options.errorLocation;
                continue;
            }
            return {};
        }
        const RouteMatch::Step& leaf = found->steps.back();
        state.pathParameters = found->state.pathParameters;
        state.matchedPattern = leaf.pattern;
        state.pageKey = leaf.node->options.pageKey;
        bool redirected = false;
        // The pages of the chain are asked from the outermost to the leaf, and the first redirect
        // wins. Each gets the state of the full location, with the leaf's pattern, not its own.
        for (const auto& step : found->steps) {
            if (step.node->kind != RouteNode::Kind::page || !step.node->options.redirect) continue;
            if (const auto to = step.node->options.redirect(state); to && *to != current) {
                current = *to;
                redirected = true;
                break;
            }
        }
        if (redirected) continue;
        if (!leaf.node->builder) return {};  // a redirect-only route that did not redirect
        found->state = state;
        return *found;
    }
    logLine(QStringLiteral("[Router] too many redirects from ") + location);
    return {};
}

void Router::go(const QString& location, const QVariant& extra) {
    const RouteMatch m = resolve(location, extra);
    if (!m.isValid()) return;
    apply(m, false);
}

void Router::push(const QString& location, const QVariant& extra) {
    const RouteMatch m = resolve(location, extra);
    if (!m.isValid()) return;
    apply(m, true);
    Q_EMIT pagePushed(m.state.location);
}

// Runs the current location through the redirects again, for use after something they depend on
// has changed. The pages are touched only if the result is another location.
void Router::refresh() {
    const RouteState state = currentState();
    if (state.location.isEmpty()) return;
    const RouteMatch m = resolve(state.location, state.extra);
    if (!m.isValid() || m.state.location == state.location) return;
    apply(m, false);
}

// A `go` walks the whole chain from the root. A push skips the page steps above the leaf, so
// pushing "/orders/7" puts one page on top, not "/orders" as well. Shell steps are followed as
// long as that shell is the top entry of its navigator.
void Router::apply(const RouteMatch& m, bool push) {
    if (!push) {
        applyInto(m_root, m, 0);
        notifyLocation();
        return;
    }
    // Descend through the shells that are already shown; push the page into
    // the navigator that holds it.
    Navigator* navigator = m_root;
    size_t i = 0;
    for (; i + 1 < m.steps.size(); ++i) {
        const auto& step = m.steps[i];
        if (step.node->kind == RouteNode::Kind::page) continue;
        if (navigator->m_entries.empty() || navigator->m_entries.back()->node != step.node) break;
        detail::ShellState* shell = navigator->m_entries.back()->shell.get();
        if (shell->stateful) {
            shell->stateful->setCurrent(step.branchIndex);
            navigator = shell->stateful->branchNavigator(step.branchIndex);
        } else {
            navigator = shell->navigator;
        }
    }
    const auto& leaf = m.steps.back();
    if (i + 1 < m.steps.size() && m.steps[i].node->kind != RouteNode::Kind::page) {
        // A shell that is not shown: it comes on top with the location inside.
        auto entry = std::make_unique<Navigator::Entry>();
        navigator->m_entries.push_back(std::move(entry));
        const size_t index = navigator->m_entries.size() - 1;
        navigator->m_entries[index]->node = m.steps[i].node;
        navigator->m_entries[index]->state = m.state;
        buildEntry(navigator, index);
        // Fill it as a go would below this step.
        detail::ShellState* shell = navigator->m_entries[index]->shell.get();
        Navigator* inner = shell->stateful ? shell->stateful->branchNavigator(m.steps[i].branchIndex) : shell->navigator;
        if (shell->stateful) shell->stateful->setCurrent(m.steps[i].branchIndex);
        applyInto(inner, m, i + 1);
        // Comes after the target branch is filled, so that branch counts as built and is not
        // loaded a second time.
        if (shell->stateful) preloadBranches(shell->stateful);
    } else {
        auto entry = std::make_unique<Navigator::Entry>();
        entry->node = leaf.node;
        entry->state = m.state;
        entry->identity = leaf.node->options.pageKey.isEmpty() ? m.state.location : leaf.node->options.pageKey;
        // Asked before the entry joins the stack, so the chooser sees the navigator as it was. The
        // kind is stored for the pop; a shell entry gets none and so comes without a transition.
        if (m_options.pushTransition) entry->transition = m_options.pushTransition(*navigator, m.state);
        navigator->m_entries.push_back(std::move(entry));
        buildEntry(navigator, navigator->m_entries.size() - 1);
    }
    QWidget* covered = navigator->m_entries.size() > 1
                           ? navigator->m_entries[navigator->m_entries.size() - 2]->widget.data()
                           : nullptr;
    QWidget* shown = navigator->m_entries.back()->widget;
    navigator->m_stack->setCurrentWidget(shown);
    navigator->runTransition(covered, shown, navigator->m_entries.back()->transition, false);
    notifyLocation();
    Q_EMIT navigator->pagePushed(shown);
}

// Makes a navigator's stack equal to the steps from `stepIndex` on. For a shell step it keeps or
// builds the shell as the only entry and goes on inside it with the next step.
void Router::applyInto(Navigator* navigator, const RouteMatch& m, size_t stepIndex) {
    const auto& step = m.steps[stepIndex];
    if (step.node->kind != RouteNode::Kind::page) {
        // Looks at the bottom entry, not the top, so that a shell covered by pushed pages is found
        // and kept.
        const bool reuse = !navigator->m_entries.empty() && navigator->m_entries.front()->node == step.node;
        if (reuse) {
            // Pages over the shell go; the shell and its branches stay.
            while (navigator->m_entries.size() > 1) {
                QWidget* w = navigator->m_entries.back()->widget;
                navigator->m_entries.pop_back();
                delete w;
            }
        } else {
            while (!navigator->m_entries.empty()) {
                QWidget* w = navigator->m_entries.back()->widget;
                navigator->m_entries.pop_back();
                delete w;
            }
            auto entry = std::make_unique<Navigator::Entry>();
            entry->node = step.node;
            entry->state = m.state;
            navigator->m_entries.push_back(std::move(entry));
            buildEntry(navigator, 0);
            Q_EMIT navigator->pagePushed(navigator->m_entries.front()->widget);
        }
        detail::ShellState* shell = navigator->m_entries.front()->shell.get();
        navigator->m_stack->setCurrentWidget(navigator->m_entries.front()->widget);
        if (shell->stateful) {
            shell->stateful->setCurrent(step.branchIndex);
            applyInto(shell->stateful->branchNavigator(step.branchIndex), m, stepIndex + 1);
            if (!reuse) preloadBranches(shell->stateful);
        } else {
            applyInto(shell->navigator, m, stepIndex + 1);
        }
        return;
    }
    // The pages of this navigator: every remaining step is a page.
    const QPointer<QWidget> topBefore = navigator->m_entries.empty() ? nullptr : navigator->m_entries.back()->widget;
    std::vector<std::unique_ptr<Navigator::Entry>> next;
    for (size_t j = stepIndex; j < m.steps.size(); ++j) {
        const auto& s = m.steps[j];
        const bool leaf = j + 1 == m.steps.size();
        RouteState state = m.state;
        // Only the leaf carries the full location and the extra. A page below it gets a state made
        // from its own part of the path, so "/orders/7?tab=2" has "/orders" below it, without the
        // query.
        if (!leaf) {
            state = stateFor(s.matchedLocation, {});
            state.pathParameters = m.state.pathParameters;
            state.matchedPattern = s.pattern;
            state.pageKey = s.node->options.pageKey;
        }
        // Decides which pages survive: those with the same identity at the same depth. From
        // "/orders/7" to "/orders/8" the page "/orders" stays and the top is built anew. With one
        // page key for both, the top would stay too and, if it is a `RoutePage`, get the new
        // state.
        const QString identity = s.node->options.pageKey.isEmpty() ? state.location : s.node->options.pageKey;
        const size_t position = next.size();
        std::unique_ptr<Navigator::Entry> entry;
        if (position < navigator->m_entries.size() && navigator->m_entries[position] &&
            navigator->m_entries[position]->identity == identity && navigator->m_entries[position]->widget) {
            entry = std::move(navigator->m_entries[position]);
            const bool changed = entry->state.location != state.location || entry->node != s.node;
            entry->node = s.node;
            entry->state = state;
            if (changed) {
                if (auto* page = dynamic_cast<RoutePage*>(entry->inner.data())) page->updateRouteState(state);
            }
        } else {
            entry = std::make_unique<Navigator::Entry>();
            entry->node = s.node;
            entry->state = state;
            entry->identity = identity;
        }
        next.push_back(std::move(entry));
    }
    // Pages that are not kept go.
    for (auto& old : navigator->m_entries) {
        // Entries moved into `next` left a null behind, so only those not kept are deleted. This
        // happens before new pages are built, so that the layout holds just the kept widgets when
        // `setEntryWidget` inserts by index.
        if (old && old->widget) delete old->widget.data();
    }
    navigator->m_entries = std::move(next);
    for (size_t j = 0; j < navigator->m_entries.size(); ++j) {
        if (!navigator->m_entries[j]->widget) buildEntry(navigator, j);
    }
    if (navigator->m_entries.empty()) return;
    // `topBefore` empties itself if the old top was deleted, so a new page that happens to get the
    // same address still counts as new.
    QWidget* top = navigator->m_entries.back()->widget;
    navigator->m_stack->setCurrentWidget(top);
    // A new page on top (a go that replaced the pages) counts as a push for observers.
    if (top != topBefore.data()) Q_EMIT navigator->pagePushed(top);
}

void Router::setEntryWidget(Navigator* navigator, size_t index, QWidget* widget) {
    auto& entry = navigator->m_entries[index];
    entry->widget = widget;
    navigator->m_stack->insertWidget(int(index), widget);
}

// Builds the widget of an entry that is already in the stack. The shell state is made only the
// first time; on a rebuild the same navigators, with their stacks, go into a new frame. The entry
// is held by reference across the builder call, so a builder must not push or pop on this
// navigator.
void Router::buildEntry(Navigator* navigator, size_t index) {
    auto& entry = navigator->m_entries[index];
    const RouteNode* node = entry->node;
    if (!node) return;  // pages pushed by code are never built again
    switch (node->kind) {
    case RouteNode::Kind::page: {
        QWidget* page = node->builder(entry->state);
        if (!page) page = new QWidget();
        if (page->objectName().isEmpty()) page->setObjectName(QStringLiteral("page:") + entry->state.path);
        entry->inner = page;
        QWidget* shown = m_options.pageWrapper ? m_options.pageWrapper(page, entry->state) : page;
        setEntryWidget(navigator, index, shown);
        break;
    }
    case RouteNode::Kind::shell: {
        if (!entry->shell) {
            entry->shell = std::make_unique<detail::ShellState>();
            entry->shell->navigator = new Navigator(this);
            if (node->navigatorKey) node->navigatorKey->attach(entry->shell->navigator);
        }
        setEntryWidget(navigator, index, node->shellBuilder(entry->shell->navigator, entry->state));
        break;
    }
    case RouteNode::Kind::statefulShell: {
        if (!entry->shell) {
            entry->shell = std::make_unique<detail::ShellState>();
            entry->shell->stateful = new StatefulNavigationShell(this, node);
        }
        setEntryWidget(navigator, index, node->statefulBuilder(*entry->shell->stateful));
        break;
    }
    }
}

QString Router::branchInitialLocation(const Branch& b) const {
    if (!b.initialLocation.isEmpty()) return b.initialLocation;
    for (const RouteNode& n : b.routes) {
        if (n.kind == RouteNode::Kind::page) return n.path;
    }
    return QStringLiteral("/");
}

// Without `deferPreload` the branches are built here in one go. Otherwise the first waits for the
// callback and later ones each get their own turn of the event loop, so that input and painting
// can come in between. Router and shell are guarded, since either may be gone by then.
void Router::preloadBranches(StatefulNavigationShell* shell) {
    if (!m_options.deferPreload) {
        while (preloadNextBranch(shell)) {
        }
        return;
    }
    QPointer<Router> self(this);
    QPointer<StatefulNavigationShell> guard(shell);
    m_options.deferPreload(this, [self, guard] {
        if (self) self->preloadOneAndGoOn(guard);
    });
}

void Router::preloadOneAndGoOn(const QPointer<StatefulNavigationShell>& shell) {
    if (!shell || !preloadNextBranch(shell)) return;
    QTimer::singleShot(0, this, [this, shell] { preloadOneAndGoOn(shell); });
}

// Builds one unbuilt branch marked for preload. True is returned only when a branch has really
// been filled, so the callers' loops end: with branches 1 and 2 to load, the calls give true,
// true, false. A branch whose location redirects out of it is passed over.
bool Router::preloadNextBranch(StatefulNavigationShell* shell) {
    const RouteNode* node = shell->m_node;
    for (size_t i = 0; i < node->branches.size(); ++i) {
        if (!node->branches[i].preload || shell->isBranchBuilt(int(i))) continue;
        const RouteMatch m = resolve(branchInitialLocation(node->branches[i]));
        if (!m.isValid()) continue;
        for (size_t s = 0; s < m.steps.size(); ++s) {
            if (m.steps[s].node == node && m.steps[s].branchIndex == int(i) && s + 1 < m.steps.size()) {
                // Goes straight into the branch's navigator, from the step after this shell,
                // without `setCurrent` or `notifyLocation`, so the branch on screen and the
                // location stay.
                applyInto(shell->branchNavigator(int(i)), m, s + 1);
                if (shell->isBranchBuilt(int(i))) return true;
                break;
            }
        }
    }
    return false;
}

bool Router::isShown(const StatefulNavigationShell* shell) const {
    Navigator* navigator = m_root;
    while (navigator && !navigator->m_entries.empty()) {
        detail::ShellState* state = navigator->m_entries.back()->shell.get();
        // A plain page on top ends the walk, so a shell covered by one counts as not shown.
        if (!state) return false;
        if (state->stateful == shell) return true;
        navigator = state->stateful ? state->stateful->branchNavigator(state->stateful->currentIndex()) : state->navigator;
    }
    return false;
}

// Follows the top entries and, in stateful shells, the current branch. It stops short of an empty
// navigator, so the result has an entry unless the root itself is empty. While a new shell is
// still unfilled, the location is thus the one on the shell's entry.
Navigator* Router::innermostNavigator() const {
    Navigator* navigator = m_root;
    while (!navigator->m_entries.empty()) {
        detail::ShellState* shell = navigator->m_entries.back()->shell.get();
        if (!shell) break;
        Navigator* inner = shell->stateful ? shell->stateful->branchNavigator(shell->stateful->currentIndex()) : shell->navigator;
        if (!inner || inner->m_entries.empty()) break;
        navigator = inner;
    }
    return navigator;
}

StatefulNavigationShell* Router::currentStatefulShell() const {
    StatefulNavigationShell* found = nullptr;
    Navigator* navigator = m_root;
    while (navigator && !navigator->m_entries.empty()) {
        detail::ShellState* shell = navigator->m_entries.back()->shell.get();
        if (!shell) break;
        if (shell->stateful) {
            found = shell->stateful;
            navigator = shell->stateful->branchNavigator(shell->stateful->currentIndex());
        } else {
            navigator = shell->navigator;
        }
    }
    return found;
}

QString Router::location() const {
    return currentState().location;
}

RouteState Router::currentState() const {
    Navigator* navigator = innermostNavigator();
    if (navigator->m_entries.empty()) return {};
    return navigator->m_entries.back()->state;
}

QWidget* Router::currentPage() const {
    return innermostNavigator()->topPage();
}

bool Router::canPop() const {
    return innermostNavigator()->depth() > 1 || m_root->depth() > 1;
}

// When the innermost stack is down to one page, the root is tried: a shell pushed over another
// page may hold a single page, and the pop then takes the whole shell off. `canPop` tests the same
// two stacks.
void Router::pop() {
    Navigator* navigator = innermostNavigator();
    if (navigator->depth() <= 1) navigator = m_root;
    navigator->pop();
}

// Builds the widgets of a stack anew from the stored states, a frame before the pages inside it.
// The number of entries, their locations and extras stay, and branches that are not on screen are
// rebuilt too.
void Router::rebuildNavigator(Navigator* navigator) {
    for (size_t i = 0; i < navigator->m_entries.size(); ++i) {
        auto& entry = navigator->m_entries[i];
        if (!entry->node) continue;  // a page pushed by code keeps its widget
        QWidget* old = entry->widget;
        if (detail::ShellState* shell = entry->shell.get()) {
            // Keep the navigators (and so their pages' stacks); the frame is new.
            QWidget* keep = shell->stateful ? shell->stateful->branchContainer() : shell->navigator;
            // Detached first, because deleting the old frame would delete the navigators inside it
            // as well.
            if (keep) keep->setParent(nullptr);
        }
        entry->widget = nullptr;
        entry->inner = nullptr;
        navigator->m_stack->removeWidget(old);
        delete old;
        buildEntry(navigator, i);
        if (detail::ShellState* shell = entry->shell.get()) {
            if (shell->stateful) {
                for (int b = 0; b < shell->stateful->branchCount(); ++b) rebuildNavigator(shell->stateful->branchNavigator(b));
            } else {
                rebuildNavigator(shell->navigator);
            }
        }
    }
    // Taking out and inserting widgets can change the current one, so the top is chosen again.
    if (!navigator->m_entries.empty()) navigator->m_stack->setCurrentWidget(navigator->m_entries.back()->widget);
}

void Router::rebuildPages() {
    rebuildNavigator(m_root);
}

// Stays silent when the location is the same, as it is after a page pushed by code is closed.
// `m_lastLocation` is set before the signal, so a handler that navigates is compared with the new
// location.
void Router::notifyLocation() {
    const QString now = location();
    if (now == m_lastLocation) return;
    m_lastLocation = now;
    Q_EMIT locationChanged(now);
}

}  // namespace core
