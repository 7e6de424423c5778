/*
 * Turns payment entries into ready-to-draw row descriptions, keeps those descriptions in a list
 * model, and sizes, paints and hit-tests them in a list view. A description is built the first
 * time a row is asked for, in three layers: the payment itself, then its receipt and the user's
 * rights, then the "not confirmed" override. Sizing, painting and hit-testing share one geometry
 * function, so what is clicked is what was drawn. Model changes that can alter row heights reset
 * the list, while the others only ask for a repaint. Taps and keys leave the view through
 * callbacks, run on the next turn of the event loop.
 */
#include "widgets/desk/payments_detail_rows.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "l10n/status_words.h"
#include "widgets/layout.h"
#include "utils/date_format_pref.h"

#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

namespace payments_detail {

// The online source is tested first, so such a payment reads as a card whatever its payment_method
// says. A method that is missing or only spaces counts as cash.
QString methodLabel(const QJsonObject& p) {
    if (matches(PaymentsSource::online, p.value(QLatin1String("source")))) return QStringLiteral("Carta (online)");
    const QString method = fieldText(p, "payment_method").trimmed();
    return method.isEmpty() ? QStringLiteral("Contanti") : status_words::paymentMethod(method);
}


// First layer of a row, taken from the payment alone. applyReceipt and markUnconfirmed later
// overwrite parts of it, so the menu, button and status set here are not final.
RowLook lookOf(const Entry& entry, PaymentsSource source, bool selectionMode, const QDateTime& now, const QTimeZone& zone) {
    const QJsonObject& p = entry.data;
    const RowFlags f = flagsOf(p, now);
    RowLook l;
    l.id = entry.id;
    l.name = fieldText(p, "client_name");
    if (l.name.isEmpty()) l.name = QStringLiteral("Cliente sconosciuto");
    // The time is moved to the zone before both the day and the hour are taken, so they agree:
    // 23:30 UTC in a zone one hour ahead shows the next day at 00:30. An entry without a time
    // shows a dash.
    l.date = entry.at ? formatDisplayDate(entry.at->toTimeZone(zone).date()) + QString::fromUtf8(" · ") + entry.at->toTimeZone(zone).toString(QStringLiteral("HH:mm")) : QString::fromUtf8("—");
    l.description = fieldText(p, "description");
    // Runs after name and description are filled, because it moves the description into the title
    // and then reuses its place for the method.
    if (source == PaymentsSource::member) {
        // The member's own list: what was paid is the row's title, how it was paid under it.
        l.name = l.description.isEmpty() ? QStringLiteral("Pagamento") : l.description;
        l.description = methodLabel(p);
    }
    l.reference = referenceLine(p, f);
    // An invalid colour is the sign for "no special ink"; paint() then falls back to the secondary
    // text colour.
    l.referenceColor = f.restoreRow && !f.creditNote ? QColor(0x34, 0xD3, 0x99) : QColor();
    const QString reason = fieldText(p, "void_reason");
    if (f.cancelled && !f.creditNote && !reason.isEmpty()) l.reason = QStringLiteral("Motivo: ") + reason;
    // For a payment still standing but partly credited: 5000 cents with 2000 credited shows 2000
    // as reversed and 3000 as left.
    if (!f.cancelled && !f.creditNote && f.creditedCents > 0)
        l.credited = QStringLiteral("Stornati ") + formatAmount(f.creditedCents) + QString::fromUtf8(" · restano ") +
                     formatAmount(f.amountCents - f.creditedCents);
    l.amount = formatAmount(f.amountCents);
    l.negative = f.negative;
    // A credit note gets no status even when its cancelled flag is set, so its right column has no
    // status line.
    if (f.cancelled && !f.creditNote) {
        l.status = f.fullyRestored ? QString::fromUtf8("Annullato · ripristinato") : QStringLiteral("Annullato");
        l.statusColor = f.fullyRestored ? QColor(0x34, 0xD3, 0x99) : QColor(0xEF, 0x53, 0x50);
    }
    l.printLabel = f.hasPdf ? QStringLiteral("Stampa") : QStringLiteral("Genera");
    l.printEnabled = !f.negative;
    // In selection mode the menu list is empty, which is also how payGeometry knows to leave out
    // the menu button.
    l.menu = selectionMode ? QStringList() : menuValues(f);
    l.voidable = f.voidable;
    // The order decides: a negative row gets the arrow even if it has a PDF, and the payment's
    // source matters only when there is neither.
    l.icon = f.negative  ? QStringLiteral("arrow-counterclockwise")
             : f.hasPdf ? QStringLiteral("receipt")
                        : (!matches(PaymentsSource::online, p.value(QLatin1String("source"))) ? QStringLiteral("cash-coin")
                                                                                               : QStringLiteral("credit-card"));
    return l;
}

// Words and ink for the fiscal receipt. A status not listed here gives an empty text, and the row
// then has no receipt line at all. The colour may be null when only the words are wanted.
QString receiptLine(const QJsonObject& p, const std::optional<LocalReceiptState>& kept, QColor* color) {
    const QString status = fieldText(p, "fiscal_status");
    QColor ink = ClientColors::textSecondary();
    QString text;
    if (status == QLatin1String("ok")) {
        const QString number = fieldText(p, "fiscal_receipt_number").trimmed();
        text = number.isEmpty() ? QStringLiteral("Scontrino emesso") : QStringLiteral("Scontrino N. ") + number;
        ink = ClientColors::success();
    } else if (status == QLatin1String("pending_local")) {
        // What this computer keeps of a print counts only while the backend still waits for the receipt.
        if (kept == LocalReceiptState::unknown) {
            text = QStringLiteral("Scontrino: esito sconosciuto");
            ink = ClientColors::warningText();
        } else if (kept == LocalReceiptState::printedNoNumber) {
            text = QStringLiteral("Scontrino stampato, numero non letto");
            ink = AppColors::primary();
        } else if (kept == LocalReceiptState::printedUnconfirmed) {
            text = QStringLiteral("Scontrino stampato, da registrare");
            ink = AppColors::primary();
        } else {
            // Also reached when nothing is kept for this payment, since an empty optional equals
            // none of the states tested above.
            text = QStringLiteral("Scontrino da stampare");
            ink = ClientColors::warningText();
        }
    } else if (status == QLatin1String("failed")) {
        text = QStringLiteral("Scontrino non emesso");
        ink = ClientColors::danger();
    } else if (status == QLatin1String("voided")) {
        text = QStringLiteral("Scontrino annullato");
    } else if (status == QLatin1String("pending")) {
        text = QStringLiteral("Scontrino in coda");
    }
    // Written for an empty text too, so the caller's colour never stays from an earlier call.
    if (color) *color = ink;
    return text;
}

// Gives the menu value of the one fiscal step a row can offer, or an empty string. Online
// payments, entries without an id and receipts not in pending_local offer none.
QString fiscalActionOf(const QJsonObject& p, const std::optional<LocalReceiptState>& kept, PaymentsSource source) {
    if (source == PaymentsSource::online || fieldText(p, "id").isEmpty() ||
        fieldText(p, "fiscal_status") != QLatin1String("pending_local"))
        return {};
    // Any of these three states means a print was already tried here, so the row offers to settle
    // that one instead of printing again.
    const bool unclear = kept == LocalReceiptState::unknown || kept == LocalReceiptState::printedNoNumber ||
                         kept == LocalReceiptState::printedUnconfirmed;
    return unclear ? QStringLiteral("reconfirm_fiscal") : QStringLiteral("print_fiscal");
}

// Second layer: adds the receipt line, then takes away or adds actions by the user's rights. It
// expects a look fresh from lookOf, since it prepends to the menu and a second run would add the
// fiscal entry twice.
void applyReceipt(RowLook& look, const QJsonObject& p, const std::optional<LocalReceiptState>& kept, PaymentsSource source,
                  const ListRights& rights, bool selectionMode) {
    look.receipt = receiptLine(p, kept, &look.receiptColor);
    // Done before the fiscal entry is added: a user with only the fiscal right loses the ordinary
    // actions but still gets the fiscal one.
    if (!rights.bookActions) {
        look.menu.clear();
        look.voidable = false;
    }
    // Stopping here in selection mode keeps the menu empty, as lookOf left it.
    if (selectionMode || !rights.fiscal) return;
    const QString fiscal = fiscalActionOf(p, kept, source);
    if (!fiscal.isEmpty()) look.menu.prepend(fiscal);
    // Reconfirming takes over the row's print button as well, and enables it even where lookOf had
    // switched it off.
    if (fiscal == QLatin1String("reconfirm_fiscal")) {
        look.printLabel = QStringLiteral("Riconferma");
        look.printEnabled = true;
        look.printFiscal = true;
    }
}

// Last layer, and it must stay last: it replaces the button that applyReceipt may have set to
// reconfirm and drops every menu action. With voidable off the row also loses its check box and
// its long press. Amount, texts and receipt line stay.
void markUnconfirmed(RowLook& look) {
    look.status = QStringLiteral("Esito non confermato");
    look.statusColor = ClientColors::warningText();
    look.printLabel = QStringLiteral("Verifica");
    look.printEnabled = true;
    look.printFiscal = false;
    look.menu.clear();
    look.voidable = false;
}

}  // namespace payments_detail

using payments_detail::RowLook;

// ---- Model ----

PaymentsListModel::PaymentsListModel(QObject* parent) : QAbstractListModel(parent), m_zone(QTimeZone::systemTimeZone()) {}

// A flat list: a valid parent is a row, and rows have no children.
int PaymentsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// Only the text roles are answered here. The delegate takes everything it draws straight from
// lookAt().
QVariant PaymentsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const RowLook& l = lookAt(index.row());
        QString text = l.name + QStringLiteral(", ") + l.amount;
        // Read aloud: the row's state and where its receipt stands too.
        if (role == Qt::AccessibleTextRole)
            for (const QString& part : {l.status, l.receipt})
                if (!part.isEmpty()) text += QStringLiteral(", ") + part;
        return text;
    }
    return {};
}

// The rows are pointers to entries the model does not own, so the caller must keep them alive and
// in place while they are shown. The comparison below is of those pointers, not of the entries'
// contents.
void PaymentsListModel::present(QList<const payments_detail::Entry*> rows, PaymentsSource source, bool selectionMode) {
    if (rows == m_rows && source == m_source) {
        // The same rows (a selection, a batch): drawn again where they are, at
        // the same heights, so the list keeps its scroll position.
        m_selectionMode = selectionMode;
        // One moment is kept for all rows, so descriptions built later, while scrolling, are
        // judged by the same time as the first ones.
        m_now = core::currentDateTime();
        // Empties the cache and also gives it one slot per row; lookAt() indexes it without a
        // check and relies on the two sizes being equal.
        m_looks.assign(size_t(m_rows.size()), std::nullopt);
        Q_EMIT redrawn();
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    m_source = source;
    m_selectionMode = selectionMode;
    m_now = core::currentDateTime();
    m_looks.assign(size_t(m_rows.size()), std::nullopt);
    endResetModel();
}

// The descriptions are kept: busy, batch and selected are read at paint time through enabledAt()
// and selectedAt(), and none of them changes a height.
void PaymentsListModel::setState(QSet<QString> busy, bool batch, QStringList selected) {
    m_busy = std::move(busy);
    m_batch = batch;
    m_selected = std::move(selected);
    Q_EMIT redrawn();
}

// An unconfirmed row gains a status line and may lose its reach for a menu, so heights can change
// and a reset is needed. An equal set returns early, which spares the scroll position.
void PaymentsListModel::setUnconfirmed(QSet<QString> ids) {
    if (ids == m_unconfirmed) return;
    beginResetModel();
    m_unconfirmed = std::move(ids);
    m_looks.assign(size_t(m_rows.size()), std::nullopt);
    endResetModel();
}

// A reset, because a right or a kept state changes a row's words, menu and button, and with them
// its layout. Unchanged input returns early and leaves the list where it is.
void PaymentsListModel::setReceipts(QHash<QString, LocalReceiptState> kept, payments_detail::ListRights rights) {
    if (kept == m_kept && rights.bookActions == m_rights.bookActions && rights.fiscal == m_rights.fiscal) return;
    beginResetModel();
    m_kept = std::move(kept);
    m_rights = rights;
    m_looks.assign(size_t(m_rows.size()), std::nullopt);
    endResetModel();
}

// Builds the row's description on first use and keeps it until the cache is emptied. The row must
// be in range. The reference points into that cache, so copy what is needed before anything that
// may call present() or one of the resetting setters.
const RowLook& PaymentsListModel::lookAt(int row) const {
    std::optional<RowLook>& slot = m_looks[size_t(row)];
    if (!slot) {
        const payments_detail::Entry& entry = *m_rows.at(row);
        slot = payments_detail::lookOf(entry, m_source, m_selectionMode, m_now, m_zone);
        const auto kept = m_kept.constFind(entry.id);
        // No kept state is passed on as an empty optional, which receiptLine() and
        // fiscalActionOf() read as "nothing printed here yet".
        payments_detail::applyReceipt(*slot, entry.data, kept == m_kept.constEnd() ? std::nullopt : std::optional<LocalReceiptState>(*kept),
                                      m_source, m_rights, m_selectionMode);
        if (m_unconfirmed.contains(slot->id)) payments_detail::markUnconfirmed(*slot);
    }
    return *slot;
}

// A running batch switches off every row; otherwise only the busy ones are off.
bool PaymentsListModel::enabledAt(int row) const { return !m_batch && !m_busy.contains(m_rows.at(row)->id); }

bool PaymentsListModel::selectedAt(int row) const { return m_selected.contains(m_rows.at(row)->id); }

// A walk over the rows, giving the first match or -1.
int PaymentsListModel::rowOf(const QString& id) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i)->id == id) return i;
    return -1;
}

// ---- Geometry and painting ----

namespace {

// Sizes before scaling: each goes through pxF() where it is used.
constexpr double kPayPadY = 10;
constexpr double kPayCheck = 22;
constexpr double kPayTile = 36;
constexpr double kPayGap = 10;
constexpr double kPayMenu = 28;
constexpr double kPayButtonH = 28;

// The row's fonts and their metrics, made once for the current scale (sizing
// and painting thousands of rows must not build a font each time).
// Widths of one font's texts, each measured once: the rows of a whole book
// repeat a few amounts, states and button labels, and measuring a text
// shapes it (the most of sizing a thousand rows).
class PayWidths {
public:
    // Must run before the first of() with a non-empty text, because there are no metrics until
    // then. The stored widths go too, as they belong to the font before.
    void reset(const QFont& font) {
        m_fm.emplace(font);
        m_widths.clear();
    }
    double of(const QString& text) {
        if (text.isEmpty()) return 0;
        if (const auto it = m_widths.constFind(text); it != m_widths.constEnd()) return *it;
        if (m_widths.size() >= 8192) m_widths.clear();  // free texts (reasons) never pile up
        return *m_widths.insert(text, m_fm->horizontalAdvance(text));
    }

private:
    std::optional<QFontMetricsF> m_fm;
    QHash<QString, double> m_widths;
};

// The width caches are mutable so that code holding the shared const reference can still measure.
// Each must be reset with the very font its text is painted in, or the columns come out too narrow
// or too wide.
struct PayFonts {
    double scale = 0;
    QFont name, date, description, small, smallBold, credited, amount, print;
    mutable PayWidths amountW, statusW, printW, smallW;
};

// One shared set, rebuilt when pxF(1) changes. Fonts and width caches are renewed together; widths
// left from another scale would give wrong columns.
const PayFonts& payFonts() {
    static PayFonts f;
    const double scale = pxF(1);
    if (f.scale != scale) {
        f.scale = scale;
        f.name = ui::TextStyle::of(14, 700).font();
        f.date = ui::TextStyle::of(12, 400).font();
        f.description = ui::TextStyle::of(12.5, 500).font();
        f.small = ui::TextStyle::of(11.5, 500).font();
        f.smallBold = ui::TextStyle::of(11.5, 700).font();
        f.credited = ui::TextStyle::of(11.5, 600).font();
        f.amount = ui::TextStyle::of(14.5, 800).font();
        f.print = ui::TextStyle::of(12, 700).font();
        f.amountW.reset(f.amount);
        f.statusW.reset(f.smallBold);
        f.printW.reset(f.print);
        f.smallW.reset(f.small);
    }
    return f;
}

// The accent of the tile, a ticked box and positive amounts. Any source other than member and cash
// gets the blue.
QColor payAccent(PaymentsSource source) {
    if (source == PaymentsSource::member) return QColor(0x34, 0xD3, 0x99);
    return source == PaymentsSource::cash ? QColor(0xFF, 0xB7, 0x4D) : QColor(0x42, 0xA5, 0xF5);
}

QColor payTint(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// An empty check or menu box means the row has none. The text box has no height: only its left,
// top and width are used, and the lines are stacked downwards from its top.
struct PayGeometry {
    QRectF check, tile, text, amount, status, print, menu;
    double reasonHeight = 0;
};

// The extra 38 must cover what paint() puts around the label: the words start 28 from the left
// edge (9 + 14 + 5), which leaves 10 on the right.
double payPrintWidth(const RowLook& l) { return payFonts().printW.of(l.printLabel) + pxF(14 + 6 + 18); }

// The height of the reason, at most two lines of the text column.
double payReasonHeight(const QString& reason, double width) {
    // A reason that fits the width on one line takes 16, a longer one 32; paint() reads the number
    // of lines back from this height.
    if (reason.isEmpty()) return 0;
    const double line = pxF(16);
    return payFonts().smallW.of(reason) > width ? 2 * line : line;
}

// The single source of a row's boxes for sizeHint(), paint() and zoneRect(). Only the left, right
// and top of the rectangle are read, so sizeHint() can pass one with no height.
PayGeometry payGeometry(const QRectF& r, const RowLook& l, bool selectionMode) {
    PayGeometry g;
    double x = r.left();
    const double top = r.top() + pxF(kPayPadY);
    // The check column shifts the rest by 32 (22 + 10), so the text starts at 78 from the left
    // instead of 46.
    if (selectionMode) {
        g.check = QRectF(x, top + pxF(7), pxF(kPayCheck), pxF(kPayCheck));
        x += pxF(kPayCheck + kPayGap);
    }
    g.tile = QRectF(x, top, pxF(kPayTile), pxF(kPayTile));
    x += pxF(kPayTile + kPayGap);
    const PayFonts& fonts = payFonts();
    const double printW = payPrintWidth(l);
    const double buttons = printW + (l.menu.isEmpty() ? 0 : pxF(4 + kPayMenu));
    // The right column is as wide as the widest of amount, status and buttons, and the text column
    // gets what is left.
    const double rightW = std::max({fonts.amountW.of(l.amount), fonts.statusW.of(l.status), buttons});
    const double right = r.right();
    double y = top;
    g.amount = QRectF(right - rightW, y, rightW, pxF(20));
    y += pxF(20 + 4);
    if (!l.status.isEmpty()) {
        g.status = QRectF(right - rightW, y, rightW, pxF(16));
        y += pxF(16 + 4);
    }
    // The menu button sits at the right edge with the print button 4 to its left; without a menu
    // the print button takes the edge itself.
    g.menu = l.menu.isEmpty() ? QRectF() : QRectF(right - pxF(kPayMenu), y, pxF(kPayMenu), pxF(kPayButtonH));
    const double printRight = l.menu.isEmpty() ? right : g.menu.left() - pxF(4);
    g.print = QRectF(printRight - printW, y, printW, pxF(kPayButtonH));
    g.text = QRectF(x, top, std::max(pxF(40), right - rightW - pxF(kPayGap) - x), 0);
    // The height never depends on selection mode (the check box, no menu):
    // the reason wraps as in the narrowest text column, so a selection redraws in place.
    const double widestRight = std::max(rightW, printW + pxF(4 + kPayMenu));
    // Both the check box and the menu are counted here, shown or not. At scale 1, a 400 wide row
    // with a 100 wide print button and a shorter amount and status gives 400 - 132 - 10 - 78 = 180
    // for the reason.
    const double narrowest = r.right() - widestRight - pxF(kPayGap) - (r.left() + pxF(kPayCheck + kPayGap + kPayTile + kPayGap));
    g.reasonHeight = payReasonHeight(l.reason, std::max(pxF(40), narrowest));
    return g;
}

// These heights must match, line by line, the steps by which paint() moves down; a new line in one
// needs the same in the other. Name, date, description and receipt make 20 + 16 + 17 + 16 = 69.
double payTextHeight(const RowLook& l, double reasonHeight) {
    double h = pxF(20) + pxF(16);
    if (!l.description.isEmpty()) h += pxF(17);
    if (!l.reference.isEmpty()) h += pxF(16);
    if (!l.receipt.isEmpty()) h += pxF(16);
    h += reasonHeight;
    if (!l.credited.isEmpty()) h += pxF(16);
    return h;
}

// The tallest of text, right column and tile, plus the padding above and below. With only a name
// and a date the text is 36, but amount and button need 20 + 4 + 28 = 52, so the row is 72; a
// status line raises it to 92.
double payRowHeight(const RowLook& l, const PayGeometry& g) {
    // The amount's top less the padding is the row's top, so this is the distance from there to
    // the button's lower edge, one padding included.
    const double right = g.print.bottom() - (g.amount.top() - pxF(kPayPadY));
    return std::max({payTextHeight(l, g.reasonHeight), right - pxF(kPayPadY), pxF(kPayTile)}) + 2 * pxF(kPayPadY);
}

// Draws one line cut with an ellipsis at the box's width. It leaves its font and pen set on the
// painter, so later drawing must set its own.
void payLine(QPainter* p, const QRectF& box, const QString& text, const QFont& font, const QColor& color) {
    p->setFont(font);
    p->setPen(color);
    p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()));
}

class PaymentsRowDelegate : public QStyledItemDelegate {
public:
    PaymentsRowDelegate(PaymentsListView* view) : QStyledItemDelegate(view), m_view(view) {}

    // Measures against the viewport's width, the same width the rows are painted in. The height is
    // rounded up so that a fraction of a pixel never cuts the last line.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const PaymentsListModel* m = m_view->paymentsModel();
        const RowLook& l = m->lookAt(index.row());
        const QRectF r(0, 0, m_view->viewport()->width(), 0);
        return QSize(int(r.width()), int(std::ceil(payRowHeight(l, payGeometry(r, l, m->selectionMode())))));
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const PaymentsListModel* m = m_view->paymentsModel();
        const RowLook& l = m->lookAt(index.row());
        const PayFonts& fonts = payFonts();
        const QRectF r = option.rect;
        const PayGeometry g = payGeometry(r, l, m->selectionMode());
        const QColor accent = payAccent(m->source());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (index.row() > 0) p->fillRect(QRectF(r.left(), r.top(), r.width(), 1), ClientColors::fg(0.08));
        // Set after the separator, which keeps its full strength; everything drawn from here on is
        // faded for a disabled row.
        if (!m->enabledAt(index.row())) p->setOpacity(0.45);
        // A row that cannot be voided shows no box, though payGeometry still reserves the space,
        // so the tiles stay aligned.
        if (m->selectionMode() && l.voidable) {
            const bool on = m->selectedAt(index.row());
            p->setPen(QPen(on ? accent : ClientColors::fg(0.35), 1.5));
            p->setBrush(on ? accent : QColor(Qt::transparent));
            p->drawRoundedRect(g.check.adjusted(2, 2, -2, -2), 4, 4);
            if (on) {
                const QRectF c = g.check.adjusted(6, 6, -6, -6);
                QPainterPath tick;
                tick.moveTo(c.left(), c.center().y());
                tick.lineTo(c.left() + c.width() * 0.4, c.bottom() - c.height() * 0.1);
                tick.lineTo(c.right(), c.top() + c.height() * 0.15);
                p->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p->setBrush(Qt::NoBrush);
                p->drawPath(tick);
            }
        }
        p->setPen(Qt::NoPen);
        p->setBrush(payTint(accent, 0.14));
        p->drawRoundedRect(g.tile, pxF(10), pxF(10));
        // Insets of 9.5 on each side of the 36 tile leave a 17 wide icon.
        AppSvgIcon::paintAsset(*p, g.tile.adjusted(pxF(9.5), pxF(9.5), -pxF(9.5), -pxF(9.5)), l.icon, accent);

        const QRectF& t = g.text;
        double y = t.top();
        payLine(p, QRectF(t.left(), y, t.width(), pxF(20)), l.name, fonts.name, ClientColors::textPrimary());
        y += pxF(20);
        payLine(p, QRectF(t.left(), y, t.width(), pxF(16)), l.date, fonts.date, ClientColors::textSecondary());
        y += pxF(16);
        if (!l.description.isEmpty()) {
            payLine(p, QRectF(t.left(), y, t.width(), pxF(17)), l.description, fonts.description, ClientColors::textPrimary());
            y += pxF(17);
        }
        if (!l.reference.isEmpty()) {
            payLine(p, QRectF(t.left(), y, t.width(), pxF(16)), l.reference, fonts.small,
                    l.referenceColor.isValid() ? text_inks::readableInk(l.referenceColor) : ClientColors::textSecondary());
            y += pxF(16);
        }
        if (!l.receipt.isEmpty()) {
            payLine(p, QRectF(t.left(), y, t.width(), pxF(16)), l.receipt, fonts.smallBold, text_inks::readableInk(l.receiptColor));
            y += pxF(16);
        }
        if (!l.reason.isEmpty()) {
            p->setFont(fonts.small);
            p->setPen(text_inks::readableInk(QColor(0xEF, 0x53, 0x50)));
            const QRectF box(t.left(), y, t.width(), g.reasonHeight);
            const QFontMetricsF fm(p->font());
            // The height is either one line of 16 or two, so anything above 16 means two.
            if (g.reasonHeight > pxF(16)) {
                // Two lines at the most: the second cut with an ellipsis.
                QTextLayout layout(l.reason, p->font());
                // Only the first line is laid out, to learn where it breaks. Since the height
                // comes from the narrowest column, the actual one may hold the whole reason: the
                // cut is then at its end and the second line is empty.
                layout.beginLayout();
                QTextLine first = layout.createLine();
                first.setLineWidth(t.width());
                layout.endLayout();
                const int cut = first.textLength();
                p->drawText(QRectF(t.left(), y, t.width(), pxF(16)), Qt::AlignLeft | Qt::AlignVCenter, l.reason.left(cut).trimmed());
                p->drawText(QRectF(t.left(), y + pxF(16), t.width(), pxF(16)), Qt::AlignLeft | Qt::AlignVCenter,
                            fm.elidedText(l.reason.mid(cut).trimmed(), Qt::ElideRight, t.width()));
            } else {
                p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, l.reason);
            }
            y += g.reasonHeight;
        }
        if (!l.credited.isEmpty())
            payLine(p, QRectF(t.left(), y, t.width(), pxF(16)), l.credited, fonts.credited,
                    text_inks::readableInk(QColor(0xFB, 0xBF, 0x24)));

        p->setFont(fonts.amount);
        p->setPen(l.negative ? QColor(0xEF, 0x53, 0x50) : accent);
        p->drawText(g.amount, Qt::AlignRight | Qt::AlignVCenter, l.amount);
        if (!l.status.isEmpty()) {
            p->setFont(fonts.smallBold);
            p->setPen(text_inks::readableInk(l.statusColor));
            p->drawText(g.status, Qt::AlignRight | Qt::AlignVCenter, l.status);
        }
        // "Stampa" / "Genera" / "Riconferma": a small text button, off on credit notes and cancelled payments.
        const QColor ink = l.printEnabled ? AppColors::primary() : ClientColors::fg(0.3);
        p->setPen(Qt::NoPen);
        p->setBrush(ClientColors::fg(l.printEnabled ? 0.06 : 0.03));
        p->drawRoundedRect(g.print, pxF(8), pxF(8));
        // Settling an unclear fiscal print is no print: no printer on it.
        AppSvgIcon::paintAsset(*p, QRectF(g.print.left() + pxF(9), g.print.center().y() - pxF(7), pxF(14), pxF(14)),
                               l.printFiscal ? QStringLiteral("question-circle") : QStringLiteral("printer"), ink);
        p->setFont(fonts.print);
        p->setPen(ink);
        p->drawText(g.print.adjusted(pxF(9 + 14 + 5), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, l.printLabel);
        if (!g.menu.isEmpty()) {
            p->setPen(Qt::NoPen);
            p->setBrush(ClientColors::fg(0.06));
            p->drawRoundedRect(g.menu, pxF(8), pxF(8));
            AppSvgIcon::paintAsset(*p, g.menu.adjusted(pxF(6), pxF(6), -pxF(6), -pxF(6)), QStringLiteral("three-dots-vertical"),
                                   ClientColors::textPrimary());
        }
        // Opacity goes back to full here, so the focus ring is clearly seen on a disabled row too.
        if (option.state & QStyle::State_HasFocus) {
            // The keyboard's current row.
            p->setOpacity(1);
            p->setPen(QPen(AppColors::primary(), 2));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(r.adjusted(1, 2, -1, -2), pxF(10), pxF(10));
        }
        p->restore();
    }

private:
    PaymentsListView* m_view;
};

}  // namespace

// ---- View ----

PaymentsListView::PaymentsListView(PaymentsListModel* model, QWidget* parent) : QListView(parent), m_model(model) {
    // The view keeps no selection of its own: ticked rows live in the model, and Qt's current
    // index serves only the keyboard. Rows differ in height, and long lists are laid out in
    // batches of 80.
    setObjectName(QStringLiteral("paymentsList"));
    setModel(model);
    setItemDelegate(new PaymentsRowDelegate(this));
    setUniformItemSizes(false);
    setLayoutMode(QListView::Batched);
    setBatchSize(80);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, mouseMoveEvent() would come only with a button held, and the hand cursor
    // would not follow the pointer.
    setMouseTracking(true);
    // Heights follow the width only: a change of height (the sheet's top
    // growing or shrinking) never lays the rows out again, so the list stays put.
    setResizeMode(QListView::Fixed);
    ui::clearScrollBackground(this);
    // Only a repaint, with no new layout: the signal promises unchanged heights.
    connect(model, &PaymentsListModel::redrawn, this, [this] { viewport()->update(); });
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(550);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        // Checked again when the timer fires, since the rows may have changed during the 550 ms
        // since the press.
        if (m_pressedRow < 0 || m_pressedRow >= m_model->rowCount() || !m_model->enabledAt(m_pressedRow)) return;
        if (!m_model->lookAt(m_pressedRow).voidable || m_model->selectionMode()) return;
        // Set before the callback, so that letting go of the button is not also taken as a tap.
        m_longPressed = true;
        if (onLongPress) onLongPress(m_model->lookAt(m_pressedRow).id);
    });
}

// The zone's box in viewport coordinates, empty when the row is out of range or does not show that
// zone.
QRect PaymentsListView::zoneRect(int row, Zone zone) const {
    if (row < 0 || row >= m_model->rowCount()) return {};
    const QRect r = visualRect(m_model->index(row));
    if (zone == Zone::row) return r;
    const RowLook& l = m_model->lookAt(row);
    const PayGeometry g = payGeometry(r, l, m_model->selectionMode());
    const QRectF box = zone == Zone::check ? (m_model->selectionMode() && l.voidable ? g.check : QRectF())
                       : zone == Zone::print ? g.print
                       : zone == Zone::menu  ? g.menu
                                             : QRectF();
    return box.toAlignedRect();
}

std::pair<int, PaymentsListView::Zone> PaymentsListView::hit(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return {-1, Zone::none};
    const int row = index.row();
    // The small zones are tried before the row as a whole, each grown by 4 pixels to be easier to
    // hit. Where the grown print and menu boxes overlap, print wins because it is tested first.
    for (Zone z : {Zone::check, Zone::print, Zone::menu}) {
        const QRect r = zoneRect(row, z);
        if (!r.isEmpty() && r.adjusted(-4, -4, 4, 4).contains(pos)) return {row, z};
    }
    return {row, Zone::row};
}

void PaymentsListView::resizeEvent(QResizeEvent* e) {
    QListView::resizeEvent(e);
    // With a Fixed resize mode the view does not lay itself out again, so a new width has to ask
    // for it here.
    if (e->oldSize().width() != e->size().width()) scheduleDelayedItemsLayout();
}

// Notes where the press began, for the release to compare. The long press starts only on the row's
// body, not on its button, menu or check box.
void PaymentsListView::mousePressEvent(QMouseEvent* e) {
    QListView::mousePressEvent(e);
    m_longPressed = false;
    if (e->button() != Qt::LeftButton) return;
    const auto [row, zone] = hit(e->position().toPoint());
    m_pressedRow = row;
    m_pressedZone = zone;
    if (row >= 0 && zone == Zone::row) m_longPress->start();
}

void PaymentsListView::keyPressEvent(QKeyEvent* e) {
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    const bool menuKey = e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && (e->modifiers() & Qt::ShiftModifier));
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const bool space = e->key() == Qt::Key_Space;
    if (row < 0 || row >= m_model->rowCount() || !(menuKey || enter || space)) {
        QListView::keyPressEvent(e);
        return;
    }
    e->accept();
    // The key is already accepted, so a disabled row swallows it. Key repeats are ignored, so
    // holding Enter does not print again and again.
    if (!m_model->enabledAt(row) || e->isAutoRepeat()) return;
    const RowLook& l = m_model->lookAt(row);
    // A copy, because the description it comes from may be gone when the timer fires. The view and
    // its callback are tested again then, for the same reason.
    const QString id = l.id;
    QPointer<PaymentsListView> self(this);
    // As a tap on the row's zone: on the next turn, since each may rebuild the list.
    if (menuKey && !l.menu.isEmpty() && onMenu) {
        // Taken now, while the row is still where the user saw it.
        const QRect anchor = zoneRect(row, Zone::menu);
        QTimer::singleShot(0, this, [self, id, anchor] {
            if (self && self->onMenu) self->onMenu(id, anchor);
        });
    } else if (enter && l.printEnabled && onPrint) {
        QTimer::singleShot(0, this, [self, id] {
            if (self && self->onPrint) self->onPrint(id);
        });
    } else if (space && m_model->selectionMode() && l.voidable && onToggle) {
        QTimer::singleShot(0, this, [self, id] {
            if (self && self->onToggle) self->onToggle(id);
        });
    }
}

void PaymentsListView::mouseMoveEvent(QMouseEvent* e) {
    QListView::mouseMoveEvent(e);
    // Moving to another row gives up the long press; moving about within the same row does not.
    if (m_longPress->isActive() && hit(e->position().toPoint()).first != m_pressedRow) m_longPress->stop();
    const auto [row, zone] = hit(e->position().toPoint());
    // Menu and check need no further test: hit() returns them only for rows that show them. Print
    // is always drawn, so its enabled flag is asked for.
    const bool pressable = row >= 0 && m_model->enabledAt(row) &&
                           ((zone == Zone::print && m_model->lookAt(row).printEnabled) || zone == Zone::menu || zone == Zone::check);
    viewport()->setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PaymentsListView::mouseReleaseEvent(QMouseEvent* e) {
    QListView::mouseReleaseEvent(e);
    m_longPress->stop();
    if (e->button() != Qt::LeftButton) return;
    // The press state is read and cleared before any decision, so an early return leaves nothing
    // behind for the next click.
    const bool longPressed = m_longPressed;
    m_longPressed = false;
    const auto [row, zone] = hit(e->position().toPoint());
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    // A tap counts only if it began and ended on the same row and in the same zone, and was not
    // already used as a long press.
    if (longPressed || row < 0 || row != pressed || zone != m_pressedZone || !m_model->enabledAt(row)) return;
    const RowLook& l = m_model->lookAt(row);
    const QString id = l.id;
    // The taps run on the next turn: each may rebuild the list it came from.
    QPointer<PaymentsListView> self(this);
    switch (zone) {
    case Zone::print:
        if (l.printEnabled && onPrint)
            QTimer::singleShot(0, this, [self, id] {
                if (self && self->onPrint) self->onPrint(id);
            });
        break;
    case Zone::menu:
        if (onMenu) {
            const QRect anchor = zoneRect(row, Zone::menu);
            QTimer::singleShot(0, this, [self, id, anchor] {
                if (self && self->onMenu) self->onMenu(id, anchor);
            });
        }
        break;
    case Zone::check:
    case Zone::row:
        // In selection mode the whole row toggles, not just its box; outside it a tap on the row
        // does nothing.
        if (m_model->selectionMode() && l.voidable && onToggle)
            QTimer::singleShot(0, this, [self, id] {
                if (self && self->onToggle) self->onToggle(id);
            });
        break;
    case Zone::none: break;
    }
}
