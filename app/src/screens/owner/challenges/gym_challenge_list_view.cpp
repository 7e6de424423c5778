/*
 * Paints a list of challenge or completion cards in a single widget, without a child widget per
 * row; only the spinners of busy rows are real children. setRows() stores the rows, relayout()
 * wraps their texts and fixes the widget's height, and painting, hit testing, tooltips and
 * accessibility all read that stored layout through rowRect() and partRect(). Text is measured
 * through shared caches, so laying out the list again stays cheap. A press on a painted button
 * reaches the owner through onPress with the row's index and the part.
 */
#include "screens/owner/challenges/gym_challenge_list_view.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/rounded_outline.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "widgets/app_switch.h"
#include "widgets/layout.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>

namespace {

// These sizes are unscaled and go through px() wherever they are used.
constexpr int kListRowGap = 10;
constexpr int kListPadTop = 12;
constexpr int kListPadLeft = 14;
constexpr int kListPadRight = 10;
constexpr int kListButton = 34;
constexpr int kListMinCard = 64;

// Wrapping, painting and shownLines() share this one separator, so the measured width is that of
// the text drawn.
const QString& listJoint() {
    static const QString joint = QStringLiteral("  ·  ");
    return joint;
}
// A part that ends with this text gets the cached picture drawn in its place.
const QString& gemText() {
    static const QString gem = QStringLiteral("💎");
    return gem;
}

// Measuring and painting must use the same fonts, or lines would wrap at one width and be drawn at
// another.
QFont listTitleFont() { return ui::TextStyle::of(14, 700).font(); }
QFont listLineFont() { return ui::TextStyle::of(12, 500).font(); }
QFont listButtonFont() { return ui::TextStyle::of(13, 700).font(); }

// The gem drawn once per size: measuring or drawing a colour emoji decodes its
// picture every time, which a long list cannot afford.
const QPixmap& gemPicture(const QFont& font, qreal dpr) {
    // The result refers to an entry of this hash, so use it before the next call, which may insert
    // and move the entries. The key holds both the pixel and the point size, because a QFont has
    // only one of them set and gives -1 for the other.
    static QHash<QString, QPixmap> pictures;
    const QString key = QString::number(font.pixelSize()) + QLatin1Char('/') + QString::number(font.pointSizeF()) + QLatin1Char('/') +
                        QString::number(dpr);
    auto it = pictures.find(key);
    if (it != pictures.end()) return *it;
    const QFontMetricsF fm(font);
    const int side = int(std::ceil(fm.height()));
    // Sized in device pixels: a side of 16 at a ratio of 2 makes a 32 by 32 picture that still
    // measures 16 when drawn.
    QPixmap picture(QSize(side, side) * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is copied into the hash.
        QPainter p(&picture);
        p.setFont(font);
        p.setPen(ClientColors::textSecondary());
        p.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, gemText());
    }
    return *pictures.insert(key, picture);
}

// The side of the square made in gemPicture(); the two must stay the same formula.
double gemWidth(const QFontMetricsF& fm) { return std::ceil(fm.height()); }

// A text's width in a font, measured once: shaping a text costs far more
// than the lookup, and a list is laid out again at every load and resize
// with mostly the same texts. Keyed by the font, so a new scale or font
// measures afresh; the store is emptied when it grows large.
// (A font's key is long to build: it is kept per font.)
const QString& fontKeyOf(const QFont& font) {
    static QHash<QFont, QString> keys;
    // Emptied before the lookup, so the reference returned is still valid for the caller. It holds
    // only until the next call.
    if (keys.size() > 64) keys.clear();
    const auto it = keys.constFind(font);
    if (it != keys.constEnd()) return *it;
    return *keys.insert(font, font.key());
}

// fm must belong to font: the key knows only the font, so other metrics would store a wrong width
// for everyone.
double measuredWidth(const QString& text, const QFont& font, const QFontMetricsF& fm) {
    static QHash<QString, double> widths;
    if (widths.size() > 20000) widths.clear();
    // The control character keeps the font's key and the text apart, so two different pairs do not
    // run together into one key.
    const QString key = fontKeyOf(font) + QChar(0x1F) + text;
    const auto it = widths.constFind(key);
    if (it != widths.constEnd()) return *it;
    return *widths.insert(key, fm.horizontalAdvance(text));
}

// A part's width: its text, the gem at its end as the picture.
double partWidth(const QString& part, const QFont& font, const QFontMetricsF& fm) {
    // size() counts UTF-16 units, two for this emoji, so the whole character is taken off. "50 💎"
    // measures as "50 " plus the picture's width.
    if (part.endsWith(gemText())) return measuredWidth(part.chopped(gemText().size()), font, fm) + gemWidth(fm);
    return measuredWidth(part, font, fm);
}

// The label and 16 px of padding on each side. trailingWidth() and partRect() both use it, which
// keeps the text clear of the button.
int confirmWidth() {
    const QFont font = listButtonFont();
    return int(std::ceil(measuredWidth(QStringLiteral("Conferma"), font, QFontMetricsF(font)))) + px(32);
}


}  // namespace

GymChallengeListView::GymChallengeListView(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    setObjectName(kind == Kind::challenges ? QStringLiteral("gymChallengeList") : QStringLiteral("gymCompletionList"));
    // Without tracking, Qt sends move events only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// Replaces all rows. Hover and press are reset because their indexes belong to the old rows: a
// press begun before the change must not fire on whatever row now has that index. The layout comes
// before the spinners, which take their place from it.
void GymChallengeListView::setRows(QList<Row> rows) {
    m_rows = std::move(rows);
    m_laidOutWidth = -1;
    m_hover = {-1, Part::none};
    m_pressed = {-1, Part::none};
    relayout();
    placeSpinners();
    update();
    kit_accessible::itemsChanged(this);
}

// The order gives the slots after the card in accessibleItem() and pressAccessibleItem(), which
// both read it from here.
QList<GymChallengeListView::Part> GymChallengeListView::accessibleParts() const {
    if (m_kind == Kind::challenges) return {Part::menu};
    return {Part::reject, Part::confirm};
}

// Each row counts as its card plus its buttons: 2 items for a challenge, 3 for a completion, so 4
// completions give 12.
int GymChallengeListView::accessibleItemCount() const { return rowCount() * int(1 + accessibleParts().size()); }

// Items run row by row, the card first. Among completions, index 7 is row 2, slot 1: the reject
// button of the third card.
kit_accessible::PaintedItems::Item GymChallengeListView::accessibleItem(int index) const {
    const int per = int(1 + accessibleParts().size());
    const int row = index / per;
    const int slot = index % per;
    Item item;
    if (row < 0 || row >= rowCount()) return item;
    const Row& r = m_rows.at(row);
    if (slot == 0) {
        item.name = (QStringList{r.title} + r.parts).join(QStringLiteral(", "));
        item.rect = rowRect(row);
        return item;
    }
    const Part part = accessibleParts().at(slot - 1);
    // Indexed by the number of the Part, so menu, reject and confirm must keep the values 2, 3 and
    // 4.
    static const char* const labels[] = {"", "", "Azioni", "Rifiuta", "Conferma"};
    const QString who = m_kind == Kind::completions && !r.parts.isEmpty() ? r.title + QStringLiteral(", ") + r.parts.first() : r.title;
    item.name = QString::fromLatin1(labels[int(part)]) + QStringLiteral(": ") + who;
    item.role = QAccessible::Button;
    item.rect = partRect(row, part);
    if (item.rect.isEmpty()) item.rect = partRect(row, Part::confirm);  // a busy row: its spinner
    item.pressable = true;
    item.enabled = !r.busy;
    return item;
}

// Splits the index as accessibleItem() does. The card itself and the buttons of a busy row do
// nothing.
void GymChallengeListView::pressAccessibleItem(int index) {
    const int per = int(1 + accessibleParts().size());
    const int row = index / per;
    const int slot = index % per;
    if (row < 0 || row >= rowCount() || slot == 0 || m_rows.at(row).busy) return;
    // Calls a copy, so the function stays alive while it runs even if it replaces onPress.
    if (auto tap = onPress) tap(row, accessibleParts().at(slot - 1));
}

int GymChallengeListView::trailingWidth() const {
    if (m_kind == Kind::challenges) return px(kListButton);
    return px(kListButton) + px(8) + confirmWidth();
}

// The room left beside the controls, with a gap of 10 before them. At a scale of 1, a challenge
// list 400 wide leaves 400 - 14 - 10 - 34 - 10 = 332. The floor of 60 keeps a very narrow list
// from getting a zero or negative width.
int GymChallengeListView::textWidth(int width) const {
    return std::max(px(60), width - px(kListPadLeft) - px(kListPadRight) - trailingWidth() - px(10));
}

// Fills lines from left to right and stores part indexes, not texts. With a room of 332, a joint
// of 20 and parts of 150, 150 and 100, the first two share a line (320) and the third starts a new
// one, since 440 is too wide. A part wider than the room still gets a line, and paintEvent()
// shortens it.
GymChallengeListView::Placed GymChallengeListView::place(const Row& row, int width) const {
    Placed placed;
    const QFont font = listLineFont();
    const QFontMetricsF fm(font);
    const double room = textWidth(width);
    const double joint = measuredWidth(listJoint(), font, fm);
    double used = 0;
    for (int i = 0; i < row.parts.size(); ++i) {
        const double w = partWidth(row.parts.at(i), font, fm);
        if (placed.lines.isEmpty() || used + joint + w > room) {
            placed.lines.append(QList<int>{i});
            used = w;
        } else {
            placed.lines.last().append(i);
            used += joint + w;
        }
    }
    // A row without parts keeps the height of one line.
    const int lines = std::max<int>(1, int(placed.lines.size()));
    const int title = int(std::ceil(QFontMetricsF(listTitleFont()).height()));
    // The top padding serves below as well. With a title 17 high and lines of 15, two lines give
    // 74; one line gives 59, which the minimum raises to 64.
    const int card = px(kListPadTop) + title + px(3) + lines * int(std::ceil(fm.height())) + px(kListPadTop);
    placed.height = std::max(px(kListMinCard), card);
    return placed;
}

void GymChallengeListView::relayout() {
    const int w = width();
    m_placed.clear();
    m_placed.reserve(m_rows.size());
    int top = 0;
    for (const Row& row : std::as_const(m_rows)) {
        Placed p = place(row, w);
        p.top = top;
        top += p.height + px(kListRowGap);
        m_placed.append(std::move(p));
    }
    // Set before the height changes, because setFixedHeight() can bring a resize event, and
    // resizeEvent() would otherwise lay out again.
    m_laidOutWidth = w;
    setFixedHeight(std::max(0, top));
    kit_accessible::itemsChanged(this);
}

// The height the list would need at some other width, without touching the stored layout. It must
// add up as relayout() does, with the gap after the last row included.
int GymChallengeListView::contentHeight(int width) const {
    int total = 0;
    for (const Row& row : m_rows) total += place(row, width).height + px(kListRowGap);
    return total;
}

QRect GymChallengeListView::rowRect(int index) const {
    if (index < 0 || index >= m_placed.size()) return {};
    return QRect(0, m_placed.at(index).top, width(), m_placed.at(index).height);
}

// The one source for where a button is, used to paint, hit and describe it. An empty rectangle
// means that this row does not have the part now.
QRect GymChallengeListView::partRect(int index, Part part) const {
    const QRect card = rowRect(index);
    if (card.isEmpty()) return {};
    const int b = px(kListButton);
    // QRect::right() is the last pixel inside, hence the + 1 below. On a card 400 wide at a scale
    // of 1, right is 389 and the menu runs from 356 to 389, 10 px after the text's end at 346.
    const int right = card.right() - px(kListPadRight);
    const int cy = card.center().y();
    switch (part) {
    case Part::card: return card;
    case Part::menu:
        if (m_kind != Kind::challenges) return {};
        return QRect(right - b + 1, cy - b / 2, b, b);
    case Part::confirm:
        if (m_kind != Kind::completions) return {};
        return QRect(right - confirmWidth() + 1, cy - b / 2, confirmWidth(), b);
    case Part::reject:
        // A busy row loses its reject button but keeps the confirm rectangle, where the spinner
        // goes.
        if (m_kind != Kind::completions || m_rows.at(index).busy) return {};
        return QRect(right - confirmWidth() - px(8) - b + 1, cy - b / 2, b, b);
    case Part::none: return {};
    }
    return {};
}

int GymChallengeListView::indexOf(const QString& id) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id) return i;
    return -1;
}

// Gives the lines as wrapped but with their full texts; the shortening of a long part happens only
// when painting.
QStringList GymChallengeListView::shownLines(int index) const {
    QStringList out;
    if (index < 0 || index >= m_placed.size()) return out;
    for (const QList<int>& line : m_placed.at(index).lines) {
        QStringList parts;
        for (int i : line) parts << m_rows.at(index).parts.at(i);
        out << parts.join(listJoint());
    }
    return out;
}

// Buttons are tried before the card that contains them. The gap between two cards belongs to no
// row and gives -1.
std::pair<int, GymChallengeListView::Part> GymChallengeListView::hit(const QPoint& at) const {
    for (int i = 0; i < m_placed.size(); ++i) {
        if (!rowRect(i).contains(at)) continue;
        for (Part part : {Part::menu, Part::reject, Part::confirm}) {
            const QRect r = partRect(i, part);
            if (!r.isEmpty() && r.contains(at)) {
                // The spinner stands here, so the place counts as plain card and cannot be
                // pressed.
                if (part == Part::confirm && m_rows.at(i).busy) return {i, Part::card};
                return {i, part};
            }
        }
        return {i, Part::card};
    }
    return {-1, Part::none};
}

// Makes the spinners anew from the busy rows. Needs a current layout, so callers run relayout()
// first. The spinners are children of the view, and the QPointers cover one that is already gone.
void GymChallengeListView::placeSpinners() {
    for (const QPointer<KitSpinner>& s : std::as_const(m_spinners))
        if (s) s->deleteLater();
    m_spinners.clear();
    if (m_kind != Kind::completions) return;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!m_rows.at(i).busy) continue;
        auto* spinner = new KitSpinner(18, AppColors::primary(), 2, this);
        spinner->setObjectName(QStringLiteral("gymCompletionSpinner"));
        spinner->setProperty("completionId", m_rows.at(i).id);
        const QRect slot = partRect(i, Part::confirm);
        // Right-aligned within the confirm button's place, 8 px from its edge.
        spinner->move(slot.right() - spinner->sizeHint().width() - px(8), slot.center().y() - spinner->sizeHint().height() / 2);
        spinner->show();
        m_spinners << spinner;
    }
}

void GymChallengeListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the width changes the wrapping; the height is set by relayout() itself and must not
    // start another one.
    if (width() != m_laidOutWidth) {
        relayout();
        placeSpinners();
    }
}

void GymChallengeListView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont titleFont = listTitleFont();
    const QFont lineFont = listLineFont();
    const QFontMetricsF tfm(titleFont);
    const QFontMetricsF lfm(lineFont);
    const double joint = measuredWidth(listJoint(), lineFont, lfm);
    const QPixmap& gem = gemPicture(lineFont, devicePixelRatioF());
    const double room = textWidth(width());
    for (int i = 0; i < m_placed.size(); ++i) {
        const QRect card = rowRect(i);
        // Cards outside the exposed area are skipped, so scrolling a long list paints only what
        // comes into view.
        if (!card.intersects(event->rect())) continue;
        const Row& row = m_rows.at(i);
        // The half pixel puts the 1 px outline on pixel centres, so it is drawn sharp.
        rounded_outline::paint(p, QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), px(14), ClientColors::surface(), AppBorder::color(), 1);
        const double left = card.left() + px(kListPadLeft);
        double y = card.top() + px(kListPadTop);
        p.setFont(titleFont);
        p.setPen(ClientColors::textPrimary());
        p.drawText(QRectF(left, y, room, tfm.height()), Qt::AlignLeft | Qt::AlignVCenter, tfm.elidedText(row.title, Qt::ElideRight, room));
        y += std::ceil(tfm.height()) + px(3);
        p.setFont(lineFont);
        p.setPen(ClientColors::textSecondary());
        const double lineH = std::ceil(lfm.height());
        for (const QList<int>& line : m_placed.at(i).lines) {
            double x = left;
            for (int k = 0; k < line.size(); ++k) {
                if (k > 0) {
                    p.drawText(QRectF(x, y, joint + 1, lineH), Qt::AlignLeft | Qt::AlignVCenter, listJoint());
                    x += joint;
                }
                QString part = row.parts.at(line.at(k));
                const bool withGem = part.endsWith(gemText());
                if (withGem) part.chop(gemText().size());
                // What is left of the line for this part's text, after the parts before it and its
                // own gem.
                const double rest = left + room - x - (withGem ? gemWidth(lfm) : 0);
                const double full = measuredWidth(part, lineFont, lfm);
                const QString shown = full <= rest ? part : lfm.elidedText(part, Qt::ElideRight, std::max(0.0, rest));
                // A shortened text is measured directly and not through the cache, since it
                // changes with the width and would fill the store with one-off entries.
                const double w = full <= rest ? full : lfm.horizontalAdvance(shown);
                p.drawText(QRectF(x, y, w + 1, lineH), Qt::AlignLeft | Qt::AlignVCenter, shown);
                x += w;
                if (withGem) {
                    p.drawPixmap(QPointF(x, y + (lineH - gemWidth(lfm)) / 2), gem);
                    x += gemWidth(lfm);
                }
            }
            y += lineH;
        }
        // The trailing controls.
        if (m_kind == Kind::challenges) {
            const QRect menu = partRect(i, Part::menu);
            if (m_hover == std::pair<int, Part>{i, Part::menu}) {
                p.setPen(Qt::NoPen);
                p.setBrush(ClientColors::fg(0.08));
                p.drawRoundedRect(QRectF(menu), menu.height() / 2.0, menu.height() / 2.0);
            }
            const double s = px(16);
            AppSvgIcon::paintAsset(p, QRectF(menu.center().x() - s / 2 + 0.5, menu.center().y() - s / 2 + 0.5, s, s),
                                   QStringLiteral("three-dots-vertical"), ClientColors::textSecondary());
        } else if (!row.busy) {
            // Busy rows get no painted buttons; their spinner is a child widget and draws itself.
            const QRect reject = partRect(i, Part::reject);
            const bool rejectHover = m_hover == std::pair<int, Part>{i, Part::reject};
            QColor tint = ClientColors::danger();
            tint.setAlphaF(rejectHover ? 0.18f : 0.10f);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawEllipse(QRectF(reject));
            const double s = px(14);
            paintGlyph(p, QRectF(reject.center().x() - s / 2 + 0.5, reject.center().y() - s / 2 + 0.5, s, s), AppIcons::close,
                       ClientColors::danger());
            const QRect confirm = partRect(i, Part::confirm);
            QColor fill = AppColors::primary();
            if (m_hover == std::pair<int, Part>{i, Part::confirm}) fill = fill.lighter(112);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(confirm), confirm.height() / 2.0, confirm.height() / 2.0);
            p.setFont(listButtonFont());
            p.setPen(Qt::white);
            p.drawText(confirm, Qt::AlignCenter, QStringLiteral("Conferma"));
        }
    }
}

void GymChallengeListView::mouseMoveEvent(QMouseEvent* event) {
    const auto now = hit(event->position().toPoint());
    const bool onButton = now.second == Part::menu || now.second == Part::reject || now.second == Part::confirm;
    setCursor(onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repaints only when the pointer enters another part or row, not at each move.
    if (now != m_hover) {
        m_hover = now;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void GymChallengeListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_pressed = hit(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

// A click counts only when press and release hit the same button of the same row, so sliding off a
// button cancels it. m_pressed is cleared before onPress runs, so the handler may call setRows().
void GymChallengeListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const auto at = hit(event->position().toPoint());
    const auto pressed = std::exchange(m_pressed, {-1, Part::none});
    if (at.first < 0 || at != pressed || at.second == Part::card || at.second == Part::none) return;
    if (auto tap = onPress) tap(at.first, at.second);
}

void GymChallengeListView::leaveEvent(QEvent* event) {
    // No move event comes once the pointer is outside, so the last button would stay highlighted.
    m_hover = {-1, Part::none};
    update();
    QWidget::leaveEvent(event);
}

bool GymChallengeListView::event(QEvent* event) {
    // The painted buttons are not widgets and cannot have tooltips of their own, so the text is
    // chosen from the part under the pointer.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto at = hit(help->pos());
        if (at.second == Part::reject) QToolTip::showText(help->globalPos(), QStringLiteral("Rifiuta"), this);
        else if (at.second == Part::menu) QToolTip::showText(help->globalPos(), QStringLiteral("Azioni"), this);
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
