/*
 * Shows one course with its schedule, approval state, playlists, exercises and lessons. The
 * constructor builds a fixed header and a scrolling body from the course's JSON; later only the
 * lesson rows are rebuilt, by loadLessons() fetching and rebuildLessons() drawing. Closing,
 * editing and news of a change leave through the Actions callbacks, which showCourseDetailSheet()
 * ties to the sheet's route. The sheet can go away while a request runs, so the coroutines hold a
 * QPointer to it and test that after waiting, before they touch a member.
 */
#include "screens/courses/course_detail_sheet.h"

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/course_icons.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "models/course_records.h"
#include "screens/courses/course_form_controls.h"
#include "screens/courses/course_review.h"
#include "screens/courses/course_view_parts.h"
#include "screens/courses/lesson_card.h"
#include "screens/courses/live_class_view.h"
#include "services/trainer_service.h"
#include "utils/course_music.h"
#include "utils/date_format_pref.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/calendar_paint.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;
namespace lesson_rec = course_records;

const QColor kDetailGreen = QColor::fromRgba(0xFF22C55E);
const QColor kDetailSpotify = QColor::fromRgba(0xFF1DB954);
const QColor kDetailYoutube = QColor::fromRgba(0xFFFF0000);
const QColor kDetailUpload = QColor::fromRgba(0xFFA78BFA);

// A missing field or one that is not an array gives an empty list, and its section is then left
// out. An entry that is not an object becomes an empty object and keeps its place, so the
// positions of the others do not shift.
QList<QJsonObject> detailMaps(const QJsonValue& value) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : value.toArray()) out.append(v.toObject());
    return out;
}

// Works out the type from the stored type and the custom icon and label. The constructor calls it
// once and shares the result, so the badge, the exercise numbers and the header's tint agree.
CourseType detailTypeOf(const QJsonObject& course) {
    return courseTypeOf(lesson_rec::textOf(course.value(L("course_type"))), lesson_rec::textOf(course.value(L("custom_type_icon"))),
                        lesson_rec::textOf(course.value(L("custom_type_label"))));
}

// The course type's icon in white on a square of its gradient.
class TypeBadge : public QWidget {
public:
    TypeBadge(CourseType type, QWidget* parent) : QWidget(parent), m_type(std::move(type)) { setFixedSize(px(48), px(48)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = calendar_paint::beginLogical(p, *this);
        // The gradient runs from corner to corner of the square, not along one side.
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, m_type.color);
        g.setColorAt(1, m_type.gradientEnd);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(box, 14, 14);
        CourseTypeIcon::paintType(p, QRectF(box.center().x() - 12, box.center().y() - 12, 24, 24), m_type, Qt::white);
    }

private:
    CourseType m_type;
};

// A playlist: the service's square, the title over the service, an arrow out.
class PlaylistLinkRow : public KitPressable {
public:
    PlaylistLinkRow(const QJsonObject& link, std::function<void()> onTap, QWidget* parent) : KitPressable(parent) {
        setOnPressed(std::move(onTap));
        const QString type = course_music::linkType(link);
        // Tested before the service type: an uploaded track takes its name from audioRowName() and
        // ignores the link's type.
        if (course_music::isUploadedAudio(link)) {
            m_title = course_music::audioRowName(link);
            m_caption = QStringLiteral("MP3");
            m_icon = QStringLiteral("music-note");
            m_color = kDetailUpload;
        } else {
            m_title = lesson_rec::textOf(link.value(L("title"))).value_or(QString()).trimmed();
            // Reached for a missing title and, thanks to the trimming, for one made of blanks, so
            // the row and its accessible name are not left empty.
            if (m_title.isEmpty()) m_title = QStringLiteral("Playlist");
            const bool spotify = type == QLatin1String("spotify");
            // A service other than these two gets an empty caption, which paintEvent() takes as
            // the sign to centre the title alone.
            m_caption = spotify ? QStringLiteral("Spotify") : (type == QLatin1String("youtube") ? QStringLiteral("YouTube") : QString());
            m_icon = spotify ? QStringLiteral("music-note-beamed") : QStringLiteral("play-fill");
            m_color = spotify ? kDetailSpotify : kDetailYoutube;
        }
        setAccessibleName(m_title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QString title() const { return m_title; }
    QSize sizeHint() const override { return QSize(px(360), px(52)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = calendar_paint::beginLogical(p, *this);
        p.setPen(Qt::NoPen);
        p.setBrush(isHovered() ? ClientColors::fg(0.06) : ClientColors::fg(0.03));
        p.drawRoundedRect(box, 12, 12);
        const QRectF square(box.left() + 8, box.center().y() - 17, 34, 34);
        p.setBrush(colors::withAlpha(m_color, 0.15));
        p.drawRoundedRect(square, 9, 9);
        course_views::paintSetIcon(p, square.adjusted(9, 9, -9, -9), m_icon, m_color);
        const double x = square.right() + 12;
        // Keeps 34 free on the right for the arrow, which is 12 wide, starts 24 from the edge and
        // so has a gap of 10 before it. A row 360 wide has its text at 54 and 272 for it.
        const double w = box.right() - 34 - x;
        // With a caption the two lines run from 17 above the middle to 17 below it; a lone title
        // of 18 starts 9 above and is centred.
        calendar_paint::drawLine(p, QRectF(x, box.center().y() - (m_caption.isEmpty() ? 9 : 17), w, 18), m_title,
                                 calendar_paint::font(14, 800), ClientColors::textPrimary());
        if (!m_caption.isEmpty())
            calendar_paint::drawLine(p, QRectF(x, box.center().y() + 2, w, 15), m_caption, calendar_paint::font(12, 600),
                                     ClientColors::textSecondary());
        course_views::paintSetIcon(p, QRectF(box.right() - 24, box.center().y() - 6, 12, 12), QStringLiteral("box-arrow-up-right"),
                                   ClientColors::textSecondary());
    }
    // The same radius as the row's background, so the focus ring follows its corners.
    double focusRingRadius() const override { return 12; }

private:
    QString m_title;
    QString m_caption;
    QString m_icon;
    QColor m_color;
};

// An exercise of the sequence: its position on a badge of the type colour, the name.
class ExerciseLine : public QWidget {
public:
    ExerciseLine(int position, const QString& name, QColor color, QWidget* parent)
        : QWidget(parent), m_position(position), m_name(name), m_color(std::move(color)) {
        // exerciseNames() finds the lines by this object name and casts them without a check, so
        // no other kind of widget in the sheet may carry it.
        setObjectName(QStringLiteral("detailExercise"));
        setAccessibleName(name);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QString name() const { return m_name; }
    QSize sizeHint() const override { return QSize(px(320), px(34)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = calendar_paint::beginLogical(p, *this);
        const QRectF badge(box.left(), box.center().y() - 12, 24, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(m_color, 0.16));
        p.drawRoundedRect(badge, 7, 7);
        calendar_paint::drawLine(p, badge, QString::number(m_position), calendar_paint::font(12, 900), m_color, Qt::AlignCenter);
        calendar_paint::drawLine(p, QRectF(badge.right() + 10, box.top(), box.right() - badge.right() - 10, box.height()), m_name,
                                 calendar_paint::font(14, 600), ClientColors::textPrimary(), Qt::AlignLeft | Qt::AlignVCenter);
    }

private:
    int m_position;
    QString m_name;
    QColor m_color;
};

// The back arrow of the sheet's header.
class BackArrow : public KitPressable {
public:
    BackArrow(std::function<void()> onTap, QWidget* parent) : KitPressable(parent) {
        setOnPressed(std::move(onTap));
        setFixedSize(px(36), px(36));
        setAccessibleName(AppLang::t(QStringLiteral("Indietro")));
        // Taken from the accessible name, so the tooltip and a screen reader give the same
        // translated word.
        setToolTip(accessibleName());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = calendar_paint::beginLogical(p, *this);
        p.setPen(Qt::NoPen);
        p.setBrush(isHovered() ? ClientColors::fg(0.10) : ClientColors::fg(0.05));
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        course_views::paintSetIcon(p, QRectF(box.center().x() - 8, box.center().y() - 8, 16, 16), QStringLiteral("arrow-left"),
                                   ClientColors::textPrimary());
    }
};

QWidget* detailDivider() { return ui::hairline(QStringLiteral("detailDivider")); }

}  // namespace

namespace course_detail {

// Joins weekdays, time slot with duration, and end date, leaving out what the course lacks. The
// caller takes an empty answer as "no schedule line".
QString scheduleLine(const QJsonObject& course) {
    QList<int> days;
    const QJsonValue list = course.value(L("days_of_week"));
    // A non-empty list of days wins. Otherwise a single numeric day is wrapped in an object of its
    // own, so that courseDaysOfWeek() does not see the empty list beside it. With neither, the
    // days stay empty.
    if (list.isArray() && !list.toArray().isEmpty()) days = lesson_rec::courseDaysOfWeek(course);
    else if (course.value(L("day_of_week")).isDouble()) days = lesson_rec::courseDaysOfWeek(QJsonObject{{"day_of_week", course.value(L("day_of_week"))}});
    const QString daysText = course_views::weekdaysText(days);
    const QString slot = lesson_rec::textOf(course.value(L("time_slot"))).value_or(QString());
    // An end date alone says nothing about when the course takes place, so without days and slot
    // the answer is empty even if there is one.
    if (daysText.isEmpty() && slot.isEmpty()) return {};
    QString line = daysText;
    if (!slot.isEmpty()) {
        // A missing duration counts as 60 minutes: the slot 18:30 alone adds " - 18:30 (60 min)".
        const int minutes = lesson_rec::wholeNumber(course.value(L("duration"))).value_or(60);
        line += QStringLiteral(" - ") + slot + QStringLiteral(" (") + QString::number(minutes) + QStringLiteral(" min)");
    }
    const QString end = lesson_rec::textOf(course.value(L("recurrence_end_date"))).value_or(QString());
    if (!end.isEmpty())
        line += QString::fromUtf8(" · ") + AppLang::tArgs(QStringLiteral("fino al {d}"), {{QStringLiteral("d"), formatIsoDate(end)}});
    return line;
}

}  // namespace course_detail

CourseDetailSheet::CourseDetailSheet(QJsonObject course, std::shared_ptr<TrainerService> service, QString role, Actions actions,
                                     QWidget* parent)
    : QWidget(parent), m_course(std::move(course)), m_service(std::move(service)), m_role(std::move(role)), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("courseDetailSheet"));
    const CourseType type = detailTypeOf(m_course);
    // Set before the body is built, since the exercise lines and the lesson rows take m_color
    // while they are created.
    m_color = type.color;
    m_colorEnd = type.gradientEnd;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The fixed header.
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("detailHeader"));
    auto* back = new BackArrow([this] {
        // The callbacks in Actions may be empty, so they are tested before use; calling an empty
        // std::function throws.
        if (m_actions.close) m_actions.close();
    }, m_header);
    back->setObjectName(QStringLiteral("detailBack"));
    // The name appears twice: here it stays in view while the body scrolls, and in the body it is
    // larger and wraps, so a long one can be read in full.
    auto* headerName = ui::text(lesson_rec::textOf(m_course.value(L("name"))).value_or(QString()),
                                ui::TextStyle::of(16, 900, ClientColors::textPrimary()), m_header);
    headerName->setObjectName(QStringLiteral("detailHeaderName"));
    auto* headerColumn = ui::vbox({});
    headerColumn->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
    headerColumn->addSpacing(px(8));
    headerColumn->addLayout(ui::hbox({back, ui::gap(10), headerName, ui::stretch()}));
    m_header->setLayout(ui::padding(headerColumn, 16, 8, 16, 12));
    column->addWidget(m_header);

    auto* bodyWidget = new QWidget(this);
    auto* body = new QVBoxLayout(bodyWidget);
    ui::padding(body, 20, 16, 20, 24);
    ui::spacing(body, 0);

    // Type, name and schedule.
    auto* name = ui::text(lesson_rec::textOf(m_course.value(L("name"))).value_or(QString()), ui::TextStyle::of(20, 900, ClientColors::textPrimary()),
                          bodyWidget);
    name->setObjectName(QStringLiteral("detailName"));
    name->setWordWrap(true);
    auto* titles = ui::vbox({name});
    const QString schedule = course_detail::scheduleLine(m_course);
    if (!schedule.isEmpty()) {
        auto* line = ui::text(schedule, ui::TextStyle::of(13, 600, ClientColors::textSecondary()), bodyWidget);
        line->setObjectName(QStringLiteral("detailSchedule"));
        line->setWordWrap(true);
        ui::add(titles, {ui::gap(3), line});
    }
    auto* top = ui::hbox({new TypeBadge(type, bodyWidget), ui::gap(14)});
    // The stretch gives the titles the width beside the badge, which the wrapping name and
    // schedule need.
    top->addLayout(titles, 1);
    body->addLayout(top);

    const QString description = lesson_rec::textOf(m_course.value(L("description"))).value_or(QString());
    if (!description.isEmpty()) {
        body->addSpacing(px(14));
        auto* d = ui::text(description, ui::TextStyle::of(14, 500, ClientColors::textSecondary()), bodyWidget);
        d->setObjectName(QStringLiteral("detailDescription"));
        d->setWordWrap(true);
        body->addWidget(d);
    }
    const QString status = lesson_rec::courseStatus(m_course);
    // An active course has no review box, so m_review must be tested before use elsewhere.
    if (status != QLatin1String("active")) {
        body->addSpacing(px(14));
        // The local variable hides the method of the same name, hence this->review. The tasks
        // these calls return are dropped; a QCoro coroutine starts at once and runs on without its
        // Task.
        CourseReviewBox::Actions review{[this] { this->review(true); }, [this] { this->review(false); }, [this] { resubmit(); }};
        // The two flags are not opposites: an owner sets the first, a role that is neither owner
        // nor staff sets the second, and for staff both are false.
        m_review = new CourseReviewBox(status, lesson_rec::textOf(m_course.value(L("review_note"))), m_role == QLatin1String("owner"),
                                       m_role != QLatin1String("owner") && m_role != QLatin1String("staff"), review, bodyWidget);
        body->addWidget(m_review);
    }
    body->addSpacing(px(16));
    if (mayChange()) {
        auto* start = new CourseTintButton(AppLang::t(QStringLiteral("Inizia Lezione")), QStringLiteral("play-fill"), kDetailGreen,
                                           [this] { startLiveClass(); }, bodyWidget);
        start->setObjectName(QStringLiteral("detailStartLive"));
        auto* buttons = ui::hbox({start});
        // The button depends on the callback being there; showCourseDetailSheet() leaves it empty
        // when the access does not allow changes.
        if (m_actions.edit) {
            auto* edit = new CourseTintButton(AppLang::t(QStringLiteral("Modifica")), QStringLiteral("pencil"),
                                              ClientColors::textSecondary(), [this] { m_actions.edit(); }, bodyWidget);
            edit->setObjectName(QStringLiteral("detailEdit"));
            ui::add(buttons, {ui::gap(10), edit});
        }
        body->addLayout(buttons);
    } else {
        // Read-only: the reason instead of the actions.
        auto* notice = ui::text(courses_calendar::readOnlyNotice(m_actions.access),
                                ui::TextStyle::of(13, 600, ClientColors::textSecondary()), bodyWidget);
        notice->setObjectName(QStringLiteral("detailReadOnly"));
        notice->setWordWrap(true);
        body->addWidget(notice);
    }

    const QList<QJsonObject> links = detailMaps(m_course.value(L("music_links")));
    // The divider and caption belong to the section, so a course without playlists shows no empty
    // heading; the exercises below follow the same rule.
    if (!links.isEmpty()) {
        body->addSpacing(px(18));
        body->addWidget(detailDivider());
        body->addSpacing(px(14));
        body->addWidget(course_views::caption(QStringLiteral("PLAYLISTS"), bodyWidget));
        body->addSpacing(px(8));
        for (const QJsonObject& link : links) {
            const QString url = lesson_rec::textOf(link.value(L("url"))).value_or(QString());
            // The address is captured by value because the row outlives this loop and the links it
            // runs over.
            auto* row = new PlaylistLinkRow(link, [this, url] { course_views::openMusicLink(this, url); }, bodyWidget);
            // playlistTitles() relies on this name for its cast, so it belongs on PlaylistLinkRow
            // widgets alone.
            row->setObjectName(QStringLiteral("detailPlaylist"));
            body->addWidget(row);
            body->addSpacing(px(6));
        }
    }
    const QList<QJsonObject> exercises = detailMaps(m_course.value(L("exercises")));
    if (!exercises.isEmpty()) {
        body->addSpacing(px(14));
        body->addWidget(detailDivider());
        body->addSpacing(px(14));
        body->addWidget(course_views::caption(QStringLiteral("ESERCIZI (") + QString::number(exercises.size()) + QLatin1Char(')'), bodyWidget));
        body->addSpacing(px(6));
        // Positions are shown from 1 while the list counts from 0. An exercise without a name
        // keeps its number and shows an empty text.
        for (int i = 0; i < exercises.size(); ++i)
            body->addWidget(new ExerciseLine(i + 1, lesson_rec::textOf(exercises.at(i).value(L("name"))).value_or(QString()), m_color, bodyWidget));
    }
    body->addSpacing(px(14));
    body->addWidget(detailDivider());
    body->addSpacing(px(14));
    body->addWidget(course_views::caption(QStringLiteral("LEZIONI"), bodyWidget));
    body->addSpacing(px(8));
    // The lesson rows get a widget and layout of their own, so rebuildLessons() can empty it
    // without touching the rest of the body.
    auto* lessonsBox = new QWidget(bodyWidget);
    m_lessonRows = new QVBoxLayout(lessonsBox);
    m_lessonRows->setContentsMargins(0, 0, 0, 0);
    ui::spacing(m_lessonRows, 8);
    body->addWidget(lessonsBox);
    body->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("detailBody"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(bodyWidget);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);

    // 90 % of the window's height.
    const QWidget* window = parent ? parent->window() : nullptr;
    // A window 1000 high asks for 900. With no parent to measure, 800 is assumed, which gives 720.
    const double windowHeight = window ? WindowMetrics::logicalSize(window).height() : 800;
    setMinimumHeight(px(windowHeight * 0.90));
    setMinimumWidth(px(360));
    // Fills the section before the request starts, so it is not blank while loadLessons() waits.
    // Without a service nothing is awaited, and loadLessons() draws the section a second time
    // before the constructor returns.
    rebuildLessons();
    loadLessons();
}

// Raises the preferred width to at least 580; the 0 leaves the height as the layout gives it.
QSize CourseDetailSheet::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(px(580), 0)); }

QStringList CourseDetailSheet::playlistTitles() const {
    QStringList out;
    // PlaylistLinkRow has no Q_OBJECT, so findChildren() cannot search for it by type. The search
    // goes by base class and object name, and the cast rests on that name.
    for (const KitPressable* row : findChildren<KitPressable*>(QStringLiteral("detailPlaylist")))
        out.append(static_cast<const PlaylistLinkRow*>(row)->title());
    return out;
}

QStringList CourseDetailSheet::exerciseNames() const {
    QStringList out;
    // Works as in playlistTitles(): ExerciseLine has no Q_OBJECT either, so the name stands in for
    // the type.
    for (const QWidget* row : findChildren<QWidget*>(QStringLiteral("detailExercise"))) out.append(static_cast<const ExerciseLine*>(row)->name());
    return out;
}

void CourseDetailSheet::rebuildLessons() {
    // The rows are emptied first in every case, so a spinner or an empty note from the last state
    // does not stay beside the cards.
    ui::clear(m_lessonRows);
    QWidget* host = m_lessonRows->parentWidget();
    // Loading is tested before emptiness; the other way round, a list still on its way would be
    // announced as no lessons.
    if (m_loading) {
        m_lessonRows->addWidget(new KitSpinner(18, m_color, 2, host), 0, Qt::AlignLeft);
        return;
    }
    if (m_lessons.isEmpty()) {
        auto* none = ui::text(AppLang::t(QStringLiteral("Nessuna lezione programmata")), ui::TextStyle::of(13, 600, ClientColors::textSecondary()), host);
        none->setObjectName(QStringLiteral("detailNoLessons"));
        m_lessonRows->addWidget(none);
        return;
    }
    // The cards keep their callback for later, so it holds a guarded pointer and not a bare one to
    // the sheet.
    QPointer<CourseDetailSheet> self(this);
    for (const QJsonObject& lesson : m_lessons)
        m_lessonRows->addWidget(new LessonCard(lesson, m_color, m_service, [self] {
            if (!self) return;
            // Copied before the reload, because loadLessons() may rebuild the rows and with them
            // remove the card that owns this closure; after that call only the local copy is used.
            const std::function<void()> changed = self->m_actions.changed;
            self->loadLessons();
            if (changed) changed();
        }, mayChange(), host));
}

// Fetches the course's lessons and redraws them. A reload does not set m_loading, so the cards on
// show stay until the answer is there.
QCoro::Task<void> CourseDetailSheet::loadLessons() {
    QPointer<CourseDetailSheet> self(this);
    // This copy keeps the service alive through the wait, even if the sheet and its own pointer go
    // away.
    std::shared_ptr<TrainerService> service = m_service;
    const QString id = lesson_rec::idText(m_course.value(L("id")));
    QList<QJsonObject> lessons;
    // Tells an empty answer from a failed request: the first replaces m_lessons with an empty
    // list, the second leaves it untouched.
    bool ok = false;
    try {
        if (service) {
            lessons = co_await service->getCourseLessons(id);
            ok = true;
        }
    } catch (...) {
        // The list stays as it was; reopening the sheet asks again.
    }
    // No member may be read between the wait and this test, since the sheet may have been closed
    // and deleted meanwhile.
    if (!self) co_return;
    if (ok) m_lessons = std::move(lessons);
    // Cleared after a failure as well, otherwise the spinner would turn for ever.
    m_loading = false;
    rebuildLessons();
}

// Sends the owner's decision and, if it went through, closes the sheet and reports the change.
// After a failure or a cancelled step the sheet stays open and its buttons work again.
QCoro::Task<void> CourseDetailSheet::review(bool approve) {
    // m_busy is shared with resubmit(), so a second press, or the other action, is ignored while
    // one request runs.
    if (m_busy) co_return;
    QPointer<CourseDetailSheet> self(this);
    m_busy = true;
    if (m_review) m_review->setBusy(true);
    std::shared_ptr<TrainerService> service = m_service;
    const QString id = lesson_rec::idText(m_course.value(L("id")));
    const bool ok = co_await runCourseReview(this, service, id, approve);
    if (!self) co_return;
    m_busy = false;
    if (m_review) m_review->setBusy(false);
    if (!ok) co_return;
    // Closing may destroy the sheet together with m_actions, so the callback is copied out first
    // and called from the local copy.
    const std::function<void()> changed = m_actions.changed;
    if (m_actions.close) m_actions.close();
    if (changed) changed();
}

// Follows the same steps as review(): lock, wait, test that the sheet is still there, unlock, then
// close and report on success alone. A change to the order in one belongs in the other.
QCoro::Task<void> CourseDetailSheet::resubmit() {
    if (m_busy) co_return;
    QPointer<CourseDetailSheet> self(this);
    m_busy = true;
    if (m_review) m_review->setBusy(true);
    std::shared_ptr<TrainerService> service = m_service;
    const QString id = lesson_rec::idText(m_course.value(L("id")));
    const bool ok = co_await runCourseResubmit(this, service, id);
    if (!self) co_return;
    m_busy = false;
    if (m_review) m_review->setBusy(false);
    if (!ok) co_return;
    // Copied for the same reason as in review(): m_actions may be gone once close() has run.
    const std::function<void()> changed = m_actions.changed;
    if (m_actions.close) m_actions.close();
    if (changed) changed();
}

void CourseDetailSheet::startLiveClass() {
    // Tested again here although the button is not built without this right, so the rule also
    // holds for a call from elsewhere.
    if (!mayChange()) return;
    // The sheet closes first; the class opens over the window it was in.
    const QPointer<QWidget> anchor(window());
    // Window and course are taken before close(), after which the sheet's members may be gone. The
    // window is held by a QPointer because it can disappear as well; then no class is opened.
    const QJsonObject course = m_course;
    if (m_actions.close) m_actions.close();
    if (anchor) showLiveClass(anchor, course);
}

void CourseDetailSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = calendar_paint::beginLogical(p, *this);
    // The sheet's surface draws the card; the header's tint follows its corners.
    QPainterPath card;
    card.addRoundedRect(box.adjusted(-0.5, -0.5, 0.5, 0.5), 24, 24);
    p.setClipPath(card);
    // The header's height is in widget pixels and the painter works in logical units, hence the
    // division: 100 pixels at a scale of 1.25 are 80 units. The 70 stands in if there is no
    // header.
    const double headerH = m_header ? m_header->height() / WindowMetrics::scale() : 70;
    // Slants from the top left corner to the header's bottom right, so the first colour fades into
    // the second within the header and does not reach the body.
    QLinearGradient tint(box.topLeft(), QPointF(box.right(), box.top() + headerH));
    tint.setColorAt(0, colors::withAlpha(m_color, 0.20));
    tint.setColorAt(1, colors::withAlpha(m_colorEnd, 0.08));
    p.fillRect(QRectF(box.left(), box.top(), box.width(), headerH), tint);
}

// Shows the sheet and ends when it has closed. The parameters are taken by value because the
// coroutine still needs them after the wait.
QCoro::Task<void> showCourseDetailSheet(QWidget* context, QJsonObject course, std::shared_ptr<TrainerService> service, QString role,
                                        courses_calendar::CourseAccess access, std::function<void()> changed,
                                        std::function<void()> edit) {
    // The closures hold copies of what they capture, so a plain bool would be set in a copy; the
    // shared one is seen here after the wait.
    auto editChosen = std::make_shared<bool>(false);
    // Emptying the callback at the start settles both uses: no edit button is built, and the call
    // at the end is skipped.
    if (access != courses_calendar::CourseAccess::change) edit = {};
    std::function<QWidget*(const DialogRoute<bool>&)> build = [course, service, role, access, changed, edit, editChosen,
                                                               context](const DialogRoute<bool>& route) {
        CourseDetailSheet::Actions actions;
        actions.changed = changed;
        actions.access = access;
        if (edit)
            actions.edit = [route, editChosen] {
                *editChosen = true;
                route.dismiss();
            };
        actions.close = [route] { route.dismiss(); };
        return new CourseDetailSheet(course, service, role, actions, context);
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    options.desktopMaxWidth = 600;
    const QColor background = ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, build, background, options);
    // Runs after the sheet has closed, so the form does not open on top of it. Going back leaves
    // the flag false and nothing follows.
    if (*editChosen && edit) edit();
}
