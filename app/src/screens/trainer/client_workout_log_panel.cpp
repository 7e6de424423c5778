// The panel's frame, its loads and the client change; the tabs are built in
// client_workout_log_tabs.cpp, client_progress_tab.cpp and the assessment form.
#include "screens/trainer/client_workout_log_panel.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "screens/trainer/client_assessment_form.h"
#include "services/trainer_service.h"
#include "widgets/layout.h"
#include "widgets/painted_tab_bar.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

// The three tab labels over an accent underline as wide as the chosen label;
// from the keyboard and for a screen reader a row of tabs (PaintedTabBar).
class ClientPanelTabBar : public PaintedTabBar {
public:
    ClientPanelTabBar(std::function<void(int)> onPick, QWidget* parent = nullptr) : PaintedTabBar(parent), m_onPick(std::move(onPick)) {
        setObjectName(QStringLiteral("clientPanelTabs"));
        setAccessibleName(AppLang::t(QStringLiteral("Scheda del cliente")));
        setFixedHeight(px(42));
        // The order is that of the pages in the panel's stack: label 0 opens page 0, and so on.
        m_labels = {AppLang::t(QStringLiteral("Allenamenti")), AppLang::t(QStringLiteral("Progresso")), AppLang::t(QStringLiteral("Note"))};
    }
    void setCurrent(int tab) {
        if (tab == m_current) return;
        m_current = tab;
        tabsChanged();
    }
    const QStringList& labels() const { return m_labels; }
    // The box of a tab's label (what a tap hits).
    QRect tabRect(int tab) const {
        // Walks the labels with the same steps as paintEvent. At a scale of 1, with a pad of 24
        // and a first label 60 wide, its box runs from 16 to 92; the second label starts at 112
        // and its box at 104, which leaves 12 between the boxes.
        double x = px(m_leftPad);
        for (int i = 0; i < m_labels.size(); ++i) {
            const double w = QFontMetricsF(font(i)).horizontalAdvance(m_labels.at(i));
            if (i == tab) return QRectF(x - px(8), 0, w + px(16), height()).toAlignedRect();
            x += w + px(28);
        }
        // An index without a label gets a null rectangle.
        return {};
    }
    void setLeftPad(double pad) {
        m_leftPad = pad;
        tabsChanged();
    }

    int tabCount() const override { return int(m_labels.size()); }
    QString tabName(int tab) const override { return m_labels.value(tab); }
    QRect tabBox(int tab) const override { return tabRect(tab); }
    int chosenTab() const override { return m_current; }
    void chooseTab(int tab) override {
        // Only reports the choice. The underline moves when the panel's setCurrentTab answers with
        // setCurrent, so the bar and the stack change together.
        if (m_onPick) m_onPick(tab);
    }

protected:
    QRect focusBox(int tab) const override { return tabRect(tab).adjusted(0, px(5), 0, -px(5)); }
    // The chosen label is bolder and therefore usually wider, which shifts the labels after it.
    // Measuring and painting must both take the font from here.
    QFont font(int i) const { return ui::TextStyle::of(13, i == m_current ? 700 : 500).font(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        double x = px(m_leftPad);
        for (int i = 0; i < m_labels.size(); ++i) {
            const QFont f = font(i);
            const double w = QFontMetricsF(f).horizontalAdvance(m_labels.at(i));
            p.setFont(f);
            p.setPen(i == m_current ? AppColors::primary() : ClientColors::textSecondary());
            // The extra 2 gives slack beyond the measured width, since drawText clips at its
            // rectangle.
            p.drawText(QRectF(x, 0, w + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, m_labels.at(i));
            if (i == m_current) {
                p.setPen(Qt::NoPen);
                p.setBrush(AppColors::primary());
                p.drawRoundedRect(QRectF(x, height() - pxF(2.5), w, pxF(2.5)), 1, 1);
            }
            // Must stay the same step as in tabRect, or the tap boxes drift away from the painted
            // labels.
            x += w + px(28);
        }
    }
    // Accepting the left press makes Qt deliver the matching release to this bar; presses of other
    // buttons go on to the parent.
    void mousePressEvent(QMouseEvent* event) override { event->setAccepted(event->button() == Qt::LeftButton); }

private:
    std::function<void(int)> m_onPick;
    QStringList m_labels;
    int m_current = 0;
    // Kept unscaled; px is applied where it is used.
    double m_leftPad = 24;
};

ClientWorkoutLogPanel::ClientWorkoutLogPanel(core::ProviderContainer& container, TrainerClient client,
                                             std::shared_ptr<TrainerService> service, bool compact, QWidget* parent)
    : QWidget(parent), m_container(container), m_client(std::move(client)), m_service(std::move(service)), m_compact(compact) {
    setObjectName(QStringLiteral("clientWorkoutLogPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tabBar = new ClientPanelTabBar([this](int tab) { setCurrentTab(tab); }, this);
    m_tabBar->setLeftPad(compact ? 14 : 24);
    column->addWidget(m_tabBar);
    column->addWidget(ui::hairline(QStringLiteral("clientPanelTabsLine")));
    m_stack = new QStackedWidget(this);
    for (int i = 0; i < 3; ++i) {
        auto* scroll = new QScrollArea(m_stack);
        scroll->setObjectName(QStringLiteral("clientPanelTab%1").arg(i));
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(new QWidget());
        ui::clearScrollArea(scroll);
        m_scrolls[i] = scroll;
        m_stack->addWidget(scroll);
    }
    column->addWidget(m_stack, 1);

    // The new-note field lives as long as the panel; what is typed in it is
    // each client's own draft (kept at a client change, given back on return).
    m_noteRow = new QWidget(this);
    m_noteRow->setObjectName(QStringLiteral("clientNoteRow"));
    // The row is a child of the panel itself, so Qt deletes it with the panel even if it was never
    // placed on a page.
    m_noteRow->hide();
    _noteCtrl = new QLineEdit(m_noteRow);
    _noteCtrl->setObjectName(QStringLiteral("clientNoteField"));

    // Created before the first load, because _loadAssessments and resetForClient use this pointer
    // without a check.
    m_assessment = new ClientAssessmentForm(this);
    m_assessment->hide();

    m_dirty = {workoutsTab, progressTab, notesTab};
    // Builds all three pages directly, while the loading flags are still set, so they have content
    // before any reply arrives.
    rebuildNow();
    _loadAll();
}

// A QPointer is cleared only in the base class destructors, so it still points to the panel at
// this moment. The flag makes _stale turn away a load that resumes in between.
ClientWorkoutLogPanel::~ClientWorkoutLogPanel() { m_going = true; }

// True when a reply belongs to a client the panel no longer shows. It cannot tell two loads for
// the same client apart; _loadNotes has a counter for that.
bool ClientWorkoutLogPanel::_stale(const QString& clientId) const { return m_going || m_client.id != clientId; }

void ClientWorkoutLogPanel::setCurrentTab(int tab) {
    if (tab < 0 || tab > 2) return;
    m_tab = tab;
    // setCurrent does not call the pick callback, so this cannot loop back into setCurrentTab.
    m_tabBar->setCurrent(tab);
    m_stack->setCurrentIndex(tab);
}

void ClientWorkoutLogPanel::setClient(const TrainerClient& client) {
    // The same client with a fresh record: loaded data, open sections and the typed note stay, and
    // nothing is requested again.
    if (client.id == m_client.id) {
        m_client = client;
        return;
    }
    // A note typed for one client is never saved on the next.
    if (_noteCtrl) {
        // Must run while m_client is still the old client, whose id is the key of the draft. Text
        // of blanks alone removes the draft; other text is kept untrimmed. A new client without a
        // draft gets an empty field.
        const QString typed = _noteCtrl->text();
        if (typed.trimmed().isEmpty())
            m_noteDrafts.remove(m_client.id);
        else
            m_noteDrafts.insert(m_client.id, typed);
        _noteCtrl->setText(m_noteDrafts.value(client.id));
    }
    // From here on _stale rejects replies for the previous client. The assignment must come before
    // _loadAll, because each load takes its id from m_client.
    m_client = client;
    resetForClient();
    _loadAll();
}

void ClientWorkoutLogPanel::resetForClient() {
    // Puts data, loading flags and open sections back to their starting state, so nothing of the
    // previous client shows while the new loads run. The chosen tab is left alone.
    _assignedSplit.reset();
    _loadingSplit = true;
    _workoutLog = QJsonArray();
    _loadingWorkouts = true;
    _historyExpanded = false;
    _upcoming.clear();
    _loadingUpcoming = true;
    _upcomingExpanded = true;
    _expandedSplitDays.clear();
    _notes = QJsonArray();
    _loadingNotes = true;
    _notesExpanded = false;
    m_weight = m_strength = m_diet = m_streak = QJsonObject();
    m_loadingProgress = true;
    m_assessments = QJsonArray();
    m_loadingAssessments = true;
    m_assessmentsError = false;
    m_assessment->resetForClient();
    m_assessment->rebuild();
    m_dirty = {workoutsTab, progressTab, notesTab};
    // Rebuilt directly and not queued, so the old client's rows are gone before setClient returns.
    rebuildNow();
}

void ClientWorkoutLogPanel::scheduleRebuild(Section tab) {
    // Requests gather in m_dirty until the event loop runs the one queued call. If the split and
    // the workout log answer before that, the workouts tab is rebuilt once, not twice.
    m_dirty.insert(tab);
    if (m_rebuildQueued) return;
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the rebuild, so a request made during it queues a further call. With
            // this as context object, Qt drops the queued call if the panel is destroyed first.
            m_rebuildQueued = false;
            rebuildNow();
        },
        Qt::QueuedConnection);
}

void ClientWorkoutLogPanel::rebuildNow() {
    // The set is emptied before building, so a tab marked during the rebuild stays marked for the
    // next one. A queued call that finds it empty does nothing.
    const QSet<int> dirty = std::exchange(m_dirty, {});
    if (dirty.contains(workoutsTab)) rebuildWorkouts();
    if (dirty.contains(progressTab)) rebuildProgress();
    if (dirty.contains(notesTab)) rebuildNotes();
}

void ClientWorkoutLogPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The notes grid fits its columns to the width.
    const int pad = m_compact ? 28 : 48;
    const int width = std::max(0, this->width() - px(pad));
    // Whole-number division gives the count of 320-wide columns that fit. At a scale of 1, going
    // from 650 to 900 stays at 2 and rebuilds nothing, while 630 to 650 goes from 1 to 2 and does.
    if (_notesExpanded && !_notes.isEmpty() && width / px(320) != m_notesWidth / px(320)) scheduleRebuild(notesTab);
    m_notesWidth = width;
}

// ---- Loads ----

QCoro::Task<void> ClientWorkoutLogPanel::_loadAll() {
    QPointer<ClientWorkoutLogPanel> self(this);
    // Each task starts as soon as it is called, so the six loads overlap. The loop just waits for
    // them and reads only the local vector, so it may go on after the panel is gone.
    std::vector<QCoro::Task<void>> loads;
    loads.push_back(_loadAssignedSplit());
    loads.push_back(_loadUpcoming());
    loads.push_back(_loadWorkouts());
    loads.push_back(_loadStrength());
    loads.push_back(_loadNotes());
    loads.push_back(_loadAssessments());
    for (QCoro::Task<void>& load : loads) co_await std::move(load);
}

QCoro::Task<void> ClientWorkoutLogPanel::_loadAssignedSplit() {
    QPointer<ClientWorkoutLogPanel> self(this);
    // The id and the service are copied before the request: m_client may change while it runs, and
    // the copied pointer keeps the service alive without the panel.
    const QString id = m_client.id;
    const std::shared_ptr<TrainerService> service = m_service;
    std::optional<QJsonObject> split;
    // Tells a failed request apart from a successful answer without a split, since both leave the
    // optional empty.
    bool ok = false;
    try {
        split = co_await service->getClientAssignedSplit(id);
        ok = true;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Trainer] assigned split: %1").arg(QString::fromUtf8(e.what())));
    }
    // The pointer has to be tested first, as _stale reads members of the panel.
    if (!self || self->_stale(id)) co_return;
    if (ok) _assignedSplit = split;
    // Cleared after a failure too, or the section would stay in its loading state.
    _loadingSplit = false;
    scheduleRebuild(workoutsTab);
}

QCoro::Task<void> ClientWorkoutLogPanel::_loadUpcoming() {
    QPointer<ClientWorkoutLogPanel> self(this);
    const QString id = m_client.id;
    const std::shared_ptr<TrainerService> service = m_service;
    QList<QJsonObject> rows;
    bool ok = false;
    try {
        rows = co_await service->getClientUpcomingWorkouts(id);
        ok = true;
    } catch (const std::exception&) {
    }
    if (!self || self->_stale(id)) co_return;
    // A failure leaves the list as it was, which is empty after a client change.
    if (ok) _upcoming = rows;
    _loadingUpcoming = false;
    scheduleRebuild(workoutsTab);
}

QCoro::Task<void> ClientWorkoutLogPanel::_loadWorkouts() {
    QPointer<ClientWorkoutLogPanel> self(this);
    const QString id = m_client.id;
    const std::shared_ptr<TrainerService> service = m_service;
    QJsonArray log;
    bool ok = false;
    try {
        log = co_await service->getClientWorkoutLog(id);
        ok = true;
    } catch (const std::exception&) {
    }
    if (!self || self->_stale(id)) co_return;
    // Shares the workouts tab with the split and the upcoming list, but has its own loading flag,
    // so each part can appear as soon as its reply is in.
    if (ok) _workoutLog = log;
    _loadingWorkouts = false;
    scheduleRebuild(workoutsTab);
}

QCoro::Task<void> ClientWorkoutLogPanel::_loadNotes() {
    QPointer<ClientWorkoutLogPanel> self(this);
    const QString id = m_client.id;
    const std::shared_ptr<TrainerService> service = m_service;
    // Numbers this load. The id test in _stale is not enough: after a change from A to B and back
    // to A, the first load for A would still pass it.
    const quint64 generation = ++m_notesLoadGeneration;
    QJsonArray notes;
    bool ok = false;
    try {
        notes = co_await service->getClientNotes(id);
        ok = true;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("LOAD NOTES ERROR: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!self || self->_stale(id)) co_return;
    // An older load that ends after a newer one changes nothing.
    if (generation != m_notesLoadGeneration) co_return;
    if (ok) _notes = notes;
    _loadingNotes = false;
    scheduleRebuild(notesTab);
}

QCoro::Task<void> ClientWorkoutLogPanel::_loadStrength() {
    QPointer<ClientWorkoutLogPanel> self(this);
    const QString id = m_client.id;
    const std::shared_ptr<TrainerService> service = m_service;
    // One request each, all four under way at once; each fills its record when it answers.
    auto one = [](QPointer<ClientWorkoutLogPanel> panel, QString clientId, QCoro::Task<QJsonObject> request,
                  QJsonObject ClientWorkoutLogPanel::*field) -> QCoro::Task<void> {
        // The lambda captures nothing: pointer, id, request and target member come in as values
        // and live in the coroutine's own frame.
        QJsonObject reply;
        bool ok = false;
        try {
            reply = co_await std::move(request);
            ok = true;
        } catch (const std::exception&) {
        }
        // A failed request leaves its own record unchanged and does not disturb the other three.
        if (!ok || !panel || panel->_stale(clientId)) co_return;
        (*panel).*field = reply;
        panel->scheduleRebuild(progressTab);
    };
    std::vector<QCoro::Task<void>> loads;
    loads.push_back(one(self, id, service->getClientWeightHistory(id), &ClientWorkoutLogPanel::m_weight));
    loads.push_back(one(self, id, service->getClientStrengthProgress(id), &ClientWorkoutLogPanel::m_strength));
    loads.push_back(one(self, id, service->getClientDietConsistency(id), &ClientWorkoutLogPanel::m_diet));
    loads.push_back(one(self, id, service->getClientWeekStreak(id), &ClientWorkoutLogPanel::m_streak));
    // Waits for the four requests whatever their outcome, so the loading flag below falls only
    // after the last one. Records that answered earlier have already scheduled their own rebuilds.
    for (QCoro::Task<void>& load : loads) co_await std::move(load);
    if (!self || self->_stale(id)) co_return;
    m_loadingProgress = false;
    scheduleRebuild(progressTab);
}

QCoro::Task<void> ClientWorkoutLogPanel::_loadAssessments() {
    QPointer<ClientWorkoutLogPanel> self(this);
    const QString id = m_client.id;
    const std::shared_ptr<TrainerService> service = m_service;
    QJsonArray list;
    bool ok = false;
    std::exception_ptr failure;
    try {
        list = co_await service->getClientAssessments(id);
        ok = true;
    } catch (const std::exception& e) {
        // The exception is kept beyond the catch block as a pointer. After a successful load it is
        // null, which also wipes the failure of an earlier attempt.
        failure = std::current_exception();
        core::logLine(QStringLiteral("LOAD ASSESSMENTS ERROR: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!self || self->_stale(id)) co_return;
    m_loadingAssessments = false;
    m_assessmentsError = !ok;
    m_assessmentsFailure = failure;
    if (ok) {
        // The new list is stored before the form is told that it has been loaded.
        m_assessments = list;
        m_assessment->listLoaded();
    }
    // Runs after success and failure alike, once the flags above describe this load.
    m_assessment->rebuild();
    scheduleRebuild(notesTab);
}
