/*
 * Shows a weekly diet plan: the diet_preview functions read the JSON meal rows, and
 * DietPlanPreview lays out target cards, a week strip, the day's summary and, when expanded, a
 * DietPlanPager with one page per day. Days run from 0 (Monday) to 6. m_day is the state the
 * display follows; rebuild() recreates the column for it but keeps a live pager. A chip tap goes
 * through setDay(), which rebuilds and then moves the pager, while a swipe makes the pager emit
 * pageChanged, whose handler updates m_day and rebuilds.
 */
#include "widgets/diet_plan_preview.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "utils/emoji_text_style.h"
#include "widgets/app_button.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"
#include "utils/calendar_names.h"

#include <QDate>
#include <QEasingCurve>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace diet_preview {

namespace {

// A JSON number as an integer rounded half away from zero; 0 when not a number.
int rounded(const QJsonValue& v) {
    // A number stored as text, such as "120", is not a JSON number and gives 0 too.
    return v.isDouble() ? json::clampToInt(std::round(v.toDouble())) : 0;
}

std::optional<int> dayOf(const QJsonObject& row) {
    const QJsonValue v = row.value(QLatin1String("day_of_week"));
    // An empty optional equals no day number, so rows without a numeric day drop out of both
    // mealsFor() and isFreeDay().
    if (!v.isDouble()) return std::nullopt;
    return json::clampToInt(v.toDouble());
}

QString mealTypeOf(const QJsonObject& row) {
    const QJsonValue v = row.value(QLatin1String("meal_type"));
    return v.isString() ? v.toString() : QString();
}

// A missing or non-numeric index counts as the main choice; only a number other than 0 marks an
// alternative.
bool isMainChoice(const QJsonObject& row) {
    const QJsonValue v = row.value(QLatin1String("alternative_index"));
    return !v.isDouble() || json::clampToInt(v.toDouble()) == 0;
}

}  // namespace

QString weekdayName(int day) {
    // Days count from 0 here, while the calendar names start with Monday as 1.
    return calendar_names::weekday(day + 1, false, calendar_names::Form::full, calendar_names::Case::capitalised);
}

QString weekdayShort(int day) {
    return calendar_names::weekday(day + 1, false, calendar_names::Form::abbreviated, calendar_names::Case::upper);
}

Slot slotOf(const QString& mealType) {
    struct Known {
        const char* key;
        const char* label;
        const char* emoji;
        QRgb color;
    };
    static const Known known[] = {
        {"colazione", "Colazione", "\U0001F305", 0xFFFBBF24},
        {"spuntino_mattina", "Spuntino AM", "\U0001F34E", 0xFF4ADE80},
        {"pranzo", "Pranzo", "\U0001F37D\uFE0F", 0xFFF97316},
        {"spuntino_pomeriggio", "Merenda", "\U0001F964", 0xFF60A5FA},
        {"cena", "Cena", "\U0001F319", 0xFFA78BFA},
    };
    // The position in the table is also the sort order, 1 to 5. The bound repeats the table's
    // length and the fallback below uses 6, so a new entry needs both raised; otherwise it is not
    // found, or it shares its order with the unknown types.
    for (int i = 0; i < 5; ++i) {
        if (mealType == QLatin1String(known[i].key))
            return Slot{mealType, i + 1, QString::fromUtf8(known[i].label), QString::fromUtf8(known[i].emoji),
                        QColor::fromRgba(known[i].color)};
    }
    // An unknown type is shown under its own key as the label and sorts behind the five known
    // slots.
    return Slot{mealType, 6, mealType, QStringLiteral("\U0001F37D"), QColor(0xFF9E9E9E)};
}

// Keeps the order of the plan's rows and includes the alternatives. A "free_day" row is a marker
// and no food, so a day that holds only such a row gives an empty list.
QList<QJsonObject> mealsFor(const QJsonArray& meals, int day) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : meals) {
        const QJsonObject row = v.toObject();
        if (dayOf(row) == day && mealTypeOf(row) != QLatin1String("free_day")) out.append(row);
    }
    return out;
}

// Looks only for the marker row. A day can have the marker and foods at once, so daySummary() asks
// for foods first and turns to this function only when there are none.
bool isFreeDay(const QJsonArray& meals, int day) {
    for (const QJsonValue& v : meals) {
        const QJsonObject row = v.toObject();
        if (dayOf(row) == day && mealTypeOf(row) == QLatin1String("free_day")) return true;
    }
    return false;
}

Totals plannedTotals(const QJsonArray& meals, int day) {
    Totals t;
    for (const QJsonObject& row : mealsFor(meals, day)) {
        // Alternatives replace a main choice instead of adding to it, so counting them would
        // inflate the day.
        if (!isMainChoice(row)) continue;
        // Each row is rounded before adding, so the total equals the sum of the numbers
        // foodValues() shows on the main cards. Two rows of 100.4 kcal give 200, although their
        // exact sum of 200.8 would round to 201.
        t.calories += rounded(row.value(QLatin1String("calories")));
        t.protein += rounded(row.value(QLatin1String("protein")));
        t.carbs += rounded(row.value(QLatin1String("carbs")));
        t.fat += rounded(row.value(QLatin1String("fat")));
    }
    return t;
}

// A missing target becomes 0, which ratio() treats as no target.
int target(const QJsonObject& plan, const QString& key) { return rounded(plan.value(key)); }

// Picks the first day that has foods; a day with only the free-day marker does not count. When no
// day has any, today is used: dayOfWeek() runs from 1 to 7, hence the - 1.
int initialDay(const QJsonArray& meals) {
    for (int d = 0; d < 7; ++d)
        if (!mealsFor(meals, d).isEmpty()) return d;
    return core::currentDate().dayOfWeek() - 1;
}

// Compares the number of rows with the number of different meal types. Three rows in three types
// read "3 pasti pianificati"; five rows in three types read "3 pasti · 5 alimenti". Alternatives
// count as rows here, although plannedTotals() leaves them out.
QString daySummary(const QJsonArray& meals, int day) {
    const QList<QJsonObject> rows = mealsFor(meals, day);
    const int c = int(rows.size());
    if (c == 0) return isFreeDay(meals, day) ? QStringLiteral("Giorno libero") : QStringLiteral("Nessun pasto pianificato");
    QSet<QString> kinds;
    for (const QJsonObject& row : rows) {
        const QJsonValue v = row.value(QLatin1String("meal_type"));
        // The prefix keeps a type whose text is literally "none" apart from the rows that have no
        // type at all.
        kinds.insert(v.isString() ? QStringLiteral("s:") + v.toString() : QStringLiteral("none"));
    }
    const int n = int(kinds.size());
    if (c == n) return QString::number(n) + (n == 1 ? QStringLiteral(" pasto pianificato") : QStringLiteral(" pasti pianificati"));
    return QString::number(n) + (n == 1 ? QStringLiteral(" pasto") : QStringLiteral(" pasti")) + QStringLiteral(" · ") +
           QString::number(c) + QStringLiteral(" aliment") + (c == 1 ? QStringLiteral("o") : QStringLiteral("i"));
}

// Collects the rows by meal type and then sorts the groups by slot. Rows given as cena, pranzo,
// cena end as pranzo with one row followed by cena with two, the rows inside a group keeping their
// order.
QList<QPair<Slot, QList<QJsonObject>>> groupedFoods(const QJsonArray& meals, int day) {
    QList<QPair<Slot, QList<QJsonObject>>> groups;
    for (const QJsonObject& row : mealsFor(meals, day)) {
        QString key = mealTypeOf(row);
        // Rows whose type is not a string share one group. An empty string is still a string and
        // keeps its own group with an empty key.
        if (!row.value(QLatin1String("meal_type")).isString()) key = QStringLiteral("altro");
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first.key == key; });
        if (it == groups.end()) groups.append({slotOf(key), {row}});
        else it->second.append(row);
    }
    // Stable: keys outside the five keep their order of first appearance.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first.order < b.first.order; });
    return groups;
}

// A target below 1 gives 0 and so avoids a division by zero. The result is not capped: 2200 of
// 2000 gives 1.1, which macroCard() needs to notice an excess.
double ratio(int planned, int target) { return target < 1 ? 0.0 : double(planned) / double(target); }

// The letter G stands before the fat value ("Grassi"), not before the carbs, which get C. Values
// missing in the row appear as 0.
QString foodValues(const QJsonObject& row) {
    return QString::number(rounded(row.value(QLatin1String("calories")))) + QStringLiteral(" kcal  ·  P") +
           QString::number(rounded(row.value(QLatin1String("protein")))) + QStringLiteral("g  C") +
           QString::number(rounded(row.value(QLatin1String("carbs")))) + QStringLiteral("g  G") +
           QString::number(rounded(row.value(QLatin1String("fat")))) + QStringLiteral("g");
}

}  // namespace diet_preview

namespace {

const QColor kOrange(0xFFFB923C);
const QColor kMuted(0xFF8A8A8A);

QColor dietPreviewAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// The bar under a target card: a 4 px track with the filled part.
class MacroBar : public QWidget {
public:
    // The fill is expected between 0 and 1. The bar does not limit it, so the caller has to clamp.
    MacroBar(double fill, QColor color) : m_fill(fill), m_color(std::move(color)) {
        setObjectName(QStringLiteral("dietMacroBar"));
        setFixedHeight(px(4));
    }
    double fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Half the height as radius makes the ends fully round.
        const double r = height() / 2.0;
        p.setBrush(ClientColors::fg(0.06));
        p.drawRoundedRect(QRectF(rect()), r, r);
        if (m_fill > 0) {
            p.setBrush(m_color);
            p.drawRoundedRect(QRectF(0, 0, width() * m_fill, height()), r, r);
        }
    }

private:
    double m_fill;
    QColor m_color;
};

// The status marker of a week strip chip: a dot or the free-day glyph.
class DayMarker : public QWidget {
public:
    DayMarker(QColor color, bool freeDay) : m_color(std::move(color)), m_free(freeDay) {
        // Dot and glyph share the same 12 px box, so chips keep their height when the marker
        // changes form.
        setFixedSize(px(12), px(12));
        // Without this the marker would be the target of a press, and not the chip below it that
        // handles the tap.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_free) {
            paintGlyph(p, QRectF(rect()), AppIcons::special, m_color);
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        const double s = pxF(5);
        p.drawEllipse(QRectF((width() - s) / 2, (height() - s) / 2, s, s));
    }

private:
    QColor m_color;
    bool m_free;
};

// Whether a colour emoji font can draw the slot emoji; else the slot glyph stands in.
bool emojiDrawable(const QString& emoji) {
    const QFontMetrics fm(emojiTextStyle(13));
    // Only the first code point is tested, so the variation selector that follows the plate emoji
    // of pranzo plays no part. An empty string is tested as code point 0.
    return fm.inFontUcs4(emoji.toUcs4().value(0));
}

// pranzo has no branch of its own: it shares the last glyph with the unknown types.
AppGlyph slotGlyph(const QString& key) {
    if (key == QLatin1String("colazione")) return AppIcons::croissant;
    if (key == QLatin1String("spuntino_mattina")) return AppIcons::morningSnack;
    if (key == QLatin1String("spuntino_pomeriggio")) return AppIcons::cookie;
    if (key == QLatin1String("cena")) return AppIcons::dinner;
    return AppIcons::salad;
}

}  // namespace

// ---- pager ----

DietPlanPager::DietPlanPager(QList<QWidget*> pages, int start, QWidget* parent)
    : QWidget(parent), m_pages(std::move(pages)), m_page(std::clamp(start, 0, int(m_pages.size()) - 1)) {
    // The list must hold at least one page, because the clamp of the start page needs an upper
    // bound that is not below 0.
    setObjectName(QStringLiteral("dietPlanPager"));
    setFixedHeight(px(320));
    for (QWidget* page : m_pages) {
        // Makes the pager the owner of the pages, so they are destroyed with it.
        page->setParent(this);
        page->installEventFilter(this);
        // The filter reaches only the descendants that exist now. Widgets added to a page later
        // would not pass their drags on, so pages have to be complete when they are handed over.
        for (QWidget* child : page->findChildren<QWidget*>()) child->installEventFilter(this);
    }
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(260);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    // The animation only supplies offsets; place() does the moving for drags and resizes as well,
    // so m_offset is right at every moment.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { place(v.toDouble()); });
}

// The offset is the x position of page 0, and page i lies i widths to its right. At a width of
// 300, page 2 is in view at offset -600, with page 1 at -300. The offset is kept as a double and
// rounded only for the geometry, so small moves are not lost.
void DietPlanPager::place(double offset) {
    m_offset = offset;
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setGeometry(int(std::lround(offset + i * width())), 0, width(), height());
}

void DietPlanPager::resizeEvent(QResizeEvent*) {
    // A running animation ends at a position computed with the old width, so it is stopped and the
    // current page is set in place directly.
    m_anim->stop();
    place(-double(m_page) * width());
}

// Runs from the present offset, so it continues smoothly from a drag or from an animation that was
// cut short. Asking for the current page is useful too: it slides the page back after a drag that
// was too short, without a signal.
void DietPlanPager::animateTo(int page) {
    page = std::clamp(page, 0, int(m_pages.size()) - 1);
    const bool changed = page != m_page;
    // Stored before the animation and the signal, so that a slot which asks for the page already
    // gets the new one.
    m_page = page;
    m_anim->stop();
    m_anim->setStartValue(m_offset);
    m_anim->setEndValue(-double(page) * width());
    m_anim->start();
    // Emitted last, when the animation is running, because the preview answers by rebuilding the
    // column around this pager.
    if (changed) Q_EMIT pageChanged(page);
}

QString DietPlanPager::accessibleContainerName() const { return QStringLiteral("Alimenti per giorno"); }

kit_accessible::PaintedItems::Item DietPlanPager::accessibleItem(int index) const {
    Item item;
    if (index < 0 || index >= m_pages.size()) return item;
    // A page's index serves as its day number, so the pages must come in the order Monday to
    // Sunday.
    item.name = diet_preview::weekdayName(index);
    // For pages out of view this rectangle lies outside the pager.
    item.rect = m_pages[index]->geometry();
    item.role = QAccessible::PageTab;
    item.pressable = true;
    item.selected = index == m_page;
    return item;
}

QStringList DietPlanPager::accessibleContainerActions() const {
    QStringList actions;
    // An action is offered only when there is a page in that direction: the first page has no
    // previous one, the last no next one.
    if (m_page + 1 < m_pages.size()) actions << QAccessibleActionInterface::nextPageAction();
    if (m_page > 0) actions << QAccessibleActionInterface::previousPageAction();
    return actions;
}

void DietPlanPager::doAccessibleContainerAction(const QString& action) {
    // animateTo() clamps the page, so an action that arrives at either end leaves the pager where
    // it is.
    if (action == QAccessibleActionInterface::nextPageAction()) animateTo(m_page + 1);
    else if (action == QAccessibleActionInterface::previousPageAction()) animateTo(m_page - 1);
}

void DietPlanPager::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Grabbing the pager stops it in mid-slide, and the drag goes on from the offset reached.
    m_anim->stop();
    // Kept in global coordinates. Presses come in from the pager and from widgets inside the
    // pages, and the pages move under the pointer, so a local x would shift during the drag.
    m_dragStart = e->globalPosition().x();
    m_dragOrigin = m_offset;
}

void DietPlanPager::mouseMoveEvent(QMouseEvent* e) {
    // m_dragStart holds a value only between press and release; a move without it belongs to no
    // drag.
    if (!m_dragStart) return;
    // Not limited at the ends: the first and last page can be pulled past the edge, and the
    // release brings them back.
    place(m_dragOrigin + e->globalPosition().x() - *m_dragStart);
}

void DietPlanPager::mouseReleaseEvent(QMouseEvent* e) {
    if (!m_dragStart) return;
    const double moved = e->globalPosition().x() - *m_dragStart;
    m_dragStart.reset();
    // A swipe has to cover a fifth of the width, but at least 40 scaled px. At scale 1 a width of
    // 300 needs 60 px, and a width of 150 would need only 30 and so takes 40.
    const double threshold = std::max(pxF(40), width() * 0.2);
    int target = m_page;
    // Moving left brings in the next page. A shorter move keeps the current page as target, and
    // animateTo() slides it back; at the ends its clamp has the same effect.
    if (moved <= -threshold) target = m_page + 1;
    else if (moved >= threshold) target = m_page - 1;
    animateTo(target);
}

bool DietPlanPager::eventFilter(QObject* watched, QEvent* event) {
    // Drags that start on a page's content swipe the pager too.
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Moves outside a drag are left alone before an event is built for them.
        if (event->type() == QEvent::MouseMove && !m_dragStart) return false;
        // The handlers get a copy whose local position refers to the pager instead of the child
        // that was hit.
        QMouseEvent mapped(me->type(), mapFromGlobal(me->globalPosition()), me->globalPosition(), me->button(),
                           me->buttons(), me->modifiers());
        if (event->type() == QEvent::MouseButtonPress) mousePressEvent(&mapped);
        else if (event->type() == QEvent::MouseMove) mouseMoveEvent(&mapped);
        else mouseReleaseEvent(&mapped);
        // Returning false lets the child handle the event too, so scrolling inside a page still
        // works. An event the child ignores can climb to its page and the pager and arrive here
        // again; that does no harm, as a repeated press stores the same values and a repeated
        // release finds m_dragStart empty.
        return false;
    }
    default:
        return false;
    }
}

// ---- preview ----

DietPlanPreview::DietPlanPreview(QJsonObject plan, QJsonArray meals, QWidget* parent)
    : QWidget(parent), m_plan(std::move(plan)), m_meals(std::move(meals)) {
    setObjectName(QStringLiteral("dietPlanPreview"));
    m_kcalC = AppColors::primary();
    // Has to be settled before rebuild(), which reads m_day for the totals, the selected chip and
    // the pager's first page.
    m_day = diet_preview::initialDay(m_meals);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    rebuild();
}

DietPlanPreview::~DietPlanPreview() = default;

// Gives -1 while the foods are hidden, as there is no pager then.
int DietPlanPreview::pagerPage() const { return m_pager ? m_pager->page() : -1; }

void DietPlanPreview::setDay(int day) {
    if (day < 0 || day > 6) return;
    // Set before the pager moves. Its pageChanged then arrives with page == m_day and the handler
    // returns, so a tap causes one rebuild and not two.
    m_day = day;
    DietPlanPager* pager = m_pager;
    rebuild();  // keeps the pager, which then moves to the day
    if (pager) pager->animateTo(day);
}

// Each toggle drops the pager instead of hiding it for later. Opening again builds new pages that
// start at the day chosen in the meantime.
void DietPlanPreview::toggleExpanded() {
    m_expanded = !m_expanded;
    if (m_pager) {
        // deleteLater() takes effect only once control is back in the event loop, so the pager is
        // hidden at once. The pointer is cleared before rebuild(), which would otherwise keep the
        // old pager.
        m_pager->hide();
        m_pager->deleteLater();
        m_pager = nullptr;
    }
    rebuild();
}

// Shows planned against goal as numbers, bar and percentage. 1800 of 2000 gives a bar filled to
// 0.9 and 90 %; 2200 of 2000 gives a full bar and 110 %, both in orange. With a goal of 0 the bar
// stays empty and the text says 0 %, whatever is planned.
QWidget* DietPlanPreview::macroCard(const QString& label, const QString& unit, const QColor& color, int planned, int goal) {
    const double r = diet_preview::ratio(planned, goal);
    const bool over = r > 1.0;
    auto* card = new TintedBox({ClientColors::fg(0.03), AppBorder::color(), AppBorder::width(), 14});
    card->setObjectName(QStringLiteral("dietMacroCard"));
    card->setProperty("label", label);
    auto* tile = new TintedBox({dietPreviewAlpha(color, 0.14), QColor(), 0, 8});
    tile->setFixedSize(px(26), px(26));
    auto* tileRow = new QHBoxLayout(tile);
    tileRow->setContentsMargins(0, 0, 0, 0);
    AppGlyph glyph = AppIcons::activity;
    // Calories are recognised by their unit, the others by their label. The label therefore
    // doubles as a key: changing the text "Proteine" or "Carbo" in rebuild() alone would give that
    // card the last glyph.
    if (unit == QLatin1String("kcal")) glyph = CommunityIcons::fire;
    else if (label == QLatin1String("Proteine")) glyph = AppIcons::plantProtein;
    else if (label == QLatin1String("Carbo")) glyph = AppIcons::grains;
    else glyph = AppIcons::morningSnack;
    tileRow->addWidget(new AppGlyphIcon(glyph, 15, color), 0, Qt::AlignCenter);

    auto* value = ui::text(QString::number(planned), ui::TextStyle::of(19, 800, color));
    value->setObjectName(QStringLiteral("dietMacroPlanned"));
    auto* goalText = ui::text(QStringLiteral("/ ") + QString::number(goal) + QLatin1Char(' ') + unit,
                              ui::TextStyle::of(11, 500, ClientColors::textSecondary()));
    goalText->setObjectName(QStringLiteral("dietMacroTarget"));
    // The bar needs the clamped ratio to stay inside its track, while the percentage below uses
    // the full one.
    auto* bar = new MacroBar(std::clamp(r, 0.0, 1.0), over ? kOrange : color);
    auto* name = ui::text(label, ui::TextStyle::of(11, 600, ClientColors::textSecondary()));
    auto* pct = ui::text(QString::number(std::lround(r * 100)) + QLatin1Char('%'),
                         ui::TextStyle::of(11, 700, over ? kOrange : kMuted));
    pct->setObjectName(QStringLiteral("dietMacroPercent"));

    auto* column = ui::vbox({ui::hbox({tile, ui::gap(10), value, ui::gap(4), goalText, ui::stretch()}), ui::gap(10), bar,
                             ui::gap(7), ui::hbox({name, ui::stretch(), pct})});
    ui::padding(column, 12, 11);
    card->setLayout(column);
    return card;
}

QWidget* DietPlanPreview::weekStrip() {
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(6));
    for (int d = 0; d < 7; ++d) {
        const bool selected = d == m_day;
        const bool hasFoods = !diet_preview::mealsFor(m_meals, d).isEmpty();
        const bool free = diet_preview::isFreeDay(m_meals, d);
        TintedBox::Look look;
        // The selected chip has a fill and no border, the others a border and no fill.
        if (selected) look = {AppColors::primary(), QColor(), 0, 12};
        else look = {QColor(Qt::transparent), AppBorder::color(), AppBorder::width(), 12};
        auto* chip = new TintedBox(look);
        chip->setObjectName(QStringLiteral("dietDayChip"));
        chip->setProperty("day", d);
        chip->setProperty("selected", selected);
        kit_accessible::setPressableChecked(chip, selected);
        QColor marker;
        // The order sets the priority: selection beats foods, and foods beat the free-day marker.
        // The warning colour remains for days that have neither.
        if (selected) marker = Qt::white;
        else if (hasFoods) marker = QColor(0xFF4ADE80);
        else if (free) marker = QColor(0xFF3B82F6);
        else marker = ClientColors::warning();
        chip->setProperty("markerColor", marker);
        // Depends on the free-day row alone. A day with that row and foods as well therefore shows
        // the glyph, but in the green of a day with foods.
        chip->setProperty("freeMarker", !selected && free);
        auto* label = ui::text(diet_preview::weekdayShort(d),
                               ui::TextStyle::of(11, selected ? 800 : 600, selected ? QColor(Qt::white) : kMuted));
        label->setAlignment(Qt::AlignCenter);
        // Lets a press on the text through to the chip, which handles the tap.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* column = new QVBoxLayout(chip);
        column->setContentsMargins(px(2), px(8), px(2), px(7));
        column->setSpacing(px(4));
        column->addWidget(label);
        column->addWidget(new DayMarker(marker, !selected && free), 0, Qt::AlignHCenter);
        QPointer<DietPlanPreview> self(this);
        // setDay() rebuilds the strip and so removes the very chip whose handler is running. The
        // queued call puts this off until the handler has returned, and the guarded pointer covers
        // a preview destroyed before either step.
        chip->setOnTap([self, d] {
            if (self) QMetaObject::invokeMethod(self, [self, d] { if (self) self->setDay(d); }, Qt::QueuedConnection);
        });
        row->addWidget(chip, 1);
    }
    return strip;
}

QWidget* DietPlanPreview::dayFoods(int day) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("dietDayFoods"));
    scroll->setProperty("day", day);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // With no sideways scrolling, long texts have to wrap, which is why name and description below
    // turn word wrap on.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, px(4), px(2), px(4));
    column->setSpacing(0);
    const auto groups = diet_preview::groupedFoods(m_meals, day);
    if (groups.isEmpty()) {
        const bool free = diet_preview::isFreeDay(m_meals, day);
        // This stretch and the one after the text centre the notice vertically.
        column->addStretch();
        column->addWidget(new AppGlyphIcon(free ? AppIcons::special : AppIcons::dinner, 34, ClientColors::textTertiary()), 0,
                          Qt::AlignHCenter);
        column->addSpacing(px(8));
        auto* empty = ui::text(free ? QStringLiteral("Giorno libero") : QStringLiteral("Nessun pasto"),
                               ui::TextStyle::of(13, 600, ClientColors::textSecondary()));
        empty->setObjectName(QStringLiteral("dietDayEmpty"));
        column->addWidget(empty, 0, Qt::AlignHCenter);
        column->addStretch();
    }
    for (const auto& [slot, rows] : groups) {
        QWidget* mark = nullptr;
        // Without a drawable emoji the slot's own glyph in the slot colour takes its place, so the
        // header does not show an empty box.
        if (emojiDrawable(slot.emoji)) {
            auto* e = new QLabel(slot.emoji);
            e->setFont(emojiTextStyle(13));
            mark = e;
        } else {
            mark = new AppGlyphIcon(slotGlyph(slot.key), 15, slot.color);
        }
        auto* header = ui::text(slot.label, ui::TextStyle::of(12.5, 800, slot.color));
        header->setObjectName(QStringLiteral("dietSlotHeader"));
        column->addSpacing(px(10));
        column->addLayout(ui::hbox({mark, ui::gap(8), header, ui::stretch()}));
        column->addSpacing(px(6));
        for (const QJsonObject& row : rows) {
            auto* card = new TintedBox({dietPreviewAlpha(slot.color, 0.06), dietPreviewAlpha(slot.color, 0.12), AppBorder::width(), 12});
            card->setObjectName(QStringLiteral("dietFoodCard"));
            auto* lines = new QVBoxLayout(card);
            lines->setContentsMargins(px(12), px(9), px(12), px(9));
            lines->setSpacing(px(3));
            auto* first = new QHBoxLayout;
            first->setSpacing(px(6));
            const QJsonValue alt = row.value(QLatin1String("alternative_index"));
            // The opposite of isMainChoice(): the rows that get this badge are exactly those
            // plannedTotals() leaves out.
            if (alt.isDouble() && json::clampToInt(alt.toDouble()) != 0) {
                auto* badge = new TintedBox({dietPreviewAlpha(slot.color, 0.2), QColor(), 0, 5});
                badge->setObjectName(QStringLiteral("dietAltBadge"));
                auto* b = new QHBoxLayout(badge);
                b->setContentsMargins(px(5), px(1), px(5), px(1));
                b->addWidget(ui::text(QStringLiteral("ALT"), ui::TextStyle::of(9.5, 800, slot.color)));
                first->addWidget(badge);
            }
            auto* name = ui::text(row.value(QLatin1String("meal_name")).toString(),
                                  ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
            name->setObjectName(QStringLiteral("dietFoodName"));
            name->setWordWrap(true);
            first->addWidget(name, 1);
            lines->addLayout(first);
            const QString description = row.value(QLatin1String("description")).toString();
            if (!description.isEmpty()) {
                auto* d = ui::text(description, ui::TextStyle::of(11.5, 400, ClientColors::textSecondary()));
                d->setWordWrap(true);
                lines->addWidget(d);
            }
            auto* values = ui::text(diet_preview::foodValues(row), ui::TextStyle::of(11, 600, ClientColors::textTertiary()));
            values->setObjectName(QStringLiteral("dietFoodValues"));
            lines->addWidget(values);
            column->addWidget(card);
            column->addSpacing(px(6));
        }
    }
    // Pushes the cards to the top when they do not fill the page. The empty page already has its
    // own two stretches.
    if (!groups.isEmpty()) column->addStretch();
    scroll->setWidget(body);
    ui::clearScrollArea(scroll);
    return scroll;
}

void DietPlanPreview::rebuild() {
    // The pager (while shown) survives a rebuild so that it can animate.
    ui::clear(m_column, m_pager);
    // Recomputed for m_day on each rebuild, whereas the targets come from m_plan and are the same
    // for all days.
    const diet_preview::Totals planned = diet_preview::plannedTotals(m_meals, m_day);

    auto* heading = ui::text(QStringLiteral("OBIETTIVI GIORNALIERI"), ui::TextStyle::of(11, 800, ClientColors::textSecondary()));
    {
        // Letter spacing is not among the arguments of TextStyle::of(), so the style is changed
        // and applied to the label a second time.
        ui::TextStyle s = ui::TextStyle::of(11, 800, ClientColors::textSecondary());
        s.letterSpacing = 1.0;
        s.apply(heading);
    }
    // weekdayName() returns a capitalised name, which is lowered here because it stands inside a
    // phrase; the title further down keeps the capital.
    auto* plannedFor = ui::text(QStringLiteral("Pianificato · ") + diet_preview::weekdayName(m_day).toLower(),
                                ui::TextStyle::of(11.5, 500, ClientColors::textTertiary()));
    plannedFor->setObjectName(QStringLiteral("dietPlannedFor"));
    m_column->addLayout(ui::hbox({heading, ui::stretch(), plannedFor}));
    m_column->addSpacing(px(10));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(px(10));
    grid->setVerticalSpacing(px(10));
    grid->addWidget(macroCard(QStringLiteral("Calorie"), QStringLiteral("kcal"), m_kcalC, planned.calories,
                              diet_preview::target(m_plan, QStringLiteral("calories"))), 0, 0);
    grid->addWidget(macroCard(QStringLiteral("Proteine"), QStringLiteral("g"), QColor(0xFF2DD4BF), planned.protein,
                              diet_preview::target(m_plan, QStringLiteral("protein"))), 0, 1);
    grid->addWidget(macroCard(QStringLiteral("Carbo"), QStringLiteral("g"), QColor(0xFF3B82F6), planned.carbs,
                              diet_preview::target(m_plan, QStringLiteral("carbs"))), 1, 0);
    grid->addWidget(macroCard(QStringLiteral("Grassi"), QStringLiteral("g"), QColor(0xFFC084FC), planned.fat,
                              diet_preview::target(m_plan, QStringLiteral("fat"))), 1, 1);
    m_column->addLayout(grid);
    m_column->addSpacing(px(16));
    m_column->addWidget(weekStrip());
    m_column->addSpacing(px(16));

    auto* title = ui::text(diet_preview::weekdayName(m_day), ui::TextStyle::of(18, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("dietDayTitle"));
    m_column->addWidget(title);
    m_column->addSpacing(px(3));
    auto* summary = ui::text(diet_preview::daySummary(m_meals, m_day), ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
    summary->setObjectName(QStringLiteral("dietDaySummary"));
    m_column->addWidget(summary);
    m_column->addSpacing(px(12));

    auto* toggle = new AppActionButton(m_expanded ? QStringLiteral("Nascondi gli alimenti") : QStringLiteral("Mostra gli alimenti"));
    toggle->setObjectName(QStringLiteral("dietToggleFoods"));
    toggle->setIcon(m_expanded ? AppIcons::chevronDown : AppIcons::salad);
    QPointer<DietPlanPreview> self(this);
    // Queued for the same reason as the chips' tap: the rebuild removes this button while its
    // handler would still be running.
    toggle->setOnPressed([self] {
        if (self) QMetaObject::invokeMethod(self, [self] { if (self) self->toggleExpanded(); }, Qt::QueuedConnection);
    });
    m_column->addWidget(toggle);

    if (m_expanded) {
        m_column->addSpacing(px(12));
        auto* hint = ui::text(QStringLiteral("Scorri per cambiare giorno"), ui::TextStyle::of(11.5, 500, ClientColors::textTertiary()));
        hint->setAlignment(Qt::AlignCenter);
        m_column->addWidget(hint);
        m_column->addSpacing(px(6));
        // A pager that survived the clearing is used again, so a running slide goes on. Its pages
        // depend on m_meals and not on m_day, so they need no update when the day changes.
        if (!m_pager) {
            QList<QWidget*> pages;
            // All seven pages are built at once and in day order, since the pager treats a page's
            // index as the day.
            for (int d = 0; d < 7; ++d) pages.append(dayFoods(d));
            m_pager = new DietPlanPager(pages, m_day);
            connect(m_pager, &DietPlanPager::pageChanged, this, [this](int page) {
                // Equal values mean that setDay() started the move and has already rebuilt. A
                // swipe arrives with a different page, and only then do the cards, strip and title
                // have to catch up.
                if (page == m_day) return;
                m_day = page;
                rebuild();
            });
        }
        m_column->addWidget(m_pager);
        m_pager->show();
    }
}
