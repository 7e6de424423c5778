// The diet planner's food catalogue on the nutritionist's page: the values
// read from the store when the page opens, the visible list with its search,
// category filter and pins, and the deletion of a food dropped on the trash.

#include "screens/nutritionist/nutritionist_dashboard_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "screens/nutritionist/nutritionist_food_planner.h"
#include "utils/emoji_text_style.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace np = nutri_plan;

namespace {

// Gives the word alone; the callers put the number in front of it. 1 gives "pasto", while 0 and 3
// give "pasti".
QString mealsWord(int n) { return n == 1 ? QStringLiteral("pasto") : QStringLiteral("pasti"); }

}  // namespace

void NutritionistDashboardScreen::loadPlanner() {
    // Read once, before the planner takes any edit: a late read never
    // replaces an edit, and saves go to the account the values belong to.
    const std::optional<User> user = m_container.read(currentUserProvider);
    // togglePinned and confirmDeleteFood use m_store without testing it, so this has to run before
    // the planner can be edited.
    m_store = std::make_unique<np::PlannerStore>(m_container.read(prefsProvider));
    m_plan = m_store->load(user ? user->id : QString());
    // Set after the load so that the new-food form opens with an emoji already chosen;
    // refreshCustomFoodForm shows this value.
    m_customFood.emoji = np::defaultFoodEmoji();
}

// The plan keeps the hidden ids as a list, and they become a set on each call. Nothing is cached,
// so hiding or adding a food needs no invalidation, just a refresh of the view.
QList<np::FoodPtr> NutritionistDashboardScreen::allFoods() const {
    return np::allFoods(m_plan.customFoods, QSet<QString>(m_plan.hiddenFoods.cbegin(), m_plan.hiddenFoods.cend()));
}

QList<np::FoodPtr> NutritionistDashboardScreen::visibleFoods() const {
    return np::visibleFoods(allFoods(), m_foodSearch, m_categoryFilter, currentPinnedIds());
}

// Typing in the search field leads here and refreshFoods then looks at the field again. It finds
// the same text and leaves it alone, which ends the round trip. The day and the form do not depend
// on the search and are not touched.
void NutritionistDashboardScreen::setFoodSearch(const QString& text) {
    m_foodSearch = text;
    if (NutriFoodPlannerView* v = plannerView()) v->refreshFoods();
}

// A full refresh, unlike the search: besides the list, the filter button has to change its label,
// its colours and its clear mark.
void NutritionistDashboardScreen::setCategoryFilter(const QSet<QString>& filter) {
    m_categoryFilter = filter;
    refreshPlanner();
}

// Pins belong to what is being edited, and an open template wins over a selected client. The
// prefixes keep equal ids apart: a template "7" and a client "7" give "template:7" and "client:7".
// With neither there is no scope, and foods cannot be pinned.
std::optional<QString> NutritionistDashboardScreen::pinScopeKey() const {
    if (m_editingTemplateId) return QStringLiteral("template:") + *m_editingTemplateId;
    if (m_selectedClientId) return QStringLiteral("client:") + *m_selectedClientId;
    return std::nullopt;
}

QSet<QString> NutritionistDashboardScreen::currentPinnedIds() const {
    const std::optional<QString> scope = pinScopeKey();
    return scope ? m_plan.pinnedFoods.value(*scope) : QSet<QString>();
}

void NutritionistDashboardScreen::togglePinned(const QString& foodId) {
    const std::optional<QString> scope = pinScopeKey();
    if (!scope) return;
    // operator[] creates an empty set at the first pin of a scope. It must be a reference: the
    // change has to land in m_plan, which is what savePinnedFoods receives.
    QSet<QString>& pins = m_plan.pinnedFoods[*scope];
    if (pins.contains(foodId)) pins.remove(foodId);
    else pins.insert(foodId);
    if (NutriFoodPlannerView* v = plannerView()) v->refreshFoods();
    m_store->savePinnedFoods(m_plan);
}

// Turns a drag payload into a food. An id found among the built-in or the custom foods gives the
// catalogue's own object, so its present values win over those carried by the payload. Hidden
// foods are found too, because the lists are searched unfiltered. The planner's menu relies on
// this lookup with a payload that holds just an id.
np::FoodPtr NutritionistDashboardScreen::foodForDrop(const QJsonObject& payload) const {
    const QString id = payload.value(QLatin1String("id")).toString();
    for (const QList<np::FoodPtr>* list : {&np::builtInFoods(), &m_plan.customFoods})
        for (const np::FoodPtr& f : *list)
            if (f->id == id) return f;
    // For an id in neither list the food is rebuilt from the payload. A payload that fromJson
    // rejects with an exception gives null, which the callers take as nothing to do.
    try {
        return std::make_shared<const np::FoodItem>(np::FoodItem::fromJson(payload));
    } catch (const std::exception&) {
        return nullptr;
    }
}

QCoro::Task<void> NutritionistDashboardScreen::pickFoodCategoryFilter() {
    QPointer<NutritionistDashboardScreen> self(this);
    // The dialog edits a copy, so "Annulla" leaves the filter as it was. It is shared because the
    // row callbacks, the button and this coroutine all work on the same set.
    auto selection = std::make_shared<QSet<QString>>(m_categoryFilter);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("nutriCategoryFilterDialog"));
    content->setFixedWidth(px(360));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(4));
    auto* all = new AppActionButton(QString());
    all->setObjectName(QStringLiteral("nutriCategoryFilterAll"));
    col->addWidget(all, 0, Qt::AlignRight);
    QList<QPointer<NutriCheckRow>> rows;
    const int total = int(np::foodCategories().size());
    // The button's word follows from the size alone. With three categories, two ticked read
    // "Seleziona tutte"; ticking the third turns it into "Deseleziona".
    const auto relabel = [all, selection, total] {
        all->setLabel(selection->size() == total ? QStringLiteral("Deseleziona") : QStringLiteral("Seleziona tutte"));
    };
    for (const QString& category : np::foodCategories()) {
        auto* row = new NutriCheckRow(category, np::categoryGlyph(category), selection->contains(category));
        row->setObjectName(QStringLiteral("nutriCategoryTile"));
        row->onToggled = [selection, category, relabel](bool on) {
            if (on) selection->insert(category);
            else selection->remove(category);
            relabel();
        };
        rows.append(row);
        col->addWidget(row);
    }
    // Clears a full selection and completes a partial one, then brings the rows into line.
    // setChecked does not call onToggled, so the loop cannot change the set it is reading. A row
    // is matched by its label, which is the category itself.
    all->setOnPressed([selection, rows, relabel, total] {
        if (selection->size() == total) selection->clear();
        else selection->unite(QSet<QString>(np::foodCategories().cbegin(), np::foodCategories().cend()));
        for (const QPointer<NutriCheckRow>& r : rows)
            if (r) r->setChecked(selection->contains(r->label()));
        relabel();
    });
    relabel();
    AppDialogOptions<bool> options;
    options.leading = plannerGlyphMark(AppIcons::rowVertical, AppColors::primary());
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        auto* apply = new AppActionButton(QStringLiteral("Applica"), [route] { route.pop(true); }, AppActionVariant::primary);
        apply->setObjectName(QStringLiteral("nutriCategoryFilterApply"));
        return QList<QWidget*>{cancel, apply};
    };
    const QString title = QStringLiteral("Filtra per categoria");
    const std::optional<bool> applied = co_await showAppDialog<bool>(this, title, content, options);
    // The screen may have been destroyed while the dialog was open, so self is tested before a
    // member is touched. An empty selection is applied like the others and turns the filter off.
    if (!self || !applied.value_or(false)) co_return;
    setCategoryFilter(*selection);
}

// The food is taken by value: the coroutine then holds its own reference, and the name is still
// there for the toast after the food has left customFoods.
QCoro::Task<void> NutritionistDashboardScreen::confirmDeleteFood(np::FoodPtr food) {
    if (!food) co_return;
    QPointer<NutritionistDashboardScreen> self(this);
    // Counts entries across the days and slots of the client drafts. The same food twice in one
    // lunch and once in a dinner gives 3.
    int uses = 0;
    for (const np::WeeklyPlan& plan : std::as_const(m_plan.clientDrafts))
        for (const np::DayPlan& day : plan)
            for (const QList<np::AssignedFood>& list : day.slots)
                for (const np::AssignedFood& a : list)
                    if (a.food && a.food->id == food->id) ++uses;
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("nutriDeleteFoodDialog"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(10));
    QLabel* text = ui::text(QStringLiteral("Vuoi davvero eliminare \"%1\" dalla lista? Non sarà più disponibile per le diete future.").arg(food->name),
                            ui::TextStyle::of(13.5, 500, ClientColors::textPrimary()));
    text->setWordWrap(true);
    col->addWidget(text);
    if (uses > 0) {
        QColor tint = AppColors::primary();
        tint.setAlphaF(0.10);
        auto* notice = new TintedBox({.fill = tint, .border = Qt::transparent, .borderWidth = 0, .radius = 10});
        auto* nrow = new QHBoxLayout(notice);
        ui::padding(nrow, 10, 8);
        nrow->setSpacing(px(8));
        nrow->addWidget(plannerGlyphMark(AppIcons::attention, AppColors::primary(), 16), 0, Qt::AlignTop);
        QLabel* n = ui::text(QStringLiteral("Questo alimento è presente in %1 %2 assegnati. Verranno rimossi automaticamente.").arg(uses).arg(mealsWord(uses)),
                             ui::TextStyle::of(12, 600, ClientColors::textPrimary()));
        n->setObjectName(QStringLiteral("nutriDeleteFoodNotice"));
        n->setWordWrap(true);
        nrow->addWidget(n, 1);
        col->addWidget(notice);
    }
    AppDialogOptions<bool> options;
    auto* mark = new QLabel(food->emoji);
    mark->setFont(emojiTextStyle(22));
    options.leading = mark;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.pop(false); });
        auto* remove = new AppActionButton(QStringLiteral("Elimina"), [route] { route.pop(true); }, AppActionVariant::danger);
        remove->setIcon(AppIcons::trash);
        remove->setObjectName(QStringLiteral("nutriDeleteFoodConfirm"));
        return QList<QWidget*>{cancel, remove};
    };
    const QString title = QStringLiteral("Elimina alimento");
    const std::optional<bool> yes = co_await showAppDialog<bool>(this, title, content, options);
    if (!self || !yes.value_or(false)) co_return;
    // A custom food is removed from its list. When nothing was removed the food is a catalogue
    // one, which cannot be taken out, so its id joins the hidden foods instead. The contains test
    // keeps an id from being listed twice.
    if (m_plan.customFoods.removeIf([&](const np::FoodPtr& f) { return f->id == food->id; }) > 0) {
        m_store->saveCustomFoods(m_plan);
    } else {
        if (!m_plan.hiddenFoods.contains(food->id)) m_plan.hiddenFoods.append(food->id);
        m_store->saveHiddenFoods(m_plan);
    }
    // The drafts must lose the food as well, or a client's week would still show something the
    // list no longer offers.
    for (np::WeeklyPlan& plan : m_plan.clientDrafts) np::removeFood(plan, food->id);
    m_store->saveClientDrafts(m_plan);
    refreshPlanner();
    toast(uses == 0 ? QStringLiteral("\"%1\" eliminato dalla lista.").arg(food->name)
                    : QStringLiteral("\"%1\" eliminato dalla lista e rimosso da %2 %3.").arg(food->name).arg(uses).arg(mealsWord(uses)));
}

// The cast is unchecked, so both hosts may hold nothing but a NutriFoodPlannerView. An empty host
// gives null, and the callers in this file test for it.
NutriFoodPlannerView* NutritionistDashboardScreen::plannerView() const {
    // The planner of what is edited: the open standard diet's, else the record's.
    return static_cast<NutriFoodPlannerView*>(m_editingTemplateId ? m_standardsPlannerHost.data() : m_plannerViewHost.data());
}

QWidget* NutritionistDashboardScreen::buildFoodPlanner() {
    auto* view = new NutriFoodPlannerView(this);
    // Kept so that plannerView can find the view later; until this is set, refreshPlanner reaches
    // just the assign bar.
    m_plannerViewHost = view;
    return view;
}

void NutritionistDashboardScreen::refreshPlanner() {
    if (NutriFoodPlannerView* v = plannerView()) v->refresh();
    refreshAssignBar();
}
