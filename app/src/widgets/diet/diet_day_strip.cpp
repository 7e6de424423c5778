/*
 * Draws a row of equal day cells on a card, with a highlight that slides to the selected day. The
 * cells are made once in the constructor and later refilled in place by setDays, which also
 * retargets the slide. A tap only reports its index through the callback; the selection moves when
 * the owner calls setDays with it. Every change of the animated value, of the days or of the size
 * ends in place(), which sets all the positions by hand, as the strip has no layout.
 */
#include "widgets/diet/diet_day_strip.h"

#include "widgets/kit_accessible.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/diet/diet_visuals.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Before scaling, 104 less a margin of 8 above and below leaves 88 for a cell. Its margins (6 and
// 4), the ring (44), the dot slot (5) and two gaps of 5 take 69, so 19 remain for the label.
constexpr double kStripHeight = 104;
constexpr double kStripMargin = 8;

// Recolours a label through its palette, so a cell can change ink on every refill without being
// rebuilt.
void stripSetInk(QLabel* label, const QColor& color) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

// The colour is looked up while painting, so a changed theme shows at the next repaint.
class PlannedDot : public QWidget {
public:
    PlannedDot() {
        setObjectName(QStringLiteral("diet-day-planned"));
        setFixedSize(px(5), px(5));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.35));
        p.drawEllipse(QRectF(rect()));
    }
};

// The tinted frame behind the selected day. It ignores the mouse, so it cannot take a tap meant
// for the strip.
class StripHighlight : public QWidget {
public:
    StripHighlight() {
        setObjectName(QStringLiteral("diet-day-selection"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::primary();
        p.setPen(QPen(colors::withAlpha(accent, 0.55), 1));
        p.setBrush(colors::withAlpha(accent, ClientColors::isLight() ? 0.08 : 0.10));
        // Moved in by half a pixel because the pen is 1 wide and centred on the path; on the bare
        // edge its outer half would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(14), pxF(14));
    }
};

}  // namespace

// One day: its label, the ring with the day of the month, the planned dot.
class DietDayStrip::Cell : public QWidget {
public:
    explicit Cell(const DietStripDay& day) {
        // The highlight lies beneath the cells, so a cell must not paint a background over it.
        setAttribute(Qt::WA_TranslucentBackground);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, px(6), 0, px(4));
        column->setSpacing(px(5));
        ui::TextStyle style = ui::TextStyle::of(10.5, 800);
        style.letterSpacing = 1.0;
        m_label = ui::text(QString(), style);
        m_label->setObjectName(QStringLiteral("dietDayLabel"));
        m_label->setAlignment(Qt::AlignCenter);
        column->addWidget(m_label, 0, Qt::AlignHCenter);
        m_number = ui::text(QString(), ui::TextStyle::of(15, 800));
        m_number->setObjectName(QStringLiteral("dietDayNumber"));
        m_number->setAlignment(Qt::AlignCenter);
        m_number->setFixedSize(px(44), px(44));
        m_ring = new DietRing(0, 44, 3.5, std::nullopt, {}, m_number);
        column->addWidget(m_ring, 0, Qt::AlignHCenter);
        // The slot keeps its height of 5 when the dot is hidden, so days with and without a dot
        // line up.
        auto* slot = new QWidget();
        slot->setFixedHeight(px(5));
        auto* slotRow = new QHBoxLayout(slot);
        slotRow->setContentsMargins(0, 0, 0, 0);
        m_dot = new PlannedDot();
        slotRow->addWidget(m_dot, 0, Qt::AlignCenter);
        column->addWidget(slot);
        column->addStretch(1);
        set(day, false);
    }

    // Refills every part of the cell, including those that go back to plain, because the same cell
    // shows different days over time.
    void set(const DietStripDay& day, bool selected) {
        m_day = day;
        m_label->setText(day.today ? AppLang::t(QStringLiteral("OGGI")) : day.label);
        stripSetInk(m_label, day.today || selected ? AppColors::primary() : diet_ink::tertiary());
        m_number->setText(QString::number(day.day));
        // This tests whether a ratio is present, not its value: a day with a ratio of 0.0 still
        // gets the strong ink.
        stripSetInk(m_number, day.ratio || day.planned || day.today ? diet_ink::primary() : diet_ink::tertiary());
        m_ring->setObjectName(QStringLiteral("diet-day-ring-") + QString::number(day.day));
        const double ratio = day.ratio.value_or(0.0);
        // The success colour starts at 0.9: 0.89 is still in the primary colour, and no ratio
        // counts as 0, an empty ring.
        m_ring->setColor(ratio >= 0.9 ? diet_ink::success() : AppColors::primary());
        m_ring->setFraction(ratio);
        // The dot stands for a planned day without a ratio; once there is one, even 0.0, the ring
        // takes over.
        m_dot->setVisible(!day.ratio && day.planned);
        setToolTip(day.tooltip.value_or(QString()));
    }
    const DietStripDay& day() const { return m_day; }
    DietRing* ring() const { return m_ring; }

private:
    DietStripDay m_day;
    QLabel* m_label;
    QLabel* m_number;
    DietRing* m_ring;
    QWidget* m_dot;
};

// Makes one cell per day, each wrapped in a Pressable; the number of cells is fixed from here on.
DietDayStrip::DietDayStrip(QList<DietStripDay> days, int selected, std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), m_days(std::move(days)), m_selected(selected), m_onSelect(std::move(onSelect)),
      m_highlight(new StripHighlight()), m_slide(new DietAnimatedValue(this, selected, 320)) {
    setObjectName(QStringLiteral("diet-day-strip"));
    kit_accessible::markTabList(this, AppLang::t(QStringLiteral("Giorni")));
    setFixedHeight(px(kStripHeight));
    m_highlight->setParent(this);
    for (int i = 0; i < m_days.size(); ++i) {
        auto* cell = new Cell(m_days.at(i));
        // The index is captured, not the day, so after setDays a tap still reports the position in
        // the current list.
        auto* press = new Pressable(cell, [this, i] {
            if (m_onSelect) m_onSelect(i);
        }, 0.95, this);
        press->setObjectName(QStringLiteral("diet-day-") + QString::number(i));
        m_cells.append(cell);
        m_presses.append(press);
    }
    connect(m_slide, &DietAnimatedValue::changed, this, [this] { place(); });
    // The cells were built unselected, and this marks the chosen one. The selection is unchanged,
    // so the highlight starts in place without sliding.
    setDays(m_days, m_selected);
}

// Returns the pressable around the cell, or null for an index out of range.
QWidget* DietDayStrip::cell(int index) const { return m_presses.value(index); }

// Counted in cells and fractional during a slide: 2.5 is halfway between the third and the fourth.
double DietDayStrip::highlightPosition() const { return m_slide->shown(); }

// Refills the existing cells. Days beyond the number of cells are not shown, and with fewer days
// the last cells keep their old content.
void DietDayStrip::setDays(const QList<DietStripDay>& days, int selected) {
    // Compared before m_selected is overwritten; afterwards the two would always be equal.
    const bool moved = selected != m_selected;
    m_days = days;
    m_selected = selected;
    for (int i = 0; i < m_cells.size() && i < days.size(); ++i) {
        m_cells[i]->set(days.at(i), i == selected);
        // Named by the day it shows now ("LUN 28", today "Oggi, MER 30"), not the one it was made with;
        // a tab of the strip, the shown day selected.
        m_presses[i]->setAccessibleName(dietStripDayName(days.at(i)));
        kit_accessible::setPressableTab(m_presses[i], i == selected);
    }
    if (moved) m_slide->setTarget(selected);
    place();
}

// Today keeps its weekday in the spoken name, although the cell replaces it with "OGGI".
QString dietStripDayName(const DietStripDay& day) {
    const QString name = day.label + QLatin1Char(' ') + QString::number(day.day);
    return day.today ? AppLang::t(QStringLiteral("Oggi")) + QStringLiteral(", ") + name : name;
}

void DietDayStrip::place() {
    // Also prevents a division by zero below.
    if (m_cells.isEmpty()) return;
    const int margin = px(kStripMargin);
    const double inner = width() - 2.0 * margin;
    const double cellWidth = inner / m_cells.size();
    // Left edges are cut to whole pixels and widths rounded up, so neighbours may overlap by a
    // pixel but leave no gap. At scale 1 and width 360 with seven days a cell is 49.14 wide: the
    // third covers 106 to 156 and the fourth starts at 155.
    for (int i = 0; i < m_presses.size(); ++i)
        m_presses[i]->setGeometry(int(margin + i * cellWidth), margin, int(std::ceil(cellWidth)), height() - 2 * margin);
    // Same formula as the cells with the animated position as index, so at rest the highlight
    // matches its cell exactly.
    m_highlight->setGeometry(int(margin + m_slide->shown() * cellWidth), margin, int(std::ceil(cellWidth)),
                             height() - 2 * margin);
    m_highlight->lower();
}

void DietDayStrip::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place();
}

// Paints only the card; the highlight and the cells are child widgets and appear on top of it.
void DietDayStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintHomeCard(p, QRectF(rect()), homeCardDecoration());
}
