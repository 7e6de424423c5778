/*
 * Turns the CRM rows the screen holds into the sorted, filtered and worded lists of two tabs. The
 * work is split in two: setInput() ranks and sorts a new input once into m_sorted, on the
 * background pool when the input is large, and refresh() then filters those ordered rows by search
 * text and expiry window and hands them to the panel. A keystroke therefore runs refresh() without
 * sorting again. m_in and m_sorted describe the same input and have to be replaced together before
 * refresh() reads them. The display-row functions do both steps in one call, and the row-look
 * functions word a single row from its JSON.
 */
#include "screens/owner/crm/owner_crm_lists.h"

#include "config/app_colors.h"
#include "core/background_pool.h"
#include "core/json.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "utils/name_order.h"
#include "utils/number_text.h"

#include <QFutureWatcher>
#include <QJsonValue>
#include <QPointer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>
#include <limits>

namespace crm_lists {

namespace {

// A whole number of the row, truncated and kept within ±INT_MAX (its negation always fits).
std::optional<int> listNumber(const QJsonObject& row, const char* key) {
    const QJsonValue v = row.value(QLatin1String(key));
    // A number sent as text, such as "12", counts as absent, just like null or a missing key.
    // Callers can so tell "no value" from a real 0.
    if (!v.isDouble()) return std::nullopt;
    constexpr int kMost = std::numeric_limits<int>::max();
    return json::clampToInt(v.toDouble(), -kMost, kMost);
}

// For places where absent and 0 may read the same; where they must differ, listNumber() is asked
// directly.
int listInt(const QJsonObject& row, const char* key) { return listNumber(row, key).value_or(0); }

// Smaller ranks come first. Ranks 0 and 1 mean more than a position: listSortsBefore() and
// clientOrder() look at the days for these two alone, so renumbering them changes which rows sort
// by urgency. An unknown or empty status gets 4, after "new" and before the guests.
int clientRank(const QString& status) {
    if (status == QLatin1String("churning")) return 0;
    if (status == QLatin1String("at_risk")) return 1;
    if (status == QLatin1String("active")) return 2;
    if (status == QLatin1String("new")) return 3;
    if (status == QLatin1String("guest")) return 5;
    if (status == QLatin1String("day")) return 6;
    return 4;
}

// As with the client ranks, 0 and 1 are the ones whose tie is compared. An unknown or empty bucket
// goes last with 5.
int bucketRank(const QString& bucket) {
    if (bucket == QLatin1String("expiring")) return 0;
    if (bucket == QLatin1String("expired")) return 1;
    if (bucket == QLatin1String("annual")) return 2;
    if (bucket == QLatin1String("semester")) return 3;
    if (bucket == QLatin1String("trimester")) return 4;
    return 5;
}

// A missing number of days sorts after every real one.
constexpr int kListAbsentDays = 1073741824;

// How a row sorts: by rank; between rows of rank 0 or 1 of the same rank by
// the tie (smaller first); then by name in the language's order.
bool listSortsBefore(const SortedRow& a, const SortedRow& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    // Two rows of rank 0 with ties -40 and -10 come out in that order whatever their names are.
    // From rank 2 on the tie is ignored and the name decides at once.
    if (a.rank <= 1 && a.tie != b.tie) return a.tie < b.tie;
    // The prepared keys spare working out the language's order again at each comparison. If either
    // row lacks one, the lower-cased names are compared instead.
    if (a.nameKey && b.nameKey) return a.nameKey->compare(*b.nameKey) < 0;
    return name_order::before(a.lowerName, b.lowerName);
}

// The rows with their keys (`keyOf` fills rank and tie), in order; rows of equal keys keep theirs.
template <typename KeyOf>
SortedRows listSorted(const QList<QJsonObject>& rows, bool english, KeyOf keyOf) {
    SortedRows out;
    out.reserve(size_t(rows.size()));
    for (const QJsonObject& r : rows) {
        SortedRow s = keyOf(r);
        // Name and key are filled in here for both lists, so `keyOf` leaves them empty. The key
        // must be made from the lower-cased name, as the fallback comparison reads that same text.
        s.lowerName = crm::textOf(r, "name").toLower();
        s.nameKey = name_order::sortKey(s.lowerName, english);
        s.row = r;
        out.push_back(std::move(s));
    }
    // The sort has to use the same comparison as the merge in listShown(), which takes both of its
    // inputs to be in this order.
    std::stable_sort(out.begin(), out.end(), listSortsBefore);
    return out;
}

// The rows of `order`, and those of `more` merged in their place (a row of
// `order` first between equal keys), that `keep` lets through.
template <typename Keep>
QList<QJsonObject> listShown(const SortedRows& order, const SortedRows& more, Keep keep) {
    QList<QJsonObject> out;
    out.reserve(qsizetype(order.size() + more.size()));
    // A merge of two sorted lists. Between steps i and j each rest on a row that `keep` accepted
    // or at the end of their list, hence the skip before the loop and after each step. Each row is
    // tested once.
    size_t i = 0, j = 0;
    auto skip = [&keep](const SortedRows& v, size_t& k) {
        while (k < v.size() && !keep(v[k])) ++k;
    };
    skip(order, i);
    skip(more, j);
    while (i < order.size() || j < more.size()) {
        // Asking whether the `more` row sorts strictly before the `order` row, and negating it, is
        // what gives `order` precedence on equal keys. Once one list is used up, the other is
        // taken to its end.
        if (j >= more.size() || (i < order.size() && !listSortsBefore(more[j], order[i]))) {
            out.append(order[i++].row);
            skip(order, i);
        } else {
            out.append(more[j++].row);
            skip(more, j);
        }
    }
    return out;
}

// Whether a row passes the search (lower-cased, empty: every row) and has days (when a window is set) from 0 to the window.
template <typename DaysOf>
bool listKeeps(const SortedRow& s, const QString& query, const QStringList& keys, std::optional<int> window, DaysOf daysOf) {
    if (!query.isEmpty()) {
        // A query that itself holds U+0000 could match across the separators of the joined text
        // below, so such a query is checked against the row's own fields instead.
        if (query.contains(QChar(0))) {
            if (!crm::crmRowMatches(s.row, query, keys)) return false;
        } else {
            // Built at the first search and kept with the row, so later keystrokes only look for a
            // substring. The cache does not record its keys: a given row must be searched with the
            // same `keys` each time. It is also written through a const row, so the same rows must
            // not be filtered from two threads at once.
            if (!s.searchText) {
                QString text;
                for (const QString& k : keys) {
                    const QJsonValue v = s.row.value(k);
                    // The separator keeps a match inside one field: with the name "anna" and the
                    // username "rossi", the query "naro" finds nothing.
                    if (v.isString()) text += v.toString().toLower() + QChar(0);
                }
                s.searchText = std::move(text);
            }
            if (!s.searchText->contains(query)) return false;
        }
    }
    if (!window) return true;
    const std::optional<int> days = daysOf(s.row);
    // With a window of 7, rows with 0 to 7 days pass, while -1 (already over) and 8 do not. A row
    // without a usable number of days is dropped as soon as a window is set.
    return days && *days >= 0 && *days <= *window;
}

const QStringList kClientSearchKeys{"name", "username", "email", "phone", "trainer_name", "plan_name", "guest_of"};
const QStringList kSubscriptionSearchKeys{"name", "email", "plan_name"};

QString clientDisplayName(const QJsonObject& row) {
    const QString name = crm::textOf(row, "name");
    return name.isEmpty() ? crm::textOf(row, "username") : name;
}

QString visitsWord(int visits) { return visits == 1 ? QStringLiteral("ingresso") : QStringLiteral("ingressi"); }

}  // namespace

namespace {

// Without a selection the input's plain rows are used; a selected key with no list gives an empty
// list, not those rows. The result refers into `in` or to the static empty list, so `in` must
// outlive it.
const QList<QJsonObject>& listSource(const ListInput& in) {
    static const QList<QJsonObject> none;
    if (!in.key) return in.rows;
    const auto it = in.rowsByKey.constFind(*in.key);
    return it == in.rowsByKey.constEnd() ? none : *it;
}

// Churning and at-risk rows: the longest inactive first.
SortedRows clientOrder(const QList<QJsonObject>& rows, bool english) {
    return listSorted(rows, english, [](const QJsonObject& r) {
        const int rank = clientRank(crm::textOf(r, "pipeline_status"));
        // Negating the days turns "smaller tie first" into "longest inactive first": 40 days
        // become -40 and precede 10 days, which become -10. Absent days count as 0.
        return SortedRow{rank, rank <= 1 ? -listInt(r, "days_inactive") : 0, {}, {}, {}};
    });
}

// Under "Tutti": the guests, then the day visitors.
SortedRows clientExtras(const ListInput& in, bool english) {
    // No selection is not the same as "all": an empty key gets no extras either. They are kept
    // apart from the main order so that a search can bring them in by merging, with no new sort.
    if (in.key != QStringLiteral("all")) return {};
    QList<QJsonObject> extra;
    for (const char* k : {"guest", "day"}) {
        const auto it = in.rowsByKey.constFind(QLatin1String(k));
        if (it != in.rowsByKey.constEnd()) extra.append(*it);
    }
    return clientOrder(extra, english);
}

ListOrder clientListOrder(const ListInput& in, bool english) {
    return {clientOrder(listSource(in), english), clientExtras(in, english)};
}

QList<QJsonObject> clientShown(const SortedRows& order, const SortedRows& extras, const ListInput& in, const QString& search,
                               const QDate& today) {
    const QString q = search.trimmed().toLower();
    static const SortedRows none;
    // The extras take part only when the trimmed search has text. Typing spaces, or setting an
    // expiry window alone, does not bring them in, but once they are in, the window applies to
    // them too.
    return listShown(order, q.isEmpty() ? none : extras, [&](const SortedRow& r) {
        return listKeeps(r, q, kClientSearchKeys, in.expiryDays, [&today](const QJsonObject& row) {
            return crm::daysUntilIso(crm::anyText(row.value("current_period_end")), today);
        });
    });
}

// Expiring rows: the fewest days left first; expired ones: the most recent cancellation first.
SortedRows subscriptionOrder(const ListInput& in, bool english) {
    return listSorted(listSource(in), english, [&in](const QJsonObject& r) {
        // The rank comes from the same bucket that subscriptionRowLook() shows, with the selected
        // key standing in when the row has none, so a row's place agrees with its chip.
        const int rank = bucketRank(subscriptionBucket(r, in.key));
        int days = 0;
        // Days already past are negative and so precede the rows that still have days left: -2,
        // then 0, then 5, then a row with no number.
        if (rank == 0) days = listNumber(r, "days_remaining").value_or(kListAbsentDays);
        else if (rank == 1) days = listNumber(r, "days_since_cancellation").value_or(kListAbsentDays);
        return SortedRow{rank, days, {}, {}, {}};
    });
}

ListOrder subscriptionListOrder(const ListInput& in, bool english) { return {subscriptionOrder(in, english), {}}; }

QList<QJsonObject> subscriptionShown(const SortedRows& order, const ListInput& in, const QString& search, const QDate& today) {
    const QString q = search.trimmed().toLower();
    return listShown(order, {}, [&](const SortedRow& r) {
        return listKeeps(r, q, kSubscriptionSearchKeys, in.expiryDays, [&today](const QJsonObject& row) {
            const std::optional<int> days = listNumber(row, "days_remaining");
            // The backend's count wins whenever it is a number, even a negative one; the end date
            // is worked out against `today` only in its absence.
            return days ? days : crm::daysUntilIso(crm::anyText(row.value("current_period_end")), today);
        });
    });
}

}  // namespace

QString subscriptionBucket(const QJsonObject& row, const std::optional<QString>& listKey) {
    const QJsonValue own = row.value(QLatin1String("bucket"));
    if (own.isString() && !own.toString().isEmpty()) return own.toString();
    return listKey.value_or(QString());
}

// Sorts from scratch on each call. The sections keep their order in m_sorted and call
// clientShown() directly instead.
QList<QJsonObject> clientDisplayRows(const ListInput& in, const QString& search, const QDate& today) {
    const bool english = AppLang::isEnglish();
    return clientShown(clientOrder(listSource(in), english), clientExtras(in, english), in, search, today);
}

QList<QJsonObject> subscriptionDisplayRows(const ListInput& in, const QString& search, const QDate& today) {
    return subscriptionShown(subscriptionOrder(in, AppLang::isEnglish()), in, search, today);
}

QString inactivityText(int d) {
    // 998 gives "998g inattivo" and 999 gives "mai allenato".
    return d < 999 ? QString::number(d) + QStringLiteral("g inattivo") : QStringLiteral("mai allenato");
}

QString lastVisitPart(const QJsonObject& row) {
    const std::optional<int> d = listNumber(row, "days_since_last_visit");
    if (!d) return {};
    QString when;
    // A negative count reads as today as well, so no minus sign reaches the text.
    if (*d <= 0) when = QStringLiteral("oggi");
    else if (*d == 1) when = QStringLiteral("ieri");
    else when = QString::number(*d) + QStringLiteral("g fa");
    return QStringLiteral(" · ultimo ") + when;
}

crm::RowLook clientRowLook(const QJsonObject& row) {
    crm::RowLook look;
    const QString name = clientDisplayName(row);
    const QString status = crm::textOf(row, "pipeline_status");
    const std::optional<crm::StatusMeta> meta = crm::pipStatus(status);
    const QColor color = meta ? meta->color : QColor::fromRgba(crm::kNeutralGrey);
    look.initials = crm::initials(name);
    look.accent = color;
    look.title = name;
    const int streak = listInt(row, "streak");
    if (streak > 0) look.titleBadge = QString::number(streak) + QStringLiteral(" max");
    const int visits = listInt(row, "visits");
    const QString trainer = crm::textOf(row, "trainer_name");
    const QString trainerText = trainer.isEmpty() ? QStringLiteral("Nessun trainer") : trainer;
    // Guests and day visitors are described by their visits, new and active clients by their
    // trainer, and the remaining statuses, unknown ones included, by their inactivity.
    if (status == QLatin1String("guest")) {
        const QString of = crm::textOf(row, "guest_of");
        look.subtitle = QStringLiteral("Ospite da ") + (of.isEmpty() ? QStringLiteral("un'altra palestra") : of) + QStringLiteral(" · ") +
                        QString::number(visits) + QLatin1Char(' ') + visitsWord(visits) + lastVisitPart(row);
        look.chip = QStringLiteral("Ospite");
    } else if (status == QLatin1String("day")) {
        // Noun and adjective must agree in number: "1 ingresso giornaliero", "3 ingressi
        // giornalieri".
        look.subtitle = QString::number(visits) + QLatin1Char(' ') + visitsWord(visits) + QStringLiteral(" giornalier") +
                        (visits == 1 ? QStringLiteral("o") : QStringLiteral("i")) + lastVisitPart(row);
        // A missing or non-numeric amount reads as 0, which leaves the spent part out of the line.
        const double spent = row.value("total_spent").toDouble();
        if (spent > 0) look.subtitle += QStringLiteral(" · ") + number_text::priceOfEuros(spent);
        look.chip = QStringLiteral("Giornaliero");
    } else if (status == QLatin1String("new") || status == QLatin1String("active")) {
        look.subtitle = trainerText;
        // Read without a fallback, unlike in the last branch: crm::pipStatus() has to know both
        // "new" and "active".
        look.chip = meta->label;
    } else {
        look.subtitle = inactivityText(listInt(row, "days_inactive")) + QStringLiteral(" · ") + trainerText;
        look.chip = meta ? meta->label : QStringLiteral("Cliente");
    }
    look.chipColor = color;
    return look;
}

crm::RowLook subscriptionRowLook(const QJsonObject& row, const std::optional<QString>& listKey) {
    crm::RowLook look;
    const QString name = crm::textOf(row, "name");
    const QString planName = crm::textOf(row, "plan_name");
    const QString plan = planName.isEmpty() ? QStringLiteral("Nessun piano") : planName;
    const QString bucket = subscriptionBucket(row, listKey);
    const std::optional<crm::StatusMeta> meta = crm::abbBucket(bucket);
    const QColor color = meta ? meta->color : QColor::fromRgba(crm::kOrange);
    auto present = [&row](const char* key) {
        const QJsonValue v = row.value(QLatin1String(key));
        return !v.isUndefined() && !v.isNull();
    };
    // Either field is enough. An empty plan name still counts as present and shows as "Nessun
    // piano"; null and a missing key do not count.
    const bool hasSubscription = present("plan_name") || present("current_period_end");
    look.initials = crm::initials(name);
    look.accent = color;
    look.title = name;
    const std::optional<int> remaining = listNumber(row, "days_remaining");
    // The order of these cases matters. A row without a subscription says so whatever its bucket;
    // an expired one counts from its cancellation even if it also has remaining days; the sign of
    // the remaining days is looked at after that, so -3 in another bucket reads "scaduto da 3g".
    if (!hasSubscription) look.subtitle = QStringLiteral("Nessun abbonamento attivo");
    else if (bucket == QLatin1String("expired"))
        look.subtitle = plan + QStringLiteral(" · scaduto da ") + QString::number(listInt(row, "days_since_cancellation")) + QStringLiteral("g");
    else if (remaining && *remaining < 0)
        look.subtitle = plan + QStringLiteral(" · scaduto da ") + QString::number(-*remaining) + QStringLiteral("g");
    else if (remaining && *remaining == 0) look.subtitle = plan + QStringLiteral(" · scade oggi");
    else if (remaining && *remaining == 1) look.subtitle = plan + QStringLiteral(" · 1 giorno rimasto");
    else if (remaining) look.subtitle = plan + QStringLiteral(" · ") + QString::number(*remaining) + QStringLiteral(" giorni rimasti");
    else look.subtitle = plan;
    look.chat = true;
    look.chatColor = bucket == QLatin1String("expired") ? AppColors::primary() : color;
    // Has to come before the plain "expired" case, which would otherwise label these rows
    // "Scaduto". An unknown or empty bucket leaves the chip without text.
    if (bucket == QLatin1String("expired") && !hasSubscription) look.chip = QStringLiteral("Senza abbonamento");
    else if (bucket == QLatin1String("annual")) look.chip = QStringLiteral("Annuale");
    else if (bucket == QLatin1String("semester")) look.chip = QStringLiteral("Semestrale");
    else if (bucket == QLatin1String("trimester")) look.chip = QStringLiteral("Trimestrale");
    else if (bucket == QLatin1String("expiring")) look.chip = QStringLiteral("In Scadenza");
    else if (bucket == QLatin1String("expired")) look.chip = QStringLiteral("Scaduto");
    look.chipColor = color;
    return look;
}

// Orange stands both for no selection and for a status that crm::pipStatus() does not know.
QColor clientPanelAccent(const std::optional<QString>& status) {
    if (!status) return QColor::fromRgba(crm::kOrange);
    const std::optional<crm::StatusMeta> meta = crm::pipStatus(*status);
    return meta ? meta->color : QColor::fromRgba(crm::kOrange);
}

QColor subscriptionPanelAccent(const std::optional<QString>& bucket) {
    if (!bucket) return QColor::fromRgba(crm::kOrange);
    const std::optional<crm::StatusMeta> meta = crm::abbBucket(*bucket);
    return meta ? meta->color : QColor::fromRgba(crm::kOrange);
}

QString clientEmptyText(const QString& search, std::optional<int> expiryDays, const std::optional<QString>& status, bool failed) {
    // The first reason that applies is the one told: failed load, then search, then window, then
    // selection. With the search " rossi " and a window of 30 the line speaks of "rossi" alone.
    if (failed) return QStringLiteral("Clienti non caricati: premi Riprova qui sopra.");
    const QString q = search.trimmed();
    if (!q.isEmpty()) return QStringLiteral("Nessun risultato per \"") + q + QStringLiteral("\"");
    if (expiryDays) return QStringLiteral("Nessun cliente con scadenza entro ") + QString::number(*expiryDays) + QStringLiteral("g.");
    if (!status) return QStringLiteral("Nessun cliente a rischio! Ottima fidelizzazione.");
    return QStringLiteral("Nessun cliente in questo stato.");
}

QString subscriptionEmptyText(const QString& search, std::optional<int> expiryDays, bool failed) {
    if (failed) return QStringLiteral("Abbonamenti non caricati: premi Riprova qui sopra.");
    const QString q = search.trimmed();
    if (!q.isEmpty()) return QStringLiteral("Nessun risultato per \"") + q + QStringLiteral("\"");
    if (expiryDays)
        return QStringLiteral("Nessun abbonamento in scadenza entro ") + QString::number(*expiryDays) + QStringLiteral("g.");
    return QStringLiteral("Nessun cliente in questa categoria");
}

// --- sections -------------------------------------------------------------------------------------

ListSection::ListSection(const QString& name, crm::ListPanelOptions options, SortFn sort, QWidget* parent)
    : QWidget(parent), m_sort(sort) {
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Set before the options are moved into the panel. The new text is stored first because
    // refresh() reads m_search, not an argument.
    options.onSearch = [this](const QString& text) {
        m_search = text;
        refresh();
    };
    m_panel = new crm::ListPanel(std::move(options));
    // Adding the panel to the layout makes it a child of this section, which then owns it.
    column->addWidget(m_panel);
}

namespace {

// Counts every list of the input and not just the selected one, so a short selection can still be
// sorted aside when the other lists are long.
qsizetype rowsOf(const ListInput& in) {
    qsizetype count = in.rows.size();
    for (const QList<QJsonObject>& rows : in.rowsByKey) count += rows.size();
    return count;
}

}  // namespace

void ListSection::setInput(ListInput input) {
    // Short inputs take a number too: a sort still running for an earlier input then finds its
    // ticket outdated and cannot overwrite the newer rows.
    const quint64 ticket = ++m_inputs;
    // Read here and passed along, so the sort function needs nothing but its arguments when it
    // runs on a worker.
    const bool english = AppLang::isEnglish();
    if (rowsOf(input) < kSortedAsideFrom) {
        m_sortingAside = false;
        m_in = std::move(input);
        m_sorted = m_sort(m_in, english);
        refresh();
        return;
    }
    // m_in and m_sorted stay untouched until the result arrives. A search typed meanwhile thus
    // filters the earlier rows with their own key and window, never a mix of two inputs.
    m_sortingAside = true;
    auto* watcher = new QFutureWatcher<ListOrder>(this);
    const QPointer<ListSection> self(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [self, watcher, ticket, input]() mutable {
        // Comes before the early return so that the watcher of a dropped result is freed as well.
        // The deletion waits for the event loop, so reading the result below is still fine.
        watcher->deleteLater();
        if (!self || self->m_inputs != ticket) return;
        self->m_sortingAside = false;
        // Input and order change hands in the same turn, ahead of refresh(); the signal follows
        // last, so its listeners find the new rows already shown.
        self->m_in = std::move(input);
        self->m_sorted = watcher->result();
        self->refresh();
        Q_EMIT self->sortedInputShown();
    });
    // Started after the connection is made, so the finished signal cannot be missed. The task
    // holds its own copies and no pointer to the section, which may therefore be destroyed while
    // the sort runs.
    watcher->setFuture(QtConcurrent::run(&core::backgroundPool(), [sort = m_sort, input, english] { return sort(input, english); }));
}

void ListSection::letGo() {
    // A new ticket number is what drops a running sort: its handler sees the mismatch and returns
    // without touching the section.
    ++m_inputs;
    m_sortingAside = false;
    m_in = ListInput{};
    m_sorted = ListOrder{};
    // The model is emptied directly and not through refresh(), so no empty-list line is presented
    // between two inputs. The search text stays.
    m_panel->model()->setRows({});
}

namespace {

crm::ListPanelOptions crmListPanelOptions(const char* name, QColor accent, crm::RowModel::LookFn look,
                                       std::function<void(const QJsonObject&)> onOpen) {
    crm::ListPanelOptions o;
    o.objectName = QString::fromLatin1(name);
    o.accent = std::move(accent);
    o.look = std::move(look);
    o.onOpen = std::move(onOpen);
    return o;
}

// The chat action of a subscription row: the person the chat is with.
std::function<void(const QJsonObject&)> crmSubscriptionChat(std::function<void(const QJsonObject&)> onChat) {
    return [onChat = std::move(onChat)](const QJsonObject& row) {
        // Without a handler a chat tap does nothing. The row's name serves as both name and
        // username of the person passed on.
        if (!onChat) return;
        const QString name = crm::textOf(row, "name");
        onChat(QJsonObject{{QStringLiteral("id"), row.value("id")},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("username"), name},
                           {QStringLiteral("profile_picture"), row.value("profile_picture")}});
    };
}

crm::ListPanelOptions crmSubscriptionPanelOptions(crm::RowModel::LookFn look, std::function<void(const QJsonObject&)> onOpen,
                                               std::function<void(const QJsonObject&)> onChat) {
    crm::ListPanelOptions o = crmListPanelOptions("crmSubscriptionPanel", subscriptionPanelAccent(std::nullopt), std::move(look),
                                               std::move(onOpen));
    o.onChat = crmSubscriptionChat(std::move(onChat));
    o.listName = QStringLiteral("Abbonamenti");
    return o;
}

}  // namespace

ClientListSection::ClientListSection(std::function<void(const QJsonObject&)> onOpen, QWidget* parent)
    : ListSection(QStringLiteral("crmClientList"),
                  crmListPanelOptions("crmClientPanel", clientPanelAccent(std::nullopt), clientRowLook, std::move(onOpen)),
                  clientListOrder, parent) {}

void ClientListSection::refresh() {
    // The accent follows the selection, so it is set again at each refresh and not just when the
    // selection changes.
    m_panel->setAccent(clientPanelAccent(m_in.key));
    const bool searching = !m_search.trimmed().isEmpty();
    // The date is read anew each time, so the expiry window moves on with the day even if the
    // input stays the same.
    m_panel->present(clientShown(m_sorted.order, m_sorted.extras, m_in, m_search, core::currentDate()), m_in.loading, searching,
                  clientEmptyText(m_search, m_in.expiryDays, m_in.key, m_in.failed));
}

SubscriptionListSection::SubscriptionListSection(std::function<void(const QJsonObject&)> onOpen,
                                                 std::function<void(const QJsonObject&)> onChat, QWidget* parent)
    : ListSection(QStringLiteral("crmSubscriptionList"),
                  crmSubscriptionPanelOptions([this](const QJsonObject& row) { return subscriptionRowLook(row, m_in.key); },
                                              std::move(onOpen), std::move(onChat)),
                  subscriptionListOrder, parent) {}

void SubscriptionListSection::refresh() {
    // All four conditions must hold. Since the search text survives new inputs, a leftover search
    // keeps the panel visible with its "Nessun risultato" line and its field within reach.
    const bool hidden = !m_in.key && m_search.trimmed().isEmpty() && !m_in.expiryDays && m_in.rows.isEmpty();
    m_panel->setVisible(!hidden);
    m_panel->setAccent(subscriptionPanelAccent(m_in.key));
    const bool searching = !m_search.trimmed().isEmpty();
    m_panel->present(subscriptionShown(m_sorted.order, m_in, m_search, core::currentDate()), m_in.loading, searching,
                  subscriptionEmptyText(m_search, m_in.expiryDays, m_in.failed));
}

}  // namespace crm_lists
