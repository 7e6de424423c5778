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
#include <QVBoxLayout>

namespace owner_shifts {

namespace {

using L = QLatin1StringView;

double lineHeight(double size) { return size * 1.15; }

QString recordText(const CalendarPlacedEvent& e, L key) {
    const QJsonValue v = e.data.value(key);
    return v.isString() ? v.toString() : QString();
}

}  // namespace

PillLayout shiftPillLayout(const CalendarPlacedEvent& event, double w, double h) {
    PillLayout l;
    l.wide = w >= 96;
    l.isShort = h < 28;
    l.tiny = w < 44;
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
    if (l.tiny) l.hInset = 3;
    l.name = event.title;
    const QString startText = recordText(event, L("start_time")).isEmpty() ? hhmm(event.startMinute) : recordText(event, L("start_time"));
    QString endText = recordText(event, L("end_time")).isEmpty() ? hhmm(event.endMinute) : recordText(event, L("end_time"));
    if (event.data.value(L("ends_next_day")).toBool()) endText += QStringLiteral(" +1");
    const QJsonValue request = event.data.value(L("request"));
    const bool pending = request.isObject() && request.toObject().value(L("status")).toString() == QLatin1String("pending");
    const double available = w - 3 - 2 * l.hInset;
    l.pendingDot = pending && available >= 8;

    double used = 2 * l.vInset + lineHeight(l.nameSize);
    if (!l.isShort && !l.tiny) {
        const QFont timeFont = calendar_paint::font(l.timeSize, 600);
        const QString one = startText + QStringLiteral("–") + endText;
        const double line = lineHeight(l.timeSize);
        if (calendar_paint::textWidth(one, timeFont) + 2 <= available) {
            if (used + 1 + line <= h) {
                l.timeLines = {one};
                used += 1 + line;
            }
        } else if (used + 1 + line <= h) {
            used += 1 + line;
            if (used + 1 + line <= h) {
                l.timeLines = {startText + QStringLiteral(" –"), endText};
                used += 1 + line;
            } else {
                l.timeLines = {startText};
            }
        }
    }
    if (l.timeLines.isEmpty()) l.nameSuffix = QStringLiteral(" · ") + startText;
    const QString label = event.subtitle ? event.subtitle->trimmed() : QString();
    if (!l.timeLines.isEmpty() && !label.isEmpty() && used + 2 + lineHeight(l.labelSize) <= h) {
        l.label = label;
        used += 2 + lineHeight(l.labelSize);
    }
    if (!l.timeLines.isEmpty() && l.wide && h >= 90 && used + 3 + lineHeight(11) <= h) {
        const QJsonValue d = event.data.value(L("duration_minutes"));
        const int minutes = d.isDouble() ? json::clampToInt(d.toDouble()) : event.endMinute - event.startMinute;
        l.duration = AppLang::tArgs(QStringLiteral("Durata {h}h"), {{QStringLiteral("h"), hoursText(minutes)}});
    }
    return l;
}

namespace {

void paintPillNow(QPainter& p, const QRectF& box, const CalendarPlacedEvent& event) {
    const QColor color = event.color;
    calendar_paint::drawStripedBlock(p, box, colors::withAlpha(color, 0.18), color);
    const PillLayout l = shiftPillLayout(event, box.width(), box.height());
    p.save();
    p.setClipRect(box);
    const double left = box.left() + 3 + l.hInset;
    const double width = std::max(0.0, box.width() - 3 - 2 * l.hInset);
    const double nameLine = lineHeight(l.nameSize);
    double y = box.top() + l.vInset;
    if (l.isShort) y = box.top() + (box.height() - nameLine) / 2;
    const QFont nameFont = calendar_paint::font(l.nameSize, 800);
    const QFont suffixFont = calendar_paint::font(l.nameSize, 600);
    double suffixWidth = l.nameSuffix.isEmpty() ? 0 : calendar_paint::textWidth(l.nameSuffix, suffixFont);
    const double dotRoom = l.pendingDot ? (width >= 12 ? 12 : 8) : 0;
    // The person comes first: the start follows only while a few letters of the name still show.
    const double fullName = calendar_paint::textWidth(l.name, nameFont);
    if (suffixWidth > 0 && width - suffixWidth - dotRoom < std::min(fullName, 22.0)) suffixWidth = -1;
    const double nameRoom = std::max(0.0, width - std::max(0.0, suffixWidth) - dotRoom);
    const double nameWidth =
        calendar_paint::drawLine(p, QRectF(left, y, std::max(nameRoom, 1.0), nameLine), l.name, nameFont, color);
    double x = left + nameWidth;
    if (!l.nameSuffix.isEmpty() && suffixWidth >= 0) {
        x += calendar_paint::drawLine(p, QRectF(x, y, std::max(1.0, left + width - x - dotRoom), nameLine), l.nameSuffix,
                                      suffixFont, ClientColors::textSecondary());
    }
    if (l.pendingDot) {
        const double gapBefore = width >= 12 ? 4 : 0;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFFFBBF24));
        p.drawEllipse(QRectF(x + gapBefore, y + (nameLine - 8) / 2, 8, 8));
    }
    y += nameLine;
    const QFont timeFont = calendar_paint::font(l.timeSize, 600);
    for (const QString& line : l.timeLines) {
        y += 1;
        calendar_paint::drawLine(p, QRectF(left, y, width, lineHeight(l.timeSize)), line, timeFont, ClientColors::textPrimary());
        y += lineHeight(l.timeSize);
    }
    if (!l.label.isEmpty()) {
        y += 2;
        calendar_paint::drawLine(p, QRectF(left, y, width, lineHeight(l.labelSize)), l.label,
                                 calendar_paint::font(l.labelSize, 500), ClientColors::fg(0.7));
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
    for (const QString& part : {event.id, event.title, event.subtitle.value_or(QString()), recordText(event, L("start_time")),
                                recordText(event, L("end_time")), QApplication::font().family()})
        look += part.toUtf8() + '|';
    const QJsonValue request = event.data.value(L("request"));
    look += QByteArray::number(event.color.rgba()) + '|' + QByteArray::number(event.startMinute) + '|' +
            QByteArray::number(event.endMinute) + '|' + (event.data.value(L("ends_next_day")).toBool() ? '1' : '0') +
            (request.isObject() && request.toObject().value(L("status")).toString() == QLatin1String("pending") ? '1' : '0') +
            (ClientColors::isLight() ? 'l' : 'd') + QByteArray::number(event.data.value(L("duration_minutes")).toInt());
    calendar_paint::drawCachedShape(p, box, look, [&event](QPainter& g, const QRectF& b) { paintPillNow(g, b, event); });
}

MemberFilterPill::MemberFilterPill(const QString& label, std::optional<QColor> color, std::function<void()> onTap,
                                   std::optional<QString> dragMemberId, QWidget* parent)
    : KitPressable(parent), m_label(label), m_color(color), m_dragId(std::move(dragMemberId)) {
    setObjectName(QStringLiteral("shiftsMemberFilter"));
    setAccessibleName(label);
    setOnPressed(std::move(onTap));
    setToolTip(AppLang::t(m_dragId ? QStringLiteral("Trascina sul calendario per aggiungere un turno")
                                   : QStringLiteral("Filtra per persona")));
    setToolTipDuration(-1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MemberFilterPill::sizeHint() const {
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
    p.setOpacity(m_dragging ? 0.35 : 1.0);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    double x = box.left() + 12;
    const double mid = box.center().y();
    if (m_color) {
        p.setPen(Qt::NoPen);
        p.setBrush(*m_color);
        p.drawEllipse(QRectF(x + 3, mid - 4, 8, 8));
    } else {
        paintGlyph(p, QRectF(x, mid - 7, 14, 14), AppIcons::users, ClientColors::textSecondary());
    }
    x += 14 + 8;
    const QFont font = calendar_paint::font(13.5, 700);
    const double room = std::min(186.0, box.right() - 12 - 14 - 8 - x);
    calendar_paint::drawLine(p, QRectF(x, mid - 9, std::max(room, 1.0), 18), m_label, font, ClientColors::textPrimary(),
                             Qt::AlignLeft | Qt::AlignVCenter);
    paintGlyph(p, QRectF(box.right() - 12 - 14, mid - 7, 14, 14), AppIcons::chevronDown, ClientColors::textSecondary());
}

void MemberFilterPill::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) m_pressAt = e->position().toPoint();
    e->accept();
}

void MemberFilterPill::mouseMoveEvent(QMouseEvent* e) {
    if (!m_pressAt || !m_dragId || !(e->buttons() & Qt::LeftButton)) return;
    if ((e->position().toPoint() - *m_pressAt).manhattanLength() < QApplication::startDragDistance()) return;
    m_pressAt.reset();
    startDrag();
}

void MemberFilterPill::mouseReleaseEvent(QMouseEvent* e) {
    const bool tap = m_pressAt && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressAt.reset();
    if (tap) activate();
}

void MemberFilterPill::startDrag() {
    auto* data = new QMimeData();
    data->setData(QByteArray(kMemberDragMime), QJsonDocument(QJsonObject{{QStringLiteral("id"), *m_dragId}}).toJson(QJsonDocument::Compact));
    data->setText(*m_dragId);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap picture = grab();
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(px(28), px(18)));
    m_dragging = true;
    update();
    QPointer<MemberFilterPill> self(this);
    drag->exec(Qt::CopyAction);
    if (!self) return;
    m_dragging = false;
    update();
}

QWidget* emptyTeamCard(QWidget* parent) {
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
    auto* glyph = new Icon();
    glyph->setFixedSize(px(44), px(44));
    auto* title = ui::text(AppLang::t(QStringLiteral("Nessun membro nel team")), ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
    title->setAlignment(Qt::AlignCenter);
    auto* hint = ui::text(AppLang::t(QStringLiteral("Invita staff o trainer dalla sezione Team per pianificare i turni.")),
                          ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    auto* column = ui::vbox({ui::stretch(), glyph, ui::gap(10), title, ui::gap(6), hint, ui::stretch()});
    column->setAlignment(glyph, Qt::AlignHCenter);
    card->setLayout(ui::padding(column, 24));
    card->setMinimumHeight(px(220));
    return card;
}

}  // namespace owner_shifts
