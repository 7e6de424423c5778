#pragma once
// The kit's pop-up menus and drop-downs. Every menu is one styled card in
// the window's overlay, opened next to a control; it closes on a choice or a
// tap outside. A choice comes back to the caller; a dismissal gives none.
//
//   const auto key = co_await showAnchoredMenu(button, {{"edit", t("Modifica")}, {"delete", t("Elimina")}});
//   if (key && key->toString() == "delete") …

#include "icons/app_glyph.h"
#include "widgets/kit_accessible.h"

#include <QColor>
#include <QHash>
#include <QMargins>
#include <QRect>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;

// The look of every menu.
class AppMenuStyle {
public:
    static QColor color();        // darkOr(0xFF1F1F1F)
    static QColor borderColor();  // fg at twice the tuned border opacity
    static double borderWidth();  // the control border width
    static constexpr int radius = 14;
    static QFont labelFont();
    static QColor ink();
    static QColor mutedInk();     // titles and descriptions
};

// One entry of a menu.
struct AppMenuEntry {
    QVariant value;                    // what a choice gives back (may be none)
    int height = 40;
    QMargins padding{12, 0, 12, 0};
    std::function<QWidget*()> build;   // the entry's content
    bool enabled = true;               // disabled entries cannot be chosen
    bool current = false;              // a menu opened from the keyboard starts on it
};

struct AppMenuConstraints {
    int minWidth = 0;
    int maxWidth = 100000;
    // Taller entries scroll inside the card (0: as tall as its entries).
    int maxHeight = 0;
};

// Opens the menu with its top-left at position.topLeft() (overlay
// coordinates of the context's window; see menuBelow). Has a value when an
// entry was chosen (the value itself may be none); none when dismissed.
QCoro::Task<std::optional<QVariant>> showAppMenu(QWidget* context, QList<AppMenuEntry> entries, QRect position,
                                                 std::optional<AppMenuConstraints> constraints = std::nullopt);

// The rectangle 4 px under the anchor, from its left to its right edge, in
// the coordinates of the anchor window's overlay.
QRect menuBelow(QWidget* anchor);

struct AnchoredMenuOptions {
    QHash<QString, QString> descriptions;             // value (as text) → description
    QHash<QString, std::function<QWidget*()>> icons;  // value (as text) → icon view
    std::optional<QVariant> selected;
};

// The menu of choices under an anchor: (value, label) pairs.
QCoro::Task<std::optional<QVariant>> showAnchoredMenu(QWidget* anchor, QList<QPair<QVariant, QString>> choices,
                                                      AnchoredMenuOptions options = {});
// The width limits of an anchored menu for an anchor width.
AppMenuConstraints anchoredMenuConstraints(int anchorWidth, bool withDescriptions);

struct CtxMenuRowOptions {
    std::optional<QColor> color;  // ink by default
    std::optional<AppGlyph> icon;
    QString iconName;             // an Iconsax legacy name; wins over icon
};
AppMenuEntry ctxMenuRow(const QString& label, const QString& key, CtxMenuRowOptions options = {});
AppMenuEntry ctxMenuTitle(const QString& text);
AppMenuEntry ctxMenuDivider();

struct ComposeOption {
    AppGlyph icon;
    QString label;
    QString description;
    std::function<void()> action;
};
// Opens the options under the anchor and runs the chosen one's action.
// Nothing happens without an anchor on screen or without options.
QCoro::Task<void> showComposePicker(QWidget* anchor, QList<ComposeOption> options);

// An item of a drop-down: a value and its label.
struct AppDropdownItem {
    QVariant value;
    QString label;
};

// A drop-down for free placement. To the keyboard and to a screen reader it
// is a combo box: Tab reaches it (with the focus ring), Space, Enter, F4 or
// Alt+Down opens the choice menu on the current item, Up and Down (Home, End)
// choose the previous or next item without opening it. Assistive technology
// reads its name (its accessible name, else what it shows), its value (the
// item shown) and its items, each chosen through its "Press" action.
class AppDropdown : public QWidget, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QVariant& value)>;
    AppDropdown(QVariant value, QList<AppDropdownItem> items, OnChanged onChanged, QWidget* parent = nullptr);

    void setValue(const QVariant& value);
    QVariant value() const { return m_value; }
    void setItems(QList<AppDropdownItem> items);
    void setHint(const QString& hint);
    void setExpanded(bool expanded);
    void setDense(bool dense);
    void setEnabledIconColor(std::optional<QColor> color);
    bool isActive() const;
    // The text shown: the matching item's label, else the hint, else empty.
    QString shownText() const;
    // Opens the choice menu (what a tap does when enabled).
    QCoro::Task<void> openMenu();
    const QList<AppDropdownItem>& items() const { return m_items; }
    // What a choice from the menu does: shows the item and tells the callback
    // (which may set another value).
    void choose(const QVariant& value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    int accessibleItemCount() const override;
    Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;
    QAccessible::Role accessibleContainerRole() const override { return QAccessible::ComboBox; }
    QString accessibleContainerName() const override { return shownText(); }
    QString accessibleContainerValue() const override { return shownText(); }
    QStringList accessibleContainerActions() const override;
    void doAccessibleContainerAction(const QString& action) override;
    QStringList accessibleContainerKeys(const QString& action) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();

    QVariant m_value;
    QList<AppDropdownItem> m_items;
    OnChanged m_onChanged;
    QString m_hint;
    bool m_expanded = false;
    bool m_dense = false;
    std::optional<QColor> m_iconColor;
};

// The choice menu of the drop-downs, under `anchor`; gives the chosen item's value.
QCoro::Task<std::optional<QVariant>> openDropdownMenu(QWidget* anchor, const QList<AppDropdownItem>& items,
                                                      const QVariant& current);

// A drop-down inside a form: its form value starts as the initial value (or
// the value), changes on a choice, and is checked only when the form asks.
// Worked from the keyboard and read as a combo box like AppDropdown, named by
// its label.
class AppDropdownFormField : public QWidget, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    struct Options {
        QString label;                      // the decoration's label
        QString hint;
        std::optional<QVariant> initialValue;
        std::optional<QVariant> value;
        std::function<std::optional<QString>(const QVariant&)> validator;  // an error text, or none
        std::optional<QColor> iconEnabledColor;
    };
    AppDropdownFormField(QList<AppDropdownItem> items, AppDropdown::OnChanged onChanged, Options options,
                         QWidget* parent = nullptr);

    QVariant formValue() const { return m_formValue; }
    bool hasSelection() const;
    // Runs the validator; shows and answers its verdict.
    bool validate();
    std::optional<QString> errorText() const { return m_error; }
    // Rebuilt with other options: a different initial value resets the form
    // value without calling the change callback.
    void setOptions(Options options);
    // Opens the choice menu (what a tap does when enabled).
    QCoro::Task<void> openMenu();
    bool isActive() const;
    // What a choice from the menu does.
    void choose(const QVariant& value);
    // The text shown: the chosen item's label, else the hint.
    QString shownText() const;

    int accessibleItemCount() const override;
    Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;
    QAccessible::Role accessibleContainerRole() const override { return QAccessible::ComboBox; }
    QString accessibleContainerName() const override;
    QString accessibleContainerValue() const override { return shownText(); }
    QStringList accessibleContainerActions() const override;
    void doAccessibleContainerAction(const QString& action) override;
    QStringList accessibleContainerKeys(const QString& action) const override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();

    QList<AppDropdownItem> m_items;
    AppDropdown::OnChanged m_onChanged;
    Options m_options;
    QVariant m_formValue;
    std::optional<QString> m_error;
    QLabel* m_label = nullptr;
    QLabel* m_content = nullptr;
    QLabel* m_errorLabel = nullptr;
    QWidget* m_box = nullptr;
};
