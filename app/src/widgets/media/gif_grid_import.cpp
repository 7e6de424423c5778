// The sticker tab's ways in: picture files (several at once), the picture
// on the clipboard and a whole Telegram pack by its link. Every picture is
// checked before it is uploaded (at most 5 MB, WebP, PNG, GIF or JPEG by
// its first bytes); one that is not is counted as ignored, never sent.

#include "widgets/media/gif_grid.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/media/media_favourites.h"
#include "widgets/overlay_route.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/plan_widgets.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The limit is inclusive: a file of exactly kStickerMaxBytes passes. uploadStickerBatch asks this
// of each file just before sending it; pasteSticker tests only emptiness and size, because it
// encodes the PNG itself.
bool stickerImportAcceptable(const QByteArray& bytes) {
    return !bytes.isEmpty() && bytes.size() <= kStickerMaxBytes && looksLikeStickerImage(bytes);
}

void stickerImportError(QWidget* context, const QString& text) {
    ToastOptions toast;
    toast.isError = true;
    showAppToast(context, text, toast);
}

// The reply's own explanation, or an empty string when the error carries none. Callers rely on the
// empty string to fall back to a general text, and uploadStickerBatch searches the result for the
// quota message.
QString stickerImportDetail(std::exception_ptr error) {
    const std::optional<QString> detail = replyDetailOf(error);
    return detail.value_or(QString());
}

// Each row closes the sheet with its key, and openStickerSourceMenu compares that key with the
// same literals. A new row therefore needs a branch there too, or choosing it closes the sheet and
// does nothing.
QWidget* stickerSourceSheet(const DialogRoute<QString>& route) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("stickerSources"));
    auto* column = new QVBoxLayout(box);
    ui::padding(column, 8, 10, 8, 16);
    struct Source {
        const char* key;
        const char* icon;
        const char* title;
        const char* line;
    };
    // The table keeps the source texts only; they pass through AppLang::t each time the sheet is
    // built, so the static storage does not freeze a translation.
    static const Source sources[] = {
        {"file", "images", "Da file", "PNG, WebP, GIF o JPEG fino a 5 MB"},
        {"telegram", "telegram", "Da Telegram", "Un intero pacchetto dal suo link"},
        {"paste", "clipboard", "Incolla dagli appunti", "L'immagine che hai copiato"},
    };
    for (const Source& s : sources) {
        const QString key = QString::fromLatin1(s.key);
        // The route is captured by value: the reference parameter need not outlive this function,
        // while the tap comes later.
        ChoiceRow* row = planChoiceRow(new PlanSetIcon(QString::fromLatin1(s.icon), 20, ClientColors::textPrimary()),
                                       AppLang::t(QString::fromUtf8(s.title)), AppLang::t(QString::fromUtf8(s.line)),
                                       [route, key] { route.pop(key); });
        row->setObjectName(QStringLiteral("stickerSource_") + key);
        column->addWidget(row);
    }
    return box;
}

// The text of the notice after a batch; `refused` of the skipped files were not fit to be a sticker.
QString stickerBatchText(int added, int skipped, int refused) {
    // `skipped` already includes `refused`, so the two are not added up. With 3 added, 2 skipped
    // and 1 of those refused the text is "3 sticker aggiunti · 2 ignorati (solo PNG, WebP, GIF o
    // JPEG fino a 5 MB)".
    QString text = added == 1 ? AppLang::t(QStringLiteral("Sticker aggiunto"))
                              : AppLang::tArgs(QStringLiteral("{n} sticker aggiunti"), {{QStringLiteral("n"), added}});
    if (skipped > 0) text += QStringLiteral(" · ") + QString::number(skipped) + AppLang::t(QStringLiteral(" ignorati"));
    if (refused > 0) text += AppLang::t(QStringLiteral(" (solo PNG, WebP, GIF o JPEG fino a 5 MB)"));
    return text;
}

// With 12 added, 3 animated and the limit hit this gives "12 sticker importati · 3 animati
// ignorati · limite raggiunto". The caller deals with 0 added before it gets here.
QString stickerTelegramText(int added, int animated, bool truncated) {
    QString text = added == 1 ? AppLang::t(QStringLiteral("1 sticker importato"))
                              : QString::number(added) + AppLang::t(QStringLiteral(" sticker importati"));
    if (animated > 0) text += QStringLiteral(" · ") + QString::number(animated) + AppLang::t(QStringLiteral(" animati ignorati"));
    if (truncated) text += AppLang::t(QStringLiteral(" · limite raggiunto"));
    return text;
}

}  // namespace

QCoro::Task<void> GifGrid::openStickerSourceMenu() {
    if (isImportBusy()) co_return;
    // The grid can be destroyed while the coroutine is suspended, so the weak pointer is tested
    // after the await and before any member is touched. The other coroutines here follow the same
    // pattern.
    QPointer<GifGrid> self(this);
    std::function<QWidget*(const DialogRoute<QString>&)> build = &stickerSourceSheet;
    AppSheetOptions options;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 420;
    const QColor background = ClientColors::surface();
    const std::optional<QString> key = co_await showAppBottomSheet<QString>(this, build, background, options);
    // No key means that the sheet was closed without a choice. Nothing after the branches below
    // touches the grid, so they need no further test.
    if (!self || !key) co_return;
    if (*key == QLatin1String("file"))
        co_await addStickerFiles();
    else if (*key == QLatin1String("telegram"))
        co_await importTelegram();
    else if (*key == QLatin1String("paste"))
        co_await pasteSticker();
}

QCoro::Task<void> GifGrid::addStickerFiles() {
    if (m_uploading) co_return;
    QPointer<GifGrid> self(this);
    // The files are read on a worker thread, after their size on disk is checked.
    // Named, not a temporary of the await (this compiler destroys those twice).
    const std::function<void()> reading = [self] {
        if (self) self->m_uploading = true;
    };
    QCoro::Task<PickedImages> choosing = pickImagesOffThread(kStickerMaxBytes, kStickerBatchMax, reading);
    const PickedImages picked = co_await std::move(choosing);
    if (!self) co_return;
    // Must be lowered before the call at the end: uploadStickerBatch returns at once while the
    // flag is up, and the picked files would be dropped without a notice.
    m_uploading = false;
    if (!picked.chosen()) co_return;  // nothing chosen
    QList<PickedMedia> files;
    for (const PickedMedia& m : picked.files)
        if (!m.bytes.isEmpty()) files << m;  // a file without bytes adds nothing
    // The hint about formats and size appears only when the picker turned something down for its
    // size; files that merely came back empty get the plain notice.
    if (files.isEmpty()) {
        stickerImportError(this, picked.tooLarge > 0
                                     ? AppLang::t(QStringLiteral("Nessuno sticker aggiunto: usa PNG, WebP, GIF o JPEG fino a 5 MB"))
                                     : AppLang::t(QStringLiteral("Nessuno sticker aggiunto")));
        co_return;
    }
    // The two counts stay apart because oversized files count as refused and bring up the format
    // hint, while those left out count only as skipped.
    co_await uploadStickerBatch(files, picked.tooLarge, picked.leftOut);
}

// Sends the files one after another and sums up the outcome in a single notice. The list is taken
// by value so that it lives in the coroutine frame across the awaits.
QCoro::Task<void> GifGrid::uploadStickerBatch(QList<PickedMedia> files, int refusedUnread, int leftOut) {
    if (files.isEmpty() || m_uploading) co_return;
    QPointer<GifGrid> self(this);
    m_uploading = true;
    // The loop works only with this shared pointer and with locals, so it never reaches into the
    // grid and needs no test of `self` between uploads.
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // The counts start with what the picker already rejected: 2 too large and 1 left out give
    // skipped 3 and refused 2 before the first upload.
    int added = 0, skipped = refusedUnread + leftOut, refused = refusedUnread;
    QString limit;
    for (const PickedMedia& file : std::as_const(files)) {
        if (!stickerImportAcceptable(file.bytes)) {
            ++skipped;
            ++refused;
            continue;
        }
        std::exception_ptr failure;
        try {
            co_await service->uploadCustomSticker(file.bytes, file.name);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            ++added;
            continue;
        }
        const QString detail = stickerImportDetail(failure);
        // A detail containing "Limite" (case matters) ends the batch, since the remaining files
        // would meet the same answer; they are neither tried nor counted. Any other failure,
        // including one with an empty detail, skips just that file.
        if (detail.contains(QLatin1String("Limite"))) {
            limit = detail;
            break;
        }
        ++skipped;
    }
    if (!self) co_return;
    // The list is reloaded with the flag still up, so another upload is turned away until the new
    // stickers are in. The reload suspends as well, hence the second test of `self`.
    co_await loadMine();
    if (!self) co_return;
    m_uploading = false;
    if (!limit.isEmpty()) {
        // The reply's text is shown as it came. If 4 stickers went through before the stop, " (4
        // aggiunti)" follows it.
        stickerImportError(this, added > 0 ? limit + QStringLiteral(" (") + QString::number(added) + AppLang::t(QStringLiteral(" aggiunti)"))
                                           : limit);
    } else if (added == 0) {
        stickerImportError(this, refused > 0 ? AppLang::t(QStringLiteral("Nessuno sticker aggiunto: usa PNG, WebP, GIF o JPEG fino a 5 MB"))
                                             : AppLang::t(QStringLiteral("Nessuno sticker aggiunto")));
    } else {
        showAppToast(this, stickerBatchText(added, skipped, refused));
        // Reached only when something was added and no limit was met; in the error cases the
        // current view stays as it is.
        setFavouritesView(true);
    }
}

QCoro::Task<void> GifGrid::pasteSticker() {
    if (m_uploading) co_return;
    QPointer<GifGrid> self(this);
    QByteArray bytes;
    const QImage image = QGuiApplication::clipboard()->image();
    if (!image.isNull()) {
        // The clipboard holds pixels, not a file, so they are encoded as PNG here. The size limit
        // below therefore applies to this encoding and not to the file the picture was copied
        // from.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // Covers both a clipboard without an image and an encoding that produced nothing.
    if (bytes.isEmpty()) {
        stickerImportError(this, AppLang::t(QStringLiteral("Nessuna immagine negli appunti")));
        co_return;
    }
    if (bytes.size() > kStickerMaxBytes) {
        stickerImportError(this, AppLang::t(QStringLiteral("Immagine troppo grande per uno sticker (max 5 MB)")));
        co_return;
    }
    // Raised only after the local checks, so the early returns above have no flag to lower.
    m_uploading = true;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString name = QStringLiteral("paste.png");
    std::exception_ptr failure;
    try {
        co_await service->uploadCustomSticker(bytes, name);
    } catch (...) {
        // C++ allows no co_await inside a handler, so the exception is kept and reported after the
        // reload.
        failure = std::current_exception();
    }
    if (!self) co_return;
    // The reload runs after a failed upload too. Success shows no notice of its own; the refreshed
    // list is the only sign.
    co_await loadMine();
    if (!self) co_return;
    m_uploading = false;
    if (failure) {
        const QString detail = stickerImportDetail(failure);
        stickerImportError(this, detail.isEmpty() ? AppLang::t(QStringLiteral("Errore caricamento sticker")) : detail);
    }
}

QCoro::Task<void> GifGrid::importTelegram() {
    // This flag is separate from m_uploading, and it is not raised while the dialog is open;
    // importTelegramLink tests it again before raising it.
    if (m_importingTelegram) co_return;
    QPointer<GifGrid> self(this);
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(10));
    auto* text = ui::text(AppLang::t(QStringLiteral("Incolla il link di un pacchetto sticker Telegram: l’intero pacchetto verrà aggiunto ai tuoi sticker.")),
                          ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    text->setWordWrap(true);
    col->addWidget(text);
    QLineEdit* field = formField(QStringLiteral("t.me/addstickers/NomePacchetto"));
    field->setObjectName(QStringLiteral("telegramLink"));
    col->addWidget(field);
    // The field belongs to the dialog's content and goes away with it, so the lambdas hold it
    // weakly. If it is gone, the button returns an empty string, which ends the import below.
    QPointer<QLineEdit> fieldGuard(field);
    connect(field, &QLineEdit::returnPressed, field, [fieldGuard] {
        // Enter closes the dialog with the same trimmed text as the "Importa" button, so both ways
        // end in the same result.
        if (fieldGuard) OverlayRoute::pop(fieldGuard, QVariant(fieldGuard->text().trimmed()));
    });
    AppDialogOptions<QString> options;
    options.actionsBuilder = [fieldGuard](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        auto* go = new AppActionButton(AppLang::t(QStringLiteral("Importa")), [route, fieldGuard] {
            route.pop(fieldGuard ? fieldGuard->text().trimmed() : QString());
        }, AppActionVariant::primary);
        go->setObjectName(QStringLiteral("telegramImport"));
        return QList<QWidget*>{cancel, go};
    };
    const QString title = AppLang::t(QStringLiteral("Importa da Telegram"));
    // The dialog is not on screen yet; Qt remembers the request and gives the field the focus once
    // its window is shown.
    field->setFocus();
    const std::optional<QString> link = co_await showAppDialog<QString>(this, title, content, options);
    // A dismissed dialog and an empty link both end here without a notice.
    if (!self || !link || link->isEmpty()) co_return;
    co_await importTelegramLink(*link);
}

QCoro::Task<void> GifGrid::importTelegramLink(QString link) {
    if (m_importingTelegram || link.trimmed().isEmpty()) co_return;
    QPointer<GifGrid> self(this);
    m_importingTelegram = true;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    std::optional<QJsonObject> reply;
    std::exception_ptr failure;
    try {
        reply = co_await service->importTelegramStickers(link);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // Without a reply there is nothing new to show, so the reload is left out. The flag stays up
    // through the reload and comes down on both outcomes.
    if (reply) co_await loadMine();
    if (!self) co_return;
    m_importingTelegram = false;
    if (!reply) {
        const QString detail = stickerImportDetail(failure);
        stickerImportError(this, detail.isEmpty() ? AppLang::t(QStringLiteral("Import non riuscito")) : detail);
        co_return;
    }
    // Qt reads a missing or mistyped value as 0 or false, so a reply without "added" is treated as
    // nothing imported.
    const int added = reply->value(QLatin1String("added")).toInt();
    const int animated = reply->value(QLatin1String("animated_skipped")).toInt();
    const bool truncated = reply->value(QLatin1String("truncated")).toBool();
    // A pack with 0 added and 30 animated names the reason, "Pacchetto animato non supportato (30
    // sticker)"; with 0 of both only the plain notice is left.
    if (added == 0) {
        stickerImportError(this, animated > 0 ? AppLang::tArgs(QStringLiteral("Pacchetto animato non supportato ({n} sticker)"),
                                                               {{QStringLiteral("n"), animated}})
                                              : AppLang::t(QStringLiteral("Nessuno sticker importato")));
        co_return;
    }
    showAppToast(this, stickerTelegramText(added, animated, truncated));
    setFavouritesView(true);
}
