/*
 * Shows a post's pictures in a paged gallery and in a full-window viewer, and folds long texts.
 * PostImageGallery and ImageLightbox work alike: setCurrentIndex() clamps the index, slide()
 * creates the picture on its first use and placeParts() positions everything by hand. The gallery
 * hands its pictures and its index to ImageLightbox::open(), which puts the viewer on the overlay
 * host, and from then on the two page independently. In the viewer one mouse drag means panning,
 * closing or paging, depending on the zoom and the direction. ExpandableContent sends every change
 * of text or state through render().
 */
#include "widgets/community/post_media.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/community_rules.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/network_image.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "icons/icon_library.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Applied through mediaImage() to a picture that stands alone in the gallery. Pictures in a series
// and in the viewer keep square corners.
constexpr double kMediaRadius = 12;

// The picture is fitted whole inside its box, so the alignment decides where the free space goes.
// A picture that cannot be shown is replaced by imageUnavailableView().
NetImage* mediaImage(const posts::PostImage& image, Qt::Alignment alignment, QWidget* parent, bool rounded) {
    NetImageOptions o;
    o.url = image.url;
    o.size = NetImageSize::feed;
    o.fit = NetImageFit::contain;
    o.alignment = alignment;
    if (rounded) o.radius = kMediaRadius;
    if (image.blurhash) o.blurhash = *image.blurhash;
    auto* view = new NetImage(o, parent, nullptr, imageUnavailableView());
    view->setObjectName(QStringLiteral("postImage"));
    return view;
}

// A round, dark control over a picture: an icon of the set in white.
class MediaRoundButton final : public QWidget {
public:
    // Takes no keyboard focus, so arrow keys and Escape stay with the gallery or the viewer behind
    // it. The size is in design units and goes through px() here.
    MediaRoundButton(const QString& icon, double size, double alpha, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_icon(icon), m_size(size), m_alpha(alpha), m_onTap(std::move(onTap)) {
        setFixedSize(px(size), px(size));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(255 * m_alpha)));
        p.drawEllipse(QRectF(rect()));
        // An inset of 28 % on each side leaves 44 % for the icon: in a button of 30 it is 13.2
        // wide, starting at 8.4.
        IconLibrary::paintTinted(p, QRectF(rect()).adjusted(width() * 0.28, height() * 0.28, -width() * 0.28, -height() * 0.28),
                                 IconLibrary::setIconPath(m_icon), Qt::white);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The release is kept here. Passed on, a tap on an arrow of the gallery would also open
        // the viewer.
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && m_onTap) m_onTap();
    }

private:
    QString m_icon;
    double m_size;
    double m_alpha;
    std::function<void()> m_onTap;
};

// "2/5" in small white text on a dark pill.
class CounterPill final : public QLabel {
public:
    CounterPill(QWidget* parent, double alpha) : QLabel(parent), m_alpha(alpha) {
        setObjectName(QStringLiteral("mediaCounter"));
        ui::TextStyle::of(12, 700, Qt::white).apply(this);
        setAlignment(Qt::AlignCenter);
        setContentsMargins(px(8), px(3), px(8), px(3));
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(255 * m_alpha)));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // The painter is ended before the label draws its text, because only one painter may be
        // active on a widget at a time.
        p.end();
        QLabel::paintEvent(e);
    }

private:
    double m_alpha;
};

QLabel* counterPill(QWidget* parent, double alpha) { return new CounterPill(parent, alpha); }

// The gallery's dots over its pictures: the current one 8 px, the others 6 px
// at 45 %, 3 px apart on each side.
class GalleryDots final : public QWidget {
public:
    GalleryDots(int count, QWidget* parent) : QWidget(parent), m_count(count) {
        setObjectName(QStringLiteral("galleryDots"));
        // Taps on the dots go through to the gallery, which opens the viewer for them as for the
        // picture below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setCurrent(int index) {
        m_current = index;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double big = pxF(8), small = pxF(6), side = pxF(3);
        double total = 0;
        // Three dots take 8 + 6 + 6 plus 6 of margin each, 38 in all. In a width of 400 the row
        // starts at 181 and the first dot at 184. Exactly one dot is large, so the row keeps its
        // width and place while paging.
        for (int i = 0; i < m_count; ++i) total += (i == m_current ? big : small) + 2 * side;
        double x = (width() - total) / 2;
        const double y = height() / 2.0;
        p.setPen(Qt::NoPen);
        for (int i = 0; i < m_count; ++i) {
            const double d = i == m_current ? big : small;
            p.setBrush(i == m_current ? QColor(Qt::white) : QColor(255, 255, 255, 115));
            p.drawEllipse(QRectF(x + side, y - d / 2, d, d));
            x += d + 2 * side;
        }
    }

private:
    int m_count;
    int m_current = 0;
};

// A label that runs an action when tapped.
class TapLabel final : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && onTap) onTap();
    }
};

}  // namespace

QWidget* imageUnavailableView(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("imageUnavailable"));
    // The palette colour below shows only with this switch on, as a plain widget does not fill its
    // background by itself.
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, ClientColors::fg(0.05));
    box->setPalette(pal);
    auto* icon = new AppGlyphIcon(AppIcons::gallery, 28, ClientColors::textTertiary(), box);
    auto* text = ui::text(AppLang::t(QStringLiteral("Immagine non disponibile")),
                          ui::TextStyle::of(12.5, 600, ClientColors::textTertiary()), box);
    text->setAlignment(Qt::AlignCenter);
    auto* column = ui::vbox({ui::stretch(), icon, ui::gap(6), text, ui::stretch()});
    column->setAlignment(icon, Qt::AlignHCenter);
    box->setLayout(column);
    return box;
}

// Decides whether the card offers a video still. Accepted are a path on the server, with one
// leading slash, and a complete http or https address with a host. A blank text, a bare file name
// or another scheme is refused.
bool isPlayableVideoUrl(const QString& url) {
    const QString t = url.trimmed();
    if (t.isEmpty()) return false;
    // Two leading slashes would name another host without a scheme. Such a text skips this
    // shortcut and fails below for want of a scheme.
    if (t.startsWith(QLatin1Char('/')) && !t.startsWith(QLatin1StringView("//"))) return true;
    const QUrl parsed(t, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1StringView("https") || scheme == QLatin1StringView("http")) &&
           !parsed.host().isEmpty();
}

// --- gallery ---------------------------------------------------------------

namespace {
// The keyboard's focus ring over the gallery's pictures (they are children, so the gallery cannot paint over them).
class GalleryFocusRing final : public QWidget {
public:
    // Lies over the whole gallery, so it has to let the mouse through or it would block paging and
    // the viewer.
    explicit GalleryFocusRing(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        focus_ring::paint(p, QRectF(rect()), pxF(12));
    }
};
}  // namespace

// Builds the page stack first and the controls after it, so that the controls lie on top. The
// counter, the dots and the arrows exist just for two or more pictures, and the other methods test
// their pointers for that reason. An empty list is tolerated: no picture is created.
PostImageGallery::PostImageGallery(QList<posts::PostImage> images, double height, QWidget* parent)
    : QWidget(parent), m_images(std::move(images)), m_height(height) {
    setObjectName(QStringLiteral("postImageGallery"));
    setFixedHeight(px(height));
    setCursor(Qt::PointingHandCursor);
    // A Tab stop: Left and Right page through the pictures, Return, Enter or Space open the viewer.
    setFocusPolicy(Qt::StrongFocus);
    kit_accessible::markPressable(this, QString());
    m_pages = new QStackedWidget(this);
    // The pictures ignore the mouse, so that a tap reaches mouseReleaseEvent() of the gallery.
    m_pages->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_images.size() > 1) {
        m_counter = counterPill(this, 0.55);
        m_dots = new GalleryDots(int(m_images.size()), this);
        m_previous = new MediaRoundButton(QStringLiteral("chevron-left"), 30, 0.45, [this] { setCurrentIndex(m_index - 1); },
                                          this);
        m_previous->setObjectName(QStringLiteral("galleryPrevious"));
        m_next = new MediaRoundButton(QStringLiteral("chevron-right"), 30, 0.45, [this] { setCurrentIndex(m_index + 1); }, this);
        m_next->setObjectName(QStringLiteral("galleryNext"));
        // Hidden until placeParts() finds the mouse over the gallery.
        m_previous->hide();
        m_next->hide();
    }
    setCurrentIndex(0);
}

QSize PostImageGallery::sizeHint() const {
    if (!followsWidth()) return QSize(px(400), px(m_height));
    // Before the first layout there is no width to go by, so 568 stands in for it.
    const int w = width() > 0 ? width() : px(568);
    return QSize(w, heightForWidth(w));
}

// Changes the gallery from a fixed height to one that follows the first picture's shape. It needs
// at least one picture, because slide(0) reads the first entry.
void PostImageGallery::followWidth(double minHeight) {
    // Keeps the lower limit between 1 and the full height. With a height of 360, a request of 500
    // becomes 360 and one of 0 becomes 1. heightForWidth() relies on this, since std::clamp needs
    // its lower bound not to exceed the upper one.
    m_minHeight = std::max(1.0, std::min(minHeight, m_height));
    // The constructor fixed both limits to the same height; they are opened again, or the layout
    // could not apply the height for a width.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The first picture's shape, once it shows, sets the height.
    connect(slide(0), &NetImage::shownChanged, this, [this] { updateGeometry(); });
    updateGeometry();
}

// Until the picture's size is known a shape of 4:3 is assumed, so a width of 400 gives 300. A
// square picture then gives 400, and one twice as tall as wide is treated as 0.8 and gives 500.
// The result is held between the two limits, so with a full height of 360 both end at 360.
int PostImageGallery::heightForWidth(int width) const {
    if (!followsWidth()) return px(m_height);
    double aspect = 4.0 / 3.0;
    const QSize natural = !m_slides.isEmpty() && m_slides.first() ? m_slides.first()->imageSize() : QSize();
    if (natural.width() > 0 && natural.height() > 0) aspect = std::clamp(double(natural.width()) / natural.height(), 0.8, 1.91);
    return int(std::lround(std::clamp(width / aspect, pxF(m_minHeight), pxF(m_height))));
}

// Creates a picture when it is first asked for, so pages the reader never reaches are not created.
// The list is filled up with null entries to keep its positions equal to those of m_images. The
// index must be valid; setCurrentIndex() sees to that.
NetImage* PostImageGallery::slide(int index) {
    while (m_slides.size() <= index) m_slides.append(nullptr);
    if (!m_slides.at(index)) {
        // A single picture sits at the left with rounded corners, in line with the post's text.
        // Pictures in a series are centred, so that paging does not make them jump sideways.
        const Qt::Alignment align = m_images.size() == 1 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
        m_slides[index] = mediaImage(m_images.at(index), align, m_pages, m_images.size() == 1);
        m_pages->addWidget(m_slides.at(index));
    }
    return m_slides.at(index);
}

void PostImageGallery::setCurrentIndex(int index) {
    if (m_images.isEmpty()) return;
    // Paging stops at the ends and does not wrap: with three pictures, a step from 2 to 3 stays at
    // 2. The callers can therefore pass the index plus or minus one unchecked.
    m_index = std::clamp(index, 0, int(m_images.size()) - 1);
    // Chosen by widget and not by number, because the stack holds its pages in the order in which
    // they were first shown.
    m_pages->setCurrentWidget(slide(m_index));
    if (m_counter) {
        m_counter->setText(counterText());
        // Resized before placeParts(), which measures from the right edge: "10/10" is wider than
        // "9/10" and would otherwise be cut or stand off the margin.
        m_counter->adjustSize();
    }
    // The cast holds because the constructor puts nothing but a GalleryDots there.
    if (m_dots) static_cast<GalleryDots*>(m_dots)->setCurrent(m_index);
    setAccessibleName(m_images.size() > 1 ? AppLang::t(QStringLiteral("Foto %1 di %2")).arg(m_index + 1).arg(m_images.size())
                                          : AppLang::t(QStringLiteral("Foto")));
    placeParts();
    update();
}

QString PostImageGallery::counterText() const {
    if (m_images.size() <= 1) return {};
    return QStringLiteral("%1/%2").arg(m_index + 1).arg(m_images.size());
}

void PostImageGallery::placeParts() {
    m_pages->setGeometry(rect());
    if (m_counter) m_counter->move(width() - m_counter->width() - px(10), px(10));
    if (m_dots) {
        // A strip 20 high that starts 24 above the bottom, which leaves 4 free below it.
        m_dots->setGeometry(0, height() - px(24), width(), px(20));
        m_dots->raise();
    }
    if (m_previous) {
        m_previous->move(px(10), (height() - m_previous->height()) / 2);
        m_next->move(width() - m_next->width() - px(10), (height() - m_next->height()) / 2);
        // An arrow shows while the mouse is over the gallery and there is a picture on its side,
        // so the first picture has no left arrow and the last no right one. The enter and leave
        // events call this method for that reason alone.
        m_previous->setVisible(underMouse() && m_index > 0);
        m_next->setVisible(underMouse() && m_index + 1 < m_images.size());
    }
}

void PostImageGallery::resizeEvent(QResizeEvent*) { placeParts(); }
void PostImageGallery::enterEvent(QEnterEvent*) { placeParts(); }
void PostImageGallery::leaveEvent(QEvent*) { placeParts(); }

void PostImageGallery::keyPressEvent(QKeyEvent* e) {
    // At either end the key is still taken, so it does not reach the card or the list around the
    // gallery.
    if (e->key() == Qt::Key_Left) return setCurrentIndex(m_index - 1);
    if (e->key() == Qt::Key_Right) return setCurrentIndex(m_index + 1);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) return openViewer();
    QWidget::keyPressEvent(e);
}

void PostImageGallery::focusInEvent(QFocusEvent* e) {
    // The focus is noted before paintRing() asks whether the ring is to be visible.
    focus_ring::noteFocus(this, e);
    paintRing();
}
void PostImageGallery::focusOutEvent(QFocusEvent* e) {
    focus_ring::noteFocus(this, e);
    paintRing();
}

void PostImageGallery::paintEvent(QPaintEvent*) {}

// The ring is created at the first change of focus and then reused. It is raised each time, since
// pictures and dots may have been added or raised since.
void PostImageGallery::paintRing() {
    // The ring goes over the pictures, which are children: painted from the top of the stack.
    if (!m_ring) m_ring = new GalleryFocusRing(this);
    m_ring->setGeometry(rect());
    m_ring->raise();
    m_ring->setVisible(focus_ring::visible(this));
}

void PostImageGallery::mouseReleaseEvent(QMouseEvent* e) {
    // The release is not passed on, so a tap on a picture opens the viewer and not the post.
    if (e->button() == Qt::LeftButton && rect().contains(e->pos())) openViewer();
}

void PostImageGallery::openViewer() { ImageLightbox::open(this, m_images, m_index); }

// --- viewer -----------------------------------------------------------------

ImageLightbox::ImageLightbox(QList<posts::PostImage> images, int initialIndex, QWidget* parent)
    : QWidget(parent), m_images(std::move(images)) {
    setObjectName(QStringLiteral("imageLightbox"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    m_stage = new QWidget(this);
    // The stage and its pictures ignore the mouse, so that presses, drags and releases arrive at
    // the viewer itself.
    m_stage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_closeButton = new MediaRoundButton(QStringLiteral("x-lg"), 40, 0.45, [this] { close(); }, this);
    m_closeButton->setObjectName(QStringLiteral("lightboxClose"));
    if (m_images.size() > 1) m_counter = counterPill(this, 0.45);
    setCurrentIndex(initialIndex);
}

// Returns nullptr and shows nothing without a mounted host or without pictures. The list is tested
// before it is moved into the viewer. The focus is set after the insertion, so that the arrow keys
// and Escape work at once.
ImageLightbox* ImageLightbox::open(QWidget* context, QList<posts::PostImage> images, int initialIndex) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host || !host->isMounted() || images.isEmpty()) return nullptr;
    auto* viewer = new ImageLightbox(std::move(images), initialIndex);
    auto* route = new OverlayRoute(host, viewer);
    OverlayEntryOptions options;
    options.modal = true;
    options.dimColor = QColor(0, 0, 0, 255);
    options.dismissOnBarrierTap = false;
    options.onDismiss = [route] { route->close(); };
    // The viewer takes the whole area of the host, which leaves no barrier beside it to tap.
    options.placement = [](const QRect& area, QWidget*) { return area; };
    host->insert(viewer, options);
    viewer->setFocus();
    return viewer;
}

void ImageLightbox::close() {
    // A viewer that was not opened through a route has nothing to pop and removes itself. The
    // deletion is deferred, because this runs inside the viewer's own key or mouse handler or that
    // of its close button.
    if (!OverlayRoute::pop(this)) deleteLater();
}

// New pictures start hidden and belong to no layout. setCurrentIndex() shows the right one and
// placeParts() gives it its place.
NetImage* ImageLightbox::slide(int index) {
    while (m_slides.size() <= index) m_slides.append(nullptr);
    if (!m_slides.at(index)) {
        m_slides[index] = mediaImage(m_images.at(index), Qt::AlignCenter, m_stage, false);
        m_slides.at(index)->hide();
    }
    return m_slides.at(index);
}

void ImageLightbox::setCurrentIndex(int index) {
    if (m_images.isEmpty()) return;
    m_index = std::clamp(index, 0, int(m_images.size()) - 1);
    for (NetImage* s : m_slides)
        if (s) s->hide();
    slide(m_index)->show();
    // Each picture starts unzoomed and centred. This also holds when the index stays the same:
    // Right on the last picture resets its zoom.
    m_zoom = 1.0;
    m_pan = {};
    if (m_counter) {
        m_counter->setText(counterText());
        m_counter->adjustSize();
    }
    placeParts();
}

QString ImageLightbox::counterText() const {
    if (m_images.size() <= 1) return {};
    return QStringLiteral("%1/%2").arg(m_index + 1).arg(m_images.size());
}

void ImageLightbox::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, 1.0, 4.0);
    // The comparison is exact on purpose, as the clamp returns 1.0 itself for anything smaller. An
    // unzoomed picture fills the stage, so an old offset would leave it off centre with no drag to
    // bring it back.
    if (m_zoom == 1.0) m_pan = {};
    placeParts();
}

void ImageLightbox::placeParts() {
    m_stage->setGeometry(rect());
    if (NetImage* shown = m_index < m_slides.size() ? m_slides.at(m_index) : nullptr) {
        const QSizeF size = QSizeF(m_stage->size()) * m_zoom;
        // On a stage of 800 by 600 with zoom 2 and a pan of 50 to the right, the picture is 1600
        // by 1200 around (450, 300), so its corner lies at (-350, -300). A drag down moves the
        // centre in the same way, without touching the pan.
        const QPointF centre = QPointF(m_stage->width() / 2.0, m_stage->height() / 2.0 + m_dragDown) + m_pan;
        shown->setGeometry(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size).toRect());
    }
    m_closeButton->move(width() - m_closeButton->width() - px(8), px(8));
    if (m_counter) m_counter->move((width() - m_counter->width()) / 2, px(12));
}

void ImageLightbox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The black fades as the picture is dragged down: at a height of 800, a drag of 200 gives 0.5,
    // an alpha of 127. From 400 on the floor of 0.2 holds, an alpha of 51. The inner limit of 1.0
    // avoids a division by zero while the viewer has no height.
    const double fade = 1.0 - std::min(1.0, std::abs(m_dragDown) / std::max(1.0, height() / 2.0));
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * std::max(0.2, fade))));
}

void ImageLightbox::resizeEvent(QResizeEvent*) { placeParts(); }

void ImageLightbox::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Left: setCurrentIndex(m_index - 1); return;
    case Qt::Key_Right: setCurrentIndex(m_index + 1); return;
    // Plus and minus undo each other as long as no limit is hit. From 1.0 the seventh plus reaches
    // 4.0.
    case Qt::Key_Plus: setZoom(m_zoom * 1.25); return;
    case Qt::Key_Minus: setZoom(m_zoom / 1.25); return;
    default: QWidget::keyPressEvent(e);
    }
}

void ImageLightbox::wheelEvent(QWheelEvent* e) {
    // One notch of a usual wheel is 120, so two notches up zoom by 1.44. Touchpads send smaller
    // values, which give a part of a step.
    const double steps = e->angleDelta().y() / 120.0;
    if (steps != 0) setZoom(m_zoom * std::pow(1.2, steps));
    e->accept();
}

bool ImageLightbox::event(QEvent* e) {
    // A pinch on a touchpad arrives as a series of small changes, each applied to the current
    // zoom: 0.1 makes it a tenth larger. Everything else must go to the base class, which hands
    // out the key and mouse events.
    if (e->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(e);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            setZoom(m_zoom * (1.0 + g->value()));
            return true;
        }
    }
    return QWidget::event(e);
}

void ImageLightbox::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_pressAt = e->position();
    // The pan is remembered at the press, and each move is measured from there, so rounding does
    // not add up during a long drag.
    m_panAtPress = m_pan;
}

void ImageLightbox::mouseMoveEvent(QMouseEvent* e) {
    if (!m_pressAt) return;
    const QPointF moved = e->position() - *m_pressAt;
    // A zoomed picture follows the drag in both directions. At normal size it follows downwards
    // only, as the start of a swipe that closes; an upward drag counts as 0.
    if (m_zoom > 1.0) {
        m_pan = m_panAtPress + moved;
    } else {
        m_dragDown = std::max(0.0, moved.y());
    }
    placeParts();
    update();
}

void ImageLightbox::mouseReleaseEvent(QMouseEvent* e) {
    if (!m_pressAt) return;
    const QPointF moved = e->position() - *m_pressAt;
    m_pressAt.reset();
    // Decided before m_dragDown is cleared below. With a height of 800 the picture has to be
    // dragged more than 144 down; a shorter drag lets it spring back.
    const bool swipedDown = m_zoom == 1.0 && m_dragDown > height() * 0.18;
    m_dragDown = 0;
    if (swipedDown) {
        close();
        return;
    }
    // A short horizontal swipe pages.
    if (m_zoom == 1.0 && std::abs(moved.x()) > px(60) && std::abs(moved.x()) > std::abs(moved.y()))
        setCurrentIndex(m_index + (moved.x() < 0 ? 1 : -1));
    placeParts();
    update();
}

// --- folding text --------------------------------------------------------------

ExpandableContent::ExpandableContent(core::ProviderContainer& container, const QString& text, const ui::TextStyle& style,
                                     std::optional<RichPostText::Mentions> mentions, QWidget* parent)
    : QWidget(parent), m_full(text) {
    setObjectName(QStringLiteral("expandableContent"));
    // Created empty; render() at the end fills in the text. It has to come last because it also
    // sets the toggle.
    m_text = new RichPostText(container, QString(), style, std::move(mentions), this);
    ui::TextStyle linkStyle = style.withColor(AppColors::primary()).withWeight(600);
    auto* toggle = new TapLabel(this);
    linkStyle.apply(toggle);
    toggle->onTap = [this] { setExpanded(!m_expanded); };
    m_toggle = toggle;
    m_toggle->setObjectName(QStringLiteral("expandableToggle"));
    m_toggle->setCursor(Qt::PointingHandCursor);
    auto* column = ui::vbox({m_text, ui::gap(4), m_toggle});
    setLayout(column);
    render();
}

void ExpandableContent::setContent(const QString& text, std::optional<RichPostText::Mentions> mentions) {
    // The mentions are passed on even if the text is the same, since they can change alone. A new
    // text keeps the open or folded state.
    m_text->setMentions(std::move(mentions));
    if (text == m_full) return;
    m_full = text;
    render();
}

void ExpandableContent::setExpanded(bool expanded) {
    if (m_expanded == expanded) return;
    m_expanded = expanded;
    render();
}

// Asks whether the toggle would show if this widget did. A plain visibility test would answer
// false until the card itself is on screen.
bool ExpandableContent::hasToggle() const { return m_toggle->isVisibleTo(this); }

// Without a folded version the full text is shown and the toggle disappears, whatever m_expanded
// says. The flag is kept, so a later text that does fold starts in the state the reader left.
void ExpandableContent::render() {
    const std::optional<QString> folded = community_rules::foldedPostText(m_full);
    m_shown = (!folded || m_expanded) ? m_full : *folded;
    m_text->setPostText(m_shown);
    m_toggle->setVisible(folded.has_value());
    m_toggle->setText(AppLang::t(m_expanded ? QStringLiteral("Mostra meno") : QStringLiteral("Mostra altro")));
}

