#include "widgets/shell/booking_surface.h"

#include "config/client_colors.h"
#include "config/desktop_layout.h"
#include "config/window_metrics.h"
#include "widgets/app_anim.h"
#include "widgets/app_routes.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/widget_picture.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr double kBookingCardRadius = 20;
constexpr double kBookingCardMargin = 16;

// The card: the surface colour, rounded, with a hairline border.
class BookingDialogCard : public QWidget {
public:
    explicit BookingDialogCard(QWidget* content) {
        setObjectName(QStringLiteral("bookingDialogCard"));
        setAttribute(Qt::WA_NoSystemBackground);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (content) column->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(ClientColors::border(), 1));
        p.setBrush(ClientColors::surface());
        p.drawRoundedRect(box, pxF(kBookingCardRadius), pxF(kBookingCardRadius));
    }
};

// The page around a booking view on narrow windows.
class BookingPageFrame : public QWidget {
public:
    BookingPageFrame(QWidget* content, double maxWidth) {
        setObjectName(QStringLiteral("bookingPage"));
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ClientColors::background());
        setPalette(pal);
        QWidget* column = ui::centredColumn(this, maxWidth);
        auto* inner = new QVBoxLayout(column);
        inner->setContentsMargins(0, 0, 0, 0);
        if (content) inner->addWidget(content);
    }
};

}  // namespace

namespace {

bool wideWindow(const QWidget* context) {
    return context && WindowMetrics::logicalWidth(context->window()) >= kBookingDialogMinWidth;
}

// How far up from the foot of the window holding `context` a compact
// shell's bottom bar reaches (0: none shows).
int bottomBarBandOf(const QWidget* context) {
    if (!context || !context->window()) return 0;
    if (const OverlayHost* host = OverlayHost::holding(context)) return host->bottomBarBand();
    OverlayHost* host = OverlayHost::of(const_cast<QWidget*>(context));
    return host && host->isMounted() ? host->bottomBarBand() : 0;
}

}  // namespace

bool bookingOpensAsDialog(const QWidget* context) {
    if (!context) return false;
    if (wideWindow(context)) return true;
    return WindowMetrics::logicalWidth(context->window()) >= kBookingCardOverBarMinWidth && bottomBarBandOf(context) > 0;
}

BookingDialogFrame::BookingDialogFrame(QWidget* content, BookingDialogLook look, int sidebarLeft, QWidget* parent)
    : QWidget(parent), m_look(look), m_left(std::max(0, sidebarLeft)) {
    setObjectName(QStringLiteral("bookingDialog"));
    setAttribute(Qt::WA_NoSystemBackground);
    m_card = new BookingDialogCard(content);
    m_card->setParent(this);
}

int BookingDialogFrame::sidebarLeft() const {
    if (!wideWindow(this)) return 0;
    // Over another veiled entry (the settings window) the veil is the whole window's.
    const OverlayHost* host = OverlayHost::holding(this);
    return host && host->veiledFromBelow(this) ? 0 : m_left;
}

QRect BookingDialogFrame::cardRect() const { return cardRectIn(rect()); }

QRect BookingDialogFrame::cardRectIn(const QRect& frame) const {
    // The page area beside the sidebar; the whole width when that leaves too
    // little room. A compact shell's bar keeps its band along the foot: the
    // card stands above it (the veil covers the bar too).
    QRect area = frame;
    if (const int band = bottomBarBandOf(this); band > 0) area.setBottom(std::max(area.top(), area.bottom() - band));
    const int left = sidebarLeft();
    if (left > 0 && area.width() - left >= px(m_look.card.width()) / 2) area.setLeft(left);
    const int margin = px(kBookingCardMargin);
    const int w = std::max(0, std::min(px(m_look.card.width()), area.width() - 2 * margin));
    const int h = std::max(0, std::min(px(m_look.card.height()), area.height() - 2 * margin));
    QRect r(0, 0, w, h);
    r.moveCenter(area.center());
    return r;
}

void BookingDialogFrame::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    m_card->setGeometry(cardRect());
}

void BookingDialogFrame::enter() {
    m_card->setGeometry(cardRect());
    if (!AppAnim::enabled() || m_look.durationMs <= 0 || m_card->size().isEmpty()) {
        m_t = 1.0;
        update();
        return;
    }
    auto* hidden = new QGraphicsOpacityEffect(m_card);
    hidden->setOpacity(0.0);
    m_card->setGraphicsEffect(hidden);
    m_t = 0.0;
    m_picture = QPixmap();
    QPointer<BookingDialogFrame> self(this);
    QVariantAnimation* a = AppAnim::run(
        this, m_look.durationMs,
        [self](double t) {
            if (!self) return;
            self->m_t = t;
            // The card's picture is first seen past the start (at 0 it is
            // transparent): it is taken then, not in the turn that opens the card.
            if (t > 0.0 && t < 1.0 && self->m_picture.isNull()) self->takePicture();
            if (t >= 1.0) {
                self->m_card->setGraphicsEffect(nullptr);
                self->m_picture = QPixmap();
            }
            self->update();
        },
        QEasingCurve::Linear);
    if (!a) {
        m_card->setGraphicsEffect(nullptr);
        m_picture = QPixmap();
        m_t = 1.0;
    }
}

void BookingDialogFrame::takePicture() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (m_card->layout()) m_card->layout()->activate();
    m_picture = ui::widgetPicture(m_card);
    ++m_pictures;
}

void BookingDialogFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double fade = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(m_t, 0.0, 1.0));
    QColor dim = m_look.dim;
    dim.setAlphaF(float(m_look.dim.alphaF() * fade));
    const int left = sidebarLeft();
    // A dialog opened over this one veils the page itself: one veil, not two.
    const OverlayHost* host = OverlayHost::holding(this);
    if (!host || !host->veiledFromAbove(this)) p.fillRect(QRect(left, 0, std::max(0, width() - left), height()), dim);
    const QRectF card = QRectF(m_card->geometry());
    // A soft shadow under the card, growing with it.
    const double scale = std::max(0.0, QEasingCurve(QEasingCurve::OutBack).valueForProgress(std::clamp(m_t, 0.0, 1.0)));
    p.save();
    p.translate(card.center());
    p.scale(scale, scale);
    p.translate(-card.center());
    p.setPen(Qt::NoPen);
    for (int i = 1; i <= 6; ++i) {
        QColor shade(0, 0, 0, int(10 * fade));
        p.setBrush(shade);
        const double grow = pxF(i * 3.0);
        p.drawRoundedRect(card.adjusted(-grow, -grow + pxF(8), grow, grow + pxF(8)), pxF(kBookingCardRadius) + grow,
                          pxF(kBookingCardRadius) + grow);
    }
    if (!m_picture.isNull()) {
        p.setOpacity(std::clamp(m_t, 0.0, 1.0));
        p.drawPixmap(card.topLeft(), m_picture);
    }
    p.restore();
}

// The card where it stands (not where it would be placed now): a click on
// what the card shows is never a click on the veil.
void BookingDialogFrame::mousePressEvent(QMouseEvent* e) {
    e->accept();
    m_pressedOutside = !m_card->geometry().contains(e->position().toPoint());
}

void BookingDialogFrame::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    const bool outside = m_pressedOutside && !m_card->geometry().contains(e->position().toPoint());
    m_pressedOutside = false;
    if (outside) OverlayRoute::pop(this);
}

QCoro::Task<void> presentBookingDialog(QWidget* context, QWidget* content, BookingDialogLook look) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host || !host->isMounted()) {
        delete content;
        co_return;
    }
    const int left = look.besideSidebar ? px(desktopSidebarWidth().value()) : 0;
    auto* frame = new BookingDialogFrame(content, look, left);
    auto* route = new OverlayRoute(host, frame);
    OverlayEntryOptions entry;
    entry.modal = true;
    entry.dimColor = QColor(0, 0, 0, 0);  // the frame paints its own dimming
    entry.dismissOnBarrierTap = true;      // Escape
    entry.onDismiss = [route = QPointer<OverlayRoute>(route)] {
        if (route) route->close();
    };
    // The card placed again with the frame (a bar that moved or went changes its room).
    entry.placement = [](const QRect& area, QWidget* w) {
        auto* f = static_cast<BookingDialogFrame*>(w);
        f->card()->setGeometry(f->cardRectIn(QRect(QPoint(0, 0), area.size())));
        return area;
    };
    entry.paintsOwnVeil = true;
    host->insert(frame, entry);
    frame->enter();
    QCoro::Task<std::optional<QVariant>> closed = route->result();
    co_await std::move(closed);
}

QWidget* bookingPage(QWidget* content, double maxWidth) { return new BookingPageFrame(content, maxWidth); }

QCoro::Task<void> pushBookingPage(QWidget* content, double maxWidth) {
    QCoro::Task<std::optional<QVariant>> shown = presentRoute(rootNavigator(), AppAnim::pageRoute(bookingPage(content, maxWidth)));
    co_await std::move(shown);
}

QCoro::Task<void> presentBookingView(QWidget* context, QWidget* content, BookingDialogLook look) {
    if (!context) {
        delete content;
        co_return;
    }
    if (bookingOpensAsDialog(context)) {
        QCoro::Task<void> dialog = presentBookingDialog(context, content, look);
        co_await std::move(dialog);
        co_return;
    }
    QCoro::Task<void> page = pushBookingPage(content, look.pageMaxWidth);
    co_await std::move(page);
}
