#pragma once
// The kit's buttons: AppActionButton (the standard compact text button, in
// three variants), AppActionIconButton (its square icon-only sibling),
// AppCloseButton, and the larger filled pair PrimaryButton / SecondaryButton.
// A press is a primary-button click released inside the button, or Enter /
// Space while it has the keyboard focus; a disabled or busy button ignores
// both.

#include "icons/app_glyph.h"

#include <QAccessible>
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppColorTween;
class AppLoop;

// Control metrics of the kit's compact controls (logical px).
namespace ControlMetrics {
inline constexpr double height = 34;
inline constexpr double radius = 23;
inline constexpr double labelSize = 13.5;
inline constexpr int labelWeight = 700;
inline constexpr double sidePadding = 16;
inline constexpr double minButtonWidth = 96;
}  // namespace ControlMetrics

enum class AppActionVariant { primary, neutral, danger };
// How a button in a tone of its own draws it: a filled pill, an outline
// with the label in the tone, or only the label in the tone.
enum class AppToneStyle { filled, outlined, text };

// Hover, press and keyboard handling shared by the kit's buttons.
class KitPressable : public QWidget {
    Q_OBJECT
public:
    explicit KitPressable(QWidget* parent = nullptr);

    void setOnPressed(std::function<void()> onPressed);
    bool hasPressAction() const { return bool(m_onPressed); }
    // Whether taps and keys run the press action now.
    virtual bool isActive() const;
    bool isHovered() const { return m_hovered; }
    // The opacity the whole button is painted with.
    virtual double shownOpacity() const { return 1.0; }

    // Runs the press action when active (what a tap or Enter does).
    void activate();

    // What assistive technology is told (widgets/kit_accessible.h): the
    // role (a push button unless a subclass says a tab, a link, a check box),
    // the control's own name (its label, or an icon button's tip; empty: the
    // text of its child labels), its on/off value when it has one, and
    // whether a request of its own runs.
    virtual QAccessible::Role accessibleRole() const { return QAccessible::Button; }
    virtual QString accessibleLabel() const { return QString(); }
    virtual std::optional<bool> accessibleChecked() const { return std::nullopt; }
    virtual bool accessibleBusy() const { return false; }

Q_SIGNALS:
    void pressed();

protected:
    // Called after hover, look or state changed: restyle and repaint.
    virtual void refreshLook();
    void updateCursor();

    // The corner radius of the focus ring (default: a pill of the button's height).
    virtual double focusRingRadius() const { return 1.0e6; }
    // True when the subclass paints the focus ring itself (in its own box).
    virtual bool paintsOwnFocusRing() const { return false; }

    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    std::function<void()> m_onPressed;
    bool m_hovered = false;
    bool m_down = false;
};

struct AppActionColors {
    QColor fill;
    QColor content;
    QColor border;  // transparent: none
};

class AppActionButton : public KitPressable {
    Q_OBJECT
public:
    explicit AppActionButton(const QString& label, std::function<void()> onPressed = {},
                             AppActionVariant variant = AppActionVariant::neutral, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_label; }
    void setIcon(std::optional<AppGlyph> icon);
    std::optional<AppGlyph> icon() const { return m_icon; }
    void setVariant(AppActionVariant variant);
    AppActionVariant variant() const { return m_variant; }
    // A button in a colour of its own (a warning yellow, say) in place of
    // the variant's colours. Filled: the label dark on a light tone (by
    // luma), else white; outlined and text: the label in the tone.
    // None: the variant's colours.
    void setTone(std::optional<QColor> tone, AppToneStyle style = AppToneStyle::filled);
    std::optional<QColor> tone() const { return m_tone; }
    AppToneStyle toneStyle() const { return m_toneStyle; }
    // none: enabled exactly when there is a press action.
    void setEnabledOverride(std::optional<bool> enabled);
    // Busy: a small spinner replaces the content and presses are ignored.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    // The look's enabled state (full opacity, click cursor).
    bool isShownEnabled() const;
    bool isActive() const override;
    QString accessibleLabel() const override { return m_label.isEmpty() ? toolTip() : m_label; }
    bool accessibleBusy() const override { return m_busy; }
    double shownOpacity() const override { return isShownEnabled() ? 1.0 : 0.5; }
    // The colours of a variant, hovered or not, at the current look.
    static AppActionColors colorsFor(AppActionVariant variant, bool hovered);
    // The colours of a tone, hovered or not.
    static AppActionColors colorsForTone(const QColor& tone, bool hovered, AppToneStyle style = AppToneStyle::filled);
    // The fill painted now (follows the hover over 100 ms).
    QColor shownFill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void refreshLook() override;
    void paintEvent(QPaintEvent*) override;

private:
    QString m_label;
    std::optional<AppGlyph> m_icon;
    AppActionColors shownColors(bool hovered) const;

    AppActionVariant m_variant;
    std::optional<QColor> m_tone;
    AppToneStyle m_toneStyle = AppToneStyle::filled;
    std::optional<bool> m_enabledOverride;
    bool m_busy = false;
    AppColorTween* m_fill = nullptr;
    int m_spinStep = 0;
    AppLoop* m_spin = nullptr;
};

struct AppIconButtonLook {
    bool primary = false;
    bool ghost = false;
    bool danger = false;
    // Over a photo or another dark picture whatever the look: white content
    // on a light veil (danger: on the solid danger colour).
    bool onDark = false;
    // The icon's colour in the plain and ghost looks (invalid: the quiet ink).
    QColor ink = QColor();
};

class AppActionIconButton : public KitPressable {
    Q_OBJECT
public:
    AppActionIconButton(std::optional<AppGlyph> glyph, std::function<void()> onPressed = {},
                        AppIconButtonLook look = {}, QWidget* parent = nullptr);

    void setAssetName(std::optional<QString> asset);
    void setIconSize(double size);
    void setButtonSize(double size);
    void setCornerRadius(double radius);
    void setLook(AppIconButtonLook look);
    void setTip(const QString& tooltip);

    // The resolved look: fill, icon colour and border.
    AppActionColors colors() const;
    // The tip, else what the icon means.
    QString accessibleLabel() const override;
    double shownOpacity() const override { return hasPressAction() ? 1.0 : 0.5; }
    QSize sizeHint() const override;

protected:
    void refreshLook() override;
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<AppGlyph> m_glyph;
    std::optional<QString> m_asset;
    AppIconButtonLook m_look;
    double m_iconSize = 17;
    double m_size = ControlMetrics::height;
    double m_radius = ControlMetrics::radius;
    AppColorTween* m_fill = nullptr;
};

class AppCloseButton : public AppActionIconButton {
    Q_OBJECT
public:
    explicit AppCloseButton(std::function<void()> onPressed, const QString& tooltip = QString(),
                            QWidget* parent = nullptr);
};

// The larger filled button of a few forms: accent fill and white content;
// while loading a spinner and taps are ignored.
class PrimaryButton : public KitPressable {
    Q_OBJECT
public:
    PrimaryButton(const QString& label, std::function<void()> onPressed = {}, QWidget* parent = nullptr);
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setIcon(std::optional<AppGlyph> icon);
    void setFullWidth(bool fullWidth);
    bool isActive() const override { return !m_loading && hasPressAction(); }
    QString accessibleLabel() const override { return m_label; }
    bool accessibleBusy() const override { return m_loading; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_label;
    std::optional<AppGlyph> m_icon;
    bool m_loading = false;
    int m_spinStep = 0;
    AppLoop* m_spin = nullptr;
};

class SecondaryButton : public KitPressable {
    Q_OBJECT
public:
    SecondaryButton(const QString& label, std::function<void()> onPressed = {}, QWidget* parent = nullptr);
    void setIcon(std::optional<AppGlyph> icon);
    QString accessibleLabel() const override { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_label;
    std::optional<AppGlyph> m_icon;
};

// Draws the kit's circular spinner (an arc turning with phase 0..1).
void paintKitSpinner(QPainter& p, const QRectF& box, const QColor& color, double stroke, double phase);
