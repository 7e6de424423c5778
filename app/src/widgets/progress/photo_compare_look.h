#pragma once
// The look every part of the photo comparison shares: its translated texts,
// the page, muted and pane colours of the current look, the font at a size
// and weight, a glyph painted turned or mirrored, and the window widths where
// the controls move to the bottom bar and the pills lose their labels.

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QRectF;
struct AppGlyph;

inline constexpr int kCmpCompactBelow = 760;
inline constexpr int kCmpPillsLabelledFrom = 960;

QString cmpText(const char* text);

QColor cmpPageBackground();
QColor cmpMuted();
QColor cmpPaneFill();

void cmpPaintGlyph(QPainter& p, const QRectF& box, const AppGlyph& glyph, const QColor& color, int quarterTurns = 0,
                   bool mirrored = false);
QFont cmpFont(double size, int weight);
