/*
 * Shows the client's custom meals as a list in a bottom sheet and opens a second sheet with the
 * form that creates or edits one. The list is fetched through ClientService, kept in memory and
 * drawn again from scratch after each fetch. The form answers its opener with a bool: true makes
 * the list empty the food search cache and fetch again, anything else leaves it as it was. Both
 * sheets run coroutines that can outlast them, so each holds a shared alive flag that is checked
 * after a wait before the widget is touched.
 */
#include "widgets/diet/custom_meals_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "providers/food_search.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/diet/diet_visuals.h"
#include "widgets/diet/meal_sheet_kit.h"
#include "widgets/layout.h"
#include "widgets/long_press.h"
#include "widgets/overlay_route.h"
#include "widgets/sheet_drag_handle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A number of a custom meal cut toward zero, or none when missing.
std::optional<int> customCut(const QJsonObject& meal, const char* key) {
    // Only a finite JSON number counts, so the text "12" gives none. 12.9 becomes 12 and -0.5
    // becomes 0; none and 0 stay distinct, which the portion line and the form fields rely on.
    const QJsonValue v = meal.value(QLatin1String(key));
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return std::nullopt;
    return json::clampToInt(std::trunc(v.toDouble()));
}

// The text under a key, empty when the key is missing or null; other values go through
// json::textOf, so a numeric id also comes out as text.
QString customText(const QJsonObject& meal, const char* key) {
    const QJsonValue v = meal.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

}  // namespace

// Does nothing without a context. The sheet keeps a reference to the container, not a copy, so the
// container has to outlive the sheet.
QCoro::Task<void> showMyCustomMealsSheet(QWidget* context, core::ProviderContainer& container) {
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c](const DialogRoute<bool>&) { return new MyCustomMealsSheet(*c); };
    AppSheetOptions options = meal_sheet::sheetOptions(0.85, 0.5, 0.95, 600);
    const QColor background = meal_sheet::sheetBackground();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}

// --- the list --------------------------------------------------------------------------------

MyCustomMealsSheet::MyCustomMealsSheet(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)) {
    setObjectName(QStringLiteral("myCustomMealsSheet"));
    setMinimumHeight(px(400));
    meal_sheet::fitWhenCentred(this, 0.7);
    auto* column = new QVBoxLayout(this);
    // A wide window gets 20 above the header and no drag handle; a narrow one gets 10 with the
    // handle at the top.
    const bool wide = meal_sheet::wideWindow(this);
    column->setContentsMargins(px(20), px(wide ? 20 : 10), px(20), px(16));
    column->setSpacing(0);
    if (!wide) column->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
    column->addSpacing(px(10));
    // No meal passed means the form opens empty and creates a new one.
    auto* fresh = new AppActionButton(AppLang::t(QStringLiteral("Nuovo pasto")), [this] { platform::runDetached(_openForm(std::nullopt)); },
                                      AppActionVariant::primary);
    fresh->setIcon(AppIcons::add);
    fresh->setObjectName(QStringLiteral("customMealsNew"));
    column->addWidget(meal_sheet::header(AppLang::t(QStringLiteral("I miei pasti")), [this] { OverlayRoute::pop(this); }, QString(), {fresh}));
    column->addSpacing(px(6));
    auto* line = ui::text(AppLang::t(QStringLiteral("Con le macro che ti fidi. Li trovi in cima a \"Cerca alimento\".")),
                          ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
    line->setWordWrap(true);
    column->addWidget(line);
    column->addSpacing(px(12));
    column->addWidget(ui::hairline());
    auto* holder = new QWidget();
    m_list = new QVBoxLayout(holder);
    m_list->setContentsMargins(0, px(6), 0, 0);
    m_list->setSpacing(0);
    column->addWidget(meal_sheet::scroll(holder, QStringLiteral("customMealsList")), 1);
    // The first draw needs m_list in place and shows the spinner, since m_loading starts true; the
    // fetch then replaces it.
    redraw();
    platform::runDetached(_reload());
}

// Coroutines still waiting hold their own copy of the pointer, so they can read this false after
// the sheet is gone and stop.
MyCustomMealsSheet::~MyCustomMealsSheet() { *m_alive = false; }

// Fetches the meals and redraws. The flag is copied into a local first because reading m_alive
// after the wait would already touch a sheet that may have been destroyed.
QCoro::Task<void> MyCustomMealsSheet::_reload() {
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        const QList<QJsonObject> meals = co_await service->listCustomMeals();
        if (!*alive) co_return;
        m_meals = meals;
    } catch (...) {
        // A failed fetch leaves m_meals alone, so a refresh that fails still shows the meals
        // loaded before.
        if (!*alive) co_return;
    }
    // Cleared on success and failure alike and not set again, so the spinner belongs to the first
    // load; later reloads keep the old rows visible until the answer arrives.
    m_loading = false;
    redraw();
}

// Empties the layout and rebuilds it in one of three states: spinner, empty text or rows. Row
// widgets do not survive a redraw, so nothing may hold a plain pointer to one across a wait.
void MyCustomMealsSheet::redraw() {
    ui::clear(m_list);
    if (m_loading) {
        auto* spinner = new KitSpinner(24, AppColors::primary(), 2.5);
        spinner->setObjectName(QStringLiteral("customMealsLoading"));
        m_list->addSpacing(px(24));
        m_list->addWidget(spinner, 0, Qt::AlignHCenter);
        m_list->addStretch(1);
        return;
    }
    if (m_meals.isEmpty()) {
        auto* none = ui::text(AppLang::t(QStringLiteral("Nessun pasto personalizzato ancora.")), ui::TextStyle::of(13, 500, ClientColors::textTertiary()));
        none->setObjectName(QStringLiteral("customMealsEmpty"));
        none->setAlignment(Qt::AlignCenter);
        m_list->addSpacing(px(24));
        m_list->addWidget(none);
        m_list->addStretch(1);
        return;
    }
    for (int i = 0; i < int(m_meals.size()); ++i) {
        const QJsonObject meal = m_meals.at(i);
        // The line goes before every row but the first: three meals get two lines.
        if (i > 0) m_list->addWidget(ui::hairline());
        // The meal is captured by value, since a reload replaces m_meals while the handlers of
        // this row may still be in use.
        auto* row = new meal_sheet::TapSurface([this, meal] { platform::runDetached(_openForm(meal)); });
        row->setObjectName(QStringLiteral("customMealRow"));
        row->setProperty("mealId", customText(meal, "id"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(px(4), px(10), 0, px(10));
        line->setSpacing(px(10));
        auto* left = new QVBoxLayout();
        left->setSpacing(px(6));
        auto* name = ui::text(customText(meal, "name"), ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
        name->setWordWrap(true);
        left->addWidget(name);
        auto* pills = new QHBoxLayout();
        pills->setSpacing(px(6));
        // A missing macro is shown as "0g", and 12.7 as "12g".
        const auto grams = [&](const char* key) -> QString { return QString::number(customCut(meal, key).value_or(0)) + QStringLiteral("g"); };
        pills->addWidget(dietMacroPill(QStringLiteral("P"), grams("protein"), AppColors::primary()));
        pills->addWidget(dietMacroPill(QStringLiteral("C"), grams("carbs"), DietMacroColors::carbs()));
        pills->addWidget(dietMacroPill(QStringLiteral("G"), grams("fat"), DietMacroColors::fat()));
        pills->addStretch(1);
        left->addLayout(pills);
        line->addLayout(left, 1);
        auto* right = new QVBoxLayout();
        right->setSpacing(px(2));
        auto* kcal = ui::text(QString::number(customCut(meal, "calories").value_or(0)) + QStringLiteral(" kcal"),
                              ui::TextStyle::of(13.5, 800, ClientColors::textPrimary()));
        kcal->setAlignment(Qt::AlignRight);
        right->addWidget(kcal);
        // Unlike the macros, a missing portion is not shown as 0: the line is left out altogether.
        if (const std::optional<int> serving = customCut(meal, "serving_grams")) {
            auto* portion = ui::text(AppLang::t(QStringLiteral("porzione {g}g")).replace(QStringLiteral("{g}"), QString::number(*serving)),
                                     ui::TextStyle::of(11.5, 500, ClientColors::textTertiary()));
            portion->setAlignment(Qt::AlignRight);
            right->addWidget(portion);
        }
        line->addLayout(right);
        // A redraw can delete the row, which turns this pointer null; both ways to the menu test
        // it before they use the row.
        QPointer<QWidget> rowPtr(row);
        auto* more = new AppActionIconButton(AppIcons::chevronDown, [this, rowPtr, meal] {
            if (rowPtr) platform::runDetached(_rowMenu(rowPtr, meal));
        }, AppIconButtonLook{false, true, false});
        more->setObjectName(QStringLiteral("customMealMenu"));
        more->setTip(AppLang::t(QStringLiteral("Opzioni")));
        line->addWidget(more);
        // A long press on the row opens the same menu as the arrow button, while a plain tap goes
        // straight to the form.
        installLongPress(row, [this, rowPtr, meal](QPoint) {
            if (rowPtr) platform::runDetached(_rowMenu(rowPtr, meal));
        });
        m_list->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay at the top instead of spreading out.
    m_list->addStretch(1);
}

// Opens the form over the list, filled from the meal or empty without one, and waits for it to
// close. The meal is taken by value because the coroutine goes on after the caller's copy may be
// gone.
QCoro::Task<void> MyCustomMealsSheet::_openForm(std::optional<QJsonObject> meal) {
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, meal](const DialogRoute<bool>&) { return new CustomMealFormSheet(*c, meal); };
    AppSheetOptions options = meal_sheet::sheetOptions(0.85, 0.5, 0.95, 520);
    const QColor background = meal_sheet::sheetBackground();
    const std::optional<bool> saved = co_await showAppBottomSheet<bool>(this, build, background, options);
    // A form dismissed without saving returns no value, which counts as false, so there is no
    // needless fetch.
    if (!*alive || !saved.value_or(false)) co_return;
    food_search::clearCustomMealCache();
    co_await _reload();
}

// Shows the edit and delete entries under the row and runs the chosen one to its end. The row is
// used only before the wait on the menu, because a reload finishing meanwhile may delete it.
QCoro::Task<void> MyCustomMealsSheet::_rowMenu(QWidget* row, QJsonObject meal) {
    if (!row) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    QList<AppMenuEntry> entries{ctxMenuRow(AppLang::t(QStringLiteral("Modifica")), QStringLiteral("edit"), {std::nullopt, AppIcons::pen, {}}),
                                ctxMenuRow(AppLang::t(QStringLiteral("Elimina")), QStringLiteral("delete"),
                                           {QColor(0xFFEF4444), AppIcons::trash, {}})};
    const QRect at = menuBelow(row);
    const AppMenuConstraints across{row->width(), row->width()};
    const std::optional<QVariant> chosen = co_await showAppMenu(this, entries, at, across);
    // A menu closed without a choice returns no value, and then nothing happens.
    if (!*alive || !chosen) co_return;
    const QString value = chosen->toString();
    if (value == QLatin1String("edit")) co_await _openForm(meal);
    else if (value == QLatin1String("delete")) co_await _delete(meal);
}

// Deletes on the backend first and changes the list only through the reload that follows, so a
// refused delete leaves the row where it is.
QCoro::Task<void> MyCustomMealsSheet::_delete(QJsonObject meal) {
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString id = customText(meal, "id");
    try {
        co_await service->deleteCustomMeal(id);
    } catch (...) {
        // The toast needs this sheet as its context, so it is skipped when the sheet has closed in
        // the meantime.
        if (*alive) showAppToast(this, AppLang::t(QStringLiteral("Eliminazione non riuscita")), ToastOptions::errorIf(true));
        co_return;
    }
    // Emptied before the alive check: the meal is gone from the backend even if the sheet was
    // closed during the call, and the search must not go on offering it. Only the reload needs the
    // sheet.
    food_search::clearCustomMealCache();
    if (*alive) co_await _reload();
}

// --- the form -------------------------------------------------------------------------------------

CustomMealFormSheet::CustomMealFormSheet(core::ProviderContainer& container, std::optional<QJsonObject> meal, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)), m_meal(std::move(meal)) {
    setObjectName(QStringLiteral("customMealForm"));
    QVBoxLayout* column =
        meal_sheet::formSheetTop(this, m_meal ? AppLang::t(QStringLiteral("Modifica pasto")) : AppLang::t(QStringLiteral("Nuovo pasto")),
                                 AppLang::t(QStringLiteral("Le macro sono per una porzione.")));
    // For a new meal this is an empty object, so the helpers below return nothing and the fields
    // start blank without a separate branch.
    const QJsonObject m = m_meal.value_or(QJsonObject());
    // A missing amount gives a blank field and not "0"; a stored 0 does appear as "0".
    const auto number = [&](const char* key) {
        const std::optional<int> v = customCut(m, key);
        return v ? QString::number(*v) : QString();
    };
    m_fields = meal_sheet::mealFormFields(this, QStringLiteral("custom"),
                                          {customText(m, "name"), customText(m, "description"), number("calories"), number("protein"),
                                           number("carbs"), number("fat")});
    // The portion is the one field outside m_fields, so it is created, named and read separately.
    m_serving = meal_sheet::field(QString(), number("serving_grams"), true);
    m_serving->setObjectName(QStringLiteral("customServing"));
    column->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Nome")), m_fields.name));
    column->addWidget(m_fields.nameMissing);
    column->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Descrizione / ingredienti (facoltativa)")), m_fields.description));
    auto* first = new QHBoxLayout();
    first->setSpacing(px(10));
    first->addWidget(meal_sheet::labelled(QStringLiteral("Kcal"), m_fields.kcal), 1);
    first->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Porzione (g, facolt.)")), m_serving), 1);
    column->addLayout(first);
    auto* second = new QHBoxLayout();
    second->setSpacing(px(10));
    second->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Proteine (g)")), m_fields.protein), 1);
    second->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Carboidrati (g)")), m_fields.carbs), 1);
    second->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Grassi (g)")), m_fields.fat), 1);
    column->addLayout(second);
    column->addStretch(1);
    m_buttons = meal_sheet::mealFormButtons(column, QStringLiteral("custom"), [this] { OverlayRoute::pop(this); },
                                            [this] { platform::runDetached(_save()); });
}

// Tells a save still in flight that the form is gone; the request itself is not cancelled.
CustomMealFormSheet::~CustomMealFormSheet() { *m_alive = false; }

// Checks the name, reads the fields, then creates or updates the meal, depending on whether the
// form was given one. A press during a running save returns at once, so the meal is not sent
// twice.
QCoro::Task<void> CustomMealFormSheet::_save() {
    if (m_saving) co_return;
    // Checked before m_saving is set, so a refused name leaves the form ready for another press.
    const std::optional<QString> checked = m_fields.checkedName();
    if (!checked) co_return;
    const QString name = *checked;
    m_saving = true;
    m_buttons.setSaving(true);
    // All the texts are read before the first wait, so what is sent is what the fields held at the
    // press.
    const QString description = m_fields.description->text().trimmed();
    const int kcal = meal_sheet::wholeOr(m_fields.kcal->text(), 0);
    const int pro = meal_sheet::wholeOr(m_fields.protein->text(), 0);
    const int carb = meal_sheet::wholeOr(m_fields.carbs->text(), 0);
    const int fat = meal_sheet::wholeOr(m_fields.fat->text(), 0);
    // A blank portion becomes none and not 0, while "250" becomes 250.0.
    const std::optional<double> serving =
        m_serving->text().trimmed().isEmpty() ? std::nullopt : std::optional<double>(meal_sheet::wholeOr(m_serving->text(), 0));
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    bool ok = true;
    try {
        if (m_meal) {
            const QJsonValue id = m_meal->value(QLatin1String("id"));
            // Thrown inside the try, so a meal whose id is not text ends like any failed save,
            // without a request.
            if (!id.isString()) throw std::runtime_error("custom meal without a text id");
            const QString mealId = id.toString();
            // An edit passes a blank portion as an explicit flag besides the empty value; creating
            // has nothing to clear and takes no flag.
            const bool clearServing = !serving.has_value();
            // The four amounts are plain ints in the order kcal, carbs, fat, protein, which
            // differs from the order on the form; swapping two of them would still compile.
            co_await service->updateCustomMeal(mealId, kcal, carb, clearServing, description, fat, name, pro, serving);
        } else {
            co_await service->createCustomMeal(kcal, carb, description, fat, name, pro, serving);
        }
    } catch (...) {
        // The result leaves the handler as a flag, so success and failure share the steps below.
        ok = false;
    }
    // From here on members are used, which is allowed only while the form exists.
    if (!*alive) co_return;
    // After a success the flag stays true, so another press is ignored while the form finishes;
    // after a failure it drops to false and the save can be tried again.
    m_saving = ok;
    m_buttons.finishSave(this, ok);
}
