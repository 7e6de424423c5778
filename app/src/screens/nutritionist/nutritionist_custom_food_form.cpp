// The nutritionist's own foods: the form's save (checked step by step, a
// name the catalogue already shows refused) and the emoji picker, a grid of
// the picker's groups drawn with the emoji keyboard's grid.

#include "screens/nutritionist/nutritionist_dashboard_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "icons/app_glyph.h"
#include "screens/nutritionist/nutritionist_food_planner.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/media/emoji_keyboard.h"
#include "widgets/layout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace np = nutri_plan;

// Writes to the draft m_customFood, not to the catalogue: the choice reaches a food when
// addCustomFood checks and saves the draft.
void NutritionistDashboardScreen::setCustomFoodEmoji(const QString& emoji) {
    m_customFood.emoji = emoji;
    refreshPlanner();
}

// Like the emoji, the category is part of the draft, and the planner is redrawn to show it.
void NutritionistDashboardScreen::setCustomFoodCategory(const QString& category) {
    m_customFood.category = category;
    refreshPlanner();
}

// Checks the draft against the foods of allFoods() and ends at the first problem, before m_plan or
// the draft is touched, so what was typed stays in the form. After a passed check the food joins
// the plan, the draft is emptied and the list is stored.
QCoro::Task<void> NutritionistDashboardScreen::addCustomFood() {
    QPointer<NutritionistDashboardScreen> self(this);
    const np::CustomFoodCheck check = np::checkCustomFood(m_customFood, allFoods());
    switch (check.kind) {
    case np::CustomFoodCheck::Kind::incomplete:
        toast(QStringLiteral("Compila tutti i campi (kcal e macros come numeri)."));
        co_return;
    case np::CustomFoodCheck::Kind::badGrams:
        toast(QStringLiteral("Grammi per unità non valido."));
        co_return;
    case np::CustomFoodCheck::Kind::duplicate: {
        // Name and emoji go in through one arg call: a name that itself holds "%2" is then not
        // taken for a place marker.
        auto* text = ui::text(QStringLiteral("Esiste già un alimento chiamato \"%1\" %2 nella lista. Scegli un nome diverso.")
                                  .arg(check.duplicate->name, check.duplicate->emoji),
                              ui::TextStyle::of(13.5, 500, ClientColors::textPrimary()));
        text->setObjectName(QStringLiteral("nutriDuplicateFoodText"));
        text->setWordWrap(true);
        AppDialogOptions<bool> options;
        options.leading = plannerGlyphMark(AppIcons::attention, AppColors::primary());
        options.actionsBuilder = [](const DialogRoute<bool>& route) {
            // The button keeps its own copy of the route, as it is pressed long after the builder
            // has returned.
            auto* ok = new AppActionButton(QStringLiteral("OK"), [route] { route.pop(true); }, AppActionVariant::primary);
            ok->setObjectName(QStringLiteral("nutriDuplicateFoodOk"));
            return QList<QWidget*>{ok};
        };
        const QString title = QStringLiteral("Alimento già esistente");
        // No member is read after this wait, so no check of self has to follow it.
        co_await showAppDialog<bool>(this, title, text, options);
        co_return;
    }
    // The passed check leaves the switch; the other cases have returned by now.
    case np::CustomFoodCheck::Kind::ok: break;
    }
    if (!self) co_return;
    np::FoodItem food = check.food;
    // The id comes from the clock. With "custom_1000" already in the plan the loop below makes it
    // "custom_1000_", and with that taken too "custom_1000__".
    food.id = QStringLiteral("custom_") + QString::number(core::Clock::instance().nowMs());
    // Two foods saved within one millisecond keep apart.
    while (std::any_of(m_plan.customFoods.cbegin(), m_plan.customFoods.cend(), [&](const np::FoodPtr& f) { return f->id == food.id; }))
        food.id += QLatin1Char('_');
    // Copied before the move below empties the food; the toast needs it at the end.
    const QString name = food.name;
    // Stored as a shared pointer to const: a saved food can be shared by its holders but not
    // edited through the list.
    m_plan.customFoods.append(std::make_shared<const np::FoodItem>(std::move(food)));
    // The draft starts afresh after a successful save, with the default emoji set on top of the
    // empty input.
    m_customFood = np::CustomFoodInput();
    m_customFood.emoji = np::defaultFoodEmoji();
    refreshPlanner();
    m_store->saveCustomFoods(m_plan);
    toast(QStringLiteral("\"%1\" salvato e disponibile in lista.").arg(name));
}

// Gives back the tapped emoji and leaves the draft alone; storing it is up to the caller.
// "Annulla" dismisses the dialog without a value.
QCoro::Task<std::optional<QString>> NutritionistDashboardScreen::pickFoodEmoji() {
    std::function<QWidget*(const DialogRoute<QString>&)> build = [](const DialogRoute<QString>& route) -> QWidget* {
        // There must be at least one group, since first() is called below for both the grid and
        // the dropdown.
        const auto& groups = np::foodEmojiGroups();
        auto* content = new QWidget();
        content->setObjectName(QStringLiteral("nutriEmojiPicker"));
        content->setFixedSize(px(400), px(380));
        auto* col = new QVBoxLayout(content);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(px(10));
        auto* row = new QHBoxLayout();
        row->setSpacing(px(8));
        row->addWidget(ui::text(QStringLiteral("Categoria:"), ui::TextStyle::of(12.5, 600, ClientColors::textPrimary())));
        auto* grid = new EmojiGridView();
        grid->setObjectName(QStringLiteral("nutriEmojiGrid"));
        grid->setPerRow(10);
        // The grid starts on the same group the dropdown shows first.
        grid->setEmoji(groups.first().second);
        QList<AppDropdownItem> items;
        // The group's name serves as label and as value, so the callback below finds the group by
        // name. A value that matches no group leaves the grid as it is.
        for (const auto& g : groups) items.append(AppDropdownItem{g.first, g.first});
        auto* dropdown = new AppDropdown(groups.first().first, items, [grid](const QVariant& v) {
            for (const auto& g : np::foodEmojiGroups())
                if (g.first == v.toString()) grid->setEmoji(g.second);
        });
        dropdown->setObjectName(QStringLiteral("nutriEmojiGroup"));
        row->addWidget(dropdown);
        row->addStretch();
        col->addLayout(row);
        grid->onTap = [route](const QString& emoji) { route.pop(emoji); };
        // The stretch gives the grid the height left under the dropdown in the fixed box.
        col->addWidget(grid, 1);
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        AppDialogBoxOptions box;
        box.leading = plannerGlyphMark(AppIcons::croissant, AppColors::primary());
        box.actions = {cancel};
        box.maxWidth = 440;
        box.dismissible = true;
        return new AppDialogBox(QStringLiteral("Scegli un'emoji"), content, box);
    };
    co_return co_await showAppDialogBox<QString>(this, build);
}
