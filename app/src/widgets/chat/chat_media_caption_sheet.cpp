/*
 * Builds the caption page on black, shows it as a route and returns what its user wrote.
 * showChatMediaCaption pushes the page and suspends; send pops the route with the text, close pops
 * it without a value, and either one resumes the coroutine. The constructor decodes the picture
 * once, and whether that image is null then decides between placeholder, badge and painting. Zoom
 * and pan are changed by the mouse handlers and read in previewRect, the one place that turns them
 * into a rectangle.
 */
#include "widgets/chat/chat_media_caption_sheet.h"

#include "config/app_colors.h"
#include "config/window_metrics.h"
#include "core/router.h"
#include "widgets/app_anim.h"
#include "widgets/app_routes.h"
#include "widgets/chat_parts.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QWheelEvent>

namespace {

// The round send button, 48 across, in the accent.
class CaptionSend : public ChatTapBox {
public:
    explicit CaptionSend(std::function<void()> onTap) : ChatTapBox(std::move(onTap)) {
        setObjectName(QStringLiteral("captionSend"));
        setFixedSize(px(48), px(48));
        setCursor(Qt::PointingHandCursor);
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new ChatIcon(QStringLiteral("send-fill"), 20, Qt::white), 0, Qt::AlignCenter);
    }

protected:
    // Draws just the disc: the icon is a child widget, so Qt paints it afterwards, on top. The
    // fixed square size is what makes the ellipse a circle.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::primary());
        p.drawEllipse(QRectF(rect()));
    }
};

// The caption box: corners of 22 on a faint fill.
class CaptionBox : public QWidget {
public:
    CaptionBox() { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), pxF(22), pxF(22));
        p.fillPath(path, QColor(255, 255, 255, 30));
    }
};

// Enter starts a new line: the field never sends.
class CaptionField : public QPlainTextEdit {
public:
    CaptionField() {
        setObjectName(QStringLiteral("captionField"));
        setPlaceholderText(QStringLiteral("Aggiungi una didascalia…"));
        setFrameShape(QFrame::NoFrame);
        setFont(chat_look::font(15));
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setAttribute(Qt::WA_TranslucentBackground);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: white; border: none; }"));
        QPalette pal = palette();
        pal.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 140));
        setPalette(pal);
        setFocusPolicy(Qt::ClickFocus);
        // The layout asks for the size hint again only when told that it changed; without this the
        // box would keep its height while lines are added.
        connect(this, &QPlainTextEdit::textChanged, this, [this] { updateGeometry(); });
    }
    // A plain text document reports its height in lines, not pixels, hence the multiplication by
    // the line spacing. The count is held to 1 … 4: with a spacing of 20 and px leaving values as
    // they are, three lines give 3 * 20 + 14 = 74, and six give the same 94 as four, the rest
    // being scrolled.
    QSize sizeHint() const override {
        const int lines = std::clamp(int(document()->size().height()), 1, 4);
        return {px(200), lines * fontMetrics().lineSpacing() + px(14)};
    }
};

}  // namespace

ChatMediaCaptionScreen::ChatMediaCaptionScreen(const QByteArray& media, bool isVideo,
                                               const std::optional<QByteArray>& videoCover, QWidget* parent)
    : QWidget(parent), m_isVideo(isVideo) {
    setObjectName(QStringLiteral("chatMediaCaption"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // A video's own bytes are not decoded here, only its cover. fromData gives a null image for
    // bytes it cannot read, so an unreadable cover ends up in the same branch as a missing one.
    if (!isVideo)
        m_preview = QImage::fromData(media);
    else if (videoCover && !videoCover->isEmpty())
        m_preview = QImage::fromData(*videoCover);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("captionBar"));
    auto* bl = new QHBoxLayout(bar);
    bl->setContentsMargins(px(8), px(8), px(16), px(8));
    bl->setSpacing(px(8));
    // The local variable has the method's name, so this-> is needed to reach the method; the title
    // below does the same.
    auto* close = new ChatTapBox([this] { this->close(); });
    close->setObjectName(QStringLiteral("captionClose"));
    close->setFixedSize(px(40), px(40));
    close->setCursor(Qt::PointingHandCursor);
    auto* cl = new QHBoxLayout(close);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new ChatIcon(QStringLiteral("x-lg"), 20, Qt::white), 0, Qt::AlignCenter);
    bl->addWidget(close);
    auto* title = new QLabel(this->title());
    title->setObjectName(QStringLiteral("captionTitle"));
    title->setFont(chat_look::font(17, 700));
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(tp);
    bl->addWidget(title, 1);
    column->addWidget(bar);
    // The stretch keeps the bar at the top and the caption row at the bottom; the picture is
    // painted by the page itself in the space between.
    column->addStretch(1);

    // The placeholder and the badge belong to no layout: resizeEvent sizes and places them. Being
    // transparent to the mouse, they let a drag that starts on them reach the page.
    if (m_preview.isNull()) {
        auto* placeholder = new QWidget(this);
        placeholder->setObjectName(QStringLiteral("captionPlaceholder"));
        placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* pl = new QVBoxLayout(placeholder);
        pl->setSpacing(px(12));
        pl->addWidget(new ChatIcon(QStringLiteral("camera-video"), 64, QColor(255, 255, 255, 200)), 0, Qt::AlignHCenter);
        auto* text = new QLabel(QStringLiteral("Video pronto per l'invio"));
        text->setFont(chat_look::font(15));
        QPalette xp = text->palette();
        xp.setColor(QPalette::WindowText, QColor(255, 255, 255, 200));
        text->setPalette(xp);
        pl->addWidget(text, 0, Qt::AlignHCenter);
        m_placeholder = placeholder;
    } else if (isVideo) {
        auto* badge = new QWidget(this);
        badge->setObjectName(QStringLiteral("captionVideoBadge"));
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* bbl = new QHBoxLayout(badge);
        bbl->setContentsMargins(px(10), px(4), px(12), px(4));
        bbl->setSpacing(px(6));
        bbl->addWidget(new ChatIcon(QStringLiteral("play-fill"), 14, Qt::white));
        auto* word = new QLabel(QStringLiteral("Video"));
        word->setFont(chat_look::font(13, 600));
        QPalette wp = word->palette();
        wp.setColor(QPalette::WindowText, Qt::white);
        word->setPalette(wp);
        bbl->addWidget(word);
        // The selector names the badge itself, so the rounded fill is not repeated behind the icon
        // and the word inside it.
        badge->setStyleSheet(QStringLiteral("#captionVideoBadge { background: rgba(255,255,255,40); border-radius: %1px; }")
                                 .arg(px(12)));
        m_badge = badge;
    }

    auto* foot = new QHBoxLayout();
    foot->setContentsMargins(px(12), px(8), px(12), px(8 + 8));
    foot->setSpacing(px(10));
    auto* box = new CaptionBox();
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(px(14), px(6), px(14), px(6));
    m_caption = new CaptionField();
    boxLayout->addWidget(m_caption);
    // Both items are aligned to the bottom, so the button stays level with the last line as the
    // box grows upwards.
    foot->addWidget(box, 1, Qt::AlignBottom);
    foot->addWidget(new CaptionSend([this] { send(); }), 0, Qt::AlignBottom);
    column->addLayout(foot);
}

QString ChatMediaCaptionScreen::title() const {
    return m_isVideo ? QStringLiteral("Invia video") : QStringLiteral("Invia foto");
}

bool ChatMediaCaptionScreen::showsVideoBadge() const { return m_badge != nullptr; }

// An empty caption is still passed as a string value. That is what tells a picture sent without
// words from a page that was closed.
void ChatMediaCaptionScreen::send() { popRoute(this, QVariant(m_caption->toPlainText().trimmed())); }

// Hides QWidget::close, which is not virtual: a call through a QWidget pointer would close the
// widget without popping its route.
void ChatMediaCaptionScreen::close() { popRoute(this); }

// Fits the picture into the area between bar and caption row, then scales it about that area's
// centre, shifted by the pan. The 56 at the top is the bar: a 40 button with 8 above and below.
// With unscaled pixels, a 400 x 800 page leaves 400 x 660 centred on (200, 386); a square picture
// fits at 400 x 400, and zoom 2 without pan gives 800 x 800 from (-200, -14).
QRectF ChatMediaCaptionScreen::previewRect() const {
    const QRectF free = QRectF(rect()).adjusted(0, pxF(56), 0, -pxF(84));
    if (m_preview.isNull() || free.isEmpty()) return free;
    const QSizeF fitted = QSizeF(m_preview.size()).scaled(free.size(), Qt::KeepAspectRatio) * m_zoom;
    const QPointF centre = free.center() + m_pan;
    return QRectF(centre.x() - fitted.width() / 2, centre.y() - fitted.height() / 2, fitted.width(), fitted.height());
}

void ChatMediaCaptionScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_preview.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A zoomed picture can be larger than the free area; the clip keeps it from showing behind the
    // bar and the caption row.
    p.setClipRect(QRectF(rect()).adjusted(0, pxF(56), 0, -pxF(84)));
    p.drawImage(previewRect(), m_preview);
}

void ChatMediaCaptionScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRectF free = QRectF(rect()).adjusted(0, pxF(56), 0, -pxF(84));
    if (m_placeholder) {
        m_placeholder->adjustSize();
        m_placeholder->move(int(free.center().x() - m_placeholder->width() / 2.0),
                            int(free.center().y() - m_placeholder->height() / 2.0));
    }
    if (m_badge) {
        m_badge->adjustSize();
        const QRectF shown = previewRect();
        // The badge sits 12 above the picture's lower edge, or above the free area's when the
        // picture reaches further down. If that edge is at 586 and the badge is 24 high, its top
        // goes to 550. adjustSize has to come first, since width and height are read here.
        m_badge->move(int(free.center().x() - m_badge->width() / 2.0),
                      int(std::min(shown.bottom(), free.bottom()) - m_badge->height() - pxF(12)));
        m_badge->raise();
    }
}

void ChatMediaCaptionScreen::wheelEvent(QWheelEvent* event) {
    if (m_preview.isNull()) return;
    const double step = event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
    // Ten steps up from 1 would give about 4.05 and stop at 4. Back at 1 the pan is cleared, so
    // the fitted picture is centred again.
    m_zoom = std::clamp(m_zoom * step, 1.0, 4.0);
    if (m_zoom <= 1.0) m_pan = {};
    update();
}

void ChatMediaCaptionScreen::mousePressEvent(QMouseEvent* event) {
    m_dragFrom = event->position();
    QWidget::mousePressEvent(event);
}

// Each move adds only the distance since the last one, so the start point must advance too: from
// 100 to 110 to 125 the pan grows by 10 and 15, where a fixed start would add 10 and 25.
void ChatMediaCaptionScreen::mouseMoveEvent(QMouseEvent* event) {
    if (m_zoom > 1.0 && (event->buttons() & Qt::LeftButton)) {
        m_pan += event->position() - m_dragFrom;
        m_dragFrom = event->position();
        update();
    }
}

// The media and the cover are taken by value because the coroutine outlives the call that starts
// it. The context is a plain pointer, used only before the co_await, so it may be gone by the time
// the page is answered.
QCoro::Task<std::optional<QString>> showChatMediaCaption(QWidget* context, QByteArray media, bool isVideo,
                                                         std::optional<QByteArray> videoCover) {
    // Over the whole window (a chat docked in the side panel included).
    core::Navigator* navigator = rootNavigator();
    if (!navigator && context) navigator = core::Navigator::of(context);
    auto* page = new ChatMediaCaptionScreen(media, isVideo, videoCover);
    const std::optional<QString> caption = co_await pushRoute<QString>(navigator, AppAnim::fadePageRoute(page));
    co_return caption;
}
