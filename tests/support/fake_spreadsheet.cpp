#include "support/fake_spreadsheet.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <memory>

namespace fake {

namespace sheet_reader {

// The bounds of what is read, like the program's own readers: a file larger
// than the import picker takes, a part of the archive that unpacks past
// kMaxPartBytes (whatever its header claims), a cell past Excel's last
// column or row, or more cells than a real member list holds is refused.
constexpr qsizetype kMaxFileBytes = 20LL * 1024 * 1024;
constexpr qsizetype kMaxPartBytes = 64LL * 1024 * 1024;
constexpr int kMaxColumns = 16384;      // A..XFD
constexpr int kMaxRows = 1048576;
constexpr qsizetype kMaxCells = 2000000;
constexpr qsizetype kMaxSharedStrings = 1000000;

QString decodeText(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(bytes);
}

QChar separatorOf(const QString& text) {
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    return first.count(QLatin1Char(';')) > first.count(QLatin1Char(',')) ? QLatin1Char(';') : QLatin1Char(',');
}

// The zip archive in memory, closed with its source.
struct Archive {
    zip_t* zip = nullptr;
    ~Archive() {
        if (zip) zip_discard(zip);
    }
    std::optional<QByteArray> entry(const char* name) const {
        // A part that claims more than the bound is not even opened.
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip, name, 0, &st) != 0) return std::nullopt;
        const bool sized = (st.valid & ZIP_STAT_SIZE) != 0;
        if (sized && st.size > zip_uint64_t(kMaxPartBytes)) return std::nullopt;
        zip_file_t* f = zip_fopen(zip, name, 0);
        if (!f) return std::nullopt;
        // Read as it unpacks, in pieces: the size a header claims is not
        // trusted for an allocation, and a part that grows past the bound
        // stops the reading.
        QByteArray out;
        char piece[64 * 1024];
        for (;;) {
            const zip_int64_t n = zip_fread(f, piece, sizeof piece);
            if (n < 0 || out.size() + n > kMaxPartBytes) {
                zip_fclose(f);
                return std::nullopt;
            }
            if (n == 0) break;
            out.append(piece, qsizetype(n));
        }
        zip_fclose(f);
        // A header that disagrees with what the part unpacks to: a damaged file.
        if (sized && zip_uint64_t(out.size()) != st.size) return std::nullopt;
        return out;
    }
};

std::optional<QStringList> sharedStrings(const QByteArray& xml) {
    QStringList out;
    QXmlStreamReader r(xml);
    QString current;
    bool inSi = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("si")) {
            inSi = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == QLatin1String("t") && inSi) {
            current += r.readElementText();
        } else if (r.isEndElement() && r.name() == QLatin1String("si")) {
            inSi = false;
            if (out.size() >= kMaxSharedStrings) return std::nullopt;
            out.append(current);
        }
    }
    return out;
}

// Which cell styles (indexes of cellXfs) show a date.
QSet<int> dateStyles(const QByteArray& xml) {
    QSet<int> customDates;
    QSet<int> out;
    QXmlStreamReader r(xml);
    bool inXfs = false;
    int index = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("numFmt")) {
            const QString code = r.attributes().value(QLatin1String("formatCode")).toString().toLower();
            if (code.contains(QLatin1Char('d')) || code.contains(QLatin1Char('y')))
                customDates.insert(r.attributes().value(QLatin1String("numFmtId")).toInt());
        } else if (r.isStartElement() && r.name() == QLatin1String("cellXfs")) {
            inXfs = true;
        } else if (r.isEndElement() && r.name() == QLatin1String("cellXfs")) {
            inXfs = false;
        } else if (inXfs && r.isStartElement() && r.name() == QLatin1String("xf")) {
            const int fmt = r.attributes().value(QLatin1String("numFmtId")).toInt();
            if ((fmt >= 14 && fmt <= 22) || (fmt >= 45 && fmt <= 47) || customDates.contains(fmt)) out.insert(index);
            ++index;
        }
    }
    return out;
}

// The column of a reference such as "C7" (0 for A); -1 without letters;
// none past the last column, or for a letter that is not A..Z.
std::optional<int> columnOf(const QString& ref) {
    int col = 0;
    for (const QChar c : ref) {
        if (c.isDigit()) break;
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z') return std::nullopt;
        col = col * 26 + (u - u'A' + 1);
        if (col > kMaxColumns) return std::nullopt;
    }
    return col - 1;
}

// The row of a reference such as "C7" (1 for the first), or of a row's "r";
// 0 without digits; none past the last row.
std::optional<int> rowOf(const QString& ref) {
    qsizetype i = 0;
    while (i < ref.size() && !ref.at(i).isDigit()) ++i;
    if (i == ref.size()) return 0;
    bool ok = false;
    const qint64 row = QStringView(ref).mid(i).toLongLong(&ok);
    if (!ok || row < 1 || row > kMaxRows) return std::nullopt;
    return int(row);
}

QString serialDate(double serial) {
    // Excel's day 0 is 1899-12-30 (with its leap-year quirk before March 1900).
    return QDate(1899, 12, 30).addDays(qint64(std::floor(serial))).toString(Qt::ISODate);
}

QString numberText(const QString& raw) {
    bool ok = false;
    const double v = raw.toDouble(&ok);
    if (!ok) return raw;
    if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

}  // namespace sheet_reader

QList<QStringList> readCsv(const QByteArray& bytes) {
    const QString text = sheet_reader::decodeText(bytes);
    const QChar sep = sheet_reader::separatorOf(text);
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    cell += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == sep) {
            row << cell;
            cell.clear();
            any = true;
        } else if (c == QLatin1Char('\r')) {
            continue;
        } else if (c == QLatin1Char('\n')) {
            row << cell;
            if (any || !cell.isEmpty()) rows << row;
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    if (any || !cell.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}

std::optional<QList<QStringList>> readXlsx(const QByteArray& bytes) {
    if (bytes.size() > sheet_reader::kMaxFileBytes) return std::nullopt;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) return std::nullopt;
    sheet_reader::Archive archive;
    archive.zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive.zip) {
        zip_source_free(source);
        return std::nullopt;
    }
    const std::optional<QByteArray> sheet = archive.entry("xl/worksheets/sheet1.xml");
    if (!sheet) return std::nullopt;
    // A part that is there but cannot be read whole refuses the file.
    const auto part = [&archive](const char* name) -> std::optional<QByteArray> {
        if (zip_name_locate(archive.zip, name, 0) < 0) return QByteArray();
        return archive.entry(name);
    };
    const std::optional<QByteArray> sharedXml = part("xl/sharedStrings.xml");
    const std::optional<QByteArray> stylesXml = part("xl/styles.xml");
    if (!sharedXml || !stylesXml) return std::nullopt;
    const std::optional<QStringList> sharedList = sheet_reader::sharedStrings(*sharedXml);
    if (!sharedList) return std::nullopt;
    const QStringList& shared = *sharedList;
    const QSet<int> dates = sheet_reader::dateStyles(*stylesXml);
    QList<QStringList> rows;
    QXmlStreamReader r(*sheet);
    QStringList row;
    qsizetype cells = 0;
    int col = -1, style = 0;
    QString type, value;
    bool inCell = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("row")) {
            row.clear();
            if (!sheet_reader::rowOf(r.attributes().value(QLatin1String("r")).toString())) return std::nullopt;
        } else if (r.isEndElement() && r.name() == QLatin1String("row")) {
            while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
            if (!row.isEmpty()) rows << row;
        } else if (r.isStartElement() && r.name() == QLatin1String("c")) {
            inCell = true;
            const QString ref = r.attributes().value(QLatin1String("r")).toString();
            const std::optional<int> column = sheet_reader::columnOf(ref);
            if (!column || !sheet_reader::rowOf(ref)) return std::nullopt;
            col = *column < 0 ? int(row.size()) : *column;
            if (col >= sheet_reader::kMaxColumns) return std::nullopt;
            type = r.attributes().value(QLatin1String("t")).toString();
            style = r.attributes().value(QLatin1String("s")).toInt();
            value.clear();
        } else if (inCell && r.isStartElement() && (r.name() == QLatin1String("v") || r.name() == QLatin1String("t"))) {
            value += r.readElementText();
        } else if (r.isEndElement() && r.name() == QLatin1String("c")) {
            inCell = false;
            QString text;
            if (type == QLatin1String("s")) text = shared.value(value.toInt());
            else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) text = value;
            else if (type == QLatin1String("b")) text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            else if (!value.isEmpty() && dates.contains(style)) text = sheet_reader::serialDate(value.toDouble());
            else text = sheet_reader::numberText(value);
            // Every cell kept counts, the empty ones before a far column too.
            if (col >= row.size()) {
                cells += col + 1 - row.size();
                if (cells > sheet_reader::kMaxCells) return std::nullopt;
            }
            while (row.size() < col) row << QString();
            if (row.size() == col) row << text;
            else row[col] = text;
        }
    }
    if (r.hasError()) return std::nullopt;
    return rows;
}

std::optional<QList<QStringList>> readSpreadsheet(const QByteArray& bytes, const QString& fileName) {
    if (bytes.size() > sheet_reader::kMaxFileBytes) return std::nullopt;
    const QString lower = fileName.toLower();
    if (bytes.startsWith("PK\x03\x04") || lower.endsWith(QLatin1String(".xlsx"))) return readXlsx(bytes);
    if (lower.endsWith(QLatin1String(".xls"))) return std::nullopt;  // the old binary format is not read
    // Each separator and line break starts a cell at most.
    if (bytes.count(',') + bytes.count(';') + bytes.count('\n') > sheet_reader::kMaxCells) return std::nullopt;
    return readCsv(bytes);
}

}  // namespace fake
