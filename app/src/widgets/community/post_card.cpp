/*
 * Turns the JSON of one post into a column of widgets and leads taps and keys back to the caller's
 * handlers. build() reads m_post and lays out the header, the body parts the post's type calls for
 * and the row of action buttons. setPost() compares the body keys of the old and the new post: a
 * different key builds the column again, an equal one goes through refreshActions() and the event
 * block, so that a like does not disturb the rest. The name, the action buttons and the card share
 * one scheme for keys and focus. A control that handles a press keeps it, and a press that no
 * child takes climbs to the card, which opens the post.
 */
#include "widgets/community/post_card.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/icon_library.h"
#include "icons/named_icon.h"
#include "models/community_rules.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "platform/crash_reporting.h"
#include "utils/server_time.h"
#include "widgets/community/community_controls.h"
#include "widgets/community/community_openers.h"
#include "widgets/community/event_card.h"
#include "widgets/community/post_actions.h"
#include "widgets/community/post_media.h"
#include "widgets/community/post_video_tile.h"
#include "widgets/community/promo_card.h"
#include "widgets/community/source_preview_card.h"
#include "widgets/app_anim.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/plan_widgets.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

using L1 = QLatin1StringView;

// The author speaks for a gym: the author link leads to the gym's page.
bool cardSpeaksForGym(const QJsonObject& post) {
    // Either sign is enough: a trainer's post with "posted_as_gym" set speaks for the gym, and so
    // does a post by an "owner" account without the flag. authorTargetOf() picks the kind of page
    // from this answer.
    const QString role = posts::text(post, L1("author_role"));
    return posts::flag(post, L1("posted_as_gym")) || role == L1("gym") || role == L1("owner");
}

// A small pill beside the author's name: the label in the accent colour on a faint tint of it.
class RolePill final : public QWidget {
public:
    // The size is fixed from the label's width once, so the label cannot change later. The extra
    // 14 leave 7 on each side of the text, and the height of 18 gives the half circles at the ends
    // a radius of 9. The members are read from here on, because the parameters have been moved
    // from.
    RolePill(QString label, QColor color, QWidget* parent) : QWidget(parent), m_label(std::move(label)), m_color(std::move(color)) {
        setObjectName(QStringLiteral("postRolePill"));
        setAccessibleName(m_label);
        const QFontMetrics fm(font());
        setFixedSize(fm.horizontalAdvance(m_label) + px(14), px(18));
    }
    QString text() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = m_color;
        // 0.13 of full opacity is about 33 of 255. The tint is a copy, so that the label below is
        // still drawn in the full colour.
        tint.setAlphaF(0.13);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(m_color);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, m_label);
    }

private:
    // Hides QWidget::font(), so the constructor measures with the same font that paintEvent()
    // draws with. With two different fonts the label could outgrow the fixed width.
    QFont font() const { return ui::TextStyle::of(10.5, 800).font(); }
    QString m_label;
    QColor m_color;
};

// Returns a row for the top of the card. The stretch at its end keeps the icon and the label at
// the left instead of spreading them over the width.
QWidget* pinnedStrip(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("postPinnedStrip"));
    auto* icon = new PlanSetIcon(QStringLiteral("pin-angle-fill"), 12, AppColors::primary(), box);
    ui::TextStyle style = ui::TextStyle::of(10.5, 800, AppColors::primary());
    style.letterSpacing = 0.8;
    auto* label = ui::text(AppLang::t(QStringLiteral("ANNUNCIO FISSATO")), style, box);
    box->setLayout(ui::hbox({icon, ui::gap(6), label, ui::stretch()}));
    return box;
}

// The author's avatar: the picture, or the first letter of the name.
QWidget* cardAvatar(const QJsonObject& post, const QString& name) {
    auto* letter = ui::text(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(),
                            ui::TextStyle::of(15, 800, ClientColors::textSecondary()));
    letter->setAlignment(Qt::AlignCenter);
    const QString picture = posts::text(post, L1("author_profile_picture"));
    // An empty address becomes no address at all, so the avatar is not asked to load an empty one.
    // The radius of 19 is half of the 38 set below; the two have to change together.
    auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 19,
                                 NetImageSize::avatarSm, ClientColors::fg(0.08), letter);
    avatar->setObjectName(QStringLiteral("postAvatar"));
    avatar->setFixedSize(px(38), px(38));
    return avatar;
}

// The muted line under the name, painted in one piece: the age, then
// "  ·  ", a dumbbell and the gym's name cut to the width.
class PostMetaLine final : public QWidget {
public:
    PostMetaLine(QString age, QString gym, QWidget* parent) : QWidget(parent), m_age(std::move(age)), m_gym(std::move(gym)) {
        setObjectName(QStringLiteral("postMeta"));
        setProperty("text", shown());
        // style() here is the class's own text style, which hides QWidget::style(). The height is
        // fixed from it first, since sizeHint() returns height() as its second value.
        setFixedHeight(QFontMetrics(style().font()).height());
        // As wide as the line when there is room; the gym's name is cut when there is not.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setMinimumWidth(px(40));
    }
    // The whole line as text ("3 h  ·  Movara Fitness Milano").
    QString shown() const {
        if (m_gym.isEmpty()) return m_age;
        return m_age.isEmpty() ? m_gym : m_age + QStringLiteral("  ·  ") + m_gym;
    }
    // The text's width plus 18: 12 for the dumbbell, 4 for the gap after it and 2 to spare. The
    // constants must follow those in paintEvent(), or the gym's name would be cut although there
    // is room for it.
    QSize sizeHint() const override { return QSize(QFontMetrics(style().font()).horizontalAdvance(shown()) + px(18), height()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont font = style().font();
        const QFontMetrics fm(font);
        p.setFont(font);
        p.setPen(ClientColors::textTertiary());
        double x = 0;
        QString head = m_age;
        // The separator is drawn only between two parts. With an age the dumbbell starts after "3
        // h  ·  "; without one the head is empty, its width is 0 and the dumbbell starts at the
        // left edge.
        if (!m_gym.isEmpty() && !m_age.isEmpty()) head += QStringLiteral("  ·  ");
        p.drawText(QRectF(0, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, head);
        x += fm.horizontalAdvance(head);
        if (m_gym.isEmpty()) return;
        const double icon = px(12);
        paintNamedIcon(p, QRectF(x, (height() - icon) / 2, icon, icon), QStringLiteral("dumbbell"), ClientColors::textTertiary());
        x += icon + px(4);
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(m_gym, Qt::ElideRight, int(width() - x)));
    }

private:
    static ui::TextStyle style() { return ui::TextStyle::of(12, 500, ClientColors::textTertiary()); }
    QString m_age, m_gym;
};

// True for the keys that press a focused control.
bool isPostPressKey(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
}

// The name as a tappable label: a Tab stop opening the author's page (Return,
// Enter, Space), a link for a screen reader.
class AuthorName final : public QLabel {
public:
    // The pattern is translated first and the name put in afterwards, so the lookup does not
    // depend on the author's name.
    AuthorName(const QString& text, std::function<void()> onTap, QWidget* parent)
        : QLabel(parent), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("postAuthor"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Marked before its text is set: a screen reader's first look at it finds a button.
        kit_accessible::markPressable(this, AppLang::t(QStringLiteral("Profilo di %1")).arg(text));
        setText(text);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The release has to end inside the label, so a press can be called off by dragging away.
        // The event is not passed on to the card, which would otherwise open the post on top of
        // the author's page.
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && m_onTap) m_onTap();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // A handled key returns before the base class, which would ignore it and let it climb to
        // the card, and the card opens the post for the same keys. Other keys do climb.
        if (isPostPressKey(e) && m_onTap) {
            m_onTap();
            return;
        }
        QLabel::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override { focus_ring::noteFocus(this, e); }
    void focusOutEvent(QFocusEvent* e) override { focus_ring::noteFocus(this, e); }
    void paintEvent(QPaintEvent* e) override {
        // The label paints first and the ring afterwards, so that the text cannot cover it.
        QLabel::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        focus_ring::paintIfVisible(p, this, pxF(6));
    }

private:
    std::function<void()> m_onTap;
};

}  // namespace

// --- the action button --------------------------------------------------------

PostActionButton::PostActionButton(QString icon, QString activeIcon, QColor activeColor, std::function<void()> onTap,
                                   bool bounce, QWidget* parent)
    : QWidget(parent), m_icon(std::move(icon)), m_activeIcon(std::move(activeIcon)), m_activeColor(std::move(activeColor)),
      m_onTap(std::move(onTap)), m_bounce(bounce) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(px(34));
    setFocusPolicy(Qt::TabFocus);
    // Named by its tip and count (setState).
    kit_accessible::markPressable(this, QString());
}

// Builds the spoken name from the tooltip and the count, for example "Mi piace, 12". The checked
// state is told just for buttons whose two icons differ: like and save are toggles, while comment
// and share use one icon for both states and stay plain buttons.
void PostActionButton::tellState() {
    QString name = toolTip();
    if (m_count) name += QStringLiteral(", ") + QString::number(*m_count);
    setAccessibleName(name);
    if (m_activeIcon != m_icon) kit_accessible::setPressableChecked(this, m_on);
}

void PostActionButton::setState(bool on, std::optional<int> count) {
    const bool same = on == m_on && count == m_count;
    m_on = on;
    m_count = count;
    // Told before the early return, because the tooltip may be new although the state is not. The
    // share button shows why: its first state is off without a count, equal to the initial values,
    // and it would stay nameless if the return came first.
    tellState();
    if (same) return;
    // The count is part of sizeHint(), so going from 9 to 10 likes needs a new layout as well as a
    // repaint.
    updateGeometry();
    update();
}

// Mouse and keyboard both end here. The bounce is started before the handler runs, and the handler
// comes last because it belongs to the caller and may change the post this button shows.
void PostActionButton::click() {
    if (m_bounce) {
        // Each tap starts the bounce again from the beginning.
        if (m_animation) m_animation->stop();
        // The animation step holds a guarded pointer, since a rebuild of the card can remove the
        // button while the icon is still moving. The last step sets the scale to exactly 1.0,
        // whatever the curve returns there.
        QPointer<PostActionButton> self(this);
        m_animation = AppAnim::run(this, 350, [self](double t) {
            if (!self) return;
            self->m_scale = t >= 1.0 ? 1.0 : community_rules::actionBounceScale(t);
            self->update();
        });
    }
    if (m_onTap) m_onTap();
}

// Without a count the width is 36: the icon of 18 with 9 on each side. A count adds its own width
// and a gap of 6, so a number 14 wide gives 56, and it is drawn from 33 to 47 with 9 left over.
// These values mirror the offsets in paintEvent().
QSize PostActionButton::sizeHint() const {
    const int text = m_count ? QFontMetrics(ui::TextStyle::of(13, 600).font()).horizontalAdvance(QString::number(*m_count)) + px(6)
                             : 0;
    return QSize(px(36) + text, px(34));
}

void PostActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.06));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    const QColor ink = m_on ? m_activeColor : ClientColors::textSecondary();
    const double icon = px(18);
    const double shown = icon * m_scale;
    // The icon grows and shrinks around its own centre. At a scale of 1.2 it is 21.6 wide and
    // starts at 9 - 1.8 = 7.2, so its centre stays at 18 and the count beside it does not move.
    IconLibrary::paintTinted(p, QRectF(px(9) + (icon - shown) / 2, (height() - shown) / 2, shown, shown),
                             IconLibrary::setIconPath(m_on ? m_activeIcon : m_icon), ink);
    if (m_count) {
        p.setFont(ui::TextStyle::of(13, 600).font());
        p.setPen(ink);
        p.drawText(QRectF(px(9) + icon + px(6), 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::number(*m_count));
    }
    focus_ring::paintIfVisible(p, this, height() / 2.0);
}

void PostActionButton::keyPressEvent(QKeyEvent* e) {
    if (isPostPressKey(e)) {
        click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void PostActionButton::focusInEvent(QFocusEvent* e) { focus_ring::noteFocus(this, e); }
void PostActionButton::focusOutEvent(QFocusEvent* e) { focus_ring::noteFocus(this, e); }

void PostActionButton::mouseReleaseEvent(QMouseEvent* e) {
    // The override does not hand the event on, so a tap on an action does not also open the post
    // through the card.
    if (e->button() == Qt::LeftButton && rect().contains(e->pos())) click();
}

void PostActionButton::enterEvent(QEnterEvent*) {
    m_hover = true;
    update();
}

void PostActionButton::leaveEvent(QEvent*) {
    m_hover = false;
    update();
}

// --- the card -----------------------------------------------------------------

QString PostCard::authorNameOf(const QJsonObject& post) {
    const QString username = posts::text(post, L1("author_username"));
    return username.isEmpty() ? QStringLiteral("Unknown") : username;
}

// The first match wins: a post published as the gym shows "Palestra" even when its author is also
// official or a trainer. The role is looked at last, and a role other than owner or trainer gives
// an empty text, for which header() adds no pill.
QString PostCard::rolePillOf(const QJsonObject& post) {
    if (posts::flag(post, L1("posted_as_gym"))) return AppLang::t(QStringLiteral("Palestra"));
    if (posts::flag(post, L1("author_is_official"))) return AppLang::t(QStringLiteral("Ufficiale"));
    const QString role = posts::text(post, L1("author_role"));
    if (role == L1("owner")) return QStringLiteral("Gym");
    if (role == L1("trainer")) return QStringLiteral("Trainer");
    return {};
}

// Two posts with equal keys can share the built widgets: going from 4 to 5 in "like_count" leaves
// the key as it was. A field may be listed here only if refreshActions() or the event block shows
// its new value, otherwise a change to it would not appear. A field left out of the list costs a
// full rebuild whenever it changes. Removing a missing field does nothing.
QJsonObject PostCard::bodyKeyOf(const QJsonObject& post) {
    QJsonObject key = post;
    for (const char* k : {"is_liked_by_me", "like_count", "likes_count", "is_saved_by_me", "comment_count",
                          "is_participating", "participant_count", "liked", "saved"})
        key.remove(QLatin1StringView(k));
    return key;
}

// The container is kept as a reference and has to outlive the card. The key is stored before
// build(), so that the first setPost() has something to compare with; build() comes last because
// it reads the other members.
PostCard::PostCard(core::ProviderContainer& container, const QJsonObject& post, QString scope, bool canManage,
                   PostCardActions actions, QWidget* parent)
    : QWidget(parent), m_container(container), m_post(post), m_scope(std::move(scope)), m_canManage(canManage),
      m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("postCard"));
    setProperty("postId", posts::postId(post));
    // The card itself opens the post: a Tab stop before its own controls.
    setFocusPolicy(Qt::TabFocus);
    kit_accessible::markPressable(this, AppLang::t(QStringLiteral("Apri il post di %1")).arg(authorNameOf(post)));
    m_bodyKey = bodyKeyOf(post);
    build();
}

// An identical post returns at once, so a feed may pass the same data again at no cost. m_post is
// replaced before either path runs, since both build() and refreshActions() read it and not the
// parameter.
void PostCard::setPost(const QJsonObject& post) {
    if (post == m_post) return;
    const QJsonObject key = bodyKeyOf(post);
    m_post = post;
    if (key != m_bodyKey) {
        m_bodyKey = key;
        build();
        return;
    }
    refreshActions();
    // Participation is left out of the key, so the event block has to receive the new post here.
    // Other kinds of post have no such block.
    if (m_event) m_event->setPost(post);
}

// The live widget knows best. Without one, as for a promo or a post with blank text, the answer is
// the state kept at the last rebuild.
bool PostCard::textExpanded() const { return m_text ? m_text->expanded() : m_textExpanded; }

void PostCard::setCanManage(bool canManage) {
    if (canManage == m_canManage) return;
    m_canManage = canManage;
    // The options button is created in header() and not merely hidden, so a changed permission
    // needs a rebuild.
    build();
}

// Makes a new header from m_post for build(). The handlers hold a guarded pointer to the card and
// read its members when tapped, so they see the post as it is then and do nothing once the card is
// gone.
QWidget* PostCard::header() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("postHeader"));
    const QString name = authorNameOf(m_post);
    QPointer<PostCard> self(this);
    // The avatar is part of the card (a click on it opens the post); the name is the author's link.
    auto* avatar = cardAvatar(m_post, name);
    auto* nameLabel = new AuthorName(name, [self] {
        if (self) self->openAuthor();
    }, box);
    ui::TextStyle::of(14.5, 800, ClientColors::textPrimary()).apply(nameLabel);
    auto* top = new QHBoxLayout();
    top->setSpacing(px(6));
    top->addWidget(nameLabel);
    const QString pill = rolePillOf(m_post);
    if (!pill.isEmpty()) top->addWidget(new RolePill(pill, AppColors::primary(), box));
    top->addStretch(1);
    auto* meta = new PostMetaLine(relativeTimeLabel(posts::text(m_post, L1("created_at"))), posts::text(m_post, L1("gym_name")), box);
    auto* texts = ui::vbox({ui::stretch(), top, ui::gap(1), meta, ui::stretch()});
    auto* row = ui::hbox({avatar, ui::gap(10), texts, ui::stretch()});
    // Types without a tag return nullptr and take no space, not even the 4 after the tag.
    if (QWidget* tag = post_actions::postTypeTag(posts::postType(m_post), box)) {
        row->addWidget(tag, 0, Qt::AlignVCenter);
        row->addSpacing(px(4));
    }
    // Cleared first, because the button of the previous header is no longer valid and a reader
    // without permission gets no new one.
    m_more = nullptr;
    if (m_canManage) {
        auto* more = new CommunityIconButton(QStringLiteral("three-dots"), 30, 7, [self](QPoint at) {
            if (!self) return;
            // The handler is copied out and the post is passed by value, so the menu works on what
            // was current at the tap even if the card receives another post while the menu is
            // open.
            std::function<void()> onDelete = self->m_actions.onDelete;
            post_actions::showPostOptions(self, self->m_container, self->m_post, at, onDelete);
        }, box);
        more->setObjectName(QStringLiteral("postMore"));
        more->setToolTip(AppLang::t(QStringLiteral("Altre azioni")));
        m_more = more;
        row->addWidget(more, 0, Qt::AlignVCenter);
    }
    box->setLayout(row);
    return box;
}

// For a gym post with "gym_id" 12 and "author_id" 7 the result is ("gym", "12"); without the gym's
// id it is ("gym", "7"). Two empty strings mean that there is nowhere to go, and openAuthor() then
// does nothing.
std::pair<QString, QString> PostCard::authorTargetOf(const QJsonObject& post) {
    const QString author = posts::idText(post.value(L1("author_id")));
    if (cardSpeaksForGym(post)) {
        const QString gym = posts::idText(post.value(L1("gym_id")));
        const QString id = gym.isEmpty() ? author : gym;
        if (id.isEmpty()) return {};
        return {QStringLiteral("gym"), id};
    }
    if (author.isEmpty()) return {};
    return {QStringLiteral("user"), author};
}

void PostCard::openAuthor() {
    const auto [kind, id] = authorTargetOf(m_post);
    // The card opens a gym's page itself, while a user's profile is left to the caller. Without
    // onOpenProfile a tap on a user's name has no effect.
    if (kind == L1("gym")) {
        platform::runDetached(community_open::openGymPage(this, m_container, id));
    } else if (kind == L1("user") && m_actions.onOpenProfile) {
        m_actions.onOpenProfile(kind, id);
    }
}

// Throws away the old column and makes a new one from m_post. It also runs once from the
// constructor, so m_rebuilds is 1 for a new card.
void PostCard::build() {
    ++m_rebuilds;
    // Read before the old widgets go, so that a long text the reader has opened is still open
    // after the rebuild.
    if (m_text) m_textExpanded = m_text->expanded();
    if (QLayout* old = layout()) {
        ui::clear(old);
        // Qt refuses a second layout on a widget that still has one, so the old layout must be
        // deleted before the new column is made.
        delete old;
    }
    // These point into the column just cleared. They are reset before the early return below,
    // which leaves m_like null, and that is the sign by which refreshActions() knows there is
    // nothing to update.
    m_like = m_comment = m_save = m_share = nullptr;
    m_event = nullptr;
    m_text = nullptr;
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 16, 14, 16, 8);
    column->setSpacing(px(10));
    const QString type = posts::postType(m_post);
    // A challenge has no card of its own in a feed (the feed leaves it out).
    if (type == L1("quest")) return;
    if (posts::flag(m_post, L1("is_pinned")) && m_scope != L1("global")) column->addWidget(pinnedStrip(this));
    column->addWidget(header());
    QPointer<PostCard> self(this);
    const QString content = posts::text(m_post, L1("content"));
    // A promo's text is not laid out here, as its block below receives the whole post. Content
    // made of blanks counts as none, so it leaves no empty gap in the column.
    if (type != L1("promo") && !content.trimmed().isEmpty()) {
        m_text = new ExpandableContent(m_container, content, ui::TextStyle::of(15, 400, ClientColors::textPrimary()),
                                       posts::mentionsOf(m_post), this);
        m_text->setExpanded(m_textExpanded);
        column->addWidget(m_text);
    }
    const QList<posts::PostImage> images = posts::imagesFromPost(m_post);
    if (!images.isEmpty()) column->addWidget(new PostImageGallery(images, 360, this));
    if (isPlayableVideoUrl(posts::text(m_post, L1("video_url"))))
        // The still opens the reels on this post.
        column->addWidget(new PostVideoTile(m_post, 300, [self] {
            if (self) platform::runDetached(community_open::openCommunityReels(self, self->m_container, self->m_post, std::nullopt));
        }, this));
    if (type == L1("event") || type == L1("quest")) {
        m_event = new EventQuestCard(m_post, m_scope, m_actions.onParticipate, this);
        m_event->setUnpinHandler(EventQuestCard::feedUnpinner(m_container, m_scope));
        column->addWidget(m_event);
    }
    if (type == L1("promo")) column->addWidget(new PromoCard(m_container, m_post, this));
    // The preview is aligned left, so it keeps its own width; without the alignment the column
    // would stretch it over the card.
    if (const std::optional<QJsonObject> preview = posts::attachedPreview(m_post)) {
        auto* card = new SourcePreviewCard(m_container, posts::postId(m_post), *preview, this);
        column->addWidget(card, 0, Qt::AlignLeft);
    }
    auto* actions = new QHBoxLayout();
    actions->setSpacing(px(2));
    // Makes a tap handler from a pointer to one of the PostCardActions members. The member is
    // looked up at the time of the tap, an action the caller left empty is skipped, and the
    // guarded pointer covers a card that is already gone.
    const auto run = [self](std::function<void()> PostCardActions::*which) {
        return [self, which] {
            if (self && self->m_actions.*which) (self->m_actions.*which)();
        };
    };
    m_like = new PostActionButton(QStringLiteral("heart"), QStringLiteral("heart-fill"), AppColors::primary(),
                                  run(&PostCardActions::onLike), true, this);
    m_like->setObjectName(QStringLiteral("postLike"));
    m_comment = new PostActionButton(QStringLiteral("chat"), QStringLiteral("chat"), ClientColors::textSecondary(),
                                     run(&PostCardActions::onComment), false, this);
    m_comment->setObjectName(QStringLiteral("postComment"));
    m_save = new PostActionButton(QStringLiteral("bookmark"), QStringLiteral("bookmark-fill"), AppColors::primary(),
                                  run(&PostCardActions::onSave), true, this);
    m_save->setObjectName(QStringLiteral("postSave"));
    m_share = new PostActionButton(QStringLiteral("send"), QStringLiteral("send"), ClientColors::textSecondary(),
                                   run(&PostCardActions::onShare), false, this);
    m_share->setObjectName(QStringLiteral("postShare"));
    // Set before refreshActions() at the end, because setState() reads the tooltip to build the
    // spoken name.
    m_like->setToolTip(AppLang::t(QStringLiteral("Mi piace")));
    m_comment->setToolTip(AppLang::t(QStringLiteral("Commenti")));
    m_save->setToolTip(AppLang::t(QStringLiteral("Salva")));
    m_share->setToolTip(AppLang::t(QStringLiteral("Condividi")));
    // The four spread over the width.
    for (PostActionButton* b : {m_like, m_comment, m_save, m_share}) {
        actions->addWidget(b);
        // No stretch after the last button, so like sits at the left edge, share at the right one
        // and the free width is split into three equal gaps.
        if (b != m_share) actions->addStretch(1);
    }
    column->addLayout(actions);
    refreshActions();
}

// Copies the flags and counts of m_post to the buttons. Comment and share are never on, and save
// and share show no number.
void PostCard::refreshActions() {
    if (!m_like) return;
    m_like->setState(posts::flag(m_post, L1("is_liked_by_me")), posts::count(m_post, L1("like_count")));
    m_comment->setState(false, posts::count(m_post, L1("comment_count")));
    m_save->setState(posts::flag(m_post, L1("is_saved_by_me")), std::nullopt);
    m_share->setState(false, std::nullopt);
}

void PostCard::mouseReleaseEvent(QMouseEvent* e) {
    // Releases that the children ignore arrive here with the position mapped to the card, so a tap
    // on the meta line or on an empty spot opens the post.
    if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && m_actions.onOpen) m_actions.onOpen();
}

void PostCard::keyPressEvent(QKeyEvent* e) {
    if (isPostPressKey(e) && m_actions.onOpen) {
        m_actions.onOpen();
        return;
    }
    QWidget::keyPressEvent(e);
}

void PostCard::focusInEvent(QFocusEvent* e) { focus_ring::noteFocus(this, e); }
void PostCard::focusOutEvent(QFocusEvent* e) { focus_ring::noteFocus(this, e); }

// Draws nothing but the focus ring; the visible content is painted by the children.
void PostCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    focus_ring::paintIfVisible(p, this, pxF(12));
}
