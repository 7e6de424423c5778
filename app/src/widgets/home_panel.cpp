/*
 * Builds the dashboard's cards, panels and empty states out of plain Qt layouts and paints their
 * surfaces. Decorations stay in logical px until paintHomeCard scales them, while layouts scale
 * their margins and gaps as they are built. Card surfaces and the accent are read again at each
 * paint, but the title, subtitle and empty-state text colours are fixed at construction, so a
 * change of look needs those views built again. Content is swapped by discarding the old widget
 * and then adding the new one to the same layout.
 */
#include "widgets/home_panel.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "widgets/elided_label.h"
#include "widgets/home_motion.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

BoxDecoration homeCardDecoration(double radius) {
    if (!ClientColors::isLight()) {
        AppCards::CardOptions o;
        o.radius = radius;
        return AppCards::card(o);
    }
    BoxDecoration d;
    d.fill = Qt::white;
    d.radius = radius;
    // The alpha is cut to a whole number: 0.08 * 255 = 20.4 gives 20, and the shadow's 0.06 gives
    // 15.
    const BorderSide side{QColor(0, 0, 0, int(0.08 * 255)), 1.0, true};
    d.border = BoxBorder{side, side, side, side};
    d.shadows = {BoxShadow{QColor(0, 0, 0, int(0.06 * 255)), QPointF(0, 6), 18, 0}};
    return d;
}

BoxBorder homeInnerBorder() {
    if (ClientColors::isLight()) {
        const BorderSide side{QColor(0, 0, 0, int(0.08 * 255)), 1.0, true};
        return BoxBorder{side, side, side, side};
    }
    return AppBorder::hairline();
}

ui::TextStyle homePanelTitleStyle() {
    ui::TextStyle s = ui::TextStyle::of(16, 800, ClientColors::isLight() ? QColor(0xFF141414u) : QColor(0xFFF5F5F5u));
    s.letterSpacing = -0.3;
    return s;
}

QString isoDate(const QDate& date) {
    const int y = date.year();
    // The sign is put in front separately so that the padding counts digits only: year 800 gives
    // "0800" and -44 gives "-0044". An invalid QDate has zero fields and comes out as
    // "0000-00-00".
    const QString year = (y < 0 ? QStringLiteral("-") : QString()) + QStringLiteral("%1").arg(std::abs(y), 4, 10, QLatin1Char('0'));
    return QStringLiteral("%1-%2-%3").arg(year).arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.day(), 2, 10, QLatin1Char('0'));
}

void paintHomeCard(QPainter& painter, const QRectF& rect, const BoxDecoration& decoration) {
    // Works on a copy, so the caller's decoration stays in logical px. Passing one that is already
    // scaled would scale it twice.
    BoxDecoration d = decoration;
    d.radius = pxF(d.radius);
    if (d.border) {
        for (BorderSide* s : {&d.border->top, &d.border->right, &d.border->bottom, &d.border->left})
            s->width = std::max(1.0, pxF(s->width));
    }
    for (BoxShadow& s : d.shadows) {
        s.offset = QPointF(pxF(s.offset.x()), pxF(s.offset.y()));
        s.blurRadius = pxF(s.blurRadius);
        s.spreadRadius = pxF(s.spreadRadius);
    }
    AppCards::paint(painter, rect, d);
}

// --- card --------------------------------------------------------------------------

HomeCard::HomeCard(double radius, QWidget* parent) : QWidget(parent), m_radius(radius) {
    setAttribute(Qt::WA_TranslucentBackground, false);
}

// The host must already have a layout, and `current` must be null or a live widget. The new card
// gets its parent from addWidget and comes back without a layout, so the caller fills it.
HomeCard* HomeCard::replaceIn(QWidget* host, QWidget*& current) {
    ui::discard(current);
    auto* card = new HomeCard();
    current = card;
    host->layout()->addWidget(card);
    return card;
}

void HomeCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintHomeCard(p, QRectF(rect()), homeCardDecoration(m_radius));
}

// --- link --------------------------------------------------------------------------

HomePanelLink::HomePanelLink(const QString& label, std::function<void()> onTap, QWidget* parent)
    : FocusPressable(parent), m_label(label) {
    setObjectName(QStringLiteral("homePanelLink"));
    if (onTap) setOnPressed(std::move(onTap));
    else setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize HomePanelLink::sizeHint() const {
    const QFontMetrics fm(ui::TextStyle::of(12.5, 700).font());
    // The width is the text, a gap of 3, the arrow of 14 and 2 to spare. paintEvent lays out the
    // same font and sizes, so the two must change together.
    return {fm.horizontalAdvance(m_label) + px(3 + 14 + 2), std::max(fm.height(), px(14)) + px(8)};
}

void HomePanelLink::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::primary();
    const QFont f = ui::TextStyle::of(12.5, 700).font();
    p.setFont(f);
    p.setPen(accent);
    const QFontMetrics fm(f);
    const int tw = fm.horizontalAdvance(m_label);
    // drawText clips to its rectangle; the extra pixel leaves room for the last letter's edge.
    p.drawText(QRect(0, 0, tw + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    paintGlyph(p, QRectF(tw + px(3), (height() - px(14)) / 2.0, px(14), px(14)), AppIcons::arrowForward, accent);
    if (showsFocusMark()) paintFocusMark(p, QRectF(rect()), 6);
}

// --- panel --------------------------------------------------------------------------

HomePanel::HomePanel(HomePanelOptions options, QWidget* body, QWidget* parent) : QWidget(parent), m_body(body) {
    setObjectName(QStringLiteral("homePanel"));
    // Made without a parent: the layout or the Pressable at the end of the constructor takes it
    // over.
    m_card = new HomeCard(20);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(px(options.padding.left()), px(options.padding.top()), px(options.padding.right()),
                               px(options.padding.bottom()));
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(px(8));
    auto* titles = new QVBoxLayout();
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(px(2));
    m_title = ui::text(options.title, homePanelTitleStyle());
    m_title->setObjectName(QStringLiteral("homePanelTitle"));
    titles->addWidget(m_title);
    // Tests whether a subtitle was given, not whether it has text: an empty string still adds a
    // label.
    if (options.subtitle) {
        auto* sub = new ElidedLabel(*options.subtitle);
        ui::TextStyle::of(12.5, 400, ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor(0x55FFFFFFu)).apply(sub);
        sub->setObjectName(QStringLiteral("homePanelSubtitle"));
        m_subtitle = sub;
        titles->addWidget(sub);
    }
    header->addLayout(titles, 1);
    if (options.linkLabel) {
        // A link without its own action falls back to the card's; with neither, it takes no focus.
        m_link = new HomePanelLink(*options.linkLabel, options.onLink ? options.onLink : options.onTap);
        header->addWidget(m_link, 0, Qt::AlignTop);
    }
    column->addLayout(header);
    column->addSpacing(px(14));
    if (body) column->addWidget(body);
    // A panel stretched by the masonry keeps its content at the top.
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (options.onTap) {
        m_pressable = new Pressable(m_card, options.onTap, 0.99);
        outer->addWidget(m_pressable);
    } else {
        outer->addWidget(m_card);
    }
}

void HomePanel::setBody(QWidget* body) {
    // The cast relies on the card keeping the column the constructor gave it.
    auto* column = static_cast<QVBoxLayout*>(m_card->layout());
    ui::discard(m_body);
    m_body = body;
    // The stretch is the last item and must stay so, or the content would no longer sit at the
    // top. With only header, gap and stretch, count() is 3 and the body goes in at index 2.
    if (body) column->insertWidget(column->count() - 1, body);
}

// --- empty state ----------------------------------------------------------------------

HomePanelEmpty::HomePanelEmpty(AppGlyph icon, const QString& title, const QString& body, QWidget* action, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("homePanelEmpty"));
    // Read once for the texts and the badge's tint strength; only the accent follows later
    // changes.
    const bool light = ClientColors::isLight();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(12));

    // A local class can't carry Q_OBJECT, which is fine here as the badge only paints and has no
    // signals or slots.
    class Badge : public QWidget {
    public:
        Badge(AppGlyph g, bool light) : m_glyph(g), m_light(light) { setFixedSize(px(40), px(40)); }
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(colors::withAlpha(AppColors::primary(), m_light ? 0.10 : 0.14));
            p.drawRoundedRect(QRectF(rect()), pxF(12), pxF(12));
            const double s = pxF(19);
            paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_glyph, AppColors::primary());
        }
        AppGlyph m_glyph;
        bool m_light;
    };
    row->addWidget(new Badge(icon, light), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(px(3));
    auto* t = ui::text(title, ui::TextStyle::of(14, 700, light ? QColor(0xFF141414u) : QColor(0xFFF5F5F5u)));
    t->setObjectName(QStringLiteral("homePanelEmptyTitle"));
    t->setWordWrap(true);
    auto* b = ui::text(body, ui::TextStyle::of(12.5, 400, light ? QColor(0, 0, 0, 153) : QColor(0x8CFFFFFFu)));
    b->setObjectName(QStringLiteral("homePanelEmptyBody"));
    b->setWordWrap(true);
    texts->addWidget(t);
    texts->addWidget(b);
    row->addLayout(texts, 1);
    column->addLayout(row);
    if (action) {
        column->addSpacing(px(14));
        column->addWidget(action, 0, Qt::AlignLeft);
    }
}

// The page must not have a layout yet, since one is installed here. The scroll area comes back
// empty, for the caller to give it its content widget.
QScrollArea* clientPageScroll(QWidget* page, const QString& scrollName) {
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    // Auto-fill paints with the Window role, so the background goes in there. The colour is the
    // one current at this call and does not follow a later change of look.
    pal.setColor(QPalette::Window, ClientColors::background());
    page->setPalette(pal);
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(scrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content is fitted to the viewport's width. With the horizontal bar off, content whose
    // minimum width is larger would be cut at the side, so it has to be able to shrink.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Left unfilled so that the page's own background shows behind the content.
    scroll->viewport()->setAutoFillBackground(false);
    root->addWidget(scroll);
    return scroll;
}

// The top side stands for all four, which are equal in the light look.
QColor homeInnerBorderColor() { return homeInnerBorder().top.color; }

HomePanelHost::HomePanelHost(const QString& key, QWidget* parent) : QWidget(parent) {
    setObjectName(key);
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(0);
}

// Null empties the host, and that counts as a rebuild too. Otherwise the layout makes the host the
// content's parent.
void HomePanelHost::setContent(QWidget* content) {
    ui::discard(m_content);
    m_content = content;
    ++m_rebuilds;
    if (content) m_box->addWidget(content);
    // Tells the parent layout that the size hint may have changed, so it measures the host again.
    updateGeometry();
}
