/*
 * Moves the trainer's library between the service and a backup file, turning failures into toasts
 * and return values. Export awaits the document, converts it to file bytes and passes them to the
 * save step. A picked file is checked for size, extension and content and imported at once; a file
 * given by path is checked for role, size and content, then confirmed in a dialog. Both routes end
 * in _importParsed, which sends the object and invalidates the library providers. Each coroutine
 * holds its context widget in a QPointer, because the widget can be destroyed while the coroutine
 * is suspended.
 */
#include "widgets/library/library_backup_flow.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/auth_provider.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "utils/library_backup.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sounds.h"
#include "widgets/app_toast.h"
#include "widgets/file_pickers.h"
#include "widgets/layout.h"
#include "widgets/plan_format_sheet.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace library_backup_flow_detail {

// The dark tile with the backup document icon.
class BackupTile : public QWidget {
public:
    BackupTile() {
        setObjectName(QStringLiteral("backupTile"));
        setFixedSize(px(44), px(44));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0A, 0x0B, 0x0B));
        p.drawRoundedRect(QRectF(rect()), px(10), px(10));
        QSvgRenderer icon(QStringLiteral(":/assets/icons/mvdoc.svg"));
        // The icon takes 0.64 of the tile and is centred: a 44 pixel tile gives a side of 28.16
        // and a margin of 7.92 all round.
        const double side = width() * 0.64;
        icon.render(&p, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
    }
};

// Accepts both separators, whichever comes last: "C:\docs/a.mvdoc" gives "a.mvdoc". A path without
// a separator comes back whole, one that ends in a separator gives an empty string.
QString lastSegment(const QString& path) {
    const qsizetype at = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return at < 0 ? path : path.mid(at + 1);
}

// A name on at most two lines, the rest cut with an ellipsis.
QString twoLines(const QFontMetrics& fm, const QString& text, int width) {
    if (fm.horizontalAdvance(text) <= width) return text;
    // The first line takes at least one character, even when the width has no room for it, so the
    // second line always gets a shorter text. The break falls between characters rather than
    // words, since a file name may have no spaces.
    int cut = 1;
    while (cut < text.size() && fm.horizontalAdvance(text.left(cut + 1)) <= width) ++cut;
    return text.left(cut) + QLatin1Char('\n') + fm.elidedText(text.mid(cut), Qt::ElideRight, width);
}

// Returns a widget without a parent, so the caller has to hand it to an owner.
QWidget* confirmationContent(const QString& fileName, const QJsonObject& backup) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("backupConfirm"));
    auto* name = new QLabel;
    name->setObjectName(QStringLiteral("backupFileName"));
    ui::TextStyle::of(14, 700, ClientColors::textPrimary()).apply(name);
    // The text style has to be applied before this line: twoLines measures with the label's own
    // font metrics and would otherwise break the name for the default font. The tooltip keeps the
    // uncut name.
    name->setText(twoLines(name->fontMetrics(), fileName, px(300)));
    name->setToolTip(fileName);
    auto* text = ui::text(backupContentsText(backup), ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    text->setObjectName(QStringLiteral("backupContents"));
    text->setWordWrap(true);
    auto* column = ui::vbox({ui::hbox({new BackupTile, ui::gap(12), name, ui::stretch()}), ui::gap(12), text});
    ui::padding(column, 20, 4);
    content->setLayout(column);
    return content;
}

void errorToast(QWidget* context, const QString& text) { showAppToast(context, text, ToastOptions::errorIf(true)); }

}  // namespace library_backup_flow_detail

namespace lbf = library_backup_flow_detail;

// The container is held by reference across the await, so it must outlive the task; the parsed
// object is taken by value and lives in the coroutine itself. No exception from the service call
// leaves this function: a failure is logged, shown and returned as none.
QCoro::Task<std::optional<QJsonObject>> _importParsed(QWidget* context, core::ProviderContainer& ref, QJsonObject parsed) {
    QPointer<QWidget> alive(context);
    std::optional<QJsonObject> out;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<TrainerService> service = ref.read(trainerServiceProvider);
        const QJsonObject result = co_await service->importLibrary(parsed);
        // Reached only when the service call succeeded, so a failed import leaves the cached lists
        // as they are. The providers are invalidated even if the context widget is gone, because
        // the data has changed for every other screen too.
        ref.invalidate(trainerDataProvider);
        ref.invalidate(trainerExercisesProvider);
        ref.invalidate(workoutFoldersProvider);
        ref.invalidate(splitFoldersProvider);
        ref.invalidate(trainerWorkoutsProvider);
        ref.invalidate(trainerSplitsProvider);
        if (alive) showAppToast(alive, importSummaryText(result));
        out = result;
    } catch (...) {
        failure = std::current_exception();
    }
    // The log line gets the API error text, the toast the wording of backupErrorMessage. Without a
    // living widget only the log records the failure.
    if (failure) {
        core::logLine(QStringLiteral("[Backup] import failed: ") + apiErrorText(failure));
        if (alive)
            lbf::errorToast(alive, AppLang::tArgs(QStringLiteral("Import non riuscito: {e}"),
                                                 {{QStringLiteral("e"), backupErrorMessage(failure)}}));
    }
    co_return out;
}

// Like the imports, it keeps a reference to the container while it waits. False covers a failure,
// a vanished context widget and a save step that reports nothing saved; only the failure brings an
// error toast from here.
QCoro::Task<bool> exportLibraryBackup(QWidget* context, core::ProviderContainer& ref) {
    QPointer<QWidget> alive(context);
    const PreparingFileDialog preparing = showPreparingFileDialog(
        context, AppLang::t(QStringLiteral("Raccolgo workout, split e cartelle")), AppLang::t(QStringLiteral("Preparo il backup…")));
    std::exception_ptr failure;
    bool saved = false;
    try {
        const std::shared_ptr<TrainerService> service = ref.read(trainerServiceProvider);
        const QByteArray reply = co_await service->exportLibraryDocument();
        const QByteArray bytes = library_backup::backupFileBytes(reply);
        // The waiting dialog closes before the save step starts, so the two are not on screen
        // together, and before the widget test, so the early return does not leave it open.
        preparing.close();
        if (!alive) co_return false;
        saved = co_await sharePlanFile(alive.data(), bytes, _backupFilename(), QStringLiteral("application/json"));
        if (saved) AppSounds::conferma();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Needed when the fetch or the conversion throws before the close above. If the save step
        // throws, this is a second close on the same dialog.
        preparing.close();
        core::logLine(QStringLiteral("[Backup] export failed: ") + apiErrorText(failure));
        if (alive)
            lbf::errorToast(alive, AppLang::tArgs(QStringLiteral("Backup non riuscito: {e}"),
                                                 {{QStringLiteral("e"), backupErrorMessage(failure)}}));
        co_return false;
    }
    co_return saved;
}

// Asks for no confirmation, unlike openBackupFile: choosing the file is the consent. The checks
// run from cheap to costly, and the result is none for a cancelled choice, an empty file, a
// refusal or a failed import.
QCoro::Task<std::optional<QJsonObject>> importLibraryBackup(QWidget* context, core::ProviderContainer& ref) {
    QPointer<QWidget> alive(context);
    const std::optional<PickedFile> picked =
        pickAnyFile(AppLang::t(QStringLiteral("Scegli un backup")), library_backup::kMaxFileBytes);
    if (!picked) co_return std::nullopt;
    if (picked->tooLarge) {
        if (alive) lbf::errorToast(alive, library_backup::tooLargeMessage());
        co_return std::nullopt;
    }
    if (picked->error) {
        if (alive)
            lbf::errorToast(alive, AppLang::tArgs(QStringLiteral("Impossibile aprire il file: {e}"), {{QStringLiteral("e"), *picked->error}}));
        co_return std::nullopt;
    }
    if (picked->bytes.isEmpty()) co_return std::nullopt;
    // Compared in lower case, so "Backup.MVDOC" passes. The extension is only a first filter;
    // readBackup decides on the content.
    const QString lower = picked->name.toLower();
    if (!lower.endsWith(QLatin1String(".mvdoc")) && !lower.endsWith(QLatin1String(".json"))) {
        if (alive) lbf::errorToast(alive, AppLang::t(QStringLiteral("Scegli un file .mvdoc")));
        co_return std::nullopt;
    }
    // The result holds either a refusal with its message or the parsed object, so the std::get
    // further down is valid only once the refusal has been ruled out.
    auto read = library_backup::readBackup(picked->bytes);
    if (auto* refusal = std::get_if<library_backup::BackupRefusal>(&read)) {
        if (alive) lbf::errorToast(alive, refusal->message);
        co_return std::nullopt;
    }
    if (!alive) co_return std::nullopt;
    co_return co_await _importParsed(alive.data(), ref, std::get<QJsonObject>(read));
}

// The path is taken by value because it must survive the suspensions. The role is checked before
// the file is touched, and with nobody signed in the blocker is asked with an empty role.
QCoro::Task<bool> openBackupFile(QWidget* context, core::ProviderContainer& ref, QString path) {
    QPointer<QWidget> alive(context);
    const std::optional<User> user = ref.read(currentUserProvider);
    const std::optional<QString> role = user ? std::optional<QString>(user->role) : std::nullopt;
    if (const std::optional<QString> blocker = backupOpenBlocker(role)) {
        if (alive) lbf::errorToast(alive, *blocker);
        co_return false;
    }
    QFile file(path);
    QByteArray bytes;
    const QFileInfo info(path);
    // A missing file skips this test and fails at open, which supplies the error text for the
    // toast.
    if (info.exists() && info.size() > library_backup::kMaxFileBytes) {
        if (alive) lbf::errorToast(alive, library_backup::tooLargeMessage());
        co_return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (alive)
            lbf::errorToast(alive, AppLang::tArgs(QStringLiteral("Impossibile leggere il file: {e}"), {{QStringLiteral("e"), file.errorString()}}));
        co_return false;
    } else {
        // The read is capped one byte past the limit. A file that grew after the size test cannot
        // fill the memory, and the extra byte still tells oversized content from content of
        // exactly the limit.
        bytes = file.read(library_backup::kMaxFileBytes + 1);
        if (file.error() != QFileDevice::NoError) {
            if (alive)
                lbf::errorToast(alive, AppLang::tArgs(QStringLiteral("Impossibile leggere il file: {e}"), {{QStringLiteral("e"), file.errorString()}}));
            co_return false;
        }
    }
    if (!alive) co_return false;
    auto read = library_backup::readBackup(bytes);
    if (auto* refusal = std::get_if<library_backup::BackupRefusal>(&read)) {
        lbf::errorToast(alive, refusal->message);
        co_return false;
    }
    const QJsonObject backup = std::get<QJsonObject>(read);
    AppDialogOptions<bool> options;
    // The route is captured by value, since the buttons are pressed after this builder has
    // returned.
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* no = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); });
        no->setObjectName(QStringLiteral("backupCancel"));
        auto* yes = new AppActionButton(AppLang::t(QStringLiteral("Importa")), [route] { route.pop(true); }, AppActionVariant::primary);
        yes->setObjectName(QStringLiteral("backupImport"));
        return QList<QWidget*>{no, yes};
    };
    QWidget* content = lbf::confirmationContent(lbf::lastSegment(path), backup);
    const std::optional<bool> answer =
        co_await showAppDialog<bool>(alive, AppLang::t(QStringLiteral("Importare questo backup?")), content, options);
    // No answer counts as a refusal, like the false from the cancel button. The widget is tested
    // again because it may have gone while the dialog was open.
    if (!answer || !*answer || !alive) co_return false;
    const std::optional<QJsonObject> result = co_await _importParsed(alive.data(), ref, backup);
    // Success is the presence of a result, not its content: an empty reply object still counts as
    // imported.
    co_return result.has_value();
}
