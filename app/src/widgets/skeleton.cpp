/*
 * Draws loading placeholders whose shapes look lit by one band of light moving across them all. A
 * ShimmerWrap owns the loop and repaints the shapes below it on each tick; while painting, each
 * ShimmerBox finds its nearest wrap and asks it for a gradient shifted to the shape's own
 * position. The skeleton functions arrange shapes into rows and cards, and the shimmer functions
 * stack those inside a wrap. A shape without a wrap above it is painted in a plain colour.
 */
#include "widgets/skeleton.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/app_anim.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <functional>

namespace {

// The search starts at the parent, so with nested wraps the innermost one lights the shape.
ShimmerWrap* shimmerWrapOf(const QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto* wrap = qobject_cast<ShimmerWrap*>(p)) return wrap;
    }
    return nullptr;
}

QWidget* skeletonRow(QLayout* content, double h, double v, const char* name) {
    auto* row = new QWidget;
    row->setObjectName(QLatin1String(name));
    ui::padding(content, h, v);
    // The shapes were created without a parent; setting the layout makes the row their parent and
    // so their owner.
    row->setLayout(content);
    return row;
}

ShimmerWrap* columnShimmer(int count, const std::function<QWidget*()>& make, const char* name) {
    auto* column = ui::vbox({});
    for (int i = 0; i < count; ++i) column->addWidget(make());
    // The stretch takes up the spare height, which keeps the rows together at the top.
    column->addStretch();
    auto* body = new QWidget;
    body->setLayout(column);
    auto* wrap = new ShimmerWrap(body);
    wrap->setObjectName(QLatin1String(name));
    return wrap;
}

}  // namespace

// ---------------------------------------------------------------------------

ShimmerWrap::ShimmerWrap(QWidget* child, QWidget* parent) : QWidget(parent), m_loop(new AppLoop(this, periodMs)) {
    setLayout(ui::vbox({}));
    setChild(child);
    connect(m_loop, &AppLoop::tick, this, [this] {
        // The shapes are searched anew on each tick, so those added later join in; circles are
        // found too, as a subclass.
        for (auto* shape : findChildren<ShimmerBox*>()) shape->update();
    });
}

void ShimmerWrap::setChild(QWidget* child) {
    if (child) layout()->addWidget(child);
}

double ShimmerWrap::phase() const { return m_loop->phase(); }
// With motion off this is false even if the loop has been started.
bool ShimmerWrap::isSweeping() const { return m_loop->isRunning() && AppAnim::enabled(); }

QColor ShimmerWrap::baseColor() {
    return ClientColors::isLight() ? ClientColors::darkOr(ClientColors::darkOr(QColor::fromRgba(0xFF1A1A1A)))
                                   : QColor::fromRgba(0xFF1A1A1A);
}

QColor ShimmerWrap::highlightColor() {
    return ClientColors::isLight() ? ClientColors::darkOr(ClientColors::darkOr(QColor::fromRgba(0xFF2A2A2A)))
                                   : QColor::fromRgba(0xFF2A2A2A);
}

QBrush ShimmerWrap::brushFor(const QWidget* shape) const {
    // The band, in the wrap's coordinates, mapped into the shape's.
    const double w = std::max(1, width());
    // As the phase goes from 0 to 1 the centre moves from -w/2 to 1.5w. The band is w wide, so it
    // starts just outside the left edge and ends just outside the right one, and the restart shows
    // no jump.
    const double centre = -w * 0.5 + phase() * w * 2.0;
    // mapTo() needs this wrap to be an ancestor of the shape, which holds for a wrap found by
    // walking up its parents.
    const double offset = shape->mapTo(this, QPoint(0, 0)).x();
    // In a wrap 400 wide at phase 0.5 the band spans 0 to 400. A shape at x 100 gets it as -100 to
    // 300, brightest at its own x 100. Beyond both ends the gradient continues in the base colour.
    QLinearGradient g(centre - w * 0.5 - offset, 0, centre + w * 0.5 - offset, 0);
    g.setColorAt(0.0, baseColor());
    g.setColorAt(0.5, highlightColor());
    g.setColorAt(1.0, baseColor());
    return QBrush(g);
}

void ShimmerWrap::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The loop runs only between show and hide, so a hidden placeholder causes no repaints.
    m_loop->start();
}

void ShimmerWrap::hideEvent(QHideEvent* event) {
    m_loop->stop();
    QWidget::hideEvent(event);
}

// ---------------------------------------------------------------------------

ShimmerBox::ShimmerBox(double width, double height, double radius, QWidget* parent)
    : QWidget(parent), m_width(width), m_height(height), m_radius(radius) {
    setObjectName(QStringLiteral("shimmerBox"));
    applySize();
}

// The width is a share of the window's logical width, not of the parent's: 0.6 in a 1000 px window
// gives 600. The constructor has already sized the box with width 0, hence the second applySize()
// once the fraction is set.
ShimmerBox* ShimmerBox::share(double fraction, double height, double radius) {
    auto* box = new ShimmerBox(0, height, radius);
    box->m_fraction = fraction;
    box->applySize();
    return box;
}

ShimmerBox* ShimmerBox::filling(double height, double radius) {
    auto* box = new ShimmerBox(0, height, radius);
    box->m_fill = true;
    box->applySize();
    return box;
}

QColor ShimmerBox::shapeColor() { return ClientColors::isLight() ? QColor::fromRgba(0xFF141414) : QColor(Qt::white); }

void ShimmerBox::applySize() {
    setFixedHeight(px(m_height));
    if (m_fill) {
        // The constructor fixed the width through equal minimum and maximum; both have to be
        // released before the Expanding policy can have an effect.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else if (m_fraction > 0.0) {
        const QWidget* win = window();
        // A widget without a parent is its own window. The share is then 0 and showEvent() works
        // it out once the shape sits in a real window.
        const int w = win && win != this ? int(WindowMetrics::logicalWidth(win) * m_fraction) : 0;
        setFixedWidth(px(w));
    } else {
        setFixedWidth(px(m_width));
    }
}

void ShimmerBox::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_fraction > 0.0 && window() != this) {
        // A shape can be shown many times, also in another window; removing the filter first keeps
        // a single registration on the current one.
        window()->removeEventFilter(this);
        window()->installEventFilter(this);
        applySize();
    }
}

bool ShimmerBox::eventFilter(QObject* watched, QEvent* event) {
    // The filter may still be installed on a former window, whose resizes must not count. The
    // event is passed on, never swallowed.
    if (watched == window() && event->type() == QEvent::Resize) applySize();
    return QWidget::eventFilter(watched, event);
}

bool ShimmerBox::event(QEvent* event) {
    // The fixed sizes are stored in scaled pixels, so a new UI scale means computing them again
    // from the logical values.
    if (event->type() == UiScaleChangeEvent::eventType()) applySize();
    return QWidget::event(event);
}

void ShimmerBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const ShimmerWrap* wrap = shimmerWrapOf(this);
    p.setBrush(wrap ? wrap->brushFor(this) : QBrush(shapeColor()));
    // The radius is capped at half the shorter side: a shape 80 by 10 px with radius 8 is drawn
    // with 5.
    const double r = std::min(pxF(m_radius), std::min(width(), height()) / 2.0);
    p.drawRoundedRect(QRectF(rect()), r, r);
}

// Equal sides with a radius of half the diameter turn the rounded rectangle into a circle.
ShimmerCircle::ShimmerCircle(double diameter, QWidget* parent) : ShimmerBox(diameter, diameter, diameter / 2, parent) {
    setObjectName(QStringLiteral("shimmerCircle"));
}

// ---------------------------------------------------------------------------

QWidget* notificationSkeleton() {
    auto* column = ui::vbox({ShimmerBox::share(0.6, 12), ui::gap(6), new ShimmerBox(80, 10)});
    return skeletonRow(ui::hbox({new ShimmerBox(20, 20, 4), ui::gap(12), column, ui::stretch()}), 16, 10,
                       "notificationSkeleton");
}

QWidget* conversationSkeleton() {
    auto* middle = ui::vbox({new ShimmerBox(120, 14), ui::gap(6), new ShimmerBox(180, 12)});
    auto* right = ui::vbox({new ShimmerBox(36, 10), ui::gap(6), new ShimmerCircle(20)});
    right->setAlignment(Qt::AlignRight);
    auto* row = ui::hbox({new ShimmerCircle(50), ui::gap(12), middle, ui::stretch(), ui::gap(8), right});
    return skeletonRow(row, 12, 12, "conversationSkeleton");
}

QWidget* friendSkeleton() {
    auto* row = ui::hbox({new ShimmerCircle(44), ui::gap(12), new ShimmerBox(140, 14), ui::stretch(),
                          new ShimmerBox(20, 20, 4)});
    return skeletonRow(row, 12, 10, "friendSkeleton");
}

QWidget* postSkeleton() {
    auto* actions = ui::hbox({new ShimmerBox(50, 12), ui::gap(20), new ShimmerBox(50, 12), ui::gap(20),
                              new ShimmerBox(50, 12), ui::stretch()});
    auto* column = ui::vbox({new ShimmerBox(120, 13), ui::gap(4), new ShimmerBox(80, 10), ui::gap(10),
                             ShimmerBox::share(0.7, 12), ui::gap(5), ShimmerBox::share(0.5, 12), ui::gap(12),
                             actions});
    // The stretch under the circle keeps it level with the first line, as the text column is
    // taller.
    auto* avatar = ui::vbox({new ShimmerCircle(40), ui::stretch()});
    return skeletonRow(ui::hbox({avatar, ui::gap(12), column, ui::stretch()}), 16, 12, "postSkeleton");
}

QWidget* leaderboardSkeleton() {
    auto* column = ui::vbox({new ShimmerBox(100, 13), ui::gap(4), new ShimmerBox(60, 10)});
    auto* row = ui::hbox({new ShimmerBox(32, 32, 8), ui::gap(10), new ShimmerCircle(40), ui::gap(12), column,
                          ui::stretch(), new ShimmerBox(50, 14)});
    return skeletonRow(row, 12, 8, "leaderboardSkeleton");
}

QWidget* dashboardCardSkeleton(double height) {
    // The gap belongs to the card, so cards stacked without spacing still stand apart.
    auto* column = ui::vbox({ShimmerBox::filling(height, 20), ui::gap(12)});
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("dashboardCardSkeleton"));
    card->setLayout(column);
    return card;
}

QWidget* listItemSkeleton() {
    auto* column = ui::vbox({new ShimmerBox(140, 13), ui::gap(5), new ShimmerBox(200, 11)});
    return skeletonRow(ui::hbox({new ShimmerCircle(44), ui::gap(12), column, ui::stretch()}), 16, 10,
                       "listItemSkeleton");
}

QWidget* tableRowSkeleton(int columns) {
    auto* row = ui::hbox({});
    for (int i = 0; i < columns; ++i) {
        auto* cell = ui::hbox({ShimmerBox::filling(12)});
        ui::padding(cell, 4, 0);
        // An equal stretch for each cell gives columns of the same width at any row width; a count
        // of 0 leaves an empty row.
        row->addLayout(cell, 1);
    }
    return skeletonRow(row, 16, 8, "tableRowSkeleton");
}

QWidget* scheduleItemSkeleton() {
    auto* row = ui::hbox({new ShimmerBox(48, 14), ui::gap(12), ShimmerBox::filling(60, 12)});
    // The time shape is much lower than the 60 px block, so both are aligned at their top edges.
    row->setAlignment(Qt::AlignTop);
    return skeletonRow(row, 16, 8, "scheduleItemSkeleton");
}

ShimmerWrap* notificationsShimmer() { return columnShimmer(8, notificationSkeleton, "notificationsShimmer"); }
ShimmerWrap* conversationsShimmer() { return columnShimmer(6, conversationSkeleton, "conversationsShimmer"); }
ShimmerWrap* friendsShimmer() { return columnShimmer(8, friendSkeleton, "friendsShimmer"); }
ShimmerWrap* feedShimmer() { return columnShimmer(4, postSkeleton, "feedShimmer"); }
ShimmerWrap* leaderboardShimmer() { return columnShimmer(10, leaderboardSkeleton, "leaderboardShimmer"); }
ShimmerWrap* scheduleShimmer() { return columnShimmer(6, scheduleItemSkeleton, "scheduleShimmer"); }
// A negative count is treated as 0 and gives a wrap with no rows.
ShimmerWrap* listShimmer(int count) { return columnShimmer(std::max(0, count), listItemSkeleton, "listShimmer"); }
// columnShimmer() expects a maker without arguments, so the lambda fixes the number of columns at
// 4.
ShimmerWrap* tableShimmer() { return columnShimmer(10, [] { return tableRowSkeleton(4); }, "tableShimmer"); }

ShimmerWrap* dashboardShimmer() {
    // The cards differ in height, so the column is put together here and not by columnShimmer(),
    // which repeats a single maker.
    auto* column = ui::vbox({dashboardCardSkeleton(80), dashboardCardSkeleton(120), dashboardCardSkeleton(90),
                             dashboardCardSkeleton(80), ui::stretch()});
    ui::padding(column, 16);
    auto* body = new QWidget;
    body->setLayout(column);
    auto* wrap = new ShimmerWrap(body);
    wrap->setObjectName(QStringLiteral("dashboardShimmer"));
    return wrap;
}

ShimmerWrap* ownerDashboardShimmer() {
    // Each call creates new cards, because a widget can sit in only one layout. Both cards have
    // stretch 1 and share the width equally beside the gap.
    auto pair = [] {
        auto* row = ui::hbox({});
        row->addWidget(dashboardCardSkeleton(80), 1);
        ui::add(row, {ui::gap(12)});
        row->addWidget(dashboardCardSkeleton(80), 1);
        return row;
    };
    auto* column = ui::vbox({pair(), pair(), dashboardCardSkeleton(200), dashboardCardSkeleton(150), ui::stretch()});
    ui::padding(column, 16);
    auto* body = new QWidget;
    body->setLayout(column);
    auto* wrap = new ShimmerWrap(body);
    wrap->setObjectName(QStringLiteral("ownerDashboardShimmer"));
    return wrap;
}
