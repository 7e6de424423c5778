/*
 * Shows the posts of one hashtag as a scrolling list and lets the user filter it or move on to
 * another tag. The state lives in the tag, the three filter members and the page store m_pages;
 * the widgets are derived from them, with refreshChips(), renderTitle() and render() copying state
 * to screen. A filter tap changes a member, restarts m_pages and runs loadMore(), whose callback
 * rebuilds the whole list. Scrolling, a change of the scroll range and the end of each load all
 * lead to onScroll(), which asks m_pages whether another page is due. Loads outlive the call that
 * starts them, so code that runs after a wait checks a QPointer before touching the screen.
 */
#include "screens/community/hashtag_feed_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "screens/community/community_side_kit.h"
#include "screens/shell/page_registry.h"
#include "services/client_service.h"
#include "widgets/app_routes.h"
#include "widgets/app_switch.h"
#include "widgets/community/rich_post_text.h"
#include "widgets/load_error_view.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/wheel_pull_refresh.h"
#include "utils/calendar_names.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using HL1 = QLatin1StringView;

// Distance from the end of the list, in unscaled pixels, at which the next page is asked for;
// onScroll() passes it through px() first.
constexpr int kHashtagNearEndPx = 400;

// Takes the colour by value, so the caller's copy stays as it was. The alpha is replaced, not
// multiplied: a colour that was already translucent ends up at exactly a.
QColor hashtagAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// A painted icon button of the top bar (back, search, go, close).
class HashtagIconButton final : public QWidget {
public:
    // The button draws no text, so the tip also serves as the accessible name; without it a screen
    // reader would have nothing to announce.
    HashtagIconButton(QString icon, QString tip, std::function<void()> onTap) : m_icon(std::move(icon)), m_onTap(std::move(onTap)) {
        setFixedSize(px(40), px(40));
        setCursor(Qt::PointingHandCursor);
        setToolTip(tip);
        setAccessibleName(tip);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = pxF(20);
        // Half of the leftover space goes on each side: at a scale of 1 the 20 px icon sits 10 px
        // in from every edge of the 40 px button.
        IconLibrary::paintTinted(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), IconLibrary::setIconPath(m_icon),
                                 ClientColors::textPrimary());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acts on release and only inside the button, so a press that is dragged off before
        // letting go does nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
    }

private:
    QString m_icon;
    std::function<void()> m_onTap;
};

// A filter pill: accent on a 14 % tint with a 55 % border when selected, grey on a faint fill otherwise.
class HashtagFilterChip final : public QWidget {
public:
    // The label arrives already translated. The untranslated key that refreshChips() looks for is
    // set as the "filterKey" property by the screen's constructor.
    HashtagFilterChip(QString label, QString icon, std::function<void()> onTap)
        : m_label(std::move(label)), m_icon(std::move(icon)), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("hashtagChip"));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(m_label);
        // The width has to agree with paintEvent(): 28 is the 14 px padding on both sides, and 20
        // is the 14 px icon plus its 6 px gap. The font must be the same in both places too, or
        // the label would be cut off or sit off balance.
        const QFontMetrics fm(ui::TextStyle::of(13, 600).font());
        setFixedSize(fm.horizontalAdvance(m_label) + px(28) + (m_icon.isEmpty() ? 0 : px(20)), px(32));
    }
    void setSelected(bool on) {
        if (on == m_selected) return;
        m_selected = on;
        update();
    }
    bool selected() const { return m_selected; }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::primary();
        const QColor ink = m_selected ? accent : ClientColors::textSecondary();
        p.setPen(QPen(m_selected ? hashtagAlpha(accent, 0.55) : hashtagAlpha(ClientColors::textSecondary(), 0.18), 1));
        p.setBrush(m_selected ? hashtagAlpha(accent, 0.14) : hashtagAlpha(ClientColors::textSecondary(), 0.06));
        // The half pixel inset puts the centre of the 1 px border on pixel centres, which keeps it
        // sharp and inside the widget. A radius of half the height rounds the ends fully.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
        double x = pxF(14);
        if (!m_icon.isEmpty()) {
            const double s = pxF(14);
            IconLibrary::paintTinted(p, QRectF(x, (height() - s) / 2, s, s), IconLibrary::setIconPath(m_icon), ink);
            x += s + pxF(6);
        }
        p.setPen(ink);
        p.setFont(ui::TextStyle::of(13, 600).font());
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
    }

private:
    QString m_label;
    QString m_icon;
    std::function<void()> m_onTap;
    bool m_selected = false;
};

// Returned without a parent; the layout it is added to takes it over. The colour is read once,
// when the divider is built.
QWidget* hashtagDivider() {
    auto* line = new QWidget();
    line->setFixedSize(1, px(20));
    line->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::border().name(QColor::HexArgb)));
    return line;
}

// A compact post: avatar, name and age; the text with its own hashtags; the picture; the counts.
QWidget* hashtagTile(QWidget* screen, core::ProviderContainer& container, const QJsonObject& post, const QString& tag) {
    // The tile is a snapshot of the post: nothing here updates it later, and new data shows only
    // when render() builds new tiles. It has no parent until the list's layout adopts it.
    auto* tile = new QWidget();
    tile->setObjectName(QStringLiteral("hashtagPostTile"));
    auto* outer = new QHBoxLayout(tile);
    outer->setContentsMargins(px(16), px(14), px(16), px(14));
    outer->setSpacing(px(12));
    // The first non-empty source wins: author_name, then author, then the translated "Anonimo".
    // The picture below falls back in the same way, and with neither field set the avatar gets no
    // URL, just the person icon as its placeholder.
    QString name = posts::text(post, HL1("author_name"));
    if (name.isEmpty()) name = posts::text(post, HL1("author"));
    if (name.isEmpty()) name = AppLang::t(QStringLiteral("Anonimo"));
    QString picture = posts::text(post, HL1("author_avatar"));
    if (picture.isEmpty()) picture = posts::text(post, HL1("author_profile_picture"));
    auto* placeholder = new QLabel();
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setPixmap(QPixmap::fromImage(
        IconLibrary::renderTinted(IconLibrary::setIconPath(QStringLiteral("person-fill")), px(18), ClientColors::textSecondary(), 1.0)));
    auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 18, NetImageSize::avatarSm,
                                 hashtagAlpha(ClientColors::textSecondary(), 0.12), placeholder);
    outer->addWidget(avatar, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setSpacing(px(6));
    auto* head = new QVBoxLayout();
    head->setSpacing(0);
    auto* author = community_side::plainText(name, ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
    author->setObjectName(QStringLiteral("hashtagPostAuthor"));
    head->addWidget(author);
    // An empty label means the time is missing or unreadable; the row is then left out so that the
    // name stands alone without a blank line under it.
    const QString when = hashtag_feed::timeLabel(posts::text(post, HL1("created_at")), core::Clock::instance().now().toUTC());
    if (!when.isEmpty()) {
        auto* age = community_side::plainText(when, ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
        age->setObjectName(QStringLiteral("hashtagPostAge"));
        head->addWidget(age);
    }
    column->addLayout(head);
    const QString content = posts::text(post, HL1("content"));
    if (!content.isEmpty()) {
        auto* text = new RichPostText(container, content, ui::TextStyle::of(14.5, 400, ClientColors::textPrimary()), posts::mentionsOf(post));
        text->setObjectName(QStringLiteral("hashtagPostText"));
        // The tap handler outlives this function, so it keeps the screen through a QPointer and
        // the container as a plain pointer. The container therefore has to live longer than the
        // tile.
        QPointer<QWidget> from(screen);
        core::ProviderContainer* c = &container;
        const QString own = tag.toLower();
        text->setHashtagAction([from, c, own](const QString& tapped) {
            // A tap on the tag already being shown is ignored, whatever its case: "Legs" inside
            // the "legs" feed opens nothing. Any other tag is pushed on top of this page with its
            // case as tapped, so going back returns here, unlike a tag reached through the search.
            if (!from || tapped.toLower() == own) return;
            platform::runDetached(pushInPlaceRaw(from, new HashtagFeedScreen(*c, tapped)));
        });
        column->addWidget(text);
    }
    const QString image = posts::text(post, HL1("image_url"));
    if (!image.isEmpty()) {
        // The picture is fitted whole into a box of fixed height and kept to the left, so a tall
        // photo is shrunk rather than cropped. The fixed height also keeps the tile from changing
        // size when the image arrives.
        NetImageOptions options;
        options.url = image;
        options.blurhash = posts::text(post, HL1("image_url_blurhash"));
        options.size = NetImageSize::feed;
        options.fit = NetImageFit::contain;
        options.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        options.radius = 12;
        auto* picture = new NetImage(options);
        picture->setObjectName(QStringLiteral("hashtagPostImage"));
        picture->setFixedHeight(px(360));
        picture->setMaximumHeight(px(360));
        column->addWidget(picture);
    }
    // Zero counts are not drawn: 3 likes and 0 comments give a heart with "3" and nothing else,
    // and with both at zero the row is not created at all.
    const int likes = posts::count(post, HL1("like_count"));
    const int comments = posts::count(post, HL1("comment_count"));
    if (likes > 0 || comments > 0) {
        auto* counts = new QHBoxLayout();
        counts->setSpacing(px(6));
        const auto add = [counts](const QString& icon, int n, const QString& name) {
            auto* mark = new QLabel();
            mark->setPixmap(QPixmap::fromImage(IconLibrary::renderTinted(IconLibrary::setIconPath(icon), px(15), ClientColors::textSecondary(), 1.0)));
            counts->addWidget(mark);
            auto* value = community_side::plainText(QString::number(n), ui::TextStyle::of(12.5, 600, ClientColors::textSecondary()));
            value->setObjectName(name);
            counts->addWidget(value);
            counts->addSpacing(px(10));
        };
        if (likes > 0) add(QStringLiteral("heart"), likes, QStringLiteral("hashtagPostLikes"));
        if (comments > 0) add(QStringLiteral("chat"), comments, QStringLiteral("hashtagPostComments"));
        counts->addStretch();
        column->addLayout(counts);
    }
    outer->addLayout(column, 1);
    return tile;
}

}  // namespace

namespace hashtag_feed {

// The length is checked last, on what is really left. "  ##Leg Day! " is trimmed, loses its
// leading "#" signs, then the space and "!", and gives "legday"; "#a" comes down to "a" and gives
// none. Accented letters are dropped, not converted, so "Caffè" becomes "caff".
std::optional<QString> normalisedTag(const QString& typed) {
    static const QRegularExpression leading(QStringLiteral("^#+"));
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9_]"));
    QString t = typed.trimmed();
    t.remove(leading);
    t.remove(outside);
    t = t.toLower();
    if (t.size() < 2) return std::nullopt;
    return t;
}

// The current time is passed in rather than read here, so the result depends on the arguments and
// the app language alone.
QString timeLabel(const QString& createdAt, const QDateTime& nowUtc) {
    if (createdAt.isEmpty()) return {};
    static const QRegularExpression negativeOffset(QStringLiteral("-\\d\\d:\\d\\d$"));
    QString t = createdAt;
    // A time without a zone is taken as UTC; without the added "Z" Qt would read it as local time
    // and shift the age by the local offset. A minus offset needs the pattern because the date has
    // hyphens of its own: "2024-03-04T10:00:00" gets a "Z", while "2024-03-04T10:00:00-05:00" is
    // left alone.
    if (!t.endsWith(QLatin1Char('Z')) && !t.contains(QLatin1Char('+')) && !negativeOffset.match(t).hasMatch()) t += QLatin1Char('Z');
    QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(t, Qt::ISODate);
    if (!at.isValid()) return {};
    // The divisions below round down: 90 s gives "1m fa", 7199 s gives "1h fa", and 6 days and 23
    // hours give "6g fa". A time ahead of the clock makes the difference negative and falls into
    // the first case, "ora".
    const qint64 seconds = at.toUTC().secsTo(nowUtc.toUTC());
    if (seconds < 60) return QStringLiteral("ora");
    if (seconds < 3600) return QString::number(seconds / 60) + QStringLiteral("m fa");
    if (seconds < 86400) return QString::number(seconds / 3600) + QStringLiteral("h fa");
    if (seconds < 7 * 86400) return QString::number(seconds / 86400) + QStringLiteral("g fa");
    // From exactly 7 days on the date is shown, without a year. It is taken in UTC, so near
    // midnight it can differ from the day on the user's own calendar.
    const QDate day = at.toUTC().date();
    return QString::number(day.day()) + QLatin1Char(' ') + calendar_names::month(day.month(), false, calendar_names::Form::abbreviated);
}

}  // namespace hashtag_feed

// Builds the fixed parts once: the top bar, the filter bar and an empty scroll area. The tag is
// stored as given, without normalisedTag(), so it may hold capitals; comparisons elsewhere lower
// its case for that reason.
HashtagFeedScreen::HashtagFeedScreen(core::ProviderContainer& container, QString tag, QWidget* parent)
    : QWidget(parent), m_container(container), m_tag(std::move(tag)) {
    setObjectName(QStringLiteral("hashtagFeedScreen"));
    setProperty("surfaceName", QStringLiteral("HashtagFeedScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    // Shared by the callbacks below. They are stored in child widgets and connections, and each
    // checks it before using the screen.
    QPointer<HashtagFeedScreen> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The top bar: back, the title or the search field, and the actions.
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("hashtagBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(px(6), px(6), px(8), px(6));
    row->setSpacing(px(4));
    auto* back = new HashtagIconButton(QStringLiteral("arrow-left"), AppLang::t(QStringLiteral("Indietro")), [self] {
        if (self) popRoute(self);
    });
    back->setObjectName(QStringLiteral("hashtagBack"));
    row->addWidget(back);
    m_title = new QStackedWidget();
    auto* title = new QWidget();
    title->setCursor(Qt::PointingHandCursor);
    title->setObjectName(QStringLiteral("hashtagTitle"));
    // A plain QWidget has no click signal, so its mouse release is caught in eventFilter(), which
    // recognises the widget by the object name set above. Changing that name in one place alone
    // would stop the title from opening the search.
    title->installEventFilter(this);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(px(4), 0, 0, 0);
    titleRow->setSpacing(0);
    titleRow->addWidget(community_side::plainText(QStringLiteral("#"), ui::TextStyle::of(18, 800, AppColors::primary())));
    auto* name = community_side::plainText(m_tag, ui::TextStyle::of(18, 800, ClientColors::textPrimary()));
    name->setObjectName(QStringLiteral("hashtagTitleText"));
    titleRow->addWidget(name);
    titleRow->addStretch();
    // The title is added first and the search field second; renderTitle() relies on these being
    // index 0 and index 1.
    m_title->addWidget(title);
    auto* field = new QWidget();
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(px(4), 0, 0, 0);
    fieldRow->setSpacing(px(2));
    fieldRow->addWidget(community_side::plainText(QStringLiteral("#"), ui::TextStyle::of(17, 800, AppColors::primary())));
    m_search = new QLineEdit();
    m_search->setObjectName(QStringLiteral("hashtagSearch"));
    m_search->setPlaceholderText(AppLang::t(QStringLiteral("Cerca hashtag")));
    m_search->setFrame(false);
    m_search->setFont(ui::TextStyle::of(16, 600).font());
    connect(m_search, &QLineEdit::returnPressed, this, [self] {
        if (self) self->switchTag(self->m_search->text());
    });
    fieldRow->addWidget(m_search, 1);
    m_title->addWidget(field);
    row->addWidget(m_title, 1);
    m_searchButton = new HashtagIconButton(QStringLiteral("search"), AppLang::t(QStringLiteral("Cerca hashtag")), [self] {
        if (self) self->openSearch();
    });
    m_searchButton->setObjectName(QStringLiteral("hashtagSearchButton"));
    row->addWidget(m_searchButton);
    m_searchActions = new QWidget();
    auto* actions = new QHBoxLayout(m_searchActions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(0);
    auto* go = new HashtagIconButton(QStringLiteral("arrow-right"), AppLang::t(QStringLiteral("Vai")), [self] {
        if (self) self->switchTag(self->m_search->text());
    });
    go->setObjectName(QStringLiteral("hashtagGo"));
    auto* cancel = new HashtagIconButton(QStringLiteral("x-lg"), AppLang::t(QStringLiteral("Annulla")), [self] {
        if (self) self->closeSearch();
    });
    cancel->setObjectName(QStringLiteral("hashtagCancel"));
    actions->addWidget(go);
    actions->addWidget(cancel);
    row->addWidget(m_searchActions);
    column->addWidget(bar);

    // The filter bar: 46 px, scrolling sideways.
    auto* filters = new QScrollArea();
    filters->setObjectName(QStringLiteral("hashtagFilters"));
    filters->setFixedHeight(px(46));
    filters->setFrameShape(QFrame::NoFrame);
    filters->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    filters->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    filters->setWidgetResizable(true);
    ui::clearScrollBackground(filters);
    auto* chips = new QWidget();
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(px(12), px(7), px(12), px(7));
    chipRow->setSpacing(px(8));
    // The Italian label does two jobs: translated it is the text on the chip, untranslated it is
    // the "filterKey" by which refreshChips() finds it. An empty icon name means no icon and a
    // narrower chip. The taps only call the screen's setters; a chip never selects itself.
    const auto chip = [&](const char* label, const char* icon, std::function<void()> onTap) {
        auto* c = new HashtagFilterChip(AppLang::t(QString::fromUtf8(label)), QString::fromLatin1(icon), std::move(onTap));
        c->setProperty("filterKey", QString::fromUtf8(label));
        m_chips.append(c);
        chipRow->addWidget(c);
    };
    chip("Rilevanti", "", [self] {
        if (self) self->setRanking(QStringLiteral("smart"));
    });
    chip("Recenti", "", [self] {
        if (self) self->setRanking(QStringLiteral("time"));
    });
    chipRow->addWidget(hashtagDivider());
    chip("Tutti", "", [self] {
        if (self) self->setScope(QStringLiteral("all"));
    });
    chip("Palestra", "", [self] {
        if (self) self->setScope(QStringLiteral("local"));
    });
    chip("Globale", "", [self] {
        if (self) self->setScope(QStringLiteral("global"));
    });
    chipRow->addWidget(hashtagDivider());
    chip("Con foto", "image", [self] {
        if (self) self->toggleWithImage();
    });
    chipRow->addStretch();
    filters->setWidget(chips);
    column->addWidget(filters);
    column->addWidget(ui::hairline());

    m_scroll = new QScrollArea();
    m_scroll->setObjectName(QStringLiteral("hashtagList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollBackground(m_scroll);
    column->addWidget(m_scroll, 1);
    // Covers movement by the user as well as the position that render() puts back.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [self] {
        if (self) self->onScroll();
    });
    // A page that leaves the list shorter than the view asks for the next one.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [self] {
        if (self) self->onScroll();
    });
    // The task given here finishes only when refresh() has finished its load, not as soon as the
    // load has been started.
    WheelPullRefresh::whileRunning(m_scroll, this, [self]() -> QCoro::Task<void> {
        if (self) co_await self->refresh();
    });
    // These three need the widgets made above, so they come last. render() gives the scroll area a
    // body before the first request starts; loadMore() then runs detached, as a constructor cannot
    // wait for it.
    renderTitle();
    refreshChips();
    render();
    platform::runDetached(loadMore());
}

// Returning true ends the handling of the title's release here; everything else goes on to the
// base class.
bool HashtagFeedScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("hashtagTitle")) {
        openSearch();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The values compared here are the defaults. The member initialisers and clearFilters() hold the
// same three, and they must change together, or a fresh or cleared feed would count as filtered
// and the empty page would show the wrong message.
bool HashtagFeedScreen::filtersActive() const {
    return m_ranking != QLatin1String("smart") || m_scope != QLatin1String("all") || m_withImage;
}

QString HashtagFeedScreen::shownBody() const { return m_pages.shownBody(); }

// The cast relies on m_chips holding nothing but HashtagFilterChip objects, which the constructor
// alone appends. The labels come out in the order of the bar and in the app's language.
QStringList HashtagFeedScreen::chipLabels() const {
    QStringList out;
    for (QWidget* c : m_chips) out << static_cast<HashtagFilterChip*>(c)->label();
    return out;
}

// Accepts the untranslated key or the text shown, so a caller can find a chip in either form.
// Gives null when neither matches.
QWidget* HashtagFeedScreen::chip(const QString& label) const {
    for (QWidget* c : m_chips)
        if (c->property("filterKey").toString() == label || static_cast<HashtagFilterChip*>(c)->label() == label) return c;
    return nullptr;
}

// The page store supplies the cursor and calls the fetch; render() is handed over as the callback
// that brings its state to the screen.
QCoro::Task<void> HashtagFeedScreen::loadMore() {
    // The screen can be deleted while the request is under way, so this is checked after the wait,
    // before the timer is set on it.
    const QPointer<QObject> alive(this);
    co_await m_pages.loadNext(this, [this](std::optional<QString> cursor) -> QCoro::Task<QJsonObject> {
        const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        // Thrown inside the fetch task, so a missing service reaches whoever awaits the fetch in
        // the same form as a failed request.
        if (!service) throw std::runtime_error("no client service");
        // An empty tag is sent as no tag at all. The tag and the filters are read from the members
        // when the fetch runs, which is why applyFilters() sets them before it reloads.
        const std::optional<QString> tag = m_tag.isEmpty() ? std::nullopt : std::optional<QString>(m_tag);
        co_return co_await service->getCommunityFeed(m_scope, cursor, tag, m_ranking, m_withImage);
    }, [this] { render(); });
    // The list laid out with the page: a view still not full reads the next one.
    if (alive) QTimer::singleShot(0, this, [this] { onScroll(); });
}

// The restart has to come first: loadMore() by itself carries on from wherever the page store
// stands.
QCoro::Task<void> HashtagFeedScreen::refresh() {
    m_pages.restart();
    co_await loadMore();
}

// Called often, and several times for one change of layout, so it must stay cheap and harmless to
// repeat. Whether a page is really due is left to wantsMoreAt().
void HashtagFeedScreen::onScroll() {
    if (!m_scroll->isVisible()) return;  // hidden, the list has no height to fill
    if (m_pages.wantsMoreAt(m_scroll->verticalScrollBar(), px(kHashtagNearEndPx))) platform::runDetached(loadMore());
}

// The order matters: the change is made first because the chips and the request both read the
// members. The chips switch at once, without waiting for the answer. There is no test for an
// unchanged value, so tapping a chip that is already selected reloads the feed too.
void HashtagFeedScreen::applyFilters(std::function<void()> change) {
    change();
    refreshChips();
    platform::runDetached(refresh());
}

void HashtagFeedScreen::setRanking(const QString& ranking) {
    applyFilters([this, ranking] { m_ranking = ranking; });
}

void HashtagFeedScreen::setScope(const QString& scope) {
    applyFilters([this, scope] { m_scope = scope; });
}

// Unlike the order and scope chips, this one is a switch: a second tap turns it off again, with a
// reload each time.
void HashtagFeedScreen::toggleWithImage() {
    applyFilters([this] { m_withImage = !m_withImage; });
}

// All three values are reset inside one change, so the feed reloads once and not three times.
void HashtagFeedScreen::clearFilters() {
    applyFilters([this] {
        m_ranking = QStringLiteral("smart");
        m_scope = QStringLiteral("all");
        m_withImage = false;
    });
}

// Each chip is worked out afresh from the members, so choosing "Recenti" clears "Rilevanti"
// without either knowing of the other. The keys must match the labels given in the constructor
// letter for letter: chip() returns null for an unknown key and that chip is silently skipped.
void HashtagFeedScreen::refreshChips() {
    const auto set = [this](const char* key, bool on) {
        if (auto* c = static_cast<HashtagFilterChip*>(chip(QString::fromUtf8(key)))) c->setSelected(on);
    };
    set("Rilevanti", m_ranking == QLatin1String("smart"));
    set("Recenti", m_ranking == QLatin1String("time"));
    set("Tutti", m_scope == QLatin1String("all"));
    set("Palestra", m_scope == QLatin1String("local"));
    set("Globale", m_scope == QLatin1String("global"));
    set("Con foto", m_withImage);
}

void HashtagFeedScreen::openSearch() {
    m_searching = true;
    m_search->setText(m_tag);
    renderTitle();
    QPointer<HashtagFeedScreen> self(this);
    // Focus is set on the next turn of the event loop, once the click that opened the search has
    // been dealt with. Selecting the whole text lets the first key typed replace the current tag.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->m_search->setFocus();
        self->m_search->selectAll();
    });
}

// Puts the current tag back in the field, so text typed and then abandoned is not kept. The feed
// itself is not reloaded.
void HashtagFeedScreen::closeSearch() {
    m_searching = false;
    m_search->setText(m_tag);
    renderTitle();
}

// The only place that turns m_searching into visible widgets; code that changes the flag has to
// call this afterwards. The search button and the pair of go and cancel buttons are never shown
// together.
void HashtagFeedScreen::renderTitle() {
    m_title->setCurrentIndex(m_searching ? 1 : 0);
    m_searchButton->setVisible(!m_searching);
    m_searchActions->setVisible(m_searching);
}

void HashtagFeedScreen::switchTag(const QString& typed) {
    const std::optional<QString> tag = hashtag_feed::normalisedTag(typed);
    if (!tag) return;  // stays open: nothing to go to
    // The typed tag is already in lower case, but m_tag may not be, so it is lowered for the
    // comparison: typing "legs" in a feed opened as "Legs" just closes the search.
    if (*tag == m_tag.toLower()) {
        closeSearch();
        return;
    }
    // The new feed takes this page's place: going back skips this tag.
    auto* page = new HashtagFeedScreen(m_container, *tag);
    // The navigator and the route are obtained through this page, so both are fetched before it is
    // popped.
    core::Navigator* navigator = inPlaceNavigator(this);
    const AppRoute route = inPlaceRoute(this, page);
    if (!navigator) {
        // The new page has no parent and was not presented, so nothing else would free it. Its
        // first load has already started in its constructor; the check in loadMore() covers the
        // deletion.
        delete page;
        return;
    }
    // From here on only the local navigator and route are used, not the members, because popping
    // may end this screen's life.
    popRoute(this);
    platform::runDetached(presentRoute(navigator, route));
}

// Builds the whole body anew from m_pages each time instead of patching the old one, so pointers
// to tiles must not be kept across a call. Nothing is shown until the finished host is set at the
// end.
void HashtagFeedScreen::render() {
    // Read before the body is replaced, so that adding a page does not throw the reader back to
    // the top.
    const int keep = m_scroll->verticalScrollBar()->value();
    auto* host = new QWidget();
    host->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(host);
    outer->setContentsMargins(0, 0, 0, px(16));
    auto* page = new QWidget();
    page->setMaximumWidth(px(680));
    outer->addStretch();
    // With a factor of 100 against side stretches of 0, the page takes the width first, up to its
    // 680 px limit, and the sides share the rest. In a 1000 px view at a scale of 1 that leaves
    // about 160 px on each side; a narrow view is filled completely.
    outer->addWidget(page, 100);
    outer->addStretch();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<HashtagFeedScreen> self(this);
    const QString shown = shownBody();
    if (shown == QLatin1String("loading")) {
        column->addStretch();
        column->addWidget(new KitSpinner(24), 0, Qt::AlignHCenter);
        column->addStretch();
    } else if (shown == QLatin1String("error")) {
        LoadErrorView::Options look;
        look.messageName = QStringLiteral("hashtagError");
        look.retryName = QStringLiteral("hashtagRetry");
        auto* failed = new LoadErrorView(m_pages.failure, AppLang::t(QStringLiteral("Errore di rete")), look);
        // Retrying from the full-page error goes through refresh(), so it begins again at the
        // first page.
        connect(failed, &LoadErrorView::retryRequested, this, [self] {
            if (self) platform::runDetached(self->refresh());
        });
        column->addWidget(failed, 1);
    } else if (shown == QLatin1String("empty")) {
        column->addStretch();
        auto* icon = new QLabel();
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(QPixmap::fromImage(
            IconLibrary::renderTinted(IconLibrary::setIconPath(QStringLiteral("search")), px(40), ClientColors::textSecondary(), 1.0)));
        column->addWidget(icon);
        column->addSpacing(px(12));
        const QVariantMap args{{QStringLiteral("tag"), m_tag}};
        // The wording depends on the filters because the way out does: with filters on, posts may
        // exist outside them and a button to clear them follows; with none, the tag has no posts
        // to show and a hint invites the first one.
        auto* title = community_side::plainText(filtersActive() ? AppLang::tArgs(QStringLiteral("Nessun post con #{tag} per i filtri scelti"), args)
                                                   : AppLang::tArgs(QStringLiteral("Ancora nessun post con #{tag}"), args),
                                   ui::TextStyle::of(15, 700, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("hashtagEmpty"));
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        column->addWidget(title);
        if (filtersActive()) {
            column->addWidget(community_side::textButton(AppLang::t(QStringLiteral("Rimuovi filtri")), QStringLiteral("hashtagClearFilters"), [self] {
                if (self) self->clearFilters();
            }, this), 0, Qt::AlignHCenter);
        } else {
            auto* hint = community_side::plainText(AppLang::t(QStringLiteral("Sii il primo — usa questo tag in un post.")),
                                      ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
            hint->setAlignment(Qt::AlignCenter);
            column->addWidget(hint);
        }
        column->addStretch();
    } else {
        for (int i = 0; i < m_pages.posts.size(); ++i) {
            // The line goes before each tile but the first, so there is none above the list or
            // after the last post.
            if (i > 0) column->addWidget(ui::hairline());
            column->addWidget(hashtagTile(this, m_container, m_pages.posts.at(i), m_tag));
        }
        // The footer may be null, and then nothing is added. Its callback runs loadMore() and not
        // refresh(), so it continues from the pages already held instead of starting over.
        if (QWidget* foot = community_side::pagesFooter(m_pages, QStringLiteral("hashtag"), [self] {
                if (self) platform::runDetached(self->loadMore());
            }, this))
            column->addWidget(foot);
        column->addStretch();
    }
    // The scroll area takes ownership of the new host and deletes the previous one with all its
    // tiles.
    m_scroll->setWidget(host);
    // Must follow setWidget(). The scroll bar limits the value to its range, so a shorter body
    // simply ends up at its own end.
    m_scroll->verticalScrollBar()->setValue(keep);
}

// ---------------------------------------------------------------------------

namespace {

// The variable exists for its initialiser, which registers the page by name while the program
// starts. registerPage() thus runs before main() has set up the application, but the factory it
// stores creates widgets only when called. A missing "tag" argument gives an empty string, which
// loadMore() sends as no tag.
const bool kHashtagFeedRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("HashtagFeedScreen"), [](const PageArgs& args) -> QWidget* {
        return new HashtagFeedScreen(args.container, args.values.value(QStringLiteral("tag")).toString());
    });
    return true;
}();

}  // namespace
