// The mention being typed before the caret: "@" not after a name character
// or another "@", then up to 30 characters of a username (letters, digits,
// "_" and dots inside it) — the ones the suggestions search for.

#include "widgets/community/mention_autocomplete_field.h"

#include <gtest/gtest.h>

TEST(MentionAutocompleteField, FindsTheUsernameBeingTypedDotsIncluded) {
    using Active = MentionAutocompleteField::ActiveMention;
    const struct {
        const char* text;  // the caret at "|"
        std::optional<Active> active;
    } cases[] = {
        {"ciao @gi|", Active{5, 8}},
        {"ciao @|", Active{5, 6}},
        {"@demo.cl|", Active{0, 8}},
        {"@demo.|", Active{0, 6}},
        {"grazie @demo.client| domani", Active{7, 19}},
        {"@demo..c|", std::nullopt},
        {"@.demo|", std::nullopt},
        {"mail@anna|", std::nullopt},
        {"@@anna|", std::nullopt},
        {"@anna bella|", std::nullopt},
        {"@a.b.c_d|", Active{0, 8}},
        {"nessuna menzione|", std::nullopt},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c.text);
        const int caret = int(text.indexOf(QLatin1Char('|')));
        text.remove(caret, 1);
        EXPECT_EQ(MentionAutocompleteField::findActiveMention(text, caret), c.active) << c.text;
    }
    // At most 30 characters after the "@".
    const QString thirty = QStringLiteral("@") + QStringLiteral("a.").repeated(15);
    EXPECT_EQ(MentionAutocompleteField::findActiveMention(thirty, int(thirty.size())), (Active{0, 31}));
    const QString more = thirty + QStringLiteral("b");
    EXPECT_EQ(MentionAutocompleteField::findActiveMention(more, int(more.size())), std::nullopt);
}
