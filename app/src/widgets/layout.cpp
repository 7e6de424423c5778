/*
 * Builds and refits widget layouts whose sizes are given in logical units, with px() turning them
 * into pixels. Margins, spacing, text styles and column widths are kept as dynamic properties on
 * the layout or widget, and gaps keep theirs in the spacer item. That lets rescale() walk a
 * finished tree later and work out the pixel sizes again without the code that built it. The
 * remaining helpers empty layouts, show or drop views, clear scroll backgrounds, and hold a scroll
 * position while a page's content is replaced.
 */
#include "widgets/layout.h"

#include "config/app_fonts.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/wrap_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The lists under these keys are read by position: margins as left, top, right, bottom, and a text
// style as size, weight, colour, letter spacing. Writer and reader must change together.
const char* const kLogicalMargins = "movaraLogicalMargins";
const char* const kLogicalSpacing = "movaraLogicalSpacing";
const char* const kTextStyle = "movaraTextStyle";
const char* const kLogicalMaxWidth = "movaraLogicalMaxWidth";

// A fixed gap remembering its logical size.
class LogicalGap : public QSpacerItem {
public:
    LogicalGap(double logical, bool horizontal)
        : QSpacerItem(0, 0), m_logical(logical), m_horizontal(horizontal) {
        apply();
    }
    // changeSize() does not make the owning layout recompute, so rescaleLayout() invalidates the
    // layout after calling this.
    void apply() {
        const int size = px(m_logical);
        if (m_horizontal) {
            changeSize(size, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        } else {
            changeSize(0, size, QSizePolicy::Minimum, QSizePolicy::Fixed);
        }
    }

private:
    double m_logical;
    bool m_horizontal;
};

// Null widgets and layouts are skipped, so a caller can pass an optional part as it is. A gap
// takes its axis from the box's direction at this moment and keeps it.
void layoutAddItems(QBoxLayout* box, std::initializer_list<ui::Item> items) {
    const bool horizontal = box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft;
    for (const ui::Item& item : items) {
        if (auto* w = std::get_if<QWidget*>(&item)) {
            if (*w) box->addWidget(*w);
        } else if (auto* l = std::get_if<QLayout*>(&item)) {
            if (*l) box->addLayout(*l);
        } else if (auto* g = std::get_if<ui::Gap>(&item)) {
            box->addItem(new LogicalGap(g->size, horizontal));
        } else if (auto* s = std::get_if<ui::Stretch>(&item)) {
            box->addStretch(s->factor);
        }
    }
}

void layoutApplyMargins(QLayout* layout) {
    const QVariant v = layout->property(kLogicalMargins);
    if (v.isValid()) {
        const QList<QVariant> m = v.toList();
        layout->setContentsMargins(px(m[0].toDouble()), px(m[1].toDouble()), px(m[2].toDouble()), px(m[3].toDouble()));
    }
    const QVariant s = layout->property(kLogicalSpacing);
    if (s.isValid()) layout->setSpacing(px(s.toDouble()));
}

// Recursion follows nested layouts only. The layouts of child widgets are reached by rescale(),
// which visits each widget itself.
void rescaleLayout(QLayout* layout) {
    if (!layout) return;
    layoutApplyMargins(layout);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (auto* g = dynamic_cast<LogicalGap*>(item)) g->apply();
        if (QLayout* child = item->layout()) rescaleLayout(child);
    }
    layout->invalidate();
}

}  // namespace

namespace ui {

QFont TextStyle::font() const {
    QFont f = QApplication::font();
    // Qt accepts only pixel sizes above zero, so a tiny size at a small scale still gives 1.
    f.setPixelSize(std::max(1, px(size)));
    f.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    if (letterSpacing != 0.0) f.setLetterSpacing(QFont::AbsoluteSpacing, pxF(letterSpacing));
    AppFonts::noteUse(f);
    return f;
}

void TextStyle::apply(QLabel* label) const {
    if (!label) return;
    label->setFont(font());
    if (color.isValid()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        pal.setColor(QPalette::Text, color);
        label->setPalette(pal);
    }
    // The text itself is changed, once: a later setText() shows its text as given. The stored
    // style leaves this flag out, since rescale() restores only the font.
    if (upperCase) label->setText(label->text().toUpper());
    label->setProperty(kTextStyle, QVariant::fromValue(QList<QVariant>{size, weight, color, letterSpacing}));
}

QLabel* text(const QString& content, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // a label wanting rich text sets Qt::RichText itself (widgets/plain_text.h)
    label->setText(content);
    style.apply(label);
    return label;
}

// Shrinks the font until the text fits the room, but not below the floor, where it may still be
// too wide. The floor is in the font's own unit, pixels or points. Empty text or no room returns
// the font unchanged.
QFont fittedFont(QFont font, const QString& text, double room, double floor) {
    const double w = QFontMetricsF(font).horizontalAdvance(text);
    if (w <= room || w <= 0 || room <= 0) return font;
    const bool pixels = font.pixelSize() > 0;
    const double start = pixels ? font.pixelSize() : font.pointSizeF();
    // Starts from a proportional guess: 20 px, a width of 150 and a room of 100 give 13. Glyph
    // widths do not scale exactly, so the loop measures again and steps down by halves; in pixels
    // 12.5 is cut to 12.
    double size = std::max(floor, std::floor(start * room / w));
    for (;;) {
        if (pixels) font.setPixelSize(int(size));
        else font.setPointSizeF(size);
        if (size <= floor || QFontMetricsF(font).horizontalAdvance(text) <= room) return font;
        size -= 0.5;
    }
}

QLabel* keptText(const QString& content, const TextStyle& style, QWidget* parent) {
    auto* label = new WrapLabel(content, parent, false);
    style.apply(label);
    return label;
}

QLabel* wrappedText(const QString& content, const TextStyle& style, QWidget* parent) {
    auto* label = new WrapLabel(content, parent, true);
    style.apply(label);
    return label;
}

QHBoxLayout* hbox(std::initializer_list<Item> items) {
    auto* box = new QHBoxLayout;
    // A new layout otherwise takes margins and spacing from the style, which would add to the gaps
    // given by the caller.
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    layoutAddItems(box, items);
    return box;
}

QVBoxLayout* vbox(std::initializer_list<Item> items) {
    auto* box = new QVBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    layoutAddItems(box, items);
    return box;
}

void add(QBoxLayout* box, std::initializer_list<Item> items) {
    if (box) layoutAddItems(box, items);
}

QLayout* padding(QLayout* layout, double all) { return padding(layout, all, all, all, all); }

QLayout* padding(QLayout* layout, double horizontal, double vertical) {
    return padding(layout, horizontal, vertical, horizontal, vertical);
}

QLayout* padding(QLayout* layout, double left, double top, double right, double bottom) {
    if (!layout) return layout;
    // Stored before applying, because layoutApplyMargins() reads the property. Horizontal 12 and
    // vertical 8 arrive here as 12, 8, 12, 8.
    layout->setProperty(kLogicalMargins, QList<QVariant>{left, top, right, bottom});
    layoutApplyMargins(layout);
    return layout;
}

QLayout* spacing(QLayout* layout, double logical) {
    if (!layout) return layout;
    layout->setProperty(kLogicalSpacing, logical);
    layoutApplyMargins(layout);
    return layout;
}

namespace {

class Dot : public QWidget {
public:
    Dot(double size, QColor color) : m_color(std::move(color)) { setFixedSize(px(size), px(size)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

}  // namespace

QWidget* dot(double size, const QColor& color) { return new Dot(size, color); }

QWidget* hairline(const QString& objectName) {
    auto* line = new QWidget();
    if (!objectName.isEmpty()) line->setObjectName(objectName);
    // One pixel at every scale: it does not pass through px().
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, ClientColors::fg(0.08));
    line->setPalette(pal);
    return line;
}

// The host must not have a layout yet. At a scale of 1 with a maximum of 600, a host 1000 wide
// gives the column 600 and each side 200; a host 510 wide shares 1:100:1, so about 500 and 5 each
// side.
QWidget* centredColumn(QWidget* host, double maxWidth) {
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* column = new QWidget(host);
    column->setProperty(kLogicalMaxWidth, maxWidth);
    column->setMaximumWidth(px(maxWidth));
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addStretch(1);
    row->addWidget(column, 100);
    row->addStretch(1);
    return column;
}

void rescale(QWidget* root) {
    if (!root) return;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren() leaves out the root itself.
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        rescaleLayout(w->layout());
        if (const QVariant width = w->property(kLogicalMaxWidth); width.isValid()) w->setMaximumWidth(px(width.toDouble()));
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QVariant v = label->property(kTextStyle);
            if (!v.isValid()) continue;
            const QList<QVariant> s = v.toList();
            TextStyle style = TextStyle::of(s[0].toDouble(), s[1].toInt(), s[2].value<QColor>());
            style.letterSpacing = s[3].toDouble();
            // Only the font is set again, so text and colours changed since the style was applied
            // stay.
            label->setFont(style.font());
        }
    }
}

void clear(QLayout* layout, QWidget* keep) {
    if (!layout) return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            if (w != keep) {
                // Hiding a focused widget makes Qt pass the focus to some other one, so the
                // layout's owner takes it first. isAncestorOf() also holds for the widget itself.
                if (QWidget* focused = QApplication::focusWidget(); focused && w->isAncestorOf(focused))
                    if (QWidget* owner = layout->parentWidget()) owner->setFocus(Qt::OtherFocusReason);
                w->hide();
                // Deletion waits for the event loop, so a widget may be cleared from within its
                // own signal handler.
                w->deleteLater();
            }
        } else if (QLayout* nested = item->layout()) {
            clear(nested, keep);
        }
        // For a widget this frees only the layout's wrapper; for a nested layout it is the layout
        // itself, so that one must be emptied first. The kept widget stays alive but is in no
        // layout until added again.
        delete item;
    }
}

void discard(QWidget* view) {
    if (!view) return;
    view->hide();
    // Takes the view out of its parent's layout and child searches at once, while the deletion
    // comes later.
    view->setParent(nullptr);
    view->deleteLater();
}

// Showing a widget without a parent would open it as a window of its own, so such a view is only
// made ready to appear with its future parent.
void setShown(QWidget* view, bool shown) {
    if (!view) return;
    if (!shown) {
        view->hide();
    } else if (view->parentWidget() || !view->isWindow()) {
        view->show();
    } else if (view->isHidden()) {
        // Hidden, but not by choice: the parent that takes it in shows it.
        view->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    }
}

void clearScrollBackground(QAbstractScrollArea* area) {
    if (!area) return;
    for (QWidget* w : {static_cast<QWidget*>(area), area->viewport()}) {
        QPalette clear = w->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        clear.setColor(QPalette::Window, Qt::transparent);
        w->setPalette(clear);
        w->setAutoFillBackground(false);
    }
}

void clearScrollArea(QScrollArea* scroll) {
    if (!scroll) return;
    scroll->setFrameShape(QFrame::NoFrame);
    clearScrollBackground(scroll);
    // QScrollArea::setWidget() turns this fill on, so the content must be set before this call.
    if (QWidget* content = scroll->widget()) content->setAutoFillBackground(false);
}

ScrollKeeper::ScrollKeeper(QScrollArea* scroll) : m_scroll(scroll), m_value(scroll ? scroll->verticalScrollBar()->value() : 0) {
    if (!scroll) return;
    QWidget* focused = QApplication::focusWidget();
    // Otherwise, when the focused content is hidden, Qt moves the focus on and the scroll area
    // scrolls to the widget that gets it.
    if (focused && scroll->widget() && scroll->widget()->isAncestorOf(focused)) scroll->setFocus(Qt::OtherFocusReason);
}

namespace {

// Holds a scroll area at a place while its new content takes its height,
// which can take several turns (widgets added to a shown page show in the
// next turn; a part of the page can build its own content once it knows its
// width): each change of the range sets the place again, as far as the range
// allows. It lets go as soon as something else moves the area (the user, a
// scroll to a widget) and gives way to the next one.
class ScrollPlaceHold : public QObject {
public:
    ScrollPlaceHold(QScrollArea* area, int value) : QObject(area), m_bar(area->verticalScrollBar()), m_value(value) {
        static const QString kName = QStringLiteral("scrollPlaceHold");
        // Runs before this object takes the name, so it cannot find itself. The cast relies on no
        // other direct child of the area using that name.
        for (QObject* earlier : area->findChildren<QObject*>(kName, Qt::FindDirectChildrenOnly)) static_cast<ScrollPlaceHold*>(earlier)->release();
        setObjectName(kName);
        connect(m_bar, &QScrollBar::rangeChanged, this, [this] { hold(); });
        connect(m_bar, &QScrollBar::valueChanged, this, [this](int value) {
            // With 800 held and a range of 0 to 300, a value of 300 still counts as in place, and
            // 800 returns once the range grows. A value of 250 ends the hold.
            if (!m_holding && value != std::clamp(m_value, m_bar->minimum(), m_bar->maximum())) release();
        });
        // Catches user actions that change no value, such as a page step at the end of the range.
        connect(m_bar, &QScrollBar::actionTriggered, this, [this] { release(); });
        hold();
    }
    void release() {
        // The object lives on until the event loop deletes it, so it drops its name and
        // connections now.
        setObjectName(QString());
        disconnect(m_bar, nullptr, this, nullptr);
        deleteLater();
    }

private:
    void hold() {
        // setValue() emits valueChanged before it returns; the flag keeps that from ending the
        // hold. The bar limits the value, while m_value keeps the full place.
        m_holding = true;
        m_bar->setValue(m_value);
        m_holding = false;
    }
    QScrollBar* m_bar;
    int m_value;
    bool m_holding = false;
};

}  // namespace

ScrollKeeper::~ScrollKeeper() {
    if (!m_scroll) return;
    // Owned by the scroll area, since it must outlive this keeper.
    new ScrollPlaceHold(m_scroll, m_value);
    // Without a change of range the new content may still take its height in the next turn.
    QPointer<QScrollArea> area = m_scroll;
    // Copied, because the queued call runs after this object is gone.
    const int value = m_value;
    QMetaObject::invokeMethod(area, [area, value] {
        if (area) area->verticalScrollBar()->setValue(value);
    }, Qt::QueuedConnection);
}

}  // namespace ui
