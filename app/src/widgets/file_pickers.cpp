#include "widgets/file_pickers.h"

#include "core/background_pool.h"
#include "utils/certificate_upload.h"

#include "config/window_metrics.h"
#include "core/log.h"
#include "l10n/app_lang.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <QHeaderView>
#include <QListView>
#include <QSplitter>
#include <QPointer>
#include <QStandardPaths>
#include <QTreeView>
#include <QUrl>
#include <algorithm>

namespace {

FileDialogFn& dialogOverride() {
    static FileDialogFn fn;
    return fn;
}

QPointer<QWidget>& pickerParent() {
    static QPointer<QWidget> parent;
    return parent;
}

QString nameFilter(const QString& label, const QStringList& extensions) {
    QStringList patterns;
    for (const auto& e : extensions) patterns << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The folder of the last file chosen (empty: none yet).
QString& lastFolder() {
    static QString folder;
    return folder;
}

// The desktop's own folder for files of these extensions: pictures, videos
// or music when all of them are of that kind, else documents; the home
// folder when the desktop names none or it is missing.
QString firstFolderFor(const QStringList& extensions) {
    const auto allOf = [&extensions](const QStringList& kind) {
        return !extensions.isEmpty() &&
               std::all_of(extensions.begin(), extensions.end(), [&kind](const QString& e) { return kind.contains(e.toLower()); });
    };
    QStandardPaths::StandardLocation where = QStandardPaths::DocumentsLocation;
    if (allOf(file_pickers::imageExtensions)) where = QStandardPaths::PicturesLocation;
    else if (allOf(file_pickers::videoExtensions)) where = QStandardPaths::MoviesLocation;
    else if (allOf(file_pickers::audioExtensions)) where = QStandardPaths::MusicLocation;
    const QString folder = QStandardPaths::writableLocation(where);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

// The folder of the last file saved (empty: none yet).
QString& lastSaveFolder() {
    static QString folder;
    return folder;
}

// A folder's kind as Qt's translations for the program's language say it:
// Qt asks for it under its icon provider's name, which its Italian texts do
// not have (they keep "Folder" with the file dialog's texts).
QString folderKind() {
    const QString asked = QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms");
    if (asked != QLatin1String("Folder")) return asked;
    return QCoreApplication::translate("QFileDialog", "Folder");
}

// The folders as the file dialog shows them, with sizes and dates in the
// program's language: Qt's model writes them with the desktop's locale
// (QLocale::system()), which the program cannot change; and each folder's
// kind through folderKind(). Everything else is the model's own.
class ProgramLanguageFiles : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid()) return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            if (files->isDir(source)) break;
            return AppLang::locale().formattedDataSize(files->size(source));
        case 2:
            if (files->isDir(source)) return folderKind();
            break;
        case 3: {
            const QDateTime changed = files->lastModified(source);
            if (!changed.isValid()) break;
            return AppLang::locale().toString(changed, QLocale::ShortFormat);
        }
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

QStringList platformDialog(const FileDialogRequest& request) {
    // Qt's own dialog (where the desktop has none of its own) speaks the
    // program's language through Qt's translations (l10n/qt_translations)
    // and, for what it formats itself, the program's locale.
    const file_pickers::ProgramLocaleScope programLocale;
    QFileDialog dialog(pickerParent(), request.title, request.folder, request.filter);
    dialog.setObjectName(QStringLiteral("filePickerDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    file_pickers::dressDialog(dialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

}  // namespace

namespace file_pickers {

ProgramLocaleScope::ProgramLocaleScope() : m_before(QLocale()) { QLocale::setDefault(AppLang::locale()); }

ProgramLocaleScope::~ProgramLocaleScope() { QLocale::setDefault(m_before); }

void dressDialog(QFileDialog& dialog) {
    // Sizes, dates and kinds in the program's language (before the views are set up: they take the new model).
    if (!dynamic_cast<ProgramLanguageFiles*>(dialog.proxyModel())) dialog.setProxyModel(new ProgramLanguageFiles(&dialog));
    // Wide enough for the size, type and date columns, which take what they need.
    dialog.resize(std::max(dialog.width(), px(860)), std::max(dialog.height(), px(540)));
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* head = tree->header();
        head->setStretchLastSection(false);
        head->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < head->count(); ++column) head->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // The places a person keeps files in, as the desktop's own file manager lists them.
    QList<QUrl> places;
    for (const QString& folder : {QDir::homePath(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                  QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)}) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) continue;
        const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(folder));
        if (!places.contains(url)) places << url;
    }
    if (!places.isEmpty()) dialog.setSidebarUrls(places);
    // The places' column as wide as their longest name ("Documenti" was cut to "Docum").
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    if (splitter && sidebar && splitter->count() == 2) {
        const int wanted = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + px(12);
        const int total = std::max(dialog.width() - px(40), wanted * 4);
        splitter->setSizes({wanted, total - wanted});
    }
}

QString firstSaveFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

QString saveFolder() {
    const QString last = lastSaveFolder();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : firstSaveFolder();
}

void rememberSavedFile(const QString& path) {
    lastSaveFolder() = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

QString saveFilterFor(const QString& proposedName) {
    const QString any = AppLang::t(QStringLiteral("Tutti i file")) + QStringLiteral(" (*)");
    static const struct {
        const char* extension;
        const char* label;
    } kinds[] = {{"pdf", "Documento PDF"}, {"csv", "File CSV"}, {"json", "File JSON"}, {"xlsx", "Foglio di calcolo Excel"},
                 {"xml", "File XML"},     {"zip", "Archivio ZIP"}, {"png", "Immagine PNG"}, {"jpg", "Immagine JPEG"},
                 {"jpeg", "Immagine JPEG"}, {"txt", "File di testo"}};
    const QString extension = QFileInfo(proposedName).suffix().toLower();
    for (const auto& kind : kinds)
        if (extension == QLatin1String(kind.extension))
            return AppLang::t(QString::fromUtf8(kind.label)) + QStringLiteral(" (*.") + extension + QStringLiteral(");;") + any;
    return any;
}

}  // namespace file_pickers

namespace {

QStringList openDialog(FileDialogRequest request) {
    const QString last = lastFolder();
    request.folder = !last.isEmpty() && QFileInfo(last).isDir() ? last : firstFolderFor(request.extensions);
    const QStringList chosen = dialogOverride() ? dialogOverride()(request) : platformDialog(request);
    if (!chosen.isEmpty()) lastFolder() = QFileInfo(chosen.first()).absolutePath();
    return chosen;
}

FileDialogRequest requestFor(const QString& title, const QString& label, const QStringList& extensions,
                             bool multiple = false) {
    return {AppLang::t(title), nameFilter(AppLang::t(label), extensions), extensions, multiple};
}

// The file's bytes, or none (logged) when it cannot be read.
std::optional<QByteArray> readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        core::logLine(QStringLiteral("[Picker] cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        core::logLine(QStringLiteral("[Picker] cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return bytes;
}

std::optional<PickedMedia> loadMedia(const QString& path) {
    auto bytes = readWhole(path);
    if (!bytes) return std::nullopt;
    return PickedMedia{std::move(*bytes), QFileInfo(path).fileName()};
}

std::optional<PickedMedia> pickOne(const FileDialogRequest& request) {
    const QStringList paths = openDialog(request);
    if (paths.isEmpty()) return std::nullopt;
    return loadMedia(paths.first());
}

PickedVideo refusal(const QString& text) { return PickedVideo{{}, {}, std::nullopt, text}; }

// Pictures read on a worker thread: each one's bytes, or counted as too
// large (it grew past its size on disk) or unreadable.
struct PictureReads {
    QList<PickedMedia> files;
    int tooLarge = 0;
    int unreadable = 0;
};

std::optional<QByteArray> readUpTo(const QString& path, qint64 limit);

PictureReads readPictures(const QStringList& paths, qint64 maxBytesEach) {
    PictureReads r;
    for (const QString& path : paths) {
        std::optional<QByteArray> bytes = readUpTo(path, maxBytesEach);
        if (!bytes) ++r.unreadable;
        else if (bytes->size() > maxBytesEach) ++r.tooLarge;
        else r.files << PickedMedia{std::move(*bytes), QFileInfo(path).fileName()};
    }
    return r;
}

QString videoTooBigText(qint64 maxBytes) {
    return AppLang::t(QStringLiteral("Video troppo grande (max ")) + QString::number(maxBytes / 1'048'576) + QStringLiteral("MB)");
}

// The refusal of a chosen video that needs no byte of it (its extension, its
// size on disk), or none.
std::optional<PickedVideo> videoRefusalBeforeReading(const QFileInfo& info, qint64 maxBytes) {
    const QString lower = info.fileName().toLower();
    const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || !file_pickers::videoExtensions.contains(lower.mid(dot + 1)))
        return refusal(AppLang::t(QStringLiteral("Formato non supportato — usa MP4, MOV, WEBM o AVI")));
    if (info.size() > maxBytes) return refusal(videoTooBigText(maxBytes));
    return std::nullopt;
}

// At most limit + 1 bytes of the file (a file that grew past its size on
// disk is seen as too large), or none when it cannot be read. Thread-safe.
std::optional<QByteArray> readUpTo(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

}  // namespace

void setFileDialogForTesting(FileDialogFn fn) {
    dialogOverride() = std::move(fn);
    lastFolder().clear();
}

void setFilePickerParent(QWidget* parent) { pickerParent() = parent; }

std::optional<PickedMedia> pickImageCompat(int, std::optional<double>, std::optional<double>) {
    return pickOne(requestFor(QStringLiteral("Scegli un'immagine"), QStringLiteral("Immagini"),
                              file_pickers::imageExtensions));
}

QList<PickedMedia> pickMultiImageCompat(int) {
    const QStringList paths = openDialog(
        requestFor(QStringLiteral("Scegli le immagini"), QStringLiteral("Immagini"), file_pickers::imageExtensions, true));
    QList<PickedMedia> out;
    for (const auto& p : paths)
        if (auto media = loadMedia(p)) out << std::move(*media);
    return out;
}

// The video file the person chose; nothing when they cancelled.
static std::optional<QString> chooseVideoPath() {
    const QStringList paths =
        openDialog(requestFor(QStringLiteral("Scegli un video"), QStringLiteral("Video"), file_pickers::videoExtensions));
    if (paths.isEmpty()) return std::nullopt;
    return paths.first();
}

std::optional<PickedVideo> pickVideoCompat(qint64 maxBytes) {
    const std::optional<QString> chosen = chooseVideoPath();
    if (!chosen) return std::nullopt;
    const QString path = *chosen;
    const QFileInfo info(path);
    if (auto refused = videoRefusalBeforeReading(info, maxBytes)) return refused;  // never loaded
    auto bytes = readWhole(path);
    if (!bytes) return refusal(AppLang::t(QStringLiteral("Impossibile leggere il file")));
    return PickedVideo{std::move(*bytes), info.fileName(), path, std::nullopt};
}

QCoro::Task<std::optional<PickedVideo>> pickVideoOffThread(qint64 maxBytes, std::function<void()> reading) {
    const std::optional<QString> chosen = chooseVideoPath();
    if (!chosen) co_return std::nullopt;
    const QString path = *chosen;
    const QFileInfo info(path);
    if (auto refused = videoRefusalBeforeReading(info, maxBytes)) co_return refused;  // never loaded
    if (reading) reading();
    QFuture<std::optional<QByteArray>> readingDone = QtConcurrent::run(&core::backgroundPool(), readUpTo, path, maxBytes);
    std::optional<QByteArray> bytes = co_await readingDone;
    if (!bytes) {
        core::logLine(QStringLiteral("[Picker] cannot read %1").arg(path));
        co_return refusal(AppLang::t(QStringLiteral("Impossibile leggere il file")));
    }
    if (bytes->size() > maxBytes) co_return refusal(videoTooBigText(maxBytes));
    co_return PickedVideo{std::move(*bytes), info.fileName(), path, std::nullopt};
}

QCoro::Task<PickedImages> pickImagesOffThread(qint64 maxBytesEach, int maxCount, std::function<void()> reading) {
    const QStringList paths = openDialog(
        requestFor(QStringLiteral("Scegli le immagini"), QStringLiteral("Immagini"), file_pickers::imageExtensions, true));
    PickedImages picked;
    QStringList toRead;
    for (const QString& path : paths) {
        if (toRead.size() + picked.tooLarge >= maxCount) ++picked.leftOut;
        else if (QFileInfo(path).size() > maxBytesEach) ++picked.tooLarge;  // never read
        else toRead << path;
    }
    if (toRead.isEmpty()) co_return picked;
    if (reading) reading();
    QFuture<PictureReads> readingDone = QtConcurrent::run(&core::backgroundPool(), readPictures, toRead, maxBytesEach);
    const PictureReads read = co_await readingDone;
    picked.files = read.files;
    picked.tooLarge += read.tooLarge;
    picked.unreadable += read.unreadable;
    co_return picked;
}

std::optional<PickedMedia> pickAudioCompat() {
    return pickOne(requestFor(QStringLiteral("Scegli un audio"), QStringLiteral("Audio"), file_pickers::audioExtensions));
}

std::optional<PickedCertFile> pickCertFileDesktop() {
    const QStringList paths =
        openDialog(requestFor(QStringLiteral("Scegli il certificato"), QStringLiteral("Certificati"), file_pickers::certExtensions));
    if (paths.isEmpty()) return std::nullopt;
    const QFileInfo info(paths.first());
    const QString ext = info.suffix().toLower();
    // Too large: refused before a byte is read.
    if (info.size() > cert_upload::kMaxBytes)
        return PickedCertFile{{}, ext, cert_upload::fileRefusal(info.size(), QByteArray("x"))};
    auto bytes = readWhole(paths.first());
    if (!bytes || bytes->isEmpty()) return std::nullopt;
    if (const auto refusal = cert_upload::fileRefusal(bytes->size(), *bytes)) return PickedCertFile{{}, ext, refusal};
    // The type follows the bytes; so does the extension when the name says another type.
    const QString mime = *cert_upload::sniffMimeType(*bytes);
    const QString named = ext == QLatin1String("pdf") ? QStringLiteral("application/pdf")
                          : ext == QLatin1String("png") ? QStringLiteral("image/png")
                                                        : QStringLiteral("image/jpeg");
    return PickedCertFile{cert_upload::dataUrl(mime, *bytes), mime == named ? ext : cert_upload::extensionFor(mime), std::nullopt};
}

std::optional<PickedFile> pickAnyFile(const QString& title, qint64 maxBytes, const QString& filter, const QStringList& extensions) {
    const QStringList paths = openDialog(FileDialogRequest{title, filter, extensions, false});
    if (paths.isEmpty()) return std::nullopt;
    const QFileInfo info(paths.first());
    PickedFile picked{{}, info.fileName(), std::nullopt, false, paths.first()};
    if (info.size() > maxBytes) {
        picked.tooLarge = true;
        picked.error = QStringLiteral("file too large");
        return picked;
    }
    QFile file(paths.first());
    if (!file.open(QIODevice::ReadOnly)) {
        picked.error = file.errorString();
        return picked;
    }
    picked.bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        picked.bytes.clear();
        picked.error = file.errorString();
    } else if (picked.bytes.size() > maxBytes) {
        picked.bytes.clear();
        picked.tooLarge = true;
        picked.error = QStringLiteral("file too large");
    }
    return picked;
}
