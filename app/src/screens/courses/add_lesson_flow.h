#pragma once
// An extra lesson on a free hour of the courses calendar. A tap on the week
// grid opens the time-slot sheet of that day and whole hour: the lessons
// running then (each opens its lesson view) and, for a viewer who may
// change courses (no add action: none), "Aggiungi lezione". Adding
// picks one of the courses ("Per quale corso?", skipped when there is only
// one) and confirms date, time and duration in the schedule-lesson modal,
// which asks the backend for one lesson of that course.

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>

class AppActionButton;
class DayDetailLessonRow;
class LibraryInputField;
class QLabel;
class QVBoxLayout;

namespace add_lesson {
// "HH:MM" (further parts ignored) as minutes of the day; none for a text
// without two whole numbers before and after the first ":".
std::optional<int> parseHhmmMinute(const std::optional<QString>& text);
// The lessons running during the hour from the minute (start before its
// end, end after the minute; touching lessons do not count), both times readable.
QList<QJsonObject> overlappingLessons(const QList<QJsonObject>& dayLessons, int minute);
// The schedule request: the date and time as typed, the duration's whole
// number (60 when it reads as none).
QJsonObject scheduleBody(const QString& date, const QString& time, const QString& duration);
}  // namespace add_lesson

class TimeSlotSheet : public QWidget {
    Q_OBJECT
public:
    using OpenLesson = std::function<void(const QJsonObject& course, const QJsonObject& lesson)>;
    TimeSlotSheet(QDate day, int startMinute, QList<QJsonObject> dayLessons, QHash<QString, QJsonObject> courses,
                  OpenLesson openLesson, std::function<void(int minute)> addLesson, std::function<void()> onClose,
                  QWidget* parent = nullptr);
    int minute() const { return m_minute; }
    QString timeLabel() const;
    QString dayLabel() const;
    QList<DayDetailLessonRow*> rows() const;
    bool showsNoLesson() const;
    void setMinute(int minute);
    QSize sizeHint() const override;
    QCoro::Task<void> pickTime();

private:
    void rebuild();

    QDate m_day;
    int m_minute;
    QList<QJsonObject> m_lessons;
    QHash<QString, QJsonObject> m_courses;
    OpenLesson m_openLesson;
    std::function<void(int)> m_addLesson;
    QLabel* m_time = nullptr;
    QVBoxLayout* m_list = nullptr;
};

// "Per quale corso?": one row per course in its type colour.
class CoursePickerSheet : public QWidget {
    Q_OBJECT
public:
    CoursePickerSheet(QList<QJsonObject> courses, std::function<void(const QJsonObject&)> onPick, std::function<void()> onClose,
                      QWidget* parent = nullptr);
    QStringList names() const;
    QSize sizeHint() const override;
};

class ScheduleLessonModal : public QWidget {
    Q_OBJECT
public:
    // The submit action makes the request and throws when it fails.
    using Submit = std::function<QCoro::Task<void>(QJsonObject body)>;
    ScheduleLessonModal(QJsonObject course, Submit submit, const QString& date, const QString& time, std::function<void()> onDone,
                        QWidget* parent = nullptr);
    LibraryInputField* dateField() const { return m_date; }
    LibraryInputField* timeField() const { return m_time; }
    LibraryInputField* durationField() const { return m_duration; }
    bool isSaving() const { return m_saving; }
    QString titleText() const;
    QCoro::Task<void> submit();
    QSize sizeHint() const override;

private:
    QJsonObject m_course;
    Submit m_submit;
    std::function<void()> m_onDone;
    bool m_saving = false;
    LibraryInputField* m_date;
    LibraryInputField* m_time;
    LibraryInputField* m_duration;
    AppActionButton* m_button;
    QWidget* m_spinner;
};

// What the time-slot sheet was closed with: a lesson to open, or the hour
// to add a lesson at.
struct TimeSlotChoice {
    struct Open {
        QJsonObject course;
        QJsonObject lesson;
    };
    struct Add {
        int minute = 0;
    };
    std::variant<Open, Add> what;
};

// The sheet at the whole hour of `minute` over the day's lessons; none when
// closed. "Aggiungi lezione" only when `mayAdd` (the viewer may change courses).
QCoro::Task<std::optional<TimeSlotChoice>> showTimeSlotSheet(QWidget* context, QDate day, int minute, QList<QJsonObject> dayLessons,
                                                              QHash<QString, QJsonObject> courses, bool mayAdd);
// The chosen course; none when closed.
QCoro::Task<std::optional<QJsonObject>> showCoursePicker(QWidget* context, QList<QJsonObject> courses);
// True when a lesson was scheduled.
QCoro::Task<bool> showScheduleLessonModal(QWidget* context, QJsonObject course, QString date, QString time,
                                          ScheduleLessonModal::Submit submit);
