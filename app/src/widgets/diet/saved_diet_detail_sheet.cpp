/*
 * Shows one saved diet plan and lets the user activate, rename, file, re-cover or delete it. The
 * constructor draws a first state and starts the load; its answer lands in m_plan and rebuild()
 * draws the body from that. The actions are coroutines that wait for a dialog or the service, and
 * they check a shared alive flag before touching the sheet again, since it may be destroyed
 * meanwhile. Edits are sent to the service first and copied into m_plan after success. m_changed
 * collects them for the close button, while activation and deletion pop true directly.
 */
#include "widgets/diet/saved_diet_detail_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/diet_notifier.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/diet_plan_preview.h"
#include "widgets/diet/saved_diets_sheet.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/library/plan_cover_picker.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A missing or null id gives an empty string. Other values become text through the same conversion
// that pickFolders() uses for the plan ids, so ids are handled as text throughout.
QString detailIdOf(const QJsonObject& o) {
    const QJsonValue id = o.value(QLatin1String("id"));
    if (id.isUndefined() || id.isNull()) return {};
    return json::textOf(id);
}

// A small accent detailLink.
AppActionButton* detailLink(const QString& label, std::function<void()> onTap, const QString& name) {
    auto* b = new AppActionButton(label, std::move(onTap), AppActionVariant::neutral);
    b->setObjectName(name);
    return b;
}

// One folder with its round tick; a tap flips it.
class FolderTick : public KitPressable {
public:
    // The row keeps its own tick state, starting from the value passed in. A caller learns of
    // changes through onChange and does not set the tick from outside.
    FolderTick(QString name, bool ticked, std::function<void(bool)> onChange)
        : m_name(std::move(name)), m_ticked(ticked), m_onChange(std::move(onChange)) {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(px(44));
        // The name is painted by hand and no child label exists, so assistive tools would
        // otherwise find no text here.
        setAccessibleName(m_name);
        setOnPressed([this] {
            // Flipped before the callback runs, so onChange receives the new state and not the one
            // that was tapped.
            m_ticked = !m_ticked;
            update();
            if (m_onChange) m_onChange(m_ticked);
        });
    }
    bool isTicked() const { return m_ticked; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = pxF(20);
        // Centred vertically: at scale 1 the row is 44 high and the box 20, so the box starts 12
        // from the top and 4 from the left.
        const QRectF box(pxF(4), (height() - s) / 2, s, s);
        if (m_ticked) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::primary());
            p.drawRoundedRect(box, pxF(6), pxF(6));
            QPen pen(Qt::white, pxF(2.2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            QPainterPath tick;
            // The corners are fractions of the box side, so the tick scales with it. For a side of
            // 20 they lie at (5.2, 10.4), (8.8, 14) and (15.2, 6.8) from the box corner.
            tick.moveTo(box.left() + s * 0.26, box.top() + s * 0.52);
            tick.lineTo(box.left() + s * 0.44, box.top() + s * 0.70);
            tick.lineTo(box.left() + s * 0.76, box.top() + s * 0.34);
            p.drawPath(tick);
        } else {
            p.setPen(QPen(ClientColors::fg(0.3), pxF(1.5)));
            p.setBrush(Qt::NoBrush);
            // A stroke is centred on its path, so the outline is inset by 0.75, half of the 1.5
            // pen at scale 1. This keeps it within the same square as the filled box.
            p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), pxF(6), pxF(6));
        }
        p.setPen(ClientColors::textPrimary());
        p.setFont(ui::TextStyle::of(14, 600).font());
        // The text begins 12 after the box, at 4 + 20 + 12 = 36 for scale 1, and gets the rest of
        // the row as one line.
        p.drawText(QRectF(box.right() + pxF(12), 0, width() - box.right() - pxF(12), height()), Qt::AlignVCenter | Qt::AlignLeft,
                   m_name);
    }

private:
    QString m_name;
    bool m_ticked;
    std::function<void(bool)> m_onChange;
};

}  // namespace

// The container is held by reference and not owned. The header is built once here, while
// everything that depends on the plan goes into m_body, which rebuild() empties and fills again.
SavedDietDetailSheet::SavedDietDetailSheet(core::ProviderContainer& container, QString planId, QWidget* parent)
    : QWidget(parent), m_container(container), m_service(container.read(clientServiceProvider)),
      m_alive(std::make_shared<bool>(true)), m_id(std::move(planId)) {
    setObjectName(QStringLiteral("savedDietDetail"));
    setMinimumHeight(px(460));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(10), px(20), px(16));
    column->setSpacing(0);
    column->addWidget(savedDietsGrabber());
    column->addSpacing(px(10));
    // m_changed is read when the button is pressed, so the opener learns whether a rename, a cover
    // or a folder choice was stored while the sheet was open.
    auto* close = new AppCloseButton([this] { OverlayRoute::pop(this, QVariant::fromValue(m_changed)); });
    close->setObjectName(QStringLiteral("savedDietDetailClose"));
    auto* remove = new AppActionIconButton(AppIcons::trash, [this] { this->remove(); }, AppIconButtonLook{false, true, true});
    remove->setTip(AppLang::t(QStringLiteral("Elimina")));
    remove->setObjectName(QStringLiteral("savedDietDelete"));
    // Kept because the button sits outside m_body: it survives a rebuild, which merely shows or
    // hides it.
    m_delete = remove;
    auto* head = new QHBoxLayout();
    head->addWidget(close);
    head->addStretch(1);
    head->addWidget(remove);
    column->addLayout(head);
    column->addSpacing(px(8));
    auto* body = new QWidget();
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addWidget(body, 1);
    // Has to come after m_delete and m_body are set, as rebuild() uses both. It draws the state
    // before the answer, and load() calls it again once the answer is in.
    rebuild();
    platform::runDetached(load());
}

// Coroutines still waiting hold their own reference to the flag, so they can read false from it
// after the sheet is gone.
SavedDietDetailSheet::~SavedDietDetailSheet() { *m_alive = false; }

// Null until a plan is shown. Each rebuild makes a new picker, so a pointer obtained here must not
// be kept across one; the same goes for activateButton().
PlanCoverPicker* SavedDietDetailSheet::coverPicker() const {
    return m_cover;
}

AppActionButton* SavedDietDetailSheet::activateButton() const {
    return m_activate;
}

// Empty without a plan. A name that is a string is returned as it is, even when empty; a missing
// or non-string name gives "Piano dieta".
QString SavedDietDetailSheet::shownName() const {
    if (!m_plan) return {};
    const QJsonValue name = m_plan->value(QLatin1String("name"));
    return name.isString() ? name.toString() : QStringLiteral("Piano dieta");
}

// Draws one of three bodies: spinner, missing notice or plan. It can be called again at any later
// time, because it starts from an empty layout and reads its state from the members.
void SavedDietDetailSheet::rebuild() {
    ui::clear(m_body);
    // Reset along with the old body, so that the early returns below leave null and not pointers
    // to widgets of the previous body.
    m_cover = nullptr;
    m_activate = nullptr;
    m_delete->setVisible(m_plan.has_value());
    // Tested before m_plan, which is empty during the load too; the other order would show the
    // plan as unavailable while it is still on its way.
    if (m_loading) {
        m_body->addSpacing(px(40));
        m_body->addWidget(new KitSpinner(28, AppColors::primary(), 2.5), 0, Qt::AlignHCenter);
        m_body->addStretch(1);
        return;
    }
    // A failed load and an answer without a plan both end here, as load() leaves m_plan empty in
    // either case.
    if (!m_plan) {
        auto* none = ui::text(AppLang::t(QStringLiteral("Piano non disponibile")),
                              ui::TextStyle::of(14, 600, ClientColors::textSecondary()));
        none->setObjectName(QStringLiteral("savedDietMissing"));
        none->setAlignment(Qt::AlignHCenter);
        m_body->addSpacing(px(40));
        m_body->addWidget(none);
        m_body->addStretch(1);
        return;
    }
    const QJsonObject plan = *m_plan;

    auto* content = new QWidget();
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);

    PlanCoverPicker::Options cover;
    const QJsonValue url = plan.value(QLatin1String("image_url"));
    // An empty string counts as no cover, which matters because setCover() records a removed cover
    // that way. The picker then has no image address and is left with its fallback icon.
    if (url.isString() && !url.toString().isEmpty()) cover.imageUrl = url.toString();
    cover.fallbackIcon = AppIcons::document;
    cover.accent = AppColors::primary();
    cover.service = m_service;
    cover.side = 76;
    cover.onChanged = [this](std::optional<QString> u) { setCover(u); };
    m_cover = new PlanCoverPicker(cover);

    auto* name = ui::text(shownName(), ui::TextStyle::of(19, 900, ClientColors::textPrimary()));
    name->setObjectName(QStringLiteral("savedDietTitle"));
    name->setWordWrap(true);
    auto* texts = ui::vbox({name});
    const QJsonValue source = plan.value(QLatin1String("source_name"));
    if (source.isString() && !source.toString().isEmpty())
        ui::add(texts, {ui::gap(2), ui::text(QStringLiteral("da ") + source.toString(),
                                             ui::TextStyle::of(12.5, 500, ClientColors::textTertiary()))});
    auto* links = new QHBoxLayout();
    links->setSpacing(px(8));
    // The handlers drop the returned task. A QCoro coroutine starts at once and carries on without
    // its task object, so the press returns at the first real wait.
    links->addWidget(detailLink(AppLang::t(QStringLiteral("Rinomina")), [this] { rename(); }, QStringLiteral("savedDietRename")));
    links->addWidget(detailLink(AppLang::t(QStringLiteral("Cartelle")), [this] { pickFolders(); }, QStringLiteral("savedDietFolders")));
    links->addStretch(1);
    texts->addSpacing(px(8));
    texts->addLayout(links);
    auto* header = new QHBoxLayout();
    header->addWidget(m_cover, 0, Qt::AlignTop);
    header->addSpacing(px(14));
    header->addLayout(texts, 1);
    list->addLayout(header);
    list->addSpacing(px(18));
    QJsonArray meals;
    // Passes on just the entries that are objects: a list of object, null, object gives two meals.
    // A missing or non-array "meals" value gives an empty list, not an error.
    for (const QJsonValue& v : plan.value(QLatin1String("meals")).toArray())
        if (v.isObject()) meals.append(v);
    list->addWidget(new DietPlanPreview(plan, meals));
    list->addStretch(1);

    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("savedDietScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the viewport, so a long title wraps; with the
    // horizontal bar off there would be no bar to reach text beyond the edge.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    ui::clearScrollArea(scroll);
    m_body->addWidget(scroll, 1);
    m_body->addSpacing(px(12));

    m_activate = new AppActionButton(AppLang::t(QStringLiteral("Attiva questo piano")), [this] { activate(); },
                                     AppActionVariant::primary);
    m_activate->setIcon(AppIcons::tickCircle);
    m_activate->setObjectName(QStringLiteral("savedDietActivate"));
    // A rebuild during an activation, for instance after a rename, creates a fresh button, which
    // has to take over the busy state.
    m_activate->setBusy(m_activating);
    m_body->addWidget(m_activate);
}

QCoro::Task<void> SavedDietDetailSheet::load() {
    // Everything needed across the wait is copied into locals, because the sheet may be destroyed
    // before the service answers. After resuming, the flag is read before any member; the other
    // coroutines follow the same pattern.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ClientService> service = m_service;
    const QString id = m_id;
    std::optional<QJsonObject> plan;
    try {
        plan = co_await service->getSavedDiet(id);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] saved plan not loaded: ") + QString::fromUtf8(e.what()));
    }
    if (!*alive) co_return;
    // Both members are set before the rebuild, since it chooses the body from the two together.
    m_plan = plan;
    m_loading = false;
    rebuild();
}

// Asks for confirmation, activates the plan on the service, marks the dependent data as stale and
// closes the sheet. A failure leaves the sheet open with its button usable again.
QCoro::Task<void> SavedDietDetailSheet::activate() {
    if (m_activating) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Attiva"));
    const QString title = AppLang::t(QStringLiteral("Attiva questo piano"));
    const QString message =
        AppLang::t(QStringLiteral("Sostituirà i tuoi target e l'intero piano pasti settimanale attuali con quelli di questo piano."));
    const std::optional<bool> yes = co_await showConfirmDialog(this, title, message, options);
    // A dialog closed without an answer gives no value and is treated as a refusal.
    if (!*alive || !yes.value_or(false)) co_return;
    m_activating = true;
    if (m_activate) m_activate->setBusy(true);
    const std::shared_ptr<ClientService> service = m_service;
    // The container is reached through this local pointer after the wait, since going through the
    // member would need the sheet to be still there.
    core::ProviderContainer* c = &m_container;
    const QString id = m_id;
    bool ok = true;
    try {
        co_await service->activateSavedDiet(id);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] activation failed: ") + QString::fromUtf8(e.what()));
        ok = false;
    }
    // Runs before the alive check on purpose: the activation has taken effect even if the sheet
    // was closed meanwhile, so the providers for targets and meal plan must be read anew.
    if (ok && !c->isDisposed()) {
        c->invalidate(clientDataProvider);
        c->invalidate(weeklyMealPlanProvider);
        c->invalidate(dietNotifierProvider);
    }
    if (!*alive) co_return;
    m_activating = false;
    if (!ok) {
        if (m_activate) m_activate->setBusy(false);
        showAppToast(this, AppLang::t(QStringLiteral("Attivazione fallita")), ToastOptions::errorIf(true));
        co_return;
    }
    // Fetched before the pop, so the toast is attached to the window and not to the sheet that is
    // leaving.
    QWidget* host = window();
    OverlayRoute::pop(this, QVariant::fromValue(true));
    showAppToast(host, AppLang::t(QStringLiteral("Piano attivato")));
}

QCoro::Task<void> SavedDietDetailSheet::pickFolders() {
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ClientService> service = m_service;
    QList<QJsonObject> folders;
    try {
        folders = co_await service->listDietFolders();
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] folders not loaded: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!*alive) co_return;
    if (folders.isEmpty()) {
        showAppToast(this, AppLang::t(QStringLiteral("Crea prima una cartella dalla lista dei piani (chip +)")));
        co_return;
    }
    // Shared between the tick rows and the save handler, which run after this point at times of
    // their own. It starts with the folders that already contain the plan.
    auto ticked = std::make_shared<QStringList>();
    for (const QJsonObject& f : folders) {
        // Stops at the first match, so a folder is entered once even if it lists the plan twice:
        // folder "3" with plans "7", "12", "12" adds one "3" for plan "12".
        for (const QJsonValue& v : f.value(QLatin1String("diet_ids")).toArray())
            if (json::textOf(v) == m_id) {
                ticked->append(detailIdOf(f));
                break;
            }
    }
    auto* rows = new QWidget();
    rows->setObjectName(QStringLiteral("savedDietFolderRows"));
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(2));
    for (const QJsonObject& f : folders) {
        const QString id = detailIdOf(f);
        auto* row = new FolderTick(f.value(QLatin1String("name")).toString(), ticked->contains(id), [ticked, id](bool on) {
            // The check keeps an id from entering twice, and switching off removes every
            // occurrence, so the list matches the ticks on screen.
            if (on && !ticked->contains(id)) ticked->append(id);
            if (!on) ticked->removeAll(id);
        });
        row->setObjectName(QStringLiteral("savedDietFolder-") + id);
        column->addWidget(row);
    }
    // The choice is stored while the dialog stays open: a refusal keeps the ticks.
    QPointer<SavedDietDetailSheet> self(this);
    const QString planId = m_id;
    AppDialogOptions<bool> options;
    options.actionsBuilder = [self, service, ticked, planId](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); });
        // Created without a handler, because the handler needs a guarded pointer to this very
        // button and is attached below.
        auto* save = new AppActionButton(AppLang::t(QStringLiteral("Salva")), {}, AppActionVariant::primary);
        save->setObjectName(QStringLiteral("savedDietFoldersSave"));
        QPointer<AppActionButton> button(save);
        save->setOnPressed([self, service, ticked, planId, route, button] {
            // A second press while the request is running is ignored, so one choice is not sent
            // twice.
            if (!button || button->isBusy()) return;
            button->setBusy(true);
            // The coroutine lambda takes parameters and captures nothing: the closure is a
            // temporary that ends with this statement, while parameters are copied into the
            // coroutine and live across the wait. The ticks are passed as a copy, so what is sent
            // is the choice at the moment of the press.
            platform::runDetached([](QPointer<SavedDietDetailSheet> sheet, std::shared_ptr<ClientService> svc, QStringList ids,
                                     QString id, DialogRoute<bool> r, QPointer<AppActionButton> b) -> QCoro::Task<void> {
                bool ok = true;
                try {
                    co_await svc->setSavedDietFolders(id, ids);
                } catch (const std::exception& e) {
                    core::logLine(QStringLiteral("[Diet] folders not stored: ") + QString::fromUtf8(e.what()));
                    ok = false;
                }
                if (ok) {
                    r.pop(true);
                    co_return;
                }
                // The dialog may have been closed during the request, taking the button with it.
                if (b) {
                    b->setBusy(false);
                    showAppToast(b, AppLang::t(QStringLiteral("Cartelle non salvate. Riprova.")), ToastOptions::errorIf(true));
                }
            }(self, service, *ticked, planId, route, button));
        });
        return QList<QWidget*>{cancel, save};
    };
    const QString title = AppLang::t(QStringLiteral("Sposta in cartella"));
    const std::optional<bool> saved = co_await showAppDialog<bool>(this, title, rows, options);
    // The body does not show the folders, so no rebuild is needed; the change is just noted for
    // the close button.
    if (*alive && saved.value_or(false)) m_changed = true;
}

QCoro::Task<void> SavedDietDetailSheet::rename() {
    if (!m_plan) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const QJsonValue current = m_plan->value(QLatin1String("name"));
    // A plan without a proper name starts with an empty field. Using shownName() would offer
    // "Piano dieta" as if it were the stored name.
    QLineEdit* field = formField(AppLang::t(QStringLiteral("Nome")), current.isString() ? current.toString() : QString());
    field->setObjectName(QStringLiteral("savedDietNameField"));
    QPointer<QLineEdit> guard(field);
    // Runs on the next turn of the event loop, because the field is not yet part of a shown dialog
    // here. With the field as context the call is dropped if the field goes first.
    QTimer::singleShot(0, field, [guard] {
        if (guard) guard->setFocus();
    });
    // The name is stored while the dialog stays open: a refusal keeps what was typed.
    const std::shared_ptr<ClientService> service = m_service;
    const QString planId = m_id;
    AppDialogOptions<QString> options;
    options.actionsBuilder = [service, planId, guard](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        auto* save = new AppActionButton(AppLang::t(QStringLiteral("Salva")), {}, AppActionVariant::primary);
        save->setObjectName(QStringLiteral("savedDietNameSave"));
        QPointer<AppActionButton> button(save);
        save->setOnPressed([service, planId, guard, route, button] {
            if (!button || button->isBusy() || !guard) return;
            const QString typed = guard->text().trimmed();
            // A blank name closes the dialog like a cancel and sends no request: three spaces are
            // trimmed to nothing.
            if (typed.isEmpty()) {
                route.dismiss();
                return;
            }
            button->setBusy(true);
            platform::runDetached([](std::shared_ptr<ClientService> svc, QString id, QString name, DialogRoute<QString> r,
                                     QPointer<AppActionButton> b) -> QCoro::Task<void> {
                bool ok = true;
                try {
                    // The cover is left empty and the last argument is false; setCover() passes
                    // true there, including when its url is empty because the cover was removed.
                    co_await svc->updateSavedDiet(id, std::nullopt, name, false);
                } catch (const std::exception& e) {
                    core::logLine(QStringLiteral("[Diet] plan not renamed: ") + QString::fromUtf8(e.what()));
                    ok = false;
                }
                if (ok) {
                    // Hands back the trimmed name that was sent, so the sheet shows exactly what
                    // was stored.
                    r.pop(name);
                    co_return;
                }
                if (b) {
                    b->setBusy(false);
                    showAppToast(b, AppLang::t(QStringLiteral("Nome non salvato. Riprova.")), ToastOptions::errorIf(true));
                }
            }(service, planId, typed, route, button));
        });
        return QList<QWidget*>{cancel, save};
    };
    const QString title = AppLang::t(QStringLiteral("Rinomina piano"));
    const std::optional<QString> renamed = co_await showAppDialog<QString>(this, title, field, options);
    // m_plan is checked again because it was tested before the wait, and dereferencing an empty
    // optional is undefined.
    if (!*alive || !renamed || !m_plan) co_return;
    // The local copy is updated in place of a second load, and the rebuild below draws the title
    // from it.
    m_plan->insert(QStringLiteral("name"), *renamed);
    m_changed = true;
    rebuild();
}

// Shows the new cover at once and stores it afterwards. An empty url means that the cover is
// removed.
QCoro::Task<void> SavedDietDetailSheet::setCover(std::optional<QString> url) {
    if (!m_plan) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ClientService> service = m_service;
    const QString id = m_id;
    // Read before the request so that a failure can put the old picture back. m_plan itself stays
    // untouched until the service has accepted the change.
    const QJsonValue before = m_plan->value(QLatin1String("image_url"));
    if (m_cover) m_cover->setImageUrl(url);
    bool ok = true;
    try {
        co_await service->updateSavedDiet(id, url, std::nullopt, true);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] cover not stored: ") + QString::fromUtf8(e.what()));
        ok = false;
    }
    if (!*alive || !m_plan) co_return;
    // The picker is looked up again through m_cover, since a rebuild during the request may have
    // replaced the one that was changed above.
    if (!ok) {
        // The stored cover stays.
        if (m_cover)
            m_cover->setImageUrl(before.isString() && !before.toString().isEmpty() ? std::optional<QString>(before.toString())
                                                                                   : std::nullopt);
        showAppToast(this, AppLang::t(QStringLiteral("Copertina non salvata. Riprova.")), ToastOptions::errorIf(true));
        co_return;
    }
    // A removed cover is kept as an empty string, which rebuild() reads as none. The picker
    // already shows the new state, so the body is not rebuilt.
    m_plan->insert(QStringLiteral("image_url"), url ? QJsonValue(*url) : QJsonValue(QString()));
    m_changed = true;
}

// Deletes after a confirmation. On failure the sheet stays open with the plan still shown, so the
// user can try again.
QCoro::Task<void> SavedDietDetailSheet::remove() {
    if (!m_plan) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Elimina"));
    options.danger = true;
    const QString title = AppLang::t(QStringLiteral("Elimina piano"));
    const QString message = AppLang::t(QStringLiteral("Rimuovere questo piano dalla tua collezione?"));
    const std::optional<bool> yes = co_await showConfirmDialog(this, title, message, options);
    if (!*alive || !yes.value_or(false)) co_return;
    const std::shared_ptr<ClientService> service = m_service;
    const QString id = m_id;
    bool ok = true;
    try {
        co_await service->deleteSavedDiet(id);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] plan not deleted: ") + QString::fromUtf8(e.what()));
        ok = false;
    }
    if (!*alive) co_return;
    if (!ok) {
        showAppToast(this, AppLang::t(QStringLiteral("Eliminazione fallita")), ToastOptions::errorIf(true));
        co_return;
    }
    // Passes true regardless of m_changed, because the deletion is itself a change that the
    // opener's list has to reflect.
    OverlayRoute::pop(this, QVariant::fromValue(true));
}
