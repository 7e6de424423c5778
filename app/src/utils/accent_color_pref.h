#pragma once
// The accent colour chosen by the user: a fixed palette, the chosen id
// (observable) and its preference "accent_color". UI thread only.

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

namespace core {
class Prefs;
}

// One entry of the accent palette (label in Italian, translated when shown).
struct AccentColor {
    QString id;
    QString label;
    QColor color;
    QColor hover;
};

// The id of the accent in use ("orange" at start). Signals only on change.
class AccentColorId : public QObject {
    Q_OBJECT
public:
    QString value() const { return m_value; }
    void setValue(const QString& id);

Q_SIGNALS:
    void changed(const QString& id);

private:
    QString m_value = QStringLiteral("orange");
};

class AccentColorPref {
public:
    static QString prefsKey() { return QStringLiteral("accent_color"); }

    // The eight entries, in the order the picker shows them.
    static const QList<AccentColor>& palette();
    // The entry with that id, or the first one ("orange").
    static AccentColor byId(const QString& id);
    // The entry in use.
    static AccentColor current();

    // Applies the stored accent, if any. Failures are swallowed.
    static void load(core::Prefs& prefs);
    // Switches to the entry byId(id) when it is not already in use or when a
    // hue preview is active (which is reset first); then stores the entry's
    // id. False when the preferences file refused the write: the accent in
    // use before is put back (the picker says so). Otherwise does nothing.
    static bool set(const QString& id, core::Prefs& prefs);

    // Puts the entry in use: the notifier takes its id, then the accent
    // colours follow (no tick when they already match).
    static void apply(const AccentColor& entry);

    static AccentColorId& notifier();
};
