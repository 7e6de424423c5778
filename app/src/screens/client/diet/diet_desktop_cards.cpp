/*
 * Draws the diet page's desktop cards: the selected meal slot with its foods, the list of saved
 * plans, and the shopping banner. Data comes in through setModel and setPlans, and taps go out
 * through callbacks in the cards' actions, so the cards change no plan data themselves. Both
 * setters compare the new data with a short text kept from the last call and rebuild the widgets
 * when it differs. The meal card otherwise updates its kept rows and pills in place, and the plans
 * card leaves its list as it is. Pointers to rebuilt widgets have to be reset together with the
 * layout that held them.
 */
#include "screens/client/diet/diet_desktop_cards.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "models/meal_plan.h"
#include "widgets/app_button.h"
#include "widgets/diet/diet_goal_card.h"
#include "widgets/diet/diet_meal_detail.h"
#include "widgets/diet/diet_visuals.h"
#include "widgets/elided_label.h"
#include "widgets/wrap_layout.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel_bits.h"
#include "widgets/home_placeholders.h"
#include "widgets/layout.h"
#include "widgets/plain_text.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr double kDietCardMargin = 22;

// The new widget takes ownership of the layout passed in. Callers fetch it back through layout()
// and cast it to the box type they handed over, so the cast and the type created at the call have
// to agree.
QWidget* dietPlainBox(QBoxLayout* layout) {
    auto* w = new QWidget();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    w->setLayout(layout);
    return w;
}

// Shared by sizeHint and paintEvent, so the width measured for a pill belongs to the same font the
// text is drawn with.
QFont optionPillFont() { return ui::TextStyle::of(12, 700).font(); }

// A dot, a name and a share of the energy split legend.
QLabel* splitLegendEntry(const QColor& color, const QString& name, int share) {
    auto* label = new QLabel();
    // The name is escaped because the label reads it as HTML. The five texts go into one arg()
    // call, which fills all placeholders in a single pass, so a percent sign inside a name is not
    // taken for a placeholder. In "%5%" the last sign is a literal: a share of 30 reads "30%".
    ui::setRichText(label, QStringLiteral("<span style='color:%1'>●</span>&nbsp;<span style='color:%2'>%3</span>"
                                  "&nbsp;<span style='color:%4;font-weight:800'>%5%</span>")
                       .arg(color.name(QColor::HexArgb), diet_ink::secondary().name(QColor::HexArgb), name.toHtmlEscaped(),
                            diet_ink::primary().name(QColor::HexArgb), QString::number(share)));
    label->setFont(ui::TextStyle::of(12, 600).font());
    // The same entry as plain text without the dot or markup, for example "Proteine 30%".
    // updateHead copies this property to the lasting label along with the text.
    label->setProperty("legendText", QString(name + QLatin1Char(' ') + QString::number(share) + QLatin1Char('%')));
    return label;
}

}  // namespace

// --- DietOptionPill ---------------------------------------------------------------------

namespace {

// The press around an alternative's pill: for a screen reader one of a set
// of radio buttons named by the pill, checked while its alternative is shown.
class DietOptionPress final : public Pressable {
public:
    DietOptionPress(DietOptionPill* pill, std::function<void()> onTap) : Pressable(pill, std::move(onTap), 0.96), m_pill(pill) {}
    QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }
    // Gives a definite false when the pill is gone or not chosen, rather than an empty optional.
    // The state is read from the pill at each call, so nothing has to be kept in step here.
    std::optional<bool> accessibleChecked() const override { return m_pill && m_pill->isChosen(); }

private:
    QPointer<DietOptionPill> m_pill;
};

}  // namespace

// The look value is created at 1 for a chosen pill and at 0 for the others, matching the targets
// setChosen uses later. Its changed signal only asks for a repaint; paintEvent reads the current
// value itself.
DietOptionPill::DietOptionPill(int index, bool chosen, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_index(index), m_chosen(chosen), m_onTap(std::move(onTap)),
      m_look(new DietAnimatedValue(this, chosen ? 1.0 : 0.0, 200)) {
    setObjectName(QStringLiteral("diet-option-%1").arg(index));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
    connect(m_look, &DietAnimatedValue::changed, this, [this] { update(); });
    setCursor(chosen ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QString DietOptionPill::text() const {
    // The index counts from zero and the label from one, so index 0 reads "Opzione 1". The number
    // is put in after the translation, which keeps the lookup key the same for all pills.
    return AppLang::t(QStringLiteral("Opzione {n}")).replace(QStringLiteral("{n}"), QString::number(m_index + 1));
}

void DietOptionPill::setChosen(bool chosen) {
    // setModel calls this on each kept pill for every model, so the early return keeps unchanged
    // pills from restarting the fade and from announcing a state change that did not happen.
    if (chosen == m_chosen) return;
    m_chosen = chosen;
    m_look->setTarget(chosen ? 1.0 : 0.0);
    setCursor(chosen ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // The press around it reads as checked or not.
    if (QWidget* press = parentWidget(); press && QAccessible::isActive()) {
        // The state in this event names what changed, not its new value: checked is true here even
        // when the pill has just been unchecked. A screen reader then asks for the current value,
        // which is why m_chosen has to be set before the event is sent. It goes to the parent
        // because the press carries the radio button role.
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(press, changed);
        QAccessible::updateAccessibility(&event);
    }
}

QSize DietOptionPill::sizeHint() const {
    const QFontMetricsF fm(optionPillFont());
    // Rounding up keeps a fractional text width from being cut. The text is drawn centred, so the
    // extra 28 leaves about 14 on either side.
    return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + px(28), px(32));
}

void DietOptionPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = m_look->shown();
    const QColor faint = ClientColors::fg(0.05);
    const QColor accent = AppColors::primary();
    // Blends two colours channel by channel, alpha included: t = 0 gives the first, t = 1 the
    // second. With red at 0.2 and 0.6, t = 0.25 gives 0.3. Background and text use the same t, so
    // they change together.
    auto mix = [t](const QColor& a, const QColor& b) {
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                float(a.blueF() + (b.blueF() - a.blueF()) * t),
                                float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    };
    p.setPen(Qt::NoPen);
    p.setBrush(mix(faint, accent));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setPen(mix(diet_ink::secondary(), onAccent()));
    p.setFont(optionPillFont());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// A release counts only with the left button and inside the pill, so dragging off before letting
// go cancels the choice. The pill already chosen does nothing.
void DietOptionPill::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_chosen && m_onTap)
        m_onTap();
}

// --- DietMealCard ----------------------------------------------------------------------

DietMealCard::DietMealCard(Actions actions, QWidget* parent) : HomeCard(20, parent), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("diet-meal-card"));
    auto* column = new QVBoxLayout(this);
    ui::padding(column, kDietCardMargin);
    column->setSpacing(0);

    // The cast is unchecked and relies on dietEyebrow building an ElidedLabel. updateHead later
    // calls setFullText through this pointer.
    m_eyebrow = static_cast<ElidedLabel*>(dietEyebrow(QString(), AppColors::primary()));
    m_eyebrow->setObjectName(QStringLiteral("diet-meal-eyebrow"));
    m_title = new ElidedLabel();
    m_title->setObjectName(QStringLiteral("diet-meal-title"));
    dietHeadlineStyle().apply(m_title);
    auto* titles = ui::vbox({m_eyebrow, ui::gap(4), m_title});

    // The callback looks up the action when it is clicked, and an action that was left empty makes
    // the click do nothing. The other buttons of this card follow the same pattern.
    m_toggle = new DietEatenToggle(false, false, [this] {
        if (m_actions.onToggleSlot) m_actions.onToggleSlot();
    });
    m_toggle->setObjectName(QStringLiteral("diet-eaten-toggle"));
    // The holder contains the toggle and the gap after it, so hiding the holder removes both and
    // leaves no hole before the edit button.
    m_toggleHolder = dietPlainBox(new QHBoxLayout());
    m_toggleHolder->layout()->addWidget(m_toggle);
    static_cast<QHBoxLayout*>(m_toggleHolder->layout())->addSpacing(px(8));
    auto* edit = new AppActionButton(AppLang::t(QStringLiteral("Modifica")), [this] {
        if (m_actions.onCreatePlan) m_actions.onCreatePlan();
    });
    edit->setIcon(NavIcons::pencil);
    edit->setObjectName(QStringLiteral("dietMealEdit"));
    auto* head = new QHBoxLayout();
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(0);
    head->addLayout(titles, 1);
    head->addSpacing(px(12));
    head->addWidget(m_toggleHolder, 0, Qt::AlignTop);
    head->addWidget(edit, 0, Qt::AlignTop);
    column->addLayout(head);

    m_hint = ui::text(AppLang::t(QStringLiteral("Puoi segnare solo i pasti di oggi")),
                      ui::TextStyle::of(12, 600, diet_ink::tertiary()));
    m_hint->setObjectName(QStringLiteral("diet-other-day-hint"));
    column->addSpacing(px(6));
    column->addWidget(m_hint);

    m_split = dietPlainBox(new QVBoxLayout());
    m_split->setObjectName(QStringLiteral("diet-meal-split"));
    m_splitBar = new DietMacroSplitBar(0, 0, 0, 5);
    auto* legendRow = new QHBoxLayout();
    legendRow->setContentsMargins(0, 0, 0, 0);
    legendRow->setSpacing(px(14));
    // The three labels are created once, empty, and stay in the layout. updateHead fills them by
    // position in the order protein, carbohydrates, fat, so the number here has to match its list
    // of entries.
    for (int i = 0; i < 3; ++i) {
        auto* entry = new QLabel();
        m_legend.append(entry);
        legendRow->addWidget(entry);
    }
    legendRow->addStretch();
    static_cast<QVBoxLayout*>(m_split->layout())->addSpacing(px(16));
    m_split->layout()->addWidget(m_splitBar);
    static_cast<QVBoxLayout*>(m_split->layout())->addSpacing(px(8));
    static_cast<QVBoxLayout*>(m_split->layout())->addLayout(legendRow);
    column->addWidget(m_split);

    m_pillsRow = new QWidget();
    m_pillsRow->setObjectName(QStringLiteral("diet-option-pills"));
    auto* wrap = new WrapLayout(px(6), px(6), m_pillsRow);
    wrap->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(px(14));
    column->addWidget(m_pillsRow);

    m_body = new QWidget();
    m_bodyBox = new QVBoxLayout(m_body);
    m_bodyBox->setContentsMargins(0, px(14), 0, 0);
    m_bodyBox->setSpacing(0);
    // The body takes the height left over in the card. The stretches added in rebuildBody depend
    // on this to centre the empty panel or push the total to the bottom.
    column->addWidget(m_body, 1);
}

// Rows come back in the order of the model's foods, and a food without a row is left out. Rows are
// found by meal id, so the ids within one slot need to differ.
QList<DietFoodRow*> DietMealCard::foodRows() const {
    QList<DietFoodRow*> out;
    for (const Food& f : m_model.foods)
        if (DietFoodRow* row = m_rows.value(diet_day::mealId(f.meal))) out.append(row);
    return out;
}

QString DietMealCard::eyebrowText() const {
    if (m_model.dayEmpty) return AppLang::t(QStringLiteral("GIORNATA"));
    const QString time = m_model.slot.time();
    // With a slot time of 08:00 this reads "PASTO · 08:00"; without a time it is just "PASTO".
    return time.isEmpty() ? AppLang::t(QStringLiteral("PASTO")) : AppLang::t(QStringLiteral("PASTO")) + QStringLiteral(" · ") + time;
}

QString DietMealCard::titleText() const { return m_model.dayEmpty ? m_model.dayName : m_model.slot.label; }

QStringList DietMealCard::legend() const {
    QStringList out;
    // isVisibleTo asks whether the split would show if the card did, so the answer is right even
    // while the card itself is still hidden. showsOtherDayHint asks in the same way.
    if (!m_split->isVisibleTo(this)) return out;
    // What a person reads: the label's text as it is drawn.
    for (QLabel* l : m_legend) {
        QString read = l->textFormat() == Qt::RichText ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text();
        out << read.replace(QChar::Nbsp, QLatin1Char(' '));
    }
    return out;
}

bool DietMealCard::showsOtherDayHint() const { return m_hint->isVisibleTo(this); }

// Builds the small line under a food's name. A time is added only when it differs from the slot's:
// with a slot at 13:00, a food at 13:30 described as "con olio" gives "13:30 · con olio", while
// one at 13:00 gives "con olio". With neither part the result is empty.
QString DietMealCard::detailFor(const QJsonObject& meal, const QString& slotTime) {
    QStringList parts;
    const QJsonValue timeValue = meal.value(QLatin1String("time"));
    const QString time = timeValue.isUndefined() || timeValue.isNull() ? QString() : json::textOf(timeValue).trimmed();
    if (!time.isEmpty() && time != slotTime) parts << time;
    const QString description = meal.value(QLatin1String("description")).toString().trimmed();
    if (!description.isEmpty()) parts << description;
    return parts.join(QStringLiteral(" · "));
}

void DietMealCard::setModel(const Model& model) {
    // This has to be worked out before m_model is replaced, since it compares the new model with
    // the old one. The alternatives are compared with the list the pills were last built from.
    const bool pillsChanged = !m_built || model.flexible != m_model.flexible ||
                              model.slot.key != m_model.slot.key || model.slot.altIndexes() != m_pillIndexes;
    m_model = model;
    updateHead();
    if (pillsChanged) rebuildPills();
    else
        for (DietOptionPill* pill : m_pills) pill->setChosen(pill->index() == m_model.slot.chosenAlternative);

    // The body's shape: which panel, and which foods in which order.
    QString shape;
    // The shape names what the body is built from. A slot "lunch" with foods 7 and 9, not
    // simplified, gives "foods:lunch|7|9|0". Reordering, adding or removing a food changes the
    // text and leads to a rebuild. The eaten and busy flags are not in it, so ticking a food goes
    // through updateBody and keeps the rows.
    if (m_model.slot.isEmpty()) {
        shape = m_model.dayEmpty ? QStringLiteral("empty-day") : QStringLiteral("empty-slot:") + m_model.slot.key;
    } else {
        shape = QStringLiteral("foods:") + m_model.slot.key;
        for (const Food& f : m_model.foods) shape += QLatin1Char('|') + diet_day::mealId(f.meal);
        shape += QLatin1Char('|') + QString::number(m_model.simplified);
    }
    if (!m_built || shape != m_bodyShape) {
        m_bodyShape = shape;
        rebuildBody();
    } else {
        updateBody();
    }
    // Set last, because both checks above use it to force a full build on the first call, even if
    // the first model happens to equal the default one.
    m_built = true;
}

void DietMealCard::updateHead() {
    m_eyebrow->setFullText(eyebrowText());
    m_title->setFullText(titleText());
    const bool hasFoods = !m_model.slot.isEmpty();
    // The toggle and the hint exclude each other. Both need foods and a view that is not
    // simplified; canTick then decides between the toggle and the note that only today's meals can
    // be ticked.
    m_toggleHolder->setVisible(!m_model.simplified && m_model.canTick && hasFoods);
    m_toggle->setState(m_model.done, m_model.busy);
    m_hint->setVisible(!m_model.simplified && !m_model.canTick && hasFoods);

    const int p = m_model.slot.protein(), c = m_model.slot.carbs(), f = m_model.slot.fat();
    // At least one gram of one nutrient is needed. With all three at zero the split is hidden and
    // the energy shares are not computed, as there would be nothing to divide.
    const bool split = hasFoods && (p >= 1 || c >= 1 || f >= 1);
    m_split->setVisible(split);
    if (split) {
        m_splitBar->setGrams(p, c, f);
        const diet_day::EnergyShares shares = diet_day::energyShares(p, c, f);
        const QList<std::tuple<QColor, QString, int>> entries{
            {DietMacroColors::protein(), AppLang::t(QStringLiteral("Proteine")), shares.protein},
            {DietMacroColors::carbs(), AppLang::t(QStringLiteral("Carboidrati")), shares.carbs},
            {DietMacroColors::fat(), AppLang::t(QStringLiteral("Grassi")), shares.fat},
        };
        for (int i = 0; i < 3; ++i) {
            // This label is a throwaway that lets splitLegendEntry define the look in one place.
            // Text, font and property are copied to the lasting label. It never gets a parent, so
            // it has to be deleted here.
            QLabel* fresh = splitLegendEntry(std::get<0>(entries[i]), std::get<1>(entries[i]), std::get<2>(entries[i]));
            ui::setRichText(m_legend[i], fresh->text());
            m_legend[i]->setFont(fresh->font());
            m_legend[i]->setProperty("legendText", fresh->property("legendText"));
            delete fresh;
        }
    }
}

void DietMealCard::rebuildPills() {
    qDeleteAll(m_pills);
    m_pills.clear();
    // Stored before the early return, so setModel compares against the right list even when the
    // pills are hidden.
    m_pillIndexes = m_model.slot.altIndexes();
    // One alternative offers no choice, so the row needs a flexible plan and at least two.
    const bool show = m_model.flexible && m_pillIndexes.size() >= 2;
    m_pillsRow->setVisible(show);
    if (!show) return;
    for (int index : m_pillIndexes) {
        auto* pill = new DietOptionPill(index, index == m_model.slot.chosenAlternative, [this, index] {
            if (m_actions.onPick) m_actions.onPick(index);
        });
        // Pills are kept while the slot and its alternatives stay the same, so the chosen one is
        // looked up in m_model at the moment of the tap rather than captured when the pill was
        // built.
        auto* press = new DietOptionPress(pill, [this, index] {
            if (m_actions.onPick && index != m_model.slot.chosenAlternative) m_actions.onPick(index);
        });
        press->setObjectName(QStringLiteral("diet-option-press-%1").arg(index));
        m_pillsRow->layout()->addWidget(press);
        m_pills.append(pill);
    }
}

void DietMealCard::rebuildBody() {
    ui::clear(m_bodyBox);
    // The row map and the total point into the body that was just cleared. Resetting them here
    // keeps foodRows and updateBody from reaching widgets of the old body, also on the path that
    // returns early with an empty panel.
    m_rows.clear();
    m_total = nullptr;
    const Model& m = m_model;
    if (m.slot.isEmpty()) {
        QList<QWidget*> actions;
        // Two kinds of empty: a day without meals offers to create a plan or add a meal, while an
        // empty slot in a day that has others offers to add a food to that slot.
        if (m.dayEmpty) {
            auto* create = new AppActionButton(AppLang::t(QStringLiteral("Crea piano dieta")), [this] {
                if (m_actions.onCreatePlan) m_actions.onCreatePlan();
            }, AppActionVariant::primary);
            create->setIcon(AppIcons::add);
            create->setObjectName(QStringLiteral("dietEmptyCreatePlan"));
            auto* add = new AppActionButton(AppLang::t(QStringLiteral("Aggiungi pasto")));
            add->setObjectName(QStringLiteral("dietEmptyAddMeal"));
            // The button is itself the anchor for the menu, so its callback is set after
            // construction, once the pointer exists. The QPointer turns null if the button is
            // deleted.
            QPointer<AppActionButton> anchor(add);
            add->setOnPressed([this, anchor] {
                if (anchor && m_actions.onAddMenu) m_actions.onAddMenu(anchor);
            });
            actions = {create, add};
            m_bodyBox->addStretch(1);
            m_bodyBox->addWidget(new DietMealEmpty(AppIcons::salad, AppColors::primary(),
                                                   AppLang::t(QStringLiteral("Nessun pasto in programma")),
                                                   AppLang::t(QStringLiteral("Questo giorno del piano è vuoto: crea il piano o aggiungi i pasti.")),
                                                   actions));
        } else {
            auto* add = new AppActionButton(AppLang::t(QStringLiteral("Aggiungi alimento")), [this] {
                if (m_actions.onSearchFood) m_actions.onSearchFood(m_model.slot.key);
            }, AppActionVariant::primary);
            add->setIcon(AppIcons::add);
            add->setObjectName(QStringLiteral("dietEmptyAddFood"));
            m_bodyBox->addStretch(1);
            m_bodyBox->addWidget(new DietMealEmpty(
                meal_plan::slotIcon(m.slot.key), meal_plan::slotColor(m.slot.key),
                AppLang::t(QStringLiteral("{m}: ancora niente")).replace(QStringLiteral("{m}"), m.slot.label),
                AppLang::t(QStringLiteral("Aggiungi un alimento o modifica il piano: lo ritrovi qui ogni giorno.")),
                {add}));
        }
        // Together with the stretch added before the panel, this centres it vertically.
        m_bodyBox->addStretch(1);
        return;
    }
    const QString slotTime = m.slot.time();
    for (const Food& food : m.foods) {
        m_bodyBox->addWidget(ui::hairline());
        DietFoodRow::Values values;
        const QJsonValue name = food.meal.value(QLatin1String("meal_name"));
        // A missing name, or one that is not a string, falls back to the translated word for a
        // food.
        values.name = (name.isString() ? name.toString() : AppLang::t(QStringLiteral("Alimento"))).trimmed();
        values.detail = detailFor(food.meal, slotTime);
        values.kcal = meal_plan::amountOf(food.meal, QLatin1String("calories"));
        values.protein = meal_plan::amountOf(food.meal, QLatin1String("protein"));
        values.carbs = meal_plan::amountOf(food.meal, QLatin1String("carbs"));
        values.fat = meal_plan::amountOf(food.meal, QLatin1String("fat"));
        values.eaten = food.eaten;
        values.busy = food.busy;
        // The callback keeps its own copy of the meal, because it outlives this loop and m_model
        // can be replaced before the tap. When the food is not tappable, onTap stays empty.
        const QJsonObject meal = food.meal;
        if (food.tappable)
            values.onTap = [this, meal] {
                if (m_actions.onToggleDish) m_actions.onToggleDish(meal);
            };
        const QString key = diet_day::mealId(food.meal);
        auto* row = new DietFoodRow(values);
        row->setObjectName(QStringLiteral("diet-food-") + key);
        m_rows.insert(key, row);
        m_bodyBox->addWidget(row);
    }
    m_bodyBox->addWidget(ui::hairline());
    // Takes up the spare height, so the total and the add button sit at the bottom of the card
    // however few foods there are.
    m_bodyBox->addStretch(1);
    m_bodyBox->addSpacing(px(14));
    // The totals come from the slot, not from adding up the rows above.
    auto* total = new DietMealTotal(m.slot.kcal(), m.slot.protein(), m.slot.carbs(), m.slot.fat());
    total->setObjectName(QStringLiteral("diet-meal-total"));
    m_total = total;
    m_bodyBox->addWidget(total);
    m_bodyBox->addSpacing(px(12));
    QWidget* add = dietDashedButton(AppIcons::add, AppLang::t(QStringLiteral("Aggiungi alimento")), [this] {
        if (m_actions.onSearchFood) m_actions.onSearchFood(m_model.slot.key);
    });
    add->setObjectName(QStringLiteral("dietMealAddFood"));
    m_bodyBox->addWidget(add);
}

// Runs only when the shape is unchanged, so the rows on screen belong to the same foods in the
// same order. The tap callback is passed anew each time because a food may have become tappable or
// stopped being so; in the second case it is empty.
void DietMealCard::updateBody() {
    for (const Food& food : m_model.foods) {
        DietFoodRow* row = m_rows.value(diet_day::mealId(food.meal));
        if (!row) continue;
        std::function<void()> tap;
        const QJsonObject meal = food.meal;
        if (food.tappable)
            tap = [this, meal] {
                if (m_actions.onToggleDish) m_actions.onToggleDish(meal);
            };
        row->setState(food.eaten, food.busy, tap);
    }
}

// --- DietPlanRow -------------------------------------------------------------------------

namespace {

// Gives the id as text whatever JSON type it has, so it can be compared with the active id. An
// empty result means the plan has no id: such a plan is never marked active and cannot be tapped.
QString planIdText(const QJsonObject& saved) {
    const QJsonValue id = saved.value(QLatin1String("id"));
    if (id.isUndefined() || id.isNull()) return {};
    return json::textOf(id);
}

int planWholeOf(const QJsonObject& o, QLatin1StringView key) { return meal_plan::amountOf(o, key); }

class PlanTile : public QWidget {
public:
    explicit PlanTile(bool active) : m_active(active) { setFixedSize(px(38), px(38)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const bool light = ClientColors::isLight();
        p.setBrush(m_active ? colors::withAlpha(AppColors::primary(), light ? 0.12 : 0.16) : ClientColors::fg(0.05));
        p.drawRoundedRect(QRectF(rect()), pxF(11), pxF(11));
        const double s = pxF(18);
        // Centres the glyph in the tile. At a scale of 1 that is (38 - 18) / 2 = 10 from each
        // edge.
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_active ? AppIcons::planActive : AppIcons::planSaved,
                   m_active ? AppColors::primary() : diet_ink::tertiary());
    }

private:
    bool m_active;
};

class PlanActivePill : public QLabel {
public:
    PlanActivePill() : QLabel(AppLang::tIn("diet", QStringLiteral("IN CORSO"))) {
        ui::TextStyle s = ui::TextStyle::of(10, 800, onAccent());
        s.letterSpacing = 0.8;
        s.apply(this);
        setAlignment(Qt::AlignCenter);
        setContentsMargins(px(10), px(4), px(10), px(4));
        setObjectName(QStringLiteral("diet-plan-active-pill"));
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::primary());
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // Only one painter may be active on a widget at a time, and QLabel opens its own. The
        // background has to be finished first, then the label draws its text on top.
        p.end();
        QLabel::paintEvent(e);
    }
};

}  // namespace

DietPlanRow::DietPlanRow(const QJsonObject& saved, bool active, QWidget* parent)
    : QWidget(parent), m_active(active), m_details(detailsFor(saved)) {
    const QJsonValue name = saved.value(QLatin1String("name"));
    m_name = name.isString() ? name.toString() : QStringLiteral("Piano");
    setObjectName(QStringLiteral("diet-plan-row-") + planIdText(saved));
    auto* title = new ElidedLabel(m_name);
    ui::TextStyle::of(13.5, 800, diet_ink::primary()).apply(title);
    title->setFullText(m_name);
    auto* texts = ui::vbox({title});
    if (!m_details.isEmpty()) {
        auto* details = new ElidedLabel(m_details);
        ui::TextStyle::of(12, 500, diet_ink::secondary()).apply(details);
        details->setFullText(m_details);
        details->setObjectName(QStringLiteral("diet-plan-details"));
        ui::add(texts, {ui::gap(2), details});
    }
    // The word on an inactive row is only a label. The tap belongs to the Pressable that
    // DietPlansCard puts around the whole row.
    QWidget* trailing;
    if (active) {
        trailing = new PlanActivePill();
    } else {
        trailing = ui::text(AppLang::t(QStringLiteral("Attiva")), ui::TextStyle::of(12.5, 800, AppColors::primary()));
        trailing->setObjectName(QStringLiteral("diet-plan-activate"));
    }
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->addWidget(new PlanTile(active));
    row->addSpacing(px(12));
    row->addLayout(texts, 1);
    row->addSpacing(px(10));
    row->addWidget(trailing, 0, Qt::AlignVCenter);
    ui::padding(row, 12, 10);
}

// Leaves out what is zero: no calories and a day_count of 7 give "7 giorni", and a day_count of 1
// gives "menu unico". If nothing remains, the constructor adds no second line.
QString DietPlanRow::detailsFor(const QJsonObject& saved) {
    QStringList parts;
    const int calories = planWholeOf(saved, QLatin1String("calories"));
    const int days = planWholeOf(saved, QLatin1String("day_count"));
    if (calories > 0) parts << dietThousands(calories) + QStringLiteral(" kcal");
    if (days == 1) parts << AppLang::t(QStringLiteral("menu unico"));
    else if (days > 1) parts << AppLang::t(QStringLiteral("{n} giorni")).replace(QStringLiteral("{n}"), QString::number(days));
    return parts.join(QStringLiteral(" · "));
}

void DietPlanRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = ClientColors::isLight();
    // A pen of width 1 is centred on its path, so insetting the box by half keeps the whole border
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_active) {
        p.setBrush(colors::withAlpha(AppColors::primary(), light ? 0.07 : 0.09));
        p.setPen(QPen(colors::withAlpha(AppColors::primary(), 0.6), 1));
    } else {
        p.setBrush(ClientColors::fg(light ? 0.025 : 0.03));
        p.setPen(QPen(homeInnerBorderColor(), 1));
    }
    p.drawRoundedRect(box, pxF(14), pxF(14));
}

// --- DietPlansCard -----------------------------------------------------------------------

DietPlansCard::DietPlansCard(Actions actions, QWidget* parent) : HomeCard(20, parent), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("diet-plans-card"));
    auto* column = new QVBoxLayout(this);
    ui::padding(column, kDietCardMargin);
    column->setSpacing(0);

    m_title = new ElidedLabel();
    m_title->setObjectName(QStringLiteral("diet-plans-title"));
    dietHeadlineStyle().apply(m_title);
    QWidget* add = dietAddIconButton(AppLang::t(QStringLiteral("Nuovo piano")), [this](QWidget*) {
        if (m_actions.onNew) m_actions.onNew();
    });
    add->setObjectName(QStringLiteral("dietNewPlan"));
    auto* head = new QHBoxLayout();
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(0);
    head->addLayout(ui::vbox({dietEyebrow(AppLang::t(QStringLiteral("I MIEI PIANI"))), ui::gap(4), m_title}), 1);
    head->addWidget(add, 0, Qt::AlignTop);
    column->addLayout(head);
    column->addSpacing(px(16));

    auto* body = new QWidget();
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(px(8));
    column->addWidget(body);
    column->addStretch(1);
    column->addSpacing(px(16));

    auto* edit = new AppActionButton(AppLang::t(QStringLiteral("Modifica piano")), [this] {
        if (m_actions.onEdit) m_actions.onEdit();
    }, AppActionVariant::primary);
    edit->setIcon(NavIcons::pencil);
    edit->setObjectName(QStringLiteral("dietPlansEdit"));
    auto* all = new AppActionButton(AppLang::t(QStringLiteral("Tutti i piani")), [this] {
        if (m_actions.onAll) m_actions.onAll();
    });
    all->setObjectName(QStringLiteral("dietAllPlans"));
    column->addLayout(ui::hbox({edit, ui::gap(8), all, ui::stretch()}));
    // Starts in the loading state with no plans, so the skeleton is there until real data arrives.
    // The signature is never empty, so this first call always builds the list.
    setPlans(std::nullopt, true, std::nullopt);
}

// Puts the active plan first, keeps the saved order for the rest and cuts the list at five. With
// seven plans and the sixth active, the result is the sixth followed by the first four. Sorting
// before the cut is what keeps the active plan in view.
QList<QJsonObject> DietPlansCard::rowsFor(const QList<QJsonObject>& saved, const std::optional<QString>& activeId) {
    QList<QJsonObject> active, others;
    for (const QJsonObject& s : saved) {
        const QString id = planIdText(s);
        if (activeId && !id.isEmpty() && id == *activeId) active.append(s);
        else others.append(s);
    }
    QList<QJsonObject> out = active + others;
    if (out.size() > 5) out.resize(5);
    return out;
}

QString DietPlansCard::titleText() const { return m_title->fullText(); }

bool DietPlansCard::showsHint() const { return m_hint != nullptr; }

void DietPlansCard::setPlans(const std::optional<QList<QJsonObject>>& saved, bool loading,
                             const std::optional<QString>& activeId) {
    const QList<QJsonObject> all = saved.value_or(QList<QJsonObject>{});
    const QList<QJsonObject> rows = rowsFor(all, activeId);
    // Sums up everything the card draws. While loading without plans and in Italian it is
    // "0/L//0". The full count is included because the title shows it although at most five rows
    // are listed, and the language because texts are translated when built. Loading matters only
    // with no plans, so a reload leaves existing rows alone.
    QString signature = QString::number(all.size()) + QLatin1Char('/') + (loading && all.isEmpty() ? QStringLiteral("L") : QString()) +
                        QLatin1Char('/') + activeId.value_or(QString()) + QLatin1Char('/') + QString::number(AppLang::isEnglish());
    for (const QJsonObject& r : rows) signature += QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact));
    if (signature == m_signature) return;
    m_signature = signature;

    const qsizetype n = all.size();
    m_title->setFullText(n == 0 ? AppLang::tIn("diet", QStringLiteral("Nessun piano"))
                         : n == 1 ? AppLang::t(QStringLiteral("1 piano"))
                                  : AppLang::t(QStringLiteral("{n} piani")).replace(QStringLiteral("{n}"), QString::number(n)));
    ui::clear(m_body);
    m_rows.clear();
    // The hint pointer doubles as the answer of showsHint, so it must be null whenever the hint is
    // not on screen.
    m_skeleton = nullptr;
    m_hint = nullptr;
    if (loading && all.isEmpty()) {
        m_skeleton = new HomeSkeletonList(2, 34);
        m_skeleton->setObjectName(QStringLiteral("diet-plans-skeleton"));
        m_body->addWidget(m_skeleton);
    } else if (!rows.isEmpty()) {
        for (const QJsonObject& saved : rows) {
            const QString id = planIdText(saved);
            const bool active = activeId && !id.isEmpty() && id == *activeId;
            auto* row = new DietPlanRow(saved, active);
            m_rows.append(row);
            // Stays empty for the active plan and for one without an id, as there is nothing to
            // activate. Otherwise the id and name are copied, so the callback does not depend on
            // the row widget.
            std::function<void()> tap;
            if (!active && !id.isEmpty()) {
                const QString name = row->name();
                tap = [this, id, name] {
                    if (m_actions.onActivate) m_actions.onActivate(id, name);
                };
            }
            m_body->addWidget(new Pressable(row, tap, 0.985));
        }
    } else {
        m_hint = ui::text(AppLang::t(QStringLiteral("Salva il piano che segui per ritrovarlo qui e passare da uno all'altro.")),
                          ui::TextStyle::of(13, 500, diet_ink::secondary()));
        m_hint->setWordWrap(true);
        m_hint->setObjectName(QStringLiteral("diet-plans-hint"));
        m_body->addWidget(m_hint);
    }
}

// --- the shopping banner -------------------------------------------------------------------

namespace {

class CartTile : public QWidget {
public:
    CartTile() { setFixedSize(px(42), px(42)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor green = diet_ink::success();
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(green, ClientColors::isLight() ? 0.12 : 0.14));
        p.drawRoundedRect(QRectF(rect()), pxF(12), pxF(12));
        const double s = pxF(20);
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), AppIcons::shoppingCart, green);
    }
};

}  // namespace

// The card is returned without a parent, so the caller has to place it in a layout or give it one
// to take ownership. The callback moves into the button.
QWidget* dietShoppingBanner(std::function<void()> onOpen) {
    auto* card = new HomeCard(20);
    card->setObjectName(QStringLiteral("diet-shopping-banner"));
    auto* texts = ui::vbox({ui::text(AppLang::t(QStringLiteral("Tutto pronto per domani?")),
                                     ui::TextStyle::of(15, 800, diet_ink::primary())),
                            ui::gap(2),
                            ui::text(AppLang::t(QStringLiteral("Genera una lista della spesa dai tuoi pasti.")),
                                     ui::TextStyle::of(12.5, 500, diet_ink::secondary()))});
    auto* button = new AppActionButton(AppLang::t(QStringLiteral("Genera lista")), std::move(onOpen));
    button->setObjectName(QStringLiteral("dietShoppingButton"));
    auto* row = new QHBoxLayout(card);
    row->setSpacing(0);
    row->addWidget(new CartTile());
    row->addSpacing(px(14));
    row->addLayout(texts, 1);
    row->addSpacing(px(12));
    row->addWidget(button, 0, Qt::AlignVCenter);
    ui::padding(row, 20, 16);
    return card;
}
