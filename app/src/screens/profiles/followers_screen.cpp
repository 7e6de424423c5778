/*
 * Shows who follows a profile and whom it follows, as two searchable lists behind a pair of tabs.
 * A list reads its pages from ClientService with a cursor, keeps the rows it has received in
 * m_items, and copies the ones matching the search into a FollowUsersModel that the delegate
 * paints by hand. Scrolling, layout changes and typing lead to maybeLoadMore, which decides
 * whether loadMore may run; a refresh raises m_generation so that answers to older requests are
 * dropped. Taps are resolved from the mouse position, since the row's button is painted and is not
 * a widget. The new follow state comes back through followChangeProvider, which both lists listen
 * to.
 */
#include "screens/profiles/followers_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "providers/follow_providers.h"
#include "screens/profiles/user_profile_screen.h"
#include "services/client_service.h"
#include "services/image_cache.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/painted_list_setup.h"
#include "widgets/plan_widgets.h"
#include "widgets/profile_tab_strip.h"
#include "widgets/search_field.h"
#include "widgets/wheel_pull_refresh.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

inline QLatin1StringView flL1(const char* s) { return QLatin1StringView(s); }

// Reads a field as text whether the JSON holds a string or a number. A missing key, null, boolean,
// array or object gives an empty string, so callers test isEmpty() instead of the JSON type.
QString flText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(flL1(key));
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble());
    return {};
}

// The page size and how near the end the next page is asked for.
constexpr int kFollowPageNearEndPx = 400;
// These sizes are logical pixels and go through px() where they are used. The row height must
// leave room for the 56 px avatar and for three text lines of 18 px.
constexpr int kFollowRowHeight = 72;
constexpr int kFollowFooterHeight = 56;
// Compared with a strict greater-than: a window of exactly 1024 still gets the narrow layout, 1025
// the wide one.
constexpr int kFollowWideFrom = 1024;

// The text is measured with the same font it is drawn with, so the ellipsis falls inside the box.
void flElided(QPainter& p, const QRectF& box, const QString& text, const ui::TextStyle& style) {
    const QFont font = style.font();
    p.setFont(font);
    p.setPen(style.color);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(text, Qt::ElideRight, int(box.width())));
}

}  // namespace

namespace follow_lists {

// Filters without regard to case, on username or name, and keeps the order of the input. A query
// of blanks counts as no query and returns every user; " AN " becomes "an" and matches "Gianna".
QList<QJsonObject> visibleUsers(const QList<QJsonObject>& users, const QString& query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return users;
    QList<QJsonObject> out;
    for (const QJsonObject& u : users)
        if (flText(u, "username").toLower().contains(q) || flText(u, "name").toLower().contains(q)) out.append(u);
    return out;
}

}  // namespace follow_lists

// ---- Model ----

FollowUsersModel::FollowUsersModel(QObject* parent) : QAbstractListModel(parent) {}

// Replaces the rows with a full model reset, which also makes the view forget its scroll position;
// FollowList::show puts that back. The busy ids are left alone, so a row whose request is still
// running stays dimmed across the reset.
void FollowUsersModel::setUsers(QList<QJsonObject> users, bool footer) {
    beginResetModel();
    m_users = std::move(users);
    m_footer = footer;
    endResetModel();
}

// The busy state is held by user id and not by row, because rows move when the list is filtered or
// grows. An id without a row at the moment is still recorded and takes effect once its row is
// there.
void FollowUsersModel::setBusy(const QString& id, bool busy) {
    if (busy) {
        m_busy.insert(id);
    } else {
        m_busy.remove(id);
    }
    for (int i = 0; i < m_users.size(); ++i)
        if (flText(m_users.at(i), "id") == id) Q_EMIT dataChanged(index(i), index(i));
}

// A flat list has no children, hence 0 below a valid parent. With 20 users and a footer the count
// is 21, and row 20 is the footer; the delegate and activateAt recognise it by its row being equal
// to the number of users.
int FollowUsersModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_users.size()) + (m_footer ? 1 : 0);
}

// The footer has a valid index but no user behind it, so it must be turned away before m_users is
// read.
QVariant FollowUsersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_users.size()) return {};
    const QJsonObject& u = m_users.at(index.row());
    if (role == Qt::DisplayRole) return flText(u, "username");
    if (role == Qt::UserRole) return flText(u, "id");
    return {};
}

// ---- Delegate ----

FollowUserDelegate::FollowUserDelegate(const FollowUsersModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

QSize FollowUserDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const bool footer = index.row() >= m_model->users().size();
    return {px(320), px(footer ? kFollowFooterHeight : kFollowRowHeight)};
}

// The single source of the button's place: paint draws it here and activateAt tests taps against
// it, so the two can't drift apart. QRect::right() is the last pixel inside the row, hence the +
// 1. At scale 1, a row from x 0 with width 400 has right() 399, so the button starts at 280 and
// covers 280 to 383, leaving 16 px to the edge.
QRect FollowUserDelegate::buttonRect(const QRect& row) {
    return QRect(row.right() - px(16) - px(104) + 1, row.center().y() - px(17), px(104), px(34));
}

// Takes the user straight from the model's list instead of through data(), which offers just the
// username and id. The painter's state is saved on entry, so both ways out have to restore it.
void FollowUserDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect box = option.rect;
    if (index.row() >= m_model->users().size()) {
        // The footer: a spinner-like ring while more pages are expected.
        const QRectF ring(box.center().x() - pxF(10), box.center().y() - pxF(10), pxF(20), pxF(20));
        p.setPen(QPen(AppColors::primary(), pxF(2.5), Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree and a negative span runs clockwise: the arc starts
        // at the top, covers three quarters and leaves the upper left quarter open.
        p.drawArc(ring, 90 * 16, -270 * 16);
        p.restore();
        return;
    }
    const QJsonObject& u = m_model->users().at(index.row());
    if (option.state & QStyle::State_MouseOver) p.fillRect(box, ClientColors::fg(0.03));
    const QString username = flText(u, "username");
    // A user without a name falls back to the username; the comparison further down then leaves
    // the second line out, so the same text isn't shown twice.
    const QString name = flText(u, "name").isEmpty() ? username : flText(u, "name");
    const QString bio = flText(u, "bio").trimmed();
    // Avatar: the picture from the cache, else the first letter.
    const QRectF avatar(box.left() + px(16), box.center().y() - pxF(28), pxF(56), pxF(56));
    const QString picture = flText(u, "profile_picture");
    const std::optional<QString> url = netImageUrlFor(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), NetImageSize::avatarSm);
    // Only looks in the cache, since painting can't wait for a download. A miss falls through to
    // the letter, and the picture appears on a later repaint.
    const std::optional<QImage> image = url ? ImageCache::instance().image(*url) : std::nullopt;
    QPainterPath circle;
    circle.addEllipse(avatar);
    if (image) {
        p.save();
        p.setClipPath(circle);
        // Scaled to device pixels so that it stays sharp on dense screens, and expanded so that it
        // covers the circle whatever its proportions. The source rectangle below then cuts out the
        // middle: at ratio 1.5 the 56 px avatar needs 84 pixels, a 200x100 picture becomes 168x84,
        // and the cut starts at x = (168 - 84) / 2 = 42.
        const QImage scaled = image->scaled(avatar.size().toSize() * p.device()->devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                            Qt::SmoothTransformation);
        p.drawImage(avatar, scaled, QRectF(QPointF((scaled.width() - avatar.width() * p.device()->devicePixelRatioF()) / 2,
                                                   (scaled.height() - avatar.height() * p.device()->devicePixelRatioF()) / 2),
                                           avatar.size() * p.device()->devicePixelRatioF()));
        p.restore();
    } else {
        QColor fill = AppColors::primary();
        fill.setAlphaF(0.15f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(avatar);
        p.setPen(AppColors::primary());
        p.setFont(ui::TextStyle::of(20, 800).font());
        p.drawText(avatar, Qt::AlignCenter, username.isEmpty() ? QStringLiteral("?") : username.left(1).toUpper());
        if (url && !ImageCache::instance().contains(*url)) {
            // Painting happens many times for the same row, so the set, shared by all delegates,
            // lets each address be requested from here only once. It is filled before the load
            // starts, so a repaint in the meantime doesn't ask again.
            static QSet<QString> asked;
            if (!asked.contains(*url)) {
                asked.insert(*url);
                // The address is passed as a parameter because a coroutine keeps its parameters in
                // its own frame. A capture would live in the lambda object, which is gone at the
                // end of this statement while the load may still be running.
                [](QString u2) -> QCoro::Task<void> { co_await ImageCache::instance().load(u2); }(*url);
            }
        }
    }
    const bool self = u.value(flL1("is_self")).toBool(false);
    const QRect button = buttonRect(box);
    const double left = avatar.right() + px(14);
    // The profile's own row has no button, so its text may run up to the row's margin.
    const double right = (self ? box.right() - px(16) : button.left() - px(12));
    QStringList lines{username};
    if (name != username) lines.append(name);
    if (!bio.isEmpty()) lines.append(bio);
    const double lineH = pxF(18);
    // Starts the block half its height above the middle of the row: three lines of 18 px make 54,
    // so the first begins 27 px above the centre.
    double y = box.center().y() - lineH * lines.size() / 2.0;
    for (int i = 0; i < lines.size(); ++i) {
        const ui::TextStyle style = i == 0 ? ui::TextStyle::of(14, 700, ClientColors::textPrimary())
                                           : ui::TextStyle::of(12.5, 400, ClientColors::textSecondary());
        flElided(p, QRectF(left, y, right - left, lineH), lines.at(i), style);
        y += lineH + (i == 0 ? pxF(2) : 0);
    }
    if (!self) {
        const bool following = u.value(flL1("is_following")).toBool(false);
        const bool busy = m_model->isBusy(flText(u, "id"));
        p.setPen(Qt::NoPen);
        QColor fill = following ? ClientColors::fg(0.07) : AppColors::primary();
        // Halves the opacity already chosen, so the dimming works on both the filled and the pale
        // button.
        if (busy) fill.setAlphaF(fill.alphaF() * 0.5f);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(button), pxF(10), pxF(10));
        p.setPen(following ? ClientColors::textPrimary() : QColor(Qt::white));
        p.setFont(ui::TextStyle::of(13, 700).font());
        p.drawText(QRectF(button), Qt::AlignCenter, following ? AppLang::t(QStringLiteral("Segui già")) : QStringLiteral("Segui"));
    }
    p.restore();
}

// ---- One list ----

FollowList::FollowList(core::ProviderContainer& container, QString ownerId, FollowListMode mode, QWidget* parent)
    : QWidget(parent), m_container(container), m_ownerId(std::move(ownerId)), m_mode(mode) {
    setObjectName(mode == FollowListMode::followers ? QStringLiteral("followersList") : QStringLiteral("followingList"));
    QPointer<FollowList> guard(this);
    // Follow changes arrive here wherever they were published from, including the other tab's
    // list, so both lists show the same state for a user present in both.
    m_container.listen(followChangeProvider, this, [guard](const std::optional<FollowChange>& change) {
        if (guard && change) guard->replaceFollowing(change->userId, change->following);
    });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget();
    outer->addWidget(m_stack);

    m_spinner = new QWidget();
    auto* spin = new QVBoxLayout(m_spinner);
    QLabel* wait = ui::text(AppLang::t(QStringLiteral("Caricamento…")), ui::TextStyle::of(13, 500, AppColors::primary()));
    wait->setAlignment(Qt::AlignCenter);
    spin->addWidget(wait);
    m_stack->addWidget(m_spinner);

    m_empty = new QWidget();
    m_empty->setObjectName(QStringLiteral("followListEmpty"));
    auto* empty = new QVBoxLayout(m_empty);
    ui::padding(empty, 32, 32, 32, 32);
    empty->addStretch();
    auto* circle = new QWidget();
    circle->setFixedSize(px(64), px(64));
    circle->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;").arg(ClientColors::fg(0.06).name(QColor::HexArgb)).arg(px(32)));
    auto* circleLayout = new QVBoxLayout(circle);
    circleLayout->setContentsMargins(0, 0, 0, 0);
    circleLayout->addWidget(new PlanSetIcon(QStringLiteral("person"), 26, ClientColors::textSecondary()), 0, Qt::AlignCenter);
    empty->addWidget(circle, 0, Qt::AlignHCenter);
    empty->addSpacing(px(16));
    m_emptyTitle = ui::text(QString(), ui::TextStyle::of(16, 700, ClientColors::textPrimary()));
    m_emptyTitle->setObjectName(QStringLiteral("followListEmptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_emptyTitle);
    empty->addSpacing(px(6));
    m_emptyText = ui::text(QString(), ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    empty->addWidget(m_emptyText);
    empty->addStretch();
    m_stack->addWidget(m_empty);

    auto* listPage = new QWidget();
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    QPointer<FollowList> self(this);
    m_search = new AppSearchField(AppLang::t(QStringLiteral("Cerca")), [self](const QString& text) {
        if (self) self->setQuery(text);
    });
    m_search->setObjectName(QStringLiteral("followListSearch"));
    auto* searchRow = new QVBoxLayout();
    ui::padding(searchRow, 16, 12, 16, 4);
    searchRow->addWidget(m_search);
    listColumn->addLayout(searchRow);
    m_view = new QListView();
    m_view->setObjectName(QStringLiteral("followListView"));
    // The model and the delegate belong to the view and go away with it; the delegate keeps a
    // plain pointer to the model, so the model must not be replaced on its own.
    m_model = new FollowUsersModel(m_view);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new FollowUserDelegate(m_model, m_view));
    setUpPaintedList(m_view);
    // Mouse events of a scroll area go to its viewport, so that is the widget to watch. The filter
    // reads m_view, which therefore has to be set before this line.
    m_view->viewport()->installEventFilter(this);
    listColumn->addWidget(m_view, 1);
    // Third page of the stack, after the spinner and the empty view. show() and maybeLoadMore()
    // address it as index 2, so the order in which the pages are added matters.
    m_stack->addWidget(listPage);
    // The delegate paints a letter while a picture is missing; this repaint lets it find the
    // picture in the cache once loaded.
    connect(&ImageCache::instance(), &ImageCache::loadFinished, m_view, [self](const QString&, bool ok, int) {
        if (self && ok) self->m_view->viewport()->update();
    });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [self] {
        if (self) self->maybeLoadMore();
    });
    // Needed besides valueChanged for pages too short to scroll: there the value never moves, but
    // the range changes when rows are laid out. With a maximum of 0 the test in maybeLoadMore
    // reads 0 > -400 at scale 1, so pages keep coming until the list is long enough or ends.
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, this, [self] {
        if (self) self->maybeLoadMore();
    });
    WheelPullRefresh::whileRunning(m_view, this, [self]() -> QCoro::Task<void> {
        if (self) co_await self->refresh();
    });
    show();
    // Runs up to its first suspension within this call, so the spinner is already chosen when the
    // constructor returns.
    platform::runDetached(loadMore());
}

// Acts on the release of the left button and still hands the event on, so the view's own handling
// goes ahead.
bool FollowList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) activateAt(mouse->position().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}

// Expects viewport coordinates, the same ones indexAt and visualRect work in. Empty space and the
// footer do nothing; a hit on the button toggles the follow, and the rest of the row opens the
// profile. On the profile's own row the button area counts as part of the row.
void FollowList::activateAt(const QPoint& at) {
    const QModelIndex index = m_view->indexAt(at);
    if (!index.isValid() || index.row() >= m_model->users().size()) return;
    // Copied, so the id doesn't depend on the model's list while the actions below run.
    const QJsonObject user = m_model->users().at(index.row());
    const QString id = flText(user, "id");
    const bool onButton =
        !user.value(flL1("is_self")).toBool(false) && FollowUserDelegate::buttonRect(m_view->visualRect(index)).contains(at);
    if (onButton) {
        platform::runDetached(toggle(id));
        return;
    }
    core::Navigator* navigator = core::Navigator::of(this);
    // A list that isn't inside a navigator opens the profile on the root one.
    if (!navigator) navigator = rootNavigator();
    platform::runDetached(presentRoute(navigator, inPlaceRoute(this, new UserProfileScreen(m_container, id))));
}

QList<QJsonObject> FollowList::visible() const { return follow_lists::visibleUsers(m_items, m_query); }

// Filters the rows already loaded at once, then lets maybeLoadMore fetch further pages, because
// matches may be among users not read yet.
void FollowList::setQuery(const QString& text) {
    m_query = text.trimmed();
    show();
    maybeLoadMore();
}

// Rows already loaded win over everything: a later page that is loading or has failed doesn't
// replace them. The test looks at m_items and not at the filtered rows, so a search without
// matches remains on the list page, where the search field can still be edited.
QString FollowList::shownView() const {
    if (m_items.isEmpty() && m_loading) return QStringLiteral("loading");
    if (m_items.isEmpty() && m_error) return QStringLiteral("error");
    if (m_items.isEmpty()) return QStringLiteral("empty");
    return QStringLiteral("list");
}

QString FollowList::emptyTitle() const { return m_emptyTitle->text(); }

// Chooses the page that matches the current state and refills the model. It hides QWidget::show,
// so calling show() on a FollowList updates its content and doesn't make the widget visible.
void FollowList::show() {
    const QString view = shownView();
    if (view == QLatin1String("loading")) {
        m_stack->setCurrentWidget(m_spinner);
        return;
    }
    // An error and an empty list share one widget; only the wording differs.
    if (view == QLatin1String("error") || view == QLatin1String("empty")) {
        const bool followers = m_mode == FollowListMode::followers;
        // Shown as written.
        m_emptyTitle->setText(view == QLatin1String("error")  ? QStringLiteral("Qualcosa è andato storto")
                              : followers                     ? QStringLiteral("Ancora nessun follower")
                                                              : QStringLiteral("Non segue nessuno"));
        m_emptyText->setText(view == QLatin1String("error") ? QStringLiteral("Controlla la connessione e riprova.")
                             : followers ? QStringLiteral("Quando qualcuno inizia a seguire questo profilo, comparirà qui.")
                                         : QStringLiteral("I profili seguiti compariranno qui."));
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    // The reset moves the scroll range through 0: no page is asked for meanwhile.
    m_resetting = true;
    // Read before the reset and set again afterwards, so that adding a page or changing one button
    // doesn't throw the user back to the top. The scroll bar limits the value to its range, which
    // covers a list that has become shorter.
    const int scroll = m_view->verticalScrollBar()->value();
    m_model->setUsers(visible(), m_hasMore);
    m_view->verticalScrollBar()->setValue(scroll);
    m_resetting = false;
    m_stack->setCurrentIndex(2);
}

void FollowList::maybeLoadMore() {
    // Called on scrolling, layout changes and typing, so it must cost nothing when a page is on
    // its way, none is left, or show() is in the middle of a reset.
    if (m_loading || !m_hasMore || m_resetting) return;
    // A search looks through every page: the next one is read until none is
    // left (a failed page waits for the next keystroke or scroll).
    if (!m_query.isEmpty()) {
        if (!m_error) platform::runDetached(loadMore());
        return;
    }
    if (m_stack->currentIndex() != 2) return;
    const QScrollBar* bar = m_view->verticalScrollBar();
    // With a maximum of 1000 at scale 1, a value of 601 asks for the next page and 600 doesn't
    // yet.
    if (bar->value() > bar->maximum() - px(kFollowPageNearEndPx)) platform::runDetached(loadMore());
}

// Reads one page and appends it. m_loading is set before the first suspension, so a second call in
// the meantime returns at once and no page is added twice. After the co_await the list may have
// been destroyed or refreshed, so members are touched through self, and only once both have been
// ruled out.
QCoro::Task<void> FollowList::loadMore() {
    if (m_loading || !m_hasMore) co_return;
    m_loading = true;
    m_error.reset();
    show();
    const quint64 generation = m_generation;
    QPointer<FollowList> self(this);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // Empty for the first page. It moves on only after a page has arrived, so a retry after a
    // failure asks for the same page again.
    const std::optional<QString> cursor = m_cursor;
    std::optional<QJsonObject> page;
    std::exception_ptr failure;
    try {
        if (m_mode == FollowListMode::followers)
            page = co_await service->getFollowers(m_ownerId, cursor);
        else
            page = co_await service->getFollowing(m_ownerId, cursor);
    } catch (...) {
        // Kept for later instead of being handled here, so that the failure of an outdated request
        // is dropped by the same check as its answer and can't put an error on the refreshed list.
        failure = std::current_exception();
    }
    // A refresh since: this page belongs to the list that was emptied.
    if (!self || generation != self->m_generation) co_return;
    self->m_loading = false;
    if (failure) {
        self->m_error = apiErrorText(failure);
        self->show();
        co_return;
    }
    for (const QJsonValue& v : page->value(flL1("items")).toArray())
        if (v.isObject()) self->m_items.append(v.toObject());
    const QJsonValue next = page->value(flL1("next_cursor"));
    self->m_cursor = next.isString() ? std::optional<QString>(next.toString()) : std::nullopt;
    // A page without this flag ends the list, which also removes the footer row.
    self->m_hasMore = page->value(flL1("has_more")).toBool(false);
    self->show();
    // A search reads on through every page (the scroll position asks for the others once laid out).
    if (!self->m_query.isEmpty()) self->maybeLoadMore();
}

// Starts over from the first page while keeping the search text. Raising the generation first
// makes a request still in flight return without touching the new state.
QCoro::Task<void> FollowList::refresh() {
    ++m_generation;
    m_items.clear();
    m_cursor.reset();
    m_hasMore = true;
    // Without this, loadMore would return at once whenever a request was still running. The old
    // request doesn't clear the flag later, because it leaves at the generation check.
    m_loading = false;
    m_error.reset();
    m_view->verticalScrollBar()->setValue(0);
    show();
    co_await loadMore();
}

// Changes only the flag of a loaded user; an id that isn't loaded is ignored. In the list of
// followed profiles the row stays after an unfollow, with its button changed, until the list is
// read again.
void FollowList::replaceFollowing(const QString& userId, bool following) {
    for (QJsonObject& u : m_items) {
        if (flText(u, "id") != userId) continue;
        QJsonObject copy = u;
        copy.insert(QStringLiteral("is_following"), following);
        u = copy;
        show();
        return;
    }
}

// Takes the id by value, since the coroutine runs on after the caller's string is gone. It doesn't
// write the new state itself: that comes through replaceFollowing. An id no longer in m_items, for
// instance after a refresh, sends nothing.
QCoro::Task<void> FollowList::toggle(QString userId) {
    bool was = false;
    bool found = false;
    for (const QJsonObject& u : std::as_const(m_items))
        if (flText(u, "id") == userId) {
            was = u.value(flL1("is_following")).toBool(false);
            found = true;
        }
    if (!found) co_return;
    // The row shows followChangeProvider; it is dimmed while its request is on its way.
    m_model->setBusy(userId, true);
    QPointer<FollowList> self(this);
    // Named: no temporary lives inside the co_await.
    std::function<void(std::exception_ptr)> refused = [self](std::exception_ptr) {
        if (self) showAppToast(self, AppLang::t(QStringLiteral("Operazione non riuscita")), ToastOptions::errorIf(true));
    };
    QCoro::Task<optimistic::TapOutcome> tapping = tapFollow(m_container, userId, was, std::move(refused));
    const optimistic::TapOutcome outcome = co_await std::move(tapping);
    // The list may have closed during the request, hence the check on self. An outcome marked as
    // joined leaves the busy mark untouched here.
    if (self && !outcome.joined) self->m_model->setBusy(userId, false);
}

// ---- The page ----

FollowersScreen::FollowersScreen(core::ProviderContainer& container, QString ownerId, QString username, int initialTab,
                                 QWidget* parent)
    : QWidget(parent), m_container(container), m_username(std::move(username)) {
    setObjectName(QStringLiteral("followersScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch();
    m_column = new QWidget();
    m_column->setObjectName(QStringLiteral("followersColumn"));
    m_column->setMaximumWidth(px(600));
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The column takes the full width up to its maximum of 600 px, and the two stretches share
    // what remains: in a row of 1000 px at scale 1 that is 200 px on either side.
    outer->addWidget(m_column, 100);
    outer->addStretch();
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget();
    bar->setFixedHeight(px(56));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(px(4), 0, px(4), 0);
    QPointer<FollowersScreen> self(this);
    // Shared by the back arrow and the close button. It does nothing if the page is gone or isn't
    // inside a navigator.
    const auto close = [self] {
        if (!self) return;
        if (core::Navigator* navigator = core::Navigator::of(self)) navigator->pop();
    };
    auto* back = new AppActionIconButton(AppIcons::arrowBack, close, AppIconButtonLook{.ghost = true});
    back->setObjectName(QStringLiteral("followersBack"));
    back->setFixedSize(px(48), px(48));
    m_back = back;
    m_leftGap = new QWidget();
    m_leftGap->setFixedSize(px(48), px(48));
    row->addWidget(m_back);
    row->addWidget(m_leftGap);
    QLabel* title = ui::text(QStringLiteral("@") + m_username, ui::TextStyle::of(16, 700, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("followersTitle"));
    // Without this QLabel would guess the format, and a username that looks like markup would be
    // rendered instead of shown as typed.
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    row->addWidget(title, 1);
    auto* closeButton = new AppCloseButton(close);
    closeButton->setObjectName(QStringLiteral("followersClose"));
    m_close = closeButton;
    m_rightGap = new QWidget();
    m_rightGap->setFixedSize(px(48), px(48));
    row->addWidget(m_close);
    row->addWidget(m_rightGap);
    column->addWidget(bar);

    ProfileTabStrip::Options options;
    options.height = 42;
    options.underline = 2.5;
    // Limited to the two existing tabs: an initialTab of 5 opens the second one, -1 the first.
    m_tabs = new ProfileTabStrip({QStringLiteral("Follower"), QStringLiteral("Seguiti")}, std::clamp(initialTab, 0, 1),
                                 [self](int index) {
                                     if (self) self->setTab(index);
                                 },
                                 options);
    m_tabs->setObjectName(QStringLiteral("followersTabs"));
    column->addWidget(m_tabs);
    m_pages = new QStackedWidget();
    // Both lists are built at once and start reading their first page in their constructors, so
    // the hidden tab is already filling. They are added in the order of the tab labels, because
    // tab and page share one index.
    m_followers = new FollowList(m_container, ownerId, FollowListMode::followers);
    m_following = new FollowList(m_container, ownerId, FollowListMode::following);
    m_pages->addWidget(m_followers);
    m_pages->addWidget(m_following);
    m_pages->setCurrentIndex(std::clamp(initialTab, 0, 1));
    column->addWidget(m_pages, 1);
    // Has to come last, since it uses both buttons and both gaps.
    layoutFrame();
}

int FollowersScreen::tab() const { return m_pages->currentIndex(); }

// Moves the strip and the pages together, so the marked tab and the visible list agree for taps as
// well as for calls from code.
void FollowersScreen::setTab(int tab) {
    m_tabs->setSelected(std::clamp(tab, 0, 1));
    m_pages->setCurrentIndex(std::clamp(tab, 0, 1));
}

FollowList* FollowersScreen::list(FollowListMode mode) const {
    return mode == FollowListMode::followers ? m_followers : m_following;
}

// Measures the window and not this page, so a page shown in part of a wide window still gets the
// wide look. Arrow and right gap go together, as do left gap and close button; the repaint adds or
// removes the side borders.
void FollowersScreen::layoutFrame() {
    m_wide = WindowMetrics::logicalWidth(window()) > kFollowWideFrom;
    m_back->setVisible(!m_wide);
    m_rightGap->setVisible(!m_wide);
    m_leftGap->setVisible(m_wide);
    m_close->setVisible(m_wide);
    update();
}

void FollowersScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutFrame();
}

void FollowersScreen::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!m_wide) return;
    // The thin side borders of the centred column on wide windows.
    QPainter p(this);
    // QRect::right() is the last pixel inside the column: at x 200 with a width of 600 the lines
    // are drawn at 200 and 799.
    const QRect c = m_column->geometry();
    p.fillRect(QRectF(c.left(), 0, 1, height()), ClientColors::border());
    p.fillRect(QRectF(c.right(), 0, 1, height()), ClientColors::border());
}
