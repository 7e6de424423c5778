#pragma once
// One exercise of a workout in a dialog: video, name, the prescription
// (sets, reps, rest, or minutes for a timed one), tags, description and
// numbered steps. Read-only it explains; editable it renames the exercise
// for the workout, changes its prescription with steppers and a reps field,
// can replace the video through a callback and answers the edits on
// "Applica". A caller may also offer "Salva nei miei esercizi".

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class AppActionButton;

struct ExerciseDetailEditResult {
    QString name;
    int sets = 3;
    QString reps;
    int rest = 60;
    int durationMin = 20;
};

struct ExerciseDetailDialogOptions {
    std::optional<QColor> accent;
    bool editable = false;
    bool alreadySaved = false;
    // Answers true when the exercise was saved.
    std::function<QCoro::Task<bool>()> onSave;
    // Given the current name and the view to anchor a menu on: the new video URL, or none.
    std::function<QCoro::Task<std::optional<QString>>(QString name, QWidget* anchor)> onReplaceVideo;
};

QCoro::Task<std::optional<ExerciseDetailEditResult>> showExerciseDetailDialog(QWidget* view, QJsonObject exercise,
                                                                             ExerciseDetailDialogOptions options = {});

class ExerciseDetailDialog : public QWidget {
    Q_OBJECT
public:
    ExerciseDetailDialog(QJsonObject exercise, ExerciseDetailDialogOptions options,
                         std::function<void(std::optional<ExerciseDetailEditResult>)> onDone, QWidget* parent = nullptr);
    ~ExerciseDetailDialog() override;

    // "4 serie × 8-10 rep · 90s riposo": the read-only summary (empty without parts).
    static QString summaryOf(const QJsonObject& exercise);
    // The muscle, difficulty and type tags (type left out when it repeats the muscle).
    static QStringList tagsOf(const QJsonObject& exercise);
    // The steps as texts, trimmed, empty ones dropped.
    static QStringList stepsOf(const QJsonObject& exercise);

    int sets() const { return m_sets; }
    int rest() const { return m_rest; }
    int durationMin() const { return m_durationMin; }
    QString videoUrl() const { return m_videoUrl; }
    bool saved() const { return m_saved; }
    ExerciseDetailEditResult result() const;
    void apply();
    QCoro::Task<void> save();
    QCoro::Task<void> replaceVideo();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    QWidget* stepper(const QString& label, const QString& text, int value, int step, int low, int high,
                     const std::function<void(int)>& set, const QString& name);

    QJsonObject m_exercise;
    ExerciseDetailDialogOptions m_options;
    std::function<void(std::optional<ExerciseDetailEditResult>)> m_onDone;
    QColor m_accent;
    int m_sets = 3;
    int m_rest = 60;
    int m_durationMin = 20;
    QString m_videoUrl;
    bool m_replacing = false;
    bool m_saving = false;
    bool m_saved = false;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_reps = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
};
