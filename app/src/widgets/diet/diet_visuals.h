#pragma once
// The look of the diet tab: its colour roles, the headline style, the
// kilocalorie number format, the macronutrient colours and the painters of
// the progress ring, the round tick and the dashed outline; and the small
// elements built on them (ring, tick, bars, chips, counting number, eyebrow,
// macro pill). Every element draws what it is given; its animations run on
// the program's clock and jump to their end under reduced motion.

#include "widgets/layout.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class ClockTween;
class QEasingCurve;
class QLabel;
class QPainter;

// --- colour roles -------------------------------------------------------------

namespace diet_ink {
QColor primary();    // 0xFF141414 light, 0xFFF5F5F5 dark
QColor secondary();  // the kit's secondary text
QColor tertiary();   // the kit's tertiary text
QColor success();    // the theme's success token
QColor warning();    // the theme's warning token (a ring or bar past its target)
}  // namespace diet_ink

// The colour of texts saying a target is exceeded: 0xFFB45309 in the light
// look, the warning colour in the dark look.
QColor dietOverColor();

namespace DietMacroColors {
QColor protein();  // the accent
QColor carbs();    // the accent 32 % towards black (light) or white (dark)
QColor fat();      // accentDeep(0.14)
}  // namespace DietMacroColors

// 22 px, weight 900, letter spacing -0.4, primary ink.
ui::TextStyle dietHeadlineStyle(double size = 22);

// Digits grouped by thousands: "." in Italian, "," in English (the active
// language unless given); a minus in front of negative values.
QString dietThousands(qint64 value);
QString dietThousands(qint64 value, bool english);

// --- painters -------------------------------------------------------------------

struct DietRingSegment {
    double share = 0;
    QColor color;
};

// One arc of a painted ring (radians, 0 pointing right, growing clockwise).
struct DietArc {
    double start = 0;
    double sweep = 0;
    QColor color;
};
// What the ring painter draws at a progress: the segment arcs (shares above
// 0.001, 0.1 rad apart when two or more, scaled by the progress), else the
// main arc from twelve o'clock (none at a progress of 0.001 or less).
struct DietRingGeometry {
    QList<DietArc> segments;
    std::optional<DietArc> main;
};
DietRingGeometry dietRingGeometry(double progress, const QList<DietRingSegment>& segments);
// The ring in a square: the track, then the segments, or the main arc
// shaded from the colour 28 % towards white, with a soft glow when asked.
void paintDietRing(QPainter& p, const QRectF& area, double progress, double stroke, const QColor& color,
                   const QColor& track, const QList<DietRingSegment>& segments, bool glow);

// The ease-out-back curve of the diet's pops (cubic Bézier 0.175, 0.885, 0.32, 1.275).
const QEasingCurve& dietEaseOutBack();

// The round tick at progress t: the outline tints towards the checked colour
// and the disc swells in (fill phase b), then the white tick draws (phase c).
struct DietCheckPhases {
    double fill = 0;   // b
    double scale = 0;  // the disc's radius factor (ease-out-back of b, up to 1.08)
    double tick = 0;   // c, the drawn fraction of the tick
};
DietCheckPhases dietCheckPhases(double t);
void paintDietCheck(QPainter& p, const QRectF& area, double t, const QColor& checked, const QColor& ring);

// A dashed rounded outline inside the area (all lengths in device pixels).
void paintDashedRRect(QPainter& p, const QRectF& area, const QColor& color, double radius, double dash, double gap,
                      double width);

// --- elements -------------------------------------------------------------------

// A value eased from the value shown to its target on the program's clock;
// at once under reduced motion (of the owner's motion scope).
class DietAnimatedValue : public QObject {
    Q_OBJECT
public:
    DietAnimatedValue(QWidget* owner, double shown, int durationMs);
    DietAnimatedValue(QWidget* owner, double shown, int durationMs, const QEasingCurve& curve);
    void setTarget(double target);
    void setTarget(double target, int durationMs);
    void jumpTo(double value);
    double target() const { return m_target; }
    double shown() const { return m_shown; }
    bool isRunning() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<QWidget> m_owner;
    ClockTween* m_tween;
    double m_from = 0;
    double m_target = 0;
    double m_shown = 0;
};

// A progress ring with an element in its middle; the fraction is clamped
// and fills from 0 over 1 s (later changes from the shown fill). Above
// 1.0001 it is drawn in the warning colour.
class DietRing : public QWidget {
    Q_OBJECT
public:
    DietRing(double fraction, double size, double stroke, std::optional<QColor> color = std::nullopt,
             QList<DietRingSegment> segments = {}, QWidget* middle = nullptr, QWidget* parent = nullptr);
    void setFraction(double fraction);
    void setColor(std::optional<QColor> color);
    void setSegments(QList<DietRingSegment> segments);
    double fraction() const { return m_fraction; }
    double shownFill() const;
    QList<DietRingSegment> segments() const { return m_segments; }
    // The colour the ring is drawn in now.
    QColor drawnColor() const;
    QWidget* middle() const { return m_middle; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    double m_fraction;
    double m_size;
    double m_stroke;
    std::optional<QColor> m_color;
    QList<DietRingSegment> m_segments;
    QWidget* m_middle;
    DietAnimatedValue* m_fill;
    bool m_started = false;
};

// The round tick: drawn in its state at first, animated (420 ms checking,
// 200 ms unchecking) on later changes.
class DietCheckMark : public QWidget {
    Q_OBJECT
public:
    DietCheckMark(bool checked, double size, bool muted = false, QWidget* parent = nullptr);
    void setChecked(bool checked);
    void setMuted(bool muted);
    bool isChecked() const { return m_checked; }
    bool isMuted() const { return m_muted; }
    double progress() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_checked;
    bool m_muted;
    double m_size;
    DietAnimatedValue* m_t;
};

// A rounded progress bar on a faint track; the warning colour above 1.0001.
class DietMacroBar : public QWidget {
    Q_OBJECT
public:
    DietMacroBar(double fraction, QColor color, double height, QWidget* parent = nullptr);
    void setFraction(double fraction);
    void setColor(const QColor& color);
    double fraction() const { return m_fraction; }
    QColor drawnColor() const;
    double shownFill() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    double m_fraction;
    QColor m_color;
    double m_height;
    DietAnimatedValue* m_fill;
    bool m_started = false;
};

// A bar split by the energy of protein, carbohydrates and fat (weights of
// their share in thousandths, at least 1 each), or one neutral strip.
class DietMacroSplitBar : public QWidget {
    Q_OBJECT
public:
    struct Part {
        int weight = 0;
        QColor color;
    };
    DietMacroSplitBar(int protein, int carbs, int fat, double height, std::optional<double> width = std::nullopt,
                      QWidget* parent = nullptr);
    void setGrams(int protein, int carbs, int fat);
    // The painted parts, in order (none: the neutral strip).
    static QList<Part> partsFor(int protein, int carbs, int fat);
    QList<Part> parts() const { return partsFor(m_protein, m_carbs, m_fat); }
    void setOpacity(double opacity);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_protein;
    int m_carbs;
    int m_fat;
    double m_height;
    std::optional<double> m_width;
    double m_opacity = 1.0;
};

// "P 25g" on a tinted rounded chip; tertiary ink when muted.
class DietMacroChip : public QWidget {
    Q_OBJECT
public:
    DietMacroChip(const QString& letter, int grams, QColor color, bool muted = false, QWidget* parent = nullptr);
    void setValues(int grams, bool muted);
    QString text() const;
    bool isMuted() const { return m_muted; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_letter;
    int m_grams;
    QColor m_color;
    bool m_muted;
};

// A whole number that counts up to its value with thousands separators.
class DietCountUp : public QWidget {
    Q_OBJECT
public:
    DietCountUp(qint64 value, ui::TextStyle style, int durationMs = 900, QWidget* parent = nullptr);
    void setValue(qint64 value);
    void setColor(const QColor& color);
    qint64 value() const { return m_value; }
    // The text shown now (the final text once the count has ended).
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    qint64 m_value;
    ui::TextStyle m_style;
    DietAnimatedValue* m_count;
    bool m_started = false;
};

// The add icon (a plus, 22, accent) on a 36 × 36 target with a tooltip; a
// tap calls onTap with the button (to anchor a menu at it).
QWidget* dietAddIconButton(const QString& tooltip, std::function<void(QWidget*)> onTap);

// The small upper-case caption: 11 px, weight 800, spacing 1.2, one line.
QLabel* dietEyebrow(const QString& text, std::optional<QColor> color = std::nullopt);
// The compact pill "P 25g" of meal rows.
QWidget* dietMacroPill(const QString& label, const QString& value, const QColor& color);
