/*
 * Paints the agenda's event blocks, legend and list rows, and frames the content of its sheets.
 * AgendaPill keeps no state: view() bundles its painting, tap and tooltip into a WeekEventView,
 * and the height of the box decides how much text is drawn. AgendaLegend and AgendaEventRow
 * calculate in unscaled units and scale the painter by agendaScale(), so sizes reported to Qt have
 * to be converted to pixels. AgendaSheetFrame puts a title and a body in a scroll area and reports
 * a height that follows the content up to a share of the window.
 */
#include "widgets/calendar/agenda_blocks.h"
#include "config/text_inks.h"

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "models/model_readers.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/calendar_paint.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/layout.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using L = QLatin1StringView;

QString agendaRowText(const QJsonObject& entry, L key) {
    // Absent fields become an empty string, so callers need only test isEmpty().
    const QJsonValue v = entry.value(key);
    return models::read::isAbsent(v) ? QString() : json::textOf(v);
}

// The legend and the rows divide by this scale, so it is kept above zero.
double agendaScale() { return std::max(0.1, WindowMetrics::scale()); }

// The look of a kept pill shape: what it is and its two colours.
QByteArray agendaPillLook(const char* what, const QColor& fill, const QColor& ink) {
    QByteArray look("agendaPill/");
    look.append(what);
    // Each colour adds its 64-bit value, alpha included, so tints differing only in opacity get
    // separate images. The key is binary and may hold zero bytes: "block" gives 11 + 5 + 16 = 32
    // bytes. A new kind of shape needs its own name in what, or it would share another shape's
    // key.
    for (const QColor& c : {fill, ink}) {
        const quint64 v = c.rgba64();
        look.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    return look;
}

// The drag handle of an agenda sheet: a 36 x 4 bar in the faint ink.
class AgendaSheetHandle : public QWidget {
public:
    AgendaSheetHandle() {
        setObjectName(QStringLiteral("agendaSheetHandle"));
        setFixedSize(px(36), px(4));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.18));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

}  // namespace

// --- AgendaPill ------------------------------------------------------------------------

AgendaPill::Layout AgendaPill::layout(const CalendarPlacedEvent& event, double height) {
    // The height alone sets the text size and the time line; the subtitle also needs a non-empty
    // text. At 30 there is a title in normal size, at 40 the time joins it, at 60 the subtitle
    // too. Below 28 margins and title shrink.
    Layout l;
    l.compact = height < 28;
    // Only a JSON true counts; 1 or "true" leaves the event without a padlock.
    l.isPrivate = event.data.value(L("is_private")) == QJsonValue(true);
    l.showTime = height >= 32;
    l.showSubtitle = height >= 50 && event.subtitle && !event.subtitle->isEmpty();
    return l;
}

void AgendaPill::paint(QPainter& p, const QRectF& box, const CalendarPlacedEvent& event) {
    const Layout l = layout(event, box.height());
    // Tint, block, padlock and title ink all derive from this colour, so an invalid one is
    // replaced first.
    const QColor color = event.color.isValid() ? event.color : QColor(0xFFFBBF24u);
    // The clip set below must not outlive this pill, since the same painter may go on to draw
    // others.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The block and the padlock from kept images: a week paints many pills
    // of the same colour, size and place in their day column.
    const QColor tint = colors::withAlpha(color, 0.18);
    calendar_paint::drawCachedShape(p, box, agendaPillLook("block", tint, color), [&](QPainter& g, const QRectF& at) {
        calendar_paint::drawStripedBlock(g, at, tint, color);
    });
    p.setClipRect(box, Qt::IntersectClip);  // the texts stay inside the block
    const double across = l.compact ? 6 : 8;
    const double down = l.compact ? 2 : 4;
    const double titleSize = l.compact ? 10 : 11;
    double x = box.left() + 3 + across;
    const double right = box.right() - across;
    double y = box.top() + down;
    if (l.isPrivate) {
        // The padlock is centred on the title line: at size 11 the line is 12.1 high, so it starts
        // 1.05 lower. The title then moves by 13, the padlock's 10 plus a gap of 3.
        calendar_paint::drawCachedShape(p, QRectF(x, y + (titleSize * 1.1 - 10) / 2, 10, 10), agendaPillLook("lock", color, color),
                                        [&](QPainter& g, const QRectF& at) { calendar_paint::drawLock(g, at, color); });
        x += 13;
    }
    // The title in the course's colour where it reads on its tint, else its legible shade.
    calendar_paint::drawLine(p, QRectF(x, y, std::max(0.0, right - x), titleSize * 1.1 + 2), event.title,
                             calendar_paint::font(titleSize, 800), text_inks::badgeInk(color, 0.18));
    // The steps fit the limits in layout(). In normal size the title starts at 4, the time at 17.1
    // and ends at 30.1, inside the minimum of 32; the subtitle then runs from 30.1 to 43.1, inside
    // 50.
    y += titleSize * 1.1;
    // Time and subtitle return to the left margin, below the padlock rather than after it.
    const double textLeft = box.left() + 3 + across;
    if (l.showTime) {
        y += 1;
        // On a very narrow pill the right margin can fall left of the text start; the width is
        // then held at zero.
        calendar_paint::drawLine(p, QRectF(textLeft, y, std::max(0.0, right - textLeft), 13),
                                 agendaHhmm(event.startMinute) + QStringLiteral("–") + agendaHhmm(event.endMinute),
                                 calendar_paint::font(10, 600), ClientColors::textSecondary());
        y += 11;
    }
    if (l.showSubtitle) {
        y += 2;
        calendar_paint::drawLine(p, QRectF(textLeft, y, std::max(0.0, right - textLeft), 13), *event.subtitle,
                                 calendar_paint::font(10, 400), ClientColors::inkA(0.55));
    }
    p.restore();
}

WeekEventView AgendaPill::view(std::function<void(const CalendarPlacedEvent&)> onTap) {
    WeekEventView v;
    v.paint = [](QPainter& p, const QRectF& box, const CalendarPlacedEvent& e) { AgendaPill::paint(p, box, e); };
    v.onTap = std::move(onTap);
    v.toolTip = [](const CalendarPlacedEvent& e) {
        // Passing all three texts to one arg() call matters: a title containing "%2" is shown as
        // written and not filled with a time.
        return QStringLiteral("%1\n%2–%3").arg(e.title, agendaHhmm(e.startMinute), agendaHhmm(e.endMinute));
    };
    return v;
}

// --- AgendaLegend --------------------------------------------------------------------------

AgendaLegend::AgendaLegend(QList<AgendaLegendItem> items, LegendLook look, QWidget* parent)
    : QWidget(parent), m_items(std::move(items)), m_look(look) {
    setObjectName(QStringLiteral("agendaLegend"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and a wrapped legend would get
    // the height of its size hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AgendaLegend::setItems(QList<AgendaLegendItem> items) {
    m_items = std::move(items);
    // New labels may wrap into a different number of lines, so the layout has to ask for the size
    // again.
    updateGeometry();
    update();
}

// Flows the items from left to right and returns one box per item, in the order of m_items and in
// unscaled units. Both measuring and painting use it, so the lines drawn match the height
// reserved.
QList<QRectF> AgendaLegend::boxes(double width) const {
    const QFont f = calendar_paint::font(m_look.textSize, m_look.textWeight);
    const double lineHeight = std::max(m_look.dot, m_look.textSize * 1.35);
    QList<QRectF> out;
    double x = 0, y = 0;
    for (const AgendaLegendItem& item : m_items) {
        const double w = m_look.dot + m_look.gap + calendar_paint::textWidth(item.label, f);
        // The first item of a line is placed even if it is too wide, which avoids an empty line
        // above it. With width 100, spacing 10 and items of 60 and 50, the second would span 70 to
        // 120 and so moves to the next line.
        if (x > 0 && x + w > width) {
            x = 0;
            y += lineHeight + m_look.lineGap;
        }
        out.append(QRectF(x, y, w, lineHeight));
        x += w + m_look.spacing;
    }
    return out;
}

double AgendaLegend::naturalWidth() const {
    // A width no legend reaches keeps everything on one line, so the right edge of the last box is
    // the full width, without trailing spacing.
    const QList<QRectF> b = boxes(1e9);
    return b.isEmpty() ? 0 : b.last().right();
}

int AgendaLegend::heightForWidth(int width) const {
    const QList<QRectF> b = boxes(width / agendaScale());
    // The pixel width is divided by the scale for measuring and the result multiplied back.
    // Rounding up keeps the last line whole: a bottom of 33 at scale 1.25 gives 42 px, not 41.
    return b.isEmpty() ? 0 : int(std::ceil(b.last().bottom() * agendaScale()));
}

QSize AgendaLegend::sizeHint() const {
    // The width is rounded up too, since a fraction less could push the last item onto a second
    // line.
    return QSize(int(std::ceil(naturalWidth() * agendaScale())), heightForWidth(int(std::ceil(naturalWidth() * agendaScale()))));
}

QSize AgendaLegend::minimumSizeHint() const { return QSize(px(60), px(std::max(m_look.dot, m_look.textSize * 1.35))); }

void AgendaLegend::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = agendaScale();
    p.scale(s, s);
    const QFont f = calendar_paint::font(m_look.textSize, m_look.textWeight);
    // Boxes and items share their index, so the loop can take colour and label from m_items.
    const QList<QRectF> b = boxes(width() / s);
    for (int i = 0; i < b.size(); ++i) {
        const QRectF& r = b.at(i);
        p.setPen(Qt::NoPen);
        p.setBrush(m_items.at(i).color);
        p.drawEllipse(QRectF(r.left(), r.center().y() - m_look.dot / 2, m_look.dot, m_look.dot));
        calendar_paint::drawLine(p, QRectF(r.left() + m_look.dot + m_look.gap, r.top(), r.width() - m_look.dot - m_look.gap + 1, r.height()),
                                 m_items.at(i).label, f, ClientColors::textSecondary(), Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// --- AgendaSheetFrame ----------------------------------------------------------------------

AgendaSheetFrame::AgendaSheetFrame(const QString& title, QWidget* body, QWidget* parent) : QWidget(parent), m_body(body) {
    setObjectName(QStringLiteral("agendaSheetFrame"));
    // Created without a parent; the scroll area takes ownership in setWidget().
    m_content = new QWidget();
    auto* handle = new AgendaSheetHandle();
    auto* titleLabel = ui::text(title, ui::TextStyle::of(18, 800, ClientColors::textPrimary()));
    titleLabel->setObjectName(QStringLiteral("agendaSheetTitle"));
    titleLabel->setWordWrap(true);
    auto* column = ui::vbox({ui::hbox({ui::stretch(), handle, ui::stretch()}), ui::gap(12), titleLabel, ui::gap(12)});
    if (body) column->addWidget(body);
    // The stretch takes any surplus height, so the body stays directly under the title.
    column->addStretch();
    ui::padding(column, 20, 12, 20, 20);
    m_content->setLayout(column);
    m_scroll = new QScrollArea(this);
    // The content follows the width of the viewport, so with the horizontal bar off long rows have
    // to wrap.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_content);
    ui::clearScrollArea(m_scroll);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    // A body that grows or shrinks (a row shown on a switch) makes the sheet
    // place itself again, so that it scrolls only when the window is short.
    m_content->installEventFilter(this);
}

QSize AgendaSheetFrame::sizeHint() const {
    const QSize inner = m_content->sizeHint();
    // Not yet in a window: as tall as the content (the sheet caps it to the window).
    const int maxHeight = parentWidget() ? int(window()->height() * 0.92) : inner.height() + 2;
    int height = inner.height();
    // Rows that wrap (chips, slots) are taller at the width shown than their hint says.
    if (QLayout* layout = m_content->layout(); layout && layout->hasHeightForWidth() && width() > 0)
        height = std::max(height, layout->totalHeightForWidth(width()));
    // In a window 800 high the cap is 736: content of 500 asks for 502, content of 900 gets 736
    // and scrolls. The floor of px(120) wins over the cap in a very low window.
    return QSize(inner.width(), std::min(height + 2, std::max(px(120), maxHeight)));
}

bool AgendaSheetFrame::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends a LayoutRequest to the content when its layout needs redoing; passing it on through
    // updateGeometry() makes the parent layout read sizeHint() again. The event is not consumed,
    // so the content still lays itself out.
    if (watched == m_content && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::eventFilter(watched, event);
}

// The frame draws no surface of its own.
void AgendaSheetFrame::paintEvent(QPaintEvent*) {}

// --- AgendaEventRow --------------------------------------------------------------------------

AgendaEventRow::AgendaEventRow(const QJsonObject& entry, const QColor& accent, const std::optional<QString>& label,
                               std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_accent(accent), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("agendaEventRow"));
    // The texts are copied out of the entry once, so a changed entry needs a new row.
    m_start = agendaRowText(entry, L("start_time"));
    m_end = agendaRowText(entry, L("end_time"));
    m_title = agendaRowText(entry, L("title"));
    m_private = entry.value(L("is_private")) == QJsonValue(true);
    QStringList parts;
    // Empty parts are left out, so the separator appears only between two texts: "A" and "B" give
    // "A · B", "B" alone stays "B".
    if (label && !label->isEmpty()) parts << *label;
    const QString subtitle = agendaRowText(entry, L("subtitle"));
    if (!subtitle.isEmpty()) parts << subtitle;
    m_secondary = parts.join(QStringLiteral(" · "));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without a callback the row is plain display, with no hand cursor and no stop for the Tab
    // key.
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
}

QSize AgendaEventRow::sizeHint() const {
    // The taller of the 36 high bar and the two time lines (30) plus 20 of margin gives 56.
    const double h = std::max(36.0, 2 * 12 * 1.25) + 20;
    return QSize(px(320), px(h));
}

// The row may narrow to px(160) but not lose height, since its two lines would no longer fit.
QSize AgendaEventRow::minimumSizeHint() const { return QSize(px(160), sizeHint().height()); }

void AgendaEventRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = agendaScale();
    p.scale(s, s);
    const QRectF r(0, 0, width() / s, height() / s);
    p.setPen(Qt::NoPen);
    p.setBrush(ClientColors::fg(0.04));
    p.drawRoundedRect(r, 10, 10);
    // Each column is centred on its own: at height 56 the bar starts at 10 and the times at 13.
    const double top = (r.height() - 36) / 2;
    p.setBrush(m_accent);
    p.drawRoundedRect(QRectF(12, top, 4, 36), 2, 2);
    const QFont timeFont = calendar_paint::font(12, 800);
    const double lineHeight = 12 * 1.25;
    const double timeTop = (r.height() - 2 * lineHeight) / 2;
    calendar_paint::drawLine(p, QRectF(28, timeTop, 46, lineHeight), m_start, timeFont, ClientColors::textPrimary());
    calendar_paint::drawLine(p, QRectF(28, timeTop + lineHeight, 46, lineHeight), m_end, timeFont, ClientColors::textPrimary());
    // The text column starts at 82, after the 46 wide time column and a gap of 8. The padlock
    // shifts only the title; the second line stays at 82.
    double x = 28 + 46 + 8;
    const double right = r.width() - 12;
    const bool two = !m_secondary.isEmpty();
    // The title is centred alone or as a pair with the second line: at height 56 it starts at 18.9
    // or at 11.1.
    const double titleTop = two ? (r.height() - 14 * 1.3 - 12 * 1.3) / 2 : (r.height() - 14 * 1.3) / 2;
    if (m_private) {
        calendar_paint::drawLock(p, QRectF(x, titleTop + (14 * 1.3 - 12) / 2, 12, 12), m_accent);
        x += 16;
    }
    calendar_paint::drawLine(p, QRectF(x, titleTop, std::max(0.0, right - x), 14 * 1.3), m_title,
                             calendar_paint::font(14, 800), m_accent);
    if (two)
        calendar_paint::drawLine(p, QRectF(82, titleTop + 14 * 1.3, std::max(0.0, right - 82), 12 * 1.3), m_secondary,
                                 calendar_paint::font(12, 400), ClientColors::textSecondary());
}

void AgendaEventRow::mouseReleaseEvent(QMouseEvent* e) {
    // The tap counts on release and only inside the row, so dragging off before letting go cancels
    // it. The callback must leave the row alive until this handler returns; deleteLater() does.
    if (m_onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) m_onTap();
    QWidget::mouseReleaseEvent(e);
}

void AgendaEventRow::keyPressEvent(QKeyEvent* e) {
    // Handled keys return without the base handler, which would pass them on to the parent; other
    // keys still go there.
    if (m_onTap && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(e);
}
