#pragma once
// The group-course lessons of one day, opened from a day of the courses
// calendar's month: the day with its number of lessons, then one card per
// lesson (time, course, approval state, trainer, room and places). Choosing
// a lesson whose course is known hands copies of the course and the lesson
// back; the time-slot sheet of the add-lesson flow shows the same cards.

#include "widgets/app_button.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

// "Lunedì 3 marzo": the weekday in the current language, the month always
// in Italian and lower case.
QString courseDayHeaderLabel(const QDate& day);

// One lesson card: a bar in the course colour, start over end ("--:--" when
// missing), the name, "Da approvare" or "Rifiutato", and trainer, room and
// "{e} / {c} iscritti" joined by " · ".
// A lesson of the day: pressed like a button (a click, Enter or Space, a
// screen reader's press), named by its course and start; it paints its own
// focus (the border in the primary colour).
class DayDetailLessonRow : public KitPressable {
    Q_OBJECT
public:
    DayDetailLessonRow(const QJsonObject& lesson, std::function<void()> onTap, QWidget* parent = nullptr);
    QString nameText() const { return m_name; }
    QString timeText() const { return m_start + QLatin1Char('-') + m_end; }
    QString statusText() const { return m_status; }
    QString detailText() const { return m_detail; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool paintsOwnFocusRing() const override { return true; }

private:
    QColor m_color;
    QString m_start;
    QString m_end;
    QString m_name;
    QString m_status;
    QColor m_statusColor;
    QString m_detail;
};

class CourseDaySheet : public QWidget {
    Q_OBJECT
public:
    using OpenLesson = std::function<void(const QJsonObject& course, const QJsonObject& lesson)>;
    CourseDaySheet(const QDate& day, QList<QJsonObject> lessons, QHash<QString, QJsonObject> courses,
                   OpenLesson openLesson, std::function<void()> onClose, QWidget* parent = nullptr);
    QString titleText() const;
    QString subtitleText() const;
    QList<DayDetailLessonRow*> rows() const;

private:
    void choose(int index);

    QDate m_day;
    QList<QJsonObject> m_lessons;
    QHash<QString, QJsonObject> m_courses;
    OpenLesson m_openLesson;
};

// Shows the sheet (centred on the desktop, at most 480 wide); answers the
// chosen (course, lesson), none when it was closed.
QCoro::Task<std::optional<std::pair<QJsonObject, QJsonObject>>> showCourseDaySheet(
    QWidget* context, QDate day, QList<QJsonObject> lessons, QHash<QString, QJsonObject> courses);
