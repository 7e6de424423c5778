// The "Pacchetti PT" card of the products zone: the clients' purchase
// requests paid at the desk, the gym's packs and the pack editor.
#include "screens/owner/products/owner_products_zone.h"
#include "utils/number_text.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/rounded_outline.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/pt_pack_service_provider.h"
#include "providers/session_providers.h"
#include "screens/owner/dashboard/owner_dashboard_context.h"
#include "screens/owner/products/owner_products_kit.h"
#include "screens/owner/products/owner_products_rules.h"
#include "screens/owner/team/owner_team_zone.h"
#include "services/pt_pack_service.h"
#include "utils/emoji_text.h"
#include "utils/money.h"
#include "widgets/app_button.h"
#include "widgets/app_card.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/desk/pt_pack_cash.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/page_focus.h"
#include "widgets/tinted_box.h"
#include "widgets/pro/trainer_multi_select.h"

#include <QFont>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace products {

namespace {

// Redraws one card from two lists in the zone's state: _loadPtPacks replaces the packs and the
// requests, _decidePtPackRequest takes out a settled request, and both call refreshPtPacksCard,
// which empties the card's body and fills it again. A painted row or the chip opens PtPackSheet,
// which saves or deletes through the service and then starts a new load, so the card learns of an
// edit from the reload. The waits can outlast the widgets, so after a co_await the page or the
// sheet is reached through a QPointer tested first. Which requests are busy is kept in the state,
// because each refill builds new buttons.
std::shared_ptr<PtPackService> packServiceOf(OwnerDashboardContext& ctx) { return ctx.container().read(ptPackServiceProvider); }

// Logical sizes, scaled with px() where they are used. The widget's height and rowRect must both
// be built from these two, or taps and painting would drift from the rows.
constexpr int kPackRowH = 76;
constexpr int kPackRowGap = 8;

// The pack rows, painted in one view; a tap opens the pack's editor. What
// a row's texts need at a width (cut names, their widths) is worked out
// once per width, so a repaint only draws. From the keyboard: one Tab stop,
// the arrows move between the packs (the focus ring on the current one),
// Return or Space opens it; a screen reader reads each pack as a button
// named by its lines.
class PtPackListView : public QWidget, public kit_accessible::PaintedItems {
public:
    // The rows are fixed for the life of the view: a changed list needs a new view, which is how
    // the card's refill works. The index given to onTap is the position in this list, so the
    // caller has to keep its packs in the same order.
    PtPackListView(QList<PtPackLines> rows, std::function<void(int)> onTap)
        : m_rows(std::move(rows)), m_onTap(std::move(onTap)), m_countFont(ui::TextStyle::of(16, 900).font()),
          m_soldFont(ui::TextStyle::of(10, 500).font()), m_nameFont(ui::TextStyle::of(13, 800).font()),
          m_pillFont(ui::TextStyle::of(9, 700).font()), m_figuresFont(ui::TextStyle::of(12, 600).font()),
          m_detailFont(ui::TextStyle::of(11, 400).font()) {
        setObjectName(QStringLiteral("productsPtPackList"));
        setCursor(Qt::PointingHandCursor);
        // An empty list takes no focus, so Tab does not stop on a view with nothing to press.
        setFocusPolicy(m_rows.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
        setAccessibleName(QStringLiteral("Pacchetti PT"));
        const int n = int(m_rows.size());
        // n rows have n - 1 gaps: three packs take 3 * 76 + 2 * 8 = 244 before scaling, and the
        // max keeps an empty list at 0 instead of -8. Row and gap are scaled separately, as in
        // rowRect, so the last row ends exactly at the bottom edge.
        setFixedHeight(n * px(kPackRowH) + std::max(0, n - 1) * px(kPackRowGap));
        setProperty("rowCount", n);
    }
    // The one source of a row's place, used by painting, mouse hits, the focus ring and the
    // accessible items. Before scaling, row 2 starts at 2 * (76 + 8) = 168.
    QRect rowRect(int i) const { return QRect(0, i * (px(kPackRowH) + px(kPackRowGap)), width(), px(kPackRowH)); }
    const QList<PtPackLines>& rows() const { return m_rows; }

    int accessibleItemCount() const override { return int(m_rows.size()); }
    Item accessibleItem(int i) const override {
        const PtPackLines& l = m_rows.at(i);
        Item item;
        // Built from the full lines and not from the cut texts in RowLook, so a long name is read
        // whole even when the row shows it with an ellipsis.
        item.name = QStringList{l.name, l.active ? QStringLiteral("Attivo") : QStringLiteral("Disattivo"), l.figures, l.detail,
                                QStringLiteral("%1 %2").arg(l.sold).arg(l.soldLabel)}
                        .join(QStringLiteral(", "));
        item.rect = rowRect(i);
        item.role = QAccessible::Button;
        item.pressable = true;
        // Selected follows the keyboard's row only while the view has the focus; m_current keeps
        // its value after the focus leaves, so the same row is current on return.
        item.selected = hasFocus() && i == m_current;
        return item;
    }
    void pressAccessibleItem(int i) override {
        // The keyboard passes m_current without a check of its own: on an empty list that is 0,
        // and 0 >= 0 stops here.
        if (i < 0 || i >= m_rows.size()) return;
        auto tap = m_onTap;  // opening the editor may rebuild this list
        tap(i);
    }
    int accessibleFocusItem() const override { return hasFocus() ? m_current : -1; }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = ClientColors::textPrimary(), secondary = ClientColors::textSecondary();
        const QColor fill = ClientColors::fg(0.03), border = AppBorder::color();
        for (int i = 0; i < m_rows.size(); ++i) {
            const QRect r = rowRect(i);
            // Rows outside the area to repaint are skipped before lookAt, so their texts are not
            // even measured until they come into sight.
            if (!r.intersects(e->rect())) continue;
            const PtPackLines& l = m_rows.at(i);
            const RowLook& look = lookAt(i, r.width());
            // The opacity dims everything drawn for an inactive pack, box and pill included. It
            // stays set on the painter, so each row sets its own.
            p.setOpacity(l.active ? 1.0 : 0.55);
            // Half a pixel in on each side puts the 1 px border on whole pixels, so it stays
            // sharp. The box is therefore one pixel narrower than the row, which lookAt allows for
            // in boxWidth.
            const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
            m_boxes.paint(p, box, px(12), fill, border, 1);
            // The two lines of the count share one column as wide as the wider of them, set
            // against the right padding; the first is placed above the row's middle and the second
            // below it.
            const double pad = px(12);
            // The sold count at the end.
            const QRectF countBox(box.right() - pad - look.countWidth, box.top(), look.countWidth, box.height());
            p.setPen(primary);
            p.setFont(m_countFont);
            emoji_text::drawLine(p, QRectF(countBox.left(), box.center().y() - px(20), look.countWidth, px(22)), Qt::AlignCenter, look.sold);
            p.setFont(m_soldFont);
            p.setPen(secondary);
            emoji_text::drawLine(p, QRectF(countBox.left(), box.center().y() + px(2), look.countWidth, px(16)), Qt::AlignCenter,
                                 l.soldLabel);
            // First line: name and pill.
            p.setFont(m_nameFont);
            p.setPen(primary);
            emoji_text::drawLine(p, QRectF(box.left() + pad, box.top() + px(10), look.nameWidth, px(20)), Qt::AlignVCenter | Qt::AlignLeft,
                                 look.name);
            // The pill follows the name as drawn, not the end of the room kept for it: a short
            // name has its pill close by, and a cut one still fits because nameWidth already left
            // out the pill and its gap.
            paintStatusPill(p, QPointF(box.left() + pad + look.nameAdvance + px(8), box.top() + px(10)), look.pill,
                            l.active ? kGreen : kGrey);
            p.setFont(m_figuresFont);
            p.setPen(primary);
            emoji_text::drawLine(p, QRectF(box.left() + pad, box.top() + px(32), look.textWidth, px(18)), Qt::AlignVCenter | Qt::AlignLeft,
                                 look.figures);
            p.setFont(m_detailFont);
            p.setPen(secondary);
            emoji_text::drawLine(p, QRectF(box.left() + pad, box.top() + px(51), look.textWidth, px(16)), Qt::AlignVCenter | Qt::AlignLeft,
                                 look.detail);
        }
        // The last row painted may have been an inactive one at 0.55; without this the focus ring
        // would be drawn faded.
        p.setOpacity(1.0);
        if (m_current >= 0 && m_current < m_rows.size() && focus_ring::visible(this))
            focus_ring::paint(p, QRectF(rowRect(m_current)).adjusted(1, 1, -1, -1), px(12));
    }
    // The arrows stop at the first and last pack and do not wrap round. A key not handled here
    // goes to QWidget, which leaves it to the parent.
    void keyPressEvent(QKeyEvent* e) override {
        const int n = int(m_rows.size());
        int next = m_current;
        switch (e->key()) {
        case Qt::Key_Up: next = std::max(0, m_current - 1); break;
        case Qt::Key_Down: next = std::min(n - 1, m_current + 1); break;
        case Qt::Key_Home: next = 0; break;
        case Qt::Key_End: next = n - 1; break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            e->accept();
            pressAccessibleItem(m_current);
            return;
        default: QWidget::keyPressEvent(e); return;
        }
        e->accept();
        // With no rows, Down and End give n - 1 = -1, which must not become the current row. The
        // event is accepted before this test, so an arrow pressed at either end of the list does
        // not travel on to the parent.
        if (next == m_current || next < 0) return;
        m_current = next;
        // Noted before the repaint is asked for, because paintEvent draws the ring only when
        // focus_ring::visible says so.
        focus_ring::noteKeyboard(this, true);
        kit_accessible::focusItemChanged(this);
        update();
    }
    // The focus reason is recorded first; the base handler then asks for the repaint that shows or
    // hides the ring.
    void focusInEvent(QFocusEvent* e) override {
        focus_ring::noteFocus(this, e);
        kit_accessible::focusItemChanged(this);
        QWidget::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        focus_ring::noteFocus(this, e);
        QWidget::focusOutEvent(e);
    }
    // A row is pressed when the left button is released over it; a release in the gap between two
    // rows matches none and does nothing.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        for (int i = 0; i < m_rows.size(); ++i)
            if (rowRect(i).contains(e->position().toPoint())) {
                // Copied for the same reason as in pressAccessibleItem. After the call this view
                // may be gone, so the loop returns at once and touches no member again.
                auto tap = m_onTap;
                tap(i);
                return;
            }
    }

private:
    // A row's texts as drawn at a row width.
    struct RowLook {
        // -1 marks a look not worked out yet: it equals no real row width, so the first lookAt
        // fills it.
        int width = -1;
        QString sold, pill, name, figures, detail;
        double countWidth = 0, textWidth = 0, nameWidth = 0, nameAdvance = 0;
    };
    // Returns the measured texts of a row, measuring again only when the row's width differs from
    // the one stored. Lines and fonts do not change after construction, so the width is enough as
    // the key. The reference points into m_looks and is meant for use within the current paint.
    const RowLook& lookAt(int i, int rowWidth) const {
        // True on the first call, when m_looks is still empty; the new entries all start at width
        // -1.
        if (m_looks.size() != m_rows.size()) m_looks = QList<RowLook>(m_rows.size());
        RowLook& look = m_looks[i];
        if (look.width == rowWidth) return look;
        const PtPackLines& l = m_rows.at(i);
        const double pad = px(12);
        const double boxWidth = rowWidth - 1.0;
        look.width = rowWidth;
        look.sold = QString::number(l.sold);
        // The number is drawn larger than its label but is often shorter, so both are measured and
        // the wider one sets the column.
        look.countWidth = std::max(QFontMetricsF(m_countFont).horizontalAdvance(look.sold), QFontMetricsF(m_soldFont).horizontalAdvance(l.soldLabel));
        // What is left for the text beside the count. At scale 1, a row 401 wide gives a box of
        // 400; with a count of 40, the text gets 400 - 12 - 40 - 12 - 12 = 324: left padding,
        // count, gap, right padding.
        look.textWidth = boxWidth - pad - look.countWidth - px(12) - pad;
        look.pill = l.active ? QStringLiteral("Attivo") : QStringLiteral("Disattivo");
        const double pillWidth = QFontMetricsF(m_pillFont).horizontalAdvance(look.pill) + px(26);
        // The first line shares textWidth with the pill and a gap of 8: of 324, a pill of 64
        // leaves 324 - 64 - 8 = 252 for the name. In a very narrow row the difference is negative,
        // and the max turns it into no room at all.
        look.nameWidth = std::max(0.0, look.textWidth - pillWidth - px(8));
        const QFontMetricsF nameMetrics(m_nameFont);
        look.name = nameMetrics.elidedText(l.name, Qt::ElideRight, look.nameWidth);
        // Measured after the cut, since this is where the painted name ends and the pill begins.
        look.nameAdvance = nameMetrics.horizontalAdvance(look.name);
        look.figures = QFontMetricsF(m_figuresFont).elidedText(l.figures, Qt::ElideRight, look.textWidth);
        look.detail = QFontMetricsF(m_detailFont).elidedText(l.detail, Qt::ElideRight, look.textWidth);
        return look;
    }

    QList<PtPackLines> m_rows;
    std::function<void(int)> m_onTap;
    int m_current = 0;  // the pack the keyboard is on
    const QFont m_countFont, m_soldFont, m_nameFont, m_pillFont, m_figuresFont, m_detailFont;
    // One entry per row, filled from the const lookAt during painting, hence mutable.
    mutable QList<RowLook> m_looks;
    // Every row's box is the same: drawn once, copied on each row.
    rounded_outline::Stamps m_boxes;
};

// Builds one request's row from the state as it is now. Busy and unknown are read once, here, so a
// change to either shows only after refreshPtPacksCard builds the row again.
QWidget* requestRow(OwnerDashboardContext& ctx, const QJsonObject& request) {
    const QString id = json::textOf(request.value(QLatin1String("id")));
    const bool busy = state(ctx).decidingPtPackRequests.contains(id);
    auto* row = new TintedBox({colors::withAlpha(AppColors::primary(), 0.08), colors::withAlpha(AppColors::primary(), 0.35), 1, 12});
    row->setObjectName(QStringLiteral("productsPtRequest"));
    row->setProperty("requestId", id);
    auto* h = new QHBoxLayout(row);
    ui::padding(h, 12, 10);
    ui::spacing(h, 10);
    h->addWidget(new AppGlyphIcon(AppIcons::wallet, 18, AppColors::primary()));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    const QString client = request.value(QLatin1String("client_name")).toString();
    QLabel* title = ui::text((client.isEmpty() ? QStringLiteral("Cliente") : client) + QStringLiteral(" · ") +
                                 request.value(QLatin1String("name")).toString(),
                             ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("productsPtRequestTitle"));
    texts->addWidget(title);
    texts->addWidget(ui::text(QString::number(intOf(request.value(QLatin1String("sessions_total"))).value_or(0)) +
                                  QStringLiteral(" sessioni · ") + eurText(centsOf(request.value(QLatin1String("price_paid")))) +
                                  QStringLiteral(" · paga in contanti al banco"),
                              ui::TextStyle::of(11, 400, ClientColors::textSecondary())));
    h->addLayout(texts, 1);
    // The page stands guard for the context: the buttons use the raw pointer c only while host is
    // alive, which relies on the context living at least as long as its page. The request is
    // captured by value, because a load may replace the list it came from before the tap.
    QPointer<QWidget> host(ctx.page());
    OwnerDashboardContext* c = &ctx;
    auto* decline = new AppActionButton(QStringLiteral("Rifiuta"), [host, c, request] {
        if (host) platform::runDetached(_decidePtPackRequest(*c, request, false));
    }, AppActionVariant::neutral);
    decline->setObjectName(QStringLiteral("productsPtDecline"));
    // An acceptance whose answer was lost: "Verifica" instead of a second "Incassato".
    const bool unknown = ctx.container().read(moneyIntentsProvider)->unknown(pt_pack_requests::acceptIntent(id));
    // Busy wins over unknown: while a check runs, the button reads "Attendi…" even though its
    // object name and tooltip remain those of "Verifica".
    const QString acceptLabel = busy ? QStringLiteral("Attendi…") : unknown ? money_intents::verifyLabel() : QStringLiteral("Incassato");
    auto* accept = new AppActionButton(acceptLabel, [host, c, request] {
        if (host) platform::runDetached(_decidePtPackRequest(*c, request, true));
    }, AppActionVariant::primary);
    accept->setObjectName(unknown ? QStringLiteral("productsPtVerify") : QStringLiteral("productsPtAccept"));
    if (unknown) accept->setToolTip(pt_pack_cash::unknownText());
    // Both buttons are turned off together, so a request being accepted cannot be declined in the
    // meantime.
    if (busy) {
        decline->setEnabledOverride(false);
        accept->setEnabledOverride(false);
    }
    h->addWidget(decline);
    h->addWidget(accept);
    return row;
}

}  // namespace

// --- the card ----------------------------------------------------------------------------------

namespace {

// Expects an empty layout and adds the header, the note, the requests and then exactly one of
// three things: the spinner, the empty text or the list of packs.
void fillPtPacksCard(OwnerDashboardContext& ctx, QVBoxLayout* v) {
    ProductsZoneState& s = state(ctx);
    s.ptPacksTeam = ctx.bundle().trainers;
    auto* header = new QHBoxLayout();
    ui::spacing(header, 8);
    header->addWidget(new AppGlyphIcon(AppIcons::ptPack, 16, kViolet));
    header->addWidget(ui::text(QStringLiteral("Pacchetti PT"), ui::TextStyle::of(14, 700, ClientColors::textPrimary())), 1);
    QPointer<QWidget> host(ctx.page());
    OwnerDashboardContext* c = &ctx;
    QWidget* chip = _buildActionChip(QStringLiteral("+ Nuovo pacchetto"), kViolet, [host, c] {
        if (host) _showPtPackModal(*c);
    });
    chip->setObjectName(QStringLiteral("productsNewPack"));
    header->addWidget(chip);
    v->addLayout(header);
    QLabel* note = ui::text(QStringLiteral("Sessioni 1-a-1 vendute al banco: prenotando un trainer coperto il cliente consuma una "
                                           "sessione invece di pagare."),
                            ui::TextStyle::of(11, 400, ClientColors::textSecondary()));
    note->setWordWrap(true);
    v->addWidget(note);
    for (const QJsonObject& request : s.ptPackRequests) v->addWidget(requestRow(ctx, request));
    // The spinner appears only while there is nothing to show. During a reload the packs already
    // known stay on screen, so a save does not make the list flash.
    if (s.ptPacksLoading && s.ptPacks.isEmpty()) {
        auto* loading = new KitSpinner(18, kViolet, 2);
        loading->setObjectName(QStringLiteral("productsPtLoading"));
        v->addWidget(loading, 0, Qt::AlignHCenter);
    } else if (s.ptPacks.isEmpty()) {
        QLabel* empty = ui::text(QStringLiteral("Nessun pacchetto. Crea il primo per vendere sessioni PT al banco."),
                                 ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
        empty->setObjectName(QStringLiteral("productsPtEmpty"));
        empty->setWordWrap(true);
        v->addWidget(empty);
    } else {
        const QList<QJsonObject> team = ctx.bundle().trainers;
        QList<PtPackLines> rows;
        rows.reserve(s.ptPacks.size());
        for (const QJsonObject& pack : s.ptPacks) rows.append(ptPackLines(pack, team));
        // The list view reports an index, so the closure keeps the very list the rows were made
        // from. If a load replaced the state's list first, the same index could mean another pack.
        // QList shares its data, so the copy costs little.
        const QList<QJsonObject> packs = s.ptPacks;
        v->addWidget(new PtPackListView(std::move(rows), [host, c, packs](int i) {
            if (host && i < packs.size()) _showPtPackModal(*c, packs.at(i));
        }));
    }
}

}  // namespace

QWidget* _buildPtPacksCard(OwnerDashboardContext& ctx) {
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("productsPtPacksBody"));
    auto* v = new QVBoxLayout(body);
    ui::padding(v, 16);
    ui::spacing(v, 8);
    fillPtPacksCard(ctx, v);
    auto* card = new AppCard(body);
    card->setObjectName(QStringLiteral("productsPtPacksCard"));
    // What is kept is the body inside the card, not the AppCard returned: a refill replaces the
    // contents of the body's layout and leaves the card in its place on the page.
    state(ctx).ptPacksCard = body;
    return card;
}

// Does nothing when no card is on screen, so loads and decisions may call it at any moment: the
// QPointer becomes null once the body is deleted.
void refreshPtPacksCard(OwnerDashboardContext& ctx) {
    QWidget* body = state(ctx).ptPacksCard.data();
    if (!body) return;
    // The cast holds because _buildPtPacksCard gives the body a QVBoxLayout; another kind of
    // layout there would break this line without a compile error.
    auto* v = static_cast<QVBoxLayout*>(body->layout());
    ui::clear(v);
    fillPtPacksCard(ctx, v);
    // Its new controls in the Tab order after the offers, not after the side bar.
    page_focus::placeInTabOrder(body);
}

// --- loading and deciding ------------------------------------------------------------------------------

QCoro::Task<void> _loadPtPacks(OwnerDashboardContext& ctx) {
    // Runs one load at a time. A call made during a load only leaves a mark and returns, and the
    // running load goes round once more; three calls during one round still cost a single extra
    // round.
    ProductsZoneState& s = state(ctx);
    if (s.ptPacksLoading) {
        // A pack saved meanwhile must not stay missing: one more load follows.
        s.ptPacksAgain = true;
        co_return;
    }
    QPointer<QWidget> host(ctx.page());
    std::shared_ptr<PtPackService> service = packServiceOf(ctx);
    if (!service) co_return;
    do {
        // Cleared before the requests are sent, not after the answers: a mark set while this round
        // waits means that something changed since, and it has to survive until the loop's test.
        state(ctx).ptPacksAgain = false;
        state(ctx).ptPacksLoading = true;
        refreshPtPacksCard(ctx);
        std::optional<QList<QJsonObject>> packs;
        std::optional<QList<QJsonObject>> requests;
        try {
            // QCoro tasks start as soon as they are created, so both requests are under way before
            // the first wait, and the load takes about as long as the slower one rather than the
            // sum of the two.
            QCoro::Task<QList<QJsonObject>> packsTask = service->ownerPacks();
            QCoro::Task<QList<QJsonObject>> requestsTask = service->pendingRequests();
            packs = co_await std::move(packsTask);
            requests = co_await std::move(requestsTask);
        } catch (...) {
            core::logLine(QStringLiteral("[OwnerDashboard] packs not loaded: ") + http::errorTextForLog(std::current_exception()));
        }
        // The page may have closed during the wait. This has to come before state(ctx), since the
        // context is not to be used without its page.
        if (!host) co_return;
        ProductsZoneState& now = state(ctx);
        // Cleared after a failure too, or the next calls would only leave marks for a load that no
        // longer runs. Nothing waits between here and the loop's test, so a mark already set is
        // seen by this same load.
        now.ptPacksLoading = false;
        // The lists are replaced together or not at all: if either request failed, the card keeps
        // both old lists and no sale is settled against a list that was not read.
        if (packs && requests) {
            now.ptPacks = *packs;
            now.ptPackRequests = *requests;
            // A sale not known whose request is gone ends (see settleGone).
            pt_pack_requests::settleGone(ctx.container().read(moneyIntentsProvider).get(), *requests);
        }
        refreshPtPacksCard(ctx);
    } while (state(ctx).ptPacksAgain);
}

// Takes one of three ways: check an acceptance whose outcome is unknown, accept after the owner
// confirms the amount, or decline. The id is put in decidingPtPackRequests before the first wait,
// and each way out that still has the page removes it and refills the card; a new early return
// that forgot this would leave the row's buttons disabled.
QCoro::Task<void> _decidePtPackRequest(OwnerDashboardContext& ctx, QJsonObject request, bool accept) {
    const QString id = json::textOf(request.value(QLatin1String("id")));
    ProductsZoneState& s = state(ctx);
    // Each request waits for its own answer: a second tap sends nothing.
    if (s.decidingPtPackRequests.contains(id)) co_return;
    s.decidingPtPackRequests.insert(id);
    QPointer<QWidget> host(ctx.page());
    refreshPtPacksCard(ctx);
    // These shared pointers stay in the coroutine until it ends, which keeps the store alive while
    // the calls below hold the bare intents.get() across their waits.
    std::shared_ptr<PtPackService> service = packServiceOf(ctx);
    const std::shared_ptr<ApiClient> api = ctx.container().read(apiClientProvider);
    const std::shared_ptr<MoneyIntentStore> intents = ctx.container().read(moneyIntentsProvider);
    bool ok = false;
    bool unknown = false;
    QJsonObject reply;
    // Asked of the store again at the tap, not taken from the button's label, so a row drawn
    // before the outcome became unknown still leads to the check and not to a second sending.
    if (accept && service && intents->unknown(pt_pack_requests::acceptIntent(id))) {
        // "Verifica": the pending requests read again, never a second sending.
        QCoro::Task<money_intents::Answer> checking = pt_pack_cash::verify(service, intents.get(), id);
        const money_intents::Answer answer = co_await std::move(checking);
        if (!host) co_return;
        ProductsZoneState& now = state(ctx);
        // A confirmed sale takes its row away at once, without waiting for the reload. The other
        // two answers keep the row, because the request may still have to be accepted.
        if (answer.confirmed()) {
            showAppToast(host, QStringLiteral("Verificato: l'incasso risulta registrato e il pacchetto attivato."));
            // Ids are compared as text, the same form json::textOf gave for the busy set.
            now.ptPackRequests.removeIf([&](const QJsonObject& r) { return json::textOf(r.value(QLatin1String("id"))) == id; });
        } else if (answer.notApplied()) {
            showAppToast(host, QStringLiteral("Verificato: l'incasso non risulta registrato. Premi «Incassato» per registrarlo."));
        } else {
            showAppToast(host, QStringLiteral("Verifica non riuscita: l'esito dell'incasso è ancora non confermato. Riprova tra poco."),
                         ToastOptions::errorIf(true));
        }
        now.decidingPtPackRequests.remove(id);
        refreshPtPacksCard(ctx);
        // Started after the row is gone and the card refilled: the reload then brings in what the
        // sale changed in the packs, such as the sold counts.
        if (answer.confirmed()) platform::runDetached(_loadPtPacks(ctx));
        co_return;
    }
    if (accept && service) {
        // The amount before anything is recorded.
        QCoro::Task<bool> asking = pt_pack_cash::confirm(host, request);
        const bool yes = co_await std::move(asking);
        if (!host) co_return;
        // The owner backed out: nothing has been sent, so taking the id back is enough to make
        // both buttons work again.
        if (!yes) {
            state(ctx).decidingPtPackRequests.remove(id);
            refreshPtPacksCard(ctx);
            co_return;
        }
        // The cash is taken: one kept key, so a lost answer never records it twice.
        const money_intents::Answer answer = co_await pt_pack_requests::acceptOnce(api, intents.get(), id);
        // Three outcomes in two flags: confirmed sets ok, a lost answer sets unknown, and a
        // refusal leaves both false and gets the plain failure message.
        ok = answer.confirmed();
        unknown = answer.unknown();
        reply = answer.reply;
    } else {
        try {
            // Reached by a decline, and also by an acceptance when there is no service. In that
            // case the throw comes before the call below, so a missing service can never turn an
            // acceptance into a decline; the toast reports a failure.
            if (!service) throw std::runtime_error("Servizio non disponibile");
            co_await service->declineRequest(id);
            ok = true;
        } catch (...) {
            ok = false;
        }
    }
    if (!host) co_return;
    ProductsZoneState& now = state(ctx);
    if (ok) {
        showAppToast(host, accept ? QStringLiteral("Pacchetto attivato e incasso registrato") : QStringLiteral("Richiesta rifiutata"));
        now.ptPackRequests.removeIf([&](const QJsonObject& r) { return json::textOf(r.value(QLatin1String("id"))) == id; });
    } else {
        showAppToast(host, unknown ? pt_pack_requests::unknownAcceptText() : QStringLiteral("Operazione non riuscita"),
                     ToastOptions::errorIf(true));
    }
    // After an unknown outcome the request is still in the list, and this refill runs requestRow
    // again, which asks the store and can then offer "Verifica" in place of "Incassato".
    now.decidingPtPackRequests.remove(id);
    refreshPtPacksCard(ctx);
    if (ok) platform::runDetached(_loadPtPacks(ctx));
    // Last, so that the busy mark is gone, the card is redrawn and the reload is under way while
    // this waits. Only an acceptance has a reply to make a receipt from.
    if (ok && accept) co_await pt_pack_cash::offerReceipt(host, api, reply);
}

// --- the editor ------------------------------------------------------------------------------------------

namespace {

// The sheet for both a new pack and an existing one; m_pack tells which. The text fields keep
// their own contents until handleSave copies them into m_form, while the active switch writes
// there at once. Nothing reaches the service before the save or delete button is pressed.
class PtPackSheet : public QWidget {
public:
    PtPackSheet(OwnerDashboardContext& ctx, std::optional<QJsonObject> pack, const DialogRoute<bool>& route)
        : m_ctx(&ctx), m_host(ctx.page()), m_pack(std::move(pack)), m_route(route) {
        setObjectName(QStringLiteral("productsPtPackSheet"));
        const bool editing = m_pack.has_value();
        const QJsonObject p = m_pack.value_or(QJsonObject());
        m_form.editing = editing;
        const std::optional<int> validity = intOf(p.value(QLatin1String("validity_days")));
        // A missing validity and one below 1 both count as no expiry, and the field then starts
        // empty. The later *validity depends on this flag, which is true only when there is a
        // value.
        m_form.hadValidity = validity && *validity >= 1;
        for (const QJsonValue& id : p.value(QLatin1String("trainer_ids")).toArray()) m_selected.insert(json::textOf(id));
        // Taken before the owner touches the picker: together with hadValidity it records what the
        // pack had when the sheet opened, which the fields alone could not tell at save time.
        m_form.hadTrainers = !m_selected.isEmpty();
        const QJsonValue activeValue = p.value(QLatin1String("is_active"));
        // Only an explicit false makes the pack inactive. A missing or null is_active, or one that
        // is not a boolean, counts as active, and so does a new pack.
        m_form.active = !(activeValue.isBool() && !activeValue.toBool());
        for (const QJsonObject& m : ctx.bundle().trainers) {
            const QJsonValue role = m.value(QLatin1String("role"));
            // Members with no role are offered as trainers along with those marked "trainer"; any
            // other role is left out of the picker.
            if (role.isUndefined() || role.isNull() || role.toString() == QLatin1String("trainer")) m_trainers.append(m);
        }

        // As tall as the window allows (at most 90 per cent), the form scrolling inside.
        QVBoxLayout* v = productEditorFrame(this, m_host, 620, 520);
        // Header.
        auto* header = new QHBoxLayout();
        header->setContentsMargins(px(20), px(16), px(14), px(8));
        ui::spacing(header, 10);
        m_dot = productSheetDot(m_form.active);
        header->addWidget(m_dot);
        header->addWidget(productSheetTitle(editing ? QStringLiteral("Modifica Pacchetto PT") : QStringLiteral("Nuovo Pacchetto PT")), 1);
        if (editing) {
            auto* del = new AppActionIconButton(AppIcons::trash, [this] { platform::runDetached(handleDelete()); },
                                                AppIconButtonLook{false, true, false, false, kRed});
            del->setObjectName(QStringLiteral("productsPtDelete"));
            del->setTip(QStringLiteral("Elimina pacchetto"));
            header->addWidget(del);
        }
        auto* close = new AppCloseButton([this] { m_route.dismiss(); });
        close->setObjectName(QStringLiteral("productsPtClose"));
        header->addWidget(close);
        v->addLayout(header);
        // Body.
        QWidget* form = nullptr;
        QVBoxLayout* f = nullptr;
        QScrollArea* scroll = productSheetForm(form, f);
        m_name = addModalField(f, _modalLabel(QStringLiteral("Nome Pacchetto")), QStringLiteral("es. 10 sessioni PT"),
                               p.value(QLatin1String("name")).toString(), QStringLiteral("productsPtName"));
        auto* pair = new QHBoxLayout();
        ui::spacing(pair, 12);
        auto* left = new QVBoxLayout();
        m_sessions = addModalField(left, _modalLabel(QStringLiteral("Sessioni")), QStringLiteral("10"),
                                   editing ? QString::number(intOf(p.value(QLatin1String("sessions"))).value_or(0)) : QString(),
                                   QStringLiteral("productsPtSessions"));
        m_sessions->setDigitsOnly();
        auto* right = new QVBoxLayout();
        // The price is held in cents and shown in euros with two decimals: 35000 cents fill the
        // field with 350. A new pack starts with an empty field, where 350 is only the
        // placeholder.
        m_price = addModalField(right, _modalLabel(QStringLiteral("Prezzo (€)")), number_text::fixed(350, 2),
                                editing ? number_text::fixed(double(centsOf(p.value(QLatin1String("price")))) / 100.0, 2) : QString(),
                                QStringLiteral("productsPtPrice"));
        m_price->setDecimal();
        pair->addLayout(left, 1);
        pair->addLayout(right, 1);
        f->addLayout(pair);
        m_unitHint = ui::text(QString(), ui::TextStyle::of(11, 500, ClientColors::textSecondary()));
        m_unitHint->setObjectName(QStringLiteral("productsPtUnitHint"));
        f->addWidget(m_unitHint);
        // The hint is worked out from sessions and price together, so typing in either field
        // refreshes it. Both handlers are set after the two fields and the label exist.
        m_sessions->setOnChanged([this](const QString&) { refreshHint(); });
        m_price->setOnChanged([this](const QString&) { refreshHint(); });
        m_validity = addModalField(f, _modalLabel(QStringLiteral("Validità (giorni, facoltativa)")), QStringLiteral("vuoto = senza scadenza"),
                                   m_form.hadValidity ? QString::number(*validity) : QString(), QStringLiteral("productsPtValidity"));
        m_validity->setDigitsOnly();
        f->addWidget(ui::text(QStringLiteral("Giorni dalla vendita entro cui usare le sessioni."),
                              ui::TextStyle::of(11, 400, ClientColors::textTertiary())));
        m_description = addModalField(f, _modalLabel(QStringLiteral("Descrizione (facoltativa)")), QStringLiteral("Cosa include il pacchetto"),
                                      p.value(QLatin1String("description")).toString(), QStringLiteral("productsPtDescription"), 3);
        f->addWidget(_modalLabel(QStringLiteral("Trainer Inclusi")));
        // Runs on each tap in the picker and flips that trainer. The id is removed from m_order
        // before it may be appended, so it never appears twice and the order follows the taps:
        // from A, B, taking A off and putting it back gives B, A.
        m_picker = new TrainerMultiSelect(m_trainers, m_selected, [this](const QString& id) {
            if (m_selected.contains(id)) m_selected.remove(id);
            else m_selected.insert(id);
            m_order.removeAll(id);
            if (m_selected.contains(id)) m_order.append(id);
            m_picker->setSelection(m_selected);
            refreshTrainerNote();
        });
        m_picker->setObjectName(QStringLiteral("productsPtTrainers"));
        for (const QJsonObject& m : m_trainers) {
            const QString id = json::textOf(m.value(QLatin1String("id")));
            if (m_selected.contains(id)) m_order.append(id);
        }
        f->addWidget(m_picker);
        m_trainerNote = ui::text(QString(), ui::TextStyle::of(11, 400, ClientColors::textTertiary()));
        f->addWidget(m_trainerNote);
        // Only an existing pack can be switched off: createPack takes no active flag. For a new
        // pack m_activeNote therefore stays null, which refreshActive has to allow for.
        if (editing) {
            auto* box = new TintedBox({ClientColors::fg(0.03), AppBorder::color(), 1, 12});
            auto* h = new QHBoxLayout(box);
            ui::padding(h, 12, 10);
            auto* texts = new QVBoxLayout();
            texts->addWidget(ui::text(QStringLiteral("Attivo"), ui::TextStyle::of(13, 700, ClientColors::textPrimary())));
            m_activeNote = ui::text(QString(), ui::TextStyle::of(11, 400, ClientColors::textSecondary()));
            texts->addWidget(m_activeNote);
            h->addLayout(texts, 1);
            auto* sw = new AppSwitch(m_form.active);
            sw->setObjectName(QStringLiteral("productsPtActive"));
            // Changes the form, the note and the dot, and sends nothing: closing the sheet without
            // saving leaves the pack as it was.
            sw->setOnToggled([this](bool on) {
                m_form.active = on;
                refreshActive();
            });
            h->addWidget(sw);
            f->addWidget(box);
        }
        m_error = ui::text(QString(), ui::TextStyle::of(12, 600, kRed));
        m_error->setObjectName(QStringLiteral("productsPtError"));
        m_error->setWordWrap(true);
        m_error->hide();
        f->addWidget(m_error);
        f->addStretch(1);
        scroll->setWidget(form);
        v->addWidget(scroll, 1);
        m_save = addProductSheetFooter(v, QStringLiteral("productsPt"),
                                       editing ? QStringLiteral("Salva Modifiche") : QStringLiteral("Crea Pacchetto"),
                                       [this] { platform::runDetached(handleSave()); });
        m_save->setTone(kViolet);
        // The labels were created empty; these calls give them their first texts through the same
        // code that later changes use, and so must follow the creation of every widget they touch.
        refreshHint();
        refreshTrainerNote();
        refreshActive();
    }

private:
    void refreshHint() {
        const QString hint = packUnitHint(m_sessions->text(), m_price->text());
        m_unitHint->setText(hint);
        // Hidden when there is no hint, for example before both fields hold usable values, so that
        // no blank line is left under them.
        m_unitHint->setVisible(!hint.isEmpty());
    }
    void refreshTrainerNote() {
        m_trainerNote->setText(m_selected.isEmpty() ? QStringLiteral("Nessuna selezione = il pacchetto vale con tutti i trainer.")
                                                    : QStringLiteral("Il pacchetto vale solo con i trainer selezionati."));
    }
    void refreshActive() {
        if (m_activeNote)
            m_activeNote->setText(m_form.active ? QStringLiteral("In vendita al banco")
                                                : QStringLiteral("Nascosto al banco, chi lo ha già lo usa"));
        if (m_dot) {
            m_dot->setLook({m_form.active ? kDotGreen : kGrey, QColor(), 0, 999});
            m_dot->setProperty("active", m_form.active);
        }
    }
    // With no value it hides the line; with one it also scrolls the form, because the message sits
    // below all the fields and could be out of sight when the save button is pressed.
    void setError(const std::optional<QString>& error) {
        m_error->setText(error.value_or(QString()));
        m_error->setVisible(error.has_value());
        if (error) revealInSheetForm(m_error);
    }
    // m_saving is the real guard, read by handleSave and handleDelete; the label and the disabled
    // button only show it. Passing nullopt lifts the override instead of forcing the button on.
    void setSaving(bool saving) {
        m_saving = saving;
        m_save->setLabel(saving ? QStringLiteral("Salvataggio…")
                                : (m_form.editing ? QStringLiteral("Salva Modifiche") : QStringLiteral("Crea Pacchetto")));
        m_save->setEnabledOverride(saving ? std::optional<bool>(false) : std::nullopt);
    }

    // Checks the fields, sends the pack and closes the sheet. There is no wait between the first
    // test and setSaving(true), so a second tap always finds m_saving set. An input error returns
    // before that, with nothing sent and the button still usable.
    QCoro::Task<void> handleSave() {
        if (m_saving) co_return;
        m_form.name = m_name->text();
        m_form.sessions = m_sessions->text();
        m_form.price = m_price->text();
        m_form.validity = m_validity->text();
        m_form.description = m_description->text();
        m_form.trainerIds = m_order;
        const PtPackInput in = ptPackInput(m_form);
        if (in.error) {
            setError(in.error);
            co_return;
        }
        setError(std::nullopt);
        setSaving(true);
        // The sheet can be closed while the service answers, and this coroutine goes on without
        // it. What is needed afterwards is copied into locals here; members are used again only
        // once self has been tested.
        QPointer<PtPackSheet> self(this);
        QPointer<QWidget> host = m_host;
        OwnerDashboardContext* ctx = m_ctx;
        std::shared_ptr<PtPackService> service = packServiceOf(*ctx);
        std::exception_ptr failure;
        try {
            // A missing service is made to look like a failed request, so it ends in the same
            // message on the sheet.
            if (!service) throw std::runtime_error("Servizio non disponibile");
            // The form's result carries whole cents while the service takes euros: 35000 becomes
            // 350.0 just before the call.
            const double price = money::eurosFromCents(in.priceCents);
            if (!m_form.editing) {
                co_await service->createPack(in.description, in.name, in.sessions, m_order, in.validityDays, price);
            } else {
                const QString id = json::textOf(m_pack->value(QLatin1String("id")));
                // No trainer chosen means the pack holds for all of them. An edit has to say so
                // openly: an empty m_order sends true and no list, two chosen trainers send false
                // and their two ids. In the same way clearValidity goes beside validityDays, since
                // a missing number alone would not say that the expiry was removed.
                const std::optional<QStringList> trainers = m_order.isEmpty() ? std::nullopt : std::optional<QStringList>(m_order);
                const QString description = in.description.value_or(QString());
                co_await service->updatePack(id, m_order.isEmpty(), description, m_form.active, in.name, price, in.sessions,
                                             trainers, in.validityDays, in.clearValidity);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (!self) co_return;
            // The sheet stays open with what was typed and the button works again, so the owner
            // can correct the input or retry.
            setSaving(false);
            setError(team_zone::_teamErr(failure, QStringLiteral("Impossibile salvare il pacchetto")));
            co_return;
        }
        // The saving state is left on, so nothing more can be sent from the sheet while it closes.
        // After pop the sheet may be gone, and the next line uses only locals.
        if (self) self->m_route.pop(true);
        // Runs even if the sheet was closed during the save: the pack was stored all the same, and
        // the card must show it.
        if (host) platform::runDetached(_loadPtPacks(*ctx));
    }

    // Asks first, then deletes and closes the sheet. The name, the id and the dialog's texts are
    // copied before the wait, so none of them depends on the sheet still being there.
    QCoro::Task<void> handleDelete() {
        if (m_saving || !m_pack) co_return;
        QPointer<PtPackSheet> self(this);
        QPointer<QWidget> host = m_host;
        OwnerDashboardContext* ctx = m_ctx;
        const QString name = m_pack->value(QLatin1String("name")).toString();
        const QString id = json::textOf(m_pack->value(QLatin1String("id")));
        const QString title = QStringLiteral("Elimina pacchetto");
        const QString question = QStringLiteral("Eliminare \"") + name +
                                 QStringLiteral("\"? Se è già stato venduto verrà solo disattivato, così i registri continuano a leggerne il nome.");
        const QString confirm = QStringLiteral("Elimina");
        const bool confirmed = co_await askDanger(this, title, question, confirm);
        // The sheet may have been closed under the question; then nothing is deleted, even if the
        // answer was yes.
        if (!confirmed || !self) co_return;
        std::shared_ptr<PtPackService> service = packServiceOf(*ctx);
        QString status;
        std::exception_ptr failure;
        try {
            if (!service) throw std::runtime_error("Servizio non disponibile");
            status = co_await service->deletePack(id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // The failure is shown on the sheet, which stays open; if it has been closed meanwhile
            // there is no place for the message and it is dropped.
            if (self) self->setError(team_zone::_teamErr(failure, QStringLiteral("Impossibile eliminare il pacchetto")));
            co_return;
        }
        if (self) self->m_route.pop(true);
        if (!host) co_return;
        platform::runDetached(_loadPtPacks(*ctx));
        // The service decides between deleting and switching off, and its status chooses the
        // message, so the owner learns why a pack already sold is still in the list.
        showAppToast(host, status == QLatin1String("deactivated")
                               ? QStringLiteral("Pacchetto disattivato: era già stato venduto, resta nei registri")
                               : QStringLiteral("Pacchetto eliminato"));
    }

    // A bare pointer, to be used only while m_host is alive; the coroutines copy both before they
    // wait.
    OwnerDashboardContext* m_ctx;
    QPointer<QWidget> m_host;
    std::optional<QJsonObject> m_pack;
    DialogRoute<bool> m_route;
    PtPackForm m_form;
    QSet<QString> m_selected;
    // The list that is sent when saving, in the order of the taps. m_selected serves the quick
    // lookups and the picker's marks and has no order.
    QStringList m_order;
    QList<QJsonObject> m_trainers;
    bool m_saving = false;
    TintedBox* m_dot = nullptr;
    ModalInput* m_name = nullptr;
    ModalInput* m_sessions = nullptr;
    ModalInput* m_price = nullptr;
    ModalInput* m_validity = nullptr;
    ModalInput* m_description = nullptr;
    TrainerMultiSelect* m_picker = nullptr;
    QLabel* m_unitHint = nullptr;
    QLabel* m_trainerNote = nullptr;
    QLabel* m_activeNote = nullptr;
    QLabel* m_error = nullptr;
    AppActionButton* m_save = nullptr;
};

}  // namespace

// The closure holds its own copy of the pack, so a load that replaces the state's list while the
// sheet is open does not change what is being edited. The sheet's result is not awaited here:
// after a change the sheet starts the reload itself.
void _showPtPackModal(OwnerDashboardContext& ctx, std::optional<QJsonObject> pack) {
    OwnerDashboardContext* c = &ctx;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, pack](const DialogRoute<bool>& route) -> QWidget* {
        return new PtPackSheet(*c, pack, route);
    };
    platform::runDetached(openProductSheet(ctx.page(), 520, std::move(build)));
}

}  // namespace products
