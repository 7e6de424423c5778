/*
 * Keeps one process-wide table from slot name to factory, filled by registerSlot and read by
 * build.
 */
#include "widgets/dashboard_slots.h"

#include <QHash>
#include <QWidget>

namespace {

QHash<QString, DashboardSlotFactory>& dashboardSlotFactories() {
    // Created on first use, so a registration made during static initialisation finds it ready.
    static QHash<QString, DashboardSlotFactory> factories;
    return factories;
}

}  // namespace

void DashboardSlots::registerSlot(const QString& name, DashboardSlotFactory factory) {
    // Registering a name again replaces its factory.
    dashboardSlotFactories().insert(name, std::move(factory));
}

bool DashboardSlots::isRegistered(const QString& name) { return dashboardSlotFactories().contains(name); }

QWidget* DashboardSlots::build(const QString& name, const DashboardSlotArgs& args) {
    const auto it = dashboardSlotFactories().constFind(name);
    if (it == dashboardSlotFactories().cend() || !*it) return nullptr;
    return (*it)(args);
}
