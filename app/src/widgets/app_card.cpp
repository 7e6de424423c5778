#include "widgets/app_card.h"

#include "config/app_colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

bool& cardAnimationsFlag() {
    static bool enabled = true;
    return enabled;
}

}  // namespace

void AppCard::setAnimationsEnabled(bool enabled) { cardAnimationsFlag() = enabled; }
bool AppCard::animationsEnabled() { return cardAnimationsFlag(); }

AppCard::AppCard(QWidget* child, Options options, QWidget* parent)
    : QWidget(parent), m_child(child), m_options(std::move(options)), m_animation(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(m_options.padding);
    layout->setSpacing(0);
    if (m_child) layout->addWidget(m_child);

    m_animation->setDuration(200);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = AppCards::lerp(m_from, m_target, value.toDouble());
        update();
    });
    connect(&AppColors::primaryTick(), &core::Tick::changed, this, [this] { refresh(false); });

    m_target = buildDecoration();
    m_shown = m_target;
    setOnTap(m_options.onTap);
}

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
    if (next == m_target && m_animation->state() != QAbstractAnimation::Running) {
        m_shown = next;
        update();
        return;
    }
    m_animation->stop();
    m_target = next;
    if (!animate || !animationsEnabled()) {
        m_shown = m_target;
        update();
        return;
    }
    m_from = m_shown;
    m_animation->start();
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
}

void AppCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    AppCards::paint(p, QRectF(rect()), m_shown);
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
    m_pressed = false;
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        const auto onTap = m_options.onTap;  // the action may replace or delete this card
        if (onTap) onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
