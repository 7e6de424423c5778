#pragma once
// A developer preview of the accent hue: while active it replaces the accent
// in use on every screen. Stored under "dev_hue_override_deg". UI thread only.

#include <QObject>
#include <optional>

namespace core {
class Prefs;
}

// The preview hue in degrees, or none (no preview, the initial state).
class HueOverrideValue : public QObject {
    Q_OBJECT
public:
    std::optional<double> value() const { return m_value; }
    void setValue(std::optional<double> degrees);

Q_SIGNALS:
    void changed();

private:
    std::optional<double> m_value;
};

class DevHueOverride {
public:
    static QString prefsKey() { return QStringLiteral("dev_hue_override_deg"); }

    static bool isActive();
    // The notifier takes the hue, the accent in use follows it, then the
    // number is stored (a failure is swallowed).
    static void setHue(double degrees, core::Prefs& prefs);
    // Ends the preview: the user's accent comes back and the preference is
    // removed (a failure is swallowed).
    static void reset(core::Prefs& prefs);
    // Resumes a stored preview, if any (failures swallowed, nothing written).
    static void load(core::Prefs& prefs);

    static HueOverrideValue& notifier();
};
