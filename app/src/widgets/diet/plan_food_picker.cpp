/*
 * Lets the user pick a food and a portion, and hands both back through a shared answer slot. One
 * sheet shows either a search page or a portion editor, depending on whether `m_food` is set, and
 * changes of food, mode, piece count or preset go through `rebuild()`, which throws the current
 * page away and builds a fresh one from the member state. Typing grams is the exception: it only
 * refreshes the summary labels. In pieces mode the grams are derived from the piece count, so the
 * summary and the answer can read `m_grams` in both modes. `confirm()` writes the answer before it
 * closes the route, and `showPlanFoodPicker` reads it once the sheet has closed.
 */
#include "widgets/diet/plan_food_picker.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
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
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using food_search::OffFood;

namespace {

// The chip equal to the current grams is drawn as selected; an amount in between, such as 120,
// selects none.
constexpr int kPresetGrams[] = {50, 80, 100, 150, 200, 250};

// Singular for exactly 1, plural for any other count; each form has its own fallback, so a food
// that names only one of them still gets a word for the other.
QString pieceUnit(const OffFood& food, int count) {
    if (count == 1) return food.unit.value_or(QStringLiteral("pezzo"));
    return food.unitPlural.value_or(QStringLiteral("pezzi"));
}

// A row of the search list: name, brand, per-100 g numbers and a chevron.
QWidget* pickerFoodRow(const OffFood& food, std::function<void()> onTap) {
    meal_sheet::TapLook look;
    look.fill = ClientColors::fg(0.04);
    // The row has no parent yet; the list layout it is added to gives it one.
    auto* rowWidget = new meal_sheet::TapSurface(std::move(onTap), look);
    rowWidget->setObjectName(QStringLiteral("pickerFoodRow"));
    rowWidget->setProperty("foodName", food.name);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(px(12), px(10), px(10), px(10));
    row->addLayout(meal_sheet::foodTexts(food), 1);
    row->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 14, ClientColors::textTertiary()));
    return rowWidget;
}

// A chip that can be selected.
AppActionButton* pickerChip(const QString& label, bool selected, std::function<void()> onTap) {
    auto* chip = new AppActionButton(label, std::move(onTap), selected ? AppActionVariant::primary : AppActionVariant::neutral);
    chip->setProperty("selected", selected);
    return chip;
}

}  // namespace

// The presence of `pieces` decides the form, not the kind of food: an egg confirmed in grams mode
// reads as grams.
QString PickedPlanFood::portionLabel() const {
    if (!pieces) return QString::number(grams) + QStringLiteral("g");
    return QString::number(*pieces) + QLatin1Char(' ') + pieceUnit(food, *pieces);
}

// Guards every division by `servingGrams` in this class: a missing serving or one below 1 g leaves
// the food in grams only.
bool PlanFoodPickerSheet::comesInPieces(const OffFood& food) { return food.servingGrams && *food.servingGrams >= 1; }

// `container` is held by address while the sheet is open, so it must outlive the awaited call.
QCoro::Task<std::optional<PickedPlanFood>> showPlanFoodPicker(QWidget* context, core::ProviderContainer& container,
                                                              std::optional<OffFood> food, int startGrams) {
    if (!context) co_return std::nullopt;
    // Owned jointly by this coroutine and the sheet, so the picked portion can still be read after
    // the sheet widget is gone. The route itself carries only a bool.
    auto answer = std::make_shared<std::optional<PickedPlanFood>>();
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, food, startGrams, answer](const DialogRoute<bool>&) {
        return new PlanFoodPickerSheet(*c, food, startGrams, answer);
    };
    const AppSheetOptions options = meal_sheet::sheetOptions(0.85, 0.5, 0.95);
    const QColor background = meal_sheet::sheetBackground();
    const std::optional<bool> done = co_await showAppBottomSheet<bool>(context, build, background, options);
    // The close button pops without a value, which leaves `done` empty or false and yields no
    // portion; only `confirm()` pops with true.
    if (!done.value_or(false)) co_return std::nullopt;
    co_return *answer;
}

// `answer` must not be null, because `confirm()` writes through it. The search run and the frame
// layout are created before the first page, since building a page reads the query and results and
// `rebuild()` adds the page to the frame.
PlanFoodPickerSheet::PlanFoodPickerSheet(core::ProviderContainer& container, std::optional<OffFood> food, int startGrams,
                                         std::shared_ptr<std::optional<PickedPlanFood>> answer, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)), m_answer(std::move(answer)) {
    setObjectName(QStringLiteral("planFoodPicker"));
    setMinimumHeight(px(420));
    meal_sheet::fitWhenCentred(this, 0.75);
    // Search updates redraw only the search page. A late result arriving while a portion is being
    // edited would otherwise rebuild the editor and take away the field the user is typing in.
    m_search = new FoodSearchRun(container, kDebounceMs, [this] {
        if (!m_food) rebuild();
    }, this);
    m_frame = new QVBoxLayout(this);
    m_frame->setContentsMargins(0, 0, 0, 0);
    if (food) _applyFood(*food, startGrams);
    else rebuild();
}

PlanFoodPickerSheet::~PlanFoodPickerSheet() { *m_alive = false; }

// Starts the editor on a food, choosing the mode from the food itself. For one that comes in
// pieces the requested grams are only a hint, rounded to a whole count: with a 60 g serving, 100 g
// gives 1.67, so 2 pieces and 120 g. With a 250 g serving, 100 g gives 0.4, which rounds to 0 and
// is raised to 1 piece, 250 g.
void PlanFoodPickerSheet::_applyFood(const OffFood& food, int grams) {
    m_food = food;
    m_grams = grams;
    if (comesInPieces(food)) {
        m_piecesMode = true;
        m_pieces = std::clamp(food_search::roundHalfAway(double(grams) / *food.servingGrams), 1, 99);
        m_grams = m_pieces * *food.servingGrams;
    } else {
        // Resets the mode left by a previous food; the editor and the summary trust this flag
        // without checking the serving again.
        m_piecesMode = false;
    }
    rebuild();
}

// Entering pieces mode snaps the grams to whole pieces: with a 60 g serving, 140 g becomes 2
// pieces and 120 g. Going back to grams keeps that snapped 120, not the earlier 140.
void PlanFoodPickerSheet::setPiecesMode(bool on) {
    if (!m_food || !comesInPieces(*m_food)) return;
    if (on) {
        m_pieces = std::clamp(food_search::roundHalfAway(double(m_grams) / *m_food->servingGrams), 1, 99);
        m_grams = m_pieces * *m_food->servingGrams;
    }
    m_piecesMode = on;
    rebuild();
}

// A step that would leave 1 to 99 is ignored. The grams are recomputed from the count rather than
// adjusted by a difference, so the two stay in step.
void PlanFoodPickerSheet::step(int delta) {
    if (!m_food || !m_piecesMode) return;
    const int next = m_pieces + delta;
    if (next < 1 || next > 99) return;
    m_pieces = next;
    m_grams = m_pieces * *m_food->servingGrams;
    rebuild();
}

// Runs on each edit of the grams field, so it refreshes the labels only; a rebuild would discard
// the field under the cursor. A parsed value of 0 or less keeps the last accepted grams, and these
// are what the summary shows and `confirm()` returns.
void PlanFoodPickerSheet::setGramsText(const QString& text) {
    const int g = meal_sheet::wholeOr(text, 0);
    if (g > 0) m_grams = g;
    refreshSummary();
}

// Clearing the food is what brings back the search page. The search run is not touched, so its
// query and results are there to be shown again.
void PlanFoodPickerSheet::back() {
    m_food.reset();
    rebuild();
}

const QList<OffFood>& PlanFoodPickerSheet::results() const { return m_search->results(); }
std::optional<QString> PlanFoodPickerSheet::message() const { return m_search->message(); }

void PlanFoodPickerSheet::_onChanged(const QString& text) { m_search->setQuery(text); }

QCoro::Task<void> PlanFoodPickerSheet::_runSearch() { return m_search->run(); }

void PlanFoodPickerSheet::confirm() {
    if (!m_food) return;
    // Pieces start out empty and are filled in only when the portion was chosen by count; the
    // grams are given in both cases.
    PickedPlanFood picked{*m_food, m_grams, std::nullopt};
    if (comesInPieces(*m_food) && m_piecesMode) picked.pieces = m_pieces;
    *m_answer = picked;
    // Must come after the answer is written: the true value tells the waiting `showPlanFoodPicker`
    // that the slot holds a portion.
    OverlayRoute::pop(this, QVariant(true));
}

// Replaces the visible page with one built from the current state. Code running inside a widget of
// the old page should defer this call, as the tap handlers here do with a zero timer, because that
// widget is discarded.
void PlanFoodPickerSheet::rebuild() {
    if (m_shown) ui::discard(m_shown);
    // These pointers lead into the page just discarded. Only the builder of the new page sets
    // those it creates, so on the search page the summary labels stay null and `refreshSummary()`
    // returns early.
    m_searchField = nullptr;
    m_gramsField = nullptr;
    m_summaryLeft = m_summaryKcal = nullptr;
    m_tiles[0] = m_tiles[1] = m_tiles[2] = nullptr;
    m_shown = m_food ? buildPortionEditor() : buildBody();
    m_frame->addWidget(m_shown);
    // The editor creates its summary labels empty; this call gives them their first text.
    refreshSummary();
}

// Builds the search page as a snapshot of the search run. It is rebuilt when the run reports a
// change, so the field is a new widget each time and must take its text, focus and cursor position
// from elsewhere.
QWidget* PlanFoodPickerSheet::buildBody() {
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("pickerSearchMode"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(px(20), px(10), px(20), px(14));
    column->setSpacing(px(10));
    if (!meal_sheet::wideWindow(this)) column->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
    column->addWidget(meal_sheet::header(AppLang::t(QStringLiteral("Cerca alimento")), [this] { OverlayRoute::pop(this); }));
    m_searchField = meal_sheet::field(AppLang::t(QStringLiteral("es. pollo, zucchine, pane…")), m_search->query());
    m_searchField->setObjectName(QStringLiteral("pickerSearch"));
    // `textEdited` fires for user input only, so text set by code does not start a search.
    connect(m_searchField, &QLineEdit::textEdited, this, [this](const QString& t) { _onChanged(t); });
    column->addWidget(m_searchField);
    // Deferred because the page joins the sheet only after this method returns. Moving the cursor
    // to the end lets typing continue across rebuilds, and the guarded pointer covers a field that
    // is already gone when the timer fires.
    QTimer::singleShot(0, m_searchField, [s = QPointer<QLineEdit>(m_searchField)] {
        if (s) {
            s->setFocus(Qt::OtherFocusReason);
            s->setCursorPosition(int(s->text().size()));
        }
    });
    auto* holder = new QWidget();
    auto* list = new QVBoxLayout(holder);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(px(8));
    // Independent of the branches below, so the spinner can stand above a message, the hint or
    // results.
    if (m_search->loading()) list->addWidget(new KitSpinner(22, AppColors::primary(), 2.5), 0, Qt::AlignHCenter);
    // A message takes precedence over results; the hint appears only with neither.
    if (const std::optional<QString> message = m_search->message()) {
        auto* text = ui::text(*message, ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
        text->setObjectName(QStringLiteral("pickerMessage"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        list->addWidget(text);
    } else if (m_search->results().isEmpty()) {
        auto* hint = ui::text(AppLang::t(QStringLiteral("Digita almeno 2 caratteri per cercare un alimento.\nTrovi sia ingredienti generici "
                                                            "(pollo, zucchine, pane) sia prodotti brand.")),
                              ui::TextStyle::of(12.5, 500, ClientColors::textTertiary()));
        hint->setObjectName(QStringLiteral("pickerHint"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        list->addWidget(hint);
    } else {
        for (const OffFood& f : m_search->results()) {
            QPointer<PlanFoodPickerSheet> self(this);
            // The food is captured by value, as the result list may change before the tap. The
            // zero timer lets the tap handler finish before `_applyFood` discards the row it
            // belongs to. The 100 g start becomes the nearest whole count for foods in pieces.
            list->addWidget(pickerFoodRow(f, [self, f] {
                if (self) QTimer::singleShot(0, self, [self, f] { if (self) self->_applyFood(f, 100); });
            }));
        }
    }
    list->addStretch(1);
    column->addWidget(meal_sheet::scroll(holder, QStringLiteral("pickerResults")), 1);
    return page;
}

// Builds the portion page. The mode chips depend on the food, while the choice between grams field
// and stepper depends on `m_piecesMode`; that flag is true only for foods with a usable serving,
// so the stepper needs no check of its own.
QWidget* PlanFoodPickerSheet::buildPortionEditor() {
    const OffFood& food = *m_food;
    const bool pieces = comesInPieces(food);
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("pickerPortionMode"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(px(20), px(10), px(20), px(14));
    column->setSpacing(px(12));
    if (!meal_sheet::wideWindow(this)) column->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
    auto* head = new QHBoxLayout();
    // The timer is bound to the sheet, so the pending step is dropped if the sheet is destroyed
    // first.
    auto* backButton = new AppActionIconButton(AppIcons::arrowBack, [this] { QTimer::singleShot(0, this, [this] { back(); }); },
                                               AppIconButtonLook{false, true, false});
    backButton->setObjectName(QStringLiteral("pickerBack"));
    backButton->setTip(AppLang::t(QStringLiteral("Indietro")));
    head->addWidget(backButton);
    head->addWidget(meal_sheet::header(pieces ? AppLang::t(QStringLiteral("Porzione")) : AppLang::t(QStringLiteral("Quanti grammi?")),
                                       [this] { OverlayRoute::pop(this); }),
                    1);
    column->addLayout(head);
    auto* name = ui::text(food.name, ui::TextStyle::of(19, 800, ClientColors::textPrimary()));
    name->setObjectName(QStringLiteral("pickerFoodName"));
    name->setWordWrap(true);
    column->addWidget(name);
    if (!food.brand.isEmpty()) column->addWidget(ui::text(food.brand, ui::TextStyle::of(12, 500, ClientColors::textTertiary())));
    if (pieces) {
        auto* modes = new QHBoxLayout();
        modes->setSpacing(px(8));
        auto* inPieces = pickerChip(AppLang::t(QStringLiteral("A ")) + food.unitPlural.value_or(AppLang::t(QStringLiteral("pezzi"))), m_piecesMode,
                                    [this] { QTimer::singleShot(0, this, [this] { setPiecesMode(true); }); });
        inPieces->setObjectName(QStringLiteral("pickerModePieces"));
        auto* inGrams = pickerChip(AppLang::t(QStringLiteral("A grammi")), !m_piecesMode, [this] { QTimer::singleShot(0, this, [this] { setPiecesMode(false); }); });
        inGrams->setObjectName(QStringLiteral("pickerModeGrams"));
        modes->addWidget(inPieces);
        modes->addWidget(inGrams);
        modes->addStretch(1);
        column->addLayout(modes);
    }
    if (!m_piecesMode) {
        auto* row = new QHBoxLayout();
        row->addWidget(ui::text(AppLang::t(QStringLiteral("Porzione")), ui::TextStyle::of(13.5, 700, ClientColors::textPrimary())), 1);
        m_gramsField = meal_sheet::field(QString(), QString::number(m_grams));
        m_gramsField->setObjectName(QStringLiteral("pickerGrams"));
        m_gramsField->setAlignment(Qt::AlignRight);
        m_gramsField->setFixedWidth(px(110));
        // Only a hint to on-screen keyboards; it does not stop other characters, so `setGramsText`
        // still has to cope with them.
        m_gramsField->setInputMethodHints(Qt::ImhDigitsOnly);
        connect(m_gramsField, &QLineEdit::textEdited, this, [this](const QString& t) { setGramsText(t); });
        row->addWidget(m_gramsField);
        row->addWidget(ui::text(QStringLiteral(" g"), ui::TextStyle::of(13.5, 700, ClientColors::textSecondary())));
        column->addLayout(row);
        auto* presets = new QHBoxLayout();
        presets->setSpacing(px(6));
        for (int g : kPresetGrams) {
            auto* chip = pickerChip(QString::number(g) + QStringLiteral("g"), g == m_grams, [this, g] {
                // Unlike typing, a preset needs a full rebuild, since both the field's text and
                // the selected chip are drawn from `m_grams`.
                QTimer::singleShot(0, this, [this, g] {
                    m_grams = g;
                    rebuild();
                });
            });
            chip->setObjectName(QStringLiteral("pickerPreset-") + QString::number(g));
            presets->addWidget(chip);
        }
        presets->addStretch(1);
        column->addLayout(presets);
    } else {
        const QString plural = AppLang::t(food.unitPlural.value_or(QStringLiteral("pezzi")));
        column->addWidget(ui::text(AppLang::t(QStringLiteral("Quantità ({u})")).replace(QStringLiteral("{u}"), plural),
                                   ui::TextStyle::of(13.5, 700, ClientColors::textPrimary())));
        auto* stepper = new QHBoxLayout();
        stepper->setSpacing(px(14));
        // At 1 piece the minus button gets an empty callback, as plus does at 99; these limits
        // must match the range in `step()`.
        auto* minus = new AppActionButton(QStringLiteral("−"), m_pieces >= 2 ? std::function<void()>([this] {
            QTimer::singleShot(0, this, [this] { step(-1); });
        }) : std::function<void()>());
        minus->setObjectName(QStringLiteral("pickerMinus"));
        auto* count = ui::text(QString::number(m_pieces), ui::TextStyle::of(24, 900, ClientColors::textPrimary()));
        count->setObjectName(QStringLiteral("pickerPieces"));
        auto* plus = new AppActionButton(QStringLiteral("+"), m_pieces < 99 ? std::function<void()>([this] {
            QTimer::singleShot(0, this, [this] { step(1); });
        }) : std::function<void()>());
        plus->setObjectName(QStringLiteral("pickerPlus"));
        stepper->addStretch(1);
        stepper->addWidget(minus);
        stepper->addWidget(count);
        stepper->addWidget(plus);
        stepper->addStretch(1);
        column->addLayout(stepper);
        // Shows the weight behind the count, for example 2 pieces of 60 g as "≈ 120g".
        auto* about = ui::text(QString::number(m_pieces) + QLatin1Char(' ') + pieceUnit(food, m_pieces) + QStringLiteral(" ≈ ") +
                                   QString::number(m_grams) + QStringLiteral("g"),
                               ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
        about->setAlignment(Qt::AlignHCenter);
        column->addWidget(about);
    }
    auto* summary = new QWidget();
    summary->setObjectName(QStringLiteral("pickerSummary"));
    summary->setAttribute(Qt::WA_StyledBackground, true);
    // The selector matches the object name set above, which keeps the background off the child
    // widgets; renaming one means renaming the other. The tiles below work the same way.
    summary->setStyleSheet(QStringLiteral("#pickerSummary { background: %1; border-radius: %2px; }")
                               .arg(ClientColors::fg(0.04).name(QColor::HexArgb))
                               .arg(px(14)));
    auto* sbox = new QVBoxLayout(summary);
    sbox->setContentsMargins(px(16), px(14), px(16), px(14));
    sbox->setSpacing(px(10));
    auto* top = new QHBoxLayout();
    m_summaryLeft = ui::text(QString(), ui::TextStyle::of(13.5, 700, ClientColors::textPrimary()));
    m_summaryLeft->setObjectName(QStringLiteral("pickerSummaryPortion"));
    m_summaryKcal = ui::text(QString(), ui::TextStyle::of(18, 900, AppColors::primary()));
    m_summaryKcal->setObjectName(QStringLiteral("pickerSummaryKcal"));
    top->addWidget(m_summaryLeft, 1);
    top->addWidget(m_summaryKcal);
    sbox->addLayout(top);
    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(px(8));
    // The order is protein, carbs, fat, and `refreshSummary()` fills `m_tiles` by the same
    // indexes, so both places must change together.
    const char* letters[] = {"P", "C", "G"};
    for (int i = 0; i < 3; ++i) {
        auto* tile = new QWidget();
        tile->setObjectName(QStringLiteral("pickerTile"));
        tile->setAttribute(Qt::WA_StyledBackground, true);
        tile->setStyleSheet(QStringLiteral("#pickerTile { background: %1; border-radius: %2px; }")
                                .arg(ClientColors::fg(0.05).name(QColor::HexArgb))
                                .arg(px(10)));
        auto* tbox = new QVBoxLayout(tile);
        tbox->setContentsMargins(px(10), px(8), px(10), px(8));
        tbox->setSpacing(px(1));
        tbox->addWidget(ui::text(QString::fromLatin1(letters[i]), ui::TextStyle::of(11, 800, ClientColors::textTertiary())));
        m_tiles[i] = ui::text(QString(), ui::TextStyle::of(14, 800, ClientColors::textPrimary()));
        tbox->addWidget(m_tiles[i]);
        tiles->addWidget(tile, 1);
    }
    sbox->addLayout(tiles);
    column->addWidget(summary);
    column->addStretch(1);
    auto* add = new AppActionButton(AppLang::t(QStringLiteral("Aggiungi al piano")), [this] { confirm(); }, AppActionVariant::primary);
    add->setObjectName(QStringLiteral("pickerConfirm"));
    column->addWidget(add);
    return page;
}

// Writes the portion and its nutrition into the existing labels without rebuilding anything. The
// left label, the kcal label and the tiles are created and cleared together, so testing one covers
// them all.
void PlanFoodPickerSheet::refreshSummary() {
    if (!m_food || !m_summaryLeft) return;
    const OffFood& f = *m_food;
    if (m_piecesMode)
        m_summaryLeft->setText(QString::number(m_pieces) + QLatin1Char(' ') + pieceUnit(f, m_pieces) + QStringLiteral(" (") +
                               QString::number(m_grams) + QStringLiteral("g) →"));
    else
        m_summaryLeft->setText(QString::number(m_grams) + QStringLiteral("g →"));
    // Values are stored per 100 g and scaled by the current grams: 200 kcal per 100 g at 150 g
    // shows 300 kcal. In pieces mode `m_grams` already holds the weight of all the pieces.
    m_summaryKcal->setText(QString::number(food_search::scaled(f.kcal100, m_grams)) + QStringLiteral(" kcal"));
    m_tiles[0]->setText(QString::number(food_search::scaled(f.protein100, m_grams)) + QStringLiteral("g"));
    m_tiles[1]->setText(QString::number(food_search::scaled(f.carbs100, m_grams)) + QStringLiteral("g"));
    m_tiles[2]->setText(QString::number(food_search::scaled(f.fat100, m_grams)) + QStringLiteral("g"));
}
