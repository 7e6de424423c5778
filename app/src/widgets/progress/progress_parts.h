#pragma once
// The small views the progress page and its two sections share: the layout
// rule, the card, the section title, the counting number, the placeholder
// block, the error and empty cards, the legend mark, the trend marks and the
// colours of the page. Everything reads the current look when it is built.

#include "icons/app_glyph.h"
#include "widgets/layout.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QMargins>
#include <QPair>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

class ClockTween;
class QLabel;

enum class ProgressLayout { narrow, medium, wide };

// The page's column for an available width (logical px): gutter 16 under
// 640 px, else 32; at most 1240 wide; wide from 940, medium from 620.
struct ProgressColumn {
    double gutter = 16;
    double contentWidth = 0;
    ProgressLayout layout = ProgressLayout::narrow;
};
ProgressColumn progressColumnFor(double availableWidth);

// What a rebuilt section takes over from the one it replaces: the numbers
// its counters showed and the reveals its charts had reached, by name.
struct ProgressCarry {
    QHash<QString, double> counts;
    QHash<QString, QPair<size_t, double>> reveals;
    // Reads them from a view about to be replaced.
    static ProgressCarry from(const QWidget* view);
};

namespace progress_ink {
QColor strong();     // 0xFF141414 / 0xFFF5F5F5
QColor secondary();  // black 60 % / 0x8CFFFFFF
QColor muted();      // black 40 % / 0x55FFFFFF
// The colour of everything that shows the goal.
QColor goalGreen();  // 0xFF15803D / 0xFF34C77B
// "up", "down", anything else.
QColor trend(const QString& trend);
}  // namespace progress_ink

// A card with the home's decoration (radius 20) around a layout with the
// given inner padding.
class ProgressCard : public QWidget {
    Q_OBJECT
public:
    explicit ProgressCard(QMargins padding, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* m_column;
};

// "Peso" in heavy type with a small muted subtitle beside it, wrapping the
// subtitle under the title when the width is short.
class ProgressSectionTitle : public QWidget {
    Q_OBJECT
public:
    ProgressSectionTitle(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    QString title() const;
    QString subtitle() const;
    // Another subtitle in place (empty: none).
    void setSubtitle(const QString& subtitle);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    bool wraps(int width) const;
    void place();
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
};

// A number that counts to its value over 900 ms (ease-out cubic) from 0.9 ×
// the value when its magnitude is over 20, else from 0; a new value runs
// from the number on screen. One line, faded at the edge when short of room.
// Under reduced motion the final text shows at once.
class ProgressCount : public QWidget {
    Q_OBJECT
public:
    ProgressCount(double value, std::function<QString(double)> format, ui::TextStyle style,
                  std::optional<double> carriedFrom = std::nullopt, QWidget* parent = nullptr);
    void setValue(double value);
    void setColor(const QColor& color);
    double value() const { return m_value; }
    double shownNumber() const { return m_shown; }
    QString text() const { return m_format(m_shown); }
    // Where a count of `value` starts.
    static double startFor(double value);
    // The font the text is drawn with at the count's width: its style's, or
    // smaller where the width is short of the text.
    QFont shownFont() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void runFrom(double from);
    QFont fittedFont(const QString& text) const;
    double m_value;
    double m_from = 0;
    double m_shown;
    bool m_started = false;
    std::function<QString(double)> m_format;
    ui::TextStyle m_style;
    ClockTween* m_tween = nullptr;
};

// A faint block standing in for a card while its data loads.
class ProgressSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSkeleton(double height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The kit's error row in a card: a time-out or a server out of reach in
// those words, else "Non riesco a caricare i dati…"; "Riprova" runs retry.
QWidget* progressErrorCard(std::exception_ptr failure, std::function<void()> retry);

// The card of a section without data: a badge, a title, a text and an
// action beside (wide) or above a ghost chart.
QWidget* progressEmptyCard(AppGlyph icon, const QString& title, const QString& body, const QString& actionLabel,
                           std::function<void()> action, bool wide);

// A 16 × 3 mark (solid, or two dashes) and a label.
QWidget* progressLegendSwatch(const QColor& color, const QString& label, bool dashed);

// The rising, falling or level mark of a trend, in the trend's colour.
class TrendMark : public QWidget {
    Q_OBJECT
public:
    TrendMark(const QString& trend, double size, QWidget* parent = nullptr);
    QString trend() const { return m_trend; }
    void setTrend(const QString& trend);
    // Draws the mark of a trend into a square box.
    static void paintMark(QPainter& painter, const QRectF& box, const QString& trend);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_trend;
    double m_size;
};

// The height a view takes at a width (its heightForWidth when it has one).
int progressHeightAt(QWidget* view, int width);
