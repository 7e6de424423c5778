#pragma once
// QR codes (libqrencode, in the QR module): the modules of a text's code, and a picture of it.
// The text is encoded as 8-bit bytes (UTF-8) at error correction level M
// (or the level asked), in the smallest version that holds it.

#include <QColor>
#include <QImage>
#include <QString>
#include <QVector>
#include <optional>

class QPainter;
class QRectF;

struct QrModules {
    int width = 0;          // modules per side
    QVector<bool> dark;     // row by row, width * width entries

    bool at(int x, int y) const { return dark.at(y * width + x); }
};

// How much of a code may be damaged and still read: L about 7 %, M about 15 %.
enum class QrLevel { L, M };

// The code of text; none when it cannot be encoded (empty or too long).
std::optional<QrModules> encodeQr(const QString& text, QrLevel level = QrLevel::M);

// Paints the modules square in box (the largest whole-pixel module size that
// fits, centred), dark modules in ink; nothing around them.
void paintQr(QPainter& painter, const QRectF& box, const QrModules& code, const QColor& ink = Qt::black);

// The code on white with a quiet zone of 4 modules, `module` px a module;
// a null image when the text cannot be encoded.
QImage qrImage(const QString& text, int module = 4, QrLevel level = QrLevel::M);
