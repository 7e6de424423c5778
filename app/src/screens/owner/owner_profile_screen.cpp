/*
 * Shows the owner the public page of the gym in use and, on a second screen, runs exports and
 * imports as chains of coroutines. The tab listens to the auth state and the active gym id, and
 * swaps its page only when the resulting gym differs. On the data screen a tap opens a chooser
 * sheet whose index picks the next coroutine; a spinner covers the service call, then a system
 * dialog or a result box follows. Before touching the screen after a wait, the coroutines check a
 * QPointer, since it may have been closed meanwhile. A failed file write throws, so disk and
 * service errors meet in the same catch.
 */
#include "screens/owner/owner_profile_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "providers/gym_providers.h"
#include "providers/owner_service_provider.h"
#include "screens/profiles/gym_profile_screen.h"
#include "screens/owner/settings/owner_settings_opener.h"
#include "screens/shell/page_registry.h"
#include "services/client_service.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/account/legal_pages.h"
#include "widgets/external_links.h"
#include "widgets/file_pickers.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/client_record/tesseramento_import_result_dialog.h"
#include "widgets/tinted_box.h"

#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QSaveFile>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace {

// Initialised with the other statics of this translation unit, so the registration needs no call
// from elsewhere. The bool carries no information; it only gives the lambda an initialiser to run
// in.
const bool kOwnerProfileRegistered = [] {
    // The string is the key the page is looked up by, so it must stay equal to the name used on
    // the asking side. The factory takes just the container from the arguments.
    PageRegistry::registerPage(QStringLiteral("OwnerProfileScreen"),
                               [](const PageArgs& args) -> QWidget* { return new OwnerProfileScreen(args.container); });
    return true;
}();


// Written whole or not at all: a temporary file next to the target, then renamed.
void writeWhole(const QString& path, const QByteArray& bytes) {
    // Without a successful commit() the QSaveFile destructor drops the temporary file, so a throw
    // below leaves an existing target as it was.
    QSaveFile file(path);
    // The order of the three tests matters: nothing is written to a file that did not open, and
    // commit() runs only after a full write. A failed write returns -1 and a short one fewer
    // bytes, and both differ from bytes.size(). The exception names the bare file name, not the
    // folder, because the text can end up in a toast.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("impossibile scrivere %1").arg(QFileInfo(path).fileName()).toStdString());
}

// A spinner over everything that cannot be dismissed; closed by its owner.
class BusyIndicator {
public:
    // Without an overlay host there is no spinner at all: m_route stays null and close() has
    // nothing to do, so callers need no check of their own.
    explicit BusyIndicator(QWidget* context) {
        OverlayHost* host = OverlayHost::of(context);
        if (!host) return;
        auto* box = new TintedBox({.fill = ClientColors::surface(), .border = Qt::transparent, .radius = 16});
        box->setObjectName(QStringLiteral("ownerDataBusy"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(px(24), px(24), px(24), px(24));
        // An action button without text or callback, put in its busy state, serves as the spinner.
        auto* spinner = new AppActionButton(QString());
        spinner->setBusy(true);
        spinner->setTone(AppColors::primary(), AppToneStyle::text);
        spinner->setFixedSize(px(40), px(40));
        column->addWidget(spinner, 0, Qt::AlignCenter);
        m_route = dialog_detail::presentModal(host, box, false);
    }
    ~BusyIndicator() { close(); }
    // May be called any number of times. The coroutines close the spinner themselves as soon as
    // the reply is there, again in their catch block, and the destructor calls it once more; after
    // the first call the pointer is null and the rest do nothing.
    void close() {
        if (m_route && !m_route->isClosed()) m_route->close();
        m_route = nullptr;
    }

private:
    // A QPointer, because the route can be destroyed from outside while this object still waits in
    // a coroutine; it then reads as null instead of dangling.
    QPointer<OverlayRoute> m_route;
};

// One entry of the page and of its choosers.
QWidget* gdprAction(const QString& name, AppGlyph icon, const QColor& accent, const QString& title, const QString& subtitle,
                    std::function<void()> onTap) {
    auto* row = new KitTapRow(std::move(onTap));
    row->setObjectName(name);
    row->setLook(ClientColors::surface(), ClientColors::fg(0.08), 14);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(px(14), px(12), px(14), px(12));
    line->setSpacing(px(12));
    // The square behind the icon uses the accent at 15 % opacity, so a caller passes one colour
    // for both the icon and its background.
    QColor tint = accent;
    tint.setAlphaF(0.15f);
    auto* square = new TintedBox({.fill = tint, .border = Qt::transparent, .radius = 10});
    square->setFixedSize(px(36), px(36));
    auto* s = new QHBoxLayout(square);
    s->setContentsMargins(0, 0, 0, 0);
    s->addWidget(new AppGlyphIcon(icon, 18, accent), 0, Qt::AlignCenter);
    line->addWidget(square);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(ui::text(title, ui::TextStyle::of(14, 700, ClientColors::textPrimary())));
    QLabel* sub = ui::text(subtitle, ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    sub->setWordWrap(true);
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    line->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 20, ClientColors::textSecondary()));
    // Labels and icons let the mouse through, so a press anywhere on the row reaches the row
    // itself. This has to stay after the last widget is added: findChildren sees only what is
    // already parented to the row, and the texts get their parent when their layout is added to
    // the line.
    for (QWidget* w : row->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

// One row of a chooser. The name becomes the row's object name; the answer of the sheet is not the
// name but the position in the list, so reordering entries means changing the branches that read
// the index.
struct ChooserEntry {
    QString name;
    AppGlyph icon;
    QColor accent;
    QString title;
    QString subtitle;
};

// A chooser sheet: the picked entry's index (the sheet is closed first).
QCoro::Task<std::optional<int>> showChooser(QWidget* context, QString title, std::optional<QString> subtitle, QList<ChooserEntry> entries) {
    // Title, subtitle and entries are captured by value, so the builder does not depend on the
    // caller's variables while the sheet is up.
    std::function<QWidget*(const DialogRoute<int>&)> build = [title, subtitle, entries](const DialogRoute<int>& route) -> QWidget* {
        auto* panel = new QWidget();
        panel->setObjectName(QStringLiteral("ownerDataChooser"));
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(px(20), px(10), px(20), px(20));
        column->setSpacing(px(10));
        auto* handle = new TintedBox({.fill = ClientColors::fg(0.2), .border = Qt::transparent, .radius = 2});
        handle->setFixedSize(px(36), px(4));
        column->addWidget(handle, 0, Qt::AlignHCenter);
        column->addWidget(ui::text(title, ui::TextStyle::of(17, 800, ClientColors::textPrimary())));
        // No label is created without a subtitle, so the column leaves no gap for it.
        if (subtitle) column->addWidget(ui::text(*subtitle, ui::TextStyle::of(12.5, 400, ClientColors::textSecondary())));
        for (int i = 0; i < entries.size(); ++i) {
            const ChooserEntry& e = entries.at(i);
            // The index is copied into each row's callback; a reference to i would be shared by
            // all rows and dangle after the loop. The second row, for example, pops 1.
            column->addWidget(gdprAction(e.name, e.icon, e.accent, e.title, e.subtitle, [route, i] { route.pop(i); }));
        }
        return panel;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 520;
    QCoro::Task<std::optional<int>> shown = showAppBottomSheet<int>(context, build, ClientColors::surface(), options);
    // Closing the sheet without a pick gives nullopt, which callers must keep apart from index 0,
    // a real choice.
    const std::optional<int> chosen = co_await std::move(shown);
    co_return chosen;
}

// A flat top bar: the title (20 pt, extra bold) and the trailing control.
QWidget* flatBar(const QString& title, QWidget* trailing) {
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("ownerProfileBar"));
    auto* line = new QHBoxLayout(bar);
    line->setContentsMargins(px(20), px(12), px(12), px(12));
    // The title takes the stretch and so pushes the trailing control to the right edge; a null
    // control is simply left out.
    line->addWidget(ui::text(title, ui::TextStyle::of(20, 800, ClientColors::textPrimary())), 1);
    if (trailing) line->addWidget(trailing);
    return bar;
}

}  // namespace

namespace owner_profile {

// With gyms A and B, an active id of B gives B, while an active id of C, which the account does
// not hold, gives A. The emptiness test must come first, as first() needs at least one element.
std::optional<GymInfo> profileGymOf(const std::optional<User>& user, const std::optional<QString>& activeGymId) {
    if (!user || user->gyms.isEmpty()) return std::nullopt;
    if (activeGymId)
        for (const GymInfo& g : user->gyms)
            if (g.id == *activeGymId) return g;
    return user->gyms.first();
}

QString exportFileName(const QDate& day) {
    return QStringLiteral("movara-fit-export-") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".json");
}

// Lowering the code keeps names uniform whatever case comes in: "CSEN" and "csen" on 7 March 2026
// both give "tesseramento-csen-2026-03-07.csv".
QString tesseramentoFileName(const QString& epsCode, const QDate& day) {
    return QStringLiteral("tesseramento-") + epsCode.toLower() + QLatin1Char('-') + day.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".csv");
}

// The second value picks the toast's tone. With 40 rows and 0 incomplete the text names the 40
// rows and the portal and the flag is false; with 40 rows and 3 incomplete the text adds the 3
// members and the flag is true. A negative count is treated like zero.
std::pair<QString, bool> tesseramentoSavedToast(const QString& epsCode, int rows, int incomplete) {
    const QString body = epsCode.toUpper();
    if (incomplete <= 0)
        return {QStringLiteral("CSV salvato (%1 righe). Caricalo sul portale %2.").arg(rows).arg(body), false};
    return {QStringLiteral("CSV salvato (%1 righe). Attenzione: %2 soci con dati incompleti (Codice Fiscale / Cognome / Data Nascita) "
                           "— il portale %3 li scarterà. Completa l'anagrafica prima del caricamento.")
                .arg(rows)
                .arg(incomplete)
                .arg(body),
            true};
}

}  // namespace owner_profile

// --- the profile tab ---------------------------------------------------------------------------

OwnerProfileScreen::OwnerProfileScreen(core::ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("ownerProfileScreen"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Builds the first page at once, before the listeners exist, so the tab has content even if
    // neither provider ever reports a change.
    rebuild();
    QPointer<OwnerProfileScreen> self(this);
    // The new value is ignored on purpose of simplicity of flow: rebuild() reads both providers
    // itself, so either listener leads to the same decision from the same two inputs.
    m_container.listen(authProvider, this, [self](const AuthState&) {
        if (self) self->rebuild();
    });
    m_container.listen(activeGymIdProvider, this, [self](const std::optional<QString>&) {
        if (self) self->rebuild();
    });
}

// Makes a new button on each call, since it goes into the page being built and is removed with it.
// Keeping one button across pages would leave a dangling pointer after the first swap.
QWidget* OwnerProfileScreen::gear() {
    QPointer<OwnerProfileScreen> self(this);
    auto* button = new KitTapRow([self] {
        if (self) platform::runDetached(openOwnerSettings(self, self->m_container));
    });
    button->setObjectName(QStringLiteral("ownerProfileGear"));
    button->setToolTip(QStringLiteral("Impostazioni palestra"));
    button->setLook(Qt::transparent, Qt::transparent, 10);
    button->setFixedSize(px(36), px(36));
    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(0, 0, 0, 0);
    auto* icon = new AppGlyphIcon(AppIcons::setting, 22, ClientColors::textSecondary());
    // The icon covers the middle of the button; without this flag it would be the one under the
    // mouse there.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(icon, 0, Qt::AlignCenter);
    return button;
}

void OwnerProfileScreen::rebuild() {
    const AuthState auth = m_container.read(authProvider);
    const std::optional<GymInfo> gym = owner_profile::profileGymOf(auth.user, m_container.read(activeGymIdProvider));
    // An empty id stands for "no gym", so the comparison below also covers the empty page: no gym
    // before and none now leaves it in place.
    const QString id = gym ? gym->id : QString();
    // The same gym keeps its page (and its scroll); another one gets a fresh page.
    if (m_built && id == m_gymId) return;
    // The flag is needed because m_gymId starts empty, the same value as "no gym". Without it the
    // first rebuild() of an account without gyms would find nothing changed and return with no
    // page built.
    m_built = true;
    m_gymId = id;
    ui::clear(m_column);
    if (gym) {
        GymProfileScreen::Params params;
        params.gymId = gym->id;
        params.showBack = false;
        // The gear travels into the gym page's own bar through its parameters, so this tab adds no
        // second bar above it.
        params.extraActions = {gear()};
        auto* page = new GymProfileScreen(m_container, std::move(params));
        page->setObjectName(QStringLiteral("ownerProfileGymPage"));
        m_column->addWidget(page, 1);
        m_page = page;
        return;
    }
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("ownerProfileEmpty"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(flatBar(QStringLiteral("Profilo"), gear()));
    column->addStretch(1);
    column->addWidget(ui::text(QStringLiteral("Nessuna palestra attiva"), ui::TextStyle::of(14, 500, ClientColors::textTertiary())), 0,
                      Qt::AlignCenter);
    column->addStretch(1);
    m_column->addWidget(page, 1);
    m_page = page;
}

// --- data and documents ------------------------------------------------------------------------

OwnerDataLegalScreen::OwnerDataLegalScreen(core::ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("ownerDataLegalScreen"));
    // A plain QWidget paints no background of its own; with the fill switched on it uses the
    // palette's Window colour, which therefore has to be set as well.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppModuleBar(QStringLiteral("Dati e documenti"), QString(), {}, {}, nullptr, AppModuleBarExit::back));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(ui::centredColumn(body, 600));
    column->setContentsMargins(px(20), px(16), px(20), px(32));
    column->setSpacing(px(10));
    // The row callbacks hold this guarded pointer rather than a bare this, and do nothing once the
    // screen is gone.
    QPointer<OwnerDataLegalScreen> self(this);
    auto label = [](const QString& text) { return ui::text(text, ui::TextStyle::of(13, 600, ClientColors::textSecondary())); };
    column->addWidget(label(QStringLiteral("I tuoi dati")));
    column->addWidget(gdprAction(QStringLiteral("ownerDataExport"), AppIcons::database, AppColors::primary(), QStringLiteral("Esporta dati"),
                                 QStringLiteral("Dati personali (GDPR) o report fiscale per commercialista"), [self] {
                                     if (self) platform::runDetached(self->_showExportChooser());
                                 }));
    column->addSpacing(px(8));
    column->addWidget(label(QStringLiteral("Documenti legali")));
    for (const LegalPageEntry& l : legalPageEntries()) {
        // Copied out of the loop entry because the callback runs long after the loop has ended.
        const QString key = l.key;
        // Only "privacy" and "terms" have an icon of their own; a page with another key is listed
        // with the display icon, so new legal pages need no change here.
        const AppGlyph icon = key == QLatin1String("privacy") ? AppIcons::shieldLock
                              : key == QLatin1String("terms") ? AppIcons::documentText
                                                              : AppIcons::display;
        column->addWidget(gdprAction(QStringLiteral("ownerLegal_") + key, icon, QColor(0x3B, 0x82, 0xF6), l.title, l.subtitle, [self, key] {
            if (self) self->_openLegalPage(key);
        }));
    }
    column->addStretch(1);
    scroll->setWidget(body);
    ui::clearScrollArea(scroll);
    outer->addWidget(scroll, 1);
}

// Starts the coroutine without waiting for it, which lets a plain click callback open the page.
void OwnerDataLegalScreen::_openLegalPage(const QString& key) { platform::runDetached(openLegalPage(this, key)); }

QCoro::Task<void> OwnerDataLegalScreen::_showExportChooser() {
    QPointer<OwnerDataLegalScreen> self(this);
    // The order is a contract with the branches below: 0 is the personal export, 1 the fiscal
    // report, and what remains is the membership round trip.
    QList<ChooserEntry> entries{
        {QStringLiteral("ownerExportGdpr"), AppIcons::profile, AppColors::primary(), QStringLiteral("Dati personali (GDPR)"),
         QStringLiteral("Profilo, impostazioni, storico — file JSON")},
        {QStringLiteral("ownerExportFiscal"), AppIcons::receiptText, QColor(0x10, 0xB9, 0x81), QStringLiteral("Report fiscale per commercialista"),
         QStringLiteral("CSV con incassi e dettaglio IVA per periodo")},
        {QStringLiteral("ownerExportEps"), AppIcons::award, QColor(0xF5, 0x9E, 0x0B), QStringLiteral("Tesseramento EPS"),
         QStringLiteral("Esporta CSV per il portale o importa la risposta")}};
    QCoro::Task<std::optional<int>> asked = showChooser(this, QStringLiteral("Cosa vuoi esportare?"), std::nullopt, entries);
    const std::optional<int> chosen = co_await std::move(asked);
    // The screen may have gone while the sheet was open, and a closed sheet brings no index; both
    // end the flow without a message.
    if (!self || !chosen) co_return;
    if (*chosen == 0) co_await self->_exportData();
    else if (*chosen == 1) co_await openOwnerSettings(self, self->m_container, QStringLiteral("fiscale"));
    else co_await self->_showTesseramentoActionChooser();
}

QCoro::Task<void> OwnerDataLegalScreen::_exportData() {
    QPointer<OwnerDataLegalScreen> self(this);
    // The shared pointer lives in the coroutine frame and keeps the service alive during the
    // request, even if the provider lets go of it.
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    auto busy = std::make_unique<BusyIndicator>(this);
    try {
        QCoro::Task<QJsonObject> asked = service->exportMyData();
        const QJsonObject reply = co_await std::move(asked);
        // Closed before the guard, so the spinner goes away even if the screen no longer exists,
        // and before the system dialog, which it would otherwise cover.
        busy->close();
        if (!self) co_return;
        // Kept in memory only: written once, where the owner chooses.
        const QByteArray bytes = QJsonDocument(reply).toJson(QJsonDocument::Indented);
        // The owner can take as long as they like in the dialog, so the guard is tested again
        // after it. An empty path means the dialog was cancelled: the bytes are dropped and no
        // toast appears.
        const QString path = saveFilePathWithSystemDialog(self, QStringLiteral("Salva esportazione"), owner_profile::exportFileName(core::Clock::instance().localToday()));
        if (!self || path.isEmpty()) co_return;
        // Throws when the file cannot be written, which skips the success toast and goes to the
        // catch below.
        writeWhole(path, bytes);
        showAppToast(self, QStringLiteral("Esportazione salvata"));
    } catch (...) {
        // Needed for a request that threw before the close above; after a failed write the spinner
        // is already closed and this does nothing.
        busy->close();
        if (self) showAppToast(self, QStringLiteral("Errore esportazione: ") + apiErrorText(std::current_exception()), ToastOptions::errorIf(true));
    }
}

QCoro::Task<void> OwnerDataLegalScreen::_showTesseramentoActionChooser() {
    QPointer<OwnerDataLegalScreen> self(this);
    // As in the first chooser, position decides: 0 exports the CSV, 1 imports the portal's answer.
    QList<ChooserEntry> entries{{QStringLiteral("ownerEpsExport"), AppIcons::document, AppColors::primary(),
                                 QStringLiteral("Esporta CSV per il portale"), QStringLiteral("Anagrafica soci pronta per il bulk-upload")},
                                {QStringLiteral("ownerEpsImport"), AppIcons::folderOpen, QColor(0x10, 0xB9, 0x81),
                                 QStringLiteral("Importa risposta portale"), QStringLiteral("CSV con i numeri tessera assegnati → Attiva")}};
    QCoro::Task<std::optional<int>> asked = showChooser(this, QStringLiteral("Tesseramento EPS"),
                                                        QStringLiteral("Round-trip con il portale CSEN / UISP / OPES / CSI"), entries);
    const std::optional<int> chosen = co_await std::move(asked);
    if (!self || !chosen) co_return;
    if (*chosen == 0) co_await self->_showTesseramentoExportPicker();
    else co_await self->_pickAndImportTesseramentoCsv();
}

QCoro::Task<void> OwnerDataLegalScreen::_showTesseramentoExportPicker() {
    QPointer<OwnerDataLegalScreen> self(this);
    // What the two dropdowns currently show. The defaults make the download button usable without
    // touching either of them.
    struct Choice {
        QString eps = QStringLiteral("csen");
        QString filter = QStringLiteral("pending");
    };
    auto choice = std::make_shared<Choice>();  // fresh each time the sheet opens
    // The builder and the dropdown callbacks share the one Choice with this coroutine, so what is
    // picked in the sheet can still be read here after the sheet and its widgets are gone.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [choice](const DialogRoute<bool>& route) -> QWidget* {
        auto* panel = new QWidget();
        panel->setObjectName(QStringLiteral("ownerEpsPicker"));
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(px(20), px(10), px(20), px(20));
        column->setSpacing(px(10));
        column->addWidget(ui::text(QStringLiteral("Esporta tesseramento per EPS"), ui::TextStyle::of(17, 800, ClientColors::textPrimary())));
        QLabel* text = ui::text(QStringLiteral("Genera un CSV con i dati dei soci, pronto per l'upload sul portale."),
                                ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
        text->setWordWrap(true);
        column->addWidget(text);
        const QList<AppDropdownItem> bodies{{QStringLiteral("csen"), QStringLiteral("CSEN")},
                                            {QStringLiteral("uisp"), QStringLiteral("UISP")},
                                            {QStringLiteral("opes"), QStringLiteral("OPES")},
                                            {QStringLiteral("csi"), QStringLiteral("CSI")},
                                            {QStringLiteral("generic"), QStringLiteral("Generico (tutti i campi)")}};
        const QList<AppDropdownItem> filters{{QStringLiteral("pending"), QStringLiteral("Solo da emettere (nuovi soci)")},
                                             {QStringLiteral("renewals"), QStringLiteral("Tessere scadute o in scadenza (rinnovi)")},
                                             {QStringLiteral("all"), QStringLiteral("Tutti i soci della palestra")}};
        column->addWidget(ui::text(QStringLiteral("Ente di Promozione Sportiva"), ui::TextStyle::of(12, 600, ClientColors::textSecondary())));
        auto* eps = new AppDropdown(choice->eps, bodies, [choice](const QVariant& v) {
            // An invalid or empty value falls back to the same default as the struct, so the
            // service call does not get an empty body code; the filter below is handled alike.
            choice->eps = v.isValid() && !v.toString().isEmpty() ? v.toString() : QStringLiteral("csen");
        });
        eps->setObjectName(QStringLiteral("ownerEpsBody"));
        column->addWidget(eps);
        column->addWidget(ui::text(QStringLiteral("Quali soci includere"), ui::TextStyle::of(12, 600, ClientColors::textSecondary())));
        auto* filter = new AppDropdown(choice->filter, filters, [choice](const QVariant& v) {
            choice->filter = v.isValid() && !v.toString().isEmpty() ? v.toString() : QStringLiteral("pending");
        });
        filter->setObjectName(QStringLiteral("ownerEpsFilter"));
        column->addWidget(filter);
        auto* go = new AppActionButton(QStringLiteral("Scarica CSV"), [route] { route.pop(true); }, AppActionVariant::primary);
        go->setObjectName(QStringLiteral("ownerEpsDownload"));
        column->addSpacing(px(6));
        column->addWidget(go);
        return panel;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 520;
    QCoro::Task<std::optional<bool>> shown = showAppBottomSheet<bool>(this, build, ClientColors::surface(), options);
    const std::optional<bool> go = co_await std::move(shown);
    // Only the download button pops true. Closing the sheet in another way gives nullopt, which
    // value_or turns into false, and nothing is requested.
    if (!self || !go.value_or(false)) co_return;
    co_await self->_downloadTesseramentoCsv(choice->eps, choice->filter);
}

// The strings are taken by value because a coroutine copies such parameters into its frame;
// references could outlive what they point to once the request suspends.
QCoro::Task<void> OwnerDataLegalScreen::_downloadTesseramentoCsv(QString epsCode, QString filter) {
    QPointer<OwnerDataLegalScreen> self(this);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    auto busy = std::make_unique<BusyIndicator>(this);
    try {
        QCoro::Task<TesseramentoCsvDownload> asked = service->tesseramentoExportCsv(epsCode, filter);
        const TesseramentoCsvDownload reply = co_await std::move(asked);
        busy->close();
        if (!self) co_return;
        // The request is over by now, so cancelling here costs only the file: the reply is
        // discarded and nothing is written.
        const QString path = saveFilePathWithSystemDialog(self, QStringLiteral("Salva CSV tesseramento"),
                                                          owner_profile::tesseramentoFileName(epsCode, core::Clock::instance().localToday()));
        if (!self || path.isEmpty()) co_return;
        writeWhole(path, reply.bytes);
        // The counts come from the service's reply, not from the CSV bytes. A file with incomplete
        // members is still saved, and only the toast's text and tone change.
        const auto [text, warning] = owner_profile::tesseramentoSavedToast(epsCode, reply.rows, reply.incomplete);
        showAppToast(self, text, ToastOptions::errorIf(warning));
    } catch (...) {
        busy->close();
        // The exception is read inside the catch block, where it is still the current one. The
        // backend's own explanation wins; without one, or with an empty one, the general sentence
        // is shown.
        const std::optional<QString> detail = apiErrorDetail(std::current_exception());
        if (self) showAppToast(self, detail && !detail->isEmpty() ? *detail : QStringLiteral("Esportazione fallita"), ToastOptions::errorIf(true));
    }
}

QCoro::Task<void> OwnerDataLegalScreen::_pickAndImportTesseramentoCsv() {
    QPointer<OwnerDataLegalScreen> self(this);
    const std::optional<PickedFile> picked = pickAnyFile(QStringLiteral("Importa risposta portale"), 20 * 1024 * 1024,
                                                         QStringLiteral("CSV o Excel (*.csv *.xlsx *.xls)"),
                                                         {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls")});
    // Cancelling the picker gives no file and ends quietly, unlike a file that was picked but
    // could not be read, which is reported below.
    if (!self || !picked) co_return;
    // An empty file counts as unreadable, so it is stopped here and never uploaded.
    if (picked->bytes.isEmpty() || picked->error) {
        showAppToast(self, QStringLiteral("Impossibile leggere il file."), ToastOptions::errorIf(true));
        co_return;
    }
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    auto busy = std::make_unique<BusyIndicator>(this);
    try {
        // The name goes along with the bytes, as the picker admits CSV as well as two Excel
        // formats.
        QCoro::Task<QJsonObject> sent = service->tesseramentoImportCsv(picked->bytes, picked->name);
        const QJsonObject reply = co_await std::move(sent);
        busy->close();
        if (!self) co_return;
        co_await self->_showTesseramentoImportResult(reply);
    } catch (...) {
        busy->close();
        const std::optional<QString> detail = apiErrorDetail(std::current_exception());
        if (self) showAppToast(self, detail && !detail->isEmpty() ? *detail : QStringLiteral("Importazione fallita"), ToastOptions::errorIf(true));
    }
}

// The reply is taken by value and copied again into the builder, so the dialog has its own data
// whatever happens to the caller's object. The dialog's answer is not used; the await only makes
// the import flow last until it is closed.
QCoro::Task<void> OwnerDataLegalScreen::_showTesseramentoImportResult(QJsonObject reply) {
    std::function<QWidget*(const DialogRoute<bool>&)> build = [reply](const DialogRoute<bool>& route) -> QWidget* {
        return TesseramentoImportResultDialog(reply, [route] { route.dismiss(); });
    };
    QCoro::Task<std::optional<bool>> shown = showAppDialogBox<bool>(this, build);
    co_await std::move(shown);
}
