#pragma once
// Text of the home cards that lie over animated layers (the workout card's
// glow, the rest card's moon). The text is laid out and drawn once into a
// raster of its own; a repaint that only recomposes the card (an ambient
// tick of the glow below) blits that raster instead of laying the text out
// again. The raster is redrawn when the text, its look, the width, the
// screen's pixel ratio or the program's look change.
//
//   auto* title = new HomeText(QStringLiteral("Spinta"), style, {.maxLines = 2, .lineHeight = 1.06});

#include "widgets/elided_text.h"
#include "widgets/layout.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

// A widget's drawing kept as a raster: drawn again only when the key changes
// (size and pixel ratio are part of it), otherwise blitted.
struct HomeRaster {
    QImage image;
    quint64 key = 0;
    int count = 0;  // how many times it was drawn
    void paint(QWidget* widget, QPainter& painter, quint64 key, const std::function<void(QPainter&)>& draw);
    void invalidate() { key = 0; }
};

// An icon of the program's icon set by file name ("clock", "check-circle-fill"), tinted.
class HomeSetIcon : public QWidget {
    Q_OBJECT
public:
    HomeSetIcon(const QString& name, double size, const QColor& color, QWidget* parent = nullptr);
    QString name() const { return m_name; }
    // Draws a set icon by name in a box.
    static bool paintNamed(QPainter& painter, const QRectF& box, const QString& name, const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_name;
    double m_size;
    QColor m_color;
};

struct HomeTextOptions {
    int maxLines = 1;          // the last line shown ends with an ellipsis when the text goes on
    double lineHeight = 0;     // a factor of the font size; 0: the font's own line spacing
    Qt::Alignment alignment = Qt::AlignLeft;
};

class HomeText : public QWidget {
    Q_OBJECT
    // What it shows, as a screen reader reads it (widgets/kit_accessible.h).
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    HomeText(const QString& text, const ui::TextStyle& style, HomeTextOptions options = {}, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    const ui::TextStyle& style() const { return m_style; }
    // The lines shown at the current width (the last one with its ellipsis when cut).
    QStringList shownLines() const;
    bool isElided() const;
    // How many times the raster was drawn (layout and glyphs), for the
    // checks that an animated layer below does not redraw the text.
    int rasterCount() const { return m_raster.count; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    const WrappedLines& layOut(int width) const;
    // The font and the figures every measure needs, worked out once per
    // text and look (layouts ask for the size hints many times).
    struct Metrics {
        QFont font;
        int naturalWidth = 0;  // the text on one line
        int ellipsisWidth = 0;
        int lineStep = 1;
        double lineHeight = 0;
    };
    const Metrics& metrics() const;
    void forgetLayout();

    QString m_text;
    ui::TextStyle m_style;
    HomeTextOptions m_options;
    HomeRaster m_raster;
    WrappedLinesCache m_lines;
    mutable std::optional<Metrics> m_metrics;
};
