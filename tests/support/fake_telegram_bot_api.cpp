/*
 * Serves canned answers to a bot API client from packs and files held in memory. addPack()
 * registers one file per sticker and loadDemoPacks() fills in ready-made packs; get() then records
 * each target, checks the token in its path and picks the answer. A client goes from getStickerSet
 * to a file_id, from getFile to a file_path, and from there to the bytes. Static pictures are
 * drawn only when their bytes or extension are first needed, and the result is kept in the file's
 * entry.
 */
#include "support/fake_telegram_bot_api.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QUrl>
#include <QUrlQuery>

namespace fake {

FakeTelegramBotApi::FakeTelegramBotApi(QString token) : m_token(std::move(token)) {}

QByteArray FakeTelegramBotApi::drawSticker(int marks, const QColor& colour) {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved, so all drawing has finished
        // by then.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 12));
        p.setBrush(colour);
        p.drawEllipse(QRectF(20, 20, 216, 216));
        // A dumbbell across the disc, and a row of dots that tells the stickers apart.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(64, 110, 128, 20), 10, 10);
        p.drawRoundedRect(QRectF(52, 82, 26, 76), 8, 8);
        p.drawRoundedRect(QRectF(178, 82, 26, 76), 8, 8);
        // Centres the dots on x = 128 with 28 pixels between them: four marks start at 128 - 3 *
        // 14 = 86 and fall at 86, 114, 142 and 170.
        const double left = 128 - (marks - 1) * 14.0;
        for (int i = 0; i < marks; ++i) p.drawEllipse(QPointF(left + i * 28.0, 184), 9, 9);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // When the WebP writer is absent or fails, whatever it left is dropped and the buffer rewound,
    // so the PNG starts at the first byte.
    if (!image.save(&buffer, "WEBP", 90)) {
        bytes.clear();
        buffer.seek(0);
        image.save(&buffer, "PNG");
    }
    return bytes;
}

// Replacing a pack removes only its entry in m_packs. The files of the former pack stay in
// m_files, so their ids still resolve. The match on the name is case-sensitive here, unlike the
// lookup in get().
void FakeTelegramBotApi::addPack(const QString& name, const QString& title, const QList<PackSticker>& stickers) {
    m_packs.removeIf([&name](const Pack& p) { return p.name == name; });
    Pack pack{name, title, stickers, {}};
    for (const PackSticker& s : stickers) {
        // The counter runs on across packs, so ids and stems stay distinct even when a pack is
        // added again under the same name.
        const int n = m_nextFile++;
        File file;
        file.id = QStringLiteral("CAACAgQAAxUAAWfake%1%2").arg(n).arg(name);
        file.uniqueId = QStringLiteral("AgADfake%1").arg(n);
        file.stem = QStringLiteral("stickers/file_%1").arg(n);
        // A static sticker leaves the extension empty; pathOf() settles it from the bytes.
        if (s.animated) file.ext = QStringLiteral("tgs");
        else if (s.video) file.ext = QStringLiteral("webm");
        file.bytes = s.bytes;
        file.draw = s.draw;
        pack.fileIds << file.id;
        m_files << file;
    }
    m_packs << pack;
}

void FakeTelegramBotApi::loadDemoPacks() {
    // A Lottie sticker is gzip'd JSON, a video sticker WebM: only their first bytes matter here.
    const QByteArray lottie = QByteArray::fromHex("1f8b0800000000000003") + QByteArray("{\"v\":\"5.5.2\",\"fr\":60}");
    const QByteArray webm = QByteArray::fromHex("1a45dfa39f4286810142f7810142f2810442f381084282847765626d");
    // Wraps the mark count and colour, held by value, in a function that bytesOf() calls later;
    // loading the packs draws nothing.
    const auto drawn = [](int marks, QColor colour) { return [marks, colour] { return drawSticker(marks, colour); }; };
    addPack(QStringLiteral("PalestraMovara"), QStringLiteral("Palestra Movara"),
            {{QStringLiteral("💪"), false, false, {}, drawn(1, QColor(0xFF, 0x6B, 0x35))},
             {QStringLiteral("🏋️"), false, false, {}, drawn(2, QColor(0x3B, 0x82, 0xF6))},
             {QStringLiteral("🔥"), true, false, lottie, {}},
             {QStringLiteral("🥗"), false, false, {}, drawn(3, QColor(0x4A, 0xDE, 0x80))},
             {QStringLiteral("🏃"), false, true, webm, {}},
             {QStringLiteral("😅"), false, false, {}, drawn(4, QColor(0xA8, 0x55, 0xF7))}});
    addPack(QStringLiteral("MovaraAnimati"), QStringLiteral("Movara animati"),
            {{QStringLiteral("🎉"), true, false, lottie, {}},
             {QStringLiteral("👏"), true, false, lottie, {}},
             {QStringLiteral("⚡"), false, true, webm, {}}});
}

FakeTelegramBotApi::Answer FakeTelegramBotApi::envelope(const QJsonObject& result) const {
    const QJsonObject body{{"ok", true}, {"result", result}};
    return {200, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json"};
}

// The same code goes out as the HTTP status and as error_code in the body.
FakeTelegramBotApi::Answer FakeTelegramBotApi::refusal(int code, const QString& description) const {
    const QJsonObject body{{"ok", false}, {"error_code", code}, {"description", description}};
    return {code, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json"};
}

// The pointer leads into m_files, so it must not be kept across addPack(), which may move the
// entries.
FakeTelegramBotApi::File* FakeTelegramBotApi::fileById(const QString& id) {
    for (File& f : m_files)
        if (f.id == id) return &f;
    return nullptr;
}

// The dot after the stem keeps "stickers/file_1" from matching "stickers/file_10.webp". It is
// tested first, so pathOf() draws no picture for files that cannot match.
FakeTelegramBotApi::File* FakeTelegramBotApi::fileByPath(const QString& path) {
    for (File& f : m_files)
        if (path.startsWith(f.stem + QLatin1Char('.')) && pathOf(f) == path) return &f;
    return nullptr;
}

const QByteArray& FakeTelegramBotApi::bytesOf(File& file) {
    if (file.bytes.isEmpty() && file.draw) file.bytes = file.draw();
    return file.bytes;
}

// A WebP file begins with "RIFF"; other bytes count as PNG. The extension is stored, so later
// calls give the same path.
QString FakeTelegramBotApi::pathOf(File& file) {
    if (file.ext.isEmpty()) file.ext = bytesOf(file).startsWith("RIFF") ? QStringLiteral("webp") : QStringLiteral("png");
    return file.stem + QLatin1Char('.') + file.ext;
}

FakeTelegramBotApi::Answer FakeTelegramBotApi::get(const QString& target) {
    // Recorded before the checks, so refused targets are in the list too.
    m_requests << target;
    const QUrl url(target);
    const QString path = url.path();
    const QUrlQuery query(url);
    const QString filePrefix = QStringLiteral("/file/bot") + m_token + QLatin1Char('/');
    // A download with another token fails this test and the "/bot" one below, so it gets 404
    // rather than the 401 of a method call.
    if (path.startsWith(filePrefix)) {
        File* f = fileByPath(path.mid(filePrefix.size()));
        if (!f) return refusal(404, QStringLiteral("Not Found"));
        return {200, bytesOf(*f), "application/octet-stream"};
    }
    if (!path.startsWith(QLatin1String("/bot"))) return refusal(404, QStringLiteral("Not Found"));
    const QString rest = path.mid(4);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0 || rest.left(slash) != m_token) return refusal(401, QStringLiteral("Unauthorized"));
    const QString method = rest.mid(slash + 1);
    if (method == QLatin1String("getStickerSet")) {
        const QString name = query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
        for (const Pack& pack : std::as_const(m_packs)) {
            if (pack.name.compare(name, Qt::CaseInsensitive) != 0) continue;
            QJsonArray stickers;
            for (qsizetype i = 0; i < pack.stickers.size(); ++i) {
                const PackSticker& s = pack.stickers.at(i);
                // fileIds runs parallel to stickers, and entries are not removed from m_files, so
                // the lookup finds a file for each index.
                File* f = fileById(pack.fileIds.at(i));
                stickers.append(QJsonObject{{"file_id", f->id},
                                            {"file_unique_id", f->uniqueId},
                                            {"type", "regular"},
                                            {"width", 512},
                                            {"height", 512},
                                            {"is_animated", s.animated},
                                            {"is_video", s.video},
                                            {"emoji", s.emoji}});
            }
            return envelope(QJsonObject{{"name", pack.name},
                                        {"title", pack.title},
                                        {"sticker_type", "regular"},
                                        {"stickers", stickers}});
        }
        return refusal(400, QStringLiteral("Bad Request: STICKERSET_INVALID"));
    }
    if (method == QLatin1String("getFile")) {
        File* f = fileById(query.queryItemValue(QStringLiteral("file_id"), QUrl::FullyDecoded));
        if (!f) return refusal(400, QStringLiteral("Bad Request: invalid file_id"));
        const QString filePath = pathOf(*f);
        return envelope(QJsonObject{{"file_id", f->id},
                                    {"file_unique_id", f->uniqueId},
                                    {"file_size", int(bytesOf(*f).size())},
                                    {"file_path", filePath}});
    }
    return refusal(404, QStringLiteral("Not Found: method not found"));
}

}  // namespace fake
