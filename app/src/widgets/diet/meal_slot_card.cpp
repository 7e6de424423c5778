/*
 * Shows one slot of the meal plan as a card and provides the sheet that edits a planned meal. The
 * card is drawn from m_inputs: setInputs stores new data and rebuild replaces the child widgets,
 * while taps and swipes on meals and alternatives call the owner's actions and show once the owner
 * sends fresh inputs. Between rebuilds the card itself remembers the details toggle, the last
 * shown alternative and the slide direction. The editor saves through the client service in a
 * detached coroutine and closes with true, upon which showEditPlanMealSheet invalidates the
 * providers that hold the plan and the client's data.
 */
#include "widgets/diet/meal_slot_card.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/meal_plan.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/diet/diet_visuals.h"
#include "widgets/diet/meal_sheet_kit.h"
#include "widgets/layout.h"
#include "widgets/long_press.h"
#include "widgets/overlay_route.h"
#include "widgets/sheet_drag_handle.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A missing key, a null or a number all give an empty string, so callers can test isEmpty without
// looking at the JSON type.
QString slotText(const QJsonObject& meal, const char* key) {
    const QJsonValue v = meal.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// One plan meal: an inner panel, green when eaten; a long press or a right
// click opens its options.
class SlotMealRow : public QWidget {
public:
    SlotMealRow(bool eaten, std::function<void()> onOptions) : m_eaten(eaten), m_onOptions(std::move(onOptions)) {
        // Without options no long press is installed. The handler keeps its own copy of the
        // callback and does not reach back into the row.
        if (m_onOptions) {
            auto options = m_onOptions;
            installLongPress(this, [options](QPoint) { options(); });
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor fill = ClientColors::fg(0.04);
        if (m_eaten) {
            fill = ClientColors::success();
            fill.setAlphaF(0.06);
        }
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), pxF(12), pxF(12));
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (m_onOptions) {
            // The copy keeps the function alive if the action rebuilds the card and this row is
            // deleted; afterwards just the event is touched, no member.
            auto options = m_onOptions;
            options();
            e->accept();
        }
    }

private:
    // Fixed for the row's life: a change of the eaten state arrives as a new row from rebuild.
    bool m_eaten;
    std::function<void()> m_onOptions;
};

QColor slotCardAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// The card's surface, tinted green when the slot counts as eaten.
QColor slotCardFill(bool eaten) {
    const QColor fill = ClientColors::surface();
    if (!eaten) return fill;
    // The tint is mixed into the surface colour instead of being laid over it, so the result is
    // opaque. A surface red of 1.0 and a green whose red is 0.2 give 0.93 + 0.014 = 0.944.
    const QColor green = ClientColors::success();
    return QColor::fromRgbF(fill.redF() * 0.93 + green.redF() * 0.07, fill.greenF() * 0.93 + green.greenF() * 0.07,
                            fill.blueF() * 0.93 + green.blueF() * 0.07);
}

}  // namespace

MealSlotCard::MealSlotCard(Inputs inputs, Actions actions, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("mealSlotCard"));
    setProperty("slotKey", m_inputs.mealType);
    // The layout installs itself on the card and has to exist before rebuild, which fetches it
    // through layout() and casts it without a check.
    new QVBoxLayout(this);
    rebuild();
}

// When rebuild starts, the old row widgets still show the previous alternative while m_inputs
// already holds the new one; the slide between the two relies on that.
void MealSlotCard::setInputs(Inputs inputs) {
    m_inputs = std::move(inputs);
    setProperty("slotKey", m_inputs.mealType);
    rebuild();
}

// This does not rebuild. The header, the "oppure…" link, the meal options and the undo buttons
// hold copies taken at the last rebuild, whereas the dots, swipes and Registra read m_actions when
// used. Call it before setInputs for new actions to reach all of them.
void MealSlotCard::setActions(Actions actions) { m_actions = std::move(actions); }

// Does nothing while collapsed, since there are no rows then, or while the card is hidden.
void MealSlotCard::slideRows(const QPixmap& before, int direction) {
    if (!m_rows || before.isNull() || !isVisible()) return;
    // The new rows have just been added and have no geometry yet; activating the layout sizes them
    // before they are grabbed for the slide.
    if (QLayout* l = layout()) l->activate();
    runSideSwitch(m_rows, before, m_rows->grab(), direction > 0, slotCardFill(slotEaten()), 200);
}

// chosenIndex is a position among the alternatives and not a key. With three alternatives 5
// becomes 2 and -1 becomes 0. Counting at least one keeps the upper bound from falling below the
// lower one, which std::clamp does not allow.
int MealSlotCard::shownPosition() const {
    const int n = std::max(1, int(m_inputs.alternatives.size()));
    return std::clamp(m_inputs.chosenIndex, 0, n - 1);
}

QList<QJsonObject> MealSlotCard::shownMeals() const {
    const QList<int> keys = m_inputs.alternatives.keys();  // ascending
    const int at = shownPosition();
    // True just when there are no alternatives, as the position is otherwise in range. With keys
    // 0, 2 and 5, position 1 picks the meals under key 2.
    if (at >= keys.size()) return {};
    return m_inputs.alternatives.value(keys.at(at));
}

// The key must be the one registerShown and the undo button pass to onToggleMeal, or a ticked meal
// would not be recognised here. A simplified slot counts nothing as eaten.
bool MealSlotCard::isEaten(const QJsonObject& meal) const {
    return !m_inputs.simplified && m_inputs.eatenKeys.contains(meal_plan::eatenKey(meal));
}

// One eaten meal of the shown alternative is enough: with two meals and one ticked the card turns
// green and Registra goes away. Meals of the other alternatives do not count.
bool MealSlotCard::slotEaten() const {
    if (m_inputs.simplified) return false;
    for (const QJsonObject& m : shownMeals())
        if (isEaten(m)) return true;
    return false;
}

// Sums the shown alternative alone: meals of 300 and 120 give the 420 kcal of the collapsed
// header.
int MealSlotCard::totalKcal() const {
    int sum = 0;
    for (const QJsonObject& m : shownMeals()) sum += meal_plan::amountOf(m, QLatin1String("calories"));
    return sum;
}

void MealSlotCard::registerShown() {
    if (!m_actions.onToggleMeal) return;
    const auto toggle = m_actions.onToggleMeal;
    // The list is returned by value and the callback was copied, so an action that replaces
    // m_inputs or m_actions midway does not disturb the loop.
    for (const QJsonObject& m : shownMeals()) {
        const QString key = meal_plan::eatenKey(m);
        // The action is a toggle, so calling it for a meal already eaten would untick it.
        if (!m_inputs.eatenKeys.contains(key)) toggle(key, m);
    }
}

// Takes logical pixels per second. A fast move to the left asks for the next alternative and one
// to the right for the previous, with no wrap at either end. The card reports the wish and changes
// nothing itself; the new position comes back through setInputs.
void MealSlotCard::swipe(double velocityX) {
    const int n = alternativeCount();
    if (n < 2 || !m_actions.onAlternativeChanged) return;
    const int at = shownPosition();
    if (velocityX < -200 && at < n - 1) m_actions.onAlternativeChanged(at + 1);
    else if (velocityX > 200 && at > 0) m_actions.onAlternativeChanged(at - 1);
}

void MealSlotCard::mousePressEvent(QMouseEvent* e) {
    // Start point and time of a possible swipe. Surfaces with an action accept their press, so a
    // drag that begins on the header or a dot does not start one here.
    m_pressAt = e->position();
    m_pressMs = core::Clock::instance().monotonicMs();
    QWidget::mousePressEvent(e);
}

void MealSlotCard::mouseReleaseEvent(QMouseEvent* e) {
    const double dx = (e->position() - m_pressAt).x() / WindowMetrics::scale();
    // At least 1 ms, so the division below cannot be by zero. The clock is monotonic, so a change
    // of the system time does not distort the speed.
    const qint64 ms = std::max<qint64>(1, core::Clock::instance().monotonicMs() - m_pressMs);
    // A move must be both long and fast enough: at scale 1, 60 px to the left in 150 ms is -400
    // px/s and goes to the next alternative, while the same 60 px in 500 ms is -120 and is ignored
    // by swipe.
    if (std::abs(dx) > 24) swipe(dx * 1000.0 / double(ms));
    QWidget::mouseReleaseEvent(e);
}

void MealSlotCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset keeps a one-pixel border inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool eaten = slotEaten();
    const QColor border = eaten ? slotCardAlpha(ClientColors::success(), 0.6) : ClientColors::fg(0.08);
    p.setBrush(slotCardFill(eaten));
    p.setPen(QPen(border, std::max(1.0, pxF(eaten ? 1.25 : 1.0))));
    p.drawRoundedRect(r, pxF(20), pxF(20));
}

void MealSlotCard::rebuild() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Decided before anything is cleared, because m_lastIndex and m_rows still describe the old
    // content here. A first build has no last index and so does not slide, nor does a collapsed or
    // hidden card.
    const bool slides = m_lastIndex && *m_lastIndex != shownPosition() && m_rows && !m_inputs.collapsed && AppAnim::enabled() && isVisible();
    // The picture of the old rows has to be taken now; the widgets are removed a few lines further
    // down.
    const QPixmap oldRows = slides ? m_rows->grab() : QPixmap();
    // Reset before the clearing, so the pointer does not outlive its widget. On a collapsed card
    // it stays null, which slideRows and the next rebuild check.
    m_rows = nullptr;
    ui::clear(column);
    column->setContentsMargins(px(14), px(12), px(14), px(12));
    column->setSpacing(px(8));
    const int n = alternativeCount();
    const int at = shownPosition();
    // Going from position 0 to 1 gives 1 and from 2 to 1 gives -1. This must run before
    // m_lastIndex is overwritten.
    if (m_lastIndex && *m_lastIndex != at) m_slideDirection = *m_lastIndex < at ? 1 : -1;
    m_lastIndex = at;
    const QList<QJsonObject> meals = shownMeals();
    const QColor color = meal_plan::slotColor(m_inputs.mealType);
    const bool eaten = slotEaten();

    // The surface takes a copy of the action; with an empty one the header is a plain strip that
    // cannot be pressed.
    auto* header = new meal_sheet::TapSurface(m_actions.onToggleCollapsed);
    header->setObjectName(QStringLiteral("mealSlotHeader"));
    // Read as "Cena, <first meal>, 420 kcal" while collapsed, "Cena" while open.
    auto* head = new QHBoxLayout(header);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(px(8));
    head->addWidget(new AppGlyphIcon(meal_plan::slotIcon(m_inputs.mealType), 18, color));
    head->addWidget(ui::text(meal_plan::mealLabel(m_inputs.mealType), ui::TextStyle::of(14.5, 800, color)));
    if (m_inputs.collapsed) {
        // Just the first meal is named here, even if the alternative has several; the total beside
        // it covers them all.
        auto* summary = ui::text(meals.isEmpty() ? QString() : slotText(meals.first(), "meal_name"),
                                 ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
        summary->setObjectName(QStringLiteral("mealSlotSummary"));
        summary->setMinimumWidth(px(40));
        // With an ignored width hint, a long meal name takes the space left over and cannot push
        // the total or the chevron out of the card.
        summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        head->addWidget(summary, 1);
        auto* total = ui::text(QString::number(totalKcal()) + QStringLiteral(" kcal"), ui::TextStyle::of(12.5, 700, ClientColors::textSecondary()));
        total->setObjectName(QStringLiteral("mealSlotTotal"));
        head->addWidget(total);
    } else {
        head->addStretch(1);
        if (n >= 2) {
            // Positions count from 0 and the badge from 1, so the second of three reads "2/3".
            auto* badge = ui::text(QString::number(at + 1) + QLatin1Char('/') + QString::number(n), ui::TextStyle::of(11, 800, color));
            badge->setObjectName(QStringLiteral("mealSlotBadge"));
            badge->setContentsMargins(px(7), px(2), px(7), px(2));
            badge->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(slotCardAlpha(color, 0.08).name(QColor::HexArgb)).arg(px(8)));
            head->addWidget(badge);
        }
    }
    if (eaten) {
        auto* tick = new AppGlyphIcon(AppIcons::tickCircle, 16, ClientColors::success());
        tick->setObjectName(QStringLiteral("mealSlotEatenTick"));
        head->addWidget(tick);
    }
    head->addWidget(new AppGlyphIcon(m_inputs.collapsed ? AppIcons::chevronDown : AppIcons::chevronUp, 14, ClientColors::textTertiary()));
    column->addWidget(header);
    // A collapsed card ends here, with the header as its only child widget.
    if (m_inputs.collapsed) {
        update();
        return;
    }
    // Collected while the rows are built and used below to decide whether the details toggle is
    // worth showing.
    bool anyDescription = false;
    m_rows = new QWidget();
    m_rows->setObjectName(QStringLiteral("mealSlotRows"));
    auto* rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(px(8));
    for (const QJsonObject& m : meals) {
        rows->addWidget(buildMealItem(m));
        anyDescription = anyDescription || !slotText(m, "description").isEmpty();
    }
    column->addWidget(m_rows);
    if (n >= 2 || m_actions.onAddOption) {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(5));
        row->addStretch(1);
        if (n >= 2) {
            for (int i = 0; i < n; ++i) {
                // The action is looked up when the dot is tapped, so one set after this rebuild is
                // used. The index is captured by value, as the loop variable is gone by then.
                auto* dot = new meal_sheet::TapSurface([this, i] {
                    if (m_actions.onAlternativeChanged) m_actions.onAlternativeChanged(i);
                });
                dot->setObjectName(QStringLiteral("mealSlotDot"));
                dot->setAccessibleName(AppLang::tArgs(QStringLiteral("Opzione {n}"), {{QStringLiteral("n"), i + 1}}));
                dot->setSelected(i == at);
                dot->setFixedSize(px(i == at ? 14 : 5), px(5));
                // A QWidget subclass does not paint a style sheet background without this
                // attribute. The surface's own look is left transparent, so it adds no second
                // fill.
                dot->setAttribute(Qt::WA_StyledBackground, true);
                dot->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                                       .arg((i == at ? color : ClientColors::fg(0.2)).name(QColor::HexArgb))
                                       .arg(std::max(1, px(2.5))));
                row->addWidget(dot, 0, Qt::AlignVCenter);
            }
        }
        // A stretch on either side centres the dots in the space the link leaves, and the link
        // itself ends up at the right edge.
        row->addStretch(1);
        if (m_actions.onAddOption) {
            auto* link = new meal_sheet::TapSurface(m_actions.onAddOption);
            link->setObjectName(QStringLiteral("mealSlotAddOption"));
            auto* lrow = new QHBoxLayout(link);
            lrow->setContentsMargins(px(6), px(2), 0, px(2));
            lrow->addWidget(ui::text(AppLang::t(QStringLiteral("oppure…")), ui::TextStyle::of(12.5, 800, AppColors::primary())));
            row->addWidget(link);
        }
        column->addLayout(row);
    }
    if (anyDescription) {
        auto* toggle = new meal_sheet::TapSurface([this] {
            m_showDetails = !m_showDetails;
            // rebuild removes the very toggle whose tap is being handled, so it waits until
            // control is back in the event loop. With the card as context, the call is dropped if
            // the card is destroyed first.
            QTimer::singleShot(0, this, [this] { rebuild(); });
        });
        toggle->setObjectName(QStringLiteral("mealSlotDetails"));
        auto* trow = new QHBoxLayout(toggle);
        trow->setContentsMargins(0, 0, 0, 0);
        trow->setSpacing(px(4));
        trow->addStretch(1);
        trow->addWidget(ui::text(m_showDetails ? AppLang::t(QStringLiteral("Meno dettagli")) : AppLang::t(QStringLiteral("Ingredienti")),
                                 ui::TextStyle::of(12, 700, ClientColors::textSecondary())));
        trow->addWidget(new AppGlyphIcon(m_showDetails ? AppIcons::chevronUp : AppIcons::chevronDown, 12, ClientColors::textSecondary()));
        trow->addStretch(1);
        column->addWidget(toggle);
    }
    // Offered while none of the shown meals is eaten, and just when ticking is allowed and there
    // is something to tick. Afterwards the undo button of an eaten row takes a tick back.
    if (!eaten && !m_inputs.simplified && m_inputs.canTick && !meals.isEmpty()) {
        auto* reg = new AppActionButton(AppLang::t(QStringLiteral("Registra")), [this] { registerShown(); });
        reg->setObjectName(QStringLiteral("mealSlotRegister"));
        reg->setIcon(AppIcons::add);
        column->addWidget(reg);
    } else {
        column->addSpacing(px(2));
    }
    update();
    // Comes last, since the new rows must be in the layout before they can be sized and grabbed.
    if (slides) slideRows(oldRows, m_slideDirection);
}

QWidget* MealSlotCard::buildMealItem(const QJsonObject& meal) {
    const bool eaten = isEaten(meal);
    std::function<void()> options;
    // Options need both the permission and a callback; otherwise the function stays empty and the
    // row installs no long press.
    if (m_inputs.canEdit && m_actions.onMealOptions) {
        const auto open = m_actions.onMealOptions;
        // The meal is copied into the action, so it stays valid after m_inputs has been replaced.
        options = [open, meal] { open(meal); };
    }
    auto* row = new SlotMealRow(eaten, options);
    row->setObjectName(QStringLiteral("mealSlotMeal"));
    row->setProperty("mealName", slotText(meal, "meal_name"));
    row->setProperty("eaten", eaten);
    auto* box = new QVBoxLayout(row);
    box->setContentsMargins(px(12), px(10), px(10), px(10));
    box->setSpacing(px(6));
    auto* first = new QHBoxLayout();
    first->setSpacing(px(8));
    auto* name = ui::text(slotText(meal, "meal_name"), ui::TextStyle::of(13.5, 700, eaten ? ClientColors::textTertiary() : ClientColors::textPrimary()));
    name->setWordWrap(true);
    if (eaten) {
        // The font is copied, changed and set back because name->font() gives a read-only
        // reference.
        QFont f = name->font();
        f.setStrikeOut(true);
        name->setFont(f);
    }
    first->addWidget(name, 1);
    auto* kcalBox = new QVBoxLayout();
    kcalBox->setSpacing(0);
    auto* kcal = ui::text(QString::number(meal_plan::amountOf(meal, QLatin1String("calories"))), ui::TextStyle::of(17, 900, ClientColors::textPrimary()));
    kcal->setAlignment(Qt::AlignRight);
    kcalBox->addWidget(kcal);
    auto* unit = ui::text(QStringLiteral("kcal"), ui::TextStyle::of(10, 600, ClientColors::textTertiary()));
    unit->setAlignment(Qt::AlignRight);
    kcalBox->addWidget(unit);
    first->addLayout(kcalBox);
    // The toggle that registers a meal also takes it back, so an eaten row gets a button calling
    // it with the same key.
    if (eaten && m_actions.onToggleMeal) {
        const auto toggle = m_actions.onToggleMeal;
        const QString key = meal_plan::eatenKey(meal);
        auto* undo = new AppActionIconButton(AppIcons::redo, [toggle, key, meal] { toggle(key, meal); }, AppIconButtonLook{false, true, false});
        undo->setObjectName(QStringLiteral("mealSlotUndo"));
        undo->setTip(AppLang::t(QStringLiteral("Annulla")));
        undo->setButtonSize(28);
        first->addWidget(undo);
    }
    box->addLayout(first);
    auto* pills = new QHBoxLayout();
    pills->setSpacing(px(6));
    const auto grams = [&](const char* key) -> QString { return QString::number(meal_plan::amountOf(meal, QLatin1String(key))) + QStringLiteral("g"); };
    pills->addWidget(dietMacroPill(QStringLiteral("P"), grams("protein"), AppColors::primary()));
    pills->addWidget(dietMacroPill(QStringLiteral("C"), grams("carbs"), DietMacroColors::carbs()));
    pills->addWidget(dietMacroPill(QStringLiteral("G"), grams("fat"), DietMacroColors::fat()));
    pills->addStretch(1);
    box->addLayout(pills);
    const QString description = slotText(meal, "description");
    // One flag serves the whole card, so the descriptions of all rows open and close together; a
    // meal without one gets no empty box.
    if (m_showDetails && !description.isEmpty()) {
        auto* desc = ui::text(description, ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
        desc->setObjectName(QStringLiteral("mealSlotDescription"));
        desc->setWordWrap(true);
        desc->setContentsMargins(px(8), px(6), px(8), px(6));
        desc->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(ClientColors::fg(0.04).name(QColor::HexArgb)).arg(px(8)));
        box->addWidget(desc);
    }
    return row;
}

// --- the editor -------------------------------------------------------------------------------

QCoro::Task<bool> showEditPlanMealSheet(QWidget* context, core::ProviderContainer& container, QJsonObject meal,
                                        std::function<void()> afterSave) {
    // The meal and the callback are taken by value because the coroutine outlives the caller's
    // arguments. The container is a reference, so it must still exist when the sheet closes, even
    // if it has been disposed by then.
    if (!context) co_return false;
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, meal](const DialogRoute<bool>&) { return new EditPlanMealSheet(*c, meal); };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 440;
    const QColor background = meal_sheet::sheetBackground();
    const std::optional<bool> saved = co_await showAppBottomSheet<bool>(context, build, background, options);
    // Closing the sheet with Annulla or the close button gives no value, which counts as not
    // saved: nothing is invalidated and afterSave does not run.
    if (!saved.value_or(false)) co_return false;
    // The container may have been disposed while the sheet was open, so it is asked before use.
    // afterSave runs in either case, after the invalidation.
    if (!c->isDisposed()) {
        c->invalidate(weeklyMealPlanProvider);
        c->invalidate(clientDataProvider);
    }
    if (afterSave) afterSave();
    co_return true;
}

EditPlanMealSheet::EditPlanMealSheet(core::ProviderContainer& container, QJsonObject meal, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)), m_meal(std::move(meal)) {
    setObjectName(QStringLiteral("editPlanMealSheet"));
    QVBoxLayout* column = meal_sheet::formSheetTop(this, AppLang::t(QStringLiteral("Modifica pasto")),
                                                   AppLang::t(QStringLiteral("Correggi nome, calorie e macro se non sono accurati.")));
    const auto number = [this](const char* key) { return QString::number(meal_plan::amountOf(m_meal, QLatin1String(key))); };
    // The texts are matched by position: name, description, kcal, protein, carbs, fat. They are
    // all strings, so a swapped pair would compile and fill the wrong fields.
    m_fields = meal_sheet::mealFormFields(this, QStringLiteral("editPlan"),
                                          {slotText(m_meal, "meal_name"), slotText(m_meal, "description"), number("calories"),
                                           number("protein"), number("carbs"), number("fat")});
    column->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Nome")), m_fields.name));
    column->addWidget(m_fields.nameMissing);
    column->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Descrizione / ingredienti")), m_fields.description));
    column->addWidget(meal_sheet::labelled(QStringLiteral("Kcal"), m_fields.kcal));
    auto* macros = new QHBoxLayout();
    macros->setSpacing(px(10));
    macros->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Proteine (g)")), m_fields.protein), 1);
    macros->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Carboidrati (g)")), m_fields.carbs), 1);
    macros->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Grassi (g)")), m_fields.fat), 1);
    column->addLayout(macros);
    m_buttons = meal_sheet::mealFormButtons(column, QStringLiteral("editPlan"), [this] { OverlayRoute::pop(this); },
                                            [this] { platform::runDetached(_save()); });
}

// A save still waiting for its answer holds a copy of this flag and learns from it that the sheet
// is gone.
EditPlanMealSheet::~EditPlanMealSheet() { *m_alive = false; }

// Runs from the press of Salva to the answer of the service. What is needed after the wait is
// copied first, because the sheet can be destroyed in the meantime.
QCoro::Task<void> EditPlanMealSheet::_save() {
    const QJsonValue idValue = m_meal.value(QLatin1String("id"));
    // JSON numbers are stored as doubles, so a missing or textual id ends here without a message.
    // m_saving turns away a second press while a request is running.
    if (!idValue.isDouble() || m_saving) co_return;
    const qint64 id = idValue.toInteger();
    // Checked before the saving state is set, so a missing name leaves the form usable with the
    // field marked.
    const std::optional<QString> checked = m_fields.checkedName();
    if (!checked) co_return;
    const QString name = *checked;
    m_saving = true;
    m_buttons.setSaving(true);
    const std::shared_ptr<bool> alive = m_alive;
    // The shared pointer keeps the service alive for the whole request, even if the container lets
    // go of it.
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // The amounts are read before the wait; an emptied field is saved as 0.
    const int kcal = meal_sheet::wholeOr(m_fields.kcal->text(), 0);
    const int carbs = meal_sheet::wholeOr(m_fields.carbs->text(), 0);
    const int fat = meal_sheet::wholeOr(m_fields.fat->text(), 0);
    const int protein = meal_sheet::wholeOr(m_fields.protein->text(), 0);
    const QString description = m_fields.description->text().trimmed();
    bool ok = true;
    try {
        // Arguments go by position, and the four amounts are all int: kcal, carbs, fat, then
        // protein after the name. The compiler would not notice a swap.
        co_await service->updateMealInPlan(id, kcal, carbs, description, fat, name, protein);
    } catch (...) {
        // Whatever is thrown becomes a failed save, so no exception leaves the detached task and
        // the user gets the message from finishSave.
        ok = false;
    }
    // Must stay ahead of any use of a member, as the sheet may have been destroyed during the
    // wait. The local copy of the flag is still valid then.
    if (!*alive) co_return;
    // After a success the flag stays set, so a further press while the sheet closes does not send
    // the meal again. After a failure it is cleared and the user can try once more.
    m_saving = ok;
    m_buttons.finishSave(this, ok);
}
