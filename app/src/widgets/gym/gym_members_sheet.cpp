/*
 * Lists a gym's members in a bottom sheet, fetched page by page and painted row by row. load
 * appends a page to GymMembersModel, and maybeFetchMore, called by the scroll bar's signals and
 * after a page, starts the next load when the end is near. GymMemberRowDelegate draws a row from
 * its JSON; when an avatar finishes loading, the model marks the rows that use it for repainting.
 * m_loading, m_fetching, m_failed and m_hasMore steer both the fetching and what is visible, so
 * refreshShown has to follow a change to them. A click or Enter closes the sheet and opens the
 * member's own.
 */
#include "widgets/gym/gym_members_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "services/image_cache.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/shell/page_openers.h"
#include "widgets/focus_ring.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

using L1 = QLatin1StringView;

QString gymMemberText(const QJsonObject& o, const char* key) { return json::textOf(o.value(L1(key))); }

bool isFriend(const QJsonObject& m) { return gymMemberText(m, "friendship_status") == L1("friends"); }
// Just a JSON true counts as blocked; a missing field, 1 or "true" does not.
bool isBlocked(const QJsonObject& m) { return m.value(L1("is_blocked_by_me")) == QJsonValue(true); }

// The line under the name: "@username" when the row shows a name other than it.
QString usernameLine(const QJsonObject& m, const QString& shown) {
    const QString username = gymMemberText(m, "username").trimmed();
    // With the username "anna", a row shown as "Anna Rossi" gets "@anna", while a row already
    // shown as "anna" gets no second line.
    if (username.isEmpty() || username == shown) return {};
    return QLatin1Char('@') + username;
}

std::optional<QString> pictureOf(const QJsonObject& m) {
    const QString picture = gymMemberText(m, "profile_picture");
    if (picture.isEmpty()) return std::nullopt;
    return picture;
}

QColor blockedRed() { return QColor::fromRgba(0xFFEF4444); }

// Where the pieces of a row sit (view coordinates).
struct RowGeometry {
    QRectF avatar;
    QRectF arrow;
    QRectF see;
    double textLeft = 0;
    double textRight = 0;
    // Placed from both ends, with the text taking what is left. Unscaled, in a row 360 wide from
    // 0: avatar 6 to 50, text from 62; arrow 338 to 354; a "Vedi" 28 wide sits at 298 to 326, so
    // text ends at 286.
    explicit RowGeometry(const QRect& r) {
        const double d = pxF(44);
        // center() rounds to a whole pixel: in a row 61 high from 0 it gives 30, and the added
        // half makes 30.5, the true middle.
        avatar = QRectF(r.left() + pxF(6), r.center().y() + 0.5 - d / 2, d, d);
        const double a = pxF(16);
        // QRect::right() is the last pixel inside the row, so 1 is added to reach its edge.
        arrow = QRectF(r.right() + 1 - pxF(6) - a, r.center().y() + 0.5 - a / 2, a, a);
        // Must be the font paint draws "Vedi" with, or the reserved width won't fit the word. The
        // room is kept in rows without an id too, where the word isn't drawn.
        const QFontMetricsF seeMetrics(ui::TextStyle::of(13, 600).font());
        const double seeWidth = seeMetrics.horizontalAdvance(AppLang::t(QStringLiteral("Vedi")));
        see = QRectF(arrow.left() - pxF(12) - seeWidth, r.top(), seeWidth, r.height());
        textLeft = avatar.right() + pxF(12);
        textRight = see.left() - pxF(12);
    }
};

}  // namespace

// Takes the first that isn't blank: name, first and last name together, username, then "Utente".
// The outer trim covers a half-filled pair: "Anna" with no last name gives "Anna ", shown as
// "Anna".
QString gymMemberShownName(const QJsonObject& m) {
    QString name = gymMemberText(m, "name").trimmed();
    if (name.isEmpty())
        name = QString(gymMemberText(m, "first_name").trimmed() + QLatin1Char(' ') + gymMemberText(m, "last_name").trimmed())
                   .trimmed();
    if (name.isEmpty()) name = gymMemberText(m, "username").trimmed();
    if (name.isEmpty()) name = AppLang::t(QStringLiteral("Utente"));
    return name;
}

// --- model -----------------------------------------------------------------------------------

void GymMembersModel::append(const QList<QJsonObject>& rows) {
    // An empty page must stop here: it would announce a last row below the first, which Qt's
    // insert contract forbids.
    if (rows.isEmpty()) return;
    // The last row is inclusive: 50 rows added to 50 are announced as 50 to 99.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
}

QString GymMembersModel::displayText(const QJsonObject& row) const { return gymMemberShownName(row); }

// Gives screen readers what the delegate only paints, such as "Anna Rossi, Bloccato, Amici,
// @anna". Other roles and rows out of range go to the base class.
QVariant GymMembersModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::AccessibleTextRole || !index.isValid() || index.row() >= m_rows.size())
        return JsonRowListModel::data(index, role);
    const QJsonObject& m = m_rows.at(index.row());
    const QString name = gymMemberShownName(m);
    QStringList parts{name};
    if (isBlocked(m)) parts << AppLang::t(QStringLiteral("Bloccato"));
    if (isFriend(m)) parts << AppLang::t(QStringLiteral("Amici"));
    if (const QString user = usernameLine(m, name); !user.isEmpty()) parts << user;
    return parts.join(QStringLiteral(", "));
}

void GymMembersModel::pictureArrived(const QString& url) {
    for (int i = 0; i < m_rows.size(); ++i) {
        // Built with the same picture size as in paint; with another one the addresses might not
        // match and the row would keep its initial.
        const std::optional<QString> wanted = netImageUrlFor(pictureOf(m_rows.at(i)), NetImageSize::avatarSm);
        // The loop goes on after a match, as several rows can use the same picture.
        if (wanted == url) Q_EMIT dataChanged(index(i), index(i));
    }
}

// --- delegate --------------------------------------------------------------------------------

QSize GymMemberRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), px(kRowHeight)};
}

void GymMemberRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The whole member travels through RowRole, so painting needs no access to the model's own
    // type.
    const QJsonObject m = index.data(JsonRowListModel::RowRole).toJsonObject();
    const QRect r = option.rect;
    const RowGeometry g(r);
    const QString name = gymMemberShownName(m);
    // The view hands the same painter to other rows, so fonts, pens and hints set here are undone
    // by the restore at the end. An early return in between would leak them.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    // openRow ignores a row without an id, so such a row gets no hover, "Vedi" or arrow.
    const bool hasId = !gymMemberText(m, "id").isEmpty();
    if (hasId && (option.state & QStyle::State_MouseOver)) {
        QPainterPath hover;
        hover.addRoundedRect(QRectF(r).adjusted(0, pxF(2), 0, -pxF(2)), pxF(12), pxF(12));
        p->fillPath(hover, ClientColors::fg(0.04));
    }

    // The avatar: the picture, else the initial on a tint of the accent.
    const std::optional<QImage> picture = m_pictures.picture(pictureOf(m), NetImageSize::avatarSm, 44);
    if (picture && !picture->isNull()) {
        paintCircleCover(*p, g.avatar, *picture);
    } else {
        QPainterPath disc;
        disc.addEllipse(g.avatar);
        p->fillPath(disc, colors::withAlpha(AppColors::primary(), 0.15));
        p->setFont(ui::TextStyle::of(16, 700).font());
        p->setPen(AppColors::primary());
        p->drawText(g.avatar, Qt::AlignCenter, name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper());
    }

    // The name (with "Bloccato" after it) and, under it, "Amici" and the username.
    const QFont nameFont = ui::TextStyle::of(14.5, 600).font();
    const QFont smallFont = ui::TextStyle::of(12, 600).font();
    const QFont userFont = ui::TextStyle::of(12, 400).font();
    const QFont badgeFont = ui::TextStyle::of(10.5, 700).font();
    const QFontMetricsF nameMetrics(nameFont), smallMetrics(smallFont), badgeMetrics(badgeFont);
    const bool friendLine = isFriend(m);
    const QString user = usernameLine(m, name);
    const bool second = friendLine || !user.isEmpty();
    const double lineGap = pxF(2);
    // One or two lines are centred as a block. With a name 18 high, a second line of 15 and a gap
    // of 2, the block is 35; around a middle of 30.5 it starts at 13 and the second line at 33.
    const double blockHeight = nameMetrics.height() + (second ? lineGap + smallMetrics.height() : 0);
    double y = r.center().y() + 0.5 - blockHeight / 2;
    // Held at zero so that a very narrow row doesn't give the boxes a negative width.
    const double width = std::max(0.0, g.textRight - g.textLeft);
    QString badge;
    double badgeWidth = 0;
    if (isBlocked(m)) {
        badge = AppLang::t(QStringLiteral("Bloccato"));
        badgeWidth = badgeMetrics.horizontalAdvance(badge) + pxF(12);
    }
    // The badge gets its width first and the name is shortened to fit the rest: of 224, a badge of
    // 60 and its gap of 6 leave 158.
    const double nameRoom = std::max(0.0, width - (badge.isEmpty() ? 0 : badgeWidth + pxF(6)));
    const QString shownName = nameMetrics.elidedText(name, Qt::ElideRight, nameRoom);
    p->setFont(nameFont);
    p->setPen(ClientColors::textPrimary());
    const QRectF nameBox(g.textLeft, y, nameRoom, nameMetrics.height());
    p->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, shownName);
    if (!badge.isEmpty()) {
        // Measured from the shortened name as drawn, not from its box, so the pill follows a short
        // name closely and still fits after a long one.
        const double left = g.textLeft + nameMetrics.horizontalAdvance(shownName) + pxF(6);
        const double h = badgeMetrics.height() + pxF(2);
        const QRectF pill(left, nameBox.center().y() - h / 2, badgeWidth, h);
        QPainterPath path;
        path.addRoundedRect(pill, pxF(6), pxF(6));
        p->fillPath(path, colors::withAlpha(blockedRed(), 0.14));
        p->setFont(badgeFont);
        p->setPen(blockedRed());
        p->drawText(pill, Qt::AlignCenter, badge);
    }
    if (second) {
        y += nameMetrics.height() + lineGap;
        // Moves right past the icon and "Amici" when they are drawn, so the username starts after
        // them or, without them, at the text edge.
        double left = g.textLeft;
        if (friendLine) {
            const QColor green = ClientColors::success();
            const double icon = pxF(13);
            paintGlyph(*p, QRectF(left, y + (smallMetrics.height() - icon) / 2, icon, icon), AppIcons::users, green);
            left += icon + pxF(4);
            const QString friends = AppLang::t(QStringLiteral("Amici"));
            p->setFont(smallFont);
            p->setPen(green);
            p->drawText(QRectF(left, y, std::max(0.0, g.textRight - left), smallMetrics.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, friends);
            left += smallMetrics.horizontalAdvance(friends) + pxF(8);
        }
        // With no room left the username is dropped, which also keeps the box below at a positive
        // width.
        if (!user.isEmpty() && left < g.textRight) {
            const QFontMetricsF userMetrics(userFont);
            p->setFont(userFont);
            p->setPen(ClientColors::textTertiary());
            // Uses the height of the "Amici" font, so both texts share one middle line.
            p->drawText(QRectF(left, y, g.textRight - left, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        userMetrics.elidedText(user, Qt::ElideRight, g.textRight - left));
        }
    }

    // "Vedi" and the arrow, on a row that opens.
    if (hasId) {
        p->setFont(ui::TextStyle::of(13, 600).font());
        p->setPen(AppColors::primary());
        p->drawText(g.see, Qt::AlignLeft | Qt::AlignVCenter, AppLang::t(QStringLiteral("Vedi")));
        paintGlyph(*p, g.arrow, AppIcons::arrowForward, ClientColors::textTertiary());
    }
    // The row Enter opens, while the keyboard works the list.
    if ((option.state & QStyle::State_HasFocus) && focus_ring::visible(option.widget))
        focus_ring::paint(*p, QRectF(r).adjusted(pxF(1), pxF(2), -pxF(1), -pxF(2)), pxF(12));
    p->restore();
}

// --- sheet -----------------------------------------------------------------------------------

GymMembersContent::GymMembersContent(core::ProviderContainer& container, QWidget* outer, std::optional<QString> gymId,
                                     QString gymName, QWidget* parent)
    : QWidget(parent), m_container(container), m_outer(outer), m_gymId(std::move(gymId)) {
    setObjectName(QStringLiteral("gymMembersSheet"));
    setProperty("surfaceName", QStringLiteral("GymMembersSheet"));
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 20, 10, 20, 0);
    column->setSpacing(0);
    column->addWidget(chat_sheet::sheetHandle());
    QWidget* title = chat_sheet::sheetTitle(titleFor(gymName));
    title->setObjectName(QStringLiteral("gymMembersTitle"));
    column->addWidget(title);

    auto* loading = new QWidget();
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->setContentsMargins(0, px(40), 0, 0);
    auto* spinner = new KitSpinner(28, AppColors::primary(), 3);
    spinner->setObjectName(QStringLiteral("gymMembersLoading"));
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    QWidget* empty = chat_sheet::emptyState(AppLang::t(QStringLiteral("Nessun membro trovato")), QStringLiteral("people"));
    empty->setObjectName(QStringLiteral("gymMembersEmpty"));

    m_model = new GymMembersModel(this);
    m_view = paintedRowListView(QStringLiteral("gymMembersList"), m_model, new GymMemberRowDelegate(this));
    m_view->setAccessibleName(AppLang::t(QStringLiteral("Membri")));
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->viewport()->setCursor(Qt::PointingHandCursor);
    // Both are watched because focus and key events go to the view, while mouse presses go to its
    // viewport.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_body = new RowListBody(loading, empty, m_view);
    column->addWidget(m_body, 1);

    // Under the list: a small spinner while a later page comes, "Riprova" after one failed.
    m_more = new KitSpinner(18, AppColors::primary(), 2);
    m_more->setObjectName(QStringLiteral("gymMembersMore"));
    column->addWidget(m_more, 0, Qt::AlignHCenter);
    QPointer<GymMembersContent> self(this);
    auto* retry = new AppActionButton(AppLang::t(QStringLiteral("Riprova")), [self] {
        // Passing true gets past the stop that a failed page sets in maybeFetchMore.
        if (self) self->maybeFetchMore(true);
    });
    retry->setObjectName(QStringLiteral("gymMembersRetry"));
    m_retry = retry;
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addSpacing(px(8));

    connect(m_view, &QListView::clicked, this, [self](const QModelIndex& index) {
        if (self) self->openRow(index);
    });
    QScrollBar* bar = m_view->verticalScrollBar();
    // Scrolling counts as a new try, so coming near the end again after a failure asks once more
    // without the button.
    connect(bar, &QScrollBar::valueChanged, this, [self] {
        if (self) self->maybeFetchMore(true);
    });
    // The range changes with new rows or a new size, without a wish of the user's, so it must not
    // repeat a failed page.
    connect(bar, &QScrollBar::rangeChanged, this, [self] {
        if (self) self->maybeFetchMore(false);
    });
    // The cache is shared, so this hears about images from elsewhere too; pictureArrived sorts out
    // which rows, if any, are meant.
    connect(&NetImage::cache(), &ImageCache::loadFinished, this, [self](const QString& url, bool ok, int) {
        if (self && ok) self->m_model->pictureArrived(url);
    });
    refreshShown();
    // A QCoro task runs at once up to its first real wait, so load already uses the model and
    // widgets inside this call.
    platform::runDetached(load());
}

QAbstractScrollArea* GymMembersContent::scroll() const { return m_view; }

const QList<QJsonObject>& GymMembersContent::members() const { return m_model->rows(); }

// Searches just the rows loaded so far; a member on a later page gives an invalid index.
QModelIndex GymMembersContent::indexOf(const QString& id) const {
    const QList<QJsonObject>& rows = m_model->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (gymMemberText(rows.at(i), "id") == id) return m_model->index(i);
    return {};
}

QString GymMembersContent::titleFor(const QString& gymName) {
    if (gymName.isEmpty()) return AppLang::t(QStringLiteral("Membri Palestra"));
    return AppLang::tArgs(QStringLiteral("Membri · {g}"), {{QStringLiteral("g"), gymName}});
}

// Fetches one page and appends it. m_fetching admits one request at a time, which keeps two loads
// from asking for the same offset, and m_hasMore ends the paging for good.
QCoro::Task<void> GymMembersContent::load() {
    if (m_fetching || !m_hasMore) co_return;
    QPointer<GymMembersContent> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // Remembered before the await because m_loading tells the first page from later ones, and a
    // failure is handled differently for each.
    const bool first = m_loading;
    const int offset = int(m_model->rows().size());
    m_fetching = true;
    m_failed = false;
    refreshShown();
    QJsonArray page;
    bool failed = false;
    try {
        page = co_await service->getGymMembersPage(m_gymId, offset, kPageSize);
    } catch (...) {
        failed = true;
    }
    // The sheet may have been closed during the request; from here on members are used directly,
    // with no further await.
    if (!self) co_return;
    m_fetching = false;
    if (failed) {
        // A first page that fails reads as an empty gym; a later one offers "Riprova".
        if (first) m_hasMore = false;
        else m_failed = true;
    } else {
        // Shorter than asked for: the last page. Longer: a backend that does not page sent them all.
        m_hasMore = page.size() == kPageSize;
        QList<QJsonObject> fresh;
        fresh.reserve(page.size());
        for (const QJsonValue& v : page) {
            if (!v.isObject()) continue;
            const QJsonObject member = v.toObject();
            const QString id = gymMemberText(member, "id");
            // A member without an id can't be checked for repeats, so it is kept as a row that
            // doesn't open.
            if (!id.isEmpty()) {
                if (m_seenIds.contains(id)) continue;  // a member moved across pages
                m_seenIds.insert(id);
            }
            fresh.append(member);
        }
        m_model->append(fresh);
    }
    // Lowered after the rows are in, so that refreshShown goes straight from the spinner to the
    // list, or to the empty text.
    m_loading = false;
    refreshShown();
    // A list still shorter than its view, or ending within a screen: the next page.
    if (!failed) maybeFetchMore(false);
}

// Turns the flags into what is visible. The big spinner belongs to the first page; for later ones
// the small spinner needs m_fetching and the button needs it off, so the two don't show together.
void GymMembersContent::refreshShown() {
    m_body->showFor(m_loading, m_model->rowCount() == 0);
    m_more->setVisible(!m_loading && m_fetching);
    m_retry->setVisible(!m_loading && !m_fetching && m_failed && m_hasMore);
    Q_EMIT shownChanged();
}

// Starts the next page if the list's end is close. retry tells whether a page that failed may be
// asked for again.
void GymMembersContent::maybeFetchMore(bool retry) {
    if (m_loading || m_fetching || !m_hasMore || m_model->rowCount() == 0) return;
    if (m_failed && !retry) return;  // no request loop after a failed page
    const QScrollBar* bar = m_view->verticalScrollBar();
    // A list that fits its view can't be scrolled, so no scroll would ever ask for more; it has to
    // count as being at the end.
    const bool shortList = bar->maximum() <= 0;
    // Begins one view height early: with a maximum of 2000 and a viewport 600 high, 1399 is still
    // too far up and 1400 loads.
    if (!shortList && bar->value() < bar->maximum() - m_view->viewport()->height()) return;
    platform::runDetached(load());
}

// Keeps the focus ring to keyboard use and makes Enter open the current row. Events it doesn't
// consume go on to the view, so the arrow keys still move the row.
bool GymMembersContent::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress) {
        focus_ring::noteKeyboard(m_view, false);
        m_view->viewport()->update();
    }
    if (watched == m_view && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        auto* e = static_cast<QFocusEvent*>(event);
        focus_ring::noteFocus(m_view, e);
        // Reached from the keyboard: a row is current, the first when none is.
        if (e->gotFocus() && e->reason() != Qt::MouseFocusReason && !m_view->currentIndex().isValid() &&
            m_model->rowCount() > 0)
            m_view->setCurrentIndex(m_model->index(0));
        m_view->viewport()->update();
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        // A key pressed after a click brings the ring back, though the focus itself hasn't
        // changed.
        if (!focus_ring::visible(m_view)) {
            focus_ring::noteKeyboard(m_view, true);
            m_view->viewport()->update();
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            openRow(m_view->currentIndex());
            // Consumed, so the list view doesn't also act on Enter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Shared by click and Enter. Without a current row the index is invalid, and a row number out of
// range yields an empty object; both end with nothing opened.
void GymMembersContent::openRow(const QModelIndex& index) {
    if (!index.isValid()) return;
    const QString id = gymMemberText(m_model->rows().value(index.row()), "id");
    if (!id.isEmpty()) openMember(id);
}

void GymMembersContent::openMember(const QString& id) {
    // Taken before the pop, which can end this sheet; after it just these locals and id are used.
    // The member's sheet opens on the outer widget for the same reason, if that still exists.
    QPointer<QWidget> outer = m_outer;
    core::ProviderContainer* c = &m_container;
    OverlayRoute::pop(this);
    if (outer) platform::runDetached(community_open::openMemberSheet(outer, *c, id));
}

// Ends when the sheet is closed; its bool result is not used. The id and name come by value
// because the coroutine outlives the caller's expression, and the container must outlive the
// sheet.
QCoro::Task<void> showGymMembersSheet(QWidget* context, core::ProviderContainer& container, std::optional<QString> gymId,
                                      QString gymName) {
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    QPointer<QWidget> outer(context);
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, outer, gymId, gymName](const DialogRoute<bool>&) -> QWidget* {
        return new GymMembersContent(*c, outer, gymId, gymName);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.extent = SheetExtent{0.7, 0.4, 0.9};
    co_await showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
}
