// Names in the order of the program's language: accents and case as a
// dictionary has them, digits as numbers, and names that differ only in case
// left in their order by a stable sort.

#include "utils/name_order.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QString sortedText(QStringList names, bool english) {
    std::stable_sort(names.begin(), names.end(),
                     [english](const QString& a, const QString& b) { return name_order::before(a, b, english); });
    return names.join(QStringLiteral(" | "));
}

TEST(NameOrderTest, NamesSortAsADictionaryDoesInEitherLanguage) {
    struct Case {
        const char* what;
        QStringList names;
        const char* sorted;
    } cases[] = {
        {"accented capitals among their letters", {"Zeno", "Élodie", "Elena", "Enrico"}, "Elena | Élodie | Enrico | Zeno"},
        {"case does not split the list", {"de Santis", "Zoe", "De Luca", "anna"}, "anna | De Luca | de Santis | Zoe"},
        {"digits as numbers", {"Sala 10", "Sala 2", "Sala 1"}, "Sala 1 | Sala 2 | Sala 10"},
        {"names only case apart keep their order", {"élodie", "Élodie", "ÉLODIE"}, "élodie | Élodie | ÉLODIE"},
        {"other alphabets' letters by their base letter", {"Oscar", "Ömer", "Nora", "Ñandu"}, "Ñandu | Nora | Ömer | Oscar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sortedText(c.names, false), QString::fromUtf8(c.sorted));
        EXPECT_EQ(sortedText(c.names, true), QString::fromUtf8(c.sorted));
    }
}

TEST(NameOrderTest, ANameIsNeverBeforeItself) {
    for (const char* name : {"Anna", "", "Élodie"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(name_order::before(QString::fromUtf8(name), QString::fromUtf8(name)));
    }
}

}  // namespace
