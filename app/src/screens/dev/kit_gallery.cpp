/*
 * Builds one scrolling page that shows the app's shared widgets with fixed sample data, section by
 * section, in a single constructor. The helpers above the class supply headings, left-packed rows,
 * a separate preferences store and the gym editors, which appear when a provider container is
 * passed. Most samples do nothing or answer with a toast, while the gym editors read the signed-in
 * session through the container and the facility editor can save. Handlers outlive the function
 * that sets them up, so they reach widgets through guarded pointers, through the gallery itself or
 * through shared state. A static initialiser at the end enters the page in the registry under its
 * name.
 */
#include "screens/dev/kit_gallery.h"

#include "config/app_colors.h"
#include "config/dev_tools.h"
#include "config/client_colors.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "screens/shell/page_registry.h"
#include "widgets/account/accent_color_picker.h"
#include "widgets/app_button.h"
#include "widgets/app_card.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_loader.h"
#include "widgets/app_menu.h"
#include "widgets/app_toast.h"
#include "widgets/busy_veil.h"
#include "widgets/account/date_format_picker.h"
#include "widgets/layout.h"
#include "widgets/gym/facility_editor_dialog.h"
#include "widgets/gym/gym_scope_picker.h"
#include "widgets/network_image.h"
#include "widgets/card_payments/offer_form_widgets.h"
#include "widgets/card_payments/pending_appointment_card.h"
#include "widgets/search_field.h"
#include "widgets/skeleton.h"
#include "widgets/stops_slider.h"
#include "widgets/time_picker.h"
#include "widgets/account/ui_scale_picker.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "providers/session_providers.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "screens/owner/dashboard/owner_dashboard_screen.h"
#include "providers/gym_providers.h"
#include "providers/owner_service_provider.h"
#include "services/owner_service.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The colour is read once, when the label is built, so a heading keeps its colour if the palette
// changes later.
QLabel* galleryHeading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(15);
    f.setWeight(QFont::DemiBold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, ClientColors::textPrimary());
    l->setPalette(pal);
    return l;
}

// Takes widgets without a parent: adding them to the layout makes the row their owner. The row
// itself has no parent either, so the caller must place it in a layout. The closing stretch takes
// the spare width and keeps the widgets packed at the left.
QWidget* row(std::initializer_list<QWidget*> widgets) {
    auto* w = new QWidget();
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    for (QWidget* c : widgets) h->addWidget(c);
    h->addStretch();
    return w;
}

// The gallery's own preferences file: choices made here are not the user's.
core::Prefs& galleryPrefs() {
    // Built at the first call and shared from then on, so the three preference pickers at the foot
    // of the page work on one store.
    static core::Prefs prefs(QDir::tempPath() + QStringLiteral("/movara-kit-gallery.ini"));
    return prefs;
}

// The gym editors that other consoles open, on the signed-in owner's gym:
// the scope picker (the page keeps its selection, as an editor does) and
// the facility editor for a new facility and for the gym's first one.
QWidget* galleryGymEditors(core::ProviderContainer& container) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("galleryGymEditors"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // A fixed slot for the picker: each rebuild empties this layout, while the buttons below it in
    // the column stay untouched.
    auto* holder = new QWidget();
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(holder);
    // Shared by the builder and the picker's callback, because the selection must survive both the
    // return of this function and the replacement of the picker.
    auto inputs = std::make_shared<GymScopeInputs>();
    // The gyms, the active gym and the user are read once here, so later provider changes do not
    // reach this picker.
    inputs->gyms = container.read(ownerGymsProvider);
    inputs->currentGymId = OwnerDashboardScreen::currentGymIdOf(inputs->gyms, container.read(activeGymIdProvider),
                                                                container.read(currentUserProvider));
    // With no current gym the selection starts empty.
    if (inputs->currentGymId) inputs->selectedIds.insert(*inputs->currentGymId);
    inputs->allLabel = QStringLiteral("Tutte le palestre");
    // The builder is a shared function because the picker's callback has to run it again. It holds
    // itself through a weak pointer, since a strong one would be a cycle that is never freed.
    // After a change the callback stores the new selection and queues the rebuild on the
    // application object, so the old picker is not replaced while its own callback is still
    // running.
    auto place = std::make_shared<std::function<void()>>();
    QPointer<QWidget> holderRef(holder);
    std::weak_ptr<std::function<void()>> placeRef = place;
    *place = [holderRef, holderLayout, inputs, placeRef] {
        if (!holderRef) return;
        ui::clear(holderLayout);
        auto* picker = new GymScopePicker(*inputs, [inputs, placeRef](QSet<QString> ids, bool all) {
            inputs->selectedIds = ids;
            inputs->allGyms = all;
            if (const auto again = placeRef.lock()) QMetaObject::invokeMethod(qApp, [again] {
                    if (*again) (*again)();
                }, Qt::QueuedConnection);
        });
        picker->setObjectName(QStringLiteral("galleryGymScopePicker"));
        holderLayout->addWidget(picker);
    };
    (*place)();
    // This connection holds the lasting strong reference, so the builder lives as long as the
    // holder. Emptying it on destruction covers a rebuild still in the queue: that one finds an
    // empty function and does nothing.
    QObject::connect(holder, &QObject::destroyed, holder, [place] { *place = {}; });
    // A plain pointer kept by both button handlers, so the container must outlive the buttons.
    core::ProviderContainer* ref = &container;
    auto* create = new AppActionButton(QStringLiteral("Nuova struttura"), {});
    QPointer<AppActionButton> createRef(create);
    create->setOnPressed([createRef, ref] {
        // The coroutine takes its values as parameters, which are copied into its frame. Captures
        // would live in the temporary lambda and be gone after the first suspension.
        platform::runDetached([](QPointer<AppActionButton> from, core::ProviderContainer* c) -> QCoro::Task<void> {
            QCoro::Task<bool> shown = showFacilityEditor(from, *c);
            const bool saved = co_await std::move(shown);
            // The button can be destroyed while the dialog is open, so it is checked again before
            // it anchors the toast. A cancelled editor gives false and shows nothing.
            if (from && saved) showAppToast(from, QStringLiteral("Struttura salvata"));
        }(createRef, ref));
    });
    create->setObjectName(QStringLiteral("galleryNewFacility"));
    auto* edit = new AppActionButton(QStringLiteral("Modifica struttura"), {});
    QPointer<AppActionButton> editRef(edit);
    edit->setOnPressed([editRef, ref] {
        platform::runDetached([](QPointer<AppActionButton> from, core::ProviderContainer* c) -> QCoro::Task<void> {
            std::optional<QJsonObject> first;
            // The service pointer is held for the whole block, which keeps the service alive while
            // the list is being read. Without a service, or with an empty list, no facility is
            // chosen and the editor still opens, with an empty optional.
            if (const std::shared_ptr<OwnerService> service = c->read(ownerServiceProvider)) {
                QCoro::Task<QList<QJsonObject>> read = service->getFacilitiesFlat();
                const QList<QJsonObject> all = co_await std::move(read);
                if (!all.isEmpty()) first = all.first();
            }
            // The page may have been closed during the read, and then there is no widget left to
            // open the editor on.
            if (!from) co_return;
            QCoro::Task<bool> shown = showFacilityEditor(from, *c, first);
            const bool saved = co_await std::move(shown);
            if (from && saved) showAppToast(from, QStringLiteral("Struttura salvata"));
        }(editRef, ref));
    });
    edit->setObjectName(QStringLiteral("galleryEditFacility"));
    col->addWidget(row({create, edit}));
    return box;
}

}  // namespace

// The container may be null; the gym editor section is then left out and the rest of the page is
// the same.
KitGallery::KitGallery(QWidget* parent, core::ProviderContainer* container) : QWidget(parent) {
    setObjectName(QStringLiteral("kitGallery"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Lets the page follow the width of the viewport, down to its minimum size, instead of staying
    // at its size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget();
    page->setAutoFillBackground(true);
    // The scrolled page paints its own background, so it needs the same palette as the gallery
    // around it.
    page->setPalette(pal);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(32, 24, 32, 32);
    col->setSpacing(14);

    col->addWidget(galleryHeading(QStringLiteral("Pulsanti"), page));
    // Samples meant to look active get a handler that does nothing, while the disabled one gets no
    // handler at all. The two icon buttons at the end of the row show the same pair.
    auto* busy = new AppActionButton(QStringLiteral("In corso"), [] {}, AppActionVariant::primary);
    busy->setBusy(true);
    auto* disabled = new AppActionButton(QStringLiteral("Disattivo"), {}, AppActionVariant::neutral);
    disabled->setObjectName(QStringLiteral("galleryDisabledButton"));
    col->addWidget(row({new AppActionButton(QStringLiteral("Salva"), [] {}, AppActionVariant::primary),
                        new AppActionButton(QStringLiteral("Annulla"), [] {}, AppActionVariant::neutral),
                        new AppActionButton(QStringLiteral("Elimina"), [] {}, AppActionVariant::danger), disabled, busy,
                        new AppActionIconButton(AppIcons::update, [] {}), new AppActionIconButton(AppIcons::update, {})}));

    col->addWidget(galleryHeading(QStringLiteral("Avvisi, dialoghi e menu"), page));
    auto* toast = new AppActionButton(QStringLiteral("Avviso"), [this] { showAppToast(this, QStringLiteral("Profilo aggiornato")); });
    auto* errorToast = new AppActionButton(QStringLiteral("Avviso d'errore"), [this] {
        showAppToast(this, QStringLiteral("Impossibile salvare"), ToastOptions::errorIf(true));
    });
    auto* confirm = new AppActionButton(QStringLiteral("Conferma"), [this] {
        // The task is dropped and the coroutine runs on by itself until the dialog closes; the
        // answer is ignored. The widget is a parameter so that it stays valid in the frame across
        // the wait.
        [](QWidget* w) -> QCoro::Task<void> {
            co_await showConfirmDialog(w, QStringLiteral("Eliminare la scheda?"), QStringLiteral("L'operazione non si può annullare."));
        }(this);
    });
    // Created without a handler and given one afterwards, because the handler needs the button's
    // own pointer as the menu's anchor.
    auto* menuAnchor = new AppActionButton(QStringLiteral("Menu"), {});
    menuAnchor->setOnPressed([menuAnchor] {
        QList<QPair<QVariant, QString>> choices{{QStringLiteral("edit"), QStringLiteral("Modifica")},
                                                {QStringLiteral("dup"), QStringLiteral("Duplica")}};
        AnchoredMenuOptions options;
        // Matches the value of the first choice, not its label.
        options.selected = QVariant(QStringLiteral("edit"));
        [](QWidget* a, QList<QPair<QVariant, QString>> c, AnchoredMenuOptions o) -> QCoro::Task<void> {
            co_await showAnchoredMenu(a, std::move(c), std::move(o));
        }(menuAnchor, choices, options);
    });
    auto* dropdown = new AppDropdown(QVariant(1),
                                     {{QVariant(1), QStringLiteral("Lunedì")}, {QVariant(2), QStringLiteral("Martedì")}},
                                     [](const QVariant&) {});
    dropdown->setObjectName(QStringLiteral("galleryDropdown"));
    col->addWidget(row({toast, errorToast, confirm, menuAnchor, dropdown}));

    col->addWidget(galleryHeading(QStringLiteral("Caricamento"), page));
    auto* veiled = new QLabel(QStringLiteral("Contenuto coperto"));
    // The label alone would be barely larger than its text; the minimum size gives the overlay an
    // area to cover.
    veiled->setMinimumSize(160, 60);
    col->addWidget(row({new AppLoader(nullptr, 48), new LoadingOverlay(veiled, true)}));
    col->addWidget(listItemSkeleton());

    col->addWidget(galleryHeading(QStringLiteral("Campi"), page));
    auto* search = new AppSearchField(QStringLiteral("Cerca esercizi"));
    search->setMinimumWidth(320);
    AppStopsSlider::Options stops;
    stops.labels = {QStringLiteral("Facile"), QStringLiteral("Medio"), QStringLiteral("Duro")};
    stops.selected = 1;
    stops.onChanged = [](int) {};
    auto* slider = new AppStopsSlider(stops);
    slider->setMinimumWidth(320);
    col->addWidget(row({search, slider}));

    col->addWidget(galleryHeading(QStringLiteral("Schede e immagini"), page));
    AppCard::Options accent;
    accent.accent = true;
    accent.padding = QMargins(16, 12, 16, 12);
    AppCard::Options plain;
    plain.padding = QMargins(16, 12, 16, 12);
    NetImageOptions image;
    image.blurhash = QStringLiteral("LEHV6nWB2yk8pyo0adR*.7kCMdnj");
    image.width = 96;
    image.height = 64;
    image.radius = 12;
    auto* picture = new NetImage(image);
    // Repeats the width and height given in the options; change both together.
    picture->setFixedSize(96, 64);
    col->addWidget(row({new AppCard(new QLabel(QStringLiteral("Scheda")), plain),
                        new AppCard(new QLabel(QStringLiteral("Scheda evidenziata")), accent), picture,
                        new IconsaxIcon(QStringLiteral("dumbbell"), 24, ClientColors::textPrimary()),
                        new IconsaxIcon(QStringLiteral("calendar"), 24, AppColors::primary())}));

    col->addWidget(galleryHeading(QStringLiteral("Offerte e appuntamenti"), page));
    // The picker keeps no value: the page stores the tapped target and sets it back.
    auto* picker = new OfferTargetPicker(QStringLiteral("plan"), {});
    picker->setObjectName(QStringLiteral("galleryOfferTargetPicker"));
    picker->setMaximumWidth(420);
    // The callback belongs to the picker it refers to, so it can be set only once the picker
    // exists, and it holds a guarded pointer.
    QPointer<OfferTargetPicker> pickerRef(picker);
    picker->setOnChanged([pickerRef](const QString& key) {
        if (pickerRef) pickerRef->setCurrent(key);
    });
    col->addWidget(picker);
    // The samples cover a titled offer with a fractional percentage, an untitled one with a fixed
    // amount, and the pack chip, which takes no data.
    col->addWidget(row({new RedeemedOfferBadge(QJsonObject{{"title", "Porta un amico"}, {"discount_type", "percent"}, {"discount_value", 12.5}}),
                        new RedeemedOfferBadge(QJsonObject{{"discount_type", "fixed"}, {"discount_value", 5}}), new PtPackChip()}));
    // Each entry exercises a different case. The first has a percentage offer: 25 percent off 40
    // leaves 30. The second has a fixed discount of 50 on a price of 40, where plain subtraction
    // would give -10, and a free-text session type. The third has no date, no session type and no
    // offer, and is paid from a pack.
    const QList<QJsonObject> pending{
        {{"client_name", "Giulia Rossi"}, {"date", "2026-03-12"}, {"time", "16:00"}, {"end_time", "17:00"},
         {"session_type", "personal_training"}, {"price", 40}, {"notes", "Vorrei lavorare sullo squat"},
         {"redeemed_offer", QJsonObject{{"title", "Personal -25%"}, {"discount_type", "percent"}, {"discount_value", 25}}}},
        {{"client_name", "Luca Moretti"}, {"date", "2026-03-13"}, {"time", "15:00"}, {"end_time", "16:00"},
         {"session_type", "Valutazione iniziale"}, {"price", 40},
         {"redeemed_offer", QJsonObject{{"title", "Prima valutazione gratuita"}, {"discount_type", "fixed"}, {"discount_value", 50}}}},
        {{"client_name", "Sara Conti"}, {"time", "11:30"}, {"end_time", "12:30"}, {"price", 45}, {"payment_method", "pt_pack"}},
    };
    auto* cards = new QWidget();
    auto* grid = new QGridLayout(cards);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    for (qsizetype i = 0; i < pending.size(); ++i) {
        auto* card = new PendingAppointmentCard(pending.at(i), [this] { showAppToast(this, QStringLiteral("Accettato")); },
                                                [this] { showAppToast(this, QStringLiteral("Rifiutato")); });
        // Three cards of 300 with two gaps of 12 need 924 pixels, and the page margins of 32 on
        // each side bring it to 988. A narrower viewport scrolls sideways.
        card->setMinimumWidth(300);
        // The index is the column, so all cards share one row, and top alignment keeps each at its
        // own height instead of stretching to the tallest.
        grid->addWidget(card, 0, int(i), Qt::AlignTop);
    }
    col->addWidget(cards);

    if (container) {
        col->addWidget(galleryHeading(QStringLiteral("Editor della palestra"), page));
        col->addWidget(galleryGymEditors(*container));
    }

    col->addWidget(galleryHeading(QStringLiteral("Preferenze di visualizzazione"), page));
    col->addWidget(new AccentColorPicker(galleryPrefs()));
    col->addWidget(new DateFormatPicker(galleryPrefs()));
    col->addWidget(new UiScalePicker(galleryPrefs()));
    col->addStretch();
    // Set after the page has its layout, as QScrollArea requires: a layout added later would leave
    // the page invisible. The scroll area takes ownership of the page.
    scroll->setWidget(page);
    outer->addWidget(scroll);
}

// Asks again at each call, so the answer is not cached here.
bool kitGalleryRouteEnabled() { return devToolsEnabled(); }

namespace {

// The flag exists only so that its initialiser runs during static initialisation, before any code
// asks the registry for the page. The factory returns a widget without a parent, which the caller
// must adopt. It passes on the address of the container, not of the arguments, so the container
// has to outlive the page.
const bool kitGalleryRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("KitGallery"), [](const PageArgs& args) -> QWidget* { return new KitGallery(nullptr, &args.container); });
    return true;
}();

}  // namespace
