/*
 * Looks packages up in the licence registry and checks that their texts hold the expected words,
 * then that added entries land after the existing ones. Both tests read the list through the
 * static entries(), which gives it as it stands at the call. What add() puts in is not taken out
 * again, so the checks go by package name or count from the size found at the start, not from a
 * fixed total.
 */
#include "legal/licence_registry.h"

#include <gtest/gtest.h>

namespace {

TEST(LicenceRegistryTest, BuiltInEntriesNameTheirLicences) {
    const QList<LicenceEntry> entries = LicenceRegistry::entries();
    const struct {
        const char* package;
        QStringList needles;
    } rows[] = {
        {"Bootstrap Icons", {"MIT", "The Bootstrap Authors", "/usr/share/doc/bootstrap-icons/copyright"}},
        {"Inter", {"SIL Open Font License", "1.1", "The Inter Project Authors"}},
        {"Qt", {"LGPL-3.0", "/usr/share/doc/libqt6core6/copyright"}},
        {"QCoro", {"MIT"}},
        {"QtKeychain", {"BSD-2-Clause"}},
        {"LMDB", {"OpenLDAP Public License"}},
        // Debian's libmpv binaries are GPL-3+ (linked with libsmbclient), whatever the sources' licences.
        {"libmpv", {"GPL-3.0+", "/usr/share/doc/libmpv2/copyright"}},
        {"rlottie", {"LGPL-2.1+"}},
        {"ZXing-C++", {"Apache-2.0"}},
        {"libqrencode", {"LGPL-2.1+"}},
        {"Noto Color Emoji", {"SIL Open Font License"}},
        {"Nimbus Sans", {"Affero", "font exception"}},
    };
    for (const auto& r : rows) {
        // One entry can cover several packages, so a row matches when its whole name is among an
        // entry's packages.
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const LicenceEntry& e) {
            return e.packages.contains(QString::fromLatin1(r.package));
        });
        // Ends the test when no entry matches, as the loop below reads through the iterator.
        ASSERT_NE(it, entries.end()) << r.package;
        for (const QString& needle : r.needles)
            EXPECT_TRUE(it->text.contains(needle)) << r.package << ": " << needle.toStdString();
    }
}

TEST(LicenceRegistryTest, AddAppendsInOrder) {
    const qsizetype before = LicenceRegistry::entries().size();
    LicenceRegistry::add({QStringLiteral("Noto Animated Emoji")}, QStringLiteral("CC BY 4.0"));
    LicenceRegistry::add({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("second"));
    const QList<LicenceEntry> after = LicenceRegistry::entries();
    ASSERT_EQ(after.size(), before + 2);
    EXPECT_EQ(after[before].packages, QStringList{QStringLiteral("Noto Animated Emoji")});
    EXPECT_EQ(after[before].text, QStringLiteral("CC BY 4.0"));
    EXPECT_EQ(after[before + 1].packages, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(after.first().packages, QStringList{QStringLiteral("Bootstrap Icons")});
}

}  // namespace
