// The lesson and course surfaces the courses calendar opens until their full
// sheets arrive: a lesson's summary ("SingleLessonView") with the way to its
// course's lessons, and the course's lesson list ("CourseDetailSheet") of
// lesson cards to complete, move to another hour or delete.

#include "config/client_colors.h"
#include "config/course_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/course_records.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "screens/page_registry.h"
#include "screens/trainer/lesson_card.h"
#include "screens/trainer/trainer_courses_screen.h"
#include "providers/auth_provider.h"
#include "providers/auth_notifier.h"
#include "widgets/overlay_route.h"
#include "services/trainer_service.h"
#include "utils/date_format_pref.h"
#include "widgets/app_button.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"
#include "widgets/surface_openers.h"

#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;
namespace lesson_rec = course_records;

// The lessons of one course as lesson cards, reloaded after every change.
class CourseLessonsView : public QWidget {
public:
    // Builds the fixed frame once (title bar, scroll area, empty row column) and leaves the rows
    // to load(). The opener is not stored in a member: it only decides whether the edit action
    // exists and travels inside that button's lambda.
    CourseLessonsView(core::ProviderContainer& container, QJsonObject course, QPointer<TrainerCoursesScreen> opener,
                      QWidget* parent = nullptr)
        : QWidget(parent), m_container(container), m_course(std::move(course)) {
        setObjectName(QStringLiteral("courseLessonsView"));
        m_service = container.read(trainerServiceProvider);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QList<QWidget*> actions;
        // Without an opener there is no screen to show the course form, so the action is left out
        // even for users who may edit.
        if (opener && mayEdit(container, m_course)) {
            // "Modifica": this sheet closes and the screen opens the course form.
            const QJsonObject edited = m_course;
            auto* edit = new AppActionButton(AppLang::t(QStringLiteral("Modifica")), [this, opener, edited] {
                const QPointer<TrainerCoursesScreen> screen = opener;  // the lambda goes with this sheet
                const QJsonObject chosen = edited;
                // From here on only the two local copies may be used, because popping the route
                // can destroy this sheet, the button and the captured values. The screen is tested
                // afterwards since the QPointer turns null if it has gone too.
                OverlayRoute::pop(this);
                if (screen) screen->openEditCourseModal(chosen);
            }, AppActionVariant::neutral, this);
            edit->setObjectName(QStringLiteral("courseEdit"));
            actions.append(edit);
        }
        column->addWidget(new AppModuleBar(lesson_rec::courseName(m_course), AppLang::t(QStringLiteral("Lezioni del corso")), actions, {}, this));
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto* list = new QWidget(scroll);
        m_rows = new QVBoxLayout(list);
        ui::padding(m_rows, 16, 12, 16, 20);
        ui::spacing(m_rows, 8);
        // The list already has its layout when it is handed over; QScrollArea needs that order to
        // show and size a widget whose rows are added later.
        scroll->setWidget(list);
        scroll->setMinimumHeight(px(420));
        column->addWidget(scroll, 1);
        setMinimumWidth(px(440));
        // Must stay after m_rows is set: the coroutine starts at once and clears and fills that
        // layout before its first suspension.
        load();
    }

private:
    // Owners and staff edit any course of the gym, a trainer the own ones.
    static bool mayEdit(core::ProviderContainer& container, const QJsonObject& course) {
        // With nobody signed in the role is an empty string, so only the course's own is_owner
        // flag can still grant editing. A role of "trainer" passes with that flag set and fails
        // without it, while "owner" and "staff" pass whatever the flag says.
        const AuthState auth = container.read(authProvider);
        const QString role = auth.user ? auth.user->role : QString();
        return role == QLatin1String("owner") || role == QLatin1String("staff") || lesson_rec::isTrue(course.value(L("is_owner")));
    }

    QCoro::Task<void> load() {
        // The sheet can be closed while the request is pending, so the coroutine keeps a guarded
        // pointer and checks it before touching any member again.
        QPointer<CourseLessonsView> self(this);
        ui::clear(m_rows);
        auto* loading = ui::text(AppLang::t(QString::fromUtf8("Caricamento…")), ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
        m_rows->addWidget(loading);
        QList<QJsonObject> lessons;
        // Separates a failed load from a course with no lessons. It stays false when the service
        // is null or the request throws, and both end in the error text rather than the empty one.
        bool ok = false;
        try {
            if (m_service) {
                lessons = co_await m_service->getCourseLessons(lesson_rec::idText(m_course.value(L("id"))));
                ok = true;
            }
        } catch (...) {
        }
        // Success and swallowed exceptions both pass through here; m_rows dies with the widget, so
        // this test has to come before the second clear.
        if (!self) co_return;
        // Removes the loading text. Nothing suspends between this clear and the end, so
        // overlapping reloads cannot mix their rows: the last one to finish replaces what is
        // there.
        ui::clear(m_rows);
        if (!ok || lessons.isEmpty()) {
            auto* empty = ui::text(ok ? AppLang::t(QStringLiteral("Nessuna lezione in programma."))
                                      : AppLang::t(QStringLiteral("Impossibile caricare le lezioni.")),
                                   ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
            empty->setObjectName(QStringLiteral("courseLessonsEmpty"));
            m_rows->addWidget(empty);
            m_rows->addStretch(1);
            co_return;
        }
        const QColor color = colorForCourseType(lesson_rec::courseType(m_course));
        // Cards keep the order the service returned. Reaching this loop means ok is true, so
        // m_service is not null here.
        for (const QJsonObject& lesson : lessons)
            m_rows->addWidget(new LessonCard(lesson, color, m_service, [self] {
                // A card may report its change after the sheet has closed, in which case there is
                // nothing left to refresh.
                if (!self) return;
                self->m_container.invalidate(trainerCorsiBundleProvider);
                self->m_container.invalidate(trainerCoursesProvider);
                // This list comes straight from the service and not from the two invalidated
                // providers, so it has to be fetched again separately.
                self->load();
            }));
        m_rows->addStretch(1);
    }

    // Held by reference, so the container must outlive this widget.
    core::ProviderContainer& m_container;
    QJsonObject m_course;
    std::shared_ptr<TrainerService> m_service;
    QVBoxLayout* m_rows;
};

// A lesson's summary: its course, day and time, trainer, room and places.
QWidget* singleLessonView(core::ProviderContainer& container, const QJsonObject& lesson, const QJsonObject& course,
                          const QVariant& opener) {
    // Created without a parent; the caller takes ownership of the returned view.
    auto* view = new QWidget();
    view->setObjectName(QStringLiteral("singleLessonView"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A missing time becomes a placeholder on its own side: a start of 18:00 with no end reads
    // "18:00 – --:--".
    const QString time = lesson_rec::lessonStart(lesson).value_or(QStringLiteral("--:--")) + QString::fromUtf8(" – ") +
                         lesson_rec::lessonEnd(lesson).value_or(QStringLiteral("--:--"));
    column->addWidget(new AppModuleBar(lesson_rec::lessonCourseName(lesson),
                                       formatIsoDate(lesson_rec::textOf(lesson.value(L("date")))) + QStringLiteral(" · ") + time, {}, {},
                                       view));
    auto* body = new QVBoxLayout();
    ui::padding(body, 20, 16, 20, 20);
    ui::spacing(body, 8);
    const QColor color = colorForCourseType(lesson_rec::lessonCourseType(lesson, course));
    const auto line = [&](const QString& label, const QString& value) {
        // Blank or whitespace-only values drop the whole row, so a label never stands alone.
        if (value.trimmed().isEmpty()) return;
        auto* row = ui::hbox({ui::text(label, ui::TextStyle::of(13, 600, ClientColors::textSecondary())), ui::gap(8),
                              ui::text(value, ui::TextStyle::of(13, 800, ClientColors::textPrimary())), ui::stretch()});
        body->addLayout(row);
    };
    line(AppLang::t(QStringLiteral("Trainer")), lesson_rec::textOf(lesson.value(L("trainer_name"))).value_or(QString()));
    line(AppLang::t(QStringLiteral("Sala")), lesson_rec::textOf(lesson.value(L("facility_name"))).value_or(QString()));
    // The limit is shown whenever one is present, even zero: 8 participants with a capacity of 12
    // read "8 / 12", and without a capacity just "8".
    const std::optional<int> capacity = lesson_rec::lessonCapacity(lesson);
    line(AppLang::t(QStringLiteral("Iscritti")),
         QString::number(lesson_rec::lessonParticipants(lesson)) + (capacity ? QStringLiteral(" / ") + QString::number(*capacity) : QString()));
    body->addSpacing(px(8));
    core::ProviderContainer* c = &container;
    QPointer<QWidget> guard(view);
    auto* lessons = new AppActionButton(
        AppLang::t(QStringLiteral("Lezioni del corso")),
        [c, course, guard, opener] {
            if (guard)
                showSurfaceSheet(guard, *c, QStringLiteral("CourseDetailSheet"), lesson_rec::courseName(course),
                                 {{QStringLiteral("course"), course.toVariantMap()}, {QStringLiteral("opener"), opener}});
        },
        AppActionVariant::primary, view);
    lessons->setObjectName(QStringLiteral("singleLessonCourseLessons"));
    lessons->setIcon(std::nullopt);
    body->addWidget(lessons);
    Q_UNUSED(color);
    // Adding the filled layout here also makes view the parent of the widgets placed in it.
    column->addLayout(body);
    view->setMinimumWidth(px(420));
    return view;
}

// The constant exists for its initialiser, which registers both pages during static
// initialisation. The builders create widgets only when called, as no QWidget may exist before the
// application object.
const bool kCourseLessonSurfacesRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("SingleLessonView"), [](const PageArgs& args) -> QWidget* {
        // An absent argument turns into an empty object, so the view still opens, with
        // placeholders.
        return singleLessonView(args.container, QJsonObject::fromVariantMap(args.values.value(QStringLiteral("lesson")).toMap()),
                                QJsonObject::fromVariantMap(args.values.value(QStringLiteral("course")).toMap()),
                                args.values.value(QStringLiteral("opener")));
    });
    PageRegistry::registerPage(QStringLiteral("CourseDetailSheet"), [](const PageArgs& args) -> QWidget* {
        // The cast gives null when the opener is absent or is not a TrainerCoursesScreen; the
        // sheet then simply has no edit action.
        return new CourseLessonsView(args.container,
                                     QJsonObject::fromVariantMap(args.values.value(QStringLiteral("course")).toMap()),
                                     qobject_cast<TrainerCoursesScreen*>(args.values.value(QStringLiteral("opener")).value<QObject*>()));
    });
    return true;
}();

}  // namespace
