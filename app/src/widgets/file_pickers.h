#pragma once
// Photo, video, audio and certificate choices through the system file-open
// dialog (Qt's own, in Italian, where the desktop has none). The functions keep the names and options of a mobile media picker
// ("compat"); options that only make sense for a camera roll (quality,
// maximum size) are accepted and not applied. Each returns the chosen
// file's bytes in a small record.

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QFileDialog;
class QWidget;

struct PickedMedia {
    QByteArray bytes;
    QString name;
};

// A refusal has empty bytes, an empty name, no path and the error text set.
struct PickedVideo {
    QByteArray bytes;
    QString name;
    std::optional<QString> path;
    std::optional<QString> error;
};

// A certificate file: more than 10 MB (refused before reading) or bytes that
// are not a PDF, PNG or JPEG come back with the refusal and no data.
struct PickedCertFile {
    QString dataUrl;    // "data:<mime>;base64,<bytes>", the type told by the bytes
    QString extension;  // lower case; the bytes' own when the name says another type
    std::optional<QString> refusal;
};

// What the dialog is asked for.
struct FileDialogRequest {
    QString title{};
    QString filter{};           // QFileDialog name filter, e.g. "Video (*.mp4 *.mov)"
    QStringList extensions{};   // the extensions the filter lets through (empty: any file)
    bool multiple = false;
    // Where the dialog opens, set by the picker: the folder of the last file
    // chosen; before any, the desktop's folder for the kind (pictures,
    // videos, music; documents for the rest), the home folder without one.
    QString folder{};
};

// The dialog: answers the chosen paths (empty when cancelled).
using FileDialogFn = std::function<QStringList(const FileDialogRequest&)>;
// Replaces the platform dialog (tests); an empty function restores it.
// Either way the folder of the last file chosen is forgotten.
void setFileDialogForTesting(FileDialogFn fn);
// The parent window of the platform dialog (may be null).
void setFilePickerParent(QWidget* parent);

namespace file_pickers {
inline const QStringList videoExtensions{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("webm"),
                                         QStringLiteral("avi")};
inline const QStringList certExtensions{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                        QStringLiteral("png")};
inline const QStringList imageExtensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                         QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("heic"),
                                         QStringLiteral("bmp")};
inline const QStringList audioExtensions{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"),
                                         QStringLiteral("wav"), QStringLiteral("ogg"), QStringLiteral("opus"),
                                         QStringLiteral("flac")};
inline constexpr qint64 defaultVideoMaxBytes = 52'428'800;  // 50 MiB

// The look every system file dialog of the program shares (open and save):
// wide enough for its columns, the desktop's own places beside the folders
// (home, pictures, documents, downloads: those that exist, each once), and
// its sizes, dates and kinds in the program's language (Qt's model of the
// folders writes sizes and dates with the desktop's locale and asks the
// folder's kind under a name Qt's Italian texts keep elsewhere). The
// buttons are plain text through the application style.
void dressDialog(QFileDialog& dialog);

// While it lives, Qt's default locale is the program's language: what a
// system dialog formats or looks up with it (the kinds of files, its page
// numbers) follows the program rather than the desktop. Made before the
// dialog, so that its folder reader starts under it, and ended after it;
// the locale before it comes back.
class ProgramLocaleScope {
public:
    ProgramLocaleScope();
    ~ProgramLocaleScope();
    ProgramLocaleScope(const ProgramLocaleScope&) = delete;
    ProgramLocaleScope& operator=(const ProgramLocaleScope&) = delete;

private:
    QLocale m_before;
};

// Where a save dialog opens before anything was saved: the desktop's
// documents folder, the home folder without one.
QString firstSaveFolder();
// Where a save, an export or a print to a file proposes to write: the
// folder of the last file saved while the program runs (when it is still
// there), else firstSaveFolder().
QString saveFolder();
// Remembers the folder of a file the person just saved (any path; empty
// forgets, as at start).
void rememberSavedFile(const QString& path);
// The file types a save dialog offers for the proposed name: its own kind
// first ("Documento PDF (*.pdf)"), then any file; any file alone when the
// name has no known extension.
QString saveFilterFor(const QString& proposedName);
}  // namespace file_pickers

std::optional<PickedMedia> pickImageCompat(int imageQuality = 85, std::optional<double> maxWidth = std::nullopt,
                                           std::optional<double> maxHeight = std::nullopt);
QList<PickedMedia> pickMultiImageCompat(int imageQuality = 85);
std::optional<PickedVideo> pickVideoCompat(qint64 maxBytes = file_pickers::defaultVideoMaxBytes);
std::optional<PickedMedia> pickAudioCompat();
std::optional<PickedCertFile> pickCertFileDesktop();

// The same choices for large files, read on a worker thread so the window
// keeps drawing while they load. The checks that need no byte (the
// extension, the size on disk) come first: a file over its limit is never
// read. `reading` (optional) is called on the UI thread once the dialog has
// closed and the reading starts, so the caller can show that it works.
QCoro::Task<std::optional<PickedVideo>> pickVideoOffThread(qint64 maxBytes, std::function<void()> reading = {});
// Several pictures, at most maxCount of them (the first ones chosen, the
// others counted in leftOut); each larger than maxBytesEach on disk is left
// unread and counted in tooLarge, each that cannot be read in unreadable.
struct PickedImages {
    QList<PickedMedia> files;
    int tooLarge = 0;
    int unreadable = 0;
    int leftOut = 0;
    bool chosen() const { return !files.isEmpty() || tooLarge + unreadable + leftOut > 0; }
};
QCoro::Task<PickedImages> pickImagesOffThread(qint64 maxBytesEach, int maxCount, std::function<void()> reading = {});

// One file of any type (library backups). None when cancelled; a file that
// cannot be read, or is larger than maxBytes (then `tooLarge`), comes back
// without bytes and with the error text.
struct PickedFile {
    QByteArray bytes;
    QString name;
    std::optional<QString> error;
    bool tooLarge = false;
    QString path;  // where it was chosen
};
// filter / extensions: as in FileDialogRequest (empty: any file).
std::optional<PickedFile> pickAnyFile(const QString& title, qint64 maxBytes, const QString& filter = {},
                                      const QStringList& extensions = {});
