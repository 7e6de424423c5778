/*
 * Supplies the small visual pieces of a plan builder: cards, tinted pills, a saving placeholder, a
 * thin progress bar and percent text. Each helper builds a new object from its arguments, and no
 * state is shared between them. A caller asks for a card, fills the column it gets back and passes
 * one accent colour to the pills, eyebrow text and bars that belong together. Everything sits in
 * an unnamed namespace, so the names stay private to this source file.
 */
#include "screens/diet_plan_wizard_screen.h"

#include "config/app_cards.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/close_hold.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/client_profile.h"
#include "models/diet_targets.h"
#include "models/meal_plan.h"
#include "platform/connectivity.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/diet_plan_save.h"
#include "providers/session_providers.h"
#include "screens/diet_plan_food_sheet.h"
#include "screens/diet_step_wizard.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_card.h"
#include "widgets/app_routes.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/diet/diet_slider.h"
#include "widgets/diet/diet_step_bar.h"
#include "widgets/diet/diet_visuals.h"
#include "widgets/diet/meal_sheet_kit.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace kit = diet_wizard_kit;
using plan_builder::BuilderState;
using plan_builder::Option;
using plan_builder::SlotOptions;
using plan_builder::WizMeal;

namespace {

constexpr double kBuilderWidth = 680;

QColor builderGreen() { return ClientColors::success(); }
// The literal is read as 0xAARRGGBB, and this QColor constructor ignores the alpha byte, so the
// colour is always opaque.
QColor builderViolet() { return QColor(0xFF8B5CF6); }

ui::TextStyle builderEyebrow(const QColor& color) {
    ui::TextStyle s = ui::TextStyle::of(11, 800, color);
    s.letterSpacing = 0.9;
    return s;
}

// A card around a column with the given spacing.
std::pair<AppCard*, QVBoxLayout*> builderCard(double spacing, const QString& objectName) {
    // The caller gets both halves of the pair: the card to place in a layout and the inner column
    // to add rows to. Padding belongs to the card, so the column's own margins are zeroed to keep
    // the two from adding up.
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(spacing));
    AppCardOptions options;
    options.padding = QMargins(px(18), px(16), px(18), px(18));
    auto* card = new AppCard(content, options);
    card->setObjectName(objectName);
    return {card, column};
}

// A small rounded pill with a tinted fill.
QWidget* builderPill(const QString& text, const QColor& color) {
    // The fill is a copy, so the alpha change leaves the caller's colour alone and the label below
    // is drawn at full strength.
    QColor fill = color;
    fill.setAlphaF(0.14);
    meal_sheet::TapLook look;
    look.fill = fill;
    look.pill = true;
    auto* pill = new meal_sheet::TapSurface({}, look);
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(px(10), px(3), px(10), px(3));
    auto* label = ui::text(text, ui::TextStyle::of(11.5, 800, color));
    label->setObjectName(QStringLiteral("builderPillText"));
    row->addWidget(label);
    return pill;
}

// The 96 px box with a spinner that stands in for a button while saving.
QWidget* builderSavingBox() {
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("builderSaving"));
    // The height is that of the standard controls, so a row keeps its height when this box
    // replaces a button.
    holder->setFixedSize(px(96), px(ControlMetrics::height));
    auto* center = new QHBoxLayout(holder);
    center->setContentsMargins(0, 0, 0, 0);
    center->addWidget(new KitSpinner(18, AppColors::primary(), 2), 0, Qt::AlignCenter);
    return holder;
}

// A bar filled to a fraction, 4 px high.
class BuilderBar : public QWidget {
public:
    // Out of range fractions are clamped here, so painting can rely on 0 to 1: 1.3 fills the whole
    // bar and -0.2 leaves it empty.
    BuilderBar(double fraction, QColor color) : m_fraction(std::clamp(fraction, 0.0, 1.0)), m_color(std::move(color)) {
        setFixedHeight(px(4));
    }
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Half the height as radius gives fully round ends. The track is painted first and the
        // fill over it, so at 0.25 a bar 200 wide shows 50 of colour.
        const double r = height() / 2.0;
        p.setBrush(ClientColors::fg(0.1));
        p.drawRoundedRect(QRectF(rect()), r, r);
        if (m_fraction <= 0) return;
        p.setBrush(m_color);
        p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), r, r);
    }

private:
    double m_fraction;
    QColor m_color;
};

// Takes a value already in percent, not a fraction: 41.6 gives "42%".
QString builderPercent(double v) { return QString::number(diet_targets::roundHalfAway(v)) + QLatin1Char('%'); }

}  // namespace
