// The rules of the owner's payment and fiscal settings: statuses from the
// bundle, requirement labels, the desk-terminal switch, the texts of the
// four maintenance runs (counts as real numbers, empty replies, wrong types),
// export periods and file names, the onboarding e-mail and link.

#include "screens/owner/settings/owner_settings_rules.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace owner_settings_rules_test {

using namespace owner_settings;

// Both statuses are worked out from plain values, so the tables need no backend and no window. The
// account status found by the first function is the kind of text the second takes as its first
// argument, so a renamed status has to change in both tables.
TEST(OwnerSettingsRules, AccountAndTerminalStatuses) {
    struct Case {
        const char* what;
        QJsonObject stripe;
        QString status;
    };
    // An account id alone is enough for "pending", and "connected" needs charges_enabled and
    // details_submitted both true: the second row has charges on, details off, and stays
    // "pending". A key that is present but holds JSON null counts as no account.
    const QList<Case> accounts{
        {"both flags", {{"charges_enabled", true}, {"details_submitted", true}, {"account_id", "acct_1"}}, "connected"},
        {"charges only", {{"charges_enabled", true}, {"details_submitted", false}, {"account_id", "acct_1"}}, "pending"},
        {"an account id", {{"account_id", "acct_1"}}, "pending"},
        {"a null account", {{"account_id", QJsonValue::Null}}, "not_connected"},
        {"nothing", {}, "not_connected"},
    };
    for (const Case& c : accounts) EXPECT_EQ(stripeStatusOf(c.stripe), c.status) << c.what;

    const QJsonArray one{QJsonObject{{"label", "Reception"}}};
    struct Terminal {
        QString account;
        bool location;
        QJsonArray readers;
        QString status;
    };
    // The rows show which input wins. A missing account gives "needs_connect" even with a location
    // and a reader at hand; then a missing location is reported, then an empty reader list. A
    // pending account with both is already "registered", so that status does not mean the account
    // is connected.
    const QList<Terminal> terminals{
        {"not_connected", true, one, "needs_connect"}, {"pending", true, one, "registered"}, {"connected", false, one, "no_location"},
        {"connected", true, {}, "no_reader"},           {"connected", true, one, "registered"},
    };
    for (const Terminal& t : terminals)
        EXPECT_EQ(terminalStatusOf(t.account, t.location, t.readers), t.status) << t.account.toStdString() << t.location;

    // The value is trimmed and compared without regard to case, so "  Manual " is "manual". An
    // unknown word, a missing value and a number fall back to "stripe" instead of failing.
    EXPECT_EQ(paymentModeOf(QJsonValue(QStringLiteral("  Manual "))), "manual");
    EXPECT_EQ(paymentModeOf(QJsonValue(QStringLiteral("cash"))), "stripe");
    EXPECT_EQ(paymentModeOf(QJsonValue()), "stripe");
    EXPECT_EQ(paymentModeOf(QJsonValue(3)), "stripe");
}

TEST(OwnerSettingsRules, RequirementLabelsAndThePosSwitch) {
    // Underscores turn into spaces, dots into " › ", and only the first letter of the whole text
    // is raised: "relationship" and "title" stay lower case.
    EXPECT_EQ(humanizeStripeRequirement("person_xyz.relationship.title"), QString::fromUtf8("Person xyz › relationship › title"));
    EXPECT_EQ(humanizeStripeRequirement(""), "");
    // The three parts of a birth date share one label, so whichever part is asked for reads the
    // same to the owner.
    for (const char* dob : {"individual.dob.day", "individual.dob.month", "individual.dob.year"})
        EXPECT_EQ(humanizeStripeRequirement(dob), "Data di nascita") << dob;
    EXPECT_EQ(humanizeStripeRequirement("external_account"), "IBAN / conto bancario");

    const QStringList six{"a", "b", "c", "d", "e", "f"};
    // Six is the longest list shown whole. With nine requirements the first six stay and a seventh
    // line counts the rest: 9 - 6 = 3.
    EXPECT_EQ(requirementLines(six).size(), 6);
    QStringList nine = six;
    nine << "g" << "h" << "i";
    const QStringList lines = requirementLines(nine);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.first(), "A");
    EXPECT_EQ(lines.last(), QString::fromUtf8("… e altri 3"));

    // The switch depends on the terminal status and on its present position. Without a reader it
    // can be turned off but not on, so an owner is never stuck with it on.
    EXPECT_TRUE(posSwitchEnabled("registered", false));
    EXPECT_TRUE(posSwitchEnabled("no_reader", true)) << "on may always go off";
    EXPECT_FALSE(posSwitchEnabled("no_reader", false)) << "off stays off without a reader";
    EXPECT_FALSE(posSwitchEnabled("checking", false));
}

TEST(OwnerSettingsRules, MaintenanceRunTexts) {
    struct Case {
        const char* what;
        // The parsers share one signature, so a plain function pointer lets a single table and
        // loop drive them all.
        RunOutcome (*read)(const QJsonObject&);
        QJsonObject reply;
        QString text;
        bool error;
    };
    // Only the length of the errors array reaches the text, so two empty objects are enough to
    // read "2 errori".
    const QJsonArray two{QJsonObject{}, QJsonObject{}};
    // Missing counts read as 0, and a real number is cut, not rounded: 7.9 gives 7. The tax rate
    // text shows its skipped count even at 0, while the e-mail text leaves a zero part out. Errors
    // inside a reply mark only the refund run as failed; the tax rate and e-mail runs with two
    // errors keep isError false.
    const QList<Case> cases{
        {"branding ok with message", brandingSyncOutcome, {{"status", "ok"}, {"message", "Fatto."}}, "Fatto.", false},
        {"branding ok", brandingSyncOutcome, {{"status", "ok"}},
         QString::fromUtf8("Ricevute Stripe sincronizzate — i prossimi addebiti useranno il tuo branding."), false},
        {"branding skipped", brandingSyncOutcome, {{"status", "skipped"}}, "Nessun dato da sincronizzare.", false},
        {"branding empty reply", brandingSyncOutcome, {}, "Sincronizzazione fallita.", true},
        {"branding refused", brandingSyncOutcome, {{"status", "error"}, {"message", "Logo mancante"}}, "Errore: Logo mancante", true},
        {"tax rates as reals", taxRateBackfillOutcome, {{"updated", 3.0}, {"considered", 7.9}, {"skipped_already_tagged", 1}},
         QString::fromUtf8("Aggiornati 3 / 7 abbonamenti (1 già a posto)"), false},
        {"tax rates with errors", taxRateBackfillOutcome, {{"updated", 1}, {"considered", 3}, {"errors", two}},
         QString::fromUtf8("Aggiornati 1 / 3 abbonamenti (0 già a posto, 2 errori)"), false},
        {"emails plain", customerEmailBackfillOutcome, {{"updated", 2}, {"considered", 5}, {"skipped_no_email", 0}}, "Aggiornati 2 / 5 clienti", false},
        {"emails all parts", customerEmailBackfillOutcome, {{"updated", 2}, {"considered", 5}, {"skipped_no_email", 1}, {"errors", two}},
         QString::fromUtf8("Aggiornati 2 / 5 clienti · 1 senza email a registro · 2 errori"), false},
        {"refunds empty", refundBackfillOutcome, {}, "0 storni inseriti su 0 rimborsi trovati", false},
        {"refunds with errors", refundBackfillOutcome, {{"inserted", 1}, {"refunds_seen", 4}, {"skipped_existing", 2}, {"errors", two}},
         QString::fromUtf8("1 storni inseriti su 4 rimborsi trovati · 2 già presenti · 2 errori"), true},
    };
    for (const Case& c : cases) {
        const RunOutcome o = c.read(c.reply);
        EXPECT_EQ(o.text, c.text) << c.what;
        EXPECT_EQ(o.isError, c.error) << c.what;
    }
    // A key of another type fails the run.
    EXPECT_THROW(taxRateBackfillOutcome({{"updated", "3"}}), ReplyShapeError);
    // "errors" must be an array: an object in its place is refused, not counted as zero errors.
    EXPECT_THROW(refundBackfillOutcome({{"errors", QJsonObject{}}}), ReplyShapeError);
    EXPECT_THROW(customerEmailBackfillOutcome({{"considered", true}}), ReplyShapeError);
    // A count no exact whole number holds fails the run, never wraps to a negative one.
    struct Hostile {
        const char* name;
        RunOutcome (*read)(const QJsonObject&);
        QJsonObject reply;
    } hostile[] = {
        {"tax rates updated 1e300", taxRateBackfillOutcome, {{"updated", 1e300}}},
        {"tax rates considered -1e300", taxRateBackfillOutcome, {{"considered", -1e300}}},
        {"emails updated 2^63", customerEmailBackfillOutcome, {{"updated", 9223372036854775808.0}}},
        {"refunds inserted 1e19", refundBackfillOutcome, {{"inserted", 1e19}}},
    };
    // 2^63 is one more than the largest signed 64-bit number, 9223372036854775807, and converting
    // such a double to an integer is undefined in C++. The range therefore has to be checked
    // before the conversion.
    for (const Hostile& c : hostile) EXPECT_THROW(c.read(c.reply), ReplyShapeError) << c.name;
    // 2^53 is still accepted, and it is printed with all its digits, not in exponent form.
    EXPECT_EQ(taxRateBackfillOutcome({{"updated", 9007199254740992.0}}).text,
              QStringLiteral("Aggiornati 9007199254740992 / 0 abbonamenti (0 già a posto)"));
}

TEST(OwnerSettingsRules, ExportPeriodsNamesAndBodies) {
    // January steps back over the year's end, and the leap year 2024 gives a February of 29 days.
    // The last day is part of the period.
    EXPECT_EQ(previousMonth(QDate(2026, 1, 10)), qMakePair(QDate(2025, 12, 1), QDate(2025, 12, 31)));
    EXPECT_EQ(previousMonth(QDate(2026, 4, 15)), qMakePair(QDate(2026, 3, 1), QDate(2026, 3, 31)));
    EXPECT_EQ(previousMonth(QDate(2024, 3, 1)), qMakePair(QDate(2024, 2, 1), QDate(2024, 2, 29)));
    const QDate from(2025, 3, 1), to(2025, 3, 31);
    EXPECT_EQ(fiscalExportFileName("Forza Uno", from, to), "Forza_Uno_fiscale_2025-03-01_2025-03-31.xlsx");
    // A character that is not kept becomes an underscore, so the final dot of "S.r.l." stands next
    // to the one before "fiscale" and two follow each other.
    EXPECT_TRUE(fiscalExportFileName("Ferro Fitness S.r.l.", from, to).startsWith("Ferro_Fitness_S_r_l__fiscale_"));
    EXPECT_TRUE(fiscalExportFileName("", from, to).startsWith("palestra_fiscale_"));
    // Accented letters are replaced too, and neighbours share one underscore: the "à" and the
    // space after it give "Citt_Pi", not "Citt__Pi".
    EXPECT_EQ(fiscalExportFileName(QString::fromUtf8("Città Più"), from, to), "Citt_Pi__fiscale_2025-03-01_2025-03-31.xlsx");
    // An .xlsx file is a ZIP archive, which starts with "PK" and the bytes 3 and 4. The length is
    // given because the array holds raw bytes: two letters, two control bytes and "rest" make 8.
    EXPECT_TRUE(looksLikeWorkbook(QByteArray("PK\x03\x04rest", 8)));
    EXPECT_FALSE(looksLikeWorkbook(QByteArray()));
    EXPECT_FALSE(looksLikeWorkbook("{\"detail\":\"x\"}"));
}

TEST(OwnerSettingsRules, OnboardingEmailAndLink) {
    struct Case {
        const char* text;
        bool ok;
    };
    const QList<Case> cases{{"  owner@gym.it ", true}, {"first.last@gym", false}, {"a@b@gym.it", true},
                            {"no-at.it", false},        {"", false},               {"x@y.", true}};
    for (const Case& c : cases) EXPECT_EQ(isAcceptableStripeEmail(QString::fromUtf8(c.text)), c.ok) << c.text;
    EXPECT_EQ(onboardingLinkOf({{"url", "https://a"}}), std::optional<QString>("https://a"));
    // When a reply carries both keys, "onboarding_url" wins over "url".
    EXPECT_EQ(onboardingLinkOf({{"onboarding_url", "https://o"}, {"url", "https://a"}}), std::optional<QString>("https://o"));
    EXPECT_EQ(onboardingLinkOf({}), std::nullopt);
    EXPECT_EQ(withoutExceptionPrefix("Exception: rete assente"), "rete assente");
}

}  // namespace owner_settings_rules_test
