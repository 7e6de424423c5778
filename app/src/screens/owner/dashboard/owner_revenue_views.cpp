/*
 * Builds the owner dashboard's operations zone and the two sheets reached from it, one for the
 * current month and one for the revenue history. Figures come as whole cents from the bundle held
 * by the context and become text through revenue_text when a label is made. Small helpers in the
 * anonymous namespaces return widgets or cards, which the zone and the sheets assemble in their
 * layouts; both sheets share one frame with a bar and a scrolling body. A refresh first tries to
 * change the texts of the existing zone in place and reports when it has to be built again. The
 * flows that wait for another sheet hold the page in a QPointer and test it after the wait, before
 * they use the context to reload the bundle.
 */
#include "screens/owner/dashboard/owner_revenue_views.h"

#include "widgets/desk/record_payment_sheet.h"
#include "widgets/desk/renewals_due_sheet.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "screens/owner/dashboard/owner_dashboard_context.h"
#include "screens/owner/dashboard/revenue_trend_chart.h"
#include "widgets/app_button.h"
#include "widgets/app_card.h"
#include "widgets/app_sheets.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The colours carry meaning across the cards, bars and chips: blue goes with online takings and
// orange with cash, while green and red mark a rise and a fall. A changed value therefore shows in
// several places at once.
const QColor kRevenueBlue(0xFF3B82F6);
const QColor kRevenueOrange(0xFFF97316);
const QColor kRevenueViolet(0xFF8B5CF6);
const QColor kRevenueGreen(0xFF22C55E);
const QColor kRevenueRed(0xFFEF4444);
constexpr double kRevenueStackBelow = 560;  // the source cards stack at this width and below

// The colour comes in by value, so the caller's constant keeps its own alpha. The opacity runs
// from 0 to 1.
QColor revenueAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// `_revenueIconBox`: a square of the size with corners of a quarter of it.
QWidget* revenueIconBox(AppGlyph icon, const QColor& color, double size = 32, double iconSize = 16) {
    TintedBox::Look look;
    look.fill = revenueAlpha(color, 0.15);
    // The radius follows the size, so both boxes in use keep the same shape: 32 gives 8 and 40
    // gives 10.
    look.radius = size / 4;
    auto* box = new TintedBox(look);
    box->setFixedSize(px(size), px(size));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppGlyphIcon(icon, iconSize, color), 0, Qt::AlignCenter);
    return box;
}

// The object name is set only when one is given. Some of these names are more than decoration:
// updateOperationsZone finds its labels by them, so renaming one there means renaming it here too.
QLabel* revenueLabel(const QString& text, double size, int weight, const QColor& color, const QString& name = {}) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, weight, color));
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

ElidedLabel* revenueElided(const QString& text, double size, int weight, const QColor& color) {
    auto* l = new ElidedLabel(text);
    ui::TextStyle::of(size, weight, color).apply(l);
    // With the width hint ignored, a long text cannot push its row wider. The label takes the
    // width the layout has left.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

QWidget* revenueArrow(const QColor& color) { return new AppGlyphIcon(AppIcons::arrowForward, 16, color); }

// A rounded card that grows with its content (a plain surface, no tap).
TintedBox* revenueCard(QLayout* content, double radius = 14) {
    TintedBox::Look look;
    // The light theme uses a fixed grey; otherwise the fill is a faint share of the foreground
    // colour, so what lies behind the card shows through.
    look.fill = ClientColors::isLight() ? QColor(0xFFF7F7F8) : ClientColors::fg(0.04);
    look.border = AppBorder::color();
    look.borderWidth = AppBorder::width();
    look.radius = radius;
    auto* card = new TintedBox(look);
    // The card takes over the layout and becomes the parent of the widgets already in it. Callers
    // can therefore fill a layout before any parent exists, and must not install it anywhere else
    // afterwards.
    card->setLayout(content);
    return card;
}

// `_revenueRow`: icon box, title over subtitle, the amount in the row's colour.
QWidget* revenueRow(const QColor& color, AppGlyph icon, const QString& title, const QString& subtitle, qint64 cents) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("revenueRow"));
    row->setProperty("rowTitle", title);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    ui::spacing(layout, 10);
    layout->addWidget(revenueIconBox(icon, color));
    // A long title wraps onto a second line rather than losing its end.
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    QLabel* titleLabel = revenueLabel(title, 13, 600, ClientColors::textPrimary(), QStringLiteral("revenueRowTitle"));
    titleLabel->setWordWrap(true);
    // The unwrapped width of the title would otherwise count as the width the row asks for.
    // Ignoring it lets the title wrap inside whatever space the icon and the amount leave.
    titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(titleLabel);
    texts->addWidget(revenueElided(subtitle, 11, 400, ClientColors::textSecondary()));
    // The stretch gives the texts all the width that is left over, which pushes the amount to the
    // right edge.
    layout->addLayout(texts, 1);
    QLabel* amount = revenueLabel(revenue_text::twoDecimals(cents), 13, 700, color, QStringLiteral("revenueRowAmount"));
    // The size hint becomes the least width, so when the row gets narrow the title and the
    // subtitle give way and the amount stays whole.
    amount->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    layout->addWidget(amount);
    return row;
}

// What one source card shows, filled in by currentMonthChildren. Money is in cents. The defaults
// matter: an amount left at zero adds nothing to the card's total, and the flags left false add no
// extra text.
struct SourceCardSpec {
    QColor color;
    QString label;
    bool estimated = false;
    bool fallback = false;
    int activeSubscriptions = 0;
    int appointmentCount = 0;
    int nutritionCount = 0;
    qint64 subscriptions = 0;
    qint64 appointments = 0;
    qint64 nutrition = 0;
    // This amount and the one for packs get a row only above zero. The online card leaves both at
    // zero and so shows just the three fixed rows.
    qint64 other = 0;
    qint64 ptPacks = 0;
    std::function<void()> onTap;
    QString objectName;
};

// `_revenueColumnCard`: one source's card.
QWidget* revenueColumnCard(const SourceCardSpec& s) {
    TintedBox::Look look;
    look.fill = revenueAlpha(s.color, ClientColors::isLight() ? 0.06 : 0.08);
    look.border = revenueAlpha(s.color, 0.28);
    look.borderWidth = 1;
    look.radius = 12;
    auto* card = new TintedBox(look);
    card->setObjectName(s.objectName);
    // The whole card is the tap target; the arrow in the header is only a sign of it.
    card->setOnTap(s.onTap);
    auto* column = new QVBoxLayout(card);
    ui::padding(column, 14);
    ui::spacing(column, 10);
    auto* header = new QHBoxLayout();
    ui::spacing(header, 6);
    header->addWidget(revenueLabel(s.label, 14, 800, s.color));
    // An estimated card says so twice, here beside its name and again beside its total, so that
    // the total is not read alone as an exact figure.
    if (s.estimated) {
        QLabel* est = revenueLabel(QStringLiteral("(stimato)"), 11, 400, ClientColors::textSecondary());
        QFont f = est->font();
        f.setItalic(true);
        est->setFont(f);
        header->addWidget(est);
    }
    header->addStretch();
    header->addWidget(revenueArrow(s.color));
    column->addLayout(header);
    // The warning wraps, because at half of the row's width it may not fit on one line. It adds to
    // the height of this card only, and the row evens out the two cards.
    if (s.fallback) {
        QLabel* warn = revenueLabel(QStringLiteral("Stripe non disponibile · solo dati locali"), 11, 500,
                                    kRevenueOrange, QStringLiteral("revenueFallbackLine"));
        QFont f = warn->font();
        f.setItalic(true);
        warn->setFont(f);
        warn->setWordWrap(true);
        column->addWidget(warn);
    }
    // These three rows appear even with a zero amount, so the two cards line up row by row when
    // they stand side by side.
    column->addWidget(revenueRow(kRevenueBlue, AppIcons::subscriptions, QStringLiteral("Abbonamenti"),
                                 QString::number(s.activeSubscriptions) + QStringLiteral(" attivi"), s.subscriptions));
    column->addWidget(revenueRow(AppColors::primary(), AppIcons::workout, QStringLiteral("Appuntamenti Trainer"),
                                 QString::number(s.appointmentCount) + QStringLiteral(" questo mese"), s.appointments));
    column->addWidget(revenueRow(kRevenueGreen, AppIcons::fruit, QStringLiteral("Consulenze Nutrizionista"),
                                 QString::number(s.nutritionCount) + QStringLiteral(" questo mese"), s.nutrition));
    if (s.ptPacks > 0)
        column->addWidget(revenueRow(kRevenueViolet, AppIcons::ptPack, QStringLiteral("Pacchetti PT"),
                                     QStringLiteral("venduti al banco"), s.ptPacks));
    if (s.other > 0)
        column->addWidget(revenueRow(kRevenueOrange, AppIcons::wallet, QStringLiteral("Altri incassi"),
                                     QStringLiteral("registrati al banco"), s.other));
    column->addWidget(ui::hairline());
    auto* total = new QHBoxLayout();
    ui::spacing(total, 6);
    total->addWidget(revenueLabel(QStringLiteral("Totale"), 13, 700, ClientColors::textPrimary()));
    total->addStretch();
    // The total is added up from the card's own amounts and not taken from the bundle. For example
    // 120000 + 30000 + 0 + 5000 + 10000 gives 165000 cents. A new kind of income needs both a row
    // above and a term here.
    const qint64 sum = s.subscriptions + s.appointments + s.nutrition + s.other + s.ptPacks;
    total->addWidget(revenueLabel(revenue_text::twoDecimals(sum), 15, 800, s.color, QStringLiteral("revenueCardTotal")));
    if (s.estimated) {
        QLabel* est = revenueLabel(QStringLiteral(" stimato"), 11, 400, ClientColors::textSecondary());
        QFont f = est->font();
        f.setItalic(true);
        est->setFont(f);
        total->addWidget(est);
    }
    column->addLayout(total);
    // Side by side, the shorter card is stretched to the height of the taller one. This stretch
    // takes up the surplus at the bottom, so the rows keep their spacing.
    column->addStretch();
    return card;
}

// The two source cards: side by side with equal widths and heights when
// wider than 560, else one above the other.
class SourceCardsRow : public QWidget {
public:
    // The layout starts as a column and resizeEvent turns it once a real width is known. Adding
    // the cards makes this widget their parent. Their equal stretch factors are what give them
    // equal widths in a row.
    SourceCardsRow(QWidget* first, QWidget* second) : m_first(first), m_second(second) {
        setObjectName(QStringLiteral("revenueSourceCards"));
        m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(px(12));
        m_layout->addWidget(first, 1);
        m_layout->addWidget(second, 1);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    bool sideBySide() const { return m_layout->direction() == QBoxLayout::LeftToRight; }
    bool hasHeightForWidth() const override { return true; }
    // Answers for the width asked about, not for the present direction, which follows the last
    // resize. With px at 1:1, a width of 612 leaves (612 - 12) / 2 = 300 for each card and gives
    // the taller height; a width of 400 gives both heights plus the gap of 12. The gap must match
    // the layout's spacing.
    int heightForWidth(int w) const override {
        const int gap = px(12);
        if (wideAt(w)) {
            const int half = (w - gap) / 2;
            return std::max(cardHeight(m_first, half), cardHeight(m_second, half));
        }
        return cardHeight(m_first, w) + gap + cardHeight(m_second, w);
    }
    // 600 lies above the limit of 560, so the hint describes the cards side by side.
    QSize sizeHint() const override { return QSize(px(600), heightForWidth(px(600))); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        // The direction is chosen again on each resize, so the cards turn in both senses as the
        // window crosses the limit.
        const QBoxLayout::Direction d = wideAt(width()) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (m_layout->direction() != d) m_layout->setDirection(d);
        QWidget::resizeEvent(e);
    }

private:
    // Both the height calculation and the resize ask here, so the height reported and the
    // arrangement shown agree. The comparison is strict: at exactly the limit the cards are still
    // stacked.
    static bool wideAt(int w) { return w > px(kRevenueStackBelow); }
    // The card's titles wrap, so its height depends on its width and has to come from its layout,
    // margins included. The size hint, which takes no notice of the width, serves only a card
    // whose layout cannot answer.
    static int cardHeight(QWidget* card, int w) {
        if (card->layout() && card->layout()->hasHeightForWidth()) return card->layout()->totalHeightForWidth(w);
        return card->sizeHint().height();
    }
    QWidget* m_first;
    QWidget* m_second;
    QBoxLayout* m_layout;
};

// A value that shrinks its font to fit the width it gets.
class FitValueLabel : public QLabel {
public:
    // The size given is the greatest one; refit goes down from it. Nothing is measured here, since
    // the width is known only at the first resize.
    FitValueLabel(const QString& text, double size, const QColor& color) : QLabel(text), m_size(size) {
        ui::TextStyle::of(size, 800, color).apply(this);
        // The text's own width must not count in the layout, or the label would claim room for the
        // full size and never have a reason to shrink.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(px(40));
    }
    double shownSize() const { return m_shown; }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        refit();
    }

private:
    // Each fit starts again from the full size, so a value that shrank in a narrow tile grows back
    // when the tile widens. With 18 it measures the text at 18, 17, 16 and so on, and stops at the
    // first size whose advance fits the label's width.
    void refit() {
        double size = m_size;
        QFont f = font();
        while (size > 9) {
            f.setPixelSize(std::max(1, px(size)));
            if (QFontMetricsF(f).horizontalAdvance(text()) <= width()) break;
            size -= 1;
        }
        // Setting a font can set off another layout pass, so it happens only when the size has
        // changed. The shown size starts at 0, which makes the first fit go through.
        if (size != m_shown) {
            m_shown = size;
            setFont(f);
        }
    }
    double m_size;
    double m_shown = 0;
};

// `_revenueModule`: the frame of both sheets. A module bar over a column
// that scrolls once the panel reaches its greatest height.
class RevenueModule : public QWidget {
public:
    // The bar takes the action widgets and the body's layout takes the children, so the caller
    // gives up ownership of both. The bar stays outside the scroll area and remains in view while
    // the body moves.
    RevenueModule(const QString& title, const QString& subtitle, QList<QWidget*> actions, const QList<QWidget*>& children) {
        setObjectName(QStringLiteral("revenueModule"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_bar = new AppModuleBar(title, subtitle, std::move(actions));
        column->addWidget(m_bar);
        m_inner = new QWidget();
        m_inner->setObjectName(QStringLiteral("revenueModuleBody"));
        auto* body = new QVBoxLayout(m_inner);
        ui::padding(body, 20, 16, 20, 20);
        ui::spacing(body, 14);
        for (QWidget* child : children) body->addWidget(child);
        m_scroll = new QScrollArea();
        // The body follows the width of the viewport. With the horizontal bar off, content has to
        // wrap or elide within that width instead of scrolling sideways.
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setWidget(m_inner);
        ui::clearScrollArea(m_scroll);
        // The stretch leaves the bar at its own height and gives the rest of the panel to the
        // scrolling part.
        column->addWidget(m_scroll, 1);
    }
    bool hasHeightForWidth() const override { return true; }
    // A scroll area limits its own size hint and does not report how tall its content is, so the
    // height is read from the body's layout. With a bar of 56 and a body of 400 the result is 56 +
    // 400 + 2 = 458, at which the panel can show all of it without scrolling.
    int heightForWidth(int w) const override {
        const int inner = m_inner->layout()->totalHeightForWidth(w);
        return m_bar->sizeHint().height() + inner + 2;
    }
    // Measured at 640, the same figure as the greatest desktop width in revenueSheetOptions. If
    // one changes, the other should follow, since the height hinted here belongs to that width.
    QSize sizeHint() const override { return QSize(px(640), heightForWidth(px(640))); }
    QScrollArea* scroll() const { return m_scroll; }

private:
    AppModuleBar* m_bar;
    QWidget* m_inner;
    QScrollArea* m_scroll;
};

QWidget* revenueSectionTitle(const QString& text) {
    QLabel* l = revenueLabel(text, 13, 700, ClientColors::textPrimary(), QStringLiteral("revenueSectionTitle"));
    return l;
}

AppSheetOptions revenueSheetOptions() {
    AppSheetOptions o;
    o.centerOnDesktop = true;
    o.desktopMaxWidth = 640;
    o.isScrollControlled = true;
    return o;
}

// Takes functions instead of finished widgets, so the content is made when the sheet asks for it
// and the actions can receive the route that closes the sheet. An empty actions function gives a
// bar without buttons; children is called without a test and must be set. Both callers wait for
// the sheet and drop its result.
QCoro::Task<std::optional<bool>> showRevenueModule(QWidget* context, const QString& title, const QString& subtitle,
                                                   std::function<QList<QWidget*>(const DialogRoute<bool>&)> actions,
                                                   std::function<QList<QWidget*>()> children) {
    // The captures are copies, so the builder does not depend on this call's arguments staying
    // alive.
    std::function<QWidget*(const DialogRoute<bool>&)> builder = [title, subtitle, actions, children](const DialogRoute<bool>& route) -> QWidget* {
        return new RevenueModule(title, subtitle, actions ? actions(route) : QList<QWidget*>(), children());
    };
    const AppSheetOptions options = revenueSheetOptions();
    const QColor background = ClientColors::isLight() ? QColor(0xFFFFFFFF) : ClientColors::surface();
    return showAppBottomSheet<bool>(context, builder, background, options);
}

// A month row of the list.
class RevenueBarView : public QWidget {
public:
    // Paints the thin bar under a month's label: a pale track, with the coloured parts over its
    // left end. The bar's numbers are fixed at construction, so a new month needs a new widget.
    explicit RevenueBarView(RevenueBar bar) : m_bar(std::move(bar)) {
        setObjectName(QStringLiteral("revenueMonthBar"));
        setFixedHeight(px(4));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track(rect());
        const double r = pxF(3);
        QPainterPath clip;
        clip.addRoundedRect(track, r, r);
        // The clip is set before anything is filled, so the coloured parts follow the rounded ends
        // of the track although they are drawn as plain rectangles.
        p.setClipPath(clip);
        p.fillRect(track, ClientColors::fg(0.07));
        // value() gives 0 for an index the list does not have, so a default bar without weights
        // adds up to 0 and ends at the test below.
        const int sum = m_bar.weights.value(0) + m_bar.weights.value(1) + m_bar.weights.value(2);
        // A month without income shows the empty track. The test on the sum also keeps the
        // division below from dividing by zero.
        if (m_bar.fill <= 0 || sum <= 0) return;
        const double filled = track.width() * m_bar.fill;
        double x = 0;
        // Same order as the weights in RevenueBar::of: online, cash, then appointments and
        // nutrition together. Changing one order alone would put the colours on the wrong amounts.
        const QColor colors[3] = {kRevenueBlue, kRevenueOrange, kRevenueViolet};
        for (int i = 0; i < 3; ++i) {
            const int w = m_bar.weights.value(i);
            if (w <= 0) continue;
            // The weights divide the filled part, not the whole track. On a track of 200 with fill
            // 0.5 and weights 3, 1 and 0, the filled part is 100: blue gets 75, orange 25, and
            // violet is skipped.
            const double len = filled * w / double(sum);
            p.fillRect(QRectF(x, 0, len, track.height()), colors[i]);
            x += len;
        }
    }

private:
    RevenueBar m_bar;
};

class RevenueChangeArrow : public QWidget {
public:
    RevenueChangeArrow(bool up, QColor color) : m_up(up), m_color(color) { setFixedSize(px(12), px(12)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintTrendArrow(p, QRectF(rect()), m_up, m_color);
    }

private:
    bool m_up;
    QColor m_color;
};

// Italic sets apart a text that is no exact amount: an estimated cash figure or the note that a
// month has no income. The text is also kept as a property, readable without going through the
// label.
QWidget* revenueChip(const QColor& color, const QString& text, bool italic) {
    auto* chip = new QWidget();
    chip->setObjectName(QStringLiteral("revenueChip"));
    chip->setProperty("chipText", text);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 0, 0);
    ui::spacing(row, 5);
    row->addWidget(ui::dot(6, color), 0, Qt::AlignVCenter);
    QLabel* l = revenueLabel(text, 11, 500, ClientColors::textSecondary());
    if (italic) {
        QFont f = l->font();
        f.setItalic(true);
        l->setFont(f);
    }
    row->addWidget(l);
    return chip;
}

QString revenueChipText(const QString& label, qint64 cents) {
    return label + QLatin1Char(' ') + revenue_text::twoDecimals(cents);
}

// The older month is the one before this in time, used only for the change badge, and null for the
// first month of the history. The greatest total is the same for all rows of a list, which makes
// the lengths of their bars comparable.
QWidget* monthRow(const RevenueMonth& month, const RevenueMonth* older, qint64 maxTotal) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("revenueMonthRow"));
    row->setProperty("monthKey", month.yearMonth);
    auto* column = new QVBoxLayout(row);
    ui::padding(column, 14, 12, 14, 12);
    ui::spacing(column, 8);
    auto* top = new QHBoxLayout();
    ui::spacing(top, 8);
    QLabel* label = revenueLabel(revenue_text::monthListLabel(month.yearMonth), 13, 700, ClientColors::textPrimary(),
                                 QStringLiteral("revenueMonthLabel"));
    top->addWidget(label);
    if (older) {
        // The badge needs a percentage as well as an older month: when changePercent gives no
        // value, the row goes without one.
        if (const std::optional<double> change = revenue_text::changePercent(month.totalCents, older->totalCents)) {
            // No change counts as a rise, so 0 gets the green arrow pointing up.
            const bool up = *change >= 0;
            const QColor tone = up ? kRevenueGreen : kRevenueRed;
            auto* badge = new QWidget();
            badge->setObjectName(QStringLiteral("revenueMonthChange"));
            badge->setProperty("changeText", revenue_text::change(*change));
            badge->setProperty("up", up);
            auto* b = new QHBoxLayout(badge);
            b->setContentsMargins(0, 0, 0, 0);
            b->setSpacing(px(2));
            b->addWidget(new RevenueChangeArrow(up, tone));
            b->addWidget(revenueLabel(revenue_text::change(*change), 11, 700, tone));
            top->addWidget(badge);
        }
    }
    top->addStretch();
    top->addWidget(revenueLabel(revenue_text::twoDecimals(month.totalCents), 13, 800, ClientColors::textPrimary(),
                                QStringLiteral("revenueMonthTotal")));
    column->addLayout(top);
    column->addWidget(new RevenueBarView(RevenueBar::of(month, maxTotal)));
    auto* chips = new QWidget();
    auto* wrap = new WrapLayout(px(12), px(4), chips);
    wrap->setContentsMargins(0, 0, 0, 0);
    // Chips appear only for parts above zero. Their colours are those of the bar, so they also
    // serve as its legend.
    if (month.subscriptionsOnlineCents > 0)
        wrap->addWidget(revenueChip(kRevenueBlue, revenueChipText(QStringLiteral("Online"), month.subscriptionsOnlineCents), false));
    if (month.subscriptionsCashCents > 0) {
        // The cash part is taken as exact only when the month's source is "stripe"; with another
        // or an empty source the chip says "stimato" in italics.
        const bool estimated = month.subscriptionsSource != QLatin1String("stripe");
        QString text = revenueChipText(QStringLiteral("Cash"), month.subscriptionsCashCents);
        if (estimated) text += QStringLiteral(" stimato");
        wrap->addWidget(revenueChip(kRevenueOrange, text, estimated));
    }
    // Appointments and nutrition have chips of their own but share violet, because the bar joins
    // them into one part.
    if (month.appointmentsCents > 0)
        wrap->addWidget(revenueChip(kRevenueViolet, revenueChipText(QStringLiteral("Appuntamenti"), month.appointmentsCents), false));
    if (month.nutritionCents > 0)
        wrap->addWidget(revenueChip(kRevenueViolet, revenueChipText(QStringLiteral("Nutrizione"), month.nutritionCents), false));
    if (month.totalCents == 0) wrap->addWidget(revenueChip(ClientColors::fg(0.3), QStringLiteral("Nessun ricavo"), true));
    // The chip holder has no parent until the column takes it. When no chip was added, a case that
    // needs a total other than zero with no part above zero, it is deleted here, since nothing
    // else would own it.
    if (wrap->count() > 0) column->addWidget(chips);
    else delete chips;
    return row;
}

// `_historySummaryTile`.
QWidget* historySummaryTile(const QString& caption, const QColor& color, qint64 cents, const QString& name) {
    auto* column = new QVBoxLayout();
    ui::padding(column, 12, 10, 12, 10);
    ui::spacing(column, 4);
    column->addWidget(revenueLabel(caption, 11, 600, ClientColors::textSecondary()));
    // Three tiles share one row of the sheet, so the value shrinks to the width it gets. Name and
    // tile name are derived from one argument, which keeps each pair of object names together.
    auto* value = new FitValueLabel(revenue_text::centsWhenPresent(cents), 18, color);
    value->setObjectName(name);
    column->addWidget(value);
    TintedBox* tile = revenueCard(column, 12);
    tile->setObjectName(name + QStringLiteral("Tile"));
    return tile;
}

}  // namespace

RevenueBar RevenueBar::of(const RevenueMonth& month, qint64 maxTotalCents) {
    RevenueBar bar;
    // The fill is this month's share of the greatest total: 45000 against 90000 gives 0.5. A
    // greatest total of zero gives 0 without dividing, and the clamp keeps the result between 0
    // and 1 for a total outside that range.
    bar.fill = maxTotalCents > 0 ? std::clamp(double(month.totalCents) / double(maxTotalCents), 0.0, 1.0) : 0.0;
    // Appointments and nutrition are added before they are weighted, so the third part stands for
    // both. RevenueBarView reads the three by position.
    bar.weights = {revenue_text::barWeight(month.subscriptionsOnlineCents), revenue_text::barWeight(month.subscriptionsCashCents),
                   revenue_text::barWeight(month.appointmentsCents + month.nutritionCents)};
    if (month.totalCents <= 0) bar.fill = 0;
    return bar;
}

MonthlyRevenueList::MonthlyRevenueList(QList<RevenueMonth> history, QWidget* parent)
    : QWidget(parent), m_history(std::move(history)) {
    setObjectName(QStringLiteral("monthlyRevenueList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An empty history leaves a widget with an empty column, and rowCount then gives 0.
    if (m_history.isEmpty()) return;
    // The greatest total is found first because each bar is scaled against it. It starts at 0, so
    // it is not negative even when the totals are.
    qint64 max = 0;
    for (const RevenueMonth& m : m_history) max = std::max(max, m.totalCents);
    // The history runs from the oldest month to the newest and is walked backwards, so the newest
    // comes first. January, February, March gives March compared with February, February with
    // January, and January without a badge. The index is signed, which lets the loop end after 0.
    for (qsizetype i = m_history.size() - 1; i >= 0; --i) {
        const RevenueMonth* older = i > 0 ? &m_history.at(i - 1) : nullptr;
        column->addWidget(monthRow(m_history.at(i), older, max));
        // Lines stand only between rows: the last one drawn, at index 0, has none under it.
        if (i > 0) column->addWidget(ui::hairline());
    }
}

// Counts the row widgets by their object name, so it depends on the name that monthRow sets.
int MonthlyRevenueList::rowCount() const { return int(findChildren<QWidget*>(QStringLiteral("revenueMonthRow")).size()); }

namespace {

// A kit card holding a layout, tappable as a whole (logical paddings).
QWidget* revenueTapCard(QLayout* content, QMargins padding, std::function<void()> onTap, const QString& name) {
    // The layout needs a widget to live on before it can go into the card, which takes a widget as
    // its content.
    auto* inner = new QWidget();
    inner->setLayout(content);
    AppCard::Options options;
    // The scaling happens here, so callers pass unscaled numbers; passing values already put
    // through px would scale them twice.
    options.padding = QMargins(px(padding.left()), px(padding.top()), px(padding.right()), px(padding.bottom()));
    options.onTap = std::move(onTap);
    auto* card = new AppCard(inner, options);
    card->setObjectName(name);
    return card;
}

}  // namespace

// The label is also stored as the "metric" property, which is how updateOperationsZone tells the
// rows apart. The value label's object name is part of the same arrangement.
QWidget* _buildMetricRow(const QString& label, const QString& value) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("ownerMetricRow"));
    row->setProperty("metric", label);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(revenueLabel(label, 13, 400, ClientColors::textSecondary()));
    layout->addStretch();
    layout->addWidget(revenueLabel(value, 14, 700, ClientColors::textPrimary(), QStringLiteral("ownerMetricValue")));
    return row;
}

// Returns the zone without a parent, for the caller to place. The context is read only while
// building; the two callbacks move into their cards. The previous history goes to the chart as its
// starting point for the animation and plays no part in the figures.
QWidget* buildOperationsZone(OwnerDashboardContext& context, std::function<void()> openMonth,
                             std::function<void()> openHistory, const QList<RevenueMonth>& previousHistory) {
    const OwnerDashboardBundle& b = context.bundle();
    auto* zone = new QWidget();
    zone->setObjectName(QStringLiteral("ownerOperationsZone"));
    auto* column = new QVBoxLayout(zone);
    column->setContentsMargins(0, 0, 0, 0);
    ui::spacing(column, 14);
    column->addWidget(_buildZoneHeader(kRevenueGreen, AppIcons::wallet, QStringLiteral("Ricavi e metriche aziendali"),
                                       QStringLiteral("Operazioni")));

    auto* month = new QVBoxLayout();
    ui::spacing(month, 8);
    auto* caption = new QHBoxLayout();
    caption->addWidget(revenueLabel(QStringLiteral("Ricavi Mensili"), 13, 600, ClientColors::textSecondary()));
    caption->addStretch();
    caption->addWidget(revenueArrow(ClientColors::textSecondary()));
    month->addLayout(caption);
    // updateOperationsZone looks for this object name and gives up on the zone when it is missing.
    month->addWidget(revenueLabel(revenue_text::centsWhenPresent(b.monthlyRevenueCents), 30, 800, kRevenueGreen,
                                  QStringLiteral("ownerMonthRevenue")));
    month->addSpacing(px(4));
    month->addWidget(_buildMetricRow(QStringLiteral("Abbonamenti Attivi"), QString::number(b.activeSubscriptions)));
    month->addWidget(_buildMetricRow(QStringLiteral("Clienti Attivi"), QString::number(b.activeMembers)));
    month->addWidget(_buildMetricRow(QStringLiteral("Staff"), QString::number(b.staffActive)));
    column->addWidget(revenueTapCard(month, QMargins(18, 16, 18, 16), std::move(openMonth), QStringLiteral("ownerMonthCard")));

    // With no history there is no trend card, and the callback for opening the history goes
    // unused. The update below relies on this: the chart exists exactly when the zone was built
    // with a history.
    if (!b.revenueHistory.isEmpty()) {
        auto* trend = new QVBoxLayout();
        ui::spacing(trend, 6);
        auto* chart = new RevenueTrendChart(b.revenueHistory);
        chart->animateFrom(previousHistory);
        trend->addWidget(chart);
        auto* more = new QHBoxLayout();
        more->addStretch();
        more->addWidget(revenueLabel(QStringLiteral("Dettagli"), 12, 600, AppColors::primary()));
        more->addWidget(revenueArrow(AppColors::primary()));
        trend->addLayout(more);
        QWidget* trendCard = revenueTapCard(trend, QMargins(16, 14, 16, 12), std::move(openHistory), QStringLiteral("ownerTrendCard"));
        // The card's visible text says only "Dettagli", so a screen reader gets a name that tells
        // what the details are about.
        trendCard->setAccessibleName(QStringLiteral("Andamento dei ricavi, dettagli"));
        column->addWidget(trendCard);
    }
    return zone;
}

// Changes the figures of a zone made by buildOperationsZone without replacing its widgets. False
// means that nothing was changed and the caller has to build the zone again; this covers a null
// zone, a missing revenue label, and a chart that no longer matches the history.
bool updateOperationsZone(QWidget* zone, OwnerDashboardContext& context, const QList<RevenueMonth>& previousHistory) {
    if (!zone) return false;
    const OwnerDashboardBundle& b = context.bundle();
    auto* revenue = zone->findChild<QLabel*>(QStringLiteral("ownerMonthRevenue"));
    // Chart and history must agree. A chart with an empty history, or no chart with a filled one,
    // makes both sides of the comparison below equal and ends the update; the other two cases go
    // on.
    auto* chart = zone->findChild<RevenueTrendChart*>();
    // The trend card comes and goes with the history: that zone is built afresh.
    if (!revenue || (chart != nullptr) == b.revenueHistory.isEmpty()) return false;
    // The keys must be the same texts, letter for letter, as the labels given to _buildMetricRow
    // in buildOperationsZone. A row whose label is not here keeps its old value.
    const QHash<QString, QString> values{{QStringLiteral("Abbonamenti Attivi"), QString::number(b.activeSubscriptions)},
                                         {QStringLiteral("Clienti Attivi"), QString::number(b.activeMembers)},
                                         {QStringLiteral("Staff"), QString::number(b.staffActive)}};
    // Leaves a label alone when its text is already right, which spares a needless layout and
    // repaint, and passes over a label that was not found.
    const auto setText = [](QLabel* label, const QString& text) {
        if (label && label->text() != text) label->setText(text);
    };
    setText(revenue, revenue_text::centsWhenPresent(b.monthlyRevenueCents));
    for (QWidget* row : zone->findChildren<QWidget*>(QStringLiteral("ownerMetricRow"))) {
        const auto it = values.constFind(row->property("metric").toString());
        if (it != values.constEnd()) setText(row->findChild<QLabel*>(QStringLiteral("ownerMetricValue")), *it);
    }
    // Without a chart the history is empty too, as tested above, so nothing is left out here.
    if (chart) chart->setHistory(b.revenueHistory, previousHistory);
    return true;
}


QCoro::Task<void> openPaymentsDetail(OwnerDashboardContext& context, PaymentsSource source) {
    // The page stands for the life of the context: the sheet can stay open for long, and after it
    // closes the context may be used only if the page still exists.
    QPointer<QWidget> page = context.page();
    OwnerDashboardContext* ctx = &context;
    QCoro::Task<void> detail = showPaymentsDetailSheet(page, context.container(), source);
    co_await std::move(detail);
    // The page went away while the sheet was open, so the context behind it is not touched.
    if (!page) co_return;
    // The sheet gives no result to tell whether something changed in it, so the reload follows
    // each time it closes.
    QCoro::Task<void> reload = ctx->_loadAll(true);
    co_await std::move(reload);
}

namespace {

// Declared ahead because the button built in currentMonthChildren starts it, while its body stands
// further down with the other sheet flows.
QCoro::Task<void> renewalsFromMonthSheet(OwnerDashboardContext* ctx, QPointer<QWidget> page, QPointer<QWidget> from);

// Makes the body of the month sheet from top to bottom. The commissions and the net arrive as
// arguments, fixed when the sheet was opened; the other figures are read from the bundle at the
// moment of the call. The widgets have no parent yet and pass to the body's layout.
QList<QWidget*> currentMonthChildren(OwnerDashboardContext& ctx, qint64 commissionsCents, qint64 netCents) {
    const OwnerDashboardBundle& b = ctx.bundle();
    QList<QWidget*> out;
    // The total.
    auto* totalRow = new QHBoxLayout();
    ui::spacing(totalRow, 12);
    totalRow->addWidget(revenueIconBox(AppIcons::wallet, kRevenueGreen, 40, 20));
    totalRow->addWidget(revenueLabel(QStringLiteral("Ricavi totali"), 14, 600, ClientColors::textPrimary()));
    totalRow->addStretch();
    totalRow->addWidget(revenueLabel(revenue_text::twoDecimals(b.monthlyRevenueCents), 20, 800, kRevenueGreen,
                                     QStringLiteral("revenueMonthTotalValue")));
    ui::padding(totalRow, 14, 12, 14, 12);
    out << revenueCard(totalRow);

    // The renewals due, recorded row by row.
    QPointer<QWidget> monthPage = ctx.page();
    OwnerDashboardContext* monthCtx = &ctx;
    auto* renewalsRow = new QHBoxLayout();
    ui::spacing(renewalsRow, 12);
    renewalsRow->addWidget(revenueLabel(QStringLiteral("Rinnovi da registrare"), 13.5, 600, ClientColors::textPrimary()));
    renewalsRow->addStretch();
    // Made with an empty handler because the handler needs a guarded pointer to this very button.
    // It is set as soon as that pointer exists.
    auto* renewals = new AppActionButton(QStringLiteral("Apri"), {});
    QPointer<QWidget> renewalsFrom(renewals);
    // The task is not awaited: a QCoro coroutine starts at once and runs on after its task object
    // is dropped. The guarded pointers are what let it notice that the button or the page has gone
    // meanwhile.
    renewals->setOnPressed([monthCtx, monthPage, renewalsFrom] { renewalsFromMonthSheet(monthCtx, monthPage, renewalsFrom); });
    renewals->setObjectName(QStringLiteral("revenueRenewalsDue"));
    renewalsRow->addWidget(renewals);
    ui::padding(renewalsRow, 14, 8, 10, 8);
    out << revenueCard(renewalsRow);

    QPointer<QWidget> page = ctx.page();
    OwnerDashboardContext* c = &ctx;
    SourceCardSpec online;
    online.color = kRevenueBlue;
    online.label = QStringLiteral("Online");
    // Only the online card can carry the warning that the figures are local, so the copy made for
    // cash turns it off again.
    online.fallback = b.revenueSource == QLatin1String("fallback");
    online.activeSubscriptions = b.activeSubscriptions;
    online.appointmentCount = b.appointmentCount;
    online.nutritionCount = b.nutritionAppointmentCount;
    online.subscriptions = b.subscriptionRevenueOnlineCents;
    online.appointments = b.appointmentOnlineCents;
    online.nutrition = b.nutritionOnlineCents;
    online.objectName = QStringLiteral("revenueOnlineCard");
    // The page is tested before the context pointer is followed, since the tap may come from a
    // sheet that outlived the page.
    online.onTap = [page, c] {
        if (page) openPaymentsDetail(*c, PaymentsSource::online);
    };
    // The cash card starts as a copy, so it shows the same three counts as the online one; only
    // the amounts differ by source. Whatever is added to the online card later is inherited here
    // unless it is set again below.
    SourceCardSpec cash = online;
    cash.color = kRevenueOrange;
    cash.label = QStringLiteral("Cash");
    cash.estimated = true;
    cash.fallback = false;
    cash.subscriptions = b.subscriptionRevenueCashCents;
    cash.appointments = b.appointmentCashCents;
    cash.nutrition = b.nutritionCashCents;
    // These two amounts exist only on the cash side, so their rows never appear on the online
    // card.
    cash.other = b.otherCashCents;
    cash.ptPacks = b.ptPackCashCents;
    cash.objectName = QStringLiteral("revenueCashCard");
    cash.onTap = [page, c] {
        if (page) openPaymentsDetail(*c, PaymentsSource::cash);
    };
    out << new SourceCardsRow(revenueColumnCard(online), revenueColumnCard(cash));

    if (!b.revenueByPlan.isEmpty()) {
        out << revenueSectionTitle(QStringLiteral("Ricavi per piano"));
        for (const PlanRevenue& plan : b.revenueByPlan) {
            auto* row = new QHBoxLayout();
            ui::spacing(row, 10);
            auto* left = new QVBoxLayout();
            left->setSpacing(px(1));
            left->addWidget(revenueElided(plan.name, 13, 600, ClientColors::textPrimary()));
            left->addWidget(revenueElided(QString::number(plan.count) + QStringLiteral(" abbonati"), 11, 400,
                                          ClientColors::textSecondary()));
            row->addLayout(left, 1);
            auto* right = new QVBoxLayout();
            right->setSpacing(px(1));
            QLabel* amount = revenueLabel(revenue_text::twoDecimals(plan.revenueCents), 13, 700, ClientColors::textPrimary());
            amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            right->addWidget(amount);
            // The share is measured against the subscription revenue and not against the month's
            // total, so income from appointments or the desk does not make the plans look smaller.
            QLabel* share = revenueLabel(
                QString::number(revenue_text::planSharePercent(plan.revenueCents, b.subscriptionRevenueCents)) + QLatin1Char('%'),
                11, 500, ClientColors::textSecondary(), QStringLiteral("revenuePlanShare"));
            share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            right->addWidget(share);
            row->addLayout(right);
            ui::padding(row, 14, 10, 14, 10);
            TintedBox* tile = revenueCard(row, 12);
            tile->setObjectName(QStringLiteral("revenuePlanTile"));
            out << tile;
        }
    }

    auto* closing = new QVBoxLayout();
    ui::padding(closing, 14, 12, 14, 12);
    ui::spacing(closing, 10);
    auto* comm = new QHBoxLayout();
    comm->addWidget(revenueLabel(QStringLiteral("Commissioni totali"), 13, 600, ClientColors::textPrimary()));
    comm->addStretch();
    // The minus sign is only text before the amount. The subtraction itself was done in
    // showCurrentMonthSheet.
    comm->addWidget(revenueLabel(QStringLiteral("- ") + revenue_text::twoDecimals(commissionsCents), 13, 700, kRevenueRed,
                                 QStringLiteral("revenueCommissions")));
    closing->addLayout(comm);
    closing->addWidget(ui::hairline());
    auto* net = new QHBoxLayout();
    net->addWidget(revenueLabel(QStringLiteral("Ricavo netto"), 14, 700, ClientColors::textPrimary()));
    net->addStretch();
    net->addWidget(revenueLabel(revenue_text::twoDecimals(netCents), 16, 800, kRevenueGreen, QStringLiteral("revenueNet")));
    closing->addLayout(net);
    out << revenueCard(closing);
    return out;
}

}  // namespace

namespace {

// "Registra": the payment form over the month; a recorded payment closes the
// month, reloads the bundle and opens the month again with the new figures.
QCoro::Task<void> recordFromMonthSheet(DialogRoute<bool> route, OwnerDashboardContext* ctx, QPointer<QWidget> page,
                                       QPointer<QWidget> from) {
    // The form opens from the button when it still exists, otherwise from the page.
    QCoro::Task<bool> recording = showRecordPaymentSheet(from ? from.data() : page.data(), ctx->container());
    const bool recorded = co_await std::move(recording);
    // If the form closes without a recorded payment, the month sheet stays open as it was and
    // nothing is reloaded.
    if (!page || !recorded) co_return;
    // The sheet's commissions and net were fixed when it opened, so new figures need a new sheet.
    // The old one closes first, then the bundle is reloaded, and only then does the month open
    // again; opening it before the reload ended would show the old figures.
    route.dismiss();
    QCoro::Task<void> reload = ctx->_loadAll(true);
    co_await std::move(reload);
    // Tested a second time because the page can also disappear during the reload.
    if (!page) co_return;
    QCoro::Task<void> again = showCurrentMonthSheet(*ctx);
    co_await std::move(again);
}

// "Rinnovi da registrare": the renewals due over the month; the bundle is
// fetched again when they close.
QCoro::Task<void> renewalsFromMonthSheet(OwnerDashboardContext* ctx, QPointer<QWidget> page, QPointer<QWidget> from) {
    // Unlike the payment form, this sheet returns no result, so the reload below does not depend
    // on what was done in it. The month sheet is not closed by this flow.
    QCoro::Task<void> renewals = showRenewalsDueSheet(from ? from.data() : page.data(), ctx->container());
    co_await std::move(renewals);
    if (!page) co_return;
    QCoro::Task<void> reload = ctx->_loadAll(true);
    co_await std::move(reload);
}

}  // namespace

QCoro::Task<void> showCurrentMonthSheet(OwnerDashboardContext& context) {
    QPointer<QWidget> page = context.page();
    OwnerDashboardContext* ctx = &context;
    // Fixed when the sheet opens.
    const qint64 commissions = context.bundle().commissionsDueCents();
    // Worked out once, so that the two closing lines belong together: 150000 of revenue with 20000
    // of commissions gives 130000. A net below zero is possible when the commissions exceed the
    // revenue, and is passed on as it is.
    const qint64 net = context.bundle().monthlyRevenueCents - commissions;
    const bool manual = context.bundle().paymentMode == QLatin1String("manual");
    std::function<QList<QWidget*>(const DialogRoute<bool>&)> actions;
    // In any other payment mode the actions stay an empty function, and the bar has no "Registra"
    // button.
    if (manual) {
        actions = [ctx, page](const DialogRoute<bool>& route) {
            auto* record = new AppActionButton(QStringLiteral("Registra"), {}, AppActionVariant::primary);
            QPointer<QWidget> from(record);
            // The handler keeps its own copy of the route, which recordFromMonthSheet needs for
            // closing this sheet after a payment. As with the renewals, the task is started and
            // left to run.
            record->setOnPressed([route, ctx, page, from] { recordFromMonthSheet(route, ctx, page, from); });
            record->setObjectName(QStringLiteral("revenueRecordPayment"));
            return QList<QWidget*>{record};
        };
    }
    // Commissions and net are captured as values, while the context is captured as a pointer and
    // so has to be alive when the sheet builds its body.
    std::function<QList<QWidget*>()> children = [ctx, commissions, net] { return currentMonthChildren(*ctx, commissions, net); };
    const QString title = QStringLiteral("Ricavi del mese");
    const QString subtitle = QStringLiteral("Entrate del mese corrente");
    QCoro::Task<std::optional<bool>> sheet = showRevenueModule(page, title, subtitle, actions, children);
    co_await std::move(sheet);
}

QCoro::Task<void> showRevenueHistorySheet(OwnerDashboardContext& context) {
    // A copy of the list, so the sheet keeps showing one consistent history even if the bundle is
    // loaded again while it is open.
    const QList<RevenueMonth> history = context.bundle().revenueHistory;
    // Without months no sheet opens. The return also guards the average below, which divides by
    // the number of months.
    if (history.isEmpty()) co_return;
    QPointer<QWidget> page = context.page();
    const qint64 n = history.size();
    qint64 sum = 0;
    // Starts at 0, so the peak does not go below zero.
    qint64 peak = 0;
    for (const RevenueMonth& m : history) {
        sum += m.totalCents;
        peak = std::max(peak, m.totalCents);
    }
    // Adding half the count before the division rounds to the nearest cent instead of cutting off.
    // For 1001 cents over 3 months, (1001 + 1) / 3 gives 334, where plain division would give 333.
    // This holds for sums that are not negative.
    const qint64 average = (sum + n / 2) / n;
    // The figures are captured by value, because the function returns to the event loop while the
    // sheet is open and the tiles, chart and list must all come from the same history.
    std::function<QList<QWidget*>()> children = [history, sum, average, peak] {
        QList<QWidget*> out;
        auto* tiles = new QWidget();
        auto* row = new QHBoxLayout(tiles);
        row->setContentsMargins(0, 0, 0, 0);
        ui::spacing(row, 10);
        // The three tiles have the same stretch factor and share the row evenly, whatever the
        // length of their amounts.
        row->addWidget(historySummaryTile(QStringLiteral("Totale 12 mesi"), kRevenueGreen, sum, QStringLiteral("revenueHistorySum")), 1);
        row->addWidget(historySummaryTile(QStringLiteral("Media mensile"), kRevenueBlue, average,
                                          QStringLiteral("revenueHistoryAverage")),
                       1);
        row->addWidget(historySummaryTile(QStringLiteral("Picco"), kRevenueOrange, peak, QStringLiteral("revenueHistoryPeak")), 1);
        out << tiles;
        auto* chart = new QVBoxLayout();
        ui::padding(chart, 14, 12, 14, 10);
        chart->addWidget(new RevenueTrendChart(history));
        out << revenueCard(chart);
        out << revenueSectionTitle(QStringLiteral("Mese per mese"));
        auto* list = new QVBoxLayout();
        list->setContentsMargins(0, 0, 0, 0);
        list->addWidget(new MonthlyRevenueList(history));
        out << revenueCard(list);
        return out;
    };
    const QString title = QStringLiteral("Andamento ricavi");
    // The subtitle gives the number of months really present in the history.
    const QString subtitle = QStringLiteral("Ultimi %1 mesi").arg(n);
    // The empty braces stand for an empty actions function, so this sheet has a bar without
    // buttons. Nothing follows the wait: the history can only be looked at here, so no reload is
    // needed.
    QCoro::Task<std::optional<bool>> sheet = showRevenueModule(page, title, subtitle, {}, children);
    co_await std::move(sheet);
}
