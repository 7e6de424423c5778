/*
 * Builds the two sheets that put a meal into the weekly plan: a search sheet, which joins recipes,
 * foods, camera scans and a way to the typed form, and the typed form itself. A food, a barcode or
 * a recipe passes through a sheet where the user confirms it, while a photo goes straight on from
 * its analysis. Those paths then ask for the meal slot and end in one save step that posts the
 * meal, invalidates the weekly plan and closes the sheet. The typed form does its own saving and
 * then calls back to whoever opened it. The work runs in coroutines that can outlive their sheet,
 * so each takes a copy of a shared alive flag before waiting and tests it before touching the
 * widget again.
 */
#include "widgets/diet/plan_add_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/diet_recipes.h"
#include "models/meal_plan.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "utils/barcode_reader.h"
#include "utils/scan_numbers.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/media/camera_scanner.h"
#include "widgets/diet/analysing_overlay.h"
#include "widgets/diet/food_search_run.h"
#include "widgets/diet/meal_sheet_kit.h"
#include "widgets/diet/plan_food_picker.h"
#include "widgets/diet/recipe_views.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/sheet_drag_handle.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

using food_search::OffFood;

namespace {


// Cuts a JSON number toward zero, so 62.9 gives 62 and 0.5 gives 0. A missing value, a null or a
// number sent as text such as "30" gives 0, which the caller reads as "no amount".
int planCut(const QJsonValue& v) {
    return v.isDouble() && std::isfinite(v.toDouble()) ? json::clampToInt(std::trunc(v.toDouble())) : 0;
}


QString planErrorText(std::exception_ptr e) { return AppLang::t(QStringLiteral("Errore: {e}")).replace(QStringLiteral("{e}"), apiErrorText(e)); }

}  // namespace

// --- openers --------------------------------------------------------------------------------

QCoro::Task<void> showPlanAddSheet(QWidget* context, core::ProviderContainer& container, int dayOfWeek, QString mealType,
                                   int alternativeIndex) {
    // Without a widget to open from, the coroutine ends at once and no sheet appears.
    if (!context) co_return;
    // The builder holds the container by pointer and the sheet keeps a reference to it, so the
    // container has to outlive the open sheet.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, dayOfWeek, mealType, alternativeIndex](const DialogRoute<bool>&) {
        return new PlanAddSheet(*c, dayOfWeek, mealType, alternativeIndex);
    };
    const AppSheetOptions options = meal_sheet::sheetOptions(0.92, 0.5, 0.95, 620);
    const QColor background = meal_sheet::sheetBackground();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}

// Here the position in the plan comes as a day plus an alternative index. The index also decides
// the title: see ManualPlanMealSheet::title.
QCoro::Task<void> showAddMealToPlanSheet(QWidget* context, core::ProviderContainer& container, int dayOfWeek,
                                         std::function<void()> onSaved, int alternativeIndex, QString mealType) {
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    // onSaved is copied into the builder and from there into the sheet, so the caller's own
    // function object need not stay alive.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, dayOfWeek, alternativeIndex, mealType, onSaved](const DialogRoute<bool>&) {
        return new ManualPlanMealSheet(*c, dayOfWeek, alternativeIndex, mealType, onSaved);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 520;
    const QColor background = meal_sheet::sheetBackground();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}

// --- the sheet ------------------------------------------------------------------------------

PlanAddSheet::PlanAddSheet(core::ProviderContainer& container, int dayOfWeek, QString mealType, int alternativeIndex, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)), m_day(dayOfWeek), m_type(std::move(mealType)),
      m_alternative(alternativeIndex) {
    setObjectName(QStringLiteral("planAddSheet"));
    setMinimumHeight(px(460));
    meal_sheet::fitWhenCentred(this, 0.85);
    // The search calls rebuildList whenever it reports a change. It has to exist before the first
    // rebuildList at the end of this constructor, which reads its results and loading state.
    m_search = new FoodSearchRun(container, kDebounceMs, [this] { rebuildList(); }, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(10), px(20), px(14));
    column->setSpacing(px(10));
    // The drag handle belongs to the narrow layout; a wide window gets the header without it.
    if (!meal_sheet::wideWindow(this)) column->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
    auto* scan = new AppActionIconButton(AppIcons::camera, [this] { platform::runDetached(_openScanner()); }, AppIconButtonLook{true, false, false});
    scan->setObjectName(QStringLiteral("planAddScan"));
    scan->setTip(AppLang::t(QStringLiteral("Scansiona")));
    column->addWidget(meal_sheet::header(
        AppLang::t(QStringLiteral("Aggiungi alternativa — {m}")).replace(QStringLiteral("{m}"), meal_plan::mealLabel(m_type)),
        [this] { OverlayRoute::pop(this); }, QString(), {scan}));

    auto* fieldRow = new QHBoxLayout();
    fieldRow->setSpacing(px(6));
    m_field = meal_sheet::field(AppLang::t(QStringLiteral("es. pollo, barilla, yogurt…")));
    m_field->setObjectName(QStringLiteral("planAddSearch"));
    auto* clear = new AppActionIconButton(AppIcons::close, [this] {
        m_field->clear();
        _onSearchChanged(QString());
    }, AppIconButtonLook{false, true, false});
    clear->setObjectName(QStringLiteral("planAddClear"));
    clear->setTip(AppLang::t(QStringLiteral("Cancella")));
    clear->hide();
    // textChanged also fires when the text is changed by code, so the clear button follows the
    // field's content however it was changed.
    connect(m_field, &QLineEdit::textChanged, this, [this, clear](const QString& t) {
        clear->setVisible(!t.isEmpty());
        _onSearchChanged(t);
    });
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(clear);
    column->addLayout(fieldRow);

    auto* manual = new AppActionButton(AppLang::t(QStringLiteral("Scrivi a mano")), [this] { platform::runDetached(openManual()); });
    manual->setIcon(AppIcons::pen);
    manual->setObjectName(QStringLiteral("planAddManual"));
    column->addWidget(manual, 0, Qt::AlignLeft);

    auto* switchRow = new QHBoxLayout();
    switchRow->setSpacing(px(8));
    switchRow->addWidget(new AppGlyphIcon(AppIcons::special, 14, AppColors::primary()));
    switchRow->addWidget(ui::text(AppLang::t(QStringLiteral("Includi pasti consigliati")), ui::TextStyle::of(13, 700, ClientColors::textPrimary())), 1);
    // The switch starts on without reading m_includeRecipes, so the two starting values have to
    // agree or the first list would contradict the switch.
    auto* toggle = new AppSwitch(true);
    toggle->setObjectName(QStringLiteral("planAddRecipesSwitch"));
    // The handler sets the switch to the new position itself before it changes the list.
    toggle->setOnToggled([this, toggle](bool on) {
        toggle->setOn(on);
        setIncludeRecipes(on);
    });
    switchRow->addWidget(toggle);
    column->addLayout(switchRow);

    // The nine filters wrap onto a second line rather than hide past the edge.
    m_chipsStrip = new QWidget();
    m_chipsStrip->setObjectName(QStringLiteral("planAddFilters"));
    m_chips = new WrapLayout(px(6), px(6), m_chipsStrip);
    m_chips->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chipsStrip);

    auto* listHolder = new QWidget();
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(px(8));
    column->addWidget(meal_sheet::scroll(listHolder, QStringLiteral("planAddList")), 1);
    // Both rebuilds come last because they fill m_chips and m_list, and the list also needs
    // m_search.
    rebuildChips();
    rebuildList();
}

// Coroutines still waiting hold their own copy of the pointer, so they can read false here after
// the sheet's members are gone.
PlanAddSheet::~PlanAddSheet() { *m_alive = false; }

// Returns pointers, not copies: the recipes stay owned by the recipe module. Query, switch and
// chips are applied together there, so the callers need no filtering of their own.
QList<const diet_recipes::Recipe*> PlanAddSheet::_filteredRecipes() const {
    return diet_recipes::filteredRecipes(m_query, m_includeRecipes, m_filters);
}

const QList<OffFood>& PlanAddSheet::foodResults() const { return m_search->results(); }
bool PlanAddSheet::isSearching() const { return m_search->loading(); }

// The recipes follow every key at once; the foods after the pause.
void PlanAddSheet::_onSearchChanged(const QString& text) {
    // The query is stored and handed to the search before the rebuild, since rebuildList reads
    // both m_query and the state of m_search.
    m_query = text;
    m_search->setQuery(text);
    rebuildList();
}

QCoro::Task<void> PlanAddSheet::_runFoodSearch() { return m_search->run(); }

// Turning recipes off hides the chips but leaves m_filters as it was, so turning them on again
// brings back the same selection.
void PlanAddSheet::setIncludeRecipes(bool on) {
    m_includeRecipes = on;
    m_chipsStrip->setVisible(on);
    rebuildList();
}

// A label is appended only when it is absent, so m_filters holds no duplicates and a second press
// undoes the first.
void PlanAddSheet::toggleFilter(const QString& label) {
    if (m_filters.contains(label)) m_filters.removeAll(label);
    else m_filters.append(label);
    rebuildChips();
    rebuildList();
}

// Chips are built afresh instead of being updated, with the selected look taken from m_filters.
// Change m_filters first, then call this.
void PlanAddSheet::rebuildChips() {
    WrapLayout* row = m_chips;
    ui::clear(row);
    for (const diet_recipes::DietFilter& f : diet_recipes::dietFilters()) {
        const QString label = f.label;
        QPointer<PlanAddSheet> self(this);
        row->addWidget(filterChipPill(label, m_filters.contains(label), [self, label] {
            // toggleFilter empties the row that holds the pressed chip. The zero timer lets the
            // chip's click handler return first, and with the sheet as its context the timer is
            // dropped if the sheet goes away meanwhile.
            if (self) QTimer::singleShot(0, self, [self, label] { if (self) self->toggleFilter(label); });
        }));
    }
}

// Rebuilds the list from the current state and shows one of: a spinner, the recipes and foods
// found, or one of three messages for an empty list. Call it after a change to the query, the
// switch, the filters or the search results.
void PlanAddSheet::rebuildList() {
    ui::clear(m_list);
    const QList<const diet_recipes::Recipe*> recipes = _filteredRecipes();
    const auto centred = [this](const QString& text) {
        auto* label = ui::text(text, ui::TextStyle::of(13, 500, ClientColors::textTertiary()));
        label->setObjectName(QStringLiteral("planAddEmpty"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        m_list->addSpacing(px(24));
        m_list->addWidget(label);
    };
    const auto caption = [this](const QString& text) {
        ui::TextStyle s = ui::TextStyle::of(10.5, 800, ClientColors::textTertiary());
        s.letterSpacing = 1;
        auto* label = ui::text(text, s);
        label->setObjectName(QStringLiteral("planAddCaption"));
        m_list->addWidget(label);
    };
    const QList<OffFood>& results = m_search->results();
    // The spinner appears only when there are no foods to show yet; a search running while earlier
    // results are still held leaves them in view.
    if (m_search->loading() && results.isEmpty()) {
        auto* spinner = new KitSpinner(22, AppColors::primary(), 2.5);
        spinner->setObjectName(QStringLiteral("planAddSpinner"));
        m_list->addSpacing(px(24));
        m_list->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (!recipes.isEmpty() || !results.isEmpty()) {
        if (!recipes.isEmpty()) {
            caption(AppLang::t(QStringLiteral("PASTI CONSIGLIATI · ")) + QString::number(recipes.size()));
            // The tile keeps the raw recipe pointer until it is tapped, so the recipe must live at
            // least as long as the tile.
            for (const diet_recipes::Recipe* r : recipes) {
                QPointer<PlanAddSheet> self(this);
                m_list->addWidget(planRecipeTile(*r, [self, r] {
                    if (self) platform::runDetached(self->_onRecipeTap(r));
                }));
            }
        }
        if (!results.isEmpty()) {
            caption(AppLang::t(QStringLiteral("ALIMENTI · ")) + QString::number(results.size()));
            for (const OffFood& f : results) {
                QPointer<PlanAddSheet> self(this);
                // The food is captured by value because the results list may be replaced by a
                // later search while the tile still exists. The picker starts at 100 g, the amount
                // the food's values refer to.
                m_list->addWidget(planFoodTile(f, [self, f] {
                    if (self) platform::runDetached(self->_onFoodTap(f, 100));
                }));
            }
        }
    } else if (!m_query.isEmpty()) {
        // The order of these tests picks the message: a typed query is named first, even if
        // filters are active too. With no query and recipes on, the filters are what left the list
        // empty; with recipes off, the hint to search is shown.
        centred(AppLang::t(QStringLiteral("Nessun risultato per \"{q}\".")).replace(QStringLiteral("{q}"), m_query));
    } else if (m_includeRecipes) {
        centred(AppLang::t(QStringLiteral("Nessuna ricetta corrisponde ai filtri attivi.")));
    } else {
        centred(AppLang::t(QStringLiteral("Cerca per nome o brand. Attiva \"pasti consigliati\" per vedere le ricette suggerite.")));
    }
    // The stretch takes the spare height, so a short list stays at the top.
    m_list->addStretch(1);
}

// Shared end of the food path for list taps and barcodes. The food is taken by value because the
// coroutine goes on using it after the picker closes, when the caller's object may be gone.
QCoro::Task<void> PlanAddSheet::_onFoodTap(OffFood food, int initialGrams) {
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    const std::optional<PickedPlanFood> picked = co_await showPlanFoodPicker(this, *c, food, initialGrams);
    // The alive flag is tested before anything that uses the sheet. An empty answer from the
    // picker ends the path with nothing saved.
    if (!*alive || !picked) co_return;
    const std::optional<QString> type = _askMealSlot();
    if (!type) co_return;
    // The food's values are per 100 g, so 150 g gives a factor of 1.5: 62 kcal becomes 93, and 3.5
    // g of protein becomes 5.25, stored as 5. Each value is rounded once, after scaling.
    const double factor = picked->grams / 100.0;
    MealToAdd meal{*type,
                   food.name + QStringLiteral(" (") + picked->portionLabel() + QLatin1Char(')'),
                   food_search::roundHalfAway(food.kcal100 * factor),
                   food_search::roundHalfAway(food.protein100 * factor),
                   food_search::roundHalfAway(food.carbs100 * factor),
                   food_search::roundHalfAway(food.fat100 * factor)};
    co_await _saveAndClose(meal);
}

QCoro::Task<void> PlanAddSheet::_onRecipeTap(const diet_recipes::Recipe* recipe) {
    if (!recipe) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    // The recipe is copied before the first wait, so nothing later depends on the pointer passed
    // in.
    const diet_recipes::Recipe r = *recipe;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [r](const DialogRoute<bool>&) { return new RecipeDetailSheet(r); };
    const AppSheetOptions options = meal_sheet::sheetOptions(0.92, 0.6, 0.95);
    const QColor background = meal_sheet::sheetBackground();
    const std::optional<bool> add = co_await showAppBottomSheet<bool>(this, build, background, options);
    // A detail sheet closed without an answer counts as a no, the same as an explicit false.
    if (!*alive || !add.value_or(false)) co_return;
    const std::optional<QString> type = _askMealSlot();
    if (!type) co_return;
    // The recipe's calories and macros are taken as they stand, with no scaling by grams.
    const MealToAdd meal{*type, r.name, r.kcal, r.protein, r.carbs, r.fat};
    co_await _saveAndClose(meal);
}

// Last step of the food, recipe and photo paths. Answers true once the meal is stored, even if the
// sheet has closed meanwhile, and false after a failed call, which leaves the sheet open for
// another try.
QCoro::Task<bool> PlanAddSheet::_saveAndClose(MealToAdd meal) {
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    // The shared pointer keeps the service alive for the whole call, even if its provider lets go
    // of it.
    const std::shared_ptr<ClientService> service = c->read(clientServiceProvider);
    std::exception_ptr failure;
    try {
        // The arguments run calories, carbs, day, fat, name, slot, protein, alternative. Several
        // neighbours are plain integers, so a swapped pair would still compile and store wrong
        // values.
        co_await service->addMealToPlan(meal.calories, meal.carbs, m_day, meal.fat, meal.name, meal.mealType, meal.protein, m_alternative);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (*alive) showAppToast(this, planErrorText(failure), ToastOptions::errorIf(true));
        co_return false;
    }
    // The plan is invalidated even when the sheet is gone, because the meal has been stored by
    // now. The local pointer is used since m_container can't be read after the sheet is destroyed.
    if (!c->isDisposed()) c->invalidate(weeklyMealPlanProvider);
    if (*alive) OverlayRoute::pop(this);
    co_return true;
}

QCoro::Task<void> PlanAddSheet::_openScanner() {
    const std::shared_ptr<bool> alive = m_alive;
    // m_scannerOpen is handed to showOnce as the marker for a scanner that is already open.
    const std::optional<ScanResult> result = co_await CameraScannerModal::showOnce(this, m_scannerOpen);
    if (!*alive || !result) co_return;
    co_await handleScan(*result);
}

// Sends a scan down the barcode or the photo path. An unknown type or an empty payload is ignored
// without a message.
QCoro::Task<void> PlanAddSheet::handleScan(ScanResult result) {
    if (result.type == QLatin1String("barcode") && result.barcode && !result.barcode->isEmpty()) {
        co_await _handleBarcodeResult(*result.barcode);
    } else if (result.type == QLatin1String("photo") && result.imageBytes && !result.imageBytes->isEmpty()) {
        co_await _handlePhotoResult(*result.imageBytes);
    }
}

QCoro::Task<void> PlanAddSheet::_handlePhotoResult(QByteArray jpeg) {
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // Held as a QPointer because the overlay can disappear on its own while the analysis runs.
    QPointer<OverlayRoute> overlay = openAnalysingOverlay(this, AppLang::t(QStringLiteral("Analizzando il pasto...")));
    std::optional<QJsonObject> reply;
    try {
        // A standard exception is logged and leaves the reply empty, which the check further down
        // turns into the retry message.
        reply = co_await service->scanMeal(jpeg);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] Plan photo scan failed: ") + QString::fromUtf8(e.what()));
    }
    // The overlay is closed before the alive test, so it doesn't stay up when the sheet has gone
    // in the meantime.
    closeAnalysingOverlay(overlay);
    if (!*alive) co_return;
    if (!reply) {
        showAppToast(this, AppLang::t(QStringLiteral("Scansione fallita, riprova")), ToastOptions::errorIf(true));
        co_return;
    }
    const QJsonObject analysis = scan_reply::mapOr(*reply, "data");
    MealToAdd meal;
    // The reply may carry a value under either of two keys, with the meal total listed first for
    // the numbers. A meal without a name gets a general label, so it can still be added.
    meal.name = scan_reply::textOr(scan_reply::firstOf(analysis, {"meal_name", "name"}), AppLang::t(QStringLiteral("Pasto scansionato")));
    meal.calories = scanNumber(scan_reply::firstOf(analysis, {"total_kcal", "cals"}));
    meal.protein = scanNumber(scan_reply::firstOf(analysis, {"total_protein", "protein"}));
    meal.carbs = scanNumber(scan_reply::firstOf(analysis, {"total_carbs", "carbs"}));
    meal.fat = scanNumber(scan_reply::firstOf(analysis, {"total_fat", "fat"}));
    // The slot is asked for after the analysis, so a failed scan doesn't cost the user that
    // choice. Without a slot the analysed meal is dropped.
    const std::optional<QString> type = _askMealSlot();
    if (!type) co_return;
    meal.mealType = *type;
    co_await _saveAndClose(meal);
}

// Looks a product up by its code and turns the reply into a food with values per 100 g, which then
// takes the same way as a food tapped in the list.
QCoro::Task<void> PlanAddSheet::_handleBarcodeResult(QString code) {
    const std::shared_ptr<bool> alive = m_alive;
    const QString notFound = AppLang::t(QStringLiteral("Prodotto non trovato per {c}")).replace(QStringLiteral("{c}"), code);
    // Only product codes are looked up (a QR code's link never reaches a path).
    if (!isProductBarcode(code)) {
        showAppToast(this, AppLang::t(QStringLiteral("Codice non valido")), ToastOptions::errorIf(true));
        co_return;
    }
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QPointer<OverlayRoute> overlay = openAnalysingOverlay(this, AppLang::t(QStringLiteral("Cercando prodotto…")));
    std::optional<QJsonObject> reply;
    try {
        reply = co_await service->lookupBarcode(code);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] Plan barcode lookup failed: ") + QString::fromUtf8(e.what()));
    }
    closeAnalysingOverlay(overlay);
    if (!*alive) co_return;
    const QString status = reply ? reply->value(QLatin1String("status")).toString() : QString();
    // An explicit "not_found" wins over the found flag. Otherwise either sign is enough: status
    // "success" without a flag counts as found, and so does found = true without a status.
    const bool found = reply && status != QLatin1String("not_found") &&
                       (status == QLatin1String("success") || reply->value(QLatin1String("found")).toBool());
    if (!found) {
        showAppToast(this, notFound, ToastOptions::errorIf(true));
        co_return;
    }
    const QJsonObject product = scan_reply::mapOr(*reply, "data", "product");
    // When there is no per_100g object, the nutrition values are read from the product itself.
    const QJsonObject per100 = product.value(QLatin1String("per_100g")).isObject() ? product.value(QLatin1String("per_100g")).toObject() : product;
    // Picks the picker's starting amount: the serving, then the package weight, then 100 g. A
    // serving of 0.5 is cut to 0 and so passes over to a package weight of 400, if there is one.
    // The amount doesn't alter the values per 100 g.
    int grams = planCut(product.value(QLatin1String("serving_quantity")));
    if (grams < 1) grams = planCut(product.value(QLatin1String("package_weight")));
    if (grams < 1) grams = 100;
    OffFood food;
    food.name = scan_reply::textOr(scan_reply::firstOf(product, {"name", "product_name"}), AppLang::t(QStringLiteral("Prodotto")));
    food.brand = scan_reply::textOr(scan_reply::firstOf(product, {"brand", "brands"}), QString());
    food.kcal100 = scanNumber(scan_reply::firstOf(per100, {"cals", "calories", "energy_kcal"}));
    food.protein100 = scanNumber(scan_reply::firstOf(per100, {"protein", "proteins"}));
    food.carbs100 = scanNumber(scan_reply::firstOf(per100, {"carbs", "carbohydrates"}));
    food.fat100 = scanNumber(scan_reply::firstOf(per100, {"fat", "fats"}));
    // The picker lets the user correct the amount before anything is saved.
    co_await _onFoodTap(food, grams);
}

// Opens the typed form above this sheet for the same day, slot and alternative. The form closes
// itself after saving and then calls onSaved, which closes this sheet too.
QCoro::Task<void> PlanAddSheet::openManual() {
    QPointer<PlanAddSheet> self(this);
    core::ProviderContainer* c = &m_container;
    // The container is captured apart from the sheet, because the plan still has to be refreshed
    // when self has become null.
    std::function<void()> onSaved = [self, c] {
        if (!c->isDisposed()) c->invalidate(weeklyMealPlanProvider);
        if (self) OverlayRoute::pop(self);
    };
    co_await showAddMealToPlanSheet(this, *c, m_day, onSaved, m_alternative, m_type);
}

// --- by hand ----------------------------------------------------------------------------------

ManualPlanMealSheet::~ManualPlanMealSheet() { *m_alive = false; }

// Lays out the typed form. The day, slot and alternative are set in the initialiser list because
// title() reads them while the header is being built.
ManualPlanMealSheet::ManualPlanMealSheet(core::ProviderContainer& container, int dayOfWeek, int alternativeIndex, QString mealType,
                                         std::function<void()> onSaved, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)), m_day(dayOfWeek), m_alternative(alternativeIndex),
      m_type(std::move(mealType)), m_onSaved(std::move(onSaved)) {
    setObjectName(QStringLiteral("manualPlanMeal"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(24), px(12), px(24), px(24));
    column->setSpacing(px(10));
    if (!meal_sheet::wideWindow(this)) column->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
    column->addWidget(meal_sheet::header(title(), [this] { OverlayRoute::pop(this); }));
    m_name = meal_sheet::field(AppLang::t(QStringLiteral("Nome pasto (es. Yogurt greco con frutta)")));
    m_name->setObjectName(QStringLiteral("manualName"));
    m_nameMissing = meal_sheet::nameMissingMark();
    // textEdited fires for the user's typing, not for text set by code, so the missing-name mark
    // goes away with the first correction.
    connect(m_name, &QLineEdit::textEdited, this, [this] { meal_sheet::showNameMissing(m_name, m_nameMissing, false); });
    m_ingredients = meal_sheet::field(AppLang::t(QStringLiteral("Ingredienti (es. 150g yogurt, 30g granola)")));
    m_ingredients->setObjectName(QStringLiteral("manualIngredients"));
    column->addWidget(m_name);
    column->addWidget(m_nameMissing);
    column->addWidget(m_ingredients);
    m_kcal = meal_sheet::field(QStringLiteral("Kcal"));
    m_kcal->setObjectName(QStringLiteral("manualKcal"));
    m_pro = meal_sheet::field(AppLang::t(QStringLiteral("Pro (g)")));
    m_pro->setObjectName(QStringLiteral("manualProtein"));
    m_carbs = meal_sheet::field(AppLang::t(QStringLiteral("Carbo (g)")));
    m_carbs->setObjectName(QStringLiteral("manualCarbs"));
    m_fat = meal_sheet::field(AppLang::t(QStringLiteral("Grassi (g)")));
    m_fat->setObjectName(QStringLiteral("manualFat"));
    auto* numbers = new QHBoxLayout();
    numbers->setSpacing(px(8));
    for (QLineEdit* f : {m_kcal, m_pro, m_carbs, m_fat}) {
        // The hint shapes the on-screen keyboard but doesn't check the input; add() does the
        // conversion to whole numbers.
        f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        numbers->addWidget(f, 1);
    }
    column->addLayout(numbers);
    m_addButton = new AppActionButton(AppLang::t(QStringLiteral("Aggiungi")), [this] { platform::runDetached(add()); },
                                      AppActionVariant::primary);
    m_addButton->setObjectName(QStringLiteral("manualAdd"));
    column->addWidget(m_addButton);
}

// An alternative index below 1 means the day's first choice, so the title names the day. From 1 on
// it names the slot the alternative belongs to.
QString ManualPlanMealSheet::title() const {
    if (m_alternative < 1)
        return AppLang::t(QStringLiteral("Aggiungi pasto — {d}")).replace(QStringLiteral("{d}"), meal_plan::fullDayName(m_day));
    return AppLang::t(QStringLiteral("Aggiungi alternativa — {m}")).replace(QStringLiteral("{m}"), meal_plan::mealLabel(m_type));
}

QCoro::Task<void> ManualPlanMealSheet::add() {
    // Ignores a second press while a save is running. There is no wait between this test and
    // setting m_saving, so two presses can't both get through.
    if (m_saving) co_return;
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        meal_sheet::showNameMissing(m_name, m_nameMissing, true);
        co_return;
    }
    // A field that gives no whole number counts as 0, so a name alone is enough to add a meal.
    const int kcal = meal_sheet::wholeOr(m_kcal->text(), 0);
    const int pro = meal_sheet::wholeOr(m_pro->text(), 0);
    const int carbs = meal_sheet::wholeOr(m_carbs->text(), 0);
    const int fat = meal_sheet::wholeOr(m_fat->text(), 0);
    const QString description = m_ingredients->text().trimmed();
    // What is needed after the wait is copied to locals first. That includes the callback, since
    // m_onSaved is destroyed with the sheet.
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    const std::shared_ptr<ClientService> service = c->read(clientServiceProvider);
    const std::function<void()> onSaved = m_onSaved;
    m_saving = true;
    m_addButton->setBusy(true);
    std::exception_ptr failure;
    try {
        // Same argument order as in _saveAndClose, with the ingredients added at the end as the
        // description; it may be empty.
        co_await service->addMealToPlan(kcal, carbs, m_day, fat, name, m_type, pro, m_alternative, description);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The form stays open with what was typed.
        if (!*alive) co_return;
        // Both the flag and the busy button are reset, otherwise the form would stay open but
        // refuse another try. After a success they are left set, because the sheet is closing.
        m_saving = false;
        m_addButton->setBusy(false);
        showAppToast(this, planErrorText(failure), ToastOptions::errorIf(true));
        co_return;
    }
    // The order matters: refresh the plan, close this form, then tell the opener, which may close
    // the sheet underneath. The callback runs even if the form is already gone, as the meal is
    // stored either way.
    if (!c->isDisposed()) c->invalidate(weeklyMealPlanProvider);
    if (*alive) OverlayRoute::pop(this, QVariant(true));
    if (onSaved) onSaved();
}
