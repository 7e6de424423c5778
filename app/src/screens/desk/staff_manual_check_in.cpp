/*
 * Runs the manual check-in sheet: it loads members and today's day passes, splits them into
 * waiting and entered rows, and checks a waiting member in on request. _load fills the lists,
 * _moveToCheckedIn shifts one row between them, and rebuild or rebuildBody draws them again, so a
 * change of the lists, the tab or the query has to end in one of those two. The watched check-in
 * figure feeds only the line under the tabs. The turnstile panel works apart from the lists. _load
 * and _checkIn test a QPointer after each co_await, since the sheet may be closed while the
 * service answers.
 */
#include "screens/desk/staff_manual_check_in.h"
#include "utils/api_error_text.h"

#include "screens/desk/staff_check_in_list.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "models/desk_member.h"
#include "providers/staff_data_providers.h"
#include "services/staff_service.h"
#include "utils/person_labels.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/network_image.h"
#include "widgets/search_field.h"
#include "widgets/tinted_box.h"
#include "widgets/desk/turnstile_open_panel.h"
#include "utils/name_order.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr qint64 kCheckInTurnstileOutcomeMs = 6000;

// Empty for a row without an id; _checkIn turns such a row away.
QString checkInRowId(const QJsonObject& row) { return desk_member::id(row).value_or(QString()); }

}  // namespace

// callerContext is the widget behind the sheet, where the confirmation of a check-in is shown. It
// is held weakly and may be gone by then. close may be empty.
ManualCheckInSheet::ManualCheckInSheet(core::ProviderContainer& container, QWidget* callerContext,
                                       std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_container(container), m_caller(callerContext), m_close(std::move(close)) {
    setObjectName(QStringLiteral("manualCheckInSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppModuleBar(QStringLiteral("Check-in manuale"), QString(), {}, [this] {
        if (m_close) m_close();
    });
    column->addWidget(bar);

    // The turnstiles, from the first moment, whatever the lists say.
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    // Both callbacks hold their own copy of the shared pointer, so the service stays alive for as
    // long as the panel can call it.
    m_turnstiles = new TurnstileOpenPanel([service]() { return service->getTurnstiles(); },
                                          [service](QString deviceId) { return service->openTurnstile(deviceId); },
                                          kCheckInTurnstileOutcomeMs);
    bindTurnstileOpenRight(m_turnstiles, m_container);
    auto* turnstileHolder = new QWidget();
    auto* turnstileColumn = new QVBoxLayout(turnstileHolder);
    turnstileColumn->setContentsMargins(px(20), px(12), px(20), px(4));
    turnstileColumn->addWidget(m_turnstiles);
    turnstileColumn->addStretch();
    m_turnstileArea = new QScrollArea();
    m_turnstileArea->setObjectName(QStringLiteral("checkInTurnstileArea"));
    m_turnstileArea->setWidgetResizable(true);
    m_turnstileArea->setFrameShape(QFrame::NoFrame);
    m_turnstileArea->setAutoFillBackground(false);
    // The viewport is a widget of its own with its own fill; both have to be off for the sheet's
    // surface to show through.
    m_turnstileArea->viewport()->setAutoFillBackground(false);
    m_turnstileArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_turnstileArea->setWidget(turnstileHolder);
    turnstileHolder->setAutoFillBackground(false);  // setWidget turns it on
    // Stays hidden until the panel reports at least one device, so a gym without turnstiles sees
    // no empty strip.
    m_turnstileArea->hide();
    column->addWidget(m_turnstileArea);
    connect(m_turnstiles, &TurnstileOpenPanel::changed, this, [this] {
        m_turnstileArea->setVisible(!m_turnstiles->devices().isEmpty());
        // At the panel's width: wrapped outcome lines would count too tall in the size hint.
        const int panelWidth = m_turnstiles->width();
        const int panelHeight = panelWidth > 0 && m_turnstiles->hasHeightForWidth() ? m_turnstiles->heightForWidth(panelWidth)
                                                                                   : m_turnstiles->sizeHint().height();
        const int wanted = panelHeight + px(16);
        const int windowHeight = window() ? window()->height() : 800;
        // The panel may take 35% of nine tenths of the window: with a height of 1000 the cap is
        // 315, so a panel that wants 400 gets 315 and scrolls. The rest is left to the member
        // list.
        const int cap = std::clamp(int(0.9 * windowHeight * 0.35), px(60), int(0.9 * windowHeight));
        m_turnstileArea->setFixedHeight(std::min(wanted, cap));
    });
    // Started after the connection above, so the first change report already finds its listener.
    m_turnstiles->start();

    m_tabsHost = new QWidget();
    m_tabsHost->setObjectName(QStringLiteral("checkInTabsHost"));
    auto* tabsColumn = new QVBoxLayout(m_tabsHost);
    tabsColumn->setContentsMargins(px(20), px(8), px(20), px(8));
    tabsColumn->setSpacing(px(10));
    // Created once and put back into the layout by each rebuild, so the typed text survives when
    // the tabs are replaced.
    m_search = new AppSearchField(QString::fromUtf8("Cerca cliente…"), [this](const QString& text) { setQuery(text); });
    m_search->setObjectName(QStringLiteral("checkInSearch"));
    m_tabsHost->hide();
    column->addWidget(m_tabsHost);

    m_body = new QScrollArea();
    m_body->setObjectName(QStringLiteral("checkInBody"));
    m_body->setWidgetResizable(true);
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setAutoFillBackground(false);
    m_body->viewport()->setAutoFillBackground(false);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new CheckInList();
    QPointer<ManualCheckInSheet> self(this);
    m_list->onCheckIn = [self](const QJsonObject& row) {
        if (self) self->_checkIn(row);
    };
    // Two pages: the scroll area for spinner, error and empty states, and the list for rows.
    // rebuildBody picks which one is in front.
    m_bodyStack = new QStackedWidget();
    m_bodyStack->setObjectName(QStringLiteral("checkInBodyStack"));
    m_bodyStack->addWidget(m_body);
    m_bodyStack->addWidget(m_list);
    column->addWidget(m_bodyStack, 1);
    rebuild();
    // Not awaited: a QCoro task starts at once, runs to its first suspension and finishes later by
    // itself.
    _load();
    // The desk's figure, watched: a check-in here or at the door changes it.
    m_container.watch(staffCheckinsProvider, this, [this](const auto& checkins) {
        // While the figure is loading or has failed without a value, the last known one stays in
        // use.
        if (!checkins.hasValue()) return;
        const QString before = enteredSplitText();
        m_deskCheckins = checkins.value();
        // Compares the finished text, not the data, so the tabs are only rebuilt when the visible
        // line would change.
        if (holdsData() && enteredSplitText() != before) rebuild();
    });
}

ManualCheckInSheet::~ManualCheckInSheet() = default;

// Used with stable sorts throughout, so people with equal names keep the order they had.
bool ManualCheckInSheet::_byName(const QJsonObject& a, const QJsonObject& b) {
    return name_order::before(json::textOf(a.value(QLatin1StringView("name"))), json::textOf(b.value(QLatin1StringView("name"))));
}

// Turns today's pass entries into rows shaped like members. A person who is also in the member
// list is skipped, since they already have a row there: with member 7 loaded, an entry with
// member_id 7 is dropped, while one with a null or unknown member_id is kept.
QList<QJsonObject> ManualCheckInSheet::dayPassRows(const QList<QJsonObject>& members, const QList<QJsonObject>& entries) {
    QSet<QString> memberIds;
    for (const QJsonObject& m : members) memberIds.insert(json::textOf(m.value(QLatin1StringView("id"))));
    QList<QJsonObject> rows;
    for (const QJsonObject& e : entries) {
        const QJsonValue memberId = e.value(QLatin1StringView("member_id"));
        if (!(memberId.isUndefined() || memberId.isNull()) && memberIds.contains(json::textOf(memberId))) continue;
        QJsonObject row;
        // The prefix keeps passes and members apart in the maps keyed by id: pass 12 becomes
        // "day:12" and cannot be taken for member 12.
        row.insert(QStringLiteral("id"), QString(QStringLiteral("day:") + json::textOf(e.value(QLatin1StringView("day_pass_id")))));
        row.insert(QStringLiteral("name"), e.value(QLatin1StringView("member_name")));
        row.insert(QStringLiteral("profile_picture"), e.value(QLatin1StringView("profile_picture")));
        row.insert(QStringLiteral("day_pass"), true);
        row.insert(QStringLiteral("day_pass_option"), e.value(QLatin1StringView("day_pass_option")));
        rows.append(row);
    }
    std::stable_sort(rows.begin(), rows.end(), _byName);
    return rows;
}

// Merged on demand because the two lists are counted separately elsewhere. Members are put first,
// so of two equal names the member comes before the pass.
QList<QJsonObject> ManualCheckInSheet::_inToday() const {
    QList<QJsonObject> rows = m_checkedIn + m_dayPasses;
    std::stable_sort(rows.begin(), rows.end(), _byName);
    return rows;
}

// True only after a successful load with at least one row. A load that returned nobody counts as
// no data: the tabs and the search stay hidden and the body shows its empty state.
bool ManualCheckInSheet::holdsData() const {
    return !m_loading && !m_loadError && (!m_notCheckedIn.isEmpty() || !m_checkedIn.isEmpty() || !m_dayPasses.isEmpty());
}

// The stored text is only a shortcut; a row that is not in the map has its text made on the spot,
// with the same result.
QString ManualCheckInSheet::searchTextOf(const QJsonObject& row) const {
    if (const auto it = m_searchTexts.constFind(checkInRowId(row)); it != m_searchTexts.constEnd()) return *it;
    return sheetSearchText(row);
}

// The line breaks keep a match inside one field: with name "Anna" and email "rossi@...", a search
// for "annarossi" finds nothing.
QString ManualCheckInSheet::sheetSearchText(const QJsonObject& row) {
    // The fields of desk_member::matchesSheetSearch, lower-cased, one a line (a search is one line).
    return (json::textOf(row.value(QLatin1StringView("name"))) + QLatin1Char('\n') +
            json::textOf(row.value(QLatin1StringView("email"))) + QLatin1Char('\n') +
            json::textOf(row.value(QLatin1StringView("username"))))
        .toLower();
}

QList<QJsonObject> ManualCheckInSheet::shownRows() const {
    const QList<QJsonObject> tab = m_showCheckedIn ? _inToday() : m_notCheckedIn;
    // Trimmed and lower-cased to match the stored texts: " Ros " searches for "ros". A query of
    // blanks alone shows the whole tab.
    const QString needle = m_query.trimmed().toLower();
    if (needle.isEmpty()) return tab;
    // The rule of desk_member::matchesSheetSearch over the texts made once per load.
    QList<QJsonObject> out;
    for (const QJsonObject& r : tab)
        if (searchTextOf(r).contains(needle)) out.append(r);
    return out;
}

// Also serves as the retry. The two requests fail differently: without the passes the sheet simply
// has no day-pass rows, without the members it shows the error view.
QCoro::Task<void> ManualCheckInSheet::_load() {
    QPointer<ManualCheckInSheet> self(this);
    m_loading = true;
    m_loadError.reset();
    // Shows the spinner and hides the tabs before anything is awaited.
    rebuild();
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    // Both requests are started before either is awaited, so they run side by side and the wait is
    // about that of the slower one.
    QCoro::Task<QList<QJsonObject>> membersTask = service->getMembers();
    QCoro::Task<QList<QJsonObject>> passesTask = service->getDayPassesToday();
    QList<QJsonObject> passes;
    try {
        passes = co_await std::move(passesTask);
    } catch (...) {
        passes.clear();  // no day-pass rows; nothing is reported
    }
    if (!self) co_return;
    QList<QJsonObject> members;
    try {
        members = co_await std::move(membersTask);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self) co_return;
        core::logLine(QStringLiteral("[DESK] Manual check-in: members could not be read"));
        // The lists keep what they held before. They are not shown, because holdsData is false and
        // the body takes its error branch as long as m_loadError is set.
        m_loadError = loadFailureText(failure, QStringLiteral("Impossibile caricare i clienti"));
        m_loading = false;
        rebuild();
        co_return;
    }
    if (!self) co_return;
    // From here to the rebuild nothing suspends, so no other callback can see lists that are only
    // partly replaced.
    QList<QJsonObject> notIn, in;
    for (const QJsonObject& m : members) (desk_member::checkedInToday(m) ? in : notIn).append(m);
    std::stable_sort(notIn.begin(), notIn.end(), _byName);
    std::stable_sort(in.begin(), in.end(), _byName);
    m_notCheckedIn = notIn;
    m_checkedIn = in;
    // Needs the loaded members to leave out people who are already listed, which is why the passes
    // wait for them.
    m_dayPasses = dayPassRows(members, passes);
    m_searchTexts.clear();
    m_searchTexts.reserve(members.size() + m_dayPasses.size());
    // One map serves all three lists, since the "day:" prefix keeps their ids distinct.
    for (const QList<QJsonObject>* list : {&m_notCheckedIn, &m_checkedIn, &m_dayPasses})
        for (const QJsonObject& r : *list) m_searchTexts.insert(checkInRowId(r), sheetSearchText(r));
    m_loading = false;
    rebuild();
}

// The row is taken by value: the coroutine keeps its own copy for the confirmation text, whatever
// happens to the list's row while the request runs.
QCoro::Task<void> ManualCheckInSheet::_checkIn(QJsonObject row) {
    const std::optional<QString> rowId = desk_member::id(row);
    // An id already pending is ignored, so a second tap during the request does not send a second
    // check-in.
    if (!rowId || m_pendingIds.contains(*rowId)) co_return;
    const QString id = *rowId;
    QPointer<ManualCheckInSheet> self(this);
    m_pendingIds.insert(id);
    m_list->setPending(m_pendingIds);
    // The local copy keeps the service alive across the await even if the sheet is destroyed
    // meanwhile.
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    std::optional<int> refusedStatus;
    bool failed = false;
    try {
        co_await service->checkIn(id);
    } catch (const http::HttpError& e) {
        failed = true;
        // Kept for after the try block, where the sheet is first checked to be still there.
        // Failures that are not HTTP errors leave it empty.
        refusedStatus = e.statusCode();
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    m_pendingIds.remove(id);
    if (failed) {
        // An empty optional does not equal 400, so a network failure goes on to the error toast.
        if (refusedStatus == 400) {
            _moveToCheckedIn(id);  // already in: no message, no reload
            co_return;
        }
        // Only this path has to tell the list itself; the other two end in rebuild, which sets the
        // pending ids again.
        m_list->setPending(m_pendingIds);
        showAppToast(this, QStringLiteral("Check-in non riuscito, riprova"), ToastOptions::errorIf(true));
        co_return;
    }
    // The row is moved locally, so the sheet changes at once without loading its members again.
    // The invalidations below are for the watchers of those providers, among them this sheet's own
    // line with the desk's figure.
    _moveToCheckedIn(id);
    m_container.invalidate(staffCheckinsProvider);
    m_container.invalidate(staffMembersProvider);
    // With the widget behind the sheet gone there is nowhere to show the confirmation; the
    // check-in itself is already done.
    if (!m_caller) co_return;
    const QString done = desk_member::nameOr(row, QStringLiteral("Cliente")) + QString::fromUtf8(" · check-in effettuato");
    // An expired plan or a certificate not verified is said with the confirmation.
    const QStringList cautions = desk_member::checkInCautions(row);
    if (cautions.isEmpty()) showAppToast(m_caller, done);
    else showAppToast(m_caller, done + QStringLiteral(" — attenzione: ") + cautions.join(QStringLiteral(", ")), ToastOptions::notice());
}

// If the id is no longer waiting, for instance because its row was moved before, nothing moves but
// the sheet is still redrawn. The stored search text stays valid, as it is found by id and not by
// list.
void ManualCheckInSheet::_moveToCheckedIn(const QString& id) {
    for (int i = 0; i < m_notCheckedIn.size(); ++i) {
        if (checkInRowId(m_notCheckedIn[i]) != id) continue;
        // takeAt shortens the list being walked, so the loop has to end right after it.
        m_checkedIn.append(m_notCheckedIn.takeAt(i));
        std::stable_sort(m_checkedIn.begin(), m_checkedIn.end(), _byName);
        break;
    }
    rebuild();
}

void ManualCheckInSheet::setShowCheckedIn(bool checkedIn) {
    if (m_showCheckedIn == checkedIn) return;
    // An empty entered tab cannot be opened, the same rule by which buildTabs leaves it without a
    // tap.
    if (checkedIn && m_checkedIn.size() + m_dayPasses.size() == 0) return;
    m_showCheckedIn = checkedIn;
    rebuild();
}

void ManualCheckInSheet::setQuery(const QString& query) {
    if (m_query == query) return;
    m_query = query;
    // Only the body is redrawn. A full rebuild would clear the layout around the search field on
    // each keystroke.
    rebuildBody();
}

void ManualCheckInSheet::rebuild() {
    const bool data = holdsData();
    m_tabsHost->setVisible(data);
    auto* column = static_cast<QVBoxLayout*>(m_tabsHost->layout());
    // The search field is passed along to be spared by the clearing, because the same widget is
    // added again below the new tabs.
    ui::clear(column, m_search);
    if (data) {
        column->addWidget(buildTabs());
        column->addWidget(m_search);
    }
    // A reload or an error starts afresh, so the height reached with the earlier rows does not
    // hold the next ones.
    if (!data) m_rememberedBodyHeight = 0;
    rebuildBody();
}

// Returns an empty text when there is nothing to explain: no day passes, and a desk figure that is
// unknown or equals the entered members. With 5 members entered, 1 pass, a desk figure of 7, one
// member who came twice and one guest, it says 5 members and 1 pass, then 7 check-ins, of which 1
// repeated and 1 not in the list.
QString ManualCheckInSheet::enteredSplitText() const {
    const int members = int(m_checkedIn.size());
    const int passes = int(m_dayPasses.size());
    // The desk's "Check-in" figure is the backend's count of today's
    // entrances: a member who came in twice is there twice, a person the
    // member list does not hold (a guest) once, and the day passes are not
    // its entrances. Where it differs from the members listed here, the line
    // says by how much and why, as far as today's list of check-ins tells.
    std::optional<int> desk;
    int repeated = 0;
    int notListed = 0;
    if (m_deskCheckins) {
        desk = int(json::intOr(*m_deskCheckins, QLatin1StringView("count"), 0));
        // Takes the waiting members too: someone who checked in at the door after this sheet was
        // loaded still waits here, but is not a stranger to the list.
        QSet<QString> listedIds;
        for (const QList<QJsonObject>* list : {&m_notCheckedIn, &m_checkedIn})
            for (const QJsonObject& m : *list) listedIds.insert(checkInRowId(m));
        QSet<QString> seen;
        for (const QJsonValue& v : m_deskCheckins->value(QLatin1StringView("recent")).toArray()) {
            const QString id = json::textOf(v.toObject().value(QLatin1StringView("member_id")));
            // Entries without a member id can be neither matched nor recognised as repeats, so
            // they are left out of both counts.
            if (id.isEmpty()) continue;
            // The repeat is tested first, so a person outside the list counts once as not listed
            // and after that as repeated: three entries of one guest give 1 and 2.
            if (seen.contains(id)) ++repeated;
            else if (!listedIds.contains(id)) ++notListed;
            seen.insert(id);
        }
    }
    const bool differs = desk && *desk != members;
    if (passes == 0 && !differs) return {};
    const auto counted = [](int n, const char* one, const char* many) {
        return n == 1 ? QString::fromUtf8(one) : QString::fromUtf8(many).arg(n);
    };
    QString text = QStringLiteral("Entrati oggi: ") + counted(members, "1 iscritto con check-in", "%1 iscritti con check-in");
    if (passes > 0) text += QStringLiteral(" e ") + counted(passes, "1 ingresso giornaliero", "%1 ingressi giornalieri");
    text += QLatin1Char('.');
    if (!differs) return text;
    text += QStringLiteral("\nCheck-in registrati oggi: ") + QString::number(*desk);
    // Holds only the reasons found in the recent entries. With none, the sentence ends after the
    // figure.
    QStringList parts;
    if (repeated > 0) parts << counted(repeated, "1 ingresso ripetuto", "%1 ingressi ripetuti");
    if (notListed > 0) parts << counted(notListed, "1 di una persona non in elenco", "%1 di persone non in elenco");
    if (!parts.isEmpty()) text += QStringLiteral(", di cui ") + parts.join(QStringLiteral(" e "));
    return text + QLatin1Char('.');
}

// Builds a new widget from the current counts each time; nothing in it is updated in place. The
// line from enteredSplitText is added under the tabs only when it is not empty.
QWidget* ManualCheckInSheet::buildTabs() {
    auto* tabs = new QWidget();
    tabs->setObjectName(QStringLiteral("checkInTabs"));
    auto* outer = new QVBoxLayout(tabs);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    const int inCount = int(m_checkedIn.size() + m_dayPasses.size());
    // selected and tappable are separate because a tab can be neither: with nobody entered yet,
    // the second tab is drawn in the faintest ink and takes no tap. The selected tab is never
    // tappable.
    struct TabSpec {
        const char* key;
        QString label;
        int count;
        bool selected;
        bool tappable;
        bool checkedIn;
    } specs[] = {{"checkInTabWaiting", QStringLiteral("Da far entrare"), int(m_notCheckedIn.size()), !m_showCheckedIn,
                  m_showCheckedIn, false},
                 {"checkInTabEntered", QStringLiteral("Entrati oggi"), inCount, m_showCheckedIn,
                  !m_showCheckedIn && inCount >= 1, true}};
    for (const TabSpec& spec : specs) {
        auto* tab = new TintedBox({.fill = Qt::transparent, .border = Qt::transparent, .borderWidth = 0, .radius = 0});
        tab->setObjectName(QLatin1String(spec.key));
        tab->setProperty("selected", spec.selected);
        tab->setProperty("tappable", spec.tappable);
        auto* column = new QVBoxLayout(tab);
        column->setContentsMargins(0, px(8), 0, 0);
        column->setSpacing(px(8));
        const QColor ink = spec.selected ? AppColors::primary() : spec.tappable ? ClientColors::fg(0.55) : ClientColors::fg(0.28);
        auto* line = new QHBoxLayout();
        line->setSpacing(px(6));
        line->addStretch();
        line->addWidget(ui::text(spec.label, ui::TextStyle::of(13.5, spec.selected ? 700 : 500, ink)));
        QLabel* count = ui::text(QString::number(spec.count), ui::TextStyle::of(13.5, 800, ink));
        count->setObjectName(QStringLiteral("checkInTabCount"));
        line->addWidget(count);
        line->addStretch();
        column->addLayout(line);
        auto* underline = new QWidget();
        underline->setFixedHeight(px(2));
        underline->setAutoFillBackground(true);
        QPalette pal = underline->palette();
        // The other tab keeps a transparent line of the same height, so both labels stay level
        // when the selection changes.
        pal.setColor(QPalette::Window, spec.selected ? AppColors::primary() : QColor(Qt::transparent));
        underline->setPalette(pal);
        column->addWidget(underline);
        if (spec.tappable) {
            // Copied out because spec refers to an array that is gone once this method returns,
            // while the tap comes later.
            const bool target = spec.checkedIn;
            QPointer<ManualCheckInSheet> self(this);
            tab->setOnTap([self, target] {
                // After the tap: the tabs are rebuilt, the pressed one with them.
                QTimer::singleShot(0, self, [self, target] {
                    if (self) self->setShowCheckedIn(target);
                });
            });
            tab->setCursor(Qt::PointingHandCursor);
        }
        row->addWidget(tab, 1);
    }
    outer->addLayout(row);
    outer->addWidget(ui::hairline());
    const QString splitText = enteredSplitText();
    if (!splitText.isEmpty()) {
        QLabel* split = ui::text(splitText, ui::TextStyle::of(12, 500, record_kit::mutedText()));
        split->setObjectName(QStringLiteral("checkInEnteredSplit"));
        split->setAlignment(Qt::AlignCenter);
        split->setWordWrap(true);
        split->setContentsMargins(0, px(6), 0, px(2));
        outer->addWidget(split);
    }
    return tabs;
}

// Draws exactly one state, tested in this order: loading, error, empty tab, search without a
// result, rows. The first four fill a new content widget; rows go to the list, and the content
// widget stays empty.
void ManualCheckInSheet::rebuildBody() {
    bool showList = false;
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("checkInBodyContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, px(4), 0, px(16));
    column->setSpacing(0);
    // The size also picks the colour: the title at 15 gets the primary text colour, the lines at
    // 12.5 and 13.5 the muted one.
    const auto centredLine = [&](const QString& text, double size, int weight, const QString& name) {
        QLabel* l = record_kit::label(text, size, weight, size > 14 ? ClientColors::textPrimary() : record_kit::mutedText(), false, content);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        column->addWidget(l);
    };
    if (m_loading) {
        column->addStretch();
        column->addWidget(new KitSpinner(28, AppColors::primary(), 3), 0, Qt::AlignCenter);
        column->addStretch();
    } else if (m_loadError) {
        LoadErrorView::Options look;
        look.messageName = QStringLiteral("checkInError");
        look.retryName = QStringLiteral("checkInRetry");
        auto* failed = new LoadErrorView(*m_loadError, look, content);
        QPointer<ManualCheckInSheet> self(this);
        connect(failed, &LoadErrorView::retryRequested, this, [self] {
            if (self) self->_load();
        });
        column->addWidget(failed, 1);
    } else {
        // Looks at the unfiltered tab first, so "everyone is in" is not confused with a search
        // that matches nobody.
        const QList<QJsonObject> tab = m_showCheckedIn ? _inToday() : m_notCheckedIn;
        if (tab.isEmpty()) {
            column->addStretch();
            column->addWidget(new AppGlyphIcon(m_showCheckedIn ? AppIcons::users : AppIcons::tickCircle, 40, AppColors::primary(), content), 0,
                              Qt::AlignCenter);
            column->addSpacing(px(10));
            centredLine(m_showCheckedIn ? QStringLiteral("Ancora nessuno") : QStringLiteral("Sono entrati tutti"), 15, 700,
                        QStringLiteral("checkInEmptyTitle"));
            column->addSpacing(px(4));
            centredLine(m_showCheckedIn ? QStringLiteral("Nessun cliente ha ancora fatto il check-in oggi.")
                                        : QStringLiteral("Nessun cliente in attesa di check-in oggi."),
                        12.5, 400, QStringLiteral("checkInEmptyText"));
            column->addStretch();
        } else {
            QList<QJsonObject> rows = shownRows();
            if (rows.isEmpty()) {
                column->addSpacing(px(24));
                centredLine(QStringLiteral("Nessun risultato"), 13.5, 500, QStringLiteral("checkInNoResults"));
                column->addStretch();
            } else {
                // The rows are painted by the list; the state page stays empty behind it.
                showList = true;
                m_list->setRows(std::move(rows), m_showCheckedIn, m_pendingIds);
            }
        }
    }
    ui::clearScrollArea(m_body);
    m_body->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turns it on
    // Empties the list while a state page is in front, so it keeps no outdated rows or pending
    // marks behind it.
    if (!showList) m_list->setRows({}, m_showCheckedIn, {});
    m_bodyStack->setCurrentWidget(showList ? static_cast<QWidget*>(m_list) : m_body);
    if (holdsData()) {
        // Holds the body at the greatest height seen, so that a search leaving two rows does not
        // make the sheet shrink under the user's hands.
        m_bodyStack->setMinimumHeight(m_rememberedBodyHeight);
        QPointer<ManualCheckInSheet> self(this);
        // Measured one turn later, when the layout has had a chance to give the stack its new
        // height.
        QTimer::singleShot(0, this, [self] {
            if (self) self->rememberBodyHeight();
        });
    } else {
        // Spinner and error have no floor, so the body can shrink again.
        m_bodyStack->setMinimumHeight(0);
    }
}

// The height only grows: after 480 has been seen, a later 300 leaves the minimum at 480. The data
// is checked again because a reload may have begun before the timer fired.
void ManualCheckInSheet::rememberBodyHeight() {
    if (!holdsData()) return;
    if (m_bodyStack->height() > m_rememberedBodyHeight) {
        m_rememberedBodyHeight = m_bodyStack->height();
        m_bodyStack->setMinimumHeight(m_rememberedBodyHeight);
    }
}

QSize ManualCheckInSheet::sizeHint() const { return QSize(px(520), px(760)); }

// Finishes when the sheet has closed. The sheet's result is dropped, since check-ins take effect
// as they are made and there is nothing to confirm at the end.
QCoro::Task<void> showManualCheckInSheet(QWidget* context, core::ProviderContainer& container) {
    core::ProviderContainer* c = &container;
    QPointer<QWidget> caller(context);
    // The container is captured by address and must outlive the sheet. The caller is held weakly,
    // and the route is copied into the close callback so that the bar's button can dismiss the
    // sheet later.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, caller](const DialogRoute<bool>& route) -> QWidget* {
        return new ManualCheckInSheet(*c, caller, [route] { route.dismiss(); });
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    options.useSafeArea = true;
    options.desktopMaxWidth = 520;
    options.shapeRadius = 24;
    options.extent = SheetExtent{0.9, 0.5, 0.9};
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    co_await std::move(sheet);
}
