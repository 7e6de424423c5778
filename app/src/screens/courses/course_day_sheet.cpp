/*
 * Shows the lessons of one day and answers which was chosen. A DayDetailLessonRow turns a lesson's
 * JSON into display texts once and paints from them; CourseDaySheet stacks the rows under a header
 * and maps a pressed row, by its index, to the lesson and its course. showCourseDaySheet() runs
 * the sheet as a coroutine and carries the choice through the route as a two-element JSON array.
 * The row's size hint and the sheet's height estimate use the same numbers, so a change to one
 * needs the other.
 */
#include "screens/courses/course_day_sheet.h"
#include "config/text_inks.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/course_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/course_records.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/calendar_paint.h"
#include "widgets/layout.h"
#include "utils/calendar_names.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;
namespace lesson_rec = course_records;

// The height of a card without an approval line; both DayDetailLessonRow::sizeHint() and the
// sheet's height estimate build on it.
constexpr double kDayRowHeight = 62;

}  // namespace

QString courseDayHeaderLabel(const QDate& day) {
    // An invalid date has weekday 0, which would read index -1 in the list below.
    if (!day.isValid()) return QString();
    // Qt counts weekdays from 1 for Monday to 7 for Sunday and the list from 0, so a Wednesday (3)
    // reads entry 2.
    return agendaWeekdaysFull().at(day.dayOfWeek() - 1) + QLatin1Char(' ') + QString::number(day.day()) + QLatin1Char(' ') +
           calendar_names::month(day.month(), false);
}

// --- DayDetailLessonRow -------------------------------------------------------------

DayDetailLessonRow::DayDetailLessonRow(const QJsonObject& lesson, std::function<void()> onTap, QWidget* parent)
    : KitPressable(parent) {
    // The lesson is read once, here; the card keeps texts and colours, not the JSON, so a changed
    // lesson needs a new card.
    setObjectName(QStringLiteral("dayLessonRow"));
    setOnPressed(std::move(onTap));
    m_color = colorForCourseType(lesson_rec::textOf(lesson.value(L("course_type"))));
    const auto name = lesson_rec::textOf(lesson.value(L("course_name")));
    m_name = name ? *name : AppLang::t(QStringLiteral("Corso"));
    m_start = lesson_rec::lessonStart(lesson).value_or(QStringLiteral("--:--"));
    m_end = lesson_rec::lessonEnd(lesson).value_or(QStringLiteral("--:--"));
    // Another status, or none, leaves m_status empty. That emptiness is what sizeHint() and
    // paintEvent() test to leave out the approval line, and m_statusColor is then not used.
    const QString status = lesson_rec::idText(lesson.value(L("course_status")));
    if (status == QLatin1String("pending")) {
        m_status = AppLang::t(QStringLiteral("Da approvare"));
        m_statusColor = QColor::fromRgba(0xFFFB923C);
    } else if (status == QLatin1String("rejected")) {
        m_status = AppLang::t(QStringLiteral("Rifiutato"));
        m_statusColor = ClientColors::danger();
    }
    const int enrolled = lesson_rec::lessonParticipants(lesson);
    // Without a known capacity the total is dropped rather than shown as 0: 8 enrolled reads "8 /
    // 12 iscritti" with a capacity of 12 and "8 iscritti" without one.
    const std::optional<int> capacity = lesson_rec::lessonCapacity(lesson);
    const QString places = capacity ? AppLang::tArgs(QStringLiteral("{e} / {c} iscritti"),
                                                     {{QStringLiteral("e"), enrolled}, {QStringLiteral("c"), *capacity}})
                                    : AppLang::tArgs(QStringLiteral("{e} iscritti"), {{QStringLiteral("e"), enrolled}});
    QStringList parts;
    // Trimmed so that a name of blanks counts as missing and leaves no stray separator: no
    // trainer, the room "Sala 1" and 8 enrolled give "Sala 1 · 8 iscritti".
    const QString trainer = lesson_rec::textOf(lesson.value(L("trainer_name"))).value_or(QString()).trimmed();
    const QString facility = lesson_rec::textOf(lesson.value(L("facility_name"))).value_or(QString()).trimmed();
    if (!trainer.isEmpty()) parts.append(trainer);
    if (!facility.isEmpty()) parts.append(facility);
    parts.append(places);
    m_detail = parts.join(QStringLiteral(" · "));
    setAccessibleName(m_name + QLatin1Char(' ') + m_start);
    // The joined text can be wider than the card's main column, so the tooltip carries it as well.
    setToolTip(m_detail);
}

// 62 without an approval line, 76 with one; the extra 14 is the height paintEvent() gives that
// line.
QSize DayDetailLessonRow::sizeHint() const { return QSize(px(420), px(m_status.isEmpty() ? kDayRowHeight : kDayRowHeight + 14)); }
// Keeps the full height, so a layout can narrow a card down to 240 but not squeeze its lines
// together.
QSize DayDetailLessonRow::minimumSizeHint() const { return QSize(px(240), sizeHint().height()); }

void DayDetailLessonRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = calendar_paint::beginLogical(p, *this);
    QPainterPath card;
    card.addRoundedRect(box, 12, 12);
    p.fillPath(card, isHovered() ? ClientColors::elevated() : ClientColors::surface());
    // The border doubles as the focus mark, since paintsOwnFocusRing() tells the base class that
    // this card draws its own.
    if (hasFocus()) p.setPen(QPen(AppColors::primary(), 1.5));
    else p.setPen(QPen(ClientColors::border(), 1));
    p.drawPath(card);
    const double pad = 12;
    const double midY = box.center().y();
    // The bar in the course colour.
    QPainterPath bar;
    bar.addRoundedRect(QRectF(pad, midY - 18, 4, 36), 2, 2);
    p.fillPath(bar, m_color);
    // Start over end.
    const double timeX = pad + 4 + 10;
    calendar_paint::drawLine(p, QRectF(timeX, midY - 18, 64, 18), m_start, calendar_paint::font(14, 900),
                             ClientColors::textPrimary());
    calendar_paint::drawLine(p, QRectF(timeX, midY + 1, 64, 16), m_end, calendar_paint::font(11, 700),
                             ClientColors::textSecondary());
    // The main column.
    const double mainX = timeX + 64;
    const double arrow = 18;
    // The columns start at 26 for the times and 90 for the texts. A card 420 wide leaves 292 for
    // the texts (420 - 12 - 18 - 8 - 90); the floor of 20 keeps the width positive on a very
    // narrow one.
    const double mainW = std::max(20.0, box.right() - pad - arrow - 8 - mainX);
    const double lines = m_status.isEmpty() ? 2 : 3;
    // Centres the text block on the card. Two lines take 18 + 2 + 15 = 35, so they start 18 above
    // the middle; the approval line makes that 49, so they start 25 above it.
    double y = midY - (lines == 2 ? 18 : 25);
    calendar_paint::drawLine(p, QRectF(mainX, y, mainW, 18), m_name, calendar_paint::font(14, 800), text_inks::readableInk(m_color));
    y += 18;
    if (!m_status.isEmpty()) {
        calendar_paint::drawLine(p, QRectF(mainX, y, mainW, 14), m_status, calendar_paint::font(11, 800), m_statusColor);
        y += 14;
    }
    calendar_paint::drawLine(p, QRectF(mainX, y + 2, mainW, 15), m_detail, calendar_paint::font(11, 600),
                             ClientColors::textSecondary());
    // The forward arrow.
    p.setPen(QPen(ClientColors::textSecondary(), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The middle of the 18 wide strip that mainW left free, so the arrow cannot run into the
    // texts.
    const double ax = box.right() - pad - arrow / 2;
    p.drawPolyline(QPolygonF{QPointF(ax - 3, midY - 6), QPointF(ax + 3, midY), QPointF(ax - 3, midY + 6)});
}

// --- CourseDaySheet ----------------------------------------------------------------------

namespace {

// The day of the month in an accent-tinted rounded square.
class DayBadge : public QWidget {
public:
    DayBadge(int day, QWidget* parent) : QWidget(parent), m_day(day) { setFixedSize(px(36), px(36)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        calendar_paint::beginLogical(p, *this);
        // Set in by half a unit, so the 1 wide stroke falls wholly inside the 36 by 36 widget.
        const QRectF box(0.5, 0.5, 35, 35);
        p.setPen(QPen(colors::withAlpha(AppColors::primary(), 0.30), 1));
        p.setBrush(colors::withAlpha(AppColors::primary(), 0.15));
        p.drawRoundedRect(box, 10, 10);
        p.setPen(AppColors::primary());
        p.setFont(calendar_paint::font(15, 900));
        p.drawText(box, Qt::AlignCenter, QString::number(m_day));
    }

private:
    int m_day;
};

}  // namespace

CourseDaySheet::CourseDaySheet(const QDate& day, QList<QJsonObject> lessons, QHash<QString, QJsonObject> courses,
                               OpenLesson openLesson, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_day(day), m_lessons(std::move(lessons)), m_courses(std::move(courses)),
      m_openLesson(std::move(openLesson)) {
    // titleText() and subtitleText() are called while the header is built and read m_day and
    // m_lessons, so the initializer list must have filled these by now.
    setObjectName(QStringLiteral("courseDaySheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* title = ui::text(titleText(), ui::TextStyle::of(16, 900, ClientColors::textPrimary()), header);
    title->setObjectName(QStringLiteral("dayTitle"));
    auto* subtitle = ui::text(subtitleText(), ui::TextStyle::of(12, 600, ClientColors::textSecondary()), header);
    subtitle->setObjectName(QStringLiteral("daySubtitle"));
    auto* texts = ui::vbox({title, ui::gap(2), subtitle});
    auto* close = new AppCloseButton(std::move(onClose), QString(), header);
    close->setObjectName(QStringLiteral("dayClose"));
    auto* row = ui::hbox({new DayBadge(day.day(), header), ui::gap(12)});
    // The stretch of 1 gives the texts the spare width and pushes the close button to the right
    // edge.
    row->addLayout(texts, 1);
    row->addWidget(close, 0, Qt::AlignTop);
    header->setLayout(ui::padding(row, 16, 14, 12, 12));
    column->addWidget(header);
    column->addWidget(ui::hairline(QStringLiteral("dayDivider")));

    if (m_lessons.isEmpty()) {
        auto* hint = ui::text(AppLang::t(QStringLiteral("Tocca \"+ Crea corso\" per programmare una lezione.")),
                              ui::TextStyle::of(13, 500, ClientColors::textSecondary()), this);
        hint->setObjectName(QStringLiteral("dayEmptyHint"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        hint->setMinimumHeight(px(120));
        auto* holder = new QWidget(this);
        holder->setLayout(ui::padding(ui::vbox({hint}), 24, 16));
        column->addWidget(holder);
        // An empty day ends here with no scroll area, and rows() then answers an empty list.
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dayLessons"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the width of the viewport; with the horizontal bar off, it could otherwise
    // be cut at the side.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    ui::padding(rows, 14, 14, 14, 18);
    ui::spacing(rows, 8);
    // A card captures its index, not the lesson. This holds as long as m_lessons is neither
    // reordered nor shortened after construction; a sheet for other lessons is built anew.
    for (int i = 0; i < m_lessons.size(); ++i)
        rows->addWidget(new DayDetailLessonRow(m_lessons.at(i), [this, i] { choose(i); }, list));
    // Takes up spare height below the cards, so a short list stays at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    // At most 70 % of the window's height (78 % on narrow windows), less the header.
    const QWidget* window = parent ? parent->window() : nullptr;
    // With no parent to measure, the sheet assumes a height of 800 and counts as narrow.
    const double windowHeight = window ? WindowMetrics::logicalSize(window).height() : 800;
    const bool wide = window && WindowMetrics::logicalWidth(window) >= 600;
    // Starts with the list's top and bottom margins, 14 + 18. Three lessons of which one is
    // pending give 32 + 70 + 84 + 70 = 256, with a gap of 8 counted for each card.
    double listHeight = 32;
    for (const QJsonObject& lesson : m_lessons) {
        const QString status = lesson_rec::idText(lesson.value(L("course_status")));
        // The same two statuses that give a card its approval line; a status added there must be
        // added here, or the estimate comes out 14 short per card.
        const bool flagged = status == QLatin1String("pending") || status == QLatin1String("rejected");
        listHeight += kDayRowHeight + (flagged ? 14 : 0) + 8;
    }
    // Asks for the smaller of the list's own height and the window's share; what does not fit
    // scrolls. In a wide window 900 high the share is 630 - 80 = 550, so a list of 256 gets its
    // 256. The floor of 160 matters in low windows: at 300 the share would be 130.
    scroll->setMinimumHeight(px(std::min(listHeight, std::max(160.0, windowHeight * (wide ? 0.70 : 0.78) - 80))));
    column->addWidget(scroll, 1);
}

QString CourseDaySheet::titleText() const { return courseDayHeaderLabel(m_day); }

QString CourseDaySheet::subtitleText() const {
    if (m_lessons.isEmpty()) return AppLang::t(QStringLiteral("Nessuna lezione programmata"));
    return QString::number(m_lessons.size()) + (m_lessons.size() == 1 ? QStringLiteral(" lezione") : QStringLiteral(" lezioni"));
}

// The cards sit inside the scroll area's list widget, not directly under the sheet; findChildren()
// searches the whole tree and so reaches them.
QList<DayDetailLessonRow*> CourseDaySheet::rows() const { return findChildren<DayDetailLessonRow*>(); }

// Does nothing for an index out of range, for an empty callback, or for a lesson whose course is
// not in the map; in these cases the sheet stays open.
void CourseDaySheet::choose(int index) {
    if (index < 0 || index >= m_lessons.size() || !m_openLesson) return;
    const QJsonObject& lesson = m_lessons.at(index);
    // The lookup uses the text form that idText() gives, so the keys of m_courses must be written
    // in that same form.
    const auto course = m_courses.constFind(lesson_rec::idText(lesson.value(L("course_id"))));
    if (course == m_courses.constEnd()) return;
    // The callback may lead to the sheet being closed; handing it copies keeps its arguments valid
    // even if m_lessons and m_courses go away during the call.
    m_openLesson(QJsonObject(*course), QJsonObject(lesson));
}

// The day, lessons and courses are taken by value because they must live in the coroutine's frame
// while it waits; references could dangle after the first suspension.
QCoro::Task<std::optional<std::pair<QJsonObject, QJsonObject>>> showCourseDaySheet(
    QWidget* context, QDate day, QList<QJsonObject> lessons, QHash<QString, QJsonObject> courses) {
    // The builder also captures copies, so it does not depend on when the route calls it.
    std::function<QWidget*(const DialogRoute<QJsonArray>&)> build = [day, lessons, courses,
                                                                    context](const DialogRoute<QJsonArray>& route) {
        // The route carries a single value, so the pair travels as an array with the course first
        // and the lesson second. The close button dismisses the route without a value. The context
        // becomes the parent, from which the constructor measures the window.
        return new CourseDaySheet(
            day, lessons, courses,
            [route](const QJsonObject& course, const QJsonObject& lesson) { route.pop(QJsonArray{course, lesson}); },
            [route] { route.dismiss(); }, context);
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    options.desktopMaxWidth = 480;
    const QColor background = ClientColors::surface();
    const std::optional<QJsonArray> chosen = co_await showAppBottomSheet<QJsonArray>(context, build, background, options);
    // Covers a sheet closed without a choice; the size check also guards the two reads below,
    // which need both elements.
    if (!chosen || chosen->size() != 2) co_return std::nullopt;
    co_return std::make_pair(chosen->at(0).toObject(), chosen->at(1).toObject());
}
