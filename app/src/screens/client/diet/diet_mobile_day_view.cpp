/*
 * Draws one day of the diet on narrow windows: a header to change the day, then either the planned
 * meals as cards, a free-day notice, today's own log, or a prompt to create a plan. Plan and
 * today's log are read into m_model by _loadPlan, and redraw rebuilds the widgets from that model
 * and the page's inputs. Ticks and picked alternatives change the view's state first, are sent
 * afterwards, and are taken back when the request fails. The work runs in coroutines that may
 * outlive the view, so they hold a copy of m_alive and check it after waiting, before touching
 * members.
 */
#include "screens/client/diet/diet_mobile_day_view.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/client_profile.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/diet_notifier.h"
#include "services/client_service.h"
#include "utils/meal_types.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/diet/custom_meals_sheet.h"
#include "widgets/diet/diet_surfaces.h"
#include "widgets/diet/diet_visuals.h"
#include "widgets/diet/meal_sheet_kit.h"
#include "widgets/diet/meal_slot_card.h"
#include "widgets/diet/plan_add_sheet.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/sheet_drag_handle.h"
#include "utils/calendar_names.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A tappable part of the day view; the prompt to create a plan is framed by a dashed line.
meal_sheet::TapSurface* dayTap(std::function<void()> onTap, bool dashed = false) {
    // Without dashed, the look keeps its defaults, so only the prompt to create a plan gets a
    // border here.
    meal_sheet::TapLook look;
    if (dashed) {
        look.border = ClientColors::fg(0.15);
        look.radius = 20;
        look.borderWidth = 1.4;
        look.dashed = true;
    }
    return new meal_sheet::TapSurface(std::move(onTap), look);
}

// Corner radius and icon follow the box size: a size of 40 gives a radius of 11.2 and an icon of
// 18, before scaling. The fill is the icon's own colour at 12% opacity, written as HexArgb because
// the plain hex form would lose the alpha.
QWidget* tintedSquare(const AppGlyph& glyph, const QColor& color, double size) {
    auto* box = new QWidget();
    box->setFixedSize(px(size), px(size));
    box->setAttribute(Qt::WA_StyledBackground, true);
    QColor tint = color;
    tint.setAlphaF(0.12);
    box->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(tint.name(QColor::HexArgb)).arg(px(size * 0.28)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new AppGlyphIcon(glyph, size * 0.45, color), 0, Qt::AlignCenter);
    return box;
}

// A missing key, a null and a number all come back as an empty string, so callers need just one
// isEmpty test before they use a fallback.
QString dayText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

}  // namespace

// QDate counts weekdays from 1 (Monday) to 7 (Sunday), while dayLabel is given 0 to 6, hence the
// minus one. The result is the day label, the day of the month without a leading zero, and the
// abbreviated month.
QString DietMobileDayView::formatItalianShortDate(const QDate& date) {
    return meal_plan::dayLabel(date.dayOfWeek() - 1) + QLatin1Char(' ') + QString::number(date.day()) + QLatin1Char(' ') +
           calendar_names::month(date.month(), false, calendar_names::Form::abbreviated);
}

// The six slot keys start in m_collapsed, so these cards are folded until the client opens them; a
// slot with another key starts open. The set belongs to the view and not to the cards, so folding
// survives a card being discarded and made again on another day.
DietMobileDayView::DietMobileDayView(core::ProviderContainer& container, Inputs inputs, Actions actions, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)), m_inputs(std::move(inputs)),
      m_actions(std::move(actions)),
      m_collapsed{QStringLiteral("colazione"), QStringLiteral("spuntino_mattina"), QStringLiteral("pranzo"),
                  QStringLiteral("spuntino_pomeriggio"), QStringLiteral("cena"), QStringLiteral("altro")} {
    setObjectName(QStringLiteral("dietMobileDayView"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Loading and error states without a value are ignored here, so the last plan stays on screen
    // until a new one can be read.
    container.listen(weeklyMealPlanProvider, this, [this](const core::AsyncValue<QJsonObject>& v) {
        if (v.hasValue()) platform::runDetached(_loadPlan());
    });
    // Must come before the log is read below: it sets m_watchedDate, which names the log to read.
    watchToday();
    const core::AsyncValue<QJsonObject> plan = container.read(weeklyMealPlanProvider);
    const core::AsyncValue<QJsonObject> log = container.read(dietLogForDateProvider(m_watchedDate));
    // When both replies are already there, the model is filled at once and the first drawing shows
    // the day without a spinner. Otherwise _loadPlan waits for them and the first drawing may be
    // the loading one.
    if (plan.hasValue() && log.hasValue()) {
        m_model.applyPlanSettings(plan.value());
        // A reply whose "plan" is missing or null becomes nullopt, not an empty object; redraw
        // then finds no meals and falls through to self tracking or the create prompt.
        const QJsonValue p = plan.value().value(QLatin1String("plan"));
        m_model.applyPlanAndLog(p.isObject() ? std::optional<QJsonObject>(p.toObject()) : std::nullopt,
                                log.value().value(QLatin1String("meals")).toArray(), todayIndex());
        m_model.loading = false;
    } else {
        platform::runDetached(_loadPlan());
    }
    redraw();
}

// Coroutines still waiting share this flag through their own shared_ptr, so they can read it after
// the view has gone and return without touching a member.
DietMobileDayView::~DietMobileDayView() { *m_alive = false; }

// Keeps one subscription, for the log of the current date. _loadPlan calls it on each pass, so the
// first load after midnight drops yesterday's log and follows the new day's. With an unchanged
// date it returns early and the subscription is kept.
void DietMobileDayView::watchToday() {
    const QString today = m_container.clock().now().date().toString(Qt::ISODate);
    if (today == m_watchedDate && m_logSubscription) return;
    delete m_logSubscription;
    m_watchedDate = today;
    m_logSubscription = m_container.listen(dietLogForDateProvider(today), this, [this](const core::AsyncValue<QJsonObject>&) {
        platform::runDetached(_loadPlan());
    });
}

// The drawing waits for the next turn, so a page that calls this from onDayChanged doesn't have
// the header button replaced while its click is still being handled.
void DietMobileDayView::setInputs(const Inputs& inputs) {
    m_inputs = inputs;
    scheduleRedraw();
}

// 0 is Monday and 6 is Sunday, the same count as selectedDay, so the two can be compared directly.
int DietMobileDayView::todayIndex() const { return m_container.clock().now().date().dayOfWeek() - 1; }
bool DietMobileDayView::todayShown() const { return m_inputs.selectedDay == todayIndex(); }
int DietMobileDayView::shownDayNumber() const {
    // A single-day plan keeps its meals under key "0" whichever weekday is selected. This number
    // is used for plan lookups and stored choices; the header and the today test keep using
    // selectedDay.
    return m_model.dietStructure == QLatin1String("single_day") ? 0 : m_inputs.selectedDay;
}

// The height never goes below 200 scaled units, so the view doesn't collapse when its content is
// short, as with the spinner. The width is left as the layout asks.
QSize DietMobileDayView::minimumSizeHint() const {
    const QSize needed = QWidget::minimumSizeHint();
    return {needed.width(), std::max(needed.height(), px(200))};
}

// Looks at the widgets of the present drawing, so the list is empty before the first drawing and
// in each body that has no slot cards.
QList<MealSlotCard*> DietMobileDayView::slotCards() const {
    return m_content ? m_content->findChildren<MealSlotCard*>() : QList<MealSlotCard*>();
}

MealSlotCard* DietMobileDayView::slotCard(const QString& key) const {
    for (MealSlotCard* c : slotCards())
        if (c->inputs().mealType == key) return c;
    return nullptr;
}

// Reads plan and log into the model, with one run at a time. A call made during a run only sets
// m_loadAgain and returns, so awaiting it doesn't mean the data is fresh yet. Three calls during
// one pass lead to one further pass, not three.
QCoro::Task<void> DietMobileDayView::_loadPlan() {
    if (m_loadRunning) {
        m_loadAgain = true;
        co_return;
    }
    m_loadRunning = true;
    const std::shared_ptr<bool> alive = m_alive;
    // The container's address is copied to the coroutine, because m_container is a member and
    // can't be read once the view is destroyed.
    core::ProviderContainer* c = &m_container;
    do {
        // Cleared before the reads, not after, so a change that arrives while they are waiting
        // still causes another pass.
        m_loadAgain = false;
        watchToday();
        // Copied because m_watchedDate may change during the waits; the log awaited and the log
        // read afterwards must be of the same date.
        const QString today = m_watchedDate;
        co_await core::settledRead(*c, weeklyMealPlanProvider);
        if (!*alive) co_return;
        co_await core::settledRead(*c, dietLogForDateProvider(today));
        if (!*alive) co_return;
        const core::AsyncValue<QJsonObject> plan = c->read(weeklyMealPlanProvider);
        const core::AsyncValue<QJsonObject> log = c->read(dietLogForDateProvider(today));
        // Both are needed, since eaten meals are worked out from plan and log together. If either
        // has no value, the model keeps what it had.
        if (plan.hasValue() && log.hasValue()) {
            m_model.applyPlanSettings(plan.value());
            const QJsonValue p = plan.value().value(QLatin1String("plan"));
            m_model.applyPlanAndLog(p.isObject() ? std::optional<QJsonObject>(p.toObject()) : std::nullopt,
                                    log.value().value(QLatin1String("meals")).toArray(), todayIndex());
        }
        // Set even when a read gave no value: the spinner ends and the view draws what the model
        // holds, instead of loading forever.
        m_model.loading = false;
    } while (m_loadAgain);
    m_loadRunning = false;
    scheduleRedraw();
}

// Several changes in one turn of the event loop lead to one drawing. The delay also matters for
// taps: a card's handler can ask for a redraw and return before redraw takes that card out of its
// parent.
void DietMobileDayView::scheduleRedraw() {
    if (m_redrawQueued) return;
    m_redrawQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before drawing, so a request made during redraw queues another one and is not
        // lost.
        m_redrawQueued = false;
        redraw();
    });
}

// Rebuilds everything but the slot cards. Cards are detached, the old content is discarded, the
// new body takes back the cards it needs by slot key, and dropCards discards the rest. In between
// the cards have no parent, so each way out of this method must end in dropCards or they would
// leak.
void DietMobileDayView::redraw() {
    // The slot cards live on from one drawing to the next (their details and
    // slides are their own): taken out before the old drawing goes.
    for (const QPointer<MealSlotCard>& card : std::as_const(m_cards))
        if (card) card->setParent(nullptr);
    // The copy is taken before m_cards is cleared: buildSlots looks cards up in it and fills
    // m_cards with those in use, and the difference between the two is what dropCards removes.
    const QHash<QString, QPointer<MealSlotCard>> before = m_cards;
    m_cards.clear();
    if (m_content) ui::discard(m_content);
    m_content = new QWidget();
    auto* box = new QVBoxLayout(m_content);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(buildHeader());
    box->addSpacing(px(8));
    // No slot cards are made while loading, so m_cards stays empty and dropCards discards all the
    // earlier ones.
    if (m_model.loading) {
        m_body = QStringLiteral("loading");
        box->addSpacing(px(32));
        box->addWidget(new KitSpinner(20, AppColors::primary(), 2.5), 0, Qt::AlignHCenter);
        box->addSpacing(px(32));
        m_column->addWidget(m_content);
        dropCards(before);
        return;
    }
    const QString key = QString::number(shownDayNumber());
    QList<QJsonObject> meals;
    bool free = false;
    // Entries of type "free_day" are markers, not meals. They are kept out of the list and count
    // only if nothing else is left: a day with a marker and one lunch is drawn as a plan, a day
    // with just the marker as a free day.
    if (m_model.plan) {
        for (const QJsonObject& m : meal_plan::objectsOf(m_model.plan->value(key))) {
            if (m.value(QLatin1String("meal_type")).toString() == QLatin1String("free_day")) free = true;
            else meals.append(m);
        }
    }
    if (!meals.isEmpty()) {
        m_body = QStringLiteral("plan");
        buildSlots(box, meals, before);
    } else if (free) {
        m_body = QStringLiteral("free");
        auto* notice = new QWidget();
        notice->setObjectName(QStringLiteral("dietFreeDay"));
        auto* col = new QVBoxLayout(notice);
        col->setContentsMargins(px(16), px(28), px(16), px(28));
        col->setSpacing(px(8));
        col->addWidget(tintedSquare(AppIcons::special, AppColors::primary(), 56), 0, Qt::AlignHCenter);
        auto* title = ui::text(AppLang::t(QStringLiteral("Giorno libero")), ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
        title->setAlignment(Qt::AlignHCenter);
        col->addWidget(title);
        auto* line = ui::text(AppLang::t(QStringLiteral("Oggi sei senza dieta — goditi la giornata")),
                              ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
        line->setAlignment(Qt::AlignHCenter);
        line->setWordWrap(true);
        col->addWidget(line);
        box->addWidget(notice);
    } else if (todayShown() && !m_inputs.simplified) {
        m_body = QStringLiteral("self");
        buildSelfTracking(box);
    } else {
        m_body = QStringLiteral("create");
        auto* create = dayTap(m_actions.onCreatePlan, true);
        create->setObjectName(QStringLiteral("dietCreatePlanPrompt"));
        // The window height is divided by the scale because px applies it again below. At 760 the
        // prompt is at least 319 units high (760 × 0.42); at 400 the product is 168 and the floor
        // of 200 applies.
        const double windowHeight = window() ? window()->height() / WindowMetrics::scale() : 760;
        create->setMinimumHeight(px(std::max(200.0, windowHeight * 0.42)));
        auto* col = new QVBoxLayout(create);
        col->setSpacing(px(8));
        col->addStretch(1);
        col->addWidget(new AppGlyphIcon(AppIcons::add, 32, AppColors::primary()), 0, Qt::AlignHCenter);
        auto* title = ui::text(AppLang::t(QStringLiteral("Crea la mia dieta")), ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
        title->setAlignment(Qt::AlignHCenter);
        col->addWidget(title);
        auto* line = ui::text(AppLang::t(QStringLiteral("Costruisci il tuo piano settimanale")), ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
        line->setAlignment(Qt::AlignHCenter);
        col->addWidget(line);
        col->addStretch(1);
        box->addWidget(create);
    }
    m_column->addWidget(m_content);
    dropCards(before);
}

// Compares by slot key, which is enough because a slot that is drawn again reuses its living card.
// A card already destroyed reads as null through its QPointer and is skipped.
void DietMobileDayView::dropCards(const QHash<QString, QPointer<MealSlotCard>>& before) {
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (it.value() && !m_cards.contains(it.key())) ui::discard(it.value());
}

// Built anew at each drawing, so the day copied into the two buttons matches the day shown. The
// buttons only ask the page for another day; the view changes when the page answers with
// setInputs.
QWidget* DietMobileDayView::buildHeader() {
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("dietMobileDayHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(px(4), px(4), px(4), px(4));
    const int day = m_inputs.selectedDay;
    auto* prev = new AppActionIconButton(AppIcons::arrowBack, [this, day] {
        // Adding 6 is stepping back by one modulo 7 without a negative number: Monday (0) gives 6,
        // Sunday. Going forward, Sunday gives 0. Both wrap within the same week, as the date below
        // is worked out from the current week.
        if (m_actions.onDayChanged) m_actions.onDayChanged((day + 6) % 7);
    }, AppIconButtonLook{false, true, false});
    prev->setObjectName(QStringLiteral("dietDayPrev"));
    prev->setTip(AppLang::t(QStringLiteral("Giorno precedente")));
    auto* next = new AppActionIconButton(AppIcons::arrowForward, [this, day] {
        if (m_actions.onDayChanged) m_actions.onDayChanged((day + 1) % 7);
    }, AppIconButtonLook{false, true, false});
    next->setObjectName(QStringLiteral("dietDayNext"));
    next->setTip(AppLang::t(QStringLiteral("Giorno successivo")));
    auto* centre = dayTap([this] { platform::runDetached(_showDayPicker()); });
    centre->setObjectName(QStringLiteral("dietDayPicker"));
    auto* crow = new QHBoxLayout(centre);
    crow->setContentsMargins(0, 0, 0, 0);
    crow->setSpacing(px(8));
    crow->addStretch(1);
    const QDate today = m_container.clock().now().date();
    // Moves from today to the chosen weekday of the same Monday-to-Sunday week. On a Wednesday
    // (dayOfWeek 3), day 0 gives 0 + 1 - 3 = -2, this week's Monday, and day 6 gives +4, its
    // Sunday.
    const QDate shown = today.addDays(day + 1 - today.dayOfWeek());
    auto* title = ui::text(todayShown() ? AppLang::t(QStringLiteral("Oggi")) : meal_plan::dayLabel(day),
                           ui::TextStyle::of(18, 900, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("dietDayTitle"));
    auto* date = ui::text(formatItalianShortDate(shown), ui::TextStyle::of(12.5, 600, ClientColors::textTertiary()));
    date->setObjectName(QStringLiteral("dietDayDate"));
    crow->addWidget(title, 0, Qt::AlignBaseline);
    crow->addWidget(date, 0, Qt::AlignBaseline);
    crow->addStretch(1);
    row->addWidget(prev);
    row->addWidget(centre, 1);
    row->addWidget(next);
    return header;
}

// Makes one card for each meal slot of the day, reusing the card of the same slot from the last
// drawing when there is one. Expects a non-empty list with the free-day markers already taken out.
void DietMobileDayView::buildSlots(QVBoxLayout* box, const QList<QJsonObject>& meals,
                                   const QHash<QString, QPointer<MealSlotCard>>& cards) {
    // Slot → alternative index → meals, in the order of the list.
    QStringList order;
    // The inner QMap keeps the alternatives sorted by index whatever their order in the plan,
    // while meals sharing an index stay in plan order. QHash has no order of its own, so the
    // slots' order is kept in the separate list.
    QHash<QString, QMap<int, QList<QJsonObject>>> groups;
    for (const QJsonObject& m : meals) {
        const QJsonValue type = m.value(QLatin1String("meal_type"));
        // Types go through canonicalMealType so that spellings it maps to one key share a card; an
        // entry without a text type is put under "altro".
        const QString slot = type.isString() ? canonicalMealType(type.toString()) : QStringLiteral("altro");
        if (!groups.contains(slot)) order.append(slot);
        groups[slot][meal_plan::amountOf(m, QLatin1String("alternative_index"))].append(m);
    }
    // The sort is stable, so slots of equal rank stay in the order in which the plan first names
    // them.
    std::stable_sort(order.begin(), order.end(), [](const QString& a, const QString& b) {
        return meal_plan::slotRank(a) < meal_plan::slotRank(b);
    });
    const bool canTick = todayShown() && !m_inputs.simplified;
    for (const QString& slot : order) {
        // The key joins day and slot, such as "2:pranzo" for Wednesday's lunch, or "0:pranzo" on
        // any weekday of a single-day plan. A pick made here wins over the stored one, so it shows
        // before the plan is read again.
        const QString choiceKey = QString::number(shownDayNumber()) + QLatin1Char(':') + slot;
        int chosen = 0;
        if (m_localChoice.contains(choiceKey)) chosen = m_localChoice.value(choiceKey);
        else chosen = meal_plan::amountOf(m_model.chosenAlternatives, QLatin1StringView(choiceKey.toLatin1()));
        MealSlotCard::Inputs in;
        in.mealType = slot;
        in.alternatives = groups.value(slot);
        in.chosenIndex = chosen;
        in.eatenKeys = m_model.eatenKeys;
        in.collapsed = m_collapsed.contains(slot);
        in.canEdit = !m_inputs.simplified;
        in.simplified = m_inputs.simplified;
        in.canTick = canTick;
        MealSlotCard::Actions act;
        act.onAlternativeChanged = [this, slot](int position) { chooseAlternative(slot, position); };
        // Left unset when the day can't be ticked, so the card has no handler to call.
        // _toggleMealCheck tests the same conditions again, since the day may change between
        // drawing and tap.
        if (canTick)
            act.onToggleMeal = [this](QString key, QJsonObject meal) { platform::runDetached(_toggleMealCheck(key, meal)); };
        if (!m_inputs.simplified) {
            act.onMealOptions = [this](QJsonObject meal) { platform::runDetached(_showMealOptions(meal)); };
            act.onAddOption = [this, slot] { platform::runDetached(_addOption(slot)); };
        }
        act.onToggleCollapsed = [this, slot] {
            // Folding changes the set only; the card learns of it through its inputs at the next
            // drawing.
            if (m_collapsed.contains(slot)) m_collapsed.remove(slot);
            else m_collapsed.insert(slot);
            scheduleRedraw();
        };
        MealSlotCard* card = cards.value(slot);
        // A reused card needs new actions as well as new inputs, because which actions are set
        // depends on the shown day and the simplified mode, and both may have changed since it was
        // made.
        if (card) {
            card->setActions(act);
            card->setInputs(in);
        } else {
            card = new MealSlotCard(in, act);
        }
        m_cards.insert(slot, card);
        box->addWidget(card);
        box->addSpacing(px(8));
    }
    if (!todayShown() && !m_inputs.simplified) {
        auto* note = ui::text(AppLang::t(QStringLiteral("Puoi segnare solo i pasti di oggi")), ui::TextStyle::of(12, 500, ClientColors::textTertiary()));
        note->setObjectName(QStringLiteral("dietOnlyToday"));
        note->setAlignment(Qt::AlignHCenter);
        box->addWidget(note);
    }
}

// Groups today's log by meal type and draws one tile for each slot of the client's meal frequency,
// then one for each other type found in the log. While the profile has no value, the frequency is
// nullopt and mealsPerDay decides the number of slots.
void DietMobileDayView::buildSelfTracking(QVBoxLayout* box) {
    std::optional<QString> frequency;
    const core::AsyncValue<ClientProfile> profile = m_container.read(clientDataProvider);
    if (profile.hasValue()) frequency = profile.value().mealFrequency;
    const QList<meal_plan::SlotChoice> slots = meal_plan::slotsForFrequency(meal_plan::mealsPerDay(frequency));
    QHash<QString, QList<QJsonObject>> bySlot;
    QStringList extras;
    QStringList keys;
    for (const meal_plan::SlotChoice& s : slots) keys << s.key;
    for (const QJsonObject& m : m_model.todayLog) {
        const QJsonValue t = m.value(QLatin1String("meal_type"));
        // An entry without a type is counted as "Snack". Any type that is not a slot key gets a
        // tile of its own after the slots, in the order first logged, so no logged meal is left
        // out.
        const QString type = t.isUndefined() || t.isNull() ? QStringLiteral("Snack") : t.toVariant().toString();
        if (!keys.contains(type) && !extras.contains(type)) extras.append(type);
        bySlot[type].append(m);
    }
    box->addSpacing(px(8));
    // Two meals of 300 and 450 kcal read "2 pasti" and "750 kcal", with the time of the first
    // meal. Without a logged time the slot's default is shown. A tap opens the same add menu from
    // each tile, whatever its slot.
    const auto tile = [this, box](const QString& key, const QString& label, const QList<QJsonObject>& meals) {
        int total = 0;
        for (const QJsonObject& m : meals) total += meal_plan::amountOf(m, QLatin1String("calories"));
        QString time = meals.isEmpty() ? QString() : dayText(meals.first(), "time");
        if (time.isEmpty()) time = meal_plan::slotDefaultTime(key);
        QString subtitle;
        if (meals.isEmpty()) subtitle = time + QStringLiteral(" · Nessun pasto");
        else if (meals.size() == 1) {
            const QString name = dayText(meals.first(), "meal_name");
            subtitle = time + QStringLiteral(" · ") + (name.isEmpty() ? AppLang::t(QStringLiteral("Pasto")) : name);
        } else {
            subtitle = time + QStringLiteral(" · ") + AppLang::t(QStringLiteral("{n} pasti")).replace(QStringLiteral("{n}"), QString::number(meals.size()));
        }
        auto* card = dayTap([this] { platform::runDetached(_openAddMealsMenu()); });
        card->setObjectName(QStringLiteral("dietSelfSlot"));
        // The object name is the same on all tiles, as the style sheet selects by it; this
        // property tells them apart.
        card->setProperty("slotKey", key);
        card->setAttribute(Qt::WA_StyledBackground, true);
        card->setStyleSheet(QStringLiteral("#dietSelfSlot { background: %1; border-radius: %2px; }")
                                .arg(ClientColors::fg(0.04).name(QColor::HexArgb))
                                .arg(px(14)));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(px(10), px(10), px(12), px(10));
        row->setSpacing(px(10));
        row->addWidget(tintedSquare(meal_plan::slotIcon(key), meal_plan::slotColor(key), 40));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        texts->addWidget(ui::text(label, ui::TextStyle::of(14, 800, ClientColors::textPrimary())));
        auto* sub = ui::text(subtitle, ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
        sub->setObjectName(QStringLiteral("dietSelfSubtitle"));
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        auto* kcal = ui::text(QString::number(total) + QStringLiteral(" kcal"),
                              ui::TextStyle::of(13, 800, meals.isEmpty() ? ClientColors::textTertiary() : AppColors::primary()));
        row->addWidget(kcal);
        row->addWidget(new AppGlyphIcon(AppIcons::add, 16, ClientColors::textTertiary()));
        box->addWidget(card);
        box->addSpacing(px(8));
    };
    for (const meal_plan::SlotChoice& s : slots) tile(s.key, s.label, bySlot.value(s.key));
    for (const QString& type : extras) tile(type, meal_plan::prettyMealType(type), bySlot.value(type));
    box->addSpacing(px(4));
}

void DietMobileDayView::chooseAlternative(const QString& slotKey, int position) {
    platform::runDetached(_chooseAlternative(slotKey, position));
}

// Shows the pick at once and then stores it. The arguments are taken by value because the
// coroutine goes on after its caller has returned, when references could dangle.
QCoro::Task<void> DietMobileDayView::_chooseAlternative(QString slotKey, int position) {
    const int day = shownDayNumber();
    const QString key = QString::number(day) + QLatin1Char(':') + slotKey;
    // Remembers whether there was a local pick at all, not just its value. With none, the failed
    // pick is removed and buildSlots falls back to the stored choice, where writing 0 would hide
    // it.
    const std::optional<int> previous = m_localChoice.contains(key) ? std::optional<int>(m_localChoice.value(key)) : std::nullopt;
    m_localChoice.insert(key, position);
    scheduleRedraw();
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    bool ok = true;
    try {
        co_await service->setChosenAlternative(day, slotKey, position);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] alternative not stored: ") + QString::fromUtf8(e.what()));
        ok = false;
    } catch (...) {
        ok = false;
    }
    if (!*alive) co_return;
    if (ok) co_return;
    // Taken back (as the wide view does), unless the client has picked again meanwhile.
    if (m_localChoice.value(key, -1) == position) {
        if (previous)
            m_localChoice.insert(key, *previous);
        else
            m_localChoice.remove(key);
        scheduleRedraw();
    }
    showAppToast(this, AppLang::t(QStringLiteral("Scelta non salvata. Riprova.")), ToastOptions::errorIf(true));
}

// Changes the tick on screen at once and queues the request for runTicks. Whether this is a tick
// or an untick is decided here, from the state before the change, and travels with the job.
QCoro::Task<void> DietMobileDayView::_toggleMealCheck(QString eatenKey, QJsonObject meal) {
    // Only today's meals are ticked (the log is always today's); a meal whose
    // change is on its way waits for its answer.
    if (!todayShown() || m_inputs.simplified || m_pending.contains(eatenKey)) co_return;
    TickJob job{eatenKey, meal, m_model.eatenKeys.contains(eatenKey), std::nullopt};
    if (job.untick) {
        // The log id is read before it is removed from the model: the request needs it, and a
        // refused removal puts it back.
        if (m_model.logIds.contains(eatenKey)) job.logId = m_model.logIds.value(eatenKey);
        m_model.eatenKeys.remove(eatenKey);
        m_model.logIds.remove(eatenKey);
        scheduleRedraw();
        if (!job.logId) co_return;  // not logged yet: nothing to remove
    } else {
        m_model.eatenKeys.insert(eatenKey);
        scheduleRedraw();
    }
    // From here until the answer comes, further taps on this meal are ignored, while other meals
    // can still be queued.
    m_pending.insert(eatenKey);
    m_ticks.append(job);
    // If B is tapped while A's request is waiting, B is only appended and its call ends; the loop
    // started for A sends B after A's answer.
    if (m_ticking) co_return;  // the running loop takes it in turn
    co_await runTicks();
}

// One change at a time, in the order they were asked for: the optimistic
// totals of one never overtake another's.
QCoro::Task<void> DietMobileDayView::runTicks() {
    m_ticking = true;
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    while (!m_ticks.isEmpty()) {
        // Taken out by value, since taps during the wait append to m_ticks and a reference into
        // the list could become invalid.
        const TickJob job = m_ticks.takeFirst();
        DietNotifier& notifier = c->notifier(dietNotifierProvider);
        const int kcal = meal_plan::amountOf(job.meal, QLatin1String("calories"));
        const int pro = meal_plan::amountOf(job.meal, QLatin1String("protein"));
        const int carbs = meal_plan::amountOf(job.meal, QLatin1String("carbs"));
        const int fat = meal_plan::amountOf(job.meal, QLatin1String("fat"));
        if (job.untick) {
            // An untick is queued only when it has a log id, so the optional always holds a value
            // here.
            const qint64 logId = *job.logId;
            const bool removed = co_await notifier.removeMeal(logId, kcal, pro, carbs, fat);
            if (!*alive) co_return;
            m_pending.remove(job.key);
            if (!removed) {
                // The removal was refused, so the meal is still in the log: both the tick and its
                // id return, and a later untick can try again.
                m_model.eatenKeys.insert(job.key);
                m_model.logIds.insert(job.key, logId);
                showAppToast(this, AppLang::t(QStringLiteral("Pasto non rimosso. Riprova.")), ToastOptions::errorIf(true));
            }
        } else {
            const QJsonValue typeValue = job.meal.value(QLatin1String("meal_type"));
            const QString name = dayText(job.meal, "meal_name");
            const QString type = typeValue.isString() ? typeValue.toString() : QStringLiteral("Snack");
            const std::optional<int> id = co_await notifier.logMeal(name, type, kcal, pro, carbs, fat);
            if (!*alive) co_return;
            m_pending.remove(job.key);
            if (!id) {
                m_model.eatenKeys.remove(job.key);
                showAppToast(this, AppLang::t(QStringLiteral("Pasto non registrato. Riprova.")), ToastOptions::errorIf(true));
            } else {
                // Keeping the new id lets the next untick remove this entry without waiting for
                // the log to be read again.
                m_model.logIds.insert(job.key, *id);
            }
        }
        // Needed after success too, as each answer may have changed the model; answers arriving
        // close together share one drawing.
        scheduleRedraw();
    }
    m_ticking = false;
}

QCoro::Task<void> DietMobileDayView::_addOption(QString slotKey) {
    const int day = shownDayNumber();
    int next = 0;
    bool any = false;
    if (m_model.plan) {
        for (const QJsonObject& m : meal_plan::objectsOf(m_model.plan->value(QString::number(day)))) {
            if (m.value(QLatin1String("meal_type")).toString() != slotKey) continue;
            const int index = meal_plan::amountOf(m, QLatin1String("alternative_index"));
            // The new option goes after the highest index in use, and gaps are not filled: with
            // indices 0 and 2, next becomes 1 and then 3. Without a match in the slot the index
            // stays 0, the first alternative.
            next = any ? std::max(next, index + 1) : index + 1;
            any = true;
        }
    }
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    co_await showPlanAddSheet(this, *c, day, slotKey, any ? next : 0);
    // The container is asked before the view, because the plan must be marked stale for its other
    // readers even if this view was closed while the sheet was open. Only the reload below needs
    // the view.
    if (c->isDisposed()) co_return;
    c->invalidate(weeklyMealPlanProvider);
    if (*alive) co_await _loadPlan();
}

QCoro::Task<void> DietMobileDayView::_showMealOptions(QJsonObject meal) {
    const QJsonValue id = meal.value(QLatin1String("id"));
    // A meal without a numeric id can't be addressed in a request to delete it, so no options are
    // offered.
    if (!id.isDouble()) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    const QString name = dayText(meal, "meal_name");
    std::function<QWidget*(const DialogRoute<QString>&)> build = [name](const DialogRoute<QString>& route) {
        auto* sheet = new QWidget();
        QVBoxLayout* col = meal_sheet::choiceSheet(sheet, QStringLiteral("dietMealOptions"), 6);
        col->addWidget(ui::text(name, ui::TextStyle::of(16, 800, ClientColors::textPrimary())));
        col->addSpacing(px(6));
        // This helper captures by reference as it runs only while the sheet is being built. The
        // button's own handler copies route and value, since it is called long after this scope
        // has ended.
        const auto row = [&](const QString& label, const QString& value, const AppGlyph& icon, bool danger) {
            auto* b = new AppActionButton(label, [route, value] { route.pop(value); }, danger ? AppActionVariant::danger : AppActionVariant::neutral);
            b->setIcon(icon);
            b->setObjectName(QStringLiteral("dietMealOption-") + value);
            col->addWidget(b);
        };
        row(AppLang::t(QStringLiteral("Modifica pasto")), QStringLiteral("edit"), AppIcons::pen, false);
        row(AppLang::t(QStringLiteral("Aggiungi un'opzione (\"oppure\")")), QStringLiteral("option"), AppIcons::add, false);
        row(AppLang::t(QStringLiteral("Elimina pasto")), QStringLiteral("delete"), AppIcons::trash, true);
        return sheet;
    };
    const AppSheetOptions options = meal_sheet::choiceSheetOptions();
    const QColor background = meal_sheet::sheetBackground();
    const std::optional<QString> chosen = co_await showAppBottomSheet<QString>(this, build, background, options);
    // Closing the sheet without a choice gives nullopt, and nothing is changed.
    if (!*alive || !chosen) co_return;
    if (*chosen == QLatin1String("edit")) {
        // The callback is handed to the edit sheet and may run after this view is gone; the
        // QPointer then reads null and the reload is skipped.
        QPointer<DietMobileDayView> self(this);
        const std::function<void()> afterSave = [self] {
            if (self) platform::runDetached(self->_loadPlan());
        };
        co_await showEditPlanMealSheet(this, *c, meal, afterSave);
    } else if (*chosen == QLatin1String("option")) {
        const QJsonValue typeValue = meal.value(QLatin1String("meal_type"));
        const QString type = typeValue.isString() ? typeValue.toString() : QStringLiteral("colazione");
        co_await _addOption(type);
    } else if (*chosen == QLatin1String("delete")) {
        const std::shared_ptr<ClientService> service = c->read(clientServiceProvider);
        bool ok = true;
        try {
            // Plan and profile are marked stale only after the deletion has succeeded. The plan is
            // reloaded first, so the meal leaves the screen before the profile is read anew.
            co_await service->deleteMealFromPlan(id.toInteger());
        } catch (...) {
            ok = false;
        }
        if (!ok || c->isDisposed()) co_return;
        c->invalidate(weeklyMealPlanProvider);
        if (*alive) co_await _loadPlan();
        if (!c->isDisposed()) c->invalidate(clientDataProvider);
    }
}

// Each tile closes the menu with a text value, and that value picks the next step once the menu
// has returned it. The build function captures nothing of the view, so it doesn't depend on the
// view's lifetime.
QCoro::Task<void> DietMobileDayView::_openAddMealsMenu() {
    const std::shared_ptr<bool> alive = m_alive;
    std::function<QWidget*(const DialogRoute<QString>&)> build = [](const DialogRoute<QString>& route) {
        auto* sheet = new QWidget();
        QVBoxLayout* col = meal_sheet::choiceSheet(sheet, QStringLiteral("dietAddMealsMenu"), 8);
        col->addWidget(ui::text(AppLang::t(QStringLiteral("Come aggiungi il pasto?")), ui::TextStyle::of(17, 800, ClientColors::textPrimary())));
        const auto tile = [&](const AppGlyph& icon, const QString& title, const QString& subtitle, const QString& value) {
            auto* t = dayTap([route, value] { route.pop(value); });
            t->setObjectName(QStringLiteral("dietAddMealsTile-") + value);
            auto* row = new QHBoxLayout(t);
            row->setContentsMargins(px(4), px(6), px(4), px(6));
            row->setSpacing(px(12));
            row->addWidget(tintedSquare(icon, AppColors::primary(), 44));
            auto* texts = new QVBoxLayout();
            texts->setSpacing(px(2));
            texts->addWidget(ui::text(title, ui::TextStyle::of(14, 800, ClientColors::textPrimary())));
            texts->addWidget(ui::text(subtitle, ui::TextStyle::of(12, 500, ClientColors::textSecondary())));
            row->addLayout(texts, 1);
            row->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 14, ClientColors::textTertiary()));
            col->addWidget(t);
        };
        tile(AppIcons::pen, AppLang::t(QStringLiteral("Aggiungi manualmente")), AppLang::t(QStringLiteral("Wizard guidato in 3 step")),
             QStringLiteral("wizard"));
        tile(AppIcons::camera, AppLang::t(QStringLiteral("Scansiona pasto")), AppLang::t(QStringLiteral("Foto del piatto o codice a barre")),
             QStringLiteral("scan"));
        tile(AppIcons::search, AppLang::t(QStringLiteral("Cerca alimento")), AppLang::t(QStringLiteral("Database alimenti per nome")),
             QStringLiteral("search"));
        tile(AppIcons::archiveBook, AppLang::t(QStringLiteral("I miei pasti")), AppLang::t(QStringLiteral("La tua libreria personale")),
             QStringLiteral("custom"));
        return sheet;
    };
    const AppSheetOptions options = meal_sheet::choiceSheetOptions();
    const QColor background = meal_sheet::sheetBackground();
    const std::optional<QString> chosen = co_await showAppBottomSheet<QString>(this, build, background, options);
    if (!*alive || !chosen) co_return;
    // After the menu has gone, so the next sheet opens on the page.
    const QString value = *chosen;
    QPointer<DietMobileDayView> self(this);
    // The view may be destroyed before the timer fires, in which case Qt drops the call because
    // the view is its context object. Scan and search are left to the page and do nothing when it
    // gave no handler.
    QTimer::singleShot(0, this, [self, value] {
        if (!self) return;
        if (value == QLatin1String("wizard")) platform::runDetached(self->_openAddMealsWizard());
        else if (value == QLatin1String("scan") && self->m_actions.onScanMeal) self->m_actions.onScanMeal();
        else if (value == QLatin1String("search") && self->m_actions.onSearchFood) self->m_actions.onSearchFood(QString());
        else if (value == QLatin1String("custom")) platform::runDetached(showMyCustomMealsSheet(self, self->m_container));
    });
}

QCoro::Task<void> DietMobileDayView::_openAddMealsWizard() {
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    const QString wizard = QString::fromLatin1(diet_surface::addMealsWizard);
    co_await presentDietWizard(this, *c, wizard);
    // The wizard may have added meals, so plan and log are read again whether or not it was
    // completed.
    if (*alive) co_await _loadPlan();
}

// Lists the seven weekdays, with the selected one in bold and today marked. The choice goes to the
// page like the arrows of the header, and the view itself changes nothing.
QCoro::Task<void> DietMobileDayView::_showDayPicker() {
    const std::shared_ptr<bool> alive = m_alive;
    // Both are copied before the sheet is built, so its build function uses plain numbers and
    // never reaches into the view.
    const int selected = m_inputs.selectedDay;
    const int today = todayIndex();
    std::function<QWidget*(const DialogRoute<int>&)> build = [selected, today](const DialogRoute<int>& route) {
        auto* sheet = new QWidget();
        QVBoxLayout* col = meal_sheet::choiceSheet(sheet, QStringLiteral("dietWeekdayPicker"), 2);
        for (int d = 0; d < 7; ++d) {
            auto* t = dayTap([route, d] { route.pop(d); });
            t->setObjectName(QStringLiteral("dietWeekday-") + QString::number(d));
            auto* row = new QHBoxLayout(t);
            row->setContentsMargins(px(8), px(10), px(8), px(10));
            row->addWidget(ui::text(meal_plan::dayLabel(d), ui::TextStyle::of(15, d == selected ? 800 : 500,
                                                                               d == selected ? AppColors::primary() : ClientColors::textPrimary())),
                           1);
            if (d == today) row->addWidget(ui::text(AppLang::t(QStringLiteral("oggi")), ui::TextStyle::of(12, 600, ClientColors::textTertiary())));
            col->addWidget(t);
        }
        return sheet;
    };
    const AppSheetOptions options = meal_sheet::choiceSheetOptions();
    const QColor background = meal_sheet::sheetBackground();
    const std::optional<int> chosen = co_await showAppBottomSheet<int>(this, build, background, options);
    // The test is for a missing value, not for zero: 0 is Monday and a valid choice.
    if (!*alive || !chosen) co_return;
    if (m_actions.onDayChanged) m_actions.onDayChanged(*chosen);
}
