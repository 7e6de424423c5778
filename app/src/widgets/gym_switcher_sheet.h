#pragma once
// The owner's gyms in a sheet: each gym with its name, the active one
// ticked. Choosing another gym switches to it through the loading page (a
// switch is a new sign-in for that gym); choosing the active one only
// closes the sheet. Opened by the dashboard's gym title, also with a single
// gym ("Le tue palestre").

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QWidget;

QCoro::Task<void> showGymSwitcherSheet(QWidget* context, core::ProviderContainer& container);
