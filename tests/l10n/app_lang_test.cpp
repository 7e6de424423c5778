/*
 * Pins how the app chooses between Italian and English. AppLang holds a role and a language code
 * for the whole process, and English shows when the code is "en" and the role is "client" or
 * "trainer". Texts are looked up by their Italian wording, which is also the answer when no
 * English row matches. Because this state is shared, tests set the role and code they need before
 * reading, and compare the tick counter with a value taken just before the step under test.
 * setRole and set can raise that tick, while load and setRoleSilently leave it alone.
 */
#include "l10n/app_lang.h"

#include "core/prefs.h"
#include "italian_fixture.h"
#include "support/test_util.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace app_lang_test {

using l10n_test::u8;

// Adds two phrases made up for these tests, one plain and one with placeholders, so that lookups
// can be checked without leaning on the wording of the compiled table.
class AppLangTest : public l10n_test::ItalianTest {
protected:
    void SetUp() override {
        // Has to come first: some tests below expect the code "it" and a role without English
        // right after set-up, without setting them themselves.
        ItalianTest::SetUp();
        AppLang::addEnglish({
            {QStringLiteral("Prova lingua"), QStringLiteral("Language probe")},
            {QStringLiteral("Ciao {name}, hai {n} messaggi"), QStringLiteral("Hi {name}, you have {n} messages")},
        });
    }
    // Sets both halves of the state, since neither the role nor the code decides the shown
    // language alone.
    static void use(const char* role, const char* language) {
        AppLang::setRole(u8(role));
        AppLang::setLanguage(u8(language));
    }
    // Each caller passes a file name of its own. Preferences of one file are shared within the
    // process, so a reused name could bring back a value from another test.
    static QString prefsPath(const char* name) {
        return testsupport::freshDir(QStringLiteral("app_lang")) + QLatin1Char('/') + u8(name) + QStringLiteral(".ini");
    }
    // A preferences file holding "app_language" = stored (nothing when not given).
    static QString prefsWith(const char* name, std::optional<const char*> stored) {
        const QString path = prefsPath(name);
        core::Prefs prefs(path);
        // No value leaves the key absent, while "" stores an empty string; load() is tested with
        // both.
        if (stored) prefs.setString(AppLang::prefsKey(), u8(*stored));
        prefs.sync();
        return path;
    }
};

TEST_F(AppLangTest, EnglishOnlyForClientsAndTrainersWhoChoseIt) {
    struct Case {
        const char* role;
        const char* language;
        bool english;
    };
    // "Client" and "EN" are refused, so both the role and the code are compared with case.
    const Case cases[] = {
        {"client", "en", true},   {"trainer", "en", true}, {"owner", "en", false}, {"staff", "en", false},
        {"nutritionist", "en", false}, {"", "en", false},  {"Client", "en", false}, {"client", "it", false},
        {"trainer", "it", false}, {"client", "EN", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.role) + "/" + c.language);
        use(c.role, c.language);
        EXPECT_EQ(AppLang::isEnglish(), c.english);
        EXPECT_EQ(AppLang::t(QStringLiteral("Prova lingua")),
                  c.english ? QStringLiteral("Language probe") : QStringLiteral("Prova lingua"));
    }
}

TEST_F(AppLangTest, RoleAllowedOnlyForClientAndTrainer) {
    const std::pair<const char*, bool> cases[] = {
        {"client", true}, {"trainer", true}, {"owner", false},   {"staff", false},
        {"nutritionist", false}, {"", false}, {"TRAINER", false}, {" client", false},
    };
    for (const auto& [role, allowed] : cases) {
        SCOPED_TRACE(role);
        // The language is not set in this test: roleAllowed() answers for the role, whatever code
        // is stored. " client" fails because the role is not trimmed.
        AppLang::setRoleSilently(u8(role));
        EXPECT_EQ(AppLang::roleAllowed(), allowed);
    }
}

TEST_F(AppLangTest, OtherRolesWithEnglishStoredSeeItalianEverywhere) {
    core::Prefs prefs(prefsWith("owner", "en"));
    AppLang::load(prefs);
    // language() gives the stored code, while isEnglish() gives the effect after the role is
    // considered. Here the first is "en" and the second stays false for each role below.
    ASSERT_EQ(AppLang::language(), QStringLiteral("en"));
    for (const char* role : {"owner", "staff", "nutritionist", ""}) {
        SCOPED_TRACE(role);
        AppLang::setRole(u8(role));
        EXPECT_FALSE(AppLang::isEnglish());
        // From here each way of getting text, locale or month names is checked, since one that
        // looked at the code alone would show English to these roles.
        EXPECT_EQ(AppLang::t(QStringLiteral("Lingua")), QStringLiteral("Lingua"));
        EXPECT_EQ(AppLang::tArgs(QStringLiteral("Aggiungi ({n})"), {{QStringLiteral("n"), 2}}),
                  QStringLiteral("Aggiungi (2)"));
        EXPECT_EQ(AppLang::tServer(QStringLiteral("Anna ha reagito")), QStringLiteral("Anna ha reagito"));
        EXPECT_EQ(AppLang::locale().language(), QLocale::Italian);
        EXPECT_EQ(AppLang::months().first(), QStringLiteral("gennaio"));
    }
}

TEST_F(AppLangTest, TheCompiledTableHoldsTheTellingRows) {
    // Rows are whole texts. "1 alimento" and "{n} alimenti" are separate entries, and the
    // placeholder in braces is part of the key, which t() returns unfilled.
    const std::pair<const char*, const char*> rows[] = {
        {"Lingua", "Language"},
        {"Scegli la lingua dell'app", "Choose the app language"},
        {"PERSONE DA SEGUIRE", "PEOPLE TO FOLLOW"},
        {"Aggiungi ({n})", "Add ({n})"},
        {"{p}% completato", "{p}% complete"},
        {"{n} kcal rimanenti", "{n} kcal left"},
        {"1 alimento", "1 food"},
        {"{n} alimenti", "{n} foods"},
        {"Tutti i piani", "All plans"},
        {"oggi", "today"},
    };
    for (const auto& [italian, english] : rows) {
        SCOPED_TRACE(italian);
        use("client", "en");
        EXPECT_EQ(AppLang::t(u8(italian)), u8(english));
        use("client", "it");
        EXPECT_EQ(AppLang::t(u8(italian)), u8(italian));
    }
}

TEST_F(AppLangTest, MatchingIsExact) {
    // Case, punctuation, spaces and accents all count: these have no entry.
    for (const char* text : {"lingua", "LINGUA", "Lingua ", "Lingua.", "Oggi.", "Persone da seguire", "Aggiungi ({m})"}) {
        SCOPED_TRACE(text);
        // The English run shows that no row matches; the Italian run shows that the text comes
        // back unchanged there as well.
        for (const char* language : {"en", "it"}) {
            use("trainer", language);
            EXPECT_EQ(AppLang::t(u8(text)), u8(text));
        }
    }
}

TEST_F(AppLangTest, AContextRowWinsOverTheTextsOwnRow) {
    use("client", "en");
    // "Esci" is the shells' sign-out; in the player it means leaving.
    EXPECT_EQ(AppLang::t(QStringLiteral("Esci")), QStringLiteral("Sign out"));
    EXPECT_EQ(AppLang::tIn("workout-exit", QStringLiteral("Esci")), QStringLiteral("Leave"));
    // Leaving a group is not signing out either.
    EXPECT_EQ(AppLang::tIn("group-leave", QStringLiteral("Esci")), QStringLiteral("Leave"));
    // Without a context row the text's own row serves.
    EXPECT_EQ(AppLang::tIn("no-such-context", QStringLiteral("Esci")), QStringLiteral("Sign out"));
    // In Italian the context makes no difference, as the source text itself is the answer.
    use("client", "it");
    EXPECT_EQ(AppLang::tIn("workout-exit", QStringLiteral("Esci")), QStringLiteral("Esci"));
}

TEST_F(AppLangTest, TextWithoutEnglishEntryStaysItalian) {
    use("client", "en");
    EXPECT_EQ(AppLang::t(QStringLiteral("Testo senza traduzione è qui")), QStringLiteral("Testo senza traduzione è qui"));
    // An empty text gives an empty text, with no row needed for it.
    EXPECT_EQ(AppLang::t(QString()), QString());
}

TEST_F(AppLangTest, TArgsFillsPlaceholders) {
    struct Case {
        const char* text;
        QVariantMap args;
        const char* expected;
    };
    // QVariantMap iterates in key order, so "a" is replaced before "b" wherever they stand in the
    // text. "{a} e {b}" with a = "{b}" becomes "{b} e {b}" and then "B e B". "{b} e {a}" with b =
    // "{a}" becomes "{b} e x" and then "{a} e x", because the turn of "a" is over.
    const Case cases[] = {
        {"Motivo: {r}", {{QStringLiteral("r"), QStringLiteral("abc")}}, "Motivo: abc"},
        {"{n} su {n}", {{QStringLiteral("n"), 3}}, "3 su 3"},
        {"{a}{b}", {{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("b"), QStringLiteral("y")}}, "xy"},
        // the replacements run on the running result: a value holding a later key is filled in too ...
        {"{a} e {b}", {{QStringLiteral("a"), QStringLiteral("{b}")}, {QStringLiteral("b"), QStringLiteral("B")}},
         "B e B"},
        // ... but not one holding a key that came earlier in the map
        {"{b} e {a}", {{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("b"), QStringLiteral("{a}")}},
         "{a} e x"},
        // placeholders without a value and stray braces stay as written
        {"{x} {a} {", {{QStringLiteral("a"), QStringLiteral("1")}}, "{x} 1 {"},
        {"{{a}}", {{QStringLiteral("a"), QStringLiteral("1")}}, "{1}"},
        {"Prezzo {p} €", {{QStringLiteral("p"), 9.5}}, "Prezzo 9.5 €"},
        {"Attivo: {v}", {{QStringLiteral("v"), true}}, "Attivo: true"},
        // a missing value becomes "null"
        {"Valore {v}", {{QStringLiteral("v"), QVariant()}}, "Valore null"},
        {"Valore {v}", {{QStringLiteral("v"), QVariant::fromValue(nullptr)}}, "Valore null"},
        {"Nome {v}.", {{QStringLiteral("v"), QString()}}, "Nome ."},
        {"Nessun segnaposto", {}, "Nessun segnaposto"},
        {"{n} kcal rimanenti", {}, "{n} kcal rimanenti"},
    };
    // With Italian in force the templates are not translated, so the cases test the filling alone.
    use("owner", "it");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // An invalid QVariant and a nullptr are written as "null", but a null QString is still a
        // string and fills in nothing, giving "Nome .".
        EXPECT_EQ(AppLang::tArgs(u8(c.text), c.args), u8(c.expected));
    }
}

TEST_F(AppLangTest, TArgsTranslatesTheTemplateBeforeFillingIt) {
    const QVariantMap args{{QStringLiteral("name"), QStringLiteral("Anna")}, {QStringLiteral("n"), 2}};
    // The row is found by the template with its placeholders intact. Filling first would look up
    // "Ciao Anna, hai 2 messaggi", which has no row.
    use("trainer", "en");
    EXPECT_EQ(AppLang::tArgs(QStringLiteral("Ciao {name}, hai {n} messaggi"), args),
              QStringLiteral("Hi Anna, you have 2 messages"));
    // The role blocks the translation but not the filling: the Italian template still gets its
    // values.
    use("owner", "en");
    EXPECT_EQ(AppLang::tArgs(QStringLiteral("Ciao {name}, hai {n} messaggi"), args),
              QStringLiteral("Ciao Anna, hai 2 messaggi"));
}

TEST_F(AppLangTest, TArgsOfTheTellingRows) {
    struct Case {
        const char* language;
        const char* text;
        QVariantMap args;
        const char* expected;
    };
    // With no arguments the template is still translated and its placeholder stays, so "Aggiungi
    // ({n})" becomes "Add ({n})".
    const Case cases[] = {
        {"en", "{n} kcal rimanenti", {{QStringLiteral("n"), 350}}, "350 kcal left"},
        {"it", "{n} kcal rimanenti", {{QStringLiteral("n"), 350}}, "350 kcal rimanenti"},
        {"en", "{p}% completato", {{QStringLiteral("p"), 40}}, "40% complete"},
        {"en", "{n} alimenti", {{QStringLiteral("n"), 3}}, "3 foods"},
        {"en", "Aggiungi ({n})", {}, "Add ({n})"},
        {"it", "Aggiungi ({n})", {}, "Aggiungi ({n})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.text);
        use("client", c.language);
        EXPECT_EQ(AppLang::tArgs(u8(c.text), c.args), u8(c.expected));
    }
}

TEST_F(AppLangTest, TServerReplacesTheKnownFragmentsInOrder) {
    struct Case {
        const char* text;
        const char* english;
    };
    // Server texts contain names, so fragments are replaced inside them and the rest, such as
    // "Anna", stays. Order matters where one fragment contains another: if "ti ha menzionato" went
    // before "ti ha menzionato in una storia", the first row would end up as "Anna mentioned you
    // in una storia".
    const Case cases[] = {
        {"Anna ti ha menzionato in una storia", "Anna mentioned you in a story"},
        {"Anna ha reagito alla tua storia", "Anna reacted to your story"},
        {"Anna ti ha menzionato", "Anna mentioned you"},
        {"Marco vuole essere tuo amico", "Marco wants to be your friend"},
        {"Luca ha cambiato il nome del gruppo", "Luca changed the group name"},
        {"Luca ha cambiato la descrizione del gruppo", "Luca changed the group description"},
        {"Ha risposto alla tua storia", "Replied to your story"},
        {"Risposta alla storia", "Reply to your story"},
        {"Sara ha messo like alla tua storia", "Sara liked your story"},
        {"Hai già inviato una richiesta di messaggio: potrai scrivere ancora quando la accetta.",
         "You've already sent a message request: you can write again once it's accepted."},
        {"Non puoi scrivere a questo utente: ha rifiutato la tua richiesta di messaggio.",
         "You can't message this user: they declined your message request."},
        // every occurrence, anywhere in the text
        {"ha reagito, ha reagito", "reacted, reacted"},
        {"Testo qualsiasi", "Testo qualsiasi"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        use("client", "en");
        EXPECT_EQ(AppLang::tServer(u8(c.text)), u8(c.english));
        // The same text has to come back untouched when the code is "it", and below when the role
        // is "staff" although the code is "en".
        use("client", "it");
        EXPECT_EQ(AppLang::tServer(u8(c.text)), u8(c.text));
        use("staff", "en");
        EXPECT_EQ(AppLang::tServer(u8(c.text)), u8(c.text));
    }
}

TEST_F(AppLangTest, MonthsFollowTheLanguage) {
    use("trainer", "it");
    ASSERT_EQ(AppLang::months().size(), 12);
    ASSERT_EQ(AppLang::monthsShort().size(), 12);
    // The list counts from 0, so a month number needs 1 subtracted: index 0 is January and index 8
    // is September.
    EXPECT_EQ(AppLang::months().at(0), QStringLiteral("gennaio"));
    EXPECT_EQ(AppLang::months().at(11), QStringLiteral("dicembre"));
    EXPECT_EQ(AppLang::monthsShort().at(4), QStringLiteral("mag"));
    use("trainer", "en");
    ASSERT_EQ(AppLang::months().size(), 12);
    EXPECT_EQ(AppLang::months().at(0), QStringLiteral("January"));
    EXPECT_EQ(AppLang::months().at(8), QStringLiteral("September"));
    EXPECT_EQ(AppLang::monthsShort().at(4), QStringLiteral("May"));
    EXPECT_EQ(AppLang::monthsShort().at(11), QStringLiteral("Dec"));
}

TEST_F(AppLangTest, LocaleFollowsTheEffectiveLanguage) {
    use("client", "en");
    EXPECT_EQ(AppLang::locale().language(), QLocale::English);
    // The code is "en" here, but the locale follows what is shown, so dates and numbers do not
    // turn English beside Italian texts.
    use("owner", "en");
    EXPECT_EQ(AppLang::locale().language(), QLocale::Italian);
    use("client", "it");
    EXPECT_EQ(AppLang::locale().language(), QLocale::Italian);
}

// Steps build on each other: each starts with the role the previous one left. With "en" stored, ""
// to "client" ticks, "client" to "trainer" does not because both show English, and "trainer" to ""
// ticks again. With "it" stored no role changes anything.
TEST_F(AppLangTest, SetRoleTicksOnlyWhenTheLanguageReallyChanges) {
    struct Step {
        const char* role;
        int ticks;      // increase of the tick after this step
        bool english;   // isEnglish() after this step
    };
    struct Case {
        const char* language;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"en", {{"client", 1, true}, {"trainer", 0, true}, {"", 1, false}, {"owner", 0, false}, {"trainer", 1, true},
                {"trainer", 0, true}, {"staff", 1, false}, {"nutritionist", 0, false}}},
        {"it", {{"client", 0, false}, {"trainer", 0, false}, {"", 0, false}, {"owner", 0, false}}},
    };
    for (const auto& c : cases) {
        // The starting state is set before the spy exists and before the first reading of the
        // tick, so whatever this causes is not counted.
        AppLang::setRoleSilently(QString());
        AppLang::setLanguage(u8(c.language));
        QSignalSpy spy(&AppLang::tick(), &core::Tick::changed);
        for (const auto& step : c.steps) {
            SCOPED_TRACE(std::string(c.language) + " -> " + step.role);
            // The counter belongs to the process and keeps its value between tests, so only the
            // difference can be checked.
            const int before = AppLang::tick().value();
            spy.clear();
            AppLang::setRole(u8(step.role));
            EXPECT_EQ(AppLang::tick().value() - before, step.ticks);
            // The signal has to fire once per increase, and not at all when the tick stays.
            EXPECT_EQ(spy.count(), step.ticks);
            EXPECT_EQ(AppLang::isEnglish(), step.english);
            // The role is stored even when no tick follows.
            EXPECT_EQ(AppLang::role(), u8(step.role));
        }
    }
}

TEST_F(AppLangTest, SetRoleSilentlyNeverTicks) {
    AppLang::setLanguage(QStringLiteral("en"));
    const int before = AppLang::tick().value();
    AppLang::setRoleSilently(QStringLiteral("client"));
    // The effective language switches on here and off again below, so the unchanged tick is due to
    // the silent setter and not to a lack of change.
    EXPECT_TRUE(AppLang::isEnglish());
    AppLang::setRoleSilently(QString());
    EXPECT_FALSE(AppLang::isEnglish());
    EXPECT_EQ(AppLang::tick().value(), before);
}

TEST_F(AppLangTest, SignedOutWithEnglishStoredThenAClientSignsIn) {
    core::Prefs prefs(prefsWith("signed_out", "en"));
    const int before = AppLang::tick().value();
    AppLang::load(prefs);
    EXPECT_EQ(AppLang::tick().value(), before);  // load never ticks
    // "en" is loaded, but no client or trainer is signed in yet, so the text stays Italian.
    EXPECT_EQ(AppLang::t(QStringLiteral("Lingua")), QStringLiteral("Lingua"));

    // No tick value is expected to be -1, so a signal that does not arrive shows up in the check
    // below.
    int seen = -1;
    // Ends the connection when it goes out of scope. It is declared after seen and so destroyed
    // before it, which keeps the lambda from writing to a variable that is gone.
    QObject context;
    QObject::connect(&AppLang::tick(), &core::Tick::changed, &context, [&seen](int value) { seen = value; });
    AppLang::setRole(QStringLiteral("client"));
    EXPECT_EQ(AppLang::tick().value(), before + 1);
    // The signal carries the new counter value, so a listener need not ask for it.
    EXPECT_EQ(seen, before + 1);
    EXPECT_EQ(AppLang::t(QStringLiteral("Lingua")), QStringLiteral("Language"));
    EXPECT_EQ(AppLang::locale().language(), QLocale::English);

    // Signing out takes English away again, which is a visible change and therefore a second tick.
    AppLang::setRole(QString());  // signed out again
    EXPECT_EQ(AppLang::tick().value(), before + 2);
    EXPECT_EQ(AppLang::t(QStringLiteral("Lingua")), QStringLiteral("Lingua"));
}

TEST_F(AppLangTest, SetAcceptsOnlyANewKnownCode) {
    const QString path = prefsWith("set", std::nullopt);
    core::Prefs prefs(path);
    AppLang::setRole(QStringLiteral("client"));
    QSignalSpy codeSpy(&AppLang::notifier(), &l10n::LanguageCode::changed);
    struct Step {
        const char* code;
        int ticks;
        const char* language;  // the code afterwards
        const char* stored;    // the preference afterwards ("" = none)
    };
    // A code has to be known and different from the current one. "fr" and "EN" are unknown, and
    // "it" is already in force, so the first four steps neither tick nor store anything. Later
    // "de" is refused and leaves "en" both in force and stored.
    const Step steps[] = {
        {"fr", 0, "it", ""}, {"it", 0, "it", ""}, {"EN", 0, "it", ""}, {"", 0, "it", ""},
        {"en", 1, "en", "en"}, {"en", 0, "en", "en"}, {"de", 0, "en", "en"}, {"it", 1, "it", "it"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.code);
        const int before = AppLang::tick().value();
        codeSpy.clear();
        AppLang::set(u8(step.code), prefs);
        EXPECT_EQ(AppLang::tick().value() - before, step.ticks);
        // The code notifier has to fire exactly when the tick rises.
        EXPECT_EQ(codeSpy.count(), step.ticks);
        EXPECT_EQ(AppLang::language(), u8(step.language));
        EXPECT_EQ(AppLang::notifier().value(), u8(step.language));
        core::Prefs reread(path);
        // value_or turns an absent key into an empty string, which is how "" in the table stands
        // for no stored preference.
        EXPECT_EQ(reread.getString(AppLang::prefsKey()).value_or(QString()), u8(step.stored));
    }
}

TEST_F(AppLangTest, SetSurvivesARestartThroughThePreference) {
    const QString path = prefsWith("restart", std::nullopt);
    {
        core::Prefs prefs(path);
        AppLang::set(QStringLiteral("en"), prefs);
    }
    AppLang::setLanguage(QStringLiteral("it"));  // a new run starts with "it"
    core::Prefs prefs(path);
    // setLanguage above changed the code in memory and left the preference alone, so load() finds
    // "en" again.
    AppLang::load(prefs);
    EXPECT_EQ(AppLang::language(), QStringLiteral("en"));
}

TEST_F(AppLangTest, AFailingWriteStillChangesTheLanguage) {
    // Files cannot be created under /proc, so this preference cannot be written.
    core::Prefs prefs(QStringLiteral("/proc/movara-no-such-folder/prefs.ini"));
    const int before = AppLang::tick().value();
    AppLang::set(QStringLiteral("en"), prefs);
    EXPECT_EQ(AppLang::language(), QStringLiteral("en"));
    // The role from set-up does not allow English, and still the tick rises: set() ticks for a
    // changed code, whereas setRole() ticks for a change in what is shown.
    EXPECT_EQ(AppLang::tick().value(), before + 1);
}

TEST_F(AppLangTest, LoadTakesOnlyAKnownStoredCode) {
    struct Case {
        const char* name;
        const char* initial;
        std::optional<const char*> stored;
        const char* expected;
    };
    // Unknown and absent values are tried from both starting codes: "fr" leaves "it" as "it" and
    // "en" as "en". This shows that load() keeps the current code and does not fall back to
    // Italian.
    const Case cases[] = {
        {"en", "it", "en", "en"},   {"it", "en", "it", "it"},  {"fr", "it", "fr", "it"},
        {"fr_en", "en", "fr", "en"}, {"upper", "it", "EN", "it"}, {"empty", "it", "", "it"},
        {"none", "it", std::nullopt, "it"}, {"none_en", "en", std::nullopt, "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppLang::setLanguage(u8(c.initial));
        core::Prefs prefs(prefsWith(c.name, c.stored));
        // Taken after setLanguage, so that the difference covers load() alone.
        const int before = AppLang::tick().value();
        AppLang::load(prefs);
        EXPECT_EQ(AppLang::language(), u8(c.expected));
        EXPECT_EQ(AppLang::tick().value(), before);
    }
}

TEST_F(AppLangTest, LoadOfAnUnreadableStoreKeepsTheCode) {
    // A file of its own: the preferences of one file are shared by the
    // process, so a language another test set on an unwritable file is read
    // back from it.
    core::Prefs prefs(QStringLiteral("/proc/movara-no-such-folder/unread-prefs.ini"));
    // A store that cannot be read counts as one without a value: no exception, and the code from
    // set-up stays.
    AppLang::load(prefs);
    EXPECT_EQ(AppLang::language(), QStringLiteral("it"));
}

// Tests the holder of the code on an object of its own, apart from the one AppLang shares.
TEST_F(AppLangTest, TheLanguageCodeHoldsOnlyItOrEn) {
    l10n::LanguageCode code;
    EXPECT_EQ(code.value(), QStringLiteral("it"));
    QSignalSpy spy(&code, &l10n::LanguageCode::changed);
    EXPECT_FALSE(code.setValue(QStringLiteral("fr")));
    // The return value tells whether the code is known, not whether it changed: setting "it" again
    // returns true but sends no signal.
    EXPECT_TRUE(code.setValue(QStringLiteral("it")));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(code.setValue(QStringLiteral("en")));
    EXPECT_EQ(code.value(), QStringLiteral("en"));
    // Stops here if the signal is missing, since at(0) below needs an entry.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("en"));

    // A local Tick starts at 0, so absolute values can be checked here, unlike with the shared
    // one.
    core::Tick tick;
    EXPECT_EQ(tick.value(), 0);
    tick.increment();
    EXPECT_EQ(tick.value(), 1);
}

TEST_F(AppLangTest, AddedEntriesWinOverTheCompiledTable) {
    use("client", "en");
    EXPECT_EQ(AppLang::t(QStringLiteral("Tutti i piani")), QStringLiteral("All plans"));
    // Added while English is already in use and after a lookup was made: the new row has to work
    // at the next t(), and the check that follows shows that the compiled rows are still there.
    AppLang::addEnglish({{QStringLiteral("Prova lingua 2"), QStringLiteral("Probe 2")}});
    EXPECT_EQ(AppLang::t(QStringLiteral("Prova lingua 2")), QStringLiteral("Probe 2"));
    EXPECT_EQ(AppLang::t(QStringLiteral("Tutti i piani")), QStringLiteral("All plans"));
}

}  // namespace app_lang_test
