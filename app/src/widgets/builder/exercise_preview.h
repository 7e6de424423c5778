#pragma once
// The panel under a catalogue row: the exercise's video (or "Nessun video"
// with "Aggiungi"), its type, difficulty and default duration, the
// description, and the actions: full detail, report a wrong execution,
// delete an own exercise, close. It keeps its own copy of the exercise, into
// which video changes are merged.

#include <QJsonObject>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QLabel;
class QVBoxLayout;

// True when the signed-in user owns the exercise ("owner_id" equals the user id).
bool ownsExercise(core::ProviderContainer& container, const QJsonObject& exercise);
// "Weight & reps · Intermedio · 60s": the parts that exist.
QString exerciseSummaryLine(const QJsonObject& exercise);
// "Vuoi eliminare …?" and, on yes, DELETE and a catalogue refresh; true when deleted.
QCoro::Task<bool> confirmDeleteExercise(QWidget* view, core::ProviderContainer& container, QJsonObject exercise);

class InlineExercisePreview : public QWidget {
    Q_OBJECT
public:
    InlineExercisePreview(core::ProviderContainer& container, QJsonObject exercise, std::function<void()> onClose,
                          QWidget* parent = nullptr);

    const QJsonObject& exercise() const { return m_exercise; }
    std::optional<QString> videoUrl() const { return m_videoUrl; }
    QCoro::Task<void> changeVideo(QWidget* anchor, std::optional<QPoint> at);
    QWidget* deleteButton() const { return m_delete; }
    // A clip was started and has not failed (the strip "Nessun video" otherwise).
    bool videoReady() const { return m_videoReady; }
    QWidget* videoArea() const { return m_video; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

Q_SIGNALS:
    // The preview's height for its width changed (a clip gave way to the strip).
    void heightChanged();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuildVideo();
    void showVideo(bool play);

    core::ProviderContainer& m_container;
    QJsonObject m_exercise;
    std::function<void()> m_onClose;
    std::optional<QString> m_videoUrl;
    QVBoxLayout* m_videoSlot = nullptr;
    QWidget* m_video = nullptr;
    QWidget* m_delete = nullptr;
    bool m_videoReady = false;
};
