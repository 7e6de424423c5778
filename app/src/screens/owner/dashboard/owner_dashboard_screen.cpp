#include "screens/owner/dashboard/owner_dashboard_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/windowed_refresh.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "models/user.h"
#include "platform/hosted_db.h"
#include "providers/auth_provider.h"
#include "providers/gym_providers.h"
#include "providers/live_channel.h"
#include "providers/intent_providers.h"
#include "providers/owner_data_providers.h"
#include "providers/session_providers.h"
#include "screens/owner/dashboard/owner_activation_tour.h"
#include "screens/owner/dashboard/owner_onboarding.h"
#include "screens/owner/dashboard/owner_revenue_views.h"
#include "screens/owner/settings/owner_settings_opener.h"
#include "screens/shell/page_registry.h"
#include "services/api_client.h"
#include "widgets/after_paint.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/gym/gym_switcher_sheet.h"
#include "widgets/layout.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/skeleton.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"
#include "widgets/view_keys.h"
#include "widgets/page_scroll_body.h"
#include "widgets/wheel_pull_refresh.h"
#include "widgets/shell/app_bottom_nav.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

namespace odk = owner_dashboard_keys;

const bool ownerDashboardKeysDeclared = [] {
    for (const QString& k : {odk::checklist, odk::productsHeader, odk::productsNew, odk::teamHeader, odk::teamNew,
                             odk::automationHeader, odk::automationNew})
        ViewKeys::declare(k, QStringLiteral("owner-dashboard"));
    return true;
}();

// The placeholder of the first load: the title, the month card and two zones.
QWidget* ownerDashboardShimmer(bool desktop) {
    auto* inner = new QWidget();
    auto* column = new QVBoxLayout(inner);
    ui::padding(column, desktop ? 32 : 16);
    ui::spacing(column, 18);
    column->addWidget(new ShimmerBox(220, 30, 8), 0, desktop ? Qt::AlignLeft : Qt::AlignHCenter);
    column->addWidget(ShimmerBox::filling(150, 16));
    auto* row = new QHBoxLayout();
    ui::spacing(row, 18);
    row->addWidget(ShimmerBox::filling(210, 16), 2);
    if (desktop) row->addWidget(ShimmerBox::filling(210, 16), 1);
    column->addLayout(row);
    column->addWidget(ShimmerBox::filling(90, 16));
    column->addStretch();
    auto* wrap = new ShimmerWrap(inner);
    wrap->setObjectName(QStringLiteral("ownerDashboardShimmer"));
    return wrap;
}

// The gym's name: large, heaviest weight, one line, filled with a gradient.
class GymTitleText : public QWidget {
public:
    explicit GymTitleText(const QString& text) : m_text(text) {
        setObjectName(QStringLiteral("ownerGymTitle"));
        setProperty("titleText", text);
        m_font = ui::TextStyle::of(24, 900).font();
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override {
        const QFontMetricsF fm(m_font);
        return QSize(int(std::ceil(fm.horizontalAdvance(m_text))) + 2, int(std::ceil(fm.height())) + 2);
    }
    QSize minimumSizeHint() const override { return QSize(px(60), sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(m_font);
        const QFontMetricsF fm(m_font);
        const QString shown = fm.elidedText(m_text, Qt::ElideRight, width());
        QLinearGradient g(0, 0, std::max(1.0, fm.horizontalAdvance(shown)), 0);
        g.setColorAt(0.0, ClientColors::textPrimary());
        g.setColorAt(1.0, AppColors::primary());
        p.setPen(QPen(QBrush(g), 1));
        p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    QString m_text;
    QFont m_font;
};

// The switcher: the title, a chevron and, with several gyms, their number.
// The gym's title, a button that opens the switcher: a push button named
// after the gym for screen readers, pressed by a tap, Enter or Space.
class GymSwitcherButton : public KitPressable {
public:
    GymSwitcherButton(QString title, std::function<void()> onTap) : m_title(std::move(title)) {
        setObjectName(QStringLiteral("ownerGymSwitcher"));
        setFocusPolicy(Qt::TabFocus);
        setOnPressed(std::move(onTap));
    }
    QString accessibleLabel() const override { return m_title; }

protected:
    double focusRingRadius() const override { return 10; }

private:
    QString m_title;
};

QColor ownerDashAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

void ownerDashScrollTo(QScrollArea* scroll, QWidget* target, double alignment, int ms) {
    if (!scroll || !target || !scroll->widget() || !scroll->widget()->isAncestorOf(target)) return;
    QScrollBar* bar = scroll->verticalScrollBar();
    const int y = target->mapTo(scroll->widget(), QPoint(0, 0)).y();
    const int to = std::clamp(int(y - alignment * scroll->viewport()->height()), bar->minimum(), bar->maximum());
    const int from = bar->value();
    QPointer<QScrollBar> guard(bar);
    AppAnim::run(
        bar, ms,
        [guard, from, to](double t) {
            if (guard) guard->setValue(int(std::lround(AppAnim::lerp(from, to, t))));
        },
        QEasingCurve::OutCubic);
}

}  // namespace

// --- construction ---------------------------------------------------------------------

OwnerDashboardScreen::OwnerDashboardScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("ownerDashboardScreen"));
    m_zones[int(OwnerZone::products)].headerKey = odk::productsHeader;
    m_zones[int(OwnerZone::products)].newKey = odk::productsNew;
    m_zones[int(OwnerZone::team)].headerKey = odk::teamHeader;
    m_zones[int(OwnerZone::team)].newKey = odk::teamNew;
    m_zones[int(OwnerZone::automation)].headerKey = odk::automationHeader;
    m_zones[int(OwnerZone::automation)].newKey = odk::automationNew;
    m_liveRefresh = new core::WindowedRefresh(kRealtimeWindowMs, [this] { m_container.invalidate(ownerDashboardBundleProvider); }, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_desktop = isDesktop();
    m_placeholder = ownerDashboardShimmer(m_desktop);
    column->addWidget(m_placeholder);

    OwnerActivationTour::Options tour;
    tour.targetKey = odk::checklist;
    tour.openStep = [this](const QString& id) { _handleOnboardingStep(id); };
    tour.reload = [this] { _loadAll(true); };
    tour.held = [this] {
        if (m_loading) return true;
        for (const OwnerZoneState& z : m_zones)
            if (z.coachStep) return true;
        return false;
    };
    tour.building = [this] { return !m_pendingParts.isEmpty(); };
    m_tour = new OwnerActivationTour(*this, m_container, std::move(tour));

    QPointer<OwnerDashboardScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->_syncGymContext();
        self->_loadAll(false);
    });
    _subscribeToChanges();
    // A new value of the bundle (after any invalidation) is applied.
    m_container.listen(ownerDashboardBundleProvider, this, [self](const core::AsyncValue<QJsonObject>& v) {
        if (!self || v.isLoading() || v.hasError() || !v.hasValue()) return;
        QTimer::singleShot(0, self, [self] {
            if (self) self->_loadAll(false);
        });
    });
    m_container.listen(ownerGymsProvider, this, [self](const QList<GymInfo>&) {
        if (self) self->rebuildSwitcher();
    });
    m_container.listen(activeGymIdProvider, this, [self](const std::optional<QString>&) {
        if (self) self->rebuildSwitcher();
    });
    // "Continua tour" follows the tour's state.
    m_container.listen(onboardingTourProvider, this, [self](const TourState& s) {
        if (!self || self->m_loading || self->m_tourSyncing || !self->m_bundle.showsChecklist()) return;
        const bool shown = s.firstIncompleteId().has_value();
        auto* chip = self->findChild<QWidget*>(QStringLiteral("onboardingContinueTour"));
        if (shown != (chip != nullptr)) self->rebuild();
    });
}

OwnerDashboardScreen::~OwnerDashboardScreen() {
    for (auto& overlay : m_coach)
        if (overlay) delete overlay.data();
}

bool OwnerDashboardScreen::isDesktop() const { return WindowMetrics::logicalWidth(window()) >= kDesktopMin; }

OnboardingSpotlight* OwnerDashboardScreen::spotlight() const { return m_tour ? m_tour->spotlight() : nullptr; }

OnboardingCoachOverlay* OwnerDashboardScreen::coachOverlay(OwnerZone zone) const { return m_coach[int(zone)].data(); }

// --- gym context and loading --------------------------------------------------------------

std::optional<QString> OwnerDashboardScreen::currentGymIdOf(const QList<GymInfo>& gyms, const std::optional<QString>& active,
                                                            const std::optional<User>& user) {
    if (active)
        for (const GymInfo& g : gyms)
            if (g.id == *active) return active;
    if (user)
        for (const GymInfo& g : gyms)
            if (g.id == user->id) return user->id;
    if (!gyms.isEmpty()) return gyms.first().id;
    return std::nullopt;
}

std::optional<QString> OwnerDashboardScreen::_currentGymId() const {
    return currentGymIdOf(m_container.read(ownerGymsProvider), m_container.read(activeGymIdProvider),
                          m_container.read(currentUserProvider));
}

void OwnerDashboardScreen::_syncGymContext() { syncOwnerGymContext(m_container); }

QCoro::Task<void> OwnerDashboardScreen::_loadAll(bool forceRefresh) {
    QPointer<OwnerDashboardScreen> self(this);
    runOwnerDashboardLoadHooks(*this);
    const quint64 ticket = ++m_loadsStarted;
    core::ProviderContainer& c = m_container;
    if (forceRefresh) c.invalidate(ownerDashboardBundleProvider);
    std::optional<QJsonObject> json;
    try {
        QCoro::Task<QJsonObject> read = c.future(ownerDashboardBundleProvider);
        json = co_await std::move(read);
    } catch (...) {
        core::logLine(QStringLiteral("[OwnerDashboard] bundle not loaded: ") + http::errorTextForLog(std::current_exception()));
    }
    if (!self) co_return;
    // A newer load already showed its bundle: this older answer is dropped.
    if (ticket < m_newestApplied) co_return;
    if (!json || !applyBundleJson(*json)) {
        if (m_loading) {
            m_loading = false;
            rebuild();
        }
        co_return;
    }
    m_newestApplied = ticket;
}

bool OwnerDashboardScreen::applyBundleJson(const QJsonObject& json) {
    std::optional<OwnerDashboardBundle> parsed;
    try {
        parsed = OwnerDashboardBundle::fromJson(json);
    } catch (const json::JsonTypeError& e) {
        core::logLine(QStringLiteral("[OwnerDashboard] bundle not applied: ") + e.message());
        return false;
    }
    if (!m_loading && json == m_appliedJson) {
        // The same bundle again: nothing to lay out; the tour hears the steps anyway.
        m_tour->feed(OwnerChecklist::fromSteps(m_bundle.steps));
        return true;
    }
    m_appliedJson = json;
    apply(*parsed);
    return true;
}

void OwnerDashboardScreen::apply(const OwnerDashboardBundle& bundle) {
    // The chart moves from the figures on screen to the new ones (a gym
    // switch starts afresh).
    const QString gym = _currentGymId().value_or(QString());
    m_previousHistory = m_shownGymId == gym ? m_bundle.revenueHistory : QList<RevenueMonth>{};
    m_shownGymId = gym;
    m_bundle = bundle;
    m_loading = false;
    ++m_applied;
    // The tour has the steps before the page is laid out, so the checklist
    // is built with the tour's chip as it stands (the tour's listener would
    // otherwise lay the whole page out again in the same turn).
    const OwnerChecklist checklist = OwnerChecklist::fromSteps(m_bundle.steps);
    m_tourSyncing = true;
    m_tour->syncSteps(checklist);
    m_tourSyncing = false;
    if (updateInPlace()) updateCoachOverlays();
    else rebuild();
    m_tour->feed(checklist);
}

void OwnerDashboardScreen::reloadSoon() { _loadAll(true); }

// --- live refresh ----------------------------------------------------------------------------

void OwnerDashboardScreen::_subscribeToChanges() {
    using platform::RealtimeBinding;
    const QString insert = QStringLiteral("INSERT");
    const QList<RealtimeBinding> bindings{{insert, QStringLiteral("client_profile"), {}},
                                          {insert, QStringLiteral("client_subscriptions"), {}},
                                          {insert, QStringLiteral("appointments"), {}},
                                          {insert, QStringLiteral("payments"), {}}};
    QPointer<OwnerDashboardScreen> self(this);
    // Without the channel the page works without live refresh.
    m_channel = subscribeLiveChannel(m_container, QStringLiteral("owner-dashboard"), bindings, [self] {
        if (self) self->_debouncedRefresh();
    }, QStringLiteral("[OwnerDashboard]"));
}

void OwnerDashboardScreen::_debouncedRefresh() { m_liveRefresh->event(); }

// --- layout ------------------------------------------------------------------------------------

void OwnerDashboardScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const bool desktop = isDesktop();
    if (desktop != m_desktop) {
        m_desktop = desktop;
        rebuild();
    }
    placeOverlays();
}

void OwnerDashboardScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    const bool desktop = isDesktop();
    if (desktop != m_desktop) {
        m_desktop = desktop;
        rebuild();
    }
    placeOverlays();
}

void OwnerDashboardScreen::rebuild() {
    if (m_loading) return;
    m_desktop = isDesktop();
    const QString bodyName = QStringLiteral("owner-dash-body-") + (m_desktop ? QStringLiteral("desktop") : QStringLiteral("mobile"));
    if (m_placeholder) {
        ui::discard(m_placeholder);
        m_placeholder = nullptr;
    }
    // A change of layout starts a fresh body at the top.
    const bool fresh = ensurePageScrollBody(
        this, m_scroll, m_pull, bodyName,
        [this] {
            auto* content = new QWidget();
            content->setObjectName(QStringLiteral("ownerDashboardContent"));
            // It draws nothing of its own and grows at its end as the zones
            // come in: a resize draws only what it uncovers, not every part
            // in view again (what moves is drawn again where it goes).
            content->setAttribute(Qt::WA_StaticContents);
            m_content = new QVBoxLayout(content);
            return content;
        },
        [this] { return _loadAll(true); });  // the pull goes with the page
    // The bar stands from the start: the zones that come in after the first
    // paint, and the page growing past the window with them, never narrow
    // the page and lay it all out again (a short page pulls to refresh too).
    if (fresh) m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The same body built again in place keeps its place (the new widgets show,
    // and give the page its height, in the next turn).
    std::optional<ui::ScrollKeeper> keep;
    if (!fresh) keep.emplace(m_scroll);
    ui::clear(m_content);
    // On compact windows the console's bottom bar floats over the page's end.
    if (m_desktop) ui::padding(m_content, 32);
    else ui::padding(m_content, 16, 16, 16, AppBottomNav::kPageEndRoom);
    m_content->setSpacing(0);

    // The first layout (and one again before its turns are over, as when the
    // checklist's tour chip follows the steps just fed to the tour): the
    // title, the banner and the checklist first; the zones under them come
    // in the next turns, in the order they stand (wide: the operations with
    // the team beside them, then the products and the automation).
    const bool staged = m_fullBuilds == 0 || !m_pendingParts.isEmpty();
    ++m_fullBuilds;
    ++m_layoutTicket;
    m_builtDesktop = m_desktop;
    m_pendingParts.clear();
    const QList<Part> later = !staged    ? QList<Part>{}
                              : m_desktop ? QList<Part>{operationsPart, teamPart, productsPart, automationPart}
                                          : QList<Part>{operationsPart, productsPart, teamPart, automationPart};
    for (int i = 0; i < partCount; ++i) {
        const Part part = Part(i);
        m_parts[i].source = partSource(part);
        m_parts[i].view = later.contains(part) ? nullptr : buildPart(part);
    }
    m_pendingParts = later;

    m_content->addWidget(m_parts[topPart].view);
    m_content->addSpacing(px(m_desktop ? 24 : 20));
    for (Part part : {bannerPart, checklistPart})
        if (QWidget* view = m_parts[part].view) {
            m_content->addWidget(view);
            m_content->addSpacing(px(20));
        }

    QWidget* operations = m_parts[operationsPart].view;
    QWidget* team = m_parts[teamPart].view;
    QWidget* products = m_parts[productsPart].view;
    QWidget* automation = m_parts[automationPart].view;
    auto* grid = new QWidget();
    grid->setAttribute(Qt::WA_StaticContents);  // as the content: a zone put in draws itself only
    auto* gridColumn = new QVBoxLayout(grid);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    ui::spacing(gridColumn, 24);
    if (m_desktop) {
        grid->setObjectName(QStringLiteral("owner-grid-desktop"));
        if (operations) gridColumn->addLayout(topZonesRow(operations, team));
        for (QWidget* zone : {products, automation})
            if (zone) gridColumn->addWidget(zone);
    } else {
        grid->setObjectName(QStringLiteral("owner-grid-mobile"));
        for (QWidget* zone : {operations, products, team, automation})
            if (zone) gridColumn->addWidget(zone);
    }
    m_content->addWidget(grid);
    m_content->addStretch();
    m_zonesColumn = gridColumn;
    keep.reset();
    updateCoachOverlays();
    // Staged, the checklist's steps (most of what the layout's turn built)
    // come in a turn of their own after the page's first paint: the body's
    // first show lays out and draws the title and the checklist's heading
    // only. The first zone then waits for the steps' own paint.
    QWidget* steps = staged && m_parts[checklistPart].view
                         ? m_parts[checklistPart].view->findChild<QWidget*>(QStringLiteral("onboardingStepsBox"))
                         : nullptr;
    if (steps) showStepsInTurn(m_scroll->widget(), steps);
    else if (!m_pendingParts.isEmpty()) queuePendingPart(m_scroll->widget());
}

// The checklist's steps, held hidden in the layout's turn, are shown (laid
// out, put in the Tab order and read by a screen reader where they stand)
// in the turn after the page's content painted; the pending zones follow
// their paint.
void OwnerDashboardScreen::showStepsInTurn(QWidget* content, QWidget* steps) {
    steps->hide();
    const QPointer<OwnerDashboardScreen> self(this);
    const QPointer<QWidget> held(steps);
    const quint64 ticket = m_layoutTicket;
    ui::afterNextPaintOf(content, this, [self, held, ticket] {
        if (!self || self->m_layoutTicket != ticket) return;
        if (held) held->show();
        if (!self->m_pendingParts.isEmpty()) self->queuePendingPart(held);
    });
}

// The next pending part is built in the turn after the page painted what
// was just built (a call queued for the next turn would run in the same pass
// of the event loop as the paint asked for in this one: one long stretch of
// the UI thread). After the layout, the wait is for a paint of the page's
// content itself (`content`, or of the checklist's steps drawn after it): a
// paint of the window that leaves it out, as the side bar's while the new
// body shows in the next turn, does not count.
// After a part, shown in its turn, the window's next paint shows it.
void OwnerDashboardScreen::queuePendingPart(QWidget* content) {
    const QPointer<OwnerDashboardScreen> self(this);
    const quint64 ticket = m_layoutTicket;
    auto run = [self, ticket] {
        if (self && self->m_layoutTicket == ticket) self->buildPendingPart();
    };
    if (content) ui::afterNextPaintOf(content, this, std::move(run));
    else ui::afterNextPaint(this, std::move(run));
}

// A zone under the top row, built from the bundle shown now and put after
// the zones already standing (the pending ones come in the order they stand).
void OwnerDashboardScreen::buildPendingPart() {
    if (m_pendingParts.isEmpty() || !m_zonesColumn) return;
    const Part part = m_pendingParts.takeFirst();
    const QScopedValueRollback<bool> inTurns(m_buildingInTurns, true);
    m_parts[part].source = partSource(part);
    m_parts[part].view = buildPart(part);
    QList<QWidget*> built{m_parts[part].view};
    // Wide, the team stands beside the operations: the two come in one turn.
    if (part == operationsPart && m_builtDesktop && !m_pendingParts.isEmpty() && m_pendingParts.first() == teamPart) {
        m_pendingParts.removeFirst();
        m_parts[teamPart].source = partSource(teamPart);
        m_parts[teamPart].view = buildPart(teamPart);
        built << m_parts[teamPart].view;
        if (built.first()) m_zonesColumn->addLayout(topZonesRow(built.first(), built.last()));
    } else if (built.first()) {
        m_zonesColumn->addWidget(built.first());
    }
    // Shown (sized and laid out) in this turn: the turn that paints it does
    // nothing else (Qt would show it in the next turn, the one that paints).
    for (QWidget* view : built)
        if (view) view->show();
    updateCoachOverlays();
    // Wide, the team beside the operations is drawn in the turn after the
    // paint that draws the operations (one paint of both was one long
    // stretch), and the next zone waits for the team's own paint. The wait
    // is asked for before the team's paints are held back, so that a paint
    // held back does not count as the team's.
    QWidget* team = built.size() == 2 ? built.last() : nullptr;
    if (!m_pendingParts.isEmpty()) queuePendingPart(team);
    if (team) ui::paintInTurns(this, {team});
}

// The wide grid's first row: two parts the operations, one part the team.
QHBoxLayout* OwnerDashboardScreen::topZonesRow(QWidget* operations, QWidget* team) {
    auto* row = new QHBoxLayout();
    ui::spacing(row, 24);
    row->addWidget(operations, 2, Qt::AlignTop);
    if (team) row->addWidget(team, 1, Qt::AlignTop);
    return row;
}

namespace {

QJsonArray ownerDashObjects(const QList<QJsonObject>& list) {
    QJsonArray out;
    for (const QJsonObject& o : list) out.append(o);
    return out;
}

}  // namespace

// What of the bundle a part shows (the operations zone follows every figure in place).
QJsonArray OwnerDashboardScreen::partSource(Part part) const {
    const OwnerDashboardBundle& b = m_bundle;
    switch (part) {
    case topPart:
        return QJsonArray{b.gymName};
    case bannerPart:
        return QJsonArray{ownerDashObjects(b.pendingTrainers)};
    case checklistPart: {
        QJsonArray steps;
        for (const OnboardingStep& step : b.steps) steps.append(QJsonArray{step.key, step.label, step.icon, step.done});
        return QJsonArray{steps, b.completed, b.total, ownerDashObjects(b.plans)};
    }
    case operationsPart:
        return {};
    case teamPart:
        return QJsonArray{ownerDashObjects(b.trainers), ownerDashObjects(b.commissions), ownerDashObjects(b.pendingTrainers)};
    case productsPart:
        return QJsonArray{ownerDashObjects(b.plans), ownerDashObjects(b.offers), ownerDashObjects(b.trainers),
                          b.defaultIvaRate ? QJsonValue(*b.defaultIvaRate) : QJsonValue(), b.pricesIncludeIva};
    case automationPart:
        return QJsonArray{ownerDashObjects(b.templates), ownerDashObjects(b.messageLog), ownerDashObjects(b.activityFeed)};
    case partCount:
        break;
    }
    return {};
}

// A part's view, or none when the part has nothing to show (or nobody registered its zone).
QWidget* OwnerDashboardScreen::buildPart(Part part) {
    QPointer<OwnerDashboardScreen> self(this);
    switch (part) {
    case topPart:
        return buildTop();
    case bannerPart:
        return m_bundle.pendingTrainers.isEmpty() ? nullptr : buildOwnerDashboardZone(OwnerZone::pendingBanner, *this);
    case checklistPart:
        return m_bundle.showsChecklist() ? buildChecklist() : nullptr;
    case operationsPart:
        return buildOperationsZone(
            *this, [self] { if (self) self->openCurrentMonth(); }, [self] { if (self) self->openRevenueHistory(); },
            std::exchange(m_previousHistory, {}));
    case teamPart:
        return buildOwnerDashboardZone(OwnerZone::team, *this);
    case productsPart:
        return buildOwnerDashboardZone(OwnerZone::products, *this);
    case automationPart:
        return buildOwnerDashboardZone(OwnerZone::automation, *this);
    case partCount:
        break;
    }
    return nullptr;
}

QWidget* OwnerDashboardScreen::buildChecklist() {
    OnboardingChecklistActions actions;
    actions.collapsed = m_checklistCollapsed;
    actions.animateToggle = std::exchange(m_checklistToggled, false);
    actions.showContinueTour = m_container.read(onboardingTourProvider).firstIncompleteId().has_value();
    QPointer<OwnerDashboardScreen> self(this);
    actions.toggle = [self] {
        if (self) self->setChecklistCollapsed(!self->m_checklistCollapsed);
    };
    actions.continueTour = [self] {
        if (self) self->continueTour();
    };
    actions.skipImport = [self] {
        if (self) self->skipImportStep();
    };
    actions.configure = [self](const QString& key) {
        if (self) self->_handleOnboardingStep(key);
    };
    if (ownerPlanTemplatesAction())
        actions.createPlanTemplates = [self] {
            if (self && ownerPlanTemplatesAction()) ownerPlanTemplatesAction()(*self);
        };
    QWidget* checklist = buildOnboardingChecklist(m_bundle, actions);
    ViewKeys::tag(checklist, odk::checklist);
    return checklist;
}

// The registered zone a part shows (none: a part of the page's own).
std::optional<OwnerZone> OwnerDashboardScreen::zoneOfPart(Part part) {
    switch (part) {
    case teamPart: return OwnerZone::team;
    case productsPart: return OwnerZone::products;
    case automationPart: return OwnerZone::automation;
    default: return std::nullopt;
    }
}

bool OwnerDashboardScreen::updateInPlace() {
    if (m_loading || !m_content || !m_scroll || isDesktop() != m_builtDesktop) return false;
    // A part that comes or goes moves the others: the page is laid out afresh.
    if (m_bundle.pendingTrainers.isEmpty() == bool(m_parts[bannerPart].view)) {
        if (m_bundle.pendingTrainers.isEmpty()) return false;
        // Nobody registered the banner: it stays away.
        if (QWidget* banner = buildOwnerDashboardZone(OwnerZone::pendingBanner, *this)) {
            delete banner;
            return false;
        }
    }
    if (m_bundle.showsChecklist() != bool(m_parts[checklistPart].view)) return false;
    if (!m_parts[operationsPart].view && !m_pendingParts.contains(operationsPart)) return false;

    ui::ScrollKeeper keep(m_scroll);
    for (int i = 0; i < partCount; ++i) {
        const Part part = Part(i);
        BuiltPart& built = m_parts[i];
        // Still to come: its turn builds it from the bundle of then.
        if (m_pendingParts.contains(part)) continue;
        if (part == operationsPart) {
            if (updateOperationsZone(built.view, *this, std::exchange(m_previousHistory, {}))) continue;
        } else {
            QJsonArray source = partSource(part);
            if (source == built.source) continue;
            built.source = std::move(source);
            if (!built.view) continue;  // a zone nobody registered, a banner nobody shows
            if (part == topPart) {
                rebuildSwitcher();
                continue;
            }
            // A zone that shows its new share in the widgets it has.
            if (const std::optional<OwnerZone> zone = zoneOfPart(part);
                zone && updateOwnerDashboardZone(*zone, built.view, *this))
                continue;
        }
        // The part is built again where it stands (in the page's column or the zones' grid).
        QWidget* holder = built.view->parentWidget();
        QLayout* layout = holder ? holder->layout() : nullptr;
        if (!layout) return false;
        QWidget* fresh = buildPart(part);
        if (!fresh) return false;
        QLayoutItem* was = layout->replaceWidget(built.view, fresh);
        if (!was) {
            delete fresh;
            return false;
        }
        delete was;
        ui::discard(built.view);
        built.view = fresh;
    }
    return true;
}

QWidget* OwnerDashboardScreen::buildTop() {
    auto* top = new QWidget();
    top->setObjectName(QStringLiteral("ownerDashboardTop"));
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(4));
    if (m_desktop) {
        ui::TextStyle caption = ui::TextStyle::of(12, 600, ClientColors::textSecondary());
        caption.letterSpacing = 1.2;
        caption.upperCase = true;
        column->addWidget(ui::text(QStringLiteral("Dashboard"), caption));
    }
    m_switcherSlot = new QWidget();
    auto* slot = new QHBoxLayout(m_switcherSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_switcherSlot);
    rebuildSwitcher();
    return top;
}

void OwnerDashboardScreen::rebuildSwitcher() {
    if (!m_switcherSlot) return;
    auto* slot = static_cast<QHBoxLayout*>(m_switcherSlot->layout());
    ui::clear(slot);
    if (!m_desktop) slot->addStretch();
    m_switcher = _buildGymSwitcher();
    slot->addWidget(m_switcher);
    slot->addStretch();
}

QWidget* OwnerDashboardScreen::_buildGymSwitcher() {
    const QList<GymInfo> gyms = m_container.read(ownerGymsProvider);
    const std::optional<QString> active = m_container.read(activeGymIdProvider);
    QString title = m_bundle.gymName;
    if (!gyms.isEmpty()) {
        const GymInfo* gym = &gyms.first();
        for (const GymInfo& g : gyms)
            if (active && g.id == *active) gym = &g;
        if (!gym->name.isEmpty()) title = gym->name;
    }
    QPointer<OwnerDashboardScreen> self(this);
    auto* button = new GymSwitcherButton(title, [self] {
        if (self) showGymSwitcherSheet(self, self->m_container);
    });
    button->setToolTip(gyms.size() < 2 ? QStringLiteral("Le tue palestre") : QStringLiteral("Cambia palestra"));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    ui::spacing(row, 6);
    row->addWidget(new GymTitleText(title));
    row->addWidget(new AppGlyphIcon(AppIcons::chevronDown, 20, AppColors::primary()));
    if (gyms.size() > 1) {
        TintedBox::Look look;
        look.fill = ownerDashAlpha(AppColors::primary(), 0.15);
        look.radius = 999;
        auto* pill = new TintedBox(look);
        pill->setObjectName(QStringLiteral("ownerGymCount"));
        auto* p = new QHBoxLayout(pill);
        ui::padding(p, 8, 2, 8, 2);
        p->addWidget(ui::text(QString::number(gyms.size()), ui::TextStyle::of(11, 800, AppColors::primary())));
        row->addWidget(pill);
    }
    return button;
}

void OwnerDashboardScreen::setChecklistCollapsed(bool collapsed) {
    if (collapsed == m_checklistCollapsed) return;
    m_checklistCollapsed = collapsed;
    m_checklistToggled = true;
    rebuild();
}

void OwnerDashboardScreen::placeOverlays() {
    for (auto& overlay : m_coach) {
        if (!overlay) continue;
        overlay->setGeometry(rect());
        overlay->raise();
        if (overlay->card()) overlay->card()->raise();
    }
    if (m_tour) m_tour->placeOverlay();
}

// --- sheets --------------------------------------------------------------------------------------

void OwnerDashboardScreen::openCurrentMonth() { showCurrentMonthSheet(*this); }

void OwnerDashboardScreen::openRevenueHistory() { showRevenueHistorySheet(*this); }

// --- zones and coach marks --------------------------------------------------------------------------

OwnerZoneState& OwnerDashboardScreen::zoneState(OwnerZone zone) { return m_zones[int(zone)]; }

void OwnerDashboardScreen::toggleZone(OwnerZone zone) {
    OwnerZoneState& z = m_zones[int(zone)];
    z.collapsed = !z.collapsed;
    z.toggled = true;
    const bool moveOn = z.coachStep == 0 && !z.collapsed;
    if (moveOn) z.coachStep = 1;
    rebuild();
    if (moveOn) {
        QPointer<OwnerDashboardScreen> self(this);
        const QString key = z.newKey;
        QTimer::singleShot(0, this, [self, key] {
            if (self) self->scrollToKey(key, 0.2, 400);
        });
    }
}

void OwnerDashboardScreen::coachCreatePressed(OwnerZone zone) {
    m_zones[int(zone)].coachStep.reset();
    updateCoachOverlays();
}

void OwnerDashboardScreen::startCoachMark(OwnerZone zone) {
    OwnerZoneState& z = m_zones[int(zone)];
    z.coachStep = z.collapsed ? 0 : 1;
    updateCoachOverlays();
    QPointer<OwnerDashboardScreen> self(this);
    const QString key = *z.coachStep == 0 ? z.headerKey : z.newKey;
    QTimer::singleShot(0, this, [self, key] {
        if (self) self->scrollToKey(key, 0.15, 400);
    });
}

void OwnerDashboardScreen::updateCoachOverlays() {
    // Stacked in the order Products, Team, Automation.
    for (OwnerZone zone : {OwnerZone::products, OwnerZone::team, OwnerZone::automation}) {
        OwnerZoneState& z = m_zones[int(zone)];
        QPointer<OnboardingCoachOverlay>& overlay = m_coach[int(zone)];
        if (m_loading || !z.coachStep) {
            if (overlay) delete overlay.data();
            continue;
        }
        const QString key = *z.coachStep == 0 ? z.headerKey : z.newKey;
        if (!overlay) {
            QPointer<OwnerDashboardScreen> self(this);
            overlay = new OnboardingCoachOverlay(key, *z.coachStep, coachMarkTexts(zone),
                                                 [self, zone] {
                                                     if (!self) return;
                                                     self->m_zones[int(zone)].coachStep.reset();
                                                     self->updateCoachOverlays();
                                                     self->m_container.notifier(onboardingTourProvider).dismiss();
                                                 },
                                                 this);
            overlay->setGeometry(rect());
            overlay->show();
        } else {
            overlay->setStep(*z.coachStep, key);
        }
    }
    placeOverlays();
}

void OwnerDashboardScreen::scrollToKey(const QString& key, double alignment, int ms) {
    ownerDashScrollTo(m_scroll, ViewKeys::find(key), alignment, ms);
}

// --- onboarding steps --------------------------------------------------------------------------------

QCoro::Task<void> OwnerDashboardScreen::_handleOnboardingStep(QString key) {
    QPointer<OwnerDashboardScreen> self(this);
    core::ProviderContainer& c = m_container;
    std::optional<QString> section;
    if (key == QLatin1String("gym_identity") || key == QLatin1String("welcome_msg")) section = QStringLiteral("palestra");
    else if (key == QLatin1String("fiscal")) section = QStringLiteral("fiscale");
    else if (key == QLatin1String("payment_mode")) section = QStringLiteral("payment_mode");
    else if (key == QLatin1String("import_clients")) section = QStringLiteral("import");
    if (section) {
        QCoro::Task<void> settings = openOwnerSettings(this, c, section);
        co_await std::move(settings);
    } else if (key == QLatin1String("strutture") || key == QLatin1String("crm_tour")) {
        const bool facilities = key == QLatin1String("strutture");
        QVariantMap values{{QStringLiteral("guidedTour"), true}};
        if (facilities) values.insert(QStringLiteral("showTitle"), true);
        QWidget* pageView = surfacePage(facilities ? QStringLiteral("OwnerFacilitiesScreen") : QStringLiteral("OwnerCrmScreen"),
                                        facilities ? QStringLiteral("Strutture") : QStringLiteral("CRM"), values, c);
        const AppRoute route = AppAnim::pageRoute(pageView);
        QCoro::Task<std::optional<QVariant>> shown = presentRoute(rootNavigator(), route);
        co_await std::move(shown);
    } else if (key == QLatin1String("community_banner")) {
        if (core::Navigator* root = rootNavigator())
            if (core::Router* router = root->router()) router->go(QStringLiteral("/owner/community"));
        QTimer::singleShot(0, qApp, [&c] { bumpTick(c, pendingBannerTourProvider); });
    } else if (key == QLatin1String("plans")) {
        startCoachMark(OwnerZone::products);
        co_return;
    } else if (key == QLatin1String("staff")) {
        startCoachMark(OwnerZone::team);
        co_return;
    } else if (key == QLatin1String("automations")) {
        startCoachMark(OwnerZone::automation);
        co_return;
    }
    if (!self) co_return;
    QCoro::Task<void> reload = self->_loadAll(true);
    co_await std::move(reload);
}

QCoro::Task<void> OwnerDashboardScreen::skipImportStep() {
    QCoro::Task<void> skip = m_tour->skipStep(QStringLiteral("import_clients"));
    co_await std::move(skip);
}

QCoro::Task<void> OwnerDashboardScreen::continueTour() {
    QPointer<OwnerDashboardScreen> self(this);
    QCoro::Task<void> start = m_container.notifier(onboardingTourProvider).start();
    co_await std::move(start);
    if (!self) co_return;
    self->scrollToKey(odk::checklist, 0.1, 300);
}

namespace {

const bool ownerDashboardRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("OwnerDashboardScreen"),
                               [](const PageArgs& args) -> QWidget* { return new OwnerDashboardScreen(args.container); });
    return true;
}();

}  // namespace
