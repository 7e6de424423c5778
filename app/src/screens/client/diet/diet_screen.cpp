/*
 * Shows the diet page in one of five forms (loading, error, setup, desktop, mobile) and runs the
 * dialogs and the meal scan that start from it. Provider changes and resizes lead to rebuild(),
 * which reads the profile, picks the form and calls its show function; that one builds a widget
 * and hands it to setScrollContent(), which swaps the page and gives the scroll position back.
 * m_shown names the current form, and several paths rely on it to skip or force a build. Nothing
 * is built before the first resize, as the width decides between desktop and mobile. Coroutines
 * that use the page after a wait copy m_alive first, because the page may be gone by then.
 */
#include "screens/client/diet/diet_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "screens/client/workout/plan_share_flows.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/diet_notifier.h"
#include "providers/follow_providers.h"
#include "providers/intent_providers.h"
#include "providers/unread_counters.h"
#include "screens/client/diet/diet_desktop_view.h"
#include "screens/client/diet/diet_onboarding_wizard.h"
#include "screens/client/diet/diet_preferences_wizard.h"
#include "screens/client/diet/diet_mobile_day_view.h"
#include "screens/shell/page_registry.h"
#include "services/client_service.h"
#include "utils/barcode_reader.h"
#include "utils/scan_numbers.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/after_paint.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/media/camera_scanner.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/diet/analysing_overlay.h"
#include "widgets/diet/diet_goal_card.h"
#include "widgets/diet/diet_surfaces.h"
#include "widgets/diet/diet_visuals.h"
#include "widgets/diet/food_search_sheet.h"
#include "widgets/diet/saved_diets_sheet.h"
#include "widgets/home_hero.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/skeleton.h"
#include "widgets/shell/surface_views.h"
#include "widgets/visibility_detector.h"
#include "widgets/wheel_pull_refresh.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

namespace {

// Kept for the whole run of the program and not per page: the entrance plays for the first page
// that has content, and pages made later start with their panels in place.
bool g_dietEntrancePlayed = false;

constexpr double kDonutStroke = 11;
constexpr double kDonutGap = 0.14;

// A widget with a bare vertical layout. Callers cast layout() to QVBoxLayout unchecked, so it has
// to remain one.
QWidget* dietColumn(QWidget* parent = nullptr) {
    auto* w = new QWidget(parent);
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return w;
}

int dietWhole(double v) { return json::clampToInt(v); }

// The meal icon in a tinted circle.
class SetupBadge : public QWidget {
public:
    SetupBadge() { setFixedSize(px(64), px(64)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor tint = AppColors::primary();
        tint.setAlphaF(ClientColors::isLight() ? 0.12 : 0.18);
        p.setBrush(tint);
        p.drawEllipse(QRectF(rect()));
        // The icon is 30 wide in a circle of 64, which leaves 17 on each side before scaling.
        const double s = pxF(30);
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), AppIcons::salad, AppColors::primary());
    }
};

}  // namespace

// --- the donut ------------------------------------------------------------------------

DietMacroDonut::DietMacroDonut(QList<Segment> segments, QWidget* child, QWidget* parent)
    : QWidget(parent), m_segments(std::move(segments)), m_child(child) {
    setObjectName(QStringLiteral("dietMacroDonut"));
    setFixedSize(px(112), px(112));
    // The donut takes the child as its own and resizeEvent() stretches it over the full square, so
    // the child has to centre its content itself to land in the hole.
    if (m_child) m_child->setParent(this);
}

void DietMacroDonut::setSegments(QList<Segment> segments) {
    m_segments = std::move(segments);
    update();
}

// Turns grams into shares of energy, at 4 kcal per gram of protein and carbohydrate and 9 per gram
// of fat. For 150, 200 and 60 g that is 600 + 800 + 540 = 1940 kcal, so the shares are about 0.31,
// 0.41 and 0.28. With no grams the list is empty, which avoids a division by zero and makes
// paintEvent() draw the plain ring.
QList<DietMacroDonut::Segment> DietMacroDonut::segmentsFor(int protein, int carbs, int fat) {
    const double e = 4.0 * protein + 4.0 * carbs + 9.0 * fat;
    if (e <= 0) return {};
    return {{4.0 * protein / e, AppColors::primary()}, {4.0 * carbs / e, diet_ink::success()}, {9.0 * fat / e, diet_ink::warning()}};
}

// Lays the shares around the circle in radians, clockwise from twelve o'clock (-pi/2). The gaps
// are taken off the circle first and the rest is split by share, so shares that add up to 1 close
// the ring exactly. Two halves: 2 pi - 0.28 is about 6.00, so each arc sweeps about 3.00 and is
// followed by a gap of 0.14.
QList<DietMacroDonut::Arc> DietMacroDonut::arcsFor(const QList<Segment>& segments) {
    QList<Segment> shown;
    // A share of 0.1 % or less is left out, or it would claim a gap of its own around an arc too
    // thin to see.
    for (const Segment& s : segments)
        if (s.fraction > 0.001) shown.append(s);
    QList<Arc> arcs;
    if (shown.isEmpty()) return arcs;
    // A single segment gets no gap, so that it forms a closed ring.
    const double gap = shown.size() >= 2 ? kDonutGap : 0.0;
    const double available = 2 * std::numbers::pi - gap * shown.size();
    double angle = -std::numbers::pi / 2;
    for (const Segment& s : shown) {
        const double sweep = s.fraction * available;
        // Starting half a gap in centres the gap between the last and the first arc on twelve
        // o'clock.
        arcs.append({angle + gap / 2, sweep, s.color});
        angle += sweep + gap;
    }
    return arcs;
}

QSize DietMacroDonut::sizeHint() const { return QSize(px(112), px(112)); }

void DietMacroDonut::resizeEvent(QResizeEvent*) {
    if (m_child) m_child->setGeometry(rect());
}

void DietMacroDonut::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double stroke = pxF(kDonutStroke);
    // The pen is centred on its path, so the circle is drawn in by half a stroke; otherwise the
    // outer half would be cut off at the widget's edge.
    const QRectF area = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    const QList<Arc> arcs = arcsFor(m_segments);
    // No energy at all: a faint full ring keeps the donut's place.
    if (arcs.isEmpty()) {
        p.setPen(QPen(ClientColors::fg(0.08), stroke, Qt::SolidLine, Qt::FlatCap));
        p.drawEllipse(area);
        return;
    }
    for (const Arc& a : arcs) {
        p.setPen(QPen(a.color, stroke, Qt::SolidLine, Qt::FlatCap));
        // Qt's angles run counter-clockwise in sixteenths of a degree.
        p.drawArc(area, int(std::lround(-a.start * 180 / std::numbers::pi * 16)),
                  int(std::lround(-a.sweep * 180 / std::numbers::pi * 16)));
    }
}

// --- the page ----------------------------------------------------------------------------

DietScreen::DietScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)) {
    setObjectName(QStringLiteral("dietScreen"));
    // Qt counts Monday as 1 and Sunday as 7; the page uses 0 to 6. The day comes from the
    // container's clock, not straight from the system.
    m_selectedDay = container.clock().now().date().dayOfWeek() - 1;

    m_motion = new HomeMotion(this);
    m_reduce = !AppAnim::enabled();
    m_motion->setReduce(m_reduce);
    // 1.0 means the panels are in place, 0.0 that they wait for playEntranceOnce(). With reduced
    // motion the entrance counts as played at once.
    m_motion->setEntrance(g_dietEntrancePlayed || m_reduce ? 1.0 : 0.0);
    if (m_reduce) g_dietEntrancePlayed = true;
    m_ambient = new HomeAmbient(this, m_motion, kAmbientMs);

    m_scroll = clientPageScroll(this, QStringLiteral("client-diet-scroll"));
    // A rebuilt page grows as its parts are shown and polished, after the
    // turn that put it in: the position it had is given back as the height
    // arrives (a tick in the day must not send the page to its top).
    QScrollBar* bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        // -1 means that no position is waiting to be given back. With 900 waiting, a page that has
        // grown to a maximum of 400 is moved to 400 and goes on waiting; once the maximum reaches
        // 1200 it moves to 900 and the wait ends.
        if (m_keepScroll < 0) return;
        bar->setValue(std::min(m_keepScroll, max));
        if (max >= m_keepScroll) m_keepScroll = -1;
    });
    // A scroll by the user ends the wait, or the page would jump back under their hand as it
    // grows. The setValue() calls made here do not emit this signal.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this](int) { m_keepScroll = -1; });
    m_pull = new WheelPullRefresh(m_scroll, this, [this] { refresh(); });

    m_visibility = new VisibilityDetector(this, [this](double f) { _onVisibility(f); });
    m_visibility->setObjectName(QStringLiteral("client-diet-visibility"));

    // The listeners queue a rebuild instead of running it, so providers that change in the same
    // turn cost one rebuild together.
    auto later = [this] { scheduleRebuild(); };
    container.listen(clientDataProvider, this, [later](const core::AsyncValue<ClientProfile>&) { later(); });
    container.listen(dietNotifierProvider, this, [later](const core::AsyncValue<DietProgress>&) { later(); });
    container.listen(dietSimplifiedProvider, this, [later](bool) { later(); });
    // Taken from the event loop: the navigation that asked for it finishes first.
    container.listen(pendingMealScanProvider, this, [this](bool pending) {
        if (pending) QTimer::singleShot(0, this, [this] { takePendingScan(); });
    });
}

// Coroutines still waiting hold their own reference to this flag, so they can read it after the
// page is gone.
DietScreen::~DietScreen() { *m_alive = false; }

bool DietScreen::ambientRunning() const { return m_ambient->isRunning(); }
bool DietScreen::entrancePlayed() { return g_dietEntrancePlayed; }
void DietScreen::_resetEntranceForTests() { g_dietEntrancePlayed = false; }
// The width without the window's scale, so that comparisons with kDesktopFrom mean the same at
// each scale: 1500 pixels at a scale of 1.25 count as 1200.
double DietScreen::availableWidth() const { return width() / WindowMetrics::scale(); }

std::optional<ClientProfile> DietScreen::profile() const {
    const core::AsyncValue<ClientProfile> v = m_container.read(clientDataProvider);
    return v.valueOpt();
}

// The live progress wins as soon as it has a value; until then the figures stored in the profile
// fill the page.
DietProgress DietScreen::progress(const ClientProfile& profile) const {
    const core::AsyncValue<DietProgress> live = m_container.read(dietNotifierProvider);
    return live.hasValue() ? live.value() : profile.dietProgress;
}

bool DietScreen::simplified() const {
    // A setting that cannot be read counts as off, which gives the full view and not a failed
    // page.
    try {
        return m_container.read(dietSimplifiedProvider);
    } catch (...) {
        return false;
    }
}

void DietScreen::scheduleRebuild() {
    if (m_rebuildQueued) return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a change that arrives while it runs can queue the next
        // one.
        m_rebuildQueued = false;
        rebuild();
    });
}

// Puts a new page in the scroll area and gives the old position back in two tries: a timer in the
// next turn, then the rangeChanged handler for as long as the page is still too short. It reads
// m_shown for the top margin, so the show functions have to set m_shown before they call it.
void DietScreen::setScrollContent(QWidget* content) {
    // Rebuilt again before the last rebuild had grown high enough: the place
    // still to be given back, not the one the shorter page allowed so far.
    const int keep = m_keepScroll >= 0 ? m_keepScroll : m_scroll->verticalScrollBar()->value();
    // The compact day scrolls below the round icons' band, never under them
    // (a card's corner, its percent pill, would pass under the icons).
    if (layout()) layout()->setContentsMargins(0, m_shown == QLatin1String("mobile") ? px(TopBarInset::of(this)) : 0, 0, 0);
    // Taken out first because QScrollArea::setWidget() deletes the widget it holds at once. The
    // old page may contain the button whose click led here, so it has to live until the event loop
    // runs again.
    QWidget* old = m_scroll->takeWidget();
    m_scroll->setWidget(content);
    ui::clearScrollArea(m_scroll);
    if (old) old->deleteLater();
    m_content = content;
    // At the top there is nothing to give back, and the wait is switched off.
    m_keepScroll = keep > 0 ? keep : -1;
    // Guarded pointers, since the page can be closed before the next turn. If the range is still
    // too small, m_keepScroll stays set and the rangeChanged handler takes over.
    QTimer::singleShot(0, m_scroll, [s = QPointer<QScrollArea>(m_scroll), keep, self = QPointer<DietScreen>(this)] {
        if (!s) return;
        s->verticalScrollBar()->setValue(keep);
        if (self && s->verticalScrollBar()->maximum() >= keep) self->m_keepScroll = -1;
    });
}

// Picks the form in a fixed order: error, loading, setup, then desktop or mobile by width. The
// order matters, because the later checks read a profile that the earlier ones have shown to be
// there.
void DietScreen::rebuild() {
    if (!m_sized) return;
    const core::AsyncValue<ClientProfile> v = m_container.read(clientDataProvider);
    // An error with a reload already running does not count as final here, so the page is not
    // drawn as failed again while the answer is on its way.
    if (v.hasError() && !v.isLoading()) {
        m_lastError = v.errorText();
        showError(m_lastError);
        return;
    }
    if (!v.hasValue()) {
        if (m_shown == QLatin1String("error")) return;  // the retry runs: the error stays until it answers
        showLoading();
        return;
    }
    const ClientProfile& p = v.value();
    const DietProgress prog = progress(p);
    // Setup needs both: onboarding never completed and a calorie target below 1. A client who
    // completed onboarding without a target gets the normal view, and so does one who has a target
    // without having completed it.
    if (!p.onboardingCompletedAt && dietWhole(p.dietProgress.calories.target) < 1) {
        showSetup();
        return;
    }
    const bool wide = availableWidth() > kDesktopFrom;
    // The first wide view is made in the turn after the window's next paint,
    // not in the turn that opened the page (the page, the view's cards and
    // their layout in one turn went over a frame at the large gym). That
    // paint shows the page as the entrance starts, with nothing on it yet.
    if (wide && !m_desktopMadeOnce) {
        // Rebuilds that arrive during the wait return without asking for a second one. Until the
        // callback runs, the page keeps what it shows.
        if (!m_desktopWaits) {
            m_desktopWaits = true;
            ui::afterNextPaint(this, [this] {
                m_desktopWaits = false;
                m_desktopMadeOnce = true;
                rebuild();
            });
            update();  // the page asks for that paint (one shown already may have nothing new to draw)
        }
        return;
    }
    // Reached once there is content to show, so that the single entrance is not spent on the
    // loading, error or setup page.
    playEntranceOnce();
    if (wide) showDesktop(prog, simplified());
    else showMobile(p, prog, simplified());
}

void DietScreen::playEntranceOnce() {
    if (g_dietEntrancePlayed) return;
    g_dietEntrancePlayed = true;
    // On the program's clock; with motion off the panels are in place at once.
    if (!AppAnim::enabled()) {
        m_motion->setEntrance(1.0);
        return;
    }
    m_motion->setEntrance(0.0);
    // The tween starts in the next turn, after the caller has put the panels in at 0.0.
    QTimer::singleShot(0, this, [this] {
        auto* entrance = new ClockTween(this, int(kEntranceMs), [this](double t) { m_motion->setEntrance(t); }, QEasingCurve::Linear);
        entrance->restart();
    });
}

void DietScreen::showLoading() {
    // Further rebuilds during the load leave the running shimmer alone.
    if (m_shown == QLatin1String("loading")) return;
    m_shown = QStringLiteral("loading");
    // The desktop view goes away with the page that holds it, so the pointer is dropped before
    // that page is replaced; showDesktop() and onDayChanged() test it.
    m_desktop = nullptr;
    auto* holder = dietColumn();
    holder->setObjectName(QStringLiteral("dietShimmer"));
    static_cast<QVBoxLayout*>(holder->layout())->setContentsMargins(px(16), px(16 + TopBarInset::of(this)), px(16), px(16));
    holder->layout()->addWidget(dashboardShimmer());
    static_cast<QVBoxLayout*>(holder->layout())->addStretch();
    setScrollContent(holder);
}

// Unlike the loading and setup pages this one is built again at each call, because the error text
// may have changed.
void DietScreen::showError(const QString& text) {
    m_shown = QStringLiteral("error");
    m_desktop = nullptr;
    auto* holder = dietColumn();
    holder->setObjectName(QStringLiteral("dietError"));
    auto* box = static_cast<QVBoxLayout*>(holder->layout());
    box->setContentsMargins(px(32), px(32 + TopBarInset::of(this)), px(32), px(32));
    LoadErrorView::Options look;
    look.icon = AppIcons::warning;
    look.dangerIcon = true;
    look.heading = AppLang::t(QStringLiteral("Errore nel caricamento"));
    look.messageName = QStringLiteral("dietErrorText");
    look.retryName = QStringLiteral("dietRetry");
    auto* failed = new LoadErrorView(text, look, holder);
    // Marking the profile stale is enough: the listener set up in the constructor queues the
    // rebuild when the state changes.
    connect(failed, &LoadErrorView::retryRequested, this, [this] { m_container.invalidate(clientDataProvider); });
    box->addWidget(failed, 1);
    setScrollContent(holder);
}

void DietScreen::showSetup() {
    // The page depends on the window's size and not on the data, so a data change leaves it alone.
    // resizeEvent() clears m_shown to get past this line.
    if (m_shown == QLatin1String("setup")) return;
    m_shown = QStringLiteral("setup");
    m_desktop = nullptr;
    auto* holder = dietColumn();
    holder->setObjectName(QStringLiteral("dietSetup"));
    auto* outer = static_cast<QVBoxLayout*>(holder->layout());
    outer->setContentsMargins(px(20), px(20 + TopBarInset::of(this)), px(20), px(20));

    auto* card = new HomeCard(24);
    card->setObjectName(QStringLiteral("dietCreateCta"));
    card->setMaximumWidth(px(440));
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(px(26), px(28), px(26), px(26));
    box->setSpacing(0);
    auto* badge = new SetupBadge();
    box->addWidget(badge, 0, Qt::AlignHCenter);
    box->addSpacing(px(18));
    auto* title = ui::text(AppLang::t(QStringLiteral("Imposta i tuoi obiettivi")), dietHeadlineStyle());
    title->setAlignment(Qt::AlignHCenter);
    box->addWidget(title);
    box->addSpacing(px(8));
    auto* text = ui::text(AppLang::t(QStringLiteral("Lasciati guidare per calcolare il fabbisogno, oppure inserisci i target manualmente.")),
                          ui::TextStyle::of(13.5, 500, ClientColors::textSecondary()));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    box->addWidget(text);
    box->addSpacing(px(22));
    auto* guided = new AppActionButton(AppLang::t(QStringLiteral("Calcola con assistente")), [this] { openDietOnboarding(); },
                                       AppActionVariant::primary);
    guided->setObjectName(QStringLiteral("dietSetupGuided"));
    box->addWidget(guided);
    box->addSpacing(px(10));
    auto* manual = new AppActionButton(AppLang::t(QStringLiteral("Inserisci manualmente")), [this] { showManualTargetsSheet(); });
    manual->setObjectName(QStringLiteral("dietSetupManual"));
    box->addWidget(manual);

    // Centred in a box of 72 % of the window's height.
    auto* frame = new QWidget();
    // The height is divided by the scale because px() applies the scale again. A height of 1000
    // unscaled units gives a frame of at least 720.
    const double windowHeight = window() ? window()->height() / WindowMetrics::scale() : 760.0;
    frame->setMinimumHeight(px(windowHeight * 0.72));
    auto* frameBox = new QVBoxLayout(frame);
    frameBox->setContentsMargins(0, 0, 0, 0);
    frameBox->addStretch(1);
    frameBox->addWidget(card, 0, Qt::AlignHCenter);
    frameBox->addStretch(1);
    outer->addWidget(frame);
    outer->addStretch(1);
    setScrollContent(holder);
}

void DietScreen::showDesktop(const DietProgress& prog, bool simple) {
    DietDesktopView::Inputs inputs{prog, simple, m_selectedDay};
    // A desktop view already on screen just takes the new figures, so a data change neither
    // rebuilds its cards nor touches the scroll position.
    if (m_shown == QLatin1String("desktop") && m_desktop) {
        m_desktop->setInputs(inputs);
        return;
    }
    m_shown = QStringLiteral("desktop");
    DietDesktopView::Actions actions;
    actions.onDayChanged = [this](int day) { onDayChanged(day); };
    actions.onCreatePlan = [this] { openDietPlanPage(); };
    actions.onScanMeal = [this] { scanMeal(); };
    actions.onSearchFood = [this](const QString& mealType) { showFoodSearchSheet(mealType); };
    auto* content = dietColumn();
    content->setObjectName(QStringLiteral("dietContent"));
    HomeHero::markGlowHost(content);
    auto* box = static_cast<QVBoxLayout*>(content->layout());
    const double inset = TopBarInset::of(this);
    box->setContentsMargins(px(28), px(28), px(28), px(inset > 0 ? 100 : 48));
    // While the entrance is still to play, no card shows in the view's first
    // paint: their values come in the turn after it.
    inputs.fillAfterPaint = !m_reduce && m_motion->entrance() <= 0.0;
    m_desktop = new DietDesktopView(m_container, inputs, actions);
    box->addWidget(m_desktop, 0, Qt::AlignHCenter | Qt::AlignTop);
    box->addStretch(1);
    setScrollContent(content);
}

// Makes the whole page anew at each call except the day view, which is carried over and given
// fresh inputs. It has to leave the old page first, or it would be deleted along with it.
void DietScreen::showMobile(const ClientProfile& /*profile*/, const DietProgress& prog, bool simple) {
    // The day view moves to the new page before the old one goes.
    if (m_mobileDay) m_mobileDay->setParent(nullptr);
    m_shown = QStringLiteral("mobile");
    m_desktop = nullptr;
    auto* content = dietColumn();
    content->setObjectName(QStringLiteral("dietContent"));
    auto* outer = static_cast<QVBoxLayout*>(content->layout());
    outer->setContentsMargins(px(16), px(16), px(16), px(AppBottomNav::kPageEndRoom));
    auto* col = dietColumn();
    col->setObjectName(QStringLiteral("dietColumn"));
    col->setMaximumWidth(px(640));
    auto* box = static_cast<QVBoxLayout*>(col->layout());

    // The hero card.
    QWidget* hero;
    const int targetKcal = dietWhole(prog.calories.target);
    // The full card sets what was eaten against the targets. The simplified one shows the targets
    // alone, so its donut splits the target grams and says nothing about the day's progress.
    if (!simple) {
        DietGoalCard::Values values;
        values.eatenKcal = dietWhole(prog.calories.current);
        values.targetKcal = targetKcal;
        values.protein = {dietWhole(prog.protein.current), dietWhole(prog.protein.target)};
        values.carbs = {dietWhole(prog.carbs.current), dietWhole(prog.carbs.target)};
        values.fat = {dietWhole(prog.fat.current), dietWhole(prog.fat.target)};
        auto* goal = new DietGoalCard(values, DietGoalCard::Form{true, false});
        goal->setObjectName(QStringLiteral("dietHeroGoal"));
        hero = new Pressable(goal, [this] { openDietPlanPage(); }, 0.99);
    } else {
        const int pT = dietWhole(prog.protein.target), cT = dietWhole(prog.carbs.target), fT = dietWhole(prog.fat.target);
        auto* card = new HomeCard(20);
        card->setObjectName(QStringLiteral("dietHeroSimple"));
        auto* cardBox = new QVBoxLayout(card);
        cardBox->setContentsMargins(px(20), px(18), px(20), px(20));
        cardBox->addWidget(dietEyebrow(QStringLiteral("LA TUA DIETA")));
        cardBox->addSpacing(px(14));
        // The calorie figure becomes the donut's child and covers its whole square; the stretches
        // above and below keep it in the middle of the hole.
        auto* middle = dietColumn();
        auto* mbox = static_cast<QVBoxLayout*>(middle->layout());
        mbox->addStretch(1);
        auto* kcal = ui::text(dietThousands(targetKcal), dietHeadlineStyle(22));
        kcal->setAlignment(Qt::AlignHCenter);
        mbox->addWidget(kcal);
        auto* unit = ui::text(QStringLiteral("kcal"), ui::TextStyle::of(11, 700, diet_ink::tertiary()));
        unit->setAlignment(Qt::AlignHCenter);
        mbox->addWidget(unit);
        mbox->addStretch(1);
        auto* donut = new DietMacroDonut(DietMacroDonut::segmentsFor(pT, cT, fT), middle);
        // The row is returned without a parent, and addLayout() on the legend takes it over.
        auto legendRow = [](const QColor& color, const QString& label, int grams) {
            auto* row = new QHBoxLayout();
            row->setSpacing(px(8));
            row->addWidget(ui::dot(8, color));
            row->addWidget(ui::text(label, ui::TextStyle::of(13, 600, ClientColors::textSecondary())), 1);
            row->addWidget(ui::text(QString::number(grams) + QLatin1Char('g'), ui::TextStyle::of(13.5, 800, color)));
            return row;
        };
        auto* legend = new QVBoxLayout();
        legend->setSpacing(px(10));
        legend->addStretch(1);
        legend->addLayout(legendRow(AppColors::primary(), AppLang::t(QStringLiteral("Proteine")), pT));
        legend->addLayout(legendRow(diet_ink::success(), AppLang::t(QStringLiteral("Carboidrati")), cT));
        legend->addLayout(legendRow(diet_ink::warning(), AppLang::t(QStringLiteral("Grassi")), fT));
        legend->addStretch(1);
        auto* row = new QHBoxLayout();
        row->addWidget(donut);
        row->addSpacing(px(20));
        row->addLayout(legend, 1);
        cardBox->addLayout(row);
        hero = new Pressable(card, [this] { openDietPlanPage(); }, 0.99);
    }
    box->addWidget(new HomeEntrance(0, hero));
    box->addSpacing(px(14));

    // The action row.
    auto* edit = new AppActionButton(AppLang::t(QStringLiteral("Modifica piano")), [this] { openDietPlanPage(); },
                                     AppActionVariant::primary);
    edit->setIcon(NavIcons::pencil);
    edit->setObjectName(QStringLiteral("dietEditPlan"));
    auto* fresh = new AppActionButton(AppLang::t(QStringLiteral("Nuovo")), [this] { openNewPlan(); });
    fresh->setIcon(AppIcons::add);
    fresh->setObjectName(QStringLiteral("dietNewPlanMobile"));
    auto* plans = new AppActionIconButton(AppIcons::folder, [this] { showSavedDietsSheet(this, m_container); });
    plans->setTip(AppLang::t(QStringLiteral("I miei piani")));
    plans->setObjectName(QStringLiteral("dietMyPlans"));
    auto* share = new AppActionIconButton(std::nullopt, [this] { platform::runDetached(shareDiet(this, m_container)); });
    share->setAssetName(QStringLiteral("send"));
    share->setTip(AppLang::t(QStringLiteral("Condividi")));
    share->setObjectName(QStringLiteral("dietShareMobile"));
    auto* actions = new QWidget();
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(px(8));
    actionRow->addWidget(edit, 1);
    actionRow->addWidget(fresh, 1);
    actionRow->addWidget(plans);
    actionRow->addWidget(share);
    box->addWidget(new HomeEntrance(1, actions));
    box->addSpacing(px(16));

    // The day view of narrow windows.
    DietMobileDayView::Inputs dayInputs;
    // The day is kept by the page and handed down, so it survives a switch between the mobile and
    // the desktop view.
    dayInputs.selectedDay = m_selectedDay;
    dayInputs.planMode = prog.planMode;
    dayInputs.simplified = simple;
    DietMobileDayView::Actions dayActions;
    dayActions.onDayChanged = [this](int day) { onDayChanged(day); };
    dayActions.onCreatePlan = [this] { openDietPlanPage(); };
    dayActions.onScanMeal = [this] { scanMeal(); };
    dayActions.onSearchFood = [this](const QString& mealType) { showFoodSearchSheet(mealType); };
    // A reused day view keeps the actions from its first creation. That works because they capture
    // the page and nothing that belongs to a single build.
    if (m_mobileDay) m_mobileDay->setInputs(dayInputs);
    else m_mobileDay = new DietMobileDayView(m_container, dayInputs, dayActions);
    DietMobileDayView* day = m_mobileDay;
    auto* dayCard = new HomeCard(20);
    dayCard->setObjectName(QStringLiteral("dietMobileDay"));
    auto* dayBox = new QVBoxLayout(dayCard);
    dayBox->setContentsMargins(px(8), px(8), px(8), px(8));
    dayBox->addWidget(day);
    box->addWidget(new HomeEntrance(2, dayCard));

    outer->addWidget(col, 0, Qt::AlignHCenter | Qt::AlignTop);
    outer->addStretch(1);
    setScrollContent(content);
    // The page's width less the two side margins of 16, at most 640: a width of 400 gives a column
    // of 368, and from 672 on it stays at 640. The lower bound of 0 covers a page narrower than
    // its margins. As the width is fixed, each resize has to work it out again.
    col->setFixedWidth(std::min(px(640), std::max(0, px(availableWidth() - 32))));
}

void DietScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The first resize brings the first real width, so the first build happens here and not in the
    // constructor.
    if (!m_sized) {
        m_sized = true;
        rebuild();
        // One turn later the page counts as shown, and a scan asked for before it existed can open
        // over it.
        QTimer::singleShot(0, this, [this] {
            m_firstFrameDone = true;
            takePendingScan();
        });
        return;
    }
    // A desktop view is replaced when the page becomes too narrow for it, and otherwise left
    // alone. A mobile page is rebuilt at each resize, because its column has a fixed width.
    const bool wide = availableWidth() > kDesktopFrom;
    if ((m_shown == QLatin1String("desktop") && !wide) || (m_shown == QLatin1String("mobile") && wide)) rebuild();
    else if (m_shown == QLatin1String("mobile")) rebuild();
    else if (m_shown == QLatin1String("setup")) {
        // showSetup() returns at once while m_shown still says "setup", and the card would keep
        // the height worked out for the old window.
        m_shown.clear();
        rebuild();
    }
}

void DietScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    m_visibility->check();
    // A request that arrived while the page was hidden is still waiting and is taken now, in the
    // turn after the page is shown.
    if (m_firstFrameDone) QTimer::singleShot(0, this, [this] { takePendingScan(); });
}

// --- visibility and motion ------------------------------------------------------------------

void DietScreen::_onVisibility(double fraction) {
    // Up to 5 % on screen counts as hidden, and the ambient motion is then not allowed to run.
    m_visible = fraction > 0.05;
    _syncAmbient();
}

void DietScreen::_syncAmbient() { m_ambient->setAllowed(m_visible && !m_reduce); }

void DietScreen::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (!m_reduce) m_ambient->wake();
}

// --- actions ---------------------------------------------------------------------------------

void DietScreen::onDayChanged(int day) {
    // The day is used as an index from Monday (0) to Sunday (6), so a value outside is pulled to
    // the nearest end.
    m_selectedDay = std::clamp(day, 0, 6);
    if (m_desktop) {
        const std::optional<ClientProfile> p = profile();
        // The desktop view is updated in place. With no profile loaded the day is still
        // remembered, and the next build uses it.
        if (p) m_desktop->setInputs({progress(*p), simplified(), m_selectedDay});
    } else {
        // Queued, because the call comes from the day view itself: an immediate rebuild would move
        // that view to another page in the middle of its own callback.
        scheduleRebuild();
    }
}

QCoro::Task<void> DietScreen::refresh() {
    // A second pull during a reload is ignored; the first one ends the indicator for both.
    if (m_refreshing) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer& c = m_container;
    m_refreshing = true;
    m_pull->setRefreshing(true);
    // The four sources are marked stale together and then waited for one after another, so the
    // indicator stays until the last has settled.
    c.invalidate(clientDataProvider);
    c.invalidate(weeklyMealPlanProvider);
    c.invalidate(unreadMessagesProvider);
    c.invalidate(unreadNotificationsProvider);
    co_await core::settledRead(c, clientDataProvider);
    co_await core::settledRead(c, weeklyMealPlanProvider);
    co_await core::settledRead(c, unreadMessagesProvider);
    co_await core::settledRead(c, unreadNotificationsProvider);
    // The waits above go through the container reference alone. From here on members are used, so
    // the page must still exist.
    if (!*alive) co_return;
    m_refreshing = false;
    m_pull->setRefreshing(false);
    rebuild();
}

QCoro::Task<void> DietScreen::openDietPlanPage() {
    const std::optional<ClientProfile> p = profile();
    if (!p) co_return;
    // A calorie target above 0 is taken as a sign that there is a plan to edit; otherwise the same
    // button starts a new one.
    const bool edit = p->dietProgress.calories.target > 0;
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    bool saved;
    // The width is read when the button is pressed: the composer on a wide page, the step-by-step
    // wizard on a narrow one.
    if (availableWidth() > kDesktopFrom) saved = co_await showDietPlanComposer(this, *c, edit, AppLang::t(QStringLiteral("Piano dieta")));
    else saved = co_await showDietPlanWizard(this, *c, edit);
    // Closing without saving changes nothing, so nothing is loaded again.
    if (!*alive || !saved) co_return;
    // A saved plan can change both the targets in the profile and the week's meals, which come
    // from separate providers.
    c->invalidate(clientDataProvider);
    c->invalidate(weeklyMealPlanProvider);
}

// Opens the wizard as new even when a target exists, and at any width, unlike openDietPlanPage().
QCoro::Task<void> DietScreen::openNewPlan() {
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    const bool saved = co_await showDietPlanWizard(this, *c, false);
    if (!*alive || !saved) co_return;
    c->invalidate(clientDataProvider);
    c->invalidate(weeklyMealPlanProvider);
}

QCoro::Task<void> DietScreen::showFoodSearchSheet(QString mealType) {
    core::ProviderContainer* c = &m_container;
    // The leading :: picks the free function. Without it the name finds this method, which hides
    // the free one and does not take these arguments.
    co_await ::showFoodSearchSheet(this, *c, mealType);
}

QCoro::Task<void> DietScreen::showManualTargetsSheet() {
    const std::optional<ClientProfile> p = profile();
    // Without a loaded profile this is false, and the sheet opens as for a client with no
    // nutritionist.
    const QVariantMap values{{QStringLiteral("hasNutritionist"), p && p->nutritionistId.has_value()}};
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    const bool saved = co_await showDietSheet(this, *c, QString::fromLatin1(diet_surface::manualTargets),
                                              AppLang::t(QStringLiteral("Inserisci i tuoi target")), values);
    if (*alive && saved) c->invalidate(clientDataProvider);
}

// On a narrow page one wizard covers the whole setup. On a wide page the body wizard comes first
// and the preferences follow, but only if the first one was saved.
QCoro::Task<void> DietScreen::openDietOnboarding() {
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    if (availableWidth() <= kDesktopFrom) {
        const bool saved = co_await showDietPlanWizard(this, *c, false);
        if (!*alive || !saved) co_return;
        c->invalidate(clientDataProvider);
        c->invalidate(weeklyMealPlanProvider);
        co_return;
    }
    const bool saved = co_await showDietBodyWizard(this, *c, std::nullopt);
    if (!*alive || !saved) co_return;
    // Done before the second wizard opens, so the new data reaches the page even if the
    // preferences are then closed without saving.
    c->invalidate(clientDataProvider);
    co_await openDietPreferences();
}

QCoro::Task<void> DietScreen::openDietPreferences() {
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    // No profile is passed, so the steps start from the default answers and not from stored ones.
    const bool saved = co_await showDietPreferencesWizard(this, *c, std::nullopt);
    if (*alive && saved) c->invalidate(clientDataProvider);
}

// --- the scan ------------------------------------------------------------------------------

void DietScreen::takePendingScan() {
    // Only a page on screen takes it (a hidden one when it is shown).
    if (!m_firstFrameDone || !isVisible()) return;
    // Comes after the checks above so that a page that cannot scan yet leaves the request alone.
    // The listener, the first-frame timer and showEvent() each call this method, so an early
    // request gets another chance.
    if (takeMealScanRequest(m_container)) scanMeal();
}

QCoro::Task<void> DietScreen::scanMeal() {
    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<ScanResult> result = co_await CameraScannerModal::showOnce(this, m_scannerOpen);
    // Closing the scanner without a result ends the scan with no message.
    if (!*alive || !result) co_return;
    co_await handleScan(*result);
}

// A result with a barcode text is looked up as a product; anything else needs picture bytes and is
// analysed as a meal. Both ways end in the same dialog with nearly the same set of values, so a
// key renamed in one has to be renamed in the other. The picture adds "items", and "portion" is
// present just when the reply has one.
QCoro::Task<void> DietScreen::handleScan(ScanResult result) {
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    const std::shared_ptr<ClientService> service = c->read(clientServiceProvider);
    // Declared outside the try block, so that the catch below can close the overlay when a request
    // throws.
    QPointer<OverlayRoute> overlay;
    try {
        if (result.type == QLatin1String("barcode") && result.barcode && !result.barcode->isEmpty()) {
            const QString code = *result.barcode;
            core::logLine(QStringLiteral("[Diet] Barcode scanned: ") + code);
            // Checked before the overlay opens and the service is asked, so an unusable code costs
            // no request.
            if (!isProductBarcode(code)) {
                showAppToast(this, AppLang::t(QStringLiteral("Codice non valido")), ToastOptions::errorIf(true));
                co_return;
            }
            overlay = openAnalysingOverlay(this, AppLang::t(QStringLiteral("Cercando prodotto...")));
            core::logLine(QStringLiteral("[Diet] Looking up barcode..."));
            const QJsonObject reply = co_await service->lookupBarcode(code);
            core::logLine(QStringLiteral("[Diet] Lookup result: ") + scan_reply::textOr(reply.value(QLatin1String("status")), QStringLiteral("null")));
            // Closed before the check on the page: the overlay has to go even if the page was
            // destroyed during the request.
            closeAnalysingOverlay(overlay);
            if (!*alive) co_return;
            const QString status = reply.value(QLatin1String("status")).toString();
            const QString notFound = AppLang::t(QStringLiteral("Prodotto non trovato per codice {c}")).replace(QStringLiteral("{c}"), code);
            // "not_found" always loses and "success" always passes; with any other status, or
            // none, the "found" flag decides. A reply with just found = true is accepted,
            // {"status": "error"} is not, and "not_found" with found = true is refused as well.
            if (status == QLatin1String("not_found") ||
                (status != QLatin1String("success") && reply.value(QLatin1String("found")).toBool() != true)) {
                showAppToast(this, notFound, ToastOptions::errorIf(true));
                co_return;
            }
            const QJsonObject product = scan_reply::mapOr(reply, "data", "product");
            core::logLine(QStringLiteral("[Diet] Product found: ") + scan_reply::textOr(product.value(QLatin1String("name")), QStringLiteral("null")));
            // Each figure is accepted under several key names. Confidence and source are fixed for
            // a barcode, while a picture takes them from its reply.
            QVariantMap values{
                {QStringLiteral("name"), scan_reply::textOr(scan_reply::firstOf(product, {"name", "product_name"}), QStringLiteral("Prodotto"))},
                {QStringLiteral("calories"), scanNumber(scan_reply::firstOf(product, {"kcal", "calories", "energy_kcal"}))},
                {QStringLiteral("protein"), scanNumber(scan_reply::firstOf(product, {"protein", "proteins"}))},
                {QStringLiteral("carbs"), scanNumber(scan_reply::firstOf(product, {"carbs", "carbohydrates"}))},
                {QStringLiteral("fat"), scanNumber(scan_reply::firstOf(product, {"fat", "fats"}))},
                {QStringLiteral("confidence"), QStringLiteral("high")},
                {QStringLiteral("source"), QStringLiteral("Barcode")},
                {QStringLiteral("per_100g"), product.value(QLatin1String("per_100g")).toObject().toVariantMap()},
            };
            const QJsonValue portion = scan_reply::firstOf(product, {"portion_size", "serving_size"});
            // With neither key in the product the entry is left out of the map instead of being
            // set to an empty text.
            if (!portion.isUndefined()) values.insert(QStringLiteral("portion"), json::textOf(portion));
            const QString view = QString::fromLatin1(diet_surface::scanResult);
            const QString title = QStringLiteral("Pasto scansionato");
            co_await showDietDialog(this, *c, view, title, values);
            co_return;
        }
        // A result with neither a usable barcode nor a picture is dropped without a message.
        if (!result.imageBytes || result.imageBytes->isEmpty()) co_return;
        overlay = openAnalysingOverlay(this, QStringLiteral("Analizzando il pasto..."));
        const QJsonObject reply = co_await service->scanMeal(*result.imageBytes);
        closeAnalysingOverlay(overlay);
        if (!*alive) co_return;
        // Tested before the analysis is read: without this check a reply with no meal data would
        // end in the advice to take a clearer photo, although a new photo would not help.
        if (scan_reply::textOr(reply.value(QLatin1String("status")), QString()) == QLatin1String("unavailable")) {
            showAppToast(this,
                         AppLang::t(QStringLiteral("Riconoscimento foto non disponibile al momento. ")) +
                             AppLang::t(QStringLiteral("Aggiungi il pasto manualmente o scansiona il codice a barre.")),
                         ToastOptions::errorIf(true));
            co_return;
        }
        const QJsonObject analysis = scan_reply::mapOr(reply, "data", nullptr);
        QString source = reply.value(QLatin1String("method")).toString();
        // The source comes from the reply's "method", then from the analysis's "source", and is
        // "AI" if both are empty.
        if (source.isEmpty()) source = analysis.value(QLatin1String("source")).toString();
        if (source.isEmpty()) source = QStringLiteral("AI");
        const int energy = scanNumber(scan_reply::firstOf(analysis, {"total_kcal", "cals"}));
        const QJsonValue confidenceValue = analysis.value(QLatin1String("confidence"));
        // Put in lower case for the comparison below, so "LOW" and "low" count alike. The dialog
        // gets the text as the reply wrote it.
        const QString confidence = scan_reply::textOr(confidenceValue, QString()).toLower();
        const QJsonArray items = analysis.value(QLatin1String("items")).toArray();
        const QString noMeal =
            AppLang::t(QStringLiteral("Nessun pasto rilevato nella foto. Riprova con un'inquadratura più chiara e ravvicinata."));
        // Refused if the reply says there is no food, if the confidence is low, or if there is
        // neither energy nor a list of items. 450 kcal at low confidence is refused, while 0 kcal
        // with two recognised items still opens the dialog.
        if (analysis.value(QLatin1String("no_food")).toBool() || confidence == QLatin1String("low") ||
            (energy <= 0 && items.isEmpty())) {
            showAppToast(this, noMeal, ToastOptions::errorIf(true));
            co_return;
        }
        // A confidence that is absent or null is passed on as "medium", so the dialog gets a text
        // for it in each case.
        QVariantMap values{
            {QStringLiteral("name"), scan_reply::textOr(scan_reply::firstOf(analysis, {"meal_name", "name"}), QStringLiteral("Pasto scansionato"))},
            {QStringLiteral("calories"), energy},
            {QStringLiteral("protein"), scanNumber(scan_reply::firstOf(analysis, {"total_protein", "protein"}))},
            {QStringLiteral("carbs"), scanNumber(scan_reply::firstOf(analysis, {"total_carbs", "carbs"}))},
            {QStringLiteral("fat"), scanNumber(scan_reply::firstOf(analysis, {"total_fat", "fat"}))},
            {QStringLiteral("confidence"), confidenceValue.isUndefined() || confidenceValue.isNull() ? QStringLiteral("medium")
                                                                                                     : json::textOf(confidenceValue)},
            {QStringLiteral("source"), source},
            {QStringLiteral("items"), items.toVariantList()},
            {QStringLiteral("per_100g"), analysis.value(QLatin1String("per_100g")).toObject().toVariantMap()},
        };
        const QJsonValue portion = analysis.value(QLatin1String("portion_size"));
        if (!portion.isUndefined() && !portion.isNull()) values.insert(QStringLiteral("portion"), json::textOf(portion));
        const QString view = QString::fromLatin1(diet_surface::scanResult);
        const QString title = QStringLiteral("Pasto scansionato");
        co_await showDietDialog(this, *c, view, title, values);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] Scan error: ") + QString::fromUtf8(e.what()));
        core::logLine(QStringLiteral("[Diet] Stack: ") + QStringLiteral("(not available)"));
        // Also reached when the dialog itself throws, as it is awaited inside the try block. The
        // overlay is closed whether or not the page is still there; the toast needs the page.
        closeAnalysingOverlay(overlay);
        if (*alive) showAppToast(this, AppLang::t(QStringLiteral("Errore nella scansione — riprova")), ToastOptions::errorIf(true));
    }
}

namespace {

// The lambda runs when the program's static objects are set up, so the page can be opened by its
// name without other code naming this class. The bool exists to give that call a place.
const bool dietRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("DietScreen"),
                               [](const PageArgs& args) -> QWidget* { return new DietScreen(args.container); });
    return true;
}();

}  // namespace
