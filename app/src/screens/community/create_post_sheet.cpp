/*
 * Builds the sheet where a user writes a community post: body text, tags, pictures or a video, and
 * an attached plan. The constructor lays out the fixed areas; the chip, media and plan areas are
 * emptied and built again from the members, so a handler changes the member first and then calls
 * refresh or rebuildChips. Pictures and a video exclude each other. submit asks for the audience,
 * sends the content through ClientService, then closes the sheet with the created post or shows
 * why it failed. Coroutines that wait hold a QPointer to the sheet and test it before touching
 * members again.
 */
#include "screens/community/create_post_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "models/post_composer_rules.h"
#include "platform/crash_reporting.h"
#include "platform/media_player.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "providers/intent_providers.h"
#include "providers/session_providers.h"
#include "screens/shell/page_registry.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/community/comment_body.h"
#include "widgets/account/email_verification.h"
#include "widgets/media/emoji_keyboard.h"
#include "widgets/layout.h"
#include "widgets/community/mention_autocomplete_field.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/plan_widgets.h"
#include "widgets/media/video_player.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using L1 = QLatin1StringView;

// Side of a picture tile and of the "Aggiungi" tile, before px(); the height of the picture strip
// is derived from it too.
constexpr int kComposeTile = 120;
constexpr int kComposeEmojiHeight = 300;
// Exclusive limit: a failure text of 139 characters is shown, one of 140 gives way to the general
// message.
constexpr int kComposeErrorMaxLength = 140;

// A tappable box with rounded corners and an optional tint.
class ComposeTap final : public QWidget {
public:
    // A fill with alpha 0 makes a tap area that draws nothing of its own, as for the toolbar
    // entries and the small close marks. The caller adds the content by setting a layout.
    ComposeTap(std::function<void()> onTap, QColor fill, double radius, QWidget* parent = nullptr)
        : QWidget(parent), m_onTap(std::move(onTap)), m_fill(fill), m_radius(radius) {
        setCursor(Qt::PointingHandCursor);
    }
    void setFill(const QColor& fill) {
        m_fill = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_fill.alpha() == 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(rect()), px(m_radius), px(m_radius));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The tap counts on release and only inside the box, so pressing, dragging away and
        // letting go cancels it. The isEnabled test lets refreshPublish block the video entry
        // through setEnabled alone.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap && isEnabled()) m_onTap();
    }

private:
    std::function<void()> m_onTap;
    QColor m_fill;
    double m_radius;
};

// Replaces the alpha of the colour instead of multiplying it, so a colour that is already
// translucent ends at exactly the given value.
QColor composeTint(const QColor& c, double alpha) {
    QColor out = c;
    out.setAlphaF(alpha);
    return out;
}

// A picked picture cropped to fill its tile, with rounded corners.
class ComposeImageTile final : public QWidget {
public:
    explicit ComposeImageTile(const QByteArray& bytes, QWidget* parent = nullptr) : QWidget(parent) {
        // Bytes that cannot be decoded leave m_image null; paintEvent then shows just the tinted
        // rounded square, and the tile keeps its size and its remove mark.
        m_image.loadFromData(bytes);
        setFixedSize(px(kComposeTile), px(kComposeTile));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), px(12), px(12));
        p.setClipPath(clip);
        p.fillRect(rect(), composeTint(ClientColors::textPrimary(), 0.06));
        if (m_image.isNull()) return;
        // Expanding keeps the proportions and covers the whole tile, and the clip cuts off what
        // sticks out. A 400x200 picture in a 120x120 tile scales to 240x120 and is drawn from x =
        // (120 - 240) / 2 = -60, which hides 60 on the left and 60 on the right.
        const QSize scaled = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
        p.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

// The picked video, paused on open; a tap plays or pauses it.
class ComposeVideoPreview final : public QWidget {
public:
    // The preview does not own the player: the sheet creates it, keeps it across rebuilds of the
    // media area and disposes of it. m_player is a QPointer, so a preview that outlives the player
    // sees null in its handlers.
    ComposeVideoPreview(platform::MediaPlayer* player, QWidget* parent = nullptr) : QWidget(parent), m_player(player) {
        setObjectName(QStringLiteral("composeVideoPreview"));
        m_view = new VideoView(this);
        m_view->setPlayer(player);
        // The view and the play icon lie over the whole preview. Letting mouse events through both
        // is what brings a tap to mouseReleaseEvent of this widget.
        m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_play = new PlanSetIcon(QStringLiteral("play-circle-fill"), 54, QColor(255, 255, 255, 230), this);
        m_play->setAttribute(Qt::WA_TransparentForMouseEvents);
        setCursor(Qt::PointingHandCursor);
        QPointer<ComposeVideoPreview> self(this);
        // The size of the video is known only once the file is loaded. Until then heightForWidth
        // answers for 16:9, and updateGeometry makes the layout ask again with the real
        // proportions.
        connect(player, &platform::MediaPlayer::fileLoaded, this, [self] {
            if (self) self->updateGeometry();
        });
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    // Height follows the video's proportions up to a cap of px(340). With a width of 520, a
    // 1920x1080 video gives 520 / 1.78 = 292, while a 1080x1920 one would give 924 and is held at
    // the cap. The test for at least 1 in both directions avoids a division by zero before
    // loading.
    int heightForWidth(int w) const override {
        const QSize v = m_player ? m_player->videoSize() : QSize();
        const double aspect = v.width() >= 1 && v.height() >= 1 ? double(v.width()) / v.height() : 16.0 / 9.0;
        return std::min(px(340), int(w / aspect));
    }
    QSize sizeHint() const override { return QSize(px(520), heightForWidth(px(520))); }

protected:
    void resizeEvent(QResizeEvent*) override {
        m_view->setGeometry(rect());
        m_play->move((width() - m_play->width()) / 2, (height() - m_play->height()) / 2);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(rect()), px(14), px(14));
        // Sets the icon again at each repaint, so a pause or resume that did not come from a tap
        // here is picked up the next time the widget is painted.
        m_play->setVisible(!m_player || m_player->isPaused());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !m_player) return;
        m_player->setPaused(!m_player->isPaused());
        m_play->setVisible(m_player->isPaused());
    }

private:
    QPointer<platform::MediaPlayer> m_player;
    VideoView* m_view = nullptr;
    PlanSetIcon* m_play = nullptr;
};

// The video block: the preview with its badge bottom left and the remove mark top right.
class ComposeVideoBox final : public QWidget {
public:
    // Only the preview is in the layout and decides the height of the box. The badge and the
    // remove mark are plain children floating above it, so resizeEvent has to place them by hand.
    ComposeVideoBox(QWidget* preview, QLabel* badge, QWidget* remove) : m_badge(badge), m_remove(remove) {
        auto* stack = new QVBoxLayout(this);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(preview);
        badge->setParent(this);
        remove->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The width limit must be set before adjustSize, because the badge wraps its text and its
        // height depends on the width allowed. The position from the bottom then uses that final
        // height. A box 520 wide allows a badge of 496.
        m_badge->setMaximumWidth(width() - px(24));
        m_badge->adjustSize();
        m_badge->move(px(10), height() - m_badge->height() - px(10));
        m_remove->move(width() - m_remove->width() - px(10), px(10));
        // The preview fills the same area, so both overlays are raised to stay visible above it
        // and to let the remove mark receive its tap.
        m_badge->raise();
        m_remove->raise();
    }

private:
    QLabel* m_badge;
    QWidget* m_remove;
};

// A 24 square with radius 12 is drawn as a circle. The mark comes without a parent, and the caller
// gives it one and places it.
QWidget* composeRemoveMark(std::function<void()> onTap, const QString& name) {
    auto* mark = new ComposeTap(std::move(onTap), QColor(0, 0, 0, 150), 12);
    mark->setObjectName(name);
    mark->setFixedSize(px(24), px(24));
    auto* row = new QHBoxLayout(mark);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new PlanSetIcon(QStringLiteral("x-lg"), 12, Qt::white), 0, Qt::AlignCenter);
    return mark;
}

// One entry of the toolbar: an icon and its hint.
ComposeTap* composeToolbarEntry(const QString& name, const QString& icon, const QString& label, std::function<void()> onTap,
                                QColor ink = QColor()) {
    auto* entry = new ComposeTap(std::move(onTap), QColor(0, 0, 0, 0), 10);
    // toolbarEntries cuts this same prefix off again to list the entries, so the two strings have
    // to change together.
    entry->setObjectName(QStringLiteral("composeTool-") + name);
    // An invalid colour, the default of ink, stands for "no special colour" and falls back to the
    // secondary text colour.
    const QColor color = ink.isValid() ? ink : ClientColors::textSecondary();
    auto* row = ui::hbox({new PlanSetIcon(icon, 17, color), ui::gap(6), ui::text(label, ui::TextStyle::of(13, 600, color))});
    ui::padding(row, 8, 8, 8, 8);
    entry->setLayout(row);
    return entry;
}

// The kind of an attached plan as the pill names it.
QString composeSourceLabel(const QString& kind) {
    if (kind == L1("diet")) return QStringLiteral("Dieta");
    if (kind == L1("split")) return QStringLiteral("Piano");
    return QStringLiteral("Workout");
}

// The message of a refused post: the server's "detail", or the text of
// another failure when it is short, else "Errore nella pubblicazione".
QString composeFailureText(std::exception_ptr error) {
    QString message = AppLang::t(QStringLiteral("Errore nella pubblicazione"));
    if (const std::optional<QString> detail = replyDetailOf(error); detail && !detail->trimmed().isEmpty())
        return AppLang::tServer(*detail);
    if (replyStatusOf(error)) return message;
    QString text = apiErrorText(error);
    // Removes the 11 characters of the marker: "Exception: timed out" becomes "timed out".
    if (const qsizetype at = text.indexOf(QLatin1String("Exception: ")); at >= 0) text.remove(at, 11);
    text = text.trimmed();
    if (!text.isEmpty() && text.size() < kComposeErrorMaxLength) message = AppLang::tServer(text);
    return message;
}

// The initializer runs during static initialization and registers the page by name, so
// PageRegistry can build the sheet without its callers including this class. The bool exists only
// to have something to initialize.
const bool kCreatePostSheetRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("CreatePostSheet"), [](const PageArgs& args) -> QWidget* {
        CreatePostSheet::Params params;
        params.scope = args.values.value(QStringLiteral("scope")).toString();
        // An absent "scope" argument reads as an empty string and becomes "local". The constructor
        // still turns that into "global" for a user without a gym.
        if (params.scope.isEmpty()) params.scope = QStringLiteral("local");
        params.authorPicture = args.values.value(QStringLiteral("authorPicture")).toString();
        return new CreatePostSheet(args.container, params);
    });
    return true;
}();

// The tags offered when the backend suggests none.
QList<QJsonObject> composerStandingTags() {
    QList<QJsonObject> out;
    for (const char* tag : {"Allenamento", "Motivazione", "Forza", "Progressi", "Nutrizione"})
        out.append(QJsonObject{{QStringLiteral("tag"), QString::fromLatin1(tag)}});
    return out;
}

}  // namespace

CreatePostSheet::CreatePostSheet(core::ProviderContainer& container, Params params, QWidget* parent)
    : QWidget(parent), m_container(container), m_params(std::move(params)) {
    setObjectName(QStringLiteral("createPostSheet"));
    // Only a starting value: submit replaces it with the audience chosen in the menu. Without a
    // gym there is no local feed to post to, so the requested scope is ignored.
    m_scope = hasGym() ? m_params.scope : QStringLiteral("global");
    // The callbacks below capture this guarded pointer instead of the bare this, and do nothing
    // once the sheet is gone.
    QPointer<CreatePostSheet> self(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollArea(scroll);
    outer->addWidget(scroll);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("createPostContent"));
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    ui::padding(column, 20, 16, 20, 16);
    column->setSpacing(px(12));

    // Header.
    auto* title = ui::text(AppLang::t(QStringLiteral("Nuovo Post")), ui::TextStyle::of(18, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("createPostTitle"));
    auto* closeButton = new AppCloseButton([self] {
        if (self) self->close();
    });
    closeButton->setObjectName(QStringLiteral("createPostClose"));
    column->addLayout(ui::hbox({title, ui::stretch(), closeButton}));

    // Error banner.
    m_banner = new QWidget();
    m_banner->setObjectName(QStringLiteral("createPostError"));
    m_banner->setAttribute(Qt::WA_StyledBackground);
    // The colour is written with its alpha (HexArgb); the default form of name() leaves alpha out
    // and would give a solid red banner. The id selector keeps the rule from spreading to the
    // children.
    m_banner->setStyleSheet(QStringLiteral("#createPostError { background: %1; border-radius: %2px; }")
                                .arg(composeTint(ClientColors::danger(), 0.12).name(QColor::HexArgb))
                                .arg(px(12)));
    m_bannerText = ui::text(QString(), ui::TextStyle::of(13, 600, ClientColors::danger()));
    m_bannerText->setObjectName(QStringLiteral("createPostErrorText"));
    m_bannerText->setWordWrap(true);
    auto* bannerClose = new ComposeTap([self] {
        if (self) self->setError(std::nullopt);
    }, QColor(0, 0, 0, 0), 10);
    bannerClose->setFixedSize(px(24), px(24));
    auto* bannerCloseRow = new QHBoxLayout(bannerClose);
    bannerCloseRow->setContentsMargins(0, 0, 0, 0);
    bannerCloseRow->addWidget(new PlanSetIcon(QStringLiteral("x-lg"), 13, ClientColors::danger()), 0, Qt::AlignCenter);
    auto* bannerRow = ui::hbox({new PlanSetIcon(QStringLiteral("exclamation-circle"), 18, ClientColors::danger()), ui::gap(10),
                                m_bannerText, ui::gap(8), bannerClose});
    // Index 2 is the text, after the icon (0) and the gap (1). It takes the spare width, so a long
    // message wraps and the close mark stays at the right edge. Adding an item before it shifts
    // this index.
    bannerRow->setStretch(2, 1);
    ui::padding(bannerRow, 12, 10, 10, 10);
    m_banner->setLayout(bannerRow);
    m_banner->hide();
    column->addWidget(m_banner);

    // Author.
    const std::optional<User> user = m_container.read(currentUserProvider);
    const QString username = user ? user->username : QString();
    auto* avatar = new NetAvatar(m_params.authorPicture.isEmpty() ? std::nullopt : std::optional<QString>(m_params.authorPicture),
                                 16, NetImageSize::avatarSm, composeTint(ClientColors::textPrimary(), 0.08),
                                 new PlanSetIcon(QStringLiteral("person-fill"), 16, ClientColors::textSecondary()));
    auto* name = ui::text(username, ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
    name->setObjectName(QStringLiteral("createPostAuthor"));
    column->addLayout(ui::hbox({avatar, ui::gap(10), name, ui::stretch()}));

    // Body and counter.
    MentionAutocompleteField::Options fieldOptions;
    fieldOptions.minLines = 2;
    fieldOptions.maxLines = 0;
    fieldOptions.placeholder = AppLang::t(QStringLiteral("Cosa succede?"));
    fieldOptions.style = ui::TextStyle::of(16, 400, ClientColors::textPrimary());
    m_body = new MentionAutocompleteField(m_container, fieldOptions);
    m_body->setObjectName(QStringLiteral("createPostBody"));
    // onBodyChanged writes to the counter, the banner and the publish button, and the last of
    // these is created further down. Text must therefore not be put into the field before the
    // constructor has built them all.
    connect(m_body, &QPlainTextEdit::textChanged, this, [self] {
        if (self) self->onBodyChanged();
    });
    // The emoji keyboard and typing in the field take turns: focus coming back to the field closes
    // the emoji panel through toggleEmoji.
    connect(m_body, &MentionAutocompleteField::focusChanged, this, [self](bool focused) {
        if (self && focused && self->m_emoji) self->toggleEmoji();
    });
    column->addWidget(m_body);
    m_counter = ui::text(post_compose::bodyCounter(QString()), ui::TextStyle::of(11.5, 500, ClientColors::textTertiary()));
    m_counter->setObjectName(QStringLiteral("createPostCounter"));
    m_counter->setAlignment(Qt::AlignRight);
    column->addWidget(m_counter);

    // An empty layout that holds the place of the media between the counter and the tags.
    // rebuildMedia fills it later, so the order in the column stays fixed whatever is picked
    // first.
    m_mediaBox = new QVBoxLayout();
    m_mediaBox->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_mediaBox);
    m_chips = new QWidget();
    m_chips->setObjectName(QStringLiteral("createPostTags"));
    m_chipsBox = new QHBoxLayout(m_chips);
    m_chipsBox->setContentsMargins(0, 0, 0, 0);
    m_chipsBox->setSpacing(px(6));
    auto* chipsScroll = new QScrollArea();
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipsScroll->setFixedHeight(px(40));
    chipsScroll->setWidget(m_chips);
    ui::clearScrollArea(chipsScroll);
    chipsScroll->setObjectName(QStringLiteral("createPostTagsScroll"));
    // Stays hidden until loadSuggestions has answered. rebuildChips then shows the area if there
    // is at least one chip, so no empty strip appears while waiting.
    chipsScroll->hide();
    column->addWidget(chipsScroll);
    m_sourceBox = new QVBoxLayout();
    m_sourceBox->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_sourceBox);
    column->addStretch(1);
    column->addWidget(ui::hairline());

    // Toolbar.
    const post_compose::RoleAbilities can = post_compose::abilitiesFor(role());
    auto* tools = new QWidget();
    tools->setObjectName(QStringLiteral("createPostToolbar"));
    auto* toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(px(2));
    m_toolbar.append(composeToolbarEntry(QStringLiteral("photo"), QStringLiteral("image"), AppLang::t(QStringLiteral("Foto")), [self] {
        if (self) self->pickImages();
    }));
    // Kept in a member as well as in the list, because refreshPublish disables this entry while a
    // video is being picked.
    m_videoEntry = composeToolbarEntry(QStringLiteral("video"), QStringLiteral("camera-video"), QStringLiteral("Video"), [self] {
        if (self) platform::runDetached(self->pickVideo());
    });
    m_toolbar.append(m_videoEntry);
    if (can.attachWorkout)
        m_toolbar.append(composeToolbarEntry(QStringLiteral("workout"), QStringLiteral("activity"), QStringLiteral("Allega workout"), [self] {
            if (self) platform::runDetached(self->attach(QStringLiteral("workout")));
        }));
    if (can.attachDiet)
        m_toolbar.append(composeToolbarEntry(QStringLiteral("diet"), QStringLiteral("egg-fried"), QStringLiteral("Allega dieta"), [self] {
            if (self) platform::runDetached(self->attach(QStringLiteral("diet")));
        }));
    if (can.attachSplit)
        m_toolbar.append(composeToolbarEntry(QStringLiteral("split"), QStringLiteral("calendar-week"), QStringLiteral("Allega piano"), [self] {
            if (self) platform::runDetached(self->attach(QStringLiteral("split")));
        }));
    m_toolbar.append(composeToolbarEntry(QStringLiteral("poll"), QStringLiteral("bar-chart"), QStringLiteral("Sondaggio"), [self] {
        if (self) showAppToast(self, AppLang::t(QStringLiteral("Sondaggi in arrivo")));
    }));
    m_emojiEntry = composeToolbarEntry(QStringLiteral("emoji"), QStringLiteral("emoji-smile"), QStringLiteral("Emoji"), [self] {
        if (self) self->toggleEmoji();
    });
    m_toolbar.append(m_emojiEntry);
    for (QWidget* entry : std::as_const(m_toolbar)) toolRow->addWidget(entry);
    toolRow->addStretch(1);
    auto* toolScroll = new QScrollArea();
    toolScroll->setWidgetResizable(true);
    toolScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    toolScroll->setWidget(tools);
    // Has to come after all the entries are in the row, since the size hint of the toolbar is
    // taken from them. The height is fixed here, so entries added later would not enlarge it.
    toolScroll->setFixedHeight(tools->sizeHint().height() + px(4));
    ui::clearScrollArea(toolScroll);
    m_publish = new AppActionButton(AppLang::t(QStringLiteral("Pubblica")), [self] {
        if (self) platform::runDetached(self->submit());
    }, AppActionVariant::primary);
    m_publish->setObjectName(QStringLiteral("createPostPublish"));
    auto* bottom = ui::hbox({toolScroll, ui::gap(8), m_publish});
    bottom->setStretch(0, 1);
    column->addLayout(bottom);
    m_emojiBox = new QVBoxLayout();
    m_emojiBox->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_emojiBox);

    // Needs the body, the video entry and the publish button to exist, hence its place at the end.
    // It gives the button its first state, which depends on canPost.
    refreshPublish();
    // Started last, because the coroutine runs at once up to its first wait and may reach
    // rebuildChips, which needs the chip widgets in place.
    platform::runDetached(loadSuggestions());
}

CreatePostSheet::~CreatePostSheet() {
    // The player is handed to disposePlayerSafely here, before QWidget's destructor deletes the
    // remaining children, of which the player is one.
    if (m_player) disposePlayerSafely(m_player);
}

// Does not return an empty string: a missing user or a blank role counts as "client", which is
// what post_compose::abilitiesFor then receives.
QString CreatePostSheet::role() const {
    const std::optional<User> user = m_container.read(currentUserProvider);
    return user && !user->role.isEmpty() ? user->role : QStringLiteral("client");
}

// Without a gym the sheet uses "global" throughout: as the starting scope, for the suggested tags
// and as the audience, with no menu asked.
bool CreatePostSheet::hasGym() const {
    const std::optional<User> user = m_container.read(currentUserProvider);
    return user && !user->gyms.isEmpty();
}

platform::MediaPlayer* CreatePostSheet::previewPlayer() const { return m_player.data(); }

QString CreatePostSheet::counterText() const { return m_counter->text(); }

QStringList CreatePostSheet::suggestedTags() const {
    QStringList out;
    for (const QJsonObject& s : m_suggested) out << s.value(L1("tag")).toString();
    return out;
}

QStringList CreatePostSheet::toolbarEntries() const {
    QStringList out;
    for (QWidget* entry : m_toolbar) out << entry->objectName().mid(QStringLiteral("composeTool-").size());
    return out;
}

// Spaces and line breaks alone do not count as text. Tags are not passed on, so choosing a tag
// does not by itself make a post ready to send.
bool CreatePostSheet::canPost() const {
    return post_compose::canPost(!m_body->toPlainText().trimmed().isEmpty(), !m_images.isEmpty(), m_video.has_value(),
                                 m_source.has_value());
}

// The card the composer hosts itself in: 600 wide, up to the window's height less 120.
QSize CreatePostSheet::sizeHint() const {
    // Inside another window the height follows it, between 420 and 720: a window of 700 gives 580,
    // one of 1000 gives 720, and one of 500 gives 420, not 380. A sheet that has no other window
    // around it assumes 900.
    const int windowHeight = window() && window() != this ? window()->height() : px(900);
    return QSize(px(600), std::max(px(420), std::min(px(720), windowHeight - px(120))));
}

void CreatePostSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(composeTint(ClientColors::textPrimary(), 0.10), 1));
    p.setBrush(ClientColors::surface());
    // The half-pixel inset puts the middle of the 1-wide border on pixel centres. Without it half
    // of the line would fall outside the widget and be cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), px(16), px(16));
}

void CreatePostSheet::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The field takes the focus only the first time the sheet is shown. Showing it again, after
    // being hidden, leaves the focus where it is.
    if (m_focused) return;
    m_focused = true;
    QPointer<CreatePostSheet> self(this);
    // Waits one turn of the event loop, so that the focus is set after the handling of the show
    // event has finished.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_body) self->m_body->setFocus(Qt::OtherFocusReason);
    });
}

void CreatePostSheet::close() { OverlayRoute::pop(this); }

QCoro::Task<void> CreatePostSheet::loadSuggestions() {
    QPointer<CreatePostSheet> self(this);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // A user of no gym is offered the global feed's tags wherever the sheet was opened.
    const QString scope = hasGym() ? m_params.scope : QStringLiteral("global");
    QList<QJsonObject> tags;
    try {
        QCoro::Task<QList<QJsonObject>> loading = service->getSuggestedHashtags(scope);
        tags = co_await std::move(loading);
    } catch (...) {
        core::logLine(QStringLiteral("[Community] suggested tags not loaded: ") + apiErrorText(std::current_exception()));
    }
    if (!self) co_return;
    // Nothing suggested (or no answer): the five standing tags.
    if (tags.isEmpty()) tags = composerStandingTags();
    m_suggested = tags;
    rebuildChips();
}

void CreatePostSheet::onBodyChanged() {
    m_counter->setText(post_compose::bodyCounter(m_body->toPlainText()));
    // The banner speaks of the last attempt, so the first edit after it takes the message away.
    setError(std::nullopt);
    refreshPublish();
}

void CreatePostSheet::setError(std::optional<QString> text) {
    // onBodyChanged calls this on each change of the text; the early return spares the label and
    // the layout when there is nothing to clear.
    if (m_error == text) return;
    m_error = std::move(text);
    m_bannerText->setText(m_error.value_or(QString()));
    m_banner->setVisible(m_error.has_value());
}

void CreatePostSheet::refreshPublish() {
    m_publish->setLabel(m_posting ? AppLang::t(QStringLiteral("Pubblico…")) : AppLang::t(QStringLiteral("Pubblica")));
    // Sending and picking both block publishing, so whoever changes m_posting or m_pickingVideo
    // has to call this afterwards, or the button keeps its old state.
    m_publish->setEnabledOverride(!m_posting && !m_pickingVideo && canPost());
    m_videoEntry->setEnabled(!m_pickingVideo);
}

// Call after changing m_images, m_video or m_source. The chips are left out: they depend only on
// the tags and the suggestions, and rebuildChips handles those.
void CreatePostSheet::refresh() {
    rebuildMedia();
    rebuildSource();
    refreshPublish();
}

void CreatePostSheet::addTag(const QString& raw) {
    // post_compose::addTag applies the rules to m_tags and reports the outcome. Chips are rebuilt
    // only for a tag that was added; outcomes other than that and the limit change nothing
    // visible.
    switch (post_compose::addTag(m_tags, raw)) {
    case post_compose::TagAdd::limitReached:
        showAppToast(this, AppLang::tArgs(QStringLiteral("Massimo {n} tag per post"), {{QStringLiteral("n"), post_compose::kMaxTags}}));
        return;
    case post_compose::TagAdd::added:
        rebuildChips();
        return;
    default:
        return;
    }
}

void CreatePostSheet::toggleTag(const QString& tag) {
    // Chosen tags are looked up in lower case: the chip "Forza" matches the stored "forza" and a
    // second tap removes it. rebuildChips uses the same comparison to mark a chip as chosen.
    const QString lower = tag.toLower();
    if (m_tags.contains(lower)) {
        m_tags.removeAll(lower);
        rebuildChips();
        return;
    }
    addTag(tag);
}

void CreatePostSheet::rebuildChips() {
    ui::clear(m_chipsBox);
    QPointer<CreatePostSheet> self(this);
    int shown = 0;
    for (const QJsonObject& s : std::as_const(m_suggested)) {
        const QString tag = s.value(L1("tag")).toString();
        // Entries without a usable "tag" are passed over and not counted. If that leaves no chip
        // at all, the whole area is hidden.
        if (tag.isEmpty()) continue;
        const bool chosen = m_tags.contains(tag.toLower());
        const QColor ink = chosen ? AppColors::primary() : ClientColors::textSecondary();
        auto* chip = new ComposeTap([self, tag] {
            if (self) self->toggleTag(tag);
        }, chosen ? composeTint(AppColors::primary(), 0.14) : composeTint(ClientColors::textPrimary(), 0.06), 16);
        chip->setObjectName(QStringLiteral("composeTag-") + tag);
        chip->setProperty("chosen", chosen);
        auto* row = new QHBoxLayout(chip);
        ui::padding(row, 12, 7, 12, 7);
        row->setSpacing(px(4));
        if (chosen) row->addWidget(new PlanSetIcon(QStringLiteral("check-lg"), 12, ink));
        row->addWidget(ui::text(QLatin1Char('#') + tag, ui::TextStyle::of(12.5, 600, ink)));
        m_chipsBox->addWidget(chip);
        ++shown;
    }
    m_chipsBox->addStretch(1);
    // setWidget moved m_chips into the viewport of the scroll area, so the first parent is the
    // viewport and the second the scroll area itself. Hiding only m_chips would leave the fixed
    // 40-high strip in the column.
    m_chips->parentWidget()->parentWidget()->setVisible(shown > 0);
}

void CreatePostSheet::rebuildMedia() {
    ui::clear(m_mediaBox);
    QPointer<CreatePostSheet> self(this);
    if (m_video) {
        // The player is made once and reused by later rebuilds, so attaching a plan does not open
        // the video afresh. For a new video the old player must be set to null first, as pickVideo
        // does, or the old file would stay in the preview.
        if (!m_player && m_video->path) {
            platform::MediaPlayer::Options options;
            options.looping = true;
            m_player = createPlayer(options);
            m_player->setParent(this);
            m_player->open(*m_video->path, false);
        }
        auto* badge = ui::text(post_compose::videoBadge(m_video->bytes.size()), ui::TextStyle::of(11.5, 600, Qt::white));
        badge->setObjectName(QStringLiteral("createPostVideoBadge"));
        badge->setWordWrap(true);
        badge->setAttribute(Qt::WA_StyledBackground);
        badge->setStyleSheet(QStringLiteral("background: rgba(0,0,0,150); border-radius: %1px; padding: %2px %3px;")
                                 .arg(px(8))
                                 .arg(px(4))
                                 .arg(px(8)));
        auto* remove = composeRemoveMark([self] {
            if (self) self->clearVideo();
        }, QStringLiteral("createPostVideoRemove"));
        QWidget* preview = m_player ? static_cast<QWidget*>(new ComposeVideoPreview(m_player))
                                    : static_cast<QWidget*>(new QWidget());
        // With no path there is nothing to play: an empty box of fixed height takes the place of
        // the preview and still carries the badge and the remove mark.
        if (!m_player) preview->setFixedHeight(px(120));
        auto* box = new ComposeVideoBox(preview, badge, remove);
        box->setObjectName(QStringLiteral("createPostVideo"));
        m_mediaBox->addWidget(box);
        return;
    }
    if (m_images.isEmpty()) return;
    auto* strip = new QWidget();
    strip->setObjectName(QStringLiteral("createPostImages"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(8));
    for (int i = 0; i < m_images.size(); ++i) {
        auto* tile = new ComposeImageTile(m_images.at(i).bytes);
        tile->setObjectName(QStringLiteral("createPostImage"));
        // The mark remembers its position in m_images. That stays right because removeImage
        // rebuilds the strip: after removing index 1 of three pictures, the former index 2 gets a
        // new mark holding 1.
        auto* mark = composeRemoveMark([self, i] {
            if (self) self->removeImage(i);
        }, QStringLiteral("createPostImageRemove"));
        mark->setParent(tile);
        // The tile has a fixed size from its constructor, so its width is already valid before any
        // layout has run.
        mark->move(tile->width() - mark->width() - px(6), px(6));
        row->addWidget(tile);
    }
    auto* more = new ComposeTap([self] {
        if (self) self->pickImages();
    }, composeTint(ClientColors::textPrimary(), 0.06), 12);
    more->setObjectName(QStringLiteral("createPostAddImage"));
    more->setFixedSize(px(kComposeTile), px(kComposeTile));
    auto* moreColumn = ui::vbox({ui::stretch(), new PlanSetIcon(QStringLiteral("plus-lg"), 22, ClientColors::textSecondary()),
                                 ui::gap(4), ui::text(AppLang::t(QStringLiteral("Aggiungi")), ui::TextStyle::of(12, 600, ClientColors::textSecondary())),
                                 ui::stretch()});
    moreColumn->setAlignment(Qt::AlignHCenter);
    for (int i = 0; i < moreColumn->count(); ++i)
        if (QWidget* w = moreColumn->itemAt(i)->widget()) moreColumn->setAlignment(w, Qt::AlignHCenter);
    more->setLayout(moreColumn);
    row->addWidget(more);
    row->addStretch(1);
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(px(kComposeTile) + px(12));
    scroll->setWidget(strip);
    ui::clearScrollArea(scroll);
    m_mediaBox->addWidget(scroll);
}

void CreatePostSheet::rebuildSource() {
    ui::clear(m_sourceBox);
    if (!m_source) return;
    QPointer<CreatePostSheet> self(this);
    // The tint marks the kind: success green for a diet, the primary colour otherwise. Pill
    // background, caption and icon share it.
    const QColor tint = m_source->kind == L1("diet") ? ClientColors::success() : AppColors::primary();
    auto* pill = new QWidget();
    pill->setObjectName(QStringLiteral("createPostSource"));
    pill->setAttribute(Qt::WA_StyledBackground);
    pill->setStyleSheet(QStringLiteral("#createPostSource { background: %1; border-radius: %2px; }")
                            .arg(composeTint(tint, 0.12).name(QColor::HexArgb))
                            .arg(px(14)));
    const QString label = composeSourceLabel(m_source->kind);
    const QString icon = m_source->kind == L1("diet") ? QStringLiteral("egg-fried")
                         : m_source->kind == L1("split") ? QStringLiteral("calendar-week")
                                                          : QStringLiteral("activity");
    auto* caption = ui::text(label.toUpper(), ui::TextStyle::of(10.5, 800, tint));
    const QString shownTitle = m_source->title.isEmpty() ? label + QStringLiteral(" allegato") : m_source->title;
    auto* titleLabel = ui::text(shownTitle, ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
    titleLabel->setObjectName(QStringLiteral("createPostSourceTitle"));
    // The title is text entered by a user, so it is shown as written and not read as markup.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setMinimumWidth(px(40));
    auto* texts = ui::vbox({caption, titleLabel});
    auto* remove = new ComposeTap([self] {
        if (self) self->clearSource();
    }, QColor(0, 0, 0, 0), 12);
    remove->setObjectName(QStringLiteral("createPostSourceRemove"));
    remove->setFixedSize(px(28), px(28));
    auto* removeRow = new QHBoxLayout(remove);
    removeRow->setContentsMargins(0, 0, 0, 0);
    removeRow->addWidget(new PlanSetIcon(QStringLiteral("x-lg"), 13, ClientColors::textSecondary()), 0, Qt::AlignCenter);
    auto* row = ui::hbox({new PlanSetIcon(icon, 20, tint), ui::gap(10), texts, ui::gap(8), remove});
    row->setStretch(2, 1);
    ui::padding(row, 12, 10, 8, 10);
    pill->setLayout(row);
    m_sourceBox->addWidget(pill);
}

void CreatePostSheet::pickImages() {
    const QList<PickedMedia> picked = pickMultiImageCompat();
    // A cancelled choice ends here, before clearVideo, so it does not cost the user a video
    // already picked.
    if (picked.isEmpty()) return;
    clearVideo();
    // New pictures are added after the earlier ones, which is what lets the "Aggiungi" tile extend
    // the selection. Their order here is also the order in which submit sends them.
    m_images.append(picked);
    refresh();
}

void CreatePostSheet::removeImage(int index) {
    if (index < 0 || index >= m_images.size()) return;
    m_images.removeAt(index);
    refresh();
}

void CreatePostSheet::clearVideo() {
    // Must come before refresh: with m_video still set, rebuildMedia would find no player and open
    // the removed file again.
    m_video.reset();
    if (m_player) disposePlayerSafely(m_player);
    m_player = nullptr;
    refresh();
}

QCoro::Task<void> CreatePostSheet::pickVideo() {
    // One choice at a time. The flag also disables the video entry and the publish button through
    // refreshPublish until the choice is over.
    if (m_pickingVideo) co_return;
    m_pickingVideo = true;
    refreshPublish();
    std::optional<PickedVideo> picked;
    try {
        picked = pickVideoCompat();
    } catch (...) {
        core::logLine(QStringLiteral("[Community] video not picked: ") + apiErrorText(std::current_exception()));
    }
    m_pickingVideo = false;
    // Three outcomes: a video refused with an error shows a toast and keeps the media already
    // there, a good one replaces pictures or an earlier video, and a cancelled or failed choice
    // changes nothing. All of them reach refresh, which enables the controls again.
    if (picked && picked->error) {
        showAppToast(this, *picked->error, ToastOptions::errorIf(true));
    } else if (picked) {
        m_images.clear();
        if (m_player) disposePlayerSafely(m_player);
        m_player = nullptr;
        m_video = *picked;
    }
    refresh();
}

void CreatePostSheet::clearSource() {
    m_source.reset();
    refresh();
}

QCoro::Task<void> CreatePostSheet::attach(QString kind) {
    QPointer<CreatePostSheet> self(this);
    // A diet needs no list to choose from: the source is the user's own macros, identified by the
    // id of the user. Without a signed-in user nothing is attached.
    if (kind == L1("diet")) {
        const std::optional<User> user = m_container.read(currentUserProvider);
        if (!user) co_return;
        m_source = AttachedSource{kind, user->id, QStringLiteral("I miei macros")};
        refresh();
        co_return;
    }
    const bool workout = kind == L1("workout");
    const QString label = workout ? QStringLiteral("Workout") : QStringLiteral("Piano");
    const QString titleKey = workout ? QStringLiteral("title") : QStringLiteral("name");
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QList<QJsonObject> items;
    try {
        QCoro::Task<QJsonObject> loading = service->getClientWorkouts();
        const QJsonObject reply = co_await std::move(loading);
        // One request serves both kinds: workouts and splits come as two arrays of the same reply,
        // with their names under "title" and "name". Entries that are not objects are left out.
        for (const QJsonValue& v : reply.value(workout ? L1("workouts") : L1("splits")).toArray())
            if (v.isObject()) items.append(v.toObject());
    } catch (...) {
        core::logLine(QStringLiteral("[Community] plans not loaded: ") + apiErrorText(std::current_exception()));
    }
    if (!self) co_return;
    const QString emptyName = workout ? QStringLiteral("Workout") : QStringLiteral("Split");
    // The builder captures its data by value, so it depends neither on the sheet nor on the locals
    // of this coroutine when the route calls it.
    std::function<QWidget*(const DialogRoute<QJsonObject>&)> build = [items, label, titleKey, emptyName,
                                                                       workout](const DialogRoute<QJsonObject>& route) -> QWidget* {
        auto* box = new QWidget();
        box->setObjectName(QStringLiteral("attachSourceSheet"));
        auto* column = new QVBoxLayout(box);
        ui::padding(column, 16, 14, 16, 16);
        column->setSpacing(0);
        auto* header = ui::text(AppLang::tArgs(QStringLiteral("Allega {x}"), {{QStringLiteral("x"), label}}),
                                ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
        column->addLayout(ui::hbox({header, ui::stretch(), new AppCloseButton([route] { route.dismiss(); })}));
        column->addSpacing(px(8));
        if (items.isEmpty()) {
            auto* empty = ui::text(workout ? AppLang::t(QStringLiteral("Non hai ancora workout salvati."))
                                           : AppLang::t(QStringLiteral("Non hai ancora split salvati.")),
                                   ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
            empty->setObjectName(QStringLiteral("attachSourceEmpty"));
            column->addWidget(empty);
        }
        for (int i = 0; i < items.size(); ++i) {
            const QJsonObject item = items.at(i);
            const QString title = item.value(titleKey).toString().trimmed();
            auto* row = new ChoiceRow([route, item] { route.pop(item); });
            row->setObjectName(QStringLiteral("attachSourceRow"));
            auto* line = ui::hbox({ui::text(title.isEmpty() ? emptyName : title, ui::TextStyle::of(14.5, 600, ClientColors::textPrimary())),
                                   ui::stretch(), new PlanSetIcon(QStringLiteral("chevron-right"), 14, ClientColors::textTertiary())});
            ui::padding(line, 12, 12, 12, 12);
            row->setLayout(line);
            if (i > 0) column->addWidget(ui::hairline());
            column->addWidget(row);
        }
        column->addStretch(1);
        return box;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 480;
    options.isScrollControlled = true;
    // At most 480 wide and 70% of the window's height: a window of 1000 gives 700.
    options.constraints = QSize(480, int(window()->height() * 0.7));
    const QColor background = ClientColors::surface();
    const std::optional<QJsonObject> chosen = co_await showAppBottomSheet<QJsonObject>(this, build, background, options);
    // Empty when the list was closed without a choice; a source attached earlier then stays as it
    // was.
    if (!self || !chosen) co_return;
    const QString id = posts::idText(chosen->value(L1("id")));
    // An item without an id could not be referred to by the post, so it is not attached.
    if (id.isEmpty()) co_return;
    const QString title = chosen->value(titleKey).toString().trimmed();
    m_source = AttachedSource{kind, id, title.isEmpty() ? label : title};
    refresh();
}

void CreatePostSheet::toggleEmoji() {
    if (m_emoji) {
        ui::discard(m_emoji);
        // Set to null before the focus goes back to the body. The resulting focusChanged would
        // otherwise find a panel still open and call toggleEmoji again.
        m_emoji = nullptr;
        // The cast holds because m_emojiEntry is made by composeToolbarEntry, which creates a
        // ComposeTap. The tint is the only sign on the toolbar that the panel is open.
        static_cast<ComposeTap*>(m_emojiEntry)->setFill(QColor(0, 0, 0, 0));
        m_body->setFocus(Qt::OtherFocusReason);
        return;
    }
    std::shared_ptr<core::Prefs> prefs;
    try {
        // A failing read is not reported: prefs stays null and is passed to the keyboard like
        // that.
        prefs = m_container.read(prefsProvider);
    } catch (...) {
    }
    m_body->clearFocus();
    m_emoji = new EmojiKeyboard(m_body, prefs);
    m_emoji->setObjectName(QStringLiteral("createPostEmoji"));
    m_emoji->setFixedHeight(px(kComposeEmojiHeight));
    m_emojiBox->addWidget(m_emoji);
    static_cast<ComposeTap*>(m_emojiEntry)->setFill(composeTint(AppColors::primary(), 0.14));
}

// Returns "local", "global" or "both", or nothing when the menu was dismissed or the sheet went
// away while it was open. submit takes an empty answer as a cancelled publish.
QCoro::Task<std::optional<QString>> CreatePostSheet::askScope() {
    if (!hasGym()) co_return std::optional<QString>(QStringLiteral("global"));
    QPointer<CreatePostSheet> self(this);
    QList<AppMenuEntry> entries;
    const QList<std::pair<QString, QString>> choices{{QStringLiteral("local"), QStringLiteral("Solo palestra")},
                                                     {QStringLiteral("global"), QStringLiteral("Globale")},
                                                     {QStringLiteral("both"), QStringLiteral("Entrambi")}};
    for (const auto& [value, label] : choices) {
        AppMenuEntry e;
        e.value = value;
        e.height = 40;
        const QString icon = value == L1("local") ? QStringLiteral("house") : value == L1("global") ? QStringLiteral("globe")
                                                                                                     : QStringLiteral("people");
        // Plain copies for the builder, which is stored in the entry and called by the menu later,
        // when the loop variables are gone.
        const QString text = label;
        const QString name = value;
        e.build = [icon, text, name] {
            auto* row = new QWidget();
            row->setObjectName(QStringLiteral("composeAudience-") + name);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(12);
            h->addWidget(new PlanSetIcon(icon, 16, AppMenuStyle::ink()));
            h->addWidget(ui::text(text, ui::TextStyle::of(14, 600, AppMenuStyle::ink())), 1);
            return row;
        };
        entries.append(e);
    }
    // Above the publish control, its right edge at the control's.
    QRect position(200, 200, 200, 3 * 40 + 16);
    const QRect below = menuBelow(m_publish);
    if (below.isValid() && below.width() > 0) {
        const int width = std::max(below.width(), 200);
        // right() of a QRect is left + width - 1, hence the + 1 that makes the right edges meet.
        // With below at x 700 and 120 wide, right() is 819, so a menu 200 wide starts at 620 and
        // also ends at 819. Vertically, a top of 844 and a button 40 high give 844 - 4 - 40 - 8 -
        // 136 = 656.
        position = QRect(below.right() - width + 1, below.top() - 4 - m_publish->height() - 8 - (3 * 40 + 16), width, 3 * 40 + 16);
    }
    AppMenuConstraints constraints;
    constraints.minWidth = 200;
    const std::optional<AppMenuConstraints> limits = constraints;
    const std::optional<QVariant> chosen = co_await showAppMenu(this, entries, position, limits);
    if (!self || !chosen) co_return std::nullopt;
    co_return std::optional<QString>(chosen->toString());
}

QCoro::Task<void> CreatePostSheet::submit() {
    if (!canPost() || m_posting || m_pickingVideo) co_return;
    QPointer<CreatePostSheet> self(this);
    QCoro::Task<std::optional<QString>> asking = askScope();
    const std::optional<QString> scope = co_await std::move(asking);
    // Dismissing the menu ends the attempt before anything has changed: the text, the media and an
    // earlier error message stay.
    if (!self || !scope) co_return;
    m_scope = *scope;
    setError(std::nullopt);  // a new attempt: the last refusal no longer stands
    // The body is read after the menu has closed, so what is sent is the text as it stands then,
    // combined with the chosen tags.
    const QString content = post_compose::finalBody(m_body->toPlainText(), m_tags);
    const bool hasVideo = m_video.has_value();
    const QString postType = post_compose::postTypeFor(hasVideo, !m_images.isEmpty());
    // From here until the answer the button shows "Pubblico…" and cannot be used, which keeps one
    // post from being sent twice during the request.
    m_posting = true;
    refreshPublish();

    ClientService::CommunityPostOptions options;
    options.scope = m_scope;
    if (!m_images.isEmpty()) {
        QList<ClientService::NamedFile> files;
        // The bytes and names are put into options before the request starts, so removing a
        // picture while it runs does not change the list being sent.
        for (const PickedMedia& m : std::as_const(m_images)) files.append(ClientService::NamedFile{m.bytes, m.name});
        options.images = files;
    }
    if (m_video) options.video = ClientService::NamedFile{m_video->bytes, m_video->name};
    options.postedAsGym = post_compose::abilitiesFor(role()).postsAsGym;
    if (m_source) {
        options.sourceType = m_source->kind;
        options.sourceId = m_source->id;
    }
    // A post of only media or an attached plan sends no body at all, not an empty string.
    const std::optional<QString> body = content.isEmpty() ? std::nullopt : std::optional<QString>(content);
    const std::optional<User> user = m_container.read(currentUserProvider);
    const std::optional<QString> username =
        user && !user->username.isEmpty() ? std::optional<QString>(user->username) : std::nullopt;
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // The sheet may be destroyed during the wait, and reading a member then would be invalid. The
    // pointer to the container, which has to outlive the sheet, and the copy of the scope live in
    // the coroutine and can be used before self is tested.
    core::ProviderContainer* container = &m_container;
    const QString sentScope = m_scope;
    std::optional<QJsonObject> created;
    std::exception_ptr failure;
    try {
        QCoro::Task<QJsonObject> creating = service->createCommunityPost(body, postType, options);
        created = co_await std::move(creating);
    } catch (...) {
        // The exception is kept and handled after the block, because C++ does not allow co_await
        // inside a catch handler and the e-mail branch below has to wait for a sheet.
        failure = std::current_exception();
    }
    if (created) {
        // The feeds the post reaches are read again, whether or not the composer is still open.
        if (sentScope == L1("local") || sentScope == L1("both") || sentScope == L1("global"))
            container->invalidate(communityFeedProvider(QStringLiteral("local")));
        if (sentScope == L1("global") || sentScope == L1("both"))
            container->invalidate(communityFeedProvider(QStringLiteral("global")));
        bumpTick(*container, communityPostsRevisionProvider);
        if (!self) co_return;
        // Comes before the pop, while the sheet is certainly still there to serve as the origin of
        // the notice.
        notifyUnresolvedMentions(this, content, created, username);
        // The created post travels back as the result of the route, so whoever opened the sheet
        // can use it. m_posting stays true, which keeps the button blocked while the sheet closes.
        OverlayRoute::pop(this, created->toVariantMap());
        co_return;
    }
    core::logLine(QStringLiteral("[Community] Post failed: ") + apiErrorText(failure));
    if (!self) co_return;
    // Unlocks the button before either kind of failure is shown, so the user can try again with
    // text and media still in place.
    m_posting = false;
    refreshPublish();
    // An unverified e-mail address gets its own sheet instead of the banner. The post is not sent
    // again by itself afterwards; the user has to publish once more.
    if (isEmailNotVerifiedError(failure)) {
        QCoro::Task<void> verifying = showEmailVerificationRequiredSheet(this, m_container);
        co_await std::move(verifying);
        co_return;
    }
    setError(composeFailureText(failure));
}
