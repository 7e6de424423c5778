#pragma once
// The professional's report of an exercise video that shows a wrong
// execution: a required explanation, sent to the backend; the catalogue's
// detail sheet and inline preview open it. Returns at once.

#include <QString>
#include <memory>
#include <optional>

class QWidget;
class TrainerService;

void showReportExecutionSheet(QWidget* context, std::shared_ptr<TrainerService> service,
                              std::optional<QString> exerciseId, QString exerciseName, QString source);
