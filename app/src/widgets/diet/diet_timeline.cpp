/*
 * Shows a day's meals as a card of hand-painted rows on a vertical rail. Meals come in through the
 * constructor or setMeals, placesFor turns them with the selection and target into one Place per
 * row, and a row paints from its meal and its Place. While the keys keep their order setMeals
 * updates the rows where they are, so tick animations can run; otherwise rebuildRows makes new
 * ones. m_rows follows m_meals index by index, and both are empty while the skeleton stands in.
 * Presses go the other way, to the callbacks given at construction.
 */
#include "widgets/diet/diet_timeline.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/diet/diet_visuals.h"
#include "widgets/elided_label.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/home_placeholders.h"
#include "widgets/layout.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Unscaled sizes, passed through px or pxF where they are used. Painting, sizeHint and the
// skeleton share them, so a change here keeps the three aligned.
constexpr double kRowMargin = 10;
constexpr double kRowBadge = 40;
constexpr double kRowGap = 14;

// sizeHint measures with the same label and line fonts that paintEvent draws with. Changing a font
// in only one of the two would cut off the text or leave a gap.
QFont rowLabelFont() { return ui::TextStyle::of(14, 800).font(); }
QFont rowLineFont() { return ui::TextStyle::of(12, 500).font(); }
QFont rowKcalFont() { return ui::TextStyle::of(14, 800).font(); }
QFont rowKcalUnitFont() { return ui::TextStyle::of(11, 600).font(); }

// A child widget laid over the painted row. It lets mouse events through, so a press on the pill
// still selects the meal.
class TimelineNextPill : public QWidget {
public:
    TimelineNextPill() {
        setObjectName(QStringLiteral("diet-timeline-next"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const QFontMetricsF fm(font9());
        // The width is measured once, from the text as translated at construction: the centred
        // text plus 6 units on each side.
        setFixedSize(int(std::ceil(fm.horizontalAdvance(text()))) + px(12), px(17));
    }
    static QString text() { return AppLang::t(QStringLiteral("PROSSIMO")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::primary());
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(onAccent());
        p.setFont(font9());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    static QFont font9() {
        ui::TextStyle s = ui::TextStyle::of(9.5, 800);
        s.letterSpacing = 0.6;
        return s.font();
    }
};

}  // namespace

// --- DietTimelineRow ----------------------------------------------------------------------

DietTimelineRow::DietTimelineRow(DietTimelineMeal meal, Place place, QWidget* parent)
    : QWidget(parent), m_meal(std::move(meal)), m_place(place),
      m_pop(new DietAnimatedValue(this, m_meal.eaten ? 1.0 : 0.0, 380, dietEaseOutBack())), m_nextPill(new TimelineNextPill()) {
    // m_pop already starts at the meal's own state, so the set() call below finds no change and a
    // row built as eaten shows its tick at once. Only a later flip animates.
    setObjectName(QStringLiteral("diet-timeline-") + m_meal.key);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_nextPill->setParent(this);
    connect(m_pop, &DietAnimatedValue::changed, this, [this] { update(); });
    set(m_meal, m_place);
}

// Takes over new data without replacing the widget. The eaten flags must be compared before m_meal
// is overwritten, or the tick would never be told to move.
void DietTimelineRow::set(const DietTimelineMeal& meal, const Place& place) {
    const bool eatenChanged = meal.eaten != m_meal.eaten;
    m_meal = meal;
    m_place = place;
    if (eatenChanged) m_pop->setTarget(meal.eaten ? 1.0 : 0.0);
    m_nextPill->setVisible(meal.next);
    setAccessibleName(meal.label);
    setAccessibleDescription(secondLine());
    // The height depends on the data: a filled meal has the share bar under its text and an empty
    // one has not, so it is set again with each update.
    setFixedHeight(sizeHint().height());
    update();
}

// Joins only the parts that say something: the time if there is one, the foods, and the options
// from two up. With time "12:30", 3 foods and 2 options the Italian text is "12:30 · 3 alimenti ·
// 2 opzioni". An empty meal drops its time too.
QString DietTimelineRow::secondLine() const {
    if (m_meal.foods <= 0) return AppLang::t(QStringLiteral("Nessun alimento"));
    QStringList parts;
    if (!m_meal.time.isEmpty()) parts << m_meal.time;
    parts << (m_meal.foods == 1 ? AppLang::t(QStringLiteral("1 alimento"))
                                : AppLang::tArgs(QStringLiteral("{n} alimenti"), {{"n", m_meal.foods}}));
    if (m_meal.options > 1) parts << AppLang::tArgs(QStringLiteral("{n} opzioni"), {{"n", m_meal.options}});
    return parts.join(QStringLiteral(" · "));
}

// paintEvent draws the number and the unit separately, in two fonts, so a change of format here
// has to be repeated there.
QString DietTimelineRow::kcalText() const {
    if (m_meal.foods <= 0) return {};
    return QString::number(m_meal.kcal) + QStringLiteral(" kcal");
}

// Full ink is for meals with foods that are not dimmed. An eaten meal steps back to the secondary
// colour until it is selected.
QColor DietTimelineRow::labelColor() const {
    return m_meal.foods > 0 && !dimmed() ? diet_ink::primary() : diet_ink::secondary();
}

// The two rail pieces differ at the last eaten meal: its upper piece is green because it was
// reached, its lower piece is neutral because no eaten meal follows.
QColor DietTimelineRow::railAbove() const {
    if (m_place.reached) return colors::withAlpha(diet_ink::success(), 0.55);
    return ClientColors::fg(ClientColors::isLight() ? 0.10 : 0.09);
}

QColor DietTimelineRow::railBelow() const {
    if (m_place.lineBelowDone) return colors::withAlpha(diet_ink::success(), 0.55);
    return ClientColors::fg(ClientColors::isLight() ? 0.10 : 0.09);
}

double DietTimelineRow::tickScale() const { return m_pop->shown(); }

// The taller of badge and text column decides, plus the margin above and below. The 12 units for a
// filled meal are the 8 unit gap and 4 unit bar that paintEvent draws, so the three numbers must
// change together.
QSize DietTimelineRow::sizeHint() const {
    const double text = QFontMetricsF(rowLabelFont()).height() + pxF(3) + QFontMetricsF(rowLineFont()).height() +
                        (m_meal.foods > 0 ? pxF(12) : 0.0);
    const double content = std::max(pxF(kRowBadge), text);
    return QSize(px(240), int(std::ceil(content + 2 * pxF(kRowMargin))));
}

void DietTimelineRow::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    m_hovered = true;
    update();
}

void DietTimelineRow::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    m_hovered = false;
    update();
}

void DietTimelineRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::primary();
    const bool dark = !ClientColors::isLight();
    const QRectF all(rect());

    // Background.
    if (m_place.selected) {
        // The half pixel inset keeps the 1 pixel outline inside the widget, where it would
        // otherwise be half clipped. Selection takes precedence over hover.
        p.setPen(QPen(colors::withAlpha(accent, 0.60), 1));
        p.setBrush(colors::withAlpha(accent, dark ? 0.09 : 0.07));
        p.drawRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), pxF(14), pxF(14));
    } else if (m_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.03));
        p.drawRoundedRect(all, pxF(14), pxF(14));
    }

    const double m = pxF(kRowMargin);
    const QRectF badge(m, m, pxF(kRowBadge), pxF(kRowBadge));
    const double railX = badge.center().x();
    const double lineW = pxF(2);
    p.setPen(Qt::NoPen);
    // The pieces reach the row's top and bottom edges, and the rows are stacked without spacing,
    // so they join into one line. They stop at the badge because its translucent fill would let
    // the line show through.
    if (!m_place.first) p.fillRect(QRectF(railX - lineW / 2, 0, lineW, badge.top()), railAbove());
    if (!m_place.last) p.fillRect(QRectF(railX - lineW / 2, badge.bottom(), lineW, all.bottom() - badge.bottom()), railBelow());

    // The badge.
    const bool filled = m_meal.foods > 0;
    // Eaten green replaces the meal's own colour. An empty meal keeps its tone but with a much
    // weaker fill and icon.
    const QColor tone = m_meal.eaten ? diet_ink::success() : m_meal.color;
    p.setBrush(colors::withAlpha(tone, filled ? (dark ? 0.15 : 0.12) : 0.07));
    if (m_meal.next)
        p.setPen(QPen(colors::withAlpha(accent, 0.80), pxF(1.5)));
    else
        p.setPen(Qt::NoPen);
    p.drawRoundedRect(badge, pxF(12), pxF(12));
    const double icon = pxF(19);
    paintGlyph(p, QRectF(badge.center().x() - icon / 2, badge.center().y() - icon / 2, icon, icon), m_meal.icon,
               filled ? tone : colors::withAlpha(tone, 0.45));

    // The tick on the badge's lower right corner, inside a ring of the card's colour.
    const double scale = m_pop->shown();
    if (scale > 0.01) {
        const double side = pxF(16) * scale;
        // The centre lies 3 units inside the badge's corner, so the full 16 unit tick hangs 5
        // units over both edges. Only the size follows the scale, so the tick grows from a fixed
        // point.
        const QPointF c(badge.right() + pxF(5) - pxF(8), badge.bottom() + pxF(5) - pxF(8));
        p.setPen(Qt::NoPen);
        p.setBrush(dark ? QColor(0xFF121212) : QColor(Qt::white));
        p.drawEllipse(c, side / 2 + pxF(2) * scale, side / 2 + pxF(2) * scale);
        // The check is painted in its finished state (1.0); the pop comes from the changing size
        // alone.
        paintDietCheck(p, QRectF(c.x() - side / 2, c.y() - side / 2, side, side), 1.0, diet_ink::success(),
                       ClientColors::fg(0.26));
    }

    // Texts.
    const double x = badge.right() + pxF(kRowGap);
    const double right = all.right() - m;
    const QFontMetricsF lf(rowLabelFont()), nf(rowLineFont()), kf(rowKcalFont()), uf(rowKcalUnitFont());
    double kcalWidth = 0;
    if (filled) {
        const QString number = QString::number(m_meal.kcal);
        const QString unit = QStringLiteral(" kcal");
        kcalWidth = kf.horizontalAdvance(number) + uf.horizontalAdvance(unit);
        // Label and kilocalories use the same font settings, so this baseline matches the one the
        // label is drawn on further down.
        const double base = m + lf.ascent();
        p.setFont(rowKcalFont());
        p.setPen(dimmed() ? diet_ink::secondary() : diet_ink::primary());
        p.drawText(QPointF(right - kcalWidth, base), number);
        p.setFont(rowKcalUnitFont());
        p.setPen(diet_ink::tertiary());
        p.drawText(QPointF(right - uf.horizontalAdvance(unit), base), unit);
    }
    // The label gets what the kilocalories and the pill leave over. With x = 64, right = 290, 60
    // for the kilocalories, 8 of gap and 58 for the pill, 100 units remain; a narrow row stops at
    // 0 and does not go negative.
    const double pillRoom = m_meal.next ? m_nextPill->width() + pxF(8) : 0.0;
    const double labelRoom = std::max(0.0, right - x - kcalWidth - pxF(8) - pillRoom);
    const QString label = lf.elidedText(m_meal.label, Qt::ElideRight, labelRoom);
    p.setFont(rowLabelFont());
    p.setPen(labelColor());
    p.drawText(QPointF(x, m + lf.ascent()), label);
    // The pill sits behind the label as elided, and that width is only worked out here, so
    // painting also places the child.
    if (m_meal.next)
        m_nextPill->move(int(x + lf.horizontalAdvance(label) + pxF(8)), int(m + (lf.height() - m_nextPill->height()) / 2));
    const double lineTop = m + lf.height() + pxF(3);
    p.setFont(rowLineFont());
    p.setPen(diet_ink::tertiary());
    p.drawText(QPointF(x, lineTop + nf.ascent()), nf.elidedText(secondLine(), Qt::ElideRight, std::max(0.0, right - x)));

    // The share of the day.
    if (filled) {
        const double barTop = lineTop + nf.height() + pxF(8);
        const QRectF track(x, barTop, std::max(0.0, right - x), pxF(4));
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.07));
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // The share can exceed 1 when a meal has more kilocalories than the target; the clamp then
        // stops the bar at the end of its track. A share of 0.35 on a 200 unit track fills 70.
        const double w = track.width() * std::clamp(m_place.share, 0.0, 1.0);
        if (w > 0) {
            p.setBrush(m_meal.eaten ? diet_ink::success() : m_meal.color);
            p.drawRoundedRect(QRectF(track.left(), track.top(), w, track.height()), track.height() / 2, track.height() / 2);
        }
    }
}

// --- DietTimeline -------------------------------------------------------------------------------

DietTimeline::DietTimeline(QList<DietTimelineMeal> meals, QString selectedKey, std::function<void(const QString&)> onSelect,
                           int target, std::function<void(QWidget*)> onAdd, QWidget* parent)
    : QWidget(parent), m_meals(std::move(meals)), m_selected(std::move(selectedKey)), m_target(target),
      m_onSelect(std::move(onSelect)), m_onAdd(std::move(onAdd)) {
    setObjectName(QStringLiteral("diet-timeline"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(22), px(22), px(22), px(22));
    column->setSpacing(px(14));
    auto* head = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    titles->setSpacing(px(4));
    // dietEyebrow returns an ElidedLabel behind the QLabel pointer. The static_casts in setMeals,
    // showLoading and rebuildRows depend on that.
    m_eyebrow = dietEyebrow(QString());
    m_eyebrow->setObjectName(QStringLiteral("dietTimelineEyebrow"));
    titles->addWidget(m_eyebrow);
    titles->addWidget(ui::text(AppLang::t(QStringLiteral("I tuoi pasti")), dietHeadlineStyle()));
    head->addLayout(titles, 1);
    QWidget* add = dietAddIconButton(AppLang::t(QStringLiteral("Aggiungi pasto")), [this](QWidget* button) {
        if (m_onAdd) m_onAdd(button);
    });
    add->setObjectName(QStringLiteral("dietTimelineAdd"));
    m_add = nullptr;
    head->addWidget(add, 0, Qt::AlignTop);
    column->addLayout(head);
    m_rowsBox = new QVBoxLayout();
    m_rowsBox->setSpacing(0);
    column->addLayout(m_rowsBox);
    // Takes up spare height, so the rows stay together at the top and the rail stays unbroken in a
    // tall card.
    column->addStretch(1);
    // Has to come last, since it fills m_rowsBox and writes to m_eyebrow.
    rebuildRows();
}

// Finds the button by the object name given in the constructor, so the two strings must stay
// equal.
QWidget* DietTimeline::addButton() const { return findChild<QWidget*>(QStringLiteral("dietTimelineAdd")); }

// Returns null for an unknown key, and for any key while the skeleton shows, because m_rows is
// empty then.
DietTimelineRow* DietTimeline::row(const QString& key) const {
    for (DietTimelineRow* r : m_rows)
        if (r->meal().key == key) return r;
    return nullptr;
}

// Counts only meals with foods, on both sides. Four meals, one of them empty and one filled meal
// eaten, read "TIMELINE · 1 di 3 pasti" in Italian; a day without foods shows the bare title.
QString DietTimeline::eyebrow() const {
    int filled = 0, eaten = 0;
    for (const DietTimelineMeal& m : m_meals) {
        if (m.foods <= 0) continue;
        ++filled;
        if (m.eaten) ++eaten;
    }
    const QString base = AppLang::t(QStringLiteral("TIMELINE"));
    if (filled == 0) return base;
    return base + QStringLiteral(" · ") + AppLang::tArgs(QStringLiteral("{d} di {n} pasti"), {{"d", eaten}, {"n", filled}});
}

// Works out all rows together because the rail depends on later meals. If the first and third of
// four meals are eaten, last is 2: rows 0 to 2 are reached, the skipped second one included, and
// the line below is done for rows 0 and 1. With a target of 2000, a 400 kcal meal has a share of
// 0.2.
QList<DietTimelineRow::Place> DietTimeline::placesFor(const QList<DietTimelineMeal>& meals, const QString& selectedKey,
                                                      int target) {
    double filledKcal = 0;
    int last = -1;
    for (int i = 0; i < meals.size(); ++i) {
        if (meals[i].foods > 0) filledKcal += meals[i].kcal;
        if (meals[i].eaten) last = i;
    }
    // The floor of 1 keeps the division below defined when there is neither a target nor a filled
    // meal with kilocalories.
    const double total = std::max(1.0, target >= 1 ? double(target) : filledKcal);
    QList<DietTimelineRow::Place> out;
    for (int i = 0; i < meals.size(); ++i) {
        DietTimelineRow::Place p;
        p.selected = meals[i].key == selectedKey;
        p.first = i == 0;
        p.last = i == meals.size() - 1;
        p.reached = i <= last;
        p.lineBelowDone = i < last;
        p.share = meals[i].kcal / total;
        out.append(p);
    }
    return out;
}

void DietTimeline::setMeals(const QList<DietTimelineMeal>& meals, const QString& selectedKey, int target) {
    bool sameKeys = meals.size() == m_meals.size();
    // Compares by position, so a mere reordering also counts as a change. This must run before
    // m_meals is replaced.
    for (int i = 0; sameKeys && i < meals.size(); ++i) sameKeys = meals[i].key == m_meals[i].key;
    m_meals = meals;
    m_selected = selectedKey;
    m_target = target;
    // The skeleton needs its own check: showLoading empties m_meals, so an empty new day would
    // look like the same keys and leave the skeleton standing.
    if (!sameKeys || m_skeleton) {
        rebuildRows();
        return;
    }
    const QList<DietTimelineRow::Place> places = placesFor(m_meals, m_selected, m_target);
    for (int i = 0; i < m_rows.size(); ++i) m_rows[i]->set(m_meals[i], places[i]);
    static_cast<ElidedLabel*>(m_eyebrow)->setFullText(eyebrow());
}

void DietTimeline::showLoading() {
    // A repeated call keeps the skeleton that is already there.
    if (m_skeleton) return;
    ui::clear(m_rowsBox);
    m_rows.clear();
    m_presses.clear();
    // With no meals left the eyebrow set below falls back to its bare title, so no count of the
    // previous day remains.
    m_meals.clear();
    // The skeleton's squares stand where the rows' badges will.
    m_skeleton = new QWidget();
    m_skeleton->setObjectName(QStringLiteral("diet-timeline-skeleton"));
    auto* box = new QVBoxLayout(m_skeleton);
    box->setContentsMargins(px(kRowMargin), px(kRowMargin), px(kRowMargin), px(kRowMargin));
    box->addWidget(new HomeSkeletonList(5, kRowBadge));
    m_rowsBox->addWidget(m_skeleton);
    static_cast<ElidedLabel*>(m_eyebrow)->setFullText(eyebrow());
}

void DietTimeline::rebuildRows() {
    ui::clear(m_rowsBox);
    // These lists hold plain pointers to widgets of the layout just cleared, the skeleton
    // included, so they are reset with it before anything reads them.
    m_rows.clear();
    m_presses.clear();
    m_skeleton = nullptr;
    const QList<DietTimelineRow::Place> places = placesFor(m_meals, m_selected, m_target);
    for (int i = 0; i < m_meals.size(); ++i) {
        auto* row = new DietTimelineRow(m_meals[i], places[i]);
        // The handler owns a copy of the key, so it does not depend on m_meals, which setMeals
        // replaces. The copy stays right because rows are only reused while their keys are
        // unchanged.
        const QString key = m_meals[i].key;
        auto* press = new Pressable(row, [this, key] {
            if (m_onSelect) m_onSelect(key);
        }, 0.985);
        m_rowsBox->addWidget(press);
        m_rows.append(row);
        m_presses.append(press);
    }
    static_cast<ElidedLabel*>(m_eyebrow)->setFullText(eyebrow());
}

void DietTimeline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintHomeCard(p, QRectF(rect()), homeCardDecoration());
}
