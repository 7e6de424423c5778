/*
 * Downloads a chat attachment into a temporary file, checks it, and copies it into the pictures
 * folder under a free name. saveChatMedia runs these steps in order and returns at the first one
 * that fails, with the outcome naming that step. The network handlers write to the coroutine's
 * local flags, byte count and head buffer, which are read once the reply has finished. Two
 * function-local statics hold the test overrides.
 */
#include "services/chat_media_saver.h"

#include "core/background_pool.h"
#include "core/log.h"
#include "utils/chat_media_rules.h"
#include "utils/web_links.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace chat_media_saver {

namespace {

QString& picturesRootSlot() {
    static QString root;
    return root;
}

std::function<void(const QString&)>& temporaryObserverSlot() {
    static std::function<void(const QString&)> observer;
    return observer;
}

// A "video/" content type decides on its own; the signatures serve replies with a generic type.
// The comparison is case-sensitive, so the caller passes the type already in lower case.
bool looksLikeVideoFile(const QByteArray& head, const QString& contentType) {
    if (contentType.startsWith(QLatin1String("video/"))) return true;
    // MP4 / QuickTime ("ftyp" at 4), WebM / Matroska (EBML), AVI (RIFF…AVI), YUV4MPEG.
    if (head.size() >= 8 && head.mid(4, 4) == "ftyp") return true;
    if (head.startsWith("\x1A\x45\xDF\xA3")) return true;
    // WAV and WebP files start with "RIFF" too, so the form name at offset 8 has to decide.
    if (head.startsWith("RIFF") && head.mid(8, 3) == "AVI") return true;
    return head.startsWith("YUV4MPEG2");
}

}  // namespace

// Only builds the path; saveChatMedia creates the folder. An override set by a test wins over the
// platform's location, and the home folder is the last resort.
QString savedMediaFolder() {
    QString root = picturesRootSlot();
    if (root.isEmpty()) root = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (root.isEmpty()) root = QDir::homePath() + QStringLiteral("/Pictures");
    return QDir(root).filePath(QStringLiteral("Movara Fit"));
}

// With "a.b.jpg" taken, the stem is "a.b" and the extension ".jpg", so "a.b (2).jpg" is tried,
// then "a.b (3).jpg". The name is not reserved: if another file takes it before the copy,
// QFile::copy refuses to overwrite and the save ends as copyFailed.
QString freeFileName(const QString& folder, const QString& fileName) {
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(fileName))) return fileName;
    const QFileInfo info(fileName);
    const QString stem = info.completeBaseName();
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = stem + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + ext;
        if (!QFileInfo::exists(dir.filePath(candidate))) return candidate;
    }
}

// The strings are taken by value because the coroutine still needs them after it has suspended.
QCoro::Task<Result> saveChatMedia(QString address, QString mediaType, qint64 nowMs) {
    Result result;
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (address.trimmed().isEmpty() || !web_links::isSafeWebLink(url)) {
        result.outcome = Outcome::refusedAddress;
        co_return result;
    }
    const bool video = mediaType == QLatin1String("video");
    const QString name = chat_media::savedMediaFileName(mediaType, nowMs);
    // A unique temporary file; it removes itself when this call ends, whatever happens.
    const QString pattern = QDir(QDir::tempPath()).filePath(QFileInfo(name).completeBaseName() + QStringLiteral("_XXXXXX.") +
                                                             QFileInfo(name).suffix());
    // QTemporaryFile replaces the six X with random characters and keeps the suffix after them.
    auto temporary = std::make_unique<QTemporaryFile>(pattern);
    if (!temporary->open()) {
        result.outcome = Outcome::temporaryFailed;
        co_return result;
    }
    if (temporaryObserverSlot()) temporaryObserverSlot()(temporary->fileName());

    QNetworkAccessManager network;  // a client of its own: no sign-in headers
    QNetworkRequest request(url);
    // This limits a stall, not the whole download: the transfer is aborted after 60 seconds
    // without any bytes.
    request.setTransferTimeout(60000);
    // Redirects are followed, except from https down to http, which ends the reply with an error.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network.get(request);
    bool tooLarge = false;
    bool writeFailed = false;
    qint64 written = 0;
    // The first 64 bytes, kept for the signature check, which looks no further than the first 11.
    QByteArray head;
    QTemporaryFile* file = temporary.get();
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, reply, file] {
        const QByteArray chunk = reply->readAll();
        if (head.size() < 64) head += chunk.left(64 - head.size());
        written += chunk.size();
        // Counted before writing, so the chunk that crosses the limit never reaches the disk. A
        // file of exactly the limit passes.
        if (written > chat_media::kSavedMediaMaxBytes) {
            // Set before abort(), because abort() emits finished, the signal the coroutine is
            // waiting for before it reads the flag.
            tooLarge = true;
            reply->abort();
            return;
        }
        if (file->write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
        }
    });
    // A size above the limit in the headers is refused at once: waiting for
    // the body would keep the person waiting until it ends or times out.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&tooLarge, reply] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        // Without a Content-Length header the value is invalid, and the running count in the
        // readyRead handler enforces the limit.
        if (declared.isValid() && declared.toLongLong() > chat_media::kSavedMediaMaxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&tooLarge, reply](qint64, qint64 total) {
        // The total is -1 while the size is unknown, which never exceeds the limit.
        if (total > chat_media::kSavedMediaMaxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    // A reply that has already finished will not emit the signal again, so awaiting it would never
    // end.
    if (!reply->isFinished()) {
        auto finished = qCoro(reply, &QNetworkReply::finished);
        co_await std::move(finished);
    }
    // Bytes still buffered when the reply finishes are taken here under the same count and limit;
    // without this the end of the file could be missing.
    if (!tooLarge && !writeFailed && reply->bytesAvailable() > 0) {
        const QByteArray rest = reply->readAll();
        if (head.size() < 64) head += rest.left(64 - head.size());
        written += rest.size();
        tooLarge = written > chat_media::kSavedMediaMaxBytes;
        writeFailed = !tooLarge && file->write(rest) != rest.size();
    }
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString().trimmed().toLower();
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    // Tested before the network error: an aborted reply also carries an error, and a file over the
    // limit would otherwise be reported as downloadFailed.
    if (tooLarge) {
        result.outcome = Outcome::tooLarge;
        co_return result;
    }
    // Writes are buffered, so a full disk may only show when they are flushed.
    if (writeFailed || !file->flush()) {
        result.outcome = Outcome::temporaryFailed;
        co_return result;
    }
    // The status is 0 when no HTTP answer came, which the range check turns down. An empty body
    // counts as a failed download as well.
    if (error != QNetworkReply::NoError || status < 200 || status > 299 || written == 0) {
        result.outcome = Outcome::downloadFailed;
        co_return result;
    }
    // Closing does not delete the file; that happens when the object is destroyed. The later steps
    // open it by name.
    file->close();
    // The format is empty when no image plugin recognises the content, so a web page sent in place
    // of a photo ends here.
    if (video ? !looksLikeVideoFile(head, contentType) : QImageReader(file->fileName()).format().isEmpty()) {
        result.outcome = Outcome::unsupported;
        co_return result;
    }
    const QString folder = savedMediaFolder();
    result.folder = folder;
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) {
        result.outcome = Outcome::folderRefused;
        co_return result;
    }
    const QStorageInfo storage(folder);
    // A negative value means the free space is unknown; the copy is then tried anyway.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < written) {
        result.outcome = Outcome::diskFull;
        co_return result;
    }
    const QString target = QDir(folder).filePath(freeFileName(folder, name));
    // A video runs to 200 MB: the copy is made on a worker thread.
    QFuture<bool> copying = QtConcurrent::run(&core::backgroundPool(), [source = file->fileName(), target] { return QFile::copy(source, target); });
    // The temporary file is owned by this suspended frame, so it stays on disk until the worker
    // has finished reading it.
    const bool copied = co_await copying;
    if (!copied) {
        core::logLine(QStringLiteral("[Chat] saving a file into ") + folder + QStringLiteral(" failed"));
        result.outcome = Outcome::copyFailed;
        co_return result;
    }
    result.outcome = Outcome::saved;
    result.path = target;
    co_return result;
}

void setPicturesRootForTesting(const QString& root) { picturesRootSlot() = root; }

// An empty function switches the observer off, since saveChatMedia tests it before calling.
void setTemporaryFileObserverForTesting(std::function<void(const QString&)> observer) {
    temporaryObserverSlot() = std::move(observer);
}

}  // namespace chat_media_saver
