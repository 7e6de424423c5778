#pragma once
// One exercise of the workout builder as an editable card: drag handle,
// group letter, thumbnail with its video badge, name and muscle, the sets,
// repetitions or minutes and rest pills, the timed / repetitions switch and
// the remove button shown while hovered; below, the video preview while open.
// The card edits its entry in place and is the drop-before target of it.

#include "models/workout_builder.h"

#include <QColor>
#include <QJsonObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class BuilderMetricPill;
class ExerciseVideoView;
namespace core {
class ClockTimer;
}
namespace builder_paint {
class MotionValue;
}
class QLabel;
class QHBoxLayout;

// The colour of an exercise by its muscle text.
QColor muscleAccent(const QString& muscle);

class BuilderExerciseCard : public QWidget {
    Q_OBJECT
public:
    // What the video menu answers: the exercise's updated fields, or none.
    using VideoFlow = std::function<QCoro::Task<std::optional<QJsonObject>>(QWidget* anchor, std::optional<QPoint> at,
                                                                            QJsonObject exercise)>;
    struct Callbacks {
        std::function<void()> onRemove;
        std::function<void()> onChanged;                             // redraws the builder
        std::function<void(const QJsonObject&)> onDropBefore;        // a payload dropped on this card
        std::function<void(const QJsonObject&)> onDropOwn;           // this card's own drag dropped on it
        VideoFlow videoFlow;
    };
    BuilderExerciseCard(WorkoutBuilderModel& model, const QString& localKey, std::optional<QString> letter,
                        std::optional<QColor> groupColor, Callbacks callbacks, QWidget* parent = nullptr);

    QString localKey() const { return m_key; }
    BuilderExercise* entry() const;
    bool isExpanded() const { return m_expanded; }
    bool showsInsertionBar() const { return m_insertHover; }
    BuilderMetricPill* setsPill() const { return m_setsPill; }
    BuilderMetricPill* repsPill() const { return m_repsPill; }
    BuilderMetricPill* restPill() const { return m_restPill; }
    QWidget* removeButton() const { return m_remove; }
    QWidget* modeSwitch() const { return m_mode; }
    QWidget* thumbnail() const { return m_thumb; }
    QWidget* dragHandle() const { return m_handle; }
    ExerciseVideoView* thumbnailVideo() const { return m_thumbVideo; }
    QWidget* preview() const { return m_preview; }
    bool isPressed() const { return m_pressed; }
    // The drawn state of the motions: the card's scale (0.97 pressed), the
    // remove button's and the insertion bar's opacity.
    double pressScale() const;
    double removeOpacity() const;
    double insertionBarOpacity() const;

    // A tap on the thumbnail: the preview with a video, else the video menu.
    void toggleExpand();
    QCoro::Task<void> videoMenu(QWidget* anchor, std::optional<QPoint> at);
    // The payload a drop on this card would pass on (none: refused).
    static bool acceptsPayload(const QJsonObject& payload, const QString& ownKey);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildPills();
    void refreshThumb();
    void startDrag();
    void setPressed(bool pressed);
    void setInsertHover(bool on);

    WorkoutBuilderModel& m_model;
    QString m_key;
    std::optional<QString> m_letter;
    QColor m_groupColor;
    Callbacks m_cb;
    bool m_hover = false;
    bool m_pressed = false;
    bool m_expanded = false;
    bool m_insertHover = false;
    QPoint m_pressAt;
    QWidget* m_handle = nullptr;
    QWidget* m_thumb = nullptr;
    ExerciseVideoView* m_thumbVideo = nullptr;
    QWidget* m_thumbBadge = nullptr;
    core::ClockTimer* m_thumbHold = nullptr;
    QPoint m_thumbPressAt;
    bool m_thumbHeld = false;
    builder_paint::MotionValue* m_pressScale = nullptr;
    builder_paint::MotionValue* m_removeShown = nullptr;
    builder_paint::MotionValue* m_insertShown = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_muscle = nullptr;
    QHBoxLayout* m_pillRow = nullptr;
    BuilderMetricPill* m_setsPill = nullptr;
    BuilderMetricPill* m_repsPill = nullptr;
    BuilderMetricPill* m_restPill = nullptr;
    QWidget* m_mode = nullptr;
    QWidget* m_remove = nullptr;
    QWidget* m_preview = nullptr;
};
