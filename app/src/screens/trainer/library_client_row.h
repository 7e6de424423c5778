#pragma once
// The compact client rows of the trainer library's right column: avatar,
// name, the current plan at a glance (split and its end, else the next
// workout, else "Nessun piano") and a button. A click opens the client's
// action card (assign a split, today's workout, or open the record). A
// workout or split card of the library dropped on the row opens the
// assignment dialog with the client fixed.
//
// Drops: the library's drag MIME type (kLibraryDragMime) carrying a JSON map
// whose "type" is "workout" or "split", with "id" and "title" / "name";
// folders and anything else are refused. dropPlan() is the same entry for
// code that already holds a payload.

#include "models/trainer_profile.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class ElidedLabel;
class QMimeData;
class TrainerService;
namespace core {
class ProviderContainer;
}
namespace builder_paint {
class PaintedButton;
}

// Whole days from today to a date text (local calendar days); none when it does not parse.
std::optional<int> daysUntil(const std::optional<QString>& dateText);
// The expiry line of the action card and its colour.
struct ExpiryPhrase {
    QString text;
    QColor color;
};
ExpiryPhrase expiryPhrase(const QString& expiry);
// The row's plan line: "<split> · scade <d>", "Prossimo: <w> · <d>" or "Nessun piano".
QString clientPlanLine(const TrainerClient& client);
// A library drag payload a client row takes: a workout or a split.
std::optional<QJsonObject> droppedPlanOf(const QMimeData* mime);

class CompactClientRow : public QWidget {
    Q_OBJECT
public:
    CompactClientRow(core::ProviderContainer& container, TrainerClient client, std::shared_ptr<TrainerService> service,
                     std::function<void()> onAssigned, QList<QJsonObject> splits, QWidget* parent = nullptr);

    const TrainerClient& client() const { return m_client; }
    bool isDragOver() const { return m_dragOver; }
    ElidedLabel* planLabel() const { return m_plan; }
    builder_paint::PaintedButton* actionButton() const { return m_button; }

    // The client action card (it comes in over kCardEntranceMs).
    void openAssign();
    static constexpr int kCardEntranceMs = 300;
    // The dialog for a dropped workout or split (true when assigned).
    QCoro::Task<bool> dropPlan(QJsonObject payload);
    // The two sheets of the card.
    QCoro::Task<void> showWorkoutPicker();
    QCoro::Task<void> showSplitPicker();
    // The sharing question for the plan's workouts, then the request and its toast.
    QCoro::Task<void> assignWithSharing(QWidget* context, QString clientName, QStringList workoutIds, QJsonObject body,
                                        bool split, QString doneText);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;
    bool event(QEvent*) override;

private:
    void setDragOver(bool over);
    QCoro::Task<void> runCard();

    core::ProviderContainer& m_container;
    TrainerClient m_client;
    std::shared_ptr<TrainerService> m_service;
    std::function<void()> m_onAssigned;
    QList<QJsonObject> m_splits;
    bool m_dragOver = false;
    ElidedLabel* m_plan = nullptr;
    builder_paint::PaintedButton* m_button = nullptr;
};
