/*
 * Shows clients as a painted list in two forms, compact rows or cards, and reports the id of an
 * opened client through onTap. The model holds the clients' JSON and the selected id; the delegate
 * reads both straight from it, not through roles. Avatars are painted from the image cache alone:
 * a missing picture shows as an initial on a colour while the delegate starts its load, and the
 * view repaints once a load succeeds. The selection is kept as an id and not as a row, so it
 * survives a new list of clients.
 */
#include "screens/nutritionist/nutritionist_client_list.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "screens/nutritionist/nutritionist_dashboard_rules.h"
#include "services/image_cache.h"
#include "utils/client_avatar_color.h"
#include "widgets/focus_ring.h"
#include "widgets/layout.h"
#include "widgets/painted_list_setup.h"
#include "widgets/initial_avatar.h"
#include "widgets/network_image.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>

namespace {

QFont nutriListFont(double size, int weight) { return ui::TextStyle::of(size, weight).font(); }

// Text too long for the box ends in an ellipsis; it is measured with the font it is drawn in, or
// the cut would fall in the wrong place.
void nutriListText(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& color) {
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()));
}

QColor nutriDotColor(const QJsonObject& client) {
    switch (nutri_dash::statusOf(client.value(QLatin1String("status")))) {
    case nutri_dash::ClientStatus::active: return ClientColors::success();
    case nutri_dash::ClientStatus::atRisk: return ClientColors::danger();
    case nutri_dash::ClientStatus::neutral: break;
    }
    return ClientColors::textSecondary();
}

// The seed of a listed client's avatar colour: its id, else its name.
QString nutriListSeed(const QJsonObject& c) {
    const QString id = c.value(QLatin1String("id")).toString();
    return id.isEmpty() ? c.value(QLatin1String("name")).toString() : id;
}

// A null target counts as missing, but a target of 0 counts as there.
bool nutriHasDietLine(const QJsonObject& c) {
    const QJsonValue v = c.value(QLatin1String("calories_target"));
    return !v.isUndefined() && !v.isNull();
}

// The cache's address of a picture shown as an avatar.
std::optional<QString> nutriAvatarUrl(const std::optional<QString>& picture) { return netImageUrlFor(picture, NetImageSize::avatarSm); }

}  // namespace

// Never waits for a picture: what the cache does not hold now is painted as the initial. The
// painter's state is saved and restored, so callers can go on with their own settings.
void paintNutriAvatar(QPainter& p, const QRectF& box, const QString& seed, const QString& name, const std::optional<QString>& picture,
                      double radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    const std::optional<QString> url = nutriAvatarUrl(picture);
    const std::optional<QImage> image = url ? ImageCache::instance().image(*url) : std::nullopt;
    if (image && !image->isNull()) {
        p.setClipPath(clip);
        // The picture covers the box and keeps its proportions: 200 by 100 in a box of 36 becomes
        // 72 by 36, and the clip cuts 18 from each side.
        const QSizeF scaled = QSizeF(image->size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
        p.drawImage(target, *image);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(clientAvatarColor(seed));
        p.drawPath(clip);
        // Dividing by px(1) brings the box height back to the units that font sizes are given in:
        // a box 36 high with px(1) of 1 gives 15.84.
        p.setFont(nutriListFont(box.height() / px(1) * 0.44, 800));
        p.setPen(QColor(Qt::white));
        p.drawText(box, Qt::AlignCenter, nameInitial(name));
    }
    p.restore();
}

// ---- Model ----

NutriClientListModel::NutriClientListModel(QObject* parent) : QAbstractListModel(parent) {}

// A reset makes attached views drop their current row, and the list view answers it by fitting its
// height again. The selected id is left as it is, even if the new list does not hold it.
void NutriClientListModel::setClients(QList<QJsonObject> clients) {
    beginResetModel();
    m_clients = std::move(clients);
    endResetModel();
}

// Only the row losing the selection and the row gaining it are repainted. An id that is not listed
// is kept as well; its row is -1 and is skipped below.
void NutriClientListModel::setSelectedId(const std::optional<QString>& id) {
    if (id == m_selectedId) return;
    const int before = m_selectedId ? rowOf(*m_selectedId) : -1;
    m_selectedId = id;
    const int after = m_selectedId ? rowOf(*m_selectedId) : -1;
    for (int row : {before, after})
        if (row >= 0) Q_EMIT dataChanged(index(row), index(row));
}

// A linear search by id; the first match wins, and -1 means not listed.
int NutriClientListModel::rowOf(const QString& id) const {
    for (int i = 0; i < m_clients.size(); ++i)
        if (m_clients.at(i).value(QLatin1String("id")).toString() == id) return i;
    return -1;
}

// A flat list: rows have no children, so a valid parent gives 0.
int NutriClientListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_clients.size()); }

QVariant NutriClientListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_clients.size()) return {};
    // The delegate does not use these roles, but QListView's search by typed letters reads the
    // display text, and screen readers take the accessible one.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return m_clients.at(index.row()).value(QLatin1String("name")).toString();
    return {};
}

// ---- Delegate ----

NutriClientDelegate::NutriClientDelegate(const NutriClientListModel* model, bool cards, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_cards(cards) {}

// The second number is the gap below the row. paint() takes the same 6 or 2 off the box again, so
// both places must change together.
int NutriClientDelegate::rowHeight(bool cards) { return cards ? 64 + 6 : 46 + 2; }

QSize NutriClientDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), px(rowHeight(m_cards)));
}

void NutriClientDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= m_model->rowCount()) return;
    const QJsonObject& c = m_model->clientAt(index.row());
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QRectF box = QRectF(option.rect);
    box.setHeight(box.height() - px(m_cards ? 6 : 2));
    const QString id = c.value(QLatin1String("id")).toString();
    const QString name = c.value(QLatin1String("name")).toString();
    const std::optional<QString> picture = nutri_dash::picUrl(c.value(QLatin1String("profile_picture")));
    const double pad = px(m_cards ? 14 : 10);
    const double av = px(m_cards ? 36 : 26);
    // An invalid colour means no background is drawn. Cards have one fixed fill; in rows the
    // selection wins over the hover.
    QColor fill;
    if (m_cards) {
        fill = ClientColors::fg(0.04);
    } else if (m_model->selectedId() && *m_model->selectedId() == id) {
        fill = AppColors::primary();
        fill.setAlphaF(0.10);
    } else if (option.state & QStyle::State_MouseOver) {
        fill = ClientColors::fg(0.03);
    }
    if (fill.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, px(m_cards ? 16 : 8), px(m_cards ? 16 : 8));
    }
    const QRectF avatar(box.left() + pad, box.center().y() - av / 2, av, av);
    paintNutriAvatar(p, avatar, nutriListSeed(c), name, picture, px(m_cards ? 10 : 7));
    const double dot = px(m_cards ? 6 : 7);
    // The dot is placed from the right edge and the texts get what is left. On a card 300 wide
    // with a scale of 1, the avatar covers 14 to 50, the dot 280 to 286, and the text runs from 62
    // to 270.
    const QRectF dotBox(box.right() - pad - dot, box.center().y() - dot / 2, dot, dot);
    p.setPen(Qt::NoPen);
    p.setBrush(nutriDotColor(c));
    p.drawEllipse(dotBox);
    const double left = avatar.right() + px(m_cards ? 12 : 10);
    const double right = dotBox.left() - px(10);
    const double lineH = px(m_cards ? 19 : 17);
    // The two lines meet at the middle of the box: the name ends there and the second line starts
    // one unit below.
    const QRectF first(left, box.center().y() - lineH, right - left, lineH);
    const QRectF second(left, box.center().y() + px(1), right - left, lineH);
    nutriListText(p, first, name.isEmpty() ? QStringLiteral("?") : name, nutriListFont(m_cards ? 14 : 13, m_cards ? 700 : 600),
                  ClientColors::textPrimary());
    nutriListText(p, second, nutri_dash::clientMeta(c), nutriListFont(m_cards ? 12 : 11.5, 500),
                  ClientColors::fg(nutriHasDietLine(c) ? 0.6 : 0.4));
    // Restored before the focus ring, which is therefore painted with the painter's incoming state
    // and not with the row's pen and brush.
    p.restore();
    // The keyboard's row.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        view && index == view->currentIndex() && focus_ring::visible(view))
        focus_ring::paint(p, box, px(m_cards ? 16 : 8));
    // A picture not in the cache yet: loaded once, the list repaints when it arrives.
    if (const std::optional<QString> url = nutriAvatarUrl(picture); url && !ImageCache::instance().contains(*url)) {
        // One set for every list painted here. An address stays in it, so repaints do not ask for
        // the same picture twice.
        static QSet<QString> asked;
        if (!asked.contains(*url)) {
            // Noted before the load starts, because the row may well be painted again while it is
            // still running.
            asked.insert(*url);
            // The address is a parameter and not a capture: parameters are copied into the
            // coroutine's frame, while captures would die with this temporary lambda at the end of
            // the statement. The load goes on although the returned task is dropped.
            [](QString u) -> QCoro::Task<void> { co_await ImageCache::instance().load(u); }(*url);
        }
    }
}

// ---- View ----

NutriClientListView::NutriClientListView(bool cards, QWidget* parent)
    : QListView(parent), m_model(new NutriClientListModel(this)), m_cards(cards) {
    setObjectName(cards ? QStringLiteral("nutriClientCards") : QStringLiteral("nutriClientRows"));
    setModel(m_model);
    setItemDelegate(new NutriClientDelegate(m_model, cards, this));
    setUpPaintedList(this);
    // Tab reaches it (a click opens a client without taking the focus), the
    // open client's row current, else the first; the arrows move, Return,
    // Enter and Space open (the delegate draws the ring).
    setAccessibleName(QStringLiteral("Clienti"));
    painted_list::RowOpening opening;
    opening.open = [this](const QModelIndex& index) {
        // onTap is looked up when a row is opened, so it may be set after the view is built, or
        // not at all.
        if (index.row() < m_model->rowCount() && onTap) onTap(m_model->clientAt(index.row()).value(QLatin1String("id")).toString());
    };
    opening.delegatePaintsRing = true;
    opening.firstCurrent = [this] {
        const int selected = m_model->selectedId() ? m_model->rowOf(*m_model->selectedId()) : -1;
        return selected >= 0 ? m_model->index(selected) : QModelIndex();
    };
    painted_list::openRows(this, std::move(opening));
    // The finished address is not compared with the rows: any successful load repaints the visible
    // part. A failed one changes nothing on screen.
    connect(&ImageCache::instance(), &ImageCache::loadFinished, this, [this](const QString&, bool ok, int) {
        if (ok) viewport()->update();
    });
    // Connected after setModel, so it runs after the view's own handling of the reset, which
    // clears the current row; the other way round, the row set here would be lost.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        fit();
        // The list drawn again under the keyboard: it stays on the open client.
        if (hasFocus() && m_model->selectedId())
            if (const int row = m_model->rowOf(*m_model->selectedId()); row >= 0) setCurrentIndex(m_model->index(row));
    });
}

// A list that fits its content is as tall as all its rows, so it needs no scroll bar of its own.
void NutriClientListView::setFitsContent(bool fits) {
    m_fits = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fit();
}

void NutriClientListView::fit() {
    if (!m_fits) return;
    // One row is scaled first and then multiplied, just as sizeHint scales each row, so rounding
    // cannot make the sum differ from the rows. Five cards at a scale of 1 give 350; no clients
    // give 0.
    setFixedHeight(px(NutriClientDelegate::rowHeight(m_cards)) * m_model->rowCount());
}

// In the viewport's coordinates, and empty for a client that is not listed.
QRect NutriClientListView::rowRect(const QString& clientId) const {
    const int row = m_model->rowOf(clientId);
    if (row < 0) return {};
    return visualRect(m_model->index(row));
}

// The row under the pointer at release is the one opened; empty space and other buttons open
// nothing. onTap comes last, when the base class has finished with the event.
void NutriClientListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && onTap) onTap(m_model->clientAt(at.row()).value(QLatin1String("id")).toString());
}

void NutriClientListView::keyPressEvent(QKeyEvent* event) {
    // The arrows, Home, End and the pages move the current row; typed letters find a name.
    QListView::keyPressEvent(event);
    // Whether the ring shows depends on focus_ring::visible as well as on the current row, so the
    // rows are repainted even when the key moved nothing.
    viewport()->update();
}
