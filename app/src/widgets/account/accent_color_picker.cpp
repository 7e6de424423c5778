#include "widgets/account/accent_color_picker.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "l10n/app_lang.h"
#include "utils/accent_color_pref.h"
#include "widgets/account/display_picker_parts.h"
#include "widgets/wrap_layout.h"
#include "widgets/plain_text.h"
#include "widgets/app_toast.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr int accentSwatchSize = 34;
constexpr int accentSwatchPadding = 4;
constexpr int accentRingWidth = 2;
constexpr int accentTooltipDelayMs = 400;

// One palette entry: a ring (in the colour when current, else clear) around
// a filled circle. Shows its name after a short hover.
class AccentSwatch : public QWidget {
public:
    AccentSwatch(const AccentColor& entry, core::Prefs& prefs, QWidget* parent)
        : QWidget(parent), m_entry(entry), m_prefs(prefs), m_tooltipTimer(core::Clock::instance().createTimer(this)) {
        setObjectName(QStringLiteral("accentSwatch_") + entry.id);
        setCursor(Qt::PointingHandCursor);
        m_tooltipTimer->setSingleShot(true);
        m_tooltipTimer->setInterval(accentTooltipDelayMs);
        connect(m_tooltipTimer, &core::ClockTimer::timeout, this, [this] {
            if (underMouse()) ui::showPlainToolTip(mapToGlobal(QPoint(width() / 2, height())), toolTip(), this);
        });
        refresh();
    }

    bool isCurrent() const { return AccentColorPref::notifier().value() == m_entry.id; }

    void refresh() {
        setFixedSize(px(accentSwatchSize), px(accentSwatchSize));
        setToolTip(AppLang::t(m_entry.label));
        update();
    }

protected:
    bool event(QEvent* e) override {
        // The tooltip comes from our own timer, sooner than the style's delay.
        if (e->type() == QEvent::ToolTip) return true;
        return QWidget::event(e);
    }

    void enterEvent(QEnterEvent* e) override {
        m_tooltipTimer->start();
        QWidget::enterEvent(e);
    }

    void leaveEvent(QEvent* e) override {
        m_tooltipTimer->stop();
        QToolTip::hideText();
        QWidget::leaveEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
        if (isCurrent()) return;
        if (!AccentColorPref::set(m_entry.id, m_prefs))
            showAppToast(this, AppLang::t(QStringLiteral("Scelta non salvata: il file delle impostazioni non accetta modifiche")),
                         ToastOptions::errorIf(true));
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        const double ring = pxF(accentRingWidth);
        const QColor ringColor = isCurrent() ? m_entry.color : QColor(Qt::transparent);
        p.setPen(QPen(ringColor, ring));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
        const double inset = pxF(accentSwatchPadding);
        p.setPen(Qt::NoPen);
        p.setBrush(m_entry.color);
        p.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
    }

private:
    AccentColor m_entry;
    core::Prefs& m_prefs;
    core::ClockTimer* m_tooltipTimer;
};

}  // namespace

AccentColorPicker::AccentColorPicker(core::Prefs& prefs, QWidget* parent)
    : QWidget(parent), m_prefs(prefs), m_title(new QLabel(this)), m_current(new QLabel(this)) {
    m_title->setObjectName(QStringLiteral("accentPickerTitle"));
    m_current->setObjectName(QStringLiteral("accentPickerCurrent"));
    m_title->setTextFormat(Qt::PlainText);
    m_current->setTextFormat(Qt::PlainText);
    auto* swatchRow = new QWidget(this);
    auto* wrap = new WrapLayout(px(10), px(10), swatchRow);
    for (const AccentColor& entry : AccentColorPref::palette()) {
        auto* swatch = new AccentSwatch(entry, m_prefs, swatchRow);
        wrap->addWidget(swatch);
        m_swatches.append(swatch);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_title);
    column->addSpacing(px(2));
    column->addWidget(m_current);
    column->addSpacing(px(12));
    column->addWidget(swatchRow);
    refresh();
    connect(&AccentColorPref::notifier(), &AccentColorId::changed, this, [this] { refresh(); });
    connect(&AppColors::primaryTick(), &core::Tick::changed, this, [this] { refresh(); });
    connect(&AppLang::tick(), &core::Tick::changed, this, [this] { refresh(); });
}

bool AccentColorPicker::event(QEvent* e) {
    if (e->type() == UiScaleChangeEvent::eventType()) {
        // Gaps follow the scale; the swatches re-size themselves on their own event.
        auto* column = static_cast<QVBoxLayout*>(layout());
        column->itemAt(1)->spacerItem()->changeSize(0, px(2));
        column->itemAt(3)->spacerItem()->changeSize(0, px(12));
        if (auto* wrap = dynamic_cast<WrapLayout*>(m_swatches.first()->parentWidget()->layout())) wrap->setGaps(px(10), px(10));
        column->invalidate();
        refresh();
        return true;
    }
    return QWidget::event(e);
}

void AccentColorPicker::refresh() {
    m_title->setText(AppLang::t(QStringLiteral("Colore dell'app")));
    pickerparts::styleText(m_title, 14, 600, ClientColors::textPrimary());
    m_current->setText(AppLang::t(AccentColorPref::current().label));
    pickerparts::styleText(m_current, 12, 400, ClientColors::textTertiary());
    for (QWidget* w : m_swatches) static_cast<AccentSwatch*>(w)->refresh();
}
