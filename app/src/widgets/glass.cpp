#include "widgets/glass.h"

#include "core/one_thread_pool.h"
#include "config/color_ops.h"
#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "icons/app_svg_icon.h"
#include "widgets/after_paint.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "config/window_metrics.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QConicalGradient>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;


// n / d for the sums of a box (n below 2^18, d up to 2 * 1023 + 1) by a
// multiplication: the same quotient as the division, several times faster.
class BoxDivider {
public:
    explicit BoxDivider(std::uint32_t d) : m_m(((std::uint64_t(1) << 32) + d - 1) / d) {}
    std::uint32_t operator()(std::uint32_t n) const { return std::uint32_t((n * m_m) >> 32); }

private:
    std::uint64_t m_m;
};

// One horizontal and one vertical box pass of radius r over premultiplied
// pixels (each output the floored mean of the 2r + 1 pixels around it, the
// edge pixels repeated beyond the edge). The vertical pass runs down all
// columns at once, a row at a time, so it reads the image in the order it
// lies in memory.
void boxBlurPass(QImage& img, int r) {
    if (r < 1) return;
    r = std::min(r, 1023);
    const int w = img.width();
    const int h = img.height();
    if (w <= 0 || h <= 0) return;
    const std::uint32_t window = std::uint32_t(2 * r + 1);
    const BoxDivider mean(window);
    std::vector<QRgb> line(static_cast<size_t>(w), 0);
    for (int y = 0; y < h; ++y) {
        QRgb* px = reinterpret_cast<QRgb*>(img.scanLine(y));
        auto at = [&](int i) { return px[std::clamp(i, 0, w - 1)]; };
        std::uint32_t sr = 0, sg = 0, sb = 0, sa = 0;
        for (int i = -r; i <= r; ++i) {
            const QRgb c = at(i);
            sr += qRed(c), sg += qGreen(c), sb += qBlue(c), sa += qAlpha(c);
        }
        for (int i = 0; i < w; ++i) {
            line[size_t(i)] = qRgba(int(mean(sr)), int(mean(sg)), int(mean(sb)), int(mean(sa)));
            const QRgb out = at(i - r);
            const QRgb in = at(i + r + 1);
            sr += qRed(in) - qRed(out), sg += qGreen(in) - qGreen(out);
            sb += qBlue(in) - qBlue(out), sa += qAlpha(in) - qAlpha(out);
        }
        std::copy(line.begin(), line.end(), px);
    }
    const QImage source = img.copy();
    auto row = [&](int y) { return reinterpret_cast<const QRgb*>(source.constScanLine(std::clamp(y, 0, h - 1))); };
    std::vector<std::uint32_t> sums(size_t(w) * 4, 0);
    for (int i = -r; i <= r; ++i) {
        const QRgb* in = row(i);
        for (int x = 0; x < w; ++x) {
            std::uint32_t* s = &sums[size_t(x) * 4];
            s[0] += qRed(in[x]), s[1] += qGreen(in[x]), s[2] += qBlue(in[x]), s[3] += qAlpha(in[x]);
        }
    }
    for (int y = 0; y < h; ++y) {
        QRgb* px = reinterpret_cast<QRgb*>(img.scanLine(y));
        const QRgb* in = row(y + r + 1);
        const QRgb* out = row(y - r);
        for (int x = 0; x < w; ++x) {
            std::uint32_t* s = &sums[size_t(x) * 4];
            px[x] = qRgba(int(mean(s[0])), int(mean(s[1])), int(mean(s[2])), int(mean(s[3])));
            s[0] += qRed(in[x]) - qRed(out[x]), s[1] += qGreen(in[x]) - qGreen(out[x]);
            s[2] += qBlue(in[x]) - qBlue(out[x]), s[3] += qAlpha(in[x]) - qAlpha(out[x]);
        }
    }
}

std::atomic<int> g_shadowPicturesMade{0};
int g_backdropsTaken = 0;
std::atomic<int> g_uiThreadBlurs{0};

bool onUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// A soft shadow of a rounded box: the box filled with `color` and blurred by `blur`.
QImage pillShadowPicture(const QSizeF& box, double radius, const QColor& color, double blur) {
    const int pad = int(std::ceil(blur));
    const QSize full(int(box.width()) + 2 * pad, int(box.height()) + 2 * pad);
    // A blur this soft loses nothing when it is taken at half the size and
    // scaled up: a quarter of the pixels to blur.
    const double k = blur >= 8 ? 0.5 : 1.0;
    QImage img(QSize(std::max(1, int(std::ceil(full.width() * k))), std::max(1, int(std::ceil(full.height() * k)))),
               QImage::Format_ARGB32_Premultiplied);
    if (img.isNull() || full.isEmpty()) return QImage();
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.scale(k, k);
        ip.setPen(Qt::NoPen);
        ip.setBrush(color);
        ip.drawRoundedRect(QRectF(pad, pad, box.width(), box.height()), radius, radius);
    }
    ++g_shadowPicturesMade;
    img = blurredImage(img, blur / 2.0 * k);
    return k == 1.0 ? img : img.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The pills' blurs, one at a time on a thread of their own (not the shared
// pool, which Qt's own image work on the UI thread waits for).
QThreadPool& pillBlurrer() {
    static core::OneThreadPool pool(QStringLiteral("pillBlurrer"));
    return pool;
}

// Leaves a pill's content out of a grab of the window under the pill: the
// picture is of what lies behind. Its paints are swallowed, so the content
// is not hidden and shown again for it (a relayout, a repaint and a screen
// reader's notice each time, the focus moved away and back). Only a part
// that fills its own background (drawn before its paint is asked) is
// hidden for the grab, and the focus put back where it was.
class ContentVeil : public QObject {
public:
    explicit ContentVeil(QWidget* pill) : m_focus(QApplication::focusWidget()), m_pill(pill) {
        for (QWidget* c : pill->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!c->isVisible()) continue;
            if (fillsABackground(c)) {
                c->setVisible(false);
                m_hidden << c;
                continue;
            }
            QList<QWidget*> part = c->findChildren<QWidget*>();
            part.prepend(c);
            for (QWidget* w : std::as_const(part)) w->installEventFilter(this);
            m_veiled << part;
        }
    }
    ~ContentVeil() override {
        for (QWidget* w : std::as_const(m_veiled)) w->removeEventFilter(this);
        for (QWidget* c : std::as_const(m_hidden)) c->setVisible(true);
        if (m_focus && m_pill->isAncestorOf(m_focus) && QApplication::focusWidget() != m_focus)
            m_focus->setFocus(Qt::OtherFocusReason);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Paint; }

private:
    static bool fillsABackground(QWidget* part) {
        auto fills = [](const QWidget* w) { return w->autoFillBackground() || w->testAttribute(Qt::WA_StyledBackground); };
        if (fills(part)) return true;
        const QList<QWidget*> inside = part->findChildren<QWidget*>();
        return std::any_of(inside.begin(), inside.end(), fills);
    }

    QPointer<QWidget> m_focus;
    QWidget* m_pill;
    QList<QWidget*> m_veiled;
    QList<QWidget*> m_hidden;
};

// The rim highlight of a shining pill: repainted alone, on tilt changes only.
class PillRim : public QWidget {
public:
    PillRim(GlassPill* pill, double radius) : QWidget(pill), m_radius(radius) {
        setObjectName(QStringLiteral("glassPillRim"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        connect(&NavTilt::instance(), &NavTilt::changed, this, [this](double) { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(pxF(0.75), pxF(0.75), -pxF(0.75), -pxF(0.75));
        // Clockwise angle from the right: the highlight is centred on a.
        const double a = 0.6 * NavTilt::instance().x() - kPi / 2;
        // QConicalGradient runs counter-clockwise in degrees.
        const double startCcw = -(a + 0.45) * 180.0 / kPi;
        const double span = 0.9 / (2 * kPi);
        QConicalGradient g(box.center(), startCcw);
        g.setColorAt(0.0, QColor(255, 255, 255, 0));
        g.setColorAt(span / 2, QColor(255, 255, 255, 153));
        g.setColorAt(span, QColor(255, 255, 255, 0));
        g.setColorAt(1.0, QColor(255, 255, 255, 0));
        QPen pen(QBrush(g), pxF(1.5));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const double r = std::min(pxF(m_radius), std::min(box.width(), box.height()) / 2);
        p.drawRoundedRect(box, r, r);
    }

private:
    double m_radius;
};

}  // namespace

// --- decoration --------------------------------------------------------------

QBrush GlassDecoration::brush(const QRectF& box) const {
    switch (variant) {
    case GlassVariant::base:
        return QBrush(ClientColors::fg(0.03));
    case GlassVariant::primary: {
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, ClientColors::fg(0.07));
        g.setColorAt(1, ClientColors::fg(0.02));
        return QBrush(g);
    }
    case GlassVariant::accent: {
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, colors::withAlpha(AppColors::primary(), 0.10));
        g.setColorAt(1, colors::withAlpha(AppColors::primary(), 0.03));
        return QBrush(g);
    }
    }
    return {};
}

void GlassDecoration::paint(QPainter& p, const QRectF& box) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(brush(box));
    const double r = std::min(pxF(radius), std::min(box.width(), box.height()) / 2);
    p.drawRoundedRect(box, r, r);
    p.restore();
}

// --- card --------------------------------------------------------------------

GlassCard::GlassCard(QWidget* child, Options options, QWidget* parent)
    : QWidget(parent), m_child(child), m_options(std::move(options)) {
    setObjectName(QStringLiteral("glassCard"));
    auto* column = new QVBoxLayout(this);
    const QMargins pad = m_options.padding;
    ui::padding(column, pad.left(), pad.top(), pad.right(), pad.bottom());
    if (m_child) column->addWidget(m_child);
    if (m_options.onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        kit_accessible::setPressable(this, true);
    }
}

void GlassCard::activate() {
    if (!m_options.onTap) return;
    auto tap = m_options.onTap;  // the action may rebuild the view holding this card
    tap();
}

void GlassCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    decoration().paint(p, QRectF(rect()));
    if (m_options.onTap && focus_ring::visible(this)) focus_ring::paint(p, QRectF(rect()), pxF(m_options.radius));
}

void GlassCard::keyPressEvent(QKeyEvent* event) {
    if (m_options.onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GlassCard::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusInEvent(event);
}

void GlassCard::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusOutEvent(event);
}

void GlassCard::mousePressEvent(QMouseEvent* event) {
    if (!m_options.onTap || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void GlassCard::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (!m_options.onTap) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (tap) activate();
}

// --- blur --------------------------------------------------------------------

QImage blurredImage(const QImage& source, double sigma) {
    if (source.isNull() || sigma <= 0.1) return source;
    if (onUiThread()) ++g_uiThreadBlurs;
    QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes approximate a Gaussian: box width from sigma.
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    const int r = std::max(1, int(std::lround((ideal - 1.0) / 2.0)));
    for (int i = 0; i < 3; ++i) boxBlurPass(img, r);
    return img;
}

int blursOnTheUiThread() { return g_uiThreadBlurs; }

// --- tilt --------------------------------------------------------------------

NavTilt& NavTilt::instance() {
    static NavTilt tilt;
    return tilt;
}

void NavTilt::setX(double x) {
    if (x == m_x) return;
    m_x = x;
    Q_EMIT changed(x);
}

void acquireNavTilt() { ++NavTilt::instance().m_holders; }

void releaseNavTilt() {
    NavTilt& t = NavTilt::instance();
    if (t.m_holders > 0) --t.m_holders;
    if (t.m_holders == 0) t.setX(0.0);
}

// --- frosted bar ---------------------------------------------------------------

FrostedBarLook FrostedBarLook::of(const QColor& surface, const QColor& accent, const QColor& ink) {
    FrostedBarLook look;
    look.selectedInk = colors::legibleOn(accent, surface, kSelectedOnSurface);
    look.ink = colors::legibleOn(ink, surface, kSelectedOnSurface);
    look.tint = colors::legibleTint(surface, {look.selectedInk, look.ink}, kMinContrast);
    return look;
}

const FrostedBarLook& FrostedBarLook::current() {
    static FrostedBarLook look;
    static QRgb key[3] = {0, 0, 0};
    const QRgb now[3] = {ClientColors::surface().rgba(), AppColors::primary().rgba(), ClientColors::textPrimary().rgba()};
    if (!look.tint.isValid() || !std::equal(now, now + 3, key)) {
        look = of(QColor::fromRgba(now[0]), QColor::fromRgba(now[1]), QColor::fromRgba(now[2]));
        std::copy(now, now + 3, key);
    }
    return look;
}

// --- pill --------------------------------------------------------------------

int GlassPill::shadowPicturesMade() { return g_shadowPicturesMade; }
int GlassPill::backdropsTaken() { return g_backdropsTaken; }


QMargins GlassPill::shadowMargins() { return QMargins(px(24), px(10), px(24), px(38)); }

GlassPill::GlassPill(QWidget* child, Options options, QWidget* parent)
    : QWidget(parent), m_child(child), m_options(std::move(options)), m_refresh(new QTimer(this)) {
    setObjectName(QStringLiteral("glassPill"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(m_options.shadowRoom.value_or(shadowMargins()));
    if (m_child) column->addWidget(m_child);
    m_refresh->setObjectName(QStringLiteral("glassPillRefresh"));
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(16);
    connect(m_refresh, &QTimer::timeout, this, [this] {
        // Shown with a page built in this turn: the picture comes after the
        // window's paint (the call waiting for it takes it).
        if (m_awaitingPaint) return;
        takeBackdrop();
    });
    if (m_options.shine) {
        m_rim = new PillRim(this, m_options.radius);
        m_rim->setGeometry(contentsRect());
    }
}

QColor GlassPill::fillColor() const {
    if (m_options.legibleTint) return FrostedBarLook::current().tint;
    return m_options.fill.value_or(ClientColors::fg(0.005));
}
QColor GlassPill::borderColor() const { return m_options.border.value_or(ClientColors::fg(0.22)); }
QColor GlassPill::shadowColor() const { return m_options.shadow.value_or(QColor(0, 0, 0, 115)); }
double GlassPill::borderWidth() const { return 1.25 * AppBorder::width(); }

void GlassPill::refreshBackdrop() { m_refresh->start(); }

GlassPill::ShadowKey GlassPill::shadowKey() const {
    const QRectF box = QRectF(contentsRect());
    const double r = std::min(pxF(m_options.radius), std::min(box.width(), box.height()) / 2);
    return {box.size(), r, shadowColor().rgba(), pxF(32)};
}

void GlassPill::takeBackdrop() {
    QWidget* win = window();
    const QRect box = contentsRect();
    if (!win || !isVisible() || box.isEmpty() || win == this) {
        ++m_blurTicket;  // a blur under way is of a picture no longer wanted
        m_blurring.reset();
        m_backdrop = QImage();
        update();
        return;
    }
    // A refresh asked before this picture (the pill shown, placed or
    // resized while it waited for the window's paint) is answered by it:
    // the grab and the blur are not made a second time a moment later.
    m_refresh->stop();
    ++g_backdropsTaken;
    // The window under the box, without the pill and what it holds.
    m_grabbing = true;
    QImage under;
    {
        const ContentVeil veil(this);
        const QRect inWindow(mapTo(win, box.topLeft()), box.size());
        under = win->grab(inWindow).toImage();
    }
    m_grabbing = false;
    watchScrollAreasBelow();
    if (under.isNull()) {
        ++m_blurTicket;
        m_blurring.reset();
        m_backdrop = QImage();
        update();
        return;
    }
    // The blurs are made on the pills' own thread: the picture (and, the
    // first time for this size and look, the shadow) comes in a later turn,
    // and the pill shows the picture it had until then.
    const ShadowKey wanted = shadowKey();
    const bool withShadow = !(m_shadow.key == wanted) && !(m_blurring && *m_blurring == wanted);
    const quint64 ticket = ++m_blurTicket;
    if (withShadow) m_blurring = wanted;
    const double sigma = 8.0 * under.devicePixelRatio();
    const QPointer<GlassPill> self(this);
    (void)QtConcurrent::run(&pillBlurrer(), [self, ticket, under, sigma, withShadow, wanted] {
        QImage backdrop = blurredImage(under, sigma);
        QImage shadow;
        if (withShadow) shadow = pillShadowPicture(wanted.box, wanted.radius, QColor::fromRgba(wanted.color), wanted.blur);
        // Back to the UI thread on a turn of its own (none once the
        // application is going).
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [self, ticket, backdrop = std::move(backdrop), shadow = std::move(shadow), withShadow, wanted]() mutable {
                if (!self) return;
                self->takeBlurred(ticket, std::move(backdrop), withShadow, wanted, std::move(shadow));
            },
            Qt::QueuedConnection);
    });
}

void GlassPill::takeBlurred(quint64 ticket, QImage backdrop, bool withShadow, const ShadowKey& key, QImage shadow) {
    if (withShadow && m_blurring && *m_blurring == key) m_blurring.reset();
    // A shadow still right for the box is kept even when a newer picture is
    // under way.
    if (withShadow && key == shadowKey() && !(m_shadow.key == key)) m_shadow = {std::move(shadow), key};
    if (ticket == m_blurTicket) m_backdrop = std::move(backdrop);
    update();
}

void GlassPill::watchScrollAreasBelow() {
    QWidget* win = window();
    if (!win || m_watchedWindow == win) return;
    m_watchedWindow = win;
    const QRect mine(mapToGlobal(QPoint(0, 0)), size());
    for (QAbstractScrollArea* area : win->findChildren<QAbstractScrollArea*>()) {
        if (isAncestorOf(area)) continue;
        const QRect theirs(area->mapToGlobal(QPoint(0, 0)), area->size());
        if (!theirs.intersects(mine)) continue;
        for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
            connect(bar, &QScrollBar::valueChanged, this, [this] { refreshBackdrop(); });
    }
}

void GlassPill::paintEvent(QPaintEvent*) {
    if (m_grabbing) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(contentsRect());
    const ShadowKey key = shadowKey();
    const double r = key.radius;
    // The shadow's blur is the costly part of a paint, and a pill over a
    // page is painted again with every change of what lies under it.
    const bool stale = !(m_shadow.key == key);
    // The first paint with a page shown in this turn draws no shadow, nor a
    // paint while the pills' thread blurs it: it comes with the backdrop.
    if (stale && !m_awaitingPaint && !(m_blurring && *m_blurring == key))
        m_shadow = {pillShadowPicture(key.box, r, QColor::fromRgba(key.color), key.blur), key};
    const int pad = int(std::ceil(key.blur));
    if (m_shadow.key == key && !m_shadow.picture.isNull())
        p.drawImage(box.topLeft() + QPointF(0, pxF(14)) - QPointF(pad, pad), m_shadow.picture);
    QPainterPath shape;
    shape.addRoundedRect(box, r, r);
    p.save();
    p.setClipPath(shape);
    if (!m_backdrop.isNull()) p.drawImage(box, m_backdrop);
    p.fillPath(shape, fillColor());
    p.restore();
    const double bw = pxF(borderWidth());
    p.setPen(QPen(borderColor(), bw));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), r, r);
}

void GlassPill::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_rim) m_rim->setGeometry(contentsRect());
    refreshBackdrop();
}

void GlassPill::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    refreshBackdrop();
}

void GlassPill::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QWidget* win = window(); win && win != this) win->installEventFilter(this);
    // The page shown with the pill is painted first and blurred in a turn of
    // its own: the grab and the blur are not added to the page's first paint.
    m_awaitingPaint = true;
    ui::afterNextPaint(this, [this] {
        m_awaitingPaint = false;
        takeBackdrop();  // its blurs bring the shadow left out of the first paint
    });
    refreshBackdrop();
}

bool GlassPill::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && event->type() == QEvent::Resize) refreshBackdrop();
    return QWidget::eventFilter(watched, event);
}

// --- stat card ---------------------------------------------------------------

StatCard::StatCard(const QString& label, const QString& value, Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("statCard"));
    auto* inner = new QWidget();
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QColor secondary = ClientColors::textSecondary();
    if (m_options.iconName || m_options.glyph) {
        m_icon = new AppAnyIcon(m_options.glyph, m_options.iconName, 20, secondary, inner);
        column->addWidget(m_icon, 0, Qt::AlignHCenter);
        ui::add(column, {ui::gap(6)});
    }
    // The figure in its colour as it reads on the card (the warning yellow darkened in the light look).
    m_value = ui::text(value, ui::TextStyle::of(22, 800, text_inks::readableInk(valueColor())), inner);
    m_value->setObjectName(QStringLiteral("statValue"));
    m_value->setAlignment(Qt::AlignCenter);
    column->addWidget(m_value);
    ui::add(column, {ui::gap(4)});
    m_label = ui::text(label, ui::TextStyle::of(11, 500, secondary), inner);
    m_label->setObjectName(QStringLiteral("statLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    column->addWidget(m_label);
    GlassCard::Options card;
    card.padding = QMargins(12, 14, 12, 14);
    card.radius = 24;
    m_card = new GlassCard(inner, card, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);
}

QColor StatCard::valueColor() const { return m_options.color.value_or(AppColors::primary()); }

void StatCard::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!m_options.highlighted) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double bw = pxF(AppBorder::width());
    p.setPen(QPen(colors::withAlpha(valueColor(), 0.6), bw));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), pxF(16), pxF(16));
}
