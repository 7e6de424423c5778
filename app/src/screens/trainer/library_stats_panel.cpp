/*
 * Fills a trainer's side column with the week's figures, the latest activity and a searchable
 * client list. Two provider watches copy their values into members: a new overview refills two
 * boxes in place through fillOverview, while new client data or a section toggle replaces the
 * whole body through rebuild. Client rows are made in batches tied to painting, and a search hides
 * or shows the rows that exist instead of making new ones. The open state of each section and the
 * search text live outside the widget tree, so they survive a rebuild. The widget pointers do not:
 * rebuild resets them first, and the methods that use them check for null.
 */
#include "screens/trainer/library_stats_panel.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "providers/session_providers.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "screens/trainer/library_client_row.h"
#include "utils/date_format_pref.h"
#include "widgets/after_paint.h"
#include "widgets/builder_paint.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"
#include "widgets/initial_avatar.h"
#include "widgets/library/library_form_fields.h"
#include "widgets/search_field.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace stats_panel_detail {

using L = QLatin1StringView;

// The fallback covers a missing overview, a missing key, a JSON null and a number sent as text
// alike: 12 is read, "12" gives the fallback.
int figure(const std::optional<QJsonObject>& o, const char* key, int fallback) {
    if (!o) return fallback;
    const QJsonValue v = o->value(QLatin1String(key));
    if (!v.isDouble()) return fallback;
    return json::clampToInt(v.toDouble());
}

// A thin line across the whole column.
QWidget* fullRule(QWidget* parent) {
    auto* rule = new QWidget(parent);
    rule->setObjectName(QStringLiteral("statsRule"));
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::fg(0.08).name(QColor::HexArgb)));
    return rule;
}

// An element with the panel's side margins.
QWidget* padded(QWidget* inner, QWidget* parent, int top = 0, int bottom = 0) {
    auto* box = new QWidget(parent);
    auto* row = new QVBoxLayout(box);
    row->setContentsMargins(px(20), px(top), px(20), px(bottom));
    row->setSpacing(0);
    // The box becomes the owner of inner whatever parent it was made with, so deleting the box
    // deletes both.
    inner->setParent(box);
    row->addWidget(inner);
    return box;
}

// A tile's label in the type it was given while it fits, else in smaller
// type down to 9 px (the column may be as narrow as 220 px, where
// "Completamento" beside "Ore totali" was cut).
class StatLabel : public QLabel {
public:
    StatLabel(const QString& text, const ui::TextStyle& style, QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setText(text);
        style.apply(this);
        // Taken after the style is applied and never changed later: each refit starts from this
        // full-size font, so a label that shrank in a narrow column grows back when the column
        // widens.
        m_given = font();
        // An explicit minimum replaces the one QLabel derives from its text; without it the layout
        // could not squeeze the label below its text width and the refit would have nothing to do.
        setMinimumWidth(px(30));
    }
    // Measured in the given font, not the current one. A hint that followed the fitted font would
    // shrink with it, and the layout would then have no reason to offer the full width again.
    QSize sizeHint() const override {
        const QFontMetrics fm(m_given);
        return {fm.horizontalAdvance(text()) + 1, fm.height()};
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        const QFont fitted = ui::fittedFont(m_given, text(), width());
        // Setting a font asks for a new layout, so it is done only when the fitted font differs; a
        // resize that changes nothing ends here.
        if (fitted != font()) setFont(fitted);
    }

private:
    QFont m_given;
};

// Builds one figure: icon, then the value with an optional unit on the same baseline row, then the
// label. The value's label is handed back through valueLabel, which must not be null; the tile
// still owns it, so the pointer is good only as long as the tile.
QWidget* statTile(const QColor& iconColor, AppGlyph icon, const QString& label, const QString& value, const QString& trailing,
                  QLabel** valueLabel, QWidget* parent) {
    auto* tile = new QWidget(parent);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, px(6), 0, px(6));
    column->setSpacing(px(4));
    column->addWidget(new AppGlyphIcon(icon, 18, iconColor, tile));
    auto* line = new QHBoxLayout();
    line->setSpacing(px(3));
    QLabel* v = ui::text(value, ui::TextStyle::of(24, 800, ClientColors::textPrimary()), tile);
    line->addWidget(v, 0, Qt::AlignBottom);
    if (!trailing.isEmpty()) {
        QLabel* t = ui::text(trailing, ui::TextStyle::of(12, 600, ClientColors::textTertiary()), tile);
        line->addWidget(t, 0, Qt::AlignBottom);
    }
    line->addStretch(1);
    column->addLayout(line);
    column->addWidget(new StatLabel(label, ui::TextStyle::of(12, 500, ClientColors::textTertiary()), tile));
    *valueLabel = v;
    return tile;
}

// One line of activity: the client (bold), the verb, the workout (semi-bold), cut with an ellipsis.
class ActivityLine : public QWidget {
public:
    ActivityLine(QString client, QString verb, QString workout, QWidget* parent)
        : QWidget(parent), m_client(std::move(client)), m_verb(std::move(verb)), m_workout(std::move(workout)) {
        setObjectName(QStringLiteral("activityLine"));
        setMinimumWidth(px(40));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(px(20));
    }
    QString text() const { return m_client + QLatin1Char(' ') + m_verb + QLatin1Char(' ') + m_workout; }

protected:
    // Draws the three pieces left to right, each in its own weight and given the width the earlier
    // ones left. In a 200 px line, a client of 60 and a verb of 70 leave 70 for the workout: a
    // name of 110 is elided to fit those 70.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const struct {
            QString text;
            int weight;
            QColor color;
        } pieces[] = {{m_client, 700, ClientColors::textPrimary()},
                      {QLatin1Char(' ') + m_verb + QLatin1Char(' '), 500, ClientColors::textTertiary()},
                      {m_workout, 600, ClientColors::textPrimary()}};
        double x = 0;
        const double right = width();
        for (const auto& piece : pieces) {
            const QFont f = ui::TextStyle::of(12.5, piece.weight).font();
            const QFontMetricsF m(f);
            const double room = right - x;
            // Earlier pieces may fill the line exactly without being cut; there is then no room
            // even for an ellipsis.
            if (room <= 0) break;
            const QString shown = m.horizontalAdvance(piece.text) <= room ? piece.text : m.elidedText(piece.text, Qt::ElideRight, room);
            p.setFont(f);
            p.setPen(piece.color);
            p.drawText(QRectF(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
            x += m.horizontalAdvance(shown);
            // Once a piece is cut the line ends. The ellipsis can leave a few pixels free, and the
            // next piece would otherwise start in them.
            if (shown != piece.text) break;
        }
    }

private:
    QString m_client, m_verb, m_workout;
};

QWidget* activityRow(const QString& at, const QString& client, const QString& verb, const QString& workout, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("activityRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(5), 0, px(5));
    line->setSpacing(px(10));
    line->addWidget(new InitialAvatar(client, 26, builder_paint::withAlpha(AppColors::primary(), 0.18), AppColors::primary(), row));
    line->addWidget(new ActivityLine(client, verb, workout, row), 1);
    // An entry without a time gets no age label, and the activity text takes the whole remaining
    // width.
    if (!at.isEmpty()) {
        // The age is worked out once, when the row is made; it does not tick, and moves on when
        // fillOverview makes the rows again.
        QLabel* age = ui::text(relativeActivityDate(at, core::currentDateTime()), ui::TextStyle::of(11, 600, ClientColors::textTertiary()), row);
        age->setObjectName(QStringLiteral("activityAge"));
        line->addWidget(age);
    }
    return row;
}

// "Vedi tutti": muted, accent while hovered.
class SeeAllButton : public QLabel {
public:
    SeeAllButton(std::function<void()> onTap, QWidget* parent) : QLabel(AppLang::t(QStringLiteral("Vedi tutti")), parent), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("statsSeeAll"));
        setCursor(Qt::PointingHandCursor);
        // Asks Qt for the HoverEnter and HoverLeave events that event() turns into the two
        // colours.
        setAttribute(Qt::WA_Hover);
        ui::TextStyle::of(12, 700, ClientColors::textTertiary()).apply(this);
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::HoverEnter) ui::TextStyle::of(12, 700, AppColors::primary()).apply(this);
        if (e->type() == QEvent::HoverLeave) ui::TextStyle::of(12, 700, ClientColors::textTertiary()).apply(this);
        return QLabel::event(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The tap counts on release and only inside the label, so dragging off before letting go
        // cancels it. The callback comes last because it may navigate away from the page.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

}  // namespace stats_panel_detail

// Works on elapsed time, not calendar days, with divisions that round down: 59 s gives "ora", 3599
// s "59min", 7200 s "2h fa", 24 up to 48 hours "ieri", 6 days "6gg fa". From 7 days on, and for
// text that does not parse as ISO, the result comes from formatIsoDate.
QString relativeActivityDate(const QString& isoTime, const QDateTime& now) {
    if (isoTime.isEmpty()) return {};
    const QDateTime at = QDateTime::fromString(isoTime, Qt::ISODate);
    if (at.isValid()) {
        const qint64 seconds = at.secsTo(now);
        // A time ahead of now gives negative seconds and lands here too, so a server clock running
        // slightly fast reads as "ora".
        if (seconds < 60) return QStringLiteral("ora");
        if (seconds < 3600) return QStringLiteral("%1min").arg(seconds / 60);
        if (seconds < 86400) return QStringLiteral("%1h fa").arg(seconds / 3600);
        const qint64 days = seconds / 86400;
        if (days == 1) return QStringLiteral("ieri");
        if (days < 7) return QStringLiteral("%1gg fa").arg(days);
    }
    return formatIsoDate(isoTime);
}

StatsFigures statsFiguresOf(const std::optional<QJsonObject>& overview, int clientCount) {
    using namespace stats_panel_detail;
    StatsFigures f;
    f.activeClients = figure(overview, "active_clients", 0);
    // The caller's own count stands in only when the overview gives no number: with 12 loaded
    // clients and no such key the total is 12, while a 0 sent by the backend stays 0.
    f.clientTotal = figure(overview, "active_clients_total", clientCount);
    f.workoutsAssigned = figure(overview, "workouts_assigned_this_week", 0);
    f.hours = figure(overview, "hours_total_this_week", 0);
    f.completion = figure(overview, "completion_pct_avg", 0);
    return f;
}

WorkoutsStatsPanel::WorkoutsStatsPanel(core::ProviderContainer& container, std::function<void()> onSeeAll, QWidget* parent)
    : QWidget(parent), m_container(container), m_onSeeAll(std::move(onSeeAll)) {
    setObjectName(QStringLiteral("workoutsStatsPanel"));
    if (const std::shared_ptr<core::Prefs> prefs = container.read(prefsProvider)) {
        // keys() returns a copy, so inserting into m_open inside the loop does not disturb it. A
        // section with no stored choice keeps the default it already has in m_open.
        for (const QString& key : m_open.keys())
            if (const std::optional<bool> stored = prefs->getBool(prefPrefix + key)) m_open.insert(key, *stored);
    }
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The watches hand over the values known now at once: the panel is built
    // once with both, after them; later changes rebuild it.
    container.watch(trainerWorkoutsOverviewProvider, this, [this](const auto& value) {
        // Without a value the overview becomes empty rather than keeping the last one; the figures
        // then take their fallbacks and the activity shows its empty line.
        m_overview = value.hasValue() ? std::optional<QJsonObject>(value.value()) : std::nullopt;
        // The figures and the activity only: the client rows stay.
        if (m_built) fillOverview();
    });
    container.watch(trainerDataProvider, this, [this](const auto& value) {
        m_clients = value.hasValue() ? value.value().clients : QList<TrainerClient>();
        m_splits = value.hasValue() ? value.value().splits : QList<QJsonObject>();
        // A full rebuild is needed here since the rows hold the client and splits they were made
        // with. It also runs fillOverview, whose client total may fall back on the size of this
        // list.
        if (m_built) rebuild();
    });
    m_built = true;
    rebuild();
}

// Nothing is redrawn here: new values arrive through the constructor's watches, which update the
// panel. The client rows get this as their callback.
void WorkoutsStatsPanel::refresh() {
    m_container.invalidate(trainerDataProvider);
    m_container.invalidate(trainerWorkoutsOverviewProvider);
}

void WorkoutsStatsPanel::toggle(const QString& section) {
    const bool open = !isOpen(section);
    // Closing the client section drops its search, so that opening it again lists everyone. This
    // must precede rebuild(), which puts m_query back into the new search field.
    if (section == QLatin1String("clients") && !open && !m_query.isEmpty()) m_query.clear();
    m_open.insert(section, open);
    // Without prefs the choice still holds for the life of this panel through m_open.
    if (const std::shared_ptr<core::Prefs> prefs = m_container.read(prefsProvider)) prefs->setBool(prefPrefix + section, open);
    rebuild();
}

void WorkoutsStatsPanel::setClientQuery(const QString& query) {
    // Stored before the field is changed: the field's callback returns early when its text equals
    // m_query, so the list is not filtered twice. With the section closed there is no field or
    // list, and the query waits for the rebuild that opens it.
    m_query = query;
    if (m_search && m_search->text() != query) m_search->setText(query);
    rebuildClients();
}

// Null for an unknown key and while the week section is closed. The label is replaced at each
// refill, so callers should ask again instead of keeping it.
QLabel* WorkoutsStatsPanel::figureLabel(const QString& key) const { return m_figures.value(key); }

// Gives the ids in list order, covering just the rows built so far; allClientRowsBuilt() tells
// whether more are to come.
QStringList WorkoutsStatsPanel::shownClientIds() const {
    QStringList ids;
    if (!m_clientList) return ids;
    // isHidden() reads the row's own flag, set by the search. isVisible() would be false for every
    // row while the panel itself is not on screen.
    for (const CompactClientRow* row : m_rows)
        if (!row->isHidden()) ids.append(row->client().id);
    return ids;
}

// Empties and refills the week and activity boxes without touching the headers or the client rows,
// so an overview update keeps the scroll position and the search field's focus. A closed section
// leaves its box empty, and the box then takes no height.
void WorkoutsStatsPanel::fillOverview() {
    using namespace stats_panel_detail;
    if (!m_weekBox || !m_activityBox) return;
    // Cleared before the widgets go: the map points at labels inside the tiles deleted just below.
    m_figures.clear();
    for (QWidget* box : {m_weekBox, m_activityBox}) {
        // Called by the watch, never from inside these widgets: they go at once.
        for (QWidget* old : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete old;
    }
    QWidget* top = m_weekBox;
    // The cast relies on rebuild(), which gives both boxes a QVBoxLayout when it creates them.
    auto* sections = static_cast<QVBoxLayout*>(m_weekBox->layout());
    if (isOpen(QStringLiteral("week"))) {
        const StatsFigures f = statsFiguresOf(m_overview, int(m_clients.size()));
        auto* grid = new QWidget(top);
        grid->setObjectName(QStringLiteral("statsGrid"));
        auto* g = new QGridLayout(grid);
        g->setContentsMargins(0, 0, 0, px(10));
        g->setHorizontalSpacing(px(12));
        g->setVerticalSpacing(px(8));
        QLabel* label = nullptr;
        g->addWidget(statTile(AppColors::primary(), AppIcons::users, AppLang::t(QStringLiteral("Clienti attivi")), QString::number(f.activeClients),
                              QStringLiteral("/ ") + QString::number(f.clientTotal), &label, grid), 0, 0);
        m_figures.insert(QStringLiteral("active"), label);
        g->addWidget(statTile(AppColors::primary(), AppIcons::workout, AppLang::t(QStringLiteral("Workout assegnati")),
                              QString::number(f.workoutsAssigned), QString(), &label, grid), 0, 1);
        m_figures.insert(QStringLiteral("assigned"), label);
        g->addWidget(statTile(AppColors::primary(), AppIcons::activity, AppLang::t(QStringLiteral("Ore totali")), QString::number(f.hours),
                              QStringLiteral("h"), &label, grid), 1, 0);
        m_figures.insert(QStringLiteral("hours"), label);
        g->addWidget(statTile(QColor(0xEF, 0x44, 0x44), AppIcons::tickCircle, AppLang::t(QStringLiteral("Completamento")),
                              QString::number(f.completion), QStringLiteral("%"), &label, grid), 1, 1);
        m_figures.insert(QStringLiteral("completion"), label);
        g->setColumnStretch(0, 1);
        g->setColumnStretch(1, 1);
        sections->addWidget(padded(grid, top));
    }
    top = m_activityBox;
    sections = static_cast<QVBoxLayout*>(m_activityBox->layout());
    if (isOpen(QStringLiteral("activity"))) {
        auto* list = new QWidget(top);
        list->setObjectName(QStringLiteral("statsActivity"));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, px(10));
        rows->setSpacing(0);
        const QJsonArray activity = m_overview ? m_overview->value(QLatin1String("recent_activity")).toArray() : QJsonArray();
        if (activity.isEmpty()) {
            QLabel* none = ui::text(AppLang::t(QString::fromUtf8("Nessuna attività ancora")), ui::TextStyle::of(12.5, 500, ClientColors::textTertiary()), list);
            none->setObjectName(QStringLiteral("statsNoActivity"));
            rows->addWidget(none);
        }
        // Shows at most the first five entries, in the order the backend sent them: 8 entries give
        // 5 rows, 2 give 2, and none leaves just the line above.
        for (int i = 0; i < std::min<int>(5, int(activity.size())); ++i) {
            const QJsonObject a = activity.at(i).toObject();
            // Each text falls back on its own when it is missing or not a string, so a partly
            // filled entry still makes a readable row. An empty string counts as given and is
            // kept.
            const QJsonValue name = a.value(L("client_name"));
            const QJsonValue verb = a.value(L("verb"));
            const QJsonValue workout = a.value(L("workout_name"));
            rows->addWidget(activityRow(json::textOf(a.value(L("at"))),
                                        name.isString() ? name.toString() : AppLang::t(QStringLiteral("Cliente")),
                                        verb.isString() ? verb.toString() : QStringLiteral("ha aggiornato"),
                                        workout.isString() ? workout.toString() : AppLang::t(QStringLiteral("Allenamento")), list));
        }
        sections->addWidget(padded(list, top));
    }
}

// Replaces everything below m_column. The order matters: detach the old body, reset the pointers
// into it, build the new sections, then fill them.
void WorkoutsStatsPanel::rebuild() {
    using namespace stats_panel_detail;
    if (m_body) {
        m_column->removeWidget(m_body);
        // Deletion waits for the event loop because a rebuild can start from inside the old body:
        // a client row's callback runs refresh(), and that row must outlive its own call.
        m_body->deleteLater();
    }
    // These all point into the old body. Resetting them before anything new is built lets the null
    // checks in the other methods hold, also when the client section is closed and no list is
    // made.
    m_figures.clear();
    m_search = nullptr;
    m_clientList = nullptr;
    m_clientRows = nullptr;
    m_noClients = nullptr;
    m_weekBox = nullptr;
    m_activityBox = nullptr;
    m_rows.clear();
    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* top = new QWidget(m_body);
    auto* sections = new QVBoxLayout(top);
    sections->setContentsMargins(0, px(4), 0, 0);
    sections->setSpacing(0);
    const auto header = [this, top](const QString& key, const QString& title, QWidget* trailing) {
        auto* h = new CollapsibleHeader(title, isOpen(key), [this, key] {
            // The header lives in the tree this rebuilds: toggle after its click returns.
            QMetaObject::invokeMethod(this, [this, key] { toggle(key); }, Qt::QueuedConnection);
        }, trailing, top);
        h->setObjectName(QStringLiteral("statsHeader_") + key);
        return padded(h, top, 8, 4);
    };

    // This week and the recent activity, filled from the overview (fillOverview).
    sections->addWidget(header(QStringLiteral("week"), AppLang::t(QStringLiteral("QUESTA SETTIMANA")), nullptr));
    m_weekBox = new QWidget(top);
    (new QVBoxLayout(m_weekBox))->setContentsMargins(0, 0, 0, 0);
    sections->addWidget(m_weekBox);
    sections->addWidget(fullRule(top));
    auto* clock = new AppGlyphIcon(AppIcons::calendarPending, 14, ClientColors::textTertiary());
    sections->addWidget(header(QStringLiteral("activity"), AppLang::t(QString::fromUtf8("ATTIVITÀ RECENTE")), clock));
    m_activityBox = new QWidget(top);
    (new QVBoxLayout(m_activityBox))->setContentsMargins(0, 0, 0, 0);
    sections->addWidget(m_activityBox);
    sections->addWidget(fullRule(top));
    // Has to come after both boxes exist, since fillOverview() returns at once if either is
    // missing.
    fillOverview();

    // Clients.
    QPointer<WorkoutsStatsPanel> self(this);
    // A given handler wins. Otherwise the tap climbs the parent chain to the nearest Navigator
    // that has a router and goes to the trainer page there; if there is none, the tap does
    // nothing.
    auto* seeAll = new SeeAllButton([self] {
        if (!self) return;
        if (self->m_onSeeAll) {
            self->m_onSeeAll();
            return;
        }
        for (QWidget* w = self->parentWidget(); w; w = w->parentWidget())
            if (auto* navigator = qobject_cast<core::Navigator*>(w); navigator && navigator->router()) {
                navigator->router()->go(QStringLiteral("/trainer"));
                return;
            }
    }, nullptr);
    sections->addWidget(header(QStringLiteral("clients"), AppLang::t(QStringLiteral("CLIENTI")), seeAll));
    const bool clientsOpen = isOpen(QStringLiteral("clients"));
    // The scrolling differs by case. With the clients closed, all sections share one scroll area,
    // and the stretch keeps them at the top. With the clients open, the sections and the search
    // field stay put and just the client list scrolls.
    if (!clientsOpen) {
        sections->addStretch(1);
        QScrollArea* scroll = clearScrollArea(m_body);
        top->setAutoFillBackground(false);
        scroll->setWidget(top);
        body->addWidget(scroll, 1);
    } else {
        body->addWidget(top);
        m_search = new AppSearchField(AppLang::t(QStringLiteral("Cerca clienti...")), [this](const QString& q) {
            // Setting the text from code, here after a rebuild or in setClientQuery(), brings the
            // value m_query already holds; there is nothing to filter then.
            if (q == m_query) return;
            m_query = q;
            rebuildClients();
        }, nullptr, false, m_body);
        m_search->setObjectName(QStringLiteral("statsClientSearch"));
        m_search->setText(m_query);
        body->addWidget(padded(m_search, m_body, 2, 8));
        QScrollArea* scroll = clearScrollArea(m_body);
        scroll->setObjectName(QStringLiteral("statsClientScroll"));
        m_clientList = new QWidget();
        m_clientList->setObjectName(QStringLiteral("statsClientList"));
        m_clientList->setAutoFillBackground(false);
        m_clientRows = new QVBoxLayout(m_clientList);
        m_clientRows->setContentsMargins(px(12), 0, px(12), px(12));
        m_clientRows->setSpacing(px(2));
        m_noClients = ui::text(QString(), ui::TextStyle::of(12.5, 500, ClientColors::textTertiary()), m_clientList);
        m_noClients->setObjectName(QStringLiteral("statsNoClients"));
        m_noClients->setAlignment(Qt::AlignCenter);
        // The note and the stretch are the layout's last two items. Rows are inserted in front of
        // them, so row i is always layout item i, which addClientRows() counts on.
        m_clientRows->addWidget(m_noClients);
        m_clientRows->addStretch(1);
        scroll->setWidget(m_clientList);
        body->addWidget(scroll, 1);
        // Must be zero before the first batch: it is both the next client to take from m_clients
        // and the next place in the layout.
        m_rowsBuilt = 0;
        addClientRows(kFirstClientRows);
        rebuildClients();
    }
    m_column->addWidget(m_body);
}

// The first rows come with the panel; the others in batches, each in the turn after a paint of the window, so a
// long client list does not hold the page's opening. A rebuild in between
// starts over.
void WorkoutsStatsPanel::addClientRows(int count) {
    if (!m_clientRows) return;
    const std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    const QString q = m_query.toLower();
    // Capped by the list: with 45 clients, 40 rows built and a count of 10, end is 45 and five
    // rows are made. With no clients the loop does not run.
    const int end = std::min<int>(int(m_clients.size()), m_rowsBuilt + count);
    bool shownAny = false;
    for (; m_rowsBuilt < end; ++m_rowsBuilt) {
        auto* row = new CompactClientRow(m_container, m_clients.at(m_rowsBuilt), service, [this] { refresh(); }, m_splits, m_clientList);
        // The rows stand before the "no clients" line and the closing stretch,
        // and Tab goes from one to the next: a row of a later batch is made
        // after the page's other controls, which it must not follow.
        if (m_rowsBuilt > 0)
            if (QWidget* previous = m_clientRows->itemAt(m_rowsBuilt - 1)->widget()) QWidget::setTabOrder(previous, row);
        m_clientRows->insertWidget(m_rowsBuilt, row);
        // Shown or hidden now: a row left to its layout would show only on the
        // next turn, after the batch has told whether the search found anyone.
        const bool found = q.isEmpty() || row->client().name.toLower().contains(q);
        row->setVisible(found);
        shownAny = shownAny || found;
        m_rows.append(row);
    }
    // The last batch ends the chain here; until then each batch schedules the next one.
    if (m_rowsBuilt >= m_clients.size()) return;
    QPointer<QWidget> list(m_clientList);
    const auto next = [this, list] {
        // Both tests are needed. The pointer is null once the old list is deleted, but after a
        // rebuild the old list can live on until the event loop deletes it, and then only the
        // comparison tells them apart.
        if (!list || list != m_clientList) return;  // rebuilt meanwhile: the new list has its own batches
        // The rows of a batch come filtered by the search: the ones before stay as they are.
        addClientRows(kClientRowBatch);
        updateNoClients();
    };
    // Rows shown are painted (or grow the list's scroll bar): the next batch
    // comes in the turn after that paint of the window, since a call queued
    // for the next turn would run in the same pass of the event loop as the
    // paint (one long stretch of the UI thread). A panel built before it
    // shows waits for its list's first paint; rows the search hides paint
    // nothing: the next turn, then.
    if (!shownAny)
        QMetaObject::invokeMethod(this, next, Qt::QueuedConnection);
    else if (isVisible())
        ui::afterNextPaint(this, next);
    else
        ui::afterNextPaintOf(m_clientList, this, next);
}

// A closed client section has no list and counts as complete, so a caller waiting for the rows
// does not wait forever.
bool WorkoutsStatsPanel::allClientRowsBuilt() const { return !m_clientList || m_rowsBuilt >= m_clients.size(); }

// Creates no rows despite its name: it matches the query, ignoring case, anywhere in the client's
// name and sets each existing row's visibility. Rows of later batches apply the same test as they
// are made, so both places must keep the same rule.
void WorkoutsStatsPanel::rebuildClients() {
    if (!m_clientList) return;
    const QString q = m_query.toLower();
    for (CompactClientRow* row : std::as_const(m_rows)) row->setVisible(q.isEmpty() || row->client().name.toLower().contains(q));
    updateNoClients();
}

// Runs after every change to the rows or the query. With 30 clients, 20 rows built and no match so
// far, the line stays hidden; it appears if the last 10 do not match either. With no clients at
// all, 0 of 0 rows are built and it shows at once.
void WorkoutsStatsPanel::updateNoClients() {
    if (!m_noClients) return;
    const bool shown = std::any_of(m_rows.cbegin(), m_rows.cend(), [](const CompactClientRow* row) { return !row->isHidden(); });
    // The wording follows the query alone: an empty one means there are no clients, anything else
    // that the search found none.
    m_noClients->setText(m_query.isEmpty() ? AppLang::t(QStringLiteral("Nessun cliente")) : AppLang::t(QStringLiteral("Nessun cliente trovato")));
    // Until the last rows are there, a search without matches yet may still find some.
    m_noClients->setVisible(!shown && m_rowsBuilt >= m_clients.size());
}
