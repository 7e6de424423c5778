/*
 * Covers the host's window with a pager of photos that can be swiped, zoomed, dragged away and
 * deleted, over a blurred snapshot of what lay behind. Input changes a few shared values: the
 * fractional pager position, the current index, the zoom with its pan, and the drag offset.
 * pageRect turns them into geometry, and layoutPages applies it and keeps the needed images
 * loaded. Tweens and a spring timer move the same values over time. Closing runs the opening tween
 * in reverse, and its last step emits closed() and schedules the widget's deletion.
 */
#include "widgets/progress/photo_viewer.h"
#include "config/app_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/log.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/network_image.h"
#include "widgets/progress/photo_gallery_logic.h"
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

QString viewerText(const char* text) { return AppLang::t(QString::fromUtf8(text)); }

// The photo's id: "photo_id", else "id"; a text is read as a whole number.
std::optional<qint64> viewerPhotoId(const QJsonObject& photo) {
    // The first key that holds a value decides. A "photo_id" of "42" gives 42, but an unreadable
    // one gives none even when "id" would be valid, so a photo is never matched by a fallback.
    for (const char* key : {"photo_id", "id"}) {
        const QJsonValue v = photo.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) continue;
        if (v.isDouble()) {
            const double d = v.toDouble();
            if (d == std::floor(d) && std::abs(d) < 9e15) return qint64(d);
            return std::nullopt;
        }
        if (v.isString()) {
            bool ok = false;
            const qint64 n = v.toString().trimmed().toLongLong(&ok);
            if (ok) return n;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Room left for the top bar and for the dots, passed through px() at each use. pageRect and
// setZoom must subtract the same two values, or the zoom anchor drifts from the picture.
constexpr double kViewerTopSpace = 72;
constexpr double kViewerBottomSpace = 56;
constexpr int kViewerPageMs = 280;

}  // namespace

// --- the drag's rules ----------------------------------------------------------------------------

double PhotoViewerDrag::clamp(double dy) { return std::clamp(dy, -kClamp, kClamp); }

// Counts distance alike in both directions and stays at 1 beyond kFull, so the fades and the
// shrinking that use it have a fixed end.
double PhotoViewerDrag::progress(double dy) { return std::min(std::abs(dy) / kFull, 1.0); }

// A long enough drag closes whatever the speed. A shorter one needs a flick that continues the
// same way: dragging down and flicking back up returns the photo.
bool PhotoViewerDrag::closes(double dy, double velocity) {
    if (std::abs(dy) > kCloseOffset) return true;
    if (dy == 0 || std::abs(velocity) <= kCloseSpeed) return false;
    return (dy > 0) == (velocity > 0);
}

double PhotoViewerDrag::springAt(double dy, double velocity, double ms) {
    // Underdamped: x(t) = e^(-zw t) (A cos(wd t) + B sin(wd t)).
    constexpr double stiffness = 320, damping = 22;
    // For unit mass w is about 17.9, zeta about 0.61 and wd about 14.1. The formula holds only
    // while zeta is below 1, which means damping under about 35.8 at this stiffness; at or above
    // that wd becomes zero or not a number.
    const double w = std::sqrt(stiffness);
    const double zeta = damping / (2 * w);
    const double wd = w * std::sqrt(1 - zeta * zeta);
    const double v0 = std::clamp(velocity, -kSpeedLimit, kSpeedLimit);
    const double t = ms / 1000.0;
    const double a = dy;
    // Chosen so that the curve starts with the release speed: the slope at t = 0 is b * wd - zeta
    // * w * a, which equals v0. The position there is dy, so the photo leaves the pointer without
    // a jump.
    const double b = (v0 + zeta * w * dy) / wd;
    return std::exp(-zeta * w * t) * (a * std::cos(wd * t) + b * std::sin(wd * t));
}

// --- the viewer ----------------------------------------------------------------------------------

PhotoViewer::PhotoViewer(QList<QJsonObject> photos, int initialIndex, std::function<QString(const QString&)> resolve,
                         DeleteFn onDelete, QWidget* host)
    : QWidget(nullptr),
      m_photos(std::move(photos)),
      m_resolve(std::move(resolve)),
      m_onDelete(std::move(onDelete)) {
    setObjectName(QStringLiteral("photoViewer"));
    // Qt then skips clearing the background, so paintEvent has to cover the whole rectangle before
    // anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    // An empty list needs its own case, because clamp requires an upper bound not below the lower
    // one.
    m_current = m_photos.isEmpty() ? 0 : std::clamp(initialIndex, 0, int(m_photos.size()) - 1);
    m_pos = m_current;
    QWidget* over = host ? host->window() : nullptr;
    if (over) {
        // What lies behind, to blur while the viewer is on (taken before the viewer joins it).
        m_backdrop = over->grab().toImage();
        setParent(over);
        setGeometry(over->rect());
        // A child does not follow its parent's size without a layout; eventFilter does that for
        // the window's resizes.
        over->installEventFilter(this);
    }

    // One tween serves both directions, with m_closing deciding which. At the end of closing the
    // widget is hidden first, then listeners are told while it still exists, and deleteLater
    // leaves this callback time to return.
    m_appearTween = new ClockTween(this, kOpenMs, [this](double t) {
        m_appear = m_closing ? 1 - t : t;
        refreshBar();
        update();
        if (m_closing && t >= 1) {
            hide();
            Q_EMIT closed();
            deleteLater();
        }
    }, QEasingCurve::OutQuart);
    m_pageTween = new ClockTween(this, kViewerPageMs, [this](double t) {
        m_pos = AppAnim::lerp(m_pageFrom, m_pageTo, t);
        layoutPages();
    }, QEasingCurve::OutCubic);
    m_springTimer = core::Clock::instance().createTimer(this);
    // The interval only paces the redraws. Each frame computes its position from the elapsed time,
    // so late ticks do not slow the spring.
    m_springTimer->setInterval(16);
    connect(m_springTimer, &core::ClockTimer::timeout, this, [this] { onSpringFrame(); });

    // The top bar: close, the photo's day and tag, delete.
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("photoViewerBar"));
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(px(16), px(8), px(16), 0);
    m_close = new AppActionIconButton(AppIcons::close, [this] { dismiss(); }, AppIconButtonLook{.ghost = true, .onDark = true}, m_bar);
    m_close->setObjectName(QStringLiteral("photoViewerClose"));
    m_close->setTip(viewerText("Chiudi"));
    m_close->setAccessibleName(viewerText("Chiudi"));
    row->addWidget(m_close);
    auto* middle = new QVBoxLayout();
    middle->setSpacing(px(2));
    m_date = new QLabel(m_bar);
    m_date->setObjectName(QStringLiteral("photoViewerDate"));
    m_date->setAlignment(Qt::AlignCenter);
    m_tag = new QLabel(m_bar);
    m_tag->setObjectName(QStringLiteral("photoViewerTag"));
    m_tag->setAlignment(Qt::AlignCenter);
    QFont f = font();
    f.setPixelSize(px(15));
    f.setWeight(QFont::DemiBold);
    m_date->setFont(f);
    f.setPixelSize(px(12));
    f.setWeight(QFont::Medium);
    m_tag->setFont(f);
    QPalette light = palette();
    light.setColor(QPalette::WindowText, QColor(255, 255, 255));
    m_date->setPalette(light);
    light.setColor(QPalette::WindowText, QColor(255, 255, 255, 170));
    m_tag->setPalette(light);
    middle->addWidget(m_date);
    middle->addWidget(m_tag);
    row->addStretch(1);
    row->addLayout(middle);
    row->addStretch(1);
    m_delete = new AppActionIconButton(AppIcons::trash, [this] { confirmDelete(); }, AppIconButtonLook{.danger = true, .onDark = true}, m_bar);
    m_delete->setObjectName(QStringLiteral("photoViewerDelete"));
    m_delete->setTip(viewerText("Elimina foto"));
    m_delete->setAccessibleName(viewerText("Elimina foto"));
    row->addWidget(m_delete);
    // One effect on the bar fades the buttons and labels together.
    m_barFx = new QGraphicsOpacityEffect(m_bar);
    m_bar->setGraphicsEffect(m_barFx);

    // Must follow the building of the bar: syncPages raises it above the images and refreshBar
    // fills its labels and opacity.
    syncPages();
    refreshBar();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    m_appearTween->restart();
}

PhotoViewer::~PhotoViewer() = default;

double PhotoViewer::backdropBlur() const {
    const double a = std::clamp(m_appear, 0.0, 1.0);
    // From 0 to 22 while opening; a full drag brings it down to 22 * 0.3 = 6.6, so the window
    // behind starts to sharpen before release.
    return a * (1 - 0.7 * PhotoViewerDrag::progress(m_dragDy)) * 22;
}

double PhotoViewer::backdropShade() const {
    const double a = std::clamp(m_appear, 0.0, 1.0);
    return a * (1 - 0.85 * PhotoViewerDrag::progress(m_dragDy));
}

double PhotoViewer::barOpacity() const {
    const double a = std::clamp(m_appear, 0.0, 1.0);
    return std::clamp(a * (1 - PhotoViewerDrag::progress(m_dragDy)), 0.0, 1.0);
}

void PhotoViewer::refreshBar() {
    // value() gives an empty object for an index out of range, so the labels go blank once the
    // last photo has been deleted.
    const QJsonObject photo = m_photos.value(m_current);
    const QJsonValue day = photo.value(QStringLiteral("photo_date"));
    m_date->setText(day.isString() ? day.toString() : QString());
    const QString tag = photoTagOf(photo);
    m_tag->setText(tag);
    m_tag->setVisible(!tag.isEmpty());
    m_barFx->setOpacity(barOpacity());
    m_bar->setGeometry(0, 0, width(), px(kViewerTopSpace));
}

QRectF PhotoViewer::pageRect(int index) const {
    const QRectF base(0, px(kViewerTopSpace), width(), std::max(0, height() - px(kViewerTopSpace) - px(kViewerBottomSpace)));
    // Pages lie side by side, one window width apart. With m_pos at 2.25 and a width of 1000, page
    // 2 starts at -250 and page 3 at 750.
    QRectF r = base.translated((index - m_pos) * width(), 0);
    // Zoom and pan belong to the current photo alone; the neighbours keep their plain slot.
    if (index == m_current && m_zoom != 1) {
        const QPointF c = r.center() + m_pan;
        r = QRectF(c.x() - r.width() * m_zoom / 2, c.y() - r.height() * m_zoom / 2, r.width() * m_zoom, r.height() * m_zoom);
    }
    // The whole pager shrinks about the window's centre and follows the drag.
    const double s = 1 - 0.18 * PhotoViewerDrag::progress(m_dragDy);
    const QPointF mid = QRectF(rect()).center();
    // The offset is added after the scaling, so the photo moves as far as the pointer while it
    // shrinks, down to 0.82 of its size.
    return QRectF(mid.x() + (r.left() - mid.x()) * s, mid.y() + (r.top() - mid.y()) * s + m_dragDy, r.width() * s, r.height() * s);
}

void PhotoViewer::syncPages() {
    // Pictures for the photo on screen and its neighbours only.
    const int lo = std::max(0, int(std::floor(m_pos)) - 1);
    // At rest on 2 the range is 1 to 3; halfway to the next photo it is 1 to 4, so both visible
    // pages have a neighbour ready. An empty list makes hi -1, which removes every image and
    // creates none.
    const int hi = std::min(int(m_photos.size()) - 1, int(std::ceil(m_pos)) + 1);
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (it.key() < lo || it.key() > hi) {
            delete it.value();
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = lo; i <= hi; ++i) {
        if (m_pages.contains(i)) continue;
        NetImageOptions o;
        o.memoryOnly = true;  // a body-progress photo never reaches the disk cache
        const QString url = m_resolve ? m_resolve(m_photos.at(i).value(QStringLiteral("photo_url")).toString()) : QString();
        // Without an address the url stays unset, and paintEvent draws the gallery mark for the
        // current photo.
        if (!url.isEmpty()) o.url = url;
        o.size = NetImageSize::full;
        o.fit = NetImageFit::contain;
        o.background = QColor(0, 0, 0, 0);
        auto* image = new NetImage(o, this);
        image->setObjectName(QStringLiteral("photoViewerImage"));
        // Presses and moves must reach the viewer, which handles the gestures itself.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        image->show();
        m_pages.insert(i, image);
    }
    // New children are stacked on top, so the bar has to be raised again or a zoomed photo would
    // cover its buttons.
    m_bar->raise();
    layoutPages();
}

void PhotoViewer::layoutPages() {
    const int lo = std::max(0, int(std::floor(m_pos)) - 1);
    const int hi = std::min(int(m_photos.size()) - 1, int(std::ceil(m_pos)) + 1);
    // syncPages calls back here, and the recursion ends because it leaves exactly lo to hi loaded.
    // Both methods must compute that range alike, or they would call each other without end.
    // Images outside the range may stay until one is missing.
    if (!m_pages.isEmpty() && (m_pages.firstKey() > lo || m_pages.lastKey() < hi)) {
        syncPages();
        return;
    }
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) it.value()->setGeometry(pageRect(it.key()).toAlignedRect());
    update();
}

void PhotoViewer::showPhoto(int index) {
    if (m_photos.isEmpty()) return;
    // Stepping past either end settles on the first or last photo instead of wrapping round.
    index = std::clamp(index, 0, int(m_photos.size()) - 1);
    settlePager(index);
}

void PhotoViewer::settlePager(int index) {
    // The index changes at once while m_pos is still sliding, so the bar and the dots switch at
    // the start of the move. The zoom is reset only for a different photo, and listeners are told
    // after the new state is in place.
    if (index != m_current) {
        m_zoom = 1;
        m_pan = {};
        m_current = index;
        refreshBar();
        Q_EMIT currentChanged(index);
    }
    // Starts from wherever the pager is now, so a half-finished swipe or an interrupted slide
    // continues without a jump.
    m_pageFrom = m_pos;
    m_pageTo = index;
    if (m_pageFrom == m_pageTo) {
        layoutPages();
        return;
    }
    m_pageTween->restart();
}

void PhotoViewer::setZoom(double scale, std::optional<QPointF> anchor) {
    const double was = m_zoom;
    m_zoom = std::clamp(scale, kZoomMin, kZoomMax);
    if (anchor && was > 0) {
        // The point under the anchor stays where it is.
        const QPointF c = QRectF(0, px(kViewerTopSpace), width(), height() - px(kViewerTopSpace) - px(kViewerBottomSpace)).center();
        const QPointF rel = *anchor - (c + m_pan);
        // With the anchor 100 right of the centre, no pan and a zoom from 1 to 2, the pan becomes
        // 100 - 200 = -100. The point, now 200 from the photo's centre, is again 100 from the
        // window's.
        m_pan += rel - rel * (m_zoom / was);
    }
    // At normal size or below there is nothing to pan, so the photo returns to the centre.
    if (m_zoom <= 1) {
        m_pan = {};
    } else {
        // Half of the extra width: at 1000 wide and zoom 2.5 the photo's slot may move 750 either
        // way, which brings its edge just to the window's edge.
        const double mx = width() * (m_zoom - 1) / 2;
        const double my = height() * (m_zoom - 1) / 2;
        m_pan = QPointF(std::clamp(m_pan.x(), -mx, mx), std::clamp(m_pan.y(), -my, my));
    }
    layoutPages();
}

// The margin above 1 absorbs rounding left by repeated zoom steps; mousePressEvent uses the same
// limit to choose panning. Zooming out needs no anchor, as setZoom clears the pan.
void PhotoViewer::toggleZoom(QPointF at) { setZoom(m_zoom > 1.01 ? 1.0 : 2.5, m_zoom > 1.01 ? std::nullopt : std::optional<QPointF>(at)); }

void PhotoViewer::dragUpdate(double dy) {
    if (m_closing) return;
    // Taking hold of a returning photo stops the spring, or its next frame would overwrite the
    // drag. dy is the step since the last move, added to the offset reached so far.
    m_springTimer->stop();
    m_dragDy = PhotoViewerDrag::clamp(m_dragDy + dy);
    refreshBar();
    layoutPages();
}

void PhotoViewer::dragEnd(double velocity) {
    if (m_closing) return;
    if (PhotoViewerDrag::closes(m_dragDy, velocity)) {
        dismiss();
        return;
    }
    startSpring(velocity);
}

void PhotoViewer::startSpring(double velocity) {
    m_springFrom = m_dragDy;
    m_springSpeed = velocity;
    // Without animations, or with no offset to undo, the photo is put in place at once and the
    // release speed is ignored.
    if (!AppAnim::enabled() || m_dragDy == 0) {
        m_dragDy = 0;
        refreshBar();
        layoutPages();
        return;
    }
    m_springStart = core::Clock::instance().monotonicMs();
    m_springTimer->start();
}

void PhotoViewer::onSpringFrame() {
    const double ms = double(core::Clock::instance().monotonicMs() - m_springStart);
    const double x = PhotoViewerDrag::springAt(m_springFrom, m_springSpeed, ms);
    const double next = PhotoViewerDrag::springAt(m_springFrom, m_springSpeed, ms + 16);
    m_dragDy = PhotoViewerDrag::clamp(x);
    // The distance alone is not enough: the spring swings through zero at speed. The position 16
    // ms later shows whether it has also slowed, and only then is the offset set to exactly 0.
    if (ms > 100 && std::abs(x) < 0.5 && std::abs(next - x) < 0.1) {
        m_dragDy = 0;
        m_springTimer->stop();
    }
    refreshBar();
    layoutPages();
}

void PhotoViewer::dismiss() {
    if (m_closing) return;
    // Set before the tween restarts, since its callback reads the flag to run backwards. The drag
    // offset is kept, so a photo dragged away fades from where it was released.
    m_closing = true;
    m_springTimer->stop();
    m_appearTween->setDuration(kCloseMs);
    m_appearTween->restart();
}

QCoro::Task<void> PhotoViewer::confirmDelete() {
    // The viewer can be destroyed during either wait. After each co_await this pointer has to be
    // tested before a member is touched.
    QPointer<PhotoViewer> self(this);
    if (m_deleting || m_closing || m_photos.isEmpty()) co_return;
    // The photo is copied and its id taken before the question, as m_current may point to another
    // photo by the time the answer comes.
    const QJsonObject photo = m_photos.value(m_current);
    const std::optional<qint64> id = viewerPhotoId(photo);
    if (!id) co_return;
    ConfirmDialogOptions ask;
    ask.confirmLabel = viewerText("Elimina");
    ask.cancelLabel = viewerText("Annulla");
    ask.danger = true;
    const QString title = viewerText("Elimina foto");
    const QString body = viewerText("Sei sicuro di voler eliminare questa foto?");
    const std::optional<bool> sure = co_await showConfirmDialog(this, title, body, ask);
    if (!self || !sure || !*sure || !m_onDelete) co_return;
    m_deleting = true;
    bool done = false;
    try {
        // A failure arrives as an exception. The handler uses only locals of the coroutine, so it
        // works even when the viewer is gone; the toast waits until self has been tested.
        QCoro::Task<void> deleting = m_onDelete(*id);
        co_await std::move(deleting);
        done = true;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Photos] photo ") + QString::number(*id) + QStringLiteral(" not deleted: ") + QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
    m_deleting = false;
    if (!done) {
        showAppToast(this, viewerText("Impossibile eliminare la foto"), ToastOptions::errorIf(true));
        co_return;
    }
    // The photo that was deleted, wherever it sits now.
    int at = -1;
    for (int i = 0; i < m_photos.size(); ++i)
        if (viewerPhotoId(m_photos.at(i)) == id) {
            at = i;
            break;
        }
    if (at < 0) co_return;
    m_photos.removeAt(at);
    // The images are keyed by index, and removing a photo shifts the indices after it, so they are
    // all dropped and rebuilt below.
    qDeleteAll(m_pages);
    m_pages.clear();
    if (m_photos.isEmpty()) {
        dismiss();
        co_return;
    }
    // Deleting photo 2 while 4 is shown makes it 3, the same photo. Deleting the one shown brings
    // in the next, or the previous one if it was the last.
    if (at < m_current || m_current >= m_photos.size()) --m_current;
    m_current = std::clamp(m_current, 0, int(m_photos.size()) - 1);
    // A running slide would write its old target into m_pos on the next tick.
    m_pageTween->stop();
    m_pos = m_current;
    m_zoom = 1;
    m_pan = {};
    refreshBar();
    syncPages();
    Q_EMIT currentChanged(m_current);
}

// --- painting and input --------------------------------------------------------------------------

QImage PhotoViewer::blurredBackdrop(double sigma) const {
    // Cached in steps of half a unit: 10.1 and 10.2 both give key 20. A drag therefore rebuilds
    // the blur only when the step changes, not on each repaint.
    const int key = int(std::lround(sigma * 2));
    if (key == m_blurKey && !m_blurCache.isNull()) return m_blurCache;
    m_blurKey = key;
    if (m_backdrop.isNull() || sigma < 0.5) {
        m_blurCache = m_backdrop;
        return m_blurCache;
    }
    // Shrinking by about the deviation and smoothing back up reads as a Gaussian blur.
    const double factor = std::max(1.0, sigma / 1.5);
    const QSize small(std::max(1, int(m_backdrop.width() / factor)), std::max(1, int(m_backdrop.height() / factor)));
    const QImage shrunk = m_backdrop.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .scaled(std::max(1, small.width() / 2), std::max(1, small.height() / 2), Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
    m_blurCache = shrunk.scaled(m_backdrop.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_blurCache;
}

void PhotoViewer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_backdrop.isNull()) {
        p.drawImage(rect(), blurredBackdrop(backdropBlur()));
    } else {
        p.fillRect(rect(), QColor(0, 0, 0));
    }
    // Fully open and not dragged, this layer is solid black. The blurred window shows through only
    // while opening, closing or dragging, down to 0.15 of the shade at a full drag.
    p.fillRect(rect(), QColor(0, 0, 0, int(std::lround(255 * std::clamp(backdropShade(), 0.0, 1.0)))));
    if (m_pages.contains(m_current) && m_resolve &&
        m_resolve(m_photos.value(m_current).value(QStringLiteral("photo_url")).toString()).isEmpty()) {
        // No picture: a large muted gallery mark in its place.
        const QRectF r = pageRect(m_current);
        const double side = std::min(r.width(), r.height()) * 0.25;
        paintGlyph(p, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side), AppIcons::gallery, QColor(255, 255, 255, 90));
    }
    // One dot per photo; the one on screen wide in the accent colour.
    if (m_photos.size() >= 2) {
        const double h = px(6), gap = px(3), wide = px(20);
        // Each dot carries a gap on both sides. Before scaling, five photos take 4 * 12 + 26 = 74.
        const double total = (m_photos.size() - 1) * (h + 2 * gap) + wide + 2 * gap;
        double x = (width() - total) / 2 + gap;
        const double y = height() - px(24) - h;
        p.setPen(Qt::NoPen);
        QColor off(255, 255, 255);
        off.setAlphaF(0.3 * std::clamp(m_appear, 0.0, 1.0));
        QColor on = AppColors::primary();
        on.setAlphaF(std::clamp(m_appear, 0.0, 1.0));
        for (int i = 0; i < m_photos.size(); ++i) {
            const double w = i == m_current ? wide : h;
            p.setBrush(i == m_current ? on : off);
            p.drawRoundedRect(QRectF(x, y, w, h), px(3), px(3));
            x += w + 2 * gap;
        }
    }
}

void PhotoViewer::resizeEvent(QResizeEvent*) {
    // A resize can be delivered before the constructor has made the bar.
    if (!m_bar) return;
    refreshBar();
    layoutPages();
}

bool PhotoViewer::eventFilter(QObject* watched, QEvent* e) {
    if (watched == parentWidget() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // The event is only observed, so the window still handles its own resize.
    return QWidget::eventFilter(watched, e);
}

void PhotoViewer::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Left: previous(); return;
    case Qt::Key_Right: next(); return;
    case Qt::Key_Home: showPhoto(0); return;
    case Qt::Key_End: showPhoto(int(m_photos.size()) - 1); return;
    case Qt::Key_Escape: dismiss(); return;
    // The returned task is dropped on purpose-free terms: a QCoro task starts at once and
    // continues without its handle.
    case Qt::Key_Delete: confirmDelete(); return;
    case Qt::Key_Plus:
    case Qt::Key_Equal: setZoom(m_zoom * 1.25); return;
    case Qt::Key_Minus: setZoom(m_zoom / 1.25); return;
    default: QWidget::keyPressEvent(e);
    }
}

void PhotoViewer::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // A zoomed photo is panned from the first move; otherwise the direction of travel decides
    // between paging and dragging away.
    m_gesture = m_zoom > 1.01 ? Gesture::pan : Gesture::undecided;
    m_pressAt = m_lastAt = e->position();
    m_lastMs = core::Clock::instance().monotonicMs();
    m_velocity = 0;
    m_pageTween->stop();
}

void PhotoViewer::mouseMoveEvent(QMouseEvent* e) {
    if (m_gesture == Gesture::none) return;
    const QPointF d = e->position() - m_lastAt;
    const qint64 now = core::Clock::instance().monotonicMs();
    if (m_gesture == Gesture::undecided) {
        const QPointF from = e->position() - m_pressAt;
        // Returning before m_lastAt is updated keeps the travel so far, so the first step after
        // the decision covers the whole way from the press.
        if (std::abs(from.x()) < px(6) && std::abs(from.y()) < px(6)) return;
        m_gesture = std::abs(from.x()) > std::abs(from.y()) ? Gesture::page : Gesture::dismiss;
    }
    if (m_gesture == Gesture::pan) {
        m_pan += d;
        // Called with the same zoom to clamp the new pan and lay the pages out.
        setZoom(m_zoom);
    } else if (m_gesture == Gesture::page) {
        // Lets the row be pulled 0.3 of a page past either end: with five photos m_pos runs from
        // -0.3 to 4.3. showPhoto brings it back on release.
        m_pos = std::clamp(m_pos - d.x() / std::max(1, width()), -0.3, m_photos.size() - 0.7);
        layoutPages();
    } else {
        dragUpdate(d.y());
    }
    // Pixels per second over the last step, along the gesture's axis: 10 px in 16 ms is 625. Two
    // moves in the same millisecond keep the earlier value, which avoids a division by zero.
    if (now > m_lastMs) m_velocity = (m_gesture == Gesture::page ? d.x() : d.y()) * 1000.0 / double(now - m_lastMs);
    m_lastAt = e->position();
    m_lastMs = now;
}

void PhotoViewer::mouseReleaseEvent(QMouseEvent*) {
    const Gesture g = m_gesture;
    m_gesture = Gesture::none;
    if (g == Gesture::page) {
        int to = int(std::lround(m_pos));
        // A quick flick turns the page even when less than half of it has moved: from 2.2 at -800
        // the pager goes to 3. Once the rounding has already changed the page, no extra step is
        // added.
        if (to == m_current && std::abs(m_velocity) > 500) to += m_velocity < 0 ? 1 : -1;
        showPhoto(to);
    } else if (g == Gesture::dismiss) {
        dragEnd(m_velocity);
    }
}

// Replaces the second press of a double click, so no gesture begins and moving before the release
// does nothing.
void PhotoViewer::mouseDoubleClickEvent(QMouseEvent* e) { toggleZoom(e->position()); }

void PhotoViewer::wheelEvent(QWheelEvent* e) {
    const QPoint delta = e->angleDelta();
    if (std::abs(delta.x()) > std::abs(delta.y()) && !(e->modifiers() & Qt::ControlModifier)) {
        // The touchpad's sideways scroll pages, one photo a notch.
        m_wheelAcc += delta.x();
        // A touchpad sends many small steps, so they add up to 120, one notch of a wheel. The sum
        // restarts from zero, so one large event still turns a single photo.
        if (std::abs(m_wheelAcc) >= 120) {
            showPhoto(m_current + (m_wheelAcc < 0 ? 1 : -1));
            m_wheelAcc = 0;
        }
    } else if (delta.y() != 0) {
        // A factor per unit makes equal turns up and down cancel out between the limits; one notch
        // of 120 is about 1.2 times. The point under the pointer stays in place.
        setZoom(m_zoom * std::pow(1.0015, delta.y()), e->position());
    }
    e->accept();
}

bool PhotoViewer::event(QEvent* e) {
    if (e->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(e);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is a change relative to the current scale: 0.1 enlarges by a
            // tenth.
            setZoom(m_zoom * (1 + g->value()), g->position());
            return true;
        }
        if (g->gestureType() == Qt::SmartZoomNativeGesture) {
            toggleZoom(g->position());
            return true;
        }
    }
    return QWidget::event(e);
}
