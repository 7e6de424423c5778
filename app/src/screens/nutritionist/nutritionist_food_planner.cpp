/*
 * Builds the weekly food planner: a searchable food list with a trash below it, one day's meal
 * slots beside it, and a form for a new food. The view owns no plan data; it reads the dashboard,
 * hands it each action through callbacks, and is redrawn by the refresh methods when the dashboard
 * calls them. A food travels as JSON under one mime type, from the list through a drag to a slot
 * card or the trash, where the dashboard turns it back into a food. Chip sizes, painting and hit
 * areas share the same measurements and have to change together.
 */
#include "screens/nutritionist/nutritionist_food_planner.h"

#include "screens/nutritionist/nutritionist_fold_grid.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "screens/nutritionist/nutritionist_dashboard_screen.h"
#include "utils/emoji_image_cache.h"
#include "utils/emoji_text_style.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/builder/builder_drag.h"
#include "widgets/focus_ring.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"
#include "widgets/plain_text.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTextOption>
#include <QVBoxLayout>
#include <algorithm>

namespace np = nutri_plan;

namespace {

// The chip's least width. The column is 12 wider (170 against 158), and chipWidth leaves that
// difference free for the scroll bar.
constexpr int kChipWidth = 158;
constexpr int kChipHeight = 38;
constexpr int kChipGap = 4;
constexpr int kFoodColumnWidth = 170;
// The planner's cyan (focused inputs, the form's save button).
const QColor kPlannerCyan(0x06, 0xB6, 0xD4);

// Draws the list's rows with paintFoodChip, the function that also makes the drag picture. The
// list is the delegate's parent, so the plain pointer back to it stays valid for the delegate's
// life.
class FoodChipDelegate : public QStyledItemDelegate {
public:
    FoodChipDelegate(NutriFoodListView* view) : QStyledItemDelegate(view), m_view(view) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const NutriFoodModel* model = m_view->foodModel();
        // The row is checked against the foods before it is used; one outside the list paints
        // nothing.
        if (index.row() < 0 || index.row() >= model->foods().size()) return;
        const np::FoodItem& food = *model->foods().at(index.row());
        p->save();
        // The chip being dragged stays in its place, faded, until mouseMoveEvent clears the id
        // after the drag.
        if (food.id == m_view->draggingId()) p->setOpacity(0.25);
        // The item's height includes the gap below the chip, and the box leaves it out: a 42 high
        // item holds a 38 high chip when px does not scale.
        const QRectF box(option.rect.left(), option.rect.top(), m_view->chipWidth(), option.rect.height() - px(kChipGap));
        paintFoodChip(*p, box, food, model->isPinned(food.id), model->pinnable(), false);
        p->restore();
        // Drawn after restore, so the ring keeps its full strength on a faded chip.
        if (index == m_view->currentIndex() && focus_ring::visible(m_view)) focus_ring::paint(*p, box, px(10));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const NutriFoodModel* model = m_view->foodModel();
        if (index.row() < 0 || index.row() >= model->foods().size()) return QSize(m_view->chipWidth(), px(kChipHeight + kChipGap));
        const np::FoodItem& food = *model->foods().at(index.row());
        // Measured with the same width and pin flag that paint uses. If the two differed, a name
        // could wrap into more lines than its row has room for.
        const qsizetype lines = foodChipNameLines(food, m_view->chipWidth(), model->pinnable()).size();
        return QSize(m_view->chipWidth(), foodChipHeight(int(lines)) + px(kChipGap));
    }

private:
    NutriFoodListView* m_view;
};

QColor plannerAmber() { return ClientColors::amber(); }

// A container that grows with its content: it takes the size its layout
// needs before placing its children, and, when it draws nothing of its own
// (a frame or a card would keep its old bottom edge), on a resize draws only
// the part uncovered (its children stay where they are unless the layout
// moves them).
void growInPlace(QWidget* w, bool drawsNothing) {
    if (!w) return;
    // Compares the exact class, not the inheritance: a plain QWidget is known to paint nothing,
    // while a subclass may draw a frame that has to be repainted at its new edge.
    if (drawsNothing || w->metaObject() == &QWidget::staticMetaObject) w->setAttribute(Qt::WA_StaticContents);
    // Replaces the default constraint alone, so a layout that was given another one keeps it. A
    // second call on the same widget changes nothing more.
    if (QLayout* l = w->layout(); l && l->sizeConstraint() == QLayout::SetDefaultConstraint) l->setSizeConstraint(QLayout::SetMinimumSize);
}

// A control the keyboard reached is brought into the record's view (the
// page scrolls, the control keeps its place when it is already shown).
void showInPage(QWidget* w, QFocusEvent* event) {
    // A click lands on something already in sight, and focus that comes back from a menu or
    // another window should not move the page.
    if (!event->gotFocus() || event->reason() == Qt::MouseFocusReason || event->reason() == Qt::PopupFocusReason ||
        event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // Climbs to the nearest QScrollArea that contains the control. A list is a scroll area of
    // another class (QAbstractScrollArea), so it is not mistaken for the page.
    for (QWidget* up = w->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget() && area->widget()->isAncestorOf(w)) {
            // The whole control (ensureWidgetVisible would show a list's current row only).
            const QRect box(w->mapTo(area->widget(), QPoint(0, 0)), w->size());
            // The margin around the centre is half the control plus 16, capped at half the
            // viewport. A 56 high control gets 44; a 440 high one in a 300 high viewport would
            // want 236 and gets 150, which centres it.
            area->ensureVisible(box.center().x(), box.center().y(), 0, std::min(box.height() / 2 + px(16), area->viewport()->height() / 2));
            return;
        }
}

}  // namespace

// Returns a label without a parent, so the caller has to place it in a layout or give it an owner.
// The pixmap is made in device pixels: size 16 at a ratio of 2 is 32 by 32, drawn in 16 by 16
// coordinates.
QLabel* plannerGlyphMark(const AppGlyph& glyph, const QColor& color, int size) {
    auto* label = new QLabel();
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(px(size), px(size)) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paintGlyph(p, QRectF(0, 0, px(size), px(size)), glyph, color);
    // Painting has to end before the label takes the pixmap, since the painter would otherwise
    // still be active on it.
    p.end();
    label->setPixmap(pm);
    return label;
}

namespace {

// The one font for measuring and for drawing a chip's name; a different font in either place would
// break the wrapping and the row heights.
QFont foodChipNameFont() { return ui::TextStyle::of(11, 600).font(); }

// The room of a chip's name: after the emoji, before the pin and the meal glyph.
qreal foodChipTextWidth(qreal chipWidth, bool pinShown) {
    // Mirrors the steps of paintFoodChip. For a 158 wide chip without a pin the glyphs take 25,
    // leaving 158 - 8 - 26 - 25 = 99 for the name; the pin takes 17 more and leaves 82.
    const qreal glyphs = px(8) + px(13) + px(4) + (pinShown ? px(13) + px(4) : 0);
    return chipWidth - px(8) - px(26) - glyphs;
}

}  // namespace

// Splits a name into the lines a chip shows. Both the row height and the painting come from this
// result, so they agree. A food for which isFree holds shows no pin and gets the wider room even
// when showPin is set.
QStringList foodChipNameLines(const np::FoodItem& food, qreal chipWidth, bool showPin) {
    const QFont font = foodChipNameFont();
    const QFontMetricsF fm(font);
    // Never below 1, so that a very narrow chip still hands the text layout a positive width.
    const qreal room = std::max<qreal>(1, foodChipTextWidth(chipWidth, showPin && !food.isFree()));
    if (fm.horizontalAdvance(food.name) <= room) return {food.name};
    // Three lines at most, broken between words; what the last cannot hold ends in "…".
    constexpr int kMaxLines = 3;
    QTextLayout layout(food.name, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int at = 0;
    // Lays out just the first two lines. What is left from position "at" becomes the third, which
    // is cut with "…" if it is too long: a name needing four lines shows two whole and a shortened
    // third.
    while (lines.size() < kMaxLines - 1) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(room);
        lines << food.name.mid(line.textStart(), line.textLength()).trimmed();
        at = line.textStart() + line.textLength();
    }
    layout.endLayout();
    const QString rest = food.name.mid(at).trimmed();
    if (!rest.isEmpty()) lines << fm.elidedText(rest, Qt::ElideRight, room);
    // Trimming can leave a line with nothing in it, and such a line would make the chip taller for
    // no text.
    lines.removeAll(QString());
    return lines;
}

// One line fits the base height, and each further line adds the font's height. A count of 0 is
// treated as 1, so the chip never gets smaller than its base.
int foodChipHeight(int nameLines) {
    return px(kChipHeight) + std::max(0, nameLines - 1) * QFontMetrics(foodChipNameFont()).height();
}

void paintFoodChip(QPainter& p, const QRectF& box, const np::FoodItem& food, bool pinned, bool showPin, bool dragging) {
    p.setRenderHint(QPainter::Antialiasing);
    const bool free = food.isFree();
    const QColor accent = free ? plannerAmber() : AppColors::primary();
    QPainterPath path;
    // Half a pixel inwards, so that a one pixel border falls on whole pixels instead of blurring
    // over two.
    path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), px(10), px(10));
    QColor fill = dragging ? accent : (free ? plannerAmber() : ClientColors::fg(1));
    fill.setAlphaF(dragging ? 0.22 : (free ? 0.12 : 0.05));
    if (dragging) {
        // Steps outwards in from the widest ring: 6, 4, 2 when px does not scale. Each is faint,
        // but they overlap towards the chip, so the glow grows stronger there. It reaches 6 beyond
        // the box, and the drag picture has to leave that room.
        for (int i = px(6); i > 0; i -= 2) {
            QColor glow = accent;
            glow.setAlphaF(0.05);
            QPainterPath g;
            g.addRoundedRect(box.adjusted(-i, -i, i, i), px(10) + i, px(10) + i);
            p.fillPath(g, glow);
        }
        // The fill is translucent, so a dragged chip gets an opaque ground first; without it the
        // page would show through under the pointer.
        p.fillPath(path, ClientColors::surface());
    }
    p.fillPath(path, fill);
    QColor border = dragging ? accent : (free ? plannerAmber() : ClientColors::fg(1));
    border.setAlphaF(dragging ? 0.8 : (free ? 0.35 : 0.10));
    p.setPen(QPen(border, dragging ? 1.4 : 1.0));
    p.drawPath(path);

    const qreal left = box.left() + px(8);
    emoji_images::drawCentered(p, QRectF(left, box.top(), px(20), box.height()), food.emoji, px(15));

    const qreal glyphSize = px(13);
    qreal right = box.right() - px(8);
    const QRectF trailing(right - glyphSize, box.center().y() - glyphSize / 2, glyphSize, glyphSize);
    QColor trailColor = free ? plannerAmber() : ClientColors::textTertiary();
    if (free) trailColor.setAlphaF(0.6);
    paintGlyph(p, trailing, AppIcons::croissant, trailColor);
    right = trailing.left() - px(4);
    // The same condition as in foodChipNameLines, where the flag passed is showPin && !dragging
    // and isFree is tested inside. If they parted, the name would run under the pin or wrap too
    // early.
    if (showPin && !free && !dragging) {
        const QRectF pinBox(right - glyphSize, box.center().y() - glyphSize / 2, glyphSize, glyphSize);
        paintGlyph(p, pinBox, AppIcons::pin, pinned ? AppColors::primary() : ClientColors::textTertiary());
        right = pinBox.left() - px(4);
    }
    // The name starts 24 after the left edge, past the emoji. The 26 taken from the width covers
    // that start and 2 of slack, and gives the width that foodChipTextWidth calculates.
    const QRectF textBox(left + px(24), box.top() + px(5), right - left - px(26), box.height() - px(10));
    const QFont nameFont = foodChipNameFont();
    p.setFont(nameFont);
    p.setPen(free ? plannerAmber() : ClientColors::textPrimary());
    const QFontMetrics nm(nameFont);
    // The whole name, on two lines where one does not hold it.
    qreal y = textBox.top();
    for (const QString& line : foodChipNameLines(food, box.width(), showPin && !dragging)) {
        // One extra unit of width, so that rounding in the measurement does not clip the last
        // letter.
        p.drawText(QRectF(textBox.left(), y, textBox.width() + 1, nm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += nm.height();
    }
    QFont kcalFont = ui::TextStyle::of(8, 500).font();
    p.setFont(kcalFont);
    p.setPen(ClientColors::textSecondary());
    // The calories take what the name lines left. The height is held at 0 or more, because a box
    // lower than its name would give a negative one.
    p.drawText(QRectF(textBox.left(), y, textBox.width(), std::max<qreal>(0, textBox.bottom() - y)), Qt::AlignLeft | Qt::AlignTop,
               np::kcalLabel(food));
}

// Foods, pins and the pin flag change inside one reset, so the view does not meet a new list with
// old pins. A reset drops the current index and the persistent ones, which is why refreshFoods
// remembers the current food by its id.
void NutriFoodModel::setFoods(QList<np::FoodPtr> foods, QSet<QString> pinned, bool pinnable) {
    beginResetModel();
    m_foods = std::move(foods);
    m_pinned = std::move(pinned);
    m_pinnable = pinnable;
    endResetModel();
}

// A flat list: a valid parent is a chip, and a chip has no children.
int NutriFoodModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_foods.size()); }

// The pointers in the list are followed without a test, so setFoods must not be given a null food.
// The display text is what the list searches when letters are typed. Screen readers also get the
// calories, except for a food for which isFree holds.
QVariant NutriFoodModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_foods.size()) return {};
    const np::FoodItem& f = *m_foods.at(index.row());
    if (role == Qt::DisplayRole) return f.name;
    if (role == Qt::AccessibleTextRole) return f.isFree() ? f.name : f.name + QStringLiteral(", ") + np::fmtNum(f.kcal) + QStringLiteral(" kcal per 100 g");
    if (role == Qt::AccessibleDescriptionRole) return QStringLiteral("Invio per aggiungerlo a un pasto");
    if (role == Qt::UserRole) return f.id;
    return {};
}

NutriFoodListView::NutriFoodListView(NutriFoodModel* model, QWidget* parent) : QListView(parent), m_model(model) {
    setObjectName(QStringLiteral("nutriFoodList"));
    setModel(model);
    // The view is the delegate's parent and frees it; setItemDelegate does not take ownership by
    // itself.
    setItemDelegate(new FoodChipDelegate(this));
    // A name on two lines makes its chip taller; the chips follow the list's width.
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Tab reaches it; a click or a drag leaves the focus where it was (the search field).
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Alimenti"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Chips differ in height, so the list scrolls by pixels. refreshFoods also depends on this
    // when it puts the old scroll position back.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    ui::clearScrollBackground(this);
}

// Empty when no chip is current. value() gives null for a row beyond the foods, so a stale index
// ends in the same answer.
QString NutriFoodListView::currentFoodId() const {
    const QModelIndex current = currentIndex();
    const np::FoodPtr food = current.isValid() ? m_model->foods().value(current.row()) : nullptr;
    return food ? food->id : QString();
}

// An id that is not in the list leaves the current chip unchanged, which refreshFoods relies on
// after a filter has hidden the food.
void NutriFoodListView::setCurrentFood(const QString& foodId) {
    const QList<np::FoodPtr>& foods = m_model->foods();
    for (int i = 0; i < foods.size(); ++i)
        if (foods.at(i)->id == foodId) return setCurrentIndex(m_model->index(i));
}

void NutriFoodListView::keyPressEvent(QKeyEvent* event) {
    // Notes that the keyboard is in use, which is what brings up the focus ring the delegate
    // draws.
    focus_ring::noteKeyboard(this, true);
    const int key = event->key();
    const bool menuKey = key == Qt::Key_Menu || (key == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier));
    if (menuKey || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        const QString id = currentFoodId();
        if (!id.isEmpty() && onMenu) {
            // Scrolled first, because chipRect is in viewport coordinates: measured before the
            // scroll, the menu would open where the chip no longer is.
            scrollTo(currentIndex());
            onMenu(id, chipRect(id));
        }
        // Accepted even without a current chip or a menu, so that Enter or Space does not go on to
        // a widget further up.
        return event->accept();
    }
    // The arrows, Home, End and the pages move the current chip; typed letters find a food.
    QListView::keyPressEvent(event);
    // The delegate draws the ring, so the chips are repainted after the key has moved the current
    // one.
    viewport()->update();
}

void NutriFoodListView::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    // Reached from the keyboard: a chip is current, the first when none is.
    if (!currentIndex().isValid() && m_model->rowCount() > 0) setCurrentIndex(m_model->index(0));
    QListView::focusInEvent(event);
    // After the base handling, the page around the list scrolls to it; this ignores focus that
    // came from the mouse.
    showInPage(this, event);
    viewport()->update();
}

void NutriFoodListView::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QListView::focusOutEvent(event);
    viewport()->update();
}

void NutriFoodListView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu key and Shift+F10 come as key presses (above); this is the right click.
    if (event->reason() != QContextMenuEvent::Mouse) return event->ignore();
    const QModelIndex at = indexAt(event->pos());
    const np::FoodPtr food = at.isValid() ? m_model->foods().value(at.row()) : nullptr;
    if (!food || !onMenu) return event->ignore();
    // The clicked chip becomes current before the menu opens, so mouse and keyboard go on from the
    // same food.
    setCurrentIndex(at);
    onMenu(food->id, chipRect(food->id));
    event->accept();
}

// The chip's place in viewport coordinates, without the gap below it. A food that is not in the
// list gives an empty rectangle. Menu, drag and pin test start from this, so it must match the box
// the delegate paints.
QRect NutriFoodListView::chipRect(const QString& foodId) const {
    const QList<np::FoodPtr>& foods = m_model->foods();
    for (int i = 0; i < foods.size(); ++i)
        if (foods.at(i)->id == foodId) {
            const QRect r = visualRect(m_model->index(i));
            return QRect(r.topLeft(), QSize(chipWidth(), r.height() - px(kChipGap)));
        }
    return {};
}

// A 170 wide list gives 158 and a 400 wide one gives 388; below 170 the chip stays at 158.
int NutriFoodListView::chipWidth() const {
    // The room the column keeps for the scroll bar, however wide the list.
    return std::max(px(kChipWidth), width() - px(kFoodColumnWidth - kChipWidth));
}

QStringList NutriFoodListView::shownNameLines(const QString& foodId) const {
    for (const np::FoodPtr& food : m_model->foods())
        if (food->id == foodId) return foodChipNameLines(*food, chipWidth(), m_model->pinnable());
    return {};
}

// Repeats the pin's place from paintFoodChip and adds 3 on each side, since the glyph alone is a
// small target. In an unscaled 158 wide chip the glyph spans 120 to 133 and the area starts at
// 116, 19 wide. If the glyph moves, this has to move too.
QRect NutriFoodListView::pinRect(const QRect& chip) const {
    const int g = px(13);
    const int right = chip.right() - px(8) - g - px(4);
    return QRect(right - g - px(3), chip.center().y() - g / 2 - px(3), g + px(6), g + px(6));
}

// Just remembers where the press was; drag or click is decided later. The base class is not
// called, so a press does not change the current chip. The index is persistent, so a model reset
// before the release makes it invalid rather than pointing at another food.
void NutriFoodListView::mousePressEvent(QMouseEvent* event) {
    m_pressPos = event->position().toPoint();
    m_pressIndex = indexAt(m_pressPos);
    event->accept();
}

void NutriFoodListView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !m_pressIndex.isValid()) return;
    // Below the platform's drag distance the press is still a click, and the release may toggle
    // the pin.
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) return;
    const int row = m_pressIndex.row();
    // Cleared before the drag starts: later moves cannot start a second one, and the release finds
    // no press to treat as a click.
    m_pressIndex = QPersistentModelIndex();
    if (row < 0 || row >= m_model->foods().size()) return;
    // A copy of the shared pointer, so the food lives on even if the list is replaced while the
    // drag runs.
    const np::FoodPtr food = m_model->foods().at(row);
    const QRect chip = chipRect(food->id);
    const qreal dpr = devicePixelRatioF();
    // Room for the glow around the dragged chip: 8 on each side against the 6 that paintFoodChip
    // paints outside its box.
    const int margin = px(8);
    QPixmap picture(QSize(chip.width() + 2 * margin, chip.height() + 2 * margin) * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    {
        // The painter lives in its own block and is finished before the picture goes to the drag.
        QPainter p(&picture);
        paintFoodChip(p, QRectF(margin, margin, chip.width(), chip.height()), *food, false, false, true);
    }
    m_draggingId = food->id;
    viewport()->update();
    QPointer<NutriFoodListView> self(this);
    // Does not return until the drag is over. The hot spot keeps the chip under the pointer as it
    // was grabbed: a press 20 right and 10 down inside the chip becomes 28, 18 with the margin.
    builder_drag::run(this, food->toJson(), picture, m_pressPos - chip.topLeft() + QPoint(margin, margin), np::kFoodMimeType);
    // The drag handles other events meanwhile, and the list may be destroyed in them; after that
    // no member may be touched.
    if (!self) return;
    m_draggingId.clear();
    viewport()->update();
}

void NutriFoodListView::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = m_pressIndex;
    m_pressIndex = QPersistentModelIndex();
    // A click has to end on the chip where it began. Lists without a pin scope stop here, because
    // togglePinned would have nowhere to store the pin.
    if (!index.isValid() || index != indexAt(event->position().toPoint()) || !m_model->pinnable()) return;
    const np::FoodPtr food = m_model->foods().value(index.row());
    if (!food || food->isFree()) return;
    const QRect chip = chipRect(food->id);
    // The callback comes last: it replaces the foods in the model, so the index and the rectangle
    // taken above no longer hold afterwards.
    if (pinRect(chip).contains(event->position().toPoint()) && onPin) onPin(food->id);
}

void NutriFoodListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Wider or narrower, the chips and the lines of their names change: laid out again at once.
    if (event->size().width() != event->oldSize().width()) doItemsLayout();
}

// The base of the slot cards and the trash. It follows the drag, keeps the hover state for the
// subclasses to draw, and passes a dropped food on through onDrop.
NutriFoodDropArea::NutriFoodDropArea(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

void NutriFoodDropArea::dragEnterEvent(QDragEnterEvent* event) {
    // Tested before the hover is set, so a drag of something else neither lights the area up nor
    // is accepted.
    if (!event->mimeData()->hasFormat(QString::fromLatin1(np::kFoodMimeType))) return event->ignore();
    event->acceptProposedAction();
    m_hover = true;
    hoverChanged();
}

void NutriFoodDropArea::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(QString::fromLatin1(np::kFoodMimeType))) event->acceptProposedAction();
    else event->ignore();
}

void NutriFoodDropArea::dragLeaveEvent(QDragLeaveEvent*) {
    m_hover = false;
    hoverChanged();
}

void NutriFoodDropArea::dropEvent(QDropEvent* event) {
    // Qt sends no leave event when a drag ends in a drop, so the hover has to be cleared here as
    // well or the area would stay lit.
    m_hover = false;
    hoverChanged();
    const std::optional<QJsonObject> payload = builder_drag::payloadOf(event->mimeData(), np::kFoodMimeType);
    // The format can be present and its content still unreadable; the drop is then ignored before
    // it is accepted.
    if (!payload) return event->ignore();
    event->acceptProposedAction();
    if (onDrop) {
        // The drop's own handling (a dialog) runs after Qt's drag loop has ended.
        const QJsonObject food = *payload;
        // This widget is the call's context, so the call is dropped if the widget is destroyed
        // first. onDrop is tested again because it may have been cleared between the drop and the
        // call. The payload is captured as a copy, since the event's data is gone by then.
        QMetaObject::invokeMethod(this, [this, food] {
            if (onDrop) onDrop(food);
        }, Qt::QueuedConnection);
    }
}

NutriTrashZone::NutriTrashZone(QWidget* parent) : NutriFoodDropArea(parent) {
    setObjectName(QStringLiteral("nutriFoodTrash"));
    setFixedHeight(px(56));
}

// Gives the text for painting too, so what is asked here is what the trash shows.
QString NutriTrashZone::shownText() const {
    return hovering() ? QStringLiteral("Rilascia per eliminare") : QStringLiteral("Cestino");
}

void NutriTrashZone::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor danger = ClientColors::danger();
    QColor fill = danger;
    fill.setAlphaF(hovering() ? 0.18 : 0.06);
    QColor border = danger;
    border.setAlphaF(hovering() ? 0.8 : 0.35);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(box, px(12), px(12));
    p.fillPath(path, fill);
    QPen pen(border, 1.2);
    pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.drawPath(path);
    const QFont font = ui::TextStyle::of(11, 700).font();
    const QString text = shownText();
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    const qreal icon = px(16);
    // Centres the icon and the text as one block: for a 40 wide text the block is 16 + 6 + 40 =
    // 62, and it starts 31 left of the middle.
    const qreal startX = box.center().x() - (icon + px(6) + textWidth) / 2;
    paintGlyph(p, QRectF(startX, box.center().y() - icon / 2, icon, icon), AppIcons::trash, danger);
    p.setFont(font);
    p.setPen(danger);
    p.drawText(QRectF(startX + icon + px(6), box.top(), textWidth + px(2), box.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
}

namespace {
// Heights before scaling, shared by sizeHint, rowRect and paintCard, so that the card's height
// matches its rows.
constexpr int kSlotHeader = 36;
constexpr int kSlotRow = 42;
constexpr int kSlotEmpty = 34;
}  // namespace

NutriSlotCard::NutriSlotCard(np::MealSlot slot, QWidget* parent) : NutriFoodDropArea(parent), m_slot(std::move(slot)) {
    // Reads m_slot, not the parameter, which was moved from in the initialiser list.
    setObjectName(QStringLiteral("nutriSlot_") + m_slot.key);
    setMouseTracking(true);
    // The height comes from sizeHint alone, so the layout cannot stretch or squeeze the card; a
    // change in the number of rows has to call updateGeometry.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

// Describes one row to a screen reader as name, amount and calories. The index must be valid,
// since it is not tested here. The row counts as selected just while the card has the focus,
// although m_current is kept after the focus has left.
NutriSlotCard::Item NutriSlotCard::accessibleItem(int index) const {
    Item item;
    const np::AssignedFood& a = m_entries.at(index);
    QString name = a.food ? a.food->name : QString();
    name += QStringLiteral(", ") + a.amountLabel();
    if (a.food && !a.food->isFree()) name += QStringLiteral(", ") + np::fmtNum(a.actualKcal()) + QStringLiteral(" kcal");
    item.name = name;
    item.rect = rowRect(index);
    item.pressable = true;
    item.selected = index == m_current && hasFocus();
    return item;
}

// Removes the entry, as a tap on the row does. An index outside the entries is dropped, because
// the request may come after the list has changed.
void NutriSlotCard::pressAccessibleItem(int index) {
    if (index >= 0 && index < m_entries.size() && onRemove) onRemove(index);
}

QString NutriSlotCard::accessibleContainerName() const {
    const int n = int(m_entries.size());
    if (n == 0) return m_slot.label + QStringLiteral(", nessun alimento");
    return m_slot.label + QStringLiteral(", %1 %2").arg(n).arg(n == 1 ? QStringLiteral("alimento") : QStringLiteral("alimenti"));
}

void NutriSlotCard::keyPressEvent(QKeyEvent* event) {
    focus_ring::noteKeyboard(this, true);
    const int n = int(m_entries.size());
    int next = m_current;
    switch (event->key()) {
    // The keys stop at the ends: with three entries and the last one current, Down gives min(2, 3)
    // = 2 and nothing moves. In an empty card the results mean nothing, and they are thrown away
    // by the n == 0 test below.
    case Qt::Key_Up: next = std::max(0, m_current - 1); break;
    case Qt::Key_Down: next = std::min(n - 1, m_current + 1); break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = n - 1; break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The same as a tap on the row: it goes at once (the entries come back through setEntries).
        if (m_current >= 0 && m_current < n && onRemove) onRemove(m_current);
        return event->accept();
    default: return NutriFoodDropArea::keyPressEvent(event);
    }
    event->accept();
    // The key is already accepted at this point, so an arrow at the end of the list does not
    // scroll the page instead.
    if (n == 0 || next == m_current) return;
    m_current = next;
    update();
    if (QAccessible::isActive()) {
        // The items are announced as changed before the focus event, which names its row by number
        // and so needs the item list to be up to date.
        kit_accessible::itemsChanged(this);
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(m_current);
        QAccessible::updateAccessibility(&focus);
    }
}

void NutriSlotCard::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    // The first focus picks the first row. On later visits the row used before is still current.
    if (m_current < 0 && !m_entries.isEmpty()) m_current = 0;
    NutriFoodDropArea::focusInEvent(event);
    showInPage(this, event);
}

void NutriSlotCard::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    NutriFoodDropArea::focusOutEvent(event);
}

// Replaces the rows, and does nothing when they are equal, so a refresh of the day redraws just
// the cards that changed. Foods are compared by pointer: a new object with the same id counts as a
// change. If the last of three rows is removed while current, m_current goes from 2 to clamp(2,
// -1, 1) = 1.
void NutriSlotCard::setEntries(QList<np::AssignedFood> entries) {
    const auto same = [](const np::AssignedFood& a, const np::AssignedFood& b) {
        return a.food == b.food && a.amount == b.amount && a.unit == b.unit;
    };
    if (std::equal(entries.cbegin(), entries.cend(), m_entries.cbegin(), m_entries.cend(), same)) return;
    const int before = int(m_entries.size());
    m_entries = std::move(entries);
    m_picture = QPixmap();
    // The keyboard stays on the same place (the row after a removed one, the last when it was the last).
    m_current = m_entries.isEmpty() ? -1 : std::clamp(m_current < 0 && hasFocus() ? 0 : m_current, -1, int(m_entries.size()) - 1);
    // The height depends on the number of rows alone, so a changed amount needs a repaint but no
    // new layout.
    if (before != m_entries.size()) updateGeometry();
    kit_accessible::itemsChanged(this);
    update();
}

// The hover colours and words are part of the kept picture, so it is thrown away when a drag
// enters or leaves.
void NutriSlotCard::hoverChanged() {
    m_picture = QPixmap();
    update();
}

void NutriSlotCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_picture = QPixmap();
    NutriFoodDropArea::changeEvent(event);
}

// Unscaled, an empty card is 36 + 34 = 70 high and one with three entries 36 + 3 * 42 + 6 = 168.
// The 6 is the space under the last row.
QSize NutriSlotCard::sizeHint() const {
    const int body = m_entries.isEmpty() ? kSlotEmpty : int(m_entries.size()) * kSlotRow + 6;
    return QSize(px(320), px(kSlotHeader + body));
}

// The minimum height equals the wanted one, so rows are never cut off; just the width may shrink.
QSize NutriSlotCard::minimumSizeHint() const { return QSize(px(220), sizeHint().height()); }

// The one source for where a row is: painting, taps, the focus ring and accessibility use it.
// Unscaled, row 1 starts at 36 + 42 = 78 and is 38 high, which leaves 4 free before the next. An
// index outside the entries gives an empty rectangle.
QRect NutriSlotCard::rowRect(int index) const {
    if (index < 0 || index >= m_entries.size()) return {};
    return QRect(px(8), px(kSlotHeader) + index * px(kSlotRow), width() - px(16), px(kSlotRow) - px(4));
}

QString NutriSlotCard::emptyText() const {
    return hovering() ? QStringLiteral("Rilascia qui ↓") : QStringLiteral("— Trascina un alimento qui");
}

void NutriSlotCard::paintEvent(QPaintEvent*) {
    // The look's ink is part of the picture: a theme change draws it again.
    const QRgb ink = ClientColors::textPrimary().rgba() ^ AppColors::primary().rgba();
    const qreal dpr = devicePixelRatioF();
    // The picture is made again when it was thrown away or when the size, the pixel ratio or the
    // look's colours differ. Otherwise a repaint, for example as the page scrolls, just copies it.
    if (m_picture.isNull() || m_picture.deviceIndependentSize().toSize() != size() || m_picture.devicePixelRatio() != dpr ||
        m_pictureInk != ink) {
        m_picture = QPixmap(size() * dpr);
        m_picture.setDevicePixelRatio(dpr);
        m_picture.fill(Qt::transparent);
        QPainter cache(&m_picture);
        paintCard(cache);
        // The ink is stored with the picture it was drawn in, for the comparison at the next
        // paint.
        m_pictureInk = ink;
    }
    QPainter p(this);
    // The focus ring is drawn over the picture, not into it, so moving through the rows does not
    // draw the card again.
    p.drawPixmap(0, 0, m_picture);
    // The keyboard's row (the card itself without entries), over the kept picture.
    if (focus_ring::visible(this)) {
        if (m_current >= 0 && m_current < m_entries.size()) focus_ring::paint(p, QRectF(rowRect(m_current)), px(9));
        else focus_ring::paint(p, QRectF(rect()), px(12));
    }
}

// Draws the card into the kept picture. What it reads must make that picture invalid when it
// changes, as hover, entries, size and colours do; a new input drawn here without that would go on
// showing its old state.
void NutriSlotCard::paintCard(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::primary();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, px(12), px(12));
    QColor fill = hovering() ? accent : ClientColors::fg(1);
    fill.setAlphaF(hovering() ? 0.10 : 0.03);
    p.fillPath(path, fill);
    QColor border = hovering() ? accent : ClientColors::fg(1);
    border.setAlphaF(hovering() ? 0.8 : 0.09);
    p.setPen(QPen(border, hovering() ? 1.5 : 1));
    p.drawPath(path);

    emoji_images::drawCentered(p, QRectF(px(10), 0, px(22), px(kSlotHeader)), m_slot.emoji, px(14));
    p.setPen(ClientColors::textPrimary());
    p.setFont(ui::TextStyle::of(12.5, 700).font());
    p.drawText(QRectF(px(36), 0, width() - px(120), px(kSlotHeader)), Qt::AlignVCenter | Qt::AlignLeft, m_slot.label);
    if (hovering()) {
        p.setFont(ui::TextStyle::of(11, 700).font());
        p.setPen(accent);
        p.drawText(QRectF(width() - px(110), 0, px(100), px(kSlotHeader)), Qt::AlignVCenter | Qt::AlignRight,
                   QStringLiteral("+ aggiungi"));
    }
    if (m_entries.isEmpty()) {
        p.setFont(ui::TextStyle::of(11.5, 500).font());
        p.setPen(hovering() ? accent : ClientColors::textTertiary());
        p.drawText(QRectF(px(14), px(kSlotHeader) - px(4), width() - px(28), px(kSlotEmpty)), Qt::AlignVCenter | Qt::AlignLeft,
                   emptyText());
        return;
    }
    const QFont nameFont = ui::TextStyle::of(12, 600).font();
    const QFont smallFont = ui::TextStyle::of(10, 500).font();
    const QFont kcalFont = ui::TextStyle::of(12, 700).font();
    const QFontMetrics nameMetrics(nameFont);
    const QColor amber = plannerAmber();
    for (int i = 0; i < m_entries.size(); ++i) {
        const np::AssignedFood& a = m_entries.at(i);
        const QRectF row = rowRect(i);
        // The food may be null. Such an entry is not free, shows no emoji and has an empty name,
        // but it can still be removed.
        const bool free = a.food && a.food->isFree();
        QPainterPath rp;
        rp.addRoundedRect(row, px(9), px(9));
        QColor rowFill = free ? amber : ClientColors::fg(1);
        rowFill.setAlphaF(free ? 0.12 : 0.04);
        p.fillPath(rp, rowFill);
        if (a.food) emoji_images::drawCentered(p, QRectF(row.left() + px(6), row.top(), px(22), row.height()), a.food->emoji, px(14));
        const qreal icon = px(14);
        // A mark, not a button: mouseReleaseEvent takes a tap on the whole row as removal.
        const QRectF remove(row.right() - px(8) - icon, row.center().y() - icon / 2, icon, icon);
        paintGlyph(p, remove, AppIcons::close, ClientColors::textTertiary());
        qreal right = remove.left() - px(8);
        // Rows for free foods leave out the calories and macros, and their name gets that space.
        if (!free) {
            const qreal numbers = px(118);
            const QRectF n(right - numbers, row.top() + px(3), numbers, row.height() - px(6));
            p.setFont(kcalFont);
            p.setPen(ClientColors::textPrimary());
            p.drawText(QRectF(n.left(), n.top(), n.width(), n.height() / 2), Qt::AlignRight | Qt::AlignVCenter,
                       np::fmtNum(a.actualKcal()) + QStringLiteral(" kcal"));
            p.setFont(smallFont);
            p.setPen(ClientColors::textSecondary());
            p.drawText(QRectF(n.left(), n.center().y(), n.width(), n.height() / 2), Qt::AlignRight | Qt::AlignVCenter,
                       QStringLiteral("P%1 · C%2 · F%3").arg(np::fmtNum(a.actualProtein()), np::fmtNum(a.actualCarbs()), np::fmtNum(a.actualFat())));
            right = n.left() - px(8);
        }
        // The name takes what is left between the emoji and the numbers. In an unscaled 320 wide
        // card it runs from 42 to 156, which is 114; without the numbers it reaches 282 and has
        // 240.
        const qreal left = row.left() + px(34);
        const QRectF t(left, row.top() + px(3), right - left, row.height() - px(6));
        p.setFont(nameFont);
        p.setPen(free ? amber : ClientColors::textPrimary());
        p.drawText(QRectF(t.left(), t.top(), t.width(), t.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                   nameMetrics.elidedText(a.food ? a.food->name : QString(), Qt::ElideRight, int(t.width())));
        p.setFont(smallFont);
        p.setPen(ClientColors::textSecondary());
        p.drawText(QRectF(t.left(), t.center().y(), t.width(), t.height() / 2), Qt::AlignLeft | Qt::AlignVCenter, a.amountLabel());
    }
}

void NutriSlotCard::mouseReleaseEvent(QMouseEvent* event) {
    // Other buttons do nothing, so a right click never removes an entry.
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < m_entries.size(); ++i)
        if (rowRect(i).contains(event->position().toPoint())) {
            if (onRemove) onRemove(i);
            // Leaves at once: the callback may already have replaced m_entries through setEntries,
            // and the loop must not go on over the new rows.
            return;
        }
}

NutriCheckRow::NutriCheckRow(QString label, std::optional<np_glyph_t> glyph, bool checked, QWidget* parent)
    : KitPressable(parent), m_label(std::move(label)), m_glyph(glyph), m_checked(checked) {
    setFixedHeight(px(44));
    // Uses the member, since the parameter was moved into it above.
    setAccessibleName(m_label);
    // A press by the user flips the row and then reports it. setChecked alone reports nothing,
    // which lets the dialog's button set the rows without being called back for each one.
    setOnPressed([this] {
        setChecked(!m_checked);
        if (onToggled) onToggled(m_checked);
    });
}

void NutriCheckRow::setChecked(bool checked) {
    if (m_checked == checked) return;
    m_checked = checked;
    update();
    if (QAccessible::isActive()) {
        // The event says that the checked state changed, not what it is now; a screen reader asks
        // the row for the new value.
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

QSize NutriCheckRow::sizeHint() const { return QSize(px(320), px(44)); }

void NutriCheckRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::primary();
    // Inset by 2.5 above and below: a 44 high row draws a 39 high box, while the whole row takes
    // the press.
    const QRectF box = QRectF(rect()).adjusted(0.5, 2.5, -0.5, -2.5);
    QColor fill = m_checked ? accent : ClientColors::fg(1);
    fill.setAlphaF(m_checked ? 0.10 : 0.03);
    QColor border = m_checked ? accent : ClientColors::fg(1);
    border.setAlphaF(m_checked ? 0.7 : 0.10);
    QPainterPath path;
    path.addRoundedRect(box, px(10), px(10));
    p.fillPath(path, fill);
    p.setPen(QPen(border, 1));
    p.drawPath(path);
    const qreal s = px(22);
    const QRectF check(box.left() + px(10), box.center().y() - s / 2, s, s);
    QPainterPath cp;
    cp.addRoundedRect(check.adjusted(1, 1, -1, -1), px(5), px(5));
    if (m_checked) {
        p.fillPath(cp, accent);
        QPen tick(Qt::white, px(2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        // The tick's three points are fractions of the box's side, so it keeps its shape when px
        // changes the size.
        p.drawPolyline(QPolygonF{QPointF(check.left() + s * 0.27, check.top() + s * 0.52),
                                 QPointF(check.left() + s * 0.43, check.top() + s * 0.68),
                                 QPointF(check.left() + s * 0.74, check.top() + s * 0.34)});
    } else {
        p.setPen(QPen(ClientColors::fg(0.35), 1.4));
        p.drawPath(cp);
    }
    // x moves right past what has been drawn. Unscaled, the label starts at 42.5, and at 70.5 when
    // a glyph of 18 and its gap of 10 come first; a row without a glyph leaves no hole.
    qreal x = check.right() + px(10);
    if (m_glyph) {
        const qreal g = px(18);
        paintGlyph(p, QRectF(x, box.center().y() - g / 2, g, g), AppGlyph{QLatin1String(m_glyph->family), m_glyph->code},
                   m_checked ? accent : ClientColors::textSecondary());
        x += g + px(10);
    }
    p.setFont(ui::TextStyle::of(13, 700).font());
    p.setPen(ClientColors::textPrimary());
    p.drawText(QRectF(x, box.top(), box.right() - x - px(8), box.height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
}


// The mark at the end of the category filter: a clear button while a filter is on, and otherwise a
// plain picture that takes neither focus nor keys. It starts as the latter until
// refreshFilterButton says more.
NutriFilterClear::NutriFilterClear(QWidget* parent) : QLabel(parent) {
    kit_accessible::markPressable(this, QStringLiteral("Togli il filtro"));
    setClears(false);
}

// The flag, the focus policy and the accessible press change together. Were one left behind, Tab
// would stop at a mark that does nothing, or a screen reader would offer a press that has no
// effect.
void NutriFilterClear::setClears(bool clears) {
    m_clears = clears;
    setProperty("clears", clears);
    setFocusPolicy(clears ? Qt::TabFocus : Qt::NoFocus);
    kit_accessible::setPressable(this, clears);
}

// Reached from a mouse release through the planner's event filter and from the keys below. Without
// an active filter it does nothing.
void NutriFilterClear::activate() {
    if (!m_clears) return;
    const auto clear = onClear;  // clearing draws the filter again
    if (clear) clear();
}

void NutriFilterClear::paintEvent(QPaintEvent* event) {
    // The label paints its pixmap first, so the ring lies over it.
    QLabel::paintEvent(event);
    if (m_clears && focus_ring::visible(this)) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        focus_ring::paint(p, QRectF(rect()), pxF(8));
    }
}

void NutriFilterClear::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Without a filter to clear, the key is left to the label's own handling and is not swallowed.
    if (m_clears && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        activate();
        return;
    }
    QLabel::keyPressEvent(event);
}

void NutriFilterClear::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QLabel::focusInEvent(event);
    // The ring is drawn in paintEvent, so a change of focus has to ask for a repaint.
    update();
}

void NutriFilterClear::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QLabel::focusOutEvent(event);
    update();
}

// Builds the parts once and fills them with a first refresh; later changes arrive through the
// refresh methods. The dashboard must exist at this point, because the column and the form read
// from it without a test, while the later callbacks do test it.
NutriFoodPlannerView::NutriFoodPlannerView(NutritionistDashboardScreen* dashboard, QWidget* parent)
    : QWidget(parent), m_dashboard(dashboard) {
    setObjectName(QStringLiteral("nutriFoodPlanner"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(10));
    // The title with "Svuota tutto" at its right, or below it where the record is narrow.
    auto* head = new NutriFoldGrid(8);
    head->setObjectName(QStringLiteral("nutriPlannerHead"));
    head->addPart(ui::text(QStringLiteral("Piano Alimenti Settimanale"), ui::TextStyle::of(15, 800, ClientColors::textPrimary())), 1,
                  Qt::AlignLeft | Qt::AlignVCenter);
    auto* clearAll = new AppActionButton(QStringLiteral("Svuota tutto"), [this] {
        if (m_dashboard) m_dashboard->confirmClearAllPlan();
    });
    clearAll->setObjectName(QStringLiteral("nutriPlanClearAll"));
    clearAll->setIcon(AppIcons::trash);
    clearAll->setTone(ClientColors::danger(), AppToneStyle::text);
    clearAll->setMinimumWidth(clearAll->sizeHint().width());  // its words whole, never squeezed
    head->addPart(clearAll, 0, Qt::AlignRight | Qt::AlignVCenter);
    col->addWidget(head);
    QLabel* hint = ui::text(QStringLiteral("Trascina un alimento su un pasto del giorno, oppure sceglilo nella lista e premi Invio. "
                                           "Puoi aggiungere lo stesso alimento più volte."),
                            ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()));
    hint->setWordWrap(true);
    col->addWidget(hint);
    // The foods beside the day, or above it where the record is narrow.
    auto* row = new NutriFoldGrid(12);
    row->setObjectName(QStringLiteral("nutriPlannerRow"));
    QWidget* foods = buildFoodColumn();
    row->addPart(foods, 0, Qt::AlignTop | Qt::AlignLeft);
    row->addPart(buildDayView(), 1, Qt::AlignTop);
    // Folded above the day, the foods take the row's width (their names whole).
    row->setFillsRowAlone(foods);
    col->addWidget(row);
    QLabel* tapHint = ui::text(QStringLiteral("Tocca un alimento nel giorno (o premi Canc) per rimuoverlo."),
                               ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()));
    tapHint->setWordWrap(true);
    col->addWidget(tapHint);
    col->addWidget(buildCustomFoodForm());
    // Has to follow the building of the column, the day and the form: it writes into their fields,
    // labels and list without testing the pointers.
    refresh();
    // A drop makes a slot card taller and the planner with it: only the card,
    // the widgets below it and what the growth uncovers are drawn again, not
    // the food column and the cards above.
    growInPlace(this, true);
    // The slot cards' layout sits inside the day view, so this reaches the day view itself, which
    // grows together with its cards.
    growInPlace(m_slotColumn->parentWidget(), true);
}

QWidget* NutriFoodPlannerView::buildFoodColumn() {
    auto* column = new QWidget();
    column->setFixedWidth(px(kFoodColumnWidth));
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(6));
    FormFieldLook look;
    m_search = formField(QStringLiteral("Cerca alimento…"), m_dashboard->foodSearch(), look);
    m_search->setObjectName(QStringLiteral("nutriFoodSearch"));
    m_search->setAccessibleName(QStringLiteral("Cerca alimento…"));
    m_search->setClearButtonEnabled(true);
    // Tells typing from a refresh. When refreshFoods sets the field to the dashboard's text, the
    // two are equal and the signal ends here; without the test the list would be refreshed a
    // second time from inside its own refresh.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_dashboard && text != m_dashboard->foodSearch()) m_dashboard->setFoodSearch(text);
    });
    col->addWidget(m_search);

    auto* filter = new TintedBox({.fill = ClientColors::fg(0.05), .border = AppBorder::color(), .borderWidth = 1, .radius = 10});
    filter->setObjectName(QStringLiteral("nutriFoodCategoryFilter"));
    filter->setFixedHeight(px(32));
    auto* frow = new QHBoxLayout(filter);
    ui::padding(frow, 10, 0);
    frow->setSpacing(px(6));
    m_filterLabel = ui::text(QString(), ui::TextStyle::of(11.5, 600, ClientColors::textPrimary()));
    m_filterLabel->setObjectName(QStringLiteral("nutriFoodCategoryFilterLabel"));
    frow->addWidget(m_filterLabel, 1);
    m_filterEnd = new NutriFilterClear();
    m_filterEnd->setObjectName(QStringLiteral("nutriFoodCategoryFilterEnd"));
    m_filterEnd->setFixedSize(px(16), px(16));
    // The mark lies inside a box that opens the dialog when tapped. The filter catches the mouse
    // before the box sees it, so that clearing does not open the dialog too.
    m_filterEnd->installEventFilter(this);
    frow->addWidget(m_filterEnd);
    // The callbacks below hold this guarded pointer and test it first, since one may run when the
    // planner has already been replaced.
    QPointer<NutriFoodPlannerView> self(this);
    m_filterEnd->onClear = [self] {
        if (self && self->m_dashboard) self->m_dashboard->setCategoryFilter({});
    };
    filter->setOnTap([self] {
        if (self && self->m_dashboard) self->m_dashboard->pickFoodCategoryFilter();
    });
    // Must stay a TintedBox, because refreshFilterButton casts it back without a check.
    m_filterButton = filter;
    col->addWidget(filter);

    m_model = new NutriFoodModel(this);
    m_list = new NutriFoodListView(m_model);
    m_list->setFixedHeight(px(440));
    m_list->onPin = [self](const QString& id) {
        if (self && self->m_dashboard) self->m_dashboard->togglePinned(id);
    };
    // The list reports an id. The dashboard looks it up through the same call as a drop, and an id
    // it cannot turn into a food opens no menu.
    m_list->onMenu = [self](const QString& id, const QRect& chip) {
        if (!self || !self->m_dashboard) return;
        if (np::FoodPtr food = self->m_dashboard->foodForDrop(QJsonObject{{QStringLiteral("id"), id}}))
            self->m_dashboard->openFoodMenu(food, self->m_list, chip);
    };
    col->addWidget(m_list);
    // Takes the list's place when there is nothing to show; refreshFoods shows one of the two.
    m_noResults = ui::text(QStringLiteral("Nessun risultato"), ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()));
    m_noResults->setObjectName(QStringLiteral("nutriFoodNoResults"));
    m_noResults->setAlignment(Qt::AlignCenter);
    m_noResults->setFixedHeight(px(60));
    col->addWidget(m_noResults);
    m_trash = new NutriTrashZone();
    // The drop only asks: the food goes after the dialog in confirmDeleteFood is confirmed. A
    // payload that gives no food is ignored.
    m_trash->onDrop = [self](const QJsonObject& payload) {
        if (!self || !self->m_dashboard) return;
        if (np::FoodPtr food = self->m_dashboard->foodForDrop(payload)) self->m_dashboard->confirmDeleteFood(food);
    };
    col->addWidget(m_trash);
    return column;
}

QWidget* NutriFoodPlannerView::buildDayView() {
    auto* view = new QWidget();
    view->setObjectName(QStringLiteral("nutriDayView"));
    auto* col = new QVBoxLayout(view);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(8));
    auto* header = new TintedBox({.fill = ClientColors::fg(0.04), .border = AppBorder::color(), .borderWidth = 1, .radius = 12});
    auto* hrow = new QHBoxLayout(header);
    ui::padding(hrow, 8, 6);
    hrow->setSpacing(px(4));
    // Makes the header's small buttons with one size and a tooltip; the action is moved into the
    // button.
    const auto iconButton = [](const AppGlyph& glyph, const QString& tip, const char* name, std::function<void()> act) {
        auto* b = new AppActionIconButton(glyph, std::move(act));
        b->setButtonSize(34);
        b->setToolTip(tip);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPointer<NutriFoodPlannerView> self(this);
    hrow->addWidget(iconButton(AppIcons::arrowBack, QStringLiteral("Giorno precedente"), "nutriDayPrev", [self] {
        // Adding 6 before the remainder steps one day back without going negative: day 0 gives 6,
        // day 3 gives 9 % 7 = 2.
        if (self && self->m_dashboard) self->m_dashboard->setSelectedDay((self->m_dashboard->selectedDay() + 6) % 7);
    }));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    m_dayTitle = ui::text(QString(), ui::TextStyle::of(14, 800, ClientColors::textPrimary()));
    m_dayTitle->setObjectName(QStringLiteral("nutriDayName"));
    m_daySub = ui::text(QString(), ui::TextStyle::of(10.5, 500, ClientColors::textSecondary()));
    m_daySub->setObjectName(QStringLiteral("nutriDayIndex"));
    titles->addWidget(m_dayTitle);
    titles->addWidget(m_daySub);
    hrow->addLayout(titles, 1);
    QList<AppDropdownItem> counts;
    for (int n = 1; n <= 8; ++n)
        counts.append(AppDropdownItem{n, QStringLiteral("%1 %2 oggi").arg(n).arg(n == 1 ? QStringLiteral("pasto") : QStringLiteral("pasti"))});
    // The 5 is a starting value; refreshDay puts in the dashboard's count before the constructor
    // ends.
    m_mealsDropdown = new AppDropdown(5, counts, [self](const QVariant& v) {
        if (self && self->m_dashboard) self->m_dashboard->setCurrentMealsPerDay(v.toInt());
    });
    m_mealsDropdown->setObjectName(QStringLiteral("nutriMealsPerDay"));
    m_mealsDropdown->setDense(true);
    hrow->addWidget(m_mealsDropdown);
    hrow->addWidget(iconButton(AppIcons::copy, QStringLiteral("Copia questo giorno in altri"), "nutriDayCopy", [self] {
        if (self && self->m_dashboard) self->m_dashboard->copyDayToOthers();
    }));
    // Kept as a member because refreshDay starts the tab order of the slot cards from this button.
    m_dayNext = iconButton(AppIcons::arrowForward, QStringLiteral("Giorno successivo"), "nutriDayNext", [self] {
        // After the last day it starts again: day 6 gives 7 % 7 = 0.
        if (self && self->m_dashboard) self->m_dashboard->setSelectedDay((self->m_dashboard->selectedDay() + 1) % 7);
    });
    hrow->addWidget(m_dayNext);
    col->addWidget(header);
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.10);
    auto* totals = new TintedBox({.fill = tint, .border = Qt::transparent, .borderWidth = 0, .radius = 10});
    auto* trow = new QHBoxLayout(totals);
    ui::padding(trow, 12, 7);
    m_totals = ui::text(QString(), ui::TextStyle::of(12, 700, ClientColors::textPrimary()));
    m_totals->setObjectName(QStringLiteral("nutriDayTotals"));
    trow->addWidget(m_totals);
    trow->addStretch();
    m_totalsBar = totals;
    col->addWidget(totals);
    // Left empty here. refreshDay adds the cards, since their number and names depend on the day's
    // meals.
    m_slotColumn = new QVBoxLayout();
    m_slotColumn->setSpacing(px(8));
    col->addLayout(m_slotColumn);
    return view;
}

QList<NutriSlotCard*> NutriFoodPlannerView::slotCards() const { return m_slotCards; }

// Null when the day shows no slot with that key, so the caller has to test the result.
NutriSlotCard* NutriFoodPlannerView::slotCard(const QString& key) const {
    for (NutriSlotCard* c : m_slotCards)
        if (c->slot().key == key) return c;
    return nullptr;
}

// Brings the header, the totals and the slot cards in line with the dashboard's selected day.
// Cards are kept where possible, so that a drop or a removal repaints one card and the focus stays
// where it was.
void NutriFoodPlannerView::refreshDay() {
    if (!m_dashboard) return;
    const int day = m_dashboard->selectedDay();
    m_dayTitle->setText(np::dayName(day));
    // Days are counted from 0 inside and from 1 on the page: day 0 reads "Giorno 1 di 7".
    m_daySub->setText(QStringLiteral("Giorno %1 di 7").arg(day + 1));
    m_mealsDropdown->setValue(m_dashboard->currentMealsPerDay());
    // A day without a plan reads as an empty one, and its cards then show their hint to drag a
    // food.
    const np::DayPlan dayPlan = m_dashboard->weeklyFoodAssignment().value(day);
    const np::DayTotals t = np::totalsOf(dayPlan);
    m_totalsBar->setVisible(t.kcal > 0);
    ui::setRichText(m_totals, QStringLiteral("%1 kcal&nbsp;&nbsp;&nbsp;<span style=\"font-weight:500\">P %2g · C %3g · F %4g</span>")
                          .arg(np::fmtNum(t.kcal), np::fmtNum(t.protein), np::fmtNum(t.carbs), np::fmtNum(t.fat)));
    // The cards stay while the day shows the same slots; only their rows change.
    const QList<np::MealSlot> slots = m_dashboard->currentMealSlots();
    // The sizes are compared first, so the loop never reaches past the end of the cards. After
    // that a different key or label in one place is enough to build the cards again.
    bool same = slots.size() == m_slotCards.size();
    for (int i = 0; same && i < slots.size(); ++i)
        same = slots.at(i).key == m_slotCards.at(i)->slot().key && slots.at(i).label == m_slotCards.at(i)->slot().label;
    if (!same) {
        // The cards are handed to builder_drag::retire one by one; clear() then just forgets the
        // pointers.
        for (NutriSlotCard* c : std::as_const(m_slotCards)) builder_drag::retire(c);
        m_slotCards.clear();
        QPointer<NutriFoodPlannerView> self(this);
        for (const np::MealSlot& slot : slots) {
            auto* card = new NutriSlotCard(slot);
            const QString key = slot.key;
            // The key is fixed for the card's life, but the day is read when the drop arrives: the
            // same card serves the next day too if its slots match, and a captured day would then
            // be the wrong one.
            card->onDrop = [self, key](const QJsonObject& payload) {
                if (!self || !self->m_dashboard) return;
                if (np::FoodPtr food = self->m_dashboard->foodForDrop(payload))
                    self->m_dashboard->dropFood(food, self->m_dashboard->selectedDay(), key);
            };
            // Reads the selected day at the moment of removal, for the same reason as the drop.
            // The index is the row's position in the entries shown.
            card->onRemove = [self, key](int index) {
                if (self && self->m_dashboard) self->m_dashboard->removeEntry(self->m_dashboard->selectedDay(), key, index);
            };
            m_slotColumn->addWidget(card);
            // Tab goes from the day's header through its meals, before the form below (made earlier).
            QWidget::setTabOrder(m_slotCards.isEmpty() ? m_dayNext : m_slotCards.last(), card);
            // Added after the tab order is set, because that step takes last() as the card before
            // this one; the first card follows the header's last button.
            m_slotCards.append(card);
        }
    }
    // Runs for kept and new cards alike. A card whose entries are unchanged returns at once from
    // setEntries.
    for (NutriSlotCard* c : std::as_const(m_slotCards)) c->setEntries(dayPlan.entries(c->slot().key));
}

// Done when the planner is shown, because the constructor runs before the view has been placed in
// its page. Here the containers are passed as possibly drawing something, so just the plain ones
// among them keep their contents on a resize. A second showing finds the work done.
void NutriFoodPlannerView::showEvent(QShowEvent* event) {
    // The containers between the planner and the scroll area's viewport grow
    // with it: each takes its new size before laying its children out (not
    // squeezing them into the old one first, which moves every one of them
    // twice), and draws only what the growth uncovers.
    for (QWidget* w = parentWidget(); w && !qobject_cast<QAbstractScrollArea*>(w->parentWidget()); w = w->parentWidget())
        growInPlace(w, false);
    QWidget::showEvent(event);
}

// The full refresh. Callers that changed just the search or a pin use refreshFoods alone.
void NutriFoodPlannerView::refresh() {
    refreshDay();
    refreshFoods();
    refreshFilterButton();
    refreshCustomFoodForm();
}

// Reloads the list for the present search, filter and pins, and keeps what the user would notice
// losing: the text cursor in the search field, the current chip and the scroll position.
void NutriFoodPlannerView::refreshFoods() {
    if (!m_dashboard) return;
    // Set only when it differs, because setText moves the cursor to the end and would disturb
    // someone typing in the middle of a word.
    if (m_search->text() != m_dashboard->foodSearch()) m_search->setText(m_dashboard->foodSearch());
    const QList<np::FoodPtr> foods = m_dashboard->visibleFoods();
    // Scroll position and current food are read before setFoods, whose reset loses both.
    const int scroll = m_list->verticalScrollBar() ? m_list->verticalScrollBar()->value() : 0;
    const QString current = m_list->currentFoodId();
    m_model->setFoods(foods, m_dashboard->currentPinnedIds(), m_dashboard->pinScopeKey().has_value());
    // The keyboard stays on its food (pinned, it moved up), else on the first.
    if (!current.isEmpty()) m_list->setCurrentFood(current);
    // Gives the keyboard a chip to stand on when its own has gone. Without the focus nothing
    // becomes current; focusInEvent chooses the first chip later.
    if (!m_list->currentIndex().isValid() && m_list->hasFocus() && !foods.isEmpty()) m_list->setCurrentIndex(m_model->index(0));
    // Comes after the current chip is set, because that can scroll the list by itself. If the list
    // has become shorter, the scroll bar limits the value to its range.
    m_list->verticalScrollBar()->setValue(scroll);
    m_list->setVisible(!foods.isEmpty());
    m_noResults->setVisible(foods.isEmpty());
}

// Shows the filter's state on its button: the label, the colours, and a cross in place of the
// arrow when at least one category is chosen.
void NutriFoodPlannerView::refreshFilterButton() {
    if (!m_dashboard) return;
    const QSet<QString>& filter = m_dashboard->categoryFilter();
    m_filterLabel->setText(np::categoryFilterLabel(filter));
    const bool on = !filter.isEmpty();
    QColor accent = AppColors::primary();
    QColor fill = accent;
    fill.setAlphaF(0.12);
    // An unchecked cast that holds because buildFoodColumn stores the TintedBox here.
    auto* box = static_cast<TintedBox*>(m_filterButton);
    box->setLook({.fill = on ? fill : ClientColors::fg(0.05), .border = on ? accent : AppBorder::color(), .borderWidth = 1, .radius = 10});
    ui::TextStyle style = ui::TextStyle::of(11.5, 600, on ? accent : ClientColors::textPrimary());
    style.apply(m_filterLabel);
    const qreal dpr = devicePixelRatioF();
    QPixmap icon(QSize(px(16), px(16)) * dpr);
    icon.setDevicePixelRatio(dpr);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        paintGlyph(p, QRectF(0, 0, px(16), px(16)), on ? AppIcons::close : AppIcons::chevronDown,
                   on ? accent : ClientColors::textSecondary());
    }
    m_filterEnd->setPixmap(icon);
    m_filterEnd->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Makes the mark agree with the icon just drawn: with a cross it clears the filter, and with
    // an arrow it lets the press through to the box, which opens the dialog.
    m_filterEnd->setClears(on);
}

bool NutriFoodPlannerView::eventFilter(QObject* watched, QEvent* event) {
    // The clear mark of an active filter empties it without opening the dialog.
    if (watched == m_filterEnd && event->type() == QEvent::MouseButtonRelease && m_filterEnd->clears()) {
        // The release is consumed whatever the callback does. By the time it returns, the filter
        // is off and the mark no longer counts as a clear button.
        m_filterEnd->activate();
        return true;
    }
    // The press is swallowed too, or the box would see the start of a tap. Without an active
    // filter neither event is stopped, and a tap on the arrow opens the dialog like the rest of
    // the box.
    if (watched == m_filterEnd && event->type() == QEvent::MouseButtonPress && m_filterEnd->clears()) return true;
    return QWidget::eventFilter(watched, event);
}

// Builds the form for a new food. The fields write each change straight into the dashboard's
// CustomFoodInput, so saving passes no values, and text typed earlier is still there when the
// planner is built again.
QWidget* NutriFoodPlannerView::buildCustomFoodForm() {
    auto* panel = new TintedBox({.fill = ClientColors::fg(0.035), .border = AppBorder::color(), .borderWidth = 1, .radius = 16});
    panel->setObjectName(QStringLiteral("nutriCustomFoodForm"));
    auto* col = new QVBoxLayout(panel);
    ui::padding(col, 16, 14);
    col->setSpacing(px(10));
    auto* title = new QHBoxLayout();
    title->setSpacing(px(8));
    title->addWidget(plannerGlyphMark(AppIcons::addCircle, kPlannerCyan, 18));
    title->addWidget(ui::text(QStringLiteral("Aggiungi nuovo alimento"), ui::TextStyle::of(14, 800, ClientColors::textPrimary())));
    title->addStretch();
    col->addLayout(title);
    QLabel* hint = ui::text(QStringLiteral("Inserisci kcal e macros per 100 g. L'alimento sarà salvato in modo permanente."),
                            ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()));
    hint->setWordWrap(true);
    col->addWidget(hint);

    // The fields keep pointers to the members of this object, so it must stay at the same address
    // for as long as they exist; a temporary or a replaced object would leave them writing
    // elsewhere.
    np::CustomFoodInput& in = m_dashboard->customFoodInput();
    FormFieldLook look;
    look.padY = 8;
    const QString focused = formFieldStyle(look) + QStringLiteral(" QLineEdit:focus { border: 1px solid %1; }").arg(kPlannerCyan.name());
    // Makes one field, starts it with the stored text and ties it to its string. The lambda
    // captures by reference and is used within this function alone; the connection below copies
    // the pointer and so may outlive it.
    const auto input = [&](const QString& label, QString* value, const char* name) {
        QLineEdit* e = formField(QString(), *value, look);
        e->setStyleSheet(focused);
        e->setObjectName(QString::fromLatin1(name));
        e->setProperty("caption", label);
        connect(e, &QLineEdit::textChanged, this, [value](const QString& t) { *value = t; });
        // The order of these calls is the order refreshCustomFoodForm expects: name, grams, kcal,
        // protein, carbs, fat. A field added here needs its value at the same place there.
        m_formInputs.append(e);
        return e;
    };
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(px(8));
    nameRow->addWidget(labelledField(QStringLiteral("Nome alimento"), input(QStringLiteral("Nome alimento"), &in.name, "nutriCustomFoodName")), 1);
    auto* emoji = new TintedBox({.fill = ClientColors::fg(0.05), .border = AppBorder::color(), .borderWidth = 1, .radius = 10});
    emoji->setObjectName(QStringLiteral("nutriCustomFoodEmoji"));
    emoji->setFixedSize(px(96), px(44));
    auto* erow = new QHBoxLayout(emoji);
    ui::padding(erow, 12, 0);
    m_emojiLabel = new QLabel();
    m_emojiLabel->setObjectName(QStringLiteral("nutriCustomFoodEmojiText"));
    m_emojiLabel->setFont(emojiTextStyle(20));
    // An emoji the font draws without colours takes the ink of the look.
    QPalette ink = m_emojiLabel->palette();
    ink.setColor(QPalette::WindowText, ClientColors::textPrimary());
    m_emojiLabel->setPalette(ink);
    erow->addWidget(m_emojiLabel);
    erow->addStretch();
    erow->addWidget(plannerGlyphMark(AppIcons::chevronDown, ClientColors::textSecondary(), 14));
    QPointer<NutriFoodPlannerView> self(this);
    emoji->setOnTap([self] {
        if (!self || !self->m_dashboard) return;
        // The dashboard is a parameter, not a capture. A coroutine copies its parameters into its
        // own frame, while captures stay in the lambda object, which is gone after the first wait.
        [](QPointer<NutritionistDashboardScreen> dash) -> QCoro::Task<void> {
            const std::optional<QString> chosen = co_await dash->pickFoodEmoji();
            // Both can fail after the wait: the dashboard may have been destroyed, or the picker
            // closed without a choice, which leaves the emoji as it was.
            if (dash && chosen) dash->setCustomFoodEmoji(*chosen);
        }(self->m_dashboard);
    });
    nameRow->addWidget(emoji, 0, Qt::AlignBottom);
    col->addLayout(nameRow);

    // The rows below fold onto fewer columns where the record is narrow.
    auto* gramsRow = new NutriFoldGrid(12);
    QLineEdit* grams = input(QStringLiteral("Grammi per 1 unità (qty) — opzionale"), &in.grams, "nutriCustomFoodGrams");
    // A hint for on-screen keyboards. It does not check the text, so what is stored can still be
    // something other than digits.
    grams->setInputMethodHints(Qt::ImhDigitsOnly);
    gramsRow->addPart(labelledField(QStringLiteral("Grammi per 1 unità (qty) — opzionale"), grams), 2);
    QLabel* gramsHint = ui::text(QStringLiteral("Usa questo campo se vuoi dosare in \"quantità\" (es. 1 cioccolatino = 20g, 1 pera = 120g). "
                                                "Kcal/macros verranno calcolate in base al peso."),
                                 ui::TextStyle::of(10.5, 500, ClientColors::textSecondary()));
    gramsHint->setWordWrap(true);
    gramsRow->addPart(gramsHint, 3, {}, 140);
    col->addWidget(gramsRow);

    auto* macros = new NutriFoldGrid(8);
    macros->setObjectName(QStringLiteral("nutriCustomFoodMacros"));
    macros->setEvenRows(true);
    // Caption, target string and object name of the four number fields. Their order counts, since
    // each call to input adds to m_formInputs.
    const struct {
        const char* label;
        QString* value;
        const char* name;
    } numbers[] = {{"kcal / 100g", &in.kcal, "nutriCustomFoodKcal"},
                   {"Proteine (g)", &in.protein, "nutriCustomFoodProtein"},
                   {"Carbo (g)", &in.carbs, "nutriCustomFoodCarbs"},
                   {"Grassi (g)", &in.fat, "nutriCustomFoodFat"}};
    for (const auto& n : numbers) {
        QLineEdit* e = input(QString::fromUtf8(n.label), n.value, n.name);
        e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        macros->addPart(labelledField(QString::fromUtf8(n.label), e), 1);
    }
    col->addWidget(macros);

    auto* categoryFold = new NutriFoldGrid(10);
    auto* categoryPick = new QWidget();
    auto* categoryRow = new QHBoxLayout(categoryPick);
    categoryRow->setContentsMargins(0, 0, 0, 0);
    categoryRow->setSpacing(px(10));
    categoryRow->addWidget(ui::text(QStringLiteral("Categoria cibo"), ui::TextStyle::of(12, 600, ClientColors::textPrimary())));
    QList<AppDropdownItem> items;
    // The category serves as both value and label, so what the dropdown returns can be stored as
    // it is.
    for (const QString& c : np::foodCategories()) items.append(AppDropdownItem{c, c});
    m_categoryDropdown = new AppDropdown(in.category, items, [self](const QVariant& v) {
        if (self && self->m_dashboard) self->m_dashboard->setCustomFoodCategory(v.toString());
    });
    m_categoryDropdown->setObjectName(QStringLiteral("nutriCustomFoodCategory"));
    m_categoryDropdown->setDense(true);
    categoryRow->addWidget(m_categoryDropdown);
    categoryRow->addStretch();
    categoryFold->addPart(categoryPick, 1, Qt::AlignVCenter);
    // Passes nothing along: the dashboard already holds the text of each field.
    auto* save = new AppActionButton(QStringLiteral("Salva alimento"), [self] {
        if (self && self->m_dashboard) self->m_dashboard->addCustomFood();
    }, AppActionVariant::primary);
    save->setObjectName(QStringLiteral("nutriCustomFoodSave"));
    save->setTone(kPlannerCyan);
    categoryFold->addPart(save, 0, Qt::AlignRight | Qt::AlignVCenter);
    col->addWidget(categoryFold);
    return panel;
}

// Puts the dashboard's input back into the form, for example after a choice of emoji or when the
// input was changed from outside.
void NutriFoodPlannerView::refreshCustomFoodForm() {
    if (!m_dashboard) return;
    const np::CustomFoodInput& in = m_dashboard->customFoodInput();
    // Must follow the order in which the fields were made, since they are paired by position.
    const QStringList values{in.name, in.grams, in.kcal, in.protein, in.carbs, in.fat};
    // Stops at the shorter of the two lists. A field that already shows its value is left alone,
    // so its cursor does not jump; where the text is set, textChanged writes the same value back
    // and changes nothing.
    for (int i = 0; i < m_formInputs.size() && i < values.size(); ++i)
        if (m_formInputs.at(i)->text() != values.at(i)) m_formInputs.at(i)->setText(values.at(i));
    m_emojiLabel->setText(in.emoji);
    m_categoryDropdown->setValue(in.category);
}
