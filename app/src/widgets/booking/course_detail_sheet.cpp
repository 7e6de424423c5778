/*
 * Loads one course detail record over the network service and turns it into a scrolling page of
 * hero, facts, trainer and trailer. The opener builds the sheet inside a bottom sheet route; the
 * constructor starts the load, and the load drives a full rebuild when it starts and again when it
 * ends. Two flags and the stored record decide which state the rebuild shows, and the builders
 * read the record directly, so they may run only once it is there. Free helpers derive label,
 * duration, icon and trailer link from the raw JSON and keep no state. Callbacks that can outlive
 * a moment of the page hold a guarded pointer to the sheet.
 */
#include "widgets/booking/course_detail_sheet.h"

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/course_colors.h"
#include "config/course_icons.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/date_format_pref.h"
#include "widgets/app_button.h"
#include "widgets/app_loader.h"
#include "widgets/app_sheets.h"
#include "widgets/booking/booking_parts.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/shell/page_openers.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/home_text.h"
#include "widgets/media/trailer_player.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

namespace client_course {

namespace {
using L = QLatin1StringView;

// A missing key and a JSON null both give an empty string, so callers need a single isEmpty() test
// for "nothing to show". Other values go through json::textOf, which lets a field be something
// other than a string.
QString detailText(const QJsonObject& d, L key) {
    const QJsonValue v = d.value(key);
    if (v.isUndefined() || v.isNull()) return QString();
    return json::textOf(v);
}
}  // namespace

std::optional<QString> typeLabel(const QJsonObject& detail) {
    // Lower-casing first makes "Yoga" and "yoga" the same key for the comparison and the table
    // lookup.
    const QString type = detailText(detail, L("course_type")).toLower();
    if (type == QLatin1String("custom")) {
        const QString custom = detailText(detail, L("custom_type_label")).trimmed();
        return custom.isEmpty() ? AppLang::t(QStringLiteral("Personalizzato")) : custom;
    }
    // Without this exit an empty type would reach the table lookup; no value means the page leaves
    // the chip out.
    if (type.isEmpty()) return std::nullopt;
    const QString label = courseTypeLabel(type);
    // A label equal to its own key counts as unknown, so a raw server key such as "xyz" is not
    // printed on the chip.
    if (label == type) return std::nullopt;  // not a type of the table
    return label;
}

std::optional<int> durationMinutes(const QJsonObject& detail) {
    // The order matters: the lesson's own length wins over the course's. With "lesson_duration"
    // null and "duration" 55 the first pass finds no number and the second returns 55.
    for (L key : {L("lesson_duration"), L("duration")}) {
        const QJsonValue v = detail.value(key);
        // Only JSON numbers count, so a text value like "60" is passed over. The finite test comes
        // before the clamp to int, and zero is returned as it is, not treated as missing.
        if (v.isDouble() && std::isfinite(v.toDouble())) return json::clampToInt(v.toDouble());
    }
    return std::nullopt;
}

QString heroIcon(const QJsonObject& detail) {
    const QString type = detailText(detail, L("course_type")).toLower();
    // A custom type picks its icon by key, with an empty key passed as nullopt so that the icon
    // table chooses its own default. This branch returns before the fixed types below are looked
    // at.
    if (type == QLatin1String("custom")) {
        const QString key = detailText(detail, L("custom_type_icon"));
        return CourseCustomIcons::of(key.isEmpty() ? std::nullopt : std::optional<QString>(key));
    }
    if (type == QLatin1String("yoga") || type == QLatin1String("pilates") || type == QLatin1String("stretch") ||
        type == QLatin1String("stretching"))
        return QStringLiteral("flower1");
    if (type == QLatin1String("spin") || type == QLatin1String("cardio")) return QStringLiteral("stopwatch");
    if (type == QLatin1String("dance")) return QStringLiteral("music-note-beamed");
    // Unknown and empty types end here, so the gradient hero has an icon to paint whatever the
    // record holds.
    return QStringLiteral("people-fill");
}

QString trailerUrl(const QJsonObject& detail) { return detailText(detail, L("trailer_url")).trimmed(); }

}  // namespace client_course

namespace {

using L = QLatin1StringView;
namespace ccd = client_course;

// Same reading rule as detailText, for the widget code: absent and null become empty, and the
// builders below skip a row when they get an empty string.
QString courseText(const QJsonObject& d, L key) {
    const QJsonValue v = d.value(key);
    if (v.isUndefined() || v.isNull()) return QString();
    return json::textOf(v);
}

// The hero without a picture: the course colour's diagonal gradient with the type icon.
class CourseHeroGradient : public QWidget {
public:
    CourseHeroGradient(QColor color, QString icon) : m_color(std::move(color)), m_icon(std::move(icon)) {
        setObjectName(QStringLiteral("clientCourseGradient"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QLinearGradient g(r.topLeft(), r.bottomRight());
        // Both stops are translucent, so the surface behind the hero tints the result; the colour
        // fades from the top left corner to the bottom right.
        g.setColorAt(0, colors::withAlpha(m_color, 0.45));
        g.setColorAt(1, colors::withAlpha(m_color, 0.15));
        p.fillRect(r, g);
        // Half the icon size is taken off the centre on both axes. In a hero 560 wide with a 56
        // icon, the left edge is 280 - 28 = 252.
        const double s = pxF(56);
        HomeSetIcon::paintNamed(p, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s), m_icon, m_color);
    }

private:
    QColor m_color;
    QString m_icon;
};

// The shading over the hero (35 % black at the top, clear in the middle,
// 20 % at the bottom); a tap anywhere runs the trailer when there is one.
class CourseHeroShade : public QWidget {
public:
    explicit CourseHeroShade(std::function<void()> onTap) : m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("clientCourseHeroShade"));
        // An empty callback means there is no trailer: the cursor then stays normal and the
        // release handler does nothing.
        if (m_onTap) setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0, 0, 0, 89));
        // The clear point sits at 45 % of the height, which is 90 in a hero 200 high; from there
        // the shade darkens again towards the bottom edge.
        g.setColorAt(0.45, QColor(0, 0, 0, 0));
        g.setColorAt(1, QColor(0, 0, 0, 51));
        p.fillRect(rect(), g);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acts on release and tests the position, so a press that is dragged off the hero before
        // letting go does not start the trailer.
        if (e->button() == Qt::LeftButton && m_onTap && rect().contains(e->position().toPoint())) m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// A round translucent button with a glyph (close, play).
AppActionIconButton* heroRoundButton(AppGlyph glyph, double size, std::function<void()> onPressed, const QString& name,
                                     const QString& tip) {
    auto* b = new AppActionIconButton(glyph, std::move(onPressed), AppIconButtonLook{false, true});
    b->setObjectName(name);
    b->setButtonSize(size);
    // Radius and glyph follow from the size, which keeps the button a circle: 32 gives radius 16
    // and icon 14.4, 60 gives radius 30 and icon 27.
    b->setCornerRadius(size / 2);
    b->setIconSize(size * 0.45);
    b->setTip(tip);
    return b;
}

// Builds an icon and a wrapping text in one row. The text gets the row's object name plus "Text",
// so a change of name here changes both; the closing stretch keeps the pair at the left.
QWidget* courseInfoLine(const QString& icon, const QString& text, const QString& name) {
    auto* row = new QWidget();
    row->setObjectName(name);
    row->setLayout(ui::hbox({booking_ui::icon(icon, 14, ClientColors::textSecondary()), ui::gap(8),
                             booking_ui::wrapped(text, ui::TextStyle::of(13.5, 500, ClientColors::textSecondary()),
                                                 name + QStringLiteral("Text")),
                             ui::stretch()}));
    return row;
}

// Takes the untranslated key and translates it here, so callers pass the plain literal and must
// not translate it first.
QLabel* courseHeading(const QString& text) {
    ui::TextStyle s = ui::TextStyle::of(12, 800, ClientColors::textTertiary());
    s.letterSpacing = 0.6;
    s.upperCase = true;
    return ui::text(AppLang::t(text), s);
}

}  // namespace

ClientCourseDetailSheet::ClientCourseDetailSheet(core::ProviderContainer& container, QString courseId, qint64 lessonId,
                                                 QWidget* parent)
    : QWidget(parent), m_container(container), m_courseId(std::move(courseId)), m_lessonId(lessonId) {
    // The column has to exist before rebuild(), which clears and refills it. _load() runs at once
    // up to its first suspension and carries on after the returned task is dropped, so the
    // constructor does not wait for the data.
    setObjectName(QStringLiteral("clientCourseDetailSheet"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    rebuild();
    _load();
}

QSize ClientCourseDetailSheet::sizeHint() const {
    // When the helper has no size to offer, the plain QWidget hint is used instead.
    return booking_ui::scrolledContentHint(this, 520).value_or(QWidget::sizeHint());
}

QCoro::Task<void> ClientCourseDetailSheet::_load() {
    // The sheet can be closed while the request is under way, so members are touched after the
    // co_await only once this pointer has been checked.
    QPointer<ClientCourseDetailSheet> self(this);
    // The state is reset before the rebuild so that a retry replaces the error view with the
    // loader. An earlier record stays in m_data, but the loading and error flags take precedence
    // over it.
    m_loading = true;
    m_error = false;
    m_failure = nullptr;
    rebuild();
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        const QJsonObject detail = co_await service->getCourseDetail(m_courseId, m_lessonId);
        // The check stands before the first write to a member; the catch branch needs its own,
        // because a failed request also resumes here after an unknown delay.
        if (!self) co_return;
        self->m_data = detail;
    } catch (const std::exception& e) {
        if (!self) co_return;
        core::logLine(QStringLiteral("[Courses] course detail not loaded: ") + QString::fromUtf8(e.what()));
        self->m_error = true;
        // Keeps the exception alive beyond the catch block, since the error view is built later,
        // in rebuild().
        self->m_failure = std::current_exception();
    }
    // Success and failure meet here: the loader goes away and rebuild() picks content or error
    // from what was just stored.
    self->m_loading = false;
    self->rebuild();
}

void ClientCourseDetailSheet::rebuild() {
    // Everything below the column is thrown away and built anew, so no pointer to a child may be
    // kept across a rebuild.
    ui::clear(m_column);
    // The order of the tests is the state rule: loading first, then failure, then content. During
    // a retry the loader therefore wins whatever the other members hold.
    if (m_loading) {
        auto* area = new QWidget();
        area->setObjectName(QStringLiteral("clientCourseLoading"));
        area->setFixedHeight(px(280));
        auto* box = new QVBoxLayout(area);
        box->addWidget(new AppLoader(area, 36), 0, Qt::AlignCenter);
        m_column->addWidget(area);
        return;
    }
    // The test for a missing record also protects _buildContent() and its helpers, which
    // dereference m_data without asking again.
    if (m_error || !m_data) {
        LoadErrorView::Options look;
        look.retryName = QStringLiteral("clientCourseRetry");
        auto* area = new LoadErrorView(m_failure, AppLang::t(QStringLiteral("Impossibile caricare il corso")), look);
        area->setObjectName(QStringLiteral("clientCourseError"));
        area->setFixedHeight(px(260));
        // Retry runs the same load with the same course and lesson ids; no other state has to be
        // prepared.
        connect(area, &LoadErrorView::retryRequested, this, [this] { _load(); });
        m_column->addWidget(area);
        return;
    }
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    // Together with the resizable content this ties the page to the viewport's width, so long
    // texts wrap and the page scrolls vertically.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(_buildContent());
    ui::clearScrollArea(scroll);
    m_column->addWidget(scroll);
}

QWidget* ClientCourseDetailSheet::_buildContent() {
    const QJsonObject d = *m_data;
    // An empty type is passed as nullopt, leaving the default colour to the helper. Hero and
    // trainer card derive their colour the same way, so a change here must be made there too or
    // the accents will differ.
    const QColor color = colorForCourseType(courseText(d, L("course_type")).isEmpty()
                                                ? std::nullopt
                                                : std::optional<QString>(courseText(d, L("course_type"))));
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildHero());

    auto* body = new QVBoxLayout();
    ui::padding(body, 22, 16, 22, 22);
    body->setSpacing(px(8));
    // Type chip and duration.
    auto* chips = ui::hbox({});
    if (const std::optional<QString> label = ccd::typeLabel(d)) {
        QWidget* chip = booking_ui::box(colors::withAlpha(color, 0.16), colors::withAlpha(color, 0.35), 8);
        chip->setObjectName(QStringLiteral("clientCourseType"));
        chip->setLayout(ui::padding(ui::hbox({booking_ui::label(*label, ui::TextStyle::of(11.5, 800, color),
                                                                QStringLiteral("clientCourseTypeText"))}),
                                    9, 3));
        // The gap belongs to the chip: without a type label the duration starts flush at the left
        // edge.
        ui::add(chips, {chip, ui::gap(10)});
    }
    if (const std::optional<int> minutes = ccd::durationMinutes(d)) {
        ui::add(chips, {booking_ui::icon(QStringLiteral("stopwatch"), 13, ClientColors::textSecondary()), ui::gap(5),
                        booking_ui::label(QString::number(*minutes) + QStringLiteral(" min"),
                                          ui::TextStyle::of(12.5, 700, ClientColors::textSecondary()),
                                          QStringLiteral("clientCourseDuration"))});
    }
    chips->addStretch(1);
    body->addLayout(chips);
    const QString name = courseText(d, L("name"));
    // The name keeps its place even when the record has none; a general word for "course" stands
    // in.
    body->addWidget(booking_ui::wrapped(name.isEmpty() ? AppLang::t(QStringLiteral("Corso")) : name,
                                        ui::TextStyle::of(24, 800, ClientColors::textPrimary()), QStringLiteral("clientCourseName")));
    const QString date = courseText(d, L("lesson_date"));
    // The time is shown only as an addition to a date. A record with time "18:30" but no date gets
    // no row at all.
    if (!date.isEmpty()) {
        QString when = formatIsoDate(date);
        const QString time = courseText(d, L("lesson_time"));
        if (!time.isEmpty()) when += QStringLiteral(" · ") + time;
        body->addWidget(courseInfoLine(QStringLiteral("calendar3"), when, QStringLiteral("clientCourseWhen")));
    }
    const QString room = courseText(d, L("facility_name"));
    if (!room.isEmpty()) body->addWidget(courseInfoLine(QStringLiteral("geo-alt"), room, QStringLiteral("clientCourseRoom")));
    const QString until = courseText(d, L("recurrence_end_date"));
    if (!until.isEmpty())
        body->addWidget(courseInfoLine(QStringLiteral("calendar-range"),
                                       AppLang::tArgs(QStringLiteral("Corso fino al {d}"), {{QStringLiteral("d"), formatIsoDate(until)}}),
                                       QStringLiteral("clientCourseUntil")));
    // Trimming comes before the test, so a description of blanks adds neither a heading nor an
    // empty gap.
    const QString description = courseText(d, L("description")).trimmed();
    if (!description.isEmpty()) {
        body->addSpacing(px(8));
        body->addWidget(courseHeading(QStringLiteral("Descrizione")));
        body->addWidget(booking_ui::wrapped(description, ui::TextStyle::of(14, 400, ClientColors::textPrimary()),
                                            QStringLiteral("clientCourseDescription")));
    }
    body->addSpacing(px(8));
    body->addWidget(courseHeading(QStringLiteral("Insegnante")));
    body->addWidget(_buildTrainerCard());
    // The same trimmed link decides about this button, the hero and _openTrailer(), so they agree
    // on whether a trailer exists.
    if (!ccd::trailerUrl(d).isEmpty()) {
        body->addSpacing(px(6));
        booking_ui::Tile::Look look;
        look.fill = QColor(0, 0, 0, 0);
        look.hoverFill = colors::withAlpha(color, 0.08);
        look.border = color;
        look.radius = 14;
        QPointer<ClientCourseDetailSheet> self(this);
        auto* watch = new booking_ui::Tile(look, [self] {
            // The tile stores this callback, hence the guarded pointer in place of a bare this.
            if (self) self->_openTrailer();
        });
        watch->setObjectName(QStringLiteral("clientCourseWatchTrailer"));
        watch->setAccessibleName(AppLang::t(QStringLiteral("Guarda il trailer")));
        watch->setLayout(ui::padding(ui::hbox({ui::stretch(), booking_ui::icon(QStringLiteral("play-fill"), 16, color), ui::gap(6),
                                               booking_ui::label(AppLang::t(QStringLiteral("Guarda il trailer")),
                                                                 ui::TextStyle::of(14, 700, color)),
                                               ui::stretch()}),
                                     16, 12));
        body->addWidget(watch);
    }
    // Takes up spare height below the last item, so the rows stay together at the top when the
    // viewport is taller than the content.
    body->addStretch(1);
    column->addLayout(body);
    return content;
}

// Stacks three layers: background, shade, and a front with the buttons. The background is chosen
// in order: a poster for a directly playable video, else the cover picture, else the colour
// gradient.
QWidget* ClientCourseDetailSheet::_buildHero() {
    const QJsonObject d = *m_data;
    const QString type = courseText(d, L("course_type"));
    const QColor color = colorForCourseType(type.isEmpty() ? std::nullopt : std::optional<QString>(type));
    const QString trailer = ccd::trailerUrl(d);
    const bool hasTrailer = !trailer.isEmpty();
    // Separates links to a video file from other trailer links. A direct one gets a TrailerPoster
    // as its background, any other one a play button over the cover or gradient.
    const bool direct = hasTrailer && trailer::isDirectVideoUrl(trailer);
    const QString cover = courseText(d, L("cover_image_url"));
    QPointer<ClientCourseDetailSheet> self(this);
    const auto play = [self] {
        if (self) self->_openTrailer();
    };

    auto* hero = new QWidget();
    hero->setObjectName(QStringLiteral("clientCourseHero"));
    hero->setFixedHeight(px(200));
    auto* layers = new QStackedLayout(hero);
    // The default mode of QStackedLayout shows one page at a time; this one keeps all layers
    // visible on top of each other.
    layers->setStackingMode(QStackedLayout::StackAll);

    // The front layer: the close button top right, the play button in the centre.
    auto* front = new QWidget();
    front->setAttribute(Qt::WA_TranslucentBackground);
    auto* frontColumn = new QVBoxLayout(front);
    ui::padding(frontColumn, 12);
    // Pops the route that holds this sheet, which also ends the wait in showCourseDetailSheet().
    auto* close = heroRoundButton(AppIcons::close, 32, [this] { OverlayRoute::pop(this); }, QStringLiteral("clientCourseClose"),
                                  AppLang::t(QStringLiteral("Chiudi")));
    frontColumn->addLayout(ui::hbox({ui::stretch(), close}));
    frontColumn->addStretch(1);
    if (hasTrailer && !direct) {
        auto* playButton = heroRoundButton(AppIcons::play, 60, play, QStringLiteral("clientCoursePlay"),
                                           AppLang::t(QStringLiteral("Guarda il trailer")));
        frontColumn->addWidget(playButton, 0, Qt::AlignHCenter);
        frontColumn->addStretch(1);
        // Balances the close button's row above so that the play button sits in the middle. At
        // scale one, without layout spacing, 200 less 24 padding, 32, 60 and 32 leaves 52, so 26
        // on either side: the button spans 70 to 130, centred on 100.
        frontColumn->addSpacing(px(32));
    }
    layers->addWidget(front);
    // The play lambda is callable even without a trailer, so an explicitly empty function has to
    // be passed; otherwise the shade would show a hand cursor with nothing to play.
    auto* shade = new CourseHeroShade(hasTrailer ? std::function<void()>(play) : std::function<void()>());
    layers->addWidget(shade);

    QWidget* background = nullptr;
    if (direct) {
        TrailerPoster::Options options;
        options.url = trailer;
        options.height = 200;
        options.onTap = play;
        // With a direct video the cover is not lost: it becomes the poster's placeholder. Without
        // a cover the placeholder option is left unset.
        if (!cover.isEmpty()) {
            NetImageOptions image;
            image.url = cover;
            image.size = NetImageSize::feed;
            image.height = 200;
            image.blurhash = courseText(d, L("cover_image_url_blurhash"));
            image.background = colors::withAlpha(color, 0.25);
            options.placeholder = new NetImage(image);
        }
        background = new TrailerPoster(options);
        background->setObjectName(QStringLiteral("clientCourseTrailerPoster"));
    } else if (!cover.isEmpty()) {
        NetImageOptions image;
        image.url = cover;
        image.size = NetImageSize::feed;
        image.height = 200;
        image.fit = NetImageFit::cover;
        image.blurhash = courseText(d, L("cover_image_url_blurhash"));
        image.background = colors::withAlpha(color, 0.25);
        background = new NetImage(image);
        background->setObjectName(QStringLiteral("clientCourseCover"));
    } else {
        // The last resort needs no network: it paints from the course type alone.
        background = new CourseHeroGradient(color, ccd::heroIcon(d));
    }
    layers->addWidget(background);
    // Stacking: the last added lies lowest? StackAll shows all; raise in order.
    background->lower();
    // The stacking order is set by hand after all layers are added: background lowest, shade above
    // it, buttons on top. A layer added later must be placed in this order as well, or it may
    // cover the close button.
    shade->raise();
    front->raise();
    front->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return hero;
}

QWidget* ClientCourseDetailSheet::_buildTrainerCard() {
    const QJsonObject d = *m_data;
    const QString type = courseText(d, L("course_type"));
    const QColor color = colorForCourseType(type.isEmpty() ? std::nullopt : std::optional<QString>(type));
    const QJsonValue nameValue = d.value(L("trainer_name"));
    // A missing or non-text name becomes "Trainer", but an empty string stays empty; the initial
    // below handles that case with "?".
    const QString name = nameValue.isString() ? nameValue.toString() : QStringLiteral("Trainer");
    const QString trainerId = courseText(d, L("trainer_id"));
    QPointer<ClientCourseDetailSheet> self(this);
    std::function<void()> open;
    // Without an id there is no profile to open: the callback stays empty, and hover colour,
    // cursor and chevron all follow from that one fact.
    if (!trainerId.isEmpty()) {
        // The container is captured by address because the lambda may run long after this method
        // returns; it must outlive the sheet, which itself holds just a reference.
        core::ProviderContainer* c = &m_container;
        open = [self, c, trainerId] {
            if (self) community_open::openUserProfile(self, *c, trainerId);
        };
    }
    booking_ui::Tile::Look look;
    look.fill = ClientColors::fg(0.04);
    // Using the resting colour as the hover colour keeps a card that cannot be opened from
    // reacting to the mouse.
    look.hoverFill = open ? ClientColors::fg(0.07) : look.fill;
    look.border = ClientColors::fg(0.08);
    look.radius = 14;
    auto* card = new booking_ui::Tile(look, open);
    card->setObjectName(QStringLiteral("clientCourseTrainer"));
    if (!open) card->setCursor(Qt::ArrowCursor);

    auto* initial = ui::text(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(),
                             ui::TextStyle::of(18, 800, color));
    initial->setObjectName(QStringLiteral("clientCourseTrainerInitial"));
    initial->setAlignment(Qt::AlignCenter);
    const QString picture = courseText(d, L("trainer_profile_picture"));
    auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), px(26),
                                 NetImageSize::avatarMd, colors::withAlpha(color, 0.30), initial,
                                 courseText(d, L("trainer_profile_picture_blurhash")));
    avatar->setFixedSize(px(52), px(52));

    auto* texts = ui::vbox({booking_ui::elided(name, ui::TextStyle::of(15, 800, ClientColors::textPrimary()),
                                               QStringLiteral("clientCourseTrainerName"))});
    const QString bio = courseText(d, L("trainer_bio")).trimmed();
    if (!bio.isEmpty()) {
        QLabel* bioLabel = booking_ui::wrapped(bio, ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()),
                                               QStringLiteral("clientCourseTrainerBio"));
        // Limits the biography to about two lines: with a line spacing of 17 the label may be 17 *
        // 2 + 2 = 36 high, and text beyond that is cut off.
        bioLabel->setMaximumHeight(QFontMetrics(bioLabel->font()).lineSpacing() * 2 + 2);
        texts->addWidget(bioLabel);
    }
    auto* row = ui::hbox({avatar, ui::gap(12)});
    // The stretch factor gives the texts all the width left over, which pushes the chevron to the
    // right edge and leaves the name to be elided when space runs out.
    row->addLayout(texts, 1);
    if (open) {
        auto* chevron = booking_ui::icon(QStringLiteral("chevron-right"), 16, ClientColors::textTertiary());
        chevron->setObjectName(QStringLiteral("clientCourseTrainerChevron"));
        row->addWidget(chevron);
    }
    card->setLayout(ui::padding(row, 14, 12));
    return card;
}

QCoro::Task<void> ClientCourseDetailSheet::_openTrailer() {
    // Can be called before the record has arrived or when it names no trailer; both cases end
    // quietly without opening anything.
    if (!m_data) co_return;
    const QString url = ccd::trailerUrl(*m_data);
    if (url.isEmpty()) co_return;
    // The link is a local copy, so it stays valid if the sheet reloads while the trailer is open,
    // and no member is used after the wait.
    co_await openTrailer(this, url);
}

QCoro::Task<void> showCourseDetailSheet(QWidget* context, core::ProviderContainer& container, QString courseId, qint64 lessonId) {
    // Without a widget to open over, the call ends at once and no sheet appears.
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    // The builder captures the ids by value and the container by address, so it does not depend on
    // this function's own variables. The sheet is created without a parent and returned to the
    // route.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, courseId, lessonId](const DialogRoute<bool>&) {
        return new ClientCourseDetailSheet(*c, courseId, lessonId);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.useRootNavigator = true;
    options.shapeRadius = 22;
    options.barrierColor = QColor(0, 0, 0, 166);  // black 65 %
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 560;
    const QColor background = ClientColors::surface();
    // The coroutine is suspended here until the sheet closes. The bool the route could return is
    // ignored, because the sheet is read-only and has no outcome to report.
    co_await showAppBottomSheet<bool>(context, build, background, options);
}
