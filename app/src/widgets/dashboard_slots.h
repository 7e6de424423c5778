#pragma once
// The cards of the professional and desk dashboards (staff, trainer) are
// slots: a dashboard names the slots it shows and where, and each slot's
// view comes from the factory registered under its name by the subsystem
// that owns it. A slot nobody registered builds nothing, so a dashboard
// never shows an empty box for it.
//
//   "MyShiftsCard"     the own shifts of the coming days (value "bottomGap")
//   "TodayShiftStrip"  today's shifts, one line each

#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;

namespace core {
class ProviderContainer;
}

namespace dashboard_slot {
inline constexpr char myShiftsCard[] = "MyShiftsCard";
inline constexpr char todayShiftStrip[] = "TodayShiftStrip";
}  // namespace dashboard_slot

struct DashboardSlotArgs {
    core::ProviderContainer& container;
    QVariantMap values;
};

using DashboardSlotFactory = std::function<QWidget*(const DashboardSlotArgs&)>;

class DashboardSlots {
public:
    static void registerSlot(const QString& name, DashboardSlotFactory factory);
    static bool isRegistered(const QString& name);
    // The registered view, or nullptr.
    static QWidget* build(const QString& name, const DashboardSlotArgs& args);
};
