/*
 * Lets the user choose one food and an amount, and returns it with its values scaled to that
 * portion. Three panels share the sheet, for searching, for typing a food by hand and for the
 * quantity; showState() picks the visible one from m_pickedFood and m_manualMode. Both ways of
 * choosing end in pick() with a JSON object that uses the same per-100 g keys, so the quantity
 * panel need not know the source. _confirmPicked() closes the route with a map, which
 * showPlanBuilderFoodSheet() turns back into a meal.
 */
#include "screens/client/diet/diet_plan_food_sheet.h"

#include "config/app_cards.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/diet_targets.h"
#include "platform/crash_reporting.h"
#include "providers/food_search.h"
#include "screens/client/diet/diet_step_wizard.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/diet/food_search_run.h"
#include "widgets/diet/meal_sheet_kit.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/sheet_drag_handle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace kit = diet_wizard_kit;

namespace {

// A key that is missing, holds text or is not finite counts as 0, so an incomplete food can still
// be listed and scaled.
double foodSheetNumber(const QJsonObject& food, const char* key) {
    const QJsonValue v = food.value(QLatin1String(key));
    return v.isDouble() && std::isfinite(v.toDouble()) ? v.toDouble() : 0.0;
}

// A field's text as a whole number; 0 when empty or beyond a 64-bit integer.
qint64 foodSheetWhole(const QLineEdit* field) {
    bool ok = false;
    // An empty field fails to parse as well, which is why the manual form treats a blank amount as
    // 0 without a check of its own.
    const qint64 v = field->text().trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// Takes doubles so that one line format serves both the per-100 g values, which may have decimals,
// and the portion's values, which _scaled() has already rounded.
QString foodSheetLine(double kcal, double p, double c, double f) {
    return AppLang::tArgs(QStringLiteral("{k} kcal · P {p}g · C {c}g · G {f}g"),
                          {{QStringLiteral("k"), diet_targets::roundHalfAway(kcal)},
                           {QStringLiteral("p"), diet_targets::roundHalfAway(p)},
                           {QStringLiteral("c"), diet_targets::roundHalfAway(c)},
                           {QStringLiteral("f"), diet_targets::roundHalfAway(f)}});
}

// A number field of the manual form: digits only, a hint and a small suffix.
QLineEdit* foodSheetNum(const QString& objectName, const QString& hint, const QString& suffix) {
    QLineEdit* f = meal_sheet::field(hint);
    f->setObjectName(objectName);
    // Nineteen digits is the length of the largest 64-bit integer, 9223372036854775807. A field
    // full of nines still passes here, and foodSheetWhole() then reads it as 0.
    f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,19}")), f));
    f->setInputMethodHints(Qt::ImhDigitsOnly);
    return meal_sheet::withSuffix(f, suffix);
}

// The round − / + buttons of the portion.
QWidget* foodSheetStepper(const QString& objectName, const QString& sign, std::function<void()> onTap) {
    meal_sheet::TapLook look;
    look.fill = ClientColors::fg(0.05);
    look.border = ClientColors::fg(0.1);
    look.radius = 20;
    // The surface takes over the action; the two buttons differ only in sign, name and the
    // direction their action passes to stepGrams().
    auto* button = new meal_sheet::TapSurface(std::move(onTap), look);
    button->setObjectName(objectName);
    button->setFixedSize(px(40), px(40));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = ui::text(sign, ui::TextStyle::of(20, 800, ClientColors::textPrimary()));
    text->setAlignment(Qt::AlignCenter);
    row->addWidget(text);
    return button;
}

}  // namespace

// The route hands its result back as a QVariant, so the meal travels as a map. The keys have to
// match those in fromValue(), or a value would arrive as 0 or as empty text.
QVariantMap PlanBuilderFoodSheet::toValue(const plan_builder::WizMeal& m) {
    return {{QStringLiteral("name"), m.name},       {QStringLiteral("grams"), m.grams}, {QStringLiteral("calories"), m.calories},
            {QStringLiteral("protein"), m.protein}, {QStringLiteral("carbs"), m.carbs}, {QStringLiteral("fat"), m.fat}};
}

plan_builder::WizMeal PlanBuilderFoodSheet::fromValue(const QVariantMap& v) {
    // The fields are filled by position, so this order has to follow the order in which WizMeal
    // declares them. Five of them are ints, and a swap would go unnoticed by the compiler.
    return {v.value(QStringLiteral("name")).toString(),    v.value(QStringLiteral("grams")).toInt(),
            v.value(QStringLiteral("calories")).toInt(), v.value(QStringLiteral("protein")).toInt(),
            v.value(QStringLiteral("carbs")).toInt(),    v.value(QStringLiteral("fat")).toInt()};
}

PlanBuilderFoodSheet::PlanBuilderFoodSheet(core::ProviderContainer& container, const QString& slotKey, QWidget* parent)
    : QWidget(parent), m_slot(slotKey) {
    setObjectName(QStringLiteral("planBuilderFoodSheet"));
    // Created before the panels, because the query field's handler and refreshResults() both use
    // it. It calls back into refreshResults() when its state changes.
    m_search = new FoodSearchRun(container, kDebounceMs, [this] { refreshResults(); }, this);
    m_search->setFailureText(AppLang::t(QStringLiteral("Ricerca non riuscita")));
    // Decides between two forms of the sheet: wide windows get a close button and more space at
    // the top, narrow ones a drag handle.
    const bool wide = WindowMetrics::logicalSize(window()).width() >= 600 || meal_sheet::wideWindow(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(24), px(wide ? 16 : 10), px(24), px(22));
    column->setSpacing(px(12));
    if (!wide) column->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
    auto* header = new QHBoxLayout();
    header->setSpacing(px(10));
    m_title = ui::text(QString(), ui::TextStyle::of(18, 800, ClientColors::textPrimary()));
    m_title->setObjectName(QStringLiteral("foodSheetTitle"));
    header->addWidget(m_title);
    // A fixed place beside the title for the mode link, which showState() creates anew each time;
    // without it a new link would land at the end of the header.
    m_toggleSlot = new QVBoxLayout();
    m_toggleSlot->setContentsMargins(0, 0, 0, 0);
    header->addLayout(m_toggleSlot);
    header->addStretch(1);
    if (wide) {
        auto* close = new AppCloseButton([this] { OverlayRoute::pop(this); });
        close->setObjectName(QStringLiteral("foodSheetClose"));
        header->addWidget(close);
    }
    column->addLayout(header);
    m_searchPanel = buildSearch();
    m_manualPanel = buildManual();
    m_quantityPanel = buildQuantity();
    column->addWidget(m_searchPanel);
    column->addWidget(m_manualPanel);
    column->addWidget(m_quantityPanel);
    // The panels must exist by now, since showState() switches their visibility and
    // refreshResults() fills the list that buildSearch() made.
    showState();
    refreshResults();
}

PlanBuilderFoodSheet::~PlanBuilderFoodSheet() = default;

bool PlanBuilderFoodSheet::isSearching() const { return m_search->loading(); }
std::optional<QString> PlanBuilderFoodSheet::message() const { return m_search->message(); }

QWidget* PlanBuilderFoodSheet::buildSearch() {
    auto* panel = new QWidget();
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    m_queryCtrl = meal_sheet::field(AppLang::t(QStringLiteral("Cerca un alimento…")));
    m_queryCtrl->setObjectName(QStringLiteral("foodSheetQuery"));
    // Connected to textChanged, so clearing the field also reaches _search() and empties the list.
    connect(m_queryCtrl, &QLineEdit::textChanged, this, [this](const QString& t) { _search(t); });
    column->addWidget(m_queryCtrl);
    auto* list = new QWidget();
    m_resultsBox = new QVBoxLayout(list);
    m_resultsBox->setContentsMargins(0, 0, 0, 0);
    m_resultsBox->setSpacing(0);
    // The area's height is not settled here; refreshResults() sets it each time to suit what it
    // shows.
    m_resultsArea = meal_sheet::scroll(list, QStringLiteral("foodSheetResults"));
    column->addWidget(m_resultsArea);
    return panel;
}

// The amounts entered here are per 100 g, as in a search result. The portion is chosen on the next
// panel, so nothing is scaled yet.
QWidget* PlanBuilderFoodSheet::buildManual() {
    auto* panel = new QWidget();
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    m_manualNameCtrl = meal_sheet::field(AppLang::t(QStringLiteral("Nome (es. Frittata)")));
    m_manualNameCtrl->setObjectName(QStringLiteral("foodSheetManualName"));
    column->addWidget(m_manualNameCtrl);
    auto* captions = new QHBoxLayout();
    ui::TextStyle eyebrow = ui::TextStyle::of(10.5, 800, ClientColors::textTertiary());
    eyebrow.letterSpacing = 0.6;
    captions->addWidget(ui::text(AppLang::t(QStringLiteral("VALORI PER 100 g")), eyebrow));
    captions->addStretch(1);
    captions->addWidget(ui::text(AppLang::t(QStringLiteral("la quantità la scegli dopo")), ui::TextStyle::of(11.5, 500, ClientColors::textTertiary())));
    column->addLayout(captions);
    auto* numbers = new QHBoxLayout();
    numbers->setSpacing(px(8));
    m_manualKcalCtrl = foodSheetNum(QStringLiteral("foodSheetManualKcal"), QStringLiteral("Kcal"), QStringLiteral("/100g"));
    m_manualProteinCtrl = foodSheetNum(QStringLiteral("foodSheetManualProtein"), QStringLiteral("P"), QStringLiteral("g"));
    m_manualCarbsCtrl = foodSheetNum(QStringLiteral("foodSheetManualCarbs"), QStringLiteral("C"), QStringLiteral("g"));
    m_manualFatCtrl = foodSheetNum(QStringLiteral("foodSheetManualFat"), QStringLiteral("G"), QStringLiteral("g"));
    // The energy field gets a slightly larger share of the row, 5 parts against 4, as its suffix
    // is longer.
    numbers->addWidget(m_manualKcalCtrl, 5);
    numbers->addWidget(m_manualProteinCtrl, 4);
    numbers->addWidget(m_manualCarbsCtrl, 4);
    numbers->addWidget(m_manualFatCtrl, 4);
    column->addLayout(numbers);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* next = new AppActionButton(AppLang::t(QStringLiteral("Continua")), [this] { _confirmManual(); }, AppActionVariant::primary);
    next->setObjectName(QStringLiteral("foodSheetManualContinue"));
    buttons->addWidget(next);
    column->addLayout(buttons);
    return panel;
}

// Builds the labels empty; refreshQuantity() fills them whenever a food is picked or the grams
// change.
QWidget* PlanBuilderFoodSheet::buildQuantity() {
    auto* panel = new QWidget();
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    m_foodName = ui::text(QString(), ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
    m_foodName->setObjectName(QStringLiteral("foodSheetFoodName"));
    m_foodName->setWordWrap(true);
    column->addWidget(m_foodName);
    m_per100 = ui::text(QString(), ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
    m_per100->setObjectName(QStringLiteral("foodSheetPer100"));
    column->addWidget(m_per100);
    auto* stepper = new QHBoxLayout();
    stepper->setSpacing(px(18));
    stepper->addStretch(1);
    stepper->addWidget(foodSheetStepper(QStringLiteral("foodSheetMinus"), QStringLiteral("−"), [this] { stepGrams(-1); }));
    m_gramsLabel = ui::text(QString(), ui::TextStyle::of(30, 900, ClientColors::textPrimary()));
    m_gramsLabel->setObjectName(QStringLiteral("foodSheetGrams"));
    m_gramsLabel->setAlignment(Qt::AlignCenter);
    // Holds the space for the label steady, so the − and + buttons do not shift under the finger
    // as the text goes from "90 g" to "100 g".
    m_gramsLabel->setMinimumWidth(px(120));
    stepper->addWidget(m_gramsLabel);
    stepper->addWidget(foodSheetStepper(QStringLiteral("foodSheetPlus"), QStringLiteral("+"), [this] { stepGrams(1); }));
    stepper->addStretch(1);
    column->addLayout(stepper);
    const BoxDecoration inner = AppCards::inner();
    auto* box = new meal_sheet::TapSurface({}, meal_sheet::TapLook{inner.fill, Qt::transparent, inner.radius, 1, false, false});
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(px(14), px(12), px(14), px(12));
    m_portionLine = ui::text(QString(), ui::TextStyle::of(14, 700, AppColors::primary()));
    m_portionLine->setObjectName(QStringLiteral("foodSheetPortion"));
    m_portionLine->setAlignment(Qt::AlignCenter);
    line->addWidget(m_portionLine, 1);
    column->addWidget(box);
    auto* buttons = new QHBoxLayout();
    // The explicit this-> is needed because the local variable is also called back and would hide
    // the method inside the lambda.
    auto* back = new AppActionButton(AppLang::t(QStringLiteral("Indietro")), [this] { this->back(); });
    back->setIcon(AppIcons::arrowBack);
    back->setObjectName(QStringLiteral("foodSheetBack"));
    buttons->addWidget(back);
    buttons->addStretch(1);
    auto* add = new AppActionButton(AppLang::t(QStringLiteral("Aggiungi")), [this] { _confirmPicked(); }, AppActionVariant::primary);
    add->setObjectName(QStringLiteral("foodSheetAdd"));
    buttons->addWidget(add);
    column->addLayout(buttons);
    return panel;
}

void PlanBuilderFoodSheet::showState() {
    // A picked food outranks the mode. m_manualMode keeps its value meanwhile, which lets back()
    // return to the panel the food came from.
    const bool picked = m_pickedFood.has_value();
    m_title->setText(picked ? AppLang::t(QStringLiteral("Quanto ne metti?")) : AppLang::t(QStringLiteral("Aggiungi alimento")));
    // This may be the very link whose tap led here through setManualMode(), so a plain delete
    // could destroy it while its own handler is still running.
    if (m_toggle) ui::discard(m_toggle);
    m_toggle = nullptr;
    if (!picked) {
        // The link names the mode it leads to, not the current one: in manual mode it reads
        // "Cerca".
        m_toggle = kit::link(m_manualMode ? AppLang::t(QStringLiteral("Cerca")) : AppLang::t(QStringLiteral("Manuale")),
                             [this] { setManualMode(!m_manualMode); });
        m_toggle->setObjectName(QStringLiteral("foodSheetModeLink"));
        m_toggleSlot->addWidget(m_toggle);
    }
    m_searchPanel->setVisible(!picked && !m_manualMode);
    m_manualPanel->setVisible(!picked && m_manualMode);
    m_quantityPanel->setVisible(picked);
    if (picked) refreshQuantity();
    // The quantity panel has no text field, so nothing takes the focus there and no on-screen
    // keyboard is called up.
    QLineEdit* focus = picked ? nullptr : (m_manualMode ? m_manualNameCtrl : m_queryCtrl);
    if (focus) {
        QPointer<QLineEdit> target(focus);
        // Deferred to the event loop, because the constructor also comes through here, before the
        // sheet is on screen.
        QTimer::singleShot(0, focus, [target] {
            if (target) target->setFocus(Qt::OtherFocusReason);
        });
    }
}

void PlanBuilderFoodSheet::setManualMode(bool manual) {
    // While a food is being portioned the mode must stay as it is, or back() would lead to a
    // different panel.
    if (m_pickedFood) return;
    m_manualMode = manual;
    showState();
}

void PlanBuilderFoodSheet::_search(const QString& text) {
    // Longer texts are left to the search object, which was given the debounce interval in the
    // constructor. The length is counted without outer spaces, so " a " is still one character.
    m_search->setQuery(text);
    // Below two characters the list empties at once and nothing is sent.
    if (text.trimmed().size() < 2) platform::runDetached(m_search->run());
}

void PlanBuilderFoodSheet::refreshResults() {
    // Rebuilds the list from the search's present state, be it loading, failed or finished. The
    // foods are kept as JSON, the same form that the manual form hands to pick().
    m_results.clear();
    for (const food_search::OffFood& f : m_search->results()) m_results.append(f.toMap());
    ui::clear(m_resultsBox);
    const double maxHeight = WindowMetrics::logicalSize(window()).height() * 0.42;
    // The old rows are already gone, so the spinner stands alone at a fixed height until the next
    // callback.
    if (m_search->loading()) {
        auto* holder = new QWidget();
        holder->setObjectName(QStringLiteral("foodSheetSearching"));
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, px(16), 0, px(16));
        row->addWidget(new KitSpinner(22, AppColors::primary(), 2), 0, Qt::AlignCenter);
        m_resultsBox->addWidget(holder);
        m_resultsArea->setFixedHeight(px(60));
        return;
    }
    // The message gets a row only if the search failed. There is no early return, so any results
    // the search still holds are listed below it.
    if (const std::optional<QString> msg = m_search->message(); msg && m_search->failed()) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(px(2), px(6), px(2), px(8));
        row->setSpacing(px(8));
        row->addWidget(new AppGlyphIcon(AppIcons::cloudWarning, 18, ClientColors::danger()), 0, Qt::AlignVCenter);
        auto* text = ui::text(*msg, ui::TextStyle::of(13, 700, ClientColors::danger()));
        text->setObjectName(QStringLiteral("foodSheetFailed"));
        row->addWidget(text, 1);
        // Runs the same query again at once, without waiting for the debounce.
        QWidget* again = kit::link(AppLang::t(QStringLiteral("Riprova")), [this] { platform::runDetached(m_search->run()); });
        again->setObjectName(QStringLiteral("foodSheetRetry"));
        row->addWidget(again);
        m_resultsBox->addLayout(row);
    }
    int shown = 0;
    for (const QJsonObject& food : m_results) {
        if (shown++ > 0) m_resultsBox->addWidget(ui::hairline());
        // The handler keeps its own copy of the food, because m_results is cleared and filled
        // again on each refresh.
        auto* rowWidget = new meal_sheet::TapSurface([this, food] { pick(food); }, {});
        rowWidget->setObjectName(QStringLiteral("foodSheetResult"));
        rowWidget->setProperty("foodName", food.value(QLatin1String("name")).toString());
        auto* line = new QHBoxLayout(rowWidget);
        line->setContentsMargins(px(4), px(10), px(4), px(10));
        line->setSpacing(px(10));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        auto* name = ui::text(QString(), ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
        // The label is created empty first, as its own font is needed to measure where the name
        // must be cut.
        name->setText(name->fontMetrics().elidedText(food.value(QLatin1String("name")).toString(), Qt::ElideRight, px(300)));
        texts->addWidget(name);
        const QString brand = food.value(QLatin1String("brand")).toString();
        if (!brand.isEmpty()) texts->addWidget(ui::text(brand, ui::TextStyle::of(11.5, 500, ClientColors::textTertiary())));
        line->addLayout(texts, 1);
        line->addWidget(ui::text(QString::number(diet_targets::roundHalfAway(foodSheetNumber(food, "kcal100"))) + QStringLiteral(" kcal"),
                                 ui::TextStyle::of(13.5, 800, AppColors::primary())),
                        0, Qt::AlignVCenter);
        line->addWidget(ui::text(QStringLiteral("/100g"), ui::TextStyle::of(11, 500, ClientColors::textTertiary())), 0, Qt::AlignVCenter);
        m_resultsBox->addWidget(rowWidget);
    }
    m_resultsBox->addStretch(1);
    // Measured after the rows are in, so a short list takes no more room than it needs.
    const int wanted = m_resultsArea->widget()->sizeHint().height();
    // The cap is 42 % of the window's height but at least 120: a window 800 high allows 336, one
    // 250 high would give 105 and is raised to 120.
    m_resultsArea->setFixedHeight(std::min(wanted, px(std::max(120.0, maxHeight))));
    // Tells the surrounding sheet that the wanted height has changed. During construction there
    // may be no parent yet, hence the check.
    if (QWidget* host = parentWidget()) host->updateGeometry();
}

void PlanBuilderFoodSheet::pick(const QJsonObject& food) {
    // The grams are not reset, so an amount set for one food is also the starting amount for the
    // next.
    m_pickedFood = food;
    showState();
}

void PlanBuilderFoodSheet::back() {
    // The other panels were hidden, not destroyed, so the query, the results and the typed values
    // are still there on return.
    m_pickedFood.reset();
    showState();
}

void PlanBuilderFoodSheet::stepGrams(int direction) {
    // Steps of 10 g, held between 10 and 2000: minus at 10 stays at 10, so a portion is never
    // empty.
    m_grams = std::clamp(m_grams + 10 * direction, 10, 2000);
    refreshQuantity();
}

int PlanBuilderFoodSheet::_scaled(const QJsonValue& per100) const {
    const double v = per100.isDouble() && std::isfinite(per100.toDouble()) ? per100.toDouble() : 0.0;
    // Always computed from the per-100 g value and rounded once at the end, so repeated steps add
    // no rounding error. With 250 kcal per 100 g and 150 g, 250 * 150 / 100 gives 375.
    return diet_targets::roundHalfAway(v * m_grams / 100.0);
}

void PlanBuilderFoodSheet::refreshQuantity() {
    if (!m_pickedFood) return;
    const QJsonObject& f = *m_pickedFood;
    m_foodName->setText(f.value(QLatin1String("name")).toString());
    m_per100->setText(foodSheetLine(foodSheetNumber(f, "kcal100"), foodSheetNumber(f, "protein100"), foodSheetNumber(f, "carbs100"),
                                    foodSheetNumber(f, "fat100")) +
                      QStringLiteral("  /100g"));
    m_gramsLabel->setText(QString::number(m_grams) + QStringLiteral(" g"));
    // Uses the same _scaled() as _confirmPicked(), so the portion shown is exactly what gets
    // added.
    m_portionLine->setText(foodSheetLine(_scaled(f.value(QLatin1String("kcal100"))), _scaled(f.value(QLatin1String("protein100"))),
                                         _scaled(f.value(QLatin1String("carbs100"))), _scaled(f.value(QLatin1String("fat100")))));
}

void PlanBuilderFoodSheet::_confirmManual() {
    const QString name = m_manualNameCtrl->text().trimmed();
    // The name is the one required entry. Without it the form simply stays open, while blank
    // amounts are accepted as 0.
    if (name.isEmpty()) return;
    // Amounts far beyond any food still read (and scale) without overflow.
    const auto amount = [](const QLineEdit* field) { return double(foodSheetWhole(field)); };
    // The amounts are stored as JSON numbers under the keys of a search result, so they pass the
    // isDouble() checks in foodSheetNumber() and _scaled().
    pick(QJsonObject{{"name", name},
                     {"kcal100", amount(m_manualKcalCtrl)},
                     {"protein100", amount(m_manualProteinCtrl)},
                     {"carbs100", amount(m_manualCarbsCtrl)},
                     {"fat100", amount(m_manualFatCtrl)}});
}

void PlanBuilderFoodSheet::_confirmPicked() {
    if (!m_pickedFood) return;
    const QJsonObject& f = *m_pickedFood;
    const QJsonValue name = f.value(QLatin1String("name"));
    plan_builder::WizMeal meal;
    // A food whose name is missing or is not text is added under a general word, so the plan does
    // not get a nameless line for it.
    meal.name = name.isString() ? name.toString() : AppLang::t(QStringLiteral("Alimento"));
    meal.grams = m_grams;
    meal.calories = _scaled(f.value(QLatin1String("kcal100")));
    meal.protein = _scaled(f.value(QLatin1String("protein100")));
    meal.carbs = _scaled(f.value(QLatin1String("carbs100")));
    meal.fat = _scaled(f.value(QLatin1String("fat100")));
    // Closes the sheet with the meal as its result. The close button pops without a value, which
    // the caller receives as no choice.
    OverlayRoute::pop(this, QVariant(toValue(meal)));
}

QCoro::Task<std::optional<plan_builder::WizMeal>> showPlanBuilderFoodSheet(QWidget* context, core::ProviderContainer& container,
                                                                           QString slotKey) {
    core::ProviderContainer* c = &container;
    // Captures a pointer and a copy of the key, not references to this function's parameters. The
    // container itself has to outlive the sheet.
    std::function<QWidget*(const DialogRoute<QVariantMap>&)> build = [c, slotKey](const DialogRoute<QVariantMap>&) {
        return new PlanBuilderFoodSheet(*c, slotKey);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 440;
    const QColor background = meal_sheet::sheetBackground();
    const std::optional<QVariantMap> answer = co_await showAppBottomSheet<QVariantMap>(context, build, background, options);
    // A sheet dismissed without adding gives an empty result, which is kept apart from a meal
    // whose values are all 0.
    if (!answer) co_return std::nullopt;
    co_return PlanBuilderFoodSheet::fromValue(*answer);
}
