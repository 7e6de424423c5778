/*
 * Lists the legal documents and opens the one a key names. Two of them are web pages:
 * openLegalPage() builds the address, tries the browser, and falls back to a dialog with the
 * address to copy. The third, "device", is text held by the program and shown in a scrolling
 * dialog. The key ties the steps together, so a new web entry needs its key both in the list and
 * in legalPageAddress().
 */
#include "widgets/account/legal_pages.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "legal/device_data_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/external_links.h"
#include "widgets/layout.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Points into the static list, so the result stays valid after the call; null for an unknown key.
const LegalPageEntry* legalEntryOf(const QString& key) {
    for (const LegalPageEntry& e : legalPageEntries())
        if (e.key == key) return &e;
    return nullptr;
}

// The browser did not open: the address to read and copy.
QCoro::Task<void> offerLegalLink(QWidget* context, QString title, QString address) {
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("legalLinkDialog"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    QLabel* line = ui::text(AppLang::t(QStringLiteral("Il browser non si è aperto. Copia il link e aprilo nel browser:")),
                            ui::TextStyle::of(13, 400, ClientColors::textPrimary()), body);
    line->setWordWrap(true);
    column->addWidget(line);
    QLabel* link = ui::text(address, ui::TextStyle::of(12, 500, AppColors::primary()), body);
    QFont mono = link->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    link->setFont(mono);
    link->setWordWrap(true);
    link->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    link->setObjectName(QStringLiteral("legalLinkText"));
    column->addWidget(link);
    // The dialog's buttons may be pressed after the opening widget is destroyed; the toast is then
    // skipped, while the address, captured by value, is still copied.
    QPointer<QWidget> where(context);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [address, where](const DialogRoute<bool>& route) {
        auto* close = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [route] { route.dismiss(); });
        close->setObjectName(QStringLiteral("legalLinkClose"));
        auto* copy = new AppActionButton(AppLang::t(QStringLiteral("Copia link")), [route, address, where] {
            if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(address);
            route.pop(true);
            if (where) showAppToast(where, AppLang::t(QStringLiteral("Link copiato")));
        }, AppActionVariant::primary);
        copy->setIcon(AppIcons::copy);
        copy->setObjectName(QStringLiteral("legalLinkCopy"));
        return QList<QWidget*>{close, copy};
    };
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(context, title, body, options);
    co_await std::move(dialog);
}

// The program's own document, read in a dialog that scrolls.
QCoro::Task<void> showDeviceDataNotice(QWidget* context, QString title) {
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("legalDeviceData"));
    // The label follows the viewport's width and wraps there, which is why the horizontal bar can
    // be off. Without this it would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QLabel* text = ui::text(legal_text::deviceDataNotice(), ui::TextStyle::of(13.5, 400, ClientColors::textPrimary()));
    text->setObjectName(QStringLiteral("legalDeviceDataText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    scroll->setWidget(text);
    ui::clearScrollArea(scroll);
    // As tall as the text at the dialog's width, within the room there is.
    scroll->setMinimumHeight(std::min(px(360), text->heightForWidth(px(420))));
    AppDialogOptions<bool> options;
    options.maxWidth = 480;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* close = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [route] { route.dismiss(); }, AppActionVariant::primary);
        close->setObjectName(QStringLiteral("legalDeviceDataClose"));
        return QList<QWidget*>{close};
    };
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(context, title, scroll, options);
    co_await std::move(dialog);
}

}  // namespace

const QList<LegalPageEntry>& legalPageEntries() {
    // Built once, on the first call, with the titles kept untranslated: openLegalPage() translates
    // the title when it opens a page, so a later change of language still takes effect.
    static const QList<LegalPageEntry> entries{
        {QStringLiteral("privacy"), QStringLiteral("Privacy Policy"), QStringLiteral("Come trattiamo i tuoi dati")},
        {QStringLiteral("terms"), QStringLiteral("Termini di Servizio"), QStringLiteral("Le regole di utilizzo della piattaforma")},
        {QStringLiteral("device"), QStringLiteral("Dati su questo computer"), QStringLiteral("Cosa resta salvato sul tuo computer")},
    };
    return entries;
}

QString legalPageAddress(const QString& key) {
    // Only the two web pages have an address; "device" and unknown keys give an empty string. For
    // "terms" the result is the base URL followed by "/terms".
    if (key != QLatin1String("privacy") && key != QLatin1String("terms")) return {};
    return ApiConfig::baseUrl() + QLatin1Char('/') + key;
}

QCoro::Task<void> openLegalPage(QWidget* context, QString key) {
    const LegalPageEntry* entry = legalEntryOf(key);
    // A null context or an unknown key ends the task with nothing shown.
    if (!context || !entry) co_return;
    const QString title = AppLang::t(entry->title);
    // Has to come before the address is built, since legalPageAddress() returns an empty string
    // for this key.
    if (key == QLatin1String("device")) {
        co_await showDeviceDataNotice(context, title);
        co_return;
    }
    const QString address = legalPageAddress(key);
    // A true result ends the task at once, without waiting for the browser; otherwise the task
    // lasts until the fallback dialog closes.
    if (openWebLink(address)) co_return;
    co_await offerLegalLink(context, title, address);
}
