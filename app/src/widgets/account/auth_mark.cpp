/*
 * Draws the mark by rendering an SVG in the look's text colour at a fixed height. The aspect ratio
 * is read once in the constructor and then shared by the size hint and the painting; a tick of the
 * primary colour triggers a repaint.
 */
#include "widgets/account/auth_mark.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "icons/icon_library.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

AuthMark::AuthMark(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QSvgRenderer renderer(IconLibrary::resolveFile(assetPath));
    const QSizeF box = renderer.viewBoxF().size();
    // A drawing without a usable viewBox keeps the ratio 1, which also avoids a division by zero.
    if (box.height() > 0.0) m_aspect = box.width() / box.height();
    connect(&AppColors::primaryTick(), &core::Tick::changed, this, [this] { update(); });
}

QSize AuthMark::sizeHint() const { return {int(std::lround(markHeight * m_aspect)), int(markHeight)}; }

void AuthMark::paintEvent(QPaintEvent*) {
    const QString file = IconLibrary::resolveFile(assetPath);
    if (file.isEmpty()) return;
    const double w = markHeight * m_aspect;
    const double dpr = devicePixelRatioF();
    // Rendered square on the longer side, then cropped to the mark's box.
    const double side = std::max(w, markHeight);
    const QImage image = IconLibrary::renderTinted(file, side, ClientColors::textPrimary(), dpr);
    if (image.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // With a ratio of 0.5 the widget is 20 wide and the image 40, so x starts at -10.
    const QPointF origin((width() - side) / 2.0, (height() - side) / 2.0);
    p.drawImage(QRectF(origin, QSizeF(side, side)), image);
}
