#include "widgets/home/home_slots.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/home_placeholders.h"

#include <QHBoxLayout>
#include <QHash>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Either member may be empty: build() tests the factory and update() tests the updater before
// calling it.
struct Registered {
    HomeSlotFactory factory;
    HomeSlotUpdater updater;
};

// The map is created on the first call, so a panel may register from a static initializer in
// another source file without depending on the order in which the files are initialized.
QHash<QString, Registered>& factories() {
    static QHash<QString, Registered> map;
    return map;
}

// A plain list with no key: a callback added twice runs twice.
std::vector<std::function<void(core::ProviderContainer&)>>& refreshers() {
    static std::vector<std::function<void(core::ProviderContainer&)>> list;
    return list;
}

QColor ink() { return ClientColors::isLight() ? QColor(0xFF141414u) : QColor(0xFFF5F5F5u); }
QColor inkSecondary() { return ClientColors::isLight() ? QColor(0, 0, 0, 153) : QColor(0x8CFFFFFFu); }

// A caption over a card's content (upper case, spaced, secondary ink).
QLabel* cardCaption(const QString& text) {
    ui::TextStyle s = ui::TextStyle::of(11, 700, inkSecondary());
    s.letterSpacing = 0.8;
    auto* l = ui::text(text, s);
    l->setObjectName(QStringLiteral("homeCardCaption"));
    return l;
}

// Takes over the layout: setLayout() gives it to the card and makes the widgets in it the card's
// children. The layout must therefore not belong to another widget yet. The key becomes the object
// name of the finished view.
QWidget* card(QLayout* content, const QString& key) {
    auto* c = new HomeCard(20);
    c->setObjectName(key);
    content->setContentsMargins(px(18), px(16), px(18), px(18));
    content->setAlignment(Qt::AlignTop);  // stretched by the masonry: content at the top
    c->setLayout(content);
    return c;
}

// The padding is handed to the panel's options without px(), unlike the margins in card(), which
// are scaled here.
QWidget* panelStandIn(const QString& key, const QString& title, const QString& subtitle, int rows, double leading,
                      QMargins padding = QMargins(18, 16, 18, 18)) {
    HomePanelOptions o;
    o.title = title;
    o.subtitle = subtitle;
    o.padding = padding;
    auto* panel = new HomePanel(o, new HomeSkeletonList(rows, leading));
    panel->setObjectName(key);
    return panel;
}

// The streak: the flame, the count and its caption.
QWidget* streakStandIn(const HomeSlotArgs& a) {
    auto* row = new QHBoxLayout();
    row->setSpacing(px(12));
    row->addWidget(new AppGlyphIcon(CommunityIcons::fireFilled, 28, AppColors::primary()));
    CountUp::Options o;
    o.style = ui::TextStyle::of(30, 800, ink());
    auto* count = new CountUp(double(a.profile.streak), o);
    count->setObjectName(QStringLiteral("homeStreakCount"));
    row->addWidget(count);
    row->addSpacing(px(-4));
    row->addWidget(cardCaption(AppLang::t(QStringLiteral("GIORNI DI SERIE"))), 1, Qt::AlignVCenter);
    return card(row, QStringLiteral("home-streak"));
}

// Today's workout by name, or the skeleton until the card knows the next one.
QWidget* workoutStandIn(const HomeSlotArgs& a) {
    auto* column = new QVBoxLayout();
    column->setSpacing(px(8));
    column->addWidget(cardCaption(AppLang::t(QStringLiteral("ALLENAMENTO DI OGGI"))));
    // A missing workout and a workout without a text title both give an empty string, and so both
    // end in the skeleton below.
    const QString title = a.profile.todaysWorkout ? a.profile.todaysWorkout->value(QStringLiteral("title")).toString() : QString();
    if (!title.isEmpty()) {
        auto* name = ui::text(title, ui::TextStyle::of(20, 800, ink()));
        name->setObjectName(QStringLiteral("homeWorkoutTitle"));
        name->setWordWrap(true);
        column->addWidget(name);
        // A non-empty title can only have come from todaysWorkout, so it is known to be set here.
        // A duration that is absent or not a string reads as empty and its line is left out.
        const QString duration = a.profile.todaysWorkout->value(QStringLiteral("duration")).toString();
        if (!duration.isEmpty()) column->addWidget(ui::text(duration, ui::TextStyle::of(13, 500, inkSecondary())));
    } else {
        column->addWidget(new HomeSkeletonList(2, 40));
    }
    return card(column, QStringLiteral("home-workout"));
}

// The trainer's name beside the initial.
QWidget* trainerStandIn(const HomeSlotArgs& a) {
    const QString name = a.profile.trainerName.value_or(QString());
    class Initial : public QWidget {
    public:
        explicit Initial(QString letter) : m_letter(std::move(letter)) { setFixedSize(px(44), px(44)); }
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(colors::withAlpha(AppColors::primary(), 0.14));
            p.drawEllipse(QRectF(rect()));
            // The disc was drawn without a pen, but text is drawn with the pen, so it has to be
            // set again before the letter.
            p.setPen(AppColors::primary());
            p.setFont(ui::TextStyle::of(17, 800).font());
            p.drawText(rect(), Qt::AlignCenter, m_letter);
        }
        QString m_letter;
    };
    auto* row = new QHBoxLayout();
    row->setSpacing(px(12));
    // The first letter in upper case, "marco" giving "M"; without a name the disc shows a question
    // mark and the name label beside it stays empty.
    row->addWidget(new Initial(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper()));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(cardCaption(AppLang::t(QStringLiteral("IL TUO TRAINER"))));
    auto* n = ui::text(name, ui::TextStyle::of(15, 700, ink()));
    n->setObjectName(QStringLiteral("homeTrainerName"));
    texts->addWidget(n);
    row->addLayout(texts, 1);
    return card(row, QStringLiteral("home-trainer"));
}

// The two empty tiles: the weight trend and the first photo.
QWidget* tilesStandIn(const HomeSlotArgs&) {
    // The holder only groups the two cards so that they count as one slot view. Equal stretch
    // factors share its width between them, and the same minimum height keeps them level.
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("home-tiles"));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(12));
    auto* metrics = new HomeCard(20);
    auto* m = new QVBoxLayout(metrics);
    m->setContentsMargins(px(14), px(12), px(14), px(14));
    m->addWidget(new MetricsPlaceholder());
    auto* photo = new HomeCard(20);
    auto* ph = new QVBoxLayout(photo);
    ph->setContentsMargins(0, 0, 0, 0);
    ph->addWidget(new PhotoPlaceholder());
    metrics->setMinimumHeight(px(170));
    photo->setMinimumHeight(px(170));
    row->addWidget(metrics, 1);
    row->addWidget(photo, 1);
    return holder;
}

}  // namespace

// Registering a name again replaces the whole entry: a second call without an updater also drops
// the earlier updater.
void HomeSlots::registerSlot(const QString& name, HomeSlotFactory factory, HomeSlotUpdater updater) {
    factories().insert(name, {std::move(factory), std::move(updater)});
}

// An unknown name, a slot without an updater and a null view all answer true, which tells the
// caller to leave things as they are. Only a registered updater can answer false and so ask for a
// new view.
bool HomeSlots::update(const QString& name, QWidget* view, const HomeSlotArgs& args) {
    const auto it = factories().constFind(name);
    if (it == factories().constEnd() || !it->updater || !view) return true;
    return it->updater(view, args);
}

// Looks at the name alone, whether or not the entry holds a factory.
bool HomeSlots::isRegistered(const QString& name) { return factories().contains(name); }

QWidget* HomeSlots::build(const QString& name, const HomeSlotArgs& a) {
    if (auto it = factories().constFind(name); it != factories().constEnd() && it->factory) return it->factory(a);
    using namespace home_slot;
    if (name == QLatin1String(streak)) return streakStandIn(a);
    if (name == QLatin1String(home_slot::workout)) return workoutStandIn(a);
    if (name == QLatin1String(trainer)) return trainerStandIn(a);
    if (name == QLatin1String(tiles)) return tilesStandIn(a);
    if (name == QLatin1String(startHere)) {
        auto* column = new QVBoxLayout();
        column->addWidget(new HomeSkeletonList(4, 36));
        return card(column, QStringLiteral("home-start-here"));
    }
    if (name == QLatin1String(noTrainer)) {
        auto* column = new QVBoxLayout();
        column->addWidget(new HomeSkeletonList(1, 44));
        return card(column, QStringLiteral("home-no-trainer"));
    }
    if (name == QLatin1String(weekPanel))
        return panelStandIn(QStringLiteral("home-panel-week"), AppLang::t(QStringLiteral("La tua settimana")),
                            AppLang::t(QStringLiteral("I prossimi sette giorni")), 5, 38, QMargins(18, 16, 12, 14));
    if (name == QLatin1String(dietPanel))
        return panelStandIn(QStringLiteral("home-panel-diet"), AppLang::t(QStringLiteral("Oggi a tavola")),
                            AppLang::t(QStringLiteral("Calorie e macro della giornata")), 3, 40);
    if (name == QLatin1String(recordsPanel))
        return panelStandIn(QStringLiteral("home-panel-records"), AppLang::t(QStringLiteral("Record e forza")),
                            AppLang::t(QStringLiteral("Ultimi 30 giorni")), 3, 40);
    if (name == QLatin1String(gymPanel))
        return panelStandIn(QStringLiteral("home-panel-gym"), AppLang::t(QStringLiteral("La tua palestra")),
                            a.profile.gymName.value_or(QString()), 3, 40);
    if (name == QLatin1String(veylaPanel))
        return panelStandIn(QStringLiteral("home-panel-veyla"), AppLang::t(QStringLiteral("Chiedi a Veyla")),
                            AppLang::t(QStringLiteral("Il tuo coach AI")), 2, 36);
    // Only the subtitle depends on the gym: a profile with a gym id announces the gym's news, one
    // without it the latest posts.
    if (name == QLatin1String(communityPanel))
        return panelStandIn(QStringLiteral("home-panel-community"), AppLang::t(QStringLiteral("Dalla community")),
                            a.profile.gymId ? AppLang::t(QStringLiteral("Le novità della tua palestra"))
                                            : AppLang::t(QStringLiteral("Gli ultimi post")),
                            3, 46);
    return nullptr;  // the banners: nothing until they have something to say
}

// Callbacks are never removed, so whatever one captures has to live as long as the program. The
// container is not to be captured: it arrives as an argument on each run.
void HomeSlots::addRefresher(std::function<void(core::ProviderContainer&)> refresher) {
    refreshers().push_back(std::move(refresher));
}

// Runs the callbacks in the order they were added. A callback must not call addRefresher(),
// because growing the list would invalidate this loop.
void HomeSlots::runRefreshers(core::ProviderContainer& container) {
    for (const auto& r : refreshers()) r(container);
}
