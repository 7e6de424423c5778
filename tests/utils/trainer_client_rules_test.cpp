// The rules of the trainer's client list: the list joined with the
// direct-hire rows, search and filters of both layouts, counts, plan badge
// and label, expiry colours, the scope label and who may share a client.

#include "utils/trainer_client_rules.h"

#include "config/client_colors.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace tc = trainer_clients;

namespace {

// The defaults describe an active client with a plan, so a test names only what it changes. Other
// fields, trainerId among them, are left as TrainerClient sets them.
TrainerClient rulesClient(const char* id, const char* name, const char* status = "active", const char* plan = "Forza 5x5") {
    TrainerClient c;
    c.id = QString::fromUtf8(id);
    c.name = QString::fromUtf8(name);
    c.status = QString::fromUtf8(status);
    c.plan = QString::fromUtf8(plan);
    return c;
}

// Marks direct-hire entries with a star, so one list comparison covers names, order and the direct
// flag together.
QStringList rulesNames(const QList<tc::ClientEntry>& entries) {
    QStringList out;
    for (const tc::ClientEntry& e : entries) out << e.client.name + (e.isDirect ? QStringLiteral("*") : QString());
    return out;
}

// For the desktop filter, which returns plain clients; these have no direct flag to show, hence no
// star.
QStringList rulesNames(const QList<TrainerClient>& clients) {
    QStringList out;
    for (const TrainerClient& c : clients) out << c.name;
    return out;
}

const QList<TrainerClient>& rulesBundle() {
    // Built on the first call and shared by the tests, so it must stay unchanged. The last three
    // clients have no plan in three different spellings: the fixed phrase, an empty text, and the
    // phrase with blanks and other capitals.
    static const QList<TrainerClient> clients{
        rulesClient("c1", "Giulia Rossi"),
        rulesClient("c2", "Luca Moretti", "at_risk", "Nessuna scheda"),
        rulesClient("c3", "Sara Conti", "inactive", ""),
        rulesClient("c4", "Andrea Marino", "active", "  nessuna SCHEDA "),
    };
    return clients;
}

const QList<QJsonObject>& rulesDirectRows() {
    // Of the seven rows, c4 meets a client of the bundle, two have no usable id and are dropped,
    // and the other four add entries, so 4 + 4 = 8 come out.
    static const QList<QJsonObject> rows{
        QJsonObject{{"client_id", "c4"}, {"name", "Andrea M."}, {"offering_title", "Coaching online"}},  // a bundle client
        QJsonObject{{"client_id", "d1"}, {"client_name", "  "}, {"member_name", "Pietro Sanna"}, {"client_picture", "/p/d1.jpg"}},
        QJsonObject{{"client_id", ""}, {"name", "Senza id"}},
        QJsonObject{{"name", "Id mancante"}},
        QJsonObject{{"client_id", "d2"}, {"client_username", "laura.p"}, {"offering_title", "Pacchetto 10 sedute"}},
        QJsonObject{{"client_id", "d2"}, {"username", "laura"}},  // the same direct client twice: two entries
        QJsonObject{{"client_id", 7}},
    };
    return rows;
}

TEST(TrainerClientRules, UnifiedListJoinsDirectHireRowsWithoutSorting) {
    const QList<tc::ClientEntry> entries = tc::buildUnifiedClientList(rulesBundle(), rulesDirectRows());
    // Bundle clients come first in their own order, then the new rows in theirs. The client c4
    // keeps its bundle name, not "Andrea M.", and only gains the flag. A blank client_name is
    // passed over for the next name field, and a row with no name at all becomes "Cliente".
    EXPECT_EQ(rulesNames(entries), (QStringList{"Giulia Rossi", "Luca Moretti", "Sara Conti", "Andrea Marino*", "Pietro Sanna*",
                                                "laura.p*", "laura*", "Cliente*"}));
    const TrainerClient& pietro = entries.at(4).client;
    EXPECT_EQ(pietro.id, QStringLiteral("d1"));
    EXPECT_EQ(pietro.status, QStringLiteral("active"));
    EXPECT_EQ(pietro.plan, QString()) << "no offering: an empty plan";
    EXPECT_EQ(pietro.profilePicture, std::optional<QString>(QStringLiteral("/p/d1.jpg")));
    EXPECT_FALSE(pietro.planExpiry);
    // Left unset, which is what later keeps a trainer from sharing such a client.
    EXPECT_FALSE(pietro.trainerId);
    EXPECT_EQ(entries.at(5).client.plan, QStringLiteral("Pacchetto 10 sedute"));
    EXPECT_EQ(entries.at(7).client.id, QStringLiteral("7")) << "a numeric id reads as its digits";
    EXPECT_EQ(tc::planLabel(pietro.plan), QStringLiteral("Nessuna scheda"));

    const tc::MobileCounts counts = tc::mobileCounts(entries);
    // In order: all, active, inactive, direct. Giulia, Andrea and the four added rows make 6
    // active, Luca and Sara are the 2 inactive, and Andrea with the four rows makes 5 direct.
    EXPECT_EQ(counts, (tc::MobileCounts{8, 6, 2, 5})) << "direct-hire-only clients count as active; at_risk is inactive";
}

TEST(TrainerClientRules, SearchAndFiltersOfTheTwoLayouts) {
    const QList<tc::ClientEntry> entries = tc::buildUnifiedClientList(rulesBundle(), rulesDirectRows());
    struct Case {
        const char* search;
        const char* key;
        QStringList mobile;
        QStringList desktop;
    };
    // The search ignores case and looks inside the name: "ro" finds "Rossi" and "Pietro" but not
    // "Moretti". Search and filter must both hold. The with_plan filter is more literal than the
    // plan badge: Andrea's padded "nessuna SCHEDA" passes the desktop filter as a plan, while
    // Luca's exact phrase doesn't. Of the two d2 entries only the one with an offering passes.
    const QList<Case> cases{
        {"", "all", rulesNames(entries), {"Giulia Rossi", "Luca Moretti", "Sara Conti", "Andrea Marino"}},
        {"", "active", {"Giulia Rossi", "Andrea Marino*", "Pietro Sanna*", "laura.p*", "laura*", "Cliente*"}, {"Giulia Rossi", "Andrea Marino"}},
        {"", "inactive", {"Luca Moretti", "Sara Conti"}, {"Luca Moretti", "Sara Conti"}},
        {"", "direct", {"Andrea Marino*", "Pietro Sanna*", "laura.p*", "laura*", "Cliente*"},
         {"Giulia Rossi", "Luca Moretti", "Sara Conti", "Andrea Marino"}},  // no desktop rule: every row passes
        {"", "with_plan", {"Giulia Rossi", "Andrea Marino*", "laura.p*"}, {"Giulia Rossi", "Andrea Marino"}},
        {"ro", "all", {"Giulia Rossi", "Pietro Sanna*"}, {"Giulia Rossi"}},
        {"forza", "all", {}, {}},  // the plan is never searched
        {"zzz", "active", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + "/" + c.key);
        const QString search = QString::fromUtf8(c.search);
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(rulesNames(tc::filterUnified(entries, search, key)), c.mobile);
        EXPECT_EQ(rulesNames(tc::filterClients(rulesBundle(), search, key)), c.desktop);
    }
    EXPECT_EQ(tc::filterLabel(QStringLiteral("with_plan")), QStringLiteral("Con scheda"));
    // A key with no label of its own is shown as it is.
    EXPECT_EQ(tc::filterLabel(QStringLiteral("something")), QStringLiteral("something"));
}

TEST(TrainerClientRules, PlanBadgeStatusColoursAndTags) {
    struct Case {
        const char* plan;
        bool badge;
        const char* label;
    };
    // Blanks and capitals are ignored only when deciding whether there is a plan. A real plan is
    // labelled unchanged, so "  Ipertrofia " keeps its blanks.
    for (const Case& c : {Case{"", false, "Nessuna scheda"}, Case{"   ", false, "Nessuna scheda"},
                          Case{" Nessuna Scheda ", false, "Nessuna scheda"}, Case{"Forza 5x5", true, "Forza 5x5"},
                          Case{"  Ipertrofia ", true, "  Ipertrofia "}}) {
        SCOPED_TRACE(c.plan);
        EXPECT_EQ(tc::clientPlanBadge(QString::fromUtf8(c.plan)).has_value(), c.badge);
        EXPECT_EQ(tc::planLabel(QString::fromUtf8(c.plan)), QString::fromUtf8(c.label));
    }
    // rgba() packs the colour as alpha, red, green, blue, so the leading FF means fully opaque.
    EXPECT_EQ(tc::statusColor(QStringLiteral("active")).rgba(), 0xFF22C55E);
    EXPECT_EQ(tc::statusColor(QStringLiteral("inactive")).rgba(), 0xFFEF4444);
    EXPECT_EQ(tc::statusColor(QStringLiteral("at_risk")), ClientColors::textSecondary()) << "at risk is a neutral dot, not red";

    TrainerClient all = rulesClient("x", "Tutto");
    all.viaLink = true;
    all.isPrivate = true;
    all.gymName = QStringLiteral("Movara Torino");
    // The order of the tags is fixed. "Diretto" comes from the flag of the entry, the others from
    // the client, and a client with none of them gets an empty list.
    EXPECT_EQ(tc::cardTags({all, true}), (QStringList{"Diretto", "Link", "Privato", "Movara Torino"}));
    EXPECT_EQ(tc::cardTags({rulesClient("y", "Niente"), false}), QStringList());
}

TEST(TrainerClientRules, ExpiryTonesCountWholeDaysTowardZero) {
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    struct Case {
        QString expiry;
        tc::ExpiryTone tone;
    };
    // The difference is cut to whole days before it is judged. An expiry 25 hours ago is -1 day
    // and overdue, but 23 hours ago is 0 days and still soon. At the other end 7 days and 23 hours
    // count as 7, the last soon value, and 8 days are normal. Text that is no date gives the
    // normal tone, not an error.
    const QList<Case> cases{
        {now.addSecs(-25 * 3600).toString(Qt::ISODate), tc::ExpiryTone::overdue},
        {now.addSecs(-23 * 3600).toString(Qt::ISODate), tc::ExpiryTone::soon},
        {now.addSecs(7 * 86400 + 23 * 3600).toString(Qt::ISODate), tc::ExpiryTone::soon},
        {now.addSecs(8 * 86400).toString(Qt::ISODate), tc::ExpiryTone::normal},
        {QStringLiteral("2026-03-05"), tc::ExpiryTone::overdue},
        {QStringLiteral("2026-03-15"), tc::ExpiryTone::soon},
        {QStringLiteral("2026-04-15"), tc::ExpiryTone::normal},
        {QStringLiteral("fine marzo"), tc::ExpiryTone::normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiry.toStdString());
        EXPECT_EQ(tc::expiryTone(c.expiry, now), c.tone);
    }
    EXPECT_EQ(tc::expiryColor(tc::ExpiryTone::soon).rgba(), 0xFFFACC15);
}

TEST(TrainerClientRules, ScopeLabelAndSharingRights) {
    // Zero gyms share the singular wording with one; the plural starts at 2.
    EXPECT_EQ(tc::allScopeLabel(0), QStringLiteral("Tutta la palestra"));
    EXPECT_EQ(tc::allScopeLabel(1), QStringLiteral("Tutta la palestra"));
    EXPECT_EQ(tc::allScopeLabel(2), QStringLiteral("Tutte le mie palestre"));

    TrainerClient mine = rulesClient("c1", "Mio");
    mine.trainerId = QStringLiteral("me");
    TrainerClient theirs = rulesClient("c2", "Altro");
    theirs.trainerId = QStringLiteral("other");
    // Built by the same function from a row without any trainer, so this client belongs to no
    // trainer id.
    const TrainerClient direct = tc::clientFromDirectRow(QJsonObject{{"client_id", "d1"}, {"name", "Diretto"}});
    struct Case {
        std::optional<QString> user;
        const char* role;
        const TrainerClient* client;
        bool may;
    };
    // An owner may share any of these clients, a trainer only one whose trainerId is their own.
    // With no user the answer is no, even in the owner role. The cases hold pointers to the
    // clients above, which outlive the loop.
    for (const Case& c : {Case{std::nullopt, "owner", &mine, false}, Case{QStringLiteral("me"), "trainer", &mine, true},
                          Case{QStringLiteral("me"), "trainer", &theirs, false}, Case{QStringLiteral("me"), "trainer", &direct, false},
                          Case{QStringLiteral("boss"), "owner", &theirs, true}, Case{QStringLiteral("boss"), "owner", &direct, true}}) {
        SCOPED_TRACE(c.role + std::string(" ") + c.client->name.toStdString());
        EXPECT_EQ(tc::canShareClient(c.user, QString::fromLatin1(c.role), *c.client), c.may);
    }
}

}  // namespace
