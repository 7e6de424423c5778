/*
 * Draws the gym header and the pinned posts from a config held as a copy, and hands taps back
 * through the callbacks in that config. Control runs at two levels: rebuild() clears the whole
 * column and lays it out again after a new config or a tick of the shared timer, while choose()
 * redoes just the pager with its chips and tiles. The chosen category lives outside both, so it
 * survives a rebuild. Visibility is worked out from the program clock at each call and not stored.
 * Rebuilding replaces the child widgets, so handlers that lead to one must not rely on their own
 * widget afterwards.
 */
#include "widgets/community/pinned_showcase.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "widgets/app_button.h"
#include "widgets/elided_label.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/plan_widgets.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using L1 = QLatin1StringView;
using community_rules::PinnedCategory;

// How long the left button must stay down on a tile before the press counts as a request to manage
// the post, in milliseconds.
constexpr int kLongPressMs = 500;

// Turns the tone chosen by the post rules into a colour; a tile uses the same one for its kind and
// its detail.
QColor showcaseToneColor(community_rules::TileTone tone) {
    switch (tone) {
    case community_rules::TileTone::amber: return QColor(0xF5, 0x9E, 0x0B);
    case community_rules::TileTone::red: return QColor(0xEF, 0x44, 0x44);
    case community_rules::TileTone::blue: return QColor(0x3B, 0x82, 0xF6);
    case community_rules::TileTone::primary: return AppColors::primary();
    }
    // Reached just by a value outside the four listed tones; the switch has no default, so a
    // compiler can warn when a tone is added and not handled.
    return AppColors::primary();
}

}  // namespace

// Takes the first letter of at most two words, in capitals. Splitting on runs of blanks after
// trimming means that extra spaces give no empty words: "  anna  " has one word and gives "A".
QString PinnedShowcase::initialsOf(const QString& name) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    QString out;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i) out += words.at(i).left(1).toUpper();
    return out.isEmpty() ? QStringLiteral("P") : out;
}

// Joins only the parts that exist, so the separator never stands alone: no members and the city
// Roma give "Roma", 12 members and a blank city give "12 membri".
QString PinnedShowcase::membersLineOf(const QJsonObject& gym) {
    QStringList line;
    const int members = posts::count(gym, L1("member_count"));
    // The singular is for exactly one; a count of zero or less is left out and not written as "0
    // membri".
    if (members > 0) line << QString::number(members) + (members == 1 ? QStringLiteral(" membro") : QStringLiteral(" membri"));
    const QString city = posts::text(gym, L1("city")).trimmed();
    if (!city.isEmpty()) line << city;
    return line.join(QStringLiteral(" · "));
}

// A total smaller than the number shown must not give a negative rest: 4 shown of a stated 3 makes
// more = -1, and the label stays "4 trainer".
QString PinnedShowcase::trainerLabelOf(int shown, int total) {
    const int more = total - shown;
    return more < 1 ? QStringLiteral("%1 trainer").arg(shown) : QStringLiteral("%1 trainer · +%2").arg(shown).arg(more);
}

namespace {

// One trainer's avatar in the stack: a push button named by the trainer
// that opens their profile; a trainer without an id is only a picture.
class ShowcaseTrainerAvatar final : public KitPressable {
public:
    ShowcaseTrainerAvatar(QString name, QWidget* parent) : KitPressable(parent), m_name(std::move(name)) {}
    // The role follows the press action, so an avatar that got no action in ShowcaseTrainerRow is
    // announced as a picture and not as a button that does nothing.
    QAccessible::Role accessibleRole() const override { return hasPressAction() ? QAccessible::Button : QAccessible::Graphic; }
    QString accessibleLabel() const override { return m_name; }

protected:
    // The picture inside covers the whole button: its ring paints the focus.
    bool paintsOwnFocusRing() const override { return true; }

private:
    QString m_name;
};

// The stack of the first four trainers' avatars (24 px, each 16 px right of
// the previous one) with "k trainer" or "k trainer · +m" beside it.
class ShowcaseTrainerRow final : public QWidget {
public:
    // Expects at least one trainer, as the stack's width is reckoned from k - 1; gymHeader()
    // builds the row only for a list that is not empty. The count is the gym's total and may
    // exceed the list.
    ShowcaseTrainerRow(const QJsonArray& trainers, int count, std::function<void(const QString&)> onTap, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("showcaseTrainers"));
        const int k = int(std::min<qsizetype>(4, trainers.size()));
        auto* stack = new QWidget(this);
        // Each avatar after the first adds its 16 px step and the last one needs its full 24 px:
        // four trainers take 3 * 16 + 24 = 72 px, one takes 24.
        stack->setFixedSize(px((k - 1) * 16 + 24), px(24));
        for (int i = 0; i < k; ++i) {
            const QJsonObject trainer = trainers.at(i).toObject();
            const QString username = posts::text(trainer, L1("username"));
            QString name = posts::text(trainer, L1("name")).simplified();
            // The name is what a screen reader says, so it must not be empty: first the name, then
            // the username, then a plain "Trainer".
            if (name.isEmpty()) name = username.isEmpty() ? QStringLiteral("Trainer") : username;
            auto* button = new ShowcaseTrainerAvatar(name, stack);
            button->setObjectName(QStringLiteral("showcaseTrainerAvatar"));
            button->setGeometry(px(i * 16), 0, px(24), px(24));
            const QString id = posts::idText(trainer.value(L1("id")));
            button->setProperty("trainerId", id);
            // The id is captured by value, since the trainer object is gone when the tap comes.
            // Without a callback or an id the avatar also leaves the Tab order.
            if (onTap && !id.isEmpty()) button->setOnPressed([onTap, id] { onTap(id); });
            else button->setFocusPolicy(Qt::NoFocus);
            // The letter comes from the username and not from the shown name, so a trainer with a
            // name but no username gets "?".
            auto* letter = ui::text(username.isEmpty() ? QStringLiteral("?") : username.left(1).toUpper(),
                                    ui::TextStyle::of(10.5, 800, ClientColors::textSecondary()));
            letter->setAlignment(Qt::AlignCenter);
            const QString picture = posts::text(trainer, L1("profile_picture"));
            auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 12, NetImageSize::avatarSm,
                                         ClientColors::elevated(), letter, posts::text(trainer, L1("profile_picture_blurhash")), button);
            avatar->setGeometry(button->rect());
            // The avatar covers the button completely; without this it would take the clicks meant
            // for the button.
            avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The thin ring in the sheet colour, drawn inside.
            auto* ring = new TrainerRing(button, avatar);
            ring->setGeometry(avatar->rect());
        }
        auto* label = ui::text(PinnedShowcase::trainerLabelOf(k, count), ui::TextStyle::of(12.5, 700, ClientColors::textSecondary()), this);
        label->setObjectName(QStringLiteral("showcaseTrainerLabel"));
        setLayout(ui::hbox({stack, ui::gap(8), label, ui::stretch()}));
    }

private:
    // Over the picture: the thin ring, and the focus ring while the keyboard is on the avatar.
    class TrainerRing final : public QWidget {
    public:
        // The ring is a child of the avatar so that it is painted after it, on top; the button is
        // passed separately because the keyboard focus is on the button.
        TrainerRing(const QWidget* button, QWidget* parent) : QWidget(parent), m_button(button) {
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(ClientColors::surface(), 1.5));
            p.setBrush(Qt::NoBrush);
            // Half the 1.5 px pen lies outside the path, so the ellipse is drawn in by 0.75 px on
            // each side to keep the stroke from being cut at the widget's edge.
            p.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
            if (focus_ring::visible(m_button)) focus_ring::paint(p, QRectF(rect()), height() / 2.0);
        }

    private:
        // Not owned. The ring sits inside the button's own child tree, so it does not outlive the
        // button.
        const QWidget* m_button;
    };
};

// A category chip: the label only, dimmed without posts, accent when chosen.
// For a screen reader a push button named by its label, checked while chosen.
class ShowcaseChip final : public KitPressable {
public:
    // The state is fixed at construction: a change of choice or of counts shows up because
    // rebuildPager() makes new chips.
    ShowcaseChip(QString label, bool empty, bool chosen, QWidget* parent)
        : KitPressable(parent), m_label(std::move(label)), m_empty(empty), m_chosen(chosen) {
        setObjectName(QStringLiteral("showcaseChip"));
        setProperty("chipLabel", m_label);
        setProperty("chosen", chosen);
        // Text height plus 8 px above and below. It has to be set here, as sizeHint() reads
        // height() back.
        setFixedHeight(QFontMetrics(ui::TextStyle::of(13, 700).font()).height() + px(16));
    }
    QString label() const { return m_label; }
    QSize sizeHint() const override {
        // Text width plus 16 px at each end. The font must be the one used in paintEvent(), or the
        // label would no longer fit its chip.
        return QSize(QFontMetrics(ui::TextStyle::of(13, 700).font()).horizontalAdvance(m_label) + px(32), height());
    }
    QString accessibleLabel() const override { return m_label; }
    // A value is given for unchosen chips too, so they are reported as unchecked and not as
    // buttons without a checked state.
    std::optional<bool> accessibleChecked() const override { return m_chosen; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        const bool light = ClientColors::isLight();
        const QColor accent = AppColors::primary();
        QColor ink, border;
        QColor fill = Qt::transparent;
        // Chosen is tested before empty: a chosen category without posts still looks chosen, with
        // its empty line below.
        if (m_chosen) {
            ink = accent;
            border = accent;
            border.setAlphaF(0.8);
            fill = accent;
            fill.setAlphaF(0.10);
        } else if (m_empty) {
            ink = light ? QColor(0, 0, 0, 115) : QColor(255, 255, 255, 115);
            border = light ? QColor(0, 0, 0, 128) : QColor(255, 255, 255, 128);
        } else {
            // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb ignores.
            // Here 0x99 is 153 of 255, or 60 %, and 0x8C is 140, about 55 %; the empty chip's 115
            // is about 45 %, hence dimmer.
            ink = light ? QColor::fromRgba(0x99000000) : QColor::fromRgba(0x8CFFFFFF);
            border = light ? QColor(Qt::black) : QColor(Qt::white);
        }
        // Comes after the branches because it replaces their fill; the chosen chip is left out so
        // that hovering does not wipe its accent.
        if (isHovered() && !m_chosen) fill = ClientColors::fg(0.05);
        p.setPen(QPen(border, 0.5));
        p.setBrush(fill);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setFont(ui::TextStyle::of(13, 700).font());
        p.setPen(ink);
        p.drawText(rect(), Qt::AlignCenter, m_label);
    }

private:
    QString m_label;
    bool m_empty;
    bool m_chosen;
};

// One pinned post as a compact tile. For a screen reader and the keyboard a
// push button named by its texts that opens the post (Return, Space).
class ShowcaseTile final : public KitPressable {
public:
    // Keeps its own copy of the post and of the two callbacks, so nothing in the tile points back
    // into the showcase's config.
    ShowcaseTile(const QJsonObject& post, const PinnedShowcaseConfig& config, QWidget* parent)
        : KitPressable(parent), m_post(post), m_onOpen(config.onOpenPost), m_onManage(config.onManagePost) {
        setObjectName(QStringLiteral("showcaseTile"));
        setProperty("postId", posts::postId(post));
        setCursor(Qt::PointingHandCursor);
        if (m_onOpen)
            setOnPressed([this] {
                const auto open = m_onOpen;  // opening may rebuild the showcase
                const QJsonObject shown = m_post;
                open(shown);
            });
        const QString type = posts::postType(post);
        // Just these types get a timer to renew the detail; for the others m_timer stays null,
        // which the "refreshes" property makes visible from outside.
        if (type == L1("promo") || type == L1("event") || type == L1("quest")) {
            m_timer = core::Clock::instance().createTimer(this);
            // The timeout comes from the event loop, after the constructor has ended, so m_detail
            // is set by then although it is created further down.
            QObject::connect(m_timer, &core::ClockTimer::timeout, this, [this] { refreshDetail(); });
            m_timer->start(60 * 1000);
        }
        setProperty("refreshes", m_timer != nullptr);
        const community_rules::PinnedTileText text = community_rules::pinnedTileText(post, core::currentDateTimeUtc());
        auto* title = ui::text(text.title, ui::TextStyle::of(14, 800, ClientColors::textPrimary()), this);
        title->setObjectName(QStringLiteral("showcaseTileTitle"));
        title->setWordWrap(true);
        // Room for two lines and 2 px to spare; with a line spacing of 17 that is 36. A longer
        // title wraps on but is cut off there.
        title->setMaximumHeight(QFontMetrics(title->font()).lineSpacing() * 2 + 2);
        auto* column = new QVBoxLayout();
        column->setSpacing(px(3));
        auto* tag = new QHBoxLayout();
        tag->setSpacing(px(8));
        ui::TextStyle kind = ui::TextStyle::of(10.5, 900, showcaseToneColor(text.tone));
        kind.letterSpacing = 0.6;
        auto* kindLabel = ui::text(text.kindLabel, kind, this);
        kindLabel->setObjectName(QStringLiteral("showcaseTileKind"));
        tag->addWidget(kindLabel);
        // Made even when there is no detail and then hidden, so that refreshDetail() can fill and
        // show it later without a null check or a change to the layout.
        m_detail = ui::text(text.detail.value_or(QString()), ui::TextStyle::of(11.5, 700, showcaseToneColor(text.tone)), this);
        m_detail->setObjectName(QStringLiteral("showcaseTileDetail"));
        m_detail->setHidden(!text.detail);
        tag->addWidget(m_detail);
        tag->addStretch(1);
        column->addLayout(tag);
        column->addWidget(title);
        if (text.subtitle) {
            auto* subtitle = ui::text(*text.subtitle, ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()), this);
            subtitle->setObjectName(QStringLiteral("showcaseTileSubtitle"));
            subtitle->setMinimumWidth(0);
            // Cut once, at build time, against a fixed 420 px; the tile's real width plays no
            // part, and a later resize does not cut the text anew.
            subtitle->setText(QFontMetrics(subtitle->font()).elidedText(*text.subtitle, Qt::ElideRight, px(420)));
            column->addWidget(subtitle);
        }
        auto* row = new QHBoxLayout(this);
        ui::padding(row, 12, 10, 12, 10);
        row->setSpacing(px(12));
        row->addLayout(column, 1);
        const QString image = posts::text(post, L1("image_url"));
        if (!image.isEmpty()) {
            NetImageOptions o;
            o.url = image;
            o.size = NetImageSize::thumb;
            o.radius = 8;
            o.blurhash = posts::text(post, L1("image_url_blurhash"));
            o.background = ClientColors::fg(0.06);
            auto* thumb = new NetImage(o, this);
            thumb->setObjectName(QStringLiteral("showcaseTileThumb"));
            thumb->setFixedSize(px(56), px(56));
            // Presses on the picture go through to the tile, which handles taps and long presses
            // itself.
            thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(thumb, 0, Qt::AlignVCenter);
        }
        m_press.setSingleShot(true);
        m_press.setInterval(kLongPressMs);
        QObject::connect(&m_press, &QTimer::timeout, this, [this] {
            // Set before the callback runs, so that letting go of the button afterwards is not
            // taken for a tap that opens the post.
            m_longPressed = true;
            // m_pressAt is in tile coordinates while the callback expects a screen position, hence
            // the mapping.
            if (m_onManage) m_onManage(m_post, mapToGlobal(m_pressAt.value_or(QPoint())));
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Border and fill both get stronger under the pointer: from 0.08 to 0.16 and from 0.025 to
        // 0.05.
        p.setPen(QPen(ClientColors::fg(underMouse() ? 0.16 : 0.08), 1));
        p.setBrush(ClientColors::fg(underMouse() ? 0.05 : 0.025));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), px(12), px(12));
    }
    double focusRingRadius() const override { return 12; }
    // The look follows the pointer itself (the cursor stays a hand).
    void refreshLook() override { update(); }
    // The time left (or the date) as of now.
    void refreshDetail() {
        // Reworks the whole text for the current time but uses only the detail; title, kind and
        // colours stay as built until the tile is replaced.
        const community_rules::PinnedTileText text = community_rules::pinnedTileText(m_post, core::currentDateTimeUtc());
        m_detail->setText(text.detail.value_or(QString()));
        m_detail->setHidden(!text.detail);
    }
    // A left press records where it began and clears the mark of an earlier long press. The
    // countdown starts only when managing is possible, so without that callback a press of any
    // length remains a tap.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        m_pressAt = e->pos();
        m_longPressed = false;
        if (m_onManage) m_press.start();
    }
    // Opens the post only for a left release inside the tile that no long press came before;
    // dragging off the tile before letting go cancels the tap. The countdown is stopped first,
    // whichever button was released.
    void mouseReleaseEvent(QMouseEvent* e) override {
        m_press.stop();
        if (e->button() != Qt::LeftButton || m_longPressed || !rect().contains(e->pos())) return;
        activate();
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        // The event already carries a screen position, so unlike the long press there is nothing
        // to map.
        if (m_onManage) m_onManage(m_post, e->globalPos());
    }

private:
    QJsonObject m_post;
    std::function<void(const QJsonObject&)> m_onOpen;
    std::function<void(const QJsonObject&, QPoint)> m_onManage;
    // A member and not a separate object: it ends with the tile, so a long press cannot fire for a
    // tile that was replaced meanwhile.
    QTimer m_press;
    QLabel* m_detail = nullptr;
    core::ClockTimer* m_timer = nullptr;
    std::optional<QPoint> m_pressAt;
    bool m_longPressed = false;
};

}  // namespace

// The column must exist before rebuild(), which clears it and adds to it.
PinnedShowcase::PinnedShowcase(PinnedShowcaseConfig config, QWidget* parent) : QWidget(parent), m_config(std::move(config)) {
    setObjectName(QStringLiteral("pinnedShowcase"));
    m_column = new QVBoxLayout(this);
    ui::padding(m_column, 16, 14, 16, 14);
    m_column->setSpacing(px(12));
    rebuild();
}

// Defined here, where core::ClockTimer is a complete type; the header only declares it.
PinnedShowcase::~PinnedShowcase() = default;

// Leaves m_selected alone, so the category a user has opened stays open when fresh posts arrive.
void PinnedShowcase::setConfig(PinnedShowcaseConfig config) {
    m_config = std::move(config);
    rebuild();
}

QList<QJsonObject> PinnedShowcase::visiblePosts() const {
    QList<QJsonObject> out;
    // One time for the whole pass, so that all posts are judged at the same moment. Two calls may
    // still differ when a post expires between them.
    const QDateTime now = core::currentDateTimeUtc();
    for (const QJsonObject& post : m_config.posts)
        if (community_rules::postVisible(post, now)) out.append(post);
    return out;
}

bool PinnedShowcase::isEmptyShowcase() const { return !m_config.gym && visiblePosts().isEmpty(); }

void PinnedShowcase::choose(PinnedCategory category) {
    // An empty optional equals no category, so the first choice goes to the other branch.
    if (m_selected == category) {
        m_selected.reset();
    } else {
        m_selected = category;
    }
    // The gym header is not touched and builds() does not go up. Without a pager the choice is
    // just stored and takes effect when rebuild() makes one.
    rebuildPager();
}

QList<QWidget*> PinnedShowcase::tiles() const {
    QList<QWidget*> out;
    // The list holds guarded pointers, so a tile destroyed in the meantime is skipped and not
    // returned as a dangling pointer.
    for (const QPointer<QWidget>& tile : m_tiles)
        if (tile) out.append(tile);
    return out;
}

QString PinnedShowcase::emptyText() const { return m_emptyText; }

bool PinnedShowcase::refreshTimerRunning() const { return m_timer && m_timer->isActive(); }

// Needs m_config.gym to be set, as it is read without a check here; rebuild() tests it first. The
// returned box is a child of the showcase, ready to be put in the column.
QWidget* PinnedShowcase::gymHeader() {
    const QJsonObject gym = *m_config.gym;
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("showcaseGym"));
    // The fallback also feeds the initials and the accessible label, so a gym without a name reads
    // "Palestra" with "P" as its logo letter.
    const QString name = posts::text(gym, L1("name")).isEmpty() ? QStringLiteral("Palestra") : posts::text(gym, L1("name"));
    if (m_config.onOpenGym) {
        // Marked before its parts are added: a screen reader's first look at it finds a button.
        box->setFocusPolicy(Qt::TabFocus);
        kit_accessible::markPressable(box, AppLang::t(QStringLiteral("Apri la pagina di %1")).arg(name));
    }
    auto* initials = ui::text(initialsOf(name), ui::TextStyle::of(18, 900, AppColors::primary()));
    initials->setObjectName(QStringLiteral("showcaseGymInitials"));
    initials->setAlignment(Qt::AlignCenter);
    const QString logo = posts::text(gym, L1("logo"));
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.12);
    auto* avatar = new NetAvatar(logo.isEmpty() ? std::nullopt : std::optional<QString>(logo), 14, NetImageSize::avatarMd, tint,
                                 initials, posts::text(gym, L1("logo_blurhash")));
    avatar->setObjectName(QStringLiteral("showcaseGymLogo"));
    avatar->setFixedSize(px(56), px(56));
    auto* title = new ElidedLabel(name, box);
    ui::TextStyle::of(16, 900, ClientColors::textPrimary()).apply(title);
    title->setObjectName(QStringLiteral("showcaseGymName"));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(title);
    const QString membersLine = membersLineOf(gym);
    // The icon belongs to this line, so both are left out together when neither members nor city
    // are known.
    if (!membersLine.isEmpty()) {
        auto* meta = new ElidedLabel(membersLine, box);
        ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()).apply(meta);
        meta->setObjectName(QStringLiteral("showcaseGymMeta"));
        texts->addLayout(ui::hbox({new PlanSetIcon(QStringLiteral("people"), 13, ClientColors::textSecondary(), box), ui::gap(5), meta}));
    }
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    row->addWidget(avatar);
    row->addSpacing(px(12));
    row->addLayout(texts, 1);
    if (m_config.onBook) {
        auto* book = new AppActionButton(QStringLiteral("Prenota"), m_config.onBook, AppActionVariant::primary, box);
        book->setObjectName(QStringLiteral("showcaseBook"));
        row->addWidget(book, 0, Qt::AlignVCenter);
    }
    auto* column = new QVBoxLayout();
    column->setSpacing(px(8));
    column->addLayout(row);
    const QString bio = posts::text(gym, L1("bio")).trimmed();
    if (!bio.isEmpty()) {
        auto* about = ui::text(bio, ui::TextStyle::of(13, 400, ClientColors::textSecondary()), box);
        about->setObjectName(QStringLiteral("showcaseGymBio"));
        about->setWordWrap(true);
        // Two lines at most, reckoned like a tile's title; the rest of a longer bio is cut off.
        about->setMaximumHeight(QFontMetrics(about->font()).lineSpacing() * 2 + 2);
        column->addWidget(about);
    }
    const QJsonArray trainers = gym.value(L1("trainers")).toArray();
    if (!trainers.isEmpty()) {
        const QJsonValue count = gym.value(L1("trainer_count"));
        // A numeric trainer_count wins, since the list may hold just some of the trainers: 6
        // listed and a count of 10 give "4 trainer · +6". Without a number the list's length
        // counts: "4 trainer · +2".
        const int total = count.isDouble() ? count.toInt() : int(trainers.size());
        column->addSpacing(px(4));
        column->addWidget(new ShowcaseTrainerRow(trainers, total, m_config.onOpenPerson, box));
    }
    box->setLayout(column);
    if (m_config.onOpenGym) {
        box->setCursor(Qt::PointingHandCursor);
        // The whole header opens the gym (a tap that no control inside took);
        // a Tab stop too (marked when made), opened by Return, Enter or Space, with the focus ring.
        class GymTap final : public QObject {
        public:
            GymTap(std::function<void()> fn, QObject* parent) : QObject(parent), m_fn(std::move(fn)) {}
            // Returns true just for the keys it acts on. For everything else, clicks and painting
            // included, false lets the box go on with its normal handling.
            bool eventFilter(QObject* o, QEvent* e) override {
                // The cast holds because the filter is installed on the box alone.
                auto* w = static_cast<QWidget*>(o);
                switch (e->type()) {
                case QEvent::MouseButtonRelease: {
                    auto* me = static_cast<QMouseEvent*>(e);
                    // The widget that took the press also gets the release, even when the pointer
                    // has left it, so the position is checked to let a user drag away and cancel.
                    if (me->button() == Qt::LeftButton && w->rect().contains(me->pos()) && m_fn) m_fn();
                    break;
                }
                case QEvent::KeyPress: {
                    const int key = static_cast<QKeyEvent*>(e)->key();
                    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && m_fn) {
                        m_fn();
                        return true;
                    }
                    break;
                }
                case QEvent::FocusIn:
                case QEvent::FocusOut:
                    // Passes the focus change on to focus_ring, which paintIfVisible() below
                    // consults when the box is painted.
                    focus_ring::noteFocus(w, static_cast<QFocusEvent*>(e));
                    break;
                case QEvent::Paint: {
                    // The box paints nothing of its own: the ring goes on it before its children.
                    QPainter p(w);
                    p.setRenderHint(QPainter::Antialiasing);
                    focus_ring::paintIfVisible(p, w, pxF(12));
                    break;
                }
                default:
                    break;
                }
                return false;
            }

        private:
            std::function<void()> m_fn;
        };
        // The filter is a child of the box and holds its own copy of the callback, so it goes away
        // with the header it serves.
        box->installEventFilter(new GymTap(m_config.onOpenGym, box));
    }
    return box;
}

// Starts from nothing each time. The pointers and the empty text are reset along with the widgets
// they describe, so the accessors do not report a former layout when one of the early returns is
// taken.
void PinnedShowcase::rebuild() {
    ++m_builds;
    ui::clear(m_column);
    // A plain pointer, unlike m_chipRow, so it does not clear itself; rebuildPager() relies on
    // null meaning that there is no pager.
    m_pager = nullptr;
    m_tiles.clear();
    m_emptyText.clear();
    m_chipRow = nullptr;
    // Before the early returns, so that a config without expiry dates also stops the timer when
    // there is nothing to show.
    syncTimer();
    // An empty showcase shows nothing (the feed leaves its slot out).
    if (isEmptyShowcase()) return;
    if (m_config.gym) {
        m_column->addWidget(gymHeader());
        // The line separates the header from the pager, so it is drawn only when both are there.
        if (!visiblePosts().isEmpty()) m_column->addWidget(ui::hairline(QStringLiteral("showcaseDivider")));
    }
    if (visiblePosts().isEmpty()) return;
    m_pager = new QWidget(this);
    m_pager->setObjectName(QStringLiteral("showcasePager"));
    m_column->addWidget(m_pager);
    rebuildPager();
}

QScrollArea* PinnedShowcase::chipRow() const { return qobject_cast<QScrollArea*>(m_chipRow.data()); }

void PinnedShowcase::rebuildPager() {
    if (!m_pager) return;
    if (QLayout* old = m_pager->layout()) {
        // A widget keeps its first layout: unless the old one is emptied and deleted, the new
        // column would not be installed on the pager.
        ui::clear(old);
        delete old;
    }
    m_tiles.clear();
    m_emptyText.clear();
    // Taken once and used for both the counts and the tiles, so a post expiring during the build
    // cannot make a chip disagree with what it shows.
    const QList<QJsonObject> live = visiblePosts();
    // Counts the live posts of a category; each match adds 1. Of three posts with two in one
    // category, that chip gets 2 and the "all" chip 3. The chips use it only to tell whether it is
    // 0.
    const auto countOf = [&live](PinnedCategory c) {
        if (c == PinnedCategory::all) return int(live.size());
        int n = 0;
        for (const QJsonObject& p : live) n += community_rules::categoryOf(p) == c;
        return n;
    };
    auto* column = new QVBoxLayout(m_pager);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    // The chips in a row 48 px high that scrolls sideways when it is wider
    // than the card: by touch, pen and trackpad, never by a mouse drag.
    auto* row = new QScrollArea(m_pager);
    row->setObjectName(QStringLiteral("showcaseChipRow"));
    row->setProperty("noMouseDragScroll", true);
    row->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the strip fill the row when there is space; the chips' minimum widths make it wider
    // than the row when there is not, and then it scrolls.
    row->setWidgetResizable(true);
    row->setFixedHeight(px(48));
    auto* strip = new QWidget();
    auto* chips = new QHBoxLayout(strip);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(px(8));
    for (PinnedCategory c : community_rules::visibleCategories()) {
        auto* chip = new ShowcaseChip(community_rules::categoryLabel(c), countOf(c) == 0, m_selected == c, strip);
        // choose() replaces all chips, the pressed one included. Going through the event loop
        // first lets the chip finish handling its press before it is removed.
        chip->setOnPressed([this, c] { QTimer::singleShot(0, this, [this, c] { choose(c); }); });
        chip->setMinimumWidth(chip->sizeHint().width());  // the row scrolls instead of squeezing a chip
        chips->addWidget(chip, 0, Qt::AlignVCenter);
    }
    chips->addStretch(1);
    row->setWidget(strip);
    ui::clearScrollArea(row);
    // Must come after setWidget(), which turns the automatic background on; otherwise the strip
    // would cover the card's surface.
    strip->setAutoFillBackground(false);
    m_chipRow = row;
    column->addWidget(row);
    // With no category chosen the pager is just the row of chips, and both the tiles and the empty
    // text stay cleared.
    if (!m_selected) return;
    QList<QJsonObject> shown;
    for (const QJsonObject& p : live)
        if (*m_selected == PinnedCategory::all || community_rules::categoryOf(p) == *m_selected) shown.append(p);
    if (shown.isEmpty()) {
        // The "all" text is reached when the last live posts expired after the pager was made and
        // a chip is pressed before the next tick.
        const QString text = *m_selected == PinnedCategory::all
                                 ? QStringLiteral("Niente in evidenza")
                                 : QStringLiteral("Nessun contenuto in “") + community_rules::categoryLabel(*m_selected) +
                                       QStringLiteral("”");
        auto* empty = ui::text(text, ui::TextStyle::of(13, 600, ClientColors::textTertiary()), m_pager);
        empty->setObjectName(QStringLiteral("showcaseEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setFixedHeight(px(96));
        column->addWidget(empty);
        // Kept beside the label so that emptyText() can answer without looking for the widget.
        m_emptyText = text;
        return;
    }
    for (const QJsonObject& p : shown) {
        auto* tile = new ShowcaseTile(p, m_config, m_pager);
        column->addWidget(tile);
        m_tiles.append(tile);
    }
}

// Runs the shared timer exactly while some post in the config has an expiry text. It looks at all
// posts, not only the visible ones, so posts already expired keep it going until a new config
// drops them.
void PinnedShowcase::syncTimer() {
    bool expiring = false;
    for (const QJsonObject& p : m_config.posts) expiring = expiring || !posts::text(p, L1("expires_at")).isEmpty();
    if (!expiring) {
        if (m_timer) m_timer->stop();
        return;
    }
    if (!m_timer) {
        m_timer = core::Clock::instance().createTimer(this);
        // The tick leads back here through rebuild(), so the timer must outlive its own timeout:
        // it is kept and reused, stopped when idle but not deleted.
        connect(m_timer, &core::ClockTimer::timeout, this, [this] { rebuild(); });
    }
    // A running timer is left alone, so frequent config changes do not keep pushing the next
    // redraw further away.
    if (!m_timer->isActive()) m_timer->start(60 * 1000);
}
