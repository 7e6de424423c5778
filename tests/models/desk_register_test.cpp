// The register's column weights (defaults, the stored form and what is
// refused from it, the 70 px limit of a drag) and its row filter, which must
// agree with the member records' own desktop filter and search.

#include "models/desk_register.h"

#include <gtest/gtest.h>
#include <QJsonArray>

namespace desk_register_test {

using desk_register::ColumnWeights;

// One unsound entry discards the whole stored list instead of being patched in place. With
// "4.0000", "0.0000", "2.0000", "3.0000" the result is 4, 5, 2, 3, all defaults. To be accepted, a
// list needs four entries, each of them a finite number above zero.
TEST(DeskRegisterWeights, StoredValuesThatAreNotSoundGiveTheDefaults) {
    struct Case {
        const char* name;
        // An empty optional stands for nothing stored, which is a different case from text that
        // cannot be read.
        std::optional<QString> stored;
        std::array<double, 4> expected;
    } cases[] = {
        {"absent", std::nullopt, {4, 5, 2, 3}},
        {"three entries", QStringLiteral("[\"4.0000\",\"5.0000\",\"2.0000\"]"), {4, 5, 2, 3}},
        {"a zero", QStringLiteral("[\"4.0000\",\"0.0000\",\"2.0000\",\"3.0000\"]"), {4, 5, 2, 3}},
        {"a negative", QStringLiteral("[\"4.0000\",\"-1.0000\",\"2.0000\",\"3.0000\"]"), {4, 5, 2, 3}},
        {"not a number", QStringLiteral("[\"4.0000\",\"largo\",\"2.0000\",\"3.0000\"]"), {4, 5, 2, 3}},
        {"nan", QStringLiteral("[\"nan\",\"5.0000\",\"2.0000\",\"3.0000\"]"), {4, 5, 2, 3}},
        {"infinite", QStringLiteral("[\"inf\",\"5.0000\",\"2.0000\",\"3.0000\"]"), {4, 5, 2, 3}},
        {"not a list", QStringLiteral("4,5,2,3"), {4, 5, 2, 3}},
        {"sound", QStringLiteral("[\"3.5000\",\"5.5000\",\"2.2500\",\"2.7500\"]"), {3.5, 5.5, 2.25, 2.75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact comparison of doubles works because 3.5, 5.5, 2.25 and 2.75 have exact binary
        // forms.
        EXPECT_EQ(ColumnWeights::fromStored(c.stored).weights(), c.expected);
    }
    EXPECT_EQ(ColumnWeights().stored(), QStringLiteral("[\"4.0000\",\"5.0000\",\"2.0000\",\"3.0000\"]"));
    // Index 8 is the "sound" row, so a row inserted above it shifts this lookup. Its weights
    // differ from the defaults, so a round trip that fell back to them would fail here.
    const ColumnWeights sound = ColumnWeights::fromStored(cases[8].stored);
    EXPECT_EQ(ColumnWeights::fromStored(sound.stored()).weights(), sound.weights()) << "what is written reads back";
}

TEST(DeskRegisterWeights, WidthsShareTheRoomAndADragStopsAt70Px) {
    ColumnWeights w;
    // 132 px of the line are fixed: 1532 px leave 1400 for the columns, 4:5:2:3.
    EXPECT_EQ(w.widths(1532), (std::array<double, 4>{400, 500, 200, 300}));
    // At 132 px the fixed part takes the whole line, so the columns share 0 px.
    EXPECT_EQ(w.widths(132), (std::array<double, 4>{0, 0, 0, 0}));
    // 120 px is less than the fixed 132, so there is no room to turn pixels into weight and the
    // drag is refused.
    EXPECT_FALSE(w.resize(0, 10, 120));
    // STATO (200 px) may shrink to exactly 70 px, not below.
    EXPECT_TRUE(w.resize(1, 130, 1532));
    // The weights add up to 14 over 1400 px, so one unit is 100 px. Dragging border 1 by 130 px
    // moves 1.3 units from column 2 to column 1: 2 becomes 0.7, which is 70 px, and 5 becomes 6.3.
    EXPECT_NEAR(w.widths(1532)[2], 70, 1e-6);
    EXPECT_NEAR(w.widths(1532)[1], 630, 1e-6);
    const auto before = w.weights();
    // One more pixel would leave column 2 at 69 px.
    EXPECT_FALSE(w.resize(1, 1, 1532));
    EXPECT_EQ(w.weights(), before) << "a refused step changes nothing";
    EXPECT_TRUE(w.resize(1, -30, 1532)) << "dragging back moves it again";
    // A drag only moves weight between the two neighbours of the border, so the total stays 4 + 5
    // + 2 + 3.
    EXPECT_NEAR(w.sum(), 14, 1e-9);
    // Border i lies between columns i and i + 1, so 2 is the last one that can be dragged.
    EXPECT_FALSE(w.resize(3, 5, 1532)) << "no border after the last column";
}

TEST(DeskRegisterRows, TheFilterAgreesWithTheRecordsOwnRules) {
    QList<QJsonObject> records;
    const char* statuses[] = {"active", "trialing", "manual", "past_due", "expired", nullptr};
    const char* certs[] = {"valid", "expiring", "expired", "pending", nullptr};
    // The statuses repeat every 6 records and the certificates every 5, so 30 records hold each
    // pairing once and 60 hold it twice.
    for (int i = 0; i < 60; ++i) {
        QJsonObject m{{"id", QString::number(i)}, {"name", QStringLiteral("Socio %1 Rossi").arg(i)},
                      {"username", QStringLiteral("socio%1").arg(i)}, {"email", QStringLiteral("s%1@palestra.it").arg(i)}};
        // A null entry leaves the key out altogether, so records without a status or certificate
        // state are compared too.
        if (statuses[i % 6]) m.insert("subscription_status", QLatin1String(statuses[i % 6]));
        if (certs[i % 5]) m.insert("cert_state", QLatin1String(certs[i % 5]));
        records.append(m);
    }
    const QList<desk_register::Row> rows = desk_register::rowsOf(records);
    for (const std::optional<QString>& filter : {std::optional<QString>(), std::optional<QString>(QStringLiteral("active")),
                                                 std::optional<QString>(QStringLiteral("lapsed")), std::optional<QString>(QStringLiteral("cash")),
                                                 std::optional<QString>(QStringLiteral("cert_expired")),
                                                 std::optional<QString>(QStringLiteral("cert_pending"))})
        for (const char* query : {"", "1", "ROSSI", "socio1", "@palestra", "zz"}) {
            SCOPED_TRACE(filter.value_or(QStringLiteral("-")).toStdString() + " / " + query);
            QStringList fromRows, fromRecords;
            // The filter returns positions in rows, not rows, so the ids are looked up through
            // them.
            for (int i : desk_register::filtered(rows, filter, QLatin1String(query))) fromRows << rows[i].id;
            for (const QJsonObject& m : desk_member::filteredForDesktop(records, filter, QLatin1String(query)))
                fromRecords << m.value("id").toString();
            // Comparing lists instead of sets makes the order of the results count as well.
            EXPECT_EQ(fromRows, fromRecords);
        }
}

// A turnstile's check-in frame names its member by id, else by username,
// else by a name only one member has; a name two members share, or nobody's,
// names no row.
TEST(DeskRegisterCheckins, AFrameNamesItsMembersRowByIdUsernameOrAnUnsharedName) {
    // The expected numbers below are positions in this list. The last record has its id under
    // "user_id" only, and must still be found by it.
    const QList<desk_register::Row> rows = desk_register::rowsOf({
        QJsonObject{{"id", "m-1"}, {"name", "Sara Esposito"}, {"username", "sara.esposito"}},
        QJsonObject{{"id", "m-2"}, {"name", "Luca Bianchi"}, {"username", "luca.b"}},
        QJsonObject{{"id", "m-3"}, {"name", "Luca Bianchi"}, {"username", "luca.bianchi"}},
        QJsonObject{{"user_id", "u-4"}, {"name", "Marta Gallo"}, {"username", "marta"}},
    });
    struct Case {
        const char* name;
        // The id may come as user_id, client_id or member_id. Once a frame carries one, a failed
        // lookup ends the search: "m-9" with the name "Sara Esposito" gives no row, not row 0.
        QJsonObject frame;
        std::optional<int> row;
    } cases[] = {
        {"user id", {{"user_id", "m-2"}, {"name", "Sara Esposito"}}, 1},
        {"client id", {{"client_id", "u-4"}}, 3},
        {"an unknown id wins over the name", {{"member_id", "m-9"}, {"name", "Sara Esposito"}}, std::nullopt},
        {"username, any case, trimmed", {{"username", " Luca.Bianchi "}, {"name", "Luca Bianchi"}}, 2},
        {"an unshared name", {{"member_name", "sara esposito"}}, 0},
        {"a shared name", {{"client_name", "Luca Bianchi"}}, std::nullopt},
        {"nobody listed", {{"name", "Ospite"}}, std::nullopt},
        {"no name at all", {{"type", "client_checkin"}}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(desk_register::rowOfCheckin(rows, c.frame), c.row) << c.name;
}

}  // namespace desk_register_test
