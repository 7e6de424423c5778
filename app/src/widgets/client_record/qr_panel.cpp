/*
 * Builds a white rounded panel around a label showing the text's QR image, scaled to the requested
 * size.
 */
#include "widgets/client_record/qr_panel.h"

#include "config/window_metrics.h"
#include "utils/qr_code.h"
#include "widgets/tinted_box.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

QWidget* qrPanel(const QString& text, double size, const QString& imageName) {
    auto* panel = new TintedBox({.fill = Qt::white, .border = Qt::transparent, .borderWidth = 0, .radius = 16});
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(px(14), px(14), px(14), px(14));
    auto* qr = new QLabel();
    qr->setObjectName(imageName);
    qr->setProperty("link", text);
    const QImage image = qrImage(text, 6);
    // Fast transformation doesn't blend neighbouring pixels, so the modules keep hard edges;
    // smoothing would grey them and make scanning harder.
    qr->setPixmap(QPixmap::fromImage(image.scaled(px(size), px(size), Qt::KeepAspectRatio, Qt::FastTransformation)));
    qr->setFixedSize(px(size), px(size));
    column->addWidget(qr, 0, Qt::AlignCenter);
    return panel;
}
