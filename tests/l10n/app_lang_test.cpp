#include "l10n/app_lang.h"

#include <gtest/gtest.h>

namespace app_lang_test {

class AppLangTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_role = AppLang::role();
        m_language = AppLang::language();
        AppLang::addEnglish({
            {QStringLiteral("Prova lingua"), QStringLiteral("Language probe")},
            {QStringLiteral("Ciao {name}, hai {n} messaggi"), QStringLiteral("Hi {name}, you have {n} messages")},
        });
    }
    void TearDown() override {
        AppLang::setRole(m_role);
        AppLang::setLanguage(m_language);
    }
    static void use(const char* role, const char* language) {
        AppLang::setRole(QString::fromUtf8(role));
        AppLang::setLanguage(QString::fromUtf8(language));
    }

private:
    QString m_role;
    QString m_language;
};

TEST_F(AppLangTest, EnglishOnlyForClientsAndTrainersWhoChoseIt) {
    struct Case {
        const char* role;
        const char* language;
        bool english;
    };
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

TEST_F(AppLangTest, TextWithoutEnglishEntryStaysItalian) {
    use("client", "en");
    EXPECT_EQ(AppLang::t(QStringLiteral("Testo senza traduzione è qui")), QStringLiteral("Testo senza traduzione è qui"));
    EXPECT_EQ(AppLang::t(QString()), QString());
}

TEST_F(AppLangTest, TArgsFillsPlaceholders) {
    struct Case {
        const char* text;
        QVariantMap args;
        const char* expected;
    };
    const Case cases[] = {
        {"Motivo: {r}", {{QStringLiteral("r"), QStringLiteral("abc")}}, "Motivo: abc"},
        {"{n} su {n}", {{QStringLiteral("n"), 3}}, "3 su 3"},
        {"{a}{b}", {{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("b"), QStringLiteral("y")}}, "xy"},
        // a value holding a placeholder is not filled in again
        {"{a} e {b}", {{QStringLiteral("a"), QStringLiteral("{b}")}, {QStringLiteral("b"), QStringLiteral("B")}},
         "{b} e B"},
        // placeholders without a value and stray braces stay as written
        {"{x} {a} {", {{QStringLiteral("a"), QStringLiteral("1")}}, "{x} 1 {"},
        {"{{a}}", {{QStringLiteral("a"), QStringLiteral("1")}}, "{1}"},
        {"Prezzo {p} €", {{QStringLiteral("p"), 9.5}}, "Prezzo 9.5 €"},
        {"Nessun segnaposto", {}, "Nessun segnaposto"},
    };
    use("owner", "it");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AppLang::tArgs(QString::fromUtf8(c.text), c.args), QString::fromUtf8(c.expected));
    }
}

TEST_F(AppLangTest, TArgsTranslatesTheTemplateBeforeFillingIt) {
    const QVariantMap args{{QStringLiteral("name"), QStringLiteral("Anna")}, {QStringLiteral("n"), 2}};
    use("trainer", "en");
    EXPECT_EQ(AppLang::tArgs(QStringLiteral("Ciao {name}, hai {n} messaggi"), args),
              QStringLiteral("Hi Anna, you have 2 messages"));
    use("owner", "en");
    EXPECT_EQ(AppLang::tArgs(QStringLiteral("Ciao {name}, hai {n} messaggi"), args),
              QStringLiteral("Ciao Anna, hai 2 messaggi"));
}

}  // namespace app_lang_test
