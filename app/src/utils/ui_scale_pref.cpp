#include "utils/ui_scale_pref.h"

#include "config/window_metrics.h"
#include "core/prefs.h"

#include <cmath>

void UiScaleValue::setValue(double scale) {
    if (scale == m_value) return;
    m_value = scale;
    WindowMetrics::setScale(scale);
    Q_EMIT changed(m_value);
}

const QList<double>& UiScalePref::steps() {
    static const QList<double> values{0.9, 1.0, 1.1, 1.2, 1.3};
    return values;
}

void UiScalePref::load(core::Prefs& prefs) {
    try {
        const auto stored = prefs.getDouble(prefsKey());
        if (!stored) return;
        double nearest = steps().first();
        for (double step : steps()) {
            if (std::fabs(step - *stored) < std::fabs(nearest - *stored)) nearest = step;
        }
        notifier().setValue(std::fabs(nearest - *stored) < 0.01 ? nearest : 1.0);
    } catch (...) {
        // The scale stays as it is.
    }
}

bool UiScalePref::set(double scale, core::Prefs& prefs) {
    if (!steps().contains(scale)) return true;
    if (scale == notifier().value()) return true;
    const double before = notifier().value();
    const std::optional<double> stored = prefs.getDouble(prefsKey());
    notifier().setValue(scale);
    prefs.setDouble(prefsKey(), scale);
    if (prefs.lastWriteOk()) return true;
    // The file refused it: the scale in use before comes back.
    if (stored)
        prefs.setDouble(prefsKey(), *stored);
    else
        prefs.remove(prefsKey());
    notifier().setValue(before);
    return false;
}

double UiScalePref::current() { return notifier().value(); }

UiScaleValue& UiScalePref::notifier() {
    static UiScaleValue value;
    return value;
}
