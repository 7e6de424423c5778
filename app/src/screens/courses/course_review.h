#pragma once
// The owner's approval of the courses trainers create, and the trainer's
// resubmission of a refused one. A course is "active" (approved; also
// when it says nothing), "pending" (waiting for the owner) or anything else
// (not approved, with the owner's reason in "review_note").
//
// - runCourseReview: approves at once, or asks the reason of a refusal
//   (askCourseRejectNote; an empty reason goes as null) and refuses; a
//   toast says how it went. runCourseResubmit sends a refused course back.
// - CourseReviewBox: the approval state inside the course and lesson views,
//   with the buttons the viewer may press.
// - PendingCoursesSheet: the owner's list of courses waiting, opened from
//   the calendar's banner; each decided course leaves it, and it closes
//   when none is left.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class AppActionButton;
class QLabel;
class QVBoxLayout;
class TrainerService;

// True when the decision was stored; false when the reason dialog was
// cancelled (nothing sent) or the request failed ("Errore, riprova").
QCoro::Task<bool> runCourseReview(QWidget* context, std::shared_ptr<TrainerService> service, QString courseId, bool approve);
// The reason of a refusal, trimmed; none when cancelled or dismissed.
QCoro::Task<std::optional<QString>> askCourseRejectNote(QWidget* context);
// True when the course went back to the owner.
QCoro::Task<bool> runCourseResubmit(QWidget* context, std::shared_ptr<TrainerService> service, QString courseId);

class CourseReviewBox : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> approve;
        std::function<void()> reject;
        std::function<void()> resubmit;
    };
    CourseReviewBox(const QString& status, const std::optional<QString>& reviewNote, bool canApprove, bool canResubmit,
                    Actions actions, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    bool pending() const { return m_pending; }
    QString titleText() const;
    QString bodyText() const;
    // The buttons shown now ("Approva", "Non approvare", "Rimanda al titolare").
    QStringList buttonLabels() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuildActions();

    bool m_pending;
    QString m_body;
    bool m_canApprove;
    bool m_canResubmit;
    Actions m_actions;
    bool m_busy = false;
    QWidget* m_actionsRow = nullptr;
};

// "Lun, Mer, Ven" from a course's weekdays, in the interface language.
QString courseWeekdaysText(const QJsonObject& course);

class PendingCoursesSheet : public QWidget {
    Q_OBJECT
public:
    PendingCoursesSheet(QList<QJsonObject> courses, std::shared_ptr<TrainerService> service, std::function<void()> onChanged,
                        std::function<void()> onClose, QWidget* parent = nullptr);
    const QList<QJsonObject>& courses() const { return m_courses; }
    std::optional<QString> busyId() const { return m_busyId; }
    QSize sizeHint() const override;
    QCoro::Task<void> decide(QJsonObject course, bool approve);

private:
    void rebuild();

    QList<QJsonObject> m_courses;
    std::shared_ptr<TrainerService> m_service;
    std::function<void()> m_onChanged;
    std::function<void()> m_onClose;
    std::optional<QString> m_busyId;
    QVBoxLayout* m_rows = nullptr;
};

// Shows the sheet; ends when it closes.
QCoro::Task<void> showPendingCoursesSheet(QWidget* context, QList<QJsonObject> courses, std::shared_ptr<TrainerService> service,
                                          std::function<void()> onChanged);
