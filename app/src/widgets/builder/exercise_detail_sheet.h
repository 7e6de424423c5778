#pragma once
// The professional's full view of one catalogue exercise, as a sheet:
// name and muscle group, the video, type / difficulty / duration chips, the
// actions (edit, report, delete an own exercise), description and steps.
// "Modifica" opens "Modifica esercizio"; a save goes to the backend and the
// catalogue reloads. Also the dialog reporting a wrong execution.

#include <QJsonObject>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

// Opens the sheet and returns at once.
void showExerciseDetail(QWidget* view, core::ProviderContainer& container, QJsonObject exercise);
// "Segnala esecuzione scorretta": a required description, sent with the
// exercise's id (when it has one), name and the source "Libreria".
void showReportExecutionSheet(QWidget* view, core::ProviderContainer& container, QJsonObject exercise);

// The body "Modifica esercizio" sends, from the texts of its fields.
struct ExerciseEditTexts {
    QString name, muscle, description, videoUrl, durationText, stepsText, type, difficulty;
};
QJsonObject exerciseEditBody(const ExerciseEditTexts& texts);

class ExerciseDetailSheet : public QWidget {
    Q_OBJECT
public:
    // narrow: the window is under 600 px wide (a drag handle on top instead of the close button).
    ExerciseDetailSheet(core::ProviderContainer& container, QJsonObject exercise, std::function<void()> onClose,
                        bool narrow = false, QWidget* parent = nullptr);
    const QJsonObject& exercise() const { return m_exercise; }
    void merge(const QJsonObject& fields);
    QCoro::Task<void> changeVideo(QWidget* anchor, std::optional<QPoint> at);
    QCoro::Task<void> showEditModal();
    void rebuild();
    // A clip was started and has not failed (the placeholder otherwise).
    bool videoReady() const { return m_videoReady; }
    bool isNarrow() const { return m_narrow; }

private:
    core::ProviderContainer& m_container;
    QJsonObject m_exercise;
    std::function<void()> m_onClose;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    bool m_narrow = false;
    bool m_videoReady = false;
    QSet<QString> m_videoFailed;  // clips that could not play: the placeholder stands in
};
