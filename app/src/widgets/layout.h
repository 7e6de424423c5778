#pragma once
// Small layout helpers so that a screen reads like its description: rows
// and columns of widgets with gaps, paddings and stretches, and text styles
// put on labels. Every length is logical and goes through px(); rescale()
// re-applies them after a UI-scale change.
//
//   auto* row = ui::hbox({icon, ui::gap(7), label, ui::stretch()});
//   ui::padding(row, 16, 10);

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <initializer_list>
#include <variant>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QAbstractScrollArea;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace ui {

// A text look: size in logical px, weight 100..900, colour, letter spacing
// in logical px, optional upper case.
struct TextStyle {
    double size = 14.0;
    int weight = 400;
    QColor color;
    double letterSpacing = 0.0;
    bool upperCase = false;

    static TextStyle of(double size, int weight, const QColor& color = QColor()) {
        TextStyle s;
        s.size = size;
        s.weight = weight;
        s.color = color;
        return s;
    }
    TextStyle withColor(const QColor& c) const { TextStyle s = *this; s.color = c; return s; }
    TextStyle withWeight(int w) const { TextStyle s = *this; s.weight = w; return s; }
    // The font at the current UI scale (application family).
    QFont font() const;
    // Font, colour (and upper case) on the label; kept on it so that
    // rescale() can apply it again.
    void apply(QLabel* label) const;
};

// A label showing text in a style, as plain text (a label wanting rich text
// sets Qt::RichText and escapes every outside piece: widgets/plain_text.h).
QLabel* text(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

// `font` as it is when `text` fits `room` pixels across, else made smaller
// until it fits, never below `floor` (in the font's own unit, pixels or
// points): a figure or label drawn whole rather than cut.
QFont fittedFont(QFont font, const QString& text, double room, double floor = 9.0);
// The same label as one that remembers its measurements (WrapLabel, not
// wrapping): for views built again and again, such as a form that opens.
QLabel* keptText(const QString& text, const TextStyle& style, QWidget* parent = nullptr);
// A word-wrapping label that remembers its heights (WrapLabel): a row's
// label or description that wraps, asked its height at the same few widths
// again and again by the layouts holding it.
QLabel* wrappedText(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

struct Gap {
    double size = 0;
};
struct Stretch {
    int factor = 1;
};
inline Gap gap(double size) { return Gap{size}; }
inline Stretch stretch(int factor = 1) { return Stretch{factor}; }

// One entry of a row or column: a widget, a nested layout, a gap or a stretch.
using Item = std::variant<QWidget*, QLayout*, Gap, Stretch>;

// A row / column without margins or spacing holding the items in order.
QHBoxLayout* hbox(std::initializer_list<Item> items);
QVBoxLayout* vbox(std::initializer_list<Item> items);
// Appends items to an existing row or column.
void add(QBoxLayout* box, std::initializer_list<Item> items);

// Logical paddings on a layout: all sides, horizontal × vertical, or each side.
QLayout* padding(QLayout* layout, double all);
QLayout* padding(QLayout* layout, double horizontal, double vertical);
QLayout* padding(QLayout* layout, double left, double top, double right, double bottom);
// Logical spacing between the items of a layout.
QLayout* spacing(QLayout* layout, double logical);

// A filled round dot of a logical diameter.
QWidget* dot(double size, const QColor& color);
// A 1 px line across its row in the faint foreground colour.
QWidget* hairline(const QString& objectName = QString());

// The centred page column: host's layout becomes a row of a stretch, a
// column at most maxWidth logical px wide and a stretch; returns the column
// (its own layout is the caller's). The column keeps the logical width, so
// rescale() applies it again at a new UI scale.
QWidget* centredColumn(QWidget* host, double maxWidth);

// Empties a layout for a rebuild: nested layouts are emptied too and their
// widgets hidden and deleted later, except `keep`, which is only taken out.
// The keyboard focus inside a widget about to go moves to the layout's own
// widget first: Qt would hand it to the next widget in the tab order, and
// the scroll area around would scroll to show that one (a tapped chip
// rebuilt with its row made the sheet or page jump).
void clear(QLayout* layout, QWidget* keep = nullptr);
// Takes a view that a rebuild replaced out of the widget tree at once
// (hidden, without a parent: no search below its old parent finds it, no
// layout measures it) and deletes it once control is back in the event
// loop (a tap inside it may still be on the stack).
void discard(QWidget* view);
// Shows or hides a view where it stands. A view without a parent yet is not
// opened as a window of its own (setVisible(true) would flash it on the
// screen and take the activation from the program's window): it shows as
// soon as a parent takes it in, as a new widget does.
void setShown(QWidget* view, bool shown);
// Re-applies every logical length (gaps, paddings, spacing, text styles)
// below a widget at the current UI scale.
void rescale(QWidget* root);

// A scroll area that draws nothing of its own: no frame, and no fill behind,
// around or under its content, so the page beneath shows through. Call it
// after setWidget (which turns the content's fill on). Done in code, not
// with a style sheet: a sheet would put the whole content under Qt's style
// sheet machinery.
void clearScrollArea(QScrollArea* scroll);
// The scroll area (a list view too) and its viewport without a background of their own.
void clearScrollBackground(QAbstractScrollArea* area);

// Held while a page inside a scroll area is built again in place (a reload,
// another week): the area keeps its vertical position, set again while the
// new content takes its height (until the user or the program scrolls the
// area elsewhere). The focus leaves the widgets about to go first, or Qt
// would hand it to another one and the area would scroll to show that.
class ScrollKeeper {
public:
    explicit ScrollKeeper(QScrollArea* scroll);
    ~ScrollKeeper();
    ScrollKeeper(const ScrollKeeper&) = delete;
    ScrollKeeper& operator=(const ScrollKeeper&) = delete;

private:
    QPointer<QScrollArea> m_scroll;
    int m_value = 0;
};

}  // namespace ui
