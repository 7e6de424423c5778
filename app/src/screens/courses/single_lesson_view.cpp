/*
 * Shows one lesson of a course in a modal card and, for a user who may change the course, offers
 * to cancel lessons or delete the course. showSingleLessonView() presents SingleLessonView, whose
 * constructor builds the layout from the lesson and course JSON and then starts loading the
 * attendees, which later refill the list, the count and the bar. A finished cancellation or review
 * closes the view first and then runs the changed callback. Coroutines that go on after an await
 * check a QPointer first, because the widget can be destroyed while a dialog or request is
 * pending.
 */
#include "screens/courses/single_lesson_view.h"
#include "config/text_inks.h"

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/course_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/course_records.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/staff_permissions_provider.h"
#include "providers/trainer_service_provider.h"
#include "screens/courses/course_review.h"
#include "screens/courses/course_view_parts.h"
#include "screens/courses/courses_calendar_model.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "utils/person_labels.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/calendar_paint.h"
#include "widgets/layout.h"
#include "widgets/initial_avatar.h"
#include "widgets/network_image.h"
#include "widgets/overlay_host.h"
#include "widgets/wrap_layout.h"
#include "utils/calendar_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

namespace {

using L = QLatin1StringView;
namespace lesson_rec = course_records;

const QColor kLessonOrange = QColor::fromRgba(0xFFFB923C);

// A value that textOf() does not accept becomes an empty string, so callers need a single
// isEmpty() test for both missing and blank text.
QString lessonText(const QJsonObject& o, const char* key) { return lesson_rec::textOf(o.value(QLatin1StringView(key))).value_or(QString()); }

// "start_time" wins over "time"; if neither gives text, the result is empty.
QString lessonStartText(const QJsonObject& lesson) {
    if (auto start = lesson_rec::textOf(lesson.value(L("start_time")))) return *start;
    return lessonText(lesson, "time");
}

// A thin bar filled to the ratio in the colour.
class PlacesBar : public QWidget {
public:
    // The clamp keeps the fill inside its track: a ratio of 1.4 is stored as 1.0 and a negative
    // one as 0.
    PlacesBar(double ratio, QColor color, QWidget* parent) : QWidget(parent), m_ratio(std::clamp(ratio, 0.0, 1.0)), m_color(std::move(color)) {
        setObjectName(QStringLiteral("lessonPlacesBar"));
        setFixedHeight(px(4));
    }
    double ratio() const { return m_ratio; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = calendar_paint::beginLogical(p, *this);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.08));
        p.drawRoundedRect(box, 2, 2);
        p.setBrush(m_color);
        // The fill is a share of the track's width: on a track 320 wide, a ratio of 0.25 paints
        // 80.
        p.drawRoundedRect(QRectF(box.left(), box.top(), box.width() * m_ratio, box.height()), 2, 2);
    }

private:
    double m_ratio;
    QColor m_color;
};

// A row in the danger colour with a trash icon: the way to the cancellation sheet.
class DangerRow : public KitPressable {
public:
    DangerRow(const QString& label, std::function<void()> onTap, QWidget* parent) : KitPressable(parent), m_label(label) {
        setOnPressed(std::move(onTap));
        setAccessibleName(label);
        // The row stretches to the layout's width, while the Fixed vertical policy holds it at the
        // 44 of sizeHint().
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(px(300), px(44)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = calendar_paint::beginLogical(p, *this);
        const QColor red = ClientColors::danger();
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(red, isHovered() ? 0.14 : 0.08));
        p.drawRoundedRect(box, 12, 12);
        // The icon covers 14 to 30 from the left edge, and the label starts at 40, which leaves a
        // gap of 10.
        course_views::paintSetIcon(p, QRectF(box.left() + 14, box.center().y() - 8, 16, 16), QStringLiteral("calendar-x"), red);
        calendar_paint::drawLine(p, QRectF(box.left() + 40, box.top(), box.width() - 60, box.height()), m_label,
                                 calendar_paint::font(14, 800), red, Qt::AlignLeft | Qt::AlignVCenter);
        course_views::paintSetIcon(p, QRectF(box.right() - 24, box.center().y() - 6, 12, 12), QStringLiteral("chevron-right"), red);
    }
    double focusRingRadius() const override { return 12; }

private:
    QString m_label;
};

// A small text button: "Gestisci corso (tutte le occorrenze)".
class LinkButton : public KitPressable {
public:
    LinkButton(const QString& label, std::function<void()> onTap, QWidget* parent) : KitPressable(parent), m_label(label) {
        setOnPressed(std::move(onTap));
        setAccessibleName(label);
    }
    // The width is measured with the same font that paintEvent() draws with, plus 24, or 12 on
    // each side of the centred text. Change both fonts together, or the label may no longer fit.
    QSize sizeHint() const override { return QSize(px(calendar_paint::textWidth(m_label, calendar_paint::font(13, 700)) + 24), px(34)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = calendar_paint::beginLogical(p, *this);
        calendar_paint::drawLine(p, box, m_label, calendar_paint::font(13, 700),
                                 isHovered() ? ClientColors::textPrimary() : ClientColors::textSecondary(), Qt::AlignCenter);
    }

private:
    QString m_label;
};

QLabel* notice(const QString& text, const QString& name, QWidget* parent) {
    auto* label = ui::text(text, ui::TextStyle::of(13, 600, ClientColors::textSecondary()), parent);
    label->setWordWrap(true);
    label->setObjectName(name);
    return label;
}

}  // namespace

// --- texts -------------------------------------------------------------------------------------

namespace single_lesson {

// Turns an ISO date and a time into one line: in English, "2024-05-06" with "18:00" gives Monday,
// the 6th and the short month name, then the separator and 18:00. A date that cannot be parsed is
// shown as it came, so the user still sees something.
QString dayLine(const QString& date, const QString& time) {
    QDate day = QDate::fromString(date.left(10), Qt::ISODate);
    // left(10) alone would accept any tail. Here "2024-05-06T10:00" and "2024-05-06 10:00" pass,
    // while "2024-05-061" is treated as unreadable and printed unchanged.
    if (date.size() > 10 && date.at(10) != QLatin1Char('T') && date.at(10) != QLatin1Char(' ')) day = QDate();
    const QString sep = QString::fromUtf8(" · ");
    if (!day.isValid()) return date + sep + time;
    const bool en = AppLang::isEnglish();
    return calendar_names::weekday(day.dayOfWeek(), en, calendar_names::Form::full, calendar_names::Case::capitalised) +
           QLatin1Char(' ') + QString::number(day.day()) + QLatin1Char(' ') +
           calendar_names::month(day.month(), en, calendar_names::Form::abbreviated, calendar_names::Case::capitalised) +
           sep + time;
}

// Makes a readable label from a type key: "group_class" becomes "Group Class". Just the first
// letter of each word is raised and the rest keeps its case. A missing type falls back to the
// translated word for course.
QString typeLabel(const std::optional<QString>& courseType) {
    const QString raw = courseType.value_or(AppLang::t(QStringLiteral("Corso")));
    QStringList words = QString(raw).replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char(' '));
    // Two underscores in a row produce an empty word, and w[0] must not be written on an empty
    // string, hence the check.
    for (QString& w : words)
        if (!w.isEmpty()) w[0] = w[0].toUpper();
    return words.join(QLatin1Char(' '));
}

// The order of the tests is the rule. A recorded presence or absence beats the reconfirmation
// flag, which beats an earlier reconfirmation, which beats the waiting list. So a waitlisted
// attendee with reconfirm_pending set reads "da confermare". A missing status counts as
// "confirmed" and, with no other field set, ends at "attiva".
QString attendeeStatusLabel(const QJsonObject& attendee) {
    const QString status = lesson_rec::textOf(attendee.value(L("status"))).value_or(QStringLiteral("confirmed"));
    if (status == QLatin1String("attended")) return AppLang::t(QStringLiteral("presente"));
    if (status == QLatin1String("no_show")) return AppLang::t(QStringLiteral("assente"));
    if (lesson_rec::isTrue(attendee.value(L("reconfirm_pending")))) return AppLang::t(QStringLiteral("da confermare"));
    if (!lessonText(attendee, "reconfirmed_at").isEmpty()) return AppLang::t(QStringLiteral("confermata"));
    if (!holdsPlace(attendee)) return AppLang::t(QString::fromUtf8("in lista d'attesa"));
    return AppLang::t(QStringLiteral("attiva"));
}

// Two statuses are excluded and everything else takes a place, including "no_show" and a missing
// status. takenPlaces() counts with this function, so a change here also moves the count, the bar
// and the number given to the cancellation sheet.
bool holdsPlace(const QJsonObject& attendee) {
    const QString status = lessonText(attendee, "status");
    return status != QLatin1String("waiting") && status != QLatin1String("waitlisted");
}

}  // namespace single_lesson

// --- AttendeeRow ---------------------------------------------------------------------------------

AttendeeRow::AttendeeRow(const QJsonObject& attendee, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("attendeeRow"));
    m_name = staffLabel(attendee, AppLang::t(QStringLiteral("Cliente")));
    m_status = single_lesson::attendeeStatusLabel(attendee);
    NetImageOptions picture;
    const QString url = lessonText(attendee, "profile_picture").trimmed();
    // A blank address leaves picture.url as NetImageOptions sets it, instead of passing on an
    // empty one.
    if (!url.isEmpty()) picture.url = url;
    picture.size = NetImageSize::avatarSm;
    picture.width = px(32);
    picture.height = px(32);
    picture.circle = true;
    const QColor ink = ClientColors::textPrimary();
    auto* avatar = new NetImage(picture, this, new InitialAvatar(m_name, 32, ClientColors::fg(0.10), ink),
                                new InitialAvatar(m_name, 32, ClientColors::fg(0.10), ink));
    avatar->setFixedSize(px(32), px(32));
    auto* name = ui::text(m_name, ui::TextStyle::of(14, 700, ClientColors::textPrimary()), this);
    name->setObjectName(QStringLiteral("attendeeName"));
    // Repeats the precedence of attendeeStatusLabel(), so the orange bold style appears exactly
    // when the label says "da confermare". An attendee marked "attended" whose flag is still set
    // reads "presente" in the ordinary colour.
    const bool pending = lesson_rec::isTrue(attendee.value(L("reconfirm_pending"))) &&
                         lessonText(attendee, "status") != QLatin1String("attended") && lessonText(attendee, "status") != QLatin1String("no_show");
    auto* status = ui::text(m_status, ui::TextStyle::of(12, pending ? 800 : 500, pending ? kLessonOrange : ClientColors::textSecondary()), this);
    status->setObjectName(QStringLiteral("attendeeStatus"));
    setLayout(ui::padding(ui::hbox({avatar, ui::gap(10), name, ui::stretch(), ui::gap(8), status}), 0, 5));
}

// --- CancelOptionRow -------------------------------------------------------------------------------

CancelOptionRow::CancelOptionRow(const QString& title, const QString& subtitle, const QString& icon, bool destructive,
                                 std::function<void()> onTap, QWidget* parent)
    : KitPressable(parent), m_title(title), m_subtitle(subtitle), m_icon(icon), m_destructive(destructive) {
    setOnPressed(std::move(onTap));
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The flag is stored before refreshLook(), so that the refresh works from the new state.
void CancelOptionRow::setBusy(bool busy) {
    m_busy = busy;
    refreshLook();
}

QSize CancelOptionRow::sizeHint() const { return QSize(px(400), px(64)); }
// The minimum width of 220 lets the row shrink on a narrow sheet; the height is 64 in both hints,
// so the two text lines keep their room.
QSize CancelOptionRow::minimumSizeHint() const { return QSize(px(220), px(64)); }

void CancelOptionRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = calendar_paint::beginLogical(p, *this);
    // Set before anything is drawn, so background, icons and texts fade together.
    p.setOpacity(shownOpacity());
    const QColor red = ClientColors::danger();
    const QColor ink = m_destructive ? red : ClientColors::textPrimary();
    p.setPen(Qt::NoPen);
    // The stronger hover fill also needs isActive(), so a row that cannot be used does not react
    // to the pointer.
    p.setBrush(m_destructive ? colors::withAlpha(red, isHovered() && isActive() ? 0.14 : 0.08)
                             : ClientColors::fg(isHovered() && isActive() ? 0.08 : 0.05));
    p.drawRoundedRect(box, 14, 14);
    course_views::paintSetIcon(p, QRectF(box.left() + 16, box.center().y() - 10, 20, 20), m_icon, ink);
    // Text starts after the icon: 16 margin, 20 icon and 14 gap make 50. On a row 400 wide the
    // text gets 400 - 36 - 50 = 314, and it stops 10 before the chevron, which begins 26 from the
    // right edge.
    const double x = box.left() + 50;
    const double w = box.right() - 36 - x;
    calendar_paint::drawLine(p, QRectF(x, box.center().y() - 19, w, 20), m_title, calendar_paint::font(14, 800), ink);
    calendar_paint::drawLine(p, QRectF(x, box.center().y() + 2, w, 17), m_subtitle, calendar_paint::font(12, 500),
                             ClientColors::textSecondary());
    course_views::paintSetIcon(p, QRectF(box.right() - 26, box.center().y() - 6, 12, 12), QStringLiteral("chevron-right"),
                               ClientColors::textSecondary());
}

// --- CancelLessonSheet -------------------------------------------------------------------------------

CancelLessonSheet::CancelLessonSheet(QJsonObject lesson, QJsonObject course, int attendeeCount, std::shared_ptr<TrainerService> service,
                                     std::function<void()> onDone, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_lesson(std::move(lesson)), m_course(std::move(course)), m_attendeeCount(attendeeCount),
      m_service(std::move(service)), m_onDone(std::move(onDone)), m_onClose(std::move(onClose)) {
    // The sheet works on its own copies of the lesson and the course, and the attendee count is
    // the number at the moment it was opened. It does not follow later changes in the view behind
    // it.
    setObjectName(QStringLiteral("cancelLessonSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(18), px(8), px(18), px(20));
    column->setSpacing(0);
    column->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
    column->addSpacing(px(12));
    auto* title = ui::text(AppLang::t(QStringLiteral("Cancella lezione")), ui::TextStyle::of(18, 900, ClientColors::textPrimary()), this);
    title->setObjectName(QStringLiteral("cancelTitle"));
    auto* close = new AppCloseButton([this] {
        if (m_onClose) m_onClose();
    }, QString(), this);
    close->setObjectName(QStringLiteral("cancelClose"));
    column->addLayout(ui::hbox({title, ui::stretch(), close}));
    auto* subtitle = ui::text(subtitleText(), ui::TextStyle::of(13, 600, ClientColors::textSecondary()), this);
    subtitle->setObjectName(QStringLiteral("cancelSubtitle"));
    column->addWidget(subtitle);
    column->addSpacing(px(16));
    // Builds one option row and records it in m_options, which setBusy() walks; a row added
    // without this helper would not follow the busy state. The helper captures locals by
    // reference, so it must not outlive the constructor.
    const auto option = [&](const QString& t, const QString& s, const char* icon, bool destructive, std::function<void()> run,
                            const char* name) {
        auto* row = new CancelOptionRow(t, s, QString::fromLatin1(icon), destructive, std::move(run), this);
        row->setObjectName(QString::fromLatin1(name));
        m_options.append(row);
        column->addWidget(row);
        column->addSpacing(px(8));
    };
    // The handlers drop the returned task: each coroutine starts on the tap and runs by itself, so
    // it has to deal with its own failures and with the sheet being destroyed.
    option(AppLang::t(QStringLiteral("Solo questa lezione")),
           QString::number(m_attendeeCount) + QStringLiteral(" partecipanti riceveranno una notifica"), "calendar-event", false,
           [this] { onlyThis(); }, "cancelOnlyThis");
    option(AppLang::t(QStringLiteral("Questa e tutte le future")), AppLang::t(QStringLiteral("Cancella tutte le occorrenze future di questo corso")),
           "calendar-range", false, [this] { thisAndFuture(); }, "cancelFuture");
    option(AppLang::t(QStringLiteral("Elimina corso intero")),
           AppLang::t(QStringLiteral("Rimuove anche la pianificazione ricorrente del corso")), "trash3", true,
           [this] { deleteEntireCourse(); }, "cancelCourse");
    m_spinner = new KitSpinner(20, QColor(), 2, this);
    m_spinner->setObjectName(QStringLiteral("cancelSpinner"));
    m_spinner->hide();
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
}

// Asks for a width of at least 460 and leaves the height to the layout.
QSize CancelLessonSheet::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(px(460), 0)); }

// The date appears here as stored in the lesson, not in the worded form that dayLine() makes.
QString CancelLessonSheet::subtitleText() const {
    const QString sep = QString::fromUtf8(" · ");
    return lesson_rec::courseName(m_course) + sep + lessonText(m_lesson, "date") + sep + lessonStartText(m_lesson);
}

// m_busy is what the coroutines test before starting; the rows and the spinner just show it.
// m_spinner has to exist by then, so this cannot be called before the constructor has created it.
void CancelLessonSheet::setBusy(bool busy) {
    m_busy = busy;
    for (CancelOptionRow* row : m_options) row->setBusy(busy);
    m_spinner->setVisible(busy);
}

QCoro::Task<void> CancelLessonSheet::onlyThis() {
    if (m_busy) co_return;
    if (!course_records::wholeLessonId(m_lesson.value(L("id")))) {
        // Never a request for another lesson (an id read as 0 names one).
        showAppToast(this, AppLang::t(QStringLiteral("Questa lezione non ha un ID valido: nessuna richiesta inviata.")),
                     ToastOptions::errorIf(true));
        co_return;
    }
    co_await confirmAndRun(AppLang::t(QStringLiteral("Cancellare solo questa lezione?")),
                           QString::number(m_attendeeCount) + QStringLiteral(" partecipanti riceveranno una notifica."), Request::lesson,
                           AppLang::t(QStringLiteral("Lezione cancellata.")));
}

// The request needs both a course id and a start date. If either is empty, the method ends before
// asking for confirmation and sends nothing.
QCoro::Task<void> CancelLessonSheet::thisAndFuture() {
    if (m_busy) co_return;
    const QString courseId = lesson_rec::idText(m_course.value(L("id")));
    const QString date = lessonText(m_lesson, "date");
    if (courseId.isEmpty() || date.isEmpty()) co_return;
    co_await confirmAndRun(AppLang::t(QStringLiteral("Cancellare questa e tutte le future?")),
                           QStringLiteral("Tutte le occorrenze future del corso a partire da ") + date +
                               QStringLiteral(" verranno cancellate e gli iscritti notificati."),
                           Request::future, AppLang::t(QStringLiteral("Lezioni future cancellate.")));
}

// Deleting needs the course id alone, so a lesson without a date does not block it.
QCoro::Task<void> CancelLessonSheet::deleteEntireCourse() {
    if (m_busy) co_return;
    if (lesson_rec::idText(m_course.value(L("id"))).isEmpty()) co_return;
    co_await confirmAndRun(AppLang::t(QStringLiteral("Eliminare il corso intero?")),
                           QString::fromUtf8("Verranno rimossi la pianificazione ricorrente e tutte le occorrenze (passate e future). "
                                             "Tutti gli iscritti verranno notificati. Operazione non reversibile."),
                           Request::course, AppLang::t(QStringLiteral("Corso eliminato.")));
}

// Shared path of the three options: confirm, mark busy, send the one request chosen by the enum,
// then report. The texts are taken by value so that the coroutine frame owns them across both
// awaits.
QCoro::Task<void> CancelLessonSheet::confirmAndRun(QString title, QString text, Request request, QString successText) {
    QPointer<CancelLessonSheet> self(this);
    ConfirmDialogOptions options;
    options.danger = true;
    const std::optional<bool> yes = co_await showConfirmDialog(this, title, text, options);
    // Both an empty answer and an explicit no stop here. m_busy is tested again because the
    // callers tested it before the dialog opened, and another action may have started since.
    if (!self || yes != std::optional<bool>(true) || m_busy) co_return;
    setBusy(true);
    // From here on the request works with locals. The sheet may be destroyed during the await, and
    // the copied shared_ptr keeps the service alive until the call returns.
    std::shared_ptr<TrainerService> service = m_service;
    const QString courseId = lesson_rec::idText(m_course.value(L("id")));
    const QString date = lessonText(m_lesson, "date");
    // The fallback 0 is not sent: onlyThis() has already refused a lesson without a valid id, and
    // the other two requests do not use lessonId.
    const qint64 lessonId = course_records::wholeLessonId(m_lesson.value(L("id"))).value_or(0);
    std::function<void()> onDone = m_onDone;
    std::function<void()> onClose = m_onClose;
    QString failure;
    try {
        // A missing service is thrown so that it takes the same path as a failed request and ends
        // in the error toast.
        if (!service) throw std::runtime_error("no service");
        if (request == Request::lesson) co_await service->cancelLesson(lessonId);
        else if (request == Request::future) co_await service->cancelFutureLessons(courseId, date);
        else co_await service->deleteCourse(courseId);
    } catch (...) {
        // The exception is reduced to text here, and the sheet is not touched until the check of
        // self below has passed.
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    // On failure the sheet stays open and its rows are released, so the user can try again or pick
    // another option.
    if (!failure.isEmpty()) {
        showAppToast(this, AppLang::tArgs(QStringLiteral("Operazione fallita: {e}"), {{QStringLiteral("e"), failure}}),
                     ToastOptions::errorIf(true));
        setBusy(false);
        co_return;
    }
    // The toast and the busy reset use the sheet, so they come before onClose(), which may destroy
    // it. After that call just the local onDone is used; reading m_onDone there could read freed
    // memory.
    showAppToast(this, successText);
    setBusy(false);
    if (onClose) onClose();
    if (onDone) onDone();
}

// --- SingleLessonView --------------------------------------------------------------------------------

SingleLessonView::SingleLessonView(core::ProviderContainer& container, QJsonObject lesson, QJsonObject course, Openers openers,
                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_lesson(std::move(lesson)), m_course(std::move(course)), m_openers(std::move(openers)) {
    setObjectName(QStringLiteral("singleLessonView"));
    const AuthState auth = container.read(authProvider);
    // Without a signed-in user the role is empty, which matches neither "owner" nor "staff" in the
    // tests below.
    m_role = auth.user ? auth.user->role : QString();
    m_service = container.read(trainerServiceProvider);
    m_color = colorForCourseType(lesson_rec::courseType(m_course));
    // A missing or null is_owner counts as owned; a value that is present must pass isTrue(). The
    // result is used to decide whether a resubmit is offered.
    const bool owns = !m_course.contains(QStringLiteral("is_owner")) || m_course.value(L("is_owner")).isNull() ||
                      lesson_rec::isTrue(m_course.value(L("is_owner")));
    // Booking is required unless the field is a real boolean false. A missing field, a 0 or the
    // string "false" all leave it required.
    const bool requiresBooking = !m_course.value(L("requires_booking")).isBool() || m_course.value(L("requires_booking")).toBool();
    // The one rule of the course's views (a staff member changes courses only with the area at edit,
    // and has no rights while they load).
    const courses_calendar::CourseAccess access =
        courses_calendar::courseAccess(m_role, staffPermissionsOf(container.read(myStaffPermissionsProvider)), m_course);
    // Decides two things below: the cancel row appears when this is true, and the read-only notice
    // when it is false. The link to the whole course is shown in both cases.
    const bool mayChange = access == courses_calendar::CourseAccess::change;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header, tinted by paintEvent.
    auto* header = new QWidget(this);
    // Kept because sizeHint() measures the header and paintEvent() ends the tint at its height.
    m_header = header;
    header->setObjectName(QStringLiteral("lessonHeader"));
    auto* title = ui::text(titleText(), ui::TextStyle::of(18, 900, text_inks::readableInk(m_color)), header);
    title->setObjectName(QStringLiteral("lessonTitle"));
    title->setWordWrap(true);
    auto* dayLine = ui::text(dayLineText(), ui::TextStyle::of(13, 700, ClientColors::textSecondary()), header);
    dayLine->setObjectName(QStringLiteral("lessonDayLine"));
    auto* close = new AppCloseButton([this] {
        if (m_openers.close) m_openers.close();
    }, QString(), header);
    close->setObjectName(QStringLiteral("lessonClose"));
    auto* texts = ui::vbox({title, ui::gap(4), dayLine});
    // The row is created empty so that the texts can be added with a stretch of 1: they take the
    // free width, and the close button stays at the top when the title wraps.
    auto* headerRow = ui::hbox({});
    headerRow->addLayout(texts, 1);
    headerRow->addWidget(close, 0, Qt::AlignTop);
    header->setLayout(ui::padding(headerRow, 20, 18, 12, 16));
    column->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("lessonBody"));
    // The body follows the viewport's width, so wrapped texts and pills reflow instead of needing
    // the horizontal bar that is switched off below.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* bodyWidget = new QWidget(scroll);
    m_bodyWidget = bodyWidget;
    auto* body = new QVBoxLayout(bodyWidget);
    ui::padding(body, 20, 14, 20, 18);
    ui::spacing(body, 0);

    // The pills.
    auto* pills = new QWidget(bodyWidget);
    pills->setObjectName(QStringLiteral("lessonPills"));
    auto* wrap = new WrapLayout(px(6), px(6), pills);
    const QStringList texts2 = pillTexts();
    // The first text gets the course colour, which relies on pillTexts() putting the course type
    // first.
    for (int i = 0; i < texts2.size(); ++i) wrap->addWidget(new CourseInfoPill(texts2.at(i), i == 0 ? std::optional<QColor>(m_color) : std::nullopt, pills));
    body->addWidget(pills);

    const QString description = lessonText(m_course, "description").trimmed();
    if (!description.isEmpty()) {
        body->addSpacing(px(12));
        auto* d = ui::text(description, ui::TextStyle::of(13, 500, ClientColors::textSecondary()), bodyWidget);
        d->setObjectName(QStringLiteral("lessonDescription"));
        d->setWordWrap(true);
        const QFontMetrics fm(d->font());
        // Limits the description to about three lines: with a line spacing of 17 the limit is 17 *
        // 3 + 2 = 53 pixels. The tooltip carries the full text.
        d->setMaximumHeight(fm.lineSpacing() * 3 + 2);
        d->setToolTip(description);
        body->addWidget(d);
    }
    if (!mayChange) {
        body->addSpacing(px(12));
        body->addWidget(notice(courses_calendar::readOnlyNotice(access), QStringLiteral("lessonReadOnly"), bodyWidget));
    }
    body->addSpacing(px(14));
    body->addWidget(ui::hairline());
    body->addSpacing(px(14));

    // m_count and m_participants are created together in this branch. For a course without booking
    // both stay null, and rebuildParticipants() relies on that to do nothing.
    if (requiresBooking) {
        auto* label = course_views::caption(QStringLiteral("PARTECIPANTI"), bodyWidget);
        m_count = ui::text(QString(), ui::TextStyle::of(13, 800, ClientColors::textPrimary()), bodyWidget);
        m_count->setObjectName(QStringLiteral("lessonCount"));
        body->addLayout(ui::hbox({label, ui::stretch(), m_count}));
        body->addSpacing(px(8));
        auto* participants = new QWidget(bodyWidget);
        m_participants = new QVBoxLayout(participants);
        m_participants->setContentsMargins(0, 0, 0, 0);
        m_participants->setSpacing(0);
        body->addWidget(participants);
    } else {
        body->addWidget(notice(AppLang::t(QString::fromUtf8("Corso libero — nessuna prenotazione richiesta")),
                               QStringLiteral("lessonFreeCourse"), bodyWidget));
    }

    const QString status = lesson_rec::courseStatus(m_course);
    // The review box exists just for a course that is not active, so m_review can be null and is
    // tested before use.
    if (status != QLatin1String("active")) {
        body->addSpacing(px(14));
        CourseReviewBox::Actions actions{[this] { review(true); }, [this] { review(false); }, [this] { resubmit(); }};
        // Resubmitting is for the remaining roles, and then just on a course they own; "owner" and
        // "staff" do not get it.
        const bool canResubmit = m_role != QLatin1String("owner") && m_role != QLatin1String("staff") && owns;
        m_review = new CourseReviewBox(status, lesson_rec::textOf(m_course.value(L("review_note"))), m_role == QLatin1String("owner"),
                                       canResubmit, actions, bodyWidget);
        body->addWidget(m_review);
    }
    if (mayChange) {
        body->addSpacing(px(14));
        body->addWidget(ui::hairline());
        body->addSpacing(px(12));
        auto* cancel = new DangerRow(AppLang::t(QString::fromUtf8("Cancella lezione…")), [this] { openCancelSheet(); }, bodyWidget);
        cancel->setObjectName(QStringLiteral("lessonCancel"));
        body->addWidget(cancel);
    }
    body->addSpacing(px(10));
    auto* manage = new LinkButton(AppLang::t(QStringLiteral("Gestisci corso (tutte le occorrenze)")), [this] {
        // Closing may destroy this view together with m_openers, so openCourse is copied first and
        // run from the copy. The order also means the lesson is closed before the course opens.
        const std::function<void()> open = m_openers.openCourse;
        if (m_openers.close) m_openers.close();
        if (open) open();
    }, bodyWidget);
    manage->setObjectName(QStringLiteral("lessonManageCourse"));
    body->addWidget(manage, 0, Qt::AlignHCenter);
    body->addStretch(1);
    scroll->setWidget(bodyWidget);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);

    // These calls come last because both need the finished layout. loadAttendees() starts at once
    // and, for a lesson without an id, finishes inside this call. It also runs for a course
    // without booking, where the loaded list still supplies the count for the cancellation sheet.
    rebuildParticipants();
    loadAttendees();
}

QSize SingleLessonView::sizeHint() const {
    // As tall as the content at the dialog's width; the placement caps it.
    const int width = px(380);
    // A widget with wrapped text reports its real height only for a given width, so
    // heightForWidth() is preferred. A plain sizeHint() could be measured at another width and
    // give the wrong number of lines.
    const auto heightOf = [width](const QWidget* w) {
        if (!w) return 0;
        return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    };
    return QSize(width, heightOf(m_header) + heightOf(m_bodyWidget) + px(4));
}

QString SingleLessonView::titleText() const {
    QString name = lessonText(m_course, "name");
    if (name.isEmpty()) name = AppLang::t(QStringLiteral("Corso"));
    return name.toUpper();
}

// The end time is added when there is one: "18:00" and "19:00" give "18:00–19:00", while a lesson
// without an end shows the start alone.
QString SingleLessonView::dayLineText() const {
    QString time = lessonStartText(m_lesson);
    const QString end = lessonText(m_lesson, "end_time");
    if (!end.isEmpty()) time += QString::fromUtf8("–") + end;
    return single_lesson::dayLine(lessonText(m_lesson, "date"), time);
}

// The course type must stay first, since the constructor colours the pill at index 0. The other
// pills are left out when their value is missing, so their positions are not fixed.
QStringList SingleLessonView::pillTexts() const {
    QStringList out{single_lesson::typeLabel(lesson_rec::courseType(m_course))};
    const QString trainer = lessonText(m_lesson, "trainer_name").trimmed();
    if (!trainer.isEmpty()) out.append(trainer);
    // The lesson's own room wins over the course's; a name made of spaces counts as missing
    // because it is trimmed before the test.
    QString room = lessonText(m_lesson, "facility_name").trimmed();
    if (room.isEmpty()) room = lessonText(m_course, "facility_name").trimmed();
    if (!room.isEmpty()) out.append(room);
    // The lesson's duration overrides the course's, so a lesson of 45 in a course of 60 shows "45
    // min".
    std::optional<int> minutes = lesson_rec::wholeNumber(m_lesson.value(L("duration")));
    if (!minutes) minutes = lesson_rec::wholeNumber(m_course.value(L("duration")));
    if (minutes) out.append(QString::number(*minutes) + QStringLiteral(" min"));
    // Entries that are not finite numbers are skipped, so [1, "2", 3] yields the days 1 and 3. If
    // nothing usable remains, no weekday pill is added.
    if (m_course.value(L("days_of_week")).isArray()) {
        QList<int> days;
        for (const QJsonValue& v : m_course.value(L("days_of_week")).toArray())
            if (v.isDouble() && std::isfinite(v.toDouble())) days.append(json::clampToInt(v.toDouble()));
        if (!days.isEmpty()) out.append(course_views::weekdaysText(days));
    }
    return out;
}

// A limit set on the lesson overrides the course's. An empty result means that neither has one,
// and the count is then shown without a maximum.
std::optional<int> SingleLessonView::capacity() const {
    if (auto own = lesson_rec::wholeNumber(m_lesson.value(L("max_capacity")))) return own;
    return lesson_rec::wholeNumber(m_course.value(L("max_capacity")));
}

// Attendees on the waiting list are in m_attendees but not in this number, so it can be smaller
// than the number of rows shown. It is 0 until the list has loaded.
int SingleLessonView::takenPlaces() const {
    return int(std::count_if(m_attendees.cbegin(), m_attendees.cend(), single_lesson::holdsPlace));
}

// With 7 places taken and a capacity of 12 this gives "7 / 12"; without a capacity it gives "7".
QString SingleLessonView::countText() const {
    const std::optional<int> cap = capacity();
    return QString::number(takenPlaces()) + (cap ? QStringLiteral(" / ") + QString::number(*cap) : QString());
}

// A capacity below 1 gives no ratio, which avoids dividing by zero and leaves the bar out. With 12
// places, 6 taken give 0.5, and 15 taken are held at 1.0 while countText() still says "15 / 12".
std::optional<double> SingleLessonView::fillRatio() const {
    const std::optional<int> cap = capacity();
    if (!cap || *cap < 1) return std::nullopt;
    return std::clamp(double(takenPlaces()) / *cap, 0.0, 1.0);
}

// Rebuilds the whole section from the current state. After the count and the optional bar it shows
// exactly one of four things: spinner, error, empty notice or attendee rows. The early returns
// keep them apart. m_participants must not be null here; rebuildParticipants() is the entry that
// checks it.
void SingleLessonView::fillParticipants() {
    ui::clear(m_participants);
    m_count->setText(countText());
    QWidget* host = m_participants->parentWidget();
    if (const std::optional<double> ratio = fillRatio()) {
        m_participants->addWidget(new PlacesBar(*ratio, m_color, host));
        m_participants->addSpacing(px(10));
    }
    // Loading is tested first, so whoever sets an error or a list must also clear m_loading, or
    // the spinner stays.
    if (m_loading) {
        m_participants->addWidget(new KitSpinner(18, m_color, 2, host), 0, Qt::AlignLeft);
        return;
    }
    if (m_error) {
        auto* e = ui::text(AppLang::tArgs(QStringLiteral("Impossibile caricare partecipanti: {e}"), {{QStringLiteral("e"), *m_error}}),
                           ui::TextStyle::of(13, 600, ClientColors::danger()), host);
        e->setWordWrap(true);
        e->setObjectName(QStringLiteral("lessonAttendeesError"));
        m_participants->addWidget(e);
        return;
    }
    if (m_attendees.isEmpty()) {
        m_participants->addWidget(notice(AppLang::t(QStringLiteral("Nessun partecipante ha ancora prenotato.")),
                                         QStringLiteral("lessonNoAttendees"), host));
        return;
    }
    for (const QJsonObject& a : m_attendees) m_participants->addWidget(new AttendeeRow(a, host));
}

void SingleLessonView::rebuildParticipants() {
    if (!m_participants) return;
    fillParticipants();
    // The dialog grows with the list (up to its limit), once the new rows
    // are shown: a layout counts them from the next turn of the loop.
    QMetaObject::invokeMethod(this, [this] {
        // Because this is the context object of the queued call, Qt drops the call if the view is
        // destroyed first. The checks skip a view that has no mounted overlay or is hidden by the
        // time the call runs.
        if (OverlayHost* overlay = OverlayHost::of(this); overlay && overlay->isMounted() && isVisible()) overlay->relayout();
    }, Qt::QueuedConnection);
}

// Loads the list once and ends in rebuildParticipants() on each path where the view still exists,
// with either m_error or m_attendees set.
QCoro::Task<void> SingleLessonView::loadAttendees() {
    QPointer<SingleLessonView> self(this);
    const std::optional<qint64> id = course_records::wholeLessonId(m_lesson.value(L("id")));
    // Without a valid id no request is sent; the error text takes the place of the list.
    if (!id) {
        m_error = AppLang::t(QStringLiteral("Lezione senza ID"));
        m_loading = false;
        rebuildParticipants();
        co_return;
    }
    // The local copy keeps the service alive during the await even if the view, which holds the
    // other reference, is destroyed.
    std::shared_ptr<TrainerService> service = m_service;
    QList<QJsonObject> list;
    std::optional<QString> failure;
    try {
        if (!service) throw std::runtime_error("no service");
        const qint64 lessonId = *id;
        list = co_await service->getLessonAttendees(lessonId);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    // The view may have been closed while the request ran. Its members must not be touched before
    // this check, so the result is held in locals until here.
    if (!self) co_return;
    if (failure) m_error = failure;
    else m_attendees = std::move(list);
    // Cleared before the rebuild, since fillParticipants() would otherwise draw the spinner again.
    m_loading = false;
    rebuildParticipants();
}

QCoro::Task<void> SingleLessonView::openCancelSheet() {
    QPointer<SingleLessonView> self(this);
    // The sheet gets copies, so it does not depend on this view staying alive while it is open.
    const QJsonObject lesson = m_lesson;
    const QJsonObject course = m_course;
    const int count = takenPlaces();
    std::shared_ptr<TrainerService> service = m_service;
    // Runs after the sheet has reported success. The view is reached through the QPointer because
    // it may have gone in the meantime, and then nothing is closed or reported.
    std::function<void()> done = [self] {
        if (!self) return;
        // Copied before close(), which may destroy the view and its openers. The card is closed
        // first, so the listener refreshes with the card out of the way.
        const std::function<void()> changed = self->m_openers.changed;
        if (self->m_openers.close) self->m_openers.close();
        if (changed) changed();
    };
    // The sheet's close callback holds its own copy of the route, so it stays usable after this
    // builder has returned.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [lesson, course, count, service, done](const DialogRoute<bool>& route) {
        return new CancelLessonSheet(lesson, course, count, service, done, [route] { route.dismiss(); });
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    // The same 460 that CancelLessonSheet::sizeHint() asks for; change them together.
    options.desktopMaxWidth = 460;
    const QColor background = ClientColors::surface();
    co_await showAppBottomSheet<bool>(this, build, background, options);
}

// m_busy is shared with resubmit(), so a second tap on either action is ignored while one is
// running. It is set before the await, because other events are handled once the coroutine
// suspends.
QCoro::Task<void> SingleLessonView::review(bool approve) {
    if (m_busy) co_return;
    QPointer<SingleLessonView> self(this);
    m_busy = true;
    if (m_review) m_review->setBusy(true);
    std::shared_ptr<TrainerService> service = m_service;
    const QString id = lesson_rec::idText(m_course.value(L("id")));
    const bool ok = co_await runCourseReview(this, service, id, approve);
    if (!self) co_return;
    m_busy = false;
    if (m_review) m_review->setBusy(false);
    // A false result leaves the view open with its buttons released and reports no change.
    if (!ok) co_return;
    // The callback is taken out before close(), as the view may not exist afterwards.
    const std::function<void()> changed = m_openers.changed;
    if (m_openers.close) m_openers.close();
    if (changed) changed();
}

// Follows the same steps as review(): busy flag, await, check of self, release, and on success
// close and then report.
QCoro::Task<void> SingleLessonView::resubmit() {
    if (m_busy) co_return;
    QPointer<SingleLessonView> self(this);
    m_busy = true;
    if (m_review) m_review->setBusy(true);
    std::shared_ptr<TrainerService> service = m_service;
    const QString id = lesson_rec::idText(m_course.value(L("id")));
    const bool ok = co_await runCourseResubmit(this, service, id);
    if (!self) co_return;
    m_busy = false;
    if (m_review) m_review->setBusy(false);
    if (!ok) co_return;
    const std::function<void()> changed = m_openers.changed;
    if (m_openers.close) m_openers.close();
    if (changed) changed();
}

void SingleLessonView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = calendar_paint::beginLogical(p, *this);
    QPainterPath card;
    card.addRoundedRect(box, 20, 20);
    p.fillPath(card, ClientColors::surface());
    // The clip cuts the header tint at the card's rounded corners; without it the rectangle filled
    // below would show square ones.
    p.setClipPath(card);
    // The header's height is in widget pixels, while painting uses logical units, so it is divided
    // by the scale: 120 pixels at a scale of 1.5 become 80.
    const double headerH = m_header ? m_header->height() / WindowMetrics::scale() : 80;
    // The gradient runs from the top left corner to the header's bottom right, fading the course
    // colour from 0.22 to 0.04.
    QLinearGradient tint(box.topLeft(), QPointF(box.right(), box.top() + headerH));
    tint.setColorAt(0, colors::withAlpha(m_color, 0.22));
    tint.setColorAt(1, colors::withAlpha(m_color, 0.04));
    p.fillRect(QRectF(box.left(), box.top(), box.width(), headerH), tint);
    // The outline is centred on the card's edge, so the clip has to be lifted first or it would
    // cut off the outer half of the line.
    p.setClipping(false);
    p.setPen(QPen(ClientColors::border(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(card);
}

// --- presentation ---------------------------------------------------------------------------------------

QCoro::Task<void> showSingleLessonView(QWidget* context, core::ProviderContainer& container, QJsonObject lesson,
                                       QJsonObject course, std::function<void()> openCourse, std::function<void()> changed) {
    // Without an overlay host nothing is created and the coroutine ends at once; neither callback
    // runs.
    OverlayHost* host = dialog_detail::hostFor(context);
    if (!host) co_return;
    // The close callback is needed to build the view, but the route exists only after the view is
    // presented. Both share this pointer: it is empty at first, which makes an early close do
    // nothing, and is filled by presentModal(). As a QPointer it also becomes null when the route
    // is destroyed.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    SingleLessonView::Openers openers{std::move(openCourse), std::move(changed), [route] {
                                          if (*route) (*route)->close();
                                      }};
    auto* view = new SingleLessonView(container, std::move(lesson), std::move(course), std::move(openers));
    dialog_detail::ModalPresentation how;
    how.dim = QColor(0, 0, 0, 204);  // black 80 %
    how.barrierDismissible = true;
    how.placement = [](const QRect& area, QWidget* w) {
        // Leaves a margin of at least 12 on each side of a narrow window: at scale 1, an area 360
        // wide gives min(380, 336) = 336.
        const int width = std::min(px(380), area.width() - px(24));
        // The card is as tall as its content up to 85 % of the area, so in 800 it stops at 680 and
        // the body scrolls. The hint is read on each call, which is how a relayout picks up newly
        // loaded attendees.
        const int height = std::min(w->sizeHint().height(), int(area.height() * 0.85));
        QRect r(0, 0, width, height);
        r.moveCenter(area.center());
        return r;
    };
    *route = dialog_detail::presentModal(host, view, how);
    if (!*route) co_return;
    // Keeps the caller waiting until the route ends. The container is held by reference, so it has
    // to outlive the view.
    co_await (*route)->result();
}
