/*
 * Follows the file pickers from the dialog they ask for to the bytes, errors or refusals they hand
 * back. In most tests a function takes the place of the system's dialog: it records the request
 * and returns `answer`, so a test sets `answer`, calls a picker and then looks at `requests` or at
 * the result. The chosen files are real ones in a fresh folder. Two tests put the system's dialog
 * back and work it from a timer, because the picker does not return until the dialog closes.
 * Environment variables and the locale belong to the whole process, so tests that change them
 * restore them.
 */
#include "widgets/file_pickers.h"

#include "l10n/qt_translations.h"
#include "support/test_util.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QListView>
#include <QTreeView>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QFile>
#include <QCoreApplication>
#include <functional>
#include <QRandomGenerator>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace {

class FilePickersTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::freshDir(QStringLiteral("pickers"));
        // `answer` is read when the dialog is asked for, not when this is set, so a test can
        // change it between two picks. The function holds `this`, which is why `TearDown` must
        // take it out before the fixture goes.
        setFileDialogForTesting([this](const FileDialogRequest& r) {
            // Requests pile up over a test; one that counts them for each case clears the list
            // first.
            requests.push_back(r);
            return answer;
        });
    }
    void TearDown() override { setFileDialogForTesting({}); }

    // `name` may lead into a subfolder, which must already exist. The file is closed, and so fully
    // written, when `f` goes out of scope on return.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A file of size bytes without writing them (sparse).
    QString sized(const QString& name, qint64 size) {
        const QString path = dir + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing an empty file leaves a hole that reads as zeros, so 60 MB take next to no time
        // or disk space.
        EXPECT_TRUE(f.resize(size));
        return path;
    }
    // A chosen name that cannot be read as a file (a folder of that name).
    QString unreadable(const QString& name) {
        const QString path = dir + QLatin1Char('/') + name;
        // Opening a folder as a file fails for every user, whereas permission bits would not stop
        // root.
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    QString dir;
    // What the dialog gives back; an empty list stands for a cancelled dialog.
    QStringList answer;
    std::vector<FileDialogRequest> requests;
};

}  // namespace

TEST_F(FilePickersTest, EachPickerOffersItsOwnFilter) {
    struct Case {
        const char* name;
        // The pickers return different types; wrapping each in a call that drops its result lets
        // them share one table.
        std::function<void()> pick;
        QStringList extensions;
        bool multiple;
    } cases[] = {
        {"image", [] { pickImageCompat(); }, file_pickers::imageExtensions, false},
        {"images", [] { pickMultiImageCompat(); }, file_pickers::imageExtensions, true},
        {"video", [] { pickVideoCompat(); }, {"mp4", "mov", "webm", "avi"}, false},
        {"audio", [] { pickAudioCompat(); }, file_pickers::audioExtensions, false},
        {"certificate", [] { pickCertFileDesktop(); }, {"pdf", "jpg", "jpeg", "png"}, false},
    };
    for (const auto& c : cases) {
        requests.clear();
        c.pick();
        // One dialog for each pick, no more; the lines below also need the first request to be
        // there.
        ASSERT_EQ(requests.size(), 1u) << c.name;
        EXPECT_EQ(requests[0].extensions, c.extensions) << c.name;
        EXPECT_EQ(requests[0].multiple, c.multiple) << c.name;
        // The extensions are a list of their own beside the filter's text, so both are checked:
        // "mp4" must also appear as "*.mp4".
        for (const auto& e : c.extensions) EXPECT_TRUE(requests[0].filter.contains("*." + e)) << c.name << " " << e.toStdString();
        EXPECT_FALSE(requests[0].filter.contains("*.mkv")) << c.name;
    }
}

// The first dialog of a kind opens in the desktop's folder for it (the
// user's folders of XDG_CONFIG_HOME/user-dirs.dirs, pointed here at a
// temporary place), one whose folder is missing in the home folder; once a
// file is chosen, every dialog opens where it was.
TEST_F(FilePickersTest, TheDialogOpensInTheKindsOwnFolderThenWhereTheLastFileWasChosen) {
    const QString config = dir + QStringLiteral("/config");
    ASSERT_TRUE(QDir().mkpath(config));
    // "Musica" is named in the file below but not created, which sends the sound picker to the
    // home folder.
    const QStringList folders{QStringLiteral("Immagini"), QStringLiteral("Video"), QStringLiteral("Documenti")};
    for (const QString& f : folders) ASSERT_TRUE(QDir().mkpath(dir + QLatin1Char('/') + f));
    {
        // The inner block closes the file, and so writes out its contents, before a picker can
        // read it.
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write(QStringLiteral("XDG_PICTURES_DIR=\"%1/Immagini\"\nXDG_VIDEOS_DIR=\"%1/Video\"\nXDG_MUSIC_DIR=\"%1/Musica\"\n"
                                  "XDG_DOCUMENTS_DIR=\"%1/Documenti\"\n")
                       .arg(dir)
                       .toUtf8());
    }
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    // `qgetenv` gives an empty value both for a variable that is empty and for one that is not
    // set; this flag tells them apart when it is put back.
    const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    struct Case {
        const char* kind;
        std::function<void()> pick;
        QString folder;
    } cases[] = {
        {"a picture", [] { pickImageCompat(); }, dir + QStringLiteral("/Immagini")},
        {"pictures", [] { pickMultiImageCompat(); }, dir + QStringLiteral("/Immagini")},
        {"a video", [] { pickVideoCompat(); }, dir + QStringLiteral("/Video")},
        {"a sound, whose folder is missing", [] { pickAudioCompat(); }, QDir::homePath()},
        {"a certificate", [] { pickCertFileDesktop(); }, dir + QStringLiteral("/Documenti")},
        {"a spreadsheet", [] { pickAnyFile(QStringLiteral("Importa clienti"), 1024, QStringLiteral("Fogli (*.csv)"), {QStringLiteral("csv")}); },
         dir + QStringLiteral("/Documenti")},
    };
    // Cancelled dialogs, so that no case leaves a last folder behind for the next one.
    answer = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        requests.clear();
        c.pick();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].folder, c.folder);
        EXPECT_FALSE(requests[0].title.isEmpty());
    }
    // A picture chosen in a folder of its own: every dialog opens there next.
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/gara")));
    // One successful choice by one picker is enough: the loop below expects "gara" from all of
    // them, the sound picker included.
    answer = {write(QStringLiteral("gara/podio.png"), QByteArray("png"))};
    EXPECT_TRUE(pickImageCompat());
    answer = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("after the choice: ") + c.kind);
        requests.clear();
        c.pick();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].folder, dir + QStringLiteral("/gara"));
    }
    // A variable that was not set is removed again rather than left empty.
    if (had) qputenv("XDG_CONFIG_HOME", before);
    else qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(FilePickersTest, CancellingGivesNoneOrAnEmptyList) {
    answer = {};
    EXPECT_FALSE(pickImageCompat());
    EXPECT_TRUE(pickMultiImageCompat().isEmpty());
    EXPECT_FALSE(pickVideoCompat());
    EXPECT_FALSE(pickAudioCompat());
    EXPECT_FALSE(pickCertFileDesktop());
}

TEST_F(FilePickersTest, ImagesAndAudioComeBackWithTheirBytesAndNames) {
    const QByteArray a = "png-bytes-a", b = "png-bytes-b", sound = "ogg-bytes";
    answer = {write("a.png", a)};
    const auto one = pickImageCompat(50, 100, 100);  // quality and size are not applied
    ASSERT_TRUE(one);
    EXPECT_EQ(one->bytes, a);
    EXPECT_EQ(one->name, "a.png");

    // The order of the choice is kept around the file that is skipped, and the name keeps its
    // capitals.
    answer = {write("b.JPG", b), unreadable("locked.png"), write("a.png", a)};
    const auto many = pickMultiImageCompat();
    ASSERT_EQ(many.size(), 2);  // the unreadable file is skipped
    EXPECT_EQ(many[0].name, "b.JPG");
    EXPECT_EQ(many[0].bytes, b);
    EXPECT_EQ(many[1].bytes, a);

    answer = {write("note.ogg", sound)};
    const auto audio = pickAudioCompat();
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->bytes, sound);
}

TEST_F(FilePickersTest, UnreadableFilesAreNamedInTheLogAndGiveNothing) {
    testsupport::LogCapture log;
    answer = {unreadable("locked.png")};
    EXPECT_FALSE(pickImageCompat());
    EXPECT_FALSE(pickAudioCompat());
    EXPECT_FALSE(pickCertFileDesktop());
    // One line for each of the three pickers, so none of them fails in silence.
    EXPECT_EQ(log.linesContaining("[Picker] cannot read").size(), 3);
    EXPECT_TRUE(log.joined().contains("locked.png"));
}

TEST_F(FilePickersTest, VideoLimitsAndFormats) {
    const qint64 sixtyMb = 60'000'000;
    // The sizes sit around the limits: 3,000,000 bytes are over 2,500,000, and that limit divided
    // by 1,048,576 is 2.38, shown as 2 MB. A file exactly as large as its limit passes. "clip.MP4"
    // also shows that capitals in the extension do not matter.
    struct Case {
        const char* why;
        QString path;
        qint64 maxBytes;
        // No value means the video is accepted.
        std::optional<QString> error;
    } cases[] = {
        {"over the default limit", sized("clip.MP4", sixtyMb), file_pickers::defaultVideoMaxBytes,
         QStringLiteral("Video troppo grande (max 50MB)")},
        {"under a raised limit", sized("clip.MP4", sixtyMb), 104'857'600, std::nullopt},
        {"a limit that is not whole megabytes rounds down", sized("small.mov", 3'000'000), 2'500'000,
         QStringLiteral("Video troppo grande (max 2MB)")},
        {"exactly at the limit", sized("edge.webm", 1'048'576), 1'048'576, std::nullopt},
        {"mkv", sized("clip.mkv", 10), file_pickers::defaultVideoMaxBytes,
         QStringLiteral("Formato non supportato — usa MP4, MOV, WEBM o AVI")},
        {"no dot", sized("clip", 10), file_pickers::defaultVideoMaxBytes,
         QStringLiteral("Formato non supportato — usa MP4, MOV, WEBM o AVI")},
        {"unreadable", unreadable("locked.avi"), file_pickers::defaultVideoMaxBytes,
         QStringLiteral("Impossibile leggere il file")},
    };
    // The same answers from the picker that reads on the UI thread and from the one that reads on a worker.
    const std::pair<const char*, std::function<std::optional<PickedVideo>(qint64)>> pickers[] = {
        {"compat", [](qint64 max) { return pickVideoCompat(max); }},
        {"off thread", [](qint64 max) { return testsupport::run(pickVideoOffThread(max)); }},
    };
    for (const auto& [picker, pick] : pickers)
    for (const auto& c : cases) {
        SCOPED_TRACE(picker);
        answer = {c.path};
        const auto v = pick(c.maxBytes);
        ASSERT_TRUE(v) << c.why;
        EXPECT_EQ(v->error, c.error) << c.why;
        // A result holds either an error or a video, never parts of both: with an error the bytes,
        // the name and the path stay empty.
        if (c.error) {
            EXPECT_TRUE(v->bytes.isEmpty()) << c.why;
            EXPECT_TRUE(v->name.isEmpty()) << c.why;
            EXPECT_FALSE(v->path) << c.why;
        } else {
            EXPECT_EQ(v->bytes.size(), QFileInfo(c.path).size()) << c.why;
            EXPECT_EQ(v->name, QFileInfo(c.path).fileName()) << c.why;
            EXPECT_EQ(v->path, c.path) << c.why;
        }
    }
}

TEST_F(FilePickersTest, CertificatesBecomeDataUrlsTypedByTheirBytes) {
    // The array starts uninitialised and the loop fills each byte with a value from 0 to 255, so
    // the base64 round trip is tried on arbitrary data and not only on text.
    QByteArray tail(300, Qt::Uninitialized);
    for (auto& ch : tail) ch = char(QRandomGenerator::global()->bounded(256));
    // Each sample opens with the signature of its format, which is what the picker goes by; the
    // random tail makes none of them a complete document.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n") + tail, jpeg = QByteArray("\xFF\xD8\xFF\xE0") + tail,
                     pdf = QByteArray("%PDF-1.7\n") + tail;
    struct Case {
        QString name;
        QByteArray bytes;
        QString prefix;
        QString extension;
    } cases[] = {
        {"scan.PNG", png, "data:image/png;base64,", "png"},
        {"scan.jpg", jpeg, "data:image/jpeg;base64,", "jpg"},
        {"scan.jpeg", jpeg, "data:image/jpeg;base64,", "jpeg"},
        {"cert.Pdf", pdf, "data:application/pdf;base64,", "pdf"},
        // A name that lies: the bytes decide the type and the extension.
        {"photo.pdf", png, "data:image/png;base64,", "png"},
        {"scan.png", pdf, "data:application/pdf;base64,", "pdf"},
    };
    for (const auto& c : cases) {
        answer = {write(c.name, c.bytes)};
        const auto cert = pickCertFileDesktop();
        ASSERT_TRUE(cert) << c.name.toStdString();
        EXPECT_FALSE(cert->refusal) << c.name.toStdString();
        ASSERT_TRUE(cert->dataUrl.startsWith(c.prefix)) << cert->dataUrl.left(40).toStdString();
        // Decodes what follows the prefix and compares it with the whole file, so a lost or added
        // byte shows.
        EXPECT_EQ(QByteArray::fromBase64(cert->dataUrl.mid(c.prefix.size()).toLatin1()), c.bytes);
        // The name's own extension is kept when it agrees with the bytes ("jpeg" stays "jpeg") and
        // replaced when it does not ("photo.pdf" holding a PNG gives "png").
        EXPECT_EQ(cert->extension, c.extension);
    }
    // An empty file gives no certificate at all, not one with a refusal.
    answer = {write("empty.pdf", {})};
    EXPECT_FALSE(pickCertFileDesktop());
}

TEST_F(FilePickersTest, CertificatesOverTenMegabytesOrOfAnotherKindAreRefused) {
    // A refusal is a result with a reason and no data URL, unlike a cancelled dialog, which gives
    // nothing. The name ends in ".pdf", so only the contents can cause it.
    answer = {write("notes.pdf", QByteArray("just some text, not a document"))};
    auto cert = pickCertFileDesktop();
    ASSERT_TRUE(cert);
    EXPECT_TRUE(cert->dataUrl.isEmpty());
    EXPECT_EQ(cert->refusal.value_or(QString()), QString::fromUtf8("Il file non è un PDF, un PNG o un JPEG"));
    // One byte over the limit: refused by its size (a sparse file, never read).
    const QString big = write("big.pdf", QByteArray("%PDF-1.7\n"));
    {
        // `ReadWrite` does not truncate, so the PDF signature stays at the start while the file
        // grows to 10,485,761 bytes. The block closes it before the picker runs.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(10 * 1024 * 1024 + 1));
    }
    answer = {big};
    cert = pickCertFileDesktop();
    ASSERT_TRUE(cert);
    EXPECT_TRUE(cert->dataUrl.isEmpty());
    EXPECT_EQ(cert->refusal.value_or(QString()), QString::fromUtf8("Il certificato supera i 10 MB: scegli un file più piccolo"));
    // Exactly 10 MB passes.
    {
        // Cuts the same file by one byte, to 10,485,760; `answer` still names it.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(10 * 1024 * 1024));
    }
    cert = pickCertFileDesktop();
    ASSERT_TRUE(cert);
    EXPECT_FALSE(cert->refusal);
    EXPECT_TRUE(cert->dataUrl.startsWith("data:application/pdf;base64,"));
}

TEST_F(FilePickersTest, SeveralPicturesAreCheckedOnDiskBeforeTheyAreRead) {
    const QByteArray small("PNG small");
    // Of the six choices the first five are looked at: "uno", "due" and "tre" are read,
    // "enorme.png" is one byte over the limit and "cartella.png" is a folder. Files that are
    // turned down use up a place too, which is why "quattro.png" is left out.
    answer = {write("uno.png", small), sized("enorme.png", 5'000'001), unreadable("cartella.png"), write("due.png", "PNG two"),
              write("tre.png", "PNG three"), write("quattro.png", "PNG four")};
    const PickedImages picked = testsupport::run(pickImagesOffThread(5'000'000, 5));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].multiple);
    ASSERT_EQ(picked.files.size(), 3);
    EXPECT_EQ(picked.files[0].name, QStringLiteral("uno.png"));
    EXPECT_EQ(picked.files[0].bytes, small);
    EXPECT_EQ(picked.files[1].name, QStringLiteral("due.png"));
    EXPECT_EQ(picked.files[2].bytes, QByteArray("PNG three"));
    EXPECT_EQ(picked.tooLarge, 1);
    EXPECT_EQ(picked.unreadable, 1);
    EXPECT_EQ(picked.leftOut, 1) << "five at most: the sixth is not read";
    EXPECT_TRUE(picked.chosen());

    answer = {};
    const PickedImages none = testsupport::run(pickImagesOffThread(5'000'000, 5));
    // `chosen` tells a cancelled dialog from a choice of which nothing could be used: false here,
    // true below for a single file that is too large.
    EXPECT_FALSE(none.chosen());
    answer = {sized("grande.png", 5'000'001)};
    const PickedImages large = testsupport::run(pickImagesOffThread(5'000'000, 5));
    EXPECT_TRUE(large.files.isEmpty());
    EXPECT_EQ(large.tooLarge, 1);
    EXPECT_TRUE(large.chosen());
}

// The chosen file is a pipe that gives its bytes only after the UI thread has
// turned its event loop once the reading began. Read on the UI thread, that
// turn cannot come before the bytes: the writer waits for it in vain (a
// generous bound) and the test fails; read on a worker, it comes at once.
TEST_F(FilePickersTest, LargeChoicesAreReadOnAWorkerWhileTheWindowKeepsTurning) {
    using Pick = std::function<QCoro::Task<QByteArray>(std::function<void()>)>;
    const struct {
        const char* name;
        const char* file;
        Pick pick;
    } cases[] = {
        {"video", "trailer.mp4",
         [](std::function<void()> reading) -> QCoro::Task<QByteArray> {
             // The lambda captures nothing and takes `reading` by value, so what the coroutine
             // needs lives in its own frame and outlasts the call that started it.
             QCoro::Task<std::optional<PickedVideo>> choosing = pickVideoOffThread(1'048'576, std::move(reading));
             const std::optional<PickedVideo> v = co_await std::move(choosing);
             // A failure becomes a text that cannot equal the expected bytes, so it shows in the
             // final comparison.
             co_return v && !v->error ? v->bytes : QByteArray("no video");
         }},
        {"pictures", "sticker.png",
         [](std::function<void()> reading) -> QCoro::Task<QByteArray> {
             QCoro::Task<PickedImages> choosing = pickImagesOffThread(1'048'576, 100, std::move(reading));
             const PickedImages p = co_await std::move(choosing);
             co_return p.files.size() == 1 ? p.files.first().bytes : QByteArray("no picture");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QLatin1Char('/') + QLatin1String(c.file);
        // Opening a pipe to read blocks until someone opens it to write, and the writer below
        // opens it only after its wait: this holds the reading back until the event loop has
        // turned.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        answer = {path};
        const QByteArray payload("the bytes of ");
        std::mutex m;
        std::condition_variable turnedOn;
        // Guarded by `m`, as the UI thread sets it and the writer reads it.
        bool turned = false;
        std::atomic<bool> writerSawTheTurn{false};
        std::thread writer([&] {
            {
                std::unique_lock lock(m);
                // `wait_for` returns the value of `turned`: true once the loop has turned, false
                // when the time is up. The writer goes on to write in both cases, so a reader that
                // blocks the UI thread still gets its bytes and the test fails instead of hanging.
                writerSawTheTurn = turnedOn.wait_for(lock, std::chrono::milliseconds(testsupport::kWaitMs / 3), [&] { return turned; });
            }
            QFile out(path);
            if (out.open(QIODevice::WriteOnly)) out.write(payload + c.file);
        });
        bool readingSaid = false;
        testsupport::Pending<QByteArray> got;
        testsupport::start(c.pick([&] {
                               readingSaid = true;
                               // Queued, so the function runs only when the event loop reaches it,
                               // not inside this call, even when the call comes from the UI thread
                               // itself. That later run is the turn the writer waits for.
                               QMetaObject::invokeMethod(
                                   QCoreApplication::instance(),
                                   [&] {
                                       std::lock_guard lock(m);
                                       turned = true;
                                       turnedOn.notify_all();
                                   },
                                   Qt::QueuedConnection);
                           }),
                           got);
        const bool done = testsupport::waitUntil([&] { return got.done; });
        // Joined before the first ASSERT can leave the loop body: destroying a thread that is
        // still joinable ends the program.
        writer.join();
        ASSERT_TRUE(done);
        EXPECT_TRUE(readingSaid);
        EXPECT_TRUE(writerSawTheTurn) << "the event loop turned while the file was being read";
        ASSERT_TRUE(got.value);
        EXPECT_EQ(*got.value, payload + c.file);
    }
}

namespace {

// The user's folders of an Italian desktop under `dir` (XDG_CONFIG_HOME
// pointed there for the test's life), some of them present.
class DesktopFolders {
public:
    // The old value is saved in the initialiser list, before the body changes the variable. The
    // file always names three folders but only those in `present` are created, so a test can have
    // one that is named and missing.
    DesktopFolders(const QString& dir, const QStringList& present) : m_before(qgetenv("XDG_CONFIG_HOME")),
                                                                      m_had(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        const QString config = dir + QStringLiteral("/config");
        EXPECT_TRUE(QDir().mkpath(config));
        for (const QString& f : present) EXPECT_TRUE(QDir().mkpath(dir + QLatin1Char('/') + f));
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        EXPECT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write(QStringLiteral("XDG_PICTURES_DIR=\"%1/Immagini\"\nXDG_DOCUMENTS_DIR=\"%1/Documenti\"\n"
                                  "XDG_DOWNLOAD_DIR=\"%1/Scaricati\"\n")
                       .arg(dir)
                       .toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
    ~DesktopFolders() {
        if (m_had) qputenv("XDG_CONFIG_HOME", m_before);
        else qunsetenv("XDG_CONFIG_HOME");
    }

private:
    QByteArray m_before;
    bool m_had;
};

}  // namespace

// The real dialog, not a recorded one: once it shows, what it offers is read and it is cancelled.
TEST_F(FilePickersTest, TheSystemDialogListsTheDesktopsPlacesBesideItsFolders) {
    // An empty function takes the recorded dialog out, so the pickers open the system's one.
    setFileDialogForTesting({});
    // Needs a name: an unnamed object would be destroyed at the end of this line and restore the
    // variable before the dialog opens.
    const DesktopFolders folders(dir, {QStringLiteral("io"), QStringLiteral("Immagini"), QStringLiteral("Documenti")});  // no downloads folder
    // A home of a short name: the places' longest name is one the dialog does not list by itself.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", (dir + QStringLiteral("/io")).toUtf8());
    QList<QUrl> places;
    QString opened;
    QStringList buttonsWithIcons;
    // Starts as true so that a dialog without the sidebar fails the check instead of passing
    // unseen.
    bool placesCut = true;
    // The picker blocks below, but the dialog runs an event loop of its own in which this timer
    // keeps firing.
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, &look, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Tries again every 10 ms until the dialog is there. The timer stops only then, so a timer
        // still active afterwards means it never was.
        if (!dialog) return;
        look.stop();
        places = dialog->sidebarUrls();
        opened = dialog->directory().absolutePath();
        // Looks at push buttons only; tool buttons may have their icons.
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (qobject_cast<QPushButton*>(b) && !b->icon().isNull()) buttonsWithIcons << b->text();
        // The names are cut when the list's viewport is narrower than its first column asks to be.
        if (auto* sidebar = dialog->findChild<QListView*>(QStringLiteral("sidebar")))
            placesCut = sidebar->viewport()->width() < sidebar->sizeHintForColumn(0);
        dialog->reject();
    });
    look.start();
    EXPECT_FALSE(pickImageCompat());
    // Put back before the checks, so that the rest of the program no longer sees the temporary
    // home.
    qputenv("HOME", home);
    EXPECT_FALSE(look.isActive()) << "the dialog never showed";
    EXPECT_EQ(opened, dir + QStringLiteral("/Immagini"));
    // The home folder first, then the pictures and the documents. The downloads folder is named in
    // the user's folders but does not exist, so it is not offered.
    EXPECT_EQ(places, (QList<QUrl>{QUrl::fromLocalFile(dir + QStringLiteral("/io")), QUrl::fromLocalFile(dir + QStringLiteral("/Immagini")),
                                   QUrl::fromLocalFile(dir + QStringLiteral("/Documenti"))}));
    EXPECT_TRUE(buttonsWithIcons.isEmpty()) << buttonsWithIcons.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(placesCut) << "the places' names are cut";
}

// What the dialog lists reads in the program's language whatever the
// desktop's: a real folder and a real file of 983 bytes changed on
// 9 February 2026 at 10:30, in the documents folder it opens in.
TEST_F(FilePickersTest, TheSystemDialogSaysSizesDatesAndKindsInTheProgramsLanguage) {
    setFileDialogForTesting({});
    // A default-built `QLocale` is the program's current one, taken here to be compared after the
    // dialog has closed.
    const QLocale localeBefore;
    ASSERT_TRUE(l10n::installQtTranslations(QStringLiteral("it")));
    struct BackToQtsEnglish {
        // Runs however the test ends, so the Italian translations do not reach the tests that
        // follow.
        ~BackToQtsEnglish() { l10n::installQtTranslations(QStringLiteral("en")); }
    } backToEnglish;
    const DesktopFolders folders(dir, {QStringLiteral("Documenti")});
    const QString documents = dir + QStringLiteral("/Documenti");
    ASSERT_TRUE(QDir().mkpath(documents + QStringLiteral("/Schede")));
    {
        QFile note(documents + QStringLiteral("/nota.txt"));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        ASSERT_EQ(note.write(QByteArray(983, 'a')), 983);
        // The bytes must be on disk before the time is set: buffered bytes written later would
        // move the modification time to now.
        ASSERT_TRUE(note.flush());
        ASSERT_TRUE(note.setFileTime(QDateTime(QDate(2026, 2, 9), QTime(10, 30)), QFileDevice::FileModificationTime));
    }
    // Each listed name with its size, kind and date, as the detail view shows them.
    QHash<QString, QStringList> rows;
    QString opened;
    // Runs from the event loop once the picker has begun to block; the wait inside then turns the
    // loop until the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        testsupport::waitUntil([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; });
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        opened = dialog->directory().absolutePath();
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        // Starts afresh on each try, as the dialog's model fills its rows little by little. It is
        // done when both names are listed and both have their kind, which is cell 1 here because
        // the name's own column is not among the cells.
        const auto read = [&] {
            rows.clear();
            if (!view || !view->model()) return false;
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r) {
                QStringList cells;
                for (int c = 1; c < 4; ++c) cells << view->model()->index(r, c, root).data().toString();
                rows.insert(view->model()->index(r, 0, root).data().toString(), cells);
            }
            return rows.size() == 2 && !rows.value(QStringLiteral("nota.txt")).value(1).isEmpty() &&
                   !rows.value(QStringLiteral("Schede")).value(1).isEmpty();
        };
        testsupport::waitUntil(read);
        // Outside any condition on the listing: the picker must return even when the rows never
        // came, and the size check below then reports it.
        dialog->reject();
    });
    EXPECT_FALSE(pickAnyFile(QStringLiteral("Scegli un file"), 1 << 20));
    ASSERT_EQ(opened, documents);
    ASSERT_EQ(rows.size(), 2) << "the folder was never listed";
    EXPECT_EQ(rows.value(QStringLiteral("nota.txt")),
              (QStringList{QStringLiteral("983 byte"), QStringLiteral("Documento in testo semplice"), QStringLiteral("09/02/26 10:30")}));
    EXPECT_EQ(rows.value(QStringLiteral("Schede")).value(1), QStringLiteral("Cartella"));
    EXPECT_EQ(QLocale(), localeBefore) << "the program's locale lasts only as long as the dialog";
}

TEST(SaveDialogTypes, TheProposedNamesKindComesFirstThenAnyFile) {
    const struct {
        const char* name;
        const char* filter;
    } cases[] = {
        {"movara-fit-export-2026-12-30.json", "File JSON (*.json);;Tutti i file (*)"},
        {"ricevuta 244-2026.PDF", "Documento PDF (*.pdf);;Tutti i file (*)"},
        {"2026-11_fiscale_movara.xlsx", "Foglio di calcolo Excel (*.xlsx);;Tutti i file (*)"},
        {"tesseramento.csv", "File CSV (*.csv);;Tutti i file (*)"},
        {"senza-estensione", "Tutti i file (*)"},
        {"strano.qwe", "Tutti i file (*)"},
    };
    // Only the last extension counts and its capitals do not: "ricevuta 244-2026.PDF" offers
    // "*.pdf". A name with an unknown extension, or with none, offers any file alone.
    for (const auto& c : cases) EXPECT_EQ(file_pickers::saveFilterFor(QString::fromUtf8(c.name)), QString::fromUtf8(c.filter)) << c.name;
}
