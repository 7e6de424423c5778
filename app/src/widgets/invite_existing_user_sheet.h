#pragma once
// Inviting an existing app user to the gym from a distance (search by
// username or e-mail, plan, message). Until the invitation sheet is part of
// the desk, this opens a neutral sheet that says how to reach the person
// instead; callers keep this one entry point.

#include <qcoro/qcorotask.h>

class QWidget;

QCoro::Task<void> showInviteExistingUserSheet(QWidget* context);
