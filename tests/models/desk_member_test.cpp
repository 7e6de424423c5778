// The desk's reading of a member record: states derived from the subscription
// and certificate texts, ids and names with each reader's fallback, the photo
// rule, and the search, filter and count rules over a list.

#include "models/desk_member.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace desk_member_test {

using namespace desk_member;

// Builds a record from just the fields a test is about, so that an absent key can be tested as
// well as a null one. The keys go through QLatin1String and must be plain Latin-1.
QJsonObject member(std::initializer_list<std::pair<const char*, QJsonValue>> fields) {
    QJsonObject o;
    // A key given twice keeps its last value, since insert() replaces.
    for (const auto& [k, v] : fields) o.insert(QLatin1String(k), v);
    return o;
}

// One status drives four readings, and they need not move together: "trialing" and "manual" count
// as active but have no line at the check-in.
TEST(DeskMember, SubscriptionStatesGiveGroupBadgeAndCheckInLine) {
    struct Case {
        QJsonValue status;  // undefined: the key is absent
        SubscriptionGroup group;
        const char* badge;
        BadgeTone tone;
        const char* checkInLine;
    } cases[] = {
        {"active", SubscriptionGroup::active, "Attivo", BadgeTone::success, "Abbonamento attivo"},
        {"trialing", SubscriptionGroup::active, "Attivo", BadgeTone::success, ""},
        {"manual", SubscriptionGroup::active, "Manuale", BadgeTone::secondary, ""},
        {"past_due", SubscriptionGroup::lapsed, "In ritardo", BadgeTone::orange, ""},
        {"canceled", SubscriptionGroup::lapsed, "Annullato", BadgeTone::danger, ""},
        {"unpaid", SubscriptionGroup::lapsed, "Non pagato", BadgeTone::danger, ""},
        {"expiring", SubscriptionGroup::lapsed, "In scadenza", BadgeTone::orange, "In scadenza"},
        {"expired", SubscriptionGroup::lapsed, "Scaduto", BadgeTone::danger, "Abbonamento scaduto"},
        {"pending", SubscriptionGroup::lapsed, "In attesa", BadgeTone::secondary, "In attesa"},
        {"paused_by_owner", SubscriptionGroup::lapsed, "Sospeso dal gestore", BadgeTone::secondary, ""},
        {QJsonValue(), SubscriptionGroup::none, "Cash", BadgeTone::accent, ""},
        {QJsonValue(QJsonValue::Undefined), SubscriptionGroup::none, "Cash", BadgeTone::accent, ""},
    };
    for (const Case& c : cases) {
        // toString() gives an empty text for anything but a string, so the null row and the absent
        // one look alike in a failure trace.
        SCOPED_TRACE(c.status.toString().toStdString());
        QJsonObject m = member({{"id", "m-1"}});
        // The last row leaves the key out and the one before it stores a null. Both must read as
        // no subscription, with the badge "Cash".
        if (!c.status.isUndefined()) m.insert(QStringLiteral("subscription_status"), c.status);
        // In this table a status is lapsed unless it is active, trialing, manual or missing. So
        // "expiring" and "pending" are lapsed too, and anything built on the group treats them as
        // not active.
        EXPECT_EQ(group(m), c.group);
        EXPECT_EQ(subscriptionBadge(m).label, QLatin1String(c.badge));
        EXPECT_EQ(subscriptionBadge(m).tone, c.tone);
        EXPECT_EQ(checkInSubtitle(m), QLatin1String(c.checkInLine));
    }
}

TEST(DeskMember, CertificateStatesGiveTableTextChipAndFilters) {
    struct Case {
        QJsonValue state;
        // A null state is shown as "missing", but an unknown one is passed on unchanged. Its text,
        // chip and tone are still those of a missing certificate, so compare states with care.
        const char* shownState;
        const char* table;
        CertTone tone;
        const char* chip;
        const char* desktopKey;  // "" when no desktop chip takes it
    } cases[] = {
        {"valid", "valid", "Cert. valido", CertTone::success, "Cert valido", ""},
        {"expiring", "expiring", "In scadenza", CertTone::warning, "In scadenza", "cert_expiring"},
        {"expired", "expired", "Scaduto", CertTone::danger, "Scaduto", "cert_expired"},
        {"pending", "pending", "Da verificare", CertTone::amber, "Da verificare", "cert_pending"},
        {"missing", "missing", "Cert. mancante", CertTone::danger, "Cert mancante", ""},
        {QJsonValue(), "missing", "Cert. mancante", CertTone::danger, "Cert mancante", ""},
        {"lost_in_mail", "lost_in_mail", "Cert. mancante", CertTone::danger, "Cert mancante", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownState);
        // The subscription is the same in each row, so differences between them come from the
        // certificate alone.
        const QJsonObject m = member({{"id", "m-1"}, {"subscription_status", "active"}, {"cert_state", c.state}});
        EXPECT_EQ(certState(m), QLatin1String(c.shownState));
        EXPECT_EQ(certTableText(m).label, QLatin1String(c.table));
        EXPECT_EQ(certTableText(m).tone, c.tone);
        // The chip label is made from the state, not from the record, and its wording is shorter
        // than the table's for valid and missing.
        EXPECT_EQ(certChipLabel(certState(m)), QLatin1String(c.chip));
        // Each row is tried against all three keys and may match at most its own. Valid, missing
        // and unknown states have no desktop key and must match none of them.
        for (const char* key : {"cert_expiring", "cert_expired", "cert_pending"})
            EXPECT_EQ(matchesDesktopFilter(m, QString::fromLatin1(key)), QLatin1String(key) == QLatin1String(c.desktopKey)) << key;
        // The narrow chip of the shown state keeps it; "missing" also takes an absent state.
        EXPECT_TRUE(matchesChipFilters(m, std::nullopt, QString::fromLatin1(c.shownState)));
    }
    EXPECT_TRUE(matchesChipFilters(member({{"id", "m-2"}}), std::nullopt, QStringLiteral("missing")));
}

// The cautions come from two separate checks, one on the subscription and one on the certificate.
// A member without a plan raises none, whereas a member without a certificate does.
TEST(DeskMember, TheCheckInSaysALapsedPlanAndACertificateNotVerified) {
    const struct {
        const char* name;
        QJsonObject fields;
        // The order matters in the comparison: the subscription comes before the certificate. An
        // empty list means there is nothing to say.
        QStringList cautions;
    } cases[] = {
        {"all in order", {{"subscription_status", "active"}, {"cert_state", "valid"}}, {}},
        {"expiring is still valid", {{"subscription_status", "manual"}, {"cert_state", "expiring"}}, {}},
        {"no plan (cash) and valid", {{"cert_state", "valid"}}, {}},
        {"plan ended", {{"subscription_status", "canceled"}, {"cert_state", "valid"}}, {"abbonamento non attivo"}},
        {"unpaid, certificate expired", {{"subscription_status", "unpaid"}, {"cert_state", "expired"}},
         {"abbonamento non attivo", "certificato scaduto"}},
        {"certificate to verify", {{"subscription_status", "active"}, {"cert_state", "pending"}}, {"certificato da verificare"}},
        {"no certificate", {{"subscription_status", "trialing"}}, {"certificato mancante"}},
    };
    for (const auto& c : cases) {
        // The table is const, so the id goes into a copy of the fields.
        QJsonObject fields = c.fields;
        fields.insert("id", "m-1");
        EXPECT_EQ(checkInCautions(fields), c.cautions) << c.name;
    }
}

TEST(DeskMember, IdsNamesPhotosAndTheCheckedInFlag) {
    const QJsonObject numeric = member({{"id", 42}, {"name", "Sara Esposito"}});
    // A numeric id is turned into text, so both forms can be compared and put into requests alike.
    EXPECT_EQ(id(numeric), QStringLiteral("42"));
    const QJsonObject onlyUserId = member({{"user_id", "u-7"}, {"username", "pietro.ferri"}});
    // id() reads its own key and nothing else, while actionId() goes on to "user_id" when "id" is
    // absent. Code that must tell the two apart has to pick the right one.
    EXPECT_EQ(id(onlyUserId), std::nullopt);
    EXPECT_EQ(actionId(onlyUserId), QStringLiteral("u-7"));
    EXPECT_EQ(actionId(member({{"id", ""}, {"user_id", "u-8"}})), QString()) << "an empty id is not replaced";

    // The order is name, then username, then the caller's fallback. A name that is present but
    // empty ends the search, as checked below.
    EXPECT_EQ(nameOrUsername(onlyUserId, QStringLiteral("?")), QStringLiteral("pietro.ferri"));
    EXPECT_EQ(nameOrUsername(member({}), QStringLiteral("?")), QStringLiteral("?"));
    EXPECT_EQ(nameOrUsername(member({{"name", ""}, {"username", "x"}}), QStringLiteral("?")), QString())
        << "an empty name stays empty";
    // nameOr() does not look at the username: this record has one and still gets the fallback.
    EXPECT_EQ(nameOr(onlyUserId, QStringLiteral("Cliente")), QStringLiteral("Cliente"));
    // Upper case must work beyond ASCII, so "é" gives "É". An empty name gives "?".
    EXPECT_EQ(initialOf(QStringLiteral("élodie")), QString::fromUtf8("É"));
    EXPECT_EQ(initialOf(QString()), QStringLiteral("?"));

    // The text "null" counts as no photo, just like an empty text and a JSON null; otherwise it
    // would be taken for a path.
    EXPECT_EQ(photo(member({{"profile_picture", "null"}})), std::nullopt);
    EXPECT_EQ(photo(member({{"profile_picture", ""}})), std::nullopt);
    EXPECT_EQ(photo(member({{"profile_picture", QJsonValue()}})), std::nullopt);
    EXPECT_EQ(photo(member({{"profile_picture", "/media/p/9.jpg"}})), QStringLiteral("/media/p/9.jpg"));

    EXPECT_TRUE(checkedInToday(member({{"checked_in_today", true}})));
    // The flag must be the JSON value true; the text "true" does not count as a check-in.
    EXPECT_FALSE(checkedInToday(member({{"checked_in_today", "true"}})));
    EXPECT_FALSE(checkedInToday(member({{"checked_in_today", QJsonValue()}})));
}

TEST(DeskMember, SearchRulesDifferByReader) {
    // "ro" occurs in the e-mail and in neither name, and "z" occurs nowhere, which lets the rows
    // tell the three searches apart.
    const QJsonObject sara = member({{"id", "m-102"}, {"name", "Sara Esposito"}, {"username", "sara.esposito"},
                                     {"email", "s.esp@studio-rossi.it"}});
    struct Case {
        const char* query;
        bool client;
        bool checkin;
        bool sheet;
    } cases[] = {
        {"z", true, false, false},        // one character: the client search does not filter, the others do
        {"RO", true, false, true},        // only the e-mail holds "ro"
        {"espo", true, true, true},
        {"esposito ", false, false, true},  // the trailing space matches nowhere, the sheet trims it
        {"studio-rossi", true, false, true},
        {" Sara", false, false, true},
        {"", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // Does not trim and does not filter below two characters, so "z" and an empty query both
        // keep the record. "esposito " fails because nothing follows the surname.
        EXPECT_EQ(matchesClientSearch(sara, QString::fromUtf8(c.query)), c.client);
        // Leaves the e-mail out, so "RO" finds nothing, and an empty query matches nobody instead
        // of everybody.
        EXPECT_EQ(matchesCheckinSearch(sara, QString::fromUtf8(c.query)), c.checkin);
        // Trims the query first, so "esposito " and " Sara" both match. It filters from the first
        // character on: "z" is refused.
        EXPECT_EQ(matchesSheetSearch(sara, QString::fromUtf8(c.query)), c.sheet);
    }
}

TEST(DeskMember, FiltersAndCountsOverAList) {
    // Record 4 has no subscription and record 5 no certificate state, so the missing values are
    // counted too.
    const QList<QJsonObject> list{
        member({{"id", "1"}, {"name", "Anna"}, {"subscription_status", "active"}, {"cert_state", "valid"}}),
        member({{"id", "2"}, {"name", "Bruno"}, {"subscription_status", "manual"}, {"cert_state", "expiring"}}),
        member({{"id", "3"}, {"name", "Carla"}, {"subscription_status", "expired"}, {"cert_state", "expired"}}),
        member({{"id", "4"}, {"name", "Dario"}, {"cert_state", "pending"}}),
        member({{"id", "5"}, {"name", "Elisa"}, {"subscription_status", "past_due"}}),
        member({{"id", "6"}, {"name", "Fabio"}, {"subscription_status", "trialing"}, {"cert_state", "expired"}}),
    };
    // Records 1, 2 and 6 are active, 3 and 5 lapsed and 4 cash. The certificate counts cut across
    // these groups: the expired ones are 3, which is lapsed, and 6, which is active.
    const Counts counts = countsOf(list);
    EXPECT_EQ(counts.all, 6);
    EXPECT_EQ(counts.active, 3);
    EXPECT_EQ(counts.lapsed, 2);
    EXPECT_EQ(counts.cash, 1);
    EXPECT_EQ(counts.certExpiring, 1);
    EXPECT_EQ(counts.certExpired, 2);
    EXPECT_EQ(counts.certPending, 1);
    EXPECT_EQ(counts.active + counts.lapsed + counts.cash, counts.all) << "the groups cover every record once";

    // Joins the ids in the order returned, so each row also checks that filtering keeps the order
    // of the list. It relies on the ids being texts here, as toString() gives an empty text for a
    // number.
    const auto ids = [](const QList<QJsonObject>& rows) {
        QStringList out;
        for (const QJsonObject& r : rows) out << r.value("id").toString();
        return out.join(',');
    };
    struct Case {
        std::optional<QString> filter;
        const char* query;
        const char* ids;
    } cases[] = {
        {std::nullopt, "", "1,2,3,4,5,6"},
        {QStringLiteral("active"), "", "1,2,6"},
        {QStringLiteral("lapsed"), "", "3,5"},
        {QStringLiteral("cash"), "", "4"},
        {QStringLiteral("cert_expired"), "", "3,6"},
        {QStringLiteral("cert_expired"), "fa", "6"},
        {QStringLiteral("no_such_key"), "", "1,2,3,4,5,6"},
        {std::nullopt, "a", "1,2,3,4,5,6"},
        {std::nullopt, "ar", "3,4"},
    };
    // Filter and query combine: 3 and 6 have an expired certificate and "fa" leaves Fabio. An
    // unknown key filters nothing. The single "a" keeps Bruno, who has no such letter, because one
    // character does not filter; "ar" leaves Carla and Dario.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.value_or(QStringLiteral("<none>")).toStdString() + " / " + c.query);
        EXPECT_EQ(ids(filteredForDesktop(list, c.filter, QString::fromLatin1(c.query))), QLatin1String(c.ids));
        // The count shown for a key must equal the rows that the key gives without a query. This
        // holds for the unknown key too, where both are the whole list.
        if (c.filter) { EXPECT_EQ(counts.of(*c.filter), filteredForDesktop(list, c.filter, QString()).size()); }
    }
    // The narrow selections combine with AND.
    EXPECT_TRUE(matchesChipFilters(list[5], QStringLiteral("active"), QStringLiteral("expired")));
    // Index 2 is record 3: its certificate is expired as asked, but its subscription is lapsed, so
    // one match out of two is not enough.
    EXPECT_FALSE(matchesChipFilters(list[2], QStringLiteral("active"), QStringLiteral("expired")));
    EXPECT_FALSE(matchesChipFilters(list[3], QStringLiteral("lapsed"), std::nullopt)) << "no subscription is not lapsed";
}

}  // namespace desk_member_test
