#pragma once
// The UI scale: one of five steps, kept under "ui_scale". UI thread only.

#include <QList>
#include <QObject>
#include <QString>

namespace core {
class Prefs;
}

// The scale in use (1.0 at start). Signals only on change.
class UiScaleValue : public QObject {
    Q_OBJECT
public:
    double value() const { return m_value; }
    void setValue(double scale);

Q_SIGNALS:
    void changed(double scale);

private:
    double m_value = 1.0;
};

class UiScalePref {
public:
    static QString prefsKey() { return QStringLiteral("ui_scale"); }

    // 0.9, 1.0, 1.1, 1.2, 1.3.
    static const QList<double>& steps();

    // Reads the stored scale: the nearest step (the earlier one on a tie)
    // when it lies within 0.01 of it, otherwise 1.0; nothing stored: no
    // change. Failures swallowed.
    static void load(core::Prefs& prefs);
    // Only an exact step is accepted; a different one becomes the scale and
    // is stored. False when the preferences file refused the write: the
    // scale in use before is put back (the picker says so). No tick.
    static bool set(double scale, core::Prefs& prefs);

    static double current();
    static UiScaleValue& notifier();
};
