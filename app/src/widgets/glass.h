#pragma once
// The kit's translucent surfaces: GlassCard (a soft card for list tiles,
// options and small dashboards), GlassPill (the frosted pill of the floating
// navigation: what lies behind it is blurred, with an optional rim
// highlight) and StatCard (a value over a label on a GlassCard).
//
// A pill cannot see through itself, so it keeps a blurred picture of the
// window under its box: taken when it is shown (once the window has painted,
// in a turn of its own), moved or resized, and when a scroll area below it
// scrolls (a refresh asked before a picture is taken is answered by it).
// The UI thread only grabs the window (the pill's content left out, not
// hidden); the blur is made on the pills' own thread and the picture shown
// when it comes back (until then, the one before). Where no picture can be
// taken it shows its translucent fill alone. Its soft outer shadow is
// blurred once per size; the first time on that thread with the first
// picture (the page's first frame shows the pill without it), after that
// with the paint that finds the box resized.

#include "icons/app_glyph.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QTimer;

enum class GlassVariant { base, primary, accent };

// The fill of a glass variant at a corner radius (no border).
struct GlassDecoration {
    GlassVariant variant = GlassVariant::base;
    double radius = 24;

    static GlassDecoration card(double radius) { return {GlassVariant::base, radius}; }
    static GlassDecoration primary(double radius) { return {GlassVariant::primary, radius}; }
    static GlassDecoration accent(double radius) { return {GlassVariant::accent, radius}; }
    static GlassDecoration of(GlassVariant variant, double radius) { return {variant, radius}; }

    // The brush over a box: a plain fill, or the diagonal gradient from the top-left corner.
    QBrush brush(const QRectF& box) const;
    void paint(QPainter& painter, const QRectF& box) const;
};

struct GlassCardOptions {
    GlassVariant variant = GlassVariant::base;
    QMargins padding;
    double radius = 24;
    std::function<void()> onTap;  // none: the card takes no taps
};

class GlassCard : public QWidget {
    Q_OBJECT
public:
    using Options = GlassCardOptions;
    explicit GlassCard(QWidget* child, Options options = Options(), QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    GlassDecoration decoration() const { return GlassDecoration::of(m_options.variant, m_options.radius); }
    bool hasTapAction() const { return bool(m_options.onTap); }
    // What a tap does (Enter and Space with the focus, a screen reader's
    // press: a card with a tap is a push button named by its labels).
    Q_INVOKABLE void activate();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QWidget* m_child;
    Options m_options;
    bool m_pressed = false;
};

// Gaussian blur of an image (three box passes); sigma in pixels. Safe on
// any thread.
QImage blurredImage(const QImage& source, double sigma);
// How many blurs blurredImage has made on the UI thread.
int blursOnTheUiThread();

// --- navigation tilt -----------------------------------------------------------

// The rim highlight of shining pills follows this value (0 at start).
class NavTilt : public QObject {
    Q_OBJECT
public:
    static NavTilt& instance();
    double x() const { return m_x; }
    int holders() const { return m_holders; }

Q_SIGNALS:
    void changed(double x);

private:
    friend void acquireNavTilt();
    friend void releaseNavTilt();
    void setX(double x);
    double m_x = 0.0;
    int m_holders = 0;
};

// One more holder (the bottom navigation, when first shown).
void acquireNavTilt();
// One holder fewer, never below 0; at 0 the tilt goes back to 0.
void releaseNavTilt();

// --- pill ------------------------------------------------------------------------

// The inks and tint of a frosted tab bar: every label keeps a contrast of at
// least kMinContrast over whatever content lies under the bar (an accent
// button, a photo, a white or a black card), in the light and the dark look
// and with any accent. The selected label is the accent, deepened (light
// look) or lightened (dark look) where it would read poorly on the surface.
struct FrostedBarLook {
    static constexpr double kMinContrast = 4.5;
    // What the selected ink reaches against the opaque surface: above the
    // minimum, so that a tint short of opaque still leaves the bar frosted.
    static constexpr double kSelectedOnSurface = 6.0;
    QColor tint;         // the bar's fill, over the blurred content
    QColor selectedInk;  // the selected tab's icon and label
    QColor ink;          // the other tabs

    static FrostedBarLook of(const QColor& surface, const QColor& accent, const QColor& ink);
    // For the look and accent in use (computed once per change of either).
    static const FrostedBarLook& current();
};

struct GlassPillOptions {
    double radius = 28;
    bool shine = false;
    // The fill is the legible tint of FrostedBarLook (wins over `fill`).
    bool legibleTint = false;
    std::optional<QColor> fill;    // none: ClientColors::fg(0.005)
    std::optional<QColor> border;  // none: ClientColors::fg(0.22)
    std::optional<QColor> shadow;  // none: black at 45 %
    // The room around the box for the outer shadow (none: shadowMargins()).
    std::optional<QMargins> shadowRoom;
};

class GlassPill : public QWidget {
    Q_OBJECT
public:
    using Options = GlassPillOptions;
    explicit GlassPill(QWidget* child, Options options = Options(), QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    const Options& options() const { return m_options; }
    QColor fillColor() const;
    QColor borderColor() const;
    QColor shadowColor() const;
    double borderWidth() const;  // 1.25 x the tuned border width
    // The rim layer (none without shine).
    QWidget* rim() const { return m_rim; }
    // The blurred picture under the box (null when none could be taken).
    const QImage& backdrop() const { return m_backdrop; }
    // Takes the picture under the box again (soon, once).
    void refreshBackdrop();

    // The margin the outer shadow needs around the box.
    static QMargins shadowMargins();
    // How many shadow pictures the pills have blurred (each pill blurs its
    // shadow again only when its box's size or the shadow's look changes).
    static int shadowPicturesMade();
    // How many pictures of what lies under them the pills have taken.
    static int backdropsTaken();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeBackdrop();
    void watchScrollAreasBelow();

    QWidget* m_child;
    Options m_options;
    QWidget* m_rim = nullptr;
    QImage m_backdrop;
    QTimer* m_refresh;
    bool m_grabbing = false;
    // Shown and waiting for the window's next paint before taking the picture.
    bool m_awaitingPaint = false;
    QPointer<QWidget> m_watchedWindow;
    // What an outer shadow is blurred for.
    struct ShadowKey {
        QSizeF box;
        double radius = 0;
        QRgb color = 0;
        double blur = 0;
        bool operator==(const ShadowKey&) const = default;
    };
    ShadowKey shadowKey() const;  // for the box and look now
    void takeBlurred(quint64 ticket, QImage backdrop, bool withShadow, const ShadowKey& key, QImage shadow);

    // The outer shadow as last blurred, and what it was blurred for.
    struct Shadow {
        QImage picture;
        ShadowKey key;
    };
    Shadow m_shadow;
    // The shadow the pills' thread is blurring for this pill, if any.
    std::optional<ShadowKey> m_blurring;
    // The last picture handed to the pills' thread (an older one coming
    // back is dropped).
    quint64 m_blurTicket = 0;
};

// --- stat card -------------------------------------------------------------------

struct StatCardOptions {
    std::optional<AppGlyph> glyph;
    std::optional<QString> iconName;  // a vector icon; wins over the glyph
    std::optional<QColor> color;      // none: the accent colour
    bool highlighted = false;
};

class StatCard : public QWidget {
    Q_OBJECT
public:
    using Options = StatCardOptions;
    StatCard(const QString& label, const QString& value, Options options = Options(), QWidget* parent = nullptr);

    QLabel* valueLabel() const { return m_value; }
    QLabel* labelLabel() const { return m_label; }
    QWidget* icon() const { return m_icon; }
    QColor valueColor() const;
    bool isHighlighted() const { return m_options.highlighted; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options m_options;
    GlassCard* m_card;
    QLabel* m_value;
    QLabel* m_label;
    QWidget* m_icon = nullptr;
};
