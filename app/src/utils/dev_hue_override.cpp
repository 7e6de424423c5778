/*
 * Holds one optional hue for the process and pushes it to the accent colours. Setting, resetting
 * and resuming all update the notifier first and AppColors second. When setting and resetting, the
 * preference is touched last, so a store that throws cannot stop the preview from changing.
 */
#include "utils/dev_hue_override.h"

#include "config/app_colors.h"
#include "core/prefs.h"

void HueOverrideValue::setValue(std::optional<double> degrees) {
    if (degrees == m_value) return;
    m_value = degrees;
    Q_EMIT changed();
}

bool DevHueOverride::isActive() { return notifier().value().has_value(); }

void DevHueOverride::setHue(double degrees, core::Prefs& prefs) {
    notifier().setValue(degrees);
    AppColors::applyPrimaryHue(degrees);
    try {
        prefs.setDouble(prefsKey(), degrees);
    } catch (...) {
        // The preview stays on screen.
    }
}

void DevHueOverride::reset(core::Prefs& prefs) {
    notifier().setValue(std::nullopt);
    AppColors::applyPrimaryHue(std::nullopt);
    try {
        prefs.remove(prefsKey());
    } catch (...) {
        // The preview is gone all the same.
    }
}

void DevHueOverride::load(core::Prefs& prefs) {
    try {
        const auto stored = prefs.getDouble(prefsKey());
        // Returns before touching the notifier, so without a stored hue the accent stays as it
        // was.
        if (!stored) return;
        notifier().setValue(*stored);
        AppColors::applyPrimaryHue(*stored);
    } catch (...) {
        // No preview.
    }
}

HueOverrideValue& DevHueOverride::notifier() {
    static HueOverrideValue value;
    return value;
}
