// The comparison page: the two photos put in order, the weigh-ins watched
// while "Metriche" is on, what each control changes and whether the toolbars
// or only the stage are built again, the strokes of each arrangement, the
// keys of the pens, and opening the page over the window. The toolbars are in
// photo_compare_toolbars.cpp, the saved picture in photo_compare_export.cpp.
#include "widgets/progress/photo_compare_view.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider.h"
#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "widgets/app_anim.h"
#include "widgets/app_routes.h"
#include "widgets/progress/photo_compare_look.h"
#include "widgets/progress/photo_compare_stage.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QVBoxLayout>
#include <algorithm>

// Orders the two photos, creates the stage once, and then builds the toolbars around it. The stage
// reports split moves and pen points through callbacks guarded against a destroyed page. The
// samples are fetched before the first rebuild, so weigh-ins already available show at once. From
// then on a control changes a member and calls rebuild(), or rebuildStage() when the toolbars must
// survive, as during a drag.
PhotoCompareView::PhotoCompareView(core::ProviderContainer& container, const QJsonObject& first, const QJsonObject& second,
                                   std::function<QString(const QString&)> resolve, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("photoCompareView"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    const auto [before, after] = orderCompareShots(CompareShot::from(first, resolve), CompareShot::from(second, resolve));
    m_before = before;
    m_after = after;
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    // The toolbars never hold the window wide: below 760 px the compact arrangement takes over.
    m_root->setSizeConstraint(QLayout::SetNoConstraint);
    QPointer<PhotoCompareView> self(this);
    m_stage = new CompareStage(
        m_before, m_after,
        [self](double f) {
            if (self) self->setSplitPosition(f);
        },
        [self](QPointF at) {
            if (self) self->inkStart(at);
        },
        [self](QPointF at) {
            if (self) self->inkUpdate(at);
        },
        this);
    m_root->addWidget(m_stage, 1);
    m_compact = WindowMetrics::logicalWidth(this) < kCmpCompactBelow;
    watchSamples();
    rebuild();
}

// The subscriptions are held by guarded pointers because one may have been destroyed before the
// page; those are skipped.
PhotoCompareView::~PhotoCompareView() {
    for (const QPointer<core::Subscription>& s : m_subscriptions)
        if (s) s->close();
}

// The arrangement's numeric value is the index, so each one keeps its own strokes and gets them
// back when it is chosen again.
const QList<InkStroke>& PhotoCompareView::ink() const { return m_inkByLayout.at(size_t(m_layout)); }
QList<InkStroke>& PhotoCompareView::activeInk() { return m_inkByLayout[size_t(m_layout)]; }
QWidget* PhotoCompareView::stage() const { return m_stage; }

// The order is the meaning of m_penIndex and matches the names in penTools. A stroke copies its
// colour when started, so choosing another pen leaves earlier strokes alone.
QList<QColor> PhotoCompareView::penColors() {
    return {AppColors::primary(), QColor(Qt::white), ClientColors::warning(), ClientColors::success()};
}

void PhotoCompareView::watchSamples() {
    // Closing the old subscriptions first keeps a repeated call from leaving two listeners for one
    // period.
    for (const QPointer<core::Subscription>& s : m_subscriptions)
        if (s) s->close();
    m_subscriptions.clear();
    if (!m_showMetrics) return;
    QPointer<PhotoCompareView> self(this);
    for (const QString& period : {QStringLiteral("quarter"), QStringLiteral("year")}) {
        m_subscriptions << m_container.listen(weightHistoryProvider(period), this, [self](const core::AsyncValue<QJsonObject>&) {
            if (!self) return;
            self->refreshSamples();
            self->rebuild();
        });
    }
    // Reads what the providers hold now, without waiting for a listener to fire.
    refreshSamples();
}

void PhotoCompareView::refreshSamples() {
    // Everything is cleared up front, so switching the metrics off or losing an answer can't leave
    // old figures on the stage.
    m_beforeSample.reset();
    m_afterSample.reset();
    m_delta.reset();
    m_samplesLoading = false;
    if (!m_showMetrics) return;
    QList<std::optional<QJsonObject>> answers;
    for (const QString& period : {QStringLiteral("quarter"), QStringLiteral("year")}) {
        const core::AsyncValue<QJsonObject> value = m_container.read(weightHistoryProvider(period));
        // One period still loading is enough to mark the whole as loading, and a value that is
        // already there is used meanwhile.
        if (value.isLoading()) m_samplesLoading = true;
        answers.append(value.hasValue() ? std::optional<QJsonObject>(value.value()) : std::nullopt);
    }
    const QList<BodySample> samples = mergeBodySamples(answers);
    // A photo without a date gets no weigh-in, as there is no day to search around.
    if (m_before.date) m_beforeSample = nearestBodySample(samples, m_before.date->date());
    if (m_after.date) m_afterSample = nearestBodySample(samples, m_after.date->date());
    m_delta = compareDelta(m_before, m_after, m_beforeSample, m_afterSample);
}

void PhotoCompareView::rebuild() {
    // Both width flags are set before rebuildChrome, which picks the wide or compact toolbars by
    // m_compact.
    m_compact = WindowMetrics::logicalWidth(this) < kCmpCompactBelow;
    m_labelled = WindowMetrics::logicalWidth(this) >= kCmpPillsLabelledFrom;
    rebuildChrome();
    rebuildStage();
}

void PhotoCompareView::rebuildStage() {
    CompareStageData data;
    data.layout = m_layout;
    data.pens = m_showPens;
    data.metrics = m_showMetrics;
    data.loading = m_samplesLoading;
    data.ghost = m_ghostMode;
    data.opacity = m_ghostOpacity;
    data.split = m_split;
    data.compact = m_compact;
    data.beforeSample = m_beforeSample;
    data.afterSample = m_afterSample;
    data.delta = m_delta;
    // The strokes go as a pointer to the current arrangement's list, so a change of m_layout has
    // to come through here for the stage to get the right one.
    m_stage->setData(data, &ink());
}

void PhotoCompareView::setLayout(CompareLayout layout) {
    if (layout == m_layout) return;
    m_layout = layout;
    rebuild();
}

void PhotoCompareView::toggleMetrics() {
    m_showMetrics = !m_showMetrics;
    watchSamples();
    // watchSamples returns early when the metrics are off, before its own refresh, so the old
    // samples are cleared here.
    if (!m_showMetrics) refreshSamples();
    rebuild();
}

void PhotoCompareView::togglePens() {
    // Hides the tools but keeps the strokes.
    m_showPens = !m_showPens;
    rebuild();
}

void PhotoCompareView::setGhostMode(bool on) {
    if (on == m_ghostMode) return;
    m_ghostMode = on;
    rebuild();
}

void PhotoCompareView::setGhostOpacity(double opacity) {
    // The same range as the slider's. A drag beyond the end keeps giving 0.9, and the comparison
    // below then spares the stage a rebuild.
    const double v = std::clamp(opacity, 0.1, 0.9);
    if (v == m_ghostOpacity) return;
    m_ghostOpacity = v;
    // The slider keeps its place under the pointer; only the stage changes.
    rebuildStage();
}

void PhotoCompareView::setSplitPosition(double fraction) {
    // A drag past the photo's edge stops there: 1.2 becomes 1.0.
    const double v = std::clamp(fraction, 0.0, 1.0);
    if (v == m_split) return;
    m_split = v;
    rebuildStage();
}

void PhotoCompareView::setPenIndex(int index) {
    // Guards the at() in inkStart, which needs an index within the four colours.
    if (index < 0 || index > 3 || index == m_penIndex) return;
    m_penIndex = index;
    rebuild();
}

void PhotoCompareView::setThickPen(bool thick) {
    if (thick == m_thickPen) return;
    m_thickPen = thick;
    rebuild();
}

void PhotoCompareView::inkStart(const QPointF& point) {
    InkStroke stroke;
    stroke.color = penColors().at(m_penIndex);
    stroke.width = m_thickPen ? kInkThick : kInkThin;
    stroke.points.append(point);
    // Has to be read before the append, after which the list is never empty.
    const bool wasEmpty = activeInk().isEmpty();
    activeInk().append(stroke);
    if (wasEmpty) rebuild();  // undo and clear become available
    m_stage->repaintInk();
}

void PhotoCompareView::inkUpdate(const QPointF& point) {
    QList<InkStroke>& strokes = activeInk();
    // The strokes can be undone or cleared while the pointer is still down; later points then have
    // nothing to extend.
    if (strokes.isEmpty()) return;
    strokes.last().points.append(point);
    m_stage->repaintNewestInk();
}

void PhotoCompareView::undo() {
    QList<InkStroke>& strokes = activeInk();
    if (strokes.isEmpty()) return;
    strokes.removeLast();
    // Rebuilding the toolbars turns undo and clear off once the last stroke is gone.
    rebuild();
    m_stage->repaintInk();
}

void PhotoCompareView::clearInk() {
    QList<InkStroke>& strokes = activeInk();
    if (strokes.isEmpty()) return;
    strokes.clear();
    rebuild();
    m_stage->repaintInk();
}

// Fills the whole rectangle, as WA_OpaquePaintEvent requires: Qt no longer clears the background
// first.
void PhotoCompareView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), cmpPageBackground()); }

void PhotoCompareView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool compact = WindowMetrics::logicalWidth(this) < kCmpCompactBelow;
    const bool labelled = WindowMetrics::logicalWidth(this) >= kCmpPillsLabelledFrom;
    // Rebuilds just when a threshold is crossed, not on every pixel of a resize. The stage lays
    // itself out again on its own.
    if (compact != m_compact || labelled != m_labelled) {
        m_labelled = labelled;
        rebuild();
    }
}

void PhotoCompareView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Without the focus the pen shortcuts would not reach keyPressEvent.
    setFocus(Qt::OtherFocusReason);
    rebuild();
}

void PhotoCompareView::keyPressEvent(QKeyEvent* event) {
    // Qt maps Command to ControlModifier on macOS and the Control key to MetaModifier, so either
    // one works there.
    if (m_showPens && event->key() == Qt::Key_Z && (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        undo();
        return event->accept();
    }
    // The first Escape puts the pens away. With them hidden, the key is ignored and passes on to
    // the parent widget.
    if (m_showPens && event->key() == Qt::Key_Escape) {
        togglePens();
        return event->accept();
    }
    event->ignore();
}

PhotoCompareView* showPhotoCompare(QWidget* context, core::ProviderContainer& container, const QJsonObject& first,
                                   const QJsonObject& second, std::function<QString(const QString&)> resolve) {
    if (!context) return nullptr;
    auto* view = new PhotoCompareView(container, first, second, std::move(resolve));
    // Guards the returned pointer: if the view is destroyed while the route is being presented,
    // the caller gets null instead of a dangling address.
    QPointer<PhotoCompareView> opened(view);
    platform::runDetached(presentRoute(rootNavigator(), AppAnim::pageRoute(view)));
    return opened.data();
}
