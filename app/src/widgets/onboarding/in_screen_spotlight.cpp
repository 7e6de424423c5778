/*
 * Dims a page except for holes around target views and places a card with the step's text and
 * buttons next to the main target. Targets are named by keys and looked up again on every look, so
 * views may be rebuilt, moved or missing. setArgs, resizes and events from watched views lead to
 * follow, whose ticker calls track until the rectangles have been still for a while; track stores
 * them and calls placeCard. The card is a sibling of the dimmed layer, so its parent, position,
 * visibility and stacking are kept in step by hand. showTourSpotlight creates, updates or ends the
 * whole for a host page.
 */
#include "widgets/onboarding/in_screen_spotlight.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "l10n/app_lang.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/layout.h"
#include "widgets/onboarding/spotlight_focus.h"
#include "widgets/view_keys.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

// Cuts every hole, grown on all sides, out of one dimming path; with grow 6 a 100 x 40 target gets
// a 112 x 52 hole. The area and the holes share the painter's coordinates, and an empty list dims
// the whole area.
void paintSpotlightScrim(QPainter& p, const QRectF& area, const QList<QRectF>& holes, double grow, double radius,
                         const QColor& outline, double outlineWidth) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath dim;
    dim.addRect(area);
    QList<QPainterPath> shapes;
    for (const QRectF& h : holes) {
        QPainterPath hole;
        hole.addRoundedRect(h.adjusted(-grow, -grow, grow, grow), radius, radius);
        shapes.append(hole);
        dim = dim.subtracted(hole);
    }
    p.fillPath(dim, QColor(0, 0, 0, 184));  // 72 %
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(outline, outlineWidth));
    // The outlines come after the fill so the dimming does not cover them; overlapping holes merge
    // in the fill, but each keeps its full outline.
    for (const QPainterPath& s : shapes) p.drawPath(s);
    p.restore();
}

namespace spotlight_card {

// The card: the theme's card colour, radius 14, the accent border at 40 %.
class Card : public QWidget {
public:
    Card() {
        setObjectName(QStringLiteral("spotlightCard"));
        if (ClientColors::isLight()) {
            auto* shadow = new QGraphicsDropShadowEffect(this);
            shadow->setBlurRadius(pxF(24));
            shadow->setOffset(0, pxF(6));
            shadow->setColor(QColor(0, 0, 0, 40));
            setGraphicsEffect(shadow);
        }
    }
    // Set while the card has the keyboard: Tab stays among its buttons and
    // Escape runs this (the tour's "Salta").
    std::function<void()> onEscape;

protected:
    bool focusNextPrevChild(bool next) override {
        // Until onEscape is set the card takes part in the page's normal Tab order.
        if (!onEscape || !isVisible()) return QWidget::focusNextPrevChild(next);
        return spotlight_focus::moveWithin(this, next);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (onEscape && e->key() == Qt::Key_Escape) {
            // Key presses a button does not use travel up to the card, so Escape works with the
            // focus on any of its buttons. Accepting it here keeps it from travelling on to the
            // page.
            e->accept();
            onEscape();
            return;
        }
        QWidget::keyPressEvent(e);
    }

public:

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double bw = pxF(AppBorder::width());
        QColor border = AppColors::primary();
        border.setAlphaF(0.4);
        p.setPen(QPen(border, bw));
        p.setBrush(ClientColors::elevated());
        // A pen is drawn centred on the path, so the rectangle moves in by half its width;
        // otherwise the outer half of the border would be cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), pxF(14), pxF(14));
    }
};

}  // namespace spotlight_card

InScreenSpotlight::InScreenSpotlight(InScreenSpotlightArgs args, QWidget* parent) : QWidget(parent), m_args(std::move(args)) {
    setObjectName(QStringLiteral("inScreenSpotlight"));
    // The dimmed layer lets the pointer through to the page.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);

    // WA_TransparentForMouseEvents covers children too, so a card inside this widget could not be
    // clicked. It is made without a parent, and reparentCard puts it beside this widget in the
    // same host.
    auto* card = new spotlight_card::Card();
    m_card = card;
    auto* col = new QVBoxLayout(card);
    ui::padding(col, 18, 16, 18, 14);
    col->setSpacing(0);
    m_progress = new QLabel();
    m_progress->setObjectName(QStringLiteral("spotlightProgress"));
    QColor pale = AppColors::primary();
    pale.setAlphaF(0.14);
    m_progress->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: %2px; padding: %3px %4px; }")
                                  .arg(pale.name(QColor::HexArgb))
                                  .arg(px(8))
                                  .arg(px(3))
                                  .arg(px(8)));
    ui::TextStyle::of(11, 700, AppColors::primary()).apply(m_progress);
    col->addLayout(ui::hbox({m_progress, ui::stretch()}));
    col->addSpacing(px(10));
    m_title = ui::text(QString(), ui::TextStyle::of(16, 700, ClientColors::textPrimary()));
    m_title->setObjectName(QStringLiteral("spotlightTitle"));
    m_title->setWordWrap(true);
    col->addWidget(m_title);
    col->addSpacing(px(6));
    m_body = ui::text(QString(), ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    m_body->setObjectName(QStringLiteral("spotlightBody"));
    m_body->setWordWrap(true);
    col->addWidget(m_body);
    col->addSpacing(px(14));
    m_skip = new AppActionButton(AppLang::t(QStringLiteral("Salta")), [this] {
        if (m_args.onSkip) m_args.onSkip();
    });
    m_skip->setObjectName(QStringLiteral("spotlightSkip"));
    m_next = new AppActionButton(QString(), [this] {
        // The arguments are read at the moment of the tap, so setArgs takes effect without
        // connecting the button again.
        if (m_args.canAdvance && m_args.onNext) m_args.onNext();
    }, AppActionVariant::primary);
    m_next->setObjectName(QStringLiteral("spotlightNext"));
    col->addLayout(ui::hbox({m_skip, ui::stretch(), m_next}));

    m_ticker = core::Clock::instance().createTimer(this);
    connect(m_ticker, &core::ClockTimer::timeout, this, [this] { onFrame(); });
    reparentCard();
    applyArgs(true);
}

InScreenSpotlight::~InScreenSpotlight() {
    // The host owns the card as its child, so it would stay behind when this widget goes alone. If
    // the host deleted the card first, the guarded pointer is null.
    if (m_card) delete m_card.data();
}

void InScreenSpotlight::setArgs(InScreenSpotlightArgs args) {
    // Both comparisons need the old arguments, so they come before the move.
    const bool keysChanged = args.targetKey != m_args.targetKey || args.extraTargetKeys != m_args.extraTargetKeys;
    const bool stepChanged = args.stepIndex != m_args.stepIndex;
    m_args = std::move(args);
    applyArgs(keysChanged);
    // A new step has the keyboard on its card's next button.
    if (m_focus && stepChanged) m_focus->want(m_focus->cardHasFocus());
}

void InScreenSpotlight::takeKeyboard() {
    // Made on the first call; a spotlight that is not asked to take the keyboard leaves Tab and
    // Escape to the page.
    if (!m_focus) {
        m_focus = new SpotlightFocus(this, [this] { return m_card.data(); }, QStringLiteral("spotlightNext"));
        static_cast<spotlight_card::Card*>(m_card.data())->onEscape = [this] {
            if (m_args.onSkip) m_args.onSkip();
        };
    }
    m_focus->want(m_focus->cardHasFocus());
}

bool InScreenSpotlight::hasKeyboard() const { return m_focus && m_focus->cardHasFocus(); }

void InScreenSpotlight::applyArgs(bool keysChanged) {
    // stepIndex counts from 0 and the text from 1: index 0 of 4 reads "Passo 1 di 4".
    m_progress->setText(AppLang::tArgs(QStringLiteral("Passo {n} di {total}"),
                                       {{QStringLiteral("n"), m_args.stepIndex + 1}, {QStringLiteral("total"), m_args.totalSteps}}));
    m_title->setText(m_args.title);
    m_body->setText(m_args.body);
    m_next->setLabel(nextLabel());
    m_next->setEnabledOverride(m_args.canAdvance);
    if (keysChanged) {
        track();
        follow();
        // A page that has just changed may not be laid out yet, so the targets are measured again
        // in the next turn of the event loop, and scrolling waits for that too.
        QPointer<InScreenSpotlight> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            self->track();
            self->bringTargetIntoView();
        });
    }
    // Needed even when the targets stay: a new text can change the card's height and so its place.
    placeCard();
}

QString InScreenSpotlight::nextLabel() const {
    if (!m_args.canAdvance && m_args.waitingLabel) return *m_args.waitingLabel;
    // With 4 steps, indexes 0 to 2 read "Avanti" and index 3 reads "Fine".
    return m_args.stepIndex + 1 < m_args.totalSteps ? AppLang::t(QStringLiteral("Avanti")) : AppLang::t(QStringLiteral("Fine"));
}

bool InScreenSpotlight::nextEnabled() const { return m_args.canAdvance; }

// Tells whether the rectangle touches the area; it is returned whole, not cut. In an area 800
// high, a target from -30 to 20 comes back still starting at -30, and one that ends at -1 gives
// none.
std::optional<QRectF> InScreenSpotlight::clipToArea(const QRectF& r, double w, double h) {
    const double top = r.y(), left = r.x(), bottom = r.y() + r.height(), right = r.x() + r.width();
    if (bottom < 0 || top > h || right < 0 || left > w) return std::nullopt;
    return r;
}

std::optional<QRectF> InScreenSpotlight::resolveRect(const QWidget* view, const QWidget* overlay) {
    if (!view || !overlay || !ViewKeys::isMountedView(view) || !overlay->isVisible()) return std::nullopt;
    if (view->width() <= 0 || view->height() <= 0) return std::nullopt;  // not laid out
    // Measured through global positions because the target and the overlay need not be ancestors
    // of each other.
    const QPoint offset = view->mapToGlobal(QPoint(0, 0)) - overlay->mapToGlobal(QPoint(0, 0));
    return clipToArea(QRectF(offset, QSizeF(view->size())), overlay->width(), overlay->height());
}

// At most 380 wide with 16 free on both sides: 360 gives 328, 1000 gives 348. A width below 32
// gives a negative result, which placeCard raises to 0 before sizing the card.
double InScreenSpotlight::cardWidth(double w) { return std::min(std::max(w, 0.0), 380.0) - 32; }

// Below the target when the card and its gap of 14 fit there, else above, and 40 % down without a
// target. With h 800 and a card of 200, a target from 100 to 150 puts the top at 164, and one from
// 600 to 700 puts it at 386.
double InScreenSpotlight::cardTop(const std::optional<QRectF>& r, double h, double ch) {
    double top = 0.4 * h;
    if (r) top = h - (r->y() + r->height()) > ch + 14 ? r->y() + r->height() + 14 : r->y() - ch - 14;
    // An area too low for the card leaves no room between the bounds: the card goes to 16.
    return std::max(16.0, std::min(top, h - ch - 34));
}

double InScreenSpotlight::cardLeft(double w, double cw, const std::optional<QRectF>& target) {
    const double centre = target ? target->center().x() : w / 2;
    // std::clamp needs its lower bound not above the upper one, hence the inner max for areas too
    // narrow for the card and its margins.
    return std::clamp(centre - cw / 2, 16.0, std::max(16.0, w - cw - 16));
}

InScreenSpotlight::CardPlace InScreenSpotlight::cardPlace(const std::optional<QRectF>& target, const QSizeF& card,
                                                          const QSizeF& area) {
    const double w = area.width(), h = area.height();
    const double cw = card.width(), ch = card.height();
    CardPlace out;
    out.card = QRectF(cardLeft(w, cw, target), cardTop(target, h, ch), cw, ch);
    if (!target) return out;
    const QRectF t = *target;
    constexpr double gap = 14, tip = 9, half = 9, corner = 22;
    // The bounds in cardTop can push the card onto a target that leaves no room above or below. In
    // an area 800 high, a target from 100 to 700 and a card of 200 give a top of -114, raised to
    // 16, so the two overlap.
    if (out.card.intersects(t)) {
        // A tall target: beside it, where the card fits.
        const double top = std::clamp(t.center().y() - ch / 2, 16.0, std::max(16.0, h - ch - 16));
        if (w - t.right() >= cw + gap + 16) out.card = QRectF(t.right() + gap, top, cw, ch);
        else if (t.left() >= cw + gap + 16) out.card = QRectF(t.left() - gap - cw, top, cw, ch);
        else return out;  // nowhere beside it: no arrow over the target
    }
    const QRectF c = out.card;
    if (c.top() >= t.bottom()) {
        const double x = std::clamp(t.center().x(), c.left() + corner, c.right() - corner);
        // The points run base, tip, base, and paintEvent relies on that order to leave the base
        // without a border. The base lies 1 inside the card so no gap shows, and a tip of 9 in a
        // gap of 14 ends 5 short of the target.
        out.arrow = QPolygonF{{x - half, c.top() + 1}, {x, c.top() - tip}, {x + half, c.top() + 1}};
    } else if (c.bottom() <= t.top()) {
        const double x = std::clamp(t.center().x(), c.left() + corner, c.right() - corner);
        out.arrow = QPolygonF{{x - half, c.bottom() - 1}, {x, c.bottom() + tip}, {x + half, c.bottom() - 1}};
    } else {
        // Reached when card and target share some height, so the card stands beside the target and
        // the arrow points sideways.
        const double y = std::clamp(t.center().y(), c.top() + corner, c.bottom() - corner);
        if (c.left() >= t.right())
            out.arrow = QPolygonF{{c.left() + 1, y - half}, {c.left() - tip, y}, {c.left() + 1, y + half}};
        else
            out.arrow = QPolygonF{{c.right() - 1, y - half}, {c.right() + tip, y}, {c.right() - 1, y + half}};
    }
    return out;
}

// Returns whether a rectangle changed, which onFrame uses to tell when things have settled.
// Hidden, it measures nothing and keeps the last rectangles; extra targets that cannot be resolved
// are left out.
bool InScreenSpotlight::track() {
    if (!isVisible()) return false;
    watchTargets();
    std::optional<QRectF> main = resolveRect(ViewKeys::find(m_args.targetKey), this);
    QList<QRectF> extras;
    for (const QString& k : m_args.extraTargetKeys)
        if (std::optional<QRectF> r = resolveRect(ViewKeys::find(k), this)) extras.append(*r);
    if (main == m_target && extras == m_extras) return false;
    m_target = main;
    m_extras = extras;
    placeCard();
    update();
    return true;
}

bool InScreenSpotlight::isFollowing() const { return m_ticker->isActive(); }

void InScreenSpotlight::follow() {
    // Counting starts again even when the ticker is already running, so a new move extends the
    // following instead of letting it stop early.
    m_quietFrames = 0;
    if (isVisible() && !m_ticker->isActive()) m_ticker->start(kFrameMs);
}

void InScreenSpotlight::onFrame() {
    // Any change sets the count back, so the ticker stops after kSettleFrames unchanged looks in a
    // row.
    if (track()) m_quietFrames = 0;
    else if (++m_quietFrames >= kSettleFrames) m_ticker->stop();
}

// The targets and every view that holds them report their moves.
void InScreenSpotlight::watchTargets() {
    // Moving a container moves the target on screen without a move event for the target itself, so
    // the parents are watched up to the first one shared with the spotlight.
    QList<QPointer<QWidget>> chain;
    QStringList keys{m_args.targetKey};
    keys += m_args.extraTargetKeys;
    for (const QString& key : std::as_const(keys))
        for (QWidget* w = ViewKeys::find(key); w; w = w->parentWidget()) {
            if (w == this || w->isAncestorOf(this)) break;  // the views the spotlight itself sits in
            if (!chain.contains(w)) chain.append(w);
        }
    // Filters are removed and added for the difference alone, so views that stay in the chain are
    // left as they are; deleted ones are null here and skipped.
    for (const QPointer<QWidget>& old : std::as_const(m_watched))
        if (old && !chain.contains(old)) old->removeEventFilter(this);
    for (const QPointer<QWidget>& now : std::as_const(chain))
        if (!m_watched.contains(now)) now->installEventFilter(this);
    m_watched = chain;
}

bool InScreenSpotlight::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        // The event is not consumed, and the measuring is left to the ticker's frames, when a
        // layout pass under way has had time to finish.
        follow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

void InScreenSpotlight::bringTargetIntoView() {
    QWidget* view = ViewKeys::find(m_args.targetKey);
    if (!view) return;
    // Goes on past the first scroll area, so a target inside nested ones is brought into view in
    // all that can scroll.
    for (QWidget* w = view->parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (!area || !area->viewport()) continue;
        QScrollBar* bar = area->verticalScrollBar();
        if (!bar || bar->maximum() <= bar->minimum()) continue;
        const int inViewport = view->mapTo(area->viewport(), QPoint(0, 0)).y();
        // The place in the scrolled content does not depend on the present scroll value: 900 below
        // the viewport's top at value 100 is 1000.
        const int contentY = inViewport + bar->value();
        // A target that fits sits a little above the middle; a taller one shows
        // its top, a tenth of the view down (never scrolled past its start).
        const double spare = area->viewport()->height() - view->height();
        // For contentY 1000, a viewport of 600 and a target of 100, spare is 500 and the wanted
        // value 850, leaving 150 above the target and 350 below. A target of 700 gets 940, with
        // its top 60 down.
        const double wanted = spare >= 0 ? contentY - 0.3 * spare : contentY - 0.1 * area->viewport()->height();
        const int from = bar->value();
        const int to = std::clamp(int(std::lround(wanted)), bar->minimum(), bar->maximum());
        if (from == to) continue;
        // The page can go while the animation runs, so every step checks that the bar still
        // exists.
        QPointer<QScrollBar> guarded(bar);
        AppAnim::run(bar, 250, [guarded, from, to](double t) {
            if (guarded) guarded->setValue(int(std::lround(from + (to - from) * t)));
        }, QEasingCurve::OutCubic);
    }
}

QRect InScreenSpotlight::cardBox() const {
    if (!m_card || !parentWidget()) return {};
    // The card's position is in the host's coordinates; the result is in this widget's own.
    return QRect(mapFromParent(m_card->pos()), m_card->size());
}

void InScreenSpotlight::placeCard() {
    if (!m_card) return;
    // Widget pixels are divided by the scale so that cardPlace works in logical units: at scale
    // 1.5 a width of 600 counts as 400. px and the factor on the arrow points turn the results
    // back.
    const double scale = WindowMetrics::scale();
    const double w = width() / scale;
    double h = height() / scale;
    // A view that reaches the bottom edge and starts in the lower half shortens the room for the
    // card: a bar from 740 to 800 makes h 740. The next key is tested against the shortened
    // height, so stacked bars count when listed from the bottom up.
    for (const QString& key : m_args.keepClearKeys)
        if (const std::optional<QRectF> clear = resolveRect(ViewKeys::find(key), this);
            clear && clear->bottom() / scale >= h - 1 && clear->top() / scale > h / 2)
            h = std::min(h, clear->top() / scale);
    std::optional<QRectF> logical;
    if (m_target) logical = QRectF(m_target->x() / scale, m_target->y() / scale, m_target->width() / scale, m_target->height() / scale);
    const double cw = cardWidth(w);
    // The width is fixed first because the wrapped texts get their height from it; ch has to be
    // read after adjustSize.
    m_card->setFixedWidth(std::max(0, px(cw)));
    m_card->adjustSize();
    const double ch = m_card->height() / scale;
    const CardPlace place = cardPlace(logical, QSizeF(cw, ch), QSizeF(w, h));
    m_card->move(mapToParent(QPoint(px(place.card.left()), px(place.card.top()))));
    QPolygonF arrow;
    for (const QPointF& point : place.arrow) arrow << point * scale;
    // The arrow is painted by this widget, not by the card, so moving the card alone would leave
    // the old arrow on screen.
    if (arrow != m_arrow) {
        m_arrow = arrow;
        update();
    }
    if (isVisible() && parentWidget()) {
        m_card->show();
        m_card->raise();
    }
}

void InScreenSpotlight::reparentCard() {
    if (!m_card) return;
    QWidget* host = parentWidget();
    if (m_card->parentWidget() != host) {
        m_card->setParent(host);
        // A visible widget without a parent would be a window of its own, so a card that loses its
        // host is hidden.
        if (!host) spotlight_focus::hideCard(m_card);
    }
    // setParent hides a widget; placeCard shows the card again when the spotlight is visible.
    placeCard();
}

bool InScreenSpotlight::event(QEvent* e) {
    if (e->type() == QEvent::ParentChange) reparentCard();
    // The card stays just above the dimmed layer when that is raised.
    if (e->type() == QEvent::ZOrderChange && m_card && m_card->parentWidget() == parentWidget()) m_card->raise();
    return QWidget::event(e);
}

void InScreenSpotlight::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    track();
    follow();
    // track places the card when a target has changed, but the new size matters to the card even
    // when none has.
    placeCard();
}

void InScreenSpotlight::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // A sibling does not move along with this widget, so the card is placed again.
    placeCard();
}

void InScreenSpotlight::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    follow();
    // The card does not appear with this widget as a child would, so it is shown and raised here.
    if (m_card && parentWidget()) {
        m_card->show();
        m_card->raise();
    }
    QPointer<InScreenSpotlight> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->track();
    });
    // Shown again (back on its page): the card has the keyboard again.
    if (m_focus) m_focus->want(m_focus->cardHasFocus());
}

void InScreenSpotlight::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    m_ticker->stop();
    // Asked before the card is hidden, since hiding a widget takes the focus from it.
    const bool hadFocus = m_focus && m_focus->cardHasFocus();
    spotlight_focus::hideCard(m_card);
    // The tour ends (or its page goes): the focus goes back to the page.
    if (hadFocus) m_focus->giveBack();
}

void InScreenSpotlight::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QList<QRectF> holes;
    if (m_target) holes.append(*m_target);
    holes.append(m_extras);
    paintSpotlightScrim(p, rect(), holes, pxF(kHoleGrow), pxF(kHoleRadius), AppColors::primary(), pxF(1.5));
    if (m_arrow.size() == 3) {
        // The card's own fill, its border on the two outer sides.
        p.setRenderHint(QPainter::Antialiasing);
        QColor border = AppColors::primary();
        border.setAlphaF(0.4);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::elevated());
        p.drawPolygon(m_arrow);
        p.setPen(QPen(border, pxF(AppBorder::width())));
        // An open line through the three points leaves the base, where arrow and card meet,
        // without a border.
        p.drawPolyline(m_arrow);
    }
}

// Keeps one spotlight in step with a tour: no step discards it and returns null, a first step
// creates it, and later steps update it in place. The caller has to store the returned pointer for
// the next call, and host must not be null when a spotlight is created.
InScreenSpotlight* showTourSpotlight(InScreenSpotlight* current, QWidget* host, const QString& name,
                                     std::optional<InScreenSpotlightArgs> step) {
    if (!step) {
        if (current) ui::discard(current);
        return nullptr;
    }
    InScreenSpotlightArgs a = std::move(*step);
    const QPointer<QWidget> guard(host);
    // Runs the action in the next turn of the event loop, because it may end the tour and discard
    // the spotlight whose button is still handling the click. It is dropped if the host is gone by
    // then, and an empty action stays empty so the checks before the calls still work.
    const auto later = [guard](std::function<void()> action) -> std::function<void()> {
        if (!action) return {};
        return [guard, action] {
            if (guard) QTimer::singleShot(0, guard, action);
        };
    };
    a.onNext = later(std::move(a.onNext));
    a.onSkip = later(std::move(a.onSkip));
    if (!current) {
        current = new InScreenSpotlight(std::move(a), host);
        current->setObjectName(name);
        current->setGeometry(host->rect());
        current->show();
        current->takeKeyboard();
    } else {
        current->setArgs(std::move(a));
    }
    // Raising this widget sends it a ZOrderChange, on which event lifts the card above it again.
    current->raise();
    return current;
}
