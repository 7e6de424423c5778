// Saving the comparison as a picture: the stage (never the toolbars) drawn at
// twice the screen's pixels or more, encoded as PNG and handed to the
// system's save or share, one export at a time.
#include "widgets/progress/photo_compare_view.h"

#include "core/log.h"
#include "widgets/app_toast.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/progress/photo_compare_look.h"
#include "widgets/progress/photo_compare_stage.h"

#include <QBuffer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <stdexcept>

// Draws the stage into a picture measured in device pixels. Sizes round up so a fraction keeps its
// last row or column: 333 wide at 2.25 is 749.25 and becomes 750. If the picture can't be
// allocated, a null one is returned, which exportImage turns into a failure.
QImage PhotoCompareView::renderStage(double ratio) const {
    const QSize logical = m_stage->size();
    QImage image(QSize(int(std::ceil(logical.width() * ratio)), int(std::ceil(logical.height() * ratio))), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    // Set before render(), so the stage paints in its logical coordinates and still fills the
    // whole picture, not just its top left part.
    image.setDevicePixelRatio(ratio);
    image.fill(cmpPageBackground());
    m_stage->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QCoro::Task<void> PhotoCompareView::exportImage() {
    if (m_exporting) co_return;
    // The view may be destroyed while the coroutine is suspended at co_await, so members are
    // touched afterwards only if this pointer still holds.
    QPointer<PhotoCompareView> self(this);
    m_exporting = true;
    rebuild();
    try {
        if (!m_stage || !m_stage->isVisible() || m_stage->size().isEmpty()) throw std::runtime_error("stage not mounted");
        const double screenRatio = window() && window()->windowHandle() ? window()->windowHandle()->devicePixelRatio() : devicePixelRatioF();
        // A 1.5 screen exports at 2, a 3.0 screen at 3.
        const double ratio = std::max(2.0, screenRatio);
        QByteArray bytes;
        {
            // The block frees the uncompressed picture before the share is awaited.
            QImage image = renderStage(ratio);
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (image.isNull() || !image.save(&buffer, "PNG")) bytes.clear();
        }
        if (bytes.isEmpty()) throw std::runtime_error("png encode failed");
        const QString name = compareExportName(m_before, m_after);
        const QString mime = QStringLiteral("image/png");
        QCoro::Task<bool> handing = sharePlanFile(this, bytes, name, mime);
        co_await std::move(handing);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[PhotoCompare] export failed: ") + QString::fromUtf8(e.what()));
        if (self) showAppToast(self, cmpText("Esportazione non riuscita"), ToastOptions::errorIf(true));
    }
    if (!self) co_return;
    m_exporting = false;
    rebuild();
}
