#pragma once
// The biometric unlock switch of the account pages ("Sblocco biometrico"):
// it asks the biometric service whether local authentication can be used
// (again after every change of the session) and, while it cannot (as on
// this desktop), says "Non disponibile su questo computer". Turning it on asks for a confirmation first;
// turning it off does not.

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class SettingsSwitchRow;
class QHBoxLayout;
class QLabel;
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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void show_();
    void applyUnavailableLook();

    core::ProviderContainer& m_container;
    QVBoxLayout* m_column;
    SettingsSwitchRow* m_switch = nullptr;
    QWidget* m_unavailable = nullptr;
    QHBoxLayout* m_unavailableLine = nullptr;
    QLabel* m_unavailableLabel = nullptr;
    QLabel* m_unavailableNote = nullptr;
    std::optional<bool> m_unavailableGrouped;
    bool m_available = false;
    bool m_enabled = false;
};
