#pragma once
// One group course of the courses screen, reached from a lesson's "Gestisci
// corso (tutte le occorrenze)": its type, name and weekly schedule, the
// description, the approval state, the playlists, the exercise sequence and
// its lessons as lesson cards. From here the trainer starts the live class
// or edits the course; the owner approves or refuses a waiting course and
// the trainer sends a refused one back. A course the viewer may not change
// (courses_calendar::courseAccess) says so and offers nothing that changes
// it: no live class, no "Modifica", lessons without their time, completion
// and deletion.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "screens/courses/courses_calendar_model.h"

class CourseReviewBox;
class QVBoxLayout;
class TrainerService;

namespace course_detail {
// "Lun, Mer - 18:30 (45 min) · fino al 30/06/2026"; empty without days and time.
QString scheduleLine(const QJsonObject& course);
}  // namespace course_detail

class CourseDetailSheet : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> changed;  // the calendar reloads
        std::function<void()> edit;     // null: no "Modifica"
        std::function<void()> close;
        // What the viewer may do with the course (read-only unless told).
        courses_calendar::CourseAccess access = courses_calendar::CourseAccess::viewOnly;
    };
    CourseDetailSheet(QJsonObject course, std::shared_ptr<TrainerService> service, QString role, Actions actions,
                      QWidget* parent = nullptr);

    bool loadingLessons() const { return m_loading; }
    bool mayChange() const { return m_actions.access == courses_calendar::CourseAccess::change; }
    const QList<QJsonObject>& lessons() const { return m_lessons; }
    CourseReviewBox* reviewBox() const { return m_review; }
    QStringList playlistTitles() const;
    QStringList exerciseNames() const;
    QSize sizeHint() const override;

    QCoro::Task<void> loadLessons();
    QCoro::Task<void> review(bool approve);
    QCoro::Task<void> resubmit();
    void startLiveClass();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuildLessons();

    QJsonObject m_course;
    std::shared_ptr<TrainerService> m_service;
    QString m_role;
    Actions m_actions;
    QColor m_color;
    QColor m_colorEnd;
    QList<QJsonObject> m_lessons;
    bool m_loading = true;
    bool m_busy = false;
    CourseReviewBox* m_review = nullptr;
    QVBoxLayout* m_lessonRows = nullptr;
    QWidget* m_header = nullptr;
};

// Shows the sheet; ends when it closes. `edit` (when set) runs after the sheet closed.
QCoro::Task<void> showCourseDetailSheet(QWidget* context, QJsonObject course, std::shared_ptr<TrainerService> service, QString role,
                                        courses_calendar::CourseAccess access, std::function<void()> changed,
                                        std::function<void()> edit);
