/*
 * Builds and repaints the pieces of a meal panel: the food row, the meal's total, the empty panel
 * and the dashed button. A food row fixes its parts in the constructor from the values it is
 * given; later setState calls store a new state and go through refresh, which brings those same
 * parts up to date. A tap leaves the row through the stored onTap, and the row does not change its
 * own eaten state: it waits for the caller to send one. The other pieces are set up once and have
 * no update path here.
 */
#include "widgets/diet/diet_meal_detail.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/app_anim.h"
#include "widgets/diet/diet_visuals.h"
#include "widgets/elided_text.h"
#include "widgets/home_motion.h"
#include "widgets/layout.h"
#include "widgets/plain_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The arguments are filled lowest number first, so their order must follow %1 to %5. HexArgb keeps
// the ink's alpha, which the default name() would drop.
QString foodKcalHtml(int kcal, const QColor& number) {
    return QStringLiteral("<span style='font-size:%1px;font-weight:800;color:%2'>%3</span>"
                          "<span style='font-size:%4px;color:%5'> kcal</span>")
        .arg(pxF(14))
        .arg(number.name(QColor::HexArgb), QString::number(kcal))
        .arg(pxF(11))
        .arg(diet_ink::tertiary().name(QColor::HexArgb));
}

// The badge of the empty panel: a faint ring round a tinted square with the icon.
class MealEmptyBadge : public QWidget {
public:
    MealEmptyBadge(AppGlyph icon, QColor color) : m_icon(icon), m_color(std::move(color)) { setFixedSize(px(92), px(92)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The ring is inset by half its pen width (0.75 of 1.5), because a stroke is centred on
        // its path and its outer half would otherwise be cut at the widget's edge.
        const double w = pxF(1.5);
        p.setPen(QPen(colors::withAlpha(m_color, 0.16), w));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2));
        // The square of 62 is centred in the 92 badge, which leaves 15 on each side between it and
        // the ring's outer edge.
        const double side = pxF(62);
        const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(m_color, ClientColors::isLight() ? 0.10 : 0.14));
        p.drawRoundedRect(square, pxF(18), pxF(18));
        const double icon = pxF(27);
        paintGlyph(p, QRectF(square.center().x() - icon / 2, square.center().y() - icon / 2, icon, icon), m_icon, m_color);
    }

private:
    AppGlyph m_icon;
    QColor m_color;
};

class MealDashedTile : public QWidget {
public:
    MealDashedTile(AppGlyph icon, const QString& label) {
        setObjectName(QStringLiteral("dietDashedTile"));
        setMinimumHeight(px(46));
        // The stretches at both ends keep the icon and label together in the middle at whatever
        // width the tile gets.
        auto* row = ui::hbox({ui::stretch(), new AppGlyphIcon(icon, 18, diet_ink::secondary()), ui::gap(8),
                              ui::text(label, ui::TextStyle::of(13.5, 700, diet_ink::secondary())), ui::stretch()});
        setLayout(row);
        ui::padding(row, 14, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintDashedRRect(p, QRectF(rect()), ClientColors::fg(0.18), pxF(14), pxF(5), pxF(4), pxF(1));
    }
};

}  // namespace

// --- DietFoodRow -------------------------------------------------------------------------

DietFoodRow::DietFoodRow(Values values, QWidget* parent)
    : KitPressable(parent), m_values(std::move(values)), m_dim(new DietAnimatedValue(this, 0, 220)) {
    const bool eaten = m_values.eaten.value_or(false);
    // One macronutrient above zero is enough to show all three chips and the split bar: 0, 30 and
    // 0 grams still give P, C and G. With all at zero both are left out.
    const bool hasMacros = m_values.protein > 0 || m_values.carbs > 0 || m_values.fat > 0;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, px(12), 0, px(12));
    row->setSpacing(px(12));
    // The tick is created only here. A later setState can check or mute it but cannot add or
    // remove it, so a row that will need a tick must start with an eaten value, even if that is
    // false.
    if (m_values.eaten) {
        m_check = new DietCheckMark(eaten, 22, m_values.busy);
        row->addWidget(m_check, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(4));
    // This jump must come before the name is created, since nameColor() reads the animated value.
    // A food already eaten then starts in its dimmed ink instead of fading into it.
    m_dim->jumpTo(eaten ? 1.0 : 0.0);
    m_name = new ElidedText(m_values.name, ui::TextStyle::of(14, 700).font(), nameColor(), 2);
    m_name->setObjectName(QStringLiteral("dietFoodName"));
    texts->addWidget(m_name);
    if (!m_values.detail.isEmpty()) {
        auto* detail = new ElidedText(m_values.detail, ui::TextStyle::of(12, 400).font(), diet_ink::tertiary(), 2);
        detail->setObjectName(QStringLiteral("dietFoodDetail"));
        texts->addWidget(detail);
    }
    if (hasMacros) {
        auto* chips = new QHBoxLayout();
        chips->setSpacing(px(6));
        // The order P, C, G matters: refresh finds each chip's grams by its position in this list.
        m_chips = {new DietMacroChip(QStringLiteral("P"), m_values.protein, DietMacroColors::protein(), eaten),
                   new DietMacroChip(QStringLiteral("C"), m_values.carbs, DietMacroColors::carbs(), eaten),
                   new DietMacroChip(QStringLiteral("G"), m_values.fat, DietMacroColors::fat(), eaten)};
        for (DietMacroChip* chip : m_chips) chips->addWidget(chip);
        chips->addStretch(1);
        texts->addSpacing(px(2));
        texts->addLayout(chips);
    }
    row->addLayout(texts, 1);
    auto* right = new QVBoxLayout();
    right->setSpacing(px(6));
    if (m_values.kcal > 0) {
        m_kcal = new QLabel();
        m_kcal->setObjectName(QStringLiteral("dietFoodKcal"));
        m_kcal->setAlignment(Qt::AlignRight);
        right->addWidget(m_kcal, 0, Qt::AlignRight);
    }
    if (hasMacros) {
        m_split = new DietMacroSplitBar(m_values.protein, m_values.carbs, m_values.fat, 4, 64);
        right->addWidget(m_split, 0, Qt::AlignRight);
    }
    right->addStretch(1);
    row->addLayout(right);
    // Only the name follows the animation frame by frame; the chips, kilocalories and split bar
    // get their new look directly in refresh.
    connect(m_dim, &DietAnimatedValue::changed, this, [this] {
        if (m_name) m_name->setColor(nameColor());
    });
    // Focus comes by Tab and not by a click, so a mouse tap does not leave the focus on the row.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(m_values.name);
    setOnPressed([this] {
        // The local copy also keeps the running function alive if the tap calls setState, which
        // replaces m_values.onTap. Nothing after the call may touch a member.
        const auto tap = m_values.onTap;  // the tap may delete this row
        if (tap) tap();
    });
    refresh();
}

QColor DietFoodRow::nameColor() const { return AppAnim::mix(diet_ink::primary(), diet_ink::secondary(), m_dim->shown()); }

// Name, detail, grams and kilocalories stay as constructed, so a food whose amounts change needs a
// new row. An empty onTap or a busy state makes the row untappable.
void DietFoodRow::setState(std::optional<bool> eaten, bool busy, std::function<void()> onTap) {
    m_values.eaten = eaten;
    m_values.busy = busy;
    m_values.onTap = std::move(onTap);
    refresh();
}

// Runs at the end of the constructor and after each setState, so everything that depends on the
// eaten, busy or tap state belongs here. The optional parts are checked first, as the constructor
// may have left them out.
void DietFoodRow::refresh() {
    const bool eaten = m_values.eaten.value_or(false);
    if (m_check) {
        m_check->setChecked(eaten);
        m_check->setMuted(m_values.busy);
    }
    m_dim->setTarget(eaten ? 1.0 : 0.0);
    for (DietMacroChip* chip : m_chips) {
        // The grams are the same as before; they are passed again because setValues takes them
        // together with the eaten state. An empty list skips the loop.
        const int grams = chip == m_chips.value(0) ? m_values.protein : chip == m_chips.value(1) ? m_values.carbs : m_values.fat;
        chip->setValues(grams, eaten);
    }
    // The ink is written into the HTML, so a colour change means building the text again.
    if (m_kcal) ui::setRichText(m_kcal, foodKcalHtml(m_values.kcal, eaten ? diet_ink::secondary() : diet_ink::primary()));
    if (m_split) m_split->setOpacity(eaten ? 0.5 : 1.0);
    setCursor(isTappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleDescription(eaten ? AppLang::t(QStringLiteral("Mangiato")) : QString());
    // The flags tell a screen reader which states may have changed, not their new values. All
    // three are named on each refresh, without a comparison with the previous state.
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        changed.busy = true;
        changed.disabled = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

// The press goes on to the card as a plain widget's does; the release taps.
void DietFoodRow::mousePressEvent(QMouseEvent* event) { QWidget::mousePressEvent(event); }

void DietFoodRow::mouseReleaseEvent(QMouseEvent* event) {
    // The base handler runs first and activate() last, because the tap may delete this row.
    QWidget::mouseReleaseEvent(event);
    // Letting go outside the row cancels the tap, as does any button but the left.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    activate();
}

// --- DietMealTotal ---------------------------------------------------------------------------

DietMealTotal::DietMealTotal(int kcal, int protein, int carbs, int fat, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("diet-meal-total"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(px(16), px(12), px(16), px(12));
    row->setSpacing(px(6));
    row->addWidget(ui::text(AppLang::t(QStringLiteral("Totale pasto")), ui::TextStyle::of(13, 600, diet_ink::secondary())));
    row->addSpacing(px(6));
    // As in a food row, one value above zero brings all three chips; a meal without macronutrients
    // shows just its label and kilocalories.
    if (protein > 0 || carbs > 0 || fat > 0) {
        row->addWidget(new DietMacroChip(QStringLiteral("P"), protein, DietMacroColors::protein()));
        row->addWidget(new DietMacroChip(QStringLiteral("C"), carbs, DietMacroColors::carbs()));
        row->addWidget(new DietMacroChip(QStringLiteral("G"), fat, DietMacroColors::fat()));
    }
    row->addStretch(1);
    m_kcal = new DietCountUp(kcal, ui::TextStyle::of(18, 900, AppColors::primary()), 600);
    m_kcal->setObjectName(QStringLiteral("dietMealTotalKcal"));
    row->addWidget(m_kcal, 0, Qt::AlignVCenter);
    row->addWidget(ui::text(QStringLiteral("kcal"), ui::TextStyle::of(12, 600, diet_ink::tertiary())), 0, Qt::AlignVCenter);
}

void DietMealTotal::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A very thin layer of the foreground ink sets the row apart from whatever lies behind it in
    // both looks.
    p.setBrush(ClientColors::fg(ClientColors::isLight() ? 0.035 : 0.04));
    p.drawRoundedRect(QRectF(rect()), pxF(14), pxF(14));
}

// --- DietMealEmpty ------------------------------------------------------------------------------

DietMealEmpty::DietMealEmpty(AppGlyph icon, QColor color, const QString& title, const QString& message,
                             QList<QWidget*> actions, QWidget* parent)
    : QWidget(parent), m_title(title), m_message(message) {
    setObjectName(QStringLiteral("diet-meal-empty"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(12), px(12), px(12), px(12));
    column->setSpacing(0);
    column->addWidget(new MealEmptyBadge(icon, color), 0, Qt::AlignHCenter);
    column->addSpacing(px(14));
    auto* t = ui::text(title, ui::TextStyle::of(16, 800, diet_ink::primary()));
    t->setObjectName(QStringLiteral("dietMealEmptyTitle"));
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    column->addWidget(t);
    column->addSpacing(px(6));
    auto* m = new QLabel();
    m->setObjectName(QStringLiteral("dietMealEmptyMessage"));
    m->setWordWrap(true);
    m->setAlignment(Qt::AlignCenter);
    m->setFont(ui::TextStyle::of(13, 400).font());
    // Rich text is used for the 145% line height, which QLabel has no setting for. The message is
    // escaped first, so "pane & olio" shows as typed, and both arguments go in by one call, so a
    // "%1" inside the message is left alone.
    ui::setRichText(m, QStringLiteral("<div style='line-height:145%;color:%1'>%2</div>")
                   .arg(diet_ink::secondary().name(QColor::HexArgb), message.toHtmlEscaped()));
    m->setMaximumWidth(px(420));
    column->addWidget(m, 0, Qt::AlignHCenter);
    // Adding the row to the column makes this panel the parent of the action widgets, so they are
    // deleted with it. Without actions the gap above them is left out too.
    if (!actions.isEmpty()) {
        column->addSpacing(px(16));
        auto* row = new QHBoxLayout();
        row->setSpacing(px(10));
        row->addStretch(1);
        for (QWidget* a : actions) row->addWidget(a);
        row->addStretch(1);
        column->addLayout(row);
    }
}

// No parent is given to the button, so the caller must put it in a layout or otherwise own it. The
// label is also set as the accessible name, since the visible text sits in the inner tile.
QWidget* dietDashedButton(AppGlyph icon, const QString& label, std::function<void()> onTap) {
    auto* button = new Pressable(new MealDashedTile(icon, label), std::move(onTap), 0.99);
    button->setObjectName(QStringLiteral("dietDashedButton"));
    button->setAccessibleName(label);
    return button;
}
