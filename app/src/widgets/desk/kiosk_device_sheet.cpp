/*
 * Edits or removes one turnstile device in a bottom sheet. showKioskDeviceSheet() opens the sheet
 * and passes KioskDeviceSheetBody a close callback that pops the route with the result. The body
 * keeps the edits locally, the facility in m_chosen and the name in its input, and nothing is sent
 * before _save(). _save() and _remove() share m_busy, which setBusy() mirrors on the controls and
 * on the sheet's close hold. Both are coroutines that may outlive the widget, so they look at a
 * guarded pointer after each wait before touching a member.
 */
#include "widgets/desk/kiosk_device_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/close_hold.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/intent_providers.h"
#include "providers/owner_service_provider.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "utils/kiosk_devices.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/sheet_drag_handle.h"
#include "widgets/tinted_box.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QColor kRemoveRed = QColor::fromRgba(0xFFEF4444);

QString kioskSheetError(std::exception_ptr e) { return QStringLiteral("Errore: ") + apiErrorText(e); }

}  // namespace

KioskDeviceSheetBody::KioskDeviceSheetBody(core::ProviderContainer& container, QString deviceId, const QJsonObject& device,
                                           const QList<QJsonObject>& facilities, std::function<void(bool)> close, QWidget* parent)
    : QWidget(parent), m_container(container), m_deviceId(std::move(deviceId)), m_close(std::move(close)) {
    setObjectName(QStringLiteral("kioskDeviceSheet"));
    setMinimumWidth(px(420));
    const QJsonValue chosen = device.value(QStringLiteral("facility_id"));
    // A missing, null or empty "facility_id" leaves m_chosen without a value, which is the state
    // the "Nessuna" row stands for.
    if (chosen.isString() && !chosen.toString().isEmpty()) m_chosen = chosen.toString();
    _picker = kiosk::facilityChoices(facilities, device);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(6), px(20), px(20));
    column->setSpacing(px(8));
    column->addWidget(sheetDragHandle(this), 0, Qt::AlignHCenter);
    column->addWidget(ui::text(QStringLiteral("Gestisci tornello"), ui::TextStyle::of(17, 700, ClientColors::textPrimary())));
    const QJsonValue serial = device.value(QStringLiteral("hw_serial"));
    QLabel* serialLine = ui::text(QStringLiteral("Seriale ") + (serial.isString() ? serial.toString() : QStringLiteral("—")),
                                  ui::TextStyle::of(11, 400, ClientColors::textSecondary()));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(px(11));
    serialLine->setFont(mono);
    serialLine->setObjectName(QStringLiteral("kioskDeviceSerial"));
    serialLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(serialLine);
    column->addSpacing(px(8));

    column->addWidget(_label(QStringLiteral("Nome")));
    const QJsonValue name = device.value(QStringLiteral("name"));
    _nameCtrl = formField(QStringLiteral("Es. Ingresso principale"), name.isString() ? name.toString() : QString(),
                          FormFieldLook{.radius = 12, .fontPx = 14});
    _nameCtrl->setObjectName(QStringLiteral("kioskDeviceName"));
    _nameCtrl->setAccessibleName(QStringLiteral("Nome"));
    _nameCtrl->setParent(this);
    column->addWidget(_nameCtrl);
    column->addSpacing(px(8));

    column->addWidget(_label(QStringLiteral("Struttura")));
    auto* box = new TintedBox({.fill = ClientColors::fg(0.04), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 12}, this);
    box->setObjectName(QStringLiteral("kioskDevicePicker"));
    m_pickerBox = box;
    KitRadioRow::nameGroup(box, QStringLiteral("Struttura"));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, px(2), 0, px(2));
    boxColumn->setSpacing(0);
    column->addWidget(box);
    // Needs m_pickerBox with its layout, _picker and m_chosen, so it runs once all of them are
    // set.
    fillPicker();

    QLabel* note = ui::text(QStringLiteral("Il lettore applica le regole di accesso della struttura scelta: prenotazione richiesta e piani "
                                           "inclusi si impostano sulla struttura."),
                            ui::TextStyle::of(11.5, 400, ClientColors::textSecondary()));
    note->setWordWrap(true);
    column->addWidget(note);
    column->addSpacing(px(8));

    QPointer<KioskDeviceSheetBody> self(this);
    // The handler holds a guarded pointer and skips the tap while a request runs; _save() repeats
    // the busy test for callers that do not come through the button.
    auto* save = new AppActionButton(QStringLiteral("Salva"), [self] {
        if (self && !self->m_busy) self->_save();
    }, AppActionVariant::primary, this);
    save->setObjectName(QStringLiteral("kioskDeviceSave"));
    save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_saveButton = save;
    column->addWidget(save);
    auto* remove = new AppActionButton(QStringLiteral("Rimuovi dispositivo"), [self] {
        if (self && !self->m_busy) self->_remove();
    }, AppActionVariant::neutral, this);
    remove->setObjectName(QStringLiteral("kioskDeviceRemove"));
    remove->setIcon(AppIcons::trash);
    remove->setTone(kRemoveRed, AppToneStyle::text);
    remove->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_removeButton = remove;
    column->addWidget(remove);
    column->addStretch(1);
}

QWidget* KioskDeviceSheetBody::_label(const QString& text) {
    QLabel* l = ui::text(text, ui::TextStyle::of(11, 700, ClientColors::textSecondary()));
    QFont f = l->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, pxF(0.4));
    l->setFont(f);
    return l;
}

QWidget* KioskDeviceSheetBody::_pickerRow(const QString& name, const QString& label, const std::optional<QString>& facilityId) {
    // Two optionals are equal when both are empty or both hold the same id. With no choice made,
    // only the row built with nullopt is therefore marked as selected.
    const bool selected = m_chosen == facilityId;
    QPointer<KioskDeviceSheetBody> self(this);
    // The id is captured by value, since the row calls back long after this method has returned.
    auto* row = new KitRadioRow(selected, [self, facilityId] {
        if (self && !self->m_busy) self->choose(facilityId);
    });
    row->setObjectName(name);
    row->setProperty("selected", selected);
    row->setLook(Qt::transparent, QColor(), 0);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(px(14), px(11), px(14), px(11));
    line->setSpacing(px(10));
    QLabel* text = ui::text(label, ui::TextStyle::of(13.5, selected ? 700 : 400, ClientColors::textPrimary()));
    text->setObjectName(QStringLiteral("kioskPickerLabel"));
    line->addWidget(text, 1);
    if (selected) line->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 18, AppColors::primary()));
    return row;
}

// Rebuilds the whole list from _picker and m_chosen instead of updating rows, so weight, tick and
// "selected" property always follow the current choice.
void KioskDeviceSheetBody::fillPicker() {
    if (!m_pickerBox) return;
    auto* column = static_cast<QVBoxLayout*>(m_pickerBox->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // choose() gets here from the tap handler of one of these rows, so deleting the row at
            // once would destroy it while its own handler is running. It is hidden now and deleted
            // when control is back in the event loop.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and deleting the item does not delete
        // its widget; both have to be released.
        delete item;
    }
    column->addWidget(_pickerRow(QStringLiteral("kioskPickNone"), QStringLiteral("Nessuna (ingresso generale)"), std::nullopt));
    for (const QJsonObject& f : std::as_const(_picker)) {
        column->addWidget(ui::hairline());
        const QString id = json::textOf(f.value(QStringLiteral("id")));
        const QJsonValue name = f.value(QStringLiteral("name"));
        column->addWidget(_pickerRow(QStringLiteral("kioskPick_") + id, name.isString() ? name.toString() : QStringLiteral("—"), id));
    }
}

// Changes the local choice only; the device keeps its facility until _save() sends it. Choosing
// the current facility again returns early and spares the rebuild. It does not look at m_busy,
// which the rows check before calling it.
void KioskDeviceSheetBody::choose(const std::optional<QString>& facilityId) {
    if (m_chosen == facilityId) return;
    m_chosen = facilityId;
    fillPicker();
}

// Every path that sets this to true must set it back or close the sheet, otherwise the person is
// left with a sheet that cannot be dismissed.
void KioskDeviceSheetBody::setBusy(bool busy) {
    m_busy = busy;
    // A save or removal on its way holds the sheet until its answer: a tap
    // on the barrier, Escape or the close button do nothing meanwhile.
    core::holdClose(this, busy);
    if (m_saveButton) m_saveButton->setBusy(busy);
    // While busy the button is forced off; an empty override lifts that again.
    if (m_removeButton) m_removeButton->setEnabledOverride(busy ? std::optional<bool>(false) : std::nullopt);
    // Read-only and not disabled: the name that is being sent stays readable but cannot drift from
    // the request.
    if (_nameCtrl) _nameCtrl->setReadOnly(busy);
}

// Runs after the server has accepted the change, inside the caller's try block. An exception let
// out of here would reach that catch, show an error for a request that succeeded and skip closing
// the sheet, so it is only logged.
void KioskDeviceSheetBody::_bumpRevision() {
    try {
        m_container.notifier(kioskDevicesRevisionProvider).update([](int v) { return v + 1; });
    } catch (...) {
        core::logLine(QStringLiteral("[kiosk sheet] revision not raised"));
    }
}

QCoro::Task<void> KioskDeviceSheetBody::_save() {
    if (m_busy) co_return;
    // Taken before the first wait, while the widget is surely alive.
    QPointer<KioskDeviceSheetBody> self(this);
    setBusy(true);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    try {
        // No choice is sent as an empty text, which clears the facility. The name goes out as
        // typed, without trimming or a check for blank here.
        QCoro::Task<void> sent = service->updateKioskDevice(m_deviceId, m_chosen.value_or(QString()), _nameCtrl->text());
        co_await std::move(sent);
        if (!self) co_return;
        self->_bumpRevision();
        // Comes last because closing can bring down the sheet and this widget with it; nothing may
        // touch a member afterwards.
        self->m_close(true);
    } catch (...) {
        if (!self) co_return;
        // Lifts the hold and gives the controls back with the edits untouched, so the person can
        // try again.
        self->setBusy(false);
        showAppToast(self, kioskSheetError(std::current_exception()), ToastOptions::errorIf(true));
    }
}

// Only "Rimuovi" answers true. "Annulla" pops false, and a dialog that closes without an answer
// gives an empty optional, which also counts as no.
QCoro::Task<bool> KioskDeviceSheetBody::_confirmRemove() {
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.pop(false); }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("kioskRemoveCancel"));
        auto* confirm = new AppActionButton(QStringLiteral("Rimuovi"), [route] { route.pop(true); }, AppActionVariant::danger);
        confirm->setObjectName(QStringLiteral("kioskRemoveConfirm"));
        return QList<QWidget*>{cancel, confirm};
    };
    QLabel* text = ui::text(QStringLiteral("Sparisce da questa lista. Un lettore ancora acceso e connesso continua ad aprire il cancello "
                                           "finché non lo stacchi; se si ricollega, riappare qui."),
                            ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    text->setWordWrap(true);
    QCoro::Task<std::optional<bool>> asked = showAppDialog<bool>(this, QStringLiteral("Rimuovere il tornello?"), text, options);
    const std::optional<bool> answer = co_await std::move(asked);
    co_return answer.value_or(false);
}

QCoro::Task<void> KioskDeviceSheetBody::_remove() {
    if (m_busy) co_return;
    QPointer<KioskDeviceSheetBody> self(this);
    // Busy from the question on: no save and no second removal meanwhile.
    setBusy(true);
    QCoro::Task<bool> asked = _confirmRemove();
    const bool confirmed = co_await std::move(asked);
    // The sheet may have gone while the question was open; without it neither the container nor
    // the device id may be read.
    if (!self) co_return;
    if (!confirmed) {
        // Declining must release the hold taken before the question, or the sheet would stay
        // locked.
        self->setBusy(false);
        co_return;
    }
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    try {
        QCoro::Task<void> sent = service->deleteKioskDevice(m_deviceId);
        co_await std::move(sent);
        if (!self) co_return;
        self->_bumpRevision();
        // Reports true as a save does, so the opener cannot tell from the result which of the two
        // happened.
        self->m_close(true);
    } catch (...) {
        if (!self) co_return;
        self->setBusy(false);
        showAppToast(self, kioskSheetError(std::current_exception()), ToastOptions::errorIf(true));
    }
}

// The device and the facilities are taken by value, so the coroutine keeps its own copies across
// the wait. The container is a reference and has to outlive the sheet.
QCoro::Task<bool> showKioskDeviceSheet(QWidget* context, core::ProviderContainer& container, QJsonObject device,
                                       QList<QJsonObject> facilities) {
    const std::optional<QString> id = kiosk::deviceId(device);
    if (!id) co_return false;
    core::ProviderContainer* c = &container;
    const QString deviceId = *id;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, deviceId, device, facilities](const DialogRoute<bool>& route) -> QWidget* {
        // Both outcomes travel through the route: the body calls the callback with its result, and
        // the pop ends the wait below.
        return new KioskDeviceSheetBody(*c, deviceId, device, facilities, [route](bool changed) { route.pop(changed); });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    // Centred at any width, and scrolling when a gym's many facilities make
    // it taller than the window (its rows are never squeezed).
    options.forceCenter = true;
    options.desktopMaxWidth = 480;
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    const std::optional<bool> changed = co_await std::move(sheet);
    // A sheet dismissed without a save or removal gives no value, which is reported as unchanged.
    co_return changed.value_or(false);
}
