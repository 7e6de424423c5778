/*
 * Shows the newest readable posts of one feed on the home and opens a post or the community tab on
 * a tap. HomeCommunityPanel watches the preview provider for its scope; a change runs rebuild(),
 * which reads the value again and swaps the whole content for a skeleton, an empty state or a
 * PostsView. The provider fetches the feed and filters it through homeFeedPreview(), so the views
 * count on posts that hold text or an image. PostsView builds a wide and a narrow version up front
 * and picks one by width. The lambda at the end registers the panel with the home's slots during
 * static initialization.
 */
#include "widgets/home/home_community_panel.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/client_service_provider.h"
#include "providers/overlay_intents.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/elided_text.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/home_panel_bits.h"
#include "widgets/home_placeholders.h"
#include "widgets/home/home_slots.h"
#include "widgets/network_image.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

const core::FutureProviderFamily<QList<QJsonObject>, QString> homeFeedPreviewProvider(
    [](core::Ref& ref, const QString& scope) -> QCoro::Task<QList<QJsonObject>> {
        const auto service = ref.read(clientServiceProvider);
        const QJsonObject page = co_await ref.guard(service->getCommunityFeed(scope));
        QList<QJsonObject> posts;
        // A missing or non-array "posts" reads as an empty array, so such a page ends in the
        // panel's empty state. Entries that are not objects are dropped before the filter sees
        // them.
        for (const QJsonValue& v : page.value(QStringLiteral("posts")).toArray())
            if (v.isObject()) posts.append(v.toObject());
        co_return homeFeedPreview(posts);
    },
    {.autoDispose = true, .name = "homeFeedPreviewProvider"});

// The type check comes first: a banner is refused even when it carries text and an image.
bool homePostPreviewable(const QJsonObject& post) {
    const QString type = post.value(QStringLiteral("post_type")).toString();
    if (type == QLatin1String("banner") || type == QLatin1String("quest") || type == QLatin1String("challenge")) return false;
    // Both fields are trimmed, so a post whose text is only spaces and which has no image is
    // refused. With an image it passes, and postText() then shows a fixed line in place of the
    // text.
    return !post.value(QStringLiteral("content")).toString().trimmed().isEmpty() ||
           !post.value(QStringLiteral("image_url")).toString().trimmed().isEmpty();
}

// Filtering comes before counting, so refused posts take up no place: banner, A, B, quest, C, D
// gives A, B, C.
QList<QJsonObject> homeFeedPreview(const QList<QJsonObject>& posts) {
    QList<QJsonObject> out;
    for (const QJsonObject& p : posts) {
        if (!homePostPreviewable(p)) continue;
        out.append(p);
        if (out.size() == 3) break;
    }
    return out;
}

QString homePostAuthor(const QJsonObject& post) {
    const QString gym = post.value(QStringLiteral("gym_name")).toString();
    // Only a JSON true counts here; 1 or "true" does not. A gym post without a gym name falls
    // through to the user name.
    if (post.value(QStringLiteral("posted_as_gym")) == QJsonValue(true) && !gym.isEmpty()) return gym;
    // The first key holding a string or a number wins, and a null or missing one passes on to the
    // next. A numeric name such as 42 becomes "42". With neither key the result is empty, which
    // postAvatar() turns into "?".
    for (const char* key : {"author_username", "username"}) {
        const QJsonValue v = post.value(QLatin1String(key));
        if (v.isString()) return v.toString();
        if (v.isDouble()) return v.toVariant().toString();
    }
    return {};
}

// Each unit is cut down by integer division, never rounded up: 3599 s gives "59 min", 7199 s gives
// 119 minutes and so "1 h", and 6 days 23 hours gives 6 days. From day 7 on the date itself is
// shown. An empty or unreadable stamp gives an empty string, and byline() then leaves out the time
// label.
QString homeTimeAgo(const QString& stamp, const QDateTime& now) {
    if (stamp.isEmpty()) return {};
    QDateTime at = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(stamp, Qt::ISODate);
    if (!at.isValid()) return {};
    // The differences below do not depend on the zone, but the day and month in the last return
    // do: without this a UTC stamp close to midnight could show the neighbouring day.
    at = at.toLocalTime();
    const qint64 seconds = at.secsTo(now);
    // A stamp in the future gives a negative difference and lands here too, so a clock running
    // slightly behind shows "ora" and no negative minutes.
    if (seconds < 60) return AppLang::t(QStringLiteral("ora"));
    const qint64 minutes = seconds / 60;
    if (minutes < 60) return QStringLiteral("%1 min").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24) return QStringLiteral("%1 h").arg(hours);
    const qint64 days = hours / 24;
    if (days < 7) return QStringLiteral("%1 %2").arg(days).arg(AppLang::isEnglish() ? QStringLiteral("d") : QStringLiteral("g"));
    // QDate counts months from 1 while monthShort() is given an index from 0, hence the minus one:
    // March is passed as 2.
    return QStringLiteral("%1 %2").arg(at.date().day()).arg(home_names::monthShort(at.date().month() - 1));
}

namespace {

void openPost(const QJsonObject& post) {
    const QJsonValue id = post.value(QStringLiteral("id"));
    // A post without an id has no page to open, so the tap does nothing. A numeric id is turned
    // into text for the route: 17 gives "/post/17".
    if (id.isUndefined() || id.isNull()) return;
    homePush(QStringLiteral("/post/") + (id.isString() ? id.toString() : id.toVariant().toString()));
}

QWidget* postAvatar(const QJsonObject& post, double radius) {
    const QString name = homePostAuthor(post);
    auto* letter = ui::text(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(),
                            ui::TextStyle::of(radius * 0.8, 700, home_ink::secondary()));
    letter->setAlignment(Qt::AlignCenter);
    const QJsonValue pic = post.value(QStringLiteral("author_profile_picture"));
    // The url stays unset for a missing, non-string or empty picture, so NetAvatar is not handed
    // an empty address.
    std::optional<QString> url;
    if (pic.isString() && !pic.toString().isEmpty()) url = pic.toString();
    auto* a = new NetAvatar(url, radius, NetImageSize::avatarSm, ClientColors::fg(0.08), letter);
    a->setFixedSize(px(radius * 2), px(radius * 2));
    return a;
}

QWidget* thumb(const QString& url, double size) {
    auto* icon = new AppGlyphIcon(AppIcons::gallery, size * 0.4, home_ink::tertiary());
    NetImageOptions o;
    o.url = url;
    o.size = NetImageSize::thumb;
    o.radius = 10;
    o.background = ClientColors::fg(0.05);
    auto* img = new NetImage(o, nullptr, icon);
    img->setObjectName(QStringLiteral("homePostThumb"));
    img->setFixedSize(px(size), px(size));
    return img;
}

QWidget* byline(const QJsonObject& post) {
    auto* w = new QWidget();
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(6));
    QLabel* name = homeElided(homePostAuthor(post), ui::TextStyle::of(13, 700, home_ink::primary()));
    name->setObjectName(QStringLiteral("homePostAuthor"));
    // The name takes all the spare width and is elided, so a long one cannot push the time out of
    // the row.
    row->addWidget(name, 1);
    const QString when = homeTimeAgo(post.value(QStringLiteral("created_at")).toString());
    if (!when.isEmpty()) {
        auto* t = ui::text(when, ui::TextStyle::of(11.5, 500, home_ink::tertiary()));
        t->setObjectName(QStringLiteral("homePostTime"));
        row->addWidget(t);
    }
    return w;
}

QWidget* postText(const QJsonObject& post, int lines) {
    const QString content = post.value(QStringLiteral("content")).toString().trimmed();
    QWidget* w;
    // Posts reach this point through homePostPreviewable(), so empty text means there is an image;
    // that is why the line can speak of a photo. Loosening that filter would make this line
    // untrue.
    if (content.isEmpty()) {
        w = ui::text(AppLang::t(QStringLiteral("Ha pubblicato una foto")), ui::TextStyle::of(12.5, 400, home_ink::tertiary()));
    } else {
        w = new ElidedText(content, ui::TextStyle::of(12.5, 400).font(), home_ink::secondary(), lines);
    }
    w->setObjectName(QStringLiteral("homePostText"));
    // With the width hint ignored, a long text takes the width the row leaves it and does not
    // widen the panel.
    w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return w;
}

QWidget* postRow(const QJsonObject& post) {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("homePostRow"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(12));
    row->addWidget(postAvatar(post, 16), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(3));
    texts->addWidget(byline(post));
    texts->addWidget(postText(post, 2));
    row->addLayout(texts, 1);
    const QString image = post.value(QStringLiteral("image_url")).toString().trimmed();
    if (!image.isEmpty()) row->addWidget(thumb(image, 52), 0, Qt::AlignTop);
    // The tap handler keeps its own copy of the post, because the list it came from may be gone by
    // the time of the tap.
    return new Pressable(w, [post] { openPost(post); }, 0.98);
}

QWidget* postTile(const QJsonObject& post) {
    const bool light = ClientColors::isLight();
    auto* box = new HomeInnerBlock(14, ClientColors::fg(light ? 0.02 : 0.03), homeInnerBorderColor());
    box->setObjectName(QStringLiteral("homePostTile"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(px(14), px(12), px(14), px(12));
    column->setSpacing(px(10));
    auto* head = new QHBoxLayout();
    head->setSpacing(px(8));
    head->addWidget(postAvatar(post, 14));
    head->addWidget(byline(post), 1);
    column->addLayout(head);
    auto* middle = new QHBoxLayout();
    middle->setSpacing(px(10));
    middle->addWidget(postText(post, 3), 1, Qt::AlignTop);
    const QString image = post.value(QStringLiteral("image_url")).toString().trimmed();
    if (!image.isEmpty()) middle->addWidget(thumb(image, 56), 0, Qt::AlignTop);
    // The middle row takes the spare height, which pushes the counters to the bottom edge, so they
    // line up across neighbouring tiles of equal height.
    column->addLayout(middle, 1);
    auto* counts = new QHBoxLayout();
    counts->setSpacing(px(4));
    const ui::TextStyle faint = ui::TextStyle::of(11.5, 600, home_ink::tertiary());
    // A missing or non-numeric count reads as 0, so the counters always show a number.
    auto whole = [&](const char* key) {
        const double v = post.value(QLatin1String(key)).toDouble(0);
        return json::clampToInt64(v);
    };
    counts->addWidget(new AppGlyphIcon(AppIcons::like, 13, home_ink::tertiary()));
    auto* likes = ui::text(QString::number(whole("like_count")), faint);
    likes->setObjectName(QStringLiteral("homePostLikes"));
    counts->addWidget(likes);
    counts->addSpacing(px(12));
    counts->addWidget(new AppGlyphIcon(AppIcons::message, 13, home_ink::tertiary()));
    auto* comments = ui::text(QString::number(whole("comment_count")), faint);
    comments->setObjectName(QStringLiteral("homePostComments"));
    counts->addWidget(comments);
    counts->addStretch(1);
    column->addLayout(counts);
    return new Pressable(box, [post] { openPost(post); }, 0.98);
}

// The posts: three equal tiles from 620 px, else rows with dividers.
class PostsView : public QWidget {
public:
    // Each post is built twice, once as a tile and once as a row. A resize then only switches
    // visibility and geometry and creates no widgets.
    explicit PostsView(const QList<QJsonObject>& posts) {
        setObjectName(QStringLiteral("home-community-posts"));
        m_wide = new QWidget(this);
        m_wide->setObjectName(QStringLiteral("homeCommunityTiles"));
        auto* tiles = new QHBoxLayout(m_wide);
        tiles->setContentsMargins(0, 0, 0, 0);
        tiles->setSpacing(px(12));
        // Always three slots: with two posts the third becomes an empty stretch, so the two tiles
        // keep their size and do not grow to halves.
        for (int i = 0; i < 3; ++i) {
            if (i < posts.size()) tiles->addWidget(postTile(posts.at(i)), 1);
            else tiles->addStretch(1);
        }
        // Equal thirds: stretch factors on every slot, widgets and gaps alike.
        for (int i = 0; i < tiles->count(); ++i) tiles->setStretch(i, 1);
        m_narrow = new QWidget(this);
        m_narrow->setObjectName(QStringLiteral("homeCommunityRows"));
        auto* rows = new QVBoxLayout(m_narrow);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (int i = 0; i < posts.size(); ++i) {
            // The divider goes before every row but the first, so three posts get two dividers and
            // none hangs at an edge.
            if (i > 0) {
                rows->addSpacing(px(10));
                auto* line = new HomeInnerBlock(0, ClientColors::fg(ClientColors::isLight() ? 0.06 : 0.05));
                line->setFixedHeight(1);
                rows->addWidget(line);
                rows->addSpacing(px(10));
            }
            rows->addWidget(postRow(posts.at(i)));
        }
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Settles which version is visible before the first resize event, so isWide() has a
        // definite answer from the start.
        apply(width());
    }
    // isVisibleTo() reports the chosen version even while the panel itself is not on screen, where
    // isVisible() would be false for both.
    bool isWide() const { return m_wide->isVisibleTo(this); }
    bool hasHeightForWidth() const override { return true; }
    // Decides by the width asked about, not by the version now visible, since a layout asks before
    // it resizes. The 620 limit must stay the same as in apply(); otherwise the parent reserves
    // the height of the version that is not shown.
    int heightForWidth(int w) const override {
        QWidget* shown = w >= px(620) ? m_wide : m_narrow;
        return shown->hasHeightForWidth() ? shown->heightForWidth(w) : shown->sizeHint().height();
    }
    QSize sizeHint() const override { return {px(400), heightForWidth(px(400))}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override { apply(width()); }

private:
    // The two versions sit in no layout, so nothing else gives them a geometry. Only the shown one
    // is sized; the hidden one gets its size when a later resize switches to it.
    void apply(int w) {
        const bool wide = w >= px(620);
        m_wide->setVisible(wide);
        m_narrow->setVisible(!wide);
        (wide ? m_wide : m_narrow)->setGeometry(0, 0, w, height());
    }
    QWidget* m_wide;
    QWidget* m_narrow;
};

}  // namespace

HomeCommunityPanel::HomeCommunityPanel(core::ProviderContainer& container, bool isLocal, QWidget* parent)
    : QWidget(parent), m_container(container), m_isLocal(isLocal) {
    setObjectName(QStringLiteral("homeCommunityPanel"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_host = new HomePanelHost(QStringLiteral("home-panel-community"));
    box->addWidget(m_host);
    // The constructor puts nothing into the host itself; content comes only from this callback.
    // The scope is fixed by m_isLocal, so the panel stays on one feed for its whole life.
    container.watch(homeFeedPreviewProvider(scope()), this, [this](const core::AsyncValue<QList<QJsonObject>>&) { rebuild(); });
}

void HomeCommunityPanel::openCommunity(std::optional<int> tab) {
    // The tab is set before navigating, so it is already in place when the community page opens.
    // Without an argument it is 0 with a gym and 2 without; the button of the empty state passes
    // 1.
    m_container.notifier(pendingCommunityTabProvider).set(tab.value_or(m_isLocal ? 0 : 2));
    homeGo(QStringLiteral("/community"));
}

void HomeCommunityPanel::rebuild() {
    const core::AsyncValue<QList<QJsonObject>> preview = m_container.read(homeFeedPreviewProvider(scope()));
    // The link and the button hold a guarded pointer, so a tap arriving after the panel is
    // destroyed does nothing.
    QPointer<HomeCommunityPanel> self(this);
    HomePanelOptions o;
    o.title = AppLang::t(QStringLiteral("Dalla community"));
    o.subtitle = m_isLocal ? AppLang::t(QStringLiteral("Le novità della tua palestra")) : AppLang::t(QStringLiteral("Gli ultimi post"));
    o.linkLabel = AppLang::t(QStringLiteral("Apri"));
    o.onLink = [self] {
        if (self) self->openCommunity();
    };
    o.padding = QMargins(18, 16, 18, 18);
    QWidget* body;
    // The skeleton is for the first load only. A reload that still has the earlier value keeps
    // those posts on screen and does not flash.
    if (preview.isLoading() && !preview.hasValue()) {
        body = new HomeSkeletonList(3, 34);
    } else if (!preview.hasValue() || preview.value().isEmpty()) {
        auto* discover = new AppActionButton(AppLang::t(QStringLiteral("Scopri persone")), [self] {
            if (self) self->openCommunity(1);
        });
        discover->setObjectName(QStringLiteral("homeCommunityDiscover"));
        discover->setIcon(AppIcons::userAdd);
        body = new HomePanelEmpty(AppIcons::users, AppLang::t(QStringLiteral("Ancora niente da leggere")),
                                  AppLang::t(QStringLiteral("Segui amici, trainer e palestre: i loro post compaiono qui.")),
                                  discover);
        body->setObjectName(QStringLiteral("home-community-empty"));
    } else {
        body = new PostsView(preview.value());
    }
    m_host->setContent(new HomePanel(o, body));
}

namespace {

// The bool exists so that its initializer runs at program start; the registration is its side
// effect.
const bool homeCommunityRegistered = [] {
    HomeSlots::registerSlot(QString::fromLatin1(home_slot::communityPanel), [](const HomeSlotArgs& a) -> QWidget* {
        return new HomeCommunityPanel(a.container, a.profile.gymId && !a.profile.gymId->isEmpty());
    }, [](QWidget* view, const HomeSlotArgs& a) {
        // The feed it watches follows the scope: a new scope takes a new panel.
        auto* panel = qobject_cast<HomeCommunityPanel*>(view);
        // This must be the same test the factory above uses, with an empty gym id counting as no
        // gym. If the two differed, a fresh panel would fail this comparison at once.
        const bool local = a.profile.gymId && !a.profile.gymId->isEmpty();
        return panel && panel->scope() == (local ? QStringLiteral("local") : QStringLiteral("global"));
    });
    // Invalidates the whole family, so the local and the global preview are both covered whichever
    // one is on screen.
    HomeSlots::addRefresher([](core::ProviderContainer& c) { c.invalidate(homeFeedPreviewProvider); });
    return true;
}();

}  // namespace
