#include "widgets/client_record/client_record_rows.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "models/client_record.h"
#include "models/client_record_sections.h"
#include "widgets/app_button.h"
#include "widgets/client_record/client_record_kit.h"
#include "widgets/layout.h"
#include "widgets/shaped_text.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace record_rows {

struct RowTextShaping {
    RowTextShaping(const QString& text, const QFont& font) : shaped(text, font), lineHeight(QFontMetricsF(font).height()) {}
    ShapedText shaped;
    double lineHeight;
    // The lines per width asked (-1: no width), kept until a handful of widths were asked.
    mutable QHash<int, ShapedText::Lines> lines;

    const ShapedText::Lines& at(std::optional<double> width) const {
        const int key = width ? std::max(0, int(std::floor(*width))) : -1;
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
        r.date = shop.text(rowsDash(rowsText(a, "date")), dateFont, primary);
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
    double priceHeight = r.amount.heightAt(std::nullopt) + (r.pay.isEmpty() ? 0 : colGap + r.pay.heightAt(std::nullopt));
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
            r.pay.paint(p, {x0 + pl.priceX, y0 + r.amount.heightAt(std::nullopt) + colGap}, pl.priceWidth, true);
        }
        if (!r.notes.isEmpty()) r.notes.paint(p, {x0, y0 + pl.rowHeight + pxF(4)}, card.width() - 2 * padX);
    }
}

// ---- Notes ----

namespace {

AppActionIconButton* rowsNoteButton(const QString& name, AppIconButtonLook look, std::function<void()> onTap, QWidget* parent) {
    auto* b = new AppActionIconButton(std::nullopt, std::move(onTap), look, parent);
    b->setAssetName(name);
    b->setButtonSize(26);
    b->setIconSize(13);
    b->setCornerRadius(13);
    return b;
}

}  // namespace

NoteCard::NoteCard(const QJsonObject& note, bool own, std::function<void()> onEdit, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("noteCard"));
    setProperty("noteId", json::idOr(note, QLatin1String("id")));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    RowTextShop shop;
    const QColor primary = ClientColors::textPrimary();
    m_title = shop.text(rowsDash(rowsNoteText(note, "title")), rowsFont(12, 700), primary);
    m_contentText = rowsNoteText(note, "content");
    m_content = shop.text(m_contentText, rowsFont(11, 400), primary);
    QString when = rowsNoteText(note, "updated_at");
    if (when.isEmpty()) when = rowsNoteText(note, "created_at");
    m_footer = shop.text(rowsDash(rowsNoteText(note, "author_name")) + QString::fromUtf8(" · ") + rowsNoteText(note, "author_role") +
                             QString::fromUtf8(" · ") + when,
                         rowsFont(9, 500), record_kit::mutedText());
    if (own) {
        m_edit = rowsNoteButton(QStringLiteral("pencil"), {.ghost = true}, std::move(onEdit), this);
        m_edit->setObjectName(QStringLiteral("noteEdit"));
        m_edit->setTip(AppLang::t(QStringLiteral("Modifica")));
        m_delete = rowsNoteButton(QStringLiteral("trash3"), {.ghost = true, .danger = true}, std::move(onDelete), this);
        m_delete->setObjectName(QStringLiteral("noteDelete"));
        m_delete->setTip(AppLang::t(QStringLiteral("Elimina")));
    }
    if (!m_content.isEmpty()) setMouseTracking(true);
}

QString NoteCard::title() const { return m_title.text(); }
QString NoteCard::content() const { return m_contentText; }
QString NoteCard::footer() const { return m_footer.text(); }

double NoteCard::titleWidth(int width) const {
    double w = width - 2 * pxF(10);
    if (m_edit) w -= 2 * (m_edit->sizeHint().width() + pxF(4));
    return std::max(1.0, w);
}

NoteCard::Geometry NoteCard::geometryAt(int width) const {
    Geometry g;
    const double pad = pxF(10);
    const double inner = std::max(1.0, width - 2 * pad);
    g.title = m_title.heightAt(titleWidth(width));
    g.topRow = std::max(g.title, m_edit ? double(m_edit->sizeHint().height()) : 0.0);
    double y = pad + g.topRow;
    if (!m_content.isEmpty()) {
        y += pxF(4);
        g.contentTop = y;
        g.content = m_contentLabel ? double(m_contentLabel->heightForWidth(int(inner))) : m_content.heightAt(inner);
        y += g.content;
    }
    y += pxF(4);
    g.footerTop = y;
    y += m_footer.heightAt(std::nullopt);
    g.total = y + pad;
    return g;
}

int NoteCard::heightForWidth(int width) const { return int(std::ceil(geometryAt(std::max(1, width)).total)); }

QSize NoteCard::sizeHint() const {
    const int w = px(400);
    return {w, heightForWidth(w)};
}

QSize NoteCard::minimumSizeHint() const { return {px(160), 0}; }

QRect NoteCard::contentRect() const {
    if (m_content.isEmpty()) return {};
    const Geometry g = geometryAt(width());
    const int pad = px(10);
    return QRect(pad, int(std::floor(g.contentTop)), std::max(1, width() - 2 * pad), int(std::ceil(g.content)));
}

void NoteCard::placeChildren() {
    if (m_edit) {
        const Geometry g = geometryAt(width());
        const QSize b = m_delete->sizeHint();
        const int y = px(10) + int((g.topRow - b.height()) / 2);
        const int right = width() - px(10);
        m_delete->setGeometry(right - b.width(), y, b.width(), b.height());
        m_edit->setGeometry(right - b.width() - px(4) - m_edit->sizeHint().width(), y, m_edit->sizeHint().width(), b.height());
    }
    if (m_contentLabel) m_contentLabel->setGeometry(contentRect());
}

void NoteCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

void NoteCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    rowsCard(p, QRectF(rect()), ClientColors::fg(0.04), Qt::transparent, 8);
    const Geometry g = geometryAt(width());
    const double pad = pxF(10);
    m_title.paint(p, {pad, pad + (g.topRow - g.title) / 2}, titleWidth(width()));
    if (!m_contentLabel) m_content.paint(p, {pad, g.contentTop}, std::max(1.0, width() - 2 * pad));
    m_footer.paint(p, {pad, g.footerTop}, std::nullopt);
}

void NoteCard::makeContentSelectable() {
    if (m_contentLabel || m_content.isEmpty()) return;
    QLabel* l = record_kit::label(m_contentText, 11, 400, ClientColors::textPrimary(), true, this);
    l->setWordWrap(true);
    l->setObjectName(QStringLiteral("noteContent"));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_contentLabel = l;
    setMouseTracking(false);
    unsetCursor();
    l->setGeometry(contentRect());
    l->show();
    updateGeometry();
    update();
}

void NoteCard::mousePressEvent(QMouseEvent* event) {
    const QRect area = contentRect();
    if (m_contentLabel || !area.contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    makeContentSelectable();
    // The press goes on to the label, so a selection starts with it.
    const QPointF local = event->position() - QPointF(m_contentLabel->pos());
    QMouseEvent press(event->type(), local, event->scenePosition(), event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers(), event->pointingDevice());
    QApplication::sendEvent(m_contentLabel, &press);
    event->accept();
}

void NoteCard::mouseMoveEvent(QMouseEvent* event) {
    if (!m_contentLabel) {
        if (contentRect().contains(event->position().toPoint())) setCursor(Qt::IBeamCursor);
        else unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}

}  // namespace record_rows
