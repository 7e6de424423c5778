/*
 * Turns the CRM's member rows into the certificate list and the membership card list, and runs the
 * two sections that show them. Free functions class a member, count the classes, sort, filter and
 * build a row's look; they take the date as an argument and touch no widget. Each section reads
 * its provider in rebuild(), shows a spinner, error or notice card instead of the list when there
 * is nothing to list, and otherwise feeds the filter row and the panel. The selected class, search
 * text and expiry window live in the section, and a change to one of them is followed by
 * rebuild(). The card section also uploads a reply file and then invalidates its provider, so the
 * list is read again.
 */
#include "screens/owner/crm/owner_crm_documents.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "providers/owner_service_provider.h"
#include "providers/staff_data_providers.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/cert_status_badge.h"
#include "widgets/file_pickers.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/client_record/tesseramento_import_result_dialog.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <functional>

namespace crm_docs {

namespace {

// Falls back from the name to the username and then to "?", so the title and the initials made
// from it never start from an empty text.
QString docDisplayName(const QJsonObject& m) {
    QString n = crm::textOf(m, "name");
    if (n.isEmpty()) n = crm::textOf(m, "username");
    return n.isEmpty() ? QStringLiteral("?") : n;
}

const QStringList kDocSearchKeys{"name", "username", "email", "trainer_name", "plan_name"};

// Gives nothing when the key is absent, null or of another type. An empty object still counts as a
// document, so callers read a missing field as blank and not as a missing document.
std::optional<QJsonObject> docMap(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    if (!v.isObject()) return std::nullopt;
    return v.toObject();
}

// Keeps the members whose document runs out within `days` from `today`, both ends included: with
// days = 30, documents with 0 or 30 days left stay, while -1 (already expired) and 31 go. Without
// a window the rows pass untouched; with one, a member without a document or without a readable
// date is dropped. The incoming order is kept.
QList<QJsonObject> docWindow(const QList<QJsonObject>& rows, std::optional<int> days, const char* mapKey, const char* dateKey,
                             const QDate& today) {
    if (!days) return rows;
    QList<QJsonObject> out;
    for (const QJsonObject& m : rows) {
        const std::optional<QJsonObject> doc = docMap(m, mapKey);
        if (!doc) continue;
        const QJsonValue date = doc->value(QLatin1String(dateKey));
        // A date that is no string is handed on as no date at all, not as an empty text.
        const std::optional<int> n = crm::daysUntilIso(date.isString() ? std::optional<QString>(date.toString()) : std::nullopt, today);
        if (n && *n >= 0 && *n <= *days) out.append(m);
    }
    return out;
}

// Sorts positions instead of the JSON objects, so `priority` runs once per member and not at each
// comparison. Ranks 3, 0, 3 become the pairs (3,0), (0,1), (3,2) and come out as members 1, 0, 2.
QList<QJsonObject> docSorted(const QList<QJsonObject>& members, int (*priority)(const QJsonObject&)) {
    std::vector<std::pair<int, int>> keys;
    keys.reserve(size_t(members.size()));
    for (int i = 0; i < members.size(); ++i) keys.emplace_back(priority(members.at(i)), i);
    // Only the rank is compared, so the stable sort is what keeps members of equal rank in their
    // incoming order. The ranks run from 0 to 4 here, so the subtraction can't overflow.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first - b.first < 0; });
    QList<QJsonObject> out;
    out.reserve(members.size());
    for (const auto& k : keys) out.append(members.at(k.second));
    return out;
}

QString docSearchEmpty(const QString& search) {
    return QStringLiteral("Nessun risultato per \"") + search.trimmed() + QStringLiteral("\"");
}

// The card takes `content` as its child through the layout, so discarding the card takes the
// content with it. The card itself has no parent until showState() puts it in the section's
// column.
QWidget* docStateCard(QWidget* content) {
    auto* card = new TintedBox({ClientColors::surface(), crm::border(), 1, 14});
    card->setObjectName(QStringLiteral("crmDocState"));
    auto* row = new QHBoxLayout(card);
    ui::padding(row, 18, 16);
    row->addWidget(content, 1);
    return card;
}

QWidget* docSpinnerCard() {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("crmDocLoading"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(new KitSpinner(20, QColor(), 2));
    row->addStretch();
    return docStateCard(w);
}

// A list that could not be read: the kit's error view (a time-out or a
// server out of reach in those words, else `fallback`) and "Riprova".
QWidget* docErrorCard(std::exception_ptr failure, const QString& fallback, std::function<void()> retry) {
    LoadErrorView::Options options;
    options.icon = AppIcons::cloudWarning;
    options.dangerMessage = true;
    options.messageName = QStringLiteral("crmDocError");
    options.retryName = QStringLiteral("crmDocRetry");
    auto* view = new LoadErrorView(std::move(failure), fallback, options);
    QWidget* card = docStateCard(view);
    // The card is the connection's context, so `retry` can't be called once the card has been
    // destroyed.
    QObject::connect(view, &LoadErrorView::retryRequested, card, std::move(retry));
    return card;
}

}  // namespace

// Works out the next selection from a tap, where no value means no class filter. With "expired"
// selected, tapping "expired" again or "all" clears it, and tapping "valid" moves to "valid".
// "all" is therefore never stored as a key, which the filters rely on: they would look for a class
// of that name.
std::optional<QString> toggledClass(const std::optional<QString>& selected, const QString& tapped) {
    if (tapped == QLatin1String("all") || selected == tapped) return std::nullopt;
    return tapped;
}

// --- certificates ---------------------------------------------------------------------------------

namespace {

// What a member's certificate is, read once: its class follows from it, and
// so do its place in the list and its look.
enum class CertKind { pending, rejected, expired, expiring, none, valid };

// The order of the tests decides the kind. Approval is looked at before the expiry status, so a
// certificate that is both "pending" and "expired" is pending, and a rejected one stays rejected
// whatever its status says. An approval text other than those two leaves the decision to the
// status, and a status that is neither "expired" nor "expiring" reads as valid.
CertKind certKindOf(const QJsonObject& member) {
    const QJsonValue cert = member.value(QLatin1String("medical_certificate"));
    if (!cert.isObject()) return CertKind::none;
    const QJsonObject c = cert.toObject();
    const QString approval = crm::textOf(c, "approval_status");
    if (approval == QLatin1String("pending")) return CertKind::pending;
    if (approval == QLatin1String("rejected")) return CertKind::rejected;
    const QString status = crm::textOf(c, "status");
    if (status == QLatin1String("expired")) return CertKind::expired;
    if (status == QLatin1String("expiring")) return CertKind::expiring;
    return CertKind::valid;
}

// "pending", "missing" (none or rejected), "expired", "expiring", "valid".
QLatin1String certKindClass(CertKind k) {
    // Six kinds fold into five classes, since rejected and none share "missing". These texts are
    // also the filter chips' keys, so a change here has to be made in the chips, the banner's key
    // and certRowLook() as well.
    switch (k) {
    case CertKind::pending: return QLatin1String("pending");
    case CertKind::rejected:
    case CertKind::none: return QLatin1String("missing");
    case CertKind::expired: return QLatin1String("expired");
    case CertKind::expiring: return QLatin1String("expiring");
    case CertKind::valid: break;
    }
    return QLatin1String("valid");
}

// Awaiting approval, rejected, expired, expiring, none, valid.
int certKindPriority(CertKind k) {
    // Rejected and none share a class but not a rank: with "missing" selected, the rejected
    // certificates come first and the members without one follow.
    switch (k) {
    case CertKind::pending: return -1;
    case CertKind::rejected: return 0;
    case CertKind::expired: return 1;
    case CertKind::expiring: return 2;
    case CertKind::none: return 3;
    case CertKind::valid: break;
    }
    return 4;
}

// Each kind adds to exactly one counter, so the five counters together make up the number of
// members read. A new kind needs a case here too, or its members would be counted nowhere.
void certCount(ClassCounts& c, CertKind k) {
    switch (k) {
    case CertKind::pending: ++c.pending; break;
    case CertKind::rejected:
    case CertKind::none: ++c.missing; break;
    case CertKind::expired: ++c.expired; break;
    case CertKind::expiring: ++c.expiring; break;
    case CertKind::valid: ++c.valid; break;
    }
}

}  // namespace

// Tells a rejected certificate from an absent one, which certClass() can't do, as both give
// "missing" there.
bool certRejected(const QJsonObject& member) { return certKindOf(member) == CertKind::rejected; }

QString certClass(const QJsonObject& member) { return certKindClass(certKindOf(member)); }

ClassCounts certCounts(const QList<QJsonObject>& members) {
    ClassCounts c;
    for (const QJsonObject& m : members) certCount(c, certKindOf(m));
    return c;
}

int certSortPriority(const QJsonObject& member) { return certKindPriority(certKindOf(member)); }

// The counts cover all the members given, while `rows` holds only those of the class `key`.
// Selecting a chip therefore doesn't change the numbers on the chips. Without a key all members
// are returned, sorted; a key that names no class returns no rows.
CertListing certListing(const QList<QJsonObject>& members, const std::optional<QString>& key) {
    // One reading of every certificate gives the counts, the order and the filter.
    CertListing out;
    std::vector<std::pair<int, int>> order;
    // Indexed by the member's original position, not by its sorted one, which is why the last loop
    // looks it up with the `i` carried along in `order`.
    std::vector<CertKind> kinds;
    order.reserve(size_t(members.size()));
    kinds.reserve(size_t(members.size()));
    for (int i = 0; i < members.size(); ++i) {
        const CertKind k = certKindOf(members.at(i));
        certCount(out.counts, k);
        kinds.push_back(k);
        order.emplace_back(certKindPriority(k), i);
    }
    // Equal ranks keep the incoming order, as only the rank is compared. With ranks 4, -1, 4 the
    // members come out as 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first - b.first < 0; });
    out.rows.reserve(members.size());
    for (const auto& [priority, i] : order)
        if (!key || *key == certKindClass(kinds[size_t(i)])) out.rows.append(members.at(i));
    return out;
}

QList<QJsonObject> filterMembersByCert(const QList<QJsonObject>& members, const std::optional<QString>& key) {
    return certListing(members, key).rows;
}

namespace {

// The sorted, filtered members searched and limited by the window.
QList<QJsonObject> certShown(const QList<QJsonObject>& listed, const QString& search, std::optional<int> expiryDays, const QDate& today) {
    // The search comes before the window, and both only leave rows out, so the order by rank
    // survives.
    return docWindow(crm::applyCrmSearch(listed, search, kDocSearchKeys), expiryDays, "medical_certificate", "expiration_date", today);
}

}  // namespace

// The whole path from raw members to visible rows in one call. The section itself enters at
// certShown() with the listing it already has, which spares it a second reading of the
// certificates.
QList<QJsonObject> certDisplayRows(const QList<QJsonObject>& members, const std::optional<QString>& key, const QString& search,
                                   std::optional<int> expiryDays, const QDate& today) {
    return certShown(filterMembersByCert(members, key), search, expiryDays, today);
}

// The accent, the subtitle and the chip are decided separately, but from the same reading: `c` is
// empty exactly when the kind is none, because docMap() and certKindOf() both ask whether the
// value is an object.
crm::RowLook certRowLook(const QJsonObject& member) {
    crm::RowLook look;
    const QString name = docDisplayName(member);
    look.initials = crm::initials(name);
    look.title = name;
    const std::optional<QJsonObject> c = docMap(member, "medical_certificate");
    const QString cls = certClass(member);
    const bool rejected = certRejected(member);
    // The absent certificate has to be ruled out first, since its class "missing" is also that of
    // a rejected one: the first is slate, the second red.
    if (!c) look.accent = QColor::fromRgba(crm::kSlate);
    else if (cls == QLatin1String("pending") || cls == QLatin1String("expiring")) look.accent = QColor::fromRgba(crm::kDeepYellow);
    else if (rejected || cls == QLatin1String("expired")) look.accent = QColor::fromRgba(crm::kRed);
    else look.accent = QColor::fromRgba(crm::kGreen);
    if (c) {
        const QString exp = crm::anyText(c->value("expiration_date"));
        const QString file = crm::anyText(c->value("filename"));
        // The expiry date is preferred, then the file's name, then a plain word, so a certificate
        // with neither still gets a subtitle.
        look.subtitle = !exp.isEmpty() ? QStringLiteral("Scadenza: ") + exp : !file.isEmpty() ? file : QStringLiteral("Certificato");
        // Approval outranks expiry on the chip too: a pending or rejected certificate shows that
        // state, and the badge for the expiry status appears only for the others.
        if (cls == QLatin1String("pending")) {
            look.chip = QStringLiteral("Da verificare");
            look.chipColor = QColor::fromRgba(crm::kDeepYellow);
        } else if (rejected) {
            look.chip = QStringLiteral("Rifiutato");
            look.chipColor = QColor::fromRgba(crm::kRed);
        } else {
            const CertStatusLook badge = certStatusLook(crm::textOf(*c, "status"));
            look.chip = badge.text;
            look.chipColor = badge.color;
        }
    } else {
        look.subtitle = QStringLiteral("Nessun certificato");
        look.subtitleColor = QColor::fromRgba(crm::kDeepYellow);
        look.chip = QStringLiteral("Carica");
        look.chipColor = AppColors::primary();
    }
    return look;
}

QString certBannerText(int pending) {
    if (pending == 1) return QStringLiteral("1 certificato medico in attesa di approvazione.");
    return QString::number(pending) + QStringLiteral(" certificati medici in attesa di approvazione.");
}

// Names the narrowest reason for an empty list: the search first, then the expiry window, then the
// class. With a search for "Rossi" and a 30-day window the text speaks of the search. A search of
// blanks alone counts as no search, as in the flag handed to the panel.
QString certEmptyText(const QString& search, std::optional<int> expiryDays, const std::optional<QString>& key) {
    if (!search.trimmed().isEmpty()) return docSearchEmpty(search);
    if (expiryDays) return QStringLiteral("Nessun certificato in scadenza entro ") + QString::number(*expiryDays) + QStringLiteral("g.");
    if (key) return QStringLiteral("Nessun cliente in questo stato.");
    return QStringLiteral("Nessun cliente con documenti.");
}

// --- cards -----------------------------------------------------------------------------------------

QString cardClass(const QJsonObject& member) {
    // A member without a card and one whose card says "missing" fall in the same class. A status
    // outside the four words tested, an empty one included, is classed as valid.
    const std::optional<QJsonObject> c = docMap(member, "tessera");
    if (!c) return QStringLiteral("missing");
    const QString status = crm::textOf(*c, "status");
    if (status == QLatin1String("expired")) return QStringLiteral("expired");
    if (status == QLatin1String("expiring")) return QStringLiteral("expiring");
    if (status == QLatin1String("pending")) return QStringLiteral("pending");
    if (status == QLatin1String("missing")) return QStringLiteral("missing");
    return QStringLiteral("valid");
}

// Counts by class, one counter per member, so the sum of the five is the number shown on the
// "Tutti" chip.
ClassCounts cardCounts(const QList<QJsonObject>& members) {
    ClassCounts c;
    for (const QJsonObject& m : members) {
        const QString k = cardClass(m);
        if (k == QLatin1String("pending")) ++c.pending;
        else if (k == QLatin1String("missing")) ++c.missing;
        else if (k == QLatin1String("expired")) ++c.expired;
        else if (k == QLatin1String("expiring")) ++c.expiring;
        else ++c.valid;
    }
    return c;
}

// Unlike with certificates, where those awaiting approval lead the list, cards still to be issued
// come third, after the expired and the expiring ones.
int cardSortPriority(const QJsonObject& member) {
    const QString k = cardClass(member);
    if (k == QLatin1String("expired")) return 0;
    if (k == QLatin1String("expiring")) return 1;
    if (k == QLatin1String("pending")) return 2;
    if (k == QLatin1String("missing")) return 3;
    return 4;
}

// Sorts first and then filters, so the rows that stay keep their order by rank and, within a rank,
// the incoming one.
QList<QJsonObject> filterMembersByCard(const QList<QJsonObject>& members, const std::optional<QString>& key) {
    QList<QJsonObject> sorted = docSorted(members, cardSortPriority);
    if (!key) return sorted;
    QList<QJsonObject> out;
    for (const QJsonObject& m : sorted) {
        const std::optional<QJsonObject> c = docMap(m, "tessera");
        const QString status = c ? crm::textOf(*c, "status") : QString();
        // A member without a card can pass only under "missing", which also takes cards with that
        // status; for the other keys a card has to be there before its status is compared.
        const bool keep = *key == QLatin1String("missing") ? (!c || status == QLatin1String("missing")) : (c && status == *key);
        if (keep) out.append(m);
    }
    return out;
}

// Class and order first, then the search, then the window on the card's own "expiry_date", where
// certificates use "expiration_date".
QList<QJsonObject> cardDisplayRows(const QList<QJsonObject>& members, const std::optional<QString>& key, const QString& search,
                                   std::optional<int> expiryDays, const QDate& today) {
    return docWindow(crm::applyCrmSearch(filterMembersByCard(members, key), search, kDocSearchKeys), expiryDays, "tessera", "expiry_date",
                     today);
}

QString shortEps(const QString& name) {
    const int blank = int(name.indexOf(QLatin1Char(' ')));
    // -1 means there is no blank and 0 that the name starts with one; both return the name whole,
    // since cutting at 0 would leave nothing. "AB CD" becomes "AB".
    if (blank <= 0) return name;
    return name.left(blank);
}

// Counts the cards beyond the one the row already shows. A count of 0 or 1 gives no text, 2 gives
// "+1 altra disciplina" and 3 gives "+2 altre discipline".
QString furtherCardsText(int cardCount) {
    const int more = cardCount - 1;
    if (more < 1) return {};
    return QStringLiteral("+") + QString::number(more) + (more > 1 ? QStringLiteral(" altre") : QStringLiteral(" altra")) +
           QStringLiteral(" disciplin") + (more == 1 ? QStringLiteral("a") : QStringLiteral("e"));
}

// The row describes the one card under "tessera"; further cards appear only as a number, taken
// from "tessera_count". Accent and chip can differ, because the accent follows the card's status
// alone while the chip also looks at the insurance.
crm::RowLook cardRowLook(const QJsonObject& member) {
    crm::RowLook look;
    const QString name = docDisplayName(member);
    look.initials = crm::initials(name);
    look.title = name;
    const std::optional<QJsonObject> c = docMap(member, "tessera");
    const QString status = c ? crm::textOf(*c, "status") : QString();
    if (!c || status == QLatin1String("missing")) look.accent = QColor::fromRgba(crm::kSlate);
    else if (status == QLatin1String("expired")) look.accent = QColor::fromRgba(crm::kRed);
    else if (status == QLatin1String("expiring")) look.accent = QColor::fromRgba(crm::kDeepYellow);
    else if (status == QLatin1String("pending")) look.accent = QColor::fromRgba(crm::kBlue);
    else look.accent = QColor::fromRgba(crm::kGreen);
    if (c) {
        QString eps = crm::anyText(c->value("eps_name"));
        if (eps.isEmpty()) eps = crm::anyText(c->value("eps_code"));
        QStringList parts;
        // Blank parts are skipped before joining, so a missing season or discipline leaves no
        // stray separator in the subtitle.
        for (const QString& p : {shortEps(eps), crm::anyText(c->value("season")), crm::anyText(c->value("discipline"))})
            if (!p.isEmpty()) parts << p;
        look.subtitle = parts.join(QStringLiteral(" · "));
        const QString expiry = crm::anyText(c->value("expiry_date"));
        if (!expiry.isEmpty()) {
            // Each extra line is added together with one colour. The two lists have to stay the
            // same length, or a later line would be paired with the wrong colour.
            look.extraLines << QStringLiteral("Scade il ") + expiry;
            look.extraColors << QColor();
        }
        // A card still to be issued says so before its insurance is looked at. After that a
        // missing or expired policy hides the status badge: a "valid" card with an "expired"
        // policy keeps its green accent but gets the red chip "Polizza scaduta".
        const QString insurance = crm::textOf(*c, "insurance_status");
        if (status == QLatin1String("pending")) {
            look.chip = QStringLiteral("Da emettere");
            look.chipColor = QColor::fromRgba(crm::kBlue);
        } else if (insurance == QLatin1String("expired") || insurance == QLatin1String("missing")) {
            look.chip = insurance == QLatin1String("expired") ? QStringLiteral("Polizza scaduta") : QStringLiteral("Polizza mancante");
            look.chipColor = QColor::fromRgba(crm::kRed);
        } else {
            const CertStatusLook badge = certStatusLook(status);
            look.chip = badge.text;
            look.chipColor = badge.color;
        }
    } else {
        look.subtitle = QStringLiteral("Nessuna tessera");
        look.subtitleColor = QColor::fromRgba(crm::kDeepYellow);
        look.chip = QStringLiteral("Nessuna");
        look.chipColor = QColor::fromRgba(crm::kSlate);
    }
    const QJsonValue count = member.value("tessera_count");
    // A count no member holds (1e300) is read as none, like one that is no number.
    constexpr double kMostCards = 999;
    // The range is checked on the double, before it is turned into an int. Anything else counts as
    // 0, for which furtherCardsText() returns nothing, so the row just goes without that line.
    const bool readable = count.isDouble() && count.toDouble() >= 0 && count.toDouble() <= kMostCards;
    const QString more = furtherCardsText(readable ? json::clampToInt(count.toDouble()) : 0);
    if (!more.isEmpty()) {
        look.extraLines << more;
        look.extraColors << AppColors::primary();
    }
    return look;
}

// The same precedence as certEmptyText(): search, then window, then class. Only with none of them
// set does the text speak of the whole gym.
QString cardEmptyText(const QString& search, std::optional<int> expiryDays, const std::optional<QString>& key) {
    if (!search.trimmed().isEmpty()) return docSearchEmpty(search);
    if (expiryDays) return QStringLiteral("Nessuna tessera in scadenza entro ") + QString::number(*expiryDays) + QStringLiteral("g.");
    if (key) return QStringLiteral("Nessun cliente in questo stato.");
    return QStringLiteral("Nessun cliente nella palestra.");
}

// Prefers the detail carried by the error; an error without one, or with an empty one, gets the
// fixed text.
QString importFailureText(std::exception_ptr error) {
    const std::optional<QString> detail = apiErrorDetail(error);
    return detail && !detail->isEmpty() ? *detail : QStringLiteral("Importazione fallita");
}

// --- the sections ----------------------------------------------------------------------------------------

namespace {

QList<QJsonObject> docMembersOf(const core::AsyncValue<QList<QJsonObject>>& v) { return v.valueOr({}); }

// A missing or wrongly typed "members" reads as an empty array, and entries that are no objects
// are skipped, so the counts and the rows start from the same list.
QList<QJsonObject> docCardMembersOf(const QJsonObject& map) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : map.value("members").toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

}  // namespace

// Sets up what both sections share: one column with a lasting panel in it. It doesn't fill the
// panel; each derived constructor calls rebuild() once its own listeners are in place.
DocSection::DocSection(core::ProviderContainer& container, OpenMember open, const QString& name, const QString& panelName, QColor accent,
                       crm::RowModel::LookFn look, QWidget* parent)
    : QWidget(parent), m_container(container), m_open(std::move(open)) {
    setObjectName(name);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(12));
    crm::ListPanelOptions o;
    o.objectName = panelName;
    o.accent = std::move(accent);
    o.look = std::move(look);
    o.onOpen = [this](const QJsonObject& m) {
        // A row without an id is not opened, as there is no member to open it for; `open` itself
        // may also be empty.
        if (crm::anyText(m.value("id")).isEmpty()) return;
        if (m_open) m_open(m);
    };
    // The panel isn't among the widgets clearTop() discards, so it stays in place while a search
    // rebuilds what is above it. The untrimmed text is stored, and trimming is left to those who
    // test or show it.
    o.onSearch = [this](const QString& text) {
        m_search = text;
        rebuild();
    };
    m_panel = new crm::ListPanel(std::move(o));
    m_column->addWidget(m_panel);
}

void DocSection::tapChip(const QString& key) {
    m_key = toggledClass(m_key, key);
    rebuild();
}

// Removes what the last rebuild() put above the panel, be it the filter row or a state card. Both
// pointers are nulled, so a second call finds nothing to discard. rebuild() has to call this
// before it inserts anything, or old and new widgets would pile up in the column.
void DocSection::clearTop() {
    if (m_top) ui::discard(m_top);
    m_top = nullptr;
    if (m_state) ui::discard(m_state);
    m_state = nullptr;
}

// Puts a card in the list's place. The panel is only hidden, so a rebuild() that gets as far as
// the list has to show it again.
void DocSection::showState(QWidget* state) {
    m_panel->hide();
    m_state = state;
    m_column->insertWidget(0, m_state);
}

// Builds a new row at each rebuild from the selection held by the section, and gives it the
// previous selection too, so that it can start from there. On the first build there is no previous
// one, and those fields stay as they are.
QWidget* DocSection::filterRow(const QList<crm::ChipEntry>& chips, const QList<QWidget*>& trailing) {
    // "Tutti" is selected while no class is; the row moves from what it showed before.
    auto selects = [](std::optional<QString> k) {
        return [k](const QString& chip) { return chip == QLatin1String("all") ? !k : k == chip; };
    };
    QPointer<DocSection> self(this);
    crm::FilterRow f;
    f.chips = chips;
    f.isSelected = selects(m_key);
    if (m_shown.built) {
        f.wasSelected = selects(m_shown.key);
        f.windowWasOn = m_shown.windowOn;
    }
    f.onTap = [self](const QString& k) {
        if (self) self->tapChip(k);
    };
    f.window = m_expiry;
    f.onWindow = [self](std::optional<int> d) {
        if (!self) return;
        self->m_expiry = d;
        self->rebuild();
    };
    f.dialogContext = this;
    // Must come after `wasSelected` and `windowWasOn` are taken from it, or the row would see the
    // new selection as the old one. clearTop() leaves it alone, so it also outlasts a spinner or
    // an error card.
    m_shown = {true, m_key, m_expiry.has_value()};
    return crm::buildFilterRow(f, trailing);
}

// --- the certificate section ---------------------------------------------------------------------------

CertificatesSection::CertificatesSection(core::ProviderContainer& container, OpenMember open, QWidget* parent)
    : DocSection(container, std::move(open), QStringLiteral("crmCertificates"), QStringLiteral("crmCertificatePanel"),
                 QColor::fromRgba(crm::kGreen), certRowLook, parent) {
    QPointer<CertificatesSection> self(this);
    // The value passed in is ignored, since rebuild() reads the provider itself. That leaves one
    // path for the first build, new data and taps.
    m_container.listen(staffMembersDocumentsProvider, this, [self](const core::AsyncValue<QList<QJsonObject>>&) {
        if (self) self->rebuild();
    });
    rebuild();
}

// Switches the list to the certificates awaiting approval and back. None of this section's chips
// has the key "pending", so the banner is the way to that class, and no chip is marked while it is
// on.
void CertificatesSection::tapBanner() {
    m_key = m_key == QStringLiteral("pending") ? std::nullopt : std::optional<QString>(QStringLiteral("pending"));
    rebuild();
}

// Needs a value to show the list; without one it ends at an error card or a spinner, with the
// panel hidden. An error that still comes with a value doesn't hide the list, because the value is
// tested first.
void CertificatesSection::rebuild() {
    const core::AsyncValue<QList<QJsonObject>> v = m_container.read(staffMembersDocumentsProvider);
    clearTop();
    if (!v.hasValue()) {
        // The retry captures the container's address and not the section, so it doesn't depend on
        // the section or its members.
        core::ProviderContainer* container = &m_container;
        showState(v.hasError() ? docErrorCard(v.error(), QStringLiteral("Impossibile caricare i certificati"),
                                              [container] { container->invalidate(staffMembersDocumentsProvider); })
                               : docSpinnerCard());
        return;
    }
    const QList<QJsonObject> members = docMembersOf(v);
    // Only the class filter is applied here. Search and window follow when the panel is filled, so
    // the chips' numbers don't move while someone types.
    const CertListing listing = certListing(members, m_key);
    const ClassCounts& counts = listing.counts;
    QPointer<CertificatesSection> self(this);
    m_top = new QWidget();
    auto* top = new QVBoxLayout(m_top);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(px(12));
    const QList<crm::ChipEntry> chips{
        {QStringLiteral("all"), QStringLiteral("Tutti"), counts.valid + counts.expiring + counts.expired + counts.missing, AppColors::primary()},
        {QStringLiteral("expiring"), QStringLiteral("In Scadenza"), counts.expiring, QColor::fromRgba(crm::kDeepYellow)},
        {QStringLiteral("expired"), QStringLiteral("Scaduti"), counts.expired, QColor::fromRgba(crm::kRed)},
        {QStringLiteral("missing"), QStringLiteral("Mancanti"), counts.missing, QColor::fromRgba(crm::kSlate)},
        {QStringLiteral("valid"), QStringLiteral("Validi"), counts.valid, QColor::fromRgba(crm::kGreen)}};
    top->addWidget(filterRow(chips));
    if (counts.pending > 0)
        top->addWidget(crm::buildCrmAttentionBanner(certBannerText(counts.pending), [self] { if (self) self->tapBanner(); }));
    m_column->insertWidget(0, m_top);
    m_panel->show();
    // Today's date is read at each rebuild, so the expiry window follows the calendar only when
    // something triggers one.
    m_panel->present(certShown(listing.rows, m_search, m_expiry, core::currentDate()), false, !m_search.trimmed().isEmpty(),
                  certEmptyText(m_search, m_expiry, m_key));
}

// --- the card section ---------------------------------------------------------------------------------

TesseramentoSection::TesseramentoSection(core::ProviderContainer& container, OpenMember open, QWidget* parent)
    : DocSection(container, std::move(open), QStringLiteral("crmTesseramento"), QStringLiteral("crmCardPanel"),
                 QColor::fromRgba(crm::kBlue), cardRowLook, parent) {
    QPointer<TesseramentoSection> self(this);
    m_container.listen(staffMembersTesseramentoProvider, this, [self](const core::AsyncValue<QJsonObject>&) {
        if (self) self->rebuild();
    });
    // The gym's tax regime decides whether the list is shown at all, so its arrival or change has
    // to rebuild the section just as new cards do.
    m_container.listen(staffGymInfoProvider, this, [self](const core::AsyncValue<QJsonObject>&) {
        if (self) self->rebuild();
    });
    rebuild();
}

// Passes three gates before the list: the cards have been read, the regime is ASD or SSD, and the
// reply itself says the gym is eligible. Each gate that fails shows its own card and returns,
// leaving the panel hidden.
void TesseramentoSection::rebuild() {
    const core::AsyncValue<QJsonObject> cards = m_container.read(staffMembersTesseramentoProvider);
    const core::AsyncValue<QJsonObject> info = m_container.read(staffGymInfoProvider);
    clearTop();
    // Lower-cased so that "ASD" and "asd" count alike. Without gym info, or without the field, the
    // regime is empty and matches neither.
    const QString regime = info.valueOr({}).value("tax_regime").toString().toLower();
    const bool eligible = regime == QLatin1String("asd") || regime == QLatin1String("ssd");
    QPointer<TesseramentoSection> self(this);
    if (!cards.hasValue()) {
        core::ProviderContainer* container = &m_container;
        showState(cards.hasError() ? docErrorCard(cards.error(), QStringLiteral("Impossibile caricare le tessere"),
                                                  [container] { container->invalidate(staffMembersTesseramentoProvider); })
                                   : docSpinnerCard());
        return;
    }
    if (!eligible) {
        auto* hint = new QWidget();
        hint->setObjectName(QStringLiteral("crmCardsNotApplicable"));
        auto* h = new QHBoxLayout(hint);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(px(12));
        h->addWidget(new AppGlyphIcon(AppIcons::documentText, 22, ClientColors::textSecondary()), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->addWidget(ui::text(QStringLiteral("Tesseramento non applicabile"), ui::TextStyle::of(14, 700, ClientColors::textPrimary())));
        QLabel* body = ui::text(QStringLiteral("Le tessere EPS (CSEN, OPES, UISP…) sono disponibili solo per palestre configurate come ASD o SSD. "
                                               "Aggiorna il regime fiscale in Anagrafica Fiscale per attivare questo modulo."),
                                ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
        body->setWordWrap(true);
        texts->addWidget(body);
        h->addLayout(texts, 1);
        showState(docStateCard(hint));
        return;
    }
    const QJsonObject map = cards.value();
    // A missing or non-boolean flag reads as false and leads to this notice.
    if (!map.value("tessere_eligible").toBool()) {
        // Not yet active for the gym: a clear notice with a retry, not a spinner for ever.
        auto* notice = new QWidget();
        notice->setObjectName(QStringLiteral("crmCardsNotActive"));
        auto* h = new QHBoxLayout(notice);
        h->setContentsMargins(0, 0, 0, 0);
        QLabel* text = ui::text(QStringLiteral("Tesseramento non ancora attivo per questa palestra"),
                                ui::TextStyle::of(13.5, 600, ClientColors::textPrimary()));
        text->setWordWrap(true);
        h->addWidget(text, 1);
        auto* retry = new AppActionButton(QStringLiteral("Riprova"), [self] {
            if (self) self->m_container.invalidate(staffMembersTesseramentoProvider);
        });
        retry->setObjectName(QStringLiteral("crmCardsRetry"));
        h->addWidget(retry);
        showState(docStateCard(notice));
        return;
    }
    const QList<QJsonObject> members = docCardMembersOf(map);
    const ClassCounts counts = cardCounts(members);
    const QList<crm::ChipEntry> chips{
        {QStringLiteral("all"), QStringLiteral("Tutti"), counts.valid + counts.expiring + counts.expired + counts.pending + counts.missing,
         AppColors::primary()},
        {QStringLiteral("expiring"), QStringLiteral("In Scadenza"), counts.expiring, QColor::fromRgba(crm::kDeepYellow)},
        {QStringLiteral("expired"), QStringLiteral("Scadute"), counts.expired, QColor::fromRgba(crm::kRed)},
        {QStringLiteral("missing"), QStringLiteral("Mancanti"), counts.missing, QColor::fromRgba(crm::kSlate)},
        {QStringLiteral("pending"), QStringLiteral("Da Emettere"), counts.pending, QColor::fromRgba(crm::kBlue)},
        {QStringLiteral("valid"), QStringLiteral("Validi"), counts.valid, QColor::fromRgba(crm::kGreen)}};
    // The button is made anew at each rebuild and takes its label and busy look from m_busy, so a
    // change of m_busy shows only after a rebuild().
    auto* upload = new AppActionButton(m_busy ? QStringLiteral("Importando…") : QStringLiteral("Importa CSV"), [self] {
        if (self) self->pickAndImport();
    });
    upload->setObjectName(QStringLiteral("crmImportEpsCsv"));
    upload->setIcon(NavIcons::arrowUp);  // the file goes up to the backend
    upload->setBusy(m_busy);
    upload->setToolTip(QStringLiteral("Importa la risposta del portale EPS (CSV o Excel)"));
    m_top = filterRow(chips, {upload});
    m_column->insertWidget(0, m_top);
    m_panel->show();
    m_panel->present(cardDisplayRows(members, m_key, m_search, m_expiry, core::currentDate()), false, !m_search.trimmed().isEmpty(),
                  cardEmptyText(m_search, m_expiry, m_key));
}

// Picks the file and sorts out what can't be sent, each case with its own message; the upload
// itself is left to importFile(). A cancelled choice ends silently.
QCoro::Task<void> TesseramentoSection::pickAndImport() {
    if (m_busy) co_return;
    QPointer<TesseramentoSection> self(this);
    const std::optional<PickedFile> file =
        pickAnyFile(QStringLiteral("Risposta del portale EPS"), kMaxReplyFileBytes, QStringLiteral("CSV o Excel (*.csv *.xlsx *.xls)"),
                    {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls")});
    // The section may be gone by the time the picker returns, so it is checked before `this` is
    // used again.
    if (!self || !file) co_return;
    if (file->tooLarge) {
        showAppToast(this, QStringLiteral("Il file supera i 10 MB: non viene caricato."), ToastOptions::errorIf(true));
        co_return;
    }
    // An empty file is reported like one that couldn't be read, and nothing is sent.
    if (file->error || file->bytes.isEmpty()) {
        showAppToast(this, QStringLiteral("Impossibile leggere il file."), ToastOptions::errorIf(true));
        co_return;
    }
    QCoro::Task<void> run = importFile(file->bytes, file->name);
    co_await std::move(run);
}

// Takes the bytes and the name by value, because the coroutine is suspended during the upload and
// references to the caller's data could dangle by then. The busy flag spans the upload and, on
// success, the result dialog, so a second import started meanwhile returns at once.
QCoro::Task<void> TesseramentoSection::importFile(QByteArray bytes, QString name) {
    if (m_busy) co_return;
    // Repeats the picker's limit, so it also holds for bytes that reach this method by another
    // way.
    if (bytes.size() > kMaxReplyFileBytes) {
        showAppToast(this, QStringLiteral("Il file supera i 10 MB: non viene caricato."), ToastOptions::errorIf(true));
        co_return;
    }
    QPointer<TesseramentoSection> self(this);
    m_busy = true;
    rebuild();
    // The local shared pointer keeps the service alive while the upload is awaited.
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    std::optional<QJsonObject> reply;
    std::exception_ptr failure;
    // A failure is only stored here and handled further down, so that the check that the section
    // still exists comes before the toast, which needs it as its parent.
    try {
        QCoro::Task<QJsonObject> send = service->tesseramentoImportCsv(bytes, name);
        reply = co_await std::move(send);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (reply) {
        QCoro::Task<void> shown = showTesseramentoImportResult(this, *reply);
        co_await std::move(shown);
        // The result dialog is a second wait during which the section can go away, so it is
        // checked again before the container is reached through it.
        if (!self) co_return;
        m_container.invalidate(staffMembersTesseramentoProvider);
    } else {
        core::logLine(QStringLiteral("[CRM] reply file not imported: ") + http::errorTextForLog(failure));
        showAppToast(this, importFailureText(failure), ToastOptions::errorIf(true));
    }
    // Reached after success and failure alike. The flag has to be cleared before the rebuild, or
    // the new button would still look busy.
    m_busy = false;
    rebuild();
}

}  // namespace crm_docs
