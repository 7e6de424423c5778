#include "widgets/calendar/week_lesson_pill.h"
#include "config/text_inks.h"

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "l10n/app_lang.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/calendar_paint.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kLine = 1.1;  // a text line takes 1.1 × its size
const QColor kPendingOrange(0xFFFB923Cu);

QFont occupancyFont() { return calendar_paint::font(9, 800); }

}  // namespace

QString WeekLessonPill::timeWindow(const CalendarPlacedEvent& event) {
    return agendaHhmm(event.startMinute) + QStringLiteral(" – ") + agendaHhmm(event.endMinute);
}

WeekLessonPill::Layout WeekLessonPill::layout(const CalendarPlacedEvent& event, const QSizeF& box, const Labels& labels) {
    Layout l;
    const double h = box.height();
    const double w = box.width();
    l.compact = h < 28 || w < 96;
    l.dim = labels.status == QLatin1String("pending") || labels.status == QLatin1String("rejected");
    if (labels.status == QLatin1String("pending")) l.badge = AppLang::t(QStringLiteral("Da approvare"));
    else if (labels.status == QLatin1String("rejected")) l.badge = AppLang::t(QStringLiteral("Rifiutato"));
    const bool hasSubtitle = event.subtitle && !event.subtitle->isEmpty();
    const double subtitleWidth = hasSubtitle ? calendar_paint::textWidth(*event.subtitle, occupancyFont()) : 0;
    l.verticalInset = h < 18 ? 1 : (l.compact ? 2 : 4);
    l.horizontalInset = l.compact ? 5 : 8;
    double used = 2 * l.verticalInset + kLine * (l.compact ? 10 : 11);
    if (l.badge && h >= used + 1 + kLine * 9.5) {
        l.showBadge = true;
        used += kLine * 9.5 + 1;
    }
    if (labels.trainer && h >= used + 1 + kLine * 10) {
        l.showTrainer = true;
        used += kLine * 10 + 1;
    }
    if (h >= used + 1 + kLine * 10) {
        l.showTime = true;
        used += kLine * 10 + 1;
    }
    l.showBar = event.fillRatio.has_value() && h >= used + 4 + (hasSubtitle ? kLine * 9 : 3);
    const double inner = w - 3 - 2 * l.horizontalInset;
    l.subtitleBesideBar = l.showBar && hasSubtitle && inner >= subtitleWidth + 6;
    l.subtitleOnTimeLine = !l.subtitleBesideBar && l.showTime && !l.showBar && labels.trainer && hasSubtitle &&
                           inner >= subtitleWidth + 4;
    return l;
}

void WeekLessonPill::paint(QPainter& p, const QRectF& box, const CalendarPlacedEvent& event, const Labels& labels) {
    const Layout l = layout(event, box.size(), labels);
    const QColor color = event.color.isValid() ? event.color : QColor(0xFF6B7280u);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    const double left = box.left() + 3 + l.horizontalInset;
    const double inner = box.width() - 3 - 2 * l.horizontalInset;
    const double titleSize = l.compact ? 10 : 11;
    const QString subtitle = event.subtitle.value_or(QString());
    // Where the lines and the bar go.
    double y = box.top() + l.verticalInset;
    const double titleTop = y;
    y += kLine * titleSize;
    double badgeTop = 0, trainerTop = 0, timeTop = 0;
    if (l.showBadge) {
        badgeTop = y + 1;
        y = badgeTop + kLine * 9.5;
    }
    if (l.showTrainer) {
        trainerTop = y + 1;
        y = trainerTop + kLine * 10;
    }
    if (l.showTime) {
        timeTop = y + 1;
        y = timeTop + kLine * 10;
    }
    const double subtitleWidth = subtitle.isEmpty() ? 0 : calendar_paint::textWidth(subtitle, occupancyFont());
    const double barRowHeight = subtitle.isEmpty() ? 3 : kLine * 9;
    const double barRowTop = y + 4;
    const double barWidth = l.subtitleBesideBar ? std::max(0.0, inner - subtitleWidth - 6) : inner;
    const double ratio = event.fillRatio ? std::clamp(*event.fillRatio, 0.0, 1.0) : 0.0;

    // The block and its stripe: one image per look and size, shared by every
    // lesson of a course and a length; the occupancy bar (its own width and
    // fill for each lesson) is drawn over it.
    const QColor fill = colors::withAlpha(color, l.dim ? 0.07 : 0.18);
    const QColor stripe = colors::withAlpha(color, l.dim ? 0.45 : 1.0);
    const QColor track = ClientColors::fg(0.08);
    QByteArray look;
    look.reserve(16);
    {
        const QRgb values[] = {fill.rgba(), stripe.rgba()};
        look.append(reinterpret_cast<const char*>(values), sizeof values);
    }
    // On whole device pixels: the day columns of a week stand at their own
    // fractions of a pixel, and the kept image of a look and size would
    // otherwise be drawn again for each column (the first paint of a busy
    // week drew most of its blocks as paths).
    QRectF block = box;
    if (const QTransform& t = p.transform(); t.type() <= QTransform::TxScale) {
        const QRectF device = t.mapRect(box);
        const QRectF whole(std::round(device.left()), std::round(device.top()), std::round(device.width()),
                           std::round(device.height()));
        if (!whole.isEmpty()) block = t.inverted().mapRect(whole);
    }
    calendar_paint::drawCachedShape(p, block, look, [&](QPainter& g, const QRectF& at) {
        calendar_paint::drawStripedBlock(g, at, fill, stripe);
    });
    if (l.showBar) {
        const QRectF bar(left, barRowTop + (barRowHeight - 3) / 2, barWidth, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(bar, 1.5, 1.5);
        if (ratio > 0) {
            p.setBrush(color);
            p.drawRoundedRect(QRectF(bar.left(), bar.top(), barWidth * ratio, 3), 1.5, 1.5);
        }
    }
    // The texts stay inside the block: the grid clips the painter to it.

    // The course's colour as a title that reads on its own tint (a yellow
    // course on pale yellow is darkened in the light look).
    calendar_paint::drawLine(p, QRectF(left, titleTop, inner, kLine * titleSize + 2), event.title,
                             calendar_paint::font(titleSize, 800),
                             colors::withAlpha(text_inks::badgeInk(color, l.dim ? 0.07 : 0.18), l.dim ? 0.75 : 1.0));
    if (l.showBadge) {
        const QColor badge = labels.status == QLatin1String("rejected") ? ClientColors::danger() : kPendingOrange;
        calendar_paint::drawLine(p, QRectF(left, badgeTop, inner, kLine * 9.5 + 2), *l.badge, calendar_paint::font(9.5, 800),
                                 badge);
    }
    if (l.showTrainer)
        calendar_paint::drawLine(p, QRectF(left, trainerTop, inner, kLine * 10 + 2), *labels.trainer,
                                 calendar_paint::font(10, 700), ClientColors::textPrimary());
    if (l.showTime) {
        double timeWidth = inner;
        if (l.subtitleOnTimeLine) {
            timeWidth = std::max(0.0, inner - subtitleWidth - 4);
            calendar_paint::drawLine(p, QRectF(left + inner - subtitleWidth, timeTop, subtitleWidth + 1, kLine * 10 + 2), subtitle,
                                     occupancyFont(), color, Qt::AlignRight | Qt::AlignTop);
        }
        calendar_paint::drawLine(p, QRectF(left, timeTop, timeWidth, kLine * 10 + 2), timeWindow(event),
                                 calendar_paint::font(10, 600), ClientColors::textSecondary());
    }
    if (l.showBar && l.subtitleBesideBar)
        calendar_paint::drawLine(p, QRectF(left + barWidth + 6, barRowTop, subtitleWidth + 1, barRowHeight + 2), subtitle,
                                 occupancyFont(), color);
    p.restore();
}
