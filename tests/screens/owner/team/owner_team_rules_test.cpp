// The Team zone's rules without a view: the zone list by gym, the
// commission lookup, the row figures, the failure texts, the rate inputs,
// the gym-scope line, the role badge and the invitation's share link.

#include "screens/owner/team/owner_team_zone.h"

#include "core/http_types.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <gtest/gtest.h>

namespace owner_team_rules_test {

using team_zone::TeamEntry;

// The id doubles as the username, so a case can be read by one short text. The key "team_scope" is
// added just for a non-empty scope: member("a") has no such key at all, which is what a member
// without a scope looks like to the list builder.
QJsonObject member(const QString& id, const QString& scope = QString()) {
    QJsonObject m{{"id", id}, {"username", id}};
    if (!scope.isEmpty()) m.insert("team_scope", scope);
    return m;
}

// The entries as short texts: "m:<id>", "h:<label>", "link".
QStringList shape(const QList<TeamEntry>& entries) {
    QStringList out;
    // The kinds are told apart in this order, and whatever is neither member nor header reads as
    // "link". The link's own text is dropped here, so the test compares it separately.
    for (const TeamEntry& e : entries) {
        if (e.kind == TeamEntry::Kind::member) out << QStringLiteral("m:") + e.member.value("id").toString();
        else if (e.kind == TeamEntry::Kind::header) out << QStringLiteral("h:") + e.text;
        else out << QStringLiteral("link");
    }
    return out;
}

// Two inputs decide the list. Headers appear as soon as one member has the scope "multi", even
// with a single gym, while the link depends on severalGyms alone: two gyms with nobody give just
// the link, and one gym with nobody gives an empty list. Within a group the members keep their
// input order, so a, m, b becomes a, b and then m.
TEST(OwnerTeamRules, TheZoneListGroupsByGymOnlyWhenThereIsMoreThanOneGym) {
    const struct {
        const char* name;
        QList<QJsonObject> members;
        bool severalGyms;
        QStringList expected;
    } cases[] = {
        {"one gym, nobody in several", {member("a"), member("b", "single")}, false, {"m:a", "m:b"}},
        {"two gyms, mixed", {member("a"), member("m", "multi"), member("b")}, true,
         {"h:Questa palestra", "m:a", "m:b", "h:In più palestre", "m:m", "link"}},
        {"two gyms, nobody", {}, true, {"link"}},
        {"one gym, nobody", {}, false, {}},
        {"one gym with a member in several", {member("a"), member("m", "multi")}, false,
         {"h:Questa palestra", "m:a", "h:In più palestre", "m:m"}},
        {"\"Multi\" is not \"multi\"", {member("a", "Multi")}, false, {"m:a"}},
    };
    for (const auto& c : cases) {
        const QList<TeamEntry> entries = team_zone::_buildTeamList(c.members, c.severalGyms);
        EXPECT_EQ(shape(entries), c.expected) << c.name;
        // shape() reduces this entry to "link", so its wording is checked here against the shared
        // constant.
        for (const TeamEntry& e : entries)
            if (e.kind == TeamEntry::Kind::familyLink) { EXPECT_EQ(e.text, team_zone::kFamilyTeamLink); }
    }
}

// A row's "trainer_id" is compared first and its "id" stands in when that key is missing. The
// comparison is between JSON values, so a member with the text "7" does not find the row whose
// trainer_id is the number 7, while a member with the number 7 finds it and its due of 30.
TEST(OwnerTeamRules, ACommissionIsFoundByTrainerIdThenIdWithJsonEquality) {
    const QList<QJsonObject> rows{QJsonObject{{"trainer_id", "t1"}, {"commission_due", 10}},
                                  QJsonObject{{"id", "t2"}, {"commission_due", 20}},
                                  QJsonObject{{"trainer_id", 7}, {"commission_due", 30}}};
    const struct {
        // The id is a QJsonValue and not a QString, because the cases need both the text "7" and
        // the number 7.
        QJsonValue id;
        std::optional<double> due;
    } cases[] = {{"t1", 10}, {"t2", 20}, {"7", std::nullopt}, {7, 30}, {"zz", std::nullopt}};
    // The index is built once from all rows and must agree with the row-by-row lookup for every id
    // below, misses included. A change to the matching rule has to be made in both.
    const team_zone::CommissionIndex index(rows);
    for (const auto& c : cases) {
        const auto found = team_zone::_commissionFor(QJsonObject{{"id", c.id}}, rows);
        EXPECT_EQ(index.find(QJsonObject{{"id", c.id}}), found) << "the index finds the same row";
        // This has to stop the test on a mismatch, because the next line reads *c.due, which is
        // valid only when a due is expected.
        ASSERT_EQ(found.has_value(), c.due.has_value()) << c.id.toVariant().toString().toStdString();
        if (found) { EXPECT_EQ(found->value("commission_due").toDouble(), *c.due); }
    }
    // A member without "id" reads as the empty text, as a row without "trainer_id" does.
    EXPECT_TRUE(team_zone::_commissionFor(QJsonObject{}, {QJsonObject{{"id", "x"}}}).has_value());
    // With "trainer_id" present the row no longer reads as the empty text. The member's empty id
    // equals neither "t" nor "x", so nothing is found.
    EXPECT_FALSE(team_zone::_commissionFor(QJsonObject{}, {QJsonObject{{"trainer_id", "t"}, {"id", "x"}}}).has_value());
    // The first row in list order wins, whichever key matched it.
    const QList<QJsonObject> both{QJsonObject{{"id", "k"}, {"n", 1}}, QJsonObject{{"trainer_id", "k"}, {"n", 2}}};
    // Both rows match "k", the first by "id" and the second by "trainer_id". The result n = 1
    // shows that "trainer_id" has no priority across rows; it does only within one row.
    EXPECT_EQ(team_zone::_commissionFor(QJsonObject{{"id", "k"}}, both)->value("n").toInt(), 1);
    EXPECT_EQ(team_zone::CommissionIndex(both).find(QJsonObject{{"id", "k"}})->value("n").toInt(), 1);
}

// The raw figures stay unrounded in rowFigures and are rounded when they become text: 1250.6 reads
// 1251 and 99.5 reads 100. The client count comes from "client_count", and "sub_count" is used
// when that key is missing.
TEST(OwnerTeamRules, RowFiguresFallBackToSubscriptionsAndRoundTheRate) {
    const auto f = team_zone::rowFigures(QJsonObject{{"total_revenue", 1250.6}, {"commission_due", 99.5}, {"sub_count", 4}});
    EXPECT_EQ(team_zone::wholeEuros(f.revenue), QStringLiteral("1251 €"));
    EXPECT_EQ(team_zone::wholeEuros(f.due), QStringLiteral("100 €"));
    EXPECT_EQ(f.clients, 4);
    EXPECT_EQ(team_zone::rowFigures(QJsonObject{{"client_count", 2}, {"sub_count", 4}}).clients, 2);
    // A member without a commission row is passed as nullopt, which gives zeros and not an error,
    // so the row can still be drawn.
    const auto none = team_zone::rowFigures(std::nullopt);
    EXPECT_EQ(team_zone::wholeEuros(none.revenue), QStringLiteral("0 €"));
    EXPECT_EQ(none.clients, 0);
    EXPECT_EQ(team_zone::ratePill(QJsonObject{{"commission_rate", 12.6}}), QStringLiteral("13%"));
    EXPECT_EQ(team_zone::ratePill(QJsonObject{{"commission_rate", 20}}), QStringLiteral("20%"));
    // A null rate and a missing one both mean that there is no pill, which differs from a pill
    // with a text. Callers must test the optional before they read it.
    EXPECT_FALSE(team_zone::ratePill(QJsonObject{{"commission_rate", QJsonValue::Null}}).has_value());
    EXPECT_FALSE(team_zone::ratePill(QJsonObject{}).has_value());
}

// Builds the two shapes of failure that the error text tells apart. With a status it is a bad
// response that carries a reply and body; with nullopt it is a connection error without a reply,
// and the body argument is ignored.
std::exception_ptr httpFailure(std::optional<int> status, const QJsonValue& body) {
    std::optional<http::HttpResponse> reply;
    if (status) {
        reply = http::HttpResponse();
        reply->statusCode = *status;
        reply->data = body;
    }
    // The error is wrapped in an exception_ptr because _teamErr takes one, which also lets the
    // cases pass other exception types and a null pointer.
    return std::make_exception_ptr(http::HttpError(status ? http::ErrorKind::badResponse : http::ErrorKind::connectionError, {},
                                                   reply, QStringLiteral("failed")));
}

// The sources are tried in order: a usable "detail" replaces the whole text, else the reply's
// status is added to the fallback, else a missing reply is named as a failed connection. A numeric
// detail of 5 reads "5", but a null one counts as absent, so 409 shows the fallback with "(errore
// 409)". Errors of another type, and no error at all, give the plain fallback.
TEST(OwnerTeamRules, AFailedTeamRequestReadsDetailThenStatusThenConnection) {
    const QString fallback = QStringLiteral("Impossibile cambiare username");
    const struct {
        const char* name;
        std::exception_ptr error;
        QString expected;
    } cases[] = {
        {"detail", httpFailure(400, QJsonObject{{"detail", "Username già in uso"}}), "Username già in uso"},
        {"numeric detail", httpFailure(422, QJsonObject{{"detail", 5}}), "5"},
        {"500 without detail", httpFailure(500, QJsonObject{{"error", "x"}}), fallback + " (errore 500)"},
        {"null detail", httpFailure(409, QJsonObject{{"detail", QJsonValue::Null}}), fallback + " (errore 409)"},
        {"text body", httpFailure(502, QJsonValue(QStringLiteral("Bad gateway"))), fallback + " (errore 502)"},
        {"no reply", httpFailure(std::nullopt, QJsonValue()), fallback + " (connessione non riuscita)"},
        {"another error", std::make_exception_ptr(std::runtime_error("boom")), fallback},
        {"no error", std::exception_ptr(), fallback},
    };
    for (const auto& c : cases) EXPECT_EQ(team_zone::_teamErr(c.error, fallback), c.expected) << c.name;
}

// 0.125 is exact in binary, so it is a true tie between 12 and 13 cents and shows the direction of
// rounding. The texts use a decimal comma, two decimals and no thousands separator.
TEST(OwnerTeamRules, EuroTextsRoundHalfCentsAwayFromZero) {
    EXPECT_EQ(team_zone::_eur(1250.5), QStringLiteral("1250,50 €"));
    EXPECT_EQ(team_zone::_eur(0.125), QStringLiteral("0,13 €"));
    EXPECT_EQ(team_zone::_eur(-3), QStringLiteral("-3,00 €"));
    EXPECT_EQ(team_zone::_eur(0), QStringLiteral("0,00 €"));
    EXPECT_EQ(team_zone::_eurLabel(12.5), QStringLiteral("12,50 €"));
    EXPECT_EQ(team_zone::_eurLabel(35), QStringLiteral("35,00 €"));
    // Rounding half to even would give 12 here, and rounding half up would give -12 for the
    // negative value below; the pair pins the rule on both sides of zero.
    EXPECT_EQ(team_zone::roundHalfAway(12.5), 13);
    EXPECT_EQ(team_zone::roundHalfAway(-12.5), -13);
}

// A session rate has three outcomes, hence the separate flag: a valid number, a valid blank that
// means no rate, and invalid text. Testing the optional alone would mix up a blank field with
// "abc". Spaces around the number are dropped, and "inf" is refused even though a number parser
// may accept it.
TEST(OwnerTeamRules, RatesReadACommaAndRefuseWhatIsNotARate) {
    const struct {
        QString text;
        bool valid;
        std::optional<double> rate;
    } session[] = {{"12,5", true, 12.5}, {" 35.00 ", true, 35.0}, {"0", true, 0.0}, {"", true, std::nullopt},
                   {"   ", true, std::nullopt}, {"-3", false, std::nullopt}, {"abc", false, std::nullopt},
                   {"1,2,3", false, std::nullopt}, {"inf", false, std::nullopt}};
    for (const auto& c : session) {
        const team_zone::RateInput in = team_zone::parseSessionRate(c.text);
        EXPECT_EQ(in.valid, c.valid) << c.text.toStdString();
        EXPECT_EQ(in.rate, c.rate) << c.text.toStdString();
    }
    const struct {
        QString text;
        // A commission has no valid blank, so one optional is enough: empty, unreadable and
        // out-of-range texts all give nullopt. Both ends of the range 0 to 100 are accepted, and
        // 100.5 is not.
        std::optional<double> rate;
    } commission[] = {{"12,5", 12.5}, {"30", 30.0}, {"0", 0.0}, {"100", 100.0}, {"100.5", std::nullopt},
                      {"-1", std::nullopt}, {"", std::nullopt}, {"venti", std::nullopt}};
    for (const auto& c : commission) EXPECT_EQ(team_zone::parseCommissionRate(c.text), c.rate) << c.text.toStdString();
}

// No gym list and a list of one gym read the same. From two gyms on, today's gym is named only
// when "here" is false and "current_gym_name" is present; with either one missing the line falls
// back to the general sentence.
TEST(OwnerTeamRules, TheGymScopeLineSaysWhereTheMemberWorksToday) {
    const QJsonArray three{"Milano", "Torino", "Centro"};
    const struct {
        QJsonObject member;
        QString expected;
    } cases[] = {
        {QJsonObject{}, "Solo questa palestra. Accendi le altre per farlo lavorare anche lì."},
        {QJsonObject{{"gym_names", QJsonArray{"Milano"}}}, "Solo questa palestra. Accendi le altre per farlo lavorare anche lì."},
        {QJsonObject{{"gym_names", three}, {"here", true}, {"current_gym_name", "Centro"}},
         "Lavora in 3 palestre e cambia sede dalla sua app."},
        {QJsonObject{{"gym_names", three}, {"here", false}}, "Lavora in 3 palestre e cambia sede dalla sua app."},
        {QJsonObject{{"gym_names", three}, {"here", false}, {"current_gym_name", "Centro"}},
         "Lavora in 3 palestre. Oggi è in Centro."},
    };
    for (const auto& c : cases) EXPECT_EQ(team_zone::teamScopeLine(c.member), c.expected);
}

// A person reads by name; the user name only where no name exists.
TEST(OwnerTeamRules, APersonIsShownByNameAndByUsernameOnlyWithoutOne) {
    // Each row is read twice because the two callers trust different keys. By default "name" is
    // tried and "trainer_name" is ignored; a commission row tries "trainer_name" first and then
    // "name". Names are trimmed, and blank, null or non-text values are passed over until
    // "username" is reached.
    const struct {
        QJsonObject row;
        QString member, commission;  // as a team row, as a commission row
    } cases[] = {
        {{{"name", "Marco Bianchi"}, {"username", "demo.trainer"}}, "Marco Bianchi", "Marco Bianchi"},
        {{{"trainer_name", "Marco B."}, {"name", "Marco Bianchi"}, {"username", "demo.trainer"}}, "Marco Bianchi", "Marco B."},
        {{{"trainer_name", "Marco Bianchi"}, {"username", "demo.trainer"}}, "demo.trainer", "Marco Bianchi"},
        {{{"name", "  Sara Colombo "}, {"username", "sara.colombo"}}, "Sara Colombo", "Sara Colombo"},
        {{{"name", "   "}, {"trainer_name", QJsonValue::Null}, {"username", "sara.colombo"}}, "sara.colombo", "sara.colombo"},
        {{{"name", 7}, {"username", "sara.colombo"}}, "sara.colombo", "sara.colombo"},
        {{{"username", "sara.colombo"}}, "sara.colombo", "sara.colombo"},
        {{}, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(team_zone::teamPersonName(c.row), c.member) << QJsonDocument(c.row).toJson().toStdString();
        EXPECT_EQ(team_zone::teamPersonName(c.row, {"trainer_name", "name"}), c.commission) << QJsonDocument(c.row).toJson().toStdString();
    }
}

// The text "nutri_both" contains both words, so testing "both" first would label it
// "Trainer+Nutri". A non-empty sub_role beats the role; an empty one is treated as absent. Roles
// without a label of their own read "Trainer" here, whereas credentialsRoleLabel turns unknown
// roles into "Staff".
TEST(OwnerTeamRules, TheRoleBadgeTestsNutriBeforeBoth) {
    const struct {
        QJsonObject member;
        QString expected;
    } cases[] = {{QJsonObject{{"sub_role", "nutri_both"}}, "Nutrizionista"},
                 {QJsonObject{{"sub_role", "both"}, {"role", "nutritionist"}}, "Trainer+Nutri"},
                 {QJsonObject{{"role", "nutritionist"}}, "Nutrizionista"},
                 {QJsonObject{{"sub_role", ""}, {"role", "nutritionist"}}, "Nutrizionista"},
                 {QJsonObject{{"role", "staff"}}, "Trainer"},
                 {QJsonObject{{"role", "owner"}}, "Trainer"},
                 {QJsonObject{}, "Trainer"}};
    for (const auto& c : cases) EXPECT_EQ(team_zone::roleBadgeText(c.member), c.expected);
    EXPECT_EQ(team_zone::credentialsRoleLabel("trainer"), QStringLiteral("Trainer"));
    EXPECT_EQ(team_zone::credentialsRoleLabel("nutritionist"), QStringLiteral("Nutrizionista"));
    EXPECT_EQ(team_zone::credentialsRoleLabel("staff"), QStringLiteral("Staff"));
    EXPECT_EQ(team_zone::credentialsRoleLabel("owner"), QStringLiteral("Staff"));
}

TEST(OwnerTeamRules, TheShareMessageNamesTheRoleAndIsEncodedAsOneComponent) {
    EXPECT_EQ(team_zone::inviteShareMessage("K7P2QX9M", "Giulia", "trainer"),
              QStringLiteral("Ciao Giulia! Ti invito ad unirti alla nostra palestra come Trainer su Movara Fit. "
                             "Scarica l'app, vai a \"Registrati\" e inserisci questo codice invito: K7P2QX9M"));
    // An empty name also drops the space before it, so the greeting reads "Ciao!" and not "Ciao
    // !".
    EXPECT_TRUE(team_zone::inviteShareMessage("C", "", "staff").startsWith(QStringLiteral("Ciao! Ti invito ad unirti alla nostra palestra come Staff su")));
    const QString url = team_zone::inviteShareUrl("AB12", "Rosa & Lù", "staff");
    // The ampersand must become %26, or it would end the text parameter and cut the message after
    // the first name. The accented letter is encoded as its two UTF-8 bytes, while the exclamation
    // mark and the apostrophe stay as they are.
    EXPECT_TRUE(url.startsWith(QStringLiteral("https://wa.me/?text=Ciao%20Rosa%20%26%20L%C3%B9!%20Ti%20invito")));
    EXPECT_TRUE(url.contains(QStringLiteral("l'app%2C%20vai%20a%20%22Registrati%22")));
    EXPECT_TRUE(url.endsWith(QStringLiteral("invito%3A%20AB12")));
    // Strict parsing and writing the link out again must give the same characters. A second
    // encoding would turn %26 into %2526 and show up here.
    const QUrl parsed = QUrl::fromEncoded(url.toLatin1(), QUrl::StrictMode);
    EXPECT_EQ(parsed.toString(QUrl::FullyEncoded), url) << "the link is kept as encoded";
    EXPECT_EQ(team_zone::credentialsText("mario", "Xy-1"), QStringLiteral("Username: mario\nPassword: Xy-1"));
}

}  // namespace owner_team_rules_test
