#pragma once
// The small painted pieces every chat bubble, row and list is made of: the
// chat's text sizes (times the chat font scale), wrapped plain text that
// sizes itself to its lines, the time with the delivery ticks, an icon of
// the icon set, a tappable box and the colours of the bubbles.
//
// Message texts, names and previews are plain text everywhere: markup in a
// message is shown as typed and never loads anything.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>

class QImage;
class QPainter;

namespace chat_look {

// A chat text size (logical px) in device-independent pixels, times the chat font scale.
double textPx(double logicalSize);
QFont font(double logicalSize, int weight = 400, bool italic = false);

// Own bubbles: the accent (light look) or 0xFF2C2C2E; others' white or 0xFF1C1C1E.
QColor bubbleSent();
QColor bubbleReceived();
// Ink inside a bubble: white on own messages, else near-black or near-white.
QColor textOn(bool mine);
// Times, sizes and subtitles inside a bubble.
QColor secondaryOn(bool mine);
// The read double tick (the theme's success colour).
QColor readTick();

}  // namespace chat_look

// Plain text wrapped at a maximum width; as wide as its longest line.
class ChatPlainText : public QWidget {
    Q_OBJECT
public:
    ChatPlainText(const QString& text, const QFont& font, const QColor& color, int maxWidth, QWidget* parent = nullptr);
    // At most this many lines, the last one cut with "…" (0: no limit).
    void setMaxLines(int lines);
    void setColor(const QColor& color);
    void setAlignment(Qt::Alignment alignment);
    QString text() const { return m_text; }
    QColor color() const { return m_color; }
    // A new text in the same place (a ticking time): laid out again, repainted.
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // The lines at a width, laid out once per width and line limit. Lines
    // laid out wider and not cut serve every width down to their widest line
    // (a bubble painted at the width its text asked for needs no new layout).
    const QStringList& linesAt(int width, int* naturalWidth = nullptr) const;
    QString shownText() const;
    QString m_text;
    QFont m_font;
    QColor m_color;
    int m_maxWidth;
    int m_maxLines = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    mutable int m_linesWidth = -1;
    mutable int m_linesNatural = 0;
    mutable bool m_linesCut = false;
    mutable QStringList m_lines;
};

// The time of a message and, on own messages, its state: a clock while
// queued or sending, a double tick once read (green) or delivered, else a
// single tick.
class ChatTimestamp : public QWidget {
    Q_OBJECT
public:
    enum class State { none, queued, sent, delivered, read };
    ChatTimestamp(const QString& time, bool mine, State state, const QColor& color, QWidget* parent = nullptr);
    State state() const { return m_state; }
    QString time() const { return m_time; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The state of an own message from its flags (first match: queued, read, delivered, sent).
    static State stateOf(bool mine, bool queued, bool read, bool delivered);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int timeWidth(const QFont& font) const;

    QString m_time;
    bool m_mine;
    State m_state;
    QColor m_color;
    mutable QFont m_timeFont;
    mutable int m_timeWidth = -1;
};

// One icon of the icon set, tinted, in a square box.
class ChatIcon : public QWidget {
    Q_OBJECT
public:
    ChatIcon(const QString& name, double size, const QColor& color, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    void setName(const QString& name);
    QString name() const { return m_name; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_name;
    double m_size;
    QColor m_color;
};

// A box that runs an action on a click released inside it (a drag that
// scrolled the list or swiped a bubble is not a click). It paints an
// optional fill with rounded corners. With an action it is a push button
// for screen readers (named by its labels), Tab reaches it (a click leaves
// the focus where it was), Enter or Space taps it and the focus ring shows.
class ChatTapBox : public QWidget {
    Q_OBJECT
public:
    explicit ChatTapBox(std::function<void()> onTap = {}, QWidget* parent = nullptr);
    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return bool(m_onTap); }
    void setFill(const QColor& fill, double radius);
    // A bar down the left edge (quotes).
    void setLeftBar(const QColor& color, double width);
    void tap();
    // What a screen reader's press does: the tap.
    Q_INVOKABLE void activate() { tap(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::function<void()> m_onTap;
    QColor m_fill = Qt::transparent;
    double m_radius = 0;
    QColor m_bar = Qt::transparent;
    double m_barWidth = 0;
    bool m_down = false;
};

// A round picture of a person or a group: the picture (an address already
// made absolute) cropped to fill, or without one a person glyph on a
// diagonal accent-to-orange gradient, a group glyph on a faint disc.
QWidget* chatAvatar(const QString& pictureUrl, double diameter, bool group, double glyphSize);

// Draws the image cropped to cover the circle inscribed in box.
void paintCircleCover(QPainter& painter, const QRectF& box, const QImage& image);

// The wallpaper behind a conversation's messages: the page colour with a
// faint scatter of gym glyphs, tiled.
void paintChatWallpaper(QPainter& painter, const QRect& rect);
