// The page "Palestra" of the owner settings (the gym information card with
// the owner's gyms, a new gym and the deletion of a gym identity) and the
// rows of the page "Account".

#include "screens/owner/settings/owner_settings_content.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/gym_providers.h"
#include "providers/intent_providers.h"
#include "providers/owner_data_providers.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "providers/trainer_data_providers.h"
#include "screens/owner/owner_profile_screen.h"
#include "screens/owner/settings/owner_settings_rules.h"
#include "services/api_client.h"
#include "services/gym_image_upload.h"
#include "services/image_cache.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "utils/image_urls.h"
#include "widgets/account/account_deletion.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_routes.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/gym/delete_gym_dialog.h"
#include "widgets/file_pickers.h"
#include "widgets/form_field.h"
#include "widgets/gym/gym_hours_editor.h"
#include "widgets/gym/gym_profile_editor_dialog.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/tinted_box.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {

// Replaces the alpha of the colour rather than multiplying it, so a colour that was already half
// transparent also ends at exactly the given value. The colour comes in by value, so the caller's
// copy stays as it was. With 0.1 the active gym row gets a faint fill, with 0.5 its stronger
// border.
QColor gymTint(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// An editing dialog whose save runs while it is open: closed after a
// successful save; a failure says why in a toast and keeps the input.
QCoro::Task<bool> runEditDialog(QWidget* context, QString title, QWidget* content, QString saveName,
                                std::function<QCoro::Task<void>()> save) {
    // The flag is shared and made outside the builder, so it belongs to the whole dialog: buttons
    // built by a second run of the builder would still see a save that is in progress. The
    // parameters of this coroutine are values because its frame outlives the caller's expression.
    auto busy = std::make_shared<bool>(false);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [save, busy, saveName](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); }, AppActionVariant::neutral);
        // Both object names derive from saveName: "gymNameSave" names the save button and
        // "gymNameSaveCancel" the cancel button. Anything that looks the buttons up by name
        // depends on this pair.
        cancel->setObjectName(saveName + QStringLiteral("Cancel"));
        auto* ok = new AppActionButton(QStringLiteral("Salva"), {}, AppActionVariant::primary);
        ok->setObjectName(saveName);
        // The handler needs a pointer to its own button, which exists only after construction, so
        // the button is made with an empty handler that is set below. The guarded pointer becomes
        // null when the dialog deletes the button.
        QPointer<AppActionButton> held(ok);
        ok->setOnPressed([save, busy, route, held] {
            // A second press while a request runs is dropped here, so one dialog doesn't send the
            // same change twice at the same time. After a failure the flag is false again and the
            // user can retry with the input still in the fields.
            if (*busy) return;
            *busy = true;
            // The lambda captures nothing and takes what it needs as parameters. Parameters are
            // copied into the coroutine frame, whereas captures would live in the temporary
            // closure, which is gone after the first suspension. The copy of save in the frame
            // matters too: the callers pass capturing coroutines, whose captures must stay alive
            // until they finish.
            platform::runDetached([](std::function<QCoro::Task<void>()> save, std::shared_ptr<bool> busy, DialogRoute<bool> route,
                                     QPointer<AppActionButton> held) -> QCoro::Task<void> {
                std::optional<QString> failure;
                // The error text is stored rather than shown in the handler, so success and
                // failure both pass through the same steps afterwards: reset the flag, check that
                // the dialog still exists, then show a toast or close.
                try {
                    QCoro::Task<void> sent = save();
                    co_await std::move(sent);
                } catch (...) {
                    failure = apiErrorText(std::current_exception());
                }
                *busy = false;
                // The button stands for the dialog here. Once it is gone there is no widget to
                // attach a toast to and no route left to close, so the result of the request is
                // dropped.
                if (!held) co_return;  // the dialog went away meanwhile
                if (failure) {
                    showAppToast(held, QStringLiteral("Errore: ") + *failure, ToastOptions::errorIf(true));
                    co_return;
                }
                // Closing with true is what makes runEditDialog report a save. This comes after
                // the awaited request, so callers change their own fields only once the request
                // has succeeded.
                route.pop(true);
            }(save, busy, route, held));
        });
        return QList<QWidget*>{cancel, ok};
    };
    QCoro::Task<std::optional<bool>> shown = showAppDialog<bool>(context, title, content, std::move(options));
    // A dialog dismissed with the cancel button gives no value, which counts as false. Callers
    // therefore need just one test for "not saved".
    const std::optional<bool> done = co_await std::move(shown);
    co_return done.value_or(false);
}

// Gives the field the keyboard focus on the next turn of the event loop, since the callers use
// this before the dialog around the field has been built. The field is also the timer's context
// object, so destroying it first cancels the call. The same pointer is returned for chaining.
QWidget* focusSoon(QWidget* field) {
    QPointer<QWidget> held(field);
    QTimer::singleShot(0, field, [held] {
        if (held) held->setFocus();
    });
    return field;
}

}  // namespace

// --- the gym information card ------------------------------------------------------------------

QWidget* OwnerSettingsContent::_iconBtn(const QString& name, std::function<void()> onTap) {
    // The pencil button that sits beside the value boxes of the card. The icon is white in both
    // themes, so the light theme needs the near-black fill behind it, while the dark theme uses a
    // translucent foreground tone.
    auto* button = new KitTapRow(std::move(onTap));
    button->setObjectName(name);
    button->setLook(ClientColors::isLight() ? QColor(0x14, 0x14, 0x14) : ClientColors::fg(0.12), Qt::transparent, 8);
    button->setFixedSize(px(34), px(34));
    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(0, 0, 0, 0);
    auto* icon = new AppGlyphIcon(NavIcons::pencil, 14, QColor(Qt::white));
    // Without this the icon would receive the click itself. Letting mouse events through makes the
    // whole square act as one button.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(icon, 0, Qt::AlignCenter);
    return button;
}

// A neutral text button for the card. An empty onTap is passed on unchanged, which is how the logo
// row takes away the action while an upload runs.
QWidget* OwnerSettingsContent::_actionBtn(const QString& name, const QString& label, std::function<void()> onTap) {
    auto* button = new AppActionButton(label, std::move(onTap), AppActionVariant::neutral);
    button->setObjectName(name);
    return button;
}

// Shows a value in a read-only box; the editing happens in the dialogs further down. The
// placeholder flag affects the colour alone, so the caller must pass the replacement text as well.
// The inner label has the same object name in all these boxes, so find the box by its own name
// first.
QWidget* OwnerSettingsContent::gymValueBox(const QString& name, const QString& text, bool placeholder, int fontPt, int lines) {
    auto* box = new TintedBox({.fill = ClientColors::fg(0.04), .border = ClientColors::fg(0.08), .borderWidth = 0.5, .radius = 10});
    box->setObjectName(name);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(px(12), px(9), px(12), px(9));
    QLabel* label = ui::text(text, ui::TextStyle::of(fontPt, 500, placeholder ? ClientColors::textTertiary() : ClientColors::textPrimary()));
    label->setObjectName(QStringLiteral("gymValue"));
    label->setWordWrap(lines > 1);
    // Wrapped text is limited to the given number of lines so a long message can't stretch the
    // card. With two lines and a line spacing of 18 the limit is 36 plus px(2), the small extra
    // leaving room for the lowest strokes.
    if (lines > 1) label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + px(2));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(label, 1);
    return box;
}

// Returns null for an owner with no gym or a single one, as there is nothing to choose between;
// the card then leaves the block out. With two or more gyms it builds a row for each and marks the
// one whose id equals the active gym id. With no active id, no row is marked.
QWidget* OwnerSettingsContent::gymListRows() {
    const QList<GymInfo> gyms = m_container.read(ownerGymsProvider);
    if (gyms.size() < 2) return nullptr;
    const std::optional<QString> active = m_container.read(activeGymIdProvider);
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("ownerGymList"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    column->addWidget(_fieldLabel(QStringLiteral("Seleziona Palestra")));
    QPointer<OwnerSettingsContent> self(this);
    for (const GymInfo& gym : gyms) {
        const bool current = active && *active == gym.id;
        // The gym is captured by value, although the loop variable is a reference. The tap comes
        // long after the list read above has been destroyed.
        auto* row = new KitTapRow([self, gym] {
            if (self) self->_activateGym(gym);
        });
        row->setObjectName(QStringLiteral("ownerGymRow"));
        row->setProperty("gymId", gym.id);
        row->setProperty("active", current);
        row->setLook(current ? gymTint(AppColors::primary(), 0.1) : ClientColors::fg(0.03),
                     current ? gymTint(AppColors::primary(), 0.5) : ClientColors::fg(0.08), 10);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(px(10), px(8), px(12), px(8));
        line->setSpacing(px(10));
        auto* badge = new TintedBox({.fill = gymTint(AppColors::primary(), 0.18), .border = Qt::transparent, .radius = 8});
        badge->setFixedSize(px(32), px(32));
        auto* b = new QHBoxLayout(badge);
        b->setContentsMargins(0, 0, 0, 0);
        // The badge letter comes from the trimmed name: "  fit club" gives "F", and a blank name
        // gives "G" so the badge isn't empty.
        const QString initial = gym.name.trimmed().isEmpty() ? QStringLiteral("G") : gym.name.trimmed().left(1).toUpper();
        b->addWidget(ui::text(initial, ui::TextStyle::of(14, 800, AppColors::primary())), 0, Qt::AlignCenter);
        line->addWidget(badge);
        line->addWidget(ui::text(gym.name, ui::TextStyle::of(14, current ? 700 : 500, ClientColors::textPrimary())), 1);
        if (current) {
            auto* check = new AppGlyphIcon(AppIcons::tickCircle, 18, AppColors::primary());
            check->setObjectName(QStringLiteral("ownerGymActive"));
            line->addWidget(check);
        } else {
            line->addWidget(ui::text(QStringLiteral("Seleziona"), ui::TextStyle::of(11.5, 500, ClientColors::textTertiary())));
        }
        // This has to follow the last addWidget of the row. The search is recursive and covers the
        // widgets that exist at this moment, including the letter inside the badge; one added
        // later would swallow taps meant for the row.
        for (QWidget* w : row->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(row);
    }
    return box;
}

// Returns null unless the signed-in user is a gym identity, so the card shows no deletion for the
// main account. _deleteCurrentGym makes the same test again when it starts, because the session
// may have changed since the card was built.
QWidget* OwnerSettingsContent::gymDeleteSection() {
    const AuthState auth = m_container.read(authProvider);
    if (!auth.user || !auth.user->isGymIdentity()) return nullptr;
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("ownerGymDeleteSection"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    column->addWidget(ui::hairline());
    auto* line = new QHBoxLayout();
    line->setSpacing(px(12));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(ui::text(QStringLiteral("Elimina palestra"), ui::TextStyle::of(13.5, 700, ClientColors::danger())));
    QLabel* sub = ui::text(QStringLiteral("Chiude abbonamenti e codice, scollega i clienti, rimuove lo staff. Prima di confermare vedi i numeri."),
                           ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    sub->setWordWrap(true);
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    QPointer<OwnerSettingsContent> self(this);
    // One deletion flow at a time: the button rests while one runs.
    auto* remove = new AppActionButton(QStringLiteral("Elimina"), m_deletingGym ? std::function<void()>() : std::function<void()>([self] {
        if (self) platform::runDetached(self->_deleteCurrentGym());
    }), AppActionVariant::danger);
    remove->setObjectName(QStringLiteral("ownerGymDelete"));
    // The look and the missing handler both follow m_deletingGym as it was at build time. The
    // deletion flow must therefore call rebuild() after changing the flag, or the button would
    // keep its old state.
    remove->setBusy(m_deletingGym);
    line->addWidget(remove, 0, Qt::AlignVCenter);
    column->addLayout(line);
    return box;
}

// Builds the whole card from the current field values. Nothing in it updates itself: the dialogs
// change a field and then call rebuild(). The handlers hold a guarded pointer because a queued or
// late call may find the page gone.
QWidget* OwnerSettingsContent::_buildGymInfoCard() {
    QPointer<OwnerSettingsContent> self(this);
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));

    auto* header = new QHBoxLayout();
    header->addWidget(_sectionTitle(QStringLiteral("Palestra")), 1);
    auto* add = new AppActionButton(QStringLiteral("Aggiungi"), [self] {
        if (self) platform::runDetached(self->_showCreateGymDialog());
    }, AppActionVariant::primary);
    add->setObjectName(QStringLiteral("ownerGymAdd"));
    add->setIcon(AppIcons::add);
    header->addWidget(add);
    column->addLayout(header);

    // Both optional blocks, this one and the deletion section at the end, signal "nothing to show"
    // with null, and a null widget must not reach the layout.
    if (QWidget* gyms = gymListRows()) column->addWidget(gyms);

    // Adds a captioned row to the card and returns its vertical layout, so that a caller can
    // append a hint under the value. An empty anchor leaves the row without an object name, and a
    // null trailing widget lets the box take the full width. The lambda captures locals by
    // reference and must not be stored in a handler.
    auto valueRow = [&](const QString& caption, const QString& anchor, QWidget* box, QWidget* trailing) {
        auto* holder = new QWidget();
        if (!anchor.isEmpty()) holder->setObjectName(anchor);
        auto* v = new QVBoxLayout(holder);
        v->setContentsMargins(0, px(4), 0, 0);
        v->setSpacing(0);
        v->addWidget(_fieldLabel(caption));
        auto* line = new QHBoxLayout();
        line->setSpacing(px(8));
        line->addWidget(box, 1);
        if (trailing) line->addWidget(trailing, 0, Qt::AlignVCenter);
        v->addLayout(line);
        column->addWidget(holder);
        return v;
    };
    auto hint = [](const QString& text, const QColor& color) {
        QLabel* l = ui::text(text, ui::TextStyle::of(11.5, 500, color));
        l->setWordWrap(true);
        return l;
    };

    // The placeholder flag is taken from the field, not from the shown text. An empty name is
    // drawn as a dash in the paler colour, and the edit dialog still starts from the empty field
    // rather than from the dash.
    valueRow(QStringLiteral("Nome Palestra"), QStringLiteral("ownerSettingsGymName"),
             gymValueBox(QStringLiteral("gymNameValue"), _gymName.isEmpty() ? QStringLiteral("—") : _gymName, _gymName.isEmpty(), 14, 1),
             _iconBtn(QStringLiteral("gymNameEdit"), [self] {
                 if (self) platform::runDetached(self->_showGymNameModal());
             }));
    QVBoxLayout* address = valueRow(QStringLiteral("Indirizzo"), QString(),
                                    gymValueBox(QStringLiteral("gymAddressValue"), _gymAddress.isEmpty() ? QStringLiteral("Non impostato") : _gymAddress,
                                                _gymAddress.isEmpty(), 14, 1),
                                    _iconBtn(QStringLiteral("gymAddressEdit"), [self] {
                                        if (self) platform::runDetached(self->_showAddressModal());
                                    }));
    // The hint depends on the stored address being empty, so saving an address removes it at the
    // next rebuild and saving a blank one brings it back.
    if (_gymAddress.isEmpty()) {
        QLabel* amber = hint(QStringLiteral("Aggiungi l'indirizzo per comparire nella ricerca"), QColor(0xF5, 0x9E, 0x0B));
        amber->setObjectName(QStringLiteral("gymAddressHint"));
        address->addSpacing(px(4));
        address->addWidget(amber);
    }

    {
        auto* holder = new QWidget();
        holder->setObjectName(QStringLiteral("ownerSettingsGymLogo"));
        auto* v = new QVBoxLayout(holder);
        v->setContentsMargins(0, px(4), 0, 0);
        v->setSpacing(0);
        v->addWidget(_fieldLabel(QStringLiteral("Logo Palestra")));
        auto* line = new QHBoxLayout();
        line->setSpacing(px(12));
        auto* frame = new TintedBox({.fill = ClientColors::fg(0.06), .border = ClientColors::fg(0.08), .borderWidth = 0.5, .radius = 12});
        frame->setFixedSize(px(56), px(56));
        auto* f = new QVBoxLayout(frame);
        f->setContentsMargins(0, 0, 0, 0);
        // Makes a new widget at each call. The image below takes two of them, and a Qt widget can
        // have just one parent, so a single shared instance would not do.
        auto placeholder = [] {
            auto* holder = new QWidget();
            auto* centre = new QHBoxLayout(holder);
            centre->setContentsMargins(0, 0, 0, 0);
            centre->addWidget(new AppGlyphIcon(AppIcons::gallery, 22, ClientColors::textTertiary()), 0, Qt::AlignCenter);
            return holder;
        };
        // A logo that is absent and one that is an empty string are treated alike: the gallery
        // glyph is shown, the text says there is no logo, and the button offers to upload rather
        // than to change.
        if (_gymLogo && !_gymLogo->isEmpty()) {
            NetImageOptions o;
            o.url = resolveImageUrl(_gymLogo);
            o.width = 56;
            o.height = 56;
            o.radius = 12;
            auto* image = new NetImage(o, frame, placeholder(), placeholder());
            image->setObjectName(QStringLiteral("gymLogoImage"));
            f->addWidget(image);
        } else {
            f->addWidget(placeholder());
        }
        line->addWidget(frame);
        const bool hasLogo = _gymLogo && !_gymLogo->isEmpty();
        QLabel* state = ui::text(hasLogo ? QStringLiteral("Logo impostato") : QStringLiteral("Nessun logo"),
                                 ui::TextStyle::of(13, 500, hasLogo ? ClientColors::textPrimary() : ClientColors::textTertiary()));
        state->setObjectName(QStringLiteral("gymLogoState"));
        line->addWidget(state, 1);
        // The upload state wins over the logo state in the label: "..." while a request runs,
        // otherwise "Cambia" with a logo and "Carica" without one. The handler is empty during the
        // upload, and _pickAndUploadGymLogo also refuses a second run itself.
        line->addWidget(_actionBtn(QStringLiteral("gymLogoUpload"),
                                   _uploadingLogo ? QStringLiteral("...") : hasLogo ? QStringLiteral("Cambia") : QStringLiteral("Carica"),
                                   _uploadingLogo ? std::function<void()>() : std::function<void()>([self] {
                                       if (self) platform::runDetached(self->_pickAndUploadGymLogo());
                                   })));
        v->addLayout(line);
        column->addWidget(holder);
    }

    valueRow(QStringLiteral("Messaggio di Benvenuto"), QStringLiteral("ownerSettingsWelcome"),
             gymValueBox(QStringLiteral("gymWelcomeValue"), _welcomeMessage.isEmpty() ? QStringLiteral("Non impostato") : _welcomeMessage,
                         _welcomeMessage.isEmpty(), 13, 2),
             _iconBtn(QStringLiteral("gymWelcomeEdit"), [self] {
                 if (self) platform::runDetached(self->_showWelcomeMessageModal());
             }));

    {
        // For the hours the value box is tappable as well as the pencil, and both open the same
        // editor.
        auto* tap = new KitTapRow([self] {
            if (self) platform::runDetached(self->_showOpeningHoursModal());
        });
        tap->setObjectName(QStringLiteral("gymHoursValueTap"));
        tap->setLook(Qt::transparent, Qt::transparent, 10);
        auto* t = new QVBoxLayout(tap);
        t->setContentsMargins(0, 0, 0, 0);
        QWidget* box = gymValueBox(QStringLiteral("gymHoursValue"), gym_profile_editor::hoursSummaryText(_openingHours), !_openingHours, 13, 2);
        // The attribute covers the box and its children, so a click on the text falls through to
        // the tap row that holds the handler.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        t->addWidget(box);
        QVBoxLayout* hours = valueRow(QStringLiteral("Orari di Apertura"), QString(), tap, _iconBtn(QStringLiteral("gymHoursEdit"), [self] {
                                          if (self) platform::runDetached(self->_showOpeningHoursModal());
                                      }));
        // The test is whether a week is set at all, not what it contains. Once the editor has
        // returned a week, the hint and the placeholder colour both go.
        if (!_openingHours) {
            QLabel* h = hint(QStringLiteral("Imposta gli orari per mostrarli sul profilo e nell'agenda prenotazioni"), ClientColors::textTertiary());
            h->setObjectName(QStringLiteral("gymHoursHint"));
            hours->addSpacing(px(4));
            hours->addWidget(h);
        }
    }

    {
        auto* box = new TintedBox({.fill = ClientColors::fg(0.04), .border = ClientColors::fg(0.08), .borderWidth = 0.5, .radius = 10});
        box->setObjectName(QStringLiteral("gymCodeValue"));
        auto* b = new QHBoxLayout(box);
        b->setContentsMargins(px(12), px(8), px(12), px(8));
        ui::TextStyle mono = ui::TextStyle::of(15, 900, AppColors::primary());
        mono.letterSpacing = 1.5;
        QLabel* code = ui::text(_gymCode.isEmpty() ? QStringLiteral("------") : _gymCode, mono);
        // Starts from the label's own font and replaces only the family, so the size and weight
        // from the style are kept while the characters of the code get equal widths.
        QFont font = code->font();
        font.setFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
        code->setFont(font);
        code->setObjectName(QStringLiteral("gymCode"));
        b->addWidget(code, 1);
        const QString text = _gymCode;
        QVBoxLayout* codeRow = valueRow(QStringLiteral("Codice Palestra"), QString(), box,
                                        _actionBtn(QStringLiteral("gymCodeCopy"), QStringLiteral("Copia"), [self, text] {
                                            if (QClipboard* clip = QApplication::clipboard()) clip->setText(text);
                                            if (self) showAppToast(self, QStringLiteral("Codice copiato!"));
                                        }));
        codeRow->addSpacing(px(4));
        codeRow->addWidget(hint(QStringLiteral("Condividi con trainer e clienti"), ClientColors::textTertiary()));
    }

    if (QWidget* removal = gymDeleteSection()) column->addWidget(removal);
    return _settingsCard(content, QStringLiteral("gymInfoCard"));
}

// --- the dialogs -------------------------------------------------------------------------------

QCoro::Task<void> OwnerSettingsContent::_showGymNameModal() {
    // Taken before the first suspension. While the dialog is open the page can be closed, and
    // after the await the coroutine may touch members only once this pointer has been tested.
    QPointer<OwnerSettingsContent> self(this);
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    QLineEdit* name = formField(QStringLiteral("Nuovo nome palestra"), _gymName);
    name->setObjectName(QStringLiteral("gymNameField"));
    QLineEdit* password = formField(QStringLiteral("Conferma con password"));
    password->setObjectName(QStringLiteral("gymNamePassword"));
    password->setEchoMode(QLineEdit::Password);
    column->addWidget(name);
    column->addWidget(password);
    // The dialog holds the fields, and they can disappear before or during a save. The guarded
    // pointers turn that into a null test in place of a dangling pointer.
    QPointer<QLineEdit> nameP(name);
    QPointer<QLineEdit> passwordP(password);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    // Carries the submitted name from the save step to the code after the dialog, when the field
    // may no longer exist. A retry overwrites it, so after a successful save it holds the text
    // that was sent last.
    auto typed = std::make_shared<QString>();
    // The name and the password exactly as typed.
    std::function<QCoro::Task<void>()> save = [service, nameP, passwordP, typed]() -> QCoro::Task<void> {
        const QString n = nameP ? nameP->text() : QString();
        const QString p = passwordP ? passwordP->text() : QString();
        *typed = n;
        QCoro::Task<void> sent = service->updateGymName(n, p);
        co_await std::move(sent);
    };
    QCoro::Task<bool> shown = runEditDialog(this, QStringLiteral("Modifica Nome Palestra"), body, QStringLiteral("gymNameSave"), save);
    const bool saved = co_await std::move(shown);
    // Covers three outcomes with one exit: the page is gone, the dialog was cancelled, or it was
    // dismissed. The displayed name changes only when the service accepted the name and password.
    if (!self || !saved) co_return;
    self->_gymName = *typed;
    self->_bundleChanged();
    self->rebuild();
    self->_refreshActiveSheet();
}

// Edits the address. It is trimmed, so " Via Roma 1 " is sent and displayed as "Via Roma 1". An
// empty result is not refused: it is sent as an empty string, and the card then shows "Non
// impostato" with the search hint.
QCoro::Task<void> OwnerSettingsContent::_showAddressModal() {
    QPointer<OwnerSettingsContent> self(this);
    QLineEdit* field = formField(QStringLiteral("Via Roma 1, Milano"), _gymAddress);
    field->setObjectName(QStringLiteral("gymAddressField"));
    field->setInputMethodHints(Qt::ImhNoAutoUppercase);
    focusSoon(field);
    QPointer<QLineEdit> held(field);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    auto trimmed = std::make_shared<QString>();
    std::function<QCoro::Task<void>()> save = [service, held, trimmed]() -> QCoro::Task<void> {
        *trimmed = held ? held->text().trimmed() : QString();
        QCoro::Task<void> sent = service->updateGymSettings(QJsonObject{{QStringLiteral("gym_address"), *trimmed}});
        co_await std::move(sent);
    };
    QCoro::Task<bool> shown = runEditDialog(this, QStringLiteral("Indirizzo Palestra"), field, QStringLiteral("gymAddressSave"), save);
    const bool saved = co_await std::move(shown);
    if (!self || !saved) co_return;
    self->_gymAddress = *trimmed;
    self->rebuild();
    self->_bundleChanged();
    showAppToast(self, QStringLiteral("Indirizzo salvato!"));
}

// Edits the welcome text. The markers {client_name} and {gym_name} are sent and stored literally;
// nothing here replaces them, so the card shows them as typed. Outer blank space and line breaks
// are trimmed, while those inside the message stay.
QCoro::Task<void> OwnerSettingsContent::_showWelcomeMessageModal() {
    QPointer<OwnerSettingsContent> self(this);
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    QLabel* help = ui::text(QStringLiteral("Inviato ai nuovi clienti dopo l'iscrizione. Puoi usare {client_name} e {gym_name}."),
                            ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    help->setWordWrap(true);
    column->addWidget(help);
    QPlainTextEdit* field = formTextArea(QStringLiteral("Ciao {client_name}, benvenuto in {gym_name}!"), _welcomeMessage, 4);
    field->setObjectName(QStringLiteral("gymWelcomeField"));
    column->addWidget(field);
    focusSoon(field);
    QPointer<QPlainTextEdit> held(field);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    auto trimmed = std::make_shared<QString>();
    std::function<QCoro::Task<void>()> save = [service, held, trimmed]() -> QCoro::Task<void> {
        *trimmed = held ? held->toPlainText().trimmed() : QString();
        QCoro::Task<void> sent = service->updateGymSettings(QJsonObject{{QStringLiteral("welcome_message_template"), *trimmed}});
        co_await std::move(sent);
    };
    QCoro::Task<bool> shown = runEditDialog(this, QStringLiteral("Messaggio di Benvenuto"), body, QStringLiteral("gymWelcomeSave"), save);
    const bool saved = co_await std::move(shown);
    if (!self || !saved) co_return;
    self->_welcomeMessage = *trimmed;
    // The field is assigned before this call because the rebuilt card reads it. The same order
    // holds in the other dialogs: a rebuild that came first would draw the old value again.
    self->rebuild();
    self->_refreshActiveSheet();
    self->_bundleChanged();
    showAppToast(self, QStringLiteral("Messaggio salvato!"));
}

QCoro::Task<void> OwnerSettingsContent::_showOpeningHoursModal() {
    QPointer<OwnerSettingsContent> self(this);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    // Unlike the text dialogs, the hours editor runs the save itself through this callback. The
    // week arrives by value, and all its days go out as one JSON array in a single request, so
    // there is no partial update of one day.
    GymHoursSave save = [service](GymWeek week) -> QCoro::Task<void> {
        QJsonArray days;
        for (const GymDayHours& d : week) days.append(d.toJson());
        QCoro::Task<void> sent = service->updateGymSettings(QJsonObject{{QStringLiteral("opening_hours"), days}});
        co_await std::move(sent);
    };
    QCoro::Task<std::optional<GymWeek>> shown = showGymHoursEditor(this, _openingHours, save);
    const std::optional<GymWeek> saved = co_await std::move(shown);
    // An empty result means the editor closed without a saved week. The stored hours are then left
    // alone and none of the refreshes below run.
    if (!self || !saved) co_return;
    self->_openingHours = *saved;
    self->rebuild();
    self->_refreshActiveSheet();
    // Course calendars and an open gym page read the hours again.
    self->m_container.invalidate(trainerCorsiBundleProvider);
    // The number itself carries no meaning; going from 3 to 4 simply makes the value differ, so
    // that whatever watches this provider reacts. The update must change the value, since setting
    // the same one would give watchers nothing to notice.
    self->m_container.notifier(gymProfileRevisionProvider).update([](int v) { return v + 1; });
    self->_bundleChanged();
    showAppToast(self, QStringLiteral("Orari salvati!"));
}

QCoro::Task<void> OwnerSettingsContent::_pickAndUploadGymLogo() {
    // The flag is set only after the file has been chosen and checked, so cancelling the picker
    // leaves nothing to undo. This test stops a second upload while one is waiting for its reply.
    if (_uploadingLogo) co_return;
    QPointer<OwnerSettingsContent> self(this);
    const std::optional<PickedFile> picked =
        pickAnyFile(QStringLiteral("Logo Palestra"), gym_image_upload::kMaxBytes, QStringLiteral("Immagini (*.jpg *.jpeg *.png *.webp)"),
                    {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp")});
    if (!self || !picked) co_return;
    // Tested before the empty check below, so that a file over the limit gets its message even if
    // the picker returned it without bytes. An empty file within the limit ends the flow silently.
    if (picked->tooLarge) {
        showAppToast(self, QStringLiteral("Errore: L'immagine supera i 10 MB"), ToastOptions::errorIf(true));
        co_return;
    }
    if (picked->bytes.isEmpty()) co_return;
    // Refused before any request: too big or not a picture.
    if (const std::optional<QString> refusal = gymImageRefusal(picked->bytes)) {
        showAppToast(self, QStringLiteral("Errore: ") + *refusal, ToastOptions::errorIf(true));
        co_return;
    }
    // Set and drawn before the request, so the button already shows "..." and has no handler when
    // the coroutine suspends. After the reply the flag is cleared ahead of the failure test, which
    // lets both outcomes give the button back.
    _uploadingLogo = true;
    rebuild();
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    // The request carries one of the owner's own gyms.
    const AuthState auth = m_container.read(authProvider);
    QSet<QString> mine;
    if (auth.user)
        for (const GymInfo& g : auth.user->gyms) mine.insert(g.id);
    const std::optional<QString> activeNow = api ? api->activeGymId() : std::nullopt;
    // Applies when no gym is active or the active one isn't in the user's list. With gyms B and C
    // and an active id A, the default gym takes over. The API client and the provider are both set
    // so that requests and screens agree on the gym. Without a default, neither is changed.
    if (!activeNow || !mine.contains(*activeNow)) {
        if (const std::optional<QString> fallback = m_container.read(defaultGymIdProvider)) {
            if (api) api->setActiveGymId(fallback);
            m_container.notifier(activeGymIdProvider).set(fallback);
        }
    }
    std::optional<QString> failure;
    QJsonObject reply;
    try {
        // Thrown inside the try on purpose: a missing client then follows the same route as a
        // failed request, with the flag cleared and the reason shown in a toast.
        if (!api) throw std::runtime_error("nessuna sessione");
        QCoro::Task<QJsonObject> sent = uploadGymImage(*api, QStringLiteral("/api/owner/gym-logo"), picked->bytes, picked->name);
        reply = co_await std::move(sent);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    self->_uploadingLogo = false;
    if (failure) {
        self->rebuild();
        showAppToast(self, QStringLiteral("Errore: ") + *failure, ToastOptions::errorIf(true));
        co_return;
    }
    // Must run before _gymLogo is replaced, because it needs the old address. If the new picture
    // is served under the same address, a cached copy would keep the old logo on screen.
    if (const std::optional<QString> old = resolveImageUrl(self->_gymLogo)) ImageCache::instance().evict(*old);
    const QJsonValue logo = reply.value(QStringLiteral("gym_logo"));
    // A reply without a text value keeps the previous logo address. Its cached image has just been
    // dropped, so the next display has to load the picture again.
    if (logo.isString()) self->_gymLogo = logo.toString();
    self->rebuild();
    self->_bundleChanged();
    showAppToast(self, QStringLiteral("Logo aggiornato!"));
    // Makes the settings bundle load anew, since it was read before the upload. The card doesn't
    // wait for this: it has already been rebuilt from the address in the reply.
    self->m_container.invalidate(ownerSettingsBundleProvider);
}

// --- the owner's gyms --------------------------------------------------------------------------

void OwnerSettingsContent::_activateGym(const GymInfo& gym) {
    // The method doesn't switch the session itself; it leaves the chosen gym in this provider and
    // goes to the loading route. The value is set first so that it is in place when that route
    // opens.
    m_container.notifier(pendingGymSwitchProvider).set(std::optional<GymInfo>(gym));
    if (core::Navigator* root = rootNavigator())
        if (core::Router* router = root->router()) router->go(QStringLiteral("/loading"));
}

// Asks for a name, creates the gym and moves to it. Here the dialog closes before the request is
// sent, unlike the edit dialogs, so a failure appears as a toast on the page and the name has to
// be typed again.
QCoro::Task<void> OwnerSettingsContent::_showCreateGymDialog() {
    QPointer<OwnerSettingsContent> self(this);
    QLineEdit* field = formField(QStringLiteral("Nome della nuova palestra"));
    field->setObjectName(QStringLiteral("newGymName"));
    focusSoon(field);
    QPointer<QLineEdit> held(field);
    AppDialogOptions<QString> options;
    options.actionsBuilder = [held](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("newGymCancel"));
        auto* create = new AppActionButton(QStringLiteral("Crea"), [route, held] {
            const QString name = held ? held->text().trimmed() : QString();
            if (name.isEmpty()) return;  // stays open, nothing said
            route.pop(name);
        }, AppActionVariant::primary);
        create->setObjectName(QStringLiteral("newGymCreate"));
        return QList<QWidget*>{cancel, create};
    };
    QCoro::Task<std::optional<QString>> shown = showAppDialog<QString>(this, QStringLiteral("Nuova Palestra"), field, std::move(options));
    const std::optional<QString> name = co_await std::move(shown);
    // The name is already trimmed and not empty at this point, because the create button refuses
    // anything else. Cancelling gives no name and ends here without a request.
    if (!self || !name) co_return;
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    core::ProviderContainer& c = m_container;
    try {
        QCoro::Task<QJsonObject> created = service->createGym(*name);
        const QJsonObject reply = co_await std::move(created);
        GymInfo gym;
        const QJsonValue id = reply.value(QStringLiteral("id"));
        // Missing and null are handled alike for the id and the name. The id becomes an empty
        // string, while the name falls back to what was typed: a reply without a name for "Fit
        // Roma" still gives a gym called "Fit Roma".
        gym.id = id.isUndefined() || id.isNull() ? QString() : json::textOf(id);
        const QJsonValue n = reply.value(QStringLiteral("name"));
        gym.name = n.isUndefined() || n.isNull() ? *name : json::textOf(n);
        const QJsonValue logo = reply.value(QStringLiteral("logo"));
        if (logo.isString()) gym.logo = logo.toString();
        // The list of gyms is refreshed before the switch, so the new gym can be in the user's
        // list by the time the loading route deals with it.
        QCoro::Task<void> refreshed = c.notifier(authProvider).refreshGyms();
        co_await std::move(refreshed);
        // The page is tested again after the second await. If it was closed meanwhile, the gym
        // stays created but the user isn't pulled away to the loading screen.
        if (!self) co_return;
        self->_activateGym(gym);
    } catch (...) {
        // Logged before the page is tested, so a failure leaves a trace even when nobody is left
        // to see the toast.
        core::logLine(QStringLiteral("[createGym] failed: ") + apiErrorText(std::current_exception()));
        if (self) showAppToast(self, QStringLiteral("Errore: ") + apiErrorText(std::current_exception()), ToastOptions::errorIf(true));
    }
}

// Runs the deletion in fixed stages: load the preview, ask for confirmation, delete, then move the
// session elsewhere. Closing the page during the first two stages stops the flow before anything
// is deleted.
QCoro::Task<void> OwnerSettingsContent::_deleteCurrentGym() {
    if (m_deletingGym) co_return;
    const AuthState auth = m_container.read(authProvider);
    if (!auth.user || !auth.user->isGymIdentity()) co_return;
    // A copy, because the session can change during the awaits. The preview and the deletion must
    // refer to the same gym id, the one that was current when the button was pressed.
    const User user = *auth.user;
    QPointer<OwnerSettingsContent> self(this);
    const QList<GymInfo> gyms = m_container.read(ownerGymsProvider);
    QString name = QStringLiteral("questa palestra");
    // The main gym is the one whose id equals the user's accountId. With user id "g2", accountId
    // "a1" and the gyms a1 "Centro" and g2 "Nord", the dialog names "Nord" and the session later
    // moves to "Centro". It is looked up now, before the deletion can change the list.
    std::optional<GymInfo> mainGym;
    for (const GymInfo& g : gyms) {
        if (g.id == user.id) name = g.name;
        if (!mainGym && user.accountId && g.id == *user.accountId) mainGym = g;
    }
    // From here on, each early end with the page still open must go through finish, otherwise the
    // button would stay busy and the guard at the top would block later attempts.
    m_deletingGym = true;
    rebuild();
    // Takes the page as a parameter and captures nothing. It accepts a null page, so the error
    // branches can call it without testing first.
    auto finish = [](QPointer<OwnerSettingsContent> self) {
        if (!self) return;
        self->m_deletingGym = false;
        self->rebuild();
    };
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    // Taken now: the settings may be closed while the gym is deleted.
    core::ProviderContainer& c = m_container;
    QJsonObject preview;
    try {
        // Fetches the numbers for the dialog without deleting anything. If they can't be loaded,
        // the flow ends with a toast and the confirmation is never offered, so the owner doesn't
        // confirm without having seen them.
        QCoro::Task<QJsonObject> asked = service->getGymDeletePreview(user.id);
        preview = co_await std::move(asked);
    } catch (...) {
        if (self) showAppToast(self, QStringLiteral("Errore: ") + _backendError(std::current_exception()), ToastOptions::errorIf(true));
        finish(self);
        co_return;
    }
    if (!self) co_return;
    QCoro::Task<bool> confirmed = showDeleteGymDialog(this, name, preview);
    const bool go = co_await std::move(confirmed);
    if (!self) co_return;
    // A refusal leaves the gym and the session as they were; all that remains is to release the
    // button.
    if (!go) {
        finish(self);
        co_return;
    }
    QJsonObject result;
    try {
        QCoro::Task<QJsonObject> removed = service->deleteGym(user.id);
        result = co_await std::move(removed);
    } catch (...) {
        // The deletion failed, so the session stays on this gym. The page remains open and the
        // button becomes usable again for another attempt.
        if (self) showAppToast(self, _backendError(std::current_exception()), ToastOptions::errorIf(true));
        finish(self);
        co_return;
    }
    // The gym is gone: the session moves off it also when the settings were closed meanwhile.
    if (mainGym) {
        // Goes through the reference taken earlier, because the member would be reached through
        // this, which may be destroyed by now. The page is tested after the switch and not before
        // it, so that closing the settings doesn't leave the session on the deleted gym.
        QCoro::Task<bool> switching = c.notifier(authProvider).switchGym(mainGym->id);
        const bool switched = co_await std::move(switching);
        if (!self) co_return;
        // The text depends on both outcomes, the server's result and whether the switch worked, so
        // it can only be made after the second await.
        showAppToast(self, delete_gym::resultToast(result, switched, mainGym->name));
    } else {
        // Reached when the account's main gym was not in the list. There is no gym to switch to by
        // id, so the gym list is refreshed before the loading route takes over.
        QCoro::Task<void> refreshed = c.notifier(authProvider).refreshGyms();
        co_await std::move(refreshed);
        if (!self) co_return;
    }
    // The flag is cleared without a rebuild, since the loading route replaces what is on screen
    // right after.
    self->m_deletingGym = false;
    if (core::Navigator* root = rootNavigator())
        if (core::Router* router = root->router()) router->go(QStringLiteral("/loading"));
}

// --- the account rows --------------------------------------------------------------------------

QList<QList<SettingsRow>> OwnerSettingsContent::_accountRows() {
    const AuthState auth = m_container.read(authProvider);
    const std::optional<User> user = auth.user;
    const bool identity = user && user->isGymIdentity();
    QPointer<OwnerSettingsContent> self(this);
    // Kept as a plain pointer so that the handlers can reach the providers without going through
    // the page. The logout handler relies on this and doesn't test the page at all.
    core::ProviderContainer* container = &m_container;

    SettingsRow username;
    username.label = QStringLiteral("Username");
    // For a gym identity the row shows the account behind it, not the gym. With accountUsername
    // "mario" and username "nord", the value is "mario" and the subtitle mentions "nord". If the
    // account name is missing the identity's own name is used, and with no user the row shows a
    // dash.
    QString shownName = user ? (identity ? user->accountUsername.value_or(user->username) : user->username) : QString();
    username.value = shownName.isEmpty() ? QStringLiteral("—") : shownName;
    if (identity)
        username.subtitle = QStringLiteral("Il tuo account. Questa palestra è una sua identità (") + user->username + QStringLiteral(").");
    username.reserveActionSpace = true;
    username.name = QStringLiteral("ownerAccountUsername");

    SettingsRow email;
    email.label = QStringLiteral("E-mail");
    email.name = QStringLiteral("ownerAccountEmail");
    email.reserveActionSpace = true;
    // No user, no address and an address of blanks all end as an empty string here and are shown
    // as not set. In that case there is no reveal handler either, as there is nothing to uncover.
    const QString address = user ? user->email.value_or(QString()).trimmed() : QString();
    if (address.isEmpty()) {
        email.value = QStringLiteral("Non impostata");
    } else {
        // The address is masked until the owner asks for it. The state lives in the page and not
        // in the row, because the rows are made anew at each rebuild and would forget it.
        email.value = _emailRevealed ? address : settingsMaskEmail(address);
        email.revealed = _emailRevealed;
        email.onToggleReveal = [self] {
            if (!self) return;
            self->_emailRevealed = !self->_emailRevealed;
            self->requestRebuild();
        };
    }

    SettingsRow third;
    // An identity gets a way to the main gym, where the account itself is managed, while a main
    // account gets its data and documents directly. Both rows lead away from this page, hence the
    // navigates mark.
    if (identity) {
        third.label = QStringLiteral("Palestra principale");
        third.subtitle = QStringLiteral("Dati, documenti ed eliminazione dell'account si gestiscono da lì.");
        third.actionLabel = QStringLiteral("Vai");
        third.navigates = true;
        third.name = QStringLiteral("ownerAccountMainGym");
        const QString accountId = user->accountId.value_or(QString());
        third.onTap = [self, container, accountId] {
            if (!self) return;
            // The list is read at the moment of the tap, so gyms added or removed since the row
            // was built are taken into account. If the main gym isn't in it, the tap does nothing.
            for (const GymInfo& g : container->read(ownerGymsProvider))
                if (g.id == accountId) {
                    self->_activateGym(g);
                    return;
                }
        };
    } else {
        third.label = QStringLiteral("Dati e documenti");
        third.subtitle = QStringLiteral("Esporta i tuoi dati e leggi i documenti legali");
        third.actionLabel = QStringLiteral("Apri");
        third.navigates = true;
        third.name = QStringLiteral("ownerAccountData");
        // Over the settings window when it is one (wide windows), as the roles row opens.
        third.onTap = [self, container] {
            // The view is asked for at tap time and tested together with the page, because the new
            // screen is opened in relation to it. Without a view the tap has no effect.
            if (self && self->view()) platform::runDetached(pushInPlace<bool>(self->view(), new OwnerDataLegalScreen(*container)));
        };
    }

    SettingsRow logout;
    logout.label = QStringLiteral("Disconnetti");
    logout.subtitle = QStringLiteral("Esci dal tuo account");
    logout.actionLabel = QStringLiteral("Disconnetti");
    logout.name = QStringLiteral("ownerAccountLogout");
    logout.onTap = [container] { platform::runDetached(container->notifier(authProvider).logout()); };
    QList<SettingsRow> second{logout};
    // A gym identity has no account deletion here, which matches the third row: that one sends the
    // owner to the main gym for it. Removing the gym alone is done from the gym card.
    if (!identity) {
        SettingsRow remove;
        remove.label = QStringLiteral("Elimina account");
        remove.subtitle = QStringLiteral("Rimuove i tuoi dati personali. Irreversibile.");
        remove.actionLabel = QStringLiteral("Elimina");
        remove.danger = true;
        remove.name = QStringLiteral("ownerAccountDelete");
        remove.onTap = [self, container] {
            // Only opens the dialog; nothing is deleted by the tap itself. It needs a living page
            // with a view as its parent, unlike logout, which works from the container alone.
            if (self && self->view()) platform::runDetached(showAccountDeletionDialog(self->view(), *container));
        };
        second.append(remove);
    }
    return {{username, email, third}, second};
}
