/*
 * Builds the automation part of the owner dashboard: a card of message templates and a card with a
 * two-page log, and registers that builder with the dashboard at start-up. What must outlive a
 * rebuild (the edited list, the ids with a request running, the log page) is kept in the context's
 * zoneData(), so a change is written there first and refreshLayout() is called after it. Switching
 * or deleting a template changes the local list at once, then asks the service; a failure puts the
 * old value back and shows a toast, a success starts a reload. Callbacks and coroutines reach the
 * context by bare pointer or reference, so after a wait they check that the page still exists
 * before they touch it.
 */
#include "screens/owner/automations/owner_automation_zone.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "models/automation_builder.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "screens/owner/automations/owner_automation_builder_screen.h"
#include "screens/owner/dashboard/owner_dashboard_context.h"
#include "screens/owner/dashboard/owner_dashboard_screen.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_card.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_routes.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/after_paint.h"
#include "widgets/layout.h"
#include "widgets/page_focus.h"
#include "widgets/tinted_box.h"
#include "widgets/view_keys.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace automation_zone {

namespace {

// The keys of the zone's entries in zoneData(). kSeen holds the bundle's list as last read, kList
// the copy the zone shows and edits, kBusy the ids whose switch request is running, kPage the log
// page as 0 or 1.
const QString kSeen = QStringLiteral("automation.seen");
const QString kList = QStringLiteral("automation.templates");
const QString kBusy = QStringLiteral("automation.busy");
const QString kPage = QStringLiteral("automation.page");
const QColor kBlue = QColor::fromRgba(0xFF60A5FA);
const int kLogAreaHeight = 260;  // the log card's page

// The records become variants because zoneData() is a QVariantMap, and because two variant lists
// can be compared by value in zoneList().
QVariantList zoneVariantList(const QList<QJsonObject>& list) {
    QVariantList out;
    for (const QJsonObject& o : list) out.append(o.toVariantMap());
    return out;
}

// The zone's copy follows the bundle whenever the bundle's list changes.
QVariantList zoneList(OwnerDashboardContext& ctx) {
    QVariantMap& data = ctx.zoneData();
    const QVariantList bundleList = zoneVariantList(ctx.bundle().templates);
    // The bundle is compared with what was last seen of it, not with the copy in kList. That copy
    // may hold a switch just flipped or a row just removed, and comparing with it would undo the
    // edit on the next read.
    if (!data.contains(kSeen) || data.value(kSeen).toList() != bundleList) {
        data.insert(kSeen, bundleList);
        data.insert(kList, bundleList);
    }
    return data.value(kList).toList();
}

// Writes the shown copy only. kSeen stays as it is, so the edit lasts until the bundle brings a
// different list.
void setZoneList(OwnerDashboardContext& ctx, const QVariantList& list) { ctx.zoneData().insert(kList, list); }

// Gives the first record with this id, or -1. An index holds only for the list it was found in, so
// callers look it up again after each wait.
int zoneIndexOf(const QVariantList& list, const QString& id) {
    for (int i = 0; i < list.size(); ++i)
        if (automations::recordId(QJsonObject::fromVariantMap(list.at(i).toMap())) == id) return i;
    return -1;
}

QLabel* zoneLabel(const QString& text, double size, int weight, const QColor& color) {
    return ui::text(text, ui::TextStyle::of(size, weight, color));
}

// A missing entry reads as an empty list, so nothing counts as busy before the first request.
QStringList zoneBusy(OwnerDashboardContext& ctx) { return ctx.zoneData().value(kBusy).toStringList(); }

void setZoneBusy(OwnerDashboardContext& ctx, const QString& id, bool busy) {
    QStringList ids = zoneBusy(ctx);
    // Taking the id out first keeps it in the list at most once, and makes clearing an id that is
    // not there harmless.
    ids.removeAll(id);
    if (busy) ids.append(id);
    ctx.zoneData().insert(kBusy, ids);
}

// The log card's page area: a horizontal fling faster than 100 px/s turns the page.
class LogPageArea : public QWidget {
public:
    LogPageArea(core::Clock& clock, std::function<void(int)> onSwipe) : m_clock(clock), m_onSwipe(std::move(onSwipe)) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        m_from = e->position();
        // Monotonic time, so a change of the system clock during the drag cannot distort the
        // speed.
        m_at = m_clock.monotonicMs();
        QWidget::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPointF d = e->position() - m_from;
        // A press and release within the same millisecond would give zero seconds; counting at
        // least 1 ms keeps the division below finite.
        const double seconds = std::max<qint64>(1, m_clock.monotonicMs() - m_at) / 1000.0;
        const double velocity = d.x() / seconds;
        // Only a mostly horizontal drag counts. Pressed at x 200 and released at 140 after 300 ms,
        // d.x() is -60 and the speed -200 px/s: a move to the left, so step 1, the next page.
        // Moving 20 px in 400 ms gives 50 px/s and does nothing.
        if (std::abs(d.x()) > std::abs(d.y()) && std::abs(velocity) > 100 && m_onSwipe) m_onSwipe(velocity < 0 ? 1 : -1);
        QWidget::mouseReleaseEvent(e);
    }

private:
    core::Clock& m_clock;
    std::function<void(int)> m_onSwipe;
    QPointF m_from;
    qint64 m_at = 0;
};

// Makes one row for either log page. The colour is for the icon alone, an absent or empty subtitle
// adds no second line, and an empty time adds no label on the right.
QWidget* buildLogRow(AppGlyph glyph, const QColor& color, const std::optional<QString>& subtitle, const QString& title,
                     const QString& time) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("autoLogRow"));
    // The full title and time are kept as properties, since the label below may hold a shortened
    // title.
    row->setProperty("title", title);
    row->setProperty("time", time);
    auto* h = new QHBoxLayout(row);
    ui::padding(h, 2, 8);
    ui::spacing(h, 10);
    h->addWidget(new AppGlyphIcon(glyph, 14, color), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    QLabel* t = zoneLabel(title, 12, 500, ClientColors::textPrimary());
    t->setMinimumWidth(px(40));
    // With the width hint ignored, a long title cannot push the row wider than the card; it takes
    // what the layout gives it, down to the minimum set above.
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The text is cut for a fixed 260 scaled pixels, as the label has no laid-out width yet while
    // the row is being built.
    t->setText(t->fontMetrics().elidedText(title, Qt::ElideRight, int(px(260))));
    texts->addWidget(t);
    if (subtitle && !subtitle->isEmpty()) texts->addWidget(zoneLabel(*subtitle, 11, 400, ClientColors::textSecondary()));
    h->addLayout(texts, 1);
    if (!time.isEmpty()) h->addWidget(zoneLabel(time, 11, 400, ClientColors::textTertiary()), 0, Qt::AlignTop);
    return row;
}

// The rows of a log page: the ones that fill the card's page (and a little
// more) with the card, the others half the card's page a turn on the turns
// after it (a whole page made, and shown, was one long stretch with the
// paint that followed it), or at once as the list is scrolled near its end. Every row is there soon
// after, for a screen reader as for the eye, without the card's own turn
// building them all. Each page after the first is made in the turn after
// the window's next paint (made in the turn right after the one before, a
// page fell in the pass of whatever painted then: the welcome sheet
// opening over the dashboard, a zone coming in), and a list already shown
// shows the rows it makes in that turn: Qt would show them, and lay the
// whole list out again, on the next pass, the one that paints.
class LogRowList : public QWidget {
public:
    LogRowList(int count, std::function<QWidget*(int)> rowAt) : m_count(count), m_rowAt(std::move(rowAt)) {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, px(6), 0);
        m_column->setSpacing(0);
        // The stretch stays the last item: it takes the spare height, so that a few rows sit at
        // the top and do not spread over the page. insert() relies on it being there.
        m_column->addStretch(1);
    }
    int builtRows() const { return m_built; }
    // Builds rows until those built are at least `height` tall (or all are in).
    void buildTo(int height) {
        QList<QWidget*> made;
        // Heights are added up from size hints, so rows can be counted before any layout has run.
        // With row hints of 40 and a target of 390, each row adds 41: nine rows make 369, which is
        // still short, and the tenth ends the loop at 410.
        while (m_built < m_count && m_height < height) {
            // The line goes before each row but the first, so none is left hanging under the last
            // row, whichever call builds it.
            if (m_built > 0) made << insert(ui::hairline());
            QWidget* row = m_rowAt(m_built++);
            made << insert(row);
            // The extra 1 stands for the hairline between rows.
            m_height += row->sizeHint().height() + 1;
        }
        if (isVisible())
            for (QWidget* w : made) ui::setShown(w, true);
        setProperty("builtRows", m_built);
        // Written by the first call only, so it keeps the number of rows made with the card while
        // builtRows goes on growing.
        if (!property("builtWithTheZone").isValid()) setProperty("builtWithTheZone", m_built);
    }
    // The height is added to what is already built, not to the scroll position, so each call makes
    // progress until the rows run out.
    void buildMore(int height) { buildTo(m_height + height); }
    // The rows not built yet, a page of `height` a turn.
    void buildRestLater(int height) {
        // Ends the chain of turns: the callback below calls this method again after each part,
        // until every row is in.
        if (m_built >= m_count) return;
        // Made before its card is on the page: the wait starts when it shows.
        m_restHeight = height;
        if (!isVisible()) return;
        // Cleared before the wait is set up, so that a show event arriving in the meantime does
        // not start a second chain beside this one.
        m_restHeight = 0;
        ui::afterNextPaint(this, [this, height] {
            buildMore(height);
            buildRestLater(height);
        });
    }

protected:
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        // Zero means that nothing was put off, so showing the list again later does not build
        // anything by itself.
        if (m_restHeight > 0) buildRestLater(m_restHeight);
    }

private:
    QWidget* insert(QWidget* w) {
        // The last index belongs to the stretch, so inserting there puts the widget after the
        // earlier rows and before the stretch.
        m_column->insertWidget(m_column->count() - 1, w);
        return w;
    }

    int m_count;
    std::function<QWidget*(int)> m_rowAt;
    QVBoxLayout* m_column = nullptr;
    int m_built = 0;
    int m_height = 0;
    int m_restHeight = 0;  // the rest waits for the list to show
};

// Shared by both log pages: rowAt makes the row for an index from 0 to count - 1 and is called
// once for each, possibly in a much later turn. It must therefore own the data it reads.
QWidget* buildRowsPage(int count, std::function<QWidget*(int)> rowAt, const QString& emptyText, const QString& objectName) {
    auto* page = new QWidget();
    page->setObjectName(objectName);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    // With no entries there is no scroll area and no row list, just the centred text filling the
    // page.
    if (count == 0) {
        QLabel* empty = zoneLabel(emptyText, 13, 400, ClientColors::textSecondary());
        empty->setObjectName(QStringLiteral("autoLogEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        v->addWidget(empty, 1);
        return page;
    }
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("autoLogScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new LogRowList(count, std::move(rowAt));
    list->setObjectName(QStringLiteral("autoLogRows"));
    // The card's page is kLogAreaHeight tall: a page and a half at first,
    // then half a page a turn.
    const int reach = px(kLogAreaHeight);
    // At a scale of 1 the page is 260 tall, so rows are built up to 390 at once and the rest in
    // parts of 130.
    list->buildTo(reach + reach / 2);
    list->buildRestLater(reach / 2);
    scroll->setWidget(list);
    ui::clearScrollArea(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    // Builds a full page more once the view is within half a page of the end: with a maximum of
    // 400 and a reach of 260, from 270 on. The new rows raise the maximum, so scrolling on
    // triggers it again; when all rows are in, buildMore() adds nothing.
    QObject::connect(bar, &QScrollBar::valueChanged, list, [list, bar, reach](int value) {
        if (value >= bar->maximum() - reach / 2) list->buildMore(reach);
    });
    v->addWidget(scroll, 1);
    return page;
}

QWidget* buildAutomationPage(OwnerDashboardContext& ctx) {
    // Read once, so that the rows built in later turns word their times against the same moment as
    // the first ones.
    const QDateTime now = ctx.container().clock().now();
    const QList<QJsonObject> log = ctx.bundle().messageLog;
    // The log is captured by value: rows are still made after this function has returned, when the
    // bundle may already hold another list.
    auto rowAt = [log, now](int i) -> QWidget* {
        const QJsonObject& e = log.at(i);
        // Just the status "failed" gets the red warning; any other value, or none, shows the blue
        // tick.
        const bool failed = e.value("status").toString() == QLatin1String("failed");
        const QString name = e.value("template_name").isString() ? e.value("template_name").toString() : QStringLiteral("Automazione");
        const QString client = e.value("client_name").isString() ? e.value("client_name").toString() : QStringLiteral("Cliente");
        return buildLogRow(failed ? AppIcons::warning : AppIcons::tickCircle, failed ? QColor::fromRgba(0xFFEF4444) : kBlue,
                           automations::triggerLogLabel(e.value("trigger_type").toString()), name + QStringLiteral(" → ") + client,
                           automations::formatLogTime(e.value("triggered_at"), now));
    };
    return buildRowsPage(int(log.size()), rowAt, QStringLiteral("Nessun messaggio inviato"), QStringLiteral("autoLogAutomations"));
}

QWidget* buildEventsPage(OwnerDashboardContext& ctx) {
    const QDateTime now = ctx.container().clock().now();
    const QList<QJsonObject> feed = ctx.bundle().activityFeed;
    auto rowAt = [feed, now](int i) -> QWidget* {
        const QJsonObject& e = feed.at(i);
        const QString type = e.value("type").toString();
        const std::optional<QString> description =
            e.value("description").isString() ? std::optional<QString>(e.value("description").toString()) : std::nullopt;
        // Without a title of its own, the event's description takes the title's place; with
        // neither, the title is empty.
        const QString title = e.value("title").isString() ? e.value("title").toString() : description.value_or(QString());
        // A time already given as text is shown as it is; otherwise it is worded from the
        // timestamp.
        const QString time = e.value("time").isString() ? e.value("time").toString()
                                                        : automations::formatLogTime(e.value("timestamp"), now);
        return buildLogRow(automations::feedGlyph(type), automations::feedColor(type), description, title, time);
    };
    return buildRowsPage(int(feed.size()), rowAt, QStringLiteral("Nessun evento recente"), QStringLiteral("autoLogEvents"));
}

QWidget* buildMessageLogCard(OwnerDashboardContext& ctx) {
    auto* body = new QWidget();
    auto* v = new QVBoxLayout(body);
    ui::padding(v, 16, 14);
    ui::spacing(v, 10);
    const int page = activityPage(ctx);
    struct LogPage {
        QString label;
        QColor color;
        AppGlyph glyph;
        int count;
    };
    // The order is fixed by the page number: index 0 must be the automations and index 1 the
    // events, as in the choice of page further down and in the limits used by activityPage().
    const QList<LogPage> pages{{QStringLiteral("Automazioni"), kBlue, AppIcons::setting, int(ctx.bundle().messageLog.size())},
                               {QStringLiteral("Eventi"), QColor::fromRgba(0xFF9CA3AF), AppIcons::activity,
                                int(ctx.bundle().activityFeed.size())}};
    auto* chips = new QHBoxLayout();
    ui::spacing(chips, 6);
    QPointer<QWidget> host(ctx.page());
    // The callbacks carry the context as a bare pointer and use it only while the page, watched by
    // host, is alive.
    OwnerDashboardContext* c = &ctx;
    for (int i = 0; i < pages.size(); ++i) {
        const LogPage& p = pages[i];
        const bool current = i == page;
        QColor fill = current ? p.color : ClientColors::textTertiary();
        fill.setAlphaF(current ? 0.16f : 0.10f);
        auto* chip = new TintedBox({fill, QColor(), 0, 999});
        chip->setObjectName(QStringLiteral("autoLogChip_%1").arg(i));
        chip->setProperty("current", current);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setOnTap([host, c, i] {
            // A chip knows its target page while swipeActivityPage() takes a step, so the
            // difference is passed: chip 0 tapped on page 1 gives -1. A tap on the current chip
            // does nothing.
            if (host && activityPage(*c) != i) swipeActivityPage(*c, i - activityPage(*c));
        });
        auto* h = new QHBoxLayout(chip);
        ui::padding(h, 10, 5);
        ui::spacing(h, 6);
        const QColor ink = current ? p.color : ClientColors::textSecondary();
        h->addWidget(new AppGlyphIcon(p.glyph, 13, ink));
        h->addWidget(zoneLabel(p.label, 12, current ? 700 : 500, ink));
        if (current) {
            QColor badgeFill = p.color;
            badgeFill.setAlphaF(0.25f);
            auto* badge = new TintedBox({badgeFill, QColor(), 0, 999});
            auto* bl = new QHBoxLayout(badge);
            ui::padding(bl, 6, 1);
            QLabel* n = zoneLabel(QString::number(p.count), 10, 700, p.color);
            n->setObjectName(QStringLiteral("autoLogCount"));
            bl->addWidget(n);
            h->addWidget(badge);
        }
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    v->addLayout(chips);
    auto* area = new LogPageArea(ctx.container().clock(), [host, c](int step) {
        if (host) swipeActivityPage(*c, step);
    });
    area->setObjectName(QStringLiteral("autoLogArea"));
    area->setFixedHeight(px(kLogAreaHeight));
    auto* av = new QVBoxLayout(area);
    av->setContentsMargins(0, 0, 0, 0);
    QWidget* shown = page == 0 ? buildAutomationPage(ctx) : buildEventsPage(ctx);
    av->addWidget(shown);
    // The mark is set by a page change and removed here, so the slide plays on that one rebuild
    // and not on those caused by a switch or a reload.
    if (ctx.zoneData().value(QStringLiteral("automation.pageChanged")).toBool()) {
        ctx.zoneData().remove(QStringLiteral("automation.pageChanged"));
        QPointer<QWidget> target(shown);
        AppAnim::run(
            area, 300,
            [target](double t) {
                // The page can be deleted before the 300 ms are over, hence the check.
                if (!target) return;
                // The page starts 5% of its width to the right and moves into place: for a width
                // of 400, 20 px at t 0, 10 px at t 0.5 and 0 at the end.
                target->move(int((1.0 - t) * target->width() * 0.05), target->y());
            },
            QEasingCurve::OutCubic);
    }
    v->addWidget(area);
    auto* dots = new QHBoxLayout();
    dots->addStretch(1);
    for (int i = 0; i < pages.size(); ++i) {
        auto* dot = new TintedBox({i == page ? pages[i].color : ClientColors::textTertiary(), QColor(), 0, 999});
        dot->setObjectName(QStringLiteral("autoLogDot_%1").arg(i));
        // The current page's dot is a 16 px wide pill, the other a 6 px circle.
        dot->setFixedSize(px(i == page ? 16 : 6), px(6));
        dots->addWidget(dot);
        if (i + 1 < pages.size()) dots->addSpacing(px(5));
    }
    dots->addStretch(1);
    v->addLayout(dots);
    auto* card = new AppCard(body);
    card->setObjectName(QStringLiteral("autoLogCard"));
    return card;
}

// Holds a row's switch: a tap on it (also while the switch is disabled)
// never reaches the row, which would open the builder.
class SwitchHolder : public QWidget {
protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
};

// Builds one template's row. A tap on it opens the builder with the record as it was when the row
// was built, while the switch and the bin pass just the id, so that their coroutines look the
// record up in the current list.
QWidget* buildTemplateItem(OwnerDashboardContext& ctx, const QJsonObject& record) {
    const QString id = automations::recordId(record);
    const bool enabled = automations::recordEnabled(record);
    QPointer<QWidget> host(ctx.page());
    OwnerDashboardContext* c = &ctx;
    auto* row = new TintedBox({ClientColors::elevated(), ClientColors::border(), 1, 12});
    row->setObjectName(QStringLiteral("autoTemplate_") + id);
    row->setProperty("automationEnabled", enabled);
    row->setCursor(Qt::PointingHandCursor);
    row->setOnTap([host, c, record] {
        if (host) platform::runDetached(openBuilder(*c, record, false));
    });
    auto* h = new QHBoxLayout(row);
    ui::padding(h, 12, 10);
    ui::spacing(h, 10);
    h->addWidget(ui::dot(8, enabled ? QColor::fromRgba(0xFF4ADE80) : ClientColors::textTertiary()), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    const QString name = record.value("name").isString() ? record.value("name").toString() : QString();
    QLabel* title = zoneLabel(name, 13, 600, ClientColors::textPrimary());
    title->setObjectName(QStringLiteral("autoTemplateName"));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setText(title->fontMetrics().elidedText(name, Qt::ElideRight, int(px(240))));
    texts->addWidget(title);
    // The trigger under the name, unless it only says the name again
    // ("Abbonamento in scadenza" over "Abbonamento in Scadenza").
    const QString trigger = automations::triggerRowWords(record.value("trigger_type").toString());
    if (trigger.simplified().compare(name.simplified(), Qt::CaseInsensitive) != 0) {
        QLabel* words = zoneLabel(trigger, 11, 400, ClientColors::textSecondary());
        words->setObjectName(QStringLiteral("autoTemplateTrigger"));
        texts->addWidget(words);
    }
    h->addLayout(texts, 1);
    auto* sw = new AppSwitch(enabled);
    sw->setObjectName(QStringLiteral("autoTemplateSwitch"));
    // Read as the automation it turns on and off (the row's labels are not beside it for a screen reader).
    sw->setAccessibleName(QStringLiteral("Attiva: ") + name);
    // The row is rebuilt while a request runs, so the busy state is read from zoneData() here and
    // not remembered by the switch.
    sw->setEnabled(!toggleBusy(ctx, id));
    // The switch's new value is left unused: toggleTemplate() turns round the state stored in the
    // list, which is the one the row was built from.
    sw->setOnToggled([host, c, id](bool) {
        if (host) platform::runDetached(toggleTemplate(*c, id));
    });
    auto* holder = new SwitchHolder();
    auto* hl = new QHBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(sw);
    h->addWidget(holder, 0, Qt::AlignVCenter);
    auto* trash = new AppActionIconButton(AppIcons::trash, [host, c, id] {
        if (host) platform::runDetached(deleteTemplate(*c, id));
    }, AppIconButtonLook{false, true});
    trash->setObjectName(QStringLiteral("autoTemplateDelete"));
    trash->setTip(QStringLiteral("Elimina"));
    trash->setAccessibleName(QStringLiteral("Elimina: ") + name);
    h->addWidget(trash, 0, Qt::AlignVCenter);
    return row;
}

QWidget* buildTemplatesCard(OwnerDashboardContext& ctx) {
    auto* body = new QWidget();
    auto* v = new QVBoxLayout(body);
    ui::padding(v, 16, 14);
    ui::spacing(v, 10);
    auto* head = new QHBoxLayout();
    head->addWidget(zoneLabel(QStringLiteral("Modelli Messaggi"), 14, 700, ClientColors::textPrimary()));
    head->addStretch(1);
    QPointer<QWidget> host(ctx.page());
    OwnerDashboardContext* c = &ctx;
    QWidget* create = _buildActionChip(QStringLiteral("+ Crea"), kBlue, [host, c] {
        if (host) platform::runDetached(openBuilderFromCoach(*c));
    });
    create->setObjectName(QStringLiteral("autoCreate"));
    ViewKeys::tag(create, ctx.zoneState(OwnerZone::automation).newKey);
    head->addWidget(create);
    v->addLayout(head);
    // Read from the zone's own copy and not from the bundle, so a switch just flipped or a row
    // just deleted shows before the service has answered.
    const QList<QJsonObject> list = templates(ctx);
    if (list.isEmpty()) {
        QLabel* empty = zoneLabel(QStringLiteral("Nessun modello"), 13, 400, ClientColors::textSecondary());
        empty->setObjectName(QStringLiteral("autoTemplatesEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        v->addWidget(empty);
    } else {
        auto* items = new QWidget();
        auto* iv = new QVBoxLayout(items);
        iv->setContentsMargins(0, 0, 0, 0);
        ui::spacing(iv, 8);
        for (const QJsonObject& r : list) iv->addWidget(buildTemplateItem(ctx, r));
        auto* scroll = new QScrollArea();
        scroll->setObjectName(QStringLiteral("autoTemplatesList"));
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(items);
        ui::clearScrollArea(scroll);
        scroll->setMaximumHeight(px(280));
        // The list is as tall as its items up to 280, and scrolls beyond that: items 180 tall give
        // a minimum of 180, items 480 tall give 280. Without the minimum, the layout could squeeze
        // a short list.
        scroll->setMinimumHeight(std::min(int(px(280)), items->sizeHint().height()));
        v->addWidget(scroll);
    }
    v->addStretch(1);
    auto* card = new AppCard(body);
    card->setObjectName(QStringLiteral("autoTemplatesCard"));
    return card;
}

}  // namespace

QList<QJsonObject> templates(OwnerDashboardContext& ctx) {
    QList<QJsonObject> out;
    for (const QVariant& v : zoneList(ctx)) out.append(QJsonObject::fromVariantMap(v.toMap()));
    return out;
}

bool toggleBusy(OwnerDashboardContext& ctx, const QString& id) { return zoneBusy(ctx).contains(id); }

// An unset page reads as 0, and the limits keep the stored number within the two pages.
int activityPage(OwnerDashboardContext& ctx) { return std::clamp(ctx.zoneData().value(kPage).toInt(), 0, 1); }

void swipeActivityPage(OwnerDashboardContext& ctx, int step) {
    const int next = std::clamp(activityPage(ctx) + step, 0, 1);
    // A swipe past either end is clamped back to the same page and stops here, with no rebuild and
    // no slide.
    if (next == activityPage(ctx)) return;
    ctx.zoneData().insert(kPage, next);
    // Both entries are written before refreshLayout(), since the rebuilt card reads them to choose
    // the page and to start the slide.
    ctx.zoneData().insert(QStringLiteral("automation.pageChanged"), true);
    ctx.refreshLayout();
}

// Flips a template at once and then asks the service. The id is taken by value because the
// coroutine outlives the row that started it: the refresh before the wait may already replace that
// row.
QCoro::Task<void> toggleTemplate(OwnerDashboardContext& ctx, QString id) {
    QVariantList list = zoneList(ctx);
    const int at = zoneIndexOf(list, id);
    // A second toggle of the same template is dropped while the first is running, so two requests
    // cannot cross and the value kept for going back stays the right one.
    if (at < 0 || toggleBusy(ctx, id)) co_return;
    QVariantMap record = list.at(at).toMap();
    const bool old = automations::recordEnabled(QJsonObject::fromVariantMap(record));
    record.insert(QStringLiteral("is_enabled"), !old);
    list[at] = record;
    setZoneList(ctx, list);
    setZoneBusy(ctx, id, true);
    ctx.refreshLayout();
    QPointer<QWidget> host(ctx.page());
    const std::shared_ptr<OwnerService> service = ctx.container().read(ownerServiceProvider);
    std::exception_ptr failure;
    try {
        // A missing service is thrown as an error to take the same way back as a failed request;
        // by now the list is already changed and the id marked busy.
        if (!service) throw std::runtime_error("Servizio non disponibile");
        co_await service->setAutomatedMessageEnabled(id, !old);
    } catch (...) {
        // The error is kept rather than handled here, so that the page check and the clearing of
        // the busy mark below serve both outcomes.
        failure = std::current_exception();
    }
    // The page may have gone during the request. The context must not be used then, not even to
    // clear the busy mark.
    if (!host) co_return;
    setZoneBusy(ctx, id, false);
    if (!failure) {
        // Redrawn before the reload, so that the switch can be used again without waiting for the
        // new data.
        ctx.refreshLayout();
        platform::runDetached(ctx._loadAll(true));
        co_return;
    }
    // The list is read again and the record looked up anew, because a reload or a deletion during
    // the request may have changed it. If the record is gone, there is nothing to put back, but
    // the toast still shows.
    QVariantList now = zoneList(ctx);
    const int still = zoneIndexOf(now, id);
    if (still >= 0) {
        QVariantMap back = now.at(still).toMap();
        back.insert(QStringLiteral("is_enabled"), old);
        now[still] = back;
        setZoneList(ctx, now);
    }
    ctx.refreshLayout();
    showAppToast(host, QStringLiteral("Errore: ") + apiErrorText(failure), ToastOptions::errorIf(true));
}

QCoro::Task<void> deleteTemplate(OwnerDashboardContext& ctx, QString id) {
    QPointer<QWidget> host(ctx.page());
    const int shownAt = zoneIndexOf(zoneList(ctx), id);
    if (shownAt < 0) co_return;
    // Taken before the dialog opens, because its question needs the name.
    const QString name = zoneList(ctx).at(shownAt).toMap().value(QStringLiteral("name")).toString();
    ConfirmDialogOptions options;
    options.confirmLabel = QStringLiteral("Elimina");
    options.cancelLabel = QStringLiteral("Annulla");
    options.danger = true;
    const std::optional<bool> yes = co_await showConfirmDialog(
        host, QStringLiteral("Elimina Modello"), QStringLiteral("Eliminare \"") + name + QStringLiteral("\"?"), options);
    // Closing the dialog without an answer counts as no.
    if (!host || !yes.value_or(false)) co_return;
    // Read again after the dialog, as the list may have changed while it was open; the position
    // found before it is no longer relied on.
    QVariantList list = zoneList(ctx);
    const int at = zoneIndexOf(list, id);
    QVariant copy;
    if (at >= 0) {
        // The record and its position are kept so that a failed request can put the row back where
        // it was.
        copy = list.takeAt(at);
        setZoneList(ctx, list);
        ctx.refreshLayout();
    }
    const std::shared_ptr<OwnerService> service = ctx.container().read(ownerServiceProvider);
    std::exception_ptr failure;
    try {
        if (!service) throw std::runtime_error("Servizio non disponibile");
        co_await service->deleteAutomatedMessage(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!host) co_return;
    if (!failure) {
        platform::runDetached(ctx._loadAll(true));
        co_return;
    }
    // A negative position means that the record had already left the list and nothing was taken
    // out here, so nothing goes back in.
    if (at >= 0) {
        QVariantList now = zoneList(ctx);
        // The list may have become shorter during the request, so the position is limited to its
        // end: a row taken from index 4 goes back at 3 if three rows are left.
        now.insert(std::min<qsizetype>(at, now.size()), copy);
        setZoneList(ctx, now);
        ctx.refreshLayout();
    }
    showAppToast(host, QStringLiteral("Errore: ") + apiErrorText(failure), ToastOptions::errorIf(true));
}

// Opens the builder on a template, or on a new one when tmpl is empty, and finishes when that
// screen is closed. The data is reloaded only if the screen returns true; closing it without a
// result counts as not saved.
QCoro::Task<void> openBuilder(OwnerDashboardContext& ctx, std::optional<QJsonObject> tmpl, bool runTour) {
    QPointer<QWidget> host(ctx.page());
    auto* page = new OwnerAutomationBuilderScreen(ctx.container(), std::move(tmpl), runTour);
    const std::optional<bool> saved = co_await pushRoute<bool>(rootNavigator(), AppAnim::pageRoute(page));
    if (!host) co_return;
    if (saved.value_or(false)) platform::runDetached(ctx._loadAll(true));
}

QCoro::Task<void> openBuilderFromCoach(OwnerDashboardContext& ctx) {
    QPointer<QWidget> host(ctx.page());
    // Read before coachCreatePressed(), so whatever that call does to the step cannot change
    // whether the builder runs its tour.
    const bool tour = ctx.zoneState(OwnerZone::automation).coachStep.has_value();
    if (tour) ctx.coachCreatePressed(OwnerZone::automation);
    QCoro::Task<void> opening = openBuilder(ctx, std::nullopt, tour);
    co_await std::move(opening);
    // After a tour the data is loaded again whether or not something was saved, and this coroutine
    // waits for it; without one, the reload is left to openBuilder().
    if (!host || !tour) co_return;
    QCoro::Task<void> reload = ctx._loadAll(true);
    co_await std::move(reload);
}

QWidget* buildAutomationZone(OwnerDashboardContext& ctx) {
    OwnerZoneState& z = ctx.zoneState(OwnerZone::automation);
    auto* zone = new QWidget();
    zone->setObjectName(QStringLiteral("ownerAutomationZone"));
    auto* v = new QVBoxLayout(zone);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    QPointer<QWidget> host(ctx.page());
    OwnerDashboardContext* c = &ctx;
    // The toggled mark is handed to the header and cleared in the same step, so just the first
    // build after a toggle receives it as true.
    QWidget* header = _buildZoneHeader(kBlue, AppIcons::setting, QStringLiteral("Comunicazione automatica ai clienti"),
                                       QStringLiteral("Automazione"), z.collapsed,
                                       [host, c] {
                                           if (host) c->toggleZone(OwnerZone::automation);
                                       },
                                       nullptr, std::exchange(z.toggled, false));
    ViewKeys::tag(header, z.headerKey);
    v->addWidget(header);
    // A collapsed zone is its header alone; neither card is built until it is opened and the zone
    // is made again.
    if (z.collapsed) return zone;
    v->addSpacing(px(12));
    QWidget* templatesCard = buildTemplatesCard(ctx);
    // The layout is chosen from the page's width at build time: two columns above 600 scaled
    // pixels, otherwise one. Without a page it is one column.
    const bool wide = ctx.page() && ctx.page()->width() > px(600);
    // Built in a turn of its own as the page comes in, the zone shows the
    // templates first; the log card (its count with its rows) comes whole in
    // the turn after the window's next paint (the one that shows the zone's
    // turn), in its place: wide, the room kept beside the templates (as wide
    // as the card will be); narrow, under them.
    const bool logLater = ctx.buildingInTurns() && ctx.page();
    QWidget* logCard = logLater ? nullptr : buildMessageLogCard(ctx);
    QHBoxLayout* row = nullptr;
    QWidget* room = nullptr;
    if (wide) {
        row = new QHBoxLayout();
        ui::spacing(row, 16);
        row->addWidget(templatesCard, 1, Qt::AlignTop);
        if (logCard) {
            row->addWidget(logCard, 1, Qt::AlignTop);
        } else {
            // An empty widget with the same stretch as the templates card, so that card has its
            // final width from the start and does not jump when the log arrives.
            room = new QWidget();
            room->setObjectName(QStringLiteral("autoLogRoom"));
            row->addWidget(room, 1, Qt::AlignTop);
        }
        v->addLayout(row);
    } else {
        v->addWidget(templatesCard);
        if (logCard) {
            v->addSpacing(px(16));
            v->addWidget(logCard);
        }
    }
    if (logLater) {
        QPointer<QWidget> owner(zone);
        QPointer<QWidget> where(room);
        ui::afterNextPaint(ctx.page(), [c, owner, v, row, where] {
            // The zone may have been rebuilt or removed before the paint. Its layouts go with it,
            // so this check also covers the bare pointers v and row.
            if (!owner) return;
            QWidget* card = buildMessageLogCard(*c);
            if (row && where) {
                // replaceWidget() hands back the old layout item, which the caller must delete.
                // The placeholder widget itself is not deleted with it, so it goes separately on
                // the next line.
                delete row->replaceWidget(where, card);
                delete where.data();
            } else {
                v->addSpacing(px(16));
                v->addWidget(card);
            }
            // Shown (sized and laid out) in this turn, not by Qt in the turn that paints it.
            card->show();
            // Made after the templates' controls: its own come right after them.
            page_focus::placeInTabOrder(card);
        });
    }
    return zone;
}

namespace {
// Runs while the program's static objects are set up, so the zone is known without anyone calling
// into this code. The comma expression is there to give the constant a value after the
// registration call.
const bool automationZoneRegistered = (registerOwnerDashboardZone(OwnerZone::automation,
                                                                  [](OwnerDashboardContext& ctx) { return buildAutomationZone(ctx); }),
                                       true);
}  // namespace

}  // namespace automation_zone
