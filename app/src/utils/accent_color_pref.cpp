/*
 * Holds the accent palette and carries the chosen entry between the preferences, the shared
 * notifier and the app's base colours. load() and set() both resolve an id through byId() and put
 * the entry in use through apply(); set() also stores it and goes back when the write fails. The
 * notifier's id is the one record of the accent in use, and current() is derived from it.
 */
#include "utils/accent_color_pref.h"

#include "config/app_colors.h"
#include "core/prefs.h"
#include "utils/dev_hue_override.h"

void AccentColorId::setValue(const QString& id) {
    if (id == m_value) return;
    m_value = id;
    Q_EMIT changed(m_value);
}

const QList<AccentColor>& AccentColorPref::palette() {
    // The ids are what the preference holds, so renaming one sends saved choices to the first
    // entry, which byId() uses as its default.
    static const QList<AccentColor> entries{
        {QStringLiteral("orange"), QStringLiteral("Arancione"), QColor::fromRgba(0xFFFF3700), QColor::fromRgba(0xFFE03100)},
        {QStringLiteral("red"), QStringLiteral("Rosso"), QColor::fromRgba(0xFFFF343A), QColor::fromRgba(0xFFFF0F17)},
        {QStringLiteral("pink"), QStringLiteral("Rosa"), QColor::fromRgba(0xFFFF1B8D), QColor::fromRgba(0xFFF9007C)},
        {QStringLiteral("purple"), QStringLiteral("Viola"), QColor::fromRgba(0xFFAE5DFF), QColor::fromRgba(0xFF9933FF)},
        {QStringLiteral("blue"), QStringLiteral("Blu"), QColor::fromRgba(0xFF3982FF), QColor::fromRgba(0xFF146AFF)},
        {QStringLiteral("cyan"), QStringLiteral("Azzurro"), QColor::fromRgba(0xFF0092B7), QColor::fromRgba(0xFF0081A1)},
        {QStringLiteral("green"), QStringLiteral("Verde"), QColor::fromRgba(0xFF009C41), QColor::fromRgba(0xFF008939)},
        {QStringLiteral("yellow"), QStringLiteral("Giallo"), QColor::fromRgba(0xFFAA8000), QColor::fromRgba(0xFF967000)},
    };
    return entries;
}

AccentColor AccentColorPref::byId(const QString& id) {
    for (const AccentColor& e : palette()) {
        if (e.id == id) return e;
    }
    return palette().first();
}

AccentColor AccentColorPref::current() { return byId(notifier().value()); }

void AccentColorPref::apply(const AccentColor& entry) {
    // Directly connected listeners run inside this call, before AppColors has the new colours;
    // current() already gives them the new entry.
    notifier().setValue(entry.id);
    AppColors::applyBasePrimary(entry.color, entry.hover);
}

void AccentColorPref::load(core::Prefs& prefs) {
    try {
        const auto stored = prefs.getString(prefsKey());
        // An unknown stored id applies the first entry, and the preference itself is left as it
        // was.
        if (stored) apply(byId(*stored));
    } catch (...) {
        // The accent stays as it is.
    }
}

bool AccentColorPref::set(const QString& id, core::Prefs& prefs) {
    const AccentColor entry = byId(id);
    const bool previewing = DevHueOverride::isActive();
    // The resolved id is compared, so an unknown id counts as the first entry.
    if (entry.id == notifier().value() && !previewing) return true;
    if (previewing) DevHueOverride::reset(prefs);
    // Has to be read before apply(), because current() follows the notifier and would then return
    // the new entry.
    const AccentColor before = current();
    // Kept apart from before, since the preference may be absent while an accent is in use; the
    // way back then removes the key and does not write an id that was not there.
    const std::optional<QString> stored = prefs.getString(prefsKey());
    apply(entry);
    prefs.setString(prefsKey(), entry.id);
    if (prefs.lastWriteOk()) return true;
    // The file refused it: the accent in use before comes back, here and in the store's memory.
    if (stored)
        prefs.setString(prefsKey(), *stored);
    else
        prefs.remove(prefsKey());
    apply(before);
    return false;
}

AccentColorId& AccentColorPref::notifier() {
    static AccentColorId id;
    return id;
}
