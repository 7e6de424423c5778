#pragma once
// The full-window page on which a picture is placed under a circular mask
// (drag to move, pinch or the wheel to zoom) and comes back as a square
// 600 x 600 JPEG of what lies inside the circle; the profile-picture
// changers upload it. Its texts are fixed Italian texts. Also the borderless
// icon control of the photo comparison.

#include "icons/app_glyph.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace image_crop {

inline constexpr int kOutputSide = 600;
inline constexpr int kJpegQuality = 88;
inline constexpr double kMaxZoom = 6.0;

// The crop geometry of a view of W x H over an image of iw x ih pixels.
struct Geometry {
    QSizeF view;       // W x H
    QSizeF image;      // iw x ih
    double zoom = 1;   // z, 1..6
    QPointF offset;    // the image centre's shift from the view centre

    double cropSize() const;   // S = 0.8 min(W, H)
    double baseScale() const;  // k = S / min(iw, ih)
    // The image as drawn: centred, iw k z by ih k z, moved by the offset.
    QRectF drawnRect() const;
    // The offset kept inside the limits that keep the crop square on the image.
    QPointF clampOffset(QPointF offset) const;
    // The rectangle to cut from an image of that pixel size (rounded half away
    // from zero and kept inside it).
    QRect cutRect(QSize pixels) const;
};

// Decodes the bytes (the orientation tag applied), or a null image.
QImage decode(const QByteArray& bytes);
// The cut scaled to 600 x 600 (nearest neighbour) as JPEG at quality 88; none when the bytes do not decode.
std::optional<QByteArray> cropToJpeg(const QByteArray& bytes, const Geometry& geometry);

}  // namespace image_crop

class QLabel;
class AppLoop;

class ImageCropSheet : public QWidget {
    Q_OBJECT
public:
    explicit ImageCropSheet(QByteArray bytes, QWidget* parent = nullptr);

    bool isDecoded() const { return !m_image.isNull(); }
    bool isBusy() const { return m_busy; }
    const image_crop::Geometry& geometry() const { return m_geometry; }
    QWidget* doneButton() const { return m_done; }
    QWidget* cropView() const { return m_view; }
    // A gesture as the crop view takes it: start, then updates with the
    // focal point's movement and the scale factor since the start.
    void beginGesture();
    void updateGesture(QPointF focalDelta, double scaleFactor);
    // "Fatto": makes the crop and closes the page with it (once).
    void finish();

    void viewResized(QSizeF size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshDone();
    QByteArray m_bytes;
    QImage m_image;
    image_crop::Geometry m_geometry;
    double m_startScale = 1;
    bool m_busy = false;
    QWidget* m_done = nullptr;
    QWidget* m_view = nullptr;
    QWidget* m_progress = nullptr;
};

// Pushes the page on the nearest navigator of `context`; the JPEG after "Fatto", none otherwise.
QCoro::Task<std::optional<QByteArray>> showImageCropSheet(QWidget* context, QByteArray bytes);

// A small borderless icon control: the icon centred in a 38 x 38 area with a
// hover tip; disabled (faded, no action) without an action; mirrored when flipped.
class BareIconButton : public QWidget {
    Q_OBJECT
public:
    BareIconButton(AppGlyph icon, const QString& tooltip, std::function<void()> onTap, double size = 20,
                   bool flipped = false, QWidget* parent = nullptr);
    bool isActive() const { return bool(m_onTap); }
    bool isFlipped() const { return m_flipped; }
    QColor iconColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AppGlyph m_icon;
    std::function<void()> m_onTap;
    double m_size;
    bool m_flipped;
};
