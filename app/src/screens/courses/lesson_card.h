#pragma once
// One lesson in a course's lesson list: its date, time, engagement stars
// and attendees, done or not. An open lesson's time is changed to another
// whole hour by a tap on its text, "Completa" records engagement,
// participants and notes, and the trash icon deletes it; each goes straight
// to the server and then runs the change callback. A completed lesson is
// green, keeps its time and offers only the deletion. A card that is not
// editable (a course the viewer may not change) shows the lesson only: no
// control, and its actions do nothing.

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class AppActionButton;
class LibraryInputField;
class QLabel;
class TrainerService;

namespace lesson_card {
// "10:00 - **** - 12 partecipanti": the parts that apply, joined by " - ".
QString detailLine(const QJsonObject& lesson);
// The hour the time editor opens at: the number before the first ":" of
// the lesson's "time", 9 when there is none.
int initialHour(const QString& time);
}  // namespace lesson_card

class LessonCard : public QWidget {
    Q_OBJECT
public:
    LessonCard(QJsonObject lesson, QColor courseColor, std::shared_ptr<TrainerService> service,
               std::function<void()> onChanged, bool editable, QWidget* parent = nullptr);
    const QJsonObject& lesson() const { return m_lesson; }
    bool isCompleted() const;
    bool editable() const { return m_editable; }

    // The card's actions, as its controls run them.
    QCoro::Task<void> editTime();
    QCoro::Task<void> deleteLesson();
    QCoro::Task<void> showComplete();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QJsonObject m_lesson;
    QColor m_color;
    std::shared_ptr<TrainerService> m_service;
    std::function<void()> m_onChanged;
    bool m_editable;
    QWidget* m_text = nullptr;
    bool m_busy = false;
};

// The completion form of a lesson: engagement 1 to 5 (3 at first),
// participants and notes (both optional). "COMPLETA" sends them; a refusal
// shows "Errore: {e}" and keeps what was typed.
class LessonCompleteSheet : public QWidget {
    Q_OBJECT
public:
    LessonCompleteSheet(qint64 lessonId, std::shared_ptr<TrainerService> service, std::function<void()> onDone,
                        QWidget* parent = nullptr);
    int engagement() const { return m_engagement; }
    void setEngagement(int level);
    QCoro::Task<void> submit();

private:
    void refreshTiles();

    qint64 m_lessonId;
    std::shared_ptr<TrainerService> m_service;
    std::function<void()> m_onDone;
    int m_engagement = 3;
    bool m_saving = false;
    QList<QWidget*> m_tiles;
    LibraryInputField* m_attendees;
    LibraryInputField* m_notes;
    AppActionButton* m_submit;
};
