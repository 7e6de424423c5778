/*
 * Draws the card that sets a day's eaten kilocalories and macronutrients against their targets,
 * and the pill that marks a meal eaten. The card's constructor lays out its widgets once and ends
 * in refresh(); setValues() stores new figures and runs refresh() again, so texts, ring, bars and
 * pill are derived from m_values in one place. The small query methods hold the wording and
 * arithmetic, and refresh() uses them for both the labels and the accessible name. The toggle
 * keeps its state itself and hands it to its Pill through apply(), on setState() and on each step
 * of the animated look. A tap just runs the callback; the look moves once the caller answers with
 * setState().
 */
#include "widgets/diet/diet_goal_card.h"

#include "widgets/kit_accessible.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/app_anim.h"
#include "widgets/diet/diet_visuals.h"
#include "widgets/elided_label.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/layout.h"
#include "widgets/plain_text.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The percent pill: the number counts up; tinted in the over colour or the accent.
class PercentPill : public QWidget {
public:
    // The animated number starts at 0 and repaints the pill on each step. The fixed size policy
    // makes sizeHint() decide the pill's size.
    PercentPill() : m_value(new DietAnimatedValue(this, 0, 900)) {
        setObjectName(QStringLiteral("diet-goal-pct"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(m_value, &DietAnimatedValue::changed, this, [this] { update(); });
    }
    // Until the first show the percent is just stored; showEvent() hands it to the animation, so
    // the count from 0 is not spent while the pill is hidden. Later calls move the target
    // directly. The geometry update is needed because a change such as 95 to 100 adds a digit.
    void set(int percent, bool over) {
        m_percent = percent;
        m_over = over;
        setAccessibleName(text());
        if (m_started) m_value->setTarget(percent);
        updateGeometry();
        update();
    }
    // Before the first show this is the final percent, afterwards the running number rounded to a
    // whole one.
    QString text() const { return QString::number(m_started ? std::lround(m_value->shown()) : m_percent) + QLatin1Char('%'); }
    int percent() const { return m_percent; }
    // Measured with the final percent and not the running number, so the pill keeps one width
    // while it counts from 0% to 100%. The extra px(20) leaves room at both sides of the centred
    // text.
    QSize sizeHint() const override {
        const QFontMetricsF fm(font12());
        return QSize(int(std::ceil(fm.horizontalAdvance(QString::number(m_percent) + QLatin1Char('%')))) + px(20), px(26));
    }

protected:
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        // Only the first show starts the count. The card hides the pill when there is no percent
        // to show, and showing it again must not restart it.
        if (m_started) return;
        m_started = true;
        m_value->setTarget(m_percent);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = m_over ? dietOverColor() : AppColors::primary();
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(c, ClientColors::isLight() ? 0.10 : 0.14));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(c);
        p.setFont(font12());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    static QFont font12() { return ui::TextStyle::of(12.5, 800).font(); }
    DietAnimatedValue* m_value;
    int m_percent = 0;
    bool m_over = false;
    bool m_started = false;
};

// Both parts are escaped because the result is set as rich text. HexArgb keeps the alpha of the
// ink colours, which a plain name() would drop. All four strings go in through one arg() call, so
// a percent sequence inside a text is not substituted again.
QString amountHtml(const QString& first, const QString& rest) {
    return QStringLiteral("<span style='font-weight:700;color:%1'>%2</span><span style='color:%3'>%4</span>")
        .arg(diet_ink::primary().name(QColor::HexArgb), first.toHtmlEscaped(), diet_ink::tertiary().name(QColor::HexArgb),
             rest.toHtmlEscaped());
}

// Works on a copy of the label's own palette, so only the text colour changes.
void goalSetInk(QLabel* label, const QColor& color) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

}  // namespace

// One macronutrient: dot, label, amount; the bar; the note of the regular form.
struct DietGoalCard::Line {
    QWidget* widget = nullptr;
    QLabel* amount = nullptr;
    DietMacroBar* bar = nullptr;
    // Stays null in the compact form; set() tests it before use.
    QLabel* note = nullptr;

    // The widget has no parent until the card's layout takes it. The labels added to the top row
    // get theirs when the column takes that row.
    Line(const QString& label, const QColor& color, bool compact) {
        widget = new QWidget();
        widget->setObjectName(QStringLiteral("dietGoalMacro"));
        auto* column = new QVBoxLayout(widget);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(px(compact ? 4 : 6));
        auto* top = new QHBoxLayout();
        top->setSpacing(px(8));
        top->addWidget(ui::dot(8, color), 0, Qt::AlignVCenter);
        auto* name = new ElidedLabel(label);
        ui::TextStyle::of(compact ? 12 : 13, 600, diet_ink::secondary()).apply(name);
        name->setFullText(label);
        top->addWidget(name, 1);
        amount = new QLabel();
        amount->setObjectName(QStringLiteral("dietGoalMacroAmount"));
        amount->setFont(ui::TextStyle::of(compact ? 12 : 13, 400).font());
        top->addWidget(amount);
        column->addLayout(top);
        bar = new DietMacroBar(0, color, compact ? 6 : 8);
        column->addWidget(bar);
        if (!compact) {
            note = new QLabel();
            note->setObjectName(QStringLiteral("dietGoalMacroNote"));
            note->setFont(ui::TextStyle::of(11.5, 600).font());
            column->addWidget(note);
        }
    }

    // Chooses between three forms. With 35 g eaten of 120: targets only gives "120 g" and a full
    // bar, a day with a target gives "35 / 120 g" and a bar at about 0.29. Without a target, 35
    // eaten gives "35 g" and an empty bar.
    void set(const DietMacroAmount& a, bool targetsOnly) {
        const int e = a.eaten, t = a.target;
        const bool hasTarget = t >= 1;
        QString first, rest;
        if (targetsOnly) {
            first = QString::number(t);
            rest = QStringLiteral(" g");
        } else if (!hasTarget) {
            first = QString::number(e);
            rest = QStringLiteral(" g");
        } else {
            first = QString::number(e);
            rest = QStringLiteral(" / ") + QString::number(t) + QStringLiteral(" g");
        }
        ui::setRichText(amount, amountHtml(first, rest));
        // The label's own text holds markup, so the readable words are kept beside it as a
        // property.
        amount->setProperty("plainText", QString(first + rest));
        // The target is divided by only when it is at least 1. The fraction is not capped here:
        // 150 g of 120 passes 1.25 to the bar.
        bar->setFraction(targetsOnly ? 1.0 : (hasTarget ? double(e) / double(t) : 0.0));
        if (!note) return;
        // Strictly more than the target counts as over; exactly on target the note still reads as
        // 0 g remaining.
        const bool over = !targetsOnly && hasTarget && e > t;
        note->setVisible(!targetsOnly && hasTarget);
        if (over) {
            // Widened before subtracting, so that two extreme int values cannot overflow. 150 g of
            // 120 gives 30.
            note->setText(AppLang::tArgs(QStringLiteral("{n} g oltre"), {{"n", qint64(e) - qint64(t)}}));
            goalSetInk(note, dietOverColor());
        } else {
            note->setText(AppLang::tArgs(QStringLiteral("{n} g rimanenti"), {{"n", a.remaining()}}));
            goalSetInk(note, diet_ink::tertiary());
        }
    }
};

// The order matters at the end: refresh() uses the eyebrow, headline, pill, ring and all three
// lines, so it may run only after they exist. The numbers start at 0 and the texts empty, and
// refresh() fills them in.
DietGoalCard::DietGoalCard(Values values, Form form, QWidget* parent)
    : QWidget(parent), m_values(values), m_form(form) {
    setObjectName(QStringLiteral("diet-goal-card"));
    const bool compact = form.compact;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(compact ? 18 : 22), px(compact ? 16 : 22), px(compact ? 18 : 22), px(compact ? 16 : 22));
    column->setSpacing(px(compact ? 12 : 16));

    auto* top = new QHBoxLayout();
    top->setSpacing(px(12));
    auto* block = new QVBoxLayout();
    block->setSpacing(px(4));
    m_eyebrow = dietEyebrow(QString());
    block->addWidget(m_eyebrow);
    auto* headRow = new QHBoxLayout();
    headRow->setSpacing(px(8));
    m_headline = new DietCountUp(0, dietHeadlineStyle(compact ? 20 : 22), 900);
    m_headline->setObjectName(QStringLiteral("diet-goal-left"));
    headRow->addWidget(m_headline, 0, Qt::AlignBottom);
    m_headlineText = new ElidedLabel();
    m_headlineText->setObjectName(QStringLiteral("dietGoalLeftText"));
    ui::TextStyle::of(compact ? 13 : 14, 600, diet_ink::secondary()).apply(m_headlineText);
    headRow->addWidget(m_headlineText, 1, Qt::AlignBottom);
    block->addLayout(headRow);
    top->addLayout(block, 1);
    m_pill = new PercentPill();
    top->addWidget(m_pill, 0, Qt::AlignTop);
    column->addLayout(top);

    // Unscaled size; px() is applied where a real width is needed, as for the middle column below.
    const double ringSize = compact ? 116 : 184;
    auto* middle = new QWidget();
    auto* mc = new QVBoxLayout(middle);
    mc->setContentsMargins(0, 0, 0, 0);
    mc->setSpacing(0);
    ui::TextStyle big = ui::TextStyle::of(compact ? 24 : 34, 900, diet_ink::primary());
    big.letterSpacing = -0.6;
    m_ringKcal = new DietCountUp(0, big, 900);
    m_ringKcal->setObjectName(QStringLiteral("diet-goal-kcal"));
    mc->addWidget(m_ringKcal, 0, Qt::AlignHCenter);
    m_ringCaption = ui::text(QString(), ui::TextStyle::of(compact ? 10 : 12.5, 600, diet_ink::tertiary()));
    m_ringCaption->setObjectName(QStringLiteral("dietGoalRingCaption"));
    m_ringCaption->setAlignment(Qt::AlignCenter);
    m_ringCaption->setWordWrap(true);
    mc->addWidget(m_ringCaption);
    // Inside the stroke, with a margin: a long target wraps instead of running over the ring.
    const int stroke = compact ? 10 : 15;
    // Compact: 116 - 20 - 12 = 84; regular: 184 - 30 - 16 = 138, both before px(). The ring below
    // repeats the stroke values, so the two must be changed together.
    middle->setFixedWidth(px(ringSize - 2 * stroke - (compact ? 12 : 16)));
    m_ring = new DietRing(0, ringSize, compact ? 10 : 15, std::nullopt, {}, middle);
    m_ring->setObjectName(QStringLiteral("diet-goal-ring"));

    auto* ringRow = new QHBoxLayout();
    ringRow->setSpacing(px(compact ? 18 : 28));
    ringRow->addWidget(m_ring, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(px(compact ? 10 : 14));
    lines->addStretch(1);
    // The order protein, carbohydrates, fat is fixed: refresh() fills the lines by index.
    m_lines = {new Line(AppLang::t(QStringLiteral("Proteine")), DietMacroColors::protein(), compact),
               new Line(AppLang::t(QStringLiteral("Carboidrati")), DietMacroColors::carbs(), compact),
               new Line(AppLang::t(QStringLiteral("Grassi")), DietMacroColors::fat(), compact)};
    for (Line* l : m_lines) lines->addWidget(l->widget);
    lines->addStretch(1);
    ringRow->addLayout(lines, 1);
    // Equal stretches above and below the ring row keep it centred in the height that is left
    // over.
    if (form.fill) column->addStretch(1);
    column->addLayout(ringRow);
    if (form.fill) column->addStretch(1);
    refresh();
}

// The lines' widgets are the card's children; the lines only point at them.
DietGoalCard::~DietGoalCard() { qDeleteAll(m_lines); }

QList<DietRingSegment> DietGoalCard::segments(const Values& v) {
    if (!v.targetsOnly) return {};
    const double p = std::max(0, v.protein.target) * 4.0, c = std::max(0, v.carbs.target) * 4.0,
                 f = std::max(0, v.fat.target) * 9.0;
    const double sum = p + c + f;
    if (sum <= 0) return {};
    return {DietRingSegment{p / sum, DietMacroColors::protein()}, DietRingSegment{c / sum, DietMacroColors::carbs()},
            DietRingSegment{f / sum, DietMacroColors::fat()}};
}

// The distance to the target without its sign; headlineText() and the colour tell left from over.
// For a target of 2000, 1500 eaten gives 500 and 2300 gives 300. With a target of 0 the distance
// is the eaten amount itself, which fits the "kcal oggi" wording. The 64-bit subtraction cannot
// overflow for int inputs.
qint64 DietGoalCard::headlineNumber() const {
    const qint64 e = m_values.eatenKcal, t = m_values.targetKcal;
    if (m_values.targetsOnly) return t;
    const qint64 d = t - e;
    return d < 0 ? -d : d;
}

// Without a target nothing is over, and eating exactly the target is not over either.
bool DietGoalCard::headlineIsOver() const {
    return !m_values.targetsOnly && m_values.targetKcal >= 1 && m_values.targetKcal < m_values.eatenKcal;
}

// The checks run from the special cases to the normal one: the targets-only mode and the missing
// target must be ruled out before over or remaining has a meaning.
QString DietGoalCard::headlineText() const {
    if (m_values.targetsOnly) return AppLang::t(QStringLiteral("kcal al giorno"));
    if (m_values.targetKcal < 1) return AppLang::t(QStringLiteral("kcal oggi"));
    if (headlineIsOver()) return AppLang::t(QStringLiteral("kcal oltre l'obiettivo"));
    return AppLang::t(QStringLiteral("kcal rimanenti"));
}

QString DietGoalCard::eyebrowText() const {
    return m_values.targetsOnly ? AppLang::t(QStringLiteral("LA TUA DIETA")) : AppLang::t(QStringLiteral("OBIETTIVO GIORNALIERO"));
}

bool DietGoalCard::showsPercent() const { return !m_values.targetsOnly && m_values.targetKcal >= 1; }

// Not capped at 100: 2300 of 2000 gives 115. The clamp comes before the cast because converting a
// double beyond the int range is undefined; two billion eaten against a target of 1 would be such
// a case.
int DietGoalCard::percent() const {
    if (m_values.targetKcal < 1) return 0;
    return int(std::clamp(std::round(double(m_values.eatenKcal) / double(m_values.targetKcal) * 100.0), -1.0e9, 1.0e9));
}

QString DietGoalCard::ringCaption() const {
    if (m_values.targetsOnly || m_values.targetKcal < 1) return QStringLiteral("kcal");
    return AppLang::tArgs(QStringLiteral("di {n} kcal"), {{"n", dietThousands(m_values.targetKcal)}});
}

void DietGoalCard::setValues(const Values& values) {
    // Equal values return early, so a repeated update does not touch the running animations.
    if (values == m_values) return;
    m_values = values;
    refresh();
}

// Brings each part of the card in line with m_values. The casts are unchecked: the headline text
// and the pill are created as these types in the constructor, and the eyebrow relies on
// dietEyebrow() making an ElidedLabel. Changing a type there means changing it here too.
void DietGoalCard::refresh() {
    const Values& v = m_values;
    static_cast<ElidedLabel*>(m_eyebrow)->setFullText(eyebrowText());
    m_headline->setValue(headlineNumber());
    m_headline->setColor(headlineIsOver() ? dietOverColor() : diet_ink::primary());
    static_cast<ElidedLabel*>(m_headlineText)->setFullText(headlineText());
    m_pill->setVisible(showsPercent());
    static_cast<PercentPill*>(m_pill)->set(percent(), headlineIsOver());
    // Targets only fills the ring; a missing target leaves it empty and avoids a division by zero.
    // 1500 of 2000 gives 0.75.
    const double fraction = v.targetsOnly ? 1.0 : (v.targetKcal < 1 ? 0.0 : double(v.eatenKcal) / double(v.targetKcal));
    m_ring->setFraction(fraction);
    // Set on every refresh, because outside targets-only mode the list is empty and clears the
    // segments of an earlier mode.
    m_ring->setSegments(segments(v));
    m_ringKcal->setValue(v.targetsOnly ? v.targetKcal : v.eatenKcal);
    m_ringCaption->setText(ringCaption());
    m_lines[0]->set(v.protein, v.targetsOnly);
    m_lines[1]->set(v.carbs, v.targetsOnly);
    m_lines[2]->set(v.fat, v.targetsOnly);
    setAccessibleName(eyebrowText() + QStringLiteral(": ") + dietThousands(headlineNumber()) + QLatin1Char(' ') + headlineText());
}

// Paints just the card's background; the child widgets draw themselves on top.
void DietGoalCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintHomeCard(p, QRectF(rect()), homeCardDecoration());
}

// --- DietEatenToggle ---------------------------------------------------------------------------

class DietEatenToggle::Pill : public QWidget {
public:
    // The tick sits in a box of fixed size, so the mark can shrink or grow without shifting the
    // label. Box and label let mouse events through, so a press on them reaches the widgets
    // beneath.
    explicit Pill(DietEatenToggle* owner) : m_owner(owner) {
        setFixedHeight(px(34));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(8), 0, px(14), 0);
        row->setSpacing(px(8));
        m_tickBox = new QWidget();
        m_tickBox->setFixedSize(px(20), px(20));
        m_tickBox->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_check = new DietCheckMark(false, 20, false, m_tickBox);
        row->addWidget(m_tickBox, 0, Qt::AlignVCenter);
        m_label = ui::text(AppLang::t(QStringLiteral("Mangiato")), ui::TextStyle::of(13, 700));
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_label, 0, Qt::AlignVCenter);
    }
    // The two arguments act differently: eaten switches the mark and its size at once, while look,
    // from 0 to 1, blends the colours in between. The mark is centred again each time because its
    // size may have changed.
    void apply(bool eaten, double look) {
        // Checked: a 17 px mark on a white disc; not: the bare 20 px mark.
        const double size = eaten ? 17 : 20;
        m_check->setFixedSize(px(size), px(size));
        m_check->move((m_tickBox->width() - m_check->width()) / 2, (m_tickBox->height() - m_check->height()) / 2);
        m_check->setChecked(eaten);
        const QColor green = diet_ink::success();
        QPalette pal = m_label->palette();
        // The text fades from green to white while the fill turns solid green, so it stays
        // readable on both.
        pal.setColor(QPalette::WindowText, AppAnim::mix(green, Qt::white, look));
        m_label->setPalette(pal);
        m_look = look;
        update();
    }
    QSize sizeHint() const override { return QSize(layout()->sizeHint().width(), px(34)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor green = diet_ink::success();
        const double offAlpha = ClientColors::isLight() ? 0.06 : 0.08;
        const QColor fill = AppAnim::mix(colors::withAlpha(green, offAlpha), green, m_look);
        const QColor border = AppAnim::mix(colors::withAlpha(green, 0.55), green, m_look);
        // Inset by half a pixel so the 1 px outline lies fully inside the widget and is not cut at
        // the edges.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        // The white disc behind the tick fades in with the look. The tick is a child widget, so it
        // is painted after this and stays on top.
        if (m_look > 0.01) {
            const QRectF box = QRectF(m_tickBox->geometry());
            p.setPen(Qt::NoPen);
            p.setBrush(colors::withAlpha(Qt::white, m_look));
            p.drawEllipse(box.center(), box.width() / 2, box.height() / 2);
        }
    }

private:
    DietEatenToggle* m_owner;
    QWidget* m_tickBox;
    DietCheckMark* m_check;
    QLabel* m_label;
    double m_look = 0;
};

// The look starts at its end value, so a meal that is already eaten appears filled without an
// animation. The pill and its press wrapper must exist before setState(), which uses both.
DietEatenToggle::DietEatenToggle(bool eaten, bool busy, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_eaten(eaten), m_busy(busy), m_onTap(std::move(onTap)),
      m_look(new DietAnimatedValue(this, eaten ? 1.0 : 0.0, 240)) {
    setObjectName(QStringLiteral("diet-eaten-toggle"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_pill = new Pill(this);
    m_press = new Pressable(m_pill, {}, 0.95);
    box->addWidget(m_press);
    connect(m_look, &DietAnimatedValue::changed, this, [this] { m_pill->apply(m_eaten, m_look->shown()); });
    setState(eaten, busy);
    m_pill->apply(m_eaten, m_look->shown());
}

// While busy the new state is stored, but the colour target is left alone. After setState(true,
// true) the blend holds still, and a following setState(true, false) starts it towards 1.
void DietEatenToggle::setState(bool eaten, bool busy) {
    m_eaten = eaten;
    m_busy = busy;
    // While busy no taps; the look does not change.
    if (busy) {
        m_press->setOnPressed({});
    } else {
        m_press->setOnPressed([this] {
            // Both conditions are read at the moment of the tap; an empty callback makes the tap
            // do nothing.
            if (!m_busy && m_onTap) m_onTap();
        });
    }
    m_press->setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    if (!busy) m_look->setTarget(eaten ? 1.0 : 0.0);
    // Applied directly as well, so the mark follows the state without waiting for the next
    // animation step.
    m_pill->apply(m_eaten, m_look->shown());
    setToolTip(eaten ? AppLang::t(QStringLiteral("Tocca per annullare"))
                     : AppLang::t(QStringLiteral("Segna il pasto come mangiato")));
    // A check box for a screen reader: "Mangiato", checked once eaten.
    m_press->setAccessibleName(AppLang::t(QStringLiteral("Mangiato")));
    m_press->setAccessibleDescription(eaten ? AppLang::t(QStringLiteral("Mangiato")) : QString());
    kit_accessible::setPressableChecked(m_press, eaten);
}

double DietEatenToggle::look() const { return m_look->shown(); }

// The press wrapper fills the toggle, so its hint is the toggle's own size.
QSize DietEatenToggle::sizeHint() const { return m_press->sizeHint(); }
