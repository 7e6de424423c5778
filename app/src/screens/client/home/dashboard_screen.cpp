#include "screens/client/home/dashboard_screen.h"

#include "widgets/booking/appointments_sheet.h"

#include "widgets/home_panel.h"

#include <ctime>

#include "screens/client/home/dashboard_cards.h"

#include "config/app_colors.h"
#include "config/app_fonts.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/log_times.h"
#include "core/navigator_key.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/intent_providers.h"
#include "providers/overlay_intents.h"
#include "providers/refresh_providers.h"
#include "providers/session_providers.h"
#include "providers/unread_counters.h"
#include "screens/shell/page_registry.h"
#include "widgets/after_paint.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/shell/client_surface_page.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/home/client_home_tour.h"
#include "widgets/top_surface.h"
#include "widgets/home_hero.h"
#include "widgets/home/home_masonry.h"
#include "widgets/home_motion.h"
#include "widgets/home/home_slots.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/pull_refresh_indicator.h"
#include "widgets/wheel_pull_refresh.h"
#include "widgets/skeleton.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/visibility_detector.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/progress/progress_page.h"

#include <QJsonArray>
#include <QEnterEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace {

bool g_entrancePlayed = false;
bool g_firstPaintLogged = false;

core::Router* dashboardRouter() {
    if (auto* n = qobject_cast<core::Navigator*>(clientShellNavigatorKey().currentWidget())) return n->router();
    if (auto* n = qobject_cast<core::Navigator*>(globalNavigatorKey().currentWidget())) return n->router();
    return nullptr;
}

void goTo(const QString& location) { dashboardGo(location); }

QWidget* dashboardColumn(QWidget* parent = nullptr) {
    auto* w = new QWidget(parent);
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return w;
}

}  // namespace

void dashboardGo(const QString& location) {
    if (core::Router* r = dashboardRouter()) r->go(location);
}

DashboardScreen::DashboardScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)) {
    setObjectName(QStringLiteral("dashboardScreen"));

    m_motion = new HomeMotion(this);
    m_reduce = !AppAnim::enabled();
    m_motion->setReduce(m_reduce);
    // The entrance starts complete when it already played in this run.
    m_motion->setEntrance(g_entrancePlayed || m_reduce ? 1.0 : 0.0);
    if (m_reduce) g_entrancePlayed = true;
    m_ambient = new HomeAmbient(this, m_motion, kAmbientMs);

    m_scroll = clientPageScroll(this, QStringLiteral("client-home-scroll"));

    // The pull past the top refreshes every home source.
    m_pullRefresh = new WheelPullRefresh(m_scroll, this, [this] { refresh(); });

    m_visibility = new VisibilityDetector(this, [this](double f) { _onVisibility(f); });
    m_visibility->setObjectName(QStringLiteral("client-home-visibility"));
    connect(&ClientHomeTour::signalsObject(), &ClientHomeTourSignals::shownChanged, this, [this](bool) { _syncAmbient(); });
    // The ambient waits for the entrance's end (see _syncAmbient).
    connect(m_motion, &HomeMotion::entranceChanged, this, [this](double) { _syncAmbient(); });
    m_tour = new ClientHomeTourDriver(container, this,
                                      {[this] { return m_visible; },
                                       // (the cards of the later turns are among the tour's targets)
                                       [this] { return m_motion->entrance() < 1.0 || pendingSlots() > 0; },
                                       [this] { return isTopMostPage(this); }});

    // The stored hidden flag of the checklist (a read of the preferences in memory).
    try {
        if (auto prefs = m_container.read(prefsProvider)) m_startHereHidden = prefs->getBool(kStartHereHiddenKey).value_or(false);
    } catch (...) {
    }

    auto later = [this] {
        if (m_rebuildQueued) return;
        m_rebuildQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_rebuildQueued = false;
            rebuild();
        });
    };
    container.listen(clientDataProvider, this, [later](const core::AsyncValue<ClientProfile>&) { later(); });
    container.listen(weightHistoryProvider(QStringLiteral("month")), this, [later](const core::AsyncValue<QJsonObject>&) { later(); });
    container.listen(physiquePhotosProvider, this, [later](const core::AsyncValue<QJsonObject>&) { later(); });
    container.listen(clientWorkoutsProvider, this, [later](const core::AsyncValue<QJsonObject>&) { later(); });
    container.listen(manualRefreshTickProvider, this, [this](int) { refresh(); });
    // The content is built at the first resize, in the width the page is
    // given (a page built at the default width was built again at once).
}

DashboardScreen::~DashboardScreen() {
    *m_alive = false;
    // The tour's driver is a child: deleting it stops a shown tour, whose
    // signal must not reach this page once its own members are gone.
    disconnect(&ClientHomeTour::signalsObject(), nullptr, this, nullptr);
    delete m_tour;
    m_tour = nullptr;
}

// --- geometry --------------------------------------------------------------------

DashboardScreen::Mode DashboardScreen::modeFor(double width) {
    if (width < 860) return Mode::single;
    return width < 1200 ? Mode::twoColumns : Mode::threeColumns;
}

double DashboardScreen::contentWidthFor(double width) {
    return std::min(width - 56, width < 1200 ? 1080.0 : 1480.0);
}

QList<double> DashboardScreen::columnWidthsFor(double width) {
    const double W = contentWidthFor(width);
    if (modeFor(width) == Mode::twoColumns) {
        const double a = std::floor((W - 20) * 11 / 20);
        return {a, (W - 20) - a};
    }
    const double P = W - 40;
    const double a = std::floor(P * 0.36), b = std::floor(P * 0.32);
    return {a, b, P - a - b};
}

double DashboardScreen::availableWidth() const { return width() / WindowMetrics::scale(); }

PullRefreshIndicator* DashboardScreen::pullIndicator() const { return m_pullRefresh->indicator(); }

bool DashboardScreen::ambientRunning() const { return m_ambient->isRunning(); }

double DashboardScreen::entranceValue() const { return m_motion->entrance(); }

bool DashboardScreen::entrancePlayed() { return g_entrancePlayed; }

void DashboardScreen::_resetEntranceForTests() {
    g_entrancePlayed = false;
    g_firstPaintLogged = false;
    AppFonts::setRecording(true);
}

// --- states ------------------------------------------------------------------------

void DashboardScreen::setScrollContent(QWidget* content) {
    const int keep = m_scroll->verticalScrollBar()->value();
    QWidget* old = m_scroll->takeWidget();
    m_scroll->setWidget(content);
    ui::clearScrollArea(m_scroll);
    if (old) old->deleteLater();
    m_content = content;
    content->installEventFilter(this);
    // The new content's range is known once it is laid out; a scroll made
    // before then (by the user, or anything else) is kept, not undone.
    const int swapped = m_scroll->verticalScrollBar()->value();
    QTimer::singleShot(0, m_scroll, [s = QPointer<QScrollArea>(m_scroll), keep, swapped] {
        if (s && s->verticalScrollBar()->value() == swapped) s->verticalScrollBar()->setValue(keep);
    });
}

void DashboardScreen::rebuild() {
    if (!m_sized) return;  // the first resize builds
    const core::AsyncValue<ClientProfile> v = m_container.read(clientDataProvider);
    if (v.hasValue()) {
        m_lastError.clear();
        showData(v.value());
    } else if (v.hasError() || (m_refreshing && m_shown == QLatin1String("error"))) {
        if (v.hasError()) m_lastError = v.errorText();
        showError(m_lastError);
    } else {
        showLoading();
    }
}

void DashboardScreen::showLoading() {
    if (m_shown == QLatin1String("loading")) return;
    m_shown = QStringLiteral("loading");
    m_masonry = nullptr;
    m_box = nullptr;
    m_header = nullptr;
    m_slots.clear();
    auto* holder = dashboardColumn();
    holder->setObjectName(QStringLiteral("dashboardShimmer"));
    static_cast<QVBoxLayout*>(holder->layout())->setContentsMargins(px(16), px(16 + TopBarInset::of(this)), px(16), px(16));
    holder->layout()->addWidget(dashboardShimmer());
    static_cast<QVBoxLayout*>(holder->layout())->addStretch();
    setScrollContent(holder);
}

void DashboardScreen::showError(const QString& text) {
    m_shown = QStringLiteral("error");
    m_masonry = nullptr;
    m_box = nullptr;
    m_header = nullptr;
    m_slots.clear();
    auto* holder = dashboardColumn();
    holder->setObjectName(QStringLiteral("dashboardError"));
    auto* box = static_cast<QVBoxLayout*>(holder->layout());
    box->setContentsMargins(px(32), px(32), px(32), px(32));
    LoadErrorView::Options look;
    look.icon = AppIcons::warning;
    look.dangerIcon = true;
    look.heading = AppLang::t(QStringLiteral("Errore nel caricamento"));
    look.messageName = QStringLiteral("dashboardErrorText");
    look.retryName = QStringLiteral("dashboardRetry");
    auto* failed = new LoadErrorView(text, look, holder);
    connect(failed, &LoadErrorView::retryRequested, this, [this] {
        m_refreshing = true;
        m_container.invalidate(clientDataProvider);
    });
    box->addWidget(failed, 1);
    setScrollContent(holder);
}

void DashboardScreen::showData(const ClientProfile& profile) {
    const bool wasData = m_shown == QLatin1String("data") && m_content;
    m_shown = QStringLiteral("data");
    // The entrance plays once per run of the program, after this first frame.
    if (!g_entrancePlayed) {
        g_entrancePlayed = true;
        m_motion->setEntrance(0.0);
        QTimer::singleShot(0, this, [this] {
            m_entrance = new QVariantAnimation(this);
            m_entrance->setStartValue(0.0);
            m_entrance->setEndValue(1.0);
            m_entrance->setDuration(int(kEntranceMs));
            connect(m_entrance, &QVariantAnimation::valueChanged, this,
                    [this](const QVariant& v) { m_motion->setEntrance(v.toDouble()); });
            m_entrance->start(QAbstractAnimation::DeleteWhenStopped);
        });
    }
    if (wasData) updateContent(profile, std::max(1.0, availableWidth()));
    else buildContent(profile, std::max(1.0, availableWidth()));
    m_tour->checkAutoTour(profile);
}

// --- content ---------------------------------------------------------------------------

void DashboardScreen::openSurface(const QString& key) {
    if (key == QLatin1String("calendar")) {
        showCalendarSheet(this, m_container);
    } else if (key == QLatin1String("photos")) {
        showPhotosGallery(this, m_container);
    } else if (key == QLatin1String("progress")) {
        showProgressSheet(this, m_container);
    } else if (key == QLatin1String("appointments")) {
        showAppointmentsSheet(this, m_container);
    } else if (key == QLatin1String("book")) {
        showBookAppointmentSheet(this, m_container);
    } else if (key == QLatin1String("chat")) {
        showConversationsSheet(this, m_container);
    } else if (key == QLatin1String("trainerProfile")) {
        const core::AsyncValue<ClientProfile> v = m_container.read(clientDataProvider);
        if (v.hasValue() && v.value().trainerId) {
            m_container.notifier(pendingCommunityProfileProvider)
                .set(std::make_pair(QStringLiteral("user"), *v.value().trainerId));
            goTo(QStringLiteral("/community"));
        }
    }
}

// What the page shows for the bundle and the checklist's three sources.
struct DashboardScreen::Decisions {
    Mode mode = Mode::single;
    QList<StartHereStep> steps;
    bool showStartHere = false;
    bool showTiles = false;
    const char* trainerSlot = nullptr;  // the trainer card, the no-trainer card or none
    bool hasGym = false;
};

DashboardScreen::Decisions DashboardScreen::decide(const ClientProfile& profile, double width) {
    const core::AsyncValue<QJsonObject> weight = m_container.read(weightHistoryProvider(QStringLiteral("month")));
    const core::AsyncValue<QJsonObject> photos = m_container.read(physiquePhotosProvider);
    const core::AsyncValue<QJsonObject> workouts = m_container.read(clientWorkoutsProvider);

    bool weightDone = false;
    if (weight.hasValue())
        for (const QJsonValue& row : weight.value().value(QStringLiteral("data")).toArray())
            weightDone = weightDone || (row.isObject() && row.toObject().value(QStringLiteral("weight")).isDouble());
    const bool photoDone = photos.hasValue() && !photos.value().value(QStringLiteral("photos")).toArray().isEmpty();
    const bool workoutDone =
        (workouts.hasValue() && !workouts.value().value(QStringLiteral("workouts")).toArray().isEmpty()) ||
        profile.todaysWorkout.has_value();
    const bool hasTrainerId = profile.trainerId && !profile.trainerId->isEmpty();
    const bool hasGym = profile.gymId && !profile.gymId->isEmpty();
    const bool coachDone = hasTrainerId || hasGym;
    const bool allLoaded = weight.hasValue() && photos.hasValue() && workouts.hasValue();

    Decisions d;
    d.hasGym = hasGym;
    QPointer<DashboardScreen> self(this);
    d.steps = {
        {QStringLiteral("weight"), AppLang::t(QStringLiteral("Registra il peso")),
         AppLang::t(QStringLiteral("Il punto di partenza dei tuoi progressi")), weightDone,
         [self] {
             if (self) self->openSurface(QStringLiteral("progress"));
         }},
        {QStringLiteral("photo"), AppLang::t(QStringLiteral("Prima foto dei progressi")),
         AppLang::t(QStringLiteral("Tra un mese la confronterai con questa")), photoDone,
         [self] {
             if (self) self->openSurface(QStringLiteral("photos"));
         }},
        {QStringLiteral("workout"), AppLang::t(QStringLiteral("Il tuo primo allenamento")),
         AppLang::t(QStringLiteral("Crea la tua settimana di allenamento")), workoutDone,
         [self] {
             if (!self) return;
             bumpTick(self->m_container, pendingShowSplitsTabProvider);
             goTo(QStringLiteral("/workouts"));
         }},
        {QStringLiteral("coach"), AppLang::t(QStringLiteral("Trova un trainer o una palestra")),
         AppLang::t(QStringLiteral("Allenati con qualcuno che ti segue")), coachDone,
         [self] {
             if (!self) return;
             self->m_container.notifier(pendingCommunityTabProvider).set(1);
             goTo(QStringLiteral("/community"));
         }},
    };
    bool openStep = false;
    for (const StartHereStep& s : d.steps) openStep = openStep || !s.done;
    if (!m_startHereHidden && allLoaded) d.showStartHere = openStep || m_startHereShownIncomplete;
    if (d.showStartHere && openStep) m_startHereShownIncomplete = true;
    d.mode = modeFor(width);
    const bool wide = d.mode != Mode::single;
    if (allLoaded) d.showTiles = wide || weightDone || photoDone || !d.showStartHere;
    else d.showTiles = weight.hasError() || photos.hasError() || workouts.hasError();
    // Without the tiles the tour points at the checklist's weight and photo rows.
    if (!d.showTiles) {
        d.steps[0].anchorKey = QStringLiteral("homeTourMetrics");
        d.steps[1].anchorKey = QStringLiteral("homeTourPhoto");
    }
    if (profile.trainerName && !profile.trainerName->isEmpty()) d.trainerSlot = home_slot::trainer;
    else if (hasGym) d.trainerSlot = home_slot::noTrainer;
    return d;
}

// One slot of the page: its entrance index and, on wide pages, its place in the masonry.
struct DashboardScreen::PlanItem {
    const char* slot;
    int entrance;
    HomeMasonryItem item;
    int batch = 0;  // see PlacedSlot::batch
};

namespace {

HomeMasonryItem pinnedAt(int column) {
    HomeMasonryItem i;
    i.column = column;
    return i;
}

HomeMasonryItem freeWith(QList<int> spans) {
    HomeMasonryItem i;
    i.spans = std::move(spans);
    return i;
}

}  // namespace

int DashboardScreen::batchOf(Mode mode, int entrance, const HomeMasonryItem& item) {
    if (entrance > kFirstTurnEntrance) return 2;
    // Two columns: the cards pinned to the second one wait for the first paint.
    return mode == Mode::twoColumns && item.column == 1 ? 1 : 0;
}

// The slots present, in the order the page places them.
QList<DashboardScreen::PlanItem> DashboardScreen::planOf(Mode mode, bool startHere, bool tiles, const char* trainer,
                                                        bool gym) {
    using namespace home_slot;
    QList<PlanItem> plan;
    auto add = [&](bool present, const char* slot, int entrance, HomeMasonryItem item = {}) {
        if (present) plan.append({slot, entrance, item, batchOf(mode, entrance, item)});
    };
    if (mode == Mode::single) {
        add(true, streak, 1);
        add(true, home_slot::workout, 2);
        int next = 3;
        add(startHere, home_slot::startHere, startHere ? next++ : 0);
        add(tiles, home_slot::tiles, tiles ? next++ : 0);
        add(trainer != nullptr, trainer, next);
    } else if (mode == Mode::twoColumns) {
        add(true, streak, 1, pinnedAt(0));
        add(true, home_slot::workout, 2, pinnedAt(0));
        add(startHere, home_slot::startHere, 3, pinnedAt(0));
        add(tiles, home_slot::tiles, 2, pinnedAt(1));
        add(trainer != nullptr, trainer, 3, pinnedAt(1));
        add(true, weekPanel, 5, freeWith({1}));
        add(true, dietPanel, 5, freeWith({1}));
        add(true, recordsPanel, 6, freeWith({1}));
        add(gym, gymPanel, 7, freeWith({1}));
        add(true, veylaPanel, 7, freeWith({1}));
        add(true, communityPanel, 8, freeWith({1, 2}));
    } else {
        add(true, streak, 2, pinnedAt(2));
        add(true, home_slot::workout, 1, pinnedAt(0));
        add(true, weekPanel, 3, pinnedAt(1));
        add(tiles, home_slot::tiles, 4, pinnedAt(2));
        add(startHere, home_slot::startHere, 3, pinnedAt(0));
        add(trainer != nullptr, trainer, 4, pinnedAt(0));
        add(true, dietPanel, 5, pinnedAt(1));
        add(true, recordsPanel, 6, pinnedAt(2));
        add(true, veylaPanel, 6, freeWith({1}));
        add(gym, gymPanel, 7, freeWith({1}));
        add(true, communityPanel, 8, freeWith({1, 2, 3}));
    }
    return plan;
}

HomeSlotArgs DashboardScreen::slotArgs(const ClientProfile& profile, const Decisions& d) {
    QPointer<DashboardScreen> self(this);
    return HomeSlotArgs{m_container, profile, d.mode != Mode::single, d.steps,
                        [self] {
                            if (self) self->_hideStartHere();
                        },
                        [self](const QString& key) {
                            if (self) self->openSurface(key);
                        }};
}

// A slot's view built, with what the page adds around it (the streak's tap,
// the tour's keys), inside its entrance.
DashboardScreen::PlacedSlot DashboardScreen::buildSlot(const PlanItem& item, const HomeSlotArgs& args) {
    const QString name = QString::fromLatin1(item.slot);
    QWidget* view = HomeSlots::build(name, args);
    QWidget* placed = view;
    if (name == QLatin1String(home_slot::streak)) {
        QPointer<DashboardScreen> self(this);
        placed = new Pressable(view, [self] {
            if (self) self->openSurface(QStringLiteral("calendar"));
        });
        placed->setObjectName(QStringLiteral("homeTourStreak"));
    } else if (name == QLatin1String(home_slot::workout)) {
        view->setProperty("homeTourKey", QStringLiteral("homeTourWorkout"));
    } else if (name == QLatin1String(home_slot::tiles)) {
        view->setProperty("homeTourKeys", QStringList{QStringLiteral("homeTourMetrics"), QStringLiteral("homeTourPhoto")});
    }
    return {name, view, new HomeEntrance(item.entrance, placed), item.item, item.entrance, item.batch};
}

// A slot whose view a later turn builds.
DashboardScreen::PlacedSlot DashboardScreen::pendingSlot(const PlanItem& item) {
    return {QString::fromLatin1(item.slot), nullptr, nullptr, item.item, item.entrance, item.batch};
}

int DashboardScreen::pendingSlots() const {
    return int(std::count_if(m_slots.begin(), m_slots.end(), [](const PlacedSlot& s) { return !s.placed || s.waiting; }));
}

bool DashboardScreen::batchAhead(const QList<PlacedSlot>& slots, int batch) {
    return std::any_of(slots.begin(), slots.end(),
                       [batch](const PlacedSlot& s) { return s.batch <= batch && (!s.placed || s.waiting); });
}

void DashboardScreen::queuePendingSlots(bool afterPaint) {
    // A batch made whole goes on the page first; its turn queues the next.
    if (m_pendingQueued || m_placeQueued || pendingSlots() == 0) return;
    m_pendingQueued = true;
    if (afterPaint) ui::afterNextPaint(this, [this] { buildPendingSlots(); });
    else QTimer::singleShot(0, this, [this] { buildPendingSlots(); });
}

// The next pending slots in the plan's order, from the data the page shows
// now: a waiting view still to lay out first, one a turn; then more views of
// the earliest batch still to make, a few a turn; a batch made and laid out
// whole goes on the page in the next turn.
void DashboardScreen::buildPendingSlots() {
    m_pendingQueued = false;
    if (m_placeQueued || !m_content || !m_profile || m_shown != QLatin1String("data")) return;
    for (PlacedSlot& s : m_slots) {
        if (!s.waiting || s.laidOut) continue;
        layOutWaiting(s);
        m_laterTurns.append({0, 0, 1});
        queuePendingSlots();
        return;
    }
    // The earliest batch still to make, and the batch waiting for its turn.
    int batch = -1, waitingBatch = -1;
    for (const PlacedSlot& s : std::as_const(m_slots)) {
        if (!s.placed && (batch < 0 || s.batch < batch)) batch = s.batch;
        if (s.waiting && (waitingBatch < 0 || s.batch < waitingBatch)) waitingBatch = s.batch;
    }
    if (waitingBatch >= 0 && (batch < 0 || batch > waitingBatch)) {
        // On the page in the next turn, all together: making the views and
        // laying the masonry out (every card measured, then painted) would
        // not fit one frame.
        queuePlacing();
        return;
    }
    if (batch < 0) return;
    Decisions d = decide(*m_profile, m_builtWidth);
    d.mode = m_mode;
    const HomeSlotArgs args = slotArgs(*m_profile, d);
    int built = 0;
    for (PlacedSlot& s : m_slots) {
        if (s.placed || s.batch != batch) continue;
        if (built == kSlotsPerLaterTurn) break;
        const QByteArray name = s.name.toLatin1();
        s = buildSlot(PlanItem{name.constData(), s.entrance, s.item, s.batch}, args);
        // Held by the content (hidden) until its turn puts it on the page.
        s.placed->setParent(m_content);
        s.waiting = true;
        ++built;
    }
    if (built == 0) return;
    markStartHere(d);
    m_laterTurns.append({built, 0});
    // The next turns lay these out, make the rest of the batch, then put it
    // on the page.
    queuePendingSlots();
}

void DashboardScreen::layOutWaiting(PlacedSlot& slot) {
    slot.laidOut = true;
    if (!slot.placed) return;
    double width = 0;
    if (m_masonry) width = m_masonry->widthFor(slot.item);
    else if (m_box) width = m_box->width() / WindowMetrics::scale();
    HomeMasonry::layOutAhead(slot.placed, width);
}

void DashboardScreen::queuePlacing() {
    // A later answer meanwhile leaves them waiting: the cards of a batch go
    // on the page together, as one build placed them.
    if (m_placeQueued) return;
    m_placeQueued = true;
    QPointer<DashboardScreen> self(this);
    QTimer::singleShot(0, this, [self, epoch = m_contentBuilds] {
        if (!self || self->m_contentBuilds != epoch) return;
        self->m_placeQueued = false;
        if (!self->m_content || self->m_shown != QLatin1String("data")) return;
        // A card that joined the batch meanwhile (a later answer brought it)
        // is made first; the batch then goes on the page whole.
        int waitingBatch = -1;
        for (const PlacedSlot& s : std::as_const(self->m_slots))
            if (s.waiting) waitingBatch = std::max(waitingBatch, s.batch);
        if (waitingBatch >= 0 && std::any_of(self->m_slots.begin(), self->m_slots.end(), [waitingBatch](const PlacedSlot& s) {
                return !s.placed && s.batch <= waitingBatch;
            })) {
            self->queuePendingSlots();
            return;
        }
        bool any = false;
        for (PlacedSlot& s : self->m_slots) {
            any = any || s.waiting;
            s.waiting = false;
        }
        if (!any) {
            self->queuePendingSlots(true);
            return;
        }
        const int before = self->placedCards();
        self->placeSlots();
        const int now = self->placedCards();
        if (now > before) self->m_laterTurns.append({0, now - before});
        // The next batch after the paint of this one: a call queued now
        // would run in the pass that lays these cards out and paints them.
        self->queuePendingSlots(true);
    });
}

int DashboardScreen::placedCards() const {
    if (m_masonry) return int(m_masonry->items().size()) - 1;
    int n = 0;
    for (const PlacedSlot& s : m_slots)
        if (s.placed && s.placed->parentWidget() == m_box) ++n;
    return n;
}

// The checklist carries the tour's weight and photo keys while the tiles are absent.
void DashboardScreen::markStartHere(const Decisions& d) {
    for (const PlacedSlot& s : m_slots)
        if (s.view && s.name == QLatin1String(home_slot::startHere))
            s.view->setProperty("homeTourKeys", d.showTiles ? QVariant()
                                                            : QVariant(QStringList{QStringLiteral("homeTourMetrics"),
                                                                                   QStringLiteral("homeTourPhoto")}));
}

void DashboardScreen::buildContent(const ClientProfile& profile, double width) {
    const Decisions d = decide(profile, width);
    ++m_contentBuilds;
    m_showStartHere = d.showStartHere;
    m_showTiles = d.showTiles;
    m_mode = d.mode;
    m_builtWidth = width;
    m_profile = profile;
    const bool wide = d.mode != Mode::single;
    const HomeSlotArgs args = slotArgs(profile, d);

    // The header: the dated hero and the banners.
    auto* hero = new HomeHero(wide);
    QWidget* banners = dashboardColumn();
    banners->setObjectName(QStringLiteral("homeBanners"));
    if (QWidget* email = HomeSlots::build(QString::fromLatin1(home_slot::emailBanner), args)) {
        banners->layout()->addWidget(email);
        static_cast<QVBoxLayout*>(banners->layout())->addSpacing(px(12));
    }
    if (QWidget* invites = HomeSlots::build(QString::fromLatin1(home_slot::gymInvites), args))
        banners->layout()->addWidget(invites);
    // (Only hidden here: shown before it has a parent, it would be a window of its own.)
    if (banners->layout()->count() == 0) banners->hide();

    const double inset = TopBarInset::of(this);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("dashboardContent"));
    HomeHero::markGlowHost(content);
    auto* outer = new QVBoxLayout(content);
    outer->setSpacing(0);
    m_masonry = nullptr;
    m_header = nullptr;
    m_slots.clear();
    m_placeQueued = false;  // a placing turn of the content before finds another build

    if (!wide) {
        outer->setContentsMargins(px(16), px(inset + 16), px(16), px(AppBottomNav::kPageEndRoom));
        m_box = dashboardColumn();
        m_box->setObjectName(QStringLiteral("dashboardColumn"));
        m_box->setMaximumWidth(px(640));
        auto* col = static_cast<QVBoxLayout*>(m_box->layout());
        col->addWidget(new HomeEntrance(0, hero));
        col->addSpacing(px(22));
        col->addWidget(banners);
        outer->addWidget(m_box, 0, Qt::AlignHCenter | Qt::AlignTop);
        outer->addStretch(1);
    } else {
        // Under the narrow home's bottom navigation the end of the page stays reachable.
        outer->setContentsMargins(px(28), px(28), px(28), px(inset > 0 ? AppBottomNav::kPageEndRoom : 48));
        m_masonry = new HomeMasonry(columnWidthsFor(width));
        m_masonry->setObjectName(d.mode == Mode::twoColumns ? QStringLiteral("home-grid-2") : QStringLiteral("home-grid-3"));
        m_header = dashboardColumn();
        m_header->setObjectName(QStringLiteral("homeHeader"));
        m_header->layout()->addWidget(new HomeEntrance(0, hero));
        static_cast<QVBoxLayout*>(m_header->layout())->addSpacing(px(10));
        m_header->layout()->addWidget(banners);
        m_box = m_masonry;
        outer->addWidget(m_masonry, 0, Qt::AlignHCenter | Qt::AlignTop);
        outer->addStretch(1);
    }
    const QList<PlanItem> plan = planOf(d.mode, d.showStartHere, d.showTiles, d.trainerSlot, d.hasGym);
    // The cards at the top of the page now, the others in the next turns.
    // When the entrance is still to play its first frame shows no card: the
    // page goes on screen with the hero alone and every card comes after
    // that paint.
    const bool entranceAhead = !m_reduce && m_motion->entrance() <= 0.0;
    for (const PlanItem& item : plan)
        m_slots.append(item.batch == 0 && !entranceAhead ? buildSlot(item, args) : pendingSlot(item));
    markStartHere(d);
    placeSlots();
    setScrollContent(content);
    applyWidths();
    // The rest after the first paint of what went on the page now.
    queuePendingSlots(true);
    core::logTimedMark("[Dashboard] content built");
}

// Later answers: the views present take the new data in place; a slot that
// comes or goes is added or taken out alone, and only then are the slots
// placed again (the others keep their widgets, the page its scroll).
void DashboardScreen::updateContent(const ClientProfile& profile, double width) {
    const Decisions d = decide(profile, width);
    if (d.mode != m_mode || !m_content) {
        buildContent(profile, width);
        return;
    }
    ++m_inPlaceUpdates;
    m_showStartHere = d.showStartHere;
    m_showTiles = d.showTiles;
    m_profile = profile;
    const HomeSlotArgs args = slotArgs(profile, d);
    const QList<PlanItem> plan = planOf(d.mode, d.showStartHere, d.showTiles, d.trainerSlot, d.hasGym);
    QStringList before;
    for (const PlacedSlot& s : std::as_const(m_slots)) before << s.name;
    QList<PlacedSlot> next;
    bool moved = false;
    for (const PlanItem& item : plan) {
        const QString name = QString::fromLatin1(item.slot);
        const auto it = std::find_if(m_slots.begin(), m_slots.end(), [&](const PlacedSlot& s) { return s.name == name; });
        if (it != m_slots.end() && !it->placed) {
            // Still to come: its turn builds it from the data of then.
            next.append(pendingSlot(item));
            m_slots.erase(it);
            continue;
        }
        if (it != m_slots.end() && HomeSlots::update(name, it->view, args)) {
            next.append(*it);
            next.last().item = item.item;
            m_slots.erase(it);
            continue;
        }
        // New, or a view that cannot take the data in place: made now when
        // its batch is on the page, else by its batch's turn (a card never
        // goes on the page before the cards of its batch and those above).
        if (batchAhead(next, item.batch) || batchAhead(m_slots, item.batch)) {
            next.append(pendingSlot(item));
            continue;
        }
        next.append(buildSlot(item, args));
        moved = true;
    }
    for (const PlacedSlot& gone : std::as_const(m_slots)) {
        if (gone.placed) ui::discard(gone.placed);
        moved = true;
    }
    m_slots = next;
    QStringList after;
    for (const PlacedSlot& s : std::as_const(m_slots)) after << s.name;
    markStartHere(d);
    if (moved || after != before) placeSlots();
    queuePendingSlots();
}

// The slots in their order: the masonry's items after the header, or the
// narrow column's cards under the banners with their gaps.
void DashboardScreen::placeSlots() {
    if (m_masonry) {
        QList<QPair<QWidget*, HomeMasonryItem>> items{{m_header, pinnedAt(0)}};
        items.first().second.span = m_mode == Mode::twoColumns ? 2 : 3;
        for (const PlacedSlot& s : std::as_const(m_slots))
            if (s.placed && !s.waiting) items.append({s.placed, s.item});
        m_masonry->setItems(items);
        return;
    }
    auto* col = static_cast<QVBoxLayout*>(m_box->layout());
    // The hero, its gap and the banners stay; the cards follow.
    while (col->count() > 3) delete col->takeAt(3);
    bool first = true;
    for (const PlacedSlot& s : std::as_const(m_slots)) {
        if (!s.placed || s.waiting) continue;
        if (!first) col->addSpacing(px(16));
        first = false;
        col->addWidget(s.placed);
        s.placed->show();
    }
    col->addSpacing(px(24));
}

void DashboardScreen::applyWidths() {
    const double width = std::max(1.0, availableWidth());
    if (m_masonry) {
        m_masonry->setColumnWidths(columnWidthsFor(width));
    } else if (m_box) {
        m_box->setFixedWidth(std::min(px(640), std::max(0, px(width - 32))));
    }
    m_builtWidth = width;
}

void DashboardScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!m_sized) {
        m_sized = true;
        rebuild();
        return;
    }
    if (m_shown != QLatin1String("data")) return;
    if (modeFor(availableWidth()) != m_mode && !isVisible()) {
        // A size given while the page was hidden, delivered as it shows (or
        // as a picture of the window is drawn): the home's box may take the
        // page's own width in the same turn, so the page is built again in
        // the next turn only if its width then still asks for another layout.
        if (m_fitQueued) return;
        m_fitQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_fitQueued = false;
            fitWidth();
        });
        return;
    }
    fitWidth();
}

void DashboardScreen::fitWidth() {
    if (m_shown != QLatin1String("data")) return;
    if (modeFor(availableWidth()) != m_mode) {
        rebuild();
    } else if (availableWidth() != m_builtWidth) {
        applyWidths();
    }
}

void DashboardScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    m_visibility->check();
    // Shown again with its cards in place (the home come back from another
    // page): the window's paint draws the hero and each column's top card,
    // the other cards in view come one a paint after it. Their places, the
    // focus and what a screen reader reads of them are there at once.
    if (!e->spontaneous() && m_masonry && m_shown == QLatin1String("data") && pendingSlots() == 0 &&
        m_motion->entrance() >= 1.0)
        ui::paintInTurns(this, cardsDrawnLater());
}

QList<QWidget*> DashboardScreen::cardsDrawnLater() const {
    QList<QWidget*> later;
    if (!m_masonry) return later;
    const QList<QWidget*> items = m_masonry->items();
    // The top of the first row of cards (under the header).
    double firstRow = -1;
    for (QWidget* item : items)
        if (item != m_header) {
            const double top = m_masonry->logicalRect(item).top();
            firstRow = firstRow < 0 ? top : std::min(firstRow, top);
        }
    const QWidget* viewport = m_scroll->viewport();
    const QRect inView(QPoint(0, 0), viewport->size());
    for (QWidget* item : items) {
        if (item == m_header || item->isHidden()) continue;
        if (m_masonry->logicalRect(item).top() <= firstRow + 0.5) continue;
        // Out of view it paints nothing now (and as usual once scrolled to).
        if (!QRect(item->mapTo(viewport, QPoint(0, 0)), item->size()).intersects(inView)) continue;
        later.append(item);
    }
    return later;
}

// --- the pull ------------------------------------------------------------------------------

bool DashboardScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_content && event->type() == QEvent::Paint && !g_firstPaintLogged && m_shown == QLatin1String("data")) {
        // Once per run: the start-up measurement reads this line.
        g_firstPaintLogged = true;
        // The fonts the start asked for until now: the next start opens them while it waits.
        AppFonts::setRecording(false);
        if (const QString uses = AppFonts::recordedUses(); !uses.isEmpty()) {
            const std::shared_ptr<core::Prefs> prefs = m_container.read(prefsProvider);
            if (prefs->getString(QString::fromLatin1(AppFonts::usesKey)) != uses)
                prefs->setString(QString::fromLatin1(AppFonts::usesKey), uses);
        }
        QTimer::singleShot(0, this, [] {
            // The process's processor time so far (every thread): the start-up's own work,
            // which a loaded machine stretches far less than the wall clock.
            const qint64 cpuMs = qint64(std::clock()) * 1000 / CLOCKS_PER_SEC;
            core::logLine(QStringLiteral("[Dashboard] first paint with data epoch_ms=") +
                          QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(" cpu_ms=") +
                          QString::number(cpuMs));
        });
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> DashboardScreen::refresh() {
    if (m_refreshing) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer& c = m_container;
    m_refreshing = true;
    m_pullRefresh->setRefreshing(true);
    c.invalidate(clientDataProvider);
    c.invalidate(unreadMessagesProvider);
    c.invalidate(unreadNotificationsProvider);
    c.invalidate(clientWorkoutsProvider);
    c.invalidate(physiquePhotosProvider);
    c.invalidate(weightHistoryProvider);
    c.invalidate(weeklyMealPlanProvider);
    HomeSlots::runRefreshers(c);
    co_await core::settledRead(c, clientDataProvider);
    co_await core::settledRead(c, unreadMessagesProvider);
    co_await core::settledRead(c, unreadNotificationsProvider);
    if (!*alive) co_return;
    m_refreshing = false;
    m_pullRefresh->setRefreshing(false);
    rebuild();
}

// --- checklist, visibility, ambient -------------------------------------------------------

void DashboardScreen::_hideStartHere() {
    m_startHereHidden = true;
    m_startHereShownIncomplete = false;
    rebuild();
    try {
        if (auto prefs = m_container.read(prefsProvider)) prefs->setBool(kStartHereHiddenKey, true);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Dashboard] start-here flag not stored: ") + QString::fromUtf8(e.what()));
    }
}

void DashboardScreen::_onVisibility(double fraction) {
    m_visible = fraction > 0.05;
    _syncAmbient();
    m_tour->onVisibility(m_visible);
}

void DashboardScreen::_syncAmbient() {
    // Under a tour the page lies dimmed and still: no ambient frames. Nor
    // while the cards come in: the glow lies under the top cards and each of
    // its frames would paint them again beside the entrance's own frames; a
    // pointer come meanwhile plays its cycle once the entrance has ended.
    m_ambient->setAllowed(m_visible && !m_reduce && !ClientHomeTour::current() && m_motion->entrance() >= 1.0);
}

void DashboardScreen::_wakeAmbient() {
    if (!m_reduce) m_ambient->wake();
}

void DashboardScreen::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    _wakeAmbient();
}

namespace {

const bool dashboardRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("DashboardScreen"),
                               [](const PageArgs& args) -> QWidget* { return new DashboardScreen(args.container); });
    return true;
}();

}  // namespace
