/*
 * Builds and paints the pieces of a sidebar: menu entries, conversation rows, the account card,
 * captions, dividers and count badges. The pressable widgets share one path: state such as hover
 * or selection gives a tween a new target, the tween asks for repaints, and paintEvent draws
 * whatever value the tween has reached. Free helpers first turn raw data (a name, a picture path,
 * a count) into what is shown, so rows and card treat it alike. A caller sets up the columns, can
 * wrap content in the scroll area, and refills the conversation holder when its list changes. Taps
 * run the functions the caller passed in; nothing here navigates by itself.
 */
#include "widgets/shell/sidebar_kit.h"

#include "widgets/kit_accessible.h"

#include "config/color_ops.h"
#include "config/api_config.h"
#include "config/app_cards.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "icons/iconsax_icon.h"
#include "icons/named_icon.h"
#include "l10n/app_lang.h"
#include "widgets/app_anim.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/page_focus.h"
#include "config/window_metrics.h"

#include <QImage>
#include <QFontMetrics>
#include <QFocusEvent>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {


// Functions rather than constants, so the colour is read from ClientColors at the moment of the
// call.
QColor rowStrongInk() { return ClientColors::textPrimary(); }
QColor rowMutedInk() { return ClientColors::textSecondary(); }

// The round avatar of rows and the account card: the picture, or the initial.
QWidget* sidebarAvatar(const std::optional<QString>& url, double radius, const QString& initial, double initialSize,
                QWidget* parent) {
    auto* letter = new QLabel(initial);
    letter->setAlignment(Qt::AlignCenter);
    ui::TextStyle::of(initialSize, 800, AppColors::primary()).apply(letter);
    auto* view = new NetAvatar(url, px(radius), NetImageSize::avatarSm, colors::withAlpha(AppColors::primary(), 0.15), letter,
                               QString(), parent);
    // The diameter is scaled as one value: radius 20 gives px(40), the same expression that sizes
    // the account card's avatar slot, and radius 14 gives px(28) in a message row.
    view->setFixedSize(px(2 * radius), px(2 * radius));
    return view;
}

constexpr AppGlyph kSettings = AppIcons::setting;

}  // namespace

// Turns a stored picture value into an address that can be loaded. None, empty and blank input all
// give none, which leaves the avatar with its initial; a value that starts with "http" is used as
// it is. The test is case-sensitive and runs on the trimmed text.
std::optional<QString> sidebarPictureUrl(const std::optional<QString>& raw) {
    if (!raw) return std::nullopt;
    const QString value = raw->trimmed();
    if (value.isEmpty()) return std::nullopt;
    if (value.startsWith(QLatin1String("http"))) return value;
    // A path on the backend (with the one "/" between the two).
    const QString base = ApiConfig::baseUrl();
    // With a base B, "/media/a.png" and "media/a.png" both become B/media/a.png. The base itself
    // is not trimmed, so this relies on it having no "/" at its end.
    return value.startsWith(QLatin1Char('/')) ? QString(base + value) : QString(base + QLatin1Char('/') + value);
}

// The name is trimmed before its first character is taken: " anna" gives "A", while a name of
// spaces only gives the fallback, which is returned unchanged and not uppercased.
QString sidebarInitial(const QString& name, const QString& fallback) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return fallback;
    return trimmed.left(1).toUpper();
}

// Expects a bar without a layout, as the outer column installs itself on it. The outer column is
// returned empty.
SidebarMenuColumns sidebarMenuColumns(QWidget* bar) {
    SidebarMenuColumns out;
    out.outer = new QVBoxLayout(bar);
    out.outer->setContentsMargins(px(10), px(14), px(10), px(12));
    out.outer->setSpacing(px(2));
    // Created without a parent and not added to the outer column: the caller has to place it,
    // directly or inside a scroll area, and until then nothing owns it.
    out.top = new QWidget();
    out.topColumn = new QVBoxLayout(out.top);
    out.topColumn->setContentsMargins(0, 0, 0, 0);
    out.topColumn->setSpacing(px(2));
    out.topColumn->addWidget(new SidebarSectionLabel(QStringLiteral("MENU"), out.top));
    return out;
}

// The scroll area takes ownership of the content. As the content is resizable and the horizontal
// bar is off, entries have to fit the sidebar's width, which they do by eliding their text.
QScrollArea* sidebarScrollArea(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // Has to follow setWidget, because QScrollArea switches on autoFillBackground for the widget
    // it is given.
    ui::clearScrollArea(scroll);  // the sidebar's own background shows through
    return scroll;
}

// Replaces whatever the holder shows with a divider, a caption and up to `max` rows, so it can be
// called again for each new list. The holder must already have a box layout; without one the call
// changes nothing. An empty list leaves the holder empty, with no caption standing over nothing.
void fillQuickConversations(QWidget* holder, const QJsonArray& list, const QString& caption, int max,
                            std::function<void(const QJsonObject&)> open) {
    auto* column = qobject_cast<QBoxLayout*>(holder->layout());
    if (!column) return;
    // takeAt hands over the layout item, which is deleted here, but not its widget. The widget
    // goes with deleteLater, so a refill set off by a row's own tap does not destroy that row
    // while its handler is still running. Until the event loop gets to it, the old row is still a
    // child of the holder.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    if (list.isEmpty()) return;
    column->addWidget(new SidebarDivider(holder));
    column->addWidget(new SidebarSectionLabel(caption, holder));
    // One copy of the callback is shared by the rows, which outlive this call. It must hold a
    // function: calling an empty std::function on a tap would throw.
    auto shared = std::make_shared<std::function<void(const QJsonObject&)>>(std::move(open));
    // With max = 3, a list of 5 gives 3 rows and a list of 2 gives 2. A max of 0 leaves just the
    // divider and the caption.
    for (int i = 0; i < std::min<qsizetype>(max, list.size()); ++i) {
        // An element that is not an object becomes an empty one here, and its row then shows the
        // default name without a preview or a dot.
        const QJsonObject conversation = list.at(i).toObject();
        column->addWidget(new SidebarMessageRow(
            conversation, [shared, conversation] { (*shared)(conversation); }, holder));
    }
    // Read after the side bar was built: the rows in the Tab order where they stand ("Crea", the rows, the entries below).
    page_focus::placeInTabOrder(holder);
}

// The guarded form: zero and negative counts draw nothing. The overload that takes a text draws it
// unconditionally, so its callers check the count themselves.
void paintCountBadge(QPainter& p, const QRectF& box, int count, double fontSize) {
    if (count <= 0) return;
    paintCountBadge(p, box, sidebarBadgeText(count), fontSize);
}

void paintCountBadge(QPainter& p, const QRectF& box, const QString& text, double fontSize) {
    // Saved and restored because the pen, brush, font and render hint all change below, and the
    // caller goes on drawing with the same painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ClientColors::danger());
    // Half the height as radius makes a square box a circle and a wider one a pill with round
    // ends.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(Qt::white);
    p.setFont(ui::TextStyle::of(fontSize, 700).font());
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
}

// Capped without a plus sign, so the badge stays two digits wide: 99 and 150 both read "99". The
// exact number is still told by sidebarCountedName.
QString sidebarBadgeText(int count) { return count > 99 ? QStringLiteral("99") : QString::number(count); }

// The accessible name, with the uncapped count: "Messaggi" with 150 gives "Messaggi, 150", and
// with 0 just "Messaggi".
QString sidebarCountedName(const QString& label, int count) {
    return count > 0 ? label + QStringLiteral(", ") + QString::number(count) : label;
}

QWidget* sidebarCircledIcon(AppGlyph glyph, const QColor& color, QWidget* parent) {
    class Circled : public QWidget {
    public:
        Circled(AppGlyph g, QColor c, QWidget* p) : QWidget(p), m_glyph(g), m_color(c) { setFixedSize(px(18), px(18)); }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const double w = pxF(1.3);
            p.setPen(QPen(m_color, w));
            p.setBrush(Qt::NoBrush);
            // A stroke is centred on its path, so the ellipse is drawn half a pen width inside the
            // widget; on the bare rect the outer half of the ring would be clipped.
            p.drawEllipse(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2));
            // The glyph is 11 in a box of 18, which leaves 3.5 on each side for the ring and some
            // air.
            const double s = pxF(11);
            paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_glyph, m_color);
        }

    private:
        AppGlyph m_glyph;
        QColor m_color;
    };
    return new Circled(glyph, color, parent);
}

// --- SidebarNavItem ------------------------------------------------------------

SidebarNavItem::SidebarNavItem(const QString& label, bool selected, std::function<void()> onTap, Options options,
                               QWidget* parent)
    : FocusPressable(parent), m_label(label), m_selected(selected), m_options(std::move(options)),
      m_barWidth(selected ? 2.0 : 0.0) {
    // The bar's width and the background both start at their final values, so an entry created as
    // selected appears that way at once; the tweens run on later changes only.
    setObjectName(QStringLiteral("sidebarNavItem"));
    setAccessibleName(sidebarCountedName(label, m_options.count));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_background = new AppColorTween(this, 200, backgroundTarget());
    connect(m_background, &AppColorTween::changed, this, [this] { update(); });
    // Moves the bar from the width it had when the selection changed to 2 or 0. An entry
    // deselected at width 1.5 passes 1.5 + (0 - 1.5) * 0.5 = 0.75 halfway. The target is read from
    // m_selected on each step, so that must be set before the tween restarts.
    m_bar = new AppTween(this, 200, [this](double t) {
        m_barWidth = m_barFrom + ((m_selected ? 2.0 : 0.0) - m_barFrom) * t;
        update();
    });
    setOnPressed(std::move(onTap));
    // An entry of a page: the page shown is told as the selected entry.
    if (selected) kit_accessible::setPressableCurrent(this, true);
}

QColor SidebarNavItem::accent() const { return m_options.color.value_or(AppColors::primary()); }

// Selection comes before hover, and hover before rest. An entry with its own colour keeps it in
// all three states, at 0.7 opacity at rest; one without goes from the muted ink to the strong one,
// and to the primary colour when selected.
QColor SidebarNavItem::inkColor() const {
    const QColor a = accent();
    if (m_selected) return a;
    if (isHovered()) return m_options.color ? a : rowStrongInk();
    return m_options.color ? colors::withAlpha(*m_options.color, 0.7) : rowMutedInk();
}

// A selected entry keeps its tint under the pointer, as hover is looked at only when it is not
// selected.
QColor SidebarNavItem::backgroundTarget() const {
    if (m_selected) return colors::withAlpha(accent(), 0.10);
    if (isHovered()) return ClientColors::fg(0.04);
    return QColor(0, 0, 0, 0);
}

// Order matters. m_selected changes first because the bar tween, the ink and the background target
// all read it; the present width is kept before the restart, so a change in mid-animation goes on
// from where the bar stands instead of jumping.
void SidebarNavItem::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    kit_accessible::setPressableCurrent(this, selected);
    m_barFrom = m_barWidth;
    m_bar->restart();
    refreshLook();
}

// The accessible name contains the count, so it is renewed together with the badge. An unchanged
// count returns early and causes no repaint.
void SidebarNavItem::setCount(int count) {
    if (count == m_options.count) return;
    m_options.count = count;
    setAccessibleName(sidebarCountedName(m_label, count));
    update();
}

// Sends the background towards the colour of the present state. The check covers a call that comes
// before the tween has been created.
void SidebarNavItem::refreshLook() {
    if (m_background) m_background->setTarget(backgroundTarget());
    KitPressable::refreshLook();
}

// The layout may narrow an entry from 200 down to 80, and the label is elided to match; the height
// stays at 38 through the Fixed policy.
QSize SidebarNavItem::sizeHint() const { return {px(200), px(38)}; }
QSize SidebarNavItem::minimumSizeHint() const { return {px(80), px(38)}; }

void SidebarNavItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(m_background->value());
    p.drawRoundedRect(box, pxF(10), pxF(10));
    // Below this width the bar counts as gone, so the tail of the closing animation draws no
    // sliver.
    if (m_barWidth > 0.01) {
        p.setBrush(accent());
        p.drawRoundedRect(QRectF(0, pxF(4), pxF(m_barWidth), box.height() - pxF(8)), pxF(1), pxF(1));
    }
    const QColor ink = inkColor();
    // Content moves 2 to the left when selected. This happens at once, while the bar beside it
    // still grows.
    const double inset = pxF(m_selected ? 10 : 12);
    const double icon = pxF(18);
    const QRectF iconBox(inset, (box.height() - icon) / 2, icon, icon);
    // A named icon wins over a glyph. With neither, the icon's space stays reserved, so the labels
    // of all entries line up.
    if (!m_options.iconName.isEmpty()) {
        paintNamedIcon(p, iconBox, m_options.iconName, ink);
    } else if (m_options.glyph) {
        if (m_options.circled) {
            const double w = pxF(1.3);
            p.setPen(QPen(ink, w));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(iconBox.adjusted(w / 2, w / 2, -w / 2, -w / 2));
            p.setPen(Qt::NoPen);
            const double s = pxF(11);
            paintGlyph(p, QRectF(iconBox.center().x() - s / 2, iconBox.center().y() - s / 2, s, s), *m_options.glyph, ink);
        } else {
            paintGlyph(p, iconBox, *m_options.glyph, ink);
        }
    }
    // `right` is the edge the label may reach. At scale 1, in an entry 200 wide, it is 190; a
    // badge text 6 wide gives a pill of max(18, 16) = 18 from 172 to 190, and the label then ends
    // at 164. It starts at 12 + 18 + 12 = 42, so 122 remain for the text.
    double right = box.width() - pxF(10);
    if (m_options.count > 0) {
        QFont f = ui::TextStyle::of(10, 700).font();
        const double w = std::max(pxF(18), QFontMetricsF(f).horizontalAdvance(badgeText()) + pxF(10));
        const QRectF pill(right - w, (box.height() - pxF(18)) / 2, w, pxF(18));
        paintCountBadge(p, pill, badgeText(), 10);
        right = pill.left() - pxF(8);
    }
    QFont f = ui::TextStyle::of(13, 500).font();
    p.setFont(f);
    p.setPen(ink);
    const double x = iconBox.right() + pxF(12);
    // The width stops at 0: in a very narrow entry the badge can reach past the label's start, and
    // the box would otherwise get a negative width.
    const QRectF labelBox(x, 0, std::max(0.0, right - x), box.height());
    p.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(f).elidedText(m_label, Qt::ElideRight, labelBox.width()));
    paintFocusMark(p, box, 10);
}

// --- SidebarMessageRow ---------------------------------------------------------

SidebarMessageRow::SidebarMessageRow(const QJsonObject& c, std::function<void()> onTap, QWidget* parent)
    : FocusPressable(parent) {
    setObjectName(QStringLiteral("sidebarMessageRow"));
    // Every field is checked for its JSON type, as it may be missing or null. A name that is no
    // string becomes "Utente"; an empty string stays empty, and the avatar then shows "?".
    const QJsonValue name = c.value(QStringLiteral("other_user_name"));
    m_name = name.isString() ? name.toString() : QStringLiteral("Utente");
    const QJsonValue picture = c.value(QStringLiteral("other_user_profile_picture"));
    m_picture = sidebarPictureUrl(picture.isString() ? std::optional<QString>(picture.toString()) : std::nullopt);
    const QJsonValue preview = c.value(QStringLiteral("last_message_preview"));
    m_preview = preview.isString() ? preview.toString().trimmed() : QString();
    // Accepts a number or a number written as text: 3 and "3" both give 3. Negative values, text
    // that is no number, and numbers with a fraction give 0, so the row then looks read.
    const QJsonValue unread = c.value(QStringLiteral("unread_count"));
    m_unread = unread.isDouble() ? std::max(0, unread.toInt()) : (unread.isString() ? std::max(0, unread.toString().toInt()) : 0);
    setAccessibleName(m_name);

    auto* row = new QHBoxLayout(this);
    ui::padding(row, 12, 8, 12, 8);
    ui::spacing(row, 10);
    // Needs m_name and m_picture, so the fields above have to be read before the avatar is built.
    row->addWidget(sidebarAvatar(m_picture, 14, initial(), 11, this));
    auto* lines = new QVBoxLayout();
    lines->setSpacing(px(1));
    m_nameLabel = new ElidedLabel(m_name, this);
    m_nameLabel->setObjectName(QStringLiteral("sidebarMessageName"));
    ui::TextStyle::of(13, m_unread > 0 ? 800 : 600, rowStrongInk()).apply(m_nameLabel);
    // Lets clicks and hover pass through the label to the row, which is the widget that reacts to
    // them.
    m_nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    lines->addWidget(m_nameLabel);
    if (!m_preview.isEmpty()) {
        auto* previewLabel = new ElidedLabel(m_preview, this);
        previewLabel->setObjectName(QStringLiteral("sidebarMessagePreview"));
        ui::TextStyle::of(11.5, m_unread > 0 ? 600 : 400, m_unread > 0 ? rowStrongInk() : rowMutedInk()).apply(previewLabel);
        previewLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        lines->addWidget(previewLabel);
    }
    row->addLayout(lines, 1);
    if (m_unread > 0) {
        // An empty widget that only holds the dot's place in the layout; the row's paintEvent
        // draws the circle there. It exists only for an unread conversation, so a read one gives
        // that width to its text.
        auto* dot = new QWidget(this);
        dot->setObjectName(QStringLiteral("sidebarMessageDot"));
        dot->setFixedSize(px(7), px(7));
        dot->setAutoFillBackground(false);
        dot->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(dot, 0, Qt::AlignVCenter);
    }
    m_background = new AppColorTween(this, 200, QColor(0, 0, 0, 0));
    connect(m_background, &AppColorTween::changed, this, [this] { update(); });
    setOnPressed(std::move(onTap));
}

QString SidebarMessageRow::initial() const { return sidebarInitial(m_name, QStringLiteral("?")); }
QLabel* SidebarMessageRow::nameLabel() const { return m_nameLabel; }

void SidebarMessageRow::refreshLook() {
    if (m_background) m_background->setTarget(isHovered() ? ClientColors::fg(0.04) : QColor(0, 0, 0, 0));
    KitPressable::refreshLook();
}

void SidebarMessageRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_background->value());
    p.drawRoundedRect(QRectF(rect()), pxF(10), pxF(10));
    // Found by its object name, which must stay the same as in the constructor or the dot
    // disappears. Its geometry already follows the layout, so no position is computed here.
    if (auto* dot = findChild<QWidget*>(QStringLiteral("sidebarMessageDot"))) {
        p.setBrush(AppColors::primary());
        p.drawEllipse(QRectF(dot->geometry()));
    }
    paintFocusMark(p, QRectF(rect()), 10);
}

// --- SidebarHoverChip ----------------------------------------------------------

SidebarHoverChip::SidebarHoverChip(Builder builder, std::function<void()> onTap, QWidget* parent)
    : FocusPressable(parent), m_builder(std::move(builder)), m_fill(new AppColorTween(this, 120, QColor(0, 0, 0, 0))) {
    // No content is built here: the first refreshLook does it, since the builder needs to know
    // whether the pointer is over the chip.
    setObjectName(QStringLiteral("sidebarHoverChip"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(m_fill, &AppColorTween::changed, this, [this] { update(); });
    setOnPressed(std::move(onTap));
}

// The fill is animated, but the content is built anew, and only when there is none yet or hover
// has flipped since the last build. Other refreshes keep the present widget, so the builder is not
// run for nothing.
void SidebarHoverChip::refreshLook() {
    const bool hovered = isHovered();
    if (m_fill) m_fill->setTarget(hovered ? ClientColors::fg(0.07) : QColor(0, 0, 0, 0));
    if (m_builder && (!m_content || hovered != m_builtHovered)) {
        if (m_content) {
            // Taken out of the layout at once, because deleteLater leaves it alive until the event
            // loop runs and old and new content would otherwise share the space.
            layout()->removeWidget(m_content);
            m_content->deleteLater();
        }
        m_content = m_builder(hovered);
        m_builtHovered = hovered;
        if (m_content) {
            // Without this the content would take the clicks meant for the chip.
            m_content->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout()->addWidget(m_content);
        }
    }
    KitPressable::refreshLook();
}

void SidebarHoverChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BoxDecoration d = AppCards::tile(AppCards::TileOptions{m_fill->value(), 8.0, std::nullopt});
    // The tile is asked for in unscaled units, so the radius is scaled afterwards, as the account
    // card does with its own tile.
    d.radius = pxF(8);
    AppCards::paint(p, QRectF(rect()), d);
    paintFocusMark(p, QRectF(rect()), 8);
}

// --- SidebarAccountCard --------------------------------------------------------

SidebarAccountCard::SidebarAccountCard(const std::optional<User>& user, const QString& roleLabel,
                                       const QString& fallbackName, std::function<void()> onSettings, QWidget* parent)
    : QWidget(parent), m_roleLabel(roleLabel), m_fallback(fallbackName) {
    setObjectName(QStringLiteral("sidebarAccountCard"));
    auto* row = new QHBoxLayout(this);
    // Tight sides: the name has the most room the sidebar's width leaves.
    ui::padding(row, 10, 10, 6, 10);
    ui::spacing(row, 8);
    // A slot of fixed size stands in the row for good, so the avatar inside can be replaced
    // without touching the rest of the layout.
    m_avatarSlot = new QWidget(this);
    m_avatarSlot->setFixedSize(px(40), px(40));
    new QVBoxLayout(m_avatarSlot);
    m_avatarSlot->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_avatarSlot);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(px(1));
    m_roleText = new ElidedLabel(roleLabel, this);
    m_roleText->setObjectName(QStringLiteral("sidebarAccountRole"));
    ui::TextStyle::of(11, 500, rowMutedInk()).apply(m_roleText);
    m_nameLabel = new ElidedLabel(QString(), this);
    m_nameLabel->setObjectName(QStringLiteral("sidebarAccountName"));
    // A name or a gym too long for one line takes a second one; only a
    // longer one is cut (the whole in its tooltip and accessible name).
    m_nameLabel->setMaxLines(2);
    ui::TextStyle::of(14, 600, rowStrongInk()).apply(m_nameLabel);
    m_detail = new ElidedLabel(QString(), this);
    m_detail->setObjectName(QStringLiteral("sidebarAccountDetail"));
    m_detail->setMaxLines(2);
    ui::TextStyle::of(11, 400, ClientColors::textTertiary()).apply(m_detail);
    // Hidden until setDetail brings a text; a hidden label takes no height, and the stretches
    // above and below keep the remaining lines centred.
    m_detail->hide();
    lines->addStretch();
    lines->addWidget(m_roleText);
    lines->addWidget(m_nameLabel);
    lines->addWidget(m_detail);
    lines->addStretch();
    row->addLayout(lines, 1);
    m_settings = new SidebarHoverChip(
        [](bool hovered) {
            // Returned without a parent: the chip adopts it by adding it to its layout. The icon's
            // ink is fixed when it is built, which is why hover needs a new box.
            auto* box = new QWidget();
            box->setFixedSize(px(30), px(30));
            auto* icon = new AppGlyphIcon(kSettings, 16, hovered ? rowStrongInk() : rowMutedInk(), box);
            icon->setGeometry((px(30) - px(16)) / 2, (px(30) - px(16)) / 2, px(16), px(16));
            return box;
        },
        std::move(onSettings), this);
    m_settings->setObjectName(QStringLiteral("sidebarAccountSettings"));
    m_settings->setToolTip(AppLang::t(QStringLiteral("Impostazioni")));
    m_settings->setAccessibleName(AppLang::t(QStringLiteral("Impostazioni")));
    row->addWidget(m_settings, 0, Qt::AlignVCenter);
    // Comes last because it writes to the name label and fills the avatar slot, which must both
    // exist by then.
    setUser(user);
}

// A blank name falls back to the role's initial, so a role "Trainer" gives "T"; with both blank
// the avatar has no letter.
QString SidebarAccountCard::initial() const {
    return sidebarInitial(m_name, sidebarInitial(m_roleLabel, QString()));
}

// The name shown is the display name if there is one, else the username, else the fallback.
// m_userName is kept separately so that setDisplayName can return to it later.
void SidebarAccountCard::setUser(const std::optional<User>& user) {
    m_userName = user && !user->username.isEmpty() ? user->username : m_fallback;
    // Without a user the display name goes too, so it does not stay on the card after the account
    // it belonged to.
    if (!user) m_displayName.clear();
    m_name = m_displayName.isEmpty() ? m_userName : m_displayName;
    m_userPicture = user ? user->profilePicture : std::nullopt;
    // The override wins over the account's own picture, which is still remembered for when the
    // override is lifted.
    m_picture = sidebarPictureUrl(m_override ? m_override : m_userPicture);
    m_nameLabel->setFullText(m_name);
    rebuildAvatar();
}

// Inner runs of spaces are collapsed as well: "  Anna   Rossi " becomes "Anna Rossi". None or a
// blank name brings back the username or the fallback. The comparison is made on the cleaned text,
// so a repeat does not rebuild the avatar.
void SidebarAccountCard::setDisplayName(const std::optional<QString>& name) {
    const QString clean = name ? name->simplified() : QString();
    if (clean == m_displayName) return;
    m_displayName = clean;
    m_name = m_displayName.isEmpty() ? m_userName : m_displayName;
    m_nameLabel->setFullText(m_name);
    rebuildAvatar();
}

void SidebarAccountCard::setPictureOverride(const std::optional<QString>& raw) {
    // An empty string counts as no override, so it brings back the account's picture instead of
    // hiding it.
    const std::optional<QString> clean = raw && !raw->isEmpty() ? raw : std::nullopt;
    if (clean == m_override) return;
    m_override = clean;
    m_picture = sidebarPictureUrl(m_override ? m_override : m_userPicture);
    rebuildAvatar();
}

void SidebarAccountCard::setDetail(const QString& detail) {
    m_detail->setFullText(detail);
    m_detail->setVisible(!detail.isEmpty());
}

// Reads m_picture and m_name, so callers update those first. The avatar is rebuilt on a change of
// name too, because its initial is fixed when it is created.
void SidebarAccountCard::rebuildAvatar() {
    if (m_avatar) m_avatar->deleteLater();
    m_avatar = sidebarAvatar(m_picture, 20, initial(), 15, m_avatarSlot);
    m_avatarSlot->layout()->addWidget(m_avatar);
}

void SidebarAccountCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BoxDecoration d = AppCards::tile();
    d.radius = pxF(d.radius);
    AppCards::paint(p, QRectF(rect()), d);
}

// --- VeylaSidebarItem ----------------------------------------------------------

VeylaSidebarItem::VeylaSidebarItem(std::function<void()> onTap, QWidget* parent)
    : FocusPressable(parent) {
    setObjectName(QStringLiteral("veylaSidebarItem"));
    setAccessibleName(QStringLiteral("Veyla"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The sweep's progress is the only animated state: each step stores it and asks for a repaint,
    // and paintEvent turns it into gradient stops.
    m_sweep = new ClockTween(
        this, kSweepMs,
        [this](double t) {
            m_shimmer = t;
            update();
        },
        QEasingCurve::InOutSine);
    setOnPressed(std::move(onTap));
}

double VeylaSidebarItem::shimmer() const { return m_shimmer; }

bool VeylaSidebarItem::isSweeping() const { return m_sweep->isRunning(); }

// A peach band centred at t, fading to the accent 0.35 to either side. At t = 0.5 the stops are
// 0.15, 0.5 and 0.85. At t = 0 the band starts with peach on the left edge; at t = 1 it has left
// and only the accent remains.
QList<QPair<double, QColor>> VeylaSidebarItem::gradientStops(double t) {
    // Both inks read on the sidebar in either look: the pale peach of the
    // band and the accent take their legible shade where they would fade.
    const QColor a = text_inks::readableInk(AppColors::primary());
    const QColor peach = text_inks::readableInk(QColor::fromRgba(0xFFFFC49B));
    QList<QPair<double, QColor>> stops{{std::clamp(t - 0.35, 0.0, 1.0), a},
                                       {std::clamp(t, 0.0, 1.0), peach},
                                       {std::clamp(t + 0.35, 0.0, 1.0), a}};
    // Stops that clamp onto one position: the later one stands.
    QList<QPair<double, QColor>> out;
    // At t = 1 the clamped positions are 0.65, 1 and 1: the last accent replaces the peach, so a
    // finished sweep leaves one plain colour. At t = 0 they are 0, 0 and 0.35, and there the peach
    // replaces the first accent.
    for (const auto& s : stops) {
        if (!out.isEmpty() && out.back().first >= s.first)
            out.back() = s;
        else
            out.append(s);
    }
    return out;
}

QSize VeylaSidebarItem::sizeHint() const { return {px(200), px(38)}; }

void VeylaSidebarItem::showEvent(QShowEvent* e) {
    FocusPressable::showEvent(e);
    // The band runs once whenever the entry is shown.
    m_sweep->restart();
}

void VeylaSidebarItem::hideEvent(QHideEvent* e) {
    FocusPressable::hideEvent(e);
    // Ends a running sweep, so the animation does not go on asking for repaints of a hidden
    // widget.
    m_sweep->finish();
}

void VeylaSidebarItem::enterEvent(QEnterEvent* e) {
    FocusPressable::enterEvent(e);
    // Entering during a sweep lets it run on; a restart would make the band jump back to the left.
    if (!m_sweep->isRunning()) m_sweep->restart();
}

void VeylaSidebarItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isHovered()) {
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.04));
        p.drawRoundedRect(QRectF(rect()), pxF(10), pxF(10));
    }
    // Mark and name in white, then the gradient through them (source-in).
    const qreal dpr = devicePixelRatioF();
    // Drawn in a transparent image of its own, because source-in keeps the gradient only where
    // something is already painted; straight on the widget it would colour the background too. The
    // image has device pixels and carries the ratio, so the coordinates below stay the widget's
    // own.
    QImage img(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    const double mark = pxF(18);
    const double x0 = pxF(12);
    QFont f = ui::TextStyle::of(13.5, 800).font();
    const double textWidth = QFontMetricsF(f).horizontalAdvance(QStringLiteral("Veyla"));
    const QRectF markBox(x0, (height() - mark) / 2, mark, mark);
    const QRectF textBox(markBox.right() + pxF(10), 0, textWidth + 2, height());
    {
        // The inner scope ends this painter before the image is drawn on the widget.
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        paintNamedIcon(ip, markBox, QStringLiteral("_logo"), Qt::white);
        ip.setFont(f);
        ip.setPen(Qt::white);
        ip.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Veyla"));
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // Spans from the mark's left edge to the end of the text, so one band crosses icon and
        // name as a single shape.
        QLinearGradient g(markBox.left(), 0, textBox.right(), 0);
        for (const auto& [pos, color] : gradientStops(shimmer())) g.setColorAt(pos, color);
        ip.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), g);
    }
    p.drawImage(QPointF(0, 0), img);
    paintFocusMark(p, QRectF(rect()), 10);
}

// --- caption and divider -------------------------------------------------------

SidebarSectionLabel::SidebarSectionLabel(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption) {
    setObjectName(QStringLiteral("sidebarSectionLabel"));
    // Fixed keeps the caption at its hinted height of 28 when the column has room to spare.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize SidebarSectionLabel::sizeHint() const { return {px(100), px(28)}; }

void SidebarSectionLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QFont f = ui::TextStyle::of(10, 700).font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, pxF(0.8));
    p.setFont(f);
    p.setPen(rowMutedInk());
    // Bottom-aligned and raised by 4, so the caption stands close to the entries below it; the
    // inset of 12 matches the icons of unselected entries.
    p.drawText(QRectF(rect()).adjusted(pxF(12), 0, -pxF(12), -pxF(4)), Qt::AlignLeft | Qt::AlignBottom, m_caption);
}

SidebarDivider::SidebarDivider(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sidebarDivider"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(px(17));
}

QSize SidebarDivider::sizeHint() const { return {px(100), px(17)}; }

void SidebarDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Inset by 16 on both sides, hence the 32 taken from the width. The line is at least 1 thick,
    // so a small scale cannot thin it away.
    p.fillRect(QRectF(pxF(16), height() / 2.0, width() - pxF(32), std::max(1.0, pxF(1))), ClientColors::fg(0.06));
}
