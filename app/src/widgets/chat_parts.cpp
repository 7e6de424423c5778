/*
 * Paints the small pieces of the chat by hand: wrapped text, a time with its ticks, tinted icons,
 * a tappable box, round pictures and a tiled wallpaper. The text and time widgets report their
 * size in sizeHint() and paint from the same cached measurements, so the room asked for and the
 * room used agree. Text setters that can change the size drop that cache and call
 * updateGeometry(), while those that change only the look just repaint. The wallpaper tiles are
 * static, so every conversation shares them.
 */
#include "widgets/chat_parts.h"

#include "config/app_colors.h"
#include "config/chat_font_scale.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/icon_library.h"
#include "utils/emoji_text.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/network_image.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QLinearGradient>
#include <QPixmap>

namespace chat_look {

double textPx(double logicalSize) { return pxF(logicalSize * chatFontScale().value()); }

// The pixel size is rounded and kept at 1 or more, because Qt refuses a pixel size of zero or
// less; the weight is held to 100-900.
QFont font(double logicalSize, int weight, bool italic) {
    QFont f = QApplication::font();
    f.setPixelSize(std::max(1, int(std::lround(textPx(logicalSize)))));
    f.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    f.setItalic(italic);
    return f;
}

QColor bubbleSent() { return ClientColors::isLight() ? AppColors::primary() : QColor::fromRgba(0xFF2C2C2E); }
QColor bubbleReceived() { return ClientColors::isLight() ? QColor(Qt::white) : QColor::fromRgba(0xFF1C1C1E); }

QColor textOn(bool mine) {
    if (mine) return Qt::white;
    return QColor::fromRgba(ClientColors::isLight() ? 0xFF141414 : 0xFFF5F5F5);
}

// The alpha is part of these colours: 102 of 255 is 40% black, and 0x55 is a third white.
// fromRgba() is needed for the second, since the plain QColor(QRgb) constructor ignores alpha.
QColor secondaryOn(bool mine) {
    if (mine) return ClientColors::fg(0.5);
    return ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor::fromRgba(0x55FFFFFF);
}

QColor readTick() { return ClientColors::success(); }

}  // namespace chat_look


// --- ChatPlainText -----------------------------------------------------------

ChatPlainText::ChatPlainText(const QString& text, const QFont& font, const QColor& color, int maxWidth, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(font), m_color(color), m_maxWidth(std::max(1, maxWidth)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The text is painted rather than held by a label, so a screen reader gets it from here;
    // setText() keeps the two in step.
    setAccessibleName(text);
}

// Returns a reference into the cache, valid until the next layout. Lines wrapped at 300 whose
// widest is 180, with none cut, also serve any width from 180 to 300; 179 wraps again. Cut lines
// are reused only at their exact width, as another width could cut elsewhere. On reuse
// m_linesWidth stays at the wider value, so sizeHint() and paintEvent() don't push each other's
// layout out.
const QStringList& ChatPlainText::linesAt(int width, int* naturalWidth) const {
    const bool same = width == m_linesWidth ||
                      (m_linesWidth > width && !m_linesCut && m_linesNatural <= width);
    if (!same) {
        const emoji_text::Wrapped w = emoji_text::wrap(m_text, m_font, width, m_maxLines);
        m_lines = w.lines;
        m_linesNatural = w.width;
        m_linesCut = w.cut;
        m_linesWidth = width;
    }
    if (naturalWidth) *naturalWidth = m_linesNatural;
    return m_lines;
}

void ChatPlainText::setMaxLines(int lines) {
    m_maxLines = std::max(0, lines);
    // -1 matches no real width, as callers pass at least 1, so the next linesAt() lays the text
    // out again.
    m_linesWidth = -1;
    updateGeometry();
    update();
}

void ChatPlainText::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    m_linesWidth = -1;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ChatPlainText::setColor(const QColor& color) {
    m_color = color;
    update();
}

void ChatPlainText::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

// Always measured at the maximum width, not the current one, so the hint doesn't depend on the
// size a layout last gave. The height is lines times lineSpacing(), the same step paintEvent()
// moves down by.
QSize ChatPlainText::sizeHint() const {
    int natural = 0;
    const qsizetype lines = linesAt(m_maxWidth, &natural).size();
    const QFontMetrics fm(m_font);
    return {std::max(1, natural), int(lines) * fm.lineSpacing()};
}

void ChatPlainText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_font);
    p.setPen(m_color);
    const QFontMetrics fm(m_font);
    int y = 0;
    // The width is capped at m_maxWidth, so a widget stretched beyond it still breaks lines where
    // sizeHint() counted them. Each line is then aligned within the full widget width.
    for (const QString& line : linesAt(std::min(m_maxWidth, std::max(1, width())))) {
        emoji_text::drawLine(p, QRectF(0, y, width(), fm.lineSpacing()),
                             int(m_alignment | Qt::AlignVCenter) | Qt::TextSingleLine, line);
        y += fm.lineSpacing();
    }
}

// --- ChatTimestamp -----------------------------------------------------------

ChatTimestamp::ChatTimestamp(const QString& time, bool mine, State state, const QColor& color, QWidget* parent)
    : QWidget(parent), m_time(time), m_mine(mine), m_state(mine ? state : State::none), m_color(color) {
    setObjectName(QStringLiteral("chatTimestamp"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ChatTimestamp::State ChatTimestamp::stateOf(bool mine, bool queued, bool read, bool delivered) {
    if (!mine) return State::none;
    if (queued) return State::queued;
    if (read) return State::read;
    if (delivered) return State::delivered;
    return State::sent;
}

// The key is the font alone because m_time is set only in the constructor. A changed chat scale
// gives a different font and so a new measurement.
int ChatTimestamp::timeWidth(const QFont& font) const {
    // Measured once for its font: the size hint and every paint ask again.
    if (m_timeWidth < 0 || font != m_timeFont) {
        m_timeFont = font;
        m_timeWidth = QFontMetrics(font).horizontalAdvance(m_time);
    }
    return m_timeWidth;
}

QSize ChatTimestamp::sizeHint() const {
    const QFont f = chat_look::font(10);
    const QFontMetrics fm(f);
    int w = timeWidth(f);
    int h = fm.height();
    // Room for the gap of 3 and the tick box of 14 that paintEvent() places after the time; the
    // two must change together.
    if (m_state != State::none) {
        w += px(3) + px(14);
        h = std::max(h, px(14));
    }
    return {std::max(1, w), h};
}

void ChatTimestamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = chat_look::font(10);
    p.setFont(f);
    p.setPen(m_color);
    const int tw = timeWidth(f);
    // The line's glyphs are kept between paints (the same time in many rows).
    emoji_text::drawLine(p, QRectF(0, 0, tw, height()), Qt::AlignLeft | Qt::AlignVCenter, m_time);
    if (m_state == State::none) return;
    QString icon;
    QColor color = m_color;
    switch (m_state) {
    case State::queued:
        icon = QStringLiteral("clock");
        // Multiplies the alpha the colour already has, so a half transparent ink ends at 0.3
        // rather than 0.6.
        color.setAlphaF(color.alphaF() * 0.6);
        break;
    // Read and delivered share the double tick; only the colour tells them apart.
    case State::read:
        icon = QStringLiteral("check2-all");
        color = chat_look::readTick();
        break;
    case State::delivered: icon = QStringLiteral("check2-all"); break;
    default: icon = QStringLiteral("check2"); break;
    }
    const double s = pxF(14);
    // The tick starts from the measured width of the time, not from the widget's right edge, so it
    // stays beside the text if the widget is wider.
    const QRectF box(tw + pxF(3), (height() - s) / 2.0, s, s);
    // The clock is drawn a little smaller: its outline fills the box.
    IconLibrary::paintTinted(p, m_state == State::queued ? box.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12) : box,
                             IconLibrary::setIconPath(icon), color);
}

// --- ChatIcon ----------------------------------------------------------------

ChatIcon::ChatIcon(const QString& name, double size, const QColor& color, QWidget* parent)
    : QWidget(parent), m_name(name), m_size(size), m_color(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The size is fixed here once from m_size. setName() needs only a repaint, as the box is the
    // same for every icon.
    setFixedSize(sizeHint());
}

void ChatIcon::setColor(const QColor& color) {
    m_color = color;
    update();
}

void ChatIcon::setName(const QString& name) {
    m_name = name;
    update();
}

QSize ChatIcon::sizeHint() const { return {px(m_size), px(m_size)}; }

void ChatIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    IconLibrary::paintTinted(p, QRectF(rect()), IconLibrary::setIconPath(m_name), m_color);
}

// --- ChatTapBox --------------------------------------------------------------

ChatTapBox::ChatTapBox(std::function<void()> onTap, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setOnTap(std::move(onTap));
}

// Cursor, focus policy and accessibility role all follow from whether an action is set, so the
// action must be changed through here. An empty function turns the box back into a passive one
// that Tab skips.
void ChatTapBox::setOnTap(std::function<void()> onTap) {
    m_onTap = std::move(onTap);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(m_onTap ? Qt::TabFocus : Qt::NoFocus);
    kit_accessible::setPressable(this, bool(m_onTap));
}

void ChatTapBox::setFill(const QColor& fill, double radius) {
    m_fill = fill;
    m_radius = radius;
    update();
}

void ChatTapBox::setLeftBar(const QColor& color, double width) {
    m_bar = color;
    m_barWidth = width;
    update();
}

// The check matters for activate(), which can be called on a box without an action.
void ChatTapBox::tap() {
    if (m_onTap) m_onTap();
}

void ChatTapBox::paintEvent(QPaintEvent*) {
    const bool ringed = m_onTap && focus_ring::visible(this);
    // Nothing visible to draw, so no painter is opened.
    if (m_fill.alpha() == 0 && m_bar.alpha() == 0 && !ringed) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), pxF(m_radius), pxF(m_radius));
    if (m_barWidth <= 0 || m_bar.alpha() == 0) {
        // No bar: the shape filled at once (a clip to the shape costs more than the fill).
        if (m_fill.alpha() > 0) p.fillPath(path, m_fill);
    } else {
        // The clip rounds the bar's outer corners along with the fill; the bar itself is a plain
        // rectangle. save() and restore() keep the clip off the focus ring drawn afterwards.
        p.save();
        p.setClipPath(path);
        p.fillRect(rect(), m_fill);
        p.fillRect(QRectF(0, 0, pxF(m_barWidth), height()), m_bar);
        p.restore();
    }
    // The box Enter taps, while the keyboard brought the focus here.
    if (ringed) focus_ring::paint(p, QRectF(rect()), pxF(std::max(m_radius, 8.0)));
}

// Accepting the press keeps it from the parent. Without an action, or for another button, the base
// handler ignores it and it travels on to the parent widget.
void ChatTapBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_onTap) {
        m_down = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ChatTapBox::mouseReleaseEvent(QMouseEvent* event) {
    // Any release ends the press, whichever button it came from: letting go of the right button
    // while the left is held clears m_down, and the later left release no longer taps.
    const bool wasDown = m_down;
    m_down = false;
    if (wasDown && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ChatTapBox::keyPressEvent(QKeyEvent* event) {
    if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        event->accept();
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The focus change is noted before the base handler, which schedules the repaint that shows the
// ring; focusOutEvent() does the same to remove it.
void ChatTapBox::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusInEvent(event);
}

void ChatTapBox::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusOutEvent(event);
}

// --- avatar and wallpaper ------------------------------------------------------------

namespace {

// The disc shown in place of a picture. It is built without a parent and handed to NetAvatar by
// chatAvatar(), with the same diameter so that it covers the whole avatar.
class AvatarFallback : public QWidget {
public:
    AvatarFallback(double diameter, bool group, double glyph) : m_group(group), m_glyph(glyph) {
        setFixedSize(px(diameter), px(diameter));
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        p.setPen(Qt::NoPen);
        if (m_group) {
            p.setBrush(ClientColors::fg(0.1));
        } else {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, AppColors::primary());
            g.setColorAt(1, QColor::fromRgba(0xFFFF9500));
            p.setBrush(g);
        }
        p.drawEllipse(r);
        const double s = pxF(m_glyph);
        IconLibrary::paintTinted(p, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s),
                                 IconLibrary::setIconPath(m_group ? QStringLiteral("people-fill") : QStringLiteral("person-fill")),
                                 m_group ? ClientColors::fg(0.7) : QColor(Qt::white));
    }

private:
    bool m_group;
    double m_glyph;
};

}  // namespace

QWidget* chatAvatar(const QString& pictureUrl, double diameter, bool group, double glyphSize) {
    auto* fallback = new AvatarFallback(diameter, group, glyphSize);
    // An empty address becomes no address at all, which is how NetAvatar is told there is no
    // picture.
    const std::optional<QString> url = pictureUrl.isEmpty() ? std::nullopt : std::optional<QString>(pictureUrl);
    auto* avatar = new NetAvatar(url, diameter / 2, NetImageSize::avatarSm, Qt::transparent, fallback);
    avatar->setObjectName(QStringLiteral("chatAvatar"));
    avatar->setProperty("group", group);
    avatar->setFixedSize(px(diameter), px(diameter));
    return avatar;
}

// Keeps one tile for each look and redraws it only when it is missing or px(220) has changed;
// colours are read at that moment. The tiles are QPixmaps, so this belongs on the GUI thread.
void paintChatWallpaper(QPainter& painter, const QRect& rect) {
    static QPixmap tiles[2];
    const bool light = ClientColors::isLight();
    QPixmap& tile = tiles[light ? 1 : 0];
    const int side = px(220);
    if (tile.isNull() || tile.width() != side) {
        tile = QPixmap(side, side);
        tile.fill(ClientColors::background());
        QPainter p(&tile);
        p.setRenderHint(QPainter::Antialiasing);
        static const char* const glyphs[] = {"heart", "lightning", "trophy", "stopwatch", "droplet", "star",
                                             "fire", "bicycle", "heart-pulse", "cup-hot", "music-note", "sun"};
        // A fixed scatter: the same on every run.
        const QColor ink = ClientColors::fg(light ? 0.07 : 0.05);
        // The count must match the glyphs array. Centres fall between 10 and 209 of 220 and sizes
        // cycle through 16, 20 and 24; glyph 3 sits at 29, 40 with size 16. With these factors
        // each glyph stays inside the tile, so none is cut at a seam.
        for (int i = 0; i < 12; ++i) {
            const double x = ((i * 73) % 200 + 10) / 220.0 * side;
            const double y = ((i * 131 + 37) % 200 + 10) / 220.0 * side;
            const double s = pxF(16 + (i % 3) * 4);
            IconLibrary::paintTinted(p, QRectF(x - s / 2, y - s / 2, s, s),
                                     IconLibrary::setIconPath(QLatin1String(glyphs[i])), ink);
        }
    }
    // The pattern starts at the top left of rect, so passing a smaller, moved area shifts the
    // glyphs.
    painter.drawTiledPixmap(rect, tile);
}

void paintCircleCover(QPainter& p, const QRectF& box, const QImage& image) {
    // Also keeps the divisions below from meeting a zero width or height.
    if (image.isNull() || box.isEmpty()) return;
    QPainterPath circle;
    circle.addEllipse(box);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipPath(circle);
    const QSizeF img = image.size();
    // The larger ratio makes the image cover the box, and the surplus is cropped equally from both
    // sides. A 200x100 image in a 40x40 box gives max(0.2, 0.4) = 0.4, so a 100x100 part is shown,
    // starting at x 50, y 0.
    const double scale = std::max(box.width() / img.width(), box.height() / img.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    p.drawImage(box, image,
                QRectF((img.width() - shown.width()) / 2, (img.height() - shown.height()) / 2, shown.width(), shown.height()));
    p.restore();
}
