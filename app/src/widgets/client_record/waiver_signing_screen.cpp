/*
 * Lets a client read a waiver, accept it and sign by hand, and returns the signature as a PNG data
 * URL. SignaturePad stores the strokes in logical units and emits changed() when a stroke starts
 * or ends or the pad is cleared. The screen answers with refresh(), which derives the look of its
 * controls from the tick, the pad and the confirming flag. confirm() checks both conditions,
 * exports the strokes and pops the overlay route with the result, while cancel() pops it without
 * one. showWaiverSigningScreen() presents the screen and awaits that result.
 */
#include "widgets/client_record/waiver_signing_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/tinted_box.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace signature {

// Crops to the box around the points, scales it evenly into 560 x 180 and centres it, so size and
// place on the pad do not matter. Strokes spanning 280 x 60 give min(2, 3) = 2 and are drawn 560 x
// 120. Without a single point the result is a null image.
QImage exportImage(const QList<SignatureStroke>& strokes) {
    // The limits start at the opposite extremes so that the first point replaces all four.
    // lowest() is needed for the maxima, since min() of a double is the smallest positive value.
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    bool any = false;
    for (const SignatureStroke& s : strokes)
        for (const QPointF& p : s) {
            any = true;
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    if (!any) return {};
    // At least 1, or a perfectly level or upright line would have a zero side and divide by zero
    // below.
    const double w = std::max(1.0, maxX - minX);
    const double h = std::max(1.0, maxY - minY);
    const double scale = std::min(560.0 / w, 180.0 / h);
    // Subtracting minX * scale brings the left edge of the ink to 0, and the first term then adds
    // half of the free width; dy does the same vertically.
    const double dx = (kExportWidth - w * scale) / 2 - minX * scale;
    const double dy = (kExportHeight - h * scale) / 2 - minY * scale;
    QImage image(kExportWidth, kExportHeight, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the fill is needed and not just decoration.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The points are scaled and not the painter, so the pen stays 2.5 pixels wide however small or
    // large the signature was drawn. Black on white is fixed here, independent of the pad's theme
    // colours.
    p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const SignatureStroke& s : strokes) {
        if (s.size() < 2) continue;
        QPainterPath path(QPointF(s.first().x() * scale + dx, s.first().y() * scale + dy));
        for (qsizetype i = 1; i < s.size(); ++i) path.lineTo(s.at(i).x() * scale + dx, s.at(i).y() * scale + dy);
        p.drawPath(path);
    }
    p.end();
    return image;
}

// Gives nullopt both when there is nothing to export and when the PNG encoding fails; confirm()
// treats the two alike.
std::optional<QString> exportDataUrl(const QList<SignatureStroke>& strokes) {
    const QImage image = exportImage(strokes);
    if (image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || png.isEmpty()) return std::nullopt;
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

}  // namespace signature

// --- pad -----------------------------------------------------------------------------------------------------

SignaturePad::SignaturePad(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("signaturePad"));
    // The rounded corners are left unpainted by paintEvent(), so Qt must still draw what lies
    // behind the pad.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMinimumHeight(px(120));
    setCursor(Qt::CrossCursor);
}

// Drops the stroke in progress as well as the finished ones. changed() comes last, so that a
// listener reading the pad finds it already empty.
void SignaturePad::clear() {
    m_strokes.clear();
    m_current.clear();
    update();
    Q_EMIT changed();
}

// The pad contrasts with the theme: dark with light ink in the light theme, white with dark ink
// otherwise. The two functions must keep matching, or the ink would vanish into the fill.
QColor SignaturePad::padFill() { return ClientColors::isLight() ? QColor(0xFF18181B) : QColor(Qt::white); }
QColor SignaturePad::inkColor() { return ClientColors::isLight() ? QColor(0xFFF4F4F5) : QColor(0xFF111114); }

namespace {

// The stroke's quadratic pieces (control p(i), ending at the midpoint of
// p(i) and p(i+1)), written as the cubics the stroker reads anyway.
void signaturePadStroke(QPainterPath& path, const SignatureStroke& s) {
    // For (0,0), (10,10), (20,0) the loop runs once: a curve from (0,0) with control (10,10) to
    // the midpoint (15,5), then the closing line to (20,0). Pieces meet at midpoints between
    // points, which makes the joins smooth.
    const qsizetype n = s.size();
    if (n < 2) return;
    path.reserve(int(3 * n));
    QPointF from = s.first();
    path.moveTo(from);
    for (qsizetype i = 1; i + 1 < n; ++i) {
        const QPointF c = s.at(i);
        const QPointF to = (c + s.at(i + 1)) / 2.0;
        // A quadratic equals the cubic whose controls lie two thirds of the way from each end to
        // the quadratic's control point; in the example above these are about (6.67,6.67) and
        // (11.67,8.33).
        path.cubicTo(from + (c - from) * (2.0 / 3.0), to + (c - to) * (2.0 / 3.0), to);
        from = to;
    }
    // The curves stop at the last midpoint, so this line reaches the final point. With two points
    // the loop does not run and this is the whole stroke.
    path.lineTo(s.last());
}

// Ink reaches this far beyond a stroke's points (half the pen and the antialiased edge).
constexpr double kSignatureInkReach = 2.5;

// The box of the points is enough for the curves too, since a quadratic piece stays within the
// triangle of its ends and control. The margin also keeps a level stroke from giving a zero-height
// box, which QRectF::intersects() would never match.
QRectF signaturePadBounds(const SignatureStroke& s) {
    if (s.isEmpty()) return {};
    double minX = s.first().x(), maxX = minX, minY = s.first().y(), maxY = minY;
    for (const QPointF& p : s) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY)).adjusted(-kSignatureInkReach, -kSignatureInkReach, kSignatureInkReach,
                                                                     kSignatureInkReach);
}

}  // namespace

QRectF SignaturePad::moveDamage(const SignatureStroke& stroke) {
    // A new point changes the last piece: from the midpoint before the
    // previous point, through it, to the new point.
    const qsizetype n = stroke.size();
    // The last three points cover both the new ink and the old straight end it replaces. With five
    // points, p2 to p4 are taken: the end that ran from the midpoint of p2 and p3 to p3 becomes a
    // curve towards p4.
    if (n == 0) return {};
    return signaturePadBounds(stroke.mid(std::max<qsizetype>(0, n - 3)));
}

// Works in logical units, for the size, the strokes and the area alike. A null area means
// everything is painted.
void SignaturePad::paintStrokes(QPainter& p, const QSizeF& size, const QList<SignatureStroke>& strokes,
                                const SignatureStroke& current, const QColor& ink, const QRectF& only) {
    // The empty pad shows a signing line at 70 % of the height and a small cross at its left. Both
    // disappear with the first press, as the current stroke then has a point.
    if (strokes.isEmpty() && current.isEmpty()) {
        const double y = size.height() * 0.7;
        QColor line(Qt::gray);
        line.setAlphaF(0.2f);
        p.setPen(QPen(line, 1));
        p.drawLine(QPointF(size.width() * 0.1, y), QPointF(size.width() * 0.9, y));
        QColor cross(Qt::gray);
        cross.setAlphaF(0.3f);
        p.setPen(QPen(cross, 1.5));
        const double x = size.width() * 0.08;
        p.drawLine(QPointF(x, y - 12), QPointF(x + 10, y));
        p.drawLine(QPointF(x + 10, y - 12), QPointF(x, y));
        return;
    }
    // One path per stroke: the stroker's outline of one long path of every
    // stroke costs several times more than the strokes one by one.
    p.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const auto draw = [&p, &only](const SignatureStroke& s) {
        if (s.size() < 2) return;
        // Strokes away from the area being painted are left out (they would be clipped whole).
        if (!only.isNull() && !only.intersects(signaturePadBounds(s))) return;
        QPainterPath path;
        signaturePadStroke(path, s);
        p.drawPath(path);
    };
    for (const SignatureStroke& s : strokes) draw(s);
    draw(current);
}

void SignaturePad::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect dirty = event->rect();
    // The rounded corners clip only where the area painted reaches them (a
    // path clip makes every span of the ink slower).
    const int r = int(std::ceil(pxF(14)));
    // A corner is touched only if the painted area leaves the inner rectangle both sideways and up
    // or down. An area in the middle of the top edge leaves it upwards only, so it needs no clip.
    const QRect inner = rect().adjusted(r, r, -r, -r);
    const bool sideways = dirty.left() < inner.left() || dirty.right() > inner.right();
    const bool upDown = dirty.top() < inner.top() || dirty.bottom() > inner.bottom();
    const bool corners = sideways && upDown;
    if (corners) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), pxF(14), pxF(14));
        p.setClipPath(clip);
    }
    p.fillRect(dirty, padFill());
    // Strokes are stored divided by pxF(1), and scaling the painter by the same factor puts them
    // back under the pointer; pen widths grow along with them.
    const double s = pxF(1);
    p.scale(s, s);
    // A full repaint passes a null rectangle, which skips the per-stroke bounds test; a partial
    // one is converted to logical units to match the strokes.
    const QRectF only = dirty == rect() ? QRectF() : QRectF(QPointF(dirty.topLeft()) / s, QSizeF(dirty.size()) / s);
    paintStrokes(p, QSizeF(width() / s, height() / s), m_strokes, m_current, inkColor(), only);
}

// Turns the logical area into widget pixels, rounded outwards with one more pixel on each side so
// that no antialiased edge is left stale, then cut to the widget.
QRect SignaturePad::moveDamageOnScreen() const {
    const double s = pxF(1);
    const QRectF logical = moveDamage(m_current);
    return QRectF(logical.topLeft() * s, logical.size() * s).toAlignedRect().adjusted(-1, -1, 1, 1) & rect();
}

// Starts a new stroke with its first point. The whole pad is repainted because the press may have
// to remove the signing line and cross, which lie outside the area of the stroke.
void SignaturePad::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_drawing = true;
    const double s = pxF(1);
    m_current = {e->position() / s};
    update();
    Q_EMIT changed();
}

// changed() is not emitted here, so the screen does not refresh its controls for each point of a
// stroke.
void SignaturePad::mouseMoveEvent(QMouseEvent* e) {
    if (!m_drawing) return;
    m_current.append(e->position() / pxF(1));
    // Only the last piece changed: that area is painted again from every stroke crossing it.
    update(moveDamageOnScreen());
}

// Releasing another button leaves the stroke going. The finished stroke moves to the list before
// changed() is emitted, so listeners see it among the strokes.
void SignaturePad::mouseReleaseEvent(QMouseEvent* e) {
    if (!m_drawing || e->button() != Qt::LeftButton) return;
    m_drawing = false;
    m_strokes.append(m_current);
    m_current.clear();
    update();
    Q_EMIT changed();
}

// --- screen --------------------------------------------------------------------------------------------------

WaiverSigningScreen::WaiverSigningScreen(QString signerName, QString waiverText, QWidget* parent)
    : QWidget(parent), m_name(std::move(signerName).trimmed()), m_text(std::move(waiverText)) {
    // build() has to come first, since refresh() uses the tick, pad and buttons it creates.
    setObjectName(QStringLiteral("waiverSigningScreen"));
    build();
    refresh();
}

// The route is presented without dimming, so this fill is what hides the page underneath.
void WaiverSigningScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ClientColors::background());
}

// Creates the controls once and leaves the rest to others: resizeEvent() sets direction, margins
// and proportions, refresh() the colours and visibility.
void WaiverSigningScreen::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TintedBox({.fill = QColor(0, 0, 0, 140), .border = Qt::transparent, .borderWidth = 0, .radius = 0});
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(px(16), px(8), px(8), px(8));
    m_hint = ui::text(QString(), ui::TextStyle::of(13, 600, Qt::white));
    m_hint->setObjectName(QStringLiteral("signingHint"));
    barRow->addWidget(m_hint, 1);
    // The callbacks hold this guarded pointer, which turns null when the screen is destroyed, so a
    // late call does nothing.
    QPointer<WaiverSigningScreen> self(this);
    auto* close = new AppCloseButton([self] {
        if (self) self->cancel();
    });
    close->setObjectName(QStringLiteral("signingClose"));
    barRow->addWidget(close);
    column->addWidget(bar);

    auto* body = new QWidget();
    m_split = new QBoxLayout(QBoxLayout::TopToBottom, body);
    column->addWidget(body, 1);

    m_left = new QWidget();
    auto* left = new QVBoxLayout(m_left);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(px(10));
    QLabel* hello = ui::text(m_name.isEmpty() ? QStringLiteral("Benvenuto!") : QStringLiteral("Ciao ") + m_name + QStringLiteral("!"),
                             ui::TextStyle::of(24, 800, ClientColors::textPrimary()));
    hello->setObjectName(QStringLiteral("signingGreeting"));
    left->addWidget(hello);
    left->addWidget(ui::text(QStringLiteral("Leggi la liberatoria e firma in basso"), ui::TextStyle::of(13, 500, ClientColors::textSecondary())));
    auto* textBox = new TintedBox({.fill = ClientColors::surface(), .border = ClientColors::border(), .borderWidth = 1, .radius = 14});
    auto* textRow = new QVBoxLayout(textBox);
    textRow->setContentsMargins(px(4), px(4), px(4), px(4));
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("signingWaiverScroll"));
    // The label takes the width of the viewport and wraps, growing only in height; this is why the
    // horizontal bar can be off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollBackground(scroll);
    QLabel* text = ui::text(m_text, ui::TextStyle::of(14, 400, ClientColors::textPrimary()));
    text->setObjectName(QStringLiteral("signingWaiverText"));
    text->setWordWrap(true);
    // Without this, a waiver text containing something like markup could be taken for rich text
    // and shown differently from what is signed.
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    text->setContentsMargins(px(12), px(10), px(12), px(10));
    text->setAttribute(Qt::WA_TranslucentBackground);
    scroll->setWidget(text);
    textRow->addWidget(scroll);
    left->addWidget(textBox, 1);
    m_tick = new TintedBox({});
    m_tick->setObjectName(QStringLiteral("signingAccept"));
    m_tick->setCursor(Qt::PointingHandCursor);
    auto* tickRow = new QHBoxLayout(m_tick);
    tickRow->setContentsMargins(px(14), px(12), px(14), px(12));
    tickRow->setSpacing(px(10));
    m_tickIcon = new AppGlyphIcon(AppIcons::circle, 22, ClientColors::textSecondary());
    tickRow->addWidget(m_tickIcon);
    QLabel* tickText = ui::text(QStringLiteral("Ho letto e accetto i termini della liberatoria"),
                                ui::TextStyle::of(14, 600, ClientColors::textPrimary()));
    tickText->setWordWrap(true);
    tickRow->addWidget(tickText, 1);
    m_tick->setOnTap([self] {
        if (self) self->setAccepted(!self->m_accepted);
    });
    left->addWidget(m_tick);

    m_right = new QWidget();
    auto* right = new QVBoxLayout(m_right);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(px(8));
    auto* padHead = new QHBoxLayout();
    padHead->addWidget(new AppGlyphIcon(AppIcons::pen, 18, AppColors::primary()));
    padHead->addWidget(ui::text(QStringLiteral("Firma qui sotto"), ui::TextStyle::of(14, 700, ClientColors::textPrimary())));
    padHead->addStretch();
    // Only empties the pad; the button then hides itself through changed() and refresh().
    auto* clear = new AppActionButton(QStringLiteral("Cancella"), [self] {
        if (self) self->m_pad->clear();
    }, AppActionVariant::danger);
    clear->setObjectName(QStringLiteral("signingClear"));
    m_clear = clear;
    padHead->addWidget(clear);
    right->addLayout(padHead);
    m_padFrame = new TintedBox({});
    auto* padRow = new QVBoxLayout(m_padFrame);
    padRow->setContentsMargins(px(2), px(2), px(2), px(2));
    m_pad = new SignaturePad();
    padRow->addWidget(m_pad);
    right->addWidget(m_padFrame, 1);
    m_padHint = ui::text(QStringLiteral("Usa il dito o una penna per firmare"), ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
    m_padHint->setObjectName(QStringLiteral("signingPadHint"));
    m_padHint->setAlignment(Qt::AlignCenter);
    right->addWidget(m_padHint);
    m_confirm = new AppActionButton(QStringLiteral("Conferma Firma"), [self] {
        if (self) self->confirm();
    }, AppActionVariant::primary);
    m_confirm->setObjectName(QStringLiteral("signingConfirm"));
    m_confirm->setIcon(AppIcons::tickCircle);
    m_confirm->setMinimumHeight(px(56));
    right->addWidget(m_confirm);
    // Connected once the controls exist, as refresh() touches them.
    connect(m_pad, &SignaturePad::changed, this, [this] { refresh(); });

    // The order matters: resizeEvent() addresses the text as item 0 and the pad as item 1 when
    // setting the stretch.
    m_split->addWidget(m_left, 1);
    m_split->addWidget(m_right, 1);
}

void WaiverSigningScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const QSizeF size = WindowMetrics::logicalSize(this);
    const bool tablet = std::min(size.width(), size.height()) > 600;
    // 2 is a tablet in landscape, 1 a tablet in portrait or square, 0 a phone. 1280 x 800 gives 2,
    // 800 x 1280 gives 1, and 844 x 390 gives 0 because the shorter side decides; a shorter side
    // of exactly 600 still counts as a phone.
    const int kind = tablet && size.width() > size.height() ? 2 : tablet ? 1 : 0;
    // Margins and texts are rewritten only when the kind changes. m_layoutKind has to start
    // outside 0 to 2, or the first resize could return here with no layout set.
    if (kind == m_layoutKind) return;
    m_layoutKind = kind;
    m_hint->setText(tablet ? QStringLiteral("Il cliente può firmare direttamente su questo dispositivo")
                           : QStringLiteral("Passa il telefono al cliente per firmare"));
    if (kind == 2) {
        m_split->setDirection(QBoxLayout::LeftToRight);
        m_split->setContentsMargins(px(32), px(16), px(32), px(24));
        m_split->setSpacing(px(24));
        // Of 900 points left after margins and spacing, the text gets 500 and the pad 400.
        m_split->setStretch(0, 5);
        m_split->setStretch(1, 4);
    } else {
        const int side = px(tablet ? 40 : 20);
        m_split->setDirection(QBoxLayout::TopToBottom);
        m_split->setContentsMargins(side, px(12), side, px(12));
        m_split->setSpacing(px(10));
        m_split->setStretch(0, 1);
        m_split->setStretch(1, 1);
    }
    setProperty("twoColumns", kind == 2);
}

void WaiverSigningScreen::setAccepted(bool accepted) {
    m_accepted = accepted;
    refresh();
}

// The one place where state becomes appearance. It reads m_accepted, the pad and m_confirming
// afresh, so it can be called after any change and as often as needed.
void WaiverSigningScreen::refresh() {
    const QColor green = ClientColors::success();
    QColor tint = green;
    tint.setAlphaF(0.10f);
    m_tick->setLook({.fill = m_accepted ? tint : ClientColors::surface(), .border = m_accepted ? green : ClientColors::border(),
                     .borderWidth = 1, .radius = 14});
    m_tickIcon->setGlyph(m_accepted ? AppIcons::tickCircle : AppIcons::circle);
    m_tickIcon->setColor(m_accepted ? green : ClientColors::textSecondary());
    const bool signedPad = m_pad->hasSigned();
    m_clear->setVisible(signedPad);
    m_padHint->setVisible(!signedPad);
    m_padFrame->setLook({.fill = SignaturePad::padFill(), .border = signedPad ? green : QColor(Qt::gray), .borderWidth = 1.5,
                         .radius = 16});
    // Green only with both tick and signature. Otherwise just the tone turns grey: the button
    // still takes taps, so that confirm() can say what is missing.
    m_confirm->setTone(signedPad && m_accepted ? std::optional<QColor>(green) : std::optional<QColor>(QColor(0xFF8E8E93)));
    m_confirm->setBusy(m_confirming);
}

void WaiverSigningScreen::confirm() {
    // Ignores further taps once an export has begun. After success the flag stays set, so the
    // route is not popped a second time from here.
    if (m_confirming) return;
    // Acceptance is checked first, so with both missing only that message appears.
    if (!m_accepted) {
        showAppToast(this, QStringLiteral("Per favore, leggi e accetta la liberatoria"), ToastOptions::notice());
        return;
    }
    if (!m_pad->hasSigned()) {
        showAppToast(this, QStringLiteral("Per favore, firma nell'area sottostante"), ToastOptions::notice());
        return;
    }
    m_confirming = true;
    refresh();
    const std::optional<QString> data = signature::exportDataUrl(m_pad->strokes());
    // Clearing the flag makes the button usable again after a failed export; the strokes and the
    // tick are kept.
    if (!data) {
        m_confirming = false;
        refresh();
        return;
    }
    OverlayRoute::pop(this, QVariant(*data));
}

void WaiverSigningScreen::cancel() { OverlayRoute::pop(this); }

QCoro::Task<std::optional<QString>> showWaiverSigningScreen(QWidget* context, QString signerName, QString waiverText) {
    OverlayHost* host = context ? dialog_detail::hostFor(context) : nullptr;
    // Checked before the screen is created, so this early return leaves no widget behind.
    if (!host || !host->isMounted()) co_return std::nullopt;
    auto* screen = new WaiverSigningScreen(std::move(signerName), std::move(waiverText));
    dialog_detail::ModalPresentation how;
    // A tap on the barrier does not close the screen, so a stray touch cannot discard a signature;
    // the close button ends it without one.
    how.barrierDismissible = false;
    how.dim = QColor(0, 0, 0, 0);
    // Gives the screen the whole area of the host instead of a centred dialog.
    how.placement = [](const QRect& area, QWidget*) { return area; };
    OverlayRoute* route = dialog_detail::presentModal(host, screen, how);
    if (!route) co_return std::nullopt;
    // Reads the route's result as a QString, the type confirm() pops; the two must change
    // together.
    QCoro::Task<std::optional<QString>> result = overlay_detail::typedResult<QString>(route->result());
    co_return co_await std::move(result);
}
