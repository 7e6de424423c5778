/*
 * Turns text into a grid of dark and light modules and draws that grid. Encoding is delegated to a
 * function looked up by name at run time, while painting needs only the grid and a painter. The
 * picture variant chains the two and adds the white margin that painting alone leaves out.
 */
#include "utils/qr_code.h"

#include "core/modules.h"

#include <QPainter>
#include <QRectF>
#include <cmath>

std::optional<QrModules> encodeQr(const QString& text, QrLevel level) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) return std::nullopt;
    // The encoder lives in the QR module (utils/qr_code_qrencode), so a start
    // does not load libqrencode; without the module there is no code.
    using Encode = bool(const QByteArray&, int, QrModules&);
    // The name and the Encode signature must match the exported function by hand, since the
    // compiler cannot check a lookup by name. The same goes for the level numbers passed below, 0
    // for L and 1 for M.
    auto* encode = core::moduleFunction<Encode>("AppQr", "movaraEncodeQrAt");
    QrModules out;
    if (!encode || !encode(bytes, level == QrLevel::L ? 0 : 1, out)) return std::nullopt;
    return out;
}

void paintQr(QPainter& painter, const QRectF& box, const QrModules& code, const QColor& ink) {
    if (code.width <= 0) return;
    const double side = std::min(box.width(), box.height());
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Whole device pixels per module keep the edges sharp for the reader's camera.
    double module = std::floor(side * dpr / code.width) / dpr;
    // When the box has fewer device pixels than the code has modules, the floor gives 0; a
    // fractional size is used then so that something is still drawn.
    if (module <= 0) module = side / code.width;
    const double drawn = module * code.width;
    const QPointF origin(box.center().x() - drawn / 2, box.center().y() - drawn / 2);
    // Centring can land between pixels: 29 modules in a box of 100 at ratio 1 are 3 px each, 87 in
    // all, so the origin is 6.5 from the edge and is rounded to 7.
    const QPointF snapped(std::round(origin.x() * dpr) / dpr, std::round(origin.y() * dpr) / dpr);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    for (int y = 0; y < code.width; ++y) {
        int x = 0;
        while (x < code.width) {
            if (!code.at(x, y)) {
                ++x;
                continue;
            }
            // Adjacent dark modules of a row are drawn as one rectangle, which saves calls and
            // leaves no seams within the run.
            int end = x;
            while (end < code.width && code.at(end, y)) ++end;
            painter.drawRect(QRectF(snapped.x() + x * module, snapped.y() + y * module, (end - x) * module, module));
            x = end;
        }
    }
    painter.restore();
}

QImage qrImage(const QString& text, int module, QrLevel level) {
    const std::optional<QrModules> code = encodeQr(text, level);
    if (!code || module <= 0) return {};
    const int quiet = 4;
    const int side = (code->width + 2 * quiet) * module;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // The box is an exact multiple of the code's width, so paintQr arrives at the same module
    // size. With 21 modules of 4 px the image is 116 px wide and the box is 84 px, starting at 16.
    paintQr(p, QRectF(quiet * module, quiet * module, code->width * module, code->width * module), *code);
    p.end();
    return image;
}
