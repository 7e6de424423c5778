#pragma once
// Saving a chat photo or video on this computer. The desktop has no photo
// library: the file goes into the user's Pictures folder, in "Movara Fit",
// under "movara_<ms>.jpg" (photos) or ".mp4" (videos), and never replaces a
// file already there ("movara_<ms> (2).jpg" and so on).
//
// The file is downloaded with a client of its own (no sign-in headers),
// only from https (or http on this machine's loopback, where the tests and
// the demo live), at most 200 MB, into a temporary file of a unique name
// that is deleted once it is copied and on every failure.

#include <QString>
#include <functional>

#include <qcoro/qcorotask.h>

namespace chat_media_saver {

enum class Outcome {
    saved,
    refusedAddress,   // not https (nor loopback http)
    downloadFailed,   // no answer, an error status, or cut short
    tooLarge,         // above 200 MB
    temporaryFailed,  // the temporary file could not be written
    folderRefused,    // the Pictures folder cannot be created or written
    diskFull,
    unsupported,      // not a picture (photos) or not a video (videos)
    copyFailed,
};

struct Result {
    Outcome outcome = Outcome::copyFailed;
    QString path;    // the saved file
    QString folder;  // the folder it is in
};

// mediaType "video" saves a video, anything else a photo.
QCoro::Task<Result> saveChatMedia(QString url, QString mediaType, qint64 nowMs);

// The folder files are saved into (Pictures/"Movara Fit").
QString savedMediaFolder();
// The first free name for `fileName` in `folder` (the name itself, then "stem (2).ext", …).
QString freeFileName(const QString& folder, const QString& fileName);

// Tests: where "Pictures" is (empty: the user's Pictures folder).
void setPicturesRootForTesting(const QString& root);
// Tests: told of every temporary file made (its path), to check it is gone.
void setTemporaryFileObserverForTesting(std::function<void(const QString&)> observer);

}  // namespace chat_media_saver
