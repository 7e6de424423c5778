/*
 * Decides which texts of a shift fit in its box on the week grid, then draws them. Layout only
 * measures and painting replays its result, so both sides have to agree on insets, gaps, fonts and
 * line heights. The drawing goes through an image cache keyed by the shift's values. The member
 * filter tells a tap from a drag with its own mouse handlers, keeping the press position between
 * them, and a drag carries the member id as JSON. A plain card stands in for a team without
 * members.
 */
#include "screens/owner/shifts/owner_shift_pill.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "screens/owner/shifts/owner_shifts_model.h"
#include "widgets/calendar_paint.h"
#include "widgets/layout.h"

#include <QApplication>
#include <QDrag>
#include <QJsonDocument>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>

#include <utility>
#include <QVBoxLayout>

namespace owner_shifts {

namespace {

using L = QLatin1StringView;

// The height of one text line for a font size, shared by the layout and the painter: size 13 takes
// 14.95. A different factor in one of them would make lines overlap or leave the box.
double lineHeight(double size) { return size * 1.15; }

// The row the pending dot takes under the person when it has no room beside it.
constexpr double kPillDotRow = 11;

// A missing key and a value that is not a string both give an empty string, which callers take as
// "use the fallback".
QString recordText(const CalendarPlacedEvent& e, L key) {
    const QJsonValue v = e.data.value(key);
    return v.isString() ? v.toString() : QString();
}

}  // namespace

namespace {

// "Luca", the first word of a name.
QString pillFirstName(const QString& name) { return name.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty); }

// "LR", the first letters of the name's first two words.
QString pillInitials(const QString& name) {
    // Empty parts are skipped, so doubled or outer spaces do not use up one of the two places. One
    // word gives one letter, an empty name gives an empty string.
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString out;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i) out += words.at(i).left(1).toUpper();
    return out;
}

bool pillFits(const QString& text, const QFont& font, double room) { return calendar_paint::textWidth(text, font) <= room; }

// The words of text over at most maxLines lines of room px, every word
// whole; none when a word alone is wider or more lines would be needed.
QStringList pillWordLines(const QString& text, const QFont& font, double room, int maxLines) {
    QStringList lines;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // One word that is too wide drops the whole label, since a part of it would mislead.
        if (!pillFits(word, font, room)) return {};
        // Greedy filling: a word joins the last line while the joined text still fits, else it
        // opens a new line. The limit is checked after adding, so the third line of a two-line
        // room returns none.
        if (!lines.isEmpty() && pillFits(lines.last() + QLatin1Char(' ') + word, font, room)) lines.last() += QLatin1Char(' ') + word;
        else lines.append(word);
        if (lines.size() > maxLines) return {};
    }
    return lines;
}

}  // namespace

// Shares out the height in order of importance: the name's line first, then the times, the dot's
// own row, the label and last the duration. Each step takes only what "used" leaves free, so
// moving a step changes what a small pill drops.
PillLayout shiftPillLayout(const CalendarPlacedEvent& event, double w, double h) {
    PillLayout l;
    l.wide = w >= 96;
    l.isShort = h < 28;
    l.tiny = w < 44;
    // The struct's defaults are the sizes of a wide pill; a narrower one replaces them here. The
    // short and tiny cases come after and override only some of these, so the order matters: a box
    // of 40 × 20 ends with name size 10.5, side inset 2 and top inset 1.
    if (!l.wide) {
        l.nameSize = 11.5;
        l.timeSize = 10.5;
        l.labelSize = 10.5;
        l.hInset = 6;
        l.vInset = 3;
    }
    if (l.isShort) {
        l.nameSize = l.wide ? 11 : 10.5;
        l.vInset = 1;
    }
    if (l.tiny) {
        // A lane of a crowded day: the room goes to the person's initials.
        l.hInset = 2;
        l.nameSize = 10.5;
    }
    // The record's own text wins over the time worked out from the event's minutes.
    const QString startText = recordText(event, L("start_time")).isEmpty() ? hhmm(event.startMinute) : recordText(event, L("start_time"));
    QString endText = recordText(event, L("end_time")).isEmpty() ? hhmm(event.endMinute) : recordText(event, L("end_time"));
    if (event.data.value(L("ends_next_day")).toBool()) endText += QStringLiteral(" +1");
    const QJsonValue request = event.data.value(L("request"));
    const bool pending = request.isObject() && request.toObject().value(L("status")).toString() == QLatin1String("pending");
    // The width left for text: 3 px are kept at the left edge, then an inset on each side. A box
    // 96 wide has 96 - 3 - 20 = 73, the same width the painter computes.
    const double available = w - 3 - 2 * l.hInset;
    l.pendingDot = pending && available >= 8;

    const QFont nameFont = calendar_paint::font(l.nameSize, 800);
    // The dot is 8 px across and takes 4 more as a gap before it. Between 8 and 12 px of width the
    // gap is given up and the dot keeps its 8.
    const double dotRoom = l.pendingDot ? (available >= 12 ? 12 : 8) : 0;
    const double nameRoom = available - dotRoom;

    // The name's line is counted even if no form of the name fits later, because the painter moves
    // down past it in either case.
    double used = 2 * l.vInset + lineHeight(l.nameSize);
    if (!l.isShort) {
        const QString one = startText + QStringLiteral("–") + endText;
        const QString first = startText + QStringLiteral(" –");
        // The forms of the times, longest first; a narrow pill tries them
        // again in a smaller size before it shows none.
        const double sizes[] = {l.timeSize, 9};
        for (const double size : sizes) {
            // The smaller size is for narrow pills only; a wide one stops after its normal size.
            if (size > l.timeSize || (size < l.timeSize && l.wide)) continue;
            const QFont timeFont = calendar_paint::font(size, 600);
            const double line = 1 + lineHeight(size);
            if (used + line > h) break;
            const bool twoLines = used + 2 * line <= h;
            // From the fullest form to the barest: "09:00–17:00", then "09:00 –" over "17:00",
            // then the two without the dash, then the start alone. The two-line forms also need
            // the height for a second line.
            if (pillFits(one, timeFont, available - 2)) l.timeLines = {one};
            else if (twoLines && pillFits(first, timeFont, available) && pillFits(endText, timeFont, available)) l.timeLines = {first, endText};
            else if (twoLines && pillFits(startText, timeFont, available) && pillFits(endText, timeFont, available)) l.timeLines = {startText, endText};
            else if (pillFits(startText, timeFont, available)) l.timeLines = {startText};
            if (!l.timeLines.isEmpty()) {
                // The size is stored only with the form that fitted, so the painter uses the font
                // that was measured.
                l.timeSize = size;
                used += l.timeLines.size() * line;
                break;
            }
        }
    }
    // The person, whole: the name, else the first name, else the initials;
    // without a time line the start follows the name while both fit whole.
    const QString suffix = QStringLiteral(" · ") + startText;
    // The suffix is lighter than the name, so the two are measured in their own fonts and the
    // widths added up.
    const QFont suffixFont = calendar_paint::font(l.nameSize, 600);
    const QString forms[] = {event.title.trimmed(), pillFirstName(event.title), pillInitials(event.title)};
    const auto fitsWithSuffix = [&](const QString& form) {
        return pillFits(form, nameFont, nameRoom - calendar_paint::textWidth(suffix, suffixFont));
    };
    const auto fitsAlone = [&](const QString& form) { return pillFits(form, nameFont, nameRoom); };
    // The start time outranks the surname: "Luca · 09:00" is tried before "Luca Rossi" alone. The
    // initials come last, first with the start and then without it.
    const std::pair<const QString*, bool> tries[] = {{&forms[0], true}, {&forms[1], true}, {&forms[0], false},
                                                     {&forms[1], false}, {&forms[2], true}, {&forms[2], false}};
    for (const auto& [form, withSuffix] : tries) {
        // With time lines shown the start is already visible, so the forms with a suffix are
        // passed over.
        if (form->isEmpty() || (withSuffix && !l.timeLines.isEmpty())) continue;
        if (withSuffix ? fitsWithSuffix(*form) : fitsAlone(*form)) {
            l.name = *form;
            if (withSuffix) l.nameSuffix = suffix;
            break;
        }
    }
    // The person before the dot: a name that fits only without it puts the dot under it.
    if (l.name.isEmpty() && l.pendingDot && !l.isShort && used + kPillDotRow <= h)
        for (const QString& form : forms)
            if (!form.isEmpty() && pillFits(form, nameFont, available)) {
                // Measured against the full width, as the dot no longer shares the line. Its row
                // of 11 px holds a 2 px gap and the 8 px dot.
                l.name = form;
                l.dotBelow = true;
                used += kPillDotRow;
                break;
            }
    const QString label = event.subtitle ? event.subtitle->trimmed() : QString();
    const double labelLine = lineHeight(l.labelSize);
    // A label appears only under time lines. The 2 px are the gap the painter adds before the
    // first label line.
    if (!l.timeLines.isEmpty() && !label.isEmpty() && used + 2 + labelLine <= h) {
        const int room = used + 2 + 2 * labelLine <= h ? 2 : 1;
        l.labelLines = pillWordLines(label, calendar_paint::font(l.labelSize, 500), available, room);
        // The label is set only when its words could be laid out, so an empty label and empty
        // lines go together.
        if (!l.labelLines.isEmpty()) {
            l.label = label;
            used += 2 + l.labelLines.size() * labelLine;
        }
    }
    // The duration needs a wide pill at least 90 high and whatever height the label left over; the
    // 3 px gap is repeated in the painter.
    if (!l.timeLines.isEmpty() && l.wide && h >= 90 && used + 3 + lineHeight(11) <= h) {
        const QJsonValue d = event.data.value(L("duration_minutes"));
        // A numeric duration in the record wins, clamped to the range of int; otherwise it is the
        // end minus the start, 1020 - 540 = 480 minutes for 09:00 to 17:00.
        const int minutes = d.isDouble() ? json::clampToInt(d.toDouble()) : event.endMinute - event.startMinute;
        const QString duration = AppLang::tArgs(QStringLiteral("Durata {h}h"), {{QStringLiteral("h"), hoursText(minutes)}});
        if (pillFits(duration, calendar_paint::font(11, 500), available)) l.duration = duration;
    }
    return l;
}

namespace {

// Draws the pill straight from its layout, walking y down by the same steps that the layout added
// to "used". A changed gap here needs the same change there.
void paintPillNow(QPainter& p, const QRectF& box, const CalendarPlacedEvent& event) {
    const QColor color = event.color;
    calendar_paint::drawStripedBlock(p, box, colors::withAlpha(color, 0.18), color);
    const PillLayout l = shiftPillLayout(event, box.width(), box.height());
    p.save();
    p.setClipRect(box);
    const double left = box.left() + 3 + l.hInset;
    // A box narrower than its insets would give a negative width, so it stops at zero.
    const double width = std::max(0.0, box.width() - 3 - 2 * l.hInset);
    const double nameLine = lineHeight(l.nameSize);
    double y = box.top() + l.vInset;
    // A short pill holds only the name's line, so that line is centred instead of starting at the
    // inset: 20 high with a line of 12.65 starts 3.675 down.
    if (l.isShort) y = box.top() + (box.height() - nameLine) / 2;
    // Every text of the layout fits its line whole.
    double x = left + calendar_paint::drawLine(p, QRectF(left, y, std::max(width, 1.0), nameLine), l.name,
                                               calendar_paint::font(l.nameSize, 800), color);
    if (!l.nameSuffix.isEmpty())
        x += calendar_paint::drawLine(p, QRectF(x, y, std::max(1.0, left + width - x), nameLine), l.nameSuffix,
                                      calendar_paint::font(l.nameSize, 600), ClientColors::textSecondary());
    if (l.pendingDot) {
        const double gapBefore = width >= 12 && !l.name.isEmpty() ? 4 : 0;
        // Beside the name the dot follows the text by the gap but is held inside the right edge,
        // centred on the line. On its own row it starts at the left, 2 px under the name.
        const QPointF at = l.dotBelow ? QPointF(left, y + nameLine + 2) : QPointF(std::min(x + gapBefore, left + width - 8), y + (nameLine - 8) / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFFFBBF24));
        p.drawEllipse(QRectF(at, QSizeF(8, 8)));
    }
    y += nameLine;
    if (l.dotBelow) y += kPillDotRow;
    const QFont timeFont = calendar_paint::font(l.timeSize, 600);
    for (const QString& line : l.timeLines) {
        y += 1;
        calendar_paint::drawLine(p, QRectF(left, y, width, lineHeight(l.timeSize)), line, timeFont, ClientColors::textPrimary());
        y += lineHeight(l.timeSize);
    }
    if (!l.labelLines.isEmpty()) y += 2;
    for (const QString& line : l.labelLines) {
        calendar_paint::drawLine(p, QRectF(left, y, width, lineHeight(l.labelSize)), line, calendar_paint::font(l.labelSize, 500),
                                 ClientColors::fg(0.7));
        y += lineHeight(l.labelSize);
    }
    if (!l.duration.isEmpty()) {
        y += 3;
        calendar_paint::drawLine(p, QRectF(left, y, width, lineHeight(11)), l.duration, calendar_paint::font(11, 500),
                                 ClientColors::textTertiary());
    }
    p.restore();
}

}  // namespace

void paintShiftPill(QPainter& p, const QRectF& box, const CalendarPlacedEvent& event) {
    // Kept as an image per look and box: a drag repaints the week on every
    // step, and the pills that did not change are copied, not drawn again.
    QByteArray look("shift-pill|");
    // The key has to hold what the drawing depends on. A new field read by the layout or the
    // painter belongs here too, or a shift that changed only in that field would keep its old
    // picture.
    for (const QString& part : {event.id, event.title, event.subtitle.value_or(QString()), recordText(event, L("start_time")),
                                recordText(event, L("end_time")), QApplication::font().family()})
        look += part.toUtf8() + '|';
    const QJsonValue request = event.data.value(L("request"));
    look += QByteArray::number(event.color.rgba()) + '|' + QByteArray::number(event.startMinute) + '|' +
            QByteArray::number(event.endMinute) + '|' + (event.data.value(L("ends_next_day")).toBool() ? '1' : '0') +
            (request.isObject() && request.toObject().value(L("status")).toString() == QLatin1String("pending") ? '1' : '0') +
            (ClientColors::isLight() ? 'l' : 'd') + QByteArray::number(event.data.value(L("duration_minutes")).toInt());
    // The lambda refers to the caller's event, so it is valid only during this call.
    calendar_paint::drawCachedShape(p, box, look, [&event](QPainter& g, const QRectF& b) { paintPillNow(g, b, event); });
}

MemberFilterPill::MemberFilterPill(const QString& label, std::optional<QColor> color, std::function<void()> onTap,
                                   std::optional<QString> dragMemberId, QWidget* parent)
    : KitPressable(parent), m_label(label), m_color(color), m_dragId(std::move(dragMemberId)) {
    setObjectName(QStringLiteral("shiftsMemberFilter"));
    setAccessibleName(label);
    setOnPressed(std::move(onTap));
    // The member id was moved out of the parameter, so the test has to read the field. Without an
    // id the pill cannot be dragged, and the tooltip speaks of filtering only.
    setToolTip(AppLang::t(m_dragId ? QStringLiteral("Trascina sul calendario per aggiungere un turno")
                                   : QStringLiteral("Filtra per persona")));
    // With -1 Qt works out how long the tooltip stays from the length of its text.
    setToolTipDuration(-1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MemberFilterPill::sizeHint() const {
    // A long label stops counting at 180 px, which keeps one name from stretching the row. The
    // fixed parts add up to 74, so a label of 100 gives a pill of 174 × 34 logical px.
    const double labelWidth = std::min(180.0, calendar_paint::textWidth(m_label, calendar_paint::font(13.5, 700)));
    return QSize(px(12 + 14 + 8 + labelWidth + 6 + 8 + 14 + 12), px(34));
}

void MemberFilterPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = calendar_paint::beginLogical(p, *this);
    const double radius = box.height() / 2;
    QColor fill(0, 0, 0, 0);
    QColor border = AppBorder::controlColor();
    if (m_color) {
        fill = colors::withAlpha(*m_color, isHovered() ? 0.22 : 0.14);
        border = colors::withAlpha(*m_color, 0.55);
    } else if (isHovered()) {
        fill = ClientColors::fg(0.05);
    }
    // Set before the first shape, so the whole pill fades while it is being dragged.
    p.setOpacity(m_dragging ? 0.35 : 1.0);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    double x = box.left() + 12;
    const double mid = box.center().y();
    if (m_color) {
        p.setPen(Qt::NoPen);
        p.setBrush(*m_color);
        // The 8 px dot sits in the middle of a 14 px slot, the size of the people icon, so the
        // label starts at the same x in both looks.
        p.drawEllipse(QRectF(x + 3, mid - 4, 8, 8));
    } else {
        paintGlyph(p, QRectF(x, mid - 7, 14, 14), AppIcons::users, ClientColors::textSecondary());
    }
    x += 14 + 8;
    const QFont font = calendar_paint::font(13.5, 700);
    // The 186 are the label's 180 and the 6 px to spare from sizeHint. For the pill of 174 the
    // label starts at 34 and gets 174 - 34 - 34 = 106.
    const double room = std::min(186.0, box.right() - 12 - 14 - 8 - x);
    calendar_paint::drawLine(p, QRectF(x, mid - 9, std::max(room, 1.0), 18), m_label, font, ClientColors::textPrimary(),
                             Qt::AlignLeft | Qt::AlignVCenter);
    paintGlyph(p, QRectF(box.right() - 12 - 14, mid - 7, 14, 14), AppIcons::chevronDown, ClientColors::textSecondary());
}

void MemberFilterPill::mousePressEvent(QMouseEvent* e) {
    // Only a left press is remembered; the move and release handlers do nothing further without
    // it.
    if (e->button() == Qt::LeftButton) m_pressAt = e->position().toPoint();
    e->accept();
}

void MemberFilterPill::mouseMoveEvent(QMouseEvent* e) {
    if (!m_pressAt || !m_dragId || !(e->buttons() & Qt::LeftButton)) return;
    // Below the platform's drag distance the movement still counts as part of a tap.
    if ((e->position().toPoint() - *m_pressAt).manhattanLength() < QApplication::startDragDistance()) return;
    // Forgotten before the drag begins, so a later move cannot start a second drag and the release
    // is not taken as a tap.
    m_pressAt.reset();
    startDrag();
}

void MemberFilterPill::mouseReleaseEvent(QMouseEvent* e) {
    // Worked out before the press is cleared. Letting go outside the pill cancels the tap.
    const bool tap = m_pressAt && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressAt.reset();
    if (tap) activate();
}

// Needs a member id, which mouseMoveEvent has checked. QDrag takes over the mime data, and Qt
// disposes of the drag object after the drop.
void MemberFilterPill::startDrag() {
    auto* data = new QMimeData();
    data->setData(QByteArray(kMemberDragMime), QJsonDocument(QJsonObject{{QStringLiteral("id"), *m_dragId}}).toJson(QJsonDocument::Compact));
    data->setText(*m_dragId);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Taken before m_dragging is set, as grab() paints the widget and would otherwise give a faded
    // picture.
    const QPixmap picture = grab();
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(px(28), px(18)));
    m_dragging = true;
    update();
    // exec() runs events until the drop, and these may delete this pill. The guarded pointer tells
    // whether the members can still be touched afterwards.
    QPointer<MemberFilterPill> self(this);
    drag->exec(Qt::CopyAction);
    if (!self) return;
    m_dragging = false;
    update();
}

QWidget* emptyTeamCard(QWidget* parent) {
    // Local classes that only override painting; they have no signals or slots and so need no
    // Q_OBJECT, which moc does not support in a local class.
    class Card : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            const QRectF box = calendar_paint::beginLogical(p, *this);
            p.setPen(QPen(ClientColors::border(), 1));
            p.setBrush(ClientColors::surface());
            p.drawRoundedRect(box, 16, 16);
        }
    };
    auto* card = new Card(parent);
    card->setObjectName(QStringLiteral("shiftsEmptyTeam"));
    class Icon : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            const QRectF box = calendar_paint::beginLogical(p, *this);
            paintGlyph(p, box, AppIcons::users, ClientColors::textTertiary());
        }
    };
    // Made without a parent: setting the layout on the card below makes the card its owner, as it
    // does for the texts.
    auto* glyph = new Icon();
    glyph->setFixedSize(px(44), px(44));
    auto* title = ui::text(AppLang::t(QStringLiteral("Nessun membro nel team")), ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
    title->setAlignment(Qt::AlignCenter);
    auto* hint = ui::text(AppLang::t(QStringLiteral("Invita staff o trainer dalla sezione Team per pianificare i turni.")),
                          ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    // The stretches at both ends keep the content in the middle when the card is taller than its
    // minimum.
    auto* column = ui::vbox({ui::stretch(), glyph, ui::gap(10), title, ui::gap(6), hint, ui::stretch()});
    column->setAlignment(glyph, Qt::AlignHCenter);
    card->setLayout(ui::padding(column, 24));
    card->setMinimumHeight(px(220));
    return card;
}

}  // namespace owner_shifts
