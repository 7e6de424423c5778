/*
 * Runs a three-step meal entry: collect foods, choose the meal they belong to, then confirm and
 * log them one after another. The sheet's members hold the state, and rebuild() replaces the shown
 * page with a new one made from them. Foods come from the chips of recent meals or from
 * PendingMealForm, a dialog whose answer travels back as a map and is turned into a PendingMeal
 * again. Loading, dialogs and saving are coroutines that may outlive the sheet, so each shares a
 * flag that the destructor clears and tests it before touching members again. While a submission
 * runs, the busy mark refuses changes to the list and steps back.
 */
#include "widgets/diet/add_meals_wizard.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/client_profile.h"
#include "models/meal_plan.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/diet_notifier.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/diet/diet_step_bar.h"
#include "widgets/diet/diet_wizard_footer.h"
#include "widgets/diet/meal_sheet_kit.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/sheet_drag_handle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Turns a JSON number into whole units by cutting toward zero: 249.8 gives 249 and -3.7 gives -3.
// A missing value, a null, a number kept as text, NaN or infinity gives 0, so one odd field
// doesn't stop a recent meal from being used.
int wizardCut(const QJsonValue& v) {
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return 0;
    return json::clampToInt(std::trunc(v.toDouble()));
}

// A card that runs its action on a click; the chosen one in the accent.
meal_sheet::TapSurface* wizardTapCard(bool selected, std::function<void()> onTap) {
    meal_sheet::TapLook look;
    look.radius = 14;
    look.fill = selected ? AppColors::primary() : ClientColors::fg(0.04);
    // Only the fill is thinned to 12% accent; the border below takes the accent at full strength,
    // so the chosen card stands out by its edge while its text stays readable.
    if (selected) look.fill.setAlphaF(0.12);
    look.border = selected ? AppColors::primary() : ClientColors::fg(0.08);
    look.borderWidth = selected ? 1.2 : 1;
    auto* card = new meal_sheet::TapSurface(std::move(onTap), look);
    card->setSelected(selected);
    return card;
}

// Takes over the given layout, and with it the widgets it holds, which become children of the new
// box.
QWidget* wizardTint(QLayout* content) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("wizardTint"));
    // A plain QWidget needs this attribute to be sure of painting a style sheet background.
    box->setAttribute(Qt::WA_StyledBackground, true);
    QColor tint = AppColors::primary();
    tint.setAlphaF(ClientColors::isLight() ? 0.08 : 0.14);
    // The selector names this one object, so the tint and the rounding don't spread to the labels
    // and icons inside. HexArgb keeps the alpha set above; the default colour name would drop it
    // and give a solid block.
    box->setStyleSheet(QStringLiteral("#wizardTint { background: %1; border-radius: %2px; }").arg(tint.name(QColor::HexArgb)).arg(px(14)));
    box->setLayout(content);
    return box;
}

}  // namespace

// --- the pending food ------------------------------------------------------------------

QVariantMap PendingMeal::toMap() const {
    // The form hands its answer over as a QVariant, so the food crosses the dialog as a map. The
    // keys here and in fromMap must stay the same: a key that doesn't match is read back as 0 or
    // as an empty name, without an error.
    return {{QStringLiteral("name"), name},       {QStringLiteral("grams"), grams}, {QStringLiteral("calories"), calories},
            {QStringLiteral("protein"), protein}, {QStringLiteral("carbs"), carbs}, {QStringLiteral("fat"), fat}};
}

// Filled by position, so the order of these values must follow the member order of PendingMeal;
// swapping two numbers would still compile.
PendingMeal PendingMeal::fromMap(const QVariantMap& m) {
    return {m.value(QStringLiteral("name")).toString(),    m.value(QStringLiteral("grams")).toInt(),
            m.value(QStringLiteral("calories")).toInt(), m.value(QStringLiteral("protein")).toInt(),
            m.value(QStringLiteral("carbs")).toInt(),    m.value(QStringLiteral("fat")).toInt()};
}

// One form serves both uses: without an initial food it adds, with one it edits, and that choice
// sets the title, the field contents and the caption of the save button. It never touches the
// wizard's list; the result leaves only through OverlayRoute::pop.
PendingMealForm::PendingMealForm(std::optional<PendingMeal> initial, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pendingMealForm"));
    setFixedWidth(px(360));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(18), px(20), px(16));
    column->setSpacing(px(10));
    column->addWidget(ui::text(initial ? AppLang::t(QStringLiteral("Modifica alimento")) : AppLang::t(QStringLiteral("Aggiungi alimento")),
                               ui::TextStyle::of(17, 800, ClientColors::textPrimary())));
    const auto number = [](const std::optional<int>& v) { return v ? QString::number(*v) : QString(); };
    m_nameC = meal_sheet::field(QString(), initial ? initial->name : QString());
    m_nameC->setObjectName(QStringLiteral("pendingName"));
    m_nameMissing = meal_sheet::nameMissingMark();
    column->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Nome")), m_nameC));
    column->addWidget(m_nameMissing);
    // textEdited fires only for the user's typing, so the missing-name mark goes away with the
    // first keystroke after a refused save.
    connect(m_nameC, &QLineEdit::textEdited, this, [this] { meal_sheet::showNameMissing(m_nameC, m_nameMissing, false); });
    // A new food starts at 100 g while its other number fields start empty, which _save turns into
    // 0.
    m_gramsC = meal_sheet::field(QString(), initial ? QString::number(initial->grams) : QStringLiteral("100"));
    m_gramsC->setObjectName(QStringLiteral("pendingGrams"));
    m_calsC = meal_sheet::field(QString(), initial ? number(initial->calories) : QString());
    m_calsC->setObjectName(QStringLiteral("pendingKcal"));
    m_proC = meal_sheet::field(QString(), initial ? number(initial->protein) : QString());
    m_proC->setObjectName(QStringLiteral("pendingProtein"));
    m_carbsC = meal_sheet::field(QString(), initial ? number(initial->carbs) : QString());
    m_carbsC->setObjectName(QStringLiteral("pendingCarbs"));
    m_fatC = meal_sheet::field(QString(), initial ? number(initial->fat) : QString());
    m_fatC->setObjectName(QStringLiteral("pendingFat"));
    // Just a hint for on-screen keyboards. A hardware keyboard can still enter letters, which is
    // why _save reads each number with a fallback.
    for (QLineEdit* f : {m_gramsC, m_calsC, m_proC, m_carbsC, m_fatC}) f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* first = new QHBoxLayout();
    first->setSpacing(px(10));
    first->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Grammi")), m_gramsC), 1);
    first->addWidget(meal_sheet::labelled(QStringLiteral("Kcal"), m_calsC), 1);
    column->addLayout(first);
    auto* second = new QHBoxLayout();
    second->setSpacing(px(10));
    second->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("P (g)")), m_proC), 1);
    second->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("C (g)")), m_carbsC), 1);
    second->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("G (g)")), m_fatC), 1);
    column->addLayout(second);
    column->addSpacing(px(6));
    auto* buttons = new QHBoxLayout();
    // Pops without a value, which the waiting coroutine sees as an empty answer and leaves the
    // list alone.
    auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [this] { OverlayRoute::pop(this); });
    cancel->setObjectName(QStringLiteral("pendingCancel"));
    auto* save = new AppActionButton(initial ? AppLang::t(QStringLiteral("Salva")) : AppLang::t(QStringLiteral("Aggiungi")), [this] {
        // The dialog closes only when _save returns a food; a refused save keeps it open with the
        // typed values in place.
        if (const std::optional<PendingMeal> meal = _save()) OverlayRoute::pop(this, QVariant(meal->toMap()));
    }, AppActionVariant::primary);
    save->setObjectName(QStringLiteral("pendingSave"));
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(save);
    column->addLayout(buttons);
}

// Checks and reads the fields without closing anything. The name is the only field that can
// refuse: a text of blanks is trimmed to nothing, shows the mark and returns nullopt. Numbers
// never block, since each has a fallback: 100 for the grams, the same as a new form shows, and 0
// for the energy and the macros.
std::optional<PendingMeal> PendingMealForm::_save() {
    const QString name = m_nameC->text().trimmed();
    if (name.isEmpty()) {
        meal_sheet::showNameMissing(m_nameC, m_nameMissing, true);
        return std::nullopt;
    }
    return PendingMeal{name,
                       meal_sheet::wholeOr(m_gramsC->text(), 100),
                       meal_sheet::wholeOr(m_calsC->text(), 0),
                       meal_sheet::wholeOr(m_proC->text(), 0),
                       meal_sheet::wholeOr(m_carbsC->text(), 0),
                       meal_sheet::wholeOr(m_fatC->text(), 0)};
}

// --- the wizard -----------------------------------------------------------------------------

const QList<std::pair<QString, QString>>& AddMealsWizardSheet::mealTypeTable() {
    // Pairs each stored key with its shown label. The key goes to the log and the label to the
    // screen, and they needn't look alike: spuntino_pomeriggio is shown as Merenda. Being static,
    // the table is built once and the returned reference stays valid.
    static const QList<std::pair<QString, QString>> table{
        {QStringLiteral("colazione"), QStringLiteral("Colazione")},
        {QStringLiteral("spuntino_mattina"), QStringLiteral("Spuntino Mattina")},
        {QStringLiteral("pre_pranzo"), QStringLiteral("Pre Pranzo")},
        {QStringLiteral("pranzo"), QStringLiteral("Pranzo")},
        {QStringLiteral("pre_merenda"), QStringLiteral("Pre Merenda")},
        {QStringLiteral("spuntino_pomeriggio"), QStringLiteral("Merenda")},
        {QStringLiteral("cena"), QStringLiteral("Cena")},
        {QStringLiteral("spuntino_sera"), QStringLiteral("Spuntino Sera")}};
    return table;
}

// The slots for a number of meals a day come from meal_plan, in its order; the table above only
// supplies labels. A new slot key there needs a row in the table to get a readable name.
QStringList AddMealsWizardSheet::visibleKeysFor(int mealsPerDay) {
    QStringList keys;
    for (const meal_plan::SlotChoice& s : meal_plan::slotsForFrequency(mealsPerDay)) keys << s.key;
    return keys;
}

QString AddMealsWizardSheet::labelFor(const QString& key) {
    for (const auto& [k, label] : mealTypeTable())
        if (k == key) return label;
    // A key without a row is shown as it is, so a slot unknown to the table still has a caption.
    return key;
}

AddMealsWizardSheet::AddMealsWizardSheet(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)) {
    setObjectName(QStringLiteral("addMealsWizard"));
    setMinimumHeight(px(480));
    m_frame = new QVBoxLayout(this);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSpacing(0);
    // The profile's meal frequency decides which cards the second step offers, so a profile that
    // arrives or changes while that step is open must redraw it. The other steps don't read it.
    // The zero timer moves the rebuild out of the provider's notification, and with the sheet as
    // its context it is dropped if the sheet dies first.
    container.listen(clientDataProvider, this, [this](const core::AsyncValue<ClientProfile>&) {
        if (m_step == 1) QTimer::singleShot(0, this, [this] { rebuild(); });
    });
    // The first page is shown before the recent meals are asked for, so the user can add foods by
    // hand while they load.
    rebuild();
    platform::runDetached(_loadRecents());
}

// Coroutines still waiting hold their own shared pointer to this flag, so they can read it after
// the sheet is gone and learn that they must not use it.
AddMealsWizardSheet::~AddMealsWizardSheet() { *m_alive = false; }

// Reads the profile anew for each build. While it has no value, the frequency stays empty and
// meal_plan::mealsPerDay settles the count for that case.
QStringList AddMealsWizardSheet::visibleMealTypes() const {
    std::optional<QString> frequency;
    const core::AsyncValue<ClientProfile> profile = m_container.read(clientDataProvider);
    if (profile.hasValue()) frequency = profile.value().mealFrequency;
    return visibleKeysFor(meal_plan::mealsPerDay(frequency));
}

// Gates the forward button: the first step needs at least one food, the second a chosen meal, and
// the last has nothing more to ask. rebuild() reads it once for each page, so whatever changes one
// of these conditions must rebuild.
bool AddMealsWizardSheet::_canGoNext() const {
    if (m_step == 0) return !m_pending.isEmpty();
    if (m_step == 1) return m_type.has_value();
    return true;
}

void AddMealsWizardSheet::goTo(int step) {
    // Going back during a submission would open the food list for editing while its items are
    // being sent.
    if (m_busy && step < m_step) return;
    // Keeps the step a valid index for the titles in rebuild(): goTo(3) stays on 2 and goTo(-1) on
    // 0.
    m_step = std::clamp(step, 0, 2);
    rebuild();
}

// Tapping the chosen card again keeps it chosen; no tap returns to having no meal.
void AddMealsWizardSheet::chooseType(const QString& key) {
    m_type = key;
    rebuild();
}

void AddMealsWizardSheet::addPending(const PendingMeal& meal) {
    // A submission ends by replacing the list with the foods that failed, so one added meanwhile
    // would vanish unsent. Chips and a dialog that closes late both come through this check.
    if (m_busy) return;
    m_pending.append(meal);
    rebuild();
}

// Turns a stored meal into a pending food. A missing or null name becomes Pasto, the weight is set
// to 100 g, and the energy and macros are taken over unscaled, cut to whole numbers: 249.8 kcal
// becomes 249.
void AddMealsWizardSheet::_addFromRecent(const QJsonObject& meal) {
    const QJsonValue name = meal.value(QLatin1String("meal_name"));
    addPending(PendingMeal{name.isUndefined() || name.isNull() ? QStringLiteral("Pasto") : json::textOf(name), 100,
                           wizardCut(meal.value(QLatin1String("calories"))), wizardCut(meal.value(QLatin1String("protein"))),
                           wizardCut(meal.value(QLatin1String("carbs"))), wizardCut(meal.value(QLatin1String("fat")))});
}

void AddMealsWizardSheet::_removeFood(int index) {
    if (m_busy || index < 0 || index >= m_pending.size()) return;
    m_pending.removeAt(index);
    // The click comes from a button on the very page that rebuild() discards, so the food leaves
    // the list now and the page is replaced once the click handler has returned.
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

// Waits for the dialog and appends its answer. The flag is copied into the coroutine beforehand
// because reading m_alive through a destroyed sheet would itself be invalid.
QCoro::Task<void> AddMealsWizardSheet::_addFood() {
    const std::shared_ptr<bool> alive = m_alive;
    std::function<QWidget*(const DialogRoute<QVariantMap>&)> build = [](const DialogRoute<QVariantMap>&) {
        return new PendingMealForm(std::nullopt);
    };
    const std::optional<QVariantMap> answer = co_await showAppDialogBox<QVariantMap>(this, build);
    // The flag has to be tested first, before any member is used. An empty answer means the dialog
    // was left without saving.
    if (!*alive || !answer) co_return;
    addPending(PendingMeal::fromMap(*answer));
}

QCoro::Task<void> AddMealsWizardSheet::_editFood(int index) {
    if (m_busy || index < 0 || index >= m_pending.size()) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    // Copied rather than referenced: the list can change while the dialog is open, and the builder
    // captures its own copy too.
    const PendingMeal initial = m_pending.at(index);
    std::function<QWidget*(const DialogRoute<QVariantMap>&)> build = [initial](const DialogRoute<QVariantMap>&) {
        return new PendingMealForm(initial);
    };
    const std::optional<QVariantMap> answer = co_await showAppDialogBox<QVariantMap>(this, build);
    // The checks from the top are repeated because the wait may have been long: a submission may
    // have started, or the list may have become shorter than this index.
    if (!*alive || !answer || m_busy || index >= m_pending.size()) co_return;
    m_pending[index] = PendingMeal::fromMap(*answer);
    rebuild();
}

// Started once by the constructor. Until it ends m_recents holds no value; afterwards it holds a
// list, possibly an empty one, and the first step shows the strip only for a list with entries.
QCoro::Task<void> AddMealsWizardSheet::_loadRecents() {
    const std::shared_ptr<bool> alive = m_alive;
    // The coroutine keeps its own share of the service, so the object lives through the wait even
    // if the provider lets go of it.
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QList<QJsonObject> recents;
    try {
        recents = co_await service->getRecentMeals();
    } catch (...) {
        // Recent meals are only a shortcut, so a failed load counts as having none and the user
        // sees no error.
        recents.clear();
    }
    if (!*alive) co_return;
    m_recents = recents;
    // Only the first step shows the chips; on another step the stored list is simply used when the
    // user goes back.
    if (m_step == 0) rebuild();
}

// Sends the foods in order, each waiting for the one before, and keeps those that failed for
// another try. With three foods of which the second returns no id, saved is true, false, true; the
// list shrinks to that second food, the toast uses the singular, and confirming again sends just
// that one, so the other two aren't logged twice.
QCoro::Task<void> AddMealsWizardSheet::_submitAll() {
    if (m_busy || !m_type) co_return;
    // Set before the first wait, so a second click on confirm returns at the check above. The
    // rebuild then shows the footer as busy and takes its back action away.
    m_busy = true;
    rebuild();
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    DietNotifier& notifier = c->notifier(dietNotifierProvider);
    // The loop works on copies of the list and the meal key and reads no member, so it doesn't
    // depend on the sheet still being there between two saves.
    const QList<PendingMeal> sending = m_pending;  // unchanged while busy
    const QString type = *m_type;
    QList<bool> saved;
    for (const PendingMeal& m : sending) {
        // An id means the food was logged; no id marks it as failed, and the loop goes on with the
        // rest.
        const std::optional<int> id = co_await notifier.logMeal(m.name, type, m.calories, m.protein, m.carbs, m.fat);
        saved.append(id.has_value());
    }
    // From here on members are used again, so a sheet closed during the saving ends the work
    // without a pop or a toast.
    if (!*alive) co_return;
    QList<PendingMeal> left;
    // saved has one entry for each sent food in the same order, so the index links the two lists.
    for (int i = 0; i < int(sending.size()); ++i)
        if (!saved.at(i)) left.append(sending.at(i));
    if (left.isEmpty()) {
        // Whoever opened the sheet gets true only when no food is left unsaved; the header's close
        // action pops without a value.
        OverlayRoute::pop(this, QVariant(true));
        co_return;
    }
    m_pending = left;
    // Must be cleared before the rebuild, or the page would come back with a busy footer and no
    // way to go back.
    m_busy = false;
    rebuild();
    const int failed = int(left.size());
    showAppToast(this, failed == 1 ? AppLang::t(QStringLiteral("Pasto non salvato. Riprova."))
                                   : AppLang::t(QStringLiteral("{n} pasti non salvati. Riprova.")).replace(QStringLiteral("{n}"), QString::number(failed)), ToastOptions::errorIf(true));
}

// Builds the page for the current step from scratch: header and step bar on top, the step's body,
// and the footer. Nothing kept only in a page's widgets survives this call, so whatever must last
// belongs in a member.
void AddMealsWizardSheet::rebuild() {
    if (m_shown) ui::discard(m_shown);
    m_shown = new QWidget();
    m_shown->setObjectName(QStringLiteral("addMealsStep") + QString::number(m_step));
    auto* column = new QVBoxLayout(m_shown);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QVBoxLayout();
    top->setContentsMargins(px(20), px(10), px(20), px(12));
    top->setSpacing(px(12));
    // The drag handle appears only when the window doesn't count as wide.
    if (!meal_sheet::wideWindow(this)) top->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
    static const QStringList titles{QStringLiteral("Cosa hai mangiato?"), QStringLiteral("Dove vuoi mettere questi pasti?"),
                                    QStringLiteral("Resoconto")};
    // The title is picked by the step, which counts from 0 while the user sees it from 1: step 1
    // reads as Passaggio 2 di 3.
    top->addWidget(meal_sheet::header(AppLang::t(titles.at(m_step)), [this] { OverlayRoute::pop(this); },
                                      AppLang::t(QStringLiteral("Passaggio {n} di 3")).replace(QStringLiteral("{n}"), QString::number(m_step + 1))));
    top->addWidget(new DietStepBar(m_step, 3, 6));
    column->addLayout(top);
    QWidget* body = m_step == 0 ? buildStepFoods() : (m_step == 1 ? buildStepWhen() : buildStepSummary());
    // The body takes the stretch and scrolls, so the header and the footer stay in place however
    // many foods there are.
    column->addWidget(meal_sheet::scroll(body, QStringLiteral("addMealsBody")), 1);
    // An action that isn't allowed is passed to the footer as an empty function: back on the first
    // step or while busy, next while _canGoNext() says no.
    std::function<void()> back;
    if (m_step >= 1 && !m_busy) back = [this] { goTo(m_step - 1); };
    std::function<void()> next;
    if (_canGoNext()) {
        if (m_step < 2) next = [this] { goTo(m_step + 1); };
        else next = [this] { platform::runDetached(_submitAll()); };
    }
    column->addWidget(dietWizardFooter(m_step == 2 ? AppLang::t(QStringLiteral("Conferma e registra")) : AppLang::t(QStringLiteral("Avanti")),
                                       back, next, m_busy));
    m_frame->addWidget(m_shown);
}

QWidget* AddMealsWizardSheet::buildStepFoods() {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(px(20), px(4), px(20), px(16));
    column->setSpacing(px(10));
    // Tests both that loading has ended and that it found something; in either other case the
    // strip, its heading and the line below are left out.
    if (m_recents && !m_recents->isEmpty()) {
        auto* heading = new QHBoxLayout();
        heading->setSpacing(px(6));
        heading->addWidget(ui::text(AppLang::t(QStringLiteral("Recenti")), ui::TextStyle::of(13, 800, ClientColors::textPrimary())));
        heading->addWidget(ui::text(AppLang::t(QStringLiteral("· tocca per aggiungere")), ui::TextStyle::of(12, 500, ClientColors::textTertiary())));
        heading->addStretch(1);
        column->addLayout(heading);
        auto* chips = new QWidget();
        auto* row = new QHBoxLayout(chips);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(px(8));
        for (const QJsonObject& recent : *m_recents) {
            // Captures the meal by value, since the tap comes long after this loop and its
            // reference are gone.
            auto* chip = wizardTapCard(false, [this, recent] { _addFromRecent(recent); });
            chip->setObjectName(QStringLiteral("addMealsRecent"));
            chip->setProperty("mealName", recent.value(QLatin1String("meal_name")).toVariant());
            chip->setFixedHeight(px(56));
            auto* box = new QVBoxLayout(chip);
            box->setContentsMargins(px(12), px(6), px(12), px(6));
            box->setSpacing(px(1));
            const QJsonValue n = recent.value(QLatin1String("meal_name"));
            auto* name = ui::text(n.isUndefined() || n.isNull() ? QString() : json::textOf(n), ui::TextStyle::of(12.5, 700, ClientColors::textPrimary()));
            name->setMaximumWidth(px(140));
            // The maximum width alone would cut a long name off hard; eliding the text to the same
            // 140 ends it with dots instead.
            name->setText(name->fontMetrics().elidedText(name->text(), Qt::ElideRight, px(140)));
            box->addWidget(name);
            box->addWidget(ui::text(QString::number(wizardCut(recent.value(QLatin1String("calories")))) + QStringLiteral(" kcal"),
                                    ui::TextStyle::of(11.5, 600, AppColors::primary())));
            row->addWidget(chip);
        }
        row->addStretch(1);
        auto* strip = new QScrollArea();
        strip->setFrameShape(QFrame::NoFrame);
        strip->setWidgetResizable(true);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The strip scrolls sideways only. Its 72 of height leaves 16 beyond the 56 of a chip,
        // where a horizontal scroll bar can appear.
        strip->setFixedHeight(px(72));
        strip->setWidget(chips);
        ui::clearScrollArea(strip);
        column->addWidget(strip);
        column->addWidget(ui::hairline());
    }
    if (m_pending.isEmpty()) {
        auto* none = ui::text(AppLang::t(QStringLiteral("Nessun alimento aggiunto")), ui::TextStyle::of(13, 500, ClientColors::textTertiary()));
        none->setObjectName(QStringLiteral("addMealsEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(px(60));
        column->addWidget(none);
    }
    for (int i = 0; i < int(m_pending.size()); ++i) {
        const PendingMeal& m = m_pending.at(i);
        auto* row = new QWidget();
        row->setObjectName(QStringLiteral("addMealsFood"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(px(12), px(8), px(6), px(8));
        line->setSpacing(px(6));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        auto* name = ui::text(m.name, ui::TextStyle::of(13.5, 700, ClientColors::textPrimary()));
        texts->addWidget(name);
        // Reads like 150 g · 200 kcal · P10 C20 G5, with whole numbers throughout.
        auto* detail = ui::text(QString::number(m.grams) + QStringLiteral(" g · ") + QString::number(m.calories) + QStringLiteral(" kcal · P") +
                                    QString::number(m.protein) + QStringLiteral(" C") + QString::number(m.carbs) + QStringLiteral(" G") +
                                    QString::number(m.fat),
                                ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()));
        detail->setObjectName(QStringLiteral("addMealsFoodLine"));
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        // The buttons remember the row's position, not the food. That position holds only for the
        // list as it was when this page was built, so any change to m_pending has to be followed
        // by a rebuild.
        auto* edit = new AppActionIconButton(AppIcons::pen, [this, i] { platform::runDetached(_editFood(i)); }, AppIconButtonLook{false, true, false});
        edit->setObjectName(QStringLiteral("addMealsEdit"));
        edit->setTip(AppLang::t(QStringLiteral("Modifica")));
        auto* remove = new AppActionIconButton(AppIcons::trash, [this, i] { _removeFood(i); }, AppIconButtonLook{false, true, true});
        remove->setObjectName(QStringLiteral("addMealsRemove"));
        remove->setTip(AppLang::t(QStringLiteral("Elimina")));
        line->addWidget(edit);
        line->addWidget(remove);
        row->setAttribute(Qt::WA_StyledBackground, true);
        row->setStyleSheet(QStringLiteral("#addMealsFood { background: %1; border-radius: %2px; }")
                               .arg(ClientColors::fg(0.04).name(QColor::HexArgb))
                               .arg(px(12)));
        column->addWidget(row);
    }
    auto* add = new AppActionButton(m_pending.isEmpty() ? AppLang::t(QStringLiteral("Aggiungi alimento"))
                                                        : AppLang::t(QStringLiteral("Aggiungi altro alimento")),
                                    [this] { platform::runDetached(_addFood()); });
    add->setIcon(AppIcons::add);
    add->setObjectName(QStringLiteral("addMealsAddFood"));
    if (m_busy) add->setEnabledOverride(false);
    column->addWidget(add);
    column->addStretch(1);
    return body;
}

QWidget* AddMealsWizardSheet::buildStepWhen() {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(px(20), px(4), px(20), px(16));
    column->setSpacing(px(10));
    int kcal = 0;
    for (const PendingMeal& m : m_pending) kcal += m.calories;
    const int n = int(m_pending.size());
    auto* tintRow = new QHBoxLayout();
    tintRow->setContentsMargins(px(14), px(12), px(14), px(12));
    tintRow->setSpacing(px(10));
    tintRow->addWidget(new AppGlyphIcon(AppIcons::salad, 18, AppColors::primary()));
    // The text is looked up with its placeholder still in it and the number goes in afterwards,
    // because the translation is found by that fixed text. Two foods of 200 and 350 kcal read as 2
    // alimenti · 550 kcal totali.
    auto* count = ui::text((n == 1 ? AppLang::t(QStringLiteral("1 alimento"))
                                    : AppLang::t(QStringLiteral("{n} alimenti")).replace(QStringLiteral("{n}"), QString::number(n))) +
                               QStringLiteral(" · ") +
                               AppLang::t(QStringLiteral("{k} kcal totali")).replace(QStringLiteral("{k}"), QString::number(kcal)),
                           ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
    count->setObjectName(QStringLiteral("addMealsCount"));
    tintRow->addWidget(count, 1);
    column->addWidget(wizardTint(tintRow));
    column->addWidget(ui::text(AppLang::t(QStringLiteral("Seleziona il pasto a cui assegnarli:")),
                               ui::TextStyle::of(13, 600, ClientColors::textSecondary())));
    for (const QString& key : visibleMealTypes()) {
        // An optional without a value equals no key, so no card is marked until the user picks
        // one.
        const bool selected = m_type == key;
        auto* card = wizardTapCard(selected, [this, key] { chooseType(key); });
        card->setObjectName(QStringLiteral("addMealsType-") + key);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(px(14), px(12), px(14), px(12));
        row->setSpacing(px(10));
        row->addWidget(new AppGlyphIcon(selected ? AppIcons::tickCircle : AppIcons::circle, 18,
                                        selected ? AppColors::primary() : ClientColors::textTertiary()));
        row->addWidget(new AppGlyphIcon(meal_plan::slotIcon(key), 18, meal_plan::slotColor(key)));
        row->addWidget(ui::text(labelFor(key), ui::TextStyle::of(14, 700, selected ? AppColors::primary() : ClientColors::textPrimary())), 1);
        column->addWidget(card);
    }
    column->addStretch(1);
    return body;
}

// Recomputes its totals from m_pending on each build. After a partly failed submission it
// therefore lists and sums only the foods still to be sent.
QWidget* AddMealsWizardSheet::buildStepSummary() {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(px(20), px(4), px(20), px(16));
    column->setSpacing(px(10));
    int kcal = 0, pro = 0, carbs = 0, fat = 0;
    for (const PendingMeal& m : m_pending) {
        kcal += m.calories;
        pro += m.protein;
        carbs += m.carbs;
        fat += m.fat;
    }
    // Without a chosen meal the label stays empty and the heading below drops its icon, since both
    // need a key.
    const QString label = m_type ? labelFor(*m_type) : QString();
    auto* heading = new QHBoxLayout();
    heading->setSpacing(px(8));
    if (m_type) heading->addWidget(new AppGlyphIcon(meal_plan::slotIcon(*m_type), 18, AppColors::primary()));
    heading->addWidget(ui::text(label.toUpper(), ui::TextStyle::of(12.5, 900, ClientColors::textPrimary())), 1);
    heading->addWidget(ui::text(QString::number(kcal) + QStringLiteral(" kcal"), ui::TextStyle::of(13, 800, AppColors::primary())));
    column->addLayout(heading);
    for (const PendingMeal& m : m_pending) {
        auto* card = new QWidget();
        card->setObjectName(QStringLiteral("addMealsSummaryFood"));
        card->setAttribute(Qt::WA_StyledBackground, true);
        card->setStyleSheet(QStringLiteral("#addMealsSummaryFood { background: %1; border-radius: %2px; }")
                                .arg(ClientColors::fg(0.04).name(QColor::HexArgb))
                                .arg(px(12)));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(px(12), px(10), px(12), px(10));
        auto* left = new QVBoxLayout();
        left->setSpacing(px(2));
        left->addWidget(ui::text(m.name, ui::TextStyle::of(13.5, 700, ClientColors::textPrimary())));
        left->addWidget(ui::text(QString::number(m.grams) + QStringLiteral(" g"), ui::TextStyle::of(11.5, 500, ClientColors::textTertiary())));
        row->addLayout(left, 1);
        auto* right = new QVBoxLayout();
        right->setSpacing(px(2));
        auto* k = ui::text(QString::number(m.calories) + QStringLiteral(" kcal"), ui::TextStyle::of(13, 800, ClientColors::textPrimary()));
        k->setAlignment(Qt::AlignRight);
        right->addWidget(k);
        auto* macros = ui::text(QStringLiteral("P") + QString::number(m.protein) + QStringLiteral(" · C") + QString::number(m.carbs) +
                                    QStringLiteral(" · G") + QString::number(m.fat),
                                ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()));
        macros->setAlignment(Qt::AlignRight);
        right->addWidget(macros);
        row->addLayout(right);
        column->addWidget(card);
    }
    auto* total = new QVBoxLayout();
    total->setContentsMargins(px(16), px(14), px(16), px(14));
    total->setSpacing(px(4));
    total->addWidget(ui::text(AppLang::t(QStringLiteral("Totale {m}")).replace(QStringLiteral("{m}"), label),
                              ui::TextStyle::of(12.5, 700, ClientColors::textSecondary())));
    auto* big = ui::text(QString::number(kcal) + QStringLiteral(" kcal"), ui::TextStyle::of(24, 900, AppColors::primary()));
    big->setObjectName(QStringLiteral("addMealsTotal"));
    total->addWidget(big);
    // Sums each macro over the foods: P10 C20 G5 and P5 C30 G2 give P15g · C50g · G7g.
    total->addWidget(ui::text(QStringLiteral("P") + QString::number(pro) + QStringLiteral("g · C") + QString::number(carbs) +
                                  QStringLiteral("g · G") + QString::number(fat) + QStringLiteral("g"),
                              ui::TextStyle::of(12.5, 600, ClientColors::textSecondary())));
    column->addWidget(wizardTint(total));
    column->addStretch(1);
    return body;
}
