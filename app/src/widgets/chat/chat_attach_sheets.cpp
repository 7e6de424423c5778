/*
 * Builds two chat sheets and the coroutines that open them: a grid of attachment kinds that
 * answers the picked kind's key, and a list of items, with a search field when it is long, that
 * answers the picked JSON object. attachMenuSettingsFor turns a role into flags, attachMenuEntries
 * turns the flags into ordered entries, and AttachMenuSheet lays out one tile per entry. The
 * picker keeps its full item list and the query; a new query filters the list and rebuilds the
 * rows. The sheets do not close themselves: a tap runs a callback that the opening coroutine
 * supplies and that pops the route.
 */
#include "widgets/chat/chat_attach_sheets.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "platform/haptics.h"
#include "widgets/app_sheets.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/elided_label.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/search_field.h"

#include "widgets/layout.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace {

// A missing key and a JSON null both read as empty, so the callers need to test only isEmpty().
QString attachItemText(const QJsonObject& item, const char* key) {
    const QJsonValue v = item.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

// One round tile of the menu: the tinted disc with the icon, the label under it.
class AttachTile : public ChatTapBox {
public:
    AttachTile(const AttachMenuEntry& entry, std::function<void()> onTap) : ChatTapBox(std::move(onTap)) {
        setObjectName(QStringLiteral("attachTile"));
        // The key property is how a tile is told apart later: AttachMenuSheet::tile and
        // showAttachMenu find the tiles by object name and read the key from here.
        setProperty("key", entry.key);
        setProperty("label", entry.label);
        setProperty("tint", entry.tint);
        setCursor(Qt::PointingHandCursor);
        setToolTip(entry.label);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(px(4), px(8), px(4), px(8));
        col->setSpacing(px(6));
        auto* disc = new QWidget();
        disc->setFixedSize(px(52), px(52));
        disc->setAttribute(Qt::WA_TranslucentBackground);
        auto* dl = new QHBoxLayout(disc);
        dl->setContentsMargins(0, 0, 0, 0);
        dl->addWidget(new IconsaxIcon(entry.icon, 22, entry.tint), 0, Qt::AlignCenter);
        m_disc = disc;
        m_tint = entry.tint;
        col->addWidget(disc, 0, Qt::AlignHCenter);
        auto* label = new ElidedLabel(entry.label);
        label->setObjectName(QStringLiteral("attachTileLabel"));
        label->setFont(chat_look::font(11, 500));
        label->setAlignment(Qt::AlignHCenter);
        // The ignored width keeps a long label from widening its grid column; the label takes the
        // width it is given and elides the text.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, ClientColors::textPrimary());
        label->setPalette(pal);
        col->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        ChatTapBox::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_tint;
        fill.setAlphaF(0.15);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // The tile paints the circle itself, since a parent is drawn before its children and the
        // icon so comes out on top. m_disc is a direct child, so its geometry is already in the
        // tile's coordinates.
        p.drawEllipse(QRectF(m_disc->geometry()));
    }

private:
    QWidget* m_disc = nullptr;
    QColor m_tint;
};

// A round disc in a tint holding a child.
class TintDisc : public QWidget {
public:
    TintDisc(const QColor& tint, double diameter, QWidget* child) : m_tint(tint) {
        setFixedSize(px(diameter), px(diameter));
        setAttribute(Qt::WA_TranslucentBackground);
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(child, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_tint);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_tint;
};

QWidget* pickerRow(const QJsonObject& item, const QString& icon, std::function<void()> onTap) {
    auto* row = new ChatTapBox(std::move(onTap));
    row->setObjectName(QStringLiteral("chatPickerRow"));
    row->setProperty("title", attachItemText(item, "title"));
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(px(8), px(8), px(8), px(8));
    line->setSpacing(px(12));
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.12);
    const QString image = attachItemText(item, "image");
    // Made once and handed to one of two holders: the avatar, as its fallback, when the item has
    // an image, otherwise the tinted disc.
    auto* fallback = new ChatIcon(icon, 20, AppColors::primary());
    fallback->setObjectName(QStringLiteral("chatPickerIcon"));
    if (!image.isEmpty()) {
        auto* avatar = new NetAvatar(image, 21, NetImageSize::avatarSm, tint, fallback);
        avatar->setObjectName(QStringLiteral("chatPickerImage"));
        line->addWidget(avatar);
    } else {
        auto* disc = new TintDisc(tint, 42, fallback);
        disc->setObjectName(QStringLiteral("chatPickerDisc"));
        line->addWidget(disc);
    }
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    const QString title = attachItemText(item, "title");
    auto* name = new ElidedLabel(title);
    name->setObjectName(QStringLiteral("chatPickerTitle"));
    name->setFont(chat_look::font(15, 500));
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QPalette np = name->palette();
    np.setColor(QPalette::WindowText, ClientColors::textPrimary());
    name->setPalette(np);
    texts->addWidget(name);
    const QString subtitle = attachItemText(item, "subtitle");
    if (!subtitle.isEmpty()) {
        auto* sub = new ElidedLabel(subtitle);
        sub->setObjectName(QStringLiteral("chatPickerSubtitle"));
        sub->setFont(chat_look::font(12.5));
        sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        QPalette sp = sub->palette();
        sp.setColor(QPalette::WindowText, ClientColors::textSecondary());
        sub->setPalette(sp);
        texts->addWidget(sub);
    }
    line->addLayout(texts, 1);
    return row;
}

// QColor::fromRgb ignores the alpha byte and gives an opaque colour, so the entries below can
// write plain RGB: 0xE91E63 becomes red 233, green 30, blue 99.
QColor attachTint(QRgb rgb) { return QColor::fromRgb(rgb); }

}  // namespace

// The order of the add calls is the order of the tiles. Gallery, document, contact and poll are
// always in, so the menu is never empty; showCamera governs two entries, camera and camera_video.
// The label is translated when the list is built, while the key stays as written and is what a
// pick answers.
QList<AttachMenuEntry> attachMenuEntries(const AttachMenuSettings& s) {
    QList<AttachMenuEntry> out;
    const auto add = [&out](bool shown, const char* key, const char* icon, const QColor& tint, const char* label) {
        if (shown)
            out.append({QString::fromLatin1(key), QString::fromLatin1(icon), tint, AppLang::t(QString::fromUtf8(label))});
    };
    add(s.showCamera, "camera", "camera", attachTint(0xE91E63), "Fotocamera");
    add(s.showCamera, "camera_video", "video", attachTint(0xF06292), "Videocamera");
    add(true, "gallery", "gallery", attachTint(0xAB47BC), "Galleria");
    add(true, "document", "document-text", attachTint(0x42A5F5), "Documento");
    add(true, "contact", "contact", attachTint(0x26C6DA), "Contatto");
    add(true, "poll", "row-vertical", attachTint(0xFFC107), "Sondaggio");
    add(s.showDiet, "diet", "meal", attachTint(0x66BB6A), "Dieta");
    add(s.showWorkout, "workout", "dumbbell", AppColors::primary(), "Workout");
    add(s.showSplit, "split", "calendar", attachTint(0xA855F7), "Split");
    add(s.showSavedPost, "saved_post", "sticky-note", attachTint(0xEF5350), "Post salvato");
    return out;
}

AttachMenuSettings attachMenuSettingsFor(const QString& role, bool showCamera) {
    // An empty role counts as client. With the camera on, a client gets all 10 entries, a trainer
    // 9 (no diet) and staff 6; any other role gets 7, as only the saved post joins the camera and
    // fixed entries.
    const QString r = role.isEmpty() ? QStringLiteral("client") : role;
    AttachMenuSettings s;
    s.showCamera = showCamera;
    s.showDiet = r == QLatin1String("client");
    s.showWorkout = r == QLatin1String("client") || r == QLatin1String("trainer");
    s.showSplit = s.showWorkout;
    s.showSavedPost = r != QLatin1String("staff");
    return s;
}

AttachMenuSheet::AttachMenuSheet(const AttachMenuSettings& settings, std::function<void(const QString& key)> onPick,
                                 QWidget* parent)
    : QWidget(parent), m_entries(attachMenuEntries(settings)) {
    setObjectName(QStringLiteral("attachMenu"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(12), px(10), px(12), px(16));
    column->setSpacing(0);
    column->addWidget(chat_sheet::sheetHandle());
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(px(4));
    for (int i = 0; i < m_entries.size(); ++i) {
        const QString key = m_entries.at(i).key;
        auto* tile = new AttachTile(m_entries.at(i), [onPick, key] {
            Haptics::light();
            if (onPick) onPick(key);
        });
        // Four to a row: the entry at index 5 goes to row 1, column 1, and ten entries fill two
        // rows and half of a third.
        grid->addWidget(tile, i / 4, i % 4);
    }
    // Equal stretch shares the spare width evenly among the columns, so a short last row still
    // lines up with those above.
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    setMinimumWidth(px(300));
}

// Searches the built tiles by key; a key whose entry the settings left out gives nullptr.
QWidget* AttachMenuSheet::tile(const QString& key) const {
    for (QWidget* w : findChildren<QWidget*>(QStringLiteral("attachTile")))
        if (w->property("key").toString() == key) return w;
    return nullptr;
}

// --- the item picker ---------------------------------------------------------------------

ChatItemPickerSheet::ChatItemPickerSheet(const QString& title, const QString& icon, const QList<QJsonObject>& items,
                                         bool desktop, std::function<void(const QJsonObject&)> onPick, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_items(items), m_onPick(std::move(onPick)) {
    setObjectName(QStringLiteral("chatItemPicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(12), px(10), px(12), px(12));
    column->setSpacing(0);
    if (!desktop) column->addWidget(chat_sheet::sheetHandle());
    auto* head = new QWidget();
    auto* hl = new QVBoxLayout(head);
    hl->setContentsMargins(px(8), 0, px(8), 0);
    hl->addWidget(chat_sheet::sheetTitle(title));
    column->addWidget(head);
    // Decided once, from the full list, so the field does not vanish when a query narrows the
    // rows.
    if (m_items.size() > kSearchAbove) {
        m_search = new AppSearchField(AppLang::t(QStringLiteral("Cerca...")), [this](const QString& text) { setQuery(text); });
        m_search->setObjectName(QStringLiteral("chatPickerSearch"));
        column->addWidget(m_search);
        column->addSpacing(px(8));
    }
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget();
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    scroll->setWidget(list);
    ui::clearScrollArea(scroll);
    scroll->setMinimumHeight(px(220));
    column->addWidget(scroll, 1);
    setMinimumWidth(px(320));
    // Comes last, because it fills m_rows, which must exist by then.
    rebuild();
}

void ChatItemPickerSheet::setQuery(const QString& text) {
    if (text == m_query) return;
    m_query = text;
    rebuild();
}

QList<QJsonObject> ChatItemPickerSheet::visibleItems() const {
    // Case and outer blanks do not count: the query " LEG " becomes "leg" and finds "Leg day" in a
    // title or a subtitle. A query of blanks only shows every item. Matches keep the order of
    // m_items.
    const QString q = m_query.trimmed().toLower();
    if (q.isEmpty()) return m_items;
    QList<QJsonObject> out;
    for (const QJsonObject& item : m_items)
        if (attachItemText(item, "title").toLower().contains(q) || attachItemText(item, "subtitle").toLower().contains(q))
            out.append(item);
    return out;
}

void ChatItemPickerSheet::rebuild() {
    // Deleting a layout item does not delete its widget, so the two are removed apart; the closing
    // stretch has no widget and only its item goes. deleteLater lets a row that is still handling
    // an event finish first.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const QList<QJsonObject> shown = visibleItems();
    if (shown.isEmpty()) {
        m_rows->addWidget(chat_sheet::emptyState(AppLang::t(QStringLiteral("Nessun risultato")), QStringLiteral("search")));
        return;
    }
    // Each callback copies its item, as the list it comes from is local and ends with this call.
    for (const QJsonObject& item : shown)
        m_rows->addWidget(pickerRow(item, m_icon, [this, item] {
            Haptics::light();
            if (m_onPick) m_onPick(item);
        }));
    // Takes the spare height, so that a few rows stay together at the top.
    m_rows->addStretch(1);
}

// --- opening them ------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> showAttachMenu(QWidget* context, AttachMenuSettings settings) {
    if (!context) co_return std::nullopt;
    QWidget* window = context->window();
    const bool wide = window && window->width() > px(900);
    if (wide) {
        // Built with an empty onPick: here a tile closes the sheet through OverlayRoute::pop,
        // which is given the tile itself, and that exists only once the menu is built. The loop
        // below then sets each tile's tap action.
        auto* menu = new AttachMenuSheet(settings, {});
        QPointer<AttachMenuSheet> guard(menu);
        // The tiles close the confined sheet with their key.
        for (QWidget* tile : menu->findChildren<QWidget*>(QStringLiteral("attachTile"))) {
            // The cast holds because the name "attachTile" is given only to AttachTile, which
            // derives from ChatTapBox; another kind of widget under that name would break it.
            auto* box = static_cast<ChatTapBox*>(tile);
            const QString key = tile->property("key").toString();
            box->setOnTap([box, key] {
                Haptics::light();
                OverlayRoute::pop(box, QVariant(key));
            });
        }
        const std::optional<QVariant> value = co_await chat_sheet::showConfinedSheet(context, menu, 480);
        if (!value || !value->canConvert<QString>()) co_return std::nullopt;
        co_return value->toString();
    }
    // Here the route is known when the sheet is built, so the usual onPick can pop it. Settings
    // and route are captured by value, so the closures hold their own copies.
    const std::function<QWidget*(const DialogRoute<QString>&)> build = [settings](const DialogRoute<QString>& route) {
        return new AttachMenuSheet(settings, [route](const QString& key) { route.pop(key); });
    };
    AppSheetOptions options;
    options.shapeRadius = 24;
    // Only the width is capped, at px(480); QWIDGETSIZE_MAX is Qt's own upper bound for a widget
    // and leaves the height free.
    options.constraints = QSize(px(480), QWIDGETSIZE_MAX);
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    co_return co_await showAppBottomSheet<QString>(context, build, background, options);
}

QCoro::Task<std::optional<QJsonObject>> showChatItemPicker(QWidget* context, QString title, QString icon,
                                                            QList<QJsonObject> items) {
    if (!context) co_return std::nullopt;
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.centerOnDesktop = true;
    options.shapeRadius = 24;
    SheetExtent extent;
    // The initial extent equals the maximum, so the sheet opens at its largest and can only become
    // smaller, down to 0.4.
    extent.initial = 0.7;
    extent.min = 0.4;
    extent.max = 0.7;
    options.extent = extent;
    // Asked once the options are filled in, so that the picker leaves out its handle by the same
    // options that showAppBottomSheet gets.
    const bool desktop = sheetShowsCentred(context, options);
    const std::function<QWidget*(const DialogRoute<QJsonObject>&)> build =
        [title, icon, items, desktop](const DialogRoute<QJsonObject>& route) {
            return new ChatItemPickerSheet(title, icon, items, desktop, [route](const QJsonObject& item) { route.pop(item); });
        };
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    co_return co_await showAppBottomSheet<QJsonObject>(context, build, background, options);
}
