#pragma once
// The read-only page of one workout: its pills, how long it took last time,
// and its exercises; once trained, the sets done in each. Its pencil closes
// it and opens the editor; its start control explains that sessions run on
// the phone.

#include <QJsonObject>
#include <functional>

class QWidget;

// The page (object name "WorkoutPreviewPage"); onEdit runs after the page closed.
QWidget* createWorkoutPreviewPage(QJsonObject workout, std::function<void()> onEdit);
