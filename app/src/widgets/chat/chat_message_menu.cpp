/*
 * Builds the action menu of a chat message as one widget over the overlay's area and runs it as a
 * coroutine that answers the choice. showMessageActionMenu puts the widget into the overlay host,
 * waits on its route and turns the result into an optional string. Emoji and rows answer through
 * choose; outside presses, Escape and resizes go through dismiss. Both end in onDone, which closes
 * the route, and they share m_closing, so one menu gives one answer.
 */
#include "widgets/chat/chat_message_menu.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "utils/emoji_image_cache.h"
#include "widgets/app_anim.h"
#include "widgets/chat_parts.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace {

QColor menuSheetColor() { return ClientColors::isLight() ? QColor(Qt::white) : QColor::fromRgba(0xFF121212); }

// The panel look of the bar and the list: the sheet colour, a hairline and a soft shadow below.
void paintMenuPanel(QPainter& p, const QRectF& r, double radius) {
    p.setRenderHint(QPainter::Antialiasing);
    // Three translucent layers lie over each other, the widest first, so the shadow is darkest
    // close to the panel. For i = 3 the growth is 6: the layer reaches 3 past the sides and 6
    // below, but starts 1.5 under the top edge (-1.5 + 3).
    for (int i = 3; i >= 1; --i) {
        QPainterPath shadow;
        const double grow = pxF(2.0 * i);
        shadow.addRoundedRect(r.adjusted(-grow / 2, -grow / 4 + pxF(3), grow / 2, grow), radius + grow, radius + grow);
        p.fillPath(shadow, QColor(0, 0, 0, ClientColors::isLight() ? 10 : 26));
    }
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, menuSheetColor());
    p.setPen(QPen(AppBorder::color(), std::max(1.0, pxF(AppBorder::width()))));
    p.drawPath(path);
}

class MenuPanel : public QWidget {
public:
    explicit MenuPanel(double radius) : m_radius(radius) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The panel is drawn smaller than the widget, by 1 at the top and sides and 3 below,
        // because a widget cannot paint its border and shadow outside its own rectangle.
        paintMenuPanel(p, QRectF(rect()).adjusted(pxF(1), pxF(1), -pxF(1), -pxF(3)), pxF(m_radius));
    }

private:
    double m_radius;
};

// The six reaction circles.
class ReactionBarView : public MenuPanel {
public:
    ReactionBarView(const std::optional<QString>& current, std::function<void(const QString&)> onReact)
        : MenuPanel(30), m_current(current.value_or(QString())), m_onReact(std::move(onReact)) {
        setObjectName(QStringLiteral("chatReactionBar"));
        const int n = int(chat_actions::reactionEmoji().size());
        // With six emoji the width is 16 + 6 * 44 + 5 * 2 + 8 = 298. The circles run from 12 to
        // 286, which leaves 12 free on either side; a change here has to be matched in circle().
        setFixedSize(px(8) * 2 + n * px(44) + (n - 1) * px(2) + px(8), px(44) + px(16) + px(4));
        setCursor(Qt::PointingHandCursor);
    }
    // Painting and hit testing share this rectangle, so they cannot drift apart. A tap counts in
    // the whole square, corners included; the gaps of 2 between squares answer nothing.
    QRectF circle(int i) const { return QRectF(pxF(12) + i * (pxF(44) + pxF(2)), pxF(8), pxF(44), pxF(44)); }

protected:
    void paintEvent(QPaintEvent* e) override {
        // The base uses its own painter on this widget, and it has to be finished before the next
        // one begins.
        MenuPanel::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QStringList& emoji = chat_actions::reactionEmoji();
        for (int i = 0; i < emoji.size(); ++i) {
            const QRectF c = circle(i);
            if (emoji.at(i) == m_current) {
                p.setPen(Qt::NoPen);
                p.setBrush(colors::withAlpha(AppColors::primary(), 0.18));
                p.drawEllipse(c);
            }
            emoji_images::drawCentered(p, c, emoji.at(i), px(24));
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const QStringList& emoji = chat_actions::reactionEmoji();
        for (int i = 0; i < emoji.size(); ++i)
            if (circle(i).contains(event->position()) && m_onReact) {
                m_onReact(emoji.at(i));
                return;
            }
    }

private:
    QString m_current;
    std::function<void(const QString&)> m_onReact;
};

// One action: the icon (accent, or danger) and the label on one tappable line.
class MenuActionRowView : public ChatTapBox {
public:
    MenuActionRowView(const MessageMenuRow& row, std::function<void()> onTap) : ChatTapBox(std::move(onTap)) {
        setObjectName(QStringLiteral("chatMenuAction"));
        setProperty("actionKey", row.key);
        setFixedHeight(px(44));
        setCursor(Qt::PointingHandCursor);
        const QColor danger = QColor::fromRgba(0xFFEF4444);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(px(16), 0, px(16), 0);
        line->setSpacing(px(12));
        line->addWidget(new ChatIcon(row.icon, 18, row.destructive ? danger : AppColors::primary()), 0, Qt::AlignVCenter);
        auto* label = new ChatPlainText(row.label, chat_look::font(14.5), row.destructive ? danger : ClientColors::textPrimary(),
                                        px(200));
        label->setMaxLines(1);
        line->addWidget(label, 0, Qt::AlignLeft | Qt::AlignVCenter);
        line->addStretch(1);
        m_label = row.label;
    }
    QString label() const { return m_label; }

protected:
    void enterEvent(QEnterEvent*) override {
        setFill(ClientColors::fg(0.05), 0);
        update();
    }
    void leaveEvent(QEvent*) override {
        setFill(Qt::transparent, 0);
        update();
    }

private:
    QString m_label;
};

class MenuDivider : public QWidget {
public:
    // Half a pixel can round to zero, which would make the line disappear.
    MenuDivider() { setFixedHeight(std::max(1, px(0.5))); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ClientColors::fg(0.08));
    }
};

}  // namespace

// Looks the key up in a fixed table and translates the label on each call, so a menu built after a
// language change gets the new texts. An unknown key is not an error: "abc" comes back with the
// dot icon and "abc" as its label.
MessageMenuRow messageMenuRowFor(const QString& key) {
    struct Entry {
        const char* key;
        const char* icon;
        const char* label;
        bool destructive;
    };
    static const Entry entries[] = {
        {"reply", "reply-fill", "Rispondi", false},
        {"copy", "clipboard", "Copia", false},
        {"save_photo", "download", "Salva foto", false},
        {"save_video", "download", "Salva video", false},
        {"save_sticker", "star", "Salva sticker nei preferiti", false},
        {"gif_star", "star", "Salva GIF nei preferiti", false},
        {"gif_unstar", "star-fill", "Rimuovi GIF dai preferiti", false},
        {"forward", "forward-fill", "Inoltra", false},
        {"share", "box-arrow-up", "Condividi", false},
        {"delete_me", "eye-slash", "Elimina per me", false},
        {"delete_all", "trash3", "Elimina per tutti", true},
    };
    for (const Entry& e : entries)
        if (key == QLatin1String(e.key))
            return {key, QString::fromLatin1(e.icon), AppLang::t(QString::fromUtf8(e.label)), e.destructive};
    return {key, QStringLiteral("dot"), key, false};
}

MessageActionMenu::MessageActionMenu(MessageMenuSpec spec, QWidget* parent) : QWidget(parent), m_spec(std::move(spec)) {
    setObjectName(QStringLiteral("chatMessageMenu"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("chatMessageMenuColumn"));
    m_column->setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(m_column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(12));
    col->setSizeConstraint(QLayout::SetFixedSize);
    const Qt::Alignment side = m_spec.isMe ? Qt::AlignRight : Qt::AlignLeft;
    // The callbacks given to the children and the animation hold a guarded pointer, so one that
    // runs after the menu is gone does nothing.
    QPointer<MessageActionMenu> self(this);
    col->addWidget(new ReactionBarView(m_spec.currentReaction,
                                       [self](const QString& emoji) {
                                           // The prefix keeps an emoji apart from a row's key, as
                                           // both travel in the same string.
                                           if (self) self->choose(QStringLiteral("react:") + emoji);
                                       }),
                   0, side);
    // The layout makes the preview a child of the column, so it is deleted with the menu. It may
    // be null.
    if (m_spec.preview) col->addWidget(m_spec.preview, 0, side);
    auto* list = new MenuPanel(16);
    list->setObjectName(QStringLiteral("chatMessageMenuList"));
    list->setFixedWidth(px(250));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(px(1), px(2), px(1), px(5));
    rows->setSpacing(0);
    for (qsizetype i = 0; i < m_spec.rows.size(); ++i) {
        if (i > 0) rows->addWidget(new MenuDivider());
        const QString key = m_spec.rows.at(i).key;
        rows->addWidget(new MenuActionRowView(m_spec.rows.at(i), [self, key] {
            if (self) self->choose(key);
        }));
    }
    col->addWidget(list, 0, side);
    // Only the shade fades in; the column is there at once. Without animations m_shade keeps its
    // initial 1, so the first paint already has the full shade.
    if (AppAnim::enabled()) {
        m_shade = 0;
        AppAnim::run(this, 200, [self](double t) {
            if (!self) return;
            self->m_shade = t;
            self->update();
        }, QEasingCurve::OutCubic);
    }
}

QStringList MessageActionMenu::rowKeys() const {
    QStringList keys;
    for (const MessageMenuRow& r : m_spec.rows) keys << r.key;
    return keys;
}

QStringList MessageActionMenu::rowLabels() const {
    QStringList labels;
    for (const MessageMenuRow& r : m_spec.rows) labels << r.label;
    return labels;
}

// The first call of choose or dismiss wins and later ones are ignored. The flag is set before
// onDone runs, so a call that comes back in while the route closes cannot answer twice.
void MessageActionMenu::choose(const QString& choice) {
    if (m_closing) return;
    m_closing = true;
    if (onDone) onDone(choice);
}

void MessageActionMenu::dismiss() {
    if (m_closing) return;
    m_closing = true;
    if (onDone) onDone(std::nullopt);
}

QRect MessageActionMenu::shadeRect() const {
    return m_spec.chatRect ? m_spec.chatRect().intersected(rect()) : rect();
}

// The chat and the anchor come in window coordinates and are moved to the area's own: with the
// area at y = 30, an anchor at y = 230 becomes 200. The position is then worked out for the
// column's size hint, capped by the room in the frame.
QRect MessageActionMenu::placeIn(const QRect& area) {
    const QRect chat = m_spec.chatRect ? m_spec.chatRect() : area;
    const QRectF chatInArea = QRectF(chat).translated(-area.topLeft());
    std::optional<QRectF> anchor;
    if (m_spec.anchor) anchor = QRectF(*m_spec.anchor).translated(-area.topLeft());
    const chat_actions::MenuFrame frame =
        chat_actions::menuFrame(chatInArea, area.height(), 0, 0, anchor, m_spec.isMe);
    const QSizeF room = chat_actions::menuMaxSize(frame);
    QSize size = m_column->sizeHint();
    size = size.boundedTo(room.toSize());
    const QPointF at = anchor ? chat_actions::anchoredMenuPosition(frame, size)
                              : chat_actions::centredMenuPosition(frame, area.height(), size);
    m_column->setGeometry(QRect(at.toPoint(), size));
    return area;
}

void MessageActionMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // At full shade the alpha is 255 * 0.54 = 137.7, rounded to 138; halfway through the fade it
    // is 69.
    p.fillRect(shadeRect(), QColor(0, 0, 0, int(std::round(255 * 0.54 * m_shade))));
}

void MessageActionMenu::mousePressEvent(QMouseEvent* event) {
    // Presses that the column's children do not take arrive here too, so the position has to be
    // tested. The blank beside the list, which is narrower than the reaction bar, counts as inside
    // and keeps the menu open.
    if (!m_column->geometry().contains(event->position().toPoint())) {
        dismiss();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MessageActionMenu::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MessageActionMenu::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The first size is the one the overlay gives the menu on insertion; it is the measure for
    // later resizes, not a reason to close.
    if (m_initialSize.isEmpty()) {
        m_initialSize = size();
        return;
    }
    // The window changed: the bubble has moved, the menu goes (once).
    if (size() != m_initialSize && !m_closing) {
        QPointer<MessageActionMenu> self(this);
        // Closing waits for the event loop, so the menu is not torn down while Qt is still
        // delivering this resize. Several resizes may queue several calls; m_closing lets the
        // first one through.
        QTimer::singleShot(0, this, [self] {
            if (self) self->dismiss();
        });
    }
}

QCoro::Task<std::optional<QString>> showMessageActionMenu(QWidget* context, MessageMenuSpec spec) {
    OverlayHost* host = context ? OverlayHost::of(context) : nullptr;
    if (!host || !host->isMounted()) {
        // No menu will take the preview over here, so it is deleted at once.
        delete spec.preview;
        co_return std::nullopt;
    }
    auto* menu = new MessageActionMenu(std::move(spec));
    auto* route = new OverlayRoute(host, menu);
    QPointer<OverlayRoute> routeGuard(route);
    menu->onDone = [routeGuard](std::optional<QString> choice) {
        if (!routeGuard) return;
        if (choice)
            routeGuard->close(QVariant(*choice));
        else
            routeGuard->close();
    };
    OverlayEntryOptions options;
    options.modal = true;
    // The host's own dimming is fully transparent, because the menu paints its shade itself and
    // limits it to the chat's rectangle.
    options.dimColor = QColor(0, 0, 0, 0);
    options.dismissOnBarrierTap = true;
    options.onDismiss = [routeGuard] {
        if (routeGuard) routeGuard->close();
    };
    options.placement = [](const QRect& area, QWidget* entry) {
        static_cast<MessageActionMenu*>(entry)->placeIn(area);
        return area;
    };
    host->insert(menu, options);
    // Escape reaches keyPressEvent only while the menu has the keyboard focus.
    menu->setFocus();
    const std::optional<QVariant> raw = co_await route->result();
    // A route closed without a choice gives no value or an invalid one; both mean that nothing was
    // chosen.
    if (!raw || !raw->isValid()) co_return std::nullopt;
    co_return std::optional<QString>(raw->toString());
}
