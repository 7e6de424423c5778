/*
 * Shows the client register as a painted list under a header with draggable borders, or an empty
 * page when no row passes the filter. Rows come in through setRows together with the texts that
 * size the columns; refreshShown turns the filter into a list of row positions, and the delegate
 * paints one line at a time. Header and delegate both read their widths from layout(), which is
 * cached until one of its inputs changes, so titles, cells and drag handles agree. Mouse clicks
 * arrive through an event filter on the viewport and are tested against the same rectangles the
 * delegate paints.
 */
#include "widgets/desk/desk_client_table.h"

#include "l10n/app_lang.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "core/prefs.h"
#include "icons/app_glyph.h"
#include "widgets/after_paint.h"
#include "widgets/client_record_kit.h"
#include "widgets/focus_ring.h"
#include "widgets/layout.h"
#include "widgets/painted_list_setup.h"
#include "widgets/plain_text.h"

#include <QToolTip>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr double kTableInset = 14;
// Logical pixels: painting scales the gap with px(), while layoutWith adds it to the widths before
// it multiplies them by the scale.
constexpr double kTableGap = 10;
constexpr double kTableActions = 64;
constexpr double kTableLine = 52;
constexpr const char* kTableTitles[] = {"CLIENTE", "EMAIL", "STATO", "CERTIFICATO"};
// The titles of a line too narrow for the whole ones (the desk just over 1024 px).
constexpr const char* kShortTableTitles[] = {"CLIENTE", "EMAIL", "STATO", "CERT."};

// There is no default label, so a compiler that checks enum switches can point out a tone added
// later. The secondary tone and a value outside the enum both end at the neutral text colour.
QColor deskBadgeColor(desk_member::BadgeTone tone) {
    switch (tone) {
    case desk_member::BadgeTone::success: return ClientColors::success();
    case desk_member::BadgeTone::orange: return QColor(0xFB, 0x92, 0x3C);
    case desk_member::BadgeTone::danger: return ClientColors::danger();
    case desk_member::BadgeTone::accent: return AppColors::primary();
    case desk_member::BadgeTone::secondary: break;
    }
    return ClientColors::textSecondary();
}

// Unlike the badge's colour, a value outside the enum ends at the danger colour here, not at a
// neutral one.
QColor deskCertColor(desk_member::CertTone tone) {
    switch (tone) {
    case desk_member::CertTone::success: return ClientColors::success();
    case desk_member::CertTone::warning: return ClientColors::warning();
    case desk_member::CertTone::amber: return QColor(0xEA, 0xB3, 0x08);
    case desk_member::CertTone::danger: break;
    }
    return ClientColors::danger();
}

// Both the delegate and the measuring methods build their fonts here, so a width measured for a
// column matches what is painted in it. The size is logical, and the floor of 1 keeps the pixel
// size valid.
QFont deskTableFont(const QFont& base, double size, int weight) {
    QFont f = base;
    f.setPixelSize(std::max(1, px(size)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Paints the lines of the register.
class DeskClientDelegate : public QStyledItemDelegate {
public:
    // The table is the parent and so deletes the delegate: a view does not take ownership of the
    // delegate it is given.
    DeskClientDelegate(DeskClientTable* table, DeskClientModel* model) : QStyledItemDelegate(table), m_table(table), m_model(model) {}

    // Only the height counts here, since a vertical list stretches its items to the viewport's
    // width.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(100, px(kTableLine)); }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const desk_register::Row* row = m_model->rowAt(index.row());
        // The row is checked first because drawsLineNow has side effects: it counts the line and
        // may queue the repaint of the lower ones.
        if (!row || !m_table->drawsLineNow(option.rect)) return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect line = option.rect;
        if (option.state & QStyle::State_MouseOver) p->fillRect(line, ClientColors::fg(0.04));
        p->fillRect(QRect(line.left(), line.bottom(), line.width(), 1), ClientColors::fg(0.07));
        const std::array<double, 4> w = m_table->columnWidths();
        double x = line.left() + px(kTableInset);
        const double cy = line.center().y();
        // Cliente: the initial square and the name.
        {
            const double size = px(32);
            const QRectF box(x, cy - size / 2, size, size);
            QLinearGradient fill(box.topLeft(), box.bottomRight());
            QColor end = AppColors::primary();
            end.setAlphaF(0.6f);
            fill.setColorAt(0, AppColors::primary());
            fill.setColorAt(1, end);
            QPainterPath path;
            path.addRoundedRect(box, size * 0.28, size * 0.28);
            const QFont nameFont = font(option.font, 13, 600);  // a copy: the next font() may grow the cache
            // The same nameCell call serves shownName, so what that reports is what is painted. It
            // decides the square and the text together, because the square takes room from the
            // text.
            const DeskClientTable::NameCell cell = DeskClientTable::nameCell(row->name, QFontMetrics(nameFont), w[0]);
            if (cell.square) {
                p->fillPath(path, fill);
                p->setFont(font(option.font, 32 * 0.4, 900));
                p->setPen(Qt::white);
                // Column 4 is no real column: it gives the initial its own slot in the text cache,
                // apart from the name in column 0.
                drawLine(p, box, index.row(), 4, desk_member::initialOf(row->name), true);
            }
            const double indent = cell.square ? size + px(10) : 0.0;
            const QRectF text(x + indent, line.top(), std::max(0.0, w[0] - indent), line.height());
            p->setFont(nameFont);
            p->setPen(ClientColors::textPrimary());
            drawLine(p, text, index.row(), 0, cell.text);
        }
        x += w[0] + px(kTableGap);
        // Email (none where the column is hidden).
        if (w[1] > 0) {
            const QRectF text(x, line.top(), w[1], line.height());
            p->setFont(font(option.font, 12, 400));
            p->setPen(record_kit::mutedText());
            drawLine(p, text, index.row(), 1, row->email);
            x += w[1] + px(kTableGap);
        }
        // Stato: the badge, its label whole or in a short form.
        {
            const QColor color = deskBadgeColor(row->badge.tone);
            p->setFont(font(option.font, 11, 600));
            const DeskClientTable::BadgeCell cell = DeskClientTable::badgeCell(row->badge.label, p->fontMetrics(), w[2]);
            const double pad = px(DeskClientTable::badgePad(cell.dot));
            // The label is cut to the room left beside the padding and the pill then closes around
            // it. At scale 1, a 60 px label with a dot makes an 84 px pill in a 100 px column. The
            // pointer is null when the padding leaves no room, and the pill is then painted empty.
            const QStaticText* label = cellText(p, index.row(), 2, cell.text, int(std::max(0.0, w[2] - pad)));
            const double pillW = std::min(w[2], (label ? label->size().width() : 0.0) + pad);
            const QRectF pill(x, cy - px(11), pillW, px(22));
            QColor fill = color;
            fill.setAlphaF(0.14f);
            p->setPen(Qt::NoPen);
            p->setBrush(fill);
            p->drawRoundedRect(pill, px(6), px(6));
            if (cell.dot) {
                p->setBrush(color);
                p->drawEllipse(QPointF(pill.left() + px(10), cy), px(2.5), px(2.5));
            }
            p->setPen(text_inks::badgeInk(color, 0.14));
            if (label) {
                // These offsets and badgePad go together: with the dot the text starts at 17 and
                // leaves 7 on the right, 24 in all; without it 7 and 7 make 14. Change one and the
                // other must follow.
                const QRectF room = pill.adjusted(cell.dot ? px(17) : px(7), 0, 0, 0);
                p->drawStaticText(QPointF(room.left(), room.center().y() - label->size().height() / 2), *label);
            }
        }
        x += w[2] + px(kTableGap);
        // Certificato.
        {
            const QRectF text(x, line.top(), w[3], line.height());
            p->setFont(font(option.font, 12, 600));
            p->setPen(text_inks::readableInk(deskCertColor(row->cert.tone)));
            drawLine(p, text, index.row(), 3, DeskClientTable::certCell(row->cert.label, p->fontMetrics(), w[3]));
        }
        // Actions: quick check-in and message.
        const bool pending = m_table->isPending(row->id);
        const QRectF checkIn = DeskClientTable::checkInRect(line);
        const QRectF message = DeskClientTable::messageRect(line);
        const AppGlyph inGlyph = row->checkedIn ? AppIcons::tickCircle : AppIcons::accessGate;
        QColor inColor = row->checkedIn ? ClientColors::success() : ClientColors::textSecondary();
        // The glyph is dimmed in the same two cases in which clicked() ignores a press on it.
        if (row->checkedIn || pending) inColor.setAlphaF(0.5f);
        paintGlyph(p, inGlyph, checkIn, inColor, option.font);
        paintGlyph(p, AppIcons::message, message, ClientColors::textSecondary(), option.font);
        // The line Enter opens, while the keyboard works the list.
        if ((option.state & QStyle::State_HasFocus) && focus_ring::visible(option.widget))
            focus_ring::paint(*p, QRectF(line).adjusted(px(2), px(2), -px(2), -px(2)), pxF(8));
        p->restore();
    }

private:
    // The fonts of the cells, made once per size and weight for the base font.
    const QFont& font(const QFont& base, double size, int weight) const {
        if (base != m_fontBase) {
            // A new base font makes every cached font and laid-out text stale, so both caches are
            // emptied together.
            m_fontBase = base;
            m_fonts.clear();
            m_texts.clear();
        }
        // Size and weight share one key: 13 px at weight 600 gives 13600. The weights used here
        // stay below 1000, so two pairs cannot meet on one key.
        const int key = std::max(1, px(size)) * 1000 + weight;
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) it = m_fonts.insert(key, deskTableFont(base, size, weight));
        return *it;
    }
    // One line of a cell, cut to its width with an ellipsis and centred on
    // the line; laid out once per line, column and width (a drag of one
    // border leaves the other columns' texts as they were).
    void drawLine(QPainter* p, const QRectF& box, int line, int column, const QString& text, bool centred = false) const {
        // The width is cut to whole pixels, as it is where badgeCell, nameCell and certCell test
        // whether a form fits. A different rounding here could put an ellipsis on a text they
        // judged to fit.
        const QStaticText* shown = cellText(p, line, column, text, int(box.width()));
        if (!shown) return;
        const QSizeF size = shown->size();
        const double x = centred ? box.center().x() - size.width() / 2 : box.left();
        p->drawStaticText(QPointF(x, box.center().y() - size.height() / 2), *shown);
    }
    // Returns the laid-out text, or null when there is no width. The pointer leads into m_texts
    // and holds only until the next call, which may clear or regrow the hash, so draw with it
    // before asking for another.
    const QStaticText* cellText(QPainter* p, int line, int column, const QString& text, int width) const {
        if (width <= 0) return nullptr;
        // The generation rises when the rows are replaced, not when the filter changes. The limit
        // of 4000 keeps the cache from growing without end, since each new width during a drag
        // adds entries under new keys.
        if (m_textsOf != m_model->generation() || m_texts.size() > 4000) {
            m_texts.clear();
            m_textsOf = m_model->generation();
        }
        const quint64 key = (quint64(quint32(line)) << 24) | (quint64(column) << 20) | quint64(width & 0xFFFFF);
        auto it = m_texts.find(key);
        // The key alone does not prove a match: after a filter change the same line can stand for
        // another client while the generation stays. Comparing the text and the font catches that,
        // and the entry is then replaced.
        if (it == m_texts.end() || it->source != text || it->font != p->font()) {
            CellText cell;
            cell.source = text;
            cell.font = p->font();
            cell.shown.setText(p->fontMetrics().elidedText(text, Qt::ElideRight, width));
            cell.shown.setTextFormat(Qt::PlainText);
            // Laying out now with the painter's own font makes size(), from which the text is
            // centred, speak of that font. It also spares the first draw the work.
            cell.shown.prepare(QTransform(), p->font());
            it = m_texts.insert(key, cell);
        }
        return &it->shown;
    }
    struct CellText {
        QString source;
        QFont font;
        QStaticText shown;
    };

    // Centres a 16 px glyph in its larger click box. The call inside needs its leading colons,
    // because this member hides the free function of the same name.
    static void paintGlyph(QPainter* p, const AppGlyph& glyph, const QRectF& box, const QColor& color, const QFont&) {
        const double size = px(16);
        ::paintGlyph(*p, QRectF(box.center().x() - size / 2, box.center().y() - size / 2, size, size), glyph, color);
    }

    DeskClientTable* m_table;
    DeskClientModel* m_model;
    // The caches are mutable because paint() is const and fills them as it goes.
    mutable QFont m_fontBase;
    mutable QHash<int, QFont> m_fonts;
    mutable QHash<quint64, CellText> m_texts;
    mutable int m_textsOf = -1;
};

}  // namespace

// The titles and the three borders between them.
class DeskClientTableHeader : public QWidget {
public:
    explicit DeskClientTableHeader(DeskClientTable* table) : QWidget(table), m_table(table) {
        setObjectName(QStringLiteral("deskTableHeader"));
        setFixedHeight(px(38));
        // Without tracking, move events come only while a button is held, and the hovered border
        // would not light up.
        setMouseTracking(true);
    }
    // The x of the border after column i.
    double borderX(int i) const {
        const std::array<double, 4> w = m_table->columnWidths();
        double x = px(kTableInset);
        // A hidden column adds neither width nor gap. At scale 1 with widths of 200, 150, 100 and
        // 90, border 0 lies at 14 + 200 + 5 = 219 and border 1 at 14 + 200 + 10 + 150 + 5 = 379,
        // each in the middle of its gap.
        for (int c = 0; c <= i; ++c)
            if (w[size_t(c)] > 0) x += w[size_t(c)] + (c < i ? px(kTableGap) : 0);
        return x + px(kTableGap) / 2;
    }
    // Gives the column whose right border lies within 5 scaled pixels of x, or -1. The last column
    // has no border to drag, and a hidden one is passed over, so its border cannot be grabbed.
    int handleAt(double x) const {
        const std::array<double, 4> w = m_table->columnWidths();
        for (int i = 0; i < 3; ++i)
            if (w[size_t(i)] > 0 && std::abs(x - borderX(i)) <= px(5)) return i;
        return -1;
    }
    int hovered() const { return m_hover; }
    int dragging() const { return m_drag; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(QRect(0, height() - 1, width(), 1), ClientColors::fg(0.08));
        const std::array<double, 4> w = m_table->columnWidths();
        p.setFont(m_table->headerFont());
        p.setPen(record_kit::mutedText());
        double x = px(kTableInset);
        for (int c = 0; c < 4; ++c) {
            if (w[size_t(c)] <= 0) continue;
            const QRectF box(x, 0, w[size_t(c)], height());
            p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, m_table->shownTitle(c));
            x += w[size_t(c)] + px(kTableGap);
        }
        for (int i = 0; i < 3; ++i) {
            // The dragged border stays lit even when the pointer has left the header and the hover
            // is cleared.
            if (i != m_hover && i != m_drag) continue;
            const double bx = borderX(i);
            p.fillRect(QRectF(bx - 0.5, height() / 2.0 - px(9), 1, px(18)), AppColors::primary());
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        // A press away from the borders stores -1, which makes the following moves plain hovering.
        m_drag = handleAt(e->position().x());
        m_lastX = e->position().x();
        update();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const double x = e->position().x();
        if (m_drag >= 0) {
            // The reference point moves only with an accepted step. If x = 300 was accepted, 320
            // refused and the pointer returns to 305, the next step is 5, not -15, so the border
            // meets the pointer again instead of drifting away from it.
            if (m_table->dragBorder(m_drag, x - m_lastX)) m_lastX = x;
            return;
        }
        const int h = handleAt(x);
        setCursor(h >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        if (h != m_hover) {
            m_hover = h;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        // The shares are stored once on release, not on each move of the drag.
        if (m_drag >= 0) m_table->endDrag();
        m_drag = -1;
        update();
    }
    void leaveEvent(QEvent*) override {
        m_hover = -1;
        update();
    }

private:
    DeskClientTable* m_table;
    int m_hover = -1;
    int m_drag = -1;
    double m_lastX = 0;
};

// A list has no children, so a valid parent index must report zero rows.
int DeskClientModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_shown.size()); }

QVariant DeskClientModel::data(const QModelIndex& index, int role) const {
    const desk_register::Row* row = rowAt(index.row());
    if (!row) return {};
    if (role == Qt::DisplayRole) return row->name;
    // Read as the line shows it: the name, the state and the certificate.
    if (role == Qt::AccessibleTextRole) {
        QStringList parts{row->name};
        for (const QString& part : {row->badge.label, row->cert.label})
            if (!part.isEmpty()) parts << part;
        return parts.join(QStringLiteral(", "));
    }
    if (role == Qt::UserRole) return row->id;
    // Tips come from the table's toolTipAt, which depends on where in the line the pointer is; a
    // role of the whole row could not tell the buttons apart.
    if (role == Qt::ToolTipRole) return {};
    if (role == Qt::AccessibleDescriptionRole) return row->email;
    return {};
}

// The shown positions are dropped with the old rows, since they would point into the wrong list.
// The model therefore reports no lines until setShown is called, which refreshShown does right
// after. The new generation tells the delegate to forget its laid-out texts.
void DeskClientModel::setRows(QList<desk_register::Row> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    ++m_generation;
    m_shown.clear();
    endResetModel();
}

// Takes positions in m_rows, in the order of the lines. The generation stays as it is, because the
// rows themselves have not changed.
void DeskClientModel::setShown(QList<int> shown) {
    beginResetModel();
    m_shown = std::move(shown);
    endResetModel();
}

void DeskClientModel::markCheckedIn(int index) {
    if (index < 0 || index >= m_rows.size()) return;
    desk_register::Row& row = m_rows[index];
    row.checkedIn = true;
    // The record is kept in step with the flag because it is what the callbacks receive.
    row.record.insert(QStringLiteral("checked_in_today"), true);
    const qsizetype line = m_shown.indexOf(index);
    if (line >= 0) Q_EMIT dataChanged(this->index(int(line)), this->index(int(line)));
}

void DeskClientModel::markCheckedIn(const QSet<QString>& ids) {
    if (ids.isEmpty()) return;
    // Counts the calls that bring at least one id, even when no row changes.
    ++m_markingsByIds;
    // Read through a const view first: a list still shared with the worker's
    // result is copied only when a row does change.
    QList<int> marks;
    const QList<desk_register::Row>& rows = m_rows;
    for (int i = 0; i < rows.size(); ++i)
        if (!rows[i].checkedIn && ids.contains(rows[i].id)) marks.append(i);
    for (const int i : std::as_const(marks)) markCheckedIn(i);
}

// Turns a line into its row through m_shown. A line out of range gives null, and that includes the
// -1 of an invalid index, so callers pass index.row() without checking the index first. The
// pointer holds only while the rows are neither replaced nor copied for a change.
const desk_register::Row* DeskClientModel::rowAt(int line) const {
    if (line < 0 || line >= m_shown.size()) return nullptr;
    const int i = m_shown[line];
    return i >= 0 && i < m_rows.size() ? &m_rows[i] : nullptr;
}

DeskClientTable::DeskClientTable(std::shared_ptr<core::Prefs> prefs, QWidget* parent) : QWidget(parent), m_prefs(std::move(prefs)) {
    setObjectName(QStringLiteral("deskClientTable"));
    // Without preferences the weights keep their defaults, and endDrag stores nothing.
    if (m_prefs) m_weights = desk_register::ColumnWeights::fromStored(m_prefs->getString(QString::fromLatin1(desk_register::kWeightsKey)));
    m_stack = new QStackedLayout(this);
    m_tablePage = new QWidget();
    auto* column = new QVBoxLayout(m_tablePage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new DeskClientTableHeader(this);
    column->addWidget(m_header);
    m_model = new DeskClientModel(this);
    m_view = new QListView();
    m_view->setObjectName(QStringLiteral("deskTableView"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new DeskClientDelegate(this, m_model));
    m_view->setFrameShape(QFrame::NoFrame);
    // The view may take one line's height for all of them, which holds because sizeHint is the
    // same for each row.
    m_view->setUniformItemSizes(true);
    m_view->setMouseTracking(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Hover events on the viewport are what sets State_MouseOver, on which the delegate's tint of
    // the line depends.
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    m_view->viewport()->setCursor(Qt::PointingHandCursor);
    QPalette pal = m_view->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    m_view->setPalette(pal);
    m_view->viewport()->setAutoFillBackground(false);
    column->addWidget(m_view, 1);
    // The filter sits on the viewport, not on the view, because that is where an item view
    // receives its mouse and tooltip events.
    m_view->viewport()->installEventFilter(this);
    // From the keyboard and a screen reader: the arrows move the current
    // line, Return, Enter and Space open it (the line draws the ring itself).
    m_view->setAccessibleName(QStringLiteral("Clienti"));
    painted_list::RowOpening opening;
    opening.open = [this](const QModelIndex& index) {
        // Fetched anew at each opening, since rows may have been replaced since the last one.
        const desk_register::Row* row = m_model->rowAt(index.row());
        if (row && onRowClicked) onRowClicked(row->record);
    };
    opening.delegatePaintsRing = true;
    opening.clickTakesFocus = true;
    painted_list::openRows(m_view, std::move(opening));
    m_stack->addWidget(m_tablePage);
    m_empty = new QWidget();
    m_empty->setObjectName(QStringLiteral("deskTableEmpty"));
    auto* empty = new QVBoxLayout(m_empty);
    empty->addStretch();
    empty->addWidget(new AppGlyphIcon(AppIcons::users, 44, ClientColors::fg(0.25), m_empty), 0, Qt::AlignCenter);
    QLabel* text = ui::text(QStringLiteral("Nessun cliente trovato"), ui::TextStyle::of(13, 500, record_kit::mutedText()), m_empty);
    text->setAlignment(Qt::AlignCenter);
    empty->addWidget(text);
    empty->addStretch();
    m_stack->addWidget(m_empty);
}

DeskClientTable::~DeskClientTable() = default;

namespace {
// Device pixels per logical pixel (the weights and the 70 px limit are logical).
double deskTableScale() { return WindowMetrics::px(1000) / 1000.0; }
}  // namespace

// Device pixels, with 0 for EMAIL while that column is hidden.
std::array<double, 4> DeskClientTable::columnWidths() const { return layout().w; }

bool DeskClientTable::emailShown() const { return layout().email; }

DeskClientTable::Layout DeskClientTable::layout() const {
    // Asked for by every cell a paint draws: worked out again only when the
    // width, the scale, the shares, a font or the rows change.
    LayoutKey key{width(), deskTableScale(), m_weights.weights(), font(), m_view->font(), m_rowsGeneration};
    if (m_layoutCache && m_layoutCache->first == key) return m_layoutCache->second;
    // EMAIL is kept only if every column then gets its need. The layout without it is the last
    // resort and is taken even when it does not fit either; its columns then keep their shares and
    // the cells are cut.
    const Layout with = layoutWith(true);
    const Layout out = with.fits ? with : layoutWith(false);
    m_layoutCache = std::pair(std::move(key), out);
    return out;
}

// Works in logical pixels until the widths are multiplied by the scale, and in device pixels after
// that. From there on each step only moves width from one column to another, so the sum stays the
// same. Keep that rule when adding a step, or the columns run into the action buttons.
DeskClientTable::Layout DeskClientTable::layoutWith(bool email) const {
    const double scale = deskTableScale();
    Layout out;
    out.email = email;
    std::array<double, 4> w = m_weights.widths(width() / scale);
    if (!email) {
        // EMAIL hidden: its share and its gap go to the others by their weights.
        const std::array<double, 4>& weight = m_weights.weights();
        const double total = w[0] + w[1] + w[2] + w[3];
        const double others = weight[0] + weight[2] + weight[3];
        // One gap fewer is needed between three columns, hence the added gap. With weights 3, 3,
        // 2, 1 and widths that sum to 900, the room is 910 and CLIENTE, STATO and CERTIFICATO get
        // 455, 303.3 and 151.7.
        const double room = total > 0 ? total + kTableGap : 0.0;
        for (const size_t i : {size_t(0), size_t(2), size_t(3)}) w[i] = room * weight[i] / others;
        w[1] = 0;
    }
    // A table too narrow for its shares (the wide desk just over 1024 px)
    // still gives CLIENTE the least width a drag leaves a column, so that a
    // first name stays whole; the other three give it up by their shares.
    const double others = w[1] + w[2] + w[3];
    if (w[0] > 0 && w[0] < desk_register::kMinColumnPx && others > 0) {
        // The cap leaves the other columns at least half of what they had. With a least width of
        // 70, CLIENTE at 50 and the others at 100, 60 and 40, it takes 20 and they end at 90, 54
        // and 36.
        const double taken = std::min(desk_register::kMinColumnPx - w[0], others / 2);
        for (size_t i = 1; i < 4; ++i) w[i] -= taken * w[i] / others;
        w[0] += taken;
    }
    for (double& v : w) v *= scale;
    // The whole titles where the line holds them beside what the cells
    // need, else "CERT.".
    const double total = w[0] + w[1] + w[2] + w[3];
    std::array<double, 4> need = needs(w, false, email);
    out.shortTitles = need[0] + need[1] + need[2] + need[3] > total;
    // Only the fourth title has a shorter form, so this second measuring can lower the need of
    // CERTIFICATO alone.
    if (out.shortTitles) need = needs(w, true, email);
    // A column narrower than it needs (STATO and CERTIFICATO on the desk
    // just over 1024 px) takes what it lacks from the columns with room to
    // spare beyond their own needs, by that room; where the line cannot
    // hold every need the shares stay (and, with EMAIL, the line drops it).
    double lack = 0, room = 0;
    for (size_t i = 0; i < 4; ++i) {
        if (w[i] < need[i]) lack += need[i] - w[i];
        else room += w[i] - need[i];
    }
    // The 0.01 absorbs rounding in the sums, so that a line that just fits is not refused. A
    // refused layout keeps its plain shares, and fits tells layout() to try again without EMAIL.
    if (lack > 0 && room + 0.01 < lack) {
        out.fits = false;
        out.w = w;
        return out;
    }
    if (lack > 0) {
        // With widths 100, 200, 60, 50 and needs 70, 120, 80, 60, the lack is 30 and the room 110.
        // CLIENTE gives 30 * 30 / 110 = 8.2 and EMAIL 21.8, which leaves 91.8, 178.2, 80 and 60,
        // still 410 in all.
        const std::array<double, 4> before = w;
        for (size_t i = 0; i < 4; ++i) {
            if (before[i] < need[i]) w[i] = need[i];
            else w[i] -= lack * (before[i] - need[i]) / room;
        }
    }
    // STATO, then CERTIFICATO, grow towards their widest whole texts
    // (STATO without the dot: a badge keeps it where it fits) with what
    // EMAIL and the other one have beyond their needs (an address cut
    // after its name reads on), CLIENTE last, down to its least width;
    // what they cannot get, they make up with their short forms.
    const auto grow = [&](size_t column, double target, std::initializer_list<std::initializer_list<size_t>> givers) {
        // Groups of givers are asked in order, and within a group each gives in proportion to its
        // spare width, never below its need. If STATO lacks 30 while EMAIL can spare 15,
        // CERTIFICATO 5 and CLIENTE 20, the first group gives all its 20 and CLIENTE the last 10.
        for (const std::initializer_list<size_t> from : givers) {
            if (w[column] >= target) break;
            double spare = 0;
            for (const size_t i : from) spare += std::max(0.0, w[i] - need[i]);
            const double taken = std::min(target - w[column], spare);
            // Also keeps the division below from running with a spare of zero, as when EMAIL is
            // hidden and has neither width nor need.
            if (taken <= 0) continue;
            for (const size_t i : from) w[i] -= taken * std::max(0.0, w[i] - need[i]) / spare;
            w[column] += taken;
        }
    };
    // The order matters: STATO may draw on CERTIFICATO, but CERTIFICATO, coming second, does not
    // take back what STATO has gained.
    grow(2, widestBadge(false), {{1, 3}, {0}});
    grow(3, widestCert(false), {{1}, {0}});
    out.w = w;
    return out;
}

// Logical pixels on both sides of the label together; callers scale the result with px().
double DeskClientTable::badgePad(bool dot) { return dot ? 24 : 14; }

// Gives the column width that holds the widest label without its dot, or 0 when there are no
// labels. With shortForms, a label that has no short form counts whole.
double DeskClientTable::widestBadge(bool shortForms) const {
    const QFontMetricsF metrics(badgeFont());
    double widest = 0;
    for (const QString& label : m_badgeLabels) {
        const QString form = shortForms ? badgeShortForm(label) : QString();
        // Rounding up and adding 1 makes up for the room being cut to whole pixels later. A label
        // of 41.3 px counts as 43, and at scale 1 the padding brings that to 57.
        widest = std::max(widest, std::ceil(metrics.horizontalAdvance(form.isEmpty() ? label : form)) + 1);
    }
    return widest > 0 ? widest + px(badgePad(false)) : 0.0;
}

QString DeskClientTable::badgeShortForm(const QString& label) {
    static const QHash<QString, QString> forms{
        {QStringLiteral("In ritardo"), QStringLiteral("Ritardo")},  {QStringLiteral("In scadenza"), QStringLiteral("In scad.")},
        {QStringLiteral("Non pagato"), QStringLiteral("Insoluto")}, {QStringLiteral("Annullato"), QStringLiteral("Annull.")},
        {QStringLiteral("In attesa"), QStringLiteral("Attesa")},
    };
    // A label without a short form yields an empty string, which callers read as "use the whole
    // one".
    return forms.value(label.simplified());
}

// Tries the whole label with its dot, then without, then the short form in the same way, and takes
// the first that fits. The dot is thus given up before the wording is. Past these, a word is cut
// by hand, so that no ellipsis shows.
DeskClientTable::BadgeCell DeskClientTable::badgeCell(const QString& label, const QFontMetrics& metrics, double columnWidth) {
    const auto fits = [&](const QString& t, bool dot) {
        const int room = int(std::max(0.0, columnWidth - px(badgePad(dot))));
        return metrics.elidedText(t, Qt::ElideRight, room) == t;
    };
    const QString whole = label.simplified();
    // With no label there is nothing to fit, and the pill shows only its dot.
    if (whole.isEmpty()) return {true, whole};
    const QString shortForm = badgeShortForm(whole);
    QStringList forms{whole};
    if (!shortForm.isEmpty()) forms << shortForm;
    for (const QString& form : std::as_const(forms))
        for (const bool dot : {true, false})
            if (fits(form, dot)) return {dot, form};
    // The first letters of its first word past "In", "Da", … with a point,
    // as many as fit (at least one).
    QString word;
    // The first word is kept unless it has at most two letters and a longer one follows. "In
    // scad." gives "scad.", and without its point the cuts tried are "sca." and "sc.".
    for (const QString& w : forms.last().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (word.isEmpty() || (word.size() <= 2 && w.size() > 2)) word = w;
    word.remove(QLatin1Char('.'));
    for (qsizetype n = word.size() - 1; n > 1; --n) {
        const QString cut = word.left(n) + QLatin1Char('.');
        if (fits(cut, false)) return {false, cut};
    }
    // Returned without a test of its width, so in a very narrow column drawing may still cut it.
    return {false, word.left(1) + QLatin1Char('.')};
}

QFont DeskClientTable::badgeFont() const { return deskTableFont(m_view->font(), 11, 600); }

// Repeats the delegate's choice from the same font and width, so it tells what the line shows
// without painting it. A line out of range gives a default cell.
DeskClientTable::BadgeCell DeskClientTable::shownBadge(int line) const {
    const desk_register::Row* row = m_model->rowAt(line);
    if (!row) return {};
    return badgeCell(row->badge.label, QFontMetrics(badgeFont()), columnWidths()[2]);
}

// No padding is added, unlike for the badges, because a certificate is drawn as bare text over the
// full width of its column.
double DeskClientTable::widestCert(bool shortForms) const {
    const QFontMetricsF metrics(certFont());
    double widest = 0;
    for (const QString& label : m_certLabels) {
        const QString form = shortForms ? certShortForm(label) : QString();
        widest = std::max(widest, std::ceil(metrics.horizontalAdvance(form.isEmpty() ? label : form)) + 1);
    }
    return widest;
}

double DeskClientTable::usefulEmail() const {
    // Measured once per member list and font (a line painted asks often).
    const QFont font = emailFont();
    // The key holds the font alone, so setRows has to reset this value when the names change.
    if (m_usefulEmail && m_usefulEmail->first == font) return m_usefulEmail->second;
    // Shaping every address of a large gym (thousands) takes tens of
    // milliseconds: a quick width (the sum of its characters' advances,
    // each character measured once) picks the few names that can be the
    // widest, and only those are shaped. Kerning moves a name's width by
    // less than the margin kept; a name with letters beyond the Latin ones
    // (joined or reordered when shaped) is always shaped.
    const QFontMetricsF metrics(font);
    const double cap = px(160);
    constexpr char16_t kLatinEnd = 0x250;
    std::array<double, kLatinEnd> advances;
    // The value -1 means not measured yet; each character's advance is filled in the first time it
    // turns up.
    advances.fill(-1.0);
    // Here -1 marks a name whose quick width cannot be relied on, and the last loop shapes it
    // whatever its length.
    QList<double> quick(m_mailNames.size(), -1.0);
    double top = 0;
    for (qsizetype i = 0; i < m_mailNames.size(); ++i) {
        double sum = 0;
        bool simple = true;
        for (const QChar c : m_mailNames[i]) {
            if (c.unicode() >= kLatinEnd) {
                simple = false;
                break;
            }
            double& advance = advances[c.unicode()];
            if (advance < 0) advance = metrics.horizontalAdvance(c);
            sum += advance;
        }
        if (!simple) continue;
        quick[i] = sum;
        top = std::max(top, sum);
    }
    // With a top of 100 the margin is 4 and names from 96 up are shaped. With a top of 300 and a
    // cap of 160, the margin is 12 and the bound 148.
    const double from = std::min(top, cap) - std::max(3.0, top * 0.04);
    double widest = 0;
    // Stops as soon as the cap is reached, because no later name can raise the result beyond it.
    for (qsizetype i = 0; i < m_mailNames.size() && widest < cap; ++i)
        if (quick[i] < 0 || quick[i] >= from)
            widest = std::max(widest, std::ceil(metrics.horizontalAdvance(m_mailNames[i])) + 1);
    widest = std::min(widest, cap);
    m_usefulEmail = std::pair(font, widest);
    return widest;
}

QString DeskClientTable::certShortForm(const QString& label) {
    static const QHash<QString, QString> forms{
        {QStringLiteral("Cert. valido"), QStringLiteral("Valido")},     {QStringLiteral("In scadenza"), QStringLiteral("In scad.")},
        {QStringLiteral("Da verificare"), QStringLiteral("Da verif.")}, {QStringLiteral("Cert. mancante"), QStringLiteral("Mancante")},
    };
    return forms.value(label.simplified());
}

// The whole label is kept when it fits or when it has no short form, in which case drawing cuts
// it. The short form is returned untested and may be cut as well.
QString DeskClientTable::certCell(const QString& label, const QFontMetrics& metrics, double columnWidth) {
    const QString whole = label.simplified();
    const QString shortForm = certShortForm(whole);
    const int room = int(std::max(0.0, columnWidth));
    if (shortForm.isEmpty() || metrics.elidedText(whole, Qt::ElideRight, room) == whole) return whole;
    return shortForm;
}

QFont DeskClientTable::certFont() const { return deskTableFont(m_view->font(), 12, 600); }

QString DeskClientTable::shownCert(int line) const {
    const desk_register::Row* row = m_model->rowAt(line);
    if (!row) return {};
    return certCell(row->cert.label, QFontMetrics(certFont()), columnWidths()[3]);
}

QFont DeskClientTable::emailFont() const { return deskTableFont(m_view->font(), 12, 400); }

// Cuts the address at whole pixels as drawLine does, and gives an empty string while the column is
// hidden.
QString DeskClientTable::shownEmail(int line) const {
    const desk_register::Row* row = m_model->rowAt(line);
    const Layout l = layout();
    if (!row || !l.email) return {};
    return QFontMetrics(emailFont()).elidedText(row->email, Qt::ElideRight, int(l.w[1]));
}

// Serves both the painting of the titles and the measuring in needs(). The bold weight and the
// letter spacing widen the text, so measuring with another font would leave the titles cut.
QFont DeskClientTable::headerFont() const {
    QFont f = font();
    f.setPixelSize(std::max(1, px(10)));
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return f;
}

// Gives the least width of each column in device pixels: its title, or its widest content in short
// form if that is wider. The shares are passed in so that CLIENTE does not ask for more than it
// was given just to reach its least width.
std::array<double, 4> DeskClientTable::needs(const std::array<double, 4>& shares, bool shortTitles, bool email) const {
    std::array<double, 4> need{};
    const QFontMetricsF metrics(headerFont());
    for (size_t i = 0; i < 4; ++i)
        need[i] = std::ceil(metrics.horizontalAdvance(QLatin1String(shortTitles ? kShortTableTitles[i] : kTableTitles[i]))) + 1;
    // CLIENTE keeps the least width given above for its first names.
    need[0] = std::max(need[0], std::min(shares[0], desk_register::kMinColumnPx * deskTableScale()));
    // A hidden EMAIL needs nothing, not even room for its title; otherwise it would still count in
    // the sums of layoutWith.
    need[1] = email ? std::max(need[1], usefulEmail()) : 0.0;
    // Short forms are enough for a need. The wish for whole labels is served later, from whatever
    // width is spare.
    need[2] = std::max(need[2], widestBadge(true));
    need[3] = std::max(need[3], widestCert(true));
    return need;
}

// Cut with an ellipsis when even the chosen form is too wide. A hidden or unknown column has no
// title.
QString DeskClientTable::shownTitle(int column) const {
    if (column < 0 || column > 3) return {};
    const Layout l = layout();
    if (column == 1 && !l.email) return {};
    const char* title = l.shortTitles ? kShortTableTitles[column] : kTableTitles[column];
    return QFontMetrics(headerFont()).elidedText(QLatin1String(title), Qt::ElideRight, int(l.w[size_t(column)]));
}

DeskClientTable::NameCell DeskClientTable::nameCell(const QString& name, const QFontMetrics& metrics, double columnWidth) {
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Candidates run from fullest to shortest in wording. "Maria Francesca Ricci" gives itself,
    // then "Maria F. R.", "Maria", "M. Francesca Ricci" and "Francesca Ricci". An empty name
    // leaves one empty candidate and does not reach words.first().
    QStringList candidates{words.join(QLatin1Char(' '))};
    if (words.size() > 1) {
        QString initials = words.first();
        for (qsizetype i = 1; i < words.size(); ++i) initials += QLatin1Char(' ') + words[i].left(1) + QLatin1Char('.');
        candidates << initials << words.first();
        // A long first name in a narrow column: its initial and the surname
        // ("F. Ricci"), then the surname alone, rather than a cut fragment.
        QStringList rest = words.mid(1);
        candidates << words.first().left(1) + QStringLiteral(". ") + rest.join(QLatin1Char(' ')) << rest.join(QLatin1Char(' '));
    }
    // The squares show on every line or on none: only where they leave the
    // text the least width of a column.
    const double square = px(32) + px(10);
    // Depends on the column alone, not on the name, which is what keeps the lines alike. At scale
    // 1 and a least width of 70, a column of 112 shows the square and leaves 70 for the text; at
    // 111 the square goes and the text has it all.
    const bool withSquare = columnWidth - square >= px(desk_register::kMinColumnPx);
    // What fits as the line is cut when painted (whole pixels).
    const int room = int(columnWidth - (withSquare ? square : 0.0));
    for (const QString& c : std::as_const(candidates))
        if (metrics.elidedText(c, Qt::ElideRight, room) == c) return {withSquare, c};
    // Not even the first name: it is cut.
    return {withSquare, candidates.last()};
}

QFont DeskClientTable::nameFont() const { return deskTableFont(m_view->font(), 13, 600); }

DeskClientTable::NameCell DeskClientTable::shownName(int line) const {
    const desk_register::Row* row = m_model->rowAt(line);
    if (!row) return {};
    return nameCell(row->name, QFontMetrics(nameFont()), columnWidths()[0]);
}

// The buttons come first, then the address, which is offered only while its column is hidden. The
// position is in viewport coordinates, as indexAt and visualRect expect.
QString DeskClientTable::toolTipAt(const QPoint& pos) const {
    const QModelIndex index = m_view->indexAt(pos);
    const desk_register::Row* row = m_model->rowAt(index.row());
    if (!row) return QString();
    const QRect line = m_view->visualRect(index);
    if (checkInRect(line).contains(pos))
        return AppLang::t(row->checkedIn ? QStringLiteral("Check-in già fatto oggi") : QStringLiteral("Check-in rapido"));
    if (messageRect(line).contains(pos)) return AppLang::t(QStringLiteral("Messaggio"));
    if (!emailShown()) return row->email;
    return QString();
}

bool DeskClientTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            ui::showPlainToolTip(help->globalPos(), tip, m_view->viewport());
        // The event ends here, so the view does not go on to its own tooltip handling, which would
        // ask the model.
        return true;
    }
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        // The release is passed on below after it is handled, so the view still sees the end of
        // the press it received.
        if (e->button() == Qt::LeftButton) clicked(e->position().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}

void DeskClientTable::openCurrent() {
    // With no current line the row is -1, rowAt gives null and nothing opens.
    const desk_register::Row* row = m_model->rowAt(m_view->currentIndex().row());
    if (row && onRowClicked) onRowClicked(row->record);
}

int DeskClientTable::shownCount() const { return m_model->rowCount(); }

// Returns false when the frame matches no row in the list, so the caller can tell that nothing was
// marked. The search covers all rows, including those the filter hides.
bool DeskClientTable::showCheckin(const QJsonObject& frame) {
    const std::optional<int> index = desk_register::rowOfCheckin(m_model->rows(), frame);
    if (!index) return false;
    m_model->markCheckedIn(*index);
    return true;
}

bool DeskClientTable::listsAnyoneOf(const QJsonObject& frame) const {
    return desk_register::checkinNamesListed(m_model->rows(), frame);
}

void DeskClientTable::showCheckins(const QSet<QString>& memberIds) { m_model->markCheckedIn(memberIds); }

// Gathers the distinct texts from which the columns are sized. It touches no widget or member,
// only the rows it is given. Labels are looked up in a plain list, which suits a handful of
// different ones, while the mail names, possibly one per client, go through a set.
DeskClientTable::RowTexts DeskClientTable::rowTextsOf(const QList<desk_register::Row>& rows) {
    RowTexts out;
    QSet<QString> mailNames;
    mailNames.reserve(rows.size());
    for (const desk_register::Row& row : rows) {
        if (!out.badgeLabels.contains(row.badge.label)) out.badgeLabels.append(row.badge.label);
        if (!out.certLabels.contains(row.cert.label)) out.certLabels.append(row.cert.label);
        const qsizetype at = row.email.indexOf(QLatin1Char('@'));
        // Keeps the part up to and including the @. Text without an @, or beginning with one,
        // stays whole.
        const QString name = at > 0 ? row.email.left(at + 1) : row.email;
        if (!name.isEmpty() && !mailNames.contains(name)) {
            mailNames.insert(name);
            out.mailNames.append(name);
        }
    }
    return out;
}

void DeskClientTable::setRows(QList<desk_register::Row> rows) {
    // Read through a const view: a list still shared with the worker's
    // result is not copied row by row.
    RowTexts texts = rowTextsOf(std::as_const(rows));
    // The texts were gathered in a statement of their own because this call moves the rows away.
    setRows(std::move(rows), std::move(texts));
}

// The texts must come from the same rows, as rowTextsOf gives them, or the columns are sized for
// other labels. Here the caches tied to the old rows are dropped: the mail width by reset, the
// layout by the new generation.
void DeskClientTable::setRows(QList<desk_register::Row> rows, RowTexts texts) {
    m_badgeLabels = std::move(texts.badgeLabels);
    m_certLabels = std::move(texts.certLabels);
    m_mailNames = std::move(texts.mailNames);
    m_usefulEmail.reset();
    ++m_rowsGeneration;
    m_model->setRows(std::move(rows));
    // Happens once in the table's life, with the first rows that are not empty; later calls draw
    // all lines at once.
    if (!m_hadRows && !m_model->rows().isEmpty()) {
        m_hadRows = true;
        m_lowerLinesHeld = true;
    }
    refreshShown();
}

bool DeskClientTable::drawsLineNow(const QRect& line) {
    if (m_lowerLinesHeld) {
        // The first paint that draws lines: the rest come on a turn after it.
        if (!std::exchange(m_lowerLinesQueued, true)) {
            QPointer<DeskClientTable> self(this);
            ui::oneATurn(this, [self] {
                if (!self) return;
                self->m_lowerLinesHeld = false;
                self->m_view->viewport()->update();
            });
        }
        // In a viewport 600 px high with lines of 52, the line starting at 260 is drawn and the
        // one at 312 waits for the queued repaint.
        if (line.top() >= m_view->viewport()->height() / 2) return false;
    }
    ++m_linesDrawn;
    return true;
}

// Replaces both the filter and the query; an empty optional stands for no filter value.
void DeskClientTable::setFilter(std::optional<QString> filter, const QString& query) {
    m_filter = std::move(filter);
    m_query = query;
    refreshShown();
}

void DeskClientTable::setPending(const QSet<QString>& ids) {
    // The new set replaces the old one. A repaint is enough, since only the dimming of a glyph
    // depends on it.
    m_pending = ids;
    m_view->viewport()->update();
}

void DeskClientTable::refreshShown() {
    // The positions refer to the model's current rows, so this must run after each change of the
    // rows or of the filter.
    m_model->setShown(desk_register::filtered(m_model->rows(), m_filter, m_query));
    m_stack->setCurrentWidget(m_model->rowCount() > 0 ? m_tablePage : m_empty);
}

bool DeskClientTable::dragBorder(int column, double dx) {
    const double scale = deskTableScale();
    // The pointer moves in device pixels while the weights work in logical ones, hence both
    // divisions. A refusal goes back to the header, which then keeps its reference point.
    if (!m_weights.resize(column, dx / scale, width() / scale)) return false;
    m_header->update();
    // No cache needs clearing: the weights are part of the layout key, so the next paint works out
    // new widths.
    m_view->viewport()->update();
    return true;
}

void DeskClientTable::endDrag() {
    if (m_prefs) m_prefs->setString(QString::fromLatin1(desk_register::kWeightsKey), m_weights.stored());
}

QRectF DeskClientTable::checkInRect(const QRect& line) {
    const double size = px(26);
    const double right = line.right() + 1 - px(kTableInset);
    return QRectF(right - 2 * size - px(2), line.center().y() - size / 2, size, size);
}

QRectF DeskClientTable::messageRect(const QRect& line) {
    const double size = px(26);
    const double right = line.right() + 1 - px(kTableInset);
    return QRectF(right - size, line.center().y() - size / 2, size, size);
}

void DeskClientTable::clicked(const QPoint& pos) {
    const QModelIndex index = m_view->indexAt(pos);
    const desk_register::Row* row = m_model->rowAt(index.row());
    if (!row) return;
    const QRect line = m_view->visualRect(index);
    // Copied before a callback runs, because a callback may replace the rows and leave the row
    // pointer dangling.
    const QJsonObject record = row->record;
    if (checkInRect(line).contains(pos)) {
        if (!row->checkedIn && !m_pending.contains(row->id) && onCheckIn) onCheckIn(record);
        // Returns even when the check-in was not allowed, so a press on the dimmed button does not
        // open the client instead.
        return;
    }
    if (messageRect(line).contains(pos)) {
        if (onMessage) onMessage(record);
        return;
    }
    if (onRowClicked) onRowClicked(record);
}

void DeskClientTable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The titles and borders depend on the table's width, which is part of the layout key, so they
    // are painted again from the new widths.
    m_header->update();
}
