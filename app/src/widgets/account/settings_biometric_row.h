#pragma once
// The biometric unlock switch of the account pages ("Sblocco biometrico"):
// it asks the biometric service whether local authentication can be used
// (again after every change of the session) and, while it cannot (as on
// this desktop), says "Non disponibile su questo computer". Turning it on asks for a confirmation first;
// turning it off does not.

#include <QWidget>

#include <qcoro/qcorotask.h>

class SettingsSwitchRow;
class QVBoxLayout;
namespace core {
class ProviderContainer;
}

class SettingsBiometricRow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsBiometricRow(core::ProviderContainer& container, QWidget* parent = nullptr);

    // Known and usable (the switch is shown).
    bool available() const { return m_available; }
    bool enabled() const { return m_enabled; }
    QCoro::Task<void> load();
    QCoro::Task<void> setEnabled(bool on);

private:
    void show_();

    core::ProviderContainer& m_container;
    QVBoxLayout* m_column;
    SettingsSwitchRow* m_switch = nullptr;
    QWidget* m_unavailable = nullptr;
    bool m_available = false;
    bool m_enabled = false;
};
