// Reading an Evolution Fit export: the sample's cards, sessions and
// exercises with their numbers and texts, and the files refused before
// anything is made of them (document types and entities, nesting, size,
// broken XML, another program's XML, an export without sessions).

#include "utils/evolution_xml.h"

#include "support/evolution_export_sample.h"

#include <gtest/gtest.h>

namespace {

// The two ASSERT checks end the test before the at() calls further down index into a failed or
// short read, so a broken reader shows as one clear failure. The remaining checks use EXPECT and
// report together.
TEST(EvolutionXml, TheSampleReadsIntoCardsSessionsAndExercises) {
    const EvolutionExport read = readEvolutionExport(testsupport::evolutionExportSample());
    ASSERT_TRUE(read.ok()) << read.errorText().toStdString();
    EXPECT_EQ(read.centre, QStringLiteral("Movara Fitness Milano"));
    ASSERT_EQ(read.cards.size(), testsupport::kSampleCards);
    EXPECT_EQ(read.sessionCount(), testsupport::kSampleSessions);
    // Summing over all sessions catches an exercise lost from a session that the detailed checks
    // below never open.
    int exercises = 0;
    for (const EvolutionCard& card : read.cards)
        for (const EvolutionSession& s : card.sessions) exercises += int(s.exercises.size());
    EXPECT_EQ(exercises, testsupport::kSampleExercises);

    const EvolutionCard& first = read.cards.at(0);
    EXPECT_EQ(first.code, QStringLiteral("SCH-0142"));
    EXPECT_EQ(first.goal, QStringLiteral("Ipertrofia"));
    EXPECT_EQ(first.level, QStringLiteral("Intermedio"));
    EXPECT_EQ(first.weeks, 8);
    const EvolutionSession& a = first.sessions.at(0);
    EXPECT_EQ(a.name, QStringLiteral("IPER A - Petto e Tricipiti"));
    EXPECT_EQ(a.durationMinutes, 60);
    const EvolutionExercise& bench = a.exercises.at(0);
    EXPECT_EQ(bench.name, QStringLiteral("Panca piana bilanciere"));
    EXPECT_EQ(bench.sets, 4);
    EXPECT_EQ(bench.reps, QStringLiteral("8-10"));
    EXPECT_EQ(bench.restSeconds, 90);
    EXPECT_EQ(bench.notes, QStringLiteral("Fermo di 1\" al petto"));
    // Well-formed XML can't hold a bare ampersand in text or attributes, so the reader has to hand
    // back the decoded character.
    EXPECT_EQ(a.exercises.at(4).notes, QStringLiteral("Gomiti fermi & busto dritto"));
    // Reps are kept as text because an export also holds ranges such as 8-10 and times such as
    // 30''; a number could carry neither.
    EXPECT_EQ(read.cards.at(1).sessions.at(0).exercises.at(4).reps, QStringLiteral("30''"));
    EXPECT_EQ(read.cards.at(2).sessions.at(1).exercises.at(0).notes, QStringLiteral("Cintura dalla terza serie"));
}

// The notes sit inside four wrapper elements, so deeplyNested(n) nests n + 4 elements: a depth of
// 2 gives six.
QByteArray deeplyNested(int depth) {
    QByteArray xml = "<EvolutionFit><Schede><Scheda nome=\"x\"><Seduta nome=\"y\">";
    for (int i = 0; i < depth; ++i) xml += "<Nota>";
    for (int i = 0; i < depth; ++i) xml += "</Nota>";
    return xml + "</Seduta></Scheda></Schede></EvolutionFit>";
}

TEST(EvolutionXml, HostileAndBrokenFilesAreRefusedWithNothingRead) {
    using E = EvolutionExport::Error;
    const QByteArray sample = testsupport::evolutionExportSample();
    // 20 MB: the sample padded with a long comment stays well-formed XML.
    QByteArray huge = sample;
    // The comment goes right before the root tag because an XML declaration, where there is one,
    // must stay first in the document. Size is then the one reason left to refuse the file.
    huge.insert(huge.indexOf("<EvolutionFit"), "<!--" + QByteArray(20 * 1024 * 1024, 'x') + "-->\n");
    // Fully expanded, lol3 is 10 x 10 x 3 = 300 characters. The expected error is doctype, so the
    // refusal comes from the declaration itself and not from the size of the result.
    QByteArray billionLaughs = R"(<?xml version="1.0"?>
<!DOCTYPE EvolutionFit [
  <!ENTITY lol "lol">
  <!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
  <!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">
]>
<EvolutionFit><Schede><Scheda nome="&lol3;"><Seduta nome="A"><Esercizio nome="Squat"/></Seduta></Scheda></Schede></EvolutionFit>)";
    QByteArray external = R"(<?xml version="1.0"?>
<!DOCTYPE EvolutionFit [<!ENTITY segreto SYSTEM "file:///etc/passwd">]>
<EvolutionFit><Schede><Scheda nome="&segreto;"><Seduta nome="A"><Esercizio nome="Squat"/></Seduta></Scheda></Schede></EvolutionFit>)";
    // There is no DOCTYPE here, yet the expected error is still doctype: a reference to an unknown
    // entity is reported like a declared one, not as malformed XML.
    QByteArray undeclared = "<EvolutionFit><Schede><Scheda nome=\"&segreto;\"><Seduta nome=\"A\"/></Scheda></Schede></EvolutionFit>";
    // Cards that were complete before the cut must be dropped too, as the loop below expects an
    // empty list.
    QByteArray truncated = sample.left(sample.size() / 2);
    // One character past the limit, so the check fails if the comparison is off by one in the
    // lenient direction.
    QByteArray longText = "<EvolutionFit><Schede><Scheda nome=\"" + QByteArray(kEvolutionXmlMaxText + 1, 'a') +
                          "\"><Seduta nome=\"A\"/></Scheda></Schede></EvolutionFit>";
    struct Case {
        const char* name;
        QByteArray xml;
        E error;
    };
    // The errors keep nearby cases apart. Zero bytes are malformed, while empty means a
    // well-formed export whose cards hold no session; the card Vuota is then not returned either.
    // Well-formed XML with a different root is notEvolution.
    const Case cases[] = {
        {"entity expansion bomb", billionLaughs, E::doctype},
        {"external entity", external, E::doctype},
        {"an entity never declared", undeclared, E::doctype},
        {"nesting deeper than the limit", deeplyNested(kEvolutionXmlMaxDepth), E::tooDeep},
        {"20 MB", huge, E::tooLarge},
        {"cut in the middle", truncated, E::malformed},
        {"not XML at all", "{\"schede\": []}", E::malformed},
        {"an attribute longer than the limit", longText, E::textTooLong},
        {"another program's XML", "<Workouts><Workout name=\"A\"/></Workouts>", E::notEvolution},
        {"an export without sessions", "<EvolutionFit><Schede><Scheda nome=\"Vuota\"/></Schede></EvolutionFit>", E::empty},
        {"empty file", QByteArray(), E::malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EvolutionExport read = readEvolutionExport(c.xml);
        EXPECT_EQ(read.error, c.error) << read.errorText().toStdString();
        EXPECT_TRUE(read.cards.isEmpty());
        EXPECT_FALSE(read.errorText().isEmpty());
    }
    // Just inside the limits is read.
    EXPECT_EQ(readEvolutionExport(deeplyNested(kEvolutionXmlMaxDepth - 5)).error, E::none);
}

}  // namespace
