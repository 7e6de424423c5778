/*
 * Paints trainer clients as compact rows or cards, one of the two fixed for a view when it is
 * built. The view owns both the model and the delegate, and the delegate reads entries and the
 * selected id straight from the model instead of through data(). New entries or a new selection
 * make the model signal the view, which then calls paint() again for the visible indexes. Row and
 * card texts pass through the delegate's cache of shaped text, which both measuring and drawing
 * use. Clicks go the other way: a position becomes an index, the index an entry, and its client
 * goes to onTap or onDoubleTap.
 */
#include "screens/trainer/trainer_client_list_view.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "l10n/app_lang.h"
#include "utils/client_avatar_color.h"
#include "utils/date_format_pref.h"
#include "widgets/layout.h"
#include "widgets/painted_list_setup.h"
#include "widgets/initial_avatar.h"

#include <QFontMetricsF>
#include <limits>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStaticText>

namespace tc = trainer_clients;

namespace {

QFont clientListFont(double size, int weight) { return ui::TextStyle::of(size, weight).font(); }

// One counter for all delegates: it lives in the function, starts at zero on first use and is only
// added to here.
int& shapedCount() {
    static int count = 0;
    return count;
}

}  // namespace

void paintClientAvatar(QPainter& p, const QRectF& box, const TrainerClient& client, double radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(clientAvatarColor(client.id.isEmpty() ? client.name : client.id));
    p.drawRoundedRect(box, radius, radius);
    // Dividing by px(1) takes the scaled box back to logical units before the font size is
    // derived: with a linear px, a px(26) box gives 26 * 0.42, about 10.9.
    p.setFont(clientListFont(box.height() / px(1) * 0.42, 800));
    p.setPen(ClientColors::isLight() ? QColor::fromRgba(0xFF141414) : QColor(Qt::white));
    p.drawText(box, Qt::AlignCenter, nameInitial(client.name));
    p.restore();
}

// ---- Model ----

TrainerClientListModel::TrainerClientListModel(QObject* parent) : QAbstractListModel(parent) {}

// The selected id survives the reset. Since selection is held by id and not by row, the same
// client stays tinted wherever the new list puts it.
void TrainerClientListModel::setEntries(QList<tc::ClientEntry> entries) {
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

// An id that is not in the list is still stored and takes effect once entries containing it
// arrive. The old row must be looked up before the id is overwritten; then just the rows losing
// and gaining the tint are repainted, and a -1 from either lookup is skipped.
void TrainerClientListModel::setSelectedId(const QString& id) {
    if (id == m_selectedId) return;
    const int before = rowOf(m_selectedId);
    m_selectedId = id;
    const int after = rowOf(m_selectedId);
    for (int row : {before, after})
        if (row >= 0) Q_EMIT dataChanged(index(row), index(row));
}

// Linear scan; the first match wins if ids repeat. An empty id means no selection, so it returns
// -1 even when some client has an empty id.
int TrainerClientListModel::rowOf(const QString& id) const {
    if (id.isEmpty()) return -1;
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).client.id == id) return i;
    return -1;
}

// The list is flat, so a valid parent, meaning a row, has no children.
int TrainerClientListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QVariant TrainerClientListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size()) return {};
    const TrainerClient& c = m_entries.at(index.row()).client;
    if (role == NameRole || role == Qt::AccessibleTextRole) return c.name;
    if (role == IdRole) return c.id;
    return {};
}

// ---- Delegate ----

TrainerClientDelegate::TrainerClientDelegate(const TrainerClientListModel* model, bool cards, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_cards(cards) {}

// The second number is the gap: a card is 64 + 6 = 70 and a row 46 + 2 = 48. paint() takes the
// same 6 or 2 off again, and the view's constructor passes them as a bottom margin, so all three
// places must change together.
int TrainerClientDelegate::rowHeight(bool cards) { return cards ? 64 + 6 : 46 + 2; }

int TrainerClientDelegate::textsShaped() { return shapedCount(); }

// The reference points into m_texts, and a later call may clear or grow that hash, so use the
// result before asking for another text. Clearing happens only on entry, before any lookup, which
// keeps the iterators below valid.
const TrainerClientDelegate::ShownText& TrainerClientDelegate::shownText(const QString& text, const QFont& font, double room) const {
    // Kept until the list holds many (a long scroll through thousands of clients).
    if (m_texts.size() > 4000) m_texts.clear();
    const QString fontKey = font.key();
    // The text whole, shaped once: it is what is drawn whenever it fits.
    const QString wholeKey = fontKey + QLatin1Char('\n') + text;
    auto whole = m_texts.find(wholeKey);
    if (whole == m_texts.end()) {
        ShownText t;
        // Without this QStaticText guesses the format, and a name containing markup could be drawn
        // as rich text.
        t.text.setTextFormat(Qt::PlainText);
        t.text.setPerformanceHint(QStaticText::AggressiveCaching);
        t.text.setText(text);
        t.text.prepare(QTransform(), font);
        t.width = t.text.size().width();
        ++shapedCount();
        whole = m_texts.insert(wholeKey, t);
    }
    if (whole->width <= room) return *whole;
    // Cut short to its room, once per width.
    const QString cutKey = wholeKey + QLatin1Char('\n') + QString::number(int(room));
    // The key uses whole pixels: a text 150 wide in a room of 120.7 is stored under 120 and
    // shortened to 120, so rooms of 120.2 and 120.7 share one entry.
    auto cut = m_texts.find(cutKey);
    if (cut == m_texts.end()) {
        ShownText t;
        t.text.setTextFormat(Qt::PlainText);
        t.text.setPerformanceHint(QStaticText::AggressiveCaching);
        t.text.setText(QFontMetricsF(font).elidedText(text, Qt::ElideRight, int(room)));
        t.text.prepare(QTransform(), font);
        t.width = std::min(room, t.text.size().width());
        // Two, because the text is measured for shortening and then laid out.
        shapedCount() += 2;
        cut = m_texts.insert(cutKey, t);
    }
    return *cut;
}

double TrainerClientDelegate::textWidth(const QString& text, const QFont& font) const {
    // With an unlimited room the whole text always fits, so the cut branch, which converts the
    // room to int, is never reached.
    return shownText(text, font, std::numeric_limits<double>::max()).width;
}

double TrainerClientDelegate::drawText(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
                                       Qt::Alignment align) const {
    // Returning 0 lets callers add the result to their x position without a special case.
    if (box.width() <= 0 || text.isEmpty()) return 0;
    const ShownText& t = shownText(text, font, box.width());
    // The painter needs the font the text was prepared with; with another one QStaticText would
    // lay it out again on drawing.
    p.setFont(font);
    p.setPen(color);
    const double x = (align & Qt::AlignRight) ? box.right() - t.width : box.left();
    p.drawStaticText(QPointF(x, box.center().y() - t.text.size().height() / 2), t.text);
    return t.width;
}

QSize TrainerClientDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), px(rowHeight(m_cards)));
}

void TrainerClientDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= m_model->rowCount()) return;
    const tc::ClientEntry& e = m_model->entryAt(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    QRectF box = QRectF(option.rect);
    box.setHeight(box.height() - px(m_cards ? 6 : 2));
    if (m_cards) paintCard(*painter, box, e);
    else paintRow(*painter, box, e, option.state & QStyle::State_MouseOver);
    painter->restore();
}

// Laid out from both ends: the avatar fixes the left edge, the status dot the right, and the two
// text lines share what remains. Selection takes precedence over hover.
void TrainerClientDelegate::paintRow(QPainter& p, const QRectF& box, const tc::ClientEntry& e, bool hovered) const {
    const TrainerClient& c = e.client;
    // The empty check matters: with nothing selected, a client without an id would otherwise equal
    // the empty selected id and be tinted.
    const bool selected = !c.id.isEmpty() && c.id == m_model->selectedId();
    QColor fill;
    if (selected) {
        fill = AppColors::primary();
        fill.setAlphaF(0.10);
    } else if (hovered) {
        fill = ClientColors::fg(0.03);
    }
    if (fill.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, px(10), px(10));
    }
    const double pad = px(10);
    const double av = px(26);
    const QRectF avatar(box.left() + pad, box.center().y() - av / 2, av, av);
    paintClientAvatar(p, avatar, c, px(7));
    const double dot = px(7);
    const QRectF dotBox(box.right() - pad - dot, box.center().y() - dot / 2, dot, dot);
    p.setPen(Qt::NoPen);
    p.setBrush(tc::statusColor(c.status));
    p.drawEllipse(dotBox);

    const double left = avatar.right() + px(10);
    const double right = dotBox.left() - px(10);
    const double lineH = px(17);
    const QRectF first(left, box.center().y() - lineH, right - left, lineH);
    const QRectF second(left, box.center().y() + px(1), right - left, lineH);
    // The name, then the small tags after it.
    const QFont tagFont = clientListFont(10, 700);
    // tags and tagColors run in parallel, so each condition appends to both.
    QStringList tags;
    QList<QColor> tagColors;
    if (c.isPrivate) tags << QStringLiteral("Priv."), tagColors << text_inks::readableInk(ClientColors::warning());
    if (c.viaLink) tags << QStringLiteral("Link"), tagColors << text_inks::readableInk(AppColors::primary());
    if (c.gymName && !c.gymName->isEmpty()) tags << *c.gymName, tagColors << ClientColors::fg(0.4);
    double tagsWidth = 0;
    for (const QString& t : tags) tagsWidth += textWidth(t, tagFont) + px(6);
    QRectF nameBox = first;
    // The tags may claim at most 55% of the line. With 200 available, tags needing 50 leave the
    // name 150, while tags needing 150 are held to 110 and leave it 90.
    nameBox.setWidth(std::max(first.width() * 0.45, first.width() - std::min(tagsWidth, first.width() * 0.55)));
    double x = first.left() + drawText(p, nameBox, c.name, clientListFont(13, 600), ClientColors::textPrimary());
    for (int i = 0; i < tags.size(); ++i) {
        x += px(6);
        // Tags start where the drawn name ends. The one that reaches the edge is cut short by
        // drawText, and those after it are dropped.
        if (x >= first.right()) break;
        x += drawText(p, QRectF(x, first.top(), first.right() - x, first.height()), tags.at(i), tagFont, tagColors.at(i));
    }
    // The plan label and the expiry exactly as received.
    const auto badge = tc::clientPlanBadge(c.plan);
    QString line = tc::planLabel(c.plan);
    if (c.planExpiry && !c.planExpiry->isEmpty()) line += QStringLiteral(" · ") + *c.planExpiry;
    drawText(p, second, line, clientListFont(11.5, 500), ClientColors::fg(badge ? 0.6 : 0.4));
}

// The right column is measured first, because its width decides how much room the name and plan
// line get.
void TrainerClientDelegate::paintCard(QPainter& p, const QRectF& box, const tc::ClientEntry& e) const {
    const TrainerClient& c = e.client;
    p.setPen(Qt::NoPen);
    p.setBrush(ClientColors::fg(0.03));
    p.drawRoundedRect(box, px(14), px(14));
    const double pad = px(12);
    const double av = px(36);
    const QRectF avatar(box.left() + pad, box.center().y() - av / 2, av, av);
    paintClientAvatar(p, avatar, c, px(10));

    // Right: the status dot over the expiry.
    double right = box.right() - pad;
    const double dot = px(6);
    QString expiry;
    QColor expiryInk;
    if (c.planExpiry && !c.planExpiry->isEmpty()) {
        expiry = formatIsoDate(*c.planExpiry);
        // Compared with the clock at each paint, so the colour follows the date whenever the card
        // is repainted.
        expiryInk = tc::expiryColor(tc::expiryTone(*c.planExpiry, core::Clock::instance().now()));
    }
    const QFont expiryFont = clientListFont(11, 600);
    // The column is as wide as the dot when there is no expiry. Otherwise the extra px(2) keeps
    // the box wider than the measured text, so the date is not cut.
    const double expiryW = expiry.isEmpty() ? dot : textWidth(expiry, expiryFont) + px(2);
    const QRectF dotBox(right - dot, box.center().y() - (expiry.isEmpty() ? dot / 2 : px(10)), dot, dot);
    p.setPen(Qt::NoPen);
    p.setBrush(tc::statusColor(c.status));
    p.drawEllipse(dotBox);
    if (!expiry.isEmpty())
        drawText(p, QRectF(right - expiryW, box.center().y() + px(1), expiryW, px(16)), expiry, expiryFont, expiryInk,
                 Qt::AlignRight | Qt::AlignVCenter);
    right -= expiryW + px(12);

    const double left = avatar.right() + px(12);
    const QRectF first(left, box.center().y() - px(19), right - left, px(19));
    const QRectF second(left, box.center().y() + px(2), right - left, px(17));
    drawText(p, first, c.name, clientListFont(14, 700), ClientColors::textPrimary());
    const auto badge = tc::clientPlanBadge(c.plan);
    QStringList parts{tc::planLabel(c.plan)};
    parts += tc::cardTags(e);
    drawText(p, second, parts.join(QStringLiteral(" · ")), clientListFont(12, 500), ClientColors::fg(badge ? 0.6 : 0.4));
}

// ---- View ----

TrainerClientListView::TrainerClientListView(bool cards, QWidget* parent)
    : QListView(parent), m_model(new TrainerClientListModel(this)), m_cards(cards) {
    setObjectName(cards ? QStringLiteral("trainerClientCards") : QStringLiteral("trainerClientRows"));
    setModel(m_model);
    setItemDelegate(new TrainerClientDelegate(m_model, cards, this));
    setUpPaintedList(this);
    setAccessibleName(AppLang::t(QStringLiteral("Clienti")));
    // Rows opened this way go through the same onTap as a mouse click. The callback is read when
    // it is called, so it can be set after construction, and an unset one is skipped.
    painted_list::openRows(this, {[this](const QModelIndex& index) {
                                      if (index.row() < m_model->rowCount() && onTap) onTap(m_model->entryAt(index.row()).client);
                                  },
                                  cards ? 14.0 : 10.0, QMarginsF(0, 0, 0, cards ? 6 : 2)});
}

// In viewport coordinates, with the gap below the row included; an unknown or empty id gives an
// empty rectangle.
QRect TrainerClientListView::rowRect(const QString& clientId) const {
    const int row = m_model->rowOf(clientId);
    if (row < 0) return {};
    return visualRect(m_model->index(row));
}

// Qt sends a release for both halves of a double click, so onTap normally runs before onDoubleTap
// and again after it.
void TrainerClientListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex at = indexAt(event->position().toPoint());
    // The handler gets a reference into the model's list; one that calls setEntries must first
    // copy whatever it still needs.
    if (at.isValid() && onTap) onTap(m_model->entryAt(at.row()).client);
}

void TrainerClientListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && onDoubleTap) onDoubleTap(m_model->entryAt(at.row()).client);
}
