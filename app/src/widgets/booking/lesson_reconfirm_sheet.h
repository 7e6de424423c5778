#pragma once
// One group lesson the trainer moved or cancelled, as the enrolled client
// sees it: what changed (the day and time before and now), whether the
// client is still enrolled, and the actions: confirm the presence when the
// backend waits for it, give up the place, or decide later. The sheet reads
// the lesson again on every open, so the backend's answer decides the
// buttons. Opened from a tapped "lesson_moved" push, the notification list
// and the course day sheet.

#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QVBoxLayout;

namespace lesson_reconfirm {

// "Giovedì 5 mar" / "Thursday 5 Mar"; a text that is not an ISO date as it came.
QString humanDate(const QString& isoDate);

// What the sheet makes of the lesson and the notification's data.
struct Facts {
    QString day;      // the lesson's "date", else the data's "date"
    QString time;     // "start_time", else the data's "time"
    QString oldDay;   // the data's "old_date"
    QString oldTime;  // the data's "old_time"
    bool cancelled = false;
    bool enrolled = false;
    bool pending = false;  // enrolled and "reconfirm_pending"
    bool canAct = false;   // enrolled and not cancelled
    bool moved = false;    // an old day, and the day or the time differs
};
Facts factsOf(const QJsonObject& lesson, const QJsonObject& data);

}  // namespace lesson_reconfirm

class LessonReconfirmSheet : public QWidget {
    Q_OBJECT
public:
    LessonReconfirmSheet(core::ProviderContainer& container, qint64 lessonId, QJsonObject data, QWidget* parent = nullptr);

    bool loading() const { return m_loading; }
    bool failed() const { return m_error; }
    bool busy() const { return m_busy; }
    std::optional<QJsonObject> lesson() const { return m_lesson; }

    QSize sizeHint() const override;

    QCoro::Task<void> _load();
    QCoro::Task<void> _confirm();
    QCoro::Task<void> _cancel();

private:
    void _refreshProviders();
    void rebuild();
    QWidget* _content();
    void close();

    core::ProviderContainer& m_container;
    qint64 m_lessonId;
    QJsonObject m_data;
    std::optional<QJsonObject> m_lesson;
    bool m_loading = true;
    bool m_error = false;
    std::exception_ptr m_failure;  // the failed read, for its words
    bool m_busy = false;
    QVBoxLayout* m_column = nullptr;
};

// Shows the sheet for a lesson and the data of its notification (keys
// "date", "time", "old_date", "old_time"); ends when it closes.
QCoro::Task<void> showLessonReconfirmSheet(QWidget* context, core::ProviderContainer& container, QJsonObject data,
                                           qint64 lessonId);
