/*
 * Runs a class on screen: one exercise at a time with a countdown, the exercise sequence and the
 * course's music links. The constructor reads the course once and makes the timer and top bar;
 * build() fills the body and does so again when the window crosses the wide layout's limit. Index,
 * remaining seconds, running flag and music flags live in the view, not in its widgets, so a
 * rebuild loses none of them. Actions change that state and then call a refresh method, which
 * copies it into the current widgets. showLiveClass() presents the view as a modal and waits for
 * it to close.
 */
#include "screens/courses/live_class_view.h"
#include "config/text_inks.h"

#include "config/api_config.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/course_icons.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "l10n/app_lang.h"
#include "models/course_records.h"
#include "screens/courses/course_form_controls.h"
#include "screens/courses/course_view_parts.h"
#include "utils/course_music.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/calendar_paint.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/wrap_layout.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;
namespace lesson_rec = course_records;

const QColor kLiveGreen = QColor::fromRgba(0xFF1DB954);
const QColor kLiveRed = QColor::fromRgba(0xFFFF0000);
const QColor kLivePurple = QColor::fromRgba(0xFFA855F7);
const QColor kLivePink = QColor::fromRgba(0xFFEC4899);

// A value that is no array gives an empty list. An entry that is no object becomes an empty one,
// so it keeps its position and later gets the default name and duration.
QList<QJsonObject> liveMaps(const QJsonValue& value) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : value.toArray()) out.append(v.toObject());
    return out;
}

// Numbers are accepted as well as text, so a "sets" of 3 or "3" both give "3". Other types and
// missing keys give an empty text, which the callers treat as not set.
QString liveText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1StringView(key));
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble());
    return {};
}

bool isYoutube(const QJsonObject& link) { return liveText(link, "type") == QLatin1String("youtube"); }

// A painted pressable of the live view: a pill, a round control, a row.
class LivePressable : public KitPressable {
public:
    using Painter = std::function<void(QPainter&, const QRectF&, const LivePressable&)>;
    // The size is in unscaled units; sizeHint() scales it with px(). The painter also receives the
    // widget itself, so it can ask for the hover state at each paint.
    LivePressable(QSizeF size, Painter paint, std::function<void()> onTap, QWidget* parent)
        : KitPressable(parent), m_size(size), m_paint(std::move(paint)) {
        setOnPressed(std::move(onTap));
    }
    QSize sizeHint() const override { return QSize(px(m_size.width()), px(m_size.height())); }
    bool hovered() const { return isHovered(); }
    void setEnabledLook(bool enabled) {
        m_enabled = enabled;
        refreshLook();
    }
    bool isActive() const override { return m_enabled && hasPressAction(); }
    double shownOpacity() const override { return m_enabled ? 1.0 : 0.4; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = calendar_paint::beginLogical(p, *this);
        p.setOpacity(shownOpacity());
        if (m_paint) m_paint(p, box, *this);
    }

private:
    QSizeF m_size;
    Painter m_paint;
    bool m_enabled = true;
};

// One exercise of the sequence: done (a tick, struck through), current
// (tinted, a filled badge, bold) or still to come.
class LiveExerciseRow : public KitPressable {
public:
    LiveExerciseRow(int position, const QString& name, QColor color, std::function<void()> onTap, QWidget* parent)
        : KitPressable(parent), m_position(position), m_name(name), m_color(std::move(color)) {
        setOnPressed(std::move(onTap));
        setAccessibleName(name);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Done means standing before the current exercise, not that its countdown ran out: with
    // current 2, rows 0 and 1 are done and row 3 is to come. Jumping back therefore clears the
    // ticks.
    void setState(int current) {
        const int state = m_position < current ? 0 : (m_position == current ? 1 : 2);
        // Spares the repaint of rows that did not change. The state starts at -1, so the first
        // call goes through.
        if (state == m_state) return;
        m_state = state;
        update();
    }
    int state() const { return m_state; }
    QSize sizeHint() const override { return QSize(px(280), px(44)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = calendar_paint::beginLogical(p, *this);
        if (m_state == 1) {
            p.setPen(QPen(colors::withAlpha(m_color, 0.45), 1));
            p.setBrush(colors::withAlpha(m_color, 0.12));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(isHovered() ? ClientColors::fg(0.05) : Qt::transparent);
        }
        p.drawRoundedRect(box, 10, 10);
        const QRectF badge(box.left() + 10, box.center().y() - 12, 24, 24);
        QFont nameFont = calendar_paint::font(14, m_state == 1 ? 800 : 600);
        QColor ink = ClientColors::textPrimary();
        if (m_state == 0) {
            course_views::paintSetIcon(p, badge.adjusted(3, 3, -3, -3), QStringLiteral("check-circle-fill"), QColor::fromRgba(0xFF22C55E));
            nameFont.setStrikeOut(true);
            ink = ClientColors::textTertiary();
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(m_state == 1 ? m_color : ClientColors::fg(0.08));
            p.drawRoundedRect(badge, 7, 7);
            calendar_paint::drawLine(p, badge, QString::number(m_position + 1), calendar_paint::font(12, 800),
                                     m_state == 1 ? QColor(Qt::white) : ClientColors::textSecondary(), Qt::AlignCenter);
        }
        // The width leaves 10 after the badge and 8 before the right edge, hence the 18.
        calendar_paint::drawLine(p, QRectF(badge.right() + 10, box.top(), box.right() - badge.right() - 18, box.height()), m_name,
                                 nameFont, ink, Qt::AlignLeft | Qt::AlignVCenter);
    }

private:
    int m_position;
    QString m_name;
    QColor m_color;
    int m_state = -1;
};

// An invalid tint selects the neutral border and fill. The parent owns the card, and the caller
// adds the layout.
QWidget* liveCard(QWidget* parent, const QColor& tint) {
    struct Card : QWidget {
        QColor tint;
        explicit Card(QWidget* p, QColor t) : QWidget(p), tint(std::move(t)) {}
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            const QRectF box = calendar_paint::beginLogical(p, *this);
            p.setPen(QPen(tint.isValid() ? colors::withAlpha(tint, 0.30) : ClientColors::border(), 1));
            p.setBrush(tint.isValid() ? colors::withAlpha(tint, 0.08) : ClientColors::fg(0.03));
            p.drawRoundedRect(box, 16, 16);
        }
    };
    return new Card(parent, tint);
}

}  // namespace

// --- helpers ------------------------------------------------------------------------------------

namespace live_class {

// 95 gives "01:35" and a negative value "00:00". The width of 2 is a minimum, so 6000 seconds show
// as "100:00".
QString formatTime(int seconds) {
    const int s = std::max(0, seconds);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// A duration that is missing or cannot be read as a whole number counts as one minute.
int durationOf(const QJsonObject& exercise) { return lesson_rec::wholeNumber(exercise.value(L("duration"))).value_or(60); }

// Looks at the first link alone, and the type is not enough: its address must also be one that
// embedUrl() accepts. The result decides whether the prompt to connect may appear.
bool firstIsSpotify(const QList<QJsonObject>& links) {
    if (links.isEmpty()) return false;
    const QJsonObject& first = links.first();
    return liveText(first, "type") == QLatin1String("spotify") &&
           course_music::embedUrl(liveText(first, "url"), QStringLiteral("spotify")).has_value();
}

}  // namespace live_class

// --- LiveCountdownFace -------------------------------------------------------------------------

LiveCountdownFace::LiveCountdownFace(QColor color, QWidget* parent) : QWidget(parent), m_color(std::move(color)) {
    setObjectName(QStringLiteral("liveCountdown"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The face paints its whole box (the card's tint over the view's
    // surface), so a tick repaints it alone and nothing under it.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void LiveCountdownFace::setSeconds(int seconds) {
    const QString text = live_class::formatTime(seconds);
    // The same text asks for no repaint and no new accessible name.
    if (text == m_text) return;
    m_text = text;
    setAccessibleName(text);
    update();  // the digits only: the face keeps its size
}

QSize LiveCountdownFace::sizeHint() const { return QSize(px(260), px(84)); }

void LiveCountdownFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = calendar_paint::beginLogical(p, *this);
    // An opaque widget must cover its whole area itself, or old digits would remain. The tint is
    // mixed with the surface into one solid colour, and its 0.08 matches liveCard(), so the face
    // does not stand out from its card; change both together. The extra unit on each side covers
    // the edges.
    p.fillRect(QRectF(rect()).adjusted(-1, -1, 1, 1), colors::over(colors::withAlpha(m_color, 0.08), ClientColors::surface()));
    // A fixed-pitch font keeps the digits from shifting as they change.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(64);
    mono.setWeight(QFont::Black);
    p.setFont(mono);
    p.setPen(m_color);
    p.drawText(box, Qt::AlignCenter, m_text);
}

// --- LiveClassView --------------------------------------------------------------------------------

LiveClassView::LiveClassView(QJsonObject course, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_course(std::move(course)), m_onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("liveClassView"));
    // Exercises and links are read here once and stay the same for the life of the view, which
    // build() relies on.
    m_exercises = liveMaps(m_course.value(L("exercises")));
    m_links = liveMaps(m_course.value(L("music_links")));
    const CourseType type = courseTypeOf(lesson_rec::textOf(m_course.value(L("course_type"))),
                                         lesson_rec::textOf(m_course.value(L("custom_type_icon"))),
                                         lesson_rec::textOf(m_course.value(L("custom_type_label"))));
    m_color = type.color;
    m_colorEnd = type.gradientEnd;
    // The countdown shows the first exercise's duration at once, but runs only after
    // toggleTimer().
    if (!m_exercises.isEmpty()) m_remaining = live_class::durationOf(m_exercises.first());
    m_firstIsSpotify = live_class::firstIsSpotify(m_links);
    // One timer serves all exercises, with one tick a second. It comes from the application's
    // clock and not from a plain QTimer.
    m_timer = core::Clock::instance().createTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &core::ClockTimer::timeout, this, [this] { tick(); });
    // The prompt appears four seconds after opening. It is kept as a flag, so it also survives a
    // rebuild of the panel, and refreshMusic() works on whichever card exists by then.
    if (m_firstIsSpotify) {
        QPointer<LiveClassView> self(this);
        core::Clock::instance().singleShot(4000, this, [self] {
            // The view may have been closed in the meantime.
            if (!self) return;
            self->m_spotifyPrompt = true;
            self->refreshMusic();
        });
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The top bar.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("liveTopBar"));
    auto* icon = new CourseTypeIcon(type, 20, m_color, bar);
    auto* name = ui::text(lesson_rec::textOf(m_course.value(L("name"))).value_or(QString()), ui::TextStyle::of(16, 900, ClientColors::textPrimary()), bar);
    name->setObjectName(QStringLiteral("liveCourseName"));
    m_counter = ui::text(QString(), ui::TextStyle::of(12, 700, ClientColors::textSecondary()), bar);
    m_counter->setObjectName(QStringLiteral("liveCounter"));
    auto* titles = ui::vbox({name, ui::gap(1), m_counter});
    auto* row = ui::hbox({icon, ui::gap(10)});
    row->addLayout(titles, 1);
    if (!m_links.isEmpty()) {
        // The painter reads m_showMusic when it paints, so toggling needs no more than an update
        // of the chip.
        auto* chip = new LivePressable(QSizeF(86, 34), [this](QPainter& p, const QRectF& box, const LivePressable& self) {
            const bool on = m_showMusic;
            p.setPen(QPen(on ? colors::withAlpha(kLivePurple, 0.6) : ClientColors::border(), 1));
            p.setBrush(on ? colors::withAlpha(kLivePurple, 0.18) : (self.hovered() ? ClientColors::fg(0.05) : ClientColors::surface()));
            p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
            const QColor ink = on ? kLivePurple : ClientColors::textSecondary();
            course_views::paintSetIcon(p, QRectF(box.left() + 12, box.center().y() - 7, 14, 14),
                                       on ? QStringLiteral("music-note-list") : QStringLiteral("music-note"), ink);
            calendar_paint::drawLine(p, QRectF(box.left() + 32, box.top(), box.width() - 36, box.height()), QStringLiteral("Music"),
                                     calendar_paint::font(13, 800), ink, Qt::AlignLeft | Qt::AlignVCenter);
        }, [this] { toggleMusic(); }, bar);
        chip->setObjectName(QStringLiteral("liveMusicChip"));
        chip->setAccessibleName(QStringLiteral("Music"));
        m_musicChip = chip;
        row->addWidget(chip);
        row->addSpacing(px(8));
    }
    auto* end = new AppActionButton(AppLang::t(QStringLiteral("Fine Lezione")), [this] { finish(); }, AppActionVariant::danger, bar);
    end->setObjectName(QStringLiteral("liveFinish"));
    row->addWidget(end);
    bar->setLayout(ui::padding(row, 20, 14, 16, 14));
    column->addWidget(bar);
    column->addWidget(ui::hairline());

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("liveBody"));
    // build() casts this layout to QVBoxLayout, so it must remain a vertical box.
    m_body->setLayout(ui::vbox({}));
    column->addWidget(m_body, 1);
    // Comes last because build() writes into the counter and the body made above.
    build();
}

LiveClassView::~LiveClassView() { stopTimer(); }

// Measures the window and not the view: exactly 900 is still narrow, 901 is wide.
bool LiveClassView::wide() const {
    const QWidget* w = window();
    return w && WindowMetrics::logicalWidth(w) > 900;
}

// Asks whether the card would show if the view does, so it holds before the view is on screen.
// Folding the playlists makes it false, because the card sits inside them.
bool LiveClassView::spotifyPromptShown() const { return m_spotifyCard && m_spotifyCard->isVisibleTo(this); }

QString LiveClassView::timeText() const { return live_class::formatTime(m_remaining); }

void LiveClassView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Rebuilds on crossing the limit only; other size changes are left to the layouts.
    if (wide() != m_wideLayout) build();
}

void LiveClassView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = calendar_paint::beginLogical(p, *this);
    QPainterPath card;
    card.addRoundedRect(box, 20, 20);
    p.fillPath(card, ClientColors::surface());
    // The clip keeps the coloured band inside the rounded corners. It is lifted before the border
    // is drawn, as it would otherwise cut off the outer half of the line.
    p.setClipPath(card);
    QLinearGradient tint(box.topLeft(), QPointF(box.right(), box.top() + 70));
    tint.setColorAt(0, colors::withAlpha(m_color, 0.15));
    tint.setColorAt(1, colors::withAlpha(m_colorEnd, 0.05));
    p.fillRect(QRectF(box.left(), box.top(), box.width(), 70), tint);
    p.setClipping(false);
    p.setPen(QPen(ClientColors::border(), 1));
    p.drawPath(card);
}

void LiveClassView::build() {
    // Recorded first, as resizeEvent() compares against it to decide on the next rebuild.
    m_wideLayout = wide();
    auto* layout = static_cast<QVBoxLayout*>(m_body->layout());
    // Removes the old widgets, so the pointers to them must not be used afterwards. Those reset
    // below are tested by the refresh methods; the others are set again by the build methods,
    // since exercises and links do not change between two builds.
    ui::clear(layout);
    m_rows.clear();
    m_name = nullptr;
    m_face = nullptr;
    m_musicBody = nullptr;
    m_spotifyCard = nullptr;
    // Without exercises there is no countdown, list or music panel, and the refresh calls at the
    // end are left out.
    if (m_exercises.isEmpty()) {
        auto* empty = ui::text(AppLang::t(QStringLiteral("Nessun esercizio nel corso")), ui::TextStyle::of(15, 700, ClientColors::textSecondary()),
                               m_body);
        empty->setObjectName(QStringLiteral("liveNoExercises"));
        empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(empty, 1);
        m_counter->setText(QString());
        return;
    }
    // Wraps a finished column in a scroll area, which takes ownership of it. The content follows
    // the area's width, so it scrolls vertically only.
    const auto scrolling = [this](QWidget* content, const QString& name) {
        auto* scroll = new QScrollArea(m_body);
        scroll->setObjectName(name);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(content);
        ui::clearScrollArea(scroll);
        return scroll;
    };
    // Wide: the exercise takes the free width, with music and sequence in a fixed column of 320
    // beside it.
    if (m_wideLayout) {
        auto* row = ui::hbox({});
        QWidget* area = buildExerciseArea();
        // The exercise stands in the middle of its column.
        static_cast<QVBoxLayout*>(area->layout())->insertStretch(0, 1);
        row->addWidget(scrolling(area, QStringLiteral("liveExerciseScroll")), 1);
        auto* side = new QWidget(m_body);
        auto* sideColumn = new QVBoxLayout(side);
        ui::padding(sideColumn, 0, 18, 18, 18);
        ui::spacing(sideColumn, 14);
        // buildMusicPanel() reads the first link, so it may be called only when there is one.
        if (!m_links.isEmpty()) sideColumn->addWidget(buildMusicPanel());
        sideColumn->addWidget(buildExerciseList());
        sideColumn->addStretch(1);
        auto* sideScroll = scrolling(side, QStringLiteral("liveSideScroll"));
        sideScroll->setFixedWidth(px(320));
        row->addWidget(sideScroll);
        layout->addLayout(row, 1);
    } else {
        auto* content = new QWidget(m_body);
        auto* c = new QVBoxLayout(content);
        ui::padding(c, 16, 16, 16, 18);
        ui::spacing(c, 14);
        if (!m_links.isEmpty()) c->addWidget(buildMusicPanel());
        QWidget* area = buildExerciseArea();
        // The surrounding column has its own padding here, so the area's is removed to avoid a
        // double margin.
        area->layout()->setContentsMargins(0, 0, 0, 0);
        c->addWidget(area);
        c->addWidget(buildExerciseList());
        c->addStretch(1);
        layout->addWidget(scrolling(content, QStringLiteral("liveScroll")), 1);
    }
    // The new widgets start with empty texts and default looks; these three calls give them the
    // present state. The timer is not touched, so a running countdown goes on through a rebuild.
    refreshExercise();
    refreshControls();
    refreshMusic();
}

QWidget* LiveClassView::buildExerciseArea() {
    auto* area = new QWidget(m_body);
    area->setObjectName(QStringLiteral("liveExerciseArea"));
    auto* c = new QVBoxLayout(area);
    ui::padding(c, 24, 22, 24, 22);
    ui::spacing(c, 0);
    m_name = ui::text(QString(), ui::TextStyle::of(30, 900, text_inks::readableInk(m_color)), area);
    m_name->setObjectName(QStringLiteral("liveExerciseName"));
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setWordWrap(true);
    c->addWidget(m_name);
    c->addSpacing(px(10));
    m_chips = new QWidget(area);
    m_chips->setObjectName(QStringLiteral("liveChips"));
    // The widget owns this layout; refreshExercise() empties and refills it for each exercise.
    new WrapLayout(px(8), px(8), m_chips);
    c->addWidget(m_chips, 0, Qt::AlignHCenter);
    c->addSpacing(px(18));

    // The timer card.
    QWidget* card = liveCard(area, m_color);
    card->setObjectName(QStringLiteral("liveTimerCard"));
    auto* cc = new QVBoxLayout(card);
    ui::padding(cc, 18, 16, 18, 18);
    ui::spacing(cc, 12);
    m_face = new LiveCountdownFace(m_color, card);
    cc->addWidget(m_face);
    auto* presets = ui::hbox({ui::stretch()});
    // Each preset sets the remaining time and leaves the countdown stopped. The label and seconds
    // are captured by value because the callbacks outlive the loop.
    for (int seconds : {30, 45, 60, 90}) {
        const QString label = QString::number(seconds) + QLatin1Char('s');
        auto* chip = new LivePressable(QSizeF(58, 32), [this, label](QPainter& p, const QRectF& box, const LivePressable& self) {
            p.setPen(QPen(colors::withAlpha(m_color, 0.35), 1));
            p.setBrush(colors::withAlpha(m_color, self.hovered() ? 0.18 : 0.10));
            p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
            calendar_paint::drawLine(p, box, label, calendar_paint::font(13, 800), text_inks::readableInk(m_color), Qt::AlignCenter);
        }, [this, seconds] { setQuickTimer(seconds); }, card);
        chip->setObjectName(QStringLiteral("livePreset%1").arg(seconds));
        chip->setFixedSize(px(58), px(32));
        chip->setAccessibleName(label);
        presets->addWidget(chip);
        presets->addSpacing(px(8));
    }
    presets->addStretch(1);
    cc->addLayout(presets);
    // The icon follows m_running at paint time, so refreshControls() only has to ask for an
    // update.
    auto* start = new LivePressable(QSizeF(64, 64), [this](QPainter& p, const QRectF& box, const LivePressable& self) {
        p.setPen(Qt::NoPen);
        p.setBrush(self.hovered() ? m_color.lighter(110) : m_color);
        p.drawEllipse(box.adjusted(2, 2, -2, -2));
        course_views::paintSetIcon(p, QRectF(box.center().x() - 13, box.center().y() - 13, 26, 26),
                                   m_running ? QStringLiteral("pause-fill") : QStringLiteral("play-fill"), Qt::white);
    }, [this] { toggleTimer(); }, card);
    start->setObjectName(QStringLiteral("liveStart"));
    start->setFixedSize(px(64), px(64));
    m_startButton = start;
    auto* reset = new LivePressable(QSizeF(44, 44), [](QPainter& p, const QRectF& box, const LivePressable& self) {
        p.setPen(QPen(ClientColors::border(), 1));
        p.setBrush(self.hovered() ? ClientColors::fg(0.06) : ClientColors::surface());
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        course_views::paintSetIcon(p, QRectF(box.center().x() - 9, box.center().y() - 9, 18, 18), QStringLiteral("arrow-counterclockwise"),
                                   ClientColors::textSecondary());
    }, [this] { resetTimer(); }, card);
    reset->setObjectName(QStringLiteral("liveReset"));
    reset->setFixedSize(px(44), px(44));
    reset->setToolTip(AppLang::t(QStringLiteral("Azzera")));
    auto* autoLabel = ui::text(AppLang::t(QStringLiteral("Auto-avanza")), ui::TextStyle::of(13, 700, ClientColors::textSecondary()), card);
    // Starts from the stored flag, so a rebuild keeps the user's choice.
    m_autoSwitch = new AppSwitch(m_autoAdvance, card);
    m_autoSwitch->setObjectName(QStringLiteral("liveAutoAdvance"));
    m_autoSwitch->setOnToggled([this](bool on) { setAutoAdvance(on); });
    auto* controls = ui::hbox({ui::stretch(), reset, ui::gap(14), start, ui::gap(18), autoLabel, ui::gap(8), m_autoSwitch, ui::stretch()});
    cc->addLayout(controls);
    c->addWidget(card);
    c->addSpacing(px(16));
    // Both buttons exist at either end of the sequence as well. refreshExercise() sets their
    // enabled look, and the methods they call check the range themselves.
    m_previous = new CourseTintButton(AppLang::t(QStringLiteral("Precedente")), QStringLiteral("chevron-left"), ClientColors::textSecondary(),
                                      [this] { previousExercise(); }, area);
    m_previous->setObjectName(QStringLiteral("livePrevious"));
    m_next = new CourseTintButton(AppLang::t(QStringLiteral("Successivo")), QStringLiteral("chevron-right"), m_color,
                                  [this] { nextExercise(); }, area);
    m_next->setObjectName(QStringLiteral("liveNext"));
    c->addLayout(ui::hbox({m_previous, ui::gap(10), m_next}));
    c->addStretch(1);
    return area;
}

QWidget* LiveClassView::buildExerciseList() {
    auto* list = new QWidget(m_body);
    list->setObjectName(QStringLiteral("liveExerciseList"));
    auto* c = new QVBoxLayout(list);
    c->setContentsMargins(0, 0, 0, 0);
    ui::spacing(c, 4);
    auto* title = ui::text(AppLang::t(QStringLiteral("Sequenza Esercizi")), ui::TextStyle::of(14, 900, ClientColors::textPrimary()), list);
    c->addWidget(title);
    c->addSpacing(px(4));
    for (int i = 0; i < m_exercises.size(); ++i) {
        QString name = liveText(m_exercises.at(i), "name");
        if (name.isEmpty()) name = AppLang::t(QStringLiteral("Esercizio"));
        // The index is captured by value, so each row opens its own exercise.
        auto* row = new LiveExerciseRow(i, name, m_color, [this, i] { chooseExercise(i); }, list);
        row->setObjectName(QStringLiteral("liveExercise%1").arg(i));
        // Rows are collected in exercise order, and refreshExercise() passes the current index to
        // each of them.
        m_rows.append(row);
        c->addWidget(row);
    }
    return list;
}

QWidget* LiveClassView::buildMusicPanel() {
    const QJsonObject first = m_links.first();
    // A first link of any other type than "youtube" is labelled and coloured as Spotify.
    const bool youtube = isYoutube(first);
    const QString service = youtube ? QStringLiteral("YouTube") : QStringLiteral("Spotify");
    const QColor tone = youtube ? kLiveRed : kLiveGreen;
    QWidget* panel = liveCard(m_body, kLivePurple);
    panel->setObjectName(QStringLiteral("liveMusicPanel"));
    auto* c = new QVBoxLayout(panel);
    ui::padding(c, 14, 12, 14, 14);
    ui::spacing(c, 10);
    QString title = liveText(first, "title");
    if (title.isEmpty()) title = QStringLiteral("Workout Mix");
    // The texts and colours are copied into the painter, as it runs long after this method has
    // returned. The fold state is read from the view instead, because it changes.
    auto* header = new LivePressable(QSizeF(280, 44), [this, title, service, tone, youtube](QPainter& p, const QRectF& box, const LivePressable&) {
        const QRectF square(box.left(), box.center().y() - 18, 36, 36);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(tone, 0.16));
        p.drawRoundedRect(square, 10, 10);
        course_views::paintSetIcon(p, square.adjusted(9, 9, -9, -9), youtube ? QStringLiteral("play-fill") : QStringLiteral("music-note-beamed"), tone);
        const double x = square.right() + 10;
        // The text ends 24 before the right edge, which leaves room for the 12 wide arrow that
        // begins at 16 from it.
        const double w = box.right() - 24 - x;
        calendar_paint::drawLine(p, QRectF(x, box.center().y() - 17, w, 18), title, calendar_paint::font(14, 800), ClientColors::textPrimary());
        calendar_paint::drawLine(p, QRectF(x, box.center().y() + 2, w, 15), service, calendar_paint::font(12, 600), ClientColors::textSecondary());
        course_views::paintSetIcon(p, QRectF(box.right() - 16, box.center().y() - 6, 12, 12),
                                   m_showMusic ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"), ClientColors::textSecondary());
    }, [this] { toggleMusic(); }, panel);
    header->setObjectName(QStringLiteral("liveMusicHeader"));
    // Read as it shows: the first playlist and its service; it folds the playlists.
    header->setAccessibleName(title + QStringLiteral(", ") + service);
    kit_accessible::setPressableExpanded(header, m_showMusic);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_musicHeader = header;
    c->addWidget(header);

    // Everything below the header goes into one widget, so folding the panel means hiding just
    // this one.
    m_musicBody = new QWidget(panel);
    auto* b = new QVBoxLayout(m_musicBody);
    b->setContentsMargins(0, 0, 0, 0);
    ui::spacing(b, 8);
    const QString firstUrl = liveText(first, "url");
    auto* open = new CourseTintButton(AppLang::tArgs(QStringLiteral("Apri in {s}"), {{QStringLiteral("s"), service}}),
                                      youtube ? QStringLiteral("youtube") : QStringLiteral("spotify"), tone,
                                      [this, firstUrl] { course_views::openMusicLink(this, firstUrl); }, m_musicBody);
    open->setObjectName(QStringLiteral("liveOpenFirst"));
    b->addWidget(open);

    // Built for either service, and refreshMusic() decides whether it shows: the first link must
    // qualify and the four seconds must have passed.
    m_spotifyCard = liveCard(m_musicBody, kLiveGreen);
    m_spotifyCard->setObjectName(QStringLiteral("liveSpotifyCard"));
    auto* sc = new QVBoxLayout(m_spotifyCard);
    ui::padding(sc, 12, 10, 12, 12);
    ui::spacing(sc, 8);
    auto* prompt = ui::text(AppLang::t(QStringLiteral("Connetti Spotify Premium per la riproduzione automatica con il timer")),
                            ui::TextStyle::of(12, 600, ClientColors::textPrimary()), m_spotifyCard);
    prompt->setWordWrap(true);
    sc->addWidget(prompt);
    auto* connect = new CourseTintButton(AppLang::t(QStringLiteral("Connetti Spotify")), QStringLiteral("spotify"), kLiveGreen, [this] {
        // Opens the server's authorisation address the same way as a music link; nothing here
        // waits for the outcome.
        course_views::openMusicLink(this, ApiConfig::baseUrl() + QStringLiteral("/api/spotify/authorize"));
    }, m_spotifyCard);
    connect->setObjectName(QStringLiteral("liveConnectSpotify"));
    sc->addWidget(connect);
    b->addWidget(m_spotifyCard);

    if (m_links.size() >= 2) {
        b->addWidget(course_views::caption(AppLang::t(QStringLiteral("Altre Playlist")), m_musicBody));
        // Starts at 1 because the first link already has the header and the button above.
        for (int i = 1; i < m_links.size(); ++i) {
            const QJsonObject link = m_links.at(i);
            const bool yt = isYoutube(link);
            QString name = liveText(link, "title");
            if (name.isEmpty()) name = QStringLiteral("Playlist");
            const QString url = liveText(link, "url");
            auto* row = new LivePressable(QSizeF(280, 40), [name, yt](QPainter& p, const QRectF& box, const LivePressable& self) {
                p.setPen(Qt::NoPen);
                p.setBrush(self.hovered() ? ClientColors::fg(0.06) : ClientColors::fg(0.03));
                p.drawRoundedRect(box, 10, 10);
                const QColor tone2 = yt ? kLiveRed : kLiveGreen;
                course_views::paintSetIcon(p, QRectF(box.left() + 12, box.center().y() - 8, 16, 16),
                                           yt ? QStringLiteral("play-fill") : QStringLiteral("music-note-beamed"), tone2);
                calendar_paint::drawLine(p, QRectF(box.left() + 38, box.top(), box.width() - 64, box.height()), name,
                                         calendar_paint::font(13, 700), ClientColors::textPrimary(), Qt::AlignLeft | Qt::AlignVCenter);
                course_views::paintSetIcon(p, QRectF(box.right() - 22, box.center().y() - 6, 12, 12), QStringLiteral("box-arrow-up-right"),
                                           ClientColors::textSecondary());
            }, [this, url] { course_views::openMusicLink(this, url); }, m_musicBody);
            row->setObjectName(QStringLiteral("livePlaylist%1").arg(i));
            row->setAccessibleName(name);
            row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            b->addWidget(row);
        }
    }
    c->addWidget(m_musicBody);
    return panel;
}

void LiveClassView::refreshExercise() {
    if (m_exercises.isEmpty()) return;
    // value() gives an empty object for an index out of range, which then shows the default name
    // and no chips.
    const QJsonObject exercise = m_exercises.value(m_index);
    // The index counts from 0 and the display from 1: index 0 of 5 reads "Esercizio 1/5".
    m_counter->setText(AppLang::tArgs(QStringLiteral("Esercizio {i}/{n}"),
                                      {{QStringLiteral("i"), m_index + 1}, {QStringLiteral("n"), int(m_exercises.size())}}));
    if (m_name) {
        QString name = liveText(exercise, "name");
        m_name->setText(name.isEmpty() ? AppLang::t(QStringLiteral("Esercizio")) : name);
    }
    if (m_chips) {
        QLayout* wrap = m_chips->layout();
        // takeAt() hands over the layout item but not its widget, so the two are disposed of
        // separately.
        while (QLayoutItem* item = wrap->takeAt(0)) {
            if (QWidget* w = item->widget()) ui::discard(w);
            delete item;
        }
        const auto chip = [&](const char* key, const QString& suffix, const char* icon) {
            const QString value = liveText(exercise, key);
            // A value that is not given gets no chip. A "rest" of 30 becomes "30s rest".
            if (value.isEmpty()) return;
            wrap->addWidget(new CourseTagChip(QString::fromLatin1(icon), value + suffix, m_color, m_chips));
        };
        chip("sets", QStringLiteral(" set"), "layers");
        chip("reps", QStringLiteral(" reps"), "arrow-repeat");
        chip("rest", QStringLiteral("s rest"), "hourglass-split");
        // An exercise with none of the three values hides the whole strip.
        m_chips->setVisible(wrap->count() > 0);
        m_chips->updateGeometry();
    }
    if (m_face) m_face->setSeconds(m_remaining);
    // The cast holds because buildExerciseList() is the only place that fills m_rows, and it adds
    // LiveExerciseRow objects.
    for (QWidget* row : m_rows) static_cast<LiveExerciseRow*>(row)->setState(m_index);
    if (m_previous) m_previous->setEnabledLook(m_index >= 1);
    // With 5 exercises "Successivo" looks enabled up to index 3.
    if (m_next) m_next->setEnabledLook(m_index < int(m_exercises.size()) - 1);
}

void LiveClassView::refreshControls() {
    if (m_startButton) {
        m_startButton->setAccessibleName(m_running ? AppLang::t(QStringLiteral("Pausa")) : AppLang::t(QStringLiteral("Avvia")));
        m_startButton->update();
    }
    if (m_autoSwitch) m_autoSwitch->setOn(m_autoAdvance);
}

void LiveClassView::refreshMusic() {
    if (m_musicChip) m_musicChip->update();
    if (m_musicHeader) {
        kit_accessible::setPressableExpanded(m_musicHeader, m_showMusic);
        m_musicHeader->update();
    }
    if (m_musicBody) m_musicBody->setVisible(m_showMusic);
    // The card is inside the music body, so it is seen only while the playlists are unfolded too.
    if (m_spotifyCard) m_spotifyCard->setVisible(m_firstIsSpotify && m_spotifyPrompt);
}

// --- the countdown --------------------------------------------------------------------------------

void LiveClassView::stopTimer() {
    if (m_timer) m_timer->stop();
}

void LiveClassView::tick() {
    // The tick that finds 1 left ends the countdown, so a duration of 60 takes 60 ticks and
    // "00:00" shows as the last second ends. A duration of 0 or less ends on the first tick.
    if (m_remaining > 1) {
        --m_remaining;
        if (m_face) m_face->setSeconds(m_remaining);
        return;
    }
    // The timer is stopped and the state settled before any advance, because nextExercise() then
    // puts the next duration into m_remaining.
    stopTimer();
    m_remaining = 0;
    m_running = false;
    if (m_face) m_face->setSeconds(0);
    refreshControls();
    // Advancing loads the next exercise but does not start it; the trainer presses start again.
    // After the last exercise the face stays at "00:00".
    if (m_autoAdvance && m_index < int(m_exercises.size()) - 1) nextExercise();
}

void LiveClassView::toggleTimer() {
    if (m_running) {
        // Pausing leaves m_remaining as it is, so the next start goes on from there, beginning
        // with a full second.
        stopTimer();
        m_running = false;
    } else {
        m_timer->start(1000);
        m_running = true;
    }
    refreshControls();
}

// The common path for next, previous and a tapped row. It does not check the index, which its
// callers do. Loading the current exercise again simply resets it, as a tap on its row does.
void LiveClassView::loadExercise(int index) {
    // Stopped first, so no tick of the old exercise counts against the new duration.
    stopTimer();
    m_index = index;
    m_running = false;
    m_remaining = live_class::durationOf(m_exercises.value(index));
    refreshExercise();
    refreshControls();
}

void LiveClassView::resetTimer() {
    stopTimer();
    // Without exercises this falls back to the same 60 seconds that durationOf() uses.
    m_remaining = m_exercises.isEmpty() ? 60 : live_class::durationOf(m_exercises.value(m_index));
    m_running = false;
    if (m_face) m_face->setSeconds(m_remaining);
    refreshControls();
}

void LiveClassView::setQuickTimer(int seconds) {
    stopTimer();
    // The preset replaces the remaining time only; a reset returns to the exercise's own duration.
    m_remaining = seconds;
    m_running = false;
    if (m_face) m_face->setSeconds(m_remaining);
    refreshControls();
}

void LiveClassView::nextExercise() {
    // The size is cast to a signed int, so an empty list gives -1 and the method returns at once.
    if (m_index >= int(m_exercises.size()) - 1) return;
    loadExercise(m_index + 1);
}

void LiveClassView::previousExercise() {
    if (m_index <= 0) return;
    loadExercise(m_index - 1);
}

void LiveClassView::chooseExercise(int index) {
    // Out of range requests are ignored and leave the countdown as it is.
    if (index < 0 || index >= m_exercises.size()) return;
    loadExercise(index);
}

void LiveClassView::setAutoAdvance(bool on) {
    // Takes effect when a countdown next runs out; the running one is not disturbed.
    m_autoAdvance = on;
    refreshControls();
}

void LiveClassView::toggleMusic() {
    // Called by both the top bar chip and the panel header, which is why refreshMusic() updates
    // the two together.
    m_showMusic = !m_showMusic;
    refreshMusic();
}

void LiveClassView::finish() {
    // The timer stops before the callback, which closes the view. The callback stays the last
    // step, so nothing here touches the view after it.
    stopTimer();
    m_running = false;
    if (m_onClose) m_onClose();
}

// --- presentation -----------------------------------------------------------------------------------

QCoro::Task<void> showLiveClass(QWidget* context, QJsonObject course) {
    OverlayHost* host = dialog_detail::hostFor(context);
    // Without an overlay host there is nowhere to show the class, and the task ends at once.
    if (!host) co_return;
    // The close callback is needed before the route exists, so both share this holder, which is
    // filled after presenting. The inner QPointer turns null when the route is deleted, so a late
    // call does nothing.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    auto* view = new LiveClassView(std::move(course), [route] {
        if (*route) (*route)->close();
    });
    dialog_detail::ModalPresentation how;
    // A tap beside the view does not close it, so a running class is not ended by accident.
    how.barrierDismissible = false;
    how.placement = [](const QRect& area, QWidget*) {
        // At most 1120 by 820, with 16 left free on each side: at scale 1 an area 1000 wide gives
        // a view of 968.
        const int w = std::min(px(1120), area.width() - px(32));
        const int h = std::min(px(820), area.height() - px(32));
        QRect r(0, 0, w, h);
        r.moveCenter(area.center());
        return r;
    };
    *route = dialog_detail::presentModal(host, view, how);
    // Presenting can yield no route, and then there is no result to wait for.
    if (!*route) co_return;
    // The caller of the task resumes once the route has its result.
    co_await (*route)->result();
}
