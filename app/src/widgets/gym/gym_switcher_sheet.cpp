/*
 * Lists the owner's gyms as tiles and moves the session to another gym, either one that is tapped
 * or one just created. Both ways end in _switchTo, which stores the chosen gym in
 * pendingGymSwitchProvider, closes the sheet and opens the loading page. The state they share is
 * m_busy: while it is set, the tiles have no tap handler and the create button is disabled.
 * Creation waits on the name prompt, the service and the list reload in turn, and checks after
 * each wait that the sheet still exists. The helpers in gym_switcher do their work without a
 * widget.
 */
#include "widgets/gym/gym_switcher_sheet.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/gym_providers.h"
#include "providers/owner_service_provider.h"
#include "services/owner_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_routes.h"
#include "widgets/client_record/anagrafica_form_widgets.h"
#include "widgets/app_toast.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace gym_switcher {

// A logo that starts with "http" is used as it is; anything else is appended to the base URL with
// no slash added, so a path such as "/media/a.png" has to bring its own.
std::optional<QString> tileLogoUrl(const std::optional<QString>& logo) {
    if (!logo || logo->trimmed().isEmpty()) return std::nullopt;
    if (logo->startsWith(QLatin1String("http"))) return *logo;
    return ApiConfig::baseUrl() + *logo;
}

// Spaces around the name do not count: "  iron club" gives "I", and a name made of spaces gives
// "P" like an empty one.
QString tileInitial(const QString& name) { return name.trimmed().isEmpty() ? QStringLiteral("P") : name.trimmed().left(1).toUpper(); }

// Each candidate counts only if it is in the list, so an id left from a gym that is gone falls
// through to the next one. With gyms A and B, user id X and active B, the answer is B. When no
// candidate is listed the first gym wins, and an empty list gives an empty id.
QString gymInUse(const QList<GymInfo>& gyms, const std::optional<QString>& userId, const std::optional<QString>& active,
                 const std::optional<QString>& fallback) {
    const auto listed = [&gyms](const std::optional<QString>& id) {
        return id && std::any_of(gyms.begin(), gyms.end(), [&](const GymInfo& g) { return g.id == *id; });
    };
    if (listed(userId)) return *userId;
    if (listed(active)) return *active;
    if (listed(fallback)) return *fallback;
    return gyms.isEmpty() ? QString() : gyms.first().id;
}

// The list is searched first because its entry is complete. The new gym can be absent from it when
// the reload failed; the entry built then has its id and name set and the other fields at their
// defaults.
GymInfo gymToOpen(const QList<GymInfo>& refreshed, const QString& id, const QJsonObject& reply, const QString& typedName) {
    for (const GymInfo& g : refreshed)
        if (g.id == id) return g;
    GymInfo built;
    built.id = id;
    const QJsonValue name = reply.value(QLatin1String("name"));
    built.name = name.isString() && !name.toString().isEmpty() ? name.toString() : typedName;
    return built;
}

}  // namespace gym_switcher

namespace {

// The gym's logo in a rounded square, or its initial while it loads, when it fails and without one.
QWidget* gymTileAvatar(const GymInfo& gym, bool inUse) {
    const QColor accent = AppColors::primary();
    auto* box = new TintedBox({inUse ? colors::withAlpha(accent, 0.16) : ClientColors::fg(0.06), QColor(), 0, 10});
    box->setObjectName(QStringLiteral("gymTileAvatar"));
    box->setFixedSize(px(38), px(38));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    const std::optional<QString> url = gym_switcher::tileLogoUrl(gym.logo);
    box->setProperty("logoUrl", url.value_or(QString()));
    // Builds a new label on each call: a widget has one parent, so the loading and the failed
    // state of the picture each need their own.
    const auto initial = [&] {
        QLabel* letter = ui::text(gym_switcher::tileInitial(gym.name),
                                  ui::TextStyle::of(15, 800, inUse ? accent : ClientColors::textSecondary()));
        letter->setObjectName(QStringLiteral("gymTileInitial"));
        letter->setAlignment(Qt::AlignCenter);
        return letter;
    };
    if (url) {
        NetImageOptions options;
        options.url = url;
        options.size = NetImageSize::thumb;
        options.radius = 10;
        auto* image = new NetImage(options, nullptr, initial(), initial());
        image->setFixedSize(px(38), px(38));
        l->addWidget(image);
    } else {
        l->addWidget(initial());
    }
    return box;
}

// The name prompt: the trimmed name, or none.
QCoro::Task<std::optional<QString>> askNewGymName(QWidget* context) {
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(10));
    QLineEdit* field = formField(AppLang::t(QStringLiteral("Nome della palestra")));
    field->setObjectName(QStringLiteral("newGymName"));
    field->setAccessibleName(AppLang::t(QStringLiteral("Nome della palestra")));
    // Each word starts with a capital, as it is typed.
    auto last = std::make_shared<QString>();
    // textEdited fires for the user's edits and not for setText, so the correction below does not
    // call this handler again. The shared string holds the previous shaped text, which
    // capitalised() takes along with the new one.
    QObject::connect(field, &QLineEdit::textEdited, field, [field, last](const QString& now) {
        const QString shaped = IdentityTextField::capitalised(*last, now, IdentityTextField::Capitalise::words);
        if (shaped != now) {
            // setText moves the cursor to the end; without putting it back, a correction in the
            // middle of the name would make the next letter land at the end.
            const int cursor = field->cursorPosition();
            field->setText(shaped);
            field->setCursorPosition(cursor);
        }
        *last = shaped;
    });
    col->addWidget(field);
    QLabel* note = ui::text(AppLang::t(QStringLiteral("Nasce vuota, con un suo codice palestra: clienti, staff e piani sono separati da quelli "
                                                      "delle altre. Potrai passare da una all'altra dal nome in alto.")),
                            ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
    note->setWordWrap(true);
    col->addWidget(note);
    QPointer<QLineEdit> typed(field);
    // The field is not in a shown dialog yet, so the focus is requested on the next pass of the
    // event loop.
    QTimer::singleShot(0, field, [typed] {
        if (typed) typed->setFocus();
    });
    AppDialogOptions<QString> options;
    // The route exists only once the dialog is being built, so the Enter key is connected here too
    // and shares submit with the "Crea" button.
    options.actionsBuilder = [typed](const DialogRoute<QString>& route) {
        const auto submit = [typed, route] {
            const QString name = typed ? typed->text().trimmed() : QString();
            // A blank name does nothing and leaves the prompt open.
            if (!name.isEmpty()) route.pop(name);
        };
        if (typed) QObject::connect(typed, &QLineEdit::returnPressed, typed, submit);
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("newGymCancel"));
        auto* create = new AppActionButton(AppLang::t(QStringLiteral("Crea")), submit, AppActionVariant::primary);
        create->setObjectName(QStringLiteral("newGymCreate"));
        return QList<QWidget*>{cancel, create};
    };
    QCoro::Task<std::optional<QString>> shown = showAppDialog<QString>(context, AppLang::t(QStringLiteral("Nuova palestra")), content,
                                                                      std::move(options));
    co_return co_await std::move(shown);
}

}  // namespace

// This first rebuild runs before m_create is set, so rebuild must not rely on the button.
GymSwitcherSheet::GymSwitcherSheet(core::ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("gymSwitcherSheet"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(8));
    rebuild();
}

// Read from the providers on each call and not cached, so every rebuild marks the gym that is in
// use at that moment.
QString GymSwitcherSheet::inUseId() const {
    const std::optional<User> user = m_container.read(currentUserProvider);
    return gym_switcher::gymInUse(m_container.read(ownerGymsProvider), user ? std::optional<QString>(user->id) : std::nullopt,
                                  m_container.read(activeGymIdProvider), m_container.read(defaultGymIdProvider));
}

// Tap handlers are attached while the tiles are built, so a change of the busy state has to
// rebuild them. The create button sits in the dialog's action row, outside the rebuilt column, and
// is updated separately: an override of false disables it, and no override hands its state back to
// the button.
void GymSwitcherSheet::setBusy(std::optional<QString> busy) {
    m_busy = std::move(busy);
    rebuild();
    // The button is handed over by showGymSwitcherSheet after construction; a sheet made on its
    // own has none.
    if (m_create) {
        m_create->setLabel(m_busy ? AppLang::t(QStringLiteral("Un attimo…")) : AppLang::t(QStringLiteral("Nuova palestra")));
        m_create->setEnabledOverride(m_busy ? std::optional<bool>(false) : std::nullopt);
    }
}

void GymSwitcherSheet::rebuild() {
    ui::clear(m_column);
    QLabel* intro = ui::text(AppLang::t(QStringLiteral("Ogni palestra ha clienti, staff, piani e chat suoi. Tocca per passare da una all'altra.")),
                             ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    intro->setWordWrap(true);
    m_column->addWidget(intro);
    const QString inUse = inUseId();
    const QColor accent = AppColors::primary();
    QPointer<GymSwitcherSheet> self(this);
    for (const GymInfo& gym : m_container.read(ownerGymsProvider)) {
        const bool active = gym.id == inUse;
        auto* tile = new TintedBox({active ? colors::withAlpha(accent, 0.10) : ClientColors::fg(0.04),
                                    active ? colors::withAlpha(accent, 0.6) : ClientColors::fg(0.08), 1, 12});
        tile->setObjectName(QStringLiteral("gymSwitcherRow"));
        tile->setProperty("gymId", gym.id);
        tile->setProperty("active", active);
        auto* row = new QHBoxLayout(tile);
        ui::padding(row, 12, 10);
        ui::spacing(row, 12);
        row->addWidget(gymTileAvatar(gym, active));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(1));
        auto* name = ui::text(gym.name, ui::TextStyle::of(14.5, active ? 700 : 600, ClientColors::textPrimary()));
        name->setObjectName(QStringLiteral("gymSwitcherName"));
        texts->addWidget(name);
        QLabel* hint = ui::text(active ? AppLang::t(QStringLiteral("Palestra attiva")) : AppLang::t(QStringLiteral("Tocca per aprire")),
                                ui::TextStyle::of(12, 500, active ? accent : ClientColors::textSecondary()));
        hint->setObjectName(QStringLiteral("gymSwitcherHint"));
        texts->addWidget(hint);
        row->addLayout(texts, 1);
        if (active) row->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 20, accent));
        // The gym in use gets no handler, and while a creation runs no tile does.
        if (!active && !m_busy) {
            // The handler outlives this loop, so it keeps its own copy of the gym instead of the
            // loop's reference.
            const GymInfo chosen = gym;
            tile->setOnTap([self, chosen] {
                if (self) self->_switchTo(chosen);
            });
        }
        m_column->addWidget(tile);
    }
}

// The order matters: the gym is stored first, so that it is in place when the loading page opens.
// The reference may belong to a tile's tap handler and the pop closes the sheet, so neither the
// gym nor a member is read after the pop.
void GymSwitcherSheet::_switchTo(const GymInfo& gym) {
    if (m_busy) return;
    m_container.notifier(pendingGymSwitchProvider).set(gym);
    m_route.pop(true);
    if (core::Navigator* root = rootNavigator())
        if (core::Router* router = root->router()) router->go(QStringLiteral("/loading"));
}

// Asks for the name, creates the gym, reloads the owner's list, then switches. A cancelled prompt
// ends it silently and a failed creation ends it with a toast. A failed reload does not stop the
// switch.
QCoro::Task<void> GymSwitcherSheet::_createGym() {
    if (m_busy) co_return;
    QPointer<GymSwitcherSheet> self(this);
    QCoro::Task<std::optional<QString>> asked = askNewGymName(this);
    const std::optional<QString> typed = co_await std::move(asked);
    // m_busy is checked again because it is not set while the prompt is open, so another creation
    // may have started during the wait.
    if (!self || !typed || typed->trimmed().isEmpty() || m_busy) co_return;
    const QString name = typed->trimmed();
    // The busy checks test whether a value is present, not what it is; this marker is not taken
    // for a gym's id.
    setBusy(QStringLiteral("__new__"));
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    std::optional<QJsonObject> reply;
    try {
        // A missing service takes the same path as a refused call: the catch below drops the
        // exception, so this text is not shown, and the empty reply leads to the toast.
        if (!service) throw std::runtime_error("Nessuna sessione");
        QCoro::Task<QJsonObject> made = service->createGym(name);
        reply = co_await std::move(made);
    } catch (...) {
        reply.reset();
    }
    if (!self) co_return;
    if (!reply) {
        // Cleared before the toast, so the tiles and the button work again and the user can retry.
        setBusy(std::nullopt);
        showAppToast(this, AppLang::t(QStringLiteral("Non è stato possibile creare la palestra.")), ToastOptions::errorIf(true));
        co_return;
    }
    // A failed reload of the list is the session's to log: the switch goes on with the reply.
    try {
        // Done before the switch so that gymToOpen can find the new gym's full entry in the list.
        QCoro::Task<void> refreshed = m_container.notifier(authProvider).refreshGyms();
        co_await std::move(refreshed);
    } catch (...) {
    }
    if (!self) co_return;
    const QString id = json::idOr(*reply, QLatin1String("id"));
    // Must come before _switchTo, which returns at once while m_busy is set. It also redraws the
    // tiles from the reloaded list.
    setBusy(std::nullopt);
    // Without an id there is no gym to switch to, so the sheet stays open on the list.
    if (id.isEmpty()) co_return;
    _switchTo(gym_switcher::gymToOpen(m_container.read(ownerGymsProvider), id, *reply, name));
}

// The task ends when the dialog closes, whether through "Chiudi" or a switch; the bool answer is
// dropped. The container is held by address and must outlive the dialog.
QCoro::Task<void> showGymSwitcherSheet(QWidget* context, core::ProviderContainer& container) {
    core::ProviderContainer* ref = &container;
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [ref](const DialogRoute<bool>& route) -> QWidget* {
        // The sheet is made before its buttons because they refer to it. Its route and create
        // button are filled in here, which is why this function is a friend of the class.
        auto* sheet = new GymSwitcherSheet(*ref);
        sheet->m_route = route;
        QPointer<GymSwitcherSheet> held(sheet);
        const QColor accent = AppColors::primary();
        auto* leading = new TintedBox({colors::withAlpha(accent, 0.14), QColor(), 0, 9});
        leading->setFixedSize(px(30), px(30));
        auto* l = new QVBoxLayout(leading);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new AppGlyphIcon(NavIcons::building, 17, accent), 0, Qt::AlignCenter);
        auto* close = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [route] { route.pop(false); }, AppActionVariant::neutral);
        close->setObjectName(QStringLiteral("gymSwitcherClose"));
        // Nothing awaits the detached task, so _createGym reports a failed creation itself. The
        // guarded pointer covers a click that comes after the sheet is gone.
        auto* create = new AppActionButton(AppLang::t(QStringLiteral("Nuova palestra")), [held] {
            if (held) platform::runDetached(held->_createGym());
        }, AppActionVariant::primary);
        create->setObjectName(QStringLiteral("gymSwitcherNew"));
        create->setIcon(AppIcons::add);
        sheet->m_create = create;
        AppDialogBoxOptions box;
        box.leading = leading;
        box.actions = {close, create};
        box.maxWidth = 460;
        auto* dialog = new AppDialogBox(AppLang::t(QStringLiteral("Le tue palestre")), sheet, box);
        dialog->setObjectName(QStringLiteral("gymSwitcherDialog"));
        return dialog;
    };
    QCoro::Task<std::optional<bool>> shown = showAppDialogBox<bool>(context, build);
    co_await std::move(shown);
}
