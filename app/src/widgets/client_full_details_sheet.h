#pragma once
// The record sheet of one client, opened from the trainer's screens by the
// client's id: a scroll-controlled bottom sheet, centred on the desktop and
// at most 640 wide. Until the full record (payments, visits, documents …)
// is read from the backend, the sheet shows what the trainer's data knows
// of the client: status, plan and its end, next workout, body data and the
// last visit. Completes when the sheet closes.

#include "models/trainer_profile.h"

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

QCoro::Task<void> showClientFullDetailsSheet(QWidget* context, QString clientId, std::optional<TrainerClient> known = std::nullopt);
