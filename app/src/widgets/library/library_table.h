#pragma once
// The table kit of the trainer's workout and split libraries: the zoom
// (LibraryScale), the columns and the rule that hides them below a table
// width, the header row, the assigned-to label, Shift ranges, and the
// drawings and rename field the painted rows share. The rows themselves are
// painted by LibraryTableView (widgets/library/library_table_view.h): folder rows
// that open into indented cascades, item rows with a title and data
// columns, tri-state selection boxes. See docs/features/library.md ("Library
// table kit").
//
// Every size is multiplied by the zoom z of the nearest LibraryScale above
// the table (1 without one), except where marked fixed.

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

// Who an entry is assigned to: the first short name and "+N"; the tooltip
// lists every name when there are more.
struct LibraryAssignedCell {
    // "Giulia R. +2"; empty when count < 1 or there are no names.
    static QString label(const QStringList& names, int count);
    // "Giulia Rossi" → "Giulia R."; one word stays as it is (trimmed).
    static QString shortName(const QString& fullName);
    // The tooltip ("" when count ≤ 1): the names, then "+N" for the others.
    static QString tooltipText(const QStringList& names, int count);
};

class LibraryHeaderRow : public QWidget {
    Q_OBJECT
public:
    LibraryHeaderRow(const QString& nameLabel, const QList<LibraryColumn>& columns, QWidget* parent = nullptr);
    // The kit's caption look: 10.5 px, weight 700, letter spacing 0.6, faint ink.
    static QFont labelFont(double zoom = 1.0);
    static QColor labelColor();
    QList<int> shownColumns() const;
    // The name column's title as painted now (ending in "…" where its room is short).
    QString shownNameLabel() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    // The name column's room: after the leading glyph, before the shown columns.
    QRectF nameBox() const;
    QString m_nameLabel;
    QList<LibraryColumn> m_columns;
};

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
