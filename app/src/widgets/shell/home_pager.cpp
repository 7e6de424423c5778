#include "widgets/shell/home_pager.h"

#include "widgets/app_anim.h"
#include "config/window_metrics.h"
#include "core/router.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <cmath>
#include <utility>

namespace {
const char* const kHeldProperty = "homePagerHeld";
}

HomePager::HomePager(const QList<QWidget*>& pages, int initialPage, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homePager"));
    for (QWidget* p : pages) {
        if (p) p->setParent(this);
        m_pages << p;
        m_wasOnScreen << false;
    }
    m_position = std::clamp(initialPage, 0, std::max(0, count() - 1));
    m_reported = currentPage();
    place();
}

HomePager::~HomePager() {
    // A slide cut short by the pager's end is no slide that ended: nobody hears of it.
    if (m_anim) m_anim->blockSignals(true);
    if (m_pointerPaging) qApp->removeEventFilter(this);
}

int HomePager::currentPage() const { return std::clamp(int(std::lround(m_position)), 0, std::max(0, count() - 1)); }

bool HomePager::isScrolling() const { return m_anim && m_anim->state() == QAbstractAnimation::Running; }

QWidget* HomePager::page(int index) const { return index >= 0 && index < count() ? m_pages[index].data() : nullptr; }

void HomePager::jumpToPage(int index) {
    if (m_anim) m_anim->stop();
    setPosition(std::clamp(index, 0, std::max(0, count() - 1)));
}

void HomePager::animateToPage(int index, int ms) {
    index = std::clamp(index, 0, std::max(0, count() - 1));
    if (!AppAnim::enabled() || ms <= 0) {
        jumpToPage(index);
        return;
    }
    // A move started from a step of the running one (its page change made a
    // branch current, which slides here again) is inside that animation's own
    // update: the old one is stopped now and freed once the update returned.
    if (QVariantAnimation* old = std::exchange(m_anim, nullptr)) {
        old->stop();
        old->disconnect(this);
        old->deleteLater();
    }
    // A move started by whoever heard that stop is overtaken by this one.
    if (QVariantAnimation* overtaken = std::exchange(m_anim, nullptr)) {
        overtaken->blockSignals(true);
        overtaken->stop();
        overtaken->deleteLater();
    }
    m_anim = new QVariantAnimation(this);
    m_anim->setStartValue(m_position);
    m_anim->setEndValue(double(index));
    m_anim->setDuration(ms);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setPosition(v.toDouble()); });
    connect(m_anim, &QAbstractAnimation::stateChanged, this, [this](QAbstractAnimation::State now, QAbstractAnimation::State) {
        if (now == QAbstractAnimation::Stopped) Q_EMIT slideEnded();
    });
    m_anim->start();
}

void HomePager::setPosition(double position) {
    m_position = position;
    place();
    Q_EMIT positionChanged(position);
    const int now = currentPage();
    if (now != m_reported) {
        m_reported = now;
        Q_EMIT pageChanged(now);
    }
}

void HomePager::place() {
    const int w = width();
    for (int i = 0; i < count(); ++i) {
        QWidget* p = m_pages[i];
        if (!p) continue;
        const double offset = (i - m_position) * w;
        const bool onScreen = std::abs(i - m_position) < 0.999;
        // A page that has been on screen keeps its size while it is off
        // screen and takes the pager's when it comes back: a hidden page
        // given a new size lays itself out again, and not only when it
        // shows (Qt delivers every waiting resize of the window whenever a
        // part with a graphics effect is drawn), often for a width it never
        // shows at (a desktop box narrower for another page).
        if (onScreen) {
            p->setGeometry(int(std::lround(offset)), 0, w, height());
            m_wasOnScreen[i] = true;
        } else if (!m_wasOnScreen[i]) {
            p->setGeometry(int(std::lround(offset)), 0, w, height());
        }
        // Hidden in its own right (not only while the pager is): a page off
        // screen stays out of the Tab chain and the accessibility tree once
        // the pager shows, also when it came in shown under another parent.
        if (p->isHidden() == onScreen) p->setVisible(onScreen);
    }
}

void HomePager::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place();
}

void HomePager::wheelEvent(QWheelEvent* e) {
    const QPoint d = e->angleDelta();
    if (std::abs(d.x()) <= std::abs(d.y())) {
        QWidget::wheelEvent(e);
        return;
    }
    m_swipe += d.x();
    if (std::abs(m_swipe) >= 240 && !isScrolling()) {
        const int target = currentPage() + (m_swipe < 0 ? 1 : -1);
        m_swipe = 0;
        animateToPage(target);
    }
    e->accept();
}

void HomePager::setPointerPaging(bool on) {
    if (on == m_pointerPaging) return;
    m_pointerPaging = on;
    // A pager inside another one keeps the drags that start on its pages.
    holdPointer(this, on);
    // The drags start on the pages' own widgets: the pager watches the
    // program's pointer input and keeps to what happens on its pages.
    if (on) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
    m_drag = Drag();
}

void HomePager::holdPointer(QWidget* widget, bool held) {
    if (widget) widget->setProperty(kHeldProperty, held);
}

bool HomePager::eventFilter(QObject* watched, QEvent* e) {
    const QEvent::Type t = e->type();
    if (m_pointerPaging && !m_drag.cancelling &&
        (t == QEvent::MouseButtonPress || t == QEvent::MouseMove || t == QEvent::MouseButtonRelease) && watched->isWidgetType())
        return pointerDrag(static_cast<QWidget*>(watched), e);
    return QWidget::eventFilter(watched, e);
}

bool HomePager::pointerDrag(QWidget* target, QEvent* e) {
    auto* me = static_cast<QMouseEvent*>(e);
    if (e->type() == QEvent::MouseButtonPress) {
        // A press handed on to the parents comes by again: the first one counts.
        if (m_drag.active && me->timestamp() == m_drag.pressTime) return false;
        if (me->button() != Qt::LeftButton || !isVisible() || count() < 2 || (target != this && !isAncestorOf(target))) {
            m_drag = Drag();
            return false;
        }
        m_drag = Drag();
        m_drag.target = target;
        m_drag.startGlobal = me->globalPosition();
        m_drag.pressTime = me->timestamp();
        m_drag.active = true;
        return false;
    }
    if (!m_drag.active || target != m_drag.target) return false;
    if (e->type() == QEvent::MouseButtonRelease) {
        const bool claimed = m_drag.claimed;
        const double start = m_drag.startPosition;
        m_drag = Drag();
        if (!claimed) return false;
        // Settle on the nearest page; a fifth of a page one way is enough to turn it.
        const double moved = m_position - start;
        int page = currentPage();
        if (page == int(std::lround(start)) && std::abs(moved) > 0.2) page += moved > 0 ? 1 : -1;
        animateToPage(std::clamp(page, 0, count() - 1));
        return true;
    }
    if (!(me->buttons() & Qt::LeftButton)) {
        m_drag = Drag();
        return false;
    }
    const QPointF d = me->globalPosition() - m_drag.startGlobal;
    if (!m_drag.decided) {
        if (std::abs(d.x()) + std::abs(d.y()) < QApplication::startDragDistance()) return false;
        m_drag.decided = true;
        // Text fields select with a sideways drag and sliders slide: theirs, too.
        bool held = false;
        for (QWidget* w = target; w && w != this; w = w->parentWidget())
            if (w->property(kHeldProperty).toBool() || w->inherits("QLineEdit") || w->inherits("QTextEdit") ||
                w->inherits("QPlainTextEdit") || w->inherits("QAbstractSlider"))
                held = true;
        if (held || std::abs(d.x()) <= std::abs(d.y())) return false;
        m_drag.claimed = true;
        if (m_anim) m_anim->stop();
        m_drag.startPosition = m_position;
        // The widget under the press lets it go: a release far outside it is no click.
        m_drag.cancelling = true;
        QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-100000, -100000), QPointF(-100000, -100000), Qt::LeftButton,
                           Qt::NoButton, me->modifiers());
        QCoreApplication::sendEvent(target, &cancel);
        m_drag.cancelling = false;
    }
    if (!m_drag.claimed) return false;
    const double w = std::max(1, width());
    const double wanted = m_drag.startPosition - d.x() / w;
    const double last = count() - 1;
    const double over = wanted < 0 ? wanted * w : (wanted > last ? (wanted - last) * w : 0);
    if (std::abs(over) > 4 && !m_drag.latched) {
        m_drag.latched = true;
        Q_EMIT overscrolled(over < 0 ? -1 : 1);
    }
    setPosition(std::clamp(wanted, 0.0, last));
    return true;
}

// --- switching from a page ---------------------------------------------------------

void trainerSwipeOut(QWidget* context, int branch) {
    if (!context) return;
    const QWidget* win = context->window();
    if ((win ? WindowMetrics::logicalWidth(win) : context->width()) > kBranchSwipeNarrowMax) return;
    trainerGoBranch(context, branch);
}

void trainerGoBranch(QWidget* context, int branch) {
    // The nearest navigation shell above the context: the one whose shown
    // branch holds it.
    core::Navigator* navigator = core::Navigator::of(context);
    core::Router* router = navigator ? navigator->router() : nullptr;
    core::StatefulNavigationShell* shell = router ? router->currentStatefulShell() : nullptr;
    if (!shell || branch < 0 || branch >= shell->branchCount()) return;
    const QWidget* own = shell->branchNavigator(shell->currentIndex());
    if (!own || (own != context && !own->isAncestorOf(context))) return;
    shell->goBranch(branch);
}
