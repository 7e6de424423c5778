#pragma once
// Telegram's Bot API as a backend reaches it to import a sticker pack,
// answering the request targets the real service answers:
//   GET /bot<token>/getStickerSet?name=<pack>   {"ok": true, "result": {"name", "title",
//       "sticker_type", "stickers": [{"file_id", "file_unique_id", "type", "width", "height",
//       "is_animated", "is_video", "emoji"}]}}
//   GET /bot<token>/getFile?file_id=<id>         {"ok": true, "result": {"file_id", "file_unique_id",
//       "file_size", "file_path"}}
//   GET /file/bot<token>/<file_path>             the file's bytes
// Failures come in the API's own envelope: {"ok": false, "error_code": 400,
// "description": "Bad Request: STICKERSET_INVALID"}, 401 "Unauthorized" for
// another token, 404 for an unknown file. Every target asked is recorded.

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace fake {

class FakeTelegramBotApi {
public:
    struct PackSticker {
        QString emoji;
        bool animated = false;  // a Lottie ".tgs" sticker
        bool video = false;     // a ".webm" sticker
        QByteArray bytes;       // the file (a static sticker: a WebP or PNG picture)
        std::function<QByteArray()> draw;  // makes the bytes when first asked for, instead
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType;
    };

    explicit FakeTelegramBotApi(QString token = QStringLiteral("7001234567:AAFakeMovaraStickerImportBot"));

    // The bot token the backend is configured with.
    const QString& token() const { return m_token; }
    // Adds (or replaces) a pack by its name.
    void addPack(const QString& name, const QString& title, const QList<PackSticker>& stickers);
    // The demo packs: "PalestraMovara" (four pictures, one animated and one
    // video sticker) and "MovaraAnimati" (animated and video stickers only).
    void loadDemoPacks();
    // The answer to one GET of `target` (path and query, as on a request line).
    Answer get(const QString& target);
    // The targets asked so far, oldest first.
    const QStringList& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    // A static sticker's picture, drawn for a name (WebP when the image
    // plugin can write it, else PNG).
    static QByteArray drawSticker(int marks, const QColor& colour);

private:
    struct File {
        QString id;
        QString uniqueId;
        QString stem;  // "stickers/file_<n>"
        QString ext;   // known once the bytes are
        QByteArray bytes;
        std::function<QByteArray()> draw;
    };
    struct Pack {
        QString name;
        QString title;
        QList<PackSticker> stickers;
        QStringList fileIds;
    };

    Answer envelope(const QJsonObject& result) const;
    Answer refusal(int code, const QString& description) const;
    File* fileById(const QString& id);
    File* fileByPath(const QString& path);
    // The file's bytes, drawn on first use, and its path.
    const QByteArray& bytesOf(File& file);
    QString pathOf(File& file);

    QString m_token;
    QList<Pack> m_packs;
    QList<File> m_files;
    QStringList m_requests;
    int m_nextFile = 1;
};

}  // namespace fake
