/*
 * Draws the pop-up menu card and the two drop-down controls built on it. The entry builders and
 * both drop-downs turn their data into menu entries and pass them to showAppMenu, which puts the
 * card into the window's overlay host and waits as a coroutine for the route's result. A chosen
 * row pops that route with its value wrapped in a MenuPick; a closed menu yields no pick, so
 * callers receive nullopt. Card and rows share one current row, moved by keyboard and mouse alike.
 * The drop-downs store a pick first and then run their change handler, and each guards itself with
 * a QPointer because it can be destroyed while its menu is open.
 */
#include "widgets/app_menu.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "icons/icon_library.h"
#include "icons/iconsax_icon.h"
#include "platform/crash_reporting.h"
#include "widgets/elided_text.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

// A chosen value, boxed so that an entry whose value is none can be told
// apart from a dismissed menu.
struct MenuPick {
    QVariant value;
};

}  // namespace

// The macro specialises a Qt template and has to stand at global scope, which is why the unnamed
// namespace is closed before it and opened again after it. Without the declaration a MenuPick
// could not travel inside the QVariant that the route carries.
Q_DECLARE_METATYPE(MenuPick)

namespace {

// Colours the text through the palette, so the label keeps following the font and size set here.
// The parent may be null: a row's layout adopts the label when it is added.
QLabel* menuLabel(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // entries often hold names
    label->setText(text);
    label->setObjectName(QStringLiteral("menuLabel"));
    label->setFont(AppMenuStyle::labelFont());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

class MenuCard;

// One row of the menu card.
class MenuRow : public QWidget {
public:
    // Copies from the entry what the row needs later and runs the entry's build function once,
    // here. The layout reparents the built widget to the row, so builders may return a widget
    // without a parent, and a null one leaves the row empty but still at its minimum height.
    MenuRow(const AppMenuEntry& entry, MenuCard* card, QWidget* parent)
        : QWidget(parent), m_card(card), m_value(entry.value), m_enabled(entry.enabled), m_startsCurrent(entry.current) {
        setObjectName(entry.enabled ? QStringLiteral("menuEntry") : QStringLiteral("menuEntryDisabled"));
        // The height is a minimum: a two-line label or description makes the row taller.
        setMinimumHeight(entry.height);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(entry.padding);
        if (entry.build) {
            if (QWidget* content = entry.build()) layout->addWidget(content, 1);
        }
        if (m_enabled) setCursor(Qt::PointingHandCursor);
        // The paint code asks underMouse(), so the row has to be repainted when the pointer enters
        // or leaves; the hover attribute makes Qt do that.
        setAttribute(Qt::WA_Hover, m_enabled);
    }
    const QVariant& value() const { return m_value; }
    bool isChoosable() const { return m_enabled; }
    bool startsCurrent() const { return m_startsCurrent; }
    // The row's text, as type-ahead matches it and a screen reader reads it.
    QString text() const { return kit_accessible::childText(this); }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current) {
        if (m_current == current) return;
        m_current = current;
        update();
    }
    // The way out of the menu shared by mouse, keyboard and screen reader. The value is boxed even
    // when it is an invalid QVariant, so showAppMenu can still see that something was picked. A
    // disabled row does nothing, whichever way the call came.
    void choose() {
        if (m_enabled) OverlayRoute::pop(this, QVariant::fromValue(MenuPick{m_value}));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_enabled || !(underMouse() || m_current)) return;
        QPainter p(this);
        p.fillRect(rect(), ClientColors::fg(0.06));
    }
    void enterEvent(QEnterEvent* event) override;
    // Qt delivers the release to the widget where the press began, so the position is checked:
    // pressing a row, dragging off it and letting go chooses nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!m_enabled || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
        choose();
    }

private:
    MenuCard* m_card;
    QVariant m_value;
    bool m_enabled;
    bool m_startsCurrent;
    bool m_current = false;
};

// The card: rounded, bordered, elevated. It takes the keyboard when it
// opens: Up and Down (Home, End) move through the rows that can be chosen,
// Enter or Space chooses, typed letters go to the next row starting with
// them, Escape closes (the barrier's), and the focus goes back to the
// control that opened it.
class MenuCard : public QWidget {
public:
    // Builds one row per entry, in order, so an index into m_entries is also the row's position on
    // the card. With a positive maxHeight the rows live in m_rows inside the scroll area;
    // otherwise they sit directly in the card's own layout and m_scroll and m_rows stay null,
    // which the other methods test for.
    MenuCard(const QList<AppMenuEntry>& entries, AppMenuConstraints limits) : m_limits(limits) {
        setObjectName(QStringLiteral("appMenu"));
        setFocusPolicy(Qt::StrongFocus);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 8, 0, 8);
        column->setSpacing(0);
        QVBoxLayout* rows = column;
        if (m_limits.maxHeight > 0) {
            // A bounded menu scrolls its rows inside the card.
            m_scroll = new QScrollArea(this);
            m_scroll->setObjectName(QStringLiteral("appMenuScroll"));
            m_scroll->setFrameShape(QFrame::NoFrame);
            // The scroll area must not take the focus, since the card itself handles the keys.
            m_scroll->setFocusPolicy(Qt::NoFocus);
            m_scroll->setWidgetResizable(true);
            m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_rows = new QWidget(m_scroll);
            rows = new QVBoxLayout(m_rows);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            m_scroll->setWidget(m_rows);
            ui::clearScrollArea(m_scroll);
            column->addWidget(m_scroll);
        }
        for (const AppMenuEntry& e : entries) {
            auto* row = new MenuRow(e, this, m_rows ? m_rows : this);
            m_entries << row;
            rows->addWidget(row);
        }
    }
    // Fixes the width first and then asks for the height at that width. The 16 is the card's own 8
    // pixel margin above and below, added by hand when the rows are in the scroll area; without
    // one, the card's layout already counts it. Twelve rows of 40 in a bounded menu need 480 + 16
    // = 496, which a maxHeight of 300 cuts to 300, and the rest scrolls.
    QSize sizeHint() const override {
        QSize natural = QWidget::sizeHint();
        if (m_rows) natural = m_rows->sizeHint() + QSize(0, 16);
        // The inner max keeps the upper bound from falling below the lower one, for which
        // std::clamp is undefined; a minimum larger than the maximum therefore wins.
        const int w = std::clamp(natural.width(), m_limits.minWidth, std::max(m_limits.minWidth, m_limits.maxWidth));
        // Rows whose texts wrap are as tall as they need at the width the card takes.
        const QLayout* rows = m_rows ? m_rows->layout() : layout();
        int h = rows->hasHeightForWidth() ? rows->totalHeightForWidth(w) + (m_rows ? 16 : 0) : natural.height();
        if (m_limits.maxHeight > 0) h = std::min(h, m_limits.maxHeight);
        return {w, h};
    }
    const QList<MenuRow*>& entryRows() const { return m_entries; }
    MenuRow* current() const { return m_current >= 0 && m_current < m_entries.size() ? m_entries[m_current] : nullptr; }
    // A row that is not in the list gives index -1, which moveTo ignores.
    void setCurrent(MenuRow* row) { moveTo(int(m_entries.indexOf(row))); }
    // The row marked current, else the first row that can be chosen, becomes
    // the current one (a menu opened from the keyboard).
    void selectFirst() {
        for (int i = 0; i < m_entries.size(); ++i)
            if (m_entries[i]->isChoosable() && m_entries[i]->startsCurrent()) return moveTo(i);
        // Starting from -1 with step 1 makes index 0 the first row tested. If no row can be chosen
        // the result is -1 and the menu stays without a current row.
        moveTo(nextChoosable(-1, 1));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double bw = AppMenuStyle::borderWidth();
        // A pen is centred on its path, so the box is drawn in by half the border width; a 1 pixel
        // border is inset by 0.5. Without this the outer half of the line would be clipped at the
        // widget's edge.
        const QRectF box = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        p.setPen(QPen(AppMenuStyle::borderColor(), bw));
        p.setBrush(AppMenuStyle::color());
        p.drawRoundedRect(box, AppMenuStyle::radius, AppMenuStyle::radius);
    }
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Down:
            moveTo(nextChoosable(m_current, 1));
            break;
        case Qt::Key_Up:
            // With no current row the search starts one past the end, so the first Up lands on the
            // last row that can be chosen. Down needs no such case, as -1 already lies just before
            // the first row.
            moveTo(nextChoosable(m_current < 0 ? int(m_entries.size()) : m_current, -1));
            break;
        case Qt::Key_Home:
        case Qt::Key_PageUp:
            moveTo(nextChoosable(-1, 1));
            break;
        case Qt::Key_End:
        case Qt::Key_PageDown:
            moveTo(nextChoosable(int(m_entries.size()), -1));
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (MenuRow* row = current()) row->choose();
            break;
        default:
            // A key that typeAhead declines returns early, before the accept() below, so that it
            // can travel on to the parents. Keys the menu uses are accepted and stop here.
            if (!typeAhead(event->text())) {
                QWidget::keyPressEvent(event);  // Escape reaches the barrier, which closes the menu
                return;
            }
        }
        event->accept();
    }
    // Tab does not leave an open menu.
    bool focusNextPrevChild(bool) override { return true; }

private:
    // Searches from the neighbour of the given index in the direction of step, skipping titles,
    // dividers and other disabled rows, then once more from the opposite end. With rows 0 and 2
    // choosable out of three, going down from 2 finds nothing beyond it and wraps to 0. If the
    // starting row is the sole choosable one it is returned again; -1 means there is none.
    int nextChoosable(int from, int step) const {
        for (int i = from + step; i >= 0 && i < m_entries.size(); i += step)
            if (m_entries[i]->isChoosable()) return i;
        // Past the last row: round to the other end.
        for (int i = step > 0 ? 0 : int(m_entries.size()) - 1; i >= 0 && i < m_entries.size(); i += step)
            if (m_entries[i]->isChoosable()) return i;
        return -1;
    }
    // Every change of the current row comes through here, which keeps m_current and the rows' own
    // flags in step: at most one row is marked. The old row must be cleared before m_current
    // changes, because current() looks it up by that index. An index out of range leaves
    // everything as it was.
    void moveTo(int index) {
        if (index < 0 || index >= m_entries.size()) return;
        if (MenuRow* old = current()) old->setCurrent(false);
        m_current = index;
        MenuRow* row = m_entries[index];
        row->setCurrent(true);
        if (m_scroll) m_scroll->ensureWidgetVisible(row, 0, 8);
        // A screen reader reads the row the keyboard is on.
        QAccessibleEvent focus(row, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
    // Letters typed one after another find the next row whose text starts with them.
    bool typeAhead(const QString& typed) {
        // Control characters, such as those of Ctrl combinations, and keys without text are not
        // typed letters; they are declined so the caller can pass them on.
        if (typed.isEmpty() || !typed.at(0).isPrint() || typed.at(0).isSpace()) return false;
        // Tries the letters collected so far plus the new one, and then the new one alone. With
        // Copy, Cut and Delete and Copy current, "c" stays on Copy, "u" makes "cu" and goes to
        // Cut, and "d" finds no "cud" but, taken alone, Delete.
        const QString wanted = m_typed + typed;
        const auto matches = [](const MenuRow* row, const QString& prefix) {
            return row->isChoosable() && row->text().startsWith(prefix, Qt::CaseInsensitive);
        };
        // The current row still matching the longer prefix stays; else the next one that does.
        if (MenuRow* row = current(); row && matches(row, wanted)) {
            m_typed = wanted;
            return true;
        }
        // Falling back to the single letter also lets a repeated key step through rows with the
        // same initial: after "c" on Copy, a second "c" finds no "cc" and moves on to Cut.
        for (const QString& prefix : {wanted, typed}) {
            const int n = int(m_entries.size());
            for (int k = 1; k <= n; ++k) {
                // The remainder wraps the search round the list, and k running up to n brings the
                // starting row in last. With no entries the loop body does not run, so there is no
                // division by zero.
                const int i = (std::max(m_current, 0) + k) % n;
                if (matches(m_entries[i], prefix)) {
                    m_typed = prefix;
                    moveTo(i);
                    return true;
                }
            }
        }
        // Nothing matched, so the next letter starts a fresh prefix. The key still counts as used
        // and is not passed on to the parents.
        m_typed.clear();
        return true;
    }

    AppMenuConstraints m_limits;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rows = nullptr;
    QList<MenuRow*> m_entries;
    int m_current = -1;
    QString m_typed;
};

// Defined down here because it needs the complete MenuCard. The mouse moves the same current row
// as the keyboard, so after pointing at the third row, Down continues with the fourth. The mark
// stays on the row when the pointer leaves.
void MenuRow::enterEvent(QEnterEvent* event) {
    if (m_enabled && m_card) m_card->setCurrent(this);
    QWidget::enterEvent(event);
}

// --- accessibility: the card is a menu, each row an item of it ---------------------------------

class MenuCardAccessible : public QAccessibleWidget {
public:
    explicit MenuCardAccessible(MenuCard* card) : QAccessibleWidget(card, QAccessible::PopupMenu) {}
    // The Qt focus stays on the card while the arrows move the current row, so the row is reported
    // here as the focused child. Without a current row the default answer applies.
    QAccessibleInterface* focusChild() const override {
        auto* card = static_cast<MenuCard*>(widget());
        if (MenuRow* row = card->current()) return QAccessible::queryAccessibleInterface(row);
        return QAccessibleWidget::focusChild();
    }
};

class MenuRowAccessible : public QAccessibleWidget {
public:
    explicit MenuRowAccessible(MenuRow* row) : QAccessibleWidget(row, QAccessible::MenuItem) {}
    MenuRow* row() const { return static_cast<MenuRow*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return row()->text();
        return QAccessibleWidget::text(t);
    }
    // Rows do not hold the Qt focus, so the focused state is taken from the card's current row, in
    // agreement with focusChild() and the focus event sent by moveTo().
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = row()->isChoosable();
        s.focused = row()->isCurrent();
        s.disabled = !row()->isChoosable();
        return s;
    }
    QStringList actionNames() const override {
        return row()->isChoosable() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& name) override {
        if (name == pressAction()) row()->choose();
    }
};

// The class name handed in is ignored: these classes have no Q_OBJECT and would report a base
// class's name, so dynamic_cast tells them apart. Returning null for any other object lets Qt go
// on to its other factories.
QAccessibleInterface* menuAccessibleFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (auto* card = dynamic_cast<MenuCard*>(widget)) return new MenuCardAccessible(card);
    if (auto* row = dynamic_cast<MenuRow*>(widget)) return new MenuRowAccessible(row);
    return nullptr;
}

// Black at alpha 102 (40 percent) on the light look, otherwise white at alpha 0x55, which is a
// third.
QColor descriptionColor() {
    return ClientColors::isLight() ? QColor(0, 0, 0, int(0.40 * 255)) : QColor::fromRgba(0x55FFFFFF);
}

}  // namespace

QColor AppMenuStyle::color() {
    return ClientColors::darkOr(QColor::fromRgba(0xFF1F1F1F));
}

QColor AppMenuStyle::borderColor() {
    return ClientColors::fg(std::min(1.0, AppBorder::opacity() * 2));
}

double AppMenuStyle::borderWidth() {
    return AppBorder::controlWidth();
}

QFont AppMenuStyle::labelFont() {
    QFont f;
    f.setPixelSize(13);
    f.setWeight(QFont::Normal);
    return f;
}

QColor AppMenuStyle::ink() {
    return ClientColors::isLight() ? QColor::fromRgba(0xFF141414) : QColor::fromRgba(0xFFF5F5F5);
}

QColor AppMenuStyle::mutedInk() {
    return descriptionColor();
}

// Opens the menu at the top left corner of position and resumes when it is closed. Nullopt means
// nothing was picked or there was no mounted host; a picked entry without a value gives an
// optional that holds an invalid QVariant. The parameters are taken by value because a coroutine
// outlives the call that started it, and references could dangle across the wait. Nothing after
// the wait touches context or card.
QCoro::Task<std::optional<QVariant>> showAppMenu(QWidget* context, QList<AppMenuEntry> entries, QRect position,
                                                 std::optional<AppMenuConstraints> constraints) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host || !host->isMounted()) co_return std::nullopt;
    // A static initialiser runs a single time, so the factory is installed with the first menu and
    // before its card exists; a screen reader that asks about that card already gets the menu
    // interfaces.
    static const bool accessible = [] {
        QAccessible::installFactory(menuAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    // Opened from the keyboard (the opener shows its focus ring): the first row is the current one.
    const bool fromKeyboard = focus_ring::visible(QApplication::focusWidget());
    auto* card = new MenuCard(entries, constraints.value_or(AppMenuConstraints{}));
    auto* route = new OverlayRoute(host, card);
    OverlayEntryOptions options;
    options.modal = true;
    options.dismissOnBarrierTap = true;
    // A tap on the barrier ends the route just as the loss of the opener does below, so the
    // waiting coroutine resumes in both cases.
    options.onDismiss = [route] { route->close(); };
    options.placement = [position](const QRect& area, QWidget* entry) {
        const QSize size = entry->sizeHint();
        int x = position.left();
        int y = position.top();
        // Kept inside the window: moved left, and above the anchor when there is no room below.
        x = std::clamp(x, area.left() + 8, std::max(area.left() + 8, area.right() - size.width() - 8));
        // In an area whose bottom is 599, a card 200 high at y 500 would end at 700, past the
        // limit of 591, so it moves up to 391. A card taller than the area is pinned 8 pixels
        // below the top instead of starting above it.
        if (y + size.height() > area.bottom() - 8) y = std::max(area.top() + 8, area.bottom() - 8 - size.height());
        return QRect(QPoint(x, y), size);
    };
    host->insert(card, options);
    // A menu belongs to what opened it: when that goes (its row or list
    // rebuilt, its sheet closed), the menu goes too instead of staying over the page.
    QObject::connect(context, &QObject::destroyed, route, [route] { route->close(); });
    if (fromKeyboard) card->selectFirst();
    const std::optional<QVariant> raw = co_await route->result();
    // Two checks: no result at all, and a result that is not a MenuPick, both count as dismissed.
    if (!raw || !raw->canConvert<MenuPick>()) co_return std::nullopt;
    co_return std::optional<QVariant>(raw->value<MenuPick>().value);
}

// Gives the point 4 pixels under the anchor's bottom left corner in the coordinates of the
// overlay's area, or of the window when there is no host. The rectangle has no height; showAppMenu
// reads just its left and top. Without an anchor it is a null rectangle.
QRect menuBelow(QWidget* anchor) {
    OverlayHost* host = anchor ? OverlayHost::of(anchor) : nullptr;
    QWidget* area = host ? host->area() : (anchor ? anchor->window() : nullptr);
    if (!anchor || !area) return {};
    const QPoint bottomLeft = anchor->mapTo(area, QPoint(0, anchor->height()));
    return QRect(bottomLeft + QPoint(0, 4), QSize(anchor->width(), 0));
}

// The first figure follows the anchor's width within bounds, the second is fixed. With
// descriptions an anchor of 200 gives 260 and 300, one of 350 gives 300 and 300; without them 200
// stays 200 and 90 becomes 160.
AppMenuConstraints anchoredMenuConstraints(int anchorWidth, bool withDescriptions) {
    if (withDescriptions) return {std::clamp(anchorWidth, 260, 300), 300};
    return {std::clamp(anchorWidth, 160, 420), 420};
}

// Turns value and label pairs into entries and opens them under the anchor. The anchor is read
// before the wait and not afterwards, so it may be destroyed while the menu is open.
QCoro::Task<std::optional<QVariant>> showAnchoredMenu(QWidget* anchor, QList<QPair<QVariant, QString>> choices,
                                                      AnchoredMenuOptions options) {
    if (!anchor) co_return std::nullopt;
    const bool withDescriptions = !options.descriptions.isEmpty();
    QList<AppMenuEntry> entries;
    for (const auto& [value, label] : choices) {
        AppMenuEntry e;
        e.value = value;
        e.height = 40;
        if (withDescriptions) e.padding = QMargins(14, 8, 14, 8);
        // Descriptions and icons are looked up by the value's string form, so callers must use
        // that same string as the key, and values with equal strings share them. A value without
        // an entry gets an empty description and no icon.
        const QString key = value.toString();
        const bool selected = options.selected && *options.selected == value;
        const QString description = options.descriptions.value(key);
        const auto icon = options.icons.value(key);
        // Everything the row needs is captured by value, so the stored function does not depend on
        // the loop's variables.
        e.build = [label, selected, description, icon] {
            auto* row = new QWidget();
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(12);
            if (icon) {
                // The fixed 18 pixel slot makes the labels of rows with icons start at the same x,
                // whatever the width of each icon.
                auto* slot = new QWidget(row);
                slot->setFixedWidth(18);
                auto* sl = new QVBoxLayout(slot);
                sl->setContentsMargins(0, 0, 0, 0);
                if (QWidget* w = icon()) sl->addWidget(w, 0, Qt::AlignCenter);
                h->addWidget(slot);
            }
            auto* texts = new QVBoxLayout();
            texts->setSpacing(2);
            // Label and description end in an ellipsis after two lines.
            auto* l = new ElidedText(label, AppMenuStyle::labelFont(),
                                     selected ? AppColors::primary() : AppMenuStyle::ink(), 2, 0.0, row);
            l->setObjectName(QStringLiteral("menuLabel"));
            texts->addWidget(l);
            if (!description.isEmpty()) {
                QFont f;
                f.setPixelSize(12);
                auto* d = new ElidedText(description, f, descriptionColor(), 2, 1.3, row);
                d->setObjectName(QStringLiteral("menuDescription"));
                texts->addWidget(d);
            }
            h->addLayout(texts, 1);
            return row;
        };
        entries << e;
    }
    co_return co_await showAppMenu(anchor, entries, menuBelow(anchor), anchoredMenuConstraints(anchor->width(), withDescriptions));
}

// Builds a choosable entry whose value is the key, so the caller recognises the pick by comparing
// strings. One colour serves icon and label alike, and the ordinary ink is used when none is
// given.
AppMenuEntry ctxMenuRow(const QString& label, const QString& key, CtxMenuRowOptions options) {
    AppMenuEntry e;
    e.value = key;
    e.height = 40;
    e.padding = QMargins(14, 0, 14, 0);
    e.build = [label, options] {
        const QColor color = options.color.value_or(AppMenuStyle::ink());
        auto* row = new QWidget();
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        // A named icon takes precedence over a glyph when both are set; with neither, the label
        // starts at the left padding.
        if (!options.iconName.isEmpty()) {
            h->addWidget(new IconsaxIcon(options.iconName, 16, color, row));
        } else if (options.icon) {
            h->addWidget(new AppGlyphIcon(*options.icon, 16, color, row));
        }
        h->addWidget(menuLabel(label, color, row), 1);
        return row;
    };
    return e;
}

AppMenuEntry ctxMenuTitle(const QString& text) {
    AppMenuEntry e;
    // Being disabled keeps the title out of arrow keys, type-ahead and clicks, and it shows no
    // hover tint.
    e.enabled = false;
    e.height = 34;
    e.padding = QMargins(14, 0, 14, 0);
    e.build = [text] {
        auto* l = new QLabel;
        l->setTextFormat(Qt::PlainText);
        l->setText(text);
        l->setObjectName(QStringLiteral("menuTitle"));
        QFont f;
        f.setPixelSize(12);
        l->setFont(f);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, descriptionColor());
        l->setPalette(pal);
        return l;
    };
    return e;
}

AppMenuEntry ctxMenuDivider() {
    AppMenuEntry e;
    e.enabled = false;
    // 9 less the 4 pixels of padding above and below leaves 1 pixel for the line.
    e.height = 9;
    e.padding = QMargins(0, 4, 0, 4);
    e.build = [] { return ui::hairline(QStringLiteral("menuDivider")); };
    return e;
}

// Offers the options with their list index as the value and runs the action of the one picked. The
// list is a by-value parameter, so it is still there when the menu closes and the index can be
// used on it.
QCoro::Task<void> showComposePicker(QWidget* anchor, QList<ComposeOption> options) {
    if (!anchor || !anchor->isVisible() || options.isEmpty()) co_return;
    QList<QPair<QVariant, QString>> choices;
    AnchoredMenuOptions menu;
    for (int i = 0; i < options.size(); ++i) {
        choices.append({QVariant(i), options[i].label});
        // The key is the index as text, matching what showAnchoredMenu makes of QVariant(i). An
        // entry is inserted even for an empty description, so the menu takes the widths for
        // descriptions; the row itself then simply has no second line.
        menu.descriptions.insert(QString::number(i), options[i].description);
        const AppGlyph glyph = options[i].icon;
        menu.icons.insert(QString::number(i), [glyph] { return new AppGlyphIcon(glyph, 18, AppColors::primary()); });
    }
    QPointer<QWidget> guard(anchor);
    const std::optional<QVariant> chosen = co_await showAnchoredMenu(anchor, choices, menu);
    if (!chosen) co_return;
    const int index = chosen->toInt();
    if (index >= 0 && index < options.size() && options[index].action) options[index].action();
}

// The items and the current value arrive by reference but are used up in building the entries,
// before the wait, so the owner may replace them while the menu is open.
QCoro::Task<std::optional<QVariant>> openDropdownMenu(QWidget* anchor, const QList<AppDropdownItem>& items,
                                                      const QVariant& current) {
    QList<AppMenuEntry> entries;
    for (const AppDropdownItem& item : items) {
        AppMenuEntry e;
        e.value = item.value;
        e.height = 40;
        const bool isCurrent = item.value == current;
        // Tells selectFirst() where to start when the menu is opened from the keyboard; the
        // label's colour marks the same item for the eye.
        e.current = isCurrent;
        const QString label = item.label;
        e.build = [label, isCurrent] {
            return menuLabel(label, isCurrent ? AppColors::primary() : AppMenuStyle::ink(), nullptr);
        };
        entries << e;
    }
    co_return co_await showAppMenu(anchor, entries, menuBelow(anchor),
                                   AppMenuConstraints{std::clamp(anchor->width(), 160, 420), 420});
}

// --- AppDropdown -------------------------------------------------------------

namespace {

const AppGlyph kChevron = AppIcons::chevronDown;

QColor chevronColor(bool active, const std::optional<QColor>& enabledColor) {
    if (!active) return ClientColors::fg(0.2);
    if (enabledColor) return *enabledColor;
    return descriptionColor();
}

// A drop-down's item as a screen reader finds it: named by its label, the
// chosen one selected; not on screen (the menu shows the items when open).
kit_accessible::PaintedItems::Item dropdownItem(const QList<AppDropdownItem>& items, int index, const QVariant& current,
                                                bool active) {
    kit_accessible::PaintedItems::Item item;
    // An index outside the list gets a default item instead of a read past the end.
    if (index < 0 || index >= items.size()) return item;
    item.name = items[index].label;
    item.role = QAccessible::ListItem;
    item.pressable = active;
    item.selected = items[index].value == current;
    return item;
}

QStringList dropdownActions() {
    return {QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()};
}

QStringList dropdownKeys() {
    return {QStringLiteral("Space"), QStringLiteral("Return"), QStringLiteral("F4"), QStringLiteral("Alt+Down")};
}

// The keys of a drop-down with the focus: Space, Enter, F4 or Alt+Down
// open its menu; Up and Down (Home, End) choose the previous or next item
// (from none: the first or the last). True when the key was the drop-down's.
bool dropdownKey(QKeyEvent* event, const QList<AppDropdownItem>& items, const QVariant& current,
                 const std::function<void(const QVariant&)>& choose, const std::function<void()>& open) {
    if (items.isEmpty()) return false;
    const int key = event->key();
    const bool alt = event->modifiers() & Qt::AltModifier;
    // These keys come before the modifier check below, as Alt+Down needs its modifier to get
    // through.
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F4 ||
        (alt && key == Qt::Key_Down)) {
        open();
        event->accept();
        return true;
    }
    // Any other modifier leaves the key to someone else, so Ctrl+Home does not change the value.
    // The keypad flag is let through because keypad arrows carry it, as do ordinary arrow keys on
    // macOS.
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    int at = -1;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].value == current) at = i;
    // Unlike the open menu, the closed drop-down does not wrap: with three items, Down on index 2
    // gives min(3, 2) = 2.
    const int last = int(items.size()) - 1;
    int next = -1;
    switch (key) {
    case Qt::Key_Down: next = at < 0 ? 0 : std::min(at + 1, last); break;
    case Qt::Key_Up: next = at < 0 ? last : std::max(at - 1, 0); break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = last; break;
    default: return false;
    }
    // At either end next equals at and the handler is not run for an unchanged value. The key is
    // still accepted, so it does not reach a parent, which might scroll.
    if (next != at) choose(items[next].value);
    event->accept();
    return true;
}

}  // namespace

AppDropdown::AppDropdown(QVariant value, QList<AppDropdownItem> items, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), m_value(std::move(value)), m_items(std::move(items)), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("appDropdown"));
    refresh();
}

// Sets the value without running the change handler; choose() is the path that reports to the
// owner. A value that matches no item makes the hint appear.
void AppDropdown::setValue(const QVariant& value) {
    m_value = value;
    refresh();
}

void AppDropdown::setItems(QList<AppDropdownItem> items) {
    m_items = std::move(items);
    refresh();
    kit_accessible::itemsChanged(this);
}

void AppDropdown::setHint(const QString& hint) {
    m_hint = hint;
    refresh();
}

void AppDropdown::setExpanded(bool expanded) {
    m_expanded = expanded;
    setSizePolicy(expanded ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    refresh();
}

void AppDropdown::setDense(bool dense) {
    m_dense = dense;
    refresh();
}

// The colour affects neither size nor text, so a repaint is enough here where the other setters go
// through refresh().
void AppDropdown::setEnabledIconColor(std::optional<QColor> color) {
    m_iconColor = color;
    update();
}

// A drop-down needs both a change handler and at least one item to work. Cursor, focus, mouse,
// menu and accessibility actions all ask this, so they agree on when it is disabled.
bool AppDropdown::isActive() const {
    return bool(m_onChanged) && !m_items.isEmpty();
}

QString AppDropdown::shownText() const {
    for (const AppDropdownItem& item : m_items) {
        if (item.value == m_value) return item.label;
    }
    return m_hint;
}

// Has to run after any change to value, items, hint or size options, since cursor, focus policy
// and size hint derive from them.
void AppDropdown::refresh() {
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(isActive() ? Qt::TabFocus : Qt::NoFocus);  // a click opens the menu without taking the focus
    // The size hint is measured from the shown text, so the layout must ask for it again when that
    // text changes.
    updateGeometry();
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, shownText());
        QAccessible::updateAccessibility(&changed);
    }
}

// The value is stored before the handler runs, so a handler that reads the drop-down sees the new
// one. Values are not compared: picking the current item again in the menu also runs the handler.
void AppDropdown::choose(const QVariant& value) {
    if (!isActive()) return;
    setValue(value);
    if (m_onChanged) m_onChanged(value);
}

int AppDropdown::accessibleItemCount() const {
    return int(m_items.size());
}

kit_accessible::PaintedItems::Item AppDropdown::accessibleItem(int index) const {
    return dropdownItem(m_items, index, m_value, isActive());
}

void AppDropdown::pressAccessibleItem(int index) {
    if (index >= 0 && index < m_items.size()) choose(m_items[index].value);
}

QStringList AppDropdown::accessibleContainerActions() const {
    return isActive() ? dropdownActions() : QStringList();
}

// Both action names lead to the same menu, so the name is not looked at.
void AppDropdown::doAccessibleContainerAction(const QString&) {
    if (isActive()) platform::runDetached(openMenu());
}

QStringList AppDropdown::accessibleContainerKeys(const QString&) const {
    return dropdownKeys();
}

void AppDropdown::keyPressEvent(QKeyEvent* event) {
    focus_ring::noteKeyboard(this, true);
    if (!dropdownKey(event, m_items, m_value, [this](const QVariant& v) { choose(v); },
                     [this] { platform::runDetached(openMenu()); }))
        QWidget::keyPressEvent(event);
}

void AppDropdown::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusInEvent(event);
}

void AppDropdown::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusOutEvent(event);
}

QSize AppDropdown::sizeHint() const {
    const QFontMetrics fm(AppMenuStyle::labelFont());
    // Text, a 4 pixel gap, the 20 pixel chevron and 2 to spare: a text of 60 asks for 86. Painting
    // takes 24 off again and leaves 62 for it, so both places must change together.
    const int w = fm.horizontalAdvance(shownText()) + 4 + 20 + 2;  // (+2: no elision from rounding)
    return {w, m_dense ? 24 : 48};
}

void AppDropdown::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(AppMenuStyle::labelFont());
    p.setPen(AppMenuStyle::ink());
    const QRect textBox(0, 0, std::max(0, width() - 24), height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(shownText(), Qt::ElideRight, textBox.width()));
    // Centred vertically: the top edge is at (48 - 20) / 2 = 14 at normal height and at 2 when
    // dense.
    IconLibrary::paintTinted(p, QRectF(width() - 20, (height() - 20) / 2.0, 20, 20),
                             IconLibrary::setIconPath(glyphIconName(kChevron)), chevronColor(isActive(), m_iconColor));
    focus_ring::paintIfVisible(p, this, 8);
}

void AppDropdown::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isActive()) return;
    // The lambda gets the widget as a parameter, which is copied into the coroutine's frame. A
    // capture would live in the temporary lambda, which is gone before the menu closes.
    [](AppDropdown* self) -> QCoro::Task<void> { co_await self->openMenu(); }(this);
}

QCoro::Task<void> AppDropdown::openMenu() {
    if (!isActive()) co_return;
    QPointer<AppDropdown> self(this);
    const std::optional<QVariant> chosen = co_await openDropdownMenu(this, m_items, m_value);
    // The drop-down may have been deleted while the menu was open, which also closes the menu and
    // resumes this coroutine, so self is tested before any member is used. choose() checks again
    // that the drop-down is active, as its items may have changed meanwhile.
    if (!self || !chosen) co_return;
    choose(*chosen);
}

// --- AppDropdownFormField ----------------------------------------------------

namespace {

// The field's box: styled as before, with the field's focus ring along it.
class DropdownFieldBox : public QWidget {
public:
    explicit DropdownFieldBox(QWidget* field) : QWidget(field), m_field(field) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QStyleOption option;
        option.initFrom(this);
        QPainter p(this);
        // A QWidget subclass with its own paintEvent gets its style sheet background and border
        // only if it draws this primitive itself.
        style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
        // The focus belongs to the field, not to this box, so the field is the one asked. The
        // field in turn repaints the box whenever its focus changes.
        if (focus_ring::visible(m_field)) focus_ring::paint(p, QRectF(rect()), 12);
    }

private:
    QWidget* m_field;
};

}  // namespace

AppDropdownFormField::AppDropdownFormField(QList<AppDropdownItem> items, AppDropdown::OnChanged onChanged, Options options,
                                           QWidget* parent)
    : QWidget(parent), m_items(std::move(items)), m_onChanged(std::move(onChanged)), m_options(std::move(options)) {
    setObjectName(QStringLiteral("appDropdownFormField"));
    // An initial value wins over a plain value; with neither, the field starts with an invalid
    // QVariant. setOptions() uses the same order, and the two must stay alike.
    m_formValue = m_options.initialValue ? *m_options.initialValue : m_options.value.value_or(QVariant());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label = new QLabel(m_options.label, this);
    m_label->setObjectName(QStringLiteral("fieldLabel"));
    m_box = new DropdownFieldBox(this);
    m_box->setObjectName(QStringLiteral("fieldBox"));
    auto* row = new QHBoxLayout(m_box);
    row->setContentsMargins(14, 12, 14, 12);
    m_content = new QLabel(m_box);
    m_content->setTextFormat(Qt::PlainText);
    m_content->setObjectName(QStringLiteral("fieldContent"));
    m_content->setFont(AppMenuStyle::labelFont());
    // Keeps the box at its height when there is neither a chosen label nor a hint to show.
    m_content->setMinimumHeight(18);
    row->addWidget(m_content, 1);
    row->addWidget(new AppGlyphIcon(kChevron, 20, chevronColor(isActive(), m_options.iconEnabledColor), m_box));
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("fieldError"));
    QPalette pal = m_errorLabel->palette();
    pal.setColor(QPalette::WindowText, ClientColors::danger());
    m_errorLabel->setPalette(pal);
    column->addWidget(m_label);
    column->addWidget(m_box);
    column->addWidget(m_errorLabel);
    refresh();
}

bool AppDropdownFormField::isActive() const {
    return bool(m_onChanged) && !m_items.isEmpty();
}

bool AppDropdownFormField::hasSelection() const {
    for (const AppDropdownItem& item : m_items) {
        if (item.value == m_formValue) return true;
    }
    return false;
}

QString AppDropdownFormField::shownText() const {
    QString shown;
    for (const AppDropdownItem& item : m_items) {
        if (item.value == m_formValue) shown = item.label;
    }
    // An empty label alone does not mean that nothing is chosen: a chosen item whose label is
    // empty is shown empty, and the hint is kept for a value that matches no item.
    if (shown.isEmpty() && !hasSelection()) shown = m_options.hint;
    return shown;
}

void AppDropdownFormField::refresh() {
    const QString shown = shownText();
    m_content->setText(shown);
    setFocusPolicy(isActive() ? Qt::TabFocus : Qt::NoFocus);  // a click opens the menu without taking the focus
    m_box->update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, shown);
        QAccessible::updateAccessibility(&changed);
    }
    m_label->setVisible(!m_options.label.isEmpty());
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Stores the validator's message and shows it under the box; no message means valid, and so does
// having no validator. The message stays until the next validation, which choose() triggers.
bool AppDropdownFormField::validate() {
    m_error = m_options.validator ? m_options.validator(m_formValue) : std::nullopt;
    refresh();
    return !m_error;
}

void AppDropdownFormField::setOptions(Options options) {
    // Both starting values are worked out before the options are moved over, and the field's value
    // changes only if they differ. If the options say "a" and the user picked "b", setting "a"
    // again keeps "b", while setting "c" replaces it.
    const QVariant before = m_options.initialValue ? *m_options.initialValue : m_options.value.value_or(QVariant());
    const QVariant after = options.initialValue ? *options.initialValue : options.value.value_or(QVariant());
    m_options = std::move(options);
    if (before != after) m_formValue = after;  // no change callback
    refresh();
}

void AppDropdownFormField::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isActive()) return;
    [](AppDropdownFormField* self) -> QCoro::Task<void> { co_await self->openMenu(); }(this);
}

QCoro::Task<void> AppDropdownFormField::openMenu() {
    if (!isActive()) co_return;
    QPointer<AppDropdownFormField> self(this);
    // Anchored to the box and not to the whole field, so the menu opens directly under the box, at
    // its width, instead of below the error line.
    const std::optional<QVariant> chosen = co_await openDropdownMenu(m_box, m_items, m_formValue);
    if (!self || !chosen) co_return;
    choose(*chosen);
}

void AppDropdownFormField::choose(const QVariant& value) {
    if (!isActive()) return;
    m_formValue = value;
    // The new value is checked at once only when an error is already on show, so the message goes
    // away as soon as the choice is valid; a field not yet found wrong waits for its owner to
    // validate it.
    if (m_error) validate();
    refresh();
    if (m_onChanged) m_onChanged(value);
}

int AppDropdownFormField::accessibleItemCount() const {
    return int(m_items.size());
}

kit_accessible::PaintedItems::Item AppDropdownFormField::accessibleItem(int index) const {
    return dropdownItem(m_items, index, m_formValue, isActive());
}

void AppDropdownFormField::pressAccessibleItem(int index) {
    if (index >= 0 && index < m_items.size()) choose(m_items[index].value);
}

QString AppDropdownFormField::accessibleContainerName() const {
    // A field without a label is named by the text it shows, so that it does not go unnamed.
    return m_options.label.isEmpty() ? shownText() : m_options.label;
}

QStringList AppDropdownFormField::accessibleContainerActions() const {
    return isActive() ? dropdownActions() : QStringList();
}

void AppDropdownFormField::doAccessibleContainerAction(const QString&) {
    if (isActive()) platform::runDetached(openMenu());
}

QStringList AppDropdownFormField::accessibleContainerKeys(const QString&) const {
    return dropdownKeys();
}

void AppDropdownFormField::keyPressEvent(QKeyEvent* event) {
    focus_ring::noteKeyboard(this, true);
    if (!dropdownKey(event, m_items, m_formValue, [this](const QVariant& v) { choose(v); },
                     [this] { platform::runDetached(openMenu()); }))
        QWidget::keyPressEvent(event);
}

void AppDropdownFormField::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    // The ring is painted by the box, a separate widget, so it needs its own repaint when the
    // field gains the focus.
    m_box->update();
    QWidget::focusInEvent(event);
}

void AppDropdownFormField::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    m_box->update();
    QWidget::focusOutEvent(event);
}
