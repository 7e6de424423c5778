/*
 * Draws a slider with a fixed set of stops and a row of tappable labels below it. The owner holds
 * the state: a press, a drag or a label tap only calls onChanged with a stop's index, and the
 * thumb and labels follow when the owner calls setValue or setSelected. The value places the thumb
 * and may lie between stops, while an explicit selection, when present, decides the highlighted
 * label and the colour. Each change gives a colour tween a new target, and its steps come back
 * through refresh.
 */
#include "widgets/stops_slider.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "utils/emoji_text_style.h"
#include "widgets/app_anim.h"
#include "widgets/layout.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

constexpr double kTrackArea = 32;  // room for the pressed overlay circle
// With the track area this makes the fixed height, 32 + 22 = 54 logical px.
constexpr double kLabelsRow = 22;

// One tappable label under the track: optional emoji, 4 px gap, the text.
class StopLabel : public QWidget {
public:
    StopLabel(int index, QString emoji, QString text, std::function<void(int)> onTap, QWidget* parent)
        : QWidget(parent), m_index(index), m_emoji(std::move(emoji)), m_text(std::move(text)), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("stopLabel%1").arg(index));
        setCursor(Qt::PointingHandCursor);
    }

    void setLook(bool selected, const QColor& color) {
        m_selected = selected;
        m_color = color;
        update();
    }
    bool isSelectedStop() const { return m_selected; }
    QColor textColor() const { return m_color; }
    QString text() const { return m_text; }

    // The weight depends on the selection, so the natural size does too: labels must be laid out
    // again after setLook.
    QFont textFont() const { return ui::TextStyle::of(12.5, m_selected ? 700 : 600).font(); }
    QSizeF naturalSize() const {
        const QFontMetricsF fm(textFont());
        double w = fm.horizontalAdvance(m_text) + pxF(4);  // 2 px on each side
        if (!m_emoji.isEmpty()) w += QFontMetricsF(emojiTextStyle(13)).horizontalAdvance(m_emoji) + pxF(4);
        return {w, fm.height() + pxF(4)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QSizeF natural = naturalSize();
        // Shrinks the label to fit its rectangle and never enlarges it: a natural width of 120 in
        // 75 px gives 0.625. The emoji and the text scale together around the centre.
        const double scale = std::min({1.0, width() / std::max(1.0, natural.width()),
                                       height() / std::max(1.0, natural.height())});
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(scale, scale);
        // The origin moves to the label's top left corner, past the 2 px side margin that
        // naturalSize counts in.
        p.translate(-natural.width() / 2.0 + pxF(2), -natural.height() / 2.0);
        double x = 0;
        if (!m_emoji.isEmpty()) {
            const QFont ef = emojiTextStyle(13);
            p.setOpacity(m_selected ? 1.0 : 0.45);
            p.setFont(ef);
            p.setPen(Qt::white);
            const double w = QFontMetricsF(ef).horizontalAdvance(m_emoji);
            p.drawText(QRectF(x, 0, w, natural.height()), Qt::AlignVCenter, m_emoji);
            x += w + pxF(4);
            p.setOpacity(1.0);
        }
        p.setFont(textFont());
        p.setPen(m_color);
        p.drawText(QRectF(x, 0, natural.width(), natural.height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
            // The callback and the index are copied first, so nothing of this label is read once
            // the call has begun, even if the owner rebuilds the slider in answer.
            const auto tap = m_onTap;
            const int index = m_index;
            tap(index);
        }
    }
    // QWidget's own handler would ignore the press and let it travel on to the slider.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    int m_index;
    QString m_emoji;
    QString m_text;
    std::function<void(int)> m_onTap;
    bool m_selected = false;
    QColor m_color;
};

// Relative luminance from 0 (black) to 1 (white). The channels are made linear before they are
// weighted, so a middle grey of 128 comes to about 0.22, not 0.5.
double stopsLuminance(const QColor& c) {
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * lin(rgb.redF()) + 0.7152 * lin(rgb.greenF()) + 0.0722 * lin(rgb.blueF());
}

}  // namespace

// Centres each label under its stop, then removes overlaps in two passes. With width 300, inset 20
// and four labels capped at 75, the left edges start at 0, 69.2, 155.8 and 225. The pass to the
// right gives 0, 75, 155.8 and 230.8; the last is pulled back to 225, and the pass to the left
// moves the third to 150.
QList<QRectF> StopsLayout::place(double width, double height, const QList<QSizeF>& sizes, double insetPx) {
    const int n = int(sizes.size());
    QList<QRectF> out;
    if (n == 0) return out;
    const double usable = std::max(0.0, width - 2 * insetPx);
    for (int i = 0; i < n; ++i) {
        // The cap at width / n keeps the sum within the width, which is why the two passes can
        // always find room.
        const double w = std::min(sizes[i].width(), width / n);
        const double h = std::min(sizes[i].height(), height);
        // A single label has no n - 1 to divide by and sits in the middle.
        const double centre = n > 1 ? insetPx + usable * i / (n - 1) : width / 2;
        const double x = std::clamp(centre - w / 2, 0.0, std::max(0.0, width - w));
        out.append(QRectF(x, (height - h) / 2, w, h));
    }
    for (int i = 1; i < n; ++i) {
        if (out[i].left() < out[i - 1].right()) out[i].moveLeft(out[i - 1].right());
    }
    if (out[n - 1].right() > width) out[n - 1].moveRight(width);
    for (int i = n - 2; i >= 0; --i) {
        if (out[i].right() > out[i + 1].left()) out[i].moveRight(out[i + 1].left());
    }
    return out;
}

AppStopsSlider::AppStopsSlider(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("appStopsSlider"));
    m_color = new AppColorTween(this, 200, activeColor(), QEasingCurve::InOutCubic);
    // Each step of the tween changes the selected label's colour as well as the track, hence
    // refresh and not a repaint alone.
    connect(m_color, &AppColorTween::changed, this, [this] {
        update();
        refresh();
    });
    for (int i = 0; i < m_options.labels.size(); ++i) {
        // The list of emojis may be shorter than that of the labels; the labels beyond it show
        // text only.
        const QString emoji = i < m_options.emojis.size() ? m_options.emojis[i] : QString();
        // Unlike a drag, a label tap is reported even when its stop is already the chosen one.
        m_labels.append(new StopLabel(i, emoji, m_options.labels[i], [this](int index) {
            const auto cb = m_options.onChanged;
            if (cb) cb(index);
        }, this));
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(px(kTrackArea + kLabelsRow));
    m_lastReported = chosenIndex();
    refresh();
}

void AppStopsSlider::setValue(std::optional<double> value) {
    m_options.value = value;
    m_color->setTarget(activeColor());
    // Needed besides the tween: two stops may share a colour, and the highlighted label still has
    // to move.
    refresh();
}

void AppStopsSlider::setSelected(std::optional<int> selected) {
    m_options.selected = selected;
    m_color->setTarget(activeColor());
    refresh();
}

std::optional<double> AppStopsSlider::trackPosition() const {
    if (!m_options.value) return std::nullopt;
    // A value outside the stops is held at the nearest end; no value at all means no thumb and no
    // filled track.
    return std::clamp(*m_options.value, 0.0, double(last()));
}

// Needs an index in any case, so it falls back to 0 when nothing is chosen; selectedStop answers
// nullopt there, and no label is highlighted.
int AppStopsSlider::chosenIndex() const {
    if (m_options.selected) return *m_options.selected;
    if (const auto pos = trackPosition()) return int(std::lround(*pos));
    return 0;
}

std::optional<int> AppStopsSlider::selectedStop() const {
    if (m_options.selected) return m_options.selected;
    if (const auto pos = trackPosition()) return int(std::lround(*pos));
    return std::nullopt;
}

QColor AppStopsSlider::activeColor() const {
    if (m_options.colors.isEmpty()) return ClientColors::fg(0.5);
    // With more stops than colours the last colour serves the rest: index 4 with three colours
    // takes colour 2.
    return m_options.colors[std::clamp(chosenIndex(), 0, int(m_options.colors.size()) - 1)];
}

QColor AppStopsSlider::shownActiveColor() const { return m_color->value(); }

QColor AppStopsSlider::readable(const QColor& color) {
    // Only light colours on the light theme are darkened, by mixing in 35 % black at the same
    // alpha.
    if (!ClientColors::isLight() || stopsLuminance(color) < 0.5) return color;
    return AppAnim::mix(color, QColor(0, 0, 0, color.alpha()), 0.35);
}

QColor AppStopsSlider::thumbColor() const { return trackPosition() ? QColor(Qt::white) : QColor(Qt::transparent); }

QColor AppStopsSlider::activeTrackColor() const {
    return trackPosition() ? shownActiveColor() : QColor(Qt::transparent);
}

double AppStopsSlider::stopX(int index) const {
    const double usable = std::max(0.0, width() - 2 * pxF(StopsLayout::inset));
    return pxF(StopsLayout::inset) + usable * double(index) / double(last());
}

// Half of the track area is 16 logical px, exactly the radius of the pressed circle; a larger
// circle would be cut at the top.
double AppStopsSlider::trackY() const { return pxF(kTrackArea) / 2; }

QSize AppStopsSlider::sizeHint() const { return {px(280), px(kTrackArea + kLabelsRow)}; }
QSize AppStopsSlider::minimumSizeHint() const { return {px(2 * StopsLayout::inset + 20), px(kTrackArea + kLabelsRow)}; }

bool AppStopsSlider::labelShownSelected(int index) const {
    return index >= 0 && index < m_labels.size() && static_cast<const StopLabel*>(m_labels[index])->isSelectedStop();
}

QColor AppStopsSlider::labelColor(int index) const {
    if (index < 0 || index >= m_labels.size()) return QColor();
    return static_cast<const StopLabel*>(m_labels[index])->textColor();
}

void AppStopsSlider::refresh() {
    const std::optional<int> sel = selectedStop();
    const QColor other = ClientColors::textTertiary();
    for (int i = 0; i < m_labels.size(); ++i) {
        auto* label = static_cast<StopLabel*>(m_labels[i]);
        const bool isSel = sel && *sel == i;
        // The label takes the tween's current colour, not its target, so it changes in step with
        // the track.
        label->setLook(isSel, isSel ? readable(shownActiveColor()) : other);
    }
    layoutLabels();
    update();
}

void AppStopsSlider::layoutLabels() {
    QList<QSizeF> sizes;
    // The casts hold because m_labels is filled with StopLabel objects only.
    for (QWidget* w : m_labels) sizes.append(static_cast<StopLabel*>(w)->naturalSize());
    const QList<QRectF> rects = StopsLayout::place(width(), pxF(kLabelsRow), sizes, pxF(StopsLayout::inset));
    for (int i = 0; i < m_labels.size(); ++i) {
        // place works from the top of the labels row, so the result moves down by the track area.
        // toAlignedRect rounds outwards and so never cuts into a label.
        m_labels[i]->setGeometry(rects[i].translated(0, pxF(kTrackArea)).toAlignedRect());
    }
}

void AppStopsSlider::resizeEvent(QResizeEvent*) { layoutLabels(); }

bool AppStopsSlider::event(QEvent* event) {
    if (event->type() == UiScaleChangeEvent::eventType()) {
        // The fixed height was computed at the old scale and does not follow by itself.
        setFixedHeight(px(kTrackArea + kLabelsRow));
        refresh();
    }
    return QWidget::event(event);
}

void AppStopsSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double y = trackY();
    const double h = pxF(6);
    const double x0 = stopX(0);
    const double x1 = stopX(last());
    p.setPen(Qt::NoPen);
    p.setBrush(ClientColors::fg(0.1));
    // The bar reaches half its height past the outer stops, so its round ends are centred on them.
    p.drawRoundedRect(QRectF(x0 - h / 2, y - h / 2, x1 - x0 + h, h), h / 2, h / 2);
    const auto pos = trackPosition();
    if (!pos) return;  // nothing chosen yet: the track looks empty
    // Uses the unrounded position: a value of 1.4 with last() at 4 puts the thumb at 35 % of the
    // track, while the highlighted label is stop 1.
    const double tx = x0 + (x1 - x0) * (*pos / double(last()));
    p.setBrush(activeTrackColor());
    p.drawRoundedRect(QRectF(x0 - h / 2, y - h / 2, tx - x0 + h, h), h / 2, h / 2);
    if (m_dragging) {
        QColor overlay = shownActiveColor();
        overlay.setAlphaF(0.14f);
        p.setBrush(overlay);
        p.drawEllipse(QPointF(tx, y), pxF(16), pxF(16));
    }
    const double elevation = pxF(m_dragging ? 2 : 1);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(QPointF(tx, y + elevation), pxF(9), pxF(9));
    p.setBrush(thumbColor());
    p.drawEllipse(QPointF(tx, y), pxF(9), pxF(9));
}

int AppStopsSlider::snappedAt(double x) const {
    const double x0 = stopX(0);
    const double x1 = stopX(last());
    // On a widget too narrow for a track both ends coincide, and the answer is stop 0 instead of a
    // division by zero.
    const double t = x1 > x0 ? std::clamp((x - x0) / (x1 - x0), 0.0, 1.0) : 0.0;
    return int(std::lround(t * last()));
}

void AppStopsSlider::dragTo(double x) {
    const int stop = snappedAt(x);
    // Mouse moves arrive far more often than the stop changes; the owner hears of each new stop
    // once.
    if (stop == m_lastReported) return;
    m_lastReported = stop;
    const auto cb = m_options.onChanged;
    if (cb) cb(stop);
}

void AppStopsSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || event->position().y() > pxF(kTrackArea)) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    // Starts from the value shown now, which the owner may have changed since the last drag. With
    // no value, -1 matches no stop, so a press on stop 0 is reported too.
    m_lastReported = trackPosition() ? int(std::lround(*trackPosition())) : -1;
    dragTo(event->position().x());
    update();
}

void AppStopsSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) return;
    dragTo(event->position().x());
}

void AppStopsSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging) return;
    m_dragging = false;
    const int stop = snappedAt(event->position().x());
    // Without an explicit selection the final stop is reported again even if the drag already did
    // so, so onChanged has to accept the same index twice.
    if (!m_options.selected || *m_options.selected != stop) {
        const auto cb = m_options.onChanged;
        if (cb) cb(stop);
    }
    update();
}
