/*
 * Paints a card whose look is worked out from the options and, when a tap action is set, turns
 * mouse and key input into that action. Setters change one option and call refresh, which builds
 * the new decoration as the target and either jumps to it or lets the tween move the shown one
 * there. Painting reads the shown decoration, never the target. The tap action alone decides
 * whether the card takes focus and input.
 */
#include "widgets/app_card.h"

#include "config/app_colors.h"
#include "config/window_metrics.h"
#include "widgets/app_anim.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

AppCard::AppCard(QWidget* child, Options options, QWidget* parent)
    : QWidget(parent), m_child(child), m_options(std::move(options)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The kit's accessible interface from the start: one made before the card
    // had a tap is kept, and must turn into a button when the tap comes.
    kit_accessible::install();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(m_options.padding);
    layout->setSpacing(0);
    if (m_child) layout->addWidget(m_child);

    m_animation = new AppTween(this, 200, [this](double t) {
        m_shown = AppCards::lerp(m_from, m_target, t);
        update();
    }, QEasingCurve::Linear);
    // A new primary colour is taken over at once, without the tween. With the card as context, the
    // connection ends when the card is destroyed.
    connect(&AppColors::primaryTick(), &core::Tick::changed, this, [this] { refresh(false); });

    // Target and shown start equal, so the first paint is already the final look and nothing
    // animates in.
    m_target = buildDecoration();
    m_shown = m_target;
    setOnTap(m_options.onTap);
}

// A radius in the options wins over the kind's default: 12 for inner, 14 for tile, 20 for card.
// The accent reaches tile and card only; an inner card looks the same with or without it.
BoxDecoration AppCard::buildDecoration() const {
    const std::optional<QColor> accent =
        m_options.accent ? std::optional<QColor>(AppColors::primary()) : std::nullopt;
    switch (m_options.kind) {
    case CardKind::inner:
        return AppCards::inner(m_options.radius.value_or(12.0));
    case CardKind::tile:
        return AppCards::tile({.color = std::nullopt, .radius = m_options.radius.value_or(14.0), .accent = accent});
    case CardKind::card:
        break;
    }
    return AppCards::card(
        {.color = std::nullopt, .radius = m_options.radius.value_or(20.0), .accent = accent, .shadow = std::nullopt});
}

void AppCard::refresh(bool animate) {
    const BoxDecoration next = buildDecoration();
    // The same target during a run does not stop here: it goes on below, to jump to the end or
    // start a fresh run from the present look.
    if (next == m_target && !m_animation->isRunning()) {
        m_shown = next;
        update();
        return;
    }
    m_animation->stop();
    m_target = next;
    if (!animate || !AppAnim::enabled()) {
        m_shown = m_target;
        update();
        return;
    }
    // Starting from what is painted now keeps a change in mid-run smooth: an accent switched off
    // halfway fades back from the half-way look, without a jump.
    m_from = m_shown;
    m_animation->restart();
}

void AppCard::setAccent(bool accent) {
    if (accent == m_options.accent) return;
    m_options.accent = accent;
    refresh(true);
}

void AppCard::setRadius(std::optional<double> radius) {
    if (radius == m_options.radius) return;
    m_options.radius = radius;
    refresh(true);
}

void AppCard::setKind(CardKind kind) {
    if (kind == m_options.kind) return;
    m_options.kind = kind;
    refresh(true);
}

void AppCard::setOnTap(std::function<void()> onTap) {
    m_options.onTap = std::move(onTap);
    if (m_options.onTap) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
    setFocusPolicy(m_options.onTap ? Qt::StrongFocus : Qt::NoFocus);
    kit_accessible::setPressable(this, bool(m_options.onTap));
}

void AppCard::activate() {
    const auto onTap = m_options.onTap;  // the action may replace or delete this card
    if (onTap) onTap();
}

void AppCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    AppCards::paint(p, QRectF(rect()), m_shown);
    if (m_options.onTap && focus_ring::visible(this)) {
        // These defaults repeat those of buildDecoration; the two must stay equal, or the ring's
        // corners no longer follow the card's.
        const double fallback = m_options.kind == CardKind::inner ? 12.0 : m_options.kind == CardKind::tile ? 14.0 : 20.0;
        p.setRenderHint(QPainter::Antialiasing);
        focus_ring::paint(p, QRectF(rect()).adjusted(1, 1, -1, -1), pxF(m_options.radius.value_or(fallback)));
    }
}

void AppCard::keyPressEvent(QKeyEvent* event) {
    if (m_options.onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        // Accepted before the action runs, since nothing of the card may be touched after it.
        event->accept();
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppCard::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusInEvent(event);
}

void AppCard::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusOutEvent(event);
}

void AppCard::mousePressEvent(QMouseEvent* event) {
    if (m_options.onTap && event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void AppCard::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = m_pressed;
    // Cleared before the action for the same reason, and on every release, so a press dragged off
    // the card and let go outside taps nothing and leaves no pressed state behind.
    m_pressed = false;
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        const auto onTap = m_options.onTap;  // the action may replace or delete this card
        if (onTap) onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
