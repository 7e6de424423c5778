/*
 * Turns the weight history and the body-progress photos into two tiles placed side by side. The
 * grid reads both providers once to fill the tiles, then listens and hands each later answer to
 * the setter of its tile, which returns early when nothing changed. The metrics tile reduces the
 * history to figures first and builds its rows, sparkline and goal bar from those alone. The photo
 * tile keeps an index into its list, and a timer moves that index while the tile is visible. Both
 * tiles are rebuilt in place, so pointers to their inner widgets last only until the next
 * differing answer.
 */
#include "widgets/home/home_progress_tiles.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "widgets/focus_mark.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/home_placeholders.h"
#include "widgets/home_text.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/shell/surface_openers.h"
#include "utils/calendar_names.h"
#include "widgets/progress/log_weight_dialog.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <cmath>

// --- figures ----------------------------------------------------------------------

WeightFigures WeightFigures::of(const QJsonObject& history) {
    // Values stay in the order of the rows, and the first counts as the start and the last as the
    // latest, so the rows must come oldest first. With no usable row, start, latest, progress and
    // good stay unset.
    WeightFigures f;
    for (const QJsonValue& row : history.value(QStringLiteral("data")).toArray()) {
        if (!row.isObject()) continue;
        const QJsonValue w = row.toObject().value(QStringLiteral("weight"));
        // Rows whose weight is missing, null or text are skipped rather than read as 0, which
        // would distort the change and the curve.
        if (w.isDouble() && std::isfinite(w.toDouble())) f.values.append(w.toDouble());
    }
    if (!f.values.isEmpty()) {
        f.latest = f.values.last();
        f.start = f.values.first();
        f.delta = *f.latest - *f.start;
    }
    // The change is shown with one decimal, so anything under 0.05 would read as 0.0 and counts as
    // stable. A single weight has a change of 0 and is stable too.
    f.stable = f.values.isEmpty() || std::abs(f.delta) < 0.05;
    const QJsonValue goal = history.value(QStringLiteral("weight_goal"));
    if (goal.isDouble() && std::isfinite(goal.toDouble())) f.goal = goal.toDouble();
    if (!f.stable) {
        // Without a goal, or with a start already on it, losing weight is the good direction.
        // Otherwise the change must point from the start towards the goal: start 80, goal 75,
        // latest 78 gives a negative change and a goal below the start, so it is good. When
        // stable, good stays unset.
        if (!f.goal || std::abs(*f.goal - *f.start) < 0.05) f.good = f.delta < 0;
        else f.good = (f.delta > 0) == (*f.start < *f.goal);
    }
    if (f.goal && f.latest) {
        // Progress is the part of the way from start to goal already covered: start 80, goal 75,
        // latest 78 leaves 3 of 5 kg, so 1 - 3/5 = 0.4. Moving away from the goal would go
        // negative and is clamped to 0. A start on the goal has no way to divide by and counts as
        // complete.
        const double g = std::abs(*f.start - *f.goal);
        const double remaining = std::abs(*f.latest - *f.goal);
        f.progress = g > 0.01 ? std::clamp(1 - remaining / g, 0.0, 1.0) : 1.0;
    }
    return f;
}

// Percentage and remaining weight are both rounded to whole numbers: progress 0.4 with 3 kg left
// reads "40% — 3 kg mancanti". The line is empty unless goal, latest and progress are all set.
QString WeightFigures::goalLine() const {
    if (!progress || !latest || !goal) return {};
    return QString::number(std::lround(*progress * 100)) + QStringLiteral("% — ") +
           QString::number(std::lround(std::abs(*latest - *goal))) + QStringLiteral(" kg mancanti");
}

// Maps a weight to a vertical position, heaviest on top, with 18 % of the height kept free above
// and below. For h = 100 and values from 70 to 80, 80 lands at 18, 75 at 50 and 70 at 82. The list
// must not be empty, because the extremes are dereferenced.
double sparkline::yOf(const QList<double>& values, double v, double h) {
    const double lo = *std::min_element(values.begin(), values.end());
    const double hi = *std::max_element(values.begin(), values.end());
    double range = hi - lo;
    // Equal values would divide by zero; with a range of 1 they all lie on the lower guide.
    if (range < 0.01) range = 1;
    const double pad = 0.18 * h;
    return pad + (1 - (v - lo) / range) * (h - 2 * pad);
}

QStringList sparkline::guideLabels(double hi, double lo) {
    const double values[3] = {hi, (hi + lo) / 2, lo};
    QStringList whole;
    for (double v : values) whole << QString::number(std::lround(v));
    // Whole numbers are used only when all three differ. For 80 and 70 they are 80, 75, 70; for 71
    // and 70 the middle 70.5 rounds to 71 and repeats the top label, so all three switch to
    // tenths: 71.0, 70.5, 70.0.
    if (whole.at(0) != whole.at(1) && whole.at(1) != whole.at(2) && whole.at(0) != whole.at(2)) return whole;
    QStringList tenths;
    for (double v : values) tenths << number_text::fixed(std::round(v * 10) / 10, 1);
    return tenths;
}

void sparkline::paint(QPainter& p, const QRectF& area, const QList<double>& values, const QColor& color, double progress) {
    // One point makes no line, and the spacing below divides by n - 1, so at least two values are
    // needed.
    if (values.size() < 2) return;
    const double W = area.width(), H = area.height();
    const double lo = *std::min_element(values.begin(), values.end());
    const double hi = *std::max_element(values.begin(), values.end());
    p.save();
    // From here on the coordinates are relative to the area's top left corner; each way out below
    // must restore the painter.
    p.translate(area.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    // Guide lines with their values.
    QFont font = ui::TextStyle::of(8, 600).font();
    p.setFont(font);
    const QFontMetricsF fm(font);
    const QStringList labels = guideLabels(hi, lo);
    const double guides[3] = {hi, (hi + lo) / 2, lo};
    for (int g = 0; g < 3; ++g) {
        const double v = guides[g];
        const double y = yOf(values, v, H);
        p.setPen(QPen(ClientColors::fg(0.06), 1));
        p.drawLine(QPointF(0, y), QPointF(W, y));
        // The label stands just above its guide line but is kept inside the area. The inner
        // maximum keeps the upper bound from falling below 0 when the area is lower than the text,
        // since std::clamp needs its bounds in order.
        const double top = std::clamp(y - fm.height() - 1, 0.0, std::max(0.0, H - fm.height()));
        p.setPen(ClientColors::textTertiary());
        p.drawText(QPointF(0, top + fm.ascent()), labels.at(g));
    }
    // Before the reveal begins only the guides and their labels are visible.
    if (progress <= 0) {
        p.restore();
        return;
    }
    // The reveal is a clip that widens from the left, while the whole curve is computed each time.
    // At full progress no clip is set, so the end dot, which reaches past the right edge, is drawn
    // whole.
    if (progress < 1) p.setClipRect(QRectF(0, 0, W * progress + 2, H));
    QPainterPath line;
    const int n = int(values.size());
    for (int i = 0; i < n; ++i) {
        // Points are spaced evenly by index, not by date: five values over a width of 200 stand at
        // 0, 50, 100, 150 and 200. The cast keeps the division from being done in integers.
        const QPointF pt(double(i) / (n - 1) * W, yOf(values, values.at(i), H));
        if (i == 0) line.moveTo(pt);
        else line.lineTo(pt);
    }
    // A copy of the line is closed along the bottom edge for the gradient; the line itself stays
    // open, so its stroke does not run down the sides.
    QPainterPath area_ = line;
    area_.lineTo(W, H);
    area_.lineTo(0, H);
    area_.closeSubpath();
    QLinearGradient fill(0, 0, 0, H);
    fill.setColorAt(0, colors::withAlpha(color, 0.28));
    fill.setColorAt(1, colors::withAlpha(color, 0));
    p.fillPath(area_, fill);
    QPen pen(color, pxF(2));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    if (progress >= 1) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(W, yOf(values, values.last(), H)), pxF(3.2), pxF(3.2));
    }
    p.restore();
}

QString physiquePhotoDateLabel(const QString& text) {
    if (text.isEmpty()) return {};
    // The date is taken from the first ten characters, so a timestamp keeps the day as written,
    // with no time zone conversion. Text that parses neither as a date nor as a date and time is
    // returned unchanged.
    QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    if (!d.isValid()) {
        const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
        if (dt.isValid()) d = dt.date();
    }
    if (!d.isValid()) return text;
    return QStringLiteral("%1 %2 %3").arg(d.day()).arg(calendar_names::month(d.month(), false, calendar_names::Form::abbreviated)).arg(d.year());
}

namespace {

QColor tileInk() { return ClientColors::isLight() ? QColor(0xFF141414u) : QColor(0xFFF5F5F5u); }

QLabel* tileCaption(const QString& text, const QColor& color) {
    ui::TextStyle s = ui::TextStyle::of(10, 800, color);
    s.letterSpacing = 1.0;
    return ui::text(text, s);
}

// The sparkline over the tile's free height, revealed once over 1100 ms.
class SparklineView : public QWidget {
public:
    explicit SparklineView(QList<double> values) : m_values(std::move(values)) {
        setObjectName(QStringLiteral("homeMetricsSparkline"));
        setMinimumHeight(px(28));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_fill = new AnimatedFill(this, 1.0, 1100);
        // The animation only asks for a repaint; paintEvent reads the current value itself.
        connect(m_fill, &AnimatedFill::changed, this, [this](double) { update(); });
    }

protected:
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        // The reveal starts when the view is shown, not when it is built, so it does not run out
        // unseen.
        m_fill->start();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Room on the right for the end dot.
        sparkline::paint(p, QRectF(rect()).adjusted(0, 0, -pxF(4), 0), m_values, AppColors::primary(), m_fill->current());
    }

private:
    QList<double> m_values;
    AnimatedFill* m_fill;
};

// A button with a 26 px square to press and a 20 px icon drawn at its centre. The focus mark uses
// radius 13, half the side, which makes it a circle; change the size and both radii together.
class AddWeightButton : public FocusPressable {
public:
    explicit AddWeightButton(std::function<void()> onTap) {
        setObjectName(QStringLiteral("homeMetricsAdd"));
        setFixedSize(px(26), px(26));
        // The button only paints an icon, so this name is the text a screen reader can announce.
        setAccessibleName(AppLang::t(QStringLiteral("Registra il peso")));
        setToolTip(AppLang::t(QStringLiteral("Registra il peso")));
        setOnPressed(std::move(onTap));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(QRectF(rect()).center() - QPointF(pxF(10), pxF(10)), QSizeF(pxF(20), pxF(20)));
        HomeSetIcon::paintNamed(p, box, QStringLiteral("plus-circle-fill"), AppColors::primary());
        paintFocusMark(p, QRectF(rect()), 13);
    }
    double focusRingRadius() const override { return 13; }
};

// The bottom strip of the photo: black at 62 % at the edge to nothing 84 px up.
class PhotoShade : public QWidget {
public:
    // Mouse events pass through the shade, so a press on the bottom of the photo still reaches
    // what lies under it.
    PhotoShade() { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0, 0, 0, 0));
        g.setColorAt(1, QColor(0, 0, 0, int(0.62 * 255)));
        QPainterPath clip;
        const QRectF r(rect());
        // The rounded shape starts 40 px above the widget, which puts its upper corners out of
        // sight and rounds only the lower two. The radius of 20 matches that of the photo; a
        // different one would let the shade stick out at the corners or leave them bright.
        clip.addRoundedRect(r.adjusted(0, -pxF(40), 0, 0), pxF(20), pxF(20));
        p.setClipPath(clip);
        p.fillRect(r, g);
    }
};

}  // namespace

// --- metrics tile -----------------------------------------------------------------

MetricsTile::MetricsTile(std::optional<QJsonObject> history, std::function<void(std::optional<double>)> onLogWeight,
                         QWidget* parent)
    : QWidget(parent), m_onLogWeight(std::move(onLogWeight)) {
    setObjectName(QStringLiteral("homeMetricsTile"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    setHistory(std::move(history));
}

void MetricsTile::setHistory(std::optional<QJsonObject> history) {
    // An equal answer leaves the widgets alone, so the count-up and the sparkline do not start
    // over. The flag lets the first call through even when it brings no history, which would
    // otherwise equal the initial empty state.
    if (m_filled && history == m_history) return;
    m_filled = true;
    m_history = std::move(history);
    // The cast relies on the constructor having installed the column layout before its first call
    // of this method.
    auto* col = static_cast<QVBoxLayout*>(layout());
    ui::clear(col);
    m_figures = {};
    if (!m_history) return;  // loading, or failed without data: the tile stays empty
    m_figures = WeightFigures::of(*m_history);
    if (m_figures.values.isEmpty()) {
        col->addWidget(new MetricsPlaceholder());
        return;
    }
    const WeightFigures& f = m_figures;
    const QColor muted = ClientColors::textSecondary();
    // The optional is read only when the weight is not stable, which is exactly when the figures
    // set it.
    const QColor trend = f.stable ? muted : (*f.good ? ClientColors::success() : ClientColors::danger());
    auto* header = new QHBoxLayout();
    header->addWidget(tileCaption(AppLang::t(QStringLiteral("METRICHE")), muted), 1);
    header->addWidget(new HomeSetIcon(QStringLiteral("graph-up"), 13, muted));
    col->addLayout(header);
    col->addSpacing(px(6));
    auto* figure = new QHBoxLayout();
    figure->setSpacing(px(3));
    CountUp::Options big;
    big.decimals = 1;
    big.style = ui::TextStyle::of(26, 900, tileInk());
    big.style.letterSpacing = -0.6;
    auto* latest = new CountUp(*f.latest, big);
    latest->setObjectName(QStringLiteral("homeMetricsLatest"));
    figure->addWidget(latest, 0, Qt::AlignBottom);
    figure->addWidget(ui::text(QStringLiteral("kg"), ui::TextStyle::of(12, 700, muted)), 0, Qt::AlignBottom);
    figure->addStretch(1);
    const std::optional<double> current = f.latest;
    // The button holds its own copies of the callback and of the latest weight, so it needs no
    // access to the tile; the weight is passed on when the button is pressed.
    figure->addWidget(new AddWeightButton([onLogWeight = m_onLogWeight, current] {
                          if (onLogWeight) onLogWeight(current);
                      }),
                      0, Qt::AlignVCenter);
    col->addLayout(figure);
    col->addSpacing(px(2));
    auto* change = new QHBoxLayout();
    change->setSpacing(px(5));
    change->addWidget(ui::dot(7, trend), 0, Qt::AlignVCenter);
    if (f.stable) {
        auto* stable = ui::text(AppLang::t(QStringLiteral("Stabile")), ui::TextStyle::of(11.5, 700, trend));
        stable->setObjectName(QStringLiteral("homeMetricsDelta"));
        change->addWidget(stable);
    } else {
        CountUp::Options d;
        d.decimals = 1;
        d.signedValue = true;
        d.suffix = QStringLiteral(" kg");
        d.style = ui::TextStyle::of(11.5, 700, trend);
        auto* delta = new CountUp(f.delta, d);
        delta->setObjectName(QStringLiteral("homeMetricsDelta"));
        change->addWidget(delta);
    }
    change->addStretch(1);
    col->addLayout(change);
    col->addSpacing(px(6));
    // The stretch gives the sparkline all the height the other rows leave. With a single weight it
    // still takes that room but paints nothing.
    col->addWidget(new SparklineView(f.values), 1);
    if (f.goal && f.progress) {
        col->addSpacing(px(6));
        auto* goal = new QHBoxLayout();
        goal->setSpacing(px(4));
        goal->addWidget(new HomeSetIcon(QStringLiteral("bullseye"), 11, muted), 0, Qt::AlignVCenter);
        goal->addWidget(ui::text(AppLang::t(QStringLiteral("Obiettivo")), ui::TextStyle::of(10.5, 600, muted)), 1);
        goal->addWidget(ui::text(QString::number(std::lround(*f.goal)) + QStringLiteral(" kg"),
                                 ui::TextStyle::of(10.5, 800, tileInk())));
        col->addLayout(goal);
        col->addSpacing(px(4));
        auto* bar = new HomeProgressBar(*f.progress, 5);
        bar->setObjectName(QStringLiteral("homeMetricsGoalBar"));
        col->addWidget(bar);
        col->addSpacing(px(3));
        auto* line = ui::text(f.goalLine(), ui::TextStyle::of(9.5, 600, muted));
        line->setObjectName(QStringLiteral("homeMetricsGoalLine"));
        line->setAlignment(Qt::AlignRight);
        col->addWidget(line);
    }
    col->addSpacing(px(6));
    auto* more = ui::text(AppLang::t(QStringLiteral("PROGRESSI →")), ui::TextStyle::of(10, 800, AppColors::primary()));
    more->setAlignment(Qt::AlignCenter);
    col->addWidget(more);
}

// --- photo tile -------------------------------------------------------------------

PhysiquePhotoTile::PhysiquePhotoTile(QList<QJsonObject> photos, bool loaded, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homePhotoTile"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The timer must exist before the first setPhotos, which starts or stops it.
    m_timer = core::Clock::instance().createTimer(this);
    connect(m_timer, &core::ClockTimer::timeout, this, [this] { rotate(); });
    setPhotos(std::move(photos), loaded);
}

void PhysiquePhotoTile::setPhotos(QList<QJsonObject> photos, bool loaded) {
    // The card is null until the first call, so that call builds it even for an empty list. Later
    // the same photos with the same loaded state change nothing, and the photo shown stays.
    if (m_card && photos == m_photos && loaded == m_loaded) return;
    m_photos = std::move(photos);
    // The loaded state separates an empty list that needs the placeholder from one still on its
    // way, which leaves the card blank. A timer already running is not restarted below, so a new
    // answer does not delay the next change.
    m_loaded = loaded;
    // Only a choice of photos has something to rotate.
    if (m_photos.size() < 2) m_timer->stop();
    else if (!m_timer->isActive()) m_timer->start(12000);
    // Both pointers refer to widgets of the card about to be replaced. Clearing them first means
    // that after the early return for an empty list showPhoto finds no image and does nothing.
    m_image = nullptr;
    m_date = nullptr;
    HomeCard* card = HomeCard::replaceIn(this, m_card);
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(0, 0, 0, 0);
    if (m_photos.isEmpty()) {
        if (m_loaded) stack->addWidget(new PhotoPlaceholder());
        return;
    }
    NetImageOptions o;
    o.memoryOnly = true;  // a body-progress photo never reaches the disk cache
    o.size = NetImageSize::feed;
    o.radius = 20;
    o.fit = NetImageFit::cover;
    m_image = new NetImage(o, card);
    m_image->setObjectName(QStringLiteral("homePhotoImage"));
    auto* shade = new PhotoShade();
    auto* labels = new QWidget();
    // The labels cover the whole card and would otherwise take the presses meant for it.
    labels->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* grid = new QVBoxLayout(labels);
    grid->setContentsMargins(px(12), px(10), px(12), px(11));
    // White bold with a soft shadow drawn under it.
    class ShadowedLabel : public QLabel {
    public:
        ShadowedLabel() { ui::TextStyle::of(11, 800, Qt::white).apply(this); }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setFont(font());
            // Three dark passes, each with its own offset and opacity, imitate a soft shadow
            // without a graphics effect; the white text must come last to stay on top.
            for (const auto& [dx, dy, a] : {std::tuple{0.0, 1.0, 150}, std::tuple{0.0, 0.0, 70}, std::tuple{1.0, 1.0, 70}}) {
                p.setPen(QColor(0, 0, 0, a));
                p.drawText(QRectF(rect()).translated(dx, dy), Qt::AlignLeft | Qt::AlignVCenter, text());
            }
            p.setPen(Qt::white);
            p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, text());
        }
    };
    m_date = new ShadowedLabel();
    m_date->setObjectName(QStringLiteral("homePhotoDate"));
    grid->addWidget(m_date, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addStretch(1);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(tileCaption(AppLang::t(QStringLiteral("PROGRESSI")), Qt::white), 1);
    const int n = int(m_photos.size());
    auto* count = ui::text(n == 1 ? AppLang::t(QStringLiteral("1 foto")) : AppLang::tArgs(QStringLiteral("{n} foto"), {{QStringLiteral("n"), n}}),
                           ui::TextStyle::of(11, 700, QColor(255, 255, 255, 220)));
    count->setObjectName(QStringLiteral("homePhotoCount"));
    bottom->addWidget(count);
    grid->addLayout(bottom);
    // Photo, shade and labels share the card's whole area.
    class Stacker : public QObject {
    public:
        // The stacker is a child of the card and goes away with it. It reparents the layers to the
        // card, which thereby owns them, and watches the card's events to place them.
        Stacker(QWidget* host, QList<QWidget*> layers, QWidget* shade) : QObject(host), m_host(host), m_layers(layers), m_shade(shade) {
            host->installEventFilter(this);
            for (QWidget* w : layers) w->setParent(host);
        }
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Resize || e->type() == QEvent::Show) {
                for (QWidget* w : m_layers) w->setGeometry(m_host->rect());
                // The shade is also one of the layers, so the loop above has just given it the
                // full area; this must come after it to cut the shade down to the bottom 84 px.
                m_shade->setGeometry(0, m_host->height() - px(84), m_host->width(), px(84));
                // Raising in list order puts the image lowest, the shade over it and the labels on
                // top.
                for (QWidget* w : m_layers) w->raise();
            }
            // The events are only observed; the card still handles them itself.
            return false;
        }

    private:
        QWidget* m_host;
        QList<QWidget*> m_layers;
        QWidget* m_shade;
    };
    new Stacker(card, {m_image, shade, labels}, shade);
    showPhoto();
}

QString PhysiquePhotoTile::shownUrl() const {
    if (m_photos.isEmpty()) return {};
    // The index survives a change of the list and may exceed a shorter one, so it is wrapped:
    // index 4 with three photos shows photo 1. showPhoto wraps it the same way, so both refer to
    // the same photo.
    return m_photos.at(m_index % m_photos.size()).value(QStringLiteral("photo_url")).toString();
}

void PhysiquePhotoTile::rotate() {
    const int n = int(m_photos.size());
    // With one photo at index 0 the loop below would never find another index, so fewer than two
    // must stop here. While the tile is hidden the timer keeps ticking, but the photo stays.
    if (n < 2 || !isVisible()) return;
    // Starting from the current index forces at least one draw, and draws repeat until the index
    // differs.
    int next = m_index;
    while (next == m_index) next = int(QRandomGenerator::global()->bounded(n));
    m_index = next;
    showPhoto();
}

void PhysiquePhotoTile::showPhoto() {
    if (!m_image || m_photos.isEmpty()) return;
    const QJsonObject photo = m_photos.at(m_index % m_photos.size());
    // The current options are copied and only the address is replaced, so the memory-only rule,
    // size, radius and fit set in setPhotos stay in force. An empty address becomes no address.
    NetImageOptions o = m_image->options();
    const QString url = photo.value(QStringLiteral("photo_url")).toString();
    o.url = url.isEmpty() ? std::nullopt : std::optional<QString>(url);
    m_image->setOptions(o);
    const QString date = physiquePhotoDateLabel(photo.value(QStringLiteral("photo_date")).toString());
    m_date->setText(date);
    // A photo without a date hides the label; an unreadable date is still shown as its raw text.
    m_date->setVisible(!date.isEmpty());
}

// --- grid -------------------------------------------------------------------------

PhotoMealsGrid::PhotoMealsGrid(core::ProviderContainer& container, std::function<void()> onPhotoTap,
                               std::function<void()> onMetricsTap, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("home-tiles"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask heightForWidth only when the size policy carries this flag; without it the cells
    // would lose their proportion.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto photosOf = [](const core::AsyncValue<QJsonObject>& photos) {
        QList<QJsonObject> list;
        // While there is no value the list is empty, just as for an answer without photos; callers
        // pass hasValue along so the tile can tell the two apart.
        if (photos.hasValue())
            for (const QJsonValue& v : photos.value().value(QStringLiteral("photos")).toArray())
                if (v.isObject()) list.append(v.toObject());
        return list;
    };
    auto historyOf = [](const core::AsyncValue<QJsonObject>& history) {
        return history.hasValue() ? std::optional(history.value()) : std::nullopt;
    };
    const core::AsyncValue<QJsonObject> photos = container.read(physiquePhotosProvider);
    const core::AsyncValue<QJsonObject> history = container.read(weightHistoryProvider(QStringLiteral("month")));
    m_photo = new PhysiquePhotoTile(photosOf(photos), photos.hasValue());
    auto* photo = new Pressable(m_photo, std::move(onPhotoTap), 0.98);
    photo->setObjectName(QStringLiteral("homeTourPhoto"));
    core::ProviderContainer* c = &container;
    // The callback lives in a button inside the tile, and the guarded pointer lets it check that
    // the grid still exists before it opens the dialog. The container is held as a plain pointer
    // and must outlive the grid.
    QPointer<QWidget> self(this);
    auto* metricsCard = new HomeCard();
    auto* m = new QVBoxLayout(metricsCard);
    m->setContentsMargins(px(12), px(12), px(12), px(12));
    m_metrics = new MetricsTile(historyOf(history), [self, c](std::optional<double> current) {
        if (self) platform::runDetached(showLogWeightDialog(self, *c, current));
    });
    m->addWidget(m_metrics);
    auto* metrics = new Pressable(metricsCard, std::move(onMetricsTap), 0.98);
    metrics->setObjectName(QStringLiteral("homeTourMetrics"));
    // Placed by hand: the grid's height follows its width (cells of 3 : 4).
    photo->setParent(this);
    metrics->setParent(this);
    // The order decides the place: resizeEvent puts the first cell on the left and the second on
    // the right.
    m_cells = {photo, metrics};
    // Later answers change what the tiles show, in place.
    container.listen(physiquePhotosProvider, this, [this, photosOf](const core::AsyncValue<QJsonObject>& v) {
        m_photo->setPhotos(photosOf(v), v.hasValue());
    });
    container.listen(weightHistoryProvider(QStringLiteral("month")), this,
                     [this, historyOf](const core::AsyncValue<QJsonObject>& v) { m_metrics->setHistory(historyOf(v)); });
}

void PhotoMealsGrid::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int gap = px(12);
    // The integer division may drop a pixel. The right cell is placed from the right edge, so that
    // pixel widens the gap: width 361 with a gap of 12 gives cells of 174 and a gap of 13.
    const int cell = (width() - gap) / 2;
    if (m_cells.size() == 2) {
        m_cells.at(0)->setGeometry(0, 0, cell, height());
        m_cells.at(1)->setGeometry(width() - cell, 0, cell, height());
    }
}

int PhotoMealsGrid::heightForWidth(int width) const {
    // Must use the same gap as resizeEvent, or the cells miss their 3 : 4 shape. Width 360 with a
    // gap of 12 gives cells of 174 and a height of 174 / 0.75 = 232; fractions round up.
    const double cell = (width - px(12)) / 2.0;
    return int(std::ceil(cell / 0.75));
}

QSize PhotoMealsGrid::sizeHint() const { return QSize(px(360), heightForWidth(px(360))); }
