/*
 * Lets the user log meals from a food search in three sheets: the result list, one food's values
 * per 100 g, and a summary where grams and meal are set before everything is logged. The search
 * and the summary share one selection list through a shared pointer, so changes made in the
 * summary show in the search when it comes back. The summary closes with false to return to the
 * search and with true once every food is logged, which closes the search as well. Coroutines test
 * a shared alive flag after a wait, before they touch their sheet.
 */
#include "widgets/diet/food_search_sheet.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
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
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/diet/food_search_run.h"
#include "widgets/diet/meal_sheet_kit.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/search_field.h"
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

using food_search::OffFood;

namespace {

// A ticked result in the accent with its border, the others faintly filled.
meal_sheet::TapLook resultCardLook(bool selected) {
    meal_sheet::TapLook look;
    look.radius = 14;
    if (selected) {
        look.fill = AppColors::primary();
        look.fill.setAlphaF(0.10);
        look.border = AppColors::primary();
        look.borderWidth = 1.2;
    } else {
        look.fill = ClientColors::fg(0.04);
    }
    return look;
}

// One result: the picture, name, brand and per-100 g line; the round mark
// at the right ticks it, the rest of the card opens its facts.
QWidget* foodResultCard(const OffFood& food, bool selected, std::function<void()> onMark, std::function<void()> onOpen) {
    auto* card = new meal_sheet::TapSurface(std::move(onOpen), resultCardLook(selected));
    card->setObjectName(QStringLiteral("foodResultCard"));
    card->setProperty("foodName", food.name);
    card->setSelected(selected);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(px(10), px(10), px(10), px(10));
    row->setSpacing(px(12));
    row->addWidget(meal_sheet::foodThumb(food, 44), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    auto* name = ui::text(food.name, ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
    name->setWordWrap(true);
    // The name wraps, and this cap keeps a very long one from stretching the card.
    name->setMaximumHeight(px(40));
    texts->addWidget(name);
    if (!food.brand.isEmpty()) texts->addWidget(ui::text(food.brand, ui::TextStyle::of(11.5, 500, ClientColors::textTertiary())));
    auto* line = new QHBoxLayout();
    line->setSpacing(px(6));
    // A food with 350 kcal, 12 g protein, 70 g carbohydrates and 2 g fat reads "350 kcal" and "P12
    // · C70 · G2/100g".
    line->addWidget(ui::text(QString::number(food.kcal100) + QStringLiteral(" kcal"), ui::TextStyle::of(12, 800, AppColors::primary())));
    line->addWidget(ui::text(QStringLiteral("P") + QString::number(food.protein100) + QStringLiteral(" · C") +
                                 QString::number(food.carbs100) + QStringLiteral(" · G") + QString::number(food.fat100) +
                                 QStringLiteral("/100g"),
                             ui::TextStyle::of(12, 500, ClientColors::textSecondary())));
    line->addStretch(1);
    texts->addLayout(line);
    row->addLayout(texts, 1);
    auto* mark = new AppActionIconButton(selected ? AppIcons::tickCircle : AppIcons::add, std::move(onMark),
                                         AppIconButtonLook{selected, !selected, false});
    mark->setObjectName(QStringLiteral("foodResultMark"));
    mark->setCornerRadius(17);
    mark->setTip(selected ? AppLang::t(QStringLiteral("Rimuovi")) : AppLang::t(QStringLiteral("Aggiungi")));
    row->addWidget(mark, 0, Qt::AlignVCenter);
    return card;
}

// Gives the meal slots as pairs of key and label, in the order slotsForFrequency() lists them. The
// profile is read once and not waited for: while it has no value, mealsPerDay() is asked with an
// unset frequency. A profile that arrives later does not change a list already built.
QList<std::pair<QString, QString>> batchSlotTypes(core::ProviderContainer& c) {
    std::optional<QString> frequency;
    const core::AsyncValue<ClientProfile> profile = c.read(clientDataProvider);
    if (profile.hasValue()) frequency = profile.value().mealFrequency;
    QList<std::pair<QString, QString>> out;
    for (const meal_plan::SlotChoice& s : meal_plan::slotsForFrequency(meal_plan::mealsPerDay(frequency))) out.append({s.key, s.label});
    return out;
}

OverlayHost* rootOverlayOf(QWidget* w) {
    OverlayHost* host = OverlayHost::of(w);
    return host;
}

}  // namespace

// --- the search sheet ---------------------------------------------------------------

QCoro::Task<void> showFoodSearchSheet(QWidget* context, core::ProviderContainer& container, QString mealType) {
    // Without a context widget there is nothing to open the sheet over, so the coroutine ends at
    // once.
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    // The builder holds the container as a pointer and the meal key by value. The sheet passes the
    // container on to FoodSearchRun, which keeps a reference, so the container must outlive the
    // sheet.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, mealType](const DialogRoute<bool>&) {
        return new FoodSearchSheet(*c, mealType);
    };
    const AppSheetOptions options = meal_sheet::sheetOptions(0.85, 0.5, 0.95);
    const QColor background = meal_sheet::sheetBackground();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}

FoodSearchSheet::FoodSearchSheet(core::ProviderContainer& container, QString mealType, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)),
      m_mealType(mealType.isEmpty() ? QStringLiteral("pranzo") : std::move(mealType)),
      m_selection(std::make_shared<QList<SelectedFoodEntry>>()) {
    // Builds the fixed widgets once; afterwards redraw() refills the list and updates the spinner,
    // the message and the bottom bar. An empty meal type has become "pranzo" by now, and the
    // selection starts empty, to be shared with each summary opened later.
    setObjectName(QStringLiteral("foodSearchSheet"));
    setMinimumHeight(px(420));
    meal_sheet::fitWhenCentred(this, 0.8);
    // The run is created before the widgets its callback updates. That works because the callback
    // fires only from run(), which starts after the pause or on Enter, when the spinner, the list
    // and the bar exist. The sheet is its QObject parent and deletes it.
    m_search = new FoodSearchRun(container, kDebounceMs, [this] { redraw(); }, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(10), px(20), px(14));
    column->setSpacing(0);
    if (!meal_sheet::wideWindow(this)) column->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
    column->addSpacing(px(10));
    auto* credit = ui::text(QStringLiteral("via OpenFoodFacts"), ui::TextStyle::of(10.5, 600, ClientColors::textTertiary()));
    auto* icon = new AppGlyphIcon(AppIcons::search, 18, AppColors::primary());
    auto* head = new QHBoxLayout();
    head->setSpacing(px(8));
    head->addWidget(icon);
    head->addWidget(meal_sheet::header(AppLang::t(QStringLiteral("Cerca alimento")), [this] { OverlayRoute::pop(this); }, QString(),
                                       {credit}),
                    1);
    column->addLayout(head);
    column->addSpacing(px(12));

    // The button exists before the field that hosts it, so the lambda reaches the field through
    // m_field when it is tapped. The empty text is passed on explicitly, which clears the search
    // whether or not setText() reports the change; a second call with the same text merely
    // restarts the pause.
    auto* clear = new AppActionIconButton(AppIcons::close, [this] {
        m_field->setText(QString());
        _onChanged(QString());
    }, AppIconButtonLook{false, true, false});
    clear->setObjectName(QStringLiteral("foodSearchClear"));
    clear->setButtonSize(26);
    clear->setIconSize(13);
    clear->setTip(AppLang::t(QStringLiteral("Cancella")));
    clear->hide();
    m_field = new AppSearchField(AppLang::t(QStringLiteral("Es. pasta barilla, petto di pollo, yogurt…")),
                                 [this, clear](const QString& text) {
                                     // The clear button is visible only while there is text to
                                     // clear.
                                     clear->setVisible(!text.isEmpty());
                                     _onChanged(text);
                                 },
                                 clear, false);
    m_field->setObjectName(QStringLiteral("foodSearchField"));
    connect(m_field->input(), &QLineEdit::returnPressed, this, [this] { platform::runDetached(_runSearch()); });
    column->addWidget(m_field);
    column->addSpacing(px(10));

    m_spinner = new KitSpinner(22, AppColors::primary(), 2.5);
    m_spinner->setObjectName(QStringLiteral("foodSearchSpinner"));
    m_spinner->hide();
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_messageLabel = ui::text(QString(), ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
    m_messageLabel->setObjectName(QStringLiteral("foodSearchMessage"));
    m_messageLabel->setWordWrap(true);
    m_messageLabel->hide();
    column->addWidget(m_messageLabel);

    auto* listHolder = new QWidget();
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(0, px(4), 0, px(4));
    m_list->setSpacing(px(8));
    // The stretch at the end holds the cards at the top; redraw() adds a new one each time it
    // refills the list.
    m_list->addStretch(1);
    column->addWidget(meal_sheet::scroll(listHolder, QStringLiteral("foodSearchResults")), 1);

    m_bar = new QWidget();
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, px(10), 0, 0);
    bar->addStretch(1);
    // The button starts without a label. redraw() writes it, and the bar stays hidden until at
    // least one food is ticked.
    m_continue = new AppActionButton(QString(), [this] { platform::runDetached(_openRecap()); }, AppActionVariant::primary);
    m_continue->setObjectName(QStringLiteral("foodSearchContinue"));
    bar->addWidget(m_continue);
    m_bar->hide();
    column->addWidget(m_bar);
}

FoodSearchSheet::~FoodSearchSheet() { *m_alive = false; }

void FoodSearchSheet::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first show moves the focus into the field; a later show leaves it where it is. The
    // zero timer waits until the current show handling is over before asking for the focus.
    if (m_focused) return;
    m_focused = true;
    QTimer::singleShot(0, this, [this] { m_field->input()->setFocus(Qt::OtherFocusReason); });
}

// Uses sameAs(), the test _toggleSelect() also removes by, so the tick on a card and the toggle
// agree on which foods are the same.
bool FoodSearchSheet::isSelected(const OffFood& food) const {
    for (const SelectedFoodEntry& e : *m_selection)
        if (e.food.sameAs(food)) return true;
    return false;
}

const QList<OffFood>& FoodSearchSheet::results() const { return m_search->results(); }
std::optional<QString> FoodSearchSheet::message() const { return m_search->message(); }
bool FoodSearchSheet::isLoading() const { return m_search->loading(); }

void FoodSearchSheet::_onChanged(const QString& text) { m_search->setQuery(text); }

QCoro::Task<void> FoodSearchSheet::_runSearch() { return m_search->run(); }

// A food already in the list is removed, any other is appended, so a food is never listed twice. A
// new entry starts at 100 g in the sheet's meal type. Unticking drops the whole entry: a food set
// to 60 g in the summary, then unticked and ticked again, is back at 100 g.
void FoodSearchSheet::_toggleSelect(const OffFood& food) {
    for (qsizetype i = 0; i < m_selection->size(); ++i) {
        if (m_selection->at(i).food.sameAs(food)) {
            // Returning straight after the removal matters, as the positions behind it have
            // shifted and the append below must not run.
            m_selection->removeAt(i);
            redraw();
            return;
        }
    }
    m_selection->append(SelectedFoodEntry{food, 100, m_mealType});
    redraw();
}

// Takes the food by value, because the coroutine stays suspended while the detail is open and a
// redraw in that time clears the card whose callback started it. Whether the food is ticked is
// read once, before the sheet opens, and decides if its button offers to add or to remove.
QCoro::Task<void> FoodSearchSheet::_openFoodDetail(OffFood food) {
    const bool selected = isSelected(food);
    QPointer<FoodSearchSheet> self(this);
    // A step of the search opens over it and covers it whole: nothing of the
    // search (its header, its "Continua") peeks out around it.
    const QSize over = size();
    std::function<QWidget*(const DialogRoute<bool>&)> build = [self, food, selected, over](const DialogRoute<bool>& route) {
        // The button changes the selection first and then closes the detail. The route is captured
        // as a copy, since the builder has long returned when the button is tapped, and the search
        // is held weakly in case it has gone.
        auto* detail = new FoodDetailSheet(food, selected, [self, food, route] {
            if (self) self->_toggleSelect(food);
            route.dismiss();
        });
        // expandedTo() takes the larger value in each direction: a minimum of 0 × 420 over a
        // search of 480 × 640 becomes 480 × 640. The detail's own minimum still holds where the
        // search is smaller.
        detail->setMinimumSize(detail->minimumSize().expandedTo(over));
        return detail;
    };
    const AppSheetOptions options = meal_sheet::sheetOptions(0.85, 0.5, 0.95);
    const QColor background = meal_sheet::sheetBackground();
    co_await showAppBottomSheet<bool>(this, build, background, options);
}

// Opens the summary over the search and waits for its answer. A false answer returns to the search
// with the list as the summary left it; a true one closes the search too and reports the number of
// meals logged.
QCoro::Task<void> FoodSearchSheet::_openRecap() {
    if (m_selection->isEmpty()) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    // This copies the shared pointer and not the foods. The summary edits the very list this sheet
    // shows as ticked, and the list stays alive for as long as either of them holds it.
    FoodSelection selection = m_selection;
    // Over the search and as large as it: the summary covers it whole.
    const QSize over = size();
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, selection, over](const DialogRoute<bool>&) {
        auto* recap = new BatchPortionSheet(*c, selection);
        recap->setMinimumSize(recap->minimumSize().expandedTo(over));
        return recap;
    };
    const AppSheetOptions options = meal_sheet::sheetOptions(0.85, 0.55, 0.95);
    const QColor background = meal_sheet::sheetBackground();
    const std::optional<bool> answer = co_await showAppBottomSheet<bool>(this, build, background, options);
    // The search may have been destroyed while the summary was open, so the flag is read from the
    // local copy before any member is used.
    if (!*alive) co_return;
    // A summary closed without any answer counts as false here.
    if (!answer.value_or(false)) {
        redraw();  // the batch sheet's edits and removals show
        co_return;
    }
    OverlayHost* root = rootOverlayOf(this);
    // After a true answer the list is unchanged, because _saveAll() rewrites it only when a food
    // fails, so its size equals the number of meals logged.
    const int count = int(m_selection->size());
    QPointer<FoodSearchSheet> self(this);
    // The host is looked up before the pop, while this sheet is still in place, and held weakly,
    // as is the sheet. The toast needs the host after the sheet has been told to close.
    QPointer<OverlayHost> host(root);
    // The pop waits for the next turn of the event loop, so the summary's own closing can finish
    // first. One food gives "1 pasto registrato", three give "3 pasti registrati".
    QTimer::singleShot(0, this, [self, host, count] {
        if (!self) return;
        OverlayRoute::pop(self);
        const QString text = count == 1 ? AppLang::t(QStringLiteral("1 pasto registrato"))
                                        : AppLang::t(QStringLiteral("{n} pasti registrati")).replace(QStringLiteral("{n}"), QString::number(count));
        if (host) showAppToastIn(host, text);
    });
}

// Brings the widgets in line with the search and the selection. It runs on each report of the
// search, after a toggle and when the summary returns unfinished. The cards are rebuilt from
// scratch each time, so no pointer to a card may be kept between calls.
void FoodSearchSheet::redraw() {
    const bool loading = m_search->loading();
    const std::optional<QString> message = m_search->message();
    m_spinner->setVisible(loading);
    // While a search runs the spinner stands alone; a message appears only once loading has ended.
    m_messageLabel->setVisible(message.has_value() && !loading);
    m_messageLabel->setText(message.value_or(QString()));
    ui::clear(m_list);
    for (const OffFood& food : m_search->results()) {
        QPointer<FoodSearchSheet> self(this);
        auto* card = foodResultCard(
            food, isSelected(food),
            [self, food] {
                // A toggle redraws the list and so clears the card whose button is just being
                // clicked. Waiting for the next turn of the event loop lets the click handler
                // return first, and the second check covers a sheet that has gone in between.
                if (self) QTimer::singleShot(0, self, [self, food] { if (self) self->_toggleSelect(food); });
            },
            [self, food] {
                // Opening the detail leaves the list as it is, so this call needs no delay.
                if (self) platform::runDetached(self->_openFoodDetail(food));
            });
        m_list->addWidget(card);
    }
    m_list->addStretch(1);
    const int n = int(m_selection->size());
    // With nothing ticked the label below still becomes "Continua con 0 alimenti", but the bar
    // holding it is hidden.
    m_bar->setVisible(n > 0);
    m_continue->setLabel(n == 1 ? AppLang::t(QStringLiteral("Continua con 1 alimento"))
                                : AppLang::t(QStringLiteral("Continua con {n} alimenti")).replace(QStringLiteral("{n}"), QString::number(n)));
}

// --- the batch portion sheet -----------------------------------------------------------

BatchPortionSheet::BatchPortionSheet(core::ProviderContainer& container, FoodSelection selection, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)), m_selection(std::move(selection)),
      m_types(batchSlotTypes(container)) {
    // The sheet works directly on the list it shares with the search, so the slot correction below
    // already changes the search's entries, before the user has confirmed anything.
    setObjectName(QStringLiteral("batchPortionSheet"));
    setMinimumHeight(px(380));
    meal_sheet::fitWhenCentred(this, 0.7);
    // Foods whose slot the client does not have move to the first one.
    QStringList keys;
    for (const auto& t : m_types) keys << t.first;
    // The test for an empty key list matters, since first() may not be called on an empty list;
    // with no slots at all the entries keep the meal they came with.
    for (SelectedFoodEntry& e : *m_selection)
        if (!keys.contains(e.mealType) && !keys.isEmpty()) e.mealType = keys.first();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(10), px(20), px(14));
    column->setSpacing(0);
    if (!meal_sheet::wideWindow(this)) column->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
    column->addSpacing(px(10));
    // Created here without a text because the header takes it in; rebuild() and setGrams() write
    // the sum.
    m_total = ui::text(QString(), ui::TextStyle::of(13, 800, AppColors::primary()));
    m_total->setObjectName(QStringLiteral("batchTotal"));
    column->addWidget(meal_sheet::header(AppLang::t(QStringLiteral("Modifica grammi e pasto")),
                                         [this] { OverlayRoute::pop(this, QVariant(false)); }, QStringLiteral("RIEPILOGO"),
                                         {m_total}));
    column->addSpacing(px(12));
    auto* holder = new QWidget();
    m_cards = new QVBoxLayout(holder);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(px(10));
    column->addWidget(meal_sheet::scroll(holder, QStringLiteral("batchCards")), 1);
    column->addSpacing(px(12));
    auto* bar = new QHBoxLayout();
    bar->setSpacing(px(10));
    // Cancelling closes the sheet without undoing anything: grams and meals went into the shared
    // list as they were entered, and the search keeps them. The header's close action gives the
    // same false answer.
    m_cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [this] { OverlayRoute::pop(this, QVariant(false)); });
    m_cancel->setObjectName(QStringLiteral("batchCancel"));
    m_save = new AppActionButton(AppLang::t(QStringLiteral("Registra tutti")), [this] { platform::runDetached(_saveAll()); },
                                 AppActionVariant::primary);
    m_save->setIcon(AppIcons::tickCircle);
    m_save->setObjectName(QStringLiteral("batchSaveAll"));
    // The stretch factors give the save button twice the share of the row that the cancel button
    // gets.
    bar->addWidget(m_cancel, 1);
    bar->addWidget(m_save, 2);
    column->addLayout(bar);
    // Must come last, as it fills m_cards and writes m_total, both created above.
    rebuild();
}

BatchPortionSheet::~BatchPortionSheet() { *m_alive = false; }

// Adds up the same scaled() values the cards show, food by food, from the current grams. It reads
// the shared list and not the labels, so it is right even before the labels are refreshed.
int BatchPortionSheet::totalKcal() const {
    int sum = 0;
    for (const SelectedFoodEntry& e : *m_selection) sum += food_search::scaled(e.food.kcal100, e.grams);
    return sum;
}

// Makes one card for each entry. The index ties everything together: entry i, m_gramsCtrls[i],
// m_kcalLabels[i] and the i captured by the card's callbacks mean the same food. A removal shifts
// these positions and needs a rebuild; a change of grams or meal does not.
void BatchPortionSheet::rebuild() {
    ui::clear(m_cards);
    // Both lists hold pointers to widgets of the cards just cleared, so they are emptied with them
    // before new ones are appended.
    m_gramsCtrls.clear();
    m_kcalLabels.clear();
    QList<AppDropdownItem> items;
    for (const auto& t : m_types) items.append({t.first, t.second});
    for (int i = 0; i < int(m_selection->size()); ++i) {
        const SelectedFoodEntry& e = m_selection->at(i);
        auto* card = new QWidget();
        card->setObjectName(QStringLiteral("batchCard"));
        card->setAttribute(Qt::WA_StyledBackground, true);
        // The #batchCard selector confines the frame to the card; a rule without it would pass the
        // border and background on to the labels and fields inside. HexArgb keeps the transparency
        // of the two colours.
        card->setStyleSheet(QStringLiteral("#batchCard { background: %1; border: 1px solid %2; border-radius: %3px; }")
                                .arg(ClientColors::fg(0.035).name(QColor::HexArgb), ClientColors::fg(0.08).name(QColor::HexArgb))
                                .arg(px(14)));
        auto* box = new QVBoxLayout(card);
        box->setContentsMargins(px(14), px(12), px(12), px(12));
        box->setSpacing(px(6));
        auto* top = new QHBoxLayout();
        top->setSpacing(px(8));
        auto* name = ui::text(e.food.name, ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
        name->setWordWrap(true);
        top->addWidget(name, 1);
        auto* kcal = ui::text(QString(), ui::TextStyle::of(13, 800, AppColors::primary()));
        kcal->setObjectName(QStringLiteral("batchKcal"));
        top->addWidget(kcal);
        // Appended in loop order, which is what lets setGrams() find the label by the entry's
        // index.
        m_kcalLabels.append(kcal);
        auto* remove = new AppActionIconButton(AppIcons::trash, [this, i] { _removeAt(i); }, AppIconButtonLook{false, true, true});
        remove->setObjectName(QStringLiteral("batchRemove"));
        remove->setTip(AppLang::t(QStringLiteral("Rimuovi")));
        top->addWidget(remove);
        box->addLayout(top);
        if (!e.food.brand.isEmpty()) box->addWidget(ui::text(e.food.brand, ui::TextStyle::of(11.5, 500, ClientColors::textTertiary())));
        auto* fields = new QHBoxLayout();
        fields->setSpacing(px(10));
        QLineEdit* grams = meal_sheet::field(QStringLiteral("g"), QString::number(e.grams), true);
        grams->setObjectName(QStringLiteral("batchGrams"));
        m_gramsCtrls.append(grams);
        // Connected after the field got its first text, so building a card does not call
        // setGrams(). From then on each keystroke goes straight into the shared entry.
        connect(grams, &QLineEdit::textChanged, this, [this, i](const QString& t) { setGrams(i, t); });
        auto* gramsBox = new QHBoxLayout();
        gramsBox->setSpacing(px(4));
        gramsBox->addWidget(grams, 1);
        gramsBox->addWidget(ui::text(QStringLiteral("g"), ui::TextStyle::of(13, 700, ClientColors::textSecondary())));
        fields->addLayout(gramsBox, 1);
        // The drop-down shows what it is given: the meal picked shows at once.
        auto shownSlot = std::make_shared<QPointer<AppDropdown>>();
        // The callback needs the drop-down that is only being created here, so it holds a shared
        // pointer slot filled right after the construction. The QPointer in it turns null if the
        // drop-down is deleted, and the update of the shown value is then skipped.
        auto* slot = new AppDropdown(e.mealType, items, [this, i, shownSlot](const QVariant& v) {
            setMealType(i, v.toString());
            if (*shownSlot) (*shownSlot)->setValue(v);
        });
        *shownSlot = slot;
        slot->setObjectName(QStringLiteral("batchSlot"));
        fields->addWidget(slot, 2);
        box->addLayout(fields);
        m_cards->addWidget(card);
    }
    m_cards->addStretch(1);
    // Fills the energy texts and the macro tooltips once all cards stand. setGrams() writes the
    // same two formats for a single card, so a change to one place must be made in the other as
    // well.
    for (int i = 0; i < int(m_kcalLabels.size()); ++i) {
        const SelectedFoodEntry& e = m_selection->at(i);
        m_kcalLabels[i]->setText(QString::number(food_search::scaled(e.food.kcal100, e.grams)) + QStringLiteral(" kcal"));
        m_kcalLabels[i]->setToolTip(QStringLiteral("P ") + QString::number(food_search::scaled(e.food.protein100, e.grams)) +
                                    QStringLiteral("g  ·  C ") + QString::number(food_search::scaled(e.food.carbs100, e.grams)) +
                                    QStringLiteral("g  ·  G ") + QString::number(food_search::scaled(e.food.fat100, e.grams)) +
                                    QStringLiteral("g"));
    }
    m_total->setText(QString::number(totalKcal()) + QStringLiteral(" kcal"));
}

// Stores the grams and refreshes only this card's label, its tooltip and the total. The cards are
// not rebuilt, because that would replace the field the user is typing in and lose the cursor.
void BatchPortionSheet::setGrams(int index, const QString& text) {
    if (index < 0 || index >= m_selection->size()) return;
    SelectedFoodEntry& e = (*m_selection)[index];
    // An empty field counts as 0 g, and the food stays in the list. Replacing 150 by 80 by
    // clearing and retyping passes through 0 and 8 on the way, with label and total following at
    // each step.
    e.grams = text.isEmpty() ? 0 : meal_sheet::wholeOr(text, 0);
    if (index < m_kcalLabels.size()) {
        m_kcalLabels[index]->setText(QString::number(food_search::scaled(e.food.kcal100, e.grams)) + QStringLiteral(" kcal"));
        m_kcalLabels[index]->setToolTip(QStringLiteral("P ") + QString::number(food_search::scaled(e.food.protein100, e.grams)) +
                                        QStringLiteral("g  ·  C ") + QString::number(food_search::scaled(e.food.carbs100, e.grams)) +
                                        QStringLiteral("g  ·  G ") + QString::number(food_search::scaled(e.food.fat100, e.grams)) +
                                        QStringLiteral("g"));
    }
    m_total->setText(QString::number(totalKcal()) + QStringLiteral(" kcal"));
}

void BatchPortionSheet::setMealType(int index, const QString& key) {
    // An index outside the list is ignored. No label or total depends on the meal, so nothing is
    // redrawn; the drop-down's callback updates what it shows.
    if (index < 0 || index >= m_selection->size()) return;
    (*m_selection)[index].mealType = key;
}

void BatchPortionSheet::_removeAt(int index) {
    // Removing is blocked during a save: _saveAll() works on a copy and may write the failed foods
    // back, which would bring a removed one back too.
    if (m_saving || index < 0 || index >= m_selection->size()) return;
    // With a single food left the sheet closes with false instead of showing a summary without
    // cards.
    if (m_selection->size() == 1) {
        OverlayRoute::pop(this, QVariant(false));
        return;
    }
    m_selection->removeAt(index);
    // The click comes from a button on a card that rebuild() clears, so the rebuild waits until
    // the click has been handled.
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

// Logs the foods one after another, each awaited before the next begins. A food that comes back
// without an id does not stop the rest; the outcomes are counted at the end.
QCoro::Task<void> BatchPortionSheet::_saveAll() {
    if (m_saving || m_selection->isEmpty()) co_return;
    // Set before the first wait, so a second tap on save or a tap on a trash button does nothing
    // while the save runs. It is not reset, because the sheet closes whatever the outcome.
    m_saving = true;
    m_cancel->setEnabledOverride(false);
    m_save->setEnabledOverride(false);
    m_save->setLabel(AppLang::t(QStringLiteral("Salvo…")));
    m_save->setBusy(true);
    // Everything the loop and the report need is held in locals, because the sheet can be
    // destroyed during a wait. Logging then carries on without it: the shared pointer keeps the
    // list alive, the host pointer turns null if the host goes, and the container must outlive the
    // coroutine.
    const std::shared_ptr<bool> alive = m_alive;
    FoodSelection selection = m_selection;
    core::ProviderContainer* c = &m_container;
    QPointer<OverlayHost> root(OverlayHost::of(this));
    // A copy: the list the loop walks never changes under it.
    const QList<SelectedFoodEntry> entries = *selection;
    QList<bool> logged;
    const std::optional<QString> source = QStringLiteral("search");
    for (const SelectedFoodEntry& e : entries) {
        // Fetched again for each food, so no reference to the notifier is carried over from one
        // food's wait to the next food.
        DietNotifier& notifier = c->notifier(dietNotifierProvider);
        const int kcal = food_search::scaled(e.food.kcal100, e.grams);
        const int protein = food_search::scaled(e.food.protein100, e.grams);
        const int carbs = food_search::scaled(e.food.carbs100, e.grams);
        const int fat = food_search::scaled(e.food.fat100, e.grams);
        // An id means the meal was logged, no id that it failed. The outcome is appended for each
        // food, so logged and entries match position by position.
        const std::optional<int> id = co_await notifier.logMeal(e.food.name, e.mealType, kcal, protein, carbs, fat, source);
        logged.append(id.has_value());
    }
    const int done = int(std::count(logged.begin(), logged.end(), true));
    const int total = int(entries.size());
    // If the second of three foods fails, logged holds true, false, true: done is 2 and total 3,
    // the toast says "Registrati 2 di 3", and the shared list keeps just the second food. The
    // sheet then closes with false, so the search stays open with that food ticked.
    if (done < total) {
        // Only the foods that failed stay ticked for another try.
        QList<SelectedFoodEntry> kept;
        for (int i = 0; i < total; ++i)
            if (!logged.at(i)) kept.append(entries.at(i));
        *selection = kept;
        if (root)
            showAppToastIn(root, AppLang::t(QStringLiteral("Registrati {n} di {m}"))
                                     .replace(QStringLiteral("{n}"), QString::number(done))
                                     .replace(QStringLiteral("{m}"), QString::number(total)),
                           ToastOptions::errorIf(true));
    }
    // The list and the toast come before this test because they do not need the sheet; closing it
    // does.
    if (!*alive) co_return;
    // True only if every food was logged, which makes _openRecap() close the search as well.
    OverlayRoute::pop(this, QVariant(done == total));
}

// --- the food detail ------------------------------------------------------------------------

QString FoodDetailSheet::fmtG(std::optional<double> grams) {
    // A missing value, a NaN and an infinity all show the dash that the note at the foot of the
    // sheet explains.
    if (!grams || !std::isfinite(*grams)) return QStringLiteral("—");
    const double g = *grams;
    // Amounts below 10 g get one decimal, larger ones none: 3.26 is rounded to 3.3 and 12.6 to 13.
    // The test uses the unrounded amount, so 9.97 still takes the first branch and is rounded to
    // 10.0 there.
    const QString n = std::abs(g) < 10 ? number_text::fixed(std::round(g * 10) / 10, 1) : QString::number(std::llround(g));
    return n + QStringLiteral(" g");
}

// Takes grams, like fmtG(), but shows milligrams: 0.4 becomes "400 mg" and 0.0376 becomes "38 mg".
// Missing and non-finite values show the dash.
QString FoodDetailSheet::fmtMg(std::optional<double> grams) {
    if (!grams || !std::isfinite(*grams)) return QStringLiteral("—");
    return QString::number(food_search::roundHalfAway(*grams * 1000)) + QStringLiteral(" mg");
}

// Shows one food and leaves every decision to the caller: the button at the bottom runs the toggle
// it was given, which changes the selection and closes the sheet. The header's close action only
// closes it, leaving the selection as it was.
FoodDetailSheet::FoodDetailSheet(OffFood food, bool selected, std::function<void()> toggle, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("foodDetailSheet"));
    setMinimumHeight(px(420));
    meal_sheet::fitWhenCentred(this, 0.75);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(10), px(20), px(14));
    column->setSpacing(0);
    if (!meal_sheet::wideWindow(this)) column->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
    column->addSpacing(px(10));
    auto* per = ui::text(AppLang::t(QStringLiteral("per 100g")), ui::TextStyle::of(11.5, 600, ClientColors::textTertiary()));
    column->addWidget(meal_sheet::header(AppLang::t(QStringLiteral("Valori nutrizionali")), [this] { OverlayRoute::pop(this); }, QString(),
                                         {per}));
    column->addSpacing(px(14));

    auto* body = new QWidget();
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(px(14));
    auto* top = new QHBoxLayout();
    top->setSpacing(px(14));
    top->addWidget(meal_sheet::foodThumb(food, 80));
    auto* names = new QVBoxLayout();
    names->setSpacing(px(4));
    auto* name = ui::text(food.name, ui::TextStyle::of(17, 800, ClientColors::textPrimary()));
    name->setObjectName(QStringLiteral("foodDetailName"));
    name->setWordWrap(true);
    // This stretch and the one after the brand centre the texts beside the picture.
    names->addStretch(1);
    names->addWidget(name);
    if (!food.brand.isEmpty()) names->addWidget(ui::text(food.brand, ui::TextStyle::of(12, 500, ClientColors::textTertiary())));
    names->addStretch(1);
    top->addLayout(names, 1);
    list->addLayout(top);

    const QColor accent = AppColors::primary();
    const QColor muted = ClientColors::textSecondary();
    struct Row {
        QString label;
        QString value;
        QColor color;
        bool bold;
    };
    // Builds a captioned card of rows. It captures by reference, which is fine as long as it is
    // called only inside this constructor, as it is below.
    const auto section = [&](const QString& caption, const QList<Row>& rows, const QString& objectName) {
        auto* holder = new QWidget();
        holder->setObjectName(objectName);
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(px(8));
        ui::TextStyle cap = ui::TextStyle::of(10.5, 800, ClientColors::textTertiary());
        cap.letterSpacing = 1.2;
        box->addWidget(ui::text(caption, cap));
        auto* card = new QWidget();
        card->setObjectName(QStringLiteral("foodDetailCard"));
        card->setAttribute(Qt::WA_StyledBackground, true);
        card->setStyleSheet(QStringLiteral("#foodDetailCard { background: %1; border-radius: %2px; }")
                                .arg(ClientColors::fg(0.04).name(QColor::HexArgb))
                                .arg(px(12)));
        auto* rowsBox = new QVBoxLayout(card);
        rowsBox->setContentsMargins(px(14), px(6), px(14), px(6));
        rowsBox->setSpacing(0);
        for (const Row& r : rows) {
            auto* line = new QHBoxLayout();
            line->setContentsMargins(0, px(7), 0, px(7));
            line->addWidget(ui::text(r.label, ui::TextStyle::of(13.5, 400, ClientColors::textPrimary())), 1);
            auto* value = ui::text(r.value, ui::TextStyle::of(13.5, r.bold ? 900 : 700, r.color));
            value->setObjectName(QStringLiteral("foodDetailValue"));
            // The value labels share one object name, so the row's label is attached as a property
            // to tell them apart.
            value->setProperty("rowLabel", r.label);
            line->addWidget(value);
            rowsBox->addLayout(line);
        }
        box->addWidget(card);
        return holder;
    };
    // Energy and the three macros are plain numbers and show a figure for every food. Sugars,
    // saturated fat and fibre may be missing and go through fmtG(), so their rows stay with a
    // dash. The leading spaces indent a part under the row it belongs to.
    list->addWidget(section(AppLang::t(QStringLiteral("ENERGIA & MACRO")),
                            {{AppLang::t(QStringLiteral("Energia")), QString::number(food.kcal100) + QStringLiteral(" kcal"), accent, true},
                             {AppLang::t(QStringLiteral("Proteine")), QString::number(food.protein100) + QStringLiteral(" g"), accent, false},
                             {AppLang::t(QStringLiteral("Carboidrati")), QString::number(food.carbs100) + QStringLiteral(" g"), accent, false},
                             {QStringLiteral("  di cui zuccheri"), fmtG(food.sugars100), muted, false},
                             {AppLang::t(QStringLiteral("Grassi")), QString::number(food.fat100) + QStringLiteral(" g"), accent, false},
                             {QStringLiteral("  di cui saturi"), fmtG(food.saturatedFat100), muted, false},
                             {AppLang::t(QStringLiteral("Fibre")), fmtG(food.fiber100), muted, false}},
                            QStringLiteral("foodDetailMacros")));
    // Sodium differs from the optional rows above: when it is missing the whole section is left
    // out, with no dash shown.
    if (food.sodium100)
        list->addWidget(section(AppLang::t(QStringLiteral("SALI")), {{AppLang::t(QStringLiteral("Sodio")), fmtMg(food.sodium100), muted, false}},
                                QStringLiteral("foodDetailSalts")));
    ui::TextStyle note = ui::TextStyle::of(11, 400, ClientColors::textTertiary());
    auto* foot = ui::text(AppLang::t(QStringLiteral("Dati forniti da OpenFoodFacts. I valori non disponibili sono indicati con \"—\".")), note);
    // font() gives a read-only reference, so a copy is made italic and set back, which keeps the
    // size and weight of the style.
    QFont italic = foot->font();
    italic.setItalic(true);
    foot->setFont(italic);
    foot->setWordWrap(true);
    list->addWidget(foot);
    list->addStretch(1);
    // The button below is added to the outer column and not to the scrolled body, so it stays in
    // view however long the values are.
    column->addWidget(meal_sheet::scroll(body), 1);
    column->addSpacing(px(12));
    // Label, colour and icon follow the state passed in when the sheet was built. The toggle does
    // not rely on it: _toggleSelect() looks the food up again in the current selection.
    auto* button = new AppActionButton(selected ? AppLang::t(QStringLiteral("Rimuovi")) : AppLang::t(QStringLiteral("Aggiungi")),
                                       std::move(toggle), selected ? AppActionVariant::danger : AppActionVariant::primary);
    button->setIcon(selected ? AppIcons::trash : AppIcons::add);
    button->setObjectName(QStringLiteral("foodDetailToggle"));
    column->addWidget(button);
}
