#pragma once
// The developer page's tiles for trying design changes on the running
// program: "Superfici & accenti" (six colour tokens with a hex editor and
// the border tuning) and "Font" (an alternative family). Their texts are
// fixed developer texts. DevStyleLabHost wraps the program's content.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace core {
class Prefs;
}
class QLineEdit;

// The hex editor's rules: the colour as six upper-case hex digits (alpha
// dropped); the preview of a typed text (padded on the right with zeros to
// six digits, else the starting colour); the colour "Applica" sets (the text
// read as a number with an opaque alpha; none when unreadable).
QString devHexOf(const QColor& color);
QColor devHexPreview(const QString& text, const QColor& start);
std::optional<QColor> devHexApplied(const QString& text);
// The presets the edit dialog offers for a token.
QList<QColor> devTokenPresets(const QString& key);
QString devTokenLabel(const QString& key);

class DevThemeOverrideTile : public QWidget {
    Q_OBJECT
public:
    explicit DevThemeOverrideTile(core::Prefs& prefs, QWidget* parent = nullptr);
    // The subtitle as shown ("Prova sfondi e colori semantici" or "<n> override attivi").
    QString subtitle() const;
    bool showsReset() const;
    // Opens the edit dialog of a token (what tapping its chip does).
    void editToken(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    core::Prefs& m_prefs;
    QWidget* m_body = nullptr;
};

class DevFontOverrideTile : public QWidget {
    Q_OBJECT
public:
    explicit DevFontOverrideTile(core::Prefs& prefs, QWidget* parent = nullptr);
    static const QStringList& families();  // the alternatives, in menu order
    QString subtitle() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void openMenu();
    core::Prefs& m_prefs;
    QWidget* m_body = nullptr;
};

// "Tonalità primaria": previews an accent hue on every screen.
class DevHueOverrideTile : public QWidget {
    Q_OBJECT
public:
    explicit DevHueOverrideTile(core::Prefs& prefs, QWidget* parent = nullptr);
    // The hue shown (the preview, else 32.94) and its text ("33°").
    double shownHue() const;
    QString valueText() const;
    bool showsReset() const;
    QWidget* slider() const { return m_slider; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    core::Prefs& m_prefs;
    QWidget* m_body = nullptr;
    QWidget* m_slider = nullptr;
};

// Placed by the root app around its content; shows the child unchanged.
class DevStyleLabHost : public QWidget {
    Q_OBJECT
public:
    explicit DevStyleLabHost(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }

private:
    QWidget* m_child;
};
