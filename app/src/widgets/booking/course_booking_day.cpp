// The client's course day sheet: the lessons of one day with the member's
// action on each (book, join the waiting list, cancel, reconfirm).

#include "widgets/booking/course_booking_sheet.h"
#include "config/text_inks.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/date_format_pref.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_loader.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/booking/booking_parts.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/booking/course_booking_model.h"
#include "widgets/booking/course_detail_sheet.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/booking/lesson_reconfirm_sheet.h"
#include "widgets/sheet_drag_handle.h"
#include "widgets/shell/surface_openers.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;
namespace cb = course_booking;

// A lesson's action: a filled pill (white label) or a bare red label.
class DayLessonButton : public KitPressable {
public:
    // The label is painted rather than held in a child widget, so the button has to size itself.
    // It measures with the same font paintEvent uses and adds 26 for a filled pill or 14 for a
    // bare label, both sides together. Change the font in both places or the label no longer
    // matches its room.
    DayLessonButton(const QString& label, QColor color, bool filled, std::function<void()> onPressed)
        : m_label(label), m_color(std::move(color)), m_filled(filled) {
        setOnPressed(std::move(onPressed));
        setFocusPolicy(Qt::StrongFocus);
        // Painted text is not visible to screen readers, so the label is also given as the
        // accessible name.
        setAccessibleName(label);
        const QFontMetricsF fm(ui::TextStyle::of(12.5, 800).font());
        setFixedSize(int(fm.horizontalAdvance(label)) + px(m_filled ? 26 : 14), px(32));
    }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_filled) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_hovered ? m_color.lighter(110) : m_color);
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        } else if (m_hovered) {
            p.setPen(Qt::NoPen);
            p.setBrush(colors::withAlpha(m_color, 0.10));
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        }
        // A bare label has no pill behind it, so its colour goes through readableInk first, while
        // a filled pill uses plain white.
        p.setPen(m_filled ? QColor(Qt::white) : text_inks::readableInk(m_color));
        p.setFont(ui::TextStyle::of(12.5, 800).font());
        p.drawText(r, Qt::AlignCenter, m_label);
        // The ring is drawn last, over the label. The brush has to be emptied before it, or the
        // brush left from the pill or hover tint would fill the ring and cover the text.
        if (hasFocus()) {
            p.setPen(QPen(AppColors::primary(), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.height() / 2, r.height() / 2);
        }
    }

private:
    QString m_label;
    QColor m_color;
    bool m_filled;
};

// Accepts string values only: a missing key, null or a number gives an empty text, which the
// callers can test with isEmpty.
QString dayLessonText(const QJsonObject& lesson, L key) {
    const QJsonValue v = lesson.value(key);
    return v.isString() ? v.toString() : QString();
}

// The "detail" text of a refusal's body (none when there is none).
std::optional<QString> dayDetailOf(const http::HttpError& e) {
    // An error without a response has no body to read. A detail that is not a string counts as
    // none too, so callers get either real text or nothing.
    if (!e.response()) return std::nullopt;
    const QJsonValue detail = e.response()->data.toObject().value(L("detail"));
    if (!detail.isString()) return std::nullopt;
    return detail.toString();
}

}  // namespace

// Builds the fixed frame once: drag handle, title and scroll area. Later changes touch only the
// rows inside m_rows, which rebuild fills again.
CourseLessonDaySheet::CourseLessonDaySheet(core::ProviderContainer& container, QDate day, Changed onLessonChanged,
                                           QWidget* parent)
    : QWidget(parent), m_container(container), m_day(day), m_onLessonChanged(std::move(onLessonChanged)) {
    setObjectName(QStringLiteral("courseLessonDaySheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(sheetDragHandle(this), 0, Qt::AlignHCenter);
    auto* title = ui::text(titleText(), ui::TextStyle::of(18, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("courseDayTitle"));
    auto* head = ui::hbox({title, ui::stretch()});
    ui::padding(head, 20, 12, 20, 12);
    column->addLayout(head);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget();
    m_rows = new QVBoxLayout(m_body);
    ui::padding(m_rows, 16, 0, 16, 20);
    ui::spacing(m_rows, 8);
    // The layout is already set on the body at this point, as QScrollArea needs it before
    // setWidget for the content to be sized and shown properly. The scroll area owns the body from
    // here on.
    scroll->setWidget(m_body);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);
    setMinimumHeight(px(320));
    rebuild();
    // The task is dropped on purpose of the flow here: a QCoro task starts at once, runs to its
    // first wait and goes on by itself when the reply arrives.
    _load();
}

QSize CourseLessonDaySheet::sizeHint() const {
    // As tall as its rows (the sheet scrolls beyond 680 px).
    const int rows = m_body ? m_body->sizeHint().height() : 0;
    // The 70 stands for the part above the rows. Before scaling, rows of 400 give 470, rows of 100
    // are raised to 320 and rows of 900 are held at 680.
    return QSize(px(520), std::clamp(px(70) + rows, px(320), px(680)));
}

QString CourseLessonDaySheet::titleText() const {
    // dayOfWeek counts Monday as 1, hence the minus one for the list index. An invalid date would
    // give 0 and so index -1, which is why it leaves early.
    if (!m_day.isValid()) return QString();
    return agendaWeekdaysFull().at(m_day.dayOfWeek() - 1) + QLatin1Char(' ') + formatIsoDate(cb::isoDay(m_day));
}

// Fetches the day's lessons, replaces m_lessons and redraws. A silent load leaves the present rows
// on screen while it waits; a normal one shows the loader. The sheet can be closed during the
// wait, so members are reached through self, and only after it was checked.
QCoro::Task<void> CourseLessonDaySheet::_load(bool silent) {
    QPointer<CourseLessonDaySheet> self(this);
    if (!silent) {
        m_loading = true;
        rebuild();
    }
    const QString day = cb::isoDay(m_day);
    // The coroutine holds its own shared pointer, which keeps the service alive for as long as the
    // request is pending.
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        // The same day is given as both ends of the range, so the request covers one day.
        const QJsonArray reply = co_await service->getGymCourseLessons(day, day);
        if (!self) co_return;
        // Entries that are not objects are skipped, and the new list replaces the old one only
        // when it is complete and sorted.
        QList<QJsonObject> lessons;
        for (const QJsonValue& v : reply)
            if (v.isObject()) lessons.append(v.toObject());
        self->m_lessons = cb::sortedByStart(std::move(lessons));
    } catch (const std::exception& e) {
        if (!self) co_return;
        // A failed load is logged and leaves m_lessons as it was, so a failed silent refresh does
        // not empty the sheet.
        core::logLine(QStringLiteral("[Courses] day not loaded: ") + QString::fromUtf8(e.what()));
    }
    // Reached after a good reply and after a caught failure alike, so the loader is taken down in
    // both cases.
    self->m_loading = false;
    self->rebuild();
}

// Redraws the whole list from m_loading, m_lessons and m_busyLessonId. Nothing is kept in the rows
// themselves, so a change to one of these fields shows only after a call to this. The loader wins
// over the empty text, and the empty text over the rows.
void CourseLessonDaySheet::rebuild() {
    ui::clear(m_rows);
    if (m_loading) {
        m_rows->addSpacing(px(40));
        m_rows->addWidget(new AppLoader(m_body, 36), 0, Qt::AlignHCenter);
        m_rows->addStretch(1);
        return;
    }
    if (m_lessons.isEmpty()) {
        auto* empty = ui::text(AppLang::t(QStringLiteral("Nessuna lezione in programma.")),
                               ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
        empty->setObjectName(QStringLiteral("courseDayEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        m_rows->addSpacing(px(40));
        m_rows->addWidget(empty);
        m_rows->addStretch(1);
        return;
    }
    for (const QJsonObject& lesson : m_lessons) m_rows->addWidget(_lessonRow(lesson));
    // The stretch takes up the spare height, so a few rows stay at the top instead of spreading
    // out.
    m_rows->addStretch(1);
}

// Puts one row together: a bar in the course colour, the column of texts, and the control from
// _action. Lines without content are left out, so rows can differ in height.
QWidget* CourseLessonDaySheet::_lessonRow(const QJsonObject& lesson) {
    const QColor color = cb::lessonColor(lesson);
    const bool booked = cb::isBooked(lesson);
    const QString courseId = json::textOf(lesson.value(L("course_id")));
    const std::optional<qint64> id = cb::lessonId(lesson);
    booking_ui::Tile::Look look;
    look.fill = ClientColors::fg(0.04);
    // A lesson without a course id has nothing to open, so it gets no hover change here and an
    // arrow cursor below.
    look.hoverFill = courseId.isEmpty() ? look.fill : ClientColors::fg(0.07);
    look.border = booked ? color : ClientColors::fg(0.08);
    look.borderWidth = booked ? 1.5 : 1;
    look.radius = 14;
    QPointer<CourseLessonDaySheet> self(this);
    // Stays empty when there is no course id. Otherwise a tap opens the course at this lesson,
    // with 0 passed when the lesson's own id cannot be read.
    std::function<void()> open;
    if (!courseId.isEmpty())
        open = [self, courseId, id] {
            if (self) self->openCourse(courseId, id.value_or(0));
        };
    // The border of a booked lesson is in the course colour; a tap outside the
    // action opens the course.
    auto* row = new booking_ui::Tile(look, open);
    row->setObjectName(QStringLiteral("courseDayRow_") + cb::lessonIdText(lesson));
    if (courseId.isEmpty()) row->setCursor(Qt::ArrowCursor);

    auto* bar = booking_ui::box(color, QColor(), 2);
    bar->setFixedWidth(px(4));
    bar->setMinimumHeight(px(44));

    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    auto* name = booking_ui::elided(cb::courseNameOf(lesson), ui::TextStyle::of(14.5, 800, ClientColors::textPrimary()),
                                    QStringLiteral("courseDayName"));
    texts->addWidget(name);
    QStringList where;
    // Blank parts are dropped before joining, so a lesson with only a facility shows no stray
    // separator, and one with neither gets no line at all.
    for (L key : {L("trainer_name"), L("facility_name")}) {
        const QString t = dayLessonText(lesson, key).trimmed();
        if (!t.isEmpty()) where.append(t);
    }
    if (!where.isEmpty())
        texts->addWidget(booking_ui::elided(where.join(QStringLiteral(" · ")),
                                            ui::TextStyle::of(12, 500, ClientColors::textSecondary()), QStringLiteral("courseDayWhere")));
    const QColor orange = QColor::fromRgba(cb::kMovedOrange);
    if (cb::timeChanged(lesson)) {
        auto* moved = ui::hbox({booking_ui::icon(QStringLiteral("clock-history"), 12, orange), ui::gap(5),
                                booking_ui::label(AppLang::t(QStringLiteral("Orario cambiato · da confermare")),
                                                  ui::TextStyle::of(12, 700, orange), QStringLiteral("courseDayMoved")),
                                ui::stretch()});
        texts->addLayout(moved);
    }
    // Only a known count below 1 is full and turns orange and bold. A lesson without a count has
    // unlimited places and keeps the plain look.
    const bool full = cb::isFull(lesson);
    auto* places = booking_ui::label(cb::placesText(lesson),
                                     ui::TextStyle::of(12, full ? 700 : 500, full ? orange : ClientColors::textSecondary()),
                                     QStringLiteral("courseDayPlaces"));
    auto* when = ui::hbox({booking_ui::icon(QStringLiteral("clock"), 12, ClientColors::textSecondary()), ui::gap(5),
                           booking_ui::label(dayLessonText(lesson, L("start_time")),
                                             ui::TextStyle::of(12, 700, ClientColors::textPrimary()), QStringLiteral("courseDayTime")),
                           ui::gap(10), places, ui::stretch()});
    texts->addLayout(when);

    auto* line = new QHBoxLayout(row);
    ui::padding(line, 12, 10, 12, 10);
    line->setSpacing(px(12));
    line->addWidget(bar);
    line->addLayout(texts, 1);
    line->addWidget(_action(lesson), 0, Qt::AlignVCenter);
    // The effect fades the row with everything in it, but it changes only the painting: the tile
    // of a past lesson can still be tapped to open its course.
    if (!cb::isBookable(lesson)) {
        auto* dim = new QGraphicsOpacityEffect(row);
        dim->setOpacity(0.55);
        row->setGraphicsEffect(dim);
    }
    return row;
}

// Builds the one control a row shows. cb::controlFor makes the decision; this method only turns it
// into a widget and ties a button to its step.
QWidget* CourseLessonDaySheet::_action(const QJsonObject& lesson) {
    QPointer<CourseLessonDaySheet> self(this);
    const QColor orange = QColor::fromRgba(cb::kMovedOrange);
    const QString name = QStringLiteral("courseDayAction_") + cb::lessonIdText(lesson);
    // Makes a tap handler out of a member coroutine. The lesson is captured as a copy, so the
    // handler keeps working after m_lessons is replaced, and the guarded pointer covers a sheet
    // that is gone. The task is not kept; the step runs on by itself.
    const auto run = [self, lesson](QCoro::Task<void> (CourseLessonDaySheet::*step)(QJsonObject)) {
        return [self, lesson, step] {
            if (self) (self->*step)(lesson);
        };
    };
    QWidget* control = nullptr;
    switch (cb::controlFor(lesson, m_busyLessonId)) {
    // The loader takes the button's place while a request for this lesson runs, so the same action
    // cannot be tapped twice.
    case cb::LessonControl::busy: control = new AppLoader(nullptr, 22); break;
    case cb::LessonControl::waitingList:
        // Joining the list and booking share _enroll. The server's answer, not the button, decides
        // which of the two happened.
        control = new DayLessonButton(AppLang::t(QStringLiteral("Lista d'attesa")), orange, true, run(&CourseLessonDaySheet::_enroll));
        break;
    case cb::LessonControl::book:
        control = new DayLessonButton(AppLang::t(QStringLiteral("Prenota")), AppColors::primary(), true, run(&CourseLessonDaySheet::_enroll));
        break;
    // A plain box without a handler: waiting is shown here but offers no action.
    case cb::LessonControl::waitingBadge: {
        auto* badge = booking_ui::box(colors::withAlpha(orange, 0.16), colors::withAlpha(orange, 0.4), 10);
        auto* text = booking_ui::label(AppLang::t(QStringLiteral("In lista")), ui::TextStyle::of(12, 800, orange));
        badge->setLayout(ui::padding(ui::hbox({text}), 10, 5));
        control = badge;
        break;
    }
    case cb::LessonControl::reconfirm:
        control = new DayLessonButton(AppLang::t(QStringLiteral("Conferma")), orange, true, run(&CourseLessonDaySheet::_reconfirm));
        break;
    case cb::LessonControl::cancel:
        control = new DayLessonButton(AppLang::t(QStringLiteral("Annulla")), ClientColors::danger(), false, run(&CourseLessonDaySheet::_cancel));
        break;
    case cb::LessonControl::bookedPast:
    case cb::LessonControl::waitingPast:
    case cb::LessonControl::past: {
        // The three past states share this branch, so the choice is asked for again with the same
        // arguments, which gives the same result, and only the wording differs.
        const cb::LessonControl c = cb::controlFor(lesson, m_busyLessonId);
        const QString text = c == cb::LessonControl::bookedPast    ? AppLang::t(QStringLiteral("Prenotato"))
                             : c == cb::LessonControl::waitingPast ? AppLang::t(QStringLiteral("In lista"))
                                                                   : AppLang::t(QStringLiteral("Passato"));
        QLabel* label = booking_ui::label(text, ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
        QFont f = label->font();
        f.setItalic(true);
        label->setFont(f);
        control = label;
        break;
    }
    }
    // Relies on a case above having set the control, as it starts out null. A new LessonControl
    // value needs its own case there.
    control->setObjectName(name);
    return control;
}

// The id is taken by value because a coroutine may outlive the text its caller passed.
QCoro::Task<void> CourseLessonDaySheet::openCourse(QString courseId, qint64 lessonId) {
    co_await showCourseDetailSheet(this, m_container, courseId, lessonId);
}

// Messages are shown as errors unless ok is true, so calls that leave the argument out report a
// failure.
void CourseLessonDaySheet::_toast(const QString& text, bool ok) {
    ToastOptions options;
    options.isError = !ok;
    showAppToast(this, text, options);
}

// Books a lesson or joins its waiting list. It marks the lesson busy, sends the request, patches
// the local copy from the answer and then clears the mark. The lesson comes by value, since the
// list it was taken from can change during the wait.
QCoro::Task<void> CourseLessonDaySheet::_enroll(QJsonObject lesson) {
    QPointer<CourseLessonDaySheet> self(this);
    const std::optional<qint64> id = cb::lessonId(lesson);
    // Without a readable id there is nothing to send, and the row stays as it is.
    if (!id) co_return;
    // Set before the redraw, so controlFor picks the loader for this row while the request runs.
    m_busyLessonId = *id;
    rebuild();
    core::ProviderContainer& c = m_container;
    std::shared_ptr<ClientService> service = c.read(clientServiceProvider);
    // C++ does not allow co_await inside a catch block, so the refusal is only noted there and the
    // dialog opens after the handlers.
    bool planExcluded = false;
    try {
        const QJsonObject answer = co_await service->enrollInLesson(*id);
        if (!self) co_return;
        // Appointments are read again after both outcomes; the client's data only after a real
        // booking.
        c.invalidate(appointmentsProvider);
        // Any status other than "waitlisted" is treated as a confirmed booking.
        if (answer.value(L("status")).toString() == QLatin1String("waitlisted")) {
            const QJsonValue position = answer.value(L("position"));
            // The numbered message needs a numeric position: 3 reads as "sei #3". Without one the
            // general text is used.
            if (position.isDouble())
                self->_toast(AppLang::tArgs(QStringLiteral("Classe piena — sei #{p} in lista d'attesa"),
                                            {{QStringLiteral("p"), json::clampToInt64(position.toDouble())}}),
                             true);
            else
                self->_toast(AppLang::t(QStringLiteral("Aggiunto alla lista d'attesa")), true);
            // Waiting takes no place, so the count changes by 0 here and by -1 for a booking: 5
            // free places become 4.
            self->_patchLesson(*id, 0, QStringLiteral("waitlisted"));
        } else {
            self->_toast(AppLang::t(QStringLiteral("Prenotazione confermata")), true);
            self->_patchLesson(*id, -1, QStringLiteral("enrolled"));
            c.invalidate(clientDataProvider);
        }
    } catch (const http::HttpError& e) {
        if (!self) co_return;
        const std::optional<int> status = e.statusCode();
        const std::optional<QString> detail = dayDetailOf(e);
        // Only this exact pair of code and detail leads to the plan dialog. Another 403 falls
        // through to the general error.
        if (status == 403 && detail == QStringLiteral("plan_excludes_corsi")) {
            planExcluded = true;
        } else if (status == 400) {
            self->_toast(cb::friendlyEnrollError(detail));
            // A refusal can mean the row no longer matches the server, so the day is fetched
            // again. The load is not awaited, and being silent it keeps the rows visible.
            self->_load(true);
        } else {
            self->_toast(AppLang::t(QStringLiteral("Errore durante la prenotazione")));
        }
    } catch (const std::exception&) {
        if (!self) co_return;
        self->_toast(AppLang::t(QStringLiteral("Errore durante la prenotazione")));
    }
    // The steps above also call the lesson callback, which is code from outside the sheet, so the
    // pointer is checked again before it is used.
    if (!self) co_return;
    // Cleared before the redraw, or the row would keep its loader. _patchLesson has already
    // redrawn once with the mark still set.
    self->m_busyLessonId.reset();
    self->rebuild();
    if (planExcluded) co_await self->_showPlanExcludesDialog();
}

// Explains that the plan does not cover courses and offers the staff chat. Closing it changes
// nothing.
QCoro::Task<void> CourseLessonDaySheet::_showPlanExcludesDialog() {
    QPointer<CourseLessonDaySheet> self(this);
    auto* body = booking_ui::wrapped(QStringLiteral("Il tuo piano include solo la sala pesi. Contatta lo staff per passare a un "
                                                    "piano che comprende i corsi."),
                                     ui::TextStyle::of(14, 500, ClientColors::textSecondary()), QStringLiteral("planExcludesText"));
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* close = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [route] { route.pop(false); });
        close->setObjectName(QStringLiteral("planExcludesClose"));
        auto* contact = new AppActionButton(AppLang::t(QStringLiteral("Contatta lo staff")), [route] { route.pop(true); },
                                            AppActionVariant::primary);
        contact->setObjectName(QStringLiteral("planExcludesContact"));
        return QList<QWidget*>{close, contact};
    };
    const QString title = AppLang::t(QStringLiteral("Corsi non inclusi"));
    // The answer is true for contact, false for close and empty when the dialog gives none. Only
    // true goes on to the chat.
    const std::optional<bool> contact = co_await showAppDialog<bool>(this, title, body, options);
    if (!self || !contact || !*contact) co_return;
    co_await self->_contactStaff();
}

// Opens a chat with the client's gym in three steps, each needing the one before: load the profile
// for the gym id, open the conversation, show it. When a step fails, the advice to ask at the
// reception appears instead.
QCoro::Task<void> CourseLessonDaySheet::_contactStaff() {
    QPointer<CourseLessonDaySheet> self(this);
    core::ProviderContainer& c = m_container;
    const QString fallback = AppLang::t(QStringLiteral("Rivolgiti alla reception per cambiare piano."));
    try {
        const ClientProfile profile = co_await c.future(clientDataProvider);
        if (!self) co_return;
        // A missing gym id and a blank one are treated alike and end with the advice, before any
        // conversation is requested.
        const QString gymId = profile.gymId.value_or(QString()).trimmed();
        if (gymId.isEmpty()) {
            self->_toast(fallback);
            co_return;
        }
        std::shared_ptr<ClientService> service = c.read(clientServiceProvider);
        const QJsonObject conversation = co_await service->openConversationWith(gymId);
        if (!self) co_return;
        co_await showChatSheet(self, c, conversation);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Courses] staff chat not opened: ") + QString::fromUtf8(e.what()));
        // The sheet may have closed during a wait, so the failure is logged in any case but shown
        // only while there is still a sheet.
        if (self) self->_toast(fallback);
    }
}

// Gives up a booking along the same path as _enroll: busy mark, request, local patch, then
// clearing the mark.
QCoro::Task<void> CourseLessonDaySheet::_cancel(QJsonObject lesson) {
    QPointer<CourseLessonDaySheet> self(this);
    const std::optional<qint64> id = cb::lessonId(lesson);
    if (!id) co_return;
    m_busyLessonId = *id;
    rebuild();
    core::ProviderContainer& c = m_container;
    std::shared_ptr<ClientService> service = c.read(clientServiceProvider);
    try {
        co_await service->cancelLessonEnrollment(*id);
        if (!self) co_return;
        self->_toast(AppLang::t(QStringLiteral("Prenotazione annullata")), true);
        c.invalidate(appointmentsProvider);
        c.invalidate(clientDataProvider);
        // The freed place is added and the status removed, so 4 places become 5 and a lesson that
        // is still bookable offers "Prenota" again.
        self->_patchLesson(*id, 1, std::nullopt);
    } catch (const std::exception&) {
        if (!self) co_return;
        self->_toast(AppLang::t(QStringLiteral("Errore durante l'annullamento")));
        // After a failure the shown state is not certain, so it is read again from the server.
        self->_load(true);
    }
    if (!self) co_return;
    self->m_busyLessonId.reset();
    self->rebuild();
}

// Leaves the choice to the reconfirm sheet, then reloads the day whatever came of it and hands the
// fresh lesson to the callback. No busy mark is set, as no request is sent from here.
QCoro::Task<void> CourseLessonDaySheet::_reconfirm(QJsonObject lesson) {
    QPointer<CourseLessonDaySheet> self(this);
    const std::optional<qint64> id = cb::lessonId(lesson);
    if (!id) co_return;
    co_await showLessonReconfirmSheet(this, m_container, lesson, *id);
    if (!self) co_return;
    // Awaited, unlike the reloads after an error, because the loop below has to search the new
    // list.
    co_await self->_load(true);
    if (!self) co_return;
    for (const QJsonObject& l : self->m_lessons) {
        if (cb::lessonId(l) != id) continue;
        if (self->m_onLessonChanged) self->m_onLessonChanged(l);
        break;
    }
}

// Applies a known outcome to the local copy without a request, redraws and tells the owner. The
// change is added to the free places, and no status means the member is no longer on the lesson.
// An id that is not in the list does nothing.
void CourseLessonDaySheet::_patchLesson(qint64 id, int change, const std::optional<QString>& status) {
    for (QJsonObject& l : m_lessons) {
        if (cb::lessonId(l) != id) continue;
        l = cb::patchedLesson(l, change, status);
        // l refers into m_lessons, which the callback might cause to change, so the callback gets
        // a copy of its own.
        const QJsonObject copy = l;
        rebuild();
        if (m_onLessonChanged) m_onLessonChanged(copy);
        return;
    }
}

// Shows the day sheet and finishes once the bottom sheet is done. Without a context widget it
// returns at once.
QCoro::Task<void> showClientCourseDaySheet(QWidget* context, core::ProviderContainer& container, QDate day,
                                           CourseLessonDaySheet::Changed onLessonChanged) {
    if (!context) co_return;
    // The builder keeps a pointer to the container, not a copy, so the container has to live at
    // least as long as the sheet.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, day, onLessonChanged](const DialogRoute<bool>&) {
        return new CourseLessonDaySheet(*c, day, onLessonChanged);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.useRootNavigator = true;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 560;
    const QColor background = ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}
