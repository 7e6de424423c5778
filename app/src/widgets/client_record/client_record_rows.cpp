#include "widgets/client_record/client_record_rows.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/app_svg_icon.h"
#include "l10n/app_lang.h"
#include "models/client_record.h"
#include "models/client_record_sections.h"
#include "widgets/client_record_kit.h"
#include "widgets/focus_ring.h"
#include "widgets/layout.h"
#include "widgets/shaped_text.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace record_rows {

struct RowTextShaping {
    RowTextShaping(const QString& text, const QFont& font) : shaped(text, font), lineHeight(QFontMetricsF(font).height()) {}
    ShapedText shaped;
    double lineHeight;
    // The lines per width asked (-1: no width), kept until a handful of widths were asked.
    mutable QHash<int, ShapedText::Lines> lines;

    // A width is taken up to the whole pixel: a column as wide as its widest
    // text (its natural width, in fractions of a pixel) keeps that text on one line.
    const ShapedText::Lines& at(std::optional<double> width) const {
        const int key = width ? std::max(0, int(std::ceil(*width))) : -1;
        auto it = lines.constFind(key);
        if (it != lines.constEnd()) return *it;
        if (lines.size() >= 8) lines.clear();
        return *lines.insert(key, shaped.linesAt(width ? std::optional<double>(double(key)) : std::nullopt));
    }
};

namespace {

QString rowsText(const QJsonObject& o, const char* key) { return client_record::textAt(o, QLatin1String(key)); }

QString rowsNoteText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isNull() || v.isUndefined() || v.isArray() || v.isObject()) return {};
    return json::textOf(v);
}

QColor rowsAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

QString rowsDash(const QString& s) { return s.isEmpty() ? QString::fromUtf8("—") : s; }

QFont rowsFont(double size, int weight, bool italic = false) {
    QFont f = ui::TextStyle::of(size, weight).font();
    if (italic) f.setItalic(true);
    return f;
}

// A rounded card with a hairline border, as the kit's tinted boxes draw it.
// The border is the ring between the card and the card made smaller by its
// width, filled (what a stroke along the ring's middle covers, for less).
void rowsCard(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& border, double radius) {
    const double bw = border.isValid() && border.alpha() > 0 ? std::max(0.5, pxF(1)) : 0.0;
    const double r = std::min(pxF(radius) + bw / 2, std::min(rect.width(), rect.height()) / 2);
    const QRectF inside = rect.adjusted(bw, bw, -bw, -bw);
    const double innerRadius = std::max(0.0, r - bw);
    QPainterPath body;
    body.addRoundedRect(inside, innerRadius, innerRadius);
    p.fillPath(body, fill);
    if (bw <= 0) return;
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRoundedRect(rect, r, r);
    ring.addRoundedRect(inside, innerRadius, innerRadius);
    p.fillPath(ring, border);
}

}  // namespace

// ---- RowText ----

RowText::RowText(std::shared_ptr<RowTextShaping> shaping, QColor color) : m_shaping(std::move(shaping)), m_color(std::move(color)) {}

bool RowText::isEmpty() const { return !m_shaping || m_shaping->shaped.text().isEmpty(); }

QString RowText::text() const { return m_shaping ? m_shaping->shaped.text() : QString(); }

double RowText::naturalWidth() const { return isEmpty() ? 0.0 : m_shaping->shaped.naturalWidth(); }

double RowText::heightAt(std::optional<double> width) const {
    if (isEmpty()) return 0.0;
    return std::max<qsizetype>(1, m_shaping->at(width).lines.size()) * m_shaping->lineHeight;
}

void RowText::paint(QPainter& painter, const QPointF& topLeft, std::optional<double> width, bool rightAligned) const {
    if (isEmpty()) return;
    const ShapedText::Lines& lines = m_shaping->at(width);
    painter.setPen(m_color);
    double y = topLeft.y();
    for (int i = 0; i < lines.lines.size(); ++i) {
        const ShapedText::Line& line = lines.lines.at(i);
        const double x = rightAligned && width ? topLeft.x() + *width - line.width : topLeft.x();
        // Lines share the font's height so a wrapped text keeps a steady rhythm.
        const double top = y + (m_shaping->lineHeight - (line.ascent + line.descent)) / 2;
        m_shaping->shaped.draw(painter, lines, i, QPointF(x, top));
        y += m_shaping->lineHeight;
    }
}

RowText RowTextShop::text(const QString& text, const QFont& font, const QColor& color) {
    if (text.isEmpty()) return {};
    const QString key = font.key() + QChar(0x1f) + text;
    std::shared_ptr<RowTextShaping>& shaping = m_shaped[key];
    if (!shaping) shaping = std::make_shared<RowTextShaping>(text, font);
    return RowText(shaping, color);
}

// ---- Appointments ----

struct AppointmentList::Row {
    RowText date, time, trainer, type, badge, amount, pay, notes;
    QColor badgeColor;
};

// Where a card's pieces go at a width (x from the card's inner left edge).
struct AppointmentList::Placement {
    double whenWidth = 0;
    double whoX = 0, whoWidth = 0;
    double badgeX = 0, badgeWidth = 0, badgeHeight = 0;
    double priceX = 0, priceWidth = 0;
    double rowHeight = 0;
    double notesHeight = 0;
    double height = 0;  // of the whole card
};

struct AppointmentList::Stack {
    QList<int> tops;
    QList<int> heights;
    int total = 0;
};

AppointmentList::AppointmentList(const QList<QJsonObject>& appointments, bool past, QWidget* parent)
    : QWidget(parent), m_past(past), m_base(past ? record_kit::mutedInk() : AppColors::primary()) {
    setObjectName(past ? QStringLiteral("appointmentsHistory") : QStringLiteral("appointmentsUpcoming"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    RowTextShop shop;
    const QFont dateFont = rowsFont(12, 700), timeFont = rowsFont(11, 400), trainerFont = rowsFont(12, 600),
                typeFont = rowsFont(10.5, 400), badgeFont = rowsFont(10, 700), amountFont = rowsFont(12.5, 700),
                payFont = rowsFont(9.5, 400), notesFont = rowsFont(10.5, 400, true);
    const QColor primary = ClientColors::textPrimary(), muted = record_kit::mutedText();
    m_rows.reserve(appointments.size());
    for (const QJsonObject& a : appointments) {
        Row r;
        r.date = shop.text(rowsDash(client_record::shownDate(rowsText(a, "date"))), dateFont, primary);
        r.time = shop.text(rowsText(a, "start_time"), timeFont, muted);
        r.trainer = shop.text(rowsDash(rowsText(a, "trainer_name")), trainerFont, primary);
        r.type = shop.text(rowsText(a, "session_type"), typeFont, muted);
        const QString status = rowsText(a, "status");
        if (past && !status.isEmpty()) {
            const client_record::Badge b = client_record::appointmentBadge(status);
            r.badgeColor = record_kit::toneColor(b.tone);
            r.badge = shop.text(b.label, badgeFont, r.badgeColor);
        }
        if (const std::optional<qint64> cents = client_record::centsOf(a.value(QLatin1String("price")))) {
            r.amount = shop.text(client_record::wholeEuros(double(*cents) / 100.0), amountFont, AppColors::primary());
            r.pay = shop.text(rowsText(a, "payment_status"), payFont, muted);
        }
        r.notes = shop.text(rowsText(a, "trainer_notes"), notesFont, ClientColors::textSecondary());
        m_rows.push_back(std::move(r));
    }
}

AppointmentList::~AppointmentList() = default;

int AppointmentList::rowCount() const { return int(m_rows.size()); }

AppointmentList::Placement AppointmentList::place(const Row& r, double width) const {
    Placement p;
    const double inner = std::max(1.0, width - 2 * pxF(10));
    const double gap = pxF(10);
    const double colGap = pxF(1);
    p.whenWidth = std::max(r.date.naturalWidth(), r.time.naturalWidth());
    double whenHeight = r.date.heightAt(std::nullopt) + (r.time.isEmpty() ? 0 : colGap + r.time.heightAt(std::nullopt));
    double right = inner;
    if (!r.amount.isEmpty()) {
        p.priceWidth = std::max(r.amount.naturalWidth(), r.pay.naturalWidth());
        p.priceX = right - p.priceWidth;
        right = p.priceX - gap;
    }
    // At the width the column is painted with, so the card holds what is drawn.
    const double priceHeight =
        r.amount.heightAt(p.priceWidth) + (r.pay.isEmpty() ? 0 : colGap + r.pay.heightAt(p.priceWidth));
    if (!r.badge.isEmpty()) {
        p.badgeWidth = r.badge.naturalWidth() + 2 * pxF(8) + 2 * pxF(1);
        p.badgeHeight = r.badge.heightAt(std::nullopt) + 2 * pxF(2) + 2 * pxF(1);
        p.badgeX = right - p.badgeWidth;
        right = p.badgeX - gap;
    }
    p.whoX = p.whenWidth + gap;
    p.whoWidth = std::max(1.0, right - p.whoX);
    const double whoHeight = r.trainer.heightAt(p.whoWidth) + (r.type.isEmpty() ? 0 : colGap + r.type.heightAt(p.whoWidth));
    p.rowHeight = std::max({whenHeight, whoHeight, priceHeight, p.badgeHeight});
    p.notesHeight = r.notes.isEmpty() ? 0.0 : pxF(4) + r.notes.heightAt(inner);
    p.height = 2 * pxF(8) + p.rowHeight + p.notesHeight;
    return p;
}

const AppointmentList::Stack& AppointmentList::stackAt(int width) const {
    auto it = m_stacks.constFind(width);
    if (it != m_stacks.constEnd()) return **it;
    if (m_stacks.size() >= 8) m_stacks.clear();
    auto stack = std::make_shared<Stack>();
    const int spacing = px(6);
    int y = 0;
    stack->tops.reserve(m_rows.size());
    stack->heights.reserve(m_rows.size());
    for (const Row& r : m_rows) {
        if (!stack->tops.isEmpty()) y += spacing;
        const int h = int(std::ceil(place(r, width).height));
        stack->tops.append(y);
        stack->heights.append(h);
        y += h;
    }
    stack->total = y;
    return **m_stacks.insert(width, stack);
}

int AppointmentList::heightForWidth(int width) const { return stackAt(std::max(1, width)).total; }

QSize AppointmentList::sizeHint() const {
    const int w = px(400);
    return {w, heightForWidth(w)};
}

QSize AppointmentList::minimumSizeHint() const { return {px(200), 0}; }

QRect AppointmentList::rowRect(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    const Stack& s = stackAt(std::max(1, width()));
    return {0, s.tops.at(row), width(), s.heights.at(row)};
}

QStringList AppointmentList::rowTexts(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    const Row& r = m_rows[size_t(row)];
    QStringList out;
    for (const RowText* t : {&r.date, &r.time, &r.trainer, &r.type, &r.badge, &r.amount, &r.pay, &r.notes})
        if (!t->isEmpty()) out << t->text();
    return out;
}

void AppointmentList::paintEvent(QPaintEvent* event) {
    if (m_rows.empty()) return;
    const Stack& s = stackAt(std::max(1, width()));
    const QRect exposed = event->rect();
    // The first card reaching into the exposed area, then on while they start inside it.
    int first = int(std::upper_bound(s.tops.cbegin(), s.tops.cend(), exposed.top()) - s.tops.cbegin()) - 1;
    first = std::max(0, first);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = rowsAlpha(m_base, 0.05), border = rowsAlpha(m_base, 0.16);
    const double padX = pxF(10), padY = pxF(8), colGap = pxF(1);
    for (int i = first; i < rowCount() && s.tops.at(i) <= exposed.bottom(); ++i) {
        const Row& r = m_rows[size_t(i)];
        const QRectF card(0, s.tops.at(i), width(), s.heights.at(i));
        if (card.bottom() < exposed.top()) continue;
        rowsCard(p, card, fill, border, 8);
        const Placement pl = place(r, width());
        const double x0 = card.left() + padX, y0 = card.top() + padY;
        r.date.paint(p, {x0, y0}, std::nullopt);
        r.time.paint(p, {x0, y0 + r.date.heightAt(std::nullopt) + colGap}, std::nullopt);
        r.trainer.paint(p, {x0 + pl.whoX, y0}, pl.whoWidth);
        r.type.paint(p, {x0 + pl.whoX, y0 + r.trainer.heightAt(pl.whoWidth) + colGap}, pl.whoWidth);
        if (!r.badge.isEmpty()) {
            const QRectF pill(x0 + pl.badgeX, y0 + (pl.rowHeight - pl.badgeHeight) / 2, pl.badgeWidth, pl.badgeHeight);
            rowsCard(p, pill, rowsAlpha(r.badgeColor, 0.15), rowsAlpha(r.badgeColor, 0.40), 999);
            r.badge.paint(p, {pill.left() + pxF(1) + pxF(8), pill.top() + pxF(1) + pxF(2)}, std::nullopt);
        }
        if (!r.amount.isEmpty()) {
            r.amount.paint(p, {x0 + pl.priceX, y0}, pl.priceWidth, true);
            r.pay.paint(p, {x0 + pl.priceX, y0 + r.amount.heightAt(pl.priceWidth) + colGap}, pl.priceWidth, true);
        }
        if (!r.notes.isEmpty()) r.notes.paint(p, {x0, y0 + pl.rowHeight + pxF(4)}, card.width() - 2 * padX);
    }
}

// ---- Notes ----

struct NoteRow {
    QString id;
    bool own = false;
    RowText title, content, footer;
    QString contentText;
};

class NoteListModel : public QAbstractListModel {
public:
    explicit NoteListModel(std::vector<NoteRow> rows, QObject* parent) : QAbstractListModel(parent), m_rows(std::move(rows)) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const NoteRow& r = m_rows[size_t(index.row())];
        if (role == Qt::DisplayRole) return r.title.text();
        if (role == Qt::AccessibleTextRole) return spoken(r);
        return {};
    }
    const NoteRow& at(int row) const { return m_rows[size_t(row)]; }
    // What a screen reader reads for a note: its title, content and footer.
    static QString spoken(const NoteRow& r) {
        QStringList parts{r.title.text()};
        if (!r.contentText.isEmpty()) parts << r.contentText;
        parts << r.footer.text();
        return parts.join(QStringLiteral(", "));
    }

private:
    std::vector<NoteRow> m_rows;
};

namespace {

constexpr double kNoteButton = 26;
constexpr double kNoteIcon = 13;
constexpr double kNoteGap = 4;   // above and below each card, and between the buttons
constexpr double kNotePad = 10;

// Paints each row through the list, which knows its state.
class NoteRowDelegate : public QStyledItemDelegate {
public:
    explicit NoteRowDelegate(NoteList* list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        m_list->paintRow(*p, option.rect, index.row());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int w = std::max(1, m_list->viewport()->width());
        return {w, m_list->rowHeightAt(index.row(), w)};
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        editor->setGeometry(m_list->contentRectIn(option.rect, index.row()));
    }

private:
    NoteList* m_list;
};

}  // namespace

struct NoteList::Geometry {
    double topRow = 0;
    double title = 0;
    double titleWidth = 0;
    double contentTop = 0;
    double content = 0;
    double footerTop = 0;
    double card = 0;  // the card's height
};

NoteList::NoteList(const QList<QJsonObject>& notes, bool busy, std::function<void(int)> onEdit, std::function<void(int)> onDelete,
                   QWidget* parent)
    : QListView(parent), m_busy(busy), m_onEdit(std::move(onEdit)), m_onDelete(std::move(onDelete)) {
    setObjectName(QStringLiteral("noteList"));
    RowTextShop shop;
    const QColor primary = ClientColors::textPrimary();
    const QFont titleFont = rowsFont(12, 700), contentFont = rowsFont(11, 400), footerFont = rowsFont(9, 500);
    std::vector<NoteRow> rows;
    rows.reserve(size_t(notes.size()));
    for (const QJsonObject& note : notes) {
        NoteRow r;
        r.id = json::idOr(note, QLatin1String("id"));
        r.own = note.value(QLatin1String("is_own")) == QJsonValue(true);
        r.title = shop.text(rowsDash(rowsNoteText(note, "title")), titleFont, primary);
        r.contentText = rowsNoteText(note, "content");
        r.content = shop.text(r.contentText, contentFont, primary);
        QString when = rowsNoteText(note, "updated_at");
        if (when.isEmpty()) when = rowsNoteText(note, "created_at");
        r.footer = shop.text(rowsDash(rowsNoteText(note, "author_name")) + QString::fromUtf8(" · ") + rowsNoteText(note, "author_role") +
                                 QString::fromUtf8(" · ") + client_record::shownDate(when),
                             footerFont, record_kit::mutedText());
        rows.push_back(std::move(r));
    }
    m_model = new NoteListModel(std::move(rows), this);
    setModel(m_model);
    setItemDelegate(new NoteRowDelegate(this));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAutoScroll(false);
    setMouseTracking(true);
    // One Tab stop for the notes without buttons; with buttons Tab goes through them.
    setFocusPolicy(Qt::StrongFocus);
    ui::clearScrollBackground(this);
}

NoteList::~NoteList() = default;

int NoteList::rowCount() const { return m_model->rowCount(); }
QString NoteList::noteId(int row) const { return row >= 0 && row < rowCount() ? m_model->at(row).id : QString(); }
QString NoteList::title(int row) const { return row >= 0 && row < rowCount() ? m_model->at(row).title.text() : QString(); }
QString NoteList::content(int row) const { return row >= 0 && row < rowCount() ? m_model->at(row).contentText : QString(); }
QString NoteList::footer(int row) const { return row >= 0 && row < rowCount() ? m_model->at(row).footer.text() : QString(); }
bool NoteList::isOwn(int row) const { return row >= 0 && row < rowCount() && m_model->at(row).own; }

QLabel* NoteList::contentLabel(int row) const {
    if (row < 0 || row >= rowCount()) return nullptr;
    return qobject_cast<QLabel*>(indexWidget(m_model->index(row)));
}

NoteList::Geometry NoteList::geometryAt(int row, int width) const {
    const NoteRow& r = m_model->at(row);
    Geometry g;
    const double pad = pxF(kNotePad);
    const double inner = std::max(1.0, width - 2 * pad);
    const double button = px(kNoteButton);
    g.titleWidth = std::max(1.0, inner - (r.own ? 2 * (button + pxF(kNoteGap)) : 0.0));
    g.title = r.title.heightAt(g.titleWidth);
    g.topRow = std::max(g.title, r.own ? button : 0.0);
    double y = pad + g.topRow;
    if (!r.content.isEmpty()) {
        y += pxF(kNoteGap);
        g.contentTop = y;
        const QLabel* label = contentLabel(row);
        g.content = label ? double(label->heightForWidth(int(inner))) : r.content.heightAt(inner);
        y += g.content;
    }
    y += pxF(kNoteGap);
    g.footerTop = y;
    y += r.footer.heightAt(std::nullopt);
    g.card = y + pad;
    return g;
}

int NoteList::rowHeightAt(int row, int width) const {
    if (row < 0 || row >= rowCount()) return 0;
    return int(std::ceil(geometryAt(row, std::max(1, width)).card)) + 2 * px(kNoteGap);
}

int NoteList::heightForWidth(int width) const {
    int total = 0;
    for (int i = 0; i < rowCount(); ++i) total += rowHeightAt(i, width);
    return total;
}

QSize NoteList::sizeHint() const {
    const int w = px(400);
    return {w, heightForWidth(w)};
}

QSize NoteList::minimumSizeHint() const { return {px(160), 0}; }

namespace {
QRect noteCardIn(const QRect& itemRect) { return itemRect.adjusted(0, px(kNoteGap), 0, -px(kNoteGap)); }
}  // namespace

QRect NoteList::contentRectIn(const QRect& itemRect, int row) const {
    if (row < 0 || row >= rowCount() || m_model->at(row).content.isEmpty()) return {};
    const QRect card = noteCardIn(itemRect);
    const Geometry g = geometryAt(row, card.width());
    const int pad = px(kNotePad);
    return QRect(card.left() + pad, card.top() + int(std::floor(g.contentTop)), std::max(1, card.width() - 2 * pad), int(std::ceil(g.content)));
}

QRect NoteList::zoneRect(int row, Zone zone) const {
    if (row < 0 || row >= rowCount() || zone == Zone::none) return {};
    const QRect item = visualRect(m_model->index(row)).translated(viewport()->pos());
    const QRect card = noteCardIn(item);
    if (zone == Zone::card) return card;
    if (zone == Zone::content) return contentRectIn(item, row);
    if (!m_model->at(row).own) return {};
    const Geometry g = geometryAt(row, card.width());
    const int b = px(kNoteButton);
    const int y = card.top() + px(kNotePad) + int((g.topRow - b) / 2);
    const int right = card.right() + 1 - px(kNotePad);
    if (zone == Zone::remove) return {right - b, y, b, b};
    return {right - b - px(kNoteGap) - b, y, b, b};
}

std::pair<int, NoteList::Zone> NoteList::hit(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos - viewport()->pos());
    if (!index.isValid()) return {-1, Zone::none};
    const int row = index.row();
    for (Zone z : {Zone::edit, Zone::remove, Zone::content}) {
        const QRect r = zoneRect(row, z);
        if (!r.isEmpty() && r.contains(pos)) return {row, z};
    }
    return zoneRect(row, Zone::card).contains(pos) ? std::pair{row, Zone::card} : std::pair{-1, Zone::none};
}

void NoteList::paintRow(QPainter& p, const QRect& itemRect, int row) const {
    if (row < 0 || row >= rowCount()) return;
    const NoteRow& r = m_model->at(row);
    const QRectF card = noteCardIn(itemRect);
    const Geometry g = geometryAt(row, int(card.width()));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    rowsCard(p, card, ClientColors::fg(0.04), Qt::transparent, 8);
    const double pad = pxF(kNotePad);
    r.title.paint(p, {card.left() + pad, card.top() + pad + (g.topRow - g.title) / 2}, g.titleWidth);
    if (!contentLabel(row)) r.content.paint(p, {card.left() + pad, card.top() + g.contentTop}, std::max(1.0, card.width() - 2 * pad));
    r.footer.paint(p, {card.left() + pad, card.top() + g.footerTop}, std::nullopt);
    const bool ring = focus_ring::visible(this) && m_focusRow == row;
    if (r.own) {
        const QPoint toViewport = -viewport()->pos();
        for (Zone z : {Zone::edit, Zone::remove}) {
            const QRectF box = QRectF(zoneRect(row, z).translated(toViewport));
            const bool hovered = m_hoverRow == row && m_hoverZone == z && !m_busy;
            QColor fill = z == Zone::remove ? ClientColors::danger() : ClientColors::fg(0.06);
            if (z == Zone::remove) fill.setAlphaF(hovered ? 0.28f : 0.18f);
            else if (!hovered) fill = Qt::transparent;
            const QColor ink = z == Zone::remove ? ClientColors::danger() : hovered ? ClientColors::textPrimary() : ClientColors::textSecondary();
            p.setOpacity(m_busy ? 0.5 : 1.0);
            const double radius = std::min(pxF(kNoteButton / 2), box.height() / 2);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(box, radius, radius);
            const double s = pxF(kNoteIcon);
            AppSvgIcon::paintAsset(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s),
                                   z == Zone::edit ? QStringLiteral("pencil") : QStringLiteral("trash3"), ink);
            p.setOpacity(1.0);
            if (ring && m_focusZone == z) focus_ring::paint(p, box, pxF(kNoteButton / 2));
        }
    }
    if (ring && m_focusZone == Zone::card) focus_ring::paint(p, card, pxF(8));
    p.restore();
}

void NoteList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    if (event->oldSize().width() != event->size().width()) scheduleDelayedItemsLayout();
}

void NoteList::updateGeometries() {
    QListView::updateGeometries();
    // As tall as its cards: the sheet scrolls, never the list.
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
}

void NoteList::scrollTo(const QModelIndex&, ScrollHint) {}

void NoteList::setSpot(int row, Zone zone, bool reveal) {
    if (row < 0 || row >= rowCount()) return;
    const int before = m_focusRow;
    m_focusRow = row;
    m_focusZone = zone;
    if (currentIndex().row() != row) setCurrentIndex(m_model->index(row));
    if (before >= 0 && before < rowCount()) update(m_model->index(before));
    update(m_model->index(row));
    if (QAccessible::isActive()) kit_accessible::itemsChanged(this);
    if (!reveal) return;
    // Into view in the sheet's scroll area, once the focus change is done.
    QPointer<NoteList> self(this);
    QTimer::singleShot(0, this, [self, row, zone] {
        if (!self || row >= self->rowCount()) return;
        const QRect spot = self->zoneRect(row, zone);
        for (QWidget* w = self->parentWidget(); w; w = w->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(w);
            if (!area || !area->widget() || !area->widget()->isAncestorOf(self)) continue;
            const QPoint c = self->mapTo(area->widget(), spot.center());
            area->ensureVisible(c.x(), c.y(), spot.width() / 2 + px(12), spot.height() / 2 + px(12));
            return;
        }
    });
}

QList<std::pair<int, NoteList::Zone>> NoteList::buttonOrder() const {
    QList<std::pair<int, Zone>> out;
    for (int i = 0; i < rowCount(); ++i)
        if (m_model->at(i).own) out << std::pair{i, Zone::edit} << std::pair{i, Zone::remove};
    return out;
}

void NoteList::trigger(int row, Zone zone) {
    if (m_busy || !isOwn(row) || (zone != Zone::edit && zone != Zone::remove)) return;
    // On the next turn: an action may rebuild the section this list is in.
    QPointer<NoteList> self(this);
    QTimer::singleShot(0, this, [self, row, zone] {
        if (!self) return;
        const std::function<void(int)>& action = zone == Zone::edit ? self->m_onEdit : self->m_onDelete;
        if (action) action(row);
    });
}

void NoteList::makeContentSelectable(int row) {
    if (contentLabel(row) || row < 0 || row >= rowCount() || m_model->at(row).content.isEmpty()) return;
    QLabel* l = record_kit::label(m_model->at(row).contentText, 11, 400, ClientColors::textPrimary(), true);
    l->setWordWrap(true);
    l->setObjectName(QStringLiteral("noteContent"));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setIndexWidget(m_model->index(row), l);
    // The row takes the label's height at once, and the list its new height.
    executeDelayedItemsLayout();
    updateGeometry();
    viewport()->unsetCursor();
}

void NoteList::setHover(int row, Zone zone) {
    if (row == m_hoverRow && zone == m_hoverZone) return;
    const int before = m_hoverRow;
    m_hoverRow = row;
    m_hoverZone = zone;
    if (before >= 0 && before < rowCount()) update(m_model->index(before));
    if (row >= 0) update(m_model->index(row));
}

bool NoteList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint pos = help->pos() + viewport()->pos();
        const auto [row, zone] = hit(pos);
        if (zone == Zone::edit || zone == Zone::remove) {
            const QRect box = zoneRect(row, zone).translated(-viewport()->pos());
            QToolTip::showText(help->globalPos(), AppLang::t(zone == Zone::edit ? QStringLiteral("Modifica") : QStringLiteral("Elimina")),
                               viewport(), box);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    if (event->type() == QEvent::Leave) setHover(-1, Zone::none);
    return QListView::viewportEvent(event);
}

void NoteList::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint() + viewport()->pos();
    const auto [row, zone] = hit(pos);
    m_pressedRow = event->button() == Qt::LeftButton ? row : -1;
    m_pressedZone = event->button() == Qt::LeftButton ? zone : Zone::none;
    QListView::mousePressEvent(event);
    focus_ring::noteKeyboard(this, false);
    if (row >= 0) setSpot(row, zone == Zone::edit || zone == Zone::remove ? zone : Zone::card, false);
    if (event->button() != Qt::LeftButton || zone != Zone::content || contentLabel(row)) return;
    makeContentSelectable(row);
    // The press goes on to the label, so a selection starts with it.
    QLabel* label = contentLabel(row);
    if (!label) return;
    const QPointF local = event->position() - QPointF(label->pos());
    QMouseEvent press(event->type(), local, event->scenePosition(), event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers(), event->pointingDevice());
    QApplication::sendEvent(label, &press);
    m_pressedRow = -1;
    event->accept();
}

void NoteList::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    const auto [row, zone] = hit(event->position().toPoint() + viewport()->pos());
    const bool button = zone == Zone::edit || zone == Zone::remove;
    setHover(button ? row : -1, button ? zone : Zone::none);
    if (button && !m_busy) viewport()->setCursor(Qt::PointingHandCursor);
    else if (zone == Zone::content && !contentLabel(row)) viewport()->setCursor(Qt::IBeamCursor);
    else viewport()->unsetCursor();
}

void NoteList::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const auto [row, zone] = hit(event->position().toPoint() + viewport()->pos());
    const int pressedRow = m_pressedRow;
    const Zone pressedZone = m_pressedZone;
    m_pressedRow = -1;
    m_pressedZone = Zone::none;
    if (row >= 0 && row == pressedRow && zone == pressedZone) trigger(row, zone);
}

void NoteList::keyPressEvent(QKeyEvent* event) {
    const int row = m_focusRow >= 0 && m_focusRow < rowCount() ? m_focusRow : -1;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool space = event->key() == Qt::Key_Space;
    const bool onButton = m_focusZone == Zone::edit || m_focusZone == Zone::remove;
    focus_ring::noteKeyboard(this, true);
    if (row >= 0 && (enter || space) && onButton) {
        event->accept();
        if (!event->isAutoRepeat()) trigger(row, m_focusZone);
        return;
    }
    if (row >= 0 && ((enter && !onButton) || event->key() == Qt::Key_F2)) {
        event->accept();
        if (!event->isAutoRepeat()) trigger(row, Zone::edit);
        return;
    }
    if (row >= 0 && event->key() == Qt::Key_Delete) {
        event->accept();
        if (!event->isAutoRepeat()) trigger(row, Zone::remove);
        return;
    }
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Up: target = std::max(0, row - 1); break;
    case Qt::Key_Down: target = row < 0 ? 0 : std::min(rowCount() - 1, row + 1); break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = rowCount() - 1; break;
    default: break;
    }
    if (target >= 0 && rowCount() > 0) {
        event->accept();
        setSpot(target, Zone::card, true);
        return;
    }
    // Anything else (page keys among them) goes to the sheet around.
    event->ignore();
}

void NoteList::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    focus_ring::noteFocus(this, event);
    if (rowCount() == 0) return;
    const QList<std::pair<int, Zone>> buttons = buttonOrder();
    if (event->reason() == Qt::TabFocusReason) {
        const auto first = buttons.isEmpty() ? std::pair{0, Zone::card} : buttons.first();
        setSpot(first.first, first.second, true);
    } else if (event->reason() == Qt::BacktabFocusReason) {
        const auto last = buttons.isEmpty() ? std::pair{0, Zone::card} : buttons.last();
        setSpot(last.first, last.second, true);
    } else if (m_focusRow < 0) {
        setSpot(0, Zone::card, false);
    }
}

void NoteList::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    focus_ring::noteFocus(this, event);
}

bool NoteList::focusNextPrevChild(bool next) {
    if (!hasFocus()) return QListView::focusNextPrevChild(next);
    // Tab goes through the buttons of the own notes before it leaves the list.
    const QList<std::pair<int, Zone>> buttons = buttonOrder();
    const auto order = [](int row, Zone z) { return row * 3 + (z == Zone::card ? 0 : z == Zone::edit ? 1 : 2); };
    const int here = order(m_focusRow, m_focusZone);
    if (next) {
        for (const auto& [row, zone] : buttons)
            if (order(row, zone) > here) {
                focus_ring::noteKeyboard(this, true);
                setSpot(row, zone, true);
                return true;
            }
    } else {
        for (auto it = buttons.crbegin(); it != buttons.crend(); ++it)
            if (order(it->first, it->second) < here) {
                focus_ring::noteKeyboard(this, true);
                setSpot(it->first, it->second, true);
                return true;
            }
    }
    return QListView::focusNextPrevChild(next);
}

int NoteList::accessibleItemCount() const {
    int n = 0;
    for (int i = 0; i < rowCount(); ++i) n += m_model->at(i).own ? 3 : 1;
    return n;
}

namespace {
// An accessible item's note and part, in reading order: the note, then its pencil and bin.
std::pair<int, NoteList::Zone> noteItemAt(const NoteListModel& model, int index) {
    for (int i = 0; i < model.rowCount(); ++i) {
        if (index == 0) return {i, NoteList::Zone::card};
        --index;
        if (!model.at(i).own) continue;
        if (index < 2) return {i, index == 0 ? NoteList::Zone::edit : NoteList::Zone::remove};
        index -= 2;
    }
    return {-1, NoteList::Zone::none};
}
}  // namespace

kit_accessible::PaintedItems::Item NoteList::accessibleItem(int index) const {
    const auto [row, zone] = noteItemAt(*m_model, index);
    Item item;
    if (row < 0) return item;
    item.rect = zoneRect(row, zone);
    if (zone == Zone::card) {
        item.name = NoteListModel::spoken(m_model->at(row));
        item.selected = hasFocus() && m_focusRow == row;
        return item;
    }
    item.role = QAccessible::Button;
    item.name = AppLang::t(zone == Zone::edit ? QStringLiteral("Modifica") : QStringLiteral("Elimina"));
    item.pressable = !m_busy;
    return item;
}

void NoteList::pressAccessibleItem(int index) {
    const auto [row, zone] = noteItemAt(*m_model, index);
    trigger(row, zone);
}

}  // namespace record_rows
