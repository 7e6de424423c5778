/*
 * Keeps one process-wide table from slot names to widget factories and fills it with two shift
 * widgets during static initialisation. A dashboard then builds a widget by name, passing the
 * container and any values the factory reads, and gets null for a name without a usable factory.
 */
#include "widgets/booking/dashboard_slots.h"

#include "widgets/gym/my_shifts_card.h"

#include <QHash>
#include <QWidget>

namespace {

// A function-local static is created on first use, so the table exists when the registrations
// below run before main.
QHash<QString, DashboardSlotFactory>& dashboardSlotFactories() {
    static QHash<QString, DashboardSlotFactory> factories;
    return factories;
}

// The own shifts' views, built here for every dashboard that names them.
const bool kShiftSlotsRegistered = [] {
    DashboardSlots::registerSlot(QString::fromLatin1(dashboard_slot::myShiftsCard), [](const DashboardSlotArgs& args) -> QWidget* {
        return new MyShiftsCard(args.container, args.values.value(QStringLiteral("bottomGap")).toDouble());
    });
    DashboardSlots::registerSlot(QString::fromLatin1(dashboard_slot::todayShiftStrip),
                                 [](const DashboardSlotArgs& args) -> QWidget* { return new TodayShiftStrip(args.container); });
    return true;
}();

}  // namespace

void DashboardSlots::registerSlot(const QString& name, DashboardSlotFactory factory) {
    dashboardSlotFactories().insert(name, std::move(factory));
}

bool DashboardSlots::isRegistered(const QString& name) { return dashboardSlotFactories().contains(name); }

QWidget* DashboardSlots::build(const QString& name, const DashboardSlotArgs& args) {
    const auto it = dashboardSlotFactories().constFind(name);
    // An entry that holds an empty factory gives null here, although isRegistered answers true for
    // it.
    if (it == dashboardSlotFactories().cend() || !*it) return nullptr;
    return (*it)(args);
}
