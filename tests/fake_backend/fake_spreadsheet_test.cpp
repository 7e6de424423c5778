// The demo backend's spreadsheet reader against crafted files: a far column
// reference, letters that would overflow, a row past the last, a sheet whose
// empty cells add up to millions, a part that unpacks to far more than it
// weighs, a header that lies about a part's size, a file over the bound.
// Each is refused (the import answers "File non leggibile") without taking
// the memory it asks for; a real sheet still reads.

#include "support/fake_spreadsheet.h"
#include "support/test_util.h"

#include <QFile>
#include <gtest/gtest.h>

#include <zip.h>

namespace fake_spreadsheet_test {

struct Part {
    const char* name;
    QByteArray bytes;
};

// An XLSX-shaped archive of those parts, written to a file of the test
// folder by libzip (deflated) and read back.
QByteArray archiveOf(const QList<Part>& parts) {
    const QString path = testsupport::freshDir(QStringLiteral("sheets")) + QStringLiteral("/file.xlsx");
    int error = 0;
    zip_t* zip = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) return {};
    // The sources read the bytes at close: they stay alive until then.
    QList<QByteArray> kept;
    for (const Part& p : parts) {
        kept << p.bytes;
        zip_source_t* source = zip_source_buffer(zip, kept.last().constData(), zip_uint64_t(kept.last().size()), 0);
        if (!source || zip_file_add(zip, p.name, source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return {};
        }
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QByteArray sheetOf(const QByteArray& rows) {
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

QByteArray cell(const char* ref, const char* text) {
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// Every size field of the archive's headers (local and central) set to n.
QByteArray withClaimedSize(QByteArray zip, quint32 n) {
    const auto put = [&zip](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i) zip[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4)) put(at + 22, n);
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) put(at + 24, n);
    return zip;
}

TEST(FakeSpreadsheetBounds, CraftedFilesAreRefusedAndRealOnesRead) {
    const char* sheetPath = "xl/worksheets/sheet1.xml";
    QByteArray manyFarRows;
    for (int r = 1; r <= 200; ++r) manyFarRows += "<row r=\"" + QByteArray::number(r) + "\">" + cell("XFD1", "x") + "</row>";
    // Sixty-five megabytes of blanks: a few dozen kilobytes once deflated.
    const QByteArray blanks = sheetOf(QByteArray(65 * 1024 * 1024, ' '));

    struct Case {
        const char* name;
        QByteArray file;
        std::optional<QList<QStringList>> rows;  // none: refused
    } cases[] = {
        {"shared and inline strings, a far column within the sheet",
         archiveOf({{sheetPath, sheetOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c>" + cell("C1", "Rossi") +
                                        "</row><row r=\"2\"><c r=\"B2\"><v>42</v></c></row>")},
                    {"xl/sharedStrings.xml", "<sst><si><t>Nome</t></si><si><t>Giulia</t></si></sst>"}}),
         QList<QStringList>{{"Giulia", "", "Rossi"}, {"", "42"}}},
        {"a reference past the last column", archiveOf({{sheetPath, sheetOf("<row r=\"1\">" + cell("XFE1", "x") + "</row>")}}),
         std::nullopt},
        {"a reference of six letters", archiveOf({{sheetPath, sheetOf("<row r=\"1\">" + cell("ZZZZZZ1", "x") + "</row>")}}),
         std::nullopt},
        {"letters that overflow a column number",
         archiveOf({{sheetPath, sheetOf("<row r=\"1\">" + cell("ZZZZZZZZZZZZZZZZZZZZZZZZZZZZ1", "x") + "</row>")}}), std::nullopt},
        {"a reference with a character that is no letter",
         archiveOf({{sheetPath, sheetOf("<row r=\"1\">" + cell("A_1", "x") + "</row>")}}), std::nullopt},
        {"a row past the last", archiveOf({{sheetPath, sheetOf("<row r=\"1048577\">" + cell("A1048577", "x") + "</row>")}}),
         std::nullopt},
        {"millions of empty cells before far columns", archiveOf({{sheetPath, sheetOf(manyFarRows)}}), std::nullopt},
        {"a part that unpacks past the bound", archiveOf({{sheetPath, blanks}}), std::nullopt},
        {"headers that claim four gigabytes",
         withClaimedSize(archiveOf({{sheetPath, sheetOf("<row r=\"1\">" + cell("A1", "x") + "</row>")}}), 0xFFFFFFF0u), std::nullopt},
        {"a file over twenty megabytes", QByteArray("PK\x03\x04") + QByteArray(21 * 1024 * 1024, 'x'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.isEmpty()) << "the archive was written";
        const std::optional<QList<QStringList>> read = fake::readSpreadsheet(c.file, QStringLiteral("soci.xlsx"));
        EXPECT_EQ(read.has_value(), c.rows.has_value());
        if (read && c.rows) { EXPECT_EQ(*read, *c.rows); }
    }

    // The last column is still read, and a CSV made of millions of separators is refused.
    const std::optional<QList<QStringList>> last =
        fake::readSpreadsheet(archiveOf({{sheetPath, sheetOf("<row r=\"1\">" + cell("XFD1", "fine") + "</row>")}}), QStringLiteral("a.xlsx"));
    ASSERT_TRUE(last.has_value());
    ASSERT_EQ(last->size(), 1);
    EXPECT_EQ(last->at(0).size(), 16384);
    EXPECT_EQ(last->at(0).last(), QStringLiteral("fine"));
    EXPECT_FALSE(fake::readSpreadsheet(QByteArray(3 * 1000 * 1000, ';'), QStringLiteral("a.csv")).has_value());
    EXPECT_TRUE(fake::readSpreadsheet("nome;cognome\nGiulia;Rossi\n", QStringLiteral("a.csv")).has_value());
}

}  // namespace fake_spreadsheet_test
