/*
 * Shows facility occupancy as a week grid of hourly cells or a month grid of dots, under a toolbar
 * and a row of facility chips. Loading goes through `_fetch`, which takes a range from the cache
 * or the server, has it prepared on a worker thread and hands it to `_setData`. `rebuild` then
 * recreates the whole section, while `rebuildBody` replaces just the grid and its overlays. A
 * sequence number lets the newest fetch alone deliver its result. Toolbar, chip and grid taps
 * reach their handlers through a zero timer, because those handlers replace the very widgets that
 * were tapped.
 */
#include "screens/owner/facilities/owner_facilities_calendar.h"
#include "core/background_pool.h"
#include "utils/api_error_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/rounded_outline.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "icons/app_glyph.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "models/date_range.h"
#include "models/gym_hours.h"
#include "providers/session_providers.h"
#include "providers/trainer_data_providers.h"
#include "screens/courses/courses_calendar_model.h"
#include "services/api_client.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/calendar/calendar_toolbar.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/calendar_paint.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/tinted_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace fo = facility_occupancy;

namespace {

using L = QLatin1StringView;

QColor kBorder() { return ClientColors::darkOr(QColor(0xFF1E1E21)); }
QColor kSurface() { return ClientColors::darkOr(QColor(0xFF161618)); }

// One occupancy cell of the week grid, painted inside the box the grid gives.
void paintOccupancyPill(QPainter& p, const QRectF& box, const CalendarPlacedEvent& e) {
    // One pixel off each side leaves a gap of two between neighbouring cells.
    const QRectF cell = box.adjusted(1, 1, -1, -1);
    // An event without a fill ratio stands for a closed hour; a ratio of 0 is an open one.
    const bool closed = !e.fillRatio.has_value();
    const double r = std::clamp(e.fillRatio.value_or(0.0), 0.0, 1.0);
    const bool hasSubtitle = e.subtitle.has_value();
    // An hour with entries but a ratio of 0 does not count as empty, so it still gets its texts.
    const bool empty = !closed && e.data.value(QLatin1StringView("entries")).toInt() == 0 && r <= 0;
    QColor fill;
    if (closed) fill = ClientColors::fg(0.02);
    else if (empty) fill = ClientColors::fg(0.03);
    else {
        // The tint grows with the ratio: alpha 0.12 at 0, 0.395 at 0.5 and 0.67 at 1. Even the
        // lowest stays above the 0.03 of an empty hour.
        fill = AppColors::primary();
        fill.setAlphaF(float(0.12 + 0.55 * r));
    }
    QPainterPath path;
    path.addRoundedRect(cell, 6, 6);
    p.fillPath(path, fill);
    if (empty) return;
    const QRectF inner = cell.adjusted(8, 5, -8, -5);
    // The texts from the kept lines (laid out once, not on every paint), each
    // placed as a plain drawText in `inner` places it: the title and "Chiuso"
    // uncut (the pill's clip ends them), the subtitle cut with "…" at the width.
    const QRectF uncut(inner.left(), inner.top(), 1e6, inner.height());
    if (closed) {
        calendar_paint::drawLine(p, uncut, QStringLiteral("Chiuso"), calendar_paint::font(11, QFont::Medium),
                                 ClientColors::textTertiary());
        return;
    }
    // From a ratio of 0.6 the fill's alpha reaches 0.45, and the text turns white to stand out
    // against it.
    const bool strong = r >= 0.6;
    calendar_paint::drawLine(p, uncut, e.title, calendar_paint::font(13, QFont::DemiBold),
                             strong ? QColor(Qt::white) : AppColors::primary());
    // The subtitle starts 17 px below the inner top. In a cell 40 px high the inner box has 30 px,
    // which leaves 13 for the subtitle; a lower cell shows the title alone.
    if (cell.height() >= 40 && hasSubtitle)
        calendar_paint::drawLine(p, inner.adjusted(0, 17, 0, 0), *e.subtitle, calendar_paint::font(11, QFont::Normal),
                                 strong ? QColor(255, 255, 255, 204) : ClientColors::textTertiary());
}

// A facility chip: a dot, the label, the live badge and, on the selected
// chip, the pencil.
QWidget* chipView(const QString& label, bool selected, const QColor& dot, const std::optional<std::pair<int, int>>& live,
                  std::function<void()> onTap, std::function<void()> onEdit, const QString& objectName) {
    // The accent fills the selected chip and its texts turn white; other chips are transparent
    // with a border. `live` is absent when nothing is known of the facility, and then no badge is
    // made.
    const QColor accent = AppColors::primary();
    TintedBox::Look look;
    look.fill = selected ? accent : QColor(Qt::transparent);
    look.border = selected ? QColor(Qt::transparent) : ClientColors::border();
    look.borderWidth = 1;
    look.radius = 999;
    auto* box = new TintedBox(look);
    box->setObjectName(objectName);
    box->setOnTap(std::move(onTap));
    box->setFixedHeight(px(34));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(px(12), 0, px(12), 0);
    row->setSpacing(px(7));
    row->addWidget(ui::dot(8, selected ? QColor(Qt::white) : dot));
    QLabel* text = ui::text(label, ui::TextStyle::of(13, 600, selected ? QColor(Qt::white) : ClientColors::textPrimary()));
    row->addWidget(text);
    if (live) {
        const auto [current, capacity] = *live;
        const QColor colour = fo::liveColor(current, capacity);
        TintedBox::Look badgeLook;
        QColor back = selected ? ClientColors::fg(0.25) : colour;
        if (!selected) back.setAlphaF(0.16f);
        badgeLook.fill = back;
        badgeLook.radius = 999;
        auto* badge = new TintedBox(badgeLook);
        badge->setObjectName(objectName + QStringLiteral("Live"));
        auto* inner = new QHBoxLayout(badge);
        inner->setContentsMargins(px(7), px(1), px(7), px(1));
        // Without a capacity the count stands alone: (3, 20) reads "3/20" and (3, 0) reads "3".
        const QString value = capacity >= 1 ? QString::number(current) + QLatin1Char('/') + QString::number(capacity)
                                            : QString::number(current);
        QLabel* v = ui::text(value, ui::TextStyle::of(11, 700, selected ? QColor(Qt::white) : colour));
        v->setObjectName(objectName + QStringLiteral("LiveText"));
        inner->addWidget(v);
        row->addWidget(badge);
    }
    // An empty `onEdit` means that editing is not offered, so even the selected chip then has no
    // pencil.
    if (selected && onEdit) {
        AppIconButtonLook look;
        look.ghost = true;
        look.ink = QColor(Qt::white);
        auto* pencil = new AppActionIconButton(NavIcons::pencil, std::move(onEdit), look);
        pencil->setTip(QStringLiteral("Modifica"));
        pencil->setObjectName(objectName + QStringLiteral("Edit"));
        pencil->setButtonSize(24);
        pencil->setIconSize(14);
        row->addWidget(pencil);
    }
    return box;
}

// A focused view that is hidden hands the focus on, and the page's scroll
// area then scrolls to the next focusable view: a click on the grid followed
// by its rebuild would jump the page. The focus is let go first.
void releaseFocusIn(QWidget* host) {
    QWidget* focused = QApplication::focusWidget();
    if (host && focused && (focused == host || host->isAncestorOf(focused))) focused->clearFocus();
}

// Starts a task without waiting for it. The task moves into the frame of a wrapper coroutine,
// which QCoro keeps alive until it finishes although its handle is dropped at once. It is passed
// as a parameter because a capture would die with the temporary lambda while the coroutine is
// still suspended.
void runSectionTask(QCoro::Task<void> task) {
    [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task));
}

http::QueryParameters rangeQuery(const std::pair<QDate, QDate>& range) {
    http::QueryParameters query;
    query.append({QStringLiteral("date_from"), fo::dayIso(range.first)});
    query.append({QStringLiteral("date_to"), fo::dayIso(range.second)});
    return query;
}

}  // namespace

// Builds the first view without sending a request; loading waits for the first `showEvent`.
OccupancyCalendarSection::OccupancyCalendarSection(core::ProviderContainer& container, OccupancyCalendarInputs inputs,
                                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("occupancyCalendar"));
    const QDate today = core::currentDate();
    // Steps back to Monday: `dayOfWeek` is 5 on a Friday, so 1 - 5 moves four days back, and a
    // Monday stays where it is. The week view relies on the anchor being a Monday.
    m_anchor = today.addDays(1 - today.dayOfWeek());
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(px(16), px(16), px(16), px(16));
    m_body->setSpacing(px(10));
    rebuild();
}

OccupancyCalendarSection::~OccupancyCalendarSection() = default;

// The first load starts when the section is first shown, and `m_started` keeps later shows from
// loading again. `setInputs` reads the same flag, so that inputs changed before then start no
// request of their own.
void OccupancyCalendarSection::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_started) return;
    m_started = true;
    QCoro::Task<void> first = _fetch(false);
    [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(first));
}

// The section's rounded box is painted, not styled: a style sheet here
// would put every view inside it under the style-sheet style.
void OccupancyCalendarSection::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on the outline, so the box shrinks by half the border to keep the
    // whole line inside the widget.
    const double border = std::max(0.5, pxF(1));
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    const double radius = std::min(pxF(16), std::min(box.width(), box.height()) / 2);
    rounded_outline::paint(p, box, radius, QBrush(kSurface()), kBorder(), border);
}

// The overlays float above the grid outside its layout, so they have to be placed again by hand at
// each new size.
void OccupancyCalendarSection::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeOverlays();
}

// Compares the new inputs with the old ones and does the least that follows: nothing, a rebuild or
// a new load. The old inputs are copied first because the member is overwritten before the
// comparison.
void OccupancyCalendarSection::setInputs(OccupancyCalendarInputs inputs) {
    const OccupancyCalendarInputs before = m_inputs;
    m_inputs = std::move(inputs);
    // What the section shows of its inputs: the grid's stretch, the chips'
    // live badges and their pencils. The courses, the trainers and the rooms
    // with readers only serve the sheets.
    bool shownChanged = m_inputs.flexGrid != before.flexGrid || m_inputs.facilityOccupancy != before.facilityOccupancy ||
                        bool(m_inputs.onEditFacility) != bool(before.onEditFacility);
    bool refetch = false;
    // A new reload token makes every cached range stale, not just the one shown, so the whole
    // cache goes.
    if (m_inputs.reloadToken != before.reloadToken) {
        m_rangeCache.clear();
        refetch = true;
    }
    // The token marks a request to focus a facility, so asking for the same facility again works
    // as long as the token changes. A new token without a facility is ignored.
    if (m_inputs.focusToken != before.focusToken && m_inputs.focusFacilityId) {
        m_selectedFacilityId = m_inputs.focusFacilityId;
        m_selectedCells.clear();
        m_dayCache.clear();
        shownChanged = true;
        // The facility is not in the payload at hand, so it can only appear with a newer one.
        // Until that arrives `rebuildBody` shows a spinner, and if it is absent there too,
        // `_setData` drops the choice.
        if (m_payload->facilityIndex(*m_selectedFacilityId) < 0) {
            m_rangeCache.clear();
            refetch = true;
        }
    }
    // A load started now builds the section itself.
    if (shownChanged && !(refetch && m_started)) rebuild();
    // Before the first show nothing is requested here; the load in `showEvent` will read the
    // inputs as they are by then.
    if (refetch && m_started) {
        QCoro::Task<void> load = _fetch(true);
        [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(load));
    }
}

std::pair<QDate, QDate> OccupancyCalendarSection::_visibleRange() const { return courses_calendar::visibleRange(m_view, m_anchor); }

QString OccupancyCalendarSection::_rangeLabel() const { return courses_calendar::rangeLabel(m_view, m_anchor); }

// Names a range by its two dates, joined with "|". The same text keys the cache, marks which range
// the held data covers and tells whether the built view is current.
QString OccupancyCalendarSection::rangeKey(const std::pair<QDate, QDate>& range) {
    return fo::dayIso(range.first) + QLatin1Char('|') + fo::dayIso(range.second);
}

// Loads the visible range and shows it. Without `force` a cached range is used and no request is
// sent; with it the server is asked in any case. A call overtaken by a newer one ends without
// changing the view or emitting `loaded`.
QCoro::Task<void> OccupancyCalendarSection::_fetch(bool force) {
    // The section may be destroyed while the coroutine is suspended, so this pointer is tested
    // after each wait before any member is touched.
    QPointer<OccupancyCalendarSection> self(this);
    // The range is fixed here because the user may page on during the wait; the answer is then
    // still filed under the range it was asked for.
    const auto range = _visibleRange();
    const QString key = rangeKey(range);
    if (!force) {
        const auto hit = m_rangeCache.constFind(key);
        if (hit != m_rangeCache.constEnd()) {
            // A cache hit also takes a new number, otherwise a slower request still under way
            // would later replace what is shown here.
            ++m_fetchSeq;
            fo::PreparedPayload cached;
            // The cache holds payloads without day aggregates, so `_dayFor` computes each day when
            // the grid asks for it.
            cached.payload = *hit;
            _setData(std::move(cached), key);
            m_loading = false;
            m_error.reset();
            rebuild();
            Q_EMIT loaded();
            co_return;
        }
    }
    const int n = ++m_fetchSeq;
    // The range shown is read again: what is shown stays until the answer
    // (built again only when the range, the choice, the wait or an error changed).
    const bool sameView = m_loading == !m_hasData && !m_error && m_built == builtState();
    // The section-wide spinner is for the time before the first data. Later the toolbar and chips
    // stay in place, and a change of range puts a spinner in the grid's place alone.
    m_loading = !m_hasData;
    m_error.reset();
    if (!sameView) rebuild();
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    // Both stay empty when the reply is not a JSON object, and that case ends in the error view
    // just like an exception.
    std::optional<QJsonObject> body;
    std::exception_ptr failure;
    try {
        const http::QueryParameters query = rangeQuery(range);
        QCoro::Task<http::HttpResponse> get = api->get(QStringLiteral("/api/owner/facilities-calendar"), query);
        const http::HttpResponse reply = co_await std::move(get);
        if (reply.data.isObject()) body = reply.data.toObject();
    } catch (...) {
        failure = std::current_exception();
        core::logLine(QStringLiteral("[Facilities] calendar not loaded: ") + http::errorTextForLog(failure));
    }
    // `self` has to be tested first, since `m_fetchSeq` belongs to the section. If fetch 4 is
    // waiting when fetch 5 starts, fetch 4 finds 5 here and leaves without touching the loading
    // state, which is now the business of fetch 5.
    if (!self || m_fetchSeq != n) co_return;
    // The earlier payload is kept on failure, but `rebuild` shows the error in place of the
    // toolbar and grid until a later fetch clears it.
    if (!body) {
        m_loading = false;
        m_error = loadFailureText(failure, QStringLiteral("Errore di caricamento"));
        rebuild();
        Q_EMIT loaded();
        co_return;
    }
    // Reading and grouping the records and the range's days run on a worker
    // thread; the UI thread only takes the result, and only from the newest fetch.
    const std::optional<QString> facility = m_selectedFacilityId;
    // The lambda works on copies and does not capture the section, so it can run to its end even
    // if the section is gone. The facility is the choice at this moment; `_setData` checks whether
    // it still holds.
    QFuture<fo::PreparedPayload> work = QtConcurrent::run(&core::backgroundPool(), [raw = *body, range, facility] {
        return fo::preparePayload(raw, range.first, range.second, facility);
    });
    fo::PreparedPayload prepared = co_await work;
    // Tested anew, because another fetch may have started or the section gone while the worker
    // ran.
    if (!self || m_fetchSeq != n) co_return;
    // Just the payload is cached, since the aggregates depend on the chosen facility. It has to be
    // stored before the next line moves `prepared` away.
    m_rangeCache.insert(key, prepared.payload);
    _setData(std::move(prepared), key);
    m_loading = false;
    rebuild();
    Q_EMIT loaded();
}

// Reloads after a change made from this section. If the section has not been shown yet there is
// nothing to refresh, and the first show will load. All cached ranges go, because a change to
// weekly hours reaches beyond the visible range.
QCoro::Task<void> OccupancyCalendarSection::_refetchAfterMutation() {
    if (!isVisible() && !m_started) co_return;
    m_rangeCache.clear();
    m_container.invalidate(trainerCorsiBundleProvider);
    QCoro::Task<void> load = _fetch(true);
    co_await std::move(load);
}

// Takes over a payload together with the range it covers; the caller rebuilds afterwards. Days
// cached from the previous payload are dropped with it.
void OccupancyCalendarSection::_setData(fo::PreparedPayload prepared, const QString& key) {
    m_hasData = true;
    m_dataKey = key;
    m_payload = std::move(prepared.payload);
    m_dayCache.clear();
    // A chosen facility that the new payload lacks is given up along with its cells, which leaves
    // all facilities in scope. This precedes the comparison below, which must see the choice as it
    // now stands.
    if (m_selectedFacilityId && m_payload->facilityIndex(*m_selectedFacilityId) < 0) {
        m_selectedFacilityId.reset();
        m_selectedCells.clear();
    }
    // If another chip was tapped while the worker ran, its days belong to the wrong facility. They
    // are left out, and `_dayFor` computes the right ones on demand.
    if (prepared.facility == m_selectedFacilityId) m_dayCache = std::move(prepared.days);
}

// The state that `_fetch` compares with `m_built` to decide whether the view on screen can stay
// during a reload.
OccupancyCalendarSection::BuiltState OccupancyCalendarSection::builtState() const {
    return {rangeKey(_visibleRange()), m_selectedFacilityId, m_selectedCells};
}

QList<int> OccupancyCalendarSection::scope() const { return fo::scopeOf(*m_payload, m_selectedFacilityId); }

// Computes a day on first use for the current scope, so the cache must be emptied whenever the
// facility or the payload changes. The reference points into the hash and may dangle after the
// next insertion; callers copy it or use it at once.
const fo::DayAgg& OccupancyCalendarSection::_dayFor(const QDate& day) {
    const QString iso = fo::dayIso(day);
    auto it = m_dayCache.find(iso);
    if (it == m_dayCache.end()) it = m_dayCache.insert(iso, m_payload->computeDay(day, scope()));
    return *it;
}

bool OccupancyCalendarSection::_selectedFacilityIsCorsi() const {
    const std::optional<QJsonObject> f = _selectedFacilityMap();
    return f && fo::textOf(f->value(L("linked_calendar"))) == QLatin1String("corsi");
}

// A missing list, a value that is no list and an empty list all count as no hours. With no
// facility chosen the answer is false, so the view of all facilities does not offer the button.
bool OccupancyCalendarSection::_selectedFacilityWithoutHours() const {
    const std::optional<QJsonObject> f = _selectedFacilityMap();
    if (!f) return false;
    const QJsonValue a = f->value(L("availability"));
    return !a.isArray() || a.toArray().isEmpty();
}

// Returns a copy of the record, which stays valid when a later fetch replaces the payload. None
// when no facility is chosen or the payload does not have it.
std::optional<QJsonObject> OccupancyCalendarSection::_selectedFacilityMap() const {
    if (!m_selectedFacilityId) return std::nullopt;
    const int i = m_payload->facilityIndex(*m_selectedFacilityId);
    if (i < 0) return std::nullopt;
    return m_payload->facilities().at(i).record;
}

// The selected cells belong to the range being left, so they are cleared before the anchor moves.
void OccupancyCalendarSection::_shift(int step) {
    m_selectedCells.clear();
    m_anchor = courses_calendar::shiftAnchor(m_view, m_anchor, step);
    QCoro::Task<void> load = _fetch(false);
    [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(load));
}

void OccupancyCalendarSection::_setView(CalendarView view) {
    if (view == m_view) return;
    m_view = view;
    m_selectedCells.clear();
    // The week grid starts at the anchor, so it must be a Monday: from a Thursday, 1 - 4 moves it
    // three days back. The month view accepts any day of its month.
    if (view == CalendarView::week) m_anchor = m_anchor.addDays(1 - m_anchor.dayOfWeek());
    QCoro::Task<void> load = _fetch(false);
    [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(load));
}

// No request is needed, as the payload holds all facilities. The day aggregates do depend on the
// choice and are computed again.
void OccupancyCalendarSection::selectFacility(const std::optional<QString>& id) {
    m_selectedFacilityId = id;
    m_selectedCells.clear();
    m_dayCache.clear();
    rebuild();
}

// A plain drag replaces the selection. With `additive`, one key toggles its cell, while several
// are added and none is removed: with A selected, {A} leaves nothing and {A, B} leaves A and B.
void OccupancyCalendarSection::_onMarquee(const QSet<QString>& keys, bool additive) {
    if (additive && keys.size() == 1) {
        const QString key = *keys.begin();
        if (m_selectedCells.contains(key)) m_selectedCells.removeAll(key);
        else m_selectedCells.append(key);
    } else if (additive) {
        // A set has no fixed order, so the keys are sorted to make the same drag give the same
        // list.
        QStringList sorted(keys.begin(), keys.end());
        sorted.sort();
        for (const QString& k : sorted)
            if (!m_selectedCells.contains(k)) m_selectedCells.append(k);
    } else {
        QStringList sorted(keys.begin(), keys.end());
        sorted.sort();
        m_selectedCells = sorted;
    }
    // Replacing the body alone leaves the chip row and its scroll position as they are.
    rebuildBody();
}

void OccupancyCalendarSection::clearSelection() {
    m_selectedCells.clear();
    rebuildBody();
}

// Looks the event up among those of the last week grid built, which `buildWeekGrid` records with
// their day and hour. An unknown id gives none.
std::optional<std::pair<QDate, int>> OccupancyCalendarSection::cellOfEvent(const QString& id) const {
    const auto it = m_eventCells.constFind(id);
    if (it == m_eventCells.constEnd()) return std::nullopt;
    return *it;
}

// ---- views ------------------------------------------------------------------------------

void OccupancyCalendarSection::rebuild() {
    // Recreates everything from the current state and ends in one of three forms: the error view,
    // the first-load spinner, or the toolbar with chips and grid.
    ++m_builds;
    m_built = builtState();
    releaseFocusIn(this);
    ui::clear(m_body);
    // The old views are gone, and the early returns below build no new ones. A null `m_gridHost`
    // is what tells `rebuildBody` and `placeOverlays` that there is no grid.
    m_toolbar = nullptr;
    m_week = nullptr;
    m_month = nullptr;
    m_gridHost = nullptr;
    // Header.
    {
        TintedBox::Look look;
        look.fill = QColor(0xFF60A5FA);
        look.radius = 2;
        auto* bar = new TintedBox(look);
        bar->setFixedSize(px(4), px(28));
        QLabel* title = ui::text(QStringLiteral("Occupazione Strutture"), ui::TextStyle::of(16, 700, ClientColors::textPrimary()));
        QLabel* sub = ui::text(QStringLiteral("Più scuro è il colore, più è piena l'ora. Tocca una cella per i dettagli"),
                               ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
        sub->setWordWrap(true);
        auto* texts = ui::vbox({title, ui::gap(2), sub});
        auto* head = ui::hbox({bar, ui::gap(10)});
        head->addLayout(texts, 1);
        m_body->addLayout(head);
    }
    if (m_error) {
        LoadErrorView::Options look;
        look.messageName = QStringLiteral("occupancyError");
        look.retryName = QStringLiteral("occupancyRetry");
        auto* failed = new LoadErrorView(*m_error, look);
        QPointer<OccupancyCalendarSection> self(this);
        connect(failed, &LoadErrorView::retryRequested, this, [self] {
            if (!self) return;
            QCoro::Task<void> load = self->_fetch(true);
            [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(load));
        });
        m_body->addWidget(failed);
        m_body->addStretch(1);
        return;
    }
    if (m_loading && !m_hasData) {
        auto* spinner = new KitSpinner(24, AppColors::primary());
        spinner->setObjectName(QStringLiteral("occupancyLoading"));
        m_body->addSpacing(px(30));
        m_body->addWidget(spinner, 0, Qt::AlignHCenter);
        m_body->addStretch(1);
        return;
    }
    QPointer<OccupancyCalendarSection> self(this);
    CalendarToolbarConfig config;
    config.view = m_view;
    config.periodLabel = _rangeLabel();
    // Changing the view rebuilds the section and removes the toolbar, which must not happen inside
    // the toolbar's own callback. The timer lets that callback return first, and `self` is tested
    // again when it fires.
    config.onViewChanged = [self](CalendarView v) {
        if (self) QTimer::singleShot(0, self, [self, v] { if (self) self->_setView(v); });
    };
    config.onPrevious = [self] {
        if (self) QTimer::singleShot(0, self, [self] { if (self) self->_shift(-1); });
    };
    config.onNext = [self] {
        if (self) QTimer::singleShot(0, self, [self] { if (self) self->_shift(1); });
    };
    m_toolbar = new CalendarToolbar(config);
    m_toolbar->setObjectName(QStringLiteral("occupancyToolbar"));
    m_body->addWidget(m_toolbar);
    if (QWidget* chips = buildChips()) m_body->addWidget(chips);
    // The hint explains selecting and editing cells, which need one chosen facility.
    if (m_selectedFacilityId) {
        QLabel* hint = ui::text(QStringLiteral("Tocca una cella per dettagli, chiusure e rimozione orari · un'ora vuota per aggiungere "
                                               "orari · la matita per foto e impostazioni · tasto destro: trascina per selezionare "
                                               "più fasce (Ctrl per aggiungere)"),
                                ui::TextStyle::of(12, 400, ClientColors::textTertiary()));
        hint->setWordWrap(true);
        hint->setObjectName(QStringLiteral("occupancyHint"));
        m_body->addWidget(hint);
    }
    m_gridHost = new QWidget();
    m_gridHost->setObjectName(QStringLiteral("occupancyGridHost"));
    auto* gridBox = new QVBoxLayout(m_gridHost);
    gridBox->setContentsMargins(0, 0, 0, 0);
    // With `flexGrid` the grid takes the section's spare height; otherwise it claims no share of
    // it.
    m_body->addWidget(m_gridHost, m_inputs.flexGrid ? 1 : 0);
    if (!m_inputs.flexGrid) m_body->addStretch(0);
    rebuildBody();
}

// Replaces the grid and its overlays under an unchanged toolbar. A spinner takes the grid's place
// while the data held does not fit what is asked for.
void OccupancyCalendarSection::rebuildBody() {
    if (!m_gridHost) return;
    auto* box = static_cast<QVBoxLayout*>(m_gridHost->layout());
    releaseFocusIn(m_gridHost);
    ui::clear(box);
    // The overlays are children of the host but not items of its layout, so clearing the layout
    // does not remove them.
    for (QWidget* overlay : {m_bar, m_addAvailability})
        if (overlay) ui::discard(overlay);
    m_bar = nullptr;
    m_addAvailability = nullptr;
    m_week = nullptr;
    m_month = nullptr;
    const QString shownKey = rangeKey(_visibleRange());
    const auto spinner = [box] {
        auto* s = new KitSpinner(22, AppColors::primary());
        s->setObjectName(QStringLiteral("occupancyRangeLoading"));
        box->addSpacing(px(24));
        box->addWidget(s, 0, Qt::AlignHCenter);
        box->addStretch(1);
    };
    // The data held covers another range, as happens after paging to one that is not cached. The
    // toolbar stays usable meanwhile, so the user can page on.
    if (m_dataKey != shownKey) return spinner();
    if (m_payload->facilities().isEmpty()) {
        QLabel* empty = ui::text(QStringLiteral("Nessuna struttura configurata"), ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
        empty->setObjectName(QStringLiteral("occupancyEmpty"));
        box->addSpacing(px(24));
        box->addWidget(empty, 0, Qt::AlignHCenter);
        box->addStretch(1);
        return;
    }
    // For an unknown facility `scopeOf` falls back to all of them, and the grid would show their
    // totals as if they were the chosen one's. The spinner stands in until the reload started by
    // `setInputs` arrives.
    if (m_selectedFacilityId && m_payload->facilityIndex(*m_selectedFacilityId) < 0) return spinner();
    QWidget* grid = m_view == CalendarView::week ? buildWeekGrid() : buildMonthGrid();
    box->addWidget(grid, 1);
    // The bar acts on cells of one facility, and cells exist in the week view alone.
    if (m_selectedFacilityId && m_view == CalendarView::week && !m_selectedCells.isEmpty()) m_bar = buildSelectionBar();
    if (_selectedFacilityWithoutHours()) {
        QPointer<OccupancyCalendarSection> self(this);
        auto* add = new AppActionButton(QStringLiteral("Aggiungi disponibilità"), [self] {
            if (self) QTimer::singleShot(0, self, [self] {
                if (self) runSectionTask(self->_showBulkAvailabilityDialog());
            });
        }, AppActionVariant::primary);
        add->setObjectName(QStringLiteral("occupancyAddAvailability"));
        m_addAvailability = add;
    }
    // Parented after the grid is added and then raised, so that they lie above it. Qt hides a
    // widget when its parent changes, hence the explicit `show`.
    for (QWidget* overlay : {m_bar, m_addAvailability})
        if (overlay) {
            overlay->setParent(m_gridHost);
            overlay->show();
            overlay->raise();
        }
    placeOverlays();
    // The host may not have its final size yet, so the overlays are placed once more after the
    // layout has run.
    QTimer::singleShot(0, this, [self = QPointer<OccupancyCalendarSection>(this)] {
        if (self) self->placeOverlays();
    });
}

void OccupancyCalendarSection::placeOverlays() {
    if (!m_gridHost) return;
    if (m_bar) {
        // As wide as its buttons need (four with "Riapri"), at most the grid's width.
        m_bar->adjustSize();
        // At a scale of 1, a bar that wants 520 px gets them in a host 600 wide, 284 in one 300
        // wide, and the minimum of 200 in one 180 wide.
        const int width = std::min(m_bar->sizeHint().width(), m_gridHost->width() - px(16));
        m_bar->resize(std::max(px(200), width), m_bar->sizeHint().height());
        m_bar->move(m_gridHost->width() - m_bar->width() - px(8), px(8));
        m_bar->raise();
    }
    if (m_addAvailability) {
        m_addAvailability->adjustSize();
        // Centred across, but vertically within the first 400 px at most, so that it stays near
        // the top of a tall grid. In a host 1200 high, a button of 40 sits at (400 - 40) / 2 =
        // 180.
        m_addAvailability->move((m_gridHost->width() - m_addAvailability->width()) / 2,
                                (std::min(m_gridHost->height(), px(400)) - m_addAvailability->height()) / 2);
        m_addAvailability->raise();
    }
}

// Builds the row of chips, "Tutte" first and then one per facility in payload order. With no
// facilities there is no row, and the caller has to expect null.
QWidget* OccupancyCalendarSection::buildChips() {
    const QList<fo::FacilityInfo>& facilities = m_payload->facilities();
    if (facilities.isEmpty()) return nullptr;
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("occupancyChips"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The chips' full height above the scroll bar.
    scroll->setFixedHeight(px(34 + 2) + scroll->horizontalScrollBar()->sizeHint().height());
    auto* content = new QWidget();
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(8));
    QPointer<OccupancyCalendarSection> self(this);
    // None when the live data does not mention the facility. A count or capacity that does not
    // read as a number becomes 0.
    const auto liveFor = [this](const QString& id) -> std::optional<std::pair<int, int>> {
        const auto it = m_inputs.facilityOccupancy.constFind(id);
        if (it == m_inputs.facilityOccupancy.constEnd()) return std::nullopt;
        return std::pair<int, int>(int(fo::integerOf(it->value(L("current"))).value_or(0)),
                                   int(fo::integerOf(it->value(L("capacity"))).value_or(0)));
    };
    QWidget* selectedChip = nullptr;
    // Stays empty until some facility has live data, so "Tutte" shows no badge rather than "0".
    // Facilities without a capacity add just their people: 3/20 and 5 without capacity give 8/20.
    std::optional<std::pair<int, int>> total;
    for (const fo::FacilityInfo& f : facilities)
        if (const auto live = liveFor(f.id)) {
            if (!total) total = std::pair<int, int>(0, 0);
            total->first += live->first;
            total->second += live->second;
        }
    row->addWidget(chipView(QStringLiteral("Tutte"), !m_selectedFacilityId, AppColors::primary(), total,
                            [self] {
                                if (self) QTimer::singleShot(0, self, [self] { if (self) self->selectFacility(std::nullopt); });
                            },
                            {}, QStringLiteral("occupancyChipAll")));
    for (const fo::FacilityInfo& f : facilities) {
        QString label = f.name;
        if (f.corsi) label += QStringLiteral("  \u00B7  Corsi");
        label = label.trimmed();
        // Copies for the callbacks, which can run after a new payload has replaced the one `f`
        // refers to.
        const QString id = f.id;
        const QJsonObject record = f.record;
        std::function<void()> edit;
        if (m_inputs.onEditFacility) {
            const auto onEdit = m_inputs.onEditFacility;
            edit = [onEdit, record] { onEdit(record); };
        }
        QWidget* chip = chipView(label, m_selectedFacilityId == id, fo::facilityAccentColor(id), liveFor(id),
                                 [self, id] {
                                     if (self) QTimer::singleShot(0, self, [self, id] { if (self) self->selectFacility(id); });
                                 },
                                 edit, QStringLiteral("occupancyChip-") + id);
        if (m_selectedFacilityId == id) selectedChip = chip;
        row->addWidget(chip);
    }
    row->addStretch(1);
    scroll->setWidget(content);
    ui::clearScrollArea(scroll);
    // The chosen facility's chip stays in view (the row is built again on
    // each choice, from its start).
    if (selectedChip) {
        QPointer<QScrollArea> area(scroll);
        QPointer<QWidget> chip(selectedChip);
        // Once the row is laid out (its scroll range known), and after a resize.
        QObject::connect(scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, selectedChip, [area, chip] {
            if (area && chip) area->ensureWidgetVisible(chip, px(24), 0);
        });
    }
    return scroll;
}

// Turns the seven days from the anchor into grid events and wires the taps. Days missing from the
// cache are computed here on the UI thread.
QWidget* OccupancyCalendarSection::buildWeekGrid() {
    // The rows shown follow from the gym's opening hours together with the hours in which
    // something happens, so that activity outside opening hours counts too.
    const std::optional<GymWeek> gymHours = parseGymHours(m_payload->raw().value(L("gym_opening_hours")));
    QList<fo::DayAgg> days;
    for (int i = 0; i < 7; ++i) days.append(_dayFor(m_anchor.addDays(i)));
    fo::WeekCells cells = fo::weekCells(m_anchor, days, m_selectedFacilityId.has_value());
    QList<AgendaEvent> spans;
    for (const auto& [a, b] : cells.minutePairs) spans.append({a, b});
    const HourSpan hours = agendaHourRange(gymHours, spans);
    m_eventCells.clear();
    // Recorded before the events are moved into the configuration, after which `cells.events` can
    // no longer be read.
    for (const CalendarPlacedEvent& e : cells.events) m_eventCells.insert(e.id, {e.date, e.startMinute / 60});

    WeekGridConfig config;
    config.weekStart = m_anchor;
    config.events = std::move(cells.events);
    config.startHour = hours.first;
    config.endHour = hours.last;
    config.hourHeight = 56;
    config.labelScale = 1.1;
    // There is at most one event per day and hour, so no two ever need to share a column's width.
    config.overlapLayout = false;
    // The grid is new on each rebuild, so the selection is handed to it again.
    config.selectedCells = QSet<QString>(m_selectedCells.begin(), m_selectedCells.end());
    if (m_inputs.flexGrid) config.viewportHeight = WeekGridConfig::kUnbounded;
    QPointer<OccupancyCalendarSection> self(this);
    config.eventView.paint = [](QPainter& p, const QRectF& box, const CalendarPlacedEvent& e) {
        paintOccupancyPill(p, box, e);
    };
    // Without a chosen facility the grid gets no selection callback, since a cell would then stand
    // for several facilities.
    if (m_selectedFacilityId)
        config.onCellsSelected = [self](const QSet<QString>& keys, bool additive) {
            if (self) self->_onMarquee(keys, additive);
        };
    config.onEmptyTap = [self](const QDate& day, int minute) {
        if (self) QTimer::singleShot(0, self, [self, day, minute] { if (self) self->onGridTap(day, minute); });
    };
    // A tap on a filled cell takes the same path as one on an empty spot, with the event's start
    // as its minute.
    config.eventView.onTap = [self](const CalendarPlacedEvent& e) {
        if (self) QTimer::singleShot(0, self, [self, e] { if (self) self->onGridTap(e.date, e.startMinute); });
    };
    m_week = new WeekCalendarGrid(config);
    m_week->setObjectName(QStringLiteral("occupancyWeek"));
    return m_week;
}

// Gives each day of the visible range a dot in its colour, or none when nothing happens that day.
// The range includes both end dates.
QWidget* OccupancyCalendarSection::buildMonthGrid() {
    const auto [first, last] = _visibleRange();
    QList<CalendarCellEvent> dots;
    for (QDate d = first; d <= last; d = d.addDays(1))
        if (const std::optional<QColor> colour = fo::monthDotColor(_dayFor(d))) dots.append({fo::dayIso(d), d, *colour});
    QPointer<OccupancyCalendarSection> self(this);
    // The anchor may be any day of the month, so the grid is given the first.
    m_month = new MonthCalendarGrid(QDate(m_anchor.year(), m_anchor.month(), 1), dots, [self](const QDate& day) {
        if (!self) return;
        QTimer::singleShot(0, self, [self, day] {
            if (!self) return;
            // Opens the tapped day's week. `_setView` would derive the Monday from the old anchor,
            // so view and anchor are set here together before one fetch; a tapped Sunday goes back
            // 1 - 7 = -6 days.
            self->m_view = CalendarView::week;
            self->m_anchor = day.addDays(1 - day.dayOfWeek());
            self->m_selectedCells.clear();
            QCoro::Task<void> load = self->_fetch(false);
            [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(load));
        });
    });
    m_month->setObjectName(QStringLiteral("occupancyMonth"));
    // With `flexGrid` the height is set from outside, so the month goes into a scroll area of its
    // own; otherwise it is returned bare.
    if (!m_inputs.flexGrid) return m_month;
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_month);
    ui::clearScrollArea(scroll);
    return scroll;
}
