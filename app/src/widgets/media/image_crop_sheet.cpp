/*
 * Lets the user place a picture under a round mask and turns the chosen part into JPEG bytes. The
 * sheet owns the source bytes, the decoded picture and one Geometry; CropView paints from that
 * Geometry and passes its size and input back to the sheet, which clamps zoom and offset and asks
 * for a repaint. On "Fatto" the bytes are decoded again and cut with the same Geometry, so the cut
 * matches what was on screen. The result travels through popRoute to the coroutine waiting in
 * showImageCropSheet. The icon button at the end shares no state with the crop.
 */
#include "widgets/media/image_crop_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/router.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/layout.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace image_crop {

namespace {
// Rounding half away from zero.
int roundAway(double v) { return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }
}  // namespace

// Both the circle's diameter and the side of the square that is cut. A view of 1000 x 600 gives
// 480.
double Geometry::cropSize() const { return 0.8 * std::min(view.width(), view.height()); }

// At zoom 1 the image's shorter side exactly fills the square, so the image covers it at every
// zoom from 1 up. For 1200 x 800 in that view it is 480 / 800 = 0.6; an image without size gives 0
// instead of a division by zero.
double Geometry::baseScale() const {
    const double shorter = std::min(image.width(), image.height());
    return shorter > 0 ? cropSize() / shorter : 0.0;
}

// With the same numbers, zoom 1 and no offset, the image is drawn 720 x 480 with its corner at
// (140, 60).
QRectF Geometry::drawnRect() const {
    const double k = baseScale() * zoom;
    const QSizeF size(image.width() * k, image.height() * k);
    return QRectF(QPointF((view.width() - size.width()) / 2 + offset.x(), (view.height() - size.height()) / 2 + offset.y()),
                  size);
}

// The image may move by half of what sticks out of the square: (720 - 480) / 2 = 120 sideways and
// 0 vertically. The limits depend on zoom and view size, so the offset has to be clamped again
// after either changes. The lower bound of 0 keeps rounding from producing a negative limit, for
// which std::clamp is undefined.
QPointF Geometry::clampOffset(QPointF o) const {
    const double k = baseScale() * zoom;
    const double s = cropSize();
    const double mx = std::max(0.0, (image.width() * k - s) / 2);
    const double my = std::max(0.0, (image.height() * k - s) / 2);
    return QPointF(std::clamp(o.x(), -mx, mx), std::clamp(o.y(), -my, my));
}

// Inverts drawnRect: the distance from the image's corner to the square's corner, turned from view
// units into pixels. In the example it is (260 - 140) / 0.6 = 200 across and 0 down with a side of
// 800; an offset of 120 to the right brings x to 0. View and image must not be empty, or the
// divisions fail; cropToJpeg tests for both beforehand.
QRect Geometry::cutRect(QSize pixels) const {
    const double shorter = std::min(image.width(), image.height());
    const double s = cropSize();
    const double t = zoom * s / shorter;  // view units per image pixel
    const double W = view.width(), H = view.height();
    const double x0 = ((W - s) / 2 - ((W - image.width() * t) / 2 + offset.x())) / t;
    const double y0 = ((H - s) / 2 - ((H - image.height() * t) / 2 + offset.y())) / t;
    const double side = s / t;
    const int w = pixels.width(), h = pixels.height();
    // The corner is clamped first, so at least one pixel remains to its right and below, and the
    // ranges for the size stay valid. Rounding corner and side separately can overshoot the edge
    // by a pixel, which the size clamp takes back.
    const int x = std::clamp(roundAway(x0), 0, w - 1);
    const int y = std::clamp(roundAway(y0), 0, h - 1);
    const int cw = std::clamp(roundAway(side), 1, w - x);
    const int ch = std::clamp(roundAway(side), 1, h - y);
    return QRect(x, y, cw, ch);
}

QImage decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);  // both decodes agree on the orientation the user saw
    return reader.read();
}

std::optional<QByteArray> cropToJpeg(const QByteArray& bytes, const Geometry& geometry) {
    const QImage full = decode(bytes);
    // An empty view would make the crop size 0 and cutRect would divide by it.
    if (full.isNull() || geometry.view.isEmpty()) return std::nullopt;
    // The aspect ratio can be ignored because the cut is square except for a pixel lost to
    // clamping. Scaling comes before the conversion, so only the small picture is converted; JPEG
    // has no alpha channel, hence RGB32.
    const QImage cut = full.copy(geometry.cutRect(full.size()))
                           .scaled(kOutputSide, kOutputSide, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                           .convertToFormat(QImage::Format_RGB32);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(cut)) return std::nullopt;
    return out;
}

}  // namespace image_crop

namespace {

// The crop view: the image, the mask over it and the hint; takes the pan-and-zoom gesture.
class CropView : public QWidget {
public:
    // `image` points at the sheet's own member, which is still null at this time. The sheet keeps
    // the view hidden until the decode has filled it.
    CropView(ImageCropSheet* sheet, const QImage* image) : QWidget(sheet), m_sheet(sheet), m_image(image) {
        setObjectName(QStringLiteral("imageCropView"));
        setCursor(Qt::OpenHandCursor);
        setAttribute(Qt::WA_AcceptTouchEvents);
        grabGesture(Qt::PinchGesture);
    }

protected:
    // This is the way the sheet learns the view size, without which neither drawing nor cutting
    // has a scale.
    void resizeEvent(QResizeEvent*) override { m_sheet->viewResized(QSizeF(size())); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        const image_crop::Geometry& g = m_sheet->geometry();
        p.drawImage(g.drawnRect(), *m_image);
        // The mask: black 55 % everywhere but the circle, whose edge is stroked white.
        const double s = g.cropSize();
        // The same centred square that cutRect computes, since the view's size was handed to the
        // sheet on resize. Changing one without the other would make the saved picture differ from
        // the circle.
        const QRectF circle((width() - s) / 2, (height() - s) / 2, s, s);
        QPainterPath mask;
        mask.addRect(QRectF(rect()));
        QPainterPath hole;
        hole.addEllipse(circle);
        p.fillPath(mask.subtracted(hole), QColor(0, 0, 0, 140));
        p.setPen(QPen(Qt::white, pxF(2)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
        // The hint on its pill, 24 above the bottom edge.
        const QString hint = QStringLiteral("Trascina per spostare · pinch per zoomare");
        QFont f = ui::TextStyle::of(12, 500).font();
        p.setFont(f);
        const QFontMetricsF fm(f);
        const QSizeF pill(fm.horizontalAdvance(hint) + pxF(24), fm.height() + pxF(12));
        const QRectF box((width() - pill.width()) / 2, height() - pxF(24) - pill.height(), pill.width(), pill.height());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 140));
        p.drawRoundedRect(box, pxF(8), pxF(8));
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, hint);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        m_last = e->position();
        m_sheet->beginGesture();
        setCursor(Qt::ClosedHandCursor);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!m_last) return;
        // Each move passes only the step since the previous event, and the sheet adds it to the
        // offset. The factor 1.0 leaves the zoom where the gesture began.
        m_sheet->updateGesture(e->position() - *m_last, 1.0);
        m_last = e->position();
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        m_last.reset();
        setCursor(Qt::OpenHandCursor);
    }
    // On the desktop the wheel zooms (a notch is 10 %).
    void wheelEvent(QWheelEvent* e) override {
        const double notches = e->angleDelta().y() / 120.0;
        if (notches == 0) return;
        // Every wheel event is a gesture of its own, so the factors multiply: two notches take the
        // zoom from 1 to 1.1 and then 1.21. Qt reports 120 for a usual notch; a finer step of 30
        // counts as a quarter notch, about 1.024.
        m_sheet->beginGesture();
        m_sheet->updateGesture(QPointF(), std::pow(1.1, notches));
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::NativeGesture) {
            auto* g = static_cast<QNativeGestureEvent*>(e);
            if (g->gestureType() == Qt::BeginNativeGesture) m_sheet->beginGesture();
            if (g->gestureType() == Qt::ZoomNativeGesture) {
                // Qt reports each pinch step as a change relative to the last one, while
                // updateGesture expects the factor since the start. Two steps of 0.1 therefore add
                // up to 1.1 x 1.1 = 1.21.
                m_pinch *= 1.0 + g->value();
                m_sheet->updateGesture(QPointF(), m_pinch);
            }
            // Without the reset the next pinch would start with the factor of the last one and
            // jump.
            if (g->gestureType() == Qt::EndNativeGesture) m_pinch = 1.0;
            return true;
        }
        return QWidget::event(e);
    }

private:
    ImageCropSheet* m_sheet;
    const QImage* m_image;
    // Holds a position only between a left press and the next release; moves without one are
    // ignored.
    std::optional<QPointF> m_last;
    double m_pinch = 1.0;
};

// "Fatto": a bold text button in the accent colour, grey while busy.
class DoneButton : public KitPressable {
public:
    explicit DoneButton(QWidget* parent) : KitPressable(parent) {
        setObjectName(QStringLiteral("imageCropDone"));
        setFixedHeight(px(36));
        setMinimumWidth(px(64));
    }
    void setState(bool enabled, bool busy) {
        m_enabled = enabled;
        m_busy = busy;
        updateCursor();
        update();
    }
    bool isActive() const override { return m_enabled && hasPressAction(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(ui::TextStyle::of(15, 700).font());
        QColor ink = AppColors::primary();
        // Busy is tested first because refreshDone also passes enabled as false while busy;
        // otherwise the grey would never show.
        if (m_busy) ink = QColor(0xFF9E9E9E);
        else if (!m_enabled) ink.setAlphaF(0.4f);
        p.setPen(ink);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Fatto"));
    }

private:
    bool m_enabled = false;
    bool m_busy = false;
};

}  // namespace

ImageCropSheet::ImageCropSheet(QByteArray bytes, QWidget* parent) : QWidget(parent), m_bytes(std::move(bytes)) {
    setObjectName(QStringLiteral("imageCropSheet"));
    setAutoFillBackground(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* done = new DoneButton(this);
    // The callbacks hold the page weakly and do nothing once it is gone.
    QPointer<ImageCropSheet> self(this);
    done->setOnPressed([self] {
        if (self) self->finish();
    });
    m_done = done;
    auto* close = new AppCloseButton([self] {
        // Closing without a value makes the waiting coroutine receive an empty optional.
        if (self) popRoute(self);
    }, QStringLiteral("Chiudi"));
    close->setObjectName(QStringLiteral("imageCropClose"));
    auto* title = ui::text(QStringLiteral("Ritaglia foto"), ui::TextStyle::of(18, 800, ClientColors::textPrimary()));
    auto* bar = ui::hbox({title, ui::stretch(), done, ui::gap(6), close});
    ui::padding(bar, 20, 12, 14, 12);
    column->addLayout(bar);

    // An empty placeholder that takes the view's room in the layout and owns the spinner's clock.
    // The sheet paints the spinner itself, so each tick updates the sheet and not this widget.
    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("imageCropProgress"));
    auto* spinner = new AppLoop(m_progress, 900);
    connect(spinner, &AppLoop::tick, this, [this] { update(); });
    spinner->start();
    m_view = new CropView(this, &m_image);
    m_view->hide();
    column->addWidget(m_progress, 1);
    column->addWidget(m_view, 1);
    refreshDone();

    // The display decode runs as the page opens; undecodable bytes leave the progress showing.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->m_image = image_crop::decode(self->m_bytes);
        if (self->m_image.isNull()) return;
        // Set before the view is shown, because showing it brings the resize that clamps the
        // offset against this size.
        self->m_geometry.image = QSizeF(self->m_image.size());
        self->m_progress->hide();
        self->m_view->show();
        self->refreshDone();
    });
}

void ImageCropSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ClientColors::background());
    if (m_progress->isVisible()) {
        const double s = pxF(28);
        const QRectF box(m_progress->geometry().center().x() - s / 2, m_progress->geometry().center().y() - s / 2, s, s);
        const auto* spinner = m_progress->findChild<AppLoop*>();
        paintKitSpinner(p, box, AppColors::primary(), pxF(2.5), spinner ? spinner->phase() : 0.0);
    }
}

void ImageCropSheet::refreshDone() {
    // The cast holds because the constructor stores a DoneButton in m_done and nothing else
    // assigns it. Call this after every change of m_image or m_busy, as the button keeps its own
    // copy of the state.
    static_cast<DoneButton*>(m_done)->setState(isDecoded() && !m_busy, m_busy);
}

void ImageCropSheet::viewResized(QSizeF size) {
    m_geometry.view = size;
    // A smaller view allows less movement. If the 1000 x 600 view of the example shrinks to 500 x
    // 300, the sideways limit falls from 120 to 60 and an offset of 100 becomes 60.
    m_geometry.offset = m_geometry.clampOffset(m_geometry.offset);
    m_view->update();
}

// The zoom at this moment is the base for every later factor of the gesture; without a new start
// the factors would apply to an old zoom.
void ImageCropSheet::beginGesture() { m_startScale = m_geometry.zoom; }

void ImageCropSheet::updateGesture(QPointF focalDelta, double scaleFactor) {
    if (!isDecoded()) return;
    // The lower limit of 1 keeps the image covering the square. From a start of 4 a factor of 2
    // asks for 8 and gets 6. The zoom is set before the offset because the offset's limits depend
    // on it.
    m_geometry.zoom = std::clamp(m_startScale * scaleFactor, 1.0, image_crop::kMaxZoom);
    m_geometry.offset = m_geometry.clampOffset(m_geometry.offset + focalDelta);
    m_view->update();
}

void ImageCropSheet::finish() {
    if (!isDecoded() || m_busy || m_geometry.view.isEmpty()) return;
    // Stays set after success, so a second press while the page closes does not crop again.
    m_busy = true;
    refreshDone();
    // Paints at once. A plain update would wait for the event loop, which the crop below blocks,
    // and the grey button would not be seen.
    repaint();
    const std::optional<QByteArray> jpeg = image_crop::cropToJpeg(m_bytes, m_geometry);
    // If the crop fails, the page stays open with its placement kept and the button usable again.
    if (!jpeg) {
        m_busy = false;
        refreshDone();
        return;
    }
    popRoute(this, QVariant(*jpeg));
}

QCoro::Task<std::optional<QByteArray>> showImageCropSheet(QWidget* context, QByteArray bytes) {
    // The context is used only here, before the await, so it need not outlive the page.
    core::Navigator* navigator = context ? core::Navigator::of(context) : nullptr;
    if (!navigator) navigator = rootNavigator();
    auto* page = new ImageCropSheet(std::move(bytes));
    const std::optional<QByteArray> out = co_await pushRoute<QByteArray>(navigator, AppAnim::pageRoute(page));
    co_return out;
}

// ---- bare icon control ----

BareIconButton::BareIconButton(AppGlyph icon, const QString& tooltip, std::function<void()> onTap, double size, bool flipped,
                               QWidget* parent)
    : QWidget(parent), m_icon(icon), m_onTap(std::move(onTap)), m_size(size), m_flipped(flipped) {
    setFixedSize(px(38), px(38));
    setToolTip(tooltip);
    // Set once, since the action does not change after construction.
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QColor BareIconButton::iconColor() const {
    const bool light = ClientColors::isLight();
    if (m_onTap) return light ? QColor(0xFF141414) : QColor(0xFFF5F5F5);
    // The faded ink for a control without an action: black at 40 % on the light theme, white at
    // about 33 % on the dark one.
    return light ? QColor(0, 0, 0, 102) : QColor::fromRgba(0x55FFFFFF);
}

void BareIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = pxF(m_size);
    if (m_flipped) {
        // Together the two steps map x to width - x. The icon is centred, so it is mirrored in
        // place; the scale alone would draw it outside the widget.
        p.translate(width(), 0);
        p.scale(-1, 1);
    }
    paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_icon, iconColor());
}

void BareIconButton::mouseReleaseEvent(QMouseEvent* e) {
    // Letting go outside the control cancels the tap.
    if (m_onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        // The action may destroy this button and m_onTap with it, so a copy is run that lives
        // until the call returns.
        auto tap = m_onTap;
        tap();
    }
}
