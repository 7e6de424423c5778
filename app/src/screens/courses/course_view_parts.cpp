/*
 * Paints the small tinted pieces of the course screens by hand and decides which music links may
 * leave the program. Each widget measures its text in sizeHint with the same font that paintEvent
 * draws with, so a change of font or inset has to be made in both places. Size hints go through
 * px, while the painting works in the plain units of the box that beginLogical returns. The icons
 * of the chip and the button pass through paintSetIcon, which finds them by name in the icon set.
 */
#include "screens/courses/course_view_parts.h"
#include "config/text_inks.h"

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "utils/web_links.h"
#include "widgets/app_toast.h"
#include "widgets/calendar_paint.h"
#include "widgets/external_links.h"
#include "widgets/layout.h"
#include "utils/calendar_names.h"

#include <QLabel>
#include <QPainter>
#include <QUrl>

namespace course_views {

void paintSetIcon(QPainter& p, const QRectF& box, const QString& name, const QColor& color) {
    IconLibrary::paintTinted(p, box, IconLibrary::setIconPath(name), color);
}

QString weekdaysText(const QList<int>& days) {
    const bool en = AppLang::isEnglish();
    QStringList out;
    for (int d : days) {
        // In C++ the remainder keeps the sign of the day, so 7 is added and the remainder taken
        // again: -1 becomes 6 (Sunday) and 7 becomes 0 (Monday). The lookup below counts from 1,
        // hence i + 1.
        const int i = ((d % 7) + 7) % 7;
        out.append(calendar_names::weekday(i + 1, en, calendar_names::Form::abbreviated, calendar_names::Case::capitalised));
    }
    return out.join(QStringLiteral(", "));
}

QLabel* caption(const QString& text, QWidget* parent) {
    ui::TextStyle style = ui::TextStyle::of(11, 800, ClientColors::textSecondary());
    style.letterSpacing = 1.2;
    style.upperCase = true;
    return ui::text(text, style, parent);
}

bool openMusicLink(QWidget* context, const QString& url) {
    const QString address = url.trimmed();
    if (address.isEmpty()) return false;
    // StrictMode makes a malformed address an invalid URL instead of letting Qt repair it, so the
    // check judges the address as it was written.
    if (!web_links::isSafeWebLink(QUrl(address, QUrl::StrictMode))) {
        // Without a context only the toast is dropped; the link is still refused.
        if (context)
            showAppToast(context, AppLang::t(QStringLiteral("Questo link non si può aprire: serve un indirizzo https.")),
                         ToastOptions::errorIf(true));
        return false;
    }
    return openWebLink(address);
}

}  // namespace course_views

// --- CourseInfoPill ------------------------------------------------------------------------

CourseInfoPill::CourseInfoPill(const QString& text, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), m_text(text), m_color(std::move(color)) {
    setObjectName(QStringLiteral("courseInfoPill"));
    // The text is painted, not held by a child label, so a screen reader can learn it only from
    // this name.
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CourseInfoPill::sizeHint() const {
    // Leaves 10 units on each side of the text. The fixed size policy makes this hint the real
    // size in a layout.
    return QSize(px(calendar_paint::textWidth(m_text, calendar_paint::font(12, 700)) + 20), px(26));
}

void CourseInfoPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = calendar_paint::beginLogical(p, *this);
    if (m_color) {
        p.setPen(QPen(colors::withAlpha(*m_color, 0.25), 1));
        p.setBrush(colors::withAlpha(*m_color, 0.12));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.06));
    }
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    // The tint and border use the colour itself, but the text takes the ink readableInk derives
    // from it.
    calendar_paint::drawLine(p, box, m_text, calendar_paint::font(12, 700), m_color ? text_inks::readableInk(*m_color) : ClientColors::textSecondary(),
                             Qt::AlignCenter);
}

// --- CourseTagChip -------------------------------------------------------------------------

CourseTagChip::CourseTagChip(const QString& icon, const QString& text, QColor color, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_text(text), m_color(std::move(color)) {
    setObjectName(QStringLiteral("courseTagChip"));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CourseTagChip::sizeHint() const {
    // The 46 units cover the 32 before the text and 14 after it. A text 60 wide gives a chip of
    // 106, and paintEvent then has 66 for the text, 6 to spare.
    return QSize(px(calendar_paint::textWidth(m_text, calendar_paint::font(13, 800)) + 46), px(32));
}

void CourseTagChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = calendar_paint::beginLogical(p, *this);
    p.setPen(Qt::NoPen);
    p.setBrush(colors::withAlpha(m_color, 0.08));
    p.drawRoundedRect(box, 10, 10);
    course_views::paintSetIcon(p, QRectF(box.left() + 12, box.center().y() - 7, 14, 14), m_icon, m_color);
    calendar_paint::drawLine(p, QRectF(box.left() + 32, box.top(), box.width() - 40, box.height()), m_text,
                             calendar_paint::font(13, 800), m_color, Qt::AlignLeft | Qt::AlignVCenter);
}

// --- CourseTintButton --------------------------------------------------------------------

CourseTintButton::CourseTintButton(const QString& label, const QString& icon, QColor color, std::function<void()> onTap,
                                   QWidget* parent)
    : KitPressable(parent), m_label(label), m_icon(icon), m_color(std::move(color)) {
    setOnPressed(std::move(onTap));
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Changes more than the look: isActive() reads the same flag, so a disabled button also stops
// being active and loses its hover tint.
void CourseTintButton::setEnabledLook(bool enabled) {
    m_enabled = enabled;
    refreshLook();
}

QSize CourseTintButton::sizeHint() const {
    return QSize(px(calendar_paint::textWidth(m_label, calendar_paint::font(14, 800)) + 64), px(46));
}

// Lets a layout squeeze the button below the width of its label; paintEvent then limits the text
// to the room left.
QSize CourseTintButton::minimumSizeHint() const { return QSize(px(100), px(46)); }

void CourseTintButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = calendar_paint::beginLogical(p, *this);
    p.setOpacity(shownOpacity());
    p.setPen(QPen(colors::withAlpha(m_color, 0.25), 1));
    p.setBrush(colors::withAlpha(m_color, isHovered() && isActive() ? 0.18 : 0.12));
    p.drawRoundedRect(box, 12, 12);
    const QFont f = calendar_paint::font(14, 800);
    // Icon, gap and text are centred as one group. In a box 148 wide a label of 140 is cut to 100;
    // with 24 for icon and gap the group is 124 wide and starts at 74 - 62 = 12, leaving 12 on the
    // right too.
    const double textW = std::min(calendar_paint::textWidth(m_label, f), box.width() - 48);
    const double iconS = m_icon.isEmpty() ? 0 : 16;
    const double gap = m_icon.isEmpty() ? 0 : 8;
    double x = box.center().x() - (iconS + gap + textW) / 2;
    if (!m_icon.isEmpty()) course_views::paintSetIcon(p, QRectF(x, box.center().y() - 8, 16, 16), m_icon, m_color);
    x += iconS + gap;
    calendar_paint::drawLine(p, QRectF(x, box.top(), textW + 2, box.height()), m_label, f, text_inks::readableInk(m_color), Qt::AlignLeft | Qt::AlignVCenter);
}
