// A page of a PDF as a picture, through Qt PDF. Part of the documents
// module (core/modules), loaded when a page is first wanted as a picture.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>

// The page (from 0) at `dpi` on white paper; false when the PDF cannot be read or has no such page.
extern "C" Q_DECL_EXPORT bool movaraRenderPdfPage(const QByteArray& pdf, int page, int dpi, QImage& out) {
    QByteArray copy = pdf;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || page < 0 || page >= document.pageCount()) return false;
    const QSizeF points = document.pagePointSize(page);
    const QSize pixels(qRound(points.width() * dpi / 72.0), qRound(points.height() * dpi / 72.0));
    const QImage rendered = document.render(page, pixels);
    document.close();
    if (rendered.isNull()) return false;
    // On white paper: the renderer leaves what the page does not paint transparent.
    out = QImage(rendered.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, rendered);
    painter.end();
    return true;
}
