#pragma once
// The table kit of the trainer's workout and split libraries: folder rows
// that open into indented cascades, item rows with a title and data columns,
// the header row, tri-state selection boxes, hover, right-click and
// long-press hooks, and renaming a folder in place. See docs/architecture.md
// ("Library table kit") for how a library screen puts it together.
//
// The kit owns no library data. The screen keeps folders, items, open
// folders, selection, rename target and zoom, builds (or updates) the rows
// from them and gets every user action back through the callbacks it sets;
// rows keep only their hover flag and an open rename field.
//
// Every size is multiplied by the zoom z of the nearest LibraryScale above
// the row (1 without one), except where marked fixed.

#include <QColor>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPainter;
class QVBoxLayout;
namespace core {
class ClockTimer;
}

// Selection of a folder: true all of it, false some of its items, none nothing.
using LibraryTriState = std::optional<bool>;

// ---- zoom ---------------------------------------------------------------

// The zoom factor placed above the table. Rows below it read the factor with
// LibraryScale::of and lay themselves out again when it changes (only then).
class LibraryScale : public QWidget {
    Q_OBJECT
public:
    explicit LibraryScale(QWidget* child = nullptr, double factor = 1.0, QWidget* parent = nullptr);
    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    void setFactor(double factor);
    double factor() const { return m_factor; }
    // The factor of the nearest LibraryScale above widget (1 when none).
    static double of(const QWidget* widget);

private:
    QPointer<QWidget> m_child;
    QVBoxLayout* m_box;
    double m_factor;
};

// Widgets below a LibraryScale get this event when its factor changes.
class LibraryScaleChangeEvent : public QEvent {
public:
    static QEvent::Type eventType();
    LibraryScaleChangeEvent() : QEvent(eventType()) {}
};

// ---- columns and cells ---------------------------------------------------

struct LibraryColumn {
    QString label;                       // translated by whoever builds the column
    double width = 80;                   // at zoom 1
    Qt::Alignment align = Qt::AlignLeft; // left, right or centre
    double minTableWidth = 0;            // shown only when the row has at least this width; 0: always
};

// Which columns show at a width (the order of the list kept).
QList<int> libraryShownColumns(const QList<LibraryColumn>& columns, double availableWidth);

// A one-line text of a data column (secondary ink, tabular figures).
class LibraryCell : public QWidget {
    Q_OBJECT
public:
    LibraryCell(const QString& text, Qt::Alignment align = Qt::AlignLeft, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    QString m_text;
    Qt::Alignment m_align;
};

// "—" for an empty cell.
class LibraryDash : public LibraryCell {
    Q_OBJECT
public:
    explicit LibraryDash(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A coloured dot and a label (the level of a workout).
class LibraryLevelCell : public QWidget {
    Q_OBJECT
public:
    LibraryLevelCell(const QString& label, const QColor& color, QWidget* parent = nullptr);
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    QString m_label;
    QColor m_color;
};

// Who an entry is assigned to: the first short name and "+N"; a tooltip
// lists every name when there are more.
class LibraryAssignedCell : public QWidget {
    Q_OBJECT
public:
    LibraryAssignedCell(const QStringList& names, int count, QWidget* parent = nullptr);
    // "Giulia R. +2"; empty when count < 1 or there are no names.
    static QString label(const QStringList& names, int count);
    // "Giulia Rossi" → "Giulia R."; one word stays as it is (trimmed).
    static QString shortName(const QString& fullName);
    // The tooltip ("" when count ≤ 1): the names, then "+N" for the others.
    static QString tooltipText(const QStringList& names, int count);
    QWidget* shownCell() const { return m_cell; }

private:
    QWidget* m_cell;
};

// ---- rows -----------------------------------------------------------------

// What the rows share: the zoom, the hover flag, the leading slot with its
// selection box, and the data columns laid out from the right.
class LibraryRowBase : public QWidget {
    Q_OBJECT
public:
    explicit LibraryRowBase(QWidget* parent = nullptr);
    double zoom() const;
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The leading slot's box in row coordinates.
    QRectF leadingSlot() const;
    // Whether the selection box shows now.
    virtual bool showsCheck() const = 0;
    virtual LibraryTriState checkState() const = 0;

protected:
    bool event(QEvent* e) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void paintCheck(QPainter& p, const QRectF& slot, LibraryTriState state) const;
    void paintBackground(QPainter& p, const QColor& fill) const;
    // The x where the title ends (the columns start right of it).
    double titleRight() const { return m_titleRight; }
    // Puts the cells of the shown columns in their boxes; the rest hidden.
    void layoutColumns(const QList<LibraryColumn>& columns, const QList<QWidget*>& cells, double effectiveWidth);
    virtual void relayout() = 0;

    bool m_hovered = false;
    double m_titleRight = 0;
};

class LibraryItemRow : public LibraryRowBase {
    Q_OBJECT
public:
    explicit LibraryItemRow(QWidget* parent = nullptr);

    void setLeading(QWidget* glyph);  // the row takes it
    void setTitle(const QString& title);
    QString title() const { return m_title; }
    // Cells by column index; a missing or null cell shows a LibraryDash.
    void setColumns(const QList<LibraryColumn>& columns, const QList<QWidget*>& cells);
    void setInFolder(bool inFolder);
    void setBackground(const QColor& color);
    void setSelectMode(bool on);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // None: the row never shows a selection box.
    void setOnToggleSelect(std::function<void()> fn);

    bool showsCheck() const override;
    LibraryTriState checkState() const override { return m_selected ? LibraryTriState(true) : std::nullopt; }
    // The columns shown at the row's width now (indices).
    QList<int> shownColumns() const;
    QColor shownBackground() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void relayout() override;

private:
    QPointer<QWidget> m_leading;
    QString m_title;
    QList<LibraryColumn> m_columns;
    QList<QWidget*> m_cells;
    bool m_inFolder = false;
    QColor m_background = Qt::transparent;
    bool m_selectMode = false;
    bool m_selected = false;
    std::function<void()> m_onToggleSelect;
};

class LibraryFolderRow : public LibraryRowBase {
    Q_OBJECT
public:
    explicit LibraryFolderRow(QWidget* parent = nullptr);

    void setName(const QString& name);
    QString name() const { return m_name; }
    void setCount(int count);
    void setExpanded(bool expanded);
    void setAccent(const QColor& accent);
    void setDropHover(bool hover);
    void setSelectMode(bool on);
    void setSelection(LibraryTriState selection);
    void setOnOpen(std::function<void()> fn) { m_onOpen = std::move(fn); }
    void setOnToggleSelect(std::function<void()> fn) { m_onToggleSelect = std::move(fn); }
    void setOnTapDown(std::function<void(QPoint)> fn) { m_onTapDown = std::move(fn); }
    void setOnLongPress(std::function<void()> fn) { m_onLongPress = std::move(fn); }
    void setOnSecondaryTapDown(std::function<void(QPoint)> fn) { m_onSecondaryTapDown = std::move(fn); }
    // While renaming the name is an inline field; onRename gets the trimmed
    // new name, onRenameCancel runs for an unchanged or empty one and Escape.
    void setRenaming(bool renaming);
    bool isRenaming() const { return m_rename != nullptr; }
    void setOnRename(std::function<void(QString)> fn) { m_onRename = std::move(fn); }
    void setOnRenameCancel(std::function<void()> fn) { m_onRenameCancel = std::move(fn); }
    QLineEdit* renameField() const;

    bool showsCheck() const override;
    LibraryTriState checkState() const override { return m_selection; }
    QColor shownBackground() const;

    static constexpr int kLongPressMs = 500;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void relayout() override;

private:
    QString m_name;
    int m_count = 0;
    bool m_expanded = false;
    QColor m_accent;
    bool m_dropHover = false;
    bool m_selectMode = false;
    LibraryTriState m_selection;
    std::function<void()> m_onOpen, m_onToggleSelect, m_onLongPress, m_onRenameCancel;
    std::function<void(QPoint)> m_onTapDown, m_onSecondaryTapDown;
    std::function<void(QString)> m_onRename;
    QWidget* m_rename = nullptr;
    core::ClockTimer* m_longPress = nullptr;
    bool m_pressed = false;
    bool m_longPressed = false;
    QPoint m_pressAt;
};

class LibraryHeaderRow : public QWidget {
    Q_OBJECT
public:
    LibraryHeaderRow(const QString& nameLabel, const QList<LibraryColumn>& columns, QWidget* parent = nullptr);
    // The kit's caption look: 10.5 px, weight 700, letter spacing 0.6, faint ink.
    static QFont labelFont(double zoom = 1.0);
    static QColor labelColor();
    QList<int> shownColumns() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    QString m_nameLabel;
    QList<LibraryColumn> m_columns;
};

// The rows of one open folder as an indented block with its guide line.
QWidget* libraryCascade(const QList<QWidget*>& rows);

// The ids from a to b in list order (both ends included, whichever comes
// first); empty when either is not in the list.
QStringList libraryRangeBetween(const QStringList& orderedIds, const QString& a, const QString& b);

// The kit's folder glyph (open: the open-folder drawing) in a box.
void paintLibraryFolderGlyph(QPainter& p, const QRectF& box, const QColor& color, bool open);

namespace library_ink {
QColor strong();
QColor secondary();
QColor faint();
}  // namespace library_ink

// The drawings and fields the rows and the painting delegate of the library
// view share (sizes at zoom z, in logical px scaled by the window).
namespace library_paint {
double lx(double logical);
QFont font(double size, int weight);
// The selection box centred in slot.
void check(QPainter& p, const QRectF& slot, LibraryTriState state, double z);
void dumbbell(QPainter& p, const QRectF& box, const QColor& color);
void calendar(QPainter& p, const QRectF& box, const QColor& color);
// The inline rename field: the initial name selected, focus on the next
// turn; Enter or focus loss submit a trimmed new name (else cancel),
// Escape cancels; each field reports once.
QLineEdit* renameField(const QString& initial, const QFont& font, std::function<void(QString)> onSubmit,
                       std::function<void()> onCancel, QWidget* parent);
}  // namespace library_paint
