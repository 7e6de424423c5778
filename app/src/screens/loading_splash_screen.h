#pragma once
// "/loading": the loader, then the signed-in role's home ("/" redirects
// there by role). A gym switch asked for through `pendingGymSwitchProvider`
// runs first (`runPendingGymSwitch`): its toast names the new gym or the
// failure, and a push tap parked for the switch is routed, which leaves this
// page for the tap's target. The role splash with its own start-up work takes
// this page's place when it arrives (and runs the pending switch the same way).

#include <QWidget>

namespace core {
class ProviderContainer;
}

class LoadingSplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoadingSplashScreen(core::ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void dispatch();

    core::ProviderContainer& m_container;
    bool m_dispatched = false;
};
