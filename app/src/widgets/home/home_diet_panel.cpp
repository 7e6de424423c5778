/*
 * Shows the day's calories, the three macros and the next planned meal on the home, or an
 * invitation to set up a diet. HomeDietPanel watches the diet progress and the weekly plan; a
 * change in either runs rebuild(), which reads both again and replaces the whole content.
 * nextPlannedMeal() works only on its arguments: it combines the plan with what is already logged,
 * and its result goes to nextMealBlock(). The lambda at the end registers the panel with the
 * home's slots during static initialization.
 */
#include "widgets/home/home_diet_panel.h"

#include "core/json.h"
#include "widgets/diet/diet_visuals.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/diet_notifier.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/home_panel_bits.h"
#include "widgets/home_placeholders.h"
#include "widgets/home/home_slots.h"
#include "widgets/plain_text.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The position in this list is the rank of a meal within the day, so reordering it changes which
// meal counts as next.
const QStringList& mealOrder() {
    static const QStringList order{QStringLiteral("colazione"),           QStringLiteral("spuntino_mattina"),
                                   QStringLiteral("pranzo"),              QStringLiteral("spuntino_pomeriggio"),
                                   QStringLiteral("merenda"),             QStringLiteral("cena")};
    return order;
}

int mealRank(const QString& type) {
    const qsizetype i = mealOrder().indexOf(type);
    // Unknown types share rank 99 and so come after "cena", which has rank 5; they are still
    // offered once the known ones are logged.
    return i < 0 ? 99 : int(i);
}

// Lets a type or name that arrives as a number still be compared and shown: 3 becomes "3". Null
// and missing both give an empty string, so meals without a type are treated as one type.
QString dietText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isUndefined() || v.isNull()) return {};
    return v.toVariant().toString();
}

AppGlyph mealIcon(const QString& type) {
    if (type == QLatin1String("colazione")) return AppIcons::croissant;
    if (type == QLatin1String("spuntino_mattina")) return AppIcons::morningSnack;
    if (type == QLatin1String("spuntino_pomeriggio") || type == QLatin1String("merenda")) return AppIcons::cookie;
    if (type == QLatin1String("cena")) return AppIcons::dinner;
    // Lunch and every unknown type share this icon.
    return AppIcons::salad;
}

}  // namespace

// Finds the first meal type of the day, in meal order, that has nothing logged yet, and returns
// the alternative the client chose for it. No value comes back both when the day has no meals and
// when every type is already logged.
std::optional<QJsonObject> nextPlannedMeal(const std::optional<QJsonObject>& weeklyPlan, const DietProgress& progress,
                                           const QDate& today) {
    if (!weeklyPlan || !weeklyPlan->value(QStringLiteral("plan")).isObject()) return std::nullopt;
    const QJsonObject plan = weeklyPlan->value(QStringLiteral("plan")).toObject();
    // The plan's keys run from "0" for Monday to "6" for Sunday, while dayOfWeek() runs from 1 to
    // 7: a Wednesday is 3 and reads key "2".
    QJsonValue dayList = plan.value(QString::number(today.dayOfWeek() - 1));
    const bool emptyDay = !dayList.isArray() || dayList.toArray().isEmpty();
    // A single-day plan repeats one list through the week, so a weekday without its own list falls
    // back to key "0", or to the first key if "0" is missing. In any other structure an empty day
    // stays empty.
    if (emptyDay && weeklyPlan->value(QStringLiteral("diet_structure")).toString() == QLatin1String("single_day")) {
        if (plan.contains(QStringLiteral("0"))) dayList = plan.value(QStringLiteral("0"));
        else dayList = plan.isEmpty() ? QJsonValue() : plan.begin().value();
    }
    if (!dayList.isArray() || dayList.toArray().isEmpty()) return std::nullopt;

    QSet<QString> eaten;
    // A type counts as eaten as soon as one meal is logged under it, whichever meal that was. A
    // type that is present with an empty list does not count.
    for (const auto& [type, meals] : progress.dietLog)
        if (!meals.isEmpty()) eaten.insert(type);

    QList<QJsonObject> candidates;
    for (const QJsonValue& v : dayList.toArray())
        if (v.isObject()) candidates.append(v.toObject());
    // A meal without an index is alternative 0, the same default used below when nothing was
    // chosen.
    auto altOf = [](const QJsonObject& m) { return m.value(QStringLiteral("alternative_index")).toDouble(0); };
    // Sorts by meal rank, then by alternative, so the first candidate of a known type is its
    // lowest alternative. The stable sort leaves full ties in the plan's order, which keeps the
    // result the same from one rebuild to the next.
    std::stable_sort(candidates.begin(), candidates.end(), [&](const QJsonObject& a, const QJsonObject& b) {
        const int ra = mealRank(dietText(a.value(QStringLiteral("meal_type"))));
        const int rb = mealRank(dietText(b.value(QStringLiteral("meal_type"))));
        if (ra != rb) return ra < rb;
        return altOf(a) < altOf(b);
    });
    const QJsonObject chosen = weeklyPlan->value(QStringLiteral("chosen_alternatives")).toObject();
    for (const QJsonObject& c : candidates) {
        const QString type = dietText(c.value(QStringLiteral("meal_type")));
        if (eaten.contains(type)) continue;
        const QJsonValue pick = chosen.value(type);
        // The choice is cut to a whole number before the comparison. No choice, or one that is not
        // a number, means alternative 0.
        const double index = pick.isDouble() ? std::trunc(pick.toDouble()) : 0;
        // Checks that the chosen alternative exists today before insisting on it. With lunches 0,
        // 1 and 2 and choice 1, lunch 0 is skipped and lunch 1 returned. With choice 5 nothing
        // matches, so lunch 0 is returned and lunch is not lost.
        bool hasChosen = false;
        for (const QJsonObject& o : candidates)
            hasChosen = hasChosen || (dietText(o.value(QStringLiteral("meal_type"))) == type && altOf(o) == index);
        if (hasChosen) {
            if (altOf(c) == index) return c;
            // Skipping cannot run past this meal type without a result, because hasChosen proves
            // that a candidate with the wanted index is in the list.
            continue;
        }
        return c;  // the first candidate of its type (candidates are sorted)
    }
    return std::nullopt;
}

QString homeThousands(qint64 value) { return dietThousands(value); }

QString homeMealLabel(const QString& type) {
    if (type == QLatin1String("colazione")) return AppLang::t(QStringLiteral("Colazione"));
    if (type == QLatin1String("spuntino_mattina")) return AppLang::t(QStringLiteral("Spuntino Mattina"));
    if (type == QLatin1String("pranzo")) return AppLang::t(QStringLiteral("Pranzo"));
    if (type == QLatin1String("spuntino_pomeriggio") || type == QLatin1String("merenda"))
        return AppLang::t(QStringLiteral("Merenda"));
    if (type == QLatin1String("cena")) return AppLang::t(QStringLiteral("Cena"));
    // An unknown type is shown as it came, with underscores as spaces: "dopo_cena" becomes "dopo
    // cena". It is not translated.
    return QString(type).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Rounds the difference, not the two amounts. Target 2000 with 2150 eaten gives -150 and the text
// "150 kcal oltre l'obiettivo"; with 1850 eaten, 150 are left. Reaching the target exactly, or
// passing it by less than half a kcal, shows 0 still available.
QString homeDietSubtitle(double target, double eaten) {
    if (target <= 0) return AppLang::t(QStringLiteral("Calorie e macro della giornata"));
    const qint64 left = std::llround(target - eaten);
    if (left < 0) return AppLang::tArgs(QStringLiteral("{n} kcal oltre l'obiettivo"), {{"n", homeThousands(-left)}});
    return AppLang::tArgs(QStringLiteral("{n} kcal ancora a disposizione"), {{"n", homeThousands(left)}});
}

namespace {

QWidget* macroRow(const QString& label, const MacroValue& value, const QColor& color) {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("homeDietMacro"));
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    auto* top = new QHBoxLayout();
    top->setSpacing(px(6));
    top->addWidget(ui::text(label, ui::TextStyle::of(12.5, 500, home_ink::secondary())), 1);
    const QString current = QString::number(std::llround(value.current));
    // Without a target only the amount is shown: 82.4 g reads "82 / 140 g" with a target of 140
    // and "82 g" without one.
    const QString rest = value.target > 0 ? QStringLiteral(" / %1 g").arg(std::llround(value.target)) : QStringLiteral(" g");
    auto* amount = new QLabel();
    amount->setObjectName(QStringLiteral("homeDietMacroAmount"));
    amount->setFont(ui::TextStyle::of(12.5, 400).font());
    // HexArgb keeps the alpha of the ink colours, which the plain colour name would drop.
    ui::setRichText(amount, QStringLiteral("<span style='font-weight:700;color:%1'>%2</span><span style='color:%3'>%4</span>")
                        .arg(home_ink::primary().name(QColor::HexArgb), current, home_ink::secondary().name(QColor::HexArgb),
                             rest.toHtmlEscaped()));
    // The label's own text is markup, so the readable amount is kept beside it as a property. Both
    // must be built from the same two strings.
    amount->setProperty("plainText", QString(current + rest));
    top->addWidget(amount);
    column->addLayout(top);
    // The check keeps a missing target from becoming a division by zero; the bar then stays at 0.
    column->addWidget(new HomeProgressBar(value.target > 0 ? value.current / value.target : 0, 3, color));
    return w;
}

// Takes an empty optional as well: the block then switches to its closing text, with a tick as
// icon and no calories.
QWidget* nextMealBlock(const std::optional<QJsonObject>& meal) {
    const QColor accent = AppColors::primary();
    auto* block = new HomeInnerBlock(14, ClientColors::fg(ClientColors::isLight() ? 0.02 : 0.03), homeInnerBorderColor());
    block->setObjectName(QStringLiteral("homeDietNextMeal"));
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(px(10), px(10), px(12), px(10));
    row->setSpacing(px(12));
    const QString type = meal ? dietText(meal->value(QStringLiteral("meal_type"))) : QString();
    row->addWidget(homeIconTile(new AppGlyphIcon(meal ? mealIcon(type) : AppIcons::tickCircle, 18, accent), 38, 11,
                                colors::withAlpha(accent, ClientColors::isLight() ? 0.10 : 0.14)));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    ui::TextStyle caption = ui::TextStyle::of(10.5, 800, home_ink::secondary());
    caption.letterSpacing = 0.6;
    const QString header = meal ? AppLang::t(QStringLiteral("PROSSIMO PASTO")) + QStringLiteral(" · ") + homeMealLabel(type).toUpper()
                                : AppLang::t(QStringLiteral("PASTI DI OGGI"));
    QLabel* h = homeElided(header, caption);
    h->setObjectName(QStringLiteral("homeDietNextMealHeader"));
    texts->addWidget(h);
    const QString line = meal ? dietText(meal->value(QStringLiteral("meal_name")))
                              : AppLang::t(QStringLiteral("Hai registrato tutti i pasti del piano."));
    QLabel* l = homeElided(line, ui::TextStyle::of(13.5, 700, home_ink::primary()));
    l->setObjectName(QStringLiteral("homeDietNextMealName"));
    texts->addWidget(l);
    row->addLayout(texts, 1);
    if (meal) {
        const qint64 kcal = json::clampToInt64(std::round(meal->value(QStringLiteral("calories")).toDouble(0)));
        // Hidden when the rounded value is 0, so a meal with missing calories, or with 0.4, does
        // not show "0 kcal".
        if (kcal > 0) {
            auto* k = ui::text(QStringLiteral("%1 kcal").arg(kcal), ui::TextStyle::of(12.5, 700, home_ink::secondary()));
            k->setObjectName(QStringLiteral("homeDietNextMealKcal"));
            row->addWidget(k);
        }
    }
    return block;
}

QWidget* emptyDiet() {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("home-diet-empty"));
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(14));
    auto* row = new QHBoxLayout();
    row->setSpacing(px(16));
    auto* icon = new AppGlyphIcon(AppIcons::salad, 26, AppColors::primary());
    row->addWidget(new ProgressRing(0, 84, 7, icon));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(4));
    // This stretch and its twin below the texts centre them against the height of the ring.
    texts->addStretch(1);
    texts->addWidget(homeWrapped(AppLang::t(QStringLiteral("Nessuna dieta, per ora")), ui::TextStyle::of(14.5, 700, home_ink::primary())));
    texts->addWidget(homeWrapped(AppLang::t(QStringLiteral("Imposta obiettivi e pasti: qui vedi ogni giorno calorie, macro e il prossimo pasto.")),
                                 ui::TextStyle::of(12.5, 400, home_ink::secondary())));
    texts->addStretch(1);
    row->addLayout(texts, 1);
    column->addLayout(row);
    auto* button = new AppActionButton(AppLang::t(QStringLiteral("Imposta la dieta")), [] { homeGo(QStringLiteral("/diet")); },
                                       AppActionVariant::primary);
    button->setObjectName(QStringLiteral("homeDietSetUp"));
    button->setIcon(AppIcons::salad);
    column->addWidget(button, 0, Qt::AlignLeft);
    return w;
}

}  // namespace

HomeDietPanel::HomeDietPanel(core::ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("homeDietPanel"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_host = new HomePanelHost(QStringLiteral("home-panel-diet"));
    box->addWidget(m_host);
    // The two sources arrive independently, so each triggers a full rebuild. Whichever comes first
    // is shown with what is known of the other at that moment.
    container.watch(dietNotifierProvider, this, [this](const core::AsyncValue<DietProgress>&) { rebuild(); });
    container.watch(weeklyMealPlanProvider, this, [this](const core::AsyncValue<QJsonObject>&) { rebuild(); });
}

void HomeDietPanel::rebuild() {
    const core::AsyncValue<DietProgress> diet = m_container.read(dietNotifierProvider);
    const core::AsyncValue<QJsonObject> weekly = m_container.read(weeklyMealPlanProvider);
    // Until the progress has a value a default one stands in, so the code below needs no separate
    // case for loading or failure.
    const DietProgress progress = diet.valueOr(DietProgress{});
    const std::optional<QJsonObject> plan = weekly.valueOpt();
    const std::optional<QJsonObject> next = nextPlannedMeal(plan, progress);
    // An empty "plan" object counts as no plan, which is stricter than the check in
    // nextPlannedMeal(); there an empty object only leads to no meal.
    const bool planPresent = plan && plan->value(QStringLiteral("plan")).isObject() &&
                             !plan->value(QStringLiteral("plan")).toObject().isEmpty();
    const double target = progress.calories.target;
    const double eaten = progress.calories.current;

    HomePanelOptions o;
    o.title = AppLang::t(QStringLiteral("Oggi a tavola"));
    o.padding = QMargins(18, 16, 18, 18);
    // The invitation needs both to be missing: a calorie target alone, or a plan alone, already
    // shows the full body. It returns before the link and the tap are set, so the button inside is
    // the only way from here to the diet page.
    if (target <= 0 && !planPresent) {
        o.subtitle = AppLang::t(QStringLiteral("Calorie e macro della giornata"));
        m_host->setContent(new HomePanel(o, emptyDiet()));
        return;
    }
    o.subtitle = homeDietSubtitle(target, eaten);
    o.linkLabel = AppLang::t(QStringLiteral("Dieta"));
    o.onLink = [] { homeGo(QStringLiteral("/diet")); };
    // A tap anywhere on the panel goes where the link goes.
    o.onTap = o.onLink;

    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("homeDietBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setSpacing(px(20));
    auto* centre = new QWidget();
    auto* cc = new QVBoxLayout(centre);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->setSpacing(0);
    CountUp::Options count;
    count.decimals = 0;
    count.style = ui::TextStyle::of(24, 900, home_ink::primary());
    auto* eatenView = new CountUp(eaten, count);
    eatenView->setObjectName(QStringLiteral("homeDietEaten"));
    cc->addWidget(eatenView, 0, Qt::AlignHCenter);
    auto* of = ui::text(target > 0 ? AppLang::tArgs(QStringLiteral("di {n} kcal"), {{"n", homeThousands(std::llround(target))}})
                                   : QStringLiteral("kcal"),
                        ui::TextStyle::of(11, 500, home_ink::secondary()));
    of->setObjectName(QStringLiteral("homeDietOf"));
    cc->addWidget(of, 0, Qt::AlignHCenter);
    // The centre widget with the count and its caption is handed to the ring. The share is eaten
    // over target, so 1500 of 2000 gives 0.75; without a target it is 0, which avoids dividing by
    // zero.
    auto* ring = new ProgressRing(target > 0 ? eaten / target : 0, 112, 9, centre);
    ring->setObjectName(QStringLiteral("homeDietRing"));
    row->addWidget(ring, 0, Qt::AlignVCenter);
    auto* macros = new QVBoxLayout();
    macros->setSpacing(px(12));
    const QColor accent = AppColors::primary();
    // The carbohydrate colour is derived from the accent, mixed with black on a light theme and
    // white on a dark one, so it stays distinct from the protein bar while following the accent.
    const QColor carbs = AppAnim::mix(accent, ClientColors::isLight() ? QColor(Qt::black) : QColor(Qt::white), 0.32);
    macros->addStretch(1);
    macros->addWidget(macroRow(AppLang::t(QStringLiteral("Proteine")), progress.protein, accent));
    macros->addWidget(macroRow(AppLang::t(QStringLiteral("Carboidrati")), progress.carbs, carbs));
    macros->addWidget(macroRow(AppLang::t(QStringLiteral("Grassi")), progress.fat, accentDeep(0.14)));
    macros->addStretch(1);
    row->addLayout(macros, 1);
    column->addLayout(row);
    // The block appears with a plan, or while the plan's first load is running. If that load
    // fails, or the plan is empty, it is left out along with the space above it.
    if (planPresent || (weekly.isLoading() && !weekly.hasValue())) {
        column->addSpacing(px(16));
        // Only the first load shows the skeleton; during a reload with an earlier value the meal
        // stays on screen.
        if (weekly.isLoading() && !weekly.hasValue()) column->addWidget(new HomeSkeletonList(1, 38));
        else column->addWidget(nextMealBlock(next));
    }
    m_host->setContent(new HomePanel(o, body));
}

namespace {

// The bool exists so that its initializer runs at program start. The factory uses only the
// container: the panel takes nothing from the profile, so a profile change does not call for a new
// one.
const bool homeDietRegistered = [] {
    HomeSlots::registerSlot(QString::fromLatin1(home_slot::dietPanel),
                            [](const HomeSlotArgs& a) -> QWidget* { return new HomeDietPanel(a.container); });
    return true;
}();

}  // namespace
