/*
 * Shows the lessons around one hour of a day and schedules a new one, through three sheets whose
 * results come back from coroutines. showTimeSlotSheet yields a lesson to open or an hour to add
 * at, showCoursePicker a course, and showScheduleLessonModal whether the request went through;
 * chaining them is left to the caller. The hour sheet's state is m_minute, kept at a whole hour,
 * and each change of it ends in rebuild, which makes the list anew from the lessons handed in at
 * the start. The modal makes its request through the submit function it is given.
 */
#include "screens/courses/add_lesson_flow.h"
#include "config/text_inks.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/course_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/course_records.h"
#include "screens/courses/course_day_sheet.h"
#include "screens/courses/course_view_parts.h"
#include "screens/courses/courses_calendar_model.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/calendar_paint.h"
#include "widgets/layout.h"
#include "widgets/library/library_form_fields.h"
#include "widgets/time_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace {

using L = QLatin1StringView;
namespace lesson_rec = course_records;

// A null widget counts as narrow. The width is that of the whole window in logical pixels, so 600
// is already wide and 599 is not.
bool slotWideWindow(const QWidget* w) { return w && WindowMetrics::logicalWidth(w->window()) >= 600; }

// The clock in a round accent-tinted button, or the time label with its edit mark.
class SlotClockButton : public KitPressable {
public:
    SlotClockButton(std::function<void()> onTap, QWidget* parent) : KitPressable(parent) {
        setOnPressed(std::move(onTap));
        setFixedSize(px(44), px(44));
        setAccessibleName(AppLang::t(QStringLiteral("Cambia orario")));
        setToolTip(accessibleName());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The widget's size goes through px(), while the drawing below uses plain numbers;
        // beginLogical comes first and returns the box those numbers are measured in.
        const QRectF box = calendar_paint::beginLogical(p, *this);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(AppColors::primary(), isHovered() ? 0.22 : 0.14));
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        course_views::paintSetIcon(p, QRectF(box.center().x() - 10, box.center().y() - 10, 20, 20), QStringLiteral("clock"),
                                   AppColors::primary());
    }
};

// One course of the picker: a bar in its colour, the name in it, an arrow.
class PickerCourseRow : public KitPressable {
public:
    PickerCourseRow(const QString& name, QColor color, std::function<void()> onTap, QWidget* parent)
        : KitPressable(parent), m_name(name), m_color(std::move(color)) {
        setOnPressed(std::move(onTap));
        setAccessibleName(name);
        // Takes the full width of the list but keeps the height of sizeHint, so a tall sheet does
        // not stretch the rows.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QString name() const { return m_name; }
    QSize sizeHint() const override { return QSize(px(360), px(52)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = calendar_paint::beginLogical(p, *this);
        p.setPen(QPen(ClientColors::border(), 1));
        p.setBrush(isHovered() ? ClientColors::elevated() : ClientColors::surface());
        p.drawRoundedRect(box, 12, 12);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawRoundedRect(QRectF(box.left() + 12, box.center().y() - 14, 4, 28), 2, 2);
        // The name starts 28 from the left, past the bar that ends at 16, and stops 32 before the
        // right edge, which leaves 6 free before the arrow that begins at 26. Change these offsets
        // together.
        calendar_paint::drawLine(p, QRectF(box.left() + 28, box.top(), box.width() - 60, box.height()), m_name,
                                 calendar_paint::font(15, 800), text_inks::readableInk(m_color), Qt::AlignLeft | Qt::AlignVCenter);
        course_views::paintSetIcon(p, QRectF(box.right() - 26, box.center().y() - 6, 12, 12), QStringLiteral("chevron-right"),
                                   ClientColors::textSecondary());
    }
    // Same radius as the rounded card in paintEvent, so that the focus ring follows its corners.
    double focusRingRadius() const override { return 12; }

private:
    QString m_name;
    QColor m_color;
};

// The scroll area takes ownership of content. Because it is resizable, content follows the width
// of the view, which is why no horizontal bar is needed.
QScrollArea* slotScroll(QWidget* parent, QWidget* content) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    ui::clearScrollArea(scroll);
    return scroll;
}

}  // namespace

// --- helpers ----------------------------------------------------------------------------------

namespace add_lesson {

// "09:30" gives 9 * 60 + 30 = 570. Hours and minutes are not held to a range, so an end of "24:00"
// reads as 1440 and still lies after the 23:00 slot's 1380. A part that is no number gives none,
// never 0, which would mean midnight.
std::optional<int> parseHhmmMinute(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QStringList parts = text->split(QLatin1Char(':'));
    if (parts.size() < 2) return std::nullopt;
    bool okH = false, okM = false;
    const int h = parts.at(0).toInt(&okH);
    const int m = parts.at(1).toInt(&okM);
    if (!okH || !okM) return std::nullopt;
    return h * 60 + m;
}

// For minute 600 a lesson from 10:45 to 11:30 is in (645 < 660 and 600 < 690), one from 9:30 to
// 10:00 is out (600 < 600 fails) and so is one starting at 11:00 (660 < 660 fails). The result
// keeps the order of dayLessons.
QList<QJsonObject> overlappingLessons(const QList<QJsonObject>& dayLessons, int minute) {
    QList<QJsonObject> out;
    for (const QJsonObject& l : dayLessons) {
        const auto start = parseHhmmMinute(lesson_rec::textOf(l.value(L("start_time"))));
        const auto end = parseHhmmMinute(lesson_rec::textOf(l.value(L("end_time"))));
        // Running at some time within the hour: a lesson that starts later
        // in it (the pill a tap on it was on) is at this hour too.
        if (start && end && *start < minute + 60 && minute < *end) out.append(l);
    }
    return out;
}

// A duration of "45" is sent as the number 45; an empty field or "1h" falls back to 60. Date and
// time go out as strings without being parsed.
QJsonObject scheduleBody(const QString& date, const QString& time, const QString& duration) {
    bool ok = false;
    const int minutes = duration.toInt(&ok);
    return QJsonObject{{QStringLiteral("date"), date}, {QStringLiteral("time"), time}, {QStringLiteral("duration"), ok ? minutes : 60}};
}

}  // namespace add_lesson

// --- TimeSlotSheet ----------------------------------------------------------------------------------

TimeSlotSheet::TimeSlotSheet(QDate day, int startMinute, QList<QJsonObject> dayLessons, QHash<QString, QJsonObject> courses,
                             OpenLesson openLesson, std::function<void(int)> addLesson, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_day(day), m_minute(startMinute / 60 * 60), m_lessons(std::move(dayLessons)), m_courses(std::move(courses)),
      m_openLesson(std::move(openLesson)), m_addLesson(std::move(addLesson)) {
    // The initializer list has already cut startMinute down to its whole hour with integer
    // division: 615 / 60 * 60 is 600.
    setObjectName(QStringLiteral("timeSlotSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    auto* clock = new SlotClockButton([this] { pickTime(); }, header);
    clock->setObjectName(QStringLiteral("slotClock"));
    m_time = ui::text(QString(), ui::TextStyle::of(26, 900, ClientColors::textPrimary()), header);
    m_time->setObjectName(QStringLiteral("slotTime"));
    // The clock and this wider button both start pickTime, so the time itself can be tapped as
    // well as the icon.
    auto* timeButton = new KitTapRow([this] { pickTime(); }, header);
    timeButton->setObjectName(QStringLiteral("slotTimeButton"));
    auto* edit = ui::text(QString::fromUtf8("✎"), ui::TextStyle::of(13, 700, ClientColors::textSecondary()), timeButton);
    auto* day2 = ui::text(dayLabel(), ui::TextStyle::of(13, 700, ClientColors::textSecondary()), timeButton);
    day2->setObjectName(QStringLiteral("slotDay"));
    // The label was created under the header, before the button existed; it becomes the button's
    // child here, ahead of the layout that places it beside the edit mark.
    m_time->setParent(timeButton);
    timeButton->setLayout(ui::vbox({ui::hbox({m_time, ui::gap(6), edit, ui::stretch()}), day2}));
    auto* close = new AppCloseButton(std::move(onClose), QString(), header);
    close->setObjectName(QStringLiteral("slotClose"));
    auto* row = ui::hbox({clock, ui::gap(12), timeButton, ui::stretch(), close});
    header->setLayout(ui::padding(row, 18, 16, 12, 14));
    column->addWidget(header);
    column->addWidget(ui::hairline());
    auto* list = new QWidget(this);
    m_list = new QVBoxLayout(list);
    // A narrow window adds the height of the bottom navigation to the space under the list. It is
    // measured on parent, the widget the sheet was opened from.
    const double bottom = 14 + (slotWideWindow(parent) ? 0 : AppBottomNav::heightOf(parent));
    ui::padding(m_list, 16, 14, 16, bottom);
    ui::spacing(m_list, 8);
    column->addWidget(slotScroll(this, list), 1);
    // Has to come last: rebuild writes into m_time and m_list, which are both null until the lines
    // above have run.
    rebuild();
}

// Only the width gets a floor; the height stays what the layout asks for, with the minimum that
// rebuild sets.
QSize TimeSlotSheet::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(px(460), 0)); }

QString TimeSlotSheet::timeLabel() const { return courses_calendar::formatHhmm(m_minute); }

QString TimeSlotSheet::dayLabel() const { return courseDayHeaderLabel(m_day); }

QList<DayDetailLessonRow*> TimeSlotSheet::rows() const {
    QList<DayDetailLessonRow*> out;
    // isHidden, unlike a test of isVisible, still counts rows while the sheet itself has not been
    // shown.
    for (DayDetailLessonRow* r : findChildren<DayDetailLessonRow*>())
        if (!r->isHidden() && r->parent()) out.append(r);
    return out;
}

bool TimeSlotSheet::showsNoLesson() const {
    const auto* none = findChild<QLabel*>(QStringLiteral("slotNoLesson"));
    return none && !none->isHidden();
}

void TimeSlotSheet::setMinute(int minute) {
    // The clamp keeps the hour between 0 and 23 and the division drops the minutes: 1500 becomes
    // 1380 (23:00), 615 becomes 600 and a negative value 0.
    m_minute = std::clamp(minute, 0, 23 * 60) / 60 * 60;
    rebuild();
}

QCoro::Task<void> TimeSlotSheet::pickTime() {
    // The sheet can be destroyed while the hour picker is open, so the pointer is checked after
    // the await before any member is touched. A picker closed without a choice leaves the hour as
    // it was.
    QPointer<TimeSlotSheet> self(this);
    const std::optional<int> hour = co_await showAppHourPicker(this, m_minute / 60);
    if (!self || !hour) co_return;
    setMinute(*hour * 60);
}

// Brings label, list and minimum height in line with m_minute. The old entries are all cleared
// first, so neither rows nor the empty note pile up when the hour changes.
void TimeSlotSheet::rebuild() {
    m_time->setText(timeLabel());
    ui::clear(m_list);
    QWidget* host = m_list->parentWidget();
    const QList<QJsonObject> now = add_lesson::overlappingLessons(m_lessons, m_minute);
    if (!now.isEmpty()) {
        m_list->addWidget(course_views::caption(QStringLiteral("LEZIONI A QUEST'ORA"), host));
        for (const QJsonObject& lesson : now) {
            // The lesson is captured by value because the list it comes from ends with this call,
            // while the row can be tapped much later.
            m_list->addWidget(new DayDetailLessonRow(lesson, [this, lesson] {
                // Courses are keyed by their id as text, so the lesson's course_id is turned into
                // text the same way. A lesson whose course is not in the map still gets its row,
                // but a tap on it does nothing.
                const auto course = m_courses.constFind(lesson_rec::idText(lesson.value(L("course_id"))));
                if (course == m_courses.constEnd() || !m_openLesson) return;
                // Copies are passed on because the callback may close the sheet, and with it
                // m_courses and the row's own handler.
                m_openLesson(QJsonObject(*course), QJsonObject(lesson));
            }, host));
        }
    } else {
        auto* none = ui::text(AppLang::t(QStringLiteral("Nessuna lezione a quest'ora.")), ui::TextStyle::of(13, 600, ClientColors::textSecondary()), host);
        none->setObjectName(QStringLiteral("slotNoLesson"));
        m_list->addWidget(none);
    }
    // An empty function means the viewer may not add, and then there is no button at all.
    if (m_addLesson) {
        m_list->addSpacing(px(6));
        auto* add = new AppActionButton(AppLang::t(QStringLiteral("Aggiungi lezione")), [this] {
            if (m_addLesson) m_addLesson(m_minute);
        }, AppActionVariant::primary, host);
        add->setObjectName(QStringLiteral("slotAddLesson"));
        add->setIcon(AppIcons::add);
        m_list->addWidget(add);
    }
    // Takes up the spare height, so that a short list stays at the top.
    m_list->addStretch(1);
    // At most 70 % of the window (78 % on narrow windows).
    const QWidget* window = this->window();
    // Without a parent the sheet is its own window and says nothing about the space around it; 800
    // stands in for the height then.
    const double windowHeight = window && window != this ? WindowMetrics::logicalSize(window).height() : 800;
    const double limit = windowHeight * (slotWideWindow(this) ? 0.70 : 0.78);
    // The height grows by 74 per lesson up to the limit. In a wide window 800 high the limit is
    // 560: two lessons ask for 168 + 148 = 316, while six would ask for 612 and get 560, the rest
    // being reached by scrolling.
    setMinimumHeight(px(std::min(limit, 168.0 + now.size() * 74.0)));
}

// --- CoursePickerSheet ---------------------------------------------------------------------------------

CoursePickerSheet::CoursePickerSheet(QList<QJsonObject> courses, std::function<void(const QJsonObject&)> onPick,
                                     std::function<void()> onClose, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("coursePickerSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = ui::text(AppLang::t(QStringLiteral("Per quale corso?")), ui::TextStyle::of(17, 900, ClientColors::textPrimary()), this);
    title->setObjectName(QStringLiteral("pickerTitle"));
    auto* close = new AppCloseButton(std::move(onClose), QString(), this);
    close->setObjectName(QStringLiteral("pickerClose"));
    auto* header = ui::hbox({title, ui::stretch(), close});
    ui::padding(header, 20, 14, 12, 12);
    column->addLayout(header);
    column->addWidget(ui::hairline());
    auto* list = new QWidget(this);
    auto* rows = new QVBoxLayout(list);
    const double bottom = 18 + (slotWideWindow(parent) ? 0 : AppBottomNav::heightOf(parent));
    ui::padding(rows, 16, 14, 16, bottom);
    ui::spacing(rows, 8);
    for (const QJsonObject& course : courses) {
        // Each row holds its own copies of onPick and the course, so a tap does not depend on the
        // constructor's arguments, which are gone by then.
        auto* row = new PickerCourseRow(lesson_rec::courseName(course), colorForCourseType(lesson_rec::courseType(course)),
                                        [onPick, course] {
                                            if (onPick) onPick(course);
                                        },
                                        list);
        // names() finds the rows by this name and casts what it finds to PickerCourseRow, so no
        // other KitPressable in the sheet may carry it.
        row->setObjectName(QStringLiteral("pickerCourse"));
        rows->addWidget(row);
    }
    rows->addStretch(1);
    column->addWidget(slotScroll(this, list), 1);
    const QWidget* window = parent ? parent->window() : nullptr;
    const double windowHeight = window ? WindowMetrics::logicalSize(window).height() : 800;
    // Three courses in a wide window ask for 80 + 180 + 18 = 278. The cap is 60 % of the window's
    // height, 480 for a window of 800, which seven courses (518) already reach.
    setMinimumHeight(px(std::min(windowHeight * 0.60, 80.0 + courses.size() * 60.0 + bottom)));
}

QSize CoursePickerSheet::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(px(420), 0)); }

QStringList CoursePickerSheet::names() const {
    QStringList out;
    // PickerCourseRow has no Q_OBJECT and findChildren cannot search for it by type, hence the
    // search for its base class by object name and the static cast.
    for (const KitPressable* row : findChildren<KitPressable*>(QStringLiteral("pickerCourse")))
        out.append(static_cast<const PickerCourseRow*>(row)->name());
    return out;
}

// --- ScheduleLessonModal -----------------------------------------------------------------------------------

ScheduleLessonModal::ScheduleLessonModal(QJsonObject course, Submit onSubmit, const QString& date, const QString& time,
                                         std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), m_course(std::move(course)), m_submit(std::move(onSubmit)), m_onDone(std::move(onDone)) {
    setObjectName(QStringLiteral("scheduleLessonModal"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = ui::text(titleText(), ui::TextStyle::of(15, 900, ClientColors::textPrimary()), this);
    title->setObjectName(QStringLiteral("scheduleTitle"));
    title->setMinimumWidth(px(120));
    // Keeps the full title readable when a long course name does not fit the header.
    title->setToolTip(title->text());
    auto* close = new AppCloseButton([this] {
        if (m_onDone) m_onDone();
    }, QString(), this);
    close->setObjectName(QStringLiteral("scheduleClose"));
    auto* headerRow = ui::hbox({title, ui::stretch(), close});
    auto* header = new QWidget(this);
    header->setFixedHeight(px(48));
    header->setLayout(ui::padding(headerRow, 18, 0, 8, 0));
    column->addWidget(header);
    column->addWidget(ui::hairline());
    auto* body = new QVBoxLayout();
    ui::padding(body, 18, 16, 18, 18);
    ui::spacing(body, 12);
    m_date = new LibraryInputField(AppLang::t(QStringLiteral("Data")), QStringLiteral("YYYY-MM-DD"), LibraryInputField::Keyboard::text, this);
    m_date->setObjectName(QStringLiteral("scheduleDate"));
    m_date->setText(date);
    m_time = new LibraryInputField(AppLang::t(QStringLiteral("Orario")), QStringLiteral("09:00"), LibraryInputField::Keyboard::text, this);
    m_time->setObjectName(QStringLiteral("scheduleTime"));
    m_time->setText(time);
    m_duration = new LibraryInputField(AppLang::t(QStringLiteral("Durata (min)")), QStringLiteral("60"), LibraryInputField::Keyboard::number, this);
    m_duration->setObjectName(QStringLiteral("scheduleDuration"));
    // The course's usual duration is only the starting value of the field; a course without a
    // readable whole number starts at 60.
    const std::optional<int> minutes = lesson_rec::wholeNumber(m_course.value(L("duration")));
    m_duration->setText(QString::number(minutes.value_or(60)));
    body->addWidget(m_date);
    body->addLayout(ui::hbox({m_time, ui::gap(12), m_duration}));
    m_button = new AppActionButton(AppLang::t(QStringLiteral("Programma")), [this] { submit(); }, AppActionVariant::primary, this);
    m_button->setObjectName(QStringLiteral("scheduleSubmit"));
    // Sits beside the button and takes its place while a request runs; submit shows one and hides
    // the other.
    m_spinner = new KitSpinner(20, QColor(), 2, this);
    m_spinner->hide();
    body->addLayout(ui::hbox({ui::stretch(), m_spinner, m_button}));
    column->addLayout(body);
}

QSize ScheduleLessonModal::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(px(460), 0)); }

QString ScheduleLessonModal::titleText() const {
    return AppLang::tArgs(QStringLiteral("Programma Lezione: {c}"),
                          {{QStringLiteral("c"), lesson_rec::textOf(m_course.value(L("name"))).value_or(QString())}});
}

// Sends the typed values once. A second call during a running request returns at the guard, so one
// modal never has two requests open. On failure the modal stays with its fields untouched and the
// user can try again.
QCoro::Task<void> ScheduleLessonModal::submit() {
    if (m_saving || !m_submit) co_return;
    QPointer<ScheduleLessonModal> self(this);
    m_saving = true;
    m_button->hide();
    m_spinner->show();
    const QJsonObject body = add_lesson::scheduleBody(m_date->text(), m_time->text(), m_duration->text());
    // These copies live in the coroutine's frame, so the running request and the final callback do
    // not depend on members of a modal that may be closed meanwhile.
    Submit submit = m_submit;
    std::function<void()> onDone = m_onDone;
    std::optional<QString> failure;
    try {
        co_await submit(body);
    } catch (...) {
        // The exception can only be read inside the handler, so its text is kept and shown further
        // down, once it is known that the modal still exists.
        failure = courses_calendar::friendlyError(std::current_exception());
    }
    // Everything below touches members. If the modal was closed during the request, neither toast
    // nor onDone follows.
    if (!self) co_return;
    m_saving = false;
    m_spinner->hide();
    m_button->show();
    if (failure) {
        showAppToast(this, *failure, ToastOptions::errorIf(true));
        co_return;
    }
    if (onDone) onDone();
}

// --- presentation ------------------------------------------------------------------------------------------

QCoro::Task<std::optional<TimeSlotChoice>> showTimeSlotSheet(QWidget* context, QDate day, int minute, QList<QJsonObject> dayLessons,
                                                              QHash<QString, QJsonObject> courses, bool mayAdd) {
    // The route itself only carries a bool, so the real answer travels in this shared value. It is
    // shared because the callbacks that fill it are copied into the sheet, and it stays empty when
    // the sheet is dismissed.
    auto choice = std::make_shared<std::optional<TimeSlotChoice>>();
    std::function<QWidget*(const DialogRoute<bool>&)> build = [day, minute, dayLessons, courses, mayAdd, choice,
                                                               context](const DialogRoute<bool>& route) {
        // Left empty without mayAdd, which is how the sheet knows to leave out its add button.
        std::function<void(int)> add;
        if (mayAdd)
            add = [route, choice](int at) {
                *choice = TimeSlotChoice{TimeSlotChoice::Add{at}};
                // The choice is stored before the pop, as closing the route lets the waiting
                // coroutine go on and read it.
                route.pop(true);
            };
        return new TimeSlotSheet(
            day, minute, dayLessons, courses,
            [route, choice](const QJsonObject& course, const QJsonObject& lesson) {
                *choice = TimeSlotChoice{TimeSlotChoice::Open{course, lesson}};
                route.pop(true);
            },
            std::move(add), [route] { route.dismiss(); }, context);
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    options.desktopMaxWidth = 480;
    const QColor background = ClientColors::surface();
    // The route's own result is ignored; a dismissed sheet shows in the empty choice.
    co_await showAppBottomSheet<bool>(context, build, background, options);
    co_return *choice;
}

QCoro::Task<std::optional<QJsonObject>> showCoursePicker(QWidget* context, QList<QJsonObject> courses) {
    std::function<QWidget*(const DialogRoute<QJsonObject>&)> build = [courses, context](const DialogRoute<QJsonObject>& route) {
        // Here the picked course is itself the route's result, so no shared value is needed.
        // Passing context as parent lets the sheet measure the window while it is being built.
        return new CoursePickerSheet(courses, [route](const QJsonObject& c) { route.pop(c); }, [route] { route.dismiss(); }, context);
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    options.desktopMaxWidth = 420;
    const QColor background = ClientColors::surface();
    co_return co_await showAppBottomSheet<QJsonObject>(context, build, background, options);
}

namespace {

// The request, then the mark that a lesson was made (values as parameters:
// a coroutine lambda's captures would not outlive the lambda).
QCoro::Task<void> scheduleAndMark(ScheduleLessonModal::Submit submit, std::shared_ptr<bool> scheduled, QJsonObject body) {
    // When the request throws, the mark below is skipped and the exception goes on to the modal's
    // submit, which turns it into the toast.
    co_await submit(body);
    *scheduled = true;
}

}  // namespace

QCoro::Task<bool> showScheduleLessonModal(QWidget* context, QJsonObject course, QString date, QString time,
                                          ScheduleLessonModal::Submit submit) {
    // The close button and a finished request both end in the same dismiss, so the route cannot
    // tell them apart. This flag can: only a request that succeeded sets it.
    auto scheduled = std::make_shared<bool>(false);
    std::function<QWidget*(const DialogRoute<bool>&)> build = [course, date, time, submit, scheduled](const DialogRoute<bool>& route) {
        // Wraps the caller's submit so that the modal needs no knowledge of the flag; it just
        // awaits the task and calls onDone.
        ScheduleLessonModal::Submit marked = [submit, scheduled](QJsonObject body) {
            return scheduleAndMark(submit, scheduled, std::move(body));
        };
        return new ScheduleLessonModal(course, marked, date, time, [route] { route.dismiss(); });
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    options.desktopMaxWidth = 460;
    options.shapeRadius = 24;
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : QColor(0xFF111111);
    co_await showAppBottomSheet<bool>(context, build, background, options);
    // Read once the sheet has closed: still false when the user leaves without sending, or after
    // failed attempts only.
    co_return *scheduled;
}
