#pragma once
// The client's week page "La tua settimana": the coming seven days of the
// training schedule as day sections (workout or rest, today, done), each
// unfolding to its exercises. A long press (or a right click) on a day opens
// the replace sheet, which puts another of the client's workouts on that
// day or makes it a rest day. The change shows at once, is sent to the
// backend and is taken back when the backend refuses it.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
class ClockTimer;
}
class QScrollArea;
class QVBoxLayout;

// Pushes a new week page on the root navigator and returns at once.
void showWeekSchedule(QWidget* context, core::ProviderContainer& container);

// "7 mar" of "2025-03-07" (Italian month names in both languages).
QString weekShortDate(const std::optional<QString>& date);
// "4 × 8-10", "12", "3 serie" or empty, from an exercise's "sets" and "reps".
QString weekRepsLabel(const QJsonObject& exercise);
// "<n> esercizio" / "<n> esercizi".
QString weekExerciseCount(qsizetype count);

class WeekSchedulePage : public QWidget {
    Q_OBJECT
public:
    explicit WeekSchedulePage(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~WeekSchedulePage() override;

    // "loading", "error", "empty" or "days".
    QString shownState() const { return m_state; }
    const QList<QJsonObject>& days() const { return m_days; }

    // Loads the week again (pull, "Riprova", after a change).
    QCoro::Task<void> _reload();
    // The replace flow for one day.
    QCoro::Task<void> _openReplaceSheet(QJsonObject day);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLoading();
    // A failed read; the failure words a time-out as such.
    void showError(std::exception_ptr failure = nullptr);
    void showDays();
    void setBody(QWidget* body);

    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    QVBoxLayout* m_bodyBox;
    QWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    QList<QJsonObject> m_days;
    QString m_state;
    quint64 m_generation = 0;
    bool m_changing = false;
    double m_pull = 0;
};
