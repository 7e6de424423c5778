#include "support/fake_camera.h"

#include <QBuffer>
#include <QPainter>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <qrencode.h>

namespace testsupport {

bool FakeCamera::open(int index) {
    if (index < 0 || index >= m_cams.size()) return false;
    m_open = index;
    m_log->events << QStringLiteral("open:") + m_cams[index].id;
    return true;
}

void FakeCamera::close() {
    if (m_open < 0) return;
    m_open = -1;
    m_torch = false;
    m_last = QImage();
    m_log->events << QStringLiteral("close");
}

void FakeCamera::setTorch(bool on) {
    m_torch = on;
    m_log->events << (on ? QStringLiteral("torch:on") : QStringLiteral("torch:off"));
}

QByteArray FakeCamera::capturePhoto() {
    if (failCapture || m_last.isNull()) return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    m_last.save(&buffer, "JPEG", 90);
    return out;
}

void FakeCamera::feed(const QImage& frame) {
    if (m_open < 0) return;
    m_last = frame;
    Q_EMIT frameReady(frame);
}

namespace {

// The code drawn in the middle of a light grey card, as a label under a lens would look.
QImage onCard(const QImage& code) {
    QImage card(code.width() + 160, code.height() + 120, QImage::Format_RGB32);
    card.fill(QColor(0xE8, 0xE8, 0xE4));
    QPainter p(&card);
    p.drawImage(80, 60, code);
    return card;
}

}  // namespace

QImage qrCodeImage(const QString& text, int module) {
    const QByteArray utf8 = text.toUtf8();
    QRcode* qr = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M);
    if (!qr) return QImage();
    const int quiet = 4;
    const int side = (qr->width + 2 * quiet) * module;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x)
            if (qr->data[y * qr->width + x] & 1)
                p.fillRect((x + quiet) * module, (y + quiet) * module, module, module, Qt::black);
    p.end();
    QRcode_free(qr);
    return onCard(image);
}

QImage linearBarcodeImage(const QString& digits, const QString& format) {
    ZXing::BarcodeFormat f = ZXing::BarcodeFormat::EAN13;
    if (format == QLatin1String("EAN-8")) f = ZXing::BarcodeFormat::EAN8;
    else if (format == QLatin1String("UPC-A")) f = ZXing::BarcodeFormat::UPCA;
    else if (format == QLatin1String("Code128")) f = ZXing::BarcodeFormat::Code128;
    ZXing::MultiFormatWriter writer(f);
    writer.setMargin(10);
    const ZXing::BitMatrix bits = writer.encode(digits.toStdString(), 380, 140);
    QImage image(bits.width(), bits.height(), QImage::Format_RGB32);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x) image.setPixel(x, y, bits.get(x, y) ? 0xFF000000 : 0xFFFFFFFF);
    return onCard(image);
}

}  // namespace testsupport
