/*
 * Moves and paints a round indicator that slides down from its parent's top edge. The setters
 * store the pull, the refreshing state or the inset and then call place(), which derives position,
 * visibility and the loop's running state from all three together. While the loop runs, its ticks
 * only ask for a repaint, and paintEvent draws either the spinner or the growing arc.
 */
#include "widgets/pull_refresh_indicator.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// Room around the disc for its shadow.
constexpr double kPullDiscMargin = 6;
// How far below the inset the disc rests while refreshing.
constexpr double kPullRestOffset = 14;

}  // namespace

PullRefreshIndicator::PullRefreshIndicator(QWidget* parent) : QWidget(parent), m_loop(new AppLoop(this, 900)) {
    setObjectName(QStringLiteral("pullRefreshIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(px(kDiameter + 2 * kPullDiscMargin), px(kDiameter + 2 * kPullDiscMargin));
    connect(m_loop, &AppLoop::tick, this, [this] { update(); });
    // The parent's resizes arrive in eventFilter, because the disc is centred by hand and no
    // layout would move it.
    if (parent) parent->installEventFilter(this);
    hide();
}

void PullRefreshIndicator::setPull(double fraction) {
    m_pull = std::clamp(fraction, 0.0, 1.0);
    place();
}

void PullRefreshIndicator::setRefreshing(bool refreshing) {
    m_refreshing = refreshing;
    // A full pull keeps the disc at its resting place for the whole refresh; zero lets place()
    // hide it at once.
    if (refreshing) m_pull = 1.0;
    else m_pull = 0.0;
    place();
}

void PullRefreshIndicator::setTopInset(double logical) {
    m_inset = logical;
    place();
}

bool PullRefreshIndicator::isSpinning() const { return m_loop->isRunning(); }

void PullRefreshIndicator::place() {
    const bool show = m_refreshing || m_pull > 0;
    if (QWidget* p = parentWidget()) {
        // The disc comes down from just above the top edge to its resting place.
        const double travel = kDiameter + kPullDiscMargin + kPullRestOffset;
        // With no inset the widget's top runs from -46 at pull 0, where the disc's lower edge just
        // touches the parent's top, to -46 + 60 = 14 at pull 1.
        const double top = m_inset - kDiameter - kPullDiscMargin + travel * m_pull;
        move((p->width() - width()) / 2, px(top));
    }
    setVisible(show);
    if (show) raise();
    if (m_refreshing && show) m_loop->start();
    else m_loop->stop();
    update();
}

bool PullRefreshIndicator::eventFilter(QObject* watched, QEvent* event) {
    // A resize while hidden can be skipped: place() computes the position again before the
    // indicator next shows.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
    return QWidget::eventFilter(watched, event);
}

void PullRefreshIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double m = pxF(kPullDiscMargin);
    const QRectF disc(m, m, width() - 2 * m, height() - 2 * m);
    // A soft shadow under the disc (a low elevation).
    for (int i = 3; i >= 1; --i) {
        QColor shade(0, 0, 0, ClientColors::isLight() ? 14 : 40);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawEllipse(disc.adjusted(-i * 0.8, -i * 0.4, i * 0.8, i * 1.4));
    }
    p.setBrush(ClientColors::surface());
    p.setPen(QPen(ClientColors::fg(0.08), pxF(0.5)));
    p.drawEllipse(disc);
    const double inner = pxF(11);
    const QRectF arcBox = disc.adjusted(inner, inner, -inner, -inner);
    const QColor accent = AppColors::primary();
    if (m_refreshing) {
        paintKitSpinner(p, arcBox, accent, pxF(kStroke), m_loop->phase());
        return;
    }
    // While pulling: the arc grows toward a full turn as the pull reaches the refresh.
    QColor ink = accent;
    ink.setAlphaF(0.35 + 0.65 * m_pull);
    p.setPen(QPen(ink, pxF(kStroke), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree and a negative span turns clockwise: a pull of 0.4
    // starts at 90 - 48 = 42 degrees and spans 120, a full pull spans 300.
    const int span = int(-300 * 16 * m_pull);
    p.drawArc(arcBox, 90 * 16 - int(120 * 16 * m_pull), span);
}
