#pragma once
// One lesson of a group course, opened from the courses calendar in a
// centred dialog: the course, day and time, type, trainer, room, length and
// weekdays, the description, the people who booked it with their state,
// and the course's approval state. The course's own trainer (and the
// gym's managers) cancel the lesson, this and every later lesson, or the
// whole course through the cancellation sheet; everyone can open the
// course's detail sheet.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "widgets/app_button.h"

class CourseReviewBox;
class QLabel;
class QVBoxLayout;
class TrainerService;

namespace core {
class ProviderContainer;
}

namespace single_lesson {
// "Lunedì 5 Gen · 18:00–19:00"; the date text as it stands when it does not read.
QString dayLine(const QString& date, const QString& time);
// "strength" → "Strength", "functional_training" → "Functional Training".
QString typeLabel(const std::optional<QString>& courseType);
// The participant's state: "presente", "assente", "da confermare",
// "confermata", "in lista d'attesa" or "attiva".
QString attendeeStatusLabel(const QJsonObject& attendee);
// Whether the participant holds a place (the waiting list does not).
bool holdsPlace(const QJsonObject& attendee);
}  // namespace single_lesson

// One participant: a round picture or initial, the name, the state.
class AttendeeRow : public QWidget {
    Q_OBJECT
public:
    explicit AttendeeRow(const QJsonObject& attendee, QWidget* parent = nullptr);
    QString nameText() const { return m_name; }
    QString statusText() const { return m_status; }

private:
    QString m_name;
    QString m_status;
};

// One choice of the cancellation sheet: icon, bold title over the
// subtitle, an arrow; red for the destructive one; at half opacity and
// inert while busy.
class CancelOptionRow : public KitPressable {
    Q_OBJECT
public:
    CancelOptionRow(const QString& title, const QString& subtitle, const QString& icon, bool destructive,
                    std::function<void()> onTap, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isActive() const override { return !m_busy && hasPressAction(); }
    double shownOpacity() const override { return m_busy ? 0.5 : 1.0; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    double focusRingRadius() const override { return 14; }

private:
    QString m_title;
    QString m_subtitle;
    QString m_icon;
    bool m_destructive;
    bool m_busy = false;
};

class CancelLessonSheet : public QWidget {
    Q_OBJECT
public:
    CancelLessonSheet(QJsonObject lesson, QJsonObject course, int attendeeCount, std::shared_ptr<TrainerService> service,
                      std::function<void()> onDone, std::function<void()> onClose, QWidget* parent = nullptr);
    bool isBusy() const { return m_busy; }
    QList<CancelOptionRow*> options() const { return m_options; }
    QString subtitleText() const;
    QSize sizeHint() const override;

    QCoro::Task<void> onlyThis();
    QCoro::Task<void> thisAndFuture();
    QCoro::Task<void> deleteEntireCourse();

private:
    enum class Request { lesson, future, course };
    QCoro::Task<void> confirmAndRun(QString title, QString text, Request request, QString successText);
    void setBusy(bool busy);

    QJsonObject m_lesson;
    QJsonObject m_course;
    int m_attendeeCount;
    std::shared_ptr<TrainerService> m_service;
    std::function<void()> m_onDone;
    std::function<void()> m_onClose;
    bool m_busy = false;
    QList<CancelOptionRow*> m_options;
    QWidget* m_spinner = nullptr;
};

class SingleLessonView : public QWidget {
    Q_OBJECT
public:
    struct Openers {
        std::function<void()> openCourse;  // after the view closed
        std::function<void()> changed;     // the calendar reloads
        std::function<void()> close;       // closes the view
    };
    SingleLessonView(core::ProviderContainer& container, QJsonObject lesson, QJsonObject course, Openers openers,
                     QWidget* parent = nullptr);

    bool loadingAttendees() const { return m_loading; }
    const QList<QJsonObject>& attendees() const { return m_attendees; }
    std::optional<QString> attendeesError() const { return m_error; }
    QString titleText() const;
    QString dayLineText() const;
    QStringList pillTexts() const;
    // "3 / 12": the places taken, with the capacity when it is known.
    QString countText() const;
    std::optional<double> fillRatio() const;
    CourseReviewBox* reviewBox() const { return m_review; }

    QCoro::Task<void> openCancelSheet();
    QCoro::Task<void> review(bool approve);
    QCoro::Task<void> resubmit();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> loadAttendees();
    void rebuildParticipants();
    void fillParticipants();
    int takenPlaces() const;
    std::optional<int> capacity() const;

    core::ProviderContainer& m_container;
    QJsonObject m_lesson;
    QJsonObject m_course;
    Openers m_openers;
    QString m_role;
    QColor m_color;
    std::shared_ptr<TrainerService> m_service;
    QList<QJsonObject> m_attendees;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_busy = false;
    QWidget* m_header = nullptr;
    QWidget* m_bodyWidget = nullptr;
    QVBoxLayout* m_participants = nullptr;
    QLabel* m_count = nullptr;
    QWidget* m_bar = nullptr;
    CourseReviewBox* m_review = nullptr;
};

// Opens the lesson in a centred dialog over a dark barrier; a click outside
// closes it. Ends when it is closed.
QCoro::Task<void> showSingleLessonView(QWidget* context, core::ProviderContainer& container, QJsonObject lesson,
                                       QJsonObject course, std::function<void()> openCourse, std::function<void()> changed);
