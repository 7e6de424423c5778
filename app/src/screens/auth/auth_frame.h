#pragma once
// The frame and small visual kit of the sign-in pages: the page shell
// (backdrop glow and dot grid, a centred card on wide windows, an entrance
// motion, the loading veil, an optional back arrow), the show/hide wrapper
// and the cross-fade that let one page change between login and
// registration in place, the pill button, the segmented chooser, the mode
// link and the text pieces. Every element follows the light/dark look.
#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class AppLoop;
class QAction;
class QLineEdit;
class AppTween;
class LoadingOverlay;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QPainter;
class QRectF;

namespace authkit {
// Titles, wordmark, back arrow and the text typed into sign-in fields.
QColor inkColor();
// Subtitles, inactive segments, the prompt of the mode link.
QColor secondaryColor();
// The style sheet of sign-in line edits (light look: `inCard` picks the fill).
QString fieldStyleSheet(bool light, bool inCard);
// An icon of the set (by file name) at `size` logical px in the field-icon colour.
QIcon fieldIcon(const QString& setIconName, double size = 15);
// Puts the icon before the field's text; answers the action that shows it.
QAction* addLeadingIcon(QLineEdit* field, const QString& setIconName);
// The show/hide glyph of a password field.
QIcon revealIcon(bool masked);
// Fills the circle inside `box` with the accent at 15 % (the badges and the
// biometric shortcut of the sign-in pages).
void fillAccentCircle(QPainter& painter, const QRectF& box);
}  // namespace authkit

// The backdrop of the sign-in pages: a glow at the top and a dot grid that
// fades out from the upper middle.
class AuthBackdropPainter {
public:
    AuthBackdropPainter(QColor glow, QColor dots) : m_glow(glow), m_dots(dots) {}
    // Radius of the glow for a canvas width: 0.62 w clamped to 300..520.
    static double glowRadius(double width);
    // The band (0..4) of the grid point at (x, y), or -1 when it is not drawn.
    static int dotBand(double x, double y, double width, double height);
    // The candidate grid points of a canvas.
    static QList<QPointF> gridPoints(double width, double height);
    // Draws glow and dots with the painter's own shapes.
    void paint(QPainter& painter, const QSizeF& size) const;
    // What paint() draws, on a painter whose device has `devicePixelRatio`
    // device pixels per px: each dot stamped from one drawing of it per band
    // (the grid points share their position within a device pixel), many
    // times faster than drawing every dot. Dots outside the painter's clip
    // are skipped.
    void paintStamped(QPainter& painter, const QSizeF& size, double devicePixelRatio) const;

private:
    void paintGlow(QPainter& painter, double width) const;

    QColor m_glow;
    QColor m_dots;
};

// Shows or hides its child with a height wipe and a fade (360 ms). Hidden
// from the start it takes no space; its child takes no input while hidden.
class AuthReveal : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 360;
    AuthReveal(QWidget* child, bool visible, int order = 0, QWidget* parent = nullptr);
    void setRevealed(bool visible);
    bool isRevealed() const { return m_visible; }
    QWidget* child() const { return m_child; }
    double value() const { return m_value; }
    // The opacity of the child at controller value v.
    static double opacityAt(double v, bool showing, int order);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(double v);
    // Measures the child again (its style, font, content or visibility changed).
    void remeasure();
    // 0 for a child that hides itself (a banner with nothing to show).
    int childHeight() const;
    // Folded away and not unfolding: hidden, nothing of the child measured.
    bool folded() const { return m_value <= 0.0 && !m_visible; }

    QWidget* m_child;
    bool m_visible;
    int m_order;
    double m_value;
    double m_from = 0;
    AppTween* m_tween;
};

// Cross-fades (360 ms) between two children laid over each other at the
// top; each keeps its own text and focus state. The second child may come
// later (setSecond): until then the swap shows the first.
class AuthSwap : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 360;
    AuthSwap(QWidget* first, QWidget* second, bool showSecond, QWidget* parent = nullptr);
    // Gives a swap made without its second child that child (once).
    void setSecond(QWidget* second);
    void setShowSecond(bool showSecond);
    bool showsSecond() const { return m_showSecond; }
    QWidget* first() const { return m_first; }
    QWidget* second() const { return m_second; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(double t);
    // Sizes itself and both children from their current hints (the style
    // sheet sizes line edits only once they are polished, at first show).
    void remeasure();

    QWidget* m_first;
    QWidget* m_second;
    bool m_showSecond;
    double m_value;
    double m_from = 0;
    AppTween* m_tween;
};

enum class AuthButtonVariant { primary, light };

// The pill button of the sign-in pages. Without an action it is inactive;
// while loading it shows a spinner and ignores taps.
class AuthButton : public QAbstractButton {
    Q_OBJECT
public:
    AuthButton(const QString& label, AuthButtonVariant variant = AuthButtonVariant::primary, double height = 52,
               QWidget* parent = nullptr);
    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setLeadingIcon(const QIcon& icon) { m_icon = icon; update(); }
    void setLabel(const QString& label);
    bool isActive() const { return m_action && !m_loading; }
    bool isHovered() const { return m_hovered; }
    AuthButtonVariant variant() const { return m_variant; }
    // The fill and content colours for the current state.
    QColor fillColor() const;
    QColor contentColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void refresh();

    AuthButtonVariant m_variant;
    double m_height;
    std::function<void()> m_action;
    bool m_loading = false;
    bool m_hovered = false;
    QIcon m_icon;
    AppLoop* m_spin;
};

// A segmented chooser; the caller holds the selection.
class AuthSegmented : public QWidget {
    Q_OBJECT
public:
    using Option = QPair<QString, QString>;  // value, label
    AuthSegmented(QList<Option> options, QString selected, std::function<void(const QString&)> onChanged,
                  QWidget* parent = nullptr);
    void setSelected(const QString& value);
    QString selected() const { return m_selected; }
    QList<Option> options() const { return m_options; }
    // The rectangle of an option (for taps in tests).
    QRect optionRect(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    // Left and Right choose the neighbouring option.
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    QList<Option> m_options;
    QString m_selected;
    std::function<void(const QString&)> m_onChanged;
};

// One centred line: a prompt followed by an action text; the whole line is the tap target.
class AuthSwitchLink : public QLabel {
    Q_OBJECT
public:
    AuthSwitchLink(QString prompt, QString action, std::function<void()> onTap, QWidget* parent = nullptr);
    void setTexts(const QString& prompt, const QString& action);
    QString prompt() const { return m_prompt; }
    QString action() const { return m_actionText; }

protected:
    void mouseReleaseEvent(QMouseEvent*) override;
    // Enter and Space follow the link.
    void keyPressEvent(QKeyEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void render();

    QString m_prompt;
    QString m_actionText;
    std::function<void()> m_onTap;
};

class AuthTitle : public QLabel {
    Q_OBJECT
public:
    explicit AuthTitle(const QString& text, QWidget* parent = nullptr);
};

class AuthSubtitle : public QLabel {
    Q_OBJECT
public:
    explicit AuthSubtitle(const QString& text, QWidget* parent = nullptr);
};

// The wordmark, 30 high, in the ink colour.
class AuthWordmark : public QWidget {
    Q_OBJECT
public:
    static inline const QString assetPath = QStringLiteral(":/assets/movara-fit-logo.svg");
    explicit AuthWordmark(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// Mark, "Completa la registrazione" and a subtitle.
class AuthHeader : public QWidget {
    Q_OBJECT
public:
    explicit AuthHeader(const QString& subtitle, QWidget* parent = nullptr);
};

// The page shell of the sign-in pages.
class AuthShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 560;
    static constexpr int kEntranceMs = 600;
    static QColor pageBackground();
    static QColor fieldIconColor();

    explicit AuthShell(QWidget* parent = nullptr);
    // The main children, stacked in order (inside the card on wide windows).
    void addMain(QWidget* child);
    // A main child put in just before `before` (one of them), in the layout
    // and in the order a screen reader reads the children in.
    void insertMainBefore(QWidget* child, QWidget* before);
    // Shown under the card.
    void addFooter(QWidget* child);
    // withSpinner false: the veil only dims, for a page whose button spins.
    void setLoading(bool loading, bool withSpinner = true);
    bool veilShowsSpinner() const;
    bool isLoading() const;
    // None: no back arrow.
    void setBackAction(std::function<void()> back);
    bool isWide() const { return m_wide; }
    QWidget* card() const;
    QWidget* backButton() const;
    double entranceValue() const { return m_entrance; }
    // Held, a first show does not start the entrance: it starts when released
    // (at once when the shell is already on screen).
    void setEntranceHeld(bool held);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    class Page;
    class Card;
    void updateForm();
    void applyEntrance(double t);

    LoadingOverlay* m_overlay;
    Page* m_page;
    QScrollArea* m_scroll;
    QWidget* m_column;
    QVBoxLayout* m_columnLayout;
    Card* m_card;
    QVBoxLayout* m_mainLayout;
    QVBoxLayout* m_footerLayout;
    QToolButton* m_back;
    std::function<void()> m_backAction;
    AppTween* m_entranceTween;
    double m_entrance = 0;
    bool m_entered = false;
    bool m_entranceHeld = false;
    bool m_wide = true;
};
