/*
 * Builds the recipe widgets out of one shared rounded surface, with the variants differing in
 * colour, radius and whether a tap action is passed. Each factory reads its recipe or food while
 * building and returns a widget without a parent, so the layout or widget that takes it in becomes
 * its owner. Nothing here refreshes a widget afterwards; the content is fixed when it is built.
 * The detail sheet reuses the badge row of the tile and reports the user's choice by popping its
 * overlay route with a value.
 */
#include "widgets/diet/recipe_views.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/diet_recipes.h"
#include "providers/food_search.h"
#include "widgets/app_button.h"
#include "widgets/diet/diet_visuals.h"
#include "widgets/diet/meal_sheet_kit.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/sheet_drag_handle.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A rounded surface that runs its action on a click.
// A tappable (or plain) rounded surface of the recipe views.
meal_sheet::TapSurface* recipeSurface(std::function<void()> onTap, QColor fill, QColor border, double radius, bool pill = false) {
    // Badges, chips and step numbers pass an empty onTap, while tiles and filter chips pass a real
    // one. Callers that ask for a pill give radius 0, because the pill flag decides the shape
    // there.
    meal_sheet::TapLook look;
    look.fill = std::move(fill);
    look.border = std::move(border);
    look.radius = radius;
    look.borderWidth = 0.8;
    look.pill = pill;
    return new meal_sheet::TapSurface(std::move(onTap), look);
}

// The colour arrives by value, so the caller's copy keeps its own opacity. The alpha is replaced,
// not multiplied: 0.16 gives 16% opacity whatever it was before.
QColor recipeAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// One colour is used at three strengths: 16% for the fill, 30% for the border and unchanged for
// the icon and text. The label is also kept as a property, so it can be read from the badge
// itself.
QWidget* toleranceBadge(const QString& label, const QColor& color, const AppGlyph& icon) {
    auto* badge = recipeSurface({}, recipeAlpha(color, 0.16), recipeAlpha(color, 0.30), 6);
    badge->setObjectName(QStringLiteral("recipeBadge"));
    badge->setProperty("label", label);
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(px(6), px(2), px(7), px(2));
    row->setSpacing(px(3));
    row->addWidget(new AppGlyphIcon(icon, 10, color));
    row->addWidget(ui::text(label, ui::TextStyle::of(9, 700, color)));
    return badge;
}

// The surface takes a border colour in every case, so a transparent one is passed to draw the chip
// without an outline.
QWidget* bigChip(const QString& text, const QColor& color) {
    auto* chip = recipeSurface({}, recipeAlpha(color, 0.16), QColor(Qt::transparent), 8);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(px(10), px(5), px(10), px(5));
    row->addWidget(ui::text(text, ui::TextStyle::of(12, 800, color)));
    return chip;
}

// Takes the untranslated text, because the lookup happens here. Translation has to come before
// upper-casing: "Ingredienti" is the key, and "INGREDIENTI" would be looked up as a different one.
QLabel* sectionTitle(const QString& text) {
    ui::TextStyle s = ui::TextStyle::of(11, 800, ClientColors::textTertiary());
    s.letterSpacing = 1.2;
    return ui::text(AppLang::t(text).toUpper(), s);
}

}  // namespace

// The selected state picks the fill, the border, the text colour and the tick while the chip is
// built, so showing the other state with this function means building a new chip.
QWidget* filterChipPill(const QString& label, bool selected, std::function<void()> onTap) {
    const QColor accent = AppColors::primary();
    auto* chip = recipeSurface(std::move(onTap), selected ? recipeAlpha(accent, 0.22) : ClientColors::fg(0.05),
                                      selected ? accent : ClientColors::fg(0.1), 0, true);
    chip->setObjectName(QStringLiteral("dietFilterChip"));
    chip->setProperty("label", label);
    chip->setSelected(selected);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(px(12), px(6), px(12), px(6));
    row->setSpacing(px(4));
    // A selected chip gains a 12 unit icon and 4 units of spacing, so it is wider than the same
    // chip unselected and its neighbours may move.
    if (selected) row->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 12, accent));
    row->addWidget(ui::text(label, ui::TextStyle::of(12, 800, selected ? accent : ClientColors::fg(0.88))));  // the label is the filter's key
    return chip;
}

// Shared by the tile and the detail sheet, so a change here shows in both. The minutes come first
// whatever the flags say; the badges follow in a fixed order and wrap when the width runs out.
QWidget* recipeBadgeRow(const diet_recipes::Recipe& r) {
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("recipeBadgeRow"));
    auto* wrap = new WrapLayout(px(6), px(4), holder);
    auto* minutes = new QWidget();
    auto* mrow = new QHBoxLayout(minutes);
    mrow->setContentsMargins(0, 0, 0, 0);
    mrow->setSpacing(px(3));
    mrow->addWidget(new AppGlyphIcon(AppIcons::activity, 11, ClientColors::textTertiary()));
    mrow->addWidget(ui::text(QString::number(r.minutes) + QStringLiteral(" min"), ui::TextStyle::of(10.5, 700, ClientColors::textTertiary())));
    wrap->addWidget(minutes);
    const QColor green = ClientColors::success();
    // Vegan is tested first and hides the vegetarian badge, since it already implies it. A recipe
    // flagged vegan, vegetarian and gluten free shows the minutes, "Vegano" and "No glutine".
    if (r.flags.vegan) wrap->addWidget(toleranceBadge(AppLang::t(QStringLiteral("Vegano")), green, AppIcons::fruit));
    else if (r.flags.vegetarian) wrap->addWidget(toleranceBadge(QStringLiteral("Veg"), green, AppIcons::fruit));
    if (r.flags.lactoseFree) wrap->addWidget(toleranceBadge(AppLang::t(QStringLiteral("No lattosio")), AppColors::primary(), AppIcons::tickCircle));
    if (r.flags.glutenFree) wrap->addWidget(toleranceBadge(AppLang::t(QStringLiteral("No glutine")), AppColors::primary(), AppIcons::grains));
    return holder;
}

// The action receives no argument, so the caller has to bind the recipe it wants to open into
// onTap. The name is also set as a property, which identifies the tile without searching its
// labels.
QWidget* planRecipeTile(const diet_recipes::Recipe& r, std::function<void()> onTap) {
    auto* tile = recipeSurface(std::move(onTap), ClientColors::fg(0.04), QColor(Qt::transparent), 12);
    tile->setObjectName(QStringLiteral("planRecipeTile"));
    tile->setProperty("recipeName", r.name);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(px(12), px(10), px(12), px(10));
    row->setSpacing(px(12));
    // Aligned to the top so that the emoji stays beside the name when the name wraps or the badges
    // take several lines.
    row->addWidget(ui::text(r.emoji, ui::TextStyle::of(28, 400, ClientColors::textPrimary())), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(3));
    auto* name = ui::text(r.name, ui::TextStyle::of(13.5, 700, ClientColors::textPrimary()));
    name->setWordWrap(true);
    texts->addWidget(name);
    // With 520 kcal, 30 protein, 60 carbs and 15 fat the line reads "520 kcal · P 30 · C 60 · G
    // 15".
    texts->addWidget(ui::text(QString::number(r.kcal) + QStringLiteral(" kcal · P ") + QString::number(r.protein) + QStringLiteral(" · C ") +
                                  QString::number(r.carbs) + QStringLiteral(" · G ") + QString::number(r.fat),
                              ui::TextStyle::of(11.5, 500, ClientColors::textSecondary())));
    texts->addWidget(recipeBadgeRow(r));
    row->addLayout(texts, 1);
    return tile;
}

QWidget* planFoodTile(const food_search::OffFood& f, std::function<void()> onTap) {
    auto* tile = recipeSurface(std::move(onTap), ClientColors::fg(0.04), QColor(Qt::transparent), 12);
    tile->setObjectName(QStringLiteral("planFoodTile"));
    tile->setProperty("foodName", f.name);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(px(12), px(10), px(12), px(10));
    row->setSpacing(px(10));
    // The texts take all the spare width, which pushes the plus glyph to the right edge.
    row->addLayout(meal_sheet::foodTexts(f), 1);
    row->addWidget(new AppGlyphIcon(AppIcons::add, 16, ClientColors::textTertiary()));
    return tile;
}

// Builds the whole sheet once, in three bands: a top row, a scrolling body and a button bar. Only
// the body scrolls, so closing and adding stay reachable however long the recipe is.
RecipeDetailSheet::RecipeDetailSheet(const diet_recipes::Recipe& r, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("recipeDetailSheet"));
    setMinimumHeight(px(460));
    meal_sheet::fitWhenCentred(this, 0.8);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(10), px(20), px(14));
    column->setSpacing(0);
    auto* top = new QHBoxLayout();
    // Decided once, during construction. Without the handle a stretch takes its place, since
    // otherwise nothing would hold the close button at the right end.
    if (!meal_sheet::wideWindow(this)) top->addWidget(sheetDragHandle(), 1, Qt::AlignHCenter);
    else top->addStretch(1);
    // Pops without an answer, unlike the two buttons of the bar, which pass false or true. Only an
    // explicit true means that the recipe is to be added.
    auto* close = new AppCloseButton([this] { OverlayRoute::pop(this); });
    close->setObjectName(QStringLiteral("recipeDetailClose"));
    top->addWidget(close);
    column->addLayout(top);
    auto* body = new QWidget();
    auto* box = new QVBoxLayout(body);
    box->setContentsMargins(0, 0, px(10), 0);  // clear of the scroll bar
    box->setSpacing(px(12));
    auto* head = new QHBoxLayout();
    head->setSpacing(px(12));
    head->addWidget(ui::text(r.emoji, ui::TextStyle::of(48, 400, ClientColors::textPrimary())));
    auto* name = ui::text(r.name, ui::TextStyle::of(22, 900, ClientColors::textPrimary()));
    name->setObjectName(QStringLiteral("recipeDetailName"));
    name->setWordWrap(true);
    head->addWidget(name, 1);
    box->addLayout(head);
    auto* chipsHolder = new QWidget();
    auto* chips = new WrapLayout(px(6), px(6), chipsHolder);
    const QColor accent = AppColors::primary();
    chips->addWidget(bigChip(QString::number(r.kcal) + QStringLiteral(" kcal"), accent));
    // The number goes in after the translation, because the key contains the "{g}" placeholder.
    // With 32 g of protein the chip reads "Proteine 32g" in Italian.
    chips->addWidget(bigChip(AppLang::t(QStringLiteral("Proteine {g}g")).replace(QStringLiteral("{g}"), QString::number(r.protein)), accent));
    chips->addWidget(bigChip(AppLang::t(QStringLiteral("Carbo {g}g")).replace(QStringLiteral("{g}"), QString::number(r.carbs)), accent));
    chips->addWidget(bigChip(AppLang::t(QStringLiteral("Grassi {g}g")).replace(QStringLiteral("{g}"), QString::number(r.fat)), accent));
    chips->addWidget(bigChip(QString::number(r.minutes) + QStringLiteral(" min"), ClientColors::textSecondary()));
    box->addWidget(chipsHolder);
    box->addWidget(recipeBadgeRow(r));
    // An empty holder would still be an item of the box and bring its 12 units of spacing, so it
    // is left out when there are no tags.
    if (!r.tags.isEmpty()) {
        auto* tagsHolder = new QWidget();
        auto* tags = new WrapLayout(px(6), px(4), tagsHolder);
        for (const QString& tag : r.tags) {
            auto* pill = recipeSurface({}, ClientColors::fg(0.06), QColor(Qt::transparent), 0, true);
            auto* prow = new QHBoxLayout(pill);
            prow->setContentsMargins(px(9), px(3), px(9), px(3));
            prow->addWidget(ui::text(tag, ui::TextStyle::of(11, 600, ClientColors::textSecondary())));
            tags->addWidget(pill);
        }
        box->addWidget(tagsHolder);
    }
    box->addWidget(sectionTitle(QStringLiteral("Ingredienti")));
    for (const QString& line : r.ingredients) {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(8));
        row->addWidget(ui::dot(6, accent), 0, Qt::AlignVCenter);
        auto* text = ui::text(line, ui::TextStyle::of(13.5, 500, ClientColors::textPrimary()));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        box->addLayout(row);
    }
    box->addWidget(sectionTitle(QStringLiteral("Preparazione")));
    // Counts by index because the position is displayed: step 0 of the list is shown as 1.
    for (int i = 0; i < int(r.steps.size()); ++i) {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(10));
        auto* number = recipeSurface({}, recipeAlpha(accent, 0.16), QColor(Qt::transparent), 6);
        number->setFixedSize(px(22), px(22));
        auto* nrow = new QHBoxLayout(number);
        nrow->setContentsMargins(0, 0, 0, 0);
        auto* n = ui::text(QString::number(i + 1), ui::TextStyle::of(11, 800, accent));
        n->setAlignment(Qt::AlignCenter);
        nrow->addWidget(n);
        // Keeps the number level with the first line of a step that wraps.
        row->addWidget(number, 0, Qt::AlignTop);
        auto* text = ui::text(r.steps.at(i), ui::TextStyle::of(13.5, 500, ClientColors::textPrimary()));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        box->addLayout(row);
    }
    // Takes the leftover height of a short recipe, so that its rows stay together at the top.
    box->addStretch(1);
    // The stretch gives the body all the height left by the top row and the bar, which keeps the
    // bar at the bottom.
    column->addWidget(meal_sheet::scroll(body, QStringLiteral("recipeDetailBody")), 1);
    column->addSpacing(px(12));
    auto* bar = new QHBoxLayout();
    bar->setSpacing(px(10));
    auto* dismiss = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [this] { OverlayRoute::pop(this, QVariant(false)); });
    dismiss->setObjectName(QStringLiteral("recipeDetailDismiss"));
    auto* add = new AppActionButton(AppLang::t(QStringLiteral("Aggiungi al diario")), [this] { OverlayRoute::pop(this, QVariant(true)); },
                                    AppActionVariant::primary);
    add->setIcon(AppIcons::add);
    add->setObjectName(QStringLiteral("recipeDetailAdd"));
    bar->addWidget(dismiss, 1);
    // With stretches 1 and 2 the add button gets about two thirds of the width: of 300 free units,
    // 200 against 100.
    bar->addWidget(add, 2);
    column->addLayout(bar);
}
