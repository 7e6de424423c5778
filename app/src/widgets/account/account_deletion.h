#pragma once
// Erasing the signed-in account: a confirmation that asks for the password
// (empty for accounts that sign in with Google or Apple), a progress dialog
// while the backend erases, then the sign-out. The progress dialog closes on
// every outcome, also when the request fails or the view that opened it has
// gone. DeleteAccountSettingsButton is the ready-made settings row.

#include "widgets/app_switch.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}

// The progress card of a running account request (a 40 px spinner on the
// surface colour), shown modal by the erasure and by the data export.
QWidget* accountProgressCard();

// True when the account was erased and the user signed out; false in every other case.
QCoro::Task<bool> showAccountDeletionDialog(QWidget* context, core::ProviderContainer& container);

class DeleteAccountSettingsButton : public KitTapRow {
    Q_OBJECT
public:
    explicit DeleteAccountSettingsButton(core::ProviderContainer& container, QWidget* parent = nullptr);
};
