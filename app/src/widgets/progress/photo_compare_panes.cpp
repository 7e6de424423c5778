// The comparison's photo surfaces: the photo loaded into memory only, the
// pane's rounded edge painted over it, the zoom and drag of one photo, the
// overlay's cursor, tags and see-through photo, and the freehand layer.
#include "widgets/progress/photo_compare_panes.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "widgets/network_image.h"
#include "widgets/progress/photo_compare_look.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// The 48 px picture mark shown while a photo loads, when it fails and without one.
QWidget* cmpPlaceholder() {
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    // The stretches above and below hold the mark at mid height however tall the box becomes.
    col->setContentsMargins(0, 0, 0, 0);
    col->addStretch();
    col->addWidget(new AppGlyphIcon(AppIcons::gallery, 48, ClientColors::textTertiary()), 0, Qt::AlignCenter);
    col->addStretch();
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

// Builds the photo widget that both the panes and the overlay use; they differ only in the fit,
// contain for a pane and cover for the overlay.
NetImage* cmpPhoto(const QString& url, NetImageFit fit, QWidget* parent) {
    NetImageOptions o;
    o.memoryOnly = true;  // a body-progress photo never reaches the disk cache
    // An empty address leaves the option unset instead of passing on an empty string.
    if (!url.isEmpty()) o.url = url;
    o.size = NetImageSize::full;
    o.fit = fit;
    // Two separate placeholders are built because a widget can sit in only one place at a time.
    auto* image = new NetImage(o, parent, cmpPlaceholder(), cmpPlaceholder());
    // The photo covers its pane, so without this it would take the wheel and drag events meant for
    // the widget beneath.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    return image;
}

// Paints the page background outside a rounded box and its thin border, over what lies below.
void cmpPaintPaneEdge(QPainter& p, const QRectF& box) {
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = pxF(14);
    QPainterPath outside;
    // One pixel wider on each side than the box, so the fill also reaches the blended pixels at
    // the very edge.
    outside.addRect(box.adjusted(-1, -1, 1, 1));
    QPainterPath inside;
    inside.addRoundedRect(box, radius, radius);
    // Only the area between the two shapes is filled, which hides the photo's square corners under
    // the page colour and leaves the middle untouched.
    p.fillPath(outside.subtracted(inside), cmpPageBackground());
    const double bw = std::max(1.0, AppBorder::controlWidth());
    p.setPen(QPen(ClientColors::isLight() ? AppBorder::controlColor() : ClientColors::fg(0.14), bw));
    p.setBrush(Qt::NoBrush);
    // The outline is inset by half the pen so the whole stroke stays inside the widget: a 1 px pen
    // centred at 0.5 covers 0 to 1.
    p.drawRoundedRect(box.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), radius, radius);
}

}  // namespace

// What lies on top of a pane: its rounded edge (and, for the overlay, the tags, line and handle).
class CmpEdge final : public QWidget {
public:
    explicit CmpEdge(std::function<void(QPainter&, const QRectF&)> extra = {}, QWidget* parent = nullptr)
        : QWidget(parent), m_extra(std::move(extra)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The extra marks come first, so the corners painted afterwards cut them off as they do
        // the photo.
        if (m_extra) m_extra(p, QRectF(rect()));
        cmpPaintPaneEdge(p, QRectF(rect()));
    }

private:
    std::function<void(QPainter&, const QRectF&)> m_extra;
};


CmpPane::CmpPane(const QString& key, const QString& url, QWidget* parent) : QWidget(parent) {
    setObjectName(key);
    m_image = cmpPhoto(url, NetImageFit::contain, this);
    m_edge = new CmpEdge({}, this);
}

// Turning this off keeps the current zoom and position. The handlers then ignore their events,
// which Qt passes on to the parent widget.
void CmpPane::setInteractive(bool on) {
    m_interactive = on;
    setCursor(on ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void CmpPane::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), cmpPaneFill()); }
void CmpPane::resizeEvent(QResizeEvent*) { place(); }

void CmpPane::wheelEvent(QWheelEvent* e) {
    if (!m_interactive) return e->ignore();
    // Qt gives 120 units for one notch of a common wheel; finer devices give fractions of a step,
    // which the power below handles as well.
    const double steps = e->angleDelta().y() / 120.0;
    if (steps == 0) return e->ignore();
    const QPointF at = e->position();
    // Each step multiplies the zoom by 1.15, so two notches from 1 give 1.3225, and two back
    // return to about 1.
    const double next = std::clamp(m_zoom * std::pow(1.15, steps), 1.0, 5.0);
    // Keep the point under the pointer where it is.
    const QPointF content = (at - m_pan) / m_zoom;
    m_zoom = next;
    // With the pointer at 100, no offset and a zoom going from 1 to 2, the content point is 100
    // and the offset becomes 100 - 200 = -100, so that point is still drawn at 100.
    m_pan = at - content * m_zoom;
    // The exact comparison works because the clamp returns its lower bound itself. Back at 1x the
    // photo fills the pane again, whatever offset it had.
    if (m_zoom == 1.0) m_pan = {};
    place();
    e->accept();
}

void CmpPane::mousePressEvent(QMouseEvent* e) {
    if (!m_interactive) return e->ignore();
    m_dragFrom = e->position();
    m_panFrom = m_pan;
    e->accept();
}

// Uses the buttons held down, since a move event names no button of its own.
void CmpPane::mouseMoveEvent(QMouseEvent* e) {
    if (!m_interactive || !(e->buttons() & Qt::LeftButton)) return e->ignore();
    // Counted from the press and not from the previous move, so rounding in the geometry never
    // adds up during a drag.
    m_pan = m_panFrom + (e->position() - m_dragFrom);
    place();
}

void CmpPane::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!m_interactive) return e->ignore();
    m_zoom = 1;
    m_pan = {};
    place();
}

// Turns zoom and offset into geometry; call it after changing either. A 300x400 pane at 2x with an
// offset of (-100, -50) gives the photo 600x800 from that point, and the pane clips the rest. The
// edge keeps the pane's own size, so the border does not zoom.
void CmpPane::place() {
    m_image->setGeometry(QRectF(m_pan, QSizeF(size()) * m_zoom).toRect());
    m_edge->setGeometry(rect());
    m_edge->raise();
}

namespace {

// The corner is the tag's top left, or its top right when aligned right, so a longer text then
// grows to the left.
void cmpPaintTag(QPainter& p, const QString& text, const QPointF& corner, bool alignRight) {
    const QFont f = cmpFont(10.5, 800);
    p.setFont(f);
    const QFontMetricsF fm(f);
    const QSizeF box(fm.horizontalAdvance(text) + pxF(14), fm.height() + pxF(6));
    const QRectF r(alignRight ? corner.x() - box.width() : corner.x(), corner.y(), box.width(), box.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 140));
    p.drawRoundedRect(r, pxF(6), pxF(6));
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
}

}  // namespace

CompareOverlayFrame::CompareOverlayFrame(const QString& beforeUrl, const QString& afterUrl, std::function<void(double)> onSplit,
                                         QWidget* parent)
    : QWidget(parent), m_onSplit(std::move(onSplit)) {
    setObjectName(QStringLiteral("cmp-overlay"));
    m_beforeImage = cmpPhoto(beforeUrl, NetImageFit::cover, this);
    m_clip = new QWidget(this);
    m_clip->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The later photo is a child of the clip widget, whose bounds cut it at the split.
    m_afterImage = cmpPhoto(afterUrl, NetImageFit::cover, m_clip);
    m_fade = new QGraphicsOpacityEffect(m_clip);
    // Set on the clip, the effect also covers the photo inside it; the widget takes ownership of
    // the effect.
    m_clip->setGraphicsEffect(m_fade);
    m_edge = new CmpEdge([this](QPainter& p, const QRectF& r) { paintMarks(p, r); }, this);
}

void CompareOverlayFrame::setState(bool ghost, double opacity, double split) {
    m_ghost = ghost;
    m_opacity = opacity;
    m_split = split;
    setCursor(ghost ? Qt::ArrowCursor : Qt::SizeHorCursor);
    place();
    // A moved split leaves the edge widget's geometry as it was, so the line and handle need their
    // own repaint request.
    m_edge->update();
}

void CompareOverlayFrame::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), cmpPaneFill()); }
void CompareOverlayFrame::resizeEvent(QResizeEvent*) { place(); }
void CompareOverlayFrame::mousePressEvent(QMouseEvent* e) { follow(e); }

void CompareOverlayFrame::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton) follow(e);
}

// Only reports the wanted split. The line moves when the owner answers with setState, so the value
// has one source.
void CompareOverlayFrame::follow(QMouseEvent* e) {
    if (m_ghost || width() <= 0) return e->ignore();
    e->accept();
    // At x = 100 in a frame 400 wide this reports 0.25; a drag beyond either side stays at 0 or 1.
    if (m_onSplit) m_onSplit(std::clamp(e->position().x() / width(), 0.0, 1.0));
}

void CompareOverlayFrame::place() {
    m_beforeImage->setGeometry(rect());
    if (m_ghost) {
        m_clip->setGeometry(rect());
        m_afterImage->setGeometry(rect());
        m_fade->setOpacity(m_opacity);
        m_fade->setEnabled(true);
    } else {
        const int x = int(std::round(width() * m_split));
        m_clip->setGeometry(x, 0, width() - x, height());
        // The negative offset cancels the clip's own, keeping both photos aligned. At width 400
        // and split 0.25 the clip starts at 100 and is 300 wide, while the photo sits at -100 with
        // its full 400.
        m_afterImage->setGeometry(-x, 0, width(), height());
        // In split mode the later photo is opaque, so the opacity left from the other mode must
        // not apply.
        m_fade->setEnabled(false);
    }
    m_edge->setGeometry(rect());
    m_edge->raise();
}

void CompareOverlayFrame::paintMarks(QPainter& p, const QRectF& r) {
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_ghost) {
        // The same fraction that places the clip, so the line lies on the cut.
        const double x = r.width() * m_split;
        p.fillRect(QRectF(x - pxF(3), 0, pxF(6), r.height()), QColor(0, 0, 0, 40));
        p.fillRect(QRectF(x - pxF(1), 0, pxF(2), r.height()), Qt::white);
        const QPointF c(x, r.height() / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 50));
        p.drawEllipse(c + QPointF(0, pxF(1.5)), pxF(18), pxF(18));
        p.setBrush(Qt::white);
        p.drawEllipse(c, pxF(17), pxF(17));
        cmpPaintGlyph(p, QRectF(c.x() - pxF(9), c.y() - pxF(9), pxF(18), pxF(18)), AppIcons::layoutOverlay, QColor(0xFF1F1F1F));
    }
    cmpPaintTag(p, QStringLiteral("PRIMA"), QPointF(pxF(10), pxF(10)), false);
    cmpPaintTag(p, compareAfterTag(m_ghost, m_opacity), QPointF(r.width() - pxF(10), pxF(10)), true);
}

CompareInkLayer::CompareInkLayer(std::function<void(QPointF)> onStart, std::function<void(QPointF)> onUpdate, QWidget* parent)
    : QWidget(parent), m_onStart(std::move(onStart)), m_onUpdate(std::move(onUpdate)) {
    setObjectName(QStringLiteral("cmp-ink"));
    setEnabledForPens(false);
    // A resize makes the drawing's picture again on a worker thread; shown when ready.
    m_canvas.bakeOffThread([this] { update(); });
}

// Compares the pointer, not the contents: points added to the same list need updateNewest or a
// full update to show. The layer keeps the pointer without owning the list, which must stay alive
// while it is set.
void CompareInkLayer::setStrokes(const QList<InkStroke>* strokes) {
    if (strokes == m_strokes) return;
    m_strokes = strokes;
    update();
}

void CompareInkLayer::updateNewest() {
    if (m_strokes) update(InkCanvas::newestSegmentArea(*m_strokes, size()));
}

// With the pens off the layer lets the pointer through, so the panes or the overlay below get the
// zoom, drag and split events.
void CompareInkLayer::setEnabledForPens(bool on) {
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
    setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
}

void CompareInkLayer::paintEvent(QPaintEvent* event) {
    if (!m_strokes || m_strokes->isEmpty()) return;
    QPainter p(this);
    // An empty rectangle stands for a full repaint; otherwise just the changed area is handed on,
    // as after updateNewest.
    m_canvas.paint(p, *m_strokes, size(), p.device()->devicePixelRatioF(), event->rect() == rect() ? QRect() : event->rect());
}

void CompareInkLayer::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return e->ignore();
    // Points are handed on relative to the layer's current size, not as raw pixels.
    if (m_onStart) m_onStart(normaliseInkPoint(e->position(), QSizeF(size())));
}

void CompareInkLayer::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    if (m_onUpdate) m_onUpdate(normaliseInkPoint(e->position(), QSizeF(size())));
}
