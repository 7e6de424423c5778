#pragma once
// The wide layout of the client dashboard: two or three columns of unequal
// width. Pinned items go to their column; the free items get a start column
// and a span from an exhaustive search that ends the columns as evenly as
// possible with little empty space. The choice is remembered so that panels
// do not jump between columns when their heights change a little, and a
// last pass stretches items so that every column ends on the same line.
//
// HomeMasonryEngine is the arithmetic (logical px, a measuring callback);
// HomeMasonry is the widget that measures its children with heightForWidth
// and places them. Sizes are in logical px; the widget converts.

#include <QList>
#include <QPair>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <optional>

struct HomeMasonryItem {
    std::optional<int> column;  // pinned start column; none: a free item
    int span = 1;               // columns a pinned item covers
    QList<int> spans{1};        // spans a free item may take, preferred first
    bool operator==(const HomeMasonryItem&) const = default;
};

class HomeMasonryEngine {
public:
    // (item index, exact width) → natural height.
    using Measure = std::function<double(int item, double width)>;
    using Choice = QList<QPair<int, int>>;  // (column, span) per free item

    static constexpr double kGap = 20;
    // A remembered arrangement stays while it scores within this of the best.
    static constexpr double kHysteresis = 140;

    // New widths forget the remembered choice; new tops keep it.
    void setColumnWidths(const QList<double>& widths);
    void setColumnTops(const QList<double>& tops);
    void setGaps(double hGap, double vGap);
    const QList<double>& columnWidths() const { return m_widths; }

    // Lays the items out; answers one rectangle per item in item order
    // (heights include the stretching).
    QList<QRectF> layout(const QList<HomeMasonryItem>& items, const Measure& measure);
    // (total width, largest column height) of the last layout.
    QSizeF size() const { return m_size; }

    int n() const { return int(m_widths.size()); }
    double x(int c) const;
    double w(int c, int s) const;
    int columnAt(double x) const;
    double totalWidth() const;

    // The layout memory.
    const std::optional<Choice>& lastChoice() const { return m_lastChoice; }
    const QList<double>& lastTops() const { return m_lastTops; }
    const QList<double>& lastHeights() const { return m_lastHeights; }
    bool lastLayoutTookFastPath() const { return m_fastPath; }
    // How many free-item combinations the last search scored.
    long long lastCombinations() const { return m_combinations; }

    // The score of a combination over the given heights and used flags.
    double score(const QList<double>& heights, const QList<bool>& used, const Choice& choice,
                 const QList<double>& itemHeights) const;

private:
    void place(QList<double>& heights, QList<bool>& used, int c, int s, double h, QRectF& out) const;
    void alignBottoms(QList<QRectF>& rects, QList<double>& heights) const;

    QList<double> m_widths{0};
    QList<double> m_tops;
    double m_hGap = kGap;
    double m_vGap = kGap;
    std::optional<Choice> m_lastChoice;
    QList<double> m_lastTops;
    QList<double> m_lastHeights;
    QSizeF m_size;
    bool m_fastPath = false;
    long long m_combinations = 0;
};

class HomeMasonry : public QWidget {
    Q_OBJECT
public:
    explicit HomeMasonry(const QList<double>& columnWidths, QWidget* parent = nullptr);

    void setColumnWidths(const QList<double>& widths);
    // Adds a child with its placement rule (the masonry takes it).
    void addItem(QWidget* child, const HomeMasonryItem& item);
    void setItem(QWidget* child, const HomeMasonryItem& item);
    void removeItem(QWidget* child);
    // The items in this order with their rules, laid out once (children left
    // out stay children of the masonry but take no place).
    void setItems(const QList<QPair<QWidget*, HomeMasonryItem>>& items);
    QList<QWidget*> items() const;
    const HomeMasonryEngine& engine() const { return m_engine; }
    // Lays the children out now.
    void relayout();
    // The width (logical px) an item with this rule takes now (a free item:
    // the width of the first column its first span covers).
    double widthFor(const HomeMasonryItem& item) const;
    // Polishes a child not shown yet and lays out everything in it at this
    // width (logical px): shown later at that width, it is not laid out again.
    static void layOutAhead(QWidget* child, double width);
    // The rectangle of a child in logical px (from the last layout).
    QRectF logicalRect(QWidget* child) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The Tab stops of the items, in the items' order (each item's own in
    // the order its focus chain has them): the order the Tab key goes.
    QList<QWidget*> tabStops() const;

protected:
    bool event(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent*) override;

private:
    struct Entry {
        QWidget* widget;
        HomeMasonryItem item;
        QRectF rect;
    };
    // The items come in several turns and fill their content later, and
    // Qt's focus chain and a screen reader's order follow the order widgets
    // were made in: both are put in the items' order when the items change
    // and when the focus comes into the masonry.
    void orderForKeysAndReaders();
    // The layout; withHidden: the hidden children take their places too.
    void place(bool withHidden);
    void orderTabStops();
    HomeMasonryEngine m_engine;
    QList<Entry> m_entries;
    QList<QWidget*> m_orderedStops;
    bool m_inLayout = false;
};
