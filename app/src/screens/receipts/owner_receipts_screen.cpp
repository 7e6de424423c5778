/*
 * Shows the owner's receipt archive as a filterable list, opens a receipt's PDF and deletes
 * receipts after a confirmation. _load() fetches and parses the rows, showReceipts() stores them
 * in m_receipts, and refilter() derives the rest: visible indexes, model, count, page of the stack
 * and chips. The model points at m_receipts and holds indexes into it, so a change of the list or
 * of m_filter has to be followed by refilter() before control returns to the event loop.
 * Coroutines copy what they need from a row before their first co_await, since a reload can
 * replace the list meanwhile.
 */
#include "screens/receipts/owner_receipts_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/ordered_worker.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/owner_service_provider.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_routes.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/date_range_picker.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/receipts/receipt_preview.h"
#include "widgets/receipts/receipt_print_service.h"
#include "widgets/wheel_pull_refresh.h"

#include <QAbstractListModel>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

// ---- the list's model and rows ------------------------------------------------------------

class ReceiptArchiveModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Takes the full list by pointer and the visible rows as indexes into it, so filtering copies
    // no receipts. The caller keeps ownership: the list must outlive the model's use of it, and
    // the indexes must fit its current contents. The swap happens inside a model reset, which
    // makes views drop their old indexes.
    void setRows(const QList<ArchiveReceipt>* all, QList<int> shown) {
        beginResetModel();
        m_all = all;
        m_shown = std::move(shown);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_shown.size()); }
    // Offers just the client's name as display text; the delegate paints from receiptAt() and does
    // not go through roles.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !m_all || index.row() >= m_shown.size()) return {};
        if (role == Qt::DisplayRole) return m_all->at(m_shown[index.row()]).clientName;
        return {};
    }
    // Turns a visible row into its receipt: with shown rows {4, 7}, row 1 is entry 7 of the full
    // list. Returns null for a row out of range or before a list is set. The pointer goes stale
    // once the list changes, so it must not be kept across a wait.
    const ArchiveReceipt* receiptAt(int row) const {
        return m_all && row >= 0 && row < m_shown.size() ? &m_all->at(m_shown[row]) : nullptr;
    }

private:
    const QList<ArchiveReceipt>* m_all = nullptr;
    QList<int> m_shown;
};

namespace {

// Row height on a wide content, before px() scaling; the compact form has its own below.
constexpr double kReceiptRowHeight = 84;

// Matches on the exact labels made by receiptBadges(), so a changed label there has to be changed
// here too. "Ricevuta sportiva" has no case of its own and takes the primary colour.
QColor receiptBadgeColor(const QString& badge) {
    if (badge == QLatin1String("Manuale")) return QColor(0xFFFACC15u);
    if (badge == QLatin1String("Stripe")) return QColor(0xFF635BFFu);
    return AppColors::primary();
}

// At most two badges, the sports receipt one first and then one for the source. A source other
// than "manual" or "stripe" adds none.
QStringList receiptBadges(const ArchiveReceipt& r) {
    QStringList out;
    if (r.isRicevutaSportiva) out << QStringLiteral("Ricevuta sportiva");
    if (r.source == QLatin1String("manual")) out << QStringLiteral("Manuale");
    else if (r.source == QLatin1String("stripe")) out << QStringLiteral("Stripe");
    return out;
}

QString receiptMetaLine(const ArchiveReceipt& r) {
    // The date is formatted only when the receipt has a creation time; without a receipt code it
    // makes up the whole line.
    const QString date = r.created ? formatReceiptDate(r.localDate) : QString();
    if (r.receiptCode.isEmpty()) return date;
    return r.receiptCode + QStringLiteral("  ·  ") + date;
}

// Rows on a content narrower than 560 px: the amount on the name's line and
// the badges on a line of their own under the description, one row height
// for all (a row without badges centres its three lines).
constexpr double kCompactRowWidth = 560;
constexpr double kCompactRowHeight = 104;

// Paints the pills from left to right, starting at x and centred on the given text line. It
// changes the painter's font, pen and brush without restoring them, so the caller sets its own
// again afterwards.
void paintReceiptBadges(QPainter* p, const ArchiveReceipt& r, double x, double lineTop, double lineHeight, double right) {
    QFont badgeFont = ui::TextStyle::of(11, 600).font();
    QFontMetricsF bm(badgeFont);
    p->setFont(badgeFont);
    for (const QString& badge : receiptBadges(r)) {
        const QColor c = receiptBadgeColor(badge);
        // The pill is 4 taller and 12 wider than its text. With a line height of 20 and a badge
        // font height of 14, it is 18 high and starts (20 - 14 - 4) / 2 = 1 below the line's top.
        const QRectF pill(x, lineTop + (lineHeight - bm.height() - px(4)) / 2, bm.horizontalAdvance(badge) + px(12), bm.height() + px(4));
        // A pill that would cross the right edge is left out whole, and so are those after it,
        // rather than being cut through.
        if (pill.right() > right) break;
        p->setPen(Qt::NoPen);
        p->setBrush(colors::withAlpha(c, 0.18));
        p->drawRoundedRect(pill, px(6), px(6));
        p->setPen(c);
        p->drawText(pill, Qt::AlignCenter, badge);
        x = pill.right() + px(6);
    }
}

class ReceiptRowDelegate final : public QStyledItemDelegate {
public:
    // The compact state is asked for through a callback at each use, so the delegate follows the
    // screen without being told of a change. Size and painting must see the same answer, which is
    // why the screen resets the view whenever it flips.
    ReceiptRowDelegate(ReceiptArchiveModel* model, std::function<bool()> compact, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model), m_compact(std::move(compact)) {}
    // Without a callback the rows take the wide form.
    bool compact() const { return m_compact && m_compact(); }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // The width is the view's: a row never reaches under the scroll bar.
        return QSize(px(120), px(compact() ? kCompactRowHeight : kReceiptRowHeight));
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ArchiveReceipt* r = m_model->receiptAt(index.row());
        // Leaves before save(), so the painter's save and restore stay paired.
        if (!r) return;
        // Read once, so the whole row is laid out in one form.
        const bool small = compact();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(option.rect).adjusted(px(4), 0, -px(4), 0);
        if (option.state & QStyle::State_MouseOver) {
            p->setPen(Qt::NoPen);
            p->setBrush(ClientColors::fg(0.04));
            p->drawRoundedRect(box.adjusted(0, px(2), 0, -px(2)), px(10), px(10));
        }
        // The receipt square.
        const QRectF square(box.left() + px(8), box.center().y() - px(20), px(40), px(40));
        p->setPen(Qt::NoPen);
        p->setBrush(colors::withAlpha(AppColors::primary(), 0.14));
        p->drawRoundedRect(square, px(10), px(10));
        p->setPen(QPen(AppColors::primary(), px(1.6)));
        p->setBrush(Qt::NoBrush);
        const QRectF sheet = square.adjusted(px(13), px(10), -px(13), -px(10));
        p->drawRoundedRect(sheet, px(2), px(2));
        for (int i = 0; i < 3; ++i)
            p->drawLine(QPointF(sheet.left() + px(3), sheet.top() + px(5 + i * 5)), QPointF(sheet.right() - px(3), sheet.top() + px(5 + i * 5)));
        // The trailing chevron.
        const double chevron = px(16);
        const QRectF chevronBox(box.right() - px(8) - chevron, box.center().y() - chevron / 2, chevron, chevron);
        paintGlyph(*p, chevronBox, AppIcons::chevronRight, ClientColors::textTertiary());
        // Right edge for the content: the amount, and in the compact form the description and
        // badges too, end here, left of the chevron.
        const double end = chevronBox.left() - px(8);
        // The amount: a 120 px column scaled down to fit, or on the name's line.
        QFont amountFont = ui::TextStyle::of(18, 800).font();
        const QString amount = r->amountCents ? formatReceiptAmount(*r->amountCents, r->currency) : QString();
        QFontMetricsF am(amountFont);
        // In the compact form the amount takes its natural width and the name gets what is left.
        // In the wide form it has a fixed column, so the texts of different rows end at the same
        // place.
        const double amountWidth = small ? am.horizontalAdvance(amount) : px(120);
        // Shrinks the font by the ratio of column to text: an amount 150 wide in a column of 120
        // is drawn at 0.8 of its size. Amounts that fit keep the full size.
        if (!small && am.horizontalAdvance(amount) > amountWidth)
            amountFont.setPointSizeF(amountFont.pointSizeF() * amountWidth / am.horizontalAdvance(amount));
        const double left = square.right() + px(12);
        QFont nameFont = ui::TextStyle::of(16, 700).font();
        QFontMetricsF nm(nameFont);
        QFont descFont = ui::TextStyle::of(14, 400).font();
        QFontMetricsF dm(descFont);
        QFont metaFont = ui::TextStyle::of(13, 400).font();
        QFontMetricsF mm(metaFont);
        // Decides whether the fourth line exists, so that the centring and the later steps of y
        // agree.
        const bool badgeLine = small && !receiptBadges(*r).isEmpty();
        // Height of the text lines with their gaps. With line heights of 20, 18 and 16, a compact
        // row with badges needs 20 + 2 + 18 + 2 + 18 + 2 + 16 = 78 and starts 13 below the top of
        // its 104; without badges it needs 58 and starts 23 below.
        const double block = nm.height() + px(2) + dm.height() + px(2) + (badgeLine ? dm.height() + px(2) : 0) + mm.height();
        // The wide form starts at a fixed offset instead, so its lines sit at the same height in
        // every row.
        double y = small ? box.center().y() - block / 2 : box.top() + px(12);
        double right;
        p->setFont(amountFont);
        p->setPen(ClientColors::textPrimary());
        if (small) {
            // Tabular figures on the name's line; the name gives way.
            p->drawText(QRectF(end - amountWidth, y, amountWidth, nm.height()), Qt::AlignRight | Qt::AlignVCenter, amount);
            right = end;
        } else {
            const QRectF amountBox(end - amountWidth, box.top(), amountWidth, box.height());
            p->drawText(amountBox, Qt::AlignRight | Qt::AlignVCenter, amount);
            right = amountBox.left() - px(12);
        }
        // Only the name shares its line with a compact amount, so only the name stops short of it;
        // the description and date below may run on to the chevron.
        const double nameRight = small ? end - amountWidth - px(10) : right;
        p->setFont(nameFont);
        // This drawText() overload takes the baseline, hence the ascent added to y. The width is
        // held at 0 or more because a very narrow row could make the difference negative.
        p->drawText(QPointF(left, y + nm.ascent()), nm.elidedText(r->clientName, Qt::ElideRight, std::max(0.0, nameRight - left)));
        y += nm.height() + px(2);
        p->setFont(descFont);
        p->setPen(ClientColors::textSecondary());
        if (small) {
            p->drawText(QPointF(left, y + dm.ascent()), dm.elidedText(r->description, Qt::ElideRight, std::max(0.0, right - left)));
            y += dm.height() + px(2);
            if (badgeLine) {
                paintReceiptBadges(p, *r, left, y, dm.height(), right);
                y += dm.height() + px(2);
            }
        } else {
            // Keeps 160 free for the badges behind the description. With 500 available, the text
            // is elided at 340 and the badges start 8 after it, which leaves them at least 152.
            const QString desc = dm.elidedText(r->description, Qt::ElideRight, std::max(0.0, right - left - px(160)));
            p->drawText(QPointF(left, y + dm.ascent()), desc);
            paintReceiptBadges(p, *r, left + dm.horizontalAdvance(desc) + px(8), y, dm.height(), right);
            y += dm.height() + px(2);
        }
        // Font and pen are set again here because the badges have just changed both.
        p->setFont(metaFont);
        p->setPen(ClientColors::textTertiary());
        p->drawText(QPointF(left, y + mm.ascent()), mm.elidedText(receiptMetaLine(*r), Qt::ElideRight, std::max(0.0, right - left)));
        // The divider.
        p->setPen(QPen(ClientColors::fg(0.08), 1));
        // Half a pixel up puts the 1 px line on the row's last pixel line, inside the row's own
        // area.
        p->drawLine(QPointF(box.left(), box.bottom() - 0.5), QPointF(box.right(), box.bottom() - 0.5));
        p->restore();
    }

private:
    // Not owned: the screen creates the model as its own child and gives the same one to the view.
    ReceiptArchiveModel* m_model;
    std::function<bool()> m_compact;
};

// A filter chip: rounded, the accent colour when selected.
class ReceiptChip final : public KitPressable {
public:
    // Text, selection and size class are fixed for the chip's lifetime. A selected chip uses a
    // bolder and so wider font, and the width is measured here, so rebuildChips() makes new chips
    // instead of switching old ones.
    ReceiptChip(const QString& text, bool selected, bool small, std::function<void()> onPressed, QWidget* parent = nullptr)
        : KitPressable(parent), m_text(text), m_selected(selected), m_small(small) {
        setOnPressed(std::move(onPressed));
        setCursor(Qt::PointingHandCursor);
        setProperty("selected", selected);
        setAccessibleName(text);
        // chipFont() reads m_selected and m_small, which the initialiser list has already set. The
        // padding is 14 on each side, or 11 for a small chip: a text 40 wide gives a chip of 68 or
        // 62.
        setFixedSize(qRound(QFontMetricsF(chipFont()).horizontalAdvance(m_text) + px(m_small ? 22 : 28)), px(m_small ? 30 : 34));
    }
    QString text() const { return m_text; }

protected:
    QFont chipFont() const { return ui::TextStyle::of(m_small ? 13 : 13.5, m_selected ? 700 : 500).font(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::primary();
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(m_selected ? colors::withAlpha(accent, 0.6) : ClientColors::fg(isHovered() ? 0.18 : 0.10), 1));
        p.setBrush(m_selected ? colors::withAlpha(accent, 0.18) : ClientColors::fg(0.03));
        // A radius of half the height makes the ends full semicircles.
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(chipFont());
        p.setPen(m_selected ? accent : ClientColors::textSecondary());
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    bool m_selected;
    bool m_small;
};

// Returns a strip that scrolls sideways without visible scroll bars, and hands out its row layout
// through the parameter for the caller to fill. The strip has no height of its own choosing; the
// screen fixes it after the call.
QWidget* chipStrip(QHBoxLayout** row) {
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget();
    inner->setAutoFillBackground(false);
    *row = new QHBoxLayout(inner);
    (*row)->setContentsMargins(0, 0, 0, 0);
    (*row)->setSpacing(px(8));
    scroll->setWidget(inner);
    return scroll;
}

// Empties the row, stretch included, since takeAt() returns spacer items as well as widgets.
void clearRow(QHBoxLayout* row) {
    while (QLayoutItem* item = row->takeAt(0)) {
        // The deletion is deferred because a chip's own press ends up here through refilter() and
        // rebuildChips(); deleting it at once would destroy the object whose handler is still
        // running.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

// Builds a page with one centred message and hands out its label, so the text can be changed
// later. The stretches of 1 above and 2 below put it a third of the way down the free height.
QWidget* stateBox(const QString& text, QLabel** label, const QColor& color) {
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    *label = ui::text(text, ui::TextStyle::of(15, 500, color));
    (*label)->setAlignment(Qt::AlignCenter);
    (*label)->setWordWrap(true);
    column->addWidget(*label);
    column->addStretch(2);
    return box;
}

}  // namespace

// ---- the screen ----------------------------------------------------------------------------

OwnerReceiptsScreen::OwnerReceiptsScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("ownerReceiptsScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Guards the callbacks that can fire late, such as a chip press, a retry or a pull to refresh.
    QPointer<OwnerReceiptsScreen> self(this);
    m_count = ui::text(QString(), ui::TextStyle::of(13, 600, ClientColors::textSecondary()));
    m_count->setObjectName(QStringLiteral("receiptsCount"));
    auto* bar = new AppModuleBar(QStringLiteral("Ricevute"), QString(), {m_count}, [self] {
        if (self) popRoute(self);
    }, this, AppModuleBarExit::back);
    bar->setObjectName(QStringLiteral("receiptsBar"));
    // The bar follows the screen's width (its title elides), never the other way round.
    bar->setSizePolicy(QSizePolicy::Ignored, bar->sizePolicy().verticalPolicy());
    outer->addWidget(bar);

    auto* content = new QWidget();
    // Its side padding follows the width: counted in its minimum it would
    // keep a wide window from narrowing.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(content);
    m_column = column;
    column->setContentsMargins(px(24), px(8), px(24), 0);
    column->setSpacing(px(8));
    m_filterBar = chipStrip(&m_years);
    m_filterBar->setFixedHeight(px(38));
    column->addWidget(m_filterBar);
    m_monthBar = chipStrip(&m_months);
    m_monthBar->setFixedHeight(px(32));
    column->addWidget(m_monthBar);
    auto* divider = new QWidget();
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    dp.setColor(QPalette::Window, ClientColors::fg(0.08));
    divider->setPalette(dp);
    column->addWidget(divider);

    // The pages are chosen by number in refilter(), so the order in which they are added here is
    // part of the contract.
    m_body = new QStackedWidget();
    auto* spinnerBox = new QWidget();
    auto* spinnerColumn = new QVBoxLayout(spinnerBox);
    spinnerColumn->addStretch(1);
    spinnerColumn->addWidget(new KitSpinner(28, AppColors::primary(), 2.5), 0, Qt::AlignHCenter);
    spinnerColumn->addStretch(2);
    m_body->addWidget(spinnerBox);  // 0: loading
    LoadErrorView::Options errorLook;
    errorLook.dangerMessage = true;
    errorLook.messageName = QStringLiteral("receiptsError");
    errorLook.retryName = QStringLiteral("receiptsRetry");
    m_errorView = new LoadErrorView(QString(), errorLook);
    // Retry runs the same _load() as the first opening, so it clears the error and shows the
    // spinner again.
    connect(m_errorView, &LoadErrorView::retryRequested, this, [self] {
        if (self) self->_load();
    });
    m_body->addWidget(m_errorView);  // 1: error
    m_body->addWidget(stateBox(QString(), &m_emptyText, ClientColors::textSecondary()));  // 2: empty
    m_emptyText->setObjectName(QStringLiteral("receiptsEmpty"));
    m_list = new QListView();
    m_list->setObjectName(QStringLiteral("receiptsList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    // The view may take one row's size for the whole list, which spares measuring a long archive
    // but requires a single row height at any moment.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the view emit customContextMenuRequested, the way into deletion below.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    m_model = new ReceiptArchiveModel(this);
    m_list->setModel(m_model);
    // The delegate reads the stored m_compactRows, not the current width, so the form changes only
    // together with the view reset in resizeEvent().
    m_list->setItemDelegate(new ReceiptRowDelegate(m_model, [this] { return m_compactRows; }, m_list));
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& i) { _openReceipt(i.row()); });
    // For a scroll area the position is in viewport coordinates, which is what indexAt() expects.
    // A request beside the rows gives an invalid index and is ignored.
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex i = m_list->indexAt(at);
        if (i.isValid()) _onRowLongPress(i.row());
    });
    m_body->addWidget(m_list);  // 3: rows
    column->addWidget(m_body, 1);
    outer->addWidget(content, 1);
    // Pulled down past the top, the list reads the archive again.
    m_pull = WheelPullRefresh::whileRunning(m_list, content, [self]() -> QCoro::Task<void> {
        if (self) co_await self->_load();
    });
    // Brings count, page and chips into a consistent state before the first paint; it needs the
    // model, the stack and the chip rows, so it comes last.
    refilter();
    // The first load waits for the event loop, after the constructor has returned. With the screen
    // as context, the call is dropped if the screen is destroyed before then.
    QTimer::singleShot(0, this, [this] { _load(); });
}

OwnerReceiptsScreen::~OwnerReceiptsScreen() = default;

// Side margin that centres the content once the window is wider than the content limit, and
// otherwise keeps the minimum. With that limit at 880 and px() leaving numbers as they are, a
// width of 1280 gives (1280 - 880) / 2 = 200; at 700 the half difference is negative and the
// minimum applies.
int OwnerReceiptsScreen::sidePadding(int width) {
    const int least = width < px(kNarrowWidth) ? px(16) : px(24);
    return std::max(least, (width - px(kContentWidth)) / 2);
}

void OwnerReceiptsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The content at most 880 px wide, centred.
    const int side = sidePadding(width());
    m_column->setContentsMargins(side, px(8), side, 0);
    // The rows' form follows the content's width: one height for all rows,
    // laid out again when it changes.
    const bool compact = compactRows();
    if (compact != m_compactRows) {
        m_compactRows = compact;
        // A reset makes the view drop its cached layout and ask for the row height again; a
        // repaint alone would draw the new form at the old height. It runs only when the form
        // flips, not on each resize step.
        m_list->reset();
    }
}

// Judges the content between the margins, not the window: a width of 500 leaves 468 at most, below
// 560, so the rows are compact.
bool OwnerReceiptsScreen::compactRows() const { return width() - 2 * sidePadding(width()) < px(kCompactRowWidth); }

// Copies the receipts in the order of the visible rows, so the result stays valid after a reload.
QList<ArchiveReceipt> OwnerReceiptsScreen::shownReceipts() const {
    QList<ArchiveReceipt> out;
    for (int i : m_shown) out.append(m_receipts[i]);
    return out;
}

// The label keeps its text while hidden, so visibility decides here. isVisible() is also false
// while the window itself is not shown, and then the result is empty.
QString OwnerReceiptsScreen::countText() const { return m_count->isVisible() ? m_count->text() : QString(); }

// Reads the archive in two waits, the request and then the parsing, and checks after each whether
// the screen still exists and this is still the newest load. The filter is left alone, so a reload
// keeps the chosen period.
QCoro::Task<void> OwnerReceiptsScreen::_load() {
    QPointer<OwnerReceiptsScreen> self(this);
    // Numbers the loads: if a second starts while the first waits, the counter goes from 1 to 2,
    // and the first finds 1 != 2 and leaves. It changes nothing on its way out, as the loading
    // state then belongs to the newer run.
    const int seq = ++m_loadSeq;
    m_loading = true;
    m_error.reset();
    // Shows the spinner right away; the old receipts stay in place behind it until an answer or a
    // failure replaces them.
    refilter();
    std::shared_ptr<OwnerService> owner = m_container.read(ownerServiceProvider);
    std::optional<QList<QJsonObject>> rows;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<QJsonObject>> loading = owner->getReceipts();
        rows = co_await std::move(loading);
    } catch (...) {
        rows.reset();
        // The exception is kept for after the block, since it may be turned into a message only
        // once the screen is known to exist.
        failure = std::current_exception();
    }
    if (!self || seq != m_loadSeq) co_return;
    if (!rows) {
        m_loading = false;
        // A time-out or a server out of reach says so; any other failure the page's own words.
        m_error = loadFailureText(failure, QStringLiteral("Impossibile caricare le ricevute."));
        // A failed reload drops the earlier receipts too, so the error page never stands beside a
        // count or year chips from old data.
        m_receipts.clear();
        refilter();
        co_return;
    }
    // The answer is read on a worker while the loader keeps turning; only the
    // newest read is shown.
    QCoro::Task<QList<ArchiveReceipt>> parsing = core::inOrderOffThread([answer = std::move(*rows)] { return parseReceipts(answer); });
    QList<ArchiveReceipt> loaded = co_await std::move(parsing);
    if (!self || seq != m_loadSeq) co_return;
    showReceipts(std::move(loaded));
}

// Ends the loading state and clears the error before refilter(), which would otherwise still pick
// the spinner or the error page.
void OwnerReceiptsScreen::showReceipts(QList<ArchiveReceipt> receipts) {
    m_loading = false;
    m_error.reset();
    m_receipts = std::move(receipts);
    refilter();
}

// The one place that turns state into what is seen. Callers change m_receipts, m_filter, m_loading
// or m_error and then call it; it sets nothing of those itself, so calling it again does no harm.
void OwnerReceiptsScreen::refilter() {
    m_shown = filterReceipts(m_receipts, m_filter);
    // Must follow the filtering at once: after a change of m_receipts the model's old indexes may
    // point past its end.
    m_model->setRows(&m_receipts, m_shown);
    const bool anything = !m_loading && !m_error && !m_receipts.isEmpty();
    m_count->setText(receiptCountLabel(int(m_shown.size())));
    m_count->setVisible(anything);
    // The order matters: loading wins over an error, and both over an empty list, because
    // m_receipts may still hold old rows during a load and is empty after a failure.
    if (m_loading) m_body->setCurrentIndex(0);
    else if (m_error) {
        m_errorView->setMessage(*m_error);
        m_body->setCurrentIndex(1);
    } else if (m_receipts.isEmpty()) {
        // Two texts share page 2: this one when the archive has no receipts, the next when the
        // filter hides the ones it has.
        m_emptyText->setText(QStringLiteral("Nessuna ricevuta emessa ancora."));
        m_body->setCurrentIndex(2);
    } else if (m_shown.isEmpty()) {
        m_emptyText->setText(QStringLiteral("Nessuna ricevuta nel periodo selezionato."));
        m_body->setCurrentIndex(2);
    } else {
        m_body->setCurrentIndex(3);
    }
    rebuildChips();
}

// Makes the chips anew from the receipts and the filter. Years come from the full archive, not
// from the filtered rows, so choosing one year does not remove the others.
void OwnerReceiptsScreen::rebuildChips() {
    clearRow(m_years);
    clearRow(m_months);
    const QList<int> years = availableYears(m_receipts);
    m_filterBar->setVisible(!m_loading && !years.isEmpty());
    QPointer<OwnerReceiptsScreen> self(this);
    auto add = [](QHBoxLayout* row, ReceiptChip* chip, const QString& name) {
        chip->setObjectName(name);
        row->addWidget(chip);
    };
    // "Tutti" is lit when neither a year nor a range is set, which is also the state after the
    // selected year is pressed a second time.
    add(m_years, new ReceiptChip(QStringLiteral("Tutti"), !m_filter.year && !m_filter.range, false, [self] {
        if (self) self->selectAll();
    }), QStringLiteral("receiptsChipAll"));
    for (int y : years)
        add(m_years, new ReceiptChip(QString::number(y), m_filter.year == y && !m_filter.range, false, [self, y] {
            if (self) self->selectYear(y);
        }), QStringLiteral("receiptsChipYear%1").arg(y));
    // An active range shows its own dates on the chip; pressing it opens the picker again with
    // that range.
    const QString rangeText = m_filter.range ? formatReceiptRange(m_filter.range->first, m_filter.range->second)
                                             : QStringLiteral("Personalizzato");
    add(m_years, new ReceiptChip(rangeText, bool(m_filter.range), false, [self] {
        if (self) self->_pickCustomRange();
    }), QStringLiteral("receiptsChipRange"));
    m_years->addStretch(1);
    // Months are offered only under a chosen year, and only those for which that year has
    // receipts.
    const QList<int> months = m_filter.year && !m_filter.range ? availableMonthsInYear(m_receipts, *m_filter.year) : QList<int>();
    m_monthBar->setVisible(!m_loading && !months.isEmpty());
    // Leaves the month row empty and hidden.
    if (months.isEmpty()) return;
    add(m_months, new ReceiptChip(QString::fromUtf8("Tutto l’anno"), !m_filter.month, true, [self] {
        if (self) self->selectMonth(std::nullopt);
    }), QStringLiteral("receiptsChipWholeYear"));
    for (int m : months)
        add(m_months, new ReceiptChip(italianMonthShort(m), m_filter.month == m, true, [self, m] {
            if (self) self->selectMonth(m);
        }), QStringLiteral("receiptsChipMonth%1").arg(m));
    m_months->addStretch(1);
}

// A default filter clears year, month and range together.
void OwnerReceiptsScreen::selectAll() {
    m_filter = ReceiptFilter{};
    refilter();
}

// Works as a switch: pressing the selected year again removes it, which shows everything. Range
// and month go in either case, since a range excludes a year and the month was picked from the
// chips of the year before.
void OwnerReceiptsScreen::selectYear(int year) {
    m_filter.range.reset();
    m_filter.month.reset();
    if (m_filter.year == year) m_filter.year.reset();
    else m_filter.year = year;
    refilter();
}

// No value means the whole year. Pressing the selected month again does the same: with month 3
// set, a second press on it clears the month and keeps the year.
void OwnerReceiptsScreen::selectMonth(std::optional<int> month) {
    if (month && m_filter.month == month) m_filter.month.reset();
    else m_filter.month = month;
    refilter();
}

void OwnerReceiptsScreen::setRange(QDate from, QDate to) {
    // An invalid or reversed range is ignored and the current filter stays. A range with equal
    // ends is accepted as a single day.
    if (!from.isValid() || !to.isValid() || to < from) return;
    // Starts from an empty filter, so a range does not coexist with a year or month.
    m_filter = ReceiptFilter{};
    m_filter.range = std::pair{from, to};
    refilter();
}

// Lets the user pick the period and applies it through setRange(). Cancelling leaves the filter as
// it was.
QCoro::Task<void> OwnerReceiptsScreen::_pickCustomRange() {
    QPointer<OwnerReceiptsScreen> self(this);
    const QDate today = QDateTime::currentDateTime().date();
    // The earliest day on offer is 1 January five years back, moved further back by the loop below
    // if an older receipt has a usable date, so no dated receipt is out of reach.
    QDate first(today.year() - 5, 1, 1);
    for (const ArchiveReceipt& r : m_receipts)
        if (r.filterable() && r.localDate < first) first = r.localDate;
    AppDateRangePickerOptions options;
    options.first = first;
    options.last = today;
    // Without an active range the picker opens on the last 31 days: today and the 30 before it.
    // That start cannot fall before the first day on offer, which lies at least five years back.
    options.initial = m_filter.range ? *m_filter.range : std::pair{today.addDays(-30), today};
    QCoro::Task<std::optional<std::pair<QDate, QDate>>> picking = showAppDateRangePicker(this, options);
    const std::optional<std::pair<QDate, QDate>> picked = co_await std::move(picking);
    if (!self || !picked) co_return;
    setRange(picked->first, picked->second);
}

// Fetches the receipt's PDF under a loading dialog and opens the preview. The row is a position
// among the visible rows, not in m_receipts, and is resolved at once.
QCoro::Task<void> OwnerReceiptsScreen::_openReceipt(int shownRow) {
    const ArchiveReceipt* r = m_model->receiptAt(shownRow);
    if (!r || r->id.isEmpty()) co_return;
    QPointer<OwnerReceiptsScreen> self(this);
    // Id and texts are copied now, because the receipt pointer may be stale after the wait below.
    const QString id = r->id;
    const QString client = r->clientName == QStringLiteral("—") ? QStringLiteral("Cliente") : r->clientName;
    // With code "A-7" both title and subtitle are "Ricevuta A-7". Without a code the title is
    // "Ricevuta sportiva" and there is no subtitle.
    const QString title = r->receiptCode.isEmpty() ? QStringLiteral("Ricevuta sportiva") : QStringLiteral("Ricevuta ") + r->receiptCode;
    const std::optional<QString> subtitle = r->receiptCode.isEmpty() ? std::nullopt : std::optional<QString>(title);
    std::shared_ptr<OwnerService> owner = m_container.read(ownerServiceProvider);
    std::function<void()> closeLoading = ReceiptPrintService::showLoadingReceiptDialog(this);
    QByteArray bytes;
    bool failed = false;
    try {
        QCoro::Task<http::BytesReply> fetching = owner->getReceiptPdfBytes(id);
        bytes = (co_await std::move(fetching)).bytes;
    } catch (...) {
        failed = true;
    }
    // Closed before any return, also when the request failed or the screen is gone; otherwise the
    // loading dialog would be left open with nothing to end it.
    closeLoading();
    if (!self) co_return;
    if (failed) {
        showAppToast(this, QStringLiteral("Impossibile caricare la ricevuta."), ToastOptions::errorIf(true));
        co_return;
    }
    // A reply without content opens no preview and shows no message.
    if (bytes.isEmpty()) co_return;
    auto* preview = new ReceiptPreviewPage(bytes, client, title, subtitle);
    co_await pushRoute<bool>(rootNavigator(), AppAnim::pageRoute(preview));
}

// Asks for confirmation, deletes on the server and only then removes the row here, so a failed
// request leaves the list as it was.
QCoro::Task<void> OwnerReceiptsScreen::_onRowLongPress(int shownRow) {
    const ArchiveReceipt* r = m_model->receiptAt(shownRow);
    if (!r) co_return;
    // Receipts from Stripe are turned away before any dialog; the toast points to the refund in
    // the payment tab instead.
    if (r->source == QLatin1String("stripe")) {
        showAppToast(this, QStringLiteral("Le ricevute Stripe non possono essere eliminate. Per rimborsare il pagamento usa lo storno "
                                          "dalla scheda Pagamento."));
        co_return;
    }
    if (r->id.isEmpty()) co_return;
    QPointer<OwnerReceiptsScreen> self(this);
    // Copied before the dialog: while it is open the list can be reloaded, and both the row number
    // and the pointer could then mean another receipt.
    const QString id = r->id;
    const QString name = r->clientName == QStringLiteral("—") ? QStringLiteral("un cliente senza nome") : r->clientName;
    // Names the receipt by code and client, as in "A-7 di Anna", or as "la ricevuta di Anna" when
    // it has no code.
    const QString subject = r->receiptCode.isEmpty() ? QString(QStringLiteral("la ricevuta di ") + name) : QString(r->receiptCode + QStringLiteral(" di ") + name);
    auto* body = ui::text(QStringLiteral("Stai per eliminare definitivamente ") + subject +
                              QString::fromUtf8(". L’operazione non può essere annullata.\n\nPer emettere un rimborso conserva la "
                                                "ricevuta e usa lo storno dalla scheda Pagamento."),
                          ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    body->setWordWrap(true);
    body->setObjectName(QStringLiteral("receiptDeleteText"));
    AppDialogOptions<bool> options;
    // The two buttons close the dialog with false or true, which is the answer awaited below.
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.pop(false); });
        cancel->setObjectName(QStringLiteral("receiptDeleteCancel"));
        auto* remove = new AppActionButton(QStringLiteral("Elimina"), [route] { route.pop(true); }, AppActionVariant::danger);
        remove->setObjectName(QStringLiteral("receiptDeleteConfirm"));
        return QList<QWidget*>{cancel, remove};
    };
    const QString title = QStringLiteral("Eliminare ricevuta?");
    QCoro::Task<std::optional<bool>> asking = showAppDialog<bool>(this, title, body, options);
    const std::optional<bool> answer = co_await std::move(asking);
    // A dialog closed without an answer counts as a no, so only the explicit "Elimina" goes on to
    // the request.
    if (!self || !answer.value_or(false)) co_return;
    std::shared_ptr<OwnerService> owner = m_container.read(ownerServiceProvider);
    std::optional<QString> failure;
    try {
        QCoro::Task<void> deleting = owner->deleteReceipt(id);
        co_await std::move(deleting);
    } catch (...) {
        // Prefers the detail found in the error and falls back to a general text. It has to be
        // read inside the handler, where current_exception() still refers to this failure.
        failure = apiErrorDetail(std::current_exception()).value_or(QStringLiteral("Impossibile eliminare la ricevuta."));
    }
    if (!self) co_return;
    if (failure) {
        showAppToast(this, *failure, ToastOptions::errorIf(true));
        co_return;
    }
    // Removes by id, since positions may have shifted while the dialog and the request were
    // running. refilter() follows at once to renew the model's indexes, and the count and chips
    // with them.
    m_receipts.removeIf([&id](const ArchiveReceipt& x) { return x.id == id; });
    refilter();
    showAppToast(this, QStringLiteral("Ricevuta eliminata."));
}
