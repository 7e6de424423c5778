// The products zone: layout by width, the rows of plan and offer cards, and
// the actions of the cards (plan deletion, offer switch, revival, deletion,
// default plans).
#include "screens/owner/products/owner_products_zone.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/rounded_outline.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/community_providers.h"
#include "providers/owner_service_provider.h"
#include "screens/owner/dashboard/owner_dashboard_context.h"
#include "screens/owner/products/owner_products_kit.h"
#include "screens/owner/products/owner_products_rules.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "utils/emoji_text.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_card.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/card_payments/offer_redemptions_sheet.h"
#include "widgets/focus_ring.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"
#include "widgets/view_keys.h"
#include "widgets/plain_text.h"

#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <memory>

// Builds the products zone of the owner dashboard and carries out what its cards ask for. The
// plans and offers sit in one ProductsZoneState kept in the context's zone data; state() refreshes
// it from the bundle, and planCards and offerCards turn it into card values plus a tap closure.
// CarouselRow paints those cards and reports taps by index and part; the closure maps the index
// back to an id and opens an editor or starts a coroutine that calls OwnerService and then reloads
// the dashboard. Closures and coroutines hold a QPointer to the page and test it after a wait,
// before they use the context again.
Q_DECLARE_METATYPE(std::shared_ptr<products::ProductsZoneState>)

namespace products {

namespace {

// Key of the state object in the context's zone data. state() both reads and writes under it, so a
// change here detaches the zone from a state already stored.
const QString kZoneStateKey = QStringLiteral("products.state");
// Card size and gap in design units, put through px() before use. sizeHint, cardRect and the
// first-card division in paintEvent all step by px(kCardW) + px(kGap), so they must keep using the
// same sum or painting and hit testing drift apart.
constexpr int kCardW = 168;
constexpr int kCardH = 196;
constexpr int kGap = 12;

// The colour comes in by value, so the shared constants such as kViolet stay as they are.
QColor zoneAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

std::shared_ptr<OwnerService> ownerServiceOf(OwnerDashboardContext& ctx) { return ctx.container().read(ownerServiceProvider); }

// Up to two lines of text, the second cut with an ellipsis; answers the height used.
double drawLines(QPainter& p, const QRectF& box, const QString& text, const QFont& font, int maxLines) {
    const QFontMetricsF fm(font);
    // The layout only decides where the lines break; the text itself is painted by drawText below,
    // one line at a time at fm.height() steps.
    QTextLayout layout(text, font);
    layout.beginLayout();
    double y = box.top();
    int lines = 0;
    p.setFont(font);
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width has to be set before the line's start and length are read, because it decides
        // how much text the line takes.
        line.setLineWidth(box.width());
        ++lines;
        QString part = text.mid(line.textStart(), line.textLength());
        // On the last permitted line the whole remaining text goes into elidedText, not just the
        // part that fits. The fitting part alone would come back uncut and the reader would not
        // see that words are missing.
        if (lines == maxLines && line.textStart() + line.textLength() < text.size())
            part = fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, box.width());
        p.drawText(QRectF(box.left(), y, box.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, part.trimmed());
        y += fm.height();
    }
    layout.endLayout();
    return y - box.top();
}

void drawPause(QPainter& p, const QRectF& box, const QColor& color) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Both bars are w wide and w apart, centred on the box: the left one starts 1.5 w before the
    // centre, the right one 0.5 w after it. For a 14 by 14 box w is 3.08 and h is 9.8, so the bars
    // cover -4.62 to -1.54 and 1.54 to 4.62 around the centre.
    const double w = box.width() * 0.22, h = box.height() * 0.7;
    const double top = box.center().y() - h / 2;
    p.drawRoundedRect(QRectF(box.center().x() - w * 1.5, top, w, h), w / 3, w / 3);
    p.drawRoundedRect(QRectF(box.center().x() + w * 0.5, top, w, h), w / 3, w / 3);
    p.restore();
}

// The content of an expanded zone: laid out again when its width crosses 600.
class ProductsZoneBody : public QWidget {
public:
    // Fills the column at once with the caller's guess of the width; resizeEvent corrects a wrong
    // guess later. The fill function is kept and may run again, so it has to create new widgets on
    // each call and must not hand over ones it made before.
    ProductsZoneBody(std::function<void(QVBoxLayout*, bool)> fill, bool wide) : m_fill(std::move(fill)), m_wide(wide) {
        setObjectName(QStringLiteral("productsZoneBody"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
        m_fill(m_column, m_wide);
        setProperty("wide", m_wide);
    }
    bool wide() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // Dividing by pxF(1) turns the real width back into design units, so the breakpoint is
        // compared in the same unit as the guess made in _buildProductsZone.
        const bool wide = zoneIsWide(width() / pxF(1));
        if (wide == m_wide || width() <= 0) return;
        // The new mode is stored before the rebuild runs, so further resize events on the same
        // side of the breakpoint return early and queue nothing. If the width crosses back before
        // the timer fires, the queued rebuilds use whatever m_wide holds by then.
        m_wide = wide;
        setProperty("wide", m_wide);
        QPointer<ProductsZoneBody> self(this);
        // The rebuild waits for the next turn of the event loop, because clearing the column here
        // would remove child widgets while Qt is still in the middle of resizing them.
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            // The old content goes first; filling without clearing would put a second set of rows
            // below the first.
            ui::clear(self->m_column);
            self->m_fill(self->m_column, self->m_wide);
        });
    }

private:
    std::function<void(QVBoxLayout*, bool)> m_fill;
    bool m_wide;
    QVBoxLayout* m_column;
};

// A row of cards in a horizontal scroll area 196 high; `title` names the list for a screen reader.
QWidget* cardRow(QList<CarouselCard> cards, CarouselRow::OnTap onTap, const QString& name, const QString& title) {
    auto* scroll = new QScrollArea();
    scroll->setObjectName(name + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);  // the row inside takes the focus, not its frame
    // The row fixes its own size in setCards. Letting the area resize it would work against that
    // size, and the area scrolls exactly because the row may be wider than the viewport.
    scroll->setWidgetResizable(false);
    ui::clearScrollBackground(scroll);
    styleThinScrollBars(scroll);
    auto* row = new CarouselRow(std::move(cards), std::move(onTap));
    // The row itself carries the plain name, the scroll area the same name with "Scroll".
    // _updateProductsZone finds the rows by this name, so renaming it here makes the in-place
    // update fail.
    row->setObjectName(name);
    row->setAccessibleName(title);
    scroll->setWidget(row);
    // The area fills the row it is given: the row paints its cards on the zone's own background.
    row->setAutoFillBackground(false);
    // The vertical bar is switched off, so the area must be at least as high as the cards or their
    // lower edge could not be reached. The 10 units on top leave space under the cards for the
    // horizontal bar.
    scroll->setFixedHeight(px(kCardH) + px(10));
    return scroll;
}

// The closing card of a row. It has no entry in the id lists of planCards and offerCards, and the
// closures recognise it by its index lying past the end of those lists, so it must stay the last
// card.
CarouselCard addCard(const QString& label) {
    CarouselCard c;
    c.kind = CarouselCard::Kind::add;
    c.id = QStringLiteral("__add__");
    c.title = label;
    return c;
}

}  // namespace

// --- state -----------------------------------------------------------------------------------

ProductsZoneState& state(OwnerDashboardContext& ctx) {
    // The state lives in the context's map and not in a widget, so it survives rebuilds of the
    // zone. The map's shared pointer keeps the returned reference alive.
    QVariantMap& data = ctx.zoneData();
    std::shared_ptr<ProductsZoneState> s = data.value(kZoneStateKey).value<std::shared_ptr<ProductsZoneState>>();
    if (!s) {
        s = std::make_shared<ProductsZoneState>();
        data.insert(kZoneStateKey, QVariant::fromValue(s));
    }
    const OwnerDashboardBundle& bundle = ctx.bundle();
    // The working list is replaced only when the bundle differs from the one last taken over. That
    // keeps local edits alive between loads: _toggleOffer flips "is_active" in the working copy
    // and refreshes the layout, and a plain copy on each call would undo the flip before the
    // server has answered.
    if (s->seenPlans != bundle.plans) {
        s->seenPlans = bundle.plans;
        s->plans = bundle.plans;
    }
    // Offers are compared apart from plans, so a load that changes just the plans does not
    // overwrite an offer edit still waiting for its answer.
    if (s->seenOffers != bundle.offers) {
        s->seenOffers = bundle.offers;
        s->offers = bundle.offers;
    }
    return *s;
}

// Answers a pointer into the working list, or null when the id is gone. A later state() call may
// replace that list, so the pointer must not be kept across a wait; _deletePlan takes its plan by
// value for this reason.
QJsonObject* planById(OwnerDashboardContext& ctx, const QString& id) {
    for (QJsonObject& p : state(ctx).plans)
        if (json::textOf(p.value(QLatin1String("id"))) == id) return &p;
    return nullptr;
}

// The pointer is writable: _toggleOffer edits the working copy through it. The same limit on its
// lifetime holds as for planById, which is why that coroutine looks the offer up again after its
// request.
QJsonObject* offerById(OwnerDashboardContext& ctx, const QString& id) {
    for (QJsonObject& o : state(ctx).offers)
        if (json::textOf(o.value(QLatin1String("id"))) == id) return &o;
    return nullptr;
}

// --- card values ------------------------------------------------------------------------------

QStringList sharedGymNames(const QJsonObject& item) {
    // A missing "gym_names", or one that is not an array, reads as an empty array and so gives no
    // names; the item then counts as belonging to a single gym.
    QStringList names;
    for (const QJsonValue& v : item.value(QLatin1String("gym_names")).toArray()) names.append(json::textOf(v));
    return names;
}

// This decides which question the deletions ask: with two or more names the owner chooses between
// this gym and all of them, with fewer a plain confirmation is shown.
bool isSharedAcrossGyms(const QJsonObject& item) { return sharedGymNames(item).size() >= 2; }

// Empty below two names, which paintEvent takes as "no second pill". Three names give "3", unless
// "all_gyms" is true, when the text is "Tutte" whatever the count.
QString sharedPillText(const QJsonObject& item) {
    const QStringList names = sharedGymNames(item);
    if (names.size() < 2) return QString();
    return item.value(QLatin1String("all_gyms")).toBool(false) ? QStringLiteral("Tutte") : QString::number(names.size());
}

// Copies the texts worked out by planCardValues into the card. The action fields are not filled,
// since partRect gives a plan no action button; an inactive plan stays in the row, dimmed to 0.55.
CarouselCard planCard(const QJsonObject& plan, std::optional<int> defaultVat, bool pricesIncludeVat) {
    const PlanCardValues v = planCardValues(plan, defaultVat, pricesIncludeVat);
    CarouselCard c;
    c.kind = CarouselCard::Kind::plan;
    c.id = json::textOf(plan.value(QLatin1String("id")));
    c.pill = v.active ? QStringLiteral("Attivo") : QStringLiteral("Disattivo");
    c.pillColor = v.active ? kGreen : kGrey;
    c.sharedPill = sharedPillText(plan);
    c.sharedTip = sharedGymNames(plan).join(QStringLiteral(", "));
    c.title = v.name;
    c.amount = v.amountText;
    c.suffix = v.suffix;
    c.vatLine = v.vatLine;
    c.accessLine = v.accessText;
    c.subscribers = v.subscribersText;
    c.opacity = v.active ? 1.0 : 0.55;
    return c;
}

// Label, colour and pause flag come from offerCardState. Whether a request is running is not known
// here: offerCards sets actionBusy afterwards from the state.
CarouselCard offerCard(const QJsonObject& offer) {
    const OfferCardState s = offerCardState(offer);
    CarouselCard c;
    c.kind = CarouselCard::Kind::offer;
    c.id = json::textOf(offer.value(QLatin1String("id")));
    c.pill = s.pillLabel;
    c.pillColor = s.pillColor;
    c.sharedPill = sharedPillText(offer);
    c.sharedTip = sharedGymNames(offer).join(QStringLiteral(", "));
    c.title = offer.value(QLatin1String("title")).toString();
    c.amount = offerDiscountLabel(offer);
    c.action = s.actionLabel;
    c.actionColor = s.actionColor;
    c.actionPauses = s.actionPauses;
    return c;
}

// --- the painted row ---------------------------------------------------------------------------

CarouselRow::CarouselRow(QList<CarouselCard> cards, OnTap onTap, QWidget* parent) : QWidget(parent) {
    setMouseTracking(false);
    setCards(std::move(cards), std::move(onTap));
}

// Serves both the constructor and the in-place update of a row already on screen. Cards and
// closure are replaced together because the closure resolves indexes against the ids of exactly
// these cards.
void CarouselRow::setCards(QList<CarouselCard> cards, OnTap onTap) {
    m_cards = std::move(cards);
    m_onTap = std::move(onTap);
    const int n = int(m_cards.size());
    // Keeps the keyboard's place when the list changes and pulls it back when the list gets
    // shorter: with card 4 current and three new cards it becomes 2. For an empty list the upper
    // bound is max(0, -1), so the index is 0 and the clamp range stays valid.
    m_current = std::clamp(m_current, 0, std::max(0, n - 1));
    // sizeHint counts m_cards, so this must come after the new cards are stored. The fixed size is
    // also what gives the scroll area its range.
    setFixedSize(sizeHint());
    if (m_onTap) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
    // A row without cards or without a closure has nothing to press, so it leaves the tab order.
    setFocusPolicy(m_onTap && n > 0 ? Qt::StrongFocus : Qt::NoFocus);
    setProperty("cardCount", n);
    update();
    kit_accessible::itemsChanged(this);
}

QString CarouselRow::partName(int index, Part part) const {
    // An empty name doubles as "there is no such part here": accessibleParts drops what has no
    // name. A null rectangle counts as missing too, so an add card has neither a trash nor a
    // redemptions entry.
    if (index < 0 || index >= m_cards.size() || partRect(index, part).isNull()) return QString();
    const CarouselCard& c = m_cards.at(index);
    switch (part) {
    case Part::card: {
        if (c.kind == CarouselCard::Kind::add) return c.title;
        QStringList said{c.title};
        // Amount and suffix are painted as two pieces but read out as one; simplified() removes
        // doubled and outer spaces from the joined text.
        if (!c.amount.isEmpty()) said << QString(c.amount + c.suffix).simplified();
        if (!c.pill.isEmpty()) said << c.pill;
        if (!c.subscribers.isEmpty()) said << c.subscribers;
        return said.join(QStringLiteral(", "));
    }
    case Part::trash: return QStringLiteral("Elimina ") + c.title;
    case Part::redemptions: return QStringLiteral("Utilizzi di ") + c.title;
    case Part::action: return c.action.isEmpty() ? QString() : c.action + QStringLiteral(": ") + c.title;
    }
    return QString();
}

// Flattens cards and parts into the one numbering a screen reader uses. Two plans and the add card
// give five entries: card and trash of the first, card and trash of the second, then the add card,
// so index 3 is the second plan's trash. accessibleItem and pressAccessibleItem both rely on this
// order.
QList<std::pair<int, CarouselRow::Part>> CarouselRow::accessibleParts() const {
    QList<std::pair<int, Part>> out;
    for (int i = 0; i < m_cards.size(); ++i)
        for (Part part : {Part::card, Part::redemptions, Part::trash, Part::action})
            if (!partName(i, part).isEmpty()) out.append({i, part});
    return out;
}

int CarouselRow::accessibleItemCount() const { return int(accessibleParts().size()); }

kit_accessible::PaintedItems::Item CarouselRow::accessibleItem(int index) const {
    Item item;
    const QList<std::pair<int, Part>> parts = accessibleParts();
    if (index < 0 || index >= parts.size()) return item;
    const auto [card, part] = parts.at(index);
    item.name = partName(card, part);
    item.rect = partRect(card, part);
    item.role = QAccessible::Button;
    // A busy action is still listed but cannot be pressed, in line with the check in tap().
    item.pressable = bool(m_onTap) && !(part == Part::action && m_cards.at(card).actionBusy);
    item.selected = part == Part::card && card == m_current && hasFocus();
    return item;
}

// The list is worked out again at the press, so an index left over from a longer row is refused by
// the range check. An index still in range means whatever part stands there now.
void CarouselRow::pressAccessibleItem(int index) {
    const QList<std::pair<int, Part>> parts = accessibleParts();
    if (index < 0 || index >= parts.size()) return;
    tap(parts.at(index).first, parts.at(index).second);
}

void CarouselRow::tap(int index, Part part) {
    if (!m_onTap || index < 0 || index >= m_cards.size()) return;
    if (part == Part::action && m_cards.at(index).actionBusy) return;
    // The closure is copied because the call may delete this row and m_onTap with it; running the
    // member itself would destroy the function while it executes. For the same reason nothing of
    // the row may be touched after the call.
    auto onTap = m_onTap;
    onTap(index, part);  // may rebuild the page (and delete this row)
}

// The index is clamped, so the arrow keys stop at the first and last card and do not wrap around.
void CarouselRow::setCurrent(int index) {
    m_current = std::clamp(index, 0, std::max(0, int(m_cards.size()) - 1));
    // The card in hand in view: the scroll area around the row follows it.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            // Only the nearest scroll area above the row is moved. The point made visible is the
            // card's centre with half its width plus 4 units as margin, 88 units for a 168 unit
            // card, so the whole card and a sliver beside it come into view.
            const QRect r = cardRect(m_current);
            scroll->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + px(4), 0);
            break;
        }
    update();
    kit_accessible::itemsChanged(this);
}

void CarouselRow::keyPressEvent(QKeyEvent* event) {
    focus_ring::noteKeyboard(this, true);
    switch (event->key()) {
    case Qt::Key_Left: setCurrent(m_current - 1); return;
    case Qt::Key_Right: setCurrent(m_current + 1); return;
    case Qt::Key_Home: setCurrent(0); return;
    case Qt::Key_End: setCurrent(int(m_cards.size()) - 1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: tap(m_current, Part::card); return;
    case Qt::Key_Space:
        // Space uses the action button where the card has one, as offers do, and opens the card
        // otherwise. Auto-repeat is ignored, so holding the key does not start the switch again
        // and again.
        if (!event->isAutoRepeat()) tap(m_current, partRect(m_current, Part::action).isNull() ? Part::card : Part::action);
        return;
    case Qt::Key_Delete:
        // The add card has no trash rectangle, so Delete does nothing on it.
        if (!partRect(m_current, Part::trash).isNull()) tap(m_current, Part::trash);
        return;
    // Other keys go to the base class, so a parent can still handle them.
    default: QWidget::keyPressEvent(event);
    }
}

void CarouselRow::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusInEvent(event);
    // Arriving by Tab scrolls the current card into view. Other reasons, a mouse click among them,
    // leave the scroll position alone, as the row would otherwise move under the pointer between
    // press and release.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) setCurrent(m_current);
}

void CarouselRow::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusOutEvent(event);
    update();
}

QSize CarouselRow::sizeHint() const {
    const int n = int(m_cards.size());
    // One gap fewer than cards: three cards at a scale of 1 need 3 * 168 + 2 * 12 = 528 by 196.
    // Without cards the max() keeps the gap count from going negative and the width is 0.
    return QSize(n * px(kCardW) + std::max(0, n - 1) * px(kGap), px(kCardH));
}

QRect CarouselRow::cardRect(int index) const {
    // The null rectangle for an index out of range is what partRect, and through it partName, take
    // as "no such card".
    if (index < 0 || index >= m_cards.size()) return QRect();
    return QRect(index * (px(kCardW) + px(kGap)), 0, px(kCardW), px(kCardH));
}

int CarouselRow::indexOf(const QString& id) const {
    for (int i = 0; i < m_cards.size(); ++i)
        if (m_cards.at(i).id == id) return i;
    return -1;
}

// The one source of the cards' inner geometry: painting, mouse hits, keyboard and screen reader
// all ask here, so moving a part in this method moves it for all four. A null rectangle means the
// kind of card has no such part.
QRect CarouselRow::partRect(int index, Part part) const {
    const QRect card = cardRect(index);
    if (card.isNull()) return QRect();
    const CarouselCard& c = m_cards.at(index);
    const int pad = px(12), icon = px(18);
    switch (part) {
    case Part::card: return card;
    case Part::trash:
        if (c.kind == CarouselCard::Kind::add) return QRect();
        // QRect::right() is the last column inside the rectangle, hence the + 1. For the first
        // card at a scale of 1 it is 167, so the icon starts at 167 - 12 - 18 + 1 = 138, ends at
        // 155 and leaves the 12 units of padding free.
        return QRect(card.right() - pad - icon + 1, card.top() + pad, icon, icon);
    case Part::redemptions:
        if (c.kind != CarouselCard::Kind::offer) return QRect();
        // One icon and a 12 unit gap to the left of the trash: for the same card 108 to 125, with
        // 126 to 137 free between the two.
        return QRect(card.right() - pad - 2 * icon - px(12) + 1, card.top() + pad, icon, icon);
    case Part::action:
        if (c.kind != CarouselCard::Kind::offer) return QRect();
        // The button spans the card between the paddings and sits on the lower one: bottom() is
        // 195, so it covers rows 154 to 183 and is 168 - 24 = 144 wide.
        return QRect(card.left() + pad, card.bottom() - pad - px(30) + 1, card.width() - 2 * pad, px(30));
    }
    return QRect();
}

void CarouselRow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    m_painted = 0;
    const QRect dirty = event->rect();
    // Skips straight to the first card the dirty area can touch: a left edge of 400 with steps of
    // 180 starts at card 2. If that edge lies in the gap after a card, the intersects test below
    // drops the card.
    const int first = std::max(0, dirty.left() / (px(kCardW) + px(kGap)));
    for (int i = first; i < m_cards.size(); ++i) {
        const QRect r = cardRect(i);
        // Cards run from left to right without overlap, so the first one beyond the dirty area
        // ends the loop.
        if (r.left() > dirty.right()) break;
        if (!r.intersects(dirty)) continue;
        ++m_painted;
        const CarouselCard& c = m_cards.at(i);
        // Half a pixel inwards on each side lets the outline of width 1 fall on whole pixels and
        // stay inside the card.
        const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
        const double pad = px(12);
        // Applies to everything painted for this card. Both ways out of the loop body set it back
        // to 1.0, otherwise a dimmed plan would also fade what is drawn next, the focus outline
        // included.
        p.setOpacity(c.opacity);
        if (c.kind == CarouselCard::Kind::add) {
            m_boxes.paint(p, box, px(16), zoneAlpha(kViolet, 0.06), zoneAlpha(kViolet, 0.4), 1);
            const QRectF iconBox(box.center().x() - px(13), box.center().y() - px(26), px(26), px(26));
            paintGlyph(p, iconBox, AppIcons::add, kViolet);
            p.setPen(kViolet);
            p.setFont(ui::TextStyle::of(12, 700).font());
            p.drawText(QRectF(box.left() + pad, iconBox.bottom() + px(8), box.width() - 2 * pad, px(40)),
                       Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, c.title);
            p.setOpacity(1.0);
            continue;
        }
        m_boxes.paint(p, box, px(16), ClientColors::fg(0.04), AppBorder::color(), 1);
        // Top row: pills on the left, icons on the right.
        double x = box.left() + pad;
        const double top = box.top() + pad;
        const QRect trash = partRect(i, Part::trash);
        double pillsRight = trash.left() - px(6);
        // An offer has a second icon left of the trash, so its pills must end earlier than those
        // of a plan.
        if (c.kind == CarouselCard::Kind::offer) pillsRight = partRect(i, Part::redemptions).left() - px(6);
        const QFont pillFont = ui::TextStyle::of(9, 700).font();
        double need = QFontMetricsF(pillFont).horizontalAdvance(c.pill) + px(26);
        if (!c.sharedPill.isEmpty()) need += px(6) + QFontMetricsF(pillFont).horizontalAdvance(c.sharedPill) + px(26);
        // Both pills shrink by one factor when they do not fit side by side. On a plan card at a
        // scale of 1 there is room from 12.5 to 132, 119.5 units; a need of 150 gives about 0.8.
        // The inner max() guards the division, and the outer min() stops short pills from being
        // enlarged.
        const double scale = std::min(1.0, (pillsRight - x) / std::max(1.0, need));
        x += paintStatusPill(p, QPointF(x, top), c.pill, c.pillColor, scale);
        if (!c.sharedPill.isEmpty()) {
            x += px(6) * scale;
            const QFont f = ui::TextStyle::of(9 * scale, 700).font();
            // The width is measured again with the scaled font, because text does not shrink in
            // exact proportion to its size.
            const double w = QFontMetricsF(f).horizontalAdvance(c.sharedPill) + px(26 * scale);
            const QRectF pill(x, top, w, px(20 * scale));
            p.setPen(Qt::NoPen);
            p.setBrush(zoneAlpha(AppColors::primary(), 0.14));
            rounded_outline::paintInBands(p, pill, [&] { p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2); });
            paintGlyph(p, QRectF(pill.left() + px(6 * scale), pill.center().y() - px(5 * scale), px(10 * scale), px(10 * scale)),
                       NavIcons::building, AppColors::primary());
            p.setPen(AppColors::primary());
            p.setFont(f);
            emoji_text::drawLine(p, pill.adjusted(px(19 * scale), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                                 c.sharedPill);
        }
        paintGlyph(p, QRectF(trash), AppIcons::trash, kRed);
        if (c.kind == CarouselCard::Kind::offer)
            paintGlyph(p, QRectF(partRect(i, Part::redemptions)), AppIcons::receiptText, ClientColors::textSecondary());
        const double inner = box.width() - 2 * pad;
        if (c.kind == CarouselCard::Kind::plan) {
            p.setPen(ClientColors::textPrimary());
            drawLines(p, QRectF(box.left() + pad, top + px(30), inner, px(40)), c.title, ui::TextStyle::of(14, 800).font(), 2);
            // From the bottom up: subscribers, access, VAT, amount.
            double y = box.bottom() - pad;
            const QFont small = ui::TextStyle::of(11, 500).font();
            const double lineH = QFontMetricsF(small).height();
            // y is the top of the line being painted and moves up with each one. A missing access
            // or VAT line does not move it, so the amount sits directly on the next line present
            // and no hole is left.
            y -= lineH;
            paintGlyph(p, QRectF(box.left() + pad, y + (lineH - px(12)) / 2, px(12), px(12)), AppIcons::users,
                       ClientColors::textSecondary());
            p.setFont(small);
            p.setPen(ClientColors::textSecondary());
            emoji_text::drawLine(p, QRectF(box.left() + pad + px(16), y, inner - px(16), lineH),
                                 Qt::AlignVCenter | Qt::AlignLeft, c.subscribers);
            if (!c.accessLine.isEmpty()) {
                y -= lineH + px(2);
                const QColor accent = zoneAlpha(AppColors::primary(), 0.85);
                paintGlyph(p, QRectF(box.left() + pad, y + (lineH - px(12)) / 2, px(12), px(12)), AppIcons::calendarPending, accent);
                p.setPen(accent);
                emoji_text::drawLine(p, QRectF(box.left() + pad + px(16), y, inner - px(16), lineH),
                                     Qt::AlignVCenter | Qt::AlignLeft,
                                     QFontMetricsF(small).elidedText(c.accessLine, Qt::ElideRight, inner - px(16)));
            }
            if (!c.vatLine.isEmpty()) {
                const QFont vat = ui::TextStyle::of(10, 500).font();
                const double h = QFontMetricsF(vat).height();
                y -= h + px(4);
                p.setFont(vat);
                p.setPen(ClientColors::textSecondary());
                emoji_text::drawLine(p, QRectF(box.left() + pad, y, inner, h), Qt::AlignVCenter | Qt::AlignLeft,
                                     QFontMetricsF(vat).elidedText(c.vatLine, Qt::ElideRight, inner));
            }
            const QFont suffixFont = ui::TextStyle::of(11, 500).font();
            const double suffixW = QFontMetricsF(suffixFont).horizontalAdvance(c.suffix) + px(3);
            double amountSize = 22;
            QFont amountFont = ui::TextStyle::of(amountSize, 900).font();
            // The amount loses one point at a time, from 22 down to 15 at the least, until it fits
            // beside the suffix. If it is still too wide at 15, amountW is limited to the inner
            // width and the suffix gets what is left, possibly nothing.
            while (amountSize > 15 && QFontMetricsF(amountFont).horizontalAdvance(c.amount) + suffixW > inner) {
                amountSize -= 1;
                amountFont = ui::TextStyle::of(amountSize, 900).font();
            }
            const QFontMetricsF am(amountFont);
            y -= am.height() + px(2);
            p.setFont(amountFont);
            p.setPen(ClientColors::textPrimary());
            const double amountW = std::min(inner, am.horizontalAdvance(c.amount));
            emoji_text::drawLine(p, QRectF(box.left() + pad, y, amountW + 1, am.height()), Qt::AlignVCenter | Qt::AlignLeft,
                                 c.amount);
            p.setFont(suffixFont);
            p.setPen(ClientColors::textSecondary());
            const double sx = box.left() + pad + amountW + px(3);
            // Bottom alignment in a box a little lower than the amount's brings the small suffix
            // near the foot of the large figures. The max() keeps the width from turning negative
            // when the amount has used up the line.
            emoji_text::drawLine(p, QRectF(sx, y, std::max(0.0, box.right() - pad - sx), am.height() - px(3)),
                                 Qt::AlignBottom | Qt::AlignLeft,
                                 QFontMetricsF(suffixFont).elidedText(c.suffix, Qt::ElideRight, std::max(0.0, box.right() - pad - sx)));
        } else {
            const QFont big = ui::TextStyle::of(28, 900).font();
            const QFontMetricsF bm(big);
            p.setFont(big);
            p.setPen(kViolet);
            emoji_text::drawLine(p, QRectF(box.left() + pad, top + px(28), inner, bm.height()),
                                 Qt::AlignVCenter | Qt::AlignLeft, bm.elidedText(c.amount, Qt::ElideRight, inner));
            p.setPen(ClientColors::textPrimary());
            drawLines(p, QRectF(box.left() + pad, top + px(28) + bm.height() + px(4), inner, px(40)), c.title,
                      ui::TextStyle::of(13, 700).font(), 2);
            const QRectF action(partRect(i, Part::action));
            p.setPen(Qt::NoPen);
            // While the request runs the fill is weaker, which is the visible sign that the button
            // does not react.
            p.setBrush(zoneAlpha(c.actionColor, c.actionBusy ? 0.08 : 0.15));
            rounded_outline::paintInBands(p, action, [&] { p.drawRoundedRect(action, px(10), px(10)); });
            const QFont af = ui::TextStyle::of(12, 700).font();
            const double tw = QFontMetricsF(af).horizontalAdvance(c.action);
            const double total = px(14) + px(6) + tw;
            // Icon, gap and label are centred as one group: with a label 40 wide the total is 14 +
            // 6 + 40 = 60, so the icon starts 30 left of the button's centre.
            const double ax = action.center().x() - total / 2;
            const QRectF iconBox(ax, action.center().y() - px(7), px(14), px(14));
            const QColor ink = inkOf(c.actionColor);
            if (c.actionPauses) drawPause(p, iconBox, ink);
            else paintGlyph(p, iconBox, AppIcons::play, ink);
            p.setFont(af);
            p.setPen(ink);
            emoji_text::drawLine(p, QRectF(iconBox.right() + px(6), action.top(), tw + 2, action.height()),
                                 Qt::AlignVCenter | Qt::AlignLeft, c.action);
        }
        p.setOpacity(1.0);
    }
    // The card the keyboard holds.
    if (focus_ring::visible(this) && m_current < m_cards.size())
        focus_ring::paint(p, QRectF(cardRect(m_current)).adjusted(1, 1, -1, -1), px(16));
}

void CarouselRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_onTap) return QWidget::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    for (int i = 0; i < m_cards.size(); ++i) {
        if (!cardRect(i).contains(at)) continue;
        Part part = Part::card;
        for (Part candidate : {Part::trash, Part::redemptions, Part::action})
            if (partRect(i, candidate).adjusted(-px(4), -px(4), px(4), px(4)).contains(at)) part = candidate;
        // Stored before the call, since the row may no longer exist after it. The keyboard then
        // goes on from the card that was clicked.
        m_current = i;
        // The closure is copied for the same reason as in tap(). This path does not look at
        // actionBusy; a second click during a request is turned away by the togglingOffers check
        // in _toggleOffer and _reviveOffer.
        auto onTap = m_onTap;
        onTap(i, part);  // may rebuild the page (and delete this row)
        return;
    }
}

bool CarouselRow::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        for (int i = 0; i < m_cards.size(); ++i) {
            const QRect card = cardRect(i);
            if (!card.contains(help->pos())) continue;
            const CarouselCard& c = m_cards.at(i);
            // A rough area for the pills: the left half of the card plus 20 units and the top 40,
            // so 104 by 40 at a scale of 1. The exact pill is known only while painting, where its
            // place depends on the scale.
            const QRect pills(card.left(), card.top(), card.width() / 2 + px(20), px(40));
            if (!c.sharedPill.isEmpty() && pills.contains(help->pos())) ui::showPlainToolTip(help->globalPos(), c.sharedTip, this);
            else QToolTip::hideText();
            // The event counts as handled even without a tip, so the base class does not look for
            // one; the old tip is hidden first in that case.
            return true;
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

// --- after a change ------------------------------------------------------------------------------

void afterPlanChange(OwnerDashboardContext& ctx) { platform::runDetached(ctx._loadAll(true)); }

// The reload runs detached, so this returns before new data is there. The showcase and the feed
// are invalidated because the dashboard reload does not go through them here, and the warm read
// comes last so that it asks for the showcase after its old value was dropped.
void afterOfferChange(OwnerDashboardContext& ctx) {
    core::ProviderContainer& c = ctx.container();
    platform::runDetached(ctx._loadAll(true));
    c.invalidate(pinnedShowcaseProvider);
    c.invalidate(communityFeedProvider);
    core::warmRead(c, pinnedShowcaseProvider(QString()));
}

// --- plans -----------------------------------------------------------------------------------------

namespace {

// A row's cards and what a tap on one of them does.
struct RowCards {
    // The two belong together: onTap keeps its own list of ids in the order of these cards, so
    // cards must not be sorted or filtered after they leave planCards or offerCards.
    QList<CarouselCard> cards;
    CarouselRow::OnTap onTap;
};

RowCards planCards(OwnerDashboardContext& ctx) {
    ProductsZoneState& s = state(ctx);
    const OwnerDashboardBundle& b = ctx.bundle();
    QList<CarouselCard> cards;
    cards.reserve(s.plans.size() + 1);
    // The closure keeps ids and not objects, because the working list can be replaced while the
    // row is on screen. A tap then reaches the present version of the plan, or nothing if it is
    // gone.
    QStringList ids;
    for (const QJsonObject& plan : s.plans) {
        cards.append(planCard(plan, b.defaultIvaRate, b.pricesIncludeIva));
        ids.append(cards.last().id);
    }
    cards.append(addCard(s.plans.isEmpty() ? QStringLiteral("Crea il primo piano") : QStringLiteral("Aggiungi piano")));
    // The closure holds the context as a bare pointer, so the page's QPointer stands guard for it:
    // the pointer may be used only after the host test.
    QPointer<QWidget> host(ctx.page());
    OwnerDashboardContext* c = &ctx;
    return {std::move(cards), [host, c, ids](int index, CarouselRow::Part part) {
        if (!host) return;
        // With three plans the ids cover 0 to 2, and index 3 is the add card, which opens the
        // editor without an id.
        if (index >= ids.size()) {
            _showPlanModal(*c);
            return;
        }
        const QString id = ids.at(index);
        if (part == CarouselRow::Part::trash) {
            // A plan that has disappeared since the row was built is quietly skipped. The
            // coroutine receives a copy, so it does not depend on this pointer while its dialogs
            // are open.
            if (const QJsonObject* plan = planById(*c, id)) platform::runDetached(_deletePlan(*c, *plan));
            return;
        }
        _showPlanModal(*c, id);
    }};
}

QWidget* plansRow(OwnerDashboardContext& ctx) {
    RowCards row = planCards(ctx);
    return cardRow(std::move(row.cards), std::move(row.onTap), QStringLiteral("productsPlansRow"), QStringLiteral("Piani"));
}

QWidget* newPlanChip(OwnerDashboardContext& ctx) {
    QPointer<QWidget> host(ctx.page());
    OwnerDashboardContext* c = &ctx;
    QWidget* chip = _buildActionChip(QStringLiteral("+ Nuovo"), kViolet, [host, c] {
        // Goes through the coach entry and not straight to the editor, so that a running guide
        // learns that the button was pressed. The add card in the row opens the editor directly.
        if (host) _openPlanModalFromCoach(*c);
    });
    chip->setObjectName(QStringLiteral("productsNewPlan"));
    // Ties the chip to the key held in the zone's state, which outlasts the chip, so a rebuilt
    // chip can be found under the same key.
    ViewKeys::tag(chip, ctx.zoneState(OwnerZone::products).newKey);
    return chip;
}

QWidget* newOfferChip(OwnerDashboardContext& ctx) {
    QPointer<QWidget> host(ctx.page());
    OwnerDashboardContext* c = &ctx;
    QWidget* chip = _buildActionChip(QStringLiteral("+ Crea"), kViolet, [host, c] {
        if (host) _showOfferModal(*c);
    });
    chip->setObjectName(QStringLiteral("productsNewOffer"));
    return chip;
}

// The boxed card of the wide layout: title row with its chip, then the row.
QWidget* boxedCard(QWidget* titleRow, QWidget* row, const QString& name) {
    auto* body = new QWidget();
    auto* v = new QVBoxLayout(body);
    ui::padding(v, 16);
    ui::spacing(v, 12);
    v->addWidget(titleRow);
    v->addWidget(row);
    auto* card = new AppCard(body);
    card->setObjectName(name);
    return card;
}

QWidget* titleWithChip(QWidget* lead, QWidget* chip) {
    auto* row = new QWidget();
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // The lead takes the spare width, which pushes the chip to the right edge.
    h->addWidget(lead, 1);
    h->addWidget(chip);
    return row;
}

QWidget* _buildPlansCard(OwnerDashboardContext& ctx) {
    return boxedCard(titleWithChip(ui::text(QStringLiteral("Piani"), ui::TextStyle::of(14, 700, ClientColors::textPrimary())),
                                   newPlanChip(ctx)),
                     plansRow(ctx), QStringLiteral("productsPlansCard"));
}

QWidget* _buildPlansCarousel(OwnerDashboardContext& ctx) {
    auto* block = new QWidget();
    block->setObjectName(QStringLiteral("productsPlansCarousel"));
    auto* v = new QVBoxLayout(block);
    v->setContentsMargins(0, 0, 0, 0);
    ui::spacing(v, 12);
    v->addWidget(_carouselSectionHeader(QStringLiteral("Piani"), newPlanChip(ctx)));
    v->addWidget(plansRow(ctx));
    return block;
}

// --- offers ----------------------------------------------------------------------------------------

RowCards offerCards(OwnerDashboardContext& ctx) {
    ProductsZoneState& s = state(ctx);
    QList<CarouselCard> cards;
    cards.reserve(s.offers.size() + 1);
    QStringList ids;
    for (const QJsonObject& offer : s.offers) {
        cards.append(offerCard(offer));
        // Read from the state and not from the old row, so a row rebuilt during a request still
        // shows its button as busy.
        cards.last().actionBusy = s.togglingOffers.contains(cards.last().id);
        ids.append(cards.last().id);
    }
    cards.append(addCard(s.offers.isEmpty() ? QStringLiteral("Crea la prima offerta") : QStringLiteral("Aggiungi offerta")));
    QPointer<QWidget> host(ctx.page());
    OwnerDashboardContext* c = &ctx;
    return {std::move(cards), [host, c, ids](int index, CarouselRow::Part part) {
        if (!host) return;
        if (index >= ids.size()) {
            _showOfferModal(*c);
            return;
        }
        const QString id = ids.at(index);
        const QJsonObject* offer = offerById(*c, id);
        // The offer may have gone with a reload since the row was built; none of the actions makes
        // sense then, so the tap ends here.
        if (!offer) return;
        switch (part) {
        case CarouselRow::Part::trash: platform::runDetached(_deleteOffer(*c, *offer)); return;
        case CarouselRow::Part::redemptions: {
            // A title that is absent or not text is passed on as none, which keeps it apart from a
            // title that is present but empty.
            const std::optional<QString> title = offer->value(QLatin1String("title")).isString()
                                                     ? std::optional<QString>(offer->value(QLatin1String("title")).toString())
                                                     : std::nullopt;
            platform::runDetached(showOfferRedemptionsSheet(host, c->container(), id, title));
            return;
        }
        case CarouselRow::Part::action:
            // The state is worked out from the offer as it is at the tap, not as it was painted,
            // so an offer that expired while the row was on screen is taken by its present state.
            if (offerCardState(*offer).actionRevives) platform::runDetached(_reviveOffer(*c, id));
            else platform::runDetached(_toggleOffer(*c, id));
            return;
        case CarouselRow::Part::card: _showOfferModal(*c, id); return;
        }
    }};
}

QWidget* offersRow(OwnerDashboardContext& ctx) {
    RowCards row = offerCards(ctx);
    return cardRow(std::move(row.cards), std::move(row.onTap), QStringLiteral("productsOffersRow"), QStringLiteral("Offerte"));
}

QWidget* _buildOffersCard(OwnerDashboardContext& ctx) {
    auto* lead = new QWidget();
    auto* h = new QHBoxLayout(lead);
    h->setContentsMargins(0, 0, 0, 0);
    ui::spacing(h, 6);
    h->addWidget(new AppGlyphIcon(AppIcons::offer, 16, kViolet));
    h->addWidget(ui::text(QStringLiteral("Offerte"), ui::TextStyle::of(14, 700, ClientColors::textPrimary())), 1);
    return boxedCard(titleWithChip(lead, newOfferChip(ctx)), offersRow(ctx), QStringLiteral("productsOffersCard"));
}

QWidget* _buildOffersCarousel(OwnerDashboardContext& ctx) {
    auto* block = new QWidget();
    block->setObjectName(QStringLiteral("productsOffersCarousel"));
    auto* v = new QVBoxLayout(block);
    v->setContentsMargins(0, 0, 0, 0);
    ui::spacing(v, 12);
    v->addWidget(_carouselSectionHeader(QStringLiteral("Offerte"), newOfferChip(ctx)));
    v->addWidget(offersRow(ctx));
    return block;
}

}  // namespace

// --- the zone ----------------------------------------------------------------------------------------

namespace {

// "Sfide" in the zone's header: the gym's challenges (docked in the side panel on wide windows).
QWidget* challengesChip(OwnerDashboardContext& ctx) {
    QPointer<QWidget> host(ctx.page());
    // The container is captured by itself, as the panel needs nothing else of the context; the
    // page test still comes before its use.
    core::ProviderContainer* container = &ctx.container();
    QWidget* chip = _buildActionChip(QStringLiteral("Sfide"), kViolet, [host, container] {
        if (host) platform::runDetached(showGymChallengesPanel(host, *container));
    });
    chip->setObjectName(QStringLiteral("productsChallengesChip"));
    return chip;
}

}  // namespace

QWidget* _buildProductsZone(OwnerDashboardContext& ctx) {
    OwnerZoneState& z = ctx.zoneState(OwnerZone::products);
    auto* zone = new QWidget();
    zone->setObjectName(QStringLiteral("ownerProductsZone"));
    auto* v = new QVBoxLayout(zone);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    QPointer<QWidget> host(ctx.page());
    OwnerDashboardContext* c = &ctx;
    // Reads the flag and clears it in one step, so the opening animation plays once after the
    // owner's toggle and not on later rebuilds for new data.
    const bool animate = std::exchange(z.toggled, false);
    QWidget* header = _buildZoneHeader(kViolet, AppIcons::shoppingCart, QStringLiteral("Piani e offerte promozionali"),
                                       QStringLiteral("Prodotti"), z.collapsed,
                                       [host, c] {
                                           if (host) c->toggleZone(OwnerZone::products);
                                       },
                                       challengesChip(ctx), animate);
    ViewKeys::tag(header, z.headerKey);
    v->addWidget(header);
    // A collapsed zone is the header alone. _updateProductsZone counts on this: it takes the
    // absence of the body as proof that the view matches.
    if (z.collapsed) return zone;
    // The zone's width is its parent's: a guess from the page until laid out.
    const double guess = ctx.page() ? (ctx.page()->width() - px(ctx.isDesktop() ? 64 : 32)) / pxF(1) : 0;
    // The guess sets the first layout only. At a scale of 1 a desktop page of 700 gives 700 - 64 =
    // 636 and starts wide; without a page the guess is 0. Once the body gets its real width,
    // resizeEvent switches the layout if the guess was wrong.
    auto* body = new ProductsZoneBody(
        [c](QVBoxLayout* column, bool wide) {
            column->addSpacing(px(12));
            if (wide) {
                auto* row = new QHBoxLayout();
                ui::spacing(row, 16);
                // Equal stretch gives both cards the same width, and the top alignment keeps the
                // shorter one at its own height.
                row->addWidget(_buildPlansCard(*c), 1, Qt::AlignTop);
                row->addWidget(_buildOffersCard(*c), 1, Qt::AlignTop);
                column->addLayout(row);
            } else {
                column->addWidget(_buildPlansCarousel(*c));
                column->addSpacing(px(20));
                column->addWidget(_buildOffersCarousel(*c));
            }
            column->addSpacing(px(16));
            column->addWidget(_buildPtPacksCard(*c));
        },
        zoneIsWide(guess));
    v->addWidget(body);
    if (animate) {
        QPointer<ProductsZoneBody> grow(body);
        // Set before the body is first shown, so it does not flash at full height ahead of the
        // animation.
        body->setMaximumHeight(0);
        AppAnim::run(
            body, 220,
            [grow](double t) {
                if (!grow) return;
                // The limit is lifted at the end so that later content can make the zone taller.
                // Before that the size hint is read at each step: a hint of 400 at t = 0.5 gives
                // 200, and content that changes meanwhile is followed.
                if (t >= 1.0) grow->setMaximumHeight(QWIDGETSIZE_MAX);
                else grow->setMaximumHeight(int(grow->sizeHint().height() * t));
            },
            QEasingCurve::OutCubic);
    }
    return zone;
}

// Feeds new data to the widgets on screen, which keeps scroll position, focus and current card.
// The answer false means that the view does not have the expected shape; the checks come before
// the first change, so the view is then untouched.
bool _updateProductsZone(QWidget* zone, OwnerDashboardContext& ctx) {
    if (!zone || zone->objectName() != QLatin1String("ownerProductsZone")) return false;
    auto* body = zone->findChild<QWidget*>(QStringLiteral("productsZoneBody"));
    // A collapsed zone shows its header only, which holds nothing of the bundle.
    if (ctx.zoneState(OwnerZone::products).collapsed) return body == nullptr;
    if (!body) return false;
    auto* plans = body->findChild<CarouselRow*>(QStringLiteral("productsPlansRow"));
    auto* offers = body->findChild<CarouselRow*>(QStringLiteral("productsOffersRow"));
    if (!plans || !offers) return false;
    // Cards and closure are made anew together, so the ids behind the taps follow the new order of
    // the list.
    RowCards planRow = planCards(ctx);
    plans->setCards(std::move(planRow.cards), std::move(planRow.onTap));
    RowCards offerRow = offerCards(ctx);
    offers->setCards(std::move(offerRow.cards), std::move(offerRow.onTap));
    // The packs' lines name the team's trainers.
    if (state(ctx).ptPacksTeam != ctx.bundle().trainers) refreshPtPacksCard(ctx);
    return true;
}

void _openPlanModalFromCoach(OwnerDashboardContext& ctx) {
    // Remembered before the press is reported, since that report may move the guide on and the
    // value is needed again after the editor has been opened.
    const bool coached = ctx.zoneState(OwnerZone::products).coachStep.has_value();
    if (coached) ctx.coachCreatePressed(OwnerZone::products);
    _showPlanModal(ctx);
    if (coached) {
        QPointer<QWidget> host(ctx.page());
        OwnerDashboardContext* c = &ctx;
        // The reload starts on the next turn of the event loop, after the editor has been opened.
        // The page is the timer's context object, so the call is dropped if the page is destroyed
        // first.
        QTimer::singleShot(0, host, [host, c] {
            if (host) platform::runDetached(c->_loadAll(true));
        });
    }
}

// --- default plans ------------------------------------------------------------------------------------

QCoro::Task<void> _createPlanTemplates(OwnerDashboardContext& ctx) {
    ProductsZoneState& s = state(ctx);
    // A second press while the first request runs is ignored; without the flag the default plans
    // could be requested twice.
    if (s.creatingTemplates) co_return;
    s.creatingTemplates = true;
    QPointer<QWidget> host(ctx.page());
    std::shared_ptr<OwnerService> service = ownerServiceOf(ctx);
    std::optional<QJsonObject> answer;
    std::exception_ptr failure;
    try {
        // The missing service is thrown inside the try, so it takes the same route to the toast as
        // a failed request.
        if (!service) throw std::runtime_error("Servizio non disponibile");
        answer = co_await service->createPlanTemplates();
    } catch (...) {
        failure = std::current_exception();
    }
    // With the page gone the context may no longer be usable, so not even the flag is reset; this
    // test has to stay ahead of everything else after the wait.
    if (!host) co_return;
    // The state is fetched again and not reached through s, which was taken before the wait.
    state(ctx).creatingTemplates = false;
    if (failure) {
        showAppToast(host, QStringLiteral("Errore: ") + apiErrorText(failure), ToastOptions::errorIf(true));
        co_return;
    }
    // The server's own message is shown if it sent one; a missing or null one gives the fixed
    // text.
    const QJsonValue message = answer->value(QLatin1String("message"));
    showAppToast(host, message.isUndefined() || message.isNull() ? QStringLiteral("Piani creati!") : json::textOf(message));
    QCoro::Task<void> reload = ctx._loadAll(true);
    co_await std::move(reload);
}

// --- plan deletion ---------------------------------------------------------------------------------------

QCoro::Task<void> _deletePlan(OwnerDashboardContext& ctx, QJsonObject plan) {
    QPointer<QWidget> host(ctx.page());
    if (!host) co_return;
    const QString id = json::textOf(plan.value(QLatin1String("id")));
    const QString name = plan.value(QLatin1String("name")).toString();
    bool everywhere = false;
    const QString title = QStringLiteral("Elimina Piano");
    const QString confirm = QStringLiteral("Elimina");
    if (isSharedAcrossGyms(plan)) {
        const QString message = QStringLiteral("Il piano \"") + name + QStringLiteral("\" vale in ") +
                                sharedGymNames(plan).join(QStringLiteral(", ")) +
                                QStringLiteral(".\n\nVuoi toglierlo solo da questa palestra o da tutte? Dove ha uno storico di "
                                               "abbonamenti resta in archivio come Disattivo.");
        // Three answers are possible: none when the question was dismissed, false for this gym and
        // true for all of them. The page is tested in the same line because it may have closed
        // while the dialog was open.
        const std::optional<bool> scope = co_await _askDeleteScope(host, message, title);
        if (!scope || !host) co_return;
        everywhere = *scope;
    } else {
        const QString message = QStringLiteral("Eliminare \"") + name +
                                QStringLiteral("\"?\n\nUn piano mai venduto sparisce; uno con uno storico di abbonamenti resta "
                                               "in archivio come Disattivo.");
        const bool confirmed = co_await askDanger(host, title, message, confirm);
        if (!confirmed || !host) co_return;
    }
    std::shared_ptr<OwnerService> service = ownerServiceOf(ctx);
    std::exception_ptr failure;
    try {
        if (!service) throw std::runtime_error("Servizio non disponibile");
        co_await service->deletePlan(id, everywhere);
    } catch (...) {
        // The exception is stored and dealt with after the handler, because C++ does not allow
        // co_await inside a catch block and the refusal below may need another dialog.
        failure = std::current_exception();
    }
    if (!host) co_return;
    if (!failure) {
        afterPlanChange(ctx);
        co_return;
    }
    const ApiErrorParts error = _apiError(failure);
    const QJsonValue active = plan.value(QLatin1String("is_active"));
    // Only a 400 for a plan that was active leads on to the offer to deactivate it. Another
    // status, or a 400 for a plan whose "is_active" is false, missing or not a boolean, ends with
    // the toast, as there would be nothing to switch off.
    if (error.status != 400 || !(active.isBool() && active.toBool())) {
        showAppToast(host, error.message.value_or(QStringLiteral("Eliminazione non riuscita. Riprova.")), ToastOptions::errorIf(true));
        co_return;
    }
    const QString inUse = error.message.value_or(QStringLiteral("Il piano ha abbonamenti attivi.")) +
                          QStringLiteral("\n\nVuoi disattivarlo adesso?");
    const QString inUseTitle = QStringLiteral("Piano in uso");
    const QString offLabel = QStringLiteral("Disattiva");
    const bool off = co_await askDanger(host, inUseTitle, inUse, offLabel);
    if (!off || !host) co_return;
    std::exception_ptr offFailure;
    try {
        if (!service) throw std::runtime_error("Servizio non disponibile");
        // The body carries just this one key, so no other value from the possibly outdated copy of
        // the plan is sent back.
        const QJsonObject offBody{{QStringLiteral("is_active"), false}};
        co_await service->updatePlan(id, offBody);
    } catch (...) {
        offFailure = std::current_exception();
    }
    if (!host) co_return;
    if (offFailure) {
        showAppToast(host, _apiError(offFailure).message.value_or(QStringLiteral("Disattivazione non riuscita. Riprova.")), ToastOptions::errorIf(true));
        co_return;
    }
    afterPlanChange(ctx);
    showAppToast(host, QStringLiteral("Piano disattivato"));
}

// --- offers: switch, revival, deletion ---------------------------------------------------------------------

QCoro::Task<void> _toggleOffer(OwnerDashboardContext& ctx, QString offerId, std::optional<bool> target,
                               std::optional<QString> expiresAt) {
    ProductsZoneState& s = state(ctx);
    // One request at a time for an offer. Other offers can be switched meanwhile, since the set
    // holds ids and not a single flag.
    if (s.togglingOffers.contains(offerId)) co_return;
    QJsonObject* offer = offerById(ctx, offerId);
    if (!offer) co_return;
    s.togglingOffers.insert(offerId);
    // Without a target the stored value is flipped; a missing "is_active" reads as false, so the
    // first switch turns the offer on.
    const bool to = target.value_or(!(offer->value(QLatin1String("is_active")).toBool(false)));
    // Kept for the way back. If the offer had no "expires_at" this is an undefined value, and
    // inserting an undefined value into a QJsonObject removes the key, so the rollback restores
    // its absence as well.
    const QJsonValue previousExpiry = offer->value(QLatin1String("expires_at"));
    // The working copy changes before the server is asked, so the card shows the new state at
    // once. The bundle is not touched, and state() therefore leaves the edit in place until a load
    // brings different offers.
    offer->insert(QStringLiteral("is_active"), to);
    if (expiresAt) offer->insert(QStringLiteral("expires_at"), *expiresAt);
    QPointer<QWidget> host(ctx.page());
    // Draws the new state and the busy button. The offer pointer is not used from here on, as the
    // list behind it may be replaced during the refresh or the wait.
    ctx.refreshLayout();
    QJsonObject body{{QStringLiteral("is_active"), to}};
    if (expiresAt) body.insert(QStringLiteral("expires_at"), *expiresAt);
    std::shared_ptr<OwnerService> service = ownerServiceOf(ctx);
    std::exception_ptr failure;
    try {
        if (!service) throw std::runtime_error("Servizio non disponibile");
        co_await service->updateOffer(offerId, body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!host) co_return;
    // Has to come before the refresh calls below, or the row would be built with the button still
    // busy. It happens on success and on failure alike.
    state(ctx).togglingOffers.remove(offerId);
    if (!failure) {
        afterOfferChange(ctx);
        ctx.refreshLayout();
        co_return;
    }
    // Looked up anew, because a reload during the request may have replaced the list or dropped
    // this offer; in the latter case there is nothing to put back.
    if (QJsonObject* back = offerById(ctx, offerId)) {
        back->insert(QStringLiteral("is_active"), !to);
        if (expiresAt) back->insert(QStringLiteral("expires_at"), previousExpiry);
    }
    ctx.refreshLayout();
    showAppToast(host, _apiError(failure).message.value_or(QStringLiteral("Errore: ") + apiErrorText(failure)), ToastOptions::errorIf(true));
}

QCoro::Task<void> _reviveOffer(OwnerDashboardContext& ctx, QString offerId) {
    QPointer<QWidget> host(ctx.page());
    // Checked before the sheet opens, so the owner is not asked for a duration that _toggleOffer
    // would then turn down because a request is running.
    if (!host || state(ctx).togglingOffers.contains(offerId)) co_return;
    std::function<QWidget*(const DialogRoute<int>&)> build = [host](const DialogRoute<int>& route) -> QWidget* {
        QWidget* surface = productSheetSurface(host);
        surface->setObjectName(QStringLiteral("productsReviveSheet"));
        auto* v = new QVBoxLayout(surface);
        ui::padding(v, 20, 20);
        ui::spacing(v, 8);
        v->addWidget(ui::text(QStringLiteral("Riattiva offerta"), ui::TextStyle::of(17, 800, ClientColors::textPrimary())));
        v->addWidget(ui::text(QStringLiteral("Per quanto tempo deve restare attiva?"),
                              ui::TextStyle::of(13, 400, ClientColors::textSecondary())));
        v->addSpacing(px(6));
        // Closing the sheet through one of these buttons answers the number of days itself, which
        // is positive here.
        for (int days : {7, 14, 30, 60}) {
            auto* choice = new AppActionButton(QString::number(days) + QStringLiteral(" giorni"), [route, days] { route.pop(days); },
                                               AppActionVariant::neutral);
            choice->setObjectName(QStringLiteral("productsRevive%1").arg(days));
            v->addWidget(choice);
        }
        // The value -1 stands for the custom choice. It keeps that choice apart from a dismissed
        // sheet, which answers nothing.
        auto* custom = new AppActionButton(QStringLiteral("Personalizza…"), [route] { route.pop(-1); }, AppActionVariant::neutral);
        custom->setIcon(AppIcons::calendar);
        custom->setObjectName(QStringLiteral("productsReviveCustom"));
        v->addWidget(custom);
        return surface;
    };
    const AppSheetOptions options = productSheetOptions(host, 420);
    const std::optional<int> days = co_await showAppBottomSheet<int>(host, build, QColor(Qt::transparent), options);
    if (!host || !days) co_return;
    // The custom choice leaves the quick path: the offer's editor opens, and no request is sent
    // from here.
    if (*days < 0) {
        _showOfferModal(ctx, offerId);
        co_return;
    }
    // The days are counted from the owner's local date and run to the end of the last one: 7 days
    // chosen on the 10th give the 17th at 23:59:59.
    const std::optional<QString> expiry = reviveExpiry(core::Clock::instance().localToday(), *days);
    // The target is given outright and not left to the flip, because the offer may still be stored
    // as active although it has expired; a flip would then switch it off.
    const std::optional<bool> on = true;
    co_await _toggleOffer(ctx, offerId, on, expiry);
}

// Follows the same steps as _deletePlan up to the request and takes its offer by value for the
// same reason. A failure ends with the error toast here, without a second question.
QCoro::Task<void> _deleteOffer(OwnerDashboardContext& ctx, QJsonObject offer) {
    QPointer<QWidget> host(ctx.page());
    if (!host) co_return;
    const QString id = json::textOf(offer.value(QLatin1String("id")));
    const QString title = offer.value(QLatin1String("title")).toString();
    const QString dialogTitle = QStringLiteral("Elimina Offerta");
    const QString confirm = QStringLiteral("Elimina");
    const QString question = QStringLiteral("Eliminare \"") + title + QStringLiteral("\"?");
    bool everywhere = false;
    if (isSharedAcrossGyms(offer)) {
        const QString message = QStringLiteral("L'offerta \"") + title + QStringLiteral("\" è attiva in ") +
                                sharedGymNames(offer).join(QStringLiteral(", ")) +
                                QStringLiteral(".\n\nVuoi toglierla solo da questa palestra o da tutte?");
        const std::optional<bool> scope = co_await _askDeleteScope(host, message, dialogTitle);
        if (!scope || !host) co_return;
        everywhere = *scope;
    } else {
        const bool confirmed = co_await askDanger(host, dialogTitle, question, confirm);
        if (!confirmed || !host) co_return;
    }
    std::shared_ptr<OwnerService> service = ownerServiceOf(ctx);
    std::exception_ptr failure;
    try {
        if (!service) throw std::runtime_error("Servizio non disponibile");
        co_await service->deleteOffer(id, everywhere);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!host) co_return;
    if (failure) {
        showAppToast(host, QStringLiteral("Errore: ") + apiErrorText(failure), ToastOptions::errorIf(true));
        co_return;
    }
    afterOfferChange(ctx);
}

namespace {
// The initialiser runs before main or on the first use of this unit, and its comma expression
// makes the registrations one after the other; the closing true is just the value of the constant.
// The dashboard reaches the zone through these hooks, and the load hook and the template action
// start their coroutines detached, so neither makes its caller wait.
const bool productsZoneRegistered =
    (registerOwnerDashboardZone(OwnerZone::products, [](OwnerDashboardContext& ctx) { return _buildProductsZone(ctx); }),
     registerOwnerDashboardZoneUpdater(OwnerZone::products,
                                       [](QWidget* view, OwnerDashboardContext& ctx) { return _updateProductsZone(view, ctx); }),
     registerOwnerDashboardLoadHook(OwnerZone::products,
                                    [](OwnerDashboardContext& ctx) { platform::runDetached(_loadPtPacks(ctx)); }),
     setOwnerPlanTemplatesAction([](OwnerDashboardContext& ctx) { platform::runDetached(_createPlanTemplates(ctx)); }), true);
}  // namespace

}  // namespace products
