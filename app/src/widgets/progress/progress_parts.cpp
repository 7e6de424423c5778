/*
 * Works out the progress page's column widths and builds the pieces its sections are made of:
 * cards, section titles, counting numbers, trend marks, placeholder, error and empty cards. The
 * text inks used here come from progress_ink, so a theme change reaches them in one place. Numbers
 * and charts are matched by object name when a view is replaced: ProgressCarry reads them from the
 * old view, and a new ProgressCount can take the old number as its starting point. A ProgressCount
 * holds its count back until it is first shown, then draws intermediate values from a clock. The
 * card builders return widgets without a parent, so the caller must put them in a layout or own
 * them.
 */
#include "widgets/progress/progress_parts.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/home_panel_bits.h"
#include "widgets/progress/progress_charts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// Gutter and layout are decided by different widths: the gutter by the available width, the layout
// by what is left after both gutters, capped at 1240. With 1000 available the gutter is 32 and the
// content 936, which is medium; wide starts at 1004. With 684 the content is exactly 620, the
// first medium width.
ProgressColumn progressColumnFor(double availableWidth) {
    ProgressColumn c;
    c.gutter = availableWidth < 640 ? 16 : 32;
    // The outer max keeps a width smaller than the two gutters at 0 instead of negative.
    c.contentWidth = std::max(0.0, std::min(availableWidth - 2 * c.gutter, 1240.0));
    c.layout = c.contentWidth >= 940 ? ProgressLayout::wide
                                     : (c.contentWidth >= 620 ? ProgressLayout::medium : ProgressLayout::narrow);
    return c;
}

// Takes a snapshot of the view's named numbers and charts, so it has to run while the old view
// still exists. A null view gives an empty carry.
ProgressCarry ProgressCarry::from(const QWidget* view) {
    ProgressCarry carry;
    if (!view) return carry;
    // The object name is the key, so an unnamed count can't be matched later and is left out.
    for (const ProgressCount* c : view->findChildren<ProgressCount*>())
        if (!c->objectName().isEmpty()) carry.counts.insert(c->objectName(), c->shownNumber());
    // The reveal is stored together with a key made from the chart's data, so a reader can tell
    // whether it belongs to the same data.
    for (const TimeSeriesChart* c : view->findChildren<TimeSeriesChart*>())
        if (!c->objectName().isEmpty())
            carry.reveals.insert(c->objectName(), {TimeSeriesChart::dataKey(c->params()), c->reveal()});
    return carry;
}

// --- colours -----------------------------------------------------------------------------------

QColor progress_ink::strong() { return ClientColors::textPrimary(); }
QColor progress_ink::secondary() { return ClientColors::textSecondary(); }
QColor progress_ink::muted() { return ClientColors::textTertiary(); }
QColor progress_ink::goalGreen() { return QColor::fromRgba(ClientColors::isLight() ? 0xFF15803D : 0xFF34C77B); }

// Unknown or empty trends count as flat and get the muted ink. On the light theme "up" uses the
// same green as goalGreen().
QColor progress_ink::trend(const QString& trend) {
    if (trend == QLatin1String("up")) return ClientColors::isLight() ? QColor::fromRgba(0xFF15803D) : ClientColors::success();
    if (trend == QLatin1String("down")) return ClientColors::danger();
    return muted();
}

// --- card and title ----------------------------------------------------------------------------

ProgressCard::ProgressCard(QMargins padding, QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this)) {
    m_column->setContentsMargins(px(padding.left()), px(padding.top()), px(padding.right()), px(padding.bottom()));
    m_column->setSpacing(0);
}

void ProgressCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintHomeCard(p, QRectF(rect()), homeCardDecoration(20));
}

// An empty subtitle makes setSubtitle() return at once, with no label and no placing; the first
// resize then positions the title.
ProgressSectionTitle::ProgressSectionTitle(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent) {
    m_title = ui::text(title, ui::TextStyle::of(19, 800, progress_ink::strong()), this);
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    setSubtitle(subtitle);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// The label exists only while there is text: an empty subtitle deletes it, and the other methods
// take a null m_subtitle to mean "title alone".
void ProgressSectionTitle::setSubtitle(const QString& subtitle) {
    if (subtitle == this->subtitle()) return;
    if (subtitle.isEmpty()) {
        delete m_subtitle;
        m_subtitle = nullptr;
    } else if (m_subtitle) {
        m_subtitle->setText(subtitle);
    } else {
        m_subtitle = ui::text(subtitle, ui::TextStyle::of(12.5, 500, progress_ink::muted()), this);
        m_subtitle->setObjectName(QStringLiteral("sectionSubtitle"));
        // Qt doesn't show a child added to a parent that is already visible, so it needs its own
        // show(). Before that, the parent's first show brings it along.
        if (isVisible()) m_subtitle->show();
    }
    // The new text can change both the wanted size and the wrapping. The layout is told, and the
    // labels are placed now because the widget's own size may stay the same and bring no resize.
    updateGeometry();
    place();
}

QString ProgressSectionTitle::title() const { return m_title->text(); }
QString ProgressSectionTitle::subtitle() const { return m_subtitle ? m_subtitle->text() : QString(); }

// True when title, gap and subtitle don't fit side by side. Taking px(12) as 12, a 120 title and a
// 90 subtitle need 222: they wrap at 221 but not at 222.
bool ProgressSectionTitle::wraps(int width) const {
    if (!m_subtitle) return false;
    return m_title->sizeHint().width() + px(12) + m_subtitle->sizeHint().width() > width;
}

// Must agree with place(): the same wraps() test and the same px(2) gap between stacked lines, or
// the subtitle would be cut.
int ProgressSectionTitle::heightForWidth(int width) const {
    const int t = m_title->sizeHint().height();
    if (!m_subtitle) return t;
    if (wraps(width)) return t + px(2) + m_subtitle->sizeHint().height();
    return std::max(t, m_subtitle->sizeHint().height());
}

// The width is exactly what wraps() still accepts, so the hinted height is that of a single line.
QSize ProgressSectionTitle::sizeHint() const {
    const int w = m_title->sizeHint().width() + (m_subtitle ? px(12) + m_subtitle->sizeHint().width() : 0);
    return QSize(w, heightForWidth(w));
}

void ProgressSectionTitle::resizeEvent(QResizeEvent*) { place(); }

void ProgressSectionTitle::place() {
    const QSize t = m_title->sizeHint();
    const int h = height();
    if (!m_subtitle) {
        m_title->setGeometry(0, 0, std::min(width(), t.width()), t.height());
        return;
    }
    const QSize s = m_subtitle->sizeHint();
    if (wraps(width())) {
        m_title->setGeometry(0, 0, std::min(width(), t.width()), t.height());
        m_subtitle->setGeometry(0, t.height() + px(2), std::min(width(), s.width()), s.height());
    } else {
        // Bottoms aligned: the subtitle sits on the title's base line area.
        m_title->setGeometry(0, h - t.height(), t.width(), t.height());
        // Raised by px(2) from the bottom, since the smaller type would otherwise sit lower than
        // the title's letters.
        m_subtitle->setGeometry(t.width() + px(12), h - s.height() - px(2), s.width(), s.height());
    }
}

// --- counting number ---------------------------------------------------------------------------

ProgressCount::ProgressCount(double value, std::function<QString(double)> format, ui::TextStyle style,
                             std::optional<double> carriedFrom, QWidget* parent)
    : QWidget(parent), m_value(value), m_shown(value), m_format(std::move(format)), m_style(std::move(style)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_from = carriedFrom.value_or(startFor(value));
    // An equal carried number marks the count as already started, so the first show doesn't replay
    // it. The tolerance absorbs rounding noise.
    if (carriedFrom && std::abs(*carriedFrom - value) < 1e-12) m_started = true;  // nothing to count
}

// Large figures count only their last tenth, small ones from zero: 80 starts at 72, -30 at -27,
// while 20 and 5 start at 0.
double ProgressCount::startFor(double value) { return std::abs(value) > 20 ? 0.9 * value : 0.0; }

// Only the first show starts the count; hiding and showing the widget again leaves the number
// alone.
void ProgressCount::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_started) return;
    m_started = true;
    runFrom(m_from);
}

// Counts from the given number to m_value. With motion reduced or animations off it jumps to the
// value instead.
void ProgressCount::runFrom(double from) {
    if (HomeMotion::reduceOf(this) || !AppAnim::enabled()) {
        // A clock still running would go on overwriting m_shown with intermediate numbers.
        if (m_tween) m_tween->stop();
        m_shown = m_value;
        update();
        return;
    }
    m_from = from;
    // The count's clock is made when it first runs (most rebuilt counts never do).
    if (!m_tween)
        m_tween = new ClockTween(this, 900, [this](double t) {
            // From 72 to 80, t = 0.5 shows 76. Both ends are read from the members at each tick,
            // so the one clock serves later runs too.
            m_shown = m_from + (m_value - m_from) * t;
            update();
        });
    m_tween->restart();
}

// A running count turns towards the new value from the number on screen, so the figure doesn't
// leap.
void ProgressCount::setValue(double value) {
    if (value == m_value) return;
    const double from = m_shown;
    m_value = value;
    updateGeometry();
    // Not shown yet: only the start is worked out again, replacing a carried one, and showEvent()
    // does the counting.
    if (!m_started) {
        m_from = startFor(value);
        m_shown = value;
        return;
    }
    runFrom(from);
}

void ProgressCount::setColor(const QColor& color) {
    if (color == m_style.color) return;
    m_style.color = color;
    update();
}

// Wide enough for both ends of the count, because the start can be the longer text: going from 100
// to 99 needs room for three digits.
QSize ProgressCount::sizeHint() const {
    const QFontMetricsF fm(m_style.font());
    const double w = std::max(fm.horizontalAdvance(m_format(m_value)), fm.horizontalAdvance(m_format(m_from)));
    return QSize(int(std::ceil(w)) + 1, int(std::ceil(1.2 * pxF(m_style.size))));
}

// The small minimum lets a tight layout squeeze the number; fittedFont() then shrinks the type to
// the width given.
QSize ProgressCount::minimumSizeHint() const { return QSize(px(20), sizeHint().height()); }

// Short of room the type gets smaller until the whole text fits (a tile's
// "−0,19 kg/sett" is never cut), at least 9 px.
QFont ProgressCount::fittedFont(const QString& text) const { return ui::fittedFont(m_style.font(), text, width()); }

// The font for the number on screen at this moment, chosen as paintEvent() does; it can change
// during a count as the text grows.
QFont ProgressCount::shownFont() const { return fittedFont(m_format(m_shown)); }

void ProgressCount::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString text = m_format(m_shown);
    p.setFont(fittedFont(text));
    p.setPen(m_style.color.isValid() ? m_style.color : progress_ink::strong());
    p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// --- placeholders, error and empty cards -------------------------------------------------------

ProgressSkeleton::ProgressSkeleton(double height, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("progressSkeleton"));
    setFixedHeight(px(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressSkeleton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ClientColors::fg(0.03));
    p.drawRoundedRect(QRectF(rect()), pxF(20), pxF(20));
}

// `retry` must hold a callable, since calling an empty std::function throws.
QWidget* progressErrorCard(std::exception_ptr failure, std::function<void()> retry) {
    auto* card = new ProgressCard(QMargins(20, 20, 20, 20));
    card->setObjectName(QStringLiteral("progressErrorCard"));
    LoadErrorView::Options options;
    options.inRow = true;
    options.messageName = QStringLiteral("progressErrorText");
    options.retryName = QStringLiteral("progressRetry");
    auto* view = new LoadErrorView(std::move(failure), AppLang::t(QStringLiteral("Non riesco a caricare i dati. Controlla la connessione.")),
                                   options);
    // With the card as context object, Qt drops the connection when the card is destroyed, so
    // retry can't run for a card that is gone.
    QObject::connect(view, &LoadErrorView::retryRequested, card, std::move(retry));
    card->column()->addWidget(view);
    return card;
}

namespace {

// A rounded badge with an icon in the accent colour.
class ProgressBadge : public QWidget {
public:
    explicit ProgressBadge(AppGlyph glyph) : m_glyph(glyph) { setFixedSize(px(42), px(42)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QColor accent = AppColors::primary();
        p.setBrush(colors::withAlpha(accent, 0.12));
        p.drawRoundedRect(QRectF(rect()), pxF(13), pxF(13));
        const double s = pxF(21);
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_glyph, accent);
    }

private:
    AppGlyph m_glyph;
};

}  // namespace

// Wide puts text and sample chart side by side at 5 to 6; otherwise the chart goes below the text
// and is lower, 96 instead of 150.
QWidget* progressEmptyCard(AppGlyph icon, const QString& title, const QString& body, const QString& actionLabel,
                           std::function<void()> action, bool wide) {
    auto* card = new ProgressCard(QMargins(24, 24, 24, 24));
    // Made without a parent: adding it to the card's layout, directly or through the row, hands it
    // to the card.
    auto* text = new QWidget();
    auto* column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ProgressBadge(icon), 0, Qt::AlignLeft);
    column->addSpacing(px(14));
    auto* head = homeWrapped(title, ui::TextStyle::of(17, 800, progress_ink::strong()));
    head->setObjectName(QStringLiteral("emptyTitle"));
    column->addWidget(head);
    column->addSpacing(px(6));
    auto* line = homeWrapped(body, ui::TextStyle::of(13.5, 400, progress_ink::secondary()));
    line->setObjectName(QStringLiteral("emptyBody"));
    column->addWidget(line);
    column->addSpacing(px(16));
    auto* button = new AppActionButton(actionLabel, std::move(action), AppActionVariant::primary);
    button->setObjectName(QStringLiteral("emptyAction"));
    column->addWidget(button, 0, Qt::AlignLeft);
    if (wide) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(px(32));
        row->addWidget(text, 5, Qt::AlignVCenter);
        row->addWidget(new GhostChart(150), 6, Qt::AlignVCenter);
        card->column()->addLayout(row);
    } else {
        card->column()->addWidget(text);
        card->column()->addSpacing(px(18));
        card->column()->addWidget(new GhostChart(96));
    }
    return card;
}

namespace {

class LegendMark : public QWidget {
public:
    LegendMark(QColor color, bool dashed) : m_color(std::move(color)), m_dashed(dashed) { setFixedSize(px(16), px(3)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        // Two dashes of 6 with a gap of 4 fill the width of 16: 0 to 6 and 10 to 16.
        if (m_dashed) {
            const double y = (height() - pxF(2)) / 2;
            p.drawRect(QRectF(0, y, pxF(6), pxF(2)));
            p.drawRect(QRectF(pxF(10), y, pxF(6), pxF(2)));
        } else {
            p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        }
    }

private:
    QColor m_color;
    bool m_dashed;
};

}  // namespace

QWidget* progressLegendSwatch(const QColor& color, const QString& label, bool dashed) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("legend"));
    auto* text = ui::text(label, ui::TextStyle::of(12, 500, progress_ink::secondary()));
    text->setObjectName(QStringLiteral("legendLabel"));
    box->setLayout(ui::hbox({new LegendMark(color, dashed), ui::gap(6), text}));
    box->layout()->setAlignment(Qt::AlignVCenter);
    return box;
}

// --- trend marks -------------------------------------------------------------------------------

TrendMark::TrendMark(const QString& trend, double size, QWidget* parent) : QWidget(parent), m_trend(trend), m_size(size) {
    setObjectName(QStringLiteral("trendMark"));
    setFixedSize(sizeHint());
}

// The size doesn't depend on the trend, so a repaint is enough.
void TrendMark::setTrend(const QString& trend) {
    if (trend == m_trend) return;
    m_trend = trend;
    update();
}

QSize TrendMark::sizeHint() const { return QSize(px(m_size), px(m_size)); }

void TrendMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintMark(p, QRectF(rect()), m_trend);
}

// Draws into any painter and leaves its state as it was. The mark is a square on the box's shorter
// side, set at the top left, so it isn't centred in an oblong box.
void TrendMark::paintMark(QPainter& p, const QRectF& box, const QString& trend) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    const double s = std::min(box.width(), box.height());
    const QColor color = progress_ink::trend(trend);
    // The pen scales with the mark but never goes below 1.4, which takes over for sides under
    // about 10.8.
    QPen pen(color, std::max(1.4, s * 0.13), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double m = s * 0.16;
    if (trend == QLatin1String("up") || trend == QLatin1String("down")) {
        const bool up = trend == QLatin1String("up");
        // y grows downwards, so "up" starts at the larger y. For s = 20 the line runs (3.2, 15.5),
        // (8.4, 10.4), (11.6, 13.2), (16.8, 4.5); "down" is its mirror image, each y replaced by s
        // - y.
        const double yLow = up ? s - m * 1.4 : m * 1.4, yHigh = up ? m * 1.4 : s - m * 1.4;
        QPainterPath line;
        line.moveTo(m, yLow);
        line.lineTo(s * 0.42, up ? s * 0.52 : s * 0.48);
        line.lineTo(s * 0.58, up ? s * 0.66 : s * 0.34);
        line.lineTo(s - m, yHigh);
        p.drawPath(line);
        QPainterPath head;
        head.moveTo(s - m - s * 0.28, yHigh);
        head.lineTo(s - m, yHigh);
        head.lineTo(s - m, up ? yHigh + s * 0.28 : yHigh - s * 0.28);
        p.drawPath(head);
    } else {
        // Flat and unknown trends get a level arrow pointing right, in the muted ink.
        p.drawLine(QPointF(m, s / 2), QPointF(s - m, s / 2));
        QPainterPath head;
        head.moveTo(s - m - s * 0.22, s / 2 - s * 0.22);
        head.lineTo(s - m, s / 2);
        head.lineTo(s - m - s * 0.22, s / 2 + s * 0.22);
        p.drawPath(head);
    }
    p.restore();
}

// Asks the view first, then its layout, and falls back to the size hint, which ignores the width.
// Null gives 0, so an absent section takes no height.
int progressHeightAt(QWidget* view, int width) {
    if (!view) return 0;
    if (view->hasHeightForWidth()) return view->heightForWidth(width);
    if (QLayout* l = view->layout(); l && l->hasHeightForWidth()) return l->totalHeightForWidth(width);
    return view->sizeHint().height();
}
